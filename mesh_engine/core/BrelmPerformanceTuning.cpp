// Tuning state of the performance service, the process-wide instance and its free
// functions, and the display names of strategies and metrics.
#include "BrelmPerformanceOptimizer.h"

#include "BrelmPerformanceFormat.h"

#include <algorithm>
#include <thread>

namespace {

// The hardware concurrency as reported; it may be 0.
int tuningHardwareConcurrency()
{
    return static_cast<int>(std::thread::hardware_concurrency());
}

// Built while the library loads, destroyed when it unloads.
BrelmPerformanceOptimizer g_processOptimizer;

} // namespace

// Stores the strategy, then adjusts cache cap, thread count and the parallel flag for four of the
// strategies. BALANCED, or any other value, reaches the default case and changes only the stored
// strategy.
void BrelmPerformanceOptimizer::setOptimizationStrategy(BrelmOptimizationStrategy strategy)
{
    m_optimizationStrategy = strategy;
    // Read once per call; it may be 0.
    const int h = tuningHardwareConcurrency();
    switch (strategy) {
    case BrelmOptimizationStrategy::MEMORY_FIRST:
        m_maxCacheSize = 52428800ULL;
        // Halves the thread count with a floor of 1: 8 becomes 4, and 1 becomes max(0, 1), which
        // is 1.
        m_threadCount = std::max(m_threadCount / 2, 1);
        break;
    case BrelmOptimizationStrategy::SPEED_FIRST:
        m_maxCacheSize = 209715200ULL;
        // SPEED_FIRST never lowers the count: 12 threads with 8 hardware threads stays 12.
        m_threadCount = std::max(m_threadCount, h);
        break;
    case BrelmOptimizationStrategy::LOW_POWER:
        // Quarters the count with a floor of 1 (8 becomes 2, 3 becomes 1) and turns parallel
        // processing off.
        m_threadCount = std::max(m_threadCount / 4, 1);
        m_parallelProcessingEnabled = false;
        break;
    case BrelmOptimizationStrategy::HIGH_THROUGHPUT:
        // Replaces the count regardless of its previous value, for example 16 with 8 hardware
        // threads.
        m_threadCount = 2 * h;
        m_parallelProcessingEnabled = true;
        break;
    default:
        break;
    }
    if (isVerbose())
        logMessage("Optimization strategy set: " + brelmOptimizationStrategyToString(strategy));
}

BrelmOptimizationStrategy BrelmPerformanceOptimizer::getOptimizationStrategy() const
{
    return m_optimizationStrategy;
}

void BrelmPerformanceOptimizer::setThreadCount(int count)
{
    const int h = tuningHardwareConcurrency();
    // Clamps to the range [1, 2*h]. With h = 8, a count of 20 becomes 16, and 0 or a negative
    // count becomes 1.
    m_threadCount = std::max(std::min(count, 2 * h), 1);
    if (isVerbose())
        logMessage("Thread count set to " + std::to_string(m_threadCount));
}

int BrelmPerformanceOptimizer::getThreadCount() const
{
    return m_threadCount;
}

double BrelmPerformanceOptimizer::getThreadUtilization() const
{
    return m_currentStats.averageThreadUtilization;
}

void BrelmPerformanceOptimizer::optimizeThreadAllocation()
{
    // u is user CPU time per wall-clock second. For example, 2 s of CPU over 8 s of wall time
    // gives 0.25.
    const double u = m_currentStats.cpuTimeUser / m_currentStats.wallClockTime;
    const int h = tuningHardwareConcurrency();
    // Below 0.5, one thread is added but capped at h, which can also lower the count: 16 threads
    // with h = 8 gives min(17, 8) = 8. Above 0.9, one is removed with a floor of 1. From 0.5 to
    // 0.9 inclusive, nothing changes.
    if (u < 0.5)
        m_threadCount = std::min(m_threadCount + 1, h);
    else if (u > 0.9)
        m_threadCount = std::max(m_threadCount - 1, 1);
    if (isVerbose()) {
        logMessage("Thread allocation optimized: " + std::to_string(m_threadCount)
                   + " threads (CPU utilization: " + formatPercentage(u) + ")");
    }
}

void BrelmPerformanceOptimizer::enableParallelProcessing(bool enable)
{
    m_parallelProcessingEnabled = enable;
}

