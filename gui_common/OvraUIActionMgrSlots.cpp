// The registry's slots: each trigger becomes its signal, some with a debug trace first.

#include "OvraUIActionMgr.h"

#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"
#include "OvraWarningReporter.h"

#include <QAction>

// Passes an action's trigger on as its signal through a pointer to a signal member. A null trace
// skips the log line. Otherwise the trace goes in as the argument of a "%s" format, so a percent
// sign in it is printed and not read as a directive.
void OvraUIActionMgr::Relay(const char* trace, void (OvraUIActionMgr::*signal)())
{
    if (trace)
        DrawerOutput::GetInstance()->DumpMessage(1, "%s", trace);
    // Emitting through the member pointer is the same as a direct Q_EMIT of that signal, so
    // receivers connected by name see no difference.
    Q_EMIT(this->*signal)();
}

// The display slots pass no trace; only the undo, redo, viewer, editing and model-dump slots
// further down write one.
void OvraUIActionMgr::m_Slot_OnShowSelectObject() { Relay(nullptr, &OvraUIActionMgr::signal_RequestShowSelection); }
void OvraUIActionMgr::m_Slot_OnHideSelectObject() { Relay(nullptr, &OvraUIActionMgr::signal_RequestHideSelection); }
void OvraUIActionMgr::m_Slot_OnShowOnlySelectObject() { Relay(nullptr, &OvraUIActionMgr::signal_RequestShowOnlySelection); }
void OvraUIActionMgr::m_Slot_OnShowAllObject() { Relay(nullptr, &OvraUIActionMgr::signal_RequestShowAll); }

// The pair of signals spares receivers from reading the action. For example, a checked grid
// clicked once becomes unchecked and emits signal_Hide_BackgroundGrid.
void OvraUIActionMgr::m_Slot_OnControl_BackgroundGrid()
{
    // Qt has already toggled the check state when triggered() arrives.
    if (m_pShowBackgroundGridAction->isChecked())
        Q_EMIT signal_Show_BackgroundGrid();
    else
        Q_EMIT signal_Hide_BackgroundGrid();
}

// Same rule as the grid: an unchecked axis clicked once becomes checked and emits
// signal_Show_CenterAxis.
void OvraUIActionMgr::m_Slot_OnControl_CenterAxis()
{
    if (m_pShowCenterAxisAction->isChecked())
        Q_EMIT signal_Show_CenterAxis();
    else
        Q_EMIT signal_Hide_CenterAxis();
}

void OvraUIActionMgr::m_Slot_OnControl_CameraReset() { Relay(nullptr, &OvraUIActionMgr::signal_Reseet_Camera); }

// The one slot that can refuse a trigger. An empty selection shows a warning through the reporter,
// which only logs it where no box can be shown, and no signal is emitted.
void OvraUIActionMgr::m_Slot_OnMakeGroup()
{
    // The receiver reads the selection again; it is not passed on.
    if (OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty()) {
        // With a null parent the box has no owner window to centre on.
        OvraWarningReporter::Warn(nullptr, tr("Warning"), tr("Please select at least one shape to make group!"));
        return;
    }
    Q_EMIT signal_Make_Group();
}

