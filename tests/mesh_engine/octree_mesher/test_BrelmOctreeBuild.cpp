#include "OctreeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace test_BrelmOctreeBuild_cpp {

using namespace octree_test;

namespace {

double edgeOf(const OctreeNode* node) { return node->bounds.getSize().x(); }

// Every leaf's neighbours sit at most one level away.
::testing::AssertionResult balanced(OctreeProbe& probe, OctreeNode* root)
{
    for (OctreeNode* leaf : leavesOf(root))
        for (const OctreeNode* n : probe.getNodeNeighbors(leaf, root))
            if (std::abs(n->level - leaf->level) > 1)
                return ::testing::AssertionFailure() << "levels " << leaf->level << " and " << n->level << " meet";
    return ::testing::AssertionSuccess();
}

double leafVolume(OctreeNode* root)
{
    double v = 0.0;
    for (const OctreeNode* leaf : leavesOf(root))
        v += boxVolume(leaf->bounds);
    return v;
}

void setSizes(OctreeProbe& probe, double minSize, double target, double maxSize)
{
    probe.storedParameters().minCubeSize = minSize;
    probe.storedParameters().targetCubeSize = target;
    probe.storedParameters().maxCubeSize = maxSize;
}

} // namespace

TEST(BrelmOctreeBuild, SphereInDistanceModeRefinesItsBoundaryAndStaysBalanced)
{
    // Inside cells stop at the target 0.5; boundary cells go on while they exceed the minimum
    // 0.1: 0.25, 0.125, then 0.0625.
    OctreeProbe probe;
    setSizes(probe, 0.1, 0.5, 1.0);
    AnalyticSphere sphere(1.0);
    std::unique_ptr<OctreeNode> root(
        probe.buildOctreeWrapper(&sphere, BrelmBoundingBox(-1, -1, -1, 1, 1, 1), 6, 0.1, nullptr));
    ASSERT_TRUE(root);
    std::set<double> edges;
    for (const OctreeNode* leaf : leavesOf(root.get())) {
        edges.insert(edgeOf(leaf));
        if (edgeOf(leaf) > 0.07) {
            // A coarser leaf is an inside cell that balancing may have split: wholly inside
            // the ball.
            for (const BrelmPoint3D& corner : probe.getOctreeNodeVertices(leaf))
                EXPECT_LE(corner.distanceTo(BrelmPoint3D()), 1.0 + 1e-12);
        }
    }
    // The ball is too small for cells of the target size to survive the 2:1 grading.
    EXPECT_EQ(edges, (std::set<double>{0.0625, 0.125, 0.25}));
    EXPECT_TRUE(balanced(probe, root.get()));
    // The leaves cover the ball and no more than its box.
    const double volume = leafVolume(root.get());
    EXPECT_GT(volume, 4.0 / 3.0 * M_PI);
    EXPECT_LT(volume, 8.0);
    const auto [ok, errors] = probe.validateOctreeConsistency(root.get());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(errors.empty());
}

TEST(BrelmOctreeBuild, BoxSolidAndShapelessSolidRefineUniformlyToTheTarget)
{
    struct Case {
        const char* name;
        std::unique_ptr<BrelmMeshGeomSolidInterface> solid;
    };
    Case cases[] = {
        {"box answering distances", std::make_unique<AnalyticBox>(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 2, 2))},
        {"solid without distances", std::make_unique<ShapelessSolid>(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 2, 2))},
    };
    for (Case& c : cases) {
        OctreeProbe probe;
        setSizes(probe, 0.1, 0.5, 1.0);
        std::unique_ptr<OctreeNode> root(
            probe.buildOctreeWrapper(c.solid.get(), BrelmBoundingBox(0, 0, 0, 2, 2, 2), 6, 0.1, nullptr));
        ASSERT_TRUE(root) << c.name;
        const std::vector<OctreeNode*> leaves = leavesOf(root.get());
        EXPECT_EQ(leaves.size(), 64u) << c.name;
        for (const OctreeNode* leaf : leaves)
            EXPECT_DOUBLE_EQ(edgeOf(leaf), 0.5) << c.name;
        const BrelmOctreeTetrahedralizor::OctreeAnalysis a = probe.analyzeOctreeStructure(root.get());
        EXPECT_EQ(a.totalNodes, 73) << c.name;
        EXPECT_EQ(a.leafNodes, 64) << c.name;
        EXPECT_EQ(a.maxDepth, 2) << c.name;
        EXPECT_EQ(a.hangingNodes, 0) << c.name;
        EXPECT_EQ(a.nodesPerLevel, (std::vector<int>{1, 8, 64})) << c.name;
    }
}

