// BrelmMeshRepair: the object and its refused request, the analyses, the array helpers and
// every pass with its edge cases.
#include "BrelmMeshRepair.h"
#include "QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

// Reaches the private helpers that only the tests call.
class BrelmMeshRepairTestAccess {
public:
    using Repair = BrelmMeshRepair;
    static void meshToArrays(const Repair& r, const BrelmMesh* m, Repair::PointArray& p, Repair::FaceArray& f)
    {
        r.meshToArrays(m, p, f);
    }
    static void arraysToMesh(const Repair& r, const Repair::PointArray& p, const Repair::FaceArray& f, BrelmMesh* m)
    {
        r.arraysToMesh(p, f, m);
    }
    static bool inTriangle(const Repair& r, const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b,
                           const BrelmPoint3D& c)
    {
        return r.isPointInTriangle(p, a, b, c);
    }
    static BrelmVector3D normal(const Repair& r, const Repair::Face& f, const Repair::PointArray& p, bool atEnd)
    {
        return r.calculateFaceNormal(f, p, atEnd);
    }
    static double loopArea(const Repair& r, const std::vector<int>& loop, const Repair::PointArray& p)
    {
        return r.computeLoopArea(loop, p);
    }
    static void smooth(const Repair& r, Repair::PointArray& p, const Repair::FaceArray& f, double factor)
    {
        r.laplacianSmooth(p, f, factor);
    }
    static bool consistent(const Repair& r, const Repair::Face& a, const Repair::Face& b)
    {
        return r.areFacesConsistent(a, b, {});
    }
    static Repair::FaceArray simpleHole(const Repair& r, const std::vector<int>& loop)
    {
        return r.fillSimpleHole(loop, {});
    }
};

