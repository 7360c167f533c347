// The Boolean actions: one named command of the service's scripting object makes the new
// shape; the result names it and the inputs the operation left behind as hidden feature
// inputs.
#include "TirvelAutomationService.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "TirvelBooleanParameters.h"

namespace {

using BooleanMethod = QString (PythonCommandManager::*)(QString, QStringList);

struct BooleanOperation
{
    const char* action;
    BooleanMethod method;
};

const BooleanOperation kBooleanOperations[] = {
    {"geometry.boolean.unite", &PythonCommandManager::uniteShapes},
    {"geometry.boolean.subtract", &PythonCommandManager::subtractShapes},
    {"geometry.boolean.common", &PythonCommandManager::commonShapes},
    {"geometry.boolean.chop", &PythonCommandManager::chopShapes},
};

// The inputs, each looked at once, that are hidden and consumed by a recorded feature.
QStringList hiddenFeatureInputs(const QStringList& shapes)
{
    QStringList hidden;
    for (const QString& name : AutomationShapes::uniqueTrimmedNames(shapes)) {
        if (AutomationShapes::isHiddenFeatureInput(AutomationShapes::shapeByName(name)))
            hidden.append(name);
    }
    return hidden;
}

} // namespace

QVariantMap TirvelAutomationService::runBoolean(const QString& action, const QVariantMap& args)
{
    const QString invalid = QStringLiteral("INVALID_ARGUMENT");
    const QString failed = QStringLiteral("SCRIPT_EXECUTION_FAILED");
    TirvelBooleanParameters::Parameters parameters;
    const QString refusal = TirvelBooleanParameters::read(args, parameters);
    if (!refusal.isEmpty())
        return failureGeometryResult(action, invalid, refusal, parameters.shapes, parameters.shapes);

    // A misspelt operation calls nothing and answers as a failed one.
    QString created;
    for (const BooleanOperation& operation : kBooleanOperations) {
        if (action == QLatin1String(operation.action)) {
            created = (m_commandManager->*operation.method)(parameters.name, parameters.shapes);
            break;
        }
    }
    if (created.isEmpty())
        return failureGeometryResult(action, failed, QStringLiteral("Boolean operation failed."), parameters.shapes,
                                     parameters.shapes);

    const QStringList hidden = hiddenFeatureInputs(parameters.shapes);
    QVariantMap data;
    data.insert(QStringLiteral("shape_name"), created);
    data.insert(QStringLiteral("input_shapes"), parameters.shapes);
    data.insert(QStringLiteral("hidden_input_shapes"), hidden);
    data.insert(QStringLiteral("hidden_input_count"), qint64(hidden.size()));
    data.insert(QStringLiteral("changed_in_place"), false);
    return successGeometryResult(action, QStringLiteral("Boolean action completed."), data, parameters.shapes,
                                 QStringList{created});
}
