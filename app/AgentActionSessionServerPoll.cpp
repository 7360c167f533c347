/*
 * Runs the polling pass and carries one request file from its bytes to its response. pollRequests
 * first retries undelivered responses, then handles each listed file in name order, then checks
 * whether a requested shutdown can finish. handleRequestFile reads and checks the file, runs an
 * accepted action on the automation service or builds a refusal, adds session fields, delivers the
 * response and removes the request file. An id enters m_completedRequestIds as soon as delivery is
 * tried, so a failed write still blocks a replay while the answer waits in m_pendingResponses. The
 * first accepted client becomes the session's owner.
 */
#include "AgentActionSessionServer.h"
#include "AgentSessionRequest.h"

#include "OvraCommandManager.h"
#include "TirvelAutomationService.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Must equal the constant of the same name in AgentSessionRequest.cpp: runAcceptedRequest handles
// this action here, and checkRequest chooses its shutdown message by it.
const QString kShutdownAction = QStringLiteral("agent.session.shutdown");

} // namespace

void AgentActionSessionServer::pollRequests()
{
    // An action that runs a local event loop lets the timer call in again while its request
    // file is still in place: that file must not be handled a second time.
    if (m_polling || !m_started || m_stopFinished)
        return;
    // A command of the window is running its local event loop (a STEP import): the requests
    // wait in their folder until it has ended, as the window's clicks and keys wait, so that no
    // action runs inside the command's step. The next pass after it takes them.
    if (OvraCommandManager::GetInstance()->IsRunningCommand())
        return;
    // Stays set for the whole pass, including any action run from it, and is cleared only at the
    // end.
    m_polling = true;
    retryPendingResponses();
    // The listing is taken once, so files that arrive during the pass wait for the next one.
    for (const QString& path : listRequestFiles()) {
        // The stem is trimmed as checkRequest trims it. Example: while an answer for "abc" is
        // undelivered, "abc.json" stays in the folder; after delivery, a later pass refuses it as
        // a duplicate.
        const QString stem = AgentSession::stemOf(QFileInfo(path).fileName());
        bool waiting = false;
        for (const PendingResponse& pending : m_pendingResponses)
            waiting = waiting || pending.requestId == stem.trimmed();
        // A new file under an id whose answer is still undelivered waits until it is.
        if (!waiting)
            handleRequestFile(path);
        // finishShutdownIfIdle, called from handleRequestFile, may have ended the session; no
        // further file is read after that.
        if (m_stopFinished)
            break;
    }
    // Also covers a pass that handled no file, for example one whose retry delivered the last
    // pending response.
    finishShutdownIfIdle();
    m_polling = false;
}

bool AgentActionSessionServer::handleRequestFile(const QString& path)
{
    QByteArray bytes;
    bool tooLarge = false;
    // An unreadable or non-regular file gets no answer and stays in place for the next pass.
    if (!readRequestFile(path, &bytes, &tooLarge))
        return false;
    // "r1.json" gives "r1" and "a.b.json" gives "a.b"; refusals made before the id is checked
    // answer under this stem.
    const QString stem = AgentSession::stemOf(QFileInfo(path).fileName());

    PendingResponse response;
    AgentSession::Refusal refusal;
    QString actionText;
    if (tooLarge) {
        // The file is not parsed, and actionText stays empty in the response.
        refusal = AgentSession::tooLargeRefusal(stem);
    } else {
        const AgentSession::Request request = AgentSession::parseRequest(bytes);
        actionText = request.action.text;
        // The manifest names the request as active before any check, using its raw id and action
        // text.
        if (request.isObject)
            writeManifest(QStringLiteral("running"), request.requestId.text, actionText);
        AgentSession::SessionState state;
        state.sessionId = m_sessionId;
        state.ownerClientId = m_ownerClientId;
        // A pointer to the live set, which checkRequest reads only during this call.
        state.completedRequestIds = &m_completedRequestIds;
        state.shutdownRequested = m_shutdownRequested;
        refusal = AgentSession::checkRequest(request, stem, state);
        if (!refusal.refused) {
            response.requestId = request.requestId.text;
            // The action may run a local event loop; the m_polling guard keeps pollRequests from
            // handling this file again meanwhile.
            response.result = runAcceptedRequest(response.requestId, request.clientId.text, actionText, request.args);
        }
    }
    if (refusal.refused) {
        response.requestId = refusal.requestId;
        response.result = makeSessionFailure(refusal.action, refusal.code, refusal.message, refusal.requestId);
    }
    response.action = actionText;
    // An id such as "job 1" is not a plain name (it has a space), so its answer is written under
    // the file's stem instead.
    response.fileName = AgentSession::responseFileName(response.requestId, stem);
    addSessionFields(response.result);

    const bool written = deliverResponse(response);
    // Whatever happened to the response, the request is not run again.
    QFile::remove(path);
    // Clears the active request from the manifest and shows the pending-response and job counts
    // after this request.
    writeManifest(m_shutdownRequested ? QStringLiteral("shutting_down") : QStringLiteral("running"), QString(),
                  QString());
    finishShutdownIfIdle();
    return written;
}

