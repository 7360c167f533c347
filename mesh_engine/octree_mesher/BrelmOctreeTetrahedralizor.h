#pragma once
// The octree tetrahedral mesher: a solid's bounding box is cut into an adaptive, 2:1
// balanced octree whose cells are classified against the solid; every leaf cube is cut
// into tetrahedra; the solid's boundary can be recovered in the volume mesh; slivers are
// repaired in place and interior nodes smoothed; the mesh is measured and checked.
//
// One tetrahedraliser runs one generation at a time (its members are written without
// locks); separate instances may run on separate threads. The parallel paths start worker
// threads and join them before they return. Diagnostics are written only while `verbose`
// is set, which nothing turns on.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMeshParameters.h"
#include "BrelmOctreeTetDecomposer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;
class BrelmMeshGeomSolidInterface;
class BrelmMeshNode;

namespace brelm_internal {
struct SurfaceRayIndex;
}

enum BrelmOctreeTetrahedralStrategy : int32_t {
    DIRECT = 0,
    QUALITY_OPTIMIZED = 1,
    BOUNDARY_PRESERVING = 2,
    ADAPTIVE_HYBRID = 3,
    PARALLEL_OPTIMIZED = 4
};

struct BRELM_MESH_EXPORT BrelmOctreeTetrahedralParameters {
    BrelmOctreeTetrahedralStrategy strategy = QUALITY_OPTIMIZED;
    // A BrelmCubeDecompositionMethod.
    int decompositionMethod = ADAPTIVE;
    int hangingNodeMethod = 4;
    // Degrees; tetrahedra whose quality is below this / 90 are slivers.
    double minDihedralAngle = 5.0;
    double maxAspectRatio = 10.0;
    double minTetrahedronVolume = 1e-12;
    bool enableQualityOptimization = true;
    bool enableSliverRemoval = true;
    int maxOctreeDepth = 6;
    double minCubeSize = 0.25;
    double targetCubeSize = 0.5;
    double maxCubeSize = 1.0;
    bool useLocalFeatureSize = false;
    double featureSizeFactor = 0.5;
    // Clamps of the scaled feature size; 0 means none.
    double minFeatureSize = 0.0;
    double maxFeatureSize = 0.0;
    double octreeTolerance = 1e-4;
    bool enableLocalOptimization = false;
    int maxOptimizationIterations = 5;
    bool enableBoundaryPreservation = true;
    bool enableConstraintRecovery = true;
    bool extractGeometryBoundary = false;
    double geometryTolerance = 1e-6;
    bool enableParallelProcessing = false;
    int numThreads = 4;
    bool enableMemoryOptimization = true;
    uint64_t memoryLimit = 2048;
    bool enableDebugOutput = false;
    bool exportIntermediateResults = false;
    std::string debugOutputDirectory = "./octree_tet_debug/";
};

struct BRELM_MESH_EXPORT BrelmOctreeTetrahedralResult {
    bool success = false;
    std::string message;
    // Belongs to whoever receives the result.
    BrelmMesh* mesh = nullptr;
    int octreeNodeCount = 0;
    int processedCubes = 0;
    int totalTetrahedra = 0;
    int totalVertices = 0;
    int addedVertices = 0;
    int pyramidElements = 0;
    // Shape bounds over the cut cubes; the element paths fold in minDihedralAngle (minimum)
    // and maxAspectRatio (maximum).
    BrelmDecompositionQuality decompositionQuality;
    double averageElementQuality = 0.0;
    // Quality below 0.3.
    int lowQualityElements = 0;
    int removedSliverElements = 0;
    // Milliseconds.
    double totalProcessingTime = 0.0;
    double decompositionTime = 0.0;
    double qualityOptimizationTime = 0.0;
    // Megabytes.
    double memoryUsage = 0.0;
    // Warnings of the boundary constraint recovery.
    std::vector<std::string> warnings;
};

