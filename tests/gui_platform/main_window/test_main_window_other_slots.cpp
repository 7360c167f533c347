// The remaining entries of the main window manager: the test geometry rows and where they
// stand run after run, the one DOE panel and the one parameter editor however often they are
// asked for, groups of the selection under the name given or the command's own, the
// placeholder entries of the simulation menus and the status bar's right-hand label.

#include "CommandTestSupport.h"
#include "main_window/MainWindowTestSupport.h"
#include "OvraModalAnswer.h"
#include "main_window/OtherSlotsTestSupport.h"

#include "DOEDlg.h"
#include "OvraCommandManager.h"
#include "OvraGroupDataMgr.h"
#include "OvraSelectionMgr.h"
#include "ParameterEditorDialog.h"
#include "PrimitiveCreateCommands.h"
#include "ShapeLabelMgr.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace test_main_window_other_slots_cpp {

using namespace command_test;
using namespace main_window_test;
using ovra_test::ClickMessageBoxButton;
using ovra_test::ModalScript;
using ovra_test::RejectDialog;

namespace {

// How many connections a signal of the object has (QObject keeps the count to itself).
struct ReceiverCount : QObject
{
    // Reaches QObject's protected receivers() by taking the member pointer through this subclass;
    // the pointer is typed on QObject, so it can be applied to any object, including one that is
    // not a ReceiverCount. The signal must be in the SIGNAL() string form.
    static int Of(const QObject* object, const char* signal)
    {
        int (QObject::*receivers)(const char*) const = &ReceiverCount::receivers;
        return (object->*receivers)(signal);
    }
};

// Each test starts on a document of its own; the main window exists only for tests that call
// Window(), so the rest run with none handed to the manager.
class MainWindowOtherSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handle is kept so that tests can commit shapes straight into this document.
        m_doc = StartWithDocument();
        m_manager = SarnTopGUIManager::GetInstance();
    }
    void TearDown() override
    {
        // The manager is a shared instance, so it forgets the window before the window is
        // destroyed; otherwise it would keep a pointer to a freed window into the next test.
        m_manager->SetMainWin(nullptr);
        m_window.reset();
        // Shapes selected by one test must not carry over into the next test's selection.
        OvraSelectionMgr::GetInstance()->ClearSelList();
    }
    QMainWindow* Window()
    {
        // Made on first call only, so repeated calls within a test return the same window the
        // manager already holds.
        if (!m_window) {
            m_window = std::make_unique<QMainWindow>();
            m_manager->SetMainWin(m_window.get());
        }
        return m_window.get();
    }
    // The commands the run left on the undo stack, from the first new one on.
    std::vector<IUICommand*> NewCommands(std::size_t before) const
    {
        const std::vector<IUICommand*>& stack = OvraCommandManager::GetInstance()->GetUndoStack();
        // before must not exceed the stack's size. Example: a depth of 5 before and 15 after gives
        // the ten commands at positions 5 to 14.
        return std::vector<IUICommand*>(stack.begin() + static_cast<std::ptrdiff_t>(before), stack.end());
    }
    static std::size_t UndoDepth() { return OvraCommandManager::GetInstance()->GetUndoStack().size(); }

    Handle(TDocStd_Document) m_doc;
    SarnTopGUIManager* m_manager = nullptr;
    std::unique_ptr<QMainWindow> m_window;
};

} // namespace

