// Judgement of the performance service: bottlenecks, recommendations, the self-tuning
// step, the private policies and statistics helpers, and the configuration file.
#include "BrelmPerformanceOptimizer.h"

#include "BrelmPerformanceFormat.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>
#include <system_error>
#include <thread>

namespace {

int hardwareConcurrency()
{
    // The standard allows 0 when the count cannot be found.
    return static_cast<int>(std::thread::hardware_concurrency());
}

BrelmOptimizationRecommendation makeRecommendation(const char* category, const char* description,
                                                   double improvement, double cost, int priority,
                                                   std::vector<std::string> actions)
{
    BrelmOptimizationRecommendation recommendation;
    recommendation.category = category;
    recommendation.description = description;
    recommendation.expectedImprovement = improvement;
    recommendation.implementationCost = cost;
    recommendation.priority = priority;
    recommendation.actions = std::move(actions);
    return recommendation;
}

} // namespace

// --- Analysis ------------------------------------------------------------------------

std::vector<std::string> BrelmPerformanceOptimizer::analyzePerformanceBottlenecks()
{
    std::vector<std::string> bottlenecks;

    // Without a tracked peak the quotient is not a number and the comparison fails.
    const double memoryRatio =
        static_cast<double>(m_currentMemoryUsage) / static_cast<double>(m_peakMemoryUsage);
    // With a threshold of 0.9 and a peak of 1 GiB, usage above about 0.9 GiB is reported.
    if (memoryRatio > m_memoryWarningThreshold) {
        bottlenecks.push_back("High memory usage: " + formatPercentage(memoryRatio) + " of peak ("
                              + formatMemorySize(m_peakMemoryUsage) + ")");
    }

    const double hitRatio = getCacheHitRatio();
    if (hitRatio < m_cacheHitRatioThreshold) {
        bottlenecks.push_back("Low cache hit ratio: " + formatPercentage(hitRatio) + " (threshold: "
                              + formatPercentage(m_cacheHitRatioThreshold) + ")");
    }

    // Low utilisation is reported only while parallel processing is on.
    if (m_currentStats.averageThreadUtilization < 0.5 && m_parallelProcessingEnabled) {
        bottlenecks.push_back("Low thread utilization: "
                              + formatPercentage(m_currentStats.averageThreadUtilization));
    }

    // Flags an average above 1.0, in the unit averageBooleanTime is kept in.
    if (m_currentStats.averageBooleanTime > 1.0) {
        bottlenecks.push_back("Slow Boolean operations: average "
                              + formatTime(m_currentStats.averageBooleanTime));
    }
    // The list is empty when no check fires. Messages follow the order of the checks.
    return bottlenecks;
}

std::vector<BrelmOptimizationRecommendation> BrelmPerformanceOptimizer::generateOptimizationRecommendations()
{
    std::vector<BrelmOptimizationRecommendation> recommendations;

    // Uses the product form: with peak 1000 and threshold 0.8, it fires when current usage is
    // above 800.
    if (static_cast<double>(m_currentMemoryUsage)
        > static_cast<double>(m_peakMemoryUsage) * m_memoryWarningThreshold) {
        recommendations.push_back(makeRecommendation(
            "Memory Optimization", "Reduce memory usage through pool optimization", 15.0, 0.3, 2,
            {"Enable memory pool compaction", "Adjust cache size limits", "Implement object pooling"}));
    }

    if (getCacheHitRatio() < m_cacheHitRatioThreshold) {
        recommendations.push_back(makeRecommendation(
            "Cache Optimization", "Improve cache hit ratio through better caching strategy", 25.0, 0.2, 1,
            {"Increase cache size", "Implement smarter cache replacement policy",
             "Pre-cache frequently used results"}));
    }

    // Uses 0.6, not the analyser's 0.5, and depends on m_threadCount above 1 rather than on the
    // parallel flag.
    if (m_currentStats.averageThreadUtilization < 0.6 && m_threadCount > 1) {
        recommendations.push_back(makeRecommendation(
            "Parallel Processing", "Optimize thread utilization and load balancing", 30.0, 0.5, 2,
            {"Implement work stealing", "Optimize task granularity",
             "Reduce thread synchronization overhead"}));
    }
    return recommendations;
}

