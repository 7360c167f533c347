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
      m_node1(node1),
      m_node2(node2),
      m_node1Id(node1 ? node1->getId() : -1),
      m_node2Id(node2 ? node2->getId() : -1)
{
    initialize();
}

BrelmMeshEdge::~BrelmMeshEdge() { cleanup(); }

void BrelmMeshEdge::initialize()
{
    // Edges derived from elements record the elements' identifiers only; the pointer list
    // is left unallocated until something fills it, which saves an allocation per edge.
    m_adjacentElementIds.reserve(2);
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
    if (!m_lengthValid)
        updateCache();
    return m_cachedLength;
}

BrelmVector3D BrelmMeshEdge::getVector() const
{
    if (!m_vectorValid)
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
    return m_adjacentElements.size() == 2 ? 1.5707963267948966 : 0.0;
}

double BrelmMeshEdge::calculateQuality() const
{
    if (getLength() < 1e-12)
        return 0.0;
    const size_t count = m_adjacentElements.size();
    if (count == 0)
        return 0.5;
    if (count <= 2)
        return 1.0;
    return 0.3;
}

void BrelmMeshEdge::addAdjacentElement(BrelmMeshElement* element)
{
    if (!element || std::find(m_adjacentElements.begin(), m_adjacentElements.end(), element) != m_adjacentElements.end())
        return;
    m_adjacentElements.push_back(element);
}

void BrelmMeshEdge::addAdjacentElementId(int elementId)
{
    if (std::find(m_adjacentElementIds.begin(), m_adjacentElementIds.end(), elementId) != m_adjacentElementIds.end())
        return;
    m_adjacentElementIds.push_back(elementId);
}

void BrelmMeshEdge::removeAdjacentElement(BrelmMeshElement* element)
{
    const auto it = std::find(m_adjacentElements.begin(), m_adjacentElements.end(), element);
    if (it != m_adjacentElements.end())
        m_adjacentElements.erase(it);
}

void BrelmMeshEdge::removeAdjacentElementId(int elementId)
{
    const auto it = std::find(m_adjacentElementIds.begin(), m_adjacentElementIds.end(), elementId);
    if (it != m_adjacentElementIds.end())
        m_adjacentElementIds.erase(it);
}

void BrelmMeshEdge::clearAdjacentElements()
{
    m_adjacentElements.clear();
    m_adjacentElementIds.clear();
}

BrelmMeshElement* BrelmMeshEdge::getAdjacentElement(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_adjacentElements.size()))
        return nullptr;
    return m_adjacentElements[static_cast<size_t>(index)];
}

bool BrelmMeshEdge::isSharedBy(BrelmMeshElement* element) const
{
    return std::find(m_adjacentElements.begin(), m_adjacentElements.end(), element) != m_adjacentElements.end();
}

bool BrelmMeshEdge::isSharedByElements(BrelmMeshElement* a, BrelmMeshElement* b) const
{
    return isSharedBy(a) && isSharedBy(b);
}

void BrelmMeshEdge::setAttribute(const std::string& key, const std::string& value) { m_attributes[key] = value; }

std::string BrelmMeshEdge::getAttribute(const std::string& key, const std::string& defaultValue) const
{
    return brelm_internal::attributeOr(m_attributes, key, defaultValue);
}

bool BrelmMeshEdge::hasAttribute(const std::string& key) const { return m_attributes.count(key) != 0; }

void BrelmMeshEdge::setAttributes(const AttributeMap& attributes)
{
    brelm_internal::assignAttributes(m_attributes, attributes);
}

void BrelmMeshEdge::mergeAttributes(const AttributeMap& attributes)
{
    brelm_internal::mergeAttributeMap(m_attributes, attributes);
}

void BrelmMeshEdge::clearAttributes() { m_attributes.clear(); }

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
        << "Adjacent Elements: " << m_adjacentElements.size() << " "
        << "Boundary: " << (m_onBoundary ? "Yes" : "No");
    return out.str();
}

void BrelmMeshEdge::printInfo() const { std::cout << toString() << std::endl; }

void BrelmMeshEdge::updateCache() const
{
    if (m_node1 && m_node2) {
        m_cachedVector = BrelmVector3D(m_node1->getPosition(), m_node2->getPosition());
        m_cachedLength = m_cachedVector.magnitude();
    } else {
        m_cachedVector = BrelmVector3D();
        m_cachedLength = 0.0;
    }
    m_lengthValid = true;
    m_vectorValid = true;
}

void BrelmMeshEdge::invalidateCache()
{
    m_lengthValid = false;
    m_vectorValid = false;
}

void BrelmMeshEdge::cleanup()
{
    m_adjacentElements.clear();
    m_adjacentElementIds.clear();
    m_attributes.clear();
    invalidateCache();
}
