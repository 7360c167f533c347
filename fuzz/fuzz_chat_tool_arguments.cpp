// Tool-call arguments as a chat model sends them: the bytes are parsed as the conversation
// parses a call's "arguments" text, and an object is checked against the schema of every tool
// of the assistant's catalogue, with and without a place for the message. Both checks must
// agree, and a rejected call must name its problem.
#include "TirvelChatToolCatalog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.trimmed(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    const QJsonObject arguments = document.object();
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        QString message;
        const bool valid = TirvelChatToolCatalog::validateArguments(tool, arguments, &message);
        if (valid != TirvelChatToolCatalog::validateArguments(tool, arguments))
            std::abort();
        if (valid != message.isEmpty())
            std::abort();
    }
    return 0;
}
