/*
 * Orders the points whose coordinates are all finite for insertion. Each point is mapped into an
 * integer grid over the bounding box of the finite points and given a Hilbert index. The indices
 * are then shuffled with a fixed-seed generator and each round of a geometric split is sorted by
 * Hilbert index. Fewer than three finite points come back unsorted, in index order.
 */
#include "BrelmSpatialSort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

namespace brelm_internal {
namespace {

// Hilbert index of integer coordinates (bits per axis), by Skilling's transposition.
uint64_t hilbertKey(uint32_t* x, int dim, int bits)
{
    // m is the top bit of a bits-wide coordinate. The array is transformed in place, so callers
    // pass a scratch copy.
    const uint32_t m = 1u << (bits - 1);
    for (uint32_t q = m; q > 1; q >>= 1) {
        const uint32_t p = q - 1;
        for (int i = 0; i < dim; ++i) {
            if (x[i] & q) {
                x[0] ^= p;
            } else {
                const uint32_t t = (x[0] ^ x[i]) & p;
                x[0] ^= t;
                x[i] ^= t;
            }
        }
    }
    for (int i = 1; i < dim; ++i)
        x[i] ^= x[i - 1];
    uint32_t t = 0;
    for (uint32_t q = m; q > 1; q >>= 1) {
        if (x[dim - 1] & q)
            t ^= q - 1;
    }
    for (int i = 0; i < dim; ++i)
        x[i] ^= t;
    // The bits of the axes are interleaved from the most significant down, with x[0] first in each
    // group, giving dim * bits key bits.
    uint64_t key = 0;
    for (int b = bits - 1; b >= 0; --b) {
        for (int i = 0; i < dim; ++i)
            key = (key << 1) | ((x[i] >> b) & 1u);
    }
    return key;
}

} // namespace

std::vector<int> spatialInsertionOrder(const double* coords, int n, int dim)
{
    std::vector<int> order;
    order.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        bool finite = true;
        for (int d = 0; d < dim; ++d)
            finite = finite && std::isfinite(coords[static_cast<size_t>(i) * dim + d]);
        if (finite)
            order.push_back(i);
    }
    if (order.size() < 3)
        return order;

    // The bounds cover only finite points; axes beyond dim stay 0 and are never read.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int d = 0; d < dim; ++d) {
        lo[d] = std::numeric_limits<double>::infinity();
        hi[d] = -std::numeric_limits<double>::infinity();
    }
    for (const int i : order) {
        for (int d = 0; d < dim; ++d) {
            const double v = coords[static_cast<size_t>(i) * dim + d];
            lo[d] = std::min(lo[d], v);
            hi[d] = std::max(hi[d], v);
        }
    }
    // 31 bits per axis in 2D and 21 in 3D keep dim * bits at 62 and 63, inside the 64-bit key.
    const int bits = dim == 2 ? 31 : 21;
    const double cells = static_cast<double>((1u << bits) - 1);
    // Keys are indexed by original point index, so the entries of left-out points stay unused.
    std::vector<uint64_t> keys(static_cast<size_t>(n));
    for (const int i : order) {
        uint32_t x[3] = {0, 0, 0};
        for (int d = 0; d < dim; ++d) {
            // The extent of coordinates near the largest doubles can overflow to infinity.
            const double extent = hi[d] - lo[d];
            const double v = coords[static_cast<size_t>(i) * dim + d];
            // Each coordinate maps to [0, 1] across the box and then to a cell in 0 .. 2^bits - 1.
            // A flat axis, or one whose extent overflowed, maps to cell 0, and the clamp absorbs
            // rounding just outside [0, 1].
            double f = (extent > 0.0 && std::isfinite(extent)) ? (v - lo[d]) / extent : 0.0;
            f = std::min(std::max(f, 0.0), 1.0);
            x[d] = static_cast<uint32_t>(f * cells);
        }
        keys[i] = hilbertKey(x, dim, bits);
    }

    std::mt19937_64 rng(0x5eed1234abcdULL);
    std::shuffle(order.begin(), order.end(), rng);

    // Rounds: the last seven eighths of each range follow the curve, the first eighth is
    // split again, down to a small first round.
    const int threshold = 64;
    std::vector<std::pair<int, int>> rounds;
    int end = static_cast<int>(order.size());
    // Example: 1000 points give the rounds [125, 1000), [15, 125) and [0, 15). Each lower end is
    // 1/8 of its upper end, truncated, until the upper end is at most 64.
    while (end > threshold) {
        const int middle = static_cast<int>(static_cast<double>(end) * 0.125);
        rounds.emplace_back(middle, end);
        end = middle;
    }
    rounds.emplace_back(0, end);
    for (const auto& r : rounds) {
        // Equal keys (points in one cell) break by index, so the sort is deterministic. The
        // shuffle alone decides which points fall into which round.
        std::sort(order.begin() + r.first, order.begin() + r.second,
                  [&keys](int a, int b) { return keys[a] != keys[b] ? keys[a] < keys[b] : a < b; });
    }
    return order;
}

} // namespace brelm_internal
