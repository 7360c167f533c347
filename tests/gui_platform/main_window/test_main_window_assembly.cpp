// The Assembly menu: its entries, the store handlers with their messages and levels, the
// input, edit and file handlers, and the one constraint window.
#include "AssemblyMenu.h"
#include "CommandTestSupport.h"
#include "OvraModalAnswer.h"

#include "AssemblyMvpDialog.h"
#include "AssemblyMvpStore.h"
#include "BoxShapeParaCreator.h"
#include "OvraSelectionMgr.h"
#include "ProjectState.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include "OvraEventPump.h"
#include "OvraTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QSettings>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace test_main_window_assembly_cpp {

using ovra_test::AcceptFile;
using ovra_test::ModalScript;
using ovra_test::RejectDialog;

// Dialogs beyond the answers are neither answered nor recorded.
static ModalScript AnswerInTurn(std::vector<ModalScript::Answer> answers)
{
    // Each answer goes to the next modal dialog that opens while the returned script is alive, and
    // the tests read the titles of the answered dialogs back through Titles().
    ModalScript::Options options;
    options.leaveExtra = true;
    return ModalScript(std::move(answers), options);
}

namespace {

using Message = std::pair<int, QString>;
using Messages = std::vector<Message>;

// Fixture for the Assembly tests: it builds named cubes, sets the selection, loads records from
// JSON and scripts input dialogs, while m_window holds the single constraint window that the
// handlers open and refresh.
class MainWindowAssembly : public ::testing::Test
{
protected:
    // The store and the selection come from singletons that outlive a single test, so each test
    // starts them empty on a fresh document.
    void SetUp() override
    {
        m_doc = command_test::StartWithDocument();
        GetAssemblyMvpStore().Clear();
        OvraSelectionMgr::GetInstance()->ClearSelList();
        // The holder is shared with the handlers. It starts empty, a handler fills it when it
        // opens the window, and as a QPointer it empties again once the dialog is destroyed.
        m_window = std::make_shared<QPointer<AssemblyMvpDialog>>();
    }
    void TearDown() override
    {
        // Only a window that is still alive is deleted here; one closed during the test has
        // already deleted itself and left the QPointer null.
        if (*m_window)
            delete m_window->data();
    }

    // Adds a 2 x 2 x 2 box at x and names it, as one committed command, so names like A and B can
    // later be looked up through ShapeLabelMgr.
    void Cube(const char* name, double x)
    {
        m_doc->NewCommand();
        BoxShapeParaCreator creator;
        const TDF_Label label = creator.CreateBox(gp_Pnt(x, 0, 0), gp_Dir(0, 0, 1), 2, 2, 2);
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name);
        m_doc->CommitCommand();
    }
    // Replaces the selection with the named shapes; an empty list leaves nothing selected, which
    // the no-selection step relies on.
    void Select(std::initializer_list<const char*> names)
    {
        std::vector<TopoDS_Shape> shapes;
        for (const char* name : names)
            shapes.push_back(ShapeLabelMgr::GetInstance()->GetShapeByName(name));
        // Clearing first makes the selection hold exactly the given shapes and not those of an
        // earlier step.
        OvraSelectionMgr::GetInstance()->ClearSelList();
        OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(shapes);
    }
    // Wraps the given JSON array as the constraints of a version 1 record file in the working
    // folder and loads it straight into the store, bypassing the handlers so no window is
    // refreshed.
    void LoadRecords(const char* constraintsJson)
    {
        QFile file(QStringLiteral("records.json"));
        // An ASSERT inside a void helper only returns from the helper, so the calling test keeps
        // running after a failure here.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("{\"version\":1,\"constraints\":") + constraintsJson + "}");
        file.close();
        ASSERT_TRUE(GetAssemblyMvpStore().LoadFromFile(QStringLiteral("records.json"), nullptr));
    }
    // Rows the open window shows.
    int Rows() const { return (*m_window)->Table()->rowCount(); }

