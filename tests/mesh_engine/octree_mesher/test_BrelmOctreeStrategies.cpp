/*
 * Checks the octree tetrahedraliser's cube decomposition paths through OctreeProbe. The paths are
 * vertex welding by geometry tolerance, direct decomposition of single leaves, neighbouring leaves
 * and uniform trees under each method, and splitting into eight sub-cubes. Parallel decomposition,
 * hanging-leaf detection and processing, shared-interface classification, transition elements and
 * the guards on inserting elements are covered too. The weld map lasts across calls on one
 * tetrahedraliser, so each generated mesh gets a fresh probe. Meshes are judged by node and
 * element counts and by the support helpers conformsInside and census.
 */
#include "OctreeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace test_BrelmOctreeStrategies_cpp {

using namespace octree_test;

namespace {

// Starts from the DIRECT defaults, sets the cube method and turns off constraint recovery, so the
// counts come from decomposition alone.
BrelmOctreeTetrahedralParameters withMethod(int method)
{
    BrelmOctreeTetrahedralParameters p = BrelmOctreeTetrahedralizor::getDefaultParameters(DIRECT);
    p.decompositionMethod = method;
    p.enableConstraintRecovery = false;
    return p;
}

} // namespace

TEST(BrelmOctreeStrategies, WeldingKeysFollowTheGeometryTolerance)
{
    struct Case {
        double tolerance;
        BrelmPoint3D a, b;
        bool shared;
    };
    // With tolerance 1e-6, a gap of 1e-7 welds but 1.3e-7 does not. With tolerance 0.0, a gap of
    // 4e-7 welds but 6e-7 does not, so a zero tolerance still leaves a finite key size. The last
    // case repeats a point with a negative coordinate.
    const Case cases[] = {
        {1e-6, BrelmPoint3D(1, 0, 0), BrelmPoint3D(1.0000001, 0, 0), true},
        {1e-6, BrelmPoint3D(1, 0, 0), BrelmPoint3D(1.00000013, 0, 0), false},
        {0.0, BrelmPoint3D(0, 0, 0), BrelmPoint3D(0.0000004, 0, 0), true},
        {0.0, BrelmPoint3D(0, 0, 0), BrelmPoint3D(0.0000006, 0, 0), false},
        {1e-6, BrelmPoint3D(1, 0, -1), BrelmPoint3D(1, 0, -1), true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh probe, so points welded in an earlier case cannot stay in its
        // map.
        OctreeProbe probe;
        // addVertexToMesh reads the tolerance from the probe's stored parameters.
        probe.storedParameters().geometryTolerance = c.tolerance;
        BrelmMesh mesh;
        const int first = probe.addVertexToMesh(c.a, &mesh);
        const int second = probe.addVertexToMesh(c.b, &mesh);
        // The x coordinate is streamed to name the failing case.
        EXPECT_EQ(first == second, c.shared) << c.b.getX();
        EXPECT_EQ(mesh.getNodeCount(), c.shared ? 1 : 2);
        // The node sits at the first point welded, exactly.
        EXPECT_TRUE(mesh.getNode(first)->getPosition().isEqual(c.a, 1e-12));
    }
    OctreeProbe probe;
    // A null mesh gives -1.
    EXPECT_EQ(probe.addVertexToMesh(BrelmPoint3D(), nullptr), -1);
}

TEST(BrelmOctreeStrategies, LeavesShareTheirCornerNodes)
{
    for (int method : {ADAPTIVE, DIAGONAL_SPLIT}) {
        // The weld map belongs to one generation: a fresh tetrahedraliser per mesh.
        OctreeProbe probe;
        std::unique_ptr<OctreeNode> leaf(cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 0));
        BrelmMesh mesh;
        // One unit leaf gives 6 tetrahedra on 8 shared corners under both methods.
        EXPECT_TRUE(probe.processDirectDecomposition(leaf.get(), &mesh, withMethod(method)));
        EXPECT_EQ(mesh.getNodeCount(), 8);
        EXPECT_EQ(mesh.getElementCount(), 6);
    }
    // Two equal leaves sharing a face: 12 nodes, not 16.
    std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 2, 1, 1), 0));
    // The root is marked as an inner node, so its two children are decomposed, and the four
    // corners of their common face weld to one node each: 16 - 4 = 12.
    root->isLeaf = false;
    root->children[0] = cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 1);
    root->children[1] = cell(BrelmBoundingBox(1, 0, 0, 2, 1, 1), 1);
    OctreeProbe probe;
    BrelmMesh mesh;
    EXPECT_TRUE(probe.processDirectDecomposition(root.get(), &mesh, withMethod(DIAGONAL_SPLIT)));
    EXPECT_EQ(mesh.getNodeCount(), 12);
    EXPECT_TRUE(conformsInside(mesh, root->bounds));

    // A null tree or a null mesh is refused.
    EXPECT_FALSE(probe.processDirectDecomposition(nullptr, &mesh, withMethod(1)));
    EXPECT_FALSE(probe.processDirectDecomposition(root.get(), nullptr, withMethod(1)));
    EXPECT_EQ(probe.processStandardCube(root.get(), &mesh, withMethod(1)), 0); // not a leaf
    // A null node yields no tetrahedra.
    EXPECT_EQ(probe.subdivideNodeToSubcubes(nullptr, &mesh, withMethod(1), KUHN_TRIANGULATION), 0);
}

