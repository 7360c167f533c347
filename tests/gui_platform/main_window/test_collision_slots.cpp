// The collision entries of the main window manager: the detailed check with its settings,
// result table, CSV export and selection; the quick check; the settings entry; the result
// tables' cells and colours; the CSV writer's quoting and its write failures.

#include "main_window/MainWindowTestSupport.h"
#include "main_window/ManagerScene.h"
#include "OvraModalAnswer.h"

#include "CollisionCsv.h"
#include "CollisionResultTable.h"
#include "CollisionSettings.h"
#include "CommandTestSupport.h"
#include "OvraCollisionConfigDialog.h"
#include "OvraSelectionMgr.h"
#include "OvraUIActionMgr.h"
#include "OvraTestSupport.h"
#include "ProjectState.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"
#include "edit/EditTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace test_collision_slots_cpp {

using main_window_test::ManagerScene;
using ovra_test::AcceptDialog;
using ovra_test::ModalScript;
using ovra_test::RejectDialog;

namespace {

// Result dialogs stay up under the file dialogs their answers open, and progress dialogs come
// and go: each dialog is answered once, progress dialogs never.
ModalScript AnswerEachOnce(std::vector<ModalScript::Answer> answers)
{
    ModalScript::Options options;
    options.passProgress = true;
    options.eachOnce = true;
    return ModalScript(std::move(answers), options);
}

// The application, a document and a main window for the manager; trace lines on.
ManagerScene StartScene()
{
    ::setenv("OVRA_DUMP_MESSAGE", "1", 1);
    // The variable is set with overwrite on before the scene starts, so every test here runs with
    // trace lines whatever the environment held before.
    return main_window_test::StartManagerScene();
}

// Makes a cube with edges of length size, its corner at base, and names it. The ASSERT_TRUE only
// returns from this helper on failure; the calling test carries on.
void AddNamedBox(const Handle(TDocStd_Document)& doc, const gp_Pnt& base, double size, const char* name)
{
    const TDF_Label label = edit_test::MakeBox(doc, base, size, size, size);
    const TopoDS_Shape shape = edit_test::ShapeAt(label);
    ASSERT_TRUE(ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name));
}

// Boxes of 10: the first two overlap by half, the third stands apart.
void ThreeBoxes(const Handle(TDocStd_Document)& doc)
{
    // The first box spans x 0 to 10 and the second x 5 to 15, so they share a 5 by 10 by 10 block:
    // the volume 500 the detailed check reports. The third starts 85 past the second. The comma
    // and the leading '=' in the names feed the CSV quoting and guarding checks.
    AddNamedBox(doc, gp_Pnt(0, 0, 0), 10, "Plate, left");
    AddNamedBox(doc, gp_Pnt(5, 0, 0), 10, "=Block");
    AddNamedBox(doc, gp_Pnt(100, 0, 0), 10, "Far");
}

// Returns the first push button whose text matches exactly, or null. The quick check test relies
// on the null to show that its dialog has no Export CSV button.
QPushButton* Button(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Clicks once the answering step has returned, so a dialog the click opens finds the script.
void ClickLater(QPushButton* button)
{
    ASSERT_NE(button, nullptr);
    // With the button as the timer's context, Qt drops the click if the button is destroyed before
    // the event loop runs it.
    QTimer::singleShot(0, button, &QPushButton::click);
}

// Answers the Save CSV file dialog after checking its title and filter. The optional hook runs
// just before the file is chosen; the failing export uses it to lower the file size limit only
// once every earlier step has run.
ModalScript::Answer SaveAs(const QString& path, std::function<void()> before = {})
{
    return [path, before](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save CSV"));
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("CSV Files (*.csv)")});
        if (before)
            before();
        dialog->selectFile(path);
        // Later, so that a box the dialog itself may raise finds the script free.
        QTimer::singleShot(0, dialog, &QDialog::accept);
    };
}

// Names of the selection manager's shapes, in the order it holds them.
std::vector<std::string> SelectedNames()
{
    std::vector<std::string> names;
    for (const TopoDS_Shape& shape : OvraSelectionMgr::GetInstance()->GetshapeListNoptr())
        names.push_back(ShapeLabelMgr::GetInstance()->GetShapeName(&shape));
    return names;
}

// Any key under the collision group means the settings were stored; the tests use it to tell
// accepted settings from rejected ones.
bool HasCollisionKeys()
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    for (const QString& key : settings->allKeys()) {
        if (key.startsWith(QStringLiteral("collision/")))
            return true;
    }
    return false;
}

// A failed open returns a marker text instead of an empty string, so it cannot pass as an expected
// empty file.
QString ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

} // namespace

// ---- the CSV writer --------------------------------------------------------------------------

