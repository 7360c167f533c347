// The key table of the assembly actions and the reading of their arguments.
#include "TirvelAutomationService.h"

#include "TirvelAssemblyParameters.h"
#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;
using TirvelAssembly::Action;
using TirvelAssembly::Row;

namespace {

const Row kRows[] = {
    {Action::TreeGetSnapshot, "assembly_tree.get_snapshot"},
    {Action::TreeResetFromDocument, "assembly_tree.reset_from_document"},
    {Action::TreeClearSelection, "assembly_tree.clear_selection"},
    {Action::TreeCreateFromSelection, "assembly_tree.create_from_selection"},
    {Action::TreeCreateEmpty, "assembly_tree.create_empty"},
    {Action::TreeMoveSelection, "assembly_tree.move_selection"},
    {Action::AddFix, "assembly_mvp.add_fix"},
    {Action::AddFixes, "assembly_mvp.add_fixes"},
    {Action::AddCoincident, "assembly_mvp.add_coincident"},
    {Action::AddConcentric, "assembly_mvp.add_concentric"},
    {Action::AddDistance, "assembly_mvp.add_distance"},
    {Action::AddAngle, "assembly_mvp.add_angle"},
    {Action::AddParallel, "assembly_mvp.add_parallel"},
    {Action::RemoveConstraint, "assembly_mvp.remove_constraint"},
    {Action::RemoveConstraints, "assembly_mvp.remove_constraints"},
    {Action::EnableConstraint, "assembly_mvp.enable_constraint"},
    {Action::EnableConstraints, "assembly_mvp.enable_constraints"},
    {Action::DisableConstraint, "assembly_mvp.disable_constraint"},
    {Action::DisableConstraints, "assembly_mvp.disable_constraints"},
    {Action::RefreshFixAnchors, "assembly_mvp.refresh_fix_anchors"},
    {Action::UpdateConstraintValue, "assembly_mvp.update_constraint_value"},
    {Action::UpdateConstraintAxis, "assembly_mvp.update_constraint_axis"},
    {Action::UndoConstraintChange, "assembly_mvp.undo_constraint_change"},
    {Action::RedoConstraintChange, "assembly_mvp.redo_constraint_change"},
    {Action::ClearConstraints, "assembly_mvp.clear_constraints"},
    {Action::GetAutoSolve, "assembly_mvp.get_auto_solve"},
    {Action::SetAutoSolve, "assembly_mvp.set_auto_solve"},
    {Action::Solve, "assembly_mvp.solve"},
    {Action::Validate, "assembly_mvp.validate"},
    {Action::Summary, "assembly_mvp.summary"},
    {Action::GetConstraintCount, "assembly_mvp.get_constraint_count"},
    {Action::ListConstraints, "assembly_mvp.list_constraints"},
    {Action::GetConstraint, "assembly_mvp.get_constraint"},
    {Action::SaveConstraints, "assembly_mvp.save_constraints"},
    {Action::LoadConstraints, "assembly_mvp.load_constraints"},
    {Action::SaveProjectSidecar, "assembly_mvp.save_project_sidecar"},
    {Action::SyncProjectSidecar, "assembly_mvp.sync_project_sidecar"},
    {Action::LoadProjectSidecar, "assembly_mvp.load_project_sidecar"},
    {Action::AutoLoadProjectSidecar, "assembly_mvp.auto_load_project_sidecar"},
    {Action::GetRememberedConstraintFile, "assembly_mvp.get_remembered_constraint_file"},
    {Action::SetRememberedConstraintFile, "assembly_mvp.set_remembered_constraint_file"},
    {Action::QuickSaveConstraints, "assembly_mvp.quick_save_constraints"},
    {Action::QuickLoadConstraints, "assembly_mvp.quick_load_constraints"},
};

// The keys an action reads besides "shapes", which every action reads.
std::vector<KeyRule> rowKeys(Action action)
{
    switch (action) {
    case Action::TreeCreateFromSelection:
    case Action::TreeCreateEmpty:
        return {string(QStringLiteral("display_name"))};
    case Action::TreeMoveSelection:
        return {string(QStringLiteral("target_assembly_id"))};
    case Action::AddDistance:
        return {number(QStringLiteral("distance"))};
    case Action::AddAngle:
        return {number(QStringLiteral("angle_deg"))};
    case Action::RemoveConstraint:
    case Action::EnableConstraint:
    case Action::DisableConstraint:
    case Action::GetConstraint:
        return {string(QStringLiteral("constraint_id"))};
    case Action::RemoveConstraints:
    case Action::EnableConstraints:
    case Action::DisableConstraints:
    case Action::RefreshFixAnchors:
        return {stringArray(QStringLiteral("constraint_ids"))};
    case Action::UpdateConstraintValue:
        return {string(QStringLiteral("constraint_id")), number(QStringLiteral("value"))};
    case Action::UpdateConstraintAxis:
        return {string(QStringLiteral("constraint_id")), integer(QStringLiteral("axis_hint"))};
    case Action::SetAutoSolve:
        return {boolean(QStringLiteral("enabled"))};
    case Action::SaveConstraints:
    case Action::LoadConstraints:
    case Action::SetRememberedConstraintFile:
        return {string(QStringLiteral("file_path"))};
    case Action::SaveProjectSidecar:
    case Action::SyncProjectSidecar:
    case Action::LoadProjectSidecar:
    case Action::AutoLoadProjectSidecar:
        return {string(QStringLiteral("project_path_override"))};
    case Action::QuickSaveConstraints:
    case Action::QuickLoadConstraints:
        return {string(QStringLiteral("remembered_path"))};
    default:
        return {};
    }
}

QString text(const QVariantMap& args, const char* key)
{
    return readString(args.value(QLatin1String(key)));
}

} // namespace

