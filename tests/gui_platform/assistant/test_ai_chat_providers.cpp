// The assistant's providers: the built-ins, the stored list and its odd shapes, the older
// single-provider settings, the fields kept in step with the records, and the remembered keys,
// which live in the secret store only: a marker key never shows in the settings file.
#include "AiChatTestAccess.h"
#include "AssistantTestSupport.h"
#include "InMemorySecretStore.h"

#include "DrawerOutput.h"
#include "ProjectState.h"
#include "TirvelSecretStore.h"

#include "../../support/OvraGuiTestApplication.h"
#include "OvraTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace test_ai_chat_providers_cpp {

using Access = TirvelAiChatDockWidgetTestAccess;
using assistant_test::InMemorySecretStore;

namespace {

// Default addresses of the two built-ins. Cases compare against them wherever a stored or typed
// address was empty or only spaces and the panel filled in the provider's own default.
const QString kDeepSeekUrl = QStringLiteral("https://api.deepseek.com");
const QString kQwenUrl = QStringLiteral("https://dashscope.aliyuncs.com/compatible-mode/v1");
// Exact transcript text the panel writes when the secret store refuses a write. Cases count its
// occurrences, so a change to the wording has to be made here too.
const QString kKeychainUnavailable = QStringLiteral(
    "The system keychain is unavailable; the API key is kept for this session only.");
// A key value that appears nowhere else, so finding these bytes in the settings file, the logger
// or the message channel proves the key leaked there. It is a QByteArray so it can be searched for
// directly in raw file bytes.
const QByteArray kMarker = "sk-MARKER-7f3c91";

QString Marker() { return QString::fromLatin1(kMarker); }

// Each helper opens its own QSettings and lets the unique_ptr destroy it on return. Destroying a
// QSettings writes pending changes out, so SettingsFileBytes called right afterwards already sees
// the value.
void SetSetting(const QString& key, const QVariant& value)
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    settings->setValue(key, value);
}

// Gives an invalid QVariant when the key is absent, so toString() yields an empty string and
// toBool() yields false.
QVariant Setting(const QString& key)
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    return settings->value(key);
}

bool HasSetting(const QString& key)
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    return settings->contains(key);
}

