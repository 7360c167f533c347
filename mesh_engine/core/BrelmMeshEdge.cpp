#include "BrelmMeshEdge.h"

#include "BrelmAttributeOps.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <locale>
#include <iostream>
#include <limits>
#include <sstream>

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

BrelmMeshEdge::BrelmMeshEdge(BrelmMeshNode* node1, BrelmMeshNode* node2)
    : m_id(drawNextEdgeId()),
      m_node1Id(node1 ? node1->getId() : -1),
      m_node2Id(node2 ? node2->getId() : -1),
      m_node1(node1),
      m_node2(node2)
{
    initialize();
}

BrelmMeshEdge::BrelmMeshEdge(const BrelmMeshEdge& other)
    : m_id(other.m_id),
      m_node1Id(other.m_node1Id),
      m_node2Id(other.m_node2Id),
      m_boundaryId(other.m_boundaryId),
      m_node1(other.m_node1),
      m_node2(other.m_node2),
      m_adjacentElementIds(other.m_adjacentElementIds),
      m_extras(other.m_extras ? std::make_unique<Extras>(*other.m_extras) : nullptr),
      m_cachedVector(other.m_cachedVector),
      m_cacheValid(other.m_cacheValid),
      m_onBoundary(other.m_onBoundary),
      m_marked(other.m_marked),
      m_visited(other.m_visited),
      m_active(other.m_active)
{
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
    m_adjacentElementIds = other.m_adjacentElementIds;
    m_extras = other.m_extras ? std::make_unique<Extras>(*other.m_extras) : nullptr;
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
    // Edges derived from elements record the elements' identifiers only; the pointer list
    // is left unallocated until something fills it, which saves an allocation per edge.
    m_adjacentElementIds.reserve(2);
}

BrelmMeshEdge::Extras& BrelmMeshEdge::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

namespace {
const std::vector<BrelmMeshElement*>& noElements()
{
    static const std::vector<BrelmMeshElement*> empty;
    return empty;
}
} // namespace

const std::vector<BrelmMeshElement*>& BrelmMeshEdge::getAdjacentElements() const
{
    return m_extras ? m_extras->elements : noElements();
}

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

BrelmMeshNode* BrelmMeshEdge::getOtherNode(const BrelmMeshNode* node) const
{
    if (node == m_node1)
        return m_node2;
    if (node == m_node2)
        return m_node1;
    return nullptr;
}

int BrelmMeshEdge::getOtherNodeId(int id) const
{
    if (id == m_node1Id)
        return m_node2Id;
    if (id == m_node2Id)
        return m_node1Id;
    return -1;
}

BrelmMeshEdge* BrelmMeshEdge::getReversedEdge() const { return new BrelmMeshEdge(m_node2, m_node1); }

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

BrelmVector3D BrelmMeshEdge::getNormalizedDirection() const
{
    const BrelmVector3D v = getVector();
    const double len = getLength();
    if (len > 1e-12)
        return BrelmVector3D(v.x() / len, v.y() / len, v.z() / len);
    return BrelmVector3D();
}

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
    return getNormalizedDirection().dot(other->getNormalizedDirection()) > 0.999999999999;
}

bool BrelmMeshEdge::isOppositeDirection(const BrelmMeshEdge* other) const
{
    if (!other)
        return false;
    return getNormalizedDirection().dot(other->getNormalizedDirection()) < -0.999999999999;
}

double BrelmMeshEdge::calculateAspectRatio() const
{
    return getLength() >= 1e-12 ? 1.0 : std::numeric_limits<double>::infinity();
}

double BrelmMeshEdge::calculateDihedralAngle() const
{
    return getAdjacentElements().size() == 2 ? 1.5707963267948966 : 0.0;
}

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

void BrelmMeshEdge::addAdjacentElement(BrelmMeshElement* element)
{
    const std::vector<BrelmMeshElement*>& listed = getAdjacentElements();
    if (!element || std::find(listed.begin(), listed.end(), element) != listed.end())
        return;
    extras().elements.push_back(element);
}

void BrelmMeshEdge::addAdjacentElementId(int elementId)
{
    if (std::find(m_adjacentElementIds.begin(), m_adjacentElementIds.end(), elementId) != m_adjacentElementIds.end())
        return;
    m_adjacentElementIds.push_back(elementId);
}

void BrelmMeshEdge::removeAdjacentElement(BrelmMeshElement* element)
{
    if (!m_extras)
        return;
    std::vector<BrelmMeshElement*>& listed = m_extras->elements;
    const auto it = std::find(listed.begin(), listed.end(), element);
    if (it != listed.end())
        listed.erase(it);
}

void BrelmMeshEdge::removeAdjacentElementId(int elementId)
{
    const auto it = std::find(m_adjacentElementIds.begin(), m_adjacentElementIds.end(), elementId);
    if (it != m_adjacentElementIds.end())
        m_adjacentElementIds.erase(it);
}

void BrelmMeshEdge::clearAdjacentElements()
{
    if (m_extras)
        m_extras->elements.clear();
    m_adjacentElementIds.clear();
}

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
    extras().attributes[key] = value;
}

std::string BrelmMeshEdge::getAttribute(const std::string& key, const std::string& defaultValue) const
{
    return brelm_internal::attributeOr(getAttributes(), key, defaultValue);
}

bool BrelmMeshEdge::hasAttribute(const std::string& key) const { return getAttributes().count(key) != 0; }

const BrelmMeshEdge::AttributeMap& BrelmMeshEdge::getAttributes() const
{
    return m_extras ? m_extras->attributes : brelm_internal::emptyAttributes();
}

void BrelmMeshEdge::setAttributes(const AttributeMap& attributes)
{
    if (m_extras)
        brelm_internal::assignAttributes(m_extras->attributes, attributes);
    else if (!attributes.empty())
        extras().attributes = attributes;
}

void BrelmMeshEdge::mergeAttributes(const AttributeMap& attributes)
{
    if (m_extras)
        brelm_internal::mergeAttributeMap(m_extras->attributes, attributes);
    else if (!attributes.empty())
        extras().attributes = attributes;
}

void BrelmMeshEdge::clearAttributes()
{
    if (m_extras)
        m_extras->attributes.clear();
}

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

void BrelmMeshEdge::updateCache() const
{
    if (m_node1 && m_node2)
        m_cachedVector = BrelmVector3D(m_node1->getPosition(), m_node2->getPosition());
    else
        m_cachedVector = BrelmVector3D();
    m_cacheValid = true;
}

void BrelmMeshEdge::invalidateCache() { m_cacheValid = false; }

void BrelmMeshEdge::cleanup()
{
    m_adjacentElementIds.clear();
    m_extras.reset();
    invalidateCache();
}
