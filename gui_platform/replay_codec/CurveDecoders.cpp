/*
 * Rebuilds OpenCASCADE curves and edges from replay payload maps that carry a "kind", a flat
 * "analyticParameters" list and a parameter range. Three entry points share one kind filter:
 * buildPcurveFromPayload gives a 2D curve on a surface, buildBasisCurveFromPayload gives a 3D
 * curve trimmed to the range, and buildCurve3dFromPayload gives a finished edge. Pole kinds go
 * through makePoleCurve, while line, circle and ellipse go through the analytic builders here.
 * Each entry point nulls its output first, catches every exception, and reports success only with
 * a non-null output.
 */
#include "ConicLayout.h"
#include "PoleCurveBuilder.h"
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax22d.hxx>
#include <gp_Circ.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Elips.hxx>
#include <gp_Elips2d.hxx>
#include <gp_Lin2d.hxx>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

bool isAcceptedKind(const QString& kind)
{
    // Only these five kinds reach a builder; any other kind fails before any parameter is parsed.
    return kind == QLatin1String("line") || kind == QLatin1String("circle") || kind == QLatin1String("ellipse") ||
           kind == QLatin1String("bezier_curve") || kind == QLatin1String("b_spline_curve");
}

bool isPoleKind(const QString& kind)
{
    return kind == QLatin1String("bezier_curve") || kind == QLatin1String("b_spline_curve");
}

Handle(Geom2d_Curve) makeAnalyticPcurve(const QVariantMap& curve, const QString& kind)
{
    const std::vector<double> p = variantListToDoubles(curve.value(QStringLiteral("analyticParameters")).toList());
    const std::size_t n = p.size();
    if (kind == QLatin1String("line")) {
        if (n < 4)
            return nullptr;
        // A 2D line payload is two points, x0 y0 x1 y1, and the direction is their difference.
        const gp_XY p0(p[0], p[1]);
        const gp_XY d = gp_XY(p[2], p[3]) - p0;
        if (!usable(d))
            return nullptr;
        // The writer took the two points at the ends of the edge's range, so the line's own
        // origin lies that far back along it.
        const gp_Dir2d direction(d);
        const double first = curve.value(QStringLiteral("firstParameter")).toDouble();
        // Example: points (1,0) and (3,0) with firstParameter 1 give direction (1,0) and origin
        // (0,0), so parameter 1 lands back on (1,0).
        return new Geom2d_Line(gp_Lin2d(gp_Pnt2d(p0 - direction.XY() * first), direction));
    }
    if (kind == QLatin1String("circle")) {
        // Five values carry centre, axis direction and radius; three carry only centre and radius,
        // with the x axis assumed.
        if (n >= 5)
            return new Geom2d_Circle(gp_Circ2d(gp_Ax2d(gp_Pnt2d(p[0], p[1]), gp_Dir2d(p[2], p[3])), p[4]));
        if (n >= 3)
            return new Geom2d_Circle(gp_Circ2d(gp_Ax2d(gp_Pnt2d(p[0], p[1]), gp_Dir2d(1.0, 0.0)), p[2]));
        return nullptr;
    }
    // "ellipse"
    if (n >= 6)
        return new Geom2d_Ellipse(gp_Elips2d(gp_Ax2d(gp_Pnt2d(p[0], p[1]), gp_Dir2d(p[2], p[3])), p[4], p[5]));
    // Four values carry the centre and the major and minor radii, with the x axis as the major
    // axis.
    if (n >= 4)
        return new Geom2d_Ellipse(gp_Elips2d(gp_Ax2d(gp_Pnt2d(p[0], p[1]), gp_Dir2d(1.0, 0.0)), p[2], p[3]));
    return nullptr;
}

Handle(Geom_Curve) makeAnalyticBasisCurve(const std::vector<double>& p, const QString& kind)
{
    const std::size_t n = p.size();
    if (kind == QLatin1String("line")) {
        if (n < 6)
            return nullptr;
        // As in 2D, the two stored points give the direction, and the line passes through the
        // first point.
        const gp_XYZ d = xyzAt(p, 3) - xyzAt(p, 0);
        if (!usable(d))
            return nullptr;
        return new Geom_Line(gp_Pnt(xyzAt(p, 0)), gp_Dir(d));
    }
    if (kind == QLatin1String("circle")) {
        if (n < 10)
            return nullptr;
        // Circle layout: centre at index 0, normal at 3, x direction at 6 and radius at 9; the
        // ellipse adds its minor radius at 10.
        const gp_Ax2 frame(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)), gp_Dir(xyzAt(p, 6)));
        return new Geom_Circle(gp_Circ(frame, p[9]));
    }
    // Only "ellipse" reaches this point, because the kind was filtered before the call.
    if (n < 11)
        return nullptr;
    const gp_Ax2 frame(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)), gp_Dir(xyzAt(p, 6)));
    return new Geom_Ellipse(gp_Elips(frame, p[9], p[10]));
}

