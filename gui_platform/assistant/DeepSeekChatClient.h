#pragma once
// The assistant's one connection to a chat model: posts one chat-completions request at a
// time to an OpenAI-compatible endpoint (JSON body, bearer key, no streaming) and reports the
// outcome through four signals. It knows nothing of tools, conversations or providers.
//
// An accepted request emits requestStarted, later requestFinished and then exactly one of
// requestFailed and requestSucceeded; a refused one emits requestFailed alone. The key goes
// only over https, or over plain http to this machine's loopback addresses.
// GUI thread only.

#include "ovra_gui_platform_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class OVRA_GUI_PLATFORM_EXPORT DeepSeekChatClient : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        // Shown in messages only; blank means "AI".
        QString providerName;
        QString apiKey;
        // "/chat/completions" is appended after trailing slashes are removed.
        QString baseUrl;
        QString model;
        double temperature = 0.0;
        QJsonArray messages;
        QJsonArray tools;
    };

    explicit DeepSeekChatClient(QObject* parent = nullptr);
    ~DeepSeekChatClient() override;

    void sendChatCompletion(const Request& request);
    // The aborted request still finishes: requestFinished, then requestFailed.
    void abortCurrentRequest();
    bool hasPendingRequest() const;

Q_SIGNALS:
    void requestStarted();
    void requestFinished();
    void requestSucceeded(const QJsonObject& payload);
    void requestFailed(const QString& message);

private Q_SLOTS:
    void onReplyFinished();

private:
    QNetworkAccessManager* m_networkManager = nullptr;
    QPointer<QNetworkReply> m_currentReply;
    QString m_currentProviderName;
};
