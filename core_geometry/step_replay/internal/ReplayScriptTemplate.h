#pragma once
// The body of the generated replay script, after its nine header lines: the functions that
// replay the bundle's plan through the scripting object, and the runner.

namespace ovra_step_replay {

extern const char* const ReplayScriptBody;

} // namespace ovra_step_replay
