/*
 * Provides interactive drawing operations for the viewer. Each op collects points picked on mouse
 * events, previews with temporary VTK actors while the cursor moves, and on its last click fills
 * the matching creation command and runs it through RunUICommand. CurveDrawOpBase holds the
 * preview actors m_tempLineActor and m_tempCircleActor and two ways to finish: the arc manner
 * removes both actors and ends the op, and the line manner also sets m_bActionFinished.
 * ThreePointCurveDrawOp and FreeCurveDrawOp hold the click sequence shared by arc and circle, and
 * by Bézier and B-spline.
 */
#include "CurveDrawOps.h"

#include "BSplineCommand.h"
#include "CommandMessages.h"
#include "CurveCreateCommands.h"
#include "DrawOpMgr.h"
#include "DrawOpSupport.h"
#include "EllipseShapeParaCreator.h"
#include "OvraCommandManager.h"
#include "OvraOccEdgeFaceToVtk.h"
#include "SarnBasicViewer.h"

#include <QCoreApplication>
#include <QInputDialog>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GC_MakeCircle.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>

#include <vtkActor.h>
#include <vtkArcSource.h>
#include <vtkCellArray.h>
#include <vtkMath.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolygon.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kCurveDrawContext = "CurveDrawOps";

// Prompts are translated in the CurveDrawOps context and sent through Dump at level 0 by default;
// failures use level 1 and warnings level 2.
void Say(const char* text, int level = 0)
{
    ovra_commands::Dump(level, QCoreApplication::translate(kCurveDrawContext, text));
}

using ovra_draw::Pick;
using ovra_draw::RemoveActor;
using ovra_draw::ToArray;

// Both the viewer and its renderer are required; the preview helpers return early without them.
bool HasRenderer(SarnBasicViewer* viewer)
{
    return viewer && viewer->GetRenderer();
}

void Repaint(SarnBasicViewer* viewer)
{
    if (viewer)
        viewer->update();
}

// One closed polygon through the points as an actor of the given look.
vtkSmartPointer<vtkActor> PolygonActor(const std::vector<gp_Pnt>& corners, double r, double g, double b,
                                       double opacity)
{
    // Point i of the data is corner i, so the polygon cell lists ids 0 to n-1. Four corners give
    // ids 0, 1, 2 and 3, closed back to 0 by the cell.
    auto points = vtkSmartPointer<vtkPoints>::New();
    auto polygon = vtkSmartPointer<vtkPolygon>::New();
    polygon->GetPointIds()->SetNumberOfIds(static_cast<vtkIdType>(corners.size()));
    for (std::size_t i = 0; i < corners.size(); ++i) {
        double xyz[3];
        ToArray(corners[i], xyz);
        points->InsertNextPoint(xyz);
        polygon->GetPointIds()->SetId(static_cast<vtkIdType>(i), static_cast<vtkIdType>(i));
    }
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    cells->InsertNextCell(polygon);
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(points);
    data->SetPolys(cells);
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(data);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(r, g, b);
    // The wireframe representation shows only the outline, so the preview does not hide what lies
    // behind it.
    actor->GetProperty()->SetRepresentationToWireframe();
    actor->GetProperty()->SetOpacity(opacity);
    return actor;
}

vtkSmartPointer<vtkActor> ArcActor(vtkArcSource* source, double opacity)
{
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    // The mapper is fed from the source's output port, so the arc is generated when the actor is
    // rendered.
    mapper->SetInputConnection(source->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetOpacity(opacity);
    actor->GetProperty()->SetColor(0.8, 0.0, 0.8);
    actor->GetProperty()->SetLineWidth(1.0);
    return actor;
}

vtkSmartPointer<vtkActor> EdgeActor(const TopoDS_Edge& edge)
{
    // A null edge gives an empty pointer, which ShowSecondPreview treats as clearing the preview.
    if (edge.IsNull())
        return {};
    vtkSmartPointer<vtkActor> actor = OvraOccEdgeFaceToVtk::TopoDS_EdgeToVTKActor(edge, 0.1);
    // The colour is set only when the converter returned an actor.
    if (actor)
        actor->GetProperty()->SetColor(1.0, 0.2, 0.2);
    return actor;
}

} // namespace

// ---- shared -----------------------------------------------------------------------------------

CurveDrawOpBase::~CurveDrawOpBase() = default;

