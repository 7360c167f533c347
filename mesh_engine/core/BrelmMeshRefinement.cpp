// Refinement of a mesh's elements in place: triangles and quadrilaterals into four,
// tetrahedra into eight, with one midpoint node per edge and call.
#include "BrelmMesh.h"

#include "BrelmMeshIndex.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// The midpoint nodes of one refineElements call. Elements refined in the same call share
// the midpoint of an edge they have in common, so the refined patch stays conforming.
// Segments without a mesh edge object (elements added since the edges were built) are
// shared by their node pair. Both tables are open-addressing hash tables that are only
// looked up, so nothing depends on their order.
class MidpointTable
{
public:
    void reserve(size_t count)
    {
        size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        if (capacity > m_keys.size())
            rehash(capacity);
    }

    BrelmMeshNode* find(uint64_t key) const
    {
        if (m_keys.empty())
            return nullptr;
        for (size_t slot = slotOf(key);; slot = (slot + 1) & (m_keys.size() - 1)) {
            if (!m_nodes[slot])
                return nullptr;
            if (m_keys[slot] == key)
                return m_nodes[slot];
        }
    }

    // The key must not be present yet.
    void insert(uint64_t key, BrelmMeshNode* node)
    {
        if (2 * (m_count + 1) > m_keys.size())
            rehash(std::max<size_t>(16, 2 * m_keys.size()));
        size_t slot = slotOf(key);
        while (m_nodes[slot])
            slot = (slot + 1) & (m_keys.size() - 1);
        m_keys[slot] = key;
        m_nodes[slot] = node;
        ++m_count;
    }

private:
    size_t slotOf(uint64_t key) const
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & (m_keys.size() - 1);
    }

    void rehash(size_t capacity)
    {
        std::vector<uint64_t> keys(capacity, 0);
        std::vector<BrelmMeshNode*> nodes(capacity, nullptr);
        keys.swap(m_keys);
        nodes.swap(m_nodes);
        m_count = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (nodes[i])
                insert(keys[i], nodes[i]);
    }

    std::vector<uint64_t> m_keys;
    std::vector<BrelmMeshNode*> m_nodes; // null marks a free slot
    size_t m_count = 0;
};

uint64_t edgeIdKey(int id) { return static_cast<uint32_t>(id); }

uint64_t nodePairKey(int a, int b)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(std::min(a, b))) << 32) | static_cast<uint32_t>(std::max(a, b));
}

} // namespace

struct brelm_internal::RefinementMidpoints
{
    MidpointTable byEdgeId;
    MidpointTable byNodePair;
};

