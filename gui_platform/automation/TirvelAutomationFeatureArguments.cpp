// The key table of the feature history actions: none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::featureArgumentTable()
{
    static const Table table;
    return table;
}

QString TirvelParameterReaders::feature(const QString&, const QVariantMap&)
{
    return QString();
}
