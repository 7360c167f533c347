// BrelmMeshQualityController: metrics, mesh quality, the improvement loop that counts only
// what it changed, statistics, the report, and the monitoring thread.
#include "BrelmMeshQualityController.h"
#include "QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace test_QualityController_cpp {

namespace {

using Metric = BrelmQualityAssessmentMetric;
using quality_test::addElement;
using quality_test::addNode;

// Node ids 0, 1 and 2 sit at distance 1 from each other: the apex height sqrt(0.75) = sqrt(3)/2
// makes both slanted edges unit length. The metric table below measures every value against this
// ideal triangle.
void equilateral(BrelmMesh& mesh)
{
    addNode(mesh, 0, 0, 0, 0);
    addNode(mesh, 1, 1, 0, 0);
    addNode(mesh, 2, 0.5, std::sqrt(0.75), 0);
    addElement(mesh, 0, TRIANGLE, {0, 1, 2});
}

// n x n unit squares, each cut into two right triangles.
void triangleGrid(BrelmMesh& mesh, int n)
{
    // Nodes are numbered row by row from 1 as id = 1 + i + j * (n + 1), giving (n + 1)^2 nodes.
    // For n = 2, the point (2, 1) gets id 1 + 2 + 3 = 6.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            addNode(mesh, 1 + i + j * (n + 1), i, j, 0);
    int id = 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // a is the lower-left corner of cell (i, j), b is to its right, c is above it and d is
            // diagonal. For n = 2 and cell (0, 0) this gives a = 1, b = 2, c = 4 and d = 5. Both
            // triangles share the diagonal a-d, so the grid has 2n^2 elements: 8 for n = 2 and 200
            // for n = 10.
            const int a = 1 + i + j * (n + 1), b = a + 1, c = a + n + 1, d = c + 1;
            addElement(mesh, id++, TRIANGLE, {a, b, d});
            addElement(mesh, id++, TRIANGLE, {a, d, c});
        }
}

template <typename Condition>
bool waitFor(Condition condition)
{
    // Polls at most 2000 times, 5 ms apart, which is about ten seconds. It returns false on
    // timeout, so a waiting ASSERT fails rather than hanging the test.
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(QualityController, MetricsOfOneTriangle)
{
    BrelmMeshQualityController c;
    ASSERT_TRUE(c.initialize());
    BrelmMesh good;
    equilateral(good);
    BrelmMesh flat;
    addNode(flat, 0, 0, 0, 0);
    addNode(flat, 1, 1, 0, 0);
    addNode(flat, 2, 2, 0, 0);
    addElement(flat, 0, TRIANGLE, {0, 1, 2});
    // Each row pairs a metric with its expected value for the equilateral triangle. The collinear
    // triangle is expected to score 0 under every metric. Orthogonality scores 0 even for the
    // ideal triangle.
    const struct {
        Metric metric;
        double equilateral;
    } cases[] = {{Metric::AspectRatio, 1.0},     {Metric::Skewness, 1.0},     {Metric::JacobianDeterminant, 1.0},
                 {Metric::EdgeLengthRatio, 1.0}, {Metric::AngleQuality, 1.0}, {Metric::Orthogonality, 0.0},
                 {Metric::CompositeQuality, 1.0}};
    for (const auto& m : cases) {
        SCOPED_TRACE(BrelmMeshQualityController::qualityAssessmentMetricToString(m.metric));
        const std::vector<double> v = c.assessElementQualities(&good, m.metric);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_NEAR(v[0], m.equilateral, 1e-12);
        EXPECT_EQ(c.assessElementQualities(&flat, m.metric), std::vector<double>{0.0});
    }
    // The VolumeRatio metric throws inside the controller, so stderr is captured to check both
    // messages. The element call gives an empty vector. The overall assessment gives 0 even though
    // AspectRatio alone would succeed, so one failing metric voids the whole result.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(c.assessElementQualities(&good, Metric::VolumeRatio).empty());
    EXPECT_EQ(c.assessOverallMeshQuality(&good, {Metric::AspectRatio, Metric::VolumeRatio}), 0.0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Exception during element quality assessment: BrelmMeshQualityController::"
                          "calculateVolumeRatio() is unsupported"),
              std::string::npos);
    EXPECT_NE(errors.find("Exception during quality assessment: "), std::string::npos);
    // With an empty metric list the test expects 1 for the equilateral triangle, not 0.
    EXPECT_NEAR(c.assessOverallMeshQuality(&good, {}), 1.0, 1e-12);
}

TEST(QualityController, UninitialisedAndNull)
{
    BrelmMeshQualityController c;
    BrelmMesh mesh;
    equilateral(mesh);
    // Before initialize() every entry point refuses the mesh, each in its own way: an empty
    // vector, 0, an error message, an error report or false.
    EXPECT_TRUE(c.assessElementQualities(&mesh, Metric::AspectRatio).empty());
    EXPECT_EQ(c.assessOverallMeshQuality(&mesh, {}), 0.0);
    EXPECT_EQ(c.improveMeshQuality(&mesh, {}).errorMessage, "Invalid mesh or controller not initialized");
    EXPECT_EQ(c.generateQualityReport(&mesh, {}), "Error: Invalid mesh or controller not initialized\n");
    EXPECT_FALSE(c.startRealTimeMonitoring(&mesh, {}));
    // After initialize() a null mesh is still refused, both by the element search and by
    // monitoring.
    ASSERT_TRUE(c.initialize());
    EXPECT_TRUE(c.identifyPoorQualityElements(nullptr, 0.5).empty());
    EXPECT_FALSE(c.startRealTimeMonitoring(nullptr, {}));
}

