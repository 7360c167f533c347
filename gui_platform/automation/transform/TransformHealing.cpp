// The transform bodies of the seam healing: each sews the named surface shapes through the
// service's scripting object, which answers a report instead of a name. The action succeeds by
// the report's "ok", hands the whole report on and echoes its own arguments over it; a failed
// report is dropped, only the scripting object's last error detail reaching the caller.
#include "TransformCurveSurfaceEditReadings.h"
#include "TransformFrame.h"

#include "PythonCommandManager.h"

namespace {

QVariantMap healSeams(TransformCall& call)
{
    TransformReadings::SeamHealing healing;
    QString refusal;
    TransformReadings::readSeamHealing(call.action(), call.args(), healing, refusal);
    if (!refusal.isEmpty())
        return call.failure(QStringLiteral("INVALID_ARGUMENT"), refusal);

    QVariantMap report;
    if (!healing.retrying)
        report = call.cad().healSurfaceSeams(healing.name, healing.shapes, healing.tolerance, healing.strictValidation,
                                             healing.continuityTolerance);
    else if (!healing.workflow)
        report = call.cad().healSurfaceSeamsEx(healing.name, healing.shapes, healing.tolerance,
                                               healing.strictValidation, healing.continuityTolerance, healing.g1Ratio,
                                               healing.g2Ratio, healing.retryOnFail, healing.retryToleranceScale,
                                               healing.maxRetries, healing.autoReparameterizeOnFail,
                                               healing.reparameterizeScale);
    else
        report = call.cad().autoHealSurfaceWorkflow(
            healing.name, healing.shapes, healing.tolerance, healing.strictValidation, healing.continuityTolerance,
            healing.g1Ratio, healing.g2Ratio, healing.retryOnFail, healing.retryToleranceScale, healing.maxRetries,
            healing.autoReparameterizeOnFail, healing.reparameterizeScale);
    if (!report.value(QStringLiteral("ok")).toBool())
        return call.failure(QStringLiteral("SCRIPT_EXECUTION_FAILED"), healing.operation + QStringLiteral(" failed."));

    // The echoes replace report entries of the same name: the top-level "tolerance" is the one
    // asked for, the passing attempt's stays in its "attempts" entry.
    QVariantMap data = report;
    data.insert(QStringLiteral("shapes"), healing.shapes);
    data.insert(QStringLiteral("tolerance"), healing.tolerance);
    data.insert(QStringLiteral("strict_validation"), healing.strictValidation);
    data.insert(QStringLiteral("continuity_tolerance"), healing.continuityTolerance);
    if (healing.retrying) {
        data.insert(healing.workflow ? QStringLiteral("target_g1_ratio") : QStringLiteral("min_g1_ratio"),
                    healing.g1Ratio);
        data.insert(healing.workflow ? QStringLiteral("target_g2_ratio") : QStringLiteral("min_g2_ratio"),
                    healing.g2Ratio);
        data.insert(QStringLiteral("retry_on_fail"), healing.retryOnFail);
        data.insert(QStringLiteral("retry_tolerance_scale"), healing.retryToleranceScale);
        data.insert(QStringLiteral("max_retries"), healing.maxRetries);
        data.insert(QStringLiteral("auto_reparameterize_on_fail"), healing.autoReparameterizeOnFail);
        data.insert(QStringLiteral("reparameterize_scale"), healing.reparameterizeScale);
    }
    return call.success(healing.operation + QStringLiteral(" completed."), data);
}

} // namespace

const TransformBodyTable& transformHealingBodies()
{
    static const TransformBodyTable table{
        {"geometry.transform.heal_surface_seams", &healSeams},
        {"geometry.transform.heal_surface_seams_ex", &healSeams},
        {"geometry.transform.auto_heal_surface_workflow", &healSeams},
    };
    return table;
}
