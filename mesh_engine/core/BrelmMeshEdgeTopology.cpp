// BrelmMesh edges: building the unique edges of the elements, and the edge topology (edges
// by key, by node and by element, the elements of each edge, boundary classification).
#include "BrelmMesh.h"

#include "BrelmMeshEdgeIds.h"
#include "BrelmMeshIndex.h"
#include "BrelmMeshLazyEdges.h"
#include "BrelmMeshLocalEdges.h"

#include <algorithm>

using brelm_internal::AdjacencyRows;
using brelm_internal::countsToStarts;
using brelm_internal::EdgeElementIds;
using brelm_internal::IdRows;
using brelm_internal::KeyIndex;
using brelm_internal::LazyEdges;
using brelm_internal::LocalEdgeRow;
using brelm_internal::localEdgesOf;
using brelm_internal::NodeLinks;
using brelm_internal::RowsRef;

namespace brelm_internal {

// Returns the local-edge row for element types 0 to 5 and null for any other type. Each row lists
// pairs of corner positions in the element's node identifiers, with the number of nodes an element
// needs for those positions to exist.
const LocalEdgeRow* localEdgesOf(int elementType)
{
    // Each row's node count is the highest corner position it uses plus one; for example, row 3
    // reaches position 7 and needs 8. Nodes past that count are never read, so they form no edges.
    static const LocalEdgeRow rows[6] = {
        {3, {{0, 1}, {1, 2}, {2, 0}}},
        {4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {4, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}},
        {8, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}},
        {6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}}},
        {5, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}}},
    };
    if (elementType < 0 || elementType > 5)
        return nullptr;
    return &rows[elementType];
}

} // namespace brelm_internal

