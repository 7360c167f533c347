// The handlers of the Assembly menu's entries.

#include "AssemblyMenu.h"

#include "AssemblyMvpDialog.h"
#include "AssemblyMvpStore.h"
#include "DrawerOutput.h"
#include "OvraAssemblyTreeMgr.h"
#include "SarnTopGUIManager.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QStringList>

#include <string>

namespace {

// With no manager the dialogs get no parent and open as top-level windows.
QWidget* Parent(SarnTopGUIManager* manager)
{
    return manager ? manager->GetMainWin() : nullptr;
}

// A store or translated text may hold "%": it is the argument, never the format.
void Report(int level, const QString& text)
{
    // Level 0 is used for information and 2 for warnings throughout these handlers.
    DrawerOutput::GetInstance()->OutputMessage(level, "%s", text.toUtf8().constData());
}

void RefreshIfOpen(const ConstraintWindowRef& window)
{
    // Both checks are needed: some callers pass a null holder, and the QPointer empties itself
    // once the dialog is deleted.
    if (window && *window)
        (*window)->RefreshConstraintTable();
}

// After an operation: the open window refreshed (when asked), then the store's message.
void CommonReport(bool ok, const QString& message, const ConstraintWindowRef& window, bool refresh)
{
    if (refresh)
        RefreshIfOpen(window);
    Report(ok ? 0 : 2, message);
}

// Asks for a constraint id; false on Cancel.
bool AskConstraintId(SarnTopGUIManager* manager, const QString& title, QString* text)
{
    // getText clears ok on Cancel; the text comes back untrimmed.
    bool ok = false;
    *text = QInputDialog::getText(Parent(manager), title, SarnTopGUIManager::tr("Constraint id:"), QLineEdit::Normal,
                                  QString(), &ok);
    return ok;
}

void SetEnabledById(SarnTopGUIManager* manager, const ConstraintWindowRef& window, bool enabled)
{
    const QString title = enabled ? SarnTopGUIManager::tr("Enable Assembly MVP Constraint")
                                  : SarnTopGUIManager::tr("Disable Assembly MVP Constraint");
    QString id;
    if (!AskConstraintId(manager, title, &id))
        return;
    // An empty or all-blank id ends the handler silently, with no message.
    id = id.trimmed();
    if (id.isEmpty())
        return;
    QString message;
    // The store takes a list; here it is a one-element list with the trimmed id.
    const bool ok = GetAssemblyMvpStore().SetConstraintsEnabled(QStringList{id}, enabled, &message);
    CommonReport(ok, message, window, true);
}

} // namespace

void OnAssemblyTreeAction(SarnTopGUIManager* manager, AssemblyTreeSlot slot)
{
    // A missing manager or tree gives a warning. Otherwise the member-function pointer is called
    // on the tree manager.
    OvraAssemblyTreeMgr* tree = manager ? manager->GetAssemblyTreeWidgetMgr() : nullptr;
    if (!tree) {
        Report(2, SarnTopGUIManager::tr("Assembly tree is unavailable."));
        return;
    }
    (tree->*slot)();
}

void OnAssemblyStoreAction(AssemblyStoreAction action, const ConstraintWindowRef& window)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    QString message;
    // ok stays true for Validate, Summary and Clear, which give no success result, so their
    // messages are reported as information. refresh is turned off below only for the cases that do
    // not change the constraints.
    bool ok = true;
    bool refresh = true;
    switch (action) {
    case AssemblyStoreAction::FixSelected:
        ok = store.AddFixFromSelection(&message);
        break;
    case AssemblyStoreAction::FixEachSelected:
        ok = store.AddFixesFromSelection(&message);
        break;
    case AssemblyStoreAction::CoincidentFirstTwo:
        ok = store.AddCoincidentFromSelection(&message);
        break;
    case AssemblyStoreAction::ConcentricFirstTwo:
        ok = store.AddConcentricFromSelection(&message);
        break;
    case AssemblyStoreAction::ParallelFirstTwo:
        ok = store.AddParallelFromSelection(&message);
        break;
    case AssemblyStoreAction::Solve:
        ok = store.RunSolveCommand(&message);
        break;
    case AssemblyStoreAction::Undo:
        ok = store.Undo(&message);
        break;
    case AssemblyStoreAction::Redo:
        ok = store.Redo(&message);
        break;
    case AssemblyStoreAction::SaveProjectSidecar:
        ok = store.SaveProjectSidecar(&message);
        refresh = false;
        break;
    case AssemblyStoreAction::Validate:
        message = store.ValidateConstraints();
        refresh = false;
        break;
    case AssemblyStoreAction::Summary:
        message = store.ConstraintSummary();
        refresh = false;
        break;
    case AssemblyStoreAction::Clear:
        // Clear returns no message, so a fixed text is reported.
        store.ClearConstraints();
        message = SarnTopGUIManager::tr("Assembly MVP constraints cleared.");
        break;
    }
    CommonReport(ok, message, window, refresh);
}

