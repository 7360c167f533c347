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
#include <cstring>
#include <unordered_map>
#include <unordered_set>

using namespace brelm_boolean;

namespace {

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

// Keys to ints in one open-addressed array with linear probing: no allocation per entry,
// which matters for the hundreds of thousands of points and triangles of a large weld.
// The hash must spread its low bits.
template <typename Key, typename Hash>
class FlatTable {
public:
    explicit FlatTable(std::size_t expected = 0) { rehash(2 * expected); }

    // The entry of the key (and true) after storing `value` when the key is new; the
    // existing entry (and false) otherwise.
    std::pair<int*, bool> emplace(const Key& key, int value)
    {
        if (2 * (m_count + 1) > m_keys.size())
            rehash(2 * m_keys.size());
        const std::size_t i = slot(key);
        if (m_used[i])
            return {&m_values[i], false};
        m_used[i] = 1;
        m_keys[i] = key;
        m_values[i] = value;
        ++m_count;
        return {&m_values[i], true};
    }

    const int* find(const Key& key) const
    {
        const std::size_t i = slot(key);
        return m_used[i] ? &m_values[i] : nullptr;
    }

private:
    std::size_t slot(const Key& key) const
    {
        const std::size_t mask = m_keys.size() - 1;
        std::size_t i = Hash()(key) & mask;
        while (m_used[i] && !(m_keys[i] == key))
            i = (i + 1) & mask;
        return i;
    }

    void rehash(std::size_t wanted)
    {
        std::size_t size = 16;
        while (size < wanted)
            size *= 2;
        std::vector<Key> keys(size);
        std::vector<int> values(size);
        std::vector<char> used(size, 0);
        keys.swap(m_keys);
        values.swap(m_values);
        used.swap(m_used);
        m_count = 0;
        for (std::size_t i = 0; i < used.size(); ++i)
            if (used[i])
                emplace(keys[i], values[i]);
    }

    std::vector<Key> m_keys;
    std::vector<int> m_values;
    std::vector<char> m_used;
    std::size_t m_count = 0;
};

// Welds nodes by their quantised position and keeps one copy of each triangle (in either
// orientation) while pieces are appended to one target.
class Welder {
public:
    // An exact welder joins only equal positions: the conformal copies share their curve
    // points bit for bit, and joining distinct points closer than a quantum would collapse
    // the small triangles between them.
    Welder(BrelmMesh* target, double tolerance, std::size_t expectedNodes, bool exact = false)
        : m_target(target), m_tolerance(tolerance), m_exact(exact)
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
                if (!a || !b || !c)
                    continue;
                if (m_exact)
                    m_exactTriangles.emplace(sortedTriple(*m_keys.find(keyOf(a->getPosition())),
                                                          *m_keys.find(keyOf(b->getPosition())),
                                                          *m_keys.find(keyOf(c->getPosition()))),
                                             0);
                else
                    m_triangles.insert(triangleKeyOf(a->getPosition(), b->getPosition(), c->getPosition()));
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

    // The target node at a position, made as a plain node when there is none yet.
    int mapPoint(const BrelmPoint3D& position)
    {
        const auto entry = m_keys.emplace(keyOf(position), 0);
        if (entry.second)
            *entry.first = m_target->addNode(new BrelmMeshNode(position));
        return *entry.first;
    }

    // Adds the triangle unless it collapsed or is already there.
    bool addTriangle(int a, int b, int c, const BrelmMeshElement* source)
    {
        if (a == b || b == c || a == c)
            return false;
        if (m_exact) {
            // Positions and target ids correspond one to one here, so ids name the triangle.
            if (!m_exactTriangles.emplace(sortedTriple(a, b, c), 0).second)
                return false;
            addElement(a, b, c, source);
            return true;
        }
        const BrelmMeshNode* na = m_target->getNode(a);
        const BrelmMeshNode* nb = m_target->getNode(b);
        const BrelmMeshNode* nc = m_target->getNode(c);
        if (!na || !nb || !nc)
            return false;
        if (!m_triangles.insert(triangleKeyOf(na->getPosition(), nb->getPosition(), nc->getPosition())).second)
            return false;
        addElement(a, b, c, source);
        return true;
    }

private:
    void addElement(int a, int b, int c, const BrelmMeshElement* source)
    {
        auto* element = new BrelmMeshElement(TRIANGLE, {a, b, c});
        if (source) {
            element->setMaterialId(source->getMaterialId());
            element->setAttributes(source->getAttributes());
        }
        m_target->addElement(element);
    }

