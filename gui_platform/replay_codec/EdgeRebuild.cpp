#include "ConicLayout.h"
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <QDebug>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

// applyDegeneratedFlag, then finishRebuiltEdge.
void completeEdge(const QVariantMap& coedge, TopoDS_Edge& edge)
{
    applyDegeneratedFlag(coedge, edge);
    finishRebuiltEdge(edge);
}

// The circle or ellipse of a "curve3d" map between its end vertices; false to fall back.
bool makeConicBetween(const QVariantMap& curve, bool circle, const gp_Pnt& p0, const gp_Pnt& p1, TopoDS_Edge& out)
{
    const std::vector<double> p = variantListToDoubles(curve.value(QStringLiteral("analyticParameters")).toList());
    ConicEdgeLayout layout;
    if (!readConicEdgeLayout(p, circle, layout))
        return false;
    const TopoDS_Vertex v0 = BRepBuilderAPI_MakeVertex(p0).Vertex();
    const TopoDS_Vertex v1 = BRepBuilderAPI_MakeVertex(p1).Vertex();
    BRepBuilderAPI_MakeEdge withVertices(layout.curve, v0, v1, layout.first, layout.last);
    if (withVertices.IsDone()) {
        out = withVertices.Edge();
        return true;
    }
    BRepBuilderAPI_MakeEdge alone(layout.curve, layout.first, layout.last);
    if (alone.IsDone()) {
        out = alone.Edge();
        return true;
    }
    return false;
}

enum class Attempt { Made, Fallback, Failed };

Attempt tryByKind(const QVariantMap& coedge, const QVariantMap& curve, const gp_Pnt& p0, const gp_Pnt& p1,
                  TopoDS_Edge& out)
{
    const QString kind = kindOf(curve);
    try {
        if (kind == QLatin1String("line")) {
            BRepBuilderAPI_MakeEdge maker(p0, p1);
            if (!maker.IsDone())
                return Attempt::Fallback;
            out = maker.Edge();
            completeEdge(coedge, out);
            return out.IsNull() ? Attempt::Failed : Attempt::Made;
        }
        if (kind == QLatin1String("circle") || kind == QLatin1String("ellipse")) {
            if (!makeConicBetween(curve, kind == QLatin1String("circle"), p0, p1, out))
                return Attempt::Fallback;
            completeEdge(coedge, out);
            return out.IsNull() ? Attempt::Failed : Attempt::Made;
        }
        if (kind == QLatin1String("bezier_curve") || kind == QLatin1String("b_spline_curve")) {
            TopoDS_Edge made;
            if (!buildCurve3dFromPayload(curve, made) || made.IsNull())
                return Attempt::Fallback;
            out = made;
            completeEdge(coedge, out);
            return out.IsNull() ? Attempt::Failed : Attempt::Made;
        }
    } catch (const Standard_Failure&) {
        out.Nullify();
        return Attempt::Failed;
    } catch (...) {
        out.Nullify();
        return Attempt::Failed;
    }
    return Attempt::Fallback;
}

// The edge's p-curve on a plane: the projection of its 3-D curve, exact in the plane. The
// payload's plane carries no X direction, so its p-curves, written in the original frame,
// would lie turned.
bool projectOntoPlane(const Handle(Geom_Plane)& plane, const QVariantMap& coedge, TopoDS_Edge& edge)
{
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, plane, kReplayTolerance);
    BRepLib::BuildPCurveForEdgeOnPlane(edge, face);
    completeEdge(coedge, edge);
    return !edge.IsNull();
}

// Whether a range runs past one period of a periodic curve by more than the kernel's parameter
// confusion. No edge turns more than once; with such a range, the kernel's same-parameter pass
// on a p-curve that does not follow the edge asks for gigabytes or throws.
template <typename Curve>
bool runsPastOnePeriod(const Curve& curve, double first, double last)
{
    return !curve.IsNull() && curve->IsPeriodic() && last - first > curve->Period() + Precision::PConfusion();
}

