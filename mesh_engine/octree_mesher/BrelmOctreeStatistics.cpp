// Measuring and checking the tetrahedral mesh: statistics, the quality report, the mesh
// check, plain point and tetrahedron lists, the count estimate and the strategy timing.

#include "BrelmOctreeTetrahedralizor.h"

#include "BrelmMesh.h"
#include "BrelmPerformanceFormat.h"

#include <chrono>
#include <sstream>

// Pyramids are counted on their own. A tetrahedron is counted before its node count and nodes are
// checked, but it is scored only when all four nodes exist.
void BrelmOctreeTetrahedralizor::calculateMeshStatistics(BrelmMesh* mesh, BrelmOctreeTetrahedralResult& result)
{
    if (!mesh)
        return;
    result.totalVertices = mesh->getNodeCount();
    int tetrahedra = 0, pyramids = 0, low = 0;
    double qualitySum = 0.0;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        if (element->getType() == PYRAMID) {
            ++pyramids;
            continue;
        }
        if (element->getType() != TETRAHEDRON)
            continue;
        ++tetrahedra;
        const std::vector<int>& ids = element->getNodeIds();
        if (ids.size() != 4)
            continue;
        const BrelmMeshNode* n[4] = {mesh->getNode(ids[0]), mesh->getNode(ids[1]), mesh->getNode(ids[2]),
                                     mesh->getNode(ids[3])};
        if (!n[0] || !n[1] || !n[2] || !n[3])
            continue;
        const double q = decomposer->evaluateTetrahedronQuality(n[0]->getPosition(), n[1]->getPosition(),
                                                                n[2]->getPosition(), n[3]->getPosition());
        qualitySum += q;
        // Any tetrahedron scoring below 0.3 counts as low quality.
        if (q < 0.3)
            ++low;
    }
    result.totalTetrahedra = tetrahedra;
    result.pyramidElements = pyramids;
    result.lowQualityElements = low;
    // With no tetrahedra the average is 0 rather than a division by zero.
    result.averageElementQuality = tetrahedra > 0 ? qualitySum / tetrahedra : 0.0;
}

// Builds the text from fields already stored in result, so statistics and timings must be filled
// in before this is called. Numbers are printed with two decimals.
std::string BrelmOctreeTetrahedralizor::generateQualityReport(const BrelmOctreeTetrahedralResult& result) const
{
    auto fixed = [](double value) { return brelm_perf::formatFixed(value, 2); };
    const BrelmDecompositionQuality& q = result.decompositionQuality;
    std::ostringstream out;
    out << "=== Octree Tetrahedral Mesh Quality Report ===\n";
    out << "Status: " << (result.success ? "SUCCESS" : "FAILED") << "\n";
    out << "Message: " << result.message << "\n";
    out << "\n";
    out << "=== Mesh Statistics ===\n";
    out << "Total Tetrahedra: " << result.totalTetrahedra << "\n";
    out << "Total Vertices: " << result.totalVertices << "\n";
    out << "Added Vertices: " << result.addedVertices << "\n";
    out << "Processed Cubes: " << result.processedCubes << "\n";
    out << "\n";
    out << "=== Quality Metrics ===\n";
    out << "Average Element Quality: " << fixed(result.averageElementQuality) << "\n";
    out << "Min Dihedral Angle: " << fixed(q.minDihedralAngle) << "°\n";
    out << "Max Dihedral Angle: " << fixed(q.maxDihedralAngle) << "°\n";
    out << "Min Aspect Ratio: " << fixed(q.minAspectRatio) << "\n";
    out << "Max Aspect Ratio: " << fixed(q.maxAspectRatio) << "\n";
    out << "Low Quality Elements: " << result.lowQualityElements << "\n";
    out << "Removed Sliver Elements: " << result.removedSliverElements << "\n";
    out << "\n";
    out << "=== Performance Statistics ===\n";
    out << "Total Processing Time: " << fixed(result.totalProcessingTime) << " ms\n";
    out << "Decomposition Time: " << fixed(result.decompositionTime) << " ms\n";
    out << "Quality Optimization Time: " << fixed(result.qualityOptimizationTime) << " ms\n";
    out << "Memory Usage: " << fixed(result.memoryUsage) << " MB\n";
    out << "\n";
    out << "=== Recommendations ===\n";
    // The recommendations are independent checks, so any number of the three may appear, including
    // none.
    if (q.minDihedralAngle < 10.0)
        out << "- Consider using TetGen optimization for better angle quality\n";
    if (q.maxAspectRatio > 5.0)
        out << "- High aspect ratio elements detected, consider mesh refinement\n";
    // For example, 40 tetrahedra set the limit at 4.0, so 5 low-quality elements add the line and
    // 4 do not.
    if (static_cast<double>(result.lowQualityElements) > 0.1 * static_cast<double>(result.totalTetrahedra))
        out << "- Many low quality elements, consider different decomposition method\n";
    return out.str();
}

