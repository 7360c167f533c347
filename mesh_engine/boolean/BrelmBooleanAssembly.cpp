// Building results out of pieces: plain and welded appends, copies, node merging, the
// topology clean-up and finalisation, and the assembly of a two-mesh Boolean from the
// pieces of its operands.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmMesh.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

using namespace brelm_boolean;

namespace {

struct NodeIdHash {
    std::size_t operator()(int id) const { return static_cast<std::size_t>(mixBits(static_cast<std::uint32_t>(id))); }
};

// Three node ids in ascending order: one triangle in either orientation.
using IdTriple = std::array<int, 3>;
struct IdTripleHash {
    std::size_t operator()(const IdTriple& t) const
    {
        return static_cast<std::size_t>(
            mixBits((static_cast<std::int64_t>(t[0]) << 32) ^ static_cast<std::uint32_t>(t[1])) ^
            mixBits(static_cast<std::int64_t>(t[2]) * 0x9e3779b97f4a7c15LL));
    }
};
IdTriple sortedTriple(int a, int b, int c)
{
    if (a > b)
        std::swap(a, b);
    if (b > c)
        std::swap(b, c);
    if (a > b)
        std::swap(a, b);
    return {a, b, c};
}

// Welds nodes by their quantised position and keeps one copy of each triangle (in either
// orientation) while pieces are appended to one target.
class Welder {
public:
    Welder(BrelmMesh* target, double tolerance, std::size_t expectedNodes)
        : m_target(target), m_tolerance(tolerance)
    {
        m_inverse = 1.0 / std::max(tolerance, 1e-9);
        m_keys = FlatTable<PointKey, PointKeyHash>(static_cast<std::size_t>(target->getNodeCount()) + expectedNodes);
        for (const BrelmMeshNode* node : target->getNodes())
            if (node)
                *m_keys.emplace(keyOf(node->getPosition()), 0).first = node->getId();
        for (const BrelmMeshElement* element : target->getElements()) {
            if (!element || element->getNodeCount() <= 2)
                continue;
            const std::vector<int>& ids = element->getNodeIds();
            for (std::size_t k = 2; k < ids.size(); ++k) {
                const BrelmMeshNode* a = target->getNode(ids[0]);
                const BrelmMeshNode* b = target->getNode(ids[k - 1]);
                const BrelmMeshNode* c = target->getNode(ids[k]);
                if (a && b && c)
                    m_triangles.insert(makeTriangleKey(a->getPosition(), b->getPosition(), c->getPosition(), m_tolerance));
            }
        }
    }

    // The target node for a source node, made (with its data and attributes) when no
    // target node has its key yet.
    int mapNode(const BrelmMeshNode& node)
    {
        const auto entry = m_keys.emplace(keyOf(node.getPosition()), 0);
        if (!entry.second)
            return *entry.first;
        BrelmMeshNode* copy = copyNodeData(node);
        copy->setAttributes(node.getAttributes());
        *entry.first = m_target->addNode(copy);
        return *entry.first;
    }

    // Adds the triangle unless it collapsed or is already there.
    bool addTriangle(int a, int b, int c, const BrelmMeshElement* source)
    {
        if (a == b || b == c || a == c)
            return false;
        const BrelmMeshNode* na = m_target->getNode(a);
        const BrelmMeshNode* nb = m_target->getNode(b);
        const BrelmMeshNode* nc = m_target->getNode(c);
        if (!na || !nb || !nc)
            return false;
        if (!m_triangles.insert(makeTriangleKey(na->getPosition(), nb->getPosition(), nc->getPosition(), m_tolerance)).second)
            return false;
        auto* element = new BrelmMeshElement(TRIANGLE, {a, b, c});
        if (source) {
            element->setMaterialId(source->getMaterialId());
            element->setAttributes(source->getAttributes());
        }
        m_target->addElement(element);
        return true;
    }

private:
    PointKey keyOf(const BrelmPoint3D& p) const { return makePointKey(p, m_inverse); }

    BrelmMesh* m_target;
    double m_tolerance;
    double m_inverse = 1.0;
    FlatTable<PointKey, PointKeyHash> m_keys;
    std::unordered_set<TriangleKey, TriangleKeyHash> m_triangles;
};

void addEdgeIfNew(BrelmMesh* target, int a, int b, const BrelmMeshEdge* source)
{
    if (a == b || target->findEdge(a, b))
        return;
    auto* edge = new BrelmMeshEdge(target->getNode(a), target->getNode(b));
    if (source) {
        edge->setOnBoundary(source->isOnBoundary());
        edge->setBoundaryId(source->getBoundaryId());
    }
    target->addEdge(edge);
}

} // namespace

