// The analysis actions: surface-quality analyses of faces and shapes through the scripting
// object, and the draft or thickness colouring of a shape in the viewer. They read the document
// and leave it as it is; only the colouring changes what the viewer shows.
#include "TirvelAutomationService.h"

#include "PythonCommandManager.h"
#include "TirvelActionResult.h"
#include "TirvelAnalysisParameters.h"

using AnalysisKind = TirvelAnalysis::Kind;

// Only the row of the action is checked before the refusal, because read returns an empty refusal
// both for an accepted call and for an action it does not know; p.row is the only thing that tells
// those two apart.
QVariantMap TirvelAutomationService::runAnalyze(const QString& action, const QVariantMap& args)
{
    TirvelAnalysis::Parameters p;
    // Resets p, looks up the row and fills only the keys that row uses, leaving every other field
    // at its default; a non-empty result is the refusal text to hand back as INVALID_ARGUMENT.
    const QString refusal = TirvelAnalysis::read(action, args, p);
    if (!p.row)
        return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("Analyze action is not implemented."));
    if (!refusal.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);

    const TirvelAnalysis::Row& row = *p.row;
    // Both texts come from the row. The adjacency row's failure text is empty, and this method
    // never uses it because that case has no failure branch.
    const QString failed = QLatin1String(row.failureMessage);
    const QString completed = QLatin1String(row.successMessage);
    PythonCommandManager& cad = *m_commandManager;

    QVariantMap report;
    // The seven map analyses only set report and break, so they share the "ok" check after the
    // switch; the adjacency and colouring cases build their own result and return from inside.
    switch (row.kind) {
    case AnalysisKind::FaceContinuity:
        report = cad.evaluateFaceContinuity(p.faceA, p.faceB, p.tolerance);
        break;
    case AnalysisKind::CurvatureMap:
        report = cad.analyzeFaceCurvatureMap(p.face, p.uSamples, p.vSamples);
        break;
    case AnalysisKind::ZebraMap:
        report = cad.analyzeFaceZebraMap(p.face, p.dirX, p.dirY, p.dirZ, p.uSamples, p.vSamples, p.stripeFrequency);
        break;
    case AnalysisKind::Draft:
        report = cad.analyzeDraft(p.shape, p.dirX, p.dirY, p.dirZ, p.angleToleranceDeg, p.uSamples, p.vSamples,
                                  p.maxHotspots);
        break;
    case AnalysisKind::MinRadius:
        report = cad.analyzeMinRadius(p.shape, p.sampleDensity, p.maxHotspots);
        break;
    case AnalysisKind::Thickness:
        report = cad.analyzeThickness(p.shape, p.sampleDensity, p.maxHotspots);
        break;
    case AnalysisKind::EnvironmentReflection:
        report = cad.analyzeEnvironmentReflection(p.shape, p.dirX, p.dirY, p.dirZ, p.uSamples, p.vSamples,
                                                  p.checkerboardGridSize);
        break;
    case AnalysisKind::AdjacencyContinuity: {
        // A list, never a failure: no such shape, or no adjacent faces, is an empty list.
        const QVariantList samples = cad.evaluateShapeAdjacencyContinuity(p.shape, p.tolerance);
        QVariantMap data;
        // The row's analysis type goes into the result, for example "shape_adjacency_continuity",
        // next to the echoed shape and tolerance.
        data.insert(QStringLiteral("analysis_type"), QString::fromLatin1(row.analysisType));
        data.insert(QStringLiteral("shape"), p.shape);
        data.insert(QStringLiteral("tolerance"), p.tolerance);
        data.insert(QStringLiteral("samples"), samples);
        // The count is the length of the samples list, so an empty list reports 0 and still
        // succeeds.
        data.insert(QStringLiteral("sample_count"), static_cast<qint64>(samples.size()));
        return TirvelActionResult::success(action, completed, data).toVariantMap();
    }
    case AnalysisKind::ApplyColoring: {
        // The colouring call only answers true or false, so the result is built here from the
        // parameters rather than from a report.
        if (!cad.applyAnalysisColoring(p.shape, p.analysisType, p.dirX, p.dirY, p.dirZ, p.uSamples, p.vSamples))
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"), failed);
        QVariantMap data;
        data.insert(QStringLiteral("shape"), p.shape);
        // This is the caller's analysis_type, not the row's, because the colouring rows carry no
        // analysis type of their own.
        data.insert(QStringLiteral("analysis_type"), p.analysisType);
        data.insert(QStringLiteral("dir_x"), p.dirX);
        data.insert(QStringLiteral("dir_y"), p.dirY);
        data.insert(QStringLiteral("dir_z"), p.dirZ);
        data.insert(QStringLiteral("u_samples"), p.uSamples);
        data.insert(QStringLiteral("v_samples"), p.vSamples);
        return TirvelActionResult::success(action, completed, data).toVariantMap();
    }
    case AnalysisKind::ClearColoring:
        // On success only the shape is echoed back; on failure the row's "Clear analysis coloring
        // failed." text is used.
        if (!cad.clearAnalysisColoring(p.shape))
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"), failed);
        return TirvelActionResult::success(action, completed, QVariantMap{{QStringLiteral("shape"), p.shape}})
            .toVariantMap();
    }

    // The map analyses: the method's own "error" text stays out of the failure.
    if (!report.value(QStringLiteral("ok")).toBool())
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"), failed);
    // QVariantMap::insert replaces an existing key, so the row's name, for example "zebra_map",
    // replaces any analysis_type the report already carried.
    report.insert(QStringLiteral("analysis_type"), QString::fromLatin1(row.analysisType));
    return TirvelActionResult::success(action, completed, report).toVariantMap();
}
