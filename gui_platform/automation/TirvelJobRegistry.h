#pragma once
// The background jobs of one automation service: an identifier per job, a detached worker
// thread per job body, the job's record (state, code, message, maps, timestamps), cancel
// requests passed to the body through a probe, and the status, artifact and list queries.
// A handle: copies share the same table, and every worker holds a share of its own, so the
// table outlives the handle while a worker runs. Records change only under the table's mutex,
// never held while a body runs.

#include "ovra_gui_platform_export.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string>

class OVRA_GUI_PLATFORM_EXPORT TirvelJobRegistry
{
public:
    // What a job body returns.
    struct JobOutcome
    {
        bool succeeded = false;
        bool cancelled = false;
        // Empty: the default of the final state.
        QString code;
        QString message;
        QVariantMap data;
        QVariantMap artifacts;
        // ORed into the record's "cancel_supported" when the job ends.
        bool cancelSupported = false;
    };

    // One job; each field stands under the key of its name wherever a record becomes a map.
    struct JobRecord
    {
        QString job_id;
        QString action;
        QString state;
        QString code;
        QString message;
        QVariantMap request_args;
        QVariantMap data;
        QVariantMap artifacts;
        bool cancel_supported = false;
        bool cancel_requested = false;
        QString created_at;
        QString started_at;
        QString finished_at;

        // All thirteen keys.
        QVariantMap toVariantMap() const;
    };

    using JobBody = std::function<JobOutcome(const std::function<bool()>& isCancelled)>;

    TirvelJobRegistry();
    TirvelJobRegistry(const TirvelJobRegistry& other);
    TirvelJobRegistry& operator=(const TirvelJobRegistry& other);
    ~TirvelJobRegistry();

    // A new job on a detached worker thread; its identifier (36 lower-case characters, no
    // braces), returned before the body has run.
    QString startJob(const QString& action, const QVariantMap& args, bool cancelSupported, const JobBody& body);
    // {"job_id", "ok", "code", "message"}: the answer to a cancel request.
    QVariantMap cancelJob(const QString& jobId);
    // The full record, or {"job_id", "state" "failed", "code" "JOB_NOT_FOUND", "message"}.
    QVariantMap jobStatus(const QString& jobId) const;
    // {"job_id", "action", "state", "code", "message", "artifacts"}, or the not-found map.
    QVariantMap jobArtifacts(const QString& jobId) const;
    // {"active_only", "jobs", "job_count", "active_job_count", "completed_job_count"}, the jobs
    // by "created_at", then "job_id".
    QVariantMap listJobs(bool activeOnly) const;
    // Records in state "accepted" or "running".
    int activeJobCount() const;
    // {"job_id", "action", "state", "cancel_requested", "cancel_supported", "created_at",
    // "started_at"} of each active record, sorted as listJobs sorts.
    QList<QVariant> activeJobSummaries() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};
