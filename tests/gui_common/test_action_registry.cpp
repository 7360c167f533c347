// The registry of the main window's shared actions.

#include "CoreGeometryTestSupport.h"
#include "DrawerOutput.h"
#include "GuiCommonTestSupport.h"
#include "OvraSelectionMgr.h"
#include "OvraUIActionMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <QAction>
#include <QKeySequence>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_action_registry_cpp {

namespace {

using gui_common_test::SetSwitch;
using gui_common_test::WarningRecorder;
using Signal = void (OvraUIActionMgr::*)();

// Pairs a signal's name with its member pointer. The event log connects through the pointer and
// tags each event with the name.
struct SignalEntry
{
    const char* name;
    Signal signal;
};

// Every signal, in declaration order.
const std::vector<SignalEntry>& Signals()
{
    // Built once, on the first call. Its 48 entries must follow the declaration order, because the
    // declarations test compares the two lists element by element.
    static const std::vector<SignalEntry> entries = {
        {"signalUpdateViewer", &OvraUIActionMgr::signalUpdateViewer},
        {"signal_Selection_Visiblity", &OvraUIActionMgr::signal_Selection_Visiblity},
        {"signal_Selection_UpdateViewer", &OvraUIActionMgr::signal_Selection_UpdateViewer},
        {"signal_RequestShowSelection", &OvraUIActionMgr::signal_RequestShowSelection},
        {"signal_RequestShowOnlySelection", &OvraUIActionMgr::signal_RequestShowOnlySelection},
        {"signal_RequestHideSelection", &OvraUIActionMgr::signal_RequestHideSelection},
        {"signal_RequestShowAll", &OvraUIActionMgr::signal_RequestShowAll},
        {"signal_Show_Only_Selection", &OvraUIActionMgr::signal_Show_Only_Selection},
        {"signal_Show_BackgroundGrid", &OvraUIActionMgr::signal_Show_BackgroundGrid},
        {"signal_Hide_BackgroundGrid", &OvraUIActionMgr::signal_Hide_BackgroundGrid},
        {"signal_Show_CenterAxis", &OvraUIActionMgr::signal_Show_CenterAxis},
        {"signal_Hide_CenterAxis", &OvraUIActionMgr::signal_Hide_CenterAxis},
        {"signal_Reseet_Camera", &OvraUIActionMgr::signal_Reseet_Camera},
        {"signal_Make_Group", &OvraUIActionMgr::signal_Make_Group},
        {"signal_Launch_CAD_Viewer", &OvraUIActionMgr::signal_Launch_CAD_Viewer},
        {"signal_Delete_Shape", &OvraUIActionMgr::signal_Delete_Shape},
        {"signal_Copy_Shape", &OvraUIActionMgr::signal_Copy_Shape},
        {"signal_Move_Shape", &OvraUIActionMgr::signal_Move_Shape},
        {"signal_Mirror", &OvraUIActionMgr::signal_Mirror},
        {"signal_Array", &OvraUIActionMgr::signal_Array},
        {"signal_CircularArray", &OvraUIActionMgr::signal_CircularArray},
        {"signal_Offset", &OvraUIActionMgr::signal_Offset},
        {"signal_Fillet", &OvraUIActionMgr::signal_Fillet},
        {"signal_Chamfer", &OvraUIActionMgr::signal_Chamfer},
        {"signal_Extend", &OvraUIActionMgr::signal_Extend},
        {"signal_Extrude", &OvraUIActionMgr::signal_Extrude},
        {"signal_Revolve", &OvraUIActionMgr::signal_Revolve},
        {"signal_Undo", &OvraUIActionMgr::signal_Undo},
        {"signal_Redo", &OvraUIActionMgr::signal_Redo},
        {"signal_Unite", &OvraUIActionMgr::signal_Unite},
        {"signal_Common", &OvraUIActionMgr::signal_Common},
        {"signal_Subtract", &OvraUIActionMgr::signal_Subtract},
        {"signal_Chop", &OvraUIActionMgr::signal_Chop},
        {"signal_Dump_Model_Info", &OvraUIActionMgr::signal_Dump_Model_Info},
        {"signal_Force_Render", &OvraUIActionMgr::signal_Force_Render},
        {"signal_MergeActors", &OvraUIActionMgr::signal_MergeActors},
        {"signal_SeparateActors", &OvraUIActionMgr::signal_SeparateActors},
        {"signal_ShowOneShapeActor", &OvraUIActionMgr::signal_ShowOneShapeActor},
        {"signal_MeasureArea", &OvraUIActionMgr::signal_MeasureArea},
        {"signal_MeasureVolume", &OvraUIActionMgr::signal_MeasureVolume},
        {"signal_MeasureLength", &OvraUIActionMgr::signal_MeasureLength},
        {"signal_MeasureDistance", &OvraUIActionMgr::signal_MeasureDistance},
        {"signal_MeasureAngle", &OvraUIActionMgr::signal_MeasureAngle},
        {"signal_MeasureMassProps", &OvraUIActionMgr::signal_MeasureMassProps},
        {"signal_Assign_Material", &OvraUIActionMgr::signal_Assign_Material},
        {"signal_Assign_Excite", &OvraUIActionMgr::signal_Assign_Excite},
        {"signal_Assign_BC", &OvraUIActionMgr::signal_Assign_BC},
        {"signal_GlobalInterferenceCheck", &OvraUIActionMgr::signal_GlobalInterferenceCheck},
    };
    return entries;
}

// One shared action: the member that holds it, its text, the private slot that handles it, the
// trace written before its signal, and the signal its trigger emits.
struct Row
{
    // A pointer to a member lets one table both read each action and trigger it on the registry
    // instance.
    QAction* OvraUIActionMgr::*action;
    const char* text;
    const char* slot;
    const char* trace; // "" without trace
    const char* signal;
};

// The action table, in its order.
const std::vector<Row>& Rows()
{
    using M = OvraUIActionMgr;
    // The 42 rows follow the slot declaration order, which is not the signal order; here Volume
    // comes before Area. The grid and axis rows expect the Hide signals because those actions
    // start checked and their first trigger unchecks them.
    static const std::vector<Row> rows = {
        {&M::m_pShowAction, "Show", "m_Slot_OnShowSelectObject", "", "signal_RequestShowSelection"},
        {&M::m_pHideAction, "Hide", "m_Slot_OnHideSelectObject", "", "signal_RequestHideSelection"},
        {&M::m_pShowOnlyAction, "Show Only", "m_Slot_OnShowOnlySelectObject", "", "signal_RequestShowOnlySelection"},
        {&M::m_pShowAllAction, "Show All", "m_Slot_OnShowAllObject", "", "signal_RequestShowAll"},
        {&M::m_pShowBackgroundGridAction, "Background Grid", "m_Slot_OnControl_BackgroundGrid", "", "signal_Hide_BackgroundGrid"},
        {&M::m_pShowCenterAxisAction, "Center Axis", "m_Slot_OnControl_CenterAxis", "", "signal_Hide_CenterAxis"},
        {&M::m_pResetCameraAction, "Reset Camera", "m_Slot_OnControl_CameraReset", "", "signal_Reseet_Camera"},
        {&M::m_pMakeGroupAction, "Make Group", "m_Slot_OnMakeGroup", "", "signal_Make_Group"},
        {&M::m_pUndoAction, "Undo", "m_Slot_OnUndo", "Undo", "signal_Undo"},
        {&M::m_pRedoAction, "Redo", "m_Slot_OnRedo", "Redo", "signal_Redo"},
        {&M::m_pLaunchDEDOzadadAction, "Display selection in new Viewer", "m_Slot_OnLaunchDEDOzadad", "Launch CD Viewer", "signal_Launch_CAD_Viewer"},
        {&M::m_pCopyAction, "Copy", "m_Slot_OnCopy", "m_Slot_OnCopy", "signal_Copy_Shape"},
        {&M::m_pDeleteAction, "Delete", "m_Slot_OnDelete", "m_Slot_OnDelete", "signal_Delete_Shape"},
        {&M::m_pMirrorAction, "Mirror", "m_Slot_OnMirror", "m_Slot_OnMirror", "signal_Mirror"},
        {&M::m_pMoveAction, "Move", "m_Slot_OnMove", "m_Slot_OnMove", "signal_Move_Shape"},
        {&M::m_pArrayAction, "Array", "m_Slot_OnArray", "m_Slot_OnArray", "signal_Array"},
        {&M::m_pCircularArrayAction, "Circular Array", "m_Slot_OnCircularArray", "m_Slot_OnCircularArray", "signal_CircularArray"},
        {&M::m_pOffsetAction, "Offset", "m_Slot_OnOffset", "m_Slot_OnOffset", "signal_Offset"},
        {&M::m_pExtrudeAction, "Extrude", "m_Slot_OnExtrude", "m_Slot_OnExtrude", "signal_Extrude"},
        {&M::m_pRevolveAction, "Revolve", "m_Slot_OnRevolve", "m_Slot_OnRevolve", "signal_Revolve"},
        {&M::m_pFilletAction, "Fillet", "m_Slot_OnFillet", "m_Slot_OnFillet", "signal_Fillet"},
        {&M::m_pChamferAction, "Chamfer", "m_Slot_OnChamfer", "m_Slot_OnChamfer", "signal_Chamfer"},
        {&M::m_pExtendAction, "Extend", "m_Slot_OnExtend", "m_Slot_OnExtend", "signal_Extend"},
        {&M::m_pUniteAction, "Unite", "m_Slot_OnUnite", "m_Slot_OnUnite", "signal_Unite"},
        {&M::m_pCommonAction, "Common", "m_Slot_OnCommon", "m_Slot_OnCommon", "signal_Common"},
        {&M::m_pSubtractAction, "Subtract", "m_Slot_OnSubtract", "m_Slot_OnSubtract", "signal_Subtract"},
        {&M::m_pChopAction, "Chop", "m_Slot_OnChop", "m_Slot_OnChop", "signal_Chop"},
        {&M::m_pForceRenderAction, "Force Render", "m_Slot_OnForceRender_Debug", "m_Slot_OnForceRender_Debug", "signal_Force_Render"},
        {&M::m_pDumpModelAction, "Dump Model information", "m_Slot_OnDumpModel", "m_Slot_OnDumpModel", "signal_Dump_Model_Info"},
        {&M::m_pActorMergeAction, "Merge Segments", "m_Slot_OnMergeActors_Debug", "", "signal_MergeActors"},
        {&M::m_pActorSeparateAction, "Separate Segments", "m_Slot_OnSeparateActors_Debug", "", "signal_SeparateActors"},
        {&M::m_pActorOneShapeAction, "Shape Information", "m_Slot_OnShowOneShape_Information", "", "signal_ShowOneShapeActor"},
        {&M::m_pMeasureVolumeAction, "Volume", "m_Slot_OnMeasureVolume", "", "signal_MeasureVolume"},
        {&M::m_pMeasureAreaAction, "Area", "m_Slot_OnMeasureArea", "", "signal_MeasureArea"},
        {&M::m_pMeasureLengthAction, "Length", "m_Slot_OnMeasureLength", "", "signal_MeasureLength"},
        {&M::m_pMeasureDistanceAction, "Distance", "m_Slot_OnMeasureDistance", "", "signal_MeasureDistance"},
        {&M::m_pMeasureAngleAction, "Angle", "m_Slot_OnMeasureAngle", "", "signal_MeasureAngle"},
        {&M::m_pMeasureMassPropsAction, "Mass Properties", "m_Slot_OnMeasureMassProps", "", "signal_MeasureMassProps"},
        {&M::m_pAssignMaterialAction, "Assign Material", "m_Slot_OnAssignMaterial", "", "signal_Assign_Material"},
        {&M::m_pAssignBCAction, "Assign Boundary Condition", "m_Slot_OnAssignBC", "", "signal_Assign_BC"},
        {&M::m_pAssignExciteAction, "Assign Excitation", "m_Slot_OnAssignExcite", "", "signal_Assign_Excite"},
        {&M::m_pGlobalInterferenceAction, "Global Interference Check", "m_Slot_OnInterferenceCheck", "", "signal_GlobalInterferenceCheck"},
    };
    return rows;
}

// Records, in order, the registry's signals ("signal:<name>") and the channel's messages
// ("<level>:<text>").
class EventLog
{
public:
    // Connects one lambda per signal and one for the message channel, and keeps every connection
    // so the destructor can undo them.
    EventLog()
    {
        OvraUIActionMgr* registry = OvraUIActionMgr::GetInstance();
        for (const SignalEntry& entry : Signals()) {
            // The name is copied into a std::string so that each lambda owns its own tag.
            const std::string name = entry.name;
            m_connections.push_back(
                QObject::connect(registry, entry.signal, [this, name] { m_events.push_back("signal:" + name); }));
        }
        // Messages are logged as level and text joined by a colon. So a level 1 trace reads
        // "1:Undo", in the same list as the signals.
        m_connections.push_back(QObject::connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage,
            [this](int level, QString text) { m_events.push_back(std::to_string(level) + ":" + text.toStdString()); }));
    }
    // Each lambda captures this. Disconnecting here stops the long-lived registry and channel from
    // writing into a destroyed log in a later case.
    ~EventLog()
    {
        for (const QMetaObject::Connection& c : m_connections)
            QObject::disconnect(c);
    }
    // Swapping hands back every event since the last call and leaves the log empty, so each
    // trigger can be checked on its own.
    std::vector<std::string> Take()
    {
        std::vector<std::string> events;
        events.swap(m_events);
        return events;
    }

private:
    std::vector<std::string> m_events;
    std::vector<QMetaObject::Connection> m_connections;
};

