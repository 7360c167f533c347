/*
 * The caller fills a parameters struct and passes it with a box to generateFixedStructureMesh,
 * which picks one generator, measures the mesh, records the run in the instance's statistics and
 * hands back a result. The generators can also be called directly, in which case they do not
 * update the statistics. The pattern, regularity and symmetry queries are const and read only the
 * mesh given to them. Progress goes to one optional function pointer, at 0, 0.8 and 1.0.
 */
#pragma once
// Meshes of fixed, regular layout: a uniform hexahedral grid, a stack of hexahedral layers, or
// rings of nodes on a cylinder; with a regularity measure, a pattern recogniser, a symmetry
// detector and running statistics. Every returned mesh belongs to the caller.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;
class BrelmMeshNode;

// Of these fields, the generation code reads structureType, the three division counts and the
// symmetry and pattern-recognition flags. divisionsY is used only by the uniform grid, and a
// layered mesh uses only divisionsZ.
struct BRELM_MESH_EXPORT BrelmFixedStructureParameters {
    // 2 layered, 3 cylindrical, anything else a uniform grid.
    std::int32_t structureType = 0;
    BrelmBoundingBox domain; // carried for callers; the generators use the box passed to them
    std::int32_t divisionsX = 10;
    std::int32_t divisionsY = 10;
    std::int32_t divisionsZ = 10;
    double elementSize = 1.0;
    bool enableSymmetryOptimization = true;
    bool enablePatternRecognition = true;
    bool enableMemoryOptimization = true;
    bool enableCompression = true;
    double qualityThreshold = 0.3;
    double maxAspectRatio = 10.0;
    bool preserveBoundary = true;
    bool parallelProcessing = true;
    std::int32_t minOctreeDepth = 4;
    std::int32_t maxOctreeDepth = 8;
};

// initialElementCount and finalElementCount are always set to the same value, since no generator
// removes elements. The quality fields stay 0 when the mesh is empty.
struct BRELM_MESH_EXPORT BrelmFixedStructureResult {
    bool success = false;
    std::string message;
    BrelmMesh* mesh = nullptr; // owned by the caller
    std::int32_t initialElementCount = 0;
    std::int32_t finalElementCount = 0;
    double structureRegularity = 0.0;
    double compressionRatio = 0.0;
    double generationTimeMs = 0.0;
    double averageQuality = 0.0;
    double minQuality = 0.0;
    double maxQuality = 0.0;
    std::int32_t patternsRecognized = 0;
    std::int32_t symmetryAxesFound = 0;
    std::int32_t reservedCounter = 0;
};

// recognizeStructurePatterns fills the id, type, repeat vector, repeat count and regularity;
// bounds and elementIds keep their defaults.
struct BRELM_MESH_EXPORT BrelmStructurePattern {
    std::int32_t patternId = -1;
    std::int32_t patternType = 0;
    BrelmBoundingBox bounds;
    std::vector<std::int32_t> elementIds;
    BrelmPoint3D repeatVector;
    std::int32_t repeatCount = 0;
    double regularity = 0.0;
};

class BRELM_MESH_EXPORT BrelmFixedStructureOctreeOptimizer {
public:
    using ProgressCallback = void (*)(double progress, const std::string& message);

    // When read through the member, the averages hold sums; getOptimizationStatistics returns them
    // divided.
    struct OptimizationStatistics {
        std::int32_t totalGenerations = 0;
        double totalTimeMs = 0.0;
        double averageTimeMs = 0.0;
        double averageRegularity = 0.0;
        double averageCompressionRatio = 0.0;
        std::int32_t successfulGenerations = 0;
        std::int32_t failedGenerations = 0;
    };

    BrelmFixedStructureOctreeOptimizer();
    BrelmFixedStructureOctreeOptimizer(const BrelmFixedStructureOctreeOptimizer& other);
    BrelmFixedStructureOctreeOptimizer& operator=(const BrelmFixedStructureOctreeOptimizer& other);
    ~BrelmFixedStructureOctreeOptimizer();

