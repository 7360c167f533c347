// BrelmMesh topology: connectivity, edges with their topology, and face sharing. Every
// group is a cache filled on demand by const queries.
#include "BrelmMesh.h"

#include "BrelmMeshIdLookup.h"
#include "BrelmMeshLocalEdges.h"

#include <algorithm>
#include <iterator>

namespace brelm_internal {

// Returns the row for an element type given as an integer; the row holds a minimum node count and
// the pairs of local node positions that form that type's edges.
const LocalEdgeRow* localEdgesOf(int elementType)
{
    static const LocalEdgeRow rows[6] = {
        {3, {{0, 1}, {1, 2}, {2, 0}}},
        {4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {4, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}},
        {8, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}},
        {6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}}},
        {5, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}}},
    };
    // Types below 0 or above 5 get null, which makes usableRow skip the element in both edge
    // passes.
    if (elementType < 0 || elementType > 5)
        return nullptr;
    return &rows[elementType];
}

} // namespace brelm_internal

namespace {

using brelm_internal::forEachGroup;
using brelm_internal::IdLookup;
using brelm_internal::LocalEdgeRow;
using brelm_internal::localEdgesOf;

// Orders the two ids so an edge has one key whichever way it is walked: (5, 2) and (2, 5) both
// give (2, 5).
BrelmMesh::EdgeKey edgeKey(int a, int b) { return a < b ? BrelmMesh::EdgeKey(a, b) : BrelmMesh::EdgeKey(b, a); }

BrelmMesh::FaceKey faceKey(int a, int b, int c)
{
    BrelmMesh::FaceKey key{a, b, c};
    // Sorting makes the key ignore winding, so faces (7, 3, 5) and (5, 7, 3) of two elements both
    // give (3, 5, 7).
    std::sort(key.begin(), key.end());
    return key;
}

const LocalEdgeRow* usableRow(const BrelmMeshElement* element)
{
    const LocalEdgeRow* row = localEdgesOf(static_cast<int>(element->getType()));
    // Each row's minimum node count is one more than the highest local position it names, so a
    // usable row never indexes past the element's node ids.
    if (!row || element->getNodeCount() < row->minimumNodeCount)
        return nullptr;
    return row;
}

} // namespace

// Node adjacency ------------------------------------------------------------------------

void BrelmMesh::linkNodeElements() const
{
    // Links already held are dropped first so that repeated calls do not pile up stale links.
    for (BrelmMeshNode* node : m_nodes)
        if (node)
            for (BrelmMeshElement* e : node->getAdjacentElements())
                node->removeAdjacentElement(e);
    // Element node ids with no node in the lookup are skipped.
    const IdLookup<BrelmMeshNode> nodes(m_nodeIdMap, m_nodes);
    for (BrelmMeshElement* element : m_elements) {
        if (!element)
            continue;
        for (int id : element->getNodeIds())
            if (BrelmMeshNode* node = nodes.find(id))
                node->addAdjacentElement(element);
    }
}

void BrelmMesh::linkNodeEdges() const
{
    // Edge links are dropped before relinking, as in linkNodeElements.
    for (BrelmMeshNode* node : m_nodes)
        if (node)
            for (BrelmMeshEdge* e : node->getAdjacentEdges())
                node->removeAdjacentEdge(e);
    const IdLookup<BrelmMeshNode> nodes(m_nodeIdMap, m_nodes);
    for (BrelmMeshEdge* edge : m_edges) {
        if (!edge)
            continue;
        BrelmMeshNode* first = nodes.find(edge->getNode1Id());
        BrelmMeshNode* second = nodes.find(edge->getNode2Id());
        // Edges derived from elements carry identifiers only; give them their nodes so that
        // lengths and node neighbourhoods can be read from them.
        if (first && second && (!edge->getNode1() || !edge->getNode2()))
            edge->setNodes(first, second);
        // An edge with one unknown end is still linked to the end that was found.
        if (first)
            first->addAdjacentEdge(edge);
        if (second)
            second->addAdjacentEdge(edge);
    }
}

void BrelmMesh::unlinkNodeEdges()
{
    // Only the node side is cleared; edges keep any node pointers set by linkNodeEdges.
    for (BrelmMeshNode* node : m_nodes)
        if (node)
            for (BrelmMeshEdge* e : node->getAdjacentEdges())
                node->removeAdjacentEdge(e);
}

