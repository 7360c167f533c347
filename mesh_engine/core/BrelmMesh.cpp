// BrelmMesh: ownership, identifier maps, boundary sets, attributes, the vertex-and-face
// view and deep copies. Topology lives in BrelmMeshTopology.cpp.
#include "BrelmMesh.h"

#include "BrelmAttributeOps.h"

#include <algorithm>

BrelmMesh::BrelmMesh() = default;

BrelmMesh::BrelmMesh(const BrelmMesh& other) { copyFrom(other); }

BrelmMesh& BrelmMesh::operator=(const BrelmMesh& other)
{
    if (this == &other)
        return *this;
    deleteAll();
    copyFrom(other);
    return *this;
}

BrelmMesh::~BrelmMesh() { deleteAll(); }

void BrelmMesh::deleteAll()
{
    clearEdges();
    clearElements();
    clearNodes();
    m_boundaryNodes.clear();
    m_nodeElements.clear();
    m_elementNeighbors.clear();
    m_connectivityBuilt = false;
    invalidateTopology();
    m_attributes.clear();
}

namespace {

// Source object to its copy: one sorted array, searched by address.
template <typename T>
class CopyMap {
public:
    void add(const T* source, T* copy) { m_pairs.emplace_back(source, copy); }
    void seal() { std::sort(m_pairs.begin(), m_pairs.end()); }
    T* operator()(const T* source) const
    {
        const auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), source,
                                         [](const std::pair<const T*, T*>& e, const T* key) { return e.first < key; });
        return (it != m_pairs.end() && it->first == source) ? it->second : nullptr;
    }

private:
    std::vector<std::pair<const T*, T*>> m_pairs;
};

} // namespace

