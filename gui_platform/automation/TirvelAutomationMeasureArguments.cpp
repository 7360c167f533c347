// The key table of the measurement actions: none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::measureArgumentTable()
{
    static const Table table;
    return table;
}
