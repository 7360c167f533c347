// Construction, sessions, timers, metrics and the lifecycle of the performance service.
#include "BrelmPerformanceOptimizer.h"

#include "BrelmPerformanceFormat.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>

// 100 × 1024 × 1024 bytes, which formatMemorySize shows as "100.00 MB".
const std::uint64_t BrelmPerformanceOptimizer::DEFAULT_CACHE_SIZE = 104857600ULL;
// 10 × 1024 × 1024 bytes.
const std::uint64_t BrelmPerformanceOptimizer::DEFAULT_MEMORY_POOL_SIZE = 10485760ULL;
const double BrelmPerformanceOptimizer::DEFAULT_MEMORY_WARNING_THRESHOLD = 0.8;
const double BrelmPerformanceOptimizer::DEFAULT_CPU_WARNING_THRESHOLD = 0.9;
const double BrelmPerformanceOptimizer::DEFAULT_CACHE_HIT_RATIO_THRESHOLD = 0.7;
const int BrelmPerformanceOptimizer::DEFAULT_THREAD_COUNT = 4;
const int BrelmPerformanceOptimizer::MAX_HISTORICAL_SESSIONS = 100;

BrelmMemoryPoolConfig::BrelmMemoryPoolConfig()
    : initialSize(1048576ULL)
    , maxSize(104857600ULL)
    , blockSize(64ULL)
    , growthFactor(2.0)
{
}

BrelmPerformanceStatistics::BrelmPerformanceStatistics()
    : cpuTimeUser(0.0)
    , cpuTimeSystem(0.0)
    , wallClockTime(0.0)
    , peakMemoryUsage(0)
    , currentMemoryUsage(0)
    , totalAllocations(0)
    , totalDeallocations(0)
    , memoryLeaks(0)
    , booleanOperationCount(0)
    , averageBooleanTime(0.0)
    , meshGenerationCount(0)
    , averageMeshGenerationTime(0.0)
    , cacheHits(0)
    , cacheMisses(0)
    , cacheHitRatio(0.0)
    , maxThreadsUsed(1)
    , averageThreadUtilization(0.0)
{
}

BrelmOptimizationRecommendation::BrelmOptimizationRecommendation()
    : expectedImprovement(0.0)
    , implementationCost(0.0)
    , priority(3)
{
}

namespace {

int hardwareThreadCount()
{
    const unsigned int count = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown, so at least one thread is assumed.
    return count > 0 ? static_cast<int>(count) : 1;
}

} // namespace

BrelmPerformanceOptimizer::BrelmPerformanceOptimizer()
    : m_sessionActive(false)
    , m_sessionStartTime()
    , m_currentMemoryUsage(0)
    , m_peakMemoryUsage(0)
    , m_maxCacheSize(DEFAULT_CACHE_SIZE)
    , m_currentCacheSize(0)
    , m_cacheHits(0)
    , m_cacheMisses(0)
    , m_optimizationStrategy(BrelmOptimizationStrategy::BALANCED)
    , m_threadCount(hardwareThreadCount())
    , m_parallelProcessingEnabled(true)
    , m_gpuAccelerationEnabled(false)
    , m_verboseLogging(false)
    , m_memoryWarningThreshold(DEFAULT_MEMORY_WARNING_THRESHOLD)
    , m_cpuWarningThreshold(DEFAULT_CPU_WARNING_THRESHOLD)
    , m_cacheHitRatioThreshold(DEFAULT_CACHE_HIT_RATIO_THRESHOLD)
    , m_unknownDeallocations(0)
{
    // Gives the five pool types a default configuration before any pool block is reserved.
    for (int type = 0; type <= 4; ++type)
        m_memoryPoolConfigs[static_cast<BrelmMemoryPoolType>(type)] = BrelmMemoryPoolConfig();
}

BrelmPerformanceOptimizer::~BrelmPerformanceOptimizer()
{
    // cleanup() runs reset(), so an active session is ended and archived before pool and cache
    // memory is released.
    cleanup();
}

void BrelmPerformanceOptimizer::logMessage(std::string text) const
{
    // The log is mutable so that const members can append to it; it grows until reset() clears it.
    m_optimizationLog.push_back(std::move(text));
}

const std::vector<std::string>& BrelmPerformanceOptimizer::getOptimizationLog() const
{
    return m_optimizationLog;
}

// --- Sessions ------------------------------------------------------------------------

bool BrelmPerformanceOptimizer::startPerformanceSession(const std::string& name)
{
    if (m_sessionActive) {
        if (isVerbose())
            logMessage("Warning: Starting new session while previous session is active");
        // The running session is archived before the new one replaces its statistics.
        endPerformanceSession();
    }
    m_sessionName = name;
    m_sessionActive = true;
    m_sessionStartTime = getCurrentTime();
    // Allocation counts and metric averages restart at zero, while m_currentMemoryUsage and the
    // cache counters carry over.
    m_currentStats = BrelmPerformanceStatistics();
    // A timer started before this point is lost, so its endTimer returns 0.
    m_timers.clear();
    if (isVerbose())
        logMessage("Performance session started: " + name);
    return true;
}

