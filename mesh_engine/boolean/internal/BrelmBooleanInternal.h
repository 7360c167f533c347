#pragma once
// Shared pieces of the Boolean engine's sources: texts that several steps compare, the
// welding keys, element sides, node copying, and the entries of the conformal fusion and
// patch classification, which live in the one translation unit that includes CGAL.

#include "BrelmMeshBooleanEngine.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;
class BrelmMeshNode;

struct BrelmMeshBooleanEngine::AccelerationStructure {
    std::map<int, std::vector<int>> cells;
    BrelmBoundingBox bounds;
    double cellSize = 10.0;
};

namespace brelm_boolean {

inline const char* const kPureCoplanarError = "Pure coplanar triangle intersections currently not supported";
inline const char* const kNoIntersectionsError = "No triangle intersections detected";

bool isCoplanarFallbackError(const std::string& lastError);

// The hits of one vote ray, those closer than `merge` to a counted one (the same crossing
// through a shared side or corner) counted once; an odd count is an inside vote.
class DistinctHits {
public:
    explicit DistinctHits(double merge) : m_merge(merge) {}
    void clear() { m_points.clear(); }
    void add(const BrelmPoint3D& hit)
    {
        for (const BrelmPoint3D& h : m_points)
            if (h.distanceTo(hit) <= m_merge)
                return;
        m_points.push_back(hit);
    }
    bool odd() const { return m_points.size() % 2 == 1; }

private:
    double m_merge;
    std::vector<BrelmPoint3D> m_points;
};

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

    std::size_t size() const { return m_count; }

    const int* find(const Key& key) const
    {
        const std::size_t i = slot(key);
        return m_used[i] ? &m_values[i] : nullptr;
    }

    int* find(const Key& key)
    {
        const std::size_t i = slot(key);
        return m_used[i] ? &m_values[i] : nullptr;
    }

private:
    std::size_t slot(const Key& key) const
    {
        const std::size_t mask = m_keys.size() - 1;
        std::size_t i = Hash()(key) & mask;
        while (m_used[i] && !sameKey(m_keys[i], key))
            i = (i + 1) & mask;
        return i;
    }

    // Arrays compared member by member: their operator== became a call to memcmp per probe.
    template <typename T>
    static bool sameKey(const T& a, const T& b)
    {
        return a == b;
    }
    template <typename T, std::size_t N>
    static bool sameKey(const std::array<T, N>& a, const std::array<T, N>& b)
    {
        for (std::size_t k = 0; k < N; ++k)
            if (a[k] != b[k])
                return false;
        return true;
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

// Kinds of operand by their live counts: nodes only, or two-node edges without elements.
bool isPointMesh(const BrelmMesh* mesh);
bool isCurveMesh(const BrelmMesh* mesh);

// The five directions of the inside votes, none along an axis or a box diagonal.
inline const std::array<BrelmVector3D, 5>& voteRayDirections()
{
    static const std::array<BrelmVector3D, 5> rays = {
        BrelmVector3D(1.0, 0.3713906763541037, 0.6180339887498948),
        BrelmVector3D(0.4179603448867834, 1.0, 0.2360679774997897),
        BrelmVector3D(0.2871745887492587, 0.5095254494944288, 1.0),
        BrelmVector3D(-1.0, 0.414213562373095, 0.2679491924311227),
        BrelmVector3D(0.2236067977499789, -1.0, 0.7320508075688772),
    };
    return rays;
}

// A strong 64-bit mix (the finaliser of splitmix64), for hashes whose keys share low bits
// (quantised coordinates, raw bits of doubles, node ids).
inline std::uint64_t mixBits(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Nearest integer, halves away from zero (std::llround rounds that way).
inline std::int64_t quantise(double value, double inverseQuantum)
{
    return static_cast<std::int64_t>(std::llround(value * inverseQuantum));
}

using PointKey = std::array<std::int64_t, 3>;
using TriangleKey = std::array<std::int64_t, 9>;

inline PointKey makePointKey(const BrelmPoint3D& p, double inverseQuantum)
{
    return {quantise(p.getX(), inverseQuantum), quantise(p.getY(), inverseQuantum), quantise(p.getZ(), inverseQuantum)};
}

TriangleKey makeTriangleKey(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, double tolerance);

// Inline: the flat tables of cells probe it many times per node.
struct PointKeyHash {
    std::size_t operator()(const PointKey& k) const
    {
        return static_cast<std::size_t>(mixBits(static_cast<std::int64_t>(
            mixBits(static_cast<std::int64_t>(mixBits(k[0]) ^ static_cast<std::uint64_t>(k[1]))) ^
            static_cast<std::uint64_t>(k[2]))));
    }
};
struct TriangleKeyHash {
    std::size_t operator()(const TriangleKey& k) const;
};

// An element side as (smaller id, larger id).
inline std::pair<int, int> sideKey(int a, int b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}
struct PairHash {
    std::size_t operator()(const std::pair<int, int>& p) const
    {
        return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.first)) << 32) |
                                          static_cast<std::uint32_t>(p.second));
    }
};

// Sides of an element: consecutive ids in cyclic order whose ids differ.
std::vector<std::pair<int, int>> elementSides(const std::vector<int>& nodeIds);

