/*
 * Tests the BrelmMeshUtils helpers that merge several meshes into one, split a mesh into slabs
 * along x, flatten a mesh into arrays for display, and print statistics. square builds a unit
 * square of two triangles whose ids start at a given value, so two squares can clash on ids while
 * sharing an edge in space. Merging welds nodes closer than the tolerance, skips null inputs and
 * keeps boundary ids of different inputs apart. Merge and split both return new meshes owned by
 * the caller, and these hold no references into their source.
 */
#include "BrelmMesh.h"
#include "BrelmMeshTestBuilders.h"
#include "BrelmMeshUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_BrelmMeshUtilsMeshes_cpp {

using namespace brelm_test;

namespace {

// A unit square of two triangles with its lower-left corner at (x, 0, 0).
BrelmMesh* square(double x, int firstNodeId)
{
    // The mesh is allocated with new and returned raw, so the caller must delete it; the tests
    // wrap it in unique_ptr.
    auto* mesh = new BrelmMesh;
    const int n = firstNodeId;
    addNodes(*mesh, {{n, x, 0, 0}, {n + 1, x + 1, 0, 0}, {n + 2, x + 1, 1, 0}, {n + 3, x, 1, 0}});
    addElements(*mesh, {{n, TRIANGLE, {n, n + 1, n + 2}}, {n + 1, TRIANGLE, {n, n + 2, n + 3}}});
    // Only the first triangle gets material 3, so a merge test can check that materials follow
    // their elements.
    mesh->getElement(n)->setMaterialId(3);
    return mesh;
}

TEST(BrelmMeshUtilsMerge, WeldsSharedNodesAndRenumbersBoundaries)
{
    std::unique_ptr<BrelmMesh> a(square(0, 1));
    std::unique_ptr<BrelmMesh> b(square(1, 1)); // same identifiers, shares the edge x = 1
    a->addBoundaryNode(1, 3);
    b->addBoundaryNode(2, 3);

    // The null entry is skipped. Welding with tolerance 1e-6 joins the two nodes on x = 1, so 8 −
    // 2 = 6 nodes remain.
    std::unique_ptr<BrelmMesh> merged(BrelmMeshUtils::mergeMeshes({a.get(), nullptr, b.get()}, 1e-6));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->getNodeCount(), 6);
    EXPECT_EQ(merged->getElementCount(), 4);
    // Both inputs used boundary id 3; b's arrives as 2003, so the two sets stay distinct in the
    // merged mesh.
    EXPECT_EQ(merged->getAllBoundaryIds(), (std::set<int>{3, 2003}));
    EXPECT_TRUE(merged->validateMesh());
    // Element index 2 is b's first triangle, which must keep material 3 after the merge.
    EXPECT_EQ(merged->getElements()[2]->getMaterialId(), 3);

    // A tolerance of 0 welds nothing, so all 8 nodes are kept.
    std::unique_ptr<BrelmMesh> apart(BrelmMeshUtils::mergeMeshes({a.get(), b.get()}, 0.0));
    EXPECT_EQ(apart->getNodeCount(), 8);

    // An empty list and a list of only null entries both give nullptr rather than an empty mesh.
    EXPECT_EQ(BrelmMeshUtils::mergeMeshes({}, 1.0), nullptr);
    EXPECT_EQ(BrelmMeshUtils::mergeMeshes({nullptr}, 1.0), nullptr);
    std::unique_ptr<BrelmMesh> copy(BrelmMeshUtils::mergeMeshes({a.get()}, 1.0));
    ASSERT_TRUE(copy);
    // Merging a single mesh keeps its node ids; the checks also show that it carries over no
    // boundary ids.
    EXPECT_EQ(copy->getNode(4)->getId(), 4);
    EXPECT_TRUE(copy->getAllBoundaryIds().empty());
}

TEST(BrelmMeshUtilsMerge, CopiesOutliveTheirSource)
{
    std::unique_ptr<BrelmMesh> source(square(0, 1));
    source->buildEdges();
    source->buildConnectivity();
    ASSERT_GT(source->getNode(1)->getDegree(), 0);
    std::unique_ptr<BrelmMesh> copy(BrelmMeshUtils::mergeMeshes({source.get()}, 0.0));
    std::vector<BrelmMesh*> parts = BrelmMeshUtils::splitMesh(source.get(), 1);
    // Deleting the source must leave the copy and the split part without neighbour or adjacency
    // links into it; connectivity has to be rebuilt on the copy.
    source.reset();
    EXPECT_TRUE(copy->getNode(1)->getNeighborNodes().empty());
    EXPECT_TRUE(parts[0]->getNode(1)->getAdjacentElements().empty());
    copy->buildEdges();
    copy->buildConnectivity();
    // In the square, node 1 is joined to nodes 2, 3 and 4 by the diagonal split, so the rebuilt
    // copy gives it 3 neighbours.
    EXPECT_EQ(copy->getNode(1)->getNeighborNodeIds().size(), 3u);
    delete parts[0];
}

