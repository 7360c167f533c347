// Plate-based faces spanning a closed boundary: the patch through interior points and the
// hole filling with a continuity level per edge and its fallbacks.

#include "AdvancedSurfaceOp.h"
#include "AdvancedSurfaceShared.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepOffsetAPI_MakeFilling.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

namespace {

struct PatchSettings
{
    int degree;
    int iterations;
    double tolerance3d;
};

PatchSettings FirstPatchSettings(double stiffness)
{
    PatchSettings settings{3, 2, 1e-4};
    if (stiffness <= 0.0)
        settings.degree = 2;
    else if (stiffness >= 2.0)
        settings.degree = 5;
    if (stiffness >= 1.5)
        settings.iterations = 4;
    if (stiffness >= 1.0)
        settings.tolerance3d = 0.01;
    return settings;
}

GeomAbs_Shape PatchOrder(int continuity)
{
    if (continuity <= 0)
        return GeomAbs_C0;
    if (continuity == 1)
        return GeomAbs_G1;
    return GeomAbs_G2;
}

// One filling of the wire's edges with the order and the interior points; null when the
// filling is not done. Kernel exceptions reach the caller.
TopoDS_Face FillPatch(const TopoDS_Wire& boundary, const std::vector<gp_Pnt>& points, const PatchSettings& settings,
                      GeomAbs_Shape order)
{
    BRepOffsetAPI_MakeFilling filling(settings.degree, 15, settings.iterations, Standard_False, 1e-5,
                                      settings.tolerance3d, 0.01, 0.1, 8, 9);
    for (TopExp_Explorer it(boundary, TopAbs_EDGE); it.More(); it.Next())
        filling.Add(TopoDS::Edge(it.Current()), order, Standard_True);
    for (const gp_Pnt& point : points)
        filling.Add(point);
    filling.Build();
    if (!filling.IsDone())
        return TopoDS_Face();
    return TopoDS::Face(filling.Shape());
}

} // namespace

TopoDS_Face AdvancedSurfaceOp::BuildPatchSurface(const TopoDS_Wire& boundary, const std::vector<gp_Pnt>& points,
                                                 double stiffness, std::int32_t continuity)
{
    if (boundary.IsNull())
        return TopoDS_Face();
    // The kernel refuses tangency or curvature along an edge that no face carries by raising
    // while the edge is added; that is a failed first attempt like any other, and the
    // position-only second attempt is what it is there for.
    try {
        const TopoDS_Face first = FillPatch(boundary, points, FirstPatchSettings(stiffness), PatchOrder(continuity));
        if (!first.IsNull())
            return first;
    } catch (const Standard_Failure&) {
    }
    return FillPatch(boundary, points, PatchSettings{3, 2, 0.001}, GeomAbs_C0);
}

TopoDS_Face AdvancedSurfaceOp::FillHole(const TopoDS_Wire& boundary,
                                        const std::vector<FillHoleEdgeConstraint>& constraints,
                                        SurfaceContinuityLevel level)
{
    if (boundary.IsNull())
        return TopoDS_Face();
    std::vector<TopoDS_Edge> edges;
    for (TopExp_Explorer it(boundary, TopAbs_EDGE); it.More(); it.Next())
        edges.push_back(TopoDS::Edge(it.Current()));
    if (edges.empty())
        return TopoDS_Face();

    std::vector<GeomAbs_Shape> orders(edges.size(), ovra_ops::FillingOrderOfLevel(level));
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (const FillHoleEdgeConstraint& constraint : constraints) {
            if (constraint.edgeIndex == static_cast<int>(i + 1)) {
                orders[i] = ovra_ops::FillingOrderOfLevel(constraint.continuity);
                break;
            }
        }
    }
    TopoDS_Face face = ovra_ops::BuildEdgeConstrainedFillingFace(edges, orders);
    if (!face.IsNull())
        return face;
    face = ovra_ops::BuildEdgeConstrainedFillingFace(edges, std::vector<GeomAbs_Shape>(edges.size(), GeomAbs_C0));
    if (!face.IsNull())
        return face;
    BRepBuilderAPI_MakeFace plain(boundary, Standard_False);
    if (!plain.IsDone())
        return TopoDS_Face();
    return plain.Face();
}

TopoDS_Face AdvancedSurfaceOp::FillHole(const TopoDS_Wire& boundary, SurfaceContinuityLevel level)
{
    return FillHole(boundary, std::vector<FillHoleEdgeConstraint>(), level);
}