// Reads the raw settings file under the case folder that SetUp makes HOME, bypassing QSettings so
// leaks are seen as stored bytes. If the file cannot be opened the result is empty, and any
// contains() check on it is false.
QByteArray SettingsFileBytes()
{
    QFile file(QString::fromStdString(ovra_test::CaseFolder()) +
               QStringLiteral("/config/Tirvel/Tirvel.conf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing key or unparsable text gives a null document, and array() on that is empty. Size
// checks therefore read 0 rather than failing.
QJsonArray StoredProviders()
{
    return QJsonDocument::fromJson(Setting(QStringLiteral("AiChat/ProvidersJson")).toString().toUtf8())
        .array();
}

// Returns the first record whose id matches, or an empty object. On the empty object every value()
// lookup is undefined, so a missing record shows up as mismatched fields.
QJsonObject StoredProvider(const QString& id)
{
    for (const QJsonValue& value : StoredProviders())
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    return {};
}

// Ids in the panel's own list order, built-ins first. Several cases compare the whole ordered
// list.
QStringList ProviderIds(TirvelAiChatDockWidget& panel)
{
    QStringList ids;
    for (const auto& provider : Access::providers(panel))
        ids << provider.id;
    return ids;
}

// Returns a pointer into the list passed in, so it stays valid only while that list lives; cases
// therefore keep a local copy of Access::providers. Gives nullptr for an unknown id.
const TirvelAiChatDockWidget::AiProviderConfig* Provider(
    const QList<TirvelAiChatDockWidget::AiProviderConfig>& providers, const QString& id)
{
    for (const auto& provider : providers)
        if (provider.id == id)
            return &provider;
    return nullptr;
}

// Runs what the panel posted to its own event queue (a message after the transcript reset).
void SettlePanel() { QCoreApplication::processEvents(); }

// Everything that went to Qt's logger during the case.
QStringList& LoggedLines()
{
    // A function-local static, because the plain-function message handler has nowhere else to
    // write. It is never cleared, so lines collect over the whole run and every TearDown rescans
    // them all.
    static QStringList lines;
    return lines;
}

// Matches Qt's message handler signature. It keeps only the text, since TearDown searches that
// alone for the marker.
void RecordLogLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    LoggedLines() << text;
}

// Every case also proves that the marker key reached neither Qt's logger nor the message
// channel, whatever it did with the key.
class AiChatProviders : public ::testing::Test
{
protected:
    // HOME points at the per-case folder so each case starts with no settings file. Clearing the
    // three key variables means a resolved key can only come from what the case itself sets. The
    // application must exist before any widget is built, and the handler and connection are in
    // place before a panel can log anything.
    void SetUp() override
    {
        qputenv("HOME", QByteArray::fromStdString(ovra_test::CaseFolder()));
        qunsetenv("DEEPSEEK_API_KEY");
        qunsetenv("DASHSCOPE_API_KEY");
        qunsetenv("OPENAI_API_KEY");
        ovra_test::GuiApplication();
        qInstallMessageHandler(RecordLogLine);
        // The lambda captures this, so the connection has to be cut in TearDown before the fixture
        // and m_channel are destroyed.
        m_channelConnection = QObject::connect(
            DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage,
            [this](int, const QString& text) { m_channel << text; });
    }

    // Disconnect and restore the default handler first, so nothing arrives while the collected
    // lines are scanned. The checks run for every case, including ones that never touch the
    // marker.
    void TearDown() override
    {
        QObject::disconnect(m_channelConnection);
        qInstallMessageHandler(nullptr);
        for (const QString& line : LoggedLines())
            EXPECT_FALSE(line.contains(Marker())) << line.toStdString();
        for (const QString& line : m_channel)
            EXPECT_FALSE(line.contains(Marker())) << line.toStdString();
    }

    // A fresh store per case. As the last case shows, constructing an InMemorySecretStore makes
    // TirvelSecretStore::instance() return it, so every panel in the case reads and writes here,
    // and destroying it restores the system store. Cases read entries, writes and refuseWrites
    // directly.
    InMemorySecretStore m_store;
    QMetaObject::Connection m_channelConnection;
    // Text of every MessageWidgetMessage sent during the case; the int argument is dropped.
    QStringList m_channel;
};

} // namespace

// With no settings at all, the panel starts from its two built-ins in a fixed order. Their name
// and key-variable fields are read-only, and the remove button is disabled.
TEST_F(AiChatProviders, FirstStartShowsTheTwoBuiltInsWithDeepSeekSelected)
{
    TirvelAiChatDockWidget panel;
    EXPECT_EQ(ProviderIds(panel), QStringList({"deepseek", "qwen"}));
    EXPECT_EQ(Access::providerCombo(panel)->count(), 2);
    EXPECT_EQ(Access::providerCombo(panel)->itemText(1), QStringLiteral("Qwen"));
    EXPECT_EQ(panel.selectedProviderIdForTest(), QStringLiteral("deepseek"));
    EXPECT_EQ(panel.providerNameForTest(), QStringLiteral("DeepSeek"));
    EXPECT_EQ(panel.apiKeyEnvForTest(), QStringLiteral("DEEPSEEK_API_KEY"));
    EXPECT_EQ(panel.baseUrlForTest(), kDeepSeekUrl);
    EXPECT_EQ(panel.modelForTest(), QStringLiteral("deepseek-v4-flash"));
    EXPECT_TRUE(Access::providerNameEdit(panel)->isReadOnly());
    EXPECT_TRUE(Access::apiKeyEnvEdit(panel)->isReadOnly());
    EXPECT_FALSE(Access::removeButton(panel)->isEnabled());
    EXPECT_TRUE(Access::apiKeyEdit(panel)->text().isEmpty());
    EXPECT_EQ(Access::apiKeyEdit(panel)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(panel.apiKeyPlaceholderTextForTest(), QStringLiteral("Falls back to DEEPSEEK_API_KEY"));

    // Switching providers loads that provider's own defaults into the fields.
    ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("qwen")));
    EXPECT_EQ(panel.baseUrlForTest(), kQwenUrl);
    EXPECT_EQ(panel.modelForTest(), QStringLiteral("qwen-plus"));
    EXPECT_EQ(panel.apiKeyPlaceholderTextForTest(), QStringLiteral("Falls back to DASHSCOPE_API_KEY"));
    // Starting up and switching providers write no provider list; only a save or persist creates
    // it.
    EXPECT_FALSE(HasSetting(QStringLiteral("AiChat/ProvidersJson")));
}

