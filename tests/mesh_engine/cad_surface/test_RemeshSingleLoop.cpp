// The single-loop planar remesher: four-sided grids, the lattice and constrained path, the
// PSLG path for holes, and its messages.
#include "RemeshLite.h"
#include "RemeshTestMeshes.h"
#include "TrianglePatchAnalysis.h"

#include <cstdlib>
#include <filesystem>

namespace test_RemeshSingleLoop_cpp {

using namespace remesh_test;
using namespace brelm;

namespace {

// Eight nodes and six counter-clockwise triangles filling three unit cells, [0,1]², [1,2]×[0,1]
// and [0,1]×[1,2], so the area is 3. Nodes (1,0) and (0,1) lie on the straight boundary and are
// not corners of the L.
std::unique_ptr<BrelmMesh> lShape()
{
    return makeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}, {0, 2, 0}},
                    {{0, 1, 4}, {0, 4, 5}, {1, 2, 3}, {1, 3, 4}, {5, 4, 6}, {5, 6, 7}});
}

// Linear scan that matches x and y each within 1e-9 and ignores z, so a node found here may still
// sit off the plane.
bool hasNodeAt(const BrelmMesh& mesh, double x, double y)
{
    for (const BrelmMeshNode* n : mesh.getNodes())
        if (std::fabs(n->getPosition().getX() - x) < 1e-9 && std::fabs(n->getPosition().getY() - y) < 1e-9)
            return true;
    return false;
}

// Takes the cross product of the two edges leaving the first node. Written as !(z > 0) so that
// zero-area triangles and NaN normals fail too, as well as clockwise ones.
bool allNormalsUp(const BrelmMesh& mesh)
{
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D a = mesh.getNode(ids[0])->getPosition();
        const BrelmVector3D n = BrelmVector3D(a, mesh.getNode(ids[1])->getPosition())
                                    .cross(BrelmVector3D(a, mesh.getNode(ids[2])->getPosition()));
        if (!(n.z() > 0.0))
            return false;
    }
    return true;
}

// Default-constructed parameters shared by every remesh call in this file; the target length is
// passed separately.
const BrelmMeshParameters kParameters;

} // namespace

// With target 0.25 each unit side gets 1 / 0.25 = 4 segments: 5 × 5 = 25 nodes and 4 × 4 cells × 2
// = 32 triangles. This holds whether the input is one cell per side or four cells, whose sides
// carry extra collinear nodes.
TEST(SingleLoopRemesh, SquareTakesTheFourSidedPathEvenWithCollinearNodes)
{
    for (int n : {1, 4}) {
        SCOPED_TRACE(n);
        auto mesh = gridSquare(n, n, 1, 1);
        std::string error;
        // The error text is streamed only on failure, so a broken run shows the remesher's own
        // message.
        ASSERT_TRUE(remeshSingleLoopPlanarDiscreteSurface(mesh.get(), kParameters, 0.25, &error)) << error;
        EXPECT_EQ(mesh->getNodeCount(), 25);
        EXPECT_EQ(mesh->getElementCount(), 32);
        EXPECT_TRUE(mesh->getNodes()[0]->hasAttribute("debug.sample.u")); // the structured mesher's mark
        EXPECT_NEAR(meshArea(*mesh), 1.0, 1e-12);
        EXPECT_TRUE(allNormalsUp(*mesh));
    }
}

TEST(SingleLoopRemesh, LShapeGoesThroughLatticeAndConstrainedTriangulation)
{
    auto mesh = lShape();
    std::string error;
    // Target 0.3 on the L shape, which is not four-sided and so cannot use the structured grid.
    ASSERT_TRUE(remeshSingleLoopPlanarDiscreteSurface(mesh.get(), kParameters, 0.3, &error)) << error;
    EXPECT_NEAR(meshArea(*mesh), 3.0, 1e-9);
    // All six true corners must survive, even though the remesher resamples the boundary.
    for (const auto& corner : std::vector<std::array<double, 2>>{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})
        EXPECT_TRUE(hasNodeAt(*mesh, corner[0], corner[1]));
    EXPECT_GT(mesh->getElementCount(), 30);
    EXPECT_TRUE(allNormalsUp(*mesh));
    std::vector<std::vector<int>> loops;
    ASSERT_TRUE(extractBoundaryLoops(mesh.get(), loops));
    EXPECT_EQ(loops.size(), 1u);
    // The absent sample attribute shows this mesh did not come from the structured mesher.
    EXPECT_FALSE(mesh->getNodes()[0]->hasAttribute("debug.sample.u"));
    // Node ids follow the working points; boundary nodes carry boundary id 1.
    EXPECT_EQ(mesh->getNodes()[0]->getId(), 1);
    EXPECT_TRUE(mesh->getNode(1)->isOnBoundary());
    EXPECT_EQ(mesh->getNode(1)->getBoundaryId(), 1);
    // The last element's id equals the count, which is consistent with elements numbered from 1
    // with no gaps.
    EXPECT_EQ(mesh->getElements().back()->getId(), mesh->getElementCount());
}

