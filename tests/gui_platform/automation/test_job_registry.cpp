// The background job registry: identifiers and timestamps, the cancel table, final states of
// the outcomes, listings and their order, shared copies, bodies that throw and threads that
// cannot be started.

#include "TirvelJobRegistry.h"
#include "TirvelJobThreads.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <chrono>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace test_job_registry_cpp {

namespace {

using Outcome = TirvelJobRegistry::JobOutcome;
using Probe = TirvelJobRegistry::CancelProbe;

// Waits until the job is no longer active; fails the case after five seconds.
QVariantMap WaitFinished(const TirvelJobRegistry& registry, const QString& jobId)
{
    // Polls every 2 ms and treats any state other than accepted or running as final. On timeout it
    // still returns the last status, so the caller's expectations report what was seen.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const QVariantMap status = registry.jobStatus(jobId);
        const QString state = status.value(QStringLiteral("state")).toString();
        if (state != QLatin1String("accepted") && state != QLatin1String("running"))
            return status;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "job still " << state.toStdString();
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A body that waits until it is released, then answers with the given outcome.
struct Gate
{
    // One `set_value` releases every body made from this gate. The copies case relies on this with
    // two jobs.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    // The default outcome is a plain success with no code, message, data or artifacts of its own.
    TirvelJobRegistry::JobBody body(Outcome outcome = Outcome{true, false, {}, {}, {}, {}, false})
    {
        // Each body holds its own copy of the shared future, so it waits on the gate's state
        // without pointing into the `Gate` object.
        std::shared_future<void> wait = released;
        return [wait, outcome](const Probe&) {
            wait.wait();
            return outcome;
        };
    }
};

// Restores the default thread starter when a case ends.
struct StarterGuard
{
    // Runs even when an `ASSERT` returns early, so a case that swaps the starter cannot leave it
    // swapped for the tests after it.
    ~StarterGuard() { TirvelJobThreads::setStarterForTesting({}); }
};

bool IsTimestamp(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z$"));
    return form.match(text).hasMatch();
}

} // namespace

TEST(JobRegistry, StartAnswersAtOnceWithLowerCaseUuidAndAnAcceptedRecord)
{
    TirvelJobRegistry registry;
    Gate gate;
    QVariantMap args{{QStringLiteral("file_path"), QStringLiteral("/tmp/a.step")}};
    // `startJob` returns the id at once. The body is blocked on the gate, so the record can only
    // be accepted or running when it is read below.
    const QString id = registry.startJob(QStringLiteral("import.step.start"), args, true, gate.body());

    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuid.match(id).hasMatch()) << id.toStdString();

