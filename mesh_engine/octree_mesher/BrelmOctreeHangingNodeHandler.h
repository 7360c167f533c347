/*
 * Declares the data and the handler for hanging nodes in an octree mesh: an info record per
 * detected node, the parameters a caller passes in, the result handed back, the handler class, and
 * free helpers. A caller fills BrelmHangingNodeProcessingParameters, passes a mesh to
 * processHangingNodes and reads a BrelmHangingNodeProcessingResult whose counts come from
 * detectHangingNodes; generateHangingNodeProcessingReport turns that result into text. The handler
 * keeps mutable cache maps, so const methods such as buildHangingNodeCache can reset them. It also
 * keeps running counters that updateProcessingStatistics accumulates across calls on one instance.
 * The counting helpers in BrelmHangingNodeProcessingUtils each build their own handler, so they
 * share no state with a caller's instance.
 */
#pragma once
// Hanging nodes of a finished mesh: nodes that lie inside an edge or a face of an element
// that does not use them. The handler finds them and reports; it changes no mesh, so a mesh
// with hanging nodes is refused rather than left half-processed. Progress lines go to
// standard output with the prefix "[Hanging Node Handler] ".

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class BrelmMesh;

// The fixed int32_t underlying type lets the value be stored as a plain 32-bit number;
// classifyHangingNodeType returns EDGE_HANGING_NODE for every node.
enum BrelmHangingNodeType : int32_t {
    // Inside an edge of an element.
    EDGE_HANGING_NODE = 0,
    // Inside a face of an element (off its edges).
    FACE_HANGING_NODE = 1,
    VERTEX_HANGING_NODE = 2
};

// getRecommendedHangingNodeParameters picks CONFORMING_REFINEMENT when quality is preferred and
// TRANSITION_ELEMENTS otherwise; processHangingNodes refuses a mesh with hanging nodes whichever
// value is set.
enum BrelmHangingNodeStrategy : int32_t {
    CONFORMING_REFINEMENT = 0,
    PYRAMID_INSERTION = 1,
    TRANSITION_ELEMENTS = 2,
    NODE_REDISTRIBUTION = 3,
    ADAPTIVE_SPLIT = 4,
    CONSTRAINED_DELAUNAY = 5
};

// One record per detected node; -1 in an id field marks an id that has not been set.
struct BRELM_MESH_EXPORT BrelmHangingNodeInfo {
    int32_t nodeId = -1;
    BrelmPoint3D position;
    BrelmHangingNodeType type = EDGE_HANGING_NODE;
    // The element whose edge or face holds the node.
    int32_t parentElementId = -1;
    // The nodes of that edge or face.
    std::vector<int32_t> constrainingNodes;
    // The elements that use the node.
    std::vector<int32_t> adjacentElements;
    // Starts at 0, the value calculateRefinementLevel returns for any node.
    int32_t refinementLevel = 0;
    double qualityImpact = 0.0;
    bool isProcessed = false;
};

// The defaults are conforming refinement with a 0.3 threshold. getRecommendedHangingNodeParameters
// returns them unchanged for a null mesh and otherwise overrides the threshold, preferQuality and
// strategy.
struct BRELM_MESH_EXPORT BrelmHangingNodeProcessingParameters {
    BrelmHangingNodeStrategy strategy = CONFORMING_REFINEMENT;
    double qualityThreshold = 0.3;
    int32_t maxIterations = 1;
    bool enableOptimization = true;
    bool preferQuality = true;
    bool enableDebugOutput = false;
    double maxAngleDeviation = 15.0;
    double tolerance = 1e-12;
};

// The defaults describe a failed run with nothing counted, which is exactly what a null mesh gets
// back.
struct BRELM_MESH_EXPORT BrelmHangingNodeProcessingResult {
    bool success = false;
    std::string message;
    // Filled from detection. When processHangingNodes refuses a mesh, remainingHangingNodes is set
    // equal to this and processedHangingNodes stays 0.
    int32_t initialHangingNodes = 0;
    int32_t processedHangingNodes = 0;
    int32_t remainingHangingNodes = 0;
    // processHangingNodes leaves addedElements and modifiedElements at 0; they are only printed by
    // the report.
    int32_t addedElements = 0;
    int32_t modifiedElements = 0;
    // Percent.
    double qualityImprovement = 0.0;
    // Milliseconds.
    double processingTime = 0.0;
};