// Connectivity --------------------------------------------------------------------------

void BrelmMesh::buildConnectivity() const
{
    // The caches are built at most once until m_connectivityBuilt is cleared; the method is const,
    // so the caches it fills are mutable members.
    if (m_connectivityBuilt)
        return;
    m_nodeElements.clear();
    m_elementNeighbors.clear();

    // Node element lists: (node id, element id) in element-list order, grouped by node.
    std::vector<std::pair<int, int>> uses;
    for (const BrelmMeshElement* element : m_elements) {
        if (!element)
            continue;
        for (int id : element->getNodeIds())
            uses.emplace_back(id, element->getId());
    }
    // The callback receives a node id and the [begin, end) range of its entries in uses; the
    // element ids in that range become the node's list.
    forEachGroup(uses, [this, &uses](int nodeId, size_t begin, size_t end) {
        std::vector<int> list;
        list.reserve(end - begin);
        for (size_t i = begin; i < end; ++i)
            list.push_back(uses[i].second);
        m_nodeElements.emplace_hint(m_nodeElements.end(), nodeId, std::move(list));
    });
    // Swapping with an empty vector releases the memory of uses, which clear alone would keep.
    std::vector<std::pair<int, int>>().swap(uses);

    // Every pair of entries of one node list makes the two entries neighbours; an element id
    // listed twice in one list is its own neighbour.
    std::vector<int> found;
    for (const BrelmMeshElement* element : m_elements) {
        if (!element)
            continue;
        const int self = element->getId();
        found.clear();
        for (int nodeId : element->getNodeIds()) {
            const auto it = m_nodeElements.find(nodeId);
            const std::vector<int>& list = it->second;
            // A list of one entry holds only this element, so it adds no neighbour.
            if (list.size() < 2)
                continue;
            // own counts how often this element appears in the list: an element with node ids (1,
            // 1, 2) appears twice in node 1's list and so becomes its own neighbour.
            int own = 0;
            for (int other : list) {
                if (other == self)
                    ++own;
                else
                    found.push_back(other);
            }
            if (own >= 2)
                found.push_back(self);
        }
        if (found.empty())
            continue;
        // Two elements sharing several nodes find each other once per shared node; sorting and
        // removing duplicates keeps one entry, so two triangles sharing nodes 2 and 3 list each
        // other once.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        // emplace_hint returns the existing entry if the id is already present, which lets the
        // branch below tell a repeated identifier from a new one.
        auto slot = m_elementNeighbors.emplace_hint(m_elementNeighbors.end(), self, std::vector<int>());
        if (slot->second.empty()) {
            slot->second = found;
        } else {
            // Another element with the same identifier: the lists of both count.
            std::vector<int> merged;
            // Both lists are sorted and free of duplicates, so set_union gives a sorted list
            // without repeats.
            std::set_union(slot->second.begin(), slot->second.end(), found.begin(), found.end(),
                           std::back_inserter(merged));
            slot->second.swap(merged);
        }
    }
    // Node objects are linked only after the id-based lists are complete, and the flag is set
    // last.
    linkNodeElements();
    linkNodeEdges();
    m_connectivityBuilt = true;
}

std::vector<int> BrelmMesh::getNodeElements(int nodeId) const
{
    buildConnectivity();
    const auto it = m_nodeElements.find(nodeId);
    // Returns a copy; an unknown node id gives an empty list.
    return it == m_nodeElements.end() ? std::vector<int>() : it->second;
}

std::vector<int> BrelmMesh::getElementNeighbors(int elementId) const
{
    buildConnectivity();
    const auto it = m_elementNeighbors.find(elementId);
    return it == m_elementNeighbors.end() ? std::vector<int>() : it->second;
}

std::vector<int> BrelmMesh::getNodeNeighbors(int nodeId) const
{
    buildConnectivity();
    // The set gives each neighbour once and in ascending order; element ids that getElement cannot
    // resolve are skipped.
    std::set<int> result;
    const auto it = m_nodeElements.find(nodeId);
    if (it == m_nodeElements.end())
        return {};
    for (int elementId : it->second) {
        const BrelmMeshElement* element = getElement(elementId);
        if (!element)
            continue;
        for (int id : element->getNodeIds())
            if (id != nodeId)
                result.insert(id);
    }
    return std::vector<int>(result.begin(), result.end());
}

