// Requests of a started session: a valid one and its answer, the order of several, a replay,
// and one response for every refusal the server makes itself.

#include "SessionTestSupport.h"

#include "IUICommand.h"
#include "OvraCommandManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include <QEventLoop>
#include <QTimer>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <vector>

namespace test_session_requests_cpp {

using namespace session_test;

namespace {

// A command of the window that keeps it alive with a local event loop while it works, as the
// STEP import does: it adds its own box, then runs the loop for a while.
class LoopingCommand : public IUICommand
{
public:
    // duringLoop runs once from inside the command's event loop, while the command is still
    // executing.
    explicit LoopingCommand(std::function<void()> duringLoop) : m_duringLoop(std::move(duringLoop)) {}

    bool CanExecute() override { return true; }
    // Its own box goes in one committed document transaction before the loop starts, so the undo
    // step checked later holds exactly this one change.
    void Execute() override
    {
        const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
        doc->NewCommand();
        const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
        ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, box);
        ShapeLabelMgr::GetInstance()->SetShapeName(&box, "Mine");
        doc->CommitCommand();
        QEventLoop loop;
        // The zero-delay timer fires only once loop.exec is running, so the callback sees a
        // command that has not ended; both timers are parented to the loop and end with it.
        QTimer::singleShot(0, &loop, [this] { m_duringLoop(); });
        // The loop quits after 300 ms, which leaves room for the callback's 250 ms pump.
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The test expects RunUICommand to return 0 for this command.
        SetStatusCode(0);
    }
    bool Undo() override { return RunDocumentUndo(this, {}, {}, false); }
    bool Redo() override { return RunDocumentRedo(this, {}, {}, false); }

private:
    std::function<void()> m_duringLoop;
};

// A name with no shape gives a null TopoDS_Shape.
bool HasShape(const char* name)
{
    return !ShapeLabelMgr::GetInstance()->GetShapeByName(name).IsNull();
}

} // namespace

// A request that comes while such a command runs waits in its folder (the timer and the
// watcher call in from the command's loop): its action must not run inside the command's step,
// where the command's undo would take it along. It is answered once the command has ended.
TEST(AgentSessionRequests, ARequestWaitsWhileACommandOfTheWindowRuns)
{
    const QString root = SessionRoot();
    auto server = StartedServer(root);
    // A nonzero undo limit makes the document keep undo data, so the command's step and its
    // transaction count show up on the undo stack.
    ShapeDocMgr::GetInstance()->GetDoc()->SetUndoLimit(10);
    bool waited = false;
    // The callback captures root, server and waited by reference; it runs while the test is still
    // inside RunUICommand, so they stay alive.
    auto* command = new LoopingCommand([&] {
        WriteRequest(root, "r-1.json",
                     Request("r-1", server->sessionId(), "geometry.create_box", "client-a",
                             R"({"name": "Theirs", "length": 1, "width": 1, "height": 1})"));
        // Polling directly inside the loop must not run the request either.
        server->pollRequests();
        // The predicate never holds, so this just processes events for 250 ms, giving the timer
        // and the watcher their chance to fire.
        PumpUntil([] { return false; }, 250);
        // Waiting means the request file is still there and no response has been written yet.
        waited = QFileInfo::exists(root + "/requests/r-1.json") && !QFileInfo::exists(root + "/responses/r-1.json");
    });
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_TRUE(waited);
    // Checked after the command has returned but before events are pumped again.
    EXPECT_FALSE(HasShape("Theirs"));

    // Once the window is idle, pumping events lets the deferred request run.
    ASSERT_TRUE(PumpUntil([&] { return QFileInfo::exists(root + "/responses/r-1.json"); }));
    EXPECT_EQ(Response(root, "r-1.json").value("ok"), QJsonValue(true));
    EXPECT_TRUE(HasShape("Theirs"));
    // The command's step holds its own transaction alone.
    ASSERT_FALSE(OvraCommandManager::GetInstance()->GetUndoStack().empty());
    // A count of 1 means the request's box did not join the command's step.
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().back()->GetDocumentStepCount(), 1);
}