TEST(BrelmOctreeBuild, BoxSurfaceClassifiesCellsByRays)
{
    // The solid answers nothing; the twelve triangles of the box [0,1]^3 decide. The root
    // reaches half a unit beyond the box on every side.
    OctreeProbe probe;
    setSizes(probe, 0.25, 0.5, 1.0);
    ShapelessSolid solid(BrelmPoint3D(-0.5, -0.5, -0.5), BrelmPoint3D(1.5, 1.5, 1.5));
    std::unique_ptr<BrelmMesh> surface(boxSurface(BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 1, 1)));
    std::unique_ptr<OctreeNode> root(
        probe.buildOctreeWrapper(&solid, BrelmBoundingBox(-0.5, -0.5, -0.5, 1.5, 1.5, 1.5), 6, 0.25, surface.get()));
    ASSERT_TRUE(root);
    const BrelmBoundingBox unit(0, 0, 0, 1, 1, 1);
    double inside = 0.0;
    for (const OctreeNode* leaf : leavesOf(root.get())) {
        // No kept leaf lies wholly away from the surface's box.
        EXPECT_TRUE(leaf->bounds.intersects(unit, 1e-9));
        const BrelmPoint3D c = leaf->bounds.getCenter();
        if (unit.contains(c, 0.0))
            inside += boxVolume(leaf->bounds);
    }
    EXPECT_NEAR(inside, 1.0, 1e-12);
    EXPECT_TRUE(balanced(probe, root.get()));

    // Single cells: one inside the box, one straddling its face, one away from it.
    const std::shared_ptr<const BrelmOctreeTetrahedralizor::SurfaceMeshCacheEntry> entry =
        probe.getSurfaceMeshCacheEntry(surface.get());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->triangles.size(), 12u);
    const struct {
        BrelmBoundingBox box;
        int expected;
    } cells[] = {{BrelmBoundingBox(0.25, 0.25, 0.25, 0.75, 0.75, 0.75), 1},
                 {BrelmBoundingBox(0.75, 0.25, 0.25, 1.25, 0.75, 0.75), 0},
                 {BrelmBoundingBox(3, 3, 3, 4, 4, 4), -1}};
    for (const auto& c : cells) {
        std::unique_ptr<OctreeNode> node(cell(c.box, 1));
        EXPECT_EQ(probe.classifyOctreeNode(node.get(), nullptr, entry.get(), false), c.expected);
    }
    // With neither distances nor a surface every cell is inside.
    std::unique_ptr<OctreeNode> far(cell(BrelmBoundingBox(3, 3, 3, 4, 4, 4), 1));
    EXPECT_EQ(probe.classifyOctreeNode(far.get(), nullptr, nullptr, false), 1);
    EXPECT_EQ(probe.classifyOctreeNode(nullptr, nullptr, entry.get(), false), -1);
}

