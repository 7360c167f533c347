/*
 * Represents one mesh cell whose nodes are named only by id, so each geometric query first
 * resolves those ids against a node list the caller passes in. Resolved positions, or a flag
 * saying resolution failed, then go to brelm_internal quality, measure and validity functions.
 * Each element draws a process-wide increasing id when constructed, while copies keep the id of
 * their source. Changing the id, type or node ids, or assigning over the element, first hands a
 * pending edge ticket to LazyEdges. Attributes and seed values sit in an Extras block that is
 * allocated only on first write.
 */
#include "BrelmMeshElement.h"

#include "BrelmAttributeOps.h"
#include "BrelmElementQuality.h"
#include "BrelmMeshLazyEdges.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshUtils.h"
#include "BrelmObjectPool.h"

#include <atomic>
#include <cmath>

namespace {

// Lists numbered 0, 1, 2 ... or 1, 2, 3 ... in list order resolve without a search.
const BrelmMeshNode* findNode(const std::vector<BrelmMeshNode*>& nodes, int id)
{
    // The size is held as long long so that it compares with the int id without a signed/unsigned
    // mix; a negative id fails the id >= 0 test before any indexing.
    const long long size = static_cast<long long>(nodes.size());
    // For a list numbered from 0, id 5 sits at nodes[5]. The getId check guards lists that are not
    // ordered this way.
    if (id >= 0 && id < size && nodes[static_cast<size_t>(id)] && nodes[static_cast<size_t>(id)]->getId() == id)
        return nodes[static_cast<size_t>(id)];
    // For a list numbered from 1, id 5 sits at nodes[4]; the id >= 1 test keeps the index from
    // going below zero.
    if (id >= 1 && id - 1 < size && nodes[static_cast<size_t>(id) - 1] &&
        nodes[static_cast<size_t>(id) - 1]->getId() == id)
        return nodes[static_cast<size_t>(id) - 1];
    // Falls back to a linear scan that skips null entries; when ids are duplicated, the first
    // match wins.
    for (const BrelmMeshNode* n : nodes)
        if (n && n->getId() == id)
            return n;
    // A null result makes resolvePositions fail.
    return nullptr;
}

} // namespace

int BrelmMeshElement::drawNextElementId()
{
    // The function-local static is initialised once, so the first element gets id 1. Relaxed
    // ordering is enough here because each fetch_add still returns a distinct value.
    static std::atomic<int> nextElementId{1};
    return nextElementId.fetch_add(1, std::memory_order_relaxed);
}

BrelmMeshElement::BrelmMeshElement() : m_id(drawNextElementId()) {}

BrelmMeshElement::BrelmMeshElement(BrelmMeshElementType type, const std::vector<int>& nodeIds)
    : m_id(drawNextElementId()), m_type(type), m_nodeIds(nodeIds)
{
}

// The copy keeps the same id as the source and starts with no edge ticket (the default 0). The
// Extras block is deep-copied, so the two elements never share attributes.
BrelmMeshElement::BrelmMeshElement(const BrelmMeshElement& other)
    : m_id(other.m_id),
      m_type(other.m_type),
      m_nodeIds(other.m_nodeIds),
      m_materialId(other.m_materialId),
      m_cadTag(other.m_cadTag),
      m_subdomainId(other.m_subdomainId),
      m_extras(other.m_extras ? std::make_unique<Extras>(*other.m_extras) : nullptr)
{
}

BrelmMeshElement& BrelmMeshElement::operator=(const BrelmMeshElement& other)
{
    if (this == &other)
        return *this;
    // Pending edges must be built from the old node ids, so the notification comes before any
    // field is overwritten. The source's ticket is not taken over.
    if (m_edgeTicket)
        edgesBeforeChange();
    m_id = other.m_id;
    m_type = other.m_type;
    m_nodeIds = other.m_nodeIds;
    m_materialId = other.m_materialId;
    m_cadTag = other.m_cadTag;
    m_subdomainId = other.m_subdomainId;
    m_extras = other.m_extras ? std::make_unique<Extras>(*other.m_extras) : nullptr;
    return *this;
}

BrelmMeshElement::~BrelmMeshElement() = default;

void BrelmMeshElement::edgesBeforeChange()
{
    // The ticket is read and zeroed before the call, so later changes skip the notification until
    // a new ticket is set.
    const std::uint32_t ticket = m_edgeTicket;
    m_edgeTicket = 0;
    brelm_internal::LazyEdges::beforeElementChange(ticket);
}

