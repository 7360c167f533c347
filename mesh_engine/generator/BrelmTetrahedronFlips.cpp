// Flips around slivers: each flat tetrahedron, flattest first, gets the best of the 2-3 flips
// across its inner triangles and the removals of its inner edges, when that best one raises the
// smallest angle of what it replaces. Edge removal picks the ring's triangulation by dynamic
// programming over the ring's corners (the triangulation whose worst tetrahedron is best). The
// triangles that change are all inner ones: a boundary triangle is never the face two flipped
// tetrahedra share, and the outer faces of what a flip replaces are the outer faces of what it
// puts in their place.

#include "BrelmTetrahedronFlips.h"
#include "BrelmSliverCleanup.h"
#include "BrelmTetrahedronFaces.h"
#include "BrelmTetrahedronStars.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <unordered_map>
#include <utility>

namespace brelm_internal {
namespace {

using FlipPoint = std::array<double, 3>;
using FlipTet = std::array<uint32_t, 4>;

constexpr uint32_t kNoTetrahedron = UINT32_MAX;
// Rings of more corners than this are left alone: the dynamic programme grows with the cube
// of the ring, and such edges are rare around slivers.
constexpr std::size_t kLargestRing = 12;
// Smallest gain, in degrees, for which a flip is worth making (keeps round-off from cycling).
constexpr double kLeastGainDegrees = 1e-4;
// Tetrahedra a new point's set may take in beyond the sets it starts from.
constexpr int kCavityGrowth = 6;

double orientation6(const FlipPoint& a, const FlipPoint& b, const FlipPoint& c, const FlipPoint& d)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

struct FlipPlan {
    std::vector<uint32_t> replaced;
    std::vector<FlipTet> added;
    double oldWorst = 0.0;
    double newWorst = -1.0;
    bool edgeRemoval = false;
};

class FlipMesh {
public:
    // The given tetrahedra are found through the rows of tetrahedra at their points; only the
    // faces a change touches go into the table, so a mesh with few slivers costs little more
    // than one pass over it.
    FlipMesh(std::vector<FlipPoint>& points, std::vector<FlipTet>& tets)
        : m_p(points), m_tets(tets), m_stars(tetrahedronStars(points.size(), tets))
    {
        m_dead.assign(m_tets.size(), 0);
        m_quality.resize(m_tets.size());
        for (uint32_t i = 0; i < m_tets.size(); ++i)
            m_quality[i] = quality(m_tets[i]);
    }

    // The stars and qualities of the given tetrahedra, as the caller has them.
    FlipMesh(std::vector<FlipPoint>& points, std::vector<FlipTet>& tets, TetrahedronStars&& stars,
             std::vector<double>&& quality)
        : m_p(points), m_tets(tets), m_stars(std::move(stars)), m_quality(std::move(quality))
    {
        m_dead.assign(m_tets.size(), 0);
    }

    // Smallest dihedral angle of a positively oriented tetrahedron; -1 for any other.
    double quality(const FlipTet& t) const { return sliverQuality(m_p[t[0]], m_p[t[1]], m_p[t[2]], m_p[t[3]]); }

    std::size_t size() const { return m_tets.size(); }
    bool alive(uint32_t i) const { return m_dead[i] == 0; }
    double qualityOf(uint32_t i) const { return m_quality[i]; }
    const FlipTet& tet(uint32_t i) const { return m_tets[i]; }

    // The tetrahedron across the triangle `key` from `from`; kNoTetrahedron on the boundary.
    uint32_t across(const TriangleKey& key, uint32_t from) const
    {
        std::array<uint32_t, 2> slots;
        if (!users(key, slots))
            return kNoTetrahedron;
        return slots[0] == from ? slots[1] : slots[0];
    }