// Within this test, the first run places its row at x = -190 and the second at x = -390, so the
// manager keeps its offset from call to call. Row i puts the base at y = 20 + 10i and z = 30 +
// 10i, which is (30, 40) for i = 1 and (120, 130) for i = 10.
TEST_F(MainWindowOtherSlots, BoxRowsStandFurtherLeftEachRun)
{
    // Made before the loop so that it holds the messages of both runs in order.
    MessageCapture messages;
    for (const double x : {-190.0, -390.0}) {
        SCOPED_TRACE(x);
        const std::size_t before = UndoDepth();
        const int shapesBefore = ShapeCount();
        m_manager->m_Slot_CreateBoxGeometry();
        const std::vector<IUICommand*> commands = NewCommands(before);
        // Asserted first so that the indexing below stays within the ten commands.
        ASSERT_EQ(commands.size(), 10u);
        EXPECT_EQ(ShapeCount(), shapesBefore + 10);
        for (int i = 1; i <= 10; ++i) {
            auto* box = dynamic_cast<BoxCommand*>(commands[static_cast<std::size_t>(i - 1)]);
            ASSERT_NE(box, nullptr);
            EXPECT_DOUBLE_EQ(box->m_basePoint.X(), x);
            EXPECT_DOUBLE_EQ(box->m_basePoint.Y(), 20.0 + 10.0 * i);
            EXPECT_DOUBLE_EQ(box->m_basePoint.Z(), 30.0 + 10.0 * i);
            EXPECT_DOUBLE_EQ(box->m_length, 4.0);
            EXPECT_DOUBLE_EQ(box->m_width, 5.0);
            EXPECT_DOUBLE_EQ(box->m_height, 60.0);
            // No box refreshes the tree as it executes.
            EXPECT_FALSE(box->IsRefreshTreeAfterExecute());
        }
    }
    // The three lines of each run, in order.
    QStringList lines;
    // Only lines naming the box entry are kept, so messages from anything else cannot shift the
    // order being compared.
    for (const auto& message : messages.Messages()) {
        if (message.second.contains(QLatin1String("Box Geometry")))
            lines << message.second.trimmed();
    }
    const QStringList run = {QStringLiteral("Create Box Geometry"), QStringLiteral("Start Create Box Geometry Done"),
                             QStringLiteral("Create Box Geometry Done")};
    // Six lines: the three of one run, then the same three again.
    EXPECT_EQ(lines, run + run);
    // The ten shapes of a run come off again one by one.
    EXPECT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    // The two runs left 20 shapes; one Undo takes away only the last box, so each box is an undo
    // step of its own.
    EXPECT_EQ(ShapeCount(), 19);
}

// The cylinders take the first place (x = -190). The spheres that follow take the next (x = -390),
// with their own spacing: for i = 10 the centre is at (-390, 220, 330).
TEST_F(MainWindowOtherSlots, CylinderAndSphereRowsShareTheOffsetWithTheirOwnSizes)
{
    std::size_t before = UndoDepth();
    m_manager->m_Slot_CreateCylinderGeometry();
    std::vector<IUICommand*> commands = NewCommands(before);
    ASSERT_EQ(commands.size(), 10u);
    for (int i = 1; i <= 10; ++i) {
        auto* cylinder = dynamic_cast<CylinderCommand*>(commands[static_cast<std::size_t>(i - 1)]);
        ASSERT_NE(cylinder, nullptr);
        EXPECT_DOUBLE_EQ(cylinder->m_basePoint.X(), -190.0);
        EXPECT_DOUBLE_EQ(cylinder->m_basePoint.Y(), 20.0 + 10.0 * i);
        EXPECT_DOUBLE_EQ(cylinder->m_basePoint.Z(), 30.0 + 10.0 * i);
        EXPECT_DOUBLE_EQ(cylinder->m_radius, 20.0);
        EXPECT_DOUBLE_EQ(cylinder->m_height, 5.0);
        EXPECT_DOUBLE_EQ(cylinder->m_angle, 360.0);
    }

    // The offset is one for all three entries.
    before = UndoDepth();
    m_manager->m_Slot_CreateSphereGeometry();
    commands = NewCommands(before);
    ASSERT_EQ(commands.size(), 10u);
    for (int i = 1; i <= 10; ++i) {
        auto* sphere = dynamic_cast<SphereCommand*>(commands[static_cast<std::size_t>(i - 1)]);
        ASSERT_NE(sphere, nullptr);
        EXPECT_DOUBLE_EQ(sphere->m_center.X(), -390.0);
        EXPECT_DOUBLE_EQ(sphere->m_center.Y(), 20.0 + 20.0 * i);
        EXPECT_DOUBLE_EQ(sphere->m_center.Z(), 30.0 + 30.0 * i);
        EXPECT_DOUBLE_EQ(sphere->m_radius, 10.0);
    }
    // Ten cylinders and ten spheres.
    EXPECT_EQ(ShapeCount(), 20);
}

TEST_F(MainWindowOtherSlots, OneDoePanelAndOneParameterEditorHoweverOftenShown)
{
    QMainWindow* window = Window();
    // Asked for twice, yet the count below must still be one panel, parented to the window and not
    // modal.
    m_manager->m_Slot_ShowDOEPanel();
    m_manager->m_Slot_ShowDOEPanel();
    const QList<DOEDlg*> panels = window->findChildren<DOEDlg*>();
    ASSERT_EQ(panels.size(), 1);
    DOEDlg* panel = panels.front();
    EXPECT_EQ(panel->parentWidget(), window);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isModal());

    // The panel's own button for the parameter manager, twice, and the menu entry once more.
    Q_EMIT panel->m_Signal_OpenParameterManager();
    Q_EMIT panel->m_Signal_OpenParameterManager();
    m_manager->m_Slot_ShowParameterEditor();
    const QList<ParameterEditorDialog*> editors = window->findChildren<ParameterEditorDialog*>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(m_manager->GetParameterEditor(), editors.front());
    EXPECT_EQ(editors.front()->parentWidget(), window);
    EXPECT_TRUE(editors.front()->isVisible());
    // Opening the editor adds no second panel.
    EXPECT_EQ(window->findChildren<DOEDlg*>().size(), 1);
}

