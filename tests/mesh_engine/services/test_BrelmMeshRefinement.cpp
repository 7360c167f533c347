/*
 * Covers mesh refinement, coarsening, validation and statistics on small hand-built meshes.
 * Refinement splits triangles, quadrilaterals and tetrahedra. Neighbouring elements share one
 * midpoint per edge whether or not edge objects were built beforehand, and the children keep a
 * positive orientation. Coarsening removes a poorly shaped element and welds its nearly coincident
 * nodes into one kept node. That node is moved by a degree-weighted average only when connectivity
 * has been built, and every element that referred to a removed node is renumbered. The validation
 * and statistics tests pin down issue texts, the starting values reported for an empty mesh, and
 * how per-element values are aggregated.
 */
#include "BrelmMesh.h"
#include "BrelmMeshTestBuilders.h"
#include "BrelmMeshUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace test_BrelmMeshRefinement_cpp {

using namespace brelm_test;

namespace {

// Ids are collected in the order getElements yields them, so comparisons also check element order.
std::vector<int> elementIds(const BrelmMesh& mesh)
{
    std::vector<int> ids;
    for (const BrelmMeshElement* e : mesh.getElements())
        ids.push_back(e->getId());
    return ids;
}

// Dereferences the node without a check, so callers must pass an id that exists in the mesh.
BrelmPoint3D position(const BrelmMesh& mesh, int id)
{
    return mesh.getNode(id)->getPosition();
}

TEST(BrelmMeshRefinement, OneTriangleKeepsItsOrientation)
{
    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}});
    // No edges exist before refinement; the 9 checked afterwards show that refineElements builds
    // them itself.
    ASSERT_EQ(mesh.getEdgeCount(), 0);

    ASSERT_TRUE(mesh.refineElements({1}));
    // There are 3 corners plus one midpoint per edge, giving 6 nodes; the parent is replaced by 4
    // children.
    EXPECT_EQ(mesh.getNodeCount(), 6);
    EXPECT_EQ(mesh.getElementCount(), 4);
    EXPECT_EQ(mesh.getEdgeCount(), 9);
    EXPECT_EQ(mesh.getElement(1), nullptr);

    // Midpoint ids 4, 5 and 6 follow the edge order 1-2, 2-3, 3-1.
    EXPECT_TRUE(position(mesh, 4).isEqual(BrelmPoint3D(0.5, 0, 0), 1e-15));
    EXPECT_TRUE(position(mesh, 5).isEqual(BrelmPoint3D(0.5, 0.5, 0), 1e-15));
    EXPECT_TRUE(position(mesh, 6).isEqual(BrelmPoint3D(0, 0.5, 0), 1e-15));

    // The children get ids 2 to 5. The centre triangle of the three midpoints comes first, then
    // one triangle per corner listed from that corner, so each child winds the same way as the
    // parent.
    const std::vector<std::vector<int>> expected = {{4, 5, 6}, {1, 4, 6}, {2, 5, 4}, {3, 6, 5}};
    for (int i = 0; i < 4; ++i) {
        const BrelmMeshElement* child = mesh.getElement(2 + i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->getNodeIds(), expected[static_cast<size_t>(i)]);
        EXPECT_GT(orientation(mesh, *child), 0.0);
    }
}

TEST(BrelmMeshRefinement, NeighboursShareTheirMidpoint)
{
    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 1, 1, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}, {2, TRIANGLE, {2, 4, 3}}});
    mesh.getElement(2)->setMaterialId(7);
    // Id 1 appears twice but is refined once. The shared edge 2-3 gets a single midpoint, so there
    // are 4 corners and 5 distinct edges, giving 9 nodes.
    ASSERT_TRUE(mesh.refineElements({1, 2, 1}));
    EXPECT_EQ(mesh.getNodeCount(), 9);
    EXPECT_EQ(mesh.getElementCount(), 8);
    // A conforming refined patch: 8 triangles on 9 nodes have 16 edges.
    EXPECT_EQ(mesh.getEdgeCount(), 16);
    EXPECT_TRUE(mesh.validateEdgeTopology());
    int material = 0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        EXPECT_GT(orientation(mesh, *e), 0.0);
        // Children inherit their parent's material, so element 2 with material 7 yields exactly
        // four children with material 7.
        material += e->getMaterialId() == 7 ? 1 : 0;
    }
    EXPECT_EQ(material, 4);
}

