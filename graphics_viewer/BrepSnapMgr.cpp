/*
 * Collects snap candidates for a pick point. Each PerformSnap form stores the pick, and the viewer
 * forms also store the renderer and the pick's display position; then the grid and geometry
 * searches run. Each snap routine passes every hit within tolerance to Accept. Accept overwrites
 * the single current result and appends to the list, and the snapped flag is only ever set to
 * true, so results and flag carry over between calls on one manager. Distances are display
 * distances from the pick's projected position, except middle and end snaps under the 3D snap
 * preference, which measure in model units.
 */
#include "BrepSnapMgr.h"

#include "DrawOpMgr.h"
#include "SarnBasicViewer.h"
#include "SarnPreference.h"
#include "ShapeLabelMgr.h"
#include "ViewerSnapGeometry.h"

#include <BRepAdaptor_CompCurve.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPC.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <vtkRenderer.h>

#include <cmath>

// The preference singleton is created on first request and kept for the rest of the program.
SarnPreference* SarnPreference::m_Instance = nullptr;

SarnPreference* SarnPreference::GetInstance()
{
    if (!m_Instance)
        m_Instance = new SarnPreference();
    return m_Instance;
}

// Without renderer every point maps to the display origin; WorldToDisplay uses the renderer's
// current camera and viewport, so results follow the view at call time.
gp_Pnt2d BrepSnapMgr::Get2DCoordinate(const gp_Pnt& point)
{
    if (!m_renderer)
        return gp_Pnt2d(0, 0);
    m_renderer->SetWorldPoint(point.X(), point.Y(), point.Z(), 1.0);
    m_renderer->WorldToDisplay();
    double display[3];
    m_renderer->GetDisplayPoint(display);
    return gp_Pnt2d(display[0], display[1]);
}

double BrepSnapMgr::PointDistance(const gp_Pnt& point, bool modelUnits)
{
    if (modelUnits)
        return point.Distance(m_pickPoint);
    return Get2DCoordinate(point).Distance(m_pickDisplayPoint);
}

// Each snap routine passes its own type code; the current result always ends as the last accepted
// candidate.
void BrepSnapMgr::Accept(int type, const gp_Pnt& point, double distance)
{
    m_snapResult.type = type;
    m_snapResult.point = point;
    m_snapResult.distance = distance;
    m_bSnapped = true;
    m_snapResults.push_back(m_snapResult);
}

void BrepSnapMgr::GetAllSnappabledGeometry(std::vector<TopoDS_Shape>& shapes)
{
    shapes = ShapeLabelMgr::GetAllShapes();
}

bool BrepSnapMgr::Begin(const double* point, SarnBasicViewer* viewer)
{
    // The renderer is kept for later calls, including the form without viewer.
    m_renderer = viewer ? viewer->GetRenderer().GetPointer() : nullptr;
    if (!m_renderer)
        return false;
    m_pickDisplayPoint = Get2DCoordinate(gp_Pnt(point[0], point[1], point[2]));
    return true;
}

bool BrepSnapMgr::PerformSnap(const double* point, std::vector<sSnapResult>& out, gp_Dir viewDir, double tolerance,
    SarnBasicViewer* viewer)
{
    if (!Begin(point, viewer))
        return false;
    m_tolerance = tolerance;
    m_viewDir = viewDir;
    m_pickPoint = gp_Pnt(point[0], point[1], point[2]);
    // Grid candidates are accepted before geometry ones here, so a geometry hit becomes the
    // current result.
    if (SarnPreference::GetInstance()->GetIsSnapGrid())
        SnapOnGrid();
    SnapOnGeometry();

    // Only what lies on the working plane reaches the caller; without a plane nothing does.
    out.clear();
    const Handle(Geom_Plane) plane = viewer->GetCurrentPlane();
    if (!plane.IsNull()) {
        const gp_Pln pln = plane->Pln();
        for (const sSnapResult& candidate : m_snapResults) {
            // A candidate passes when its distance to the plane is under 1e-6 model units; the
            // return value still reports candidates that failed this test.
            if (std::abs(pln.Distance(candidate.point)) < 1e-6)
                out.push_back(candidate);
        }
    }
    return m_bSnapped;
}

bool BrepSnapMgr::PerformSnap(const double* point, sSnapResult& result, gp_Dir viewDir, SarnBasicViewer* viewer)
{
    if (!Begin(point, viewer))
        return false;
    m_viewDir = viewDir;
    m_pickPoint = gp_Pnt(point[0], point[1], point[2]);
    if (SarnPreference::GetInstance()->GetIsSnapGrid())
        SnapOnGrid();
    SnapOnGeometry();
    result = m_snapResult;
    return m_bSnapped;
}