// The defaulted copy operations copy the caches and counters member by member. The virtual
// destructor allows deleting a derived handler through a base pointer.
class BRELM_MESH_EXPORT BrelmOctreeHangingNodeHandler {
public:
    BrelmOctreeHangingNodeHandler() = default;
    BrelmOctreeHangingNodeHandler(const BrelmOctreeHangingNodeHandler&) = default;
    BrelmOctreeHangingNodeHandler& operator=(const BrelmOctreeHangingNodeHandler&) = default;
    virtual ~BrelmOctreeHangingNodeHandler();

    // Returns failure for a null mesh and success when detection finds no hanging nodes. Otherwise
    // it returns failure with every detected node counted as remaining.
    BrelmHangingNodeProcessingResult processHangingNodes(BrelmMesh* mesh,
                                                         const BrelmHangingNodeProcessingParameters& params);
    // Sorted by node id, each node once.
    std::vector<BrelmHangingNodeInfo> detectHangingNodes(const BrelmMesh* mesh) const;

    // Each strategy returns 0 for a null mesh or an empty list. Otherwise only conforming
    // refinement returns the list size; the others return 0.
    int applyConformingRefinement(BrelmMesh* mesh, const std::vector<BrelmHangingNodeInfo>& nodes,
                                  const BrelmHangingNodeProcessingParameters& params);
    int applyPyramidInsertion(BrelmMesh* mesh, const std::vector<BrelmHangingNodeInfo>& nodes,
                              const BrelmHangingNodeProcessingParameters& params);
    int applyTransitionElements(BrelmMesh* mesh, const std::vector<BrelmHangingNodeInfo>& nodes,
                                const BrelmHangingNodeProcessingParameters& params);
    int applyNodeRedistribution(BrelmMesh* mesh, const std::vector<BrelmHangingNodeInfo>& nodes,
                                const BrelmHangingNodeProcessingParameters& params);
    int repairHangingNodeConnections(BrelmMesh* mesh, const std::vector<BrelmHangingNodeInfo>& nodes);

    // Reports the running figures kept by updateProcessingStatistics for this instance.
    void getProcessingStatistics(int& totalProcessedOut, int& totalSucceededOut, double& averageImprovementOut,
                                 double& totalTimeOut) const;

    // Detectors.
    std::vector<BrelmHangingNodeInfo> detectEdgeHangingNodes(const BrelmMesh* mesh) const;
    std::vector<BrelmHangingNodeInfo> detectFaceHangingNodes(const BrelmMesh* mesh) const;
    std::vector<BrelmHangingNodeInfo> detectVertexHangingNodes(const BrelmMesh* mesh) const;
    bool isHangingNode(int nodeId, const BrelmMesh* mesh) const;
    // Whether the node lies strictly inside the segment between the two nodes.
    bool isNodeConstrainedByEdge(int nodeId, int firstNodeId, int secondNodeId, const BrelmMesh* mesh) const;
    // Whether the node lies strictly inside the face (three or four nodes, off its edges).
    bool isNodeConstrainedByFace(int nodeId, const std::vector<int>& faceNodeIds, const BrelmMesh* mesh) const;

    // These return fixed values: empty lists, false for shared faces, true for the constraint
    // checks, and 0 for levels and counts.
    std::vector<std::pair<int, int>> findElementPairsWithSharedFace(const BrelmMesh* mesh) const;
    std::vector<int> findAdjacentElements(int nodeId, const BrelmMesh* mesh) const;
    bool elementsShareFace(int firstElementId, int secondElementId, const BrelmMesh* mesh) const;
    bool checkGeometricConstraints(const BrelmMesh* mesh, const std::vector<int>& ids) const;
    bool maintainBoundaryConstraints(BrelmMesh* mesh, const BrelmHangingNodeInfo& info,
                                     const BrelmHangingNodeProcessingParameters& params);
    int calculateRefinementLevel(int nodeId, const BrelmMesh* mesh) const;
    int calculateElementRefinementLevel(int elementId, const BrelmMesh* mesh) const;
    int createPyramidElements(BrelmMesh* mesh, const BrelmHangingNodeInfo& info);
    int insertTransitionTetrahedra(BrelmMesh* mesh, const BrelmHangingNodeInfo& info);
    int optimizePostProcessingQuality(BrelmMesh* mesh, const std::vector<int>& elementIds,
                                      const BrelmHangingNodeProcessingParameters& params);
    int repairDiscontinuousFaces(BrelmMesh* mesh, const std::vector<BrelmHangingNodeInfo>& nodes);
    double calculateQualityImprovement(const BrelmMesh* mesh, const std::vector<int>& before,
                                       const std::vector<int>& after) const;
    double evaluateHangingNodeImpact(const BrelmMesh* mesh, const BrelmHangingNodeInfo& info) const;
    BrelmPoint3D projectHangingNodeToConstraint(const BrelmHangingNodeInfo& info,
                                                const BrelmHangingNodeProcessingParameters& params) const;

protected:
    // For a non-null mesh this empties both maps and marks the cache valid; a null mesh changes
    // nothing.
    void buildHangingNodeCache(const BrelmMesh* mesh) const;
    void invalidateCache();
    void logProcessingInfo(const std::string& message) const;
    void logDebugInfo(const std::string& message) const;
    // Call once per result; the average weights each result by its processed node count.
    void updateProcessingStatistics(const BrelmHangingNodeProcessingResult& result);

