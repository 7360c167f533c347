// Point location among tetrahedra through a uniform grid.

#include "BrelmTetrahedronLocator.h"

#include "BrelmMeshIndex.h"

#include <algorithm>
#include <cmath>

namespace brelm_internal {

namespace {

double signedVolume(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d)
{
    return BrelmVector3D(a, b).dot(BrelmVector3D(a, c).cross(BrelmVector3D(a, d)));
}

} // namespace

// Takes the tetrahedra by move and builds a compressed-row table in two passes over the same
// per-tetrahedron cell ranges: the first pass counts entries per cell and the second writes
// tetrahedron indices. With no tetrahedra the grid stays 1×1×1 with an empty table, and contains
// returns false before reading it.
TetrahedronLocator::TetrahedronLocator(std::vector<Tetrahedron> tetrahedra) : m_tetrahedra(std::move(tetrahedra))
{
    if (m_tetrahedra.empty())
        return;
    for (const Tetrahedron& t : m_tetrahedra)
        for (const BrelmPoint3D& p : t)
            m_bounds.expandToInclude(p);
    // About one tetrahedron per cell on average.
    const BrelmVector3D size = m_bounds.getSize();
    // Each extent is floored at 1e-300 so that a flat or line-like set still gives a positive
    // volume for the cube root.
    const double volume = std::max(size.x(), 1e-300) * std::max(size.y(), 1e-300) * std::max(size.z(), 1e-300);
    // The cell edge is chosen so that the number of cells is about the number of tetrahedra; for
    // example, a 10×10×10 box holding 1000 tetrahedra gives cbrt(1000 / 1000) = 1, which is 10
    // cells per axis.
    m_cell = std::cbrt(volume / static_cast<double>(m_tetrahedra.size()));
    const double largest = std::max({size.x(), size.y(), size.z()});
    // A zero, NaN or infinite edge falls back to one cell spanning the largest extent, or to 1
    // when every point coincides.
    if (!(m_cell > 0.0) || !std::isfinite(m_cell))
        m_cell = largest > 0.0 ? largest : 1.0;
    // Never more than 256 cells along an axis.
    m_cell = std::max(m_cell, largest / 256.0);
    if (!(m_cell > 0.0))
        m_cell = 1.0;
    const double extents[3] = {size.x(), size.y(), size.z()};
    // Each axis gets ceil(extent / cell) cells, clamped to 1..256; an axis with zero extent gets
    // one cell.
    for (int a = 0; a < 3; ++a)
        m_count[a] = std::max(1, std::min(256, static_cast<int>(std::ceil(extents[a] / m_cell))));

    const size_t cellCount = static_cast<size_t>(m_count[0]) * m_count[1] * m_count[2];
    m_rowStart.assign(cellCount, 0);
    // The inclusive cell ranges are kept so that the fill pass visits exactly the cells the count
    // pass counted. Because cellOf clamps, every range stays inside the grid.
    std::vector<std::array<int, 6>> ranges(m_tetrahedra.size());
    for (size_t t = 0; t < m_tetrahedra.size(); ++t) {
        BrelmBoundingBox box;
        for (const BrelmPoint3D& p : m_tetrahedra[t])
            box.expandToInclude(p);
        std::array<int, 6>& r = ranges[t];
        cellOf(box.getMinPoint(), r[0], r[1], r[2]);
        cellOf(box.getMaxPoint(), r[3], r[4], r[5]);
        for (int i = r[0]; i <= r[3]; ++i)
            for (int j = r[1]; j <= r[4]; ++j)
                for (int k = r[2]; k <= r[5]; ++k)
                    ++m_rowStart[(static_cast<size_t>(i) * m_count[1] + j) * m_count[2] + k];
    }
    // After this call m_rowStart must hold cellCount + 1 offsets, since the fill copy below drops
    // the last one and contains reads one past each cell.
    m_entries.resize(countsToStarts(m_rowStart));
    // These are per-cell write cursors that start at each cell's offset and advance as indices are
    // written, so each cell lists its tetrahedra in input order.
    std::vector<uint32_t> fill(m_rowStart.begin(), m_rowStart.end() - 1);
    for (size_t t = 0; t < m_tetrahedra.size(); ++t) {
        const std::array<int, 6>& r = ranges[t];
        for (int i = r[0]; i <= r[3]; ++i)
            for (int j = r[1]; j <= r[4]; ++j)
                for (int k = r[2]; k <= r[5]; ++k)
                    m_entries[fill[(static_cast<size_t>(i) * m_count[1] + j) * m_count[2] + k]++] =
                        static_cast<uint32_t>(t);
    }
}

// Indices are clamped into the grid, so a point below the box maps to 0 and one beyond it maps to
// the last cell. The result is whether the point lies in the box up to a slack of 1e-9 of the
// grid. For example, with low 0, cell 1 and 10 cells, x = 10 gives index 9 and within, while x =
// -0.5 gives index 0 but not within.
bool TetrahedronLocator::cellOf(const BrelmPoint3D& p, int& i, int& j, int& k) const
{
    const BrelmPoint3D low = m_bounds.getMinPoint();
    int* out[3] = {&i, &j, &k};
    bool within = true;
    for (int a = 0; a < 3; ++a) {
        const double offset = (p.data()[a] - low.data()[a]) / m_cell;
        int index = 0;
        if (offset >= static_cast<double>(m_count[a])) {
            index = m_count[a] - 1;
        } else if (offset > 0.0) {
            index = static_cast<int>(offset);
        }
        *out[a] = index;
        within = within && offset > -1e-9 * m_count[a] && offset < m_count[a] * (1.0 + 1e-9);
    }
    return within;
}

// A degenerate tetrahedron of zero volume never contains a point. The fourth coordinate is 1 minus
// the other three, and the -1e-9 slack is in barycentric units, so it scales with the tetrahedron.
bool TetrahedronLocator::inside(const Tetrahedron& t, const BrelmPoint3D& p)
{
    const double whole = signedVolume(t[0], t[1], t[2], t[3]);
    if (whole == 0.0)
        return false;
    // Barycentric coordinates of p, each the signed volume with p in one vertex's place.
    const double b0 = signedVolume(p, t[1], t[2], t[3]) / whole;
    const double b1 = signedVolume(t[0], p, t[2], t[3]) / whole;
    const double b2 = signedVolume(t[0], t[1], p, t[3]) / whole;
    const double b3 = 1.0 - b0 - b1 - b2;
    const double slack = -1e-9;
    return b0 >= slack && b1 >= slack && b2 >= slack && b3 >= slack;
}

// Only the tetrahedra listed in p's own cell are tested; a point outside the grid's box is
// rejected without any test.
bool TetrahedronLocator::contains(const BrelmPoint3D& p) const
{
    if (m_tetrahedra.empty())
        return false;
    int i = 0, j = 0, k = 0;
    if (!cellOf(p, i, j, k))
        return false;
    const size_t cell = (static_cast<size_t>(i) * m_count[1] + j) * m_count[2] + k;
    for (uint32_t e = m_rowStart[cell]; e < m_rowStart[cell + 1]; ++e)
        if (inside(m_tetrahedra[m_entries[e]], p))
            return true;
    return false;
}

} // namespace brelm_internal