namespace {

// Gives the row only when the element's type has one and the element lists enough node
// identifiers. This lets callers index the identifiers by local corner without a range check.
const LocalEdgeRow* usableRow(const BrelmMeshElement* element)
{
    const LocalEdgeRow* row = localEdgesOf(static_cast<int>(element->getType()));
    if (!row || element->getNodeCount() < row->minimumNodeCount)
        return nullptr;
    return row;
}

// Visits (smaller id, larger id) of every local edge of every usable element, in element
// order and local-edge order.
template <typename Visit>
void forEachLocalEdge(const std::vector<BrelmMeshElement*>& elements, Visit visit)
{
    for (const BrelmMeshElement* element : elements) {
        if (!element)
            continue;
        const LocalEdgeRow* row = usableRow(element);
        if (!row)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        for (const auto& local : row->edges) {
            const int a = ids[static_cast<size_t>(local.first)];
            const int b = ids[static_cast<size_t>(local.second)];
            // Ordering the ends makes the key independent of direction: local edges (5, 2) and (2,
            // 5) both visit (2, 5). An edge shared by several elements is visited once per
            // element.
            visit(std::min(a, b), std::max(a, b));
        }
    }
}

// Node edge rows over keys built from the ends of the edges: each edge goes to the row of
// its smaller end, then to the row of its larger end.
RowsRef<BrelmMeshEdge> nodeEdgeRows(const std::vector<BrelmMeshEdge*>& edges, KeyIndex& keys, bool keysBuilt)
{
    // The keys are rebuilt from both ends of every edge unless the caller says they are already
    // built. Two visits per edge slot bounds the number of identifiers offered.
    if (!keysBuilt) {
        keys.build(2 * edges.size(), [&edges](auto visit) {
            for (const BrelmMeshEdge* edge : edges) {
                if (edge) {
                    visit(edge->getNode1Id());
                    visit(edge->getNode2Id());
                }
            }
        });
    }
    auto* rows = AdjacencyRows<BrelmMeshEdge>::create();
    RowsRef<BrelmMeshEdge> ref(rows);
    rows->readInPlace(edges);
    // This is a counting sort. First, count the entries of each key row: one per end, so an edge
    // counts in the rows of both its nodes.
    rows->rowStart.assign(static_cast<size_t>(keys.rowCount()), 0);
    for (const BrelmMeshEdge* edge : edges) {
        if (edge) {
            ++rows->rowStart[static_cast<size_t>(keys.find(edge->getNode1Id()))];
            ++rows->rowStart[static_cast<size_t>(keys.find(edge->getNode2Id()))];
        }
    }
    // countsToStarts turns the counts into row starts and returns the total. From its use here,
    // rowStart then ends with one extra entry, the end of the last row. For example, counts [2, 1,
    // 3] become starts [0, 2, 3, 6] with a total of 6.
    rows->entries.resize(countsToStarts(rows->rowStart));
    // A write cursor per row, beginning at each row's start. Filling in edge-list order keeps each
    // row's entries ascending by edge position.
    std::vector<uint32_t> fill(rows->rowStart.begin(), rows->rowStart.end() - 1);
    for (size_t position = 0; position < edges.size(); ++position) {
        const BrelmMeshEdge* edge = edges[position];
        if (!edge)
            continue;
        const int a = edge->getNode1Id();
        const int b = edge->getNode2Id();
        // Entries hold positions in the edge list, not pointers. The smaller end is written first,
        // and both ends use the same counts as above, so the cursors end exactly at the next row's
        // start.
        rows->entries[fill[static_cast<size_t>(keys.find(std::min(a, b)))]++] = static_cast<uint32_t>(position);
        rows->entries[fill[static_cast<size_t>(keys.find(std::max(a, b)))]++] = static_cast<uint32_t>(position);
    }
    return ref;
}

// Records on every edge the elements that list it, in element order, each identifier
// once (addAdjacentElementId). Edges that get more than two and hold none yet share rows
// laid out here, the others keep them inline.
void recordEdgeElements(const std::vector<BrelmMeshElement*>& elements, const std::vector<BrelmMeshEdge*>& edges,
                        const std::vector<uint32_t>& elementEdgeStart, const std::vector<uint32_t>& elementEdgeEntries)
{
    IdRows* shared = IdRows::create();
    {
        // Counts how many element slots name each edge. The count stops at 3, because only "more
        // than two" matters, and that keeps it within an unsigned char.
        std::vector<unsigned char> uses(edges.size(), 0);
        for (uint32_t e : elementEdgeEntries)
            if (uses[e] < 3)
                ++uses[e];
        int rows = 0;
        // Shared rows are numbered 0, 1, 2 ... in edge-list order, but only for busy edges that
        // canShare accepts. Every other edge keeps its identifiers inline through
        // addAdjacentElementId.
        for (size_t e = 0; e < edges.size(); ++e)
            if (uses[e] > 2 && EdgeElementIds::canShare(*edges[e]))
                EdgeElementIds::share(*edges[e], shared, rows++);
        // One counter per shared row, filled by the pass below.
        shared->rowStart.assign(static_cast<size_t>(rows), 0);
    }
    // Counts per shared row; the other edges take their identifiers now, in the same order.
    for (size_t position = 0; position < elements.size(); ++position) {
        for (uint32_t i = elementEdgeStart[position]; i < elementEdgeStart[position + 1]; ++i) {
            BrelmMeshEdge& edge = *edges[elementEdgeEntries[i]];
            // A negative row means the edge does not share, so the element's identifier goes
            // straight onto the edge. Both passes walk elements in the same order, so inline and
            // shared edges record elements alike.
            const int row = EdgeElementIds::sharedRow(edge, shared);
            if (row >= 0)
                ++shared->rowStart[static_cast<size_t>(row)];
            else
                edge.addAdjacentElementId(elements[position]->getId());
        }
    }
    // The rows are laid out by the same counts-to-starts step as the node edge rows. The total is
    // the number of element slots that name shared edges, duplicates included.
    shared->ids.resize(countsToStarts(shared->rowStart));
    {
        // This second pass writes each element identifier into its edge's row at the row's cursor,
        // in element order.
        std::vector<uint32_t> fill(shared->rowStart.begin(), shared->rowStart.end() - 1);
        for (size_t position = 0; position < elements.size(); ++position) {
            for (uint32_t i = elementEdgeStart[position]; i < elementEdgeStart[position + 1]; ++i) {
                const int row = EdgeElementIds::sharedRow(*edges[elementEdgeEntries[i]], shared);
                if (row >= 0)
                    shared->ids[fill[static_cast<size_t>(row)]++] = elements[position]->getId();
            }
        }
    }
    // Each identifier once per row, at its first place.
    uint32_t kept = 0;
    // Compacts every row in place, keeping each identifier at its first place. kept never passes
    // i, so writes never overtake the reads. For example, a row of [7, 9, 7] becomes [7, 9].
    for (size_t row = 0; row + 1 < shared->rowStart.size(); ++row) {
        const uint32_t begin = shared->rowStart[row];
        const uint32_t end = shared->rowStart[row + 1];
        shared->rowStart[row] = kept;
        for (uint32_t i = begin; i < end; ++i) {
            const int id = shared->ids[i];
            // The search covers only what this row has kept so far, because rowStart[row] was just
            // moved to the row's new start.
            if (std::find(shared->ids.begin() + shared->rowStart[row], shared->ids.begin() + kept, id)
                == shared->ids.begin() + kept)
                shared->ids[kept++] = id;
        }
    }
    // The last start becomes the compacted total, and the storage is trimmed to it.
    shared->rowStart.back() = kept;
    shared->ids.resize(kept);
    shared->ids.shrink_to_fit();
    shared->release();
}

} // namespace

