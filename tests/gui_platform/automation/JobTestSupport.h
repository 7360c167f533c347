#pragma once
// What the background-job tests share: requests sent as an outside client sends them (JSON
// text in, JSON back), waiting for a job while the event loop runs, and a door to the
// service's job internals.

#include "AutomationTestSupport.h"
#include "OvraEventPump.h"
#include "TirvelAutomationService.h"
#include "TirvelJobRegistry.h"
#include "TirvelJobServiceLink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>

#include <functional>
#include <memory>

// Declared a friend by the service.
struct TirvelAutomationServiceTestAccess
{
    using Link = TirvelAutomationService::JobServiceLink;

    // The service's link, made when it has none yet.
    static std::shared_ptr<Link> link(TirvelAutomationService& service) { return service.jobLink(); }
    static TirvelJobRegistry registry(TirvelAutomationService& service) { return *service.m_jobRegistry; }
    static TirvelJobRegistry::JobOutcome collisionBody(const std::shared_ptr<Link>& link,
                                                       const QStringList& names, const QVariantMap& config,
                                                       const std::function<bool()>& probe)
    {
        return TirvelAutomationService::runCollisionJobBody(link, names, config, probe);
    }
    static TirvelJobRegistry::JobOutcome importBody(const std::shared_ptr<Link>& link,
                                                    const QString& path, const QString& format,
                                                    const std::function<bool()>& probe)
    {
        return TirvelAutomationService::runImportJobBody(link, path, format, {}, 0, probe);
    }
    // Runs a body in the guard executeAction runs its handlers in.
    static QVariantMap guarded(TirvelAutomationService& service, const QString& action,
                               const std::function<QVariantMap()>& body)
    {
        return service.runGuarded(action, body);
    }
    // Holds the service busy, as an action in progress does.
    static void setBusy(TirvelAutomationService& service, bool busy) { service.m_busy = busy; }
};

namespace job_test {

// One request as JSON text, {"action": ..., "args": {...}}; the result read back as JSON.
inline QJsonObject Send(TirvelAutomationService& service, const QByteArray& request)
{
    return automation_test::Request(service, QString::fromUtf8(request));
}

// Runs the event loop until the condition holds; false after the limit.
inline bool PumpUntil(const std::function<bool()>& condition, int limitMs = 10000)
{
    return ovra_test::PumpUntil(condition, limitMs);
}

// The job's record once it has ended, read through "job.status.get" while events run.
inline QJsonObject WaitForJob(TirvelAutomationService& service, const QString& jobId)
{
    const QByteArray request = QStringLiteral("{\"action\":\"job.status.get\",\"args\":{\"job_id\":\"%1\"}}")
                                   .arg(jobId)
                                   .toUtf8();
    QJsonObject record;
    const bool ended = PumpUntil([&]() {
        record = Send(service, request).value(QStringLiteral("data")).toObject();
        const QString state = record.value(QStringLiteral("state")).toString();
        return state != QLatin1String("accepted") && state != QLatin1String("running");
    });
    EXPECT_TRUE(ended) << "job " << jobId.toStdString() << " did not end";
    return record;
}

} // namespace job_test