namespace brelm_boolean {

std::size_t TriangleKeyHash::operator()(const TriangleKey& k) const
{
    std::uint64_t seed = 0;
    for (int corner = 0; corner < 3; ++corner) {
        const std::uint64_t hx = mixBits(k[3 * corner]);
        const std::uint64_t hy = mixBits(k[3 * corner + 1]);
        const std::uint64_t hz = mixBits(k[3 * corner + 2]);
        const std::uint64_t h = (((hz << 1) ^ hy) << 1) ^ hx;
        seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return static_cast<std::size_t>(seed);
}

TriangleKey makeTriangleKey(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, double tolerance)
{
    const double inverse = 1.0 / std::max(1e-9, tolerance);
    std::array<PointKey, 3> corners = {makePointKey(a, inverse), makePointKey(b, inverse), makePointKey(c, inverse)};
    std::sort(corners.begin(), corners.end());
    TriangleKey key{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            key[3 * i + j] = corners[i][j];
    return key;
}

std::vector<std::pair<int, int>> elementSides(const std::vector<int>& nodeIds)
{
    std::vector<std::pair<int, int>> sides;
    sides.reserve(nodeIds.size());
    forEachElementSide(nodeIds, [&sides](const std::pair<int, int>& side) { sides.push_back(side); });
    return sides;
}

std::vector<std::uint64_t> sortedElementSideCodes(const BrelmMesh& mesh)
{
    std::vector<std::uint64_t> codes;
    codes.reserve(mesh.getElements().size() * 3);
    for (const BrelmMeshElement* element : mesh.getElements())
        if (element && element->getNodeCount() >= 2)
            forEachElementSide(element->getNodeIds(),
                               [&codes](const std::pair<int, int>& side) { codes.push_back(sideCode(side)); });
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

namespace {

// Spreads every bit of a side code over the low bits the flat table indexes by.
struct SideCodeHash {
    std::size_t operator()(std::uint64_t x) const
    {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return static_cast<std::size_t>(x);
    }
};

} // namespace

std::size_t unmatchedSideCount(const BrelmMesh& mesh)
{
    // Each side once as (smaller id, larger id) with its balance of uses: +1 from smaller to
    // larger id, -1 the other way. A closed, oriented surface uses every side as often in one
    // direction as in the other (twice each way where two closed parts touch along it). One
    // pass over a flat table instead of sorting every side: this runs on both operands and
    // the result of every Boolean.
    std::vector<int> balances;
    balances.reserve(mesh.getElements().size() * 3 / 2 + 1);
    FlatTable<std::uint64_t, SideCodeHash> sides(mesh.getElements().size() * 3 / 2 + 1);
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element || element->getNodeCount() < 3)
            continue;
        forEachDirectedSide(element->getNodeIds(), [&](int a, int b) {
            const auto entry = sides.emplace(sideCode(sideKey(a, b)), static_cast<int>(balances.size()));
            if (entry.second)
                balances.push_back(0);
            balances[static_cast<std::size_t>(*entry.first)] += a < b ? 1 : -1;
        });
    }
    std::size_t unmatched = 0;
    for (const int balance : balances)
        unmatched += static_cast<std::size_t>(balance < 0 ? -balance : balance);
    return unmatched;
}

BrelmMeshNode* copyNodeData(const BrelmMeshNode& source)
{
    auto* node = new BrelmMeshNode(source.getPosition());
    node->setOnBoundary(source.isOnBoundary());
    node->setBoundaryId(source.getBoundaryId());
    node->setMarks(source.getMarks());
    return node;
}

void copyNodesOnce(const BrelmMesh& source, const std::vector<int>& ids, BrelmMesh& target,
                   std::unordered_map<int, int>& map)
{
    for (int id : ids) {
        if (map.count(id))
            continue;
        if (const BrelmMeshNode* node = source.getNode(id))
            map[id] = target.addNode(copyNodeData(*node));
    }
}

BrelmMeshElement* copyElementMapped(const BrelmMeshElement& element, const std::unordered_map<int, int>& map)
{
    std::vector<int> ids;
    ids.reserve(element.getNodeIds().size());
    for (int id : element.getNodeIds()) {
        auto it = map.find(id);
        if (it == map.end())
            return nullptr;
        ids.push_back(it->second);
    }
    auto* copy = new BrelmMeshElement(element.getType(), ids);
    copy->setMaterialId(element.getMaterialId());
    return copy;
}

std::unordered_set<int> usedNodeIds(const BrelmMesh& mesh)
{
    std::unordered_set<int> used;
    used.reserve(mesh.getNodes().size());
    for (const BrelmMeshElement* element : mesh.getElements())
        if (element)
            used.insert(element->getNodeIds().begin(), element->getNodeIds().end());
    for (const BrelmMeshEdge* edge : mesh.getEdges())
        if (edge) {
            used.insert(edge->getNode1Id());
            used.insert(edge->getNode2Id());
        }
    return used;
}

BrelmMesh* weldKeptPieces(const BrelmMesh& a, const TriangleSoup& soupA, const BrelmMesh& b, const TriangleSoup& soupB,
                          BrelmMeshBooleanOperation op)
{
    const FusedPlaces places = classifyFusedSoups(soupA, soupB);

    // 0 drops a piece, 1 keeps it, 2 keeps it turned over.
    auto decideFirst = [op](PatchPlace p) -> int {
        switch (op) {
        case BrelmMeshBooleanOperation::Union: return p == PatchPlace::Outside || p == PatchPlace::OnSameFacing;
        case BrelmMeshBooleanOperation::Intersection: return p == PatchPlace::Inside || p == PatchPlace::OnSameFacing;
        case BrelmMeshBooleanOperation::Subtraction: return p == PatchPlace::Outside || p == PatchPlace::OnOppositeFacing;
        default: return p == PatchPlace::Outside ? 1 : p == PatchPlace::Inside ? 2 : 0;
        }
    };
    auto decideSecond = [op](PatchPlace p) -> int {
        switch (op) {
        case BrelmMeshBooleanOperation::Union: return p == PatchPlace::Outside;
        case BrelmMeshBooleanOperation::Intersection: return p == PatchPlace::Inside;
        case BrelmMeshBooleanOperation::Subtraction: return p == PatchPlace::Inside ? 2 : 0;
        default: return p == PatchPlace::Outside ? 1 : p == PatchPlace::Inside ? 2 : 0;
        }
    };

    // Welding joins equal positions only: the fused soups share their curve points bit for
    // bit, and joining distinct points closer than a quantum would collapse the small
    // triangles between them. The node of a position is made when a kept triangle first
    // uses it, with the data of the first mesh node met there.
    auto* result = new BrelmMesh();
    std::vector<int> nodeAt(static_cast<std::size_t>(places.positionCount), -1);
    FlatTable<IdTriple, IdTripleHash> kept(soupA.triangles.size() + soupB.triangles.size());
    auto appendKept = [&](const BrelmMesh& mesh, const TriangleSoup& soup, const std::vector<int>& positions,
                          const std::vector<PatchPlace>& place, const auto& decide) {
        auto map = [&](int point) {
            int& node = nodeAt[positions[point]];
            if (node < 0) {
                const int origin = soup.pointOrigin[point];
                if (origin >= 0) {
                    const BrelmMeshNode& source = *mesh.getNodes()[origin];
                    BrelmMeshNode* copy = copyNodeData(source);
                    copy->setAttributes(source.getAttributes());
                    node = result->addNode(copy);
                } else {
                    node = result->addNode(new BrelmMeshNode(soup.points[point]));
                }
            }
            return node;
        };
        for (std::size_t t = 0; t < soup.triangles.size(); ++t) {
            const int decision = decide(place[t]);
            if (decision == 0)
                continue;
            const auto& tri = soup.triangles[t];
            // A collapsed triangle, or one already kept in either orientation, is left out; it
            // is told by positions (one node each), so that no node is made for it alone.
            const int q0 = positions[tri[0]], q1 = positions[tri[1]], q2 = positions[tri[2]];
            if (q0 == q1 || q1 == q2 || q0 == q2 || !kept.emplace(sortedTriple(q0, q1, q2), 0).second)
                continue;
            const int p0 = map(tri[0]), p1 = map(tri[1]), p2 = map(tri[2]);
            auto* element = new BrelmMeshElement(TRIANGLE, decision == 2 ? std::vector<int>{p0, p2, p1}
                                                                         : std::vector<int>{p0, p1, p2});
            const int origin = soup.triangleOrigin[t];
            if (const BrelmMeshElement* source = origin >= 0 ? mesh.getElements()[origin] : nullptr) {
                element->setMaterialId(source->getMaterialId());
                element->setAttributes(source->getAttributes());
            }
            result->addElement(element);
        }
    };
    appendKept(a, soupA, places.positionFirst, places.first, decideFirst);
    appendKept(b, soupB, places.positionSecond, places.second, decideSecond);
    return result;
}

int countAlignedCurvePoints(const TriangleSoup& a, const TriangleSoup& b, double tolerance)
{
    const double inverse = 1.0 / std::max(tolerance, 1e-9);
    std::unordered_set<PointKey, PointKeyHash> curveB;
    for (std::size_t i = 0; i < b.points.size(); ++i)
        if (b.pointOrigin[i] < 0)
            curveB.insert(makePointKey(b.points[i], inverse));
    int aligned = 0;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (a.pointOrigin[i] < 0 && curveB.count(makePointKey(a.points[i], inverse)))
            ++aligned;
    return aligned;
}

TriangleSoup triangleSoupOf(const BrelmMesh& mesh)
{
    TriangleSoup soup;
    const auto& nodes = mesh.getNodes();
    FlatTable<int, NodeIdHash> index(nodes.size());
    soup.points.reserve(nodes.size());
    soup.pointOrigin.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i])
            continue;
        // A later node with the same id takes the id over.
        *index.emplace(nodes[i]->getId(), 0).first = static_cast<int>(soup.points.size());
        soup.points.push_back(nodes[i]->getPosition());
        soup.pointOrigin.push_back(static_cast<int>(i));
    }
    const auto& elements = mesh.getElements();
    soup.triangles.reserve(elements.size());
    soup.triangleOrigin.reserve(elements.size());
    for (std::size_t e = 0; e < elements.size(); ++e) {
        if (!elements[e] || elements[e]->getNodeCount() < 3)
            continue;
        const std::vector<int>& ids = elements[e]->getNodeIds();
        for (std::size_t k = 2; k < ids.size(); ++k) {
            const int* a = index.find(ids[0]);
            const int* b = index.find(ids[k - 1]);
            const int* c = index.find(ids[k]);
            if (!a || !b || !c)
                continue;
            soup.triangles.push_back({*a, *b, *c});
            soup.triangleOrigin.push_back(static_cast<int>(e));
        }
    }
    return soup;
}

} // namespace brelm_boolean

