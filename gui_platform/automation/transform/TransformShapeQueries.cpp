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

const QString kQueryInvalid = QStringLiteral("INVALID_ARGUMENT");
const QString kNotFound = QStringLiteral("SHAPE_NOT_FOUND");
const QString kQueryFailed = QStringLiteral("SCRIPT_EXECUTION_FAILED");
// These two messages are shared by getShape and by the box and topology answers of runNamedQuery.
const QString kBoxFailed = QStringLiteral("Failed to compute shape bounding box.");
const QString kTopologyFailed = QStringLiteral("Failed to compute shape topology info.");

// This always succeeds. When no report is stored, "available" is false and the "report" key is
// left out.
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
        return call.failure(kQueryInvalid, QStringLiteral("Shape-equivalence compare requires shape_a and shape_b."));
    // The scripting object resolves both names; an unknown one gives an empty report and
    // leaves the last report as it was.
    QVariantMap report =
        call.cad().compareShapeEquivalence(in.shapeA, in.shapeB, in.relativeTolerance, in.absoluteTolerance);
    if (report.isEmpty())
        return call.failure(kQueryFailed, QStringLiteral("Shape-equivalence compare returned empty report."));
    // The inputs are written into the report after the compare, so they replace any keys of the
    // same names that the report carried.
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
    // A shape that isTopLevelShape rejects is refused as INVALID_ARGUMENT, before any name lookup
    // is reported.
    if (!isTopLevelShape(shape))
        return call.fail(kQueryInvalid, QStringLiteral("Shape query requires shape."));
    // The name is taken from the shape itself, so a query made by reference still asks the box and
    // topology by name. An empty name means SHAPE_NOT_FOUND.
    const QString queried = shapeNameOf(shape);
    if (queried.isEmpty())
        return call.fail(kNotFound, QStringLiteral("Shape query requires an existing shape."), {in.name});

    QVariantMap box = call.cad().shapeBoundingBox(queried);
    if (box.isEmpty())
        return call.fail(kQueryFailed, kBoxFailed, {queried});
    // Adds the size entries to the box before it goes into the record.
    AutomationShapes::addBoundingBoxSizes(box);
    const QVariantMap topology = call.cad().shapeTopologyInfo(queried);
    if (topology.isEmpty())
        return call.fail(kQueryFailed, kTopologyFailed, {queried});

    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    double r = 0.0, g = 0.0, b = 0.0;
    // The colour must be readable; if it isn't, no record is returned.
    if (!labels->GetShapeColor(shape, r, g, b))
        return call.failure(kQueryFailed, QStringLiteral("Failed to get shape color."));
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


// What one of the box, topology and face queries answers for a name: its data, or an empty map
// with the failure message set.
using NamedAnswer = QVariantMap (*)(PythonCommandManager& cad, const QString& name, QString& failed);

// Sets `failed` when the box comes back empty. runNamedQuery checks `failed` before it uses the
// map.
QVariantMap boxAnswer(PythonCommandManager& cad, const QString& name, QString& failed)
{
    QVariantMap box = cad.shapeBoundingBox(name);
    if (box.isEmpty())
        failed = kBoxFailed;
    AutomationShapes::addBoundingBoxSizes(box);
    return box;
}

QVariantMap topologyAnswer(PythonCommandManager& cad, const QString& name, QString& failed)
{
    const QVariantMap topology = cad.shapeTopologyInfo(name);
    if (topology.isEmpty())
        failed = kTopologyFailed;
    return topology;
}

// This answer never sets `failed`. A list of three entries gives face_count 3.
QVariantMap faceAnswer(PythonCommandManager& cad, const QString& name, QString&)
{
    // A shape without faces (a wire) answers an empty list, which is no failure.
    const QVariantList faces = cad.shapeFaceInfo(name);
    return QVariantMap{{QStringLiteral("face_infos"), faces}, {QStringLiteral("face_count"), faces.size()}};
}

// The box, topology and face queries take a name, never a reference, of a top-level shape.
QVariantMap runNamedQuery(TransformCall& call, const char* subject, const char* success, NamedAnswer answer)
{
    // The name comes from "shape", or else from the first entry of "shapes"; references are not
    // read.
    const QString name = TransformQueryParameters::readQueriedName(call.args());
    const QString what = QLatin1String(subject);
    if (name.isEmpty())
        return call.fail(kQueryInvalid, what + QStringLiteral(" query requires shape."));
    // The name must match a shape exactly; otherwise the failure is SHAPE_NOT_FOUND with that
    // name.
    if (call.findShapeByExactName(name).IsNull())
        return call.fail(kNotFound, what + QStringLiteral(" query requires an existing shape."), {name});
    QString failed;
    QVariantMap data = answer(call.cad(), name, failed);
    // A non-empty `failed` holds the answer's own message, which is reported as
    // SCRIPT_EXECUTION_FAILED.
    if (!failed.isEmpty())
        return call.fail(kQueryFailed, failed, {name});
    // "shape" is inserted after the answer, so it replaces any "shape" key the answer returned.
    data.insert(QStringLiteral("shape"), name);
    return call.succeed(data, QLatin1String(success), {name});
}

QVariantMap getBoundingBox(TransformCall& call)
{
    // The subject is used as the prefix of the messages, for example "Bounding-box query requires
    // shape."
    return runNamedQuery(call, "Bounding-box", "Bounding box retrieved.", &boxAnswer);
}

QVariantMap getTopologyInfo(TransformCall& call)
{
    return runNamedQuery(call, "Topology-info", "Topology info retrieved.", &topologyAnswer);
}

QVariantMap getFaceInfo(TransformCall& call)
{
    return runNamedQuery(call, "Face-info", "Face info retrieved.", &faceAnswer);
}

} // namespace

const TransformBodyTable& transformShapeQueryBodies()
{
    // Maps each full action name to its body. The table is built once, on first use.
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
