/*
 * An edge between two mesh nodes, held both as node ids and as optional node pointers, with its
 * direction vector cached until invalidated. Identifiers of adjacent elements live in one of three
 * places: up to two inline slots, a row of a reference-counted IdRows table shared with other
 * edges, or a listed vector in the lazily made Extras. Once that vector exists, every id read and
 * write goes to it. Extras, which also carry element pointers and attributes, and the listed
 * vector are created on first need by compare-exchange, so racing const readers end up with one
 * copy.
 */
#include "BrelmMeshEdge.h"

#include "BrelmAttributeOps.h"
#include "BrelmMeshEdgeIds.h"
#include "BrelmMeshNode.h"
#include "BrelmObjectPool.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <locale>
#include <iostream>
#include <limits>
#include <sstream>

// Identifiers come from one process-wide counter starting at 1. Relaxed ordering is enough because
// only distinct values matter. Copies keep the source's id, so two edge objects can carry the same
// one.
int BrelmMeshEdge::drawNextEdgeId()
{
    static std::atomic<int> nextEdgeId{1};
    return nextEdgeId.fetch_add(1, std::memory_order_relaxed);
}

BrelmMeshEdge::BrelmMeshEdge() : m_id(drawNextEdgeId()) { initialize(); }

BrelmMeshEdge::BrelmMeshEdge(int node1Id, int node2Id)
    : m_id(drawNextEdgeId()), m_node1Id(node1Id), m_node2Id(node2Id)
{
    initialize();
}

// A null node gives the id -1, which validate later rejects.
BrelmMeshEdge::BrelmMeshEdge(BrelmMeshNode* node1, BrelmMeshNode* node2)
    : m_id(drawNextEdgeId()),
      m_node1Id(node1 ? node1->getId() : -1),
      m_node2Id(node2 ? node2->getId() : -1),
      m_node1(node1),
      m_node2(node2)
{
    initialize();
}

// Attributes and the listed vector are deep-copied, so each Extras owns what it points to. The
// destructor deletes only the listed vector; the attribute map is a unique_ptr.
BrelmMeshEdge::Extras::Extras(const Extras& other)
    : elements(other.elements),
      attributes(other.attributes ? std::make_unique<AttributeMap>(*other.attributes) : nullptr)
{
    if (const std::vector<int>* list = other.listedIds.load(std::memory_order_acquire))
        listedIds.store(new std::vector<int>(*list), std::memory_order_relaxed);
}

BrelmMeshEdge::Extras::~Extras() { delete listedIds.load(std::memory_order_relaxed); }

BrelmMeshEdge::BrelmMeshEdge(const BrelmMeshEdge& other)
    : m_id(other.m_id),
      m_node1Id(other.m_node1Id),
      m_node2Id(other.m_node2Id),
      m_boundaryId(other.m_boundaryId),
      m_node1(other.m_node1),
      m_node2(other.m_node2),
      m_cachedVector(other.m_cachedVector),
      m_idRow(other.m_idRow),
      m_inlineIdCount(other.m_inlineIdCount),
      m_cacheValid(other.m_cacheValid),
      m_onBoundary(other.m_onBoundary),
      m_marked(other.m_marked),
      m_visited(other.m_visited),
      m_active(other.m_active)
{
    // A shared row is not duplicated. The copy takes another hold on the same IdRows and reads the
    // same row index.
    if (other.sharesIds()) {
        m_idRows = other.m_idRows;
        m_idRows->retain();
    } else {
        m_inlineIds[0] = other.m_inlineIds[0];
        m_inlineIds[1] = other.m_inlineIds[1];
    }
    if (const Extras* extras = other.m_extras.load(std::memory_order_acquire))
        m_extras.store(new Extras(*extras), std::memory_order_relaxed);
}

