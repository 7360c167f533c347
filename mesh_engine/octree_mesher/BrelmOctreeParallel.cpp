// The two threaded paths: the parallel-optimised strategy over the octree's leaves and the
// element paths that cut the hexahedra of an existing mesh. Workers decompose cubes with
// decomposers of their own; the mesh is written on the calling thread (the strategy) or
// under one lock (the element path).

#include "BrelmOctreeTetrahedralizor.h"

#include "BrelmMesh.h"
#include "BrelmOctreeCubeObjects.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Starts one thread per task and joins them all, also when starting one fails (the
// failure then leaves the call once the started threads are joined).
template <typename Task>
void runWorkers(int count, Task task)
{
    // reserve runs outside the try and before any thread exists, so if it throws there is nothing
    // to join. Once capacity is in place, emplace_back never reallocates, so a throw inside the
    // loop can only come from starting a thread.
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(count));
    // A std::thread that is still joinable when destroyed calls std::terminate. The threads
    // already started must therefore be joined before the exception leaves, and again on the
    // normal path.
    try {
        for (int t = 0; t < count; ++t)
            threads.emplace_back(task, t);
    } catch (...) {
        for (std::thread& thread : threads)
            thread.join();
        throw;
    }
    for (std::thread& thread : threads)
        thread.join();
}

// Formats with six decimals, so 1.5 becomes "1.500000". snprintf cuts any longer text to the 63
// characters that fit the buffer.
std::string fixedSix(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

} // namespace

// Parallel-optimised strategy -------------------------------------------------------------

namespace {

// One leaf cut by a worker: its corners, their welding keys and the decomposition.
struct CutCube {
    std::array<BrelmPoint3D, 8> corners;
    std::array<BrelmOctreeTetrahedralizor::VertexKey, 8> keys;
    // Each row names four points. An index below 8 is one of the corners; an index of 8 or more is
    // newVertices[index - 8], as the aspect-ratio loop reads them.
    BrelmOctreeTetDecomposer::TetrahedronList tetrahedra;
    std::vector<BrelmPoint3D> newVertices;
};

// Each thread writes only to its own LeafWorker, so no lock is needed while cutting. It also owns
// its decomposer, so no decomposer state is shared across threads. The cubes and counters are read
// only after every thread is joined.
struct LeafWorker {
    std::vector<CutCube> cubes;
    int processedCubes = 0;
    int generatedTetrahedra = 0;
    BrelmDecompositionQuality quality;
    BrelmOctreeTetDecomposer decomposer;
};

} // namespace

