/*
 * Recognizes face payloads that make up the whole boundary of a sphere, torus, cylinder or cone,
 * and builds that primitive solid; it also builds revolve axes.
 * buildPrimitiveSolidFromFacePayloads sorts faces by surface kind and rebuilds plane faces as
 * caps. A lone sphere or torus face, or one lateral cylinder or cone surface with exactly two caps
 * and nothing else, selects a primitive. Its height comes from the cap centroids projected on the
 * axis. Each candidate must pass boundedByExactly, which compares the summed face areas with the
 * primitive's area; on any failure out is null and false is returned.
 */
#include "FaceFallback.h"
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

gp_Ax2 toAx2(const gp_Ax3& placement)
{
    // The primitive makers take gp_Ax2, so the location, main direction and X direction are
    // carried over.
    return gp_Ax2(placement.Location(), placement.Direction(), placement.XDirection());
}

std::vector<double> analyticOf(const QVariantMap& surface)
{
    return variantListToDoubles(surface.value(QStringLiteral("analyticParameters")).toList());
}

// Analytic values of one surface written twice agree to the last digits; areas of the same
// boundary computed face by face and on the primitive agree far below a modelling tolerance.
constexpr double kSameValue = 1e-9;
constexpr double kAreaAgreement = 1e-6;

// Sphere rule; false to go on with the next rule, with "decided" telling a final answer.
bool makeSphere(const QVariantMap& surface, bool& decided, TopoDS_Shape& out)
{
    // Fewer than four values leave decided false, so the caller goes on to its next rule.
    const std::vector<double> p = analyticOf(surface);
    const std::size_t n = p.size();
    if (n < 4)
        return false;
    // From here on a false return is final for the sphere rule.
    decided = true;
    // Layouts by count: 4 values give centre and radius around the z axis; 7 give centre, axis and
    // radius; 10 give centre, axis, X direction and radius. Counts of 8 or 9 are read with the
    // 7-value layout, so n = 8 takes its radius from p[6].
    gp_Ax3 placement(gp_Pnt(xyzAt(p, 0)), gp_Dir(0.0, 0.0, 1.0));
    double radius = p[3];
    if (n >= 7) {
        if (!usable(xyzAt(p, 3)))
            return false;
        placement = gp_Ax3(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)));
        radius = p[6];
    }
    if (n >= 10) {
        if (!usable(xyzAt(p, 6)))
            return false;
        placement = gp_Ax3(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)), gp_Dir(xyzAt(p, 6)));
        radius = p[9];
    }
    out = BRepPrimAPI_MakeSphere(toAx2(placement), radius).Shape();
    return !out.IsNull();
}

bool makeTorus(const QVariantMap& surface, bool& decided, TopoDS_Shape& out)
{
    const std::vector<double> p = analyticOf(surface);
    const std::size_t n = p.size();
    // The torus needs centre, axis, major and minor radius: eight values. With eleven or more, an
    // X direction sits at index 6 and the radii move to 9 and 10.
    if (n < 8)
        return false;
    decided = true;
    if (!usable(xyzAt(p, 3)))
        return false;
    gp_Ax3 placement(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)));
    double major = p[6];
    double minor = p[7];
    if (n >= 11) {
        // An X direction that fails usable keeps the axis-only placement, while the radii are
        // still read from 9 and 10.
        if (usable(xyzAt(p, 6)))
            placement = gp_Ax3(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)), gp_Dir(xyzAt(p, 6)));
        major = p[9];
        minor = p[10];
    }
    out = BRepPrimAPI_MakeTorus(toAx2(placement), major, minor).Shape();
    return !out.IsNull();
}