void BrelmMeshBooleanEngine::appendMesh(BrelmMesh* target, const BrelmMesh* source) const
{
    if (!target || !source)
        return;
    std::unordered_map<int, int> map;
    map.reserve(source->getNodes().size());
    for (const BrelmMeshNode* node : source->getNodes())
        if (node)
            map[node->getId()] = target->addNode(copyNodeData(*node));
    for (const BrelmMeshElement* element : source->getElements()) {
        if (!element || element->getNodeIds().empty())
            continue;
        if (BrelmMeshElement* copy = copyElementMapped(*element, map))
            target->addElement(copy);
    }
    for (const BrelmMeshEdge* edge : source->getEdges()) {
        if (!edge)
            continue;
        auto a = map.find(edge->getNode1Id());
        auto b = map.find(edge->getNode2Id());
        if (a != map.end() && b != map.end())
            addEdgeIfNew(target, a->second, b->second, edge);
    }
}

BrelmMesh* BrelmMeshBooleanEngine::cloneMesh(const BrelmMesh* source) const
{
    if (!source)
        return nullptr;
    auto* copy = new BrelmMesh();
    if (edgesAreElementSides(*source)) {
        // Edges still waiting to be made from the elements are left so in the copy: reading
        // them would build the source's, and the copy's finalising makes its own anyway.
        std::unordered_map<int, int> map;
        map.reserve(source->getNodes().size());
        for (const BrelmMeshNode* node : source->getNodes())
            if (node)
                map[node->getId()] = copy->addNode(copyNodeData(*node));
        for (const BrelmMeshElement* element : source->getElements())
            if (element && !element->getNodeIds().empty())
                if (BrelmMeshElement* e = copyElementMapped(*element, map))
                    copy->addElement(e);
    } else {
        appendMesh(copy, source);
    }
    finalizeResultMesh(copy);
    return copy;
}

