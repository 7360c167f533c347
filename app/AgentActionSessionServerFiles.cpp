/*
 * Prepares the session folder and does all of the server's file access. ensureSessionDirectories
 * creates the root with owner-only folders and replaces m_sessionRoot with its canonical path. It
 * then checks the root's owner and write bits before making "requests" and "responses", and every
 * later path is built from that root. Request files are listed in name order and read through a
 * descriptor opened without following links, up to the request size limit. Manifest and responses
 * go through saveJson, which removes a link at the target and commits through QSaveFile with
 * owner-only permissions; writeManifest writes nothing until start has set m_started.
 */
#include "AgentActionSessionServer.h"
#include "AgentSessionRequest.h"

#include "TirvelAutomationService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Applied to every manifest and response file that saveJson writes.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates every missing folder of the absolute path, each for its owner only.
bool makeOwnerOnlyPath(const QString& path)
{
    // "/a/b/c" splits into a, b and c, and the loop then makes "/a", "/a/b" and "/a/b/c" in turn.
    // The path must be absolute, which the constructor ensures for the root. Folders that already
    // exist are accepted as they are, because the 0700 mode only applies to folders mkdir creates.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString& part : parts) {
        prefix += QLatin1Char('/') + part;
        const QByteArray local = QFile::encodeName(prefix);
        // EEXIST also covers a file of that name. For a middle part, the next mkdir then fails on
        // its own; for the last part, the isDir check below rejects it.
        if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(path).isDir();
}

bool isSymbolicLink(const QString& path)
{
    // lstat looks at the entry itself, not at its target. A missing path, or a failed lstat,
    // counts as "not a link".
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// QSaveFile follows a link at its target and would write through it: the link goes first
// (only the link, never what it points at).
void removeLinkAt(const QString& path)
{
    // Only a link is removed here; a regular file at the path stays until commit replaces it.
    if (isSymbolicLink(path))
        ::unlink(QFile::encodeName(path).constData());
}

// Sorted keys, indented; text mode keeps the platform's line ends.
bool saveJson(const QString& path, const QVariantMap& map, QString* errorText)
{
    // The link is removed before open, so QSaveFile's target is the plain path inside the folder
    // and not whatever the link named.
    removeLinkAt(path);
    QSaveFile file(path);
    // errorText receives only the short tags "open" or "commit", which writeResponse turns into
    // messages; writeManifest passes null.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (errorText)
            *errorText = QStringLiteral("open");
        return false;
    }
    // Set on the temporary file before commit, so the renamed file is owner-only as soon as it
    // appears.
    file.setPermissions(kOwnerOnly);
    // A write error is not checked here because QSaveFile remembers it and commit then fails.
    file.write(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented));
    // Commit renames the temporary file over the target, so a reader sees either the old whole
    // file or the new one. On failure the old file stays.
    if (!file.commit()) {
        if (errorText)
            *errorText = QStringLiteral("commit");
        return false;
    }
    return true;
}

} // namespace

// Order matters: the root is created, made canonical and checked before any subfolder is made
// inside it. errorText is dereferenced without a null check; start always passes its own string.
bool AgentActionSessionServer::ensureSessionDirectories(QString* errorText)
{
    if (!makeOwnerOnlyPath(m_sessionRoot)) {
        *errorText = QStringLiteral("Failed to create session root directory.");
        return false;
    }
    // Every later path is built on the canonical root, so no link in it is followed twice
    // to different places.
    const QString canonical = QFileInfo(m_sessionRoot).canonicalFilePath();
    // canonicalFilePath is empty when the path no longer exists, for example when it was removed
    // between mkdir and here.
    if (canonical.isEmpty()) {
        *errorText = QStringLiteral("Failed to create session root directory.");
        return false;
    }
    // start compares the lock's file name with this new root and rebuilds the lock when they
    // differ.
    m_sessionRoot = canonical;
    if (!checkRootSafety(errorText))
        return false;
    if (!makeOwnerOnlyPath(requestsDirectory())) {
        *errorText = QStringLiteral("Failed to create requests directory.");
        return false;
    }
    if (!makeOwnerOnlyPath(responsesDirectory())) {
        *errorText = QStringLiteral("Failed to create responses directory.");
        return false;
    }
    return true;
}

bool AgentActionSessionServer::checkRootSafety(QString* errorText) const
{
    struct stat status{};
    if (::stat(QFile::encodeName(m_sessionRoot).constData(), &status) != 0) {
        *errorText = QStringLiteral("Failed to create session root directory.");
        return false;
    }
    // The root must belong to the effective user, and it must have no group or other write bit;
    // either would let another account rename or replace entries in it.
    if (status.st_uid != ::geteuid()) {
        *errorText = QStringLiteral("Session root is owned by another user.");
        return false;
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *errorText = QStringLiteral("Session root is writable by other users.");
        return false;
    }
    // Only these four names are checked. A link at "requests" or "responses" would otherwise be
    // followed by makeOwnerOnlyPath's isDir check and by every later listing and write.
    for (const char* entry : {"requests", "responses", "session.lock", "session_manifest.json"}) {
        if (isSymbolicLink(m_sessionRoot + QLatin1Char('/') + QLatin1String(entry))) {
            *errorText = QStringLiteral("Session root contains a symbolic link.");
            return false;
        }
    }
    return true;
}

QString AgentActionSessionServer::requestsDirectory() const
{
    return m_sessionRoot + QStringLiteral("/requests");
}

QString AgentActionSessionServer::responsesDirectory() const
{
    return m_sessionRoot + QStringLiteral("/responses");
}