// One cell of the octree. Child i takes the upper half along x when bit 0 of i is set, along
// y by bit 1 and along z by bit 2. A node owns its children.
struct OctreeNode {
    BrelmBoundingBox bounds;
    std::array<OctreeNode*, 8> children{};
    int level = 0;
    bool isLeaf = true;
    std::vector<int> vertexIndices;
    bool markedForRefinement = false;

    OctreeNode() = default;
    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;
    ~OctreeNode()
    {
        for (OctreeNode*& child : children) {
            delete child;
            child = nullptr;
        }
    }
};

class BRELM_MESH_EXPORT BrelmOctreeTetrahedralizor {
public:
    struct OctreeAnalysis {
        int totalNodes = 0;
        int leafNodes = 0;
        int maxDepth = 0;
        // Leaves with a neighbour at another level.
        int hangingNodes = 0;
        std::vector<int> nodesPerLevel;
        BrelmBoundingBox bounds;
    };

    // The triangles of a surface mesh, for classifying cells against it. An entry lives as
    // long as some call holds it and is shared by concurrent calls on the same mesh.
    struct SurfaceMeshCacheEntry {
        BrelmBoundingBox bounds;
        std::vector<std::array<BrelmPoint3D, 3>> triangles;
        // Axis-ray lookup over the triangles.
        std::shared_ptr<const brelm_internal::SurfaceRayIndex> rayIndex;
    };
    using SurfaceMeshCacheHandle = std::shared_ptr<const SurfaceMeshCacheEntry>;

    // How a node and a neighbour line up: 0 none, 1 corner, 2 edge, 3 face; the corners
    // are indices into each node's eight corners.
    struct SharedInterface {
        int32_t interfaceType = 0;
        std::vector<int32_t> nodeCornerIndices;
        std::vector<int32_t> neighborCornerIndices;
    };

    struct QualityOptimizationResult {
        int32_t improvedElements = 0;
        int32_t removedSlivers = 0;
        double optimizationTime = 0.0;
    };

