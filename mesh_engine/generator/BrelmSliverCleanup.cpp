// Removal of the slivers left on and near the boundary after the Delaunay refinement: flat
// boundary tetrahedra are peeled where their two boundary triangles lie nearly in one plane
// (the boundary there gets the quadrilateral's other diagonal), inner points are moved to the
// best of a few nearby positions when that widens the flattest tetrahedron around them, and what
// is left goes to the flips and new inner points of the repair pass.

#include "BrelmSliverCleanup.h"
#include "BrelmTetrahedronFaces.h"
#include "BrelmTetrahedronFlips.h"
#include "BrelmTetrahedronStars.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

namespace brelm_internal {
namespace {

using Vec = std::array<double, 3>;

Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec crossOf(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dotOf(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

constexpr double kDegrees = 180.0 / M_PI;
// Largest angle between the outward normals of a peeled tetrahedron's two boundary
// triangles: flat stretches and gentle curves only, so that the part's volume and sharp
// edges stay as they were.
constexpr double kPeelNormalDegrees = 5.0;

double signedVolume6(const Vec& a, const Vec& b, const Vec& c, const Vec& d)
{
    return dotOf(minus(b, a), crossOf(minus(c, a), minus(d, a)));
}

// Unit normal of the triangle (a, b, c) pointing away from `opposite` (zero if degenerate).
Vec faceNormalAway(const Vec& a, const Vec& b, const Vec& c, const Vec& opposite)
{
    Vec n = crossOf(minus(b, a), minus(c, a));
    if (dotOf(n, minus(a, opposite)) < 0.0)
        n = {-n[0], -n[1], -n[2]};
    const double l = std::sqrt(dotOf(n, n));
    return l > 0.0 ? Vec{n[0] / l, n[1] / l, n[2] / l} : Vec{0.0, 0.0, 0.0};
}

// Unit normal of the face of `t` opposite its corner k, pointing away from that corner.
Vec outwardNormal(const std::vector<Vec>& p, const std::array<uint32_t, 4>& t, int k)
{
    const auto& corners = kTetrahedronFaceCorners[k];
    return faceNormalAway(p[t[static_cast<size_t>(corners[0])]], p[t[static_cast<size_t>(corners[1])]],
                          p[t[static_cast<size_t>(corners[2])]], p[t[static_cast<size_t>(k)]]);
}

uint64_t sliverEdgeKey(uint32_t a, uint32_t b)
{
    if (a > b)
        std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

double tetDihedral(const std::vector<Vec>& p, const std::array<uint32_t, 4>& t)
{
    return smallestDihedralDegrees(p[t[0]], p[t[1]], p[t[2]], p[t[3]]);
}

// Boundary tetrahedra below the target with exactly two boundary triangles nearly in one
// plane are removed, so long as the edge they would expose is not already a
// boundary edge (the boundary stays a closed manifold). Repeated while it removes any: a
// peeled tetrahedron can expose another.
std::size_t peelFlatBoundaryTetrahedra(const std::vector<Vec>& p, std::vector<std::array<uint32_t, 4>>& tets,
                                       double targetDegrees)
{
    const double coplanarCos = std::cos(kPeelNormalDegrees / kDegrees);
    // Faces by the tetrahedron across them; a peel turns the faces it exposes into boundary
    // faces of their other tetrahedra, so each pass only looks at counts.
    std::vector<std::array<uint32_t, 4>> across = tetrahedronNeighbours(tetrahedronStars(p.size(), tets), tets);
    std::vector<uint8_t> boundaryFaces(tets.size(), 0);
    std::unordered_map<uint64_t, int> boundaryEdgeUses;
    auto changeBoundaryFace = [&](const TriangleKey& f, int delta) {
        boundaryEdgeUses[sliverEdgeKey(f.a, f.b)] += delta;
        boundaryEdgeUses[sliverEdgeKey(f.b, f.c)] += delta;
        boundaryEdgeUses[sliverEdgeKey(f.a, f.c)] += delta;
    };
    for (std::size_t i = 0; i < tets.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (across[i][static_cast<size_t>(k)] == kNoNeighbour) {
                ++boundaryFaces[i];
                changeBoundaryFace(tetrahedronFaceKey(tets[i], k), +1);
            }

    std::vector<char> removed(tets.size(), 0);
    std::size_t peeled = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < tets.size(); ++i) {
            if (removed[i] || boundaryFaces[i] != 2)
                continue;
            const auto& t = tets[i];
            int boundary[4], count = 0;
            for (int k = 0; k < 4; ++k)
                if (across[i][static_cast<size_t>(k)] == kNoNeighbour)
                    boundary[count++] = k;
            if (tetDihedral(p, t) >= targetDegrees)
                continue;
            const int k1 = boundary[0], k2 = boundary[1];
            if (boundaryEdgeUses[sliverEdgeKey(t[static_cast<size_t>(k1)], t[static_cast<size_t>(k2)])] > 0)
                continue;
            if (dotOf(outwardNormal(p, t, k1), outwardNormal(p, t, k2)) < coplanarCos)
                continue;
            removed[i] = 1;
            ++peeled;
            changed = true;
            for (int k = 0; k < 4; ++k) {
                const TriangleKey f = tetrahedronFaceKey(t, k);
                if (k == k1 || k == k2) {
                    changeBoundaryFace(f, -1);
                    continue;
                }
                changeBoundaryFace(f, +1);
                const uint32_t j = across[i][static_cast<size_t>(k)];
                for (int m = 0; m < 4; ++m)
                    if (across[j][static_cast<size_t>(m)] == i) {
                        across[j][static_cast<size_t>(m)] = kNoNeighbour;
                        ++boundaryFaces[j];
                    }
            }
        }
    }
    if (peeled > 0) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < tets.size(); ++i)
            if (!removed[i])
                tets[kept++] = tets[i];
        tets.resize(kept);
    }
    return peeled;
}

// Inner points of the tetrahedra below the target, each moved to the best of a few candidate
// positions (the centre of its neighbours, steps away from the face opposite it in its
// flattest tetrahedron, small random steps) when that raises the smallest angle around it
// and leaves every tetrahedron around it positively oriented.
std::size_t moveInnerPoints(std::vector<Vec>& p, const std::vector<std::array<uint32_t, 4>>& tets,
                            const std::vector<uint8_t>& onBoundary, double targetDegrees)
{
    std::vector<uint32_t> first(p.size() + 1, 0), around(tets.size() * 4);
    for (const auto& t : tets)
        for (uint32_t v : t)
            ++first[v + 1];
    for (std::size_t v = 0; v < p.size(); ++v)
        first[v + 1] += first[v];
    {
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (std::size_t i = 0; i < tets.size(); ++i)
            for (uint32_t v : tets[i])
                around[fill[v]++] = static_cast<uint32_t>(i);
    }
    std::mt19937 random(12345u);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::size_t moved = 0;
    std::vector<char> tried(p.size(), 0);
    // Each tetrahedron's smallest angle, kept up to date as points move.
    std::vector<double> quality(tets.size());
    for (std::size_t i = 0; i < tets.size(); ++i)
        quality[i] = tetDihedral(p, tets[i]);
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<uint32_t> candidates;
        for (std::size_t i = 0; i < tets.size(); ++i)
            if (quality[i] < targetDegrees)
                for (uint32_t v : tets[i])
                    if (v < onBoundary.size() && onBoundary[v] == 0 && !tried[v]) {
                        tried[v] = 1;
                        candidates.push_back(v);
                    }
        if (candidates.empty())
            break;
        std::size_t movedThisPass = 0;
        for (uint32_t v : candidates) {
            tried[v] = 0;
            const Vec home = p[v];
            // The smallest angle around the point placed at `at` (-1 if a tetrahedron turns
            // flat or inside out); it stops at the first angle no better than `floor`, where
            // the position is lost anyway.
            auto starQuality = [&](const Vec& at, double lowestVolume6, double floor) {
                p[v] = at;
                double worst = 180.0;
                for (uint32_t k = first[v]; k < first[v + 1]; ++k) {
                    const auto& t = tets[around[k]];
                    if (signedVolume6(p[t[0]], p[t[1]], p[t[2]], p[t[3]]) <= lowestVolume6) {
                        worst = -1.0;
                        break;
                    }
                    worst = std::min(worst, tetDihedral(p, t));
                    if (worst <= floor)
                        break;
                }
                p[v] = home;
                return worst;
            };
            // Neighbour centre, mean edge length and the flattest tetrahedron around the point.
            Vec centre = {0.0, 0.0, 0.0};
            double length = 0.0, worst = 180.0;
            int neighbours = 0;
            uint32_t flattest = around[first[v]];
            for (uint32_t k = first[v]; k < first[v + 1]; ++k) {
                const auto& t = tets[around[k]];
                for (uint32_t w : t)
                    if (w != v) {
                        for (int c = 0; c < 3; ++c)
                            centre[static_cast<size_t>(c)] += p[w][static_cast<size_t>(c)];
                        const Vec d = minus(p[w], home);
                        length += std::sqrt(dotOf(d, d));
                        ++neighbours;
                    }
                const double a = quality[around[k]];
                if (a < worst) {
                    worst = a;
                    flattest = around[k];
                }
            }
            if (neighbours == 0)
                continue;
            for (double& c : centre)
                c /= neighbours;
            length /= neighbours;
            const double lowestVolume6 = 1e-9 * length * length * length;
            const double start = starQuality(home, lowestVolume6, -2.0);
            std::vector<Vec> tries;
            tries.push_back(centre);
            tries.push_back({0.5 * (home[0] + centre[0]), 0.5 * (home[1] + centre[1]), 0.5 * (home[2] + centre[2])});
            const auto& t = tets[flattest];
            int corner = 0;
            while (t[static_cast<size_t>(corner)] != v)
                ++corner;
            const Vec n = outwardNormal(p, t, corner); // points away from v
            for (double step : {0.05, 0.1, 0.2, 0.35})
                tries.push_back({home[0] - step * length * n[0], home[1] - step * length * n[1],
                                 home[2] - step * length * n[2]});
            for (int r = 0; r < 8; ++r)
                tries.push_back({home[0] + 0.15 * length * unit(random), home[1] + 0.15 * length * unit(random),
                                 home[2] + 0.15 * length * unit(random)});
            double best = start;
            Vec bestAt = home;
            for (const Vec& at : tries) {
                const double q = starQuality(at, lowestVolume6, best + 1e-6);
                if (q > best + 1e-6) {
                    best = q;
                    bestAt = at;
                }
            }
            if (bestAt != home) {
                p[v] = bestAt;
                ++movedThisPass;
                for (uint32_t k = first[v]; k < first[v + 1]; ++k)
                    quality[around[k]] = tetDihedral(p, tets[around[k]]);
            }
        }
        moved += movedThisPass;
        if (movedThisPass == 0)
            break;
    }
    return moved;
}

} // namespace