    // Returns an answer for a numeric QInputDialog that enters value and accepts. When seen is
    // given, it first records five strings: label, starting value, minimum, maximum and decimals.
    static std::function<void(QWidget*)> Double(double value, QStringList* seen = nullptr)
    {
        return [value, seen](QWidget* w) {
            auto* dialog = qobject_cast<QInputDialog*>(w);
            // A dialog of another kind fails the test at this answer instead of being accepted.
            ASSERT_NE(dialog, nullptr);
            // QString::number uses the general format, so a maximum of 1e12 is recorded as 1e+12
            // and a starting 10 as 10.
            if (seen)
                *seen << dialog->labelText() << QString::number(dialog->doubleValue()) <<
                    QString::number(dialog->doubleMinimum()) << QString::number(dialog->doubleMaximum()) <<
                    QString::number(dialog->doubleDecimals());
            dialog->setDoubleValue(value);
            dialog->accept();
        };
    }
    // Returns an answer that types text into a text QInputDialog and accepts it; the handlers read
    // constraint ids and axis names this way.
    static std::function<void(QWidget*)> Text(const QString& text)
    {
        return [text](QWidget* w) {
            auto* dialog = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->setTextValue(text);
            dialog->accept();
        };
    }

    Handle(TDocStd_Document) m_doc;
    ConstraintWindowRef m_window;
    // The manager singleton passed to the handlers that take one; the fixture does not own it.
    SarnTopGUIManager* m_manager = SarnTopGUIManager::GetInstance();
};

// Five records, ids mvp_1 and mvp_3 to mvp_6, one for each constraint type. Tests expect five rows
// after loading them, and the edit dialog shows the concentric record's axisHint of 2 as Z.
const char kRecords[] = R"([
  {"id":"mvp_1","type":"fix","shapeA":"A","anchorX":1,"anchorY":1,"anchorZ":1},
  {"id":"mvp_3","type":"concentric","shapeA":"A","shapeB":"B","axisHint":2},
  {"id":"mvp_4","type":"distance","shapeA":"A","shapeB":"B","value":12.5},
  {"id":"mvp_5","type":"angle","shapeA":"A","shapeB":"B","value":30},
  {"id":"mvp_6","type":"parallel","shapeA":"A","shapeB":"B"}
])";

} // namespace