bool anyCurveRunsPastOnePeriod(const TopoDS_Edge& edge)
{
    double first = 0.0;
    double last = 0.0;
    if (runsPastOnePeriod(BRep_Tool::Curve(edge, first, last), first, last))
        return true;
    Handle(Geom2d_Curve) pcurve;
    Handle(Geom_Surface) surface;
    TopLoc_Location location;
    for (int index = 1;; ++index) {
        BRep_Tool::CurveOnSurface(edge, pcurve, surface, location, first, last, index);
        if (pcurve.IsNull())
            return false;
        if (runsPastOnePeriod(pcurve, first, last))
            return true;
    }
}

// Whether the edge already carries the two p-curves of a seam on this surface.
bool hasSeamOn(const TopoDS_Edge& edge, const Handle(Geom_Surface)& surface)
{
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, surface, kReplayTolerance);
    return BRep_Tool::IsClosed(edge, face);
}

} // namespace

void applyDegeneratedFlag(const QVariantMap& coedge, TopoDS_Edge& edge)
{
    if (edge.IsNull())
        return;
    if (coedge.value(QStringLiteral("isDegenerated")).toBool())
        BRep_Builder().Degenerated(edge, Standard_True);
}

void finishRebuiltEdge(TopoDS_Edge& edge)
{
    if (edge.IsNull())
        return;
    try {
        if (anyCurveRunsPastOnePeriod(edge)) {
            qDebug() << "finishRebuiltEdge: a curve of the edge runs past one period; the edge is refused";
            edge.Nullify();
            return;
        }
        BRepLib::BuildCurve3d(edge, 1e-7, GeomAbs_C1, 14, 0);
        // The shape form: the edge form skips an edge already flagged same-parameter and would
        // leave a p-curve range beside a different 3-D range.
        BRepLib::SameParameter(edge, 1e-7, Standard_True);
    } catch (const Standard_Failure&) {
    } catch (...) {
    }
}

bool buildDegeneratedEdgeFromPayload(const QVariantMap& coedge, TopoDS_Edge& out)
{
    out.Nullify();
    if (!coedge.value(QStringLiteral("isDegenerated")).toBool())
        return false;
    gp_Pnt start;
    gp_Pnt end;
    if (!readEdgeEndPoints(coedge, start, end))
        return false;
    try {
        const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(start).Vertex();
        if (vertex.IsNull())
            return false;
        BRep_Builder builder;
        builder.MakeEdge(out);
        if (out.IsNull())
            return false;
        // One vertex at both ends: forward as the start, reversed as the end, so that the edge
        // has two ends to connect in a wire.
        builder.Add(out, vertex);
        builder.Add(out, vertex.Reversed());
        builder.Degenerated(out, Standard_True);
        builder.SameParameter(out, Standard_True);
        return true;
    } catch (const Standard_Failure&) {
    } catch (...) {
    }
    out.Nullify();
    return false;
}

bool rebuildEdgeFromCurve3d(const QVariantMap& coedge, TopoDS_Edge& out)
{
    out.Nullify();
    const QVariantMap curve = coedge.value(QStringLiteral("curve3d")).toMap();
    if (curve.isEmpty())
        return buildDegeneratedEdgeFromPayload(coedge, out);
    gp_Pnt p0;
    gp_Pnt p1;
    if (readEdgeEndPoints(coedge, p0, p1)) {
        switch (tryByKind(coedge, curve, p0, p1, out)) {
        case Attempt::Made: return true;
        case Attempt::Failed: out.Nullify(); return false;
        case Attempt::Fallback: break;
        }
    }
    out.Nullify();
    if (buildCurve3dFromPayload(curve, out)) {
        completeEdge(coedge, out);
        return !out.IsNull();
    }
    return buildDegeneratedEdgeFromPayload(coedge, out);
}

