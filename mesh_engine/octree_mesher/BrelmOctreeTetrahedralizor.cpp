// The octree mesher's driver: parameter sets, the two generation entries, the conversion
// of a hexahedral mesh and the object's lifecycle.

#include "BrelmOctreeTetrahedralizor.h"

#include "BrelmMathUtils.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed whole milliseconds, the fraction dropped.
double wholeMillisecondsSince(Clock::time_point start)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    // Integer division of the nanosecond count drops the fraction before conversion, so 2,999,999
    // ns reports 2 ms, and totals built from it are whole milliseconds.
    return static_cast<double>(ns / 1000000);
}

// std::thread::hardware_concurrency may return 0 when the count is unknown, and that 0 is passed
// on unchanged.
int hardwareThreads() { return static_cast<int>(std::thread::hardware_concurrency()); }

// Triangles used by exactly one tetrahedron, by their sorted node ids.
std::set<std::array<int, 3>> facesUsedOnce(const BrelmMesh& mesh)
{
    std::map<std::array<int, 3>, int> uses;
    // Row k lists the three vertices of the face opposite vertex k.
    const int faces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const BrelmMeshElement* e : mesh.getElements()) {
        // Null elements, non-tetrahedra and tetrahedra without exactly four node ids add no faces.
        if (!e || e->getType() != TETRAHEDRON || e->getNodeIds().size() != 4)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        for (const auto& f : faces) {
            std::array<int, 3> key = {ids[static_cast<size_t>(f[0])], ids[static_cast<size_t>(f[1])],
                                      ids[static_cast<size_t>(f[2])]};
            // Sorting makes the key independent of vertex order, so two tetrahedra sharing a
            // triangle add to one count whatever their winding.
            std::sort(key.begin(), key.end());
            ++uses[key];
        }
    }
    std::set<std::array<int, 3>> once;
    // A count of 1 is a triangle on the outer surface or beside a gap; counts of 2 or more are
    // left out.
    for (const auto& [key, count] : uses)
        if (count == 1)
            once.insert(key);
    return once;
}

} // namespace

// Lifecycle ----------------------------------------------------------------------------

BrelmOctreeTetrahedralizor::BrelmOctreeTetrahedralizor() : decomposer(new BrelmOctreeTetDecomposer())
{
    vertexMap.max_load_factor(1.0f);
    nodeLookup.max_load_factor(1.0f);
    // The result of initialize is not checked; it can only fail when the decomposer is null.
    initialize();
}

BrelmOctreeTetrahedralizor::~BrelmOctreeTetrahedralizor()
{
    cleanup();
    // The decomposer was allocated by this object's constructor and is deleted only after cleanup
    // has emptied the buffers.
    delete decomposer;
}

bool BrelmOctreeTetrahedralizor::initialize()
{
    if (!decomposer)
        return false;
    // Reservations only grow capacity, so a repeated call leaves larger buffers as they are.
    if (workspace.capacity() < 10000)
        workspace.reserve(10000);
    if (cubeCache.capacity() < 1000)
        cubeCache.reserve(1000);
    return true;
}

void BrelmOctreeTetrahedralizor::cleanup()
{
    // Only the per-run buffers and lookups are emptied; parameters, statistics and the decomposer
    // are kept.
    workspace.clear();
    nodeLookup.clear();
    vertexMap.clear();
    cubeCache.clear();
}

void BrelmOctreeTetrahedralizor::resetStatistics()
{
    // Counters and the stored last result and analysis are cleared, while parameters and buffers
    // stay.
    generationCount = 0;
    totalGenerationTime = 0.0;
    lastResult = BrelmOctreeTetrahedralResult();
    lastAnalysis = OctreeAnalysis();
}

void BrelmOctreeTetrahedralizor::exportDebugInfo(const BrelmOctreeTetrahedralResult&, const std::string&) {}

void BrelmOctreeTetrahedralizor::copyMeshData(const BrelmMesh*, BrelmMesh*) {}

void BrelmOctreeTetrahedralizor::deallocateWorkspace() {}

void BrelmOctreeTetrahedralizor::logDebugInfo(const std::string& message)
{
    // Output appears only when verbose is set, and std::endl flushes every line.
    if (verbose)
        std::cout << "[BrelmOctreeTetrahedralizor] " << message << std::endl;
}

// Parameter sets -------------------------------------------------------------------------

