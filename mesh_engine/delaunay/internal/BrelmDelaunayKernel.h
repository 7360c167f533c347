#pragma once
// Incremental Delaunay construction in the plane and in space, the engine behind every
// triangulation entry of the Delaunay meshers.
//
// The convex hull is closed by "ghost" cells that share one infinite vertex, so the result
// covers the hull exactly. Points go in along a spatial order and are found by walking
// from the last cell made; each insertion removes the cells whose circumscribed ball holds
// the point (a breadth-first search through neighbours) and fans the hole out to the new
// point. Ties are broken by the perturbed predicates, with each point ranked by its index
// in the given list: the result is the one that inserting the points in list order gives,
// whatever order they are actually inserted in. A point that repeats an earlier one is not
// a vertex of the result.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brelm_internal {

class DelaunayKernel3D {
public:
    // coords holds x, y, z per point; the array must outlive the call only.
    void triangulate(const double* coords, int count);

    // Finite tetrahedra, four vertex indices each, orient3d positive.
    std::vector<std::array<int, 4>> finiteCells() const;
    // Calls visit(const int* fourVertices) for each finite tetrahedron, in the same order.
    template <typename Visit>
    void forEachFiniteCell(Visit visit) const
    {
        for (size_t c = 0; c < static_cast<size_t>(m_cellCount); ++c) {
            const int* v = &m_vertices[4 * c];
            if (v[0] != kDead && v[0] != kInfinite && v[1] != kInfinite && v[2] != kInfinite && v[3] != kInfinite)
                visit(v);
        }
    }
    // Number of finite tetrahedra without building the list.
    long long finiteCellCount() const;
    // True when the points span no volume (no tetrahedron at all).
    bool isFlat() const { return m_flat; }

private:
    static constexpr int kInfinite = -1;
    static constexpr int kDead = -2;

    const double* point(int v) const { return m_xyz + 3 * static_cast<std::size_t>(v); }
    int allocateCell();
    void freeCell(int c);
    bool isGhost(int c) const;
    int infinitePosition(int c) const;
    bool inConflict(int c, int p) const;
    bool inConflictFinite(int c, int p) const;
    int locate(int p);
    bool insert(int p);
    bool buildFirstCell(const std::vector<int>& order, std::vector<char>& placed);
    void linkNewCells();

    const double* m_xyz = nullptr;
    int m_count = 0;
    bool m_flat = true;
    std::vector<int> m_vertices;  // four per cell; kDead in the first slot of a free cell
    std::vector<int> m_neighbors; // four per cell: 4 * neighbour + its face index
    std::vector<uint32_t> m_marks;
    std::vector<int> m_free;
    int m_cellCount = 0; // cells in use or freed; the arrays grow ahead of it
    uint32_t m_stamp = 0;
    int m_hint = 0;
    uint64_t m_random = 0x9e3779b97f4a7c15ULL;

    // Scratch of one insertion.
    std::vector<int> m_stack;
    std::vector<int> m_cavity;
    std::vector<int> m_boundary;
    std::vector<int> m_created;
    std::vector<int64_t> m_hashKeys;
    std::vector<int> m_hashValues;
    std::vector<int> m_hashUsed;
};

class DelaunayKernel2D {
public:
    // coords holds x, y per point.
    void triangulate(const double* coords, int count);

    // Finite triangles, three vertex indices each, counter-clockwise; neighbours[k] is the
    // triangle across the edge (k, k + 1 mod 3) or -1 on the hull, as indices into the list.
    void finiteCells(std::vector<std::array<int, 3>>& triangles, std::vector<std::array<int, 3>>& neighbors) const;
    bool isFlat() const { return m_flat; }

private:
    static constexpr int kInfinite = -1;
    static constexpr int kDead = -2;

    const double* point(int v) const { return m_xy + 2 * static_cast<std::size_t>(v); }
    int allocateCell();
    bool isGhost(int c) const;
    bool inConflict(int c, int p) const;
    bool inConflictFinite(int c, int p) const;
    int locate(int p);
    bool insert(int p);
    bool buildFirstCell(const std::vector<int>& order, std::vector<char>& placed);

    const double* m_xy = nullptr;
    int m_count = 0;
    bool m_flat = true;
    std::vector<int> m_vertices;  // three per cell; edge k is opposite vertex k
    std::vector<int> m_neighbors; // three per cell: 3 * neighbour + its edge index
    std::vector<uint32_t> m_marks;
    std::vector<int> m_free;
    uint32_t m_stamp = 0;
    int m_hint = 0;
    uint64_t m_random = 0x9e3779b97f4a7c15ULL;

    std::vector<int> m_stack;
    std::vector<int> m_cavity;
    std::vector<int> m_boundary;
    std::vector<int> m_created;
    // Per corner (index + 1; 0 is the infinite vertex): the new triangle edge waiting for
    // its partner, valid while the stamp matches the insertion's.
    std::vector<int> m_cornerSlot;
    std::vector<uint32_t> m_cornerStamp;
};

} // namespace brelm_internal