// Node adjacency ------------------------------------------------------------------------

void BrelmMesh::linkNodeEdges() const
{
    // Gives derived edges their nodes and builds or reuses the node edge rows. Unless the edges
    // are being built for a reader, it then hands each node its row. It returns early while edges
    // are due and nobody is building them.
    Index& index = *m_index;
    // Nodes reach edges that are due through the mesh, and keep doing so once they are
    // built for a reader, so that building them writes nothing into a node.
    if (m_edgesPending.load(std::memory_order_relaxed) && !index.buildingPendingEdges)
        return;
    // Edges derived from elements carry identifiers only; give them their nodes so that
    // lengths and node neighbourhoods can be read from them.
    for (BrelmMeshEdge* edge : m_edges) {
        // Edges that already hold both nodes are left as they are.
        if (!edge || (edge->getNode1() && edge->getNode2()))
            continue;
        BrelmMeshNode* first = getNode(edge->getNode1Id());
        BrelmMeshNode* second = getNode(edge->getNode2Id());
        // An edge keeps null nodes when either identifier names no node in the mesh.
        if (first && second)
            edge->setNodes(first, second);
    }

    KeyIndex ownKeys;
    const KeyIndex* keys = &index.edgeKeys;
    // The old rows are moved aside and retired only after the new ones are in place.
    RowsRef<BrelmMeshEdge> previous = std::move(index.linkedEdges);
    // Once the topology is built, the rows it made over edgeKeys serve again. Otherwise the rows
    // are built from the current edge list over keys local to this call.
    if (m_edgeTopologyBuilt && index.nodeEdges) {
        index.linkedEdges = index.nodeEdges;
    } else {
        index.linkedEdges = nodeEdgeRows(m_edges, ownKeys, false);
        keys = &ownKeys;
    }
    if (index.buildingPendingEdges) {
        // The keys are copied because they may be the local ownKeys, which end with this call.
        // Nodes keep reaching their edges through the mesh, so no node is written while building
        // for a reader.
        index.linkedEdgeKeys = *keys;
        Index::retire(previous, index.linkedEdges);
        return;
    }
    AdjacencyRows<BrelmMeshEdge>* rows = index.linkedEdges.get();
    for (size_t position = 0; position < m_nodes.size(); ++position) {
        BrelmMeshNode* node = m_nodes[position];
        if (!node)
            continue;
        // A node gets a row only when the node index maps its identifier to this very position. A
        // second node with the same identifier gets no row.
        const int row = index.nodeIds.find(node->getId()) == static_cast<int>(position) ? keys->find(node->getId()) : -1;
        // An empty row is passed as -1, the same as a node with no edges.
        NodeLinks::shareEdges(*node, rows, (row >= 0 && rows->rowBegin(row) != rows->rowEnd(row)) ? row : -1);
    }
    // Nodes now hold their rows themselves, so the mesh no longer needs keys to route them.
    index.nodesThroughMesh = false;
    index.linkedEdgeKeys = KeyIndex();
    Index::retire(previous, index.linkedEdges);
}

