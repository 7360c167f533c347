#pragma once
// The mesh quality controller: element and mesh quality by eight named metrics, poor
// elements, an improvement loop with a convergence test and running statistics, a text
// report, and real-time monitoring of one mesh from a background thread.
//
// The improvement techniques have no algorithm behind them: the loop runs them, but as they
// leave the mesh unchanged they count nothing. The GPU switch is reported only. Elements
// are addressed by their position in the mesh's element list. Diagnostics go to standard
// error, one line each.
//
// Threads: the monitoring thread runs from startRealTimeMonitoring until
// stopRealTimeMonitoring, shutdown or destruction, and only reads the mesh, which the
// caller keeps alive and unchanged meanwhile. The snapshot and the statistics are guarded
// by their mutexes; everything else is used from one thread at a time.

#include "brelm_mesh_export.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BrelmMesh;
class BrelmPerformanceOptimizer;

enum class BrelmQualityAssessmentMetric : std::int32_t {
    AspectRatio = 0,
    Skewness = 1,
    VolumeRatio = 2,
    JacobianDeterminant = 3,
    EdgeLengthRatio = 4,
    AngleQuality = 5,
    Orthogonality = 6,
    CompositeQuality = 7
};

enum class BrelmQualityControlStrategy : std::int32_t {
    Conservative = 0,
    Balanced = 1,
    Aggressive = 2,
    RealTime = 3,
    BatchProcessing = 4
};

enum class BrelmQualityImprovementTechnique : std::int32_t {
    NodeRepositioning = 0,
    ElementReconnection = 1,
    ElementSubdivision = 2,
    ElementCoarsening = 3,
    BoundaryLayerOptimization = 4,
    HybridOptimization = 5
};

struct BRELM_MESH_EXPORT BrelmQualityControlParameters {
    BrelmQualityControlParameters();

    BrelmQualityControlStrategy strategy = BrelmQualityControlStrategy::Balanced;
    std::vector<BrelmQualityImprovementTechnique> techniques;
    std::vector<BrelmQualityAssessmentMetric> assessmentMetrics;
    double qualityThreshold = 0.3;
    double targetQuality = 0.7;
    double excellentQuality = 0.9; // recorded only
    std::int32_t maxIterations = 100;
    double convergenceTolerance = 1e-6;
    bool enableParallelProcessing = true;
    std::int32_t threadCount = 8;
    bool enableRealTimeMonitoring = false;
    double monitoringInterval = 1.0; // seconds
    std::function<void(const std::string&)> progressCallback;
    bool useGPU = false;
    bool preserveBoundary = true;    // recorded only
    bool preserveFeatures = true;    // recorded only
    double numericalTolerance = 1e-8; // recorded only
};

struct BRELM_MESH_EXPORT BrelmQualityImprovementResult {
    bool success = false;
    std::string errorMessage;
    double initialQuality = 0.0;
    double finalQuality = 0.0;
    double improvementPercentage = 0.0;
    std::int32_t iterationsPerformed = 0;
    double processingTimeMs = 0.0;
    std::int32_t elementsImproved = 0;
    std::int32_t elementsReconnected = 0;
    std::int32_t nodesRepositioned = 0;
    std::int32_t elementsSubdivided = 0;
    std::int32_t elementsCoarsened = 0;
    std::vector<std::int32_t> qualityHistogram;
    double qualityStandardDeviation = 0.0;
    bool usedGPU = false;
    std::int32_t threadsUsed = 1;
    double memoryUsageMB = 0.0;
};

struct BRELM_MESH_EXPORT BrelmRealTimeQualityData {
    double timestamp = 0.0; // whole seconds of the steady clock at the last refresh
    double averageQuality = 0.0;
    double minQuality = 0.0;
    double maxQuality = 0.0;
    std::int32_t poorElementCount = 0;
    std::int32_t totalElements = 0;
    std::vector<double> qualityHistory; // the last 100 averages at most, oldest first
};

struct BRELM_MESH_EXPORT BrelmQualityControllerStatistics {
    std::int32_t totalOperations = 0;
    double totalProcessingTimeMs = 0.0;
    double averageImprovement = 0.0;
    std::int32_t totalElementsImproved = 0;
    double successRate = 0.0;
    double gpuUsageRate = 0.0;
    double cpuOnlyRate = 1.0; // 0 once a run reported GPU use
};

class BRELM_MESH_EXPORT BrelmMeshQualityController {
public:
    static const int DEFAULT_MAX_ITERATIONS;
    static const int DEFAULT_THREAD_COUNT;
    static const double DEFAULT_CONVERGENCE_TOLERANCE;
    static const double DEFAULT_MONITORING_INTERVAL;
    static const std::size_t MAX_QUALITY_HISTORY;

