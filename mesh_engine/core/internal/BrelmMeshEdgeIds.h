#pragma once
// Element identifiers of edges. An edge keeps up to two inline; the mesh lays out the
// identifiers of the edges that have more (the edges of a volume mesh have five or six
// each) in compressed rows shared by all of them, which an edge copies into a list of its
// own only when it is changed or asked for its list by reference.
#include "BrelmMeshEdge.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace brelm_internal {

class IdRows {
public:
    // A new set of rows holding one reference, the caller's.
    static IdRows* create() { return new IdRows(); }
    void retain() { m_references.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    const int* begin(int row) const { return ids.data() + rowStart[static_cast<size_t>(row)]; }
    const int* end(int row) const { return ids.data() + rowStart[static_cast<size_t>(row) + 1]; }

    std::vector<uint32_t> rowStart; // row r is ids[rowStart[r], rowStart[r + 1])
    std::vector<int> ids;

private:
    IdRows() = default;
    ~IdRows() = default;
    std::atomic<int> m_references{1};
};

// The mesh's access to an edge's identifiers without making the edge list them.
class EdgeElementIds {
public:
    static int count(const BrelmMeshEdge& edge)
    {
        if (const std::vector<int>* list = edge.listedIdsIfAny())
            return static_cast<int>(list->size());
        if (edge.sharesIds())
            return static_cast<int>(edge.sharedIdsEnd() - edge.sharedIdsBegin());
        return edge.m_inlineIdCount;
    }

    template <typename Visit>
    static void forEach(const BrelmMeshEdge& edge, Visit visit)
    {
        if (const std::vector<int>* list = edge.listedIdsIfAny()) {
            for (int id : *list)
                visit(id);
        } else if (edge.sharesIds()) {
            for (const int* id = edge.sharedIdsBegin(); id != edge.sharedIdsEnd(); ++id)
                visit(*id);
        } else {
            for (int i = 0; i < edge.m_inlineIdCount; ++i)
                visit(edge.m_inlineIds[i]);
        }
    }

    static std::vector<int> copy(const BrelmMeshEdge& edge)
    {
        std::vector<int> ids;
        forEach(edge, [&ids](int id) { ids.push_back(id); });
        return ids;
    }

    // The row of these rows the edge's identifiers are, or -1.
    static int sharedRow(const BrelmMeshEdge& edge, const IdRows* rows)
    {
        return (edge.sharesIds() && edge.m_idRows == rows) ? edge.m_idRow : -1;
    }

    // True for an edge with no identifiers and no list of them handed out: a list handed
    // out by reference stays the edge's list.
    static bool canShare(const BrelmMeshEdge& edge)
    {
        return !edge.listedIdsIfAny() && !edge.sharesIds() && edge.m_inlineIdCount == 0;
    }

    // Makes a row of rows the identifiers of an edge for which canShare is true.
    static void share(BrelmMeshEdge& edge, IdRows* rows, int row)
    {
        rows->retain();
        edge.m_idRows = rows;
        edge.m_idRow = row;
        edge.m_inlineIdCount = 0;
    }
};

} // namespace brelm_internal
