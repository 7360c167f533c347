#pragma once
// A flat, read-only snapshot of one of the mesh's identifier maps for the bulk builders:
// one sorted array instead of a tree walk per lookup, with a direct hit for the usual
// dense numberings (1, 2, 3 ... or 0, 1, 2 ...). It answers exactly as the map does.

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace brelm_internal {

template <typename T>
class IdLookup {
public:
    IdLookup(const std::map<int, int>& idMap, const std::vector<T*>& list)
    {
        m_entries.reserve(idMap.size());
        for (const auto& entry : idMap) {
            if (entry.second >= 0 && static_cast<size_t>(entry.second) < list.size())
                m_entries.emplace_back(entry.first, list[static_cast<size_t>(entry.second)]);
        }
    }

    T* find(int id) const
    {
        const size_t n = m_entries.size();
        if (id >= 1 && static_cast<size_t>(id) - 1 < n && m_entries[static_cast<size_t>(id) - 1].first == id)
            return m_entries[static_cast<size_t>(id) - 1].second;
        if (id >= 0 && static_cast<size_t>(id) < n && m_entries[static_cast<size_t>(id)].first == id)
            return m_entries[static_cast<size_t>(id)].second;
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                         [](const std::pair<int, T*>& e, int key) { return e.first < key; });
        return (it != m_entries.end() && it->first == id) ? it->second : nullptr;
    }

private:
    std::vector<std::pair<int, T*>> m_entries;
};

// Groups (key, value) pairs by key, keeping the original order inside each group, and
// hands each group to a callback in ascending key order.
template <typename Key, typename Value, typename Callback>
void forEachGroup(std::vector<std::pair<Key, Value>>& pairs, Callback&& callback)
{
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const std::pair<Key, Value>& a, const std::pair<Key, Value>& b) { return a.first < b.first; });
    size_t begin = 0;
    while (begin < pairs.size()) {
        size_t end = begin + 1;
        while (end < pairs.size() && !(pairs[begin].first < pairs[end].first))
            ++end;
        callback(pairs[begin].first, begin, end);
        begin = end;
    }
}

} // namespace brelm_internal
