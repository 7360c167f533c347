#pragma once
// The Boolean common of two shapes computed inside the region where their meshes meet: both
// shapes are meshed, a bounded octree finds where their triangles' boxes overlap, that region
// grows by a margin, both shapes are clipped to it and the exact common runs on the pieces,
// falling back to the whole shapes when the settings allow it. Meshing writes triangulations
// into the input shapes, so two calls on the same shapes must not run at once.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <string>

struct OVRA_CORE_GEOMETRY_EXPORT OvraMeshRoiBooleanConfig
{
    // Margin around the overlap region as a fraction of its diagonal.
    double roiMarginRatio = 0.05;
    // Absolute margin; 0 or less means twice the tolerance.
    double roiMarginAbs = 0.0;
    // Absolute meshing deflection; below 0.0001 counts as 0.0001.
    double meshDeflection = 0.1;
    // 1: cut away six outside slabs; anything else: common with the grown box.
    std::int32_t clipMode = 0;
    // When clipping or the clipped common fails, use the whole shapes.
    bool fallbackFull = true;
};

struct OVRA_CORE_GEOMETRY_EXPORT OvraMeshRoiResult
{
    OvraMeshRoiResult() = default;
    OvraMeshRoiResult(const OvraMeshRoiResult&) = default;
    OvraMeshRoiResult& operator=(const OvraMeshRoiResult&) = default;
    // A moved-from result keeps a null shape and an empty message.
    OvraMeshRoiResult(OvraMeshRoiResult&& other) noexcept;
    OvraMeshRoiResult& operator=(OvraMeshRoiResult&& other) noexcept;
    ~OvraMeshRoiResult() = default;

    TopoDS_Shape shape;
    double volume = 0.0;
    double area = 0.0;
    bool usedFallback = false;
    // The shapes do not overlap, or their common has almost no volume.
    bool empty = false;
    // Failure text; empty when no failure was met.
    std::string message;
};

class OVRA_CORE_GEOMETRY_EXPORT OvraMeshRoiBoolean
{
public:
    OvraMeshRoiBoolean& operator=(const OvraMeshRoiBoolean&) { return *this; }
    OvraMeshRoiBoolean& operator=(OvraMeshRoiBoolean&&) noexcept { return *this; }

    // Never throws: a kernel exception ends the call with its text in the message.
    static OvraMeshRoiResult compute(const TopoDS_Shape& shapeA, const TopoDS_Shape& shapeB,
                                     const OvraMeshRoiBooleanConfig& config, double tolerance);
};
