/*
 * Implements the mesh node: identifier drawing, copying, optional attributes and the two adjacency
 * lists. Each list is reached through a local List view that binds to a node's links pointer and
 * row field. A row of 0 or more means the list is a row of rows shared from the mesh, held with
 * retain and release. Otherwise the node owns a vector, which it gets only on the first one-entry
 * change. The edge list has a third state in which links point at the mesh: readers resolve the
 * row through LazyEdges, and any writer settles it into a shared row first. NodeLinks gives the
 * mesh direct access to these fields when it links or relinks nodes.
 */
#include "BrelmMeshNode.h"

#include "BrelmAttributeOps.h"
#include "BrelmMeshAdjacencyRows.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshLazyEdges.h"
#include "BrelmObjectPool.h"

#include <algorithm>
#include <atomic>

using brelm_internal::AdjacencyRows;

namespace {

// One adjacency list of a node, seen through its two members (see the header).
template <typename T>
class List {
public:
    // The view stores references to the node's two fields, so every change it makes lands in the
    // node; it owns nothing of its own.
    List(void*& links, int& row) : m_links(links), m_row(row) {}

    bool shared() const { return m_row >= 0; }
    AdjacencyRows<T>* rows() const { return static_cast<AdjacencyRows<T>*>(m_links); }
    std::vector<T*>* own() const { return static_cast<std::vector<T*>*>(m_links); }

    template <typename Visit>
    void forEach(Visit visit) const
    {
        if (shared()) {
            rows()->forEachDistinct(m_row, visit);
        } else if (own()) {
            for (T* object : *own())
                visit(object);
        }
    }

    std::vector<T*> copy() const
    {
        std::vector<T*> out;
        if (shared()) {
            out.reserve(rows()->rowEnd(m_row) - rows()->rowBegin(m_row));
            forEach([&out](T* object) { out.push_back(object); });
        } else if (own()) {
            out = *own();
        }
        return out;
    }

    // A shared row is counted by visiting it, so the count agrees with what forEach and copy
    // yield.
    int size() const
    {
        if (!shared())
            return own() ? static_cast<int>(own()->size()) : 0;
        int count = 0;
        forEach([&count](T*) { ++count; });
        return count;
    }

    bool contains(const T* object) const
    {
        bool found = false;
        forEach([&found, object](T* listed) { found = found || listed == object; });
        return found;
    }

    // The list as one of the node's own, ready to change.
    std::vector<T*>& owned()
    {
        if (shared()) {
            // The copy is taken before release, since release may free the rows the copy reads.
            // Afterwards the row is -1 and the list no longer follows the mesh's rows.
            auto* list = new std::vector<T*>(copy());
            rows()->release();
            m_links = list;
            m_row = -1;
        } else if (!own()) {
            // An empty owned list stays null until its first change allocates it.
            m_links = new std::vector<T*>();
        }
        return *own();
    }

    void clear()
    {
        // Shared rows get one release. An owned vector is deleted only at row -1, so a
        // through-mesh list (row -2, links pointing at the mesh) is dropped without touching the
        // mesh.
        if (shared())
            rows()->release();
        else if (m_row == -1)
            delete own(); // a list reached through the mesh holds nothing of its own
        m_links = nullptr;
        m_row = -1;
    }

    void share(AdjacencyRows<T>* rows, int row)
    {
        // Taken before the old list goes, which may be the last hold on the same rows.
        const bool keep = rows && row >= 0;
        if (keep)
            rows->retain();
        // Null rows or a negative row leave the list empty, with null links and row -1 after
        // clear.
        clear();
        if (keep) {
            m_links = rows;
            m_row = row;
        }
    }

    void copyFrom(void* links, int row)
    {
        // A shared source stays shared and puts one more hold on its rows. An owned source is
        // deep-copied, and a null source becomes an empty list.
        if (row >= 0) {
            share(static_cast<AdjacencyRows<T>*>(links), row);
        } else {
            auto* list = links ? new std::vector<T*>(*static_cast<const std::vector<T*>*>(links)) : nullptr;
            clear();
            m_links = list;
        }
    }

private:
    void*& m_links;
    int& m_row;
};

// The same view for reading from a const node; only reading members are used through it.
template <typename T>
List<T> view(void* const& links, const int& row)
{
    // Callers of this view use only forEach, copy, size and contains, none of which write through
    // the references.
    return List<T>(const_cast<void*&>(links), const_cast<int&>(row));
}

} // namespace

