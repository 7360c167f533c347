#pragma once
// The three steps that rebuild one face (define its surface, define its trim loops, build the
// trimmed face), shared by the shell and solid plans.

#include "StepReplayPlan.h"

#include <cstdint>

namespace ovra_step_replay {

// Appends the triple for face `faceId` with ids n, n + 1, n + 2 (n = the plan's step count
// plus one), without tags; returns the id of its "build_trimmed_face" step.
std::uint64_t AppendFaceTriple(Ovra::ReplayPlan& plan, std::uint64_t faceId);

} // namespace ovra_step_replay
