#include "OctreeTestSupport.h"

#include "BrelmMathUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>

namespace test_BrelmOctreeConstraints_cpp {

using namespace octree_test;

namespace {

// Distances by a table keyed on x; no distance (the fallback) for points it lacks.
class TableSolid : public ShapelessSolid {
public:
    TableSolid(std::map<double, double> byX, double featureSize)
        : ShapelessSolid(BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 1, 1)), m_byX(std::move(byX)), m_feature(featureSize)
    {
    }
    double distanceToSurface(const BrelmPoint3D& p, double fallback) const override
    {
        const auto it = m_byX.find(p.getX());
        return it == m_byX.end() ? fallback : it->second;
    }
    double localFeatureSize(const BrelmPoint3D&, double) const override { return m_feature; }

private:
    std::map<double, double> m_byX;
    double m_feature;
};

// Nodes at x = 0, 1, ..., n - 1 (y and z from a small pattern) and the given tetrahedra of
// node positions.
struct Fixture {
    BrelmMesh mesh;
    std::vector<int> ids;
    explicit Fixture(int n)
    {
        for (int i = 0; i < n; ++i)
            ids.push_back(mesh.addNode(new BrelmMeshNode(BrelmPoint3D(i, (i % 2) * 1.0, (i / 2 % 2) * 1.0))));
    }
    void tetrahedron(int a, int b, int c, int d)
    {
        mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {ids[static_cast<size_t>(a)], ids[static_cast<size_t>(b)],
                                                           ids[static_cast<size_t>(c)], ids[static_cast<size_t>(d)]}));
    }
};

// A mesh of the L-shaped block [0,2]x[0,1]x[0,1] plus [0,1]x[1,2]x[0,1], cut by the
// direct strategy, all nodes marked as on the boundary.
std::unique_ptr<BrelmMesh> lShape(OctreeProbe& probe)
{
    std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 2, 2, 1), 0));
    root->isLeaf = false;
    root->children[0] = cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 1);
    root->children[1] = cell(BrelmBoundingBox(1, 0, 0, 2, 1, 1), 1);
    root->children[2] = cell(BrelmBoundingBox(0, 1, 0, 1, 2, 1), 1);
    auto mesh = std::make_unique<BrelmMesh>();
    BrelmOctreeTetrahedralParameters p = BrelmOctreeTetrahedralizor::getDefaultParameters(DIRECT);
    probe.processDirectDecomposition(root.get(), mesh.get(), p);
    return mesh;
}

} // namespace

TEST(BrelmOctreeConstraints, ExtractionMarksNodesNearTheSurface)
{
    // Threshold: the larger of 0.1 x feature size (0.05) and the tolerance.
    Fixture f(6);
    f.tetrahedron(0, 1, 2, 3);
    f.tetrahedron(1, 2, 3, 4);
    f.tetrahedron(2, 3, 4, 5);
    // x = 0..3 near the surface (x = 2 exactly at the threshold), x = 4 beyond it, x = 5
    // without an answer.
    TableSolid solid({{0.0, 0.0}, {1.0, 0.01}, {2.0, 0.05}, {3.0, 0.0}, {4.0, 0.0500001}}, 0.5);
    OctreeProbe probe;
    std::vector<std::vector<int>> faces;
    std::vector<std::pair<int, int>> edges;
    probe.extractBoundaryConstraints(&solid, &f.mesh, faces, edges, 1e-6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.mesh.getNode(f.ids[static_cast<size_t>(i)])->isOnBoundary(), i <= 3) << i;
    EXPECT_EQ(f.mesh.getNode(f.ids[0])->getBoundaryId(), 0);
    // Faces and edges among nodes 0..3, each once, ids ascending.
    const auto& id = f.ids;
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(faces, (std::vector<std::vector<int>>{{id[0], id[1], id[2]}, {id[0], id[1], id[3]},
                                                    {id[0], id[2], id[3]}, {id[1], id[2], id[3]}}));
    EXPECT_EQ(edges.size(), 6u);
    for (const auto& e : edges)
        EXPECT_LT(e.first, e.second);

    // A tolerance of 0 behaves as 0.0001; a solid without distances marks nothing.
    Fixture g(4);
    g.tetrahedron(0, 1, 2, 3);
    TableSolid close({{0.0, 0.00009}, {1.0, 0.00011}}, 0.0);
    std::vector<std::vector<int>> noFaces;
    std::vector<std::pair<int, int>> fewEdges;
    probe.extractBoundaryConstraints(&close, &g.mesh, noFaces, fewEdges, 0.0);
    EXPECT_TRUE(g.mesh.getNode(g.ids[0])->isOnBoundary());
    EXPECT_FALSE(g.mesh.getNode(g.ids[1])->isOnBoundary());
    EXPECT_TRUE(noFaces.empty());
    EXPECT_TRUE(fewEdges.empty());
    ShapelessSolid silent(BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 1, 1));
    Fixture h(4);
    h.tetrahedron(0, 1, 2, 3);
    probe.extractBoundaryConstraints(&silent, &h.mesh, noFaces, fewEdges, 1e-6);
    EXPECT_TRUE(noFaces.empty());
    EXPECT_TRUE(fewEdges.empty());
}

