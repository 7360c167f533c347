/*
 * A caller first calls initialize, then passes a mesh and parameters to performAdaptiveRefinement.
 * Each cycle runs estimateError and markElementsForRefinement, then refineMarkedElements and
 * coarsenMarkedElements, then the hanging-node and quality stages. The loop stops when the error
 * meets the tolerance, the iteration cap is reached, the custom criterion says stop, or a stage
 * fails. The marker vector links marking to the operations, because its entry i belongs to element
 * i. Refinement levels and the set of refined elements stay in this object across runs until
 * shutdown clears them, so later runs on other meshes see them under the same indices. The running
 * statistics sit behind a mutex, so getStatistics and resetStatistics can be called while a run is
 * updating them.
 */
#pragma once
// Adaptive refinement by error estimates: estimate every element's error, mark elements for
// refinement or coarsening, record the refinement in per-element levels (elements are not
// subdivided), repair poor quality through the quality controller, and report the run.
// Element i is the i-th entry of the mesh's element list throughout.

#include "brelm_mesh_export.h"
#include "BrelmAdaptiveRefinementTypes.h"
#include "BrelmOctreeHangingNodeHandler.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;
class BrelmMeshQualityController;
class BrelmPerformanceOptimizer;

class BRELM_MESH_EXPORT BrelmAdaptiveMeshRefinement {
public:
    BrelmAdaptiveMeshRefinement();
    virtual ~BrelmAdaptiveMeshRefinement();
    // Copying is removed because the class owns its optimizer and quality controller through
    // unique pointers and holds a mutex, and none of these can be copied.
    BrelmAdaptiveMeshRefinement(const BrelmAdaptiveMeshRefinement&) = delete;
    BrelmAdaptiveMeshRefinement& operator=(const BrelmAdaptiveMeshRefinement&) = delete;

    // Creates the performance optimizer and then the quality controller, and counts as initialised
    // only when both succeed. A second call after a success returns true at once. On failure it
    // returns false and m_initialized stays false, so performAdaptiveRefinement refuses every
    // mesh.
    bool initialize();
    // Does nothing unless initialised. Otherwise it shuts down and releases both helpers, and
    // forgets refinement levels, refined elements and hanging nodes. The running statistics are
    // kept.
    void shutdown();
    bool isInitialized() const { return m_initialized; }

    // Needs a successful initialize and a non-null mesh; otherwise it returns success false with a
    // message and touches nothing.
    BrelmAdaptiveRefinementResult performAdaptiveRefinement(BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params);

    // Only sets a flag. When this flag and params.enableGPU are both true, refineMarkedElements
    // returns success without recording any levels.
    void setGPUAcceleration(bool enable) { m_gpuAccelerationEnabled = enable; }
    bool isGPUAccelerationEnabled() const { return m_gpuAccelerationEnabled; }
    BrelmRefinementCriteriaType getRefinementCriteria() const { return m_refinementCriteria; }
    // Stored apart from params.criteriaType, and starts as FEATURE_BASED.
    void setRefinementCriteria(BrelmRefinementCriteriaType criteria) { m_refinementCriteria = criteria; }

    // Error estimation.
    BrelmErrorEstimationResult estimateError(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params);
    double estimateOptimalElementSize(const BrelmMesh* mesh, const BrelmPoint3D& point);

    // Marking: one marker per element, 1 refine, -1 coarsen, 0 keep.
    std::vector<int> markElementsForRefinement(const BrelmMesh* mesh, const BrelmErrorEstimationResult& err,
                                               const BrelmAdaptiveRefinementParameters& params);

    BrelmAnisotropyAnalysisResult detectAnisotropy(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params);

    // Refinement is recorded in levels; coarsening and hanging nodes change nothing.
    bool refineMarkedElements(BrelmMesh* mesh, const std::vector<int>& markers, const BrelmAdaptiveRefinementParameters& params);
    // Returns true exactly when the mesh is non-null and the marker list is non-empty; the marker
    // values are never read.
    bool coarsenMarkedElements(BrelmMesh* mesh, const std::vector<int>& markers, const BrelmAdaptiveRefinementParameters& params);
    // Always returns an empty list, so the driver never goes on to resolveHangingNodes. It also
    // clears the stored list when a mesh is given and the refiner is initialised.
    std::vector<BrelmHangingNodeInfo> identifyHangingNodes(const BrelmMesh* mesh);
    bool resolveHangingNodes(BrelmMesh* mesh, const std::vector<BrelmHangingNodeInfo>& nodes);
    // True when the quality controller rates the whole mesh at or above minQuality. A null mesh, a
    // missing controller or an exception gives false.
    bool validateRefinedMesh(const BrelmMesh* mesh, double minQuality);
    // Runs the quality controller's improvement with minQuality as its threshold and with the GPU
    // and thread settings copied from params, then returns the controller's success flag.
    bool repairPoorQualityElements(BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params);