const Row* TirvelAssembly::findRow(const QString& action)
{
    for (const Row& row : kRows) {
        if (action == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

QStringList TirvelAssembly::actionNames()
{
    QStringList names;
    for (const Row& row : kRows)
        names.append(QLatin1String(row.name));
    return names;
}

QString TirvelAssembly::read(const QString& action, const QVariantMap& args, Parameters& parameters)
{
    parameters = Parameters();
    parameters.shapes = readStringList(args.value(QStringLiteral("shapes")));
    parameters.row = findRow(action);
    if (!parameters.row)
        return QString();

    switch (parameters.row->action) {
    case Action::TreeCreateFromSelection:
    case Action::TreeCreateEmpty:
        parameters.displayName = text(args, "display_name");
        if (parameters.displayName.isEmpty())
            return QStringLiteral("display_name is required.");
        break;
    case Action::TreeMoveSelection:
        parameters.targetAssemblyId = text(args, "target_assembly_id");
        if (parameters.targetAssemblyId.isEmpty())
            return QStringLiteral("target_assembly_id is required.");
        break;
    case Action::AddDistance:
        parameters.distance = readNumber(args.value(QStringLiteral("distance")));
        break;
    case Action::AddAngle:
        parameters.angleDeg = readNumber(args.value(QStringLiteral("angle_deg")));
        break;
    case Action::RemoveConstraint:
    case Action::EnableConstraint:
    case Action::DisableConstraint:
    case Action::GetConstraint:
    case Action::UpdateConstraintValue:
    case Action::UpdateConstraintAxis:
        parameters.constraintId = text(args, "constraint_id");
        if (parameters.constraintId.isEmpty())
            return QStringLiteral("Constraint id is required.");
        parameters.value = readNumber(args.value(QStringLiteral("value")));
        parameters.axisHint = readInteger(args.value(QStringLiteral("axis_hint")));
        break;
    case Action::RemoveConstraints:
    case Action::EnableConstraints:
    case Action::DisableConstraints:
        parameters.constraintIds = readStringList(args.value(QStringLiteral("constraint_ids")));
        if (parameters.constraintIds.isEmpty())
            return QStringLiteral("At least one constraint id is required.");
        break;
    case Action::RefreshFixAnchors:
        // No ids refreshes every Fix constraint.
        parameters.constraintIds = readStringList(args.value(QStringLiteral("constraint_ids")));
        break;
    case Action::SetAutoSolve:
        parameters.enabled = readBoolean(args.value(QStringLiteral("enabled")));
        break;
    case Action::SaveConstraints:
    case Action::LoadConstraints:
    case Action::SetRememberedConstraintFile:
        parameters.filePath = text(args, "file_path");
        if (parameters.filePath.isEmpty())
            return QStringLiteral("Constraint file path is required.");
        break;
    case Action::SaveProjectSidecar:
    case Action::SyncProjectSidecar:
    case Action::LoadProjectSidecar:
    case Action::AutoLoadProjectSidecar:
        parameters.projectPathOverride = text(args, "project_path_override");
        break;
    case Action::QuickSaveConstraints:
    case Action::QuickLoadConstraints:
        parameters.rememberedPath = text(args, "remembered_path");
        break;
    default:
        break;
    }
    return QString();
}

const Table& TirvelAutomationService::assemblyArgumentTable()
{
    static const Table table = [] {
        Table rows;
        for (const Row& row : kRows) {
            std::vector<KeyRule> keys{stringArray(QStringLiteral("shapes"))};
            for (KeyRule& key : rowKeys(row.action))
                keys.push_back(std::move(key));
            rows.push_back({QLatin1String(row.name), std::move(keys)});
        }
        return rows;
    }();
    return table;
}

QString TirvelParameterReaders::assembly(const QString& action, const QVariantMap& args)
{
    TirvelAssembly::Parameters parameters;
    return TirvelAssembly::read(action, args, parameters);
}
