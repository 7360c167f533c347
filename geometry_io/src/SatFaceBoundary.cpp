/*
 * Tests whether a face built from SAT records has edges with finite parameter ranges and passes
 * the kernel check. It also completes the face's edge curves on its surface through ShapeFix, with
 * every change to the loops' shape turned off and replaced edges recorded in the shared ReShape
 * context.
 */
#include "SatFaceBoundary.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

namespace ovra::sat {

bool edgesAreFinite(const TopoDS_Shape& shape)
{
    // A shape without any edge passes, which is why hasFiniteBoundary also asks for at least one
    // edge.
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        double first = 0.0;
        double last = 0.0;
        BRep_Tool::Range(edge, first, last);
        if (Precision::IsInfinite(first) || Precision::IsInfinite(last))
            return false;
    }
    return true;
}

bool hasFiniteBoundary(const TopoDS_Face& face)
{
    return !face.IsNull() && TopExp_Explorer(face, TopAbs_EDGE).More() && edgesAreFinite(face);
}

bool isModelFace(const TopoDS_Face& face)
{
    // The kernel check runs last, only on a face already known to have finite edges.
    return hasFiniteBoundary(face) && BRepCheck_Analyzer(face).IsValid();
}

TopoDS_Face layEdgeCurvesOnSurface(const TopoDS_Face& face, double tolerance,
                                   const Handle(ShapeBuild_ReShape)& context)
{
    // Only what the loops lack is added: the loops are the file's, so they are neither split,
    // joined, reordered nor turned.
    ShapeFix_Face fix(face);
    fix.SetContext(context);
    fix.SetPrecision(tolerance);
    fix.FixOrientationMode() = 0;
    fix.FixSplitFaceMode() = 0;
    fix.FixSmallAreaWireMode() = 0;
    fix.FixIntersectingWiresMode() = 0;
    fix.FixLoopWiresMode() = 0;
    fix.FixWireTool()->FixSmallMode() = 0;
    fix.FixWireTool()->FixConnectedMode() = 0;
    fix.FixWireTool()->FixLackingMode() = 0;
    fix.FixWireTool()->FixSelfIntersectionMode() = 0;
    // Degenerated edges and missing edge curves are the only repairs left on.
    fix.FixWireTool()->FixDegeneratedMode() = 1;
    fix.FixWireTool()->FixEdgeCurvesMode() = 1;
    fix.Perform();
    const TopoDS_Shape fixed = fix.Face();
    if (fixed.IsNull() || fixed.ShapeType() != TopAbs_FACE)
        return TopoDS_Face();
    return TopoDS::Face(fixed);
}

} // namespace ovra::sat
