// BrelmAdvancedQualityOptimizer: the technique sequence and the techniques. Only Laplacian
// smoothing changes the mesh; a technique that leaves it unchanged counts nothing.
#include "BrelmAdvancedQualityOptimizer.h"

#include "BrelmMesh.h"

#include <chrono>
#include <iostream>

namespace {

std::int64_t steadyNanoseconds()
{
    // steady_clock is monotonic, so the difference of two readings is unaffected by wall-clock
    // changes; a single reading counts from an unspecified epoch and only means something as part
    // of a difference.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The default sequence is remeshing, then smoothing, then edge swapping; of these three, only the
// smoothing step moves nodes.
BrelmAdvancedOptimizationParameters::BrelmAdvancedOptimizationParameters()
    : techniques{BrelmOptimizationTechnique::AdaptiveRemeshing, BrelmOptimizationTechnique::LaplacianSmoothing,
                 BrelmOptimizationTechnique::EdgeSwapping}
{
}

BrelmAdvancedOptimizationResult
BrelmAdvancedQualityOptimizer::optimizeMeshQuality(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters& parameters)
{
    BrelmAdvancedOptimizationResult result;
    // A null mesh or an uninitialized optimizer returns with success still false and only the
    // message set; no analysis or timing happens.
    if (!mesh || !m_initialized) {
        result.errorMessage = "Invalid mesh or optimizer not initialized";
        return result;
    }
    try {
        // Timing needs m_currentOperation; without it processingTimeMs and analysisTimeMs keep
        // their default values.
        if (m_currentOperation) {
            m_currentOperation->startTime = steadyNanoseconds();
            m_currentOperation->name = "QualityOptimization";
        }
        // This baseline is taken before any technique runs, and its band counts are subtracted
        // from the final analysis further down.
        const BrelmAdvancedQualityResult initial = analyzeQuality(mesh, {});
        result.initialQuality = initial.overallQuality;
        // This records the requested thread count, or 1 when parallel processing is off; nothing
        // in this file starts threads.
        result.threadsUsed = parameters.enableParallelProcessing ? parameters.threadCount : 1;
        result.usedGPU = parameters.useGPU && m_gpuEnabled;

        // Techniques run in list order, and duplicates run again: two LaplacianSmoothing entries
        // smooth twice and add both move counts to nodesSmoothed.
        for (BrelmOptimizationTechnique technique : parameters.techniques) {
            switch (technique) {
            case BrelmOptimizationTechnique::AdaptiveRemeshing:
                applyAdaptiveRemeshing(mesh, parameters, result);
                break;
            case BrelmOptimizationTechnique::LaplacianSmoothing:
                applyLaplacianSmoothing(mesh, parameters, result);
                break;
            case BrelmOptimizationTechnique::CVTSmoothing:
                applyCVTSmoothing(mesh, parameters, result);
                break;
            case BrelmOptimizationTechnique::AnisotropicSmoothing:
                applyAnisotropicSmoothing(mesh, parameters, result);
                break;
            case BrelmOptimizationTechnique::EdgeSwapping:
                applyEdgeSwapping(mesh, parameters, result);
                break;
            case BrelmOptimizationTechnique::NodeInsertion:
                applyNodeInsertion(mesh, parameters, result);
                break;
            case BrelmOptimizationTechnique::NodeRemoval:
                applyNodeRemoval(mesh, parameters, result);
                break;
            // Edge swapping runs only if smoothing returned true. Because swapping changes
            // nothing, the net effect equals plain smoothing.
            case BrelmOptimizationTechnique::HybridOptimization:
                if (applyLaplacianSmoothing(mesh, parameters, result))
                    applyEdgeSwapping(mesh, parameters, result);
                break;
            default: // subdivision and surface projection leave the mesh as it is
                break;
            }
            // Quality is measured after every technique, even one that changed nothing, so
            // qualityHistory gets one entry per technique that ran.
            const double quality = analyzeQuality(mesh, {}).overallQuality;
            result.qualityHistory.push_back(quality);
            // Early stop: with an excellent threshold of 0.9, if smoothing lifts quality to 0.92,
            // the remaining edge-swapping entry never runs.
            if (quality >= parameters.qualityThresholds.excellentThreshold)
                break;
        }

        // The final figures come from a fresh analysis, not from the last qualityHistory entry.
        const BrelmAdvancedQualityResult last = analyzeQuality(mesh, {});
        result.finalQuality = last.overallQuality;
        result.qualityImprovement = result.finalQuality - result.initialQuality;
        // With an initial quality of 0 or below, the percentage keeps its default and no division
        // happens; going from 0.5 to 0.6 gives 20%.
        if (result.initialQuality > 0.0)
            result.improvementPercentage = result.qualityImprovement / result.initialQuality * 100.0;
        // Each change is final minus initial, so a negative value means fewer elements in that
        // band after optimization.
        result.criticalCountChange = last.criticalCount - initial.criticalCount;
        result.poorCountChange = last.poorCount - initial.poorCount;
        result.acceptableCountChange = last.acceptableCount - initial.acceptableCount;
        result.goodCountChange = last.goodCount - initial.goodCount;
        result.excellentCountChange = last.excellentCount - initial.excellentCount;
        if (m_currentOperation) {
            // The integer division truncates before the conversion to double, so 2,999,999 ns is
            // reported as 2.0 ms.
            result.processingTimeMs = static_cast<double>((steadyNanoseconds() - m_currentOperation->startTime) / 1000000);
            // Only the initial and final analyses are summed here; the per-technique analyses in
            // the loop are not included.
            result.analysisTimeMs = last.analysisTimeMs + initial.analysisTimeMs;
        }
        result.success = true;
    } catch (const std::exception& e) {
        // Fields already filled before the exception, such as initialQuality or part of
        // qualityHistory, stay in the returned result.
        result.success = false;
        result.errorMessage = std::string("Exception during quality optimization: ") + e.what();
    }
    return result;
}

// Returns true only when m_smeshIntegration converts to true and mesh is non-null; the dispatch
// loop ignores the returned value.
bool BrelmAdvancedQualityOptimizer::applyAdaptiveRemeshing(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters&,
                                                           BrelmAdvancedOptimizationResult&)
{
    // No remeshing algorithm stands behind the capability: the mesh stays as it is.
    return m_smeshIntegration && mesh;
}

bool BrelmAdvancedQualityOptimizer::applyLaplacianSmoothing(BrelmMesh* mesh,
                                                            const BrelmAdvancedOptimizationParameters& parameters,
                                                            BrelmAdvancedOptimizationResult& result)
{
    if (!mesh)
        return false;
    std::int32_t moves = 0;
    try {
        // A non-positive maxSmoothingIterations runs no sweep, and the method returns true with
        // zero moves.
        for (int sweep = 0; sweep < parameters.maxSmoothingIterations; ++sweep) {
            // Positions are updated in place, so a node moved earlier in a sweep already
            // contributes its new position to later centroids; the result depends on node order.
            for (BrelmMeshNode* node : mesh->getNodes()) {
                if (!node || (parameters.preserveBoundary && node->isOnBoundary()))
                    continue;
                // The centroid of the neighbours the mesh has.
                double x = 0.0, y = 0.0, z = 0.0;
                int found = 0;
                // Neighbour ids for which getNode returns null are skipped and not counted in the
                // divisor.
                for (int id : mesh->getNodeNeighbors(node->getId())) {
                    if (const BrelmMeshNode* neighbour = mesh->getNode(id)) {
                        const BrelmPoint3D p = neighbour->getPosition();
                        x += p.getX();
                        y += p.getY();
                        z += p.getZ();
                        ++found;
                    }
                }
                // A node with no resolvable neighbour keeps its position, which also avoids a
                // division by zero.
                if (found == 0)
                    continue;
                const BrelmPoint3D c = node->getPosition();
                // Blend toward the centroid: a node at x = 0 with a centroid x of 2 and a
                // smoothingFactor of 0.5 moves to x = 1; a factor of 1 lands exactly on the
                // centroid.
                const BrelmPoint3D moved(c.getX() + (x / found - c.getX()) * parameters.smoothingFactor,
                                         c.getY() + (y / found - c.getY()) * parameters.smoothingFactor,
                                         c.getZ() + (z / found - c.getZ()) * parameters.smoothingFactor);
                // A displacement of exactly zero, for example from a factor of 0 or a node already
                // at its centroid, is neither applied nor counted.
                if (moved.distanceSquaredTo(c) == 0.0)
                    continue;
                node->setPosition(moved);
                // Moves are counted per node per sweep, so one node moved in each of 3 sweeps adds
                // 3.
                ++moves;
            }
        }
    } catch (const std::exception& e) {
        // Moves made before the exception stay applied and are still counted; returning false
        // stops the hybrid step from swapping edges.
        std::cerr << "Exception in Laplacian smoothing: " << e.what() << '\n';
        result.nodesSmoothed += moves;
        return false;
    }
    result.nodesSmoothed += moves;
    return true;
}

bool BrelmAdvancedQualityOptimizer::applyCVTSmoothing(BrelmMesh* mesh,
                                                      const BrelmAdvancedOptimizationParameters& parameters,
                                                      BrelmAdvancedOptimizationResult& result)
{
    // CVT smoothing runs exactly the Laplacian sweep, with the same parameters and counts.
    return applyLaplacianSmoothing(mesh, parameters, result);
}

bool BrelmAdvancedQualityOptimizer::applyAnisotropicSmoothing(BrelmMesh* mesh,
                                                              const BrelmAdvancedOptimizationParameters& parameters,
                                                              BrelmAdvancedOptimizationResult& result)
{
    // Curvature adaptation runs only after a successful smoothing and only if enabled; its own
    // result does not affect the returned value.
    const bool smoothed = applyLaplacianSmoothing(mesh, parameters, result);
    if (smoothed && parameters.enableCurvatureAdaptation)
        applyCurvatureAdaptation(mesh, parameters, result);
    return smoothed;
}

bool BrelmAdvancedQualityOptimizer::applyEdgeSwapping(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters&,
                                                      BrelmAdvancedOptimizationResult&)
{
    // Returns true for any non-null mesh without touching it.
    return mesh != nullptr;
}

bool BrelmAdvancedQualityOptimizer::applyNodeInsertion(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters&,
                                                       BrelmAdvancedOptimizationResult&)
{
    // Returns true for any non-null mesh without touching it.
    return mesh != nullptr;
}

bool BrelmAdvancedQualityOptimizer::applyNodeRemoval(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters&,
                                                     BrelmAdvancedOptimizationResult&)
{
    // Returns true for any non-null mesh without touching it.
    return mesh != nullptr;
}

// Returns true only when m_curvatureAnalysis converts to true and mesh is non-null.
bool BrelmAdvancedQualityOptimizer::applyCurvatureAdaptation(BrelmMesh* mesh,
                                                             const BrelmAdvancedOptimizationParameters&,
                                                             BrelmAdvancedOptimizationResult&)
{
    // Curvature adaptation has no algorithm behind it: it changes no element.
    return m_curvatureAnalysis && mesh;
}
