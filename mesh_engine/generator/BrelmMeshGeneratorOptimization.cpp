// The optimisation drivers: which passes run, in which order, by the element types a mesh
// holds, with the timings and figures kept in the generator's statistics. The local
// reconnection entries are kept as named steps that report and change nothing.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorElementOps.h"
#include "BrelmGeneratorPassCounts.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>
#include <string>
#include <vector>

namespace {

// Elapsed steady-clock time in seconds, taken at nanosecond resolution.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()) /
           1e9;
}

} // namespace

// Smooths first, then runs the passes for each element type present, counted after smoothing, then
// rebuilds connectivity and records the figures. Tetrahedra and triangles decide the result; the
// hexahedral pass does not affect it.
bool BrelmMeshGenerator::optimizeMesh(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return false;
    mesh->buildConnectivity();
    mesh->buildEdges();
    removeDegenerateElements(mesh);
    const brelm_internal::VolumeBoundaryHold hold(*mesh);

    // The smoothing settings are copied from the parameters before laplacianSmoothing reads them.
    m_parallelSmoothing = parameters.enableParallel;
    m_smoothingThreadCount = parameters.numThreads;
    auto start = std::chrono::steady_clock::now();
    laplacianSmoothing(mesh, brelm_internal::smoothingIterationsFor(parameters.maxIterations));
    m_statistics.smoothingSeconds = secondsSince(start);

    const int tetrahedra = mesh->getElementCountByType(TETRAHEDRON);
    const int triangles = mesh->getElementCountByType(TRIANGLE);
    const int hexahedra = mesh->getElementCountByType(HEXAHEDRON);
    // Zeroed first so a mesh without tetrahedra does not report the timings of an earlier call.
    m_statistics.qualityImprovementSeconds = 0.0;
    m_statistics.tetrahedralOptimizationSeconds = 0.0;
    bool result = true;
    if (tetrahedra > 0) {
        start = std::chrono::steady_clock::now();
        result = improveElementQuality(mesh, parameters);
        m_statistics.qualityImprovementSeconds = secondsSince(start);
        start = std::chrono::steady_clock::now();
        performAdvancedTetrahedralOptimization(mesh, parameters);
        m_statistics.tetrahedralOptimizationSeconds = secondsSince(start);
    }
    if (triangles > 0) {
        const bool swapped = edgeSwapOptimization(mesh);
        const bool smoothed = performQualityOrientedSmoothing(mesh, parameters);
        result = result && swapped && smoothed;
    }
    if (hexahedra > 0)
        performCentroidalVoronoiSmoothing(mesh, parameters);

    mesh->buildConnectivity();
    mesh->buildEdges();
    const BrelmMesh::MeshStatistics stats =
        mesh->getStatistics(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric));
    m_statistics.nodeCount = stats.nodeCount;
    m_statistics.elementCount = stats.elementCount;
    m_statistics.averageQuality = stats.averageQuality;
    m_statistics.minimumQuality = stats.minQuality;
    m_statistics.maximumQuality = stats.maxQuality;
    return result;
}

// Repeats swap, reconnection and smoothing for a number of cycles set by maxIterations, stopping
// at the first cycle in which none reports a change. Returns true if at least one cycle reported a
// change.
bool BrelmMeshGenerator::optimizeMeshQualityAdvanced(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return false;
    const brelm_internal::VolumeBoundaryHold hold(*mesh);
    reportProgress(0.0, "Starting advanced mesh quality optimization");
    const int cycles = brelm_internal::advancedCyclesFor(parameters.maxIterations);
    bool improved = false;
    for (int i = 0; i < cycles; ++i) {
        // Shifts each cycle's progress by up to 0.15, so later cycles report higher figures.
        const double b = 0.15 * i / cycles;
        const bool swapped = edgeSwapOptimization(mesh);
        reportProgress(0.20 + b, "Edge swap optimization");
        reportProgress(0.40 + b, "Node position optimization");
        const bool reconnected = performLocalReconnection(mesh, parameters);
        reportProgress(0.60 + b, "Local reconnection");
        const bool smoothed = performQualityOrientedSmoothing(mesh, parameters);
        reportProgress(0.80 + b, "Quality-oriented smoothing");
        if (!swapped && !reconnected && !smoothed)
            break;
        improved = true;
    }
    removeDegenerateElements(mesh);
    reportProgress(1.0, "Mesh quality optimization completed");
    return improved;
}

