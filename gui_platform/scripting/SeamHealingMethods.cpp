// Joining separate surface shapes along their common boundaries and judging the sewn result:
// a sequence of sewing attempts at growing tolerances, each inspected for topology and for the
// continuity across the edges its faces share, with optional reparameterisation between
// attempts. The sewing, inspection and reparameterisation are the object's own slots.

#include "PythonCommandManager.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

// The sewing and reparameterising slots are called by name, the way scripts reach them.
QString sewByName(PythonCommandManager* manager, const QString& name, const QStringList& shapes, double tolerance,
                  bool strictValidation)
{
    QString result;
    // invokeMethod returns false when no slot matches this name and signature, and that is turned
    // into an empty name, which the caller records as a failed sew.
    if (!QMetaObject::invokeMethod(manager, "sewShapes", Qt::DirectConnection, Q_RETURN_ARG(QString, result),
                                   Q_ARG(QString, name), Q_ARG(QStringList, shapes), Q_ARG(double, tolerance),
                                   Q_ARG(bool, strictValidation)))
        return QString();
    return result;
}

bool reparameterizeByName(PythonCommandManager* manager, const QString& faceName, double scale)
{
    bool result = false;
    // The same pair (0.0, scale) is passed twice; the slot decides what the four numbers mean. A
    // failed call counts as not reparameterised.
    if (!QMetaObject::invokeMethod(manager, "reparameterizeNurbsSurface", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, result), Q_ARG(QString, faceName), Q_ARG(double, 0.0),
                                   Q_ARG(double, scale), Q_ARG(double, 0.0), Q_ARG(double, scale)))
        return false;
    return result;
}

double ratioOrZero(const QVariantMap& summary, const char* key)
{
    // A missing or non-numeric key reads as 0.0, which fails any positive threshold.
    return summary.value(QLatin1String(key), 0.0).toDouble();
}

} // namespace

// Pairs without a true "ok" count as invalid; level 2 or higher counts as G2, level 1 as G1 and
// anything else as G0. Both ratios divide by all pairs, invalid ones included, so invalid pairs
// lower both. Example: 4 pairs, one invalid, levels 2, 1 and 0 give g1OrBetter 2/4 = 0.5 and g2
// 1/4 = 0.25.
QVariantMap PythonCommandManager::continuitySummaryToVariantMap(const QVariantList& pairs)
{
    int g0 = 0;
    int g1 = 0;
    int g2 = 0;
    int invalid = 0;
    for (const QVariant& element : pairs) {
        const QVariantMap pair = element.toMap();
        if (!pair.value(QStringLiteral("ok"), false).toBool()) {
            ++invalid;
            continue;
        }
        const int level = pair.value(QStringLiteral("level"), 0).toInt();
        if (level >= 2)
            ++g2;
        else if (level == 1)
            ++g1;
        else
            ++g0;
    }
    const int pairCount = static_cast<int>(pairs.size());
    // With no adjacent pairs both ratios are 1.0, so a result with no shared edges passes any
    // continuity threshold.
    const double g1OrBetter = pairCount == 0 ? 1.0 : double(g1 + g2) / double(pairCount);
    const double g2Ratio = pairCount == 0 ? 1.0 : double(g2) / double(pairCount);
    return QVariantMap{{QStringLiteral("g0Count"), g0},          {QStringLiteral("g1Count"), g1},
                       {QStringLiteral("g2Count"), g2},          {QStringLiteral("invalidCount"), invalid},
                       {QStringLiteral("pairCount"), pairCount}, {QStringLiteral("g1OrBetterRatio"), g1OrBetter},
                       {QStringLiteral("g2Ratio"), g2Ratio}};
}

QVariantMap PythonCommandManager::healSurfaceSeams(QString name, QStringList shapes, double tolerance,
                                                   bool strictValidation, double continuityTolerance)
{
    // With retryOnFail false, only one attempt runs and no reparameterisation happens; the 5.0 and
    // 1.1 matter only through the Ex form. Zero thresholds make any sewn, topologically valid
    // result pass.
    return healSurfaceSeamsEx(name, shapes, tolerance, strictValidation, continuityTolerance, 0.0, 0.0, false, 5.0, 0,
                              false, 1.1);
}