void CurveDrawOpBase::FinishArcManner(SarnBasicViewer* viewer)
{
    // Both previews are dropped before the common finish, so no temporary actor outlives the op.
    RemoveActor(viewer, m_tempLineActor);
    RemoveActor(viewer, m_tempCircleActor);
    DrawOpCommon::FinishCurrentOp(viewer);
    Repaint(viewer);
}

void CurveDrawOpBase::FinishLineManner(SarnBasicViewer* viewer)
{
    FinishArcManner(viewer);
    // This flag stops FreeCurveDrawOp from taking more clicks, moves or finishes until InitAction
    // clears it.
    m_bActionFinished = true;
}

void CurveDrawOpBase::CancelWith(SarnBasicViewer* viewer, const char* text)
{
    Say(text);
    FinishArcManner(viewer);
}

void CurveDrawOpBase::ShowSecondPreview(SarnBasicViewer* viewer, vtkSmartPointer<vtkActor> actor)
{
    if (!HasRenderer(viewer))
        return;
    // The previous preview is removed first, so at most one second preview is on screen; an empty
    // actor just clears it.
    RemoveActor(viewer, m_tempCircleActor);
    m_tempCircleActor = actor;
    if (actor)
        viewer->GetRenderer()->AddActor(actor);
    // The view is rendered even when the preview was only cleared.
    viewer->ForceRender();
}

bool CurveDrawOpBase::RunCurveCommand(IUICommand* command, SarnBasicViewer* viewer, const char* failureText)
{
    command->SetRefreshTreeAfterExecute(true);
    // A return of 0 from RunUICommand counts as created, and the tree is refreshed after execute.
    const bool made = RunUICommand(command) == 0;
    // With no failureText, a failure produces no message.
    if (!made && failureText)
        Say(failureText, 1);
    if (viewer)
        viewer->ForceRender();
    return made;
}

// ---- line -------------------------------------------------------------------------------------

DrawLineOp::DrawLineOp() = default;
DrawLineOp::~DrawLineOp() = default;

void DrawLineOp::InitAction(SarnBasicViewer*)
{
    m_bStartSet = false;
    m_bEndSet = false;
    Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Line: Input start point"));
}

bool DrawLineOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    const gp_Pnt picked = Pick(viewer, point);
    // Before the first click the cursor is handed to DrawOpMgr as the first point, and nothing is
    // drawn.
    if (!m_bStartSet) {
        m_startPoint = picked;
        DrawOpMgr::GetInstance()->SetFirstPoint(picked);
        return false;
    }
    double a[3], b[3];
    ToArray(m_startPoint, a);
    ToArray(picked, b);
    // After the first click a rubber-band line follows the cursor from the start point.
    DrawOpCommon::DrawTempLine(viewer, a, b);
    return false;
}

bool DrawLineOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    // The first click fixes the start. The second fixes the end, creates the line and resets both
    // flags, so the next click starts a new line.
    if (!m_bStartSet) {
        Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Line: Input end point"));
        m_startPoint = Pick(viewer, point);
        m_bStartSet = true;
        return false;
    }
    m_endPoint = Pick(viewer, point);
    PerformDraw(viewer);
    m_bStartSet = false;
    m_bEndSet = false;
    Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Line: Done"));
    Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Line: Input start point"));
    FinishCurrentOp(viewer);
    return false;
}

void DrawLineOp::PerformDraw(SarnBasicViewer* viewer)
{
    // Points closer than 1e-6 are dropped here without a message, a stricter test than the 1e-7 of
    // LineCommand.
    if (m_startPoint.Distance(m_endPoint) < 1e-6)
        return;
    auto* command = new LineCommand();
    command->m_startPoint = m_startPoint;
    command->m_endPoint = m_endPoint;
    RunCurveCommand(command, viewer, nullptr);
}

void DrawLineOp::CreateBy2Points(const gp_Pnt& start, const gp_Pnt& end)
{
    if (start.Distance(end) < 1e-6)
        return;
    auto* command = new LineCommand();
    // There is no tree refresh per segment and no render here; PerformDrawLineList renders once
    // after all segments.
    command->SetRefreshTreeAfterExecute(false);
    command->m_startPoint = start;
    command->m_endPoint = end;
    RunUICommand(command);
}

