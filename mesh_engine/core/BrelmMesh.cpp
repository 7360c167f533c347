// BrelmMesh: ownership, identifier tables, boundary sets, attributes, the vertex-and-face
// view and deep copies. Topology lives in BrelmMeshConnectivity.cpp,
// BrelmMeshEdgeTopology.cpp and BrelmMeshExtendedTopology.cpp.
#include "BrelmMesh.h"

#include "BrelmAttributeOps.h"
#include "BrelmMeshEdgeIds.h"
#include "BrelmMeshIndex.h"

#include <algorithm>
#include <unordered_set>

using brelm_internal::AdjacencyRows;
using brelm_internal::NodeLinks;
using brelm_internal::RowsRef;

// Allocates the Index at once, because the members below dereference m_index without a check.
BrelmMesh::BrelmMesh() : m_index(std::make_unique<Index>()) {}

// Builds its own empty Index before copying, so the copy shares no tables with other.
BrelmMesh::BrelmMesh(const BrelmMesh& other) : m_index(std::make_unique<Index>()) { copyFrom(other); }

BrelmMesh& BrelmMesh::operator=(const BrelmMesh& other)
{
    // The self test matters: deleteAll would otherwise destroy the very objects about to be
    // copied.
    if (this == &other)
        return *this;
    deleteAll();
    // A fresh Index drops every cache of the old contents before copyFrom fills in the tables.
    m_index = std::make_unique<Index>();
    copyFrom(other);
    return *this;
}

// The mesh owns its nodes, elements and edges and frees them here.
BrelmMesh::~BrelmMesh() { deleteAll(); }

// Frees every owned object and empties the boundary sets, connectivity and attributes; the same
// Index object stays, emptied, so the mesh can be refilled.
void BrelmMesh::deleteAll()
{
    clearEdges();
    clearElements();
    clearNodes();
    m_boundaryNodes.clear();
    m_index->clearConnectivity();
    m_connectivityBuilt = false;
    invalidateTopology();
    m_attributes.clear();
}

// Copying -------------------------------------------------------------------------------

namespace {

// A source object to its copy, the object at the same list position of the copy. Pointers
// are compared, never followed: they may name objects outside the source mesh, which map
// to null. A position hint finds the usual case without a search.
template <typename T>
class CopyMap {
public:
    // Holds references, so both vectors must outlive the map and keep their size while it is used;
    // copyFrom builds its maps only after filling the copy's lists.
    CopyMap(const std::vector<T*>& source, const std::vector<T*>& copy) : m_source(source), m_copy(copy) {}

    // Null maps to null. A hint naming the object's own position answers at once; otherwise the
    // first miss sorts (source, copy) pairs by address and every later miss is a binary search. An
    // object outside the source gives null.
    T* operator()(const T* object, long long hint = -1) const
    {
        if (!object)
            return nullptr;
        if (hint >= 0 && static_cast<size_t>(hint) < m_source.size() && m_source[static_cast<size_t>(hint)] == object)
            return m_copy[static_cast<size_t>(hint)];
        // Null slots in the source stay out of the sorted table; if the source holds only nulls
        // the table stays empty and every search fails.
        if (m_sorted.empty() && !m_source.empty()) {
            m_sorted.reserve(m_source.size());
            for (size_t i = 0; i < m_source.size(); ++i)
                if (m_source[i])
                    m_sorted.emplace_back(m_source[i], m_copy[i]);
            std::sort(m_sorted.begin(), m_sorted.end());
        }
        const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), object,
                                         [](const std::pair<const T*, T*>& e, const T* key) { return e.first < key; });
        return (it != m_sorted.end() && it->first == object) ? it->second : nullptr;
    }

private:
    const std::vector<T*>& m_source;
    const std::vector<T*>& m_copy;
    // Filled lazily inside a const call, hence mutable.
    mutable std::vector<std::pair<const T*, T*>> m_sorted;
};

// Rows laid out like the source's, their objects mapped to the copy's.
template <typename T>
class RowsCopier {
public:
    // Remembers which source rows it has already copied, so rows shared by several nodes or index
    // fields are copied once and stay shared in the copy.
    explicit RowsCopier(const CopyMap<T>& map) : m_map(map) {}

