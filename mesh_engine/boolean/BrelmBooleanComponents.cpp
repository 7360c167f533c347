// Connected components: elements joined through sides that exactly two elements name, free
// edges joined through their end nodes, and every node used by neither on its own.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmMesh.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_map>
#include <unordered_set>

using namespace brelm_boolean;

namespace {

// Element sides, each with the positions of the elements that name it (once per naming),
// in one array sorted by side: no table entry or list is made per side.
class SideMap {
public:
    using Entry = std::pair<std::pair<int, int>, int>;

    void add(const std::pair<int, int>& side, int element) { m_entries.emplace_back(side, element); }
    void finish() { std::sort(m_entries.begin(), m_entries.end()); }

    // The entries of a side, as [first, last).
    std::pair<const Entry*, const Entry*> find(const std::pair<int, int>& side) const
    {
        auto first = std::lower_bound(m_entries.begin(), m_entries.end(), Entry(side, INT_MIN));
        auto last = first;
        while (last != m_entries.end() && last->first == side)
            ++last;
        return {m_entries.data() + (first - m_entries.begin()), m_entries.data() + (last - m_entries.begin())};
    }
    bool count(const std::pair<int, int>& side) const
    {
        const auto range = find(side);
        return range.first != range.second;
    }
    void reserve(std::size_t n) { m_entries.reserve(n); }

private:
    std::vector<Entry> m_entries;
};

SideMap elementSideMap(const BrelmMesh& mesh, std::unordered_set<int>& elementNodes)
{
    SideMap sides;
    const auto& elements = mesh.getElements();
    sides.reserve(elements.size() * 3);
    elementNodes.reserve(mesh.getNodes().size());
    for (std::size_t e = 0; e < elements.size(); ++e) {
        if (!elements[e] || elements[e]->getNodeCount() < 2)
            continue;
        for (const auto& side : elementSides(elements[e]->getNodeIds()))
            sides.add(side, static_cast<int>(e));
        elementNodes.insert(elements[e]->getNodeIds().begin(), elements[e]->getNodeIds().end());
    }
    sides.finish();
    return sides;
}

// Element positions grouped by breadth-first search over manifold sides.
std::vector<std::vector<int>> elementGroups(const BrelmMesh& mesh, const SideMap& sides)
{
    const auto& elements = mesh.getElements();
    std::vector<char> visited(elements.size(), 0);
    std::vector<std::vector<int>> groups;
    for (std::size_t start = 0; start < elements.size(); ++start) {
        if (!elements[start] || visited[start])
            continue;
        std::vector<int> group;
        std::deque<int> queue{static_cast<int>(start)};
        visited[start] = 1;
        while (!queue.empty()) {
            const int e = queue.front();
            queue.pop_front();
            group.push_back(e);
            if (elements[e]->getNodeCount() < 2)
                continue;
            for (const auto& side : elementSides(elements[e]->getNodeIds())) {
                const auto range = sides.find(side);
                if (range.second - range.first != 2)
                    continue;
                for (const SideMap::Entry* entry = range.first; entry != range.second; ++entry)
                    if (const int other = entry->second; other >= 0 && static_cast<std::size_t>(other) < elements.size() && elements[other] &&
                        !visited[other]) {
                        visited[other] = 1;
                        queue.push_back(other);
                    }
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Edge positions grouped through shared end nodes; only edges in `include` take part.
std::vector<std::vector<int>> edgeGroups(const BrelmMesh& mesh, const std::vector<char>& include,
                                         const std::vector<char>& reachable)
{
    const auto& edges = mesh.getEdges();
    std::unordered_map<int, std::vector<int>> atNode;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (!edges[i] || !reachable[i])
            continue;
        atNode[edges[i]->getNode1Id()].push_back(static_cast<int>(i));
        atNode[edges[i]->getNode2Id()].push_back(static_cast<int>(i));
    }
    std::vector<char> visited(edges.size(), 0);
    std::vector<std::vector<int>> groups;
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (!edges[start] || !include[start] || visited[start])
            continue;
        std::vector<int> group;
        std::deque<int> queue{static_cast<int>(start)};
        visited[start] = 1;
        while (!queue.empty()) {
            const int e = queue.front();
            queue.pop_front();
            group.push_back(e);
            for (int node : {edges[e]->getNode1Id(), edges[e]->getNode2Id()}) {
                auto it = atNode.find(node);
                if (it == atNode.end())
                    continue;
                for (int other : it->second)
                    if (!visited[other]) {
                        visited[other] = 1;
                        queue.push_back(other);
                    }
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// The items at the given positions of a list, in the order given, passing over positions
// out of range and empty slots.
template <typename T>
std::vector<const T*> itemsAt(const std::vector<T*>& items, const std::vector<int>& positions)
{
    std::vector<const T*> chosen;
    chosen.reserve(positions.size());
    for (int position : positions)
        if (position >= 0 && static_cast<std::size_t>(position) < items.size() && items[position])
            chosen.push_back(items[position]);
    return chosen;
}

} // namespace

bool BrelmMeshBooleanEngine::hasMeaningfulGeometry(const BrelmMesh* mesh)
{
    return mesh && (mesh->getElementCount() > 0 || mesh->getEdgeCount() > 0 || mesh->getNodeCount() > 0);
}

// The pieces of the split, without making them. A piece whose nodes are all missing from
// the mesh would be empty and is not listed.
BrelmMeshBooleanEngine::ComponentPlan BrelmMeshBooleanEngine::planConnectedComponents(const BrelmMesh* mesh) const
{
    ComponentPlan plan;
    if (!mesh)
        return plan;
    mesh->updateEdgeTopology();
    const auto& nodes = mesh->getNodes();
    const auto& edges = mesh->getEdges();
    const auto& elements = mesh->getElements();
    auto anyNode = [mesh](const std::vector<int>& ids) {
        for (int id : ids)
            if (mesh->getNode(id))
                return true;
        return false;
    };
    auto keepEdgeGroup = [&](std::vector<int> group) {
        for (int e : group)
            if (mesh->getNode(edges[e]->getNode1Id()) || mesh->getNode(edges[e]->getNode2Id())) {
                plan.edgeGroups.push_back(std::move(group));
                return;
            }
    };
    if (mesh->getElementCount() == 0 && mesh->getEdgeCount() == 0) {
        for (const BrelmMeshNode* node : nodes)
            if (node)
                plan.pointNodes.push_back(node->getId());
        return plan;
    }
    if (mesh->getElementCount() == 0) {
        std::vector<char> all(edges.size(), 1);
        std::unordered_set<int> edgeNodes;
        for (const BrelmMeshEdge* edge : edges)
            if (edge) {
                edgeNodes.insert(edge->getNode1Id());
                edgeNodes.insert(edge->getNode2Id());
            }
        for (auto& group : edgeGroups(*mesh, all, all))
            keepEdgeGroup(std::move(group));
        for (const BrelmMeshNode* node : nodes)
            if (node && !edgeNodes.count(node->getId()))
                plan.pointNodes.push_back(node->getId());
        return plan;
    }

    std::unordered_set<int> elementNodes;
    const SideMap sides = elementSideMap(*mesh, elementNodes);
    bool anyFreeEdge = false;
    for (const BrelmMeshEdge* edge : edges)
        if (edge && !sides.count(sideKey(edge->getNode1Id(), edge->getNode2Id())))
            anyFreeEdge = true;
    // Each piece's own surface, on the mesh's vertex list, for the embedded-edge test.
    std::vector<BrelmPoint3D> vertices;
    std::unordered_map<int, int> position;
    if (anyFreeEdge) {
        for (const BrelmMeshNode* node : nodes)
            if (node) {
                position[node->getId()] = static_cast<int>(vertices.size());
                vertices.push_back(node->getPosition());
            }
    }
    std::vector<std::vector<std::vector<int>>> surfaceFaces;
    for (auto& group : elementGroups(*mesh, sides)) {
        std::vector<int> ids;
        for (int e : group)
            ids.insert(ids.end(), elements[e]->getNodeIds().begin(), elements[e]->getNodeIds().end());
        if (!anyNode(ids))
            continue;
        std::vector<std::vector<int>> faces;
        for (int e : anyFreeEdge ? group : std::vector<int>()) {
            std::vector<int> face;
            for (int id : elements[e]->getNodeIds()) {
                auto it = position.find(id);
                if (it == position.end())
                    break;
                face.push_back(it->second);
            }
            if (face.size() == elements[e]->getNodeIds().size() && face.size() >= 3)
                faces.push_back(std::move(face));
        }
        surfaceFaces.push_back(std::move(faces));
        plan.elementGroups.push_back(std::move(group));
    }
    // Free edges; one lying on a surface piece is embedded: it forms a piece with the free
    // edges at its nodes but is reached from no other edge.
    std::vector<char> freeEdge(edges.size(), 0);
    std::vector<char> reachable(edges.size(), 0);
    std::unordered_set<int> freeNodes;
    std::unordered_set<int> embeddedNodes;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const BrelmMeshEdge* edge = edges[i];
        if (!edge || sides.count(sideKey(edge->getNode1Id(), edge->getNode2Id())))
            continue;
        freeEdge[i] = 1;
        const BrelmMeshNode* a = mesh->getNode(edge->getNode1Id());
        const BrelmMeshNode* b = mesh->getNode(edge->getNode2Id());
        bool embedded = false;
        if (a && b) {
            const BrelmPoint3D pa = a->getPosition();
            const BrelmPoint3D pb = b->getPosition();
            const BrelmPoint3D mid = pa.midpointTo(pb);
            for (const auto& faces : surfaceFaces)
                if (isPointNearPreparedSurface(pa, vertices, faces) && isPointNearPreparedSurface(pb, vertices, faces) &&
                    isPointNearPreparedSurface(mid, vertices, faces)) {
                    embedded = true;
                    break;
                }
        }
        if (embedded) {
            embeddedNodes.insert(edge->getNode1Id());
            embeddedNodes.insert(edge->getNode2Id());
        } else {
            reachable[i] = 1;
            freeNodes.insert(edge->getNode1Id());
            freeNodes.insert(edge->getNode2Id());
        }
    }
    for (auto& group : edgeGroups(*mesh, freeEdge, reachable))
        keepEdgeGroup(std::move(group));
    for (const BrelmMeshNode* node : nodes)
        if (node && !elementNodes.count(node->getId()) && !freeNodes.count(node->getId()) &&
            !embeddedNodes.count(node->getId()))
            plan.pointNodes.push_back(node->getId());
    return plan;
}

int BrelmMeshBooleanEngine::countConnectedComponents(const BrelmMesh* mesh) const
{
    const ComponentPlan plan = planConnectedComponents(mesh);
    return static_cast<int>(plan.elementGroups.size() + plan.edgeGroups.size() + plan.pointNodes.size());
}

BrelmMesh* BrelmMeshBooleanEngine::extractConnectedComponentMesh(const BrelmMesh* mesh,
                                                                 const std::vector<int>& elementPositions) const
{
    if (!mesh)
        return nullptr;
    auto* result = new BrelmMesh();
    const std::vector<const BrelmMeshElement*> chosen = itemsAt(mesh->getElements(), elementPositions);
    std::unordered_map<int, int> map;
    for (const BrelmMeshElement* element : chosen)
        copyNodesOnce(*mesh, element->getNodeIds(), *result, map);
    for (const BrelmMeshElement* element : chosen)
        if (BrelmMeshElement* copy = copyElementMapped(*element, map))
            result->addElement(copy);
    finalizeResultMesh(result);
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::extractEdgeComponentMesh(const BrelmMesh* mesh,
                                                            const std::vector<int>& edgePositions) const
{
    if (!mesh)
        return nullptr;
    auto* result = new BrelmMesh();
    const std::vector<const BrelmMeshEdge*> chosen = itemsAt(mesh->getEdges(), edgePositions);
    std::unordered_map<int, int> map;
    for (const BrelmMeshEdge* edge : chosen)
        copyNodesOnce(*mesh, {edge->getNode1Id(), edge->getNode2Id()}, *result, map);
    for (const BrelmMeshEdge* edge : chosen) {
        auto a = map.find(edge->getNode1Id());
        auto b = map.find(edge->getNode2Id());
        if (a == map.end() || b == map.end())
            continue;
        auto* copy = new BrelmMeshEdge(result->getNode(a->second), result->getNode(b->second));
        copy->setOnBoundary(edge->isOnBoundary());
        copy->setBoundaryId(edge->getBoundaryId());
        result->addEdge(copy);
    }
    finalizeResultMesh(result);
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::extractPointComponentMesh(const BrelmMesh* mesh, int nodeId) const
{
    if (!mesh)
        return nullptr;
    const BrelmMeshNode* node = mesh->getNode(nodeId);
    if (!node)
        return nullptr;
    auto* result = new BrelmMesh();
    result->addNode(copyNodeData(*node));
    finalizeResultMesh(result);
    return result;
}

BrelmMeshBooleanEngine::MeshList BrelmMeshBooleanEngine::splitMeshIntoConnectedComponents(const BrelmMesh* mesh) const
{
    MeshList pieces;
    const ComponentPlan plan = planConnectedComponents(mesh);
    auto keep = [&pieces](BrelmMesh* piece) {
        if (hasMeaningfulGeometry(piece))
            pieces.emplace_back(piece);
        else
            delete piece;
    };
    for (const auto& group : plan.elementGroups)
        keep(extractConnectedComponentMesh(mesh, group));
    for (const auto& group : plan.edgeGroups)
        keep(extractEdgeComponentMesh(mesh, group));
    for (int id : plan.pointNodes)
        keep(extractPointComponentMesh(mesh, id));
    return pieces;
}
