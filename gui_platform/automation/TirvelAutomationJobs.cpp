// Background collision and import jobs, not built yet: nothing is started, so there is
// nothing to end when the service goes.
#include "TirvelAutomationService.h"

struct TirvelAutomationService::JobServiceLink
{
};

QVariantMap TirvelAutomationService::startCollisionJob(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::startImportJob(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::globalCollisionCheckOnGuiThread(const QStringList&, const QVariantMap&)
{
    return QVariantMap();
}

bool TirvelAutomationService::importGeometryOnGuiThread(const QString&)
{
    return false;
}

void TirvelAutomationService::shutdownJobs()
{
}
