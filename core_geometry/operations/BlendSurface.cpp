// The blend face between two edges: validation, the constrained route through a filled
// four-sided frame, and the free Coons blend drawn toward the straight span.

#include "AdvancedSurfaceOp.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <GeomFill_BSplineCurves.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {

// Endpoints of an edge's stored curve in parameter order, compared across the two blend edges to
// decide which ends to join.
struct EdgeEnds
{
    gp_Pnt first;
    gp_Pnt last;
};

// Points of the edge's 3D curve (location applied) at its first and last parameters; none
// without a curve. The edge's orientation is not looked at.
std::optional<EdgeEnds> EndsOf(const TopoDS_Edge& edge)
{
    double first = 0.0;
    double last = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return std::nullopt;
    return EdgeEnds{curve->Value(first), curve->Value(last)};
}

// Straight distance between the curve ends, or 0 with no curve, so a curveless edge and a closed
// edge both count as degenerate under the 1e-7 checks.
double ChordOf(const TopoDS_Edge& edge)
{
    const std::optional<EdgeEnds> ends = EndsOf(edge);
    return ends ? ends->first.Distance(ends->last) : 0.0;
}

// True only when the edge carries a parameter-space curve on this face, which is how an edge is
// taken to lie on its support face.
bool LiesOn(const TopoDS_Edge& edge, const TopoDS_Face& face)
{
    if (edge.IsNull() || face.IsNull())
        return false;
    double first = 0.0;
    double last = 0.0;
    return !BRep_Tool::CurveOnSurface(edge, face, first, last).IsNull();
}

// The B-spline of the edge's curve over the edge's range; null when there is none.
Handle(Geom_BSplineCurve) EdgeBSpline(const TopoDS_Edge& edge)
{
    double first = 0.0;
    double last = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return nullptr;
    Handle(Geom_TrimmedCurve) trimmed = new Geom_TrimmedCurve(curve, first, last, Standard_True, Standard_True);
    return GeomConvert::CurveToBSplineCurve(trimmed);
}

// Draws the interior pole rows toward the straight span between the two edge rows (by the
// factor s) and lets them sag by the amplitude at mid-span.
void ShapeBlendPoles(const Handle(Geom_BSplineSurface)& surface, double s)
{
    // A net with only the two edge rows has no interior row to move, so a V knot at 0.5 is
    // inserted to make one; if the rows still number two, the surface is left as it is.
    if (surface->NbVPoles() <= 2)
        surface->InsertVKnot(0.5, 1, 1e-7);
    const int nU = surface->NbUPoles();
    const int nV = surface->NbVPoles();
    if (nV <= 2)
        return;
    for (int i = 1; i <= nU; ++i) {
        const gp_Pnt a = surface->Pole(i, 1);
        const gp_Pnt b = surface->Pole(i, nV);
        const gp_Vec d(a, b);
        // U tangent of the column, taken from its neighbour on the first edge row (backward at the
        // last column); x is the fallback for a single column.
        gp_Vec tu(1.0, 0.0, 0.0);
        if (i < nU)
            tu = gp_Vec(a, surface->Pole(i + 1, 1));
        else if (i > 1)
            tu = gp_Vec(surface->Pole(i - 1, 1), a);
        // The sag runs across both the span and the edge direction; when they are parallel, z is
        // used.
        gp_Vec normal = d.Crossed(tu);
        if (normal.Magnitude() <= 1e-7)
            normal = gp_Vec(0.0, 0.0, 1.0);
        else
            normal.Normalize();
        // With s from FreeBlend in [0.6, 0.8], the amplitude is negative. For s = 0.7 and a
        // 10-unit span it is -0.3 * 0.04 * 10 = -0.12; spans under 1 unit count as 1.
        const double amplitude = (s - 1.0) * 0.04 * std::max(1.0, d.Magnitude());
        for (int j = 2; j <= nV - 1; ++j) {
            const double t = static_cast<double>(j - 1) / static_cast<double>(nV - 1);
            const gp_XYZ line = a.XYZ() + t * d.XYZ();
            const gp_XYZ pole = surface->Pole(i, j).XYZ();
            // Each interior pole keeps s of its distance from the straight line and gains a bump
            // 4t(1-t), which is 1 at mid-span. With nV = 3, j = 2 and t = 0.5, the pole moves to
            // line + 0.7*(pole - line) - 0.12*normal.
            const gp_XYZ moved = line + s * (pole - line) + 4.0 * t * (1.0 - t) * amplitude * normal.XYZ();
            surface->SetPole(i, j, gp_Pnt(moved));
        }
    }
}

