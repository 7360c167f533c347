// The surface index: triangles of a surface mesh kept process-wide for inside tests,
// closest-point queries and the fitting of grid nodes, and the check of a closed surface.

#include "BrelmSurfaceTriangleCache.h"
#include "BrelmMeshGenerator.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

namespace brelm_internal {

namespace {

// Upper bound on stored surfaces; once it is reached, the oldest entries are dropped to make room.
constexpr std::size_t kMaxCachedSurfaces = 32;

// Pairs the mesh's address with a fingerprint of its content. A mesh edited in place, or a new
// mesh at a reused address, therefore gets a fresh entry instead of an outdated one.
struct CacheKey {
    const BrelmMesh* mesh = nullptr;
    std::uint64_t fingerprint = 0;
    bool operator==(const CacheKey& o) const { return mesh == o.mesh && fingerprint == o.fingerprint; }
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& k) const
    {
        return std::hash<const void*>()(k.mesh) ^ (std::hash<std::uint64_t>()(k.fingerprint) * 31u);
    }
};

struct CacheTable {
    std::mutex lock;
    std::unordered_map<CacheKey, std::shared_ptr<const SurfaceTriangleCache>, CacheKeyHash> entries;
    std::list<CacheKey> order; // oldest first
};

CacheTable& cacheTable()
{
    // A single table serves the whole process; getSurfaceTriangleCache guards it with its mutex.
    static CacheTable table;
    return table;
}

void mix(std::uint64_t& h, std::uint64_t value)
{
    // FNV-1a over the value's eight bytes.
    for (int i = 0; i < 8; ++i) {
        h ^= (value >> (8 * i)) & 0xffu;
        h *= 0x100000001b3ULL;
    }
}

std::uint64_t doubleBits(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Hashes the node and element counts, every node's id and the bit patterns of its coordinates, and
// every element's type and node ids. A change to any of these gives a different key; null entries
// are skipped.
std::uint64_t fingerprintOf(const BrelmMesh& mesh)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    mix(h, static_cast<std::uint64_t>(mesh.getNodeCount()));
    mix(h, static_cast<std::uint64_t>(mesh.getElementCount()));
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        if (!n)
            continue;
        mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(n->getId())));
        const BrelmPoint3D p = n->getPosition();
        mix(h, doubleBits(p.getX()));
        mix(h, doubleBits(p.getY()));
        mix(h, doubleBits(p.getZ()));
    }
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e)
            continue;
        mix(h, static_cast<std::uint64_t>(e->getType()));
        for (int id : e->getNodeIds())
            mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)));
    }
    return h;
}

std::shared_ptr<const SurfaceTriangleCache> buildCache(const BrelmMesh& mesh)
{
    // Only triangles and quadrilaterals enter the set, each quadrilateral as two triangles split
    // along its 0-2 diagonal. A face naming a node id that the mesh lacks is dropped rather than
    // failing the build.
    auto cache = std::make_shared<SurfaceTriangleCache>();
    cache->box = mesh.getBoundingBox();
    std::unordered_map<int, BrelmPoint3D> positions;
    positions.reserve(mesh.getNodes().size());
    for (const BrelmMeshNode* n : mesh.getNodes())
        if (n)
            positions.emplace(n->getId(), n->getPosition());
    auto addTriangle = [&](int a, int b, int c) {
        const auto pa = positions.find(a), pb = positions.find(b), pc = positions.find(c);
        if (pa == positions.end() || pb == positions.end() || pc == positions.end())
            return;
        cache->triangles.push_back({pa->second, pb->second, pc->second});
    };
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        if (e->getType() == TRIANGLE && ids.size() >= 3) {
            addTriangle(ids[0], ids[1], ids[2]);
        } else if (e->getType() == QUADRILATERAL && ids.size() >= 4) {
            addTriangle(ids[0], ids[1], ids[2]);
            addTriangle(ids[0], ids[2], ids[3]);
        }
    }
    return cache;
}

// Fixed directions, skew to the axes and to each other, so that no common grid edge or
// face diagonal is met by more than one of them.
const BrelmVector3D kRayDirections[3] = {
    BrelmVector3D(1.0, 0.2718281828, 0.1414213562).normalize(),
    BrelmVector3D(-0.3183098862, 1.0, 0.5772156649).normalize(),
    BrelmVector3D(0.1732050808, -0.4142135624, 1.0).normalize(),
};

} // namespace

