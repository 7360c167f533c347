// Reading the stored provider list: missing or wrongly typed members give empty texts or false,
// elements without a usable id are skipped, and nothing but "saved_api_key" is changed in the
// text handed back.

#include "AiChatStoredProviders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace AiChatStoredProviders {

namespace {

// Parses the stored text as a JSON array and turns each element with a non-blank id into an Entry
// of trimmed texts and flags. Any clear-text saved_api_key is moved into its entry and blanked in
// a copy of the array. That copy comes back as compact text only when some key was found, so the
// caller can rewrite the stored text without keys.
const QString kSavedApiKeyMember = QStringLiteral("saved_api_key");

QString stringMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

bool boolMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // True only for a JSON true; a string "true" or the number 1 reads as false.
    return value.isBool() && value.toBool();
}

} // namespace

Reading read(const QString& storedText)
{
    Reading reading;
    const QJsonDocument document = QJsonDocument::fromJson(storedText.toUtf8());
    // Invalid JSON or a non-array returns the reading as constructed, without setting usable or
    // adding any entries.
    if (!document.isArray())
        return reading;
    reading.usable = true;
    QJsonArray elements = document.array();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        // A non-object element becomes an empty object, so it has no id and is skipped.
        QJsonObject object = elements.at(i).toObject();
        Entry entry;
        // Read before the id check, so an element without a usable id still has its key blanked in
        // the returned text.
        entry.clearApiKey = stringMember(object, kSavedApiKeyMember);
        if (!entry.clearApiKey.isEmpty()) {
            object.insert(kSavedApiKeyMember, QString());
            // Only the local copy of the array changes; storedText itself is left as it is.
            elements.replace(i, object);
            reading.hadClearKeys = true;
        }
        entry.id = stringMember(object, QStringLiteral("id")).trimmed();
        if (entry.id.isEmpty())
            continue;
        entry.displayName = stringMember(object, QStringLiteral("display_name")).trimmed();
        entry.baseUrl = stringMember(object, QStringLiteral("base_url")).trimmed();
        entry.model = stringMember(object, QStringLiteral("model")).trimmed();
        entry.apiKeyEnv = stringMember(object, QStringLiteral("api_key_env")).trimmed();
        entry.rememberApiKey = boolMember(object, QStringLiteral("remember_api_key"));
        entry.builtIn = boolMember(object, QStringLiteral("built_in"));
        reading.entries.append(entry);
    }
    // Otherwise textWithoutKeys is left as constructed, and the caller has nothing to rewrite.
    if (reading.hadClearKeys)
        reading.textWithoutKeys =
            QString::fromUtf8(QJsonDocument(elements).toJson(QJsonDocument::Compact));
    return reading;
}

} // namespace AiChatStoredProviders
