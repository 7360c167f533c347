// The one-shot action's payload as the command line hands it over: the first byte chooses
// the way in (bit 0: through a file, bit 1: with the exit option), the rest is the payload.
// The reader must not crash; a refusal carries its code and message and nothing to run; an
// accepted payload names a trimmed action (never a background one with the exit option), and
// nothing to do is only ever the answer to a blank payload.
#include "FuzzInputFile.h"
#include "StartupOptions.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const QByteArray payload(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    StartupAgentActionOptions options;
    options.exitAfterAgentAction = (mode & 2) != 0;
    if (mode & 1)
        options.payloadFile = QString::fromStdString(brelm_fuzz::writeInput(data + 1, size - 1, ".json"));
    else
        options.payloadJson = QString::fromUtf8(payload);

    const StartupAgentActionRequest request = ReadStartupAgentActionPayload(options);
    if (!request.failure.isEmpty()) {
        if (request.failure.value(QStringLiteral("ok")).toBool() ||
            request.failure.value(QStringLiteral("code")).toString().isEmpty() ||
            request.failure.value(QStringLiteral("message")).toString().isEmpty() ||
            request.failure.value(QStringLiteral("action")).toString() != QLatin1String("agent.startup") ||
            !request.action.isEmpty())
            std::abort();
        return 0;
    }
    if (request.action.isEmpty()) {
        if (!QString::fromUtf8(payload).trimmed().isEmpty() || !request.args.isEmpty())
            std::abort();
        return 0;
    }
    if (request.action != request.action.trimmed())
        std::abort();
    if (options.exitAfterAgentAction && (request.action == QLatin1String("import.step.start") ||
                                         request.action == QLatin1String("check.collision.global.start")))
        std::abort();
    return 0;
}
