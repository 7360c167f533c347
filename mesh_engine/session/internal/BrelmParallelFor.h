#pragma once
// A parallel loop over an index range on standard threads, and hash functors for keys of
// 64-bit values (grid cells and pairs), shared with the CAD surface mesher.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <tuple>
#include <utility>
#include <thread>
#include <vector>

namespace brelm {

// Calls body(index, worker) for every index of 0 .. count-1. Below two workers or two
// indices everything runs on the calling thread as worker 0; otherwise each worker takes a
// contiguous chunk of ceil(count / threadCount) indices on a thread of its own (the caller
// runs none) and every started thread is joined before returning. When a thread cannot be
// started (or a join fails), the threads already started are joined first and the error is
// then passed on to the caller.
template <typename Body>
void BrelmParallelFor(std::uint64_t count, std::int32_t threadCount, Body&& body)
{
    if (threadCount < 2 || count < 2) {
        for (std::uint64_t index = 0; index < count; ++index)
            body(index, 0);
        return;
    }
    const auto workers = static_cast<std::uint64_t>(threadCount);
    const std::uint64_t chunk = (count + workers - 1) / workers;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(threadCount));
    std::exception_ptr failure;
    try {
        for (std::int32_t k = 0; k < threadCount; ++k) {
            const std::uint64_t begin = static_cast<std::uint64_t>(k) * chunk;
            const std::uint64_t end = std::min(begin + chunk, count);
            if (begin >= end)
                continue;
            threads.emplace_back([&body, begin, end, k] {
                for (std::uint64_t index = begin; index < end; ++index)
                    body(index, k);
            });
        }
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::thread& thread : threads) {
        try {
            if (thread.joinable())
                thread.join();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

namespace detail {

// FNV-1a over the eight bytes of the value in memory order.
inline std::uint64_t fnv64(std::uint64_t value)
{
    unsigned char bytes[8];
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 0x100000001b3ULL;
    }
    return h;
}

inline std::uint64_t combine(std::uint64_t h, std::uint64_t value)
{
    return h ^ (fnv64(value) + 0x9e3779b9ULL + (h << 6) + (h >> 2));
}

} // namespace detail

struct TripleHash {
    template <typename Key>
    std::uint64_t operator()(const Key& key) const
    {
        std::uint64_t h = detail::fnv64(static_cast<std::uint64_t>(std::get<0>(key)));
        h = detail::combine(h, static_cast<std::uint64_t>(std::get<1>(key)));
        return detail::combine(h, static_cast<std::uint64_t>(std::get<2>(key)));
    }
};

struct PairCombineHash {
    template <typename Key>
    std::uint64_t operator()(const Key& key) const
    {
        const std::uint64_t h = detail::fnv64(static_cast<std::uint64_t>(std::get<0>(key)));
        return detail::combine(h, static_cast<std::uint64_t>(std::get<1>(key)));
    }
};

} // namespace brelm
