// The large-scale processor: refusals, the memory estimate and its paths, the parallel and
// chunked passes, and a cancellation from another thread.

#include "BrelmLargeScaleMeshProcessor.h"

#include "AdaptationTestMeshes.h"
#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Reads the processor's internal fields and calls its internal helpers so the tests can check them
// directly; it holds a reference, so it must not outlive the processor it wraps.
class BrelmLargeScaleMeshProcessorTestAccess {
public:
    explicit BrelmLargeScaleMeshProcessorTestAccess(BrelmLargeScaleMeshProcessor& p) : m_p(p) {}
    std::int32_t maxThreads() const { return m_p.m_maxThreads; }
    std::uint64_t memoryLimit() const { return m_p.m_memoryLimit; }
    double efficiency(int threads) const { return m_p.calculateParallelEfficiency(threads); }
    // Returns only how many chunks partitionElements makes, not what is in them.
    size_t chunks(const BrelmMesh& mesh, int size) const { return m_p.partitionElements(&mesh, size).size(); }
    bool fits(std::uint64_t bytes) const { return m_p.checkMemoryUsage(bytes); }

private:
    BrelmLargeScaleMeshProcessor& m_p;
};

namespace test_BrelmLargeScaleMeshProcessor_cpp {

using namespace adaptation_test;

namespace {

// `elements` tetrahedra over `nodes` nodes placed along x, each over four consecutive nodes.
void fill(BrelmMesh& mesh, int nodes, int elements)
{
    // Collects the ids that addNode returns, so elements refer to nodes by position in this list
    // rather than assuming ids start at zero.
    std::vector<int> ids;
    for (int i = 0; i < nodes; ++i)
        ids.push_back(addNode(mesh, i, (i % 3) * 0.5, (i % 5) * 0.25));
    // With fewer than four nodes no tetrahedron fits and nodes - 3 would be zero or negative in
    // the modulo below, so no elements are added.
    for (int e = 0; e < elements && nodes >= 4; ++e) {
        // Wraps the start so that s + 3 stays below nodes; with 20 nodes, element 17 starts again
        // at node 0.
        const size_t s = static_cast<size_t>(e % (nodes - 3));
        mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {ids[s], ids[s + 1], ids[s + 2], ids[s + 3]}));
    }
}

} // namespace

TEST(BrelmLargeScaleMeshProcessor, RecordsAndSettings)
{
    const BrelmLargeScaleParameters p;
    EXPECT_EQ(p.numThreads, 8);
    EXPECT_EQ(p.chunkSize, 10000);
    EXPECT_TRUE(p.enableMemoryOptimization && p.enableParallelProcessing);
    EXPECT_DOUBLE_EQ(p.qualityThreshold, 0.3);
    EXPECT_EQ(p.maxIterations, 50);
    EXPECT_FALSE(p.enableGPU || p.enableOutOfCore);
    EXPECT_EQ(p.memoryLimitMB, 4096u);
    const BrelmLargeScaleResult r;
    EXPECT_FALSE(r.success);
    EXPECT_DOUBLE_EQ(r.speedupFactor, 1.0);

    BrelmLargeScaleMeshProcessor processor;
    BrelmLargeScaleMeshProcessorTestAccess access(processor);
    // The default limit of 4096 MB is held in bytes: 4096 << 20 = 4294967296.
    EXPECT_EQ(access.memoryLimit(), 4096ull << 20);
    // A request for zero threads is raised to one, as the next check shows.
    processor.setMaxThreads(0);
    EXPECT_EQ(access.maxThreads(), 1);
    processor.setMemoryLimit(2048);
    EXPECT_EQ(access.memoryLimit(), 2048ull << 20);
    // The check accepts exactly the limit and refuses one byte more, so it is inclusive.
    EXPECT_TRUE(access.fits(2048ull << 20));
    EXPECT_FALSE(access.fits((2048ull << 20) + 1));
    // Efficiency comes out as 0.8 divided by the thread count: 0.8 for one thread and 0.2 for
    // four.
    EXPECT_DOUBLE_EQ(access.efficiency(1), 0.8);
    EXPECT_DOUBLE_EQ(access.efficiency(4), 0.2);
    // Both outputs are seeded with 7, so a zero sum proves the call overwrites each one before any
    // run.
    std::uint64_t current = 7, peak = 7;
    processor.getMemoryUsage(current, peak);
    EXPECT_EQ(current + peak, 0u);
    BrelmMesh mesh;
    fill(mesh, 20, 10);
    // Ten elements with chunk size 2 give 5 chunks, and size 3 gives 4 (3 + 3 + 3 + 1).
    EXPECT_EQ(access.chunks(mesh, 2), 5u);
    EXPECT_EQ(access.chunks(mesh, 3), 4u);
    // Size 0 gives one chunk per element rather than a refusal, and an empty mesh gives no chunks.
    EXPECT_EQ(access.chunks(mesh, 0), 10u);
    EXPECT_EQ(access.chunks(BrelmMesh(), 2), 0u);
}

