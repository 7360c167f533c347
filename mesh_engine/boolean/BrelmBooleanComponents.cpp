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

// Element sides in one sorted array (no table entry or list per side), and for the k-th
// side of each element in elementSides order the other element naming it when exactly two
// elements name it: the joins of the breadth-first search, looked up once.
struct ElementSides {
    std::vector<std::uint64_t> codes;   // distinct side codes, sorted
    std::vector<std::size_t> firstSlot; // per element position, into `partner`
    std::vector<int> partner;           // -1 where the side is not named by exactly two
    std::vector<int> nodeIds;           // distinct ids the elements use, sorted
};

ElementSides elementSides(const BrelmMesh& mesh)
{
    struct Entry {
        std::uint64_t code;
        int element;
        int slot;
        bool operator<(const Entry& o) const
        {
            return code < o.code || (code == o.code && (element < o.element || (element == o.element && slot < o.slot)));
        }
    };
    ElementSides out;
    const auto& elements = mesh.getElements();
    std::vector<Entry> entries;
    entries.reserve(elements.size() * 3);
    out.firstSlot.assign(elements.size() + 1, 0);
    out.nodeIds.reserve(elements.size() * 3);
    int slot = 0;
    for (std::size_t e = 0; e < elements.size(); ++e) {
        out.firstSlot[e] = static_cast<std::size_t>(slot);
        if (!elements[e] || elements[e]->getNodeCount() < 2)
            continue;
        forEachElementSide(elements[e]->getNodeIds(), [&](const std::pair<int, int>& side) {
            entries.push_back({sideCode(side), static_cast<int>(e), slot++});
        });
        out.nodeIds.insert(out.nodeIds.end(), elements[e]->getNodeIds().begin(), elements[e]->getNodeIds().end());
    }
    out.firstSlot[elements.size()] = static_cast<std::size_t>(slot);
    std::sort(entries.begin(), entries.end());
    out.partner.assign(static_cast<std::size_t>(slot), -1);
    out.codes.reserve(entries.size() / 2 + 1);
    for (std::size_t run = 0; run < entries.size();) {
        std::size_t end = run + 1;
        while (end < entries.size() && entries[end].code == entries[run].code)
            ++end;
        out.codes.push_back(entries[run].code);
        if (end - run == 2) {
            out.partner[static_cast<std::size_t>(entries[run].slot)] = entries[run + 1].element;
            out.partner[static_cast<std::size_t>(entries[run + 1].slot)] = entries[run].element;
        }
        run = end;
    }
    std::sort(out.nodeIds.begin(), out.nodeIds.end());
    out.nodeIds.erase(std::unique(out.nodeIds.begin(), out.nodeIds.end()), out.nodeIds.end());
    return out;
}

bool namesSide(const ElementSides& sides, int a, int b)
{
    return std::binary_search(sides.codes.begin(), sides.codes.end(), sideCode(sideKey(a, b)));
}

// Element positions grouped by breadth-first search over manifold sides.
std::vector<std::vector<int>> elementGroups(const BrelmMesh& mesh, const ElementSides& sides)
{
    const auto& elements = mesh.getElements();
    std::vector<char> visited(elements.size(), 0);
    std::vector<std::vector<int>> groups;
    std::vector<int> queue;
    queue.reserve(elements.size());
    for (std::size_t start = 0; start < elements.size(); ++start) {
        if (!elements[start] || visited[start])
            continue;
        queue.clear();
        queue.push_back(static_cast<int>(start));
        visited[start] = 1;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int e = queue[head];
            for (std::size_t k = sides.firstSlot[e]; k < sides.firstSlot[e + 1]; ++k)
                if (const int other = sides.partner[k]; other >= 0 && !visited[other]) {
                    visited[other] = 1;
                    queue.push_back(other);
                }
        }
        groups.push_back(queue);
    }
    return groups;
}

// Edge positions grouped through shared end nodes; only edges in `include` take part.
std::vector<std::vector<int>> edgeGroups(const std::vector<BrelmMeshEdge*>& edges, const std::vector<char>& include,
                                         const std::vector<char>& reachable)
{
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
    // Edges still to be built from plain elements are all sides: there is no free edge,
    // and nothing needs building for the answer.
    static const std::vector<BrelmMeshEdge*> noEdges;
    const bool sidesOnly = mesh->getElementCount() > 0 && edgesAreElementSides(*mesh);
    if (!sidesOnly)
        mesh->updateEdgeTopology();
    const auto& nodes = mesh->getNodes();
    const auto& edges = sidesOnly ? noEdges : mesh->getEdges();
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
        for (auto& group : edgeGroups(edges, all, all))
            keepEdgeGroup(std::move(group));
        for (const BrelmMeshNode* node : nodes)
            if (node && !edgeNodes.count(node->getId()))
                plan.pointNodes.push_back(node->getId());
        return plan;
    }

    const ElementSides sides = elementSides(*mesh);
    std::vector<char> freeEdge(edges.size(), 0);
    bool anyFreeEdge = false;
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (edges[i] && !namesSide(sides, edges[i]->getNode1Id(), edges[i]->getNode2Id())) {
            freeEdge[i] = 1;
            anyFreeEdge = true;
        }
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
        bool named = false;
        for (std::size_t i = 0; !named && i < group.size(); ++i)
            named = anyNode(elements[group[i]]->getNodeIds());
        if (!named)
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
    std::vector<char> reachable(edges.size(), 0);
    std::unordered_set<int> freeNodes;
    std::unordered_set<int> embeddedNodes;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const BrelmMeshEdge* edge = edges[i];
        if (!freeEdge[i])
            continue;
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
    for (auto& group : edgeGroups(edges, freeEdge, reachable))
        keepEdgeGroup(std::move(group));
    for (const BrelmMeshNode* node : nodes)
        if (node && !std::binary_search(sides.nodeIds.begin(), sides.nodeIds.end(), node->getId()) &&
            !freeNodes.count(node->getId()) &&
            !embeddedNodes.count(node->getId()))
            plan.pointNodes.push_back(node->getId());
    return plan;
}

