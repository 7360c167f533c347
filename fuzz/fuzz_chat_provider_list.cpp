// The assistant's stored provider list as found in the settings file: any bytes are read as
// the panel reads "AiChat/ProvidersJson". Every entry has a trimmed, non-empty id, and the text
// handed back for storing holds no key in clear and reads back to the same entries.
#include "AiChatStoredProviders.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool sameEntries(const AiChatStoredProviders::Reading& a, const AiChatStoredProviders::Reading& b)
{
    if (a.entries.size() != b.entries.size())
        return false;
    for (qsizetype i = 0; i < a.entries.size(); ++i) {
        const auto& x = a.entries.at(i);
        const auto& y = b.entries.at(i);
        if (x.id != y.id || x.displayName != y.displayName || x.baseUrl != y.baseUrl ||
            x.model != y.model || x.apiKeyEnv != y.apiKeyEnv ||
            x.rememberApiKey != y.rememberApiKey || x.builtIn != y.builtIn)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const AiChatStoredProviders::Reading reading = AiChatStoredProviders::read(text);
    if (!reading.usable && (!reading.entries.isEmpty() || reading.hadClearKeys))
        std::abort();
    for (const auto& entry : reading.entries)
        if (entry.id.isEmpty() || entry.id != entry.id.trimmed())
            std::abort();
    if (reading.hadClearKeys) {
        const AiChatStoredProviders::Reading again =
            AiChatStoredProviders::read(reading.textWithoutKeys);
        if (!again.usable || again.hadClearKeys || !sameEntries(reading, again))
            std::abort();
        for (const auto& entry : again.entries)
            if (!entry.clearApiKey.isEmpty())
                std::abort();
    }
    return 0;
}
