#pragma once
// Whether a point lies in a set of tetrahedra: a uniform grid over their boxes lists, per
// cell, the tetrahedra whose box meets it, so a query tests only the few of its cell.

#include "BrelmGeometryTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace brelm_internal {

class TetrahedronLocator {
public:
    using Tetrahedron = std::array<BrelmPoint3D, 4>;

    explicit TetrahedronLocator(std::vector<Tetrahedron> tetrahedra);

    bool empty() const { return m_tetrahedra.empty(); }
    // Inside or on the boundary of one of the tetrahedra, within a small slack relative to
    // its size.
    bool contains(const BrelmPoint3D& p) const;

private:
    bool cellOf(const BrelmPoint3D& p, int& i, int& j, int& k) const;
    static bool inside(const Tetrahedron& t, const BrelmPoint3D& p);

    std::vector<Tetrahedron> m_tetrahedra;
    BrelmBoundingBox m_bounds;
    double m_cell = 1.0;
    int m_count[3] = {1, 1, 1};
    std::vector<uint32_t> m_rowStart;
    std::vector<uint32_t> m_entries;
};

} // namespace brelm_internal
