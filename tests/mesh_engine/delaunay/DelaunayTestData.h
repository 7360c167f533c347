#pragma once
// Point sets and result checks shared by the Delaunay tests.

#include "BrelmDelaunayTypes.h"
#include "BrelmGeometryTypes.h"

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

namespace delaunay_test {

inline std::vector<BrelmPoint3D> randomPoints3D(int count, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<BrelmPoint3D> points;
    for (int i = 0; i < count; ++i) {
        const double x = u(rng), y = u(rng), z = u(rng);
        points.emplace_back(x, y, z);
    }
    return points;
}

inline std::vector<BrelmPoint2D> randomPoints2D(int count, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<BrelmPoint2D> points;
    for (int i = 0; i < count; ++i) {
        const double x = u(rng), y = u(rng);
        points.emplace_back(x, y);
    }
    return points;
}

inline std::vector<BrelmPoint3D> gridPoints3D(int n, double spacing)
{
    std::vector<BrelmPoint3D> points;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                points.emplace_back(i * spacing, j * spacing, k * spacing);
    return points;
}

inline std::vector<BrelmPoint2D> gridPoints2D(int n, double spacing)
{
    std::vector<BrelmPoint2D> points;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            points.emplace_back(i * spacing, j * spacing);
    return points;
}

using Tri = std::array<int, 3>;

// Triangles up to an orientation-keeping rotation (smallest index first).
inline std::set<Tri> triangleSet(const std::vector<BrelmTriangle>& triangles)
{
    std::set<Tri> out;
    for (const BrelmTriangle& t : triangles) {
        Tri v{{t.vertices[0], t.vertices[1], t.vertices[2]}};
        std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
        out.insert(v);
    }
    return out;
}

inline std::set<Tri> triangleSet(const BrelmDelaunayResult& r) { return triangleSet(r.triangles); }

// Index of the first point of the list with the same coordinates, per point.
template <typename P>
std::vector<int> firstOccurrence(const std::vector<P>& points);

// Failures are reported through gtest; `expectCgalCount` also compares element counts
// with CGAL's (meaningful for points in general position only).
void expectValidTetrahedralisation(const BrelmDelaunayResult& result, const std::vector<BrelmPoint3D>& points,
                                   bool expectCgalCount);
void expectValidTriangulation(const BrelmDelaunayResult& result, const std::vector<BrelmPoint2D>& points,
                              bool expectCgalCount);

} // namespace delaunay_test