void BrelmMesh::unlinkNodeEdges()
{
    // Every node drops its edge row before the rows themselves are retired.
    for (BrelmMeshNode* node : m_nodes)
        if (node)
            NodeLinks::shareEdges(*node, nullptr, -1);
    m_index->nodesThroughMesh = false;
    m_index->linkedEdgeKeys = KeyIndex();
    Index::retire(m_index->linkedEdges, m_index->nodeEdges);
}

void BrelmMesh::settleNodeEdgeLinks()
{
    // There is nothing to settle unless nodes still reach their edges through the mesh.
    if (!m_index->nodesThroughMesh)
        return;
    // Due edges must exist before the nodes can settle on them.
    ensureEdges();
    for (BrelmMeshNode* node : m_nodes)
        if (node)
            NodeLinks::settleEdges(*node);
    m_index->nodesThroughMesh = false;
}

// Edges and edge topology ---------------------------------------------------------------

void BrelmMesh::clearEdgeTopologyCaches() const { m_index->clearEdgeTopology(); }

// Building the edges costs more time and memory than reading most meshes (a tetrahedral
// mesh has over a million edges per million nodes), and many a mesh is never asked for
// them, so buildEdges only marks them due: every element carries the mesh's ticket and every
// node reaches its edges through the mesh. The first member that reads the edges, or changes
// what they are built from, builds them as buildEdges would have then.
void BrelmMesh::buildEdges()
{
    // Existing edges and topology go first, so the edges due are the ones built from the current
    // elements.
    clearEdges();
    Index& index = *m_index;
    // The mesh is enlisted for a ticket, and every element is stamped with it, so that element
    // changes can reach the mesh while edges are due.
    index.edgeTicket = LazyEdges::enlist(*this);
    for (BrelmMeshElement* element : m_elements)
        if (element)
            LazyEdges::stamp(*element, index.edgeTicket);
    for (BrelmMeshNode* node : m_nodes)
        if (node)
            NodeLinks::linkEdgesThroughMesh(*node, this);
    index.nodesThroughMesh = true;
    // The release store publishes the ticket and node links before any reader sees the edges due.
    m_edgesPending.store(true, std::memory_order_release);
}

void BrelmMesh::buildPendingEdges() const
{
    Index& index = *m_index;
    // Due edges are checked again under the lock, so that concurrent readers build them only once.
    std::lock_guard<std::mutex> lock(index.edgeMutex);
    if (!m_edgesPending.load(std::memory_order_relaxed))
        return; // another reader built them meanwhile
    index.buildingPendingEdges = true;
    // Done resets buildingPendingEdges on return and on a throw alike. linkNodeEdges reads that
    // flag during the build.
    struct Done {
        Index& index;
        ~Done() { index.buildingPendingEdges = false; }
    } done{index};
    // Building is a change the const readers need, so constness is cast away for the call.
    BrelmMesh& self = const_cast<BrelmMesh&>(*this);
    try {
        self.buildEdgesNow();
    } catch (...) {
        // Out of memory: what was built goes, and the edges stay due for a later query.
        for (BrelmMeshEdge* edge : self.m_edges)
            delete edge;
        self.m_edges.clear();
        index.edgeIds.clear();
        index.clearEdgeTopology();
        index.linkedEdges.reset();
        m_edgeTopologyBuilt = false;
        throw;
    }
    // The ticket is discharged only after a successful build. On a throw the elements keep it, and
    // the edges stay due.
    LazyEdges::discharge(index.edgeTicket);
    index.edgeTicket = 0;
    // A change that came while the edges were due marks the built topology as not built, so the
    // next updateEdgeTopology rebuilds it from the edges as they stand.
    if (index.edgeTopologyStaleOnceBuilt) {
        index.edgeTopologyStaleOnceBuilt = false;
        m_edgeTopologyBuilt = false;
    }
    // The release store comes last, after the edges and topology are complete for readers.
    m_edgesPending.store(false, std::memory_order_release);
}

