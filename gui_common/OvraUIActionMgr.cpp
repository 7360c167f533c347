/*
 * Builds the registry's actions from one table that pairs each action member with its untranslated
 * text and its slot. It creates every action, sets check states and shortcuts, and only then
 * connects each triggered() to its slot. GetInstance creates the object on first use, and the
 * constructor runs this whole setup, so every action exists once the pointer is returned. A few
 * getters recompute the enabled state from the current selection or the document's shape count
 * each time they are called, so menus should fetch those actions through the getter just before
 * showing them.
 */
#include "OvraUIActionMgr.h"

#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"

#include <QAction>
#include <QKeySequence>

// Stays null until the first GetInstance call; nothing in this file resets it.
OvraUIActionMgr* OvraUIActionMgr::m_pInstance = nullptr;

OvraUIActionMgr::OvraUIActionMgr(QObject* parent)
    : QObject(parent)
{
    // Every action pointer is filled here, so no getter returns null after construction.
    InitShowHideActions();
}

// The actions are never deleted: menus of other libraries may still show them at exit.
OvraUIActionMgr::~OvraUIActionMgr() = default;

// The first call creates the object with no parent, so no QObject owner deletes it; later calls
// return the same pointer.
OvraUIActionMgr* OvraUIActionMgr::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new OvraUIActionMgr(nullptr);
    return m_pInstance;
}

void OvraUIActionMgr::InitShowHideActions()
{
    // Each row ties a member's address to its text and slot, so creation and connection walk the
    // same list and cannot drift apart; a new action needs one row plus the member and slot it
    // names.
    struct Entry
    {
        QAction** action;
        const char* text;
        void (OvraUIActionMgr::*slot)();
    };
    // QT_TR_NOOP only marks the texts for the translation tools; tr() at creation does the lookup
    // in this class's context.
    const Entry entries[] = {
        {&m_pShowAction, QT_TR_NOOP("Show"), &OvraUIActionMgr::m_Slot_OnShowSelectObject},
        {&m_pHideAction, QT_TR_NOOP("Hide"), &OvraUIActionMgr::m_Slot_OnHideSelectObject},
        {&m_pShowOnlyAction, QT_TR_NOOP("Show Only"), &OvraUIActionMgr::m_Slot_OnShowOnlySelectObject},
        {&m_pShowAllAction, QT_TR_NOOP("Show All"), &OvraUIActionMgr::m_Slot_OnShowAllObject},
        {&m_pShowBackgroundGridAction, QT_TR_NOOP("Background Grid"), &OvraUIActionMgr::m_Slot_OnControl_BackgroundGrid},
        {&m_pShowCenterAxisAction, QT_TR_NOOP("Center Axis"), &OvraUIActionMgr::m_Slot_OnControl_CenterAxis},
        {&m_pResetCameraAction, QT_TR_NOOP("Reset Camera"), &OvraUIActionMgr::m_Slot_OnControl_CameraReset},
        {&m_pMakeGroupAction, QT_TR_NOOP("Make Group"), &OvraUIActionMgr::m_Slot_OnMakeGroup},
        {&m_pUndoAction, QT_TR_NOOP("Undo"), &OvraUIActionMgr::m_Slot_OnUndo},
        {&m_pRedoAction, QT_TR_NOOP("Redo"), &OvraUIActionMgr::m_Slot_OnRedo},
        {&m_pLaunchDEDOzadadAction, QT_TR_NOOP("Display selection in new Viewer"), &OvraUIActionMgr::m_Slot_OnLaunchDEDOzadad},
        {&m_pCopyAction, QT_TR_NOOP("Copy"), &OvraUIActionMgr::m_Slot_OnCopy},
        {&m_pDeleteAction, QT_TR_NOOP("Delete"), &OvraUIActionMgr::m_Slot_OnDelete},
        {&m_pMirrorAction, QT_TR_NOOP("Mirror"), &OvraUIActionMgr::m_Slot_OnMirror},
        {&m_pMoveAction, QT_TR_NOOP("Move"), &OvraUIActionMgr::m_Slot_OnMove},
        {&m_pArrayAction, QT_TR_NOOP("Array"), &OvraUIActionMgr::m_Slot_OnArray},
        {&m_pCircularArrayAction, QT_TR_NOOP("Circular Array"), &OvraUIActionMgr::m_Slot_OnCircularArray},
        {&m_pOffsetAction, QT_TR_NOOP("Offset"), &OvraUIActionMgr::m_Slot_OnOffset},
        {&m_pExtrudeAction, QT_TR_NOOP("Extrude"), &OvraUIActionMgr::m_Slot_OnExtrude},
        {&m_pRevolveAction, QT_TR_NOOP("Revolve"), &OvraUIActionMgr::m_Slot_OnRevolve},
        {&m_pFilletAction, QT_TR_NOOP("Fillet"), &OvraUIActionMgr::m_Slot_OnFillet},
        {&m_pChamferAction, QT_TR_NOOP("Chamfer"), &OvraUIActionMgr::m_Slot_OnChamfer},
        {&m_pExtendAction, QT_TR_NOOP("Extend"), &OvraUIActionMgr::m_Slot_OnExtend},
        {&m_pUniteAction, QT_TR_NOOP("Unite"), &OvraUIActionMgr::m_Slot_OnUnite},
        {&m_pCommonAction, QT_TR_NOOP("Common"), &OvraUIActionMgr::m_Slot_OnCommon},
        {&m_pSubtractAction, QT_TR_NOOP("Subtract"), &OvraUIActionMgr::m_Slot_OnSubtract},
        {&m_pChopAction, QT_TR_NOOP("Chop"), &OvraUIActionMgr::m_Slot_OnChop},
        {&m_pForceRenderAction, QT_TR_NOOP("Force Render"), &OvraUIActionMgr::m_Slot_OnForceRender_Debug},
        {&m_pDumpModelAction, QT_TR_NOOP("Dump Model information"), &OvraUIActionMgr::m_Slot_OnDumpModel},
        {&m_pActorMergeAction, QT_TR_NOOP("Merge Segments"), &OvraUIActionMgr::m_Slot_OnMergeActors_Debug},
        {&m_pActorSeparateAction, QT_TR_NOOP("Separate Segments"), &OvraUIActionMgr::m_Slot_OnSeparateActors_Debug},
        {&m_pActorOneShapeAction, QT_TR_NOOP("Shape Information"), &OvraUIActionMgr::m_Slot_OnShowOneShape_Information},
        {&m_pMeasureVolumeAction, QT_TR_NOOP("Volume"), &OvraUIActionMgr::m_Slot_OnMeasureVolume},
        {&m_pMeasureAreaAction, QT_TR_NOOP("Area"), &OvraUIActionMgr::m_Slot_OnMeasureArea},
        {&m_pMeasureLengthAction, QT_TR_NOOP("Length"), &OvraUIActionMgr::m_Slot_OnMeasureLength},
        {&m_pMeasureDistanceAction, QT_TR_NOOP("Distance"), &OvraUIActionMgr::m_Slot_OnMeasureDistance},
        {&m_pMeasureAngleAction, QT_TR_NOOP("Angle"), &OvraUIActionMgr::m_Slot_OnMeasureAngle},
        {&m_pMeasureMassPropsAction, QT_TR_NOOP("Mass Properties"), &OvraUIActionMgr::m_Slot_OnMeasureMassProps},
        {&m_pAssignMaterialAction, QT_TR_NOOP("Assign Material"), &OvraUIActionMgr::m_Slot_OnAssignMaterial},
        {&m_pAssignBCAction, QT_TR_NOOP("Assign Boundary Condition"), &OvraUIActionMgr::m_Slot_OnAssignBC},
        {&m_pAssignExciteAction, QT_TR_NOOP("Assign Excitation"), &OvraUIActionMgr::m_Slot_OnAssignExcite},
        {&m_pGlobalInterferenceAction, QT_TR_NOOP("Global Interference Check"), &OvraUIActionMgr::m_Slot_OnInterferenceCheck},
    };
    // The actions get no parent, so their lifetime is not tied to this object.
    for (const Entry& entry : entries)
        *entry.action = new QAction(tr(entry.text));

    // The grid starts checked, matching a visible grid; the slot reads the state after each toggle
    // to choose show or hide.
    m_pShowBackgroundGridAction->setCheckable(true);
    m_pShowBackgroundGridAction->setChecked(true);
    m_pShowCenterAxisAction->setChecked(true);
    m_pShowCenterAxisAction->setCheckable(true);
    // setChecked before setCheckable has no effect: check it once it can be.
    m_pShowCenterAxisAction->setChecked(true);

    // A standard key takes the platform's whole list of sequences for that role, e.g. Ctrl+Z for
    // Undo on most desktops.
    m_pUndoAction->setShortcuts(QKeySequence::Undo);
    m_pRedoAction->setShortcuts(QKeySequence::Redo);
    m_pCopyAction->setShortcuts(QKeySequence::Copy);
    // The Delete key alone: the platform's other delete sequences must not delete shapes.
    m_pDeleteAction->setShortcut(QKeySequence(Qt::Key_Delete));

    // Each action's triggered() goes to the slot in its row; setChecked above emits only
    // toggled(), never triggered(), so no slot runs during setup.
    for (const Entry& entry : entries)
        connect(*entry.action, &QAction::triggered, this, entry.slot);
}