QVariantMap PythonCommandManager::healSurfaceSeamsEx(QString name, QStringList shapes, double tolerance,
                                                     bool strictValidation, double continuityTolerance,
                                                     double minG1Ratio, double minG2Ratio, bool retryOnFail,
                                                     double retryToleranceScale, int maxRetries,
                                                     bool autoReparameterizeOnFail, double reparameterizeScale)
{
    const qint64 inputCount = shapes.size();
    QVariantMap report{{QStringLiteral("ok"), false},
                       {QStringLiteral("inputCount"), inputCount},
                       {QStringLiteral("requestedName"), name}};
    // With fewer than two shapes the report has ok false and an error, but no attempts key.
    if (shapes.size() < 2) {
        report.insert(QStringLiteral("error"), QStringLiteral("need at least two shapes"));
        return report;
    }

    // Allows at most four attempts because maxRetries is clamped to 0..3. For example, maxRetries
    // 10 gives 1 + 3 = 4 attempts, and without retryOnFail there is only one.
    const int attemptsAllowed = retryOnFail ? 1 + std::clamp(maxRetries, 0, 3) : 1;
    // A scale of 1.0 or less would not grow anything, so it falls back to 5.0 for tolerance and
    // 1.1 for reparameterisation.
    const double toleranceScale = retryToleranceScale > 1.0 ? retryToleranceScale : 5.0;
    const double reparameterScale = reparameterizeScale > 1.0 ? reparameterizeScale : 1.1;
    // Thresholds are clamped to 0..1, the range the ratios can take.
    const double minG1 = std::clamp(minG1Ratio, 0.0, 1.0);
    const double minG2 = std::clamp(minG2Ratio, 0.0, 1.0);

    // Starts below any possible score (scores are 0..1), so the first sewn attempt always becomes
    // the best.
    double bestScore = -1.0;
    QVariantMap best;
    bool anySewn = false;
    bool passed = false;
    QVariantList attempts;
    for (int i = 0; i < attemptsAllowed; ++i) {
        // The tolerance grows geometrically: 0.01 with scale 5 gives 0.01, 0.05, 0.25 and 1.25 for
        // attempts 0 to 3.
        const double attemptTolerance = tolerance * std::pow(toleranceScale, i);
        // Retries get their own names, such as Part_retry_1, so each sewn result stays a distinct
        // shape. An empty name stays empty on every attempt.
        const QString attemptName = (i == 0 || name.isEmpty()) ? name : name + QStringLiteral("_retry_%1").arg(i);
        QVariantMap attempt{{QStringLiteral("attemptIndex"), i},
                            {QStringLiteral("tolerance"), attemptTolerance},
                            {QStringLiteral("name"), attemptName}};
        const QString sewn = sewByName(this, attemptName, shapes, attemptTolerance, strictValidation);
        // A failed sew is recorded and skips the reparameterisation step below, because of the
        // continue.
        if (sewn.isEmpty()) {
            attempt.insert(QStringLiteral("ok"), false);
            attempt.insert(QStringLiteral("error"), QStringLiteral("sew failed"));
            attempts.append(attempt);
            continue;
        }
        anySewn = true;
        const QVariantMap topology = shapeTopologyInfo(sewn);
        const QVariantList continuity = evaluateShapeAdjacencyContinuity(sewn, continuityTolerance);
        const QVariantMap summary = continuitySummaryToVariantMap(continuity);
        // Topology passes only when it is valid and yields at least one shell or solid.
        const bool topologyPass = topology.value(QStringLiteral("valid"), false).toBool() &&
                                  (topology.value(QStringLiteral("shellCount"), 0).toInt() > 0 ||
                                   topology.value(QStringLiteral("solidCount"), 0).toInt() > 0);
        const double g1OrBetter = ratioOrZero(summary, "g1OrBetterRatio");
        const double g2Ratio = ratioOrZero(summary, "g2Ratio");
        const bool qualityPass = g1OrBetter >= minG1 && g2Ratio >= minG2;
        attempt.insert(QStringLiteral("resultShape"), sewn);
        attempt.insert(QStringLiteral("topology"), topology);
        attempt.insert(QStringLiteral("continuity"), continuity);
        attempt.insert(QStringLiteral("continuitySummary"), summary);
        attempt.insert(QStringLiteral("topologyPass"), topologyPass);
        attempt.insert(QStringLiteral("qualityPass"), qualityPass);
        attempt.insert(QStringLiteral("ok"), topologyPass && qualityPass);
        attempts.append(attempt);

        // G1-or-better weighs 0.7 and G2 weighs 0.3. The comparison is strict, so on a tie the
        // earlier attempt stays best.
        const double score = 0.7 * g1OrBetter + 0.3 * g2Ratio;
        if (score > bestScore) {
            bestScore = score;
            best = attempt;
        }
        // The first attempt that passes both checks ends the loop, and its map becomes the report.
        if (topologyPass && qualityPass) {
            report = attempt;
            report.insert(QStringLiteral("ok"), true);
            passed = true;
            break;
        }
        // Reparameterises the original input shapes, not the sewn result, before the next attempt.
        // It is skipped after the last attempt, when no further sew would use it.
        if (autoReparameterizeOnFail && i + 1 < attemptsAllowed) {
            int tried = 0;
            int succeeded = 0;
            for (const QString& input : shapes) {
                ++tried;
                if (reparameterizeByName(this, input, reparameterScale))
                    ++succeeded;
            }
            // attempts.last() holds a copy of the map, so the map is changed and written back.
            QVariantMap last = attempts.last().toMap();
            last.insert(QStringLiteral("autoReparameterizeTried"), tried);
            last.insert(QStringLiteral("autoReparameterizeSuccess"), succeeded);
            attempts.last() = last;
        }
    }
    // When nothing passed, the report is the best-scoring sewn attempt with ok false. If no
    // attempt sewed at all, it is the initial report with an error.
    if (!passed) {
        if (anySewn) {
            report = best;
            report.insert(QStringLiteral("ok"), false);
        } else {
            report.insert(QStringLiteral("error"), QStringLiteral("all attempts failed"));
        }
    }
    // These keys are written last because the report may have been replaced by an attempt map,
    // which does not carry them.
    report.insert(QStringLiteral("attempts"), attempts);
    report.insert(QStringLiteral("requestedName"), name);
    report.insert(QStringLiteral("inputCount"), inputCount);
    report.insert(QStringLiteral("minG1Ratio"), minG1);
    report.insert(QStringLiteral("minG2Ratio"), minG2);
    return report;
}

