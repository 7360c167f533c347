#pragma once
// The reading of one session request file and the server's own checks of it, free of files,
// the automation service and the event loop, so that the reader builds and fuzzes alone.
// The server (AgentActionSessionServer) feeds it the file's bytes and stem and answers with
// the refusal it returns, or runs the action when it returns none.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace AgentSession {

// Request files beyond this size are refused unread.
constexpr qint64 kMaxRequestBytes = qint64(4) * 1024 * 1024;

// One of the request's text members as the checks see it.
struct Field
{
    bool present = false;
    bool isString = false;
    QString text; // the value as text, trimmed; empty for null, arrays and objects
};

struct Request
{
    bool isObject = false; // false: not JSON, or its top level is not an object
    Field requestId;
    Field clientId;
    Field expectedSessionId;
    Field action;
    bool argsPresent = false;
    bool argsIsObject = false;
    QVariantMap args; // empty when absent or not an object
};

// What the checks compare the request with.
struct SessionState
{
    QString sessionId;
    QString ownerClientId; // empty before the first claim
    const QSet<QString>* completedRequestIds = nullptr;
    bool shutdownRequested = false;
};

// A refusal of the server itself; refused false means the request may run.
struct Refusal
{
    bool refused = false;
    QString code;
    QString message;
    QString action;
    QString requestId; // the id the response carries
};

// Unknown members are ignored.
Request parseRequest(const QByteArray& bytes);

// The file name up to its last dot.
QString stemOf(const QString& fileName);

// The checks in their fixed order; the first that fails gives the refusal.
Refusal checkRequest(const Request& request, const QString& stem, const SessionState& state);

// The refusals made before the payload is read.
Refusal notAnObjectRefusal(const QString& stem);
Refusal tooLargeRefusal(const QString& stem);

// True for a text that can name a file in "responses" as it stands: 1 to 128 of
// [A-Za-z0-9._-], neither "." nor "..".
bool isPlainName(const QString& text);

// The name of the response file of a request: the request id when it is a plain name, else
// the request file's stem (which holds no separator, being part of a file name).
QString responseFileName(const QString& requestId, const QString& stem);

// The response map of a refusal.
QVariantMap refusalResult(const Refusal& refusal);

} // namespace AgentSession
