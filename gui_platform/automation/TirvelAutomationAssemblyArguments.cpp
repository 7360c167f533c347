// The key table of the assembly actions: none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::assemblyArgumentTable()
{
    static const Table table;
    return table;
}
