// The key tables of the STEP replay and script actions: none declared yet.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::stepReplayArgumentTable()
{
    static const Table table;
    return table;
}

const Table& TirvelAutomationService::scriptArgumentTable()
{
    static const Table table;
    return table;
}