BrelmOctreeTetrahedralParameters
BrelmOctreeTetrahedralizor::getDefaultParameters(BrelmOctreeTetrahedralStrategy strategy)
{
    BrelmOctreeTetrahedralParameters p;
    p.strategy = strategy;
    // Each case changes a few fields of a default-constructed set; any unlisted strategy keeps all
    // defaults, with only the strategy recorded.
    switch (strategy) {
    case DIRECT:
        p.decompositionMethod = DIAGONAL_SPLIT;
        p.enableQualityOptimization = false;
        p.enableLocalOptimization = false;
        break;
    case QUALITY_OPTIMIZED:
        p.decompositionMethod = DELAUNAY_OPTIMAL;
        p.enableQualityOptimization = true;
        p.enableLocalOptimization = true;
        break;
    case BOUNDARY_PRESERVING:
        p.decompositionMethod = ADAPTIVE;
        p.enableBoundaryPreservation = true;
        p.enableConstraintRecovery = true;
        p.extractGeometryBoundary = true;
        break;
    case ADAPTIVE_HYBRID:
        p.decompositionMethod = ADAPTIVE;
        p.hangingNodeMethod = 4;
        p.enableQualityOptimization = true;
        break;
    case PARALLEL_OPTIMIZED:
        p.enableParallelProcessing = true;
        p.numThreads = hardwareThreads();
        p.enableMemoryOptimization = true;
        break;
    default:
        break;
    }
    return p;
}

BrelmOctreeTetrahedralParameters BrelmOctreeTetrahedralizor::getRecommendedParameters(const OctreeAnalysis& analysis)
{
    BrelmOctreeTetrahedralParameters p;
    // Up to 100000 nodes the share of hanging nodes chooses the strategy, above that parallel
    // processing. Example: 80000 nodes, 70000 leaves and 25000 hanging nodes give 25000 > 21000,
    // so ADAPTIVE_HYBRID, and depth 8 below 9 gives DELAUNAY_OPTIMAL.
    if (analysis.totalNodes <= 100000) {
        if (static_cast<double>(analysis.hangingNodes) > 0.3 * static_cast<double>(analysis.leafNodes)) {
            p.strategy = ADAPTIVE_HYBRID;
            p.hangingNodeMethod = 4;
        } else {
            p.strategy = QUALITY_OPTIMIZED;
        }
    } else {
        p.strategy = PARALLEL_OPTIMIZED;
        p.enableParallelProcessing = true;
        p.numThreads = hardwareThreads();
    }
    p.decompositionMethod = analysis.maxDepth < 9 ? DELAUNAY_OPTIMAL : ADAPTIVE;
    // Whatever the strategy, 50000 nodes or fewer keep local optimization with a 5 degree minimum
    // angle, while larger trees drop it and use 3 degrees, so 80000 nodes gets 3.
    const bool small = analysis.totalNodes <= 50000;
    p.enableLocalOptimization = small;
    p.minDihedralAngle = small ? 5.0 : 3.0;
    return p;
}

// Mesh-parameter entry --------------------------------------------------------------------

