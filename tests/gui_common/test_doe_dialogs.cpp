// The one-parameter value dialog and the design-of-experiments dialog.

#include "BoxShapeParaCreator.h"
#include "CoreGeometryTestSupport.h"
#include "DOEData.h"
#include "DOEDlg.h"
#include "GlobalParaMeterMgr.h"
#include "GuiCommonTestSupport.h"
#include "OneParameterDlg.h"
#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <gp.hxx>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace test_doe_dialogs_cpp {

using namespace gui_common_test;

namespace {

// Fixture that clears the global parameter table and both DOE maps before and after each test,
// because the dialogs read and write these globals directly.
class DOE : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application();
        GlobalParaMeterMgr::ClearAllParameters();
        g_DOEParameterData.clear();
        g_DOECombineData.clear();
    }
    void TearDown() override
    {
        GlobalParaMeterMgr::ClearAllParameters();
        g_DOEParameterData.clear();
        g_DOECombineData.clear();
    }

    // Adds a global parameter of m_type 1 with the value in all three value fields; FormAndSeeding
    // shows that one with an expression or of m_type 0 is not listed by the DOE dialog.
    static void Scalar(const QString& name, double value, const char* expression = "")
    {
        ParametersDef def;
        def.m_name = name;
        def.m_type = 1;
        def.m_valueText = QString::number(value);
        def.m_realValue = value;
        def.m_value = value;
        def.m_expression = expression;
        GlobalParaMeterMgr::AddParameter(name, def);
    }

    // One column's texts, with an empty string where a cell has no item, so the list length always
    // equals the row count.
    static QStringList Column(QTableWidget* table, int column)
    {
        QStringList texts;
        for (int r = 0; r < table->rowCount(); ++r)
            texts << (table->item(r, column) != nullptr ? table->item(r, column)->text() : QString());
        return texts;
    }

    // Bounds and step typed, then the distribution's button clicked (which regenerates).
    static void Generate(OneParameterDlg& dialog, const char* min, const char* max, const char* step, const char* radio)
    {
        // QAbstractButton::click emits clicked even when the radio button is already checked, so
        // the same distribution can be regenerated twice in a row.
        Type(&dialog, "lineEdit_Min", QString::fromLatin1(min));
        Type(&dialog, "lineEdit_Max", QString::fromLatin1(max));
        Type(&dialog, "lineEdit_Deta", QString::fromLatin1(step));
        Find<QRadioButton>(&dialog, radio)->click();
    }

    // The result table's rows as "a|b" texts.
    static QStringList ResultRows(DOEDlg& dialog)
    {
        // Every result cell must hold an item; cells are joined with "|" in header order, so
        // "1|10" means A=1 and B=10.
        QTableWidget* table = Find<QTableWidget>(&dialog, "tableWidget_Final");
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    static QStringList Headers(DOEDlg& dialog)
    {
        // The header order shows which parameter varies slowest, which a selected combination
        // changes.
        QTableWidget* table = Find<QTableWidget>(&dialog, "tableWidget_Final");
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        return headers;
    }

    static void Enable(DOEDlg& dialog, int row)
    {
        // Column 1 of the parameters table holds a check box per row; clicking it enables that
        // parameter and, as the tests show, rebuilds the result table.
        QTableWidget* table = Find<QTableWidget>(&dialog, "tableWidget_Parameters");
        qobject_cast<QCheckBox*>(table->cellWidget(row, 1))->click();
    }
};

} // namespace