    // Row offsets and entries are copied as they are and only the objects are remapped. Position i
    // is passed as the hint for object i, which answers directly when the rows list objects in the
    // mesh's own order.
    AdjacencyRows<T>* operator()(AdjacencyRows<T>* source)
    {
        if (!source)
            return nullptr;
        // A repeated source returns the copy made the first time.
        for (const auto& done : m_done)
            if (done.first == source)
                return done.second.get();
        auto* copy = AdjacencyRows<T>::create();
        copy->rowStart = source->rowStart;
        copy->entries = source->entries;
        std::vector<T*> objects;
        objects.reserve(source->objectCount());
        for (size_t i = 0; i < source->objectCount(); ++i)
            objects.push_back(m_map(source->object(static_cast<uint32_t>(i)), static_cast<long long>(i)));
        copy->setObjects(std::move(objects));
        m_done.emplace_back(source, RowsRef<T>(copy));
        return copy;
    }

    // Used for Index fields: the copy is retained once more before wrapping, and null source rows
    // give a null reference.
    RowsRef<T> ref(const RowsRef<T>& source)
    {
        AdjacencyRows<T>* copy = (*this)(source.get());
        if (copy)
            copy->retain();
        return RowsRef<T>(copy);
    }

private:
    const CopyMap<T>& m_map;
    std::vector<std::pair<AdjacencyRows<T>*, RowsRef<T>>> m_done;
};

} // namespace