bool rebuildEdgeOnSurface(const QVariantMap& coedge, const Handle(Geom_Surface)& surface, TopoDS_Edge& edge)
{
    if (surface.IsNull() || edge.IsNull())
        return false;
    const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
    if (!plane.IsNull()) {
        try {
            return projectOntoPlane(plane, coedge, edge);
        } catch (const Standard_Failure&) {
            return false;
        } catch (...) {
            return false;
        }
    }
    const QVariantMap pcurveMap = coedge.value(QStringLiteral("pcurve")).toMap();
    const double first = pcurveMap.value(QStringLiteral("firstParameter")).toDouble();
    const double last = pcurveMap.value(QStringLiteral("lastParameter")).toDouble();
    // A written range runs forward. An empty or backward one (an end lost or damaged) is left
    // out with its p-curve, and the face projects its own: flagged as the edge's range, it sent
    // the kernel's same-parameter pass into minutes of approximation.
    if (!(first < last)) {
        qDebug() << "rebuildEdgeOnSurface: the p-curve range does not run forward; the p-curve is left out";
        return false;
    }
    Handle(Geom2d_Curve) pcurve;
    if (!buildPcurveFromPayload(pcurveMap, pcurve) || pcurve.IsNull())
        return false;
    // Refused before the edge takes the p-curve: the edge may be shared through the edge cache
    // with other coedges, which must not find it carrying the damaged range.
    if (runsPastOnePeriod(pcurve, first, last)) {
        qDebug() << "rebuildEdgeOnSurface: the p-curve range runs past one period; the edge is refused";
        edge.Nullify();
        return false;
    }
    Handle(Geom2d_Curve) secondary;
    if (coedge.value(QStringLiteral("hasSecondaryPcurve")).toBool()) {
        if (!buildPcurveFromPayload(coedge.value(QStringLiteral("secondaryPcurve")).toMap(), secondary))
            secondary.Nullify();
    }
    gp_Pnt2d startUv;
    gp_Pnt2d endUv;
    const bool hasStartUv = coedge.value(QStringLiteral("hasStartVertexUv")).toBool() &&
                            variantToUv(coedge.value(QStringLiteral("startVertexUv")), startUv);
    const bool hasEndUv = coedge.value(QStringLiteral("hasEndVertexUv")).toBool() &&
                          variantToUv(coedge.value(QStringLiteral("endVertexUv")), endUv);
    try {
        const TopLoc_Location identity;
        BRep_Builder builder;
        if (!secondary.IsNull()) {
            // "pcurve" is the curve of this coedge's own use of the seam. The coedge that uses
            // the edge forward stores both curves in the kernel's order; the reversed one stores
            // them swapped only when its partner has not done so yet.
            if (readFlag(coedge, "orientation", true))
                builder.UpdateEdge(edge, pcurve, secondary, surface, identity, kReplayTolerance);
            else if (!hasSeamOn(edge, surface))
                builder.UpdateEdge(edge, secondary, pcurve, surface, identity, kReplayTolerance);
        } else {
            builder.UpdateEdge(edge, pcurve, surface, identity, kReplayTolerance);
        }
        builder.Range(edge, surface, identity, first, last);
        builder.SameRange(edge, Standard_True);
        builder.SameParameter(edge, Standard_True);
        if (hasStartUv && hasEndUv)
            BRep_Tool::SetUVPoints(edge, surface, identity, startUv, endUv);
        completeEdge(coedge, edge);
    } catch (const Standard_Failure&) {
        return false;
    } catch (...) {
        return false;
    }
    return !edge.IsNull();
}

bool rebuildSharedEdge(const QVariantMap& coedge, ReplayEdgeCache* cache, TopoDS_Edge& out)
{
    out.Nullify();
    const std::uint64_t id = readId(coedge, "edgeId");
    if (cache != nullptr && id != 0) {
        const auto it = cache->find(id);
        if (it != cache->end() && !it->second.IsNull()) {
            out = it->second;
            return true;
        }
    }
    if (!rebuildEdgeFromCurve3d(coedge, out) || out.IsNull()) {
        out.Nullify();
        return false;
    }
    if (cache != nullptr && id != 0)
        (*cache)[id] = out;
    return true;
}

} // namespace ReplayCodec
} // namespace Ovra
