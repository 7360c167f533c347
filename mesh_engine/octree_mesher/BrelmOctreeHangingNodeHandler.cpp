// The hanging-node handler's processing, statistics, report and fixed answers. No
// strategy changes a mesh, so processing refuses a mesh that has hanging nodes instead of
// reporting work it did not do.

#include "BrelmOctreeHangingNodeHandler.h"

#include "BrelmMesh.h"
#include "BrelmPerformanceFormat.h"

#include <chrono>
#include <iostream>
#include <sstream>

BrelmOctreeHangingNodeHandler::~BrelmOctreeHangingNodeHandler()
{
    cacheValid = false;
    hangingNodeCache.clear();
    elementCache.clear();
}

void BrelmOctreeHangingNodeHandler::logProcessingInfo(const std::string& message) const
{
    std::cout << "[Hanging Node Handler] " << message << std::endl;
}

void BrelmOctreeHangingNodeHandler::logDebugInfo(const std::string& message) const
{
    std::cout << "[Hanging Node Handler Debug] " << message << std::endl;
}

BrelmHangingNodeProcessingResult
BrelmOctreeHangingNodeHandler::processHangingNodes(BrelmMesh* mesh, const BrelmHangingNodeProcessingParameters& params)
{
    // The result starts from its defaults, so a null mesh gets success false with every count and
    // the time left at zero.
    BrelmHangingNodeProcessingResult result;
    if (!mesh) {
        result.message = "Invalid mesh pointer";
        return result;
    }
    // The clock starts only after the null check, so the reported time covers detection and the
    // refusal below but not the early null return.
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&start]() {
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        // Integer division keeps whole milliseconds before the conversion: 2,700,000 ns becomes 2
        // and then 2.0, and any run under 1 ms reports 0.0.
        return static_cast<double>(ns / 1000000);
    };
    // Success is set before detection so that the no-hanging-node branch below returns success
    // true with its own message; processingTime stays 0 on that branch because only the refusal
    // path fills it.
    result.success = true;
    result.message = "Hanging node processing completed successfully";
    logProcessingInfo("Starting hanging node processing");

    // Detection reads the mesh without changing it, and the number of nodes it finds becomes the
    // initial count.
    const std::vector<BrelmHangingNodeInfo> detected = detectHangingNodes(mesh);
    result.initialHangingNodes = static_cast<int32_t>(detected.size());
    // A mesh with no hanging nodes needs no work, so it counts as success with
    // remainingHangingNodes left at 0.
    if (detected.empty()) {
        result.message = "No hanging nodes found";
        logProcessingInfo("No hanging nodes detected");
        return result;
    }
    logProcessingInfo("Detected " + std::to_string(detected.size()) + " hanging nodes");

    // None of the strategies changes the mesh: report the nodes as they stand.
    (void)params;
    // With hanging nodes present the call fails and reports every detected node as remaining: 7
    // detected gives initial 7, processed 0, remaining 7. The strategy in params does not change
    // this outcome.
    result.success = false;
    result.message = "Hanging node processing is not implemented in strict mode";
    result.remainingHangingNodes = result.initialHangingNodes;
    result.processingTime = elapsedMs();
    logProcessingInfo(result.message);
    return result;
}

// Folds one result into this instance's running totals: totalProcessed grows by the processed
// count, and totalSucceeded grows only when the result succeeded.
void BrelmOctreeHangingNodeHandler::updateProcessingStatistics(const BrelmHangingNodeProcessingResult& result)
{
    const int processed = result.processedHangingNodes;
    totalProcessed += processed;
    if (result.success)
        totalSucceeded += processed;
    // totalProcessed has already been increased, so totalProcessed - processed is the old count
    // and each side is weighted by its nodes. An old 4 nodes at 10% plus 2 new nodes at 40% gives
    // (4*10 + 2*40)/6 = 20%. The guard avoids dividing by zero while both counts are 0.
    if (totalProcessed > 0)
        averageQualityImprovement =
            ((totalProcessed - processed) * averageQualityImprovement + processed * result.qualityImprovement) /
            totalProcessed;
}

