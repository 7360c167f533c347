/*
 * Declares the optimiser's vocabulary and its single class: two int32 enums naming analysis
 * methods and optimisation techniques, a threshold set, plain parameter and result records, and
 * BrelmAdvancedQualityOptimizer. A caller initialises the optimiser, which creates its capability
 * handles and an operation record, then asks for element measures by mesh pointer and element id,
 * or for whole-mesh analysis, reports and optimisation, and finally calls shutdown or lets the
 * destructor do it. The thresholds held by the optimiser are shared state read by the measures,
 * and the optimisation steps write their counts into a result record passed by reference.
 */
#pragma once
// The advanced quality optimiser: element-by-element analysis by eight methods (offset and
// normal errors, a curvature measure, scaled Jacobian, aspect ratio, edge-length ratio and a
// composite), five quality classes, problematic elements, a sequence of optimisation
// techniques and a plain-text report with recommendations.
//
// The capability handles are empty objects whose presence switches features on; the GPU
// flag is reported only. Of the techniques only Laplacian smoothing (also run by the CVT,
// anisotropic and hybrid techniques) has an algorithm: it moves nodes towards their
// neighbours' centroid. The others leave the mesh unchanged and so count nothing.
// Diagnostics go to standard error, one line each. One optimiser serves one thread.

#include "brelm_mesh_export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Only pointers to the mesh appear here, so a forward declaration is enough.
class BrelmMesh;

// Fixed int32 values give each method a stable number; qualityAnalysisMethodToString maps each to
// a label.
enum class BrelmQualityAnalysisMethod : std::int32_t {
    OffsetError = 0,
    NormalError = 1,
    CurvatureTensor = 2,
    JacobianDeterminant = 3,
    ScaledJacobian = 4,
    AdvancedAspectRatio = 5,
    EdgeLengthRatio = 6,
    CompositeQuality = 7
};

// Fixed int32 values; optimizationTechniqueToString maps each to a label.
enum class BrelmOptimizationTechnique : std::int32_t {
    AdaptiveRemeshing = 0,
    LaplacianSmoothing = 1,
    CVTSmoothing = 2,
    AnisotropicSmoothing = 3,
    EdgeSwapping = 4,
    NodeInsertion = 5,
    NodeRemoval = 6,
    ElementSubdivision = 7,
    SurfaceProjection = 8,
    HybridOptimization = 9
};

// Five class boundaries descending from excellent to critical, then tolerances; the tolerance
// defaults equal the class's DEFAULT_ constants, and curvatureTolerance scales the curvature
// measure.
struct BRELM_MESH_EXPORT BrelmQualityThresholds {
    double excellentThreshold = 0.9;
    double goodThreshold = 0.7;
    double acceptableThreshold = 0.5;
    double poorThreshold = 0.3;
    double criticalThreshold = 0.1;
    double offsetTolerance = 0.01;
    double normalTolerance = 0.95;
    double curvatureTolerance = 0.1;
};

struct BRELM_MESH_EXPORT BrelmAdvancedQualityResult {
    bool success = false;
    std::string errorMessage;
    double overallQuality = 0.0;
    // minQuality and maxQuality start at opposite ends of the unit range, 1 and 0.
    double minQuality = 1.0;
    double maxQuality = 0.0;
    double averageQuality = 0.0;
    double standardDeviation = 0.0;
    std::int32_t excellentCount = 0;
    std::int32_t goodCount = 0;
    std::int32_t acceptableCount = 0;
    std::int32_t poorCount = 0;
    std::int32_t criticalCount = 0;
    double maxOffsetError = 0.0;
    double maxNormalError = 0.0;
    double averageOffsetError = 0.0;
    double averageNormalError = 0.0;
    double principalCurvature1 = 0.0;
    double principalCurvature2 = 0.0;
    double gaussianCurvature = 0.0;
    double meanCurvature = 0.0;
    std::vector<double> elementQualities;
    std::vector<double> offsetErrors;
    std::vector<double> normalValues;
    std::vector<std::int32_t> problematicElements; // ids of poor and critical elements, ascending
    double analysisTimeMs = 0.0;
    std::int32_t elementCount = 0;
};