TEST(MainWindowCollisionCsv, NameCellsQuotedAndFormulaGuarded)
{
    struct Case
    {
        QString name;
        QString cell;
    };
    // The rules these pairs fix: comma, double quote, LF or CR wrap the cell in quotes with inner
    // quotes doubled; a first character of '=', '+', '-' or '@' gets a leading apostrophe; "=a,b"
    // gets both, with the apostrophe inside the quotes. Only the first character counts: "a=b-c"
    // and " =lead blank" stay as they are, as do an empty name, semicolons and non-ASCII text.
    const std::vector<Case> cases = {
        {QStringLiteral("Box_1"), QStringLiteral("Box_1")},
        {QString(), QString()},
        {QStringLiteral("Plate, left"), QStringLiteral("\"Plate, left\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        {QStringLiteral("cr\rhere"), QStringLiteral("\"cr\rhere\"")},
        {QStringLiteral("=SUM(A1:A9)"), QStringLiteral("'=SUM(A1:A9)")},
        {QStringLiteral("+1"), QStringLiteral("'+1")},
        {QStringLiteral("-x"), QStringLiteral("'-x")},
        {QStringLiteral("@cmd"), QStringLiteral("'@cmd")},
        {QStringLiteral("=a,b"), QStringLiteral("\"'=a,b\"")},
        {QStringLiteral("a=b-c"), QStringLiteral("a=b-c")},
        {QStringLiteral(" =lead blank"), QStringLiteral(" =lead blank")},
        {QStringLiteral("Bohrung \u00d8 5; x"), QStringLiteral("Bohrung \u00d8 5; x")},
    };
    // The name goes to the failure output, so a failing case shows which input it was.
    for (const Case& c : cases)
        EXPECT_EQ(collision_csv::NameCell(c.name), c.cell) << c.name.toStdString();
    // Only the name columns are touched.
    EXPECT_EQ(collision_csv::RowLine({"-1", "=n", "2", "a,b", "Intersect", "-", "1e+10"}),
              QStringLiteral("-1,'=n,2,\"a,b\",Intersect,-,1e+10"));
}

TEST(MainWindowCollisionCsv, FileHoldsHeaderAndOneLinePerRow)
{
    const QString path = QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(QStringLiteral("out.csv"));
    {
        // The old file is longer than the new content; the exact comparison below fails if
        // WriteFile leaves its tail in place instead of truncating.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'x'));
    }
    // Expected layout: one header line, then one LF-terminated line per row, with fields in the
    // order given.
    ASSERT_TRUE(collision_csv::WriteFile(
        path, {{"0", "A", "1", "B", "Intersect", "0", "500"}, {"1", "B", "2", "C", "Contact", "0.001", "-"}}));
    EXPECT_EQ(ReadAll(path), QStringLiteral("IndexA,NameA,IndexB,NameB,State,MinDistance,OverlapVolume\n"
                                            "0,A,1,B,Intersect,0,500\n"
                                            "1,B,2,C,Contact,0.001,-\n"));
}

TEST(MainWindowCollisionCsv, UnopenablePathsFail)
{
    const QDir folder(QString::fromStdString(ovra_test::CaseFolder()));
    // A missing parent folder is not created, so the open fails.
    EXPECT_FALSE(collision_csv::WriteFile(folder.filePath(QStringLiteral("missing/out.csv")), {}));
    ASSERT_TRUE(folder.mkdir(QStringLiteral("adir")));
    // A path naming a folder fails too, and the check after it shows the folder is left in place.
    EXPECT_FALSE(collision_csv::WriteFile(folder.filePath(QStringLiteral("adir")), {}));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("adir"))).isDir());
}

// ---- the tables ------------------------------------------------------------------------------

