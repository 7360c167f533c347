// Starting a session server: the folder it prepares, the first manifest, the roots it refuses
// (unsafe, or held by another server) and what a server that did not start leaves behind.

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <sys/stat.h>
#include <unistd.h>

namespace test_session_start_cpp {

using namespace session_test;

namespace {

// Returns the permission bits, including setuid, setgid and sticky through the 07777 mask. It uses
// lstat, so a link reports its own mode rather than its target's. A failed lstat fails the test,
// and the zeroed status then gives 0.
mode_t ModeOf(const QString& path)
{
    struct stat status{};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

} // namespace

// A fresh nested root is created and canonicalised. Folders get 0700 and files 0600, so only the
// owning user can read or write them. The first manifest describes a running session, and
// destroying the server rewrites it as stopped and removes the lock.
TEST(AgentSessionStart, PreparesTheFolderAndWritesTheRunningManifest)
{
    // The root sits several path levels below the case's session area, so start has to create the
    // folders on the way down.
    const QString root = SessionRoot(QStringLiteral("deep/er/session"));
    auto server = StartedServer(root);
    ASSERT_TRUE(server);
    // sessionRoot reports the canonical path, with links and dot segments resolved.
    EXPECT_EQ(server->sessionRoot(), QFileInfo(root).canonicalFilePath());
    EXPECT_EQ(ModeOf(root), mode_t(0700));
    EXPECT_EQ(ModeOf(root + "/requests"), mode_t(0700));
    EXPECT_EQ(ModeOf(root + "/responses"), mode_t(0700));
    EXPECT_EQ(ModeOf(root + "/session_manifest.json"), mode_t(0600));
    EXPECT_EQ(ModeOf(root + "/session.lock"), mode_t(0600));

    const QJsonObject manifest = Manifest(root);
    EXPECT_EQ(manifest.value("state").toString(), "running");
    EXPECT_EQ(manifest.value("session_id").toString(), server->sessionId());
    // The session id is 36 characters long and equals the one written into the manifest.
    EXPECT_EQ(server->sessionId().size(), 36);
    EXPECT_EQ(manifest.value("session_root").toString(), server->sessionRoot());
    EXPECT_EQ(manifest.value("server_pid").toInteger(), qint64(::getpid()));
    EXPECT_EQ(manifest.value("client_policy").toString(), "single-client");
    EXPECT_EQ(manifest.value("concurrency_policy").toString(), "single-process-serial-requests");
    EXPECT_EQ(manifest.value("lifecycle_policy").toString(), "explicit-shutdown-supported");
    EXPECT_EQ(manifest.value("multi_session_policy").toString(), "parallel-distinct-session-roots");
    EXPECT_EQ(manifest.value("cross_client_session_sharing"), QJsonValue(false));
    // Fields that have no value yet are present as empty strings, not missing. A failing key is
    // printed with the message.
    for (const char* key : {"owner_client_id", "owner_claimed_at_utc", "active_request_id", "active_action",
                            "last_completed_request_id", "last_completed_action", "shutdown_requested_by_client_id",
                            "shutdown_requested_at_utc"})
        EXPECT_EQ(manifest.value(key), QJsonValue(QString())) << key;
    // A default of -1 makes a missing or non-numeric field fail instead of reading as 0.
    EXPECT_EQ(manifest.value("processed_request_count").toInteger(-1), 0);
    EXPECT_EQ(manifest.value("pending_request_count").toInteger(-1), 0);
    EXPECT_EQ(manifest.value("active_job_count").toInteger(-1), 0);
    EXPECT_TRUE(manifest.value("active_jobs").isArray());
    EXPECT_EQ(manifest.value("shutdown_state_rejects_new_requests"), QJsonValue(false));
    // stopped_at_utc is absent while running. It is added at stop, where it equals
    // generated_at_utc.
    EXPECT_FALSE(manifest.contains("stopped_at_utc"));
    // At start the manifest is generated at the moment of the state change, so both timestamps
    // match.
    EXPECT_EQ(manifest.value("generated_at_utc"), manifest.value("last_state_transition_at_utc"));
    EXPECT_TRUE(manifest.value("started_at_utc").toString().endsWith('Z'));
    EXPECT_EQ(manifest.value("started_at_utc").toString().size(), 24); // yyyy-MM-ddTHH:mm:ss.zzzZ

    server.reset();
    const QJsonObject stopped = Manifest(root);
    EXPECT_EQ(stopped.value("state").toString(), "stopped");
    EXPECT_EQ(stopped.value("stopped_at_utc"), stopped.value("generated_at_utc"));
    EXPECT_FALSE(QFileInfo::exists(root + "/session.lock"));
}

// A relative root is resolved and normalised at construction against the current folder. For
// example, "rel/../relative-root" becomes <working folder>/relative-root.
TEST(AgentSessionStart, ARelativeRootIsTakenAgainstTheWorkingFolder)
{
    StartApplication();
    AgentActionSessionServer server(QStringLiteral("rel/../relative-root"));
    EXPECT_EQ(server.sessionRoot(), QDir::current().absoluteFilePath("relative-root"));
    EXPECT_FALSE(QFileInfo::exists("relative-root")); // the constructor makes no file
    // start creates the root relative to the same working folder.
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(QFileInfo::exists("relative-root/session_manifest.json"));
}

// A second server on a root already held by a running server fails to start, with the given
// message. The manifest bytes, the first session id and the lock all stay as they were.
TEST(AgentSessionStart, ASecondServerOnTheSameRootIsRefusedAndLeavesTheManifestAlone)
{
    const QString root = SessionRoot();
    auto first = StartedServer(root);
    // Takes a byte-for-byte snapshot of the manifest. An unreadable file gives an empty array,
    // which the later comparison would then expose.
    const QByteArray before = [&] {
        QFile file(root + "/session_manifest.json");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        // Scoped so the refused server is destroyed before the checks. Destroying a server that
        // never started must leave the first server's manifest and lock untouched.
        AgentActionSessionServer second(root);
        QString error;
        EXPECT_FALSE(second.start(&error));
        EXPECT_EQ(error, "Session root is already owned by another Tirvel process.");
    }
    QFile file(root + "/session_manifest.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(Manifest(root).value("session_id").toString(), first->sessionId());
    EXPECT_TRUE(QFileInfo::exists(root + "/session.lock"));
}

// Each case spoils a root in one way. start must fail with the exact message, and no manifest file
// or real lock file may appear. Nothing may be written through a planted link into the outside
// folder.
TEST(AgentSessionStart, RefusesUnsafeOrUncreatableRootsAndWritesNothing)
{
    StartApplication();
    struct Case
    {
        const char* name;
        std::function<void(const QString& root)> prepare;
        const char* error;
    };
    // Target folder for the planted links. Its listing is compared before and after each case to
    // catch writes that went through a link.
    const QString outside = CaseFolder() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    // Creates the root as an owner-only folder, so each case changes only the property it tests.
    // Mode 0770 fails as well as 0777: group write counts as writable by other users.
    const auto makeRoot = [](const QString& root) {
        ASSERT_TRUE(QDir().mkpath(root));
        ::chmod(QFile::encodeName(root).constData(), 0700);
    };
    const std::vector<Case> cases = {
        {"writable-by-others",
         [&](const QString& root) { makeRoot(root); ::chmod(QFile::encodeName(root).constData(), 0777); },
         "Session root is writable by other users."},
        {"writable-by-group",
         [&](const QString& root) { makeRoot(root); ::chmod(QFile::encodeName(root).constData(), 0770); },
         "Session root is writable by other users."},
        {"link-requests",
         [&](const QString& root) { makeRoot(root); QFile::link(outside, root + "/requests"); },
         "Session root contains a symbolic link."},
        {"link-responses",
         [&](const QString& root) { makeRoot(root); QFile::link(outside, root + "/responses"); },
         "Session root contains a symbolic link."},
        {"link-lock",
         [&](const QString& root) { makeRoot(root); QFile::link(outside + "/lock", root + "/session.lock"); },
         "Session root contains a symbolic link."},
        {"link-manifest",
         [&](const QString& root) { makeRoot(root); QFile::link(outside + "/manifest", root + "/session_manifest.json"); },
         "Session root contains a symbolic link."},
        {"root-is-a-file",
         [&](const QString& root) {
             // Creates only the parent folder, then an empty file at the root path, so the root
             // cannot become a folder.
             ASSERT_TRUE(QDir().mkpath(QFileInfo(root).path()));
             QFile file(root);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "Failed to create session root directory."},
        {"parent-is-a-file",
         [&](const QString& root) {
             // Puts a file where the root's parent folder should be, so creating the root fails
             // one level higher.
             const QString parent = QFileInfo(root).path();
             ASSERT_TRUE(QDir().mkpath(QFileInfo(parent).path()));
             QFile file(parent);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "Failed to create session root directory."},
        {"requests-is-a-file",
         [&](const QString& root) { makeRoot(root); QFile file(root + "/requests"); ASSERT_TRUE(file.open(QIODevice::WriteOnly)); },
         "Failed to create requests directory."},
        {"responses-is-a-file",
         [&](const QString& root) { makeRoot(root); QFile file(root + "/responses"); ASSERT_TRUE(file.open(QIODevice::WriteOnly)); },
         "Failed to create responses directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, named after the case, so leftovers from one case cannot
        // affect another.
        const QString root = SessionRoot(QStringLiteral("roots/%1/root").arg(QLatin1String(c.name)));
        c.prepare(root);
        const QStringList outsideBefore = Listing(outside);
        {
            AgentActionSessionServer server(root);
            QString error;
            EXPECT_FALSE(server.start(&error));
            EXPECT_EQ(error, QString::fromLatin1(c.error));
        }
        EXPECT_FALSE(QFileInfo(root + "/session_manifest.json").isFile());
        // A lock that is a planted link, as in link-lock, may remain. Apart from that, no lock
        // file may exist.
        EXPECT_FALSE(QFileInfo::exists(root + "/session.lock") && !QFileInfo(root + "/session.lock").isSymLink());
        EXPECT_EQ(Listing(outside), outsideBefore);
    }
}

TEST(AgentSessionStart, RefusesARootOwnedByAnotherUser)
{
    // Only root may hand a file to another owner, so the test is skipped for any other user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    StartApplication();
    const QString root = SessionRoot();
    ASSERT_TRUE(QDir().mkpath(root));
    // Gives the folder to a user and group id other than root's own, 0. The refusal must come
    // before any manifest is written.
    ASSERT_EQ(::chown(QFile::encodeName(root).constData(), 65534, 65534), 0);
    AgentActionSessionServer server(root);
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_EQ(error, "Session root is owned by another user.");
    EXPECT_FALSE(QFileInfo::exists(root + "/session_manifest.json"));
}

// The root is given through a symbolic link to an owner-only folder. start resolves the link, and
// sessionRoot and the manifest both name the real folder. A link above the root is not refused
// like a link inside it.
TEST(AgentSessionStart, ALinkInTheRootPathIsResolvedOnce)
{
    StartApplication();
    const QString real = SessionRoot(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    ::chmod(QFile::encodeName(real).constData(), 0700);
    ASSERT_TRUE(QFile::link(real, SessionRoot(QStringLiteral("alias"))));
    AgentActionSessionServer server(SessionRoot(QStringLiteral("alias")));
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.sessionRoot(), QFileInfo(real).canonicalFilePath());
    EXPECT_EQ(Manifest(real).value("session_root").toString(), server.sessionRoot());
}

} // namespace test_session_start_cpp