// Returns false on a null root or mesh, when parallel processing is off, when fewer than two
// threads are asked for, or when there are no leaves. Otherwise it returns true, even when some
// leaves were skipped or failed to decompose.
bool BrelmOctreeTetrahedralizor::processParallelOptimizedDecomposition(OctreeNode* root, BrelmMesh* mesh,
                                                                       const BrelmOctreeTetrahedralParameters& params)
{
    if (!root || !mesh)
        return false;
    logDebugInfo("Starting parallel-optimized decomposition");
    // In strict mode fewer than two threads is refused outright rather than run on one thread.
    if (!params.enableParallelProcessing || params.numThreads < 2) {
        logDebugInfo("Parallel-optimized decomposition requires parallel processing in strict mode");
        return false;
    }
    std::vector<OctreeNode*> leaves;
    collectLeafNodes(root, leaves);
    if (leaves.empty()) {
        logDebugInfo("No leaf nodes found for parallel processing");
        return false;
    }
    logDebugInfo("Collected " + std::to_string(leaves.size()) + " leaf nodes for parallel processing");

    const int threadCount = params.numThreads;
    const size_t leafCount = leaves.size();
    // Ceiling division gives each thread a contiguous range. For example, 10 leaves on 4 threads
    // gives a chunk of 3: [0,3), [3,6), [6,9) and [9,10).
    const size_t chunk = (leafCount + static_cast<size_t>(threadCount) - 1) / static_cast<size_t>(threadCount);
    const auto method = static_cast<BrelmCubeDecompositionMethod>(params.decompositionMethod);
    std::vector<LeafWorker> workers(static_cast<size_t>(threadCount));
    // The counter is shared by all workers and is used only for progress logging.
    std::atomic<int> progress{0};

    runWorkers(threadCount, [&](int t) {
        LeafWorker& worker = workers[static_cast<size_t>(t)];
        // The clamp keeps begin in range when threads outnumber the work. With 3 leaves on 4
        // threads the chunk is 1, and thread 3 gets the empty range [3,3).
        const size_t begin = std::min(leafCount, static_cast<size_t>(t) * chunk);
        const size_t end = std::min(leafCount, begin + chunk);
        worker.cubes.reserve(end - begin);
        for (size_t i = begin; i < end; ++i) {
            const OctreeNode* leaf = leaves[i];
            if (!leaf)
                continue;
            CutCube cube;
            std::array<int, 8> localIds{};
            if (!extractOctreeCube(leaf, cube.corners, localIds, 0))
                continue;
            // A cube that fails is logged and dropped, so it is left out of the cube count, the
            // tetrahedron count and the merged mesh.
            if (!worker.decomposer.decomposeCube(cube.corners, method, cube.tetrahedra, cube.newVertices)) {
                logDebugInfo("Failed to decompose cube in thread " + std::to_string(t));
                continue;
            }
            // Keys are computed in the worker, so the single-threaded merge only has to use them.
            for (size_t k = 0; k < 8; ++k)
                cube.keys[k] = vertexKeyOf(cube.corners[k]);
            for (const auto& row : cube.tetrahedra) {
                BrelmPoint3D p[4];
                for (size_t k = 0; k < 4; ++k)
                    p[k] = row[k] < 8 ? cube.corners[static_cast<size_t>(row[k])]
                                      : cube.newVertices[static_cast<size_t>(row[k] - 8)];
                const double ratio = worker.decomposer.calculateAspectRatio(p[0], p[1], p[2], p[3]);
                worker.quality.minAspectRatio = std::min(worker.quality.minAspectRatio, ratio);
                worker.quality.maxAspectRatio = std::max(worker.quality.maxAspectRatio, ratio);
            }
            ++worker.processedCubes;
            worker.generatedTetrahedra += static_cast<int>(cube.tetrahedra.size());
            worker.cubes.push_back(std::move(cube));
            // The pre-increment returns this thread's own new value, so each multiple of 100 is
            // logged exactly once across all threads.
            const int done = ++progress;
            if (done % 100 == 0)
                logDebugInfo("Processed " + std::to_string(done) + "/" + std::to_string(leafCount) + " nodes");
        }
    });

    // The merge welds corners with the direct strategy's keys, in leaf order, so the mesh is
    // the one the direct strategy makes.
    logDebugInfo("Merging thread results to main mesh");
    int cubes = 0, tetrahedra = 0;
    // These are starting values that each worker's range then lowers or raises. With no cubes at
    // all, the report shows [1000.000000, 1.000000].
    double minAspect = 1000.0, maxAspect = 1.0;
    // Runs on the calling thread after every worker is joined. Workers are visited in thread order
    // and each holds an ascending, contiguous leaf range, so cubes are welded in leaf order.
    for (LeafWorker& worker : workers) {
        for (const CutCube& cube : worker.cubes) {
            std::array<int, 8> ids{};
            for (size_t k = 0; k < 8; ++k)
                ids[k] = weldVertex(cube.keys[k], cube.corners[k], mesh);
            const brelm_internal::CubeObjects objects =
                brelm_internal::makeCubeObjects(cube.tetrahedra, cube.newVertices, ids);
            for (BrelmMeshNode* node : objects.nodes)
                mesh->addNode(node);
            for (BrelmMeshElement* element : objects.elements)
                mesh->addElement(element);
        }
        // Swapping with an empty vector frees this worker's cubes right away. clear() would keep
        // their capacity until the whole workers vector is destroyed.
        std::vector<CutCube>().swap(worker.cubes);
        cubes += worker.processedCubes;
        tetrahedra += worker.generatedTetrahedra;
        minAspect = std::min(minAspect, worker.quality.minAspectRatio);
        maxAspect = std::max(maxAspect, worker.quality.maxAspectRatio);
    }

    // Both passes change the mesh in place; their counts are thrown away here.
    if (params.enableQualityOptimization) {
        logDebugInfo("Applying post-processing quality optimization");
        if (params.enableSliverRemoval)
            removeSliverTetrahedra(mesh, params.minDihedralAngle / 90.0);
        performLocalMeshOptimization(mesh, params);
    }
    logDebugInfo("Parallel decomposition completed:");
    logDebugInfo("  Processed cubes: " + std::to_string(cubes));
    logDebugInfo("  Generated tetrahedra: " + std::to_string(tetrahedra));
    logDebugInfo("  Quality range - Aspect ratio: [" + fixedSix(minAspect) + ", " + fixedSix(maxAspect) + "]");
    // Success is reported whenever leaves existed, whatever number of cubes actually decomposed.
    return true;
}

