/*
 * Helpers shared by the advanced-surface operations: turning any shape into a single wire, filling
 * a face bounded by edges with a continuity per edge, and mapping a continuity level to a filling
 * order. Each failure comes back as a null shape, never as an exception.
 */
#include "AdvancedSurfaceShared.h"

#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeFilling.hxx>
#include <BRepTools.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <exception>

namespace ovra_ops {

TopoDS_Wire MakeWireFromShape(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TopoDS_Wire();
    if (shape.ShapeType() == TopAbs_WIRE)
        return TopoDS::Wire(shape);
    if (shape.ShapeType() == TopAbs_EDGE) {
        BRepBuilderAPI_MakeWire single(TopoDS::Edge(shape));
        if (single.IsDone())
            return single.Wire();
    }
    if (shape.ShapeType() == TopAbs_FACE) {
        const TopoDS_Wire outer = BRepTools::OuterWire(TopoDS::Face(shape));
        if (!outer.IsNull())
            return outer;
    }
    // This handles a face with no outer wire, an edge the wire builder rejects, and any other
    // shape: every edge found is added in explorer order. Edges that do not connect leave the
    // builder not done, and the result is null.
    BRepBuilderAPI_MakeWire all;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next())
        all.Add(TopoDS::Edge(it.Current()));
    if (all.IsDone())
        return all.Wire();
    return TopoDS_Wire();
}

TopoDS_Face BuildEdgeConstrainedFillingFace(const std::vector<TopoDS_Edge>& edges,
                                            const std::vector<GeomAbs_Shape>& orders)
{
    if (orders.size() != edges.size())
        return TopoDS_Face();
    try {
        // The library arguments in order are degree 3, 15 points per constraint, 2 iterations, no
        // anisotropy, the 2D, 3D, angular and curvature tolerances, maximum degree 8 and at most 9
        // segments.
        BRepOffsetAPI_MakeFilling filling(3, 15, 2, Standard_False, 1e-5, 1e-4, 0.01, 0.1, 8, 9);
        for (std::size_t i = 0; i < edges.size(); ++i)
            filling.Add(edges[i], orders[i], Standard_True);
        filling.Build();
        if (!filling.IsDone())
            return TopoDS_Face();
        const TopoDS_Shape shape = filling.Shape();
        if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
            return TopoDS_Face();
        return TopoDS::Face(shape);
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return TopoDS_Face();
}

GeomAbs_Shape FillingOrderOfLevel(int level)
{
    // Only the two named levels raise the order; G0 and any other value, in or out of range, give
    // positional C0.
    if (level == SurfaceContinuityG1)
        return GeomAbs_G1;
    if (level == SurfaceContinuityG2)
        return GeomAbs_G2;
    return GeomAbs_C0;
}

} // namespace ovra_ops
