#pragma once
// The two records of every meshing run: the settings that all meshing paths read, and the
// outcome of one run. Both are plain aggregates whose defaults come from their member
// initialisers, so a value-initialised record is the default configuration. Fields that no
// path reads are still declared here: the plain-function and session interfaces copy the
// record as a whole.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class BrelmMesh;

struct BrelmMeshParameters {
    // Sizes.
    double elementSize = 1.0;
    double minElementSize = 0.1;
    double maxElementSize = 10.0;
    // 1 asks the face mesher for Bowyer-Watson; any other value keeps the configured algorithm.
    int32_t surfaceAlgorithm = 0;
    // 0 planar, 1 surface, 2 volume (a negative value means volume).
    int32_t meshType = 2;
    double qualityTarget = 0.3;
    int32_t qualityMetric = 0;
    int32_t maxRefinementLevels = 5;
    int32_t octreeMaxDepth = 5;
    bool optimizeQuality = true;
    double maxAspectRatio = 2.0;
    double minAngle = 20.0;

    // Boundary and swept layers: 0 none, 1 prism, 2 pyramid, 3 hexahedral, 4 hybrid.
    int32_t boundaryLayerType = 0;
    int32_t boundaryLayerCount = 5;
    double firstLayerThickness = 0.01;
    double growthRate = 1.3;
    std::vector<int32_t> boundaryLayerFaces;

    bool useInternalPoints = false;
    double tolerance = 0.1;
    int32_t maxIterations = 10;

    // Curvature sizing.
    bool enableCurvatureAdaptation = false;
    double curvatureMinSize = 0.05;
    double curvatureMaxSize = 2.0;
    double curvatureInfluence = 0.7;
    double reservedSize = 10.0;
    bool useGeometricApproximationAngle = false;
    double geometricApproximationAngle = 8.0;

    // Sizing by the magnitude of the face's parametric derivatives.
    bool enableGradientAdaptation = false;
    double gradientInfluence = 0.5;
    double gradientScale = 1.0;
    double gradientMinSize = 0.0;
    double gradientMaxSize = 0.0;

    bool anisotropic = false;
    double anisotropyRatio = 1.0;

    // Electromagnetic size limits, in the order of BrelmElectromagneticSizingSettings.
    bool emSizingEnabled = false;
    bool emFirstLimitEnabled = false;
    double emFirstReference = 0.0;
    double emFirstSizeLimit = 0.0;
    bool emSecondLimitEnabled = false;
    double emSecondReference = 0.0;
    double emSecondSizeLimit = 0.0;
    bool emDirectionalScaling = false;
    BrelmVector3D emDirection = BrelmVector3D(0.0, 0.0, 1.0);
    double emDirectionalRatio = 1.0;

    bool enableParallel = false;
    int32_t numThreads = 4;
    bool enableGpu = false;
    int32_t reservedIndex = 0;
    bool enableRepair = false;
    double tinyEdgeLength = 1e-6;

    // Shape-tolerance settings of the CAD adapters.
    bool useShapeTolerance = false;
    double shapeToleranceScale = 1.0;
    double shapeToleranceMin = 1e-7;
    double shapeToleranceMax = 0.0;
    double repairToleranceScale = 1.5;

    // Welding of the meshes of several solids or faces.
    bool mergeCoincidentNodes = true;
    double weldTolerance = 0.0;
    double weldToleranceDiagonalFactor = 1e-8;
    double weldToleranceSizeFactor = 1e-4;
    double minWeldTolerance = 1e-8;
    bool unifySameDomainFaces = false;

    // Face sampling and boundary-conforming mode.
    bool useSurfaceConstraints = false;
    int32_t uvMaxSamplesPerDimension = 50;
    int32_t fallbackSizeDivisions = 100;
    bool useChordalError = false;
    double chordalError = 0.0;
    int32_t segmentsPerEdge = 24;
    int32_t boundaryMinSegments = 8;
    int32_t boundaryMaxSegments = 256;

    bool strictConstraintRecovery = false;
    bool allowNonConformal = false;
};

struct BrelmMeshGenerationResult {
    // 0 success, 1 failure, 3 finished short of the quality target.
    int32_t status = 0;
    std::string message;
    // Belongs to the caller once returned; the record never deletes it.
    BrelmMesh* mesh = nullptr;
    double elapsedSeconds = 0.0;
    int64_t estimatedMemoryBytes = 0;
    int32_t reservedCount = 0;
    double averageQuality = 1.0;
    double minimumQuality = 1.0;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};
