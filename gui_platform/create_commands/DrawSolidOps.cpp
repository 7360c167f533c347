/*
 * Turns mouse clicks in the viewer into box, cone, cylinder, sphere and torus solids. Each
 * operation keeps flags that record which points have been picked. MovePoint draws a preview from
 * those points, and LButtonUp advances the flags and, at the last step, opens a dialog for the
 * remaining values. PerformDraw packs the points and values into a parameter array for the
 * matching creation command and runs it through RunAndShow. Box, cone, cylinder and sphere then
 * end through DrawOpMgr::EndOp, while the torus only runs FinishCurrentOp. Prompts and results
 * reach the message output through SayDrawSolid.
 */
#include "DrawSolidOps.h"

#include "CommandMessages.h"
#include "DataInputDlg.h"
#include "DrawOpSupport.h"
#include "DrawOpMgr.h"
#include "OvraCommandManager.h"
#include "PrimitiveCreateCommands.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "sphereParaInputdlg.h"
#include "torusParaInputDlg.h"

#include <QCoreApplication>
#include <QDialog>

#include <Geom_Plane.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <vtkActor.h>
#include <vtkDataSetMapper.h>
#include <vtkPoints.h>
#include <vtkProperty.h>
#include <vtkQuad.h>
#include <vtkRenderer.h>
#include <vtkUnstructuredGrid.h>

#include <algorithm>
#include <cmath>

namespace {

// Translation context for the runtime lookup. It must stay equal to the context given to every
// QT_TRANSLATE_NOOP below, or the prompts are extracted under one context, looked up under
// another, and stay untranslated.
const char* const kDrawSolidContext = "DrawSolidOps";

// QT_TRANSLATE_NOOP only tags the prompts for extraction, so the actual translation happens here,
// when the text is shown.
void SayDrawSolid(const char* text)
{
    ovra_commands::Output(0, QCoreApplication::translate(kDrawSolidContext, text));
}

using ovra_draw::Pick;
using ovra_draw::RemoveActor;
using ovra_draw::ToArray;

// The working plane's X and Y directions; XY when the viewer has no plane.
void PlaneAxes(SarnBasicViewer* viewer, gp_Dir& x, gp_Dir& y)
{
    x = gp_Dir(1, 0, 0);
    y = gp_Dir(0, 1, 0);
    // A null viewer is treated like a viewer with no plane, which leaves the XY defaults in place.
    const Handle(Geom_Plane) plane = viewer ? viewer->GetCurrentPlane() : Handle(Geom_Plane)();
    if (plane.IsNull())
        return;
    x = plane->Position().XDirection();
    y = plane->Position().YDirection();
}

// Hands the command to the manager, then shows the result and fills the trees: the command
// leaves those refreshes to its draw operation.
void RunAndShow(IUICommand* command, SarnBasicViewer* viewer)
{
    RunUICommand(command);
    if (viewer)
        viewer->ForceRender();
    // Each PerformDraw switches off its command's own tree refresh, so the geometry tree is
    // updated once here, after the command has run.
    SarnTopGUIManager::GetInstance()->m_slot_UpdateGeometryTree();
}

} // namespace

// ---- box ----------------------------------------------------------------------------------------

DrawBoxOp::DrawBoxOp()
    : DrawOpCommon(false)
{
}

DrawBoxOp::~DrawBoxOp() = default;

void DrawBoxOp::InitAction(SarnBasicViewer*)
{
    m_bBasePointSet = false;
    m_bSecondCornerSet = false;
    SayDrawSolid(QT_TRANSLATE_NOOP("DrawSolidOps", "Box : Input base point:"));
}

bool DrawBoxOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    // Before the base point exists there is nothing to preview, so picking runs only for its
    // snapping feedback.
    if (!m_bBasePointSet) {
        Pick(viewer, point); // snap feedback only
        return false;
    }
    if (!m_bSecondCornerSet)
        DrawTempRectangle(viewer, m_basePoint, Pick(viewer, point));
    return false;
}

