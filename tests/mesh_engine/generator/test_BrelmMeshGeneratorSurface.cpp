/*
 * Exercises the generator's surface meshing on small test shapes. It covers tensor-grid sampling
 * of a face's parameter range, planar quadrilateral grids, triangles and paired quadrilaterals on
 * flat and curved faces, welding and tagging across several faces, and the special fan and
 * periodic-band roads. Each test builds a generator and a parameter set, then calls
 * generateSurfaceMesh or a private step through BrelmMeshGeneratorTestAccess. It checks node and
 * element counts, the result message and status, orientation and node attributes. The caller owns
 * the result meshes, and most tests wrap them with take so they are freed; the expected counts
 * follow from the face's extents divided by the element size.
 */
#include "BrelmMeshGenerator.h"
#include "BrelmMeshGeneratorTestAccess.h"
#include "GeneratorTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshSizeField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <map>
#include <set>

namespace test_BrelmMeshGeneratorSurface_cpp {

namespace {

// Hands the raw mesh pointer of a result to a unique_ptr so the test frees it; a failed result
// carries a null mesh, which gives an empty pointer for the ASSERT_TRUE checks.
std::unique_ptr<BrelmMesh> take(const BrelmMeshGenerationResult& r)
{
    return std::unique_ptr<BrelmMesh>(r.mesh);
}

// Cross product of the edges from node 0 to node 1 and from node 0 to node 2: its direction
// follows the node order by the right-hand rule, and its length is twice the triangle's area,
// which the area sums below halve.
BrelmVector3D triangleNormal(const BrelmMesh& mesh, const BrelmMeshElement& e)
{
    const BrelmPoint3D a = mesh.getNode(e.getNodeIds()[0])->getPosition();
    return BrelmVector3D(a, mesh.getNode(e.getNodeIds()[1])->getPosition())
        .cross(BrelmVector3D(a, mesh.getNode(e.getNodeIds()[2])->getPosition()));
}

} // namespace

TEST(BrelmMeshGeneratorSurface, SamplesATensorGridOfTheFace)
{
    BrelmMeshGenerator generator;
    generator_test::PlaneFace plane(10.0, 10.0);
    BrelmMeshParameters p;
    p.elementSize = 1.0;
    p.minElementSize = 1.0;
    p.maxElementSize = 1.0;
    std::vector<BrelmPoint2D> uv{BrelmPoint2D(7, 7)};
    std::vector<BrelmPoint3D> points;
    // A null face leaves the output untouched: the one seeded entry (7, 7) is still there.
    BrelmMeshGeneratorTestAccess::sample(generator, nullptr, 1.0, p, nullptr, uv, points);
    EXPECT_EQ(uv.size(), 1u);
    // On the 10 x 10 plane at spacing 1 each direction takes 11 values, so 11 x 11 = 121 samples
    // replace the seed rather than append to it; entry 12 is row 1, column 1, the point (1, 1).
    BrelmMeshGeneratorTestAccess::sample(generator, &plane, 1.0, p, nullptr, uv, points);
    ASSERT_EQ(uv.size(), 121u);
    EXPECT_EQ(points.size(), 121u);
    EXPECT_EQ(uv[12].getX(), 1.0);
    EXPECT_EQ(uv[12].getY(), 1.0);

    generator_test::CylinderFace wall(1.0, 2.0);
    // On the cylinder wall every u stays strictly inside (0, 2π), so no sample lands on the seam
    // where u = 0 and u = 2π give the same point.
    BrelmMeshGeneratorTestAccess::sample(generator, &wall, 0.5, p, nullptr, uv, points);
    ASSERT_FALSE(uv.empty());
    for (const BrelmPoint2D& s : uv) {
        EXPECT_GT(s.getX(), 1e-9);
        EXPECT_LT(s.getX(), 2 * M_PI - 1e-9);
    }

    std::vector<BrelmPoint3D> collected;
    // samplePoints appends: the plane's 121 points come first and the wall's follow, so index 121
    // is the first wall point, which lies at height 0.
    BrelmMeshGeneratorTestAccess::samplePoints(generator, &plane, 1.0, p, collected);
    BrelmMeshGeneratorTestAccess::samplePoints(generator, &wall, 0.5, p, collected);
    EXPECT_EQ(collected.size(), 121u + uv.size());
    EXPECT_EQ(collected[121].getZ(), 0.0);
}

TEST(BrelmMeshGeneratorSurface, PlanarQuadrilateralGrids)
{
    BrelmMeshGenerator generator;
    generator_test::PlaneFace plane(10.0, 3.0);
    BrelmMeshParameters p;
    p.meshType = 1;
    const struct {
        double size;
        int cap;
        int nodes;
        int elements;
    } cases[] = {{1.0, 50, 44, 30}, {0.01, 50, 2500, 2401}, {0.01, 0, 2500, 2401}, {0.01, 11, 11 * 11, 100}};
    for (const auto& c : cases) {
        p.elementSize = c.size;
        p.uvMaxSamplesPerDimension = c.cap;
        const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(&plane, p);
        auto mesh = take(r);
        ASSERT_TRUE(mesh) << r.message;
        EXPECT_EQ(mesh->getNodeCount(), c.nodes);
        EXPECT_EQ(mesh->getElementCount(), c.elements);
        EXPECT_EQ(mesh->getElementCountByType(QUADRILATERAL), c.elements);
        EXPECT_EQ(r.message, "Planar quadrilateral surface mesh generated: " + std::to_string(c.nodes) + " nodes, " +
                                 std::to_string(c.elements) + " elements");
    }
    p.elementSize = 0.0;
    p.minElementSize = 0.0;
    p.uvMaxSamplesPerDimension = 50;
    p.useGeometricApproximationAngle = true;
    // With both sizes zero and the approximation angle on, the planar grid refuses, returning
    // status 1 and no mesh.
    const BrelmMeshGenerationResult refused = generator.generateSurfaceMesh(&plane, p);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.mesh, nullptr);
    EXPECT_EQ(refused.message, "Invalid planar quadrilateral meshing dimensions");
    p.useGeometricApproximationAngle = false;
    // The same zero sizes with the angle off fall back to a spacing that again gives the 30 quads
    // of size 1.
    auto unit = take(generator.generateSurfaceMesh(&plane, p));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->getElementCount(), 30);
}