void DrawLineOp::PerformDrawLineList(const std::vector<gp_Pnt>& points, SarnBasicViewer* viewer)
{
    // Two points give one line, and three or more give a closed outline. For example, four points
    // give three consecutive segments plus the closing one back to the first. One point or none
    // draws nothing, though the viewer is still rendered.
    if (points.size() == 2) {
        CreateBy2Points(points[0], points[1]);
    } else if (points.size() >= 3) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            CreateBy2Points(points[i], points[i + 1]);
        CreateBy2Points(points.back(), points.front());
    }
    if (viewer)
        viewer->ForceRender();
}

void DrawLineOp::ActionCancelled(SarnBasicViewer* viewer)
{
    CancelWith(viewer, QT_TRANSLATE_NOOP("CurveDrawOps", "Line: Cancel"));
}

void DrawLineOp::FinishCurrentOp(SarnBasicViewer* viewer)
{
    FinishLineManner(viewer);
}

// ---- three points -----------------------------------------------------------------------------

ThreePointCurveDrawOp::ThreePointCurveDrawOp(const Texts& texts)
    : m_texts(texts)
{
}

ThreePointCurveDrawOp::~ThreePointCurveDrawOp() = default;

void ThreePointCurveDrawOp::InitAction(SarnBasicViewer*)
{
    m_bFirstSet = false;
    m_bSecondSet = false;
    Say(m_texts.first);
}

bool ThreePointCurveDrawOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    // Each click fills the next of first, second and third. The third click creates the curve,
    // resets both flags and prompts for a new first point.
    const gp_Pnt picked = Pick(viewer, point);
    if (!m_bFirstSet) {
        m_first = picked;
        m_bFirstSet = true;
        Say(m_texts.second);
        return false;
    }
    if (!m_bSecondSet) {
        m_second = picked;
        m_bSecondSet = true;
        Say(m_texts.third);
        return false;
    }
    m_third = picked;
    PerformDraw(viewer);
    m_bFirstSet = false;
    m_bSecondSet = false;
    FinishCurrentOp(viewer);
    Say(m_texts.done);
    Say(m_texts.first);
    return false;
}

void ThreePointCurveDrawOp::DrawLineFromFirst(SarnBasicViewer* viewer, const gp_Pnt& cursor)
{
    double a[3], b[3];
    ToArray(m_first, a);
    ToArray(cursor, b);
    DrawOpCommon::DrawTempLine(viewer, a, b);
}

// ---- arc --------------------------------------------------------------------------------------

DrawArcOp::DrawArcOp()
    : ThreePointCurveDrawOp({QT_TRANSLATE_NOOP("CurveDrawOps", "Arc: Input first point"),
                             QT_TRANSLATE_NOOP("CurveDrawOps", "Arc: Input second point"),
                             QT_TRANSLATE_NOOP("CurveDrawOps", "Arc: Input third point"),
                             QT_TRANSLATE_NOOP("CurveDrawOps", "Arc: Done")})
{
}

DrawArcOp::~DrawArcOp() = default;

bool DrawArcOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    if (!m_bFirstSet)
        return false;
    const gp_Pnt picked = Pick(viewer, point);
    if (!m_bSecondSet) {
        // With one point fixed, the preview is a line from it to the cursor.
        DrawLineFromFirst(viewer, picked);
        return false;
    }
    if (!HasRenderer(viewer))
        return false;
    double a[3], b[3], c[3];
    ToArray(m_first, a);
    ToArray(m_second, b);
    ToArray(picked, c);
    auto source = vtkSmartPointer<vtkArcSource>::New();
    source->SetPoint1(a);
    source->SetPoint2(b);
    // The preview arc is centred on the cursor and runs from the first point to the second, in 64
    // segments.
    source->SetCenter(c);
    source->SetResolution(64);
    ShowSecondPreview(viewer, ArcActor(source, 0.6));
    return false;
}

void DrawArcOp::PerformDraw(SarnBasicViewer* viewer)
{
    auto* command = new ArcCommand();
    command->m_firstPoint = m_first;
    command->m_secondPoint = m_second;
    command->m_thirdPoint = m_third;
    // The failure text is shown at level 1 whenever the run does not return 0.
    RunCurveCommand(command, viewer,
                    QT_TRANSLATE_NOOP("CurveDrawOps", "Arc: Failed to create arc (points may be collinear or coincident)"));
}

