// The key table of the analysis actions: none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::analyzeArgumentTable()
{
    static const Table table;
    return table;
}

QString TirvelParameterReaders::analysis(const QString&, const QVariantMap&)
{
    return QString();
}