void BrelmMeshBooleanEngine::appendMeshDeduplicated(BrelmMesh* target, const BrelmMesh* source,
                                                    bool flipOrientation) const
{
    if (!target || !source)
        return;
    Welder welder(target, std::max(m_tolerance, 1e-9), source->getNodes().size());
    std::unordered_map<int, int> map;
    map.reserve(source->getNodes().size());
    auto mapSourceNode = [&](int id) -> int {
        auto it = map.find(id);
        if (it != map.end())
            return it->second;
        const BrelmMeshNode* node = source->getNode(id);
        if (!node)
            return -1;
        const int mapped = welder.mapNode(*node);
        map.emplace(id, mapped);
        return mapped;
    };
    if (source->getElementCount() == 0 && source->getEdgeCount() == 0) {
        for (const BrelmMeshNode* node : source->getNodes())
            if (node)
                mapSourceNode(node->getId());
        return;
    }
    for (const BrelmMeshElement* element : source->getElements()) {
        if (!element || element->getNodeCount() <= 2)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        for (std::size_t k = 1; k + 1 < ids.size(); ++k) {
            const int a = mapSourceNode(ids[0]);
            const int b = mapSourceNode(ids[k]);
            const int c = mapSourceNode(ids[k + 1]);
            if (a < 0 || b < 0 || c < 0)
                continue;
            if (flipOrientation)
                welder.addTriangle(a, c, b, element);
            else
                welder.addTriangle(a, b, c, element);
        }
    }
    // Edges still waiting to be made from the source's elements are those elements' sides,
    // which the target makes from its own elements when it is finalised: making them here
    // only to copy them cost more than the weld.
    if (edgesAreElementSides(*source))
        return;
    for (const BrelmMeshEdge* edge : source->getEdges()) {
        if (!edge)
            continue;
        const int a = mapSourceNode(edge->getNode1Id());
        const int b = mapSourceNode(edge->getNode2Id());
        if (a >= 0 && b >= 0)
            addEdgeIfNew(target, a, b, edge);
    }
}