// The menu builder returns a holder for the constraint window that exists but holds no window
// until one is opened.
TEST_F(MainWindowAssembly, MenuHasItsSubmenusAndEntries)
{
    QMenu menu;
    const ConstraintWindowRef window = FillAssemblyMenu(m_manager, &menu);
    ASSERT_TRUE(window);
    EXPECT_FALSE(*window);
    QStringList lines;
    QAction* autoSolve = nullptr;
    // Every top-level entry is a submenu, and each becomes one line made of its title and its
    // entry texts, with separators written as a dash.
    for (QAction* item : menu.actions()) {
        QStringList texts;
        for (QAction* entry : item->menu()->actions()) {
            texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
            if (entry->text() == QStringLiteral("Auto Solve After Transform"))
                autoSolve = entry;
        }
        lines << item->menu()->title() + QStringLiteral(": ") + texts.join(QStringLiteral(", "));
    }
    // In a Qt menu title a doubled ampersand shows as one literal ampersand, so the fourth submenu
    // reads Inspect & Solve on screen.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Structure: Create Assembly From Selection..., Create Empty Assembly..., "
                                        "Move Selected To Subassembly..."),
                         QStringLiteral("Add Constraints: Fix Selected, Fix Each Selected, Coincident First Two, "
                                        "Concentric First Two, Distance First Two..., Angle First Two..., "
                                        "Parallel First Two"),
                         QStringLiteral("Edit Constraints: Undo Constraint Change, Redo Constraint Change, Refresh "
                                        "All Fix Anchors, -, Edit Constraint..., Delete Constraint..., Enable "
                                        "Constraint..., Disable Constraint..., -, Clear MVP Constraints"),
                         QStringLiteral("Inspect && Solve: Solve MVP Constraints, Auto Solve After Transform, "
                                        "Validate Constraints, Show Constraint Summary, Constraint Window"),
                         QStringLiteral("Constraint Files: Save Constraints..., Quick Save Constraints, Quick Load "
                                        "Constraints, -, Save Project Sidecar"),
                     }));
    // Starts checked with nothing stored; unchecking stores false and says so.
    ASSERT_NE(autoSolve, nullptr);
    EXPECT_TRUE(autoSolve->isChecked());
    // The capture starts after the menu is built, so only the toggle's message is counted.
    command_test::MessageCapture messages;
    autoSolve->setChecked(false);
    EXPECT_FALSE(GetAssemblyMvpStore().IsAutoSolveEnabled());
    // The choice is kept under AssemblyMvp/AutoSolveEnabled in the product settings as well as in
    // the store.
    EXPECT_EQ(MakeProductSettings()->value(QStringLiteral("AssemblyMvp/AutoSolveEnabled")).toBool(), false);
    EXPECT_EQ(messages.Messages(), (Messages{{0, QStringLiteral("Assembly MVP auto-solve disabled.")}}));

    // A tree entry without an assembly tree.
    command_test::MessageCapture treeMessages;
    // The first submenu is Structure and its second entry is Create Empty Assembly...; with no
    // tree present it refuses at level 2.
    menu.actions()[0]->menu()->actions()[1]->trigger();
    EXPECT_EQ(treeMessages.Messages(), (Messages{{2, QStringLiteral("Assembly tree is unavailable.")}}));
}

// Runs each store action once through OnAssemblyStoreAction and checks that it reports exactly one
// message at the expected level; an empty expected text only requires that some text is present.
TEST_F(MainWindowAssembly, StoreHandlersReportTheStoreMessageAtItsLevel)
{
    Cube("A", 0);
    // A name holding %s checks that the success message shows the shape name as typed, P%s, rather
    // than using it as a format.
    Cube("P%s", 5);
    struct Step
    {
        std::function<void()> before;
        AssemblyStoreAction action;
        Message expected;
    };
    // The steps share one store and run in order. Coincident with only A selected is refused at
    // level 2, so the Fix of P%s is the only history entry: the first Undo succeeds, the second
    // finds no history, and Redo restores the Fix. Clear succeeds even on a store that is already
    // empty, and after it Summary reports no constraints.
    const std::vector<Step> steps = {
        {[this] { Select({}); }, AssemblyStoreAction::FixSelected,
         {2, QStringLiteral("Assembly MVP: no shapes selected.")}},
        {[this] { Select({"P%s"}); }, AssemblyStoreAction::FixSelected,
         {0, QStringLiteral("Assembly MVP added Fix: P%s")}},
        {[this] { Select({"A"}); }, AssemblyStoreAction::CoincidentFirstTwo,
         {2, QString()}},
        {nullptr, AssemblyStoreAction::Undo, {0, QString()}},
        {nullptr, AssemblyStoreAction::Undo, {2, QStringLiteral("Assembly MVP: no history available.")}},
        {nullptr, AssemblyStoreAction::Redo, {0, QString()}},
        {nullptr, AssemblyStoreAction::Summary, {0, QString()}},
        {nullptr, AssemblyStoreAction::Validate, {0, QString()}},
        {nullptr, AssemblyStoreAction::Clear, {0, QStringLiteral("Assembly MVP constraints cleared.")}},
        {nullptr, AssemblyStoreAction::Clear, {0, QStringLiteral("Assembly MVP constraints cleared.")}},
        {nullptr, AssemblyStoreAction::Summary, {0, QStringLiteral("Assembly MVP: no constraints.")}},
        {nullptr, AssemblyStoreAction::SaveProjectSidecar, {2, QString()}},
    };
    int index = 0;
    for (const Step& step : steps) {
        // The index names the failing step in the gtest output.
        SCOPED_TRACE(index++);
        if (step.before)
            step.before();
        // A fresh capture per step keeps each count to that step's action alone.
        command_test::MessageCapture messages;
        OnAssemblyStoreAction(step.action, m_window);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].first, step.expected.first);
        // Even the steps whose wording is not pinned must report some text.
        EXPECT_FALSE(messages.Messages()[0].second.isEmpty());
        if (!step.expected.second.isEmpty())
            EXPECT_EQ(messages.Messages()[0].second, step.expected.second);
    }
}