TEST(QualityController, MeshQualityAveragesCountedValues)
{
    BrelmMeshQualityController c;
    ASSERT_TRUE(c.initialize());
    BrelmMesh grid;
    triangleGrid(grid, 2);
    // Right isosceles triangles: edge ratio 1 / sqrt(2); orthogonality 0 is not counted.
    EXPECT_NEAR(c.assessOverallMeshQuality(&grid, {Metric::AspectRatio, Metric::Orthogonality}), 1 / std::sqrt(2.0),
                1e-12);
    // Every element of the 2 x 2 grid scores between 0.1 and 0.99, so the 0.99 threshold flags all
    // 8 elements and the 0.1 threshold flags none.
    EXPECT_EQ(c.identifyPoorQualityElements(&grid, 0.99).size(), 8u);
    EXPECT_TRUE(c.identifyPoorQualityElements(&grid, 0.1).empty());
}

TEST(QualityController, ImprovementCountsNothingItDidNotDo)
{
    BrelmMeshQualityController c;
    ASSERT_TRUE(c.initialize());
    BrelmMesh grid;
    triangleGrid(grid, 10);
    std::vector<std::string> progress;
    BrelmQualityControlParameters p;
    p.progressCallback = [&progress](const std::string& line) { progress.push_back(line); };
    // The grid holds 200 identical right triangles and the parameters are the defaults. The
    // improvement loop stops after one iteration and reports no repositioned, reconnected or
    // improved elements, so the improvement is exactly 0%.
    const BrelmQualityImprovementResult r = c.improveMeshQuality(&grid, p);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.iterationsPerformed, 1);
    EXPECT_EQ(r.improvementPercentage, 0.0);
    EXPECT_EQ(r.nodesRepositioned, 0);
    EXPECT_EQ(r.elementsReconnected, 0);
    EXPECT_EQ(r.elementsImproved, 0);
    EXPECT_EQ(r.threadsUsed, 8);
    EXPECT_FALSE(r.usedGPU);
    // The ten histogram bins together hold all 200 elements. All the elements have the same
    // quality, so the standard deviation is 0.
    ASSERT_EQ(r.qualityHistogram.size(), 10u);
    int total = 0;
    for (int n : r.qualityHistogram)
        total += n;
    EXPECT_EQ(total, 200);
    EXPECT_NEAR(r.qualityStandardDeviation, 0.0, 1e-12);
    ASSERT_EQ(progress.size(), 1u);
    // rfind with position 0 returns 0 only if the line starts with the given text, so this is a
    // prefix check.
    EXPECT_EQ(progress[0].rfind("Iteration 1: Quality = 0.", 0), 0u) << progress[0];

    // No elements: initial 0 gives no ratio; every iteration runs as nothing can converge.
    BrelmMesh empty;
    addNode(empty, 1, 0, 0, 0);
    p.maxIterations = 7;
    p.progressCallback = nullptr;
    // A single node and no elements: the initial quality is 0, so the loop never converges and
    // runs all 7 iterations. The improvement must stay 0 rather than NaN from 0 / 0.
    const BrelmQualityImprovementResult none = c.improveMeshQuality(&empty, p);
    EXPECT_EQ(none.iterationsPerformed, 7);
    EXPECT_EQ(none.improvementPercentage, 0.0);
    EXPECT_FALSE(std::isnan(none.improvementPercentage));

    // Technique value 9 is outside the known techniques; the test expects the loop still to finish
    // after one iteration.
    p.techniques = {static_cast<BrelmQualityImprovementTechnique>(9)};
    EXPECT_EQ(c.improveMeshQuality(&grid, p).iterationsPerformed, 1);
}

TEST(QualityController, Statistics)
{
    BrelmMeshQualityController c;
    ASSERT_TRUE(c.initialize());
    BrelmMesh grid;
    triangleGrid(grid, 2);
    c.improveMeshQuality(&grid, {});
    EXPECT_EQ(c.getStatistics().totalOperations, 1);
    EXPECT_EQ(c.getStatistics().successRate, 100.0);
    c.setGPUAcceleration(true);
    BrelmQualityControlParameters gpu;
    gpu.useGPU = true;
    // GPU use needs both the controller switch and the parameter. The first operation ran on the
    // CPU and this second one on the GPU, so the GPU usage rate is 1 of 2, which is 50%.
    EXPECT_TRUE(c.improveMeshQuality(&grid, gpu).usedGPU);
    EXPECT_EQ(c.getStatistics().gpuUsageRate, 50.0);
    EXPECT_EQ(c.getStatistics().cpuOnlyRate, 0.0);
    c.resetStatistics();
    EXPECT_EQ(c.getStatistics().totalOperations, 0);
    // With no operations recorded, the test expects the CPU-only rate to read 1.0.
    EXPECT_EQ(c.getStatistics().cpuOnlyRate, 1.0);
}