    double calculateConnectionQuality(const BrelmPoint3D& point, const std::vector<BrelmPoint3D>& others) const;
    BrelmPoint3D calculateOptimalNodePosition(const BrelmHangingNodeInfo& info,
                                              const std::vector<BrelmPoint3D>& candidates) const;
    double calculateRegionQuality(const BrelmMesh* mesh, const std::vector<int>& elementIds) const;
    BrelmHangingNodeType classifyHangingNodeType(const BrelmHangingNodeInfo& info, const BrelmMesh* mesh) const;
    std::vector<int> createTransitionPattern(const BrelmHangingNodeInfo& info,
                                             const BrelmHangingNodeProcessingParameters& params) const;
    std::vector<double> evaluateAlternativeConfigurations(const BrelmHangingNodeInfo& info,
                                                          const std::vector<BrelmHangingNodeStrategy>& strategies) const;
    std::vector<int> findConstrainingNodes(int nodeId, const BrelmMesh* mesh) const;
    bool insertIntermediateNodes(BrelmMesh* mesh, const std::vector<int>& ids,
                                 const BrelmHangingNodeProcessingParameters& params);
    bool isValidTetrahedronConfiguration(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& p2,
                                         const BrelmPoint3D& p3) const;
    bool mergeElements(BrelmMesh* mesh, const std::vector<int>& elementIds,
                       const BrelmHangingNodeProcessingParameters& params);
    int reconnectHangingNodeRegion(BrelmMesh* mesh, const BrelmHangingNodeInfo& info, const std::vector<int>& ids);
    bool refineAdjacentElements(BrelmMesh* mesh, const BrelmHangingNodeInfo& info, int level);
    bool splitElement(BrelmMesh* mesh, int elementId, const BrelmHangingNodeInfo& info);
    void updateElementInfo(int elementId, const BrelmMesh* mesh);

private:
    // Holds per-element node ids and neighbour ids, keyed by element id in elementCache.
    struct ElementCacheEntry {
        std::vector<int> nodeIds;
        std::vector<int> neighborIds;
    };

    // Mutable so that const methods can reset it; it is emptied together with elementCache on
    // every build, on invalidation, and on destruction.
    mutable std::map<int, BrelmHangingNodeInfo> hangingNodeCache;
    mutable std::map<int, ElementCacheEntry> elementCache;
    // True only after buildHangingNodeCache has run with a non-null mesh, and until
    // invalidateCache clears it.
    mutable bool cacheValid = false;
    // Running sums across the processing results of this instance; averageQualityImprovement is a
    // mean weighted by node count, in percent.
    int totalProcessed = 0;
    int totalSucceeded = 0;
    double totalProcessingTime = 0.0;
    double averageQualityImprovement = 0.0;
};

namespace BrelmHangingNodeProcessingUtils {
// Returns 0 for a null mesh; otherwise it runs detection on a fresh handler.
BRELM_MESH_EXPORT int countHangingNodes(const BrelmMesh* mesh);
BRELM_MESH_EXPORT bool hasHangingNodes(const BrelmMesh* mesh);
// preferQuality true gives a 0.5 threshold with conforming refinement; false gives 0.1 with
// transition elements.
BRELM_MESH_EXPORT BrelmHangingNodeProcessingParameters getRecommendedHangingNodeParameters(const BrelmMesh* mesh,
                                                                                           bool preferQuality);
BRELM_MESH_EXPORT std::string generateHangingNodeProcessingReport(const BrelmHangingNodeProcessingResult& result);
// False for a null mesh or one that still has hanging nodes.
BRELM_MESH_EXPORT bool validateHangingNodeProcessingResult(const BrelmMesh* mesh, double tolerance);
} // namespace BrelmHangingNodeProcessingUtils