    // True when the plan's tetrahedra fill exactly the place of those it replaces: each of
    // their triangles is either an outer triangle of the replaced ones (used once by the new
    // ones) or a new inner one (used twice), every outer triangle is kept, and the volumes
    // agree. Catches what round-off in the orientation tests of nearly flat tetrahedra could
    // let through.
    bool fits(const FlipPlan& plan) const
    {
        std::unordered_map<TriangleKey, int, TriangleKeyHash> uses;
        double oldVolume = 0.0, newVolume = 0.0, scale = 0.0;
        for (const FlipTet& t : plan.added) {
            newVolume += orientation6(m_p[t[0]], m_p[t[1]], m_p[t[2]], m_p[t[3]]);
            for (int k = 0; k < 4; ++k)
                ++uses[tetrahedronFaceKey(t, k)];
        }
        auto replaced = [&](uint32_t t) {
            return t != kNoTetrahedron && std::find(plan.replaced.begin(), plan.replaced.end(), t) != plan.replaced.end();
        };
        std::size_t outer = 0;
        for (uint32_t r : plan.replaced) {
            const FlipTet& t = m_tets[r];
            const double v = orientation6(m_p[t[0]], m_p[t[1]], m_p[t[2]], m_p[t[3]]);
            oldVolume += v;
            scale += std::fabs(v);
            for (int k = 0; k < 4; ++k) {
                const TriangleKey key = tetrahedronFaceKey(t, k);
                if (replaced(across(key, r)))
                    continue;
                ++outer;
                const auto found = uses.find(key);
                if (found == uses.end() || found->second != 1)
                    return false;
            }
        }
        std::size_t kept = 0;
        std::array<uint32_t, 2> slots;
        for (const auto& [key, count] : uses) {
            if (!users(key, slots)) {
                if (count != 2)
                    return false;
                continue;
            }
            if (!replaced(slots[0]) && !replaced(slots[1]))
                return false;
            if (count == 1)
                ++kept;
            else if (count != 2 || !(replaced(slots[0]) && replaced(slots[1])))
                return false;
        }
        return kept == outer && std::fabs(newVolume - oldVolume) <= 1e-9 * scale;
    }

    // Replaces the plan's tetrahedra; returns the index of the first one added.
    uint32_t apply(const FlipPlan& plan)
    {
        for (uint32_t i : plan.replaced) {
            unlink(i);
            m_dead[i] = 1;
        }
        const uint32_t first = static_cast<uint32_t>(m_tets.size());
        for (const FlipTet& t : plan.added) {
            const uint32_t i = static_cast<uint32_t>(m_tets.size());
            m_tets.push_back(t);
            m_dead.push_back(0);
            m_quality.push_back(quality(t));
            link(i);
        }
        return first;
    }

    void compact()
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_tets.size(); ++i)
            if (!m_dead[i])
                m_tets[kept++] = m_tets[i];
        m_tets.resize(kept);
    }

    // The corners around the edge (t[i], t[j]) in order, with the tetrahedra between them, the
    // edge's ends returned so that (a, b, ring[0], ring[1]) is positively oriented. False for
    // an edge on the boundary (its ring is open) or a ring larger than kLargestRing.
    bool edgeRing(uint32_t t, int i, int j, uint32_t& a, uint32_t& b, std::vector<uint32_t>& ring,
                  std::vector<uint32_t>& tets) const
    {
        const FlipTet& start = m_tets[t];
        a = start[static_cast<size_t>(i)];
        b = start[static_cast<size_t>(j)];
        uint32_t others[2], n = 0;
        for (uint32_t v : start)
            if (v != a && v != b)
                others[n++] = v;
        ring.assign({others[0], others[1]});
        tets.assign({t});
        uint32_t previous = t, current = others[1];
        for (;;) {
            const uint32_t next = across(makeKey(a, b, current), previous);
            if (next == kNoTetrahedron)
                return false;
            uint32_t z = kNoTetrahedron;
            for (uint32_t v : m_tets[next])
                if (v != a && v != b && v != current)
                    z = v;
            if (z == ring[0]) {
                tets.push_back(next);
                break;
            }
            if (next == t || ring.size() >= kLargestRing)
                return false;
            ring.push_back(z);
            tets.push_back(next);
            previous = next;
            current = z;
        }
        // The turn of the whole ring, not of its first tetrahedron: that one is the sliver,
        // whose orientation may be no more than round-off.
        double turn = 0.0;
        for (std::size_t k = 0; k < ring.size(); ++k)
            turn += orientation6(m_p[a], m_p[b], m_p[ring[k]], m_p[ring[(k + 1) % ring.size()]]);
        if (turn < 0.0)
            std::swap(a, b);
        return true;
    }

    const FlipPoint& point(uint32_t v) const { return m_p[v]; }
    std::size_t pointCount() const { return m_p.size(); }
    void movePoint(uint32_t v, const FlipPoint& at, const std::vector<uint32_t>& around)
    {
        m_p[v] = at;
        for (uint32_t t : around)
            m_quality[t] = quality(m_tets[t]);
    }
    void dropLastPoint() { m_p.pop_back(); }
    uint32_t addPoint(const FlipPoint& at)
    {
        m_p.push_back(at);
        return static_cast<uint32_t>(m_p.size() - 1);
    }

private:
    static TriangleKey makeKey(uint32_t x, uint32_t y, uint32_t z)
    {
        sortCorners(x, y, z);
        return TriangleKey{x, y, z};
    }