// Checks that the show handler opens one window and reuses it, that the handlers refresh it, and
// that closing it empties the holder.
TEST_F(MainWindowAssembly, OneConstraintWindowRefreshedByTheHandlers)
{
    Cube("A", 0);
    OnShowConstraintWindow(m_manager, m_window);
    ASSERT_TRUE(*m_window);
    AssemblyMvpDialog* first = m_window->data();
    EXPECT_TRUE(first->isVisible());
    // WA_DeleteOnClose makes closing the window delete it, and that deletion is what later empties
    // the QPointer holder.
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    // A second call while the window is open keeps the same dialog rather than making a new one.
    OnShowConstraintWindow(m_manager, m_window);
    EXPECT_EQ(m_window->data(), first);
    EXPECT_EQ(Rows(), 0);

    // A failing undo still refreshes the open window; saving does not.
    LoadRecords(kRecords);
    // Loading straight through the store does not refresh the window, so it still shows the empty
    // table.
    EXPECT_EQ(Rows(), 0);
    // The direct undo and the second load also bypass the handlers, so the window stays at 0 rows
    // until a handler refreshes it.
    ASSERT_TRUE(GetAssemblyMvpStore().Undo(nullptr));
    LoadRecords(kRecords);
    command_test::MessageCapture messages;
    // The sidecar save leaves the table stale at 0 rows.
    OnAssemblyStoreAction(AssemblyStoreAction::SaveProjectSidecar, m_window);
    EXPECT_EQ(Rows(), 0);
    // Redo reports level 2 here, yet afterwards the table shows all five loaded records.
    OnAssemblyStoreAction(AssemblyStoreAction::Redo, m_window);
    EXPECT_EQ(messages.Messages().back().first, 2);
    EXPECT_EQ(Rows(), 5);

    // Closed: gone, the holder empties; a handler then refreshes nothing; the next one is new.
    QPointer<AssemblyMvpDialog> watch = first;
    // With WA_DeleteOnClose the deletion is deferred to the event loop, so the loop is pumped for
    // up to 5000 ms.
    first->close();
    ovra_test::PumpUntil([&] { return watch.isNull(); }, 5000);
    ASSERT_TRUE(watch.isNull());
    EXPECT_FALSE(*m_window);
    Select({"A"});
    // The closed window does not stop the action: the store goes from the five loaded records to
    // six.
    OnAssemblyStoreAction(AssemblyStoreAction::FixSelected, m_window);
    EXPECT_EQ(GetAssemblyMvpStore().ConstraintCount(), 6);
    // A window opened afterwards reads the whole store when it opens, so it shows six rows.
    OnShowConstraintWindow(m_manager, m_window);
    ASSERT_TRUE(*m_window);
    EXPECT_EQ(Rows(), 6);
}

