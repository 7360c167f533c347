// Tetrahedral optimiser: the driver, single strategies and the inspection operations.
#include "BrelmTetrahedralQualityOptimizer.h"

#include "BrelmMesh.h"
#include "BrelmTetWorkMesh.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double wholeMillisecondsSince(Clock::time_point start)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    // Integer division truncates to whole milliseconds. Example: 2,999,999 ns gives 2, so runs
    // under a millisecond report 0.
    return static_cast<double>(ns / 1000000);
}

} // namespace

BrelmTetrahedralOptimizationResult
BrelmTetrahedralQualityOptimizer::optimizeMeshQuality(BrelmMesh* mesh,
                                                      const BrelmTetrahedralOptimizationParameters& parameters)
{
    BrelmTetrahedralOptimizationResult result;
    if (!mesh) {
        result.message = "Invalid mesh pointer";
        return result;
    }
    const Clock::time_point start = Clock::now();
    // Measure the mesh as it is now, not as an earlier run left it.
    invalidateCache();
    // Both measurements use the same 0.3 argument, so the initial and final qualities are
    // comparable.
    result.initialQuality = analyzeMeshQuality(mesh, 0.3).averageQuality;
    result.initialElementCount = mesh->getElementCount();
    result.initialNodeCount = mesh->getNodeCount();
    reportProgress(0.1, "Starting mesh quality optimization");

    // The strategies share the band 0.1–0.9 equally. Example: four strategies give a step of 0.2
    // and are announced at 0.1, 0.3, 0.5 and 0.7.
    const double step = parameters.strategies.empty() ? 0.0 : 0.8 / static_cast<double>(parameters.strategies.size());
    double fraction = 0.1;
    for (BrelmOptimizationStrategy strategy : parameters.strategies) {
        reportProgress(fraction, "Applying " + getStrategyName(strategy));
        const BrelmTetrahedralOptimizationResult single = applySingleStrategy(mesh, strategy, parameters);
        // Counts are summed only from strategies that succeeded. An unsupported or fruitless
        // strategy adds nothing but still advances the progress fraction.
        if (single.success) {
            result.totalImprovements += single.totalImprovements;
            result.sliversEliminated += single.sliversEliminated;
            result.nodesSmoothed += single.nodesSmoothed;
            result.nodesRemoved += single.nodesRemoved;
            result.nodesInserted += single.nodesInserted;
            result.edgesSwapped += single.edgesSwapped;
            result.facesSwapped += single.facesSwapped;
        }
        fraction += step;
    }

    reportProgress(0.9, "Final quality assessment");
    result.finalQuality = analyzeMeshQuality(mesh, 0.3).averageQuality;
    // A mesh without tetrahedra measures 0 before and after: no change, not a ratio of zeros.
    result.improvementPercentage = result.initialQuality > 0.0
                                       ? (result.finalQuality - result.initialQuality) / result.initialQuality * 100.0
                                       : 0.0;
    result.elapsedTimeMs = wholeMillisecondsSince(start);
    // Success depends on the measured average quality alone. A run with many swaps but no rise in
    // the average counts as unsuccessful.
    result.success = result.improvementPercentage > 0.0;
    result.message = result.success ? "Mesh quality optimization completed successfully"
                                    : "No significant quality improvement achieved";
    reportProgress(1.0, "Optimization complete");
    // The run counter and total time grow for every non-null mesh, whether or not quality
    // improved.
    ++m_optimizationCount;
    m_totalOptimizationTimeMs += result.elapsedTimeMs;
    return result;
}