bool BrepSnapMgr::PerformSnap(const double* point, sSnapResult& result, gp_Dir viewDir, double tolerance)
{
    m_tolerance = tolerance;
    m_viewDir = viewDir;
    m_pickPoint = gp_Pnt(point[0], point[1], point[2]);
    // Display distances need the renderer of an earlier call with a viewer.
    if (m_renderer) {
        SnapOnGeometry();
        if (SarnPreference::GetInstance()->GetIsSnapGrid())
            SnapOnGrid();
    }
    result = m_snapResult;
    return m_bSnapped;
}

void BrepSnapMgr::SnapOnGrid()
{
    for (const gp_Pnt& grid : m_gridPoints) {
        const double d2 = Get2DCoordinate(grid).SquareDistance(m_pickDisplayPoint);
        // Squared display distances spare a square root per point: 25 admits points up to 5 units
        // away, e.g. an offset of 3 by 4 gives 25 and is accepted with distance 5.
        if (d2 <= m_gridToleranceSq)
            Accept(2, grid, std::sqrt(d2));
    }
}

void BrepSnapMgr::SnapOnGeometry()
{
    std::vector<TopoDS_Shape> shapes;
    GetAllSnappabledGeometry(shapes);
    const SarnPreference* preference = SarnPreference::GetInstance();
    const bool modelUnits = preference->Get3DSnap();
    gp_Pnt firstPoint;
    // The drawing's first point is available only while a drawing operation holds one; without it
    // perpendicular snapping is skipped even when switched on.
    const bool hasFirstPoint = DrawOpMgr::GetInstance()->GetFirstPoint(firstPoint);
    for (const TopoDS_Shape& shape : shapes) {
        if (shape.IsNull())
            continue;
        if (preference->GetIsSnapNear())
            SnapNear(shape);
        if (preference->GetIsSnapMiddle())
            SnapMiddle(shape, modelUnits);
        if (preference->GetIsSnapEnd())
            SnapEnd(shape, modelUnits);
        if (preference->GetIsPerPendicularGrid() && hasFirstPoint)
            SnapPerpendicular(shape, firstPoint);
    }
}

void BrepSnapMgr::SnapNear(const TopoDS_Shape& shape)
{
    // The sight line through the pick along the view direction; the tolerance is compared with the
    // returned distance, while the recorded distance is the display gap between the line point and
    // the curve point.
    const gp_Lin sight(m_pickPoint, m_viewDir);
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        gp_Pnt onLine;
        gp_Pnt onCurve;
        double distance = 0.0;
        if (!ovra_viewer::LineEdgeExtremum(sight, TopoDS::Edge(it.Current()), onLine, onCurve, distance))
            continue;
        if (distance <= m_tolerance)
            Accept(3, onCurve, Get2DCoordinate(onLine).Distance(Get2DCoordinate(onCurve)));
    }
}

void BrepSnapMgr::SnapMiddle(const TopoDS_Shape& shape, bool modelUnits)
{
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(it.Current()), first, last);
        if (curve.IsNull())
            continue;
        gp_Pnt middle;
        try {
            // The middle of the edge's parameter range, which differs from the halfway point along
            // the edge on curves not parametrised by arc length.
            middle = curve->Value((first + last) * 0.5);
        } catch (const Standard_Failure&) {
            continue;
        }
        const double distance = PointDistance(middle, modelUnits);
        if (distance <= m_tolerance)
            Accept(0, middle, distance);
    }
}

void BrepSnapMgr::SnapEnd(const TopoDS_Shape& shape, bool modelUnits)
{
    for (TopExp_Explorer it(shape, TopAbs_VERTEX); it.More(); it.Next()) {
        const gp_Pnt vertex = BRep_Tool::Pnt(TopoDS::Vertex(it.Current()));
        const double distance = PointDistance(vertex, modelUnits);
        if (distance <= m_tolerance)
            Accept(1, vertex, distance);
    }
}

void BrepSnapMgr::SnapPerpendicular(const TopoDS_Shape& shape, const gp_Pnt& firstPoint)
{
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        gp_Pnt foot;
        try {
            // The edge is wrapped in a single-edge wire so BRepAdaptor_CompCurve can serve it as
            // the curve for the point-to-curve extremum.
            BRepBuilderAPI_MakeWire wire(TopoDS::Edge(it.Current()));
            if (!wire.IsDone())
                continue;
            BRepAdaptor_CompCurve adaptor(wire.Wire(), Standard_False);
            Extrema_ExtPC projection(firstPoint, adaptor, adaptor.FirstParameter(), adaptor.LastParameter(), 1e-10);
            // No foot on this edge: the others may still have one.
            if (!projection.IsDone() || projection.NbExt() == 0)
                continue;
            // The first extremum is taken, whatever its distance compared with other extrema on
            // the edge.
            foot = projection.Point(1).Value();
        } catch (const Standard_Failure&) {
            continue;
        }
        const double distance = Get2DCoordinate(foot).Distance(m_pickDisplayPoint);
        if (distance <= m_tolerance)
            Accept(4, foot, distance);
    }
}
