#pragma once
// Whether a candidate shape stands for a source shape: both valid, and volume, area,
// bounding box and topology counts within tolerance. Static and stateless.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <string>
#include <vector>

struct OVRA_CORE_GEOMETRY_EXPORT ShapeEquivalenceOptions
{
    // Largest relative error of volume and area, and the relative part of the box tolerance.
    double relativeTolerance = 1e-4;
    // Floor of the scale of relative errors, and the absolute part of the box tolerance.
    double absoluteTolerance = 1e-6;
    bool compareVolume = true;
    bool compareArea = true;
    bool compareBoundingBox = true;
    bool compareTopology = true;
};

// Occurrences found by exploring the shape: a shared sub-shape counts once per parent.
struct OVRA_CORE_GEOMETRY_EXPORT ShapeTopologyCounts
{
    std::int32_t solids = 0;
    std::int32_t shells = 0;
    std::int32_t faces = 0;
    std::int32_t wires = 0;
    std::int32_t edges = 0;
    std::int32_t vertices = 0;
};

struct OVRA_CORE_GEOMETRY_EXPORT ShapeEquivalenceMetrics
{
    double volume = 0.0;
    double area = 0.0;
    double xmin = 0.0;
    double ymin = 0.0;
    double zmin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
    double zmax = 0.0;
    ShapeTopologyCounts topology;
};

struct OVRA_CORE_GEOMETRY_EXPORT ShapeEquivalenceReport
{
    bool equivalent = false;
    bool sourceValid = false;
    bool candidateValid = false;
    // A test that is switched off keeps its flag true and its error 0.
    bool volumeMatched = true;
    bool areaMatched = true;
    bool boundingBoxMatched = true;
    bool topologyMatched = true;
    double volumeRelativeError = 0.0;
    double areaRelativeError = 0.0;
    double maxBoundingBoxDelta = 0.0;
    ShapeEquivalenceMetrics source;
    ShapeEquivalenceMetrics candidate;
    // "source_invalid", "candidate_invalid", "volume_mismatch", "area_mismatch",
    // "bbox_mismatch", "topology_mismatch", in this order as they fail.
    std::vector<std::string> failedChecks;
};

class OVRA_CORE_GEOMETRY_EXPORT ShapeEquivalenceAnalyzer
{
public:
    static ShapeEquivalenceReport Compare(const TopoDS_Shape& source, const TopoDS_Shape& candidate,
                                          const ShapeEquivalenceOptions& options);
};