bool DrawBoxOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    const gp_Pnt picked = Pick(viewer, point);
    if (!m_bBasePointSet) {
        m_basePoint = picked;
        m_bBasePointSet = true;
        SayDrawSolid(QT_TRANSLATE_NOOP("DrawSolidOps", "Box : Input second corner point:"));
        return false;
    }
    if (m_bSecondCornerSet)
        return false;
    m_secondCorner = picked;
    // exec blocks until the dialog is accepted or rejected, so the height is read only after the
    // user answers.
    DataInputDlg dialog(viewer);
    if (dialog.exec() != QDialog::Accepted) {
        // The base point stays: the next click is a new opposite corner.
        FinishCurrentOp(viewer);
        return false;
    }
    const double height = dialog.GetHeightValue();
    // A zero height leaves both flags unchanged, so the base point stays and the next click picks
    // a new opposite corner and reopens the dialog. A negative height passes this test,
    // PerformDraw draws nothing for it, and the operation still ends below.
    if (height == 0.0)
        return false;
    m_height = height;
    PerformDraw(viewer);
    m_bBasePointSet = false;
    m_bSecondCornerSet = false;
    DrawOpMgr::GetInstance()->EndOp(this, viewer);
    return false;
}

void DrawBoxOp::ActionCancelled(SarnBasicViewer* viewer)
{
    // Both preview actors are taken out before the shared cleanup, and the viewer is then
    // repainted.
    RemoveActor(viewer, m_tempLineActor);
    RemoveActor(viewer, m_tempCircleActor);
    DrawOpCommon::FinishCurrentOp(viewer);
    if (viewer)
        viewer->update();
}

void DrawBoxOp::FinishCurrentOp(SarnBasicViewer* viewer)
{
    DrawOpCommon::FinishCurrentOp(viewer);
}

void DrawBoxOp::DrawTempRectangle(SarnBasicViewer* viewer, const gp_Pnt& first, const gp_Pnt& opposite)
{
    if (!viewer || !viewer->GetRenderer())
        return;
    RemoveActor(viewer, m_tempLineActor);
    // Coinciding points give no rectangle: the old preview is already gone and nothing new is
    // added.
    if (first.Distance(opposite) == 0.0)
        return;
    gp_Dir x;
    gp_Dir y;
    PlaneAxes(viewer, x, y);
    // The other two corners mirror the given ones in the line through their midpoint along
    // the plane's X direction.
    const gp_Ax1 mirror(gp_Pnt((first.XYZ() + opposite.XYZ()) / 2.0), x);
    // Example on the XY plane: first (0,0,0) and opposite (3,4,0) give an axis through (1.5,2,0)
    // along X. Turning 180 degrees about it maps (0,0,0) to (0,4,0) and (3,4,0) to (3,0,0), so the
    // corners run (0,0,0), (0,4,0), (3,4,0), (3,0,0) around the rectangle in order.
    const gp_Pnt corners[4] = {first, first.Mirrored(mirror), opposite, opposite.Mirrored(mirror)};

    auto points = vtkSmartPointer<vtkPoints>::New();
    auto quad = vtkSmartPointer<vtkQuad>::New();
    // Point i becomes quad vertex i, so the corner order above is the order in which the quad is
    // drawn.
    for (int i = 0; i < 4; ++i) {
        double xyz[3];
        ToArray(corners[i], xyz);
        points->InsertNextPoint(xyz);
        quad->GetPointIds()->SetId(i, i);
    }
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(points);
    grid->InsertNextCell(quad->GetCellType(), quad->GetPointIds());
    auto mapper = vtkSmartPointer<vtkDataSetMapper>::New();
    mapper->SetInputData(grid);
    m_tempLineActor = vtkSmartPointer<vtkActor>::New();
    m_tempLineActor->SetMapper(mapper);
    m_tempLineActor->GetProperty()->SetOpacity(0.8);
    m_tempLineActor->GetProperty()->SetRepresentationToWireframe();
    m_tempLineActor->GetProperty()->SetColor(0.0, 0.9, 0.2);
    m_tempLineActor->GetProperty()->SetLineWidth(3.0);
    // The actor is kept in m_tempLineActor so that the next move or a cancel can remove it.
    viewer->GetRenderer()->AddActor(m_tempLineActor);
    viewer->ForceRender();
}