// Circle or ellipse edge over the payload's range.
bool makeConicEdge(const std::vector<double>& p, bool circle, TopoDS_Edge& out)
{
    ConicEdgeLayout layout;
    if (!readConicEdgeLayout(p, circle, layout))
        return false;
    // The curve and its range come from readConicEdgeLayout; when the layout cannot be read, no
    // edge is built.
    BRepBuilderAPI_MakeEdge maker(layout.curve, layout.first, layout.last);
    if (!maker.IsDone())
        return false;
    out = maker.Edge();
    return !out.IsNull();
}

} // namespace

bool buildPcurveFromPayload(const QVariantMap& curve, Handle(Geom2d_Curve)& out)
{
    out.Nullify();
    const QString kind = kindOf(curve);
    // The empty check also covers a payload with no kind at all.
    if (kind.isEmpty() || !isAcceptedKind(kind))
        return false;
    try {
        if (isPoleKind(kind))
            out = makePoleCurve<gp_Pnt2d, Geom2d_BezierCurve, Geom2d_BSplineCurve, Handle(Geom2d_Curve)>(curve, kind);
        else
            out = makeAnalyticPcurve(curve, kind);
    } catch (const Standard_Failure&) {
        // An OpenCASCADE failure, such as a zero-length direction given to gp_Dir, and any other
        // exception both end in a null output and false.
        out.Nullify();
    } catch (...) {
        out.Nullify();
    }
    return !out.IsNull();
}

bool buildBasisCurveFromPayload(const QVariantMap& curve, Handle(Geom_Curve)& out)
{
    out.Nullify();
    const QString kind = kindOf(curve);
    if (kind.isEmpty() || !isAcceptedKind(kind))
        return false;
    try {
        const std::vector<double> p = variantListToDoubles(curve.value(QStringLiteral("analyticParameters")).toList());
        Handle(Geom_Curve) made;
        if (isPoleKind(kind))
            made = makePoleCurve<gp_Pnt, Geom_BezierCurve, Geom_BSplineCurve, Handle(Geom_Curve)>(curve, kind);
        else
            made = makeAnalyticBasisCurve(p, kind);
        if (made.IsNull())
            return false;
        const double first = curve.value(QStringLiteral("firstParameter")).toDouble();
        const double last = curve.value(QStringLiteral("lastParameter")).toDouble();
        // The curve is trimmed only for a positive range; when last is not above first, the
        // untrimmed basis curve is returned.
        if (last > first)
            made = new Geom_TrimmedCurve(made, first, last, Standard_True, Standard_True);
        out = made;
    } catch (const Standard_Failure&) {
        out.Nullify();
    } catch (...) {
        out.Nullify();
    }
    return !out.IsNull();
}

bool buildCurve3dFromPayload(const QVariantMap& curve, TopoDS_Edge& out)
{
    out.Nullify();
    const QString kind = kindOf(curve);
    if (kind.isEmpty() || !isAcceptedKind(kind))
        return false;
    try {
        const std::vector<double> p = variantListToDoubles(curve.value(QStringLiteral("analyticParameters")).toList());
        if (kind == QLatin1String("line")) {
            if (p.size() < 6)
                return false;
            // A line edge runs between the two stored points and ignores the payload's range.
            BRepBuilderAPI_MakeEdge maker(gp_Pnt(xyzAt(p, 0)), gp_Pnt(xyzAt(p, 3)));
            if (!maker.IsDone())
                return false;
            out = maker.Edge();
            return !out.IsNull();
        }
        if (kind == QLatin1String("circle") || kind == QLatin1String("ellipse")) {
            // circle is true only for "circle"; otherwise the layout is read as an ellipse.
            if (!makeConicEdge(p, kind == QLatin1String("circle"), out)) {
                out.Nullify();
                return false;
            }
            return true;
        }
        const Handle(Geom_Curve) poleCurve =
            makePoleCurve<gp_Pnt, Geom_BezierCurve, Geom_BSplineCurve, Handle(Geom_Curve)>(curve, kind);
        if (poleCurve.IsNull())
            return false;
        // An edge of a split curve (a Boolean cuts edges along one curve) spans part of it.
        const double first = curve.value(QStringLiteral("firstParameter")).toDouble();
        const double last = curve.value(QStringLiteral("lastParameter")).toDouble();
        // When last is above first the edge covers just that range; otherwise it spans the curve's
        // whole natural range.
        if (last > first) {
            BRepBuilderAPI_MakeEdge maker(poleCurve, first, last);
            if (maker.IsDone())
                out = maker.Edge();
        } else {
            BRepBuilderAPI_MakeEdge maker(poleCurve);
            if (maker.IsDone())
                out = maker.Edge();
        }
        return !out.IsNull();
    } catch (const Standard_Failure&) {
        out.Nullify();
    } catch (...) {
        out.Nullify();
    }
    // This is reached only after an exception, because every normal path returns from inside the
    // try.
    return false;
}

} // namespace ReplayCodec
} // namespace Ovra