namespace {

BrelmOctreeTetrahedralParameters octreeParametersFrom(const BrelmMeshParameters& m)
{
    BrelmOctreeTetrahedralParameters p;
    // The size falls back from elementSize to twice minElementSize to 1. With elementSize 0 and
    // minElementSize 0.5: h = 1, minCubeSize 0.5, target 1 and, without a positive maxElementSize,
    // maxCubeSize 2.
    const double h = m.elementSize > 0.0 ? m.elementSize : (m.minElementSize > 0.0 ? 2.0 * m.minElementSize : 1.0);
    // The floor keeps the 1 / q below finite.
    const double q = std::max(0.001, m.qualityTarget);

    p.strategy = m.useInternalPoints ? ADAPTIVE_HYBRID : QUALITY_OPTIMIZED;
    // 4 is the value of ADAPTIVE in BrelmCubeDecompositionMethod.
    p.decompositionMethod = 4;
    p.hangingNodeMethod = 4;
    // Without a positive minAngle the quality target sets it: q = 0.3 gives 27 degrees, while q =
    // 0.02 hits the floor of 5.
    p.minDihedralAngle = m.minAngle > 0.0 ? m.minAngle : std::max(90.0 * q, 5.0);
    // The ratio bound is never tighter than 1 / q, so q = 0.3 with no given ratio gives 3.33.
    p.maxAspectRatio = std::max(m.maxAspectRatio > 0.0 ? m.maxAspectRatio : 1.0, 1.0 / q);
    p.enableQualityOptimization = true;
    p.enableSliverRemoval = true;
    // A positive octreeMaxDepth wins; otherwise the depth is at least 6, raised by
    // maxRefinementLevels.
    p.maxOctreeDepth = std::max(1, m.octreeMaxDepth > 0 ? m.octreeMaxDepth : std::max(6, m.maxRefinementLevels));
    p.minCubeSize = std::max(1e-6, m.minElementSize > 0.0 ? m.minElementSize : h / 4.0);
    p.targetCubeSize = std::max(p.minCubeSize, h);
    p.maxCubeSize = std::max(p.targetCubeSize, m.maxElementSize > 0.0 ? m.maxElementSize : 2.0 * p.targetCubeSize);
    // This is the volume of one minimal cube, e.g. 0.125 for minCubeSize 0.5.
    p.minTetrahedronVolume = p.minCubeSize * p.minCubeSize * p.minCubeSize;
    p.useLocalFeatureSize = m.enableCurvatureAdaptation;
    p.featureSizeFactor = std::min(1.0, std::max(0.0, m.curvatureInfluence));
    p.minFeatureSize = std::max(0.0, m.curvatureMinSize);
    p.maxFeatureSize = std::max(0.0, m.curvatureMaxSize);
    const double tolerance = m.tolerance > 0.0 ? m.tolerance : BrelmMathUtils::DEFAULT_TOLERANCE();
    p.octreeTolerance = tolerance;
    p.geometryTolerance = tolerance;
    p.enableLocalOptimization = m.optimizeQuality;
    p.maxOptimizationIterations = std::max(1, m.maxIterations);
    p.enableBoundaryPreservation = true;
    p.enableConstraintRecovery = true;
    p.extractGeometryBoundary = false;
    p.enableParallelProcessing = m.enableParallel;
    p.numThreads = m.numThreads > 0 ? m.numThreads : 4;
    p.enableMemoryOptimization = true;
    p.memoryLimit = 2048;
    p.enableDebugOutput = false;
    p.exportIntermediateResults = false;
    p.debugOutputDirectory = "./octree_tet_debug/";
    return p;
}

} // namespace

BrelmMeshGenerationResult BrelmOctreeTetrahedralizor::generateTetrahedralMesh(BrelmMeshGeomSolidInterface* solid,
                                                                              const BrelmMeshParameters& meshParameters,
                                                                              const BrelmMesh* surfaceMesh)
{
    BrelmMeshGenerationResult result;
    // Status 1 marks failure here and below, and 0 marks success.
    if (!solid) {
        result.status = 1;
        result.message = "Invalid solid for tetrahedral mesh generation";
        return result;
    }
    BrelmPoint3D low, high;
    solid->getBoundingBox(low, high);
    const BrelmBoundingBox box(low, high);

    const BrelmOctreeTetrahedralParameters octreeParameters = octreeParametersFrom(meshParameters);
    // The member holds the derived set from here on; the octree entry stores it again.
    parameters = octreeParameters;

    // The unique_ptr frees the octree when this function returns; only the mesh outlives it,
    // handed to the caller through result.mesh.
    std::unique_ptr<OctreeNode> root(buildOctreeWrapper(solid, box, octreeParameters.maxOctreeDepth,
                                                        octreeParameters.minCubeSize, surfaceMesh));
    if (!root) {
        result.status = 1;
        result.message = "Failed to build octree structure";
        return result;
    }
    BrelmOctreeTetrahedralResult octreeResult = generateTetrahedralMesh(root.get(), solid, octreeParameters, surfaceMesh);
    result.mesh = octreeResult.mesh;
    result.status = octreeResult.success ? 0 : 1;
    result.message = octreeResult.message;
    result.elapsedSeconds = octreeResult.totalProcessingTime / 1000.0;
    if (result.mesh) {
        const BrelmMesh::MeshStatistics statistics =
            result.mesh->getStatistics(static_cast<BrelmMeshQualityMetric>(meshParameters.qualityMetric));
        result.averageQuality = statistics.averageQuality;
        result.minimumQuality = statistics.minQuality;
        // The size estimate uses 184 bytes per node and 128 per element, so 1000 nodes and 5000
        // elements give 824000.
        result.estimatedMemoryBytes = static_cast<int64_t>(184) * result.mesh->getNodeCount() +
                                      static_cast<int64_t>(128) * result.mesh->getElementCount();
    }
    return result;
}