void BrelmMeshElement::setNodeIds(const std::vector<int>& nodeIds)
{
    if (m_edgeTicket)
        edgesBeforeChange();
    // Guards setNodeIds(getNodeIds()), which would otherwise assign a vector to itself; the edge
    // notification above still happens.
    if (&nodeIds != &m_nodeIds)
        m_nodeIds = nodeIds;
}

int BrelmMeshElement::getNodeId(int index) const
{
    // Out-of-range indices give -1, for example index 3 on a three-node triangle.
    if (index < 0 || index >= getNodeCount())
        return -1;
    return m_nodeIds[static_cast<size_t>(index)];
}

BrelmMeshElement::Extras& BrelmMeshElement::extras()
{
    // Only the writers call this. Readers test m_extras instead, so a plain read never allocates.
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

void BrelmMeshElement::setAttribute(const std::string& key, const std::string& value) { extras().attributes[key] = value; }

std::string BrelmMeshElement::getAttribute(const std::string& key, const std::string& defaultValue) const
{
    // With no Extras block this returns the default without allocating one.
    return m_extras ? brelm_internal::attributeOr(m_extras->attributes, key, defaultValue) : defaultValue;
}

bool BrelmMeshElement::hasAttribute(const std::string& key) const
{
    return m_extras && m_extras->attributes.count(key) != 0;
}

const BrelmMeshElement::AttributeMap& BrelmMeshElement::getAttributes() const
{
    return m_extras ? m_extras->attributes : brelm_internal::emptyAttributes();
}

void BrelmMeshElement::setAttributes(const AttributeMap& attributes)
{
    // An empty map clears the attributes rather than allocating Extras just to hold nothing.
    if (attributes.empty())
        clearAttributes();
    else
        brelm_internal::assignAttributes(extras().attributes, attributes);
}

void BrelmMeshElement::mergeAttributes(const AttributeMap& attributes)
{
    if (!attributes.empty())
        brelm_internal::mergeAttributeMap(extras().attributes, attributes);
}

void BrelmMeshElement::clearAttributes()
{
    // Only the attributes are cleared; the Extras block and its seed values stay.
    if (m_extras)
        m_extras->attributes.clear();
}

bool BrelmMeshElement::resolvePositions(const std::vector<BrelmMeshNode*>& nodes,
                                        std::vector<BrelmPoint3D>& out) const
{
    // The output is cleared first. On failure it holds only the positions resolved before the id
    // that was missing.
    out.clear();
    out.reserve(m_nodeIds.size());
    for (int id : m_nodeIds) {
        const BrelmMeshNode* n = findNode(nodes, id);
        if (!n)
            return false;
        out.push_back(n->getPosition());
    }
    return true;
}

double BrelmMeshElement::calculateQuality(BrelmMeshQualityMetric metric,
                                          const std::vector<BrelmMeshNode*>& nodes) const
{
    std::vector<BrelmPoint3D> p;
    // The flag is passed on even when it is false, in which case p is partial.
    const bool resolved = resolvePositions(nodes, p);
    return brelm_internal::elementQuality(*this, resolved, p, metric);
}

double BrelmMeshElement::calculateVolume(const std::vector<BrelmMeshNode*>& nodes) const
{
    std::vector<BrelmPoint3D> p;
    // Short-circuit evaluation means other kinds never search the node list; they reach
    // elementMeasure with resolved false and p empty.
    const bool resolved = (m_type == TRIANGLE || m_type == TETRAHEDRON) && resolvePositions(nodes, p);
    return brelm_internal::elementMeasure(*this, resolved, p);
}

bool BrelmMeshElement::isValidElement(const std::vector<BrelmMeshNode*>& nodes) const
{
    std::vector<BrelmPoint3D> p;
    const bool resolved = resolvePositions(nodes, p);
    return brelm_internal::elementIsValid(*this, resolved, p);
}

double BrelmMeshElement::getQuality(BrelmMeshQualityMetric) const { return 0.5; }

// Defines the operator new and delete declared in the header on top of
// brelm_internal::elementPool.
BRELM_POOLED_ALLOCATION_DEFINITIONS(BrelmMeshElement, brelm_internal::elementPool)