TEST(BrelmMeshUtilsSplit, SlabsAlongX)
{
    std::unique_ptr<BrelmMesh> a(square(0, 1));
    std::unique_ptr<BrelmMesh> b(square(1, 1));
    std::unique_ptr<BrelmMesh> strip(BrelmMeshUtils::mergeMeshes({a.get(), b.get()}, 1e-6));
    // getNodes()[1] is the merged node at (1, 0, 0), which lies on the cut between the two slabs.
    const int boundaryNode = strip->getNodes()[1]->getId(); // at (1, 0, 0)
    strip->addBoundaryNode(boundaryNode, 5);

    // The strip spans x from 0 to 2, so two slabs each receive one square's two triangles and four
    // nodes.
    std::vector<BrelmMesh*> parts = BrelmMeshUtils::splitMesh(strip.get(), 2);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->getElementCount(), 2);
    EXPECT_EQ(parts[1]->getElementCount(), 2);
    EXPECT_EQ(parts[0]->getNodeCount(), 4);
    EXPECT_EQ(parts[1]->getNodeCount(), 4);
    // The node on the cut is copied into both parts with its identifier.
    EXPECT_EQ(parts[0]->getBoundaryNodes(5), std::vector<int>{boundaryNode});
    EXPECT_EQ(parts[1]->getBoundaryNodes(5), std::vector<int>{boundaryNode});
    for (BrelmMesh* part : parts) {
        EXPECT_TRUE(part->validateMesh());
        delete part;
    }

    BrelmMesh flat;
    addNodes(flat, {{1, 2, 0, 0}, {2, 2, 1, 0}, {3, 2, 0, 1}});
    // All nodes lie at x = 2, so the mesh has no width along x. Every element goes to the first
    // slab and the other slabs stay empty.
    addElements(flat, {{1, TRIANGLE, {1, 2, 3}}, {2, TRIANGLE, {1, 3, 2}}});
    parts = BrelmMeshUtils::splitMesh(&flat, 3);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->getElementCount(), 2);
    EXPECT_EQ(parts[1]->getElementCount(), 0);
    EXPECT_EQ(parts[2]->getElementCount(), 0);
    for (BrelmMesh* part : parts)
        delete part;

    parts = BrelmMeshUtils::splitMesh(&flat, 1);
    ASSERT_EQ(parts.size(), 1u);
    // A single part keeps the original element ids.
    EXPECT_EQ(parts[0]->getElement(2)->getId(), 2);
    delete parts[0];

    // A null mesh, a part count of 0 and an empty mesh each give an empty vector, so there is
    // nothing for the caller to delete.
    EXPECT_TRUE(BrelmMeshUtils::splitMesh(nullptr, 2).empty());
    EXPECT_TRUE(BrelmMeshUtils::splitMesh(&flat, 0).empty());
    BrelmMesh empty;
    EXPECT_TRUE(BrelmMeshUtils::splitMesh(&empty, 2).empty());
}

TEST(BrelmMeshUtilsVisualization, ArraysPerElementKind)
{
    BrelmMesh tet;
    addNodes(tet, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}});
    addElements(tet, {{1, TETRAHEDRON, {1, 2, 3, 4}}});
    const auto data = BrelmMeshUtils::extractVisualizationData(&tet, ASPECT_RATIO);
    // There are 4 vertices × 3 coordinates = 12 values, and 4 faces × 3 indices = 12 triangle
    // indices.
    EXPECT_EQ(data.vertices.size(), 12u);
    EXPECT_EQ(data.triangleIndices.size(), 12u);
    // Indices are positions in the vertex array, not node ids.
    EXPECT_EQ(data.tetrahedronIndices, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(data.qualityValues.size(), 5u);

    std::unique_ptr<BrelmMesh> quad(new BrelmMesh);
    addNodes(*quad, {{10, 0, 0, 0}, {11, 1, 0, 0}, {12, 1, 1, 0}, {13, 0, 1, 0}, {14, 5, 5, 5}, {15, 6, 5, 5}});
    addElements(*quad, {{1, QUADRILATERAL, {10, 11, 12, 13}}, {2, PRISM, {10, 11, 12, 13, 14, 15}},
                        {3, TRIANGLE, {10, 11, 99}}});
    const auto q = BrelmMeshUtils::extractVisualizationData(quad.get(), ASPECT_RATIO);
    // Nodes 10 to 13 become indices 0 to 3, and the quadrilateral is split along 0-2 into two
    // triangles. The prism and the triangle that refers to the missing node 99 add no triangles.
    EXPECT_EQ(q.triangleIndices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(q.qualityValues, (std::vector<double>{1.0, 1.0}));

    // A null mesh gives empty arrays.
    const auto none = BrelmMeshUtils::extractVisualizationData(nullptr, ASPECT_RATIO);
    EXPECT_TRUE(none.vertices.empty());
}

TEST(BrelmMeshUtilsPrint, StatisticsReport)
{
    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 2, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}});
    testing::internal::CaptureStdout();
    BrelmMeshUtils::printMeshStatistics(&mesh);
    // A null mesh prints nothing, so the captured text holds only one report.
    BrelmMeshUtils::printMeshStatistics(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Mesh Statistics:\n  Nodes: 3\n  Elements: 1\n    Triangles: 1\n    Quadrilaterals: 0\n"
              "    Tetrahedra: 0\n    Hexahedra: 0\n    Prisms: 0\n    Pyramids: 0\n  Quality:\n"
              "    Min: 0.447214\n    Max: 0.447214\n    Average: 0.447214\n");
}

} // namespace

} // namespace test_BrelmMeshUtilsMeshes_cpp
