#pragma once
// Undirected edge keys of the planar remesh steps and a table keyed by them that iterates in
// the order its keys were first inserted, so that every walk over edges (patches, loops,
// flips, splits) gives the same result on every run and platform.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brelm {

// The pair (smaller, larger) packed into 64 bits, the smaller index in the high half.
inline std::uint64_t undirectedEdgeKey(int a, int b)
{
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(lo)) << 32) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi));
}

inline int edgeKeyLow(std::uint64_t key) { return static_cast<int>(static_cast<std::uint32_t>(key >> 32)); }
inline int edgeKeyHigh(std::uint64_t key) { return static_cast<int>(static_cast<std::uint32_t>(key)); }

template <typename Value>
class InsertionOrderedEdgeTable {
public:
    struct Entry {
        std::uint64_t key;
        Value value;
    };

    void reserve(std::size_t count)
    {
        m_slots.reserve(count);
        m_entries.reserve(count);
    }

    // The value under the key, inserted default-constructed on first use.
    Value& operator[](std::uint64_t key)
    {
        const auto found = m_slots.find(key);
        if (found != m_slots.end())
            return m_entries[found->second].value;
        m_slots.emplace(key, m_entries.size());
        m_entries.push_back(Entry{key, Value()});
        return m_entries.back().value;
    }

    const Value* find(std::uint64_t key) const
    {
        const auto found = m_slots.find(key);
        return found == m_slots.end() ? nullptr : &m_entries[found->second].value;
    }
    Value* find(std::uint64_t key)
    {
        const auto found = m_slots.find(key);
        return found == m_slots.end() ? nullptr : &m_entries[found->second].value;
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    std::vector<Entry>& entries() { return m_entries; }
    std::size_t size() const { return m_entries.size(); }

private:
    std::unordered_map<std::uint64_t, std::size_t> m_slots;
    std::vector<Entry> m_entries;
};

// A set of ids that remembers the order of first insertion.
class InsertionOrderedIdSet {
public:
    void reserve(std::size_t count)
    {
        m_present.reserve(count);
        m_order.reserve(count);
    }
    bool insert(int id)
    {
        if (!m_present.emplace(id, m_order.size()).second)
            return false;
        m_order.push_back(id);
        return true;
    }
    bool contains(int id) const { return m_present.count(id) != 0; }
    bool empty() const { return m_order.empty(); }
    std::size_t size() const { return m_order.size(); }
    const std::vector<int>& ordered() const { return m_order; }

private:
    std::unordered_map<int, std::size_t> m_present;
    std::vector<int> m_order;
};

} // namespace brelm
