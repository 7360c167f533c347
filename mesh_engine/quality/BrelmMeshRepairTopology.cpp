// BrelmMeshRepair passes on the face structure: consistent orientation, three-edge hole
// filling and the rebuild of derived data, with the array helpers (smoothing, orientation
// test of two faces, adjacency tables, simple holes).
#include "BrelmMeshRepair.h"

#include "BrelmFreshIds.h"
#include "BrelmMesh.h"
#include "BrelmQualityKeys.h"
#include "BrelmRepairGeometry.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace {

using EdgeKey = std::pair<std::int32_t, std::int32_t>;

// +1 when the first edge of `ids` with key (lo, hi) runs lo -> hi, -1 when hi -> lo, 0 when
// the face has no such edge.
int directionOf(const std::vector<std::int32_t>& ids, std::int32_t lo, std::int32_t hi)
{
    // The list is treated as a closed loop, with the last node linking back to the first. For
    // example, ids {1, 2, 3} with lo = 1 and hi = 3 meet 3 → 1 on the closing step and return −1.
    const size_t n = ids.size();
    for (size_t i = 0; i < n; ++i) {
        const std::int32_t a = ids[i];
        const std::int32_t b = ids[(i + 1) % n];
        if (a == lo && b == hi)
            return 1;
        if (a == hi && b == lo)
            return -1;
    }
    return 0;
}

} // namespace

// Walks faces breadth-first across shared edges and reverses each face that runs a shared edge the
// same way as the face it was reached from. Returns the number of faces reversed. Only triangles
// and quadrilaterals take part, and each face is reversed at most once.
std::int32_t BrelmMeshRepair::fixFaceOrientations(BrelmMesh* mesh, bool)
{
    if (!mesh || mesh->getElements().empty())
        return 0;
    // Holds a working copy of a face's node order; reversed marks it for write-back.
    struct Record {
        BrelmMeshElement* element;
        std::vector<std::int32_t> ids;
        bool reversed = false;
    };
    std::vector<Record> records;
    for (BrelmMeshElement* element : mesh->getElements())
        if (element && (element->getType() == TRIANGLE || element->getType() == QUADRILATERAL))
            records.push_back({element, element->getNodeIds()});
    // With fewer than two faces, no pair can disagree.
    if (records.size() < 2)
        return 0;

    // Edge table as (key, record) pairs sorted by key, records ascending within a key.
    std::vector<std::pair<EdgeKey, int>> table;
    for (size_t r = 0; r < records.size(); ++r) {
        const std::vector<std::int32_t>& ids = records[r].ids;
        if (ids.size() < 2)
            continue;
        for (size_t i = 0; i < ids.size(); ++i) {
            const std::int32_t a = ids[i];
            const std::int32_t b = ids[(i + 1) % ids.size()];
            table.emplace_back(EdgeKey(std::min(a, b), std::max(a, b)), static_cast<int>(r));
        }
    }
    // Sorting then calling unique lists a face only once for an undirected edge it uses twice.
    std::sort(table.begin(), table.end());
    table.erase(std::unique(table.begin(), table.end()), table.end());

    std::int32_t count = 0;
    std::vector<char> visited(records.size(), 0);
    std::deque<int> queue;
    // Each unvisited face seeds a new search, so each connected part is oriented relative to its
    // own first face.
    for (size_t s = 0; s < records.size(); ++s) {
        if (visited[s])
            continue;
        visited[s] = 1;
        queue.push_back(static_cast<int>(s));
        while (!queue.empty()) {
            const int f = queue.front();
            queue.pop_front();
            // Copies f's order as it was when dequeued. f itself is not reversed inside this loop,
            // since g == f is skipped.
            const std::vector<std::int32_t> edges = records[static_cast<size_t>(f)].ids;
            for (size_t i = 0; i < edges.size(); ++i) {
                const std::int32_t u = edges[i];
                const std::int32_t w = edges[(i + 1) % edges.size()];
                const EdgeKey key(std::min(u, w), std::max(u, w));
                // Gives the direction in f's current order. It is nonzero, because the key comes
                // from that same order.
                const int fDirection = directionOf(records[static_cast<size_t>(f)].ids, key.first, key.second);
                // Record indices are non-negative, so (key, −1) sorts before every entry with that
                // key and lower_bound lands on the first one.
                auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(key, -1));
                for (; it != table.end() && it->first == key; ++it) {
                    const int g = it->second;
                    Record& other = records[static_cast<size_t>(g)];
                    if (g == f || other.ids.size() < 2)
                        continue;
                    const int gDirection = directionOf(other.ids, key.first, key.second);
                    if (gDirection == 0)
                        continue;
                    // Consistent neighbours run a shared edge in opposite directions. f = {1,2,3}
                    // and g = {2,3,4} both run 2 → 3, so g becomes {4,3,2}, which runs 3 → 2.
                    const bool disagree = gDirection == fDirection;
                    // A newly reached face is flipped, if needed, before it is queued, so its own
                    // neighbours are compared against its corrected order.
                    if (!visited[static_cast<size_t>(g)]) {
                        if (disagree) {
                            std::reverse(other.ids.begin(), other.ids.end());
                            other.reversed = true;
                            ++count;
                        }
                        visited[static_cast<size_t>(g)] = 1;
                        queue.push_back(g);
                    } else if (disagree && !other.reversed) {
                        std::reverse(other.ids.begin(), other.ids.end());
                        other.reversed = true;
                        ++count;
                    }
                }
            }
        }
    }
    if (count == 0)
        return 0;
    // Only reversed faces are written back; all others keep their node ids untouched.
    for (const Record& record : records)
        if (record.reversed)
            record.element->setNodeIds(record.ids);
    // Rebuilds connectivity and edges from the new node orders.
    mesh->buildConnectivity();
    mesh->buildEdges();
    return count;
}