TEST(BrelmLargeScaleMeshProcessor, RefusesBeforeInitialisation)
{
    BrelmLargeScaleMeshProcessor processor;
    BrelmMesh mesh;
    fill(mesh, 8, 4);
    // Before initialize the call refuses even a valid mesh and leaves both counts at zero.
    BrelmLargeScaleResult r = processor.optimizeLargeScaleMesh(&mesh, {});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Invalid mesh or processor not initialized");
    EXPECT_EQ(r.elementCount + r.nodeCount, 0);
    // A second initialize on an initialised processor also reports success.
    EXPECT_TRUE(processor.initialize());
    EXPECT_TRUE(processor.initialize());
    EXPECT_TRUE(processor.isInitialized());
    // A null mesh gets the same refusal message as an uninitialised processor.
    EXPECT_EQ(processor.optimizeLargeScaleMesh(nullptr, {}).message, "Invalid mesh or processor not initialized");
    processor.shutdown();
    EXPECT_FALSE(processor.isInitialized());
}

TEST(BrelmLargeScaleMeshProcessor, Paths)
{
    struct Case {
        const char* name;
        int nodes, elements;
        bool memoryOptimization;
        bool outOfCore;
        std::uint64_t limitMB; // 0 keeps the default
        int threads;
        double threshold;
        bool success;
        // above is the expected elementsAboveThreshold and average the expected averageQuality.
        int above;
        double average;
        const char* message;
    };
    // The memory-optimised path reports an average of 0.0 while the parallel paths report 0.5, so
    // threshold 0.6 counts no element. A 1 MB limit refuses 1000 nodes unless out-of-core is on,
    // which then succeeds. An empty mesh also succeeds on the parallel path.
    const Case cases[] = {
        {"memory optimised", 1000, 2000, true, false, 0, 8, 0.3, true, 2000, 0.0, ""},
        {"parallel", 40, 20, false, false, 0, 8, 0.3, true, 20, 0.5, ""},
        {"parallel, five elements", 40, 5, false, false, 0, 8, 0.3, true, 5, 0.5, ""},
        {"parallel, high threshold", 40, 20, false, false, 0, 4, 0.6, true, 0, 0.5, ""},
        {"parallel, no thread count", 40, 20, false, false, 0, 0, 0.3, true, 20, 0.5, ""},
        {"parallel, empty", 0, 0, false, false, 0, 8, 0.3, true, 0, 0.0, ""},
        {"over the limit", 1000, 0, false, false, 1, 8, 0.3, false, 0, 0.0,
         "Insufficient memory for processing. Enable out-of-core processing."},
        {"over the limit, out of core", 1000, 0, false, true, 1, 8, 0.3, true, 0, 0.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMesh mesh;
        fill(mesh, c.nodes, c.elements);
        BrelmLargeScaleMeshProcessor processor;
        ASSERT_TRUE(processor.initialize());
        // A limit of 0 in the table leaves the default 4096 MB in place.
        if (c.limitMB)
            processor.setMemoryLimit(c.limitMB);
        BrelmLargeScaleParameters p;
        p.enableMemoryOptimization = c.memoryOptimization;
        p.enableOutOfCore = c.outOfCore;
        p.numThreads = c.threads;
        p.qualityThreshold = c.threshold;
        const BrelmLargeScaleResult r = processor.optimizeLargeScaleMesh(&mesh, p);
        EXPECT_EQ(r.success, c.success);
        EXPECT_EQ(r.message, c.message);
        // Counts match the mesh even on a refusal: the over-the-limit case still reports 1000
        // nodes.
        EXPECT_EQ(r.elementCount, c.elements);
        EXPECT_EQ(r.nodeCount, c.nodes);
        EXPECT_EQ(r.elementsAboveThreshold, c.above);
        EXPECT_DOUBLE_EQ(r.averageQuality, c.average);
        // speedupFactor stays at its default 1.0 on every path, including refusals.
        EXPECT_DOUBLE_EQ(r.speedupFactor, 1.0);
        if (c.success) {
            // Success leaves progress at 100 and a refusal leaves it at 0.
            EXPECT_EQ(processor.getProcessingProgress(), 100.0);
            // Zero threads is treated as one: 0.8 / 1 = 0.8, while 8 threads give 0.1 and 4 give
            // 0.2.
            EXPECT_DOUBLE_EQ(r.parallelEfficiency, std::min(1.0, 0.8 / std::max(c.threads, 1)));
        } else {
            EXPECT_EQ(processor.getProcessingProgress(), 0.0);
        }
    }
}

TEST(BrelmLargeScaleMeshProcessor, NodePassMovesInteriorNodesOnly)
{
    BrelmMesh mesh;
    // The centre starts off-centre at (0.4, 0.1) inside a ring of four nodes, each of which is
    // marked as a boundary node.
    const int centre = addNode(mesh, 0.4, 0.1, 0);
    const int ring[4] = {addNode(mesh, 1, 0, 0), addNode(mesh, 0, 1, 0), addNode(mesh, -1, 0, 0), addNode(mesh, 0, -1, 0)};
    for (int k = 0; k < 4; ++k) {
        mesh.addElement(new BrelmMeshElement(TRIANGLE, {centre, ring[k], ring[(k + 1) % 4]}));
        mesh.getNode(ring[k])->setOnBoundary(true);
    }
    BrelmLargeScaleMeshProcessor processor;
    BrelmLargeScaleParameters p;
    p.chunkSize = 2;
    // processInChunks is called directly without initialize and still succeeds.
    const BrelmLargeScaleResult r = processor.processInChunks(&mesh, p);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.elementsAboveThreshold, 4);
    // The interior centre moves to the mean of its ring, (0, 0), while the boundary ring node
    // stays at x = 1.
    EXPECT_NEAR(mesh.getNode(centre)->getPosition().getX(), 0.0, 1e-12);
    EXPECT_NEAR(mesh.getNode(centre)->getPosition().getY(), 0.0, 1e-12);
    EXPECT_EQ(mesh.getNode(ring[0])->getPosition().getX(), 1.0);
    EXPECT_EQ(processor.getProcessingProgress(), 100.0);
    // A quarter of 3 is no chunk at all; the pass still takes one item at a time.
    p.chunkSize = 3;
    // memoryOptimizedProcessing is likewise usable directly on an uninitialised processor.
    EXPECT_TRUE(processor.memoryOptimizedProcessing(&mesh, p).success);
}

