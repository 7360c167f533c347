/*
 * Checks the surface triangle cache built from a closed triangle mesh: ray-based inside tests,
 * closest-point queries, and the hex-extrusion input check. The helper cubeSurface builds a
 * watertight cube from eight nodes and twelve triangles. Each test fetches a cache for it with
 * getSurfaceTriangleCache and queries it through free functions. The second test relies on the
 * cache being rebuilt for a new mesh at a reused address, and for a mesh whose nodes have moved
 * since the last query.
 */
#include "BrelmSurfaceTriangleCache.h"

#include "../quality/QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_BrelmSurfaceTriangleCache_cpp {

using brelm_internal::getSurfaceTriangleCache;
using brelm_internal::isPointInsideTriangleSet;
using brelm_internal::validateSurfaceMeshForHexExtrusion;

namespace {

// A cube's surface as twelve triangles: every face split along a diagonal.
std::unique_ptr<BrelmMesh> cubeSurface(double x0, double size)
{
    auto mesh = std::make_unique<BrelmMesh>();
    int id = 0;
    // Node id i + 2j + 4k sits at (x0 + i·size, j·size, k·size); for example, id 5 is (x0 + size,
    // 0, size).
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                quality_test::addNode(*mesh, id++, x0 + i * size, j * size, k * size);
    // Each quad's corners run so that the normal points outward; for the bottom face, corners 0,
    // 2, 3 give (0,1,0)×(1,1,0) = (0,0,-1).
    const std::vector<std::vector<int>> quads = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Element ids run 0 to 11 across all six faces, two per quad, split along the q[0]–q[2]
    // diagonal.
    int e = 0;
    for (const auto& q : quads) {
        quality_test::addElement(*mesh, e++, TRIANGLE, {q[0], q[1], q[2]});
        quality_test::addElement(*mesh, e++, TRIANGLE, {q[0], q[2], q[3]});
    }
    return mesh;
}

} // namespace

TEST(BrelmSurfaceTriangleCache, RaysThroughSharedEdgesCountOnce)
{
    auto cube = cubeSurface(0.0, 1.0);
    const auto cache = getSurfaceTriangleCache(cube.get());
    ASSERT_EQ(cache->triangles.size(), 12u);
    // Points whose axis rays run through face diagonals and cube edges.
    const struct {
        BrelmPoint3D p;
        bool inside;
    } cases[] = {
        {BrelmPoint3D(0.5, 0.5, 0.5), true},  {BrelmPoint3D(0.25, 0.25, 0.25), true},
        {BrelmPoint3D(0.5, 0.0 + 1e-3, 1.0 - 1e-3), true}, {BrelmPoint3D(0.9, 0.7, 0.7), true},
        {BrelmPoint3D(-0.5, 0.5, 0.5), false}, {BrelmPoint3D(1.5, 1.0, 1.0), false},
        {BrelmPoint3D(0.5, 0.5, 2.0), false},
    };
    // The streamed coordinates name the point whose result differed.
    for (const auto& c : cases)
        EXPECT_EQ(isPointInsideTriangleSet(*cache, c.p), c.inside) << c.p.getX() << " " << c.p.getY() << " "
                                                                    << c.p.getZ();
}

TEST(BrelmSurfaceTriangleCache, CreateQueryDeleteNeverSeesStaleTriangles)
{
    // Each round builds and frees a cube, alternating between x0 = 0 and x0 = 10, so a new mesh
    // can take the address of the last one; a cache answering with the previous cube's triangles
    // would fail both checks.
    for (int round = 0; round < 50; ++round) {
        const double x0 = round % 2 == 0 ? 0.0 : 10.0;
        auto cube = cubeSurface(x0, 1.0);
        const auto cache = getSurfaceTriangleCache(cube.get());
        EXPECT_TRUE(isPointInsideTriangleSet(*cache, BrelmPoint3D(x0 + 0.5, 0.5, 0.5))) << round;
        // 10.5 - x0 is the centre of the other position: 10.5 when x0 = 0, 0.5 when x0 = 10.
        EXPECT_FALSE(isPointInsideTriangleSet(*cache, BrelmPoint3D(10.5 - x0, 0.5, 0.5))) << round;
    }
    // A mesh moved after its first query is indexed afresh.
    auto cube = cubeSurface(0.0, 1.0);
    EXPECT_TRUE(isPointInsideTriangleSet(*getSurfaceTriangleCache(cube.get()), BrelmPoint3D(0.5, 0.5, 0.5)));
    for (BrelmMeshNode* n : cube->getNodes()) {
        BrelmPoint3D p = n->getPosition();
        p.setX(p.getX() + 5.0);
        n->setPosition(p);
    }
    // After the shift of 5 the cube spans x from 5 to 6, so 0.5 is outside and 5.5 is inside.
    EXPECT_FALSE(isPointInsideTriangleSet(*getSurfaceTriangleCache(cube.get()), BrelmPoint3D(0.5, 0.5, 0.5)));
    EXPECT_TRUE(isPointInsideTriangleSet(*getSurfaceTriangleCache(cube.get()), BrelmPoint3D(5.5, 0.5, 0.5)));
}

