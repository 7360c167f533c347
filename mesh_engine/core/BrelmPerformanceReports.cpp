// Text report files and console summaries of the performance service.
#include "BrelmPerformanceOptimizer.h"

#include "BrelmPerformanceFormat.h"

#include <fstream>
#include <iostream>
#include <locale>

namespace {

// Renders the parallel and GPU flags for generateOptimizationReport and printOptimizationStatus:
// true gives "Enabled" and false gives "Disabled".
const char* enabledText(bool on)
{
    return on ? "Enabled" : "Disabled";
}

// Opens a report for writing; the stream writes numbers the same in every locale.
bool openReport(std::ofstream& file, const std::string& path)
{
    // Opening with the default output mode truncates any existing file at path, so each report
    // replaces the previous one instead of appending to it.
    file.open(path);
    if (!file.is_open())
        return false;
    // The locale is applied only after the open succeeded. A failed open returns false with
    // nothing written, and every caller then returns silently.
    file.imbue(std::locale::classic());
    return true;
}

} // namespace

// Writes the statistics held in m_currentStats as they stand at call time. Cache hits, misses and
// size come from the separate cache members instead.
void BrelmPerformanceOptimizer::generatePerformanceReport(const std::string& path) const
{
    std::ofstream file;
    // A path that cannot be opened produces no file and no log message. The method returns void,
    // so the caller gets no sign of the failure.
    if (!openReport(file, path))
        return;
    const BrelmPerformanceStatistics& s = m_currentStats;
    file << "Brelm Performance Optimization Report\n";
    file << std::string(36, '=') << "\n\n";
    file << "Session Information:\n";
    file << "Session Name: " << m_sessionName << "\n";
    file << "Wall Clock Time: " << formatTime(s.wallClockTime) << "\n";
    file << "CPU Time (User): " << formatTime(s.cpuTimeUser) << "\n";
    file << "CPU Time (System): " << formatTime(s.cpuTimeSystem) << "\n\n";
    file << "Memory Statistics:\n";
    file << "Current Usage: " << formatMemorySize(s.currentMemoryUsage) << "\n";
    file << "Peak Usage: " << formatMemorySize(s.peakMemoryUsage) << "\n";
    file << "Total Allocations: " << s.totalAllocations << "\n";
    file << "Total Deallocations: " << s.totalDeallocations << "\n";
    file << "Memory Leaks: " << s.memoryLeaks << "\n\n";
    file << "Operation Statistics:\n";
    file << "Boolean Operations: " << s.booleanOperationCount << "\n";
    file << "Average Boolean Time: " << formatTime(s.averageBooleanTime) << "\n";
    file << "Mesh Generations: " << s.meshGenerationCount << "\n";
    file << "Average Mesh Time: " << formatTime(s.averageMeshGenerationTime) << "\n\n";
    file << "Cache Statistics:\n";
    file << "Cache Hits: " << m_cacheHits << "\n";
    file << "Cache Misses: " << m_cacheMisses << "\n";
    file << "Hit Ratio: " << formatPercentage(getCacheHitRatio()) << "\n";
    file << "Cache Size: " << formatMemorySize(m_currentCacheSize) << "\n\n";
    file << "Thread Statistics:\n";
    file << "Max Threads Used: " << s.maxThreadsUsed << "\n";
    file << "Average Thread Utilization: " << formatPercentage(s.averageThreadUtilization) << "\n";
    // Closing before the fail() check flushes buffered output, so an error during that flush is
    // seen and the success message is not logged.
    file.close();
    // The success message needs both verbose mode and a stream with no error.
    if (!file.fail() && isVerbose())
        logMessage("Performance report generated: " + path);
}