QStringList AgentActionSessionServer::listRequestFiles() const
{
    // Without QDir::System, fifos, sockets and devices stay out; links are left out too.
    const QDir dir(requestsDirectory());
    // QDir::Readable also drops files this process cannot read. The order comes from the std::sort
    // below, not from QDir.
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.json")},
                                                    QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::NoSort);
    QStringList names;
    names.reserve(entries.size());
    for (const QFileInfo& entry : entries)
        names.append(entry.fileName());
    // This is a plain QString comparison by UTF-16 unit, so "B.json" comes before "a.json" and
    // "10.json" comes before "9.json".
    std::sort(names.begin(), names.end());
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : std::as_const(names))
        paths.append(dir.filePath(name));
    return paths;
}

bool AgentActionSessionServer::hasPendingRequests() const
{
    // The folder is listed again on each call, so shutdown waits while any request file remains,
    // including one held back behind an undelivered response.
    return !listRequestFiles().isEmpty();
}

bool AgentActionSessionServer::readRequestFile(const QString& path, QByteArray* bytes, bool* tooLarge)
{
    *tooLarge = false;
    // No link is followed and nothing but a regular file is read (a fifo swapped in after
    // the listing would block the pass).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // With O_NOFOLLOW, a link at the path makes open fail; with O_NONBLOCK, a fifo does not wait
    // for a writer. Returning false leaves the file for the next pass.
    if (fd < 0)
        return false;
    struct stat status{};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    // The size is judged from fstat before anything is read. A file of exactly kMaxRequestBytes is
    // read, and one byte more is refused unread; bytes is then left untouched.
    if (status.st_size > AgentSession::kMaxRequestBytes) {
        ::close(fd);
        *tooLarge = true;
        return true;
    }
    QFile file;
    // With AutoCloseHandle, a successful open hands fd to file, which closes it on scope exit;
    // after a failed open the descriptor is still ours, so it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // The file may have grown since it was measured.
    *bytes = file.read(AgentSession::kMaxRequestBytes + 1);
    *tooLarge = bytes->size() > AgentSession::kMaxRequestBytes;
    return true;
}

// Called at each step of a request and after retries. pending_request_count and the job fields are
// read fresh each time, so the manifest reflects the folder and the service at the moment of
// writing.
void AgentActionSessionServer::writeManifest(const QString& state, const QString& activeRequestId,
                                             const QString& activeAction)
{
    if (!m_started)
        return;
    const QString now = nowUtc();
    // Every manifest write updates this time, even when the state text is unchanged.
    m_lastStateTransitionAtUtc = now;
    QVariantMap manifest;
    manifest.insert(QStringLiteral("state"), state);
    manifest.insert(QStringLiteral("session_id"), m_sessionId);
    manifest.insert(QStringLiteral("session_root"), m_sessionRoot);
    manifest.insert(QStringLiteral("server_pid"), QCoreApplication::applicationPid());
    manifest.insert(QStringLiteral("started_at_utc"), m_startedAtUtc);
    manifest.insert(QStringLiteral("generated_at_utc"), now);
    manifest.insert(QStringLiteral("client_policy"), QStringLiteral("single-client"));
    manifest.insert(QStringLiteral("concurrency_policy"), QStringLiteral("single-process-serial-requests"));
    manifest.insert(QStringLiteral("lifecycle_policy"), QStringLiteral("explicit-shutdown-supported"));
    manifest.insert(QStringLiteral("multi_session_policy"), QStringLiteral("parallel-distinct-session-roots"));
    manifest.insert(QStringLiteral("cross_client_session_sharing"), false);
    manifest.insert(QStringLiteral("owner_client_id"), m_ownerClientId);
    manifest.insert(QStringLiteral("owner_claimed_at_utc"), m_ownerClaimedAtUtc);
    manifest.insert(QStringLiteral("active_request_id"), activeRequestId);
    manifest.insert(QStringLiteral("active_action"), activeAction);
    manifest.insert(QStringLiteral("last_completed_request_id"), m_lastCompletedRequestId);
    manifest.insert(QStringLiteral("last_completed_action"), m_lastCompletedAction);
    manifest.insert(QStringLiteral("processed_request_count"), m_processedRequestCount);
    manifest.insert(QStringLiteral("shutdown_requested_by_client_id"), m_shutdownRequestedByClientId);
    manifest.insert(QStringLiteral("shutdown_requested_at_utc"), m_shutdownRequestedAtUtc);
    manifest.insert(QStringLiteral("shutdown_state_rejects_new_requests"), m_shutdownRequested);
    manifest.insert(QStringLiteral("last_state_transition_at_utc"), now);
    manifest.insert(QStringLiteral("pending_request_count"), listRequestFiles().size());
    manifest.insert(QStringLiteral("active_job_count"), m_service->activeJobCount());
    manifest.insert(QStringLiteral("active_jobs"), m_service->activeJobSummaries());
    // Among the calls shown, only the destructor passes "stopped".
    if (state == QLatin1String("stopped"))
        manifest.insert(QStringLiteral("stopped_at_utc"), now);
    // A manifest that cannot be written is skipped: the next change writes it again.
    saveJson(m_sessionRoot + QStringLiteral("/session_manifest.json"), manifest, nullptr);
}

// fileName comes from responseFileName, which keeps it to a plain name, so the path stays inside
// "responses". Any tag other than "open" gives the commit message.
bool AgentActionSessionServer::writeResponse(const QString& fileName, const QVariantMap& result, QString* errorText)
{
    QString failure;
    if (saveJson(responsesDirectory() + QLatin1Char('/') + fileName, result, &failure))
        return true;
    if (errorText)
        *errorText = failure == QLatin1String("open") ? QStringLiteral("Failed to open session response file.")
                                                      : QStringLiteral("Failed to commit session response file.");
    return false;
}
