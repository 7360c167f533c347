/*
 * Unit tests for BrelmMeshElement covering construction, identifiers, node-index bounds, volume,
 * quality and validity. The geometric methods take a flat list of node pointers and have to find
 * each corner by its identifier. The lookup test builds the list three ways: identifiers equal to
 * positions, identifiers one past positions, and shuffled order. Elements with the wrong corner
 * count, a missing node or a collapsed shape are expected to score 0 or fail validation.
 */
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace test_BrelmMeshElement_cpp {

namespace {

// Holds ownership of the nodes in owned while list exposes the raw pointers the element methods
// expect. Each added node keeps its address because only the unique_ptr moves when the vector
// grows.
struct NodeList {
    std::vector<std::unique_ptr<BrelmMeshNode>> owned;
    std::vector<BrelmMeshNode*> list;
    BrelmMeshNode* add(int id, double x, double y, double z)
    {
        owned.push_back(std::make_unique<BrelmMeshNode>(x, y, z));
        owned.back()->setId(id);
        list.push_back(owned.back().get());
        return owned.back().get();
    }
};

} // namespace

TEST(BrelmMeshElement, ConstructionAndAccessors)
{
    BrelmMeshElement first;
    // The default element is a triangle with no nodes. Identifiers count up per construction, and
    // a copy keeps the source's identifier, so third below gets 3 rather than 4.
    BrelmMeshElement second(TETRAHEDRON, {4, 5, 6, 7});
    EXPECT_EQ(first.getId(), 1);
    EXPECT_EQ(second.getId(), 2);
    EXPECT_EQ(first.getType(), TRIANGLE);
    EXPECT_EQ(first.getNodeCount(), 0);
    BrelmMeshElement copy(second);
    EXPECT_EQ(copy.getId(), 2);
    EXPECT_EQ(copy.getNodeIds(), std::vector<int>({4, 5, 6, 7}));
    // Indices outside 0..3 return -1 instead of throwing.
    EXPECT_EQ(second.getNodeId(-1), -1);
    EXPECT_EQ(second.getNodeId(4), -1);
    EXPECT_EQ(second.getNodeId(3), 7);
    EXPECT_EQ(second.getMaterialId(), -1);
    EXPECT_EQ(second.getCadTag(), -1);
    EXPECT_EQ(second.getSubdomainId(), -1);
    EXPECT_EQ(second.getSeedType(), -1);
    EXPECT_EQ(second.getSeedIndex(), -1);
    second.setNodeIds(second.getNodeIds());
    EXPECT_EQ(second.getNodeCount(), 4);
    second.setType(HEXAHEDRON);
    EXPECT_EQ(second.getType(), HEXAHEDRON);
    BrelmMeshElement third;
    EXPECT_EQ(third.getId(), 3);
}

TEST(BrelmMeshElement, LookupByIndexByIndexPlusOneAndByScan)
{
    // An equilateral triangle with side 1 has height h = sqrt(3)/2 ≈ 0.866 and area h/2 ≈ 0.433.
    const double h = std::sqrt(3.0) / 2.0;
    const double expectedArea = h / 2.0;
    BrelmMeshElement tri(TRIANGLE, {1, 2, 3});

    // Position 0 holds a dummy node far away at (9,9,9). If the lookup treated identifier 1 as
    // position 0, it would pull in that node and the area would come out wrong.
    NodeList zeroBased; // identifiers equal to positions
    zeroBased.add(0, 9, 9, 9);
    zeroBased.add(1, 0, 0, 0);
    zeroBased.add(2, 1, 0, 0);
    zeroBased.add(3, 0.5, h, 0);
    EXPECT_NEAR(tri.calculateVolume(zeroBased.list), expectedArea, 1e-12);

    NodeList oneBased;
    oneBased.add(1, 0, 0, 0);
    oneBased.add(2, 1, 0, 0);
    oneBased.add(3, 0.5, h, 0);
    EXPECT_NEAR(tri.calculateVolume(oneBased.list), expectedArea, 1e-12);

    // No arithmetic mapping from identifier to position fits this order, so finding the corners
    // needs a search by identifier.
    NodeList shuffled;
    shuffled.add(3, 0.5, h, 0);
    shuffled.add(1, 0, 0, 0);
    shuffled.add(2, 1, 0, 0);
    EXPECT_NEAR(tri.calculateVolume(shuffled.list), expectedArea, 1e-12);
    EXPECT_NEAR(tri.calculateQuality(ASPECT_RATIO, shuffled.list), 1.0, 1e-12);
    EXPECT_TRUE(tri.isValidElement(shuffled.list));

    NodeList missing;
    missing.add(1, 0, 0, 0);
    missing.add(2, 1, 0, 0);
    // Node 3 is absent, so quality falls to 0 and the element is invalid.
    EXPECT_EQ(tri.calculateQuality(ASPECT_RATIO, missing.list), 0.0);
    EXPECT_FALSE(tri.isValidElement(missing.list));
}

TEST(BrelmMeshElement, WrongNodeCountsAndUnmeasuredKinds)
{
    NodeList nodes;
    nodes.add(1, 0, 0, 0);
    nodes.add(2, 1, 0, 0);
    nodes.add(3, 0, 1, 0);
    nodes.add(4, 1, 1, 0);
    nodes.add(5, 0, 0, 1);
    nodes.add(6, 1, 0, 1);

    // A triangle listing four identifiers is rejected: quality and area are 0 and validation
    // fails.
    BrelmMeshElement fourCornerTriangle(TRIANGLE, {1, 2, 3, 4});
    EXPECT_EQ(fourCornerTriangle.calculateQuality(ASPECT_RATIO, nodes.list), 0.0);
    EXPECT_EQ(fourCornerTriangle.calculateVolume(nodes.list), 0.0);
    EXPECT_FALSE(fourCornerTriangle.isValidElement(nodes.list));

    // Corners 1, 2, 4, 3 trace the unit square in order. Its aspect ratio is 1, and
    // calculateVolume returns 0 for this planar kind.
    BrelmMeshElement quad(QUADRILATERAL, {1, 2, 4, 3});
    EXPECT_EQ(quad.calculateVolume(nodes.list), 0.0);
    EXPECT_NEAR(quad.calculateQuality(ASPECT_RATIO, nodes.list), 1.0, 1e-12);

    BrelmMeshElement prism(PRISM, {1, 2, 3, 5, 6, 4});
    // The prism passes validation, yet its aspect ratio is expected to come out as 0 from this
    // node list.
    EXPECT_EQ(prism.calculateQuality(ASPECT_RATIO, nodes.list), 0.0);
    EXPECT_TRUE(prism.isValidElement(nodes.list));
    BrelmMeshElement prismMissing(PRISM, {1, 2, 3, 5, 6, 99});
    EXPECT_FALSE(prismMissing.isValidElement(nodes.list));

    // Called without a node list, getQuality is expected to return 0.5 for these kinds.
    EXPECT_EQ(prism.getQuality(ASPECT_RATIO), 0.5);
    EXPECT_EQ(quad.getQuality(WARPAGE), 0.5);
}

TEST(BrelmMeshElement, TetrahedronVolumeValidityAndFlatCase)
{
    NodeList nodes;
    nodes.add(1, 0, 0, 0);
    nodes.add(2, 1, 0, 0);
    nodes.add(3, 0, 1, 0);
    nodes.add(4, 0, 0, 1);
    nodes.add(5, 0.3, 0.3, 0); // in the plane of 1, 2, 3
    // Ordering 1, 3, 2, 4 gives a negative triple product: (0,1,0) x (1,0,0) = (0,0,-1), and its
    // dot with (0,0,1) is -1. The volume is still expected as +1/6 and the element as valid, while
    // the Jacobian quality reports the sign as -1.
    BrelmMeshElement tet(TETRAHEDRON, {1, 3, 2, 4});
    EXPECT_NEAR(tet.calculateVolume(nodes.list), 1.0 / 6.0, 1e-15);
    EXPECT_TRUE(tet.isValidElement(nodes.list));
    EXPECT_EQ(tet.calculateQuality(JACOBIAN, nodes.list), -1.0);
    // Node 5 lies in the plane of nodes 1-3, so the volume is 0 and validation fails. A repeated
    // identifier likewise makes a triangle of zero area.
    BrelmMeshElement flat(TETRAHEDRON, {1, 2, 3, 5});
    EXPECT_FALSE(flat.isValidElement(nodes.list));
    EXPECT_EQ(flat.calculateVolume(nodes.list), 0.0);

    BrelmMeshElement zeroArea(TRIANGLE, {1, 2, 2});
    EXPECT_FALSE(zeroArea.isValidElement(nodes.list));
}

TEST(BrelmMeshElement, HexahedronQualityThroughElement)
{
    NodeList nodes;
    const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i)
        nodes.add(i + 1, c[i][0], c[i][1], c[i][2]);
    // A unit cube in standard hexahedron order scores 1 for both Jacobian and warpage. Dropping
    // the eighth corner makes every quality 0.
    BrelmMeshElement hex(HEXAHEDRON, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_NEAR(hex.calculateQuality(JACOBIAN, nodes.list), 1.0, 1e-12);
    EXPECT_NEAR(hex.calculateQuality(WARPAGE, nodes.list), 1.0, 1e-12);
    BrelmMeshElement shortHex(HEXAHEDRON, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(shortHex.calculateQuality(ASPECT_RATIO, nodes.list), 0.0);
}

TEST(BrelmMeshElement, Attributes)
{
    BrelmMeshElement e;
    e.setAttribute("k", "v");
    // Merging overwrites existing keys (k becomes w), whereas setAttributes replaces the whole
    // map.
    e.mergeAttributes({{"k", "w"}, {"n", "1"}});
    EXPECT_EQ(e.getAttribute("k", ""), "w");
    EXPECT_EQ(e.getAttribute("absent", "d"), "d");
    e.setAttributes({{"n", "2"}});
    EXPECT_FALSE(e.hasAttribute("k"));
    e.clearAttributes();
    EXPECT_TRUE(e.getAttributes().empty());
}

} // namespace test_BrelmMeshElement_cpp