    // The tetrahedra that have the face `key`, in the order they came (a given one before any
    // added): from the table once a change has touched the face, else the living given
    // tetrahedra at its smallest corner. False when no tetrahedron has it.
    bool users(const TriangleKey& key, std::array<uint32_t, 2>& slots) const
    {
        const auto found = m_faces.find(key);
        if (found != m_faces.end()) {
            slots = found->second;
            return true;
        }
        slots = {kNoTetrahedron, kNoTetrahedron};
        if (key.a + 1 >= m_stars.first.size())
            return false;
        int n = 0;
        for (uint32_t s = m_stars.first[key.a]; s < m_stars.first[key.a + 1] && n < 2; ++s) {
            const uint32_t t = m_stars.tets[s];
            if (!m_dead[t] && hasCorner(m_tets[t], key.b) && hasCorner(m_tets[t], key.c))
                slots[static_cast<size_t>(n++)] = t;
        }
        return n > 0;
    }

    // The face's entry in the table, made from the given tetrahedra that have it if the
    // face has not been touched yet.
    std::array<uint32_t, 2>& entry(const TriangleKey& key)
    {
        const auto found = m_faces.find(key);
        if (found != m_faces.end())
            return found->second;
        std::array<uint32_t, 2> slots;
        users(key, slots);
        return m_faces.emplace(key, slots).first->second;
    }

    void link(uint32_t i)
    {
        for (int k = 0; k < 4; ++k) {
            auto& slots = entry(tetrahedronFaceKey(m_tets[i], k));
            (slots[0] == kNoTetrahedron ? slots[0] : slots[1]) = i;
        }
    }

    void unlink(uint32_t i)
    {
        for (int k = 0; k < 4; ++k) {
            const TriangleKey key = tetrahedronFaceKey(m_tets[i], k);
            entry(key);
            const auto found = m_faces.find(key);
            auto& slots = found->second;
            if (slots[0] == i)
                slots[0] = kNoTetrahedron;
            else if (slots[1] == i)
                slots[1] = kNoTetrahedron;
            if (slots[0] == kNoTetrahedron && slots[1] == kNoTetrahedron)
                m_faces.erase(found);
        }
    }

    std::vector<FlipPoint>& m_p;
    std::vector<FlipTet>& m_tets;
    // Rows of the given tetrahedra at each given point.
    TetrahedronStars m_stars;
    std::vector<char> m_dead;
    std::vector<double> m_quality;
    // Faces a change has touched, with the tetrahedra that have them.
    std::unordered_map<TriangleKey, std::array<uint32_t, 2>, TriangleKeyHash> m_faces;
};

// The 2-3 flip across the triangle of `t` opposite its corner k.
bool planFaceFlip(const FlipMesh& mesh, uint32_t t, int k, FlipPlan& plan)
{
    const FlipTet& tet = mesh.tet(t);
    const uint32_t u = mesh.across(tetrahedronFaceKey(tet, k), t);
    if (u == kNoTetrahedron)
        return false;
    const uint32_t d = tet[static_cast<size_t>(k)];
    uint32_t f0 = tet[static_cast<size_t>(kTetrahedronFaceCorners[k][0])];
    uint32_t f1 = tet[static_cast<size_t>(kTetrahedronFaceCorners[k][1])];
    const uint32_t f2 = tet[static_cast<size_t>(kTetrahedronFaceCorners[k][2])];
    if (orientation6(mesh.point(f0), mesh.point(f1), mesh.point(f2), mesh.point(d)) < 0.0)
        std::swap(f0, f1);
    uint32_t e = kNoTetrahedron;
    for (uint32_t v : mesh.tet(u))
        if (v != f0 && v != f1 && v != f2)
            e = v;
    plan.replaced = {t, u};
    plan.added = {FlipTet{f0, f1, e, d}, FlipTet{f1, f2, e, d}, FlipTet{f2, f0, e, d}};
    plan.oldWorst = std::min(mesh.qualityOf(t), mesh.qualityOf(u));
    plan.newWorst = 180.0;
    for (const FlipTet& n : plan.added) {
        plan.newWorst = std::min(plan.newWorst, mesh.quality(n));
        if (plan.newWorst <= plan.oldWorst)
            return false;
    }
    plan.edgeRemoval = false;
    return true;
}

