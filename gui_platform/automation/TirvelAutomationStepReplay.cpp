// The STEP replay runs: script export, acceptance of one file and of a batch.
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::runStepReplayExportScript(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runStepReplayAcceptance(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runStepReplayAcceptanceBatch(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
