/*
 * Buckets point indices into a uniform grid over the bounding box of the finite coordinates, sized
 * for about one point per cell, and answers box queries and smallest-index-within-radius queries.
 * The grid holds a reference to the caller's vector, so points appended there later can be
 * registered with add. cellOf clamps every coordinate into the grid, including coordinates outside
 * the original box and non-finite ones. The closest-pair search is a separate static sweep that
 * does not use the grid.
 */
#include "BrelmPointGrid2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace brelm_internal {

PointGrid2D::PointGrid2D(const std::vector<BrelmPoint2D>& points) : m_points(points)
{
    double x1 = 0.0, y1 = 0.0;
    bool any = false;
    // Non-finite points are left out of the box but are still added below, where any non-finite
    // axis maps to index 0.
    for (const BrelmPoint2D& p : points) {
        if (!std::isfinite(p.getX()) || !std::isfinite(p.getY()))
            continue;
        if (!any) {
            m_x0 = x1 = p.getX();
            m_y0 = y1 = p.getY();
            any = true;
        }
        m_x0 = std::min(m_x0, p.getX());
        m_y0 = std::min(m_y0, p.getY());
        x1 = std::max(x1, p.getX());
        y1 = std::max(y1, p.getY());
    }
    const double w = x1 - m_x0, h = y1 - m_y0;
    const double extent = std::max(w, h);
    const size_t n = std::max<size_t>(points.size(), 1);
    // The cell side is the square root of box area per point. Each box side is floored at a
    // millionth of the extent so a flat set still has area, and the cell is at least extent/4096,
    // which caps each axis at 4097 cells. For example, 100 points over a 10 by 10 box give side 1
    // and an 11 by 11 grid. With zero extent the side is 1 and the grid is a single cell.
    m_cell = extent > 0.0 ? std::max(std::sqrt(std::max(w, extent * 1e-6) * std::max(h, extent * 1e-6) / n),
                                     extent / 4096.0)
                          : 1.0;
    m_nx = std::max(1, static_cast<int>(std::floor(w / m_cell)) + 1);
    m_ny = std::max(1, static_cast<int>(std::floor(h / m_cell)) + 1);
    m_cells.assign(static_cast<size_t>(m_nx) * m_ny, {});
    for (size_t i = 0; i < points.size(); ++i)
        add(static_cast<int>(i));
}

void PointGrid2D::cellOf(double x, double y, int& i, int& j) const
{
    const double fx = (x - m_x0) / m_cell, fy = (y - m_y0) / m_cell;
    // Clamping in both directions sends points and query boxes beyond the grid into its border
    // cells, so forEachInBox still visits those points.
    i = std::isfinite(fx) ? static_cast<int>(std::min<double>(std::max(std::floor(fx), 0.0), m_nx - 1)) : 0;
    j = std::isfinite(fy) ? static_cast<int>(std::min<double>(std::max(std::floor(fy), 0.0), m_ny - 1)) : 0;
}

void PointGrid2D::add(int index)
{
    int i, j;
    cellOf(m_points[index].getX(), m_points[index].getY(), i, j);
    m_cells[static_cast<size_t>(j) * m_nx + i].push_back(index);
}

int PointGrid2D::firstWithin(const BrelmPoint2D& p, double r) const
{
    const double limit = r * r;
    int best = -1;
    forEachInBox(p.getX() - r, p.getY() - r, p.getX() + r, p.getY() + r, [&](int k) {
        // Cells are not visited in index order, so the smallest qualifying index is tracked
        // explicitly.
        if ((best < 0 || k < best) && m_points[k].distanceSquaredTo(p) <= limit)
            best = k;
    });
    return best;
}

double PointGrid2D::smallestDistanceAbove(const std::vector<BrelmPoint2D>& points, double floor)
{
    // Sweep in x with the points of the current strip ordered by y.
    std::vector<int> order(points.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return points[a].getX() < points[b].getX(); });
    double best = std::numeric_limits<double>::infinity();
    std::set<std::pair<double, int>> strip;
    size_t left = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const BrelmPoint2D& p = points[order[k]];
        // Points further left than the current best distance cannot pair with p, so they leave the
        // strip.
        while (left < k && p.getX() - points[order[left]].getX() > best) {
            strip.erase({points[order[left]].getY(), order[left]});
            ++left;
        }
        // Until some distance is found, every strip point is a candidate.
        const double reach = std::isfinite(best) ? best : std::numeric_limits<double>::max();
        for (auto it = strip.lower_bound({p.getY() - reach, -1}); it != strip.end() && it->first <= p.getY() + reach;
             ++it) {
            const double d = std::sqrt(points[it->second].distanceSquaredTo(p));
            // Distances at or below floor are ignored, such as those between duplicates when floor
            // is 0.
            if (d > floor && d < best)
                best = d;
        }
        strip.insert({p.getY(), order[k]});
    }
    return best;
}

} // namespace brelm_internal
