// The large-scale quality pass: memory estimate, parallel quality evaluation and the chunked
// walk over elements and nodes.

#include "BrelmLargeScaleMeshProcessor.h"

#include "BrelmMesh.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <iostream>

const std::int32_t BrelmLargeScaleMeshProcessor::DEFAULT_CHUNK_SIZE = 10000;
const std::uint64_t BrelmLargeScaleMeshProcessor::DEFAULT_MEMORY_LIMIT = 4096;
const double BrelmLargeScaleMeshProcessor::DEFAULT_QUALITY_THRESHOLD = 0.3;

BrelmLargeScaleMeshProcessor::BrelmLargeScaleMeshProcessor() = default;

// shutdown raises the cancel flag first, so any loop still checking it stops before the pools are
// cleaned up.
BrelmLargeScaleMeshProcessor::~BrelmLargeScaleMeshProcessor()
{
    shutdown();
    cleanupThreadPool();
    cleanupGPU();
}

// Calling it again after success does nothing. m_initialized is set only once both set-up steps
// have returned without throwing. After an exception it stays false, and optimizeLargeScaleMesh
// refuses to run.
bool BrelmLargeScaleMeshProcessor::initialize()
{
    if (m_initialized)
        return true;
    try {
        initializeThreadPool();
        initializeGPU();
        std::cout << "GPU not available, using CPU-only processing" << std::endl;
        m_initialized = true;
        return true;
    } catch (const std::exception& e) {
        std::cerr << "Exception during large scale processor initialization: " << e.what() << std::endl;
        return false;
    }
}

// The cancel flag stays raised until the next optimizeLargeScaleMesh call clears it at its start.
void BrelmLargeScaleMeshProcessor::shutdown()
{
    if (!m_initialized)
        return;
    m_cancelRequested.store(true);
    m_initialized = false;
}

// hardware_concurrency returns 0 when the count is unknown, and in that case the configured
// maximum is kept.
bool BrelmLargeScaleMeshProcessor::initializeThreadPool()
{
    const auto hardware = static_cast<std::int32_t>(std::thread::hardware_concurrency());
    if (hardware > 0)
        m_maxThreads = std::min(m_maxThreads, hardware);
    return true;
}

bool BrelmLargeScaleMeshProcessor::initializeGPU()
{
    m_gpuAvailable = false;
    return false;
}

void BrelmLargeScaleMeshProcessor::getMemoryUsage(std::uint64_t& current, std::uint64_t& peak) const
{
    std::lock_guard<std::mutex> lock(m_memoryMutex);
    current = m_currentMemoryUsage;
    peak = m_peakMemoryUsage;
}

// Works out to 0.8 / threads, with any count below 1 treated as 1: one thread gives 0.8 and four
// give 0.2.
double BrelmLargeScaleMeshProcessor::calculateParallelEfficiency(std::int32_t threads) const
{
    return std::min(1.0, (1.0 / std::max(threads, 1)) * 0.8);
}

BrelmLargeScaleResult BrelmLargeScaleMeshProcessor::optimizeLargeScaleMesh(BrelmMesh* mesh,
                                                                           const BrelmLargeScaleParameters& params)
{
    BrelmLargeScaleResult result;
    if (!mesh || !m_initialized) {
        result.success = false;
        result.message = "Invalid mesh or processor not initialized";
        return result;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        m_cancelRequested.store(false);
        m_progress.store(0.0);
        const std::int32_t elements = mesh->getElementCount();
        const std::int32_t nodes = mesh->getNodeCount();
        // The estimate is (1024*nodes + 2048*elements) * factor; for 100 nodes and 50 elements
        // with memory optimization on, that is (102400 + 102400) * 1.2 = 245760. Only when it
        // exceeds m_memoryLimit does the out-of-core flag matter, and the remaining routes are
        // tried in order: GPU, then memory-optimized, then plain parallel.
        const double factor = params.enableMemoryOptimization ? 1.2 : 1.5;
        const auto estimate = static_cast<std::uint64_t>(
            static_cast<double>(1024ull * static_cast<std::uint64_t>(nodes) + 2048ull * static_cast<std::uint64_t>(elements)) *
            factor);
        if (estimate > m_memoryLimit) {
            if (!params.enableOutOfCore) {
                result.success = false;
                result.elementCount = elements;
                result.nodeCount = nodes;
                result.message = "Insufficient memory for processing. Enable out-of-core processing.";
                return result;
            }
            result = processInChunks(mesh, params);
        } else if (params.enableGPU && m_gpuAvailable) {
            result = gpuAcceleratedProcessing(mesh, params);
        } else if (params.enableMemoryOptimization) {
            result = memoryOptimizedProcessing(mesh, params);
        } else {
            result = parallelQualityOptimization(mesh, params);
        }
        // The counts, time and efficiency are filled here after routing, overwriting whatever the
        // chosen route set. Efficiency comes from the requested thread count, not the capped
        // m_maxThreads.
        result.elementCount = elements;
        result.nodeCount = nodes;
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        result.processingTimeMs = static_cast<double>(ns / 1000000);
        std::uint64_t current = 0, peak = 0;
        getMemoryUsage(current, peak);
        result.memoryUsageMB = static_cast<double>(current) / 1048576.0;
        result.parallelEfficiency = calculateParallelEfficiency(params.numThreads);
        m_progress.store(100.0);
    } catch (const std::exception& e) {
        result.success = false;
        result.message = std::string("Exception during large scale optimization: ") + e.what();
    }
    return result;
}