void BrelmMesh::dropPendingEdges()
{
    // With nothing due, there is nothing to drop. Otherwise the ticket is discharged without
    // building anything.
    if (!m_edgesPending.load(std::memory_order_relaxed))
        return;
    LazyEdges::discharge(m_index->edgeTicket);
    m_index->edgeTicket = 0;
    m_index->edgeTopologyStaleOnceBuilt = false;
    m_edgesPending.store(false, std::memory_order_release);
}

void BrelmMesh::buildEdgesNow()
{
    Index& index = *m_index;

    size_t localEdgeCount = 0;
    // idUses counts the identifiers that the key build below will visit: the node count of each
    // usable row.
    size_t idUses = 0;
    for (const BrelmMeshElement* element : m_elements) {
        if (!element)
            continue;
        if (const LocalEdgeRow* row = usableRow(element)) {
            localEdgeCount += row->edges.size();
            idUses += static_cast<size_t>(row->minimumNodeCount);
        }
    }
    // Every id the local edges use is an end of some edge, so these keys are the edge ends.
    index.edgeKeys.build(idUses, [this](auto visit) {
        for (const BrelmMeshElement* element : m_elements) {
            if (!element)
                continue;
            if (const LocalEdgeRow* row = usableRow(element))
                for (int i = 0; i < row->minimumNodeCount; ++i)
                    visit(element->getNodeIds()[static_cast<size_t>(i)]);
        }
    });
    const KeyIndex& keys = index.edgeKeys;

    // The larger ends of every local edge, grouped by the smaller end, then sorted and made
    // unique within each group: the unique keys in ascending order.
    std::vector<uint32_t>& start = index.keyRowStart;
    std::vector<int>& larger = index.keyLarger;
    start.assign(static_cast<size_t>(keys.rowCount()), 0);
    // Counts the local edges per smaller end, duplicates included.
    forEachLocalEdge(m_elements, [&](int a, int) { ++start[static_cast<size_t>(keys.find(a))]; });
    larger.resize(countsToStarts(start));
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        forEachLocalEdge(m_elements, [&](int a, int b) { larger[fill[static_cast<size_t>(keys.find(a))]++] = b; });
    }
    uint32_t kept = 0;
    // Sorts each group and keeps every larger end once, compacting all groups leftward. For
    // example, smaller end 2 with larger ends [7, 5, 7] keeps [5, 7]. Key index i is then the pair
    // (row's identifier, larger[i]).
    for (size_t row = 0; row + 1 < start.size(); ++row) {
        const uint32_t begin = start[row];
        const uint32_t end = start[row + 1];
        std::sort(larger.begin() + begin, larger.begin() + end);
        start[row] = kept;
        for (uint32_t i = begin; i < end; ++i)
            if (i == begin || larger[i] != larger[i - 1])
                larger[kept++] = larger[i];
    }
    start.back() = kept;
    larger.resize(kept);
    larger.shrink_to_fit();

    // Edges are numbered 1, 2, 3 ... in the order their keys are first met.
    std::vector<int> idOf(kept, 0);
    int next = 1;
    // A second walk numbers the keys by first encounter. If the first element's local edges are
    // (1, 2), (2, 3) and (1, 3), their keys get 1, 2 and 3, whatever their key order.
    forEachLocalEdge(m_elements, [&](int a, int b) {
        const int row = keys.find(a);
        const auto first = larger.begin() + start[static_cast<size_t>(row)];
        const auto last = larger.begin() + start[static_cast<size_t>(row) + 1];
        // lower_bound always finds b, because every visited key was kept in its sorted, unique
        // group above.
        int& id = idOf[static_cast<size_t>(std::lower_bound(first, last, b) - larger.begin())];
        if (id == 0)
            id = next++;
    });

    // Stored in key order.
    m_edges.reserve(kept);
    // buildEdges emptied the list beforehand, so an edge's list position equals its key index i.
    // Each identifier is mapped to that position.
    index.edgeIds.prepareRange(1, static_cast<int>(kept));
    for (size_t row = 0; row + 1 < start.size(); ++row) {
        const int smaller = keys.idOfRow(static_cast<int>(row));
        for (uint32_t i = start[row]; i < start[row + 1]; ++i) {
            // These edges carry node identifiers only; linkNodeEdges gives them their nodes later.
            BrelmMeshEdge* edge = new BrelmMeshEdge(smaller, larger[i]);
            edge->setId(idOf[i]);
            m_edges.push_back(edge);
            index.edgeIds.assign(idOf[i], static_cast<int>(i));
        }
    }
    // These flags tell updateEdgeTopologyNow that key index and list position coincide and that
    // the key table is current, so it skips rebuilding the table.
    index.edgesInKeyOrder = true;
    index.edgeKeysFresh = true;
    updateEdgeTopologyNow();
}

