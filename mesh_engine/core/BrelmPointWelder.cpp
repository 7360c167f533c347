/*
 * Merges 3D points that lie nearer each other than a tolerance. add stores each point and files
 * its index either in a hash grid of cubic cells one tolerance wide or in an unbinned list.
 * findFirstWithin returns the smallest stored index closer than the tolerance to a query point, or
 * -1 when there is none. Because a cell is as wide as the tolerance, any stored point that is
 * close enough lies in the query's cell or one of its 26 neighbours. Indices follow the order of
 * add, so each cell's list stays ascending.
 */
#include "BrelmPointWelder.h"

#include "BrelmMathUtils.h"

#include <cmath>

namespace {

// Beyond this many cells from the origin a cell number no longer fits an exact integer.
const double kMaxCellIndex = 1e15;

} // namespace

BrelmPointWelder::BrelmPointWelder(double tolerance)
    : m_tolerance(tolerance)
    , m_useGrid(tolerance > 0.0 && std::isfinite(tolerance))
{
}

std::size_t BrelmPointWelder::CellHash::operator()(const CellKey& k) const
{
    // Negative cell numbers are converted to unsigned, and each axis is multiplied by its own
    // constant before mixing, so neighbouring cells land in different buckets.
    std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

bool BrelmPointWelder::cellOf(const BrelmPoint3D& p, CellKey& key) const
{
    const double cx = std::floor(p.getX() / m_tolerance);
    const double cy = std::floor(p.getY() / m_tolerance);
    const double cz = std::floor(p.getZ() / m_tolerance);
    // The test is written negated so that NaN cell numbers also fail. For example, with tolerance
    // 0.01, x = 5 gives cell 500, while x = 1e14 gives 1e16, which is past the limit, so the point
    // goes unbinned.
    if (!(std::fabs(cx) < kMaxCellIndex && std::fabs(cy) < kMaxCellIndex && std::fabs(cz) < kMaxCellIndex))
        return false;
    key = CellKey{static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy), static_cast<std::int64_t>(cz)};
    return true;
}

bool BrelmPointWelder::withinTolerance(const BrelmPoint3D& a, const BrelmPoint3D& b) const
{
    // The comparison is strict, so a point exactly one tolerance away is not a match.
    return BrelmMathUtils::calculateDistance3D(a.getX(), a.getY(), a.getZ(), b.getX(), b.getY(), b.getZ())
           < m_tolerance;
}

int BrelmPointWelder::findFirstWithin(const BrelmPoint3D& p) const
{
    // No distance is below a tolerance of zero or less.
    if (!(m_tolerance > 0.0))
        return -1;

    int best = -1;
    // Unbinned points are always checked by a linear scan, keeping the smallest matching index.
    for (int index : m_unbinned) {
        if ((best < 0 || index < best) && withinTolerance(m_points[static_cast<std::size_t>(index)], p))
            best = index;
    }

    CellKey centre{};
    // A query point without a cell can be near a point in any cell, so every cell is scanned in
    // full.
    if (!m_useGrid || !cellOf(p, centre)) {
        // A point off the grid may be close to any entered point.
        if (m_useGrid) {
            for (const auto& cell : m_cells) {
                for (int index : cell.second) {
                    if ((best < 0 || index < best)
                        && withinTolerance(m_points[static_cast<std::size_t>(index)], p))
                        best = index;
                }
            }
        }
        return best;
    }

    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const auto it = m_cells.find(CellKey{centre.x + dx, centre.y + dy, centre.z + dz});
                if (it == m_cells.end())
                    continue;
                // Indices in a cell ascend, so the first hit is the cell's smallest.
                for (int index : it->second) {
                    // Once a cell's indices reach the current best, none of the rest can improve
                    // it.
                    if (best >= 0 && index >= best)
                        break;
                    if (withinTolerance(m_points[static_cast<std::size_t>(index)], p)) {
                        best = index;
                        break;
                    }
                }
            }
        }
    }
    return best;
}

int BrelmPointWelder::add(const BrelmPoint3D& p)
{
    // The new index is the point's position in m_points.
    const int index = static_cast<int>(m_points.size());
    m_points.push_back(p);
    CellKey key{};
    if (m_useGrid && cellOf(p, key))
        m_cells[key].push_back(index);
    else
        m_unbinned.push_back(index);
    return index;
}
