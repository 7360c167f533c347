#pragma once
// The four triangles of a tetrahedron as hashable keys, for counting how many tetrahedra meet
// at each one (a conforming mesh has every inner triangle twice and every boundary triangle once).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace brelm_internal {

// Corners of the triangle opposite corner k.
constexpr int kTetrahedronFaceCorners[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};

// A triangle by its three node indices in ascending order.
struct TriangleKey {
    uint32_t a, b, c;
    bool operator==(const TriangleKey& o) const { return a == o.a && b == o.b && c == o.c; }
};

struct TriangleKeyHash {
    std::size_t operator()(const TriangleKey& k) const
    {
        return (static_cast<std::size_t>(k.a) * 73856093u) ^ (static_cast<std::size_t>(k.b) * 19349663u) ^
               (static_cast<std::size_t>(k.c) * 83492791u);
    }
};

// The triangle of tetrahedron t opposite its corner k.
inline TriangleKey tetrahedronFaceKey(const std::array<uint32_t, 4>& t, int k)
{
    std::array<uint32_t, 3> v = {t[static_cast<std::size_t>(kTetrahedronFaceCorners[k][0])],
                                 t[static_cast<std::size_t>(kTetrahedronFaceCorners[k][1])],
                                 t[static_cast<std::size_t>(kTetrahedronFaceCorners[k][2])]};
    std::sort(v.begin(), v.end());
    return TriangleKey{v[0], v[1], v[2]};
}

} // namespace brelm_internal
