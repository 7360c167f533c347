// The script-file and example runs.
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::runScriptFileAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runExampleScriptAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
