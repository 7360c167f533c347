// The start-up script: run in the shared Python main module through run_file once the main
// window is up.

#include "StartupOptions.h"

#include "OvraPythonBridge.h"
#include "PythonScriptEnv.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

QString StartupScriptCommand(const QString& absolutePath)
{
    // A JSON string is a Python string literal too (its escapes are Python's), so no
    // quote or backslash of the path can end the literal early or turn into an escape.
    const QByteArray array =
        QJsonDocument(QJsonArray{QDir::fromNativeSeparators(absolutePath)}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    return QStringLiteral("run_file(%1)").arg(literal);
}

void RunStartupScriptIfRequested(const StartupScriptOptions& options)
{
    if (options.scriptPath.isEmpty())
        return;
    const QString absolutePath = QDir::current().absoluteFilePath(options.scriptPath);
    if (!QFileInfo::exists(absolutePath)) {
        qWarning().noquote() << "[StartupScript] Script file not found:" << absolutePath;
        if (options.exitAfterScript)
            QCoreApplication::exit(2);
        return;
    }

    // The docks start the interpreter; a start-up without them must not fail for its lack.
    OvraPythonBridge::Initialize();
    PythonScriptEnv::SetupCommonEnvironment([](const QString& message, const QString&) {
        if (!message.isEmpty())
            qDebug().noquote() << "[StartupScript]" << message;
    });

    QString output;
    QString error;
    const bool ok = PythonScriptEnv::ExecuteScript(StartupScriptCommand(absolutePath), &output, &error);
    if (ok)
        qDebug().noquote() << "[StartupScript] Executed:" << absolutePath;
    else
        qWarning().noquote() << "[StartupScript] Execution failed:" << absolutePath << error;
    if (!output.isEmpty())
        qDebug().noquote() << "[StartupScript][stdout]\n" + output;

    if (options.exitAfterScript)
        QCoreApplication::exit(ok ? 0 : 1);
}
