// The draw entries, which start interactive draw operations, and the primitive edits of the property panel.

#include "SarnTopGUIManager.h"
#include "EditSlotSupport.h"

#include "CurveDrawOps.h"
#include "DrawOpMgr.h"
#include "DrawSolidOps.h"
#include "DrawerOutput.h"
#include "OvraCommandManager.h"
#include "ParameterUpdateCommands.h"
#include "PolyhedronCommand.h"
#include "SarnBasicViewer.h"

namespace {

using edit_slots::Trace;

// The operation goes to the draw-operation manager, which drops any running one and owns it
// from here on; the viewer's mouse and keys drive it. Without a viewer there is nothing to
// draw in, and the operation is not started.
void StartDrawOp(IDrawOp* op)
{
    // Either way, the op belongs to someone else once this call returns, so callers must not use
    // the pointer afterwards.
    SarnBasicViewer* viewer = SarnTopGUIManager::GetInstance()->GetDEDOzadad();
    if (!viewer) {
        // No one else has taken the op yet, so it is deleted here to avoid leaking it.
        delete op;
        return;
    }
    DrawOpMgr::GetInstance()->StartOp(op, viewer);
}

} // namespace

void SarnTopGUIManager::m_Slot_DrawBox()
{
    Trace("m_Slot_DrawBox");
    // No argument is needed here; the solid op classes below each serve a pair of entries, where
    // the plain entry passes false and the partial entry passes true.
    StartDrawOp(new DrawBoxOp());
}

void SarnTopGUIManager::m_Slot_DrawCylinder()
{
    Trace("m_Slot_DrawCylinder");
    StartDrawOp(new DrawCylinderOp(false));
}

void SarnTopGUIManager::m_Slot_DrawPartialCylinder()
{
    Trace("m_Slot_DrawPartialCylinder");
    StartDrawOp(new DrawCylinderOp(true));
}

void SarnTopGUIManager::m_Slot_DrawSphere()
{
    Trace("m_Slot_DrawSphere");
    StartDrawOp(new DrawSphereOp(false));
}

void SarnTopGUIManager::m_Slot_DrawPartialSphere()
{
    Trace("m_Slot_DrawPartialSphere");
    StartDrawOp(new DrawSphereOp(true));
}

void SarnTopGUIManager::m_Slot_DrawCone()
{
    Trace("m_Slot_DrawCone");
    StartDrawOp(new DrawConeOp(false));
}

void SarnTopGUIManager::m_Slot_DrawPartialCone()
{
    Trace("m_Slot_DrawPartialCone");
    StartDrawOp(new DrawConeOp(true));
}

void SarnTopGUIManager::m_Slot_DrawTorus()
{
    Trace("m_Slot_DrawTorus");
    StartDrawOp(new DrawTorusOp(false));
}

void SarnTopGUIManager::m_Slot_DrawPartialTorus()
{
    Trace("m_Slot_DrawPartialTorus");
    StartDrawOp(new DrawTorusOp(true));
}

void SarnTopGUIManager::m_Slot_DrawPolyhedron()
{
    Trace("m_Slot_DrawPolyhedron");
    // The polyhedron is built as a command rather than a draw op, so it needs no viewer input. It
    // always starts from the origin with an edge length of 20, and the tree is refreshed after it
    // executes.
    auto* command = new PolyhedronCommand();
    command->SetBasePoint(0.0, 0.0, 0.0);
    command->SetEdgeLength(20.0);
    command->SetRefreshTreeAfterExecute(true);
    // The command reports its own failures.
    RunUICommand(command);
}

void SarnTopGUIManager::m_Slot_DrawPolygon()
{
    Trace("m_Slot_DrawPolygon");
    StartDrawOp(new DrawOrthPolygonOp());
}

void SarnTopGUIManager::m_Slot_DrawLine()
{
    Trace("m_Slot_DrawLine");
    StartDrawOp(new DrawLineOp());
}

void SarnTopGUIManager::m_Slot_DrawCircle()
{
    Trace("m_Slot_DrawCircle");
    StartDrawOp(new DrawCircleOp());
}

void SarnTopGUIManager::m_Slot_DrawRectangle()
{
    Trace("m_Slot_DrawRectangle");
    StartDrawOp(new DrawRectangleOp());
}

void SarnTopGUIManager::m_Slot_DrawArc()
{
    Trace("m_Slot_DrawArc");
    StartDrawOp(new DrawArcOp());
}

void SarnTopGUIManager::m_Slot_DrawEllipse()
{
    Trace("m_Slot_DrawEllipse");
    StartDrawOp(new DrawEllipseOp());
}

void SarnTopGUIManager::m_Slot_DrawBezier()
{
    Trace("m_Slot_DrawBezier");
    StartDrawOp(new DrawBezierOp());
}

void SarnTopGUIManager::m_Slot_DrawBSpline()
{
    Trace("m_Slot_DrawBSpline");
    StartDrawOp(new DrawBSplineOp());
}

// The property grid's updateEditPrimitiveShape signal lands here. The change runs as a command
// through RunUICommand instead of editing the shape directly.
void SarnTopGUIManager::m_Slot_EditPrimitiveShape(const TopoDS_Shape& shape, QString parameterName, QVariant value)
{
    RunUICommand(new UpdatePrimitiveParameterCommand(shape, parameterName, value));
}

// The grid's updateReplaceShape signal lands here. The swap runs as a command through
// RunUICommand, like the parameter edit above.
void SarnTopGUIManager::m_Slot_ReplaceShape(const TopoDS_Shape& oldShape, TopoDS_Shape newShape)
{
    RunUICommand(new UpdateDirectShapeCommand(oldShape, newShape));
}