// Two unit cubes a unit apart: rays from the gap between them meet surface on both sides,
// yet the gap is outside, and so is every cell there.
TEST(BrelmOctreeBuild, SurfaceModeKeepsOnlyCellsInsideOrCrossed)
{
    OctreeProbe probe;
    setSizes(probe, 0.25, 0.25, 1.0);
    std::unique_ptr<BrelmMesh> surface(boxSurface(BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 1, 1)));
    std::unique_ptr<BrelmMesh> second(boxSurface(BrelmPoint3D(2, 0, 0), BrelmPoint3D(3, 1, 1)));
    std::map<int, int> ids;
    for (const BrelmMeshNode* n : second->getNodes())
        ids[n->getId()] = surface->addNode(new BrelmMeshNode(n->getPosition()));
    for (const BrelmMeshElement* e : second->getElements())
        surface->addElement(new BrelmMeshElement(
            TRIANGLE, {ids[e->getNodeIds()[0]], ids[e->getNodeIds()[1]], ids[e->getNodeIds()[2]]}));
    // A cubic root, so that cell faces fall on the cubes' faces.
    ShapelessSolid solid(BrelmPoint3D(0, 0, 0), BrelmPoint3D(4, 4, 4));
    std::unique_ptr<OctreeNode> root(
        probe.buildOctreeWrapper(&solid, BrelmBoundingBox(0, 0, 0, 4, 4, 4), 6, 0.25, surface.get()));
    ASSERT_TRUE(root);
    const BrelmBoundingBox cubes[2] = {BrelmBoundingBox(0, 0, 0, 1, 1, 1), BrelmBoundingBox(2, 0, 0, 3, 1, 1)};
    double inside = 0.0;
    for (const OctreeNode* leaf : leavesOf(root.get())) {
        EXPECT_TRUE(leaf->bounds.intersects(cubes[0], 1e-9) || leaf->bounds.intersects(cubes[1], 1e-9))
            << "leaf centred at " << leaf->bounds.getCenter().getX();
        const BrelmPoint3D c = leaf->bounds.getCenter();
        if (cubes[0].contains(c, 0.0) || cubes[1].contains(c, 0.0))
            inside += boxVolume(leaf->bounds);
    }
    EXPECT_NEAR(inside, 2.0, 1e-12);

    const auto entry = probe.getSurfaceMeshCacheEntry(surface.get());
    ASSERT_TRUE(entry);
    const struct {
        BrelmBoundingBox box;
        int expected;
    } cells[] = {{BrelmBoundingBox(1.25, 0.25, 0.25, 1.75, 0.75, 0.75), -1},
                 {BrelmBoundingBox(1.1, 0.1, 0.1, 1.9, 0.9, 0.9), -1},
                 {BrelmBoundingBox(2.25, 0.25, 0.25, 2.75, 0.75, 0.75), 1},
                 // Crossed by a cube's face, no corner inside.
                 {BrelmBoundingBox(1.75, -0.5, -0.5, 2.25, 1.5, 1.5), 0},
                 // Corners in the cubes, centre in the gap.
                 {BrelmBoundingBox(0.5, 0.25, 0.25, 2.5, 0.75, 0.75), 0}};
    for (const auto& c : cells) {
        std::unique_ptr<OctreeNode> node(cell(c.box, 1));
        EXPECT_EQ(probe.classifyOctreeNode(node.get(), nullptr, entry.get(), false), c.expected)
            << c.box.getMinPoint().getX() << " " << c.box.getMaxPoint().getX();
    }
}

TEST(BrelmOctreeBuild, DistanceClassificationOfSphereCells)
{
    OctreeProbe probe;
    AnalyticSphere sphere(1.0);
    const struct {
        BrelmBoundingBox box;
        int expected;
    } cells[] = {{BrelmBoundingBox(-0.25, -0.25, -0.25, 0.25, 0.25, 0.25), 1},
                 {BrelmBoundingBox(0.75, -0.25, -0.25, 1.25, 0.25, 0.25), 0},
                 {BrelmBoundingBox(2, 2, 2, 2.5, 2.5, 2.5), -1}};
    for (const auto& c : cells) {
        std::unique_ptr<OctreeNode> node(cell(c.box, 1));
        EXPECT_EQ(probe.classifyOctreeNode(node.get(), &sphere, nullptr, true), c.expected);
    }
}

TEST(BrelmOctreeBuild, RefusalsAndLimits)
{
    OctreeProbe probe;
    AnalyticSphere sphere(1.0);
    EXPECT_EQ(probe.buildOctreeWrapper(nullptr, BrelmBoundingBox(0, 0, 0, 1, 1, 1), 4, 0.1, nullptr), nullptr);
    EXPECT_EQ(probe.buildOctreeWrapper(&sphere, BrelmBoundingBox(), 4, 0.1, nullptr), nullptr);
    EXPECT_EQ(probe.buildOctreeWrapper(&sphere, BrelmBoundingBox(0, 0, 0, INFINITY, 1, 1), 4, 0.1, nullptr), nullptr);
    // A root cell far from the ball is outside.
    EXPECT_EQ(probe.buildOctreeWrapper(&sphere, BrelmBoundingBox(5, 5, 5, 6, 6, 6), 4, 0.1, nullptr), nullptr);

    // Depth limit 0: the root is never split, whatever its size.
    setSizes(probe, 0.01, 0.05, 0.1);
    std::unique_ptr<OctreeNode> root(
        probe.buildOctreeWrapper(&sphere, BrelmBoundingBox(-1, -1, -1, 1, 1, 1), 0, 0.01, nullptr));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isLeaf);

    // Leaf subdivision refuses a cell at the depth limit or not larger than the minimum size.
    std::unique_ptr<OctreeNode> node(cell(BrelmBoundingBox(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5), 2));
    EXPECT_FALSE(probe.subdivideLeafNode(node.get(), &sphere, nullptr, true, 2, 0.1));
    EXPECT_FALSE(probe.subdivideLeafNode(node.get(), &sphere, nullptr, true, 6, 1.0));
    EXPECT_TRUE(node->isLeaf);
    EXPECT_TRUE(probe.subdivideLeafNode(node.get(), &sphere, nullptr, true, 6, 0.1));
    EXPECT_FALSE(node->isLeaf);
    for (const OctreeNode* child : node->children) {
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->level, 3);
    }
    // Every child outside: the cell stays a leaf with empty slots.
    std::unique_ptr<OctreeNode> away(cell(BrelmBoundingBox(4, 4, 4, 5, 5, 5), 1));
    EXPECT_FALSE(probe.subdivideLeafNode(away.get(), &sphere, nullptr, true, 6, 0.1));
    EXPECT_TRUE(away->isLeaf);
}

