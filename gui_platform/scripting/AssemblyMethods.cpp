// The assembly constraint store and the assembly tree panel for scripts. Each slot calls one
// operation of the store or the panel, logs its outcome and returns it; the store keeps its own
// undo history, so nothing enters the object's command history.

#include "PythonCommandManager.h"

#include "AssemblyMvpStore.h"
#include "AssemblyTreeMgr.h"
#include "OvraAssemblyTreeMgr.h"
#include "ProjectState.h"
#include "SarnTopGUIManager.h"
#include "ScriptingResultMaps.h"
#include "ShapeDocMgr.h"

#include <QApplication>
#include <QDebug>
#include <QTreeWidget>
#include <QWidget>

namespace {

// Settings key holding the last constraint path that the quick save and load slots fall back to;
// it is read and written only through assemblyRememberedConstraintFile and
// assemblySetRememberedConstraintFile.
const QString kRememberedFileKey = QStringLiteral("AssemblyMvp/LastConstraintFile");

// "[PyCmd] <slot>: <result> <arguments...> <message>".
template <typename... Args> bool logged(const char* slot, bool result, const QString& message, const Args&... args)
{
    // Every piece is streamed into this one QDebug object, which emits them all as a single
    // message when it is destroyed at the return.
    QDebug line = qDebug();
    // The slot name goes in as a UTF-8 C string, so it prints bare rather than inside the quotes
    // QDebug puts around a QString; the bool prints as true or false.
    line << QStringLiteral("[PyCmd] %1:").arg(QLatin1String(slot)).toUtf8().constData() << result;
    ((line << args), ...);
    line << message;
    // The result is handed back unchanged, so each slot can end with return logged(...).
    return result;
}

// A project path override replaces the current project path before the sidecar is formed.
void applyProjectOverride(const QString& projectPathOverride)
{
    // An override made only of whitespace counts as none and leaves the current project path as it
    // was.
    const QString trimmed = projectPathOverride.trimmed();
    if (!trimmed.isEmpty())
        ProjectState::SetCurrentProjectPath(trimmed);
}

OvraAssemblyTreeMgr* treeManager(const char* slot)
{
    // A null manager is logged here under the slot's name, so each panel slot only has to return
    // false on it.
    OvraAssemblyTreeMgr* tree = SarnTopGUIManager::GetInstance()->GetAssemblyTreeWidgetMgr();
    if (tree == nullptr)
        qDebug().noquote() << QStringLiteral("[PyCmd] %1: no assembly tree manager").arg(QLatin1String(slot));
    return tree;
}

// One store operation with its message, logged with the arguments.
template <typename Operation, typename... Args>
bool storeCall(const char* slot, Operation operation, const Args&... args)
{
    QString message;
    // The operation runs at once with the store from GetAssemblyMvpStore() and the address of
    // message, which the store fills. Because nothing outlives this call, the lambdas may capture
    // the slot's parameters by reference.
    const bool result = operation(GetAssemblyMvpStore(), &message);
    // The trailing arguments only feed the log line; they never reach the operation.
    return logged(slot, result, message, args...);
}

} // namespace

bool PythonCommandManager::assemblyAddFixFromSelection()
{
    return storeCall("assemblyAddFixFromSelection",
                     [&](AssemblyMvpStore& store, QString* message) { return store.AddFixFromSelection(message); });
}

bool PythonCommandManager::assemblyAddFixesFromSelection()
{
    return storeCall("assemblyAddFixesFromSelection",
                     [&](AssemblyMvpStore& store, QString* message) { return store.AddFixesFromSelection(message); });
}

bool PythonCommandManager::assemblyAddCoincidentFromSelection()
{
    return storeCall("assemblyAddCoincidentFromSelection", [&](AssemblyMvpStore& store, QString* message) {
        return store.AddCoincidentFromSelection(message);
    });
}

bool PythonCommandManager::assemblyAddConcentricFromSelection()
{
    return storeCall("assemblyAddConcentricFromSelection", [&](AssemblyMvpStore& store, QString* message) {
        return store.AddConcentricFromSelection(message);
    });
}

// The distance goes both to the store and, as the trailing argument, into the log line after the
// result.
bool PythonCommandManager::assemblyAddDistanceFromSelection(double distance)
{
    return storeCall(
        "assemblyAddDistanceFromSelection",
        [&](AssemblyMvpStore& store, QString* message) { return store.AddDistanceFromSelection(distance, message); },
        distance);
}