// Each distribution button fills the table from min, max and step, and OK stores the
// distribution's code, 0 to 3.
TEST_F(DOE, OneParameterDistributions)
{
    // BoxRecorder collects message boxes instead of showing them; valid input must raise none.
    BoxRecorder boxes;
    struct Case
    {
        const char* min;
        const char* max;
        const char* step;
        const char* radio;
        int code;
        QStringList rows;
    };
    // Linear 0 to 1 by 0.25 gives five rows; log and ln take logarithms of the stepped values,
    // e.g. 1 and 51 give log10 values 0 and 1.70757, and ln of 1, 2, 3 gives 0, 0.693147, 1.09861;
    // Gauss gives eleven rows with 5 in the middle and 10 last.
    const std::vector<Case> cases = {
        {"0", "1", "0.25", "radioButton_Linear", 0, {"0", "0.25", "0.5", "0.75", "1"}},
        {"1", "100", "50", "radioButton_Log", 1, {"0", "1.70757"}},
        {"1", "3", "1", "radioButton_Ln", 2, {"0", "0.693147", "1.09861"}},
        {"0", "10", "1", "radioButton_Gauss", 3,
         {"?", "2.8743", "3.60211", "4.12859", "4.57892", "5", "5.42108", "5.87141", "6.39789", "7.1257", "10"}},
    };
    // An enabled record with range 0 to 1 and step 0.5, so each dialog opens without an error box.
    g_DOEParameterData[QStringLiteral("A")] = DOEParameterData{true, QStringLiteral("A"), {}, 0.0, 1.0, 0.5, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        OneParameterDlg dialog(nullptr, QStringLiteral("A"));
        Generate(dialog, c.min, c.max, c.step, c.radio);
        QStringList rows = Column(Find<QTableWidget>(&dialog, "tableWidget"), 0);
        ASSERT_EQ(rows.size(), c.rows.size()) << rows.join(QLatin1Char(' ')).toStdString();
        // The first Gauss value is too small to compare as text, so it is only checked to lie
        // between 0 and 1e-9 and then replaced by the marker.
        if (c.rows[0] == QLatin1String("?")) {
            const double tiny = rows[0].toDouble();
            EXPECT_GT(tiny, 0.0);
            EXPECT_LT(tiny, 1e-9);
            rows[0] = QStringLiteral("?");
        }
        EXPECT_EQ(rows, c.rows);
        Find<QPushButton>(&dialog, "pushButton_OK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // OK stores the chosen distribution's code in the global record.
        EXPECT_EQ(g_DOEParameterData[QStringLiteral("A")].distribution, c.code);
    }
    EXPECT_TRUE(boxes.Information().empty());

    // Gauss with three values: the approximation's tiny value near min, the middle, max.
    OneParameterDlg gauss(nullptr, QStringLiteral("A"));
    // Step 5 over 0 to 10 gives three values.
    Generate(gauss, "0", "10", "5", "radioButton_Gauss");
    const QStringList three = Column(Find<QTableWidget>(&gauss, "tableWidget"), 0);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three.mid(1), (QStringList{"5", "10"}));
}

// A record whose min equals max is refused as soon as the dialog is built, with a box that has no
// parent.
TEST_F(DOE, OneParameterRefusesUnusableInput)
{
    BoxRecorder boxes;
    g_DOEParameterData[QStringLiteral("A")] = DOEParameterData{false, QStringLiteral("A"), {}, 2.0, 2.0, 1.0, 0};
    OneParameterDlg dialog(nullptr, QStringLiteral("A")); // a zero range: refused at once
    ASSERT_EQ(boxes.Information().size(), 1u);
    EXPECT_EQ(boxes.Information()[0].parent, nullptr);
    EXPECT_EQ(boxes.Information()[0].title, QStringLiteral("Error"));
    EXPECT_EQ(boxes.Information()[0].text, QStringLiteral("Check input data!"));
    // Each entry must be refused: a step larger than the range, log or ln over a range that
    // includes 0, a zero step, min above max, and ranges that ask for a million linear or Gauss
    // steps.
    const std::vector<std::vector<const char*>> bad = {
        {"0", "10", "100", "radioButton_Linear"}, {"0", "1", "0.1", "radioButton_Log"},
        {"0", "1", "0.1", "radioButton_Ln"},      {"0", "1", "0", "radioButton_Linear"},
        {"5", "1", "1", "radioButton_Linear"},    {"0", "1000000", "1", "radioButton_Linear"},
        {"0", "1000000", "1", "radioButton_Gauss"}};
    // A step below the precision of the bounds ends the list instead of looping for ever.
    Generate(dialog, "1e17", "1.00000000000001e17", "1", "radioButton_Linear");
    // Around 1e17 adjacent doubles are 16 apart, so adding a step of 1 leaves the value unchanged
    // and the generator stops with one row.
    EXPECT_EQ(Find<QTableWidget>(&dialog, "tableWidget")->rowCount(), 1);
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b[0]) + " " + b[1] + " " + b[2] + " " + b[3]);
        boxes.Clear();
        Generate(dialog, b[0], b[1], b[2], b[3]);
        // Each refusal raises exactly one box and empties the table rather than keeping the
        // previous list.
        ASSERT_EQ(boxes.Information().size(), 1u);
        EXPECT_EQ(boxes.Information()[0].text, QStringLiteral("Check input data!"));
        EXPECT_EQ(Find<QTableWidget>(&dialog, "tableWidget")->rowCount(), 0);
    }
}

