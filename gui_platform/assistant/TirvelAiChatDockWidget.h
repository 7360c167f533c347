#pragma once
// The assistant panel: a chat with a model of the user's chosen provider, whose tool calls run
// as actions of the panel's own automation service. The panel owns its chat client and its
// service (Qt children), keeps the conversation and its logs, and exports them as a Python
// script for inspection or replay.
//
// The implementation is split by area:
//   AiChatPanel.cpp          widget tree, transcript blocks, Ctrl+Enter, language switch
//   AiChatProviders.cpp      provider list, fields, settings and the key to send
//   AiChatToolExecution.cpp  one tool call: lookup, validation, confirmation, action
//   AiChatConversation.cpp   prompts, requests, replies, repair attempts, busy state
//   AiChatScriptExport.cpp   the inspection and replay script
// GUI thread only.

#include "ovra_gui_platform_export.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class DeepSeekChatClient;
class TirvelAutomationService;
struct TirvelChatToolDefinition;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSettings;
class QTextBrowser;
class TirvelAiChatDockWidgetTestAccess;

class OVRA_GUI_PLATFORM_EXPORT TirvelAiChatDockWidget : public QWidget
{
    Q_OBJECT

public:
    struct AiProviderConfig
    {
        QString id;
        QString displayName;
        QString baseUrl;
        QString model;
        QString apiKeyEnv;
        // The remembered key; it lives in the secret store, never in the settings file.
        QString savedApiKey;
        bool rememberApiKey = false;
        bool builtIn = false;
    };

    struct ToolExecutionRecord
    {
        QString toolName;
        QJsonObject arguments;
        QVariantMap result;
    };

    explicit TirvelAiChatDockWidget(QWidget* parent = nullptr);
    ~TirvelAiChatDockWidget() override;

    // Driving and inspection without a network or a user.
    QString transcriptPlainTextForTest() const;
    void submitPromptForTest(const QString& prompt);
    bool processCompletionPayloadForTest(const QJsonObject& payload);
    QList<QVariant> toolResultsForTest() const;
    bool exportPythonInspectionScriptForTest(const QString& path, QString* error) const;
    QString pythonInspectionScriptTextForTest();
    QString addCustomProviderForTest(const QString& displayName, const QString& baseUrl,
                                     const QString& model, const QString& apiKeyEnv);
    bool selectProviderForTest(const QString& id);
    QString selectedProviderIdForTest() const;
    QString providerNameForTest() const;
    QString apiKeyEnvForTest() const;
    QString baseUrlForTest() const;
    QString modelForTest() const;
    QString apiKeyPlaceholderTextForTest() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tests' reach into the transcript blocks and provider accessors, which have no public
    // path of their own.
    friend class TirvelAiChatDockWidgetTestAccess;

private Q_SLOTS:
    void onProviderChanged(int index);
    void onAddProviderClicked();
    void onRemoveProviderClicked();
    void onSendClicked();
    void onClearClicked();
    void onCancelClicked();
    void onSaveConfigClicked();
    void onExportPythonScriptClicked();
    void onRequestStarted();
    void onRequestFinished();
    void onRequestSucceeded(const QJsonObject& payload);
    void onRequestFailed(const QString& message);

private:
    // Panel and transcript.
    void buildUi();
    void retranslateUi();
    void appendHtmlMessage(const QString& title, const QString& body, const QString& colour);
    void appendUserMessage(const QString& text);
    void appendAssistantMessage(const QString& text);
    void appendSystemMessage(const QString& text);
    void appendToolMessage(const QString& toolName, const QJsonObject& arguments,
                           const QVariantMap& result);
    // Shows tr(source) with %1 = argument (when given) and keeps both for a language switch.
    void setStatus(const char* source, const QString& argument = QString());

    // Providers and settings.
    void loadSettings();
    void persistSettings();
    void syncActiveProviderFromFields();
    void applyProviderToFields(const AiProviderConfig& provider);
    void updateProviderFieldState();
    void rebuildProviderCombo();
    AiProviderConfig* findProviderById(const QString& id);
    const AiProviderConfig* findProviderById(const QString& id) const;
    int providerIndexById(const QString& id) const;
    QString createCustomProviderId() const;
    QString currentProviderId() const;
    QString currentProviderApiKeyEnv() const;
    QString currentProviderDefaultBaseUrl() const;
    QString currentProviderDefaultModel() const;
    QString currentProviderDisplayName() const;
    QString resolvedApiKey() const;
    // Remembered keys live in the secret store (TirvelSecretStore), never in the settings.
    void readStoredProviders(const QString& storedList, QSettings& settings,
                             QHash<QString, QString>* clearKeys);
    bool loadRememberedApiKeys(const QHash<QString, QString>& clearKeys);
    bool storeRememberedApiKeys();
    QString keychainUnavailableText() const;

    // Tool calls.
    QVariantMap executeToolCall(const QString& toolName, const QJsonObject& arguments);
    bool confirmRiskyAction(const QString& toolName, const QJsonObject& arguments,
                            QString* refusal);
    QVariantMap makeFailureResult(const QString& action, const QString& code,
                                  const QString& message) const;
    QVariantMap makeValidationFailureResult(const TirvelChatToolDefinition& definition,
                                            const QString& error) const;
    QString buildArgumentRepairInstruction(const QList<ToolExecutionRecord>& records) const;

    // Conversation loop.
    void resetConversation();
    QString systemPrompt() const;
    void requestNextTurn();
    bool processCompletionPayload(const QJsonObject& payload, bool continueConversation);
    bool processAssistantMessage(const QJsonObject& message, bool continueConversation);
    QString extractAssistantContent(const QJsonValue& value) const;
    void setBusy(bool busy);

    // Script export.
    QString buildPythonInspectionScript() const;
    bool exportPythonInspectionScript(const QString& path, QString* error) const;

    DeepSeekChatClient* m_client = nullptr;
    TirvelAutomationService* m_automationService = nullptr;
    QTextBrowser* m_transcriptView = nullptr;
    QPlainTextEdit* m_inputEdit = nullptr;
    QComboBox* m_providerCombo = nullptr;
    QLineEdit* m_providerNameEdit = nullptr;
    QLineEdit* m_apiKeyEdit = nullptr;
    QLineEdit* m_apiKeyEnvEdit = nullptr;
    QLineEdit* m_baseUrlEdit = nullptr;
    QLineEdit* m_modelEdit = nullptr;
    QCheckBox* m_rememberApiKeyCheck = nullptr;
    QPushButton* m_addProviderButton = nullptr;
    QPushButton* m_removeProviderButton = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_saveConfigButton = nullptr;
    QPushButton* m_exportScriptButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    // The labels of the provider form, kept to set their texts again on a language switch.
    QList<QLabel*> m_formLabels;
    QJsonArray m_conversation;
    QList<QVariant> m_toolResults;
    QJsonArray m_requestLog;
    QJsonArray m_responseLog;
    QJsonArray m_toolCallLog;
    QList<AiProviderConfig> m_providers;
    QString m_activeProviderId;
    // Provider id -> the key its store entry was last read as or handed to (a null text when
    // unknown). Spares the keychain a call per prompt, and reports a failed write once per key.
    QHash<QString, QString> m_lastStoredApiKeys;
    int m_argumentRepairAttempts = 0;
    bool m_busy = false;
    bool m_autoConfirmRiskyActions = false;
    // The status text in English, so that a language switch can show it again.
    QString m_statusSource;
    QString m_statusArgument;
};