int BrelmMeshBooleanEngine::countConnectedComponents(const BrelmMesh* mesh) const
{
    const ComponentPlan plan = planConnectedComponents(mesh);
    return static_cast<int>(plan.elementGroups.size() + plan.edgeGroups.size() + plan.pointNodes.size());
}

namespace {

struct PieceCodeHash {
    std::size_t operator()(std::uint64_t code) const { return static_cast<std::size_t>(mixBits(code)); }
};

} // namespace

// countConnectedComponents(mesh) <= 1, answered without planning the split where the mesh is
// of the plain kind every Boolean operand is: elements of three nodes or more, every edge a
// side of one, every node used by one. Its pieces are then the groups of elements joined
// across sides that exactly two of them name, found by one pass over a flat table of sides
// (planning sorts every side with its element, which was a tenth of a small Boolean's time).
bool BrelmMeshBooleanEngine::isAtMostOnePiece(const BrelmMesh* mesh, std::size_t* unmatchedSides) const
{
    if (unmatchedSides)
        *unmatchedSides = static_cast<std::size_t>(-1);
    if (!mesh)
        return true;
    const auto& elements = mesh->getElements();
    if (elements.empty() || !edgesAreElementSides(*mesh))
        return countConnectedComponents(mesh) <= 1;
    const std::size_t expectedSides = elements.size() * 3 / 2 + 1;
    FlatTable<std::uint64_t, PieceCodeHash> sides(expectedSides);
    FlatTable<std::uint64_t, PieceCodeHash> usedNodes(elements.size() / 2 + 1);
    // Each side's balance of uses as unmatchedSideCount counts it (+1 from the smaller id to
    // the larger, -1 the other way), so that the operands' closedness needs no table of its own.
    // A side's data side by side: one place in memory per side met, not four.
    struct SideUse {
        int uses;
        int firstUser;
        int secondUser;
        int balance;
    };
    std::vector<SideUse> used;
    used.reserve(expectedSides);
    for (std::size_t e = 0; e < elements.size(); ++e) {
        const BrelmMeshElement* element = elements[e];
        if (!element || element->getNodeCount() < 3)
            return countConnectedComponents(mesh) <= 1;
        for (int id : element->getNodeIds())
            if (usedNodes.emplace(static_cast<std::uint32_t>(id), 0).second && !mesh->getNode(id))
                return countConnectedComponents(mesh) <= 1;
        // The balance needs each side's direction, which forEachElementSide does not give.
        forEachDirectedSide(element->getNodeIds(), [&](int from, int to) {
            const auto entry = sides.emplace(sideCode(sideKey(from, to)), static_cast<int>(used.size()));
            if (entry.second) {
                used.push_back({1, static_cast<int>(e), -1, 0});
            } else if (++used[static_cast<std::size_t>(*entry.first)].uses == 2) {
                used[static_cast<std::size_t>(*entry.first)].secondUser = static_cast<int>(e);
            }
            used[static_cast<std::size_t>(*entry.first)].balance += from < to ? 1 : -1;
        });
    }
    std::size_t nodeCount = 0;
    for (const BrelmMeshNode* node : mesh->getNodes())
        nodeCount += node ? 1 : 0;
    if (unmatchedSides) {
        std::size_t unmatched = 0;
        for (const SideUse& u : used)
            unmatched += static_cast<std::size_t>(u.balance < 0 ? -u.balance : u.balance);
        *unmatchedSides = unmatched;
    }
    if (nodeCount != usedNodes.size())
        return countConnectedComponents(mesh) <= 1;
    std::vector<int> parent(elements.size());
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    auto root = [&parent](int i) {
        while (parent[static_cast<std::size_t>(i)] != i) {
            parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
            i = parent[static_cast<std::size_t>(i)];
        }
        return i;
    };
    std::size_t groups = elements.size();
    for (const SideUse& u : used) {
        if (u.uses != 2)
            continue;
        const int a = root(u.firstUser);
        const int b = root(u.secondUser);
        if (a != b) {
            parent[static_cast<std::size_t>(a)] = b;
            --groups;
        }
    }
    return groups <= 1;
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
