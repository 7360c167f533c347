// The handler of every "geometry.transform." action: the two dispatch chains with the target
// prologue and the target check between them, the call's result builders and the shape
// helpers the bodies share.
#include "../TirvelAutomationService.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "TirvelActionResult.h"
#include "TransformArgumentRows.h"
#include "TransformFrame.h"

#include "OvraGroupDataMgr.h"
#include "ShapeLabelMgr.h"

#include <algorithm>
#include <cmath>

namespace {

// get_shape runs after the target prologue but skips the target check, so it still answers when
// the caller passed no target key at all.
const QString kGetShape = QStringLiteral("geometry.transform.get_shape");

// Every family's bodies by full action name, gathered once.
const QHash<QString, TransformBody>& bodiesByName()
{
    // Built once, on first use, by this lambda; C++ guarantees that a function-local static is
    // initialised only once, even with concurrent callers. If two tables list the same name,
    // QHash::insert keeps the entry from the table that comes later in the list below.
    static const QHash<QString, TransformBody> bodies = [] {
        QHash<QString, TransformBody> all;
        for (const TransformBodyTable* table :
             {&transformSceneQueryBodies(), &transformShapeQueryBodies(), &transformCurveEditBodies(),
              &transformHealingBodies(), &transformNurbsEditBodies(), &transformSurfaceBodies(),
              &transformSweepLoftBodies(), &transformPrimitiveEditBodies(), &transformVisibilityBodies(),
              &transformDisplayAttributeBodies(), &transformDeleteRenameGroupBodies(), &transformPatternBodies(),
              &transformSolidFeatureBodies(), &transformRigidBodies()}) {
            // Table names are narrow literals such as "geometry.transform.delete", so they are
            // widened with fromLatin1.
            for (const auto& [name, body] : *table)
                all.insert(QString::fromLatin1(name), body);
        }
        return all;
    }();
    return bodies;
}

} // namespace

// The checks run in order. Actions answered before the prologue run straight away. get_shape runs
// after target resolution but without the target check. Every other action needs at least one
// target key. An action with no body answers NOT_IMPLEMENTED only when it reaches the end of its
// path, so an unknown name sent with no target keys gets INVALID_ARGUMENT instead.
QVariantMap TirvelAutomationService::runTransform(const QString& action, const QVariantMap& args)
{
    // The call reads the four target keys here, before any branch, so even the actions answered
    // before the prologue carry them.
    TransformCall call(*this, action, args);
    const QHash<QString, TransformBody>& bodies = bodiesByName();
    // An action missing from every table gives a null body here, not an error.
    const TransformBody body = bodies.value(action, nullptr);
    const auto notImplemented = [&] {
        return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"),
                             QStringLiteral("Transform action is not implemented."));
    };

    // The first chain and the two equivalence queries read their own arguments.
    if (TransformArgumentRows::answeredBeforePrologue(action))
        return body ? body(call) : notImplemented();

    // Fills call.targets(), which succeed and fail report as the requested names. The early branch
    // above never reaches this, so those bodies see an empty target list.
    call.resolveTargets();
    if (action == kGetShape)
        return body ? body(call) : notImplemented();
    // Tests what the caller passed, not what resolved: references that match nothing pass.
    if (!call.hasTargetArgument())
        return call.noTargetFailure();
    return body ? body(call) : notImplemented();
}

// ---- the call -------------------------------------------------------------------------------------

TransformCall::TransformCall(TirvelAutomationService& service, const QString& action, const QVariantMap& args)
    : m_service(service), m_action(action), m_args(args)
{
    m_shapes = requireStringList(QStringLiteral("shapes"));
    m_shape = requireString(QStringLiteral("shape"));
    m_shapeRefs = requireStringList(QStringLiteral("shape_refs"));
    m_shapeRef = requireString(QStringLiteral("shape_ref"));
}

bool TransformCall::hasTargetArgument() const
{
    // True when any of the four keys is non-empty. For example, a shape_ref of "x" that matches no
    // label still passes here, though resolveTargets left the targets empty; so bodies such as
    // makeGroup check targets() again.
    return !m_shapes.isEmpty() || !m_shape.isEmpty() || !m_shapeRefs.isEmpty() || !m_shapeRef.isEmpty();
}

QString TransformCall::namedTarget() const
{
    // "shape" wins over "shapes": with shape empty and shapes ["A","B"], the answer is "A".
    // References are never consulted, and the name is not trimmed.
    if (!m_shape.isEmpty())
        return m_shape;
    return m_shapes.isEmpty() ? QString() : m_shapes.first();
}

