// The two background jobs of the automation service: the global collision check and the STEP
// import. Their handlers answer at once with an accepted result; the bodies run on the jobs'
// worker threads and reach the document, the viewer and the scripting object only through
// calls queued to the service's thread by its JobServiceLink. The shape-name collections
// that follow a check or an import run inside that same call, so they never race with the
// GUI thread's changes to the document.

#include "TirvelAutomationService.h"

#include "AutomationShapeStatus.h"
#include "CStepFileReader.h"
#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "TirvelActionResult.h"
#include "TirvelJobRegistry.h"
#include "TirvelBackgroundJobs.h"
#include "TirvelJobServiceLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using JobOutcome = TirvelJobRegistry::JobOutcome;

// Read by waitTestBackgroundJobDelay as a number of milliseconds. When the variable is unset, not
// an integer, or below 1, jobs start with no delay.
const char kDelayVariable[] = "TIRVEL_AGENT_TEST_BACKGROUND_JOB_DELAY_MS";
// How long a service that goes waits for its cancelled jobs, pumping events meanwhile.
constexpr qint64 kShutdownWaitMs = 30000;

// The outcome used when a body's call through the link does not run. Only its code and message are
// set; every other field keeps its default.
JobOutcome LostServiceOutcome()
{
    JobOutcome outcome;
    outcome.code = QStringLiteral("JOB_FAILED");
    outcome.message = QStringLiteral("Background job lost its service.");
    return outcome;
}

// Turns a success result into an acceptance: state "accepted", code "ACCEPTED" and the new job id,
// so the caller can follow the job through the job actions.
QVariantMap AcceptedResult(const QString& action, const QString& message, const QString& jobId,
                           const QVariantMap& data)
{
    TirvelActionResult result = TirvelActionResult::success(action, message, data);
    result.setState(QStringLiteral("accepted"));
    result.setCode(QStringLiteral("ACCEPTED"));
    result.setJobId(jobId);
    return result.toVariantMap();
}

} // namespace

// Marks the outcome both cancelled and unsucceeded. An empty message falls back to "Job
// cancelled.".
TirvelJobRegistry::JobOutcome cancelledOutcome(const QString& message)
{
    JobOutcome outcome;
    outcome.cancelled = true;
    outcome.succeeded = false;
    outcome.code = QStringLiteral("CANCELLED");
    outcome.message = message.isEmpty() ? QStringLiteral("Job cancelled.") : message;
    outcome.cancelSupported = true;
    return outcome;
}

