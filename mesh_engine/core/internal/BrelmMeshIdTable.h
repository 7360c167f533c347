#pragma once
// Flat identifier tables of the mesh.
//
// IdTable maps an object's identifier to its position in one of the mesh's lists. Ids are
// dense in practice (counters from 1, or a reader's running numbers), so the bulk lives in a
// window array indexed by id; ids far outside the window go to a hash map that is only ever
// looked up, never walked, so no result depends on its order.
//
// KeyIndex numbers the distinct ids of a bulk build (the node ids named by elements or
// edges) 0, 1, 2 ... in ascending id order, so compressed rows can be laid out by it and
// walked in key order.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace brelm_internal {

class IdTable {
public:
    // Position of the last object added with this id, or -1.
    int find(int id) const
    {
        const long long offset = static_cast<long long>(id) - m_base;
        if (offset >= 0 && offset < static_cast<long long>(m_window.size())) {
            // An id the window took in after it had gone to the outliers was assigned
            // again since, so a window entry is always the later one.
            const int position = m_window[static_cast<size_t>(offset)];
            if (position >= 0 || m_outliers.empty())
                return position;
        }
        if (m_outliers.empty())
            return -1;
        const auto it = m_outliers.find(id);
        return it == m_outliers.end() ? -1 : it->second;
    }

    // Records id -> position; a later assignment of the same id wins.
    void assign(int id, int position)
    {
        ++m_assigned;
        long long offset = static_cast<long long>(id) - m_base;
        if (offset < 0 || offset >= static_cast<long long>(m_window.size())) {
            if (!widenFor(id)) {
                m_outliers[id] = position;
                return;
            }
            offset = static_cast<long long>(id) - m_base;
        }
        m_window[static_cast<size_t>(offset)] = position;
    }

    void clear()
    {
        std::vector<int>().swap(m_window);
        std::unordered_map<int, int>().swap(m_outliers);
        m_base = 0;
        m_assigned = 0;
    }

    // Rebuilds the table from a list, each id mapped to the last position that holds it.
    template <typename T>
    void rebuild(const std::vector<T*>& list)
    {
        clear();
        std::vector<int> ids;
        ids.reserve(list.size());
        for (const T* object : list)
            if (object)
                ids.push_back(object->getId());
        if (!ids.empty()) {
            // A window around the median id holds the bulk of any numbering; far outliers
            // go to the hash map.
            std::vector<int> sorted(ids);
            auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
            std::nth_element(sorted.begin(), middle, sorted.end());
            const long long median = *middle;
            const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
            const long long reach = static_cast<long long>(ids.size()) + kSlack;
            const long long from = std::max<long long>(*lowest, median - reach);
            const long long to = std::min<long long>(*highest, median + reach);
            m_base = from;
            m_window.assign(static_cast<size_t>(to - from + 1), -1);
        }
        m_assigned = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i])
                assign(list[i]->getId(), static_cast<int>(i));
    }

private:
    static constexpr long long kSlack = 1024;

    // Grows the window to take id in when the window stays dense enough.
    bool widenFor(int id)
    {
        const long long size = static_cast<long long>(m_window.size());
        if (size == 0) {
            m_base = id;
            m_window.assign(64, -1);
            return true;
        }
        const long long low = std::min<long long>(m_base, id);
        const long long high = std::max<long long>(m_base + size - 1, id);
        const long long needed = high - low + 1;
        if (needed > 8 * m_assigned + kSlack)
            return false;
        // Grow geometrically towards the side the id is on, so steady numbering costs
        // amortised constant time per id.
        const long long grown = std::max(needed, 2 * size);
        if (id < m_base) {
            const long long newBase = m_base + size - grown;
            std::vector<int> window(static_cast<size_t>(grown), -1);
            std::copy(m_window.begin(), m_window.end(), window.begin() + (m_base - newBase));
            m_window.swap(window);
            m_base = newBase;
        } else {
            m_window.resize(static_cast<size_t>(grown), -1);
        }
        return true;
    }

    long long m_base = 0;
    std::vector<int> m_window;
    std::unordered_map<int, int> m_outliers;
    long long m_assigned = 0;
};

class KeyIndex {
public:
    // Builds the index of the ids that forEachId(visit) hands to visit; useCount is how many
    // ids it hands over in all (repeats included), which bounds the window it may take.
    template <typename ForEachId>
    void build(size_t useCount, ForEachId forEachId)
    {
        *this = KeyIndex();
        long long lowest = 0;
        long long highest = -1;
        bool any = false;
        forEachId([&](int id) {
            if (!any) {
                lowest = highest = id;
                any = true;
            } else {
                lowest = std::min<long long>(lowest, id);
                highest = std::max<long long>(highest, id);
            }
        });
        if (!any)
            return;
        const long long span = highest - lowest + 1;
        if (span <= 2 * static_cast<long long>(useCount) + 4096) {
            m_base = lowest;
            m_window.assign(static_cast<size_t>(span), -1);
            forEachId([&](int id) { m_window[static_cast<size_t>(id - m_base)] = 0; });
            size_t distinct = 0;
            for (int mark : m_window)
                distinct += mark == 0 ? 1 : 0;
            if (span <= 16 * static_cast<long long>(distinct) + 4096) {
                m_ids.reserve(distinct);
                for (size_t i = 0; i < m_window.size(); ++i) {
                    if (m_window[i] == 0) {
                        m_window[i] = static_cast<int>(m_ids.size());
                        m_ids.push_back(static_cast<int>(m_base + static_cast<long long>(i)));
                    }
                }
                return;
            }
            std::vector<int>().swap(m_window);
        }
        m_ids.reserve(std::min<size_t>(useCount, 1u << 20));
        forEachId([&](int id) { m_ids.push_back(id); });
        std::sort(m_ids.begin(), m_ids.end());
        m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
        m_ids.shrink_to_fit();
    }

    // Row of id, or -1 when the id was not indexed.
    int find(int id) const
    {
        if (!m_window.empty()) {
            const long long offset = static_cast<long long>(id) - m_base;
            if (offset < 0 || offset >= static_cast<long long>(m_window.size()))
                return -1;
            return m_window[static_cast<size_t>(offset)];
        }
        const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        return (it != m_ids.end() && *it == id) ? static_cast<int>(it - m_ids.begin()) : -1;
    }

    int rowCount() const { return static_cast<int>(m_ids.size()); }
    int idOfRow(int row) const { return m_ids[static_cast<size_t>(row)]; }

private:
    long long m_base = 0;
    std::vector<int> m_window;
    std::vector<int> m_ids; // the distinct ids, ascending; a row is an index into it
};

} // namespace brelm_internal