BrelmLargeScaleResult BrelmLargeScaleMeshProcessor::parallelQualityOptimization(BrelmMesh* mesh,
                                                                                const BrelmLargeScaleParameters& params)
{
    BrelmLargeScaleResult result;
    try {
        const std::int32_t count = mesh->getElementCount();
        std::vector<double> quality(static_cast<size_t>(count), 0.0);
        const std::int32_t threads = std::max(params.numThreads, 1);
        // Each task takes count / threads elements and the last one also takes the remainder: 10
        // elements on 3 threads gives [0,3), [3,6), [6,10). With fewer elements than threads,
        // chunk becomes 1 and the loop stops at the first task that would start past the end, so 2
        // elements on 4 threads run only 2 tasks.
        const std::int32_t chunk = std::max(count / threads, 1);
        const std::vector<BrelmMeshElement*>& elements = mesh->getElements();
        std::vector<std::future<void>> tasks;
        for (std::int32_t t = 0; t < threads; ++t) {
            const std::int32_t begin = t * chunk;
            if (begin >= count)
                break;
            const std::int32_t end = t == threads - 1 ? count : std::min(begin + chunk, count);
            // Capturing by reference is sound because every future is joined below while both
            // vectors are still alive. Each task writes only its own indices, so quality needs no
            // lock.
            tasks.push_back(std::async(std::launch::async, [this, &elements, &quality, begin, end] {
                for (std::int32_t i = begin; i < end; ++i) {
                    if (m_cancelRequested.load())
                        return;
                    const BrelmMeshElement* e = elements[static_cast<size_t>(i)];
                    quality[static_cast<size_t>(i)] = e ? e->getQuality(static_cast<BrelmMeshQualityMetric>(0)) : 0.0;
                }
            }));
        }
        for (std::future<void>& task : tasks) {
            try {
                task.get();
            } catch (...) {
                // A failing task ends alone; its remaining entries stay 0.
            }
        }
        // After a cancel the partial scores are discarded: the averages stay 0 and success is
        // false.
        if (!m_cancelRequested.load()) {
            double sum = 0.0;
            std::int32_t above = 0;
            for (double q : quality) {
                sum += q;
                above += q > params.qualityThreshold ? 1 : 0;
            }
            result.averageQuality = count > 0 ? sum / count : 0.0;
            result.elementsAboveThreshold = above;
        }
        result.success = !m_cancelRequested.load();
    } catch (const std::exception& e) {
        result.success = false;
        result.message = std::string("Exception during parallel optimization: ") + e.what();
    }
    return result;
}

// Runs the same CPU quality pass and then sets the speedup factor to 3.0. It is reached only when
// m_gpuAvailable is true, which initializeGPU always sets to false.
BrelmLargeScaleResult BrelmLargeScaleMeshProcessor::gpuAcceleratedProcessing(BrelmMesh* mesh,
                                                                             const BrelmLargeScaleParameters& params)
{
    BrelmLargeScaleResult result;
    try {
        result = parallelQualityOptimization(mesh, params);
        result.speedupFactor = 3.0;
    } catch (const std::exception& e) {
        result.success = false;
        result.message = std::string("Exception during GPU processing: ") + e.what();
    }
    return result;
}

BrelmLargeScaleResult BrelmLargeScaleMeshProcessor::memoryOptimizedProcessing(BrelmMesh* mesh,
                                                                              const BrelmLargeScaleParameters& params)
{
    BrelmLargeScaleResult result;
    try {
        BrelmLargeScaleParameters quarter = params;
        // 10000 becomes 2500. Any size below 4 becomes 0, which consecutiveRanges raises to 1.
        quarter.chunkSize = params.chunkSize / 4;
        result = processInChunks(mesh, quarter);
    } catch (const std::exception& e) {
        result.success = false;
        result.message = std::string("Exception during memory optimized processing: ") + e.what();
    }
    return result;
}

namespace {

// Splits 0..count-1 into runs of size: 7 items with size 3 gives {0,1,2}, {3,4,5}, {6}. A count
// below 1 gives no ranges.
std::vector<std::vector<std::int32_t>> consecutiveRanges(std::int32_t count, std::int32_t size)
{
    std::vector<std::vector<std::int32_t>> ranges;
    if (count < 1)
        return ranges;
    // A chunk of fewer than one item would never advance.
    size = std::max(size, 1);
    for (std::int32_t begin = 0; begin < count; begin += size) {
        std::vector<std::int32_t> range;
        for (std::int32_t i = begin; i < std::min(begin + size, count); ++i)
            range.push_back(i);
        ranges.push_back(std::move(range));
        // Stops once the range just built reached the end, so begin + size is never computed past
        // the end and cannot overflow when count is close to the int32 maximum.
        if (count - begin <= size)
            break;
    }
    return ranges;
}

} // namespace