BrelmMeshEdge& BrelmMeshEdge::operator=(const BrelmMeshEdge& other)
{
    if (this == &other)
        return *this;
    m_id = other.m_id;
    m_node1Id = other.m_node1Id;
    m_node2Id = other.m_node2Id;
    m_boundaryId = other.m_boundaryId;
    m_node1 = other.m_node1;
    m_node2 = other.m_node2;
    // Taking the new hold before releasing the old one keeps the count above zero when both edges
    // already use the same IdRows.
    if (other.sharesIds())
        other.m_idRows->retain();
    releaseSharedIds();
    m_idRow = other.m_idRow;
    if (other.sharesIds()) {
        m_idRows = other.m_idRows;
    } else {
        m_inlineIds[0] = other.m_inlineIds[0];
        m_inlineIds[1] = other.m_inlineIds[1];
    }
    m_inlineIdCount = other.m_inlineIdCount;
    const Extras* source = other.m_extras.load(std::memory_order_acquire);
    // The old Extras is deleted only after the new copy is swapped in.
    delete m_extras.exchange(source ? new Extras(*source) : nullptr, std::memory_order_acq_rel);
    m_cachedVector = other.m_cachedVector;
    m_cacheValid = other.m_cacheValid;
    m_onBoundary = other.m_onBoundary;
    m_marked = other.m_marked;
    m_visited = other.m_visited;
    m_active = other.m_active;
    return *this;
}

BrelmMeshEdge::~BrelmMeshEdge() { cleanup(); }

void BrelmMeshEdge::initialize()
{
    // Edges derived from elements record the elements' identifiers only: up to two sit in
    // the edge itself, and nothing else is allocated until something asks for more.
    m_inlineIds[0] = 0;
    m_inlineIds[1] = 0;
    m_inlineIdCount = 0;
    m_cacheValid = false;
    m_onBoundary = false;
    m_marked = false;
    m_visited = false;
    m_active = true;
}

// Only meaningful while the edge shares a row. m_idRow selects the row within m_idRows.
const int* BrelmMeshEdge::sharedIdsBegin() const { return m_idRows->begin(m_idRow); }

const int* BrelmMeshEdge::sharedIdsEnd() const { return m_idRows->end(m_idRow); }

// The row index and inline slots are reset before the hold is dropped, so this edge stops reading
// from the rows before they can be freed.
void BrelmMeshEdge::releaseSharedIds()
{
    if (!sharesIds())
        return;
    brelm_internal::IdRows* rows = m_idRows;
    m_idRow = -1;
    m_inlineIds[0] = 0;
    m_inlineIds[1] = 0;
    m_inlineIdCount = 0;
    rows->release();
}