bool BrelmPerformanceOptimizer::endPerformanceSession()
{
    if (!m_sessionActive)
        return false;

    // The wall-clock time is set first because updateThreadUtilization divides by it.
    m_currentStats.wallClockTime = calculateTimeDifference(m_sessionStartTime, getCurrentTime());
    updateSystemResourceUsage();
    updatePerformanceStatistics();

    m_historicalStats.push_back(m_currentStats);
    // Holds at most MAX_HISTORICAL_SESSIONS entries by dropping the oldest.
    if (m_historicalStats.size() > static_cast<std::size_t>(MAX_HISTORICAL_SESSIONS))
        m_historicalStats.erase(m_historicalStats.begin());

    m_sessionActive = false;
    if (isVerbose()) {
        logMessage("Performance session ended: " + m_sessionName + " Duration: "
                   + formatTime(m_currentStats.wallClockTime));
    }
    return true;
}

const BrelmPerformanceStatistics& BrelmPerformanceOptimizer::getCurrentStatistics() const
{
    return m_currentStats;
}

std::vector<BrelmPerformanceStatistics> BrelmPerformanceOptimizer::getHistoricalStatistics(int count) const
{
    std::vector<BrelmPerformanceStatistics> result;
    if (count < 1)
        return result;
    // Returns the newest sessions, oldest first; asking for 5 with 3 stored returns all 3.
    const std::size_t take = std::min(static_cast<std::size_t>(count), m_historicalStats.size());
    result.assign(m_historicalStats.end() - static_cast<std::ptrdiff_t>(take), m_historicalStats.end());
    return result;
}

void BrelmPerformanceOptimizer::updatePerformanceStatistics()
{
    updateCpuUsage();
    updateMemoryUsage();
    updateThreadUtilization();
    analyzePerformancePatterns();
    // Cache figures cover the service's whole life, not just this session.
    m_currentStats.cacheHits = m_cacheHits;
    m_currentStats.cacheMisses = m_cacheMisses;
    m_currentStats.cacheHitRatio = getCacheHitRatio();
}

void BrelmPerformanceOptimizer::updateThreadUtilization()
{
    m_currentStats.maxThreadsUsed = m_threadCount;
    // A session shorter than the clock's resolution (or no thread at all) has measured no
    // utilisation; a quotient over zero would leave a value that is not a number.
    if (m_currentStats.wallClockTime > 0.0 && m_threadCount > 0) {
        // For example, 6 s of recorded CPU time over 2 s of wall-clock time on 4 threads gives
        // 0.75.
        m_currentStats.averageThreadUtilization =
            m_currentStats.cpuTimeUser / m_currentStats.wallClockTime / m_threadCount;
    } else {
        m_currentStats.averageThreadUtilization = 0.0;
    }
}

void BrelmPerformanceOptimizer::collectPerformanceData()
{
    // Refreshes the same figures as updatePerformanceStatistics, but without pattern analysis or
    // cache figures.
    updateCpuUsage();
    updateMemoryUsage();
    updateThreadUtilization();
}

void BrelmPerformanceOptimizer::analyzePerformancePatterns()
{
    // It needs three archived sessions; during endPerformanceSession the current one is not
    // archived yet and is left out, and the averages are only logged.
    if (m_historicalStats.size() < 3)
        return;
    double memorySum = 0.0;
    double cpuSum = 0.0;
    for (const BrelmPerformanceStatistics& record : m_historicalStats) {
        memorySum += static_cast<double>(record.currentMemoryUsage);
        cpuSum += record.cpuTimeUser;
    }
    const double n = static_cast<double>(m_historicalStats.size());
    if (isVerbose()) {
        logMessage("Performance pattern analysis: Avg Memory="
                   + formatMemorySize(static_cast<std::uint64_t>(memorySum / n))
                   + " Avg CPU=" + formatTime(cpuSum / n));
    }
}

void BrelmPerformanceOptimizer::updateSystemResourceUsage()
{
    std::uint64_t resident = 0;
    // If statm cannot be read, values set earlier, for instance by a MEMORY_USAGE metric, stay.
    if (!brelm_perf::readResidentMemory(resident))
        return;
    m_currentStats.currentMemoryUsage = resident;
    if (resident > m_currentStats.peakMemoryUsage)
        m_currentStats.peakMemoryUsage = resident;
}

void BrelmPerformanceOptimizer::updateCpuUsage()
{
    updateSystemResourceUsage();
}

void BrelmPerformanceOptimizer::updateMemoryUsage()
{
    updateSystemResourceUsage();
}

// --- Time ----------------------------------------------------------------------------