TEST(AgentSessionRequests, AValidRequestIsAnsweredCountedAndRemoved)
{
    const QString root = SessionRoot();
    auto server = StartedServer(root);
    WriteRequest(root, "r-1.json", Request("r-1", server->sessionId(), "context.get"));
    EXPECT_EQ(Manifest(root).value("pending_request_count").toInt(), 0); // written before the file came
    // An explicit poll handles the request at once, without waiting for the timer.
    server->pollRequests();

    EXPECT_FALSE(QFileInfo::exists(root + "/requests/r-1.json"));
    const QJsonObject response = Response(root, "r-1.json");
    EXPECT_EQ(response.value("ok"), QJsonValue(true)) << response.value("message").toString().toStdString();
    EXPECT_EQ(response.value("action").toString(), "context.get");
    EXPECT_EQ(response.value("request_id").toString(), "r-1");
    EXPECT_EQ(response.value("session_state").toString(), "running");
    EXPECT_EQ(response.value("owner_client_id").toString(), "client-a");
    EXPECT_EQ(response.value("session_id").toString(), server->sessionId());
    EXPECT_EQ(response.value("session_root").toString(), server->sessionRoot());
    // The full set of response keys must be present, whatever values context.get puts in them.
    for (const char* key : {"code", "message", "state", "job_id", "artifacts", "warnings", "retryable",
                            "side_effects", "elapsed_ms", "data"})
        EXPECT_TRUE(response.contains(key)) << key;
    // Any group or other permission bit on the response fails the check; only the owner may have
    // access.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile(root + "/responses/r-1.json").permissions() & others, QFileDevice::Permissions());

    const QJsonObject manifest = Manifest(root);
    EXPECT_EQ(manifest.value("processed_request_count").toInt(), 1);
    EXPECT_EQ(manifest.value("last_completed_request_id").toString(), "r-1");
    EXPECT_EQ(manifest.value("last_completed_action").toString(), "context.get");
    EXPECT_EQ(manifest.value("owner_client_id").toString(), "client-a");
    // The first request binds the session to client-a and stamps when that happened.
    EXPECT_FALSE(manifest.value("owner_claimed_at_utc").toString().isEmpty());
    // No request is active once this one has completed.
    EXPECT_EQ(manifest.value("active_request_id").toString(), "");
    EXPECT_EQ(manifest.value("state").toString(), "running");

    // The same file again is a replay.
    WriteRequest(root, "r-1.json", Request("r-1", server->sessionId(), "context.get"));
    server->pollRequests();
    // The replay is answered in the same response file, replacing the first answer.
    const QJsonObject replay = Response(root, "r-1.json");
    EXPECT_EQ(replay.value("code").toString(), "SESSION_DUPLICATE_REQUEST_ID");
    EXPECT_EQ(replay.value("action").toString(), "context.get");
    // A refused replay still counts as processed, taking the count to 2.
    EXPECT_EQ(Manifest(root).value("processed_request_count").toInt(), 2);
}

TEST(AgentSessionRequests, SeveralFilesAreHandledInNameOrderByTheTimer)
{
    const QString root = SessionRoot();
    auto server = StartedServer(root);
    // "B" sorts before "a" in plain name order.
    for (const char* id : {"b", "a", "B"})
        WriteRequest(root, QString::fromLatin1(id) + ".json", Request(id, server->sessionId(), "context.get"));
    // No explicit poll: the server's own timer must pick up all three files.
    ASSERT_TRUE(PumpUntil([&] { return Manifest(root).value("processed_request_count").toInt() == 3; }));
    // In code-point order "B" (0x42) < "a" (0x61) < "b" (0x62), so "b" is handled last.
    EXPECT_EQ(Manifest(root).value("last_completed_request_id").toString(), "b");
    for (const char* id : {"a", "b", "B"})
        EXPECT_EQ(Response(root, QString::fromLatin1(id) + ".json").value("ok"), QJsonValue(true)) << id;
}

