// The provider list in the product settings ("AiChat/ProvidersJson", "AiChat/SelectedProviderId")
// and the remembered API keys in the secret store. No key is ever written to the settings:
// "saved_api_key" is always empty there. A key an earlier version left in clear (in the
// stored list, or the single-provider "AiChat/ApiKey") is moved to the store and its clear
// copy removed as soon as it is read.

#include "TirvelAiChatDockWidget.h"

#include "AiChatProviderDefaults.h"
#include "AiChatStoredProviders.h"
#include "ProjectState.h"
#include "TirvelSecretStore.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <memory>

namespace {

const QString kProvidersJsonKey = QStringLiteral("AiChat/ProvidersJson");
const QString kSelectedProviderKey = QStringLiteral("AiChat/SelectedProviderId");
const QString kOldBaseUrlKey = QStringLiteral("AiChat/BaseUrl");
const QString kOldModelKey = QStringLiteral("AiChat/Model");
const QString kOldRememberKey = QStringLiteral("AiChat/RememberApiKey");
const QString kOldApiKeyKey = QStringLiteral("AiChat/ApiKey");

TirvelAiChatDockWidget::AiProviderConfig builtInRecord(
    const AiChatProviderDefaults::BuiltInProvider& builtIn)
{
    TirvelAiChatDockWidget::AiProviderConfig provider;
    provider.id = QString::fromLatin1(builtIn.id);
    provider.displayName = QString::fromLatin1(builtIn.displayName);
    provider.baseUrl = QString::fromLatin1(builtIn.baseUrl);
    provider.model = QString::fromLatin1(builtIn.model);
    provider.apiKeyEnv = QString::fromLatin1(builtIn.apiKeyEnv);
    provider.builtIn = true;
    return provider;
}

// Empty values take the defaults of the provider's own kind; a provider the user added gets
// only the usual key variable, its base URL and model stay empty until the user fills them.
void fillGaps(TirvelAiChatDockWidget::AiProviderConfig& provider)
{
    const auto* builtIn = AiChatProviderDefaults::builtInProvider(provider.id);
    if (provider.displayName.isEmpty())
        provider.displayName = provider.id;
    if (provider.apiKeyEnv.isEmpty())
        provider.apiKeyEnv = QString::fromLatin1(
            builtIn ? builtIn->apiKeyEnv : AiChatProviderDefaults::kCustomApiKeyEnv);
    if (!builtIn)
        return;
    if (provider.baseUrl.isEmpty())
        provider.baseUrl = QString::fromLatin1(builtIn->baseUrl);
    if (provider.model.isEmpty())
        provider.model = QString::fromLatin1(builtIn->model);
}

} // namespace

void TirvelAiChatDockWidget::loadSettings()
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    m_providers.clear();
    m_lastStoredApiKeys.clear();
    for (const auto& builtIn : AiChatProviderDefaults::kBuiltInProviders)
        m_providers.append(builtInRecord(builtIn));

    // Provider id -> a key found in clear, to be moved into the secret store.
    QHash<QString, QString> clearKeys;
    const QString storedList = settings->value(kProvidersJsonKey).toString().trimmed();
    if (storedList.isEmpty()) {
        AiProviderConfig& deepseek = m_providers.first();
        deepseek.baseUrl = settings->value(kOldBaseUrlKey, deepseek.baseUrl).toString().trimmed();
        deepseek.model = settings->value(kOldModelKey, deepseek.model).toString().trimmed();
        deepseek.rememberApiKey = settings->value(kOldRememberKey, false).toBool();
        if (deepseek.rememberApiKey) {
            const QString clearKey = settings->value(kOldApiKeyKey).toString();
            if (!clearKey.isEmpty())
                clearKeys.insert(deepseek.id, clearKey);
        }
    } else {
        readStoredProviders(storedList, *settings, &clearKeys);
    }
    // Whether migrated above or long superseded by the stored list, no key stays in clear.
    if (settings->contains(kOldApiKeyKey))
        settings->remove(kOldApiKeyKey);
    settings->sync();

    for (AiProviderConfig& provider : m_providers)
        fillGaps(provider);

    if (!loadRememberedApiKeys(clearKeys)) {
        // The constructor resets the transcript after loading: say it once that has happened.
        QTimer::singleShot(0, this, [this]() { appendSystemMessage(keychainUnavailableText()); });
    }

    rebuildProviderCombo();
    const QString selectedId =
        settings->value(kSelectedProviderKey, QStringLiteral("deepseek")).toString().trimmed();
    const int selectedIndex = providerIndexById(selectedId);
    m_providerCombo->setCurrentIndex(selectedIndex >= 0 ? selectedIndex : 0);
    const int index = m_providerCombo->currentIndex();
    if (index >= 0 && index < m_providers.size()) {
        syncActiveProviderFromFields();
        m_activeProviderId = m_providers.at(index).id;
        applyProviderToFields(m_providers.at(index));
        updateProviderFieldState();
    }
}