// If another thread stores Extras first, the failed compare-exchange loads its pointer into
// extras, and the local allocation is discarded.
BrelmMeshEdge::Extras& BrelmMeshEdge::extras() const
{
    Extras* extras = m_extras.load(std::memory_order_acquire);
    if (extras)
        return *extras;
    auto* made = new Extras();
    if (m_extras.compare_exchange_strong(extras, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return *made;
    delete made; // another reader made them first
    return *extras;
}

std::vector<int>* BrelmMeshEdge::listedIdsIfAny() const
{
    const Extras* extras = m_extras.load(std::memory_order_acquire);
    return extras ? extras->listedIds.load(std::memory_order_acquire) : nullptr;
}

// The new vector is seeded from the shared row or the inline slots, so moving to it loses no ids.
// Example: inline {7, 9} becomes the vector {7, 9}.
std::vector<int>& BrelmMeshEdge::listedIds() const
{
    Extras& extras = this->extras();
    std::vector<int>* list = extras.listedIds.load(std::memory_order_acquire);
    if (list)
        return *list;
    auto* made = new std::vector<int>();
    made->reserve(2);
    if (sharesIds())
        made->assign(sharedIdsBegin(), sharedIdsEnd());
    else
        made->assign(m_inlineIds, m_inlineIds + m_inlineIdCount);
    if (extras.listedIds.compare_exchange_strong(list, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return *made;
    delete made;
    return *list;
}

namespace {
// A static empty list lets edges without Extras return a reference without allocating.
const std::vector<BrelmMeshElement*>& noElements()
{
    static const std::vector<BrelmMeshElement*> empty;
    return empty;
}
} // namespace

const std::vector<BrelmMeshElement*>& BrelmMeshEdge::getAdjacentElements() const
{
    const Extras* extras = m_extras.load(std::memory_order_acquire);
    return extras ? extras->elements : noElements();
}

// Asking for ids always materialises the listed vector, even for an edge with only inline ids.
const std::vector<int>& BrelmMeshEdge::getAdjacentElementIds() const { return listedIds(); }

// Ids are refreshed from the pointers and the cached vector is dropped, so the next length read
// recomputes it.
void BrelmMeshEdge::setNodes(BrelmMeshNode* node1, BrelmMeshNode* node2)
{
    m_node1 = node1;
    m_node2 = node2;
    m_node1Id = node1 ? node1->getId() : -1;
    m_node2Id = node2 ? node2->getId() : -1;
    invalidateCache();
}

void BrelmMeshEdge::setNodeIds(int node1Id, int node2Id)
{
    m_node1Id = node1Id;
    m_node2Id = node2Id;
    invalidateCache();
}

// Matching is by pointer. Passing nullptr matches a missing end and returns the other pointer.
BrelmMeshNode* BrelmMeshEdge::getOtherNode(const BrelmMeshNode* node) const
{
    if (node == m_node1)
        return m_node2;
    if (node == m_node2)
        return m_node1;
    return nullptr;
}

// Returns -1 when id is neither end.
int BrelmMeshEdge::getOtherNodeId(int id) const
{
    if (id == m_node1Id)
        return m_node2Id;
    if (id == m_node2Id)
        return m_node1Id;
    return -1;
}

// The caller owns the new edge. It draws a fresh id and copies no adjacency or attributes.
BrelmMeshEdge* BrelmMeshEdge::getReversedEdge() const { return new BrelmMeshEdge(m_node2, m_node1); }

// Equality ignores direction but operator< does not. Example: (3,5) == (5,3), yet (3,5) < (5,3).
bool BrelmMeshEdge::operator==(const BrelmMeshEdge& o) const
{
    return (m_node1Id == o.m_node1Id && m_node2Id == o.m_node2Id) ||
           (m_node1Id == o.m_node2Id && m_node2Id == o.m_node1Id);
}

bool BrelmMeshEdge::operator<(const BrelmMeshEdge& o) const
{
    if (m_node1Id != o.m_node1Id)
        return m_node1Id < o.m_node1Id;
    return m_node2Id < o.m_node2Id;
}

bool BrelmMeshEdge::equals(const BrelmMeshEdge* other) const { return other && *this == *other; }

bool BrelmMeshEdge::hasSameNodes(const BrelmMeshEdge* o) const
{
    return o && m_node1Id == o->m_node1Id && m_node2Id == o->m_node2Id;
}

bool BrelmMeshEdge::hasSameNodesReversed(const BrelmMeshEdge* o) const
{
    return o && m_node1Id == o->m_node2Id && m_node2Id == o->m_node1Id;
}

double BrelmMeshEdge::getLength() const
{
    if (!m_cacheValid)
        updateCache();
    return m_cachedVector.magnitude();
}

BrelmVector3D BrelmMeshEdge::getVector() const
{
    if (!m_cacheValid)
        updateCache();
    return m_cachedVector;
}

// Edges shorter than 1e-12 give a zero vector instead of dividing by a near-zero length.
BrelmVector3D BrelmMeshEdge::getNormalizedDirection() const
{
    const BrelmVector3D v = getVector();
    const double len = getLength();
    if (len > 1e-12)
        return BrelmVector3D(v.x() / len, v.y() / len, v.z() / len);
    return BrelmVector3D();
}

// Uses the live node positions, not the cached vector.
BrelmPoint3D BrelmMeshEdge::getMidpoint() const
{
    if (!m_node1 || !m_node2)
        return BrelmPoint3D();
    return m_node1->getPosition().add(m_node2->getPosition()).multiply(0.5);
}

bool BrelmMeshEdge::isSameDirection(const BrelmMeshEdge* other) const
{
    if (!other)
        return false;
    // The dot product of unit vectors must exceed 0.999999999999, that is, nearly parallel.
    return getNormalizedDirection().dot(other->getNormalizedDirection()) > 0.999999999999;
}

bool BrelmMeshEdge::isOppositeDirection(const BrelmMeshEdge* other) const
{
    if (!other)
        return false;
    return getNormalizedDirection().dot(other->getNormalizedDirection()) < -0.999999999999;
}

// Returns 1 for any non-degenerate edge and infinity below length 1e-12.
double BrelmMeshEdge::calculateAspectRatio() const
{
    return getLength() >= 1e-12 ? 1.0 : std::numeric_limits<double>::infinity();
}

// Returns a fixed right angle when exactly two elements are listed and 0 otherwise. No geometry is
// computed.
double BrelmMeshEdge::calculateDihedralAngle() const
{
    return getAdjacentElements().size() == 2 ? 1.5707963267948966 : 0.0;
}

// Scores: 0 for a degenerate edge, 0.5 with no listed elements, 1 with one or two, 0.3 with three
// or more.
double BrelmMeshEdge::calculateQuality() const
{
    if (getLength() < 1e-12)
        return 0.0;
    const size_t count = getAdjacentElements().size();
    if (count == 0)
        return 0.5;
    if (count <= 2)
        return 1.0;
    return 0.3;
}

// Null and already-listed pointers are ignored. Only a real addition creates Extras.
void BrelmMeshEdge::addAdjacentElement(BrelmMeshElement* element)
{
    const std::vector<BrelmMeshElement*>& listed = getAdjacentElements();
    if (!element || std::find(listed.begin(), listed.end(), element) != listed.end())
        return;
    extras().elements.push_back(element);
}

// A shared row is never written. A new id moves the edge to the listed vector, as does a third
// inline id. Example: adding 7, 9, 11 fills the inline slots with {7, 9}, then the vector {7, 9,
// 11}.
void BrelmMeshEdge::addAdjacentElementId(int elementId)
{
    if (std::vector<int>* list = listedIdsIfAny()) {
        if (std::find(list->begin(), list->end(), elementId) == list->end())
            list->push_back(elementId);
        return;
    }
    if (sharesIds()) {
        if (std::find(sharedIdsBegin(), sharedIdsEnd(), elementId) == sharedIdsEnd())
            listedIds().push_back(elementId);
        return;
    }
    for (int i = 0; i < m_inlineIdCount; ++i)
        if (m_inlineIds[i] == elementId)
            return;
    if (m_inlineIdCount < 2)
        m_inlineIds[m_inlineIdCount++] = elementId;
    else
        listedIds().push_back(elementId);
}

void BrelmMeshEdge::removeAdjacentElement(BrelmMeshElement* element)
{
    Extras* extras = m_extras.load(std::memory_order_acquire);
    if (!extras)
        return;
    std::vector<BrelmMeshElement*>& listed = extras->elements;
    const auto it = std::find(listed.begin(), listed.end(), element);
    if (it != listed.end())
        listed.erase(it);
}

// An id found in the shared row first materialises the listed vector, so the removal leaves the
// shared row untouched. Inline removal shifts slot 1 down: {7, 9} minus 7 gives {9}.
void BrelmMeshEdge::removeAdjacentElementId(int elementId)
{
    if (sharesIds() && !listedIdsIfAny() && std::find(sharedIdsBegin(), sharedIdsEnd(), elementId) != sharedIdsEnd())
        listedIds();
    if (std::vector<int>* list = listedIdsIfAny()) {
        const auto it = std::find(list->begin(), list->end(), elementId);
        if (it != list->end())
            list->erase(it);
        return;
    }
    if (m_inlineIdCount > 0 && m_inlineIds[0] == elementId) {
        m_inlineIds[0] = m_inlineIds[1];
        --m_inlineIdCount;
    } else if (m_inlineIdCount > 1 && m_inlineIds[1] == elementId) {
        --m_inlineIdCount;
    }
}

// The listed vector is emptied but kept, so later ids keep going to it rather than to the inline
// slots.
void BrelmMeshEdge::clearAdjacentElements()
{
    if (Extras* extras = m_extras.load(std::memory_order_acquire)) {
        extras->elements.clear();
        if (std::vector<int>* list = extras->listedIds.load(std::memory_order_acquire))
            list->clear();
    }
    releaseSharedIds();
    m_inlineIdCount = 0;
}

// Out-of-range indices, negative included, return nullptr.
BrelmMeshElement* BrelmMeshEdge::getAdjacentElement(int index) const
{
    const std::vector<BrelmMeshElement*>& listed = getAdjacentElements();
    if (index < 0 || index >= static_cast<int>(listed.size()))
        return nullptr;
    return listed[static_cast<size_t>(index)];
}

bool BrelmMeshEdge::isSharedBy(BrelmMeshElement* element) const
{
    const std::vector<BrelmMeshElement*>& listed = getAdjacentElements();
    return std::find(listed.begin(), listed.end(), element) != listed.end();
}

bool BrelmMeshEdge::isSharedByElements(BrelmMeshElement* a, BrelmMeshElement* b) const
{
    return isSharedBy(a) && isSharedBy(b);
}

void BrelmMeshEdge::setAttribute(const std::string& key, const std::string& value)
{
    brelm_internal::ensureAttributes(extras().attributes)[key] = value;
}

std::string BrelmMeshEdge::getAttribute(const std::string& key, const std::string& defaultValue) const
{
    return brelm_internal::attributeOr(getAttributes(), key, defaultValue);
}

bool BrelmMeshEdge::hasAttribute(const std::string& key) const { return getAttributes().count(key) != 0; }

const BrelmMeshEdge::AttributeMap& BrelmMeshEdge::getAttributes() const
{
    const Extras* extras = m_extras.load(std::memory_order_acquire);
    return extras && extras->attributes ? *extras->attributes : brelm_internal::emptyAttributes();
}

// An empty map on an edge without Extras does nothing, avoiding an allocation.
void BrelmMeshEdge::setAttributes(const AttributeMap& attributes)
{
    Extras* extras = m_extras.load(std::memory_order_acquire);
    if (extras || !attributes.empty())
        brelm_internal::assignAttributes(this->extras().attributes, attributes);
}

void BrelmMeshEdge::mergeAttributes(const AttributeMap& attributes)
{
    if (!attributes.empty())
        brelm_internal::mergeAttributes(extras().attributes, attributes);
}

// Never creates Extras.
void BrelmMeshEdge::clearAttributes()
{
    Extras* extras = m_extras.load(std::memory_order_acquire);
    if (extras && extras->attributes)
        extras->attributes->clear();
}

// Both ids must be non-negative and different, and any set pointer must carry the recorded id.
bool BrelmMeshEdge::validate() const
{
    if (m_node1Id < 0 || m_node2Id < 0 || m_node1Id == m_node2Id)
        return false;
    if (m_node1 && m_node1->getId() != m_node1Id)
        return false;
    if (m_node2 && m_node2->getId() != m_node2Id)
        return false;
    return true;
}

// Length is written with six fixed decimals. If to_chars fails, the length text is empty. The
// classic locale keeps the integers ungrouped.
std::string BrelmMeshEdge::toString() const
{
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof(buffer), getLength(), std::chars_format::fixed, 6);
    const std::string length(buffer, res.ec == std::errc() ? res.ptr : buffer);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "BrelmMeshEdge[" << m_id << "] "
        << "Nodes: (" << m_node1Id << " -> " << m_node2Id << ") "
        << "Length: " << length << " "
        << "Adjacent Elements: " << getAdjacentElements().size() << " "
        << "Boundary: " << (m_onBoundary ? "Yes" : "No");
    return out.str();
}

void BrelmMeshEdge::printInfo() const { std::cout << toString() << std::endl; }

// The vector is built from both node positions, or is zero when either pointer is null. It is then
// reused until invalidateCache clears the flag.
void BrelmMeshEdge::updateCache() const
{
    if (m_node1 && m_node2)
        m_cachedVector = BrelmVector3D(m_node1->getPosition(), m_node2->getPosition());
    else
        m_cachedVector = BrelmVector3D();
    m_cacheValid = true;
}

void BrelmMeshEdge::invalidateCache() { m_cacheValid = false; }

// Shared rows are released before Extras is freed. Afterward the edge holds no ids and no
// allocations.
void BrelmMeshEdge::cleanup()
{
    releaseSharedIds();
    m_inlineIdCount = 0;
    delete m_extras.exchange(nullptr, std::memory_order_acq_rel);
    invalidateCache();
}

BRELM_POOLED_ALLOCATION_DEFINITIONS(BrelmMeshEdge, brelm_internal::edgePool)