// Greedy merge in node order: a node takes every later unmerged node closer than the
// tolerance. A grid of cells one tolerance wide finds the same pairs as comparing all.
void BrelmMeshBooleanEngine::mergeCloseNodes(BrelmMesh* mesh, double tolerance)
{
    if (!mesh || !(tolerance > 0.0))
        return;
    const std::vector<BrelmMeshNode*> nodes = mesh->getNodes();
    const double inverse = 1.0 / tolerance;
    if (!std::isfinite(inverse))
        return;
    // The nodes of a cell are chained from the cell's entry in a flat table.
    FlatTable<PointKey, PointKeyHash> grid(nodes.size());
    std::vector<int> nextInCell(nodes.size(), -1);
    auto cellOf = [&](const BrelmPoint3D& p) {
        return PointKey{static_cast<std::int64_t>(std::floor(p.getX() * inverse)),
                        static_cast<std::int64_t>(std::floor(p.getY() * inverse)),
                        static_cast<std::int64_t>(std::floor(p.getZ() * inverse))};
    };
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]) {
            const auto entry = grid.emplace(cellOf(nodes[i]->getPosition()), static_cast<int>(i));
            if (!entry.second) {
                nextInCell[i] = *entry.first;
                *entry.first = static_cast<int>(i);
            }
        }
    std::vector<char> merged(nodes.size(), 0);
    std::unordered_map<int, int> redirect;
    std::vector<int> near;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i] || merged[i])
            continue;
        const BrelmPoint3D p = nodes[i]->getPosition();
        const PointKey c = cellOf(p);
        near.clear();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const int* head = grid.find(PointKey{c[0] + dx, c[1] + dy, c[2] + dz});
                    for (int j = head ? *head : -1; j >= 0; j = nextInCell[static_cast<std::size_t>(j)])
                        if (static_cast<std::size_t>(j) > i && !merged[j] &&
                            p.distanceTo(nodes[j]->getPosition()) < tolerance)
                            near.push_back(j);
                }
        for (int j : near) {
            merged[j] = 1;
            redirect[nodes[j]->getId()] = nodes[i]->getId();
        }
    }
    if (redirect.empty())
        return;
    for (BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        std::vector<int> ids = element->getNodeIds();
        bool changed = false;
        for (int& id : ids) {
            auto it = redirect.find(id);
            if (it != redirect.end()) {
                id = it->second;
                changed = true;
            }
        }
        if (changed)
            element->setNodeIds(ids);
    }
    std::vector<int> removed;
    for (std::size_t i = nodes.size(); i-- > 0;)
        if (merged[i])
            removed.push_back(nodes[i]->getId());
    mesh->removeNodes(removed);
}