TEST(MainWindowCollisionTable, CellTextsAndStateColours)
{
    ManagerScene scene = StartScene();
    ThreeBoxes(scene.doc);
    // The names list below assumes this order, which is the order the boxes were added.
    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes();
    ASSERT_EQ(shapes.size(), 3u);

    struct Case
    {
        OvraCollisionResult::State state;
        double distance;
        double volume;
        int second;
        QString stateText;
        QString distanceText;
        QString volumeText;
        QColor detailedColour;
        QColor quickColour;
    };
    // A default QColor is invalid; the cases use it to mean no background on the state cell.
    const QColor none;
    // Worked formats: 1e-5 shows as "1e-05", 1234.5678 as "1235", 3.14159 as "3.142" and 9.999e9
    // as "9.999e+09", consistent with four significant digits. A distance of 1e10 and volumes of 0
    // or -1 show "-". State 7 shows "Unknown", and second index 5 has no shape, so its name cell
    // shows "5". Containment is coloured only in the detailed table.
    const std::vector<Case> cases = {
        {OvraCollisionResult::Intersect, 0.0, 500.0, 1, "Intersect", "0", "500", QColor(255, 100, 100),
         QColor(255, 100, 100)},
        {OvraCollisionResult::Contact, 1e-5, 0.0, 2, "Contact", "1e-05", "-", QColor(255, 255, 100),
         QColor(255, 255, 100)},
        {OvraCollisionResult::Containment, 1e10, 1234.5678, 2, "Containment", "-", "1235", QColor(200, 100, 200), none},
        {OvraCollisionResult::Clear, 9.999e9, -1.0, 2, "Clear", "9.999e+09", "-", none, none},
        {static_cast<OvraCollisionResult::State>(7), 3.14159, 0.5, 5, "Unknown", "3.142", "0.5", none, none},
    };
    std::vector<OvraCollisionResult> results;
    for (const Case& c : cases) {
        OvraCollisionResult result;
        result.firstIndex = 0;
        result.secondIndex = c.second;
        result.state = c.state;
        result.minDistance = c.distance;
        result.overlapVolume = c.volume;
        results.push_back(result);
    }
    const QStringList names = {"Plate, left", "=Block", "Far"};

    // The holder parents both tables and deletes them when the test ends.
    QWidget holder;
    QTableWidget* detailed = collision_table::BuildTable(collision_table::Kind::Detailed, results, shapes, &holder);
    QTableWidget* quick = collision_table::BuildTable(collision_table::Kind::Quick, results, shapes, &holder);
    // The quick table has no index columns, so its state column is 2 where the detailed table's is
    // 4.
    ASSERT_EQ(detailed->columnCount(), 7);
    ASSERT_EQ(quick->columnCount(), 5);
    const QStringList detailedHeaders = {"Index A", "Name A", "Index B", "Name B", "State", "Min Distance", "Overlap Volume"};
    const QStringList quickHeaders = {"Name A", "Name B", "State", "Min Distance", "Overlap Volume"};
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(detailed->horizontalHeaderItem(column)->text(), detailedHeaders[column]);
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(quick->horizontalHeaderItem(column)->text(), quickHeaders[column]);
    for (QTableWidget* table : {detailed, quick}) {
        EXPECT_EQ(table->rowCount(), static_cast<int>(cases.size()));
        EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_TRUE(table->alternatingRowColors());
        EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
        EXPECT_FALSE(table->isSortingEnabled());
    }

    for (int row = 0; row < static_cast<int>(cases.size()); ++row) {
        const Case& c = cases[static_cast<std::size_t>(row)];
        SCOPED_TRACE(c.stateText.toStdString());
        // Indices past the three shapes fall back to the index number as the name.
        const QString nameB = c.second < 3 ? names[c.second] : QString::number(c.second);
        const QStringList wantDetailed = {"0", names[0], QString::number(c.second), nameB, c.stateText, c.distanceText,
                                          c.volumeText};
        const QStringList wantQuick = {names[0], nameB, c.stateText, c.distanceText, c.volumeText};
        EXPECT_EQ(collision_table::TableCells(detailed)[row], wantDetailed);
        EXPECT_EQ(collision_table::TableCells(quick)[row], wantQuick);

        const QBrush detailedBrush = detailed->item(row, 4)->background();
        const QBrush quickBrush = quick->item(row, 2)->background();
        if (c.detailedColour.isValid()) {
            EXPECT_EQ(detailedBrush.style(), Qt::SolidPattern);
            EXPECT_EQ(detailedBrush.color(), c.detailedColour);
        } else {
            EXPECT_EQ(detailedBrush.style(), Qt::NoBrush);
        }
        if (c.quickColour.isValid()) {
            EXPECT_EQ(quickBrush.style(), Qt::SolidPattern);
            EXPECT_EQ(quickBrush.color(), c.quickColour);
        } else {
            EXPECT_EQ(quickBrush.style(), Qt::NoBrush);
        }
        // In the detailed table only the state cell carries a colour.
        for (int column : {0, 1, 2, 3, 5, 6})
            EXPECT_EQ(detailed->item(row, column)->background().style(), Qt::NoBrush);
    }
}