TEST_F(AiChatProviders, OlderSettingsMoveTheKeyToTheStoreAndOutOfTheFileAtOnce)
{
    // Spaces around the older address and before the key show what gets trimmed. The address is
    // trimmed (185), while the key keeps its space in the store and in the field (181, 188) and is
    // trimmed only when resolved (213).
    SetSetting(QStringLiteral("AiChat/BaseUrl"), QStringLiteral(" https://old.example/v1 "));
    SetSetting(QStringLiteral("AiChat/Model"), QStringLiteral("old-model"));
    SetSetting(QStringLiteral("AiChat/RememberApiKey"), true);
    SetSetting(QStringLiteral("AiChat/ApiKey"), QStringLiteral(" ") + Marker());
    // Precondition: the marker is on disk before the panel starts, so the later false check proves
    // the constructor itself removed it.
    ASSERT_TRUE(SettingsFileBytes().contains(kMarker));

    TirvelAiChatDockWidget panel;
    // The older key is moved in the constructor, filed under the deepseek id, with no save needed.
    EXPECT_EQ(m_store.entries.value(QStringLiteral("AiChat/ApiKey/deepseek")),
              QStringLiteral(" ") + Marker());
    EXPECT_FALSE(HasSetting(QStringLiteral("AiChat/ApiKey")));
    EXPECT_FALSE(SettingsFileBytes().contains(kMarker));
    EXPECT_EQ(panel.baseUrlForTest(), QStringLiteral("https://old.example/v1"));
    EXPECT_EQ(panel.modelForTest(), QStringLiteral("old-model"));
    EXPECT_TRUE(Access::rememberCheck(panel)->isChecked());
    EXPECT_EQ(Access::apiKeyEdit(panel)->text(), QStringLiteral(" ") + Marker());
    // The keychain message would be posted to the event queue, so the queue has to run before the
    // transcript can show its absence.
    SettlePanel();
    EXPECT_FALSE(panel.transcriptPlainTextForTest().contains(kKeychainUnavailable));

    Access::saveButton(panel)->click();
    // A save writes both built-ins, not only the edited one.
    const QJsonArray stored = StoredProviders();
    ASSERT_EQ(stored.size(), 2);
    const QJsonObject deepseek = StoredProvider(QStringLiteral("deepseek"));
    EXPECT_EQ(deepseek.value(QStringLiteral("base_url")).toString(),
              QStringLiteral("https://old.example/v1"));
    EXPECT_TRUE(deepseek.value(QStringLiteral("remember_api_key")).toBool());
    // The record keeps saved_api_key as an empty string rather than dropping the field.
    EXPECT_EQ(deepseek.value(QStringLiteral("saved_api_key")), QJsonValue(QString()));
    // The saved record has exactly eight fields. Adding or dropping a field in the saved form
    // changes this count.
    EXPECT_EQ(deepseek.size(), 8);
    EXPECT_TRUE(StoredProvider(QStringLiteral("qwen")).value(QStringLiteral("built_in")).toBool());
    EXPECT_TRUE(panel.transcriptPlainTextForTest().contains(QStringLiteral("AI chat settings saved.")));
    // The other older keys stay as they were; only the clear key went.
    EXPECT_EQ(Setting(QStringLiteral("AiChat/BaseUrl")).toString(),
              QStringLiteral(" https://old.example/v1 "));
    EXPECT_EQ(Setting(QStringLiteral("AiChat/Model")).toString(), QStringLiteral("old-model"));
    EXPECT_TRUE(Setting(QStringLiteral("AiChat/RememberApiKey")).toBool());
    EXPECT_FALSE(SettingsFileBytes().contains(kMarker));

    // The next start finds the key in the store alone.
    TirvelAiChatDockWidget next;
    EXPECT_EQ(Access::apiKeyEdit(next)->text(), QStringLiteral(" ") + Marker());
    // Resolving trims the stored " marker" down to the bare marker.
    EXPECT_EQ(Access::resolvedApiKey(next), Marker());
}

// When the older remember flag is false, the key is neither shown nor moved into the store. It
// still vanishes from the file (225).
TEST_F(AiChatProviders, OlderKeyWithoutRememberIsNotTaken)
{
    SetSetting(QStringLiteral("AiChat/RememberApiKey"), false);
    SetSetting(QStringLiteral("AiChat/ApiKey"), Marker());
    TirvelAiChatDockWidget panel;
    EXPECT_FALSE(Access::rememberCheck(panel)->isChecked());
    EXPECT_TRUE(Access::apiKeyEdit(panel)->text().isEmpty());
    EXPECT_TRUE(m_store.entries.isEmpty());
    EXPECT_TRUE(Access::resolvedApiKey(panel).isEmpty());
    EXPECT_FALSE(SettingsFileBytes().contains(kMarker));
}

