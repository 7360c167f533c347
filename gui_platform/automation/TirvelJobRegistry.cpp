/*
 * Tracks background jobs in a map from job id to record, held in one Impl behind a shared_ptr and
 * guarded by one mutex; copies of the registry and every worker see the same records. startJob
 * stores an accepted record, then hands a closure to TirvelJobThreads::start. That runs it on a
 * detached thread, or on a starter installed for tests. The worker marks the record running, runs
 * the body outside the lock with a probe that reads cancel_requested, and then finish writes the
 * final state. cancelJob only raises that flag, so a body that never calls the probe runs to its
 * end.
 */
#include "TirvelJobRegistry.h"

#include "TirvelJobThreads.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::mutex g_starterMutex;
// Empty unless a test installs one; while it is empty, start falls back to a detached std::thread.
TirvelJobThreads::Starter g_starter;

// The two states isActive counts as active; finish replaces them with cancelled, succeeded or
// failed.
const QString kAccepted = QStringLiteral("accepted");
const QString kRunning = QStringLiteral("running");

QString NotFoundMessage()
{
    return QStringLiteral("Requested job does not exist.");
}

} // namespace

namespace TirvelJobThreads {

// Replaces the starter for every later start call; passing an empty Starter restores real threads,
// and work already handed over is unaffected.
void setStarterForTesting(Starter starter)
{
    const std::lock_guard<std::mutex> lock(g_starterMutex);
    g_starter = std::move(starter);
}

void start(std::function<void()> work)
{
    // The starter is copied under the lock and called after the lock is released. A starter that
    // runs the work inline, or a concurrent setStarterForTesting, therefore never waits on
    // g_starterMutex while work runs.
    Starter starter;
    {
        const std::lock_guard<std::mutex> lock(g_starterMutex);
        starter = g_starter;
    }
    if (starter) {
        starter(std::move(work));
        return;
    }
    // The thread is detached and never joined. The closure it runs holds its own shared_ptr to the
    // records, so they outlive the registry if needed. std::thread throws std::system_error when
    // no thread can be created, and startJob catches that.
    std::thread(std::move(work)).detach();
}

} // namespace TirvelJobThreads

struct TirvelJobRegistry::Impl
{
    std::mutex mutex;
    // Keyed by the job id as std::string; startJob inserts each entry before its worker exists,
    // and the worker and finish then update its fields in place.
    std::unordered_map<std::string, JobRecord> records;

    // The worker of one job: its start update, the body without the lock, its final update.
    static void runJobThread(const std::shared_ptr<Impl>& impl, const std::string& key, bool cancelSupported,
                             const JobBody& body);
    static void finish(Impl& impl, const std::string& key, bool cancelSupported, const JobOutcome& outcome);
    // The outcome of a body that threw, or of a job whose thread never started.
    static JobOutcome unexpectedFailure(const QString& error);
};

namespace {

std::vector<TirvelJobRegistry::JobRecord> SortedByCreation(std::vector<TirvelJobRegistry::JobRecord> records)
{
    std::sort(records.begin(), records.end(),
              [](const TirvelJobRegistry::JobRecord& a, const TirvelJobRegistry::JobRecord& b) {
                  // created_at is a UTC ISO stamp with milliseconds whose fixed-width text sorts
                  // in time order, so a string compare suffices. Two jobs stamped in the same
                  // millisecond fall back to job_id order, which keeps the result deterministic.
                  const int byTime = QString::compare(a.created_at, b.created_at, Qt::CaseSensitive);
                  if (byTime != 0)
                      return byTime < 0;
                  return QString::compare(a.job_id, b.job_id, Qt::CaseSensitive) < 0;
              });
    return records;
}

} // namespace

bool TirvelJobRegistry::JobRecord::isActive() const
{
    return state == kAccepted || state == kRunning;
}

