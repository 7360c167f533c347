// The key table of the Boolean actions: none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::booleanArgumentTable()
{
    static const Table table;
    return table;
}

QString TirvelParameterReaders::boolean(const QString&, const QVariantMap&)
{
    return QString();
}
