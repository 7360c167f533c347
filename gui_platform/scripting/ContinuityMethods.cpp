// How smoothly named faces meet: the junction of two faces and every junction inside one shape.
// Read-only; the measuring is the modelling core's.

#include "PythonCommandManager.h"

#include "AdvancedSurfaceOp.h"
#include "BlendSurfaceCommand.h"
#include "SurfaceQualityAnalyzer.h"

namespace {

// Flattens the metrics into the keys a script reads, with the level sent as an int so the map
// holds only plain variant values.
QVariantMap continuityToVariantMap(const SurfaceContinuityMetrics& metrics)
{
    return QVariantMap{{QStringLiteral("ok"), metrics.ok},
                       {QStringLiteral("hasSharedBoundary"), metrics.hasSharedBoundary},
                       {QStringLiteral("maxNormalAngleDeg"), metrics.maxNormalAngleDeg},
                       {QStringLiteral("maxCurvatureDelta"), metrics.maxCurvatureDelta},
                       {QStringLiteral("level"), int(metrics.level)}};
}

} // namespace

QVariantMap PythonCommandManager::evaluateFaceContinuity(QString faceAName, QString faceBName, double tolerance) const
{
    // Seeded with ok false and both names, so every early return still names the pair and reports
    // failure.
    QVariantMap report{{QStringLiteral("ok"), false},
                       {QStringLiteral("faceA"), faceAName},
                       {QStringLiteral("faceB"), faceBName}};
    if (faceAName.isEmpty() || faceBName.isEmpty()) {
        report.insert(QStringLiteral("error"), QStringLiteral("face names are empty"));
        return report;
    }
    const TopoDS_Shape shapeA = getShapeByName(faceAName);
    const TopoDS_Shape shapeB = getShapeByName(faceBName);
    if (shapeA.IsNull() || shapeB.IsNull()) {
        report.insert(QStringLiteral("error"), QStringLiteral("face shape not found"));
        return report;
    }
    // Only the first face of each named shape is measured; a shape with several faces is judged by
    // that one alone, and one that gives a null face fails here.
    const TopoDS_Face faceA = GetFirstFace(shapeA);
    const TopoDS_Face faceB = GetFirstFace(shapeB);
    if (faceA.IsNull() || faceB.IsNull()) {
        report.insert(QStringLiteral("error"), QStringLiteral("input is not face-like"));
        return report;
    }
    const QVariantMap metrics =
        continuityToVariantMap(AdvancedSurfaceOp::EvaluateFaceContinuity(faceA, faceB, tolerance));
    // The metric keys are copied over the seed, so the metrics' own "ok" replaces the seeded false
    // while faceA and faceB stay.
    for (auto it = metrics.constBegin(); it != metrics.constEnd(); ++it)
        report.insert(it.key(), it.value());
    return report;
}

QVariantList PythonCommandManager::evaluateShapeAdjacencyContinuity(QString shapeName, double tolerance) const
{
    QVariantList maps;
    // An empty name or an unknown shape gives the same empty list as a shape with no measured
    // junctions, so a script cannot tell these apart.
    if (shapeName.isEmpty())
        return maps;
    const TopoDS_Shape shape = getShapeByName(shapeName);
    if (shape.IsNull())
        return maps;
    const std::vector<SurfaceContinuityMetrics> records =
        SurfaceQualityAnalyzer::EvaluateAdjacencyContinuity(shape, tolerance);
    // One map per record, in the order the analyzer returns them.
    maps.reserve(static_cast<qsizetype>(records.size()));
    for (const SurfaceContinuityMetrics& record : records)
        maps.append(continuityToVariantMap(record));
    return maps;
}
