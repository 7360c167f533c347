// The end of a session (an idle shutdown, one that waits for a background job) and a response
// that cannot be written at first: kept, written at a later pass, its action run once.

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace test_session_shutdown_cpp {

using namespace session_test;

namespace {

// Name of the environment variable that sets the delay the import job waits before it fails on the
// missing file. The second test sets it to 1500 through qputenv.
const char kDelay[] = "TIRVEL_AGENT_TEST_BACKGROUND_JOB_DELAY_MS";

// Returns import arguments that point at a file in the case folder that no test creates. The
// import is accepted, then fails once the delay ends. "%1" is replaced by the case folder path.
QString ImportArgs()
{
    // The job waits for the test delay, then fails on the missing file: it is active meanwhile.
    return QStringLiteral(R"({"file_path":"%1/missing.step"})").arg(CaseFolder());
}

} // namespace

// A lone shutdown request is answered with ok and moves the manifest to shutting_down under the
// client that asked. quitRequested fires exactly once, and only after the event loop runs.
TEST(AgentSessionShutdown, AnIdleShutdownAnswersStopsPollingAndAsksToQuit)
{
    const QString root = SessionRoot();
    auto server = StartedServer(root);
    int quits = 0;
    QObject::connect(server.get(), &AgentActionSessionServer::quitRequested, [&quits]() { ++quits; });
    // The request carries id "s", the server's own session id and client "client-z". The response
    // reports that client as the owner, and the manifest records it as the one that asked for
    // shutdown.
    WriteRequest(root, "s.json", Request("s", server->sessionId(), "agent.session.shutdown", "client-z"));
    server->pollRequests();

    const QJsonObject response = Response(root, "s.json");
    EXPECT_EQ(response.value("ok"), QJsonValue(true));
    EXPECT_EQ(response.value("code").toString(), "OK");
    EXPECT_EQ(response.value("message").toString(), "Session shutdown requested.");
    EXPECT_EQ(response.value("state").toString(), "succeeded");
    EXPECT_EQ(response.value("session_state").toString(), "shutting_down");
    EXPECT_EQ(response.value("owner_client_id").toString(), "client-z");
    const QJsonObject manifest = Manifest(root);
    EXPECT_EQ(manifest.value("state").toString(), "shutting_down");
    EXPECT_EQ(manifest.value("shutdown_requested_by_client_id").toString(), "client-z");
    EXPECT_FALSE(manifest.value("shutdown_requested_at_utc").toString().isEmpty());
    EXPECT_EQ(manifest.value("shutdown_state_rejects_new_requests"), QJsonValue(true));
    // The shutdown request is itself a processed request, so the count is 1.
    EXPECT_EQ(manifest.value("processed_request_count").toInt(), 1);

    EXPECT_EQ(quits, 0); // posted, not called from inside the pass
    // The quit is only delivered once events are processed, so the test pumps until the counter
    // moves. A false result fails the test at once.
    ASSERT_TRUE(PumpUntil([&] { return quits > 0; }));
    EXPECT_EQ(quits, 1);

    // Nothing is served after the stop.
    WriteRequest(root, "late.json", Request("late", server->sessionId(), "context.get", "client-z"));
    server->pollRequests();
    // The late request file is left in place, not consumed. The stopped manifest later counts it
    // as pending.
    EXPECT_TRUE(QFileInfo::exists(root + "/requests/late.json"));
    EXPECT_FALSE(QFileInfo::exists(root + "/responses/late.json"));

    // Destroying the server writes the final manifest: state stopped, a stop time, the one
    // unserved late.json counted as pending, and the lock file gone.
    server.reset();
    const QJsonObject stopped = Manifest(root);
    EXPECT_EQ(stopped.value("state").toString(), "stopped");
    EXPECT_FALSE(stopped.value("stopped_at_utc").toString().isEmpty());
    EXPECT_EQ(stopped.value("pending_request_count").toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(root + "/session.lock"));
}

// A shutdown that arrives while an import job runs is still answered at once. The quit waits until
// the active job count drops to 0.
TEST(AgentSessionShutdown, WaitsForARunningBackgroundJob)
{
    // 1500 ms keeps the job active across the first passes. The pump below allows 30000 ms, so a
    // slow run still sees the job end.
    qputenv(kDelay, "1500");
    const QString root = SessionRoot();
    auto server = StartedServer(root);
    int quits = 0;
    QObject::connect(server.get(), &AgentActionSessionServer::quitRequested, [&quits]() { ++quits; });
    // The job must be handled before the shutdown in the same pass, because a shutting_down
    // session rejects new requests. The file names put the job first.
    WriteRequest(root, "a-job.json", Request("a-job", server->sessionId(), "import.step.start", "c", ImportArgs()));
    WriteRequest(root, "b-stop.json", Request("b-stop", server->sessionId(), "agent.session.shutdown", "c"));
    server->pollRequests();

    const QJsonObject accepted = Response(root, "a-job.json");
    // On failure, the response message is printed to show why the job was not accepted.
    ASSERT_EQ(accepted.value("code").toString(), "ACCEPTED") << accepted.value("message").toString().toStdString();
    EXPECT_EQ(Response(root, "b-stop.json").value("ok"), QJsonValue(true));
    QJsonObject manifest = Manifest(root);
    EXPECT_EQ(manifest.value("state").toString(), "shutting_down");
    EXPECT_EQ(manifest.value("active_job_count").toInt(), 1);
    EXPECT_EQ(manifest.value("active_jobs").toArray().size(), 1);

    // Later passes keep the session up while the job runs, then end it.
    server->pollRequests();
    // A pass taken while the job still runs does not ask to quit.
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(PumpUntil([&] { return quits > 0; }, 30000));
    manifest = Manifest(root);
    // The state stays shutting_down after the job ends. Only destroying the server writes stopped.
    EXPECT_EQ(manifest.value("state").toString(), "shutting_down");
    EXPECT_EQ(manifest.value("active_job_count").toInt(), 0);
    server.reset();
    EXPECT_EQ(Manifest(root).value("state").toString(), "stopped");
}

// A folder in the way makes r1's response unwritable. The request file is still consumed, but the
// answer is kept and written at a later pass. The import runs once, and a shutdown waits until the
// kept answer is out.
TEST(AgentSessionRetry, AnUnwritableResponseIsWrittenLaterAndItsActionRunsOnce)
{
    const QString root = SessionRoot();
    auto server = StartedServer(root);
    int quits = 0;
    QObject::connect(server.get(), &AgentActionSessionServer::quitRequested, [&quits]() { ++quits; });
    // A folder where the response goes makes it unwritable.
    ASSERT_TRUE(QDir().mkpath(root + "/responses/r1.json"));
    WriteRequest(root, "r1.json", Request("r1", server->sessionId(), "import.step.start", "c", ImportArgs()));
    server->pollRequests();
    // The request file is removed from requests/ although its answer could not be written.
    // processed_request_count stays 0 until the answer is actually written.
    EXPECT_FALSE(QFileInfo::exists(root + "/requests/r1.json"));
    EXPECT_TRUE(QFileInfo(root + "/responses/r1.json").isDir());
    EXPECT_EQ(Manifest(root).value("processed_request_count").toInt(), 0);

    // The same id sent again meanwhile waits; a shutdown is answered but does not end the session.
    WriteRequest(root, "r1.json", Request("r1", server->sessionId(), "import.step.start", "c", ImportArgs()));
    WriteRequest(root, "s.json", Request("s", server->sessionId(), "agent.session.shutdown", "c"));
    // Two passes run here. The resent r1 stays in requests/ because its id still has an unwritten
    // answer. The shutdown is answered and counted, giving 1, yet no quit is posted while an
    // answer is kept.
    server->pollRequests();
    server->pollRequests();
    EXPECT_TRUE(QFileInfo::exists(root + "/requests/r1.json"));
    EXPECT_EQ(Response(root, "s.json").value("ok"), QJsonValue(true));
    EXPECT_EQ(Manifest(root).value("processed_request_count").toInt(), 1);
    // Lets any posted quit arrive, so a zero count shows that none was posted.
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);

    // Clearing the folder lets the next pass write the kept answer.
    ASSERT_TRUE(QDir(root + "/responses/r1.json").removeRecursively());
    server->pollRequests();
    // The kept answer is written first; the resent file then finds its id completed.
    const QJsonObject response = Response(root, "r1.json");
    // The file ends up holding the duplicate refusal, not ACCEPTED, because the resent request's
    // answer is written after the kept one. The count of 3 is the first r1, the shutdown and the
    // resent r1.
    EXPECT_EQ(response.value("code").toString(), "SESSION_DUPLICATE_REQUEST_ID");
    EXPECT_FALSE(QFileInfo::exists(root + "/requests/r1.json"));
    const QJsonObject manifest = Manifest(root);
    EXPECT_EQ(manifest.value("processed_request_count").toInt(), 3);
    EXPECT_EQ(manifest.value("last_completed_request_id").toString(), "r1");
    // With no answer kept any more, the earlier shutdown now ends the session.
    ASSERT_TRUE(PumpUntil([&] { return quits > 0; }));
}