// Element paths -----------------------------------------------------------------------------

namespace {

// The corners of a hexahedron in the output mesh, or false when it is not one or names a
// node the id map lacks.
bool hexahedronCorners(const BrelmMeshElement* element, const std::unordered_map<int, const BrelmMeshNode*>& byId,
                       const std::unordered_map<int, int>& nodeIdMap, BrelmOctreeTetDecomposer::Cube& corners,
                       std::array<int, 8>& ids)
{
    // Any element that is not an eight-node hexahedron is rejected before either output is
    // written.
    if (!element || element->getType() != HEXAHEDRON || element->getNodeIds().size() != 8)
        return false;
    const std::vector<int>& nodeIds = element->getNodeIds();
    for (size_t k = 0; k < 8; ++k) {
        // The output ids come from the id map, while the corner positions are looked up by the
        // input id.
        const auto mapped = nodeIdMap.find(nodeIds[k]);
        if (mapped == nodeIdMap.end())
            return false;
        ids[k] = mapped->second;
        const auto node = byId.find(nodeIds[k]);
        // A node id that the map holds but the node list lacks still passes, with a
        // default-constructed point as its corner.
        corners[k] = node == byId.end() ? BrelmPoint3D() : node->second->getPosition();
    }
    return true;
}

// The first node of the list for every id, as a scan from the front would find it.
std::unordered_map<int, const BrelmMeshNode*> nodesById(const std::vector<BrelmMeshNode*>& nodes)
{
    // emplace keeps the first node for a repeated id and ignores later ones.
    std::unordered_map<int, const BrelmMeshNode*> byId;
    byId.reserve(nodes.size());
    for (const BrelmMeshNode* node : nodes)
        if (node)
            byId.emplace(node->getId(), node);
    return byId;
}

} // namespace

// Uses the shared decomposer and writes each hexahedron straight into result.mesh. Skipped
// elements are not counted.
void BrelmOctreeTetrahedralizor::processElementsSerial(const std::vector<BrelmMeshElement*>& elements,
                                                       const std::vector<BrelmMeshNode*>& nodes,
                                                       const std::unordered_map<int, int>& nodeIdMap,
                                                       const BrelmOctreeTetrahedralParameters& params,
                                                       BrelmOctreeTetrahedralResult& result)
{
    const std::unordered_map<int, const BrelmMeshNode*> byId = nodesById(nodes);
    const auto method = static_cast<BrelmCubeDecompositionMethod>(params.decompositionMethod);
    int cubes = 0, tetrahedra = 0;
    for (const BrelmMeshElement* element : elements) {
        BrelmOctreeTetDecomposer::Cube corners;
        std::array<int, 8> ids{};
        if (!hexahedronCorners(element, byId, nodeIdMap, corners, ids))
            continue;
        const BrelmDecompositionQuality q = decomposer->decomposeCubeToMesh(corners, ids, result.mesh, method);
        ++cubes;
        tetrahedra += q.tetrahedraCount;
        // The angle and aspect are folded into whatever values result already holds, not reset
        // first.
        result.decompositionQuality.minDihedralAngle =
            std::min(result.decompositionQuality.minDihedralAngle, q.minDihedralAngle);
        result.decompositionQuality.maxAspectRatio =
            std::max(result.decompositionQuality.maxAspectRatio, q.maxAspectRatio);
    }
    result.processedCubes = cubes;
    result.totalTetrahedra = tetrahedra;
}

