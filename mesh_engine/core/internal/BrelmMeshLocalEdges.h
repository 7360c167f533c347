#pragma once
// The fixed local edge table of each element kind, shared by edge building, edge topology
// and refinement.

#include <utility>
#include <vector>

namespace brelm_internal {

struct LocalEdgeRow {
    int minimumNodeCount = 0;
    std::vector<std::pair<int, int>> edges;
};

// Null for kinds without local edges.
const LocalEdgeRow* localEdgesOf(int elementType);

} // namespace brelm_internal