class ActionRegistry : public core_geometry_test::DocumentFixture
{
protected:
    // The QApplication with its locale is set up before the document fixture. The registry is one
    // shared instance, fetched again for each case.
    void SetUp() override
    {
        gui_common_test::Application();
        DocumentFixture::SetUp();
        m_registry = OvraUIActionMgr::GetInstance();
    }

    static TopoDS_Shape Box() { return BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(); }

    OvraUIActionMgr* m_registry = nullptr;
};

TEST_F(ActionRegistry, DeclaresItsSignalsAndPrivateSlotsInOrder)
{
    // Only the methods OvraUIActionMgr declares itself are walked, starting at methodOffset, which
    // skips those inherited from QObject.
    const QMetaObject* meta = m_registry->metaObject();
    EXPECT_STREQ(meta->className(), "OvraUIActionMgr");
    std::vector<std::string> signalNames;
    std::vector<std::string> slotNames;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Every signal and slot of the registry must take no arguments.
        EXPECT_EQ(method.parameterCount(), 0) << method.name().toStdString();
        if (method.methodType() == QMetaMethod::Signal) {
            signalNames.push_back(method.name().toStdString());
        } else if (method.methodType() == QMetaMethod::Slot) {
            // Each slot must also be private.
            EXPECT_EQ(method.access(), QMetaMethod::Private) << method.name().toStdString();
            slotNames.push_back(method.name().toStdString());
        }
    }
    std::vector<std::string> expectedSignals;
    for (const SignalEntry& entry : Signals())
        expectedSignals.push_back(entry.name);
    std::vector<std::string> expectedSlots;
    for (const Row& row : Rows())
        expectedSlots.push_back(row.slot);
    // Both counts and both orders must match the tables exactly.
    EXPECT_EQ(signalNames.size(), 48u);
    EXPECT_EQ(signalNames, expectedSignals);
    EXPECT_EQ(slotNames.size(), 42u);
    EXPECT_EQ(slotNames, expectedSlots);
}

