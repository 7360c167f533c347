// The built program serving a session folder as an outside client sees it: the manifest, a
// request and its answer, a shutdown that waits for a background job, the saved window layout,
// a second instance on the same folder, hostile requests and a response written late.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <sys/types.h>

namespace test_program_session_cpp {

using namespace program_test;

namespace {

QString Root()
{
    return CaseFolder() + QStringLiteral("/session");
}

QStringList SessionArguments()
{
    return {QStringLiteral("--agent-session-root"), Root()};
}

QJsonObject Manifest()
{
    return ReadJsonObject(Root() + QStringLiteral("/session_manifest.json"));
}

QJsonObject Response(const QString& id)
{
    return ReadJsonObject(Root() + QStringLiteral("/responses/%1.json").arg(id));
}

QByteArray Request(const QString& id, const QString& sessionId, const QString& action,
                   const QJsonObject& args = {}, const QString& client = QStringLiteral("client-a"))
{
    QJsonObject request;
    request.insert(QStringLiteral("request_id"), id);
    request.insert(QStringLiteral("client_id"), client);
    request.insert(QStringLiteral("expected_session_id"), sessionId);
    request.insert(QStringLiteral("action"), action);
    request.insert(QStringLiteral("args"), args);
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

// As a client writes it: under a name the server skips, then renamed into place.
void Send(const QString& fileName, const QByteArray& bytes)
{
    const QString staging = Root() + QStringLiteral("/requests/.staging.tmp");
    ASSERT_TRUE(WriteBytes(staging, bytes));
    ASSERT_TRUE(QFile::rename(staging, Root() + QStringLiteral("/requests/") + fileName));
}

// The session id once the program serves the folder; empty when it never does.
QString WaitUntilServing(ProgramRun& run)
{
    QString id;
    run.waitUntil([&] {
        const QJsonObject manifest = Manifest();
        if (manifest.value("state").toString() == "running")
            id = manifest.value("session_id").toString();
        return !id.isEmpty();
    });
    return id;
}

bool WaitForResponse(ProgramRun& run, const QString& id)
{
    return run.waitUntil([&] { return !Response(id).isEmpty(); });
}

QJsonObject Shutdown(ProgramRun& run, const QString& sessionId, const QString& id = QStringLiteral("stop"))
{
    Send(id + QStringLiteral(".json"), Request(id, sessionId, QStringLiteral("agent.session.shutdown")));
    WaitForResponse(run, id);
    return Response(id);
}

// The settings file that holds the window layout, wherever the settings store put it under
// the case's configuration or home folder.
QString LayoutSettingsText()
{
    for (const QString& folder : {ConfigFolder(), HomeFolder()}) {
        QDirIterator it(folder, {QStringLiteral("*.conf")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            if (text.contains(QLatin1String("[UiLayout]")))
                return text;
        }
    }
    return QString();
}

} // namespace

TEST(ProgramSession, ServesARequestAndEndsAfterTheBackgroundJobWithTheLayoutSaved)
{
    // The import job waits before it fails on the missing file, so it is still running when
    // the shutdown arrives.
    ProgramRun run(SessionArguments(), {QStringLiteral("TIRVEL_AGENT_TEST_BACKGROUND_JOB_DELAY_MS=8000")});
    ASSERT_TRUE(run.started());
    const QString sessionId = WaitUntilServing(run);
    ASSERT_FALSE(sessionId.isEmpty()) << Describe(run.kill());
    QJsonObject manifest = Manifest();
    EXPECT_EQ(manifest.value("server_pid").toInteger(), run.pid());
    EXPECT_EQ(manifest.value("session_root").toString(), QFileInfo(Root()).canonicalFilePath());
    EXPECT_EQ(manifest.value("client_policy").toString(), "single-client");
    EXPECT_EQ(manifest.value("owner_client_id").toString(), "");
    EXPECT_EQ(manifest.value("processed_request_count").toInt(-1), 0);

    Send("r1.json", Request("r1", sessionId, "document.new", QJsonObject{{"name", "Doc"}}));
    ASSERT_TRUE(WaitForResponse(run, "r1")) << Describe(run.kill());
    const QJsonObject response = Response("r1");
    EXPECT_EQ(response.value("ok"), QJsonValue(true));
    EXPECT_EQ(response.value("action").toString(), "document.new");
    EXPECT_EQ(response.value("request_id").toString(), "r1");
    EXPECT_EQ(response.value("session_id").toString(), sessionId);
    EXPECT_EQ(response.value("session_state").toString(), "running");
    EXPECT_EQ(response.value("owner_client_id").toString(), "client-a");
    EXPECT_FALSE(QFileInfo::exists(Root() + "/requests/r1.json"));
    ASSERT_TRUE(run.waitUntil([] { return Manifest().value("processed_request_count").toInt() == 1; }));
    EXPECT_EQ(Manifest().value("last_completed_request_id").toString(), "r1");

    const QJsonObject importArgs{{"file_path", CaseFolder() + "/missing.step"}};
    Send("r2.json", Request("r2", sessionId, "import.step.start", importArgs));
    ASSERT_TRUE(WaitForResponse(run, "r2")) << Describe(run.kill());
    ASSERT_EQ(Response("r2").value("code").toString(), "ACCEPTED");

    const QJsonObject stop = Shutdown(run, sessionId);
    EXPECT_EQ(stop.value("ok"), QJsonValue(true));
    EXPECT_EQ(stop.value("message").toString(), "Session shutdown requested.");
    EXPECT_EQ(stop.value("session_state").toString(), "shutting_down");
    // The job keeps the program up.
    EXPECT_TRUE(run.running());
    manifest = Manifest();
    EXPECT_EQ(manifest.value("state").toString(), "shutting_down");
    EXPECT_EQ(manifest.value("shutdown_requested_by_client_id").toString(), "client-a");

    const RunResult result = run.finish();
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_FALSE(result.crashed) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    manifest = Manifest();
    EXPECT_EQ(manifest.value("state").toString(), "stopped");
    EXPECT_FALSE(manifest.value("stopped_at_utc").toString().isEmpty());
    EXPECT_EQ(manifest.value("active_job_count").toInt(-1), 0);
    EXPECT_EQ(manifest.value("processed_request_count").toInt(), 3);
    EXPECT_FALSE(QFileInfo::exists(Root() + "/session.lock"));

    const QString layout = LayoutSettingsText();
    EXPECT_TRUE(layout.contains("MainWindowGeometry")) << layout.toStdString();
    EXPECT_TRUE(layout.contains("MainWindowState")) << layout.toStdString();
}

TEST(ProgramSession, ASecondInstanceOnTheSameRootStartsWarnsAndServesNothing)
{
    ProgramRun first(SessionArguments(), {}, QStringLiteral("first"));
    const QString sessionId = WaitUntilServing(first);
    ASSERT_FALSE(sessionId.isEmpty()) << Describe(first.kill());
    const QJsonObject before = Manifest();

    ProgramRun second(SessionArguments(), {}, QStringLiteral("second"));
    const QByteArray warning = "[AgentSession] Session root is already owned by another Tirvel process.";
    ASSERT_TRUE(second.waitUntil([&] { return second.err().contains(warning); })) << Describe(second.kill());
    // It runs on as an ordinary window.
    EXPECT_TRUE(second.running());
    const QJsonObject after = Manifest();
    EXPECT_EQ(after.value("session_id"), before.value("session_id"));
    EXPECT_EQ(after.value("server_pid").toInteger(), first.pid());

    // The first instance still serves the folder, the second's end leaves it alone.
    Send("r1.json", Request("r1", sessionId, "context.get"));
    ASSERT_TRUE(WaitForResponse(first, "r1")) << Describe(first.kill());
    EXPECT_EQ(Response("r1").value("ok"), QJsonValue(true));
    second.kill();
    EXPECT_EQ(Manifest().value("state").toString(), "running");
    EXPECT_EQ(Manifest().value("server_pid").toInteger(), first.pid());

    EXPECT_EQ(Shutdown(first, sessionId).value("ok"), QJsonValue(true));
    const RunResult result = first.finish();
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
}

TEST(ProgramSession, HostileRequestsWriteNothingOutsideTheRoot)
{
    const QString outside = CaseFolder() + QStringLiteral("/outside");
    ASSERT_TRUE(WriteBytes(outside + "/victim.json", "victim"));
    // The id matches the link's name: only the link keeps it from being served.
    ASSERT_TRUE(WriteBytes(outside + "/link-target.json",
                           R"({"request_id": "link", "client_id": "c", "expected_session_id": "any", "action": "x"})"));
    ProgramRun run(SessionArguments());
    const QString sessionId = WaitUntilServing(run);
    ASSERT_FALSE(sessionId.isEmpty()) << Describe(run.kill());
    // The session folder, the program's own output files and the places the program keeps
    // its settings and working files (home, configuration, working folder) are left out:
    // those change by themselves as it runs. The hostile names are looked for everywhere.
    const QStringList skipped = {QStringLiteral("session"), QStringLiteral("run."), QStringLiteral("home"),
                                 QStringLiteral("config"), QStringLiteral("work")};
    const QStringList before = Listing(CaseFolder(), skipped);

    // A link in "requests" is never read; a link planted where a response goes is replaced,
    // its target left alone; a fifo is never opened.
    ASSERT_TRUE(QFile::link(outside + "/link-target.json", Root() + "/requests/link.json"));
    ASSERT_TRUE(QFile::link(outside + "/victim.json", Root() + "/responses/planted.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Root() + "/requests/fifo.json").constData(), 0600), 0);

    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "{\"a\":[";
    struct Case
    {
        const char* file;
        QByteArray bytes;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"up.json", Request("../../x", sessionId, "context.get"), "SESSION_REQUEST_ID_PATH_MISMATCH",
         "Session request_id must match the request filename stem."},
        {"absolute.json", Request("/abs", sessionId, "context.get"), "SESSION_REQUEST_ID_PATH_MISMATCH",
         "Session request_id must match the request filename stem."},
        {"dots.json", Request("..", sessionId, "context.get"), "SESSION_REQUEST_ID_PATH_MISMATCH",
         "Session request_id must match the request filename stem."},
        {"large.json", QByteArray(10 * 1024 * 1024, ' ') + Request("large", sessionId, "context.get"),
         "INVALID_ARGUMENT", "Session request file is too large."},
        {"deep.json", deep, "INVALID_ARGUMENT", "Session request payload must be a JSON object."},
        {"planted.json", Request("planted", sessionId, "context.get"), "", ""},
    };
    for (const Case& c : cases)
        Send(c.file, c.bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString stem = QFileInfo(c.file).completeBaseName();
        ASSERT_TRUE(WaitForResponse(run, stem)) << Describe(run.kill());
        const QJsonObject response = Response(stem);
        if (*c.code) {
            EXPECT_EQ(response.value("code").toString(), c.code);
            EXPECT_EQ(response.value("message").toString(), c.message);
        } else {
            EXPECT_EQ(response.value("ok"), QJsonValue(true));
        }
        EXPECT_FALSE(QFileInfo::exists(Root() + "/requests/" + c.file));
    }
    EXPECT_FALSE(QFileInfo(Root() + "/responses/planted.json").isSymLink());
    EXPECT_EQ(QDir(Root() + "/responses").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"absolute.json", "deep.json", "dots.json", "large.json", "planted.json", "up.json"}));
    // The link and the fifo stay unread and unanswered.
    EXPECT_TRUE(QFileInfo(Root() + "/requests/link.json").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(Root() + "/requests/fifo.json"));
    EXPECT_EQ(Listing(CaseFolder(), skipped), before);
    QFile victim(outside + "/victim.json");
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("victim"));
    // Nothing under a hostile name anywhere, above the case folder either.
    for (const QString& line : Listing(CaseFolder(), {QStringLiteral("session")})) {
        const QString name = QFileInfo(line.section(QLatin1Char('|'), 0, 0)).fileName();
        EXPECT_FALSE(name == "x.json" || name == "abs.json" || name == "..json") << line.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(CaseFolder() + "/../x.json"));
    EXPECT_FALSE(QFileInfo::exists(CaseFolder() + "/../../x.json"));
    EXPECT_FALSE(QFileInfo::exists("/abs.json"));

