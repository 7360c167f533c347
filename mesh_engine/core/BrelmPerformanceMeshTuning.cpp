// The performance service's look at a mesh: complexity, the mesh-operation tuning step and
// the algorithm choice it would suggest.
#include "BrelmPerformanceOptimizer.h"

#include "BrelmMesh.h"
#include "BrelmPerformanceFormat.h"

#include <algorithm>

double BrelmPerformanceOptimizer::analyzeMeshComplexity(BrelmMesh* mesh) const
{
    if (!mesh)
        return 0.0;
    // Elements count twice as much as nodes: 3000 elements and 2000 nodes give 8000 / 10000 = 0.8,
    // and any weight of 10000 or more is clamped to 1.
    const double weighted = 2.0 * mesh->getElementCount() + mesh->getNodeCount();
    return std::min(std::max(weighted / 10000.0, 0.0), 1.0);
}

bool BrelmPerformanceOptimizer::optimizeMeshOperations(BrelmMesh* mesh)
{
    if (!mesh)
        return false;

    startTimer("MeshOptimization");
    const double complexity = analyzeMeshComplexity(mesh);
    bool changed = false;
    // A complexity of exactly 0.8 does not switch parallel processing on, and from 0.3 up to 0.8
    // nothing changes, so the method returns false.
    if (complexity > 0.8 && !m_parallelProcessingEnabled) {
        m_parallelProcessingEnabled = true;
        changed = true;
    } else if (complexity < 0.3) {
        compactMemoryPool(BrelmMemoryPoolType::MESH_OPERATIONS);
        changed = true;
    }
    const double elapsed = endTimer("MeshOptimization");
    // The timing only counts toward the average when a session is active, since recordMetric
    // ignores it otherwise.
    recordMetric(BrelmPerformanceMetric::MESH_GENERATION_TIME, elapsed);
    if (isVerbose()) {
        logMessage("Mesh optimization completed in " + formatTime(elapsed)
                   + " Complexity: " + brelm_perf::formatFixed(complexity, 6));
    }
    return changed;
}

std::string BrelmPerformanceOptimizer::selectOptimalMeshAlgorithm(BrelmMesh* mesh) const
{
    const double complexity = analyzeMeshComplexity(mesh);
    // A null mesh scores 0 and so gets "SimpleMesh".
    if (complexity < 0.4)
        return "SimpleMesh";
    if (complexity < 0.8)
        return "AdaptiveMesh";
    return "ParallelMesh";
}