bool BrelmPerformanceOptimizer::isParallelProcessingEnabled() const
{
    return m_parallelProcessingEnabled;
}

bool BrelmPerformanceOptimizer::enableGPUAcceleration(bool enable)
{
    const bool wasOn = m_gpuAccelerationEnabled;
    // The request is ANDed with isGPUAvailable, which returns false, so the flag ends false and
    // the returned value tells the caller the request did not take effect.
    m_gpuAccelerationEnabled = enable && isGPUAvailable();
    // The message is written only when acceleration was already on before this call.
    if (wasOn && isVerbose())
        logMessage(std::string("GPU acceleration ") + (m_gpuAccelerationEnabled ? "enabled" : "disabled"));
    return m_gpuAccelerationEnabled;
}

bool BrelmPerformanceOptimizer::isGPUAccelerationEnabled() const
{
    return m_gpuAccelerationEnabled;
}

bool BrelmPerformanceOptimizer::isGPUAvailable() const
{
    return false; // no GPU back end exists
}

void BrelmPerformanceOptimizer::optimizeGPUMemoryUsage()
{
    if (m_gpuAccelerationEnabled && isVerbose())
        logMessage("GPU memory optimization requested");
}

void BrelmPerformanceOptimizer::enableVerboseLogging(bool enable)
{
    m_verboseLogging = enable;
}

// --- Process-wide instance -----------------------------------------------------------

BrelmPerformanceOptimizer& getBrelmPerformanceOptimizer()
{
    // This is the same object that every free function below forwards to, so settings made through
    // the returned reference also govern brelmAllocate, the timers and the metrics.
    return g_processOptimizer;
}

void* brelmAllocate(std::uint64_t size, BrelmMemoryPoolType type)
{
    // The free function takes (size, type), while the member takes (type, size); the arguments are
    // reordered here.
    return g_processOptimizer.allocateFromPool(type, size);
}

void brelmDeallocate(void* block, BrelmMemoryPoolType type)
{
    g_processOptimizer.deallocateToPool(type, block);
}

void brelmStartTimer(const std::string& name)
{
    g_processOptimizer.startTimer(name);
}

double brelmEndTimer(const std::string& name)
{
    return g_processOptimizer.endTimer(name);
}

void brelmRecordMetric(BrelmPerformanceMetric metric, double value)
{
    g_processOptimizer.recordMetric(metric, value);
}

std::string brelmOptimizationStrategyToString(BrelmOptimizationStrategy strategy)
{
    switch (strategy) {
    case BrelmOptimizationStrategy::MEMORY_FIRST: return "Memory First";
    case BrelmOptimizationStrategy::SPEED_FIRST: return "Speed First";
    case BrelmOptimizationStrategy::BALANCED: return "Balanced";
    case BrelmOptimizationStrategy::LOW_POWER: return "Low Power";
    case BrelmOptimizationStrategy::HIGH_THROUGHPUT: return "High Throughput";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "Unknown";
}

std::string brelmPerformanceMetricToString(BrelmPerformanceMetric metric)
{
    switch (metric) {
    case BrelmPerformanceMetric::CPU_USAGE: return "CPU Usage";
    case BrelmPerformanceMetric::MEMORY_USAGE: return "Memory Usage";
    case BrelmPerformanceMetric::CACHE_HIT_RATE: return "Cache Hit Rate";
    case BrelmPerformanceMetric::IO_OPERATIONS: return "I/O Operations";
    case BrelmPerformanceMetric::BOOLEAN_OPERATION_TIME: return "Boolean Operation Time";
    case BrelmPerformanceMetric::MESH_GENERATION_TIME: return "Mesh Generation Time";
    case BrelmPerformanceMetric::VALIDATION_TIME: return "Validation Time";
    case BrelmPerformanceMetric::MEMORY_ALLOCATION_COUNT: return "Memory Allocation Count";
    case BrelmPerformanceMetric::GEOMETRY_COMPLEXITY: return "Geometry Complexity";
    case BrelmPerformanceMetric::THREAD_UTILIZATION: return "Thread Utilization";
    }
    // Same fallback as for strategies, for a metric value outside the listed enumerators.
    return "Unknown Metric";
}