// The removal of the edge (t[i], t[j]): the ring of corners around it triangulated so that
// the worst of the tetrahedra joining each triangle to the edge's two ends is best.
bool planEdgeRemoval(const FlipMesh& mesh, uint32_t t, int i, int j, FlipPlan& plan)
{
    uint32_t a = 0, b = 0;
    std::vector<uint32_t> ring, around;
    if (!mesh.edgeRing(t, i, j, a, b, ring, around))
        return false;
    const std::size_t n = ring.size();
    double oldWorst = 180.0;
    for (uint32_t r : around)
        oldWorst = std::min(oldWorst, mesh.qualityOf(r));

    // best[x][y]: the worst tetrahedron of the best triangulation of the ring from corner x
    // to corner y; split[x][y]: the corner that triangulation joins to x and y.
    constexpr double kOpen = 1e9;
    std::vector<double> best(n * n, kOpen);
    std::vector<uint32_t> split(n * n, 0);
    auto triangleWorst = [&](std::size_t x, std::size_t k, std::size_t y) {
        const double lower = mesh.quality(FlipTet{ring[x], ring[k], ring[y], b});
        if (lower <= oldWorst)
            return -1.0;
        return std::min(lower, mesh.quality(FlipTet{ring[x], ring[y], ring[k], a}));
    };
    for (std::size_t span = 2; span < n; ++span)
        for (std::size_t x = 0; x + span < n; ++x) {
            const std::size_t y = x + span;
            double value = -1.0;
            for (std::size_t k = x + 1; k < y; ++k) {
                const double sides = std::min(best[x * n + k], best[k * n + y]);
                if (sides <= value)
                    continue;
                const double w = std::min(sides, triangleWorst(x, k, y));
                if (w > value) {
                    value = w;
                    split[x * n + y] = static_cast<uint32_t>(k);
                }
            }
            best[x * n + y] = value;
        }
    const double newWorst = best[n - 1];
    if (!(newWorst > oldWorst))
        return false;
    plan.replaced = around;
    plan.added.clear();
    std::vector<std::pair<std::size_t, std::size_t>> pending = {{0, n - 1}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (y - x < 2)
            continue;
        const std::size_t k = split[x * n + y];
        plan.added.push_back({ring[x], ring[k], ring[y], b});
        plan.added.push_back({ring[x], ring[y], ring[k], a});
        pending.push_back({x, k});
        pending.push_back({k, y});
    }
    plan.oldWorst = oldWorst;
    plan.newWorst = newWorst;
    plan.edgeRemoval = true;
    return true;
}


// Smallest dihedral angle of the tetrahedron (a, b, c, d) if positively oriented, else -1.
double orientedQuality(const FlipPoint& a, const FlipPoint& b, const FlipPoint& c, const FlipPoint& d)
{
    if (!(orientation6(a, b, c, d) > 0.0))
        return -1.0;
    return smallestDihedralDegrees(a, b, c, d);
}

// A set of tetrahedra to be replaced by a new inner point joined to the triangles around them.
// Each outer triangle is kept as the tetrahedron that has it, with its opposite corner taken
// by the new point, so that the new tetrahedra keep that triangle's side.
struct Cavity {
    std::vector<uint32_t> tets;
    std::vector<std::pair<uint32_t, int>> faces; // (tetrahedron, corner the new point replaces)
    double oldWorst = 180.0;
};

// False when a corner of the set would be lost (it lies on no outer triangle of the set).
bool buildCavity(const FlipMesh& mesh, std::vector<uint32_t> tets, Cavity& cavity)
{
    std::sort(tets.begin(), tets.end());
    tets.erase(std::unique(tets.begin(), tets.end()), tets.end());
    cavity.tets = tets;
    cavity.faces.clear();
    cavity.oldWorst = 180.0;
    std::vector<uint32_t> corners, kept;
    for (uint32_t t : tets) {
        cavity.oldWorst = std::min(cavity.oldWorst, mesh.qualityOf(t));
        const FlipTet& tet = mesh.tet(t);
        for (int k = 0; k < 4; ++k) {
            corners.push_back(tet[static_cast<size_t>(k)]);
            const uint32_t u = mesh.across(tetrahedronFaceKey(tet, k), t);
            if (u != kNoTetrahedron && std::binary_search(tets.begin(), tets.end(), u))
                continue;
            cavity.faces.push_back({t, k});
            for (int c = 0; c < 3; ++c)
                kept.push_back(tet[static_cast<size_t>(kTetrahedronFaceCorners[k][c])]);
        }
    }
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return corners == kept;
}

