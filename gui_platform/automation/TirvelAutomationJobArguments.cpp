// The key tables of the import, collision, check and job actions: none declared yet.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::importArgumentTable()
{
    static const Table table;
    return table;
}

const Table& TirvelAutomationService::collisionArgumentTable()
{
    static const Table table;
    return table;
}

const Table& TirvelAutomationService::checkArgumentTable()
{
    static const Table table;
    return table;
}

const Table& TirvelAutomationService::jobArgumentTable()
{
    static const Table table;
    return table;
}
