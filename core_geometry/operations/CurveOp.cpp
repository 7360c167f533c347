/*
 * Curve operations on OCCT topology. Extension and trimming pick one edge and build a new edge
 * from its stored 3D curve, while offsetting runs the library's wire offset. None of them modifies
 * its input, and each returns a null shape on bad input, degenerate geometry or a kernel failure.
 */
#include "CurveOp.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib.hxx>
#include <Geom_BoundedCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Returns the shape itself when it is an edge, else the first edge an explorer meets, or null for
// a null or edgeless shape.
TopoDS_Edge FirstEdge(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TopoDS_Edge();
    if (shape.ShapeType() == TopAbs_EDGE)
        return TopoDS::Edge(shape);
    TopExp_Explorer it(shape, TopAbs_EDGE);
    return it.More() ? TopoDS::Edge(it.Current()) : TopoDS_Edge();
}

TopoDS_Shape EdgeOr(BRepBuilderAPI_MakeEdge& edge)
{
    return edge.IsDone() ? TopoDS_Shape(edge.Edge()) : TopoDS_Shape();
}

} // namespace

TopoDS_Shape CurveOp::ExtendCurve(const TopoDS_Shape& curve, double length, bool atEnd)
{
    const TopoDS_Edge edge = FirstEdge(curve);
    // The negated comparison also rejects NaN, not only zero and negative lengths.
    if (edge.IsNull() || !(length > 0.0))
        return TopoDS_Shape();
    BRepAdaptor_Curve adaptor(edge);
    const double first = adaptor.FirstParameter();
    const double last = adaptor.LastParameter();

    // A line is rebuilt as a new, longer segment rather than extended through its curve.
    if (adaptor.GetType() == GeomAbs_Line) {
        const gp_Pnt p1 = adaptor.Value(first);
        const gp_Pnt p2 = adaptor.Value(last);
        const gp_Vec d(p1, p2);
        if (d.Magnitude() < 1e-12)
            return TopoDS_Shape();
        // The direction runs from the first to the last parameter point. For (0,0,0)->(4,0,0) with
        // length 2, extending the end gives an edge to (6,0,0), and extending the start gives one
        // from (-2,0,0).
        const gp_Vec step = d.Normalized() * length;
        BRepBuilderAPI_MakeEdge longer = atEnd ? BRepBuilderAPI_MakeEdge(p1, p2.Translated(step))
                                               : BRepBuilderAPI_MakeEdge(p1.Translated(-step), p2);
        return EdgeOr(longer);
    }

    gp_Pnt point;
    gp_Vec tangent;
    // The tangent is taken at the chosen end; at the start, the step goes against it, outward from
    // the curve.
    adaptor.D1(atEnd ? last : first, point, tangent);
    if (tangent.Magnitude() < 1e-12)
        return TopoDS_Shape();
    const gp_Vec step = tangent.Normalized() * length;
    const gp_Pnt target = atEnd ? point.Translated(step) : point.Translated(-step);

    double f = 0.0;
    double l = 0.0;
    Handle(Geom_Curve) stored = BRep_Tool::Curve(edge, f, l);
    if (stored.IsNull())
        return TopoDS_Shape();
    // The curve is extended on a copy so that the edge's own curve is not changed. An unbounded
    // stored curve fails the downcast and gives null.
    Handle(Geom_BoundedCurve) bounded = Handle(Geom_BoundedCurve)::DownCast(stored->Copy());
    if (bounded.IsNull())
        return TopoDS_Shape();
    try {
        // Continuity 1 joins the extension tangentially, and atEnd picks which end grows.
        GeomLib::ExtendCurveToPoint(bounded, target, 1, atEnd);
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    }
    BRepBuilderAPI_MakeEdge extended(bounded, bounded->FirstParameter(), bounded->LastParameter());
    return EdgeOr(extended);
}

TopoDS_Shape CurveOp::OffsetCurve(const TopoDS_Shape& curve, double distance)
{
    if (curve.IsNull())
        return TopoDS_Shape();
    TopoDS_Wire wire;
    if (curve.ShapeType() == TopAbs_WIRE) {
        wire = TopoDS::Wire(curve);
    } else if (curve.ShapeType() == TopAbs_EDGE) {
        BRepBuilderAPI_MakeWire single(TopoDS::Edge(curve));
        if (!single.IsDone())
            return TopoDS_Shape();
        wire = single.Wire();
    } else {
        return TopoDS_Shape();
    }
    try {
        // Arc joins round the corners, and altitude 0 keeps the offset at the wire's own level.
        BRepOffsetAPI_MakeOffset offset(wire, GeomAbs_Arc, Standard_False);
        offset.Perform(distance, 0.0);
        if (!offset.IsDone())
            return TopoDS_Shape();
        return offset.Shape();
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    }
}

TopoDS_Shape CurveOp::TrimCurve(const TopoDS_Shape& curve, double u1, double u2)
{
    const TopoDS_Edge edge = FirstEdge(curve);
    if (edge.IsNull())
        return TopoDS_Shape();
    BRepAdaptor_Curve adaptor(edge);
    const double first = adaptor.FirstParameter();
    const double last = adaptor.LastParameter();
    if (u1 > u2)
        std::swap(u1, u2);
    // Example: on an edge over [0, 10], u1 = 12 and u2 = -3 swap to -3 and 12 and clamp to 0 and
    // 10. Two values past the same end clamp to one number and give null.
    const double a = std::min(std::max(u1, first), last);
    const double b = std::min(std::max(u2, first), last);
    if (std::abs(b - a) < 1e-7)
        return TopoDS_Shape();
    double f = 0.0;
    double l = 0.0;
    Handle(Geom_Curve) stored = BRep_Tool::Curve(edge, f, l);
    if (stored.IsNull())
        return TopoDS_Shape();
    // The adaptor range and the stored curve share one parameter, so a and b apply to the stored
    // curve directly.
    Handle(Geom_TrimmedCurve) trimmed = new Geom_TrimmedCurve(stored, a, b, Standard_True, Standard_True);
    BRepBuilderAPI_MakeEdge piece(trimmed);
    return EdgeOr(piece);
}