    PointKey keyOf(const BrelmPoint3D& p) const
    {
        if (!m_exact)
            return makePointKey(p, m_inverse);
        PointKey key{};
        const double c[3] = {p.getX() + 0.0, p.getY() + 0.0, p.getZ() + 0.0};
        std::memcpy(key.data(), c, sizeof c);
        return key;
    }
    TriangleKey triangleKeyOf(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) const
    {
        if (!m_exact)
            return makeTriangleKey(a, b, c, m_tolerance);
        std::array<PointKey, 3> corners = {keyOf(a), keyOf(b), keyOf(c)};
        std::sort(corners.begin(), corners.end());
        TriangleKey key{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                key[3 * i + j] = corners[i][j];
        return key;
    }

    BrelmMesh* m_target;
    double m_tolerance;
    bool m_exact;
    double m_inverse = 1.0;
    FlatTable<PointKey, PointKeyHash> m_keys;
    std::unordered_set<TriangleKey, TriangleKeyHash> m_triangles;
    FlatTable<IdTriple, IdTripleHash> m_exactTriangles;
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

std::size_t PointKeyHash::operator()(const PointKey& k) const
{
    return static_cast<std::size_t>(mixBits(static_cast<std::int64_t>(
        mixBits(static_cast<std::int64_t>(mixBits(k[0]) ^ static_cast<std::uint64_t>(k[1]))) ^
        static_cast<std::uint64_t>(k[2]))));
}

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
    const std::size_t n = nodeIds.size();
    if (n < 2)
        return sides;
    sides.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const int a = nodeIds[k];
        const int b = nodeIds[(k + 1) % n];
        if (a != b)
            sides.push_back(sideKey(a, b));
    }
    // A two-node element names its one side twice; once is enough.
    if (n == 2 && sides.size() == 2)
        sides.pop_back();
    return sides;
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
                          BrelmMeshBooleanOperation op, double tolerance)
{
    const std::vector<PatchPlace> placeA = classifyPatches(soupA, soupB);
    const std::vector<PatchPlace> placeB = classifyPatches(soupB, soupA);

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

    auto* result = new BrelmMesh();
    Welder welder(result, std::max(tolerance, 1e-9), soupA.points.size() + soupB.points.size(), true);
    auto appendKept = [&](const BrelmMesh& mesh, const TriangleSoup& soup, const std::vector<PatchPlace>& places,
                          const auto& decide) {
        std::vector<int> mapped(soup.points.size(), -1);
        auto map = [&](int point) {
            if (mapped[point] < 0) {
                const int origin = soup.pointOrigin[point];
                mapped[point] = origin >= 0 ? welder.mapNode(*mesh.getNodes()[origin]) : welder.mapPoint(soup.points[point]);
            }
            return mapped[point];
        };
        for (std::size_t t = 0; t < soup.triangles.size(); ++t) {
            const int decision = decide(places[t]);
            if (decision == 0)
                continue;
            const auto& tri = soup.triangles[t];
            const int origin = soup.triangleOrigin[t];
            const BrelmMeshElement* element = origin >= 0 ? mesh.getElements()[origin] : nullptr;
            const int p0 = map(tri[0]), p1 = map(tri[1]), p2 = map(tri[2]);
            if (decision == 2)
                welder.addTriangle(p0, p2, p1, element);
            else
                welder.addTriangle(p0, p1, p2, element);
        }
    };
    appendKept(a, soupA, placeA, decideFirst);
    appendKept(b, soupB, placeB, decideSecond);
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
    std::unordered_map<int, int> index;
    index.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i])
            continue;
        index[nodes[i]->getId()] = static_cast<int>(soup.points.size());
        soup.points.push_back(nodes[i]->getPosition());
        soup.pointOrigin.push_back(static_cast<int>(i));
    }
    const auto& elements = mesh.getElements();
    for (std::size_t e = 0; e < elements.size(); ++e) {
        if (!elements[e] || elements[e]->getNodeCount() < 3)
            continue;
        const std::vector<int>& ids = elements[e]->getNodeIds();
        for (std::size_t k = 2; k < ids.size(); ++k) {
            auto a = index.find(ids[0]);
            auto b = index.find(ids[k - 1]);
            auto c = index.find(ids[k]);
            if (a == index.end() || b == index.end() || c == index.end())
                continue;
            soup.triangles.push_back({a->second, b->second, c->second});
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
    appendMesh(copy, source);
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
    std::unordered_map<PointKey, std::vector<int>, PointKeyHash> grid;
    grid.reserve(nodes.size());
    auto cellOf = [&](const BrelmPoint3D& p) {
        return PointKey{static_cast<std::int64_t>(std::floor(p.getX() * inverse)),
                        static_cast<std::int64_t>(std::floor(p.getY() * inverse)),
                        static_cast<std::int64_t>(std::floor(p.getZ() * inverse))};
    };
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i])
            grid[cellOf(nodes[i]->getPosition())].push_back(static_cast<int>(i));
    std::vector<char> merged(nodes.size(), 0);
    std::unordered_map<int, int> redirect;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i] || merged[i])
            continue;
        const BrelmPoint3D p = nodes[i]->getPosition();
        const PointKey c = cellOf(p);
        std::vector<int> near;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = grid.find(PointKey{c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == grid.end())
                        continue;
                    for (int j : it->second)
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
    BrelmMesh* result = weldKeptPieces(*a, triangleSoupOf(*a), *b, triangleSoupOf(*b), op, m_tolerance);
    const_cast<BrelmMeshBooleanEngine*>(this)->cleanTopology(result);
    finalizeResultMesh(result);
    return result;
}
