/*
 * These tests build triangle surfaces from a vertex list and a flat index list, three indices per
 * triangle, and check the surface tests for validity, manifold edges and watertightness. They also
 * check bounding boxes and areas, face and vertex normals, and the clean-ups that drop triangles,
 * merge vertices and reorder them. Each test builds its own meshes in memory.
 */
#include "BrelmBoundaryMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_BrelmBoundaryMesh_cpp {

namespace {

// The four faces of the unit corner tetrahedron are wound so that each edge is met by two faces in
// opposite directions. Face (0, 2, 1), for example, has the normal (0, 0, -1), which points out of
// the solid.
BrelmBoundaryMesh tetrahedron()
{
    BrelmBoundaryMesh mesh;
    mesh.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(0, 0, 1)});
    mesh.setTriangles({0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2});
    return mesh;
}

TEST(BrelmBoundaryMesh, SurfaceChecks)
{
    BrelmBoundaryMesh one;
    one.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0)});
    one.addTriangle(0, 1, 2);
    EXPECT_TRUE(one.isValid());
    EXPECT_TRUE(one.isManifold());
    // A lone triangle has only open edges: it passes the manifold check but not the watertight
    // one.
    EXPECT_FALSE(one.isWatertight());

    BrelmBoundaryMesh tet = tetrahedron();
    EXPECT_TRUE(tet.isValid());
    EXPECT_TRUE(tet.isManifold());
    EXPECT_TRUE(tet.isWatertight());
    // Three right-angled faces of 0.5 each, plus a slanted equilateral face with sides √2, whose
    // area is √3/4 · 2 = √3/2.
    EXPECT_NEAR(tet.getSurfaceArea(), 1.5 + std::sqrt(3.0) / 2.0, 1e-12);

    // Repeating face (0, 2, 1) puts three faces on each of its edges.
    tet.addTriangle(0, 2, 1);
    EXPECT_FALSE(tet.isManifold());
    EXPECT_FALSE(tet.isWatertight());

    BrelmBoundaryMesh broken = tetrahedron();
    // There is no vertex 4, so the triangle refers to a missing vertex.
    broken.addTriangle(0, 1, 4);
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.isManifold());
    // Two indices are not a whole number of triangles.
    broken.setTriangles({0, 1});
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(BrelmBoundaryMesh().isValid());
}

TEST(BrelmBoundaryMesh, VerticesBoundsAndArea)
{
    BrelmBoundaryMesh mesh;
    EXPECT_TRUE(mesh.getBoundingBox().isEmpty());
    EXPECT_EQ(mesh.getSurfaceArea(), 0.0);
    mesh.addVertex(BrelmPoint3D(1, 2, 3));
    // With a tolerance of 1e-300 these comparisons are exact: an index outside the list gives the
    // origin, on either side.
    EXPECT_TRUE(mesh.getVertex(-1).isEqual(BrelmPoint3D(0, 0, 0), 1e-300));
    EXPECT_TRUE(mesh.getVertex(1).isEqual(BrelmPoint3D(0, 0, 0), 1e-300));
    EXPECT_EQ(mesh.getBoundingBox().getMaxX(), 1.0);
    mesh.addVertex(BrelmPoint3D(-4, 5, 0));
    const BrelmBoundingBox box = mesh.getBoundingBox();
    EXPECT_EQ(box.getMinX(), -4.0);
    EXPECT_EQ(box.getMaxY(), 5.0);
    EXPECT_EQ(box.getMinZ(), 0.0);
    // The box comes from the vertices alone, so a triangle with a bad index leaves it unchanged
    // while still counting as a triangle.
    mesh.addTriangle(0, 1, 7);
    EXPECT_EQ(mesh.getBoundingBox().getMinX(), -4.0);
    EXPECT_EQ(mesh.getTriangleCount(), 1);
    EXPECT_EQ(mesh.getSurfaceArea(), 0.0); // the triangle names a missing vertex
}