    BrelmMeshQualityController();
    virtual ~BrelmMeshQualityController();
    BrelmMeshQualityController(const BrelmMeshQualityController&) = delete;
    BrelmMeshQualityController& operator=(const BrelmMeshQualityController&) = delete;

    bool initialize();
    void shutdown();
    bool isInitialized() const { return m_initialized; }
    void setGPUAcceleration(bool enable);
    bool isGPUAccelerationEnabled() const { return m_gpuEnabled; }
    BrelmQualityControlStrategy getQualityControlStrategy() const { return m_strategy; }
    void setQualityControlStrategy(BrelmQualityControlStrategy strategy) { m_strategy = strategy; }

    std::vector<double> assessElementQualities(const BrelmMesh* mesh, BrelmQualityAssessmentMetric metric) const;
    double assessOverallMeshQuality(const BrelmMesh* mesh, const std::vector<BrelmQualityAssessmentMetric>& metrics) const;
    std::vector<std::int32_t> identifyPoorQualityElements(const BrelmMesh* mesh, double threshold) const;
    BrelmQualityImprovementResult improveMeshQuality(BrelmMesh* mesh, const BrelmQualityControlParameters& parameters);
    std::string generateQualityReport(const BrelmMesh* mesh, const BrelmQualityControlParameters& parameters) const;

    bool startRealTimeMonitoring(BrelmMesh* mesh, const BrelmQualityControlParameters& parameters);
    void stopRealTimeMonitoring();
    BrelmRealTimeQualityData getCurrentQualityData() const;

    BrelmQualityControllerStatistics getStatistics() const;
    void resetStatistics();

    static std::string qualityAssessmentMetricToString(BrelmQualityAssessmentMetric metric);
    static std::string qualityControlStrategyToString(BrelmQualityControlStrategy strategy);
    static std::string qualityImprovementTechniqueToString(BrelmQualityImprovementTechnique technique);

private:
    // Per-element values by list position; missing elements score 0.
    double calculateAspectRatio(const BrelmMesh* mesh, std::int32_t position) const;
    double calculateSkewness(const BrelmMesh* mesh, std::int32_t position) const;
    double calculateVolumeRatio(const BrelmMesh* mesh, std::int32_t position) const;
    double calculateJacobianDeterminant(const BrelmMesh* mesh, std::int32_t position) const;
    double calculateEdgeLengthRatio(const BrelmMesh* mesh, std::int32_t position) const;
    double calculateAngleQuality(const BrelmMesh* mesh, std::int32_t position) const;
    double calculateOrthogonality(const BrelmMesh* mesh, std::int32_t position) const;
    double calculateCompositeQuality(const BrelmMesh* mesh, std::int32_t position) const;
    double elementValue(const BrelmMesh* mesh, std::int32_t position, BrelmQualityAssessmentMetric metric) const;

    static double calculateStandardDeviation(const std::vector<double>& values);
    static std::vector<std::int32_t> createQualityHistogram(const std::vector<double>& values, std::int32_t bins);
    static bool checkConvergence(const std::vector<double>& current, const std::vector<double>& previous,
                                 double tolerance);
    bool applyTechnique(BrelmQualityImprovementTechnique technique, BrelmMesh* mesh,
                        BrelmQualityImprovementResult& result) const;

    bool initializePerformanceOptimizer();
    void cleanupPerformanceOptimizer();
    bool initializeGPU();
    void cleanupGPU();
    void updateStatistics(const BrelmQualityImprovementResult& result);

    void monitoringThreadFunction();
    void updateQualityData(const BrelmMesh* mesh);

    bool m_initialized = false;
    BrelmQualityControlStrategy m_strategy = BrelmQualityControlStrategy::Balanced;
    bool m_gpuEnabled = false;
    std::unique_ptr<BrelmPerformanceOptimizer> m_performanceOptimizer;

    std::atomic<bool> m_monitoringActive{false};
    BrelmMesh* m_monitoredMesh = nullptr;
    BrelmQualityControlParameters m_monitoringParameters;
    std::shared_ptr<std::thread> m_monitoringThread;
    // Wakes the monitoring thread from its pause when monitoring stops.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;

    mutable std::mutex m_qualityDataMutex;
    BrelmRealTimeQualityData m_currentQualityData;
    mutable std::mutex m_statisticsMutex;
    BrelmQualityControllerStatistics m_statistics;
};
