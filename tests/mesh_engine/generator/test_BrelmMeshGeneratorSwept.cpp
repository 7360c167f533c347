// Transfinite quadrilaterals of a face and the hexahedral layers swept from them.

#include "BrelmMeshGenerator.h"
#include "GeneratorTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <thread>

namespace test_BrelmMeshGeneratorSwept_cpp {

namespace {

// The flat rectangle [0, a] x [0, b] of z = 0 reported as a free-form surface, so that the
// face mesher takes its transfinite road.
class FlatPatch : public generator_test::RectFace {
public:
    // The rectangle's corner sits at the origin, with side a along x and side b along y.
    FlatPatch(double a, double b)
        : RectFace(BrelmPoint3D(0, 0, 0), BrelmVector3D(1, 0, 0), BrelmVector3D(0, 1, 0), a, b) {}
    SurfaceType getSurfaceType() const override { return FreeForm; }
};

// Every parameter maps to one point.
class PointPatch : public FlatPatch {
public:
    PointPatch() : FlatPatch(1.0, 1.0) {}
    // Each requested derivative is zeroed and the point is pinned to (2, 3, 4); null outputs are
    // left alone.
    void evaluate(double, double, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override
    {
        for (BrelmVector3D* d : {du, dv, duu, dvv, duv})
            if (d)
                *d = BrelmVector3D();
        if (p)
            *p = BrelmPoint3D(2.0, 3.0, 4.0);
    }
};

// A face whose u range is empty.
class EmptyRangePatch : public FlatPatch {
public:
    EmptyRangePatch() : FlatPatch(1.0, 1.0) {}
    // lo equals hi, so the u range has zero length.
    void getParameterRangeU(double& lo, double& hi) const override { lo = hi = 0.5; }
};

// meshType 1 asks for quadrilaterals; every other field keeps its default.
BrelmMeshParameters quads(double size)
{
    BrelmMeshParameters p;
    p.meshType = 1;
    p.elementSize = size;
    return p;
}

} // namespace

TEST(BrelmMeshGeneratorSwept, TransfiniteQuadrilateralsOfAFace)
{
    // Nodes are (nu + 1) x (nv + 1) and quads nu x nv: 10 x 4 gives 55 and 40; size 0 takes the
    // longer mid-line, 10, over 10, spacing 1 again; 1000 x 1 with the cap of 50 gives 50 x 1
    // divisions and 102 nodes; size 0.5 wants 20 x 8 but is capped to 8 x 8, giving 81 nodes.
    const struct {
        double a, b, size;
        int cap;
        int nodes, elements;
    } cases[] = {
        {10.0, 4.0, 1.0, 50, 55, 40},   // 10 x 4 divisions
        {10.0, 4.0, 0.0, 50, 55, 40},   // no size: the longer mid-line over 10
        {1000.0, 1.0, 1.0, 0, 102, 50}, // a cap below 1 means 50
        {10.0, 4.0, 0.5, 8, 81, 64},    // capped at 8 x 8
    };
    for (const auto& c : cases) {
        FlatPatch face(c.a, c.b);
        BrelmMeshParameters p = quads(c.size);
        p.uvMaxSamplesPerDimension = c.cap;
        const BrelmMeshGenerationResult r = BrelmMeshGenerator().generateSurfaceMesh(&face, p);
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        ASSERT_TRUE(mesh) << r.message;
        EXPECT_EQ(r.message, "TFI quadrilateral surface mesh generated: " + std::to_string(c.nodes) + " nodes, " +
                                 std::to_string(c.elements) + " elements");
        EXPECT_EQ(mesh->getElementCountByType(QUADRILATERAL), c.elements);
        // The reported average quality equals the mesh's own statistics under metric 0.
        EXPECT_NEAR(r.averageQuality, mesh->getStatistics(BrelmMeshQualityMetric(0)).averageQuality, 1e-12);
    }

    FlatPatch face(10.0, 4.0);
    const BrelmMeshGenerationResult r = BrelmMeshGenerator().generateSurfaceMesh(&face, quads(1.0));
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    ASSERT_TRUE(mesh);
    int boundary = 0;
    for (const BrelmMeshNode* n : mesh->getNodes()) {
        const BrelmPoint3D q = n->getPosition();
        const bool rim = q.getX() == 0.0 || q.getX() == 10.0 || q.getY() == 0.0 || q.getY() == 4.0;
        EXPECT_EQ(n->isOnBoundary(), rim);
        EXPECT_EQ(n->getBoundaryId(), rim ? 1 : 0);
        boundary += rim ? 1 : 0;
    }
    // Rim nodes of the 11 x 5 grid: 2 x 11 + 2 x 3 = 28, all with boundary id 1, and the inner
    // ones with 0.
    EXPECT_EQ(boundary, 28);
    // Counter-clockwise in the parameter plane: every quadrilateral faces +z here.
    for (const BrelmMeshElement* e : mesh->getElements()) {
        const BrelmPoint3D a = mesh->getNode(e->getNodeIds()[0])->getPosition();
        const BrelmPoint3D b = mesh->getNode(e->getNodeIds()[1])->getPosition();
        const BrelmPoint3D c = mesh->getNode(e->getNodeIds()[2])->getPosition();
        // For a unit cell, the cross product of edge a-b and diagonal a-c has length 1, so z = 1
        // shows both counter-clockwise order and unit size.
        EXPECT_NEAR(BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).z(), 1.0, 1e-9);
    }