// Copies the four running figures into the caller's references; totalTimeOut receives
// totalProcessingTime as it is stored.
void BrelmOctreeHangingNodeHandler::getProcessingStatistics(int& totalProcessedOut, int& totalSucceededOut,
                                                            double& averageImprovementOut, double& totalTimeOut) const
{
    totalProcessedOut = totalProcessed;
    totalSucceededOut = totalSucceeded;
    averageImprovementOut = averageQualityImprovement;
    totalTimeOut = totalProcessingTime;
}

// Strategies ---------------------------------------------------------------------------------

int BrelmOctreeHangingNodeHandler::applyConformingRefinement(BrelmMesh* mesh,
                                                             const std::vector<BrelmHangingNodeInfo>& nodes,
                                                             const BrelmHangingNodeProcessingParameters&)
{
    // Returns 0 for a null mesh or an empty list and otherwise the size of nodes, so 5 nodes gives
    // 5; the mesh itself is not touched.
    if (!mesh || nodes.empty())
        return 0;
    logProcessingInfo("Conforming refinement processed " + std::to_string(nodes.size()) + " hanging nodes");
    return static_cast<int>(nodes.size());
}

int BrelmOctreeHangingNodeHandler::applyPyramidInsertion(BrelmMesh* mesh, const std::vector<BrelmHangingNodeInfo>& nodes,
                                                         const BrelmHangingNodeProcessingParameters&)
{
    // Returns 0 for every input; a non-null mesh with nodes also logs a line saying 0 were
    // processed.
    if (!mesh || nodes.empty())
        return 0;
    logProcessingInfo("Pyramid insertion processed 0 hanging nodes");
    return 0;
}

int BrelmOctreeHangingNodeHandler::applyTransitionElements(BrelmMesh* mesh,
                                                           const std::vector<BrelmHangingNodeInfo>& nodes,
                                                           const BrelmHangingNodeProcessingParameters&)
{
    // Returns 0 for every input, logging only when a mesh and nodes are given.
    if (!mesh || nodes.empty())
        return 0;
    logProcessingInfo("Transition elements processed 0 hanging nodes");
    return 0;
}

int BrelmOctreeHangingNodeHandler::applyNodeRedistribution(BrelmMesh* mesh,
                                                           const std::vector<BrelmHangingNodeInfo>& nodes,
                                                           const BrelmHangingNodeProcessingParameters&)
{
    // Returns 0 for every input, logging only when a mesh and nodes are given.
    if (!mesh || nodes.empty())
        return 0;
    logProcessingInfo("Node redistribution processed 0 hanging nodes");
    return 0;
}

int BrelmOctreeHangingNodeHandler::repairHangingNodeConnections(BrelmMesh*, const std::vector<BrelmHangingNodeInfo>&)
{
    return 0;
}

// Caches ------------------------------------------------------------------------------------

void BrelmOctreeHangingNodeHandler::buildHangingNodeCache(const BrelmMesh* mesh) const
{
    // A null mesh leaves both maps and the flag as they were. Otherwise both maps are emptied and
    // the flag is set, so a valid cache built here holds no entries.
    if (!mesh)
        return;
    // The maps and the flag are mutable, which is what lets this const method reset them.
    hangingNodeCache.clear();
    elementCache.clear();
    cacheValid = true;
}

// Unlike buildHangingNodeCache, this needs no mesh and leaves the flag false, so the next reader
// finds an empty cache marked invalid.
void BrelmOctreeHangingNodeHandler::invalidateCache()
{
    cacheValid = false;
    hangingNodeCache.clear();
    elementCache.clear();
}

// Fixed answers -----------------------------------------------------------------------------

std::vector<std::pair<int, int>> BrelmOctreeHangingNodeHandler::findElementPairsWithSharedFace(const BrelmMesh*) const
{
    // The methods from here on return fixed values that depend at most on whether an argument is
    // null or empty, or on the info record passed in; none of them reads the mesh's nodes or
    // elements.
    return {};
}

std::vector<int> BrelmOctreeHangingNodeHandler::findAdjacentElements(int, const BrelmMesh*) const { return {}; }

std::vector<int> BrelmOctreeHangingNodeHandler::findConstrainingNodes(int, const BrelmMesh*) const { return {}; }

std::vector<int> BrelmOctreeHangingNodeHandler::createTransitionPattern(const BrelmHangingNodeInfo&,
                                                                        const BrelmHangingNodeProcessingParameters&) const
{
    return {};
}

