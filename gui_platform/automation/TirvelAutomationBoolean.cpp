// The Boolean actions.
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::runBoolean(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