    // Returns a copy of the statistics taken under the statistics mutex.
    BrelmRefinementStatistics getStatistics() const;
    void resetStatistics();
    std::string generateRefinementReport(const BrelmAdaptiveRefinementResult& result);

    static std::string refinementCriteriaTypeToString(BrelmRefinementCriteriaType type);
    static std::string refinementStrategyToString(BrelmRefinementStrategy strategy);
    static std::string coarseningStrategyToString(BrelmCoarseningStrategy strategy);

private:
    friend class BrelmAdaptiveMeshRefinementTestAccess;

    // Defined as 10, 100, 1e-6 and 1e-8, the same values as the parameter defaults.
    static const int DEFAULT_MAX_REFINEMENT_LEVELS;
    static const int DEFAULT_MAX_ITERATIONS;
    static const double DEFAULT_ERROR_TOLERANCE;
    static const double DEFAULT_COARSENING_THRESHOLD;

    bool initializePerformanceOptimizer();
    bool initializeQualityController();
    void cleanupPerformanceOptimizer();
    void cleanupQualityController();
    void updateStatistics(const BrelmAdaptiveRefinementResult& result);
    bool initializeGPU() { return true; }
    void cleanupGPU() {}
    void accelerateErrorEstimation() {}
    void accelerateRefinementMarking() {}
    void accelerateElementSubdivision() {}

    // Indicators and their building blocks (element i of the mesh's list).
    double calculateResidualBasedError(const BrelmMesh* mesh, int elementIndex) const;
    double calculateGradientRecoveryError(const BrelmMesh* mesh, int elementIndex) const;
    double calculateHierarchicalError(const BrelmMesh* mesh, int elementIndex) const;
    double calculateDualWeightedError(const BrelmMesh* mesh, int elementIndex) const;
    double calculateZZError(const BrelmMesh* mesh, int elementIndex) const;
    double calculateGoalOrientedError(const BrelmMesh* mesh, int elementIndex) const;
    double calculateElementSize(const BrelmMesh* mesh, int elementIndex) const;
    double calculateElementAspectRatio(const BrelmMesh* mesh, int elementIndex) const;
    BrelmVector3D computeElementGradient(const BrelmMesh* mesh, int elementIndex) const;
    BrelmVector3D computeRecoveredGradient(const BrelmMesh* mesh, int elementIndex) const;
    BrelmVector3D computeNodalRecoveredGradient(const BrelmMesh* mesh, int nodeId) const;
    double calculateElectricFieldStrength(const BrelmMesh*, int) const { return 50.0; }
    double calculateElementMaxStress(const BrelmMesh*, int) const { return 100.0; }
    double calculateLocalReynoldsNumber(const BrelmMesh*, int) const { return 1000.0; }
    double calculateElementCurvature(const BrelmMesh*, int) const { return 0.1; }
    double calculateElementQuality(const BrelmMesh*, int) const { return 0.8; }

    // Marking passes.
    void applyErrorBasedMarking(const BrelmMesh* mesh, const BrelmErrorEstimationResult& err,
                                const BrelmAdaptiveRefinementParameters& params, std::vector<int>& markers);
    void applyErrorDrivenMarking(const BrelmMesh* mesh, const BrelmErrorEstimationResult& err,
                                 const BrelmAdaptiveRefinementParameters& params, std::vector<int>& markers);
    void applyFeatureBasedMarking(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params,
                                  std::vector<int>& markers);
    void applyGradientBasedMarking(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params,
                                   std::vector<int>& markers);
    void applyPhysicsBasedMarking(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params,
                                  std::vector<int>& markers);
    void applyHybridMarking(const BrelmMesh* mesh, const BrelmErrorEstimationResult& err,
                            const BrelmAdaptiveRefinementParameters& params, std::vector<int>& markers);
    void applyUserDefinedMarking(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params,
                                 std::vector<int>& markers);
    void applyAnisotropicMarking(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params,
                                 std::vector<int>& markers);
    void applyBoundaryPreservationMarking(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params,
                                          std::vector<int>& markers);
    void applyQualityControlMarking(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params,
                                    std::vector<int>& markers);
    void applyCascadingRefinement(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params,
                                  std::vector<int>& markers);
    void applyRefinementLevelLimits(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& params,
                                    std::vector<int>& markers);
    void validateAndAdjustMarkers(const BrelmMesh* mesh, std::vector<int>& markers);
    void adjustMarkersToLimit(const BrelmMesh* mesh, std::vector<int>& markers, double limit);
    void adjustMarkersToCoarseningLimit(const BrelmMesh* mesh, std::vector<int>& markers, double limit);