TEST(BrelmSurfaceTriangleCache, ClosestPointAndNormal)
{
    auto cube = cubeSurface(0.0, 1.0);
    const auto cache = getSurfaceTriangleCache(cube.get());
    BrelmPoint3D q;
    BrelmVector3D n;
    double d2 = 0.0;
    // The query point sits 2 above the top face, so the nearest point is (0.4, 0.3, 1.0) and d2,
    // the squared distance, is 2² = 4; only the normal's axis is checked, not its sign.
    ASSERT_TRUE(brelm_internal::findClosestPointOnTriangleSet(*cache, BrelmPoint3D(0.4, 0.3, 3.0), q, n, d2));
    EXPECT_NEAR(q.distanceTo(BrelmPoint3D(0.4, 0.3, 1.0)), 0.0, 1e-12);
    EXPECT_NEAR(d2, 4.0, 1e-12);
    EXPECT_NEAR(std::fabs(n.z()), 1.0, 1e-12);
    // A default cache holds no triangles, so there is no closest point to report.
    const brelm_internal::SurfaceTriangleCache none;
    EXPECT_FALSE(brelm_internal::findClosestPointOnTriangleSet(none, BrelmPoint3D(), q, n, d2));
}

TEST(BrelmSurfaceTriangleCache, HexahedralInputChecks)
{
    // The error is preset so the test shows that a passing check clears it.
    std::string error = "stale";
    auto cube = cubeSurface(0.0, 1.0);
    EXPECT_TRUE(validateSurfaceMeshForHexExtrusion(cube.get(), error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(validateSurfaceMeshForHexExtrusion(nullptr, error));
    EXPECT_EQ(error, "Surface mesh is null");

    // Node 3 is unused at first; the lone triangle's three edges are each used once, giving 3
    // boundary edges.
    BrelmMesh triangle;
    quality_test::addNode(triangle, 0, 0, 0, 0);
    quality_test::addNode(triangle, 1, 1, 0, 0);
    quality_test::addNode(triangle, 2, 0, 1, 0);
    quality_test::addNode(triangle, 3, 0, 0, 1);
    quality_test::addElement(triangle, 0, TRIANGLE, {0, 1, 2});
    EXPECT_FALSE(validateSurfaceMeshForHexExtrusion(&triangle, error));
    EXPECT_EQ(error, "Surface mesh is not watertight; 3 boundary edges detected");
    // Once a tetrahedron is present, the element-type message replaces the watertightness one.
    quality_test::addElement(triangle, 1, TETRAHEDRON, {0, 1, 2, 3});
    EXPECT_FALSE(validateSurfaceMeshForHexExtrusion(&triangle, error));
    EXPECT_EQ(error, "Surface mesh contains non-triangle/quadrilateral elements");

    BrelmMesh quad;
    // Five node ids for a quadrilateral, with no nodes in the mesh at all.
    quality_test::addElement(quad, 0, QUADRILATERAL, {0, 1, 2, 3, 4});
    EXPECT_FALSE(validateSurfaceMeshForHexExtrusion(&quad, error));
    EXPECT_EQ(error, "Surface element node count mismatch");

    // Twenty open edges report nine; an edge of three triangles counts as open.
    BrelmMesh strip;
    for (int i = 0; i < 10; ++i)
        quality_test::addElement(strip, i, TRIANGLE, {3 * i, 3 * i + 1, 3 * i + 2});
    EXPECT_FALSE(validateSurfaceMeshForHexExtrusion(&strip, error));
    EXPECT_EQ(error, "Surface mesh is not watertight; 9 boundary edges detected");
    // The fin triangle 0–1–8 hangs off cube edge 0–1, which then has three triangles; with the new
    // edges 0–8 and 1–8 used once each, that makes 3 boundary edges.
    auto fin = cubeSurface(0.0, 1.0);
    quality_test::addNode(*fin, 8, 0.5, -1.0, 0.0);
    quality_test::addElement(*fin, 12, TRIANGLE, {0, 1, 8});
    EXPECT_FALSE(validateSurfaceMeshForHexExtrusion(fin.get(), error));
    EXPECT_EQ(error, "Surface mesh is not watertight; 3 boundary edges detected");
}

} // namespace test_BrelmSurfaceTriangleCache_cpp
