#pragma once
// What a BrelmMesh keeps beside its three lists: the identifier tables and the three groups
// of derived topology. Every cache is a set of flat arrays in compressed-row form, keyed by
// a KeyIndex of the node ids it was built from, and holds list positions rather than
// pointers where the positions stay valid for as long as the cache does.
#include "BrelmMesh.h"
#include "BrelmMeshAdjacencyRows.h"
#include "BrelmMeshIdTable.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

struct BrelmMesh::Index {
    // Identifier -> list position (the last object with the identifier).
    brelm_internal::IdTable nodeIds;
    brelm_internal::IdTable elementIds;
    brelm_internal::IdTable edgeIds;

    // Connectivity: for each node id named by an element, the positions of the elements that
    // name it, in list order, once per naming. The rows are the ones the nodes were linked
    // to; elementIdAt holds the element ids by position, and repeatedElementIds the
    // (id, position) pairs, ascending, of every id that more than one element carries.
    brelm_internal::KeyIndex connectivityKeys;
    brelm_internal::RowsRef<BrelmMeshElement> nodeElements;
    std::vector<int> elementIdAt;
    std::vector<std::pair<int, int>> repeatedElementIds;

    // The rows the nodes' adjacency lists were last linked to, so that deleting an object
    // can drop it from them.
    brelm_internal::RowsRef<BrelmMeshElement> linkedElements;
    brelm_internal::RowsRef<BrelmMeshEdge> linkedEdges;
    // The keys of linkedEdges' rows, by which nodes that reach their edges through the mesh
    // find their row (nodesThroughMesh: some may).
    brelm_internal::KeyIndex linkedEdgeKeys;
    bool nodesThroughMesh = false;

    // Edges due (BrelmMesh::m_edgesPending): the ticket its elements carry, the lock the
    // first reader builds them under, and whether the edge topology is to be stale once
    // they are built (as after refinement).
    std::uint32_t edgeTicket = 0;
    std::mutex edgeMutex;
    bool buildingPendingEdges = false;
    bool edgeTopologyStaleOnceBuilt = false;

    // Edge topology. nodeEdges: for each node id at an edge end, the edge positions in list
    // order (an edge goes to its smaller end's row, then to its larger end's). keyRowStart /
    // keyLarger / keyEdge: for each smaller end, the larger ends ascending with the position
    // of the last edge of that key. elementEdge*: each element's edges in local-edge order,
    // found through the element id table as it stood when they were built.
    brelm_internal::KeyIndex edgeKeys;
    brelm_internal::RowsRef<BrelmMeshEdge> nodeEdges;
    std::vector<uint32_t> keyRowStart;
    std::vector<int> keyLarger;
    std::vector<uint32_t> keyEdge;
    brelm_internal::IdTable elementEdgeIds;
    // While the element list stays as it was when the element edges were built, the element
    // id table itself serves; it is copied into elementEdgeIds before it changes.
    bool elementEdgeIdsLive = false;
    std::vector<uint32_t> elementEdgeStart;
    std::vector<uint32_t> elementEdgeEntries;
    // buildEdges leaves the keys and the edges by key ready for the topology update; its
    // edges are stored in key order, so keyEdge is left empty and the position is the index.
    bool edgeKeysFresh = false;
    bool edgesInKeyOrder = false;

    // Extended topology, keyed by the node ids of the counted elements. Pairs (edge keys)
    // grouped by their smaller id with the larger ascending, each with the ids of the
    // elements that use it; the same pairs grouped by their larger id; faces (ascending
    // triples) grouped by their smallest id with the other two ascending.
    brelm_internal::KeyIndex extendedKeys;
    std::vector<uint32_t> pairRowStart;
    std::vector<int> pairLarger;
    std::vector<uint32_t> pairUseStart;
    std::vector<int> pairUses;
    std::vector<uint32_t> largerRowStart;
    std::vector<int> largerSmaller;
    std::vector<uint32_t> faceRowStart;
    std::vector<std::pair<int, int>> faceRest;
    std::vector<uint32_t> faceUseStart;
    std::vector<int> faceUses;

    // Drops one of the mesh's two references to a set of rows (its cache or its linked
    // one). The last of them detaches rows still held elsewhere (by nodes) that read a list
    // in place, since the mesh will no longer detach them before that list changes.
    template <typename T>
    static void retire(brelm_internal::RowsRef<T>& ref, const brelm_internal::RowsRef<T>& other)
    {
        if (ref && ref.get() != other.get() && ref->readsInPlace() && ref->references() > 1)
            ref->detach();
        ref.reset();
    }

    void clearConnectivity()
    {
        connectivityKeys = brelm_internal::KeyIndex();
        retire(nodeElements, linkedElements);
        std::vector<int>().swap(elementIdAt);
        std::vector<std::pair<int, int>>().swap(repeatedElementIds);
    }

    void clearEdgeTopology()
    {
        edgeKeys = brelm_internal::KeyIndex();
        retire(nodeEdges, linkedEdges);
        std::vector<uint32_t>().swap(keyRowStart);
        std::vector<int>().swap(keyLarger);
        std::vector<uint32_t>().swap(keyEdge);
        elementEdgeIds.clear();
        elementEdgeIdsLive = false;
        std::vector<uint32_t>().swap(elementEdgeStart);
        std::vector<uint32_t>().swap(elementEdgeEntries);
        edgeKeysFresh = false;
        edgesInKeyOrder = false;
    }

    void clearExtendedTopology()
    {
        extendedKeys = brelm_internal::KeyIndex();
        std::vector<uint32_t>().swap(pairRowStart);
        std::vector<int>().swap(pairLarger);
        std::vector<uint32_t>().swap(pairUseStart);
        std::vector<int>().swap(pairUses);
        std::vector<uint32_t>().swap(largerRowStart);
        std::vector<int>().swap(largerSmaller);
        std::vector<uint32_t>().swap(faceRowStart);
        std::vector<std::pair<int, int>>().swap(faceRest);
        std::vector<uint32_t>().swap(faceUseStart);
        std::vector<int>().swap(faceUses);
    }

    // Called before the element list or its id table changes.
    void freezeElementEdgeIds()
    {
        if (!elementEdgeIdsLive)
            return;
        elementEdgeIds = elementIds;
        elementEdgeIdsLive = false;
    }

    const brelm_internal::IdTable& elementEdgeIdTable() const
    {
        return elementEdgeIdsLive ? elementIds : elementEdgeIds;
    }

    // Position of the edge of key (a, b) in the edge list, or -1.
    int findEdgePosition(int a, int b) const
    {
        const int smaller = a < b ? a : b;
        const int larger = a < b ? b : a;
        const int row = edgeKeys.find(smaller);
        if (row < 0 || keyRowStart.empty())
            return -1;
        for (uint32_t i = keyRowStart[static_cast<size_t>(row)], end = keyRowStart[static_cast<size_t>(row) + 1];
             i < end; ++i) {
            if (keyLarger[i] == larger)
                return static_cast<int>(edgesInKeyOrder ? i : keyEdge[i]);
            if (keyLarger[i] > larger)
                break;
        }
        return -1;
    }
};

namespace brelm_internal {

// Turns counts per row into row starts in place (one extra entry for the end) and returns
// the total.
inline uint32_t countsToStarts(std::vector<uint32_t>& counts)
{
    uint32_t running = 0;
    for (uint32_t& c : counts) {
        const uint32_t n = c;
        c = running;
        running += n;
    }
    counts.push_back(running);
    return running;
}

} // namespace brelm_internal
