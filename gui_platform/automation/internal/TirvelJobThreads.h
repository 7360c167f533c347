#pragma once
// How a job registry starts its worker threads. The default starts a detached std::thread;
// a test puts in a starter that throws, to see what a registry does when no thread can be had.

#include "ovra_gui_platform_export.h"

#include <functional>

namespace TirvelJobThreads {

// Runs `work` on a new thread and returns at once; throws when no thread can be started.
using Starter = std::function<void(std::function<void()> work)>;

// Replaces the process-wide starter; an empty one restores the default.
OVRA_GUI_PLATFORM_EXPORT void setStarterForTesting(Starter starter);

// Starts `work` through the current starter.
void start(std::function<void()> work);

} // namespace TirvelJobThreads
