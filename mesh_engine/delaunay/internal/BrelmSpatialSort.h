#pragma once
// Insertion order for incremental Delaunay construction: a biased randomised insertion
// order whose rounds each follow a Hilbert curve, so that consecutive points lie close
// together (short walks, small cavities) while the rounds keep the expected cost low on
// unfavourable inputs. Deterministic: the shuffle uses a fixed seed.

#include <cstddef>
#include <vector>

namespace brelm_internal {

// coords holds dim (2 or 3) doubles per point; the result orders the indices 0 .. n-1 of
// the points whose coordinates are all finite. A point with an infinite or undefined
// coordinate has no place in a triangulation and is left out (it stays unconnected).
std::vector<int> spatialInsertionOrder(const double* coords, int n, int dim);

} // namespace brelm_internal