namespace test_MeshRepair_cpp {

namespace {

using Access = BrelmMeshRepairTestAccess;
using quality_test::addElement;
using quality_test::addNode;

// The closed surface of the tetrahedron (1, 2, 3, 4), outward.
void tetrahedronSurface(BrelmMesh& mesh)
{
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addNode(mesh, 4, 0, 0, 1);
    addElement(mesh, 1, TRIANGLE, {1, 3, 2});
    addElement(mesh, 2, TRIANGLE, {1, 2, 4});
    addElement(mesh, 3, TRIANGLE, {1, 4, 3});
    addElement(mesh, 4, TRIANGLE, {2, 3, 4});
}

// Three triangles on the edge between nodes 7 and 3.
void fan(BrelmMesh& mesh)
{
    addNode(mesh, 7, 0, 0, 0);
    addNode(mesh, 3, 1, 0, 0);
    addNode(mesh, 4, 0, 1, 0);
    addNode(mesh, 5, 0, -1, 0);
    addNode(mesh, 6, 0, 0, 1);
    addElement(mesh, 1, TRIANGLE, {7, 3, 4});
    addElement(mesh, 2, TRIANGLE, {3, 7, 5});
    addElement(mesh, 3, TRIANGLE, {7, 3, 6});
}

// Dereferences the result of getElement directly, so callers must pass the id of an element that
// exists.
std::vector<int> ids(const BrelmMesh& mesh, int elementId) { return mesh.getElement(elementId)->getNodeIds(); }

// A fresh object reports a failed, zero-time, empty-message result until a request is made. Each
// later request stores its result as the last statistics, including a call with a null mesh.
TEST(MeshRepair, RefusedRequestAndLastStatistics)
{
    BrelmMeshRepair repair;
    EXPECT_FALSE(repair.getLastRepairStatistics().success);
    EXPECT_EQ(repair.getLastRepairStatistics().processingTime, 0.0);
    EXPECT_TRUE(repair.getLastRepairStatistics().message.empty());

    BrelmMesh mesh;
    tetrahedronSurface(mesh);
    const BrelmMeshRepairStatistics s = repair.rejectRepairRequest(&mesh, BrelmMeshRepairOptions());
    EXPECT_FALSE(s.success);
    // The request is refused with every counter left at zero, and the mesh keeps all four of its
    // faces.
    EXPECT_EQ(s.message, "BrelmMeshRepair::rejectRepairRequest is disabled in strict mode");
    EXPECT_GE(s.processingTime, 0.0);
    for (int c : s.counters)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(repair.getLastRepairStatistics().message, s.message);
    EXPECT_EQ(mesh.getElementCount(), 4);
    EXPECT_EQ(repair.rejectRepairRequest(nullptr, BrelmMeshRepairOptions()).message, "Invalid mesh pointer");
    EXPECT_EQ(repair.getLastRepairStatistics().message, "Invalid mesh pointer");
}

TEST(MeshRepair, QualityReport)
{
    BrelmMeshRepair repair;
    const BrelmMeshRepair::MeshQualityReport none = repair.analyzeMeshQuality(nullptr);
    EXPECT_EQ(none.nodeCount, 0);
    EXPECT_EQ(none.minFaceArea, 0.0);

    BrelmMesh closed;
    tetrahedronSurface(closed);
    EXPECT_EQ(repair.analyzeMeshQuality(&closed).nonManifoldEdgeCount, 0);

    BrelmMesh three;
    fan(three);
    // The fan's three triangles share the edge 7–3, which is the only edge used by more than two
    // faces, and its ids come back smaller first.
    EXPECT_EQ(repair.analyzeMeshQuality(&three).nonManifoldEdgeCount, 1);
    EXPECT_EQ(repair.detectNonManifoldEdges(&three), (std::vector<int>{3, 7}));

    BrelmMesh right;
    addNode(right, 1, 0, 0, 0);
    addNode(right, 2, 1, 0, 0);
    addNode(right, 3, 0, 1, 0);
    addElement(right, 1, TRIANGLE, {1, 2, 3});
    const BrelmMeshRepair::MeshQualityReport r = repair.analyzeMeshQuality(&right);
    EXPECT_EQ(r.nodeCount, 3);
    EXPECT_EQ(r.elementCount, 1);
    // The legs of length 1 give an area of 0.5. With a single face, the minimum, maximum and
    // average are all that one value.
    EXPECT_DOUBLE_EQ(r.minFaceArea, 0.5);
    EXPECT_DOUBLE_EQ(r.maxFaceArea, 0.5);
    EXPECT_DOUBLE_EQ(r.averageFaceArea, 0.5);

    BrelmMesh missing;
    addNode(missing, 1, 0, 0, 0);
    // The element names nodes 8 and 9, which do not exist. It still counts as an element, but it
    // adds no area, so every area figure stays 0.
    addElement(missing, 1, TRIANGLE, {1, 8, 9});
    const BrelmMeshRepair::MeshQualityReport m = repair.analyzeMeshQuality(&missing);
    EXPECT_EQ(m.elementCount, 1);
    EXPECT_EQ(m.minFaceArea, 0.0);
    EXPECT_EQ(m.maxFaceArea, 0.0);
    EXPECT_EQ(m.averageFaceArea, 0.0);
    EXPECT_EQ(evaluateMeshQuality(nullptr), 0.0);
    // The expected value equals the triangle's shortest edge, 1, over its longest, sqrt(2), which
    // is about 0.7071.
    EXPECT_NEAR(evaluateMeshQuality(&right), 1.0 / std::sqrt(2.0), 1e-12);
}

TEST(MeshRepair, HolesAreClosedBoundaryLoops)
{
    BrelmMeshRepair repair;
    BrelmMesh closed;
    tetrahedronSurface(closed);
    EXPECT_TRUE(repair.detectHoles(&closed).empty());
    // Removing face (2, 3, 4) leaves its three edges each used by one face. They form exactly one
    // loop. The loop is sorted before comparing because the test does not fix where it starts or
    // which way it runs.
    closed.removeElement(4);
    const std::vector<std::vector<int>> loops = repair.detectHoles(&closed);
    ASSERT_EQ(loops.size(), 1u);
    std::vector<int> loop = loops[0];
    std::sort(loop.begin(), loop.end());
    EXPECT_EQ(loop, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(repair.detectHoles(nullptr).empty());
}

TEST(MeshRepair, ArraysRoundTrip)
{
    BrelmMeshRepair repair;
    BrelmMesh mesh;
    addNode(mesh, 10, 0, 0, 0);
    addNode(mesh, 20, 1, 0, 0);
    addNode(mesh, 30, 1, 1, 0);
    addNode(mesh, 40, 0, 1, 0);
    addElement(mesh, 1, TRIANGLE, {10, 20, 30});
    addElement(mesh, 2, QUADRILATERAL, {10, 20, 30, 40});
    addElement(mesh, 3, TRIANGLE, {10, 20, 99});
    BrelmMeshRepair::PointArray points;
    BrelmMeshRepair::FaceArray faces;
    // Nodes become points in node order, so ids 10, 20, 30 and 40 map to indices 0 to 3. Element 3
    // names node 99, which does not exist, and is left out of the faces.
    Access::meshToArrays(repair, &mesh, points, faces);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(faces, (BrelmMeshRepair::FaceArray{{0, 1, 2}, {0, 1, 2, 3}}));

    BrelmMesh rebuilt;
    // The rebuilt mesh takes array indices as node ids, so its third node has id 2 and the
    // quadrilateral lists 0 to 3. The face type follows the corner count.
    Access::arraysToMesh(repair, points, faces, &rebuilt);
    ASSERT_EQ(rebuilt.getNodeCount(), 4);
    EXPECT_EQ(rebuilt.getNodes()[2]->getId(), 2);
    ASSERT_EQ(rebuilt.getElementCount(), 2);
    EXPECT_EQ(rebuilt.getElements()[0]->getType(), TRIANGLE);
    EXPECT_EQ(rebuilt.getElements()[1]->getType(), QUADRILATERAL);
    EXPECT_EQ(rebuilt.getElements()[1]->getNodeIds(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(MeshRepair, GeometricRoutines)
{
    BrelmMeshRepair repair;
    // Point 1 lies 1e-13 from point 0, and point 4 coincides with point 0. This gives one
    // near-zero edge and one zero edge to test against.
    const BrelmMeshRepair::PointArray points{BrelmPoint3D(0, 0, 0), BrelmPoint3D(1e-13, 0, 0), BrelmPoint3D(0, 1, 0),
                                             BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 0, 0)};
    EXPECT_TRUE(repair.isFaceDegenerate({0, 4, 2}, points, 0.0, 0.0));  // two coincident corners
    EXPECT_TRUE(repair.isFaceDegenerate({0, 1, 2}, points, 0.0, 0.0));  // edge below 1e-12
    EXPECT_TRUE(repair.isFaceDegenerate({0, 1, 5}, points, 0.0, 0.0));  // index past the points
    // A face with fewer than three corners counts as degenerate.
    EXPECT_TRUE(repair.isFaceDegenerate({0, 3}, points, 0.0, 0.0));
    // The unit right triangle (0, 3, 2) has area 0.5 and edges of at least 1, so with both
    // thresholds at 0 it passes.
    EXPECT_FALSE(repair.isFaceDegenerate({0, 3, 2}, points, 0.0, 0.0));
    // Raising the third argument to 0.6, above the triangle's area of 0.5, flips the result to
    // degenerate.
    EXPECT_TRUE(repair.isFaceDegenerate({0, 3, 2}, points, 0.6, 0.0));

    const BrelmPoint3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_TRUE(Access::inTriangle(repair, a, a, b, c));
    EXPECT_TRUE(Access::inTriangle(repair, b, a, b, c));
    EXPECT_TRUE(Access::inTriangle(repair, c, a, b, c));
    // A point 1e-10 below edge ab still counts as inside, so the test allows a small tolerance.
    EXPECT_TRUE(Access::inTriangle(repair, BrelmPoint3D(0.5, -1e-10, 0), a, b, c));
    // The point (-1/3, -1/3) is the centroid mirrored through a and lies outside.
    EXPECT_FALSE(Access::inTriangle(repair, BrelmPoint3D(-1.0 / 3, -1.0 / 3, 0), a, b, c));
    // The corners a, b and (2, 0, 0) are collinear. This zero-area triangle rejects even a point
    // on its own line.
    EXPECT_FALSE(Access::inTriangle(repair, BrelmPoint3D(0.5, 0, 0), a, b, BrelmPoint3D(2, 0, 0)));

    const BrelmMeshRepair::PointArray square{BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(1, 1, 0),
                                             BrelmPoint3D(0, 1, 0)};
    // The square runs counterclockwise in the xy plane, so its unit normal is +z.
    EXPECT_TRUE(Access::normal(repair, {0, 1, 2, 3}, square, true).isEqual(BrelmVector3D(0, 0, 1), 1e-15));
    // Index 7 lies past the four points, yet the result still equals the square's area of 1.
    EXPECT_DOUBLE_EQ(Access::loopArea(repair, {0, 1, 2, 3, 7}, square), 1.0);
    EXPECT_EQ(repair.calculateEdgeLength(a, b), 1.0);
    EXPECT_EQ(repair.calculateTriangleArea(a, b, c), 0.5);
}

TEST(MeshRepair, ArrayHelpers)
{
    BrelmMeshRepair repair;
    BrelmMeshRepair::PointArray points{BrelmPoint3D(0, 0, 0), BrelmPoint3D(3, 0, 0), BrelmPoint3D(0, 3, 0)};
    const BrelmMeshRepair::FaceArray faces{{0, 1, 2}};
    BrelmMeshRepair::PointArray same = points;
    // A factor of 0 leaves every point where it was.
    Access::smooth(repair, same, faces, 0.0);
    EXPECT_EQ(same[1].distanceSquaredTo(points[1]), 0.0);
    Access::smooth(repair, points, faces, 1.0);
    // Each corner moves onto the corner that follows it.
    EXPECT_EQ(points[0].distanceSquaredTo(BrelmPoint3D(3, 0, 0)), 0.0);
    // Point 2 lands on (0, 0, 0), the original position of point 0, not on the spot point 0 was
    // moved to.
    EXPECT_EQ(points[2].distanceSquaredTo(BrelmPoint3D(0, 0, 0)), 0.0);

    // Face {0,1,2} runs 1→2 and face {2,1,3} runs 2→1. The shared edge is crossed in opposite
    // directions, which counts as consistent.
    EXPECT_TRUE(Access::consistent(repair, {0, 1, 2}, {2, 1, 3}));
    // Both faces run 1→2 over their shared edge, so they are inconsistent.
    EXPECT_FALSE(Access::consistent(repair, {0, 1, 2}, {1, 2, 3}));
    // These faces share only vertex 2 and no edge, and that counts as consistent.
    EXPECT_TRUE(Access::consistent(repair, {0, 1, 2}, {2, 4, 5}));
    // A three-vertex loop becomes one triangle, while a four-vertex loop produces nothing.
    EXPECT_EQ(Access::simpleHole(repair, {4, 5, 6}).size(), 1u);
    EXPECT_TRUE(Access::simpleHole(repair, {4, 5, 6, 7}).empty());
}

TEST(MeshRepair, MergeCloseVertices)
{
    BrelmMeshRepair repair;
    BrelmMesh mesh;
    addNode(mesh, 1, 10, 0, 0);   // A
    addNode(mesh, 2, 0, 0, 0);    // B
    addNode(mesh, 3, 0, 10, 0);   // C
    addNode(mesh, 4, 0.1, 0, 0);  // D
    addNode(mesh, 5, 0, 10.1, 0); // E
    addNode(mesh, 6, -10, 0, 0);  // F
    addElement(mesh, 1, TRIANGLE, {1, 2, 3});
    addElement(mesh, 2, TRIANGLE, {4, 5, 6});
    // With tolerance 1, node D (0.1 from B) merges into B, and node E (0.1 from C) merges into C.
    // A and F are 20 apart and stay separate, so the count is 2.
    EXPECT_EQ(repair.mergeCloseVertices(&mesh, 1.0), 2);
    EXPECT_FALSE(mesh.getNode(4));
    EXPECT_FALSE(mesh.getNode(5));
    // Each survivor moves to the midpoint of its pair: B and D give (0.05, 0, 0), and C and E give
    // (0, 10.05, 0).
    EXPECT_TRUE(mesh.getNode(2)->getPosition().isEqual(BrelmPoint3D(0.05, 0, 0), 1e-15));
    EXPECT_TRUE(mesh.getNode(3)->getPosition().isEqual(BrelmPoint3D(0, 10.05, 0), 1e-15));
    // Element 2 is rewritten from {4, 5, 6} to the surviving ids {2, 3, 6}.
    EXPECT_EQ(ids(mesh, 2), (std::vector<int>{2, 3, 6}));
    EXPECT_EQ(repair.mergeCloseVertices(nullptr, 1.0), 0);
}

TEST(MeshRepair, MergeReachesAcrossCellBoundaries)
{
    const struct {
        const char* name;
        double first, second, tolerance;
        bool boundaryFirst;
        int merged;
    } cases[] = {
        {"0.002 apart across a cell boundary", 0.049, 0.051, 0.1, false, 1},
        {"apart by more than the tolerance", 0.0, 0.3, 0.1, false, 0},
        {"boundary node beside an interior one", 0.5, 0.5, 0.1, true, 0},
        {"default tolerance 1e-6", 1.0, 1.0 + 5e-7, 0.0, false, 1},
        {"default tolerance keeps 1e-5 apart", 1.0, 1.00001, 0.0, false, 0},
    };
    // In each case nodes 1 and 2 lie on the x axis and node 3 at (0, 5, 0) stays far away. The
    // merged count therefore comes only from the pair 1–2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMesh mesh;
        // addNode returns the new node, so its boundary flag can be set at once. In the boundary
        // case the two nodes coincide at 0.5, yet nothing is merged.
        addNode(mesh, 1, c.first, 0, 0)->setOnBoundary(c.boundaryFirst);
        addNode(mesh, 2, c.second, 0, 0);
        addNode(mesh, 3, 0, 5, 0);
        addElement(mesh, 1, TRIANGLE, {1, 2, 3});
        BrelmMeshRepair repair;
        // The merge runs on a copy of a default object, so copy construction must give a working
        // repair object.
        BrelmMeshRepair copy(repair);
        EXPECT_EQ(copy.mergeCloseVertices(&mesh, c.tolerance), c.merged);
        EXPECT_EQ(mesh.getNodeCount(), 3 - c.merged);
        // A boundary node that took part in no merge keeps its exact position.
        if (c.boundaryFirst)
            EXPECT_EQ(mesh.getNode(1)->getPosition().distanceSquaredTo(BrelmPoint3D(c.first, 0, 0)), 0.0);
    }
}

TEST(MeshRepair, MergeArrays)
{
    BrelmMeshRepair repair;
    BrelmMeshRepair::PointArray points{BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 0, 0),
                                       BrelmPoint3D(0, 0, 0)};
    BrelmMeshRepair::FaceArray faces{{0, 1, 2}, {3, 1, 2}};
    // With tolerance 0, points 2 and 3 coincide with point 0, so 2 merges are reported. The point
    // array keeps its size of 4. Both faces are remapped to index 0 and become {0, 1, 0}; this
    // call does not drop them.
    EXPECT_EQ(repair.mergeVerticesImpl(points, faces, 0.0), 2);
    EXPECT_EQ(points.size(), 4u);
    EXPECT_EQ(faces, (BrelmMeshRepair::FaceArray{{0, 1, 0}, {0, 1, 0}}));

    BrelmMeshRepair::PointArray across{BrelmPoint3D(0.049, 0, 0), BrelmPoint3D(0.051, 0, 0)};
    BrelmMeshRepair::FaceArray none;
    // Points 0.002 apart merge under tolerance 0.1 even with an empty face list.
    EXPECT_EQ(repair.mergeVerticesImpl(across, none, 0.1), 1);
}

TEST(MeshRepair, RemoveDegenerateFaces)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addNode(mesh, 4, 1e-13, 0, 0);
    addNode(mesh, 5, 2, 0, 0);
    addNode(mesh, 6, 3, 0, 0);
    addNode(mesh, 7, 0, 0, 1);
    addElement(mesh, 1, TRIANGLE, {1, 2, 3});           // kept
    addElement(mesh, 2, TRIANGLE, {1, 1, 3});           // coincident corners: zero area
    addElement(mesh, 3, TRIANGLE, {1, 4, 3});           // area 5e-14, edge 1e-13
    addElement(mesh, 4, TRIANGLE, {1, 2});              // two ids
    addElement(mesh, 5, QUADRILATERAL, {1, 2, 5, 6});   // collinear corners
    addElement(mesh, 6, TETRAHEDRON, {1, 2, 3, 7});     // kept: not a face type
    addElement(mesh, 7, TRIANGLE, {1, 2, 42});          // missing node
    BrelmMeshRepair repair;
    // Elements 2, 3, 4, 5 and 7 are removed. Tetrahedron 6 is not checked because it is not a face
    // type.
    EXPECT_EQ(repair.removeDegenerateFaces(&mesh, 0.0, 0.0), 5);
    ASSERT_EQ(mesh.getElementCount(), 2);
    EXPECT_TRUE(mesh.getElement(1));
    EXPECT_TRUE(mesh.getElement(6));
    // A second pass finds nothing, so the pass is idempotent.
    EXPECT_EQ(repair.removeDegenerateFaces(&mesh, 0.0, 0.0), 0);
    // A threshold of 0.6 also removes triangle 1, whose area is 0.5.
    EXPECT_EQ(repair.removeDegenerateFaces(&mesh, 0.6, 0.0), 1);
}

TEST(MeshRepair, RemoveDuplicateFaces)
{
    BrelmMesh mesh;
    // The nodes sit at (id, id², 0) on a parabola, so no three of them are collinear.
    for (int id = 1; id <= 4; ++id)
        addNode(mesh, id, id, id * id, 0);
    addElement(mesh, 1, TRIANGLE, {1, 2, 3});
    addElement(mesh, 2, TRIANGLE, {3, 2, 1});
    addElement(mesh, 3, TRIANGLE, {2, 3, 4});
    addElement(mesh, 4, QUADRILATERAL, {1, 2, 3, 4});
    addElement(mesh, 5, TETRAHEDRON, {4, 3, 2, 1});
    BrelmMeshRepair repair;
    // Element 2 uses element 1's nodes in reverse order. Tetrahedron 5 uses the same four ids as
    // quadrilateral 4. In each pair the later element goes, whatever its order or type, leaving
    // elements 1, 3 and 4.
    EXPECT_EQ(repair.removeDuplicateFaces(&mesh, 0.0), 2);
    EXPECT_FALSE(mesh.getElement(2));
    EXPECT_FALSE(mesh.getElement(5));
    EXPECT_EQ(mesh.getElementCount(), 3);
}

TEST(MeshRepair, FixFaceOrientations)
{
    BrelmMeshRepair repair;
    BrelmMesh pair;
    for (int id = 0; id <= 3; ++id)
        addNode(pair, id, id % 2, id / 2, 0);
    addElement(pair, 1, TRIANGLE, {0, 1, 2});
    addElement(pair, 2, TRIANGLE, {1, 2, 3});
    // One reversal makes face 2 {3, 2, 1}, and a second call then finds nothing to fix.
    EXPECT_EQ(repair.fixFaceOrientations(&pair, true), 1);
    EXPECT_EQ(ids(pair, 2), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(repair.fixFaceOrientations(&pair, true), 0);

    BrelmMesh one;
    addNode(one, 1, 0, 0, 0);
    addNode(one, 2, 1, 0, 0);
    addNode(one, 3, 0, 1, 0);
    addElement(one, 1, TRIANGLE, {1, 3, 2});
    // A single face has no neighbour to disagree with, so it is left as is even though it faces
    // -z.
    EXPECT_EQ(repair.fixFaceOrientations(&one, true), 0);

    BrelmMesh volume;
    quality_test::buildJitteredGrid(volume, 1, 1.0, 0.0, 1);
    // A grid built by the shared test helper gives no reversals.
    EXPECT_EQ(repair.fixFaceOrientations(&volume, true), 0);

    // A closed surface with two faces flipped comes back consistent.
    BrelmMesh closed;
    tetrahedronSurface(closed);
    closed.getElement(2)->setNodeIds({1, 4, 2});
    closed.getElement(4)->setNodeIds({2, 4, 3});
    // Which side of the surface gets flipped is not fixed, so only at least one reversal is
    // required.
    EXPECT_GE(repair.fixFaceOrientations(&closed, true), 1);
    EXPECT_EQ(repair.analyzeMeshQuality(&closed).nonManifoldEdgeCount, 0);
    // On a consistent closed surface, each directed edge occurs exactly once. The loop counts
    // every edge (i, i+1) of each triangle.
    std::map<std::pair<int, int>, int> directed;
    for (const BrelmMeshElement* e : closed.getElements())
        for (size_t i = 0; i < 3; ++i)
            ++directed[{e->getNodeIds()[i], e->getNodeIds()[(i + 1) % 3]}];
    for (const auto& d : directed)
        EXPECT_EQ(d.second, 1) << "edge " << d.first.first << "-" << d.first.second << " runs one way twice";

    // A Moebius-like strip: every face reversed at most once, and it ends.
    BrelmMesh strip;
    for (int id = 0; id < 6; ++id)
        addNode(strip, id, std::cos(id), std::sin(id), id % 2);
    const int faces[6][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 1}, {5, 1, 0}};
    for (int f = 0; f < 6; ++f)
        addElement(strip, f + 1, TRIANGLE, {faces[f][0], faces[f][1], faces[f][2]});
    // Six faces with at most five reversals shows that the pass ends and reverses no face twice.
    EXPECT_LE(repair.fixFaceOrientations(&strip, true), 5);
}

TEST(MeshRepair, FillHoles)
{
    BrelmMeshRepair repair;
    BrelmMesh mesh;
    tetrahedronSurface(mesh);
    mesh.removeElement(4);
    BrelmMesh small(mesh);
    // The hole is the face (2, 3, 4), with area sqrt(3)/2 ≈ 0.866. It stays open with a second
    // argument of 0.1 and is filled with 0.0.
    EXPECT_EQ(repair.fillHoles(&small, 0.1, false), 0);
    EXPECT_EQ(repair.fillHoles(&mesh, 0.0, false), 1);
    ASSERT_EQ(mesh.getElementCount(), 4);
    // The new face is appended last with nodes {2, 3, 4}, the same as the removed face. A second
    // call finds no hole.
    EXPECT_EQ(mesh.getElements().back()->getNodeIds(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(repair.fillHoles(&mesh, 0.0, false), 0);

    BrelmMesh square;
    for (int id = 1; id <= 5; ++id)
        addNode(square, id, id % 2, id / 2, id == 5 ? 1 : 0);
    addElement(square, 1, TRIANGLE, {1, 2, 5});
    addElement(square, 2, TRIANGLE, {2, 4, 5});
    addElement(square, 3, TRIANGLE, {4, 3, 5});
    addElement(square, 4, TRIANGLE, {3, 1, 5});
    EXPECT_EQ(repair.fillHoles(&square, 0.0, false), 0) << "a four-edge hole stays open";
}

TEST(MeshRepair, RecalculateNormals)
{
    BrelmMeshRepair repair;
    EXPECT_FALSE(repair.recalculateNormals(nullptr, true));
    BrelmMesh mesh;
    tetrahedronSurface(mesh);
    EXPECT_TRUE(repair.recalculateNormals(&mesh, false));
    // After the call the surface reports its six distinct edges.
    EXPECT_EQ(mesh.getEdgeCount(), 6);
}

} // namespace

} // namespace test_MeshRepair_cpp
