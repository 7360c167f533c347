#pragma once
// The document side of the replay commands for their fuzz target: a fresh OCAF document per
// input in place of the application's, and the argument readers of the dispatcher, so that the
// commands and the codec can be built instrumented without the rest of the application.

#include <cstddef>

namespace fuzz_replay {

void FreshDocument();
void AbortOpenCommand();
// Free shapes on the document's shape table.
std::size_t ShapeCount();

} // namespace fuzz_replay
