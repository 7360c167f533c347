// Removal of the slivers left on and near the boundary after the Delaunay refinement: flat
// boundary tetrahedra are peeled where their two boundary triangles lie nearly in one plane
// (the boundary there gets the quadrilateral's other diagonal), inner points are moved to the
// best of a few nearby positions when that widens the flattest tetrahedron around them, and what
// is left goes to the flips and new inner points of the repair pass. The stages share one table
// of the tetrahedra around each point and one quality per tetrahedron, each kept up to date by
// the stage that changes the mesh, so the whole mesh is gone over once.

#include "BrelmSliverCleanup.h"
#include "BrelmTetrahedronFaces.h"
#include "BrelmTetrahedronFlips.h"
#include "BrelmTetrahedronStars.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace brelm_internal {
namespace {

using Vec = std::array<double, 3>;
using SliverTet = std::array<uint32_t, 4>;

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

// Cosine of the smallest dihedral angle of a tetrahedron (1 for a degenerate one): the
// angle's order without its arc cosine.
double largestDihedralCosine(const Vec& a, const Vec& b, const Vec& c, const Vec& d)
{
    // The normals of the faces opposite a, b, c and d, each the cross product of its sides
    // from its first corner in kTetrahedronFaceCorners' order, the sides shared between faces
    // taken once. They follow the faces' winding (outward for a positive tetrahedron, all
    // inward for a negative one, which leaves the angles alike), not the side of the opposite
    // corner: in a flat tetrahedron that side is round-off, and a normal turned by it made the
    // flattest tetrahedron measure 180 degrees.
    const Vec ab = minus(b, a), ac = minus(c, a), ad = minus(d, a);
    const Vec m[4] = {crossOf(minus(c, b), minus(d, b)), crossOf(ac, ad), crossOf(ab, ad), crossOf(ab, ac)};
    Vec n[4];
    for (int k = 0; k < 4; ++k) {
        const double l = std::sqrt(dotOf(m[k], m[k]));
        if (!(l > 0.0))
            return 1.0;
        const double s = (k % 2 == 0 ? 1.0 : -1.0) / l;
        n[k] = {m[k][0] * s, m[k][1] * s, m[k][2] * s};
    }
    // The smallest angle has the largest cosine.
    double largestCosine = -1.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            largestCosine = std::max(largestCosine, -dotOf(n[i], n[j]));
    return std::min(1.0, largestCosine);
}

double degreesOfCosine(double cosine) { return std::acos(cosine) * kDegrees; }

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
Vec outwardNormal(const std::vector<Vec>& p, const SliverTet& t, int k)
{
    const auto& corners = kTetrahedronFaceCorners[k];
    return faceNormalAway(p[t[static_cast<size_t>(corners[0])]], p[t[static_cast<size_t>(corners[1])]],
                          p[t[static_cast<size_t>(corners[2])]], p[t[static_cast<size_t>(k)]]);
}

double tetQuality(const std::vector<Vec>& p, const SliverTet& t) { return sliverQuality(p[t[0]], p[t[1]], p[t[2]], p[t[3]]); }

// The tetrahedron other than i, not removed, that has the triangle opposite corner k of i;
// kNoNeighbour on the boundary.
uint32_t tetrahedronAcross(const TetrahedronStars& stars, const std::vector<SliverTet>& tets, const std::vector<char>& removed,
                           uint32_t i, int k)
{
    const TriangleKey f = tetrahedronFaceKey(tets[i], k);
    for (uint32_t s = stars.first[f.a]; s < stars.first[f.a + 1]; ++s) {
        const uint32_t j = stars.tets[s];
        if (j != i && !removed[j] && hasCorner(tets[j], f.b) && hasCorner(tets[j], f.c))
            return j;
    }
    return kNoNeighbour;
}

// True when a triangle that only one of the tetrahedra left has contains the edge (u, v).
bool edgeOnBoundary(const TetrahedronStars& stars, const std::vector<SliverTet>& tets, const std::vector<char>& removed,
                    uint32_t u, uint32_t v)
{
    for (uint32_t s = stars.first[u]; s < stars.first[u + 1]; ++s) {
        const uint32_t j = stars.tets[s];
        if (removed[j] || !hasCorner(tets[j], v))
            continue;
        for (int k = 0; k < 4; ++k) {
            const uint32_t opposite = tets[j][static_cast<size_t>(k)];
            if (opposite != u && opposite != v && tetrahedronAcross(stars, tets, removed, j, k) == kNoNeighbour)
                return true;
        }
    }
    return false;
}

// Boundary tetrahedra below the target with exactly two boundary triangles nearly in one
// plane are removed, so long as the edge they would expose is not already a
// boundary edge (the boundary stays a closed manifold). Repeated while it removes any: a
// peeled tetrahedron can expose another. Only the tetrahedra below the target are looked at,
// each through the stars of its corners; the stars and qualities follow the removals.
std::size_t peelFlatBoundaryTetrahedra(const std::vector<Vec>& p, std::vector<SliverTet>& tets, TetrahedronStars& stars,
                                       std::vector<double>& quality, double targetDegrees)
{
    const double coplanarCos = std::cos(kPeelNormalDegrees / kDegrees);
    std::vector<uint32_t> flat;
    for (uint32_t i = 0; i < tets.size(); ++i)
        if (quality[i] < targetDegrees)
            flat.push_back(i);
    std::vector<char> removed(flat.empty() ? 0 : tets.size(), 0);
    std::size_t peeled = 0;
    for (bool changed = !flat.empty(); changed;) {
        changed = false;
        for (uint32_t i : flat) {
            if (removed[i])
                continue;
            const SliverTet& t = tets[i];
            int boundary[4], count = 0;
            for (int k = 0; k < 4; ++k)
                if (tetrahedronAcross(stars, tets, removed, i, k) == kNoNeighbour)
                    boundary[count++] = k;
            if (count != 2)
                continue;
            const int k1 = boundary[0], k2 = boundary[1];
            if (edgeOnBoundary(stars, tets, removed, t[static_cast<size_t>(k1)], t[static_cast<size_t>(k2)]))
                continue;
            if (dotOf(outwardNormal(p, t, k1), outwardNormal(p, t, k2)) < coplanarCos)
                continue;
            removed[i] = 1;
            ++peeled;
            changed = true;
        }
    }
    if (peeled == 0)
        return 0;
    std::vector<uint32_t> renumbered(tets.size(), kNoNeighbour);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < tets.size(); ++i)
        if (!removed[i]) {
            renumbered[i] = kept;
            tets[kept] = tets[i];
            quality[kept] = quality[i];
            ++kept;
        }
    tets.resize(kept);
    quality.resize(kept);
    // Each row keeps its ascending order, less the peeled tetrahedra.
    uint32_t written = 0;
    const std::size_t pointCount = stars.first.size() - 1;
    for (std::size_t v = 0; v < pointCount; ++v) {
        const uint32_t begin = stars.first[v], end = stars.first[v + 1];
        stars.first[v] = written;
        for (uint32_t s = begin; s < end; ++s)
            if (renumbered[stars.tets[s]] != kNoNeighbour)
                stars.tets[written++] = renumbered[stars.tets[s]];
    }
    stars.first[pointCount] = written;
    stars.tets.resize(written);
    return peeled;
}

