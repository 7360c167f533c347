// Refinement records, display texts, the report and the running statistics.

#include "BrelmAdaptiveMeshRefinement.h"

#include <gtest/gtest.h>

#include <string>

namespace test_BrelmAdaptiveRefinementRecords_cpp {

// Pins every default of the parameter record, the numeric limits, the switches and the two
// callables.
TEST(BrelmAdaptiveRefinementRecords, ParameterDefaults)
{
    const BrelmAdaptiveRefinementParameters p;
    EXPECT_EQ(p.criteriaType, FEATURE_BASED);
    EXPECT_EQ(p.refinementStrategy, ADAPTIVE_ISOTROPIC);
    EXPECT_EQ(p.coarseningStrategy, BALANCED);
    EXPECT_EQ(p.auxiliaryMode, 0);
    EXPECT_EQ(p.errorEstimator, GRADIENT_RECOVERY);
    EXPECT_DOUBLE_EQ(p.errorTolerance, 1e-6);
    EXPECT_DOUBLE_EQ(p.coarseningThreshold, 1e-8);
    EXPECT_EQ(p.maxRefinementLevel, 10);
    EXPECT_EQ(p.minRefinementLevel, 0);
    EXPECT_DOUBLE_EQ(p.auxiliaryScale, 1.0);
    EXPECT_DOUBLE_EQ(p.auxiliaryTolerance, 1e-6);
    EXPECT_DOUBLE_EQ(p.minQuality, 0.3);
    EXPECT_TRUE(p.enableQualityControl);
    EXPECT_TRUE(p.enableCascadingRefinement);
    EXPECT_DOUBLE_EQ(p.featureAngle, 30.0);
    EXPECT_TRUE(p.enableParallel);
    EXPECT_EQ(p.numThreads, 8);
    EXPECT_FALSE(p.enableGPU);
    EXPECT_EQ(p.maxIterations, 100);
    EXPECT_TRUE(p.enableAnisotropicRefinement);
    EXPECT_DOUBLE_EQ(p.anisotropyThreshold, 10.0);
    EXPECT_TRUE(p.handleHangingNodes);
    EXPECT_FALSE(p.preserveBoundaries);
    EXPECT_FALSE(p.auxiliaryFlag);
    // Both callables start empty, and an empty callable converts to false.
    EXPECT_FALSE(p.progressCallback);
    EXPECT_FALSE(p.customCriterion);
}

// In the default records every count and measure is zero, except that a result reports one thread
// and a size reduction factor of 1, and the statistics a GPU speed-up of 1.
TEST(BrelmAdaptiveRefinementRecords, ResultEstimateAnalysisAndStatisticsDefaults)
{
    const BrelmAdaptiveRefinementResult r;
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.errorMessage.empty());
    EXPECT_EQ(r.refinementCycles + r.auxiliaryCount + r.elementsRefined + r.elementsCoarsened + r.nodesAdded +
                  r.nodesRemoved + r.finalElementCount + r.finalNodeCount,
              0);
    EXPECT_EQ(r.initialQuality + r.finalQuality + r.qualityImprovement + r.initialError + r.finalError +
                  r.errorReduction + r.convergenceRate + r.totalTime + r.averageTimePerCycle + r.memoryUsageMB,
              0.0);
    EXPECT_FALSE(r.gpuAccelerationUsed);
    EXPECT_EQ(r.threadsUsed, 1);
    EXPECT_DOUBLE_EQ(r.sizeReductionFactor, 1.0);

    const BrelmErrorEstimationResult e;
    EXPECT_FALSE(e.success);
    EXPECT_FALSE(e.gpuAccelerationUsed);
    EXPECT_TRUE(e.elementErrors.empty() && e.elementMarks.empty() && e.errorMessage.empty());
    // minError defaults to 0 in the record, while estimateError starts it at the largest double.
    EXPECT_EQ(e.globalError + e.meanError + e.maxError + e.minError + e.estimationTime, 0.0);

    const BrelmAnisotropyAnalysisResult a;
    EXPECT_FALSE(a.isAnisotropic);
    EXPECT_TRUE(a.principalDirections.empty() && a.anisotropyRatios.empty() && a.anisotropyTensors.empty());
    EXPECT_EQ(a.anisotropicElementCount, 0);

    const BrelmRefinementStatistics s;
    EXPECT_EQ(s.totalRefinementCycles + s.totalElementsRefined + s.totalElementsCoarsened, 0);
    EXPECT_EQ(s.totalTime + s.averageErrorReduction + s.averageQualityImprovement + s.auxiliaryStatistic, 0.0);
    EXPECT_DOUBLE_EQ(s.gpuSpeedupFactor, 1.0);
}

// Copying the parameters copies the callables together with their captured state.
TEST(BrelmAdaptiveRefinementRecords, CopiedParametersCallTheirOwnCallables)
{
    int calls = 0;
    BrelmAdaptiveRefinementParameters p;
    // calls is captured by value into a mutable lambda, so each copy counts its own calls from 0
    // and returns false from its second call on.
    p.customCriterion = [calls](int, double) mutable { return ++calls < 2; };
    p.progressCallback = [&calls](const std::string&) { ++calls; };
    BrelmAdaptiveRefinementParameters copy = p;
    // Each record holds its own criterion state: the copy's first call is its own first call.
    EXPECT_TRUE(p.customCriterion(0, 0.0));
    EXPECT_TRUE(copy.customCriterion(0, 0.0));
    // The copy's second call returns false, while p has been called only once.
    EXPECT_FALSE(copy.customCriterion(0, 0.0));
    copy.progressCallback("x");
    // Only the progress callback, which captures by reference, changed the outer counter.
    EXPECT_EQ(calls, 1);

    // Copies of empty callables stay empty.
    const BrelmAdaptiveRefinementParameters empty;
    const BrelmAdaptiveRefinementParameters emptyCopy = empty;
    EXPECT_FALSE(emptyCopy.customCriterion);
    EXPECT_FALSE(emptyCopy.progressCallback);
}

