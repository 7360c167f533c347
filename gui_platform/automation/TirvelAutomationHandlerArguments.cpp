// The key tables of the modelling families (Booleans, transforms, measurements, analyses,
// features, assemblies): none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::booleanArgumentTable()
{
    static const Table table;
    return table;
}

const Table& TirvelAutomationService::transformArgumentTable()
{
    static const Table table;
    return table;
}

const Table& TirvelAutomationService::measureArgumentTable()
{
    static const Table table;
    return table;
}

const Table& TirvelAutomationService::analyzeArgumentTable()
{
    static const Table table;
    return table;
}

const Table& TirvelAutomationService::featureArgumentTable()
{
    static const Table table;
    return table;
}

const Table& TirvelAutomationService::assemblyArgumentTable()
{
    static const Table table;
    return table;
}
