#pragma once
// A uniform grid over planar points (indices into a caller's growing list) for the
// neighbourhood queries of the constrained triangulation: points within a box, the first
// point within a distance, the closest pair.

#include "BrelmGeometryTypes.h"

#include <cstddef>
#include <vector>

namespace brelm_internal {

class PointGrid2D {
public:
    // The grid spans the points' box (plus a margin); about one point per cell.
    explicit PointGrid2D(const std::vector<BrelmPoint2D>& points);

    // Registers points[index] (points appended later than construction).
    void add(int index);
    // Calls visit(index) for every point whose cell meets the box.
    template <typename Visit>
    void forEachInBox(double x0, double y0, double x1, double y1, Visit visit) const
    {
        int i0, j0, i1, j1;
        cellOf(x0, y0, i0, j0);
        cellOf(x1, y1, i1, j1);
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                for (const int p : m_cells[static_cast<std::size_t>(j) * m_nx + i])
                    visit(p);
            }
        }
    }
    // Smallest index of a point within distance r of p (squared distance <= r * r), or -1.
    int firstWithin(const BrelmPoint2D& p, double r) const;

    // Smallest distance between two of the points that exceeds `floor`;
    // infinity when there is none.
    static double smallestDistanceAbove(const std::vector<BrelmPoint2D>& points, double floor);

private:
    void cellOf(double x, double y, int& i, int& j) const;

    const std::vector<BrelmPoint2D>& m_points;
    double m_x0 = 0.0, m_y0 = 0.0, m_cell = 1.0;
    int m_nx = 1, m_ny = 1;
    std::vector<std::vector<int>> m_cells;
};

} // namespace brelm_internal