int BrelmMeshNode::drawNextNodeId()
{
    // Meshers create nodes on worker threads, so a draw is one atomic read-and-increment.
    static std::atomic<int> nextNodeId{1};
    // Relaxed order is enough because only the uniqueness of each drawn value matters; the first
    // node drawn gets 1.
    return nextNodeId.fetch_add(1, std::memory_order_relaxed);
}

BrelmMeshNode::BrelmMeshNode() : m_id(drawNextNodeId()) {}

BrelmMeshNode::BrelmMeshNode(double x, double y, double z) : m_id(drawNextNodeId()), m_position(x, y, z) {}

BrelmMeshNode::BrelmMeshNode(const BrelmPoint3D& position) : m_id(drawNextNodeId()), m_position(position) {}

// A copy keeps the source's identifier, so two nodes hold the same id until one is given another.
BrelmMeshNode::BrelmMeshNode(const BrelmMeshNode& other)
    : m_id(other.m_id),
      m_boundaryId(other.m_boundaryId),
      m_cadTag(other.m_cadTag),
      m_subdomainId(other.m_subdomainId),
      m_position(other.m_position),
      m_marks(other.m_marks),
      m_extras(other.m_extras ? std::make_unique<Extras>(*other.m_extras) : nullptr),
      m_onBoundary(other.m_onBoundary)
{
    List<BrelmMeshElement>(m_elementLinks, m_elementRow).copyFrom(other.m_elementLinks, other.m_elementRow);
    // A copy is in no mesh, so it shares the row the source reaches.
    void* links = nullptr;
    int row = -1;
    // A through-mesh source is resolved into a real row, with the mesh's pending edges built
    // first, so the copy never points at the source's mesh.
    other.readableEdgeLinks(links, row);
    List<BrelmMeshEdge>(m_edgeLinks, m_edgeRow).copyFrom(links, row);
}

BrelmMeshNode& BrelmMeshNode::operator=(const BrelmMeshNode& other)
{
    if (this == &other)
        return *this;
    // Settled before the id changes, because a through-mesh list is found by this node's id; once
    // the id is overwritten, the lookup would miss or find another row.
    if (m_edgeRow == kEdgesThroughMesh)
        settleEdgeLinks();
    m_id = other.m_id;
    m_boundaryId = other.m_boundaryId;
    m_cadTag = other.m_cadTag;
    m_subdomainId = other.m_subdomainId;
    m_position = other.m_position;
    m_marks = other.m_marks;
    m_extras = other.m_extras ? std::make_unique<Extras>(*other.m_extras) : nullptr;
    m_onBoundary = other.m_onBoundary;
    List<BrelmMeshElement>(m_elementLinks, m_elementRow).copyFrom(other.m_elementLinks, other.m_elementRow);
    void* links = nullptr;
    int row = -1;
    other.readableEdgeLinks(links, row);
    List<BrelmMeshEdge>(m_edgeLinks, m_edgeRow).copyFrom(links, row);
    return *this;
}

BrelmMeshNode::~BrelmMeshNode() { clearTopology(); }

void BrelmMeshNode::setMark(std::uint64_t mask, bool on)
{
    // With marks 0b0101, setMark(0b0100, false) gives 0b0001, and a mask with several bits sets or
    // clears all of them.
    if (on)
        m_marks |= mask;
    else
        m_marks &= ~mask;
}

// Attributes ----------------------------------------------------------------------------

