// The constraint window: table, information text, buttons and the remembered file.
#include "CommandTestSupport.h"

#include "AssemblyMvpDialog.h"
#include "AssemblyMvpStore.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace test_assembly_dialog_cpp {

namespace {

// Wraps the given array as {"constraints": …} in a fixture file and loads it into the shared
// store. A failed ASSERT here ends only this helper, not the calling test.
void Load(const char* constraintsJson)
{
    QFile file(QStringLiteral("fixture.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("{\"constraints\":") + constraintsJson + "}");
    file.close();
    ASSERT_TRUE(GetAssemblyMvpStore().LoadFromFile(QStringLiteral("fixture.json"), nullptr));
}

// Finds a dialog button by its visible text. When none matches, it records a non-fatal failure and
// returns nullptr.
QPushButton* Button(AssemblyMvpDialog& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Collects the text of every column in one row, with an empty string where a cell has no item.
QStringList Row(QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

// Answers the next input dialog: a value, or a cancel when the text is empty.
void Answer(const QString& text)
{
    // The input dialog runs modally and blocks the caller, so the answer must be scheduled before
    // the action that opens it. The 100 ms timer then fires inside the dialog's own event loop. An
    // empty text rejects the dialog, double mode sets a number, and any other mode sets text.
    QTimer::singleShot(100, [text] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QInputDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (text.isEmpty()) {
                dialog->reject();
            } else if (dialog->inputMode() == QInputDialog::DoubleInput) {
                dialog->setDoubleValue(text.toDouble());
                dialog->accept();
            } else {
                dialog->setTextValue(text);
                dialog->accept();
            }
        }
    });
}

} // namespace

// With an empty store there are no rows, only six read-only columns ending in Value. The buttons
// must appear in exactly this order. Delete, Quick Save and Quick Load each refuse with one
// level-2 message.
TEST(AssemblyDialog, EmptyStoreTableAndUsage)
{
    command_test::StartWithDocument();
    AssemblyMvpDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Assembly MVP Constraints"));
    EXPECT_EQ(dialog.Table()->rowCount(), 0);
    EXPECT_EQ(dialog.Table()->columnCount(), 6);
    EXPECT_EQ(dialog.Table()->horizontalHeaderItem(5)->text(), QStringLiteral("Value"));
    EXPECT_EQ(dialog.Table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QString text = dialog.InformationText()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Assembly MVP: no constraints.\n\nUsage:\n- Select one part")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("- Quick Save / Quick Load use the last constraint file path.\n")));
    QStringList texts;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        texts << button->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Refresh"), QStringLiteral("Solve"), QStringLiteral("Undo Constraint Change"),
                                  QStringLiteral("Redo Constraint Change"), QStringLiteral("Delete Selected"),
                                  QStringLiteral("Edit Selected"), QStringLiteral("Refresh Fix"), QStringLiteral("Enable"),
                                  QStringLiteral("Disable"), QStringLiteral("Validate"), QStringLiteral("Save..."),
                                  QStringLiteral("Load..."), QStringLiteral("Quick Save"), QStringLiteral("Quick Load"),
                                  QStringLiteral("Clear"), QStringLiteral("Close")}));

    command_test::MessageCapture messages;
    Button(dialog, QStringLiteral("Delete Selected"))->click();
    Button(dialog, QStringLiteral("Quick Save"))->click();
    Button(dialog, QStringLiteral("Quick Load"))->click();
    ASSERT_EQ(messages.Messages().size(), 3u);
    EXPECT_EQ(messages.Messages()[0], std::make_pair(2, QStringLiteral("Assembly MVP: no constraint ids selected.")));
    EXPECT_EQ(messages.Messages()[1],
              std::make_pair(2, QStringLiteral("Assembly MVP: no remembered constraint file. Use Save first.")));
    EXPECT_EQ(messages.Messages()[2],
              std::make_pair(2, QStringLiteral("Assembly MVP: no remembered constraint file. Use Load first.")));
}