TEST(AgentSessionRetry, AKeptAnswerIsDeliveredUnchanged)
{
    const QString root = SessionRoot();
    auto server = StartedServer(root);
    ASSERT_TRUE(QDir().mkpath(root + "/responses/r1.json"));
    WriteRequest(root, "r1.json", Request("r1", server->sessionId(), "import.step.start", "c", ImportArgs()));
    server->pollRequests();
    // A second pass while the response path is still blocked must not run the import again.
    server->pollRequests();
    ASSERT_TRUE(QDir(root + "/responses/r1.json").removeRecursively());
    server->pollRequests();
    const QJsonObject response = Response(root, "r1.json");
    EXPECT_EQ(response.value("code").toString(), "ACCEPTED");
    EXPECT_EQ(response.value("request_id").toString(), "r1");
    EXPECT_EQ(Manifest(root).value("processed_request_count").toInt(), 1);

    // One job only: the action ran once, whatever the passes in between.
    WriteRequest(root, "list.json", Request("list", server->sessionId(), "job.list", "c"));
    server->pollRequests();
    const QJsonObject listed = Response(root, "list.json");
    // One job exists, and its id matches the job_id in the delivered answer. The kept answer
    // therefore comes from the single run of the action.
    EXPECT_EQ(listed.value("data").toObject().value("job_count").toInt(), 1);
    EXPECT_EQ(listed.value("data").toObject().value("jobs").toArray().at(0).toObject().value("job_id").toString(),
              response.value("job_id").toString());
}

} // namespace test_session_shutdown_cpp