// Octree entry ----------------------------------------------------------------------------

bool BrelmOctreeTetrahedralizor::runStrategy(OctreeNode* root, BrelmMesh* mesh, BrelmMeshGeomSolidInterface* solid,
                                             const BrelmOctreeTetrahedralParameters& params)
{
    // DIRECT and PARALLEL_OPTIMIZED receive no solid, and QUALITY_OPTIMIZED and any unknown value
    // take the quality-optimized path.
    switch (params.strategy) {
    case DIRECT:
        return processDirectDecomposition(root, mesh, params);
    case BOUNDARY_PRESERVING:
        return processBoundaryPreservingDecomposition(root, mesh, solid, params);
    case ADAPTIVE_HYBRID:
        return processAdaptiveHybridDecomposition(root, mesh, solid, params);
    case PARALLEL_OPTIMIZED:
        return processParallelOptimizedDecomposition(root, mesh, params);
    case QUALITY_OPTIMIZED:
    default:
        return processQualityOptimizedDecomposition(root, mesh, params);
    }
}

BrelmOctreeTetrahedralResult
BrelmOctreeTetrahedralizor::generateTetrahedralMesh(OctreeNode* root, BrelmMeshGeomSolidInterface* solid,
                                                    const BrelmOctreeTetrahedralParameters& params,
                                                    const BrelmMesh* /*surfaceMesh*/)
{
    BrelmOctreeTetrahedralResult result;
    // This returns before the clock starts, so no time, count or last result is recorded.
    if (!root) {
        result.message = "Invalid octree root node";
        return result;
    }
    const Clock::time_point start = Clock::now();
    parameters = params;
    // The vertex map is emptied so that no entry from an earlier run is reused.
    vertexMap.clear();
    logDebugInfo("Starting octree tetrahedral mesh generation");

    try {
        lastAnalysis = analyzeOctreeStructure(root);
        result.octreeNodeCount = lastAnalysis.totalNodes;
        logDebugInfo("Octree analysis complete: " + std::to_string(lastAnalysis.totalNodes) + " nodes, " +
                     std::to_string(lastAnalysis.leafNodes) + " leaves");

        const auto consistency = validateOctreeConsistency(root);
        if (!consistency.first) {
            result.message = "Octree consistency validation failed: " +
                             (consistency.second.empty() ? std::string() : consistency.second.front());
            // This return and the failed-strategy one below skip the timing and lastResult updates
            // at the end and do not raise generationCount.
            return result;
        }

        // The strategy-failure and exception paths delete this mesh; a run with holes or failed
        // validation returns it with success not set.
        result.mesh = new BrelmMesh();
        if (!runStrategy(root, result.mesh, solid, params)) {
            delete result.mesh;
            result.mesh = nullptr;
            result.message = "Tetrahedral decomposition failed";
            return result;
        }

        // Recovery needs the solid, and nothing is updated when no boundary faces or edges are
        // extracted.
        if (solid && params.enableConstraintRecovery) {
            std::vector<std::vector<int>> faces;
            std::vector<std::pair<int, int>> edges;
            extractBoundaryConstraints(solid, result.mesh, faces, edges, params.geometryTolerance);
            if (!faces.empty() || !edges.empty()) {
                std::vector<std::string> warnings;
                updateMeshWithConstraints(result.mesh, getMeshPoints(result.mesh), getMeshTetrahedra(result.mesh),
                                          faces, edges, params.geometryTolerance, &warnings);
                result.warnings.insert(result.warnings.end(), warnings.begin(), warnings.end());
            }
        }

        // Triangles that removing slivers lays open inside the mesh are holes: nothing fills
        // a removed tetrahedron's place, so such a mesh is not called a success.
        std::size_t openedFaces = 0;
        if (params.enableQualityOptimization || params.enableLocalOptimization) {
            const Clock::time_point optimisationStart = Clock::now();
            // Outer triangles are recorded before sliver removal, so afterwards any once-used
            // triangle that was not outer is an opening. Removing one inner tetrahedron whose four
            // faces were all shared opens 4. Local optimization runs in between, so triangles it
            // changes count too.
            const std::set<std::array<int, 3>> outerBefore =
                params.enableSliverRemoval ? facesUsedOnce(*result.mesh) : std::set<std::array<int, 3>>();
            // The minimum dihedral angle is passed divided by 90, so 27 degrees becomes 0.3.
            result.removedSliverElements =
                params.enableSliverRemoval ? removeSliverTetrahedra(result.mesh, params.minDihedralAngle / 90.0) : 0;
            performLocalMeshOptimization(result.mesh, params);
            // The second scan runs only when something was removed; otherwise openedFaces stays 0.
            if (result.removedSliverElements > 0)
                for (const std::array<int, 3>& face : facesUsedOnce(*result.mesh))
                    openedFaces += outerBefore.count(face) == 0 ? 1 : 0;
            result.qualityOptimizationTime = wholeMillisecondsSince(optimisationStart);
        }

        calculateMeshStatistics(result.mesh, result);

        // Openings are reported in preference to a validation failure, and neither path sets
        // success.
        if (openedFaces > 0) {
            result.message = "Tetrahedral mesh has holes: removing " + std::to_string(result.removedSliverElements) +
                             " sliver tetrahedra left " + std::to_string(openedFaces) +
                             " inner triangles used by one tetrahedron only";
        } else if (!validateTetrahedralMesh(result.mesh)) {
            result.message = "Generated tetrahedral mesh validation failed";
        } else {
            result.success = true;
            result.message = "Tetrahedral mesh generation completed successfully";
            // A suffix is appended to the message when any warnings were collected.
            if (!result.warnings.empty())
                result.message += "（包含警告，请检查 warnings 列表）";
        }
        // Every run that reaches this point is counted, including runs with holes or failed
        // validation.
        ++generationCount;
    } catch (const std::exception& e) {
        result.message = std::string("Exception during tetrahedral generation: ") + e.what();
        // A mesh built before the throw is deleted and the pointer nulled, so no partial mesh is
        // returned.
        delete result.mesh;
        result.mesh = nullptr;
        result.success = false;
    }

    // The time and the last result are recorded both after completion and after an exception.
    result.totalProcessingTime = wholeMillisecondsSince(start);
    totalGenerationTime += result.totalProcessingTime;
    lastResult = result;
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", result.totalProcessingTime);
    logDebugInfo(std::string("Octree tetrahedral generation completed in ") + text + "ms");
    return result;
}

