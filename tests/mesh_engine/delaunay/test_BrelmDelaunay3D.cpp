/*
 * Tests BrelmDelaunay3D::generateConstrainedMesh end to end: the report's success flag, iteration
 * count, missing edge and face indices and messages, and what is written into the BrelmMesh.
 * Points are either random or taken from a bipyramid, whose apex distance decides which constraint
 * edge or face the Delaunay split misses. The options helper sets the iteration limit, the edge
 * and face attempt limits, the duplicate tolerance and the strict flag, so each test shows how one
 * setting changes the outcome. Mesh volume and orientation are checked by summing signed element
 * volumes.
 */
#include "BrelmDelaunay3D.h"
#include "BrelmMathUtils.h"
#include "BrelmMesh.h"
#include "BrelmOptimizedDelaunayTriangulator.h"
#include "DelaunayTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace test_BrelmDelaunay3D_cpp {

using namespace delaunay_test;
using Options = BrelmDelaunay3D::GenerationOptions;
using Report = BrelmDelaunay3D::GenerationReport;
using Constraints = BrelmDelaunay3D::ConstraintData;

namespace {

// The defaults are 10 iterations, 4 edge split attempts, 4 face attempts, tolerance 1e-9, and
// non-strict mode.
Options options(int iterations = 10, int edgeAttempts = 4, int faceAttempts = 4, double tolerance = 1e-9,
                bool strict = false)
{
    Options o;
    o.maxConstraintIterations = iterations;
    o.maxEdgeSplitAttempts = edgeAttempts;
    o.maxFaceRefinementAttempts = faceAttempts;
    o.duplicateTolerance = tolerance;
    o.requireAllConstraints = strict;
    return o;
}

// A triangle ring with two apexes far apart: the Delaunay split is two tetrahedra on
// the ring, so the apex-to-apex edge (3, 4) is missing.
std::vector<BrelmPoint3D> bipyramid(double apex)
{
    // Three unit-circle points at 0, 120 and 240 degrees in the z = 0 plane, with apexes 3 and 4
    // at +apex and -apex on the z axis.
    return {{1, 0, 0}, {-0.5, 0.8660254037844386, 0}, {-0.5, -0.8660254037844386, 0}, {0, 0, apex}, {0, 0, -apex}};
}

double meshVolume(const BrelmMesh& mesh, int* negative)
{
    double total = 0.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D p0 = mesh.getNode(ids[0])->getPosition();
        const BrelmVector3D a(p0, mesh.getNode(ids[1])->getPosition());
        const BrelmVector3D b(p0, mesh.getNode(ids[2])->getPosition());
        const BrelmVector3D c(p0, mesh.getNode(ids[3])->getPosition());
        // Signed volume (a x b) . c / 6 of each element. Elements with v <= 0 are added to
        // *negative, which the caller must initialise. Signed values are summed, so an inverted
        // element would lower the total.
        const double v = a.cross(b).dot(c) / 6.0;
        if (v <= 0.0)
            ++*negative;
        total += v;
    }
    return total;
}

int boundaryNodeCount(const BrelmMesh& mesh)
{
    // Counts nodes that are flagged on the boundary with boundary id 0, which is the mark
    // constraint nodes receive in these tests.
    return static_cast<int>(std::count_if(mesh.getNodes().begin(), mesh.getNodes().end(), [](const BrelmMeshNode* n) {
        return n->isOnBoundary() && n->getBoundaryId() == 0;
    }));
}

} // namespace

TEST(BrelmDelaunay3D, FewerThanFourPointsFailSilentlyAndLeaveTheMesh)
{
    BrelmMesh mesh;
    mesh.addNode(new BrelmMeshNode(5, 5, 5));
    Report report;
    BrelmDelaunay3D mesher;
    // With three points, the node already in the mesh must survive untouched, and no iteration or
    // message is recorded.
    EXPECT_FALSE(mesher.generateConstrainedMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, mesh, &report, options()));
    EXPECT_FALSE(report.success);
    EXPECT_TRUE(report.messages.empty());
    EXPECT_EQ(report.iterations, 0);
    EXPECT_EQ(mesh.getNodeCount(), 1);
}

TEST(BrelmDelaunay3D, NoIterationMeansTheTetrahedralisationFailure)
{
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    // options(0) allows zero iterations. The call gives exactly one message and leaves the mesh
    // empty.
    EXPECT_FALSE(mesher.generateConstrainedMesh(randomPoints3D(10, 1), {}, mesh, &report, options(0)));
    EXPECT_FALSE(report.success);
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0],
              "Delaunay 四面体化失败，无法生成体网格。请检查输入点集或放宽 duplicateTolerance。");
    EXPECT_EQ(mesh.getNodeCount(), 0);
}

