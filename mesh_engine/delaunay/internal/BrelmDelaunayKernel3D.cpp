/*
 * Builds a three-dimensional Delaunay tetrahedralization by incremental insertion. A first
 * tetrahedron is closed by four ghost cells on an infinite vertex. Each further point is found by
 * a randomized walk, the conflicting cells are flooded into a cavity, and new cells fan from the
 * point over the cavity's boundary facets. Each cell keeps four vertex and four neighbour slots;
 * neighbour slot 4*c+i lies across the facet opposite vertex i and holds the other cell's matching
 * slot, decoded with >>2 and &3. The arrays are preallocated, grow by doubling, and read as kDead
 * where unused. linkNewCells stitches the new cells together through a reusable open-addressing
 * table.
 */
#include "BrelmDelaunayKernel.h"
#include "BrelmRobustPredicates.h"
#include "BrelmSpatialSort.h"

#include <algorithm>

namespace brelm_internal {

using namespace predicates;

namespace {

// Xorshift step on the caller's state. Only its low two bits are used, to pick the walk's first
// facet.
inline uint64_t nextRandom3D(uint64_t& s)
{
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

inline bool samePoint3(const double* a, const double* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Three points are collinear when all three axis projections are.
bool collinear3(const double* a, const double* b, const double* c)
{
    // Tests the xy projection first, then yz through the shifted pointers, then an xz projection
    // built by hand. Any nonzero orientation proves the points are not collinear.
    if (orient2d(a, b, c) != 0.0)
        return false;
    if (orient2d(a + 1, b + 1, c + 1) != 0.0)
        return false;
    const double axz[2] = {a[0], a[2]}, bxz[2] = {b[0], b[2]}, cxz[2] = {c[0], c[2]};
    return orient2d(axz, bxz, cxz) == 0.0;
}

} // namespace

int DelaunayKernel3D::allocateCell()
{
    if (!m_free.empty()) {
        const int c = m_free.back();
        m_free.pop_back();
        return c;
    }
    // m_cellCount counts the cells ever handed out, and m_marks.size() is the capacity. Capacity
    // grows to at least 64 cells or to double, and new vertex slots are kDead so the finite-cell
    // scans skip them.
    const int c = m_cellCount++;
    if (static_cast<size_t>(m_cellCount) > m_marks.size()) {
        const size_t grown = std::max<size_t>(64, 2 * m_marks.size());
        m_vertices.resize(4 * grown, int(kDead));
        m_neighbors.resize(4 * grown, 0);
        m_marks.resize(grown, 0);
    }
    return c;
}

void DelaunayKernel3D::freeCell(int c)
{
    // Only the first vertex is overwritten; kDead there is the only sign of a freed cell.
    m_vertices[4 * static_cast<size_t>(c)] = kDead;
    m_free.push_back(c);
}

bool DelaunayKernel3D::isGhost(int c) const
{
    const int* v = &m_vertices[4 * static_cast<size_t>(c)];
    return v[0] == kInfinite || v[1] == kInfinite || v[2] == kInfinite || v[3] == kInfinite;
}

int DelaunayKernel3D::infinitePosition(int c) const
{
    const int* v = &m_vertices[4 * static_cast<size_t>(c)];
    for (int i = 0; i < 4; ++i) {
        if (v[i] == kInfinite)
            return i;
    }
    return -1;
}

bool DelaunayKernel3D::inConflictFinite(int c, int p) const
{
    const int* v = &m_vertices[4 * static_cast<size_t>(c)];
    // Only a strictly positive perturbed insphere result counts as conflict. The five indices are
    // passed along with the points.
    return inspherePerturbed(point(v[0]), point(v[1]), point(v[2]), point(v[3]), point(p), v[0], v[1], v[2], v[3],
                             p) > 0;
}

bool DelaunayKernel3D::inConflict(int c, int p) const
{
    const int h = infinitePosition(c);
    if (h < 0)
        return inConflictFinite(c, p);
    // A ghost cell: its ball is the open half-space beyond its hull facet; on the facet's
    // plane it is the facet's circumscribed disc, which is where the finite cell behind the
    // facet has its ball too.
    const int* v = &m_vertices[4 * static_cast<size_t>(c)];
    const double* q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = i == h ? point(p) : point(v[i]);
    // Putting p in place of the infinite corner makes a real tetrahedron on the hull facet. A
    // positive orientation puts p strictly beyond that facet.
    const double o = orient3d(q[0], q[1], q[2], q[3]);
    if (o != 0.0)
        return o > 0.0;
    // The neighbour across slot h is the finite cell that owns the hull facet.
    return inConflictFinite(m_neighbors[4 * static_cast<size_t>(c) + h] >> 2, p);
}

int DelaunayKernel3D::locate(int p)
{
    int c = m_hint;
    // A freed hint falls back to cell 0.
    if (m_vertices[4 * static_cast<size_t>(c)] == kDead)
        c = 0;
    int previous = -1;
    const double* pp = point(p);
    for (;;) {
        const int h = infinitePosition(c);
        if (h >= 0) {
            // Walk from the finite cell behind the facet unless this ghost sees the point.
            if (inConflict(c, p))
                return c;
            previous = c;
            c = m_neighbors[4 * static_cast<size_t>(c) + h] >> 2;
            continue;
        }
        const int* v = &m_vertices[4 * static_cast<size_t>(c)];
        // The facet tests start at a random facet, so when several exit facets qualify, the choice
        // varies.
        const int start = static_cast<int>(nextRandom3D(m_random) & 3u);
        int next = -1;
        for (int k = 0; k < 4; ++k) {
            const int i = (start + k) & 3;
            const int neighbor = m_neighbors[4 * static_cast<size_t>(c) + i] >> 2;
            // The walk never steps straight back into the cell it just left.
            if (neighbor == previous)
                continue;
            const double* q[4] = {point(v[0]), point(v[1]), point(v[2]), point(v[3])};
            q[i] = pp;
            // A negative orientation with p in place of vertex i means p lies strictly across
            // facet i, so the walk moves there.
            if (orient3d(q[0], q[1], q[2], q[3]) < 0.0) {
                next = neighbor;
                break;
            }
        }
        // No facet separates p from this cell, so p lies inside it or on its boundary.
        if (next < 0)
            return c;
        previous = c;
        c = next;
    }
}

bool DelaunayKernel3D::insert(int p)
{
    const int seed = locate(p);
    if (!inConflict(seed, p))
        return false; // repeats a point of smaller index
    // Two fresh stamp values mark cells as in or out of the cavity without clearing m_marks. The
    // zero marks of new cells never match them.
    m_stamp += 2;
    const uint32_t inside = m_stamp, outside = m_stamp + 1;
    m_stack.clear();
    m_cavity.clear();
    m_boundary.clear();
    m_stack.push_back(seed);
    m_marks[seed] = inside;
    // Depth-first flood through conflicting neighbours, testing each neighbour at most once per
    // insertion. Each facet between a cavity cell and a cell not in conflict is recorded as 4*t+i.
    while (!m_stack.empty()) {
        const int t = m_stack.back();
        m_stack.pop_back();
        m_cavity.push_back(t);
        for (int i = 0; i < 4; ++i) {
            const int e = m_neighbors[4 * static_cast<size_t>(t) + i];
            const int n = e >> 2;
            if (m_marks[n] == inside)
                continue;
            if (m_marks[n] != outside) {
                if (inConflict(n, p)) {
                    m_marks[n] = inside;
                    m_stack.push_back(n);
                    continue;
                }
                m_marks[n] = outside;
            }
            m_boundary.push_back(4 * t + i);
        }
    }

    m_created.clear();
    for (const int facet : m_boundary) {
        const int t = facet >> 2, i = facet & 3;
        const int c = allocateCell();
        const size_t cb = 4 * static_cast<size_t>(c), tb = 4 * static_cast<size_t>(t);
        for (int k = 0; k < 4; ++k)
            m_vertices[cb + k] = m_vertices[tb + k];
        // The new cell is t with vertex i replaced by p, which keeps the orientation. It takes
        // over t's link to the outer cell in both directions.
        m_vertices[cb + i] = p;
        const int outer = m_neighbors[tb + i];
        m_neighbors[cb + i] = outer;
        m_neighbors[outer] = static_cast<int>(cb) + i;
        m_marks[c] = 0;
        // Stores the cell together with the facet index, which tells linkNewCells the slot that
        // holds p.
        m_created.push_back(4 * c + i);
    }
    // The new cells are linked before the cavity is freed, so allocateCell cannot reuse a cavity
    // cell while its slots are still being read.
    linkNewCells();
    for (const int t : m_cavity)
        freeCell(t);
    m_hint = m_created.back() >> 2;
    return true;
}

// The new cells all share the new point; two of them meet across a face that holds the
// point and one edge of the hole's boundary, so the faces pair up by that edge.
void DelaunayKernel3D::linkNewCells()
{
    // The table size is the smallest power of two that is at least 64 and at least six slots per
    // new cell. Each cell adds at most three keys, so the table stays at most half full and
    // probing always finds a free slot. The table is reallocated only when it must grow.
    int bits = 6;
    while ((size_t(1) << bits) < m_created.size() * 6)
        ++bits;
    const size_t size = size_t(1) << bits;
    if (m_hashKeys.size() < size) {
        m_hashKeys.assign(size, -1);
        m_hashValues.assign(size, 0);
    }
    const size_t mask = size - 1;
    m_hashUsed.clear();
    for (const int entry : m_created) {
        const int c = entry >> 2, i = entry & 3;
        const int* v = &m_vertices[4 * static_cast<size_t>(c)];
        for (int j = 0; j < 4; ++j) {
            if (j == i)
                continue;
            // Slot i holds p, so a and b are the two corners other than p and vertex j. The face
            // opposite j is p joined to the boundary edge (a, b).
            int a = -3, b = -3;
            for (int k = 0; k < 4; ++k) {
                if (k == i || k == j)
                    continue;
                if (a == -3)
                    a = v[k];
                else
                    b = v[k];
            }
            if (a > b)
                std::swap(a, b);
            // Both corners are shifted by one and packed into one 64-bit key, with the smaller
            // corner in the high half.
            const int64_t key = (static_cast<int64_t>(a + 1) << 32) | static_cast<uint32_t>(b + 1);
            // Multiplicative hashing by the 64-bit golden-ratio constant, keeping the top bits as
            // the slot; with bits = 6, the slot is the top six bits, 0 to 63.
            size_t slot = static_cast<size_t>((static_cast<uint64_t>(key) * 0x9e3779b97f4a7c15ULL) >> (64 - bits));
            for (;;) {
                // An empty slot means this is the first face seen on this edge, so slot 4*c+j is
                // stored and the table slot is recorded for clearing.
                if (m_hashKeys[slot] == -1) {
                    m_hashKeys[slot] = key;
                    m_hashValues[slot] = 4 * c + j;
                    m_hashUsed.push_back(static_cast<int>(slot));
                    break;
                }
                // A second face on the same edge makes the two new cells neighbours across it.
                if (m_hashKeys[slot] == key) {
                    const int other = m_hashValues[slot];
                    m_neighbors[4 * static_cast<size_t>(c) + j] = other;
                    m_neighbors[other] = 4 * c + j;
                    break;
                }
                slot = (slot + 1) & mask;
            }
        }
    }
    // Only the used slots are reset to -1, so the next insertion can reuse the table without
    // clearing all of it.
    for (const int slot : m_hashUsed)
        m_hashKeys[slot] = -1;
}

// Picks the first four points of order that span a tetrahedron: i0, then the first with other
// coordinates, then the first not collinear with them, then the first off their plane. Returns
// false, with no cell made, for fewer than four points or when all are coplanar.
bool DelaunayKernel3D::buildFirstCell(const std::vector<int>& order, std::vector<char>& placed)
{
    const int n = static_cast<int>(order.size());
    if (n < 4)
        return false;
    int i0 = order[0], i1 = -1, i2 = -1, i3 = -1;
    int k = 1;
    for (; k < n && i1 < 0; ++k) {
        if (!samePoint3(point(i0), point(order[k])))
            i1 = order[k];
    }
    for (; k < n && i2 < 0; ++k) {
        if (!collinear3(point(i0), point(i1), point(order[k])))
            i2 = order[k];
    }
    for (; k < n && i3 < 0; ++k) {
        if (orient3d(point(i0), point(i1), point(i2), point(order[k])) != 0.0)
            i3 = order[k];
    }
    if (i3 < 0)
        return false;
    // Swapping i0 and i1 flips a negative orientation, so the first cell is positively oriented.
    if (orient3d(point(i0), point(i1), point(i2), point(i3)) < 0.0)
        std::swap(i0, i1);
    placed[i0] = placed[i1] = placed[i2] = placed[i3] = 1;

    const int first[4] = {i0, i1, i2, i3};
    int cells[5];
    for (int& c : cells)
        c = allocateCell();
    for (int k2 = 0; k2 < 4; ++k2)
        m_vertices[4 * static_cast<size_t>(cells[0]) + k2] = first[k2];
    // Ghost i faces the hull facet opposite vertex i; two corners are swapped so that
    // putting an outside point in place of the infinite vertex orients positively.
    for (int i = 0; i < 4; ++i) {
        int g[4] = {first[0], first[1], first[2], first[3]};
        g[i] = kInfinite;
        const int a = (i + 1) & 3, b = (i + 2) & 3;
        std::swap(g[a], g[b]);
        for (int k2 = 0; k2 < 4; ++k2)
            m_vertices[4 * static_cast<size_t>(cells[i + 1]) + k2] = g[k2];
    }
    // Pair up the faces of the five cells by their vertex sets.
    for (int x = 0; x < 5; ++x) {
        for (int fx = 0; fx < 4; ++fx) {
            int sx[3], nx = 0;
            for (int q = 0; q < 4; ++q) {
                if (q != fx)
                    sx[nx++] = m_vertices[4 * static_cast<size_t>(cells[x]) + q];
            }
            // Sorted vertex triples compare regardless of slot order. Each face turns up in
            // exactly two of the five cells.
            std::sort(sx, sx + 3);
            for (int y = 0; y < 5; ++y) {
                if (y == x)
                    continue;
                for (int fy = 0; fy < 4; ++fy) {
                    int sy[3], ny = 0;
                    for (int q = 0; q < 4; ++q) {
                        if (q != fy)
                            sy[ny++] = m_vertices[4 * static_cast<size_t>(cells[y]) + q];
                    }
                    std::sort(sy, sy + 3);
                    if (sx[0] == sy[0] && sx[1] == sy[1] && sx[2] == sy[2])
                        m_neighbors[4 * static_cast<size_t>(cells[x]) + fx] = 4 * cells[y] + fy;
                }
            }
        }
    }
    m_hint = cells[0];
    return true;
}

void DelaunayKernel3D::triangulate(const double* coords, int count)
{
    m_xyz = coords;
    m_count = count;
    // m_flat stays true when fewer than four points are given or all of them are coplanar.
    m_flat = true;
    m_vertices.clear();
    m_neighbors.clear();
    m_marks.clear();
    m_free.clear();
    m_cellCount = 0;
    m_stamp = 0;
    if (count < 4)
        return;
    const std::vector<int> order = spatialInsertionOrder(coords, count, 3);
    std::vector<char> placed(static_cast<size_t>(count), 0);
    // Seven cells per point plus 64 are preallocated, with every vertex slot set to kDead.
    // allocateCell doubles the capacity beyond that.
    const size_t expected = static_cast<size_t>(count) * 7 + 64;
    m_vertices.assign(4 * expected, int(kDead));
    m_neighbors.assign(4 * expected, 0);
    m_marks.assign(expected, 0);
    if (!buildFirstCell(order, placed))
        return;
    m_flat = false;
    // The four seed points are skipped. A point that insert rejects leaves the mesh unchanged.
    for (const int p : order) {
        if (!placed[p])
            insert(p);
    }
}

long long DelaunayKernel3D::finiteCellCount() const
{
    long long n = 0;
    // Counts the cells among the first m_cellCount that are neither freed nor ghosts.
    for (size_t c = 0; c < static_cast<size_t>(m_cellCount); ++c) {
        if (m_vertices[4 * c] != kDead && !isGhost(static_cast<int>(c)))
            ++n;
    }
    return n;
}

std::vector<std::array<int, 4>> DelaunayKernel3D::finiteCells() const
{
    std::vector<std::array<int, 4>> out;
    const size_t cells = static_cast<size_t>(m_cellCount);
    out.reserve(cells);
    // Applies the same filter as finiteCellCount and returns the vertex quadruples in cell order.
    for (size_t c = 0; c < cells; ++c) {
        const int* v = &m_vertices[4 * c];
        if (v[0] == kDead || isGhost(static_cast<int>(c)))
            continue;
        out.push_back({v[0], v[1], v[2], v[3]});
    }
    return out;
}

} // namespace brelm_internal
