// Quality passes over the finished tetrahedra: slivers repaired in place, and one pass of
// neighbour averaging that moves an inner node only when the worst tetrahedron around it gets
// better. Neither pass changes the region the tetrahedra fill: a removed tetrahedron would
// leave its place empty, and a moved surface node would pull the surface in.

#include "BrelmOctreeTetrahedralizor.h"

#include "BrelmMathUtils.h"
#include "BrelmMesh.h"
#include "BrelmTetrahedronFaces.h"
#include "BrelmTetrahedronFlips.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

// Positions of a tetrahedron's four nodes, or false when one is missing.
bool tetrahedronPositions(const BrelmMesh& mesh, const std::vector<int>& ids, std::array<BrelmPoint3D, 4>& out)
{
    for (size_t i = 0; i < 4; ++i) {
        const BrelmMeshNode* node = mesh.getNode(ids[i]);
        if (!node)
            return false;
        out[i] = node->getPosition();
    }
    return true;
}

bool isTetrahedron(const BrelmMeshElement* element)
{
    return element && element->getType() == TETRAHEDRON && element->getNodeIds().size() == 4;
}

// The tetrahedra whose four nodes exist, as compact point indices, with their elements.
struct TetrahedronSet {
    std::vector<std::array<double, 3>> points;
    std::vector<int> nodeIds;
    std::vector<std::array<uint32_t, 4>> tetrahedra;
    std::vector<int> elementIds;
};

TetrahedronSet collectTetrahedra(const BrelmMesh& mesh)
{
    TetrahedronSet set;
    std::unordered_map<int, uint32_t> index;
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!isTetrahedron(element))
            continue;
        std::array<BrelmPoint3D, 4> p;
        if (!tetrahedronPositions(mesh, element->getNodeIds(), p))
            continue;
        std::array<uint32_t, 4> t{};
        for (size_t i = 0; i < 4; ++i) {
            const int id = element->getNodeIds()[i];
            const auto [it, fresh] = index.emplace(id, static_cast<uint32_t>(set.points.size()));
            if (fresh) {
                set.points.push_back({p[i].getX(), p[i].getY(), p[i].getZ()});
                set.nodeIds.push_back(id);
            }
            t[i] = it->second;
        }
        set.tetrahedra.push_back(t);
        set.elementIds.push_back(element->getId());
    }
    return set;
}

std::unordered_map<brelm_internal::TriangleKey, int, brelm_internal::TriangleKeyHash>
triangleUses(const std::vector<std::array<uint32_t, 4>>& tetrahedra)
{
    std::unordered_map<brelm_internal::TriangleKey, int, brelm_internal::TriangleKeyHash> uses;
    uses.reserve(tetrahedra.size() * 3);
    for (const auto& t : tetrahedra)
        for (int k = 0; k < 4; ++k)
            ++uses[brelm_internal::tetrahedronFaceKey(t, k)];
    return uses;
}

std::array<uint32_t, 4> sortedCorners(std::array<uint32_t, 4> t)
{
    std::sort(t.begin(), t.end());
    return t;
}

struct CornersHash {
    size_t operator()(const std::array<uint32_t, 4>& t) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v : t)
            h = (h ^ v) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

} // namespace