TEST(BrelmLargeScaleMeshProcessor, CancelFromAnotherThread)
{
    BrelmMesh mesh;
    // The mesh has 60000 nodes and 60000 tetrahedra, and progress must rise above zero during the
    // run for the canceller to fire before stop is set.
    fill(mesh, 60000, 60000);
    BrelmLargeScaleMeshProcessor processor;
    ASSERT_TRUE(processor.initialize());
    BrelmLargeScaleParameters p;
    p.chunkSize = 4; // chunks of one on the memory-optimised path
    std::atomic<bool> stop{false};
    // Spins until progress rises above zero and then cancels; stop lets it leave the loop if the
    // run ends first, after which it still calls cancelProcessing.
    std::thread canceller([&] {
        while (!stop.load() && processor.getProcessingProgress() <= 0.0)
            std::this_thread::yield();
        processor.cancelProcessing();
    });
    const BrelmLargeScaleResult r = processor.optimizeLargeScaleMesh(&mesh, p);
    // stop is set before join so the thread cannot spin forever when progress never rose.
    stop.store(true);
    canceller.join();
    EXPECT_FALSE(r.success);
    // A cancelled run fails with an empty message, unlike the refusals, which carry text.
    EXPECT_TRUE(r.message.empty());
    // The next run starts without the old request.
    p.chunkSize = 40000;
    // Success holds even when the canceller's call landed after the first run had ended, so a
    // request made between runs does not carry over.
    EXPECT_TRUE(processor.optimizeLargeScaleMesh(&mesh, p).success);
}

} // namespace test_BrelmLargeScaleMeshProcessor_cpp