// The worst tetrahedron joining `at` to the cavity's outer triangles: its smallest dihedral
// angle, or below -1 by how far it is turned inside out, so that a search from an outside
// start still climbs. Stops at the first tetrahedron no better than `floor`.
double starWorst(const FlipMesh& mesh, const Cavity& cavity, const FlipPoint& at, double volumeScale, double floor)
{
    double worst = 180.0;
    for (const auto& [t, k] : cavity.faces) {
        const FlipTet& tet = mesh.tet(t);
        const FlipPoint* c[4] = {&mesh.point(tet[0]), &mesh.point(tet[1]), &mesh.point(tet[2]), &mesh.point(tet[3])};
        c[k] = &at;
        const double volume = orientation6(*c[0], *c[1], *c[2], *c[3]);
        const double q = volume > 0.0 ? smallestDihedralDegrees(*c[0], *c[1], *c[2], *c[3]) : -1.0 + volume / volumeScale;
        worst = std::min(worst, q);
        if (worst <= floor)
            return worst;
    }
    return worst;
}

// The inner outer triangle (tetrahedron, corner) of the cavity whose tetrahedron with `at` is
// worst; kNoTetrahedron when every outer triangle lies on the boundary.
std::pair<uint32_t, int> worstInnerStarFace(const FlipMesh& mesh, const Cavity& cavity, const FlipPoint& at)
{
    double worst = 1e300;
    std::pair<uint32_t, int> face = {kNoTetrahedron, 0};
    for (const auto& [t, k] : cavity.faces) {
        const FlipTet& tet = mesh.tet(t);
        if (mesh.across(tetrahedronFaceKey(tet, k), t) == kNoTetrahedron)
            continue;
        const FlipPoint* c[4] = {&mesh.point(tet[0]), &mesh.point(tet[1]), &mesh.point(tet[2]), &mesh.point(tet[3])};
        c[k] = &at;
        const double q = orientation6(*c[0], *c[1], *c[2], *c[3]) > 0.0 ? smallestDihedralDegrees(*c[0], *c[1], *c[2], *c[3])
                                                                         : -1.0;
        if (q < worst) {
            worst = q;
            face = {t, k};
        }
    }
    return face;
}

