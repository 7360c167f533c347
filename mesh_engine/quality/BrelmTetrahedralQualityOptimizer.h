#pragma once
// Tetrahedral quality optimisation: per-tetrahedron measures, whole-mesh analysis, and the
// strategies that improve a tetrahedral mesh in place (smoothing, 3-2 edge flips, node
// insertion, node removal by collapse, sliver elimination).
//
// A tetrahedron (p0, p1, p2, p3) is positive when (p1 - p0) . ((p2 - p0) x (p3 - p0)) > 0,
// the orientation of the mesh core's face numbering. No strategy turns a positive
// tetrahedron non-positive, opens a hole or moves a boundary node it must keep: a boundary
// node carries the boundary flag or lies on a face that only one tetrahedron has.
//
// Only elements of type tetrahedron with exactly four node ids whose nodes exist take part;
// every other element is left as it is (node ids of removed nodes are redirected in them).
// One optimiser serves one thread at a time.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BrelmMesh;
struct BrelmTetrahedralOptimizationParameters;
struct BrelmTetrahedralOptimizationResult;

// The selector of BrelmTetrahedralQualityOptimizer::calculateTetrahedronQuality; every value
// from 5 up selects the composite quality.
enum class BrelmTetrahedralQualityMetric : std::int32_t {
    AspectRatio = 0,
    DihedralAngle = 1,
    Jacobian = 2,
    VolumeEdgeRatio = 3,
    RadiusRatio = 4,
    CompositeQuality = 5
};

class BRELM_MESH_EXPORT BrelmTetrahedralQualityOptimizer {
public:
    // Nested, so a unit can see it beside the performance service's strategy of that name.
    enum BrelmOptimizationStrategy : std::int32_t {
        LaplacianSmoothing = 0,
        EdgeSwapping = 1,
        FaceSwapping = 2,
        NodeInsertion = 3,
        NodeRemoval = 4,
        SliverElimination = 5,
        ComprehensiveOptimization = 8
    };

    struct MeshQualityStatistics {
        double minQuality = 0.0;
        double maxQuality = 0.0;
        double averageQuality = 0.0;
        double standardDeviation = 0.0;
        std::int32_t lowQualityCount = 0;
        std::int32_t highQualityCount = 0;
    };

    struct TetrahedronInfo {
        std::int32_t elementId = 0;
        std::array<std::int32_t, 4> nodeIds{};
        std::array<BrelmPoint3D, 4> vertices{};
        double quality = 0.0;
        bool needsImprovement = false;
    };

    struct EdgeInfo {
        std::int32_t node1 = 0; // the smaller id
        std::int32_t node2 = 0; // the larger id
        std::vector<std::int32_t> adjacentElements;
        bool isBoundary = false;
    };

    using Tetrahedron = std::array<BrelmPoint3D, 4>;

    BrelmTetrahedralQualityOptimizer();
    BrelmTetrahedralQualityOptimizer(const BrelmTetrahedralQualityOptimizer& other);
    BrelmTetrahedralQualityOptimizer& operator=(const BrelmTetrahedralQualityOptimizer& other);
    virtual ~BrelmTetrahedralQualityOptimizer();

    // Measures of one tetrahedron.
    double calculateJacobian(const Tetrahedron& p) const;
    double calculateVolume(const Tetrahedron& p) const;
    double calculateAspectRatio(const Tetrahedron& p) const;
    double calculateCircumradiusRatio(const Tetrahedron& p) const;
    std::array<double, 6> calculateDihedralAngles(const Tetrahedron& p) const;
    double calculateTetrahedronQuality(const Tetrahedron& p, BrelmTetrahedralQualityMetric metric) const;

    // Whole mesh.
    MeshQualityStatistics analyzeMeshQuality(const BrelmMesh* mesh, double lowQualityThreshold) const;
    BrelmTetrahedralOptimizationResult optimizeMeshQuality(BrelmMesh* mesh,
                                                          const BrelmTetrahedralOptimizationParameters& parameters);
    BrelmTetrahedralOptimizationResult applySingleStrategy(BrelmMesh* mesh, BrelmOptimizationStrategy strategy,
                                                          const BrelmTetrahedralOptimizationParameters& parameters);