namespace {

using brelm_internal::RefinementMidpoints;

// Set for the duration of one refineElements call on this thread; a subdivision called
// outside one uses a record of its own.
thread_local RefinementMidpoints* t_midpoints = nullptr;

class MidpointScope
{
public:
    explicit MidpointScope(RefinementMidpoints& midpoints)
        : m_previous(t_midpoints)
    {
        t_midpoints = &midpoints;
    }
    ~MidpointScope() { t_midpoints = m_previous; }
    MidpointScope(const MidpointScope&) = delete;
    MidpointScope& operator=(const MidpointScope&) = delete;

private:
    RefinementMidpoints* m_previous;
};

// Region tags of a parent carried to its children, so refinement keeps materials and
// subdomains apart.
void inheritTags(const BrelmMeshElement& parent, BrelmMeshElement& child)
{
    child.setMaterialId(parent.getMaterialId());
    child.setCadTag(parent.getCadTag());
    child.setSubdomainId(parent.getSubdomainId());
}

// Resolves the corner nodes; false when the element is not a well-formed element of the
// given kind whose nodes all exist.
bool resolveCorners(const BrelmMesh& mesh, const BrelmMeshElement* element, BrelmMeshElementType type, int count,
                    std::vector<BrelmMeshNode*>& corners)
{
    if (!element || element->getType() != type || element->getNodeCount() != count)
        return false;
    corners.clear();
    for (int id : element->getNodeIds()) {
        BrelmMeshNode* node = mesh.getNode(id);
        if (!node)
            return false;
        corners.push_back(node);
    }
    return true;
}

// Finds or makes the midpoint node between two corners. fromEdge makes it from a mesh
// edge (the mesh's own rule); segments without an edge get a node of their own, numbered
// the same way.
template <typename FromEdge>
BrelmMeshNode* midpointBetween(const BrelmMesh& mesh, RefinementMidpoints& record, BrelmMeshNode* a,
                               BrelmMeshNode* b, int& nextNodeId, std::vector<BrelmMeshNode*>& newNodes,
                               FromEdge fromEdge)
{
    if (BrelmMeshEdge* edge = mesh.findEdge(a->getId(), b->getId())) {
        const bool known = record.byEdgeId.find(edgeIdKey(edge->getId())) != nullptr;
        BrelmMeshNode* node = fromEdge(edge, nextNodeId, record);
        if (node && !known)
            newNodes.push_back(node);
        return node;
    }
    const uint64_t key = nodePairKey(a->getId(), b->getId());
    if (BrelmMeshNode* known = record.byNodePair.find(key))
        return known;
    const BrelmPoint3D p = a->getPosition();
    const BrelmPoint3D q = b->getPosition();
    auto* node = new BrelmMeshNode((p.getX() + q.getX()) * 0.5, (p.getY() + q.getY()) * 0.5,
                                   (p.getZ() + q.getZ()) * 0.5);
    node->setId(nextNodeId++);
    record.byNodePair.insert(key, node);
    newNodes.push_back(node);
    return node;
}

void addChild(const BrelmMeshElement& parent, std::initializer_list<BrelmMeshNode*> corners, int& nextElementId,
              std::vector<BrelmMeshElement*>& newElements)
{
    thread_local std::vector<int> ids;
    ids.clear();
    for (const BrelmMeshNode* node : corners)
        ids.push_back(node->getId());
    auto* child = new BrelmMeshElement(parent.getType(), ids);
    child->setId(nextElementId++);
    inheritTags(parent, *child);
    newElements.push_back(child);
}

} // namespace

BrelmPoint3D BrelmMesh::calculateMidpoint(const BrelmPoint3D& a, const BrelmPoint3D& b) const
{
    return BrelmPoint3D((a.getX() + b.getX()) * 0.5, (a.getY() + b.getY()) * 0.5, (a.getZ() + b.getZ()) * 0.5);
}

BrelmMeshNode* BrelmMesh::getOrCreateMidpointNode(BrelmMeshEdge* edge, int& nextNodeId,
                                                  RefinementMidpoints& midpoints)
{
    if (!edge)
        return nullptr;
    if (BrelmMeshNode* known = midpoints.byEdgeId.find(edgeIdKey(edge->getId())))
        return known;
    const BrelmMeshNode* first = getNode(edge->getNode1Id());
    const BrelmMeshNode* second = getNode(edge->getNode2Id());
    if (!first || !second)
        return nullptr;
    auto* node = new BrelmMeshNode(calculateMidpoint(first->getPosition(), second->getPosition()));
    node->setId(nextNodeId++);
    midpoints.byEdgeId.insert(edgeIdKey(edge->getId()), node);
    return node;
}

// Children keep their parent's orientation: a corner child lists its corner, then the
// midpoints in the parent's winding.
bool BrelmMesh::subdivideTriangle(BrelmMeshElement* element, int& nextNodeId, int& nextElementId,
                                  std::vector<BrelmMeshNode*>& newNodes, std::vector<BrelmMeshElement*>& newElements)
{
    // Scratch kept between calls: refining a million elements should not allocate a
    // million corner lists.
    thread_local std::vector<BrelmMeshNode*> c;
    if (!resolveCorners(*this, element, TRIANGLE, 3, c))
        return false;
    RefinementMidpoints local;
    RefinementMidpoints& record = t_midpoints ? *t_midpoints : local;
    auto fromEdge = [this](BrelmMeshEdge* e, int& next, RefinementMidpoints& m) {
        return getOrCreateMidpointNode(e, next, m);
    };
    BrelmMeshNode* ab = midpointBetween(*this, record, c[0], c[1], nextNodeId, newNodes, fromEdge);
    BrelmMeshNode* bc = ab ? midpointBetween(*this, record, c[1], c[2], nextNodeId, newNodes, fromEdge) : nullptr;
    BrelmMeshNode* ca = bc ? midpointBetween(*this, record, c[2], c[0], nextNodeId, newNodes, fromEdge) : nullptr;
    if (!ca)
        return false;
    addChild(*element, {ab, bc, ca}, nextElementId, newElements);
    addChild(*element, {c[0], ab, ca}, nextElementId, newElements);
    addChild(*element, {c[1], bc, ab}, nextElementId, newElements);
    addChild(*element, {c[2], ca, bc}, nextElementId, newElements);
    return true;
}