// OK stores the table's texts as numbers together with the bounds and step; reopening builds the
// list again from those bounds instead of showing the stored values.
TEST_F(DOE, OneParameterOkStoresTheTableTextAndReopenRegenerates)
{
    BoxRecorder boxes;
    g_DOEParameterData[QStringLiteral("A")] = DOEParameterData{false, QStringLiteral("A"), {}, 0.0, 1.0, 0.5, 0};
    {
        OneParameterDlg dialog(nullptr, QStringLiteral("A"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parameter Values"));
        EXPECT_EQ(dialog.size(), QSize(400, 294));
        EXPECT_TRUE(Find<QRadioButton>(&dialog, "radioButton_Linear")->isChecked());
        EXPECT_EQ(Find<QLineEdit>(&dialog, "lineEdit_Deta")->text(), QStringLiteral("0.5"));
        // Step 0.1234567 over 0 to 1 gives nine values, k times the step for k from 0 to 8, the
        // last being 0.987654 as shown.
        Generate(dialog, "0", "1", "0.1234567", "radioButton_Linear");
        Find<QPushButton>(&dialog, "pushButton_Add")->click();
        QTableWidget* table = Find<QTableWidget>(&dialog, "tableWidget");
        // The added row gets the value 7 only through its text.
        table->setItem(table->rowCount() - 1, 0, new QTableWidgetItem(QStringLiteral("7")));
        Find<QPushButton>(&dialog, "pushButton_Add")->click(); // a row with no item is skipped
        table->setCurrentCell(0, 0);
        // Deleting row 0 removes the value 0, leaving eight generated values plus 7: nine stored
        // values.
        Find<QPushButton>(&dialog, "pushButton_Delete")->click();
        Find<QPushButton>(&dialog, "pushButton_OK")->click();
    }
    const DOEParameterData& record = g_DOEParameterData[QStringLiteral("A")];
    EXPECT_TRUE(record.enabled);
    EXPECT_EQ(record.name, QStringLiteral("A"));
    ASSERT_EQ(record.values.size(), 9u);
    // The stored value is the rounded table text 0.123457, not 0.1234567, while the step keeps
    // full precision from its line edit.
    EXPECT_DOUBLE_EQ(record.values[0], 0.123457);
    EXPECT_DOUBLE_EQ(record.values.back(), 7.0);
    EXPECT_DOUBLE_EQ(record.step, 0.1234567);
    EXPECT_DOUBLE_EQ(record.maxValue, 1.0);

    OneParameterDlg reopened(nullptr, QStringLiteral("A"));
    EXPECT_EQ(Find<QTableWidget>(&reopened, "tableWidget")->rowCount(), 9); // regenerated, without the 7
    EXPECT_TRUE(boxes.Information().empty());

    // No current row, so Delete refuses with a notice instead of removing a row.
    Find<QTableWidget>(&reopened, "tableWidget")->setCurrentCell(-1, -1);
    Find<QPushButton>(&reopened, "pushButton_Delete")->click();
    ASSERT_EQ(boxes.Information().size(), 1u);
    EXPECT_EQ(boxes.Information()[0].title, QStringLiteral("Notify"));
    EXPECT_EQ(boxes.Information()[0].text, QStringLiteral("Select one row first!"));

    // Cancel only rejects; the record stays as OK left it.
    Find<QPushButton>(&reopened, "pushButton_Cancel")->click();
    EXPECT_EQ(reopened.result(), QDialog::Rejected);
}

// With an empty name the dialog only reports; its buttons are not wired, so nothing is written to
// the DOE map.
TEST_F(DOE, OneParameterWithoutANameOnlyReports)
{
    BoxRecorder boxes;
    OneParameterDlg dialog(nullptr, QString());
    ASSERT_EQ(boxes.Information().size(), 1u);
    EXPECT_EQ(boxes.Information()[0].title, QStringLiteral("Error"));
    EXPECT_EQ(boxes.Information()[0].text, QStringLiteral("No parameter input"));
    Find<QPushButton>(&dialog, "pushButton_Add")->click(); // not connected
    EXPECT_EQ(Find<QTableWidget>(&dialog, "tableWidget")->rowCount(), 0);
    EXPECT_TRUE(g_DOEParameterData.empty());
}

TEST_F(DOE, InverseNormalCDF)
{
    BoxRecorder boxes; // the default record's zero step is refused at once
    OneParameterDlg dialog(nullptr, QStringLiteral("A"));
    // The median maps to 0, and the probability of three standard deviations below the mean maps
    // back to about -3.
    EXPECT_NEAR(dialog.InverseNormalCDF(0.5), 0.0, 1e-15);
    EXPECT_NEAR(dialog.InverseNormalCDF(0.0013498980316301), -3.0, 1e-3);
    // Inputs below 1e-12 are raised to 1e-12, so p = 0 gives the finite -7.03448 instead of minus
    // infinity.
    EXPECT_DOUBLE_EQ(dialog.InverseNormalCDF(0.0), dialog.InverseNormalCDF(1e-12));
    EXPECT_NEAR(dialog.InverseNormalCDF(0.0), -7.03448, 1e-5);
    // 0.975 maps to 1.959964, the usual two-sided 95% quantile.
    EXPECT_NEAR(dialog.InverseNormalCDF(0.975), 1.959964, 1e-6);
}

// Only plain scalar parameters are listed, sorted by name; each is seeded into the DOE map
// disabled, with its current value as its single value and as min, and with step 1.
TEST_F(DOE, FormAndSeeding)
{
    Scalar(QStringLiteral("B"), 10);
    Scalar(QStringLiteral("A"), 1);
    Scalar(QStringLiteral("Derived"), 0, "A*2");
    ParametersDef flag;
    flag.m_name = QStringLiteral("F");
    flag.m_type = 0;
    flag.m_valueText = QStringLiteral("true");
    GlobalParaMeterMgr::AddParameter(QStringLiteral("F"), flag);
    DOEDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DOE Dialog"));
    EXPECT_EQ(dialog.size(), QSize(883, 595));
    QTableWidget* parameters = Find<QTableWidget>(&dialog, "tableWidget_Parameters");
    // B was added before A, yet A comes first, so the list is sorted rather than in insertion
    // order.
    EXPECT_EQ(Column(parameters, 0), (QStringList{"A", "B"}));
    EXPECT_EQ(parameters->columnWidth(0), 70);
    // Column 2 holds an Edit Values button per row, disabled until that row is enabled; its "Line"
    // property holds its row, 1 for B.
    auto* button = qobject_cast<QPushButton*>(parameters->cellWidget(1, 2));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Edit Values"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->property("Line").toInt(), 1);
    ASSERT_EQ(g_DOEParameterData.size(), 2u);
    const DOEParameterData& b = g_DOEParameterData[QStringLiteral("B")];
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(b.values, std::vector<double>{10.0});
    EXPECT_DOUBLE_EQ(b.minValue, 10.0);
    EXPECT_DOUBLE_EQ(b.step, 1.0);

    // Enabling B turns on its button and rebuilds the result from its single value 10.
    Enable(dialog, 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(g_DOEParameterData[QStringLiteral("B")].enabled);
    EXPECT_EQ(ResultRows(dialog), QStringList{"10"});

    QSignalSpy open(&dialog, &DOEDlg::m_Signal_OpenParameterManager);
    // The parameter manager button only emits a signal; opening the manager is left to whoever
    // listens.
    Find<QPushButton>(&dialog, "pushButton_ParameterManager")->click();
    EXPECT_EQ(open.count(), 1);
}

// The result is the full factorial of enabled parameters with non-empty value lists, the first
// column varying slowest: 3 times 2 gives six rows.
TEST_F(DOE, FullFactorialResultAndCombinations)
{
    Scalar(QStringLiteral("A"), 1);
    Scalar(QStringLiteral("B"), 10);
    Scalar(QStringLiteral("C"), 5);
    DOEDlg dialog;
    // The values are set after construction and before enabling, so the rebuild that each enable
    // triggers sees them.
    g_DOEParameterData[QStringLiteral("A")].values = {1, 2, 3};
    g_DOEParameterData[QStringLiteral("B")].values = {10, 20};
    g_DOEParameterData[QStringLiteral("C")].values = {};
    Enable(dialog, 0);
    Enable(dialog, 1);
    Enable(dialog, 2); // an empty list is left out
    EXPECT_EQ(Headers(dialog), (QStringList{"A", "B"}));
    EXPECT_EQ(ResultRows(dialog), (QStringList{"1|10", "1|20", "2|10", "2|20", "3|10", "3|20"}));

    // A combination listing B then A: B first and slowest.
    g_DOECombineData[QStringLiteral("BA")] = {QStringLiteral("B"), QStringLiteral("A")};
    // RefreshData reloads the combination table from the global map.
    dialog.RefreshData();
    QTableWidget* combine = Find<QTableWidget>(&dialog, "tableWidget_Combine");
    ASSERT_EQ(combine->rowCount(), 1);
    // Selecting a combination row orders the result columns by its parameter list, so B now varies
    // slowest.
    combine->selectRow(0);
    EXPECT_EQ(Headers(dialog), (QStringList{"B", "A"}));
    EXPECT_EQ(ResultRows(dialog), (QStringList{"10|1", "10|2", "10|3", "20|1", "20|2", "20|3"}));
    // Clearing the selection neither moves the current cell nor rebuilds the result in A, B order.
    Find<QPushButton>(&dialog, "pushButton_ClearCombineSelection")->click();
    EXPECT_EQ(combine->currentRow(), 0); // the current cell is not changed
    EXPECT_EQ(Headers(dialog), (QStringList{"B", "A"}));

    // Typing into the Parameters cell normalises it; a name that is no DOE parameter is dropped.
    combine->item(0, 1)->setText(QStringLiteral("A; B C,,A x"));
    // Semicolons, spaces and commas all split names; empty pieces and the repeated A are dropped,
    // keeping first-seen order, and x is dropped as no DOE parameter, while C stays because it has
    // a record though its list is empty.
    EXPECT_EQ(combine->item(0, 1)->text(), QStringLiteral("A, B, C"));
    // The cleaned list is written back to the global map under the row's name.
    EXPECT_EQ(g_DOECombineData[QStringLiteral("BA")], (QStringList{"A", "B", "C"}));
}

// New combinations are named "Combine", then "Combine 2" and so on, start with all enabled
// parameters, and the newest row becomes current.
TEST_F(DOE, CombinationNamesAddAndDelete)
{
    BoxRecorder boxes;
    Scalar(QStringLiteral("A"), 1);
    DOEDlg dialog;
    Enable(dialog, 0);
    QPushButton* add = Find<QPushButton>(&dialog, "pushButton_AddCombine");
    add->click();
    add->click();
    add->click();
    add->click();
    QTableWidget* combine = Find<QTableWidget>(&dialog, "tableWidget_Combine");
    EXPECT_EQ(Column(combine, 0), (QStringList{"Combine", "Combine 2", "Combine 3", "Combine 4"}));
    EXPECT_EQ(Column(combine, 1), (QStringList{"A", "A", "A", "A"}));
    EXPECT_EQ(combine->currentRow(), 3);

    combine->item(3, 0)->setText(QString()); // cleared: named by its row
    // An empty name falls back to "Combine" plus the one-based row number, here 4.
    EXPECT_EQ(combine->item(3, 0)->text(), QStringLiteral("Combine 4"));
    combine->item(3, 0)->setText(QStringLiteral("Combine 3")); // an earlier row's name
    // A name that clashes with another row gets " 2" appended, and the map entry is stored under
    // that name.
    EXPECT_EQ(combine->item(3, 0)->text(), QStringLiteral("Combine 3 2"));
    EXPECT_EQ(g_DOECombineData.count(QStringLiteral("Combine 3 2")), 1u);

    combine->setCurrentCell(0, 0);
    // Delete removes both the current row and its map entry.
    Find<QPushButton>(&dialog, "pushButton_DeleteCombine")->click();
    EXPECT_EQ(g_DOECombineData.count(QStringLiteral("Combine")), 0u);
    EXPECT_EQ(combine->rowCount(), 3);

    combine->setCurrentCell(-1, -1);
    Find<QPushButton>(&dialog, "pushButton_DeleteCombine")->click();
    ASSERT_EQ(boxes.Information().size(), 1u);
    // Here the notice's parent is the DOE dialog, unlike the one-parameter dialog's construction
    // error.
    EXPECT_EQ(boxes.Information()[0].parent, &dialog);
    EXPECT_EQ(boxes.Information()[0].title, QStringLiteral("Notify"));
    EXPECT_EQ(boxes.Information()[0].text, QStringLiteral("Select one row first!"));
}

// RefreshData drops DOE records and combination members whose global parameter is gone, keeps the
// surviving records' state, and trims spaces from combination names.
TEST_F(DOE, RemovedParameterIsPrunedOnRefresh)
{
    Scalar(QStringLiteral("A"), 1);
    Scalar(QStringLiteral("B"), 2);
    DOEDlg dialog;
    Enable(dialog, 1);
    // The key with surrounding spaces is expected back as "Pair" after the refresh.
    g_DOECombineData[QStringLiteral(" Pair ")] = {QStringLiteral("A"), QStringLiteral("B")};
    // Erasing through the parameter map directly, so only the refresh can notice the removal.
    GlobalParaMeterMgr::GetAllParameters().erase(QStringLiteral("A"));
    dialog.RefreshData();
    EXPECT_EQ(g_DOEParameterData.count(QStringLiteral("A")), 0u);
    EXPECT_TRUE(g_DOEParameterData[QStringLiteral("B")].enabled);
    ASSERT_EQ(g_DOECombineData.count(QStringLiteral("Pair")), 1u);
    EXPECT_EQ(g_DOECombineData[QStringLiteral("Pair")], QStringList{"B"});
    EXPECT_EQ(Column(Find<QTableWidget>(&dialog, "tableWidget_Parameters"), 0), QStringList{"B"});
}

// The result limit is 100000 rows: A alone with 1000 values passes silently, but 1000 times 101
// gives 101000 rows, so the table is left with no rows and no columns and the notice states both
// numbers.
TEST_F(DOE, TooManyCombinationsAreNotBuilt)
{
    BoxRecorder boxes;
    Scalar(QStringLiteral("A"), 1);
    Scalar(QStringLiteral("B"), 1);
    DOEDlg dialog;
    g_DOEParameterData[QStringLiteral("A")].values.assign(1000, 1.0);
    g_DOEParameterData[QStringLiteral("B")].values.assign(101, 2.0);
    Enable(dialog, 0);
    EXPECT_TRUE(boxes.Information().empty());
    Enable(dialog, 1);
    ASSERT_EQ(boxes.Information().size(), 1u);
    EXPECT_EQ(boxes.Information()[0].title, QStringLiteral("Notify"));
    EXPECT_EQ(boxes.Information()[0].text, QStringLiteral("Too many combinations: 101000 rows (limit 100000)."));
    EXPECT_EQ(Find<QTableWidget>(&dialog, "tableWidget_Final")->rowCount(), 0);
    EXPECT_EQ(Find<QTableWidget>(&dialog, "tableWidget_Final")->columnCount(), 0);
}

// Generate writes the selected result row into the global parameters, recomputes dependent
// parameters and parametric shapes, and emits the regenerate signal.
TEST_F(DOE, GenerateWritesTheRowRecomputesAndMovesTheGeometry)
{
    Handle(TDocStd_Document) doc = core_geometry_test::NewCurrentDocument();
    BoxRecorder boxes;
    Scalar(QStringLiteral("A"), 1);
    Scalar(QStringLiteral("Twice"), 2, "A*2");
    // The dependency list names A, so recomputing Twice follows A's new value.
    GlobalParaMeterMgr::GetAllParameters()[QStringLiteral("Twice")].m_exprParams = QStringLiteral("A");
    GlobalParaMeterMgr::RecomputeAllValues();
    // A unit box whose Length follows Twice; the test measures its x extent to see the change.
    const TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 1, 1);
    ParametricFeatureManager::GetInstance().SetParamExpression(ShapeParaCreatorTool::FindParameterChild(box, "Length"),
                                                              "Twice");

    DOEDlg dialog;
    QSignalSpy regenerate(&dialog, &DOEDlg::m_Signal_RegenerateGeo);
    QPushButton* generate = Find<QPushButton>(&dialog, "pushButton_GenGeo");
    generate->click(); // no result row yet
    ASSERT_EQ(boxes.Information().size(), 1u);
    EXPECT_EQ(boxes.Information()[0].parent, &dialog);
    EXPECT_EQ(boxes.Information()[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(boxes.Information()[0].text, QStringLiteral("Select one row first"));
    EXPECT_EQ(regenerate.count(), 0);

    g_DOEParameterData[QStringLiteral("A")].values = {3, 0.1234567};
    // Two values give two result rows; 0.1234567 is shown rounded as "0.123457".
    Enable(dialog, 0);
    QTableWidget* result = Find<QTableWidget>(&dialog, "tableWidget_Final");
    EXPECT_EQ(ResultRows(dialog), (QStringList{"3", "0.123457"}));
    // Row 0 sets A to 3, Twice recomputes to 6, and the box's x extent becomes 6.
    result->setCurrentCell(0, 0);
    generate->click();
    EXPECT_EQ(regenerate.count(), 1);
    const ParametersDef& a = GlobalParaMeterMgr::GetAllParameters().at(QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(a.m_realValue, 3.0);
    EXPECT_DOUBLE_EQ(GlobalParaMeterMgr::GetAllParameters().at(QStringLiteral("Twice")).m_realValue, 6.0);
    Bnd_Box bounds;
    BRepBndLib::Add(core_geometry_test::ShapeOf(box), bounds);
    double x0, y0, z0, x1, y1, z1;
    bounds.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR(x1 - x0, 6.0, 1e-6);

    result->setCurrentCell(1, 0);
    generate->click();
    // Generate writes the cell's rounded text, so A becomes 0.123457 in all three value fields
    // rather than 0.1234567.
    EXPECT_DOUBLE_EQ(a.m_realValue, 0.123457);
    EXPECT_EQ(a.m_valueText, QStringLiteral("0.123457"));
    EXPECT_EQ(a.m_value, QVariant(0.123457));

    // The document is detached and closed so later tests start without it.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    core_geometry_test::App()->Close(doc);
}

// Edit Values runs the one-parameter dialog modally with the DOE dialog as parent; OK rebuilds the
// result from the new values, while Cancel leaves the record and the result as they were.
TEST_F(DOE, EditValuesRunsTheValueDialogModallyAndRebuildsTheResult)
{
    BoxRecorder boxes; // the seeded record's zero range is refused when the dialog opens
    Scalar(QStringLiteral("A"), 1);
    DOEDlg dialog;
    Enable(dialog, 0);
    QString parentName;
    // The zero-delay lambda runs inside the modal loop started by the button click below.
    QTimer::singleShot(0, [&parentName]() {
        auto* values = qobject_cast<OneParameterDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(values, nullptr);
        parentName = values->parentWidget() != nullptr ? values->parentWidget()->objectName() : QString();
        Type(values, "lineEdit_Min", QStringLiteral("1"));
        Type(values, "lineEdit_Max", QStringLiteral("3"));
        Type(values, "lineEdit_Deta", QStringLiteral("1"));
        Find<QRadioButton>(values, "radioButton_Linear")->click();
        Find<QPushButton>(values, "pushButton_OK")->click();
    });
    QTableWidget* parameters = Find<QTableWidget>(&dialog, "tableWidget_Parameters");
    qobject_cast<QPushButton*>(parameters->cellWidget(0, 2))->click();
    // The parent's object name shows that the value dialog was created as a child of the DOE
    // dialog.
    EXPECT_EQ(parentName, QStringLiteral("DOEDlg"));
    // Linear 1 to 3 by 1 gives the three values 1, 2, 3.
    EXPECT_EQ(ResultRows(dialog), (QStringList{"1", "2", "3"}));

    // Cancelled: the record and the result stay.
    QTimer::singleShot(0, []() {
        auto* values = qobject_cast<OneParameterDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(values, nullptr);
        Type(values, "lineEdit_Max", QStringLiteral("9"));
        Find<QRadioButton>(values, "radioButton_Linear")->click();
        Find<QPushButton>(values, "pushButton_Cancel")->click();
    });
    qobject_cast<QPushButton*>(parameters->cellWidget(0, 2))->click();
    EXPECT_EQ(ResultRows(dialog), (QStringList{"1", "2", "3"}));
    // The max of 9 typed before Cancel was discarded; the stored bound stays 3.
    EXPECT_DOUBLE_EQ(g_DOEParameterData[QStringLiteral("A")].maxValue, 3.0);
}

} // namespace test_doe_dialogs_cpp
