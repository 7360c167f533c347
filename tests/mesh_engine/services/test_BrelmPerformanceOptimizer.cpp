/*
 * Tests the performance-optimizer service: naming and formatting helpers, sessions with their
 * metrics and bounded history, named timers, pooled allocations with leak and foreign-pointer
 * tracking, a size-limited result cache, thread and strategy tuning, bottleneck analysis with
 * recommendations, configuration files and text reports. Metrics count only while a session is
 * open, and starting a session ends any open session and clears running timers. The private
 * helpers are reached through BrelmPerformanceOptimizerTestAccess. Several tests write files into
 * the working directory and read them back through ovra_test helpers. getBrelmPerformanceOptimizer
 * returns a process-wide instance, so checks against it are made relative to its state before the
 * test.
 */
#include "BrelmPerformanceFormat.h"
#include "BrelmPerformanceOptimizer.h"

#include "BrelmMesh.h"

#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Reaches the private policies and statistics helpers that no public operation calls.
struct BrelmPerformanceOptimizerTestAccess
{
    // These forwarders compile only because the optimizer grants this struct access to its private
    // members. They add no logic of their own.
    static double percentile(const BrelmPerformanceOptimizer& o, const std::vector<double>& v, double p)
    {
        return o.calculatePercentile(v, p);
    }
    static double average(const BrelmPerformanceOptimizer& o, const std::vector<double>& v)
    {
        return o.calculateAverage(v);
    }
    static double deviation(const BrelmPerformanceOptimizer& o, const std::vector<double>& v)
    {
        return o.calculateStandardDeviation(v);
    }
    static int optimalThreads(const BrelmPerformanceOptimizer& o) { return o.calculateOptimalThreadCount(); }
    static void adjustCaching(BrelmPerformanceOptimizer& o) { o.adjustCachingPolicy(); }
    static void adaptStrategy(BrelmPerformanceOptimizer& o) { o.adaptOptimizationStrategy(); }
    static std::uint64_t maxCacheSize(const BrelmPerformanceOptimizer& o) { return o.m_maxCacheSize; }
    // Writes CPU and wall time directly, so optimizeThreadAllocation sees a chosen utilisation of
    // cpu / wall.
    static void setUtilisation(BrelmPerformanceOptimizer& o, double cpu, double wall)
    {
        o.m_currentStats.cpuTimeUser = cpu;
        o.m_currentStats.wallClockTime = wall;
    }
};

namespace test_BrelmPerformanceOptimizer_cpp {

namespace {

using Access = BrelmPerformanceOptimizerTestAccess;

int hardwareThreads()
{
    // hardware_concurrency may return 0, which is why the tests compare against std::max(h, 1)
    // where that matters.
    return static_cast<int>(std::thread::hardware_concurrency());
}

bool logContains(const BrelmPerformanceOptimizer& o, const std::string& text)
{
    for (const std::string& entry : o.getOptimizationLog()) {
        if (entry == text)
            return true;
    }
    return false;
}

// Splits on '\n'. A final newline adds no empty entry, but blank lines in the middle are kept as
// empty strings.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            result.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        result.push_back(current);
    return result;
}

TEST(BrelmPerformanceNames, DisplayNamesOfStrategiesAndMetrics)
{
    // Values outside the enumeration, whether above or below it, are named "Unknown".
    const std::vector<std::pair<int, std::string>> strategies = {
        {0, "Memory First"}, {1, "Speed First"}, {2, "Balanced"},
        {3, "Low Power"},    {4, "High Throughput"}, {7, "Unknown"}, {-1, "Unknown"}};
    for (const auto& c : strategies)
        EXPECT_EQ(brelmOptimizationStrategyToString(static_cast<BrelmOptimizationStrategy>(c.first)), c.second);

    const std::vector<std::pair<int, std::string>> metrics = {
        {0, "CPU Usage"}, {1, "Memory Usage"}, {2, "Cache Hit Rate"}, {3, "I/O Operations"},
        {4, "Boolean Operation Time"}, {5, "Mesh Generation Time"}, {6, "Validation Time"},
        {7, "Memory Allocation Count"}, {8, "Geometry Complexity"}, {9, "Thread Utilization"},
        {10, "Unknown Metric"}};
    for (const auto& c : metrics)
        EXPECT_EQ(brelmPerformanceMetricToString(static_cast<BrelmPerformanceMetric>(c.first)), c.second);
}

TEST(BrelmPerformanceFormat, MemorySizes)
{
    // Sizes are divided by 1024 and printed with two decimals. TB is the largest unit, so 3 << 50
    // bytes = 3 × 1024 TB appears as 3072.00 TB.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0.00 B"}, {1023, "1023.00 B"}, {1536, "1.50 KB"}, {1048576, "1.00 MB"},
        {104857600, "100.00 MB"}, {3ULL << 50, "3072.00 TB"}};
    for (const auto& c : cases)
        EXPECT_EQ(brelm_perf::formatMemorySize(c.first), c.second) << c.first;
}

