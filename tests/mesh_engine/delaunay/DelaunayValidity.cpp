/*
 * Checks a 2D or 3D Delaunay result against the input points and CGAL's exact predicates, and
 * reports each failure through gtest. Each check first walks the elements once. It asserts that
 * indices are in range and distinct, marks used points, sums absolute measure, counts elements
 * with the wrong orientation, and groups elements by sorted face or edge together with the vertex
 * opposite it. It then compares point use with firstOccurrence and total measure with CGAL's hull
 * measure. Every shared face or edge is tested from both sides for manifoldness and for the empty
 * circumsphere or circumcircle rule, and CGAL's element count is compared last when the caller
 * asks for it.
 */
#include "DelaunayCgalChecks.h"
#include "DelaunayTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace delaunay_test {

namespace {

// Keys a point by its exact coordinates. The 2D overload pads z with 0, so both point types share
// one map key type in firstOccurrence.
std::tuple<double, double, double> coordsOf(const BrelmPoint3D& p) { return {p.getX(), p.getY(), p.getZ()}; }
std::tuple<double, double, double> coordsOf(const BrelmPoint2D& p) { return {p.getX(), p.getY(), 0.0}; }

} // namespace

template <typename P>
std::vector<int> firstOccurrence(const std::vector<P>& points)
{
    // Maps exact coordinates to the first index seen. emplace leaves an existing entry alone and
    // returns it, so a repeat gets the earlier index. For example, points A, B, A give 0, 1, 0.
    // Coordinates must match exactly, with no tolerance.
    std::map<std::tuple<double, double, double>, int> first;
    std::vector<int> out(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        out[i] = first.emplace(coordsOf(points[i]), static_cast<int>(i)).first->second;
    return out;
}

// Explicit instantiations for the two point types, because the header only declares the template.
template std::vector<int> firstOccurrence(const std::vector<BrelmPoint3D>&);
template std::vector<int> firstOccurrence(const std::vector<BrelmPoint2D>&);

void expectValidTetrahedralisation(const BrelmDelaunayResult& result, const std::vector<BrelmPoint3D>& points,
                                   bool expectCgalCount)
{
    // ASSERT returns from this void function on failure, so nothing below runs for an unsuccessful
    // result.
    ASSERT_TRUE(result.success) << result.errorMessage;
    const int n = static_cast<int>(points.size());
    std::vector<char> used(points.size(), 0);
    double volume = 0.0;
    int negative = 0;
    // Each face, keyed by its sorted vertex ids, collects pairs of (tetrahedron index, vertex
    // opposite that face). A hull face has one entry, an inner face two, and more than two means
    // the mesh is non-manifold.
    std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> faces; // face -> (tet, opposite)
    for (size_t t = 0; t < result.tetrahedra.size(); ++t) {
        const auto& v = result.tetrahedra[t].vertices;
        for (int i = 0; i < 4; ++i) {
            // The index checks come before used[] and points[] are indexed, so a bad index stops
            // the check instead of reading out of range.
            ASSERT_GE(v[i], 0);
            ASSERT_LT(v[i], n);
            for (int j = i + 1; j < 4; ++j)
                ASSERT_NE(v[i], v[j]);
            used[v[i]] = 1;
        }
        // The records keep a positive orient3D, the negative sense of the mesh core.
        if (cgalOrientation3(points[v[0]], points[v[1]], points[v[2]], points[v[3]]) != -1)
            ++negative;
        const BrelmPoint3D& a = points[v[0]];
        const BrelmVector3D e1(a, points[v[1]]), e2(a, points[v[2]]), e3(a, points[v[3]]);
        // Absolute volume |(e1 x e2) . e3| / 6. Orientation errors are counted separately, so they
        // cannot cancel volume in the hull comparison. For example, the unit corner tetrahedron
        // adds 1/6.
        volume += std::fabs(e1.cross(e2).dot(e3)) / 6.0;
        // Drops each vertex in turn to get the four faces; the dropped vertex is the one opposite
        // that face.
        for (int skip = 0; skip < 4; ++skip) {
            std::array<int, 3> f;
            int k = 0;
            for (int i = 0; i < 4; ++i) {
                if (i != skip)
                    f[k++] = v[i];
            }
            // Sorting makes the key independent of vertex order, so the two tetrahedra on a face
            // meet in one entry.
            std::sort(f.begin(), f.end());
            faces[f].emplace_back(static_cast<int>(t), v[skip]);
        }
    }
    EXPECT_EQ(negative, 0) << "tetrahedra not positively oriented";
    // A point must appear in some element exactly when it is the first point with its coordinates:
    // every repeat stays unused and every distinct point is used.
    const std::vector<int> first = firstOccurrence(points);
    int wrongUse = 0;
    for (int i = 0; i < n; ++i) {
        if ((first[i] == i) != (used[i] != 0))
            ++wrongUse;
    }
    EXPECT_EQ(wrongUse, 0) << "distinct points must be used once, repeats never";
    const double hull = cgalHullVolume(points);
    // The tolerance is 1e-9 relative to the hull volume. The 1e-300 floor keeps the bound positive
    // when the hull is flat and CGAL returns 0.
    EXPECT_NEAR(volume, hull, 1e-9 * std::max(hull, 1e-300));
    int nonManifold = 0, notDelaunay = 0;
    for (const auto& entry : faces) {
        if (entry.second.size() > 2) {
            ++nonManifold;
            continue;
        }
        // A hull face belongs to one tetrahedron, so there is no opposite vertex to test.
        if (entry.second.size() != 2)
            continue;
        // Tests each side's circumsphere against the other side's opposite vertex. Only strictly
        // inside (+1) fails, so cospherical sets such as grid corners pass.
        for (int side = 0; side < 2; ++side) {
            const auto& v = result.tetrahedra[entry.second[side].first].vertices;
            const int other = entry.second[1 - side].second;
            if (cgalInsideSphere(points[v[0]], points[v[1]], points[v[2]], points[v[3]], points[other]) == 1)
                ++notDelaunay;
        }
    }
    EXPECT_EQ(nonManifold, 0);
    EXPECT_EQ(notDelaunay, 0) << "a neighbour's vertex lies strictly inside a circumsphere";
    // Element counts match CGAL only when the triangulation is unique, which is why the caller
    // supplies the flag.
    if (expectCgalCount)
        EXPECT_EQ(static_cast<long long>(result.tetrahedra.size()), cgalTetrahedronCount(points));
}

void expectValidTriangulation(const BrelmDelaunayResult& result, const std::vector<BrelmPoint2D>& points,
                              bool expectCgalCount)
{
    ASSERT_TRUE(result.success) << result.errorMessage;
    const int n = static_cast<int>(points.size());
    std::vector<char> used(points.size(), 0);
    double area = 0.0;
    int clockwise = 0, badNeighbors = 0;
    // Each edge, keyed by (min, max) of its endpoints, collects pairs of (triangle index, vertex
    // opposite that edge).
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges; // edge -> (triangle, opposite)
    const auto& tris = result.triangles;
    for (size_t t = 0; t < tris.size(); ++t) {
        const auto& v = tris[t].vertices;
        for (int i = 0; i < 3; ++i) {
            ASSERT_GE(v[i], 0);
            ASSERT_LT(v[i], n);
            // Comparing each vertex with the next one covers all three pairs of a triangle.
            ASSERT_NE(v[i], v[(i + 1) % 3]);
            used[v[i]] = 1;
        }
        // Every triangle that is not strictly counter-clockwise by exact sign counts, including
        // zero-area triangles.
        if (cgalOrientation2(points[v[0]], points[v[1]], points[v[2]]) != 1)
            ++clockwise;
        const BrelmPoint2D& a = points[v[0]];
        const BrelmPoint2D& b = points[v[1]];
        const BrelmPoint2D& c = points[v[2]];
        area += 0.5 * std::fabs((b.getX() - a.getX()) * (c.getY() - a.getY()) - (b.getY() - a.getY()) * (c.getX() - a.getX()));
        for (int k = 0; k < 3; ++k) {
            const int p = v[k], q = v[(k + 1) % 3];
            // Edge k runs from v[k] to v[k+1], and its opposite vertex is v[(k+2)%3]. For example,
            // k = 2 gives the edge (v2, v0), opposite v1.
            edges[{std::min(p, q), std::max(p, q)}].emplace_back(static_cast<int>(t), v[(k + 2) % 3]);
            // neighbors[k] is read as the triangle across edge k. A negative value means no
            // neighbour; otherwise that triangle must contain each endpoint exactly once.
            const int nb = tris[t].neighbors[k];
            if (nb >= 0) {
                const auto& w = tris[nb].vertices;
                const bool shares = std::count(w.begin(), w.end(), p) == 1 && std::count(w.begin(), w.end(), q) == 1;
                if (!shares)
                    ++badNeighbors;
            }
        }
    }
    EXPECT_EQ(clockwise, 0);
    const std::vector<int> first = firstOccurrence(points);
    int wrongUse = 0;
    for (int i = 0; i < n; ++i) {
        if ((first[i] == i) != (used[i] != 0))
            ++wrongUse;
    }
    EXPECT_EQ(wrongUse, 0) << "distinct points must be used once, repeats never";
    const double hull = cgalHullArea(points);
    EXPECT_NEAR(area, hull, 1e-9 * std::max(hull, 1e-300));
    int nonManifold = 0, notDelaunay = 0, hullWithNeighbor = 0;
    for (const auto& entry : edges) {
        if (entry.second.size() > 2) {
            ++nonManifold;
            continue;
        }
        // A boundary edge belongs to one triangle, and that triangle's neighbour slot for the edge
        // must be exactly -1.
        if (entry.second.size() == 1) {
            const int t = entry.second[0].first;
            for (int k = 0; k < 3; ++k) {
                const int p = tris[t].vertices[k], q = tris[t].vertices[(k + 1) % 3];
                // Finds the slot that holds this edge by comparing its sorted key with the map
                // key.
                if (std::make_pair(std::min(p, q), std::max(p, q)) == entry.first && tris[t].neighbors[k] != -1)
                    ++hullWithNeighbor;
            }
            continue;
        }
        // Same two-sided test as in 3D, using circumcircles; only strictly inside fails.
        for (int side = 0; side < 2; ++side) {
            const auto& v = tris[entry.second[side].first].vertices;
            const int other = entry.second[1 - side].second;
            if (cgalInsideCircle(points[v[0]], points[v[1]], points[v[2]], points[other]) == 1)
                ++notDelaunay;
        }
    }
    EXPECT_EQ(nonManifold, 0);
    EXPECT_EQ(badNeighbors, 0);
    EXPECT_EQ(hullWithNeighbor, 0);
    EXPECT_EQ(notDelaunay, 0) << "a neighbour's vertex lies strictly inside a circumcircle";
    if (expectCgalCount)
        EXPECT_EQ(static_cast<long long>(tris.size()), cgalTriangleCount(points));
}

} // namespace delaunay_test