void DrawBoxOp::PerformDraw(SarnBasicViewer* viewer)
{
    gp_Dir x;
    gp_Dir y;
    PlaneAxes(viewer, x, y);
    const gp_Vec d(m_basePoint, m_secondCorner);
    // Length and width are the diagonal's projections on the plane's X and Y directions, taken as
    // absolute values so either click order works. Example on the XY plane: base (5,1,2) and
    // corner (2,3,2) give d = (-3,2,0), length 3 and width 2.
    const double length = std::fabs(d.Dot(gp_Vec(x)));
    const double width = std::fabs(d.Dot(gp_Vec(y)));
    // The test is written negated so that NaN also fails. Any side under 1e-7, including a
    // negative height from the dialog, draws nothing and gives no message.
    if (!(length >= 1e-7 && width >= 1e-7 && m_height >= 1e-7))
        return;
    // The box is built along the document axes from its lowest corner.
    const double values[6] = {std::min(m_basePoint.X(), m_secondCorner.X()),
                              std::min(m_basePoint.Y(), m_secondCorner.Y()),
                              std::min(m_basePoint.Z(), m_secondCorner.Z()),
                              length,
                              width,
                              m_height};
    // With the example above the command receives {2, 1, 2, 3, 2, height}: the lowest x, y and z
    // of the two points, then length, width and height.
    auto* command = new BoxCommand();
    command->SetRefreshTreeAfterExecute(false);
    command->SetParameters(values);
    RunAndShow(command, viewer);
}

// ---- cone and cylinder --------------------------------------------------------------------------

DrawCircleSolidOp::DrawCircleSolidOp(bool isPartial, const Texts& texts)
    : DrawOpCommon(isPartial)
    , m_texts(texts)
{
}

DrawCircleSolidOp::~DrawCircleSolidOp() = default;

void DrawCircleSolidOp::InitAction(SarnBasicViewer*)
{
    m_bCenterSet = false;
    m_bCirclePointSet = false;
    SayDrawSolid(m_texts.start);
}

bool DrawCircleSolidOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    // The pick runs on every move, also before the centre is set, so the first click gets snapping
    // feedback too.
    const gp_Pnt picked = Pick(viewer, point);
    if (m_bCenterSet && !m_bCirclePointSet) {
        double center[3];
        double onCircle[3];
        ToArray(m_center, center);
        ToArray(picked, onCircle);
        DrawTempCircle(viewer, center, onCircle);
    }
    return false;
}

bool DrawCircleSolidOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    // Each solid's Texts decide whether the circle-point prompt is printed before or after the
    // centre is picked. The cylinder prints it first and the cone prints it after.
    if (!m_bCenterSet) {
        if (m_texts.reportBeforePick)
            SayDrawSolid(m_texts.circlePoint);
        m_center = Pick(viewer, point);
        m_bCenterSet = true;
        if (!m_texts.reportBeforePick)
            SayDrawSolid(m_texts.circlePoint);
        return false;
    }
    if (m_bCirclePointSet)
        return false;
    // The height prompt is printed before the dialog opens, whatever the dialog's answer turns out
    // to be.
    SayDrawSolid(m_texts.height);
    m_circlePoint = Pick(viewer, point);
    DataInputDlg dialog(viewer);
    dialog.SetIsPartial(IsPartial());
    if (dialog.exec() != QDialog::Accepted) {
        FinishCurrentOp(viewer);
        return false;
    }
    const double height = dialog.GetHeightValue();
    // The test is negated so that NaN fails too. m_bCirclePointSet is still false here, so the
    // next click picks a new circle point and reopens the dialog.
    if (!(height > 0.0))
        return false;
    if (IsPartial())
        m_angle = dialog.GetAngleValue();
    m_bCirclePointSet = true;
    // The radius is the 3D distance from the centre to the circle point: centre (0,0,0) and point
    // (3,4,0) give 5.
    PerformDraw(viewer, m_center.Distance(m_circlePoint), height);
    DrawOpMgr::GetInstance()->EndOp(this, viewer);
    SayDrawSolid(m_texts.done);
    // The flags are cleared after EndOp, so the same object starts again from the centre prompt if
    // it is reused.
    m_bCenterSet = false;
    m_bCirclePointSet = false;
    return false;
}

void DrawCircleSolidOp::ActionCancelled(SarnBasicViewer* viewer)
{
    SayDrawSolid(m_texts.cancel);
    DrawOpCommon::FinishCurrentOp(viewer);
}

DrawConeOp::DrawConeOp(bool isPartial)
    : DrawCircleSolidOp(isPartial, {QT_TRANSLATE_NOOP("DrawSolidOps", "Cone : Input bottom center point:"),
                                    QT_TRANSLATE_NOOP("DrawSolidOps", "Cone : Input bottom circle point:"),
                                    QT_TRANSLATE_NOOP("DrawSolidOps", "Cone : Input Height:"),
                                    QT_TRANSLATE_NOOP("DrawSolidOps", "Cone: Done"),
                                    QT_TRANSLATE_NOOP("DrawSolidOps", "Cone : Cancel"), false})
{
}

DrawConeOp::~DrawConeOp() = default;