TEST_F(MainWindowOtherSlots, AppliedParametersAndRegeneratedGeometryRefreshTreesAndViewer)
{
    Window();
    m_manager->m_Slot_ShowDOEPanel();
    m_manager->m_Slot_ShowParameterEditor();
    auto* editor = qobject_cast<ParameterEditorDialog*>(m_manager->GetParameterEditor());
    ASSERT_NE(editor, nullptr);
    DOEDlg* panel = Window()->findChild<DOEDlg*>();
    ASSERT_NE(panel, nullptr);

    // Each row pairs a trace name with the emission to test. The lambdas hold raw pointers, which
    // stay valid because the window lives until TearDown.
    struct Row
    {
        const char* name;
        std::function<void()> emit;
    };
    const Row rows[] = {
        {"parameters applied", [editor] { Q_EMIT editor->parametersApplied(); }},
        {"geometry regenerated", [panel] { Q_EMIT panel->m_Signal_RegenerateGeo(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lets any refresh queued earlier, by showing the dialogs or by the previous row, run
        // first, so each row starts with no viewer refresh pending.
        QApplication::processEvents();
        ASSERT_FALSE(m_manager->IsViewerRefreshPending());
        row.emit();
        // The emission only marks refreshes as pending; they run later, from the event loop.
        EXPECT_TRUE(m_manager->IsViewerRefreshPending());
        EXPECT_TRUE(m_manager->IsGeometryTreeRefreshPending());
    }
    // Each signal has one connection, however often the dialogs were shown.
    m_manager->m_Slot_ShowDOEPanel();
    m_manager->m_Slot_ShowParameterEditor();
    EXPECT_EQ(ReceiverCount::Of(panel, SIGNAL(m_Signal_RegenerateGeo())), 1);
    EXPECT_EQ(ReceiverCount::Of(panel, SIGNAL(m_Signal_OpenParameterManager())), 1);
    EXPECT_EQ(ReceiverCount::Of(editor, SIGNAL(parametersApplied())), 1);
}

TEST_F(MainWindowOtherSlots, GroupOfTheSelectionUnderTheNameGivenOrTheCommandsOwn)
{
    Window();
    // Two boxes of different sizes, so the selection holds two distinct shapes.
    const TopoDS_Shape a = ShapeLabelMgr::GetInstance()->GetShapeByLabel(CommitBox(m_doc, 1.0));
    const TopoDS_Shape b = ShapeLabelMgr::GetInstance()->GetShapeByLabel(CommitBox(m_doc, 2.0));
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({a, b});
    OvraGroupDataMgr* groups = OvraGroupDataMgr::GetInstance();

    struct Row
    {
        const char* entered; // null: the dialog is cancelled
        const char* stored;  // null: no new group; "Group_": a numbered name
    };
    // A name is stored trimmed. Text that is empty or blank falls back to a name beginning
    // "Group_". Cancelling stores no group.
    const Row rows[] = {
        {"  Wheels  ", "Wheels"},
        {"   ", "Group_"},
        {"", "Group_"},
        {nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entered ? row.entered : "(cancelled)");
        // New groups are found by comparing against this snapshot, so groups made by earlier rows
        // or tests do not count.
        const std::vector<std::string> before = groups->GetGroupNames();
        MessageCapture messages;
        // Answers the one modal it sees: a dialog that is not an input dialog, or the cancel row,
        // is rejected; otherwise the row's text is entered and accepted.
        ModalScript dialogs({[&row](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            if (!input || !row.entered) {
                RejectDialog()(modal);
                return;
            }
            input->setTextValue(QString::fromUtf8(row.entered));
            input->accept();
        }});
        m_manager->m_Slot_MakeGroup_Command();

        // Exactly one dialog per call, whether it ends in a name or a cancel.
        ASSERT_EQ(dialogs.Seen().size(), 1u);
        EXPECT_EQ(dialogs.Seen()[0].title, QStringLiteral("Create Group"));
        EXPECT_EQ(dialogs.Seen()[0].text, QStringLiteral("Group name:"));
        // The command's log line is expected even when the dialog is cancelled.
        EXPECT_TRUE(messages.Contains(QStringLiteral("Make Group Command")));
        std::vector<std::string> added;
        for (const std::string& name : groups->GetGroupNames()) {
            if (std::find(before.begin(), before.end(), name) == before.end())
                added.push_back(name);
        }
        if (!row.stored) {
            EXPECT_TRUE(added.empty());
            continue;
        }
        ASSERT_EQ(added.size(), 1u);
        // rfind with position 0 tests only the prefix, so "Group_3" passes whatever number
        // follows.
        if (std::string(row.stored) == "Group_")
            EXPECT_EQ(added[0].rfind("Group_", 0), 0u) << added[0];
        else
            EXPECT_EQ(added[0], row.stored);
        // The new group holds both selected shapes.
        EXPECT_EQ(groups->GetGroupData(added[0]).size(), 2u);
    }
}

TEST_F(MainWindowOtherSlots, PlaceholderEntriesWarnAndDoNothingElse)
{
    QMainWindow* window = Window();
    struct Row
    {
        // Each row calls its slot through this pointer to member, so all three entries share one
        // loop body.
        void (SarnTopGUIManager::*slot)();
        const char* text;
    };
    const Row rows[] = {
        {&SarnTopGUIManager::m_Slot_AssignBC, "Assign BC Not implemented yet!"},
        {&SarnTopGUIManager::m_Slot_AssignExcite, "Assign Excite Not implemented yet!"},
        {&SarnTopGUIManager::m_Slot_AssignMaterial, "Assign Material Not implemented yet!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::size_t before = UndoDepth();
        QWidget* parent = nullptr;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Records the box's parent and icon before pressing Ok, because the box no longer exists
        // once it has been answered.
        ModalScript dialogs({[&](QWidget* modal) {
            parent = modal->parentWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                icon = box->icon();
            ClickMessageBoxButton(QMessageBox::Ok)(modal);
        }});
        (m_manager->*row.slot)();
        ASSERT_EQ(dialogs.Seen().size(), 1u);
        EXPECT_EQ(dialogs.Seen()[0].kind, QStringLiteral("message"));
        EXPECT_EQ(dialogs.Seen()[0].title, QStringLiteral("Warning"));
        EXPECT_EQ(dialogs.Seen()[0].text, QString::fromUtf8(row.text));
        EXPECT_EQ(icon, QMessageBox::Warning);
        // The warning is parented to the main window.
        EXPECT_EQ(parent, window);
        // The undo stack keeps its depth: the entry runs no command.
        EXPECT_EQ(UndoDepth(), before);
    }
}

TEST_F(MainWindowOtherSlots, StatusTextGoesToTheOneRightHandLabel)
{
    QMainWindow* window = Window();
    // Builds the status bar through the test-access helper, as start-up would do.
    SarnTopGUIManagerOtherSlotsTestAccess::CreateStatusBar(m_manager);
    QStatusBar* bar = window->statusBar();
    ASSERT_EQ(bar->findChildren<QLabel*>().size(), 1);
    QLabel* label = bar->findChildren<QLabel*>().front();
    EXPECT_EQ(label->text(), QStringLiteral("Selection Status: "));

    // The empty string is included as well, so the label is cleared rather than left with the old
    // text.
    for (const QString& text : {QStringLiteral("Selection Status: 3 solids"), QString()}) {
        m_manager->m_Slot_SetStatusBar_Right(text);
        EXPECT_EQ(label->text(), text);
        // Always that label: none is added beside it.
        EXPECT_EQ(bar->findChildren<QLabel*>().size(), 1);
    }
}

TEST_F(MainWindowOtherSlots, StatusTextOnAWindowBuiltWithoutTheStartUpMakesTheOneLabel)
{
    QStatusBar* bar = Window()->statusBar();
    // Without the start-up step the bar has no label; the first text creates one, and the second
    // reuses it.
    ASSERT_TRUE(bar->findChildren<QLabel*>().isEmpty());
    for (const QString& text : {QStringLiteral("1 selected shapes"), QStringLiteral("0 selected shapes")}) {
        m_manager->m_Slot_SetStatusBar_Right(text);
        ASSERT_EQ(bar->findChildren<QLabel*>().size(), 1);
        EXPECT_EQ(bar->findChildren<QLabel*>().front()->text(), text);
    }
}

} // namespace test_main_window_other_slots_cpp