TEST(BrelmMeshGeneratorSurface, TrianglesFollowTheFaceNormalAndCarryTheirSamples)
{
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.meshType = 0;
    p.elementSize = 0.5;
    // A reversed plane must flip every triangle, so its normals point to -z instead of +z.
    for (bool reversed : {false, true}) {
        generator_test::PlaneFace plane(2.0, 1.0, 0.0, reversed);
        const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(&plane, p);
        auto mesh = take(r);
        ASSERT_TRUE(mesh) << r.message;
        // 2 x 1 at size 0.5: 5 x 3 = 15 nodes, and 4 x 2 cells split into 16 triangles whose areas
        // add up to the face's 2.
        EXPECT_EQ(mesh->getNodeCount(), 15);
        EXPECT_EQ(mesh->getElementCount(), 16);
        EXPECT_EQ(r.message, "Surface mesh generated: 15 nodes, 16 triangles");
        double area = 0.0;
        for (const BrelmMeshElement* e : mesh->getElements()) {
            const BrelmVector3D n = triangleNormal(*mesh, *e);
            EXPECT_GT(reversed ? -n.z() : n.z(), 0.0);
            area += n.magnitude() / 2.0;
        }
        EXPECT_NEAR(area, 2.0, 1e-12);
        // Node 1 is the sample at u = 0, v = 0.5, written back as text attributes.
        const BrelmMeshNode* node = mesh->getNode(1);
        EXPECT_EQ(node->getAttribute("debug.sample.u"), "0");
        EXPECT_EQ(node->getAttribute("debug.sample.v"), "0.5");
    }
    EXPECT_EQ(generator.generateSurfaceMesh(static_cast<BrelmMeshGeomFaceInterface*>(nullptr), p).message,
              "Invalid face interface (null)");
    generator_test::PlaneFace sliver(1e-12, 1e-12);
    p.elementSize = 1.0;
    // A face 1e-12 on a side at size 1 yields too few samples to triangulate, which is reported as
    // status 1.
    const BrelmMeshGenerationResult few = generator.generateSurfaceMesh(&sliver, p);
    EXPECT_EQ(few.status, 1);
}

