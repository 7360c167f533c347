#pragma once
// Whether a constraint with a face on each shape holds now, judged with the motion the solver
// would apply to the moved face: the constraint holds when that motion is the identity.

#include "AssemblyMvpStore.h"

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

} // namespace assembly_mvp