namespace {

// One refusal case: the requests accepted before it, the file to drop in, and every value its
// response must carry.
struct RefusalRow
{
    const char* name;
    std::vector<std::pair<QString, QString>> before; // accepted first: file stem, action
    QString fileName;
    QString payload; // "SID" stands for the session id
    // Where the answer lands, which differs from fileName when the id is plain but does not match
    // the stem.
    QString responseFile;
    QString code;
    QString message;
    // Expected action echo: "agent.session" for refusals decided before the action is taken, the
    // request's own action after that.
    QString action;
    QString requestId;
};

// Every "SID" is replaced, so "SIDx" becomes the real session id followed by "x" for the mismatch
// row.
QString Payload(QString text, const QString& sessionId)
{
    return text.replace(QStringLiteral("SID"), sessionId);
}

} // namespace

TEST(AgentSessionRequests, EachRefusalHasItsResponseFile)
{
    // Valid client and session fields shared by the rows that vary only the id or the action.
    const QString full = R"("client_id":"client-a","expected_session_id":"SID")";
    // A duplicate id is refused even when action is missing, a null id or an empty array for
    // action counts as empty rather than as a wrong type, "x.y.json" gives the id "x.y", and
    // spaces around the id, client id and session id are trimmed.
    const std::vector<RefusalRow> rows = {
        {"not-json", {}, "x.json", "{nope", "x.json", "INVALID_ARGUMENT",
         "Session request payload must be a JSON object.", "agent.session", "x"},
        {"array", {}, "x.y.json", "[1,2]", "x.y.json", "INVALID_ARGUMENT",
         "Session request payload must be a JSON object.", "agent.session", "x.y"},
        {"id-empty", {}, "x.json", R"({"request_id":"  ","action":"context.get",)" + full + "}", "x.json",
         "SESSION_REQUEST_ID_EMPTY", "Session request payload contains an empty request_id.", "agent.session", "x"},
        {"id-null-is-empty", {}, "x.json", R"({"request_id":null,"action":"context.get",)" + full + "}", "x.json",
         "SESSION_REQUEST_ID_EMPTY", "Session request payload contains an empty request_id.", "agent.session", "x"},
        {"id-missing", {}, "x.json", R"({"action":"context.get",)" + full + "}", "x.json",
         "SESSION_REQUEST_ID_REQUIRED", "Session request payload is missing request_id.", "agent.session", "x"},
        {"id-number", {}, "x.json", R"({"request_id":7,"action":"context.get",)" + full + "}", "x.json",
         "SESSION_REQUEST_ID_INVALID_TYPE", "Session request_id must be a JSON string.", "agent.session", "x"},
        {"id-mismatch", {}, "x.json", R"({"request_id":"other","action":"context.get",)" + full + "}", "other.json",
         "SESSION_REQUEST_ID_PATH_MISMATCH", "Session request_id must match the request filename stem.",
         "agent.session", "other"},
        {"duplicate", {{"x", "context.get"}}, "x.json", R"({"request_id":"x","action":"context.get",)" + full + "}",
         "x.json", "SESSION_DUPLICATE_REQUEST_ID",
         "Session request_id has already been completed and cannot be replayed.", "context.get", "x"},
        {"duplicate-without-action", {{"x", "context.get"}}, "x.json", R"({"request_id":"x",)" + full + "}", "x.json",
         "SESSION_DUPLICATE_REQUEST_ID", "Session request_id has already been completed and cannot be replayed.",
         "agent.session", "x"},
        {"action-number", {}, "x.json", R"({"request_id":"x","action":true,)" + full + "}", "x.json",
         "INVALID_ARGUMENT", "Session request action must be a JSON string.", "agent.session", "x"},
        {"action-empty", {}, "x.json", R"({"request_id":"x","action":[],)" + full + "}", "x.json", "INVALID_ARGUMENT",
         "Session request action cannot be empty.", "agent.session", "x"},
        {"action-missing", {}, "x.json", R"({"request_id":"x",)" + full + "}", "x.json", "INVALID_ARGUMENT",
         "Session request payload is missing action.", "agent.session", "x"},
        {"args-array", {}, "x.json", R"({"request_id":"x","action":"context.get","args":[],)" + full + "}", "x.json",
         "INVALID_ARGUMENT", "Session request args must be a JSON object when provided.", "context.get", "x"},
        {"client-number", {}, "x.json",
         R"({"request_id":"x","action":"context.get","client_id":3,"expected_session_id":"SID"})", "x.json",
         "SESSION_CLIENT_ID_INVALID_TYPE", "Session client_id must be a JSON string.", "context.get", "x"},
        {"client-empty", {}, "x.json",
         R"({"request_id":"x","action":"context.get","client_id":"","expected_session_id":"SID"})", "x.json",
         "SESSION_CLIENT_ID_EMPTY", "Session request payload contains an empty client_id.", "context.get", "x"},
        {"client-missing", {}, "x.json", R"({"request_id":"x","action":"context.get","expected_session_id":"SID"})",
         "x.json", "SESSION_CLIENT_ID_REQUIRED", "Session request payload is missing client_id.", "context.get", "x"},
        {"session-number", {}, "x.json",
         R"({"request_id":"x","action":"context.get","client_id":"client-a","expected_session_id":1.5})", "x.json",
         "SESSION_ID_INVALID_TYPE", "Session expected_session_id must be a JSON string.", "context.get", "x"},
        {"session-empty", {}, "x.json",
         R"({"request_id":"x","action":"context.get","client_id":"client-a","expected_session_id":{}})", "x.json",
         "SESSION_ID_EMPTY", "Session request payload contains an empty expected_session_id.", "context.get", "x"},
        {"session-missing", {}, "x.json", R"({"request_id":"x","action":"context.get","client_id":"client-a"})",
         "x.json", "SESSION_ID_REQUIRED", "Session request payload is missing expected_session_id.", "context.get",
         "x"},
        {"session-mismatch", {}, "x.json",
         R"({"request_id":"x","action":"context.get","client_id":"client-a","expected_session_id":"SIDx"})", "x.json",
         "SESSION_ID_MISMATCH", "Session request targets a different Tirvel session.", "context.get", "x"},
        {"other-client", {{"w", "context.get"}}, "x.json",
         R"({"request_id":"x","action":"agent.session.shutdown","client_id":"client-b","expected_session_id":"SID"})",
         "x.json", "SESSION_CLIENT_MISMATCH", "Session root is already bound to a different MCP client.",
         "agent.session.shutdown", "x"},
        {"after-shutdown", {{"w", "agent.session.shutdown"}}, "x.json",
         R"({"request_id":"x","action":"context.get",)" + full + "}", "x.json", "SESSION_SHUTTING_DOWN",
         "Session shutdown has been requested; no new actions are accepted.", "context.get", "x"},
        {"second-shutdown", {{"w", "agent.session.shutdown"}}, "x.json",
         R"({"request_id":"x","action":"agent.session.shutdown",)" + full + "}", "x.json", "SESSION_SHUTTING_DOWN",
         "Session shutdown has already been requested.", "agent.session.shutdown", "x"},
        {"unknown-keys-ignored-and-texts-trimmed", {}, "x.json",
         R"({"request_id":" x ","action":"agent.session.shutdown","extra":[1],"client_id":" client-a ","expected_session_id":" SID "})",
         "x.json", "OK", "Session shutdown requested.", "agent.session.shutdown", "x"},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own session root and server, so counts, ownership and shutdown start
        // fresh.
        const QString root = SessionRoot(QStringLiteral("rows/%1").arg(QLatin1String(row.name)));
        auto server = StartedServer(root);
        // A shutdown with nothing left ends the polling, so the row's file comes in the same
        // pass, behind it in name order.
        bool shutdown = false;
        for (const auto& [id, action] : row.before) {
            WriteRequest(root, id + ".json", Request(id, server->sessionId(), action));
            // shutdown keeps only the last entry's kind; every row has at most one entry.
            shutdown = action == "agent.session.shutdown";
            if (!shutdown) {
                // Other accepted requests are polled and checked one at a time before the row's
                // file arrives.
                server->pollRequests();
                ASSERT_EQ(Response(root, id + ".json").value("ok"), QJsonValue(true));
            }
        }
        WriteRequest(root, row.fileName, Payload(row.payload, server->sessionId()).toUtf8());
        server->pollRequests();
        // The shutdown was handled in the same pass as the row's file, so its response is checked
        // only now.
        if (shutdown)
            EXPECT_EQ(Response(root, "w.json").value("ok"), QJsonValue(true));
        // The request file is removed whether it was accepted or refused.
        EXPECT_FALSE(QFileInfo::exists(root + "/requests/" + row.fileName));
        const QJsonObject response = Response(root, row.responseFile);
        EXPECT_EQ(response.value("code").toString(), row.code);
        EXPECT_EQ(response.value("message").toString(), row.message);
        EXPECT_EQ(response.value("action").toString(), row.action);
        EXPECT_EQ(response.value("request_id").toString(), row.requestId);
        // ok is true and state is "succeeded" only for the row whose code is OK.
        EXPECT_EQ(response.value("ok"), QJsonValue(row.code == "OK"));
        EXPECT_EQ(response.value("state").toString(), row.code == "OK" ? "succeeded" : "failed");
        // The "-" default tells a missing job_id apart from the expected empty string; the -1
        // below does the same for elapsed_ms.
        EXPECT_EQ(response.value("job_id").toString("-"), "");
        EXPECT_EQ(response.value("retryable"), QJsonValue(false));
        EXPECT_EQ(response.value("elapsed_ms").toInt(-1), 0);
        // Every row, refused or not, carries empty objects here.
        for (const char* key : {"artifacts", "warnings", "side_effects", "data"})
            EXPECT_EQ(response.value(key), QJsonValue(QJsonObject())) << key;
        EXPECT_EQ(response.value("session_id").toString(), server->sessionId());
        // A refused request counts as completed; its id cannot come back.
        EXPECT_EQ(Manifest(root).value("processed_request_count").toInt(), int(row.before.size()) + 1);
        // For the id-mismatch row that id is "other", taken from the payload rather than from the
        // file name.
        EXPECT_EQ(Manifest(root).value("last_completed_request_id").toString(), row.requestId);
    }
}