void BrelmMeshBooleanEngine::cleanTopology(BrelmMesh* mesh)
{
    if (!mesh || (mesh->getElementCount() == 0 && mesh->getEdgeCount() == 0))
        return;
    const std::unordered_set<int> used = usedNodeIds(*mesh);
    std::vector<int> unused;
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node && !used.count(node->getId()))
            unused.push_back(node->getId());
    if (!unused.empty())
        mesh->removeNodes(unused);
}

void BrelmMeshBooleanEngine::finalizeResultMesh(BrelmMesh* mesh) const
{
    if (!mesh)
        return;
    std::vector<std::pair<int, int>> saved;
    saved.reserve(mesh->getEdges().size());
    for (const BrelmMeshEdge* edge : mesh->getEdges())
        if (edge && edge->getNode1Id() != edge->getNode2Id())
            saved.push_back(sideKey(edge->getNode1Id(), edge->getNode2Id()));
    if (mesh->getElementCount() == 0 && mesh->getEdgeCount() > 0)
        mesh->updateEdgeTopology();
    else
        mesh->buildEdges();
    for (const auto& pair : saved) {
        BrelmMeshNode* a = mesh->getNode(pair.first);
        BrelmMeshNode* b = mesh->getNode(pair.second);
        if (a && b && !mesh->findEdge(pair.first, pair.second))
            mesh->addEdge(new BrelmMeshEdge(a, b));
    }
    // Edges made from the elements alone are left to their first reader, which builds
    // them with their topology.
    if (!saved.empty() || mesh->getElementCount() == 0)
        mesh->updateEdgeTopology();
    mesh->buildConnectivity();
}

BrelmMesh* BrelmMeshBooleanEngine::selectMeshFragments(const BrelmMesh* source, const BrelmMesh* reference,
                                                       FragmentSelectionMode mode) const
{
    BrelmMesh* copy = cloneMesh(source);
    if (!copy)
        return new BrelmMesh();
    if (!reference)
        return copy;
    const BrelmBoundingBox box = reference->getBoundingBox();
    const std::vector<BrelmPoint3D> vertices = reference->getVertices();
    const std::vector<std::vector<int>> faces = reference->getFaces();
    std::vector<int> removed;
    for (const BrelmMeshElement* element : copy->getElements()) {
        if (!element)
            continue;
        const ElementRegion region = classifyElementAgainstPreparedMesh(element, copy, box, vertices, faces);
        bool keep = false;
        switch (mode) {
        case KeepInside: keep = region == RegionInside; break;
        case KeepInsideOrOnSurface: keep = region == RegionInside || region == RegionOnSurface; break;
        case KeepOutside: keep = region == RegionOutside; break;
        case KeepOutsideOrOnSurface: keep = region == RegionOutside || region == RegionOnSurface; break;
        }
        if (!keep)
            removed.push_back(element->getId());
    }
    copy->removeElements(removed);
    const_cast<BrelmMeshBooleanEngine*>(this)->cleanTopology(copy);
    copy->buildEdges();
    copy->buildConnectivity();
    return copy;
}

// The pieces of each operand between the intersection curves are placed once against the
// other operand; pieces lying on the other surface go by how the two surfaces face. A
// symmetric difference keeps both operands' pieces, those inside the other turned over, and
// drops the contact, where the two differences meet (keeping one copy of it would leave a
// wall inside the result).
BrelmMesh* BrelmMeshBooleanEngine::assembleBooleanResult(const BrelmMesh* a, const BrelmMesh* b,
                                                         BrelmMeshBooleanOperation op) const
{
    if (op != BrelmMeshBooleanOperation::Union && op != BrelmMeshBooleanOperation::Intersection &&
        op != BrelmMeshBooleanOperation::Subtraction && op != BrelmMeshBooleanOperation::SymmetricDifference)
        return new BrelmMesh();
    if (!a || !b) {
        auto* result = new BrelmMesh();
        appendMesh(result, a ? a : b);
        finalizeResultMesh(result);
        return result;
    }
    // The weld makes a node only for a kept triangle: nothing to clean.
    BrelmMesh* result = weldKeptPieces(*a, triangleSoupOf(*a), *b, triangleSoupOf(*b), op);
    finalizeResultMesh(result);
    return result;
}