TEST(BrelmPerformanceFormat, TimesAndPercentages)
{
    // 59.999 s rounds to "60.00 s" because the minutes form starts only at 60.0. 125.7 s gives "2m
    // 5s" with the fraction dropped. 7384 s = 2 h 3 m 4 s gives "2h 3m", showing hours and minutes
    // only.
    const std::vector<std::pair<double, std::string>> times = {
        {0.0, "0 \xce\xbcs"}, {0.0005, "500 \xce\xbcs"}, {0.012, "12 ms"}, {1.5, "1.50 s"},
        {59.999, "60.00 s"}, {60.0, "1m 0s"}, {125.7, "2m 5s"}, {7384.0, "2h 3m"}};
    for (const auto& c : times)
        EXPECT_EQ(brelm_perf::formatTime(c.first), c.second) << c.first;

    // The ratio is multiplied by 100 and printed with one decimal.
    EXPECT_EQ(brelm_perf::formatPercentage(0.853), "85.3%");
    EXPECT_EQ(brelm_perf::formatPercentage(0.0), "0.0%");
    EXPECT_EQ(brelm_perf::formatPercentage(0.7), "70.0%");
}

TEST(BrelmPerformanceSessions, RestartingEndsThePreviousSession)
{
    BrelmPerformanceOptimizer o;
    o.enableVerboseLogging(true);
    // Ending a session that was never started reports false.
    EXPECT_FALSE(o.endPerformanceSession());
    EXPECT_TRUE(o.startPerformanceSession("first"));
    // The second start ends the first session, whose record goes into the history and raises its
    // size to 1.
    EXPECT_TRUE(o.startPerformanceSession("second"));
    EXPECT_EQ(o.getHistoricalStatistics(10).size(), 1u);
    EXPECT_TRUE(logContains(o, "Warning: Starting new session while previous session is active"));
    EXPECT_TRUE(logContains(o, "Performance session started: second"));
    EXPECT_TRUE(o.endPerformanceSession());
    EXPECT_FALSE(o.endPerformanceSession());
    EXPECT_EQ(o.getHistoricalStatistics(10).size(), 2u);
    // The ended session's record stays current until the next start.
    EXPECT_EQ(o.getCurrentStatistics().maxThreadsUsed, o.getThreadCount());
    EXPECT_GT(o.getCurrentStatistics().currentMemoryUsage, 0u); // resident size of the process
}

TEST(BrelmPerformanceSessions, MetricsAreIgnoredOutsideASession)
{
    BrelmPerformanceOptimizer o;
    o.enableVerboseLogging(true);
    o.recordMetric(BrelmPerformanceMetric::CPU_USAGE, 2.0);
    // Outside a session the metric is neither added nor logged, even with verbose logging on.
    EXPECT_EQ(o.getCurrentStatistics().cpuTimeUser, 0.0);
    EXPECT_TRUE(o.getOptimizationLog().empty());

    o.startPerformanceSession("s");
    o.recordMetric(BrelmPerformanceMetric::CPU_USAGE, 1.5);
    o.recordMetric(BrelmPerformanceMetric::CPU_USAGE, 0.5);
    o.recordMetric(BrelmPerformanceMetric::BOOLEAN_OPERATION_TIME, 1.0);
    o.recordMetric(BrelmPerformanceMetric::BOOLEAN_OPERATION_TIME, 2.0);
    o.recordMetric(BrelmPerformanceMetric::MESH_GENERATION_TIME, 4.0);
    o.recordMetric(BrelmPerformanceMetric::MEMORY_USAGE, 5000.7);
    o.recordMetric(BrelmPerformanceMetric::MEMORY_USAGE, 3000.0);
    o.recordMetric(BrelmPerformanceMetric::CACHE_HIT_RATE, 0.4);
    o.recordMetric(BrelmPerformanceMetric::IO_OPERATIONS, 9.0);
    const BrelmPerformanceStatistics& s = o.getCurrentStatistics();
    // CPU usage accumulates: 1.5 + 0.5 = 2.0.
    EXPECT_DOUBLE_EQ(s.cpuTimeUser, 2.0);
    EXPECT_EQ(s.booleanOperationCount, 2);
    // Boolean operation times are counted and averaged: (1.0 + 2.0) / 2 = 1.5.
    EXPECT_DOUBLE_EQ(s.averageBooleanTime, 1.5);
    EXPECT_EQ(s.meshGenerationCount, 1);
    EXPECT_DOUBLE_EQ(s.averageMeshGenerationTime, 4.0);
    // Memory samples update the peak with the largest value, truncated to an integer (5000.7
    // becomes 5000), and set the current usage to the last value.
    EXPECT_EQ(s.peakMemoryUsage, 5000u);
    EXPECT_EQ(s.currentMemoryUsage, 3000u);
    EXPECT_DOUBLE_EQ(s.cacheHitRatio, 0.4);
    // Logged metric values use six decimals.
    EXPECT_TRUE(logContains(o, "Metric recorded: CPU Usage = 1.500000"));
    EXPECT_TRUE(logContains(o, "Metric recorded: I/O Operations = 9.000000"));
}

TEST(BrelmPerformanceSessions, HistoryKeepsTheLastHundredOldestFirst)
{
    BrelmPerformanceOptimizer o;
    // 101 sessions record CPU values 0 to 100. The history holds 100, so only the first session,
    // with value 0, is dropped.
    for (int i = 0; i < 101; ++i) {
        o.startPerformanceSession("run");
        o.recordMetric(BrelmPerformanceMetric::CPU_USAGE, i);
        o.endPerformanceSession();
    }
    // Asking for 0 entries gives an empty list.
    EXPECT_TRUE(o.getHistoricalStatistics(0).empty());
    const auto all = o.getHistoricalStatistics(1000);
    ASSERT_EQ(all.size(), 100u);
    EXPECT_EQ(all.front().cpuTimeUser, 1.0);
    EXPECT_EQ(all.back().cpuTimeUser, 100.0);
    const auto lastTwo = o.getHistoricalStatistics(2);
    ASSERT_EQ(lastTwo.size(), 2u);
    // The last n entries are returned oldest first, so of the last two, the first has value 99.
    EXPECT_EQ(lastTwo[0].cpuTimeUser, 99.0);
}

