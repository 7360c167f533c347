// The "job.", "check.", "import." and "collision." families of the automation service and the
// two job counters the session server reads.

#include "TirvelAutomationService.h"

#include "TirvelActionResult.h"
#include "TirvelJobRegistry.h"

// "job.list" is handled first because it takes no job_id. Every later branch needs a non-empty
// job_id.
QVariantMap TirvelAutomationService::executeJobAction(const QString& action, const QVariantMap& args) const
{
    if (action == QLatin1String("job.list")) {
        // A missing or non-boolean active_only converts to false, so all jobs are listed.
        const bool activeOnly = args.value(QStringLiteral("active_only")).toBool();
        return TirvelActionResult::success(action,
                                           activeOnly ? QStringLiteral("Active jobs retrieved.")
                                                      : QStringLiteral("Jobs retrieved."),
                                           m_jobRegistry->listJobs(activeOnly))
            .toVariantMap();
    }

    // Checked before the action is matched, so an unknown job action without a job_id fails with
    // INVALID_ARGUMENT rather than NOT_IMPLEMENTED. For example, "job.pause" with no arguments
    // gives INVALID_ARGUMENT.
    const QString jobId = requireString(args, QStringLiteral("job_id"));
    if (jobId.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                             QStringLiteral("Missing required argument: job_id"));

    if (action == QLatin1String("job.status.get"))
        return TirvelActionResult::success(action, QStringLiteral("Job status retrieved."),
                                           m_jobRegistry->jobStatus(jobId))
            .toVariantMap();
    if (action == QLatin1String("job.artifacts.get"))
        return TirvelActionResult::success(action, QStringLiteral("Job artifacts retrieved."),
                                           m_jobRegistry->jobArtifacts(jobId))
            .toVariantMap();
    if (action == QLatin1String("job.cancel")) {
        // The registry answers with a map. When its "ok" flag is false, its "code" and "message"
        // become the failure as they stand; when "ok" is true, the whole map is returned as data.
        const QVariantMap answer = m_jobRegistry->cancelJob(jobId);
        if (answer.value(QStringLiteral("ok")).toBool())
            return TirvelActionResult::success(action, QStringLiteral("Job cancellation requested."), answer)
                .toVariantMap();
        return failureResult(action, answer.value(QStringLiteral("code")).toString(),
                             answer.value(QStringLiteral("message")).toString());
    }
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("Job action is not implemented."));
}

QVariantMap TirvelAutomationService::executeCheckAction(const QString& action, const QVariantMap& args)
{
    // Returns at once with whatever startCollisionJob gives: an accepted result when the job
    // starts, a failure when it does not.
    if (action == QLatin1String("check.collision.global.start"))
        return startCollisionJob(action, args);
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("Check action is not implemented."));
}

QVariantMap TirvelAutomationService::executeImportAction(const QString& action, const QVariantMap& args)
{
    if (action == QLatin1String("import.step.start"))
        return startImportJob(action, args);
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"),
                         QStringLiteral("Import action is not implemented."));
}

QVariantMap TirvelAutomationService::executeCollisionAction(const QString& action, const QVariantMap& args)
{
    // All three collision actions share one handler, which tells them apart by the action string.
    if (action == QLatin1String("collision.get_configuration") || action == QLatin1String("collision.set_configuration")
        || action == QLatin1String("collision.get_last_check"))
        return runCollisionConfiguration(action, args);
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"),
                         QStringLiteral("Collision action is not implemented."));
}

// Both counters forward to the registry and dereference m_jobRegistry, so it must exist when they
// are called.
int TirvelAutomationService::activeJobCount() const
{
    return m_jobRegistry->activeJobCount();
}

QVariantList TirvelAutomationService::activeJobSummaries() const
{
    return m_jobRegistry->activeJobSummaries();
}
