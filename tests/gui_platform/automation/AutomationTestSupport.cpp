/*
 * Drives the service the way an outside client does. Call wraps an action and its arguments in the
 * {"action", "args"} envelope as compact JSON text and passes it to Request, which parses it, runs
 * executeAction and returns the result as a JSON object. ScriptingObjectOf finds the service's
 * scripting child, and WriteStepBox exports one box to a STEP file in the case folder.
 */
#include "AutomationTestSupport.h"

#include "OvraTestSupport.h"
#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "TirvelAutomationService.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <QDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace automation_test {

QJsonObject Request(TirvelAutomationService& service, const QString& requestJson)
{
    QJsonParseError error;
    const QJsonDocument request = QJsonDocument::fromJson(requestJson.toUtf8(), &error);
    // A malformed request fails the test but still runs: the null document yields an empty object,
    // so the action name and arguments arrive empty.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << requestJson.toStdString();
    const QJsonObject object = request.object();
    const QVariantMap result = service.executeAction(object.value(QStringLiteral("action")).toString(),
                                                     object.value(QStringLiteral("args")).toObject().toVariantMap());
    // Back through text, as the client reads it.
    return QJsonDocument::fromJson(QJsonDocument(QJsonObject::fromVariantMap(result)).toJson()).object();
}

QJsonObject Call(TirvelAutomationService& service, const QString& action, const QString& argsJson)
{
    // Arguments are not checked for parse errors here; unparseable text gives an empty object, so
    // the action runs with no arguments.
    const QJsonObject args = QJsonDocument::fromJson(argsJson.toUtf8()).object();
    QJsonObject request;
    request.insert(QStringLiteral("action"), action);
    request.insert(QStringLiteral("args"), args);
    return Request(service, QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}

PythonCommandManager* ScriptingObjectOf(TirvelAutomationService& service)
{
    // Null when the service has no such direct child.
    return service.findChild<PythonCommandManager*>(QString(), Qt::FindDirectChildrenOnly);
}

QString WriteStepBox(const QString& fileName)
{
    const QString path = QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(fileName);
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    // The export is only expected, so the path is returned whether or not the file was written.
    EXPECT_TRUE(PythonFileManager::ExportShapesToSTEP({box}, {"StepBox"}, path));
    return path;
}

} // namespace automation_test
