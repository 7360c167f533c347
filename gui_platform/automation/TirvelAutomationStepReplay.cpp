// The STEP replay runs: script export, acceptance of one file and of a batch. The handlers only
// shape arguments and results; the scripting object runs the acceptance (and keeps its report
// for "step_replay.get_last_acceptance"), the file object writes the replay script.
#include "TirvelAutomationService.h"

#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "TirvelActionResult.h"
#include "TirvelStepReplayParameters.h"

namespace {

// "accepted" as a flag, then the listed keys of the report; a key the report lacks (a run that
// stopped early) is still there, empty.
QVariantMap acceptanceData(const QVariantMap& report, std::initializer_list<const char*> keys)
{
    QVariantMap data{{QStringLiteral("accepted"), report.value(QStringLiteral("accepted")).toBool()}};
    for (const char* key : keys)
        data.insert(QLatin1String(key), report.value(QLatin1String(key)));
    return data;
}

} // namespace

QVariantMap TirvelAutomationService::runStepReplayExportScript(const QString& action, const QVariantMap& args)
{
    TirvelStepReplay::Parameters parameters;
    const QString refusal = TirvelStepReplay::read(action, args, parameters);
    if (!refusal.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);
    const QString written = m_fileManager->exportStepReplayScript(parameters.stepFilePath, parameters.outputPath,
                                                                  parameters.scope, parameters.entityId);
    if (written.isEmpty())
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Failed to export step replay script."));
    const QVariantMap data{
        {QStringLiteral("step_file_path"), parameters.stepFilePath},
        {QStringLiteral("output_path"), written},
        {QStringLiteral("scope"), parameters.scope},
        {QStringLiteral("entity_id"), QVariant::fromValue<qulonglong>(parameters.entityId)},
    };
    return TirvelActionResult::success(action, QStringLiteral("Step replay script exported."), data).toVariantMap();
}

QVariantMap TirvelAutomationService::runStepReplayAcceptance(const QString& action, const QVariantMap& args)
{
    TirvelStepReplay::Parameters parameters;
    const QString refusal = TirvelStepReplay::read(action, args, parameters);
    if (!refusal.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);
    // Every problem inside the run (no file, a scope other than a solid's, an ambiguous file, a
    // failed rebuild or comparison) comes back in the report as "accepted" false.
    const QVariantMap report =
        m_commandManager->runStepReplayAcceptance(parameters.stepFilePath, parameters.scope, parameters.entityId,
                                                  parameters.relativeTolerance, parameters.absoluteTolerance);
    if (report.isEmpty())
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Step replay acceptance returned empty report."));
    const QVariantMap data = acceptanceData(
        report, {"stepFilePath", "scope", "entityId", "failureReason", "solidCount", "shellCount", "faceCount",
                 "payloadShellCount", "payloadFaceCount", "sourceShapeName", "candidateShapeName", "equivalence"});
    return TirvelActionResult::success(action, QStringLiteral("Step replay acceptance completed."), data)
        .toVariantMap();
}

QVariantMap TirvelAutomationService::runStepReplayAcceptanceBatch(const QString& action, const QVariantMap& args)
{
    TirvelStepReplay::Parameters parameters;
    const QString refusal = TirvelStepReplay::read(action, args, parameters);
    if (!refusal.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);
    const QVariantMap report =
        m_commandManager->runStepReplayAcceptanceBatch(parameters.stepFilePaths, parameters.scope,
                                                       parameters.relativeTolerance, parameters.absoluteTolerance);
    if (report.isEmpty())
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                             QStringLiteral("Step replay batch acceptance returned empty report."));
    const QVariantMap data =
        acceptanceData(report, {"scope", "totalCount", "passedCount", "failedCount", "cases"});
    return TirvelActionResult::success(action, QStringLiteral("Step replay batch acceptance completed."), data)
        .toVariantMap();
}