// The distance and angle handlers each ask for one number in a titled dialog, add a constraint
// between the first two selected shapes with that value, and refresh the open window.
TEST_F(MainWindowAssembly, ValueHandlersAskThenAdd)
{
    Cube("A", 0);
    Cube("B", 5);
    Select({"A", "B"});
    OnShowConstraintWindow(m_manager, m_window);
    QStringList seen;
    {
        command_test::MessageCapture messages;
        ModalScript answers = AnswerInTurn({Double(7.25, &seen)});
        OnAddDistanceFirstTwo(m_manager, m_window);
        EXPECT_EQ(answers.Titles(), QStringList{QStringLiteral("Assembly MVP Distance")});
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].first, 0);
    }
    // The distance dialog starts at 10 and allows 0 to 1e12 with three decimals.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Target distance:"), "10", "0", "1e+12", "3"}));
    ASSERT_EQ(GetAssemblyMvpStore().ConstraintCount(), 1);
    EXPECT_DOUBLE_EQ(GetAssemblyMvpStore().Constraints()[0].value, 7.25);
    // The handler refreshed the open window, so it shows the new row.
    EXPECT_EQ(Rows(), 1);

    seen.clear();
    {
        command_test::MessageCapture messages;
        ModalScript answers = AnswerInTurn({Double(-45.5, &seen)});
        OnAddAngleFirstTwo(m_manager, m_window);
        EXPECT_EQ(answers.Titles(), QStringList{QStringLiteral("Assembly MVP Angle")});
        EXPECT_EQ(messages.Messages().at(0).first, 0);
    }
    // The angle dialog starts at 0 and allows -360 to 360 with two decimals, so -45.5 is stored as
    // entered.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Target angle (degrees):"), "0", "-360", "360", "2"}));
    EXPECT_DOUBLE_EQ(GetAssemblyMvpStore().Constraints()[1].value, -45.5);

    // Cancel: no store call, no message.
    command_test::MessageCapture messages;
    {
        ModalScript answers = AnswerInTurn({RejectDialog()});
        OnAddDistanceFirstTwo(m_manager, m_window);
    }
    {
        ModalScript answers = AnswerInTurn({RejectDialog()});
        OnAddAngleFirstTwo(m_manager, m_window);
    }
    EXPECT_TRUE(messages.Messages().empty());
    // The two cancels added nothing, so the count stays at the distance and the angle from above.
    EXPECT_EQ(GetAssemblyMvpStore().ConstraintCount(), 2);

    // Refreshing the fix anchors reports one message even though no fix constraint is stored.
    OnRefreshAllFixAnchors(m_window);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

