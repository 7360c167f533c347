/*
 * Two checks on shapes: whether one shape lies in another, judged by its first vertex alone
 * against each solid of the other, and whether any face lacks an underlying surface.
 */
#include "SolidPointTest.h"

#include <BRepClass3d_SolidClassifier.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

namespace OvraSolidPoint {

bool FirstVertexInside(const TopoDS_Shape& inner, const TopoDS_Shape& outer, double tol, bool boundaryCounts)
{
    TopExp_Explorer vertex(inner, TopAbs_VERTEX);
    if (!vertex.More())
        return false;
    const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()));
    // An outer shape without solids gives false. The first solid that classifies the point IN, or
    // ON when boundaryCounts is set, answers true.
    for (TopExp_Explorer solid(outer, TopAbs_SOLID); solid.More(); solid.Next()) {
        BRepClass3d_SolidClassifier classifier(solid.Current(), point, tol);
        const TopAbs_State state = classifier.State();
        if (state == TopAbs_IN || (boundaryCounts && state == TopAbs_ON))
            return true;
    }
    return false;
}

bool HasFaceWithoutSurface(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        TopLoc_Location location;
        if (BRep_Tool::Surface(TopoDS::Face(it.Current()), location).IsNull())
            return true;
    }
    return false;
}

} // namespace OvraSolidPoint