TEST(MainWindowCollisionTable, PairAndAllCollidingShapes)
{
    ManagerScene scene = StartScene();
    ThreeBoxes(scene.doc);
    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes();
    auto pair = [](int a, int b) {
        OvraCollisionResult result;
        result.firstIndex = a;
        result.secondIndex = b;
        result.state = OvraCollisionResult::Intersect;
        return result;
    };
    // Two pairs reach outside the shapes (index 9 and -1), to check how PairShapes and
    // CollidingShapes skip them.
    const std::vector<OvraCollisionResult> results = {pair(1, 2), pair(0, 1), pair(2, 9), pair(-1, 0)};
    auto names = [](const std::vector<TopoDS_Shape>& picked) {
        std::vector<std::string> out;
        for (const TopoDS_Shape& shape : picked)
            out.push_back(ShapeLabelMgr::GetInstance()->GetShapeName(&shape));
        return out;
    };
    // Row 0 is pair (1, 2). Row 2 is (2, 9), whose 9 is dropped, leaving "Far". Row 3 is (-1, 0),
    // leaving only shape 0. Rows 4 and -1 are outside the list, so they give nothing.
    EXPECT_EQ(names(collision_table::PairShapes(results, shapes, 0)), (std::vector<std::string>{"=Block", "Far"}));
    EXPECT_EQ(names(collision_table::PairShapes(results, shapes, 2)), (std::vector<std::string>{"Far"}));
    EXPECT_EQ(names(collision_table::PairShapes(results, shapes, 3)), (std::vector<std::string>{"Plate, left"}));
    EXPECT_TRUE(collision_table::PairShapes(results, shapes, 4).empty());
    EXPECT_TRUE(collision_table::PairShapes(results, shapes, -1).empty());
    EXPECT_EQ(names(collision_table::CollidingShapes({pair(0, 1), pair(1, 2)}, shapes)),
              (std::vector<std::string>{"Plate, left", "=Block", "Far"}));
    // Indices met here run 1, 2, 0, 1, 2, 9, -1, 0, yet the result lists each valid shape once, in
    // index order rather than the order first met.
    EXPECT_EQ(names(collision_table::CollidingShapes(results, shapes)),
              (std::vector<std::string>{"Plate, left", "=Block", "Far"}));
}

// ---- the slots ---------------------------------------------------------------------------------

namespace {

// Presses the progress dialog's Cancel at the first event processing that finds one: a queued
// call that queues itself again until the check's progress callback processes events.
void CancelProgressWhenItComes(QWidget* window, int* cancels)
{
    // Queued, the call runs only when the event loop next turns; during a check that is when its
    // progress callback processes events.
    QMetaObject::invokeMethod(
        window,
        [window, cancels] {
            // findChild searches the whole tree under the window, so the progress dialog is found
            // wherever it is parented below it.
            if (auto* progress = window->findChild<QProgressDialog*>()) {
                progress->cancel();
                ++*cancels;
                return;
            }
            // No progress dialog yet, so the call queues itself again for the next turn.
            CancelProgressWhenItComes(window, cancels);
        },
        Qt::QueuedConnection);
}

} // namespace

TEST(MainWindowCollisionSlots, CancelledProgressKeepsSettingsAndShowsNoTable)
{
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick" : "detailed");
        ManagerScene scene = StartScene();
        // The shape registry can outlive a scene, so boxes are added only when it is empty; the
        // second pass does not end up with six.
        if (ShapeLabelMgr::GetAllShapes().empty())
            ThreeBoxes(scene.doc);
        command_test::MessageCapture messages;
        int cancels = 0;
        std::vector<ModalScript::Answer> steps;
        if (!quick) {
            // The detailed check asks for settings first, so the canceller is armed inside that
            // answer, just before accepting; the progress dialog appears after it.
            steps.push_back([&](QWidget* modal) {
                CancelProgressWhenItComes(scene.window.get(), &cancels);
                qobject_cast<QDialog*>(modal)->accept();
            });
        } else {
            // The quick check has no settings dialog, so the canceller is armed before the slot
            // runs and the script gets no answers.
            CancelProgressWhenItComes(scene.window.get(), &cancels);
        }
        ModalScript script = AnswerEachOnce(steps);
        if (quick)
            SarnTopGUIManager::GetInstance()->m_Slot_On_QuickCollisionCheck();
        else
            SarnTopGUIManager::GetInstance()->m_Slot_On_GlobalInterference();
        // Exactly one cancel proves a progress dialog appeared and was found once.
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(script.Titles(), quick ? QStringList() : QStringList{"Collision Detection Configuration"});
        EXPECT_EQ(script.Extra(), 0);
        EXPECT_TRUE(messages.Contains(quick ? QStringLiteral("Quick collision check cancelled by user.")
                                            : QStringLiteral("Collision check cancelled by user.")))
            << messages.Text().toStdString();
        EXPECT_FALSE(messages.Text().contains(QStringLiteral("finished")));
        // The detailed check stored its settings when the dialog was accepted, before it ran.
        if (!quick)
            EXPECT_TRUE(HasCollisionKeys());
        // After a cancel the slot leaves no progress dialog behind.
        EXPECT_EQ(scene.window->findChild<QProgressDialog*>(), nullptr);
    }
}

