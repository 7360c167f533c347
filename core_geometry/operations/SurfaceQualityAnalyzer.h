#pragma once
// Surface-quality analyses sampled on regular grids in each face's parameter space:
// curvature and zebra maps, draft against a pull direction, a checkerboard reflection, the
// smallest radius of curvature, wall thickness by ray casting, and the continuity across
// every edge two faces share; plus per-face grids of draft or thickness for false colours.
//
// Faces are visited in explorer order; faceIndex counts visited faces from 1 (skipped ones
// included). Points are in world coordinates. Normals are the faces' outward normals: the
// face's location applied and turned round for a reversed face (the mean curvature follows
// the same normal), so a moved shape reads as the same shape built in place. A sample whose
// property is undefined is neither counted nor stored. Stateless; nothing is cached.

#include "AdvancedSurfaceOp.h"
#include "ovra_core_geometry_export.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

#include <cstdint>
#include <vector>

struct OVRA_CORE_GEOMETRY_EXPORT SurfaceQualitySample
{
    double u = 0.0;
    double v = 0.0;
    double gaussianCurvature = 0.0;
    double meanCurvature = 0.0;
    // 0..1; 0 when not computed.
    double zebraValue = 0.0;
};

struct OVRA_CORE_GEOMETRY_EXPORT SurfaceQualityReport
{
    bool ok = false;
    std::vector<SurfaceQualitySample> samples;
    double maxAbsGaussian = 0.0;
    double maxAbsMean = 0.0;
    double avgAbsGaussian = 0.0;
    double avgAbsMean = 0.0;
};

struct OVRA_CORE_GEOMETRY_EXPORT DraftHotspot
{
    std::int32_t faceIndex = -1;
    double u = 0.0;
    double v = 0.0;
    double draftAngleDeg = 0.0;
    double normalDotPull = 0.0;
};

struct OVRA_CORE_GEOMETRY_EXPORT DraftAnalysisReport
{
    bool ok = false;
    bool pass = false;
    double angleToleranceDeg = 0.0;
    double minDraftDeg = 0.0;
    double maxDraftDeg = 0.0;
    double avgDraftDeg = 0.0;
    std::int32_t sampleCount = 0;
    std::int32_t failCount = 0;
    std::vector<DraftHotspot> hotspots;
};

struct OVRA_CORE_GEOMETRY_EXPORT EnvironmentReflectionSample
{
    double u = 0.0;
    double v = 0.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double reflectionValue = 0.0;
    double reflectionDirX = 0.0;
    double reflectionDirY = 0.0;
    double reflectionDirZ = 0.0;
};

struct OVRA_CORE_GEOMETRY_EXPORT EnvironmentReflectionReport
{
    bool ok = false;
    std::int32_t faceCount = 0;
    std::int32_t sampleCount = 0;
    std::vector<EnvironmentReflectionSample> samples;
};

struct OVRA_CORE_GEOMETRY_EXPORT MinRadiusHotspot
{
    std::int32_t faceIndex = -1;
    double u = 0.0;
    double v = 0.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double radius = 0.0;
};

struct OVRA_CORE_GEOMETRY_EXPORT ThicknessHotspot
{
    std::int32_t faceIndex = -1;
    double u = 0.0;
    double v = 0.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double thickness = 0.0;
};

struct OVRA_CORE_GEOMETRY_EXPORT MinRadiusAnalysisReport
{
    bool ok = false;
    std::int32_t faceCount = 0;
    std::int32_t sampleCount = 0;
    double minRadius = 0.0;
    double maxRadius = 0.0;
    double avgRadius = 0.0;
    // Smallest first, cut to the cap.
    std::vector<MinRadiusHotspot> hotspots;
};

struct OVRA_CORE_GEOMETRY_EXPORT ThicknessAnalysisReport
{
    bool ok = false;
    std::int32_t faceCount = 0;
    std::int32_t sampleCount = 0;
    double minThickness = 0.0;
    double maxThickness = 0.0;
    double avgThickness = 0.0;
    // Thinnest first, cut to the cap.
    std::vector<ThicknessHotspot> hotspots;
};

// One face's grid of values for false colours: uCount x vCount values, u-major (the value of
// grid point i along u and j along v is at i * vCount + j).
struct OVRA_CORE_GEOMETRY_EXPORT AnalysisColoringGrid
{
    std::int32_t faceIndex = 0;
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    std::int32_t uCount = 0;
    std::int32_t vCount = 0;
    std::vector<double> values;
    double minValue = 0.0;
    double maxValue = 0.0;
};

class OVRA_CORE_GEOMETRY_EXPORT SurfaceQualityAnalyzer
{
public:
    static SurfaceQualityReport AnalyzeCurvatureMap(const TopoDS_Face& face, int uSamples, int vSamples);
    // Zebra value (sin((N . viewDir) x stripeFrequency) + 1) / 2 beside the curvatures.
    static SurfaceQualityReport AnalyzeZebraMap(const TopoDS_Face& face, const gp_Dir& viewDir, int uSamples,
                                                int vSamples, double stripeFrequency);
    // Draft angle asin(|N . pullDir|) in degrees; a sample fails below the tolerance.
    static DraftAnalysisReport AnalyzeDraft(const TopoDS_Shape& shape, const gp_Dir& pullDir, double toleranceDeg,
                                            int uSamples, int vSamples, int maxHotspots);
    // The view direction reflected in the surface, looked up on a checkerboard of the given
    // cell size (radians) over its spherical angles.
    static EnvironmentReflectionReport AnalyzeEnvironmentReflection(const TopoDS_Shape& shape, const gp_Dir& viewDir,
                                                                    int uSamples, int vSamples,
                                                                    double checkerboardGridSize);
    static MinRadiusAnalysisReport AnalyzeMinRadius(const TopoDS_Shape& shape, int sampleDensity, int maxHotspots);
    static ThicknessAnalysisReport AnalyzeThickness(const TopoDS_Shape& shape, int sampleDensity, int maxHotspots);
    // One record per edge shared by two faces (the first two of the edge's faces).
    static std::vector<SurfaceContinuityMetrics> EvaluateAdjacencyContinuity(const TopoDS_Shape& shape,
                                                                             double tolerance);
    static std::vector<AnalysisColoringGrid> SampleDraftForColoring(const TopoDS_Shape& shape, const gp_Dir& pullDir,
                                                                    int uSamples, int vSamples);
    static std::vector<AnalysisColoringGrid> SampleThicknessForColoring(const TopoDS_Shape& shape, int sampleDensity);
};
