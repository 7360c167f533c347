// The background collision and import jobs of the automation service, driven as an outside
// client drives them: accepted results, the test delay and cancellation at each check, the
// reports of finished jobs, a thread that cannot start, a service that goes while its job
// waits, and calls that wait while the service is busy.

#include "JobTestSupport.h"

#include "TirvelBackgroundJobs.h"
#include "TirvelJobThreads.h"
#include "scripting/ScriptingTestSupport.h"

#include <QDir>
#include <QJsonArray>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

namespace test_background_jobs_cpp {

using namespace job_test;

namespace {

// This environment variable is read by waitTestBackgroundJobDelay. A positive value makes each job
// wait that many milliseconds before doing its work.
const char kDelay[] = "TIRVEL_AGENT_TEST_BACKGROUND_JOB_DELAY_MS";

// SetUp clears the delay variable, so a test only gets a delay when it sets one itself. A value
// left over from an earlier test can't slow down or cancel this one.
class BackgroundJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripting_test::StartScripting();
        qunsetenv(kDelay);
    }

    // The checks for the "accepted" envelope live here in one place. The job id is returned even
    // when an expectation fails, so the test goes on and reports every mismatch.
    QString StartedJob(const QJsonObject& accepted)
    {
        EXPECT_TRUE(accepted.value("ok").toBool());
        EXPECT_EQ(accepted.value("code").toString(), "ACCEPTED");
        EXPECT_EQ(accepted.value("state").toString(), "accepted");
        const QString jobId = accepted.value("job_id").toString();
        EXPECT_EQ(jobId.size(), 36);
        EXPECT_EQ(accepted.value("data").toObject().value("job_id").toString(), jobId);
        EXPECT_EQ(accepted.value("data").toObject().value("state").toString(), "accepted");
        return jobId;
    }

    TirvelAutomationService service;
};

// Builds a request for Send. The path goes into the JSON text exactly as given, surrounding spaces
// included, so the service's own trimming can be tested.
QByteArray ImportRequest(const QString& path)
{
    return QStringLiteral(R"({"action":"import.step.start","args":{"file_path":"%1"}})").arg(path).toUtf8();
}

// A probe that counts its calls and answers true from the given call on (0: never).
struct CountingProbe
{
    // The counter sits behind a shared pointer, so every lambda that probe() hands out updates the
    // same count the test reads later. It is atomic because a worker thread calls the probe.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    int trueFrom = 0;

    // The lambda captures copies of the counter pointer and the threshold, not this. It stays
    // valid after the CountingProbe goes out of scope.
    std::function<bool()> probe() const
    {
        auto counter = calls;
        const int from = trueFrom;
        return [counter, from]() {
            // With trueFrom 2, the first call counts 1 and answers false, and the second counts 2
            // and answers true. With trueFrom 0, `from > 0` keeps every answer false.
            const int call = ++*counter;
            return from > 0 && call >= from;
        };
    }
};

} // namespace

// The wait runs in slices of at most 50 ms, with a probe before each slice and one more after the
// last. For 120 ms that is slices of 50, 50 and 20, so 3 + 1 = 4 probes.
TEST(BackgroundJobDelay, ReadsTheVariableAndProbesBeforeEachSliceAndOnceAfter)
{
    struct Case
    {
        const char* value; // null: unset
        int probes;        // probe calls when the probe always answers false
        int minimumMs;
    };
    // Zero, negative and unparsable values mean no wait and no probe. "0x10" waits 16 ms and "010"
    // waits 8 ms, one slice each, so each makes 2 probes.
    const Case cases[] = {
        {nullptr, 0, 0}, {"0", 0, 0}, {"-5", 0, 0}, {"soon", 0, 0},
        {"120", 4, 120}, // 50, 50, 20
        {"0x10", 2, 16}, // hexadecimal
        {"010", 2, 8},   // octal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value)
            qputenv(kDelay, c.value);
        else
            qunsetenv(kDelay);
        CountingProbe counting;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(waitTestBackgroundJobDelay(counting.probe()));
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(counting.calls->load(), c.probes);
        EXPECT_GE(elapsed, c.minimumMs);
    }

    // A request seen at the second probe ends the wait after one slice.
    qputenv(kDelay, "120");
    // The first probe, before the first slice, answers false; the second, after that slice,
    // answers true. The wait stops there and returns true, so only 50 of the 120 ms are spent.
    CountingProbe cancelling;
    cancelling.trueFrom = 2;
    EXPECT_TRUE(waitTestBackgroundJobDelay(cancelling.probe()));
    EXPECT_EQ(cancelling.calls->load(), 2);
    // An empty probe counts as false.
    qputenv(kDelay, "20");
    // An empty std::function is treated as a probe that always answers false. The 20 ms wait runs
    // out and returns false.
    EXPECT_FALSE(waitTestBackgroundJobDelay({}));
}

