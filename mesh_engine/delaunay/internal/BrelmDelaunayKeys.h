#pragma once
// Unordered vertex pairs and triples as keys: the packed edge key of the planar passes and
// the hashed pair and triple keys of the three-dimensional mesher.

#include "BrelmDelaunayTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace brelm_internal {

// An unordered edge: the smaller index in the high half, the larger in the low half.
inline uint64_t edgeKey(int32_t a, int32_t b)
{
    const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
    const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// The vertex of a triangle that is neither a nor b (the first such), or -1.
inline int32_t thirdVertex(const BrelmTriangle& t, int32_t a, int32_t b)
{
    for (const int32_t v : t.vertices) {
        if (v != a && v != b)
            return v;
    }
    return -1;
}

struct PairKey {
    int a = 0, b = 0; // a <= b

    static PairKey of(int x, int y) { return x <= y ? PairKey{x, y} : PairKey{y, x}; }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct PairKeyHash {
    size_t operator()(const PairKey& k) const
    {
        const uint64_t a = static_cast<uint64_t>(static_cast<int64_t>(k.a));
        const uint64_t b = static_cast<uint64_t>(static_cast<int64_t>(k.b));
        return static_cast<size_t>(a * 1315423911ULL ^ b);
    }
};

struct TripleKey {
    int a = 0, b = 0, c = 0; // a <= b <= c

    static TripleKey of(int x, int y, int z)
    {
        int v[3] = {x, y, z};
        std::sort(v, v + 3);
        return TripleKey{v[0], v[1], v[2]};
    }
    bool operator==(const TripleKey& o) const { return a == o.a && b == o.b && c == o.c; }
};

struct TripleKeyHash {
    size_t operator()(const TripleKey& k) const
    {
        const uint64_t a = static_cast<uint64_t>(static_cast<int64_t>(k.a));
        const uint64_t b = static_cast<uint64_t>(static_cast<int64_t>(k.b));
        const uint64_t c = static_cast<uint64_t>(static_cast<int64_t>(k.c));
        return static_cast<size_t>(a * 2654435761ULL ^ b * 40503ULL ^ c * 593441ULL);
    }
};

} // namespace brelm_internal