BrelmMeshNode::Extras& BrelmMeshNode::extras()
{
    // Extras is created on the first write only; readers check m_extras and fall back to their
    // defaults.
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

void BrelmMeshNode::setAttribute(const std::string& key, const std::string& value) { extras().attributes[key] = value; }

std::string BrelmMeshNode::getAttribute(const std::string& key, const std::string& defaultValue) const
{
    return m_extras ? brelm_internal::attributeOr(m_extras->attributes, key, defaultValue) : defaultValue;
}

bool BrelmMeshNode::hasAttribute(const std::string& key) const
{
    return m_extras && m_extras->attributes.count(key) != 0;
}

const BrelmMeshNode::AttributeMap& BrelmMeshNode::getAttributes() const
{
    return m_extras ? m_extras->attributes : brelm_internal::emptyAttributes();
}

void BrelmMeshNode::setAttributes(const AttributeMap& attributes)
{
    // An empty map clears instead of allocating, so a node without attributes keeps a null
    // m_extras; an existing Extras keeps its seed fields.
    if (attributes.empty())
        clearAttributes();
    else
        brelm_internal::assignAttributes(extras().attributes, attributes);
}

void BrelmMeshNode::mergeAttributes(const AttributeMap& attributes)
{
    if (!attributes.empty())
        brelm_internal::mergeAttributeMap(extras().attributes, attributes);
}

void BrelmMeshNode::clearAttributes()
{
    if (m_extras)
        m_extras->attributes.clear();
}

// Adjacency -----------------------------------------------------------------------------

namespace {
template <typename T>
void addUnique(List<T> list, T* item)
{
    // Null items and duplicates are ignored. The membership test reads a shared row in place, so
    // re-adding a known neighbour never turns the row into an owned vector.
    if (!item || list.contains(item))
        return;
    list.owned().push_back(item);
}

template <typename T>
void removeFirst(List<T> list, T* item)
{
    // Testing first keeps an absent item from copying a shared row; only the first occurrence is
    // erased.
    if (!item || !list.contains(item))
        return;
    std::vector<T*>& own = list.owned();
    own.erase(std::find(own.begin(), own.end(), item));
}

template <typename T>
std::vector<int> idsOf(const List<T>& list)
{
    std::vector<int> ids;
    list.forEach([&ids](const T* object) {
        if (object)
            ids.push_back(object->getId());
    });
    return ids;
}
} // namespace

void BrelmMeshNode::addAdjacentElement(BrelmMeshElement* element)
{
    addUnique(List<BrelmMeshElement>(m_elementLinks, m_elementRow), element);
}

void BrelmMeshNode::addAdjacentEdge(BrelmMeshEdge* edge)
{
    // A through-mesh list is settled first, so the change starts from the mesh's current edges and
    // not from an empty list.
    if (m_edgeRow == kEdgesThroughMesh)
        settleEdgeLinks();
    addUnique(List<BrelmMeshEdge>(m_edgeLinks, m_edgeRow), edge);
}

void BrelmMeshNode::removeAdjacentElement(BrelmMeshElement* element)
{
    removeFirst(List<BrelmMeshElement>(m_elementLinks, m_elementRow), element);
}

void BrelmMeshNode::removeAdjacentEdge(BrelmMeshEdge* edge)
{
    if (m_edgeRow == kEdgesThroughMesh)
        settleEdgeLinks();
    removeFirst(List<BrelmMeshEdge>(m_edgeLinks, m_edgeRow), edge);
}

std::vector<BrelmMeshElement*> BrelmMeshNode::getAdjacentElements() const
{
    return view<BrelmMeshElement>(m_elementLinks, m_elementRow).copy();
}

std::vector<BrelmMeshEdge*> BrelmMeshNode::getAdjacentEdges() const
{
    void* links = nullptr;
    int row = -1;
    // Edge readers go through readableEdgeLinks, which may build the mesh's pending edges before
    // handing back the row.
    readableEdgeLinks(links, row);
    return view<BrelmMeshEdge>(links, row).copy();
}

std::vector<int> BrelmMeshNode::getAdjacentElementIds() const
{
    return idsOf(view<BrelmMeshElement>(m_elementLinks, m_elementRow));
}

std::vector<int> BrelmMeshNode::getAdjacentEdgeIds() const
{
    void* links = nullptr;
    int row = -1;
    readableEdgeLinks(links, row);
    return idsOf(view<BrelmMeshEdge>(links, row));
}

int BrelmMeshNode::getDegree() const
{
    void* links = nullptr;
    int row = -1;
    readableEdgeLinks(links, row);
    return view<BrelmMeshEdge>(links, row).size();
}

std::vector<BrelmMeshNode*> BrelmMeshNode::getNeighborNodes() const
{
    std::vector<BrelmMeshNode*> result;
    void* links = nullptr;
    int row = -1;
    readableEdgeLinks(links, row);
    // Each edge contributes its endpoints other than this node, and the linear search keeps each
    // neighbour once in first-seen order. For node 7 with edges (3,7) and (7,9), the result is
    // [3,9].
    view<BrelmMeshEdge>(links, row).forEach([this, &result](const BrelmMeshEdge* edge) {
        if (!edge)
            return;
        for (BrelmMeshNode* n : {edge->getNode1(), edge->getNode2()}) {
            if (n && n != this && std::find(result.begin(), result.end(), n) == result.end())
                result.push_back(n);
        }
    });
    return result;
}

std::vector<int> BrelmMeshNode::getNeighborNodeIds() const
{
    std::vector<int> ids;
    for (const BrelmMeshNode* n : getNeighborNodes())
        ids.push_back(n->getId());
    return ids;
}

void BrelmMeshNode::clearTopology()
{
    // Both lists end empty with row -1; a through-mesh edge list loses its mesh pointer without
    // building any edges.
    List<BrelmMeshElement>(m_elementLinks, m_elementRow).clear();
    List<BrelmMeshEdge>(m_edgeLinks, m_edgeRow).clear();
}

// Edge lists reached through the mesh -----------------------------------------------------

void BrelmMeshNode::readableEdgeLinks(void*& links, int& row) const
{
    // The fields are only read here: the mesh that builds its edges for another reader
    // meanwhile writes none of them.
    links = m_edgeLinks;
    row = m_edgeRow;
    // Any row other than -2 is returned as it stands. For -2, links hold the mesh, and resolve
    // answers with its rows and this node's row, or with null and -1.
    if (row != kEdgesThroughMesh)
        return;
    AdjacencyRows<BrelmMeshEdge>* rows = nullptr;
    brelm_internal::LazyEdges::resolve(*static_cast<const BrelmMesh*>(links), *this, rows, row);
    links = rows;
}

void BrelmMeshNode::settleEdgeLinks()
{
    void* links = nullptr;
    int row = -1;
    readableEdgeLinks(links, row);
    // The fields are reset to an empty owned list first, so share's clear neither releases nor
    // deletes the mesh pointer; share then retains the resolved rows or leaves the list empty.
    m_edgeLinks = nullptr;
    m_edgeRow = -1;
    List<BrelmMeshEdge>(m_edgeLinks, m_edgeRow).share(static_cast<AdjacencyRows<BrelmMeshEdge>*>(links), row);
}

// The mesh's access ---------------------------------------------------------------------

namespace brelm_internal {

void NodeLinks::shareElements(BrelmMeshNode& node, AdjacencyRows<BrelmMeshElement>* rows, int row)
{
    // share retains the new rows before it releases what the node held, so relinking to the same
    // rows keeps them alive.
    List<BrelmMeshElement>(node.m_elementLinks, node.m_elementRow).share(rows, row);
}

void NodeLinks::shareEdges(BrelmMeshNode& node, AdjacencyRows<BrelmMeshEdge>* rows, int row)
{
    List<BrelmMeshEdge>(node.m_edgeLinks, node.m_edgeRow).share(rows, row);
}

void NodeLinks::linkEdgesThroughMesh(BrelmMeshNode& node, const BrelmMesh* mesh)
{
    // The old list is released first. The node then holds the mesh and the marker, and keeps no
    // hold on any rows until it settles.
    List<BrelmMeshEdge>(node.m_edgeLinks, node.m_edgeRow).clear();
    node.m_edgeLinks = const_cast<BrelmMesh*>(mesh);
    node.m_edgeRow = BrelmMeshNode::kEdgesThroughMesh;
}

void NodeLinks::settleEdges(BrelmMeshNode& node)
{
    if (node.m_edgeRow == BrelmMeshNode::kEdgesThroughMesh)
        node.settleEdgeLinks();
}

bool NodeLinks::sharesElements(const BrelmMeshNode& node, const AdjacencyRows<BrelmMeshElement>* rows)
{
    // True only when the node reads exactly this rows object; an owned list or a through-mesh list
    // gives false.
    return node.m_elementRow >= 0 && node.m_elementLinks == rows;
}

bool NodeLinks::sharesEdges(const BrelmMeshNode& node, const AdjacencyRows<BrelmMeshEdge>* rows)
{
    return node.m_edgeRow >= 0 && node.m_edgeLinks == rows;
}

AdjacencyRows<BrelmMeshElement>* NodeLinks::elementRows(const BrelmMeshNode& node)
{
    return node.m_elementRow >= 0 ? static_cast<AdjacencyRows<BrelmMeshElement>*>(node.m_elementLinks) : nullptr;
}

AdjacencyRows<BrelmMeshEdge>* NodeLinks::edgeRows(const BrelmMeshNode& node)
{
    return node.m_edgeRow >= 0 ? static_cast<AdjacencyRows<BrelmMeshEdge>*>(node.m_edgeLinks) : nullptr;
}

void NodeLinks::rebindElements(BrelmMeshNode& node, AdjacencyRows<BrelmMeshElement>* rows)
{
    // Only a node on a shared row moves to the new rows, at the same row index; owned and
    // through-mesh lists stay as they are.
    const int row = node.m_elementRow;
    if (row >= 0)
        shareElements(node, rows, row);
}

void NodeLinks::rebindEdges(BrelmMeshNode& node, AdjacencyRows<BrelmMeshEdge>* rows)
{
    const int row = node.m_edgeRow;
    if (row >= 0)
        shareEdges(node, rows, row);
}

} // namespace brelm_internal

// Sends the class's operator new and delete to the node pool.
BRELM_POOLED_ALLOCATION_DEFINITIONS(BrelmMeshNode, brelm_internal::nodePool)
