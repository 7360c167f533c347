#pragma once
// Serves one agent session folder: an outside client drops request files into "requests",
// the server runs each on its own automation service and answers in "responses", keeping
// "session_manifest.json" current; "session.lock" keeps a second process away.
//
//   AgentActionSessionServer.cpp         construction, start, destruction, shutdown
//   AgentActionSessionServerPoll.cpp     the polling pass and the handling of one request
//   AgentActionSessionServerFiles.cpp    the folder's checks, listing, manifest and responses
//   AgentSessionRequest.cpp              the reading and checking of a request's bytes
//
// The server's files never leave the (canonical) root: folders are made 0700 and files 0600,
// a link planted at a response or manifest path is removed before the file is written, and
// links or other non-regular entries in "requests" are neither read nor counted.
// GUI thread only.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <memory>

class QFileSystemWatcher;
class QLockFile;
class QTimer;
class TirvelAutomationService;

class AgentActionSessionServer : public QObject
{
    Q_OBJECT

public:
    // A relative root is taken against the current folder. Creates no file.
    explicit AgentActionSessionServer(const QString& sessionRoot, QObject* parent = nullptr);
    // Writes the final "stopped" manifest (only after a successful start) and frees the lock.
    ~AgentActionSessionServer() override;

    AgentActionSessionServer(const AgentActionSessionServer&) = delete;
    AgentActionSessionServer& operator=(const AgentActionSessionServer&) = delete;

    // Prepares the folder, takes the lock, writes the first manifest and starts polling.
    bool start(QString* errorText = nullptr);
    QString sessionRoot() const { return m_sessionRoot; }
    QString sessionId() const { return m_sessionId; }

public Q_SLOTS:
    // One polling pass; a call made while a pass runs (from an action's local event loop)
    // returns at once.
    void pollRequests();

Q_SIGNALS:
    // The shutdown is done and nothing is left to do: the program quits on it.
    void quitRequested();

private:
    // A response that could not be written: its action ran and is never run again; the
    // file is tried again at each pass.
    struct PendingResponse
    {
        QString fileName;
        QString requestId;
        QString action;
        QVariantMap result;
    };

    // ---- AgentActionSessionServerFiles.cpp ----
    bool ensureSessionDirectories(QString* errorText);
    bool checkRootSafety(QString* errorText) const;
    QString requestsDirectory() const;
    QString responsesDirectory() const;
    // Regular "*.json" files of "requests" in plain name order (links and others left out).
    QStringList listRequestFiles() const;
    bool hasPendingRequests() const;
    void writeManifest(const QString& state, const QString& activeRequestId, const QString& activeAction);
    bool writeResponse(const QString& fileName, const QVariantMap& result, QString* errorText);
    // Reads a regular request file, at most one byte over the limit; false when it cannot
    // be opened as one (left for the next pass).
    static bool readRequestFile(const QString& path, QByteArray* bytes, bool* tooLarge);

    // ---- AgentActionSessionServerPoll.cpp ----
    bool handleRequestFile(const QString& path);
    QVariantMap runAcceptedRequest(const QString& requestId, const QString& clientId, const QString& action,
                                   const QVariantMap& args);
    QVariantMap makeSessionFailure(const QString& action, const QString& code, const QString& message,
                                   const QString& requestId) const;
    void addSessionFields(QVariantMap& result) const;
    // Writes the response or keeps it for a later pass; true when written.
    bool deliverResponse(const PendingResponse& response);
    void recordCompleted(const PendingResponse& response);
    void retryPendingResponses();

    // ---- AgentActionSessionServer.cpp ----
    void finishShutdownIfIdle();
    static QString nowUtc();

    QString m_sessionRoot;
    QString m_sessionId;
    QString m_startedAtUtc;
    QString m_ownerClientId;
    QString m_ownerClaimedAtUtc;
    QString m_shutdownRequestedAtUtc;
    QString m_shutdownRequestedByClientId;
    QString m_lastCompletedRequestId;
    QString m_lastCompletedAction;
    QString m_lastStateTransitionAtUtc;
    QSet<QString> m_completedRequestIds;
    qint64 m_processedRequestCount = 0;
    bool m_shutdownRequested = false;
    bool m_stopFinished = false;
    QTimer* m_pollTimer = nullptr;
    // Starts a pass as soon as "requests" changes, so a request need not wait for the next
    // tick; the timer stays, for changes the watcher misses (or a watcher that could not
    // be set up).
    QFileSystemWatcher* m_requestsWatcher = nullptr;
    TirvelAutomationService* m_service = nullptr;
    std::unique_ptr<QLockFile> m_sessionLock;

    bool m_started = false;
    bool m_polling = false;
    // By request id, in the order they failed.
    QList<PendingResponse> m_pendingResponses;
};