// Writes current and peak usage, one block per configured pool, and the leak list.
void BrelmPerformanceOptimizer::generateMemoryReport(const std::string& path) const
{
    std::ofstream file;
    if (!openReport(file, path))
        return;
    // With no tracked peak there is nothing to be efficient about: shown as 0.0%.
    const double efficiency = m_peakMemoryUsage > 0
        ? static_cast<double>(m_currentMemoryUsage) / static_cast<double>(m_peakMemoryUsage)
        : 0.0;
    file << "Brelm Memory Usage Report\n";
    file << std::string(22, '=') << "\n\n";
    file << "Current Memory Usage: " << formatMemorySize(m_currentMemoryUsage) << "\n";
    file << "Peak Memory Usage: " << formatMemorySize(m_peakMemoryUsage) << "\n";
    file << "Memory Efficiency: " << formatPercentage(efficiency) << "\n\n";
    file << "Memory Pools:\n";
    // Pools are listed in the iteration order of m_memoryPoolConfigs, and each key is printed as
    // the integer value of its enum.
    for (const auto& entry : m_memoryPoolConfigs) {
        const BrelmMemoryPoolConfig& config = entry.second;
        file << "Pool Type " << static_cast<int>(entry.first) << ":\n";
        file << "  Initial Size: " << formatMemorySize(config.initialSize) << "\n";
        file << "  Max Size: " << formatMemorySize(config.maxSize) << "\n";
        // blockSize is printed raw with a "bytes" suffix, unlike the two sizes above, which go
        // through formatMemorySize.
        file << "  Block Size: " << config.blockSize << " bytes\n";
        file << "  Growth Factor: " << brelm_perf::formatDefault(config.growthFactor) << "\n\n";
    }
    // detectMemoryLeaks is not const, so the const is cast away to call it from this const method.
    const std::vector<std::string> leaks =
        const_cast<BrelmPerformanceOptimizer*>(this)->detectMemoryLeaks();
    // When the list is empty, an explicit "No memory leaks detected." line is written;
    // printMemoryStatistics prints nothing in that case.
    if (!leaks.empty()) {
        file << "Memory Leaks Detected:\n";
        for (const std::string& text : leaks)
            file << "  " << text << "\n";
    } else {
        file << "No memory leaks detected.\n";
    }
    file.close();
    if (!file.fail() && isVerbose())
        logMessage("Memory report generated: " + path);
}

void BrelmPerformanceOptimizer::generateOptimizationReport(const std::string& path) const
{
    std::ofstream file;
    if (!openReport(file, path))
        return;
    // One non-const alias serves both of the non-const analysis calls below.
    auto* self = const_cast<BrelmPerformanceOptimizer*>(this);
    file << "Brelm Optimization Recommendations Report\n";
    file << std::string(38, '=') << "\n\n";
    file << "Current Configuration:\n";
    file << "Optimization Strategy: " << brelmOptimizationStrategyToString(m_optimizationStrategy) << "\n";
    file << "Thread Count: " << m_threadCount << "\n";
    file << "Parallel Processing: " << enabledText(m_parallelProcessingEnabled) << "\n";
    file << "GPU Acceleration: " << enabledText(m_gpuAccelerationEnabled) << "\n";
    file << "Max Cache Size: " << formatMemorySize(m_maxCacheSize) << "\n\n";

    const std::vector<std::string> bottlenecks = self->analyzePerformanceBottlenecks();
    // When there are no bottlenecks, the section and its blank line are left out entirely, and the
    // same holds for recommendations.
    if (!bottlenecks.empty()) {
        file << "Performance Bottlenecks:\n";
        for (const std::string& text : bottlenecks)
            file << "  - " << text << "\n";
        file << "\n";
    }

    const std::vector<BrelmOptimizationRecommendation> recommendations =
        self->generateOptimizationRecommendations();
    if (!recommendations.empty()) {
        file << "Optimization Recommendations:\n";
        for (const BrelmOptimizationRecommendation& r : recommendations) {
            file << "Category: " << r.category << "\n";
            file << "Description: " << r.description << "\n";
            // expectedImprovement is divided by 100 before formatting, while implementationCost is
            // passed unchanged. So an expectedImprovement of 25 prints the same as an
            // implementationCost of 0.25.
            file << "Expected Improvement: " << formatPercentage(r.expectedImprovement / 100.0) << "\n";
            file << "Implementation Cost: " << formatPercentage(r.implementationCost) << "\n";
            // The priority is printed out of 5 as stored; nothing here clamps it.
            file << "Priority: " << r.priority << "/5\n";
            file << "Actions:\n";
            for (const std::string& action : r.actions)
                file << "  - " << action << "\n";
            file << "\n";
        }
    }
    file.close();
    if (!file.fail() && isVerbose())
        logMessage("Optimization report generated: " + path);
}

