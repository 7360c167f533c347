#include "AgentActionSessionServer.h"

#include "TirvelAutomationService.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QTimer>
#include <QUuid>

AgentActionSessionServer::AgentActionSessionServer(const QString& sessionRoot, QObject* parent)
    : QObject(parent)
    , m_sessionRoot(QDir::cleanPath(QDir::current().absoluteFilePath(sessionRoot)))
    , m_sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_startedAtUtc(nowUtc())
{
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(100);
    connect(m_pollTimer, &QTimer::timeout, this, &AgentActionSessionServer::pollRequests);
    m_service = new TirvelAutomationService(this);
    m_sessionLock = std::make_unique<QLockFile>(m_sessionRoot + QStringLiteral("/session.lock"));
    m_sessionLock->setStaleLockTime(0);
}

AgentActionSessionServer::~AgentActionSessionServer()
{
    m_pollTimer->stop();
    delete m_requestsWatcher;
    m_requestsWatcher = nullptr;
    // Only the lock holder writes the manifest: a server that did not start leaves the
    // folder to whoever holds it.
    if (m_started) {
        writeManifest(QStringLiteral("stopped"), QString(), QString());
        m_sessionLock->unlock();
    }
}

bool AgentActionSessionServer::start(QString* errorText)
{
    // The caller reports the message (the program logs it under "[AgentSession]").
    auto fail = [errorText](const QString& message) {
        if (errorText)
            *errorText = message;
        return false;
    };
    if (m_started)
        return true;
    QString error;
    if (!ensureSessionDirectories(&error))
        return fail(error);
    // The root may have changed to its canonical form: the lock goes where the files go.
    const QString lockPath = m_sessionRoot + QStringLiteral("/session.lock");
    if (m_sessionLock && m_sessionLock->fileName() != lockPath) {
        m_sessionLock = std::make_unique<QLockFile>(lockPath);
        m_sessionLock->setStaleLockTime(0);
    }
    if (!m_sessionLock)
        return fail(QStringLiteral("Session lock is unavailable."));
    if (!m_sessionLock->tryLock(0))
        return fail(QStringLiteral("Session root is already owned by another Tirvel process."));
    QFile::setPermissions(lockPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_started = true;
    writeManifest(QStringLiteral("running"), QString(), QString());
    m_pollTimer->start();
    // pollRequests turns away a call made while a pass runs, so the watcher never re-enters it.
    m_requestsWatcher = new QFileSystemWatcher(this);
    if (m_requestsWatcher->addPath(requestsDirectory()))
        connect(m_requestsWatcher, &QFileSystemWatcher::directoryChanged, this,
                &AgentActionSessionServer::pollRequests);
    qDebug("[AgentSession] Serving %s", qUtf8Printable(m_sessionRoot));
    return true;
}

void AgentActionSessionServer::finishShutdownIfIdle()
{
    if (!m_shutdownRequested || m_stopFinished || !m_pendingResponses.isEmpty() || hasPendingRequests() ||
        m_service->activeJobCount() > 0)
        return;
    m_stopFinished = true;
    m_pollTimer->stop();
    if (m_requestsWatcher)
        m_requestsWatcher->removePaths(m_requestsWatcher->directories());
    writeManifest(QStringLiteral("shutting_down"), QString(), QString());
    QTimer::singleShot(0, this, [this]() { Q_EMIT quitRequested(); });
}

QString AgentActionSessionServer::nowUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}