    // Strategies; each returns the number of changes it made.
    std::int32_t performLaplacianSmoothing(BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters);
    std::int32_t performEdgeSwapping(BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters);
    std::int32_t performFaceSwapping(BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters);
    std::int32_t performNodeInsertion(BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters);
    std::int32_t performNodeRemoval(BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters);
    std::int32_t eliminateSliverTetrahedra(BrelmMesh* mesh, const BrelmTetrahedralOptimizationParameters& parameters);

    // Inspection.
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> buildAdjacencyMap(const BrelmMesh* mesh) const;
    std::unordered_set<std::int32_t> identifyBoundaryNodes(const BrelmMesh* mesh) const;
    std::vector<std::int32_t> identifyLowQualityElements(const BrelmMesh* mesh, double threshold) const;
    bool validateMeshTopology(const BrelmMesh* mesh) const;

    // Completed optimizeMeshQuality runs and the sum of their times.
    std::int32_t getOptimizationCount() const { return m_optimizationCount; }
    double getTotalOptimizationTimeMs() const { return m_totalOptimizationTimeMs; }

    static std::string getStrategyName(BrelmOptimizationStrategy strategy);

private:
    double calculateEdgeLength(const BrelmPoint3D& a, const BrelmPoint3D& b) const;
    double calculateInradius(const Tetrahedron& p) const;
    BrelmPoint3D calculateCircumcenter(const Tetrahedron& p) const;
    double calculateCircumradius(const Tetrahedron& p) const;
    double calculateDihedralAngle(const Tetrahedron& p, std::int32_t edgeIndex) const;

    void buildCache(const BrelmMesh* mesh) const;
    void invalidateCache();

    void reportProgress(double fraction, const std::string& message) const;
    void logDebugInfo(const std::string& message) const;

    mutable std::vector<TetrahedronInfo> m_tetrahedronCache;
    mutable bool m_cacheValid = false;
    std::int32_t m_optimizationCount = 0;
    double m_totalOptimizationTimeMs = 0.0;
    // Which mesh the cache describes, and its size then: a cache is never applied to
    // another mesh, nor to one whose lists changed length since.
    mutable const BrelmMesh* m_cachedMesh = nullptr;
    mutable std::size_t m_cachedNodeCount = 0;
    mutable std::size_t m_cachedElementCount = 0;
};

struct BRELM_MESH_EXPORT BrelmTetrahedralOptimizationParameters {
    BrelmTetrahedralOptimizationParameters();

    double minDihedralAngle = 5.0;
    double maxDihedralAngle = 175.0;
    double maxAspectRatio = 5.0;
    double minElementQuality = 0.01;
    double removalQualityThreshold = 0.01;
    std::vector<BrelmTetrahedralQualityOptimizer::BrelmOptimizationStrategy> strategies;
    std::int32_t maxIterations = 50;
    double convergenceTolerance = 1e-6;
    double smoothingFactor = 0.1;
    bool preserveBoundary = true;
    bool enableFaceSwapping = false;
    bool enableNodeInsertion = true;
    bool enableNodeRemoval = true;
    bool useParallelProcessing = false;
    std::int32_t threadCount = 4;
    bool verbose = true;
};

struct BRELM_MESH_EXPORT BrelmTetrahedralOptimizationResult {
    bool success = false;
    std::string message;
    double initialQuality = 0.0;
    double finalQuality = 0.0;
    double improvementPercentage = 0.0;
    std::int32_t initialElementCount = 0;
    std::int32_t totalImprovements = 0;
    std::int32_t sliversEliminated = 0;
    std::int32_t initialNodeCount = 0;
    std::int32_t nodesSmoothed = 0;
    std::int32_t nodesRemoved = 0;
    std::int32_t nodesInserted = 0;
    std::int32_t edgesSwapped = 0;
    std::int32_t facesSwapped = 0;
    double elapsedTimeMs = 0.0;
};

namespace BrelmTetrahedralQualityUtils {
BRELM_MESH_EXPORT BrelmTetrahedralOptimizationParameters getRecommendedParameters(std::int32_t elementCount,
                                                                                bool highQuality);
BRELM_MESH_EXPORT double quickQualityCheck(const BrelmTetrahedralQualityOptimizer::Tetrahedron& p);
BRELM_MESH_EXPORT std::string
generateQualityReport(const BrelmTetrahedralQualityOptimizer::MeshQualityStatistics& statistics);
} // namespace BrelmTetrahedralQualityUtils
