#pragma once
// The built-in chat providers' addresses and defaults, and where a remembered key is kept.
// A default only ever fills its own provider: a provider the user added keeps an empty base
// URL or model empty, so that the request is refused instead of going to someone else's
// service.

#include <QString>

namespace AiChatProviderDefaults {

struct BuiltInProvider
{
    const char* id;
    const char* displayName;
    const char* baseUrl;
    const char* model;
    const char* apiKeyEnv;
};

// In list order: always the first two entries of the provider list.
inline constexpr BuiltInProvider kBuiltInProviders[] = {
    {"deepseek", "DeepSeek", "https://api.deepseek.com", "deepseek-v4-flash", "DEEPSEEK_API_KEY"},
    {"qwen", "Qwen", "https://dashscope.aliyuncs.com/compatible-mode/v1", "qwen-plus",
     "DASHSCOPE_API_KEY"},
};

// The key variable of a provider the user added, until another is entered.
inline constexpr const char* kCustomApiKeyEnv = "OPENAI_API_KEY";

// The secret-store key of a provider's remembered API key.
inline QString secretKeyFor(const QString& providerId)
{
    return QStringLiteral("AiChat/ApiKey/") + providerId;
}

// The built-in entry with this id, or null for a provider the user added.
inline const BuiltInProvider* builtInProvider(const QString& id)
{
    for (const BuiltInProvider& provider : kBuiltInProviders)
        if (id == QLatin1String(provider.id))
            return &provider;
    return nullptr;
}

} // namespace AiChatProviderDefaults