namespace {

// Enables the action while the selection holds a shape and returns it.
QAction* EnabledBySelection(QAction* action)
{
    // The selection is read at the moment of the call, so the state is only as fresh as the last
    // getter call; an empty list disables the action.
    action->setEnabled(!OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty());
    return action;
}

} // namespace

// These five share one rule; the other getters return their actions without touching the enabled
// state.
QAction* OvraUIActionMgr::GetShowAction() { return EnabledBySelection(m_pShowAction); }
QAction* OvraUIActionMgr::GetHideAction() { return EnabledBySelection(m_pHideAction); }
QAction* OvraUIActionMgr::GetShowOnlyAction() { return EnabledBySelection(m_pShowOnlyAction); }
QAction* OvraUIActionMgr::GetLaunchDEDOzadadAction() { return EnabledBySelection(m_pLaunchDEDOzadadAction); }
QAction* OvraUIActionMgr::GetActorOneShapeAction() { return EnabledBySelection(m_pActorOneShapeAction); }

QAction* OvraUIActionMgr::GetAction_GlobalInterference()
{
    // One shape alone gives no pair to check: 0 or 1 shapes disable the action, 2 or more enable
    // it.
    m_pGlobalInterferenceAction->setEnabled(ShapeLabelMgr::GetAllShapes().size() >= 2);
    return m_pGlobalInterferenceAction;
}