TopoDS_Face FreeBlend(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2, double influence)
{
    try {
        Handle(Geom_BSplineCurve) curve1 = EdgeBSpline(edge1);
        Handle(Geom_BSplineCurve) curve2 = EdgeBSpline(edge2);
        if (curve1.IsNull() || curve2.IsNull())
            return TopoDS_Face();
        // The filling rules each point of curve 1 to the point of curve 2 at the same
        // parameter: curves that run against each other would give a surface folded through
        // itself, so curve 2 is turned round to join start to start.
        const gp_Pnt a0 = curve1->StartPoint();
        const gp_Pnt a1 = curve1->EndPoint();
        const gp_Pnt b0 = curve2->StartPoint();
        const gp_Pnt b1 = curve2->EndPoint();
        // Example: curve 1 runs (0,0,0)->(10,0,0) and curve 2 runs (10,5,0)->(0,5,0). The
        // start-to-start plus end-to-end gaps sum to 22.36, against 10 crossed, so curve 2 is
        // reversed.
        if (a0.Distance(b0) + a1.Distance(b1) > a0.Distance(b1) + a1.Distance(b0) + 1e-7)
            curve2->Reverse();
        // Influence is clamped to [0, 2], and NaN or infinity is treated as 1. It sets the shaping
        // factor 0.6 + 0.1w, so w = 0 gives 0.6 and w = 2 gives 0.8.
        const double w = std::isfinite(influence) ? std::max(0.0, std::min(2.0, influence)) : 1.0;
        GeomFill_BSplineCurves filler(curve1, curve2, GeomFill_CoonsStyle);
        Handle(Geom_BSplineSurface) surface = filler.Surface();
        if (surface.IsNull())
            return TopoDS_Face();
        Handle(Geom_Surface) shaped = surface;
        // The poles are moved on a copy; if the copy is not a B-spline surface, the unshaped Coons
        // surface is used.
        Handle(Geom_BSplineSurface) copy = Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
        if (!copy.IsNull()) {
            ShapeBlendPoles(copy, 0.6 + 0.1 * w);
            shaped = copy;
        }
        // The face covers the surface's whole parameter range, with no trimming wire.
        BRepBuilderAPI_MakeFace face(shaped, 1e-7);
        if (!face.IsDone())
            return TopoDS_Face();
        return face.Face();
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return TopoDS_Face();
}

} // namespace

// Checks run in a fixed order, and the first failure is the one returned. Continuity 0 needs no
// support face while any other value does, and a support face that is given must carry the edge's
// curve.
BlendSurfaceInputStatus AdvancedSurfaceOp::ValidateBlendSurfaceInput(const BlendSurfaceBuildOptions& options)
{
    const BlendBoundaryConstraint& one = options.boundary1;
    const BlendBoundaryConstraint& two = options.boundary2;
    if (one.edge.IsNull())
        return BlendInputNullEdge1;
    if (two.edge.IsNull())
        return BlendInputNullEdge2;
    if (one.edge.IsSame(two.edge))
        return BlendInputSameEdges;
    if (ChordOf(one.edge) <= 1e-7)
        return BlendInputDegenerateEdge1;
    if (ChordOf(two.edge) <= 1e-7)
        return BlendInputDegenerateEdge2;
    if (one.supportFace.IsNull() && one.continuity != 0)
        return BlendInputMissingSupportFace1;
    if (two.supportFace.IsNull() && two.continuity != 0)
        return BlendInputMissingSupportFace2;
    if (!one.supportFace.IsNull() && !LiesOn(one.edge, one.supportFace))
        return BlendInputEdge1NotOnSupportFace1;
    if (!two.supportFace.IsNull() && !LiesOn(two.edge, two.supportFace))
        return BlendInputEdge2NotOnSupportFace2;
    return BlendInputOk;
}

// Any support face or any nonzero continuity on either side asks for the constrained route, even
// when the other side is free.
bool AdvancedSurfaceOp::RequiresConstrainedBlendSolve(const BlendSurfaceBuildOptions& options)
{
    return !options.boundary1.supportFace.IsNull() || !options.boundary2.supportFace.IsNull() ||
           options.boundary1.continuity != 0 || options.boundary2.continuity != 0;
}

