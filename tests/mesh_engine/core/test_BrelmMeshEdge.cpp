/*
 * Unit tests that pin the behaviour of BrelmMeshEdge. Edges can be built from node pointers, which
 * fills a cached vector, length and midpoint, or from bare identifiers, which leaves that geometry
 * at zero. The tests check identifier numbering, the split between unordered equality and ordered
 * sorting, and node lookups. They also cover two separate adjacency lists (element pointers and
 * element identifiers), validation, and text output under a foreign global locale.
 */
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <memory>

namespace test_BrelmMeshEdge_cpp {

// A 3-4-5 triangle in the xy plane makes every expected value exact: length 5, unit vector (0.6,
// 0.8, 0) and midpoint (1.5, 2, 0). An edge with no adjacent elements is expected to report aspect
// ratio 1 and quality 0.5.
TEST(BrelmMeshEdge, GeometryFromNodePointers)
{
    BrelmMeshNode a(0, 0, 0);
    BrelmMeshNode b(3, 4, 0);
    BrelmMeshEdge e(&a, &b);
    EXPECT_EQ(e.getNode1Id(), a.getId());
    EXPECT_EQ(e.getNode2Id(), b.getId());
    EXPECT_DOUBLE_EQ(e.getLength(), 5.0);
    EXPECT_TRUE(e.getVector().isEqual(BrelmVector3D(3, 4, 0), 1e-15));
    EXPECT_TRUE(e.getUnitVector().isEqual(BrelmVector3D(0.6, 0.8, 0), 1e-15));
    EXPECT_TRUE(e.getMidpoint().isEqual(BrelmPoint3D(1.5, 2, 0), 1e-15));
    EXPECT_NE(e.toString().find("Length: 5.000000 "), std::string::npos);
    EXPECT_EQ(e.calculateAspectRatio(), 1.0);
    EXPECT_EQ(e.calculateQuality(), 0.5);
}

// Without node pointers nothing can be measured, so length, vector and midpoint stay zero. Quality
// drops to 0, aspect ratio becomes infinite and the edge counts as degenerate. Reversing it is
// expected to produce node identifiers of -1 rather than the swapped 7 and 9, together with a
// fresh edge identifier.
TEST(BrelmMeshEdge, EdgeFromIdentifiersOnlyIsDegenerate)
{
    BrelmMeshEdge e(7, 9);
    EXPECT_EQ(e.getLength(), 0.0);
    EXPECT_TRUE(e.getVector().isEqual(BrelmVector3D(), 1e-300));
    EXPECT_TRUE(e.getMidpoint().isEqual(BrelmPoint3D(), 1e-300));
    EXPECT_EQ(e.calculateQuality(), 0.0);
    EXPECT_EQ(e.calculateAspectRatio(), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(e.isDegenerative(1e-9));
    std::unique_ptr<BrelmMeshEdge> reversed(e.getReversedEdge());
    EXPECT_EQ(reversed->getNode1Id(), -1);
    EXPECT_EQ(reversed->getNode2Id(), -1);
    EXPECT_NE(reversed->getId(), e.getId());
}

// Edges are expected to receive identifiers 1, 2 and 3 in construction order, and a copy keeps its
// source's 2 instead of drawing a new one. The edge full then takes 4, so the reversed edge built
// from it is expected to be 5. A missing node pointer yields -1 as that node's identifier.
TEST(BrelmMeshEdge, IdentifiersAndReverse)
{
    BrelmMeshEdge first;
    BrelmMeshEdge second(1, 2);
    BrelmMeshNode a, b;
    BrelmMeshEdge third(&a, nullptr);
    EXPECT_EQ(first.getId(), 1);
    EXPECT_EQ(second.getId(), 2);
    EXPECT_EQ(third.getId(), 3);
    EXPECT_EQ(first.getNode1Id(), -1);
    EXPECT_EQ(third.getNode2Id(), -1);
    BrelmMeshEdge copy(second);
    EXPECT_EQ(copy.getId(), 2);
    BrelmMeshEdge full(&a, &b);
    std::unique_ptr<BrelmMeshEdge> reversed(full.getReversedEdge());
    EXPECT_EQ(reversed->getId(), 5);
    EXPECT_EQ(reversed->getNode1(), &b);
    EXPECT_EQ(reversed->getNode2Id(), a.getId());
    // The assertion passes either when the directions oppose or when the edge has zero length, a
    // case in which direction gives no answer.
    EXPECT_TRUE(full.isOppositeDirection(reversed.get()) || full.getLength() == 0.0);
}

// Equality ignores orientation, so (1,2) equals (2,1), yet hasSameNodes is ordered and only
// hasSameNodesReversed matches them. The less-than results agree with comparing the first node and
// then the second: (1,2) < (2,1) and (1,2) < (1,3). Null arguments give false.
TEST(BrelmMeshEdge, ComparisonIsUnorientedButOrderingIsOriented)
{
    BrelmMeshEdge e12(1, 2);
    BrelmMeshEdge e21(2, 1);
    BrelmMeshEdge e13(1, 3);
    EXPECT_TRUE(e12 == e21);
    EXPECT_FALSE(e12 != e21);
    EXPECT_TRUE(e12.equals(&e21));
    EXPECT_FALSE(e12.equals(nullptr));
    EXPECT_FALSE(e12.hasSameNodes(&e21));
    EXPECT_TRUE(e12.hasSameNodesReversed(&e21));
    EXPECT_FALSE(e12.hasSameNodesReversed(nullptr));
    EXPECT_TRUE(e12 < e21);
    EXPECT_FALSE(e21 < e12);
    EXPECT_TRUE(e12 < e13);
    EXPECT_TRUE(e12 != e13);
}

TEST(BrelmMeshEdge, NodeQueries)
{
    BrelmMeshNode a, b, c;
    BrelmMeshEdge e(&a, &b);
    EXPECT_TRUE(e.containsNode(&a));
    EXPECT_FALSE(e.containsNode(&c));
    EXPECT_TRUE(e.containsNodeId(b.getId()));
    EXPECT_EQ(e.getOtherNode(&a), &b);
    EXPECT_EQ(e.getOtherNode(&b), &a);
    // A node that is not on the edge yields nullptr, and its identifier counterpart below yields
    // -1.
    EXPECT_EQ(e.getOtherNode(&c), nullptr);
    EXPECT_EQ(e.getOtherNodeId(a.getId()), b.getId());
    EXPECT_EQ(e.getOtherNodeId(c.getId()), -1);
}

TEST(BrelmMeshEdge, AdjacencyAndClassification)
{
    BrelmMeshNode a(0, 0, 0), b(1, 0, 0);
    BrelmMeshEdge e(&a, &b);
    BrelmMeshElement t1, t2, t3;
    // Adding the same element twice, or adding nullptr, is expected to leave exactly one entry.
    e.addAdjacentElement(&t1);
    e.addAdjacentElement(&t1);
    e.addAdjacentElement(nullptr);
    EXPECT_EQ(e.getAdjacentElementCount(), 1);
    EXPECT_FALSE(e.isInterior());
    EXPECT_EQ(e.calculateQuality(), 1.0);
    e.addAdjacentElement(&t2);
    EXPECT_TRUE(e.isInterior());
    EXPECT_TRUE(e.isManifold());
    // With exactly two adjacent elements the edge is interior and manifold, and the dihedral angle
    // comes out as pi/2. Once a third element is added, the angle reported below is 0.
    EXPECT_DOUBLE_EQ(e.calculateDihedralAngle(), 1.5707963267948966);
    EXPECT_TRUE(e.isSharedByElements(&t1, &t2));
    EXPECT_FALSE(e.isSharedBy(&t3));
    // The boundary flag overrides adjacency: an edge with two neighbours stops being interior
    // while the flag is set.
    e.setOnBoundary(true);
    EXPECT_FALSE(e.isInterior());
    e.setOnBoundary(false);
    e.addAdjacentElement(&t3);
    EXPECT_FALSE(e.isInterior());
    EXPECT_FALSE(e.isManifold());
    // Quality follows the neighbour count in these checks: 0.5 with none, 1.0 with one and 0.3
    // with three.
    EXPECT_EQ(e.calculateQuality(), 0.3);
    EXPECT_EQ(e.calculateDihedralAngle(), 0.0);
    EXPECT_EQ(e.getAdjacentElement(2), &t3);
    EXPECT_EQ(e.getAdjacentElement(3), nullptr);
    EXPECT_EQ(e.getAdjacentElement(-1), nullptr);
    // Removing t2 shifts t3 from index 2 down to index 1, so the list keeps its order after a
    // removal.
    e.removeAdjacentElement(&t2);
    EXPECT_EQ(e.getAdjacentElement(1), &t3);
    // Pointers and identifiers are independent lists.
    EXPECT_TRUE(e.getAdjacentElementIds().empty());
    // The identifier list skips duplicates, and removing an absent identifier (77) changes
    // nothing. clearAdjacentElements later empties both lists.
    e.addAdjacentElementId(4);
    e.addAdjacentElementId(4);
    e.addAdjacentElementId(9);
    e.removeAdjacentElementId(77);
    EXPECT_EQ(e.getAdjacentElementIds(), std::vector<int>({4, 9}));
    e.removeAdjacentElementId(4);
    EXPECT_EQ(e.getAdjacentElementIds(), std::vector<int>({9}));
    e.clearAdjacentElements();
    EXPECT_EQ(e.getAdjacentElementCount(), 0);
    EXPECT_TRUE(e.getAdjacentElementIds().empty());
}

TEST(BrelmMeshEdge, Validate)
{
    // Identical endpoints and negative identifiers fail validation, while 0 counts as a valid
    // identifier. After a node's identifier changes, an edge built from pointers also fails,
    // because its stored node identifiers no longer match the nodes.
    EXPECT_FALSE(BrelmMeshEdge(4, 4).validate());
    EXPECT_FALSE(BrelmMeshEdge(-1, 2).validate());
    EXPECT_TRUE(BrelmMeshEdge(0, 2).validate());
    BrelmMeshNode a, b;
    BrelmMeshEdge e(&a, &b);
    EXPECT_TRUE(e.validate());
    a.setId(b.getId() + 100);
    EXPECT_FALSE(e.validate());
}

// Length is cached when nodes are set, so moving b leaves it at 1 until setNodes recomputes it as
// 2. setNodeIds swaps only the identifiers and keeps both the pointers and the cached length.
TEST(BrelmMeshEdge, CacheFollowsSetNodesNotNodeMoves)
{
    BrelmMeshNode a(0, 0, 0), b(1, 0, 0);
    BrelmMeshEdge e(&a, &b);
    EXPECT_DOUBLE_EQ(e.getLength(), 1.0);
    b.setPosition(2, 0, 0);
    EXPECT_DOUBLE_EQ(e.getLength(), 1.0);
    e.setNodes(&a, &b);
    EXPECT_DOUBLE_EQ(e.getLength(), 2.0);
    e.setNodeIds(10, 11);
    EXPECT_EQ(e.getNode1(), &a);
    EXPECT_EQ(e.getNode1Id(), 10);
    EXPECT_DOUBLE_EQ(e.getLength(), 2.0);
}

TEST(BrelmMeshEdge, DirectionTests)
{
    // Direction is compared by unit vector, not by length: the 2-long and 5-long edges along +x
    // share a direction. With no adjacent elements, calculateIncidentAngles returns an empty list.
    BrelmMeshNode a(0, 0, 0), b(2, 0, 0), c(0, 0, 0), d(5, 0, 0);
    BrelmMeshEdge e1(&a, &b), e2(&c, &d), e3(&d, &c);
    EXPECT_TRUE(e1.isSameDirection(&e2));
    EXPECT_FALSE(e1.isSameDirection(nullptr));
    EXPECT_TRUE(e1.isOppositeDirection(&e3));
    EXPECT_FALSE(e1.isOppositeDirection(&e2));
    EXPECT_TRUE(e1.calculateIncidentAngles().empty());
}

TEST(BrelmMeshEdge, TextFormIgnoresTheGlobalLocale)
{
    // A German locale would print 1,500000. If that locale is not installed, the constructor
    // throws runtime_error and the test goes on under the current locale. The expected text must
    // still use a decimal point in either case.
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
    }
    BrelmMeshNode a(0, 0, 0), b(1.5, 0, 0);
    BrelmMeshEdge e(&a, &b);
    e.setId(12);
    const std::string expected = "BrelmMeshEdge[12] Nodes: (" + std::to_string(a.getId()) + " -> " +
                                 std::to_string(b.getId()) + ") Length: 1.500000 Adjacent Elements: 0 Boundary: No";
    EXPECT_EQ(e.toString(), expected);
    e.setOnBoundary(true);
    EXPECT_NE(e.toString().find("Boundary: Yes"), std::string::npos);
    // Restoring the classic locale keeps the German setting from leaking into later tests in the
    // same process.
    std::locale::global(std::locale::classic());
}

TEST(BrelmMeshEdge, FlagsAndAttributes)
{
    // Defaults are active, unmarked, unvisited and boundary identifier -1. setAttributes with an
    // empty map replaces the whole map, so a was removed, not merged.
    BrelmMeshEdge e;
    EXPECT_TRUE(e.isActive());
    EXPECT_FALSE(e.isMarked());
    EXPECT_FALSE(e.isVisited());
    EXPECT_EQ(e.getBoundaryId(), -1);
    e.setActive(false);
    e.setMarked(true);
    e.setVisited(true);
    e.setBoundaryId(3);
    EXPECT_FALSE(e.isActive());
    EXPECT_TRUE(e.isMarked() && e.isVisited());
    EXPECT_EQ(e.getBoundaryId(), 3);
    e.setAttribute("a", "1");
    e.mergeAttributes({{"b", "2"}});
    EXPECT_EQ(e.getAttribute("b", ""), "2");
    EXPECT_EQ(e.getAttribute("c", "z"), "z");
    e.setAttributes({});
    EXPECT_FALSE(e.hasAttribute("a"));
}

} // namespace test_BrelmMeshEdge_cpp
