// The assembly actions ("assembly_mvp." and "assembly_tree."): the process-wide constraint
// store and the assembly tree, through the scripting object. The constraint-adding methods work
// on the selection, so the frame makes the named "shapes" the selection for the length of the
// action and puts the caller's selection back on every way out.
#include "TirvelAutomationService.h"

#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "TirvelActionResult.h"
#include "TirvelAssemblyParameters.h"

using AssemblyAction = TirvelAssembly::Action;

namespace {

// Puts the selection taken at the start back, once, when the action replaced it: before each
// failure is built and at the end of a row, and on an exception's way out.
class SelectionRestore
{
public:
    // The caller's selection is captured at construction, so the object must be made before the
    // action replaces the selection.
    SelectionRestore(PythonCommandManager& cad) : m_cad(cad), m_previous(cad.getSelectedShapeNames()) {}
    // The destructor covers any way out that did not call restore, such as an exception from the
    // scripting object.
    ~SelectionRestore() { restore(); }
    // Copying is deleted so that no second object can restore the same selection through the
    // shared reference.
    SelectionRestore(const SelectionRestore&) = delete;
    SelectionRestore& operator=(const SelectionRestore&) = delete;

    // Must be called before the selection is replaced, so that a replacement which fails partway
    // still restores.
    void markReplaced() { m_replaced = true; }
    void restore()
    {
        // Clearing the flag makes every later call, the destructor's included, a no-op until
        // markReplaced is called again.
        if (!m_replaced)
            return;
        m_replaced = false;
        // An empty earlier selection is restored by clearing, rather than by selecting an empty
        // list of names.
        if (m_previous.isEmpty())
            m_cad.clearSelection();
        else
            m_cad.selectShapeNames(m_previous, true);
    }

private:
    PythonCommandManager& m_cad;
    const QStringList m_previous;
    bool m_replaced = false;
};

// Adds the tree's root list and its length, for example root_count 0 for an empty list.
void addSnapshot(PythonCommandManager& cad, QVariantMap& data)
{
    const QVariantList roots = cad.getAssemblyTreeSnapshot();
    data.insert(QStringLiteral("roots"), roots);
    data.insert(QStringLiteral("root_count"), static_cast<qint64>(roots.size()));
}

// A tree edit, then the tree as it is after a successful one.
bool withSnapshot(PythonCommandManager& cad, bool result, QVariantMap& data)
{
    // A failed edit adds no snapshot; failures are reported through failureResult, which does not
    // use data.
    if (result)
        addSnapshot(cad, data);
    return result;
}

// Puts the constraint count and the full constraint list side by side in the result.
void addConstraintList(PythonCommandManager& cad, QVariantMap& data)
{
    data.insert(QStringLiteral("constraint_count"), cad.assemblyConstraintCount());
    data.insert(QStringLiteral("constraints"), cad.getAssemblyConstraints());
}

} // namespace