// Edges and edge topology ---------------------------------------------------------------

void BrelmMesh::clearEdgeTopologyCaches() const
{
    // Only the containers are cleared; m_edgeTopologyBuilt is left as it is.
    m_edgeByNodes.clear();
    m_nodeEdges.clear();
    m_elementEdges.clear();
}

void BrelmMesh::buildEdges()
{
    clearEdges();
    {
        // Every local edge with the position at which it is met; the first meeting of a key
        // numbers its edge, the key order places it in the list.
        size_t localEdgeCount = 0;
        // A first pass counts the local edges so that met is allocated once.
        for (const BrelmMeshElement* element : m_elements)
            if (element)
                if (const LocalEdgeRow* row = usableRow(element))
                    localEdgeCount += row->edges.size();
        std::vector<std::pair<EdgeKey, int>> met;
        met.reserve(localEdgeCount);
        int order = 0;
        for (const BrelmMeshElement* element : m_elements) {
            if (!element)
                continue;
            const LocalEdgeRow* row = usableRow(element);
            if (!row)
                continue;
            const std::vector<int>& ids = element->getNodeIds();
            for (const auto& local : row->edges)
                met.emplace_back(edgeKey(ids[static_cast<size_t>(local.first)], ids[static_cast<size_t>(local.second)]),
                                 order++);
        }
        // Pairs sort by key and then by meeting position, so within each run of equal keys the
        // first entry is the earliest meeting.
        std::sort(met.begin(), met.end());
        // Key order, with the first meeting, kept in place of the meetings.
        std::vector<std::pair<EdgeKey, int>>& firsts = met;
        size_t kept = 0;
        // In-place compaction: met[kept - 1] is the last entry kept, so only the first entry of
        // each key run is copied forward.
        for (size_t i = 0; i < met.size(); ++i)
            if (i == 0 || met[i].first != met[kept - 1].first)
                met[kept++] = met[i];
        met.resize(kept);

        // byMeeting lists the positions of the kept entries in the order their edges were first
        // met; meeting positions are distinct, so there are no ties.
        std::vector<size_t> byMeeting(firsts.size());
        for (size_t i = 0; i < byMeeting.size(); ++i)
            byMeeting[i] = i;
        std::sort(byMeeting.begin(), byMeeting.end(),
                  [&firsts](size_t a, size_t b) { return firsts[a].second < firsts[b].second; });
        // Ids are meeting rank plus one. Example: triangle (5, 3, 8) then triangle (1, 3, 5) meet
        // (3,5), (3,8), (5,8), (1,3), (3,5), (1,5); the list in key order is (1,3), (1,5), (3,5),
        // (3,8), (5,8) with ids 4, 5, 1, 2, 3.
        std::vector<int> idOf(firsts.size());
        for (size_t rank = 0; rank < byMeeting.size(); ++rank)
            idOf[byMeeting[rank]] = static_cast<int>(rank) + 1;

        m_edges.reserve(firsts.size());
        for (size_t i = 0; i < firsts.size(); ++i) {
            // New edges carry only the two node ids; linkNodeEdges later gives them their node
            // pointers.
            BrelmMeshEdge* edge = new BrelmMeshEdge(firsts[i].first.first, firsts[i].first.second);
            edge->setId(idOf[i]);
            m_edges.push_back(edge);
        }
        // m_edgeIdMap maps each id to the edge's position in m_edges; in the example id 1 maps to
        // position 2 and id 4 to position 0. Ids go in ascending, so the end hint fits.
        for (size_t rank = 0; rank < byMeeting.size(); ++rank)
            m_edgeIdMap.emplace_hint(m_edgeIdMap.end(), static_cast<int>(rank) + 1,
                                     static_cast<int>(byMeeting[rank]));
    } // the working tables are released before the topology caches are built
    updateEdgeTopology();
}

