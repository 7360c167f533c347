// The "job.", "check.", "import." and "collision." families as an outside client sees them:
// listings, status and artifacts queries, the cancel answers, the family refusals, and the
// two job counters the session server reads through the meta-object system.

#include "JobTestSupport.h"

#include "TirvelJobThreads.h"

#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>
#include <QMetaObject>

#include <functional>
#include <thread>
#include <utility>

namespace test_job_actions_cpp {

using namespace job_test;

namespace {

// Name of the environment variable that `StartSlowCollisionJob` sets to "20000" to keep a
// collision job running. `SetUp` and `TearDown` both clear it, so each case starts with no delay
// unless it asks for one.
const char kDelay[] = "TIRVEL_AGENT_TEST_BACKGROUND_JOB_DELAY_MS";

// Each case gets its own `TirvelAutomationService`, and the last case shows that job tables are
// not shared between services, so jobs from one case never show up in another case's listings or
// counts.
class JobActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Scripting is started before any request is sent. The `service` member already exists by
        // now, because fixture members are built before `SetUp` runs.
        scripting_test::StartScripting();
        // Clears any delay inherited from the process environment, so a job started without
        // `StartSlowCollisionJob` ends soon and can be waited on.
        qunsetenv(kDelay);
    }

    // Clearing the variable again keeps a 20000 ms delay from reaching later tests in the same
    // process, whose jobs would then outlast their waits.
    void TearDown() override { qunsetenv(kDelay); }

    // The body reads the delay on its worker thread, whenever that starts: the variable stays
    // set for the rest of the case, or a late start would find it gone and end at once.
    QString StartSlowCollisionJob()
    {
        // Every case that calls this ends by cancelling the job and waiting for it, so the long
        // delay never has to run out.
        qputenv(kDelay, "20000");
        const QString jobId =
            Send(service, R"({"action":"check.collision.global.start","args":{}})").value("job_id").toString();
        // 36 characters is a hyphenated UUID: 32 hex digits plus 4 hyphens.
        EXPECT_EQ(jobId.size(), 36);
        return jobId;
    }

    // Puts `action` and `jobId` into the JSON text as they are, with no escaping. It is only used
    // with plain identifiers such as UUIDs, "", "   " and "no-such-job".
    QJsonObject JobRequest(const char* action, const QString& jobId)
    {
        return Send(service,
                    QStringLiteral(R"({"action":"%1","args":{"job_id":"%2"}})").arg(action, jobId).toUtf8());
    }

    TirvelAutomationService service;
};

} // namespace

// Compares the full listing with the active-only listing when there is one finished job and one
// running job, then checks that the invokable counters agree.
TEST_F(JobActions, ListAllAndActiveOnly)
{
    // With no `args` the listing defaults to `active_only` false and uses the plain "Jobs
    // retrieved." message.
    const QJsonObject empty = Send(service, R"({"action":"job.list"})");
    EXPECT_TRUE(empty.value("ok").toBool());
    EXPECT_EQ(empty.value("message").toString(), "Jobs retrieved.");
    EXPECT_FALSE(empty.value("data").toObject().value("active_only").toBool());

    // Started while the delay variable is unset, so this job ends soon. Waiting on it before the
    // slow job starts leaves exactly one active job.
    const QString finished =
        Send(service, R"({"action":"check.collision.global.start","args":{"shapes":["Missing"]}})")
            .value("job_id")
            .toString();
    WaitForJob(service, finished);
    const QString running = StartSlowCollisionJob();

    const QJsonObject all = Send(service, R"({"action":"job.list","args":{"active_only":false}})");
    // 2 counts the finished job and the running one. The active-only listing below drops the
    // finished job.
    EXPECT_EQ(all.value("data").toObject().value("job_count").toInt(), 2);
    const QJsonObject active = Send(service, R"({"action":"job.list","args":{"active_only":true}})");
    EXPECT_EQ(active.value("message").toString(), "Active jobs retrieved.");
    const QJsonArray jobs = active.value("data").toObject().value("jobs").toArray();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].toObject().value("job_id").toString(), running);

    // The counters the session server reads, by name through the meta-object system.
    int count = -1;
    // `invokeMethod` looks the member up by name and returns false if it is not invokable, so the
    // `ASSERT` also checks that the session server can reach it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&service, "activeJobCount", Q_RETURN_ARG(int, count)));
    EXPECT_EQ(count, 1);
    QVariantList summaries;
    ASSERT_TRUE(QMetaObject::invokeMethod(&service, "activeJobSummaries", Q_RETURN_ARG(QVariantList, summaries)));
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries[0].toMap().value("job_id").toString(), running);
    // Cancelling and waiting keeps the slow job from outliving the case, and lets the direct call
    // confirm the count falls back to 0.
    JobRequest("job.cancel", running);
    WaitForJob(service, running);
    EXPECT_EQ(service.activeJobCount(), 0);
}