// The entries are storage positions 0..count-1, not element ids; mesh must be non-null.
std::vector<std::vector<std::int32_t>> BrelmLargeScaleMeshProcessor::partitionElements(const BrelmMesh* mesh,
                                                                                       std::int32_t chunkSize) const
{
    return consecutiveRanges(mesh->getElementCount(), chunkSize);
}

std::vector<std::vector<std::int32_t>> BrelmLargeScaleMeshProcessor::partitionNodes(const BrelmMesh* mesh,
                                                                                    std::int32_t chunkSize) const
{
    return consecutiveRanges(mesh->getNodeCount(), chunkSize);
}

// Progress moves one step per chunk across both lists: 3 element chunks and 2 node chunks make 20%
// per step. An empty mesh produces no chunks, so total is never used as a divisor. Unlike the
// parallel route, this path moves nodes, and it leaves averageQuality at 0.
BrelmLargeScaleResult BrelmLargeScaleMeshProcessor::processInChunks(BrelmMesh* mesh, const BrelmLargeScaleParameters& params)
{
    BrelmLargeScaleResult result;
    try {
        const auto elementChunks = partitionElements(mesh, params.chunkSize);
        const auto nodeChunks = partitionNodes(mesh, params.chunkSize);
        const double total = static_cast<double>(elementChunks.size() + nodeChunks.size());
        double done = 0.0;
        for (const auto& chunk : elementChunks) {
            if (m_cancelRequested.load())
                break;
            processElementChunk(mesh, chunk, params, result);
            done += 1.0;
            m_progress.store(100.0 * done / total);
        }
        for (const auto& chunk : nodeChunks) {
            if (m_cancelRequested.load())
                break;
            processNodeChunk(mesh, chunk, params, result);
            done += 1.0;
            m_progress.store(100.0 * done / total);
        }
        result.success = !m_cancelRequested.load();
    } catch (const std::exception& e) {
        result.success = false;
        result.message = std::string("Exception during chunk processing: ") + e.what();
    }
    return result;
}

// Counts elements strictly above the threshold into the shared result; a score equal to the
// threshold is not counted.
void BrelmLargeScaleMeshProcessor::processElementChunk(BrelmMesh* mesh, const std::vector<std::int32_t>& ids,
                                                       const BrelmLargeScaleParameters& params,
                                                       BrelmLargeScaleResult& result)
{
    for (std::int32_t id : ids) {
        if (m_cancelRequested.load())
            return;
        if (optimizeElementQuality(mesh, id) > params.qualityThreshold)
            ++result.elementsAboveThreshold;
    }
}

// Nodes are smoothed one after another, so a later node averages positions of neighbours that may
// already have moved in this pass.
void BrelmLargeScaleMeshProcessor::processNodeChunk(BrelmMesh* mesh, const std::vector<std::int32_t>& ids,
                                                    const BrelmLargeScaleParameters&, BrelmLargeScaleResult&)
{
    for (std::int32_t id : ids) {
        if (m_cancelRequested.load())
            return;
        optimizeNodePosition(mesh, id);
    }
}

double BrelmLargeScaleMeshProcessor::optimizeElementQuality(BrelmMesh* mesh, std::int32_t index)
{
    if (index < 0 || index >= mesh->getElementCount())
        return 0.0;
    const BrelmMeshElement* e = mesh->getElements()[static_cast<size_t>(index)];
    return e ? e->getQuality(static_cast<BrelmMeshQualityMetric>(0)) : 0.0;
}

// Moves an interior node to the mean of its neighbours; boundary and isolated nodes stay put.
// Neighbours at (0,0,0), (2,0,0) and (1,2,0) put it at (1, 2/3, 0). It returns 1 when the node
// moved and 0 otherwise, and processNodeChunk ignores that value.
double BrelmLargeScaleMeshProcessor::optimizeNodePosition(BrelmMesh* mesh, std::int32_t index)
{
    if (index < 0 || index >= mesh->getNodeCount())
        return 0.0;
    BrelmMeshNode* node = mesh->getNodes()[static_cast<size_t>(index)];
    if (!node || node->isOnBoundary())
        return 0.0;
    const std::vector<int> neighbours = mesh->getNodeNeighbors(node->getId());
    if (neighbours.empty())
        return 0.0;
    BrelmPoint3D sum;
    for (int id : neighbours)
        if (const BrelmMeshNode* n = mesh->getNode(id))
            sum = sum + n->getPosition();
    node->setPosition(sum * (1.0 / static_cast<double>(neighbours.size())));
    return 1.0;
}
