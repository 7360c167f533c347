// The key table of the assembly actions: none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::assemblyArgumentTable()
{
    static const Table table;
    return table;
}

QString TirvelParameterReaders::assembly(const QString&, const QVariantMap&)
{
    return QString();
}
