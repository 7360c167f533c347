// STEP replay and script actions, not built yet: both families answer "NOT_IMPLEMENTED".
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::executeStepReplayAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::executeScriptAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
