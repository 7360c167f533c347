#pragma once
// B-spline faces: made from a grid of control points, and edited (a pole moved, the whole
// face pushed along its normal, the knots mapped onto new ranges). An edit works on a copy of
// the face's surface, so other shapes sharing that surface stay as they are, and replaces the
// caller's face by a face over the whole edited surface (trimming is not kept). Static and
// stateless; indices are 1-based as in OpenCASCADE.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cstdint>
#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT NurbsSurfaceEditor
{
public:
    NurbsSurfaceEditor& operator=(const NurbsSurfaceEditor&) { return *this; }
    NurbsSurfaceEditor& operator=(NurbsSurfaceEditor&&) { return *this; }

    // Rows run along U, the points of a row along V. Degrees are limited to what the pole
    // counts allow (at least 1); uniform clamped knots on 0..1. Null for fewer than two rows,
    // fewer than two points in a row, or rows of different lengths.
    static TopoDS_Face CreateSurfaceFromControlGrid(const std::vector<std::vector<gp_Pnt>>& grid,
                                                    std::int32_t uDegree, std::int32_t vDegree);
    // The edits return true when the face was replaced; on false it is unchanged.
    static bool MoveControlPoint(TopoDS_Face& face, std::int32_t uIndex, std::int32_t vIndex, const gp_Vec& delta);
    // Moves every pole by the surface normal at the middle of the face's bounds times distance.
    static bool PushPullFaceAlongNormal(TopoDS_Face& face, double distance);
    static bool ReparameterizeSurface(TopoDS_Face& face, double uMin, double uMax, double vMin, double vMax);
};