double smallestDihedralDegrees(const Vec& a, const Vec& b, const Vec& c, const Vec& d)
{
    const Vec* corners[4] = {&a, &b, &c, &d};
    Vec n[4];
    // The normals follow the faces' winding (outward for a positive tetrahedron, all inward for
    // a negative one, which leaves the angles alike), not the side of the opposite corner: in a
    // flat tetrahedron that side is round-off, and a normal turned by it made the flattest
    // tetrahedron measure 180 degrees.
    for (int k = 0; k < 4; ++k) {
        const auto& face = kTetrahedronFaceCorners[k];
        const Vec& p0 = *corners[face[0]];
        Vec m = crossOf(minus(*corners[face[1]], p0), minus(*corners[face[2]], p0));
        const double l = std::sqrt(dotOf(m, m));
        if (!(l > 0.0))
            return 0.0;
        const double s = (k % 2 == 0 ? 1.0 : -1.0) / l;
        n[k] = {m[0] * s, m[1] * s, m[2] * s};
    }
    // The smallest angle has the largest cosine: one arc cosine instead of six.
    double largestCosine = -1.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            largestCosine = std::max(largestCosine, -dotOf(n[i], n[j]));
    return std::acos(std::min(1.0, largestCosine)) * kDegrees;
}

SliverCleanupCounts cleanUpSlivers(std::vector<Vec>& points, std::vector<std::array<uint32_t, 4>>& tetrahedra,
                                   std::vector<uint8_t>& onBoundary, double targetDegrees)
{
    SliverCleanupCounts counts;
    counts.peeled = peelFlatBoundaryTetrahedra(points, tetrahedra, targetDegrees);
    counts.moved = moveInnerPoints(points, tetrahedra, onBoundary, targetDegrees);
    const SliverRepairCounts repair = repairSlivers(points, tetrahedra, onBoundary, targetDegrees);
    counts.faceFlips = repair.flips.faceFlips;
    counts.edgeRemovals = repair.flips.edgeRemovals;
    counts.inserted = repair.inserted;
    counts.moved += repair.moved;
    return counts;
}

} // namespace brelm_internal
