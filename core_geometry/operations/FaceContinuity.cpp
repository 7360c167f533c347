// How smoothly two faces meet across their first shared edge.

#include "AdvancedSurfaceOp.h"

#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG2AngleDeg = 0.5;
constexpr double kG2CurvatureDelta = 0.01;
constexpr double kG1AngleDeg = 2.0;

// The first edge of A (in map order) that B also has, with the same location; orientation
// is not compared.
TopoDS_Edge FindSharedEdge(const TopoDS_Face& a, const TopoDS_Face& b)
{
    TopTools_IndexedMapOfShape edgesOfA;
    TopExp::MapShapes(a, TopAbs_EDGE, edgesOfA);
    for (int i = 1; i <= edgesOfA.Extent(); ++i) {
        const TopoDS_Shape& edge = edgesOfA(i);
        for (TopExp_Explorer it(b, TopAbs_EDGE); it.More(); it.Next()) {
            if (it.Current().IsSame(edge))
                return TopoDS::Edge(edge);
        }
    }
    return TopoDS_Edge();
}

// Local properties of the face's surface (location applied) at the middle of the edge's
// curve on it; none when the edge has no curve on the face or the face no surface.
std::optional<GeomLProp_SLProps> PropsAtEdgeMidpoint(const TopoDS_Face& face, const TopoDS_Edge& edge,
                                                     double resolution)
{
    double first = 0.0;
    double last = 0.0;
    Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (pcurve.IsNull())
        return std::nullopt;
    const gp_Pnt2d uv = pcurve->Value((first + last) / 2.0);
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull())
        return std::nullopt;
    return GeomLProp_SLProps(surface, uv.X(), uv.Y(), 2, resolution);
}

// The outward normal of the face: the surface's, turned round for a reversed face, so that
// two faces of one shell that meet smoothly give parallel normals.
std::optional<gp_Dir> NormalAtEdgeMidpoint(const TopoDS_Face& face, const TopoDS_Edge& edge, double resolution)
{
    std::optional<GeomLProp_SLProps> props = PropsAtEdgeMidpoint(face, edge, resolution);
    if (!props || !props->IsNormalDefined())
        return std::nullopt;
    const gp_Dir normal = props->Normal();
    return face.Orientation() == TopAbs_REVERSED ? normal.Reversed() : normal;
}

double MaxCurvatureAtEdgeMidpoint(const TopoDS_Face& face, const TopoDS_Edge& edge, double resolution)
{
    std::optional<GeomLProp_SLProps> props = PropsAtEdgeMidpoint(face, edge, resolution);
    if (!props || !props->IsCurvatureDefined())
        return std::numeric_limits<double>::infinity();
    return std::abs(props->MaxCurvature());
}

} // namespace

SurfaceContinuityMetrics AdvancedSurfaceOp::EvaluateFaceContinuity(const TopoDS_Face& faceA, const TopoDS_Face& faceB,
                                                                   double tolerance)
{
    SurfaceContinuityMetrics metrics;
    if (faceA.IsNull() || faceB.IsNull())
        return metrics;
    const TopoDS_Edge shared = FindSharedEdge(faceA, faceB);
    if (shared.IsNull()) {
        metrics.ok = true;
        return metrics;
    }
    metrics.hasSharedBoundary = true;
    const std::optional<gp_Dir> normalA = NormalAtEdgeMidpoint(faceA, shared, tolerance);
    const std::optional<gp_Dir> normalB = NormalAtEdgeMidpoint(faceB, shared, tolerance);
    if (!normalA || !normalB)
        return metrics;
    metrics.maxNormalAngleDeg = normalA->Angle(*normalB) * 180.0 / kPi;
    const double curvatureA = MaxCurvatureAtEdgeMidpoint(faceA, shared, tolerance);
    const double curvatureB = MaxCurvatureAtEdgeMidpoint(faceB, shared, tolerance);
    metrics.maxCurvatureDelta = std::abs(curvatureA - curvatureB);
    metrics.ok = std::isfinite(metrics.maxCurvatureDelta);
    if (metrics.maxNormalAngleDeg <= kG2AngleDeg && metrics.maxCurvatureDelta <= kG2CurvatureDelta)
        metrics.level = SurfaceContinuityG2;
    else if (metrics.maxNormalAngleDeg <= kG1AngleDeg)
        metrics.level = SurfaceContinuityG1;
    else
        metrics.level = SurfaceContinuityG0;
    return metrics;
}
