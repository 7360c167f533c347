// The key table of the geometry actions: none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::geometryArgumentTable()
{
    static const Table table;
    return table;
}