void DrawArcOp::ActionCancelled(SarnBasicViewer* viewer)
{
    CancelWith(viewer, QT_TRANSLATE_NOOP("CurveDrawOps", "Arc: Cancel"));
}

void DrawArcOp::FinishCurrentOp(SarnBasicViewer* viewer)
{
    FinishArcManner(viewer);
}

// ---- circle -----------------------------------------------------------------------------------

DrawCircleOp::DrawCircleOp()
    : ThreePointCurveDrawOp({QT_TRANSLATE_NOOP("CurveDrawOps", "Circle: Input first point on circle"),
                             QT_TRANSLATE_NOOP("CurveDrawOps", "Circle: Input second point on circle"),
                             QT_TRANSLATE_NOOP("CurveDrawOps", "Circle: Input third point on circle"),
                             QT_TRANSLATE_NOOP("CurveDrawOps", "Circle: Done")})
{
}

DrawCircleOp::~DrawCircleOp() = default;

bool DrawCircleOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    const gp_Pnt picked = Pick(viewer, point);
    if (!m_bFirstSet) {
        // Before the first click the cursor is stored in m_first; the click then overwrites it.
        m_first = picked;
        return false;
    }
    if (!m_bSecondSet) {
        DrawLineFromFirst(viewer, picked);
        return false;
    }
    DrawTempCircle(viewer, picked);
    return false;
}

void DrawCircleOp::DrawTempCircle(SarnBasicViewer* viewer, const gp_Pnt& cursor)
{
    if (!HasRenderer(viewer))
        return;
    double a[3], b[3], c[3], centre[3];
    ToArray(m_first, a);
    ToArray(m_second, b);
    ToArray(cursor, c);
    // Solve3PointCircle returns the radius and writes the centre. When it gives no positive finite
    // radius, the function returns and the previous preview stays.
    const double radius = vtkMath::Solve3PointCircle(a, b, c, centre);
    if (!std::isfinite(radius) || !(radius > 0.0))
        return;
    double toFirst[3], toSecond[3];
    vtkMath::Subtract(a, c, toFirst);
    vtkMath::Subtract(b, c, toSecond);
    auto source = vtkSmartPointer<vtkArcSource>::New();
    // The angle at the cursor between its chords to the two points is obtuse only when the cursor
    // is on the shorter arc; 1.57 is just under a right angle.
    if (vtkMath::AngleBetweenVectors(toFirst, toSecond) > 1.57) {
        // The cursor sees the two points under an obtuse angle: it lies on the shorter arc.
        source->SetPoint1(a);
        source->SetPoint2(b);
    } else {
        source->SetPoint1(b);
        source->SetPoint2(a);
        source->SetNegative(true);
    }
    source->SetCenter(centre);
    source->SetResolution(64);
    ShowSecondPreview(viewer, ArcActor(source, 0.6));
}

void DrawCircleOp::PerformDraw(SarnBasicViewer* viewer)
{
    const char* failure =
        QT_TRANSLATE_NOOP("CurveDrawOps", "Circle: Failed to create circle (points may be collinear or coincident)");
    gp_Pnt centre;
    double radius = 0.0;
    try {
        // The order of the three points does not change the circle's centre or radius, and only
        // these two are handed on.
        GC_MakeCircle maker(m_first, m_third, m_second);
        // A failed construction or a kernel exception ends the draw with the failure text and no
        // command.
        if (!maker.IsDone()) {
            Say(failure, 1);
            return;
        }
        centre = maker.Value()->Location();
        radius = maker.Value()->Radius();
    } catch (const Standard_Failure&) {
        Say(failure, 1);
        return;
    }
    auto* command = new CircleCommand();
    command->m_center = centre;
    command->m_radius = radius;
    RunCurveCommand(command, viewer, failure);
}

void DrawCircleOp::ActionCancelled(SarnBasicViewer* viewer)
{
    Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Circle: Cancel"));
    // Circle cancels and finishes through DrawOpCommon directly, not through CancelWith or
    // FinishArcManner.
    DrawOpCommon::ActionCancelled(viewer);
}

void DrawCircleOp::FinishCurrentOp(SarnBasicViewer* viewer)
{
    DrawOpCommon::FinishCurrentOp(viewer);
}

// ---- ellipse ----------------------------------------------------------------------------------