// Clones every object with its copy constructor, then rewrites the clones' pointers through
// CopyMap and RowsCopier; id tables, boundary sets, caches and attributes come across as values.
// The object lists keep their order and their null slots, so list positions, and every cache built
// on them, are valid in both meshes.
void BrelmMesh::copyFrom(const BrelmMesh& other)
{
    // The copy holds edges of its own; nodes copied from nodes that reach their edges
    // through the source share the rows they reach.
    other.ensureEdges();
    m_nodes.reserve(other.m_nodes.size());
    for (const BrelmMeshNode* n : other.m_nodes)
        m_nodes.push_back(n ? new BrelmMeshNode(*n) : nullptr);
    m_elements.reserve(other.m_elements.size());
    for (const BrelmMeshElement* e : other.m_elements)
        m_elements.push_back(e ? new BrelmMeshElement(*e) : nullptr);
    m_edges.reserve(other.m_edges.size());
    for (const BrelmMeshEdge* e : other.m_edges)
        m_edges.push_back(e ? new BrelmMeshEdge(*e) : nullptr);

    // Built only now, after all three lists are full, because each map reads the lists by
    // reference.
    const CopyMap<BrelmMeshNode> mapNode(other.m_nodes, m_nodes);
    const CopyMap<BrelmMeshElement> mapElement(other.m_elements, m_elements);
    const CopyMap<BrelmMeshEdge> mapEdge(other.m_edges, m_edges);
    RowsCopier<BrelmMeshElement> copyElementRows(mapElement);
    RowsCopier<BrelmMeshEdge> copyEdgeRows(mapEdge);
    const Index& from = *other.m_index;

    // Every pointer the copy holds must name the copy's own objects; pointers to objects
    // outside the source mesh are dropped rather than shared.
    for (BrelmMeshEdge* edge : m_edges) {
        if (!edge)
            continue;
        // Identifiers are read before setNodes and written back after it, so an endpoint that maps
        // to null keeps its identifier; removing or clearing nodes below follows the same pattern.
        const int id1 = edge->getNode1Id();
        const int id2 = edge->getNode2Id();
        if (edge->getNode1() || edge->getNode2()) {
            // The source's id table gives the endpoint's list position, which is the usual direct
            // hint.
            edge->setNodes(mapNode(edge->getNode1(), from.nodeIds.find(id1)),
                           mapNode(edge->getNode2(), from.nodeIds.find(id2)));
            edge->setNodeIds(id1, id2);
        }
        if (!edge->getAdjacentElements().empty()) {
            // Both the pointer list and the identifier list are saved before
            // clearAdjacentElements, then added back, with pointers mapped without a hint.
            const std::vector<BrelmMeshElement*> elements = edge->getAdjacentElements();
            const std::vector<int> ids = brelm_internal::EdgeElementIds::copy(*edge);
            edge->clearAdjacentElements();
            for (BrelmMeshElement* e : elements)
                edge->addAdjacentElement(mapElement(e));
            for (int id : ids)
                edge->addAdjacentElementId(id);
        }
    }
    for (BrelmMeshNode* node : m_nodes) {
        if (!node)
            continue;
        // A node that reads shared rows is rebound to the single copy of those rows; a node with
        // its own list is detached by shareElements(nullptr, -1) and refilled with mapped
        // pointers.
        if (AdjacencyRows<BrelmMeshElement>* rows = NodeLinks::elementRows(*node)) {
            NodeLinks::rebindElements(*node, copyElementRows(rows));
        } else {
            const std::vector<BrelmMeshElement*> elements = node->getAdjacentElements();
            NodeLinks::shareElements(*node, nullptr, -1);
            for (BrelmMeshElement* e : elements)
                node->addAdjacentElement(mapElement(e));
        }
        if (AdjacencyRows<BrelmMeshEdge>* rows = NodeLinks::edgeRows(*node)) {
            NodeLinks::rebindEdges(*node, copyEdgeRows(rows));
        } else {
            const std::vector<BrelmMeshEdge*> edges = node->getAdjacentEdges();
            NodeLinks::shareEdges(*node, nullptr, -1);
            for (BrelmMeshEdge* e : edges)
                node->addAdjacentEdge(mapEdge(e));
        }
    }

    // Boundary sets and identifier tables hold ids and positions only, which are valid for the
    // copy as they stand.
    m_boundaryNodes = other.m_boundaryNodes;
    Index& to = *m_index;
    to.nodeIds = from.nodeIds;
    to.elementIds = from.elementIds;
    to.edgeIds = from.edgeIds;

    // Index rows go through the same copiers as the nodes, so rows a node and the index shared in
    // the source are shared again in the copy.
    to.connectivityKeys = from.connectivityKeys;
    to.nodeElements = copyElementRows.ref(from.nodeElements);
    to.elementIdAt = from.elementIdAt;
    to.repeatedElementIds = from.repeatedElementIds;
    to.linkedElements = copyElementRows.ref(from.linkedElements);
    to.linkedEdges = copyEdgeRows.ref(from.linkedEdges);
    m_connectivityBuilt = other.m_connectivityBuilt;

    // The edge caches hold list positions, which the copy shares.
    to.edgeKeys = from.edgeKeys;
    to.nodeEdges = copyEdgeRows.ref(from.nodeEdges);
    to.keyRowStart = from.keyRowStart;
    to.keyLarger = from.keyLarger;
    to.keyEdge = from.keyEdge;
    to.edgesInKeyOrder = from.edgesInKeyOrder;
    to.elementEdgeIds = from.elementEdgeIds;
    to.elementEdgeIdsLive = from.elementEdgeIdsLive;
    to.elementEdgeStart = from.elementEdgeStart;
    to.elementEdgeEntries = from.elementEdgeEntries;
    m_edgeTopologyBuilt = other.m_edgeTopologyBuilt;

    // The extended topology caches and their built flag are copied as values, so the copy need not
    // rebuild them.
    to.extendedKeys = from.extendedKeys;
    to.pairRowStart = from.pairRowStart;
    to.pairLarger = from.pairLarger;
    to.pairUseStart = from.pairUseStart;
    to.pairUses = from.pairUses;
    to.largerRowStart = from.largerRowStart;
    to.largerSmaller = from.largerSmaller;
    to.faceRowStart = from.faceRowStart;
    to.faceRest = from.faceRest;
    to.faceUseStart = from.faceUseStart;
    to.faceUses = from.faceUses;
    m_topologyBuilt = other.m_topologyBuilt;

    m_attributes = other.m_attributes;
}

// Adding --------------------------------------------------------------------------------

