#pragma once
// The stored provider list ("AiChat/ProvidersJson") read without any widget: the entries with
// a usable id, and the stored text with every key left in clear by an earlier version blanked.
// Qt Core only, so that the reader can be fed arbitrary bytes.

#include <QList>
#include <QString>

namespace AiChatStoredProviders {

struct Entry
{
    QString id;          // trimmed, never empty
    QString displayName; // trimmed
    QString baseUrl;     // trimmed
    QString model;       // trimmed
    QString apiKeyEnv;   // trimmed
    QString clearApiKey; // "saved_api_key" as stored (untrimmed); empty in our own writing
    bool rememberApiKey = false;
    bool builtIn = false;
};

struct Reading
{
    bool usable = false;          // the text is a JSON array
    QList<Entry> entries;         // in stored order, duplicates kept
    bool hadClearKeys = false;    // some element held a non-empty "saved_api_key"
    QString textWithoutKeys;      // the stored text with those keys blanked (compact JSON);
                                  // set only when hadClearKeys
};

Reading read(const QString& storedText);

} // namespace AiChatStoredProviders