void BrelmMesh::updateEdgeTopology() const
{
    if (m_edgeTopologyBuilt)
        return;
    clearEdgeTopologyCaches();

    std::vector<std::pair<int, BrelmMeshEdge*>> ends;
    ends.reserve(2 * m_edges.size());
    for (BrelmMeshEdge* edge : m_edges) {
        if (!edge)
            continue;
        const int a = edge->getNode1Id();
        const int b = edge->getNode2Id();
        // A later edge with the same key replaces an earlier one.
        auto slot = m_edgeByNodes.emplace_hint(m_edgeByNodes.end(), edgeKey(a, b), edge);
        slot->second = edge;
        // Each edge is listed under both of its node ids so that each end's group holds it.
        ends.emplace_back(std::min(a, b), edge);
        ends.emplace_back(std::max(a, b), edge);
    }
    forEachGroup(ends, [this, &ends](int nodeId, size_t begin, size_t end) {
        std::vector<BrelmMeshEdge*> list;
        list.reserve(end - begin);
        for (size_t i = begin; i < end; ++i)
            list.push_back(ends[i].second);
        m_nodeEdges.emplace_hint(m_nodeEdges.end(), nodeId, std::move(list));
    });
    std::vector<std::pair<int, BrelmMeshEdge*>>().swap(ends);

    // A sorted flat copy of the map is searched with lower_bound for each local edge of each
    // element.
    const std::vector<std::pair<EdgeKey, BrelmMeshEdge*>> byKey(m_edgeByNodes.begin(), m_edgeByNodes.end());
    auto lookup = [&byKey](const EdgeKey& key) -> BrelmMeshEdge* {
        const auto it = std::lower_bound(byKey.begin(), byKey.end(), key,
                                         [](const std::pair<EdgeKey, BrelmMeshEdge*>& e, const EdgeKey& k) {
                                             return e.first < k;
                                         });
        return (it != byKey.end() && it->first == key) ? it->second : nullptr;
    };
    for (const BrelmMeshElement* element : m_elements) {
        if (!element)
            continue;
        std::vector<BrelmMeshEdge*> list;
        // Elements whose type has no usable row still get an entry, with an empty list.
        if (const LocalEdgeRow* row = usableRow(element)) {
            const std::vector<int>& ids = element->getNodeIds();
            list.reserve(row->edges.size());
            for (const auto& local : row->edges) {
                BrelmMeshEdge* edge =
                    lookup(edgeKey(ids[static_cast<size_t>(local.first)], ids[static_cast<size_t>(local.second)]));
                // A local edge whose key has no edge is left out of the element's list.
                if (!edge)
                    continue;
                list.push_back(edge);
                // The element id is recorded on the edge; the count of these ids decides the
                // boundary flag below.
                edge->addAdjacentElementId(element->getId());
            }
        }
        // Assigning after emplace_hint means a later element with the same id replaces the earlier
        // list, unlike element neighbours, which are merged.
        auto slot = m_elementEdges.emplace_hint(m_elementEdges.end(), element->getId(), std::vector<BrelmMeshEdge*>());
        slot->second = std::move(list);
    }

    const IdLookup<BrelmMeshNode> nodes(m_nodeIdMap, m_nodes);
    for (BrelmMeshEdge* edge : m_edges) {
        if (!edge)
            continue;
        // An edge is on the boundary when exactly one element id was recorded on it; zero, two or
        // more count as interior.
        const bool boundary = edge->getAdjacentElementIds().size() == 1;
        edge->setOnBoundary(boundary);
        // Interior edges and boundary edges that already have a positive boundary id are left
        // alone.
        if (!boundary || edge->getBoundaryId() > 0)
            continue;
        const BrelmMeshNode* first = nodes.find(edge->getNode1Id());
        const BrelmMeshNode* second = nodes.find(edge->getNode2Id());
        if (first && first->getBoundaryId() >= 1)
            edge->setBoundaryId(first->getBoundaryId());
        else if (second && second->getBoundaryId() >= 0)
            edge->setBoundaryId(second->getBoundaryId());
        else
            edge->setBoundaryId(0);
    }
    // Run after the maps so that edges gain node pointers and nodes their edge lists.
    linkNodeEdges();
    m_edgeTopologyBuilt = true;
}

BrelmMeshEdge* BrelmMesh::findEdge(int a, int b) const
{
    // Reads m_edgeByNodes without building it, so it finds only edges from the last topology
    // build; the order of a and b does not matter.
    const auto it = m_edgeByNodes.find(edgeKey(a, b));
    return it == m_edgeByNodes.end() ? nullptr : it->second;
}

