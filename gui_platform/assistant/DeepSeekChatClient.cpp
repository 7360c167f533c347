/*
 * Posts one chat completion at a time to the base URL's /chat/completions path and reports the
 * outcome through signals. sendChatCompletion validates the request and refuses to send the key
 * unless TirvelChatEndpoint::allowsApiKey accepts the URL, then posts a compact JSON body.
 * m_currentReply marks the client busy and m_currentProviderName holds the label for later
 * messages. onReplyFinished clears both, emits requestFinished, then exactly one of
 * requestSucceeded or requestFailed.
 */
#include "DeepSeekChatClient.h"

#include "ChatEndpoint.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// 180000 ms is three minutes; Qt aborts a transfer when no data moves for that long, and the reply
// then finishes with an error.
constexpr int kTransferTimeoutMs = 180000;

} // namespace

bool TirvelChatEndpoint::allowsApiKey(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    // setAddress fails for host names, so a name other than localhost is refused even if it
    // resolves to loopback.
    return address.setAddress(host) && address.isLoopback();
}

DeepSeekChatClient::DeepSeekChatClient(QObject* parent)
    : QObject(parent), m_networkManager(new QNetworkAccessManager(this))
{
    // A redirect must not carry the key to another host, port or scheme.
    m_networkManager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

DeepSeekChatClient::~DeepSeekChatClient()
{
    // The network manager, a child, takes a running reply with it after this body has run;
    // that reply must not reach a slot of the half-destroyed client.
    if (m_currentReply)
        m_currentReply->disconnect(this);
}

void DeepSeekChatClient::sendChatCompletion(const Request& request)
{
    QString label = request.providerName.trimmed();
    if (label.isEmpty())
        label = tr("AI");

    // Each early refusal emits only requestFailed, with no requestStarted or requestFinished.
    if (m_currentReply) {
        Q_EMIT requestFailed(tr("A %1 request is already running.").arg(label));
        return;
    }
    const QString apiKey = request.apiKey.trimmed();
    if (apiKey.isEmpty()) {
        Q_EMIT requestFailed(tr("%1 API key is empty.").arg(label));
        return;
    }
    QString baseUrl = request.baseUrl.trimmed();
    if (baseUrl.isEmpty()) {
        Q_EMIT requestFailed(tr("%1 base URL is empty.").arg(label));
        return;
    }
    const QString model = request.model.trimmed();
    if (model.isEmpty()) {
        Q_EMIT requestFailed(tr("%1 model is empty.").arg(label));
        return;
    }

    while (baseUrl.endsWith(QLatin1Char('/')))
        baseUrl.chop(1);
    const QUrl url(baseUrl + QStringLiteral("/chat/completions"), QUrl::TolerantMode);
    if (!TirvelChatEndpoint::allowsApiKey(url)) {
        Q_EMIT requestFailed(tr("%1 base URL must use https.").arg(label));
        return;
    }

    QJsonObject body;
    body.insert(QStringLiteral("model"), model);
    body.insert(QStringLiteral("messages"), request.messages);
    body.insert(QStringLiteral("tools"), request.tools);
    body.insert(QStringLiteral("tool_choice"), QStringLiteral("auto"));
    body.insert(QStringLiteral("temperature"), request.temperature);

    QNetworkRequest networkRequest(url);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QStringLiteral("application/json"));
    networkRequest.setRawHeader(QByteArrayLiteral("Authorization"),
                                QByteArrayLiteral("Bearer ") + apiKey.toUtf8());
    networkRequest.setTransferTimeout(kTransferTimeoutMs);

    // Kept because onReplyFinished no longer has the request when it reports.
    m_currentProviderName = label;
    m_currentReply =
        m_networkManager->post(networkRequest, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // Network errors, timeouts and abort also end in finished, so every outcome passes through
    // onReplyFinished.
    connect(m_currentReply.data(), &QNetworkReply::finished, this,
            &DeepSeekChatClient::onReplyFinished);
    Q_EMIT requestStarted();
}

// An aborted reply still finishes, so onReplyFinished reports the cancellation through
// requestFailed.
void DeepSeekChatClient::abortCurrentRequest()
{
    if (m_currentReply)
        m_currentReply->abort();
}

bool DeepSeekChatClient::hasPendingRequest() const
{
    return !m_currentReply.isNull();
}

void DeepSeekChatClient::onReplyFinished()
{
    // Idle before any signal, so that a receiver may start the next request.
    const QPointer<QNetworkReply> reply = m_currentReply;
    m_currentReply.clear();
    QString label = m_currentProviderName.trimmed();
    if (label.isEmpty())
        label = tr("AI");
    m_currentProviderName.clear();

    Q_EMIT requestFinished();

    // The QPointer is null if the reply was deleted before this slot read it.
    if (!reply) {
        Q_EMIT requestFailed(tr("%1 reply was lost before completion.").arg(label));
        return;
    }
    // An aborted reply is closed and has nothing left to read.
    const QByteArray body = reply->isReadable() ? reply->readAll() : QByteArray();
    const QNetworkReply::NetworkError networkError = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();

    if (networkError != QNetworkReply::NoError) {
        // A non-blank body is appended so that the server's own error text reaches the user.
        QString message = tr("%1 request failed: %2").arg(label, errorText);
        if (!body.trimmed().isEmpty())
            message += QLatin1Char('\n') + QString::fromUtf8(body);
        Q_EMIT requestFailed(message);
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Only a top-level object counts as success; an array parses but is still reported as invalid
    // JSON.
    if (parseError.error == QJsonParseError::NoError && document.isObject()) {
        Q_EMIT requestSucceeded(document.object());
        return;
    }
    Q_EMIT requestFailed(tr("%1 returned invalid JSON: %2").arg(label, parseError.errorString()));
}