    // Anisotropy.
    BrelmMatrix3x3 computeAnisotropyTensor(const BrelmMesh* mesh, int elementIndex) const;
    std::vector<BrelmVector3D> extractPrincipalDirections(const BrelmMatrix3x3& m) const;
    double calculateAnisotropyRatio(const BrelmMatrix3x3& m) const;

    // Refinement operations: none changes the mesh.
    int getRefinementLevel(int elementIndex) const;
    // Returns false, and refineMarkedElements ignores the result, so the element's level is raised
    // anyway.
    bool performIsotropicRefinement(BrelmMesh*, int, const BrelmAdaptiveRefinementParameters&) { return false; }
    bool performAnisotropicRefinement(BrelmMesh*, int, const BrelmVector3D&, const BrelmAdaptiveRefinementParameters&)
    { return false; }
    bool performHierarchicalRefinement(BrelmMesh*, int, const BrelmAdaptiveRefinementParameters&) { return false; }
    // True only for an empty patch. refineMarkedElements always passes a one-element patch, so it
    // gets false, which it ignores.
    bool performPatchBasedRefinement(BrelmMesh*, const std::vector<int>& patch, const BrelmAdaptiveRefinementParameters&)
    { return patch.empty(); }
    // Each subdivide call returns a one-entry list whose only child is the element's own index.
    std::vector<int> subdivideTetrahedron(BrelmMesh*, int elementIndex) { return {elementIndex}; }
    std::vector<int> subdivideHexahedron(BrelmMesh*, int elementIndex) { return {elementIndex}; }
    std::vector<int> subdividePrism(BrelmMesh*, int elementIndex) { return {elementIndex}; }
    std::vector<int> subdividePyramid(BrelmMesh*, int elementIndex) { return {elementIndex}; }
    // All three coarsening operations return true.
    bool performAggressiveCoarsening(BrelmMesh*, const std::vector<int>&, const BrelmAdaptiveRefinementParameters&)
    { return true; }
    bool performConservativeCoarsening(BrelmMesh*, const std::vector<int>&, const BrelmAdaptiveRefinementParameters&)
    { return true; }
    bool performFeaturePreservingCoarsening(BrelmMesh*, const std::vector<int>&, const BrelmAdaptiveRefinementParameters&)
    { return true; }
    // Here no element has neighbours, and none counts as a boundary or feature element, whatever
    // the arguments.
    std::vector<int> getElementNeighbors(const BrelmMesh*, int) const { return {}; }
    bool isBoundaryElement(const BrelmMesh*, int) const { return false; }
    bool isFeatureElement(const BrelmMesh*, int, double) const { return false; }

    bool m_initialized = false;
    BrelmRefinementCriteriaType m_refinementCriteria = FEATURE_BASED;
    bool m_gpuAccelerationEnabled = false;
    std::unique_ptr<BrelmPerformanceOptimizer> m_performanceOptimizer;
    std::unique_ptr<BrelmMeshQualityController> m_qualityController;
    // Maps an element index to the number of times it was refined; an absent key means level 0,
    // which is how getRefinementLevel reads it. The key is the index alone, so levels carry over
    // to any later mesh this object refines until shutdown.
    std::unordered_map<int, int> m_elementRefinementLevels;
    // Holds every index refined at least once; repeated inserts are absorbed by the set.
    std::unordered_set<int> m_refinedElements;
    // Cleared by identifyHangingNodes and by shutdown.
    std::vector<BrelmHangingNodeInfo> m_hangingNodes;
    // Accumulated over runs by updateStatistics. It is read and written only under
    // m_statisticsMutex, which is mutable so that the const getStatistics can lock it.
    BrelmRefinementStatistics m_statistics;
    mutable std::mutex m_statisticsMutex;
};