// Merges the stored list into m_providers. Keys stored in clear are handed back in clearKeys
// and blanked in the stored text at once; everything else in that text stays as it was.
void TirvelAiChatDockWidget::readStoredProviders(const QString& storedList, QSettings& settings,
                                                 QHash<QString, QString>* clearKeys)
{
    const AiChatStoredProviders::Reading reading = AiChatStoredProviders::read(storedList);
    for (const AiChatStoredProviders::Entry& entry : reading.entries) {
        // The later of two entries with one id wins, its clear key (or none) included.
        if (entry.clearApiKey.isEmpty())
            clearKeys->remove(entry.id);
        else
            clearKeys->insert(entry.id, entry.clearApiKey);

        AiProviderConfig* record = findProviderById(entry.id);
        if (!record) {
            m_providers.append(AiProviderConfig());
            record = &m_providers.last();
            record->id = entry.id;
            record->builtIn = entry.builtIn;
        }
        record->displayName = entry.displayName;
        record->baseUrl = entry.baseUrl;
        record->model = entry.model;
        record->apiKeyEnv = entry.apiKeyEnv;
        record->rememberApiKey = entry.rememberApiKey;
    }
    if (reading.hadClearKeys)
        settings.setValue(kProvidersJsonKey, reading.textWithoutKeys);
}

// Fills savedApiKey of every provider that remembers its key: a key found in clear is written
// to the store, any other is read from it. False when the store could not take a key.
bool TirvelAiChatDockWidget::loadRememberedApiKeys(const QHash<QString, QString>& clearKeys)
{
    TirvelSecretStore* store = TirvelSecretStore::instance();
    bool stored = true;
    for (AiProviderConfig& provider : m_providers) {
        provider.savedApiKey.clear();
        if (!provider.rememberApiKey)
            continue;
        const QString secretKey = AiChatProviderDefaults::secretKeyFor(provider.id);
        const auto clearKey = clearKeys.constFind(provider.id);
        if (clearKey != clearKeys.constEnd()) {
            provider.savedApiKey = *clearKey;
            if (!store->write(secretKey, *clearKey))
                stored = false;
        } else {
            QString value;
            if (store->read(secretKey, &value))
                provider.savedApiKey = value;
        }
        // An unreadable entry is recorded as unknown (null), so that clearing "Remember API
        // key" still removes it.
        m_lastStoredApiKeys.insert(provider.id, provider.savedApiKey.isEmpty()
                                                    ? QString()
                                                    : provider.savedApiKey);
    }
    return stored;
}

void TirvelAiChatDockWidget::persistSettings()
{
    syncActiveProviderFromFields();
    {
        const std::unique_ptr<QSettings> settings = MakeProductSettings();
        settings->setValue(kSelectedProviderKey, currentProviderId());
        QJsonArray array;
        for (const AiProviderConfig& provider : m_providers) {
            QJsonObject object;
            object.insert(QStringLiteral("id"), provider.id);
            object.insert(QStringLiteral("display_name"), provider.displayName);
            object.insert(QStringLiteral("base_url"), provider.baseUrl);
            object.insert(QStringLiteral("model"), provider.model);
            object.insert(QStringLiteral("api_key_env"), provider.apiKeyEnv);
            object.insert(QStringLiteral("remember_api_key"), provider.rememberApiKey);
            object.insert(QStringLiteral("saved_api_key"), QString());
            object.insert(QStringLiteral("built_in"), provider.builtIn);
            array.append(object);
        }
        settings->setValue(kProvidersJsonKey,
                           QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    }
    if (!storeRememberedApiKeys())
        appendSystemMessage(keychainUnavailableText());
}

// Brings the store in line with the list: a remembered key written when it changed, the entry
// of a provider that no longer remembers a key (or is gone) removed. False when a key could
// not be written; it then stays in memory only, and is not tried again until it changes.
bool TirvelAiChatDockWidget::storeRememberedApiKeys()
{
    TirvelSecretStore* store = TirvelSecretStore::instance();
    bool stored = true;
    QSet<QString> listed;
    for (const AiProviderConfig& provider : m_providers) {
        listed.insert(provider.id);
        const QString secretKey = AiChatProviderDefaults::secretKeyFor(provider.id);
        const QString wanted = provider.rememberApiKey ? provider.savedApiKey : QString();
        const auto known = m_lastStoredApiKeys.constFind(provider.id);
        if (!wanted.isEmpty()) {
            if (known != m_lastStoredApiKeys.constEnd() && *known == wanted)
                continue;
            if (!store->write(secretKey, wanted))
                stored = false;
            m_lastStoredApiKeys.insert(provider.id, wanted);
        } else if (known != m_lastStoredApiKeys.constEnd()) {
            if (store->remove(secretKey))
                m_lastStoredApiKeys.remove(provider.id);
        }
    }
    for (auto it = m_lastStoredApiKeys.begin(); it != m_lastStoredApiKeys.end();) {
        if (!listed.contains(it.key())
            && store->remove(AiChatProviderDefaults::secretKeyFor(it.key())))
            it = m_lastStoredApiKeys.erase(it);
        else
            ++it;
    }
    return stored;
}

QString TirvelAiChatDockWidget::keychainUnavailableText() const
{
    return tr("The system keychain is unavailable; the API key is kept for this session only.");
}

void TirvelAiChatDockWidget::onSaveConfigClicked()
{
    persistSettings();
    appendSystemMessage(tr("AI chat settings saved."));
}
