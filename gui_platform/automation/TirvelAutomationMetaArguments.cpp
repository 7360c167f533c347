// The key tables of the meta actions: only the two describe actions take an argument.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::metaArgumentTable()
{
    static const Table table = {
        {QStringLiteral("contract.get_version"), {}},
        {QStringLiteral("capability.list"), {}},
        {QStringLiteral("capability.describe"), {string(QStringLiteral("action"))}},
        {QStringLiteral("context.get"), {}},
        {QStringLiteral("diagnostics.get_last_error_detail"), {}},
        {QStringLiteral("legacy_command.list"), {}},
        {QStringLiteral("legacy_command.describe"), {string(QStringLiteral("command_name"))}},
    };
    return table;
}