TEST_F(AiChatProviders, UnusableStoredListsGiveTheBuiltInsAndIgnoreTheOlderKeys)
{
    // The list texts are an empty array, a lone object, invalid JSON and a JSON string; none
    // yields a usable array. Settings persist across iterations in the same case folder, and each
    // pass overwrites the same three keys.
    const char* const lists[] = {"[]", "{\"id\":\"deepseek\"}", "not json", "\"text\""};
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        SetSetting(QStringLiteral("AiChat/ProvidersJson"), QString::fromLatin1(list));
        SetSetting(QStringLiteral("AiChat/BaseUrl"), QStringLiteral("https://old.example"));
        SetSetting(QStringLiteral("AiChat/Model"), QStringLiteral("old-model"));
        TirvelAiChatDockWidget panel;
        EXPECT_EQ(ProviderIds(panel), QStringList({"deepseek", "qwen"}));
        // The older BaseUrl and Model values are present but are not applied when a provider list
        // key exists, even an unusable one.
        EXPECT_EQ(panel.baseUrlForTest(), kDeepSeekUrl);
        EXPECT_EQ(panel.modelForTest(), QStringLiteral("deepseek-v4-flash"));
    }
}

TEST_F(AiChatProviders, StoredBuiltInFlagsAndDuplicateIds)
{
    // The stored list tests how records are read. deepseek claims built_in false, " team " has a
    // padded id and built_in true, dup appears twice with conflicting fields, one record has no
    // id, and the number 7 is not an object.
    SetSetting(QStringLiteral("AiChat/ProvidersJson"),
               QStringLiteral(
                   "[{\"id\":\"deepseek\",\"display_name\":\"DS\",\"built_in\":false},"
                   "{\"id\":\" team \",\"display_name\":\"Team\",\"built_in\":true,"
                   "\"base_url\":\"https://team.example\",\"model\":\"m1\"},"
                   "{\"id\":\"dup\",\"display_name\":\"First\",\"built_in\":true},"
                   "{\"id\":\"dup\",\"display_name\":\"Second\",\"base_url\":\"https://two\","
                   "\"model\":\"m2\",\"api_key_env\":\"TWO_KEY\",\"built_in\":false},"
                   "{\"display_name\":\"no id\"},7]"));
    SetSetting(QStringLiteral("AiChat/SelectedProviderId"), QStringLiteral("team"));
    TirvelAiChatDockWidget panel;
    // Built-ins come first and stored records follow in stored order. The padded id is trimmed to
    // "team", the second dup is merged rather than listed, and the record without an id and the
    // number 7 are skipped.
    EXPECT_EQ(ProviderIds(panel), QStringList({"deepseek", "qwen", "team", "dup"}));
    const auto providers = Access::providers(panel);
    // A built-in stays built-in despite a stored false flag, while its stored display name is
    // still taken.
    EXPECT_TRUE(Provider(providers, "deepseek")->builtIn);
    EXPECT_EQ(Provider(providers, "deepseek")->displayName, QStringLiteral("DS"));
    EXPECT_TRUE(Provider(providers, "team")->builtIn);
    const auto* dup = Provider(providers, "dup");
    // For the duplicate id the later record's fields win, but builtIn stays true as the first
    // record set it.
    EXPECT_EQ(dup->displayName, QStringLiteral("Second"));
    EXPECT_EQ(dup->baseUrl, QStringLiteral("https://two"));
    EXPECT_EQ(dup->apiKeyEnv, QStringLiteral("TWO_KEY"));
    EXPECT_TRUE(dup->builtIn);

    // The stored choice is active; a built-in one cannot be removed.
    EXPECT_EQ(panel.selectedProviderIdForTest(), QStringLiteral("team"));
    EXPECT_TRUE(Access::providerNameEdit(panel)->isReadOnly());
    EXPECT_FALSE(Access::removeButton(panel)->isEnabled());
    // Calls the slot by name, bypassing the disabled button, to show the slot itself refuses. The
    // string has to match the slot's name.
    QMetaObject::invokeMethod(&panel, "onRemoveProviderClicked");
    EXPECT_EQ(ProviderIds(panel).size(), 4);
    EXPECT_TRUE(panel.transcriptPlainTextForTest().contains(
        QStringLiteral("Built-in providers cannot be removed.")));
}