TEST(BrelmOctreeStrategies, UniformTreesGiveConformingMeshesUnderEveryMethod)
{
    const BrelmBoundingBox box(0, 0, 0, 2, 2, 2);
    // Depth 2 over a box of edge 2 gives 64 leaves of edge 0.5, hence 64 times the per-cube count
    // below.
    std::unique_ptr<OctreeNode> root(uniformTree(box, 2));
    for (int method : {CENTER_SPLIT, DIAGONAL_SPLIT, KUHN_TRIANGULATION, DELAUNAY_OPTIMAL, ADAPTIVE}) {
        OctreeProbe probe;
        BrelmMesh mesh;
        ASSERT_TRUE(probe.processDirectDecomposition(root.get(), &mesh, withMethod(method))) << method;
        // Delaunay-optimal cells may go either way on a cube (ties by rounding).
        if (method != DELAUNAY_OPTIMAL)
            EXPECT_EQ(mesh.getElementCount(),
                      64 * BrelmOctreeTetUtils::getExpectedTetrahedraCount(static_cast<BrelmCubeDecompositionMethod>(method)))
                << method;
        EXPECT_TRUE(conformsInside(mesh, box)) << method;
        const TetrahedronCensus c = census(mesh);
        // Every tetrahedron is positively oriented, and the volumes add up to the box's 2 × 2 × 2
        // = 8.
        EXPECT_EQ(c.positive, c.tetrahedra) << method;
        EXPECT_NEAR(c.volume, 8.0, 1e-12) << method;
    }
}

TEST(BrelmOctreeStrategies, EightSubcubes)
{
    OctreeProbe probe;
    std::unique_ptr<OctreeNode> unit(cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 0));
    BrelmMesh mesh;
    // Eight sub-cubes of 6 Kuhn tetrahedra give 48, and their corners weld into a 3 × 3 × 3 grid
    // of 27 nodes.
    EXPECT_EQ(probe.subdivideNodeToSubcubes(unit.get(), &mesh, withMethod(DIAGONAL_SPLIT), KUHN_TRIANGULATION), 48);
    EXPECT_EQ(mesh.getNodeCount(), 27);
    EXPECT_TRUE(conformsInside(mesh, unit->bounds));
    // ADAPTIVE stands for the parameters' method.
    OctreeProbe other;
    BrelmMesh centred;
    // With CENTER_SPLIT in the parameters the result is 96, which is 12 per sub-cube.
    EXPECT_EQ(other.subdivideNodeToSubcubes(unit.get(), &centred, withMethod(CENTER_SPLIT), ADAPTIVE), 96);
}

