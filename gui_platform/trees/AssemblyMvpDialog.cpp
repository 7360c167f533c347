/*
 * Implements the constraint window and the remembered constraint file path kept in the product
 * settings. Every button forwards to the global store, reports the store's message to the output
 * window and then refills the table from the store, so the table shows the store rather than a
 * copy of its own. Row-based actions learn their targets by reading the id strings back from the
 * selected rows. Save and Load remember the chosen path only when they succeed; Quick Save and
 * Quick Load reuse that path and report a failure while it is empty.
 */
#include "AssemblyMvpDialog.h"
#include "AssemblyText.h"

#include "AssemblyMvpStore.h"
#include "DrawerOutput.h"
#include "ProjectState.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using assembly_text::Number;
using assembly_text::AxisLetter;

const char kLastFileKey[] = "AssemblyMvp/LastConstraintFile";

// Success is reported at level 0 and failure at level 2. The text is passed as a "%s" argument, so
// any percent signs in it are printed as they are.
void Report(bool ok, const QString& text)
{
    DrawerOutput::GetInstance()->OutputMessage(ok ? 0 : 2, "%s", text.toUtf8().constData());
}

} // namespace

// Returns an empty string when the key has never been set.
QString GetRememberedConstraintFile()
{
    return MakeProductSettings()->value(QLatin1String(kLastFileKey), QString()).toString();
}

void SetRememberedConstraintFile(const QString& path)
{
    MakeProductSettings()->setValue(QLatin1String(kLastFileKey), path);
}