// Fills each hole bounded by exactly three boundary edges with one triangle. It skips triangles
// that already exist and, when maxHoleSize is positive, those with a larger area. Returns the
// number of triangles added.
std::int32_t BrelmMeshRepair::fillHoles(BrelmMesh* mesh, double maxHoleSize, bool)
{
    if (!mesh)
        return 0;
    // Holds the sorted node lists of existing faces, so a candidate matches a face whatever its
    // node order.
    std::unordered_set<std::vector<std::int32_t>, brelm_internal::RepairFaceKeyHash> existing;
    existing.reserve(mesh->getElements().size());
    std::vector<EdgeKey> keys;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        // Elements with fewer than three nodes contribute neither edges nor keys.
        if (!element || element->getNodeCount() < 3)
            continue;
        std::vector<std::int32_t> key = element->getNodeIds();
        const size_t n = key.size();
        for (size_t i = 0; i < n; ++i)
            keys.emplace_back(std::min(key[i], key[(i + 1) % n]), std::max(key[i], key[(i + 1) % n]));
        std::sort(key.begin(), key.end());
        existing.insert(std::move(key));
    }
    std::sort(keys.begin(), keys.end());

    // Boundary neighbours: both directions of every edge used once, sorted.
    std::vector<EdgeKey> neighbours;
    // Keys are sorted, so equal edges sit next to each other. A run of length one is an edge used
    // by exactly one face, that is, a boundary edge.
    for (size_t i = 0; i < keys.size();) {
        size_t j = i + 1;
        while (j < keys.size() && keys[j] == keys[i])
            ++j;
        if (j - i == 1) {
            neighbours.push_back(keys[i]);
            // Both directions are stored, so each boundary edge can be found with either end as
            // its first member.
            neighbours.emplace_back(keys[i].second, keys[i].first);
        }
        i = j;
    }
    std::sort(neighbours.begin(), neighbours.end());
    neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
    const auto adjacent = [&](std::int32_t a, std::int32_t b) {
        return std::binary_search(neighbours.begin(), neighbours.end(), EdgeKey(a, b));
    };

    // Triangles a < b < c whose three sides are boundary edges and that are not faces yet;
    // the scan meets them in ascending order.
    std::vector<std::array<std::int32_t, 3>> candidates;
    for (const EdgeKey& ab : neighbours) {
        const std::int32_t a = ab.first;
        const std::int32_t b = ab.second;
        // Each undirected edge is taken once, with a < b.
        if (b <= a)
            continue;
        // upper_bound at (b, b) skips b's entries up to b itself, leaving only c > b. For a
        // boundary loop 4–7–9, ab = (4,7) makes the scan from (7,7) meet (7,9), and (4,9) is a
        // boundary edge, so {4,7,9} becomes a candidate.
        auto it = std::upper_bound(neighbours.begin(), neighbours.end(), EdgeKey(b, b));
        for (; it != neighbours.end() && it->first == b; ++it) {
            const std::int32_t c = it->second;
            // {a, b, c} is already ascending, so it compares directly with the sorted keys in
            // existing.
            if (adjacent(a, c) && !existing.count({a, b, c}))
                candidates.push_back({a, b, c});
        }
    }

    std::int32_t count = 0;
    std::vector<BrelmPoint3D> corners;
    // All candidates are found before any triangle is added, so new faces cannot change the
    // boundary the scan saw.
    for (const auto& candidate : candidates) {
        // A candidate whose positions positionsOf cannot supply is skipped.
        if (!brelm_internal::positionsOf(*mesh, candidate, corners))
            continue;
        if (maxHoleSize > 0.0 && brelm_internal::polygonArea(corners) > maxHoleSize)
            continue;
        // The new triangle's nodes are in the ascending order a, b, c.
        brelm_internal::addWithFreshId(*mesh, new BrelmMeshElement(TRIANGLE, {candidate[0], candidate[1], candidate[2]}));
        ++count;
    }
    // Derived data is rebuilt only when something was added.
    if (count > 0) {
        mesh->buildConnectivity();
        mesh->buildEdges();
        mesh->invalidateTopology();
    }
    return count;
}

