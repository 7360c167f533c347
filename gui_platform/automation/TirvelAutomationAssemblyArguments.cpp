// The key table of the assembly actions and the reading of their arguments.
#include "TirvelAutomationService.h"

#include "TirvelAssemblyParameters.h"
#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;
using AssemblyAction = TirvelAssembly::Action;
using AssemblyRow = TirvelAssembly::Row;

namespace {

// Each row pairs an assembly action with the exact name a caller sends. findRow, actionNames and
// assemblyArgumentTable all walk this array in order. A new action therefore needs a row here, a
// case in rowKeys if it takes keys, and a case in read if its arguments must be parsed or refused.
const AssemblyRow kAssemblyRows[] = {
    {AssemblyAction::TreeGetSnapshot, "assembly_tree.get_snapshot"},
    {AssemblyAction::TreeResetFromDocument, "assembly_tree.reset_from_document"},
    {AssemblyAction::TreeClearSelection, "assembly_tree.clear_selection"},
    {AssemblyAction::TreeCreateFromSelection, "assembly_tree.create_from_selection"},
    {AssemblyAction::TreeCreateEmpty, "assembly_tree.create_empty"},
    {AssemblyAction::TreeMoveSelection, "assembly_tree.move_selection"},
    {AssemblyAction::AddFix, "assembly_mvp.add_fix"},
    {AssemblyAction::AddFixes, "assembly_mvp.add_fixes"},
    {AssemblyAction::AddCoincident, "assembly_mvp.add_coincident"},
    {AssemblyAction::AddConcentric, "assembly_mvp.add_concentric"},
    {AssemblyAction::AddDistance, "assembly_mvp.add_distance"},
    {AssemblyAction::AddAngle, "assembly_mvp.add_angle"},
    {AssemblyAction::AddParallel, "assembly_mvp.add_parallel"},
    {AssemblyAction::RemoveConstraint, "assembly_mvp.remove_constraint"},
    {AssemblyAction::RemoveConstraints, "assembly_mvp.remove_constraints"},
    {AssemblyAction::EnableConstraint, "assembly_mvp.enable_constraint"},
    {AssemblyAction::EnableConstraints, "assembly_mvp.enable_constraints"},
    {AssemblyAction::DisableConstraint, "assembly_mvp.disable_constraint"},
    {AssemblyAction::DisableConstraints, "assembly_mvp.disable_constraints"},
    {AssemblyAction::RefreshFixAnchors, "assembly_mvp.refresh_fix_anchors"},
    {AssemblyAction::UpdateConstraintValue, "assembly_mvp.update_constraint_value"},
    {AssemblyAction::UpdateConstraintAxis, "assembly_mvp.update_constraint_axis"},
    {AssemblyAction::UndoConstraintChange, "assembly_mvp.undo_constraint_change"},
    {AssemblyAction::RedoConstraintChange, "assembly_mvp.redo_constraint_change"},
    {AssemblyAction::ClearConstraints, "assembly_mvp.clear_constraints"},
    {AssemblyAction::GetAutoSolve, "assembly_mvp.get_auto_solve"},
    {AssemblyAction::SetAutoSolve, "assembly_mvp.set_auto_solve"},
    {AssemblyAction::Solve, "assembly_mvp.solve"},
    {AssemblyAction::Validate, "assembly_mvp.validate"},
    {AssemblyAction::Summary, "assembly_mvp.summary"},
    {AssemblyAction::GetConstraintCount, "assembly_mvp.get_constraint_count"},
    {AssemblyAction::ListConstraints, "assembly_mvp.list_constraints"},
    {AssemblyAction::GetConstraint, "assembly_mvp.get_constraint"},
    {AssemblyAction::SaveConstraints, "assembly_mvp.save_constraints"},
    {AssemblyAction::LoadConstraints, "assembly_mvp.load_constraints"},
    {AssemblyAction::SaveProjectSidecar, "assembly_mvp.save_project_sidecar"},
    {AssemblyAction::SyncProjectSidecar, "assembly_mvp.sync_project_sidecar"},
    {AssemblyAction::LoadProjectSidecar, "assembly_mvp.load_project_sidecar"},
    {AssemblyAction::AutoLoadProjectSidecar, "assembly_mvp.auto_load_project_sidecar"},
    {AssemblyAction::GetRememberedConstraintFile, "assembly_mvp.get_remembered_constraint_file"},
    {AssemblyAction::SetRememberedConstraintFile, "assembly_mvp.set_remembered_constraint_file"},
    {AssemblyAction::QuickSaveConstraints, "assembly_mvp.quick_save_constraints"},
    {AssemblyAction::QuickLoadConstraints, "assembly_mvp.quick_load_constraints"},
};

// The keys an action reads besides "shapes", which every action reads.
std::vector<KeyRule> rowKeys(AssemblyAction action)
{
    // The argument table advertises these keys. Keep them in step with what read consumes for the
    // same action, since the two switches are maintained by hand.
    switch (action) {
    case AssemblyAction::TreeCreateFromSelection:
    case AssemblyAction::TreeCreateEmpty:
        return {string(QStringLiteral("display_name"))};
    case AssemblyAction::TreeMoveSelection:
        return {string(QStringLiteral("target_assembly_id"))};
    case AssemblyAction::AddDistance:
        return {number(QStringLiteral("distance"))};
    case AssemblyAction::AddAngle:
        return {number(QStringLiteral("angle_deg"))};
    case AssemblyAction::RemoveConstraint:
    case AssemblyAction::EnableConstraint:
    case AssemblyAction::DisableConstraint:
    case AssemblyAction::GetConstraint:
        return {string(QStringLiteral("constraint_id"))};
    case AssemblyAction::RemoveConstraints:
    case AssemblyAction::EnableConstraints:
    case AssemblyAction::DisableConstraints:
    case AssemblyAction::RefreshFixAnchors:
        return {stringArray(QStringLiteral("constraint_ids"))};
    case AssemblyAction::UpdateConstraintValue:
        return {string(QStringLiteral("constraint_id")), number(QStringLiteral("value"))};
    case AssemblyAction::UpdateConstraintAxis:
        return {string(QStringLiteral("constraint_id")), integer(QStringLiteral("axis_hint"))};
    case AssemblyAction::SetAutoSolve:
        return {boolean(QStringLiteral("enabled"))};
    case AssemblyAction::SaveConstraints:
    case AssemblyAction::LoadConstraints:
    case AssemblyAction::SetRememberedConstraintFile:
        return {string(QStringLiteral("file_path"))};
    case AssemblyAction::SaveProjectSidecar:
    case AssemblyAction::SyncProjectSidecar:
    case AssemblyAction::LoadProjectSidecar:
    case AssemblyAction::AutoLoadProjectSidecar:
        return {string(QStringLiteral("project_path_override"))};
    case AssemblyAction::QuickSaveConstraints:
    case AssemblyAction::QuickLoadConstraints:
        return {string(QStringLiteral("remembered_path"))};
    // Actions not listed, such as solve or validate, advertise only "shapes".
    default:
        return {};
    }
}

} // namespace

