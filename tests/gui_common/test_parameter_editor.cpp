// The parameter manager: reading the table, the three validation passes and the replacement
// of the whole parameter store.

#include "GlobalParaMeterMgr.h"
#include "GuiCommonTestSupport.h"
#include "ParameterEditorDialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace test_parameter_editor_cpp {

using namespace gui_common_test;

namespace {

// One table row as the test types it through the dialog.
struct Row
{
    QString name;
    QString value;
    // The stored ParametersDef::m_type uses other numbers: the valid-table test expects 1 for a
    // scalar, 2 for a vector and 0 for a bool.
    int type; // combo index: 0 Scalar, 1 Vector, 2 Bool
    // Goes into column 3. Column 4, Dependencies, is read-only and is filled from this text.
    QString expression;
};

// GlobalParaMeterMgr is shared global state, so it is cleared both before and after each case to
// keep the cases independent.
class ParameterManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application();
        GlobalParaMeterMgr::ClearAllParameters();
    }
    void TearDown() override { GlobalParaMeterMgr::ClearAllParameters(); }

    // Column 0 is Name, 1 Value, 2 the Type combo, 3 Expression, 4 Dependencies and 5 Description.
    static QTableWidget* Table(ParameterEditorDialog& dialog) { return Find<QTableWidget>(&dialog, "tableWidget"); }

    // Adds one row per entry through the Add button and fills the new last row. It relies on Add
    // creating items in columns 0, 1 and 3 and a combo box in column 2.
    static void Fill(ParameterEditorDialog& dialog, const std::vector<Row>& rows)
    {
        QTableWidget* table = Table(dialog);
        for (const Row& row : rows) {
            Find<QPushButton>(&dialog, "pushButton_Add")->click();
            // The row Add just created is always the last one, whatever the table held before.
            const int r = table->rowCount() - 1;
            table->item(r, 0)->setText(row.name);
            table->item(r, 1)->setText(row.value);
            qobject_cast<QComboBox*>(table->cellWidget(r, 2))->setCurrentIndex(row.type);
            table->item(r, 3)->setText(row.expression);
        }
    }

    // Runs the dialog's validation and, on success, replaces the store. It does not close the
    // dialog.
    static void Apply(ParameterEditorDialog& dialog) { Find<QPushButton>(&dialog, "pushButton_Apply")->click(); }
};

} // namespace

// Checks the table layout, the type combo and the derived dependency column.
TEST_F(ParameterManager, Form)
{
    ParameterEditorDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parameter Manager"));
    EXPECT_EQ(dialog.size(), QSize(920, 420));
    QTableWidget* table = Table(dialog);
    ASSERT_EQ(table->columnCount(), 6);
    const QStringList headers = {"Name", "Value", "Type", "Expression", "Dependencies", "Description"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(table->horizontalHeaderItem(c)->text(), headers[c]);
    EXPECT_EQ(table->columnWidth(0), 140);
    EXPECT_EQ(table->columnWidth(3), 220);
    Find<QPushButton>(&dialog, "pushButton_Add")->click();
    auto* combo = qobject_cast<QComboBox*>(table->cellWidget(0, 2));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Bool"));
    EXPECT_FALSE(table->item(0, 4)->flags() & Qt::ItemIsEditable);
    // The dependency column lists the referenced names once each, in first-seen order. The
    // function sin and the constant PI are dropped, so this expression yields "a, b".
    table->item(0, 3)->setText(QStringLiteral("a + sin(b) + a * PI"));
    EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("a, b"));
}

