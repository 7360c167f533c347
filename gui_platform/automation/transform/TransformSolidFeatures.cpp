// The transform bodies of the solid features: chamfer and fillet through their commands (what
// they made found by the names that appeared), shell, offset, split, draft and slice through
// the scripting object's methods (which answer the result's name). Each works on the frame's
// target list; when the request's references matched nothing the body refuses rather than let
// the scripting layer take the selection.
#include "AutomationShapeStatus.h"
#include "../TirvelAutomationService.h"
#include "TransformFrame.h"
#include "TransformShapeEditReadings.h"

#include "PythonCommandManager.h"

namespace {

using TransformReadings::SolidFeature;

// The parameters, or the refusal: of a bad per-edge list, in the argument check's form, or of
// an empty target list when the body hands the targets on.
bool readFeature(TransformCall& call, SolidFeature& feature, QVariantMap& refusal, bool handsTargets = true)
{
    TransformReadings::Refusal problem;
    if (TransformReadings::readSolidFeature(call.args(), feature, problem)) {
        if (!handsTargets || !call.targets().isEmpty())
            return true;
        refusal = call.noTargetFailure();
        return false;
    }
    refusal = call.failure(QStringLiteral("INVALID_ARGUMENT"), problem.message);
    QVariantMap data = refusal.value(QStringLiteral("data")).toMap();
    data.insert(QStringLiteral("argument"), problem.argument);
    if (const TirvelArgumentCheck::ActionArguments* row = TirvelAutomationService::argumentRow(call.action()))
        data.insert(QStringLiteral("allowed_arguments"), TirvelArgumentCheck::allowedArguments(row->keys));
    refusal.insert(QStringLiteral("data"), data);
    return false;
}

// Chamfer and fillet: the command may replace its input under the old name (a change in
// place) or add new shapes. The per-edge list goes on only when the caller gave one.
QVariantMap runEdgeFeature(TransformCall& call, bool isFillet)
{
    SolidFeature feature;
    QVariantMap refusal;
    if (!readFeature(call, feature, refusal))
        return refusal;
    const QString operation = isFillet ? QStringLiteral("Fillet") : QStringLiteral("Chamfer");
    const QString valueKey = isFillet ? QStringLiteral("radius") : QStringLiteral("distance");
    const QStringList& shapes = call.targets();
    const QSet<QString> before = AutomationShapes::snapshotShapeNames();
    QVariantMap parameters{{QStringLiteral("shapes"), shapes},
                           {valueKey, isFillet ? feature.radius : feature.distance}};
    if (isFillet && feature.hasEdgeRadii)
        parameters.insert(QStringLiteral("edgeRadii"), feature.edgeRadii);
    if (!isFillet && feature.hasEdgeIndices)
        parameters.insert(QStringLiteral("edgeIndices"), feature.edgeIndices);
    if (!call.cad().executeCommand(operation, parameters))
        return call.fail(QStringLiteral("SCRIPT_EXECUTION_FAILED"), operation + QStringLiteral(" transform failed."));
    const QStringList created = AutomationShapes::collectNewShapeNames(before);
    const QVariantMap data{{QStringLiteral("source_shape_names"), shapes},
                           {QStringLiteral("created_shape_names"), created},
                           {QStringLiteral("shape_names"), shapes},
                           {QStringLiteral("changed_in_place"), created.isEmpty()},
                           {valueKey, parameters.value(valueKey)}};
    return call.succeed(data, operation + QStringLiteral(" transform completed."), created.isEmpty() ? shapes : created);
}

// The methods answer the result's name, or an empty text when they did nothing.
QVariantMap finishNamed(TransformCall& call, const QString& operation, const QString& resultName, QVariantMap data)
{
    if (resultName.isEmpty())
        return call.fail(QStringLiteral("SCRIPT_EXECUTION_FAILED"), operation + QStringLiteral(" transform failed."));
    data.insert(QStringLiteral("shape_name"), resultName);
    return call.succeed(data, operation + QStringLiteral(" transform completed."), {resultName});
}

QVariantMap chamfer(TransformCall& call)
{
    return runEdgeFeature(call, false);
}

QVariantMap fillet(TransformCall& call)
{
    return runEdgeFeature(call, true);
}

QVariantMap shell(TransformCall& call)
{
    SolidFeature feature;
    QVariantMap refusal;
    if (!readFeature(call, feature, refusal))
        return refusal;
    const QString result = call.cad().shellShapes(feature.name, call.targets(), feature.thickness, feature.faceIndices);
    QVariantMap data{{QStringLiteral("source_shape_names"), call.targets()},
                     {QStringLiteral("thickness"), feature.thickness}};
    if (feature.hasFaceIndices)
        data.insert(QStringLiteral("face_indices"), feature.faceIndices);
    return finishNamed(call, QStringLiteral("Shell"), result, data);
}

QVariantMap offset(TransformCall& call)
{
    SolidFeature feature;
    QVariantMap refusal;
    if (!readFeature(call, feature, refusal, false))
        return refusal;
    // "shape", else the first target (a name from "shapes" or a resolved reference).
    const QString source = !call.shapeArgument().isEmpty() ? call.shapeArgument()
                           : call.targets().isEmpty()      ? QString()
                                                           : call.targets().first();
    if (source.isEmpty())
        return call.noTargetFailure();
    const QString result = call.cad().offsetShape(feature.name, source, feature.distance);
    return finishNamed(call, QStringLiteral("Offset"), result,
                       {{QStringLiteral("source_shape_name"), source}, {QStringLiteral("distance"), feature.distance}});
}

// Split and slice: the targets cut by the plane through the base point, normal to the
// direction.
using PlaneCut = QString (PythonCommandManager::*)(QString, QStringList, double, double, double, double, double,
                                                   double);

QVariantMap cutByPlane(TransformCall& call, PlaneCut method, const QString& operation)
{
    SolidFeature feature;
    QVariantMap refusal;
    if (!readFeature(call, feature, refusal))
        return refusal;
    const QString result = (call.cad().*method)(feature.name, call.targets(), feature.baseX, feature.baseY,
                                                feature.baseZ, feature.dirX, feature.dirY, feature.dirZ);
    return finishNamed(call, operation, result, {{QStringLiteral("source_shape_names"), call.targets()}});
}

QVariantMap split(TransformCall& call)
{
    return cutByPlane(call, &PythonCommandManager::splitShapes, QStringLiteral("Split"));
}

QVariantMap slice(TransformCall& call)
{
    return cutByPlane(call, &PythonCommandManager::sliceShapes, QStringLiteral("Slice"));
}

QVariantMap draft(TransformCall& call)
{
    SolidFeature feature;
    QVariantMap refusal;
    if (!readFeature(call, feature, refusal))
        return refusal;
    const QString result =
        call.cad().draftShapes(feature.name, call.targets(), feature.angleDeg, feature.baseX, feature.baseY,
                               feature.baseZ, feature.dirX, feature.dirY, feature.dirZ);
    return finishNamed(call, QStringLiteral("Draft"), result,
                       {{QStringLiteral("source_shape_names"), call.targets()},
                        {QStringLiteral("angle_deg"), feature.angleDeg}});
}

} // namespace

const TransformBodyTable& transformSolidFeatureBodies()
{
    static const TransformBodyTable table{
        {"geometry.transform.chamfer", &chamfer}, {"geometry.transform.fillet", &fillet},
        {"geometry.transform.shell", &shell},     {"geometry.transform.offset", &offset},
        {"geometry.transform.split", &split},     {"geometry.transform.draft", &draft},
        {"geometry.transform.slice", &slice},
    };
    return table;
}