bool makeCylinderOrCone(const QVariantMap& surface, const std::vector<TopoDS_Face>& caps, TopoDS_Shape& out)
{
    const QString kind = kindOf(surface);
    gp_Ax3 placement(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0), gp_Dir(1.0, 0.0, 0.0));
    int radiusIndex = -1;
    int angleIndex = -1;
    if (!parseCylinderOrConeParameters(surface, kind, placement, radiusIndex, angleIndex))
        return false;
    const gp_XYZ axis = placement.Direction().XYZ();
    std::vector<double> heights;
    heights.reserve(caps.size());
    for (const TopoDS_Face& cap : caps) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(cap, props);
        // Each cap's height is the signed distance of its centre of mass from the placement
        // location, measured along the axis.
        heights.push_back((props.CentreOfMass().XYZ() - placement.Location().XYZ()).Dot(axis));
    }
    std::sort(heights.begin(), heights.end());
    const double hMin = heights.front();
    const double hMax = heights.back();
    // Example: caps at heights 2 and 7 give a base moved 2 along the axis and a height of 5. Caps
    // on one level (height 1e-7 or less) are rejected.
    const double height = hMax - hMin;
    if (height <= 1e-7)
        return false;
    const gp_Ax2 base(gp_Pnt(placement.Location().XYZ() + axis * hMin), placement.Direction(),
                      placement.XDirection());
    const std::vector<double> p = analyticOf(surface);
    const int n = static_cast<int>(p.size());
    // Each index is checked against the value count before it is read.
    if (kind == QLatin1String("cylinder_surface") && radiusIndex >= 0 && radiusIndex < n) {
        out = BRepPrimAPI_MakeCylinder(base, p[static_cast<std::size_t>(radiusIndex)], height).Shape();
    } else if (kind == QLatin1String("cone_surface") && radiusIndex >= 0 && radiusIndex < n && angleIndex >= 0 &&
               angleIndex < n) {
        const double r0 = p[static_cast<std::size_t>(radiusIndex)];
        const double a = p[static_cast<std::size_t>(angleIndex)];
        // The cone radius at a cap is r0 + h·tan(a). For example, r0 = 1, a = 45°, hMin = 0 and
        // hMax = 2 give r1 = 1 and r2 = 3; abs keeps both radii non-negative.
        const double r1 = std::abs(r0 + hMin * std::tan(a));
        const double r2 = std::abs(r0 + hMax * std::tan(a));
        out = BRepPrimAPI_MakeCone(base, r1, r2, height).Shape();
    } else {
        return false;
    }
    return !out.IsNull();
}

bool fail(TopoDS_Shape& out)
{
    out.Nullify();
    return false;
}

// Two lateral payloads describe one surface when their kinds and analytic values agree (a
// periodic face split at its seam comes as several payloads of the same surface).
bool sameSurface(const QVariantMap& a, const QVariantMap& b)
{
    if (kindOf(a) != kindOf(b))
        return false;
    const std::vector<double> p = analyticOf(a);
    const std::vector<double> q = analyticOf(b);
    if (p.size() != q.size())
        return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The tolerance is relative and never smaller than 1e-9 absolute. For example, 1000 and
        // 1000.0000005 differ by 5e-7, which is within 1e-6, so they agree. A NaN fails because of
        // the negated comparison.
        if (!(std::abs(p[i] - q[i]) <= kSameValue * std::max(1.0, std::abs(p[i]))))
            return false;
    }
    return true;
}

double areaOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    // Mass of the surface properties is the total area of the shape's faces.
    return props.Mass();
}

// The primitive stands for the faces only when the faces cover its whole boundary: their areas
// add up to the primitive's. A partial sphere, or caps that are not the whole section, differ.
// The primitive is dropped (and false returned) otherwise.
bool boundedByExactly(const QVariantList& faces, TopoDS_Shape& primitive)
{
    if (primitive.IsNull())
        return false;
    double covered = 0.0;
    for (const QVariant& entry : faces) {
        TopoDS_Face face;
        // Any face that cannot be rebuilt drops the primitive.
        if (!rebuildFaceWithFallback(entry.toMap(), face, nullptr))
            return fail(primitive);
        covered += areaOf(face);
    }
    const double whole = areaOf(primitive);
    // A primitive whose area is zero or NaN is rejected as well as one whose area differs by more
    // than 1e-6 relative from the faces' sum.
    if (!(whole > 0.0) || !(std::abs(covered - whole) <= kAreaAgreement * whole))
        return fail(primitive);
    return true;
}

} // namespace

// Layouts: a cylinder has centre (0–2), axis (3–5) and radius 6; a cone adds its angle at 7. With
// 10 or 11 values, an X direction takes 6–8, the radius moves to 9 and the cone angle to 10.
// Outputs are written only on success.
bool parseCylinderOrConeParameters(const QVariantMap& surface, const QString& kind, gp_Ax3& placement,
                                   int& radiusIndex, int& angleIndex)
{
    if (kindOf(surface) != kind)
        return false;
    const std::vector<double> p = analyticOf(surface);
    const std::size_t n = p.size();
    const bool cylinder = kind == QLatin1String("cylinder_surface");
    if (!cylinder && kind != QLatin1String("cone_surface"))
        return false;
    if (n < (cylinder ? 7u : 8u) || !usable(xyzAt(p, 3)))
        return false;
    gp_Ax3 parsed(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)));
    int radius = 6;
    int angle = cylinder ? -1 : 7;
    if (n >= (cylinder ? 10u : 11u)) {
        // An X direction that fails usable keeps the axis-only placement, but the radius and angle
        // indices still move to the longer layout.
        if (usable(xyzAt(p, 6))) {
            try {
                // Building a gp_Ax3 throws when the X direction is parallel to the axis; that
                // throw ends the parse with false.
                parsed = gp_Ax3(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)), gp_Dir(xyzAt(p, 6)));
            } catch (const Standard_Failure&) {
                return false;
            }
        }
        radius = 9;
        angle = cylinder ? -1 : 10;
    }
    placement = parsed;
    radiusIndex = radius;
    angleIndex = angle;
    return true;
}

