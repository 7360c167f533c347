#pragma once
// Conversion of a generation result into the plain interface's fixed-layout record.

#include "BrelmMeshParameters.h"
#include "brelmmesh_plain.h"

namespace brelm_internal {

// Zero-filled, then the figures and the first non-empty of message, first error, first
// warning, cut to the buffer.
brelmmesh_result toPlainResult(const BrelmMeshGenerationResult& result);

} // namespace brelm_internal
