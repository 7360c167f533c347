/*
 * Plain data records with default values. A caller fills in the parameters record, and
 * performAdaptiveRefinement returns the result record. estimateError returns the error record once
 * per cycle, and updateStatistics folds each result into the statistics record. The enumerations
 * have fixed 32-bit underlying types and explicit values, and the refiner's ToString helpers map
 * any value outside them to Unknown.
 */
#pragma once
// Records and enumerations exchanged with the adaptive refiner: the parameters of a run, its
// result, an error estimate, an anisotropy analysis and the refiner's running statistics.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMatrix3x3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum BrelmRefinementCriteriaType : std::int32_t {
    ERROR_DRIVEN = 0,
    FEATURE_BASED = 1,
    GRADIENT_BASED = 2,
    PHYSICS_BASED = 3,
    HYBRID = 4,
    USER_DEFINED = 5
};

enum BrelmRefinementStrategy : std::int32_t {
    ISOTROPIC = 0,
    ANISOTROPIC = 1,
    ADAPTIVE_ISOTROPIC = 2,
    ADAPTIVE_ANISOTROPIC = 3,
    HIERARCHICAL = 4,
    PATCH_BASED = 5
};

enum BrelmCoarseningStrategy : std::int32_t {
    AGGRESSIVE = 0,
    CONSERVATIVE = 1,
    BALANCED = 2,
    FEATURE_PRESERVING = 3,
    ERROR_CONTROLLED = 4
};

enum BrelmErrorEstimatorType : std::int32_t {
    RESIDUAL_BASED = 0,
    GRADIENT_RECOVERY = 1,
    HIERARCHICAL_BASIS = 2,
    DUAL_WEIGHTED = 3,
    ZIENKIEWICZ_ZHU = 4,
    GOAL_ORIENTED = 5
};

struct BRELM_MESH_EXPORT BrelmAdaptiveRefinementParameters {
    BrelmRefinementCriteriaType criteriaType = FEATURE_BASED;
    BrelmRefinementStrategy refinementStrategy = ADAPTIVE_ISOTROPIC;
    BrelmCoarseningStrategy coarseningStrategy = BALANCED; // carried, not read
    int auxiliaryMode = 0;                                  // carried, not read
    BrelmErrorEstimatorType errorEstimator = GRADIENT_RECOVERY;
    // The run stops before refining once a cycle's global error is at or below this value.
    double errorTolerance = 1e-6;
    double coarseningThreshold = 1e-8;
    int maxRefinementLevel = 10;
    int minRefinementLevel = 0;
    double auxiliaryScale = 1.0;      // carried, not read
    double auxiliaryTolerance = 1e-6; // carried, not read
    // Used both as the validation bound and as the quality controller's repair threshold.
    double minQuality = 0.3;
    bool enableQualityControl = true;
    bool enableCascadingRefinement = true;
    double featureAngle = 30.0; // carried, not read
    bool enableParallel = true;
    int numThreads = 8;
    bool enableGPU = false;
    // Caps the number of cycles; zero or less runs none.
    int maxIterations = 100;
    bool enableAnisotropicRefinement = true;
    double anisotropyThreshold = 10.0;
    bool handleHangingNodes = true;
    bool preserveBoundaries = false;
    bool auxiliaryFlag = false; // carried, not read
    // Called once per finished cycle with a one-line summary.
    std::function<void(const std::string&)> progressCallback;
    // Marks element i when it answers true for (i, 0.0); ends the run when it answers false
    // for (cycle, global error).
    std::function<bool(int, double)> customCriterion;
};

struct BRELM_MESH_EXPORT BrelmAdaptiveRefinementResult {
    bool success = false;
    std::string errorMessage;
    // Counts finished cycles only; a cycle ended by the tolerance check or by a failure is not
    // counted.
    int refinementCycles = 0;
    int auxiliaryCount = 0;
    // The sum of each cycle estimate's elementsToRefine.
    int elementsRefined = 0;
    int elementsCoarsened = 0;
    int nodesAdded = 0;
    int nodesRemoved = 0;
    double initialQuality = 0.0;
    double finalQuality = 0.0;
    double qualityImprovement = 0.0; // percent
    double initialError = 0.0;
    double finalError = 0.0;
    double errorReduction = 0.0; // percent
    double convergenceRate = 0.0;
    double totalTime = 0.0;           // milliseconds
    double averageTimePerCycle = 0.0; // milliseconds
    bool gpuAccelerationUsed = false;
    int threadsUsed = 1;
    double memoryUsageMB = 0.0;
    double sizeReductionFactor = 1.0;
    // Taken from the mesh at the start of the run and again after the loop.
    int finalElementCount = 0;
    int finalNodeCount = 0;
};

struct BRELM_MESH_EXPORT BrelmErrorEstimationResult {
    bool success = false;
    std::string errorMessage;
    // The driver compares this with errorTolerance.
    double globalError = 0.0;
    double auxiliaryMeasure1 = 0.0;
    double auxiliaryMeasure2 = 0.0;
    std::vector<double> elementErrors;
    std::vector<int> elementMarks; // 1 refine, -1 coarsen, 0 keep
    // The driver uses these counts to decide whether to refine and whether to coarsen.
    int elementsToRefine = 0;
    int elementsToCoarsen = 0;
    double meanError = 0.0;
    double maxError = 0.0;
    double minError = 0.0;
    double estimationTime = 0.0; // milliseconds
    bool gpuAccelerationUsed = false;
};

struct BRELM_MESH_EXPORT BrelmAnisotropyAnalysisResult {
    bool isAnisotropic = false;
    std::vector<BrelmVector3D> principalDirections;
    std::vector<double> anisotropyRatios;
    std::vector<BrelmMatrix3x3> anisotropyTensors;
    double averageAnisotropyRatio = 0.0;
    int anisotropicElementCount = 0;
};

struct BRELM_MESH_EXPORT BrelmRefinementStatistics {
    // Totals across every run folded in since the last reset.
    int totalRefinementCycles = 0;
    double totalTime = 0.0;
    int totalElementsRefined = 0;
    int totalElementsCoarsened = 0;
    // A running half-and-half blend of each run's percentage, not a plain mean.
    double averageErrorReduction = 0.0;
    double averageQualityImprovement = 0.0;
    double auxiliaryStatistic = 0.0;
    // Stays at 1.0 until a run that used the GPU sets it.
    double gpuSpeedupFactor = 1.0;
};