TEST(QualityController, Report)
{
    BrelmMeshQualityController c;
    ASSERT_TRUE(c.initialize());
    BrelmMesh mesh;
    equilateral(mesh);
    BrelmQualityControlParameters p;
    p.assessmentMetrics = {Metric::AspectRatio, Metric::VolumeRatio};
    p.enableRealTimeMonitoring = true;
    // The failing VolumeRatio metric writes to stderr, which is captured and dropped. The expected
    // report has an Aspect Ratio section only. enableRealTimeMonitoring adds the final performance
    // recommendation.
    testing::internal::CaptureStderr();
    const std::string report = c.generateQualityReport(&mesh, p);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, "=== Mesh Quality Control Report ===\n\n"
                      "Mesh Information:\n  Elements: 1\n  Nodes: 3\n\n"
                      "Quality Assessment:\n  Aspect Ratio:\n    Min: 1.0000\n    Max: 1.0000\n    Avg: 1.0000\n\n"
                      "Quality Analysis:\n  Poor quality elements: 0 (0.0%)\n\n"
                      "Recommendations:\n  - Mesh quality is acceptable\n  - Consider quality monitoring during simulation\n\n"
                      "Performance Recommendations:\n  - Real-time monitoring recommended for critical applications\n");
    EXPECT_EQ(BrelmMeshQualityController::qualityControlStrategyToString(BrelmQualityControlStrategy::RealTime),
              "Real-time");
    // Value 6 is past the last technique, so its name falls back to "Unknown".
    EXPECT_EQ(BrelmMeshQualityController::qualityImprovementTechniqueToString(
                  static_cast<BrelmQualityImprovementTechnique>(6)),
              "Unknown");
}

TEST(QualityController, MonitoringKeepsAHundredEntries)
{
    BrelmMeshQualityController c;
    ASSERT_TRUE(c.initialize());
    BrelmMesh grid;
    triangleGrid(grid, 2);
    BrelmQualityControlParameters p;
    // An interval of 0.5 ms fills 100 samples quickly. The 0.99 threshold marks all 8 elements of
    // the 2 x 2 grid as poor.
    p.monitoringInterval = 0.0005;
    p.qualityThreshold = 0.99;
    ASSERT_TRUE(c.startRealTimeMonitoring(&grid, p));
    EXPECT_FALSE(c.startRealTimeMonitoring(&grid, p)) << "a second start is refused";
    // Waits until the history holds at least 100 entries, then samples 20 ms longer. The history
    // must still hold exactly 100, so older entries are dropped.
    ASSERT_TRUE(waitFor([&] { return c.getCurrentQualityData().qualityHistory.size() >= 100; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.stopRealTimeMonitoring();
    const BrelmRealTimeQualityData data = c.getCurrentQualityData();
    EXPECT_EQ(data.qualityHistory.size(), 100u);
    EXPECT_EQ(data.totalElements, 8);
    EXPECT_EQ(data.poorElementCount, 8);
    EXPECT_GT(data.averageQuality, 0.0);
    // Stopped means joined: the snapshot no longer changes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(c.getCurrentQualityData().qualityHistory, data.qualityHistory);
    // A second stop on an already stopped monitor is expected to return without blocking.
    c.stopRealTimeMonitoring();

    // A new start on another mesh works; a mesh without elements repeats the last average.
    BrelmMesh empty;
    addNode(empty, 1, 0, 0, 0);
    p.monitoringInterval = 0.001;
    // Monitoring can start again after a stop. On the element-less mesh the totals stay at the
    // grid's 8 elements, and each new history entry repeats the last average. shutdown() ends the
    // monitoring thread before the data is read.
    ASSERT_TRUE(c.startRealTimeMonitoring(&empty, p));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    c.shutdown();
    const BrelmRealTimeQualityData after = c.getCurrentQualityData();
    EXPECT_EQ(after.totalElements, 8);
    EXPECT_EQ(after.qualityHistory.back(), data.averageQuality);
}

TEST(QualityController, StopWakesALongPause)
{
    BrelmMeshQualityController c;
    ASSERT_TRUE(c.initialize());
    BrelmMesh grid;
    triangleGrid(grid, 1);
    BrelmQualityControlParameters p;
    // The first sample arrives right away (waitFor sees one entry) before a 30 s pause. Stopping
    // must wake that pause well within 5 s, and no second sample may be taken.
    p.monitoringInterval = 30.0;
    ASSERT_TRUE(c.startRealTimeMonitoring(&grid, p));
    ASSERT_TRUE(waitFor([&] { return !c.getCurrentQualityData().qualityHistory.empty(); }));
    const auto before = std::chrono::steady_clock::now();
    c.stopRealTimeMonitoring();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(c.getCurrentQualityData().qualityHistory.size(), 1u);
}

} // namespace

} // namespace test_QualityController_cpp
