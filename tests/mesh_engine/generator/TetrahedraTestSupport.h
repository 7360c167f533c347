#pragma once
// Small tetrahedral meshes as plain arrays, for the tests of the passes that work on them.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tet_test {

using Points = std::vector<std::array<double, 3>>;
using Tets = std::vector<std::array<uint32_t, 4>>;

// Six times the signed volume of a tetrahedron.
inline double volume6(const Points& p, const std::array<uint32_t, 4>& t)
{
    const auto& a = p[t[0]];
    const double u[3] = {p[t[1]][0] - a[0], p[t[1]][1] - a[1], p[t[1]][2] - a[2]};
    const double v[3] = {p[t[2]][0] - a[0], p[t[2]][1] - a[1], p[t[2]][2] - a[2]};
    const double w[3] = {p[t[3]][0] - a[0], p[t[3]][1] - a[1], p[t[3]][2] - a[2]};
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

// Every tetrahedron positively oriented.
inline void orient(const Points& p, Tets& tets)
{
    for (auto& t : tets)
        if (volume6(p, t) < 0.0)
            std::swap(t[1], t[2]);
}

} // namespace tet_test
