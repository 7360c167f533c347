// Partially remeshable components, piecewise-planar remeshing on worker threads and the
// discrete remesh-lite path.
#include "DegenerateCleanup.h"
#include "PlanarPslg.h"
#include "RemeshLite.h"
#include "RemeshPatches.h"
#include "RemeshTestMeshes.h"
#include "TrianglePatchAnalysis.h"

namespace test_RemeshPiecewiseAndLite_cpp {

using namespace remesh_test;
using namespace brelm;

namespace {

// Positions of the nodes in list order and triangles as node list positions: a mesh's
// content independent of its node ids.
struct Snapshot {
    // Node positions in the order of the node list.
    std::vector<std::array<double, 3>> points;
    // Each triangle as positions in points, so two meshes with the same layout compare equal even
    // when their node ids differ.
    std::vector<std::array<int, 3>> triangles;
    bool operator==(const Snapshot& o) const { return points == o.points && triangles == o.triangles; }
};

Snapshot snapshot(const BrelmMesh& mesh)
{
    Snapshot s;
    // Maps each node id to its list position.
    std::map<int, int> slot;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        slot[n->getId()] = static_cast<int>(s.points.size());
        const BrelmPoint3D p = n->getPosition();
        s.points.push_back({p.getX(), p.getY(), p.getZ()});
    }
    for (const BrelmMeshElement* e : mesh.getElements())
        s.triangles.push_back({slot.at(e->getNodeIds()[0]), slot.at(e->getNodeIds()[1]), slot.at(e->getNodeIds()[2])});
    return s;
}

// Parameters with only element, maximum and minimum size and quality target set; the defaults are
// 10, 0.1 and 0.3.
BrelmMeshParameters sizes(double element, double maximum = 10.0, double minimum = 0.1, double quality = 0.3)
{
    BrelmMeshParameters p;
    p.elementSize = element;
    p.maxElementSize = maximum;
    p.minElementSize = minimum;
    p.qualityTarget = quality;
    return p;
}

bool noDuplicateTriangles(const BrelmMesh& mesh)
{
    std::set<std::array<int, 3>> seen;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        // Sorting the ids makes the key ignore rotation and orientation, so a face and its flipped
        // copy count as one.
        std::array<int, 3> key{{e->getNodeIds()[0], e->getNodeIds()[1], e->getNodeIds()[2]}};
        std::sort(key.begin(), key.end());
        if (!seen.insert(key).second)
            return false;
    }
    return true;
}

} // namespace

TEST(PartialComponents, CleanSquareIsOneRemeshableComponent)
{
    auto mesh = gridSquare(1, 1, 1, 1);
    std::vector<std::vector<int>> remeshable, preserved;
    // A patch without pinched nodes or crowded edges comes back as one component holding both
    // triangles, with nothing preserved.
    ASSERT_TRUE(splitPatchIntoPartiallyRemeshableComponents(mesh.get(), remeshable, preserved, nullptr));
    ASSERT_EQ(remeshable.size(), 1u);
    EXPECT_EQ(remeshable[0].size(), 2u);
    EXPECT_TRUE(preserved.empty());
}

TEST(PartialComponents, BowTieSplitsAtThePinchedCorner)
{
    // Two unit squares sharing the corner (1, 1).
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                         {{0, 1, 2}, {0, 2, 3}, {2, 4, 5}, {2, 5, 6}});
    // Node 2 at (1, 1) is shared by both squares, but no edge joins them there.
    std::vector<std::vector<int>> remeshable, preserved;
    ASSERT_TRUE(splitPatchIntoPartiallyRemeshableComponents(mesh.get(), remeshable, preserved, nullptr));
    // Every triangle touches the pinched corner, so all are marked and each square is one
    // clean component.
    EXPECT_EQ(remeshable.size(), 2u);
    EXPECT_TRUE(preserved.empty());
}

TEST(PartialComponents, CrowdedSideOfANonManifoldEdgeIsPreserved)
{
    // Edge (0,0)-(1,0) carries one triangle above and two overlapping ones below.
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.4, -0.5, 0}},
                         {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}});
    // Triangles 1 and 2 share the edge with triangle 0, so that edge carries three triangles.
    std::vector<std::vector<int>> remeshable, preserved;
    ASSERT_TRUE(splitPatchIntoPartiallyRemeshableComponents(mesh.get(), remeshable, preserved, nullptr));
    ASSERT_EQ(remeshable.size(), 1u);
    // The lone triangle above stays remeshable, while each crowded triangle below becomes its own
    // preserved component.
    EXPECT_EQ(remeshable[0], (std::vector<int>{0}));
    EXPECT_EQ(preserved, (std::vector<std::vector<int>>{{1}, {2}}));
}