void BrelmMesh::updateEdgeTopology() const
{
    ensureEdges();
    updateEdgeTopologyNow();
}

void BrelmMesh::updateEdgeTopologyNow() const
{
    // This is a no-op once the topology is built. Anything that clears m_edgeTopologyBuilt makes
    // the next call rebuild everything below.
    if (m_edgeTopologyBuilt)
        return;
    Index& index = *m_index;
    // The freshness flag is consumed once. Any later rebuild works from the edge list as it then
    // stands, clearing the old topology first.
    const bool fresh = index.edgeKeysFresh;
    index.edgeKeysFresh = false;
    if (!fresh)
        index.clearEdgeTopology();

    // Node edge rows (building the keys from the edge ends unless buildEdges left them).
    index.nodeEdges = nodeEdgeRows(m_edges, index.edgeKeys, fresh);
    const KeyIndex& keys = index.edgeKeys;

    // Edges by key: per smaller end, the larger ends ascending, each with the last edge
    // of the key in list order.
    if (!fresh) {
        std::vector<uint32_t>& start = index.keyRowStart;
        start.assign(static_cast<size_t>(keys.rowCount()), 0);
        for (const BrelmMeshEdge* edge : m_edges)
            if (edge)
                ++start[static_cast<size_t>(keys.find(std::min(edge->getNode1Id(), edge->getNode2Id())))];
        std::vector<std::pair<int, uint32_t>> byKey(countsToStarts(start));
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t position = 0; position < m_edges.size(); ++position) {
            const BrelmMeshEdge* edge = m_edges[position];
            if (!edge)
                continue;
            const int a = edge->getNode1Id();
            const int b = edge->getNode2Id();
            byKey[fill[static_cast<size_t>(keys.find(std::min(a, b)))]++] =
                std::make_pair(std::max(a, b), static_cast<uint32_t>(position));
        }
        uint32_t kept = 0;
        for (size_t row = 0; row + 1 < start.size(); ++row) {
            const uint32_t begin = start[row];
            const uint32_t end = start[row + 1];
            // Pairs sort by larger end, then by position. Among equal keys, the last in list order
            // comes last and is the one kept. For example, edges at positions 4 and 9 that both
            // join 2 and 5 leave key (2, 5) to position 9.
            std::sort(byKey.begin() + begin, byKey.begin() + end);
            start[row] = kept;
            for (uint32_t i = begin; i < end; ++i) {
                // A later edge with the same key replaces an earlier one.
                if (i + 1 < end && byKey[i + 1].first == byKey[i].first)
                    continue;
                byKey[kept++] = byKey[i];
            }
        }
        start.back() = kept;
        index.keyLarger.resize(kept);
        index.keyEdge.resize(kept);
        for (uint32_t i = 0; i < kept; ++i) {
            index.keyLarger[i] = byKey[i].first;
            index.keyEdge[i] = byKey[i].second;
        }
    }

    // Element edges, in local-edge order, and the elements of each edge.
    index.elementEdgeIds.clear();
    // The element-to-edges table is rebuilt below. An element that is null or unusable gets an
    // empty row, whose start equals the next start.
    index.elementEdgeIdsLive = true;
    index.elementEdgeStart.assign(m_elements.size() + 1, 0);
    size_t localEdgeCount = 0;
    for (const BrelmMeshElement* element : m_elements)
        if (element)
            if (const LocalEdgeRow* row = usableRow(element))
                localEdgeCount += row->edges.size();
    index.elementEdgeEntries.reserve(localEdgeCount);
    for (size_t position = 0; position < m_elements.size(); ++position) {
        index.elementEdgeStart[position] = static_cast<uint32_t>(index.elementEdgeEntries.size());
        const BrelmMeshElement* element = m_elements[position];
        if (!element)
            continue;
        const LocalEdgeRow* row = usableRow(element);
        if (!row)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        for (const auto& local : row->edges) {
            const int found =
                index.findEdgePosition(ids[static_cast<size_t>(local.first)], ids[static_cast<size_t>(local.second)]);
            // A local edge with no edge in the list is skipped. An element's row can then be
            // shorter than its row of local edges.
            if (found >= 0)
                index.elementEdgeEntries.push_back(static_cast<uint32_t>(found));
        }
    }
    index.elementEdgeStart.back() = static_cast<uint32_t>(index.elementEdgeEntries.size());
    index.elementEdgeEntries.shrink_to_fit();
    // Each edge's element identifiers are recorded from the table just built.
    recordEdgeElements(m_elements, m_edges, index.elementEdgeStart, index.elementEdgeEntries);

    for (BrelmMeshEdge* edge : m_edges) {
        if (!edge)
            continue;
        // An edge is on the boundary when exactly one element names it. For other edges the flag
        // is set to false, but their boundary identifier is left unchanged.
        const bool boundary = EdgeElementIds::count(*edge) == 1;
        edge->setOnBoundary(boundary);
        // A boundary edge that already has a positive boundary identifier keeps it. Otherwise it
        // takes one from its end nodes in the order below, or 0.
        if (!boundary || edge->getBoundaryId() > 0)
            continue;
        const BrelmMeshNode* first = getNode(edge->getNode1Id());
        const BrelmMeshNode* second = getNode(edge->getNode2Id());
        if (first && first->getBoundaryId() >= 1)
            edge->setBoundaryId(first->getBoundaryId());
        else if (second && second->getBoundaryId() >= 0)
            edge->setBoundaryId(second->getBoundaryId());
        else
            edge->setBoundaryId(0);
    }
    // The flag must be set before linkNodeEdges, which reuses the node edge rows only when it
    // finds the topology built.
    m_edgeTopologyBuilt = true;
    linkNodeEdges();
}