TEST(BrelmOctreeBuild, OblongRootKeepsItsProportions)
{
    OctreeProbe probe;
    setSizes(probe, 0.1, 0.5, 1.0);
    ShapelessSolid solid(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 1, 1));
    std::unique_ptr<OctreeNode> root(probe.buildOctreeWrapper(&solid, BrelmBoundingBox(0, 0, 0, 2, 1, 1), 6, 0.1, nullptr));
    ASSERT_TRUE(root);
    const std::vector<OctreeNode*> leaves = leavesOf(root.get());
    // Cell size is the smallest extent: the root's 1 exceeds the target, its children's 0.5
    // does not. The cells stay 2:1:1.
    ASSERT_EQ(leaves.size(), 8u);
    for (const OctreeNode* leaf : leaves) {
        EXPECT_DOUBLE_EQ(leaf->bounds.getSize().x(), 1.0);
        EXPECT_DOUBLE_EQ(leaf->bounds.getSize().y(), 0.5);
        EXPECT_DOUBLE_EQ(leaf->bounds.getSize().z(), 0.5);
    }
    // Neighbour probes step by the extent along x: from a leaf's centre, one step in y or z
    // leaves the root.
    EXPECT_EQ(probe.getNodeNeighbors(leaves[0], root.get()).size(), 1u);
}

TEST(BrelmOctreeBuild, NeighboursCornersAndWalks)
{
    OctreeProbe probe;
    std::unique_ptr<OctreeNode> single(cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 0));
    EXPECT_TRUE(probe.getNodeNeighbors(single.get(), single.get()).empty());
    EXPECT_TRUE(probe.getNodeNeighbors(nullptr, single.get()).empty());

    // Root split once, child 0 split again: a fine leaf next to coarse ones.
    std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 0));
    split(root.get());
    split(root->children[0]);
    OctreeNode* fine = root->children[0]->children[1]; // [0.5,1] x [0,0.5] x [0,0.5]
    OctreeNode* coarse = root->children[1];            // [1,2] x [0,1] x [0,1]
    const std::vector<OctreeNode*> around = probe.getNodeNeighbors(fine, root.get());
    // The +x probes: (1.25, y, z) for y, z in {-0.25, 0.25, 0.75} inside the root: four land
    // in the coarse leaf.
    EXPECT_EQ(std::count(around.begin(), around.end(), coarse), 4);
    EXPECT_TRUE(probe.isHangingNode(fine, around));

    const std::array<BrelmPoint3D, 8> corners = probe.getOctreeNodeVertices(coarse);
    const double expected[8][3] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(corners[i].isEqual(BrelmPoint3D(expected[i][0], expected[i][1], expected[i][2]), 1e-12)) << i;
    for (const BrelmPoint3D& p : probe.getOctreeNodeVertices(nullptr))
        EXPECT_TRUE(p.isEqual(BrelmPoint3D(), 1e-12));
    std::array<BrelmPoint3D, 8> cube;
    std::array<int, 8> ids{};
    EXPECT_FALSE(probe.extractOctreeCube(nullptr, cube, ids, 10));
    EXPECT_TRUE(probe.extractOctreeCube(coarse, cube, ids, 10));
    EXPECT_EQ(ids, (std::array<int, 8>{10, 11, 12, 13, 14, 15, 16, 17}));

    // Pre-order over inner nodes and leaves; leaves in depth-first order.
    std::vector<OctreeNode*> visited;
    probe.traverseOctree(root.get(), [&](OctreeNode* n) { visited.push_back(n); });
    ASSERT_EQ(visited.size(), 17u);
    EXPECT_EQ(visited[0], root.get());
    EXPECT_EQ(visited[1], root->children[0]);
    EXPECT_EQ(visited[2], root->children[0]->children[0]);
    EXPECT_EQ(visited[10], root->children[1]);
    std::vector<OctreeNode*> leaves;
    probe.collectLeafNodes(root.get(), leaves);
    EXPECT_EQ(leaves, leavesOf(root.get()));
    EXPECT_EQ(leaves.size(), 15u);

    const BrelmOctreeTetrahedralizor::OctreeAnalysis a = probe.analyzeOctreeStructure(root.get());
    EXPECT_EQ(a.totalNodes, 17);
    EXPECT_EQ(a.leafNodes, 15);
    EXPECT_EQ(a.maxDepth, 2);
    EXPECT_EQ(a.nodesPerLevel, (std::vector<int>{1, 8, 8}));
    // The seven coarse leaves touch fine ones; so do the fine leaves except the one in the
    // root's corner, whose probes all stay in its parent.
    EXPECT_EQ(a.hangingNodes, 14);

    const BrelmOctreeTetrahedralizor::OctreeAnalysis one = probe.analyzeOctreeStructure(single.get());
    EXPECT_EQ(one.totalNodes, 1);
    EXPECT_EQ(one.leafNodes, 1);
    EXPECT_EQ(one.maxDepth, 0);
    EXPECT_EQ(one.nodesPerLevel, std::vector<int>{1});
    EXPECT_EQ(one.hangingNodes, 0);
}

