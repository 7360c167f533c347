// The transform bodies of delete, rename and group. Delete goes through the process-wide
// command manager (the main window's undo stack), rename straight to the label, make-group
// through the scripting object's named command.
#include "TransformFrame.h"

#include "AutomationShapeStatus.h"
#include "DeleteFacesCommand.h"
#include "OvraCommandManager.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelActionResult.h"
#include "TransformCommandParameters.h"

#include <memory>
#include <vector>

namespace {

const QString kShapeNotFound = QStringLiteral("SHAPE_NOT_FOUND");
const QString kScriptFailed = QStringLiteral("SCRIPT_EXECUTION_FAILED");

// The shapes to delete, each document shape once (recognised by its reference), in the order
// they were named.
struct DeleteTargets
{
    // shapes, names and refs are index-aligned: entry i of each describes the same document shape,
    // and the verification loop relies on this.
    std::vector<TopoDS_Shape> shapes;
    QStringList names;
    QStringList refs;
    // Holds the references already added, so a shape named twice, or both named and referenced, is
    // deleted once.
    QSet<QString> takenRefs;

    void add(const TopoDS_Shape& shape)
    {
        if (!TransformShapes::isTopLevelShape(shape))
            return;
        const QString name = TransformShapes::shapeNameOf(shape);
        const QString ref = TransformShapes::shapeRefOf(shape);
        // A shape without a name or a reference is skipped, since it could be neither reported nor
        // verified.
        if (name.isEmpty() || ref.isEmpty() || takenRefs.contains(ref))
            return;
        takenRefs.insert(ref);
        shapes.push_back(shape);
        names.append(name);
        refs.append(ref);
    }
};

QVariantMap deleteShapes(TransformCall& call)
{
    // Taken before anything is deleted. A target whose name is not in this snapshot is neither
    // reported as deleted nor verified.
    const QSet<QString> before = AutomationShapes::snapshotShapeNames();
    // References are gathered first, so their shapes come first in the reported order. shape_refs
    // wins over shape_ref.
    const QStringList refs = !call.shapeRefsArgument().isEmpty()
                                 ? AutomationShapes::uniqueTrimmedNames(call.shapeRefsArgument())
                             : !call.shapeRefArgument().isEmpty() ? QStringList{call.shapeRefArgument()}
                                                                  : QStringList();
    DeleteTargets targets;
    // A reference that matches nothing, or a consumed feature input, is skipped: references
    // are what list queries handed out, and the shape may be gone since.
    for (const QString& ref : refs)
        targets.add(TransformShapes::shapeByShapeRef(ref));

    // Answers true whenever the name resolves, even when add skipped the shape as a repeat or a
    // hidden input.
    const auto takeByName = [&](const QString& name) {
        const TopoDS_Shape shape = call.findShapeByExactName(name);
        if (shape.IsNull())
            return false;
        targets.add(shape);
        return true;
    };
    const QString namesMissing = QStringLiteral("Delete transform requires exact top-level shape names or shape_refs.");
    // One unknown name aborts the whole delete before anything is removed. The failure lists the
    // targets gathered up to that point.
    for (const QString& name : call.shapesArgument()) {
        if (!takeByName(name))
            return call.fail(kShapeNotFound, namesMissing, targets.names);
    }
    const QString single = call.shapeArgument();
    // The single name is skipped when a shape already gathered carries it, judged by the trimmed
    // name recorded in targets.
    if (!single.isEmpty() && !targets.names.contains(single) && !takeByName(single))
        return call.fail(kShapeNotFound, namesMissing, targets.names);
    if (targets.shapes.empty())
        return call.fail(kShapeNotFound, QStringLiteral("Delete transform requires an existing top-level shape or shape_ref."));

    QString reason;
    // When it refuses, creation may fill reason; an empty reason falls back to the generic failure
    // text.
    std::unique_ptr<IUICommand> command(CreateDeleteCommandForShapes(targets.shapes, &reason));
    if (!command)
        return call.fail(kScriptFailed, reason.isEmpty() ? QStringLiteral("Delete transform failed.") : reason,
                         targets.names);
    command->SetRefreshTreeAfterExecute(true);
    // The manager owns the command from here on, whatever it answers.
    if (OvraCommandManager::GetInstance()->ExecuteCommand(command.release()) != 0)
        return call.fail(kScriptFailed, QStringLiteral("Delete transform failed."), targets.names);

    // Verified by reference, not by name: another shape that happens to bear a deleted name
    // does not make a good delete look failed.
    QStringList deleted;
    QStringList leftBehind;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (qsizetype i = 0; i < targets.names.size(); ++i) {
        if (!before.contains(targets.names[i]))
            continue;
        deleted.append(targets.names[i]);
        const TDF_Label label = TransformShapes::findLabelByShapeRef(targets.refs[i]);
        // A target counts as left behind only while its original label still resolves to a
        // non-null shape. A label that is gone, or one that now holds a null shape, means the
        // shape was deleted.
        if (!label.IsNull() && !labels->GetShapeByLabel(label).IsNull())
            leftBehind.append(targets.names[i]);
    }
    if (!leftBehind.isEmpty())
        return call.fail(QStringLiteral("DELETE_VERIFICATION_FAILED"),
                         QStringLiteral("Delete transform left document shapes behind."), leftBehind);

    const QVariantMap data{
        {QStringLiteral("source_shape_names"), targets.names},
        {QStringLiteral("source_shape_refs"), targets.refs},
        {QStringLiteral("deleted_shape_names"), deleted},
        {QStringLiteral("deleted_shape_refs"), targets.refs},
    };
    // The deleted names are the result names, so a target missing from the snapshot is left out of
    // them.
    return call.succeed(data, QStringLiteral("Delete transform completed."), deleted);
}

QVariantMap renameShape(TransformCall& call)
{
    TransformCommandParameters::Reading reading;
    TransformCommandParameters::readRename(call.action(), call.args(), reading);
    // The old name comes from the call's "shape" argument. reading.refusal holds the text that
    // readRename set for the first of shape and new_name that is missing.
    const QString oldName = call.shapeArgument();
    if (oldName.isEmpty())
        return call.fail(QStringLiteral("INVALID_ARGUMENT"), reading.refusal);
    const QString newName = reading.text("new_name");
    if (newName.isEmpty())
        return call.fail(QStringLiteral("INVALID_ARGUMENT"), reading.refusal, {oldName});
    // A failure reports both the old and the new name as result names.
    if (!call.cad().renameShape(oldName, newName))
        return call.fail(kScriptFailed, QStringLiteral("Rename-shape transform failed."), {oldName, newName});
    const QVariantMap data{
        {QStringLiteral("old_name"), oldName},
        {QStringLiteral("new_name"), newName},
        {QStringLiteral("shape"), newName},
    };
    return call.succeed(data, QStringLiteral("Rename-shape transform completed."), {newName});
}

QVariantMap makeGroup(TransformCall& call)
{
    // The snapshot is taken before the command runs, so the new group can be told apart from
    // existing ones.
    const QSet<QString> before = TransformShapes::snapshotGroupNames();
    // The target check passes on references alone, so when none of them resolved, this answers
    // with the same no-target failure.
    if (call.targets().isEmpty())
        return call.noTargetFailure();
    if (!call.cad().executeCommand(QStringLiteral("MakeGroup"), {{QStringLiteral("shapes"), call.targets()}}))
        return call.failure(kScriptFailed, QStringLiteral("MakeGroup transform failed."));
    // More than one new group may appear. All are listed, and the first in sorted order becomes
    // group_name.
    const QStringList added = TransformShapes::collectNewGroupNames(before);
    if (added.isEmpty())
        return call.failure(kScriptFailed, QStringLiteral("MakeGroup completed but no new group was recorded."));
    const QVariantMap data{
        {QStringLiteral("group_name"), added.first()},
        {QStringLiteral("group_names"), added},
        {QStringLiteral("shape_names"), call.targets()},
        {QStringLiteral("shape_count"), static_cast<qlonglong>(call.targets().size())},
    };
    // A plain success, with no geometry status attached.
    return call.success(QStringLiteral("MakeGroup transform completed."), data);
}

} // namespace

const TransformBodyTable& transformDeleteRenameGroupBodies()
{
    static const TransformBodyTable table = {
        {"geometry.transform.delete", &deleteShapes},
        {"geometry.transform.rename_shape", &renameShape},
        {"geometry.transform.make_group", &makeGroup},
    };
    return table;
}
