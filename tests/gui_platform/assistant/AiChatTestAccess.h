/*
 * Gives tests direct reach into the AI chat panel's internals. The class hands out the panel's
 * widgets, its provider list and the service behind its tool calls. It also forwards to the
 * panel's methods that work out provider defaults, save settings and add transcript blocks. Each
 * accessor is a one-line pass-through, so it always reflects the panel's current state.
 */
#pragma once
// The tests' reach into the panel: its widgets, its transcript blocks and the provider values
// a request is built from, none of which has a public path of its own.

#include "TirvelAiChatDockWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// All members are static and take the panel by reference. Nothing is cached here: each call reads
// the panel again.
class TirvelAiChatDockWidgetTestAccess
{
public:
    using Panel = TirvelAiChatDockWidget;

    // The widget pointers belong to the panel and are valid only while that panel lives.
    static QComboBox* providerCombo(Panel& panel) { return panel.m_providerCombo; }
    static QLineEdit* providerNameEdit(Panel& panel) { return panel.m_providerNameEdit; }
    static QLineEdit* apiKeyEdit(Panel& panel) { return panel.m_apiKeyEdit; }
    static QLineEdit* apiKeyEnvEdit(Panel& panel) { return panel.m_apiKeyEnvEdit; }
    static QLineEdit* baseUrlEdit(Panel& panel) { return panel.m_baseUrlEdit; }
    static QLineEdit* modelEdit(Panel& panel) { return panel.m_modelEdit; }
    static QCheckBox* rememberCheck(Panel& panel) { return panel.m_rememberApiKeyCheck; }
    static QPushButton* addButton(Panel& panel) { return panel.m_addProviderButton; }
    static QPushButton* removeButton(Panel& panel) { return panel.m_removeProviderButton; }
    static QPushButton* saveButton(Panel& panel) { return panel.m_saveConfigButton; }
    static QPushButton* sendButton(Panel& panel) { return panel.m_sendButton; }
    static QPushButton* clearButton(Panel& panel) { return panel.m_clearButton; }
    static QPushButton* cancelButton(Panel& panel) { return panel.m_cancelButton; }
    static QPushButton* exportButton(Panel& panel) { return panel.m_exportScriptButton; }
    static QPlainTextEdit* inputEdit(Panel& panel) { return panel.m_inputEdit; }
    static QLabel* statusLabel(Panel& panel) { return panel.m_statusLabel; }
    // Returns a reference into the panel, so it follows later changes to the labels.
    static const QList<QLabel*>& formLabels(Panel& panel) { return panel.m_formLabels; }
    // Returns the provider list by value, so changes to the result do not reach the panel.
    static QList<Panel::AiProviderConfig> providers(Panel& panel) { return panel.m_providers; }
    // The service the panel's tool calls run on (its history is what "edit.undo" reaches).
    static TirvelAutomationService* service(Panel& panel) { return panel.m_automationService; }

    // These reflect the provider currently chosen in the panel, so a test must pick the provider
    // before reading them.
    static QString resolvedApiKey(Panel& panel) { return panel.resolvedApiKey(); }
    static QString apiKeyEnv(Panel& panel) { return panel.currentProviderApiKeyEnv(); }
    static QString baseUrl(Panel& panel) { return panel.currentProviderDefaultBaseUrl(); }
    static QString model(Panel& panel) { return panel.currentProviderDefaultModel(); }
    static QString displayName(Panel& panel) { return panel.currentProviderDisplayName(); }
    // Writes the panel's settings as the panel itself would, so a test can check what gets
    // remembered.
    static void persist(Panel& panel) { panel.persistSettings(); }

    // The append helpers add transcript blocks directly, without a request, so display can be
    // tested offline.
    static void appendUser(Panel& panel, const QString& text) { panel.appendUserMessage(text); }
    static void appendAssistant(Panel& panel, const QString& text)
    {
        panel.appendAssistantMessage(text);
    }
    static void appendSystem(Panel& panel, const QString& text) { panel.appendSystemMessage(text); }
    // The tool block is built from the tool name, the call's arguments and the result map, as a
    // real call's block would be.
    static void appendTool(Panel& panel, const QString& toolName, const QJsonObject& arguments,
                           const QVariantMap& result)
    {
        panel.appendToolMessage(toolName, arguments, result);
    }
};