// The steps run in order: read the arguments, select the named shapes, check the row and refusal,
// run the action, restore the selection, then add the common result keys. A failure to resolve the
// shapes is reported before an unknown action or a refusal.
QVariantMap TirvelAutomationService::runAssembly(const QString& action, const QVariantMap& args)
{
    PythonCommandManager& cad = *m_commandManager;
    TirvelAssembly::Parameters p;
    const QString refusal = TirvelAssembly::read(action, args, p);

    // The guard is built before any selection step, so it records the caller's selection as it
    // was.
    SelectionRestore selection(cad);
    // Only an action that names shapes touches the selection; with none, restore stays a no-op.
    if (!p.shapes.isEmpty()) {
        // The selection step clears the selection before it resolves the names: a failure
        // here must still give the caller's selection back.
        selection.markReplaced();
        if (!cad.selectShapeNames(p.shapes, true)) {
            selection.restore();
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Failed to resolve one or more assembly target shapes."));
        }
    }
    if (!p.row) {
        selection.restore();
        return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"),
                             QStringLiteral("Assembly action is not implemented."));
    }
    if (!refusal.isEmpty()) {
        selection.restore();
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);
    }

    QVariantMap data;
    bool outcome = true;
    // The ids are wrapped once as a QVariant for the several data entries that echo them.
    const QVariant ids = p.constraintIds;
    // outcome starts true, so cases that only read or report, and ClearConstraints, succeed unless
    // an earlier check returned.
    switch (p.row->action) {
    case AssemblyAction::TreeGetSnapshot:
        addSnapshot(cad, data);
        break;
    case AssemblyAction::TreeResetFromDocument:
        outcome = withSnapshot(cad, cad.assemblyResetTreeFromCurrentDocument(), data);
        break;
    case AssemblyAction::TreeClearSelection:
        // Unlike the other tree edits, clearing the tree selection adds no snapshot.
        outcome = cad.assemblyClearTreeSelection();
        break;
    case AssemblyAction::TreeCreateFromSelection:
        data.insert(QStringLiteral("display_name"), p.displayName);
        outcome = withSnapshot(cad, cad.assemblyCreateAssemblyFromSelection(p.displayName), data);
        break;
    case AssemblyAction::TreeCreateEmpty:
        data.insert(QStringLiteral("display_name"), p.displayName);
        outcome = withSnapshot(cad, cad.assemblyCreateEmptyAssembly(p.displayName), data);
        break;
    case AssemblyAction::TreeMoveSelection:
        data.insert(QStringLiteral("target_assembly_id"), p.targetAssemblyId);
        outcome = withSnapshot(cad, cad.assemblyMoveSelectionToAssembly(p.targetAssemblyId), data);
        break;
    case AssemblyAction::AddFix:
        outcome = cad.assemblyAddFixFromSelection();
        break;
    case AssemblyAction::AddFixes:
        outcome = cad.assemblyAddFixesFromSelection();
        break;
    case AssemblyAction::AddCoincident:
        outcome = cad.assemblyAddCoincidentFromSelection();
        break;
    case AssemblyAction::AddConcentric:
        outcome = cad.assemblyAddConcentricFromSelection();
        break;
    case AssemblyAction::AddDistance:
        outcome = cad.assemblyAddDistanceFromSelection(p.distance);
        data.insert(QStringLiteral("distance"), p.distance);
        break;
    case AssemblyAction::AddAngle:
        outcome = cad.assemblyAddAngleFromSelection(p.angleDeg);
        data.insert(QStringLiteral("angle_deg"), p.angleDeg);
        break;
    case AssemblyAction::AddParallel:
        outcome = cad.assemblyAddParallelFromSelection();
        break;
    case AssemblyAction::RemoveConstraint:
        outcome = cad.assemblyRemoveConstraint(p.constraintId);
        data.insert(QStringLiteral("constraint_id"), p.constraintId);
        break;
    case AssemblyAction::RemoveConstraints:
        outcome = cad.assemblyRemoveConstraints(p.constraintIds);
        data.insert(QStringLiteral("constraint_ids"), ids);
        break;
    case AssemblyAction::EnableConstraint:
    case AssemblyAction::DisableConstraint: {
        // One case serves both rows; the flag comes from which of the two rows matched.
        const bool enabled = p.row->action == AssemblyAction::EnableConstraint;
        outcome = cad.assemblySetConstraintEnabled(p.constraintId, enabled);
        data.insert(QStringLiteral("constraint_id"), p.constraintId);
        data.insert(QStringLiteral("enabled"), enabled);
        break;
    }
    case AssemblyAction::EnableConstraints:
    case AssemblyAction::DisableConstraints: {
        const bool enabled = p.row->action == AssemblyAction::EnableConstraints;
        outcome = cad.assemblySetConstraintsEnabled(p.constraintIds, enabled);
        data.insert(QStringLiteral("constraint_ids"), ids);
        data.insert(QStringLiteral("enabled"), enabled);
        break;
    }
    case AssemblyAction::RefreshFixAnchors:
        outcome = cad.assemblyRefreshFixAnchors(p.constraintIds);
        // With no ids given, constraint_ids is left out of the result.
        if (!p.constraintIds.isEmpty())
            data.insert(QStringLiteral("constraint_ids"), ids);
        break;
    case AssemblyAction::UpdateConstraintValue:
        outcome = cad.assemblyUpdateConstraintValue(p.constraintId, p.value);
        data.insert(QStringLiteral("constraint_id"), p.constraintId);
        data.insert(QStringLiteral("value"), p.value);
        break;
    case AssemblyAction::UpdateConstraintAxis:
        outcome = cad.assemblyUpdateConstraintAxis(p.constraintId, p.axisHint);
        data.insert(QStringLiteral("constraint_id"), p.constraintId);
        data.insert(QStringLiteral("axis_hint"), p.axisHint);
        break;
    case AssemblyAction::UndoConstraintChange:
        outcome = cad.assemblyUndoConstraintChange();
        break;
    case AssemblyAction::RedoConstraintChange:
        outcome = cad.assemblyRedoConstraintChange();
        break;
    case AssemblyAction::ClearConstraints:
        cad.assemblyClearConstraints();
        break;
    case AssemblyAction::GetAutoSolve:
        data.insert(QStringLiteral("enabled"), cad.assemblyAutoSolveEnabled());
        break;
    case AssemblyAction::SetAutoSolve:
        cad.assemblySetAutoSolveEnabled(p.enabled);
        // What the store holds now, not what was asked.
        data.insert(QStringLiteral("enabled"), cad.assemblyAutoSolveEnabled());
        break;
    case AssemblyAction::Solve:
        outcome = cad.assemblySolve();
        break;
    case AssemblyAction::Validate:
        data.insert(QStringLiteral("report"), cad.assemblyValidateConstraints());
        break;
    case AssemblyAction::Summary:
        data.insert(QStringLiteral("summary"), cad.assemblyConstraintSummary());
        addConstraintList(cad, data);
        break;
    case AssemblyAction::GetConstraintCount:
        data.insert(QStringLiteral("constraint_count"), cad.assemblyConstraintCount());
        break;
    case AssemblyAction::ListConstraints:
        addConstraintList(cad, data);
        break;
    case AssemblyAction::GetConstraint: {
        // Searches the listed constraints by their "id" text, and the first match wins. A missing
        // id restores the selection and fails with INVALID_ARGUMENT.
        const QVariantList constraints = cad.getAssemblyConstraints();
        QVariantMap found;
        bool matched = false;
        for (const QVariant& entry : constraints) {
            const QVariantMap constraint = entry.toMap();
            if (constraint.value(QStringLiteral("id")).toString() == p.constraintId) {
                found = constraint;
                matched = true;
                break;
            }
        }
        if (!matched) {
            selection.restore();
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Constraint id was not found."));
        }
        data.insert(QStringLiteral("constraint_id"), p.constraintId);
        data.insert(QStringLiteral("constraint"), found);
        data.insert(QStringLiteral("constraints"), constraints);
        // This count is written again after the switch by the same call.
        data.insert(QStringLiteral("constraint_count"), cad.assemblyConstraintCount());
        break;
    }
    case AssemblyAction::SaveConstraints:
    case AssemblyAction::LoadConstraints:
        // The path is remembered whatever the save or load then does.
        cad.assemblySetRememberedConstraintFile(p.filePath);
        // The row decides between save and load after the path has been remembered.
        outcome = p.row->action == AssemblyAction::SaveConstraints ? cad.assemblySaveConstraints(p.filePath)
                                                           : cad.assemblyLoadConstraints(p.filePath);
        data.insert(QStringLiteral("file_path"), p.filePath);
        data.insert(QStringLiteral("remembered_file_path"), cad.assemblyRememberedConstraintFile());
        break;
    case AssemblyAction::SaveProjectSidecar:
    case AssemblyAction::SyncProjectSidecar:
    case AssemblyAction::LoadProjectSidecar:
    case AssemblyAction::AutoLoadProjectSidecar: {
        // An empty override falls back to the trimmed current project path, which can itself be
        // empty.
        const QString path = p.projectPathOverride.isEmpty() ? m_fileManager->getCurrentProjectPath().trimmed()
                                                             : p.projectPathOverride;
        switch (p.row->action) {
        case AssemblyAction::SaveProjectSidecar:
            outcome = cad.assemblySaveProjectSidecar(path);
            break;
        case AssemblyAction::SyncProjectSidecar:
            outcome = cad.assemblySyncProjectSidecar(path);
            break;
        case AssemblyAction::LoadProjectSidecar:
            outcome = cad.assemblyLoadProjectSidecar(path);
            break;
        // The default branch here can only be AutoLoadProjectSidecar, because the outer case lists
        // just these four rows.
        default:
            outcome = cad.assemblyAutoLoadProjectSidecar(path);
            break;
        }
        // The key is named project_path_override even when the path came from the current project,
        // and it is left out when the path is empty.
        if (!path.isEmpty())
            data.insert(QStringLiteral("project_path_override"), path);
        break;
    }
    case AssemblyAction::GetRememberedConstraintFile:
        data.insert(QStringLiteral("remembered_file_path"), cad.assemblyRememberedConstraintFile());
        break;
    case AssemblyAction::SetRememberedConstraintFile:
        cad.assemblySetRememberedConstraintFile(p.filePath);
        data.insert(QStringLiteral("file_path"), p.filePath);
        data.insert(QStringLiteral("remembered_file_path"), cad.assemblyRememberedConstraintFile());
        break;
    case AssemblyAction::QuickSaveConstraints:
    case AssemblyAction::QuickLoadConstraints:
        // Both quick actions use the rememberedPath from the arguments, and the result then
        // reports the store's remembered file.
        outcome = p.row->action == AssemblyAction::QuickSaveConstraints ? cad.assemblyQuickSaveConstraints(p.rememberedPath)
                                                                : cad.assemblyQuickLoadConstraints(p.rememberedPath);
        data.insert(QStringLiteral("remembered_file_path"), cad.assemblyRememberedConstraintFile());
        if (!p.rememberedPath.isEmpty())
            data.insert(QStringLiteral("file_path"), p.rememberedPath);
        break;
    }
    // The selection is restored before the outcome is tested, so success and failure both hand the
    // caller's selection back. The reads below do not depend on the selection.
    selection.restore();

    // Every failed action, tree or MVP, gets this same text.
    if (!outcome)
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Assembly MVP action failed."));

    // Always set last, so it replaces any count a case inserted earlier.
    data.insert(QStringLiteral("constraint_count"), cad.assemblyConstraintCount());
    // Summary is left out because addConstraintList has already added the list for it.
    if (action.startsWith(QLatin1String("assembly_mvp.")) && p.row->action != AssemblyAction::Summary)
        data.insert(QStringLiteral("constraints"), cad.getAssemblyConstraints());
    if (!p.shapes.isEmpty())
        data.insert(QStringLiteral("shape_names"), p.shapes);
    // Any action that does not start with "assembly_tree." gets the MVP message.
    const QString message = action.startsWith(QLatin1String("assembly_tree."))
                                ? QStringLiteral("Assembly tree action completed.")
                                : QStringLiteral("Assembly MVP action completed.");
    return TirvelActionResult::success(action, message, data).toVariantMap();
}
