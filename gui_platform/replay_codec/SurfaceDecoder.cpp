/*
 * Decodes a surface payload map into a kernel surface. buildSurfaceFromPayload reads the kind and
 * the flat analyticParameters list, then sends swept kinds to makeSwept (which also decodes a
 * nested basis curve), B-spline and Bezier kinds to makeGrid (which reads a row-major pole grid,
 * optional weights, knots and multiplicities), and every other kind to makeAnalytic. makeAnalytic
 * reads a location at p[0..2] and an axis at p[3..5], with radii and angles after them. Any
 * exception the kernel throws becomes a null handle and a false result, so callers only ever see
 * success or a null surface.
 */
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

// Placement from location and axis, with the X direction at p[6..8] when the long layout is
// given and that direction is usable.
gp_Ax3 axisPlacement(const std::vector<double>& p, bool longLayout)
{
    // Without the long layout, or when the X direction cannot be used, the placement is built from
    // location and axis alone, and the kernel chooses the X direction.
    if (longLayout && usable(xyzAt(p, 6)))
        return gp_Ax3(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)), gp_Dir(xyzAt(p, 6)));
    return gp_Ax3(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)));
}

// In the short layout the scalars start at p[6]. The long layout inserts an X direction at p[6..8]
// and moves the scalars to p[9] onward. For example, a cylinder with 7 values takes its radius
// from p[6], and one with 10 values takes it from p[9]. An unknown kind, too few values or an
// unusable axis gives null.
Handle(Geom_Surface) makeAnalytic(const QString& kind, const std::vector<double>& p)
{
    const std::size_t n = p.size();
    if (kind == QLatin1String("plane")) {
        if (n < 6 || !usable(xyzAt(p, 3)))
            return nullptr;
        return new Geom_Plane(gp_Ax3(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3))));
    }
    if (kind == QLatin1String("cylinder_surface")) {
        if (n < 7 || !usable(xyzAt(p, 3)))
            return nullptr;
        const bool longLayout = n >= 10;
        return new Geom_CylindricalSurface(axisPlacement(p, longLayout), longLayout ? p[9] : p[6]);
    }
    if (kind == QLatin1String("cone_surface")) {
        if (n < 8 || !usable(xyzAt(p, 3)))
            return nullptr;
        const bool longLayout = n >= 11;
        const double radius = longLayout ? p[9] : p[6];
        const double angle = longLayout ? p[10] : p[7];
        // The payload stores the radius before the angle in both layouts, but the conical surface
        // constructor takes the semi-angle first.
        return new Geom_ConicalSurface(axisPlacement(p, longLayout), angle, radius);
    }
    if (kind == QLatin1String("sphere")) {
        if (n < 4)
            return nullptr;
        // A sphere has three layouts. With 4 to 6 values it is a centre plus the radius p[3] on a
        // fixed Z axis. With 7 to 9 values it adds an axis and takes its radius from p[6]. With 10
        // or more it also adds an X direction and takes its radius from p[9].
        if (n < 7)
            return new Geom_SphericalSurface(gp_Ax3(gp_Pnt(xyzAt(p, 0)), gp_Dir(0.0, 0.0, 1.0)), p[3]);
        if (!usable(xyzAt(p, 3)))
            return nullptr;
        if (n < 10)
            return new Geom_SphericalSurface(gp_Ax3(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3))), p[6]);
        if (!usable(xyzAt(p, 6)))
            return nullptr;
        return new Geom_SphericalSurface(axisPlacement(p, true), p[9]);
    }
    if (kind == QLatin1String("torus_surface")) {
        if (n < 8 || !usable(xyzAt(p, 3)))
            return nullptr;
        const bool longLayout = n >= 11;
        // Both radii are passed in payload order: p[6] and p[7] in the short layout, p[9] and
        // p[10] in the long one.
        return new Geom_ToroidalSurface(axisPlacement(p, longLayout), longLayout ? p[9] : p[6],
                                        longLayout ? p[10] : p[7]);
    }
    return nullptr;
}

// An extrusion needs only a direction at p[0..2]. A revolution needs an axis point at p[0..2] and
// a direction at p[3..5]. Either kind fails when the nested basisCurve map cannot be built.
Handle(Geom_Surface) makeSwept(const QString& kind, const std::vector<double>& p, const QVariantMap& surface)
{
    const bool extrusion = kind == QLatin1String("surface_of_extrusion");
    if (p.size() < (extrusion ? 3u : 6u))
        return nullptr;
    Handle(Geom_Curve) basis;
    if (!buildBasisCurveFromPayload(surface.value(QStringLiteral("basisCurve")).toMap(), basis) || basis.IsNull())
        return nullptr;
    if (extrusion) {
        if (!usable(xyzAt(p, 0)))
            return nullptr;
        return new Geom_SurfaceOfLinearExtrusion(basis, gp_Dir(xyzAt(p, 0)));
    }
    if (!usable(xyzAt(p, 3)))
        return nullptr;
    return new Geom_SurfaceOfRevolution(basis, gp_Ax1(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3))));
}

// The array is 1-based, as the kernel expects. An empty list returns false, which makes makeGrid
// reject the whole surface.
bool fillArray(const QVariantList& list, TColStd_Array1OfReal& out)
{
    if (list.isEmpty())
        return false;
    out.Resize(1, static_cast<int>(list.size()), false);
    for (int i = 0; i < list.size(); ++i)
        out.SetValue(i + 1, list.at(i).toDouble());
    return true;
}

