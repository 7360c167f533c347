#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Plane.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

// The one loop-to-wire construction behind both wire builders; a null surface means "without a
// surface" (no p-curves, no 3-D curves built before the closed test).
bool buildLoopWire(const QVariantMap& loop, const Handle(Geom_Surface)& surface, bool onSurface, TopoDS_Wire& out,
                   ReplayEdgeCache* cache, const QString& prefix)
{
    out.Nullify();
    const QVariantList coedges = loop.value(QStringLiteral("coedges")).toList();
    if (coedges.isEmpty())
        return false;
    const auto fail = [&](const char* what) {
        logTrimLoopDiagnostics(prefix + QLatin1String(what), loop);
        return false;
    };
    try {
        BRepBuilderAPI_MakeWire maker;
        for (const QVariant& entry : coedges) {
            const QVariantMap coedge = entry.toMap();
            TopoDS_Edge edge;
            if (!rebuildSharedEdge(coedge, cache, edge) || edge.IsNull())
                return fail("edge rebuild failed");
            // A p-curve that cannot be used is left out and the face projects its own; an edge
            // the surface pass refuses outright (null) refuses the face.
            if (onSurface && coedge.value(QStringLiteral("hasPcurve")).toBool())
                rebuildEdgeOnSurface(coedge, surface, edge);
            if (edge.IsNull())
                return fail("edge refused on its surface");
            if (!readFlag(coedge, "orientation", true))
                edge.Reverse();
            maker.Add(edge);
            if (maker.Error() != BRepBuilderAPI_WireDone)
                return fail("make wire failed");
        }
        if (!maker.IsDone())
            return fail("incomplete wire");
        out = maker.Wire();
        if (onSurface && !out.IsNull())
            BRepLib::BuildCurves3d(out);
        if (out.IsNull() || !BRep_Tool::IsClosed(out))
            return fail("wire not closed");
        if (!BRepCheck_Analyzer(out, Standard_True).IsValid())
            return fail("wire invalid");
        return true;
    } catch (const Standard_Failure&) {
        return fail("Standard_Failure");
    } catch (...) {
        return fail("unknown failure");
    }
}

// A loop of a face that runs against its surface, turned into the surface's own sense: the
// payload lists the coedges as the reversed face sees them, and the face is built forward on
// its surface before it is reversed.
QVariantMap loopInSurfaceSense(const QVariantMap& loop)
{
    QVariantList coedges = loop.value(QStringLiteral("coedges")).toList();
    std::reverse(coedges.begin(), coedges.end());
    for (QVariant& entry : coedges) {
        QVariantMap coedge = entry.toMap();
        coedge.insert(QStringLiteral("orientation"), !readFlag(coedge, "orientation", true));
        entry = coedge;
    }
    QVariantMap turned = loop;
    turned.insert(QStringLiteral("coedges"), coedges);
    return turned;
}

// Twice the area the loops enclose, as a vector along the normal they run counter-clockwise
// about (Newell's sum over points along every coedge, in loop order). An outer loop runs
// counter-clockwise about the face's normal and its holes the other way, so the sum points
// along the face's normal for any face that encloses an area.
gp_XYZ loopsAreaNormal(const QVariantList& loops, const gp_Pnt& origin)
{
    constexpr int kSamplesPerEdge = 16;
    gp_XYZ sum(0.0, 0.0, 0.0);
    for (const QVariant& loop : loops) {
        std::vector<gp_XYZ> points;
        for (const QVariant& entry : loop.toMap().value(QStringLiteral("coedges")).toList()) {
            const QVariantMap coedge = entry.toMap();
            TopoDS_Edge edge;
            if (!rebuildEdgeFromCurve3d(coedge, edge) || edge.IsNull() || BRep_Tool::Degenerated(edge))
                continue;
            const BRepAdaptor_Curve curve(edge);
            const bool forward =
                readFlag(coedge, "orientation", true) == (edge.Orientation() != TopAbs_REVERSED);
            const double first = curve.FirstParameter();
            const double last = curve.LastParameter();
            for (int i = 0; i < kSamplesPerEdge; ++i) {
                const double t = static_cast<double>(i) / kSamplesPerEdge;
                const double parameter = forward ? first + (last - first) * t : last - (last - first) * t;
                points.push_back(curve.Value(parameter).XYZ() - origin.XYZ());
            }
        }
        for (std::size_t i = 0; i < points.size(); ++i)
            sum += points[i].Crossed(points[(i + 1) % points.size()]);
    }
    return sum;
}

