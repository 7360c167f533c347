#pragma once
// The main window's shared actions: one QAction per entry, shown alike in the menus, the
// toolbars and the context menus of the viewer and the trees. Each trigger becomes a
// parameterless signal that the main window (and, for the display actions, the viewer)
// connects to by name. The registry only enables some actions from the selection or the
// document when their getter is called, refuses "Make Group" without a selection, turns the
// grid and axis check actions into show/hide pairs and writes a debug trace for some
// triggers. GUI thread only.

#include "ovra_gui_common_export.h"

#include <QObject>

class QAction;

class OVRA_GUI_COMMON_EXPORT OvraUIActionMgr : public QObject
{
    Q_OBJECT

public:
    ~OvraUIActionMgr() override;

    // Created (without parent) on the first call; never freed.
    static OvraUIActionMgr* GetInstance();

    // Creates every action; called once, by the constructor.
    void InitShowHideActions();

    // These five enable their action when the selection holds a shape, else disable it.
    QAction* GetShowAction();
    QAction* GetHideAction();
    QAction* GetShowOnlyAction();
    QAction* GetLaunchDEDOzadadAction();
    QAction* GetActorOneShapeAction();
    // Enabled when the document holds two shapes or more.
    QAction* GetAction_GlobalInterference();

    QAction* GetShowAllAction() { return m_pShowAllAction; }
    QAction* GetShowBackgroundGridAction() { return m_pShowBackgroundGridAction; }
    QAction* GetShowCenterAxisAction() { return m_pShowCenterAxisAction; }
    QAction* GetResetCameraAction() { return m_pResetCameraAction; }
    QAction* GetMakeGroup() { return m_pMakeGroupAction; }
    QAction* GetUndoAction() { return m_pUndoAction; }
    QAction* GetRedoAction() { return m_pRedoAction; }
    QAction* GetCopyAction() { return m_pCopyAction; }
    QAction* GetDeleteAction() { return m_pDeleteAction; }
    QAction* GetMirrorAction() { return m_pMirrorAction; }
    QAction* GetMoveAction() { return m_pMoveAction; }
    QAction* GetArrayAction() { return m_pArrayAction; }
    QAction* GetCircularArrayAction() { return m_pCircularArrayAction; }
    QAction* GetOffsetAction() { return m_pOffsetAction; }
    QAction* GetExtrudeAction() { return m_pExtrudeAction; }
    QAction* GetRevolveAction() { return m_pRevolveAction; }
    QAction* GetAction_Fillet() { return m_pFilletAction; }
    QAction* GetAction_Chamfer() { return m_pChamferAction; }
    QAction* GetUniteAction() { return m_pUniteAction; }
    QAction* GetCommonAction() { return m_pCommonAction; }
    QAction* GetSubtractAction() { return m_pSubtractAction; }
    QAction* GetChopAction() { return m_pChopAction; }
    QAction* GetForceRenderAction() { return m_pForceRenderAction; }
    QAction* GetDumpModelAction() { return m_pDumpModelAction; }
    QAction* GetActorMergeAction() { return m_pActorMergeAction; }
    QAction* GetActorSeparateAction() { return m_pActorSeparateAction; }
    QAction* GetAction_MeasureVolume() { return m_pMeasureVolumeAction; }
    QAction* GetAction_MeasureArea() { return m_pMeasureAreaAction; }
    QAction* GetAction_MeasureLength() { return m_pMeasureLengthAction; }
    QAction* GetAction_MeasureDistance() { return m_pMeasureDistanceAction; }
    QAction* GetAction_MeasureAngle() { return m_pMeasureAngleAction; }
    QAction* GetAction_MeasureMassProps() { return m_pMeasureMassPropsAction; }
    QAction* GetAction_AssignMaterial() { return m_pAssignMaterialAction; }
    QAction* GetAction_AssignBC() { return m_pAssignBCAction; }
    QAction* GetAction_AssignExcite() { return m_pAssignExciteAction; }