void DrawConeOp::PerformDraw(SarnBasicViewer* viewer, double radius, double height)
{
    // Example: centre (1,2,0), radius 5 and height 10 give {1, 2, 0, 5, 0, 10}. The angle goes
    // separately, through SetAngle.
    const double values[6] = {m_center.X(), m_center.Y(), m_center.Z(), radius, 0.0, height};
    auto* command = new ConeCommand();
    command->SetRefreshTreeAfterExecute(false);
    command->SetParameters(values);
    command->SetAngle(m_angle);
    RunAndShow(command, viewer);
}

DrawCylinderOp::DrawCylinderOp(bool isPartial)
    : DrawCircleSolidOp(isPartial, {QT_TRANSLATE_NOOP("DrawSolidOps", "Cylinder : Input bottom center point:"),
                                    QT_TRANSLATE_NOOP("DrawSolidOps", "Cylinder : Input bottom circle point:"),
                                    QT_TRANSLATE_NOOP("DrawSolidOps", "Cylinder : Input height:"),
                                    QT_TRANSLATE_NOOP("DrawSolidOps", "Cylinder: Done"),
                                    QT_TRANSLATE_NOOP("DrawSolidOps", "Cylinder : Cancel"), true})
{
}

DrawCylinderOp::~DrawCylinderOp() = default;

void DrawCylinderOp::PerformDraw(SarnBasicViewer* viewer, double radius, double height)
{
    // Unlike the cone, the cylinder carries its angle as the sixth parameter. Centre (1,2,0),
    // radius 5, height 10 and a full angle give {1, 2, 0, 5, 10, 360}.
    const double values[6] = {m_center.X(), m_center.Y(), m_center.Z(), radius, height, m_angle};
    auto* command = new CylinderCommand();
    command->SetRefreshTreeAfterExecute(false);
    command->SetParameters(values);
    RunAndShow(command, viewer);
}

// ---- sphere -------------------------------------------------------------------------------------

DrawSphereOp::DrawSphereOp(bool isPartial)
    : DrawOpCommon(isPartial)
{
}

DrawSphereOp::~DrawSphereOp() = default;

void DrawSphereOp::InitAction(SarnBasicViewer*)
{
    m_bCenterSet = false;
    m_bRadiusPointSet = false;
    SayDrawSolid(QT_TRANSLATE_NOOP("DrawSolidOps", "Sphere : Input center point"));
}

bool DrawSphereOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    const gp_Pnt picked = Pick(viewer, point);
    // Until the centre is clicked, hovering keeps m_center at the picked point. The click then
    // overwrites it with its own pick.
    if (!m_bCenterSet) {
        m_center = picked;
        return false;
    }
    double center[3];
    double onSphere[3];
    ToArray(m_center, center);
    ToArray(picked, onSphere);
    DrawTempCircle(viewer, center, onSphere);
    return false;
}

bool DrawSphereOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    if (!m_bCenterSet) {
        m_center = Pick(viewer, point);
        m_bCenterSet = true;
        return false;
    }
    m_radiusPoint = Pick(viewer, point);
    m_bRadiusPointSet = true;
    // PerformDraw may show a dialog that the user rejects. Either way, the preview is removed and
    // the operation ends after this second click.
    PerformDraw(viewer);
    FinishCurrentOp(viewer);
    DrawOpMgr::GetInstance()->EndOp(this, viewer);
    m_bCenterSet = false;
    m_bRadiusPointSet = false;
    return false;
}

void DrawSphereOp::ActionCancelled(SarnBasicViewer* viewer)
{
    // Cancelling reports and removes the preview circle, but it does not run the base class
    // FinishCurrentOp.
    SayDrawSolid(QT_TRANSLATE_NOOP("DrawSolidOps", "Sphere : Cancel"));
    RemoveActor(viewer, m_tempCircleActor);
}

void DrawSphereOp::FinishCurrentOp(SarnBasicViewer* viewer)
{
    DrawOpCommon::FinishCurrentOp(viewer);
    RemoveActor(viewer, m_tempCircleActor);
}