TEST(BrelmPerformanceTimers, SessionStartRemovesRunningTimers)
{
    BrelmPerformanceOptimizer o;
    o.enableVerboseLogging(true);
    o.startTimer("t");
    // endTimer returns the elapsed seconds and removes the timer, so a second end of the same name
    // returns 0.
    EXPECT_GE(o.endTimer("t"), 0.0);
    EXPECT_EQ(o.endTimer("t"), 0.0);
    o.startTimer("before");
    o.startPerformanceSession("s");
    // Starting a session discarded the running timer, so ending it finds nothing and logs a
    // warning.
    EXPECT_EQ(o.endTimer("before"), 0.0);
    EXPECT_TRUE(logContains(o, "Warning: Timer not found: before"));
}

TEST(BrelmPerformanceMemory, ForeignPointerIsCountedNotFreed)
{
    BrelmPerformanceOptimizer o;
    int* foreign = new int(42);
    int onStack = 7;
    o.deallocateToPool(BrelmMemoryPoolType::GENERAL, foreign);
    o.deallocateToPool(BrelmMemoryPoolType::GENERAL, &onStack);
    // Three calls are made, but the null pointer is not counted, so 2 unknown deallocations are
    // recorded.
    o.deallocateToPool(BrelmMemoryPoolType::GENERAL, nullptr);
    EXPECT_EQ(o.getUnknownDeallocationCount(), 2u);
    // Pointers the service did not hand out are counted separately and are neither freed nor
    // included in totalDeallocations.
    EXPECT_EQ(o.getCurrentStatistics().totalDeallocations, 0u);
    // Still ours to use and release.
    EXPECT_EQ(*foreign, 42);
    *foreign = 43;
    delete foreign;
}

TEST(BrelmPerformanceMemory, TracksBlocksItHandsOut)
{
    BrelmPerformanceOptimizer o;
    void* a = o.allocateFromPool(BrelmMemoryPoolType::GENERAL, 100);
    void* b = o.allocateFromPool(BrelmMemoryPoolType::LARGE_BLOCKS, 50);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Usage is the sum of the requested sizes across pools: 100 + 50 = 150.
    EXPECT_EQ(o.getMemoryUsage(), 150u);
    EXPECT_EQ(o.getPeakMemoryUsage(), 150u);
    ASSERT_EQ(o.detectMemoryLeaks().size(), 1u);
    // Leak detection produces one message that counts the unreleased blocks, not one message per
    // block.
    EXPECT_EQ(o.detectMemoryLeaks()[0], "Memory leak detected: 2 unreleased allocations");

    o.deallocateToPool(BrelmMemoryPoolType::GENERAL, a);
    EXPECT_EQ(o.getMemoryUsage(), 50u);
    // Releasing lowers the current usage to 50, while the peak keeps its high mark of 150.
    EXPECT_EQ(o.getPeakMemoryUsage(), 150u);
    EXPECT_EQ(o.getCurrentStatistics().totalDeallocations, 1u);

    // reset forgets the figures, but the block is still one this service may release.
    o.reset();
    EXPECT_EQ(o.getMemoryUsage(), 0u);
    o.deallocateToPool(BrelmMemoryPoolType::GENERAL, b);
    EXPECT_EQ(o.getUnknownDeallocationCount(), 0u);
    // After reset the service still recognises block b, so it is not counted as foreign, and usage
    // stays at 0 rather than dropping below it.
    EXPECT_EQ(o.getMemoryUsage(), 0u);
}

TEST(BrelmPerformanceMemory, ProcessWideFreeFunctions)
{
    // This instance is shared by the whole process, so the checks are made against its usage
    // before the test.
    BrelmPerformanceOptimizer& o = getBrelmPerformanceOptimizer();
    const std::uint64_t before = o.getMemoryUsage();
    void* block = brelmAllocate(64, BrelmMemoryPoolType::MESH_OPERATIONS);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(o.getMemoryUsage(), before + 64);
    brelmDeallocate(block, BrelmMemoryPoolType::MESH_OPERATIONS);
    EXPECT_EQ(o.getMemoryUsage(), before);
    brelmStartTimer("x");
    EXPECT_GE(brelmEndTimer("x"), 0.0);
    EXPECT_EQ(brelmEndTimer("x"), 0.0);
}

TEST(BrelmPerformanceMemory, PoolsAndTheMemoryReport)
{
    BrelmPerformanceOptimizer o;
    o.enableVerboseLogging(true);
    EXPECT_TRUE(o.initializeMemoryPool(BrelmMemoryPoolType::QUALITY_ANALYSIS, BrelmMemoryPoolConfig()));
    // The pool type is logged as its number and the default configuration is 1 MB.
    EXPECT_TRUE(logContains(o, "Memory pool initialized: Type=3 Size=1.00 MB"));
    // Reserved blocks are not tracked figures.
    EXPECT_EQ(o.getMemoryUsage(), 0u);

    o.generateMemoryReport("memory.txt");
    std::string expected = "Brelm Memory Usage Report\n" + std::string(22, '=') + "\n\n"
                           "Current Memory Usage: 0.00 B\nPeak Memory Usage: 0.00 B\n"
                           "Memory Efficiency: 0.0%\n\nMemory Pools:\n";
    // The report lists pool types 0 to 4, each with the default configuration.
    for (int t = 0; t <= 4; ++t) {
        expected += "Pool Type " + std::to_string(t) + ":\n  Initial Size: 1.00 MB\n  Max Size: 100.00 MB\n"
                    "  Block Size: 64 bytes\n  Growth Factor: 2\n\n";
    }
    // With a peak of 0 the efficiency is shown as 0.0%, and with no tracked blocks no leaks are
    // reported.
    expected += "No memory leaks detected.\n";
    EXPECT_EQ(ovra_test::ReadFile("memory.txt"), expected);
    EXPECT_TRUE(logContains(o, "Memory report generated: memory.txt"));
}