TEST(BrelmOctreeConstraints, UpdateWithoutConstraintsOnlyRefreshesTheEdges)
{
    Fixture f(4);
    f.tetrahedron(0, 1, 2, 3);
    f.mesh.getNode(f.ids[0])->setOnBoundary(true);
    f.mesh.getNode(f.ids[1])->setOnBoundary(true);
    const int element = f.mesh.getElements()[0]->getId();
    OctreeProbe probe;
    std::vector<std::string> warnings;
    for (const std::vector<std::vector<int>>& faces :
         {std::vector<std::vector<int>>{}, std::vector<std::vector<int>>{{f.ids[0], f.ids[1], 987654}, {f.ids[0]}}}) {
        probe.updateMeshWithConstraints(&f.mesh, {}, {}, faces, {}, 1e-6, &warnings);
        EXPECT_EQ(f.mesh.getNodeCount(), 4);
        ASSERT_EQ(f.mesh.getElementCount(), 1);
        EXPECT_EQ(f.mesh.getElements()[0]->getId(), element);
        ASSERT_EQ(f.mesh.getEdges().size(), 6u);
        // The edge between the two marked nodes is marked, with boundary id 0.
        int between = 0;
        for (const BrelmMeshEdge* e : f.mesh.getEdges()) {
            const std::set<int> ends = {e->getNode1Id(), e->getNode2Id()};
            if (ends == std::set<int>{f.ids[0], f.ids[1]}) {
                ++between;
                EXPECT_TRUE(e->isOnBoundary());
                EXPECT_EQ(e->getBoundaryId(), 0);
            }
        }
        EXPECT_EQ(between, 1);
    }
    EXPECT_TRUE(warnings.empty());
    probe.updateMeshWithConstraints(nullptr, {}, {}, {{1, 2, 3}}, {}, 1e-6, &warnings);
}

TEST(BrelmOctreeConstraints, UpdateRemeshesWithinTheGivenRegion)
{
    // An L-shaped mesh: the remeshed tetrahedra stay inside the L instead of filling its
    // convex hull, and the boundary marks survive on the new nodes.
    OctreeProbe probe;
    std::unique_ptr<BrelmMesh> mesh = lShape(probe);
    ASSERT_EQ(mesh->getNodeCount(), 16);
    for (BrelmMeshNode* node : mesh->getNodes())
        node->setOnBoundary(true);
    std::vector<std::vector<int>> faces;
    std::vector<std::pair<int, int>> edges;
    // Two opposite edges of every tetrahedron, so that every node is in some constraint.
    for (const auto& t : probe.getMeshTetrahedra(mesh.get())) {
        edges.emplace_back(std::min(t[0], t[1]), std::max(t[0], t[1]));
        edges.emplace_back(std::min(t[2], t[3]), std::max(t[2], t[3]));
    }
    std::vector<std::string> warnings;
    probe.updateMeshWithConstraints(mesh.get(), probe.getMeshPoints(mesh.get()), probe.getMeshTetrahedra(mesh.get()),
                                    faces, edges, 1e-6, &warnings);
    // The recovery may add points; the sixteen nodes of the L, all in some constraint, are
    // marked.
    EXPECT_GE(mesh->getNodeCount(), 16);
    const TetrahedronCensus c = census(*mesh);
    EXPECT_GT(c.tetrahedra, 0);
    EXPECT_EQ(c.positive, c.tetrahedra);
    EXPECT_NEAR(c.volume, 3.0, 1e-9);
    int corners = 0;
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        const BrelmPoint3D q = node->getPosition();
        if (q.getX() == std::round(q.getX()) && q.getY() == std::round(q.getY()) && q.getZ() == std::round(q.getZ())) {
            ++corners;
            EXPECT_TRUE(node->isOnBoundary());
        }
    }
    EXPECT_EQ(corners, 16);
    EXPECT_TRUE(probe.validateTetrahedralMesh(mesh.get()));
}