TEST(MainWindowCollisionSlots, DetailedCheckTableCsvAndSelection)
{
    ManagerScene scene = StartScene();
    ThreeBoxes(scene.doc);
    const QString csvPath = QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(QStringLiteral("pairs.csv"));
    command_test::MessageCapture messages;

    QStringList cells;
    QString label;
    QSize size;
    QStringList headers;
    QBrush stateBrush;
    std::vector<std::string> afterSelectAll;
    std::vector<std::string> afterDoubleClick;
    bool settingsParentOk = false;
    // A QPointer becomes null if the results dialog is destroyed, so the last step can check it is
    // still there before closing it.
    QPointer<QDialog> results;
    // Four answers in turn: accept the settings, inspect and drive the results dialog, choose the
    // CSV path, then acknowledge the success box and close the results.
    ModalScript script = AnswerEachOnce({
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<OvraCollisionConfigDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            settingsParentOk = dialog->parentWidget() == scene.window.get();
            dialog->accept();
        },
        [&](QWidget* modal) {
            results = qobject_cast<QDialog*>(modal);
            auto* table = modal->findChild<QTableWidget*>();
            ASSERT_NE(table, nullptr);
            for (const QStringList& row : collision_table::TableCells(table))
                cells.append(row.join(u'|'));
            for (int column = 0; column < table->columnCount(); ++column)
                headers.append(table->horizontalHeaderItem(column)->text());
            stateBrush = table->item(0, 4)->background();
            label = modal->findChild<QLabel*>()->text();
            size = modal->size();
            // The click acts at once and opens no dialog, so the selection can be read straight
            // after.
            Button(modal, QStringLiteral("Select All Colliding"))->click();
            afterSelectAll = SelectedNames();
            // Clearing first keeps the double-click's selection apart from what Select All left.
            OvraSelectionMgr::GetInstance()->ClearSelList();
            // Double-clicking row 0 should select just that row's pair, here the same two boxes.
            Q_EMIT table->itemDoubleClicked(table->item(0, 2));
            afterDoubleClick = SelectedNames();
            // Export opens a file dialog, so the click waits until this answer has returned and
            // the script can take the next dialog.
            ClickLater(Button(modal, QStringLiteral("Export CSV")));
        },
        SaveAs(csvPath),
        [&](QWidget* modal) { // "Exported successfully."
            AcceptDialog()(modal);
            ASSERT_FALSE(results.isNull());
            // Rejecting the results dialog later ends the slot once the success box has closed.
            QTimer::singleShot(0, results.data(), &QDialog::reject);
        },
    });
    SarnTopGUIManager::GetInstance()->m_Slot_On_GlobalInterference();

    // All four answers used, and no dialog came that had no answer.
    EXPECT_EQ(script.StepsRun(), 4);
    EXPECT_EQ(script.Extra(), 0);
    ASSERT_EQ(script.Titles().size(), 4);
    EXPECT_EQ(script.Titles()[0], QStringLiteral("Collision Detection Configuration"));
    EXPECT_TRUE(settingsParentOk);
    // Only the first two boxes overlap, so one pair is reported.
    EXPECT_EQ(script.Titles()[1], QStringLiteral("Collision Results - 1 collisions found"));
    EXPECT_EQ(script.Titles()[3], QStringLiteral("Save CSV"));
    // The fourth dialog shown is the success box, titled like the file dialog.
    EXPECT_EQ(script.Texts()[3], QStringLiteral("Exported successfully."));

    EXPECT_EQ(headers, (QStringList{"Index A", "Name A", "Index B", "Name B", "State", "Min Distance", "Overlap Volume"}));
    ASSERT_EQ(cells.size(), 1);
    const QStringList row = cells[0].split(u'|');
    ASSERT_EQ(row.size(), 7);
    EXPECT_EQ(row.mid(0, 5), (QStringList{"0", "Plate, left", "1", "=Block", "Intersect"}));
    // 500 is the 5 by 10 by 10 overlap of the first two boxes. The distance in row[5] is not fixed
    // here, so the CSV check below takes it from the table.
    EXPECT_EQ(row[6], QStringLiteral("500"));
    EXPECT_EQ(stateBrush.style(), Qt::SolidPattern);
    EXPECT_EQ(stateBrush.color(), QColor(255, 100, 100));
    EXPECT_TRUE(label.startsWith(QStringLiteral("Detection time: "))) << label.toStdString();
    EXPECT_TRUE(label.contains(QRegularExpression(QStringLiteral("^Detection time: \\d+\\.\\d\\ds \\| Parts: 3 \\| Candidate pairs: \\d+$"))))
        << label.toStdString();
    EXPECT_EQ(size, QSize(800, 500));

    // The CSV line must match the table: the comma name is quoted and "=Block" is guarded.
    EXPECT_EQ(ReadAll(csvPath), QStringLiteral("IndexA,NameA,IndexB,NameB,State,MinDistance,OverlapVolume\n"
                                               "0,\"Plate, left\",1,'=Block,Intersect,%1,500\n")
                                    .arg(row[5]));

    EXPECT_EQ(afterSelectAll, (std::vector<std::string>{"Plate, left", "=Block"}));
    EXPECT_EQ(afterDoubleClick, (std::vector<std::string>{"Plate, left", "=Block"}));

    EXPECT_TRUE(messages.Contains(QStringLiteral("SarnTopGUIManager::m_Slot_On_GlobalInterference()")));
    const QRegularExpression finish(
        QStringLiteral("^Collision check finished\\. Collisions: 1, Time: \\d+\\.\\d\\ds, Pairs evaluated: \\d+/\\d+$"));
    bool finished = false;
    // Only messages whose first field is 0 count for the detailed check's finish line.
    for (const auto& message : messages.Messages())
        finished = finished || (message.first == 0 && finish.match(message.second).hasMatch());
    EXPECT_TRUE(finished) << messages.Text().toStdString();
    // Accepted settings are stored before the check runs.
    EXPECT_TRUE(HasCollisionKeys());
}