TEST(BrelmBoundaryMesh, Normals)
{
    BrelmBoundaryMesh mesh;
    mesh.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(2, 0, 0),
                      BrelmPoint3D(9, 9, 9)});
    mesh.setTriangles({0, 1, 2, 0, 2, 1, 0, 1, 3});
    mesh.computeFaceNormals();
    ASSERT_EQ(mesh.getFaceNormals().size(), 3u);
    EXPECT_TRUE(mesh.getFaceNormals()[0].isEqual(BrelmVector3D(0, 0, 1), 1e-15));
    // Triangle 1 is triangle 0 with its winding reversed, so its normal points the other way.
    EXPECT_TRUE(mesh.getFaceNormals()[1].isEqual(BrelmVector3D(0, 0, -1), 1e-15));
    // Even with a zero cross product, the normal is expected to be +z, not a zero vector.
    EXPECT_TRUE(mesh.getFaceNormals()[2].isEqual(BrelmVector3D(0, 0, 1), 1e-15)); // collinear

    mesh.setTriangles({0, 1, 2});
    mesh.computeFaceNormals();
    mesh.addTriangle(1, 3, 2); // face normals now stale and short
    mesh.computeVertexNormals();
    // There is one vertex normal for each vertex, used or not.
    ASSERT_EQ(mesh.getVertexNormals().size(), 5u);
    EXPECT_TRUE(mesh.getVertexNormals()[0].isEqual(BrelmVector3D(0, 0, 1), 1e-15));
    // Vertex 3 appears only in the triangle added after computeFaceNormals, and the test expects
    // it to get a zero normal, as the unused vertex 4 does.
    EXPECT_TRUE(mesh.getVertexNormals()[3].isEqual(BrelmVector3D(0, 0, 0), 1e-300));
    EXPECT_TRUE(mesh.getVertexNormals()[4].isEqual(BrelmVector3D(0, 0, 0), 1e-300));
}

TEST(BrelmBoundaryMesh, CleanUps)
{
    BrelmBoundaryMesh mesh;
    mesh.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(2, 0, 0), BrelmPoint3D(0, 1, 0)});
    // Two triangles go: (0, 0, 1) repeats an index, and (0, 1, 2) has all three corners on the x
    // axis, so its area is zero.
    mesh.setTriangles({0, 0, 1, 0, 1, 2, 0, 1, 3});
    mesh.removeDegenerateTriangles();
    EXPECT_EQ(mesh.getTriangles(), (std::vector<int>{0, 1, 3}));

    BrelmBoundaryMesh dup;
    dup.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(0.005, 0, 0), BrelmPoint3D(0.01, 0, 0),
                     BrelmPoint3D(1, 1, 0), BrelmPoint3D(0.0049, 0.0001, 0)});
    dup.setTriangles({1, 2, 3, 4, 3, 0});
    dup.removeDuplicateVertices(0.01);
    // (0.005, 0, 0) joins (0, 0, 0); (0.01, 0, 0) lies exactly at the tolerance and stays.
    ASSERT_EQ(dup.getVertexCount(), 3);
    // The old indices map as 0→0, 1→0, 2→1, 3→2 and 4→0, so {1, 2, 3, 4, 3, 0} becomes {0, 1, 2,
    // 0, 2, 0}. The flat triangle that results is kept.
    EXPECT_EQ(dup.getTriangles(), (std::vector<int>{0, 1, 2, 0, 2, 0}));
    // After the merge, the box comes from the vertices that remain.
    EXPECT_EQ(dup.getBoundingBox().getMaxX(), 1.0);

    BrelmBoundaryMesh order;
    order.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(1, 1, 0)});
    order.setTriangles({0, 1, 2, 2, 1, 3});
    order.computeFaceNormals();
    order.optimizeVertexOrder();
    // Reordering clears the face normals computed before it.
    EXPECT_TRUE(order.getFaceNormals().empty());
    const auto& v = order.getVertices();
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(v[static_cast<size_t>(i)].getX() + v[static_cast<size_t>(i)].getY(), 1.0, 1e-15);
    // Same triangles, re-indexed.
    const auto& t = order.getTriangles();
    // The triangles keep their order and their corner order; only the indices change, so the first
    // corner is still (0, 0, 0) and the last is still (1, 1, 0).
    EXPECT_TRUE(v[static_cast<size_t>(t[0])].isEqual(BrelmPoint3D(0, 0, 0), 1e-15));
    EXPECT_TRUE(v[static_cast<size_t>(t[5])].isEqual(BrelmPoint3D(1, 1, 0), 1e-15));
}

TEST(BrelmBoundaryMesh, DuplicateRemovalOnALargeGrid)
{
    // Two copies of a 200 x 200 grid: the welder must pair each point with its first copy.
    BrelmBoundaryMesh mesh;
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < 200; ++i)
            for (int j = 0; j < 200; ++j)
                mesh.addVertex(BrelmPoint3D(i * 0.1 + copy * 1e-7, j * 0.1, 0));
    mesh.addTriangle(0, 40000, 40001);
    mesh.removeDuplicateVertices(1e-6);
    EXPECT_EQ(mesh.getVertexCount(), 40000);
    // Vertices 40000 and 40001 are the copies of grid points (0, 0) and (0, 0.1), which are
    // vertices 0 and 1.
    EXPECT_EQ(mesh.getTriangles(), (std::vector<int>{0, 0, 1}));
}

} // namespace

} // namespace test_BrelmBoundaryMesh_cpp
