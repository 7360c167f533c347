// The collision configuration actions: read and change the checker's settings, read the
// last check.
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::runCollisionConfiguration(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