BrelmMeshEdge* BrelmMesh::findEdge(const BrelmMeshNode* first, const BrelmMeshNode* second) const
{
    if (!first || !second)
        return nullptr;
    return findEdge(first->getId(), second->getId());
}

// Relies on the same cache as findEdge and does not build it.
bool BrelmMesh::areNodesConnected(int a, int b) const { return findEdge(a, b) != nullptr; }

std::vector<BrelmMeshEdge*> BrelmMesh::getNodeEdges(int nodeId) const
{
    // Builds the edge topology if needed, then returns a copy of the node's edge list, empty for
    // an unknown node.
    updateEdgeTopology();
    const auto it = m_nodeEdges.find(nodeId);
    return it == m_nodeEdges.end() ? std::vector<BrelmMeshEdge*>() : it->second;
}

std::vector<BrelmMeshEdge*> BrelmMesh::getElementEdges(int elementId) const
{
    updateEdgeTopology();
    const auto it = m_elementEdges.find(elementId);
    return it == m_elementEdges.end() ? std::vector<BrelmMeshEdge*>() : it->second;
}

std::vector<int> BrelmMesh::getEdgeNeighbors(int edgeId) const
{
    updateEdgeTopology();
    const BrelmMeshEdge* edge = getEdge(edgeId);
    if (!edge)
        return {};
    // Edges sharing either end node are collected by id; the set removes an edge met through both
    // ends and sorts the result, and the edge itself is excluded by pointer.
    std::set<int> ids;
    for (int nodeId : {edge->getNode1Id(), edge->getNode2Id()}) {
        const auto it = m_nodeEdges.find(nodeId);
        if (it == m_nodeEdges.end())
            continue;
        for (const BrelmMeshEdge* other : it->second)
            if (other && other != edge)
                ids.insert(other->getId());
    }
    return std::vector<int>(ids.begin(), ids.end());
}

std::vector<BrelmMeshEdge*> BrelmMesh::getBoundaryEdges() const
{
    std::vector<BrelmMeshEdge*> result;
    // Reads the boundary flags as they stand; they are set by updateEdgeTopology, which this does
    // not call.
    for (BrelmMeshEdge* edge : m_edges)
        if (edge && edge->isOnBoundary())
            result.push_back(edge);
    return result;
}

std::vector<BrelmMeshEdge*> BrelmMesh::getInteriorEdges() const
{
    std::vector<BrelmMeshEdge*> result;
    for (BrelmMeshEdge* edge : m_edges)
        if (edge && !edge->isOnBoundary())
            result.push_back(edge);
    return result;
}

bool BrelmMesh::validateEdgeTopology() const
{
    // Every edge must be non-null and have one or two adjacent elements, each existing and
    // containing both end node ids; the first failure returns false.
    for (const BrelmMeshEdge* edge : m_edges) {
        if (!edge)
            return false;
        const std::vector<int>& adjacent = edge->getAdjacentElementIds();
        if (adjacent.empty() || adjacent.size() > 2)
            return false;
        for (int elementId : adjacent) {
            const BrelmMeshElement* element = getElement(elementId);
            if (!element || element->getNodeIds().empty())
                return false;
            const std::vector<int>& ids = element->getNodeIds();
            if (std::find(ids.begin(), ids.end(), edge->getNode1Id()) == ids.end() ||
                std::find(ids.begin(), ids.end(), edge->getNode2Id()) == ids.end())
                return false;
        }
    }
    return true;
}

// Extended topology ---------------------------------------------------------------------

void BrelmMesh::invalidateTopology()
{
    // Clears only the extended caches; connectivity and edge caches keep their state.
    m_edgeElements.clear();
    m_nodeEdgeKeys.clear();
    m_faceElements.clear();
    m_topologyBuilt = false;
}