    void setProgressCallback(ProgressCallback callback) { m_progressCallback = callback; }
    const BrelmFixedStructureParameters& getDefaultParameters() const { return m_defaultParameters; }
    void setDefaultParameters(const BrelmFixedStructureParameters& parameters) { m_defaultParameters = parameters; }

    BrelmFixedStructureResult generateFixedStructureMesh(const BrelmBoundingBox& box,
                                                         const BrelmFixedStructureParameters& params);
    BrelmFixedStructureResult generateUniformGrid(const BrelmBoundingBox& box, std::int32_t nx, std::int32_t ny,
                                                  std::int32_t nz, const BrelmFixedStructureParameters& params);
    BrelmFixedStructureResult generateLayeredStructure(const BrelmBoundingBox& box, const std::vector<double>& layerHeights,
                                                       const BrelmFixedStructureParameters& params);
    // The cylinder's axis is always +z, rising from the centre's z; `axis` is not read.
    BrelmFixedStructureResult generateCylindricalStructure(const BrelmPoint3D& center, const BrelmVector3D& axis,
                                                           double radius, double height, std::int32_t angularDivisions,
                                                           std::int32_t axialDivisions,
                                                           const BrelmFixedStructureParameters& params);
    // Reports the symmetry step; the mesh is not changed.
    BrelmFixedStructureResult optimizeWithSymmetry(BrelmMesh* mesh, const std::vector<BrelmVector3D>& axes,
                                                   const BrelmFixedStructureParameters& params);

    std::vector<BrelmStructurePattern> recognizeStructurePatterns(const BrelmMesh* mesh, double threshold) const;
    double calculateStructureRegularityMetric(const BrelmMesh* mesh) const;
    std::vector<BrelmVector3D> detectSymmetryAxes(const BrelmMesh* mesh) const;

    OptimizationStatistics getOptimizationStatistics() const;
    // Zeroes the sums and counters together, so the averages start fresh.
    void resetStatistics() { m_statistics = OptimizationStatistics(); }

private:
    struct CellRecord {
        std::int32_t level = 0;
        std::int32_t index = 0;
        BrelmPoint3D minimum, maximum, center;
        std::vector<std::int32_t> elementIds;
    };
    // Each node owns its children; copying the optimizer clones the whole tree through cloneTree.
    struct TreeNode {
        BrelmPoint3D minimum, maximum;
        std::int32_t depth = 0;
        bool leaf = true;
        std::vector<std::unique_ptr<TreeNode>> children;
        std::vector<std::int32_t> elementIds;
    };
    static std::unique_ptr<TreeNode> cloneTree(const TreeNode* node);

    BrelmMesh* generateUniformGridMesh(const BrelmBoundingBox& box, std::int32_t nx, std::int32_t ny, std::int32_t nz);
    BrelmMesh* generateLayeredMesh(const BrelmBoundingBox& box, const std::vector<double>& layerHeights);
    void calculateQualityMetrics(BrelmFixedStructureResult& result);
    // Every element scores 0.8 whatever its shape, and this is the value calculateQualityMetrics
    // averages.
    double calculateElementQuality(const BrelmMeshElement*) const { return 0.8; }
    double calculateElementSize(const BrelmMeshElement* element, const std::vector<BrelmMeshNode*>& nodes) const;
    void compressRedundantData(BrelmMesh*) {}
    void optimizeMemoryLayout(BrelmMesh*) {}
    void report(double progress, const std::string& message) const;

    BrelmFixedStructureParameters m_defaultParameters;
    // Null means no progress is reported.
    ProgressCallback m_progressCallback = nullptr;
    // The averages are kept as running sums; the getter divides.
    OptimizationStatistics m_statistics;
    // Reserved for a cached octree of cells; no operation fills them.
    bool m_cacheEnabled = true;
    std::int32_t m_cacheCapacity = 1024;
    bool m_useCompression = false;
    bool m_useParallelTraversal = false;
    std::map<std::int32_t, BrelmStructurePattern> m_patternLibrary;
    std::vector<CellRecord> m_cells;
    std::unique_ptr<TreeNode> m_root;
};
