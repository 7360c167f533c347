#pragma once
// Whether a constraint with a face on each shape holds now, judged with the motion the solver
// would apply to the moved face: the constraint holds when that motion is the identity.

#include "AssemblyMvpStore.h"

#include <TopoDS_Shape.hxx>

namespace assembly_mvp {

enum class FaceJudgement
{
    // A face reference is missing, or the faces give no motion for a type the solver then
    // solves by the shapes' centres.
    NotJudged,
    Satisfied,
    // The motion moves, or Angle or Parallel faces give no motion.
    Unsatisfied,
};

// Length tolerance 1e-4, angle tolerance 1e-4 rad.
FaceJudgement JudgeByFaces(const AssemblyMvpConstraint& record);

// The centre of the shape's axis-aligned bounding box (triangulation used where there is one);
// false for a void box or a kernel failure. The extents go to size when it is given.
bool BoxCentre(const TopoDS_Shape& shape, double centre[3], double size[3] = nullptr);

// Whether two centres differ by more than the tolerance across the concentric axis: for axis 1
// (Y) in X or Z, for axis 2 (Z) in X or Y, for any other value in Y or Z.
bool DiffersAcrossAxis(const double a[3], const double b[3], int axis, double tolerance);

} // namespace assembly_mvp