struct BRELM_MESH_EXPORT BrelmAdvancedOptimizationParameters {
    BrelmAdvancedOptimizationParameters();

    std::vector<BrelmOptimizationTechnique> techniques;
    BrelmQualityThresholds qualityThresholds; // excellentThreshold ends the sequence
    std::int32_t maxAdaptiveIterations = 10;  // recorded only
    double offsetTolerance = 0.01;            // recorded only
    double normalTolerance = 0.95;            // recorded only
    bool preserveFeatures = true;             // recorded only
    // The default equals DEFAULT_MAX_SMOOTHING_ITERATIONS.
    std::int32_t maxSmoothingIterations = 5;
    double smoothingFactor = 0.1;
    bool preserveBoundary = true;
    bool preserveSharpEdges = true;  // recorded only
    bool adaptiveSmoothing = true;   // recorded only
    bool aggressiveMode = false;     // recorded only
    double featureAngleThreshold = 0.3; // recorded only
    double targetQuality = 0.8;         // recorded only
    bool enableCurvatureAdaptation = true;
    double curvatureThreshold = 0.1;
    bool enableParallelProcessing = true;
    std::int32_t threadCount = 8;
    bool useGPU = false;
};

struct BRELM_MESH_EXPORT BrelmAdvancedOptimizationResult {
    bool success = false;
    std::string errorMessage;
    double initialQuality = 0.0;
    double finalQuality = 0.0;
    double qualityImprovement = 0.0;
    double improvementPercentage = 0.0;
    // The counters start at 0; the CountChange fields are signed so they can hold losses as well
    // as gains.
    std::int32_t elementsModified = 0;
    std::int32_t nodesSmoothed = 0;
    std::int32_t edgesSwapped = 0;
    std::int32_t nodesInserted = 0;
    std::int32_t nodesRemoved = 0;
    std::int32_t elementsSubdivided = 0;
    std::int32_t remeshingPasses = 0;
    std::int32_t elementsRemeshed = 0;
    double processingTimeMs = 0.0;
    double analysisTimeMs = 0.0;
    bool usedGPU = false;
    std::int32_t threadsUsed = 1;
    std::int32_t criticalCountChange = 0;
    std::int32_t poorCountChange = 0;
    std::int32_t acceptableCountChange = 0;
    std::int32_t goodCountChange = 0;
    std::int32_t excellentCountChange = 0;
    std::vector<double> qualityHistory;
};

// Owns its handles through unique_ptr and cannot be copied; the virtual destructor calls shutdown,
// releasing them.
class BRELM_MESH_EXPORT BrelmAdvancedQualityOptimizer {
public:
    static const double DEFAULT_OFFSET_TOLERANCE;
    static const double DEFAULT_NORMAL_TOLERANCE;
    static const double DEFAULT_CURVATURE_TOLERANCE;
    static const int DEFAULT_MAX_ADAPTIVE_ITERATIONS;
    static const int DEFAULT_MAX_SMOOTHING_ITERATIONS;

    BrelmAdvancedQualityOptimizer();
    virtual ~BrelmAdvancedQualityOptimizer();
    BrelmAdvancedQualityOptimizer(const BrelmAdvancedQualityOptimizer&) = delete;
    BrelmAdvancedQualityOptimizer& operator=(const BrelmAdvancedQualityOptimizer&) = delete;

    // Does nothing once successful; returns false if a required capability cannot be created.
    bool initialize();
    void shutdown();
    bool isInitialized() const { return m_initialized; }
    // Creates or releases the GPU handle and sets the flag isGPUAccelerationEnabled reports.
    void setGPUAcceleration(bool enable);
    bool isGPUAccelerationEnabled() const { return m_gpuEnabled; }
    // Returns a copy; a set takes effect on the next measure call.
    BrelmQualityThresholds getQualityThresholds() const { return m_qualityThresholds; }
    void setQualityThresholds(const BrelmQualityThresholds& thresholds) { m_qualityThresholds = thresholds; }
    // Static, so it reads only the thresholds passed, not the optimiser's own.
    static bool isQualityAcceptable(double quality, const BrelmQualityThresholds& thresholds);