TEST(BrelmPerformanceCache, EvictsTheFirstHalfInKeyOrder)
{
    BrelmPerformanceOptimizer o;
    // Caps the cache at 100 bytes; the name argument is not checked by any test here.
    o.setCachingStrategy("small", 100);
    const std::vector<char> data(60, 'x');
    o.cacheGeometryResult("K1", data.data(), 60);
    o.cacheGeometryResult("K2", data.data(), 60);
    o.cacheGeometryResult("K3", data.data(), 10);
    EXPECT_EQ(o.getCacheSize(), 130u); // never more than two entries before an insertion
    o.cacheGeometryResult("K4", data.data(), 10);
    // Inserting K4 evicts the first half of the three entries in key order, 3/2 = 1 entry (K1),
    // leaving K2 + K3 + K4 = 60 + 10 + 10 = 80.
    EXPECT_EQ(o.getCacheSize(), 80u);
    EXPECT_EQ(o.getCachedGeometryResult("K1"), nullptr);
    EXPECT_NE(o.getCachedGeometryResult("K2"), nullptr);

    // A second insertion replaces the copy.
    const char replacement[] = "abc";
    o.cacheGeometryResult("K2", replacement, 4);
    // Replacing K2's 60 bytes with 4 gives 80 − 60 + 4 = 24, and the cache returns the new copy.
    EXPECT_EQ(o.getCacheSize(), 24u);
    EXPECT_STREQ(static_cast<const char*>(o.getCachedGeometryResult("K2")), "abc");
}

TEST(BrelmPerformanceCache, HitRatioAndClearing)
{
    BrelmPerformanceOptimizer o;
    EXPECT_EQ(o.getCacheHitRatio(), 0.0);
    const int value = 5;
    o.cacheGeometryResult("face:1", &value, sizeof value);
    o.cacheGeometryResult("face:2", &value, sizeof value);
    o.cacheGeometryResult("edge:1", &value, sizeof value);
    EXPECT_NE(o.getCachedGeometryResult("face:1"), nullptr);
    EXPECT_EQ(o.getCachedGeometryResult("a"), nullptr);
    EXPECT_EQ(o.getCachedGeometryResult("b"), nullptr);
    EXPECT_EQ(o.getCachedGeometryResult("c"), nullptr);
    // One hit and three misses give 1 / 4 = 0.25.
    EXPECT_DOUBLE_EQ(o.getCacheHitRatio(), 0.25);

    // Removes the two keys containing "face" and leaves "edge:1".
    o.clearCacheByPattern("face");
    EXPECT_EQ(o.getCacheSize(), sizeof value);
    // An empty pattern removes every entry.
    o.clearCacheByPattern("");
    EXPECT_EQ(o.getCacheSize(), 0u);

    o.cacheGeometryResult("k", &value, sizeof value);
    o.clearCache();
    EXPECT_EQ(o.getCacheSize(), 0u);
    // clearCache empties the entries but keeps the hit and miss counts; only reset clears them.
    EXPECT_DOUBLE_EQ(o.getCacheHitRatio(), 0.25);
    o.reset();
    EXPECT_EQ(o.getCacheHitRatio(), 0.0);
}

TEST(BrelmPerformanceTuning, ThreadCountAndStrategies)
{
    const int h = hardwareThreads();
    BrelmPerformanceOptimizer o;
    // The default thread count is the hardware count, raised to at least 1.
    EXPECT_EQ(o.getThreadCount(), std::max(h, 1));
    o.setThreadCount(0);
    EXPECT_EQ(o.getThreadCount(), 1);
    o.setThreadCount(1000);
    // setThreadCount clamps to the range from 1 to twice the hardware count.
    EXPECT_EQ(o.getThreadCount(), std::max(2 * h, 1));

    o.setThreadCount(1);
    o.setOptimizationStrategy(BrelmOptimizationStrategy::MEMORY_FIRST);
    // MEMORY_FIRST keeps the thread count and sets the cache limit to 50 × 1048576 bytes.
    EXPECT_EQ(o.getThreadCount(), 1);
    EXPECT_EQ(Access::maxCacheSize(o), 52428800u);
    o.setOptimizationStrategy(BrelmOptimizationStrategy::SPEED_FIRST);
    // SPEED_FIRST uses the hardware thread count and a cache limit of 200 × 1048576 bytes.
    EXPECT_EQ(o.getThreadCount(), std::max(1, h));
    EXPECT_EQ(Access::maxCacheSize(o), 209715200u);
    o.setOptimizationStrategy(BrelmOptimizationStrategy::LOW_POWER);
    // LOW_POWER turns parallel processing off; HIGH_THROUGHPUT turns it back on and uses twice the
    // hardware count.
    EXPECT_FALSE(o.isParallelProcessingEnabled());
    o.setOptimizationStrategy(BrelmOptimizationStrategy::HIGH_THROUGHPUT);
    EXPECT_TRUE(o.isParallelProcessingEnabled());
    EXPECT_EQ(o.getThreadCount(), 2 * h);
    EXPECT_EQ(o.getOptimizationStrategy(), BrelmOptimizationStrategy::HIGH_THROUGHPUT);

    // No GPU is available, so the request is refused and the flag stays off.
    EXPECT_FALSE(o.enableGPUAcceleration(true));
    EXPECT_FALSE(o.isGPUAccelerationEnabled());
    EXPECT_FALSE(o.isGPUAvailable());
}