TEST_F(ActionRegistry, OneRegistryWithItsActions)
{
    // GetInstance returns the same object every time, and that object has no parent.
    EXPECT_EQ(OvraUIActionMgr::GetInstance(), m_registry);
    EXPECT_EQ(m_registry->parent(), nullptr);
    // The getters hand back the stored action itself, not a new one on each call.
    EXPECT_EQ(m_registry->GetUndoAction(), m_registry->GetUndoAction());
    EXPECT_EQ(m_registry->GetShowAction(), m_registry->m_pShowAction);
    for (const Row& row : Rows()) {
        // Every action exists, carries its row's text, and has no parent, object name or icon.
        QAction* action = m_registry->*row.action;
        ASSERT_NE(action, nullptr) << row.text;
        EXPECT_EQ(action->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(action->parent(), nullptr) << row.text;
        EXPECT_TRUE(action->objectName().isEmpty()) << row.text;
        EXPECT_TRUE(action->icon().isNull()) << row.text;
        // Only the grid and axis actions can be checked, and both start checked.
        const bool checkable = row.action == &OvraUIActionMgr::m_pShowBackgroundGridAction ||
            row.action == &OvraUIActionMgr::m_pShowCenterAxisAction;
        EXPECT_EQ(action->isCheckable(), checkable) << row.text;
        EXPECT_EQ(action->isChecked(), checkable) << row.text;
    }
    // Getters return their row's action.
    const std::vector<std::pair<QAction*, QAction*>> getters = {
        {m_registry->GetShowAllAction(), m_registry->m_pShowAllAction},
        {m_registry->GetMakeGroup(), m_registry->m_pMakeGroupAction},
        {m_registry->GetAction_Fillet(), m_registry->m_pFilletAction},
        {m_registry->GetActorMergeAction(), m_registry->m_pActorMergeAction},
        {m_registry->GetAction_AssignBC(), m_registry->m_pAssignBCAction},
        {m_registry->GetAction_AssignExcite(), m_registry->m_pAssignExciteAction},
        {m_registry->GetAction_MeasureMassProps(), m_registry->m_pMeasureMassPropsAction},
        {m_registry->GetAction_GlobalInterference(), m_registry->m_pGlobalInterferenceAction},
    };
    // Each getter listed here returns exactly the member of its own row.
    for (const auto& [got, expected] : getters)
        EXPECT_EQ(got, expected);
}

TEST_F(ActionRegistry, EveryTriggerEmitsItsSignalWithItsTraceFirst)
{
    // Traces are written only while this switch is set. Each case runs as its own process, so the
    // setting does not leak into other cases.
    SetSwitch("OVRA_DUMP_MESSAGE", true);
    // Without a selection, Make Group warns instead of emitting, which would break the row-by-row
    // expectations.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(Box()); // Make Group needs a selection
    EventLog log;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.text);
        (m_registry->*row.action)->trigger();
        std::vector<std::string> expected;
        // An empty trace in the table means only the signal is expected.
        if (*row.trace)
            expected.push_back(std::string("1:") + row.trace);
        expected.push_back(std::string("signal:") + row.signal);
        EXPECT_EQ(log.Take(), expected);
    }
    // The grid and axis actions went to unchecked above; the next trigger shows again.
    m_registry->m_pShowBackgroundGridAction->trigger();
    // Triggered a second time, each of the two actions turns checked again and emits its Show
    // signal.
    m_registry->m_pShowCenterAxisAction->trigger();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"signal:signal_Show_BackgroundGrid", "signal:signal_Show_CenterAxis"}));
    EXPECT_TRUE(m_registry->m_pShowBackgroundGridAction->isChecked());

    // Traces only while the dump switch is set.
    SetSwitch("OVRA_DUMP_MESSAGE", false);
    // With the switch cleared, Undo emits its signal with no trace before it.
    m_registry->m_pUndoAction->trigger();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"signal:signal_Undo"}));
}

