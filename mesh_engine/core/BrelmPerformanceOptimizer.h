#pragma once
// The mesh engine's performance bookkeeping: measurement sessions, stopwatch timers,
// recorded metrics, tracked memory blocks, reserved pool blocks, a keyed cache of computed
// results and the tuning state that the engine's strategies change. It computes figures
// and keeps texts; it never steers a mesher by itself.
//
// Not thread-safe: an instance is used by one thread at a time.

#include "brelm_mesh_export.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

class BrelmMesh;

enum class BrelmOptimizationStrategy : std::int32_t {
    MEMORY_FIRST = 0,
    SPEED_FIRST = 1,
    BALANCED = 2,
    LOW_POWER = 3,
    HIGH_THROUGHPUT = 4
};

enum class BrelmPerformanceMetric : std::int32_t {
    CPU_USAGE = 0,
    MEMORY_USAGE = 1,
    CACHE_HIT_RATE = 2,
    IO_OPERATIONS = 3,
    BOOLEAN_OPERATION_TIME = 4,
    MESH_GENERATION_TIME = 5,
    VALIDATION_TIME = 6,
    MEMORY_ALLOCATION_COUNT = 7,
    GEOMETRY_COMPLEXITY = 8,
    THREAD_UTILIZATION = 9
};

// The service treats every pool type alike; the numbers are what callers rely on.
enum class BrelmMemoryPoolType : std::int32_t {
    GENERAL = 0,
    SMALL_OBJECTS = 1,
    MESH_OPERATIONS = 2,
    QUALITY_ANALYSIS = 3,
    LARGE_BLOCKS = 4
};

struct BRELM_MESH_EXPORT BrelmMemoryPoolConfig
{
    BrelmMemoryPoolConfig();

    std::uint64_t initialSize; // bytes reserved for the pool
    std::uint64_t maxSize;     // reported only
    std::uint64_t blockSize;   // reported only
    double growthFactor;       // reported only
};

struct BRELM_MESH_EXPORT BrelmPerformanceStatistics
{
    BrelmPerformanceStatistics();

    double cpuTimeUser;
    double cpuTimeSystem;
    double wallClockTime;
    std::uint64_t peakMemoryUsage;
    std::uint64_t currentMemoryUsage;
    std::uint64_t totalAllocations;
    std::uint64_t totalDeallocations;
    std::uint64_t memoryLeaks;
    std::int32_t booleanOperationCount;
    double averageBooleanTime;
    std::int32_t meshGenerationCount;
    double averageMeshGenerationTime;
    std::uint64_t cacheHits;
    std::uint64_t cacheMisses;
    double cacheHitRatio;
    std::int32_t maxThreadsUsed;
    double averageThreadUtilization;
};

struct BRELM_MESH_EXPORT BrelmOptimizationRecommendation
{
    BrelmOptimizationRecommendation();

    std::string category;
    std::string description;
    double expectedImprovement; // percent
    double implementationCost;  // fraction of 1
    std::int32_t priority;      // 1 (most urgent) to 5
    std::vector<std::string> actions;
};

class BRELM_MESH_EXPORT BrelmPerformanceOptimizer
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static const std::uint64_t DEFAULT_CACHE_SIZE;
    static const std::uint64_t DEFAULT_MEMORY_POOL_SIZE;
    static const double DEFAULT_MEMORY_WARNING_THRESHOLD;
    static const double DEFAULT_CPU_WARNING_THRESHOLD;
    static const double DEFAULT_CACHE_HIT_RATIO_THRESHOLD;
    static const int DEFAULT_THREAD_COUNT;
    static const int MAX_HISTORICAL_SESSIONS;

    BrelmPerformanceOptimizer();
    ~BrelmPerformanceOptimizer();

    // The service owns pool blocks and cached copies: it has exactly one owner.
    BrelmPerformanceOptimizer(const BrelmPerformanceOptimizer&) = delete;
    BrelmPerformanceOptimizer& operator=(const BrelmPerformanceOptimizer&) = delete;

    // Sessions and statistics
    bool startPerformanceSession(const std::string& name);
    bool endPerformanceSession();
    const BrelmPerformanceStatistics& getCurrentStatistics() const;
    std::vector<BrelmPerformanceStatistics> getHistoricalStatistics(int count) const;
    void recordMetric(BrelmPerformanceMetric metric, double value);

    // Timers
    void startTimer(const std::string& name);
    double endTimer(const std::string& name);

    // Memory
    bool initializeMemoryPool(BrelmMemoryPoolType type, const BrelmMemoryPoolConfig& config);
    void* allocateFromPool(BrelmMemoryPoolType type, std::uint64_t size);
    // Releases only blocks that this service handed out; any other pointer is counted
    // (see getUnknownDeallocationCount) and left alone.
    void deallocateToPool(BrelmMemoryPoolType type, void* block);
    void compactMemoryPool(BrelmMemoryPoolType type);
    std::uint64_t getMemoryUsage() const;
    std::uint64_t getPeakMemoryUsage() const;
    std::vector<std::string> detectMemoryLeaks();
    std::uint64_t getUnknownDeallocationCount() const;

    // Result cache
    void cacheGeometryResult(const std::string& key, const void* data, std::uint64_t size);
    void* getCachedGeometryResult(const std::string& key) const;
    void clearCache();
    void clearCacheByPattern(const std::string& pattern);
    void setCachingStrategy(const std::string& name, std::uint64_t maxSize);
    double getCacheHitRatio() const;
    std::uint64_t getCacheSize() const;

    // Tuning
    void setOptimizationStrategy(BrelmOptimizationStrategy strategy);
    BrelmOptimizationStrategy getOptimizationStrategy() const;
    void setThreadCount(int count);
    int getThreadCount() const;
    double getThreadUtilization() const;
    void optimizeThreadAllocation();
    void enableParallelProcessing(bool enable);
    bool isParallelProcessingEnabled() const;
    bool enableGPUAcceleration(bool enable);
    bool isGPUAccelerationEnabled() const;
    bool isGPUAvailable() const;
    void optimizeGPUMemoryUsage();
    bool optimizeMeshOperations(BrelmMesh* mesh);
    void enableVerboseLogging(bool enable);

    // Analysis and self-tuning
    std::vector<std::string> analyzePerformanceBottlenecks();
    std::vector<BrelmOptimizationRecommendation> generateOptimizationRecommendations();
    bool autoOptimizeConfiguration();

    // Configuration file
    bool loadConfiguration(const std::string& path);
    bool saveConfiguration(const std::string& path) const;
    void resetToDefaultConfiguration();

    // Text reports and console summaries
    void generatePerformanceReport(const std::string& path) const;
    void generateMemoryReport(const std::string& path) const;
    void generateOptimizationReport(const std::string& path) const;
    void generateComprehensiveReport(const std::string& path) const;
    void printPerformanceStatistics() const;
    void printMemoryStatistics() const;
    void printOptimizationStatus() const;

    // The texts appended while verbose logging is on, oldest first.
    const std::vector<std::string>& getOptimizationLog() const;

    void reset();
    void cleanup();