// Whether a left-handed plane was meant. A plane's payload gives its location and axis only,
// so the decoded frame's X direction is arbitrary and the written parameters say nothing; its
// p-curves are projected afresh. What the frame decides is the normal: a left-handed plane's
// normal is its axis reversed. The loops run about the face's normal, which is the surface's
// unless the face runs against it.
bool planeWasLeftHanded(const gp_Ax3& frame, const QVariantList& loops, bool sameSense)
{
    const double along = loopsAreaNormal(loops, frame.Location()).Dot(frame.Direction().XYZ());
    return (sameSense ? along : -along) < 0.0;
}

// Distances from the written 3-D points of a coedge to the points its written parameters give
// on the two frames: its end vertices, and points inside it, where the p-curve and the 3-D
// curve share their parameter (needed where every vertex lies on the frames' common X axis: a
// seam and two full circles bound the bore of a revolution).
void addFrameDistances(const QVariantMap& coedge, const Handle(Geom_Surface)& asDecoded,
                       const Handle(Geom_Surface)& asMirrored, double& decodedSum, double& mirroredSum)
{
    static const char* const keys[2][4] = {
        {"hasStartVertexPoint", "hasStartVertexUv", "startVertexPoint", "startVertexUv"},
        {"hasEndVertexPoint", "hasEndVertexUv", "endVertexPoint", "endVertexUv"}};
    const auto add = [&](const gp_Pnt2d& uv, const gp_Pnt& point) {
        decodedSum += asDecoded->Value(uv.X(), uv.Y()).Distance(point);
        mirroredSum += asMirrored->Value(uv.X(), uv.Y()).Distance(point);
    };
    for (const auto& key : keys) {
        gp_Pnt point;
        gp_Pnt2d uv;
        if (!coedge.value(QLatin1String(key[0])).toBool() || !coedge.value(QLatin1String(key[1])).toBool() ||
            !variantToPoint(coedge.value(QLatin1String(key[2])), point) ||
            !variantToUv(coedge.value(QLatin1String(key[3])), uv))
            continue;
        add(uv, point);
    }
    if (!coedge.value(QStringLiteral("hasPcurve")).toBool())
        return;
    const QVariantMap pcurveMap = coedge.value(QStringLiteral("pcurve")).toMap();
    const QVariantMap curveMap = coedge.value(QStringLiteral("curve3d")).toMap();
    // A line is decoded from its end points, not from the origin its parameters count from.
    if (kindOf(curveMap) == QLatin1String("line"))
        return;
    const double first = pcurveMap.value(QStringLiteral("firstParameter")).toDouble();
    const double last = pcurveMap.value(QStringLiteral("lastParameter")).toDouble();
    // Only a coedge whose two curves were written over one range share their parameter.
    const double scale = std::max({1.0, std::abs(first), std::abs(last)});
    if (!(first < last) ||
        std::abs(curveMap.value(QStringLiteral("firstParameter")).toDouble() - first) > 1e-9 * scale ||
        std::abs(curveMap.value(QStringLiteral("lastParameter")).toDouble() - last) > 1e-9 * scale)
        return;
    Handle(Geom2d_Curve) pcurve;
    Handle(Geom_Curve) curve;
    if (!buildPcurveFromPayload(pcurveMap, pcurve) || pcurve.IsNull() || !buildBasisCurveFromPayload(curveMap, curve) ||
        curve.IsNull())
        return;
    for (const double fraction : {0.25, 0.5, 0.75}) {
        const double t = first + (last - first) * fraction;
        add(pcurve->Value(t), curve->Value(t));
    }
}

