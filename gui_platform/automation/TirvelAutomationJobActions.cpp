// Job, check, import and collision actions, not built yet: the families answer
// "NOT_IMPLEMENTED"; the job counters read the service's registry.
#include "TirvelAutomationService.h"

#include "TirvelJobRegistry.h"

QVariantMap TirvelAutomationService::executeImportAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::executeCollisionAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::executeCheckAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::executeJobAction(const QString& action, const QVariantMap&) const
{
    return notImplementedResult(action);
}

int TirvelAutomationService::activeJobCount() const
{
    return m_jobRegistry->activeJobCount();
}

QVariantList TirvelAutomationService::activeJobSummaries() const
{
    return m_jobRegistry->activeJobSummaries();
}