    // Analysis; an empty method list means offset error, normal error and composite quality.
    BrelmAdvancedQualityResult analyzeQuality(const BrelmMesh* mesh,
                                              const std::vector<BrelmQualityAnalysisMethod>& methods) const;
    // The optimiser's own thresholds decide; the argument is not consulted.
    std::vector<std::int32_t> identifyProblematicElements(const BrelmMesh* mesh,
                                                          const BrelmQualityThresholds& thresholds) const;
    std::string generateAdvancedQualityReport(const BrelmMesh* mesh,
                                              const BrelmAdvancedOptimizationParameters& parameters) const;

    // Element measures by element id.
    double calculateAdvancedAspectRatio(const BrelmMesh* mesh, std::int32_t elementId) const;
    double calculateAdvancedOrthogonality(const BrelmMesh* mesh, std::int32_t elementId) const;
    double calculateAdvancedSkewness(const BrelmMesh* mesh, std::int32_t elementId) const;
    double calculateScaledJacobian(const BrelmMesh* mesh, std::int32_t elementId) const;
    double calculateCurvatureTensor(const BrelmMesh* mesh, std::int32_t elementId) const;
    double calculateNormalError(const BrelmMesh* mesh, std::int32_t elementId) const;
    double calculateOffsetError(const BrelmMesh* mesh, std::int32_t elementId) const;

    // Optimisation.
    BrelmAdvancedOptimizationResult optimizeMeshQuality(BrelmMesh* mesh,
                                                        const BrelmAdvancedOptimizationParameters& parameters);
    bool applyAdaptiveRemeshing(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters& parameters,
                                BrelmAdvancedOptimizationResult& result);
    bool applyLaplacianSmoothing(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters& parameters,
                                 BrelmAdvancedOptimizationResult& result);
    bool applyCVTSmoothing(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters& parameters,
                           BrelmAdvancedOptimizationResult& result);
    bool applyAnisotropicSmoothing(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters& parameters,
                                   BrelmAdvancedOptimizationResult& result);
    bool applyEdgeSwapping(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters& parameters,
                           BrelmAdvancedOptimizationResult& result);
    bool applyNodeInsertion(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters& parameters,
                            BrelmAdvancedOptimizationResult& result);
    bool applyNodeRemoval(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters& parameters,
                          BrelmAdvancedOptimizationResult& result);
    bool applyCurvatureAdaptation(BrelmMesh* mesh, const BrelmAdvancedOptimizationParameters& parameters,
                                  BrelmAdvancedOptimizationResult& result);

    // Unlisted values map to Unknown.
    static std::string qualityAnalysisMethodToString(BrelmQualityAnalysisMethod method);
    static std::string optimizationTechniqueToString(BrelmOptimizationTechnique technique);

private:
    struct Handle {};
    // Created in initialize and released in shutdown.
    struct OperationRecord {
        std::int64_t startTime = 0; // steady-clock nanoseconds
        std::string name;
    };

    bool initializeSMeshIntegration();
    bool initializeCurvatureAnalysis();
    bool initializeGPUOptimization();
    void cleanupSMeshIntegration();
    void cleanupCurvatureAnalysis();
    void cleanupGPUOptimization();

    // Set only after a successful initialize; shutdown checks it before releasing anything.
    bool m_initialized = false;
    // Changed only by setGPUAcceleration, not by initialize or shutdown.
    bool m_gpuEnabled = false;
    // Default-constructed; calculateCurvatureTensor reads its curvatureTolerance.
    BrelmQualityThresholds m_qualityThresholds;
    // Its presence gates the normal and offset error measures.
    std::unique_ptr<Handle> m_smeshIntegration;
    // Its presence gates the curvature measure.
    std::unique_ptr<Handle> m_curvatureAnalysis;
    // Created by initialize and by enabling acceleration; released by shutdown or by disabling it.
    std::unique_ptr<Handle> m_gpuOptimization;
    std::unique_ptr<OperationRecord> m_currentOperation;
};