BrelmPerformanceOptimizer::TimePoint BrelmPerformanceOptimizer::getCurrentTime() const
{
    // The steady clock never goes backwards, so wall-clock adjustments cannot make a duration
    // negative.
    return std::chrono::steady_clock::now();
}

double BrelmPerformanceOptimizer::calculateTimeDifference(TimePoint start, TimePoint end) const
{
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    // Integer division truncates to whole microseconds: 1234567 ns becomes 1234 µs, that is
    // 0.001234 s.
    return static_cast<double>(nanoseconds / 1000) / 1000000.0;
}

void BrelmPerformanceOptimizer::startTimer(const std::string& name)
{
    // Starting a running name again restarts it from now.
    m_timers[name] = getCurrentTime();
    if (isVerbose())
        logMessage("Timer started: " + name);
}

double BrelmPerformanceOptimizer::endTimer(const std::string& name)
{
    const auto it = m_timers.find(name);
    if (it == m_timers.end()) {
        if (isVerbose())
            logMessage("Warning: Timer not found: " + name);
        return 0.0;
    }
    const double elapsed = calculateTimeDifference(it->second, getCurrentTime());
    // The timer is removed, so a second endTimer with the same name returns 0.
    m_timers.erase(it);
    if (isVerbose())
        logMessage("Timer ended: " + name + " Duration: " + formatTime(elapsed));
    return elapsed;
}

// --- Metrics -------------------------------------------------------------------------

void BrelmPerformanceOptimizer::recordMetric(BrelmPerformanceMetric metric, double value)
{
    // Outside a session the metric is dropped without being logged.
    if (!m_sessionActive)
        return;

    switch (metric) {
    case BrelmPerformanceMetric::CPU_USAGE:
        m_currentStats.cpuTimeUser += value;
        break;
    case BrelmPerformanceMetric::MEMORY_USAGE: {
        // Negative values and NaN fail the comparison and count as 0 bytes.
        const std::uint64_t bytes = value > 0.0 ? static_cast<std::uint64_t>(value) : 0;
        if (bytes > m_currentStats.peakMemoryUsage)
            m_currentStats.peakMemoryUsage = bytes;
        m_currentStats.currentMemoryUsage = bytes;
        break;
    }
    case BrelmPerformanceMetric::CACHE_HIT_RATE:
        m_currentStats.cacheHitRatio = value;
        break;
    case BrelmPerformanceMetric::BOOLEAN_OPERATION_TIME: {
        const double count = m_currentStats.booleanOperationCount;
        // Running mean: an average of 2.0 over 3 operations plus a new 6.0 gives (3 × 2.0 + 6.0) /
        // 4 = 3.0.
        m_currentStats.averageBooleanTime =
            (count * m_currentStats.averageBooleanTime + value) / (count + 1.0);
        m_currentStats.booleanOperationCount += 1;
        break;
    }
    case BrelmPerformanceMetric::MESH_GENERATION_TIME: {
        const double count = m_currentStats.meshGenerationCount;
        m_currentStats.averageMeshGenerationTime =
            (count * m_currentStats.averageMeshGenerationTime + value) / (count + 1.0);
        m_currentStats.meshGenerationCount += 1;
        break;
    }
    // The remaining metrics change no figure and are only logged.
    default:
        break;
    }

    if (isVerbose()) {
        logMessage("Metric recorded: " + brelmPerformanceMetricToString(metric) + " = "
                   + brelm_perf::formatFixed(value, 6));
    }
}

// --- Lifecycle -----------------------------------------------------------------------

void BrelmPerformanceOptimizer::reset()
{
    // With no active session this returns false and does nothing.
    endPerformanceSession();
    clearCache();
    m_historicalStats.clear();
    m_timers.clear();
    // The blocks stay their callers'; only the figures are forgotten.
    m_allocations.clear();
    m_currentMemoryUsage = 0;
    m_peakMemoryUsage = 0;
    m_cacheHits = 0;
    m_cacheMisses = 0;
    m_optimizationLog.clear();
    if (isVerbose())
        logMessage("Performance optimizer reset");
}

void BrelmPerformanceOptimizer::cleanup()
{
    reset();
    // Pool blocks are freed only here, not in reset(); blocks still in m_ownedBlocks remain their
    // callers' to release.
    for (auto& pool : m_memoryPools)
        std::free(pool.second);
    m_memoryPools.clear();
}

// --- Formatters ----------------------------------------------------------------------

std::string BrelmPerformanceOptimizer::formatMemorySize(std::uint64_t bytes) const
{
    // These members forward to the free functions so that logging code in the class can call them
    // directly.
    return brelm_perf::formatMemorySize(bytes);
}

std::string BrelmPerformanceOptimizer::formatTime(double seconds) const
{
    return brelm_perf::formatTime(seconds);
}

std::string BrelmPerformanceOptimizer::formatPercentage(double ratio) const
{
    return brelm_perf::formatPercentage(ratio);
}
