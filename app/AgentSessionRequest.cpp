/*
 * Turns a request file's bytes into fields and decides whether the request is refused.
 * parseRequest records, for each known key, whether it was present, whether it was a JSON string
 * and its trimmed text, without judging any of it. checkRequest then applies a fixed order of
 * checks: request id, duplicate, action, args, client id, session id, owner and shutdown. It
 * returns the first refusal, or a default-constructed Refusal when every check passes. The refusal
 * carries the code, message, action and the id to answer under; refusalResult turns it into a
 * response map, and responseFileName picks the answer's file name.
 */
#include "AgentSessionRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace AgentSession {

namespace {

const QString kSessionAction = QStringLiteral("agent.session");
const QString kShutdownAction = QStringLiteral("agent.session.shutdown");

// {"request_id": 42} gives present, not a string, text "42". {"request_id": "  "} gives present, a
// string, empty text. null gives present with empty text. A missing key leaves every flag at its
// default.
Field readField(const QJsonObject& object, const QString& key)
{
    Field field;
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return field;
    field.present = true;
    field.isString = it->isString();
    // Numbers and Booleans have a text form; null, arrays and objects have none, so they
    // count as empty before their type is looked at.
    if (it->isString())
        field.text = it->toString().trimmed();
    else if (it->isDouble() || it->isBool())
        field.text = it->toVariant().toString().trimmed();
    return field;
}

Refusal refuse(const QString& code, const QString& message, const QString& action, const QString& requestId)
{
    Refusal refusal;
    refusal.refused = true;
    refusal.code = code;
    refusal.message = message;
    refusal.action = action;
    refusal.requestId = requestId;
    return refusal;
}

} // namespace

// Bad JSON, or a root that is not an object, returns with isObject false and no field set;
// checkRequest then refuses it with notAnObjectRefusal.
Request parseRequest(const QByteArray& bytes)
{
    Request request;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return request;
    const QJsonObject object = document.object();
    request.isObject = true;
    request.requestId = readField(object, QStringLiteral("request_id"));
    request.clientId = readField(object, QStringLiteral("client_id"));
    request.expectedSessionId = readField(object, QStringLiteral("expected_session_id"));
    request.action = readField(object, QStringLiteral("action"));
    // "args": null counts as present and not an object, so checkRequest refuses it; only a missing
    // key passes without an object.
    const auto args = object.constFind(QStringLiteral("args"));
    if (args != object.constEnd()) {
        request.argsPresent = true;
        request.argsIsObject = args->isObject();
        if (request.argsIsObject)
            request.args = args->toObject().toVariantMap();
    }
    return request;
}

