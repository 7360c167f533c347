// Value cells of the property grid and the delegate that paints, edits and clicks them.

#include "GlobalParaMeterMgr.h"
#include "GuiCommonTestSupport.h"
#include "OvraPropertyGrid.h"
#include "OvraPropertyItem.h"
#include "OvraPropertyItemDelegate.h"
#include "PropertyGridTestSupport.h"

#include <QAbstractItemView>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVector3D>

#include <gtest/gtest.h>

#include <memory>

namespace test_property_items_cpp {

using namespace gui_common_test;

namespace {

class PropertyItems : public ::testing::Test
{
protected:
    // The parameter registry is global, so it is emptied before and after each test; otherwise
    // parameters added by one test would stay defined in the next.
    void SetUp() override
    {
        // Application() comes before m_host is made, because a QWidget may only be built once the
        // application object exists.
        Application();
        m_host = std::make_unique<QWidget>();
        GlobalParaMeterMgr::ClearAllParameters();
    }
    void TearDown() override { GlobalParaMeterMgr::ClearAllParameters(); }

    // A model holding one row of the given kind, with the item in column 1.
    OvraPropertyItem* Row(const QString& name, const QVariant& value, OvraPropertyType type)
    {
        // The model takes ownership of both items in the row, so the returned pointer stays valid
        // only until the model is cleared or destroyed.
        auto* item = new OvraPropertyItem(name, value, type);
        m_model.appendRow({new QStandardItem(name), item});
        return item;
    }

    // m_type 1 marks a scalar. In DoubleCommitPaths a type-1 name is accepted by a Double cell,
    // while a type-2 entry holding "1, 2, 3" cannot be used there.
    void AddScalar(const QString& name, const QString& valueText)
    {
        ParametersDef def;
        def.m_name = name;
        def.m_type = 1;
        def.m_valueText = valueText;
        GlobalParaMeterMgr::AddParameter(name, def);
    }