TEST(PartialComponents, RefusedPatches)
{
    std::vector<std::vector<int>> remeshable, preserved;
    std::string error;
    EXPECT_FALSE(splitPatchIntoPartiallyRemeshableComponents(nullptr, remeshable, preserved, &error));
    // Each refusal names the function and the reason in the error text.
    EXPECT_EQ(error, "splitPatchIntoPartiallyRemeshableComponents: null patch");
    BrelmMesh empty;
    EXPECT_FALSE(splitPatchIntoPartiallyRemeshableComponents(&empty, remeshable, preserved, &error));
    EXPECT_EQ(error, "splitPatchIntoPartiallyRemeshableComponents: empty patch");
    auto quad = gridSquare(1, 1, 1, 1);
    // One quadrilateral among triangles refuses the whole patch.
    quad->addElement(new BrelmMeshElement(QUADRILATERAL, {1, 2, 4, 3}));
    EXPECT_FALSE(splitPatchIntoPartiallyRemeshableComponents(quad.get(), remeshable, preserved, &error));
    EXPECT_EQ(error, "splitPatchIntoPartiallyRemeshableComponents: non-triangle element");
    auto four = gridSquare(1, 1, 1, 1);
    // A TRIANGLE element with four node ids is caught by its node count.
    four->addElement(new BrelmMeshElement(TRIANGLE, {1, 2, 4, 3}));
    EXPECT_FALSE(splitPatchIntoPartiallyRemeshableComponents(four.get(), remeshable, preserved, &error));
    EXPECT_EQ(error, "splitPatchIntoPartiallyRemeshableComponents: invalid triangle node count");
}

TEST(PatchMesh, CopiesTrianglesWithTheirTagsAndRenumbers)
{
    auto mesh = gridSquare(2, 1, 2, 1);
    mesh->getElements()[2]->setCadTag(6);
    mesh->getElements()[2]->setAttribute("a", "b");
    mesh->getNode(2)->setCadTag(9);
    // Elements are chosen by id; the patch numbers its elements from 1, so element 2 becomes
    // element 1 and keeps its CAD tag and attributes.
    auto patch = buildPatchMesh(mesh.get(), {2, 3});
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->getElementCount(), 2);
    EXPECT_EQ(patch->getElements()[0]->getId(), 1);
    EXPECT_EQ(patch->getElements()[0]->getCadTag(), 6);
    EXPECT_EQ(patch->getElements()[0]->getAttributes().at("a"), "b");
    EXPECT_EQ(patch->getNodeCount(), 4);
    // Node tags come along with the copied nodes.
    EXPECT_EQ(patch->getNode(2)->getCadTag(), 9);
    // An empty id list gives null, as does the list {7}.
    EXPECT_EQ(buildPatchMesh(mesh.get(), {}), nullptr);
    EXPECT_EQ(buildPatchMesh(mesh.get(), {7}), nullptr);
}

TEST(PiecewiseRemesh, BoxOfTwelveTrianglesBecomesOneWeldedSurface)
{
    // Each cube face holds two triangles, 12 in all, and forms one coplanar patch.
    auto mesh = boxSurface(1.0);
    std::string error;
    ASSERT_TRUE(remeshPiecewisePlanarDiscreteSurface(mesh.get(), sizes(1.0 / 3.0), 1.0 / 3.0, &error)) << error;
    EXPECT_EQ(mesh->getNodeCount(), 56); // the cube's grid of thirds: 24 face, 24 edge and 8 corner nodes
    // At target 1/3 each face becomes 3 x 3 cells of two triangles, 18 per face.
    EXPECT_EQ(mesh->getElementCount(), 6 * 18);
    // Cube edges get the same nodes from both faces, so the welded surface stays closed.
    EXPECT_TRUE(isClosedManifold(*mesh));
    EXPECT_TRUE(noDuplicateTriangles(*mesh));
    EXPECT_NEAR(meshArea(*mesh), 6.0, 1e-9);
    // Element ids run 1..108 without gaps after welding.
    EXPECT_EQ(mesh->getElements().back()->getId(), 6 * 18);
}

