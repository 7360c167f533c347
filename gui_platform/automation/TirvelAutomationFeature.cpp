// The feature history actions.
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::runFeature(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