DrawEllipseOp::DrawEllipseOp() = default;
DrawEllipseOp::~DrawEllipseOp() = default;

void DrawEllipseOp::InitAction(SarnBasicViewer*)
{
    m_bFirstSet = false;
    Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Ellipse: Input center point"));
}

bool DrawEllipseOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    const gp_Pnt picked = Pick(viewer, point);
    // There are two clicks: the centre, then a point whose distance from it gives the major
    // radius.
    if (!m_bFirstSet) {
        m_first = picked;
        m_bFirstSet = true;
        Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Ellipse: Input major axis end point"));
        return false;
    }
    m_second = picked;
    PerformDraw(viewer);
    m_bFirstSet = false;
    FinishCurrentOp(viewer);
    Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Ellipse: Done"));
    return false;
}

bool DrawEllipseOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    const gp_Pnt picked = Pick(viewer, point);
    if (!m_bFirstSet) {
        m_first = picked;
        DrawOpMgr::GetInstance()->SetFirstPoint(picked);
        return false;
    }
    DrawTempEllipse(viewer, picked);
    return false;
}

void DrawEllipseOp::DrawTempEllipse(SarnBasicViewer* viewer, const gp_Pnt& cursor)
{
    if (!HasRenderer(viewer))
        return;
    // Only the distance to the cursor is used; its direction does not reach BuildEllipse.
    const double major = m_first.Distance(cursor);
    // A cursor on the centre clears the preview instead of building a degenerate ellipse.
    if (major < 1e-7) {
        ShowSecondPreview(viewer, {});
        return;
    }
    TopoDS_Edge edge;
    try {
        // The minor radius is 0.6 of the major, as in PerformDraw, so a major of 10 gives a minor
        // of 6.
        const TopoDS_Shape shape = EllipseShapeParaCreator::BuildEllipse(m_first, major, 0.6 * major);
        TopExp_Explorer explorer(shape, TopAbs_EDGE);
        // The preview is the first edge of the built shape. An exception leaves the edge null,
        // which clears the preview.
        if (explorer.More())
            edge = TopoDS::Edge(explorer.Current());
    } catch (const Standard_Failure&) {
    }
    vtkSmartPointer<vtkActor> actor = EdgeActor(edge);
    if (actor) {
        // Magenta at half opacity replaces the red that EdgeActor sets.
        actor->GetProperty()->SetColor(0.8, 0.0, 0.8);
        actor->GetProperty()->SetOpacity(0.5);
    }
    ShowSecondPreview(viewer, actor);
}

void DrawEllipseOp::PerformDraw(SarnBasicViewer* viewer)
{
    // There is no check here: a second click on the centre gives radii of 0, which
    // EllipseCommand::CanExecute refuses.
    const double major = m_first.Distance(m_second);
    auto* command = new EllipseCommand();
    command->m_center = m_first;
    command->m_majorRadius = major;
    command->m_minorRadius = 0.6 * major;
    RunCurveCommand(command, viewer, nullptr);
}

void DrawEllipseOp::ActionCancelled(SarnBasicViewer* viewer)
{
    CancelWith(viewer, QT_TRANSLATE_NOOP("CurveDrawOps", "Ellipse: Cancel"));
}

void DrawEllipseOp::FinishCurrentOp(SarnBasicViewer* viewer)
{
    FinishLineManner(viewer);
}

// ---- rectangle --------------------------------------------------------------------------------

DrawRectangleOp::DrawRectangleOp() = default;
DrawRectangleOp::~DrawRectangleOp() = default;

void DrawRectangleOp::InitAction(SarnBasicViewer*)
{
    m_bFirstSet = false;
    Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Rectangle: Input first corner"));
}

bool DrawRectangleOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    const gp_Pnt picked = Pick(viewer, point);
    if (!m_bFirstSet) {
        m_first = picked;
        m_bFirstSet = true;
        Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Rectangle: Input opposite corner"));
        return false;
    }
    m_opposite = picked;
    PerformDraw(viewer);
    m_bFirstSet = false;
    FinishCurrentOp(viewer);
    Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Rectangle: Done"));
    return false;
}

bool DrawRectangleOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    const gp_Pnt picked = Pick(viewer, point);
    if (!m_bFirstSet) {
        m_first = picked;
        DrawOpMgr::GetInstance()->SetFirstPoint(picked);
        return false;
    }
    DrawTempRectangle(viewer, m_first, picked);
    return false;
}