TEST(PiecewiseRemesh, ResultDoesNotDependOnTheThreadCount)
{
    Snapshot reference;
    // Thread count 1 runs first and sets the reference; 4 and 3 must match it node for node, so
    // the merged result must not depend on which worker finishes first.
    for (int threads : {1, 4, 3}) {
        SCOPED_TRACE(threads);
        auto mesh = boxSurface(2.0);
        BrelmMeshParameters p = sizes(0.35);
        p.enableParallel = true;
        p.numThreads = threads;
        std::string error;
        ASSERT_TRUE(remeshPiecewisePlanarDiscreteSurface(mesh.get(), p, 0.35, &error)) << error;
        const Snapshot s = snapshot(*mesh);
        if (threads == 1)
            reference = s;
        else
            EXPECT_TRUE(s == reference);
    }
    EXPECT_FALSE(reference.triangles.empty());
}

TEST(PiecewiseRemesh, ShortPatchesStayAndBadCallsFail)
{
    auto mesh = boxSurface(1.0);
    // A target of 5 exceeds every box edge of length 1, so each patch is left as it was.
    ASSERT_TRUE(remeshPiecewisePlanarDiscreteSurface(mesh.get(), sizes(5.0), 5.0, nullptr));
    EXPECT_EQ(mesh->getElementCount(), 12);
    EXPECT_EQ(mesh->getNodeCount(), 8);
    EXPECT_TRUE(isClosedManifold(*mesh));

    std::string error;
    // A zero target is an invalid call.
    EXPECT_FALSE(remeshPiecewisePlanarDiscreteSurface(mesh.get(), sizes(1.0), 0.0, &error));
    EXPECT_EQ(error, "remeshPiecewisePlanarDiscreteSurface: invalid mesh or target length");
    BrelmMesh empty;
    // An empty mesh passes the length check but yields no patches.
    EXPECT_FALSE(remeshPiecewisePlanarDiscreteSurface(&empty, sizes(1.0), 1.0, &error));
    EXPECT_EQ(error, "remeshPiecewisePlanarDiscreteSurface: failed to extract coplanar patches");
    EXPECT_FALSE(remeshPiecewisePlanarDiscreteSurface(nullptr, sizes(1.0), 1.0, nullptr));
}

TEST(RemeshLite, TargetAndThresholdDerivation)
{
    std::string error;
    EXPECT_FALSE(remeshDiscreteSurfaceLite(nullptr, sizes(1.0), &error));
    EXPECT_EQ(error, "remeshDiscreteSurfaceLite: null mesh");

    // Nothing to aim at: only zero-area triangles go.
    auto flat = makeMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {8, 0, 0}}, {{0, 1, 2}, {0, 1, 3}});
    // Triangle (0, 0)-(4, 0)-(8, 0) lies on one line and has zero area, so only it is removed.
    ASSERT_TRUE(remeshDiscreteSurfaceLite(flat.get(), sizes(0.0, 0.0, 0.0, 0.0), &error));
    EXPECT_EQ(flat->getElementCount(), 1);

    // Element size 0 and maximum size 5 over a square of side 20: a 4 x 4 grid.
    auto square = gridSquare(1, 1, 20, 20);
    // With element size 0 the target falls back to the maximum size 5, so each side of 20 splits
    // into 4 and the grid has 5 x 5 = 25 nodes.
    ASSERT_TRUE(remeshDiscreteSurfaceLite(square.get(), sizes(0.0, 5.0), &error)) << error;
    EXPECT_EQ(square->getNodeCount(), 25);

    // A minimum quality above 1 acts as 0.999999: the repair runs and the call succeeds.
    auto sliver = gridSquare(1, 1, 1, 1);
    ASSERT_TRUE(remeshDiscreteSurfaceLite(sliver.get(), sizes(5.0, 5.0, 0.1, 2.0), &error)) << error;
}