TEST(SingleLoopRemesh, HoleGoesThroughThePslgPathWithQualityAngles)
{
    auto mesh = squareWithHole();
    std::string error;
    // Target 0.4 on the square with a hole; the area 8 is the remaining domain after the unit hole
    // is taken out.
    ASSERT_TRUE(remeshSingleLoopPlanarDiscreteSurface(mesh.get(), kParameters, 0.4, &error)) << error;
    EXPECT_NEAR(meshArea(*mesh), 8.0, 1e-9);
    // Minimum angle of 20 degrees, with 1e-6 of slack for rounding.
    EXPECT_GE(smallestAngle(*mesh), 20.0 - 1e-6);
    EXPECT_TRUE(allNormalsUp(*mesh));
    for (const BrelmMeshElement* e : mesh->getElements()) {
        double cx = 0, cy = 0;
        for (int id : e->getNodeIds()) {
            cx += mesh->getNode(id)->getPosition().getX() / 3;
            cy += mesh->getNode(id)->getPosition().getY() / 3;
        }
        // A centroid strictly inside the open square (1,2)² means a triangle was left inside the
        // hole.
        EXPECT_FALSE(cx > 1 && cx < 2 && cy > 1 && cy < 2) << "triangle in the hole";
    }
    std::vector<std::vector<int>> loops;
    ASSERT_TRUE(extractBoundaryLoops(mesh.get(), loops));
    // Two loops: the outer boundary and the hole's boundary.
    EXPECT_EQ(loops.size(), 2u);
}

TEST(SingleLoopRemesh, FailuresLeaveTheMeshAndSayWhy)
{
    struct Case {
        const char* name;
        std::unique_ptr<BrelmMesh> mesh;
        double target;
        std::string message;
    };
    auto offPlane = gridSquare(2, 2, 1, 1);
    // Lifting one node 0.01 out of z = 0 makes the mesh non-planar, which the planar frame step
    // rejects.
    offPlane->getNode(5)->setPosition(BrelmPoint3D(0.5, 0.5, 0.01));
    std::vector<Case> cases;
    cases.push_back({"null target", gridSquare(1, 1, 1, 1), 0.0,
                     "remeshSingleLoopPlanarDiscreteSurface: invalid mesh or target length"});
    cases.push_back({"closed box", boxSurface(), 0.3,
                     "remeshSingleLoopPlanarDiscreteSurface: failed to extract boundary loops"});
    cases.push_back({"off the plane", std::move(offPlane), 0.3,
                     "remeshSingleLoopPlanarDiscreteSurface: failed to build planar frame"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int elements = c.mesh->getElementCount();
        const int firstNode = c.mesh->getNodes()[0]->getId();
        // Preset text, so the check below proves the message is overwritten rather than left as it
        // was.
        std::string error = "old text";
        EXPECT_FALSE(remeshSingleLoopPlanarDiscreteSurface(c.mesh.get(), kParameters, c.target, &error));
        EXPECT_EQ(error, c.message);
        // A null error pointer must also be accepted; the call still fails without writing
        // anything.
        EXPECT_FALSE(remeshSingleLoopPlanarDiscreteSurface(c.mesh.get(), kParameters, c.target, nullptr));
        // A failed call must not touch the elements or renumber the nodes.
        EXPECT_EQ(c.mesh->getElementCount(), elements);
        EXPECT_EQ(c.mesh->getNodes()[0]->getId(), firstNode);
    }
    std::string error;
    // A null mesh gets the same message as a zero target length.
    EXPECT_FALSE(remeshSingleLoopPlanarDiscreteSurface(nullptr, kParameters, 1.0, &error));
    EXPECT_EQ(error, "remeshSingleLoopPlanarDiscreteSurface: invalid mesh or target length");
}

TEST(SingleLoopRemesh, ConstrainedPathDumpsItsStagesWhenAsked)
{
    const std::filesystem::path folder = std::filesystem::current_path() / "stages";
    std::filesystem::create_directory(folder);
    // The stage dump folder is passed only through this environment variable.
    setenv("BRELM_SURF_STAGE_DUMP_DIR", folder.c_str(), 1);
    auto mesh = lShape();
    const bool ok = remeshSingleLoopPlanarDiscreteSurface(mesh.get(), kParameters, 0.3, nullptr);
    // Unset before the assertion, so that a failing run does not leave dumping switched on for
    // later tests.
    unsetenv("BRELM_SURF_STAGE_DUMP_DIR");
    ASSERT_TRUE(ok);
    std::set<std::string> stages;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // File names are a stage name followed by an underscore and a suffix; cutting at the last
        // underscore leaves the stage name. Files left in the folder by earlier runs would also
        // count toward the set.
        stages.insert(name.substr(0, name.rfind('_')));
    }
    EXPECT_EQ(stages, (std::set<std::string>{"surface_after_triangulate", "surface_after_seed_reach",
                                             "surface_after_seed_hole_filter", "surface_after_retain_components",
                                             "surface_after_filter"}));
}

TEST(SingleLoopRemesh, SkippingThePruneStillCoversTheDomain)
{
    auto mesh = lShape();
    PlanarRemeshSwitches switches;
    switches.skipNonConstraintPrune = true;
    // With the border prune skipped, the result must still cover exactly the L's area of 3.
    ASSERT_TRUE(remeshSingleLoopPlanarDiscreteSurface(mesh.get(), kParameters, 0.3, nullptr, switches));
    EXPECT_NEAR(meshArea(*mesh), 3.0, 1e-9);
}

} // namespace test_RemeshSingleLoop_cpp
