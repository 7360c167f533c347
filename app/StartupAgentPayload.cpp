// Reading the one-shot action's payload (command-line JSON or a file) and the refusals of
// the start-up code. Needs Qt's core alone, so that the fuzz target builds it by itself.

#include "StartupOptions.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const QString kInvalidArgument = QStringLiteral("INVALID_ARGUMENT");

// The actions that only start a background job: their result comes long after the exit.
bool IsBackgroundStartAction(const QString& action)
{
    return action == QLatin1String("import.step.start") || action == QLatin1String("check.collision.global.start");
}

StartupAgentActionRequest Refused(const QString& code, const QString& message)
{
    StartupAgentActionRequest request;
    request.failure = MakeStartupFailureResult(code, message);
    return request;
}

} // namespace

QVariantMap MakeStartupFailureResult(const QString& code, const QString& message)
{
    QVariantMap result;
    result.insert(QStringLiteral("action"), QStringLiteral("agent.startup"));
    result.insert(QStringLiteral("ok"), false);
    result.insert(QStringLiteral("code"), code);
    result.insert(QStringLiteral("message"), message);
    result.insert(QStringLiteral("state"), QStringLiteral("failed"));
    result.insert(QStringLiteral("request_id"), QString());
    result.insert(QStringLiteral("job_id"), QString());
    result.insert(QStringLiteral("artifacts"), QVariantMap());
    result.insert(QStringLiteral("warnings"), QVariantMap());
    result.insert(QStringLiteral("retryable"), false);
    result.insert(QStringLiteral("side_effects"), QVariantMap());
    result.insert(QStringLiteral("elapsed_ms"), 0);
    result.insert(QStringLiteral("data"), QVariantMap());
    return result;
}

StartupAgentActionRequest ReadStartupAgentActionPayload(const StartupAgentActionOptions& options)
{
    QString payload = options.payloadJson.trimmed();
    // The JSON text wins: the file is read only without one.
    if (payload.isEmpty() && !options.payloadFile.trimmed().isEmpty()) {
        QFile file(QDir::current().absoluteFilePath(options.payloadFile));
        if (!file.open(QIODevice::ReadOnly))
            return Refused(kInvalidArgument, QStringLiteral("Failed to open agent action file."));
        // Read in pieces (a single read of the limit would reserve it whole) up to one byte
        // over the limit, which tells a file that is too large; a device never ends.
        QByteArray bytes;
        char piece[64 * 1024];
        while (bytes.size() <= kMaxStartupAgentPayloadBytes) {
            const qint64 wanted = qMin<qint64>(sizeof(piece), kMaxStartupAgentPayloadBytes + 1 - bytes.size());
            const qint64 got = file.read(piece, wanted);
            if (got <= 0)
                break;
            bytes.append(piece, got);
        }
        if (bytes.size() > kMaxStartupAgentPayloadBytes)
            return Refused(kInvalidArgument, QStringLiteral("Agent action payload file is too large."));
        payload = QString::fromUtf8(bytes);
    }
    if (payload.trimmed().isEmpty())
        return {};

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Refused(kInvalidArgument, QStringLiteral("Agent action payload must be a JSON object."));

    const QVariantMap object = document.object().toVariantMap();
    StartupAgentActionRequest request;
    request.action = object.value(QStringLiteral("action")).toString().trimmed();
    // A missing or non-object "args" is no error: the action gets no arguments.
    request.args = object.value(QStringLiteral("args")).toMap();
    if (request.action.isEmpty())
        return Refused(kInvalidArgument, QStringLiteral("Agent action payload is missing action."));
    if (options.exitAfterAgentAction && IsBackgroundStartAction(request.action))
        return Refused(QStringLiteral("UNSUPPORTED_OPERATION"),
                       QStringLiteral("exit-after-agent-action is unsupported for background actions."));
    return request;
}
