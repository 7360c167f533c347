// The remesh point store and the constraint-edge check of a triangulation.

#include "RemeshPointStore.h"
#include "RemeshEdgeTable.h"

#include <cmath>
#include <unordered_set>

namespace brelm {

// Holds 2D points with a parallel boundary flag, and indexes only the interior points in a hash
// grid of square cells whose side is the cell size. tryAddInteriorPoint accepts a candidate only
// if it lies inside the domain and is farther than the minimum spacing from every domain vertex,
// every domain edge and every gridded point in the 3×3 block of cells around it. That
// neighbourhood search finds all nearby points only while the cell size is at least the minimum
// spacing. truncate shortens the point and flag arrays but leaves the grid as it is.
// allConstraintEdgesPresent checks a triangulation against a list of required edges.
RemeshPointStore::RemeshPointStore(double cellSize, const std::vector<PlanarPolygon>* domain, double eps,
                                   double minSpacing)
    : m_cellSize(cellSize), m_domain(domain), m_eps(eps), m_minSpacingSquared(minSpacing * minSpacing)
{
}

std::size_t RemeshPointStore::CellHash::operator()(const std::pair<std::int64_t, std::int64_t>& cell) const
{
    const auto a = static_cast<std::uint64_t>(cell.first);
    const auto b = static_cast<std::uint64_t>(cell.second);
    return static_cast<std::size_t>(a * 0x9e3779b97f4a7c15ULL ^ (b + 0x632be59bd9b4e019ULL + (a << 6) + (a >> 2)));
}

std::pair<std::int64_t, std::int64_t> RemeshPointStore::cellOf(const BrelmPoint2D& point) const
{
    // floor keeps negative coordinates in their own cells: with cell size 1, x = -0.2 maps to cell
    // -1, not 0, as truncation would give.
    return {static_cast<std::int64_t>(std::floor(point.getX() / m_cellSize)),
            static_cast<std::int64_t>(std::floor(point.getY() / m_cellSize))};
}

std::int32_t RemeshPointStore::addStorePoint(const BrelmPoint2D& point, bool isBoundary)
{
    m_points.push_back(point);
    m_boundary.push_back(isBoundary);
    const auto index = static_cast<std::int32_t>(m_points.size() - 1);
    // Boundary points are never gridded, so their spacing from interior candidates is checked
    // through the domain's own vertices and edges instead.
    if (!isBoundary)
        m_grid[cellOf(point)].push_back(index);
    return index;
}

bool RemeshPointStore::tryAddInteriorPoint(const BrelmPoint2D& c)
{
    static const std::vector<PlanarPolygon> kNoDomain;
    // A null domain pointer is treated as an empty polygon list.
    const std::vector<PlanarPolygon>& domain = m_domain ? *m_domain : kNoDomain;
    if (!pointInPlanarDomain(domain, c, m_eps))
        return false;
    for (const PlanarPolygon& polygon : domain)
        for (const BrelmPoint2D& v : polygon)
            if (c.distanceSquaredTo(v) <= m_minSpacingSquared)
                return false;
    for (const PlanarPolygon& polygon : domain) {
        const size_t n = polygon.size();
        for (size_t i = 0; i < n; ++i)
            if (pointSegmentDistanceSquared(c, polygon[i], polygon[(i + 1) % n]) <= m_minSpacingSquared)
                return false;
    }
    const auto cell = cellOf(c);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const auto found = m_grid.find({cell.first + dx, cell.second + dy});
            if (found == m_grid.end())
                continue;
            for (std::int32_t index : found->second) {
                // After truncate, the grid can still hold indices past the end of the point array,
                // and this check skips them.
                if (index < 0 || static_cast<std::size_t>(index) >= m_points.size())
                    continue;
                if (c.distanceSquaredTo(m_points[static_cast<std::size_t>(index)]) <= m_minSpacingSquared)
                    return false;
            }
        }
    }
    addStorePoint(c, false);
    return true;
}

void RemeshPointStore::truncate(std::size_t count)
{
    // A count at or above the current size leaves the store unchanged.
    if (count < m_points.size()) {
        m_points.resize(count);
        m_boundary.resize(count);
    }
}

// Returns true when every usable required edge appears as a side of some valid triangle. An empty
// list is trivially satisfied.
bool allConstraintEdgesPresent(const BrelmDelaunayResult& result, const std::vector<BrelmEdge>& edges)
{
    if (edges.empty())
        return true;
    std::unordered_set<std::uint64_t> present;
    present.reserve(result.triangles.size() * 3 + 1);
    for (const BrelmTriangle& t : result.triangles) {
        if (!t.isValid)
            continue;
        for (int k = 0; k < 3; ++k)
            present.insert(undirectedEdgeKey(t.vertices[static_cast<size_t>(k)], t.vertices[static_cast<size_t>((k + 1) % 3)]));
    }
    for (const BrelmEdge& edge : edges) {
        // Edges with a negative endpoint or equal endpoints are skipped, not counted as missing.
        if (edge.start < 0 || edge.end < 0 || edge.start == edge.end)
            continue;
        if (!present.count(undirectedEdgeKey(edge.start, edge.end)))
            return false;
    }
    return true;
}

} // namespace brelm