bool BrelmPerformanceOptimizer::autoOptimizeConfiguration()
{
    if (isVerbose())
        logMessage("Starting automatic configuration optimization");

    bool changed = false;
    for (const BrelmOptimizationRecommendation& recommendation : generateOptimizationRecommendations()) {
        // Of the three categories produced, only the cache one passes the category test. Its
        // priority 1 and cost 0.2 also meet the other limits.
        if (recommendation.priority < 3 && recommendation.implementationCost <= 0.3
            && recommendation.category == "Cache Optimization") {
            // Grows by half and truncates: 100 MiB becomes 150 MiB.
            m_maxCacheSize = static_cast<std::uint64_t>(static_cast<double>(m_maxCacheSize) * 1.5);
            changed = true;
            if (isVerbose())
                logMessage("Applied cache size optimization");
        }
    }
    // Returns true only if the cache size was changed.
    return changed;
}

// --- Private policies ----------------------------------------------------------------

void BrelmPerformanceOptimizer::adaptOptimizationStrategy()
{
    const double pressure =
        static_cast<double>(m_currentMemoryUsage) / static_cast<double>(m_peakMemoryUsage);
    // Memory pressure is checked first. The cache-based switch is considered only when the first
    // branch does not fire.
    if (pressure > 0.8 && m_optimizationStrategy != BrelmOptimizationStrategy::MEMORY_FIRST) {
        setOptimizationStrategy(BrelmOptimizationStrategy::MEMORY_FIRST);
        if (isVerbose())
            logMessage("Auto-adapted to MEMORY_FIRST strategy due to high memory pressure");
    } else if (getCacheHitRatio() < 0.5
               && m_optimizationStrategy != BrelmOptimizationStrategy::SPEED_FIRST) {
        setOptimizationStrategy(BrelmOptimizationStrategy::SPEED_FIRST);
        if (isVerbose())
            logMessage("Auto-adapted to SPEED_FIRST strategy due to low cache efficiency");
    }
}

void BrelmPerformanceOptimizer::adjustCachingPolicy()
{
    const double hitRatio = getCacheHitRatio();
    // Below a 0.3 hit ratio the limit grows by half. Between 0.3 and 0.9 it is left as it is.
    if (hitRatio < 0.3) {
        m_maxCacheSize = static_cast<std::uint64_t>(static_cast<double>(m_maxCacheSize) * 1.5);
    } else if (hitRatio > 0.9 && m_maxCacheSize / 2 > m_currentCacheSize) {
        m_maxCacheSize = static_cast<std::uint64_t>(static_cast<double>(m_maxCacheSize) * 0.8);
    }
    // Logs even when the limit did not change.
    if (isVerbose()) {
        logMessage("Cache policy adjusted: Max size=" + formatMemorySize(m_maxCacheSize)
                   + " Hit ratio=" + formatPercentage(hitRatio));
    }
}

void BrelmPerformanceOptimizer::optimizeMemoryAllocation()
{
    const double utilisation =
        static_cast<double>(m_currentMemoryUsage) / static_cast<double>(m_peakMemoryUsage);
    // With a zero peak the quotient is infinite or NaN, so nothing is compacted.
    if (utilisation < 0.5) {
        // Compacts the pools numbered 0 through 4, by casting each integer to the enum.
        for (int type = 0; type <= 4; ++type)
            compactMemoryPool(static_cast<BrelmMemoryPoolType>(type));
        if (isVerbose())
            logMessage("Memory pools compacted due to low utilization: " + formatPercentage(utilisation));
    }
}

