/*
 * Tests single steps of BrelmDelaunay3D on small hand-built meshes: the point-in-tetrahedron and
 * circumsphere tests, orientation helpers, point location and walking, inserting one point into a
 * cavity, and the 2-3 flip. SingleTetrahedron builds the unit corner tetrahedron in a node order
 * with positive signed volume, the sense the mesher treats as positive. The last test checks that
 * inserting a point into a generated mesh gives the same element count and volume as meshing all
 * the points from scratch.
 */
#include "BrelmDelaunay3D.h"
#include "BrelmMesh.h"
#include "BrelmOptimizedDelaunayTriangulator.h"
#include "DelaunayTestData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_BrelmDelaunay3DCavity_cpp {

using namespace delaunay_test;

namespace {

// One tetrahedron, positive in the mesh's sense, with its node ids.
struct SingleTetrahedron {
    BrelmMesh mesh;
    // Node ids as returned by addNode, in the order of p.
    int nodes[4];
    // Points into mesh; it is valid only while this fixture lives.
    BrelmMeshElement* element = nullptr;

    SingleTetrahedron()
    {
        const BrelmPoint3D p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 4; ++i)
            nodes[i] = mesh.addNode(new BrelmMeshNode(p[i]));
        const int id = mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {nodes[0], nodes[1], nodes[2], nodes[3]}));
        element = mesh.getElement(id);
    }
};

// (a x b) . c / 6, positive for the node order used by SingleTetrahedron.
double signedVolume(const BrelmMesh& mesh, const BrelmMeshElement* e)
{
    const auto& ids = e->getNodeIds();
    const BrelmPoint3D p0 = mesh.getNode(ids[0])->getPosition();
    const BrelmVector3D a(p0, mesh.getNode(ids[1])->getPosition());
    const BrelmVector3D b(p0, mesh.getNode(ids[2])->getPosition());
    const BrelmVector3D c(p0, mesh.getNode(ids[3])->getPosition());
    return a.cross(b).dot(c) / 6.0;
}

} // namespace

TEST(BrelmDelaunay3DCavity, InsideTestCountsFacesEdgesAndVerticesAsInside)
{
    SingleTetrahedron t;
    BrelmDelaunay3D d;
    const struct {
        BrelmPoint3D point;
        bool inside;
    } cases[] = {
        {{0.1, 0.1, 0.1}, true}, {{0.3, 0.3, 0.0}, true}, {{0.5, 0.0, 0.0}, true},
        {{1.0, 0.0, 0.0}, true}, {{0.6, 0.6, 0.1}, false}, {{-0.1, 0.2, 0.2}, false},
    };
    // Interior points, points on the face z = 0, on an edge and at a vertex all count as inside.
    // (0.6, 0.6, 0.1) lies beyond the face x + y + z = 1, and x = -0.1 lies beyond x = 0.
    for (const auto& c : cases)
        EXPECT_EQ(d.isPointInsideTetrahedron(c.point, t.element, &t.mesh), c.inside)
            << c.point.getX() << " " << c.point.getY() << " " << c.point.getZ();
    // A null element or a null mesh gives false.
    EXPECT_FALSE(d.isPointInsideTetrahedron({0.1, 0.1, 0.1}, nullptr, &t.mesh));
    EXPECT_FALSE(d.isPointInsideTetrahedron({0.1, 0.1, 0.1}, t.element, nullptr));
}