void OnAutoSolveToggled(bool checked)
{
    // The store is updated before the message is reported.
    GetAssemblyMvpStore().SetAutoSolveEnabled(checked);
    Report(0, checked ? SarnTopGUIManager::tr("Assembly MVP auto-solve enabled.")
                      : SarnTopGUIManager::tr("Assembly MVP auto-solve disabled."));
}

void OnConstraintWindowDestroyed(const ConstraintWindowRef& window)
{
    // Only the pointer inside the holder is cleared. The shared holder stays, so the next
    // OnShowConstraintWindow creates a new dialog.
    if (window)
        *window = nullptr;
}

void OnAddDistanceFirstTwo(SarnTopGUIManager* manager, const ConstraintWindowRef& window)
{
    bool ok = false;
    // Starts at 10.0, allows 0 to 1e12 with 3 decimals and steps by 1.0. Cancel ends the handler
    // with no message.
    const double distance =
        QInputDialog::getDouble(Parent(manager), SarnTopGUIManager::tr("Assembly MVP Distance"),
                                SarnTopGUIManager::tr("Target distance:"), 10.0, 0.0, 1e12, 3, &ok, {}, 1.0);
    if (!ok)
        return;
    QString message;
    const bool added = GetAssemblyMvpStore().AddDistanceFromSelection(distance, &message);
    CommonReport(added, message, window, true);
}

void OnAddAngleFirstTwo(SarnTopGUIManager* manager, const ConstraintWindowRef& window)
{
    bool ok = false;
    // Starts at 0.0, allows -360 to 360 degrees with 2 decimals and steps by 1.0.
    const double angle =
        QInputDialog::getDouble(Parent(manager), SarnTopGUIManager::tr("Assembly MVP Angle"),
                                SarnTopGUIManager::tr("Target angle (degrees):"), 0.0, -360.0, 360.0, 2, &ok, {}, 1.0);
    if (!ok)
        return;
    QString message;
    const bool added = GetAssemblyMvpStore().AddAngleFromSelection(angle, &message);
    CommonReport(added, message, window, true);
}

void OnRefreshAllFixAnchors(const ConstraintWindowRef& window)
{
    QString message;
    // This entry always passes an empty id list to the store.
    const bool ok = GetAssemblyMvpStore().RefreshFixAnchors(QStringList(), &message);
    CommonReport(ok, message, window, true);
}

