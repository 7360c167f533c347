// The transform bodies of the primitive edits: each replaces every parameter of one named
// primitive through its edit command on the service's scripting object, so the shape keeps its
// label and name and the edit lands on that object's history. Only the shape the request
// names is edited, never the selection.
#include "TransformFrame.h"
#include "TransformShapeEditReadings.h"

#include "PythonCommandManager.h"
#include "TorousShapeParaCreator.h"

#include <string>

namespace {

// The shared tail of the five edits: runs the edit command on the named shape and reports the
// shape as requested and result name.
QVariantMap runPrimitiveEdit(TransformCall& call, const QString& commandName, const QString& shapeName,
                             const QVariantMap& commandParameters, const QVariantMap& editData,
                             const QString& successMessage)
{
    const QString name = shapeName.trimmed();
    if (name.isEmpty())
        return call.failureGeometry(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Missing required argument: shape"),
                                    {}, {});
    QVariantMap parameters = commandParameters;
    parameters.insert(QStringLiteral("shapeName"), shapeName);
    if (!call.cad().executeCommand(commandName, parameters))
        return call.failureGeometry(QStringLiteral("SCRIPT_EXECUTION_FAILED"), commandName + QStringLiteral(" failed."),
                                    {shapeName}, {shapeName});
    QVariantMap data = editData;
    data.insert(QStringLiteral("shape_name"), shapeName);
    data.insert(QStringLiteral("changed_in_place"), true);
    return call.successGeometry(successMessage, data, {shapeName}, {shapeName});
}

QVariantMap editPrimitive(TransformCall& call)
{
    TransformReadings::PrimitiveEdit edit;
    QString refusal;
    TransformReadings::readPrimitiveEdit(call.action(), call.args(), edit, refusal);
    if (!refusal.isEmpty())
        return call.failure(QStringLiteral("INVALID_ARGUMENT"), refusal);
    if (edit.torus) {
        std::string error;
        if (!TorousShapeParaCreator::ValidateParameters(edit.radius, edit.sweepRadius, edit.angle1, edit.angle2,
                                                        edit.angle3, &error))
            return call.failure(QStringLiteral("INVALID_ARGUMENT"), QString::fromStdString(error));
    }
    // The edit command would edit the selection for a name that matches nothing; an edit of
    // a shape the caller did not name is refused instead.
    if (call.findShapeByExactName(edit.shapeName).IsNull())
        return call.failureGeometry(QStringLiteral("SHAPE_NOT_FOUND"),
                                    edit.operation + QStringLiteral(" transform requires an existing shape."),
                                    {edit.shapeName}, {edit.shapeName});
    return runPrimitiveEdit(call, edit.commandName, edit.shapeName, edit.commandParameters, edit.editData,
                            edit.successMessage);
}

} // namespace

const TransformBodyTable& transformPrimitiveEditBodies()
{
    static const TransformBodyTable table{
        {"geometry.transform.edit_box", &editPrimitive},     {"geometry.transform.edit_cylinder", &editPrimitive},
        {"geometry.transform.edit_sphere", &editPrimitive},  {"geometry.transform.edit_cone", &editPrimitive},
        {"geometry.transform.edit_torus", &editPrimitive},
    };
    return table;
}