TEST(MainWindowCollisionSlots, QuickCheckTable)
{
    ManagerScene scene = StartScene();
    ThreeBoxes(scene.doc);
    command_test::MessageCapture messages;
    QStringList cells;
    QStringList headers;
    QString label;
    QSize size;
    std::vector<std::string> afterSelectAll;
    ModalScript script = AnswerEachOnce({
        [&](QWidget* modal) {
            auto* table = modal->findChild<QTableWidget*>();
            ASSERT_NE(table, nullptr);
            for (const QStringList& row : collision_table::TableCells(table))
                cells.append(row.join(u'|'));
            for (int column = 0; column < table->columnCount(); ++column)
                headers.append(table->horizontalHeaderItem(column)->text());
            label = modal->findChild<QLabel*>()->text();
            size = modal->size();
            // The quick results dialog must have no Export CSV button.
            EXPECT_EQ(Button(modal, QStringLiteral("Export CSV")), nullptr);
            Button(modal, QStringLiteral("Select All Colliding"))->click();
            afterSelectAll = SelectedNames();
            // Close is clicked after the answer returns so that the slot's dialog ends in its own
            // event loop.
            ClickLater(Button(modal, QStringLiteral("Close")));
        },
    });
    SarnTopGUIManager::GetInstance()->m_Slot_On_QuickCollisionCheck();

    EXPECT_EQ(script.StepsRun(), 1);
    EXPECT_EQ(script.Extra(), 0);
    ASSERT_EQ(script.Titles().size(), 1);
    EXPECT_EQ(script.Titles()[0], QStringLiteral("Quick Collision Results - 1 collision(s) found"));
    EXPECT_EQ(headers, (QStringList{"Name A", "Name B", "State", "Min Distance", "Overlap Volume"}));
    ASSERT_EQ(cells.size(), 1);
    // Only the names are pinned; the other cells are covered by the table tests.
    EXPECT_TRUE(cells[0].startsWith(QStringLiteral("Plate, left|=Block|"))) << cells[0].toStdString();
    EXPECT_TRUE(label.contains(QRegularExpression(QStringLiteral("^Fast scan \\| Time: \\d+\\.\\d\\ds \\| Parts: 3 \\| Pairs evaluated: \\d+$"))))
        << label.toStdString();
    EXPECT_EQ(size, QSize(700, 450));
    EXPECT_EQ(afterSelectAll, (std::vector<std::string>{"Plate, left", "=Block"}));
    const QRegularExpression finish(
        QStringLiteral("^Quick collision check finished\\. Collisions: 1, Time: \\d+\\.\\d\\ds, Pairs: \\d+/\\d+$"));
    bool finished = false;
    for (const auto& message : messages.Messages())
        finished = finished || finish.match(message.second).hasMatch();
    EXPECT_TRUE(finished) << messages.Text().toStdString();
    // The quick check neither asks for nor stores settings.
    EXPECT_FALSE(HasCollisionKeys());
}