// Each bad table must raise exactly one warning, emit nothing, leave the store and the user's rows
// as they were.
TEST_F(ParameterManager, MessagesOfBadTables)
{
    // Each case pairs a table with its expected warning. In the first case, row 2 is wholly empty
    // and skipped, while row 3 has a value but no name, hence "Row 3". In the duplicate case, the
    // duplicate is reported even though the first row's expression is malformed. In the case where
    // a references b and b references a through their value texts, a circular dependency is
    // reported.
    const std::vector<std::pair<std::vector<Row>, QString>> cases = {
        {{{"a", "1", 0, ""}, {"", "", 0, ""}, {"", "5", 0, ""}}, "Row 3: parameter name is required."},
        {{{"2x", "1", 0, ""}},
         "Parameter '2x' has an invalid name. Use letters, digits and underscore, and do not start with a digit."},
        {{{"Sin", "1", 0, ""}}, "Parameter 'Sin' uses a reserved function name."},
        {{{"PI", "1", 0, ""}}, "Parameter 'PI' uses a reserved function name."},
        {{{"e", "1", 0, ""}}, "Parameter 'e' uses a reserved function name."},
        {{{"a", "1", 0, "b +"}, {"a", "2", 0, ""}}, "Parameter 'a' is duplicated."},
        {{{"v", "1,2,3", 1, "a"}}, "Vector parameter 'v' does not support expressions yet."},
        {{{"f", "true", 2, "a"}}, "Bool parameter 'f' does not support expressions yet."},
        {{{"a", "", 0, "b + 1"}}, "Parameter 'a' references undefined parameter 'b'."},
        {{{"x", "", 0, "x + 1"}}, "Parameter 'x' cannot depend on itself."},
        {{{"f", "true", 2, ""}, {"a", "f", 0, ""}}, "Parameter 'a' can only depend on scalar parameters."},
        {{{"a", "", 0, "b + 1"}, {"b", "", 0, "a + 1"}}, "Circular dependency detected at parameter 'a'."},
        {{{"a", "b", 0, ""}, {"b", "a", 0, ""}}, "Circular dependency detected at parameter 'a'."},
        {{{"c", "", 0, "2*3"}}, "Failed to evaluate expression for parameter 'c'."},
        {{{"c", "", 0, ""}}, "Scalar parameter 'c' requires a value or expression."},
        {{{"v", "1,2", 1, ""}}, "Vector parameter 'v' must contain exactly three comma-separated values."},
        {{{"v", "1,,3", 1, ""}}, "Vector parameter 'v' references invalid scalar ''."},
        {{{"v", "1,q,3", 1, ""}}, "Vector parameter 'v' references invalid scalar 'q'."},
        {{{"f", "yes", 2, ""}}, "Bool parameter 'f' must be true/false or 1/0."},
    };
    // One stored entry that every failing Apply must leave in place, proving that a failed Apply
    // does not touch the store.
    GlobalParaMeterMgr::AddParameter(QStringLiteral("kept"), ParametersDef());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second.toStdString());
        // Collects the message boxes raised during this iteration only; a new recorder is made for
        // each case.
        WarningRecorder warnings;
        ParameterEditorDialog dialog;
        QSignalSpy applied(&dialog, &ParameterEditorDialog::parametersApplied);
        // Drops the rows the dialog loaded from the store (the "kept" entry), so the table holds
        // only this case's rows.
        Table(dialog)->setRowCount(0);
        Fill(dialog, c.first);
        Apply(dialog);
        ASSERT_EQ(warnings.Warnings().size(), 1u);
        EXPECT_EQ(warnings.Warnings()[0].title, QStringLiteral("Parameter Manager"));
        EXPECT_EQ(warnings.Warnings()[0].text, c.second);
        EXPECT_EQ(applied.count(), 0);
        EXPECT_EQ(GlobalParaMeterMgr::GetAllParameters().size(), 1u);
        // A failed Apply leaves the table as the user left it, so the row count still equals the
        // number of rows filled.
        EXPECT_EQ(Table(dialog)->rowCount(), int(c.first.size())); // the user's text stays
    }
}