// Only tetrahedra are checked, and other element types pass. A mesh with no elements counts as
// valid; any tetrahedron without four existing nodes fails the whole mesh.
bool BrelmOctreeTetrahedralizor::validateTetrahedralMesh(BrelmMesh* mesh)
{
    if (!mesh)
        return false;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TETRAHEDRON)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        if (ids.size() != 4)
            return false;
        for (int id : ids)
            if (!mesh->getNode(id))
                return false;
    }
    return true;
}

// Points come in the mesh's node order with null entries skipped, so an index into this list is
// not a node id.
std::vector<BrelmPoint3D> BrelmOctreeTetrahedralizor::getMeshPoints(BrelmMesh* mesh)
{
    std::vector<BrelmPoint3D> points;
    if (!mesh)
        return points;
    points.reserve(mesh->getNodes().size());
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node)
            points.push_back(node->getPosition());
    return points;
}

// Each entry holds node ids, not indices into the getMeshPoints list.
std::vector<std::array<int, 4>> BrelmOctreeTetrahedralizor::getMeshTetrahedra(BrelmMesh* mesh)
{
    std::vector<std::array<int, 4>> tetrahedra;
    if (!mesh)
        return tetrahedra;
    tetrahedra.reserve(mesh->getElements().size());
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TETRAHEDRON || element->getNodeIds().size() != 4)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        tetrahedra.push_back({ids[0], ids[1], ids[2], ids[3]});
    }
    return tetrahedra;
}

namespace BrelmOctreeTetrahedralUtils {

int estimateTetrahedraCount(const BrelmOctreeTetrahedralizor::OctreeAnalysis& analysis,
                            BrelmCubeDecompositionMethod method)
{
    // For example, if the method yields 6 per cube, 100 leaves and 10 hanging nodes give 6 × 100 +
    // 2 × 10 = 620.
    return BrelmOctreeTetUtils::getExpectedTetrahedraCount(method) * analysis.leafNodes + 2 * analysis.hangingNodes;
}

// Each strategy runs on a fresh tetrahedralizor, and the timing covers the whole generation call.
// Each mesh is deleted right after it is timed.
std::map<BrelmOctreeTetrahedralStrategy, double> benchmarkStrategies(OctreeNode* root)
{
    std::map<BrelmOctreeTetrahedralStrategy, double> timings;
    if (!root)
        return timings;
    for (BrelmOctreeTetrahedralStrategy strategy : {DIRECT, QUALITY_OPTIMIZED, ADAPTIVE_HYBRID}) {
        BrelmOctreeTetrahedralizor tetrahedralizor;
        const BrelmOctreeTetrahedralParameters params = BrelmOctreeTetrahedralizor::getDefaultParameters(strategy);
        const auto start = std::chrono::steady_clock::now();
        BrelmOctreeTetrahedralResult result = tetrahedralizor.generateTetrahedralMesh(root, nullptr, params, nullptr);
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        // Integer division truncates to whole milliseconds before the conversion, so 2,999,999 ns
        // is recorded as 2.
        timings[strategy] = static_cast<double>(ns / 1000000);
        delete result.mesh;
    }
    return timings;
}

} // namespace BrelmOctreeTetrahedralUtils
