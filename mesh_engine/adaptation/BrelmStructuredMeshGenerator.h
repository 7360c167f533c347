#pragma once
// Structured grids inside a domain: Cartesian (through the owned fixed-structure optimizer, or
// graded by the generator's own code), adaptive Cartesian, cylindrical, spherical and
// hexagonal; a one-call dispatcher with smoothing and statistics. Returned meshes belong to the
// caller. The adaptive, spherical and hexagonal kinds join consecutive nodes into elements
// without regard to geometry.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BrelmFixedStructureOctreeOptimizer;
class BrelmMesh;
class BrelmMeshElement;
class BrelmMeshNode;

struct BRELM_MESH_EXPORT BrelmBoundaryCondition {
    std::int32_t type = 0;
    std::vector<std::int32_t> ids;
    std::vector<double> values;
    std::string name;
};

struct BRELM_MESH_EXPORT BrelmStructuredMeshParameters {
    // 0 Cartesian, 1 cylindrical, 2 spherical, 3 hexagonal, 6 adaptive Cartesian, else Cartesian.
    std::int32_t meshType = 0;
    std::int32_t reservedOption = 0;
    std::vector<std::int32_t> resolution = {10, 10, 10};
    // Growth ratio of a non-uniform Cartesian direction; the first value is also the hexagonal
    // cell size and the adaptive base size.
    std::vector<double> spacing = {1.0, 1.0, 1.0};
    std::vector<bool> uniformSpacing = {true, true, true};
    double elementSize = 1.0;
    std::vector<double> growthFactors = {1.0, 1.0, 1.0};
    bool generateBoundaryLayers = false;
    std::int32_t boundaryLayerCount = 3;
    double firstLayerThickness = 0.1;
    double qualityThreshold = 0.3;
    double aspectRatioLimit = 100.0;
    double orthogonalityTarget = 0.8;
    bool orthogonalityControl = true;
    bool enableSmoothing = true;
    std::int32_t smoothingIterations = 5;
    bool optimizeQuality = true;
    bool parallelProcessing = true;
    std::vector<BrelmBoundaryCondition> boundaryConditions;
};

struct BRELM_MESH_EXPORT BrelmStructuredMeshResult {
    bool success = false;
    std::string message;
    BrelmMesh* mesh = nullptr; // owned by the caller from the moment it is returned
    std::int32_t nodeCount = 0;
    std::int32_t elementCount = 0;
    std::int32_t reservedCountA = 0;
    std::int32_t reservedCountB = 0;
    double averageQuality = 0.0;
    double minQuality = 0.0;
    double maxQuality = 0.0;
    double averageAspectRatio = 0.0;
    double maxAspectRatio = 0.0;
    double reservedValueA = 0.0;
    double reservedValueB = 0.0;
    double generationTimeMs = 0.0;
    double reservedValueC = 0.0;
    double reservedValueD = 0.0;
    std::int32_t reservedCountC = 0;
    std::int32_t reservedCountD = 0;
    std::int32_t reservedCountE = 0;
};

// Helper objects a generator may own; none is made yet.
class BRELM_MESH_EXPORT BrelmStructuredMeshAuxiliary {
public:
    virtual ~BrelmStructuredMeshAuxiliary();
};

class BRELM_MESH_EXPORT BrelmStructuredMeshGenerator {
public:
    using ProgressCallback = void (*)(double progress, const std::string& message);
    using SizeFunction = std::function<double(const BrelmPoint3D&)>;

    BrelmStructuredMeshGenerator();
    // A copy gets its own copy of the source's optimizer and none of its auxiliary objects.
    BrelmStructuredMeshGenerator(const BrelmStructuredMeshGenerator& other);
    BrelmStructuredMeshGenerator& operator=(const BrelmStructuredMeshGenerator& other);
    ~BrelmStructuredMeshGenerator();