void DrawSphereOp::PerformDraw(SarnBasicViewer* viewer)
{
    const double radius = m_center.Distance(m_radiusPoint);
    // Only a partial sphere asks for angles. A full sphere keeps the defaults -90, 90 and 360.
    if (IsPartial()) {
        sphereParaInputdlg dialog(viewer);
        if (dialog.exec() != QDialog::Accepted) {
            FinishCurrentOp(viewer);
            return;
        }
        m_angle1 = dialog.GetAngle1();
        m_angle2 = dialog.GetAngle2();
        m_angle3 = dialog.GetAngle3();
    }
    // The test is negated so that NaN fails. The first angle must lie in [-90, 0] and the second
    // in [0, 90]. The defaults pass, while for example 10 and 80 draw nothing and give no message.
    if (!(m_angle1 >= -90.0 && m_angle1 <= 0.0 && m_angle2 >= 0.0 && m_angle2 <= 90.0))
        return;
    // The radius is the 3D distance between the two clicks. The angles travel separately, through
    // SetAngles.
    const double values[4] = {m_center.X(), m_center.Y(), m_center.Z(), radius};
    auto* command = new SphereCommand();
    command->SetRefreshTreeAfterExecute(false);
    command->SetParameters(values);
    command->SetAngles(m_angle1, m_angle2, m_angle3);
    RunAndShow(command, viewer);
}

// ---- torus --------------------------------------------------------------------------------------

DrawTorusOp::DrawTorusOp(bool isPartial)
    : DrawOpCommon(isPartial)
{
}

DrawTorusOp::~DrawTorusOp() = default;

void DrawTorusOp::InitAction(SarnBasicViewer*)
{
    m_bCenterSet = false;
    m_bRadiusPointSet = false;
    SayDrawSolid(QT_TRANSLATE_NOOP("DrawSolidOps", "Torus : Input center point"));
}

bool DrawTorusOp::MovePoint(SarnBasicViewer* viewer, const double* point)
{
    // Once the radius point is taken, the preview stops following the mouse.
    if (m_bRadiusPointSet)
        return false;
    const gp_Pnt picked = Pick(viewer, point);
    if (!m_bCenterSet) {
        m_center = picked;
        return false;
    }
    double center[3];
    double onCircle[3];
    ToArray(m_center, center);
    ToArray(picked, onCircle);
    DrawTempCircle(viewer, center, onCircle);
    return false;
}

bool DrawTorusOp::LButtonUp(SarnBasicViewer* viewer, const double* point)
{
    if (m_bRadiusPointSet)
        return false; // done: only Escape ends the operation
    if (!m_bCenterSet) {
        m_center = Pick(viewer, point);
        m_bCenterSet = true;
        return false;
    }
    m_radiusPoint = Pick(viewer, point);
    m_bRadiusPointSet = true;
    torusParaInputDlg dialog(viewer);
    // A full torus has its angle fields disabled, and its angles keep the defaults -180, 180 and
    // 360.
    if (!IsPartial())
        dialog.DisableAngleUI();
    if (dialog.exec() != QDialog::Accepted) {
        FinishCurrentOp(viewer);
        return false;
    }
    m_minorRadius = dialog.GetSweepRadius();
    // A minor radius of 0 or less draws nothing. The flags stay set, so the mouse is still ignored
    // afterwards.
    if (m_minorRadius > 0.0) {
        if (IsPartial()) {
            m_angle1 = dialog.GetAngle1();
            m_angle2 = dialog.GetAngle2();
            m_angle3 = dialog.GetAngle3();
        }
        PerformDraw(viewer);
        FinishCurrentOp(viewer);
    }
    return false;
}

void DrawTorusOp::ActionCancelled(SarnBasicViewer* viewer)
{
    DrawOpCommon::FinishCurrentOp(viewer);
}

void DrawTorusOp::PerformDraw(SarnBasicViewer* viewer)
{
    // The major radius uses only x and y: centre (0,0,5) and radius point (3,4,9) give 5, not the
    // 3D distance.
    const double majorRadius = std::hypot(m_radiusPoint.X() - m_center.X(), m_radiusPoint.Y() - m_center.Y());
    // A minor radius larger than the major one is refused with a message, while equal radii pass.
    // With a major radius of 5, a minor radius of 6 is refused.
    if (m_minorRadius > majorRadius) {
        SayDrawSolid(QT_TRANSLATE_NOOP("DrawSolidOps", "Torus : Radius error input"));
        return;
    }
    // The torus lies in z = 0 whatever height its centre was picked at.
    const double values[8] = {majorRadius, m_minorRadius, m_center.X(), m_center.Y(), 0.0,
                              m_angle1,    m_angle2,      m_angle3};
    // The parameter order is major radius, minor radius, centre x, y and z, then the three angles.
    auto* command = new TorusCommand();
    command->SetRefreshTreeAfterExecute(false);
    command->SetParameters(values);
    RunAndShow(command, viewer);
}