double BrelmPerformanceOptimizer::calculateAverage(const std::vector<double>& values) const
{
    // An empty list averages to 0 rather than dividing by zero.
    if (values.empty())
        return 0.0;
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return sum / static_cast<double>(values.size());
}

double BrelmPerformanceOptimizer::calculateStandardDeviation(const std::vector<double>& values) const
{
    if (values.size() < 2)
        return 0.0;
    const double mean = calculateAverage(values);
    double squares = 0.0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    // Uses the sample form, dividing by n - 1. {2,4,4,4,5,5,7,9} has mean 5 and squares summing to
    // 32, so the result is sqrt(32/7), about 2.14.
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

double BrelmPerformanceOptimizer::calculatePercentile(const std::vector<double>& values,
                                                      double percentile) const
{
    if (values.empty())
        return 0.0;
    std::vector<double> sorted(values);
    std::sort(sorted.begin(), sorted.end());
    // Out-of-range percentiles would index outside the list; they mean the ends.
    const double p = std::min(std::max(percentile, 0.0), 100.0);
    // Interpolates linearly between neighbours. For {10,20,30,40} at 50, x = 1.5 gives 25. At 100,
    // x = 3 gives 40.
    const double x = static_cast<double>(sorted.size() - 1) * p / 100.0;
    const std::size_t lo = static_cast<std::size_t>(std::floor(x));
    const std::size_t hi = static_cast<std::size_t>(std::ceil(x));
    if (lo == hi)
        return sorted[lo];
    const double fraction = x - static_cast<double>(lo);
    return sorted[lo] * (1.0 - fraction) + sorted[hi] * fraction;
}

int BrelmPerformanceOptimizer::calculateOptimalThreadCount() const
{
    const int h = hardwareConcurrency();
    switch (m_optimizationStrategy) {
    // Keeps at least one thread even when the hardware count is 0 or 1.
    case BrelmOptimizationStrategy::MEMORY_FIRST: return std::max(h / 2, 1);
    case BrelmOptimizationStrategy::SPEED_FIRST: return 2 * h;
    case BrelmOptimizationStrategy::BALANCED: return h;
    case BrelmOptimizationStrategy::LOW_POWER: return std::max(h / 4, 1);
    case BrelmOptimizationStrategy::HIGH_THROUGHPUT: return 3 * h;
    }
    // Reached for any integer loadConfiguration cast to the enum that none of the cases list.
    return h;
}

// --- Configuration file --------------------------------------------------------------

bool BrelmPerformanceOptimizer::saveConfiguration(const std::string& path) const
{
    // Overwrites any existing file.
    std::ofstream file(path);
    if (!file.is_open())
        return false;
    file.imbue(std::locale::classic());
    file << "# Brelm Performance Optimizer Configuration\n";
    // Writes the strategy as its integer value, one key=value per line, using the same keys
    // loadConfiguration reads.
    file << "optimization_strategy=" << static_cast<int>(m_optimizationStrategy) << "\n";
    file << "thread_count=" << m_threadCount << "\n";
    file << "parallel_processing=" << (m_parallelProcessingEnabled ? "1" : "0") << "\n";
    file << "gpu_acceleration=" << (m_gpuAccelerationEnabled ? "1" : "0") << "\n";
    file << "max_cache_size=" << m_maxCacheSize << "\n";
    file << "memory_warning_threshold=" << brelm_perf::formatDefault(m_memoryWarningThreshold) << "\n";
    file << "cpu_warning_threshold=" << brelm_perf::formatDefault(m_cpuWarningThreshold) << "\n";
    file << "cache_hit_ratio_threshold=" << brelm_perf::formatDefault(m_cacheHitRatioThreshold) << "\n";
    file << "verbose_logging=" << (m_verboseLogging ? "1" : "0") << "\n";
    file.close();
    // A full disk shows only when the data is flushed; that is not a saved configuration.
    return !file.fail();
}

bool BrelmPerformanceOptimizer::loadConfiguration(const std::string& path)
{
    std::error_code error;
    // Uses the error_code overload, so a missing path does not throw here. Such a path then fails
    // at the open below.
    if (std::filesystem::is_directory(path, error))
        return false;
    std::ifstream file(path);
    if (!file.is_open())
        return false;

    // Settings are read into a copy and applied together, so a malformed file leaves the
    // service as it was.
    BrelmOptimizationStrategy strategy = m_optimizationStrategy;
    int threadCount = m_threadCount;
    bool parallel = m_parallelProcessingEnabled;
    bool gpu = m_gpuAccelerationEnabled;
    std::uint64_t maxCacheSize = m_maxCacheSize;
    double memoryThreshold = m_memoryWarningThreshold;
    double cpuThreshold = m_cpuWarningThreshold;
    double cacheThreshold = m_cacheHitRatioThreshold;
    bool verbose = m_verboseLogging;

    std::string line;
    // Skips blank lines, lines starting with '#', lines without '=' and unknown keys. When a key
    // repeats, its last line wins.
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // Key and value are not trimmed, so "thread_count = 4" has an unknown key and is ignored.
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);

        bool ok = true;
        if (key == "optimization_strategy") {
            int number = 0;
            ok = brelm_perf::parseInt(value, number);
            if (ok)
                strategy = static_cast<BrelmOptimizationStrategy>(number);
        } else if (key == "thread_count") {
            ok = brelm_perf::parseInt(value, threadCount);
        } else if (key == "parallel_processing") {
            // Only an exact "1" turns a flag on. Any other value, "true" included, turns it off.
            parallel = value == "1";
        } else if (key == "gpu_acceleration") {
            gpu = value == "1";
        } else if (key == "max_cache_size") {
            ok = brelm_perf::parseUInt64(value, maxCacheSize);
        } else if (key == "memory_warning_threshold") {
            ok = brelm_perf::parseDouble(value, memoryThreshold);
        } else if (key == "cpu_warning_threshold") {
            ok = brelm_perf::parseDouble(value, cpuThreshold);
        } else if (key == "cache_hit_ratio_threshold") {
            ok = brelm_perf::parseDouble(value, cacheThreshold);
        } else if (key == "verbose_logging") {
            verbose = value == "1";
        }
        // One bad number rejects the whole file before anything is applied.
        if (!ok)
            return false;
    }
    // Normal end of file sets eof and fail but not bad, so only a read error lands here.
    if (file.bad())
        return false;

    m_optimizationStrategy = strategy;
    m_threadCount = threadCount;
    m_parallelProcessingEnabled = parallel;
    m_gpuAccelerationEnabled = gpu;
    m_maxCacheSize = maxCacheSize;
    m_memoryWarningThreshold = memoryThreshold;
    m_cpuWarningThreshold = cpuThreshold;
    m_cacheHitRatioThreshold = cacheThreshold;
    m_verboseLogging = verbose;
    // The verbose check runs after m_verboseLogging has been set, so the loaded setting decides
    // whether this is logged.
    if (isVerbose())
        logMessage("Configuration loaded from: " + path);
    return true;
}

void BrelmPerformanceOptimizer::resetToDefaultConfiguration()
{
    // Restores the same nine settings that saveConfiguration writes. Usage figures and statistics
    // are left untouched.
    m_optimizationStrategy = BrelmOptimizationStrategy::BALANCED;
    m_threadCount = DEFAULT_THREAD_COUNT;
    m_parallelProcessingEnabled = true;
    m_gpuAccelerationEnabled = false;
    m_maxCacheSize = DEFAULT_CACHE_SIZE;
    m_memoryWarningThreshold = DEFAULT_MEMORY_WARNING_THRESHOLD;
    m_cpuWarningThreshold = DEFAULT_CPU_WARNING_THRESHOLD;
    m_cacheHitRatioThreshold = DEFAULT_CACHE_HIT_RATIO_THRESHOLD;
    m_verboseLogging = false;
}
