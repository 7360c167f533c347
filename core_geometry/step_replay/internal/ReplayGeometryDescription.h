#pragma once
// Readers of kernel geometry into payload records. Each resets its output first, catches every
// kernel exception and then returns false, keeping what it had set before.

#include "ReplayPayloadTypes.h"

#include <GeomAbs_CurveType.hxx>
#include <Geom_Curve.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <cstdint>
#include <string>

namespace ovra_step_replay {

// "line", "circle", ... "offset_curve"; "other_curve" for any other type.
std::string CurveTypeText(GeomAbs_CurveType type);

// The 3-D curve of an edge under the given id.
bool DescribeEdgeCurve(const TopoDS_Edge& edge, std::uint64_t id, Ovra::ReplayCurvePayload& out);
// The generating curve of a swept surface, over the curve's own parameter range.
bool DescribeBasisCurve(const Handle(Geom_Curve)& curve, std::uint64_t id, Ovra::ReplayCurvePayload& out);
// The curve of the edge on the face for the edge's orientation (which 1), or, for a seam, the
// curve of the seam's other side (which 2).
bool DescribeEdgePcurve(const TopoDS_Edge& edge, const TopoDS_Face& face, int which,
                        Ovra::ReplayPcurvePayload& out);
// The surface of the face: kind, parameter box, defining values, poles, knots, basis curve.
// `out` keeps its id; false only on a kernel exception or when a swept surface's basis curve
// cannot be described.
bool DescribeFaceSurface(const TopoDS_Face& face, Ovra::ReplaySurfacePayload& out);

} // namespace ovra_step_replay