TEST(RemeshLite, SmallMultiPatchSurfacesAreRemeshedLargeOnesNever)
{
    // A box whose edges are already shorter than 1.25 L still goes to the piecewise remesher
    // (12 triangles); with an element size of a third it is refined.
    auto box = boxSurface(1.0);
    std::string error;
    // Twelve triangles count as small, so the call goes to the piecewise remesher and ends with
    // 108 triangles, as the direct call did.
    ASSERT_TRUE(remeshDiscreteSurfaceLite(box.get(), sizes(1.0 / 3.0), &error)) << error;
    EXPECT_EQ(box->getElementCount(), 6 * 18);
    EXPECT_TRUE(isClosedManifold(*box));

    // The same kind of surface with 65 triangles or more: never remeshed.
    auto fine = boxSurface(1.0);
    // Target 0.25 gives 4 x 4 cells per face, 32 triangles each, 192 in all.
    ASSERT_TRUE(remeshPiecewisePlanarDiscreteSurface(fine.get(), sizes(0.25), 0.25, &error)) << error;
    ASSERT_GE(fine->getElementCount(), 65);
    const Snapshot before = snapshot(*fine);
    ASSERT_TRUE(remeshDiscreteSurfaceLite(fine.get(), sizes(0.05, 10.0, 0.1, 0.0), &error)) << error;
    // Node positions and triangles must both match exactly.
    EXPECT_EQ(snapshot(*fine), before);

    // E exactly 1.25 L on one regular patch: not remeshed.
    auto square = gridSquare(1, 1, 1, 1);
    // E is the mean edge length; remeshing needs E above 1.25 L.
    const double E = computeMeanTriangleEdgeLength(square.get());
    double L = E / 1.25;
    // Division can round L so that 1.25 L falls just below E; stepping L up one representable
    // value at a time stops at the first L where E is no greater than 1.25 L.
    while (E > 1.25 * L)
        L = std::nextafter(L, 1e300);
    const Snapshot flat = snapshot(*square);
    ASSERT_TRUE(remeshDiscreteSurfaceLite(square.get(), sizes(L, 10.0, 0.1, 0.0), &error)) << error;
    EXPECT_EQ(snapshot(*square), flat);
}

TEST(RemeshLite, NoTargetOnASmallIrregularSurfaceFailsWithThePiecewiseReason)
{
    // The two triangles meet only at the origin, so they form no single loop, and the zero target
    // makes the piecewise path refuse as well.
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}});
    std::string error;
    EXPECT_FALSE(remeshDiscreteSurfaceLite(mesh.get(), sizes(0.0, 0.0, 0.0, 0.3), &error));
    // The lite error wraps the piecewise error in parentheses.
    EXPECT_EQ(error, "remeshDiscreteSurfaceLite: neither single-loop nor piecewise-planar remesh succeeded "
                     "(remeshPiecewisePlanarDiscreteSurface: invalid mesh or target length)");
}

TEST(RemeshLite, SharedCadIdentityIsStampedOnTheResult)
{
    auto mesh = gridSquare(1, 1, 4, 4);
    for (BrelmMeshElement* e : mesh->getElements()) {
        e->setCadTag(7);
        e->setMaterialId(2);
    }
    std::string error;
    // The remeshed triangles are new, yet each must carry the shared CAD tag and material.
    ASSERT_TRUE(remeshDiscreteSurfaceLite(mesh.get(), sizes(1.0), &error)) << error;
    ASSERT_GT(mesh->getElementCount(), 2);
    for (const BrelmMeshElement* e : mesh->getElements()) {
        EXPECT_EQ(e->getCadTag(), 7);
        EXPECT_EQ(e->getMaterialId(), 2);
    }
}