TEST(BrelmOctreeBuild, ConsistencyTexts)
{
    OctreeProbe probe;
    const auto none = probe.validateOctreeConsistency(nullptr);
    EXPECT_FALSE(none.first);
    EXPECT_EQ(none.second, std::vector<std::string>{"Null root node"});

    std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 0));
    split(root.get());
    root->children[2]->level = 2;
    root->children[5]->bounds = BrelmBoundingBox(5, 5, 5, 6, 6, 6);
    const auto found = probe.validateOctreeConsistency(root.get());
    EXPECT_FALSE(found.first);
    EXPECT_EQ(found.second, (std::vector<std::string>{"Level inconsistency at node level 0",
                                                      "Child node bounds inconsistency at level 0"}));
}

TEST(BrelmOctreeBuild, BalancingSplitsTheCoarserSide)
{
    // A leaf three levels finer than its neighbours: balancing splits the coarse ones until
    // neighbours differ by one level at most.
    OctreeProbe probe;
    std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 8, 8, 8), 0));
    split(root.get());
    split(root->children[0]);
    split(root->children[0]->children[7]);
    split(root->children[0]->children[7]->children[7]);
    ShapelessSolid solid(BrelmPoint3D(0, 0, 0), BrelmPoint3D(8, 8, 8));
    EXPECT_FALSE(balanced(probe, root.get()));
    probe.applyTwoToOneBalancing(root.get(), &solid, nullptr, 6, 0.01);
    EXPECT_TRUE(balanced(probe, root.get()));
    EXPECT_NEAR(leafVolume(root.get()), 512.0, 1e-9);
    EXPECT_TRUE(probe.validateOctreeConsistency(root.get()).first);
    EXPECT_FALSE(probe.enforceNeighborBalance(nullptr, root.get(), 1, &solid, nullptr, false, 6, 0.01));
}

TEST(BrelmOctreeBuild, SurfaceCacheEntriesLiveWhileHeld)
{
    std::unique_ptr<BrelmMesh> surface(boxSurface(BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 1, 1)));
    EXPECT_EQ(OctreeProbe::getSurfaceMeshCacheEntry(nullptr), nullptr);
    auto first = OctreeProbe::getSurfaceMeshCacheEntry(surface.get());
    auto second = OctreeProbe::getSurfaceMeshCacheEntry(surface.get());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->triangles.size(), 12u);
    first.reset();
    second.reset();

    // Once let go, the mesh is read afresh: a quadrilateral adds two triangles, an element
    // naming a missing node none.
    const int a = surface->addNode(new BrelmMeshNode(BrelmPoint3D(0, 0, 2)));
    const int b = surface->addNode(new BrelmMeshNode(BrelmPoint3D(1, 0, 2)));
    const int c = surface->addNode(new BrelmMeshNode(BrelmPoint3D(1, 1, 2)));
    const int d = surface->addNode(new BrelmMeshNode(BrelmPoint3D(0, 1, 2)));
    surface->addElement(new BrelmMeshElement(QUADRILATERAL, {a, b, c, d}));
    surface->addElement(new BrelmMeshElement(TRIANGLE, {a, b, 99999}));
    const auto renewed = OctreeProbe::getSurfaceMeshCacheEntry(surface.get());
    EXPECT_EQ(renewed->triangles.size(), 14u);
    EXPECT_DOUBLE_EQ(renewed->bounds.getMaxPoint().getZ(), 2.0);
}

} // namespace test_BrelmOctreeBuild_cpp
