#pragma once
// The background jobs of one automation service: each job gets a random identifier, runs its
// body on a detached thread of its own and leaves a record (state, code, message, data,
// artifacts, timestamps) that the job actions read. Cancellation is cooperative: a request
// only sets a flag that the body reads through its probe.
//
// A registry is a handle: copies share one table, and every running worker holds a share of
// it too, so the table outlives a destroyed handle while a job still runs. Every operation
// takes the table's mutex itself; none holds it while a body runs.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

class OVRA_GUI_PLATFORM_EXPORT TirvelJobRegistry
{
public:
    // One job; each field stands under the key of its name wherever a record becomes a map.
    struct JobRecord
    {
        QString job_id;
        QString action;
        // accepted, running, then succeeded, failed or cancelled.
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

        // "accepted" or "running".
        bool isActive() const;
        // All thirteen keys.
        QVariantMap toVariantMap() const;
    };

    // What a body returns. Empty texts take the default of the final state.
    struct JobOutcome
    {
        bool succeeded = false;
        bool cancelled = false;
        QString code;
        QString message;
        QVariantMap data;
        QVariantMap artifacts;
        bool cancelSupported = false;
    };

    using CancelProbe = std::function<bool()>;
    using JobBody = std::function<JobOutcome(const CancelProbe& isCancelled)>;

    TirvelJobRegistry();
    TirvelJobRegistry(const TirvelJobRegistry& other);
    TirvelJobRegistry& operator=(const TirvelJobRegistry& other);
    ~TirvelJobRegistry();

    // Stores the record as "accepted" and starts the body on a detached thread; returns the
    // identifier at once. A body that throws ends "failed" with "JOB_FAILED". When no thread
    // can be started the record ends "failed" the same way and `started` (when given) is set
    // to false; the identifier is still returned, so the failed record can be read.
    QString startJob(const QString& action, const QVariantMap& args, bool cancelSupported, const JobBody& body,
                     bool* started = nullptr);
    // The answer to a cancel request: "job_id", "ok", "code", "message".
    QVariantMap cancelJob(const QString& jobId);

    // The full record, or a four-key map with "JOB_NOT_FOUND".
    QVariantMap jobStatus(const QString& jobId) const;
    // Identity, state and artifacts of a record, or "JOB_NOT_FOUND" with empty artifacts.
    QVariantMap jobArtifacts(const QString& jobId) const;
    // The records (or the active ones) by creation time, then identifier, with counts.
    QVariantMap listJobs(bool activeOnly) const;
    int activeJobCount() const;
    // Seven keys for each active record, in the order of listJobs.
    QVariantList activeJobSummaries() const;

    // The one form of every job timestamp: UTC, ISO 8601 with milliseconds and a final "Z".
    static QString timestampNow();

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};