TEST_F(AiChatProviders, EmptyValuesAreFilledOnlyFromTheProvidersOwnDefaults)
{
    // Empty values, and qwen's base_url of a single space, count as missing. Each is filled only
    // from that same provider's defaults; custom_x has none, so its address and model stay empty.
    SetSetting(QStringLiteral("AiChat/ProvidersJson"),
               QStringLiteral("[{\"id\":\"deepseek\",\"base_url\":\"\",\"model\":\"\"},"
                              "{\"id\":\"qwen\",\"base_url\":\" \",\"model\":\"\",\"api_key_env\":\"\"},"
                              "{\"id\":\"custom_x\",\"display_name\":\"\",\"base_url\":\"\","
                              "\"model\":\"\",\"api_key_env\":\"\"}]"));
    SetSetting(QStringLiteral("AiChat/SelectedProviderId"), QStringLiteral("nobody"));
    TirvelAiChatDockWidget panel;
    // A stored choice that names no provider selects the first.
    EXPECT_EQ(panel.selectedProviderIdForTest(), QStringLiteral("deepseek"));
    EXPECT_EQ(panel.baseUrlForTest(), kDeepSeekUrl);
    EXPECT_EQ(panel.modelForTest(), QStringLiteral("deepseek-v4-flash"));
    ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("qwen")));
    EXPECT_EQ(panel.baseUrlForTest(), kQwenUrl);
    EXPECT_EQ(panel.modelForTest(), QStringLiteral("qwen-plus"));
    EXPECT_EQ(panel.apiKeyEnvForTest(), QStringLiteral("DASHSCOPE_API_KEY"));
    ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("custom_x")));
    // An empty display name shows the id instead, and a missing key variable falls back to
    // OPENAI_API_KEY.
    EXPECT_EQ(panel.providerNameForTest(), QStringLiteral("custom_x"));
    EXPECT_EQ(panel.apiKeyEnvForTest(), QStringLiteral("OPENAI_API_KEY"));
    EXPECT_TRUE(panel.baseUrlForTest().isEmpty());
    EXPECT_TRUE(panel.modelForTest().isEmpty());
    // Access::baseUrl and Access::model are the values the panel resolves for use, unlike the
    // field text read by the ForTest getters. For custom_x both are empty too.
    EXPECT_TRUE(Access::baseUrl(panel).isEmpty());
    EXPECT_TRUE(Access::model(panel).isEmpty());
}

TEST_F(AiChatProviders, UserProviderWithoutAddressStaysEmptyAcrossARestart)
{
    QString id;
    {
        TirvelAiChatDockWidget panel;
        // Empty address, model and key-variable arguments give a provider with none of them set.
        id = panel.addCustomProviderForTest(QStringLiteral("Mine"), QString(), QString(), QString());
        // No other service's address and no other service's key variable.
        EXPECT_TRUE(Access::baseUrl(panel).isEmpty());
        EXPECT_TRUE(Access::model(panel).isEmpty());
        EXPECT_EQ(Access::apiKeyEnv(panel), QStringLiteral("OPENAI_API_KEY"));
        // DEEPSEEK_API_KEY is also set, to show the custom provider reads only its own variable.
        // The OPENAI value's spaces are trimmed on resolve.
        qputenv("OPENAI_API_KEY", "  openai-value ");
        qputenv("DEEPSEEK_API_KEY", "deepseek-value");
        EXPECT_EQ(Access::resolvedApiKey(panel), QStringLiteral("openai-value"));
        // The panel is written out and then destroyed at the closing brace, before the next panel
        // loads those settings.
        Access::persist(panel);
    }
    TirvelAiChatDockWidget next;
    EXPECT_EQ(next.selectedProviderIdForTest(), id);
    EXPECT_TRUE(next.baseUrlForTest().isEmpty());
    EXPECT_TRUE(next.modelForTest().isEmpty());
    EXPECT_EQ(next.apiKeyEnvForTest(), QStringLiteral("OPENAI_API_KEY"));
}

TEST_F(AiChatProviders, ClearedQwenBaseUrlFallsBackToQwensOwnAddress)
{
    {
        TirvelAiChatDockWidget panel;
        ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("qwen")));
        // Clearing the address and giving the model only spaces leaves both empty in effect.
        Access::baseUrlEdit(panel)->clear();
        Access::modelEdit(panel)->setText(QStringLiteral("  "));
        // Written into the record as a request would be.
        ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("deepseek")));
        ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("qwen")));
        // The field keeps the cleared address for the session, while the resolved values fall back
        // to qwen's defaults.
        EXPECT_TRUE(panel.baseUrlForTest().isEmpty());
        EXPECT_EQ(Access::baseUrl(panel), kQwenUrl);
        EXPECT_EQ(Access::model(panel), QStringLiteral("qwen-plus"));
        Access::persist(panel);
        // The empty address is saved as such, not replaced by the default.
        EXPECT_TRUE(StoredProvider(QStringLiteral("qwen")).value(QStringLiteral("base_url")).toString().isEmpty());
    }
    TirvelAiChatDockWidget next;
    EXPECT_EQ(next.selectedProviderIdForTest(), QStringLiteral("qwen"));
    // On load the empty stored address is filled from qwen's defaults, as in the empty-values
    // case.
    EXPECT_EQ(next.baseUrlForTest(), kQwenUrl);
    EXPECT_EQ(next.modelForTest(), QStringLiteral("qwen-plus"));
}