void BrelmOctreeTetrahedralizor::processElementsParallel(const std::vector<BrelmMeshElement*>& elements,
                                                         const std::vector<BrelmMeshNode*>& nodes,
                                                         const std::unordered_map<int, int>& nodeIdMap,
                                                         const BrelmOctreeTetrahedralParameters& params,
                                                         BrelmOctreeTetrahedralResult& result)
{
    // Per-thread totals, merged after the join. They start at 90 and 1 so that min and max can
    // only tighten them.
    struct ElementWorker {
        int processedCubes = 0;
        int generatedTetrahedra = 0;
        double minDihedralAngle = 90.0;
        double maxAspectRatio = 1.0;
    };
    const std::unordered_map<int, const BrelmMeshNode*> byId = nodesById(nodes);
    const auto method = static_cast<BrelmCubeDecompositionMethod>(params.decompositionMethod);
    const int threadCount = std::max(1, params.numThreads);
    const size_t total = elements.size();
    // Floor division, with the last thread taking the remainder. For example, 10 elements on 4
    // threads gives [0,2), [2,4), [4,6) and [6,10). With 3 elements on 4 threads the chunk is 0,
    // so only the last thread works.
    const size_t chunk = total / static_cast<size_t>(threadCount);
    std::vector<ElementWorker> workers(static_cast<size_t>(threadCount));
    std::mutex meshLock;
    BrelmMesh* target = result.mesh;

    runWorkers(threadCount, [&](int t) {
        ElementWorker& worker = workers[static_cast<size_t>(t)];
        // Each worker has a decomposer of its own, so the quality read after the lock comes from
        // this thread's call alone.
        BrelmOctreeTetDecomposer decomposerOfWorker;
        const size_t begin = static_cast<size_t>(t) * chunk;
        const size_t end = t == threadCount - 1 ? total : begin + chunk;
        for (size_t i = begin; i < end; ++i) {
            BrelmOctreeTetDecomposer::Cube corners;
            std::array<int, 8> ids{};
            if (!hexahedronCorners(elements[i], byId, nodeIdMap, corners, ids))
                continue;
            BrelmOctreeTetDecomposer::TetrahedronList rows;
            std::vector<BrelmPoint3D> newVertices;
            // A null target skips every element, leaving all counts at zero.
            if (!target || !decomposerOfWorker.decomposeCube(corners, method, rows, newVertices))
                continue;
            const brelm_internal::CubeObjects objects = brelm_internal::makeCubeObjects(rows, newVertices, ids);
            {
                // Only the mesh writes are under the lock, while decomposition runs unlocked.
                // Cubes from different threads enter the mesh in the order they take the lock,
                // which can differ from run to run.
                std::lock_guard<std::mutex> lock(meshLock);
                for (BrelmMeshNode* node : objects.nodes)
                    target->addNode(node);
                for (BrelmMeshElement* element : objects.elements)
                    target->addElement(element);
            }
            const BrelmDecompositionQuality& q = decomposerOfWorker.getLastDecompositionQuality();
            ++worker.processedCubes;
            worker.generatedTetrahedra += static_cast<int>(rows.size());
            worker.minDihedralAngle = std::min(worker.minDihedralAngle, q.minDihedralAngle);
            worker.maxAspectRatio = std::max(worker.maxAspectRatio, q.maxAspectRatio);
        }
    });

    // Unlike the serial path, these totals overwrite the result's quality fields rather than fold
    // into their earlier values.
    int cubes = 0, tetrahedra = 0;
    double minAngle = 90.0, maxAspect = 1.0;
    for (const ElementWorker& worker : workers) {
        cubes += worker.processedCubes;
        tetrahedra += worker.generatedTetrahedra;
        minAngle = std::min(minAngle, worker.minDihedralAngle);
        maxAspect = std::max(maxAspect, worker.maxAspectRatio);
    }
    result.processedCubes = cubes;
    result.totalTetrahedra = tetrahedra;
    result.decompositionQuality.minDihedralAngle = minAngle;
    result.decompositionQuality.maxAspectRatio = maxAspect;
}

// One-call utility ---------------------------------------------------------------------------

namespace BrelmOctreeTetrahedralUtils {

// Runs the direct strategy with diagonal splitting and no quality passes. On success the mesh is
// handed to the caller; on failure any mesh that was made is deleted and nullptr is returned.
BrelmMesh* quickTetrahedralize(OctreeNode* root)
{
    if (!root)
        return nullptr;
    BrelmOctreeTetrahedralizor tetrahedralizor;
    BrelmOctreeTetrahedralParameters params = BrelmOctreeTetrahedralizor::getDefaultParameters(DIRECT);
    params.decompositionMethod = DIAGONAL_SPLIT;
    params.enableQualityOptimization = false;
    BrelmOctreeTetrahedralResult result = tetrahedralizor.generateTetrahedralMesh(root, nullptr, params, nullptr);
    if (result.success)
        return result.mesh;
    // Deleting a null mesh pointer is a no-op.
    delete result.mesh;
    return nullptr;
}

} // namespace BrelmOctreeTetrahedralUtils
