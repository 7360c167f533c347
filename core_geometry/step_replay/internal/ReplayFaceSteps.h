#pragma once
// The steps that rebuild one face (define its surface, define its trim loops, build the
// trimmed face) and one shell (its faces, then their sewing), shared by the shell and solid
// plans.

#include "StepReplayIR.h"
#include "StepReplayPlan.h"

#include <cstdint>

namespace ovra_step_replay {

// Appends the triple for face `faceId` with ids n, n + 1, n + 2 (n = the plan's step count
// plus one), without tags; returns the id of its "build_trimmed_face" step.
std::uint64_t AppendFaceTriple(Ovra::ReplayPlan& plan, std::uint64_t faceId);

// Appends a triple for every face listing of the shell, then "sew_shell" waiting for their
// built faces, without tags; returns the sewing step.
Ovra::ReplayPlanStep& AppendShellSteps(Ovra::ReplayPlan& plan, const Ovra::ReplayIRShell& shell);

} // namespace ovra_step_replay