TEST_F(AiChatProviders, RememberedKeyLivesInTheStoreUntrimmedAndGoesWhenRememberIsCleared)
{
    TirvelAiChatDockWidget panel;
    // Spaces at both ends show that the store keeps the key exactly as typed, while resolving
    // trims it (355).
    const QString typed = QStringLiteral("  ") + Marker() + QStringLiteral(" ");
    Access::apiKeyEdit(panel)->setText(typed);
    Access::rememberCheck(panel)->setChecked(true);
    Access::saveButton(panel)->click();
    EXPECT_EQ(m_store.entries.value(QStringLiteral("AiChat/ApiKey/deepseek")), typed);
    EXPECT_EQ(Access::resolvedApiKey(panel), Marker());
    EXPECT_EQ(StoredProvider(QStringLiteral("deepseek")).value(QStringLiteral("saved_api_key")),
              QJsonValue(QString()));
    EXPECT_TRUE(StoredProvider(QStringLiteral("deepseek")).value(QStringLiteral("remember_api_key")).toBool());
    EXPECT_FALSE(SettingsFileBytes().contains(kMarker));

    // Saving again with nothing changed does not bother the keychain.
    const int writes = m_store.writes;
    Access::saveButton(panel)->click();
    EXPECT_EQ(m_store.writes, writes);

    // Clearing remember and saving removes the store entry and sets the record's flag to false.
    Access::rememberCheck(panel)->setChecked(false);
    Access::saveButton(panel)->click();
    EXPECT_FALSE(m_store.entries.contains(QStringLiteral("AiChat/ApiKey/deepseek")));
    EXPECT_FALSE(StoredProvider(QStringLiteral("deepseek")).value(QStringLiteral("remember_api_key")).toBool());
    EXPECT_FALSE(SettingsFileBytes().contains(kMarker));

    // The typed key still serves this session; a switch of providers drops it.
    EXPECT_EQ(Access::resolvedApiKey(panel), Marker());
    ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("qwen")));
    ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("deepseek")));
    EXPECT_TRUE(Access::apiKeyEdit(panel)->text().isEmpty());
}

TEST_F(AiChatProviders, ClearKeysInTheStoredListMoveToTheStoreAtOnce)
{
    // qwen remembers a key with a leading space. custom_old does not remember its key and carries
    // an unknown "extra" field, used to check that loading keeps untouched fields.
    SetSetting(QStringLiteral("AiChat/ProvidersJson"),
               QStringLiteral("[{\"id\":\"qwen\",\"remember_api_key\":true,\"saved_api_key\":\" ") +
                   Marker() +
                   QStringLiteral("\",\"built_in\":true},"
                                  "{\"id\":\"custom_old\",\"display_name\":\"Old\",\"base_url\":"
                                  "\"https://old.example\",\"remember_api_key\":false,"
                                  "\"saved_api_key\":\"") +
                   Marker() + QStringLiteral("-2\",\"extra\":1}]"));
    SetSetting(QStringLiteral("AiChat/SelectedProviderId"), QStringLiteral("qwen"));
    TirvelAiChatDockWidget panel;
    // The constructor rewrites the stored list at once, so no key remains on disk even though
    // nothing was saved.
    EXPECT_FALSE(SettingsFileBytes().contains(kMarker));
    EXPECT_EQ(m_store.entries.value(QStringLiteral("AiChat/ApiKey/qwen")),
              QStringLiteral(" ") + Marker());
    // A key the provider did not remember is dropped, not moved.
    EXPECT_FALSE(m_store.entries.contains(QStringLiteral("AiChat/ApiKey/custom_old")));
    EXPECT_EQ(Access::apiKeyEdit(panel)->text(), QStringLiteral(" ") + Marker());
    // Only the keys changed in the stored text.
    const QJsonObject old = StoredProvider(QStringLiteral("custom_old"));
    // Only saved_api_key was blanked; unknown and ordinary fields are written back unchanged.
    EXPECT_EQ(old.value(QStringLiteral("saved_api_key")), QJsonValue(QString()));
    EXPECT_EQ(old.value(QStringLiteral("extra")), QJsonValue(1));
    EXPECT_EQ(old.value(QStringLiteral("base_url")).toString(), QStringLiteral("https://old.example"));
}

TEST_F(AiChatProviders, KeyFromTheStoreShowsForAProviderThatRemembersIt)
{
    // The store holds keys for both built-ins, but the stored list marks only qwen as remembering.
    m_store.entries.insert(QStringLiteral("AiChat/ApiKey/qwen"), QStringLiteral("stored-qwen"));
    m_store.entries.insert(QStringLiteral("AiChat/ApiKey/deepseek"), QStringLiteral("not-remembered"));
    SetSetting(QStringLiteral("AiChat/ProvidersJson"),
               QStringLiteral("[{\"id\":\"qwen\",\"remember_api_key\":true}]"));
    TirvelAiChatDockWidget panel;
    // deepseek is selected first and its store entry is ignored because its record does not
    // remember a key.
    EXPECT_TRUE(Access::apiKeyEdit(panel)->text().isEmpty());
    ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("qwen")));
    EXPECT_EQ(Access::apiKeyEdit(panel)->text(), QStringLiteral("stored-qwen"));
    EXPECT_EQ(Access::resolvedApiKey(panel), QStringLiteral("stored-qwen"));
}