// Undo and Redo trace plain words, while the editing slots trace their own slot names; these texts
// only label the level-1 debug output.
void OvraUIActionMgr::m_Slot_OnUndo() { Relay("Undo", &OvraUIActionMgr::signal_Undo); }
void OvraUIActionMgr::m_Slot_OnRedo() { Relay("Redo", &OvraUIActionMgr::signal_Redo); }
void OvraUIActionMgr::m_Slot_OnLaunchDEDOzadad() { Relay("Launch CD Viewer", &OvraUIActionMgr::signal_Launch_CAD_Viewer); }
void OvraUIActionMgr::m_Slot_OnCopy() { Relay("m_Slot_OnCopy", &OvraUIActionMgr::signal_Copy_Shape); }
void OvraUIActionMgr::m_Slot_OnDelete() { Relay("m_Slot_OnDelete", &OvraUIActionMgr::signal_Delete_Shape); }
void OvraUIActionMgr::m_Slot_OnMirror() { Relay("m_Slot_OnMirror", &OvraUIActionMgr::signal_Mirror); }
void OvraUIActionMgr::m_Slot_OnMove() { Relay("m_Slot_OnMove", &OvraUIActionMgr::signal_Move_Shape); }
void OvraUIActionMgr::m_Slot_OnArray() { Relay("m_Slot_OnArray", &OvraUIActionMgr::signal_Array); }
void OvraUIActionMgr::m_Slot_OnCircularArray() { Relay("m_Slot_OnCircularArray", &OvraUIActionMgr::signal_CircularArray); }
void OvraUIActionMgr::m_Slot_OnOffset() { Relay("m_Slot_OnOffset", &OvraUIActionMgr::signal_Offset); }
void OvraUIActionMgr::m_Slot_OnExtrude() { Relay("m_Slot_OnExtrude", &OvraUIActionMgr::signal_Extrude); }
void OvraUIActionMgr::m_Slot_OnRevolve() { Relay("m_Slot_OnRevolve", &OvraUIActionMgr::signal_Revolve); }
void OvraUIActionMgr::m_Slot_OnFillet() { Relay("m_Slot_OnFillet", &OvraUIActionMgr::signal_Fillet); }
void OvraUIActionMgr::m_Slot_OnChamfer() { Relay("m_Slot_OnChamfer", &OvraUIActionMgr::signal_Chamfer); }
void OvraUIActionMgr::m_Slot_OnExtend() { Relay("m_Slot_OnExtend", &OvraUIActionMgr::signal_Extend); }
void OvraUIActionMgr::m_Slot_OnUnite() { Relay("m_Slot_OnUnite", &OvraUIActionMgr::signal_Unite); }
void OvraUIActionMgr::m_Slot_OnCommon() { Relay("m_Slot_OnCommon", &OvraUIActionMgr::signal_Common); }
void OvraUIActionMgr::m_Slot_OnSubtract() { Relay("m_Slot_OnSubtract", &OvraUIActionMgr::signal_Subtract); }
void OvraUIActionMgr::m_Slot_OnChop() { Relay("m_Slot_OnChop", &OvraUIActionMgr::signal_Chop); }
void OvraUIActionMgr::m_Slot_OnForceRender_Debug() { Relay("m_Slot_OnForceRender_Debug", &OvraUIActionMgr::signal_Force_Render); }
void OvraUIActionMgr::m_Slot_OnDumpModel() { Relay("m_Slot_OnDumpModel", &OvraUIActionMgr::signal_Dump_Model_Info); }
// These and the measure and assign slots below emit without a trace.
void OvraUIActionMgr::m_Slot_OnMergeActors_Debug() { Relay(nullptr, &OvraUIActionMgr::signal_MergeActors); }
void OvraUIActionMgr::m_Slot_OnSeparateActors_Debug() { Relay(nullptr, &OvraUIActionMgr::signal_SeparateActors); }
void OvraUIActionMgr::m_Slot_OnShowOneShape_Information() { Relay(nullptr, &OvraUIActionMgr::signal_ShowOneShapeActor); }
void OvraUIActionMgr::m_Slot_OnMeasureVolume() { Relay(nullptr, &OvraUIActionMgr::signal_MeasureVolume); }
void OvraUIActionMgr::m_Slot_OnMeasureArea() { Relay(nullptr, &OvraUIActionMgr::signal_MeasureArea); }
void OvraUIActionMgr::m_Slot_OnMeasureLength() { Relay(nullptr, &OvraUIActionMgr::signal_MeasureLength); }
void OvraUIActionMgr::m_Slot_OnMeasureDistance() { Relay(nullptr, &OvraUIActionMgr::signal_MeasureDistance); }
void OvraUIActionMgr::m_Slot_OnMeasureAngle() { Relay(nullptr, &OvraUIActionMgr::signal_MeasureAngle); }
void OvraUIActionMgr::m_Slot_OnMeasureMassProps() { Relay(nullptr, &OvraUIActionMgr::signal_MeasureMassProps); }
void OvraUIActionMgr::m_Slot_OnAssignMaterial() { Relay(nullptr, &OvraUIActionMgr::signal_Assign_Material); }
void OvraUIActionMgr::m_Slot_OnAssignBC() { Relay(nullptr, &OvraUIActionMgr::signal_Assign_BC); }
void OvraUIActionMgr::m_Slot_OnAssignExcite() { Relay(nullptr, &OvraUIActionMgr::signal_Assign_Excite); }
// No shape count is checked here. Only the enabled state set by GetAction_GlobalInterference keeps
// it from firing with fewer than two shapes, and that state is only as current as the last call to
// that getter.
void OvraUIActionMgr::m_Slot_OnInterferenceCheck() { Relay(nullptr, &OvraUIActionMgr::signal_GlobalInterferenceCheck); }