TEST(BrelmOctreeStrategies, ParallelRefusalsAndDistinctIds)
{
    std::unique_ptr<OctreeNode> root(uniformTree(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 1));
    OctreeProbe probe;
    BrelmMesh mesh;
    BrelmOctreeTetrahedralParameters p = withMethod(DIAGONAL_SPLIT);
    p.enableParallelProcessing = true;
    p.numThreads = 1;
    // One thread is refused even with parallel processing on, and four threads are refused with it
    // off; neither refusal adds nodes.
    EXPECT_FALSE(probe.processParallelOptimizedDecomposition(root.get(), &mesh, p));
    p.numThreads = 4;
    p.enableParallelProcessing = false;
    EXPECT_FALSE(probe.processParallelOptimizedDecomposition(root.get(), &mesh, p));
    EXPECT_EQ(mesh.getNodeCount(), 0);

    // Three leaves on four threads: the fourth has nothing to do.
    std::unique_ptr<OctreeNode> three(cell(BrelmBoundingBox(0, 0, 0, 3, 1, 1), 0));
    three->isLeaf = false;
    for (int i = 0; i < 3; ++i)
        three->children[static_cast<size_t>(i)] = cell(BrelmBoundingBox(i, 0, 0, i + 1, 1, 1), 1);
    p.enableParallelProcessing = true;
    // Three unit leaves in a row weld into 4 × 2 × 2 = 16 nodes and give 3 × 6 = 18 tetrahedra.
    ASSERT_TRUE(probe.processParallelOptimizedDecomposition(three.get(), &mesh, p));
    EXPECT_EQ(mesh.getNodeCount(), 16);
    EXPECT_EQ(mesh.getElementCount(), 18);
    EXPECT_TRUE(conformsInside(mesh, three->bounds));
    std::set<int> ids;
    for (const BrelmMeshElement* e : mesh.getElements())
        ids.insert(e->getId());
    // The element ids are all distinct, although the elements were made across threads.
    EXPECT_EQ(ids.size(), 18u);
}

TEST(BrelmOctreeStrategies, HangingLeaves)
{
    OctreeProbe probe;
    std::unique_ptr<OctreeNode> single(cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 0));
    std::vector<OctreeNode*> found;
    // A lone leaf has no hanging regions, and a leaf with no neighbours listed is not hanging.
    probe.identifyHangingNodeRegions(single.get(), found);
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(probe.isHangingNode(single.get(), {}));

    std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 0));
    split(root.get());
    split(root->children[0]);
    // After child 0 is split, child 1 is not hanging beside a same-size cell and a null entry, but
    // it is once a finer cell from child 0's split is listed. Child 0 is not hanging against its
    // same-size neighbour.
    EXPECT_FALSE(probe.isHangingNode(root->children[1], {root->children[2], nullptr}));
    EXPECT_TRUE(probe.isHangingNode(root->children[1], {root->children[2], root->children[0]->children[1]}));
    EXPECT_FALSE(probe.isHangingNode(root->children[0], {root->children[1]}));

    // A leading null entry shows that the list is appended to; 14 distinct cells follow it.
    found.assign(1, nullptr);
    probe.identifyHangingNodeRegions(root.get(), found);
    EXPECT_EQ(found.size(), 15u); // appended, not cleared
    EXPECT_EQ(std::set<OctreeNode*>(found.begin() + 1, found.end()).size(), 14u);

    BrelmMesh mesh;
    BrelmOctreeTetrahedralParameters p = withMethod(DIAGONAL_SPLIT);
    p.hangingNodeMethod = 0;
    // Hanging method 0 makes no elements, even from this list.
    EXPECT_EQ(probe.processHangingNodeRegion(found, &mesh, p), 0);
    EXPECT_EQ(mesh.getElementCount(), 0);
    // An empty list yields 0.
    EXPECT_EQ(probe.processHangingNodeRegion({}, &mesh, p), 0);

    // Methods 1, 2 and 4 split into eight sub-cubes, by the centre or by the parameters'
    // method; the adaptive split takes the centre split from an edge of 0.1 on.
    const struct {
        int hangingMethod;
        double edge;
        int tetrahedra;
    } cases[] = {{1, 1.0, 96}, {2, 1.0, 48}, {4, 0.1, 96}, {4, 0.09, 48}};
    for (const auto& c : cases) {
        OctreeProbe fresh;
        std::unique_ptr<OctreeNode> leaf(cell(BrelmBoundingBox(0, 0, 0, c.edge, c.edge, c.edge), 1));
        BrelmMesh pieces;
        p.hangingNodeMethod = c.hangingMethod;
        // The trailing null in the region list adds nothing, so each count is that of the one
        // leaf.
        EXPECT_EQ(fresh.processHangingNodeRegion({leaf.get(), nullptr}, &pieces, p), c.tetrahedra)
            << c.hangingMethod << " " << c.edge;
    }
}