int BrelmOctreeTetrahedralizor::removeSliverTetrahedra(BrelmMesh* mesh, double qualityThreshold)
{
    if (!mesh || !decomposer)
        return 0;
    TetrahedronSet set = collectTetrahedra(*mesh);
    auto isSliver = [&](const std::array<uint32_t, 4>& t) {
        const auto at = [&](int i) {
            const std::array<double, 3>& q = set.points[t[static_cast<size_t>(i)]];
            return BrelmPoint3D(q[0], q[1], q[2]);
        };
        return decomposer->evaluateTetrahedronQuality(at(0), at(1), at(2), at(3)) < qualityThreshold;
    };
    std::size_t slivers = 0;
    for (const auto& t : set.tetrahedra)
        slivers += isSliver(t) ? 1 : 0;
    if (slivers == 0)
        return 0;

    // A tetrahedron taken out leaves its place empty: the triangles it shared would be used by
    // one tetrahedron inside the mesh. Slivers are repaired in place instead, by the
    // generator's pass (flips, moved and added inner points), which keeps every surface node
    // where it is and every surface triangle as it is. That pass judges by the smallest
    // dihedral angle; every tetrahedron the quality measure here calls a sliver has one below
    // 100 times the threshold (the measure is that angle / 100 plus a positive aspect term),
    // so all of them are worked on. It needs every inner triangle shared by exactly two.
    const auto uses = triangleUses(set.tetrahedra);
    bool conforming = true;
    for (const auto& [key, count] : uses)
        conforming = conforming && count <= 2;
    std::vector<std::array<uint32_t, 4>> repaired = set.tetrahedra;
    if (conforming) {
        for (auto& t : repaired) {
            const auto& a = set.points[t[0]];
            const auto& b = set.points[t[1]];
            const auto& c = set.points[t[2]];
            const auto& d = set.points[t[3]];
            const BrelmVector3D u(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
            const BrelmVector3D v(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
            const BrelmVector3D w(d[0] - a[0], d[1] - a[1], d[2] - a[2]);
            if (u.dot(v.cross(w)) < 0.0)
                std::swap(t[0], t[1]);
        }
        const std::size_t given = set.points.size();
        std::vector<uint8_t> fixed(given, 0);
        for (std::size_t i = 0; i < given; ++i)
            fixed[i] = mesh->getNode(set.nodeIds[i])->isOnBoundary() ? 1 : 0;
        for (const auto& [key, count] : uses)
            if (count == 1)
                fixed[key.a] = fixed[key.b] = fixed[key.c] = 1;
        brelm_internal::repairSlivers(set.points, repaired, fixed, 100.0 * qualityThreshold);
        for (std::size_t i = 0; i < given; ++i) {
            const std::array<double, 3>& q = set.points[i];
            mesh->getNode(set.nodeIds[i])->setPosition(BrelmPoint3D(q[0], q[1], q[2]));
        }
        for (std::size_t i = given; i < set.points.size(); ++i) {
            const std::array<double, 3>& q = set.points[i];
            set.nodeIds.push_back(mesh->addNode(new BrelmMeshNode(BrelmPoint3D(q[0], q[1], q[2]))));
        }
    }

    // A sliver that shares no triangle leaves nothing open and goes; every other one stays.
    const auto usesAfter = triangleUses(repaired);
    std::unordered_set<std::array<uint32_t, 4>, CornersHash> remaining;
    remaining.reserve(repaired.size());
    std::size_t left = 0;
    for (const auto& t : repaired) {
        const bool sliver = isSliver(t);
        bool alone = true;
        for (int k = 0; k < 4 && alone; ++k)
            alone = usesAfter.at(brelm_internal::tetrahedronFaceKey(t, k)) == 1;
        if (sliver && alone)
            continue;
        left += sliver ? 1 : 0;
        remaining.insert(sortedCorners(t));
    }

    // Elements of tetrahedra that are gone leave the mesh, new tetrahedra join it.
    std::unordered_set<std::array<uint32_t, 4>, CornersHash> kept;
    std::vector<int> gone;
    for (std::size_t i = 0; i < set.tetrahedra.size(); ++i) {
        const std::array<uint32_t, 4> key = sortedCorners(set.tetrahedra[i]);
        if (remaining.count(key) != 0)
            kept.insert(key);
        else
            gone.push_back(set.elementIds[i]);
    }
    // One pass over the mesh for all of them.
    mesh->removeElements(gone);
    for (const auto& t : repaired) {
        const std::array<uint32_t, 4> key = sortedCorners(t);
        if (kept.count(key) == 0 && remaining.count(key) != 0)
            mesh->addElement(new BrelmMeshElement(
                TETRAHEDRON, {set.nodeIds[t[0]], set.nodeIds[t[1]], set.nodeIds[t[2]], set.nodeIds[t[3]]}));
    }
    return static_cast<int>(slivers - std::min(slivers, left));
}

int BrelmOctreeTetrahedralizor::performLocalMeshOptimization(BrelmMesh* mesh,
                                                             const BrelmOctreeTetrahedralParameters& /*params*/)
{
    if (!mesh || !decomposer)
        return 0;
    mesh->buildEdges();
    mesh->buildConnectivity();
    if (mesh->getNodeCount() == 0)
        return 0;

    // Nodes of triangles used by one tetrahedron lie on the mesh's surface, flagged on the
    // boundary or not (a cell kept beside a curved solid has corners away from it): moving
    // one would pull the surface in and leave part of the cells unfilled.
    std::unordered_set<int> surface;
    {
        const TetrahedronSet set = collectTetrahedra(*mesh);
        for (const auto& [key, count] : triangleUses(set.tetrahedra))
            if (count == 1)
                for (uint32_t v : {key.a, key.b, key.c})
                    surface.insert(set.nodeIds[v]);
    }

    int moved = 0;
    for (BrelmMeshNode* node : mesh->getNodes()) {
        if (!node || node->isOnBoundary() || surface.count(node->getId()) != 0)
            continue;
        const std::vector<BrelmMeshNode*> neighbors = node->getNeighborNodes();
        const std::vector<int> adjacent = node->getAdjacentElementIds();
        if (neighbors.empty() || adjacent.empty())
            continue;
        double x = 0.0, y = 0.0, z = 0.0;
        for (const BrelmMeshNode* neighbor : neighbors) {
            const BrelmPoint3D p = neighbor->getPosition();
            x += p.getX();
            y += p.getY();
            z += p.getZ();
        }
        const double count = static_cast<double>(neighbors.size());
        const BrelmPoint3D candidate(x / count, y / count, z / count);

        double oldWorst = std::numeric_limits<double>::max();
        double newWorst = std::numeric_limits<double>::max();
        bool acceptable = true;
        for (int elementId : adjacent) {
            const BrelmMeshElement* element = mesh->getElement(elementId);
            if (!isTetrahedron(element))
                continue;
            std::array<BrelmPoint3D, 4> current;
            if (!tetrahedronPositions(*mesh, element->getNodeIds(), current)) {
                acceptable = false;
                break;
            }
            std::array<BrelmPoint3D, 4> moved4 = current;
            for (size_t i = 0; i < 4; ++i)
                if (element->getNodeIds()[i] == node->getId())
                    moved4[i] = candidate;
            oldWorst = std::min(oldWorst, decomposer->evaluateTetrahedronQuality(current[0], current[1], current[2],
                                                                                 current[3]));
            const double before = BrelmMathUtils::orient3D(current[0], current[1], current[2], current[3]);
            const double after = BrelmMathUtils::orient3D(moved4[0], moved4[1], moved4[2], moved4[3]);
            // A flat result, or one turned inside out, is refused whatever its quality.
            if (std::fabs(after) < 1e-12 || (before > 0.0 && after < 0.0) || (before < 0.0 && after > 0.0)) {
                acceptable = false;
                break;
            }
            newWorst =
                std::min(newWorst, decomposer->evaluateTetrahedronQuality(moved4[0], moved4[1], moved4[2], moved4[3]));
        }
        if (acceptable && newWorst > oldWorst + 0.001) {
            node->setPosition(candidate);
            ++moved;
        }
    }
    if (moved > 0) {
        mesh->buildEdges();
        mesh->updateEdgeTopology();
    }
    return moved;
}

BrelmOctreeTetrahedralizor::QualityOptimizationResult
BrelmOctreeTetrahedralizor::optimizeTetrahedralQuality(BrelmMesh* mesh, const BrelmOctreeTetrahedralParameters& params)
{
    QualityOptimizationResult result;
    if (!mesh)
        return result;
    const auto start = std::chrono::steady_clock::now();
    if (params.enableSliverRemoval)
        result.removedSlivers = removeSliverTetrahedra(mesh, params.minDihedralAngle / 90.0);
    result.improvedElements = performLocalMeshOptimization(mesh, params);
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    result.optimizationTime = static_cast<double>(ns / 1000000);
    return result;
}
