// Session request files as a client drops them into "requests": the first line of the input
// is the file's base name (".json" is added), the rest its content. The reader and the
// server's checks must not crash, a refusal must carry its code and message, and the
// response of every outcome must be named by one plain file name inside "responses".
#include "AgentSessionRequest.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void requirePlainFileName(const QString& name)
{
    const QByteArray encoded = name.toUtf8();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || encoded.size() > 255 ||
        !name.endsWith(QLatin1String(".json")))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray base = newline < 0 ? QByteArray("request") : input.left(newline);
    const QByteArray content = newline < 0 ? input : input.mid(newline + 1);
    // Only names a folder can hold.
    if (base.isEmpty() || base.contains('/') || base.contains('\0') || base.size() + 5 > 255)
        return 0;
    const QString fileName = QString::fromUtf8(base) + QStringLiteral(".json");
    if (fileName.toUtf8().size() > 255)
        return 0;
    const QString stem = AgentSession::stemOf(fileName);

    const QSet<QString> completed = {QStringLiteral("done"), stem.trimmed()};
    for (int variant = 0; variant < 2; ++variant) {
        AgentSession::SessionState state;
        state.sessionId = QStringLiteral("session-1");
        state.ownerClientId = variant ? QStringLiteral("client-a") : QString();
        state.completedRequestIds = variant ? &completed : nullptr;
        state.shutdownRequested = variant == 1;

        const AgentSession::Request request = AgentSession::parseRequest(content);
        const AgentSession::Refusal refusal = AgentSession::checkRequest(request, stem, state);
        if (refusal.refused) {
            if (refusal.code.isEmpty() || refusal.message.isEmpty() || refusal.action.isEmpty())
                std::abort();
            requirePlainFileName(AgentSession::responseFileName(refusal.requestId, stem));
            const QVariantMap result = AgentSession::refusalResult(refusal);
            if (result.value(QStringLiteral("ok")).toBool())
                std::abort();
        } else {
            if (!request.isObject || request.action.text.isEmpty() || request.requestId.text != stem.trimmed())
                std::abort();
            requirePlainFileName(AgentSession::responseFileName(request.requestId.text, stem));
        }
    }
    requirePlainFileName(AgentSession::responseFileName(AgentSession::tooLargeRefusal(stem).requestId, stem));
    return 0;
}