int BrelmMesh::addNode(BrelmMeshNode* node)
{
    // Null is refused with −1 and not taken. Otherwise the mesh owns the node from here on and
    // returns its id, even if another node already uses that id.
    if (!node)
        return -1;
    // Pending edges are built and node-edge links settled before the node list grows, as
    // removeNode and removeNodesBulk also do before changing it.
    ensureEdges();
    settleNodeEdgeLinks();
    m_nodes.push_back(node);
    // The last object with an identifier wins, so an append only has to overwrite its key.
    m_index->nodeIds.assign(node->getId(), static_cast<int>(m_nodes.size()) - 1);
    // The connectivity and topology built from the old node list are dropped.
    markConnectivityStale();
    invalidateTopology();
    return node->getId();
}

int BrelmMesh::addElement(BrelmMeshElement* element)
{
    // Follows the same rules as addNode: −1 for null, ownership on success, and a duplicate id is
    // allowed, with the newest element winning lookups.
    if (!element)
        return -1;
    ensureEdges();
    // freezeElementEdgeIds runs before the element list changes, as in every other path that adds,
    // removes or clears elements.
    m_index->freezeElementEdgeIds();
    m_elements.push_back(element);
    m_index->elementIds.assign(element->getId(), static_cast<int>(m_elements.size()) - 1);
    markConnectivityStale();
    invalidateTopology();
    return element->getId();
}

int BrelmMesh::addEdge(BrelmMeshEdge* edge)
{
    if (!edge)
        return -1;
    ensureEdges();
    m_edges.push_back(edge);
    m_index->edgeIds.assign(edge->getId(), static_cast<int>(m_edges.size()) - 1);
    // Only the edge topology is marked stale; node and element connectivity stay.
    m_edgeTopologyBuilt = false;
    return edge->getId();
}

// Removing ------------------------------------------------------------------------------

namespace {

// Returns the list position stored for id, or −1 when the id is absent or its stored position lies
// past the end of the list.
template <typename T>
int mappedPosition(const brelm_internal::IdTable& table, int id, const std::vector<T*>& list)
{
    const int position = table.find(id);
    if (position < 0 || static_cast<size_t>(position) >= list.size())
        return -1;
    return position;
}

// Sets the positions of the ids requested to doomed: for each id, as many of the last
// objects carrying it as the id is requested, which is what removing them one call at a
// time would remove.
template <typename T>
bool markRequested(const std::vector<int>& ids, const brelm_internal::IdTable& table, const std::vector<T*>& list,
                   std::vector<char>& doomed)
{
    // doomed gets one flag per list slot, and the ids are sorted so equal ones sit together.
    doomed.assign(list.size(), 0);
    std::vector<int> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    bool any = false;
    std::vector<std::pair<int, int>> repeated; // (id, times) of ids requested more than once
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i + 1;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        // An id requested once goes through the table, which names the last object carrying that
        // id.
        if (j - i == 1) {
            const int position = mappedPosition(table, sorted[i], list);
            if (position >= 0) {
                doomed[static_cast<size_t>(position)] = 1;
                any = true;
            }
        } else {
            repeated.emplace_back(sorted[i], static_cast<int>(j - i));
        }
        i = j;
    }
    // Without repeats the table has answered everything; the result tells callers whether anything
    // matched, so they can skip all later work.
    if (repeated.empty())
        return any;
    // Walks from the back and dooms each matching object while its count lasts: ids {7, 7} over a
    // list with ids [7, 3, 7, 7] doom positions 3 and 2 and keep position 0.
    for (size_t i = list.size(); i-- > 0;) {
        const T* object = list[i];
        if (!object)
            continue;
        // repeated is sorted by id because it was built from the sorted ids, and (id, 0) sorts no
        // later than any (id, n), so lower_bound lands on the id's entry even after its count
        // reaches 0.
        const auto it = std::lower_bound(repeated.begin(), repeated.end(), std::make_pair(object->getId(), 0));
        if (it == repeated.end() || it->first != object->getId() || it->second == 0)
            continue;
        --it->second;
        doomed[i] = 1;
        any = true;
    }
    return any;
}

} // namespace

// Removes the deleted elements only from the rows the mesh linked for its nodes; a single element
// is matched directly, and more than one through a hash set.
void BrelmMesh::forgetElements(const std::vector<BrelmMeshElement*>& deleted) const
{
    AdjacencyRows<BrelmMeshElement>* rows = m_index->linkedElements.get();
    if (!rows || deleted.empty())
        return;
    if (deleted.size() == 1) {
        rows->forget([&deleted](const BrelmMeshElement* e) { return e == deleted.front(); });
        return;
    }
    const std::unordered_set<const BrelmMeshElement*> doomed(deleted.begin(), deleted.end());
    rows->forget([&doomed](const BrelmMeshElement* e) { return doomed.count(e) != 0; });
}

