// The one-shot action: run on an automation service of its own, its result written as JSON.

#include "StartupOptions.h"

#include "TirvelAutomationService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace {

// The descriptor that was standard output before the run gave it to standard error: the
// result's own channel. -1 while nothing is reserved.
int g_resultDescriptor = -1;

bool WriteAll(int descriptor, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool StartupAgentResultGoesToStandardOutput(const StartupAgentActionOptions& options)
{
    return options.sessionRoot.trimmed().isEmpty() && options.outputPath.trimmed().isEmpty()
           && (!options.payloadJson.isEmpty() || !options.payloadFile.isEmpty());
}

bool ReserveStandardOutputForAgentResult(const StartupAgentActionOptions& options)
{
    if (g_resultDescriptor >= 0)
        return true;
    if (!StartupAgentResultGoesToStandardOutput(options))
        return false;
    // Whatever is still buffered was written before the run and belongs where it was headed.
    std::cout.flush();
    std::fflush(stdout);
    // Not inherited: a script's child process writes to the process's standard error too.
    const int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0)
        return false;
    // Everything that writes to standard output from here on (the kernel's message printers,
    // whose default one holds std::cout, a script's print, a library's printf) lands on
    // standard error, so the client reading standard output gets the result alone.
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(saved);
        return false;
    }
    g_resultDescriptor = saved;
    return true;
}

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
        if (g_resultDescriptor >= 0)
            return WriteAll(g_resultDescriptor, bytes);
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
