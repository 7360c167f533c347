/*
 * Turns OCCT edges, parametric curves and face surfaces into flat replay payloads. Each payload
 * holds a kind string, a parameter range, and either a packed list of analytic numbers or the
 * poles, weights, knots and multiplicities of Bezier and B-spline forms. Every Describe function
 * wraps the library calls in try blocks and reports failure as false instead of letting an
 * exception escape. Edge and basis curves share circle, ellipse and pole handling through
 * FillCurveOfAdaptor. 2-D pcurves reuse the pole and knot templates but pack their own circle and
 * ellipse layouts. Swept surfaces also describe their generating curve and count as described only
 * when that curve is.
 */
#include "ReplayGeometryDescription.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Elips.hxx>
#include <gp_Elips2d.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>

namespace ovra_step_replay {

using namespace Ovra;

namespace {

// Coordinates go in X, Y, Z order; every packed layout below relies on it.
void Push(std::vector<double>& values, const gp_XYZ& xyz)
{
    values.push_back(xyz.X());
    values.push_back(xyz.Y());
    values.push_back(xyz.Z());
}

void Push(std::vector<double>& values, const gp_XY& xy)
{
    values.push_back(xy.X());
    values.push_back(xy.Y());
}

// These two overloads let FillPoles serve both 3-D and 2-D poles.
ReplayPoint3d ToReplayPoint(const gp_Pnt& p)
{
    return ReplayPoint3d{p.X(), p.Y(), p.Z()};
}

ReplayPoint2d ToReplayPoint(const gp_Pnt2d& p)
{
    return ReplayPoint2d{p.X(), p.Y()};
}

// Distinct knots with their multiplicities, indexes 1 to count.
template <typename Knot, typename Multiplicity>
void FillKnots(std::vector<double>& knots, std::vector<std::int32_t>& multiplicities, int count, Knot knot,
               Multiplicity multiplicity)
{
    // Indexes are 1-based as in the library; a count of 0 adds nothing.
    for (int i = 1; i <= count; ++i) {
        knots.push_back(knot(i));
        multiplicities.push_back(multiplicity(i));
    }
}

// Frame of an analytic placement: origin, main direction, X direction.
void PushFrame(std::vector<double>& values, const gp_Ax3& frame)
{
    Push(values, frame.Location().XYZ());
    Push(values, frame.Direction().XYZ());
    Push(values, frame.XDirection().XYZ());
}

// Packs 12 values: centre (3), axis (3), X direction (3), radius, first and last parameter. The
// range must already be set in out before this is called.
void FillCircle(ReplayCurvePayload& out, const gp_Circ& circle)
{
    Push(out.analyticParameters, circle.Location().XYZ());
    Push(out.analyticParameters, circle.Axis().Direction().XYZ());
    Push(out.analyticParameters, circle.XAxis().Direction().XYZ());
    out.analyticParameters.push_back(circle.Radius());
    out.analyticParameters.push_back(out.firstParameter);
    out.analyticParameters.push_back(out.lastParameter);
}

// Packs 13 values: the circle layout with major and minor radius in place of the single radius.
void FillEllipse(ReplayCurvePayload& out, const gp_Elips& ellipse)
{
    Push(out.analyticParameters, ellipse.Location().XYZ());
    Push(out.analyticParameters, ellipse.Axis().Direction().XYZ());
    Push(out.analyticParameters, ellipse.XAxis().Direction().XYZ());
    out.analyticParameters.push_back(ellipse.MajorRadius());
    out.analyticParameters.push_back(ellipse.MinorRadius());
    out.analyticParameters.push_back(out.firstParameter);
    out.analyticParameters.push_back(out.lastParameter);
}

// Degree, poles and (for a rational curve) weights of a Bezier or B-spline curve, 3-D or 2-D.
template <typename Payload, typename Curve>
void FillPoles(Payload& out, const Handle(Curve)& curve)
{
    // A null handle leaves degree and poles untouched.
    if (curve.IsNull())
        return;
    out.degree = curve->Degree();
    // Weights are filled only for rational curves, so the list is either empty or holds one weight
    // per pole.
    const bool rational = curve->IsRational();
    for (int i = 1; i <= curve->NbPoles(); ++i) {
        out.controlPoints.push_back(ToReplayPoint(curve->Pole(i)));
        if (rational)
            out.weights.push_back(curve->Weight(i));
    }
}

template <typename Payload, typename Curve>
void FillBSpline(Payload& out, const Handle(Curve)& bspline)
{
    if (bspline.IsNull())
        return;
    // FillPoles checks for null again; the earlier return also skips the knot calls.
    FillPoles(out, bspline);
    FillKnots(out.knots, out.multiplicities, bspline->NbKnots(), [&](int i) { return bspline->Knot(i); },
              [&](int i) { return bspline->Multiplicity(i); });
}

template <typename Surface>
void FillPoleGrid(ReplaySurfacePayload& out, const Handle(Surface)& surface)
{
    // There is no null check here; both callers check first.
    out.degreeU = surface->UDegree();
    out.degreeV = surface->VDegree();
    out.poleRows = surface->NbUPoles();
    out.poleCols = surface->NbVPoles();
    // Weights cover the whole grid if either direction is rational. Poles are stored with the U
    // index outer, so pole (i, j) lands at (i-1)*poleCols + (j-1); in a 3x4 grid, pole (2, 1) is
    // at index 4.
    const bool rational = surface->IsURational() || surface->IsVRational();
    out.controlPoints.reserve(static_cast<std::size_t>(out.poleRows) * static_cast<std::size_t>(out.poleCols));
    for (int i = 1; i <= out.poleRows; ++i) {
        for (int j = 1; j <= out.poleCols; ++j) {
            out.controlPoints.push_back(ToReplayPoint(surface->Pole(i, j)));
            if (rational)
                out.weights.push_back(surface->Weight(i, j));
        }
    }
}

// The shared part of edge and basis curves once the adaptor and its range are known.
void FillCurveOfAdaptor(ReplayCurvePayload& out, const Adaptor3d_Curve& adaptor)
{
    // Lines are left to the callers, which pack them differently. Hyperbola, parabola, offset and
    // other types get a kind and range only, with no parameters.
    switch (adaptor.GetType()) {
    case GeomAbs_Circle: FillCircle(out, adaptor.Circle()); break;
    case GeomAbs_Ellipse: FillEllipse(out, adaptor.Ellipse()); break;
    case GeomAbs_BezierCurve: FillPoles(out, adaptor.Bezier()); break;
    case GeomAbs_BSplineCurve: FillBSpline(out, adaptor.BSpline()); break;
    default: break;
    }
}

} // namespace

// Any type not listed, surfaces of revolution included, maps to "other_curve".
std::string CurveTypeText(GeomAbs_CurveType type)
{
    switch (type) {
    case GeomAbs_Line: return "line";
    case GeomAbs_Circle: return "circle";
    case GeomAbs_Ellipse: return "ellipse";
    case GeomAbs_Hyperbola: return "hyperbola";
    case GeomAbs_Parabola: return "parabola";
    case GeomAbs_BezierCurve: return "bezier_curve";
    case GeomAbs_BSplineCurve: return "b_spline_curve";
    case GeomAbs_OffsetCurve: return "offset_curve";
    default: return "other_curve";
    }
}

bool DescribeEdgeCurve(const TopoDS_Edge& edge, std::uint64_t id, ReplayCurvePayload& out)
{
    // Reset so that nothing from an earlier call remains; the id is set even when the call fails.
    out = ReplayCurvePayload();
    out.id = id;
    if (edge.IsNull())
        return false;
    try {
        const BRepAdaptor_Curve adaptor(edge);
        out.firstParameter = adaptor.FirstParameter();
        out.lastParameter = adaptor.LastParameter();
        out.kind = CurveTypeText(adaptor.GetType());
        // An edge's line is packed as its two end points over the edge's range, 6 values.
        if (adaptor.GetType() == GeomAbs_Line) {
            Push(out.analyticParameters, adaptor.Value(out.firstParameter).XYZ());
            Push(out.analyticParameters, adaptor.Value(out.lastParameter).XYZ());
        } else {
            FillCurveOfAdaptor(out, adaptor);
        }
        return true;
    } catch (const Standard_Failure&) {
        return false;
    } catch (...) {
        return false;
    }
}

bool DescribeBasisCurve(const Handle(Geom_Curve)& curve, std::uint64_t id, ReplayCurvePayload& out)
{
    out = ReplayCurvePayload();
    out.id = id;
    if (curve.IsNull())
        return false;
    try {
        const GeomAdaptor_Curve adaptor(curve, curve->FirstParameter(), curve->LastParameter());
        out.firstParameter = adaptor.FirstParameter();
        out.lastParameter = adaptor.LastParameter();
        out.kind = CurveTypeText(adaptor.GetType());
        if (adaptor.GetType() == GeomAbs_Line) {
            // The line itself is unbounded: its origin and a point one span further on, the
            // span never shorter than one unit so that the direction stays well defined.
            const gp_Lin line = adaptor.Line();
            // Note that the origin is the line's location, not the point at firstParameter. For a
            // range [2, 2.5] the span becomes 1.0; for [0, 10] the second point is the origin plus
            // 10 times the direction.
            const double span = std::max(out.lastParameter - out.firstParameter, 1.0);
            Push(out.analyticParameters, line.Location().XYZ());
            Push(out.analyticParameters, line.Location().XYZ() + line.Direction().XYZ() * span);
        } else {
            FillCurveOfAdaptor(out, adaptor);
        }
        return true;
    } catch (const Standard_Failure&) {
        return false;
    } catch (...) {
        return false;
    }
}

bool DescribeEdgePcurve(const TopoDS_Edge& edge, const TopoDS_Face& face, int which, ReplayPcurvePayload& out)
{
    out = ReplayPcurvePayload();
    if (edge.IsNull() || face.IsNull())
        return false;
    try {
        // A seam's two curves are told apart by the edge's orientation on the face, so the
        // other side is the curve of the reversed edge: this holds for both uses of the seam.
        const TopoDS_Edge used = which == 2 ? TopoDS::Edge(edge.Reversed()) : edge;
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(used, face, first, last);
        // A null curve means the edge has no curve on this face.
        if (curve.IsNull())
            return false;
        out.firstParameter = first;
        out.lastParameter = last;
        const Geom2dAdaptor_Curve adaptor(curve, first, last);
        out.kind = CurveTypeText(adaptor.GetType());
        switch (adaptor.GetType()) {
        case GeomAbs_Line:
            Push(out.analyticParameters, adaptor.Value(first).XY());
            Push(out.analyticParameters, adaptor.Value(last).XY());
            break;
        case GeomAbs_Circle: {
            // Packs 7 values: centre (2), X direction (2), radius, first and last parameter. No
            // axis is needed in the plane.
            const gp_Circ2d circle = adaptor.Circle();
            Push(out.analyticParameters, circle.Location().XY());
            Push(out.analyticParameters, circle.XAxis().Direction().XY());
            out.analyticParameters.push_back(circle.Radius());
            out.analyticParameters.push_back(first);
            out.analyticParameters.push_back(last);
            break;
        }
        case GeomAbs_Ellipse: {
            // Packs 8 values: centre (2), X direction (2), major radius, minor radius, first and
            // last parameter.
            const gp_Elips2d ellipse = adaptor.Ellipse();
            Push(out.analyticParameters, ellipse.Location().XY());
            Push(out.analyticParameters, ellipse.XAxis().Direction().XY());
            out.analyticParameters.push_back(ellipse.MajorRadius());
            out.analyticParameters.push_back(ellipse.MinorRadius());
            out.analyticParameters.push_back(first);
            out.analyticParameters.push_back(last);
            break;
        }
        case GeomAbs_BezierCurve: FillPoles(out, adaptor.Bezier()); break;
        case GeomAbs_BSplineCurve: FillBSpline(out, adaptor.BSpline()); break;
        default: break;
        }
        return true;
    } catch (const Standard_Failure&) {
        return false;
    } catch (...) {
        return false;
    }
}

bool DescribeFaceSurface(const TopoDS_Face& face, ReplaySurfacePayload& out)
{
    try {
        // Standard_True restricts the adaptor to the face's domain. UVBounds also records that
        // domain in the payload.
        const BRepAdaptor_Surface adaptor(face, Standard_True);
        BRepTools::UVBounds(face, out.uMin, out.uMax, out.vMin, out.vMax);
        std::vector<double>& values = out.analyticParameters;
        switch (adaptor.GetType()) {
        case GeomAbs_Plane: {
            // A plane packs only origin and normal (6 values); the other analytic surfaces pack a
            // full 9-value frame and then their radii.
            const gp_Ax3 frame = adaptor.Plane().Position();
            out.kind = "plane";
            Push(values, frame.Location().XYZ());
            Push(values, frame.Direction().XYZ());
            break;
        }
        case GeomAbs_Cylinder: {
            const gp_Cylinder cylinder = adaptor.Cylinder();
            out.kind = "cylinder_surface";
            PushFrame(values, cylinder.Position());
            values.push_back(cylinder.Radius());
            break;
        }
        case GeomAbs_Cone: {
            const gp_Cone cone = adaptor.Cone();
            out.kind = "cone_surface";
            PushFrame(values, cone.Position());
            // The semi-angle is in radians, as the library gives it.
            values.push_back(cone.RefRadius());
            values.push_back(cone.SemiAngle());
            break;
        }
        case GeomAbs_Sphere: {
            const gp_Sphere sphere = adaptor.Sphere();
            out.kind = "sphere";
            PushFrame(values, sphere.Position());
            values.push_back(sphere.Radius());
            break;
        }
        case GeomAbs_Torus: {
            const gp_Torus torus = adaptor.Torus();
            out.kind = "torus_surface";
            PushFrame(values, torus.Position());
            values.push_back(torus.MajorRadius());
            values.push_back(torus.MinorRadius());
            break;
        }
        case GeomAbs_BezierSurface: {
            out.kind = "bezier_surface";
            const Handle(Geom_BezierSurface) bezier = adaptor.Bezier();
            if (!bezier.IsNull())
                FillPoleGrid(out, bezier);
            break;
        }
        case GeomAbs_BSplineSurface: {
            out.kind = "b_spline_surface";
            const Handle(Geom_BSplineSurface) bspline = adaptor.BSpline();
            if (bspline.IsNull())
                break;
            FillPoleGrid(out, bspline);
            // U knots are stored before V knots, each with its own multiplicities.
            FillKnots(out.uKnots, out.uMultiplicities, bspline->NbUKnots(), [&](int i) { return bspline->UKnot(i); },
                      [&](int i) { return bspline->UMultiplicity(i); });
            FillKnots(out.vKnots, out.vMultiplicities, bspline->NbVKnots(), [&](int i) { return bspline->VKnot(i); },
                      [&](int i) { return bspline->VMultiplicity(i); });
            break;
        }
        case GeomAbs_SurfaceOfRevolution: {
            const gp_Ax1 axis = adaptor.AxeOfRevolution();
            out.kind = "surface_of_revolution";
            // Only the axis is packed here; the profile comes from the basis curve below.
            Push(values, axis.Location().XYZ());
            Push(values, axis.Direction().XYZ());
            break;
        }
        case GeomAbs_SurfaceOfExtrusion:
            out.kind = "surface_of_extrusion";
            Push(values, adaptor.Direction().XYZ());
            break;
        default:
            out.kind = "other_surface";
            break;
        }
        const GeomAbs_SurfaceType type = adaptor.GetType();
        // Analytic and pole surfaces are complete at this point.
        if (type != GeomAbs_SurfaceOfRevolution && type != GeomAbs_SurfaceOfExtrusion)
            return true;
        // A swept surface cannot be rebuilt without its generating curve.
        const Handle(GeomAdaptor_Curve) basis = Handle(GeomAdaptor_Curve)::DownCast(adaptor.BasisCurve());
        // When the basis adaptor is not a GeomAdaptor_Curve, hasBasisCurve stays false and the
        // function returns false, even though kind and axis are already filled. The basis curve
        // payload takes the surface's id.
        out.hasBasisCurve = !basis.IsNull() && DescribeBasisCurve(basis->Curve(), out.id, out.basisCurve);
        return out.hasBasisCurve;
    } catch (const Standard_Failure&) {
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace ovra_step_replay