// A linear, case-sensitive scan of the table. The returned pointer points into the static array,
// so it stays valid for the life of the program. A name with different case, such as
// "assembly_mvp.Solve", finds no row and gives nullptr.
const AssemblyRow* TirvelAssembly::findRow(const QString& action)
{
    for (const AssemblyRow& row : kAssemblyRows) {
        if (action == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// Names come back in table order, so the first is "assembly_tree.get_snapshot" and the last is
// "assembly_mvp.quick_load_constraints".
QStringList TirvelAssembly::actionNames()
{
    QStringList names;
    for (const AssemblyRow& row : kAssemblyRows)
        names.append(QLatin1String(row.name));
    return names;
}

// Returns an empty string on success or a refusal message on failure. An unknown action also
// returns an empty string, but leaves parameters.row null, so callers must test row to tell an
// unknown action from an accepted one.
QString TirvelAssembly::read(const QString& action, const QVariantMap& args, Parameters& parameters)
{
    // Resetting first stops a field from an earlier call leaking into this one when a caller
    // reuses the same Parameters.
    parameters = Parameters();
    // Shapes are read before the row lookup, so even an unknown action returns with its shapes
    // filled.
    parameters.shapes = readStringList(args.value(QStringLiteral("shapes")));
    parameters.row = findRow(action);
    if (!parameters.row)
        return QString();

    switch (parameters.row->action) {
    case AssemblyAction::TreeCreateFromSelection:
    case AssemblyAction::TreeCreateEmpty:
        // A display name that reads as empty is refused. The action is not carried on without a
        // name.
        parameters.displayName = readString(args, "display_name");
        if (parameters.displayName.isEmpty())
            return QStringLiteral("display_name is required.");
        break;
    case AssemblyAction::TreeMoveSelection:
        parameters.targetAssemblyId = readString(args, "target_assembly_id");
        if (parameters.targetAssemblyId.isEmpty())
            return QStringLiteral("target_assembly_id is required.");
        break;
    case AssemblyAction::AddDistance:
        // Distance and angle are never refused here. Whatever readNumber yields is passed on to
        // the handler.
        parameters.distance = readNumber(args.value(QStringLiteral("distance")));
        break;
    case AssemblyAction::AddAngle:
        parameters.angleDeg = readNumber(args.value(QStringLiteral("angle_deg")));
        break;
    case AssemblyAction::RemoveConstraint:
    case AssemblyAction::EnableConstraint:
    case AssemblyAction::DisableConstraint:
    case AssemblyAction::GetConstraint:
    // All six id-based actions share this branch and its refusal message. Each of them also gets
    // value and axisHint filled, whether or not it uses them.
    case AssemblyAction::UpdateConstraintValue:
    case AssemblyAction::UpdateConstraintAxis:
        parameters.constraintId = readString(args, "constraint_id");
        if (parameters.constraintId.isEmpty())
            return QStringLiteral("Constraint id is required.");
        parameters.value = readNumber(args.value(QStringLiteral("value")));
        parameters.axisHint = readInteger(args.value(QStringLiteral("axis_hint")));
        break;
    // An empty list is refused for these three actions. RefreshFixAnchors has its own branch below
    // because for it an empty list is allowed.
    case AssemblyAction::RemoveConstraints:
    case AssemblyAction::EnableConstraints:
    case AssemblyAction::DisableConstraints:
        parameters.constraintIds = readStringList(args.value(QStringLiteral("constraint_ids")));
        if (parameters.constraintIds.isEmpty())
            return QStringLiteral("At least one constraint id is required.");
        break;
    case AssemblyAction::RefreshFixAnchors:
        // No ids refreshes every Fix constraint.
        parameters.constraintIds = readStringList(args.value(QStringLiteral("constraint_ids")));
        break;
    case AssemblyAction::SetAutoSolve:
        parameters.enabled = readBoolean(args.value(QStringLiteral("enabled")));
        break;
    case AssemblyAction::SaveConstraints:
    case AssemblyAction::LoadConstraints:
    case AssemblyAction::SetRememberedConstraintFile:
        parameters.filePath = readString(args, "file_path");
        if (parameters.filePath.isEmpty())
            return QStringLiteral("Constraint file path is required.");
        break;
    // The override is optional. An empty string passes through without refusal.
    case AssemblyAction::SaveProjectSidecar:
    case AssemblyAction::SyncProjectSidecar:
    case AssemblyAction::LoadProjectSidecar:
    case AssemblyAction::AutoLoadProjectSidecar:
        parameters.projectPathOverride = readString(args, "project_path_override");
        break;
    // The remembered path is optional too. An empty value is not refused.
    case AssemblyAction::QuickSaveConstraints:
    case AssemblyAction::QuickLoadConstraints:
        parameters.rememberedPath = readString(args, "remembered_path");
        break;
    // The remaining actions need nothing beyond the shapes already read.
    default:
        break;
    }
    return QString();
}

// Built once, on the first call, through a function-local static. Every row starts with "shapes"
// as a string array, followed by the keys from rowKeys. For example, the add_distance row lists
// shapes and then distance.
const Table& TirvelAutomationService::assemblyArgumentTable()
{
    static const Table table = [] {
        Table rows;
        for (const AssemblyRow& row : kAssemblyRows) {
            std::vector<KeyRule> keys{stringArray(QStringLiteral("shapes"))};
            // The range-for keeps the vector returned by rowKeys alive while each key is moved out
            // of it.
            for (KeyRule& key : rowKeys(row.action))
                keys.push_back(std::move(key));
            rows.push_back({QLatin1String(row.name), std::move(keys)});
        }
        return rows;
    }();
    return table;
}

// Only the refusal text is kept and the parsed parameters are discarded. An unknown action
// therefore reads as accepted here.
QString TirvelParameterReaders::assembly(const QString& action, const QVariantMap& args)
{
    TirvelAssembly::Parameters parameters;
    return TirvelAssembly::read(action, args, parameters);
}