TEST(BrelmDelaunay3DCavity, PredicatesTakeTheMeshOrientationAsPositive)
{
    SingleTetrahedron t;
    BrelmDelaunay3D d;
    EXPECT_GT(signedVolume(t.mesh, t.element), 0.0);
    EXPECT_TRUE(d.hasPositiveOrientation({t.nodes[0], t.nodes[1], t.nodes[2], t.nodes[3]}, &t.mesh));
    // Swapping two nodes flips the orientation; a three-node list is not positive either.
    EXPECT_FALSE(d.hasPositiveOrientation({t.nodes[1], t.nodes[0], t.nodes[2], t.nodes[3]}, &t.mesh));
    EXPECT_FALSE(d.hasPositiveOrientation({t.nodes[1], t.nodes[0], t.nodes[2]}, &t.mesh));
    // The circumsphere has centre (0.5, 0.5, 0.5) and radius √3/2 ≈ 0.866. (0.9, 0.5, 0.5) is 0.4
    // away and inside; (1.1, 1, 1) is √0.86 ≈ 0.927 away and outside.
    EXPECT_TRUE(d.isPointInCircumsphere({0.9, 0.5, 0.5}, t.element, &t.mesh));
    EXPECT_FALSE(d.isPointInCircumsphere({1.1, 1.0, 1.0}, t.element, &t.mesh));
    // Index k gives the k-th node id. Index 4 is out of range and gives -1, and a triangle element
    // also gives -1.
    EXPECT_EQ(d.getOppositeNode(t.element, 2), t.nodes[2]);
    EXPECT_EQ(d.getOppositeNode(t.element, 4), -1);
    BrelmMeshElement triangle(TRIANGLE, {t.nodes[0], t.nodes[1], t.nodes[2]});
    EXPECT_EQ(d.getOppositeNode(&triangle, 0), -1);
    // normalizeFace returns the three ids in ascending order.
    EXPECT_EQ(d.normalizeFace(5, 2, 9), (std::array<int, 3>{{2, 5, 9}}));
    // The ids are passed in negative order (1, 0, 2, 3), yet the created element has positive
    // volume.
    const int id = d.createTetrahedron(&t.mesh, t.nodes[1], t.nodes[0], t.nodes[2], t.nodes[3]);
    EXPECT_GT(signedVolume(t.mesh, t.mesh.getElement(id)), 0.0);
}

TEST(BrelmDelaunay3DCavity, LocateAndWalk)
{
    SingleTetrahedron t;
    BrelmDelaunay3D d;
    // A null start still finds the element. Searching for an outside point from the element, or
    // searching in an empty mesh, gives nullptr.
    EXPECT_EQ(d.locateTetrahedron({0.1, 0.1, 0.1}, &t.mesh, nullptr), t.element);
    EXPECT_EQ(d.locateTetrahedron({2, 2, 2}, &t.mesh, t.element), nullptr);
    BrelmMesh empty;
    EXPECT_EQ(d.locateTetrahedron({0.1, 0.1, 0.1}, &empty, nullptr), nullptr);
    // Beyond a hull face there is no next tetrahedron.
    EXPECT_EQ(d.findNextTetrahedronTowardsPoint({2, 2, 2}, t.element, &t.mesh), nullptr);
}

TEST(BrelmDelaunay3DCavity, InsertionIntoAMeshWithoutTetrahedraTakesTheNodeBack)
{
    BrelmMesh mesh;
    mesh.addNode(new BrelmMeshNode(0, 0, 0));
    BrelmDelaunay3D d;
    // created is preloaded with 7 to show that a failed insertion clears it and removes the node
    // it added.
    std::vector<int> created{7};
    EXPECT_FALSE(d.insertPointDelaunay({0.1, 0.1, 0.1}, &mesh, created));
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(mesh.getNodeCount(), 1);
    EXPECT_FALSE(d.insertPointDelaunay({0.1, 0.1, 0.1}, nullptr, created));
}

TEST(BrelmDelaunay3DCavity, OneTetrahedronCavityBecomesFourPositiveTetrahedra)
{
    SingleTetrahedron t;
    BrelmDelaunay3D d;
    std::vector<int> created;
    // The cavity is the single tetrahedron, which is replaced by four tetrahedra joining the new
    // point to its faces; the total volume stays 1/6.
    EXPECT_TRUE(d.insertPointDelaunay({0.2, 0.2, 0.2}, &t.mesh, created));
    EXPECT_EQ(created.size(), 4u);
    EXPECT_EQ(t.mesh.getElementCount(), 4);
    EXPECT_EQ(t.mesh.getNodeCount(), 5);
    double volume = 0.0;
    for (const BrelmMeshElement* e : t.mesh.getElements()) {
        EXPECT_GT(signedVolume(t.mesh, e), 0.0);
        volume += signedVolume(t.mesh, e);
    }
    EXPECT_NEAR(volume, 1.0 / 6.0, 1e-15);
}

