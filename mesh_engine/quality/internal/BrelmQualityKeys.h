#pragma once
// Hashes of node-id keys shared by the repair and validation services: the 64-bit FNV-1a
// hash of an id's four little-endian bytes, combined per key as each service states.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace brelm_internal {

inline std::uint64_t fnv1aOfId(std::int32_t id)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(id);
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (int byte = 0; byte < 4; ++byte) {
        h ^= (bits >> (8 * byte)) & 0xffu;
        h *= 0x100000001b3ULL;
    }
    return h;
}

inline std::uint64_t combineHash(std::uint64_t seed, std::uint64_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Unordered id pair (smaller, larger): h(first) XOR (h(second) << 1).
struct RepairEdgeKeyHash {
    std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& key) const
    {
        return static_cast<std::size_t>(fnv1aOfId(key.first) ^ (fnv1aOfId(key.second) << 1));
    }
};

// Sorted id list: seeded with its length, each id combined in turn.
struct RepairFaceKeyHash {
    std::size_t operator()(const std::vector<std::int32_t>& key) const
    {
        std::uint64_t seed = key.size();
        for (std::int32_t id : key)
            seed = combineHash(seed, fnv1aOfId(id));
        return static_cast<std::size_t>(seed);
    }
};

// Keys of the validation framework: the first id's hash, each further id combined.
template <std::size_t N>
struct IdTupleHash {
    std::size_t operator()(const std::array<std::int32_t, N>& key) const
    {
        std::uint64_t h = fnv1aOfId(key[0]);
        for (std::size_t i = 1; i < N; ++i)
            h = combineHash(h, fnv1aOfId(key[i]));
        return static_cast<std::size_t>(h);
    }
};

struct IdHash {
    std::size_t operator()(std::int32_t id) const { return static_cast<std::size_t>(fnv1aOfId(id)); }
};

} // namespace brelm_internal