// The same as the real-valued overload, but it also copies the integers into values so the
// periodicity test can read them as a plain vector.
bool fillArray(const QVariantList& list, TColStd_Array1OfInteger& out, std::vector<int>& values)
{
    if (list.isEmpty())
        return false;
    out.Resize(1, static_cast<int>(list.size()), false);
    values.reserve(static_cast<std::size_t>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        out.SetValue(i + 1, list.at(i).toInt());
        values.push_back(list.at(i).toInt());
    }
    return true;
}

Handle(Geom_Surface) makeGrid(const QString& kind, const QVariantMap& surface)
{
    const int rows = surface.value(QStringLiteral("poleRows")).toInt();
    const int cols = surface.value(QStringLiteral("poleCols")).toInt();
    const QVariantList points = surface.value(QStringLiteral("controlPoints")).toList();
    // The grid is never sized beyond the points actually given.
    const long long count = static_cast<long long>(rows) * static_cast<long long>(cols);
    // The product is computed in 64 bits so that two large counts cannot wrap into a small or
    // negative number that would pass the size check. Extra points beyond rows times cols are
    // ignored.
    if (rows <= 0 || cols <= 0 || count > static_cast<long long>(points.size()))
        return nullptr;
    TColgp_Array2OfPnt poles(1, rows, 1, cols);
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= cols; ++j) {
            gp_Pnt pole;
            // Poles are stored row-major: pole (i, j) is list entry (i-1)*cols + (j-1). With cols
            // = 4, pole (2, 3) is entry 6. Any unreadable point rejects the surface.
            if (!variantToPoint(points.at(static_cast<qsizetype>(i - 1) * cols + (j - 1)), pole))
                return nullptr;
            poles.SetValue(i, j, pole);
        }
    }
    const QVariantList weightList = surface.value(QStringLiteral("weights")).toList();
    // Weights are used only when their count equals rows times cols exactly. Otherwise the surface
    // is built non-rational, and the weights array is left 1 by 1 and never passed on.
    const bool rational = weightList.size() == count;
    TColStd_Array2OfReal weights(1, rational ? rows : 1, 1, rational ? cols : 1);
    if (rational) {
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j)
                weights.SetValue(i, j, weightList.at(static_cast<qsizetype>(i - 1) * cols + (j - 1)).toDouble());
    }
    if (kind == QLatin1String("bezier_surface")) {
        if (rational)
            return new Geom_BezierSurface(poles, weights);
        return new Geom_BezierSurface(poles);
    }
    // The knot and multiplicity arrays are created at size 1 so they exist; fillArray then resizes
    // each one to its list.
    TColStd_Array1OfReal uKnots(1, 1);
    TColStd_Array1OfReal vKnots(1, 1);
    TColStd_Array1OfInteger uMults(1, 1);
    TColStd_Array1OfInteger vMults(1, 1);
    std::vector<int> uMultValues;
    std::vector<int> vMultValues;
    if (!fillArray(surface.value(QStringLiteral("uKnots")).toList(), uKnots) ||
        !fillArray(surface.value(QStringLiteral("vKnots")).toList(), vKnots) ||
        !fillArray(surface.value(QStringLiteral("uMultiplicities")).toList(), uMults, uMultValues) ||
        !fillArray(surface.value(QStringLiteral("vMultiplicities")).toList(), vMults, vMultValues))
        return nullptr;
    const QVariant degreeVValue = surface.value(QStringLiteral("degreeV"));
    const QVariant degreeUValue = surface.value(QStringLiteral("degreeU"));
    // A missing degree key defaults to 3.
    const int degreeV = degreeVValue.isValid() ? degreeVValue.toInt() : 3;
    const int degreeU = degreeUValue.isValid() ? degreeUValue.toInt() : 3;
    // Periodicity is decided separately for each direction, from that direction's multiplicities,
    // its pole count (rows for U, columns for V) and its degree.
    const bool uPeriodic = knotsFitOnlyPeriodic(uMultValues, rows, degreeU);
    const bool vPeriodic = knotsFitOnlyPeriodic(vMultValues, cols, degreeV);
    if (rational)
        return new Geom_BSplineSurface(poles, weights, uKnots, vKnots, uMults, vMults, degreeU, degreeV, uPeriodic,
                                       vPeriodic);
    return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, degreeU, degreeV, uPeriodic, vPeriodic);
}

} // namespace

bool buildSurfaceFromPayload(const QVariantMap& surface, Handle(Geom_Surface)& out)
{
    // out is cleared first, so every failure path, including an empty kind, leaves a null handle.
    out.Nullify();
    const QString kind = kindOf(surface);
    if (kind.isEmpty())
        return false;
    try {
        const std::vector<double> p =
            variantListToDoubles(surface.value(QStringLiteral("analyticParameters")).toList());
        if (kind == QLatin1String("surface_of_extrusion") || kind == QLatin1String("surface_of_revolution"))
            out = makeSwept(kind, p, surface);
        else if (kind == QLatin1String("b_spline_surface") || kind == QLatin1String("bezier_surface"))
            out = makeGrid(kind, surface);
        else
            out = makeAnalytic(kind, p);
    } catch (const Standard_Failure&) {
        // Kernel constructors throw on inconsistent input, such as knots that do not fit the
        // poles. Catching here turns a bad payload into a false result instead of letting the
        // exception unwind into the caller.
        out.Nullify();
    } catch (...) {
        out.Nullify();
    }
    return !out.IsNull();
}

} // namespace ReplayCodec
} // namespace Ovra