// Covers refusals for missing or unknown identifiers, status and artifacts for unknown ids, and
// the three cancel answers, which change as the job goes from accepted to finished.
TEST_F(JobActions, StatusArtifactsAndCancelAnswers)
{
    struct Refusal
    {
        const char* action;
        const char* jobId;
        const char* code;
        const char* message;
    };
    // A job_id of only spaces counts as missing, like an empty one. An unknown id is refused by
    // `job.cancel` but not by status or artifacts, which are checked below. `job.rerun` checks its
    // argument first, so an empty id gives `INVALID_ARGUMENT` and not `NOT_IMPLEMENTED`.
    const Refusal refusals[] = {
        {"job.status.get", "   ", "INVALID_ARGUMENT", "Missing required argument: job_id"},
        {"job.artifacts.get", "", "INVALID_ARGUMENT", "Missing required argument: job_id"},
        {"job.cancel", "", "INVALID_ARGUMENT", "Missing required argument: job_id"},
        {"job.cancel", "no-such-job", "JOB_NOT_FOUND", "Requested job does not exist."},
        {"job.rerun", "no-such-job", "NOT_IMPLEMENTED", "Job action is not implemented."},
        {"job.rerun", "", "INVALID_ARGUMENT", "Missing required argument: job_id"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(std::string(r.action) + " " + r.jobId);
        const QJsonObject result = JobRequest(r.action, QString::fromLatin1(r.jobId));
        EXPECT_FALSE(result.value("ok").toBool());
        // Every refusal is a top-level failure with state "failed" and echoes the requested
        // action.
        EXPECT_EQ(result.value("state").toString(), "failed");
        EXPECT_EQ(result.value("action").toString(), QLatin1String(r.action));
        EXPECT_EQ(result.value("code").toString(), QLatin1String(r.code));
        EXPECT_EQ(result.value("message").toString(), QLatin1String(r.message));
    }

    // Unknown identifiers are answered inside a success.
    const QJsonObject unknown = JobRequest("job.status.get", "no-such-job");
    EXPECT_TRUE(unknown.value("ok").toBool());
    EXPECT_EQ(unknown.value("code").toString(), "OK");
    EXPECT_EQ(unknown.value("message").toString(), "Job status retrieved.");
    EXPECT_EQ(unknown.value("data").toObject().value("state").toString(), "failed");
    EXPECT_EQ(unknown.value("data").toObject().value("code").toString(), "JOB_NOT_FOUND");
    const QJsonObject noArtifacts = JobRequest("job.artifacts.get", "no-such-job");
    EXPECT_TRUE(noArtifacts.value("ok").toBool());
    EXPECT_EQ(noArtifacts.value("message").toString(), "Job artifacts retrieved.");
    EXPECT_EQ(noArtifacts.value("data").toObject().value("code").toString(), "JOB_NOT_FOUND");

    // The worker is held back until both cancel requests are in: once the first is seen the job
    // ends within a probe interval, and a second request after that is rightly "no longer active".
    std::function<void()> held;
    // The starter keeps the work instead of starting a thread, so the job stays accepted and
    // cannot end between the two cancel requests.
    TirvelJobThreads::setStarterForTesting([&held](std::function<void()> work) { held = std::move(work); });
    const QString jobId = StartSlowCollisionJob();
    // Put back right after the one start, so later starts in this process get real threads.
    TirvelJobThreads::setStarterForTesting({});
    const QJsonObject first = JobRequest("job.cancel", jobId);
    EXPECT_TRUE(first.value("ok").toBool());
    EXPECT_EQ(first.value("message").toString(), "Job cancellation requested.");
    // The service uses the same top-level message for both requests, so only `data.code` tells the
    // first request apart from the repeat.
    EXPECT_EQ(first.value("data").toObject().value("code").toString(), "CANCEL_REQUESTED");
    const QJsonObject second = JobRequest("job.cancel", jobId);
    EXPECT_TRUE(second.value("ok").toBool());
    EXPECT_EQ(second.value("message").toString(), "Job cancellation requested.");
    EXPECT_EQ(second.value("data").toObject().value("code").toString(), "CANCEL_ALREADY_REQUESTED");
    // An empty `held` would mean the registry never handed its work to the starter, and the code
    // below would have nothing to run.
    ASSERT_TRUE(held);
    // The worker now runs on a real thread and sees the cancel request that is already recorded.
    std::thread worker(std::move(held));
    WaitForJob(service, jobId);
    // The thread is joined after the job ends, because destroying a joinable `std::thread` calls
    // `std::terminate`.
    worker.join();

    const QJsonObject late = JobRequest("job.cancel", jobId);
    EXPECT_FALSE(late.value("ok").toBool());
    EXPECT_EQ(late.value("code").toString(), "JOB_NOT_ACTIVE");
    EXPECT_EQ(late.value("message").toString(), "Job is no longer active.");
    // Artifacts of a finished job keep its final state and the action that started it.
    const QJsonObject artifacts = JobRequest("job.artifacts.get", jobId);
    EXPECT_EQ(artifacts.value("data").toObject().value("state").toString(), "cancelled");
    EXPECT_EQ(artifacts.value("data").toObject().value("action").toString(), "check.collision.global.start");
}

// Each family prefix is recognized, and names outside the handled set are refused with a message
// that names the family.
TEST_F(JobActions, OtherNamesOfEachFamilyAreNotImplemented)
{
    struct Case
    {
        QByteArray request;
        const char* message;
    };
    const Case cases[] = {
        {R"({"action":"check.collision.local.start","args":{}})", "Check action is not implemented."},
        {R"({"action":"import.iges.start","args":{"file_path":"/tmp/a.iges"}})", "Import action is not implemented."},
        {R"({"action":"collision.reset","args":{}})", "Collision action is not implemented."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.constData());
        const QJsonObject result = Send(service, c.request);
        EXPECT_FALSE(result.value("ok").toBool());
        EXPECT_EQ(result.value("code").toString(), "NOT_IMPLEMENTED");
        EXPECT_EQ(result.value("message").toString(), QLatin1String(c.message));
    }
    // None of the refused requests left a job behind, whether counted directly or listed.
    EXPECT_EQ(service.activeJobCount(), 0);
    EXPECT_EQ(Send(service, R"({"action":"job.list"})").value("data").toObject().value("job_count").toInt(), 0);
}

// Each service keeps its own job table, so a second service sees no job and cannot cancel one
// started elsewhere.
TEST_F(JobActions, AJobStartedByOneServiceIsInvisibleToAnother)
{
    const QString jobId = StartSlowCollisionJob();
    TirvelAutomationService other;
    EXPECT_EQ(Send(other, R"({"action":"job.list"})").value("data").toObject().value("job_count").toInt(), 0);
    const QJsonObject foreign =
        Send(other, QStringLiteral(R"({"action":"job.cancel","args":{"job_id":"%1"}})").arg(jobId).toUtf8());
    // The foreign cancel leaves the job untouched: the owning service's cancel below is still the
    // first request and gets `CANCEL_REQUESTED`.
    EXPECT_EQ(foreign.value("code").toString(), "JOB_NOT_FOUND");
    EXPECT_EQ(other.activeJobCount(), 0);
    EXPECT_EQ(JobRequest("job.cancel", jobId).value("data").toObject().value("code").toString(),
              "CANCEL_REQUESTED");
    // Waiting for the cancelled job lets it end before the fixture clears the delay and destroys
    // the service.
    WaitForJob(service, jobId);
}

} // namespace test_job_actions_cpp