    // Neither the link nor the fifo holds the shutdown up.
    EXPECT_EQ(Shutdown(run, sessionId).value("ok"), QJsonValue(true));
    const RunResult result = run.finish();
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
}

TEST(ProgramSession, AResponseThatCannotBeWrittenIsWrittenLater)
{
    ProgramRun run(SessionArguments());
    const QString sessionId = WaitUntilServing(run);
    ASSERT_FALSE(sessionId.isEmpty()) << Describe(run.kill());
    // A folder where the response goes makes it unwritable.
    ASSERT_TRUE(QDir().mkpath(Root() + "/responses/r1.json"));
    Send("r1.json", Request("r1", sessionId, "context.get"));
    ASSERT_TRUE(run.waitUntil([] { return !QFileInfo::exists(Root() + "/requests/r1.json"); }));
    EXPECT_TRUE(QFileInfo(Root() + "/responses/r1.json").isDir());
    EXPECT_EQ(Manifest().value("processed_request_count").toInt(-1), 0);

    ASSERT_TRUE(QDir(Root() + "/responses/r1.json").removeRecursively());
    ASSERT_TRUE(WaitForResponse(run, "r1")) << Describe(run.kill());
    const QJsonObject response = Response("r1");
    EXPECT_EQ(response.value("ok"), QJsonValue(true));
    EXPECT_EQ(response.value("request_id").toString(), "r1");
    ASSERT_TRUE(run.waitUntil([] { return Manifest().value("processed_request_count").toInt() == 1; }));

    EXPECT_EQ(Shutdown(run, sessionId).value("ok"), QJsonValue(true));
    const RunResult result = run.finish();
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
}

} // namespace test_program_session_cpp