    // Commits `text` typed into a fresh editor of the row's value cell.
    void Commit(OvraPropertyItem* item, const QString& text)
    {
        // The editor is deleted when this helper returns. The helper only serves kinds whose
        // editor is a QLineEdit; if another editor comes back, the ASSERT fails and returns before
        // any data is written.
        const QModelIndex index = m_model.indexFromItem(item);
        std::unique_ptr<QWidget> editor(m_delegate.createEditor(m_host.get(), QStyleOptionViewItem(), index));
        ASSERT_NE(editor, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        m_delegate.setModelData(edit, &m_model, index);
    }

    QStandardItemModel m_model;
    OvraPropertyItemDelegate m_delegate;
    std::unique_ptr<QWidget> m_host; // made once the application exists
};

} // namespace

// Shows how each kind turns its stored value into the text shown and edited. Bool becomes
// "True"/"False", even from the string "false". A colour becomes lowercase #rrggbb: 178, 51, 204
// gives b2, 33, cc. A Double may also hold a parameter name such as "L". A Vector3D stays a
// QVector3D rather than text.
TEST_F(PropertyItems, DataPerKindAndRole)
{
    struct Case
    {
        OvraPropertyType type;
        QVariant value;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {OvraPropertyType::String, QStringLiteral("abc"), QStringLiteral("abc")},
        {OvraPropertyType::Bool, true, QStringLiteral("True")},
        {OvraPropertyType::Bool, false, QStringLiteral("False")},
        {OvraPropertyType::Bool, QStringLiteral("false"), QStringLiteral("False")},
        {OvraPropertyType::Color, QColor(178, 51, 204), QStringLiteral("#b233cc")},
        {OvraPropertyType::Enum, QStringLiteral("wireframe"), QStringLiteral("wireframe")},
        {OvraPropertyType::Double, 0.5, QStringLiteral("0.5")},
        {OvraPropertyType::Double, QStringLiteral("L"), QStringLiteral("L")},
        {OvraPropertyType::Vector3D, QVariant::fromValue(QVector3D(1, 2, 3)), QVariant::fromValue(QVector3D(1, 2, 3))},
        {OvraPropertyType::Button, QStringLiteral("Use Selection"), QStringLiteral("Use Selection")},
    };
    for (const Case& c : cases) {
        // The kind is cast to int so each failure report names the case it came from.
        SCOPED_TRACE(int(c.type));
        OvraPropertyItem item(QStringLiteral("Row"), c.value, c.type);
        EXPECT_EQ(item.data(Qt::DisplayRole), c.expected);
        EXPECT_EQ(item.data(Qt::EditRole), c.expected);
        // Other roles are the base item's: the row name never shows in the value column.
        EXPECT_FALSE(item.data(Qt::ToolTipRole).isValid());
        EXPECT_EQ(item.propertyType(), c.type);
        // All property cells share the item type UserType + 1, which sets them apart from plain
        // QStandardItems such as the name column.
        EXPECT_EQ(item.type(), QStandardItem::UserType + 1);
    }
    // Enum items start with no options until setOptions supplies them.
    OvraPropertyItem enumItem(QStringLiteral("Mode"), QStringLiteral("a"), OvraPropertyType::Enum);
    EXPECT_TRUE(enumItem.options().isEmpty());
    enumItem.setOptions({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(enumItem.options(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(PropertyItems, SetDataStoresOnlyTheEditRoleAndVectorsOnlyWhenChanged)
{
    OvraPropertyItem* text = Row(QStringLiteral("Name"), QStringLiteral("a"), OvraPropertyType::String);
    OvraPropertyItem* vector = Row(QStringLiteral("Normal"), QVariant::fromValue(QVector3D(0, 0, 1)),
                                   OvraPropertyType::Vector3D);
    QSignalSpy changed(&m_model, &QStandardItemModel::itemChanged);

    // setText writes only the display role, so the edit value stays "a" and itemChanged is not
    // emitted.
    text->setText(QStringLiteral("b")); // display role
    EXPECT_EQ(text->data(Qt::EditRole), QStringLiteral("a"));
    EXPECT_EQ(changed.count(), 0);

    text->setData(42, Qt::EditRole); // stored unchanged, without conversion
    EXPECT_EQ(text->data(Qt::EditRole), QStringLiteral("42"));
    EXPECT_EQ(changed.count(), 1);

    // A string is given to a vector cell, then the vector it already held. Neither write emits
    // itemChanged, so the string was not stored: had it been, writing (0, 0, 1) back would have
    // counted as a change.
    vector->setData(QStringLiteral("1, 2, 3"), Qt::EditRole);
    vector->setData(QVariant::fromValue(QVector3D(0, 0, 1)), Qt::EditRole);
    EXPECT_EQ(changed.count(), 1);
    // Only a vector that differs from the stored one is written and reported.
    vector->setData(QVariant::fromValue(QVector3D(1.5f, -2, 3)), Qt::EditRole);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(vector->data(Qt::EditRole).value<QVector3D>(), QVector3D(1.5f, -2, 3));
}

TEST_F(PropertyItems, EditorsByKind)
{
    OvraPropertyItem* boolItem = Row(QStringLiteral("Visible"), true, OvraPropertyType::Bool);
    OvraPropertyItem* colour = Row(QStringLiteral("Color"), QColor(Qt::red), OvraPropertyType::Color);
    OvraPropertyItem* button = Row(QStringLiteral("Use"), QStringLiteral("Use Selection"), OvraPropertyType::Button);
    OvraPropertyItem* bare = Row(QStringLiteral("Mode"), QStringLiteral("Option 2"), OvraPropertyType::Enum);
    OvraPropertyItem* modes = Row(QStringLiteral("Display Mode"), QStringLiteral("points"), OvraPropertyType::Enum);
    modes->setOptions({QStringLiteral("surface"), QStringLiteral("wireframe"), QStringLiteral("points")});
    OvraPropertyItem* number = Row(QStringLiteral("Length"), 2.0, OvraPropertyType::Double);
    OvraPropertyItem* vector = Row(QStringLiteral("Normal"), QVariant::fromValue(QVector3D(0.5f, 0, 1)),
                                   OvraPropertyType::Vector3D);
    OvraPropertyItem* text = Row(QStringLiteral("Name"), QStringLiteral("Box"), OvraPropertyType::String);
    const QStyleOptionViewItem option;
    const auto editorOf = [&](QStandardItem* item) {
        return m_delegate.createEditor(m_host.get(), option, m_model.indexFromItem(item));
    };

    // Column 0 holds the row name and gets no editor.
    EXPECT_EQ(m_delegate.createEditor(m_host.get(), option, m_model.index(0, 0)), nullptr); // name column
    // Bool, Color and Button cells get no editor at all; they react to clicks instead, as the
    // PropertyClicks tests show.
    EXPECT_EQ(editorOf(boolItem), nullptr);
    EXPECT_EQ(editorOf(colour), nullptr);
    EXPECT_EQ(editorOf(button), nullptr);

    // An Enum with no options still gets a combo, filled with three placeholders, "Option 1" to
    // "Option 3".
    auto* bareCombo = qobject_cast<QComboBox*>(editorOf(bare));
    ASSERT_NE(bareCombo, nullptr);
    EXPECT_EQ(bareCombo->count(), 3);
    EXPECT_EQ(bareCombo->itemText(0), QStringLiteral("Option 1"));
    EXPECT_EQ(bareCombo->itemText(2), QStringLiteral("Option 3"));
    auto* modeCombo = qobject_cast<QComboBox*>(editorOf(modes));
    ASSERT_NE(modeCombo, nullptr);
    // setEditorData selects the stored choice, and setModelData writes the chosen text back as the
    // edit value.
    m_delegate.setEditorData(modeCombo, m_model.indexFromItem(modes));
    EXPECT_EQ(modeCombo->currentText(), QStringLiteral("points"));
    modeCombo->setCurrentText(QStringLiteral("wireframe"));
    m_delegate.setModelData(modeCombo, &m_model, m_model.indexFromItem(modes));
    EXPECT_EQ(modes->data(Qt::EditRole), QStringLiteral("wireframe"));

    auto* numberEdit = qobject_cast<QLineEdit*>(editorOf(number));
    ASSERT_NE(numberEdit, nullptr);
    // The Double editor accepts any text. Checking happens at commit time in setModelData, as
    // DoubleCommitPaths traces.
    EXPECT_EQ(numberEdit->validator(), nullptr);

    // The vector editor's validator accepts exactly three comma-separated decimals, with an
    // optional minus and a leading dot allowed. It rejects two parts, a plus sign and exponent
    // notation.
    auto* vectorEdit = qobject_cast<QLineEdit*>(editorOf(vector));
    ASSERT_NE(vectorEdit, nullptr);
    ASSERT_NE(vectorEdit->validator(), nullptr);
    m_delegate.setEditorData(vectorEdit, m_model.indexFromItem(vector));
    // In the editor, numbers are written without fixed decimals. displayText instead pads them to
    // two decimals.
    EXPECT_EQ(vectorEdit->text(), QStringLiteral("0.5, 0, 1"));
    // input is taken by value because QValidator::validate needs a non-const reference it may
    // change.
    const auto accepts = [&](QString input) {
        int pos = 0;
        return vectorEdit->validator()->validate(input, pos) == QValidator::Acceptable;
    };
    EXPECT_TRUE(accepts(QStringLiteral("1.5, -2, 3")));
    EXPECT_TRUE(accepts(QStringLiteral("1,2,.5")));
    EXPECT_FALSE(accepts(QStringLiteral("1, 2")));
    EXPECT_FALSE(accepts(QStringLiteral("+1, 2, 3")));
    EXPECT_FALSE(accepts(QStringLiteral("1e3, 2, 3")));

    EXPECT_NE(editorOf(text), nullptr);
}

TEST_F(PropertyItems, VectorCommitNeedsThreePartsAndShowsTwoDecimals)
{
    OvraPropertyItem* vector = Row(QStringLiteral("Normal"), QVariant::fromValue(QVector3D(0, 0, 1)),
                                   OvraPropertyType::Vector3D);
    // "1, 2" has only two parts, so the commit is dropped and the cell keeps (0, 0, 1).
    Commit(vector, QStringLiteral("1, 2"));
    EXPECT_EQ(vector->data(Qt::EditRole).value<QVector3D>(), QVector3D(0, 0, 1));
    Commit(vector, QStringLiteral("1.5, -2, 3"));
    EXPECT_EQ(vector->data(Qt::EditRole).value<QVector3D>(), QVector3D(1.5f, -2, 3));
    // displayText writes a QVector3D with two decimals per part and passes any other value through
    // as it is.
    EXPECT_EQ(m_delegate.displayText(vector->data(Qt::DisplayRole), QLocale::c()),
              QStringLiteral("1.50, -2.00, 3.00"));
    EXPECT_EQ(m_delegate.displayText(QStringLiteral("text"), QLocale::c()), QStringLiteral("text"));
}

TEST_F(PropertyItems, DoubleCommitPaths)
{
    // L is a scalar worth 4, so typing "L" into a Double cell stores the name itself.
    AddScalar(QStringLiteral("L"), QStringLiteral("4"));
    ParametersDef vector;
    vector.m_name = QStringLiteral("V");
    vector.m_type = 2;
    vector.m_valueText = QStringLiteral("1, 2, 3");
    // V is a type-2 parameter; its text cannot resolve to one number, so a Double cell refuses it.
    GlobalParaMeterMgr::AddParameter(QStringLiteral("V"), vector);
    const QString invalid = QStringLiteral("'%1' contains invalid characters. Only letters, digits, and underscores "
                                           "are allowed, starting with a letter or underscore.");
    struct Case
    {
        QString typed;
        // answer sets the reply to the "Parameter Not Found" question before the commit asks it.
        int answer; // -1 no question expected, 0 No, 1 Yes
        QVariant stored;
        QString warningTitle;
        QString warningText;
    };
    // " 2e-3 " is trimmed and parsed to 0.002. "2x" and the empty string fail the name check and
    // raise a warning. "Width" is unknown and declined, so nothing changes. "Depth" is accepted,
    // so it is created and stored by name.
    const std::vector<Case> cases = {
        {QStringLiteral(" 2e-3 "), -1, 0.002, {}, {}},
        {QStringLiteral("2x"), -1, {}, QStringLiteral("Invalid Input"), invalid.arg(QStringLiteral("2x"))},
        {QString(), -1, {}, QStringLiteral("Invalid Input"), invalid.arg(QString())},
        {QStringLiteral("L"), -1, QStringLiteral("L"), {}, {}},
        {QStringLiteral("V"), -1, {}, QStringLiteral("Cannot Resolve Parameter"),
         QStringLiteral("Parameter 'V' cannot be evaluated to a numeric value.")},
        {QStringLiteral("Width"), 0, {}, {}, {}},
        {QStringLiteral("Depth"), 1, QStringLiteral("Depth"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        WarningRecorder warnings;
        BoxRecorder boxes;
        // The reply is only set for the cases where a question is expected.
        if (c.answer >= 0)
            boxes.Answer(c.answer == 1);
        // Clearing the model deletes the previous case's item, so each case commits into a fresh
        // cell holding 10.0.
        m_model.clear();
        OvraPropertyItem* item = Row(QStringLiteral("Length"), 10.0, OvraPropertyType::Double);
        Commit(item, c.typed);
        // 10.0 reads back as "10". Any case that stores nothing leaves that text in place.
        EXPECT_EQ(item->data(Qt::EditRole), c.stored.isValid() ? c.stored.toString() : QStringLiteral("10"));
        if (c.warningTitle.isEmpty()) {
            EXPECT_TRUE(warnings.Warnings().empty());
        } else {
            ASSERT_EQ(warnings.Warnings().size(), 1u);
            // Warnings and questions are shown with no parent widget.
            EXPECT_EQ(warnings.Warnings()[0].parent, nullptr);
            EXPECT_EQ(warnings.Warnings()[0].title, c.warningTitle);
            EXPECT_EQ(warnings.Warnings()[0].text, c.warningText);
        }
        if (c.answer < 0) {
            EXPECT_TRUE(boxes.Questions().empty());
        } else {
            ASSERT_EQ(boxes.Questions().size(), 1u);
            EXPECT_EQ(boxes.Questions()[0].parent, nullptr);
            EXPECT_EQ(boxes.Questions()[0].title, QStringLiteral("Parameter Not Found"));
            EXPECT_EQ(boxes.Questions()[0].text,
                      QStringLiteral("'%1' is not defined. Create it with default value 1.0?").arg(c.typed));
        }
    }
    // The registry is not cleared between cases: the declined "Width" stays undefined, and the
    // accepted "Depth" remains as a scalar with value text "1" and raw value 1.0.
    EXPECT_FALSE(GlobalParaMeterMgr::IsValidParaName(QStringLiteral("Width")));
    ASSERT_TRUE(GlobalParaMeterMgr::IsValidParaName(QStringLiteral("Depth")));
    const ParametersDef& created = GlobalParaMeterMgr::GetAllParameters().at(QStringLiteral("Depth"));
    EXPECT_EQ(created.m_type, 1);
    EXPECT_EQ(created.m_valueText, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(GlobalParaMeterMgr::GetParameterRawValue(QStringLiteral("Depth")).toDouble(), 1.0);
}

namespace {

// A shown grid with one row of each clickable kind.
class PropertyClicks : public PropertyItems
{
protected:
    // The grid is shown and the test waits until it is exposed, because visualRect and the
    // synthetic mouse clicks need a laid-out, visible view.
    void SetUp() override
    {
        PropertyItems::SetUp();
        m_grid = std::make_unique<OvraPropertyGrid>();
        m_grid->addProperty(QStringLiteral("Visible"), false, OvraPropertyType::Bool);
        m_grid->addProperty(QStringLiteral("Color"), QColor(10, 20, 30), OvraPropertyType::Color);
        m_grid->addProperty(QStringLiteral("Display Mode"), QStringLiteral("surface"), OvraPropertyType::Enum,
                            {QStringLiteral("surface"), QStringLiteral("wireframe"), QStringLiteral("points")});
        m_grid->addProperty(QStringLiteral("Use"), QStringLiteral("Use Selection"), OvraPropertyType::Button);
        m_grid->resize(400, 300);
        m_grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_grid.get()));
    }

    // Maps the row name to its value cell, moves to the wanted column and clicks the centre of
    // that cell on the viewport. Column 0 is the name column.
    void Click(const QString& name, Qt::MouseButton button = Qt::LeftButton, int column = 1)
    {
        QTreeView* view = ViewOf(*m_grid);
        const QModelIndex index = ModelOf(*m_grid)->indexFromItem(CellOf(*m_grid, name)).siblingAtColumn(column);
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, view->visualRect(index).center());
    }

    std::unique_ptr<OvraPropertyGrid> m_grid;
};

} // namespace

TEST_F(PropertyClicks, BoolCellTogglesOnALeftClickInItsValueColumnOnly)
{
    QSignalSpy changed(ModelOf(*m_grid), &QStandardItemModel::itemChanged);
    // Neither a right click nor a left click on the name column toggles the Bool or reports a
    // change.
    Click(QStringLiteral("Visible"), Qt::RightButton);
    Click(QStringLiteral("Visible"), Qt::LeftButton, 0);
    EXPECT_EQ(m_grid->getPropertyValue(QStringLiteral("Visible")), QStringLiteral("False"));
    EXPECT_EQ(changed.count(), 0);
    Click(QStringLiteral("Visible"));
    EXPECT_EQ(m_grid->getPropertyValue(QStringLiteral("Visible")), QStringLiteral("True"));
    // The write and the delegate's own change report: two reports of the one cell, which the
    // grid's repeat filter takes as one edit.
    ASSERT_EQ(changed.count(), 2);
    // Both reports carry the same item pointer.
    EXPECT_EQ(changed[0][0].value<QStandardItem*>(), changed[1][0].value<QStandardItem*>());
}

TEST_F(PropertyClicks, ColorCellOpensTheDialogAndKeepsTheColourWhenCancelled)
{
    QString title;
    // The colour dialog is modal, so Click blocks inside its event loop. The zero-delay timer runs
    // inside that loop, checks the dialog and closes it.
    QTimer::singleShot(0, [&title]() {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->currentColor(), QColor(10, 20, 30));
        dialog->reject();
    });
    Click(QStringLiteral("Color"));
    // Cancelling leaves 10, 20, 30, which is "#0a141e".
    EXPECT_EQ(title, QStringLiteral("Select Color"));
    EXPECT_EQ(m_grid->getPropertyValue(QStringLiteral("Color")), QStringLiteral("#0a141e"));

    QTimer::singleShot(0, []() {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Accepting 200, 100, 50 stores "#c86432".
        dialog->setCurrentColor(QColor(200, 100, 50));
        dialog->accept();
    });
    Click(QStringLiteral("Color"));
    EXPECT_EQ(m_grid->getPropertyValue(QStringLiteral("Color")), QStringLiteral("#c86432"));
}

TEST_F(PropertyClicks, EnumCellOpensItsChoiceListOnOneClick)
{
    Click(QStringLiteral("Display Mode"));
    // The short wait lets the event loop create the combo editor before the view is searched for
    // it.
    QTest::qWait(20);
    auto* combo = ViewOf(*m_grid)->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("surface"));
}

TEST_F(PropertyClicks, ButtonCellWritesItsValueBackUnchanged)
{
    QSignalSpy changed(ModelOf(*m_grid), &QStandardItemModel::itemChanged);
    Click(QStringLiteral("Use"));
    // One click writes the button's own text back, giving exactly one itemChanged for that cell
    // and no change in value.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QStandardItem*>(), CellOf(*m_grid, QStringLiteral("Use")));
    EXPECT_EQ(m_grid->getPropertyValue(QStringLiteral("Use")), QStringLiteral("Use Selection"));
}

} // namespace test_property_items_cpp
