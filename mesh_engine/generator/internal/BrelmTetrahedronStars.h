#pragma once
// The tetrahedra around each point, as compressed rows, and the faces of the tetrahedra
// gathered through them: every face is found among the few tetrahedra at its smallest corner,
// so no table of every face of the mesh is needed.

#include "BrelmTetrahedronFaces.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brelm_internal {

constexpr uint32_t kNoNeighbour = UINT32_MAX;

struct TetrahedronStars {
    // The tetrahedra at point v are tets[first[v]] .. tets[first[v + 1] - 1], ascending.
    std::vector<uint32_t> first;
    std::vector<uint32_t> tets;
};

// Points past `pointCount` have no row; a tetrahedron that names a point twice is listed once
// in that point's row.
inline TetrahedronStars tetrahedronStars(std::size_t pointCount, const std::vector<std::array<uint32_t, 4>>& tets)
{
    TetrahedronStars stars;
    stars.first.assign(pointCount + 1, 0);
    auto distinctCorners = [pointCount](const std::array<uint32_t, 4>& t, uint32_t* out) {
        int n = 0;
        for (int k = 0; k < 4; ++k) {
            const uint32_t v = t[static_cast<std::size_t>(k)];
            bool seen = v >= pointCount;
            for (int j = 0; j < k && !seen; ++j)
                seen = t[static_cast<std::size_t>(j)] == v;
            if (!seen)
                out[n++] = v;
        }
        return n;
    };
    uint32_t corners[4];
    for (const auto& t : tets) {
        const int n = distinctCorners(t, corners);
        for (int k = 0; k < n; ++k)
            ++stars.first[corners[k] + 1];
    }
    for (std::size_t v = 0; v < pointCount; ++v)
        stars.first[v + 1] += stars.first[v];
    stars.tets.resize(stars.first[pointCount]);
    std::vector<uint32_t> fill(stars.first.begin(), stars.first.end() - 1);
    for (std::size_t i = 0; i < tets.size(); ++i) {
        const int n = distinctCorners(tets[i], corners);
        for (int k = 0; k < n; ++k)
            stars.tets[fill[corners[k]]++] = static_cast<uint32_t>(i);
    }
    return stars;
}

// A triangle's corners in increasing order: the one key of a face, whichever tetrahedron names it.
inline void sortCorners(uint32_t& x, uint32_t& y, uint32_t& z)
{
    if (x > y)
        std::swap(x, y);
    if (y > z)
        std::swap(y, z);
    if (x > y)
        std::swap(x, y);
}

inline bool hasCorner(const std::array<uint32_t, 4>& t, uint32_t v)
{
    return t[0] == v || t[1] == v || t[2] == v || t[3] == v;
}

// One face of a tetrahedron, as met while its faces are gathered.
struct TetrahedronFaceUse {
    uint32_t b, c;   // the face's two larger corners (its smallest is the row's point)
    uint32_t tet;
    uint32_t corner; // the tetrahedron's corner opposite the face
};

// Calls visit(face, uses, count) once for every distinct face of the tetrahedra, with the
// `count` uses of it (a face named twice by one tetrahedron counts twice). The faces are
// gathered point by point, each at its smallest corner, from the tetrahedra in that point's
// row: one look at each tetrahedron per corner, no table of every face.
template <class Visit>
void forEachTetrahedronFace(const TetrahedronStars& stars, const std::vector<std::array<uint32_t, 4>>& tets,
                            Visit&& visit)
{
    std::vector<TetrahedronFaceUse> uses;
    const std::size_t pointCount = stars.first.empty() ? 0 : stars.first.size() - 1;
    for (std::size_t a = 0; a < pointCount; ++a) {
        uses.clear();
        for (uint32_t s = stars.first[a]; s < stars.first[a + 1]; ++s) {
            const uint32_t j = stars.tets[s];
            const auto& t = tets[j];
            for (int k = 0; k < 4; ++k) {
                uint32_t x = t[static_cast<std::size_t>(kTetrahedronFaceCorners[k][0])];
                uint32_t y = t[static_cast<std::size_t>(kTetrahedronFaceCorners[k][1])];
                uint32_t z = t[static_cast<std::size_t>(kTetrahedronFaceCorners[k][2])];
                sortCorners(x, y, z);
                if (x == a)
                    uses.push_back({y, z, j, static_cast<uint32_t>(k)});
            }
        }
        std::sort(uses.begin(), uses.end(), [](const TetrahedronFaceUse& x, const TetrahedronFaceUse& y) {
            return x.b != y.b ? x.b < y.b : x.c != y.c ? x.c < y.c : x.tet < y.tet;
        });
        for (std::size_t i = 0; i < uses.size();) {
            std::size_t j = i + 1;
            while (j < uses.size() && uses[j].b == uses[i].b && uses[j].c == uses[i].c)
                ++j;
            visit(TriangleKey{static_cast<uint32_t>(a), uses[i].b, uses[i].c}, &uses[i], j - i);
            i = j;
        }
    }
}

// For every tetrahedron and corner k, the other tetrahedron that has the face opposite k;
// kNoNeighbour on the boundary. A face of more than two tetrahedra pairs its first two.
inline std::vector<std::array<uint32_t, 4>> tetrahedronNeighbours(const TetrahedronStars& stars,
                                                                  const std::vector<std::array<uint32_t, 4>>& tets)
{
    std::vector<std::array<uint32_t, 4>> neighbours(tets.size(), {kNoNeighbour, kNoNeighbour, kNoNeighbour, kNoNeighbour});
    forEachTetrahedronFace(stars, tets, [&](const TriangleKey&, const TetrahedronFaceUse* use, std::size_t count) {
        if (count < 2)
            return;
        neighbours[use[0].tet][use[0].corner] = use[1].tet;
        neighbours[use[1].tet][use[1].corner] = use[0].tet;
    });
    return neighbours;
}

} // namespace brelm_internal