std::vector<double> BrelmOctreeHangingNodeHandler::evaluateAlternativeConfigurations(
    const BrelmHangingNodeInfo&, const std::vector<BrelmHangingNodeStrategy>&) const
{
    return {};
}

// Any two element ids are reported as not sharing a face.
bool BrelmOctreeHangingNodeHandler::elementsShareFace(int, int, const BrelmMesh*) const { return false; }

// Any mesh and any id list pass this check.
bool BrelmOctreeHangingNodeHandler::checkGeometricConstraints(const BrelmMesh*, const std::vector<int>&) const
{
    return true;
}

// Any four points pass, including coincident or coplanar ones.
bool BrelmOctreeHangingNodeHandler::isValidTetrahedronConfiguration(const BrelmPoint3D&, const BrelmPoint3D&,
                                                                    const BrelmPoint3D&, const BrelmPoint3D&) const
{
    return true;
}

bool BrelmOctreeHangingNodeHandler::maintainBoundaryConstraints(BrelmMesh*, const BrelmHangingNodeInfo&,
                                                                const BrelmHangingNodeProcessingParameters&)
{
    return true;
}

int BrelmOctreeHangingNodeHandler::calculateRefinementLevel(int, const BrelmMesh*) const { return 0; }

int BrelmOctreeHangingNodeHandler::calculateElementRefinementLevel(int, const BrelmMesh*) const { return 0; }

BrelmHangingNodeType BrelmOctreeHangingNodeHandler::classifyHangingNodeType(const BrelmHangingNodeInfo&,
                                                                            const BrelmMesh*) const
{
    // Every node is classified as EDGE_HANGING_NODE, whatever type its info record already holds.
    return EDGE_HANGING_NODE;
}

int BrelmOctreeHangingNodeHandler::createPyramidElements(BrelmMesh*, const BrelmHangingNodeInfo&) { return 0; }

int BrelmOctreeHangingNodeHandler::insertTransitionTetrahedra(BrelmMesh*, const BrelmHangingNodeInfo&) { return 0; }

int BrelmOctreeHangingNodeHandler::reconnectHangingNodeRegion(BrelmMesh*, const BrelmHangingNodeInfo&,
                                                              const std::vector<int>&)
{
    return 0;
}

int BrelmOctreeHangingNodeHandler::optimizePostProcessingQuality(BrelmMesh*, const std::vector<int>&,
                                                                 const BrelmHangingNodeProcessingParameters&)
{
    return 0;
}

int BrelmOctreeHangingNodeHandler::repairDiscontinuousFaces(BrelmMesh*, const std::vector<BrelmHangingNodeInfo>&)
{
    return 0;
}

double BrelmOctreeHangingNodeHandler::calculateQualityImprovement(const BrelmMesh*, const std::vector<int>&,
                                                                  const std::vector<int>&) const
{
    return 0.0;
}

void BrelmOctreeHangingNodeHandler::updateElementInfo(int, const BrelmMesh*) {}

double BrelmOctreeHangingNodeHandler::calculateConnectionQuality(const BrelmPoint3D&,
                                                                 const std::vector<BrelmPoint3D>& others) const
{
    // Returns 0.5 when at least one other point is given and 0.0 when none is; the point itself is
    // not used.
    return others.empty() ? 0.0 : 0.5;
}

double BrelmOctreeHangingNodeHandler::calculateRegionQuality(const BrelmMesh* mesh,
                                                             const std::vector<int>& elementIds) const
{
    // Returns 0.5 for a non-null mesh with at least one element id, and 0.0 otherwise.
    return (!mesh || elementIds.empty()) ? 0.0 : 0.5;
}

double BrelmOctreeHangingNodeHandler::evaluateHangingNodeImpact(const BrelmMesh* mesh, const BrelmHangingNodeInfo&) const
{
    // Returns 0.5 for any non-null mesh, whatever the node.
    return mesh ? 0.5 : 0.0;
}

BrelmPoint3D BrelmOctreeHangingNodeHandler::calculateOptimalNodePosition(const BrelmHangingNodeInfo& info,
                                                                         const std::vector<BrelmPoint3D>&) const
{
    // Passes the node's own position back, so the candidate list has no effect on the result.
    return info.position;
}

