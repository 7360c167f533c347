// The validation report: what cannot be solved as it stands, what does not hold now, and pairs
// of shapes that carry more than one constraint. It changes nothing.
#include "AssemblyMvpStore.h"

#include "AssemblyMvpJudge.h"

#include <cmath>
#include <map>

namespace {

// The tolerance is in model units for comparisons of box centres. It is also the margin passed to
// DiffersAcrossAxis for Concentric.
constexpr double kValidationTolerance = 1e-4;

// The Euclidean distance between bounding-box centres: centres (0,0,0) and (3,4,0) give 5.
double Distance(const AssemblyMvpResolvedShape& a, const AssemblyMvpResolvedShape& b)
{
    return std::sqrt((a.centerX - b.centerX) * (a.centerX - b.centerX) +
                     (a.centerY - b.centerY) * (a.centerY - b.centerY) +
                     (a.centerZ - b.centerZ) * (a.centerZ - b.centerZ));
}

} // namespace

QString AssemblyMvpStore::ValidateConstraints()
{
    QStringList lines;
    // Keys put the two names in sorted order, so "A <-> B" and "B <-> A" count as one pair. The
    // map also makes the duplicate warnings come out sorted.
    std::map<QString, int> pairs;
    for (const AssemblyMvpConstraint& record : m_constraints) {
        // Disabled records are neither checked nor counted toward a pair.
        if (!record.enabled)
            continue;
        const QString id = QString::fromStdString(record.id);
        const QString nameA = QString::fromStdString(record.shapeA);
        const QString nameB = QString::fromStdString(record.shapeB);
        // The pair is counted before the checks below, so a record that later fails to resolve
        // still adds to the duplicate count.
        if (record.type != AssemblyMvpFix) {
            const bool aFirst = nameA < nameB;
            ++pairs[(aFirst ? nameA : nameB) + QStringLiteral(" <-> ") + (aFirst ? nameB : nameA)];
        }
        // Each `continue` means a record reports at most one structural issue; its satisfaction is
        // then not judged.
        if (record.shapeA.empty()) {
            lines << tr("[Issue] %1 has empty Shape A.").arg(id);
            continue;
        }
        if (record.type != AssemblyMvpFix && record.shapeB.empty()) {
            lines << tr("[Issue] %1 has empty Shape B.").arg(id);
            continue;
        }
        AssemblyMvpResolvedShape a;
        if (!ResolveShapeByName(record.shapeA, a)) {
            lines << tr("[Issue] %1 cannot resolve %2.").arg(id, nameA);
            continue;
        }
        // A Fix only needs shape A to exist; it gets no satisfaction check.
        if (record.type == AssemblyMvpFix)
            continue;
        AssemblyMvpResolvedShape b;
        if (!ResolveShapeByName(record.shapeB, b)) {
            lines << tr("[Issue] %1 cannot resolve %2.").arg(id, nameB);
            continue;
        }
        // A negative distance is reported, but the record still goes on to the satisfaction check
        // below.
        if (record.type == AssemblyMvpDistance && record.value < 0.0)
            lines << tr("[Issue] %1 has negative distance.").arg(id);
        const bool facePair = record.type == AssemblyMvpAngle || record.type == AssemblyMvpParallel;
        if (facePair && (record.refGeomA.empty() || record.refGeomB.empty()))
            lines << tr("[Warn] %1 has no face references (refGeom) \u2014 constraint will not be solvable.").arg(id);

        // Faces on both sides are judged as the solver would mate them; box centres would
        // flag every correct face contact.
        bool unsatisfied = false;
        // A face judgement, when made, takes precedence over centres. Angle and Parallel have no
        // centre fallback, so when they are not judged they are never flagged as unsatisfied.
        const assembly_mvp::FaceJudgement judgement = assembly_mvp::JudgeByFaces(record);
        if (judgement != assembly_mvp::FaceJudgement::NotJudged) {
            unsatisfied = judgement == assembly_mvp::FaceJudgement::Unsatisfied;
        } else if (record.type == AssemblyMvpCoincident) {
            unsatisfied = Distance(a, b) > kValidationTolerance;
        } else if (record.type == AssemblyMvpConcentric) {
            const double ca[3] = {a.centerX, a.centerY, a.centerZ};
            const double cb[3] = {b.centerX, b.centerY, b.centerZ};
            unsatisfied = assembly_mvp::DiffersAcrossAxis(ca, cb, record.axisHint, kValidationTolerance);
        } else if (record.type == AssemblyMvpDistance) {
            // With centres 5 apart, a value of 5.00005 passes (off by 5e-5), while 5.001 is
            // flagged.
            unsatisfied = std::abs(Distance(a, b) - record.value) > kValidationTolerance;
        }
        if (unsatisfied)
            lines << tr("[Warn] %1 is currently unsatisfied.").arg(id);
    }
    for (const auto& pair : pairs) {
        // A pair warns when two or more enabled non-Fix constraints join the same two names.
        if (pair.second >= 2)
            lines << tr("[Warn] Multiple active constraints exist on pair %1 (%2).").arg(pair.first, QString::number(pair.second));
    }
    if (lines.isEmpty())
        return tr("Assembly MVP validation: no issues found.");
    // The count in the heading covers every issue, warning and pair line gathered above.
    lines.prepend(tr("Assembly MVP validation found %1 issues/warnings.").arg(lines.size()));
    return lines.join(QLatin1Char('\n'));
}