// Removes degenerate tetrahedra, swaps edges and smooths; the results of those steps are ignored,
// so only an exception gives false.
bool BrelmMeshGenerator::improveElementQuality(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return false;
    try {
        reportProgress(0.0, "Starting tetrahedral quality improvement");
        removeDegenerateTetrahedra(mesh);
        reportProgress(0.2, "Removed degenerate elements");
        edgeSwapOptimization(mesh);
        reportProgress(0.5, "Edge swap optimization completed");
        performQualityOrientedSmoothing(mesh, parameters);
        reportProgress(0.8, "Quality-oriented smoothing completed");
        reportProgress(0.9, "Skipped placeholder local reconnection scan");
        reportProgress(1.0, "Tetrahedral quality improvement completed");
        return true;
    } catch (const std::exception& e) {
        reportProgress(0.0, std::string("Element quality improvement failed: ") + e.what());
        return false;
    }
}

// Runs edge swaps, face swaps, splits, smoothing and global node moves in that order; only an
// exception gives false.
bool BrelmMeshGenerator::performAdvancedTetrahedralOptimization(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return false;
    try {
        edgeSwapOptimization(mesh);
        performFaceSwapOptimization(mesh);
        splitPoorQualityElements(mesh, parameters);
        performGeometricOptimization(mesh, parameters);
        performGlobalQualityImprovement(mesh, parameters);
        return true;
    } catch (const std::exception& e) {
        reportProgress(0.0, std::string("Advanced tetrahedral optimization failed: ") + e.what());
        return false;
    }
}

// For meshes with tetrahedra the smoothing gets its own iteration count; the Voronoi pass always
// gets the caller's unchanged parameters.
void BrelmMeshGenerator::performGeometricOptimization(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return;
    BrelmMeshParameters copy = parameters;
    if (mesh->getElementCountByType(TETRAHEDRON) > 0)
        copy.maxIterations = brelm_internal::geometricSmoothingIterationsFor(parameters.maxIterations);
    performQualityOrientedSmoothing(mesh, copy);
    performCentroidalVoronoiSmoothing(mesh, parameters);
}

// The topology changes only: edge swaps, face swaps and splits, with no smoothing.
void BrelmMeshGenerator::performTopologyOptimization(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return;
    edgeSwapOptimization(mesh);
    performFaceSwapOptimization(mesh);
    splitPoorQualityElements(mesh, parameters);
}

// Reports a skip and returns false, so within optimizeMeshQualityAdvanced it never counts as a
// change.
bool BrelmMeshGenerator::performLocalReconnection(BrelmMesh* mesh, const BrelmMeshParameters&)
{
    if (!mesh)
        return false;
    reportProgress(0.6, "Skipped unimplemented local reconnection");
    return false;
}

bool BrelmMeshGenerator::performLocalReconnection(BrelmMesh* mesh, const std::vector<int>& elementIds,
                                                  const BrelmMeshParameters&)
{
    if (!mesh || elementIds.empty())
        return false;
    try {
        reportProgress(0.9, "Skipped placeholder element-level local reconnection");
        return false;
    } catch (const std::exception& e) {
        reportProgress(0.0, std::string("Local reconnection failed: ") + e.what());
        return false;
    }
}

// Returns false in every case and leaves the mesh unchanged.
bool BrelmMeshGenerator::performElementReconnection(BrelmMesh* mesh, int elementId, const BrelmMeshParameters&)
{
    if (!mesh || !mesh->getElement(elementId))
        return false;
    const std::vector<int> neighbours = mesh->getElementNeighbors(elementId);
    if (neighbours.size() >= 2) {
        // Gathered for a reconnection that is not made.
        std::set<int> nodes;
        for (int id : neighbours)
            if (const BrelmMeshElement* e = mesh->getElement(id))
                nodes.insert(e->getNodeIds().begin(), e->getNodeIds().end());
    }
    return false;
}

// Does nothing.
void BrelmMeshGenerator::reconnectTetrahedron(BrelmMesh*, BrelmMeshElement*, const BrelmMeshParameters&) {}

// Does nothing.
void BrelmMeshGenerator::reconnectTriangle(BrelmMesh*, BrelmMeshElement*, const BrelmMeshParameters&) {}