    // A face whose image is one point: one quadrilateral on four coincident nodes.
    PointPatch point;
    // With size 0 and zero-length mid-lines the grid collapses to one division each way.
    const BrelmMeshGenerationResult single = BrelmMeshGenerator().generateSurfaceMesh(&point, quads(0.0));
    std::unique_ptr<BrelmMesh> one(single.mesh);
    ASSERT_TRUE(one) << single.message;
    EXPECT_EQ(single.message, "TFI quadrilateral surface mesh generated: 4 nodes, 1 elements");
}

TEST(BrelmMeshGeneratorSwept, LayersGrowFromTheFace)
{
    const struct {
        int count;
        double growth;
    } cases[] = {{5, 1.3}, {0, 1.3}, {5, 1.0}};
    // Heights after each layer: the first is 0.01 thick and each next one 1.3 times the one below,
    // so 0.01 + 0.013 = 0.023, + 0.0169 = 0.0399, and so on.
    const double expected[] = {0.0, 0.01, 0.023, 0.0399, 0.06187, 0.090431};
    // All three cases must give the same heights, so a count of 0 and a growth rate of 1.0 both
    // yield the five layers of the first case.
    for (const auto& c : cases) {
        FlatPatch face(10.0, 4.0);
        BrelmMeshParameters p = quads(1.0);
        p.boundaryLayerCount = c.count;
        p.growthRate = c.growth;
        BrelmMesh mesh;
        ASSERT_TRUE(BrelmMeshGenerator().generateSweptHexMeshPublic(&face, &mesh, p));
        EXPECT_EQ(mesh.getNodeCount(), 55 * 6);
        EXPECT_EQ(mesh.getElementCountByType(HEXAHEDRON), 40 * 5);
        std::set<double> heights;
        for (const BrelmMeshNode* n : mesh.getNodes()) {
            // Rounded to 1e-9 so that sums differing only by floating-point noise fall into one
            // height.
            heights.insert(std::round(n->getPosition().getZ() * 1e9) / 1e9);
            // Only the face's own nodes, at z = 0, are boundary nodes.
            EXPECT_EQ(n->isOnBoundary(), n->getPosition().getZ() == 0.0);
        }
        ASSERT_EQ(heights.size(), 6u);
        int k = 0;
        for (double z : heights)
            EXPECT_NEAR(z, expected[k++], 1e-9);
    }

    // An empty range fails and leaves the target as it was.
    EmptyRangePatch empty;
    BrelmMesh kept;
    // The one node placed beforehand must survive both failed calls below.
    kept.addNode(new BrelmMeshNode(BrelmPoint3D(1, 2, 3)));
    BrelmMeshGenerator generator;
    EXPECT_FALSE(generator.generateSweptHexMeshPublic(&empty, &kept, quads(1.0)));
    EXPECT_FALSE(generator.generateSweptHexMeshPublic(nullptr, &kept, quads(1.0)));
    EXPECT_EQ(kept.getNodeCount(), 1);
}

TEST(BrelmMeshGeneratorSwept, HexahedraStayRightWhileAnotherThreadCreatesNodes)
{
    std::atomic<bool> stop{false};
    // Builds and drops nodes on a second thread for the whole run, so node creation there overlaps
    // the sweep's own.
    std::thread noise([&stop] {
        while (!stop.load()) {
            BrelmMeshNode node(BrelmPoint3D(0, 0, 0));
            (void)node;
        }
    });
    FlatPatch face(10.0, 4.0);
    BrelmMeshParameters p = quads(0.5);
    p.boundaryLayerCount = 3;
    p.firstLayerThickness = 0.1;
    p.growthRate = 2.0;
    bool allRight = true;
    // Ten runs, stopping at the first wrong hexahedron.
    for (int run = 0; run < 10 && allRight; ++run) {
        BrelmMesh mesh;
        ASSERT_TRUE(BrelmMeshGenerator().generateSweptHexMeshPublic(&face, &mesh, p));
        // 20 x 8 cells of the 0.5 grid, times 3 layers.
        ASSERT_EQ(mesh.getElementCount(), 20 * 8 * 3);
        for (const BrelmMeshElement* e : mesh.getElements()) {
            const std::vector<int>& ids = e->getNodeIds();
            ASSERT_EQ(ids.size(), 8u);
            BrelmPoint3D q[8];
            for (int k = 0; k < 8; ++k) {
                const BrelmMeshNode* n = mesh.getNode(ids[static_cast<std::size_t>(k)]);
                ASSERT_TRUE(n);
                q[k] = n->getPosition();
            }
            // A cell of the 0.5 grid at the bottom, its copy straight above it at the top.
            const double rise = q[4].getZ() - q[0].getZ();
            for (int k = 0; k < 4; ++k) {
                allRight = allRight && std::fabs(q[k].distanceTo(q[(k + 1) % 4]) - 0.5) < 1e-12;
                allRight = allRight && q[k + 4].getX() == q[k].getX() && q[k + 4].getY() == q[k].getY();
                // The rise is the same at all four corners and above 0.05, half the first layer's
                // 0.1, so no hexahedron is flat.
                allRight = allRight && rise > 0.05 && std::fabs(q[k + 4].getZ() - q[k].getZ() - rise) < 1e-12;
            }
        }
    }
    // The noise thread is stopped and joined before the final check.
    stop = true;
    noise.join();
    EXPECT_TRUE(allRight);
}

} // namespace test_BrelmMeshGeneratorSwept_cpp