// The best place found for the new point: the best of the starts, then a compass search that
// halves its step when no direction improves.
double placeInnerPoint(const FlipMesh& mesh, const Cavity& cavity, const std::vector<FlipPoint>& starts,
                       double length, FlipPoint& at)
{
    const double volumeScale = length * length * length;
    double best = -1e300;
    for (const FlipPoint& s : starts) {
        const double q = starWorst(mesh, cavity, s, volumeScale, best);
        if (q > best) {
            best = q;
            at = s;
        }
    }
    static const double kDirections[14][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}, {0, 0, 1},
                                              {0, 0, -1}, {1, 1, 1},  {1, 1, -1}, {1, -1, 1}, {1, -1, -1},
                                              {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
    double step = 0.2 * length;
    for (int round = 0; round < 40 && step > 2e-3 * length; ++round) {
        bool improved = false;
        for (const auto& d : kDirections) {
            const double scale = (d[0] != 0.0 && d[1] != 0.0) ? step / std::sqrt(3.0) : step;
            const FlipPoint trial = {at[0] + scale * d[0], at[1] + scale * d[1], at[2] + scale * d[2]};
            const double q = starWorst(mesh, cavity, trial, volumeScale, best);
            if (q > best) {
                best = q;
                at = trial;
                improved = true;
            }
        }
        if (!improved)
            step *= 0.5;
    }
    return best;
}

// A tetrahedron's inner edges' rings, the tetrahedron with its neighbours across inner triangles,
// and the union of the rings: each is tried as a cavity for a new inner point.
bool planInnerPoint(FlipMesh& mesh, uint32_t t, Cavity& chosen, FlipPoint& chosenAt)
{
    const FlipTet tet = mesh.tet(t);
    double length = 0.0;
    FlipPoint centre = {0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c)
            centre[static_cast<size_t>(c)] += 0.25 * mesh.point(tet[static_cast<size_t>(i)])[static_cast<size_t>(c)];
        for (int j = i + 1; j < 4; ++j) {
            const FlipPoint& p = mesh.point(tet[static_cast<size_t>(i)]);
            const FlipPoint& q = mesh.point(tet[static_cast<size_t>(j)]);
            length = std::max(length, std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                                (p[2] - q[2]) * (p[2] - q[2])));
        }
    }
    std::vector<FlipPoint> starts = {centre};
    std::vector<std::vector<uint32_t>> sets;
    std::vector<uint32_t> all = {t}, neighbours = {t};
    const int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    std::vector<uint32_t> ring, around;
    for (const auto& e : kEdges) {
        uint32_t a = 0, b = 0;
        if (!mesh.edgeRing(t, e[0], e[1], a, b, ring, around))
            continue;
        sets.push_back(around);
        all.insert(all.end(), around.begin(), around.end());
        const FlipPoint& p = mesh.point(a);
        const FlipPoint& q = mesh.point(b);
        starts.push_back({0.5 * (p[0] + q[0]), 0.5 * (p[1] + q[1]), 0.5 * (p[2] + q[2])});
    }
    for (int k = 0; k < 4; ++k) {
        const uint32_t u = mesh.across(tetrahedronFaceKey(tet, k), t);
        if (u != kNoTetrahedron) {
            neighbours.push_back(u);
            continue;
        }
        // Off a boundary triangle, into the solid (towards the opposite corner's side).
        const FlipPoint& a = mesh.point(tet[static_cast<size_t>(kTetrahedronFaceCorners[k][0])]);
        const FlipPoint& b = mesh.point(tet[static_cast<size_t>(kTetrahedronFaceCorners[k][1])]);
        const FlipPoint& c = mesh.point(tet[static_cast<size_t>(kTetrahedronFaceCorners[k][2])]);
        const FlipPoint& d = mesh.point(tet[static_cast<size_t>(k)]);
        FlipPoint n = {(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                       (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                       (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])};
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(l > 0.0))
            continue;
        if (n[0] * (d[0] - a[0]) + n[1] * (d[1] - a[1]) + n[2] * (d[2] - a[2]) < 0.0)
            n = {-n[0], -n[1], -n[2]};
        for (double h : {0.3, 0.6})
            starts.push_back({(a[0] + b[0] + c[0]) / 3.0 + h * length * n[0] / l,
                              (a[1] + b[1] + c[1]) / 3.0 + h * length * n[1] / l,
                              (a[2] + b[2] + c[2]) / 3.0 + h * length * n[2] / l});
    }
    if (neighbours.size() > 1)
        sets.push_back(neighbours);
    if (sets.size() > 1)
        sets.push_back(all);
    bool found = false;
    double bestWorst = -1.0;
    Cavity cavity;
    // The set whose point came out best (even when it does not yet beat what it would
    // replace) is where the growth below starts.
    std::vector<uint32_t> growing;
    FlipPoint growingAt{};
    double growingWorst = -1e300;
    // A set and its point are chosen when they beat what they would replace and every set
    // chosen before.
    auto consider = [&](double worst, const FlipPoint& at) {
        if (worst > cavity.oldWorst + kLeastGainDegrees && worst > bestWorst) {
            bestWorst = worst;
            chosen = cavity;
            chosenAt = at;
            found = true;
        }
    };
    for (const auto& set : sets) {
        if (!buildCavity(mesh, set, cavity))
            continue;
        FlipPoint at{};
        const double worst = placeInnerPoint(mesh, cavity, starts, length, at);
        if (worst > growingWorst) {
            growingWorst = worst;
            growing = cavity.tets;
            growingAt = at;
        }
        consider(worst, at);
    }
    // Beside a boundary fold (two boundary triangles of one tetrahedron meeting at a wide
    // angle) the new point must see both boundary triangles from far enough inside, and the
    // small sets above often leave it seeing one of their inner triangles edge-on or pressed
    // against the boundary. The set then takes in the tetrahedron across the inner triangle
    // that makes the worst new tetrahedron, a few times (one step may gain nothing when two
    // triangles limit the point alike), and the best of the grown sets is kept.
    for (int grow = 0; grow < kCavityGrowth && !growing.empty(); ++grow) {
        if (!buildCavity(mesh, growing, cavity))
            break;
        const auto limiting = worstInnerStarFace(mesh, cavity, growingAt);
        if (limiting.first == kNoTetrahedron)
            break;
        const uint32_t u =
            mesh.across(tetrahedronFaceKey(mesh.tet(limiting.first), limiting.second), limiting.first);
        std::vector<uint32_t> grown = growing;
        grown.push_back(u);
        if (!buildCavity(mesh, grown, cavity))
            break;
        std::vector<FlipPoint> growStarts = starts;
        growStarts.push_back(growingAt);
        FlipPoint at{};
        const double worst = placeInnerPoint(mesh, cavity, growStarts, length, at);
        growing = cavity.tets;
        growingAt = at;
        consider(worst, at);
    }
    return found;
}