TEST(BrelmOctreeConstraints, UpdateKeepsTheMarksOfNodesInNoConstraint)
{
    // The nodes at x = 0 are marked, with boundary id 3; one edge among them is the only
    // constraint. After the remeshing every marked node, in a constraint or not, is still
    // marked, and no unmarked node became marked.
    OctreeProbe probe;
    std::unique_ptr<BrelmMesh> mesh = lShape(probe);
    std::set<std::array<double, 3>> marked;
    std::vector<int> left;
    std::vector<BrelmPoint3D> leftPositions;
    for (BrelmMeshNode* node : mesh->getNodes()) {
        const BrelmPoint3D q = node->getPosition();
        if (q.getX() == 0.0) {
            node->setOnBoundary(true);
            node->setBoundaryId(3);
            marked.insert({q.getX(), q.getY(), q.getZ()});
            left.push_back(node->getId());
            leftPositions.push_back(q);
        }
    }
    ASSERT_EQ(marked.size(), 6u);
    const std::vector<std::pair<int, int>> edges = {{std::min(left[0], left[1]), std::max(left[0], left[1])}};
    std::vector<std::string> warnings;
    probe.updateMeshWithConstraints(mesh.get(), probe.getMeshPoints(mesh.get()), probe.getMeshTetrahedra(mesh.get()),
                                    {}, edges, 1e-6, &warnings);
    std::set<std::array<double, 3>> after;
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        if (!node->isOnBoundary())
            continue;
        const BrelmPoint3D q = node->getPosition();
        after.insert({q.getX(), q.getY(), q.getZ()});
    }
    EXPECT_EQ(after, marked);
    // The nodes in no constraint keep their own boundary id.
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        const BrelmPoint3D q = node->getPosition();
        const bool constrained = q.distanceTo(leftPositions[0]) == 0.0 || q.distanceTo(leftPositions[1]) == 0.0;
        if (node->isOnBoundary() && !constrained)
            EXPECT_EQ(node->getBoundaryId(), 3);
    }
}

TEST(BrelmOctreeConstraints, InsertionAndPlaceholders)
{
    OctreeProbe probe;
    BrelmMesh mesh;
    probe.insertBoundaryConstraints(&mesh, {BrelmPoint3D(0, 0, 0), BrelmPoint3D(0, 0, 0)}, 1.0);
    EXPECT_EQ(mesh.getNodeCount(), 2);
    probe.insertBoundaryConstraints(&mesh, {}, 1.0);
    probe.insertBoundaryConstraints(nullptr, {BrelmPoint3D()}, 1.0);
    EXPECT_EQ(mesh.getNodeCount(), 2);

    AnalyticSphere sphere;
    std::vector<BrelmPoint3D> points = {BrelmPoint3D(1, 2, 3)};
    testing::internal::CaptureStdout();
    probe.extractGeometryBoundaryPoints(&sphere, points, 0.1);
    std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 0));
    probe.preserveOctreeBoundary(&mesh, root.get(), BrelmOctreeTetrahedralParameters());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(points.size(), 1u);

    // The same lines, written only while the diagnostics are on.
    probe.setVerbose(true);
    testing::internal::CaptureStdout();
    probe.extractGeometryBoundaryPoints(&sphere, points, 0.1);
    probe.preserveOctreeBoundary(&mesh, root.get(), BrelmOctreeTetrahedralParameters());
    probe.preserveOctreeBoundary(nullptr, root.get(), BrelmOctreeTetrahedralParameters());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[BrelmOctreeTetrahedralizor] Extracting geometry boundary points (placeholder implementation)\n"
              "[BrelmOctreeTetrahedralizor] Preserving octree boundary (placeholder implementation)\n");
}

