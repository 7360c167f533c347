// Quality passes over the finished tetrahedra: sliver removal and one pass of neighbour
// averaging that moves a node only when the worst tetrahedron around it gets better.

#include "BrelmOctreeTetrahedralizor.h"

#include "BrelmMathUtils.h"
#include "BrelmMesh.h"

#include <chrono>
#include <cmath>
#include <limits>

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

} // namespace

int BrelmOctreeTetrahedralizor::removeSliverTetrahedra(BrelmMesh* mesh, double qualityThreshold)
{
    if (!mesh)
        return 0;
    const std::vector<BrelmMeshElement*> elements = mesh->getElements();
    std::vector<int> doomed;
    for (const BrelmMeshElement* element : elements) {
        if (!isTetrahedron(element))
            continue;
        std::array<BrelmPoint3D, 4> p;
        if (!tetrahedronPositions(*mesh, element->getNodeIds(), p))
            continue;
        if (decomposer->evaluateTetrahedronQuality(p[0], p[1], p[2], p[3]) < qualityThreshold)
            doomed.push_back(element->getId());
    }
    // One pass over the mesh for all of them.
    mesh->removeElements(doomed);
    return static_cast<int>(doomed.size());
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

    int moved = 0;
    for (BrelmMeshNode* node : mesh->getNodes()) {
        if (!node || node->isOnBoundary())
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