// Rebuilds connectivity and edge data and returns true for any non-null mesh.
bool BrelmMeshRepair::recalculateNormals(BrelmMesh* mesh, bool)
{
    if (!mesh)
        return false;
    mesh->buildConnectivity();
    mesh->buildEdges();
    return true;
}

// Array helpers -------------------------------------------------------------------------

void BrelmMeshRepair::laplacianSmooth(PointArray& points, const FaceArray& faces, double factor) const
{
    // For each face, the edge from a node to the next node in its loop adds the next node's
    // position to that node's sum. Each node therefore averages its successors across faces, and a
    // node with no valid successor stays put. Each point then moves by factor toward its average:
    // position 0, average 2 and factor 0.5 give 1.
    if (points.empty() || faces.empty())
        return;
    std::vector<BrelmVector3D> sums(points.size());
    std::vector<int> counts(points.size(), 0);
    for (const Face& face : faces) {
        const size_t n = face.size();
        for (size_t i = 0; i < n; ++i) {
            const std::int32_t u = face[i];
            const std::int32_t w = face[(i + 1) % n];
            if (u < 0 || w < 0 || static_cast<size_t>(u) >= points.size() || static_cast<size_t>(w) >= points.size())
                continue;
            const BrelmPoint3D& p = points[static_cast<size_t>(w)];
            sums[static_cast<size_t>(u)] = sums[static_cast<size_t>(u)] + BrelmVector3D(p.getX(), p.getY(), p.getZ());
            ++counts[static_cast<size_t>(u)];
        }
    }
    // All sums are taken from positions before any point moves, so the result does not depend on
    // point order.
    for (size_t i = 0; i < points.size(); ++i) {
        if (counts[i] == 0)
            continue;
        const BrelmVector3D average = sums[i] / static_cast<double>(counts[i]);
        const BrelmPoint3D& p = points[i];
        points[i] = BrelmPoint3D(p.getX() + (average.getX() - p.getX()) * factor,
                                 p.getY() + (average.getY() - p.getY()) * factor,
                                 p.getZ() + (average.getZ() - p.getZ()) * factor);
    }
}