// Inner points of the tetrahedra below the target, each moved to the best of a few candidate
// positions (the centre of its neighbours, steps away from the face opposite it in its
// flattest tetrahedron, small random steps) when that raises the smallest angle around it
// and leaves every tetrahedron around it positively oriented.
std::size_t moveInnerPoints(std::vector<Vec>& p, const std::vector<SliverTet>& tets, const TetrahedronStars& stars,
                            std::vector<double>& quality, const std::vector<uint8_t>& onBoundary, double targetDegrees)
{
    const std::vector<uint32_t>& first = stars.first;
    const std::vector<uint32_t>& around = stars.tets;
    std::mt19937 random(12345u);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::size_t moved = 0;
    std::vector<char> tried(p.size(), 0);
    std::vector<uint32_t> candidates;
    std::vector<Vec> tries;
    std::vector<uint32_t> star;
    for (int pass = 0; pass < 4; ++pass) {
        candidates.clear();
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
            // the position is lost anyway. The angles are compared by their cosines: one arc
            // cosine per position instead of one per tetrahedron. The tetrahedron that stopped
            // a position is looked at first for the next one: a position is mostly lost at the
            // same place, and where the look stops does not change the positions chosen.
            auto starQuality = [&](const Vec& at, double lowestVolume6, double floor) {
                const double floorCosine = floor < 0.0 ? 2.0 : floor >= 180.0 ? -1.0 : std::cos(floor / kDegrees);
                p[v] = at;
                double worstCosine = -1.0;
                bool turned = false;
                for (std::size_t k = 0; k < star.size(); ++k) {
                    const SliverTet& t = tets[star[k]];
                    bool stop = signedVolume6(p[t[0]], p[t[1]], p[t[2]], p[t[3]]) <= lowestVolume6;
                    if (stop) {
                        turned = true;
                    } else {
                        worstCosine = std::max(worstCosine, largestDihedralCosine(p[t[0]], p[t[1]], p[t[2]], p[t[3]]));
                        stop = worstCosine >= floorCosine;
                    }
                    if (stop) {
                        std::swap(star[0], star[k]);
                        break;
                    }
                }
                p[v] = home;
                return turned ? -1.0 : degreesOfCosine(worstCosine);
            };
            // Neighbour centre, mean edge length and the flattest tetrahedron around the point.
            Vec centre = {0.0, 0.0, 0.0};
            double length = 0.0, worst = 180.0;
            int neighbours = 0;
            uint32_t flattest = around[first[v]];
            for (uint32_t k = first[v]; k < first[v + 1]; ++k) {
                const SliverTet& t = tets[around[k]];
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
            star.assign(around.begin() + first[v], around.begin() + first[v + 1]);
            std::swap(star[0], *std::find(star.begin(), star.end(), flattest));
            for (double& c : centre)
                c /= neighbours;
            length /= neighbours;
            const double lowestVolume6 = 1e-9 * length * length * length;
            const double start = starQuality(home, lowestVolume6, -2.0);
            tries.clear();
            tries.push_back(centre);
            tries.push_back({0.5 * (home[0] + centre[0]), 0.5 * (home[1] + centre[1]), 0.5 * (home[2] + centre[2])});
            const SliverTet& t = tets[flattest];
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
                    quality[around[k]] = tetQuality(p, tets[around[k]]);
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
    return degreesOfCosine(largestDihedralCosine(a, b, c, d));
}

double sliverQuality(const Vec& a, const Vec& b, const Vec& c, const Vec& d)
{
    if (!(signedVolume6(a, b, c, d) > 0.0))
        return -1.0;
    return smallestDihedralDegrees(a, b, c, d);
}

SliverCleanupCounts cleanUpSlivers(std::vector<Vec>& points, std::vector<SliverTet>& tetrahedra,
                                   std::vector<uint8_t>& onBoundary, double targetDegrees)
{
    SliverCleanupCounts counts;
    TetrahedronStars stars = tetrahedronStars(points.size(), tetrahedra);
    std::vector<double> quality(tetrahedra.size());
    for (std::size_t i = 0; i < tetrahedra.size(); ++i)
        quality[i] = tetQuality(points, tetrahedra[i]);
    counts.peeled = peelFlatBoundaryTetrahedra(points, tetrahedra, stars, quality, targetDegrees);
    counts.moved = moveInnerPoints(points, tetrahedra, stars, quality, onBoundary, targetDegrees);
    const SliverRepairCounts repair =
        repairSlivers(points, tetrahedra, onBoundary, targetDegrees, std::move(stars), std::move(quality));
    counts.faceFlips = repair.flips.faceFlips;
    counts.edgeRemovals = repair.flips.edgeRemovals;
    counts.inserted = repair.inserted;
    counts.moved += repair.moved;
    return counts;
}

} // namespace brelm_internal