TEST(BrelmMeshRefinement, BuiltAndStaleEdgesGiveTheSameConformingResult)
{
    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 1, 1, 0}, {5, 2, 1, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}, {2, TRIANGLE, {2, 4, 3}}});
    mesh.buildEdges();
    // Element 3 is added after buildEdges, so refinement must still find the midpoint of 2-4,
    // which element 2 shares, without a prebuilt edge for it.
    addElements(mesh, {{3, TRIANGLE, {2, 5, 4}}}); // its segments have no edge objects yet
    ASSERT_TRUE(mesh.refineElements({1, 2, 3}));
    // 5 corners + 7 distinct segments.
    EXPECT_EQ(mesh.getNodeCount(), 12);
    // Each of the three triangles becomes four children, giving 12 elements.
    EXPECT_EQ(mesh.getElementCount(), 12);
    EXPECT_TRUE(mesh.validateEdgeTopology());
    for (const BrelmMeshElement* e : mesh.getElements())
        EXPECT_GT(orientation(mesh, *e), 0.0);
}

TEST(BrelmMeshRefinement, QuadrilateralAndTetrahedron)
{
    BrelmMesh quad;
    addNodes(quad, {{1, 0, 0, 0}, {2, 2, 0, 0}, {3, 2, 2, 0}, {4, 0, 2, 0}});
    addElements(quad, {{1, QUADRILATERAL, {1, 2, 3, 4}}});
    ASSERT_TRUE(quad.refineElements({1}));
    // There are 4 corners, 4 edge midpoints and a centre, giving 9 nodes and 4 quadrilateral
    // children.
    EXPECT_EQ(quad.getNodeCount(), 9);
    EXPECT_EQ(quad.getElementCount(), 4);
    EXPECT_TRUE(position(quad, 9).isEqual(BrelmPoint3D(1, 1, 0), 1e-15)); // centre made last
    // Child 2 is corner 1, the midpoint of 1-2 (node 5), the centre (node 9) and the midpoint of
    // 4-1 (node 8), keeping the parent's winding.
    EXPECT_EQ(quad.getElement(2)->getNodeIds(), (std::vector<int>{1, 5, 9, 8}));
    for (const BrelmMeshElement* e : quad.getElements())
        EXPECT_GT(orientation(quad, *e), 0.0);

    BrelmMesh tet;
    addNodes(tet, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}});
    addElements(tet, {{1, TETRAHEDRON, {1, 2, 3, 4}}});
    ASSERT_TRUE(tet.refineElements({1}));
    // There are 4 corners plus 6 edge midpoints, giving 10 nodes and 8 children.
    EXPECT_EQ(tet.getNodeCount(), 10);
    ASSERT_EQ(tet.getElementCount(), 8);
    double volume = 0.0;
    for (const BrelmMeshElement* e : tet.getElements()) {
        EXPECT_GT(orientation(tet, *e), 0.0);
        volume += e->calculateVolume(tet.getNodes());
    }
    // The children's volumes must add up to the parent's volume of 1/6.
    EXPECT_NEAR(volume, 1.0 / 6.0, 1e-15);

    BrelmMesh pair;
    addNodes(pair, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}, {5, 0, 0, -1}});
    // The two tetrahedra share face 1-2-3, listed in opposite order so both have positive
    // orientation, and the three shared edges get one midpoint each.
    addElements(pair, {{1, TETRAHEDRON, {1, 2, 3, 4}}, {2, TETRAHEDRON, {1, 3, 2, 5}}});
    ASSERT_TRUE(pair.refineElements({1, 2}));
    EXPECT_EQ(pair.getNodeCount(), 14); // one midpoint on each of the 9 edges
    EXPECT_EQ(pair.getElementCount(), 16);
    for (const BrelmMeshElement* e : pair.getElements())
        EXPECT_GT(orientation(pair, *e), 0.0);
}

TEST(BrelmMeshRefinement, UnsupportedAndMalformedElements)
{
    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0},
                    {5, 0, 0, 1}, {6, 1, 0, 1}, {7, 1, 1, 1}, {8, 0, 1, 1}});
    addElements(mesh, {{1, HEXAHEDRON, {1, 2, 3, 4, 5, 6, 7, 8}}});
    // A hexahedron is not refined, yet the call still reports success and leaves the element and
    // its nodes as they were.
    EXPECT_TRUE(mesh.refineElements({1}));
    EXPECT_EQ(mesh.getNodeCount(), 8);
    EXPECT_EQ(elementIds(mesh), std::vector<int>{1});
    EXPECT_EQ(mesh.getEdgeCount(), 12); // edges are built first
    // An unknown id and an empty list both make the call return false.
    EXPECT_FALSE(mesh.refineElements({99}));
    EXPECT_FALSE(mesh.refineElements({}));

    BrelmMesh mixed;
    addNodes(mixed, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 5, 5, 0}});
    // Element 1 is a triangle with four node ids, so it is malformed.
    addElements(mixed, {{1, TRIANGLE, {1, 2, 3, 4}}, {2, TRIANGLE, {1, 2, 3}}});
    // The call reports failure for malformed element 1, yet triangle 2 is still replaced by its
    // four children, so 1 + 4 = 5 elements remain.
    EXPECT_FALSE(mixed.refineElements({1, 2}));
    EXPECT_NE(mixed.getElement(1), nullptr);
    EXPECT_EQ(mixed.getElement(2), nullptr);
    EXPECT_EQ(mixed.getElementCount(), 5);
}