void BrelmMesh::forgetEdge(const BrelmMeshEdge* deleted) const
{
    // Does the same for one edge in the linked edge rows.
    if (AdjacencyRows<BrelmMeshEdge>* rows = m_index->linkedEdges.get())
        rows->forget([deleted](const BrelmMeshEdge* e) { return e == deleted; });
}

void BrelmMesh::removeNode(int id)
{
    // The lookup comes first, so an unknown id returns before any edge work.
    const int pos = mappedPosition(m_index->nodeIds, id, m_nodes);
    if (pos < 0)
        return;
    ensureEdges();
    settleNodeEdgeLinks();
    BrelmMeshNode* node = m_nodes[static_cast<size_t>(pos)];
    // Edges keep the identifiers of a removed node but must not keep pointing at it.
    if (node) {
        for (BrelmMeshEdge* edge : m_edges) {
            if (!edge || (edge->getNode1() != node && edge->getNode2() != node))
                continue;
            const int id1 = edge->getNode1Id();
            const int id2 = edge->getNode2Id();
            edge->setNodes(edge->getNode1() == node ? nullptr : edge->getNode1(),
                           edge->getNode2() == node ? nullptr : edge->getNode2());
            edge->setNodeIds(id1, id2);
        }
    }
    // Elements keep this node's id and the boundary sets still list it; only the node object and
    // the edges' pointers to it go.
    delete node;
    m_nodes.erase(m_nodes.begin() + pos);
    // Erasing shifts every later position, so all three id tables are rebuilt.
    updateIndices();
    markConnectivityStale();
    invalidateTopology();
}

void BrelmMesh::removeNodesBulk(const std::vector<int>& nodeIds)
{
    std::vector<char> doomed;
    // Duplicate ids in nodeIds follow markRequested's rule; when nothing matches, the method
    // returns before building any edges.
    if (!markRequested(nodeIds, m_index->nodeIds, m_nodes, doomed))
        return;
    ensureEdges();
    settleNodeEdgeLinks();
    // A set of doomed pointers lets each edge be checked in constant time instead of against every
    // removed node.
    std::unordered_set<const BrelmMeshNode*> gone;
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (doomed[i] && m_nodes[i])
            gone.insert(m_nodes[i]);
    if (!gone.empty()) {
        for (BrelmMeshEdge* edge : m_edges) {
            if (!edge)
                continue;
            BrelmMeshNode* first = edge->getNode1();
            BrelmMeshNode* second = edge->getNode2();
            const bool firstGone = first && gone.count(first) != 0;
            const bool secondGone = second && gone.count(second) != 0;
            if (!firstGone && !secondGone)
                continue;
            const int id1 = edge->getNode1Id();
            const int id2 = edge->getNode2Id();
            edge->setNodes(firstGone ? nullptr : first, secondGone ? nullptr : second);
            edge->setNodeIds(id1, id2);
        }
    }
    // Compacts the list in place, keeping the survivors in their order and deleting the rest.
    size_t kept = 0;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (doomed[i])
            delete m_nodes[i];
        else
            m_nodes[kept++] = m_nodes[i];
    }
    m_nodes.resize(kept);
    updateIndices();
    markConnectivityStale();
    invalidateTopology();
}

// A single id goes through the bulk path.
void BrelmMesh::removeElement(int id) { removeElementsBulk({id}); }

