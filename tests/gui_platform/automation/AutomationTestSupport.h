#pragma once
// What the automation tests share: requests written as an outside client writes them
// ({"action": ..., "args": {...}} through QJsonDocument) and results read back as JSON.

#include <QJsonObject>
#include <QString>

class PythonCommandManager;
class TirvelAutomationService;

namespace automation_test {

// Runs the request text on the service; the result map as a JSON object.
QJsonObject Request(TirvelAutomationService& service, const QString& requestJson);
// Runs the action with the arguments object (a JSON text, "{}" when empty).
QJsonObject Call(TirvelAutomationService& service, const QString& action, const QString& argsJson = QStringLiteral("{}"));
// The service's own scripting object (its Qt child).
PythonCommandManager* ScriptingObjectOf(TirvelAutomationService& service);
// A STEP file with one 10 x 20 x 30 box, written into the case's folder; its path.
QString WriteStepBox(const QString& fileName = QStringLiteral("box.step"));

} // namespace automation_test