// Returns true only when cancellation is seen during the test delay. With no delay, or a delay
// that finishes uncancelled, it returns false. It sleeps in slices of at most 50 ms and checks for
// cancellation before each one. For example, 120 ms sleeps 50, 50 and 20, checking four times in
// all. An empty isCancelled counts as never cancelled.
bool waitTestBackgroundJobDelay(const std::function<bool()>& isCancelled)
{
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue(kDelayVariable, &ok);
    if (!ok || delay < 1)
        return false;
    const auto probe = [&isCancelled]() { return isCancelled && isCancelled(); };
    int remaining = delay;
    while (remaining >= 1) {
        if (probe())
            return true;
        const int slice = std::min(remaining, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        remaining -= slice;
    }
    // One last check catches a cancel that arrived during the final slice.
    return probe();
}

// ---- handlers (service thread) ---------------------------------------------------------------

QVariantMap TirvelAutomationService::startCollisionJob(const QString& action, const QVariantMap& args)
{
    // An empty list is allowed: the job body then checks every shape present when it runs.
    const QStringList names = requireStringList(args, QStringLiteral("shapes"));
    const QVariantMap config = args.value(QStringLiteral("config")).toMap();

    // The job's lambda captures the link by shared_ptr, so the link object stays alive as long as
    // the job does, even after the service cuts it.
    const std::shared_ptr<JobServiceLink> link = jobLink();
    bool started = false;
    const QString jobId = m_jobRegistry->startJob(
        action, args, true,
        [link, names, config](const TirvelJobRegistry::CancelProbe& isCancelled) {
            return runCollisionJobBody(link, names, config, isCancelled);
        },
        &started);
    // The registry reports through started whether the job was launched; without it, no job id is
    // returned to the caller.
    if (!started)
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Background job could not be started."));

    QVariantMap data;
    data.insert(QStringLiteral("job_id"), jobId);
    data.insert(QStringLiteral("state"), QStringLiteral("accepted"));
    // The count of requested names, so it is 0 for a check that will cover all shapes.
    data.insert(QStringLiteral("shape_count"), static_cast<qint64>(names.size()));
    if (!config.isEmpty())
        data.insert(QStringLiteral("requested_config"), config);
    return AcceptedResult(action, QStringLiteral("Collision job accepted."), jobId, data);
}

QVariantMap TirvelAutomationService::startImportJob(const QString& action, const QVariantMap& args)
{
    const QString path = requireString(args, QStringLiteral("file_path"));
    if (path.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                             QStringLiteral("Missing required argument: file_path"));
    // The lower-case suffix decides the STEP reader pass later. For example, "Part.STP" gives
    // "stp".
    const QString format = QFileInfo(path).suffix().trimmed().toLower();
    // Taken on the service thread before the job starts, so the body can later compare against it
    // and report only the names the import added.
    const QSet<QString> namesBefore = AutomationShapes::snapshotShapeNames();
    const int countBefore = static_cast<int>(AutomationShapes::collectAllShapeNames().size());

    const std::shared_ptr<JobServiceLink> link = jobLink();
    bool started = false;
    const QString jobId = m_jobRegistry->startJob(
        action, args, true,
        [link, path, format, namesBefore, countBefore](const TirvelJobRegistry::CancelProbe& isCancelled) {
            return runImportJobBody(link, path, format, namesBefore, countBefore, isCancelled);
        },
        &started);
    if (!started)
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Background job could not be started."));

    QVariantMap data;
    data.insert(QStringLiteral("job_id"), jobId);
    data.insert(QStringLiteral("state"), QStringLiteral("accepted"));
    data.insert(QStringLiteral("file_path"), path);
    return AcceptedResult(action, QStringLiteral("Import job accepted."), jobId, data);
}

// ---- calls on the service's thread -------------------------------------------------------------

std::shared_ptr<TirvelAutomationService::JobServiceLink> TirvelAutomationService::jobLink()
{
    // Created on first use and shared by every job. shutdownJobs treats a missing link as "no job
    // ever started".
    if (!m_jobLink)
        m_jobLink = std::make_shared<JobServiceLink>(this);
    return m_jobLink;
}

QVariantMap TirvelAutomationService::globalCollisionCheckOnGuiThread(const QStringList& names,
                                                                     const QVariantMap& configuration)
{
    // On the service's own thread it calls the command manager directly. Otherwise it calls itself
    // once through m_jobLink, and that inner call then takes the direct branch.
    if (QThread::currentThread() == thread())
        return m_commandManager->globalCollisionCheck(names, configuration);
    // From another thread: one call through the link; empty when it could not run.
    QVariantMap result;
    m_jobLink->runOnServiceThread([&](TirvelAutomationService& service) {
        result = service.globalCollisionCheckOnGuiThread(names, configuration);
    });
    return result;
}

bool TirvelAutomationService::importGeometryOnGuiThread(const QString& filePath)
{
    if (QThread::currentThread() == thread())
        return m_fileManager->importGeometry(filePath);
    bool imported = false;
    m_jobLink->runOnServiceThread(
        [&](TirvelAutomationService& service) { imported = service.importGeometryOnGuiThread(filePath); });
    return imported;
}

// ---- bodies (worker threads) ---------------------------------------------------------------------

TirvelJobRegistry::JobOutcome TirvelAutomationService::runCollisionJobBody(
    const std::shared_ptr<JobServiceLink>& link, const QStringList& names, const QVariantMap& config,
    const std::function<bool()>& isCancelled)
{
    // Cancellation is checked twice: during the optional test delay, and again directly when there
    // is no delay.
    if (waitTestBackgroundJobDelay(isCancelled) || (isCancelled && isCancelled())) {
        JobOutcome outcome = cancelledOutcome(QStringLiteral("Collision check cancelled before execution."));
        outcome.data.insert(QStringLiteral("shape_names"), names);
        return outcome;
    }

    // The check, and the names and settings that go with its report, in one call on the
    // service's thread.
    QVariantMap result;
    QStringList shapeNames;
    QVariantMap storedConfig;
    // This lambda runs on the service thread, so the collision check and the name and settings
    // reads see the same document state.
    const bool reached = link->runOnServiceThread([&](TirvelAutomationService& service) {
        result = service.globalCollisionCheckOnGuiThread(names, config);
        // An empty result means the check failed, so no names or settings are gathered.
        if (result.isEmpty())
            return;
        // With no names requested, the report lists every shape present at the time of the check.
        shapeNames = names.isEmpty() ? AutomationShapes::collectAllShapeNames() : names;
        storedConfig = service.m_commandManager->getCollisionConfiguration();
    });
    // When the call could not run on the service thread, the job ends as lost rather than failed.
    if (!reached)
        return LostServiceOutcome();

    JobOutcome outcome;
    // A failed check leaves succeeded at its default and carries no data.
    if (result.isEmpty()) {
        outcome.code = QStringLiteral("SCRIPT_EXECUTION_FAILED");
        outcome.message = QStringLiteral("Collision check failed.");
        return outcome;
    }
    outcome.succeeded = true;
    outcome.code = QStringLiteral("OK");
    outcome.message = QStringLiteral("Collision check completed.");
    outcome.data = result;
    // These keys are inserted after the raw result is copied, so they overwrite any result keys
    // with the same names.
    outcome.data.insert(QStringLiteral("shape_names"), shapeNames);
    outcome.data.insert(QStringLiteral("shape_count"), static_cast<qint64>(shapeNames.size()));
    outcome.data.insert(QStringLiteral("config"), storedConfig);

    // The summary artifact keeps only the names, the settings and the two collision fields; the
    // full result is stored separately under "collision_result".
    QVariantMap summary;
    summary.insert(QStringLiteral("shape_names"), shapeNames);
    summary.insert(QStringLiteral("shape_count"), static_cast<qint64>(shapeNames.size()));
    summary.insert(QStringLiteral("config"), storedConfig);
    summary.insert(QStringLiteral("collisionCount"), result.value(QStringLiteral("collisionCount")));
    summary.insert(QStringLiteral("hasCollision"), result.value(QStringLiteral("hasCollision")));
    outcome.artifacts.insert(QStringLiteral("collision_result"), result);
    outcome.artifacts.insert(QStringLiteral("collision_summary"), summary);
    return outcome;
}

TirvelJobRegistry::JobOutcome TirvelAutomationService::runImportJobBody(
    const std::shared_ptr<JobServiceLink>& link, const QString& path, const QString& format,
    const QSet<QString>& namesBefore, int countBefore, const std::function<bool()>& isCancelled)
{
    bool readSucceeded = true;
    bool shapeDataFound = false;
    QString readerError;

    if (waitTestBackgroundJobDelay(isCancelled) || (isCancelled && isCancelled())) {
        JobOutcome outcome = cancelledOutcome(QStringLiteral("Geometry import cancelled before execution."));
        outcome.data.insert(QStringLiteral("file_path"), path);
        outcome.data.insert(QStringLiteral("import_format"), format);
        outcome.artifacts.insert(QStringLiteral("import_file_path"), path);
        return outcome;
    }

    // Only "step" and "stp" files get the reader pass. Other formats report read_succeeded as true
    // and have no has_xcaf_data key.
    const bool isStep = format == QLatin1String("step") || format == QLatin1String("stp");
    if (isStep) {
        // A reader of the worker's own, off the GUI thread; its answer only feeds the report.
        CStepFileReader reader;
        reader.SetInputFileName(path);
        readSucceeded = reader.ReadSynchronously();
        readerError = reader.GetLastError();
        shapeDataFound = !reader.GetImportShapeDataList().empty();
    }

    // The keys every report of this import shares.
    const auto readReport = [&]() {
        QVariantMap report;
        report.insert(QStringLiteral("file_path"), path);
        report.insert(QStringLiteral("import_format"), format);
        report.insert(QStringLiteral("read_succeeded"), readSucceeded);
        if (isStep)
            report.insert(QStringLiteral("has_xcaf_data"), shapeDataFound);
        if (!readerError.isEmpty())
            report.insert(QStringLiteral("reader_error"), readerError);
        return report;
    };

    // Checked again after the read, which may be slow, so a late cancel stops the job before the
    // document is changed.
    if (isCancelled && isCancelled()) {
        JobOutcome outcome = cancelledOutcome(QStringLiteral("Geometry import cancelled before GUI execution."));
        outcome.data = readReport();
        outcome.artifacts.insert(QStringLiteral("import_file_path"), path);
        return outcome;
    }

    // The import, and the names it added, in one call on the service's thread.
    bool imported = false;
    int shapeCountAfter = 0;
    QStringList newShapeNames;
    const bool reached = link->runOnServiceThread([&](TirvelAutomationService& service) {
        // Runs on the service thread. The new names are found by comparing against the snapshot
        // taken when the job was accepted.
        imported = service.importGeometryOnGuiThread(path);
        if (!imported)
            return;
        shapeCountAfter = static_cast<int>(AutomationShapes::collectAllShapeNames().size());
        newShapeNames = AutomationShapes::collectNewShapeNames(namesBefore);
    });
    if (!reached)
        return LostServiceOutcome();

    JobOutcome outcome;
    QVariantMap summary = readReport();
    if (imported) {
        // Clamped at zero in case shapes were removed in the meantime. For example, 5 shapes
        // before and 4 after reports 0.
        summary.insert(QStringLiteral("imported_shape_count"), std::max(0, shapeCountAfter - countBefore));
        summary.insert(QStringLiteral("shape_names"), newShapeNames);
        outcome.succeeded = true;
        outcome.code = QStringLiteral("OK");
        outcome.message = QStringLiteral("Geometry import completed.");
        outcome.data = summary;
        outcome.artifacts.insert(QStringLiteral("import_file_path"), path);
        outcome.artifacts.insert(QStringLiteral("imported_shape_names"), newShapeNames);
        outcome.artifacts.insert(QStringLiteral("import_summary"), summary);
    } else {
        outcome.code = QStringLiteral("SCRIPT_EXECUTION_FAILED");
        outcome.message = QStringLiteral("Geometry import failed.");
        outcome.data = summary;
        outcome.artifacts.insert(QStringLiteral("import_file_path"), path);
        outcome.artifacts.insert(QStringLiteral("import_summary"), summary);
    }
    return outcome;
}

// ---- the service going ----------------------------------------------------------------------------

void TirvelAutomationService::shutdownJobs()
{
    // Without a registry there are no jobs to cancel.
    if (!m_jobRegistry || !m_jobLink)
        return; // no job was ever started
    // Requests cancellation of each job that is active at this moment, by the id in its summary.
    for (const QVariant& summary : m_jobRegistry->activeJobSummaries())
        m_jobRegistry->cancelJob(summary.toMap().value(QStringLiteral("job_id")).toString());

    // A job inside its call on this thread, or queued for it, needs the events pumped to end.
    QElapsedTimer waited;
    waited.start();
    // Waits at most kShutdownWaitMs. Each pass handles events for up to 20 ms and then sleeps 2
    // ms, so a job blocked on a call queued to this thread can finish instead of holding the loop
    // until the time runs out.
    while (m_jobRegistry->activeJobCount() > 0 && waited.elapsed() < kShutdownWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Whatever still runs can no longer reach this service.
    m_jobLink->cut();
}