// The anchored row shows its anchor as "(1, 2.5, 0)". The distance 1000000 prints as "1e+06", as
// QString::number does by default. The concentric row shows axisHint 2 as "Z" and enabled false as
// "No", and the coincident row has no value.
TEST(AssemblyDialog, RowsSelectionAndEdits)
{
    command_test::StartWithDocument();
    Load(R"([{"id":"f","type":"fix","shapeA":"A","anchorX":1,"anchorY":2.5,"anchorZ":0},
             {"id":"d","type":"distance","shapeA":"A","shapeB":"B","value":1000000},
             {"id":"k","type":"concentric","shapeA":"A","shapeB":"B","axisHint":2,"enabled":false},
             {"id":"c","type":"coincident","shapeA":"A","shapeB":"B"},
             {"id":"  ","type":"coincident"}])");
    AssemblyMvpDialog dialog;
    QTableWidget* table = dialog.Table();
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(Row(table, 0), (QStringList{QStringLiteral("f"), QStringLiteral("Fix"), QStringLiteral("Yes"),
                                          QStringLiteral("A"), QString(), QStringLiteral("(1, 2.5, 0)")}));
    EXPECT_EQ(Row(table, 1)[5], QStringLiteral("1e+06"));
    EXPECT_EQ(Row(table, 2)[2], QStringLiteral("No"));
    EXPECT_EQ(Row(table, 2)[5], QStringLiteral("Z"));
    EXPECT_TRUE(Row(table, 3)[5].isEmpty());

    // A blank id is left out of the selection.
    table->selectRow(3);
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->selectRow(4);
    EXPECT_EQ(dialog.SelectedConstraintIds(), QStringList{QStringLiteral("c")});
    // Adding row 2 makes three selected rows, which Edit refuses. A lone coincident row has no
    // number to edit.
    table->selectRow(2);
    command_test::MessageCapture messages;
    Button(dialog, QStringLiteral("Edit Selected"))->click();
    EXPECT_EQ(messages.Messages().back(),
              std::make_pair(2, QStringLiteral("Assembly MVP: select exactly one constraint to edit.")));
    table->clearSelection();
    table->selectRow(3);
    Button(dialog, QStringLiteral("Edit Selected"))->click();
    EXPECT_EQ(messages.Messages().back(),
              std::make_pair(2, QStringLiteral("Assembly MVP: selected constraint has no editable numeric fields.")));

    // Double-clicking the distance row edits it; a cancel changes nothing.
    table->clearSelection();
    table->selectRow(1);
    // The message count is taken first, so a cancelled edit can be shown to add no message at all.
    const std::size_t before = messages.Messages().size();
    Answer(QString());
    Q_EMIT table->itemDoubleClicked(table->item(1, 0));
    EXPECT_EQ(messages.Messages().size(), before);
    table->clearSelection();
    table->selectRow(1);
    Answer(QStringLiteral("12.5"));
    Q_EMIT table->itemDoubleClicked(table->item(1, 0));
    EXPECT_EQ(messages.Messages().back(), std::make_pair(0, QStringLiteral("Assembly MVP updated distance for 'd'.")));
    EXPECT_EQ(Row(table, 1)[5], QStringLiteral("12.5"));

    table->clearSelection();
    table->selectRow(2);
    // The concentric edit asks for an axis and accepts "Y". Enable then sets the row to Yes, and
    // one undo takes back only that enable.
    Answer(QStringLiteral("Y"));
    Button(dialog, QStringLiteral("Edit Selected"))->click();
    EXPECT_EQ(messages.Messages().back(),
              std::make_pair(0, QStringLiteral("Assembly MVP updated axis for 'k' to Y.")));
    table->clearSelection();
    table->selectRow(2);
    Button(dialog, QStringLiteral("Enable"))->click();
    EXPECT_EQ(messages.Messages().back(), std::make_pair(0, QStringLiteral("Assembly MVP enabled 1 constraints.")));
    EXPECT_EQ(Row(table, 2)[2], QStringLiteral("Yes"));
    Button(dialog, QStringLiteral("Undo Constraint Change"))->click();
    EXPECT_EQ(Row(table, 2)[2], QStringLiteral("No"));
    Button(dialog, QStringLiteral("Clear"))->click();
    EXPECT_EQ(messages.Messages().back(), std::make_pair(0, QStringLiteral("Assembly MVP constraints cleared.")));
    EXPECT_EQ(table->rowCount(), 0);
}

// Only one constraint window exists at a time: a second open call returns the same dialog. Because
// it deletes itself on close, the QPointer turns null once deferred deletes run. Quick Save and
// Quick Load use the remembered quick.json, which restores the row after Clear.
TEST(AssemblyDialog, RememberedFileAndTheSingleWindow)
{
    command_test::StartWithDocument();
    EXPECT_TRUE(GetRememberedConstraintFile().isEmpty());
    Load(R"([{"id":"mvp_3","type":"fix","shapeA":"A"}])");
    SetRememberedConstraintFile(QStringLiteral("quick.json"));
    QWidget parent;
    QPointer<AssemblyMvpDialog> first = OpenConstraintWindow(&parent);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(OpenConstraintWindow(&parent), first.data());
    command_test::MessageCapture messages;
    Button(*first, QStringLiteral("Quick Save"))->click();
    EXPECT_EQ(messages.Messages().back(),
              std::make_pair(0, QStringLiteral("Assembly MVP saved 1 constraints to quick.json.")));
    GetAssemblyMvpStore().Clear();
    Button(*first, QStringLiteral("Quick Load"))->click();
    EXPECT_EQ(first->Table()->rowCount(), 1);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    AssemblyMvpDialog* second = OpenConstraintWindow(&parent);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Table()->rowCount(), 1);
}

} // namespace test_assembly_dialog_cpp