    // The actions, for callers that read them directly (no enabled-state update then).
    QAction* m_pShowAction = nullptr;
    QAction* m_pHideAction = nullptr;
    QAction* m_pShowOnlyAction = nullptr;
    QAction* m_pShowAllAction = nullptr;
    QAction* m_pShowBackgroundGridAction = nullptr;
    QAction* m_pShowCenterAxisAction = nullptr;
    QAction* m_pResetCameraAction = nullptr;
    QAction* m_pMakeGroupAction = nullptr;
    QAction* m_pUndoAction = nullptr;
    QAction* m_pRedoAction = nullptr;
    QAction* m_pLaunchDEDOzadadAction = nullptr;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pDeleteAction = nullptr;
    QAction* m_pMirrorAction = nullptr;
    QAction* m_pMoveAction = nullptr;
    QAction* m_pArrayAction = nullptr;
    QAction* m_pCircularArrayAction = nullptr;
    QAction* m_pOffsetAction = nullptr;
    QAction* m_pExtrudeAction = nullptr;
    QAction* m_pRevolveAction = nullptr;
    QAction* m_pFilletAction = nullptr;
    QAction* m_pChamferAction = nullptr;
    QAction* m_pExtendAction = nullptr;
    QAction* m_pUniteAction = nullptr;
    QAction* m_pCommonAction = nullptr;
    QAction* m_pSubtractAction = nullptr;
    QAction* m_pChopAction = nullptr;
    QAction* m_pForceRenderAction = nullptr;
    QAction* m_pDumpModelAction = nullptr;
    QAction* m_pActorMergeAction = nullptr;
    QAction* m_pActorSeparateAction = nullptr;
    QAction* m_pActorOneShapeAction = nullptr;
    QAction* m_pMeasureVolumeAction = nullptr;
    QAction* m_pMeasureAreaAction = nullptr;
    QAction* m_pMeasureLengthAction = nullptr;
    QAction* m_pMeasureDistanceAction = nullptr;
    QAction* m_pMeasureAngleAction = nullptr;
    QAction* m_pMeasureMassPropsAction = nullptr;
    QAction* m_pAssignMaterialAction = nullptr;
    QAction* m_pAssignBCAction = nullptr;
    QAction* m_pAssignExciteAction = nullptr;
    QAction* m_pGlobalInterferenceAction = nullptr;

Q_SIGNALS:
    // Connected to by name: the names are fixed as they are, spelling included.
    void signalUpdateViewer();
    void signal_Selection_Visiblity();
    void signal_Selection_UpdateViewer();
    void signal_RequestShowSelection();
    void signal_RequestShowOnlySelection();
    void signal_RequestHideSelection();
    void signal_RequestShowAll();
    void signal_Show_Only_Selection();
    void signal_Show_BackgroundGrid();
    void signal_Hide_BackgroundGrid();
    void signal_Show_CenterAxis();
    void signal_Hide_CenterAxis();
    void signal_Reseet_Camera();
    void signal_Make_Group();
    void signal_Launch_CAD_Viewer();
    void signal_Delete_Shape();
    void signal_Copy_Shape();
    void signal_Move_Shape();
    void signal_Mirror();
    void signal_Array();
    void signal_CircularArray();
    void signal_Offset();
    void signal_Fillet();
    void signal_Chamfer();
    void signal_Extend();
    void signal_Extrude();
    void signal_Revolve();
    void signal_Undo();
    void signal_Redo();
    void signal_Unite();
    void signal_Common();
    void signal_Subtract();
    void signal_Chop();
    void signal_Dump_Model_Info();
    void signal_Force_Render();
    void signal_MergeActors();
    void signal_SeparateActors();
    void signal_ShowOneShapeActor();
    void signal_MeasureArea();
    void signal_MeasureVolume();
    void signal_MeasureLength();
    void signal_MeasureDistance();
    void signal_MeasureAngle();
    void signal_MeasureMassProps();
    void signal_Assign_Material();
    void signal_Assign_Excite();
    void signal_Assign_BC();
    void signal_GlobalInterferenceCheck();

private Q_SLOTS:
    void m_Slot_OnShowSelectObject();
    void m_Slot_OnHideSelectObject();
    void m_Slot_OnShowOnlySelectObject();
    void m_Slot_OnShowAllObject();
    void m_Slot_OnControl_BackgroundGrid();
    void m_Slot_OnControl_CenterAxis();
    void m_Slot_OnControl_CameraReset();
    void m_Slot_OnMakeGroup();
    void m_Slot_OnUndo();
    void m_Slot_OnRedo();
    void m_Slot_OnLaunchDEDOzadad();
    void m_Slot_OnCopy();
    void m_Slot_OnDelete();
    void m_Slot_OnMirror();
    void m_Slot_OnMove();
    void m_Slot_OnArray();
    void m_Slot_OnCircularArray();
    void m_Slot_OnOffset();
    void m_Slot_OnExtrude();
    void m_Slot_OnRevolve();
    void m_Slot_OnFillet();
    void m_Slot_OnChamfer();
    void m_Slot_OnExtend();
    void m_Slot_OnUnite();
    void m_Slot_OnCommon();
    void m_Slot_OnSubtract();
    void m_Slot_OnChop();
    void m_Slot_OnForceRender_Debug();
    void m_Slot_OnDumpModel();
    void m_Slot_OnMergeActors_Debug();
    void m_Slot_OnSeparateActors_Debug();
    void m_Slot_OnShowOneShape_Information();
    void m_Slot_OnMeasureVolume();
    void m_Slot_OnMeasureArea();
    void m_Slot_OnMeasureLength();
    void m_Slot_OnMeasureDistance();
    void m_Slot_OnMeasureAngle();
    void m_Slot_OnMeasureMassProps();
    void m_Slot_OnAssignMaterial();
    void m_Slot_OnAssignBC();
    void m_Slot_OnAssignExcite();
    void m_Slot_OnInterferenceCheck();

private:
    explicit OvraUIActionMgr(QObject* parent = nullptr);

    // Writes the slot's debug trace (level 1) and emits the signal.
    void Relay(const char* trace, void (OvraUIActionMgr::*signal)());

    static OvraUIActionMgr* m_pInstance;
};