// Precedence is shapes, then shape, then shape_refs, then shape_ref. Once an earlier key yields
// anything, the later keys are ignored.
void TransformCall::resolveTargets()
{
    // Names are used exactly as passed (repeats stay); only without names do references count.
    if (!m_shapes.isEmpty())
        m_targets = m_shapes;
    else if (!m_shape.isEmpty())
        m_targets = QStringList{m_shape};
    else
        m_targets.clear();
    // The name path stops here, so the uniqueTrimmedNames pass below only ever sees names derived
    // from references.
    if (!m_targets.isEmpty())
        return;

    // shape_refs wins over shape_ref, and neither is read when a name was passed.
    const QStringList refs = !m_shapeRefs.isEmpty() ? m_shapeRefs
                             : !m_shapeRef.isEmpty() ? QStringList{m_shapeRef}
                                                     : QStringList();
    for (const QString& ref : refs) {
        const TopoDS_Shape shape = TransformShapes::shapeByShapeRef(ref);
        // A reference that matches no label yields a null shape, which fails this test; so does a
        // hidden feature input. Both are dropped silently.
        if (!TransformShapes::isTopLevelShape(shape))
            continue;
        const QString name = TransformShapes::shapeNameOf(shape);
        // A top-level shape without a name could not be reported, so it is skipped.
        if (!name.isEmpty())
            m_targets.append(name);
    }
    m_targets = AutomationShapes::uniqueTrimmedNames(m_targets);
}

QVariantMap TransformCall::succeed(const QVariantMap& data, const QString& message,
                                   const QStringList& resultNames) const
{
    // Reports the resolved targets as the requested names. resultNames is passed on as given, even
    // when empty.
    return m_service.successGeometryResult(m_action, message, data, m_targets, resultNames);
}

QVariantMap TransformCall::fail(const QString& code, const QString& message, const QStringList& resultNames) const
{
    // An empty resultNames falls back to the targets. With targets ["A","B"], fail(code, message)
    // reports both names as requested and as result names.
    return m_service.failureGeometryResult(m_action, code, message, m_targets,
                                           resultNames.isEmpty() ? m_targets : resultNames);
}

QVariantMap TransformCall::noTargetFailure() const
{
    // Goes through the plain failure builder, so it carries no geometry status, even when
    // references were passed.
    return m_service.failureResult(m_action, QStringLiteral("INVALID_ARGUMENT"),
                                   QStringLiteral("Transform action requires at least one shape."));
}

QVariantMap TransformCall::success(const QString& message, const QVariantMap& data) const
{
    // Builds the result directly from TirvelActionResult rather than through the service, and
    // attaches no geometry status or target names. Bodies that create shapes by name, such as the
    // curve edits, answer this way.
    return TirvelActionResult::success(m_action, message, data).toVariantMap();
}

QVariantMap TransformCall::failure(const QString& code, const QString& message) const
{
    // Like success, this carries no target names.
    return m_service.failureResult(m_action, code, message);
}

QVariantMap TransformCall::successGeometry(const QString& message, const QVariantMap& data,
                                           const QStringList& requestedNames, const QStringList& resultNames) const
{
    // For bodies whose requested names differ from the resolved targets.
    return m_service.successGeometryResult(m_action, message, data, requestedNames, resultNames);
}

QVariantMap TransformCall::failureGeometry(const QString& code, const QString& message,
                                           const QStringList& requestedNames, const QStringList& resultNames) const
{
    return m_service.failureGeometryResult(m_action, code, message, requestedNames, resultNames);
}

QVariantMap TransformCall::geometryStatus(const QStringList& requestedNames, const QStringList& resultNames) const
{
    return m_service.buildGeometryStatus(requestedNames, resultNames);
}

QString TransformCall::requireString(const QString& key) const
{
    return m_service.requireString(m_args, key);
}

QStringList TransformCall::requireStringList(const QString& key) const
{
    return m_service.requireStringList(m_args, key);
}

PythonCommandManager& TransformCall::cad() const
{
    // Dereferences the service's command manager without a check, so the manager must be set
    // before any body that edits through it runs.
    return *m_service.m_commandManager;
}

QHash<QString, bool>& TransformCall::visibilitySnapshot() const
{
    // Returns the service's own map by reference: anything a body writes here outlives the call
    // and is seen by later calls.
    return m_service.m_visibilitySnapshot;
}

bool TransformCall::restoreSelection(const QStringList& names) const
{
    return m_service.restoreSelection(names);
}

TopoDS_Shape TransformCall::findShapeByExactName(const QString& name) const
{
    return m_service.findShapeByExactName(name);
}

QStringList TransformCall::collectAllShapeNames() const
{
    return m_service.collectAllShapeNames();
}

// ---- shared shape helpers -------------------------------------------------------------------------

namespace TransformShapes {

QString shapeNameOf(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return QString();
    // Names come back trimmed, so a stored " A " reads as "A". groupMemberShapeNames below does
    // not trim.
    return QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeName(&shape)).trimmed();
}

