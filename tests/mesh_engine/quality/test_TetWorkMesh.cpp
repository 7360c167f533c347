// The edits under the tetrahedral strategies: point insertion, edge collapse, 3-2 flips and
// checked node moves, each written back into a mesh.
#include "BrelmTetWorkMesh.h"
#include "QualityTestMeshes.h"

#include <gtest/gtest.h>

namespace test_TetWorkMesh_cpp {

namespace {

using brelm_internal::TetWorkMesh;
using quality_test::addElement;
using quality_test::addNode;

// Two tetrahedra sharing the face (1, 2, 3): apexes 4 above and 5 below.
void twoTetrahedra(BrelmMesh& mesh)
{
    // Node 4 sits at z = 1 above the triangle (1, 2, 3) in z = 0 and node 5 at z = -1 below it.
    // Element 11 lists 3 before 2 so that its corners turn the same way, seen from its apex, as
    // element 10's do. Each tetrahedron then has a triple product of 1, a volume of 1/6.
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addNode(mesh, 4, 0.3, 0.3, 1);
    addNode(mesh, 5, 0.3, 0.3, -1);
    addElement(mesh, 10, TETRAHEDRON, {1, 2, 3, 4});
    addElement(mesh, 11, TETRAHEDRON, {1, 3, 2, 5});
}

// Sums the volumes of the tetrahedra only, so the triangles of the collapse test are skipped. It
// uses the fact that a linear tetrahedron's Jacobian is six times its volume; twoTetrahedra gives
// 1/6 + 1/6 = 1/3.
double totalVolume(const BrelmMesh& mesh)
{
    double v = 0.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (e->getType() != TETRAHEDRON)
            continue;
        const double j = quality_test::signedJacobian(mesh, *e);
        // Every tetrahedron must stay positive, so an inverted element fails the test even when
        // the signed sum still matches.
        EXPECT_GT(j, 0.0);
        v += j / 6.0;
    }
    return v;
}

// The expected counts follow from how many tetrahedra hold the point. Inside the upper one, that
// one splits into 4, giving 4 + 1 = 5. On the shared face, each of the two splits into 3, giving
// 6. On edge 1-2, which both contain, each splits into 2, giving 4.
TEST(TetWorkMesh, InsertionByLocation)
{
    const struct {
        const char* where;
        BrelmPoint3D point;
        // A refused insertion must leave the original 2 elements and 5 nodes.
        int tetrahedra; // after the insertion; 0: refused
    } cases[] = {
        {"inside the upper", BrelmPoint3D(0.2, 0.2, 0.3), 5},
        {"on the shared face", BrelmPoint3D(0.25, 0.25, 0.0), 6},
        {"on the edge 1-2", BrelmPoint3D(0.5, 0.0, 0.0), 4},
        {"on a vertex", BrelmPoint3D(1.0, 0.0, 0.0), 0},
        {"outside", BrelmPoint3D(3.0, 3.0, 3.0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Each case starts from a fresh copy of the mesh, so one insertion cannot affect the next
        // case.
        BrelmMesh mesh;
        twoTetrahedra(mesh);
        const double before = totalVolume(mesh);
        int added = -1;
        {
            TetWorkMesh work(mesh);
            added = work.insertPoint(c.point, 0);
            // It commits even after a refusal, which checks that a refused insertion writes
            // nothing back.
            work.commit(mesh);
        }
        EXPECT_EQ(added >= 0, c.tetrahedra > 0);
        EXPECT_EQ(mesh.getElementCount(), c.tetrahedra > 0 ? c.tetrahedra : 2);
        EXPECT_EQ(mesh.getNodeCount(), c.tetrahedra > 0 ? 6 : 5);
        // The split must keep the volume, and so must a refusal, to within 1e-12.
        EXPECT_NEAR(totalVolume(mesh), before, 1e-12);
    }
}

TEST(TetWorkMesh, InsertionAtTheCentroidOfARegularTetrahedron)
{
    BrelmMesh mesh;
    // All four corners lie on the unit sphere; for node 2, s² + 1/9 = 8/9 + 1/9 = 1. They sum to
    // zero, since s - 2t = 0, -u + u = 0 and 1 - 3·(1/3) = 0, so the origin is the centroid.
    const double s = std::sqrt(8.0 / 9.0), t = std::sqrt(2.0 / 9.0), u = std::sqrt(2.0 / 3.0);
    addNode(mesh, 1, 0, 0, 1);
    addNode(mesh, 2, s, 0, -1.0 / 3.0);
    addNode(mesh, 3, -t, -u, -1.0 / 3.0);
    addNode(mesh, 4, -t, u, -1.0 / 3.0);
    addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    const double whole = totalVolume(mesh);
    {
        TetWorkMesh work(mesh);
        ASSERT_GE(work.insertPoint(BrelmPoint3D(0, 0, 0), 0), 0);
        // The new node lies inside: no face of it is a boundary face.
        EXPECT_FALSE(work.node(work.nodeCount() - 1).boundary);
        work.commit(mesh);
    }
    ASSERT_EQ(mesh.getElementCount(), 4);
    // No element keeps id 1 once the tetrahedron has been split.
    EXPECT_FALSE(mesh.getElement(1));
    for (const BrelmMeshElement* e : mesh.getElements())
        EXPECT_NEAR(quality_test::signedJacobian(mesh, *e) / 6.0, whole / 4.0, 1e-12);
}

TEST(TetWorkMesh, InsertionOnABoundaryFaceMarksTheNewNode)
{
    BrelmMesh mesh;
    twoTetrahedra(mesh);
    TetWorkMesh work(mesh);
    // A point on face (1, 2, 4), which only the upper tetrahedron has.
    const BrelmPoint3D a(0, 0, 0), b(1, 0, 0), c(0.3, 0.3, 1);
    // This is the centroid of face (1, 2, 4): (1.3/3, 0.3/3, 1/3) = (0.433…, 0.1, 0.333…).
    const BrelmPoint3D p((a.getX() + b.getX() + c.getX()) / 3, (a.getY() + b.getY() + c.getY()) / 3,
                         (a.getZ() + b.getZ() + c.getZ()) / 3);
    const int n = work.insertPoint(p, 1);
    ASSERT_GE(n, 0);
    EXPECT_TRUE(work.node(n).boundary);
    work.commit(mesh);
    // The upper tetrahedron splits into 3 around the face point, and the lower one is untouched,
    // giving 4.
    EXPECT_EQ(mesh.getElementCount(), 4);
}

TEST(TetWorkMesh, CollapseRewritesAndRemoves)
{
    BrelmMesh mesh;
    twoTetrahedra(mesh);
    // Node 6 at (0.3, 0.3, 0.4) lies inside element 10. Each of the four new tetrahedra swaps one
    // corner of element 10 for node 6, and element 10 itself is removed below.
    addNode(mesh, 6, 0.3, 0.3, 0.4); // inside the upper tetrahedron, split into four around it
    addElement(mesh, 20, TETRAHEDRON, {6, 2, 3, 4});
    addElement(mesh, 21, TETRAHEDRON, {1, 6, 3, 4});
    addElement(mesh, 22, TETRAHEDRON, {1, 2, 6, 4});
    addElement(mesh, 23, TETRAHEDRON, {1, 2, 3, 6});
    // These are surface triangles naming node 6, so the collapse must rewrite or drop them too.
    addElement(mesh, 30, TRIANGLE, {6, 2, 3});
    addElement(mesh, 31, TRIANGLE, {6, 4, 2});
    mesh.removeElement(10);
    const double before = totalVolume(mesh);
    {
        TetWorkMesh work(mesh);
        // findNode turns a mesh node id into a work-mesh index, and the other calls take that
        // index.
        const int removed = work.findNode(6);
        const int kept = work.findNode(4);
        double quality = 0.0;
        ASSERT_TRUE(work.evaluateCollapse(removed, kept, work.position(kept), &quality));
        EXPECT_GT(quality, 0.0);
        // Collapsing towards the lower apex would turn tetrahedra over.
        EXPECT_FALSE(work.evaluateCollapse(removed, work.findNode(5), work.position(work.findNode(5)), nullptr));
        work.collapse(removed, kept, work.position(kept));
        work.commit(mesh);
    }
    EXPECT_FALSE(mesh.getNode(6));
    // Elements naming 6 and 4 are gone; the others name 4 in 6's place.
    EXPECT_FALSE(mesh.getElement(20));
    EXPECT_FALSE(mesh.getElement(21));
    EXPECT_FALSE(mesh.getElement(22));
    ASSERT_TRUE(mesh.getElement(23));
    // Elements 20 to 22 contain both 6 and 4, so they collapse flat and go away. Element 23 only
    // has 6 renamed to 4.
    EXPECT_EQ(mesh.getElement(23)->getNodeIds(), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(mesh.getElement(30));
    // Triangle 30 is rewritten the same way; triangle 31 names both 6 and 4, so it is dropped.
    EXPECT_EQ(mesh.getElement(30)->getNodeIds(), (std::vector<int>{4, 2, 3}));
    EXPECT_FALSE(mesh.getElement(31));
    EXPECT_NEAR(totalVolume(mesh), before, 1e-12);
}

TEST(TetWorkMesh, Flip32ReplacesAClosedShell)
{
    // Edge a-b through the triangle p0, p1, p2: three tetrahedra around it.
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, -0.4); // a
    addNode(mesh, 2, 0, 0, 0.4);  // b
    addNode(mesh, 3, 1, 0, 0);
    addNode(mesh, 4, -0.5, 0.866, 0);
    addNode(mesh, 5, -0.5, -0.866, 0);
    addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    addElement(mesh, 2, TETRAHEDRON, {1, 2, 4, 5});
    addElement(mesh, 3, TETRAHEDRON, {1, 2, 5, 3});
    // The three shells do not all list their corners in a positive order. Swapping the first two
    // corners of any negative one makes every tetrahedron positive before the work mesh reads
    // them.
    for (const BrelmMeshElement* e : mesh.getElements())
        if (quality_test::signedJacobian(mesh, *e) < 0)
            mesh.getElement(e->getId())->setNodeIds({e->getNodeIds()[1], e->getNodeIds()[0], e->getNodeIds()[2],
                                                     e->getNodeIds()[3]});
    const double before = totalVolume(mesh);
    {
        TetWorkMesh work(mesh);
        TetWorkMesh::Flip32 flip;
        ASSERT_TRUE(work.evaluateFlip32(work.findNode(1), work.findNode(2), flip));
        // The minimum quality after the flip must beat the one before.
        EXPECT_GT(flip.newMinimum, flip.oldMinimum);
        // Edge 1-3 lies in two tetrahedra only.
        EXPECT_FALSE(work.evaluateFlip32(work.findNode(1), work.findNode(3), flip));
        work.applyFlip32(flip);
        work.commit(mesh);
    }
    // The flip swaps three tetrahedra for two, which keep the ids 1 and 2; id 3 goes.
    ASSERT_EQ(mesh.getElementCount(), 2);
    EXPECT_TRUE(mesh.getElement(1));
    EXPECT_TRUE(mesh.getElement(2));
    EXPECT_NEAR(totalVolume(mesh), before, 1e-12);

    // With b pulled beside the triangle the two new tetrahedra would not fill the shell.
    BrelmMesh bent;
    addNode(bent, 1, 0, 0, -0.4);
    addNode(bent, 2, 2.5, 0, 0.4);
    addNode(bent, 3, 1, 0, 0);
    addNode(bent, 4, -0.5, 0.866, 0);
    addNode(bent, 5, -0.5, -0.866, 0);
    TetWorkMesh work(bent);
    TetWorkMesh::Flip32 flip;
    EXPECT_FALSE(work.evaluateFlip32(work.findNode(1), work.findNode(2), flip));
}

TEST(TetWorkMesh, NewObjectsNeverTakeAnIdTheMeshUses)
{
    // Nodes and elements numbered by hand with the ids the counters hand out next.
    const int node = BrelmMeshNode().getId();
    const int element = BrelmMeshElement().getId();
    BrelmMesh mesh;
    // These nodes and elements take ids a few steps ahead by hand, so new objects drawn from the
    // counters would clash with them.
    addNode(mesh, node + 6, 0, 0, 0);
    addNode(mesh, node + 7, 1, 0, 0);
    addNode(mesh, node + 8, 0, 1, 0);
    addNode(mesh, node + 9, 0.3, 0.3, 1);
    addNode(mesh, node + 10, 0.3, 0.3, -1);
    addElement(mesh, element + 3, TETRAHEDRON, {node + 6, node + 7, node + 8, node + 9});
    addElement(mesh, element + 4, TETRAHEDRON, {node + 6, node + 8, node + 7, node + 10});
    const double before = totalVolume(mesh);
    {
        TetWorkMesh work(mesh);
        ASSERT_GE(work.insertPoint(BrelmPoint3D(0.25, 0.25, 0.0), 0), 0);
        work.commit(mesh);
    }
    ASSERT_EQ(mesh.getElementCount(), 6);
    std::vector<int> ids;
    for (const BrelmMeshElement* e : mesh.getElements())
        ids.push_back(e->getId());
    std::sort(ids.begin(), ids.end());
    // The ids are sorted and then checked for equal neighbours, which confirms that no element id
    // occurs twice.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    // Five nodes plus the one inserted, so no new node replaced an existing one.
    EXPECT_EQ(mesh.getNodeCount(), 6);
    EXPECT_NEAR(totalVolume(mesh), before, 1e-12);
}

TEST(TetWorkMesh, MovesThatWouldInvertAreRefused)
{
    BrelmMesh mesh;
    twoTetrahedra(mesh);
    TetWorkMesh work(mesh);
    const int apex = work.findNode(4);
    // At z = 0.5 the apex stays above face (1, 2, 3). At z = 0 the upper tetrahedron becomes flat,
    // and at -0.5 it is inverted, so both of those moves are refused.
    EXPECT_TRUE(work.canMove(apex, BrelmPoint3D(0.2, 0.2, 0.5)));
    EXPECT_FALSE(work.canMove(apex, BrelmPoint3D(0.2, 0.2, 0.0)));
    EXPECT_FALSE(work.canMove(apex, BrelmPoint3D(0.2, 0.2, -0.5)));
    work.move(apex, BrelmPoint3D(0.2, 0.2, 0.5));
    // The move alone must mark the work mesh as changed.
    EXPECT_FALSE(work.hasChanges() == false);
    work.commit(mesh);
    // The committed position must match exactly, with no rounding allowed.
    EXPECT_EQ(mesh.getNode(4)->getPosition().distanceSquaredTo(BrelmPoint3D(0.2, 0.2, 0.5)), 0.0);
}

} // namespace

} // namespace test_TetWorkMesh_cpp