TEST(BrelmOctreeOptimization, SliverRemoval)
{
    OctreeProbe probe;
    BrelmOctreeTetDecomposer measure;
    Fixture f(4);
    f.tetrahedron(0, 1, 2, 3);
    // A tetrahedron naming a missing node is neither measured nor removed; a triangle stays.
    f.mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {f.ids[0], f.ids[1], f.ids[2], 999999}));
    f.mesh.addElement(new BrelmMeshElement(TRIANGLE, {f.ids[0], f.ids[1], f.ids[2]}));
    const BrelmMeshElement* first = f.mesh.getElements()[0];
    const auto& n = first->getNodeIds();
    const double q = measure.evaluateTetrahedronQuality(f.mesh.getNode(n[0])->getPosition(), f.mesh.getNode(n[1])->getPosition(),
                                                        f.mesh.getNode(n[2])->getPosition(), f.mesh.getNode(n[3])->getPosition());
    EXPECT_EQ(probe.removeSliverTetrahedra(nullptr, 1.0), 0);
    EXPECT_EQ(probe.removeSliverTetrahedra(&f.mesh, 0.0), 0);
    EXPECT_EQ(probe.removeSliverTetrahedra(&f.mesh, q), 0);
    EXPECT_EQ(f.mesh.getElementCount(), 3);
    EXPECT_EQ(probe.removeSliverTetrahedra(&f.mesh, std::nextafter(q, 2.0)), 1);
    EXPECT_EQ(f.mesh.getElementCount(), 2);
    BrelmMesh empty;
    EXPECT_EQ(probe.removeSliverTetrahedra(&empty, 5.0), 0);
}

TEST(BrelmOctreeOptimization, LocalSmoothingMovesOnlyWhenTheWorstGetsBetter)
{
    // A 2 x 2 x 2 block of unit cells with its centre node pushed aside: smoothing brings it
    // back to the middle; boundary nodes stay.
    std::unique_ptr<OctreeNode> root(uniformTree(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 1));
    OctreeProbe probe;
    BrelmMesh mesh;
    BrelmOctreeTetrahedralParameters p = BrelmOctreeTetrahedralizor::getDefaultParameters(DIRECT);
    ASSERT_TRUE(probe.processDirectDecomposition(root.get(), &mesh, p));
    BrelmMeshNode* centre = nullptr;
    for (BrelmMeshNode* node : mesh.getNodes()) {
        const BrelmPoint3D q = node->getPosition();
        if (q.isEqual(BrelmPoint3D(1, 1, 1), 1e-12))
            centre = node;
        else
            node->setOnBoundary(true);
    }
    ASSERT_NE(centre, nullptr);
    centre->setPosition(BrelmPoint3D(1.1, 1.0, 1.0));
    EXPECT_EQ(probe.performLocalMeshOptimization(&mesh, p), 1);
    EXPECT_TRUE(centre->getPosition().isEqual(BrelmPoint3D(1, 1, 1), 1e-12));
    // Already at its best: nothing moves.
    EXPECT_EQ(probe.performLocalMeshOptimization(&mesh, p), 0);
    EXPECT_EQ(census(mesh).positive, census(mesh).tetrahedra);

    // A boundary node stays wherever it is.
    centre->setOnBoundary(true);
    centre->setPosition(BrelmPoint3D(1.1, 1.0, 1.0));
    EXPECT_EQ(probe.performLocalMeshOptimization(&mesh, p), 0);
    EXPECT_EQ(probe.performLocalMeshOptimization(nullptr, p), 0);

    const BrelmOctreeTetrahedralizor::QualityOptimizationResult none = probe.optimizeTetrahedralQuality(nullptr, p);
    EXPECT_EQ(none.removedSlivers, 0);
    p.enableSliverRemoval = false;
    p.minDihedralAngle = 89.0;
    const int before = mesh.getElementCount();
    const BrelmOctreeTetrahedralizor::QualityOptimizationResult kept = probe.optimizeTetrahedralQuality(&mesh, p);
    EXPECT_EQ(kept.removedSlivers, 0);
    EXPECT_EQ(mesh.getElementCount(), before);
    // Every tetrahedron is below that threshold, and each shares triangles: none is deleted,
    // which would leave its place empty; the repair may split them, the block stays filled.
    p.enableSliverRemoval = true;
    const BrelmOctreeTetrahedralizor::QualityOptimizationResult repaired = probe.optimizeTetrahedralQuality(&mesh, p);
    EXPECT_EQ(repaired.removedSlivers, 0);
    EXPECT_GE(mesh.getElementCount(), before);
    EXPECT_EQ(census(mesh).positive, census(mesh).tetrahedra);
    EXPECT_NEAR(census(mesh).volume, 8.0, 1e-12);
    EXPECT_TRUE(conformsInside(mesh, BrelmBoundingBox(0, 0, 0, 2, 2, 2)));
}

