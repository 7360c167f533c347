// The one-shot action: run on an automation service of its own, its result written as JSON.

#include "StartupOptions.h"

#include "TirvelAutomationService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>
#include <memory>

QVariantMap ExecuteStartupAgentActionPayload(const StartupAgentActionOptions& options)
{
    const StartupAgentActionRequest request = ReadStartupAgentActionPayload(options);
    if (!request.failure.isEmpty())
        return request.failure;
    if (request.action.isEmpty())
        return QVariantMap();

    auto service = std::make_unique<TirvelAutomationService>();
    const QVariantMap result = service->executeAction(request.action, request.args);
    // A job the action started refers to its service: the service then lives as long as
    // the application (which ends the job before it goes).
    if (service->activeJobCount() > 0 && QCoreApplication::instance())
        service.release()->setParent(QCoreApplication::instance());
    return result;
}

bool EmitStartupAgentActionResult(const QVariantMap& result, const QString& outputPath)
{
    const QByteArray bytes = QJsonDocument::fromVariant(result).toJson(QJsonDocument::Indented);
    if (outputPath.trimmed().isEmpty()) {
        QTextStream out(stdout);
        out << QString::fromUtf8(bytes);
        out.flush();
        return out.status() == QTextStream::Ok;
    }
    const QString absolutePath = QDir::current().absoluteFilePath(outputPath);
    QFile file(absolutePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qWarning().noquote() << "[StartupAgentAction] Failed to open output file:" << absolutePath;
        return false;
    }
    // A full disk shows only when the bytes leave the buffer: a short result file must not
    // pass for the result.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        qWarning().noquote() << "[StartupAgentAction] Failed to write output file:" << absolutePath;
        return false;
    }
    return true;
}

void RunStartupAgentActionIfRequested(const StartupAgentActionOptions& options)
{
    // The session server owns the program's automation.
    if (!options.sessionRoot.trimmed().isEmpty())
        return;
    const QVariantMap result = ExecuteStartupAgentActionPayload(options);
    if (result.isEmpty())
        return;
    if (!EmitStartupAgentActionResult(result, options.outputPath))
        qWarning().noquote() << "[StartupAgentAction] Failed to emit result payload";
    if (options.exitAfterAgentAction)
        QCoreApplication::exit(result.value(QStringLiteral("ok")).toBool() ? 0 : 1);
}
