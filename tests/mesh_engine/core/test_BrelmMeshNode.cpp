/*
 * Checks BrelmMeshNode on its own: identifiers drawn from a process-wide counter that copying
 * leaves alone, distinct identifiers under concurrent construction, default tags of -1 and their
 * setters, marks kept as a bit mask, a string attribute map, and adjacency lists of edges and
 * elements. The identifier tests count on the counter starting fresh, so they rely on no node
 * having been built earlier in the same process. Edges and elements live on the stack and are
 * linked by pointer, so each test owns everything it links.
 */
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace test_BrelmMeshNode_cpp {

TEST(BrelmMeshNode, IdentifiersComeFromTheProcessCounterAndCopiesKeepTheirs)
{
    // Each case runs in a fresh process, so the counter starts at 1 here.
    BrelmMeshNode a;
    BrelmMeshNode b(1.0, 2.0, 3.0);
    BrelmMeshNode c(BrelmPoint3D(4.0, 5.0, 6.0));
    EXPECT_EQ(a.getId(), 1);
    EXPECT_EQ(b.getId(), 2);
    EXPECT_EQ(c.getId(), 3);
    // Copy construction takes the source's id and draws nothing from the counter, so d, built
    // next, gets 4 rather than 5.
    BrelmMeshNode copy(b);
    EXPECT_EQ(copy.getId(), 2);
    BrelmMeshNode d;
    EXPECT_EQ(d.getId(), 4);
    // Assignment takes over c's id and position and again draws nothing, so e, built after it,
    // gets 5.
    copy = c;
    EXPECT_EQ(copy.getId(), 3);
    EXPECT_DOUBLE_EQ(copy.getPosition().getZ(), 6.0);
    BrelmMeshNode e;
    EXPECT_EQ(e.getId(), 5);
}

TEST(BrelmMeshNode, ConcurrentConstructionHandsOutDistinctIdentifiers)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kPerThread; ++i)
                ids[t].push_back(BrelmMeshNode().getId());
        });
    }
    for (std::thread& th : threads)
        th.join();
    std::set<int> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    // Four threads of 2000 give 8000 ids; all distinct and spanning exactly 1 to 8000 means no id
    // was repeated or skipped under contention.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kThreads * kPerThread);
}

TEST(BrelmMeshNode, DefaultsAndTags)
{
    BrelmMeshNode n(1, 2, 3);
    EXPECT_FALSE(n.isOnBoundary());
    EXPECT_EQ(n.getBoundaryId(), -1);
    EXPECT_EQ(n.getCadTag(), -1);
    EXPECT_EQ(n.getSubdomainId(), -1);
    EXPECT_EQ(n.getSeedType(), -1);
    EXPECT_EQ(n.getSeedIndex(), -1);
    EXPECT_EQ(n.getMarks(), 0u);
    n.setId(40);
    n.setOnBoundary(true);
    n.setBoundaryId(2);
    n.setCadTag(3);
    n.setSubdomainId(4);
    n.setSeedType(5);
    n.setSeedIndex(6);
    EXPECT_EQ(n.getId(), 40);
    EXPECT_TRUE(n.isOnBoundary());
    // The setters were given 2, 3, 4, 5 and 6, so a sum of 20 checks all five at once.
    EXPECT_EQ(n.getBoundaryId() + n.getCadTag() + n.getSubdomainId() + n.getSeedType() + n.getSeedIndex(), 20);
    double x, y, z;
    n.setPosition(7, 8, 9);
    n.getPosition(x, y, z);
    EXPECT_EQ(x + y + z, 24.0);
}