// Flips around every tetrahedron below the target, flattest first.
void flipStage(FlipMesh& mesh, double targetDegrees, FlipCounts& counts)
{
    using Entry = std::pair<double, uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (uint32_t i = 0; i < mesh.size(); ++i)
        if (mesh.alive(i) && mesh.qualityOf(i) < targetDegrees)
            queue.push({mesh.qualityOf(i), i});
    // Every flip raises the worst angle of what it replaces; the cap only guards against
    // round-off keeping a few flips going back and forth.
    std::size_t budget = 20 * queue.size() + 100;
    const int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    FlipPlan plan, chosen;
    while (!queue.empty() && budget > 0) {
        const uint32_t t = queue.top().second;
        queue.pop();
        if (!mesh.alive(t))
            continue;
        bool found = false;
        for (int k = 0; k < 4; ++k)
            if (planFaceFlip(mesh, t, k, plan) && plan.newWorst > plan.oldWorst + kLeastGainDegrees &&
                (!found || plan.newWorst > chosen.newWorst)) {
                std::swap(chosen, plan);
                found = true;
            }
        for (const auto& e : kEdges)
            if (planEdgeRemoval(mesh, t, e[0], e[1], plan) && plan.newWorst > plan.oldWorst + kLeastGainDegrees &&
                (!found || plan.newWorst > chosen.newWorst)) {
                std::swap(chosen, plan);
                found = true;
            }
        if (!found || !mesh.fits(chosen))
            continue;
        --budget;
        (chosen.edgeRemoval ? counts.edgeRemovals : counts.faceFlips) += 1;
        const uint32_t first = mesh.apply(chosen);
        for (uint32_t i = first; i < mesh.size(); ++i)
            if (mesh.qualityOf(i) < targetDegrees)
                queue.push({mesh.qualityOf(i), i});
    }
}

// A new inner point for each tetrahedron still below the target where one helps.
std::size_t insertionStage(FlipMesh& mesh, double targetDegrees)
{
    std::vector<std::pair<double, uint32_t>> slivers;
    for (uint32_t i = 0; i < mesh.size(); ++i)
        if (mesh.alive(i) && mesh.qualityOf(i) < targetDegrees)
            slivers.push_back({mesh.qualityOf(i), i});
    std::sort(slivers.begin(), slivers.end());
    std::size_t inserted = 0;
    Cavity cavity;
    FlipPoint at{};
    for (const auto& entry : slivers) {
        const uint32_t t = entry.second;
        if (!mesh.alive(t) || !planInnerPoint(mesh, t, cavity, at))
            continue;
        const uint32_t v = mesh.addPoint(at);
        FlipPlan plan;
        plan.replaced = cavity.tets;
        for (const auto& [u, k] : cavity.faces) {
            FlipTet n = mesh.tet(u);
            n[static_cast<size_t>(k)] = v;
            plan.added.push_back(n);
        }
        if (!mesh.fits(plan)) {
            mesh.dropLastPoint();
            continue;
        }
        mesh.apply(plan);
        ++inserted;
    }
    return inserted;
}