void BrelmMesh::removeElementsBulk(const std::vector<int>& elementIds)
{
    // An empty request returns before any cache work, and so does one that matches nothing.
    if (elementIds.empty())
        return;
    std::vector<char> doomed;
    if (!markRequested(elementIds, m_index->elementIds, m_elements, doomed))
        return;
    ensureEdges();
    m_index->freezeElementEdgeIds();
    // Pointers are gathered before compaction, because doomed is indexed by the old positions.
    std::vector<BrelmMeshElement*> deleted;
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (doomed[i])
            deleted.push_back(m_elements[i]);
    // The node lists the mesh linked drop the elements at once (before the list shifts,
    // since those rows may read it in place); lists a node keeps of its own, and edges'
    // element pointers, drop them one by one.
    forgetElements(deleted);
    markConnectivityStale();
    size_t kept = 0;
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (!doomed[i])
            m_elements[kept++] = m_elements[i];
    m_elements.resize(kept);

    // Each node named by a deleted element drops it from the list the node holds itself; node ids
    // no longer in the table are skipped.
    for (BrelmMeshElement* e : deleted) {
        if (!e)
            continue;
        for (int nodeId : e->getNodeIds())
            if (BrelmMeshNode* node = getNode(nodeId))
                node->removeAdjacentElement(e);
    }
    // The set is filled only when some edge actually lists elements.
    std::unordered_set<const BrelmMeshElement*> gone;
    for (BrelmMeshEdge* edge : m_edges) {
        if (!edge || edge->getAdjacentElements().empty())
            continue;
        if (gone.empty())
            gone.insert(deleted.begin(), deleted.end());
        // Iterates over a copy, because removeAdjacentElement changes the edge's own list.
        const std::vector<BrelmMeshElement*> listed = edge->getAdjacentElements();
        for (BrelmMeshElement* e : listed)
            if (gone.count(e) != 0)
                edge->removeAdjacentElement(e);
    }
    // The elements are deleted only after every node and edge has dropped them, so no list names
    // freed memory when the method returns.
    for (BrelmMeshElement* e : deleted)
        delete e;
    updateIndices();
    // The flag is already false here, so this call returns at once.
    markConnectivityStale();
    invalidateTopology();
}

void BrelmMesh::removeEdge(int id)
{
    // Pending edges are built first, so an edge not yet built can still be found and removed.
    ensureEdges();
    const int pos = mappedPosition(m_index->edgeIds, id, m_edges);
    if (pos < 0)
        return;
    BrelmMeshEdge* edge = m_edges[static_cast<size_t>(pos)];
    if (edge) {
        forgetEdge(edge);
        // Nodes are reached both through the edge's pointers and through its ids, because either
        // may be missing.
        for (BrelmMeshNode* node : {edge->getNode1(), edge->getNode2(), getNode(edge->getNode1Id()),
                                    getNode(edge->getNode2Id())})
            if (node)
                node->removeAdjacentEdge(edge);
    }
    clearEdgeTopologyCaches();
    delete edge;
    m_edges.erase(m_edges.begin() + pos);
    updateIndices();
    // Only the edge topology is marked stale; node and element connectivity stay.
    m_edgeTopologyBuilt = false;
}

// Clearing ------------------------------------------------------------------------------

void BrelmMesh::clearNodes()
{
    ensureEdges();
    m_index->nodesThroughMesh = false;
    // Edges keep both endpoint ids but lose their node pointers.
    for (BrelmMeshEdge* edge : m_edges) {
        if (!edge || (!edge->getNode1() && !edge->getNode2()))
            continue;
        const int id1 = edge->getNode1Id();
        const int id2 = edge->getNode2Id();
        edge->setNodes(nullptr, nullptr);
        edge->setNodeIds(id1, id2);
    }
    for (BrelmMeshNode* node : m_nodes)
        delete node;
    m_nodes.clear();
    // shrink_to_fit also releases the list's capacity.
    m_nodes.shrink_to_fit();
    m_index->nodeIds.clear();
    // The linked rows built for nodes are retired along with the nodes.
    Index::retire(m_index->linkedElements, m_index->nodeElements);
    Index::retire(m_index->linkedEdges, m_index->nodeEdges);
    markConnectivityStale();
    invalidateTopology();
}