TEST(BrelmPerformanceTuning, ThreadAllocationFollowsUtilisation)
{
    const int h = hardwareThreads();
    BrelmPerformanceOptimizer o;
    o.setThreadCount(2);
    Access::setUtilisation(o, 0.95, 1.0);
    o.optimizeThreadAllocation();
    // At a utilisation of 0.95 the count drops by one, from 2 to 1.
    EXPECT_EQ(o.getThreadCount(), 1);
    Access::setUtilisation(o, 0.1, 1.0);
    o.optimizeThreadAllocation();
    // At a utilisation of 0.1 the count rises by one, but not above the hardware count.
    EXPECT_EQ(o.getThreadCount(), std::min(2, h));
    Access::setUtilisation(o, 0.7, 1.0);
    const int unchanged = o.getThreadCount();
    o.optimizeThreadAllocation();
    // A utilisation of 0.7 lies between the two triggers and leaves the count unchanged.
    EXPECT_EQ(o.getThreadCount(), unchanged);
}

TEST(BrelmPerformanceTuning, MeshOperationsFollowComplexity)
{
    auto makeMesh = [](int nodes, int elements) {
        auto* mesh = new BrelmMesh;
        // The mesh gets default-constructed vertices and triangles with no nodes; only the counts
        // matter for the complexity.
        mesh->setVertices(std::vector<BrelmPoint3D>(static_cast<size_t>(nodes)));
        for (int i = 0; i < elements; ++i)
            mesh->addElement(new BrelmMeshElement(TRIANGLE, {}));
        return mesh;
    };
    BrelmPerformanceOptimizer o;
    o.enableVerboseLogging(true);
    EXPECT_FALSE(o.optimizeMeshOperations(nullptr));

    BrelmMesh* medium = makeMesh(5000, 500); // complexity 0.6
    // At medium complexity nothing is changed, no compaction is requested and the call returns
    // false, but the completion line with the complexity is still logged.
    EXPECT_FALSE(o.optimizeMeshOperations(medium));
    EXPECT_FALSE(logContains(o, "Memory pool compaction requested for type 2"));
    const std::string& last = o.getOptimizationLog().back();
    EXPECT_EQ(last.rfind("Mesh optimization completed in ", 0), 0u) << last;
    EXPECT_NE(last.find(" Complexity: 0.600000"), std::string::npos) << last;

    BrelmMesh* small = makeMesh(1000, 100); // complexity 0.12
    // At low complexity a compaction of pool type 2 is requested, which counts as a change.
    EXPECT_TRUE(o.optimizeMeshOperations(small));
    EXPECT_TRUE(logContains(o, "Memory pool compaction requested for type 2"));

    BrelmMesh* large = makeMesh(5000, 2600); // complexity 1 (capped)
    o.enableParallelProcessing(false);
    // At the capped complexity parallel processing is switched back on; a second call finds it
    // already on and reports no change.
    EXPECT_TRUE(o.optimizeMeshOperations(large));
    EXPECT_TRUE(o.isParallelProcessingEnabled());
    EXPECT_FALSE(o.optimizeMeshOperations(large)); // already on
    delete medium;
    delete small;
    delete large;
}

TEST(BrelmPerformanceAnalysis, FreshServiceFindsTheCacheInefficient)
{
    BrelmPerformanceOptimizer o;
    const auto bottlenecks = o.analyzePerformanceBottlenecks();
    // A fresh cache has a hit ratio of 0, below the 70% threshold, and thread utilisation is also
    // 0.
    EXPECT_NE(std::find(bottlenecks.begin(), bottlenecks.end(), "Low cache hit ratio: 0.0% (threshold: 70.0%)"),
              bottlenecks.end());
    EXPECT_NE(std::find(bottlenecks.begin(), bottlenecks.end(), "Low thread utilization: 0.0%"), bottlenecks.end());
    EXPECT_EQ(bottlenecks.size(), 2u); // no tracked peak: no memory bottleneck

    o.enableParallelProcessing(false);
    // With parallel processing off, the thread-utilisation bottleneck is no longer reported.
    EXPECT_EQ(o.analyzePerformanceBottlenecks().size(), 1u);

    const auto recommendations = o.generateOptimizationRecommendations();
    bool cache = false;
    for (const auto& r : recommendations) {
        if (r.category == "Cache Optimization") {
            cache = true;
            EXPECT_EQ(r.priority, 1);
            EXPECT_EQ(r.actions.size(), 3u);
        }
    }
    EXPECT_TRUE(cache);

    // Each auto-optimisation while the cache is inefficient raises the limit by half: 104857600 ×
    // 1.5 = 157286400, then × 1.5 = 235929600.
    EXPECT_TRUE(o.autoOptimizeConfiguration());
    EXPECT_EQ(Access::maxCacheSize(o), 157286400u);
    EXPECT_TRUE(o.autoOptimizeConfiguration());
    EXPECT_EQ(Access::maxCacheSize(o), 235929600u);
}

