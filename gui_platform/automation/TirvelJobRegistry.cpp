// The table of jobs without workers yet: no job is ever stored, so every query answers for
// an empty table.
#include "TirvelJobRegistry.h"

#include <mutex>

struct TirvelJobRegistry::Impl
{
    mutable std::mutex mutex;
};

namespace {

QVariantMap notFound(const QString& jobId)
{
    QVariantMap map;
    map.insert(QStringLiteral("job_id"), jobId);
    map.insert(QStringLiteral("code"), QStringLiteral("JOB_NOT_FOUND"));
    map.insert(QStringLiteral("message"), QStringLiteral("Requested job does not exist."));
    return map;
}

} // namespace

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
TirvelJobRegistry::TirvelJobRegistry(const TirvelJobRegistry& other) = default;
TirvelJobRegistry& TirvelJobRegistry::operator=(const TirvelJobRegistry& other) = default;
TirvelJobRegistry::~TirvelJobRegistry() = default;

QString TirvelJobRegistry::startJob(const QString&, const QVariantMap&, bool, const JobBody&)
{
    return QString();
}

QVariantMap TirvelJobRegistry::cancelJob(const QString& jobId)
{
    QVariantMap map = notFound(jobId);
    map.insert(QStringLiteral("ok"), false);
    return map;
}

QVariantMap TirvelJobRegistry::jobStatus(const QString& jobId) const
{
    QVariantMap map = notFound(jobId);
    map.insert(QStringLiteral("state"), QStringLiteral("failed"));
    return map;
}

QVariantMap TirvelJobRegistry::jobArtifacts(const QString& jobId) const
{
    QVariantMap map = notFound(jobId);
    map.insert(QStringLiteral("artifacts"), QVariantMap());
    return map;
}

QVariantMap TirvelJobRegistry::listJobs(bool activeOnly) const
{
    QVariantMap map;
    map.insert(QStringLiteral("active_only"), activeOnly);
    map.insert(QStringLiteral("jobs"), QVariantList());
    map.insert(QStringLiteral("job_count"), 0);
    map.insert(QStringLiteral("active_job_count"), 0);
    map.insert(QStringLiteral("completed_job_count"), 0);
    return map;
}

int TirvelJobRegistry::activeJobCount() const
{
    return 0;
}

QList<QVariant> TirvelJobRegistry::activeJobSummaries() const
{
    return {};
}
