#pragma once
// The points one planar remesh triangulates: the discretised boundary rings first, then
// interior points accepted only inside the domain and at a minimum spacing from the boundary
// and from each other. A hash grid of spacing-sized cells keeps the spacing test local.

#include "PlanarGeometry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace brelm {

class RemeshPointStore {
public:
    RemeshPointStore(double cellSize, const std::vector<PlanarPolygon>* domain, double eps, double minSpacing);

    std::int32_t addStorePoint(const BrelmPoint2D& point, bool isBoundary);
    bool tryAddInteriorPoint(const BrelmPoint2D& candidate);
    // Keeps the first `count` points; grid entries beyond them are passed over afterwards.
    void truncate(std::size_t count);

    const std::vector<BrelmPoint2D>& points() const { return m_points; }
    const std::vector<bool>& boundaryFlags() const { return m_boundary; }
    std::size_t size() const { return m_points.size(); }

private:
    struct CellHash {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& cell) const;
    };
    std::pair<std::int64_t, std::int64_t> cellOf(const BrelmPoint2D& point) const;

    double m_cellSize;
    const std::vector<PlanarPolygon>* m_domain;
    double m_eps;
    double m_minSpacingSquared;
    std::vector<BrelmPoint2D> m_points;
    std::vector<bool> m_boundary;
    std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::int32_t>, CellHash> m_grid;
};

// Every constraint edge (both ends set and different) is an edge of an active triangle.
bool allConstraintEdgesPresent(const BrelmDelaunayResult& result, const std::vector<BrelmEdge>& edges);

} // namespace brelm