void BrelmMesh::buildEnhancedTopology() const
{
    // Rebuilt from scratch on each call; the queries below call it only while m_topologyBuilt is
    // false.
    m_edgeElements.clear();
    m_nodeEdgeKeys.clear();
    m_faceElements.clear();
    std::vector<std::pair<EdgeKey, int>> edgeUses;
    std::vector<std::pair<int, EdgeKey>> nodeKeys;
    std::vector<std::pair<FaceKey, int>> faceUses;
    // Records the undirected key for the element and under both node ids; a pair with equal ids is
    // skipped.
    auto recordPair = [&](int x, int y, int elementId) {
        if (x == y)
            return;
        const EdgeKey key = edgeKey(x, y);
        edgeUses.emplace_back(key, elementId);
        nodeKeys.emplace_back(x, key);
        nodeKeys.emplace_back(y, key);
    };
    for (const BrelmMeshElement* element : m_elements) {
        if (!element)
            continue;
        const std::vector<int>& n = element->getNodeIds();
        const int e = element->getId();
        // Only triangles, quadrilaterals and tetrahedra with enough node ids contribute; triangles
        // and tetrahedra also record faces, quadrilaterals only edges, and other types are
        // ignored.
        if (element->getType() == TRIANGLE && n.size() >= 3) {
            recordPair(n[0], n[1], e);
            recordPair(n[1], n[2], e);
            recordPair(n[2], n[0], e);
            faceUses.emplace_back(faceKey(n[0], n[1], n[2]), e);
        } else if (element->getType() == QUADRILATERAL && n.size() >= 4) {
            recordPair(n[0], n[1], e);
            recordPair(n[1], n[2], e);
            recordPair(n[2], n[3], e);
            recordPair(n[3], n[0], e);
        } else if (element->getType() == TETRAHEDRON && n.size() >= 4) {
            recordPair(n[0], n[1], e);
            recordPair(n[0], n[2], e);
            recordPair(n[0], n[3], e);
            recordPair(n[1], n[2], e);
            recordPair(n[1], n[3], e);
            recordPair(n[2], n[3], e);
            // Faces are listed in the order getElementFaceNodes uses for indices 0 to 3; faceKey
            // then drops the winding.
            faceUses.emplace_back(faceKey(n[0], n[2], n[1]), e);
            faceUses.emplace_back(faceKey(n[0], n[1], n[3]), e);
            faceUses.emplace_back(faceKey(n[0], n[3], n[2]), e);
            faceUses.emplace_back(faceKey(n[1], n[2], n[3]), e);
        }
    }
    // Each edge key gets the ids of every element that recorded it, so a key shared by two
    // elements lists both.
    forEachGroup(edgeUses, [this, &edgeUses](const EdgeKey& key, size_t begin, size_t end) {
        std::vector<int> list;
        list.reserve(end - begin);
        for (size_t i = begin; i < end; ++i)
            list.push_back(edgeUses[i].second);
        m_edgeElements.emplace_hint(m_edgeElements.end(), key, std::move(list));
    });
    std::vector<std::pair<EdgeKey, int>>().swap(edgeUses);
    // Sorting by node id and key groups each node's keys; the set drops keys recorded by several
    // elements, so node 3 of two triangles sharing edge (3, 5) holds (3, 5) once.
    std::sort(nodeKeys.begin(), nodeKeys.end());
    forEachGroup(nodeKeys, [this, &nodeKeys](int nodeId, size_t begin, size_t end) {
        std::set<EdgeKey> keys;
        for (size_t i = begin; i < end; ++i)
            keys.emplace_hint(keys.end(), nodeKeys[i].second);
        m_nodeEdgeKeys.emplace_hint(m_nodeEdgeKeys.end(), nodeId, std::move(keys));
    });
    std::vector<std::pair<int, EdgeKey>>().swap(nodeKeys);
    // A face key shared by two tetrahedra lists both, which doElementsShareFace and
    // getNeighborThroughFace read.
    forEachGroup(faceUses, [this, &faceUses](const FaceKey& key, size_t begin, size_t end) {
        std::vector<int> list;
        list.reserve(end - begin);
        for (size_t i = begin; i < end; ++i)
            list.push_back(faceUses[i].second);
        m_faceElements.emplace_hint(m_faceElements.end(), key, std::move(list));
    });
    m_topologyBuilt = true;
}

std::vector<int> BrelmMesh::getEdgeElements(int a, int b) const
{
    // Built lazily; invalidateTopology clears the flag so the next query rebuilds.
    if (!m_topologyBuilt)
        buildEnhancedTopology();
    const auto it = m_edgeElements.find(edgeKey(a, b));
    return it == m_edgeElements.end() ? std::vector<int>() : it->second;
}

