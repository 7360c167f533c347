/*
 * Turns cursor positions into the points and shapes that draw operations use. GetPickPoint moves
 * the raw point onto the viewer's working plane along the camera's view direction (skipped when 3D
 * snap is on), snaps it through BrepSnapMgr, and drives both the viewer's snap marker and
 * DrawOpMgr's status text. GetSinglePickObject casts a line along the same direction through a
 * point, collects hits on the edges and faces of the selection manager's backup shapes into
 * m_records, and returns the shape of the nearest hit. The records, and the shape copies they
 * point into, are only replaced by the next GetSinglePickObject.
 */
#include "PickerMgr.h"

#include "BrepSnapMgr.h"
#include "DrawOpMgr.h"
#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"
#include "SarnBasicViewer.h"
#include "SarnPreference.h"
#include "ViewerSnapGeometry.h"

#include <BRepClass3d_Intersector3d.hxx>
#include <GeomAPI_IntCS.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <vtkCamera.h>
#include <vtkRenderer.h>

// Null until the first GetInstance call creates the instance.
PickerMgr* PickerMgr::m_PickerInstace = nullptr;

namespace {

// The active camera's direction of projection; -Z without camera.
gp_Dir ViewDirection(SarnBasicViewer* viewer)
{
    vtkRenderer* renderer = viewer ? viewer->GetRenderer().GetPointer() : nullptr;
    if (renderer && renderer->GetActiveCamera()) {
        double d[3];
        renderer->GetActiveCamera()->GetDirectionOfProjection(d);
        // gp_Dir throws a Standard_Failure on a zero-length vector; that case and a missing camera
        // both fall back to -Z.
        try {
            return gp_Dir(d[0], d[1], d[2]);
        } catch (const Standard_Failure&) {
        }
    }
    return gp_Dir(0, 0, -1);
}

} // namespace

QString SnapStatusText(const sSnapResult& result)
{
    // In the formats below, %4.5f means width 4 with five decimals, so 1.5 prints as "1.50000".
    const double x = result.point.X(), y = result.point.Y(), z = result.point.Z();
    switch (result.type) {
    case 0:
        return DrawerOutput::GetQStringFromChar("Snap Middle:%4.5f, %5.5f, %5.5f", x, y, z);
    case 1:
        return DrawerOutput::GetQStringFromChar("Snap End Point:%4.5f, %5.5f, %5.5f", x, y, z);
    case 2:
        return DrawerOutput::GetQStringFromChar("Snap Grid:%4.5f, %5.5f, %5.5f", x, y, z);
    case 3:
        return DrawerOutput::GetQStringFromChar("Snap Point on Line:%4.5f, %5.5f, %5.5f", x, y, z);
    case 4:
        return DrawerOutput::GetQStringFromChar("Snap Perpendicular on Line:%4.5f, %5.5f, %5.5f", x, y, z);
    default:
        return QString();
    }
}

PickerMgr* PickerMgr::GetInstance()
{
    if (!m_PickerInstace)
        m_PickerInstace = new PickerMgr();
    return m_PickerInstace;
}

void PickerMgr::RenderSnapPoint(SarnBasicViewer* viewer, const sSnapResult* result)
{
    if (viewer)
        viewer->RenderSnapPoint(result);
}

gp_Pnt PickerMgr::CalculatePointOnPlane(SarnBasicViewer* viewer, gp_Pnt picked)
{
    const Handle(Geom_Plane) plane = viewer ? viewer->GetCurrentPlane() : Handle(Geom_Plane)();
    // With no viewer or no working plane, the point is used as picked.
    if (plane.IsNull())
        return picked;
    try {
        // Casts a line through the picked point along the view direction. For example, (1, 2, 5)
        // with direction (0, 0, -1) meets the XY plane at (1, 2, 0).
        const Handle(Geom_Line) line = new Geom_Line(picked, ViewDirection(viewer));
        GeomAPI_IntCS intersection(line, plane);
        // A line parallel to the plane gives no point, or a segment when it lies in the plane;
        // either way the picked point is kept.
        if (intersection.IsDone() && intersection.NbPoints() == 1 && intersection.NbSegments() == 0)
            return intersection.Point(1);
    } catch (const Standard_Failure&) {
    }
    return picked;
}