bool BrelmMesh::subdivideQuadrilateral(BrelmMeshElement* element, int& nextNodeId, int& nextElementId,
                                       std::vector<BrelmMeshNode*>& newNodes,
                                       std::vector<BrelmMeshElement*>& newElements)
{
    // Scratch kept between calls: refining a million elements should not allocate a
    // million corner lists.
    thread_local std::vector<BrelmMeshNode*> c;
    if (!resolveCorners(*this, element, QUADRILATERAL, 4, c))
        return false;
    RefinementMidpoints local;
    RefinementMidpoints& record = t_midpoints ? *t_midpoints : local;
    auto fromEdge = [this](BrelmMeshEdge* e, int& next, RefinementMidpoints& m) {
        return getOrCreateMidpointNode(e, next, m);
    };
    BrelmMeshNode* mid[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
        mid[i] = midpointBetween(*this, record, c[static_cast<size_t>(i)], c[static_cast<size_t>((i + 1) % 4)],
                                 nextNodeId, newNodes, fromEdge);
        if (!mid[i])
            return false;
    }
    double x = 0.0, y = 0.0, z = 0.0;
    for (const BrelmMeshNode* corner : c) {
        const BrelmPoint3D p = corner->getPosition();
        x += p.getX();
        y += p.getY();
        z += p.getZ();
    }
    auto* centre = new BrelmMeshNode(x * 0.25, y * 0.25, z * 0.25);
    centre->setId(nextNodeId++);
    newNodes.push_back(centre);

    BrelmMeshNode *ab = mid[0], *bc = mid[1], *cd = mid[2], *da = mid[3];
    addChild(*element, {c[0], ab, centre, da}, nextElementId, newElements);
    addChild(*element, {c[1], bc, centre, ab}, nextElementId, newElements);
    addChild(*element, {c[2], cd, centre, bc}, nextElementId, newElements);
    addChild(*element, {c[3], da, centre, cd}, nextElementId, newElements);
    return true;
}