// Values 0 to 5 name each criteria type and strategy; coarsening has names only for 0 to 4, and
// any other value, -1 included, gives "Unknown".
TEST(BrelmAdaptiveRefinementRecords, DisplayTexts)
{
    struct Case {
        int value;
        const char* criteria;
        const char* strategy;
        const char* coarsening;
    };
    const Case cases[] = {
        {0, "Error-driven", "Isotropic", "Aggressive"},
        {1, "Feature-based", "Anisotropic", "Conservative"},
        {2, "Gradient-based", "Adaptive Isotropic", "Balanced"},
        {3, "Physics-based", "Adaptive Anisotropic", "Feature-preserving"},
        {4, "Hybrid", "Hierarchical", "Error-controlled"},
        {5, "User-defined", "Patch-based", "Unknown"},
        {6, "Unknown", "Unknown", "Unknown"},
        {-1, "Unknown", "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(BrelmAdaptiveMeshRefinement::refinementCriteriaTypeToString(
                      static_cast<BrelmRefinementCriteriaType>(c.value)),
                  c.criteria);
        EXPECT_EQ(BrelmAdaptiveMeshRefinement::refinementStrategyToString(static_cast<BrelmRefinementStrategy>(c.value)),
                  c.strategy);
        EXPECT_EQ(BrelmAdaptiveMeshRefinement::coarseningStrategyToString(static_cast<BrelmCoarseningStrategy>(c.value)),
                  c.coarsening);
    }
}

TEST(BrelmAdaptiveRefinementReport, FailedRunShowsTheErrorLineOnly)
{
    BrelmAdaptiveMeshRefinement refiner;
    // A default result has success false, so the report holds the header, a blank line, the status
    // and an Error line, even for an empty message, and nothing else.
    EXPECT_EQ(refiner.generateRefinementReport(BrelmAdaptiveRefinementResult()),
              "=== Adaptive Mesh Refinement Report ===\n\nStatus: Failed\nError: \n");
    BrelmAdaptiveRefinementResult failed;
    failed.errorMessage = "Element refinement failed";
    EXPECT_EQ(refiner.generateRefinementReport(failed),
              "=== Adaptive Mesh Refinement Report ===\n\nStatus: Failed\nError: Element refinement failed\n");
}

// Fixes the full success layout: quality to four decimals, percentages to two, errors in exponent
// form with two decimals, and times and memory to one decimal.
TEST(BrelmAdaptiveRefinementReport, SuccessfulRunFullText)
{
    BrelmAdaptiveRefinementResult r;
    r.success = true;
    r.refinementCycles = 3;
    r.elementsRefined = 12;
    r.elementsCoarsened = 2;
    r.initialQuality = 0.5;
    r.finalQuality = 0.5625;
    r.qualityImprovement = 12.5;
    r.initialError = 0.000123;
    r.finalError = 4.5e-5;
    r.errorReduction = 63.41463;
    r.totalTime = 15.0;
    r.averageTimePerCycle = 5.0;
    r.gpuAccelerationUsed = true;
    r.threadsUsed = 8;
    // At one decimal 1.25 is printed as 1.2, as the expected text shows.
    r.memoryUsageMB = 1.25;
    r.finalElementCount = 40;
    // Nodes added and removed, the convergence rate and the size reduction factor keep their
    // defaults and print as 0, 0, 0.00e+00 and 1.00.
    r.finalNodeCount = 18;
    BrelmAdaptiveMeshRefinement refiner;
    EXPECT_EQ(refiner.generateRefinementReport(r),
              "=== Adaptive Mesh Refinement Report ===\n"
              "\n"
              "Status: Success\n"
              "Refinement Statistics:\n"
              "  Refinement cycles: 3\n"
              "  Elements refined: 12\n"
              "  Elements coarsened: 2\n"
              "  Nodes added: 0\n"
              "  Nodes removed: 0\n"
              "\n"
              "Quality Metrics:\n"
              "  Initial quality: 0.5000\n"
              "  Final quality: 0.5625\n"
              "  Quality improvement: 12.50%\n"
              "\n"
              "Error Metrics:\n"
              "  Initial error: 1.23e-04\n"
              "  Final error: 4.50e-05\n"
              "  Error reduction: 63.41%\n"
              "  Convergence rate: 0.00e+00\n"
              "\n"
              "Performance Metrics:\n"
              "  Total time: 15.0 ms\n"
              "  Average time per cycle: 5.0 ms\n"
              "  GPU acceleration: Yes\n"
              "  Threads used: 8\n"
              "  Memory usage: 1.2 MB\n"
              "\n"
              "Mesh Size Metrics:\n"
              "  Final elements: 40\n"
              "  Final nodes: 18\n"
              "  Size reduction factor: 1.00\n");
}

} // namespace test_BrelmAdaptiveRefinementRecords_cpp