// Two faces are consistent when they run their first two shared nodes in opposite directions. The
// method returns true when there is nothing to compare: a face with fewer than two nodes, fewer
// than two shared nodes, or shared nodes that are not neighbours in one of the faces.
bool BrelmMeshRepair::areFacesConsistent(const Face& a, const Face& b, const PointArray&) const
{
    if (a.size() < 2 || b.size() < 2)
        return true;
    // Collects shared nodes in b's order; only the first two are used.
    std::vector<std::int32_t> shared;
    for (std::int32_t id : b)
        if (std::find(a.begin(), a.end(), id) != a.end())
            shared.push_back(id);
    if (shared.size() < 2)
        return true;
    const std::int32_t lo = std::min(shared[0], shared[1]);
    const std::int32_t hi = std::max(shared[0], shared[1]);
    // For a = {1,2,3} and b = {3,2,4}, shared is {3,2}. a runs 2 → 3 (+1) and b runs 3 → 2 (−1),
    // so the faces are consistent.
    const int da = directionOf(a, lo, hi);
    const int db = directionOf(b, lo, hi);
    if (da == 0 || db == 0)
        return true;
    return da != db;
}

void BrelmMeshRepair::buildAdjacency(const FaceArray& faces, std::map<std::int32_t, std::vector<std::int32_t>>& nodeFaces,
                                     std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>>& edgeFaces) const
{
    // Both maps are cleared first, so they describe only the given faces.
    nodeFaces.clear();
    edgeFaces.clear();
    for (size_t fi = 0; fi < faces.size(); ++fi) {
        const Face& face = faces[fi];
        const std::int32_t index = static_cast<std::int32_t>(fi);
        // A node repeated in a face lists that face once per repeat.
        for (std::int32_t id : face)
            nodeFaces[id].push_back(index);
        for (size_t i = 0; i < face.size(); ++i) {
            const std::int32_t u = face[i];
            const std::int32_t w = face[(i + 1) % face.size()];
            // Edge keys are undirected, smaller id first, so an edge shared by two faces lists
            // both of them under one key.
            edgeFaces[EdgeKey(std::min(u, w), std::max(u, w))].push_back(index);
        }
    }
}

// A three-node loop becomes one face in the loop's own order; a loop of any other size yields no
// face.
BrelmMeshRepair::FaceArray BrelmMeshRepair::fillSimpleHole(const std::vector<std::int32_t>& loop,
                                                           const PointArray&) const
{
    FaceArray faces;
    if (loop.size() == 3)
        faces.push_back(loop);
    return faces;
}

// Returns the edge's two ends, in the given order, as the boundary.
std::vector<std::int32_t> BrelmMeshRepair::findHoleBoundary(const FaceArray&,
                                                            const std::pair<std::int32_t, std::int32_t>& edge) const
{
    return {edge.first, edge.second};
}

// Delegates to the mesh's own smoother; returns false for a null mesh or fewer than one iteration.
bool BrelmMeshRepair::smoothMesh(BrelmMesh* mesh, int iterations, double)
{
    if (!mesh || iterations < 1)
        return false;
    return mesh->smoothMesh(iterations);
}

// Any positive strength runs exactly one smoothing iteration, so its size does not change the
// result. Zero, negative or NaN strength returns false.
bool BrelmMeshRepair::reduceNoise(BrelmMesh* mesh, double strength)
{
    if (!mesh || !(strength > 0.0))
        return false;
    return mesh->smoothMesh(1);
}