private:
    friend struct BrelmPerformanceOptimizerTestAccess;

    struct GeometryCacheEntry
    {
        void* data = nullptr;
        std::uint64_t size = 0;
    };

    void trackAllocation(void* block, std::uint64_t size);
    void trackDeallocation(void* block);
    std::uint64_t getAllocationSize(void* block) const;
    TimePoint getCurrentTime() const;
    double calculateTimeDifference(TimePoint start, TimePoint end) const;
    void updateSystemResourceUsage();
    void updateCpuUsage();
    void updateMemoryUsage();
    void updateThreadUtilization();
    void collectPerformanceData();
    void updatePerformanceStatistics();
    void analyzePerformancePatterns();
    double analyzeMeshComplexity(BrelmMesh* mesh) const;
    std::string selectOptimalMeshAlgorithm(BrelmMesh* mesh) const;

    void adaptOptimizationStrategy();
    void adjustCachingPolicy();
    void optimizeMemoryAllocation();
    double calculateAverage(const std::vector<double>& values) const;
    double calculateStandardDeviation(const std::vector<double>& values) const;
    double calculatePercentile(const std::vector<double>& values, double percentile) const;
    int calculateOptimalThreadCount() const;

    std::string formatMemorySize(std::uint64_t bytes) const;
    std::string formatTime(double seconds) const;
    std::string formatPercentage(double ratio) const;

    bool isVerbose() const { return m_verboseLogging; }
    void logMessage(std::string text) const;

    BrelmPerformanceStatistics m_currentStats;
    std::vector<BrelmPerformanceStatistics> m_historicalStats;
    std::string m_sessionName;
    bool m_sessionActive;
    TimePoint m_sessionStartTime;
    std::map<std::string, TimePoint> m_timers;
    std::map<BrelmMemoryPoolType, BrelmMemoryPoolConfig> m_memoryPoolConfigs;
    std::map<BrelmMemoryPoolType, void*> m_memoryPools;
    std::map<void*, std::uint64_t> m_allocations;
    std::uint64_t m_currentMemoryUsage;
    std::uint64_t m_peakMemoryUsage;
    mutable std::map<std::string, GeometryCacheEntry> m_geometryCache;
    std::uint64_t m_maxCacheSize;
    std::uint64_t m_currentCacheSize;
    mutable std::uint64_t m_cacheHits;
    mutable std::uint64_t m_cacheMisses;
    BrelmOptimizationStrategy m_optimizationStrategy;
    int m_threadCount;
    bool m_parallelProcessingEnabled;
    bool m_gpuAccelerationEnabled;
    bool m_verboseLogging;
    mutable std::vector<std::string> m_optimizationLog; // reports log from const members
    double m_memoryWarningThreshold;
    double m_cpuWarningThreshold;
    double m_cacheHitRatioThreshold;

    // Every block this service handed out and not yet took back, even after reset()
    // forgot its figures: the service frees only these.
    std::unordered_set<void*> m_ownedBlocks;
    std::uint64_t m_unknownDeallocations;
};

// The process-wide instance, built while the library loads.
BRELM_MESH_EXPORT BrelmPerformanceOptimizer& getBrelmPerformanceOptimizer();
BRELM_MESH_EXPORT void* brelmAllocate(std::uint64_t size, BrelmMemoryPoolType type);
BRELM_MESH_EXPORT void brelmDeallocate(void* block, BrelmMemoryPoolType type);
BRELM_MESH_EXPORT void brelmStartTimer(const std::string& name);
BRELM_MESH_EXPORT double brelmEndTimer(const std::string& name);
BRELM_MESH_EXPORT void brelmRecordMetric(BrelmPerformanceMetric metric, double value);

BRELM_MESH_EXPORT std::string brelmOptimizationStrategyToString(BrelmOptimizationStrategy strategy);
BRELM_MESH_EXPORT std::string brelmPerformanceMetricToString(BrelmPerformanceMetric metric);