QString shapeRefOf(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return QString();
    // The reference is the label's entry text, the same form that findLabelByShapeRef matches
    // against.
    return AutomationShapes::labelEntry(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape));
}

bool isTopLevelShape(const TopoDS_Shape& shape)
{
    // Null shapes and hidden feature inputs are not top-level. Both the reference resolution in
    // resolveTargets and DeleteTargets drop them.
    return !shape.IsNull() && !AutomationShapes::isHiddenFeatureInput(shape);
}

QSet<QString> snapshotGroupNames()
{
    QSet<QString> names;
    // Records the group names as they stand before a command; collectNewGroupNames later diffs
    // against this set to find the groups the command made. Empty names are left out on both
    // sides.
    for (const std::string& name : OvraGroupDataMgr::GetInstance()->GetGroupNames()) {
        if (!name.empty())
            names.insert(QString::fromStdString(name));
    }
    return names;
}

namespace {

QVariantMap recordOf(const QString& name, const TopoDS_Shape& shape)
{
    // The record holds the trimmed name, even though the lookup used the name untrimmed.
    QVariantMap record{{QStringLiteral("shape"), name.trimmed()}};
    if (!shape.IsNull()) {
        const QString ref = AutomationShapes::labelEntry(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape));
        // The shape_ref key is left out when the shape was not found or its label has no entry, so
        // callers must treat it as optional.
        if (!ref.isEmpty())
            record.insert(QStringLiteral("shape_ref"), ref);
    }
    return record;
}

} // namespace

QVariantMap buildShapeRecord(const QString& name)
{
    // Looked up as given: a stored name with blanks around it still finds its shape.
    return recordOf(name, AutomationShapes::shapeByName(name));
}

QVariantList buildShapeRecords(const QStringList& names)
{
    // One walk of the labels for the whole list: a lookup per name would walk them per name.
    const AutomationShapes::ShapeNameIndex index;
    QVariantList records;
    records.reserve(names.size());
    for (const QString& name : names)
        records.append(recordOf(name, index.shape(name)));
    return records;
}

QStringList groupMemberShapeNames(const QString& groupName)
{
    QStringList names;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Member names are kept as the label manager returns them, untrimmed. Members without a name
    // are dropped.
    for (const TopoDS_Shape& member : OvraGroupDataMgr::GetInstance()->GetGroupData(groupName.toStdString())) {
        const QString name = QString::fromStdString(labels->GetShapeName(&member));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

namespace {

QStringList namesWithVisibility(const QStringList& names, bool visible)
{
    QStringList kept;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const AutomationShapes::ShapeNameIndex index;
    for (const QString& name : names) {
        const TopoDS_Shape shape = index.shape(name);
        // A name that matches no shape lands in neither list, so hiddenShapeNames and
        // visibleShapeNames together can hold fewer names than the input.
        if (!shape.IsNull() && labels->GetShapeVisibilty(shape) == visible)
            kept.append(name);
    }
    return kept;
}

} // namespace

QStringList hiddenShapeNames(const QStringList& names)
{
    return namesWithVisibility(names, false);
}

QStringList visibleShapeNames(const QStringList& names)
{
    return namesWithVisibility(names, true);
}

QStringList collectNewGroupNames(const QSet<QString>& before)
{
    QStringList added;
    for (const std::string& name : OvraGroupDataMgr::GetInstance()->GetGroupNames()) {
        const QString text = QString::fromStdString(name);
        if (!text.isEmpty() && !before.contains(text))
            added.append(text);
    }
    // Sorted so the order does not depend on the group manager, because makeGroup reports the
    // first entry as group_name.
    added.sort(Qt::CaseSensitive);
    return added;
}

TDF_Label findLabelByShapeRef(const QString& ref)
{
    // Blanks around a reference are ignored. An empty reference matches nothing, without a scan.
    const QString wanted = ref.trimmed();
    if (wanted.isEmpty())
        return TDF_Label();
    // Each call scans every shape label in turn, and the first label whose entry matches wins.
    for (const TDF_Label& label : ShapeLabelMgr::GetInstance()->GetAllShapeLabes()) {
        if (AutomationShapes::labelEntry(label) == wanted)
            return label;
    }
    return TDF_Label();
}

TopoDS_Shape shapeByShapeRef(const QString& ref)
{
    const TDF_Label label = findLabelByShapeRef(ref);
    // An unknown reference gives a null shape, never an error.
    if (label.IsNull())
        return TopoDS_Shape();
    return ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
}

bool isNonZeroVector(double x, double y, double z, double tolerance)
{
    // The comparison is strict: a component exactly equal to the tolerance counts as zero. With a
    // tolerance of 1e-6, the vector (1e-6, 0, 0) is not non-zero.
    return std::abs(x) > tolerance || std::abs(y) > tolerance || std::abs(z) > tolerance;
}

} // namespace TransformShapes
