// The transform bodies of the shape queries (the full record of one shape, its box, topology
// and faces) and of the shape-equivalence compare with its last report. None changes the
// document; only a compare replaces the scripting object's last report.
#include "TransformFrame.h"
#include "TransformQueryParameters.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"

namespace {

using namespace TransformShapes;

const QString kInvalid = QStringLiteral("INVALID_ARGUMENT");
const QString kNotFound = QStringLiteral("SHAPE_NOT_FOUND");
const QString kFailed = QStringLiteral("SCRIPT_EXECUTION_FAILED");
const QString kBoxFailed = QStringLiteral("Failed to compute shape bounding box.");
const QString kTopologyFailed = QStringLiteral("Failed to compute shape topology info.");

QVariantMap getLastShapeEquivalence(TransformCall& call)
{
    const QVariantMap report = call.cad().getLastShapeEquivalence();
    QVariantMap data{{QStringLiteral("available"), !report.isEmpty()}};
    if (!report.isEmpty())
        data.insert(QStringLiteral("report"), report);
    return call.success(QStringLiteral("Last shape-equivalence report retrieved."), data);
}

QVariantMap compareShapeEquivalence(TransformCall& call)
{
    const TransformQueryParameters::Equivalence in = TransformQueryParameters::readEquivalence(call.args());
    if (in.shapeA.isEmpty() || in.shapeB.isEmpty())
        return call.failure(kInvalid, QStringLiteral("Shape-equivalence compare requires shape_a and shape_b."));
    // The scripting object resolves both names; an unknown one gives an empty report and
    // leaves the last report as it was.
    QVariantMap report =
        call.cad().compareShapeEquivalence(in.shapeA, in.shapeB, in.relativeTolerance, in.absoluteTolerance);
    if (report.isEmpty())
        return call.failure(kFailed, QStringLiteral("Shape-equivalence compare returned empty report."));
    report.insert(QStringLiteral("shape_a"), in.shapeA);
    report.insert(QStringLiteral("shape_b"), in.shapeB);
    report.insert(QStringLiteral("relative_tolerance"), in.relativeTolerance);
    report.insert(QStringLiteral("absolute_tolerance"), in.absoluteTolerance);
    return call.success(QStringLiteral("Shape-equivalence compare completed."), report);
}

QVariantMap getShape(TransformCall& call)
{
    const TransformQueryParameters::ShapeQuery in = TransformQueryParameters::readShapeQuery(call.args());
    // A reference wins over the name.
    const TopoDS_Shape shape = !in.ref.isEmpty() ? shapeByShapeRef(in.ref) : call.findShapeByExactName(in.name);
    if (!isTopLevelShape(shape))
        return call.fail(kInvalid, QStringLiteral("Shape query requires shape."));
    const QString queried = shapeNameOf(shape);
    if (queried.isEmpty())
        return call.fail(kNotFound, QStringLiteral("Shape query requires an existing shape."), {in.name});

    QVariantMap box = call.cad().shapeBoundingBox(queried);
    if (box.isEmpty())
        return call.fail(kFailed, kBoxFailed, {queried});
    AutomationShapes::addBoundingBoxSizes(box);
    const QVariantMap topology = call.cad().shapeTopologyInfo(queried);
    if (topology.isEmpty())
        return call.fail(kFailed, kTopologyFailed, {queried});

    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    double r = 0.0, g = 0.0, b = 0.0;
    if (!labels->GetShapeColor(shape, r, g, b))
        return call.failure(kFailed, QStringLiteral("Failed to get shape color."));
    const QVariantMap record{
        {QStringLiteral("shape"), queried},
        {QStringLiteral("shape_ref"), shapeRefOf(shape)},
        {QStringLiteral("bounding_box"), box},
        {QStringLiteral("topology"), topology},
        {QStringLiteral("visible"), labels->GetShapeVisibilty(shape)},
        {QStringLiteral("enabled"), labels->GetIsShapeEnabled(shape)},
        {QStringLiteral("display_mode"),
         QString::fromStdString(labels->GetShapeDisplayMode(shape)).trimmed().toLower()},
        {QStringLiteral("material"), QString::fromStdString(labels->GetShapeMaterial(shape))},
        {QStringLiteral("transparency"), labels->GetShapeTransparent(shape)},
        {QStringLiteral("color"),
         QVariantMap{{QStringLiteral("r"), r}, {QStringLiteral("g"), g}, {QStringLiteral("b"), b}}},
    };
    return call.succeed(record, QStringLiteral("Shape retrieved."), {queried});
}


// The box, topology and face queries take a name, never a reference, of a top-level shape:
// the name, or the failure that ends the query.
bool resolveQueried(TransformCall& call, const char* subject, QString& name, QVariantMap& failure)
{
    name = TransformQueryParameters::readQueriedName(call.args());
    const QString what = QLatin1String(subject);
    if (name.isEmpty()) {
        failure = call.fail(kInvalid, what + QStringLiteral(" query requires shape."));
        return false;
    }
    if (call.findShapeByExactName(name).IsNull()) {
        failure = call.fail(kNotFound, what + QStringLiteral(" query requires an existing shape."), {name});
        return false;
    }
    return true;
}

QVariantMap getBoundingBox(TransformCall& call)
{
    QString name;
    QVariantMap failure;
    if (!resolveQueried(call, "Bounding-box", name, failure))
        return failure;
    QVariantMap box = call.cad().shapeBoundingBox(name);
    if (box.isEmpty())
        return call.fail(kFailed, kBoxFailed, {name});
    AutomationShapes::addBoundingBoxSizes(box);
    box.insert(QStringLiteral("shape"), name);
    return call.succeed(box, QStringLiteral("Bounding box retrieved."), {name});
}

QVariantMap getTopologyInfo(TransformCall& call)
{
    QString name;
    QVariantMap failure;
    if (!resolveQueried(call, "Topology-info", name, failure))
        return failure;
    QVariantMap topology = call.cad().shapeTopologyInfo(name);
    if (topology.isEmpty())
        return call.fail(kFailed, kTopologyFailed, {name});
    topology.insert(QStringLiteral("shape"), name);
    return call.succeed(topology, QStringLiteral("Topology info retrieved."), {name});
}

QVariantMap getFaceInfo(TransformCall& call)
{
    QString name;
    QVariantMap failure;
    if (!resolveQueried(call, "Face-info", name, failure))
        return failure;
    // A shape without faces (a wire) answers an empty list, which is no failure.
    const QVariantList faces = call.cad().shapeFaceInfo(name);
    const QVariantMap data{{QStringLiteral("shape"), name},
                           {QStringLiteral("face_infos"), faces},
                           {QStringLiteral("face_count"), faces.size()}};
    return call.succeed(data, QStringLiteral("Face info retrieved."), {name});
}

} // namespace

const TransformBodyTable& transformShapeQueryBodies()
{
    static const TransformBodyTable table = {
        {"geometry.transform.get_last_shape_equivalence", &getLastShapeEquivalence},
        {"geometry.transform.compare_shape_equivalence", &compareShapeEquivalence},
        {"geometry.transform.get_shape", &getShape},
        {"geometry.transform.get_bounding_box", &getBoundingBox},
        {"geometry.transform.get_topology_info", &getTopologyInfo},
        {"geometry.transform.get_face_info", &getFaceInfo},
    };
    return table;
}
