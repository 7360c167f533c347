// The measurement actions.
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::runMeasure(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