    const QVariantMap status = registry.jobStatus(id);
    // A found job's status always carries 13 keys, before and after it ends, including an empty
    // `finished_at` while it runs.
    EXPECT_EQ(status.size(), 13);
    const QString state = status.value(QStringLiteral("state")).toString();
    // Either state is valid, because the worker thread may or may not have started yet.
    EXPECT_TRUE(state == QLatin1String("accepted") || state == QLatin1String("running"));
    EXPECT_TRUE(IsTimestamp(status.value(QStringLiteral("created_at")).toString()));
    EXPECT_TRUE(status.value(QStringLiteral("finished_at")).toString().isEmpty());
    EXPECT_EQ(status.value(QStringLiteral("action")).toString(), QStringLiteral("import.step.start"));
    EXPECT_EQ(status.value(QStringLiteral("request_args")).toMap(), args);
    // The types are checked too: `cancel_supported` is a real bool, and `data` is a map even
    // before the job produces any.
    EXPECT_EQ(status.value(QStringLiteral("cancel_supported")).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(status.value(QStringLiteral("data")).metaType().id(), QMetaType::QVariantMap);
    EXPECT_EQ(registry.activeJobCount(), 1);

    gate.release.set_value();
    const QVariantMap done = WaitFinished(registry, id);
    EXPECT_EQ(done.value(QStringLiteral("state")).toString(), QStringLiteral("succeeded"));
    EXPECT_EQ(done.value(QStringLiteral("code")).toString(), QStringLiteral("OK"));
    EXPECT_EQ(done.value(QStringLiteral("message")).toString(), QStringLiteral("Job completed."));
    const QString created = done.value(QStringLiteral("created_at")).toString();
    const QString started = done.value(QStringLiteral("started_at")).toString();
    const QString finished = done.value(QStringLiteral("finished_at")).toString();
    EXPECT_TRUE(IsTimestamp(started));
    EXPECT_TRUE(IsTimestamp(finished));
    // Created, started and finished times never go backwards. Equal values are allowed, since all
    // three can fall in one millisecond.
    EXPECT_LE(created, started);
    EXPECT_LE(started, finished);
    EXPECT_EQ(registry.activeJobCount(), 0);
}

TEST(JobRegistry, FinalStateCodeAndMessageFollowTheOutcome)
{
    struct Case
    {
        const char* name;
        Outcome outcome;
        const char* state;
        const char* code;
        const char* message;
        bool cancelSupported; // what the record says once the job ended
    };
    const QVariantMap data{{QStringLiteral("k"), 1}};
    const QVariantMap artifacts{{QStringLiteral("a"), QStringLiteral("b")}};
    // Cancelled wins over succeeded when both are set. Defaults fill in the code and message only
    // when the outcome leaves them empty. An outcome can turn on cancel support that the start
    // left off, as in the last case.
    const Case cases[] = {
        {"success defaults", Outcome{true, false, {}, {}, data, artifacts, false}, "succeeded", "OK",
         "Job completed.", false},
        {"failure defaults", Outcome{false, false, {}, {}, data, artifacts, false}, "failed", "JOB_FAILED",
         "Job failed.", false},
        {"cancel defaults", Outcome{false, true, {}, {}, data, artifacts, false}, "cancelled", "CANCELLED",
         "Job cancelled.", false},
        {"cancel wins over success", Outcome{true, true, {}, {}, data, artifacts, false}, "cancelled", "CANCELLED",
         "Job cancelled.", false},
        {"own texts kept", Outcome{false, false, "SCRIPT_EXECUTION_FAILED", "Geometry import failed.", data,
                                   artifacts, false},
         "failed", "SCRIPT_EXECUTION_FAILED", "Geometry import failed.", false},
        {"outcome adds cancel support", Outcome{true, false, {}, {}, data, artifacts, true}, "succeeded", "OK",
         "Job completed.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TirvelJobRegistry registry;
        const Outcome outcome = c.outcome;
        // Started with cancel support off, and never cancelled, so `cancel_requested` stays false
        // in every case.
        const QString id = registry.startJob(QStringLiteral("test.job"), {}, false,
                                             [outcome](const Probe&) { return outcome; });
        const QVariantMap status = WaitFinished(registry, id);
        EXPECT_EQ(status.value(QStringLiteral("state")).toString(), QLatin1String(c.state));
        EXPECT_EQ(status.value(QStringLiteral("code")).toString(), QLatin1String(c.code));
        EXPECT_EQ(status.value(QStringLiteral("message")).toString(), QLatin1String(c.message));
        EXPECT_EQ(status.value(QStringLiteral("data")).toMap(), data);
        EXPECT_EQ(status.value(QStringLiteral("artifacts")).toMap(), artifacts);
        EXPECT_EQ(status.value(QStringLiteral("cancel_supported")).toBool(), c.cancelSupported);
        EXPECT_FALSE(status.value(QStringLiteral("cancel_requested")).toBool());
    }
}

TEST(JobRegistry, CancelTable)
{
    TirvelJobRegistry registry;

    // The unknown-id answer has exactly 4 keys and echoes the id it was given.
    const QVariantMap missing = registry.cancelJob(QStringLiteral("no-such-job"));
    EXPECT_EQ(missing.size(), 4);
    EXPECT_EQ(missing.value(QStringLiteral("job_id")).toString(), QStringLiteral("no-such-job"));
    EXPECT_FALSE(missing.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(missing.value(QStringLiteral("code")).toString(), QStringLiteral("JOB_NOT_FOUND"));
    EXPECT_EQ(missing.value(QStringLiteral("message")).toString(), QStringLiteral("Requested job does not exist."));

    // Running and not cancellable; then finished and still not cancellable: support comes first.
    Gate unsupportedGate;
    const QString unsupported = registry.startJob(QStringLiteral("test.job"), {}, false, unsupportedGate.body());
    for (int pass = 0; pass < 2; ++pass) {
        const QVariantMap answer = registry.cancelJob(unsupported);
        EXPECT_FALSE(answer.value(QStringLiteral("ok")).toBool());
        EXPECT_EQ(answer.value(QStringLiteral("code")).toString(), QStringLiteral("UNSUPPORTED_OPERATION"));
        EXPECT_EQ(answer.value(QStringLiteral("message")).toString(),
                  QStringLiteral("Job cancellation is not supported for this action."));
        if (pass == 0) {
            unsupportedGate.release.set_value();
            WaitFinished(registry, unsupported);
        }
    }
    // Refused cancel requests do not mark the record as cancel-requested.
    EXPECT_FALSE(registry.jobStatus(unsupported).value(QStringLiteral("cancel_requested")).toBool());

    // A cancellable body that honours the probe.
    std::promise<void> cancelled;
    std::shared_future<void> cancelSeen = cancelled.get_future().share();
    // The body waits until both cancel calls are in, then reads the probe once. Its outcome is
    // cancelled only if the probe reports the request.
    const QString job = registry.startJob(QStringLiteral("test.job"), {}, true, [cancelSeen](const Probe& probe) {
        cancelSeen.wait();
        Outcome outcome;
        outcome.cancelled = probe();
        outcome.succeeded = !outcome.cancelled;
        return outcome;
    });
    const QVariantMap first = registry.cancelJob(job);
    EXPECT_TRUE(first.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(first.value(QStringLiteral("job_id")).toString(), job);
    EXPECT_EQ(first.value(QStringLiteral("code")).toString(), QStringLiteral("CANCEL_REQUESTED"));
    EXPECT_EQ(first.value(QStringLiteral("message")).toString(), QStringLiteral("Cancellation requested."));
    const QVariantMap second = registry.cancelJob(job);
    EXPECT_TRUE(second.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(second.value(QStringLiteral("code")).toString(), QStringLiteral("CANCEL_ALREADY_REQUESTED"));
    EXPECT_EQ(second.value(QStringLiteral("message")).toString(),
              QStringLiteral("Cancellation has already been requested."));
    // Released only after both requests, so the job is still active for the second one and it gets
    // `CANCEL_ALREADY_REQUESTED`.
    cancelled.set_value();
    const QVariantMap status = WaitFinished(registry, job);
    EXPECT_EQ(status.value(QStringLiteral("state")).toString(), QStringLiteral("cancelled"));
    EXPECT_TRUE(status.value(QStringLiteral("cancel_requested")).toBool());

    // After the job ends, a cancellable job answers `JOB_NOT_ACTIVE`, where the non-cancellable
    // one above kept answering `UNSUPPORTED_OPERATION`.
    const QVariantMap late = registry.cancelJob(job);
    EXPECT_FALSE(late.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(late.value(QStringLiteral("code")).toString(), QStringLiteral("JOB_NOT_ACTIVE"));
    EXPECT_EQ(late.value(QStringLiteral("message")).toString(), QStringLiteral("Job is no longer active."));
}

TEST(JobRegistry, CancelWhileAcceptedSurvivesTheStartAndTheFirstProbeSeesIt)
{
    StarterGuard guard;
    // Hold the worker back until the cancel request is in.
    std::function<void()> held;
    // The work is kept instead of started, so the job stays accepted while the cancel request is
    // made.
    TirvelJobThreads::setStarterForTesting([&held](std::function<void()> work) { held = std::move(work); });

    TirvelJobRegistry registry;
    bool firstProbe = false;
    const QString id = registry.startJob(QStringLiteral("test.job"), {}, true, [&firstProbe](const Probe& probe) {
        firstProbe = probe();
        return Outcome{true, false, {}, {}, {}, {}, false};
    });
    EXPECT_EQ(registry.jobStatus(id).value(QStringLiteral("state")).toString(), QStringLiteral("accepted"));
    EXPECT_EQ(registry.cancelJob(id).value(QStringLiteral("code")).toString(), QStringLiteral("CANCEL_REQUESTED"));
    ASSERT_TRUE(held);
    // Running the copied work on a thread and joining it makes the body's write to `firstProbe`
    // visible before it is checked.
    std::thread worker(held);
    worker.join();

    // A request made while the job was still accepted was not lost when the job started: the very
    // first probe reports it.
    EXPECT_TRUE(firstProbe);
    // The body ignored the request: the job still succeeds, and the record keeps the request.
    const QVariantMap status = registry.jobStatus(id);
    EXPECT_EQ(status.value(QStringLiteral("state")).toString(), QStringLiteral("succeeded"));
    EXPECT_TRUE(status.value(QStringLiteral("cancel_requested")).toBool());
    // `started_at` is filled in once the held work runs, even though the job was cancel-requested
    // before it started.
    EXPECT_FALSE(status.value(QStringLiteral("started_at")).toString().isEmpty());
}

TEST(JobRegistry, NotFoundMapsHaveOnlyTheirKeys)
{
    TirvelJobRegistry registry;
    const QVariantMap status = registry.jobStatus(QStringLiteral("x"));
    // `QVariantMap` keys come back sorted. An unknown id's status has only these 4 keys, not the
    // 13 of a found job.
    EXPECT_EQ(status.keys(), (QStringList{"code", "job_id", "message", "state"}));
    EXPECT_EQ(status.value(QStringLiteral("state")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(status.value(QStringLiteral("code")).toString(), QStringLiteral("JOB_NOT_FOUND"));

    const QVariantMap artifacts = registry.jobArtifacts(QStringLiteral("x"));
    EXPECT_EQ(artifacts.keys(), (QStringList{"artifacts", "code", "job_id", "message"}));
    // Even for an unknown id, "artifacts" is an empty map, not an invalid value, so callers can
    // read it without checking.
    EXPECT_EQ(artifacts.value(QStringLiteral("artifacts")).metaType().id(), QMetaType::QVariantMap);
    EXPECT_TRUE(artifacts.value(QStringLiteral("artifacts")).toMap().isEmpty());
}

TEST(JobRegistry, ArtifactsOfAFinishedJob)
{
    TirvelJobRegistry registry;
    const QVariantMap produced{{QStringLiteral("import_file_path"), QStringLiteral("/tmp/x.step")}};
    const QString id = registry.startJob(QStringLiteral("import.step.start"), {}, true, [produced](const Probe&) {
        Outcome outcome;
        outcome.succeeded = true;
        outcome.artifacts = produced;
        return outcome;
    });
    WaitFinished(registry, id);
    const QVariantMap artifacts = registry.jobArtifacts(id);
    // A found job's artifacts answer adds the action and state to the 4 keys of the not-found
    // answer.
    EXPECT_EQ(artifacts.keys(), (QStringList{"action", "artifacts", "code", "job_id", "message", "state"}));
    EXPECT_EQ(artifacts.value(QStringLiteral("artifacts")).toMap(), produced);
    EXPECT_EQ(artifacts.value(QStringLiteral("state")).toString(), QStringLiteral("succeeded"));
}

TEST(JobRegistry, ListingsSortByCreationThenIdentifierAndCount)
{
    TirvelJobRegistry registry;
    // An empty registry gives zero counts and echoes the `active_only` flag it was asked with.
    QVariantMap empty = registry.listJobs(true);
    EXPECT_EQ(empty.value(QStringLiteral("jobs")).toList().size(), 0);
    EXPECT_EQ(empty.value(QStringLiteral("job_count")).toInt(), 0);
    EXPECT_EQ(empty.value(QStringLiteral("active_job_count")).toInt(), 0);
    EXPECT_EQ(empty.value(QStringLiteral("completed_job_count")).toInt(), 0);
    EXPECT_TRUE(empty.value(QStringLiteral("active_only")).toBool());

    // Many jobs in a burst: several share a millisecond, so the identifier order is exercised.
    QStringList finished;
    // Thirty quick jobs are all waited on before the slow one starts, so the listing holds exactly
    // one active job and thirty finished ones.
    for (int i = 0; i < 30; ++i)
        finished << registry.startJob(QStringLiteral("test.quick"), {}, false,
                                      [](const Probe&) { return Outcome{true, false, {}, {}, {}, {}, false}; });
    for (const QString& id : finished)
        WaitFinished(registry, id);
    Gate gate;
    const QString running = registry.startJob(QStringLiteral("test.slow"), {}, true, gate.body());

    const QVariantMap all = registry.listJobs(false);
    const QVariantList jobs = all.value(QStringLiteral("jobs")).toList();
    ASSERT_EQ(jobs.size(), 31);
    EXPECT_FALSE(all.value(QStringLiteral("active_only")).toBool());
    EXPECT_EQ(all.value(QStringLiteral("job_count")).toInt(), 31);
    EXPECT_EQ(all.value(QStringLiteral("active_job_count")).toInt(), 1);
    EXPECT_EQ(all.value(QStringLiteral("completed_job_count")).toInt(), 30);
    // Each neighbouring pair must be in order by `created_at`, with ties broken by `job_id`. Any
    // two equal keys would fail the check.
    for (int i = 1; i < jobs.size(); ++i) {
        const QVariantMap a = jobs[i - 1].toMap();
        const QVariantMap b = jobs[i].toMap();
        const QString ta = a.value(QStringLiteral("created_at")).toString();
        const QString tb = b.value(QStringLiteral("created_at")).toString();
        EXPECT_TRUE(ta < tb || (ta == tb && a.value(QStringLiteral("job_id")).toString() <
                                                b.value(QStringLiteral("job_id")).toString()))
            << i;
    }

    const QVariantMap active = registry.listJobs(true);
    const QVariantList activeJobs = active.value(QStringLiteral("jobs")).toList();
    ASSERT_EQ(activeJobs.size(), 1);
    EXPECT_EQ(activeJobs[0].toMap().value(QStringLiteral("job_id")).toString(), running);
    // The counts describe the listed jobs: with `active_only` the completed count is 0, where the
    // full listing gave 30.
    EXPECT_EQ(active.value(QStringLiteral("completed_job_count")).toInt(), 0);

    const QVariantList summaries = registry.activeJobSummaries();
    ASSERT_EQ(summaries.size(), 1);
    // A summary is a reduced record with 7 keys and none of the args, data, artifacts or
    // timestamps beyond creation and start.
    EXPECT_EQ(summaries[0].toMap().keys(), (QStringList{"action", "cancel_requested", "cancel_supported",
                                                         "created_at", "job_id", "started_at", "state"}));
    gate.release.set_value();
    WaitFinished(registry, running);
    EXPECT_TRUE(registry.activeJobSummaries().isEmpty());
}

TEST(JobRegistry, CopiesShareOneTableThatOutlivesTheHandle)
{
    auto original = std::make_unique<TirvelJobRegistry>();
    // Copy construction and copy assignment both give handles onto the same job table, as the
    // checks below show.
    TirvelJobRegistry copy(*original);
    TirvelJobRegistry assigned;
    assigned = copy;

    Gate gate;
    const QString fromOriginal = original->startJob(QStringLiteral("test.job"), {}, true, gate.body());
    const QString fromCopy = copy.startJob(QStringLiteral("test.job"), {}, true, gate.body());
    EXPECT_EQ(assigned.listJobs(false).value(QStringLiteral("job_count")).toInt(), 2);
    EXPECT_EQ(original->jobStatus(fromCopy).value(QStringLiteral("job_id")).toString(), fromCopy);
    // A cancel made through one handle shows up in the record read through another.
    EXPECT_EQ(assigned.cancelJob(fromOriginal).value(QStringLiteral("code")).toString(),
              QStringLiteral("CANCEL_REQUESTED"));
    EXPECT_TRUE(original->jobStatus(fromOriginal).value(QStringLiteral("cancel_requested")).toBool());

    // The handle that started a job goes while the job runs; the job still finishes.
    original.reset();
    gate.release.set_value();
    EXPECT_EQ(WaitFinished(copy, fromOriginal).value(QStringLiteral("state")).toString(),
              QStringLiteral("succeeded"));
    EXPECT_EQ(WaitFinished(copy, fromCopy).value(QStringLiteral("state")).toString(), QStringLiteral("succeeded"));
}

TEST(JobRegistry, ABodyThatThrowsEndsFailedAndTheProcessGoesOn)
{
    struct Case
    {
        const char* name;
        TirvelJobRegistry::JobBody body;
        const char* error;
    };
    // A `std::exception` puts its `what()` text in `data.error`. Any other thrown value gives
    // "Unknown exception." Both use the generic top-level message.
    const Case cases[] = {
        {"standard exception", [](const Probe&) -> Outcome { throw std::runtime_error("reader exploded"); },
         "reader exploded"},
        {"anything else", [](const Probe&) -> Outcome { throw 42; }, "Unknown exception."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TirvelJobRegistry registry;
        // A fresh registry for each case, so a record from the first case cannot affect the
        // second.
        const QString id = registry.startJob(QStringLiteral("test.job"), {}, true, c.body);
        const QVariantMap status = WaitFinished(registry, id);
        EXPECT_EQ(status.value(QStringLiteral("state")).toString(), QStringLiteral("failed"));
        EXPECT_EQ(status.value(QStringLiteral("code")).toString(), QStringLiteral("JOB_FAILED"));
        EXPECT_EQ(status.value(QStringLiteral("message")).toString(),
                  QStringLiteral("Job failed with an unexpected error."));
        EXPECT_EQ(status.value(QStringLiteral("data")).toMap().value(QStringLiteral("error")).toString(),
                  QLatin1String(c.error));
        // A job whose body threw still gets a finish time, like any other ended job.
        EXPECT_TRUE(IsTimestamp(status.value(QStringLiteral("finished_at")).toString()));
    }
}

TEST(JobRegistry, AThreadThatCannotStartFailsItsRecord)
{
    StarterGuard guard;
    // The starter throws a `system_error`, as failed thread creation would, before the work ever
    // runs.
    TirvelJobThreads::setStarterForTesting([](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    TirvelJobRegistry registry;
    // Starts true, so the false checked below must come from `startJob` through its optional
    // out-parameter.
    bool started = true;
    bool ran = false;
    const QString id = registry.startJob(
        QStringLiteral("test.job"), {}, true,
        [&ran](const Probe&) {
            ran = true;
            return Outcome{};
        },
        &started);
    EXPECT_FALSE(started);
    EXPECT_FALSE(ran);
    // An id is still returned and the record exists, so callers can query a job that never ran.
    EXPECT_EQ(id.size(), 36);
    const QVariantMap status = registry.jobStatus(id);
    EXPECT_EQ(status.value(QStringLiteral("state")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(status.value(QStringLiteral("code")).toString(), QStringLiteral("JOB_FAILED"));
    EXPECT_EQ(status.value(QStringLiteral("message")).toString(),
              QStringLiteral("Job failed with an unexpected error."));
    // Only the presence of the error text is checked, because it is the system error's own
    // message.
    EXPECT_FALSE(status.value(QStringLiteral("data")).toMap().value(QStringLiteral("error")).toString().isEmpty());
    // The failed record is final at once, so it never counts as active.
    EXPECT_EQ(registry.activeJobCount(), 0);
}

} // namespace test_job_registry_cpp