// The payload gives an elementary surface's frame by location, axis and X direction only, so it
// is decoded right-handed. A surface on a left-handed frame (fillets make them, and so do the
// revolutions) has its Y direction the other way round: its p-curves and vertex parameters
// then lie on the mirror image, and a plane's normal is reversed. Its written points tell
// which of the two frames the payload was written in.
Handle(Geom_Surface) matchFrameHandedness(const Handle(Geom_Surface)& surface, const QVariantList& loops,
                                          bool sameSense)
{
    const Handle(Geom_ElementarySurface) elementary = Handle(Geom_ElementarySurface)::DownCast(surface);
    if (elementary.IsNull())
        return surface;
    gp_Ax3 mirroredFrame = elementary->Position();
    mirroredFrame.YReverse();
    const Handle(Geom_ElementarySurface) mirrored = Handle(Geom_ElementarySurface)::DownCast(elementary->Copy());
    mirrored->SetPosition(mirroredFrame);
    if (!Handle(Geom_Plane)::DownCast(surface).IsNull())
        return planeWasLeftHanded(elementary->Position(), loops, sameSense) ? Handle(Geom_Surface)(mirrored) : surface;
    double asDecoded = 0.0;
    double asMirrored = 0.0;
    for (const QVariant& loop : loops) {
        for (const QVariant& entry : loop.toMap().value(QStringLiteral("coedges")).toList())
            addFrameDistances(entry.toMap(), surface, mirrored, asDecoded, asMirrored);
    }
    // Points that lie where both frames agree (a torus's seams meet on its X axis) say nothing;
    // rounding then must not pick the mirror, whose p-curves run the other way.
    return asDecoded - asMirrored > kReplayTolerance ? Handle(Geom_Surface)(mirrored) : surface;
}

void healFace(TopoDS_Face& face)
{
    try {
        Handle(ShapeFix_Face) fixer = new ShapeFix_Face(face);
        fixer->FixWireMode() = 1;
        fixer->FixOrientationMode() = 1;
        fixer->FixMissingSeamMode() = 1;
        fixer->FixPeriodicDegeneratedMode() = 1;
        fixer->Perform();
        const TopoDS_Shape fixed = fixer->Face();
        if (!fixed.IsNull() && fixed.ShapeType() == TopAbs_FACE) {
            face = TopoDS::Face(fixed);
            BRepLib::BuildCurves3d(face);
        }
    } catch (const Standard_Failure&) {
    } catch (...) {
    }
}

} // namespace

bool _buildWireFromTrimLoopOnSurface(const QVariantMap& loop, const Handle(Geom_Surface)& surface, TopoDS_Wire& out,
                                     ReplayEdgeCache* cache)
{
    out.Nullify();
    if (surface.IsNull())
        return false;
    return buildLoopWire(loop, surface, true, out, cache, QStringLiteral("_buildWireFromTrimLoopOnSurface: "));
}

bool _buildWireFromTrimLoop(const QVariantMap& loop, TopoDS_Wire& out, ReplayEdgeCache* cache)
{
    return buildLoopWire(loop, Handle(Geom_Surface)(), false, out, cache, QStringLiteral("_buildWireFromTrimLoop: "));
}

