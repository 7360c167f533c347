// The key table of the measurement actions: none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::measureArgumentTable()
{
    static const Table table;
    return table;
}

QString TirvelParameterReaders::measure(const QString&, const QVariantMap&)
{
    return QString();
}