gp_Pnt PickerMgr::GetPickPoint(SarnBasicViewer* viewer, gp_Pnt picked)
{
    gp_Pnt p = picked;
    // With 3D snap on, the raw point goes straight to snapping instead of first being moved onto
    // the plane.
    if (!SarnPreference::GetInstance()->Get3DSnap())
        p = CalculatePointOnPlane(viewer, picked);
    if (!viewer)
        return p;

    BrepSnapMgr snap;
    snap.InitGridData(viewer->GetCurrentPlanePoints());
    std::vector<sSnapResult> candidates;
    const double xyz[3] = {p.X(), p.Y(), p.Z()};
    snap.PerformSnap(xyz, candidates, ViewDirection(viewer), 10.0, viewer);
    // No candidate: passing null removes the marker and renders, and the last status text is left
    // as it was.
    if (candidates.empty()) {
        RenderSnapPoint(viewer, nullptr);
        return p;
    }
    // The first found wins, not the nearest.
    const sSnapResult& chosen = candidates.front();
    RenderSnapPoint(viewer, &chosen);
    DrawOpMgr::GetInstance()->SetOutputString(SnapStatusText(chosen));
    return chosen.point;
}

std::vector<gp_Pnt> PickerMgr::GetPickPointOnEdge(const TopoDS_Shape* shape, const gp_Lin& line)
{
    std::vector<gp_Pnt> points;
    if (!shape || shape->IsNull())
        return points;
    if (shape->ShapeType() != TopAbs_WIRE && shape->ShapeType() != TopAbs_EDGE)
        return points;
    // Only edges are visited, so for a wire each of its edges can add one point.
    for (TopExp_Explorer it(*shape, TopAbs_EDGE); it.More(); it.Next()) {
        gp_Pnt onLine;
        gp_Pnt onCurve;
        double distance = 0.0;
        if (!ovra_viewer::LineEdgeExtremum(line, TopoDS::Edge(it.Current()), onLine, onCurve, distance))
            continue;
        points.push_back(onLine);
        // squaredDistance stays -1 until GetSinglePickObject measures it; the stored pointer is
        // the caller's, so the shape must outlive the record.
        m_records.push_back({onLine, -1.0, shape, 0});
    }
    return points;
}

std::vector<gp_Pnt> PickerMgr::GetPickPointOnSolid(const TopoDS_Shape* shape, const gp_Lin& line)
{
    std::vector<gp_Pnt> points;
    if (!shape || shape->IsNull())
        return points;
    for (TopExp_Explorer it(*shape, TopAbs_FACE); it.More(); it.Next()) {
        // A Standard_Failure on one face skips only that face, and the remaining faces are still
        // tried.
        try {
            BRepClass3d_Intersector3d intersector;
            intersector.Perform(line, 1.0, 0.01, TopoDS::Face(it.Current()));
            if (!intersector.IsDone() || !intersector.HasAPoint())
                continue;
            points.push_back(intersector.Pnt());
            m_records.push_back({intersector.Pnt(), -1.0, shape, 0});
        } catch (const Standard_Failure&) {
        }
    }
    return points;
}

const TopoDS_Shape* PickerMgr::GetSinglePickObject(SarnBasicViewer* viewer, gp_Pnt point)
{
    // Both helpers append, so the records are cleared here to drop the previous call's hits.
    m_records.clear();
    // Records point into this copy, kept until the next call.
    m_pickedShapes = OvraSelectionMgr::GetInstance()->GetBackupshapeList();
    const gp_Lin line(point, ViewDirection(viewer));
    for (const TopoDS_Shape& shape : m_pickedShapes) {
        if (shape.IsNull())
            continue;
        if (shape.ShapeType() == TopAbs_WIRE || shape.ShapeType() == TopAbs_EDGE)
            GetPickPointOnEdge(&shape, line);
        else
            GetPickPointOnSolid(&shape, line);
    }
    const TopoDS_Shape* nearest = nullptr;
    // The sentinel leaves nearest null when no record exists. The strict < keeps the first of
    // equal distances, so squared distances 4, 1, 1 pick the second record's shape.
    double best = 1e20;
    for (PickedPointRecord& record : m_records) {
        // Every hit lies on the infinite line through point, so this is how far along the line the
        // hit is, in either direction, squared.
        record.squaredDistance = point.SquareDistance(record.point);
        if (record.squaredDistance < best) {
            best = record.squaredDistance;
            nearest = record.shape;
        }
    }
    return nearest;
}