void BrelmMesh::copyFrom(const BrelmMesh& other)
{
    CopyMap<BrelmMeshNode> mapNode;
    CopyMap<BrelmMeshElement> mapElement;
    CopyMap<BrelmMeshEdge> mapEdge;

    m_nodes.reserve(other.m_nodes.size());
    for (const BrelmMeshNode* n : other.m_nodes) {
        BrelmMeshNode* copy = n ? new BrelmMeshNode(*n) : nullptr;
        m_nodes.push_back(copy);
        if (n)
            mapNode.add(n, copy);
    }
    m_elements.reserve(other.m_elements.size());
    for (const BrelmMeshElement* e : other.m_elements) {
        BrelmMeshElement* copy = e ? new BrelmMeshElement(*e) : nullptr;
        m_elements.push_back(copy);
        if (e)
            mapElement.add(e, copy);
    }
    m_edges.reserve(other.m_edges.size());
    for (const BrelmMeshEdge* e : other.m_edges) {
        BrelmMeshEdge* copy = e ? new BrelmMeshEdge(*e) : nullptr;
        m_edges.push_back(copy);
        if (e)
            mapEdge.add(e, copy);
    }
    mapNode.seal();
    mapElement.seal();
    mapEdge.seal();

    // Every pointer the copy holds must name the copy's own objects; pointers to objects
    // outside the source mesh are dropped rather than shared.
    for (BrelmMeshEdge* edge : m_edges) {
        if (!edge)
            continue;
        const int id1 = edge->getNode1Id();
        const int id2 = edge->getNode2Id();
        if (edge->getNode1() || edge->getNode2()) {
            edge->setNodes(mapNode(edge->getNode1()), mapNode(edge->getNode2()));
            edge->setNodeIds(id1, id2);
        }
        if (!edge->getAdjacentElements().empty()) {
            const std::vector<BrelmMeshElement*> elements = edge->getAdjacentElements();
            const std::vector<int> ids = edge->getAdjacentElementIds();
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
        const std::vector<BrelmMeshElement*> elements = node->getAdjacentElements();
        const std::vector<BrelmMeshEdge*> edges = node->getAdjacentEdges();
        node->clearTopology();
        for (BrelmMeshElement* e : elements)
            node->addAdjacentElement(mapElement(e));
        for (BrelmMeshEdge* e : edges)
            node->addAdjacentEdge(mapEdge(e));
    }

    m_boundaryNodes = other.m_boundaryNodes;
    m_nodeIdMap = other.m_nodeIdMap;
    m_elementIdMap = other.m_elementIdMap;
    m_edgeIdMap = other.m_edgeIdMap;

    m_edgeByNodes.clear();
    for (const auto& entry : other.m_edgeByNodes)
        m_edgeByNodes.emplace_hint(m_edgeByNodes.end(), entry.first, mapEdge(entry.second));
    auto copyEdgeLists = [&mapEdge](const std::map<int, std::vector<BrelmMeshEdge*>>& from,
                                    std::map<int, std::vector<BrelmMeshEdge*>>& to) {
        to.clear();
        for (const auto& entry : from) {
            std::vector<BrelmMeshEdge*> list;
            list.reserve(entry.second.size());
            for (BrelmMeshEdge* e : entry.second)
                list.push_back(mapEdge(e));
            to.emplace_hint(to.end(), entry.first, std::move(list));
        }
    };
    copyEdgeLists(other.m_nodeEdges, m_nodeEdges);
    copyEdgeLists(other.m_elementEdges, m_elementEdges);
    m_edgeTopologyBuilt = other.m_edgeTopologyBuilt;

    m_nodeElements = other.m_nodeElements;
    m_elementNeighbors = other.m_elementNeighbors;
    m_connectivityBuilt = other.m_connectivityBuilt;

    m_edgeElements = other.m_edgeElements;
    m_nodeEdgeKeys = other.m_nodeEdgeKeys;
    m_faceElements = other.m_faceElements;
    m_topologyBuilt = other.m_topologyBuilt;

    m_attributes = other.m_attributes;
}

// Adding --------------------------------------------------------------------------------

int BrelmMesh::addNode(BrelmMeshNode* node)
{
    if (!node)
        return -1;
    m_nodes.push_back(node);
    // The last object with an identifier wins, so an append only has to overwrite its key.
    m_nodeIdMap[node->getId()] = static_cast<int>(m_nodes.size()) - 1;
    markConnectivityStale();
    invalidateTopology();
    return node->getId();
}

int BrelmMesh::addElement(BrelmMeshElement* element)
{
    if (!element)
        return -1;
    m_elements.push_back(element);
    m_elementIdMap[element->getId()] = static_cast<int>(m_elements.size()) - 1;
    markConnectivityStale();
    invalidateTopology();
    return element->getId();
}

int BrelmMesh::addEdge(BrelmMeshEdge* edge)
{
    if (!edge)
        return -1;
    m_edges.push_back(edge);
    m_edgeIdMap[edge->getId()] = static_cast<int>(m_edges.size()) - 1;
    m_edgeTopologyBuilt = false;
    return edge->getId();
}

// Removing ------------------------------------------------------------------------------

namespace {
int mappedPosition(const std::map<int, int>& map, int id, size_t size)
{
    const auto it = map.find(id);
    if (it == map.end() || it->second < 0 || static_cast<size_t>(it->second) >= size)
        return -1;
    return it->second;
}
} // namespace

void BrelmMesh::removeNode(int id)
{
    const int pos = mappedPosition(m_nodeIdMap, id, m_nodes.size());
    if (pos < 0)
        return;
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
    delete node;
    m_nodes.erase(m_nodes.begin() + pos);
    updateIndices();
    markConnectivityStale();
    invalidateTopology();
}

void BrelmMesh::removeElement(int id)
{
    const int pos = mappedPosition(m_elementIdMap, id, m_elements.size());
    if (pos < 0)
        return;
    BrelmMeshElement* element = m_elements[static_cast<size_t>(pos)];
    if (element) {
        for (int nodeId : element->getNodeIds())
            if (BrelmMeshNode* node = getNode(nodeId))
                node->removeAdjacentElement(element);
        for (BrelmMeshEdge* edge : m_edges)
            if (edge && !edge->getAdjacentElements().empty())
                edge->removeAdjacentElement(element);
    }
    delete element;
    m_elements.erase(m_elements.begin() + pos);
    updateIndices();
    markConnectivityStale();
    invalidateTopology();
}

void BrelmMesh::removeElementsBulk(const std::vector<int>& elementIds)
{
    if (elementIds.empty())
        return;
    // How many objects each identifier loses; removeElement takes the last one each time.
    std::map<int, int> pending;
    for (int id : elementIds)
        ++pending[id];
    std::vector<char> doomed(m_elements.size(), 0);
    for (size_t i = m_elements.size(); i-- > 0;) {
        BrelmMeshElement* e = m_elements[i];
        if (!e)
            continue;
        const auto it = pending.find(e->getId());
        if (it == pending.end() || it->second == 0)
            continue;
        --it->second;
        doomed[i] = 1;
    }
    bool anyEdgeElementPointers = false;
    for (const BrelmMeshEdge* edge : m_edges)
        if (edge && !edge->getAdjacentElements().empty())
            anyEdgeElementPointers = true;
    std::vector<BrelmMeshElement*> kept;
    kept.reserve(m_elements.size());
    bool removedAny = false;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        BrelmMeshElement* e = m_elements[i];
        if (!doomed[i]) {
            kept.push_back(e);
            continue;
        }
        removedAny = true;
        for (int nodeId : e->getNodeIds())
            if (BrelmMeshNode* node = getNode(nodeId))
                node->removeAdjacentElement(e);
        if (anyEdgeElementPointers)
            for (BrelmMeshEdge* edge : m_edges)
                if (edge)
                    edge->removeAdjacentElement(e);
        delete e;
    }
    if (!removedAny)
        return;
    m_elements.swap(kept);
    updateIndices();
    markConnectivityStale();
    invalidateTopology();
}

void BrelmMesh::removeEdge(int id)
{
    const int pos = mappedPosition(m_edgeIdMap, id, m_edges.size());
    if (pos < 0)
        return;
    BrelmMeshEdge* edge = m_edges[static_cast<size_t>(pos)];
    if (edge) {
        for (BrelmMeshNode* node : {edge->getNode1(), edge->getNode2(), getNode(edge->getNode1Id()),
                                    getNode(edge->getNode2Id())})
            if (node)
                node->removeAdjacentEdge(edge);
    }
    delete edge;
    m_edges.erase(m_edges.begin() + pos);
    updateIndices();
    clearEdgeTopologyCaches();
    m_edgeTopologyBuilt = false;
}