bool PythonCommandManager::assemblyAddAngleFromSelection(double angleDeg)
{
    return storeCall(
        "assemblyAddAngleFromSelection",
        [&](AssemblyMvpStore& store, QString* message) { return store.AddAngleFromSelection(angleDeg, message); },
        angleDeg);
}

bool PythonCommandManager::assemblyAddParallelFromSelection()
{
    return storeCall("assemblyAddParallelFromSelection", [&](AssemblyMvpStore& store, QString* message) {
        return store.AddParallelFromSelection(message);
    });
}

bool PythonCommandManager::assemblyRemoveConstraint(QString id)
{
    return storeCall(
        "assemblyRemoveConstraint",
        [&](AssemblyMvpStore& store, QString* message) { return store.RemoveConstraint(id, message); }, id);
}

bool PythonCommandManager::assemblyRemoveConstraints(QStringList ids)
{
    return storeCall(
        "assemblyRemoveConstraints",
        [&](AssemblyMvpStore& store, QString* message) { return store.RemoveConstraints(ids, message); }, ids);
}

bool PythonCommandManager::assemblySetConstraintEnabled(QString id, bool enabled)
{
    return storeCall(
        "assemblySetConstraintEnabled",
        [&](AssemblyMvpStore& store, QString* message) {
            // The single-id form wraps the id in a one-element list, so enabling one constraint
            // and enabling many go through the same store call.
            return store.SetConstraintsEnabled(QStringList{id}, enabled, message);
        },
        id, enabled);
}

bool PythonCommandManager::assemblySetConstraintsEnabled(QStringList ids, bool enabled)
{
    return storeCall(
        "assemblySetConstraintsEnabled",
        [&](AssemblyMvpStore& store, QString* message) { return store.SetConstraintsEnabled(ids, enabled, message); },
        ids, enabled);
}

bool PythonCommandManager::assemblyRefreshFixAnchors(QStringList ids)
{
    return storeCall(
        "assemblyRefreshFixAnchors",
        [&](AssemblyMvpStore& store, QString* message) { return store.RefreshFixAnchors(ids, message); }, ids);
}

// With no ids this passes an empty list and leaves it to RefreshFixAnchors to decide what an empty
// list covers.
bool PythonCommandManager::assemblyRefreshFixAnchors() { return assemblyRefreshFixAnchors(QStringList()); }

bool PythonCommandManager::assemblyUpdateConstraintValue(QString id, double value)
{
    return storeCall(
        "assemblyUpdateConstraintValue",
        [&](AssemblyMvpStore& store, QString* message) { return store.UpdateConstraintValue(id, value, message); }, id,
        value);
}

bool PythonCommandManager::assemblyUpdateConstraintAxis(QString id, int axisHint)
{
    return storeCall(
        "assemblyUpdateConstraintAxis",
        [&](AssemblyMvpStore& store, QString* message) { return store.UpdateConstraintAxis(id, axisHint, message); },
        id, axisHint);
}

bool PythonCommandManager::assemblyUndoConstraintChange()
{
    return storeCall("assemblyUndoConstraintChange",
                     [&](AssemblyMvpStore& store, QString* message) { return store.Undo(message); });
}

bool PythonCommandManager::assemblyRedoConstraintChange()
{
    return storeCall("assemblyRedoConstraintChange",
                     [&](AssemblyMvpStore& store, QString* message) { return store.Redo(message); });
}

bool PythonCommandManager::assemblySolve()
{
    // Solving needs no slot parameters, so this lambda captures nothing.
    return storeCall("assemblySolve",
                     [](AssemblyMvpStore& store, QString* message) { return store.RunSolveCommand(message); });
}

bool PythonCommandManager::assemblySaveConstraints(QString filePath)
{
    return storeCall(
        "assemblySaveConstraints",
        [&](AssemblyMvpStore& store, QString* message) { return store.SaveToFile(filePath, message); }, filePath);
}

bool PythonCommandManager::assemblyLoadConstraints(QString filePath)
{
    return storeCall(
        "assemblyLoadConstraints",
        [&](AssemblyMvpStore& store, QString* message) { return store.LoadFromFile(filePath, message); }, filePath);
}