void DrawRectangleOp::DrawTempRectangle(SarnBasicViewer* viewer, const gp_Pnt& first, const gp_Pnt& cursor)
{
    // Nothing is drawn while the cursor is exactly on the first corner.
    if (!HasRenderer(viewer) || first.Distance(cursor) == 0.0)
        return;
    // The rectangle is axis-aligned in XY at the first corner's Z, and the cursor's Z is ignored.
    // A first corner (5,2,1) and cursor (1,4,7) give x from 1 to 5 and y from 2 to 4 at z 1.
    const double x0 = std::min(first.X(), cursor.X()), x1 = std::max(first.X(), cursor.X());
    const double y0 = std::min(first.Y(), cursor.Y()), y1 = std::max(first.Y(), cursor.Y());
    const double z = first.Z();
    // This preview uses m_tempLineActor rather than the second-preview slot, replacing the
    // previous rectangle.
    RemoveActor(viewer, m_tempLineActor);
    m_tempLineActor = PolygonActor({gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z)}, 1.0,
                                   0.2, 0.2, 0.4);
    viewer->GetRenderer()->AddActor(m_tempLineActor);
    viewer->ForceRender();
}

void DrawRectangleOp::PerformDraw(SarnBasicViewer* viewer)
{
    auto* command = new RectangleCommand();
    // The base is the lower-left corner. For corners (5,2,1) and (1,4,7) it is (1,2,1), with
    // length 4 and width 2. Two corners sharing an X or a Y give a zero side, which
    // RectangleCommand refuses.
    command->m_basePoint = gp_Pnt(std::min(m_first.X(), m_opposite.X()), std::min(m_first.Y(), m_opposite.Y()),
                                  m_first.Z());
    command->m_length = std::fabs(m_first.X() - m_opposite.X());
    command->m_width = std::fabs(m_first.Y() - m_opposite.Y());
    RunCurveCommand(command, viewer, nullptr);
}

void DrawRectangleOp::ActionCancelled(SarnBasicViewer* viewer)
{
    CancelWith(viewer, QT_TRANSLATE_NOOP("CurveDrawOps", "Rectangle: Cancel"));
}

void DrawRectangleOp::FinishCurrentOp(SarnBasicViewer* viewer)
{
    FinishLineManner(viewer);
}

// ---- regular polygon --------------------------------------------------------------------------

DrawOrthPolygonOp::DrawOrthPolygonOp() = default;
DrawOrthPolygonOp::~DrawOrthPolygonOp() = default;

void DrawOrthPolygonOp::InitAction(SarnBasicViewer*)
{
    m_bCenterSet = false;
    Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Polygon: Input center point"));
}

bool DrawOrthPolygonOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    const gp_Pnt picked = Pick(viewer, point);
    if (!m_bCenterSet) {
        m_center = picked;
        m_bCenterSet = true;
        bool accepted = false;
        // The edge count is asked right after the centre click, with a default of 6, a range of 3
        // to 360 and a step of 1.
        const int edges = QInputDialog::getInt(viewer, QCoreApplication::translate(kCurveDrawContext, "Polygon edges"),
                                               QCoreApplication::translate(kCurveDrawContext, "Edge number:"), 6, 3, 360, 1,
                                               &accepted);
        if (accepted && edges >= 3) {
            m_edgeCount = edges;
            Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Polygon: Input second point"));
        } else {
            // The centre stays: the next click is the vertex, with the edges of before.
            Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Polygon: edge number invalid/cancelled"), 2);
            FinishCurrentOp(viewer);
        }
        return false;
    }
    m_second = picked;
    PerformDraw(viewer);
    m_bCenterSet = false;
    FinishCurrentOp(viewer);
    return false;
}

bool DrawOrthPolygonOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    if (!m_bCenterSet)
        return false;
    DrawTempLine(viewer, Pick(viewer, point));
    return false;
}