BrelmTetrahedralOptimizationResult
BrelmTetrahedralQualityOptimizer::applySingleStrategy(BrelmMesh* mesh, BrelmOptimizationStrategy strategy,
                                                      const BrelmTetrahedralOptimizationParameters& parameters)
{
    BrelmTetrahedralOptimizationResult result;
    if (!mesh) {
        result.message = "Invalid mesh pointer";
        return result;
    }
    const int value = static_cast<int>(strategy);
    // Accepted values are 0–5 and 8. The others return before any timing or mesh work, with
    // success left false.
    if (value < 0 || value == 6 || value == 7 || value > 8) {
        result.message = "Unsupported optimization strategy";
        return result;
    }
    const Clock::time_point start = Clock::now();
    std::int32_t count = 0;
    switch (value) {
    case LaplacianSmoothing:
        // The chained assignment records the count both in the result's own field and in the total
        // used for success.
        count = result.nodesSmoothed = performLaplacianSmoothing(mesh, parameters);
        break;
    case EdgeSwapping:
        count = result.edgesSwapped = performEdgeSwapping(mesh, parameters);
        break;
    case FaceSwapping:
        count = result.facesSwapped = performFaceSwapping(mesh, parameters);
        break;
    case NodeInsertion:
        count = result.nodesInserted = performNodeInsertion(mesh, parameters);
        break;
    case NodeRemoval:
        count = result.nodesRemoved = performNodeRemoval(mesh, parameters);
        break;
    case SliverElimination:
        count = result.sliversEliminated = eliminateSliverTetrahedra(mesh, parameters);
        break;
    // Reached by any accepted value the named cases do not match. It runs smoothing, then edge
    // swapping, then sliver elimination, each on the mesh left by the previous pass.
    default: // ComprehensiveOptimization
        result.nodesSmoothed = performLaplacianSmoothing(mesh, parameters);
        result.edgesSwapped = performEdgeSwapping(mesh, parameters);
        result.sliversEliminated = eliminateSliverTetrahedra(mesh, parameters);
        count = result.nodesSmoothed + result.edgesSwapped + result.sliversEliminated;
        break;
    }
    result.elapsedTimeMs = wholeMillisecondsSince(start);
    result.totalImprovements = count;
    // A strategy succeeds only if it reports at least one change.
    result.success = count > 0;
    result.message = result.success ? "Strategy applied successfully" : "No improvements made";
    return result;
}

std::int32_t BrelmTetrahedralQualityOptimizer::performFaceSwapping(BrelmMesh* mesh,
                                                                   const BrelmTetrahedralOptimizationParameters&)
{
    // A null mesh returns before the cache is touched.
    if (!mesh)
        return 0;
    invalidateCache();
    // Reporting zero swaps makes applySingleStrategy mark this strategy as having made no
    // improvements.
    return 0;
}

// Inspection -------------------------------------------------------------------------------

std::unordered_map<std::int32_t, std::vector<std::int32_t>>
BrelmTetrahedralQualityOptimizer::buildAdjacencyMap(const BrelmMesh* mesh) const
{
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> adjacency;
    if (!mesh)
        return adjacency;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        // Only tetrahedra contribute, with all of their node ids whatever their count. Nodes that
        // belong to no tetrahedron get no entry.
        if (!element || element->getType() != TETRAHEDRON)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        for (size_t i = 0; i < ids.size(); ++i)
            for (size_t j = 0; j < ids.size(); ++j)
                if (i != j)
                    adjacency[ids[i]].push_back(ids[j]);
    }
    for (auto& entry : adjacency) {
        std::vector<std::int32_t>& list = entry.second;
        // Each pair is pushed once per shared tetrahedron, so sorting and removing duplicates
        // leaves every neighbour listed once, in ascending order.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return adjacency;
}

std::unordered_set<std::int32_t> BrelmTetrahedralQualityOptimizer::identifyBoundaryNodes(const BrelmMesh* mesh) const
{
    std::unordered_set<std::int32_t> boundary;
    if (!mesh)
        return boundary;
    const brelm_internal::TetWorkMesh work(*mesh);
    // Only nodes flagged as boundary that belong to at least one tetrahedron and carry a mesh node
    // are reported, by their mesh id.
    for (int n = 0; n < work.nodeCount(); ++n)
        if (work.node(n).node && work.node(n).boundary && !work.tetsOf(n).empty())
            boundary.insert(work.node(n).node->getId());
    return boundary;
}

bool BrelmTetrahedralQualityOptimizer::validateMeshTopology(const BrelmMesh* mesh) const
{
    if (!mesh)
        return false;
    // Only tetrahedra are checked, so a mesh with none passes. The check returns false at the
    // first tetrahedron without four nodes or with an id the mesh cannot find.
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TETRAHEDRON)
            continue;
        if (element->getNodeCount() != 4)
            return false;
        for (int id : element->getNodeIds())
            if (!mesh->getNode(id))
                return false;
    }
    return true;
}
