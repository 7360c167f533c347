#pragma once
// What makes a face built from SAT records a face of a model: a boundary of edges that all
// end somewhere, and on a curved surface the curves of those edges laid on the surface.

#include <ShapeBuild_ReShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>

namespace ovra::sat {

// Whether every edge of the shape runs between two ends: an edge left on a whole line or
// parabola has none and bounds nothing.
bool edgesAreFinite(const TopoDS_Shape& shape);

// Whether the face has a boundary of finite edges: a face made on a whole plane or cylinder
// has none (or an endless seam), a face on a whole sphere or torus is bounded by itself.
bool hasFiniteBoundary(const TopoDS_Face& face);

// Whether the face may be returned as a face of a model: a finite boundary, and the kernel's
// check passes it (a sphere of radius zero bounds itself but is no face).
bool isModelFace(const TopoDS_Face& face);

// The face with the curves of its edges laid on its surface and the seam a periodic surface
// needs where the loops have none; the edges themselves stay those the neighbouring faces
// share, and an edge the kernel has to replace is recorded in context. A null face when the
// curves cannot be laid.
TopoDS_Face layEdgeCurvesOnSurface(const TopoDS_Face& face, double tolerance,
                                   const Handle(ShapeBuild_ReShape)& context);

} // namespace ovra::sat