void DrawOrthPolygonOp::DrawTempLine(SarnBasicViewer* viewer, const gp_Pnt& cursor)
{
    if (!HasRenderer(viewer) || m_edgeCount < 3)
        return;
    // The corners are the cursor rotated about the Z axis through the centre by i·2π/n, so they
    // keep the cursor's Z. Four edges, a centre at the origin and a cursor at (1,0,0) give
    // (1,0,0), (0,1,0), (-1,0,0) and (0,-1,0).
    const gp_Ax1 axis(m_center, gp_Dir(0.0, 0.0, 1.0));
    std::vector<gp_Pnt> corners;
    corners.reserve(static_cast<std::size_t>(m_edgeCount));
    for (int i = 0; i < m_edgeCount; ++i)
        corners.push_back(cursor.Rotated(axis, i * 6.283185307179586 / m_edgeCount));
    ShowSecondPreview(viewer, PolygonActor(corners, 1.0, 0.2, 0.2, 0.5));
}

void DrawOrthPolygonOp::PerformDraw(SarnBasicViewer* viewer)
{
    auto* command = new PolygonCommand();
    command->m_center = m_center;
    command->m_secondPoint = m_second;
    command->m_edgeCount = m_edgeCount;
    RunCurveCommand(command, viewer, nullptr);
}

void DrawOrthPolygonOp::ActionCancelled(SarnBasicViewer* viewer)
{
    CancelWith(viewer, QT_TRANSLATE_NOOP("CurveDrawOps", "Polygon: Cancel"));
}

void DrawOrthPolygonOp::FinishCurrentOp(SarnBasicViewer* viewer)
{
    FinishArcManner(viewer);
}

// ---- free curves ------------------------------------------------------------------------------

FreeCurveDrawOp::FreeCurveDrawOp(const Texts& texts)
    : m_texts(texts)
{
}

FreeCurveDrawOp::~FreeCurveDrawOp() = default;

void FreeCurveDrawOp::InitAction(SarnBasicViewer*)
{
    // Starting clears the points and the finished flag, so a finished op takes clicks again.
    m_controlPoints.clear();
    m_bActionFinished = false;
    Say(m_texts.start);
}

bool FreeCurveDrawOp::AddMousePoint(SarnBasicViewer* viewer, const double* point)
{
    // Overrides can refuse a point by returning false; this base version always accepts.
    m_controlPoints.push_back(Pick(viewer, point));
    return true;
}

bool FreeCurveDrawOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    if (m_bActionFinished)
        return false;
    // A refused point ends the click without the closing test or a preview.
    if (!AddMousePoint(viewer, point))
        return false;
    const gp_Pnt cursor = Pick(viewer, point);
    // The click is added before this test, so the click near the first point stays as the last
    // control point. Clicks A, B and then near A give three points, and the curve is drawn.
    if (m_controlPoints.size() >= 3 && cursor.Distance(m_controlPoints.front()) <= 0.0001) {
        // A click on the first point closes the curve there.
        PerformDraw(viewer);
        FinishCurrentOp(viewer);
        return false;
    }
    // With two or more points, the preview is redrawn through them and the cursor.
    if (m_controlPoints.size() >= 2)
        DrawTempLine(viewer, cursor);
    return false;
}

void FreeCurveDrawOp::FinishByUser(SarnBasicViewer* viewer)
{
    // Finishing needs three points, and a second finish is ignored.
    if (m_bActionFinished || m_controlPoints.size() < 3)
        return;
    m_bActionFinished = true;
    PerformDraw(viewer);
    FinishCurrentOp(viewer);
}

bool FreeCurveDrawOp::LButtonDoubleClick(SarnBasicViewer* viewer, const double*)
{
    FinishByUser(viewer);
    return false;
}

bool FreeCurveDrawOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    if (m_controlPoints.empty() || m_bActionFinished)
        return false;
    DrawTempLine(viewer, Pick(viewer, point));
    return false;
}

void FreeCurveDrawOp::DrawTempLine(SarnBasicViewer* viewer, const gp_Pnt& cursor)
{
    if (!HasRenderer(viewer))
        return;
    for (const gp_Pnt& control : m_controlPoints) {
        // A cursor within 1e-5 of any control point leaves the preview as it was, keeping repeated
        // points out of the preview curve.
        if (control.Distance(cursor) <= 1e-5)
            return;
    }
    std::vector<gp_Pnt> points = m_controlPoints;
    points.push_back(cursor);
    TopoDS_Edge edge;
    try {
        // A kernel exception is treated as no curve, and the old preview stays.
        edge = CreateTempGeo(points);
    } catch (const Standard_Failure&) {
        edge.Nullify();
    }
    if (edge.IsNull())
        return;
    ShowSecondPreview(viewer, EdgeActor(edge));
}