    // The welding key: the three coordinates scaled and rounded.
    struct VertexKey {
        long long x = 0, y = 0, z = 0;
        bool operator==(const VertexKey& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct VertexKeyHash {
        size_t operator()(const VertexKey& k) const;
    };

    BrelmOctreeTetrahedralizor();
    BrelmOctreeTetrahedralizor(const BrelmOctreeTetrahedralizor&) = delete;
    BrelmOctreeTetrahedralizor& operator=(const BrelmOctreeTetrahedralizor&) = delete;
    virtual ~BrelmOctreeTetrahedralizor();

    // Entries ------------------------------------------------------------------------
    // From a solid and the engine's mesh parameters; the surface mesh may be null.
    BrelmMeshGenerationResult generateTetrahedralMesh(BrelmMeshGeomSolidInterface* solid,
                                                      const BrelmMeshParameters& meshParameters,
                                                      const BrelmMesh* surfaceMesh);
    // From a built octree (the caller keeps it); the solid may be null, the surface mesh is
    // not used.
    BrelmOctreeTetrahedralResult generateTetrahedralMesh(OctreeNode* root, BrelmMeshGeomSolidInterface* solid,
                                                         const BrelmOctreeTetrahedralParameters& params,
                                                         const BrelmMesh* surfaceMesh);
    // Cuts every hexahedron of a mesh into tetrahedra; the input is only read.
    BrelmOctreeTetrahedralResult convertOctreeMeshToTetrahedral(const BrelmMesh* octreeMesh,
                                                                const BrelmOctreeTetrahedralParameters& params);

    static BrelmOctreeTetrahedralParameters getDefaultParameters(BrelmOctreeTetrahedralStrategy strategy);
    static BrelmOctreeTetrahedralParameters getRecommendedParameters(const OctreeAnalysis& analysis);

    const BrelmOctreeTetrahedralResult& getLastResult() const { return lastResult; }
    void resetStatistics();
    void exportDebugInfo(const BrelmOctreeTetrahedralResult& result, const std::string& path);

    // Octree balancing, navigation and analysis -------------------------------------------
    void applyTwoToOneBalancing(OctreeNode* root, BrelmMeshGeomSolidInterface* solid, const BrelmMesh* surfaceMesh,
                                int maxDepth, double minCellSize);
    bool enforceNeighborBalance(OctreeNode* node, OctreeNode* root, int maxLevelDifference,
                                BrelmMeshGeomSolidInterface* solid, const SurfaceMeshCacheEntry* cacheEntry,
                                bool distanceMode, int maxDepth, double minCellSize);
    // The leaves met by 26 probes around the node, repeats kept.
    std::vector<OctreeNode*> getNodeNeighbors(OctreeNode* node, OctreeNode* root);
    std::array<BrelmPoint3D, 8> getOctreeNodeVertices(const OctreeNode* node) const;
    OctreeAnalysis analyzeOctreeStructure(OctreeNode* root);
    std::pair<bool, std::vector<std::string>> validateOctreeConsistency(OctreeNode* root);

    // Decomposition strategies and per-leaf steps ----------------------------------------
    // The node at a position, welded by the stored geometry tolerance; -1 for a null mesh.
    int addVertexToMesh(const BrelmPoint3D& point, BrelmMesh* mesh);
    int processStandardCube(OctreeNode* node, BrelmMesh* mesh, const BrelmOctreeTetrahedralParameters& params);
    int subdivideNodeToSubcubes(OctreeNode* node, BrelmMesh* mesh, const BrelmOctreeTetrahedralParameters& params,
                                BrelmCubeDecompositionMethod method);
    bool processDirectDecomposition(OctreeNode* root, BrelmMesh* mesh, const BrelmOctreeTetrahedralParameters& params);
    bool processQualityOptimizedDecomposition(OctreeNode* root, BrelmMesh* mesh,
                                              const BrelmOctreeTetrahedralParameters& params);
    bool processBoundaryPreservingDecomposition(OctreeNode* root, BrelmMesh* mesh, BrelmMeshGeomSolidInterface* solid,
                                                const BrelmOctreeTetrahedralParameters& params);
    bool processAdaptiveHybridDecomposition(OctreeNode* root, BrelmMesh* mesh, BrelmMeshGeomSolidInterface* solid,
                                            const BrelmOctreeTetrahedralParameters& params);
    bool processParallelOptimizedDecomposition(OctreeNode* root, BrelmMesh* mesh,
                                               const BrelmOctreeTetrahedralParameters& params);
    void processElementsSerial(const std::vector<BrelmMeshElement*>& elements, const std::vector<BrelmMeshNode*>& nodes,
                               const std::unordered_map<int, int>& nodeIdMap,
                               const BrelmOctreeTetrahedralParameters& params, BrelmOctreeTetrahedralResult& result);
    void processElementsParallel(const std::vector<BrelmMeshElement*>& elements,
                                 const std::vector<BrelmMeshNode*>& nodes, const std::unordered_map<int, int>& nodeIdMap,
                                 const BrelmOctreeTetrahedralParameters& params, BrelmOctreeTetrahedralResult& result);

    // Hanging leaves and transition elements ---------------------------------------------
    bool isHangingNode(const OctreeNode* node, const std::vector<OctreeNode*>& neighbors) const;
    void identifyHangingNodeRegions(OctreeNode* root, std::vector<OctreeNode*>& hangingNodes);
    int processHangingNodeRegion(const std::vector<OctreeNode*>& nodes, BrelmMesh* mesh,
                                 const BrelmOctreeTetrahedralParameters& params);
    void createTransitionElements(OctreeNode* node, const std::vector<OctreeNode*>& neighbors, BrelmMesh* mesh,
                                  const BrelmOctreeTetrahedralParameters& params);

    // Boundary constraints ---------------------------------------------------------------
    void extractBoundaryConstraints(BrelmMeshGeomSolidInterface* solid, BrelmMesh* mesh,
                                    std::vector<std::vector<int>>& faces, std::vector<std::pair<int, int>>& edges,
                                    double tolerance);
    // Rebuilds the mesh around the points so that the constraints hold, keeping only the
    // tetrahedra inside the region of the handed-in tetrahedra (node ids of the mesh).
    void updateMeshWithConstraints(BrelmMesh* mesh, const std::vector<BrelmPoint3D>& points,
                                   const std::vector<std::array<int, 4>>& tetrahedra,
                                   const std::vector<std::vector<int>>& faces,
                                   const std::vector<std::pair<int, int>>& edges, double tolerance,
                                   std::vector<std::string>* warnings);
    void insertBoundaryConstraints(BrelmMesh* mesh, const std::vector<BrelmPoint3D>& points, double tolerance);
    void extractGeometryBoundaryPoints(BrelmMeshGeomSolidInterface* solid, std::vector<BrelmPoint3D>& points,
                                       double spacing);
    void preserveOctreeBoundary(BrelmMesh* mesh, OctreeNode* root, const BrelmOctreeTetrahedralParameters& params);

    // Sliver removal and local optimisation ----------------------------------------------
    // Repairs the slivers (quality below the threshold) by flips and moved or added inner
    // nodes, keeping the surface's nodes and triangles; a sliver is deleted only when it
    // shares no triangle, so no place inside the mesh is left empty. Returns how many fewer
    // slivers the mesh has.
    int removeSliverTetrahedra(BrelmMesh* mesh, double qualityThreshold);
    int performLocalMeshOptimization(BrelmMesh* mesh, const BrelmOctreeTetrahedralParameters& params);
    QualityOptimizationResult optimizeTetrahedralQuality(BrelmMesh* mesh,
                                                         const BrelmOctreeTetrahedralParameters& params);
    void logDebugInfo(const std::string& message);

    // Statistics, report and validation --------------------------------------------------
    void calculateMeshStatistics(BrelmMesh* mesh, BrelmOctreeTetrahedralResult& result);
    std::string generateQualityReport(const BrelmOctreeTetrahedralResult& result) const;
    bool validateTetrahedralMesh(BrelmMesh* mesh);
    std::vector<BrelmPoint3D> getMeshPoints(BrelmMesh* mesh);
    std::vector<std::array<int, 4>> getMeshTetrahedra(BrelmMesh* mesh);

protected:
    bool initialize();
    void cleanup();
    void deallocateWorkspace();

    // The octree over a solid's box; null for a null solid, an invalid box or a root cell
    // outside the solid. The caller owns the tree.
    OctreeNode* buildOctreeWrapper(BrelmMeshGeomSolidInterface* solid, const BrelmBoundingBox& box, int maxDepth,
                                   double minCellSize, const BrelmMesh* surfaceMesh);
    // 1 inside, 0 boundary, -1 outside.
    int classifyOctreeNode(const OctreeNode* node, BrelmMeshGeomSolidInterface* solid,
                           const SurfaceMeshCacheEntry* cacheEntry, bool distanceMode) const;
    bool subdivideLeafNode(OctreeNode* node, BrelmMeshGeomSolidInterface* solid,
                           const SurfaceMeshCacheEntry* cacheEntry, bool distanceMode, int maxDepth,
                           double minCellSize);
    void collectLeafNodes(OctreeNode* node, std::vector<OctreeNode*>& leaves);
    bool extractOctreeCube(const OctreeNode* node, std::array<BrelmPoint3D, 8>& corners, std::array<int, 8>& ids,
                           int firstId) const;
    void traverseOctree(OctreeNode* node, std::function<void(OctreeNode*)> visitor);

    // Hanging-leaf splits and transition pieces, open to derived classes.
    int adaptiveSplitHangingNode(OctreeNode* node, BrelmMesh* mesh, const BrelmOctreeTetrahedralParameters& params);
    int splitHangingNodeToPyramids(OctreeNode* node, BrelmMesh* mesh, const BrelmOctreeTetrahedralParameters& params);
    int splitHangingNodeToTetrahedra(OctreeNode* node, BrelmMesh* mesh,
                                     const BrelmOctreeTetrahedralParameters& params);
    // Refused (-1) for a null mesh, a repeated node or a zero volume.
    int addTetrahedronToMesh(int n0, int n1, int n2, int n3, BrelmMesh* mesh);
    int addPyramidToMesh(int n0, int n1, int n2, int n3, int apex, BrelmMesh* mesh);
    SharedInterface findSharedInterface(const OctreeNode* first, const OctreeNode* second) const;
    void createTransitionElementsForInterface(const std::array<BrelmPoint3D, 8>& nodeCorners,
                                              const std::array<BrelmPoint3D, 8>& neighborCorners,
                                              const SharedInterface& sharedInterface, BrelmMesh* mesh,
                                              const BrelmOctreeTetrahedralParameters& params);

    // The surface mesh's triangles, shared with concurrent calls on the same mesh; null
    // for a null mesh.
    static SurfaceMeshCacheHandle getSurfaceMeshCacheEntry(const BrelmMesh* surfaceMesh);

    BrelmOctreeTetDecomposer* decomposer = nullptr;
    BrelmOctreeTetrahedralParameters parameters;
    BrelmOctreeTetrahedralResult lastResult;
    OctreeAnalysis lastAnalysis;
    std::vector<uint64_t> workspace;
    std::unordered_map<uint64_t, uint64_t> nodeLookup;
    std::unordered_map<VertexKey, int, VertexKeyHash> vertexMap;
    std::vector<std::array<BrelmPoint3D, 8>> cubeCache;
    int generationCount = 0;
    double totalGenerationTime = 0.0;
    bool verbose = false;

private:
    OctreeNode* findLeafNodeContaining(OctreeNode* start, const BrelmPoint3D& point);
    void copyMeshData(const BrelmMesh* source, BrelmMesh* target);

    // The settings of one octree build, from the arguments and the stored parameters.
    struct BuildSettings;
    BuildSettings makeBuildSettings(const BrelmBoundingBox& box, int maxDepth, double minCellSize,
                                    BrelmMeshGeomSolidInterface* solid) const;
    bool shouldSubdivide(const OctreeNode* node, int classification, const BuildSettings& settings,
                         BrelmMeshGeomSolidInterface* solid) const;
    // Key of a point under the stored geometry tolerance.
    VertexKey vertexKeyOf(const BrelmPoint3D& point) const;
    // The node already welded under a key, or a new one at the point.
    int weldVertex(const VertexKey& key, const BrelmPoint3D& point, BrelmMesh* mesh);
    // The leaves with a neighbour at another level, each once, in traversal order.
    std::vector<OctreeNode*> collectHangingLeaves(OctreeNode* root);
    // Runs the decomposition the parameters' strategy names.
    bool runStrategy(OctreeNode* root, BrelmMesh* mesh, BrelmMeshGeomSolidInterface* solid,
                     const BrelmOctreeTetrahedralParameters& params);
};

namespace BrelmOctreeTetrahedralUtils {
// The mesh of a direct, diagonal-split decomposition, or null; the caller owns it.
BRELM_MESH_EXPORT BrelmMesh* quickTetrahedralize(OctreeNode* root);
BRELM_MESH_EXPORT int estimateTetrahedraCount(const BrelmOctreeTetrahedralizor::OctreeAnalysis& analysis,
                                              BrelmCubeDecompositionMethod method);
// Milliseconds of the direct, quality-optimised and adaptive-hybrid strategies on the tree.
BRELM_MESH_EXPORT std::map<BrelmOctreeTetrahedralStrategy, double> benchmarkStrategies(OctreeNode* root);
} // namespace BrelmOctreeTetrahedralUtils
