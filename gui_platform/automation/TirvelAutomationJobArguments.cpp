// The key tables of the import, collision, check and job actions.
#include "TirvelAutomationService.h"

#include "CollisionSettings.h"

using namespace TirvelArgumentCheck;

namespace {

// Every option the stored collision settings take, under each name their merge reads, and
// "preset": the keys of "collision.set_configuration" and of the "config" of a collision job.
std::vector<KeyRule> collisionOptionKeys()
{
    // Turns each option that CollisionConfigState declares into a KeyRule of the matching type.
    // For example, an Integer option becomes integer(name).
    std::vector<KeyRule> keys;
    for (const auto& option : CollisionConfigState::optionKeys()) {
        // The switch has no default branch, so an option kind not listed here adds no rule for
        // that key.
        switch (option.second) {
        case CollisionConfigState::OptionKind::Name:
            keys.push_back(string(option.first));
            break;
        case CollisionConfigState::OptionKind::Integer:
            keys.push_back(integer(option.first));
            break;
        case CollisionConfigState::OptionKind::Number:
            keys.push_back(number(option.first));
            break;
        case CollisionConfigState::OptionKind::Boolean:
            keys.push_back(boolean(option.first));
            break;
        }
    }
    return keys;
}

} // namespace

const Table& TirvelAutomationService::importArgumentTable()
{
    // Each table is a function-local static, built on the first call and then shared.
    static const Table table = {
        {QStringLiteral("import.step.start"), {string(QStringLiteral("file_path"))}},
    };
    return table;
}

const Table& TirvelAutomationService::collisionArgumentTable()
{
    // The two getters declare no keys, so they take no arguments.
    static const Table table = {
        {QStringLiteral("collision.get_configuration"), {}},
        {QStringLiteral("collision.set_configuration"), collisionOptionKeys()},
        {QStringLiteral("collision.get_last_check"), {}},
    };
    return table;
}

const Table& TirvelAutomationService::checkArgumentTable()
{
    static const Table table = {
        {QStringLiteral("check.collision.global.start"),
         {stringArray(QStringLiteral("shapes")), object(QStringLiteral("config"), collisionOptionKeys())}},
    };
    return table;
}

const Table& TirvelAutomationService::jobArgumentTable()
{
    static const Table table = {
        {QStringLiteral("job.list"), {boolean(QStringLiteral("active_only"))}},
        {QStringLiteral("job.status.get"), {string(QStringLiteral("job_id"))}},
        {QStringLiteral("job.artifacts.get"), {string(QStringLiteral("job_id"))}},
        {QStringLiteral("job.cancel"), {string(QStringLiteral("job_id"))}},
    };
    return table;
}