TopoDS_Wire AdvancedSurfaceOp::BuildBlendBoundaryFrame(const BlendSurfaceBuildOptions& options)
{
    if (ValidateBlendSurfaceInput(options) != BlendInputOk)
        return TopoDS_Wire();
    const std::optional<EdgeEnds> a = EndsOf(options.boundary1.edge);
    const std::optional<EdgeEnds> b = EndsOf(options.boundary2.edge);
    if (!a || !b)
        return TopoDS_Wire();
    // Sum of end gaps if edge 2 runs the same way as edge 1, set against the sum if it runs
    // backwards.
    const double same = b->first.Distance(a->first) + a->last.Distance(b->last);
    const double cross = b->last.Distance(a->first) + a->last.Distance(b->first);

    // Side 1 leaves edge 1 at its end, side 2 comes back to its start; edge 2 runs between
    // them, reversed when both edges run the same way.
    const bool sameWay = cross > same + 1e-7;
    // Example: edge 1 runs (0,0,0)->(10,0,0) and edge 2 runs (0,5,0)->(10,5,0), so same = 10,
    // cross = 22.36 and sameWay holds. Side 1 runs (10,0,0)->(10,5,0), reversed edge 2 goes back
    // to (0,5,0), and side 2 goes down to (0,0,0).
    const gp_Pnt side1End = sameWay ? b->last : b->first;
    const gp_Pnt side2Start = sameWay ? b->first : b->last;
    // Ends that touch would give a zero-length side edge, so no frame is built when the edges
    // already meet.
    if (a->last.Distance(side1End) <= 1e-7 || side2Start.Distance(a->first) <= 1e-7)
        return TopoDS_Wire();
    const TopoDS_Edge side1 = BRepBuilderAPI_MakeEdge(a->last, side1End).Edge();
    const TopoDS_Edge side2 = BRepBuilderAPI_MakeEdge(side2Start, a->first).Edge();
    const TopoDS_Edge edge2 =
        sameWay ? TopoDS::Edge(options.boundary2.edge.Reversed()) : options.boundary2.edge;

    BRepBuilderAPI_MakeWire wire;
    wire.Add(options.boundary1.edge);
    wire.Add(side1);
    wire.Add(edge2);
    wire.Add(side2);
    // The wire must both build and close, since an unclosed loop cannot bound a fill; otherwise
    // the frame is null.
    if (!wire.IsDone())
        return TopoDS_Wire();
    const TopoDS_Wire frame = wire.Wire();
    if (frame.IsNull() || !frame.Closed())
        return TopoDS_Wire();
    return frame;
}

TopoDS_Face AdvancedSurfaceOp::BuildBlendBoundarySeedSurface(const BlendSurfaceBuildOptions& options)
{
    const TopoDS_Wire frame = BuildBlendBoundaryFrame(options);
    if (frame.IsNull())
        return TopoDS_Face();
    // The frame alone is filled, positionally (G0).
    const TopoDS_Face face = FillHole(frame, SurfaceContinuityG0);
    if (!face.IsNull())
        return face;
    // Without constraints, a failed fill falls back to the free Coons blend. A constrained request
    // gets a null face instead, and BuildBlendSurface then applies its own fallback.
    if (!RequiresConstrainedBlendSolve(options))
        return BuildBlendSurface(options.boundary1.edge, options.boundary2.edge, 0, options.influence);
    return TopoDS_Face();
}

TopoDS_Face AdvancedSurfaceOp::BuildBlendSurface(const BlendSurfaceBuildOptions& options)
{
    if (ValidateBlendSurfaceInput(options) != BlendInputOk)
        return TopoDS_Face();
    if (RequiresConstrainedBlendSolve(options)) {
        const TopoDS_Face seed = BuildBlendBoundarySeedSurface(options);
        // A seed is used only when the topology checker passes it; otherwise, or when nothing is
        // constrained, the free blend is built.
        if (!seed.IsNull() && BRepCheck_Analyzer(seed, Standard_True).IsValid())
            return seed;
    }
    // The four-argument overload with continuity 0 and no support faces ends in FreeBlend, so this
    // call never loops back here.
    return BuildBlendSurface(options.boundary1.edge, options.boundary2.edge, 0, options.influence);
}

TopoDS_Face AdvancedSurfaceOp::BuildBlendSurface(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2,
                                                 const BlendSurfaceOptions& options)
{
    if (edge1.IsNull() || edge2.IsNull() || edge1.IsSame(edge2))
        return TopoDS_Face();
    if (ChordOf(edge1) <= 1e-7 || ChordOf(edge2) <= 1e-7)
        return TopoDS_Face();
    // Continuity is clamped to 0..2 (5 becomes 2, -1 becomes 0) and applied to both boundaries
    // alike.
    const int continuity = std::max(0, std::min(2, static_cast<int>(options.continuity)));
    if (continuity > 0 || !options.supportFace1.IsNull() || !options.supportFace2.IsNull()) {
        BlendSurfaceBuildOptions build;
        build.boundary1 = {edge1, options.supportFace1, continuity};
        build.boundary2 = {edge2, options.supportFace2, continuity};
        build.influence = options.influence;
        build.reservedFlag = true;
        return BuildBlendSurface(build);
    }
    // Distinct, non-degenerate, unconstrained edges go straight to the free Coons blend.
    return FreeBlend(edge1, edge2, options.influence);
}

TopoDS_Face AdvancedSurfaceOp::BuildBlendSurface(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2,
                                                 std::int32_t continuity, double influence)
{
    BlendSurfaceOptions options;
    options.continuity = continuity;
    options.influence = influence;
    return BuildBlendSurface(edge1, edge2, options);
}

TopoDS_Face BuildBlendSurfaceWithOptions(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2,
                                         const BlendSurfaceOptions& options)
{
    return AdvancedSurfaceOp::BuildBlendSurface(edge1, edge2, options);
}