TEST(BrelmPerformanceAnalysis, EfficientCacheLeavesTheConfiguration)
{
    BrelmPerformanceOptimizer o;
    const int value = 1;
    o.cacheGeometryResult("k", &value, sizeof value);
    for (int i = 0; i < 8; ++i)
        o.getCachedGeometryResult("k");
    o.getCachedGeometryResult("x");
    o.getCachedGeometryResult("y");
    for (const auto& text : o.analyzePerformanceBottlenecks())
        EXPECT_EQ(text.find("Low cache hit ratio"), std::string::npos);
    // With no bottleneck to act on, auto-optimisation changes nothing and returns false.
    EXPECT_FALSE(o.autoOptimizeConfiguration());
    EXPECT_EQ(Access::maxCacheSize(o), BrelmPerformanceOptimizer::DEFAULT_CACHE_SIZE);
}

TEST(BrelmPerformanceAnalysis, MemoryAndBooleanBottlenecks)
{
    BrelmPerformanceOptimizer o;
    void* block = o.allocateFromPool(BrelmMemoryPoolType::GENERAL, 2048);
    o.startPerformanceSession("s");
    o.recordMetric(BrelmPerformanceMetric::BOOLEAN_OPERATION_TIME, 2.5);
    const auto bottlenecks = o.analyzePerformanceBottlenecks();
    ASSERT_GE(bottlenecks.size(), 2u);
    // The only tracked block is also the peak, so usage is 100% of peak. The memory item is listed
    // first and the Boolean item last.
    EXPECT_EQ(bottlenecks.front(), "High memory usage: 100.0% of peak (2.00 KB)");
    EXPECT_EQ(bottlenecks.back(), "Slow Boolean operations: average 2.50 s");
    // The memory bottleneck puts the memory recommendation first.
    EXPECT_EQ(o.generateOptimizationRecommendations().front().category, "Memory Optimization");
    o.deallocateToPool(BrelmMemoryPoolType::GENERAL, block);
}

TEST(BrelmPerformanceAnalysis, PrivateHelpers)
{
    BrelmPerformanceOptimizer o;
    const std::vector<double> values = {4.0, 1.0, 3.0, 2.0};
    EXPECT_DOUBLE_EQ(Access::average(o, values), 2.5);
    EXPECT_DOUBLE_EQ(Access::average(o, {}), 0.0);
    // This is the sample deviation: the mean is 2.5, the squared deviations sum to 2.25 + 0.25 +
    // 0.25 + 2.25 = 5, and √(5 / 3) ≈ 1.29099.
    EXPECT_NEAR(Access::deviation(o, values), 1.2909944487358056, 1e-12);
    EXPECT_DOUBLE_EQ(Access::deviation(o, {5.0}), 0.0);
    // The values are sorted to 1, 2, 3, 4. The 50th percentile falls at position 0.5 × 3 = 1.5,
    // halfway between 2 and 3, giving 2.5.
    EXPECT_DOUBLE_EQ(Access::percentile(o, values, 50.0), 2.5);
    EXPECT_DOUBLE_EQ(Access::percentile(o, values, 100.0), 4.0);
    EXPECT_DOUBLE_EQ(Access::percentile(o, values, 0.0), 1.0);
    // An empty input gives 0 for the percentile, as it does for the average.
    EXPECT_DOUBLE_EQ(Access::percentile(o, {}, 30.0), 0.0);

    const int h = hardwareThreads();
    EXPECT_EQ(Access::optimalThreads(o), h); // balanced
    o.resetToDefaultConfiguration();
    o.setOptimizationStrategy(BrelmOptimizationStrategy::LOW_POWER);
    // LOW_POWER gives a quarter of the hardware threads, but at least 1.
    EXPECT_EQ(Access::optimalThreads(o), std::max(h / 4, 1));

    BrelmPerformanceOptimizer fresh;
    // Also shown by the preceding comment, a fresh service's limit grows from 104857600 to
    // 157286400.
    Access::adjustCaching(fresh); // hit ratio 0: the limit grows by half
    EXPECT_EQ(Access::maxCacheSize(fresh), 157286400u);
    Access::adaptStrategy(fresh); // low cache efficiency
    // With the cache inefficient, the strategy switches to SPEED_FIRST.
    EXPECT_EQ(fresh.getOptimizationStrategy(), BrelmOptimizationStrategy::SPEED_FIRST);
}

// --- Configuration file ----------------------------------------------------------------

TEST(BrelmPerformanceConfiguration, SaveWritesTheTenLines)
{
    BrelmPerformanceOptimizer o;
    // The default configuration is written as a comment line followed by nine key=value lines in a
    // fixed order.
    ASSERT_TRUE(o.saveConfiguration("perf.cfg"));
    const std::string expected = "# Brelm Performance Optimizer Configuration\n"
                                 "optimization_strategy=2\n"
                                 "thread_count=" + std::to_string(o.getThreadCount()) + "\n"
                                 "parallel_processing=1\n"
                                 "gpu_acceleration=0\n"
                                 "max_cache_size=104857600\n"
                                 "memory_warning_threshold=0.8\n"
                                 "cpu_warning_threshold=0.9\n"
                                 "cache_hit_ratio_threshold=0.7\n"
                                 "verbose_logging=0\n";
    EXPECT_EQ(ovra_test::ReadFile("perf.cfg"), expected);
}