QVariantMap AgentActionSessionServer::runAcceptedRequest(const QString& requestId, const QString& clientId,
                                                         const QString& action, const QVariantMap& args)
{
    // The first accepted request binds its client id as owner; from then on checkRequest refuses
    // any other client.
    if (m_ownerClientId.isEmpty()) {
        m_ownerClientId = clientId;
        m_ownerClaimedAtUtc = nowUtc();
    }
    // A shutdown never reaches the service. Its result is built as a refusal map and then turned
    // to ok and succeeded, with code "OK".
    if (action == kShutdownAction) {
        m_shutdownRequested = true;
        m_shutdownRequestedByClientId = clientId;
        m_shutdownRequestedAtUtc = nowUtc();
        writeManifest(QStringLiteral("shutting_down"), requestId, action);
        QVariantMap result = makeSessionFailure(action, QStringLiteral("OK"),
                                                QStringLiteral("Session shutdown requested."), requestId);
        result.insert(QStringLiteral("ok"), true);
        result.insert(QStringLiteral("state"), QStringLiteral("succeeded"));
        return result;
    }
    writeManifest(QStringLiteral("running"), requestId, action);
    QVariantMap result = m_service->executeAction(action, args);
    // Overwrites any request_id the service put in its result.
    result.insert(QStringLiteral("request_id"), requestId);
    return result;
}

QVariantMap AgentActionSessionServer::makeSessionFailure(const QString& action, const QString& code,
                                                         const QString& message, const QString& requestId) const
{
    AgentSession::Refusal refusal;
    refusal.refused = true;
    refusal.action = action;
    refusal.code = code;
    refusal.message = message;
    refusal.requestId = requestId;
    return AgentSession::refusalResult(refusal);
}

void AgentActionSessionServer::addSessionFields(QVariantMap& result) const
{
    // The service's own values for these three keys are kept; session_state is always overwritten
    // to match the shutdown flag.
    if (!result.contains(QStringLiteral("session_id")))
        result.insert(QStringLiteral("session_id"), m_sessionId);
    if (!result.contains(QStringLiteral("session_root")))
        result.insert(QStringLiteral("session_root"), m_sessionRoot);
    if (!result.contains(QStringLiteral("owner_client_id")))
        result.insert(QStringLiteral("owner_client_id"), m_ownerClientId);
    result.insert(QStringLiteral("session_state"),
                  m_shutdownRequested ? QStringLiteral("shutting_down") : QStringLiteral("running"));
}

bool AgentActionSessionServer::deliverResponse(const PendingResponse& response)
{
    // The duplicate check must see the id while its answer waits, or a resent file would
    // run the action again.
    m_completedRequestIds.insert(response.requestId);
    QString error;
    if (!writeResponse(response.fileName, response.result, &error)) {
        qWarning("[AgentSession] %s (%s); tried again at the next pass.", qUtf8Printable(error),
                 qUtf8Printable(response.fileName));
        m_pendingResponses.append(response);
        return false;
    }
    // The processed count and the last-completed fields change only when the file was actually
    // written.
    recordCompleted(response);
    return true;
}

void AgentActionSessionServer::recordCompleted(const PendingResponse& response)
{
    m_lastCompletedRequestId = response.requestId;
    m_lastCompletedAction = response.action;
    m_completedRequestIds.insert(response.requestId);
    ++m_processedRequestCount;
}

void AgentActionSessionServer::retryPendingResponses()
{
    if (m_pendingResponses.isEmpty())
        return;
    QList<PendingResponse> stillPending;
    // Kept in their original order; each response whose write fails again stays for the next pass.
    for (const PendingResponse& response : std::as_const(m_pendingResponses)) {
        QString error;
        if (writeResponse(response.fileName, response.result, &error))
            recordCompleted(response);
        else
            stillPending.append(response);
    }
    const bool changed = stillPending.size() != m_pendingResponses.size();
    m_pendingResponses = stillPending;
    // A manifest is written only when at least one response went out, so its counts and
    // last-completed fields follow.
    if (changed)
        writeManifest(m_shutdownRequested ? QStringLiteral("shutting_down") : QStringLiteral("running"), QString(),
                      QString());
}