// An empty message falls back to "Job cancelled.". The outcome is cancelled, not succeeded,
// carries no data, and reports that cancelling is supported.
TEST(BackgroundJobDelay, CancelledOutcome)
{
    const auto outcome = cancelledOutcome(QString());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.code, "CANCELLED");
    EXPECT_EQ(outcome.message, "Job cancelled.");
    EXPECT_TRUE(outcome.cancelSupported);
    EXPECT_TRUE(outcome.data.isEmpty());
    EXPECT_EQ(cancelledOutcome("Stopped.").message, "Stopped.");
}

// With no shape names, the job checks every shape in the document. At acceptance, shape_count
// counts only the names given (here 0), and an empty config is left out as requested_config.
TEST_F(BackgroundJobs, CollisionOverAllShapesReportsTheStoredSettings)
{
    scripting_test::AddNamedBox("A", 10);
    scripting_test::AddNamedBox("B", 10, 5, 0, 0);
    const QJsonObject accepted =
        Send(service, R"({"action":"check.collision.global.start","args":{"config":{}}})");
    EXPECT_EQ(accepted.value("message").toString(), "Collision job accepted.");
    EXPECT_EQ(accepted.value("data").toObject().value("shape_count").toInt(), 0);
    EXPECT_FALSE(accepted.value("data").toObject().contains("requested_config"));
    const QString jobId = StartedJob(accepted);

    // The test expects these two boxes to collide.
    const QJsonObject record = WaitForJob(service, jobId);
    EXPECT_EQ(record.value("state").toString(), "succeeded");
    EXPECT_EQ(record.value("code").toString(), "OK");
    EXPECT_EQ(record.value("message").toString(), "Collision check completed.");
    const QJsonObject data = record.value("data").toObject();
    EXPECT_EQ(data.value("shape_names").toArray(), (QJsonArray{"A", "B"}));
    EXPECT_EQ(data.value("shape_count").toInt(), 2);
    EXPECT_TRUE(data.value("hasCollision").toBool());
    // The job's data reports the settings the check really used, which are not empty. request_args
    // keeps the empty config exactly as it was sent.
    EXPECT_FALSE(data.value("config").toObject().isEmpty());
    const QJsonObject artifacts = record.value("artifacts").toObject();
    EXPECT_TRUE(artifacts.value("collision_result").toObject().value("hasCollision").toBool());
    const QJsonObject summary = artifacts.value("collision_summary").toObject();
    EXPECT_EQ(summary.value("shape_count").toInt(), 2);
    EXPECT_TRUE(summary.value("hasCollision").toBool());
    EXPECT_TRUE(summary.contains("collisionCount"));
    EXPECT_EQ(record.value("request_args").toObject().value("config").toObject(), QJsonObject());
}

