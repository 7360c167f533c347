// The key table of the analysis actions: none declared yet, so nothing is checked.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::analyzeArgumentTable()
{
    static const Table table;
    return table;
}