BrelmMeshEdge* BrelmMesh::findEdge(int a, int b) const
{
    ensureEdges();
    const int position = m_index->findEdgePosition(a, b);
    // A negative or out-of-range position gives null. Either node order finds the same edge.
    return (position < 0 || static_cast<size_t>(position) >= m_edges.size()) ? nullptr
                                                                             : m_edges[static_cast<size_t>(position)];
}

BrelmMeshEdge* BrelmMesh::findEdge(const BrelmMeshNode* first, const BrelmMeshNode* second) const
{
    // A null node finds no edge.
    if (!first || !second)
        return nullptr;
    return findEdge(first->getId(), second->getId());
}

bool BrelmMesh::areNodesConnected(int a, int b) const { return findEdge(a, b) != nullptr; }

std::vector<BrelmMeshEdge*> BrelmMesh::getNodeEdges(int nodeId) const
{
    // The topology is built first, if needed, so the node rows and keys are current.
    updateEdgeTopology();
    const Index& index = *m_index;
    const int row = index.edgeKeys.find(nodeId);
    if (row < 0 || !index.nodeEdges)
        return {};
    const AdjacencyRows<BrelmMeshEdge>& rows = *index.nodeEdges;
    std::vector<BrelmMeshEdge*> result;
    result.reserve(rows.rowEnd(row) - rows.rowBegin(row));
    // Edges come in edge-list order, as nodeEdgeRows filled the row. A node identifier with no key
    // gives an empty result.
    for (uint32_t i = rows.rowBegin(row); i < rows.rowEnd(row); ++i)
        result.push_back(rows.object(rows.entries[i]));
    return result;
}