void BrelmPerformanceOptimizer::generateComprehensiveReport(const std::string& path) const
{
    std::ofstream file;
    if (!openReport(file, path))
        return;
    file << "Brelm Comprehensive Performance Analysis Report\n";
    file << std::string(44, '=') << "\n\n";
    file << "PERFORMANCE STATISTICS\n";
    file << std::string(21, '=') << "\n";
    file << "\nMEMORY ANALYSIS\n";
    file << std::string(14, '=') << "\n";
    file << "\nOPTIMIZATION ANALYSIS\n";
    file << std::string(20, '=') << "\n";
    file.close();
    if (!file.fail() && isVerbose())
        logMessage("Comprehensive report generated: " + path);
}

// --- Console summaries ---------------------------------------------------------------

void BrelmPerformanceOptimizer::printPerformanceStatistics() const
{
    // The summary goes to std::cout, and std::endl flushes after every line.
    std::ostream& out = std::cout;
    const BrelmPerformanceStatistics& s = m_currentStats;
    out << "=== Brelm Performance Statistics ===" << std::endl;
    out << "Wall Clock Time: " << formatTime(s.wallClockTime) << std::endl;
    out << "CPU Time (User): " << formatTime(s.cpuTimeUser) << std::endl;
    out << "Memory Usage: " << formatMemorySize(s.currentMemoryUsage) << std::endl;
    out << "Peak Memory: " << formatMemorySize(s.peakMemoryUsage) << std::endl;
    out << "Boolean Ops: " << std::to_string(s.booleanOperationCount) << std::endl;
    out << "Avg Boolean Time: " << formatTime(s.averageBooleanTime) << std::endl;
    out << "Cache Hit Ratio: " << formatPercentage(getCacheHitRatio()) << std::endl;
    out << "Thread Count: " << std::to_string(m_threadCount) << std::endl;
    out << std::string(34, '=') << std::endl;
}

void BrelmPerformanceOptimizer::printMemoryStatistics() const
{
    std::ostream& out = std::cout;
    out << "=== Brelm Memory Statistics ===" << std::endl;
    out << "Current Usage: " << formatMemorySize(m_currentMemoryUsage) << std::endl;
    out << "Peak Usage: " << formatMemorySize(m_peakMemoryUsage) << std::endl;
    // The totals come from m_currentStats, but current and peak usage above come from
    // m_currentMemoryUsage and m_peakMemoryUsage, not from the copies in m_currentStats that
    // printPerformanceStatistics shows.
    out << "Total Allocations: " << std::to_string(m_currentStats.totalAllocations) << std::endl;
    out << "Total Deallocations: " << std::to_string(m_currentStats.totalDeallocations) << std::endl;
    const std::vector<std::string> leaks =
        const_cast<BrelmPerformanceOptimizer*>(this)->detectMemoryLeaks();
    // The leak section appears only when there are leaks; with none, the closing rule follows the
    // totals directly.
    if (!leaks.empty()) {
        out << "Memory Leaks:" << std::endl;
        for (const std::string& text : leaks)
            out << "  " << text << std::endl;
    }
    out << std::string(29, '=') << std::endl;
}

void BrelmPerformanceOptimizer::printOptimizationStatus() const
{
    std::ostream& out = std::cout;
    out << "=== Brelm Optimization Status ===" << std::endl;
    out << "Strategy: " << brelmOptimizationStrategyToString(m_optimizationStrategy) << std::endl;
    out << "Thread Count: " << std::to_string(m_threadCount) << std::endl;
    out << "Parallel Processing: " << enabledText(m_parallelProcessingEnabled) << std::endl;
    out << "GPU Acceleration: " << enabledText(m_gpuAccelerationEnabled) << std::endl;
    // Despite the label, this is m_maxCacheSize, the cap, not the m_currentCacheSize shown in the
    // performance report.
    out << "Cache Size: " << formatMemorySize(m_maxCacheSize) << std::endl;
    // Same const_cast as in generateOptimizationReport, because analyzePerformanceBottlenecks is
    // not const.
    const std::vector<std::string> bottlenecks =
        const_cast<BrelmPerformanceOptimizer*>(this)->analyzePerformanceBottlenecks();
    if (!bottlenecks.empty()) {
        out << "Bottlenecks:" << std::endl;
        for (const std::string& text : bottlenecks)
            out << "  " << text << std::endl;
    }
    out << std::string(32, '=') << std::endl;
}
