// The key table of the geometry actions: import, export and the creation actions (the keys
// their handlers read; a creation handler refuses a blank name and its own ranges itself).
#include "TirvelAutomationService.h"
#include "TirvelCreationRows.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::geometryArgumentTable()
{
    static const Table table = [] {
        Table rows = {
            {QStringLiteral("geometry.import"), {string(QStringLiteral("file_path"))}},
            {QStringLiteral("geometry.export"), {string(QStringLiteral("file_path"))}},
        };
        for (Table (*family)() :
             {&TirvelCreationRows::solids, &TirvelCreationRows::curves, &TirvelCreationRows::freeForm}) {
            for (ActionArguments& row : family())
                rows.push_back(std::move(row));
        }
        return rows;
    }();
    return table;
}
