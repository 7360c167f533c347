/*
 * Runs the collision engine over the command's shapes and turns its results and figures into the
 * variant map that GetResult returns, plus one summary message. Execute runs the engine once with
 * the stored configuration. When that run reports kernel failures with strict mode off, it runs
 * once more in strict mode and keeps whichever run failed no more often. RowOf turns each engine
 * result into one row and names its parts from the optional name list.
 */
#include "CollisionCheckCommand.h"

#include "CommandMessages.h"
#include "InterferenceChecker.h"

#include <QVariantList>

using namespace ovra_commands;

namespace {

QString Tr(const char* text)
{
    return ovra_commands::Tr("CollisionCheckCommand", text);
}

// Names are added only for indices inside the name list; a shorter list or a negative index leaves
// nameA or nameB out of the row.
QVariantMap RowOf(const OvraCollisionResult& result, const QStringList& names)
{
    QVariantMap row;
    row.insert(QStringLiteral("firstIndex"), result.firstIndex);
    row.insert(QStringLiteral("secondIndex"), result.secondIndex);
    row.insert(QStringLiteral("state"), QString::fromUtf8(result.stateString()));
    row.insert(QStringLiteral("minDistance"), result.minDistance);
    row.insert(QStringLiteral("overlapVolume"), result.overlapVolume);
    row.insert(QStringLiteral("hasCollision"), result.hasCollision());
    row.insert(QStringLiteral("hasIntersection"), result.hasIntersection());
    if (result.firstIndex >= 0 && result.firstIndex < names.size())
        row.insert(QStringLiteral("nameA"), names.at(result.firstIndex));
    if (result.secondIndex >= 0 && result.secondIndex < names.size())
        row.insert(QStringLiteral("nameB"), names.at(result.secondIndex));
    return row;
}

} // namespace

CollisionCheckCommand::CollisionCheckCommand()
{
    // A check changes nothing that an undo could take back.
    SetUndoable(false);
}

bool CollisionCheckCommand::CanExecute()
{
    if (m_shapes.size() < 2) {
        // Status 7 for fewer than two shapes, 2 for any null shape, as the header lists.
        SetStatusCode(7);
        return false;
    }
    for (const TopoDS_Shape& shape : m_shapes) {
        if (shape.IsNull()) {
            SetStatusCode(2);
            return false;
        }
    }
    return true;
}

std::vector<OvraCollisionResult> CollisionCheckCommand::RunEngine(const OvraCollisionConfig& config,
                                                                  OvraCollisionMetrics* metrics)
{
    // An empty progress object: the run reports no progress to anyone.
    const InterferenceChecker::CollisionProgress noProgress;
    return InterferenceChecker::FindCollisionsDetailed(m_shapes, config, noProgress, metrics);
}

void CollisionCheckCommand::Execute()
{
    OvraCollisionMetrics metrics;
    std::vector<OvraCollisionResult> results = RunEngine(m_config, &metrics);

    bool fallbackApplied = false;
    // The retry happens only when strict mode was off and the first run had kernel failures.
    if (!m_config.strictMode && metrics.kernelFailures > 0) {
        OvraCollisionConfig strict = m_config;
        strict.strictMode = true;
        OvraCollisionMetrics strictMetrics;
        std::vector<OvraCollisionResult> strictResults = RunEngine(strict, &strictMetrics);
        // A tie goes to the strict run: 3 failures first and 3 strict take the strict results,
        // while 4 strict keeps the first run and its metrics.
        if (strictMetrics.kernelFailures <= metrics.kernelFailures) {
            results = std::move(strictResults);
            metrics = strictMetrics;
            metrics.strictFallbackTriggered = true;
            fallbackApplied = true;
        }
    }

    QVariantList rows;
    rows.reserve(static_cast<int>(results.size()));
    for (const OvraCollisionResult& result : results)
        rows.append(RowOf(result, m_shapeNames));

    m_result.clear();
    m_result.insert(QStringLiteral("ok"), true);
    m_result.insert(QStringLiteral("collisionCount"), static_cast<int>(rows.size()));
    // Every engine result becomes one row, so any row at all counts as a collision here.
    m_result.insert(QStringLiteral("hasCollision"), !rows.isEmpty());
    m_result.insert(QStringLiteral("partCount"), metrics.partCount);
    m_result.insert(QStringLiteral("candidatePairs"), metrics.candidatePairs);
    m_result.insert(QStringLiteral("evaluatedPairs"), metrics.evaluatedPairs);
    m_result.insert(QStringLiteral("kernelFailures"), metrics.kernelFailures);
    m_result.insert(QStringLiteral("strictFallbackTriggered"), metrics.strictFallbackTriggered);
    m_result.insert(QStringLiteral("timedOut"), metrics.timedOut);
    m_result.insert(QStringLiteral("seconds"), metrics.seconds);
    m_result.insert(QStringLiteral("results"), rows);

    // The time shows two decimals, e.g. 1.234 s gives "1.23".
    QString text = Tr("Collision check finished. Collisions: %1, Time: %2s, Pairs evaluated: %3/%4")
                       .arg(rows.size())
                       .arg(metrics.seconds, 0, 'f', 2)
                       .arg(metrics.evaluatedPairs)
                       .arg(metrics.candidatePairs);
    if (fallbackApplied)
        text += Tr(" [auto strict fallback applied]");
    if (metrics.timedOut)
        text += Tr(" [timed out, results partial]");
    Output(0, text);

    SetStatusCode(0);
}