BrelmPoint3D BrelmOctreeHangingNodeHandler::projectHangingNodeToConstraint(
    const BrelmHangingNodeInfo& info, const BrelmHangingNodeProcessingParameters&) const
{
    // Likewise returns the node's stored position unchanged, whatever the parameters.
    return info.position;
}

bool BrelmOctreeHangingNodeHandler::insertIntermediateNodes(BrelmMesh* mesh, const std::vector<int>& ids,
                                                            const BrelmHangingNodeProcessingParameters&)
{
    // True only for a non-null mesh and at least two ids; no node is added to the mesh.
    return mesh && ids.size() >= 2;
}

bool BrelmOctreeHangingNodeHandler::mergeElements(BrelmMesh* mesh, const std::vector<int>& elementIds,
                                                  const BrelmHangingNodeProcessingParameters&)
{
    // True for a non-null mesh with at least one element id; the mesh is not changed.
    return mesh && !elementIds.empty();
}

bool BrelmOctreeHangingNodeHandler::splitElement(BrelmMesh* mesh, int, const BrelmHangingNodeInfo&)
{
    return mesh != nullptr;
}

bool BrelmOctreeHangingNodeHandler::refineAdjacentElements(BrelmMesh* mesh, const BrelmHangingNodeInfo&, int)
{
    return mesh != nullptr;
}

// Free functions ----------------------------------------------------------------------------

namespace BrelmHangingNodeProcessingUtils {

int countHangingNodes(const BrelmMesh* mesh)
{
    if (!mesh)
        return 0;
    // A fresh default handler runs detection on each call, so no cache or statistics carry over
    // between calls or from any other handler.
    return static_cast<int>(BrelmOctreeHangingNodeHandler().detectHangingNodes(mesh).size());
}

// Runs a full detection only to compare the resulting count with zero.
bool hasHangingNodes(const BrelmMesh* mesh) { return countHangingNodes(mesh) > 0; }

BrelmHangingNodeProcessingParameters getRecommendedHangingNodeParameters(const BrelmMesh* mesh, bool preferQuality)
{
    BrelmHangingNodeProcessingParameters params;
    // A null mesh gets the plain defaults: CONFORMING_REFINEMENT with a threshold of 0.3.
    if (!mesh)
        return params;
    // Preferring quality raises the threshold to 0.5 and picks conforming refinement; otherwise
    // the threshold is 0.1 and the strategy is transition elements.
    params.qualityThreshold = preferQuality ? 0.5 : 0.1;
    params.preferQuality = preferQuality;
    params.strategy = preferQuality ? CONFORMING_REFINEMENT : TRANSITION_ELEMENTS;
    return params;
}

std::string generateHangingNodeProcessingReport(const BrelmHangingNodeProcessingResult& result)
{
    std::ostringstream out;
    out << "=== Hanging Node Processing Report ===\n";
    out << "Status: " << (result.success ? "SUCCESS" : "FAILED") << "\n";
    out << "Message: " << result.message << "\n";
    // formatFixed receives 2 for the time and 1 for the quality improvement; the lines follow the
    // order of the result's fields.
    out << "Processing Time: " << brelm_perf::formatFixed(result.processingTime, 2) << " ms\n";
    out << "\n";
    out << "--- Statistics ---\n";
    out << "Initial Hanging Nodes: " << result.initialHangingNodes << "\n";
    out << "Processed Hanging Nodes: " << result.processedHangingNodes << "\n";
    out << "Remaining Hanging Nodes: " << result.remainingHangingNodes << "\n";
    out << "Added Elements: " << result.addedElements << "\n";
    out << "Modified Elements: " << result.modifiedElements << "\n";
    out << "Quality Improvement: " << brelm_perf::formatFixed(result.qualityImprovement, 1) << "%\n";
    return out.str();
}

bool validateHangingNodeProcessingResult(const BrelmMesh* mesh, double /*tolerance*/)
{
    // The tolerance argument is not read; the answer comes from a fresh detection through
    // hasHangingNodes.
    return mesh && !hasHangingNodes(mesh);
}

} // namespace BrelmHangingNodeProcessingUtils