TEST_F(AiChatProviders, UnavailableKeychainKeepsTheKeyForTheSessionAndSaysSoOnce)
{
    // Every store write now fails, which is how an unavailable keychain looks to the panel.
    m_store.refuseWrites = true;
    TirvelAiChatDockWidget panel;
    Access::apiKeyEdit(panel)->setText(Marker());
    Access::rememberCheck(panel)->setChecked(true);
    // Two saves: each still reports success, but the keychain message appears only on the first.
    Access::saveButton(panel)->click();
    Access::saveButton(panel)->click();
    const QString transcript = panel.transcriptPlainTextForTest();
    EXPECT_EQ(transcript.count(kKeychainUnavailable), 1);
    EXPECT_EQ(transcript.count(QStringLiteral("AI chat settings saved.")), 2);
    EXPECT_FALSE(SettingsFileBytes().contains(kMarker));
    // Unlike the remembered-key case, switching away and back keeps the key, because the refused
    // key is held for the session.
    ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("qwen")));
    ASSERT_TRUE(panel.selectProviderForTest(QStringLiteral("deepseek")));
    EXPECT_EQ(Access::resolvedApiKey(panel), Marker());
}

TEST_F(AiChatProviders, UnavailableKeychainDuringMigrationIsReportedAfterTheReset)
{
    // Migration now meets a refusing store. The marker must still leave the file, the key must
    // stay usable for the session, and the message must appear after the reset.
    m_store.refuseWrites = true;
    SetSetting(QStringLiteral("AiChat/RememberApiKey"), true);
    SetSetting(QStringLiteral("AiChat/ApiKey"), Marker());
    TirvelAiChatDockWidget panel;
    // Without running the queue the message would not be visible yet, since it is posted after the
    // transcript reset.
    SettlePanel();
    EXPECT_TRUE(panel.transcriptPlainTextForTest().contains(kKeychainUnavailable));
    EXPECT_FALSE(SettingsFileBytes().contains(kMarker));
    EXPECT_EQ(Access::resolvedApiKey(panel), Marker());
}

TEST_F(AiChatProviders, RemovingTheSelectedUserProviderSelectsDeepSeekAndForgetsItsKey)
{
    TirvelAiChatDockWidget panel;
    // The add button creates an editable user provider with a "custom_" id, the default name and
    // OPENAI_API_KEY, and selects it.
    Access::addButton(panel)->click();
    const QString id = panel.selectedProviderIdForTest();
    EXPECT_TRUE(id.startsWith(QStringLiteral("custom_")));
    EXPECT_EQ(panel.providerNameForTest(), QStringLiteral("Custom Provider"));
    EXPECT_EQ(panel.apiKeyEnvForTest(), QStringLiteral("OPENAI_API_KEY"));
    EXPECT_TRUE(panel.baseUrlForTest().isEmpty());
    EXPECT_FALSE(Access::providerNameEdit(panel)->isReadOnly());
    EXPECT_TRUE(Access::removeButton(panel)->isEnabled());
    Access::apiKeyEdit(panel)->setText(QStringLiteral("custom-key"));
    Access::rememberCheck(panel)->setChecked(true);
    // persist writes without a click, and stores the remembered key under "AiChat/ApiKey/" plus
    // the id.
    Access::persist(panel);
    ASSERT_TRUE(m_store.entries.contains(QStringLiteral("AiChat/ApiKey/") + id));

    // Removing the selected user provider goes back to deepseek with an empty key field and
    // remember cleared. By the following persist at the latest, the removed provider's key is gone
    // from the store too.
    Access::removeButton(panel)->click();
    EXPECT_EQ(ProviderIds(panel), QStringList({"deepseek", "qwen"}));
    EXPECT_EQ(panel.selectedProviderIdForTest(), QStringLiteral("deepseek"));
    EXPECT_EQ(panel.providerNameForTest(), QStringLiteral("DeepSeek"));
    EXPECT_EQ(panel.baseUrlForTest(), kDeepSeekUrl);
    EXPECT_FALSE(Access::rememberCheck(panel)->isChecked());
    EXPECT_TRUE(Access::apiKeyEdit(panel)->text().isEmpty());
    EXPECT_FALSE(Access::removeButton(panel)->isEnabled());
    Access::persist(panel);
    EXPECT_TRUE(m_store.entries.isEmpty());
}

