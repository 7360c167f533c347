#include "BrelmMeshNode.h"

#include "BrelmAttributeOps.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"

#include <algorithm>
#include <atomic>

int BrelmMeshNode::drawNextNodeId()
{
    // Meshers create nodes on worker threads, so a draw is one atomic read-and-increment.
    static std::atomic<int> nextNodeId{1};
    return nextNodeId.fetch_add(1, std::memory_order_relaxed);
}

BrelmMeshNode::BrelmMeshNode() : m_id(drawNextNodeId()) {}

BrelmMeshNode::BrelmMeshNode(double x, double y, double z) : m_id(drawNextNodeId()), m_position(x, y, z) {}

BrelmMeshNode::BrelmMeshNode(const BrelmPoint3D& position) : m_id(drawNextNodeId()), m_position(position) {}

BrelmMeshNode::~BrelmMeshNode() = default;

void BrelmMeshNode::setMark(std::uint64_t mask, bool on)
{
    if (on)
        m_marks |= mask;
    else
        m_marks &= ~mask;
}

void BrelmMeshNode::setAttribute(const std::string& key, const std::string& value) { m_attributes[key] = value; }

std::string BrelmMeshNode::getAttribute(const std::string& key, const std::string& defaultValue) const
{
    return brelm_internal::attributeOr(m_attributes, key, defaultValue);
}

bool BrelmMeshNode::hasAttribute(const std::string& key) const { return m_attributes.count(key) != 0; }

void BrelmMeshNode::setAttributes(const AttributeMap& attributes)
{
    brelm_internal::assignAttributes(m_attributes, attributes);
}

void BrelmMeshNode::mergeAttributes(const AttributeMap& attributes)
{
    brelm_internal::mergeAttributeMap(m_attributes, attributes);
}

void BrelmMeshNode::clearAttributes() { m_attributes.clear(); }

namespace {
template <typename T>
void addUnique(std::vector<T*>& list, T* item)
{
    if (!item || std::find(list.begin(), list.end(), item) != list.end())
        return;
    list.push_back(item);
}

template <typename T>
void removeFirst(std::vector<T*>& list, T* item)
{
    if (!item)
        return;
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}
} // namespace

void BrelmMeshNode::addAdjacentElement(BrelmMeshElement* element) { addUnique(m_adjacentElements, element); }
void BrelmMeshNode::addAdjacentEdge(BrelmMeshEdge* edge) { addUnique(m_adjacentEdges, edge); }
void BrelmMeshNode::removeAdjacentElement(BrelmMeshElement* element) { removeFirst(m_adjacentElements, element); }
void BrelmMeshNode::removeAdjacentEdge(BrelmMeshEdge* edge) { removeFirst(m_adjacentEdges, edge); }

std::vector<int> BrelmMeshNode::getAdjacentElementIds() const
{
    std::vector<int> ids;
    ids.reserve(m_adjacentElements.size());
    for (const BrelmMeshElement* e : m_adjacentElements)
        if (e)
            ids.push_back(e->getId());
    return ids;
}

std::vector<int> BrelmMeshNode::getAdjacentEdgeIds() const
{
    std::vector<int> ids;
    ids.reserve(m_adjacentEdges.size());
    for (const BrelmMeshEdge* e : m_adjacentEdges)
        if (e)
            ids.push_back(e->getId());
    return ids;
}

std::vector<BrelmMeshNode*> BrelmMeshNode::getNeighborNodes() const
{
    std::vector<BrelmMeshNode*> result;
    result.reserve(m_adjacentEdges.size());
    for (const BrelmMeshEdge* edge : m_adjacentEdges) {
        if (!edge)
            continue;
        for (BrelmMeshNode* n : {edge->getNode1(), edge->getNode2()}) {
            if (n && n != this && std::find(result.begin(), result.end(), n) == result.end())
                result.push_back(n);
        }
    }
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
    m_adjacentElements.clear();
    m_adjacentEdges.clear();
}
