/*
 * Builds a planar Delaunay triangulation by incremental insertion. A first triangle and three
 * ghost triangles, which share an infinite vertex, close the hull. Each further point is found by
 * a walk, the triangles whose circumdisc holds it are flooded into a cavity, and the cavity is
 * re-fanned from the point. Cells live in flat arrays with three vertex slots and three neighbour
 * slots each; neighbour slot 3*t+i lies across the edge opposite vertex i and holds the other
 * cell's matching slot, so /3 gives the cell and %3 its edge. Freed cells carry kDead in their
 * first vertex and are reused through a free list. triangulate must run before finiteCells reads
 * the arrays.
 */
#include "BrelmDelaunayKernel.h"
#include "BrelmRobustPredicates.h"
#include "BrelmSpatialSort.h"

#include <algorithm>

namespace brelm_internal {

using namespace predicates;

namespace {

// Xorshift step on the caller's state, of which only the value mod 3 is used. A zero state stays
// zero.
inline uint64_t nextRandom(uint64_t& s)
{
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

} // namespace

// Reuses the most recently freed cell first. Otherwise it appends three vertex slots, three
// neighbour slots and a mark, so the slots of cell c start at 3*c. A reused cell keeps its old
// slots until the caller overwrites them.
int DelaunayKernel2D::allocateCell()
{
    if (!m_free.empty()) {
        const int c = m_free.back();
        m_free.pop_back();
        return c;
    }
    const int c = static_cast<int>(m_vertices.size() / 3);
    m_vertices.resize(m_vertices.size() + 3);
    m_neighbors.resize(m_neighbors.size() + 3);
    m_marks.push_back(0);
    return c;
}

bool DelaunayKernel2D::isGhost(int c) const
{
    const int* v = &m_vertices[3 * static_cast<size_t>(c)];
    return v[0] == kInfinite || v[1] == kInfinite || v[2] == kInfinite;
}

bool DelaunayKernel2D::inConflictFinite(int c, int p) const
{
    const int* v = &m_vertices[3 * static_cast<size_t>(c)];
    // Cells are kept counter-clockwise (see buildFirstCell), so a strictly positive perturbed
    // incircle means p is inside the circumcircle. The four indices are passed along with the
    // points.
    return incirclePerturbed(point(v[0]), point(v[1]), point(v[2]), point(p), v[0], v[1], v[2], p) > 0;
}

bool DelaunayKernel2D::inConflict(int c, int p) const
{
    const int* v = &m_vertices[3 * static_cast<size_t>(c)];
    // A ghost has one infinite corner, and h records its slot. For a finite cell h stays -1.
    int h = -1;
    for (int i = 0; i < 3; ++i) {
        if (v[i] == kInfinite)
            h = i;
    }
    if (h < 0)
        return inConflictFinite(c, p);
    // A ghost's disc is the open half-plane beyond its hull edge; on the edge's line it is
    // the edge itself, where the finite triangle behind it decides alike.
    const double* q[3];
    // Putting p in place of the infinite corner turns the ghost into a real triangle on its hull
    // edge. A positive orientation then puts p strictly outside the hull beyond that edge.
    for (int i = 0; i < 3; ++i)
        q[i] = i == h ? point(p) : point(v[i]);
    const double o = orient2d(q[0], q[1], q[2]);
    if (o != 0.0)
        return o > 0.0;
    // The neighbour across slot h is the finite triangle that owns the hull edge.
    return inConflictFinite(m_neighbors[3 * static_cast<size_t>(c) + h] / 3, p);
}

int DelaunayKernel2D::locate(int p)
{
    // The walk starts at the last created cell and falls back to cell 0 if that cell has been
    // freed.
    int c = m_hint;
    if (m_vertices[3 * static_cast<size_t>(c)] == kDead)
        c = 0;
    int previous = -1;
    const double* pp = point(p);
    for (;;) {
        const int* v = &m_vertices[3 * static_cast<size_t>(c)];
        int h = -1;
        for (int i = 0; i < 3; ++i) {
            if (v[i] == kInfinite)
                h = i;
        }
        // A ghost that sees p ends the walk, because p lies beyond its hull edge. Otherwise the
        // walk steps inward to the finite triangle behind it.
        if (h >= 0) {
            if (inConflict(c, p))
                return c;
            previous = c;
            c = m_neighbors[3 * static_cast<size_t>(c) + h] / 3;
            continue;
        }
        // The edge tests start at a random edge, so when several exit edges qualify, the choice
        // varies from visit to visit.
        const int start = static_cast<int>(nextRandom(m_random) % 3u);
        int next = -1;
        for (int k = 0; k < 3; ++k) {
            const int i = (start + k) % 3;
            const int neighbor = m_neighbors[3 * static_cast<size_t>(c) + i] / 3;
            // The walk never steps straight back into the cell it just left.
            if (neighbor == previous)
                continue;
            const double* q[3] = {point(v[0]), point(v[1]), point(v[2])};
            // Replacing vertex i by p gives a negative orientation exactly when p lies strictly
            // across edge i from vertex i, so the walk moves to that neighbour.
            q[i] = pp;
            if (orient2d(q[0], q[1], q[2]) < 0.0) {
                next = neighbor;
                break;
            }
        }
        // No edge separates p from this triangle, so p lies inside it or on its boundary.
        if (next < 0)
            return c;
        previous = c;
        c = next;
    }
}

bool DelaunayKernel2D::insert(int p)
{
    const int seed = locate(p);
    // If the located cell is not in conflict, no cell changes and false is returned.
    if (!inConflict(seed, p))
        return false;
    // Each insertion gets two fresh stamp values, which mark cells as in or out of the cavity
    // without clearing m_marks. The stamp starts at zero in triangulate, so the first insertion
    // uses 2 and 3, and the zero marks of new or untouched cells never match either value.
    m_stamp += 2;
    const uint32_t inside = m_stamp, outside = m_stamp + 1;
    m_stack.clear();
    m_cavity.clear();
    m_boundary.clear();
    m_stack.push_back(seed);
    m_marks[seed] = inside;
    // Depth-first flood from the seed through conflicting neighbours. Each neighbour is tested at
    // most once per insertion. Every edge from a cavity cell to a cell not in conflict is kept as
    // boundary slot 3*t+i.
    while (!m_stack.empty()) {
        const int t = m_stack.back();
        m_stack.pop_back();
        m_cavity.push_back(t);
        for (int i = 0; i < 3; ++i) {
            const int n = m_neighbors[3 * static_cast<size_t>(t) + i] / 3;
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
            m_boundary.push_back(3 * t + i);
        }
    }

    // The hole's boundary is one polygon: the new triangles meet across the edges from
    // the new point to its corners, so they pair up by corner.
    m_created.clear();
    // Each boundary edge gets a new triangle: t's corners with vertex i replaced by p, which keeps
    // the counter-clockwise order. The new triangle takes over t's link to the outer cell in both
    // directions.
    for (const int edge : m_boundary) {
        const int t = edge / 3, i = edge % 3;
        const int c = allocateCell();
        const size_t cb = 3 * static_cast<size_t>(c), tb = 3 * static_cast<size_t>(t);
        for (int k = 0; k < 3; ++k)
            m_vertices[cb + k] = m_vertices[tb + k];
        m_vertices[cb + i] = p;
        const int outer = m_neighbors[tb + i];
        m_neighbors[cb + i] = outer;
        m_neighbors[outer] = static_cast<int>(cb) + i;
        m_marks[c] = 0;
        m_created.push_back(c);
        for (int j = 0; j < 3; ++j) {
            if (j == i)
                continue;
            // Edge j of the new cell joins p to the corner in slot 3-i-j, the one index left over;
            // for i=0 and j=1 that is slot 2. The first cell to reach a corner stores its slot
            // there, and the second cell links to it. Corner indices are shifted by one into
            // tables of count+1 entries.
            const size_t corner = static_cast<size_t>(m_vertices[cb + 3 - i - j] + 1);
            // The corner table is compared against this insertion's stamp, so entries left from
            // earlier insertions read as unset.
            if (m_cornerStamp[corner] != inside) {
                m_cornerStamp[corner] = inside;
                m_cornerSlot[corner] = static_cast<int>(cb) + j;
            } else {
                const int other = m_cornerSlot[corner];
                m_neighbors[cb + j] = other;
                m_neighbors[other] = static_cast<int>(cb) + j;
            }
        }
    }
    // The cavity is freed only now because the loop above still reads its cells' vertices and
    // neighbour slots. Freeing it earlier would let allocateCell hand those cells out too soon.
    for (const int t : m_cavity) {
        m_vertices[3 * static_cast<size_t>(t)] = kDead;
        m_free.push_back(t);
    }
    m_hint = m_created.back();
    return true;
}

// Seeds the mesh with the first three points of order that span a triangle: i0, then the first
// point with other coordinates, then the first point off their line. Points skipped along the way
// are inserted later. Returns false, with no cell made, for fewer than three points or when all
// are collinear or coincident.
bool DelaunayKernel2D::buildFirstCell(const std::vector<int>& order, std::vector<char>& placed)
{
    const int n = static_cast<int>(order.size());
    if (n < 3)
        return false;
    int i0 = order[0], i1 = -1, i2 = -1;
    int k = 1;
    for (; k < n && i1 < 0; ++k) {
        const double* a = point(i0);
        const double* b = point(order[k]);
        if (a[0] != b[0] || a[1] != b[1])
            i1 = order[k];
    }
    for (; k < n && i2 < 0; ++k) {
        if (orient2d(point(i0), point(i1), point(order[k])) != 0.0)
            i2 = order[k];
    }
    if (i2 < 0)
        return false;
    // The swap makes the first triangle counter-clockwise, and every later cell inherits that
    // orientation.
    if (orient2d(point(i0), point(i1), point(i2)) < 0.0)
        std::swap(i0, i1);
    placed[i0] = placed[i1] = placed[i2] = 1;
    const int first[3] = {i0, i1, i2};
    int cells[4];
    for (int& c : cells)
        c = allocateCell();
    for (int q = 0; q < 3; ++q)
        m_vertices[3 * static_cast<size_t>(cells[0]) + q] = first[q];
    // Ghost i lies across edge i; swapping its two finite corners makes an outside point
    // in place of the infinite vertex counter-clockwise.
    for (int i = 0; i < 3; ++i) {
        int g[3] = {first[0], first[1], first[2]};
        g[i] = kInfinite;
        std::swap(g[(i + 1) % 3], g[(i + 2) % 3]);
        for (int q = 0; q < 3; ++q)
            m_vertices[3 * static_cast<size_t>(cells[i + 1]) + q] = g[q];
    }
    // Matches each edge against every edge of the other three cells by sorted endpoints. Each
    // edge, ghost edges included, is found in exactly two of the four cells.
    for (int x = 0; x < 4; ++x) {
        for (int ex = 0; ex < 3; ++ex) {
            int ax = m_vertices[3 * static_cast<size_t>(cells[x]) + (ex + 1) % 3];
            int bx = m_vertices[3 * static_cast<size_t>(cells[x]) + (ex + 2) % 3];
            if (ax > bx)
                std::swap(ax, bx);
            for (int y = 0; y < 4; ++y) {
                if (y == x)
                    continue;
                for (int ey = 0; ey < 3; ++ey) {
                    int ay = m_vertices[3 * static_cast<size_t>(cells[y]) + (ey + 1) % 3];
                    int by = m_vertices[3 * static_cast<size_t>(cells[y]) + (ey + 2) % 3];
                    if (ay > by)
                        std::swap(ay, by);
                    if (ax == ay && bx == by)
                        m_neighbors[3 * static_cast<size_t>(cells[x]) + ex] = 3 * cells[y] + ey;
                }
            }
        }
    }
    m_hint = cells[0];
    return true;
}

void DelaunayKernel2D::triangulate(const double* coords, int count)
{
    m_xy = coords;
    m_count = count;
    // m_flat stays true when fewer than three points are given or none span a triangle, and in
    // that case no cells exist.
    m_flat = true;
    m_vertices.clear();
    m_neighbors.clear();
    m_marks.clear();
    m_free.clear();
    m_stamp = 0;
    if (count < 3)
        return;
    // Corner tables used by insert, with one entry per point plus one.
    m_cornerSlot.assign(static_cast<size_t>(count) + 1, 0);
    m_cornerStamp.assign(static_cast<size_t>(count) + 1, 0);
    const std::vector<int> order = spatialInsertionOrder(coords, count, 2);
    std::vector<char> placed(static_cast<size_t>(count), 0);
    // Room for about two cells per point, ghosts included. The vectors still grow if more cells
    // are needed.
    m_vertices.reserve(3 * (2 * static_cast<size_t>(count) + 8));
    m_neighbors.reserve(3 * (2 * static_cast<size_t>(count) + 8));
    if (!buildFirstCell(order, placed))
        return;
    m_flat = false;
    // The three seed points are skipped. A point that insert rejects leaves the mesh unchanged.
    for (const int p : order) {
        if (!placed[p])
            insert(p);
    }
}

void DelaunayKernel2D::finiteCells(std::vector<std::array<int, 3>>& triangles,
                                   std::vector<std::array<int, 3>>& neighbors) const
{
    triangles.clear();
    neighbors.clear();
    const size_t cells = m_vertices.size() / 3;
    // Maps each live finite cell to its output index and every other cell to -1, so a neighbour
    // across a hull edge (a ghost) comes out as -1.
    std::vector<int> position(cells, -1);
    for (size_t c = 0; c < cells; ++c) {
        const int* v = &m_vertices[3 * c];
        if (v[0] == kDead || isGhost(static_cast<int>(c)))
            continue;
        position[c] = static_cast<int>(triangles.size());
        triangles.push_back({v[0], v[1], v[2]});
    }
    neighbors.resize(triangles.size());
    for (size_t c = 0; c < cells; ++c) {
        const int t = position[c];
        if (t < 0)
            continue;
        // Edge (k, k + 1) is opposite vertex k + 2.
        for (int k = 0; k < 3; ++k) {
            // For k=0 the edge (v0, v1) lies opposite v2, so it is read from neighbour slot 2.
            const int across = m_neighbors[3 * c + (k + 2) % 3] / 3;
            neighbors[t][k] = position[across];
        }
    }
}

} // namespace brelm_internal