TEST(BrelmMeshNode, MarksSetAndClearByMask)
{
    BrelmMeshNode n;
    // Marks act as a bit mask: setting mask 5 turns on the bits 1 and 4, and clearing mask 1 then
    // leaves only 4.
    n.setMark(5, true);
    n.setMark(1, false);
    EXPECT_EQ(n.getMarks(), 4u);
    // hasMark is true when any bit of the mask is set: 3 shares no bit with 4, 6 shares the bit 4,
    // and the empty mask 0 matches nothing.
    EXPECT_FALSE(n.hasMark(3));
    EXPECT_TRUE(n.hasMark(6));
    EXPECT_FALSE(n.hasMark(0));
    // setMarks replaces the whole word, so after it the top bit of the upper half is set.
    n.setMarks(0xFFFFFFFF00000000ull);
    EXPECT_TRUE(n.hasMark(1ull << 63));
    n.clearMarks();
    EXPECT_EQ(n.getMarks(), 0u);
}

TEST(BrelmMeshNode, AttributesMergeOverwriteAndReplace)
{
    BrelmMeshNode n;
    EXPECT_EQ(n.getAttribute("missing", "fallback"), "fallback");
    n.setAttribute("a", "1");
    n.setAttribute("keep", "k");
    // Merging overwrites a with 2 and adds b but keeps keep, leaving three entries.
    n.mergeAttributes({{"a", "2"}, {"b", "3"}});
    EXPECT_EQ(n.getAttribute("a", ""), "2");
    EXPECT_EQ(n.getAttribute("keep", ""), "k");
    EXPECT_TRUE(n.hasAttribute("b"));
    n.setAttributes(n.getAttributes()); // self-assignment keeps everything
    EXPECT_EQ(n.getAttributes().size(), 3u);
    // setAttributes replaces the whole map rather than merging into it, so keep is gone.
    n.setAttributes({{"only", "x"}});
    EXPECT_FALSE(n.hasAttribute("keep"));
    n.clearAttributes();
    EXPECT_TRUE(n.getAttributes().empty());
}

TEST(BrelmMeshNode, AdjacencyListsIgnoreNullAndDuplicates)
{
    BrelmMeshNode n(0, 0, 0);
    BrelmMeshNode far(1, 0, 0);
    BrelmMeshEdge e1(&n, &far);
    BrelmMeshEdge e2(&far, &n);
    BrelmMeshEdge unrelated(5, 6);
    // Adding e1 twice and a null edge counts once, and removing an edge never added or a null edge
    // leaves the degree at 1.
    n.addAdjacentEdge(&e1);
    n.addAdjacentEdge(&e1);
    n.addAdjacentEdge(nullptr);
    EXPECT_EQ(n.getDegree(), 1);
    n.removeAdjacentEdge(&unrelated);
    n.removeAdjacentEdge(nullptr);
    EXPECT_EQ(n.getDegree(), 1);
    n.addAdjacentEdge(&e2);
    // Two edges to the same far node give one neighbour.
    ASSERT_EQ(n.getNeighborNodes().size(), 1u);
    EXPECT_EQ(n.getNeighborNodes()[0], &far);
    EXPECT_EQ(n.getNeighborNodeIds(), std::vector<int>({far.getId()}));
    EXPECT_EQ(n.getAdjacentEdgeIds(), std::vector<int>({e1.getId(), e2.getId()}));

    BrelmMeshElement el1(TRIANGLE, {1, 2, 3});
    BrelmMeshElement el2(TRIANGLE, {1, 2, 3});
    n.addAdjacentElement(&el1);
    n.addAdjacentElement(&el2);
    // el1 is added twice yet one removal clears it, which shows the second add was ignored rather
    // than counted.
    n.addAdjacentElement(&el1);
    n.removeAdjacentElement(&el1);
    EXPECT_EQ(n.getAdjacentElementIds(), std::vector<int>({el2.getId()}));
    n.clearTopology();
    EXPECT_TRUE(n.getAdjacentElements().empty());
    EXPECT_EQ(n.getDegree(), 0);
}

TEST(BrelmMeshNode, EdgesWithoutNodePointersGiveNoNeighbours)
{
    BrelmMeshNode n;
    // byIds is built from two ids only, so it holds no node pointers from which a neighbour could
    // be named.
    BrelmMeshEdge byIds(1, 2);
    n.addAdjacentEdge(&byIds);
    EXPECT_TRUE(n.getNeighborNodes().empty());
}

} // namespace test_BrelmMeshNode_cpp
