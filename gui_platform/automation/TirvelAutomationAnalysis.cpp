// The analysis actions.
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::runAnalyze(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