TEST(BrelmMeshGeneratorSurface, QuadrilateralsFromTrianglePairsOnACurvedFace)
{
    BrelmMeshGenerator generator;
    generator_test::CylinderFace wall(1.0, 1.0);
    BrelmMeshParameters p;
    p.meshType = 1;
    p.elementSize = 0.5;
    const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(&wall, p);
    auto mesh = take(r);
    ASSERT_TRUE(mesh) << r.message;
    // With meshType 1 on a curved face the triangles are merged in pairs, so at least one
    // quadrilateral appears and the message counts elements rather than triangles.
    EXPECT_GT(mesh->getElementCountByType(QUADRILATERAL), 0);
    EXPECT_NE(r.message.find(" elements"), std::string::npos);
}

TEST(BrelmMeshGeneratorMultiFace, WeldsSharedEdgesAndTagsFaces)
{
    BrelmMeshGenerator generator;
    // Two unit squares meeting along x = 1: the second is the first shifted, as a face of
    // its own with parameters from 0.
    struct ShiftedPlane : generator_test::PlaneFace {
        ShiftedPlane() : PlaneFace(1.0, 1.0) {}
        // Only the position moves; the derivatives stay those of the unshifted plane, which match
        // since the offset is constant.
        void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                      BrelmVector3D* dvv, BrelmVector3D* duv) const override
        {
            PlaneFace::evaluate(u, v, p, du, dv, duu, dvv, duv);
            if (p)
                p->setX(p->getX() + 1.0);
        }
    };
    generator_test::PlaneFace left(1.0, 1.0);
    ShiftedPlane right;
    BrelmMeshParameters p;
    p.meshType = 0;
    p.elementSize = 0.5;
    // The null entry is skipped but keeps its place: faces are tagged by position plus one, so
    // left is 1 and right is 3.
    const std::vector<BrelmMeshGeomFaceInterface*> faces = {&left, nullptr, &right};
    const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(faces, p);
    auto mesh = take(r);
    ASSERT_TRUE(mesh) << r.message;
    // Each unit square at size 0.5 has 3 x 3 nodes and 8 triangles; welding merges the 3 nodes
    // along x = 1, giving 15.
    EXPECT_EQ(mesh->getNodeCount(), 9 + 9 - 3);
    EXPECT_EQ(mesh->getElementCount(), 16);
    EXPECT_EQ(r.message, "Surface mesh generated for multi-face input: 15 nodes, 16 elements");
    int tagged3 = 0;
    for (const BrelmMeshNode* n : mesh->getNodes())
        tagged3 += n->hasAttribute("geom.face.3.u") && n->hasAttribute("geom.face.3.v") ? 1 : 0;
    // Exactly 9 nodes, the right face's 3 x 3, carry parameter attributes keyed by its tag 3.
    EXPECT_EQ(tagged3, 9);
    std::set<int> tags;
    for (const BrelmMeshElement* e : mesh->getElements())
        tags.insert(e->getCadTag());
    EXPECT_EQ(tags, (std::set<int>{1, 3}));

    p.mergeCoincidentNodes = false;
    // Without merging, the shared edge keeps both copies: 9 + 9 = 18.
    auto apart = take(generator.generateSurfaceMesh(faces, p));
    ASSERT_TRUE(apart);
    EXPECT_EQ(apart->getNodeCount(), 18);

    // One face meshed: its own mesh object and the single-face text; a failing face is named.
    generator_test::PlaneFace tiny(1e-12, 1e-12);
    // Only left meshes here, so the single-face message is used; the failing tiny face is named by
    // its 0-based index 2 in the list, unlike the tags above.
    const BrelmMeshGenerationResult single =
        generator.generateSurfaceMesh(std::vector<BrelmMeshGeomFaceInterface*>{nullptr, &left, &tiny}, p);
    auto one = take(single);
    ASSERT_TRUE(one);
    EXPECT_EQ(single.message, "Surface mesh generated for single-face input: 9 nodes, 8 elements");
    ASSERT_EQ(single.errors.size(), 1u);
    EXPECT_EQ(single.errors[0].rfind("Face #2 was not meshed: ", 0), 0u) << single.errors[0];

    // An empty list and a list of only nulls fail with different messages.
    EXPECT_EQ(generator.generateSurfaceMesh(std::vector<BrelmMeshGeomFaceInterface*>{}, p).message,
              "No faces provided");
    EXPECT_EQ(generator.generateSurfaceMesh(std::vector<BrelmMeshGeomFaceInterface*>{nullptr}, p).message,
              "Failed to generate mesh for all faces");
}

