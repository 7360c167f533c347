#pragma once
// Finds, among the points entered so far, the first one (lowest index) that lies strictly
// closer than a tolerance to a query point. A hash grid with cells as wide as the tolerance
// keeps this near-constant per query; the answer is the same as that of a scan from the
// front of the list.

#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class BrelmPointWelder
{
public:
    explicit BrelmPointWelder(double tolerance);

    // Index of the first entered point whose distance to p is below the tolerance, or -1.
    int findFirstWithin(const BrelmPoint3D& p) const;
    // Enters p and returns its index.
    int add(const BrelmPoint3D& p);
    int size() const { return static_cast<int>(m_points.size()); }

private:
    struct CellKey
    {
        std::int64_t x, y, z;
        bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash
    {
        std::size_t operator()(const CellKey& k) const;
    };

    bool cellOf(const BrelmPoint3D& p, CellKey& key) const;
    bool withinTolerance(const BrelmPoint3D& a, const BrelmPoint3D& b) const;

    double m_tolerance;
    bool m_useGrid;
    std::vector<BrelmPoint3D> m_points;
    // Points too far out for the grid (or every point when no grid is used).
    std::vector<int> m_unbinned;
    std::unordered_map<CellKey, std::vector<int>, CellHash> m_cells;
};