TEST_F(ActionRegistry, MakeGroupWithoutSelectionWarnsAndEmitsNothing)
{
    EventLog log;
    {
        // The recorder is scoped to this block, so the warning handler is restored before the
        // second part of the case starts.
        WarningRecorder warnings;
        m_registry->GetMakeGroup()->trigger();
        ASSERT_EQ(warnings.Warnings().size(), 1u);
        // The warning has no parent widget and a fixed title and text, and no signal is emitted.
        EXPECT_EQ(warnings.Warnings()[0].parent, nullptr);
        EXPECT_EQ(warnings.Warnings()[0].title, QStringLiteral("Warning"));
        EXPECT_EQ(warnings.Warnings()[0].text, QStringLiteral("Please select at least one shape to make group!"));
        EXPECT_TRUE(log.Take().empty());
    }
    // With two shapes selected, the same trigger emits Make Group and raises no warning.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(Box());
    OvraSelectionMgr::GetInstance()->AddToSelectionList(Box());
    WarningRecorder warnings;
    m_registry->GetMakeGroup()->trigger();
    EXPECT_TRUE(warnings.Warnings().empty());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"signal:signal_Make_Group"}));
}

TEST_F(ActionRegistry, SelectionGettersFollowTheSelectionWhenCalled)
{
    using Getter = QAction* (OvraUIActionMgr::*)();
    // These five actions depend on the selection: the show, hide, show only, launch and shape
    // information actions.
    const Getter getters[] = {&OvraUIActionMgr::GetShowAction, &OvraUIActionMgr::GetHideAction,
        &OvraUIActionMgr::GetShowOnlyAction, &OvraUIActionMgr::GetLaunchDEDOzadadAction,
        &OvraUIActionMgr::GetActorOneShapeAction};
    for (Getter getter : getters)
        EXPECT_FALSE((m_registry->*getter)()->isEnabled());

    const TopoDS_Shape box = Box();
    // Adding a shape changes no action by itself. The enabled state is worked out only when one of
    // these getters runs.
    OvraSelectionMgr::GetInstance()->AddToSelectionList(box);
    // Read directly, an action keeps its state until its getter runs.
    EXPECT_FALSE(m_registry->m_pShowAction->isEnabled());
    // After the getters run, all five actions are enabled.
    for (Getter getter : getters)
        EXPECT_TRUE((m_registry->*getter)()->isEnabled());

    // Clearing the selection disables all five again, once their getters run.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    for (Getter getter : getters)
        EXPECT_FALSE((m_registry->*getter)()->isEnabled());
    // Other actions never change.
    EXPECT_TRUE(m_registry->GetShowAllAction()->isEnabled());
}