// "r1.json" gives "r1", a name with no dot is returned whole, and ".json" gives an empty stem.
QString stemOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// Until the id passes, refusals answer under the stem; from the path check on, they answer under
// id.text. The duplicate check comes before the action checks, so a replay is refused even when
// its action is malformed.
Refusal checkRequest(const Request& request, const QString& stem, const SessionState& state)
{
    if (!request.isObject)
        return notAnObjectRefusal(stem);

    const Field& id = request.requestId;
    // Present but empty (such as "", null or []) is told apart from missing. The type is checked
    // only afterward, so 42 gets INVALID_TYPE while null gets EMPTY.
    if (id.text.isEmpty() && id.present)
        return refuse(QStringLiteral("SESSION_REQUEST_ID_EMPTY"),
                      QStringLiteral("Session request payload contains an empty request_id."), kSessionAction, stem);
    if (id.text.isEmpty())
        return refuse(QStringLiteral("SESSION_REQUEST_ID_REQUIRED"),
                      QStringLiteral("Session request payload is missing request_id."), kSessionAction, stem);
    if (!id.isString)
        return refuse(QStringLiteral("SESSION_REQUEST_ID_INVALID_TYPE"),
                      QStringLiteral("Session request_id must be a JSON string."), kSessionAction, stem);
    // Both sides are trimmed, so a file " r1 .json" matches the id "r1".
    if (id.text != stem.trimmed())
        return refuse(QStringLiteral("SESSION_REQUEST_ID_PATH_MISMATCH"),
                      QStringLiteral("Session request_id must match the request filename stem."), kSessionAction,
                      id.text);

    const QString& action = request.action.text;
    // With a null set pointer, no duplicate check is made.
    if (state.completedRequestIds && state.completedRequestIds->contains(id.text))
        return refuse(QStringLiteral("SESSION_DUPLICATE_REQUEST_ID"),
                      QStringLiteral("Session request_id has already been completed and cannot be replayed."),
                      action.isEmpty() ? kSessionAction : action, id.text);
    // An action given as 5 gets the type message, one given as "" or null gets the empty message,
    // and a missing one gets the missing message.
    if (request.action.present && !action.isEmpty() && !request.action.isString)
        return refuse(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Session request action must be a JSON string."),
                      kSessionAction, id.text);
    if (action.isEmpty() && request.action.present)
        return refuse(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Session request action cannot be empty."),
                      kSessionAction, id.text);
    if (action.isEmpty())
        return refuse(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Session request payload is missing action."),
                      kSessionAction, id.text);
    if (request.argsPresent && !request.argsIsObject)
        return refuse(QStringLiteral("INVALID_ARGUMENT"),
                      QStringLiteral("Session request args must be a JSON object when provided."), action, id.text);

    const Field& client = request.clientId;
    // Same order as for the action: a non-string with text first, then present but empty, then
    // missing.
    if (client.present && !client.text.isEmpty() && !client.isString)
        return refuse(QStringLiteral("SESSION_CLIENT_ID_INVALID_TYPE"),
                      QStringLiteral("Session client_id must be a JSON string."), action, id.text);
    if (client.text.isEmpty() && client.present)
        return refuse(QStringLiteral("SESSION_CLIENT_ID_EMPTY"),
                      QStringLiteral("Session request payload contains an empty client_id."), action, id.text);
    if (client.text.isEmpty())
        return refuse(QStringLiteral("SESSION_CLIENT_ID_REQUIRED"),
                      QStringLiteral("Session request payload is missing client_id."), action, id.text);

    const Field& session = request.expectedSessionId;
    if (session.present && !session.text.isEmpty() && !session.isString)
        return refuse(QStringLiteral("SESSION_ID_INVALID_TYPE"),
                      QStringLiteral("Session expected_session_id must be a JSON string."), action, id.text);
    if (session.text.isEmpty() && session.present)
        return refuse(QStringLiteral("SESSION_ID_EMPTY"),
                      QStringLiteral("Session request payload contains an empty expected_session_id."), action,
                      id.text);
    if (session.text.isEmpty())
        return refuse(QStringLiteral("SESSION_ID_REQUIRED"),
                      QStringLiteral("Session request payload is missing expected_session_id."), action, id.text);
    // Compared with the running server's id, which the manifest publishes as session_id.
    if (session.text != state.sessionId)
        return refuse(QStringLiteral("SESSION_ID_MISMATCH"),
                      QStringLiteral("Session request targets a different Tirvel session."), action, id.text);

    // The owner is empty until the first request is accepted, so the first client to pass every
    // check binds the session.
    if (!state.ownerClientId.isEmpty() && client.text != state.ownerClientId)
        return refuse(QStringLiteral("SESSION_CLIENT_MISMATCH"),
                      QStringLiteral("Session root is already bound to a different MCP client."), action, id.text);
    // While shutting down, every request is refused; a second shutdown only gets its own message.
    if (state.shutdownRequested && action != kShutdownAction)
        return refuse(QStringLiteral("SESSION_SHUTTING_DOWN"),
                      QStringLiteral("Session shutdown has been requested; no new actions are accepted."), action,
                      id.text);
    if (state.shutdownRequested)
        return refuse(QStringLiteral("SESSION_SHUTTING_DOWN"),
                      QStringLiteral("Session shutdown has already been requested."), action, id.text);
    return Refusal();
}

Refusal notAnObjectRefusal(const QString& stem)
{
    return refuse(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Session request payload must be a JSON object."),
                  kSessionAction, stem);
}

Refusal tooLargeRefusal(const QString& stem)
{
    return refuse(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Session request file is too large."),
                  kSessionAction, stem);
}

bool isPlainName(const QString& text)
{
    // Allows up to 128 ASCII letters, digits, '.', '_' and '-', except "." and "..". Because it
    // has no '/', such a name cannot reach outside the responses folder; for example "../x" fails
    // on '/'.
    if (text.isEmpty() || text.size() > 128 || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                           u == u'.' || u == u'_' || u == u'-';
        if (!plain)
            return false;
    }
    return true;
}

QString responseFileName(const QString& requestId, const QString& stem)
{
    // Used for both accepted and refused answers; the stem comes from a file name already listed
    // in "requests".
    return (isPlainName(requestId) ? requestId : stem) + QStringLiteral(".json");
}

QVariantMap refusalResult(const Refusal& refusal)
{
    QVariantMap result;
    result.insert(QStringLiteral("action"), refusal.action);
    result.insert(QStringLiteral("ok"), false);
    result.insert(QStringLiteral("code"), refusal.code);
    result.insert(QStringLiteral("message"), refusal.message);
    result.insert(QStringLiteral("state"), QStringLiteral("failed"));
    result.insert(QStringLiteral("request_id"), refusal.requestId);
    result.insert(QStringLiteral("job_id"), QString());
    result.insert(QStringLiteral("artifacts"), QVariantMap());
    result.insert(QStringLiteral("warnings"), QVariantMap());
    result.insert(QStringLiteral("side_effects"), QVariantMap());
    result.insert(QStringLiteral("data"), QVariantMap());
    // Every refusal reports retryable false and elapsed_ms 0, with empty job id and empty maps.
    result.insert(QStringLiteral("retryable"), false);
    result.insert(QStringLiteral("elapsed_ms"), 0);
    return result;
}

} // namespace AgentSession