TEST(BrelmOctreeStrategies, SharedInterfaces)
{
    OctreeProbe probe;
    using Interface = BrelmOctreeTetrahedralizor::SharedInterface;
    const struct {
        BrelmBoundingBox first, second;
        int type;
        std::vector<int32_t> corners;
    } cases[] = {
        // Equal boxes across a face of x share their minimum y and z: an edge.
        {BrelmBoundingBox(0, 0, 0, 1, 1, 1), BrelmBoundingBox(1, 0, 0, 2, 1, 1), 2, {0, 1}},
        // An octant of the node matches on every axis: a corner.
        {BrelmBoundingBox(0, 0, 0, 2, 2, 2), BrelmBoundingBox(1, 1, 0, 2, 2, 1), 1, {2}},
        // Only the maximum x agrees: the face x maximum.
        {BrelmBoundingBox(0, 0, 0, 1, 1, 1), BrelmBoundingBox(0.5, 3, 3, 1, 4, 4), 3, {1, 2, 6, 5}},
        {BrelmBoundingBox(0, 0, 0, 1, 1, 1), BrelmBoundingBox(5, 5, 5, 6, 6, 6), 0, {}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<OctreeNode> a(cell(c.first, 0)), b(cell(c.second, 1));
        // Type 0 means no shared interface with empty corner lists, and in every case the node and
        // neighbour corner lists are expected to match.
        const Interface found = probe.findSharedInterface(a.get(), b.get());
        EXPECT_EQ(found.interfaceType, c.type);
        EXPECT_EQ(found.nodeCornerIndices, c.corners);
        EXPECT_EQ(found.neighborCornerIndices, c.corners);
    }
    // Two nulls give type 0.
    EXPECT_EQ(probe.findSharedInterface(nullptr, nullptr).interfaceType, 0);
}

TEST(BrelmOctreeStrategies, TransitionElements)
{
    OctreeProbe probe;
    const BrelmOctreeTetrahedralParameters p = withMethod(DIAGONAL_SPLIT);
    std::unique_ptr<OctreeNode> node(cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 1));
    std::unique_ptr<OctreeNode> far(cell(BrelmBoundingBox(1, 1, 2, 2, 2, 3), 1));
    // The corner arrays of the unit cell and of a cell offset to (1, 1, 2) are shared by the cases
    // below.
    const std::array<BrelmPoint3D, 8> n = probe.getOctreeNodeVertices(node.get());
    const std::array<BrelmPoint3D, 8> m = probe.getOctreeNodeVertices(far.get());
    using Interface = BrelmOctreeTetrahedralizor::SharedInterface;

    // The weld map spans one generation, so each mesh below gets a tetrahedraliser of its own.
    // A corner joins a node corner to a neighbour corner through three tetrahedra.
    {
        OctreeProbe fresh;
        BrelmMesh corner;
        // Interface type 1 joins node corner 0 to neighbour corner 6.
        fresh.createTransitionElementsForInterface(n, m, Interface{1, {0}, {6}}, &corner, p);
        EXPECT_EQ(corner.getElementCount(), 3);
        EXPECT_EQ(corner.getNodeCount(), 6); // both corners and N1, N3, N5, N7
    }

    // Real interfaces of octree cells: the corner and face pieces have a repeated node or no
    // volume, and the edge pyramid has its apex on its base: nothing is added.
    for (const BrelmBoundingBox& box :
         {BrelmBoundingBox(0.5, 0.5, 0, 1, 1, 0.5), BrelmBoundingBox(0.5, 3, 3, 1, 4, 4), BrelmBoundingBox(1, 0, 0, 2, 1, 1)}) {
        OctreeProbe fresh;
        std::unique_ptr<OctreeNode> neighbour(cell(box, 2));
        BrelmMesh mesh;
        fresh.createTransitionElements(node.get(), {neighbour.get(), nullptr}, &mesh, p);
        EXPECT_EQ(mesh.getElementCount(), 0);
    }
    {
        OctreeProbe fresh;
        BrelmMesh faceMesh;
        // Using the cell against itself gives face pieces with no volume, so no element is kept,
        // though their nodes stay in the mesh.
        fresh.createTransitionElementsForInterface(n, n, Interface{3, {1, 2, 6, 5}, {1, 2, 6, 5}}, &faceMesh, p);
        EXPECT_EQ(faceMesh.getElementCount(), 0);
        EXPECT_EQ(faceMesh.getNodeCount(), 5); // four face corners and the face centre
    }

    // Wrong list lengths make nothing.
    {
        OctreeProbe fresh;
        BrelmMesh none;
        // An edge interface with one corner per side and a face interface with three corners are
        // both rejected.
        fresh.createTransitionElementsForInterface(n, m, Interface{2, {0}, {1}}, &none, p);
        fresh.createTransitionElementsForInterface(n, m, Interface{3, {0, 1, 2}, {0, 1, 2}}, &none, p);
        EXPECT_EQ(none.getElementCount(), 0);
    }

    // Element insertion: refusals and a proper pyramid.
    BrelmMesh mesh;
    int ids[5];
    const BrelmPoint3D points[5] = {BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(1, 1, 0),
                                    BrelmPoint3D(0, 1, 0), BrelmPoint3D(0.5, 0.5, 1)};
    for (int i = 0; i < 5; ++i)
        ids[i] = mesh.addNode(new BrelmMeshNode(points[i]));
    // A null mesh, a repeated node and four coplanar nodes each give -1, while distinct base
    // corners with the apex give a tetrahedron.
    EXPECT_EQ(probe.addTetrahedronToMesh(ids[0], ids[1], ids[2], ids[3], nullptr), -1);
    EXPECT_EQ(probe.addTetrahedronToMesh(ids[0], ids[1], ids[1], ids[4], &mesh), -1);
    EXPECT_EQ(probe.addTetrahedronToMesh(ids[0], ids[1], ids[2], ids[3], &mesh), -1); // flat
    const int tetrahedron = probe.addTetrahedronToMesh(ids[0], ids[1], ids[2], ids[4], &mesh);
    EXPECT_GE(tetrahedron, 0);
    EXPECT_EQ(mesh.getElement(tetrahedron)->getType(), TETRAHEDRON);
    const int pyramid = probe.addPyramidToMesh(ids[0], ids[1], ids[2], ids[3], ids[4], &mesh);
    ASSERT_GE(pyramid, 0);
    // The pyramid keeps its base and apex ids in the order given.
    EXPECT_EQ(mesh.getElement(pyramid)->getNodeIds(), (std::vector<int>{ids[0], ids[1], ids[2], ids[3], ids[4]}));
    const int onBase = mesh.addNode(new BrelmMeshNode(BrelmPoint3D(0.5, 0, 0)));
    // An apex on the base plane, here (0.5, 0, 0), is refused, as is a null mesh.
    EXPECT_EQ(probe.addPyramidToMesh(ids[0], ids[1], ids[2], ids[3], onBase, &mesh), -1);
    EXPECT_EQ(probe.addPyramidToMesh(ids[0], ids[1], ids[2], ids[3], ids[4], nullptr), -1);
}

} // namespace test_BrelmOctreeStrategies_cpp
