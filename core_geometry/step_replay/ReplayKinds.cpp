/*
 * Maps the IR summary's curve and surface kind enums to the fixed lowercase names written into the
 * summary JSON. Both functions return string literals, so the returned pointers remain valid for
 * the whole program.
 */
#include "ReplayPayloadTypes.h"

namespace Ovra {

const char* ToString(ReplayCurveKind kind)
{
    switch (kind) {
    case ReplayCurveKind::Line: return "line";
    case ReplayCurveKind::Circle: return "circle";
    case ReplayCurveKind::Ellipse: return "ellipse";
    case ReplayCurveKind::Hyperbola: return "hyperbola";
    case ReplayCurveKind::Parabola: return "parabola";
    case ReplayCurveKind::BezierCurve: return "bezier_curve";
    case ReplayCurveKind::BSplineCurve: return "b_spline_curve";
    case ReplayCurveKind::OffsetCurve: return "offset_curve";
    case ReplayCurveKind::OtherCurve: return "other_curve";
    // None has no case of its own, so it lands here together with any out-of-range value cast into
    // the enum, such as ReplayCurveKind(12).
    default: return "unknown_curve";
    }
}

const char* ToString(ReplaySurfaceKind kind)
{
    switch (kind) {
    case ReplaySurfaceKind::Plane: return "plane";
    case ReplaySurfaceKind::Cylinder: return "cylinder_surface";
    case ReplaySurfaceKind::Cone: return "cone_surface";
    case ReplaySurfaceKind::Sphere: return "sphere";
    case ReplaySurfaceKind::Torus: return "torus_surface";
    case ReplaySurfaceKind::BezierSurface: return "bezier_surface";
    case ReplaySurfaceKind::BSplineSurface: return "b_spline_surface";
    case ReplaySurfaceKind::SurfaceOfRevolution: return "surface_of_revolution";
    case ReplaySurfaceKind::SurfaceOfExtrusion: return "surface_of_linear_extrusion";
    case ReplaySurfaceKind::OffsetSurface: return "offset_surface";
    case ReplaySurfaceKind::OtherSurface: return "other_surface";
    // As with curves, None and any value outside the enumeration give "unknown_surface".
    default: return "unknown_surface";
    }
}

} // namespace Ovra