// Calls visit(side) for each side elementSides lists, in its order, without making the list.
template <typename Visit>
void forEachElementSide(const std::vector<int>& nodeIds, Visit&& visit)
{
    const std::size_t n = nodeIds.size();
    if (n < 2)
        return;
    for (std::size_t k = 0; k < n; ++k) {
        const int a = nodeIds[k];
        const int b = nodeIds[(k + 1) % n];
        if (a != b)
            visit(sideKey(a, b));
        // A two-node element names its one side twice; once is enough.
        if (n == 2)
            return;
    }
}

// Calls visit(from, to) for each side of an element in its own order (its direction kept),
// sides from a node to itself left out.
template <typename Visit>
void forEachDirectedSide(const std::vector<int>& nodeIds, Visit&& visit)
{
    for (std::size_t k = 0; k < nodeIds.size(); ++k) {
        const int from = nodeIds[k];
        const int to = nodeIds[(k + 1) % nodeIds.size()];
        if (from != to)
            visit(from, to);
    }
}

// A side (smaller id, larger id) as one number; equal sides, equal numbers.
inline std::uint64_t sideCode(const std::pair<int, int>& side)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(side.first)) << 32) |
           static_cast<std::uint32_t>(side.second);
}

// The distinct side codes of every element of the mesh with two nodes or more, sorted.
std::vector<std::uint64_t> sortedElementSideCodes(const BrelmMesh& mesh);

// Whether the mesh's edge list is its elements' sides without being built: the edges still
// wait (BrelmMesh::buildEdges ran and nothing has read them since) and every element is a
// triangle or quadrilateral of distinct nodes, whose local edges are its sides. The input
// checks then answer from the elements, and the edges are left to whoever needs them.
bool edgesAreElementSides(const BrelmMesh& mesh);

// How many sides of the mesh's elements, each taken in its element's direction, do not
// bound a closed and consistently oriented surface: those used more or less often in their
// direction than in the other. 0 for a closed, oriented surface (closed parts touching
// along a side carry it twice each way).
std::size_t unmatchedSideCount(const BrelmMesh& mesh);

// A new node at the same position with the boundary flag, boundary id and marks.
BrelmMeshNode* copyNodeData(const BrelmMeshNode& source);

// Adds to `target` a copy (copyNodeData) of each node of `source` named in `ids` that is not
// in `map` yet, and records its new id there. Ids without a node are passed over.
void copyNodesOnce(const BrelmMesh& source, const std::vector<int>& ids, BrelmMesh& target,
                   std::unordered_map<int, int>& map);

// A new element of the same type and material over the mapped node ids, or null when one
// of its nodes has no entry in `map`.
BrelmMeshElement* copyElementMapped(const BrelmMeshElement& element, const std::unordered_map<int, int>& map);

// Ids of the nodes that an element or an edge of the mesh uses.
std::unordered_set<int> usedNodeIds(const BrelmMesh& mesh);

// Flat triangles of a mesh: positions and index triples, elements fanned from node 0. Each
// point remembers its position in the mesh's node list (-1 for a point the fusion made) and
// each triangle the position of its element (kept by the pieces a split makes of it).
struct TriangleSoup {
    std::vector<BrelmPoint3D> points;
    std::vector<int> pointOrigin;
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> triangleOrigin;
};
TriangleSoup triangleSoupOf(const BrelmMesh& mesh);

// Whether two closed surfaces cross or touch, or one encloses the other; true also when
// either cannot be read as a surface.
bool volumesMeet(const BrelmMesh& a, const BrelmMesh& b);

// Whether triangles of no area, left where points of one curve point were rounded apart,
// cross the triangles around them (true also when the surface cannot be checked).
bool needlesCrossNeighbours(const BrelmMesh& mesh);

// Whether two triangles of the surface cross or overlap other than along the sides and
// corners they share; false when the surface cannot be read as an edge-manifold one (a
// surface pinched where closed parts touch along a rim), which this cannot tell.
bool surfaceCutsItself(const BrelmMesh& mesh);

// Conformal fusion of two triangle soups: both copies gain every intersection curve as
// edges, the curve points computed once and shared. Returns false with a message when the
// soups do not cross or the fusion fails; the soups are then not kept.
struct FusionOutcome {
    bool success = false;
    std::string message;
    int curveEdgeCount = 0;
};
FusionOutcome fuseSoups(TriangleSoup& first, TriangleSoup& second);

// Where each triangle of one fused soup lies against the closed surface of the other:
// patches between the edges the two soups share are classified once. On-surface triangles
// report whether the other surface faces the same way. Each point also gets a position
// number, equal positions (in either soup) sharing one.
enum class PatchPlace { Inside, Outside, OnSameFacing, OnOppositeFacing };
struct FusedPlaces {
    std::vector<PatchPlace> first;
    std::vector<PatchPlace> second;
    std::vector<int> positionFirst;
    std::vector<int> positionSecond;
    int positionCount = 0;
};
FusedPlaces classifyFusedSoups(const TriangleSoup& first, const TriangleSoup& second);

// The pieces of two conformal soups that a Boolean keeps, welded by position into a new
// mesh (not yet cleaned or finalised). Each soup's origins index the node and element lists
// of its mesh, whose data the result's nodes and triangles take; points without an origin
// become plain nodes.
BrelmMesh* weldKeptPieces(const BrelmMesh& a, const TriangleSoup& soupA, const BrelmMesh& b, const TriangleSoup& soupB,
                          BrelmMeshBooleanOperation op);

// How many points the fusion made in `a` have one the fusion made in `b` at the same
// position (quantised by the tolerance): the aligned interface pairs.
int countAlignedCurvePoints(const TriangleSoup& a, const TriangleSoup& b, double tolerance);

} // namespace brelm_boolean
