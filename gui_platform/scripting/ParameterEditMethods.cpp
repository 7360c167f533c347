// The parameter-edit slots of the scripting object: a primitive's edit command through the
// dispatcher (this object's history), or one cylinder property through the application's
// command manager (its undo stack).

#include "PythonCommandManager.h"

#include "OvraCommandManager.h"
#include "ParameterUpdateCommands.h"

#include <QDebug>

bool PythonCommandManager::editShape(QString shapeName, QVariantMap newParameters)
{
    const QString type = newParameters.value(QStringLiteral("type")).toString();
    if (type.isEmpty()) {
        qDebug() << "Shape type not specified";
        return false;
    }
    QVariantMap args = newParameters;
    args.insert(QStringLiteral("shapeName"), shapeName);
    return executeCommand(type + QStringLiteral("Edit"), args);
}

bool PythonCommandManager::updateCylinderProperty(QString shapeName, QString propertyName, QVariant value)
{
    if (shapeName.isEmpty() || propertyName.isEmpty()) {
        qDebug() << "[PyCmd] updateCylinderProperty: empty shape/property";
        return false;
    }
    const TopoDS_Shape shape = getShapeByName(shapeName);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] updateCylinderProperty: shape not found" << shapeName;
        return false;
    }
    const bool ok = RunUICommand(new UpdateCylinderParameterCommand(shape, propertyName, value)) == 0;
    qDebug() << "[PyCmd] updateCylinderProperty" << shapeName << propertyName << "ok=" << ok;
    return ok;
}