TEST(BrelmMeshCoarsening, WellShapedAndQuadrilateral)
{
    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 1, 1, 0}, {5, 3, 0, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}, {2, QUADRILATERAL, {2, 5, 4, 3}}});
    // An empty list succeeds and changes nothing. A well-shaped triangle is kept, so the counts
    // stay 2 elements and 5 nodes.
    EXPECT_TRUE(mesh.coarsenElements({}));
    EXPECT_TRUE(mesh.coarsenElements({1}));
    EXPECT_EQ(mesh.getElementCount(), 2);
    EXPECT_EQ(mesh.getNodeCount(), 5);
    // Coarsening the quadrilateral removes it, leaving only element 1.
    EXPECT_TRUE(mesh.coarsenElements({2}));
    EXPECT_EQ(elementIds(mesh), std::vector<int>{1});
}

TEST(BrelmMeshCoarsening, SliverWeldsItsNodesAndKeepsNeighbourOrder)
{
    BrelmMesh mesh;
    // Nodes 2 and 3 are 1e-9 apart, so triangle 1 is a sliver and coarsening it welds node 3 into
    // node 2.
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1e-9, 0}, {4, 2, 1, 0}, {5, 2, -1, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}, {2, TRIANGLE, {5, 3, 4}}});
    ASSERT_TRUE(mesh.coarsenElements({1}));
    EXPECT_EQ(elementIds(mesh), std::vector<int>{2});
    EXPECT_EQ(mesh.getNode(3), nullptr);
    // Neighbour 2 had node 3 in the middle position and now has node 2 there, so its winding order
    // is kept.
    EXPECT_EQ(mesh.getElement(2)->getNodeIds(), (std::vector<int>{5, 2, 4}));
    // Without edges no node has a degree, so node 2 stays where it was.
    EXPECT_TRUE(position(mesh, 2).isEqual(BrelmPoint3D(1, 0, 0), 1e-300));
    EXPECT_TRUE(mesh.validateMesh());
}

TEST(BrelmMeshCoarsening, KeptNodeMovesByDegree)
{
    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1e-9, 0}, {4, 2, 1, 0}, {5, 2, -1, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}, {2, TRIANGLE, {5, 3, 4}}});
    mesh.buildEdges();
    mesh.buildConnectivity();
    // After connectivity is built, node 2 has degree 2 and node 3 has degree 4.
    ASSERT_EQ(mesh.getNode(2)->getDegree(), 2);
    ASSERT_EQ(mesh.getNode(3)->getDegree(), 4);
    ASSERT_TRUE(mesh.coarsenElements({1}));
    // The kept node moves to the degree-weighted mean of the welded pair: y = (2·0 + 4·1e-9) / (2
    // + 4) = 4e-9/6.
    EXPECT_NEAR(position(mesh, 2).getY(), 4e-9 / 6.0, 1e-20);
}

TEST(BrelmMeshCoarsening, ChainedWeldsLeaveNoDanglingReference)
{
    BrelmMesh mesh;
    // Nodes 1, 2 and 3 lie within 2e-8 of each other, so one coarsening welds both 2 and 3 into
    // node 1, leaving 6 − 2 = 4 nodes.
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1e-8, 0, 0}, {3, 2e-8, 0, 0}, {4, 1, 1, 0}, {5, 1, -1, 0},
                    {6, 2, 0, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}, {2, TRIANGLE, {2, 5, 6}}, {3, TRIANGLE, {3, 6, 4}},
                       {4, QUADRILATERAL, {1, 5, 6, 4}}});
    ASSERT_TRUE(mesh.coarsenElements({1}));
    EXPECT_EQ(mesh.getNodeCount(), 4);
    EXPECT_TRUE(mesh.validateMesh());
    // Elements 2 and 3 referred to the removed nodes 2 and 3 and now refer to node 1 instead.
    EXPECT_EQ(mesh.getElement(2)->getNodeIds(), (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(mesh.getElement(3)->getNodeIds(), (std::vector<int>{1, 6, 4}));
    // The quadrilateral had no welded corner: untouched.
    EXPECT_EQ(mesh.getElement(4)->getNodeIds(), (std::vector<int>{1, 5, 6, 4}));
}

TEST(BrelmMeshCoarsening, RefinedPatchCanBeCoarsenedBack)
{
    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}});
    // After refinement, node 4 is the midpoint of edge 1-2.
    ASSERT_TRUE(mesh.refineElements({1}));
    // Squash child 2 (corner 1) into a sliver by moving its midpoint onto node 1.
    mesh.getNode(4)->setPosition(1e-9, 0, 0);
    ASSERT_TRUE(mesh.coarsenElements({3}));
    // The coarsening removes node 4 and leaves a valid mesh whose remaining elements are all
    // positively oriented.
    EXPECT_EQ(mesh.getNode(4), nullptr);
    EXPECT_TRUE(mesh.validateMesh());
    for (const BrelmMeshElement* e : mesh.getElements())
        EXPECT_GT(orientation(mesh, *e), 0.0);
}