std::shared_ptr<const SurfaceTriangleCache> getSurfaceTriangleCache(const BrelmMesh* surface)
{
    // A null surface gets a new empty cache, which is not stored.
    if (!surface)
        return std::make_shared<SurfaceTriangleCache>();
    // The fingerprint is computed before the lock is taken, so hashing a large mesh happens
    // outside the guarded section.
    const CacheKey key{surface, fingerprintOf(*surface)};
    CacheTable& table = cacheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.entries.find(key);
    // A hit does not move its key within order, so eviction follows insertion age, not last use. A
    // pointer already handed out keeps its cache alive after eviction.
    if (found != table.entries.end())
        return found->second;
    std::shared_ptr<const SurfaceTriangleCache> cache = buildCache(*surface);
    // Drops keys from the front of order until there is room. With the limit of 32, a 33rd
    // distinct key pushes out the first one inserted.
    while (table.entries.size() >= kMaxCachedSurfaces && !table.order.empty()) {
        table.entries.erase(table.order.front());
        table.order.pop_front();
    }
    table.entries.emplace(key, cache);
    table.order.push_back(key);
    return cache;
}

// Uses the Möller-Trumbore test. A det near zero means the ray runs parallel to the triangle's
// plane, u and v are the barycentric coordinates of the crossing, and hit is its parameter along
// d. The small tolerances let crossings on an edge or corner count, and only crossings strictly
// ahead of o are reported.
bool rayHitsTriangle(const BrelmPoint3D& o, const BrelmVector3D& d, const BrelmPoint3D& a, const BrelmPoint3D& b,
                     const BrelmPoint3D& c, double& t)
{
    const BrelmVector3D e1(a, b), e2(a, c);
    const BrelmVector3D h = d.cross(e2);
    const double det = e1.dot(h);
    if (std::fabs(det) < 1e-9)
        return false;
    const double inv = 1.0 / det;
    const BrelmVector3D s(a, o);
    const double u = s.dot(h) * inv;
    if (u < -1e-9 || u > 1.000000001)
        return false;
    const BrelmVector3D q = s.cross(e1);
    const double v = d.dot(q) * inv;
    if (v < -1e-9 || u + v > 1.000000001)
        return false;
    const double hit = e2.dot(q) * inv;
    if (!(hit > 1e-9))
        return false;
    t = hit;
    return true;
}

bool isPointInsideTriangleSet(const SurfaceTriangleCache& cache, const BrelmPoint3D& p)
{
    // A point outside the bounding box, widened by 1e-6, counts as outside without any ray being
    // cast.
    if (cache.triangles.empty() || !cache.box.contains(p, 1e-6))
        return false;
    int insideVotes = 0;
    for (const BrelmVector3D& d : kRayDirections) {
        // Starting 1e-7 along the ray puts a triangle passing through p itself behind the origin,
        // so that triangle is not counted.
        const BrelmPoint3D origin = p + d * 1e-7;
        int hits = 0;
        double t = 0.0;
        for (const auto& tri : cache.triangles)
            if (rayHitsTriangle(origin, d, tri[0], tri[1], tri[2], t))
                ++hits;
        // An odd number of crossings means inside for that ray. Two of the three rays must agree,
        // so a single ray spoiled by a crossing on a shared edge is outvoted.
        if (hits % 2 == 1)
            ++insideVotes;
    }
    return insideVotes >= 2;
}

bool findClosestPointOnTriangleSet(const SurfaceTriangleCache& cache, const BrelmPoint3D& p, BrelmPoint3D& closest,
                                   BrelmVector3D& normal, double& distanceSquared)
{
    if (cache.triangles.empty())
        return false;
    // Scans all triangles; when distances are equal, the earliest triangle wins.
    std::size_t best = 0;
    double bestDistance = 0.0;
    BrelmPoint3D bestPoint;
    for (std::size_t i = 0; i < cache.triangles.size(); ++i) {
        const auto& tri = cache.triangles[i];
        const BrelmPoint3D q = BrelmMeshGenerator::closestPointOnTriangle(p, tri[0], tri[1], tri[2]);
        const double d = p.distanceSquaredTo(q);
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            bestPoint = q;
        }
    }
    const auto& tri = cache.triangles[best];
    // The normal is the winning triangle's, in its stored winding. For a degenerate triangle it
    // stays zero and is not normalised.
    normal = BrelmVector3D(tri[0], tri[1]).cross(BrelmVector3D(tri[0], tri[2]));
    if (!normal.isZero(1e-9))
        normal.normalizeInPlace();
    closest = bestPoint;
    distanceSquared = bestDistance;
    return true;
}

