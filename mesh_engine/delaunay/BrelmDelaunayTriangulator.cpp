// Construction, settings, statistics and the automatic choice of algorithm.

#include "BrelmOptimizedDelaunayTriangulator.h"
#include "BrelmRobustPredicates.h"

#include <algorithm>
#include <thread>

BrelmOptimizedDelaunayTriangulator::BrelmOptimizedDelaunayTriangulator()
    : BrelmOptimizedDelaunayTriangulator(BrelmDelaunayConfig())
{
}

BrelmOptimizedDelaunayTriangulator::BrelmOptimizedDelaunayTriangulator(const BrelmDelaunayConfig& config)
    : m_config(config)
{
    initializeGeometricPredicates();
    initializeQualityMetrics();
    initializeGPUKernels();
    if (m_config.enableParallel) {
        // hardware_concurrency may report 0, so it is raised to at least 1; the thread count is
        // then capped by the configured numThreads, so 8 hardware threads with numThreads 4 gives
        // 4.
        const int32_t hardware = std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
        m_threadCount = std::min(hardware, m_config.numThreads);
    } else {
        m_threadCount = 1;
    }
}

BrelmOptimizedDelaunayTriangulator::~BrelmOptimizedDelaunayTriangulator()
{
    cleanupGPUResources();
}

void BrelmOptimizedDelaunayTriangulator::setConfig(const BrelmDelaunayConfig& config)
{
    // Only the stored record changes: m_epsilon, the quality thresholds and m_threadCount keep the
    // values computed in the constructor.
    m_config = config;
}

void BrelmOptimizedDelaunayTriangulator::initializeGeometricPredicates()
{
    // A tolerance of zero or below falls back to 1e-12, so the epsilon stays positive.
    m_epsilon = m_config.tolerance > 0.0 ? m_config.tolerance : 1e-12;
}

void BrelmOptimizedDelaunayTriangulator::initializeQualityMetrics()
{
    m_minAngleThreshold = 0.3490658503988659;
    m_maxAngleThreshold = 2.443460952792061;
    m_maxAspectRatio = 10.0;
    m_minArea = 1e-12;
}

void BrelmOptimizedDelaunayTriangulator::initializeGPUKernels()
{
    // There is no GPU path: the state only ever goes back to "not initialised".
    if (m_config.enableGPU)
        m_gpuInitialized = false;
}

void BrelmOptimizedDelaunayTriangulator::cleanupGPUResources()
{
    if (m_gpuInitialized)
        m_gpuInitialized = false;
}

double BrelmOptimizedDelaunayTriangulator::orientation(const BrelmPoint2D& a, const BrelmPoint2D& b,
                                                       const BrelmPoint2D& c) const
{
    // Hands the raw coordinates of each point to the shared orient2d predicate.
    return brelm_internal::predicates::orient2d(a.data(), b.data(), c.data());
}

BrelmDelaunayAlgorithm BrelmOptimizedDelaunayTriangulator::selectOptimalAlgorithm2D(
    const std::vector<BrelmPoint2D>& points) const
{
    const size_t n = points.size();
    // The choice rests on point count alone: 50 points gives BOWYER_WATSON and 5000 gives
    // DIVIDE_AND_CONQUER.
    if (n < 100)
        return BOWYER_WATSON;
    if (n < 10000 || !m_config.enableGPU)
        return DIVIDE_AND_CONQUER;
    // With GPU enabled, 50000 points still gives DIVIDE_AND_CONQUER and only 50001 or more gives
    // GPU_ACCELERATED.
    return n <= 50000 ? DIVIDE_AND_CONQUER : GPU_ACCELERATED;
}

void BrelmOptimizedDelaunayTriangulator::recordRun(uint64_t pointCount, const BrelmDelaunayResult& result)
{
    PerformanceStatistics& s = m_statistics;
    // Every run adds to the run and point totals, while a failed run stops before the success,
    // triangle, quality and time tallies.
    s.totalTriangulations += 1;
    s.totalPoints += pointCount;
    if (!result.success)
        return;
    s.successfulTriangulations += 1;
    s.totalTriangles += static_cast<uint32_t>(result.triangles.size());
    if (result.qualityScore > s.bestQuality)
        s.bestQuality = result.qualityScore;
    // A worstQuality of 0.0 counts as not yet set, so the first successful run seeds it; minTime
    // below follows the same rule.
    if (s.worstQuality > result.qualityScore || s.worstQuality == 0.0)
        s.worstQuality = result.qualityScore;
    const double t = result.computationTime;
    // A time of zero or less leaves the total, maximum and minimum untouched.
    if (t > 0.0) {
        s.totalTime += t;
        if (t > s.maxTime)
            s.maxTime = t;
        if (s.minTime > t || s.minTime == 0.0)
            s.minTime = t;
    }
}

void BrelmOptimizedDelaunayTriangulator::updateStatistics2D(uint64_t pointCount, const BrelmDelaunayResult& result)
{
    // The 2D and 3D updates feed the same single tally through recordRun.
    recordRun(pointCount, result);
}

void BrelmOptimizedDelaunayTriangulator::updateStatistics3D(uint64_t pointCount, const BrelmDelaunayResult& result)
{
    recordRun(pointCount, result);
}