TEST(BrelmMeshGeneratorMultiFace, WorkersGiveTheSameMesh)
{
    BrelmMeshGenerator generator;
    std::vector<std::unique_ptr<generator_test::PlaneFace>> owned;
    std::vector<BrelmMeshGeomFaceInterface*> faces;
    // Nine unit planes at heights 0 to 8 are meshed with 4 workers and then with 1; nodes must
    // match in count, order and position, so parallel meshing keeps the serial numbering.
    for (int i = 0; i < 9; ++i) {
        owned.push_back(std::make_unique<generator_test::PlaneFace>(1.0, 1.0, double(i)));
        faces.push_back(owned.back().get());
    }
    BrelmMeshParameters p;
    p.meshType = 0;
    p.elementSize = 0.25;
    p.numThreads = 4;
    auto parallel = take(generator.generateSurfaceMesh(faces, p));
    p.numThreads = 1;
    auto serial = take(generator.generateSurfaceMesh(faces, p));
    ASSERT_TRUE(parallel && serial);
    ASSERT_EQ(parallel->getNodeCount(), serial->getNodeCount());
    EXPECT_EQ(parallel->getElementCount(), serial->getElementCount());
    for (int i = 0; i < serial->getNodeCount(); ++i)
        EXPECT_EQ(parallel->getNodes()[size_t(i)]->getPosition().distanceTo(serial->getNodes()[size_t(i)]->getPosition()),
                  0.0);
}

TEST(BrelmMeshGeneratorMultiFace, FaceMeshAppendsToATarget)
{
    BrelmMeshGenerator generator;
    generator_test::PlaneFace plane(1.0, 1.0);
    BrelmMeshParameters p;
    p.meshType = 0;
    p.elementSize = 0.5;
    BrelmMesh target;
    EXPECT_FALSE(BrelmMeshGeneratorTestAccess::faceMesh(generator, nullptr, &target, p));
    EXPECT_FALSE(BrelmMeshGeneratorTestAccess::faceMesh(generator, &plane, nullptr, p));
    // Two calls append into one target without welding: each adds 9 nodes and 8 triangles, giving
    // 18 and 16.
    EXPECT_TRUE(BrelmMeshGeneratorTestAccess::faceMesh(generator, &plane, &target, p));
    EXPECT_TRUE(BrelmMeshGeneratorTestAccess::faceMesh(generator, &plane, &target, p));
    EXPECT_EQ(target.getNodeCount(), 18);
    EXPECT_EQ(target.getElementCount(), 16);
}