// Inner corners of the tetrahedra below the target, each moved to where the worst tetrahedron
// around it is best (a compass search from where it is and from the centre of its neighbours).
std::size_t smoothingStage(FlipMesh& mesh, const std::vector<uint8_t>& onBoundary, double targetDegrees)
{
    std::vector<uint32_t> slot(mesh.pointCount(), kNoTetrahedron);
    std::vector<uint32_t> movable;
    for (uint32_t i = 0; i < mesh.size(); ++i)
        if (mesh.alive(i) && mesh.qualityOf(i) < targetDegrees)
            for (uint32_t v : mesh.tet(i))
                if ((v >= onBoundary.size() || onBoundary[v] == 0) && slot[v] == kNoTetrahedron) {
                    slot[v] = static_cast<uint32_t>(movable.size());
                    movable.push_back(v);
                }
    if (movable.empty())
        return 0;
    std::vector<Cavity> stars(movable.size());
    for (uint32_t i = 0; i < mesh.size(); ++i) {
        if (!mesh.alive(i))
            continue;
        for (int k = 0; k < 4; ++k) {
            const uint32_t v = mesh.tet(i)[static_cast<size_t>(k)];
            if (slot[v] != kNoTetrahedron) {
                stars[slot[v]].tets.push_back(i);
                stars[slot[v]].faces.push_back({i, k});
            }
        }
    }
    std::size_t moved = 0;
    for (std::size_t s = 0; s < movable.size(); ++s) {
        Cavity& star = stars[s];
        const uint32_t v = movable[s];
        star.oldWorst = 180.0;
        FlipPoint centre = {0.0, 0.0, 0.0};
        double length = 0.0;
        int count = 0;
        for (const auto& [t, k] : star.faces) {
            star.oldWorst = std::min(star.oldWorst, mesh.qualityOf(t));
            for (uint32_t w : mesh.tet(t))
                if (w != v) {
                    const FlipPoint& p = mesh.point(w);
                    const FlipPoint& q = mesh.point(v);
                    for (int c = 0; c < 3; ++c)
                        centre[static_cast<size_t>(c)] += p[static_cast<size_t>(c)];
                    length = std::max(length, std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                                        (p[2] - q[2]) * (p[2] - q[2])));
                    ++count;
                }
        }
        if (count == 0)
            continue;
        for (double& c : centre)
            c /= count;
        FlipPoint at{};
        const double worst = placeInnerPoint(mesh, star, {mesh.point(v), centre}, 0.5 * length, at);
        if (worst > star.oldWorst + kLeastGainDegrees) {
            mesh.movePoint(v, at, star.tets);
            ++moved;
        }
    }
    return moved;
}

} // namespace

FlipCounts flipAroundSlivers(std::vector<std::array<double, 3>>& points,
                             std::vector<std::array<uint32_t, 4>>& tetrahedra, double targetDegrees)
{
    FlipCounts counts;
    FlipMesh mesh(points, tetrahedra);
    flipStage(mesh, targetDegrees, counts);
    mesh.compact();
    return counts;
}

namespace {

SliverRepairCounts repairSliversOf(FlipMesh& mesh, std::vector<uint8_t>& onBoundary, double targetDegrees)
{
    SliverRepairCounts counts;
    // Each stage only ever raises the worst angle of what it changes; a few rounds let the
    // points a stage adds or moves open flips for the next.
    for (int round = 0; round < 3; ++round) {
        const std::size_t before = counts.flips.faceFlips + counts.flips.edgeRemovals + counts.moved + counts.inserted;
        flipStage(mesh, targetDegrees, counts.flips);
        counts.moved += smoothingStage(mesh, onBoundary, targetDegrees);
        flipStage(mesh, targetDegrees, counts.flips);
        counts.inserted += insertionStage(mesh, targetDegrees);
        onBoundary.resize(mesh.pointCount(), 0);
        if (counts.flips.faceFlips + counts.flips.edgeRemovals + counts.moved + counts.inserted == before)
            break;
    }
    counts.moved += smoothingStage(mesh, onBoundary, targetDegrees);
    flipStage(mesh, targetDegrees, counts.flips);
    mesh.compact();
    return counts;
}

} // namespace

SliverRepairCounts repairSlivers(std::vector<std::array<double, 3>>& points,
                                 std::vector<std::array<uint32_t, 4>>& tetrahedra, std::vector<uint8_t>& onBoundary,
                                 double targetDegrees)
{
    FlipMesh mesh(points, tetrahedra);
    return repairSliversOf(mesh, onBoundary, targetDegrees);
}

SliverRepairCounts repairSlivers(std::vector<std::array<double, 3>>& points,
                                 std::vector<std::array<uint32_t, 4>>& tetrahedra, std::vector<uint8_t>& onBoundary,
                                 double targetDegrees, TetrahedronStars&& stars, std::vector<double>&& quality)
{
    FlipMesh mesh(points, tetrahedra, std::move(stars), std::move(quality));
    return repairSliversOf(mesh, onBoundary, targetDegrees);
}

} // namespace brelm_internal