// Names are trimmed and blank entries dropped, so ["A"," B ",""] counts as 2 shapes at acceptance.
// C is never checked, and the test expects A and B not to collide.
TEST_F(BackgroundJobs, CollisionWithNamedShapesAndARequestedConfig)
{
    scripting_test::AddNamedBox("A", 10);
    scripting_test::AddNamedBox("B", 10, 50, 0, 0);
    scripting_test::AddNamedBox("C", 10, 100, 0, 0);
    const QJsonObject accepted = Send(
        service,
        R"({"action":"check.collision.global.start","args":{"shapes":["A"," B ",""],"config":{"preset":"FAST"}}})");
    EXPECT_EQ(accepted.value("data").toObject().value("shape_count").toInt(), 2);
    EXPECT_EQ(accepted.value("data").toObject().value("requested_config").toObject(),
              (QJsonObject{{"preset", "FAST"}}));
    const QJsonObject record = WaitForJob(service, StartedJob(accepted));
    EXPECT_EQ(record.value("state").toString(), "succeeded");
    EXPECT_EQ(record.value("data").toObject().value("shape_names").toArray(), (QJsonArray{"A", "B"}));
    EXPECT_FALSE(record.value("data").toObject().value("hasCollision").toBool());
}

// An unknown shape name does not stop the job from being accepted. The failure only shows in the
// finished record, with empty data.
TEST_F(BackgroundJobs, ACollisionCheckThatFailsEndsFailed)
{
    const QJsonObject accepted =
        Send(service, R"({"action":"check.collision.global.start","args":{"shapes":["Missing"]}})");
    const QJsonObject record = WaitForJob(service, StartedJob(accepted));
    EXPECT_EQ(record.value("state").toString(), "failed");
    EXPECT_EQ(record.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(record.value("message").toString(), "Collision check failed.");
    EXPECT_TRUE(record.value("data").toObject().isEmpty());
}

// The path's spaces are trimmed, and import_format is the file suffix in lower case, so "STP"
// becomes "stp". The shape that already existed is not counted among the imported names.
TEST_F(BackgroundJobs, ImportOfAStepFileWithACapitalSuffix)
{
    scripting_test::AddNamedBox("Existing", 10);
    const QString path = automation_test::WriteStepBox("part.STP");
    const QJsonObject accepted =
        Send(service, ImportRequest(QStringLiteral("  %1 ").arg(path)));
    EXPECT_EQ(accepted.value("message").toString(), "Import job accepted.");
    EXPECT_EQ(accepted.value("data").toObject().value("file_path").toString(), path);
    const QJsonObject record = WaitForJob(service, StartedJob(accepted));
    ASSERT_EQ(record.value("state").toString(), "succeeded") << record.value("message").toString().toStdString();
    EXPECT_EQ(record.value("message").toString(), "Geometry import completed.");
    const QJsonObject data = record.value("data").toObject();
    EXPECT_EQ(data.value("import_format").toString(), "stp");
    EXPECT_TRUE(data.value("read_succeeded").toBool());
    EXPECT_TRUE(data.value("has_xcaf_data").toBool());
    EXPECT_FALSE(data.contains("reader_error"));
    EXPECT_GE(data.value("imported_shape_count").toInt(), 1);
    const QJsonArray names = data.value("shape_names").toArray();
    EXPECT_FALSE(names.isEmpty());
    EXPECT_FALSE(names.contains("Existing"));
    const QJsonObject artifacts = record.value("artifacts").toObject();
    EXPECT_EQ(artifacts.value("import_file_path").toString(), path);
    EXPECT_EQ(artifacts.value("imported_shape_names").toArray(), names);
    // The summary artifact is the same object as the job's data.
    EXPECT_EQ(artifacts.value("import_summary").toObject(), data);
}

// A missing STEP file gets as far as the reader, so its error and the XCAF flag are reported. The
// unsupported suffix leaves neither key. Both end with the same failed envelope.
TEST_F(BackgroundJobs, AnImportThatFailsReportsTheReadAndEndsFailed)
{
    struct Case
    {
        const char* name;
        QString fileName;
        bool step;
    };
    const Case cases[] = {
        {"missing step file", "missing.step", true},
        {"unsupported suffix", "drawing.iges", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir::current().absoluteFilePath(c.fileName);
        const QJsonObject record = WaitForJob(service, StartedJob(Send(service, ImportRequest(path))));
        EXPECT_EQ(record.value("state").toString(), "failed");
        EXPECT_EQ(record.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
        EXPECT_EQ(record.value("message").toString(), "Geometry import failed.");
        const QJsonObject data = record.value("data").toObject();
        EXPECT_EQ(data.value("read_succeeded").toBool(), !c.step);
        EXPECT_EQ(data.contains("has_xcaf_data"), c.step);
        EXPECT_EQ(data.contains("reader_error"), c.step);
        EXPECT_FALSE(data.contains("imported_shape_count"));
        // A failed import keeps only the file path and summary artifacts; there is no list of
        // imported shape names.
        EXPECT_EQ(record.value("artifacts").toObject().keys(), (QStringList{"import_file_path", "import_summary"}));
    }
}

// A missing or blank file_path is refused at once. No job is registered, as the job count of 0
// shows.
TEST_F(BackgroundJobs, BlankOrMissingFilePathStartsNoJob)
{
    for (const QByteArray request : {QByteArray(R"({"action":"import.step.start","args":{}})"),
                                     QByteArray(R"({"action":"import.step.start","args":{"file_path":"   "}})")}) {
        const QJsonObject result = Send(service, request);
        EXPECT_FALSE(result.value("ok").toBool());
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT");
        EXPECT_EQ(result.value("message").toString(), "Missing required argument: file_path");
    }
    EXPECT_EQ(Send(service, R"({"action":"job.list"})").value("data").toObject().value("job_count").toInt(), 0);
}

// With a 5000 ms delay, cancelling right after acceptance must end the job in under 4 s. This
// holds only because the delay probes for the cancel request between slices.
TEST_F(BackgroundJobs, CancelledDuringTheTestDelay)
{
    qputenv(kDelay, "5000");
    const QString path = automation_test::WriteStepBox("part.step");
    struct Case
    {
        QByteArray request;
        const char* message;
        QStringList dataKeys;
    };
    // Each job kind keeps its own data keys when cancelled before execution. Collision keeps only
    // the shape names; import keeps the path and format.
    const Case cases[] = {
        {R"({"action":"check.collision.global.start","args":{"shapes":["A","B"]}})",
         "Collision check cancelled before execution.", {"shape_names"}},
        {ImportRequest(path),
         "Geometry import cancelled before execution.", {"file_path", "import_format"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const QString jobId = StartedJob(Send(service, c.request));
        const QJsonObject cancel = Send(
            service, QStringLiteral(R"({"action":"job.cancel","args":{"job_id":"%1"}})").arg(jobId).toUtf8());
        EXPECT_EQ(cancel.value("data").toObject().value("code").toString(), "CANCEL_REQUESTED");
        const auto start = std::chrono::steady_clock::now();
        const QJsonObject record = WaitForJob(service, jobId);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        EXPECT_EQ(record.value("state").toString(), "cancelled");
        EXPECT_EQ(record.value("code").toString(), "CANCELLED");
        EXPECT_EQ(record.value("message").toString(), QLatin1String(c.message));
        EXPECT_EQ(record.value("data").toObject().keys(), c.dataKeys);
        EXPECT_TRUE(record.value("cancel_requested").toBool());
    }
    // Neither cancelled job touched the document.
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList());
}

// A link lets the job bodies run directly with a chosen probe, so each cancellation check can be
// hit on its own.
TEST_F(BackgroundJobs, BodiesProbeOnlyAtTheirOwnChecks)
{
    const auto link = TirvelAutomationServiceTestAccess::link(service);
    const QString path = automation_test::WriteStepBox("part.step");

    // Cancelled at the first check, before the pre-read.
    CountingProbe first;
    first.trueFrom = 1;
    // The first probe call comes before the file is read, so nothing is reported but the
    // cancellation message.
    auto outcome = TirvelAutomationServiceTestAccess::importBody(link, path, "step", first.probe());
    EXPECT_EQ(outcome.message, "Geometry import cancelled before execution.");
    EXPECT_EQ(first.calls->load(), 1);

    // Cancelled between the pre-read and the call into the service's thread.
    CountingProbe second;
    second.trueFrom = 2;
    // The second probe comes after the pre-read and before the call into the service's thread. The
    // read results and the path artifact are already filled in, and no shape has been added.
    outcome = TirvelAutomationServiceTestAccess::importBody(link, path, "step", second.probe());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.code, "CANCELLED");
    EXPECT_EQ(outcome.message, "Geometry import cancelled before GUI execution.");
    EXPECT_EQ(outcome.data.value("read_succeeded").toBool(), true);
    EXPECT_EQ(outcome.data.value("has_xcaf_data").toBool(), true);
    EXPECT_EQ(outcome.data.value("import_format").toString(), "step");
    EXPECT_EQ(outcome.artifacts.value("import_file_path").toString(), path);
    EXPECT_EQ(second.calls->load(), 2);
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList());

    // A collision body asks once, then waits for its call, which runs here once events are
    // pumped.
    scripting_test::AddNamedBox("A", 10);
    scripting_test::AddNamedBox("B", 10, 50, 0, 0);
    CountingProbe never;
    // collision and finished are written by the worker and read only after join.
    TirvelJobRegistry::JobOutcome collision;
    std::atomic<bool> finished{false};
    std::thread worker([&]() {
        collision = TirvelAutomationServiceTestAccess::collisionBody(link, {}, {}, never.probe());
        finished = true;
    });
    // The collision body's call has to run on this thread. PumpUntil processes events here until
    // the worker has its result, so the body probes only once, before it queues that call.
    EXPECT_TRUE(PumpUntil([&]() { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(collision.succeeded);
    EXPECT_EQ(never.calls->load(), 1);
}

TEST_F(BackgroundJobs, AJobThatCannotStartAnswersScriptExecutionFailed)
{
    // The starter hook throws as a failed thread start would.
    TirvelJobThreads::setStarterForTesting([](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    const QJsonObject result = Send(service, R"({"action":"check.collision.global.start","args":{}})");
    // The hook is reset right after the one Send, before any check, so later tests start their
    // jobs normally.
    TirvelJobThreads::setStarterForTesting({});
    EXPECT_FALSE(result.value("ok").toBool());
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(result.value("message").toString(), "Background job could not be started.");
    // Even a job that never started is registered, and it ends failed with a generic message.
    const QJsonArray jobs = Send(service, R"({"action":"job.list"})").value("data").toObject().value("jobs").toArray();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].toObject().value("state").toString(), "failed");
    EXPECT_EQ(jobs[0].toObject().value("message").toString(), "Job failed with an unexpected error.");
}

TEST_F(BackgroundJobs, ADestroyedServiceCancelsItsWaitingJobAndWaitsForIt)
{
    qputenv(kDelay, "20000");
    auto doomed = std::make_unique<TirvelAutomationService>();
    // The registry copy keeps seeing the job's later states after the service is gone, so it
    // shares the job records rather than holding a snapshot.
    const TirvelJobRegistry registry = TirvelAutomationServiceTestAccess::registry(*doomed);
    const QString jobId = StartedJob(Send(*doomed, R"({"action":"check.collision.global.start","args":{}})"));
    const auto start = std::chrono::steady_clock::now();
    doomed.reset();
    // The job is still inside its 20 s delay when the service goes. The destructor cancels it and
    // waits for it to finish, which takes well under 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(registry.activeJobCount(), 0);
    const QVariantMap record = registry.jobStatus(jobId);
    EXPECT_EQ(record.value("state").toString(), "cancelled");
    EXPECT_EQ(record.value("message").toString(), "Collision check cancelled before execution.");
}

TEST_F(BackgroundJobs, ADestroyedServiceRunsTheCallItsJobQueuedBeforeItGoes)
{
    scripting_test::AddNamedBox("A", 10);
    scripting_test::AddNamedBox("B", 10, 50, 0, 0);
    auto doomed = std::make_unique<TirvelAutomationService>();
    const TirvelJobRegistry registry = TirvelAutomationServiceTestAccess::registry(*doomed);
    const QString jobId = StartedJob(Send(*doomed, R"({"action":"check.collision.global.start","args":{}})"));
    // No events run here: the job's call is queued when the service goes, and runs while the
    // destructor pumps; past that point the job no longer stops for the cancel request.
    const auto link = TirvelAutomationServiceTestAccess::link(*doomed);
    // This loop sleeps without pumping events, so the job's call stays queued until the destructor
    // runs.
    while (link->queuedCallCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    doomed.reset();
    const QVariantMap record = registry.jobStatus(jobId);
    // The destructor pumps the queued call and the check completes. A cancel request was still
    // recorded but came too late to stop it.
    EXPECT_EQ(record.value("state").toString(), "succeeded");
    EXPECT_TRUE(record.value("cancel_requested").toBool());
}

// If the link is cut while a job's call is still queued, the body ends as failed, not cancelled,
// with JOB_FAILED.
TEST_F(BackgroundJobs, AJobWhoseServiceWentEndsLost)
{
    auto link = TirvelAutomationServiceTestAccess::link(service);
    scripting_test::AddNamedBox("A", 10);
    std::atomic<bool> done{false};
    TirvelJobRegistry::JobOutcome outcome;
    std::thread worker([&]() {
        outcome = TirvelAutomationServiceTestAccess::collisionBody(link, {}, {}, [] { return false; });
        done = true;
    });
    // The call is queued but never runs: the link is cut first, as a service that waited in vain.
    while (link->queuedCallCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Cutting the link makes the worker give up on its queued call and return.
    link->cut();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.code, "JOB_FAILED");
    EXPECT_EQ(outcome.message, "Background job lost its service.");
    // Nothing runs any more through the cut link.
    EXPECT_FALSE(link->runOnServiceThread([](TirvelAutomationService&) { FAIL(); }));
}

// While the service is busy, pumping events does not run the job's queued call. It runs once the
// busy mark is cleared.
TEST_F(BackgroundJobs, AJobCallWaitsWhileTheServiceIsBusy)
{
    scripting_test::AddNamedBox("A", 10);
    scripting_test::AddNamedBox("B", 10, 50, 0, 0);
    const QString jobId = StartedJob(Send(service, R"({"action":"check.collision.global.start","args":{}})"));
    const auto link = TirvelAutomationServiceTestAccess::link(service);
    // Busy as inside another action: the job's call stays queued however long events run.
    TirvelAutomationServiceTestAccess::setBusy(service, true);
    EXPECT_TRUE(PumpUntil([&]() { return link->queuedCallCount() == 1; }));
    // The predicate never holds, so this just pumps events for 300 ms to show that the call stays
    // queued.
    PumpUntil([]() { return false; }, 300);
    EXPECT_EQ(link->queuedCallCount(), 1u);
    // The job is still "running" while its call waits.
    EXPECT_EQ(TirvelAutomationServiceTestAccess::registry(service).jobStatus(jobId).value("state").toString(),
              "running");
    TirvelAutomationServiceTestAccess::setBusy(service, false);
    EXPECT_EQ(WaitForJob(service, jobId).value("state").toString(), "succeeded");
}

// A function run through runOnServiceThread counts as an action in progress. A request sent from
// inside it is refused as busy and marked retryable.
TEST_F(BackgroundJobs, ARequestArrivingDuringAJobCallIsRefusedAsBusy)
{
    const auto link = TirvelAutomationServiceTestAccess::link(service);
    QJsonObject nested;
    std::atomic<bool> finished{false};
    bool ran = false;
    std::thread worker([&]() {
        ran = link->runOnServiceThread([&](TirvelAutomationService& inside) {
            nested = Send(inside, R"({"action":"job.list"})");
        });
        finished = true;
    });
    EXPECT_TRUE(PumpUntil([&]() { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(nested.value("ok").toBool());
    EXPECT_EQ(nested.value("code").toString(), "SERVICE_BUSY");
    EXPECT_TRUE(nested.value("retryable").toBool());
    // Idle again afterwards.
    EXPECT_TRUE(Send(service, R"({"action":"job.list"})").value("ok").toBool());
}

} // namespace test_background_jobs_cpp