QVariantMap TirvelJobRegistry::JobRecord::toVariantMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("job_id"), job_id);
    map.insert(QStringLiteral("action"), action);
    map.insert(QStringLiteral("state"), state);
    map.insert(QStringLiteral("code"), code);
    map.insert(QStringLiteral("message"), message);
    map.insert(QStringLiteral("request_args"), request_args);
    map.insert(QStringLiteral("data"), data);
    map.insert(QStringLiteral("artifacts"), artifacts);
    map.insert(QStringLiteral("cancel_supported"), cancel_supported);
    map.insert(QStringLiteral("cancel_requested"), cancel_requested);
    map.insert(QStringLiteral("created_at"), created_at);
    map.insert(QStringLiteral("started_at"), started_at);
    map.insert(QStringLiteral("finished_at"), finished_at);
    return map;
}

TirvelJobRegistry::TirvelJobRegistry() : m_impl(std::make_shared<Impl>()) {}

// Defaulted, so a copy shares m_impl and sees the same jobs rather than starting empty.
TirvelJobRegistry::TirvelJobRegistry(const TirvelJobRegistry& other) = default;

TirvelJobRegistry& TirvelJobRegistry::operator=(const TirvelJobRegistry& other) = default;

TirvelJobRegistry::~TirvelJobRegistry() = default;

QString TirvelJobRegistry::timestampNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Sets code and message so finish keeps them instead of its per-state defaults, and stores the
// exception text under the error key of data.
TirvelJobRegistry::JobOutcome TirvelJobRegistry::Impl::unexpectedFailure(const QString& error)
{
    JobOutcome outcome;
    outcome.code = QStringLiteral("JOB_FAILED");
    outcome.message = QStringLiteral("Job failed with an unexpected error.");
    outcome.data.insert(QStringLiteral("error"), error);
    return outcome;
}

void TirvelJobRegistry::Impl::finish(Impl& impl, const std::string& key, bool cancelSupported,
                                     const JobOutcome& outcome)
{
    const std::lock_guard<std::mutex> lock(impl.mutex);
    // operator[] would create an empty record for an unknown key; in the flows here, startJob has
    // inserted the key before finish can run.
    JobRecord& record = impl.records[key];
    // ORed, so a body may report cancel support the caller did not declare, but cannot withdraw
    // support the caller declared.
    record.cancel_supported = cancelSupported || outcome.cancelSupported;
    record.data = outcome.data;
    record.artifacts = outcome.artifacts;
    record.finished_at = timestampNow();
    QString defaultCode;
    QString defaultMessage;
    // cancelled is tested before succeeded, so an outcome with both flags set ends as cancelled.
    if (outcome.cancelled) {
        record.state = QStringLiteral("cancelled");
        defaultCode = QStringLiteral("CANCELLED");
        defaultMessage = QStringLiteral("Job cancelled.");
    } else if (outcome.succeeded) {
        record.state = QStringLiteral("succeeded");
        defaultCode = QStringLiteral("OK");
        defaultMessage = QStringLiteral("Job completed.");
    } else {
        record.state = QStringLiteral("failed");
        defaultCode = QStringLiteral("JOB_FAILED");
        defaultMessage = QStringLiteral("Job failed.");
    }
    // Empty outcome texts fall back per state: a succeeded outcome with no code ends with code OK
    // and message Job completed.
    record.code = outcome.code.isEmpty() ? defaultCode : outcome.code;
    record.message = outcome.message.isEmpty() ? defaultMessage : outcome.message;
}