bool PythonCommandManager::assemblySaveProjectSidecar(QString projectPathOverride)
{
    // The override is applied before the store call so the sidecar operation sees it. This slot
    // never restores the previous path, so later calls keep seeing the override.
    applyProjectOverride(projectPathOverride);
    return storeCall(
        "assemblySaveProjectSidecar",
        [&](AssemblyMvpStore& store, QString* message) { return store.SaveProjectSidecar(message); },
        projectPathOverride);
}

bool PythonCommandManager::assemblySyncProjectSidecar(QString projectPathOverride)
{
    applyProjectOverride(projectPathOverride);
    return storeCall(
        "assemblySyncProjectSidecar",
        [&](AssemblyMvpStore& store, QString* message) { return store.SyncProjectSidecar(message); },
        projectPathOverride);
}

bool PythonCommandManager::assemblyLoadProjectSidecar(QString projectPathOverride)
{
    applyProjectOverride(projectPathOverride);
    return storeCall(
        "assemblyLoadProjectSidecar",
        [&](AssemblyMvpStore& store, QString* message) { return store.LoadProjectSidecar(message); },
        projectPathOverride);
}

bool PythonCommandManager::assemblyAutoLoadProjectSidecar(QString projectPathOverride)
{
    applyProjectOverride(projectPathOverride);
    return storeCall(
        "assemblyAutoLoadProjectSidecar",
        [&](AssemblyMvpStore& store, QString* message) { return store.AutoLoadProjectSidecar(message); },
        projectPathOverride);
}

// From here through assemblySetAutoSolveEnabled, the queries and setters go straight to the store
// without a log line.
int PythonCommandManager::assemblyConstraintCount() const { return GetAssemblyMvpStore().ConstraintCount(); }

QString PythonCommandManager::assemblyConstraintSummary() const { return GetAssemblyMvpStore().ConstraintSummary(); }

QString PythonCommandManager::assemblyValidateConstraints() const
{
    return GetAssemblyMvpStore().ValidateConstraints();
}

// Clearing reports nothing back to the script, unlike the logged removal slots.
void PythonCommandManager::assemblyClearConstraints() { GetAssemblyMvpStore().ClearConstraints(); }

bool PythonCommandManager::assemblyAutoSolveEnabled() const { return GetAssemblyMvpStore().IsAutoSolveEnabled(); }

void PythonCommandManager::assemblySetAutoSolveEnabled(bool enabled)
{
    GetAssemblyMvpStore().SetAutoSolveEnabled(enabled);
}

QVariantList PythonCommandManager::getAssemblyConstraints() const
{
    QVariantList records;
    // One map is built per constraint by assemblyConstraintToVariantMap, in the order the store's
    // Constraints() yields them.
    for (const AssemblyMvpConstraint& constraint : GetAssemblyMvpStore().Constraints())
        records.append(assemblyConstraintToVariantMap(constraint));
    return records;
}

QVariantList PythonCommandManager::getAssemblyTreeSnapshot() const
{
    QVariantList nodes;
    // Only the roots are walked here, and they come from AssemblyTreeMgr rather than the panel's
    // OvraAssemblyTreeMgr; any nesting in the snapshot comes from assemblyNodeToVariantMap.
    for (const AssemblyTreeNode& root : AssemblyTreeMgr::GetInstance().GetRoots())
        nodes.append(assemblyNodeToVariantMap(root));
    return nodes;
}

QString PythonCommandManager::assemblyRememberedConstraintFile() const
{
    // An absent key yields an empty string, which the quick slots treat as no remembered path.
    return MakeProductSettings()->value(kRememberedFileKey, QString()).toString();
}

void PythonCommandManager::assemblySetRememberedConstraintFile(QString filePath)
{
    MakeProductSettings()->setValue(kRememberedFileKey, filePath);
}

bool PythonCommandManager::assemblyQuickSaveConstraints(QString rememberedPath)
{
    const QString trimmed = rememberedPath.trimmed();
    // An explicit argument wins over the remembered path: " a.json " becomes "a.json". An empty or
    // blank argument falls back to the setting.
    const QString path = trimmed.isEmpty() ? assemblyRememberedConstraintFile() : trimmed;
    if (path.isEmpty()) {
        qDebug() << "[PyCmd] assemblyQuickSaveConstraints: no remembered path";
        return false;
    }
    // The path is remembered before the save runs, so it becomes the new default even when
    // assemblySaveConstraints then fails.
    assemblySetRememberedConstraintFile(path);
    return assemblySaveConstraints(path);
}

