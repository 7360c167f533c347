// The assembly actions ("assembly_mvp." and "assembly_tree.").
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::runAssembly(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
