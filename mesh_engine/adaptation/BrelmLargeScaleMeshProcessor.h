#pragma once
// A quality pass over a large mesh: the memory it needs is estimated against a limit, then
// element qualities are evaluated by parallel asynchronous tasks, or elements and nodes are
// walked in chunks that count good elements and move interior nodes to their neighbours'
// centroid. Progress is in percent; any thread may cancel a run. Element i and node i are the
// i-th entries of the mesh's lists.

#include "brelm_mesh_export.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BrelmMesh;

struct BRELM_MESH_EXPORT BrelmLargeScaleParameters {
    std::int32_t numThreads = 8;
    std::int32_t chunkSize = 10000;
    bool enableMemoryOptimization = true;
    bool enableParallelProcessing = true; // not read
    double qualityThreshold = 0.3;
    std::int32_t maxIterations = 50;       // not read
    double convergenceTolerance = 1e-6;    // not read
    bool enableGPU = false;
    std::int32_t gpuDeviceId = 0;          // not read
    std::uint64_t memoryLimitMB = 4096;    // not read: the processor's own limit applies
    bool enableOutOfCore = false;
};

struct BRELM_MESH_EXPORT BrelmLargeScaleResult {
    bool success = false;
    std::string message;
    double processingTimeMs = 0.0;
    double memoryUsageMB = 0.0;
    std::int32_t elementCount = 0;
    std::int32_t nodeCount = 0;
    std::int32_t elementsAboveThreshold = 0;
    double averageQuality = 0.0;
    std::int32_t reservedCount = 0;
    double parallelEfficiency = 0.0;
    double speedupFactor = 1.0;
};

class BRELM_MESH_EXPORT BrelmLargeScaleMeshProcessor {
public:
    BrelmLargeScaleMeshProcessor();
    virtual ~BrelmLargeScaleMeshProcessor();
    BrelmLargeScaleMeshProcessor(const BrelmLargeScaleMeshProcessor&) = delete;
    BrelmLargeScaleMeshProcessor& operator=(const BrelmLargeScaleMeshProcessor&) = delete;

    bool initialize();
    void shutdown();
    bool isInitialized() const { return m_initialized; }

    BrelmLargeScaleResult optimizeLargeScaleMesh(BrelmMesh* mesh, const BrelmLargeScaleParameters& params);
    BrelmLargeScaleResult processInChunks(BrelmMesh* mesh, const BrelmLargeScaleParameters& params);
    BrelmLargeScaleResult parallelQualityOptimization(BrelmMesh* mesh, const BrelmLargeScaleParameters& params);
    BrelmLargeScaleResult memoryOptimizedProcessing(BrelmMesh* mesh, const BrelmLargeScaleParameters& params);
    BrelmLargeScaleResult gpuAcceleratedProcessing(BrelmMesh* mesh, const BrelmLargeScaleParameters& params);

    double getProcessingProgress() const { return m_progress.load(); }
    void cancelProcessing() { m_cancelRequested.store(true); }
    void getMemoryUsage(std::uint64_t& current, std::uint64_t& peak) const;
    void setMaxThreads(std::int32_t count) { m_maxThreads = count < 1 ? 1 : count; }
    void setMemoryLimit(std::uint64_t megabytes) { m_memoryLimit = megabytes * 1048576ull; }
    void setGPUDevice(std::int32_t id) { m_gpuDevice = id; }

private:
    friend class BrelmLargeScaleMeshProcessorTestAccess;

    static const std::int32_t DEFAULT_CHUNK_SIZE;
    static const std::uint64_t DEFAULT_MEMORY_LIMIT; // megabytes
    static const double DEFAULT_QUALITY_THRESHOLD;

    bool initializeThreadPool();
    bool initializeGPU();
    void cleanupGPU() {}
    void cleanupThreadPool() {}
    bool checkMemoryUsage(std::uint64_t bytes) const { return bytes + m_currentMemoryUsage <= m_memoryLimit; }
    double calculateParallelEfficiency(std::int32_t threads) const;
    std::vector<std::vector<std::int32_t>> partitionElements(const BrelmMesh* mesh, std::int32_t chunkSize) const;
    std::vector<std::vector<std::int32_t>> partitionNodes(const BrelmMesh* mesh, std::int32_t chunkSize) const;
    void processElementChunk(BrelmMesh* mesh, const std::vector<std::int32_t>& ids, const BrelmLargeScaleParameters& params,
                             BrelmLargeScaleResult& result);
    void processNodeChunk(BrelmMesh* mesh, const std::vector<std::int32_t>& ids, const BrelmLargeScaleParameters& params,
                          BrelmLargeScaleResult& result);
    double optimizeElementQuality(BrelmMesh* mesh, std::int32_t index);
    double optimizeNodePosition(BrelmMesh* mesh, std::int32_t index);
    void freeUnusedMemory() {}
    void optimizeMemoryLayout(BrelmMesh*) {}

    bool m_initialized = false;
    std::atomic<bool> m_cancelRequested{false};
    std::atomic<double> m_progress{0.0}; // percent
    mutable std::mutex m_memoryMutex;
    std::vector<std::thread> m_workerThreads; // no operation fills it
    std::int32_t m_maxThreads = 8;
    std::uint64_t m_memoryLimit = 4096ull * 1048576ull;
    std::uint64_t m_currentMemoryUsage = 0;
    std::uint64_t m_peakMemoryUsage = 0;
    bool m_gpuAvailable = false;
    std::int32_t m_gpuDevice = 0;
};