TEST(BrelmPerformanceConfiguration, RoundTripRestoresTheSettings)
{
    BrelmPerformanceOptimizer a;
    a.setOptimizationStrategy(BrelmOptimizationStrategy::SPEED_FIRST);
    a.setThreadCount(1);
    a.enableParallelProcessing(false);
    a.setCachingStrategy("x", 123456789);
    a.enableVerboseLogging(true);
    ASSERT_TRUE(a.saveConfiguration("a.cfg"));

    BrelmPerformanceOptimizer b;
    ASSERT_TRUE(b.loadConfiguration("a.cfg"));
    EXPECT_EQ(b.getOptimizationStrategy(), BrelmOptimizationStrategy::SPEED_FIRST);
    EXPECT_EQ(b.getThreadCount(), 1);
    EXPECT_FALSE(b.isParallelProcessingEnabled());
    EXPECT_EQ(Access::maxCacheSize(b), 123456789u);
    EXPECT_TRUE(logContains(b, "Configuration loaded from: a.cfg"));
    ASSERT_TRUE(b.saveConfiguration("b.cfg"));
    // Loading and saving again reproduces the file byte for byte, so every saved key is read back.
    EXPECT_EQ(ovra_test::ReadFile("a.cfg"), ovra_test::ReadFile("b.cfg"));
}

TEST(BrelmPerformanceConfiguration, ValuesAreTakenLiterally)
{
    ASSERT_TRUE(ovra_test::WriteFile("c.cfg", "# comment\n\n"
                                              "parallel_processing=true\n"
                                              "thread_count = 3\n"
                                              "optimization_strategy=7\n"
                                              "unknown_key=5\n"
                                              "no equals sign\n"
                                              "thread_count=  6threads\n"
                                              "cache_hit_ratio_threshold=0.25\n"));
    BrelmPerformanceOptimizer o;
    ASSERT_TRUE(o.loadConfiguration("c.cfg"));
    // Only the text "1" enables parallel processing, so "true" turns it off.
    EXPECT_FALSE(o.isParallelProcessingEnabled());
    // The last thread_count line wins. Its value is read from the leading digits after any spaces,
    // so "  6threads" gives 6.
    EXPECT_EQ(o.getThreadCount(), 6);
    // Out-of-range strategy numbers are accepted and then shown as "Unknown"; unknown keys and
    // lines without '=' are skipped.
    EXPECT_EQ(brelmOptimizationStrategyToString(o.getOptimizationStrategy()), "Unknown");
    ASSERT_TRUE(o.saveConfiguration("d.cfg"));
    EXPECT_NE(ovra_test::ReadFile("d.cfg").find("cache_hit_ratio_threshold=0.25\n"), std::string::npos);
}

TEST(BrelmPerformanceConfiguration, MalformedFilesAreRefusedWithoutChange)
{
    // The cases are non-numeric text, an integer overflow, a negative size, a non-numeric and an
    // overflowing double, and an empty value.
    const std::vector<std::string> bad = {
        "thread_count=abc\n", "thread_count=99999999999\n", "max_cache_size=-5\n",
        "memory_warning_threshold=high\n", "cpu_warning_threshold=1e999\n", "optimization_strategy=\n"};
    for (const std::string& content : bad) {
        ASSERT_TRUE(ovra_test::WriteFile("bad.cfg", "parallel_processing=0\n" + content));
        BrelmPerformanceOptimizer o;
        const int threads = o.getThreadCount();
        bool loaded = true;
        EXPECT_NO_THROW(loaded = o.loadConfiguration("bad.cfg")) << content;
        EXPECT_FALSE(loaded) << content;
        // A refused file applies none of its lines, not even the valid parallel_processing=0 that
        // comes before the bad one.
        EXPECT_TRUE(o.isParallelProcessingEnabled()) << content;
        EXPECT_EQ(o.getThreadCount(), threads) << content;
    }
}

TEST(BrelmPerformanceConfiguration, UnreachablePaths)
{
    BrelmPerformanceOptimizer o;
    o.enableVerboseLogging(true);
    EXPECT_FALSE(o.loadConfiguration("missing.cfg"));
    // The case folder is a directory, so it cannot be read as a configuration file.
    EXPECT_FALSE(o.loadConfiguration(ovra_test::CaseFolder()));
    EXPECT_FALSE(o.saveConfiguration("no-such-folder/perf.cfg"));
    // Opening /dev/full succeeds but writing to it fails, so the save still reports false.
    EXPECT_FALSE(o.saveConfiguration("/dev/full"));

    o.generatePerformanceReport("no-such-folder/r.txt");
    o.generateMemoryReport("no-such-folder/r.txt");
    o.generateOptimizationReport("no-such-folder/r.txt");
    o.generateComprehensiveReport("no-such-folder/r.txt");
    // Reports aimed at a missing folder do not create it and, despite verbose logging, add nothing
    // to the log.
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
    EXPECT_TRUE(o.getOptimizationLog().empty());
}

TEST(BrelmPerformanceConfiguration, DefaultsAfterReset)
{
    BrelmPerformanceOptimizer o;
    o.setOptimizationStrategy(BrelmOptimizationStrategy::LOW_POWER);
    o.setCachingStrategy("x", 5);
    o.enableVerboseLogging(true);
    o.resetToDefaultConfiguration();
    EXPECT_EQ(o.getOptimizationStrategy(), BrelmOptimizationStrategy::BALANCED);
    EXPECT_EQ(o.getThreadCount(), BrelmPerformanceOptimizer::DEFAULT_THREAD_COUNT);
    EXPECT_TRUE(o.isParallelProcessingEnabled());
    EXPECT_EQ(Access::maxCacheSize(o), BrelmPerformanceOptimizer::DEFAULT_CACHE_SIZE);
}