TEST(MainWindowCollisionSlots, TooFewShapesOrNoCollisions)
{
    struct Case
    {
        const char* name;
        int boxes;
        bool quick;
        QStringList titles;
        QString text;
    };
    const std::vector<Case> cases = {
        {"detailed, one shape", 1, false, {"Collision Check"}, "Need at least two shapes."},
        {"quick, one shape", 1, true, {"Quick Collision Check"}, "Need at least two shapes."},
        {"quick, no shape", 0, true, {"Quick Collision Check"}, "Need at least two shapes."},
        {"detailed, apart", 2, false, {"Collision Detection Configuration", "Collision Check"}, "No collisions found."},
        {"quick, apart", 2, true, {"Quick Collision Check"}, "No collisions found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerScene scene = StartScene();
        // Clears shapes left by earlier scenes, since the registry is shared.
        for (const TopoDS_Shape& shape : ShapeLabelMgr::GetAllShapes())
            ShapeLabelMgr::GetInstance()->RemoveShape(shape);
        ASSERT_TRUE(ShapeLabelMgr::GetAllShapes().empty());
        for (int i = 0; i < c.boxes; ++i)
            AddNamedBox(scene.doc, gp_Pnt(50.0 * i, 0, 0), 10, "Box");
        command_test::MessageCapture messages;
        // Two accepting answers cover the longest flow (settings, then the info box). Flows that
        // need one leave the second unused, and Extra still stays 0.
        ModalScript script = AnswerEachOnce({AcceptDialog(), AcceptDialog()});
        if (c.quick)
            SarnTopGUIManager::GetInstance()->m_Slot_On_QuickCollisionCheck();
        else
            SarnTopGUIManager::GetInstance()->m_Slot_On_GlobalInterference();
        EXPECT_EQ(script.Titles(), c.titles);
        // value() yields an empty string rather than failing when no dialog text was recorded.
        EXPECT_EQ(script.Texts().value(script.Texts().size() - 1), c.text);
        EXPECT_EQ(script.Extra(), 0);
        // Only the cases with two shapes run a check at all, so only they log a finish line.
        EXPECT_EQ(messages.Text().contains(QStringLiteral("finished")), c.boxes == 2);
    }
}

TEST(MainWindowCollisionSlots, CancelledSettingsStoreAndRunNothing)
{
    ManagerScene scene = StartScene();
    ThreeBoxes(scene.doc);
    command_test::MessageCapture messages;
    ModalScript script = AnswerEachOnce({
        [](QWidget* modal) {
            auto* dialog = qobject_cast<OvraCollisionConfigDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The preset changes the dialog's values before the reject, so the test shows that
            // changed but rejected settings are not stored.
            dialog->onPresetFast();
            dialog->reject();
        },
    });
    SarnTopGUIManager::GetInstance()->m_Slot_On_GlobalInterference();
    EXPECT_EQ(script.Titles(), QStringList{"Collision Detection Configuration"});
    EXPECT_EQ(script.Extra(), 0);
    EXPECT_FALSE(HasCollisionKeys());
    EXPECT_FALSE(messages.Text().contains(QStringLiteral("finished")));
    // No cancel message either: rejecting the settings is not a cancelled check.
    EXPECT_FALSE(messages.Text().contains(QStringLiteral("cancelled")));
}

TEST(MainWindowCollisionSlots, SettingsEntryStoresOnlyWhenAccepted)
{
    ManagerScene scene = StartScene();
    command_test::MessageCapture messages;
    {
        ModalScript script = AnswerEachOnce({RejectDialog()});
        SarnTopGUIManager::GetInstance()->m_Slot_ShowCollisionConfig();
        EXPECT_EQ(script.Titles(), QStringList{"Collision Detection Configuration"});
    }
    EXPECT_FALSE(HasCollisionKeys());
    EXPECT_FALSE(messages.Text().contains(QStringLiteral("Collision config updated")));

    // Starts from the stored or default config and changes three fields, so the check below can
    // tell the accepted values from what was there before.
    OvraCollisionConfig wanted = CollisionConfigState::load();
    wanted.spaceIndex = SpaceIndexType::RTree;
    wanted.midPhase = MidPhaseType::TriOctree;
    wanted.finePhase = FinePhaseType::MeshBoolean;
    {
        ModalScript script = AnswerEachOnce({[&](QWidget* modal) {
            auto* dialog = qobject_cast<OvraCollisionConfigDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setConfig(wanted);
            dialog->accept();
        }});
        SarnTopGUIManager::GetInstance()->m_Slot_ShowCollisionConfig();
        EXPECT_EQ(script.StepsRun(), 1);
    }
    const OvraCollisionConfig stored = CollisionConfigState::load();
    EXPECT_EQ(stored.spaceIndex, SpaceIndexType::RTree);
    EXPECT_EQ(stored.midPhase, MidPhaseType::TriOctree);
    EXPECT_EQ(stored.finePhase, FinePhaseType::MeshBoolean);
    EXPECT_TRUE(messages.Contains(QStringLiteral("Collision config updated: Space=3, Mid=4, Fine=0")))
        << messages.Text().toStdString();
}

// A write refused after the open (a file size limit hit at the flush) is reported as a failure
// and never as a success. Run in a child process of its own, where the limit stays: its exit
// code is 0 when the warning came and the success box did not.
namespace {

int RunFailingExport()
{
    ManagerScene scene = StartScene();
    ThreeBoxes(scene.doc);
    // The child of a death test inherits the working folder (the case's folder) but not the
    // case's bookkeeping.
    const QString csvPath = QDir::current().absoluteFilePath(QStringLiteral("pairs.csv"));
    // Removes any earlier file so the size check afterwards sees only this run's write.
    QFile::remove(csvPath);
    // Only the soft limit moves, so the warning's step can lift it again before anything
    // else (the death test's own capture of standard error) needs to grow a file.
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    const auto limitFileSize = [original] {
        // Without ignoring SIGXFSZ, writing past the limit would kill the process. Ignored, the
        // write fails with an error instead, and the slot can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // 16 bytes is well below the CSV header line alone, so the export cannot finish.
        const rlimit limit{16, original.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    // Built once and copied into the last answer, which runs after this scope's other answers.
    const ModalScript::Answer accept = AcceptDialog();
    QPointer<QDialog> results;
    ModalScript script = AnswerEachOnce({
        AcceptDialog(),
        [&results](QWidget* modal) {
            results = qobject_cast<QDialog*>(modal);
            ClickLater(Button(modal, QStringLiteral("Export CSV")));
        },
        SaveAs(csvPath, limitFileSize),
        [original, accept, &results](QWidget* modal) {
            ::setrlimit(RLIMIT_FSIZE, &original);
            // The limit was restored just before, so dismissing the warning and anything after it
            // can grow files again.
            accept(modal); // the warning
            if (results)
                QTimer::singleShot(0, results.data(), &QDialog::reject);
        },
    });
    SarnTopGUIManager::GetInstance()->m_Slot_On_GlobalInterference();
    // The failed write gives the same warning text as a failed open, as the fourth dialog.
    const bool warned = script.Titles().value(3) == QStringLiteral("Save CSV") &&
                        script.Texts().value(3) == QStringLiteral("Cannot open file for writing.");
    const bool noSuccess = !script.Texts().contains(QStringLiteral("Exported successfully."));
    const bool allRan = script.StepsRun() == 4 && script.Extra() == 0;
    // The file stays at the limit or less, or does not exist (size 0); either shows the limit held
    // during the write.
    const bool cut = QFileInfo(csvPath).size() <= 16;
    // This line is what the death test matches; the dialog list after it only helps when it does
    // not match.
    std::fprintf(stderr, "warned=%d noSuccess=%d allRan=%d cut=%d\n", warned, noSuccess, allRan, cut);
    for (int i = 0; i < script.Titles().size(); ++i)
        std::fprintf(stderr, "dialog %d: %s / %s\n", i, qPrintable(script.Titles()[i]), qPrintable(script.Texts()[i]));
    // _exit skips the flushing of C streams, so the output is flushed here.
    std::fflush(stderr);
    return warned && noSuccess && allRan && cut ? 0 : 1;
}

} // namespace

TEST(MainWindowCollisionSlotsDeathTest, FailingWriteShowsTheWarningOnly)
{
    // The threadsafe style starts the child by running the test binary afresh rather than forking
    // this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _exit ends the child with RunFailingExport's code, without running destructors or the test
    // framework's own exit path.
    EXPECT_EXIT(::_exit(RunFailingExport()), ::testing::ExitedWithCode(0), "warned=1 noSuccess=1 allRan=1 cut=1");
}

// The shared global check entry follows the document each time the Tools menu opens: the
// menus are built before there is anything to check.
TEST(MainWindowCollisionMenu, GlobalCheckEnabledFromTwoShapesWhenToolsOpens)
{
    ManagerScene scene = StartScene();
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    // The menus are built with no shapes present, so the action starts from an empty document.
    SarnTopGUIManagerMenuTestAccess::CreateMenu(manager);
    QMenu* tools = SarnTopGUIManagerMenuTestAccess::ToolsMenu(manager);
    ASSERT_NE(tools, nullptr);
    QAction* global = main_window_test::FindAction(tools, QStringLiteral("Global Collision Check"));
    ASSERT_NE(global, nullptr);
    // The Tools entry must be the action manager's shared action, not a copy.
    EXPECT_EQ(global, OvraUIActionMgr::GetInstance()->m_pGlobalInterferenceAction);

    struct Step
    {
        int boxes;
        bool enabled;
    };
    // The last step goes back to one shape, checking that the action is disabled again when shapes
    // are removed, not only enabled as they are added.
    for (const Step& step : {Step{0, false}, Step{1, false}, Step{2, true}, Step{3, true}, Step{1, false}}) {
        SCOPED_TRACE(step.boxes);
        // Shapes are removed from the back until the count matches.
        while (static_cast<int>(ShapeLabelMgr::GetAllShapes().size()) > step.boxes)
            ShapeLabelMgr::GetInstance()->RemoveShape(ShapeLabelMgr::GetAllShapes().back());
        while (static_cast<int>(ShapeLabelMgr::GetAllShapes().size()) < step.boxes)
            AddNamedBox(scene.doc, gp_Pnt(20.0 * static_cast<double>(ShapeLabelMgr::GetAllShapes().size()), 0, 0), 10,
                        "Box");
        // Emitting aboutToShow runs the menu's refresh without showing the menu.
        Q_EMIT tools->aboutToShow();
        EXPECT_EQ(global->isEnabled(), step.enabled);
    }
}

} // namespace test_collision_slots_cpp