TEST(BrelmDelaunay3DCavity, TwoToThreeFlipIsRefusedWhenTheSegmentMissesTheFace)
{
    BrelmMesh mesh;
    // The segment between (3, 3, 1) and (3, 3, -1) crosses z = 0 at (3, 3), outside triangle
    // 0-1-2, so the flip is refused and the mesh is unchanged.
    const BrelmPoint3D p[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 1}, {3, 3, -1}};
    int n[5];
    for (int i = 0; i < 5; ++i)
        n[i] = mesh.addNode(new BrelmMeshNode(p[i]));
    BrelmDelaunay3D d;
    BrelmMeshElement* first = mesh.getElement(d.createTetrahedron(&mesh, n[0], n[1], n[2], n[3]));
    BrelmMeshElement* second = mesh.getElement(d.createTetrahedron(&mesh, n[0], n[1], n[2], n[4]));
    std::vector<int> created;
    EXPECT_FALSE(d.performTwoToThreeFlip(&mesh, first, second, {{n[0], n[1], n[2]}}, n[3], n[4], created));
    EXPECT_EQ(mesh.getElementCount(), 2);
    EXPECT_TRUE(created.empty());

    // Through the face the flip goes ahead: three positive tetrahedra round the segment.
    mesh.getNode(n[3])->setPosition(BrelmPoint3D(0.2, 0.2, 1));
    mesh.getNode(n[4])->setPosition(BrelmPoint3D(0.2, 0.2, -1));
    EXPECT_TRUE(d.performTwoToThreeFlip(&mesh, first, second, {{n[0], n[1], n[2]}}, n[3], n[4], created));
    EXPECT_EQ(created.size(), 3u);
    EXPECT_EQ(mesh.getElementCount(), 3);
    for (const BrelmMeshElement* e : mesh.getElements())
        EXPECT_GT(signedVolume(mesh, e), 0.0);
}

TEST(BrelmDelaunay3DCavity, InsertionKeepsADelaunayMeshDelaunay)
{
    std::vector<BrelmPoint3D> pts = randomPoints3D(60, 11);
    BrelmMesh mesh;
    BrelmDelaunay3D d;
    // Meshes 60 random points, inserts one more point, and compares the result with
    // tetrahedralize3D and with a fresh mesh of all 61 points.
    ASSERT_TRUE(d.generateConstrainedMesh(pts, {}, mesh, nullptr, BrelmDelaunay3D::GenerationOptions()));
    const BrelmPoint3D extra(0.43, 0.52, 0.47);
    std::vector<int> created;
    EXPECT_TRUE(d.insertPointDelaunay(extra, &mesh, created));
    pts.push_back(extra);
    BrelmOptimizedDelaunayTriangulator tri;
    EXPECT_EQ(mesh.getElementCount(), static_cast<int>(tri.tetrahedralize3D(pts).tetrahedra.size()));
    double volume = 0.0, expected = 0.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        EXPECT_GT(signedVolume(mesh, e), 0.0);
        volume += signedVolume(mesh, e);
    }
    BrelmMesh reference;
    ASSERT_TRUE(d.generateConstrainedMesh(pts, {}, reference, nullptr, BrelmDelaunay3D::GenerationOptions()));
    for (const BrelmMeshElement* e : reference.getElements())
        expected += signedVolume(reference, e);
    EXPECT_NEAR(volume, expected, 1e-12);
}

} // namespace test_BrelmDelaunay3DCavity_cpp
