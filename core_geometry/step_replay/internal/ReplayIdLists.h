#pragma once
// Small helpers over id and text lists shared by recognition, plans and requests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ovra_step_replay {

using IdList = std::vector<std::uint64_t>;

// Ascending, each id once; in place.
inline void SortUniqueIds(IdList& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

inline IdList SortedUnique(IdList ids)
{
    SortUniqueIds(ids);
    return ids;
}

inline bool ContainsId(const IdList& ids, std::uint64_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Exact, byte-wise, case-sensitive.
inline bool ContainsHint(const std::vector<std::string>& hints, const std::string& hint)
{
    return std::find(hints.begin(), hints.end(), hint) != hints.end();
}

} // namespace ovra_step_replay