TEST(AgentSessionRequests, AFileOverTheLimitIsRefusedUnread)
{
    const QString root = SessionRoot();
    auto server = StartedServer(root);
    // 10 MiB of padding puts this file far over the limit.
    QByteArray big = Request("big", server->sessionId(), "context.get");
    big.append(QByteArray(10 * 1024 * 1024, ' '));
    WriteRequest(root, "big.json", big);
    // Exactly at the limit is still read.
    QByteArray edge = Request("edge", server->sessionId(), "context.get");
    // Padded so the file is exactly 4 * 1024 * 1024 = 4194304 bytes.
    edge.append(QByteArray(4 * 1024 * 1024 - edge.size(), ' '));
    WriteRequest(root, "edge.json", edge);
    server->pollRequests();
    const QJsonObject response = Response(root, "big.json");
    EXPECT_EQ(response.value("code").toString(), "INVALID_ARGUMENT");
    EXPECT_EQ(response.value("message").toString(), "Session request file is too large.");
    // Refused unread, so no action is known and the generic "agent.session" is echoed.
    EXPECT_EQ(response.value("action").toString(), "agent.session");
    EXPECT_EQ(Response(root, "edge.json").value("ok"), QJsonValue(true));
    // Even unread, the oversized file is removed from requests.
    EXPECT_FALSE(QFileInfo::exists(root + "/requests/big.json"));
}

} // namespace test_session_requests_cpp