TEST(BrelmOctreeOptimization, DiagnosticLinesOnlyWhenVerbose)
{
    OctreeProbe probe;
    testing::internal::CaptureStdout();
    probe.logDebugInfo("hidden");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    probe.setVerbose(true);
    testing::internal::CaptureStdout();
    probe.logDebugInfo("shown");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[BrelmOctreeTetrahedralizor] shown\n");
}

TEST(BrelmOctreeOptimization, SmoothingRefusesToTurnATetrahedronInsideOut)
{
    // The tetrahedron ABCD split at P, a node just above ABC, so that ABCP is flat; P also
    // belongs to a triangle far below. The neighbours' mean lies under ABC, where the worst
    // tetrahedron around P would be better shaped but ABCP inverted. The node stays.
    BrelmMesh mesh;
    const BrelmPoint3D pa(0, 0, 0), pb(1, 0, 0), pc(0, 1, 0), pd(0.3, 0.3, 1.0), pp(0.3, 0.3, 0.05);
    const int a = mesh.addNode(new BrelmMeshNode(pa));
    const int b = mesh.addNode(new BrelmMeshNode(pb));
    const int c = mesh.addNode(new BrelmMeshNode(pc));
    const int d = mesh.addNode(new BrelmMeshNode(pd));
    auto* apex = new BrelmMeshNode(pp);
    const int p = mesh.addNode(apex);
    const int e = mesh.addNode(new BrelmMeshNode(BrelmPoint3D(0.3, 0.3, -1.3)));
    const int f = mesh.addNode(new BrelmMeshNode(BrelmPoint3D(0.4, 0.3, -1.3)));
    for (BrelmMeshNode* node : mesh.getNodes())
        node->setOnBoundary(node != apex);
    mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {a, b, c, p}));
    mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {a, b, p, d}));
    mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {b, c, p, d}));
    mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {c, a, p, d}));
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {p, e, f}));
    OctreeProbe probe;
    BrelmOctreeTetDecomposer measure;
    auto worstAround = [&](const BrelmPoint3D& at) {
        return std::min({measure.evaluateTetrahedronQuality(pa, pb, pc, at),
                         measure.evaluateTetrahedronQuality(pa, pb, at, pd),
                         measure.evaluateTetrahedronQuality(pb, pc, at, pd),
                         measure.evaluateTetrahedronQuality(pc, pa, at, pd)});
    };
    const BrelmPoint3D mean((0.0 + 1.0 + 0.0 + 0.3 + 0.3 + 0.4) / 6.0, (0.0 + 0.0 + 1.0 + 0.3 + 0.3 + 0.3) / 6.0,
                            (1.0 - 1.3 - 1.3) / 6.0);
    // Moving would raise the worst quality, so only the orientation holds the node back.
    ASSERT_LT(BrelmMathUtils::orient3D(pa, pb, pc, pp) * BrelmMathUtils::orient3D(pa, pb, pc, mean), 0.0);
    ASSERT_GT(worstAround(mean), worstAround(pp) + 0.001);
    EXPECT_EQ(probe.performLocalMeshOptimization(&mesh, BrelmOctreeTetrahedralParameters()), 0);
    EXPECT_TRUE(apex->getPosition().isEqual(pp, 1e-12));
}

} // namespace test_BrelmOctreeConstraints_cpp