TEST_F(ActionRegistry, GlobalInterferenceNeedsTwoDocumentShapes)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Document counts and results: 0 shapes disabled, 1 disabled, 2 enabled, 3 still enabled. The
    // getter rechecks the count on every call.
    EXPECT_FALSE(m_registry->GetAction_GlobalInterference()->isEnabled());
    labels->AddNewShapeToDoc(m_doc, Box());
    EXPECT_FALSE(m_registry->GetAction_GlobalInterference()->isEnabled());
    labels->AddNewShapeToDoc(m_doc, Box());
    EXPECT_TRUE(m_registry->GetAction_GlobalInterference()->isEnabled());
    labels->AddNewShapeToDoc(m_doc, Box());
    EXPECT_TRUE(m_registry->GetAction_GlobalInterference()->isEnabled());
}

TEST_F(ActionRegistry, ShortcutsAreThePlatformsStandardOnesAndDeleteAlone)
{
    // Undo, Redo and Copy take the platform's own key bindings.
    EXPECT_EQ(m_registry->GetUndoAction()->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    EXPECT_EQ(m_registry->GetRedoAction()->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
    EXPECT_EQ(m_registry->GetCopyAction()->shortcuts(), QKeySequence::keyBindings(QKeySequence::Copy));
    // The platform must have at least one Undo binding, so the equality above is not just two
    // empty lists.
    EXPECT_FALSE(m_registry->GetUndoAction()->shortcuts().isEmpty());
    const QList<QKeySequence> del = m_registry->GetDeleteAction()->shortcuts();
    // Delete has the Delete key alone.
    EXPECT_EQ(del, QList<QKeySequence>{QKeySequence(Qt::Key_Delete)});
    // Any other platform binding for Delete is left off the Delete action.
    for (const QKeySequence& other : QKeySequence::keyBindings(QKeySequence::Delete)) {
        if (other != QKeySequence(Qt::Key_Delete))
            EXPECT_FALSE(del.contains(other)) << other.toString().toStdString();
    }
    // Show, Mirror and Reset Camera have no shortcut at all.
    for (QAction* action : {m_registry->GetShowAction(), m_registry->GetMirrorAction(), m_registry->GetResetCameraAction()})
        EXPECT_TRUE(action->shortcuts().isEmpty()) << action->text().toStdString();
}

} // namespace

} // namespace test_action_registry_cpp
