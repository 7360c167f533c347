/*
 * Builds new shapes with the modelling kernel: prisms swept from the face an outline bounds,
 * offset shapes, a face from a group of edges, and a sewn shape stored in the current document.
 * The three sweep overloads each assemble a wire and hand it to PrismOf; empty or null input gives
 * a null shape before any kernel call. PerformSew is the one method that writes to the document,
 * and it does so as one command.
 */
#include "OvraGeometryOp.h"

#include "SolidPrimitiveSupport.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Vec.hxx>

namespace {

TopoDS_Shape ConstructCopyOf(const TopoDS_Shape& shape)
{
    // Copies the geometry (second argument) but not the meshes (third), so sewing works on copies
    // rather than on the caller's shapes.
    BRepBuilderAPI_Copy copy(shape, Standard_True, Standard_False);
    return copy.Shape();
}

// The face the closed outline bounds (any surface, not only planes), swept along the
// vector. The kernel's not-done error reaches the caller.
TopoDS_Shape PrismOf(const TopoDS_Wire& outline, const gp_Vec& vector)
{
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(outline, Standard_False).Face();
    return BRepPrimAPI_MakePrism(face, vector, Standard_False, Standard_True).Shape();
}

} // namespace

TDF_Label OvraGeometryOp::PerformSew(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    Handle(TDocStd_Document) doc = ovra_solid::CurrentDoc();
    if (doc.IsNull())
        return TDF_Label();
    // Tolerance 1e-6; the four flags turn on sewing, analysis of degenerated shapes, cutting of
    // free edges and non-manifold processing, so edges used by more than two faces are allowed.
    BRepBuilderAPI_Sewing sewing(1e-6, Standard_True, Standard_True, Standard_True, Standard_True);
    sewing.Add(ConstructCopyOf(a));
    sewing.Add(ConstructCopyOf(b));
    sewing.Perform();
    const TopoDS_Shape sewn = sewing.SewedShape();
    if (sewn.IsNull())
        return TDF_Label();
    // Opening a command before CreateAttribue and committing after it makes the label's creation
    // one step of the document's undo history.
    doc->NewCommand();
    const TDF_Label result = CreateAttribue(sewn);
    doc->CommitCommand();
    return result;
}

TopoDS_Shape OvraGeometryOp::CreateShapeBySweep(std::vector<const TopoDS_Edge*> edges, gp_Dir direction,
                                                double length)
{
    if (edges.empty())
        return TopoDS_Shape();
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge* edge : edges) {
        if (!edge || edge->IsNull())
            return TopoDS_Shape();
        wire.Add(*edge);
    }
    // A gp_Dir is always unit length, so the vector's size is length: direction (0,0,1) with
    // length 5 gives (0,0,5), and a negative length sweeps the other way.
    return PrismOf(wire.Wire(), gp_Vec(direction) * length);
}

TopoDS_Shape OvraGeometryOp::CreateShapeBySweep(const std::vector<gp_Pnt>& points, gp_Dir direction, double length)
{
    if (points.size() < 2)
        return TopoDS_Shape();
    BRepBuilderAPI_MakeWire wire;
    // Consecutive points become edges: three points give edges 0-1 and 1-2, and the last point is
    // not joined back to the first.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        wire.Add(BRepBuilderAPI_MakeEdge(points[i], points[i + 1]).Edge());
    return PrismOf(wire.Wire(), gp_Vec(direction) * length);
}

TopoDS_Shape OvraGeometryOp::CreateShapeBySweep(const TopoDS_Wire& outline, gp_Dir direction, double length)
{
    if (outline.IsNull())
        return TopoDS_Shape();
    return PrismOf(outline, gp_Vec(direction).Normalized() * length);
}

TopoDS_Shape OvraGeometryOp::OffsetObject(const TopoDS_Shape& shape, sOffsetParameter parameters)
{
    BRepOffsetAPI_MakeOffsetShape offset;
    // The option integers are cast straight to the kernel's enums, so they must hold
    // BRepOffset_Mode and GeomAbs_JoinType values; the last argument keeps internal edges.
    offset.PerformByJoin(shape, parameters.distance, parameters.tolerance,
                         static_cast<BRepOffset_Mode>(parameters.offsetMode), parameters.isIntersection,
                         parameters.isSelfInter, static_cast<GeomAbs_JoinType>(parameters.joinType), Standard_False);
    if (!offset.IsDone())
        return TopoDS_Shape();
    return offset.Shape();
}

void OvraGeometryOp::CreateFacesByEdgesWrapGroup(const std::vector<TopoDS_Edge>& edges,
                                                 std::vector<TopoDS_Face>& faces)
{
    if (edges.empty())
        return;
    TopTools_ListOfShape list;
    for (const TopoDS_Edge& edge : edges)
        list.Append(edge);
    BRepBuilderAPI_MakeWire wire;
    // Adding the edges as one list lets the wire builder connect them in whatever order they come;
    // each call with edges appends one face.
    wire.Add(list);
    faces.push_back(BRepBuilderAPI_MakeFace(wire.Wire(), Standard_False).Face());
}