TEST(BrelmDelaunay3D, FlatPointsFailInTheFirstIterationWithoutMessage)
{
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    // Four coplanar points give no tetrahedron; the failure comes in the first iteration and adds
    // no message.
    EXPECT_FALSE(mesher.generateConstrainedMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {}, mesh, &report,
                                                options()));
    EXPECT_FALSE(report.success);
    EXPECT_EQ(report.iterations, 1);
    EXPECT_TRUE(report.messages.empty());
}

TEST(BrelmDelaunay3D, WithoutConstraintsTheMeshIsTheDelaunayTetrahedralisation)
{
    const std::vector<BrelmPoint3D> pts = randomPoints3D(200, 3);
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    // With 200 random points and no constraints there is one iteration, one node per point and no
    // boundary marks.
    ASSERT_TRUE(mesher.generateConstrainedMesh(pts, {}, mesh, &report, options()));
    EXPECT_TRUE(report.success);
    EXPECT_EQ(report.iterations, 1);
    EXPECT_TRUE(report.messages.empty());
    EXPECT_EQ(mesh.getNodeCount(), 200);
    EXPECT_EQ(boundaryNodeCount(mesh), 0);
    int negative = 0;
    const double volume = meshVolume(mesh, &negative);
    EXPECT_EQ(negative, 0) << "elements follow the mesh's positive orientation";
    BrelmOptimizedDelaunayTriangulator tri;
    const BrelmDelaunayResult r = tri.tetrahedralize3D(pts);
    // The element count must equal the triangulator's own tetrahedralize3D on the same points.
    EXPECT_EQ(mesh.getElementCount(), static_cast<int>(r.tetrahedra.size()));
    EXPECT_GT(volume, 0.0);
    EXPECT_GT(mesh.getEdgeCount(), 0);
}

TEST(BrelmDelaunay3D, PresentConstraintFlagsItsEndpoints)
{
    Constraints c;
    c.edges = {{0, 1}};
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    // Edge 0-1 is a ring edge that is already in the mesh, so no node is added and only its two
    // endpoints are marked.
    ASSERT_TRUE(mesher.generateConstrainedMesh(bipyramid(2.0), c, mesh, &report, options()));
    EXPECT_TRUE(report.success);
    EXPECT_EQ(mesh.getNodeCount(), 5);
    EXPECT_EQ(boundaryNodeCount(mesh), 2);
    EXPECT_TRUE(mesh.getNodes()[0]->isOnBoundary());
    EXPECT_TRUE(mesh.getNodes()[1]->isOnBoundary());
}

TEST(BrelmDelaunay3D, MissingEdgeGetsItsMidpointAndStaysMissingByKey)
{
    Constraints c;
    c.edges = {{3, 4}};
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    ASSERT_TRUE(mesher.generateConstrainedMesh(bipyramid(2.0), c, mesh, &report, options()));
    // The midpoint (the origin) splits the edge; its pieces are there, the edge itself not.
    EXPECT_EQ(mesh.getNodeCount(), 6);
    EXPECT_FALSE(report.success);
    // missingEdges holds indices into the constraint edge list; here that is edge 0.
    EXPECT_EQ(report.missingEdges, std::vector<int>{0});
    // The second iteration runs after the midpoint is inserted and still finds (3, 4) missing as a
    // single edge.
    EXPECT_EQ(report.iterations, 2);
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "约束Delaunay：仍有 1 条约束边未恢复，建议增大 maxConstraintIterations 或增大 duplicateTolerance。");
    // Node 5, the inserted midpoint, is marked like a constraint endpoint.
    EXPECT_TRUE(mesh.getNodes()[5]->isOnBoundary());
}

TEST(BrelmDelaunay3D, StrictModeFailsWithoutTouchingTheMesh)
{
    Constraints c;
    c.edges = {{3, 4}};
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    // The input is the same as in the previous test but with requireAllConstraints set: the call
    // fails, the mesh stays empty, and one message is still reported.
    EXPECT_FALSE(mesher.generateConstrainedMesh(bipyramid(2.0), c, mesh, &report, options(10, 4, 4, 1e-9, true)));
    EXPECT_FALSE(report.success);
    EXPECT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(mesh.getNodeCount(), 0);
}

TEST(BrelmDelaunay3D, MidpointOnAnExistingPointFlagsItAndAddsNothing)
{
    std::vector<BrelmPoint3D> pts = bipyramid(2.0);
    // Point 5 sits 1e-12 from the origin, the midpoint of (3, 4). With tolerance 1e-6 the midpoint
    // merges onto point 5, so there is no new node and only one iteration.
    pts.emplace_back(0.0, 0.0, 1e-12);
    Constraints c;
    c.edges = {{3, 4}};
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    ASSERT_TRUE(mesher.generateConstrainedMesh(pts, c, mesh, &report, options(10, 4, 4, 1e-6)));
    EXPECT_EQ(mesh.getNodeCount(), 6);
    EXPECT_EQ(report.iterations, 1);
    EXPECT_EQ(report.missingEdges, std::vector<int>{0});
    EXPECT_TRUE(mesh.getNodes()[5]->isOnBoundary());
}