TEST_F(AiChatProviders, TestDriversTrimAndRefuseUnknownIds)
{
    TirvelAiChatDockWidget panel;
    // Every argument is padded with spaces to show the add driver trims each one.
    const QString id = panel.addCustomProviderForTest(QStringLiteral("  Local  "),
                                                      QStringLiteral(" http://127.0.0.1:9/v1 "),
                                                      QStringLiteral(" m "), QStringLiteral(" MY_KEY "));
    EXPECT_TRUE(id.startsWith(QStringLiteral("custom_")));
    // The id is the 7-character "custom_" prefix plus a 36-character suffix, all in lower case.
    EXPECT_EQ(id.size(), 7 + 36);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(panel.selectedProviderIdForTest(), id);
    EXPECT_EQ(panel.providerNameForTest(), QStringLiteral("Local"));
    EXPECT_EQ(panel.baseUrlForTest(), QStringLiteral("http://127.0.0.1:9/v1"));
    EXPECT_EQ(panel.modelForTest(), QStringLiteral("m"));
    EXPECT_EQ(panel.apiKeyEnvForTest(), QStringLiteral("MY_KEY"));
    EXPECT_EQ(Access::providerCombo(panel)->currentText(), QStringLiteral("Local"));

    // An unknown id returns false and leaves the selection and fields as they were.
    EXPECT_FALSE(panel.selectProviderForTest(QStringLiteral("nobody")));
    EXPECT_EQ(panel.selectedProviderIdForTest(), id);
    EXPECT_EQ(panel.providerNameForTest(), QStringLiteral("Local"));

    // The key field empty and the named variable unset: no key.
    EXPECT_TRUE(Access::resolvedApiKey(panel).isEmpty());
    // A key variable named by the provider is read at resolve time and trimmed.
    qputenv("MY_KEY", " from-env ");
    EXPECT_EQ(Access::resolvedApiKey(panel), QStringLiteral("from-env"));
}

TEST_F(AiChatProviders, EditedNameReachesTheComboAndTheStoredList)
{
    TirvelAiChatDockWidget panel;
    const QString id = panel.addCustomProviderForTest(QStringLiteral("A"), QStringLiteral("https://a"),
                                                      QStringLiteral("m"), QStringLiteral("K"));
    // The padded new name is trimmed, then shown in the combo (item 2, after the two built-ins)
    // and written to the stored record by persist.
    Access::providerNameEdit(panel)->setText(QStringLiteral(" Renamed "));
    Access::persist(panel);
    EXPECT_EQ(Access::providerCombo(panel)->itemText(2), QStringLiteral("Renamed"));
    EXPECT_EQ(StoredProvider(id).value(QStringLiteral("display_name")).toString(),
              QStringLiteral("Renamed"));
    // persist also saves the selected id, and the list then holds the two built-ins plus this one
    // provider.
    EXPECT_EQ(Setting(QStringLiteral("AiChat/SelectedProviderId")).toString(), id);
    EXPECT_EQ(StoredProviders().size(), 3);
}

TEST(AiChatSecretStore, SystemKeychainAnswersWithoutHangingAndInstallsRestore)
{
    ovra_test::GuiApplication();
    qputenv("HOME", QByteArray::fromStdString(ovra_test::CaseFolder()));
    // Taken before any in-memory store exists, so it is the system store to compare against after
    // the scoped store is destroyed.
    TirvelSecretStore* system = TirvelSecretStore::instance();
    ASSERT_NE(system, nullptr);
    {
        InMemorySecretStore memory;
        // Constructing an in-memory store swaps the global instance; leaving the block restores
        // the earlier one.
        EXPECT_EQ(TirvelSecretStore::instance(), &memory);
    }
    EXPECT_EQ(TirvelSecretStore::instance(), system);

    // Headless machines have no keychain: every call answers false, promptly and cleanly.
    // Where one exists, a probe entry goes in and out again.
    const QString key = QStringLiteral("AiChat/ApiKey/test-probe");
    QString value = QStringLiteral("untouched");
    // If a write succeeds, read and remove must both succeed and the value must round-trip. If it
    // fails, read must also fail and leave the out-value untouched.
    if (system->write(key, QStringLiteral("probe"))) {
        EXPECT_TRUE(system->read(key, &value));
        EXPECT_EQ(value, QStringLiteral("probe"));
        EXPECT_TRUE(system->remove(key));
    } else {
        EXPECT_FALSE(system->read(key, &value));
        EXPECT_EQ(value, QStringLiteral("untouched"));
    }
    // Nothing went to a plain-text fallback beside the settings.
    EXPECT_FALSE(SettingsFileBytes().contains("probe"));
}

} // namespace test_ai_chat_providers_cpp
