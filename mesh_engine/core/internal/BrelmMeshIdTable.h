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

    // Makes an empty table's window cover [lowest, highest], for ids known in advance that
    // arrive in no particular order.
    void prepareRange(int lowest, int highest)
    {
        if (!m_window.empty() || !m_outliers.empty() || highest < lowest)
            return;
        m_base = lowest;
        m_window.assign(static_cast<size_t>(static_cast<long long>(highest) - lowest + 1), -1);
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
    // ids it hands over in all (repeats included). When the ids lie within a span no larger
    // than that, every id of the span gets the row id - lowest (rows of ids never handed
    // over stay empty), so a row is found by a subtraction; otherwise the distinct ids are
    // kept sorted and a row is found by a binary search.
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
        if (span <= static_cast<long long>(useCount) + 4096) {
            m_direct = true;
            m_base = lowest;
            m_span = span;
            return;
        }
        forEachId([&](int id) { m_ids.push_back(id); });
        std::sort(m_ids.begin(), m_ids.end());
        m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
        m_ids.shrink_to_fit();
    }

    // Row of id, or -1 when the id has no row.
    int find(int id) const
    {
        if (m_direct) {
            const long long offset = static_cast<long long>(id) - m_base;
            return (offset >= 0 && offset < m_span) ? static_cast<int>(offset) : -1;
        }
        const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        return (it != m_ids.end() && *it == id) ? static_cast<int>(it - m_ids.begin()) : -1;
    }

    int rowCount() const { return m_direct ? static_cast<int>(m_span) : static_cast<int>(m_ids.size()); }
    int idOfRow(int row) const
    {
        return m_direct ? static_cast<int>(m_base + row) : m_ids[static_cast<size_t>(row)];
    }

private:
    bool m_direct = false;
    long long m_base = 0;
    long long m_span = 0;
    std::vector<int> m_ids; // the distinct ids, ascending, when not direct
};

} // namespace brelm_internal