std::vector<BrelmMeshEdge*> BrelmMesh::getElementEdges(int elementId) const
{
    updateEdgeTopology();
    const Index& index = *m_index;
    // The element's table row is found by its identifier. Edges come in local-edge order, without
    // local edges that found no edge.
    const int position = index.elementEdgeIdTable().find(elementId);
    if (position < 0 || static_cast<size_t>(position) + 1 >= index.elementEdgeStart.size())
        return {};
    std::vector<BrelmMeshEdge*> result;
    for (uint32_t i = index.elementEdgeStart[static_cast<size_t>(position)],
                  end = index.elementEdgeStart[static_cast<size_t>(position) + 1];
         i < end; ++i)
        result.push_back(m_edges[index.elementEdgeEntries[i]]);
    return result;
}

std::vector<int> BrelmMesh::getEdgeNeighbors(int edgeId) const
{
    updateEdgeTopology();
    const BrelmMeshEdge* edge = getEdge(edgeId);
    if (!edge)
        return {};
    const Index& index = *m_index;
    std::vector<int> ids;
    // Collects every other edge at either end. Sorting and removing repeats lists once an edge
    // that meets both ends. For example, for edge (2, 5), node 2 has e1 and e3, and node 5 has e3
    // and e7, giving e1, e3 and e7 by identifier.
    for (int nodeId : {edge->getNode1Id(), edge->getNode2Id()}) {
        const int row = index.edgeKeys.find(nodeId);
        if (row < 0 || !index.nodeEdges)
            continue;
        const AdjacencyRows<BrelmMeshEdge>& rows = *index.nodeEdges;
        for (uint32_t i = rows.rowBegin(row); i < rows.rowEnd(row); ++i) {
            const BrelmMeshEdge* other = rows.object(rows.entries[i]);
            if (other && other != edge)
                ids.push_back(other->getId());
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<BrelmMeshEdge*> BrelmMesh::getBoundaryEdges() const
{
    // This reads the boundary flag as the last topology build set it; ensureEdges builds any due
    // edges, and that build sets the flags.
    ensureEdges();
    std::vector<BrelmMeshEdge*> result;
    for (BrelmMeshEdge* edge : m_edges)
        if (edge && edge->isOnBoundary())
            result.push_back(edge);
    return result;
}

std::vector<BrelmMeshEdge*> BrelmMesh::getInteriorEdges() const
{
    // An edge counts as interior here whenever its flag is off, including an edge that no element
    // names.
    ensureEdges();
    std::vector<BrelmMeshEdge*> result;
    for (BrelmMeshEdge* edge : m_edges)
        if (edge && !edge->isOnBoundary())
            result.push_back(edge);
    return result;
}

bool BrelmMesh::validateEdgeTopology() const
{
    ensureEdges();
    // The check fails on a null edge, on an edge named by no element or by more than two, on an
    // identifier with no element, or on an element that lacks either end.
    for (const BrelmMeshEdge* edge : m_edges) {
        if (!edge)
            return false;
        const int count = EdgeElementIds::count(*edge);
        if (count < 1 || count > 2)
            return false;
        bool valid = true;
        EdgeElementIds::forEach(*edge, [&](int elementId) {
            // Once the edge has failed, the remaining identifiers are not looked up.
            const BrelmMeshElement* element = valid ? getElement(elementId) : nullptr;
            if (!element || element->getNodeIds().empty()) {
                valid = false;
                return;
            }
            const std::vector<int>& ids = element->getNodeIds();
            if (std::find(ids.begin(), ids.end(), edge->getNode1Id()) == ids.end() ||
                std::find(ids.begin(), ids.end(), edge->getNode2Id()) == ids.end())
                valid = false;
        });
        if (!valid)
            return false;
    }
    return true;
}