void fitBoundaryNodesToTriangleSet(BrelmMesh* mesh, const SurfaceTriangleCache& cache, double h, int iterations)
{
    if (!mesh || cache.triangles.empty() || mesh->getNodeCount() == 0)
        return;
    // Each sweep runs two passes: boundary nodes move toward the surface, then interior nodes move
    // toward their boundary neighbours. New positions go into buffer and are applied only after
    // each pass.
    const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
    std::unordered_map<int, std::size_t> indexOf;
    indexOf.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i])
            indexOf.emplace(nodes[i]->getId(), i);
    std::vector<BrelmPoint3D> buffer(nodes.size());
    std::vector<char> moved(nodes.size(), 0);
    // h is clamped to at least 1e-6, and at least one sweep runs however small iterations is.
    const double scale = std::max(h, 1e-6);
    const double threshold = 4.0 * scale * scale;
    const int sweeps = std::max(iterations, 1);

    auto writeBack = [&]() {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (moved[i])
                nodes[i]->setPosition(buffer[i]);
    };
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        std::fill(moved.begin(), moved.end(), 0);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i] || !nodes[i]->isOnBoundary())
                continue;
            const BrelmPoint3D p = nodes[i]->getPosition();
            BrelmPoint3D q;
            BrelmVector3D n;
            double d2 = 0.0;
            if (!findClosestPointOnTriangleSet(cache, p, q, n, d2))
                continue;
            // A node more than 2h from the surface (d2 above 4h²) moves fully onto it, while a
            // closer node moves halfway. With h = 0.5 the threshold is 1.0, so a node 0.8 away (d2
            // 0.64) moves 0.4.
            const double w = d2 > threshold ? 1.0 : 0.5;
            buffer[i] = p + (q - p) * w;
            moved[i] = 1;
        }
        writeBack();

        std::fill(moved.begin(), moved.end(), 0);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i] || nodes[i]->isOnBoundary())
                continue;
            double x = 0.0, y = 0.0, z = 0.0;
            int count = 0;
            // Only neighbours that are boundary nodes count. An interior node with none stays put;
            // one with some moves 15% of the way toward their mean position.
            for (int id : mesh->getNodeNeighbors(nodes[i]->getId())) {
                const auto it = indexOf.find(id);
                if (it == indexOf.end() || !nodes[it->second]->isOnBoundary())
                    continue;
                const BrelmPoint3D q = nodes[it->second]->getPosition();
                x += q.getX();
                y += q.getY();
                z += q.getZ();
                ++count;
            }
            if (count == 0)
                continue;
            const BrelmPoint3D p = nodes[i]->getPosition();
            const BrelmPoint3D mean(x / count, y / count, z / count);
            buffer[i] = p + (mean - p) * 0.15;
            moved[i] = 1;
        }
        writeBack();
    }
}

bool validateSurfaceMeshForHexExtrusion(const BrelmMesh* surface, std::string& error)
{
    if (!surface) {
        error = "Surface mesh is null";
        return false;
    }
    if (surface->getElementCount() == 0) {
        error = "Surface mesh contains no elements";
        return false;
    }
    // Counts how many element sides use each undirected edge, keyed as (smaller id, larger id). A
    // closed surface uses every edge exactly twice.
    std::unordered_map<std::uint64_t, int> uses;
    uses.reserve(static_cast<std::size_t>(surface->getElementCount()) * 4);
    auto count = [&uses](int a, int b) {
        const std::uint32_t lo = static_cast<std::uint32_t>(std::min(a, b));
        const std::uint32_t hi = static_cast<std::uint32_t>(std::max(a, b));
        ++uses[(static_cast<std::uint64_t>(lo) << 32) | hi];
    };
    for (const BrelmMeshElement* e : surface->getElements()) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        std::size_t corners = 0;
        if (e->getType() == TRIANGLE)
            corners = 3;
        else if (e->getType() == QUADRILATERAL)
            corners = 4;
        else {
            error = "Surface mesh contains non-triangle/quadrilateral elements";
            return false;
        }
        if (ids.size() != corners) {
            error = "Surface element node count mismatch";
            return false;
        }
        for (std::size_t k = 0; k < corners; ++k)
            count(ids[k], ids[(k + 1) % corners]);
    }
    if (uses.empty()) {
        error = "Surface mesh does not contain any edges";
        return false;
    }
    int open = 0;
    for (const auto& entry : uses) {
        // Edges used once and edges used more than twice both count as open. Counting stops at
        // nine, so the message reports at most nine. A lone triangle has three edges used once and
        // reports 3.
        if (entry.second != 2 && ++open >= 9)
            break;
    }
    if (open > 0) {
        error = "Surface mesh is not watertight; " + std::to_string(open) + " boundary edges detected";
        return false;
    }
    error.clear();
    return true;
}

} // namespace brelm_internal