// Conversion of a hexahedral mesh ----------------------------------------------------------

BrelmOctreeTetrahedralResult
BrelmOctreeTetrahedralizor::convertOctreeMeshToTetrahedral(const BrelmMesh* octreeMesh,
                                                           const BrelmOctreeTetrahedralParameters& params)
{
    BrelmOctreeTetrahedralResult result;
    if (!octreeMesh) {
        result.message = "Invalid octree mesh";
        return result;
    }
    logDebugInfo("Converting existing octree mesh to tetrahedral");
    result.mesh = new BrelmMesh();
    const std::vector<BrelmMeshElement*> elements = octreeMesh->getElements();
    const std::vector<BrelmMeshNode*> nodes = octreeMesh->getNodes();

    std::unordered_map<int, int> idMap;
    // Each non-null source node gets a copy in the new mesh, and idMap sends its old id to the id
    // addNode returns; the element passes receive this map.
    idMap.reserve(nodes.size());
    for (const BrelmMeshNode* node : nodes) {
        if (!node)
            continue;
        auto* copy = new BrelmMeshNode(node->getPosition());
        idMap[node->getId()] = result.mesh->addNode(copy);
    }
    result.totalVertices = octreeMesh->getNodeCount();

    if (params.enableParallelProcessing)
        processElementsParallel(elements, nodes, idMap, params, result);
    else
        processElementsSerial(elements, nodes, idMap, params, result);

    // One processed cube is enough for success.
    result.success = result.processedCubes > 0;
    if (result.success) {
        result.message = "Octree mesh conversion completed successfully";
        // Unlike the octree entry, only enableQualityOptimization triggers optimization here, and
        // no check for opened triangles follows.
        if (params.enableQualityOptimization) {
            if (params.enableSliverRemoval)
                removeSliverTetrahedra(result.mesh, params.minDihedralAngle / 90.0);
            performLocalMeshOptimization(result.mesh, params);
        }
        calculateMeshStatistics(result.mesh, result);
    } else {
        result.message = "No valid hexahedral elements found for conversion";
        // With nothing converted, the copied nodes are discarded together with the mesh.
        delete result.mesh;
        result.mesh = nullptr;
    }
    // This path does not time itself, count a generation or update lastResult.
    return result;
}
