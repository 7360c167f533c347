#pragma once
// Runs an indexed task over worker threads in contiguous chunks, joined before return.

#include <cstddef>
#include <functional>

namespace brelm_internal {

// With fewer than two workers or items the task runs in order on the calling thread as
// worker 0; otherwise chunk c of ceil(n / workers) indices runs on its own thread as worker c.
// A thread that cannot be started has its chunk run on the calling thread instead.
void runParallel(std::size_t count, int workers, const std::function<void(std::size_t, int)>& task);

} // namespace brelm_internal