void BrelmMesh::clearElements()
{
    ensureEdges();
    m_index->freezeElementEdgeIds();
    // Every node detaches from the shared element rows before those rows are retired.
    for (BrelmMeshNode* node : m_nodes)
        if (node)
            NodeLinks::shareElements(*node, nullptr, -1);
    // Rows reading the element list in place go before the list does.
    Index::retire(m_index->linkedElements, m_index->nodeElements);
    markConnectivityStale();
    // Edges keep their element ids but drop the pointers; the ids are saved first because
    // clearAdjacentElements drops both.
    for (BrelmMeshEdge* edge : m_edges) {
        if (edge && !edge->getAdjacentElements().empty()) {
            const std::vector<int> ids = brelm_internal::EdgeElementIds::copy(*edge);
            edge->clearAdjacentElements();
            for (int id : ids)
                edge->addAdjacentElementId(id);
        }
    }
    for (BrelmMeshElement* element : m_elements)
        delete element;
    m_elements.clear();
    m_elements.shrink_to_fit();
    m_index->elementIds.clear();
    markConnectivityStale();
    invalidateTopology();
}

void BrelmMesh::clearEdges()
{
    // Edges still due are dropped unbuilt.
    dropPendingEdges();
    // Rows reading the edge list in place go before the list does.
    unlinkNodeEdges();
    clearEdgeTopologyCaches();
    for (BrelmMeshEdge* edge : m_edges)
        delete edge;
    m_edges.clear();
    m_edges.shrink_to_fit();
    m_index->edgeIds.clear();
    clearEdgeTopologyCaches();
    m_edgeTopologyBuilt = false;
}

void BrelmMesh::clearAttributes() { m_attributes.clear(); }

// Lookup --------------------------------------------------------------------------------

BrelmMeshNode* BrelmMesh::getNode(int id) const
{
    // An unknown id gives null; with duplicate ids the table gives the last node added.
    const int pos = mappedPosition(m_index->nodeIds, id, m_nodes);
    return pos < 0 ? nullptr : m_nodes[static_cast<size_t>(pos)];
}

BrelmMeshElement* BrelmMesh::getElement(int id) const
{
    const int pos = mappedPosition(m_index->elementIds, id, m_elements);
    return pos < 0 ? nullptr : m_elements[static_cast<size_t>(pos)];
}

BrelmMeshEdge* BrelmMesh::getEdge(int id) const
{
    // Even this const lookup builds pending edges first.
    ensureEdges();
    const int pos = mappedPosition(m_index->edgeIds, id, m_edges);
    return pos < 0 ? nullptr : m_edges[static_cast<size_t>(pos)];
}

int BrelmMesh::getElementCountByType(BrelmMeshElementType type) const
{
    int count = 0;
    for (const BrelmMeshElement* e : m_elements)
        if (e && e->getType() == type)
            ++count;
    return count;
}

int BrelmMesh::getNextAvailableNodeId() const
{
    // Returns one past the largest id, counting from 0: an empty mesh gives 1, ids {3, 9, 4} give
    // 10, and negative ids never lower the result.
    int largest = 0;
    for (const BrelmMeshNode* n : m_nodes)
        if (n)
            largest = std::max(largest, n->getId());
    return largest + 1;
}

int BrelmMesh::getNextAvailableElementId() const
{
    int largest = 0;
    for (const BrelmMeshElement* e : m_elements)
        if (e)
            largest = std::max(largest, e->getId());
    return largest + 1;
}

void BrelmMesh::updateIndices()
{
    // Rebuilds all three tables from list positions after any erase; freezeElementEdgeIds runs
    // first, as before every element change.
    m_index->freezeElementEdgeIds();
    m_index->nodeIds.rebuild(m_nodes);
    m_index->elementIds.rebuild(m_elements);
    m_index->edgeIds.rebuild(m_edges);
}

void BrelmMesh::markConnectivityStale() const
{
    // Returns early when nothing is built, so the repeated calls in the remove paths cost nothing.
    if (!m_connectivityBuilt)
        return;
    m_index->clearConnectivity();
    m_connectivityBuilt = false;
}

// Boundary node sets ----------------------------------------------------------------------

void BrelmMesh::addBoundaryNode(int nodeId, int boundaryId)
{
    // Appends even when the node is already listed and records ids of nodes the mesh does not
    // hold; a known node takes this boundary id, replacing any earlier one.
    m_boundaryNodes[boundaryId].push_back(nodeId);
    if (BrelmMeshNode* node = getNode(nodeId)) {
        node->setOnBoundary(true);
        node->setBoundaryId(boundaryId);
    }
}