bool PythonCommandManager::assemblyQuickLoadConstraints(QString rememberedPath)
{
    const QString trimmed = rememberedPath.trimmed();
    // The choice is the same as in the quick save: the argument first, then the remembered path.
    const QString path = trimmed.isEmpty() ? assemblyRememberedConstraintFile() : trimmed;
    if (path.isEmpty()) {
        qDebug() << "[PyCmd] assemblyQuickLoadConstraints: no remembered path";
        return false;
    }
    // The path is remembered ahead of the load, so a failing load still replaces the stored
    // default.
    assemblySetRememberedConstraintFile(path);
    return assemblyLoadConstraints(path);
}

bool PythonCommandManager::assemblyCreateAssemblyFromSelection(QString displayName)
{
    // The panel slots talk to the tree manager directly; the constraint store and its undo history
    // are not involved.
    OvraAssemblyTreeMgr* tree = treeManager("assemblyCreateAssemblyFromSelection");
    if (tree == nullptr)
        return false;
    QString message;
    const bool result = tree->CreateAssemblyFromSelection(displayName, &message);
    return logged("assemblyCreateAssemblyFromSelection", result, message, displayName);
}

bool PythonCommandManager::assemblyCreateEmptyAssembly(QString displayName)
{
    OvraAssemblyTreeMgr* tree = treeManager("assemblyCreateEmptyAssembly");
    if (tree == nullptr)
        return false;
    QString message;
    const bool result = tree->CreateEmptyAssembly(displayName, &message);
    return logged("assemblyCreateEmptyAssembly", result, message, displayName);
}

bool PythonCommandManager::assemblyMoveSelectionToAssembly(QString targetAssemblyId)
{
    OvraAssemblyTreeMgr* tree = treeManager("assemblyMoveSelectionToAssembly");
    if (tree == nullptr)
        return false;
    QString message;
    const bool result = tree->MoveSelectionToAssembly(targetAssemblyId, &message);
    return logged("assemblyMoveSelectionToAssembly", result, message, targetAssemblyId);
}

bool PythonCommandManager::assemblyResetTreeFromCurrentDocument()
{
    OvraAssemblyTreeMgr* tree = treeManager("assemblyResetTreeFromCurrentDocument");
    if (tree == nullptr)
        return false;
    // ResetFromCurrentDocument returns nothing, so true here only means a tree manager existed.
    tree->ResetFromCurrentDocument();
    return true;
}

bool PythonCommandManager::assemblyClearTreeSelection()
{
    OvraAssemblyTreeMgr* tree = treeManager("assemblyClearTreeSelection");
    if (tree == nullptr)
        return false;
    // The manager can exist without a widget, which is a second way to fail before the selection
    // is touched.
    QTreeWidget* widget = tree->GetTreeWidget();
    if (widget == nullptr) {
        qDebug() << "[PyCmd] assemblyClearTreeSelection: no tree widget";
        return false;
    }
    widget->clearSelection();
    return true;
}

bool PythonCommandManager::assemblyOpenConstraintWindow()
{
    // The dialog is a window: without a widget application there is nothing to open it in.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    // This lookup happens after the application check, so a process without a widget application
    // returns false without a log line.
    OvraAssemblyTreeMgr* tree = treeManager("assemblyOpenConstraintWindow");
    if (tree == nullptr)
        return false;
    // The slot is called by name through the meta-object, and DirectConnection runs it
    // synchronously in this thread. invokeMethod returns false when the object has no such
    // invokable member.
    const bool invoked = QMetaObject::invokeMethod(tree, "m_Slot_OpenConstraintWindow", Qt::DirectConnection);
    // Pending events, such as those of a newly shown dialog, are handled before the slot returns.
    QCoreApplication::processEvents();
    qDebug() << "[PyCmd] assemblyOpenConstraintWindow:" << invoked;
    return invoked;
}

bool PythonCommandManager::assemblyConstraintWindowVisible() const
{
    // Without a widget application no dialog can exist, so the answer is false.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    // Pending show and hide events are handled first, so a window opened just before this call is
    // counted.
    QCoreApplication::processEvents();
    for (QWidget* widget : QApplication::allWidgets()) {
        // The match is by class name through inherits(), so a subclass of AssemblyMvpDialog counts
        // too; the first visible one ends the scan.
        if (widget->inherits("AssemblyMvpDialog") && widget->isVisible())
            return true;
    }
    return false;
}
