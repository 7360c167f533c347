// STEP replay actions (the two report queries answered here, the three runs handed to their
// handlers) and script actions (the example listing answered here, the runs handed on).
#include "TirvelAutomationService.h"

#include "ExampleModelRegistry.h"
#include "PythonCommandManager.h"
#include "ScriptRoots.h"
#include "TirvelActionResult.h"

#include <QVariantList>

namespace {

// {"available": whether the report has entries} plus the report itself when it has.
QVariantMap lastReportData(const QVariantMap& report)
{
    // An empty report means no run is recorded, so the data then holds only "available": false.
    QVariantMap data{{QStringLiteral("available"), !report.isEmpty()}};
    if (!report.isEmpty())
        data.insert(QStringLiteral("report"), report);
    return data;
}

// Copies the registry entry's fields under snake_case keys and adds two resolved paths. The
// example script is looked up under "examples/" and the model script by its bare name.
QVariantMap exampleListingRow(const ExampleModelEntry& entry)
{
    return {
        {QStringLiteral("id"), entry.id},
        {QStringLiteral("label"), entry.label},
        {QStringLiteral("example_script_name"), entry.example_script_name},
        {QStringLiteral("model_script_name"), entry.model_script_name},
        {QStringLiteral("builder_entry"), entry.builder_entry},
        {QStringLiteral("default_build_mode"), entry.default_build_mode},
        {QStringLiteral("step_path"), entry.step_path},
        {QStringLiteral("source_pack_path"), entry.source_pack_path},
        {QStringLiteral("menu_tier"), entry.menu_tier},
        {QStringLiteral("maturity"), entry.maturity},
        {QStringLiteral("primary_shape_hint"), entry.primary_shape_hint},
        {QStringLiteral("pilot_standard"), entry.pilot_standard},
        {QStringLiteral("implemented"), entry.implemented},
        {QStringLiteral("quality_gate"), entry.quality_gate},
        {QStringLiteral("high_fidelity_acceptance"), entry.high_fidelity_acceptance},
        {QStringLiteral("example_script_path"),
         locateNewDocsFile(QStringLiteral("examples/") + entry.example_script_name)},
        {QStringLiteral("model_script_path"), locateNewDocsFile(entry.model_script_name)},
    };
}

} // namespace

// Dispatch is by exact name. The two report queries are answered from the scripting object, and
// the three runs go to handlers that read the arguments. Any other "step_replay." name gets
// NOT_IMPLEMENTED.
QVariantMap TirvelAutomationService::executeStepReplayAction(const QString& action, const QVariantMap& args)
{
    // Each scripting object keeps the reports of its own last runs; a reset history clears them.
    if (action == QLatin1String("step_replay.get_last_acceptance"))
        return TirvelActionResult::success(action, QStringLiteral("Last step replay acceptance retrieved."),
                                           lastReportData(m_commandManager->getLastStepReplayAcceptance()))
            .toVariantMap();
    if (action == QLatin1String("step_replay.get_last_acceptance_batch"))
        return TirvelActionResult::success(action, QStringLiteral("Last step replay batch acceptance retrieved."),
                                           lastReportData(m_commandManager->getLastStepReplayAcceptanceBatch()))
            .toVariantMap();
    if (action == QLatin1String("step_replay.export_script"))
        return runStepReplayExportScript(action, args);
    if (action == QLatin1String("step_replay.run_acceptance"))
        return runStepReplayAcceptance(action, args);
    if (action == QLatin1String("step_replay.run_acceptance_batch"))
        return runStepReplayAcceptanceBatch(action, args);
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"),
                         QStringLiteral("Step replay action is not implemented."));
}

QVariantMap TirvelAutomationService::executeScriptAction(const QString& action, const QVariantMap& args)
{
    if (action == QLatin1String("script.list_examples")) {
        // One row per registry entry, in registry order. An empty registry gives an empty
        // "examples" list, which is still a success.
        QVariantList rows;
        for (const ExampleModelEntry& entry : exampleModelRegistry())
            rows.append(exampleListingRow(entry));
        return TirvelActionResult::success(action, QStringLiteral("Example scripts listed."),
                                           QVariantMap{{QStringLiteral("examples"), rows}})
            .toVariantMap();
    }
    // Both runs are handed on with their arguments; only the listing is built here.
    if (action == QLatin1String("script.run_file"))
        return runScriptFileAction(action, args);
    if (action == QLatin1String("script.run_example"))
        return runExampleScriptAction(action, args);
    // Any other "script." name lands here rather than in a handler.
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("Script action is not implemented."));
}