// --- Reports ---------------------------------------------------------------------------

TEST(BrelmPerformanceReports, OptimizationAndComprehensiveReports)
{
    BrelmPerformanceOptimizer o;
    // With parallel processing off, only the cache bottleneck and its recommendation appear in the
    // report.
    o.enableParallelProcessing(false);
    o.setThreadCount(1);
    o.generateOptimizationReport("opt.txt");
    const std::string expected = "Brelm Optimization Recommendations Report\n" + std::string(38, '=') + "\n\n"
                                 "Current Configuration:\nOptimization Strategy: Balanced\nThread Count: 1\n"
                                 "Parallel Processing: Disabled\nGPU Acceleration: Disabled\n"
                                 "Max Cache Size: 100.00 MB\n\n"
                                 "Performance Bottlenecks:\n  - Low cache hit ratio: 0.0% (threshold: 70.0%)\n\n"
                                 "Optimization Recommendations:\nCategory: Cache Optimization\n"
                                 "Description: Improve cache hit ratio through better caching strategy\n"
                                 "Expected Improvement: 25.0%\nImplementation Cost: 20.0%\nPriority: 1/5\n"
                                 "Actions:\n  - Increase cache size\n  - Implement smarter cache replacement policy\n"
                                 "  - Pre-cache frequently used results\n\n";
    EXPECT_EQ(ovra_test::ReadFile("opt.txt"), expected);

    o.generateComprehensiveReport("all.txt");
    // The comprehensive report contains only the title and the three section headings, each with a
    // row of '=' underneath.
    EXPECT_EQ(ovra_test::ReadFile("all.txt"),
              "Brelm Comprehensive Performance Analysis Report\n" + std::string(44, '=') + "\n\n"
              "PERFORMANCE STATISTICS\n" + std::string(21, '=') + "\n\nMEMORY ANALYSIS\n"
              + std::string(14, '=') + "\n\nOPTIMIZATION ANALYSIS\n" + std::string(20, '=') + "\n");
}

TEST(BrelmPerformanceReports, PerformanceReportLines)
{
    BrelmPerformanceOptimizer o;
    o.enableVerboseLogging(true);
    o.startPerformanceSession("Meshing");
    o.recordMetric(BrelmPerformanceMetric::BOOLEAN_OPERATION_TIME, 0.25);
    o.generatePerformanceReport("perf.txt");
    const auto text = lines(ovra_test::ReadFile("perf.txt"));
    ASSERT_EQ(text.size(), 31u);
    EXPECT_EQ(text[0], "Brelm Performance Optimization Report");
    EXPECT_EQ(text[1], std::string(36, '='));
    EXPECT_EQ(text[4], "Session Name: Meshing");
    EXPECT_EQ(text[17], "Boolean Operations: 1");
    // 0.25 s is shown as "250 ms".
    EXPECT_EQ(text[18], "Average Boolean Time: 250 ms");
    EXPECT_EQ(text[26], "Cache Size: 0.00 B");
    // While the session is still open, the report shows 1 as the maximum number of threads used.
    EXPECT_EQ(text[29], "Max Threads Used: 1");
    EXPECT_TRUE(logContains(o, "Performance report generated: perf.txt"));
}

TEST(BrelmPerformanceReports, ConsoleSummaries)
{
    BrelmPerformanceOptimizer o;
    o.setThreadCount(1);
    void* block = o.allocateFromPool(BrelmMemoryPoolType::GENERAL, 1536);
    testing::internal::CaptureStdout();
    o.printMemoryStatistics();
    std::string out = testing::internal::GetCapturedStdout();
    // 1536 bytes is shown as "1.50 KB", and the one block still allocated is reported as a leak.
    EXPECT_EQ(out, "=== Brelm Memory Statistics ===\nCurrent Usage: 1.50 KB\nPeak Usage: 1.50 KB\n"
                   "Total Allocations: 1\nTotal Deallocations: 0\nMemory Leaks:\n"
                   "  Memory leak detected: 1 unreleased allocations\n" + std::string(29, '=') + "\n");

    testing::internal::CaptureStdout();
    o.printOptimizationStatus();
    out = testing::internal::GetCapturedStdout();
    const auto status = lines(out);
    ASSERT_GE(status.size(), 7u);
    EXPECT_EQ(status[1], "Strategy: Balanced");
    // The cache line shows the configured limit, not the bytes stored.
    EXPECT_EQ(status[5], "Cache Size: 100.00 MB");
    EXPECT_EQ(status[6], "Bottlenecks:");
    EXPECT_EQ(status.back(), std::string(32, '='));

    testing::internal::CaptureStdout();
    o.printPerformanceStatistics();
    const auto stats = lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(stats.size(), 10u);
    EXPECT_EQ(stats[0], "=== Brelm Performance Statistics ===");
    EXPECT_EQ(stats[8], "Thread Count: 1");
    EXPECT_EQ(stats[9], std::string(34, '='));
    o.deallocateToPool(BrelmMemoryPoolType::GENERAL, block);
}

} // namespace

} // namespace test_BrelmPerformanceOptimizer_cpp