std::vector<std::pair<int, int>> BrelmMesh::getNodeEdgePairs(int nodeId) const
{
    if (!m_topologyBuilt)
        buildEnhancedTopology();
    const auto it = m_nodeEdgeKeys.find(nodeId);
    if (it == m_nodeEdgeKeys.end())
        return {};
    // Pairs come out smaller id first and in ascending key order, as stored in the set.
    return std::vector<std::pair<int, int>>(it->second.begin(), it->second.end());
}

std::vector<int> BrelmMesh::getElementFaceNodes(int elementId, int faceIndex) const
{
    // Reads no cache; faces come straight from the element's node ids.
    const BrelmMeshElement* element = getElement(elementId);
    if (!element)
        return {};
    const std::vector<int>& n = element->getNodeIds();
    // Faces are returned only for a tetrahedron with exactly four node ids and a face index from 0
    // to 3.
    if (element->getType() == TETRAHEDRON && n.size() == 4) {
        switch (faceIndex) {
        case 0:
            return {n[0], n[2], n[1]};
        case 1:
            return {n[0], n[1], n[3]};
        case 2:
            return {n[0], n[3], n[2]};
        case 3:
            return {n[1], n[2], n[3]};
        default:
            return {};
        }
    }
    // A triangle has a single face, index 0, in its own node order.
    if (element->getType() == TRIANGLE && n.size() == 3 && faceIndex == 0)
        return {n[0], n[1], n[2]};
    return {};
}

bool BrelmMesh::doElementsShareFace(int elementA, int elementB, std::vector<int>* sharedNodes) const
{
    if (!m_topologyBuilt)
        buildEnhancedTopology();
    const BrelmMeshElement* a = getElement(elementA);
    const BrelmMeshElement* b = getElement(elementB);
    if (!a || !b)
        return false;
    // common holds the ids of a also found in b, in a's order.
    std::vector<int> common;
    const std::vector<int>& bIds = b->getNodeIds();
    for (int id : a->getNodeIds())
        if (std::find(bIds.begin(), bIds.end(), id) != bIds.end())
            common.push_back(id);
    // Unless both are tetrahedra, only two triangles sharing at least two node ids count, and then
    // sharedNodes receives those ids; every other mix returns false.
    if (a->getType() != TETRAHEDRON || b->getType() != TETRAHEDRON) {
        if (a->getType() == TRIANGLE && b->getType() == TRIANGLE && common.size() >= 2) {
            if (sharedNodes)
                *sharedNodes = common;
            return true;
        }
        return false;
    }
    // Each face of a is looked up by its sorted key, and a match lists b among the elements
    // recording that face. sharedNodes gets the face in a's winding and is left untouched when
    // false is returned.
    for (int face = 0; face < 4; ++face) {
        const std::vector<int> nodes = getElementFaceNodes(elementA, face);
        if (nodes.size() != 3)
            continue;
        const auto it = m_faceElements.find(faceKey(nodes[0], nodes[1], nodes[2]));
        if (it == m_faceElements.end())
            continue;
        if (std::find(it->second.begin(), it->second.end(), elementB) != it->second.end()) {
            if (sharedNodes)
                *sharedNodes = nodes;
            return true;
        }
    }
    return false;
}

BrelmMeshElement* BrelmMesh::getNeighborThroughFace(int elementId, int faceIndex) const
{
    if (!m_topologyBuilt)
        buildEnhancedTopology();
    const BrelmMeshElement* element = getElement(elementId);
    if (!element || element->getType() != TETRAHEDRON)
        return nullptr;
    const std::vector<int> nodes = getElementFaceNodes(elementId, faceIndex);
    if (nodes.size() != 3)
        return nullptr;
    const auto it = m_faceElements.find(faceKey(nodes[0], nodes[1], nodes[2]));
    if (it == m_faceElements.end())
        return nullptr;
    // Returns the first tetrahedron other than the element itself that recorded the face; a face
    // recorded by one element only gives null.
    for (int other : it->second) {
        if (other == elementId)
            continue;
        BrelmMeshElement* candidate = getElement(other);
        if (candidate && candidate->getType() == TETRAHEDRON)
            return candidate;
    }
    return nullptr;
}
