// The key tables of the STEP replay and script actions.
#include "TirvelAutomationService.h"

using namespace TirvelArgumentCheck;

const Table& TirvelAutomationService::stepReplayArgumentTable()
{
    const KeyRule scope = string(QStringLiteral("scope"));
    // Entity ids are unsigned 64-bit numbers; 0 lets the run choose. Ids beyond a double's 53
    // bits are exact only when sent as text.
    const KeyRule entityId = unsigned64(QStringLiteral("entity_id"));
    const KeyRule relative = number(QStringLiteral("relative_tolerance"));
    const KeyRule absolute = number(QStringLiteral("absolute_tolerance"));
    static const Table table = {
        {QStringLiteral("step_replay.get_last_acceptance"), {}},
        {QStringLiteral("step_replay.get_last_acceptance_batch"), {}},
        {QStringLiteral("step_replay.export_script"),
         {string(QStringLiteral("step_file_path")), string(QStringLiteral("output_path")), scope, entityId}},
        {QStringLiteral("step_replay.run_acceptance"),
         {string(QStringLiteral("step_file_path")), scope, entityId, relative, absolute}},
        {QStringLiteral("step_replay.run_acceptance_batch"),
         {stringArray(QStringLiteral("step_file_paths")), scope, relative, absolute}},
    };
    return table;
}

const Table& TirvelAutomationService::scriptArgumentTable()
{
    // What a model-script run reads; an example run reads the same but takes the script from
    // the registry by its identifier.
    const std::vector<KeyRule> runKeys{string(QStringLiteral("output_step_path")), string(QStringLiteral("build_mode")),
                                    boolean(QStringLiteral("auto_export")), boolean(QStringLiteral("reset_document")),
                                    string(QStringLiteral("document_name"))};
    const auto with = [&runKeys](const KeyRule& first) {
        std::vector<KeyRule> keys{first};
        keys.insert(keys.end(), runKeys.begin(), runKeys.end());
        return keys;
    };
    static const Table table = {
        {QStringLiteral("script.list_examples"), {}},
        {QStringLiteral("script.run_file"), with(string(QStringLiteral("script_path")))},
        {QStringLiteral("script.run_example"), with(string(QStringLiteral("example_id")))},
    };
    return table;
}