TEST(RemeshLite, SquareWithAUShapedHoleKeepsTheHoleEmpty)
{
    // The input: a coarse triangulation of [0, 4]^2 less a U-shaped hole, made by the PSLG
    // layer with a large target; then remeshed finer through the lite path.
    const PlanarPolygon outer = {BrelmPoint2D(0, 0), BrelmPoint2D(4, 0), BrelmPoint2D(4, 4), BrelmPoint2D(0, 4)};
    const PlanarPolygon hole = {BrelmPoint2D(1, 1), BrelmPoint2D(1, 3), BrelmPoint2D(1.5, 3), BrelmPoint2D(1.5, 1.5),
                                BrelmPoint2D(2.5, 1.5), BrelmPoint2D(2.5, 3), BrelmPoint2D(3, 3), BrelmPoint2D(3, 1)};
    // Outer corners take indices 0..3 and hole corners 4..11, matching the rings passed below.
    std::vector<BrelmPoint2D> points(outer);
    points.insert(points.end(), hole.begin(), hole.end());
    PlanarFrame frame;
    frame.axisU = BrelmVector3D(1, 0, 0);
    frame.axisV = BrelmVector3D(0, 1, 0);
    frame.normal = BrelmVector3D(0, 0, 1);
    std::vector<BrelmPoint2D> p2;
    std::vector<BrelmPoint3D> p3;
    std::vector<std::array<std::int32_t, 3>> triangles;
    // Target 3 gives a coarse start; the lite call then refines it to 0.3.
    ASSERT_TRUE(triangulatePlanarPslg(points, {{0, 1, 2, 3}, {4, 5, 6, 7, 8, 9, 10, 11}}, {outer, hole}, frame, 3.0,
                                      p2, p3, triangles, nullptr));
    Points pts;
    for (const BrelmPoint3D& p : p3)
        pts.push_back({p.getX(), p.getY(), p.getZ()});
    Faces faces;
    for (const auto& t : triangles)
        faces.push_back({t[0] - 1, t[1] - 1, t[2] - 1});
    auto mesh = makeMesh(pts, faces);
    cleanupDegenerateTriangles(mesh.get(), 1e-12, nullptr); // drops points no triangle uses

    std::string error;
    ASSERT_TRUE(remeshDiscreteSurfaceLite(mesh.get(), sizes(0.3, 10.0, 0.1, 0.0), &error)) << error;
    const double holeArea = std::fabs(polygonSignedArea(hole));
    // The hole's area, 2.5, stays out: 16 - 2.5 = 13.5.
    EXPECT_NEAR(meshArea(*mesh), 16.0 - holeArea, 1e-9);
    EXPECT_GE(smallestAngle(*mesh), 20.0 - 1e-6);
    for (const BrelmMeshElement* e : mesh->getElements()) {
        // Summing a third of each corner gives the centroid in x and y, which lies inside the
        // triangle.
        BrelmPoint2D g(0, 0);
        for (int id : e->getNodeIds())
            g = g + BrelmPoint2D(mesh->getNode(id)->getPosition().getX() / 3, mesh->getNode(id)->getPosition().getY() / 3);
        EXPECT_FALSE(pointInPolygonWithTolerance(hole, g, 1e-12));
    }
    // More than 100 triangles shows the coarse input was refined.
    EXPECT_GT(mesh->getElementCount(), 100);
}

namespace {

// A 3 x 3 grid of unit cells whose nodes wobble by up to 1e-5 out of the plane z = 0 (one
// coplanar patch within the large mesh's tolerance, but no planar frame for the small
// remesher), and a far triangle that makes the mesh large.
std::unique_ptr<BrelmMesh> wobblyGrid()
{
    Points points;
    Faces faces;
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 3; ++i)
            points.push_back({double(i), double(j), 1e-5 * ((i * 7 + j * 3) % 5) / 4.0});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int a = j * 4 + i;
            // Each cell splits along a to a + 5, its diagonal from (i, j) to (i + 1, j + 1),
            // giving 18 triangles over the 3 x 3 cells.
            faces.push_back({a, a + 1, a + 5});
            faces.push_back({a, a + 5, a + 4});
        }
    const int far = static_cast<int>(points.size());
    points.push_back({1000, 0, 0});
    points.push_back({1001, 0, 0});
    points.push_back({1000, 1, 0});
    // The far triangle shares no node with the grid.
    faces.push_back({far, far + 1, far + 2});
    return makeMesh(points, faces);
}

} // namespace

TEST(PiecewiseRemesh, CleanPatchWhoseComponentsAllFailReportsTheComposedMessage)
{
    auto mesh = wobblyGrid();
    const int elements = mesh->getElementCount();
    std::string error;
    // The grid forms one clean remeshable component of 18 triangles that the small remesher cannot
    // give a planar frame; the error lists that reason, the component counts and each component's
    // triangle count and reason.
    EXPECT_FALSE(remeshPiecewisePlanarDiscreteSurface(mesh.get(), sizes(0.3), 0.3, &error));
    EXPECT_EQ(error,
              "remeshPiecewisePlanarDiscreteSurface: split fallback produced remeshable components but none could be "
              "remeshed single_loop_reason=(remeshSingleLoopPlanarDiscreteSurface: failed to build planar frame) "
              "remeshable=1 preserved=0 r0=18 reason0=(remeshSingleLoopPlanarDiscreteSurface: failed to build planar "
              "frame)");
    EXPECT_EQ(mesh->getElementCount(), elements); // the input stays untouched
}

} // namespace test_RemeshPiecewiseAndLite_cpp