    void setDefaultParameters(const BrelmStructuredMeshParameters& parameters) { m_defaultParameters = parameters; }
    const BrelmStructuredMeshParameters& getDefaultParameters() const { return m_defaultParameters; }
    void setProgressCallback(ProgressCallback callback) { m_progressCallback = callback; }
    // Takes ownership; none switches the Cartesian builder to the generator's own grid code.
    void setFixedStructureOptimizer(BrelmFixedStructureOctreeOptimizer* optimizer);

    BrelmStructuredMeshResult generateCartesianGrid(const BrelmBoundingBox& box, const std::vector<std::int32_t>& resolution,
                                                    const BrelmStructuredMeshParameters& params);
    BrelmStructuredMeshResult generateAdaptiveCartesianGrid(const BrelmBoundingBox& box, const SizeFunction& sizeFunction,
                                                            const BrelmStructuredMeshParameters& params);
    // The axis is always +z, rising from the centre's z; `axis` is not read.
    BrelmStructuredMeshResult generateCylindricalGrid(const BrelmPoint3D& center, const BrelmVector3D& axis,
                                                      double innerRadius, double outerRadius, double height,
                                                      std::int32_t radialDivisions, std::int32_t angularDivisions,
                                                      std::int32_t axialDivisions, const BrelmStructuredMeshParameters& params);
    BrelmStructuredMeshResult generateSphericalGrid(const BrelmPoint3D& center, double innerRadius, double outerRadius,
                                                    std::int32_t radialDivisions, std::int32_t polarDivisions,
                                                    std::int32_t azimuthalDivisions,
                                                    const BrelmStructuredMeshParameters& params);
    BrelmStructuredMeshResult generateHexagonalGrid(const BrelmBoundingBox& box, double cellSize,
                                                    const BrelmStructuredMeshParameters& params);

    BrelmStructuredMeshResult generateStructuredMesh(const BrelmBoundingBox& box, const BrelmStructuredMeshParameters& params);

    // Builds no layers: reports the mesh as it is.
    BrelmStructuredMeshResult addBoundaryLayers(BrelmMesh* mesh, const std::vector<std::int32_t>& boundaryNodeIds,
                                                std::int32_t layerCount, double firstLayerThickness, double growthRatio,
                                                const BrelmStructuredMeshParameters& params);
    bool smoothMesh(BrelmMesh* mesh, std::int32_t iterations, double factor);
    bool optimizeMeshQuality(BrelmMesh* mesh, const BrelmStructuredMeshParameters& params);
    void calculateMeshStatistics(const BrelmMesh* mesh, BrelmStructuredMeshResult& result);
    bool controlAspectRatio(BrelmMesh*, double) { return true; }
    bool enforceOrthogonality(BrelmMesh*, double) { return true; }

private:
    BrelmMesh* generateCartesianMesh(const BrelmBoundingBox& box, const std::vector<std::int32_t>& resolution,
                                     const std::vector<double>& ratios, const std::vector<bool>& uniform);
    BrelmMesh* generateCylindricalMesh(const BrelmPoint3D& center, const BrelmVector3D& axis, double innerRadius,
                                       double outerRadius, double height, std::int32_t nr, std::int32_t na, std::int32_t nz);
    BrelmMesh* generateSphericalMesh(const BrelmPoint3D& center, double innerRadius, double outerRadius, std::int32_t nr,
                                     std::int32_t np, std::int32_t na);
    bool laplacianSmoothing(BrelmMesh* mesh, std::int32_t iterations, double factor);
    double calculateCellQuality(const BrelmMeshElement*, const std::vector<BrelmMeshNode*>&) const { return 0.8; }
    double calculateAspectRatio(const BrelmMeshElement*, const std::vector<BrelmMeshNode*>&) const { return 2.5; }
    void report(double progress, const std::string& message) const;

    BrelmStructuredMeshParameters m_defaultParameters;
    ProgressCallback m_progressCallback = nullptr;
    std::unique_ptr<BrelmFixedStructureOctreeOptimizer> m_fixedStructureOptimizer;
    bool m_parallelEnabled = true;
    std::int32_t m_threadCount = 1;
    std::vector<std::unique_ptr<BrelmStructuredMeshAuxiliary>> m_auxiliaries;
    std::vector<BrelmBoundingBox> m_regions;
};