std::vector<int> BrelmMesh::getBoundaryNodes(int boundaryId) const
{
    const auto it = m_boundaryNodes.find(boundaryId);
    // Returns a copy, and an unknown boundary gives an empty list.
    return it == m_boundaryNodes.end() ? std::vector<int>() : it->second;
}

std::set<int> BrelmMesh::getAllBoundaryIds() const
{
    // The ids come back sorted, because std::set orders its keys.
    std::set<int> ids;
    for (const auto& entry : m_boundaryNodes)
        ids.insert(entry.first);
    return ids;
}

// Attributes ----------------------------------------------------------------------------

void BrelmMesh::setAttribute(const std::string& key, const std::string& value) { m_attributes[key] = value; }

std::string BrelmMesh::getAttribute(const std::string& key, const std::string& defaultValue) const
{
    return brelm_internal::attributeOr(m_attributes, key, defaultValue);
}

bool BrelmMesh::hasAttribute(const std::string& key) const { return m_attributes.count(key) != 0; }

void BrelmMesh::setAttributes(const AttributeMap& attributes)
{
    brelm_internal::assignAttributes(m_attributes, attributes);
}

void BrelmMesh::mergeAttributes(const AttributeMap& attributes)
{
    brelm_internal::mergeAttributeMap(m_attributes, attributes);
}

// Geometry and the vertex-and-face view -------------------------------------------------

BrelmBoundingBox BrelmMesh::getBoundingBox() const
{
    // Null nodes are skipped, and an empty mesh gives a default-constructed box.
    BrelmBoundingBox box;
    for (const BrelmMeshNode* n : m_nodes)
        if (n)
            box.expandToInclude(n->getPosition());
    return box;
}

std::vector<BrelmPoint3D> BrelmMesh::getVertices() const
{
    // Null nodes are skipped, so indices into this list match getFaces' positions only when the
    // node list has no null slots.
    std::vector<BrelmPoint3D> points;
    points.reserve(m_nodes.size());
    for (const BrelmMeshNode* n : m_nodes)
        if (n)
            points.push_back(n->getPosition());
    return points;
}

void BrelmMesh::setVertices(const std::vector<BrelmPoint3D>& points)
{
    // Replaces every node; the new nodes get ids 1 to n in point order, so three points give ids
    // 1, 2 and 3, the numbering setFaces expects.
    clearNodes();
    m_nodes.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        BrelmMeshNode* node = new BrelmMeshNode(points[i]);
        node->setId(static_cast<int>(i) + 1);
        // Each node goes through addNode, which registers its id and drops connectivity.
        addNode(node);
    }
}

std::vector<std::vector<int>> BrelmMesh::getFaces() const
{
    std::vector<std::vector<int>> faces;
    faces.reserve(m_elements.size());
    for (const BrelmMeshElement* e : m_elements) {
        // Elements with fewer than three nodes are skipped.
        if (!e || e->getNodeCount() < 3)
            continue;
        std::vector<int> face;
        face.reserve(e->getNodeIds().size());
        for (int id : e->getNodeIds()) {
            // Node ids become list positions through the table; ids of missing nodes are dropped,
            // and the face is kept only if at least three remain.
            const int position = m_index->nodeIds.find(id);
            if (position >= 0)
                face.push_back(position);
        }
        if (face.size() >= 3)
            faces.push_back(std::move(face));
    }
    return faces;
}

void BrelmMesh::setFaces(const std::vector<std::vector<int>>& faces)
{
    // Replaces every element, turning positions into ids by adding one, which matches setVertices;
    // a face of three positions becomes a TRIANGLE and any larger one a QUADRILATERAL.
    clearElements();
    m_elements.reserve(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        const std::vector<int>& face = faces[i];
        // Faces under three positions are skipped, but the element id still follows the face's
        // index, so ids can have gaps: faces [[0,1],[0,1,2]] give one element, id 2, over node ids
        // 1, 2, 3.
        if (face.size() < 3)
            continue;
        std::vector<int> ids;
        ids.reserve(face.size());
        for (int position : face)
            ids.push_back(position + 1);
        BrelmMeshElement* element = new BrelmMeshElement(face.size() == 3 ? TRIANGLE : QUADRILATERAL, ids);
        element->setId(static_cast<int>(i) + 1);
        addElement(element);
    }
}
