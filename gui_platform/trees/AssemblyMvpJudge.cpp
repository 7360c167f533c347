#include "AssemblyMvpJudge.h"

#include "AssemblyGeometryHelper.h"

#include <Standard_Failure.hxx>
#include <gp_Quaternion.hxx>
#include <gp_Vec.hxx>

#include <cmath>

namespace assembly_mvp {

namespace {

constexpr double kLengthTolerance = 1e-4;
constexpr double kAngleTolerance = 1e-4;

bool IsIdentity(const gp_Trsf& motion)
{
    if (motion.TranslationPart().Modulus() > kLengthTolerance)
        return false;
    if (std::abs(motion.ScaleFactor() - 1.0) > kLengthTolerance)
        return false;
    const double angle = motion.GetRotation().GetRotationAngle();
    return std::abs(angle) <= kAngleTolerance;
}

} // namespace

FaceJudgement JudgeByFaces(const AssemblyMvpConstraint& record)
{
    if (record.refGeomA.empty() || record.refGeomB.empty())
        return FaceJudgement::NotJudged;
    try {
        gp_Trsf motion;
        bool computed = false;
        switch (record.type) {
        case AssemblyMvpCoincident:
            computed = AssemblyGeometryHelper::ComputeCoincidentTransform(record.refGeomA, record.refGeomB, motion);
            break;
        case AssemblyMvpConcentric:
            computed = AssemblyGeometryHelper::ComputeConcentricTransform(record.refGeomA, record.refGeomB, motion);
            break;
        case AssemblyMvpAngle:
            computed =
                AssemblyGeometryHelper::ComputeAngleTransform(record.refGeomA, record.refGeomB, record.value, motion);
            break;
        case AssemblyMvpParallel:
            computed = AssemblyGeometryHelper::ComputeParallelTransform(record.refGeomA, record.refGeomB, motion);
            break;
        case AssemblyMvpDistance: {
            gp_Vec move;
            computed =
                AssemblyGeometryHelper::ComputeDistanceTranslation(record.refGeomA, record.refGeomB, record.value, move);
            if (computed)
                return move.Magnitude() <= kLengthTolerance ? FaceJudgement::Satisfied : FaceJudgement::Unsatisfied;
            break;
        }
        default:
            return FaceJudgement::NotJudged;
        }
        // Coincident, Concentric and Distance then fall back to the shapes' centres, as the
        // solver does; Angle and Parallel cannot be solved at all.
        if (!computed)
            return record.type == AssemblyMvpAngle || record.type == AssemblyMvpParallel ? FaceJudgement::Unsatisfied
                                                                                        : FaceJudgement::NotJudged;
        return IsIdentity(motion) ? FaceJudgement::Satisfied : FaceJudgement::Unsatisfied;
    } catch (const Standard_Failure&) {
        return record.type == AssemblyMvpAngle || record.type == AssemblyMvpParallel ? FaceJudgement::Unsatisfied
                                                                                    : FaceJudgement::NotJudged;
    }
}

} // namespace assembly_mvp