bool buildPrimitiveSolidFromFacePayloads(const QVariantList& faces, TopoDS_Shape& out)
{
    out.Nullify();
    if (faces.isEmpty())
        return false;
    try {
        QVariantMap sphere;
        QVariantMap torus;
        QVariantMap cylinderOrCone;
        bool seenSphere = false;
        bool seenTorus = false;
        bool seenCylinderOrCone = false;
        bool lateralAllAlike = true;
        bool otherKind = false;
        std::vector<TopoDS_Face> caps;
        for (const QVariant& entry : faces) {
            // When several sphere or torus payloads appear, the last one is kept. Only the first
            // lateral surface is kept, and later ones are compared with it.
            const QVariantMap face = entry.toMap();
            const QVariantMap surface = face.value(QStringLiteral("surface")).toMap();
            const QString kind = kindOf(surface);
            if (kind == QLatin1String("sphere")) {
                sphere = surface;
                seenSphere = true;
            } else if (kind == QLatin1String("torus_surface")) {
                torus = surface;
                seenTorus = true;
            } else if (kind == QLatin1String("cylinder_surface") || kind == QLatin1String("cone_surface")) {
                if (!seenCylinderOrCone) {
                    cylinderOrCone = surface;
                    seenCylinderOrCone = true;
                } else if (!sameSurface(cylinderOrCone, surface)) {
                    lateralAllAlike = false;
                }
            } else if (kind == QLatin1String("plane")) {
                TopoDS_Face cap;
                // A plane face that cannot be rebuilt ends recognition with false; out is already
                // null.
                if (!rebuildFaceWithFallback(face, cap, nullptr))
                    return false;
                caps.push_back(cap);
            } else {
                otherKind = true;
            }
        }
        bool decided = false;
        // The sphere and torus rules apply only to a single face. A sphere rule that does not
        // decide falls through to the later checks.
        if (seenSphere && faces.size() == 1) {
            const bool made = makeSphere(sphere, decided, out);
            if (decided)
                return made && boundedByExactly(faces, out);
        }
        if (seenTorus && faces.size() == 1) {
            const bool made = makeTorus(torus, decided, out);
            if (decided)
                return made && boundedByExactly(faces, out);
        }
        if (seenCylinderOrCone && caps.size() >= 2) {
            // A cylinder or cone is its one lateral surface between two caps and nothing else: a
            // plate with a hole or a filleted block also has a cylinder and planes among its faces.
            if (otherKind || seenSphere || seenTorus || !lateralAllAlike || caps.size() != 2)
                return fail(out);
            return makeCylinderOrCone(cylinderOrCone, caps, out) && boundedByExactly(faces, out);
        }
    } catch (const Standard_Failure&) {
    } catch (...) {
    }
    // Every case not accepted above, including an exception, ends with out null.
    return fail(out);
}

bool buildRevolveAxisFromFacePayloads(const QVariantList& faces, TopoDS_Shape& out)
{
    // For each face, the axis is an edge through the analytic point along the analytic direction.
    // Without a usable direction, the face's wire compound is put instead.
    return buildCompoundOfPayloads(faces, out, [](const QVariantMap& face, const auto& put) {
        const QVariantList p =
            face.value(QStringLiteral("surface")).toMap().value(QStringLiteral("analyticParameters")).toList();
        if (p.size() >= 6) {
            const gp_XYZ d(p.at(3).toDouble(), p.at(4).toDouble(), p.at(5).toDouble());
            // A direction whose squared length is not above kSmallestNormal is not normalized and
            // goes to the wire fallback.
            if (d.SquareModulus() > kSmallestNormal) {
                const gp_XYZ unit = d.Normalized();
                const gp_XYZ point(p.at(0).toDouble(), p.at(1).toDouble(), p.at(2).toDouble());
                // The edge runs 500 units to each side of the point: a segment 1000 long centred
                // on it.
                BRepBuilderAPI_MakeEdge maker(gp_Pnt(point - unit * 500.0), gp_Pnt(point + unit * 500.0));
                if (maker.IsDone() && !maker.Edge().IsNull()) {
                    put(maker.Edge());
                    return true;
                }
            }
        }
        TopoDS_Shape wires;
        // The fallback wraps this single face in a one-element list for the wire builder.
        if (!buildWireCompoundFromPayloads(QVariantList{face}, wires) || wires.IsNull())
            return false;
        put(wires);
        return true;
    });
}

} // namespace ReplayCodec
} // namespace Ovra