void OnEditConstraint(SarnTopGUIManager* manager, const ConstraintWindowRef& window)
{
    QString typed;
    if (!AskConstraintId(manager, SarnTopGUIManager::tr("Edit Assembly MVP Constraint"), &typed))
        return;
    const QString id = typed.trimmed();
    if (id.isEmpty())
        return;
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    // A linear search: the stored std::string id is compared with the trimmed text, and the first
    // match is taken.
    const std::string wanted = id.toStdString();
    AssemblyMvpConstraint record;
    bool found = false;
    for (const AssemblyMvpConstraint& constraint : store.Constraints()) {
        if (constraint.id == wanted) {
            record = constraint;
            found = true;
            break;
        }
    }
    // An unknown id is reported by the handler itself, without refreshing the window.
    if (!found) {
        Report(2, SarnTopGUIManager::tr("Assembly MVP: constraint '%1' not found.").arg(id));
        return;
    }

    QWidget* parent = Parent(manager);
    QString message;
    bool ok = false;
    bool changed = false;
    // Distance and angle ask for a number starting from the stored value, and concentric asks for
    // an axis. Any other type falls to default, where changed stays false and the result is
    // reported as a warning.
    switch (record.type) {
    case AssemblyMvpDistance: {
        const double value =
            QInputDialog::getDouble(parent, SarnTopGUIManager::tr("Edit Distance Constraint"),
                                    SarnTopGUIManager::tr("Distance:"), record.value, 0.0, 1e12, 3, &ok, {}, 1.0);
        if (!ok)
            return;
        changed = store.UpdateConstraintValue(id, value, &message);
        break;
    }
    case AssemblyMvpConcentric: {
        const QStringList axes{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
        // An axisHint of 1 starts the choice at Y, 2 at Z, and any other value at X; for example,
        // 5 starts at X.
        const int current = record.axisHint == 1 ? 1 : (record.axisHint == 2 ? 2 : 0);
        const QString axis = QInputDialog::getItem(parent, SarnTopGUIManager::tr("Edit Concentric Constraint"),
                                                   SarnTopGUIManager::tr("Axis:"), axes, current, false, &ok);
        if (!ok)
            return;
        // The list is not editable, so the chosen axis is one of the three and indexOf gives 0, 1
        // or 2.
        changed = store.UpdateConstraintAxis(id, static_cast<int>(axes.indexOf(axis)), &message);
        break;
    }
    case AssemblyMvpAngle: {
        // The store answers for angles (it changes distances only) with its own message.
        const double value = QInputDialog::getDouble(parent, SarnTopGUIManager::tr("Edit Angle Constraint"),
                                                     SarnTopGUIManager::tr("Angle (degrees):"), record.value, -360.0,
                                                     360.0, 2, &ok, {}, 1.0);
        if (!ok)
            return;
        changed = store.UpdateConstraintValue(id, value, &message);
        break;
    }
    default:
        message = SarnTopGUIManager::tr("Assembly MVP: selected constraint has no editable numeric fields.");
        break;
    }
    CommonReport(changed, message, window, true);
}

void OnDeleteConstraint(SarnTopGUIManager* manager, const ConstraintWindowRef& window)
{
    QString id;
    if (!AskConstraintId(manager, SarnTopGUIManager::tr("Delete Assembly MVP Constraint"), &id))
        return;
    // As typed: the store trims it and answers an empty one itself.
    QString message;
    const bool ok = GetAssemblyMvpStore().RemoveConstraint(id, &message);
    CommonReport(ok, message, window, true);
}

void OnEnableConstraint(SarnTopGUIManager* manager, const ConstraintWindowRef& window)
{
    SetEnabledById(manager, window, true);
}

void OnDisableConstraint(SarnTopGUIManager* manager, const ConstraintWindowRef& window)
{
    SetEnabledById(manager, window, false);
}

void OnSaveConstraintsAs(SarnTopGUIManager* manager)
{
    // The dialog suggests a default file name. An empty path means the user cancelled.
    const QString path = QFileDialog::getSaveFileName(
        Parent(manager), SarnTopGUIManager::tr("Save Assembly MVP Constraints"),
        QStringLiteral("assembly_mvp_constraints.json"), SarnTopGUIManager::tr("JSON Files (*.json)"));
    if (path.isEmpty())
        return;
    QString message;
    const bool ok = GetAssemblyMvpStore().SaveToFile(path, &message);
    // A path is remembered only after a successful save, so the quick save and load entries use
    // the last file saved successfully.
    if (ok)
        SetRememberedConstraintFile(path);
    // No refresh here, because saving does not change the constraints.
    Report(ok ? 0 : 2, message);
}

void OnQuickSaveConstraints()
{
    const QString path = GetRememberedConstraintFile();
    // No remembered path ends with a warning and no store call.
    if (path.isEmpty()) {
        Report(2, SarnTopGUIManager::tr("Assembly MVP: no remembered constraint file. Use Save Constraints first."));
        return;
    }
    QString message;
    const bool ok = GetAssemblyMvpStore().SaveToFile(path, &message);
    Report(ok ? 0 : 2, message);
}

void OnQuickLoadConstraints(const ConstraintWindowRef& window)
{
    const QString path = GetRememberedConstraintFile();
    if (path.isEmpty()) {
        Report(2, SarnTopGUIManager::tr("Assembly MVP: no remembered constraint file. Use Load Constraints first."));
        return;
    }
    QString message;
    // Loading replaces the constraints, so the open window is refreshed.
    const bool ok = GetAssemblyMvpStore().LoadFromFile(path, &message);
    CommonReport(ok, message, window, true);
}

void OnShowConstraintWindow(SarnTopGUIManager* manager, const ConstraintWindowRef& window)
{
    // A null holder means there is nowhere to keep the window, so nothing happens.
    if (!window)
        return;
    if (!*window) {
        QMainWindow* mainWindow = manager ? manager->GetMainWin() : nullptr;
        // The main window is the parent, or null when there is no manager.
        auto* dialog = new AssemblyMvpDialog(mainWindow);
        *window = dialog;
        // Closing deletes the dialog, and its destroyed signal clears the holder through the
        // connection below.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Without a main window the dialog itself is the context: the call still comes.
        QObject* context = mainWindow ? static_cast<QObject*>(mainWindow) : static_cast<QObject*>(dialog);
        // This copy of the shared pointer keeps the holder alive for as long as the connection
        // exists.
        ConstraintWindowRef holder = window;
        QObject::connect(dialog, &QObject::destroyed, context, [holder] { OnConstraintWindowDestroyed(holder); });
    }
    // Valid at this point: it is either the open dialog or the one just created.
    AssemblyMvpDialog* dialog = window->data();
    dialog->RefreshConstraintTable();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