// Buttons are placed left to right in the order they are made, and the stretch pushes Close to the
// far right. The table takes all extra height.
AssemblyMvpDialog::AssemblyMvpDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Assembly MVP Constraints"));
    resize(620, 420);
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(this);
    m_table->setColumnCount(6);
    m_table->setHorizontalHeaderLabels(
        QStringList{tr("Id"), tr("Type"), tr("Enabled"), tr("Shape A"), tr("Shape B"), tr("Value")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are never edited in place; editing goes through EditSelectedConstraint's input
    // dialogs.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table, 1);
    m_info = new QTextEdit(this);
    m_info->setReadOnly(true);
    layout->addWidget(m_info, 0);
    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    // Makes a button, appends it to the row and connects its click with the dialog as context, so
    // the connection ends when the dialog does.
    const auto button = [this, buttons](const QString& text, auto action) {
        auto* pushButton = new QPushButton(text, this);
        buttons->addWidget(pushButton);
        connect(pushButton, &QPushButton::clicked, this, action);
        return pushButton;
    };
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    button(tr("Refresh"), [this] { RefreshConstraintTable(); });
    button(tr("Solve"), [this, &store] {
        QString message;
        Report(store.RunSolveCommand(&message), message);
        RefreshConstraintTable();
    });
    button(tr("Undo Constraint Change"), [this, &store] {
        QString message;
        Report(store.Undo(&message), message);
        RefreshConstraintTable();
    });
    button(tr("Redo Constraint Change"), [this, &store] {
        QString message;
        Report(store.Redo(&message), message);
        RefreshConstraintTable();
    });
    button(tr("Delete Selected"), [this] { DeleteSelectedConstraints(); });
    QPushButton* edit = button(tr("Edit Selected"), [this] { EditSelectedConstraint(); });
    button(tr("Refresh Fix"), [this, &store] {
        QString message;
        Report(store.RefreshFixAnchors(SelectedConstraintIds(), &message), message);
        RefreshConstraintTable();
    });
    button(tr("Enable"), [this, &store] {
        QString message;
        Report(store.SetConstraintsEnabled(SelectedConstraintIds(), true, &message), message);
        RefreshConstraintTable();
    });
    button(tr("Disable"), [this, &store] {
        QString message;
        Report(store.SetConstraintsEnabled(SelectedConstraintIds(), false, &message), message);
        RefreshConstraintTable();
    });
    button(tr("Validate"), [this, &store] {
        Report(true, store.ValidateConstraints());
        RefreshConstraintTable();
    });
    button(tr("Save..."), [this] { SaveConstraintsAs(); });
    button(tr("Load..."), [this] { LoadConstraintsFrom(); });
    button(tr("Quick Save"), [this] { QuickSaveConstraints(); });
    button(tr("Quick Load"), [this] { QuickLoadConstraints(); });
    button(tr("Clear"), [this, &store] {
        store.ClearConstraints();
        Report(true, tr("Assembly MVP constraints cleared."));
        RefreshConstraintTable();
    });
    buttons->addStretch();
    button(tr("Close"), [this] { close(); });
    // Double-clicking any cell acts like pressing Edit Selected, on whichever rows are selected at
    // that moment.
    connect(m_table, &QTableWidget::itemDoubleClicked, edit, &QPushButton::click);
    // Fills the table once at construction; OpenConstraintWindow refreshes it again on every open.
    RefreshConstraintTable();
}

AssemblyMvpDialog::~AssemblyMvpDialog() = default;

// Rebuilds every row from a copy of the store's records, in the store's order, then rewrites the
// summary and usage text below the table.
void AssemblyMvpDialog::RefreshConstraintTable()
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    const std::vector<AssemblyMvpConstraint> records = store.Constraints();
    m_table->clearContents();
    m_table->setRowCount(static_cast<int>(records.size()));
    static const char* const kTypes[] = {"Fix", "Coincident", "Concentric", "Distance", "Angle", "Parallel"};
    for (int row = 0; row < static_cast<int>(records.size()); ++row) {
        const AssemblyMvpConstraint& record = records[static_cast<std::size_t>(row)];
        QString value;
        // The Value column depends on the type. Distance and Angle show their number, Concentric
        // its axis letter, and Fix its anchor as "(x, y, z)"; other types leave the cell empty.
        switch (record.type) {
        case AssemblyMvpDistance:
        case AssemblyMvpAngle:
            value = Number(record.value);
            break;
        case AssemblyMvpConcentric:
            value = AxisLetter(record.axisHint);
            break;
        case AssemblyMvpFix:
            value = QStringLiteral("(%1, %2, %3)").arg(Number(record.anchorX), Number(record.anchorY),
                                                       Number(record.anchorZ));
            break;
        default:
            break;
        }
        // The type value indexes kTypes directly, so a value outside 0 to 5 gives an empty type
        // cell.
        const QString type = record.type >= 0 && record.type <= 5 ? tr(kTypes[record.type]) : QString();
        const QString cells[] = {QString::fromStdString(record.id), type, record.enabled ? tr("Yes") : tr("No"),
                                 QString::fromStdString(record.shapeA), QString::fromStdString(record.shapeB), value};
        for (int column = 0; column < 6; ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    m_table->resizeColumnsToContents();
    QString text = store.ConstraintSummary() + QStringLiteral("\n\n") + tr("Usage:\n");
    text += tr("- Select one part, then use Fix Selected.\n");
    text += tr("- Select two parts, then use Coincident / Concentric / Distance.\n");
    text += tr("- Solve moves the non-fixed part using rigid translation only.\n");
    text += tr("- Delete Selected removes all highlighted rows.\n");
    text += tr("- Double-click a row to edit editable fields.\n");
    text += tr("- Refresh Fix updates selected Fix anchors, or all Fix anchors if nothing is selected.\n");
    text += tr("- Undo/Redo applies to constraint edits in the Assembly MVP manager.\n");
    text += tr("- Enable/Disable controls whether a constraint participates in solve.\n");
    text += tr("- Validate prints a simple conflict report to the output window.\n");
    text += tr("- Quick Save / Quick Load use the last constraint file path.\n");
    m_info->setPlainText(text);
}

// Reads the id cell of each fully selected row, trimmed. Rows whose id cell is missing or blank
// are skipped, so the list can be shorter than the highlighted rows, and it is empty when nothing
// is selected.
QStringList AssemblyMvpDialog::SelectedConstraintIds() const
{
    QStringList ids;
    const QItemSelectionModel* selection = m_table->selectionModel();
    if (!selection)
        return ids;
    for (const QModelIndex& index : selection->selectedRows(0)) {
        if (!index.isValid())
            continue;
        const QTableWidgetItem* item = m_table->item(index.row(), 0);
        if (!item)
            continue;
        const QString id = item->text().trimmed();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

void AssemblyMvpDialog::DeleteSelectedConstraints()
{
    QString message;
    Report(GetAssemblyMvpStore().RemoveConstraints(SelectedConstraintIds(), &message), message);
    RefreshConstraintTable();
}

// Only a single selected id can be edited. The record is found by id in a fresh copy of the store,
// because the table holds only text.
void AssemblyMvpDialog::EditSelectedConstraint()
{
    const QStringList ids = SelectedConstraintIds();
    if (ids.size() != 1) {
        Report(false, tr("Assembly MVP: select exactly one constraint to edit."));
        return;
    }
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    const std::string id = ids.front().toStdString();
    const std::vector<AssemblyMvpConstraint> records = store.Constraints();
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&id](const AssemblyMvpConstraint& record) { return record.id == id; });
    if (found == records.end()) {
        Report(false, tr("Assembly MVP: selected constraint was not found."));
        return;
    }
    QString message;
    if (found->type == AssemblyMvpDistance) {
        bool accepted = false;
        // Accepts a distance from 0 to 1e12 with 3 decimals and a step of 1, starting at the
        // current value. Cancel returns without touching the store or refreshing.
        const double value = QInputDialog::getDouble(this, tr("Edit Distance Constraint"), tr("Distance:"), found->value,
                                                     0.0, 1e12, 3, &accepted, Qt::WindowFlags(), 1.0);
        if (!accepted)
            return;
        Report(store.UpdateConstraintValue(ids.front(), value, &message), message);
    } else if (found->type == AssemblyMvpConcentric) {
        const QStringList axes{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
        // Maps axisHint to a list index: 1 preselects Y, 2 preselects Z, and any other value
        // preselects X.
        const int current = found->axisHint == 1 ? 1 : found->axisHint == 2 ? 2 : 0;
        bool accepted = false;
        const QString axis = QInputDialog::getItem(this, tr("Edit Concentric Constraint"), tr("Axis:"), axes, current,
                                                   false, &accepted);
        if (!accepted)
            return;
        // Maps the chosen letter back to a hint: Y gives 1, Z gives 2 and X gives 0.
        const int hint = axis == QLatin1String("Y") ? 1 : axis == QLatin1String("Z") ? 2 : 0;
        Report(store.UpdateConstraintAxis(ids.front(), hint, &message), message);
    } else {
        Report(false, tr("Assembly MVP: selected constraint has no editable numeric fields."));
    }
    // Runs after an accepted edit and after the no-editable-fields report. The early returns above
    // skip it.
    RefreshConstraintTable();
}

void AssemblyMvpDialog::SaveConstraintsAs()
{
    // Proposes "assembly_mvp_constraints.json" as the file name. An empty path means the user
    // cancelled.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Assembly MVP Constraints"),
                                                      QStringLiteral("assembly_mvp_constraints.json"),
                                                      tr("JSON Files (*.json)"));
    if (path.isEmpty())
        return;
    QString message;
    const bool saved = GetAssemblyMvpStore().SaveToFile(path, &message);
    // The path is remembered only after a successful save, so Quick Save never targets a path that
    // has just failed.
    if (saved)
        SetRememberedConstraintFile(path);
    Report(saved, message);
    RefreshConstraintTable();
}

void AssemblyMvpDialog::LoadConstraintsFrom()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Load Assembly MVP Constraints"), QString(), tr("JSON Files (*.json)"));
    if (path.isEmpty())
        return;
    QString message;
    const bool loaded = GetAssemblyMvpStore().LoadFromFile(path, &message);
    // The same rule applies to loads: a failed load leaves the remembered path as it was.
    if (loaded)
        SetRememberedConstraintFile(path);
    Report(loaded, message);
    RefreshConstraintTable();
}

// Writes to the remembered path without asking. The remembered path itself stays unchanged.
void AssemblyMvpDialog::QuickSaveConstraints()
{
    const QString path = GetRememberedConstraintFile();
    if (path.isEmpty()) {
        Report(false, tr("Assembly MVP: no remembered constraint file. Use Save first."));
        return;
    }
    QString message;
    Report(GetAssemblyMvpStore().SaveToFile(path, &message), message);
    RefreshConstraintTable();
}

// Replaces the store's constraints from the remembered file, as Load... does, but without a file
// dialog.
void AssemblyMvpDialog::QuickLoadConstraints()
{
    const QString path = GetRememberedConstraintFile();
    if (path.isEmpty()) {
        Report(false, tr("Assembly MVP: no remembered constraint file. Use Load first."));
        return;
    }
    QString message;
    Report(GetAssemblyMvpStore().LoadFromFile(path, &message), message);
    RefreshConstraintTable();
}

// Keeps at most one window at a time. The QPointer turns null once WA_DeleteOnClose deletes the
// closed dialog, so the next call makes a new one. The parent is used only when a dialog is made.
AssemblyMvpDialog* OpenConstraintWindow(QWidget* parent)
{
    static QPointer<AssemblyMvpDialog> dialog;
    if (dialog.isNull()) {
        dialog = new AssemblyMvpDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A window that is already open is refreshed and brought to the front rather than duplicated.
    dialog->RefreshConstraintTable();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog.data();
}
