// The transform bodies of the scene, selection and group queries, and the isolate/restore pair
// over the service's visibility snapshot. All answer with the plain builders: no "status".
#include "TransformFrame.h"
#include "TransformQueryParameters.h"

#include "AutomationShapeStatus.h"
#include "OvraGroupDataMgr.h"
#include "PythonCommandManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

namespace {

using namespace TransformShapes;

const QString kInvalid = QStringLiteral("INVALID_ARGUMENT");

// Names, their built records and the count, in the order given.
QVariantMap shapeList(const QStringList& names)
{
    return QVariantMap{{QStringLiteral("shape_names"), names},
                       {QStringLiteral("shape_records"), buildShapeRecords(names)},
                       {QStringLiteral("shape_count"), names.size()}};
}

QVariantMap listShapes(TransformCall& call)
{
    return call.success(QStringLiteral("Shape list retrieved."), shapeList(call.collectAllShapeNames()));
}

QVariantMap listVisibleShapes(TransformCall& call)
{
    return call.success(QStringLiteral("Visible shape list retrieved."),
                        shapeList(visibleShapeNames(call.collectAllShapeNames())));
}

QVariantMap listHiddenShapes(TransformCall& call)
{
    return call.success(QStringLiteral("Hidden shape list retrieved."),
                        shapeList(hiddenShapeNames(call.collectAllShapeNames())));
}

// Empty group names are dropped and the rest sorted case-sensitively.
QVariantMap listGroups(TransformCall& call)
{
    QStringList names;
    for (const std::string& name : OvraGroupDataMgr::GetInstance()->GetGroupNames()) {
        if (!name.empty())
            names.append(QString::fromStdString(name));
    }
    names.sort(Qt::CaseSensitive);
    return call.success(QStringLiteral("Group list retrieved."),
                        QVariantMap{{QStringLiteral("group_names"), names}, {QStringLiteral("group_count"), names.size()}});
}

QVariantMap getGroup(TransformCall& call)
{
    // An empty group name is refused before asking the group manager whether the group exists.
    const QString name = TransformQueryParameters::readGroupQuery(call.args()).groupName;
    if (name.isEmpty())
        return call.failure(kInvalid, QStringLiteral("Group query requires group_name."));
    if (!OvraGroupDataMgr::GetInstance()->IsGroupExist(name.toStdString()))
        return call.failure(QStringLiteral("GROUP_NOT_FOUND"), QStringLiteral("Requested group does not exist."));
    const QStringList members = groupMemberShapeNames(name);
    return call.success(QStringLiteral("Group retrieved."),
                        QVariantMap{{QStringLiteral("group_name"), name},
                                    {QStringLiteral("shape_names"), members},
                                    {QStringLiteral("shape_count"), members.size()}});
}

QVariantMap selectionData(const QStringList& selected)
{
    return QVariantMap{{QStringLiteral("selected_shape_names"), selected},
                       {QStringLiteral("selection_count"), selected.size()}};
}

QVariantMap getSelection(TransformCall& call)
{
    return call.success(QStringLiteral("Shape selection retrieved."), selectionData(call.cad().getSelectedShapeNames()));
}

QVariantMap selectShapes(TransformCall& call)
{
    // An empty name list is refused before the service is asked to select.
    const TransformQueryParameters::Selection selection = TransformQueryParameters::readSelection(call.args());
    if (selection.names.isEmpty())
        return call.failure(kInvalid, QStringLiteral("Shape selection requires one or more shape names."));
    if (!call.cad().selectShapeNames(selection.names, selection.replace))
        return call.failure(kInvalid, QStringLiteral("Failed to resolve one or more selection target shapes."));
    // The selection is read back after the call, so the answer shows what the service now holds
    // next to the requested names and the replace flag.
    QVariantMap data = selectionData(call.cad().getSelectedShapeNames());
    data.insert(QStringLiteral("requested_shape_names"), selection.names);
    data.insert(QStringLiteral("replace"), selection.replace);
    return call.success(QStringLiteral("Shape selection updated."), data);
}

QVariantMap clearSelection(TransformCall& call)
{
    // On success the answer is built from an empty list rather than read back.
    if (!call.cad().clearSelection())
        return call.failure(QStringLiteral("SCRIPT_EXECUTION_FAILED"), QStringLiteral("Failed to clear current selection."));
    return call.success(QStringLiteral("Shape selection cleared."), selectionData(QStringList()));
}

// The visible and hidden ones among the scene names taken at the start of the action.
void addVisibility(QVariantMap& data, const QStringList& sceneNames)
{
    const QStringList visible = visibleShapeNames(sceneNames);
    const QStringList hidden = hiddenShapeNames(sceneNames);
    data.insert(QStringLiteral("visible_shape_names"), visible);
    data.insert(QStringLiteral("visible_count"), visible.size());
    data.insert(QStringLiteral("hidden_shape_names"), hidden);
    data.insert(QStringLiteral("hidden_count"), hidden.size());
}

// The top-level shape with exactly the trimmed name, as the service finds it, from one walk of
// the labels for a whole scene list; whether it is top-level is asked at the call.
class TopLevelShapes
{
public:
    // A name whose shape is not top-level gives a null shape, which the isolate skips.
    TopoDS_Shape find(const QString& name) const
    {
        const TopoDS_Shape shape = m_index.shape(name.trimmed());
        return isTopLevelShape(shape) ? shape : TopoDS_Shape();
    }

private:
    AutomationShapes::ShapeNameIndex m_index;
};

// Headless callers have no tree or viewer to refresh; the manager then only marks the refresh.
void refreshTreeAndViewer()
{
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}

QVariantMap isolateSelection(TransformCall& call)
{
    // The selection is checked first, so an empty selection changes no visibility and leaves the
    // old snapshot intact.
    const QStringList selected = call.cad().getSelectedShapeNames();
    if (selected.isEmpty())
        return call.failure(kInvalid, QStringLiteral("Isolate selection requires one or more selected shapes."));
    const QStringList all = call.collectAllShapeNames();
    if (all.isEmpty())
        return call.failure(QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                            QStringLiteral("No shapes are available for isolate selection."));

    // A second isolate replaces the snapshot with the visibility it finds now.
    QHash<QString, bool>& snapshot = call.visibilitySnapshot();
    snapshot.clear();
    const QSet<QString> keep(selected.cbegin(), selected.cend());
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TopLevelShapes shapes;
    // Each top-level shape records its prior visibility and is then shown only if selected; e.g.
    // scene {A, B, C} with B selected records all three, hides A and C and shows B.
    for (const QString& name : all) {
        const TopoDS_Shape shape = shapes.find(name);
        if (shape.IsNull())
            continue;
        snapshot.insert(name, labels->GetShapeVisibilty(shape));
        labels->SetShapeVisibilty(shape, keep.contains(name));
    }
    // One refresh after all visibility changes rather than one per shape.
    refreshTreeAndViewer();

    QVariantMap data = selectionData(selected);
    // Visibility is reported over the names taken before the isolate, read after the changes.
    addVisibility(data, all);
    return call.success(QStringLiteral("Current selection isolated."), data);
}

QVariantMap restoreVisibilitySnapshot(TransformCall& call)
{
    QHash<QString, bool>& snapshot = call.visibilitySnapshot();
    // An empty snapshot is refused; since a restore clears it, a second restore in a row is
    // refused.
    if (snapshot.isEmpty())
        return call.failure(kInvalid, QStringLiteral("No visibility snapshot is available to restore."));
    QStringList all = call.collectAllShapeNames();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Looked up without the scene's filter: a feature input that the isolate hid looks like a
    // consumed one now, yet it is exactly what the snapshot has to bring back. Shapes deleted
    // or renamed since the isolate are skipped; shapes made since keep theirs.
    const AutomationShapes::ShapeNameIndex index;
    const QSet<QString> listed(all.cbegin(), all.cend());
    bool added = false;
    for (auto entry = snapshot.cbegin(); entry != snapshot.cend(); ++entry) {
        const QString name = entry.key().trimmed();
        const TopoDS_Shape shape = index.shape(name);
        if (shape.IsNull())
            continue;
        labels->SetShapeVisibilty(shape, entry.value());
        // A name the snapshot makes visible but the scene list lacks is appended, so it shows in
        // the visible names.
        if (entry.value() && !listed.contains(name)) {
            all.append(name);
            added = true;
        }
    }
    // Cleared after applying, so the same snapshot is never applied twice.
    snapshot.clear();
    refreshTreeAndViewer();
    // Sorted case-sensitively only when a name was appended; otherwise the list keeps
    // collectAllShapeNames order.
    if (added)
        all.sort(Qt::CaseSensitive);

    QVariantMap data;
    addVisibility(data, all);
    return call.success(QStringLiteral("Visibility snapshot restored."), data);
}

} // namespace

// Maps each full query action name to its body; the static table is built on first use.
const TransformBodyTable& transformSceneQueryBodies()
{
    static const TransformBodyTable table = {
        {"geometry.transform.list_groups", &listGroups},
        {"geometry.transform.get_group", &getGroup},
        {"geometry.transform.list_shapes", &listShapes},
        {"geometry.transform.list_visible_shapes", &listVisibleShapes},
        {"geometry.transform.list_hidden_shapes", &listHiddenShapes},
        {"geometry.transform.select_shapes", &selectShapes},
        {"geometry.transform.get_selection", &getSelection},
        {"geometry.transform.clear_selection", &clearSelection},
        {"geometry.transform.isolate_selection", &isolateSelection},
        {"geometry.transform.restore_visibility_snapshot", &restoreVisibilitySnapshot},
    };
    return table;
}