// A valid table replaces the whole store, the table is reloaded sorted by name, and the signal is
// emitted once per Apply.
TEST_F(ParameterManager, ValidTableReplacesTheStoreSortedAndEmitsOnce)
{
    GlobalParaMeterMgr::AddParameter(QStringLiteral("gone"), ParametersDef());
    ParameterEditorDialog dialog;
    QSignalSpy applied(&dialog, &ParameterEditorDialog::parametersApplied);
    Table(dialog)->setRowCount(0);
    // " b " is trimmed to b. a evaluates b * 1.5 = 3. A's value names b, so A is 2. V names A, so
    // its first component is 2. " TRUE " becomes true. The final empty row is dropped, leaving
    // five entries.
    Fill(dialog, {{" b ", "2", 0, ""},
                  {"a", "", 0, "b * 1.5"},
                  {"A", "b", 0, ""},
                  {"V", "A, 0, 0", 1, ""},
                  {"flag", " TRUE ", 2, ""},
                  {"", "", 2, ""}});
    Apply(dialog);
    EXPECT_EQ(applied.count(), 1);
    const GlobalParaMeterMgr::ParameterTable& store = GlobalParaMeterMgr::GetAllParameters();
    ASSERT_EQ(store.size(), 5u);
    // The earlier "gone" entry is removed: Apply replaces the store rather than merging into it.
    EXPECT_EQ(store.count(QStringLiteral("gone")), 0u);
    const ParametersDef& a = store.at(QStringLiteral("a"));
    EXPECT_EQ(a.m_type, 1);
    // a's expression gives 2 × 1.5 = 3, and its value text becomes the computed result "3".
    EXPECT_DOUBLE_EQ(a.m_realValue, 3.0);
    EXPECT_EQ(a.m_valueText, QStringLiteral("3"));
    EXPECT_EQ(a.m_exprParams, QStringLiteral("b"));
    const ParametersDef& reference = store.at(QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(reference.m_realValue, 2.0);
    EXPECT_EQ(reference.m_valueText, QStringLiteral("b"));
    // A value that names another parameter is recorded as a dependency, just as an expression is.
    EXPECT_EQ(reference.m_exprParams, QStringLiteral("b"));
    const ParametersDef& vector = store.at(QStringLiteral("V"));
    EXPECT_EQ(vector.m_type, 2);
    EXPECT_EQ(vector.m_valueText, QStringLiteral("A, 0, 0"));
    EXPECT_DOUBLE_EQ(vector.m_vectorValue[0], 2.0);
    // The vector value is stored as a three-element list.
    EXPECT_EQ(vector.m_value.toList().size(), 3);
    const ParametersDef& flag = store.at(QStringLiteral("flag"));
    EXPECT_EQ(flag.m_type, 0);
    EXPECT_EQ(flag.m_value, QVariant(true));
    // The bool's text is normalised to lower case with the spaces removed.
    EXPECT_EQ(flag.m_valueText, QStringLiteral("true"));

    QTableWidget* table = Table(dialog);
    ASSERT_EQ(table->rowCount(), 5);
    QStringList names;
    for (int r = 0; r < 5; ++r)
        names << table->item(r, 0)->text();
    // The sort compares case-sensitively, so the upper-case A and V come before a, b and flag.
    EXPECT_EQ(names, (QStringList{"A", "V", "a", "b", "flag"}));
    // Row 2 is a, whose value cell now shows the computed 3 instead of its empty input.
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(table->item(2, 4)->text(), QStringLiteral("b"));
    // Row 1 is V, whose combo shows index 1, Vector.
    EXPECT_EQ(qobject_cast<QComboBox*>(table->cellWidget(1, 2))->currentIndex(), 1);

    // An empty table empties the store and still reports the change.
    table->setRowCount(0);
    // An empty table passes validation, so the store is cleared and a second signal is emitted.
    Apply(dialog);
    EXPECT_EQ(applied.count(), 2);
    EXPECT_TRUE(GlobalParaMeterMgr::GetAllParameters().empty());
}

// Covers Delete with and without a selected row, OK failing and then succeeding, Cancel, and a
// refresh from the store.
TEST_F(ParameterManager, DeleteOkAndCancel)
{
    BoxRecorder boxes;
    ParameterEditorDialog dialog;
    // With no current row, Delete shows an information box instead of deleting anything.
    Find<QPushButton>(&dialog, "pushButton_Delete")->click();
    ASSERT_EQ(boxes.Information().size(), 1u);
    EXPECT_EQ(boxes.Information()[0].title, QStringLiteral("Parameter Manager"));
    EXPECT_EQ(boxes.Information()[0].text, QStringLiteral("Select one row first."));

    Fill(dialog, {{"a", "1", 0, ""}, {"b", "2", 0, ""}});
    // Selecting row 0 removes a, which leaves b as the only row.
    Table(dialog)->setCurrentCell(0, 0);
    Find<QPushButton>(&dialog, "pushButton_Delete")->click();
    EXPECT_EQ(Table(dialog)->rowCount(), 1);

    WarningRecorder warnings;
    // Adds an invalid "2x" row at index 1, behind b.
    Fill(dialog, {{"2x", "1", 0, ""}});
    // Opening the dialog makes it visible, so the checks below can tell whether OK closed it.
    dialog.open();
    Find<QPushButton>(&dialog, "pushButton_OK")->click();
    EXPECT_TRUE(dialog.isVisible()); // a failure keeps it open
    // Removing the bad row leaves only b, so the next OK validates, saves and closes.
    Table(dialog)->removeRow(1);
    Find<QPushButton>(&dialog, "pushButton_OK")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(GlobalParaMeterMgr::GetAllParameters().count(QStringLiteral("b")), 1u);

    Fill(dialog, {{"c", "3", 0, ""}});
    dialog.open();
    // Cancel closes without applying, so c never reaches the store.
    Find<QPushButton>(&dialog, "pushButton_Cancel")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(GlobalParaMeterMgr::GetAllParameters().count(QStringLiteral("c")), 0u);

    // A refresh shows the store again, sorted by name.
    ParametersDef z;
    z.m_name = QStringLiteral("Z");
    z.m_valueText = QStringLiteral("1");
    GlobalParaMeterMgr::AddParameter(QStringLiteral("Z"), z);
    // Rebuilds the table from the store, discarding the unsaved c row. The store now holds b and
    // Z, and the upper-case Z sorts before b.
    dialog.RefreshFromParameters();
    EXPECT_EQ(Table(dialog)->rowCount(), 2);
    EXPECT_EQ(Table(dialog)->item(0, 0)->text(), QStringLiteral("Z"));
}

} // namespace test_parameter_editor_cpp
