#pragma once
// Operations on curve shapes: extend an edge at one end, offset a planar wire or edge, cut an
// edge down to a parameter interval. Static, stateless; a failure is a null shape.
//
// ExtendCurve and TrimCurve work on one edge: the shape itself when it is an edge, else the
// first edge found in it. Parameters, ends and tangents are those of the edge's stored 3D
// curve (location applied, orientation ignored): "end" is its last parameter.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>

class OVRA_CORE_GEOMETRY_EXPORT CurveOp
{
public:
    CurveOp& operator=(const CurveOp&) { return *this; }
    CurveOp& operator=(CurveOp&&) { return *this; }

    // A line becomes one longer straight edge; any other bounded curve is extended to the
    // point `length` along its tangent, and the edge spans the whole extended curve.
    static TopoDS_Shape ExtendCurve(const TopoDS_Shape& curve, double length, bool atEnd);
    // Offset (arc joins) of a wire or of an edge's one-edge wire.
    static TopoDS_Shape OffsetCurve(const TopoDS_Shape& curve, double distance);
    // The edge between the two parameters (swapped when reversed, clamped to the edge).
    static TopoDS_Shape TrimCurve(const TopoDS_Shape& curve, double u1, double u2);
};
