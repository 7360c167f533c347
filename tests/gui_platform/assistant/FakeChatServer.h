#pragma once
// A chat-completions service for the client's tests: an HTTP/1.1 server on 127.0.0.1 with
// a port of the system's choosing, which records every request and answers each with the
// next canned reply (the last one repeats). It answers at most ten requests; a held reply
// is sent only when the test releases it.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cctype>

namespace assistant_test {

struct CannedReply
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QByteArray extraHeaders;
    bool hold = false;
};

struct RecordedRequest
{
    QByteArray method;
    QByteArray path;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

class FakeChatServer : public QObject
{
public:
    static constexpr int kMaxRequests = 10;

    explicit FakeChatServer(QList<CannedReply> replies) : m_replies(std::move(replies))
    {
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { onReadyRead(socket); });
            }
        });
    }

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl(const char* path = "/v1") const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(port())
               + QString::fromLatin1(path);
    }
    const QList<RecordedRequest>& requests() const { return m_requests; }
    // Bytes of connections that spoke no HTTP (a TLS greeting, for instance).
    qsizetype strayBytes() const { return m_strayBytes; }

    // Sends the reply held back for the last request that asked for one.
    void releaseHeld()
    {
        if (m_held) {
            writeReply(m_held, m_heldReply);
            m_held.clear();
        }
    }

private:
    void onReadyRead(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Only plain HTTP is spoken here: anything else (a TLS greeting) ends the connection.
        if (!buffer.isEmpty() && !std::isupper(static_cast<unsigned char>(buffer.at(0)))) {
            m_strayBytes += buffer.size();
            m_buffers.remove(socket);
            socket->abort();
            return;
        }
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        if (m_requests.size() >= kMaxRequests) {
            socket->abort();
            return;
        }
        m_requests.append(request);
        const CannedReply& reply = m_replies.at(std::min(m_requests.size(), m_replies.size()) - 1);
        if (reply.hold) {
            m_held = socket;
            m_heldReply = reply;
            return;
        }
        writeReply(socket, reply);
    }

    static void writeReply(QTcpSocket* socket, const CannedReply& reply)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason
                         + "\r\nContent-Type: application/json\r\nContent-Length: "
                         + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n"
                         + reply.extraHeaders + "\r\n" + reply.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<CannedReply> m_replies;
    QList<RecordedRequest> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QPointer<QTcpSocket> m_held;
    CannedReply m_heldReply;
    qsizetype m_strayBytes = 0;
};

} // namespace assistant_test