void FreeCurveDrawOp::ActionCancelled(SarnBasicViewer* viewer)
{
    CancelWith(viewer, m_texts.cancel);
}

void FreeCurveDrawOp::FinishCurrentOp(SarnBasicViewer* viewer)
{
    FinishLineManner(viewer);
}

// ---- Bézier -----------------------------------------------------------------------------------

DrawBezierOp::DrawBezierOp()
    : FreeCurveDrawOp({QT_TRANSLATE_NOOP("CurveDrawOps", "Bezier: Click to add control points, Right click to finish"),
                       QT_TRANSLATE_NOOP("CurveDrawOps", "Bezier: Cancel")})
{
}

DrawBezierOp::~DrawBezierOp() = default;

bool DrawBezierOp::AddMousePoint(SarnBasicViewer* viewer, const double* point)
{
    // At the cap the click is refused and the points are kept; the op can then end only by a right
    // click or a double click.
    if (m_controlPoints.size() >= kMaxControlPoints) {
        Say(QT_TRANSLATE_NOOP("CurveDrawOps", "Bezier: at most 26 control points"), 2);
        return false;
    }
    return FreeCurveDrawOp::AddMousePoint(viewer, point);
}

bool DrawBezierOp::RButtonUp(SarnBasicViewer* viewer, const double*)
{
    FinishByUser(viewer);
    return false;
}

TopoDS_Edge DrawBezierOp::CreateTempGeo(const std::vector<gp_Pnt>& points) const
{
    // The cursor counts as a pole, so once kMaxControlPoints points are held the preview curve is
    // refused and stops following the cursor.
    if (points.size() < 2 || points.size() > kMaxControlPoints)
        return TopoDS_Edge();
    // Poles are numbered from 1, as the OCCT array is bounded 1 to n.
    TColgp_Array1OfPnt poles(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        poles.SetValue(static_cast<int>(i) + 1, points[i]);
    const Handle(Geom_BezierCurve) curve = new Geom_BezierCurve(poles);
    BRepBuilderAPI_MakeEdge edge(curve);
    return edge.IsDone() ? edge.Edge() : TopoDS_Edge();
}

void DrawBezierOp::PerformDraw(SarnBasicViewer* viewer)
{
    if (m_controlPoints.size() < 2)
        return;
    auto* command = new BezierCommand();
    command->m_controlPoints = m_controlPoints;
    RunCurveCommand(command, viewer, nullptr);
}

// ---- B-spline ---------------------------------------------------------------------------------

DrawBSplineOp::DrawBSplineOp()
    : FreeCurveDrawOp(
          {QT_TRANSLATE_NOOP("CurveDrawOps", "BSpline: Click to add control points, click near first point to finish"),
           QT_TRANSLATE_NOOP("CurveDrawOps", "BSpline: Cancel")})
{
}

DrawBSplineOp::~DrawBSplineOp() = default;

TopoDS_Edge DrawBSplineOp::CreateTempGeo(const std::vector<gp_Pnt>& points) const
{
    // The cursor is the last point: interpolation starts with two control points.
    if (points.size() < 3)
        return TopoDS_Edge();
    Handle(TColgp_HArray1OfPnt) array = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        array->SetValue(static_cast<int>(i) + 1, points[i]);
    // This is open, not periodic, interpolation through the points with a tolerance of 1e-7.
    GeomAPI_Interpolate interpolate(array, Standard_False, 1e-7);
    interpolate.Perform();
    // A failed interpolation gives a null edge, so the preview stays as it was.
    if (!interpolate.IsDone())
        return TopoDS_Edge();
    BRepBuilderAPI_MakeEdge edge(interpolate.Curve());
    return edge.IsDone() ? edge.Edge() : TopoDS_Edge();
}

void DrawBSplineOp::PerformDraw(SarnBasicViewer* viewer)
{
    const char* failure = QT_TRANSLATE_NOOP("CurveDrawOps", "BSpline: Failed to create curve (invalid points)");
    // Fewer than three points are reported at level 1, although BSplineCommand itself accepts two.
    if (m_controlPoints.size() < 3) {
        Say(failure, 1);
        return;
    }
    auto* command = new BSplineCommand();
    command->m_controlPoints = m_controlPoints;
    RunCurveCommand(command, viewer, failure);
}