void TirvelJobRegistry::Impl::runJobThread(const std::shared_ptr<Impl>& impl, const std::string& key,
                                           bool cancelSupported, const JobBody& body)
{
    {
        // This update runs on the worker, so a caller polling right after startJob may still see
        // accepted.
        const std::lock_guard<std::mutex> lock(impl->mutex);
        JobRecord& record = impl->records[key];
        record.state = kRunning;
        record.code = QStringLiteral("RUNNING");
        record.message = QStringLiteral("Job is running.");
        record.cancel_supported = cancelSupported;
        record.started_at = timestampNow();
    }

    // The probe holds its own shared_ptr, so it stays usable even if the body keeps it and calls
    // it late; a missing record reads as not cancelled.
    const std::shared_ptr<Impl> probeShare = impl;
    const CancelProbe isCancelled = [probeShare, key]() {
        const std::lock_guard<std::mutex> lock(probeShare->mutex);
        const auto it = probeShare->records.find(key);
        return it != probeShare->records.end() && it->second.cancel_requested;
    };

    // Nothing a body throws may end the process or leave its record running for ever.
    JobOutcome outcome;
    try {
        // The body runs without the mutex held, so it can call the probe, which locks, without
        // deadlock; an empty body yields a default JobOutcome.
        outcome = body ? body(isCancelled) : JobOutcome();
    } catch (const std::exception& error) {
        outcome = unexpectedFailure(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        outcome = unexpectedFailure(QStringLiteral("Unknown exception."));
    }
    finish(*impl, key, cancelSupported, outcome);
}

QString TirvelJobRegistry::startJob(const QString& action, const QVariantMap& args, bool cancelSupported,
                                    const JobBody& body, bool* started)
{
    const QString jobId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    JobRecord record;
    record.job_id = jobId;
    record.action = action;
    record.state = kAccepted;
    record.code = QStringLiteral("ACCEPTED");
    record.message = QStringLiteral("Job accepted.");
    record.request_args = args;
    record.cancel_supported = cancelSupported;
    record.created_at = timestampNow();

    const std::string key = jobId.toStdString();
    {
        const std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Inserted before the thread starts, so the worker always finds this record and a status
        // query right after return sees accepted instead of not found.
        m_impl->records[key] = record;
    }

    std::shared_ptr<Impl> share = m_impl;
    try {
        TirvelJobThreads::start([share, key, cancelSupported, body]() {
            Impl::runJobThread(share, key, cancelSupported, body);
        });
    } catch (const std::exception& error) {
        // If no thread could be started, the record is finished at once with code JOB_FAILED and
        // the exception text, and started is set false. The id is still returned so the caller can
        // read that record.
        Impl::finish(*m_impl, key, cancelSupported, Impl::unexpectedFailure(QString::fromLocal8Bit(error.what())));
        if (started)
            *started = false;
        return jobId;
    } catch (...) {
        Impl::finish(*m_impl, key, cancelSupported, Impl::unexpectedFailure(QStringLiteral("Unknown exception.")));
        if (started)
            *started = false;
        return jobId;
    }
    if (started)
        *started = true;
    return jobId;
}

QVariantMap TirvelJobRegistry::cancelJob(const QString& jobId)
{
    QVariantMap answer;
    const auto reply = [&answer](const QString& id, bool ok, const QString& code, const QString& message) {
        answer.insert(QStringLiteral("job_id"), id);
        answer.insert(QStringLiteral("ok"), ok);
        answer.insert(QStringLiteral("code"), code);
        answer.insert(QStringLiteral("message"), message);
    };

    // The whole check and set runs under the mutex that finish also takes, so a job cannot finish
    // between the isActive test and raising the flag.
    const std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->records.find(jobId.toStdString());
    if (it == m_impl->records.end()) {
        reply(jobId, false, QStringLiteral("JOB_NOT_FOUND"), NotFoundMessage());
        return answer;
    }
    JobRecord& record = it->second;
    // Support is tested before activity, so a finished job that never supported cancellation
    // reports UNSUPPORTED_OPERATION, not JOB_NOT_ACTIVE. A repeated request still answers ok true,
    // with its own code.
    if (!record.cancel_supported)
        reply(record.job_id, false, QStringLiteral("UNSUPPORTED_OPERATION"),
              QStringLiteral("Job cancellation is not supported for this action."));
    else if (!record.isActive())
        reply(record.job_id, false, QStringLiteral("JOB_NOT_ACTIVE"), QStringLiteral("Job is no longer active."));
    else if (record.cancel_requested)
        reply(record.job_id, true, QStringLiteral("CANCEL_ALREADY_REQUESTED"),
              QStringLiteral("Cancellation has already been requested."));
    else {
        // Only the flag changes; the state stays running until the body sees the probe and returns
        // a cancelled outcome.
        record.cancel_requested = true;
        reply(record.job_id, true, QStringLiteral("CANCEL_REQUESTED"), QStringLiteral("Cancellation requested."));
    }
    return answer;
}

QVariantMap TirvelJobRegistry::jobStatus(const QString& jobId) const
{
    const std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->records.find(jobId.toStdString());
    if (it != m_impl->records.end())
        return it->second.toVariantMap();
    // An unknown id still gets a map with state failed; only the JOB_NOT_FOUND code tells it apart
    // from a job that really failed.
    QVariantMap notFound;
    notFound.insert(QStringLiteral("job_id"), jobId);
    notFound.insert(QStringLiteral("state"), QStringLiteral("failed"));
    notFound.insert(QStringLiteral("code"), QStringLiteral("JOB_NOT_FOUND"));
    notFound.insert(QStringLiteral("message"), NotFoundMessage());
    return notFound;
}

QVariantMap TirvelJobRegistry::jobArtifacts(const QString& jobId) const
{
    QVariantMap map;
    const std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->records.find(jobId.toStdString());
    if (it == m_impl->records.end()) {
        map.insert(QStringLiteral("job_id"), jobId);
        map.insert(QStringLiteral("code"), QStringLiteral("JOB_NOT_FOUND"));
        map.insert(QStringLiteral("message"), NotFoundMessage());
        // An empty artifacts map is present even for an unknown id, so callers can read the key
        // without checking the code first.
        map.insert(QStringLiteral("artifacts"), QVariantMap());
        return map;
    }
    const JobRecord& record = it->second;
    map.insert(QStringLiteral("job_id"), record.job_id);
    map.insert(QStringLiteral("action"), record.action);
    map.insert(QStringLiteral("state"), record.state);
    map.insert(QStringLiteral("code"), record.code);
    map.insert(QStringLiteral("message"), record.message);
    map.insert(QStringLiteral("artifacts"), record.artifacts);
    return map;
}

QVariantMap TirvelJobRegistry::listJobs(bool activeOnly) const
{
    std::vector<JobRecord> copies;
    {
        const std::lock_guard<std::mutex> lock(m_impl->mutex);
        copies.reserve(m_impl->records.size());
        for (const auto& entry : m_impl->records)
            if (!activeOnly || entry.second.isActive())
                copies.push_back(entry.second);
    }
    // Sorting and conversion run on copies after the lock is released, keeping the locked section
    // to the scan.
    copies = SortedByCreation(std::move(copies));

    QVariantList jobs;
    int active = 0;
    for (const JobRecord& record : copies) {
        jobs.append(record.toVariantMap());
        if (record.isActive())
            ++active;
    }
    const int count = static_cast<int>(copies.size());
    QVariantMap map;
    map.insert(QStringLiteral("active_only"), activeOnly);
    map.insert(QStringLiteral("jobs"), jobs);
    map.insert(QStringLiteral("job_count"), count);
    map.insert(QStringLiteral("active_job_count"), active);
    // Derived as count minus active: 5 jobs with 2 accepted or running gives 3. With activeOnly
    // set, every copy is active, so this is 0.
    map.insert(QStringLiteral("completed_job_count"), count - active);
    return map;
}

int TirvelJobRegistry::activeJobCount() const
{
    const std::lock_guard<std::mutex> lock(m_impl->mutex);
    return static_cast<int>(std::count_if(m_impl->records.begin(), m_impl->records.end(),
                                          [](const auto& entry) { return entry.second.isActive(); }));
}

QVariantList TirvelJobRegistry::activeJobSummaries() const
{
    std::vector<JobRecord> copies;
    {
        const std::lock_guard<std::mutex> lock(m_impl->mutex);
        for (const auto& entry : m_impl->records)
            if (entry.second.isActive())
                copies.push_back(entry.second);
    }
    copies = SortedByCreation(std::move(copies));

    QVariantList summaries;
    for (const JobRecord& record : copies) {
        // A narrower map than toVariantMap: it has no code, message, request args, data, artifacts
        // or finished_at.
        QVariantMap summary;
        summary.insert(QStringLiteral("job_id"), record.job_id);
        summary.insert(QStringLiteral("action"), record.action);
        summary.insert(QStringLiteral("state"), record.state);
        summary.insert(QStringLiteral("cancel_requested"), record.cancel_requested);
        summary.insert(QStringLiteral("cancel_supported"), record.cancel_supported);
        summary.insert(QStringLiteral("created_at"), record.created_at);
        summary.insert(QStringLiteral("started_at"), record.started_at);
        summaries.append(summary);
    }
    return summaries;
}
