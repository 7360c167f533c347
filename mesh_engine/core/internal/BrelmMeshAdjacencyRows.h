#pragma once
// Compressed rows of object positions over a snapshot of object pointers: the node element
// and node edge lists that a mesh builds in one counting pass and hands to all its nodes at
// once. The nodes keep the rows alive (they are reference counted) and copy their own row
// out only when it is changed one entry at a time. When the mesh deletes an object it nulls
// its slot in the snapshot, so no node keeps a pointer to a deleted object.
//
// The snapshot starts out as the mesh's own list, read in place: appending to the list
// leaves every position it had where it was. Before the mesh removes, reorders or frees the
// objects of that list it detaches the rows still held elsewhere, which copies the snapshot.
#include <atomic>
#include <cstdint>
#include <vector>

class BrelmMesh;
class BrelmMeshEdge;
class BrelmMeshElement;
class BrelmMeshNode;

namespace brelm_internal {

template <typename T>
class AdjacencyRows {
public:
    // A new set of rows holding one reference, the caller's.
    static AdjacencyRows* create() { return new AdjacencyRows(); }

    void retain() { m_references.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    int rowCount() const { return rowStart.empty() ? 0 : static_cast<int>(rowStart.size()) - 1; }
    int references() const { return m_references.load(std::memory_order_acquire); }

    // The snapshot: the first count objects of the list, read in place until detached.
    void readInPlace(const std::vector<T*>& list)
    {
        m_live = &list;
        m_count = list.size();
        std::vector<T*>().swap(m_own);
    }
    void setObjects(std::vector<T*> objects)
    {
        m_live = nullptr;
        m_own = std::move(objects);
        m_count = m_own.size();
    }
    bool readsInPlace() const { return m_live != nullptr; }
    void detach()
    {
        if (!m_live)
            return;
        // The mesh detaches before its list shrinks; the bound only guards a slip.
        const size_t count = m_count < m_live->size() ? m_count : m_live->size();
        m_own.assign(m_live->begin(), m_live->begin() + static_cast<std::ptrdiff_t>(count));
        m_own.resize(m_count, nullptr);
        m_live = nullptr;
    }
    size_t objectCount() const { return m_count; }
    T* object(uint32_t position) const { return m_live ? (*m_live)[position] : m_own[position]; }
    uint32_t rowBegin(int row) const { return rowStart[static_cast<size_t>(row)]; }
    uint32_t rowEnd(int row) const { return rowStart[static_cast<size_t>(row) + 1]; }

    // Visits the live objects of a row once each, in row order. An object that a row lists
    // twice lists itself twice in a row (the rows are filled object by object), so skipping
    // a repeat of the previous position is enough.
    template <typename Visit>
    void forEachDistinct(int row, Visit visit) const
    {
        uint32_t previous = UINT32_MAX;
        for (uint32_t i = rowBegin(row), end = rowEnd(row); i < end; ++i) {
            const uint32_t position = entries[i];
            if (position == previous)
                continue;
            previous = position;
            if (T* listed = object(position))
                visit(listed);
        }
    }

    // Nulls the slots of the objects for which doomed(object) is true.
    template <typename Doomed>
    void forget(Doomed doomed)
    {
        detach();
        for (T*& listed : m_own)
            if (listed && doomed(listed))
                listed = nullptr;
    }

    std::vector<uint32_t> rowStart; // row r is entries[rowStart[r], rowStart[r + 1])
    std::vector<uint32_t> entries;  // positions into the snapshot, in object order per row

private:
    AdjacencyRows() = default;
    ~AdjacencyRows() = default;
    const std::vector<T*>* m_live = nullptr;
    std::vector<T*> m_own; // null for an object deleted since
    size_t m_count = 0;
    std::atomic<int> m_references{1};
};

// A counted reference to a set of rows.
template <typename T>
class RowsRef {
public:
    RowsRef() = default;
    // Adopts the reference the rows were created with.
    explicit RowsRef(AdjacencyRows<T>* adopted) : m_rows(adopted) {}
    RowsRef(const RowsRef& other) : m_rows(other.m_rows)
    {
        if (m_rows)
            m_rows->retain();
    }
    RowsRef(RowsRef&& other) noexcept : m_rows(other.m_rows) { other.m_rows = nullptr; }
    RowsRef& operator=(RowsRef other) noexcept
    {
        std::swap(m_rows, other.m_rows);
        return *this;
    }
    ~RowsRef()
    {
        if (m_rows)
            m_rows->release();
    }

    AdjacencyRows<T>* get() const { return m_rows; }
    AdjacencyRows<T>* operator->() const { return m_rows; }
    AdjacencyRows<T>& operator*() const { return *m_rows; }
    explicit operator bool() const { return m_rows != nullptr; }
    void reset() { *this = RowsRef(); }

private:
    AdjacencyRows<T>* m_rows = nullptr;
};

// The mesh's access to the adjacency lists of its nodes.
class NodeLinks {
public:
    // Makes the node's element (or edge) list the given row of rows, or empty when rows is
    // null or row is negative.
    static void shareElements(BrelmMeshNode& node, AdjacencyRows<BrelmMeshElement>* rows, int row);
    static void shareEdges(BrelmMeshNode& node, AdjacencyRows<BrelmMeshEdge>* rows, int row);
    // Makes the node's edge list the row the mesh links it to, found through the mesh on
    // each read (which writes nothing into the node), and back into a shared row.
    static void linkEdgesThroughMesh(BrelmMeshNode& node, const BrelmMesh* mesh);
    static void settleEdges(BrelmMeshNode& node);
    // True when the node's list is a row of these rows.
    static bool sharesElements(const BrelmMeshNode& node, const AdjacencyRows<BrelmMeshElement>* rows);
    static bool sharesEdges(const BrelmMeshNode& node, const AdjacencyRows<BrelmMeshEdge>* rows);
    // The rows the node's list is a row of, or null for a list of its own.
    static AdjacencyRows<BrelmMeshElement>* elementRows(const BrelmMeshNode& node);
    static AdjacencyRows<BrelmMeshEdge>* edgeRows(const BrelmMeshNode& node);
    // Replaces the rows a shared list points at by others laid out the same way (a copied
    // mesh's rows), keeping the row.
    static void rebindElements(BrelmMeshNode& node, AdjacencyRows<BrelmMeshElement>* rows);
    static void rebindEdges(BrelmMeshNode& node, AdjacencyRows<BrelmMeshEdge>* rows);
};

} // namespace brelm_internal