// Edits, deletes, enables and disables records by typed id, all on the five records of kRecords.
TEST_F(MainWindowAssembly, EditDeleteEnableDisable)
{
    LoadRecords(kRecords);
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    // Returns a copy of the record with the given id, or a default-constructed one when none
    // matches.
    auto find = [&store](const char* id) {
        for (const AssemblyMvpConstraint& c : store.Constraints())
            if (c.id == id)
                return c;
        return AssemblyMvpConstraint();
    };
    command_test::MessageCapture messages;

    QStringList seen;
    {
        // The id is typed with spaces around it and is still found; the second dialog then edits
        // the distance.
        ModalScript answers = AnswerInTurn({Text(QStringLiteral("  mvp_4 ")), Double(0, &seen)});
        OnEditConstraint(m_manager, m_window);
        EXPECT_EQ(answers.Titles(), (QStringList{QStringLiteral("Edit Assembly MVP Constraint"),
                                                 QStringLiteral("Edit Distance Constraint")}));
    }
    // The edit dialog is labelled Distance: and starts at the stored 12.5, with the same 0 to 1e12
    // range and three decimals as when adding; 0 lies inside that range, so it is stored.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Distance:"), "12.5", "0", "1e+12", "3"}));
    EXPECT_DOUBLE_EQ(find("mvp_4").value, 0.0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().back().first, 0);

    QString startAxis;
    {
        // For a concentric record the second dialog is a text input for the axis. It starts at Z
        // for the stored axisHint 2, and typing X stores axisHint 0.
        ModalScript answers = AnswerInTurn({Text(QStringLiteral("mvp_3")), [&startAxis](QWidget* w) {
                                    auto* dialog = qobject_cast<QInputDialog*>(w);
                                    startAxis = dialog->textValue();
                                    dialog->setTextValue(QStringLiteral("X"));
                                    dialog->accept();
                                }});
        OnEditConstraint(m_manager, m_window);
        EXPECT_EQ(answers.Titles().value(1), QStringLiteral("Edit Concentric Constraint"));
    }
    EXPECT_EQ(startAxis, QStringLiteral("Z"));
    EXPECT_EQ(find("mvp_3").axisHint, 0);
    EXPECT_EQ(messages.Messages().back().first, 0);

    // Each refused edit types an id and answers any further dialogs, and it must then get exactly
    // one level-2 message; an empty text leaves the wording unpinned.
    struct Refused
    {
        const char* typed;
        std::vector<std::function<void(QWidget*)>> more;
        QString text;
    };
    // Fix and parallel records have no numeric fields to edit, and an unknown id is reported
    // trimmed. The angle record is refused even after 45 is entered, and its value stays 30, as
    // checked after the loop.
    const Refused refused[] = {
        {"mvp_1", {}, QStringLiteral("Assembly MVP: selected constraint has no editable numeric fields.")},
        {"mvp_6", {}, QStringLiteral("Assembly MVP: selected constraint has no editable numeric fields.")},
        {" nope ", {}, QStringLiteral("Assembly MVP: constraint 'nope' not found.")},
        {"mvp_5", {Double(45)}, QString()},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.typed);
        const std::size_t before = messages.Messages().size();
        // The id answer comes first, followed by the case's further answers.
        std::vector<std::function<void(QWidget*)>> all{Text(QString::fromLatin1(r.typed))};
        all.insert(all.end(), r.more.begin(), r.more.end());
        ModalScript answers = AnswerInTurn(all);
        OnEditConstraint(m_manager, m_window);
        ASSERT_EQ(messages.Messages().size(), before + 1);
        EXPECT_EQ(messages.Messages().back().first, 2);
        if (!r.text.isEmpty())
            EXPECT_EQ(messages.Messages().back().second, r.text);
    }
    EXPECT_DOUBLE_EQ(find("mvp_5").value, 30.0);

    // Blank ids and cancels end silently.
    const std::size_t quiet = messages.Messages().size();
    for (auto handler : {&OnEditConstraint, &OnEnableConstraint, &OnDisableConstraint}) {
        ModalScript answers = AnswerInTurn({Text(QStringLiteral("   "))});
        handler(m_manager, m_window);
    }
    // Cancelling the first dialog is checked for delete as well as for the other three handlers.
    for (auto handler : {&OnEditConstraint, &OnDeleteConstraint, &OnEnableConstraint, &OnDisableConstraint}) {
        ModalScript answers = AnswerInTurn({RejectDialog()});
        handler(m_manager, m_window);
    }
    EXPECT_EQ(messages.Messages().size(), quiet);

    {
        // Disabling trims the id just as editing does; the record stays stored with enabled set to
        // false.
        ModalScript answers = AnswerInTurn({Text(QStringLiteral(" mvp_3 "))});
        OnDisableConstraint(m_manager, m_window);
        EXPECT_EQ(answers.Titles(), QStringList{QStringLiteral("Disable Assembly MVP Constraint")});
    }
    EXPECT_FALSE(find("mvp_3").enabled);
    EXPECT_EQ(messages.Messages().back().first, 0);
    {
        ModalScript answers = AnswerInTurn({Text(QStringLiteral("mvp_3"))});
        OnEnableConstraint(m_manager, m_window);
        EXPECT_EQ(answers.Titles(), QStringList{QStringLiteral("Enable Assembly MVP Constraint")});
    }
    EXPECT_TRUE(find("mvp_3").enabled);
    {
        // Deleting mvp_1 takes the store from five records to four.
        ModalScript answers = AnswerInTurn({Text(QStringLiteral("mvp_1"))});
        OnDeleteConstraint(m_manager, m_window);
        EXPECT_EQ(answers.Titles(), QStringList{QStringLiteral("Delete Assembly MVP Constraint")});
    }
    EXPECT_EQ(store.ConstraintCount(), 4);
    EXPECT_EQ(messages.Messages().back().first, 0);
    {
        // The same id is no longer present the second time, so that delete is refused at level 2.
        ModalScript answers = AnswerInTurn({Text(QStringLiteral("mvp_1"))});
        OnDeleteConstraint(m_manager, m_window);
    }
    EXPECT_EQ(messages.Messages().back().first, 2);
}