bool _buildTrimmedFaceFromPayload(const QVariantMap& face, TopoDS_Face& out, ReplayEdgeCache* cache)
{
    out.Nullify();
    const QVariantMap surfaceMap = face.value(QStringLiteral("surface")).toMap();
    if (surfaceMap.isEmpty())
        return false;
    Handle(Geom_Surface) surface;
    if (!buildSurfaceFromPayload(surfaceMap, surface) || surface.IsNull())
        return false;
    const QVariantMap trim = face.value(QStringLiteral("trim")).toMap();
    const QVariantList loops = trim.value(QStringLiteral("loops")).toList();
    if (loops.isEmpty())
        return false;
    const bool sameSense = readFlag(trim, "sameSense", true);
    try {
        surface = matchFrameHandedness(surface, loops, sameSense);
    } catch (const Standard_Failure&) {
    }

    TopoDS_Wire outer;
    std::vector<TopoDS_Wire> inner;
    for (const QVariant& entry : loops) {
        const QVariantMap loop = entry.toMap();
        TopoDS_Wire wire;
        const QVariantMap built = sameSense ? loop : loopInSurfaceSense(loop);
        if (!_buildWireFromTrimLoopOnSurface(built, surface, wire, cache) || wire.IsNull()) {
            logTrimLoopDiagnostics(QStringLiteral("_buildTrimmedFaceFromPayload: loop failed"), loop);
            return false;
        }
        if (loop.value(QStringLiteral("isOuter")).toBool()) {
            if (!outer.IsNull()) {
                logTrimLoopDiagnostics(QStringLiteral("_buildTrimmedFaceFromPayload: duplicate outer loop"), loop);
                return false;
            }
            outer = wire;
        } else {
            inner.push_back(wire);
        }
    }
    if (outer.IsNull()) {
        if (inner.size() != 1)
            return false;
        outer = inner.front();
        inner.clear();
    }

    // A plane's box was written in the original plane's frame, which the payload does not keep.
    const bool plane = !Handle(Geom_Plane)::DownCast(surface).IsNull();
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    const bool hasBox = !plane && (readUvBox(trim, uMin, uMax, vMin, vMax) ||
                                   readUvBox(surfaceMap, uMin, uMax, vMin, vMax));

    std::unique_ptr<BRepBuilderAPI_MakeFace> maker;
    try {
        maker = std::make_unique<BRepBuilderAPI_MakeFace>(surface, outer, Standard_True);
        if (!maker->IsDone() || maker->Face().IsNull())
            maker.reset();
    } catch (const Standard_Failure&) {
        maker.reset();
    } catch (...) {
        maker.reset();
    }
    if (!maker) {
        if (!hasBox)
            return false;
        maker = std::make_unique<BRepBuilderAPI_MakeFace>(surface, uMin, uMax, vMin, vMax, kReplayTolerance);
        if (!maker->IsDone())
            return false;
        maker->Add(outer);
    }
    for (const TopoDS_Wire& wire : inner)
        maker->Add(wire);
    if (!maker->IsDone() || maker->Face().IsNull())
        return false;
    const TopoDS_Face made = maker->Face();
    out = made;
    if (!sameSense)
        out.Reverse();

    BRepLib::BuildCurves3d(out);
    if (!BRepCheck_Analyzer(out, Standard_True).IsValid())
        healFace(out);
    return !out.IsNull();
}

TopoDS_Wire shapeToWire(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TopoDS_Wire();
    if (shape.ShapeType() == TopAbs_WIRE)
        return TopoDS::Wire(shape);
    if (shape.ShapeType() == TopAbs_EDGE) {
        BRepBuilderAPI_MakeWire maker(TopoDS::Edge(shape));
        if (maker.IsDone())
            return maker.Wire();
    } else if (shape.ShapeType() == TopAbs_FACE) {
        const TopoDS_Wire outer = BRepTools::OuterWire(TopoDS::Face(shape));
        if (!outer.IsNull())
            return outer;
        TopExp_Explorer wires(shape, TopAbs_WIRE);
        if (wires.More())
            return TopoDS::Wire(wires.Current());
    }
    BRepBuilderAPI_MakeWire maker;
    for (TopExp_Explorer edges(shape, TopAbs_EDGE); edges.More(); edges.Next())
        maker.Add(TopoDS::Edge(edges.Current()));
    if (maker.IsDone())
        return maker.Wire();
    return TopoDS_Wire();
}

} // namespace ReplayCodec
} // namespace Ovra
