// BrelmMeshRepair analyses: face areas, non-manifold edges and boundary loops. Edge uses are
// counted by sorting the edge keys of all faces, one pass over the element corners.
#include "BrelmMeshRepair.h"

#include "BrelmMesh.h"
#include "BrelmRepairGeometry.h"

#include <algorithm>
#include <limits>

namespace {

using EdgeKey = std::pair<std::int32_t, std::int32_t>;

// Appends the keys of the face's edges, the closing edge included.
void appendEdgeKeys(const std::vector<int>& ids, std::vector<EdgeKey>& keys)
{
    // Keys are (smaller, larger), so both directions of an edge match: ids {4, 2, 7} give (2,4),
    // (2,7) and (4,7). A two-node element yields the same key twice.
    const size_t n = ids.size();
    for (size_t i = 0; i < n; ++i) {
        const int a = ids[i];
        const int b = ids[(i + 1) % n];
        keys.emplace_back(std::min(a, b), std::max(a, b));
    }
}

// Distinct keys with their use counts, ascending.
std::vector<std::pair<EdgeKey, int>> countKeys(std::vector<EdgeKey>& keys)
{
    // Sorts the caller's vector in place, then counts runs of equal keys: (1,2),(1,2),(2,3)
    // becomes ((1,2),2) and ((2,3),1).
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<EdgeKey, int>> counted;
    for (size_t i = 0; i < keys.size();) {
        size_t j = i + 1;
        while (j < keys.size() && keys[j] == keys[i])
            ++j;
        counted.emplace_back(keys[i], static_cast<int>(j - i));
        i = j;
    }
    return counted;
}

std::vector<std::pair<EdgeKey, int>> edgeUses(const BrelmMesh& mesh)
{
    std::vector<EdgeKey> keys;
    // Unlike analyzeMeshQuality, this also counts two-node elements and elements whose node
    // positions cannot be resolved.
    for (const BrelmMeshElement* element : mesh.getElements())
        if (element && element->getNodeCount() >= 2)
            appendEdgeKeys(element->getNodeIds(), keys);
    return countKeys(keys);
}

} // namespace

BrelmMeshRepair::MeshQualityReport BrelmMeshRepair::analyzeMeshQuality(const BrelmMesh* mesh) const
{
    MeshQualityReport report;
    if (!mesh)
        return report;
    report.nodeCount = mesh->getNodeCount();
    report.elementCount = mesh->getElementCount();
    double smallest = std::numeric_limits<double>::max();
    double largest = 0.0;
    double sum = 0.0;
    int measured = 0;
    std::vector<EdgeKey> keys;
    std::vector<BrelmPoint3D> corners;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        // Only elements whose node positions all resolve are measured, and only their edges enter
        // the non-manifold count.
        if (!element || element->getNodeCount() < 3)
            continue;
        if (!brelm_internal::positionsOf(*mesh, element->getNodeIds(), corners))
            continue;
        const double area = brelm_internal::faceArea(corners);
        smallest = std::min(smallest, area);
        largest = std::max(largest, area);
        sum += area;
        ++measured;
        appendEdgeKeys(element->getNodeIds(), keys);
    }
    // With no measured face, the three areas keep their 0 defaults rather than the numeric
    // maximum.
    if (measured > 0) {
        report.minFaceArea = smallest;
        report.maxFaceArea = largest;
        report.averageFaceArea = sum / measured;
    }
    for (const auto& counted : countKeys(keys))
        if (counted.second > 2)
            ++report.nonManifoldEdgeCount;
    return report;
}

std::vector<std::int32_t> BrelmMeshRepair::detectNonManifoldEdges(const BrelmMesh* mesh) const
{
    std::vector<std::int32_t> pairs;
    if (!mesh)
        return pairs;
    for (const auto& counted : edgeUses(*mesh)) {
        // Selects edges used by three or more faces. The output holds two entries per such edge,
        // in ascending key order.
        if (counted.second > 2) {
            pairs.push_back(counted.first.first);
            pairs.push_back(counted.first.second);
        }
    }
    return pairs;
}

std::vector<std::vector<std::int32_t>> BrelmMeshRepair::detectHoles(const BrelmMesh* mesh) const
{
    std::vector<std::vector<std::int32_t>> loops;
    if (!mesh || mesh->getElements().empty())
        return loops;
    std::vector<EdgeKey> boundary;
    for (const auto& counted : edgeUses(*mesh))
        if (counted.second == 1)
            boundary.push_back(counted.first);
    if (boundary.empty())
        return loops;

    // Boundary edges around each node: (node, edge index) sorted by node.
    std::vector<std::pair<std::int32_t, int>> around;
    around.reserve(boundary.size() * 2);
    for (size_t e = 0; e < boundary.size(); ++e) {
        around.emplace_back(boundary[e].first, static_cast<int>(e));
        around.emplace_back(boundary[e].second, static_cast<int>(e));
    }
    std::sort(around.begin(), around.end());
    std::vector<char> used(boundary.size(), 0);
    const auto unusedEdgeAt = [&](std::int32_t node) {
        // The pair (node, -1) sorts before every real entry for that node, since edge indices are
        // never negative, so the scan starts at the node's first edge. Where several unused
        // boundary edges meet, the lowest-numbered one is taken.
        auto it = std::lower_bound(around.begin(), around.end(), std::make_pair(node, -1));
        for (; it != around.end() && it->first == node; ++it)
            if (!used[static_cast<size_t>(it->second)])
                return it->second;
        return -1;
    };

    // Walks outward from each unused edge. A single triangle 1,2,3 starts at (1,2), goes from 2 to
    // 3 along (2,3), then from 3 back to 1 along (1,3), and closes as loop {1,2,3}.
    for (size_t start = 0; start < boundary.size(); ++start) {
        if (used[start])
            continue;
        used[start] = 1;
        const std::int32_t first = boundary[start].first;
        std::vector<std::int32_t> loop{first};
        std::int32_t current = boundary[start].second;
        bool closed = false;
        while (true) {
            if (current == first) {
                closed = true;
                break;
            }
            loop.push_back(current);
            const int next = unusedEdgeAt(current);
            if (next < 0)
                break;
            used[static_cast<size_t>(next)] = 1;
            const EdgeKey& edge = boundary[static_cast<size_t>(next)];
            current = edge.first == current ? edge.second : edge.first;
        }
        // A chain that runs out of unused edges before returning to its start is discarded. Its
        // edges stay marked used, so no later loop can begin from them.
        if (closed)
            loops.push_back(std::move(loop));
    }
    return loops;
}