TEST(BrelmMeshValidation, ReferencesAndIssues)
{
    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 2, 0, 0}, {4, 5, 5, 5}, {5, 0, 1, 0}});
    // Element 7 has three collinear corners, so it has no area; node 4 belongs to no element.
    addElements(mesh, {{7, TRIANGLE, {1, 2, 3}}, {8, TRIANGLE, {1, 2, 5}}});
    // Degenerate elements and isolated nodes are only reported as issues, so validateMesh still
    // returns true.
    EXPECT_TRUE(mesh.validateMesh());
    const auto issues = mesh.getValidationIssues();
    ASSERT_EQ(issues.size(), 2u);
    // The issues are listed element problems first, then node problems, with these exact texts.
    EXPECT_EQ(issues[0], "Element 7 is degenerate or invalid");
    EXPECT_EQ(issues[1], "Node 4 is isolated (not connected to any element)");

    addElements(mesh, {{9, TRIANGLE, {1, 2, 99}}});
    // A reference to node 99, which does not exist, is what makes validation fail.
    EXPECT_FALSE(mesh.validateMesh());

    BrelmMesh empty;
    addElements(empty, {{1, TRIANGLE, {}}});
    // An element with no node ids passes validation.
    EXPECT_TRUE(empty.validateMesh());
}

TEST(BrelmMeshStatistics, CountsQualityAndLengths)
{
    BrelmMesh empty;
    const BrelmMesh::MeshStatistics none = empty.getStatistics(ASPECT_RATIO);
    // An empty mesh reports the starting values: minimum quality 1, maximum quality 0, minimum
    // edge length 1e30 and average edge length 0.
    EXPECT_EQ(none.elementCount, 0);
    EXPECT_EQ(none.minQuality, 1.0);
    EXPECT_EQ(none.maxQuality, 0.0);
    EXPECT_EQ(none.minEdgeLength, 1e30);
    EXPECT_EQ(none.averageEdgeLength, 0.0);

    BrelmMesh mesh;
    addNodes(mesh, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}});
    addElements(mesh, {{1, TRIANGLE, {1, 2, 3}}});
    const BrelmMesh::MeshStatistics s = mesh.getStatistics(ASPECT_RATIO);
    EXPECT_EQ(s.triangleCount, 1);
    // For the right triangle with legs 1 and 1, 1/√2 matches the shortest edge over the longest
    // edge, 1/√2.
    EXPECT_NEAR(s.minQuality, 1.0 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(s.averageQuality, 1.0 / std::sqrt(2.0), 1e-12);
    const double mean = (2.0 + std::sqrt(2.0)) / 3.0;
    // The minimum, maximum and average edge lengths all equal the triangle's mean edge length (1 +
    // 1 + √2)/3, not its shortest edge of 1, so a single element contributes one mean length.
    EXPECT_NEAR(s.minEdgeLength, mean, 1e-12);
    EXPECT_NEAR(s.maxEdgeLength, mean, 1e-12);
    EXPECT_NEAR(s.averageEdgeLength, mean, 1e-12);

    // Angles in degrees exceed 1, so the minimum stays at its start value.
    EXPECT_EQ(mesh.getStatistics(MIN_ANGLE).minQuality, 1.0);

    addNodes(mesh, {{4, 0, 0, 1}});
    // The prism and pyramid are counted by kind even though their node lists are incomplete or
    // empty.
    addElements(mesh, {{2, TETRAHEDRON, {1, 2, 3, 4}}, {3, PRISM, {1, 2, 3, 4}}, {4, PYRAMID, {}}});
    const BrelmMesh::MeshStatistics kinds = mesh.getStatistics(ASPECT_RATIO);
    EXPECT_EQ(kinds.tetrahedronCount, 1);
    EXPECT_EQ(kinds.prismCount, 1);
    EXPECT_EQ(kinds.pyramidCount, 1);
    EXPECT_EQ(kinds.minEdgeLength, 0.0); // an element without nodes
}

} // namespace

} // namespace test_BrelmMeshRefinement_cpp
