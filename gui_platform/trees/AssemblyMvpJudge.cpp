/*
 * Judges whether a constraint already holds by asking the geometry helper for the motion that
 * would satisfy it between its two face references, then testing whether that motion is
 * effectively no motion at all. JudgeByFaces returns NotJudged when a face reference is missing or
 * the type has no face-based check, so callers can fall back to comparing centres. BoxCentre and
 * DiffersAcrossAxis are stateless helpers that the selection and solve code use for those
 * centre-based comparisons.
 */
#include "AssemblyMvpJudge.h"

#include "AssemblyGeometryHelper.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <gp_Quaternion.hxx>
#include <gp_Vec.hxx>

#include <cmath>

namespace assembly_mvp {

namespace {

// Translation and scale tolerance in model units; a motion whose translation is shorter than this
// counts as none.
constexpr double kLengthTolerance = 1e-4;
constexpr double kAngleTolerance = 1e-4;

// A motion counts as identity only when its translation length, its scale's distance from 1 and
// its rotation angle are all within tolerance. For example, a pure translation of (0, 0, 5e-5) has
// modulus 5e-5 ≤ 1e-4 and passes.
bool IsIdentity(const gp_Trsf& motion)
{
    if (motion.TranslationPart().Modulus() > kLengthTolerance)
        return false;
    if (std::abs(motion.ScaleFactor() - 1.0) > kLengthTolerance)
        return false;
    // The rotation angle is in radians, so the 1e-4 tolerance is about 0.0057 degrees.
    const double angle = motion.GetRotation().GetRotationAngle();
    return std::abs(angle) <= kAngleTolerance;
}

} // namespace

FaceJudgement JudgeByFaces(const AssemblyMvpConstraint& record)
{
    // Whole-shape picks carry no face reference, so such records cannot be judged here.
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
        // Distance yields a translation vector rather than a transform, so it is judged by that
        // vector's length and never reaches IsIdentity.
        case AssemblyMvpDistance: {
            gp_Vec move;
            computed =
                AssemblyGeometryHelper::ComputeDistanceTranslation(record.refGeomA, record.refGeomB, record.value, move);
            if (computed)
                return move.Magnitude() <= kLengthTolerance ? FaceJudgement::Satisfied : FaceJudgement::Unsatisfied;
            break;
        }
        // Fix and any other type not listed above get no face-based judgement.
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

// Uses the triangulation-aware bounding box. Returns false on a kernel exception or a void box,
// leaving the outputs untouched. size may be null. Example: an x range from 2 to 6 gives a centre
// of 4 and a size of 4.
bool BoxCentre(const TopoDS_Shape& shape, double centre[3], double size[3])
{
    Bnd_Box box;
    try {
        BRepBndLib::Add(shape, box, true);
    } catch (const Standard_Failure&) {
        return false;
    }
    if (box.IsVoid())
        return false;
    double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    centre[0] = (xmin + xmax) / 2.0;
    centre[1] = (ymin + ymax) / 2.0;
    centre[2] = (zmin + zmax) / 2.0;
    if (size) {
        size[0] = xmax - xmin;
        size[1] = ymax - ymin;
        size[2] = zmax - zmin;
    }
    return true;
}

// Compares only the two coordinates across the axis and ignores the one along it: 1 means Y, 2
// means Z, and any other value means X. Example: with axis 2, (0,0,0) and (0,0,10) do not differ.
bool DiffersAcrossAxis(const double a[3], const double b[3], int axis, double tolerance)
{
    const double dx = std::abs(a[0] - b[0]);
    const double dy = std::abs(a[1] - b[1]);
    const double dz = std::abs(a[2] - b[2]);
    if (axis == 1)
        return dx > tolerance || dz > tolerance;
    if (axis == 2)
        return dx > tolerance || dy > tolerance;
    return dy > tolerance || dz > tolerance;
}

} // namespace assembly_mvp