bool BrelmMesh::subdivideTetrahedron(BrelmMeshElement* element, int& nextNodeId, int& nextElementId,
                                     std::vector<BrelmMeshNode*>& newNodes,
                                     std::vector<BrelmMeshElement*>& newElements)
{
    // Scratch kept between calls: refining a million elements should not allocate a
    // million corner lists.
    thread_local std::vector<BrelmMeshNode*> c;
    if (!resolveCorners(*this, element, TETRAHEDRON, 4, c))
        return false;
    RefinementMidpoints local;
    RefinementMidpoints& record = t_midpoints ? *t_midpoints : local;
    auto fromEdge = [this](BrelmMeshEdge* e, int& next, RefinementMidpoints& m) {
        return getOrCreateMidpointNode(e, next, m);
    };
    const int pairs[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    BrelmMeshNode* mid[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 6; ++i) {
        mid[i] = midpointBetween(*this, record, c[static_cast<size_t>(pairs[i][0])],
                                 c[static_cast<size_t>(pairs[i][1])], nextNodeId, newNodes, fromEdge);
        if (!mid[i])
            return false;
    }
    BrelmMeshNode *a = c[0], *b = c[1], *cc = c[2], *d = c[3];
    BrelmMeshNode *ab = mid[0], *bc = mid[1], *ca = mid[2], *ad = mid[3], *bd = mid[4], *cd = mid[5];
    addChild(*element, {a, ab, ca, ad}, nextElementId, newElements);
    addChild(*element, {b, bc, ab, bd}, nextElementId, newElements);
    addChild(*element, {cc, ca, bc, cd}, nextElementId, newElements);
    addChild(*element, {d, bd, ad, cd}, nextElementId, newElements);
    addChild(*element, {ab, bc, ca, ad}, nextElementId, newElements);
    addChild(*element, {ab, bc, ad, bd}, nextElementId, newElements);
    addChild(*element, {bc, ca, bd, cd}, nextElementId, newElements);
    addChild(*element, {ca, ad, bd, cd}, nextElementId, newElements);
    return true;
}

bool BrelmMesh::refineElements(const std::vector<int>& elementIds)
{
    if (elementIds.empty())
        return false;

    // An element listed twice is refined once: subdividing it again would lay a second
    // set of children over the first.
    std::vector<BrelmMeshElement*> targets;
    {
        std::vector<char> taken(m_elements.size(), 0);
        targets.reserve(elementIds.size());
        for (int id : elementIds) {
            const int position = m_index->elementIds.find(id);
            if (position < 0 || static_cast<size_t>(position) >= m_elements.size() || taken[static_cast<size_t>(position)])
                continue;
            taken[static_cast<size_t>(position)] = 1;
            targets.push_back(m_elements[static_cast<size_t>(position)]);
        }
    }
    if (targets.empty())
        return false;

    // A mesh without edges would have them built here and rebuilt below; the midpoints
    // of its segments are shared by node pair instead, and the edges built once at the end.
    ensureEdges();
    const bool hadNoEdges = m_edges.empty();

    int nextNodeId = getNextAvailableNodeId();
    int nextElementId = getNextAvailableElementId();
    std::vector<int> replaced;
    bool result = true;
    bool madeElements = false;
    {
        std::vector<BrelmMeshNode*> newNodes;
        std::vector<BrelmMeshElement*> newElements;
        {
            RefinementMidpoints midpoints;
            // Neighbours share most segments, so about half the local edges get a midpoint.
            size_t segments = 0;
            for (const BrelmMeshElement* element : targets)
                segments += element->getType() == TETRAHEDRON ? 6 : element->getType() == TRIANGLE ? 3 : 4;
            (hadNoEdges ? midpoints.byNodePair : midpoints.byEdgeId).reserve(segments / 2);
            newElements.reserve(segments + targets.size());
            MidpointScope scope(midpoints);
            for (BrelmMeshElement* element : targets) {
                bool done = false;
                switch (element->getType()) {
                case TRIANGLE:
                    done = subdivideTriangle(element, nextNodeId, nextElementId, newNodes, newElements);
                    break;
                case QUADRILATERAL:
                    done = subdivideQuadrilateral(element, nextNodeId, nextElementId, newNodes, newElements);
                    break;
                case TETRAHEDRON:
                    done = subdivideTetrahedron(element, nextNodeId, nextElementId, newNodes, newElements);
                    break;
                default:
                    continue; // other kinds are left alone
                }
                if (done)
                    replaced.push_back(element->getId());
                else
                    result = false;
            }
        } // the midpoint record goes before the edges are built
        std::vector<BrelmMeshElement*>().swap(targets);

        // The parents leave before the children join, which ends with the same lists as
        // adding first (no child carries a parent's identifier) and lets the list take
        // exactly the room it needs.
        removeElementsBulk(replaced);
        std::vector<int>().swap(replaced);
        m_nodes.reserve(m_nodes.size() + newNodes.size());
        for (BrelmMeshNode* node : newNodes)
            addNode(node);
        m_elements.reserve(m_elements.size() + newElements.size());
        for (BrelmMeshElement* element : newElements)
            addElement(element);
        madeElements = !newElements.empty();
    }

    if (madeElements) {
        buildEdges();
        markConnectivityStale();
        // Stale once the edges, now due, are built.
        m_index->edgeTopologyStaleOnceBuilt = true;
    } else if (hadNoEdges) {
        buildEdges();
    }
    return result;
}