QVariantMap PythonCommandManager::autoHealSurfaceWorkflow(QString name, QStringList shapes, double tolerance,
                                                          bool strictValidation, double continuityTolerance,
                                                          double targetG1Ratio, double targetG2Ratio, bool retryOnFail,
                                                          double retryToleranceScale, int maxRetries,
                                                          bool autoReparameterizeOnFail, double reparameterizeScale)
{
    QVariantMap report{{QStringLiteral("ok"), false},
                       {QStringLiteral("requestedName"), name},
                       {QStringLiteral("inputCount"), qint64(shapes.size())}};
    if (shapes.size() < 2) {
        report.insert(QStringLiteral("error"), QStringLiteral("need at least two shapes"));
        return report;
    }
    QVariantList diagnostics;
    // Each input is diagnosed on its own and before healing, so these entries describe the shapes
    // as they were before any reparameterisation during the retries.
    for (const QString& input : shapes) {
        const QVariantList continuity = evaluateShapeAdjacencyContinuity(input, continuityTolerance);
        diagnostics.append(
            QVariantMap{{QStringLiteral("shape"), input},
                        {QStringLiteral("topology"), shapeTopologyInfo(input)},
                        {QStringLiteral("continuity"), continuity},
                        {QStringLiteral("continuitySummary"), continuitySummaryToVariantMap(continuity)}});
    }
    report.insert(QStringLiteral("inputDiagnostics"), diagnostics);
    const QVariantMap heal =
        healSurfaceSeamsEx(name, shapes, tolerance, strictValidation, continuityTolerance, targetG1Ratio, targetG2Ratio,
                           retryOnFail, retryToleranceScale, maxRetries, autoReparameterizeOnFail, reparameterizeScale);
    report.insert(QStringLiteral("healReport"), heal);
    // ok and resultShape mirror the heal report. resultShape is an empty string when the heal
    // report has none, as when no attempt sewed.
    report.insert(QStringLiteral("ok"), heal.value(QStringLiteral("ok"), false).toBool());
    report.insert(QStringLiteral("resultShape"), heal.value(QStringLiteral("resultShape")).toString());
    return report;
}