TEST(BrelmMeshGeneratorSurface, FansOfAPlanarFaceBoundedByOneEdge)
{
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.meshType = 0;
    p.elementSize = 0.25;
    p.useSurfaceConstraints = true;
    const struct {
        double gap;
        bool reversed;
        int nodes;
        int triangles;
    } cases[] = {{0.0, false, 24, 23}, {1e-8, false, 25, 24}, {0.0, true, 24, 23}};
    for (const auto& c : cases) {
        generator_test::DiscFace disc(1.0, 24, c.gap, 1, c.reversed);
        const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(&disc, p);
        auto mesh = take(r);
        ASSERT_TRUE(mesh) << r.message;
        EXPECT_EQ(mesh->getNodeCount(), c.nodes);
        EXPECT_EQ(mesh->getElementCount(), c.triangles);
        EXPECT_EQ(r.message, "Planar closed-loop fan mesh generated: " + std::to_string(c.nodes) + " nodes, " +
                                 std::to_string(c.triangles) + " triangles");
        for (const BrelmMeshElement* e : mesh->getElements())
            EXPECT_GT(c.reversed ? -triangleNormal(*mesh, *e).z() : triangleNormal(*mesh, *e).z(), 0.0);
        // The node at position 1 is a boundary node tagged with the loop's edge id.
        EXPECT_EQ(mesh->getNode(mesh->getNodes()[1]->getId())->getAttribute("geom.boundary.edge_id"), "1");
    }
    // An edge id of 0 declines: the general path meshes the disc.
    generator_test::DiscFace unnamed(1.0, 24, 0.0, 0);
    const BrelmMeshGenerationResult general = generator.generateSurfaceMesh(&unnamed, p);
    auto mesh = take(general);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(general.message.rfind("Surface mesh generated: ", 0), 0u);
}

TEST(BrelmMeshGeneratorSurface, BandOfACylinderWallClosesTheSeam)
{
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.meshType = 0;
    p.elementSize = 0.25;
    p.useSurfaceConstraints = true;
    // 25 ring points, the last on the seam, give 24 columns times 6 rows: 144 nodes and 24 x 5 x 2
    // = 240 triangles.
    generator_test::LoopedCylinderFace wall(1.0, 1.0, 25, 6);
    const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(&wall, p);
    auto mesh = take(r);
    ASSERT_TRUE(mesh) << r.message;
    EXPECT_EQ(mesh->getNodeCount(), 144);
    EXPECT_EQ(mesh->getElementCount(), 240);
    EXPECT_EQ(r.message, "Structured periodic surface mesh generated: 144 nodes, 240 triangles");
    // Closed across the seam: only the two rims are open, and every triangle faces outward.
    std::map<std::pair<int, int>, int> uses;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        const auto& ids = e->getNodeIds();
        for (int k = 0; k < 3; ++k)
            ++uses[{std::min(ids[k], ids[(k + 1) % 3]), std::max(ids[k], ids[(k + 1) % 3])}];
        const BrelmPoint3D a = mesh->getNode(ids[0])->getPosition();
        const BrelmVector3D radial(a.getX(), a.getY(), 0.0);
        // Outward means a positive dot product with the radial direction through the triangle's
        // first node.
        EXPECT_GT(triangleNormal(*mesh, *e).dot(radial), 0.0);
    }
    int open = 0;
    for (const auto& u : uses)
        open += u.second == 1 ? 1 : 0;
    EXPECT_EQ(open, 2 * 24);

    // Three ring points, one on the seam at the end: two u values, so the band declines.
    generator_test::LoopedCylinderFace sparse(1.0, 1.0, 3, 6);
    const BrelmMeshGenerationResult general = generator.generateSurfaceMesh(&sparse, p);
    // The mesh is freed by hand here, since only the message is checked.
    delete general.mesh;
    EXPECT_EQ(general.message.find("Structured periodic"), std::string::npos);
}

} // namespace test_BrelmMeshGeneratorSurface_cpp