// Clearing ------------------------------------------------------------------------------

void BrelmMesh::clearNodes()
{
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
    m_nodeIdMap.clear();
    markConnectivityStale();
    invalidateTopology();
}

void BrelmMesh::clearElements()
{
    for (BrelmMeshNode* node : m_nodes) {
        if (node) {
            for (BrelmMeshElement* e : node->getAdjacentElements())
                node->removeAdjacentElement(e);
        }
    }
    for (BrelmMeshEdge* edge : m_edges) {
        if (edge) {
            const std::vector<int> ids = edge->getAdjacentElementIds();
            edge->clearAdjacentElements();
            for (int id : ids)
                edge->addAdjacentElementId(id);
        }
    }
    for (BrelmMeshElement* element : m_elements)
        delete element;
    m_elements.clear();
    m_elementIdMap.clear();
    markConnectivityStale();
    invalidateTopology();
}

void BrelmMesh::clearEdges()
{
    unlinkNodeEdges();
    for (BrelmMeshEdge* edge : m_edges)
        delete edge;
    m_edges.clear();
    m_edgeIdMap.clear();
    clearEdgeTopologyCaches();
    m_edgeTopologyBuilt = false;
}

void BrelmMesh::clearAttributes() { m_attributes.clear(); }

// Lookup --------------------------------------------------------------------------------

BrelmMeshNode* BrelmMesh::getNode(int id) const
{
    const int pos = mappedPosition(m_nodeIdMap, id, m_nodes.size());
    return pos < 0 ? nullptr : m_nodes[static_cast<size_t>(pos)];
}

BrelmMeshElement* BrelmMesh::getElement(int id) const
{
    const int pos = mappedPosition(m_elementIdMap, id, m_elements.size());
    return pos < 0 ? nullptr : m_elements[static_cast<size_t>(pos)];
}

BrelmMeshEdge* BrelmMesh::getEdge(int id) const
{
    const int pos = mappedPosition(m_edgeIdMap, id, m_edges.size());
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
    m_nodeIdMap.clear();
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i])
            m_nodeIdMap[m_nodes[i]->getId()] = static_cast<int>(i);
    m_elementIdMap.clear();
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i])
            m_elementIdMap[m_elements[i]->getId()] = static_cast<int>(i);
    m_edgeIdMap.clear();
    for (size_t i = 0; i < m_edges.size(); ++i)
        if (m_edges[i])
            m_edgeIdMap[m_edges[i]->getId()] = static_cast<int>(i);
}

void BrelmMesh::markConnectivityStale() const { m_connectivityBuilt = false; }

// Boundary node sets ----------------------------------------------------------------------

void BrelmMesh::addBoundaryNode(int nodeId, int boundaryId)
{
    m_boundaryNodes[boundaryId].push_back(nodeId);
    if (BrelmMeshNode* node = getNode(nodeId)) {
        node->setOnBoundary(true);
        node->setBoundaryId(boundaryId);
    }
}

std::vector<int> BrelmMesh::getBoundaryNodes(int boundaryId) const
{
    const auto it = m_boundaryNodes.find(boundaryId);
    return it == m_boundaryNodes.end() ? std::vector<int>() : it->second;
}

std::set<int> BrelmMesh::getAllBoundaryIds() const
{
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
    BrelmBoundingBox box;
    for (const BrelmMeshNode* n : m_nodes)
        if (n)
            box.expandToInclude(n->getPosition());
    return box;
}

std::vector<BrelmPoint3D> BrelmMesh::getVertices() const
{
    std::vector<BrelmPoint3D> points;
    points.reserve(m_nodes.size());
    for (const BrelmMeshNode* n : m_nodes)
        if (n)
            points.push_back(n->getPosition());
    return points;
}

void BrelmMesh::setVertices(const std::vector<BrelmPoint3D>& points)
{
    clearNodes();
    m_nodes.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        BrelmMeshNode* node = new BrelmMeshNode(points[i]);
        node->setId(static_cast<int>(i) + 1);
        addNode(node);
    }
}

std::vector<std::vector<int>> BrelmMesh::getFaces() const
{
    std::vector<std::vector<int>> faces;
    faces.reserve(m_elements.size());
    for (const BrelmMeshElement* e : m_elements) {
        if (!e || e->getNodeCount() < 3)
            continue;
        std::vector<int> face;
        face.reserve(e->getNodeIds().size());
        for (int id : e->getNodeIds()) {
            const auto it = m_nodeIdMap.find(id);
            if (it != m_nodeIdMap.end())
                face.push_back(it->second);
        }
        if (face.size() >= 3)
            faces.push_back(std::move(face));
    }
    return faces;
}

void BrelmMesh::setFaces(const std::vector<std::vector<int>>& faces)
{
    clearElements();
    m_elements.reserve(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        const std::vector<int>& face = faces[i];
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