// Checks quick save and quick load against the remembered file: both refuse while none is set, a
// successful Save As sets it, a failed one keeps it, and both quick actions then use it.
TEST_F(MainWindowAssembly, ConstraintFilesAndTheRememberedFile)
{
    LoadRecords(kRecords);
    command_test::MessageCapture messages;
    // Both quick actions refuse at level 2 before any file is remembered, and each names the
    // action to use first.
    OnQuickSaveConstraints();
    OnQuickLoadConstraints(m_window);
    EXPECT_EQ(messages.Messages(),
              (Messages{{2, QStringLiteral("Assembly MVP: no remembered constraint file. Use Save Constraints first.")},
                        {2, QStringLiteral("Assembly MVP: no remembered constraint file. Use Load Constraints first.")}}));
    EXPECT_TRUE(GetRememberedConstraintFile().isEmpty());

    // Cancel: nothing; a failed save remembers nothing.
    {
        // A cancelled Save As dialog adds no message and remembers nothing.
        ModalScript answers = AnswerInTurn({RejectDialog()});
        OnSaveConstraintsAs(m_manager);
        EXPECT_EQ(answers.Titles(), QStringList{QStringLiteral("Save Assembly MVP Constraints")});
    }
    EXPECT_EQ(messages.Messages().size(), 2u);
    // Builds an answer that accepts the given path in the file dialog.
    auto saveTo = [](const QString& path) {
        return [path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            AcceptFile(dialog, path);
        };
    };
    const QString folder = QString::fromStdString(ovra_test::CaseFolder());
    const QString path = folder + QStringLiteral("/saved.json");
    {
        ModalScript answers = AnswerInTurn({saveTo(path)});
        OnSaveConstraintsAs(m_manager);
    }
    // A successful save reports level 0, writes the file and remembers its path.
    EXPECT_EQ(messages.Messages().back().first, 0);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(GetRememberedConstraintFile(), path);

    // A save that fails (its folder does not exist) keeps the remembered file.
    {
        ModalScript answers = AnswerInTurn({saveTo(folder + QStringLiteral("/missing/c.json"))});
        OnSaveConstraintsAs(m_manager);
    }
    EXPECT_EQ(messages.Messages().back().first, 2);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/missing/c.json")));
    EXPECT_EQ(GetRememberedConstraintFile(), path);

    OnShowConstraintWindow(m_manager, m_window);
    // The store is emptied directly, so the window keeps its five rows until the quick load below
    // refreshes it.
    GetAssemblyMvpStore().Clear();
    OnQuickSaveConstraints();
    EXPECT_EQ(messages.Messages().back().first, 0);
    OnQuickLoadConstraints(m_window);
    EXPECT_EQ(messages.Messages().back().first, 0);
    // Quick load leaves the remembered path unchanged.
    EXPECT_EQ(GetRememberedConstraintFile(), path);
    // The quick save wrote the emptied store.
    EXPECT_EQ(Rows(), 0);
    LoadRecords(kRecords);
    // The five records are written to the remembered path directly, so the quick load that follows
    // must read that file and refresh the window to five rows.
    ASSERT_TRUE(GetAssemblyMvpStore().SaveToFile(path, nullptr));
    OnQuickLoadConstraints(m_window);
    EXPECT_EQ(Rows(), 5);
}

} // namespace test_main_window_assembly_cpp