TEST(BrelmDelaunay3D, NoSplitAttemptsAllowedAddNoPoint)
{
    Constraints c;
    c.edges = {{3, 4}};
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    // Zero edge split attempts, so the edge stays missing with no midpoint added and one message.
    ASSERT_TRUE(mesher.generateConstrainedMesh(bipyramid(2.0), c, mesh, &report, options(10, 0)));
    EXPECT_EQ(mesh.getNodeCount(), 5);
    EXPECT_EQ(report.missingEdges, std::vector<int>{0});
    EXPECT_EQ(report.messages.size(), 1u);
}

TEST(BrelmDelaunay3D, FaceEdgesJoinTheEdgeListAndInvalidEdgesAreListed)
{
    // The apexes close enough that the Delaunay split runs round the apex edge: the ring
    // face (0, 1, 2) is missing.
    Constraints c;
    // (-1, 2) has an invalid index and is listed as missing edge 0. The ring edges (0, 1), (1, 2)
    // and (0, 2) are all present.
    c.edges = {{-1, 2}, {0, 1}};
    c.faces = {{{0, 1, 2}}};
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    // options(1) allows a single iteration, which yields the third message about the limit.
    ASSERT_TRUE(mesher.generateConstrainedMesh(bipyramid(0.5), c, mesh, &report, options(1)));
    // Edge list: (-1, 2), (0, 1), then the face edges (1, 2) and (0, 2).
    EXPECT_EQ(report.missingEdges, std::vector<int>{0});
    EXPECT_EQ(report.missingFaces, std::vector<int>{0});
    EXPECT_EQ(report.iterations, 1);
    // The centroid was added in the last allowed iteration: the mesh uses it.
    EXPECT_EQ(mesh.getNodeCount(), 6);
    ASSERT_EQ(report.messages.size(), 3u);
    EXPECT_EQ(report.messages[1], "约束Delaunay：仍有 1 个约束面未恢复，可尝试增加 maxFaceRefinementAttempts 或放宽约束精度需求。");
    EXPECT_EQ(report.messages[2], "已达到 maxConstraintIterations 限制，可适当提高该参数以改善约束恢复效果。");
    int negative = 0;
    // The expected value is the bipyramid volume: the ring triangle has area 3√3/4, and each apex
    // at height 0.5 adds area·0.5/3. The centroid inside therefore changes no volume.
    EXPECT_NEAR(meshVolume(mesh, &negative), 2.0 * (0.75 * std::sqrt(3.0)) * 0.5 / 3.0, 1e-12);
    EXPECT_EQ(negative, 0);
}

TEST(BrelmDelaunay3D, OrientationHelpersForwardToTheCore)
{
    BrelmDelaunay3D mesher;
    const BrelmPoint3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, 0, 1);
    // Returns -1 for a tetrahedron whose (b-a)x(c-a).(d-a) is +1. insphere must equal
    // BrelmMathUtils::inSphere exactly.
    EXPECT_DOUBLE_EQ(mesher.orient3d(a, b, c, d), -1.0);
    EXPECT_DOUBLE_EQ(mesher.insphere(a, b, c, d, BrelmPoint3D(0.1, 0.1, 0.1)),
                     BrelmMathUtils::inSphere(a, b, c, d, BrelmPoint3D(0.1, 0.1, 0.1)));
}

TEST(BrelmDelaunay3D, ConstraintsToANonFinitePointStayMissingWithoutSteinerPoints)
{
    std::vector<BrelmPoint3D> pts = bipyramid(2.0);
    // Point 5 has a NaN x coordinate, and both constraints reach it.
    pts.emplace_back(std::nan(""), 0.0, 0.0);
    Constraints c;
    c.edges = {{0, 5}};
    c.faces = {{{1, 2, 5}}};
    BrelmMesh mesh;
    Report report;
    BrelmDelaunay3D mesher;
    ASSERT_TRUE(mesher.generateConstrainedMesh(pts, c, mesh, &report, options()));
    EXPECT_FALSE(report.success);
    EXPECT_EQ(report.iterations, 1);
    // Edge list: (0, 5), then the face edges (1, 2), (2, 5), (1, 5); (1, 2) is a mesh edge.
    EXPECT_EQ(report.missingEdges, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(report.missingFaces, std::vector<int>{0});
    // One node per point, no midpoint or centroid of the undefined point among them.
    EXPECT_EQ(mesh.getNodeCount(), 6);
    int negative = 0;
    // This is the whole bipyramid with apexes at ±2, area·4/3. The NaN node is kept but is in no
    // element.
    EXPECT_NEAR(meshVolume(mesh, &negative), 0.75 * std::sqrt(3.0) * 4.0 / 3.0, 1e-12);
    EXPECT_EQ(negative, 0);
}

} // namespace test_BrelmDelaunay3D_cpp
