// One closed triangle surface from the faces of a solid. Faces are meshed on their own, so
// two faces that share a curve sample it each in their own way: faces whose mesh ends on
// their parameter range put their boundary nodes on the curve itself, and their joins are
// closed by splitting a boundary side at the other face's nodes on it; a face cut by its own
// inside test ends in steps short of the curve, and is meshed again with the boundary its
// neighbours left open on it as its edge loops, so the curve is discretised once for both.

#include "BrelmSolidSurface.h"
#include "BrelmGeneratorElementOps.h"
#include "BrelmGeneratorParallel.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGenerator.h"
#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshNode.h"
#include "BrelmTetrahedronFaces.h"
#include "BrelmTetrahedronStars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace brelm_internal {
namespace solid_surface {

using P3 = std::array<double, 3>;
using Tri = std::array<uint32_t, 3>;

P3 sub(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot3(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P3 cross3(const P3& a, const P3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double distance3(const P3& a, const P3& b) { return std::sqrt(dot3(sub(a, b), sub(a, b))); }
P3 toP3(const BrelmPoint3D& p) { return {p.getX(), p.getY(), p.getZ()}; }

// Gives both directions of a side the same key, smaller index in the high half: (5, 3) and (3, 5)
// both give (3 << 32) | 5, so two triangles that share a side find each other whatever their
// winding.
uint64_t sideKey(uint32_t a, uint32_t b)
{
    if (a > b)
        std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// Every side of the triangles with the triangle that has it, sorted by side then triangle:
// the triangles at a side are one run of it, in the order they come.
std::vector<std::pair<uint64_t, uint32_t>> sidesByKey(const std::vector<Tri>& triangles)
{
    // Each triangle contributes three entries, one per side, even when two triangles share that
    // side.
    std::vector<std::pair<uint64_t, uint32_t>> sides;
    sides.reserve(3 * triangles.size());
    for (uint32_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            sides.emplace_back(sideKey(triangles[t][static_cast<std::size_t>(k)], triangles[t][static_cast<std::size_t>((k + 1) % 3)]),
                               t);
    // Sorting the pairs puts equal side keys next to each other, and within one key orders the
    // triangles by index. openSides, closureFault and the lower_bound in enclosedVolume all rely
    // on this order.
    std::sort(sides.begin(), sides.end());
    return sides;
}

// A face's own mesh: positions, parameters where the mesher recorded them, triangles.
struct FaceMesh {
    // Only takeFaceMesh sets this to true. A face that fails keeps false and carries its reason in
    // failure instead.
    bool meshed = false;
    std::string failure;
    std::vector<P3> points;
    std::vector<std::array<double, 2>> uv;
    // True only when every kept node had both parameter attributes in a form parseNumber accepts.
    // When any node lacks them, uv still holds one entry per point, with zeros for the missing
    // ones.
    bool hasUV = false;
    std::vector<Tri> triangles;
};

bool parseNumber(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    // The whole text must be a number: for "1.5x" the parse stops before the end, so the call
    // returns false.
    return !text.empty() && std::from_chars(text.data(), end, value).ptr == end;
}

FaceMesh takeFaceMesh(const BrelmMesh& mesh)
{
    FaceMesh f;
    f.meshed = true;
    // Maps a node id to its index in points. A repeated id keeps only its first node, so every
    // triangle corner resolves to a single point.
    std::unordered_map<int, uint32_t> place;
    f.hasUV = true;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        if (!n || place.count(n->getId()))
            continue;
        place.emplace(n->getId(), static_cast<uint32_t>(f.points.size()));
        f.points.push_back(toP3(n->getPosition()));
        double u = 0.0, v = 0.0;
        if (!parseNumber(n->getAttribute("debug.sample.u"), u) || !parseNumber(n->getAttribute("debug.sample.v"), v))
            f.hasUV = false;
        f.uv.push_back({u, v});
    }
    // The mesh's surface triangles come back as indices through place, which is why place has to
    // be filled before this call.
    forEachSurfaceTriangle(mesh, place, [&](uint32_t a, uint32_t b, uint32_t c) { f.triangles.push_back({a, b, c}); });
    return f;
}

// Sides of the triangles used by exactly one of them.
std::vector<std::pair<uint32_t, uint32_t>> openSides(const std::vector<Tri>& triangles)
{
    const std::vector<std::pair<uint64_t, uint32_t>> sides = sidesByKey(triangles);
    // One flag per triangle slot: 3 * t + k stands for side k of triangle t, the side that runs
    // from corner k to corner k + 1.
    std::vector<char> once(3 * triangles.size(), 0);
    for (std::size_t i = 0; i < sides.size();) {
        std::size_t j = i + 1;
        // The run from i to j holds every triangle that uses one side. A run of length one is an
        // open side.
        while (j < sides.size() && sides[j].first == sides[i].first)
            ++j;
        // Which of its triangle's sides it is, for the walk in triangle order below.
        if (j - i == 1) {
            const Tri& t = triangles[sides[i].second];
            for (int k = 0; k < 3; ++k)
                if (sideKey(t[static_cast<std::size_t>(k)], t[static_cast<std::size_t>((k + 1) % 3)]) == sides[i].first)
                    once[3 * sides[i].second + static_cast<std::size_t>(k)] = 1;
        }
        i = j;
    }
    std::vector<std::pair<uint32_t, uint32_t>> open;
    // Open sides are returned in triangle order, each running in the direction its one triangle
    // gives it, so the sides of one boundary keep one consistent direction.
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            if (once[3 * t + static_cast<std::size_t>(k)])
                open.emplace_back(triangles[t][static_cast<std::size_t>(k)], triangles[t][static_cast<std::size_t>((k + 1) % 3)]);
    return open;
}

// A periodic face is sampled off its seam and nothing spans the seam in its parameter plane:
// its mesh is open between the first and the last column of samples. The strip between them
// is zipped shut, the triangles turned with the face's normal.
void closeSeamStrip(const BrelmMeshGeomFaceInterface& face, FaceMesh& mesh)
{
    // Without parameters for every node there is no way to pick out the seam columns, so the mesh
    // is left as it is.
    if (!mesh.hasUV || mesh.points.empty())
        return;
    for (int axis = 0; axis < 2; ++axis) {
        const bool periodic = axis == 0 ? face.isUPeriodic() && face.getUPeriod() > 0.0
                                        : face.isVPeriodic() && face.getVPeriod() > 0.0;
        if (!periodic)
            continue;
        // Only a face that goes all the way round meets itself across the seam.
        double lo = 0.0, hi = 0.0;
        if (axis == 0)
            face.getParameterRangeU(lo, hi);
        else
            face.getParameterRangeV(lo, hi);
        const double period = axis == 0 ? face.getUPeriod() : face.getVPeriod();
        // Example: a range of [0, pi] on a 2*pi period is skipped, because the face stops short of
        // the seam and its edge there is a real border and not a gap.
        if (hi - lo < period * (1.0 - 1e-9))
            continue;
        const std::size_t along = static_cast<std::size_t>(axis), across = 1 - along;
        // first and last are the smallest and largest parameter along the periodic axis over all
        // nodes, that is, the two columns on either side of the seam.
        double first = std::numeric_limits<double>::max(), last = -first;
        for (const auto& uv : mesh.uv) {
            first = std::min(first, uv[along]);
            last = std::max(last, uv[along]);
        }
        const double tolerance = 1e-9 * std::max(1.0, last - first);
        std::unordered_set<uint32_t> onOpenSide;
        for (const auto& [a, b] : openSides(mesh.triangles)) {
            onOpenSide.insert(a);
            onOpenSide.insert(b);
        }
        // Only nodes on open sides are considered, and each goes to the column it sits in. A node
        // is tested against the low column first, so it is never put in both.
        std::vector<uint32_t> low, high;
        for (uint32_t i : onOpenSide) {
            if (std::fabs(mesh.uv[i][along] - first) <= tolerance)
                low.push_back(i);
            else if (std::fabs(mesh.uv[i][along] - last) <= tolerance)
                high.push_back(i);
        }
        // Building a strip needs at least one side on each column. Otherwise this axis is skipped.
        if (low.size() < 2 || high.size() < 2)
            continue;
        auto byAcross = [&](uint32_t a, uint32_t b) { return mesh.uv[a][across] < mesh.uv[b][across]; };
        std::sort(low.begin(), low.end(), byAcross);
        std::sort(high.begin(), high.end(), byAcross);
        std::size_t i = 0, j = 0;
        std::vector<Tri> strip;
        // Zips the two columns together in order of their other parameter, always advancing on the
        // side whose next node comes first. Low at 0, 1, 2 and high at 0, 1.5, 2 gives (l0 l1 h0),
        // (l1 h1 h0), (l1 l2 h1), (l2 h2 h1). That is always low.size() + high.size() - 2
        // triangles.
        while (i + 1 < low.size() || j + 1 < high.size()) {
            const bool stepLow = j + 1 >= high.size() ||
                                 (i + 1 < low.size() && mesh.uv[low[i + 1]][across] <= mesh.uv[high[j + 1]][across]);
            if (stepLow) {
                strip.push_back({low[i], low[i + 1], high[j]});
                ++i;
            } else {
                strip.push_back({low[i], high[j + 1], high[j]});
                ++j;
            }
        }
        // The winding is checked against the face normal at the first corner's parameters, negated
        // for a reversed face. Any triangle that points the other way has its last two corners
        // swapped before it is appended.
        for (Tri& t : strip) {
            const P3 n = cross3(sub(mesh.points[t[1]], mesh.points[t[0]]), sub(mesh.points[t[2]], mesh.points[t[0]]));
            double u = mesh.uv[t[0]][0], v = mesh.uv[t[0]][1];
            BrelmVector3D normal = face.evaluateNormal(u, v);
            if (face.isOrientationReversed())
                normal = normal * -1.0;
            if (dot3(n, {normal.getX(), normal.getY(), normal.getZ()}) < 0.0)
                std::swap(t[1], t[2]);
            mesh.triangles.push_back(t);
        }
    }
}

// A face whose own mesh ends somewhere inside its parameter range: its inside test cut it,
// and its boundary nodes stand short of the curve that bounds it.
bool cutByItsInsideTest(const BrelmMeshGeomFaceInterface& face, const FaceMesh& mesh)
{
    // Without parameters there is no way to tell where the mesh ends, so the face is treated as
    // not cut.
    if (!mesh.hasUV)
        return false;
    double u0, u1, v0, v1;
    face.getParameterRangeU(u0, u1);
    face.getParameterRangeV(v0, v1);
    const double tu = 1e-9 * std::max(1.0, u1 - u0), tv = 1e-9 * std::max(1.0, v1 - v0);
    for (const auto& [a, b] : openSides(mesh.triangles))
        for (uint32_t i : {a, b}) {
            const double u = mesh.uv[i][0], v = mesh.uv[i][1];
            // A node counts as on the range when either of its parameters lies at either end of
            // that parameter's range, within a billionth of the range (or of 1 when the range is
            // shorter than 1).
            const bool onRange = std::fabs(u - u0) <= tu || std::fabs(u - u1) <= tu || std::fabs(v - v0) <= tv ||
                                 std::fabs(v - v1) <= tv;
            // A single open-side node away from all four ends of the range is enough to count the
            // face as cut. A mesh that has no open sides is never counted as cut.
            if (!onRange)
                return true;
        }
    return false;
}

// Points of the joined surface, one per place within the weld distance.
class PointSet {
public:
    // Cells are four times the weld distance, so any point within the weld distance of p lies in
    // p's cell or one next to it. The 1e-300 floor keeps the division in cellOf away from zero
    // when weld is zero.
    explicit PointSet(double weld) : m_weld(weld), m_cell(std::max(weld, 1e-300) * 4.0) {}

    // Returns the first stored point found within the weld distance in the 3x3x3 block of cells,
    // which is not necessarily the nearest one. Only when none is found is p stored and given a
    // new id. Because of this, points are welded in the order they are added.
    uint32_t add(const P3& p)
    {
        const long long i = cellOf(p[0]), j = cellOf(p[1]), k = cellOf(p[2]);
        for (long long a = i - 1; a <= i + 1; ++a)
            for (long long b = j - 1; b <= j + 1; ++b)
                for (long long c = k - 1; c <= k + 1; ++c) {
                    const auto it = m_cells.find(key(a, b, c));
                    if (it == m_cells.end())
                        continue;
                    for (uint32_t id : it->second)
                        if (distance3(points[id], p) <= m_weld)
                            return id;
                }
        const uint32_t id = static_cast<uint32_t>(points.size());
        points.push_back(p);
        m_cells[key(i, j, k)].push_back(id);
        return id;
    }

    std::vector<P3> points;

private:
    long long cellOf(double x) const { return static_cast<long long>(std::floor(x / m_cell)); }
    static uint64_t key(long long i, long long j, long long k)
    {
        // Each cell index is reduced to 21 bits, so cells far apart can share a key. That only
        // brings in extra candidates, and the distance test in add rejects them.
        return (static_cast<uint64_t>(i & 0x1FFFFF) << 42) | (static_cast<uint64_t>(j & 0x1FFFFF) << 21) |
               static_cast<uint64_t>(k & 0x1FFFFF);
    }
    double m_weld, m_cell;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
};

// Splits every open side at the boundary nodes lying on it (a face whose nodes along a
// shared straight or sampled curve fall between the other face's): the side's triangle
// becomes a fan from its third corner, of the same face. Returns the number of sides split.
std::size_t splitOpenSides(const std::vector<P3>& points, std::vector<Tri>& triangles, std::vector<uint32_t>& faceOf,
                           double tolerance)
{
    std::size_t split = 0;
    // There are at most four rounds. A triangle is split at only one of its open sides per round,
    // and any further open sides it has, including those of its new fan triangles, wait for a
    // later round.
    for (int round = 0; round < 4; ++round) {
        // Per side: how many triangles use it, and the last of them.
        std::unordered_map<uint64_t, std::pair<int, std::size_t>> uses;
        for (std::size_t t = 0; t < triangles.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                auto& use = uses[sideKey(triangles[t][static_cast<std::size_t>(k)],
                                         triangles[t][static_cast<std::size_t>((k + 1) % 3)])];
                ++use.first;
                // For an open side this is the one triangle that uses it.
                use.second = t;
            }
        std::vector<std::pair<uint32_t, uint32_t>> open;
        std::vector<std::size_t> openOwner;
        std::vector<uint32_t> ends;
        double sideSum = 0.0;
        for (const auto& [s, use] : uses) {
            if (use.first != 1)
                continue;
            openOwner.push_back(use.second);
            // Decoding the key gives a as the smaller node index, so a -> b may run against the
            // direction the triangle gives the side. The winding is recovered further down.
            const uint32_t a = static_cast<uint32_t>(s >> 32), b = static_cast<uint32_t>(s & 0xFFFFFFFFu);
            open.emplace_back(a, b);
            ends.push_back(a);
            ends.push_back(b);
            sideSum += distance3(points[a], points[b]);
        }
        if (open.empty())
            break;
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
        // The grid cell is the mean open side length, which keeps a side's bounding box to a
        // handful of cells.
        const double cell = std::max(sideSum / static_cast<double>(open.size()), 1e-12);
        std::unordered_map<uint64_t, std::vector<uint32_t>> grid;
        auto cellKey = [&](long long i, long long j, long long k) {
            return (static_cast<uint64_t>(i & 0x1FFFFF) << 42) | (static_cast<uint64_t>(j & 0x1FFFFF) << 21) |
                   static_cast<uint64_t>(k & 0x1FFFFF);
        };
        auto cellOf = [&](double x) { return static_cast<long long>(std::floor(x / cell)); };
        // Only the end nodes of open sides go into the grid: a node that splits a side is always
        // on some other boundary.
        for (uint32_t v : ends)
            grid[cellKey(cellOf(points[v][0]), cellOf(points[v][1]), cellOf(points[v][2]))].push_back(v);

        std::vector<char> dropped(triangles.size(), 0);
        std::vector<Tri> added;
        std::vector<uint32_t> addedFaces;
        std::size_t splitThisRound = 0;
        for (std::size_t o = 0; o < open.size(); ++o) {
            const uint32_t a = open[o].first, b = open[o].second;
            const std::size_t t = openOwner[o];
            // Once a triangle has been split at one side this round, its other open sides wait for
            // the next round, because the triangle has already been replaced by its fan.
            if (dropped[t])
                continue;
            const P3 d = sub(points[b], points[a]);
            const double length2 = dot3(d, d);
            // This also skips a side whose length is NaN, since every comparison with NaN is
            // false.
            if (!(length2 > 0.0))
                continue;
            std::vector<std::pair<double, uint32_t>> on;
            const long long i0 = cellOf(std::min(points[a][0], points[b][0]) - tolerance),
                            i1 = cellOf(std::max(points[a][0], points[b][0]) + tolerance);
            const long long j0 = cellOf(std::min(points[a][1], points[b][1]) - tolerance),
                            j1 = cellOf(std::max(points[a][1], points[b][1]) + tolerance);
            const long long k0 = cellOf(std::min(points[a][2], points[b][2]) - tolerance),
                            k1 = cellOf(std::max(points[a][2], points[b][2]) + tolerance);
            // A side that would scan more than 4096 cells is left unsplit.
            if ((i1 - i0 + 1) * (j1 - j0 + 1) * (k1 - k0 + 1) > 4096)
                continue;
            for (long long i = i0; i <= i1; ++i)
                for (long long j = j0; j <= j1; ++j)
                    for (long long k = k0; k <= k1; ++k) {
                        const auto it = grid.find(cellKey(i, j, k));
                        if (it == grid.end())
                            continue;
                        for (uint32_t c : it->second) {
                            if (c == a || c == b)
                                continue;
                            // s is where c projects onto the line through a and b, from 0 at a to
                            // 1 at b. A node that projects next to either end is not a split
                            // point.
                            const double s = dot3(sub(points[c], points[a]), d) / length2;
                            if (s <= 1e-9 || s >= 1.0 - 1e-9)
                                continue;
                            const P3 foot = {points[a][0] + s * d[0], points[a][1] + s * d[1], points[a][2] + s * d[2]};
                            // A node counts as on the side only when it is within the tolerance of
                            // its foot on the line.
                            if (distance3(foot, points[c]) <= tolerance)
                                on.emplace_back(s, c);
                        }
                    }
            if (on.empty())
                continue;
            // Sorting by s orders the split nodes from a towards b.
            std::sort(on.begin(), on.end());
            // The side runs a -> b in its triangle, or b -> a; the fan keeps that winding.
            const Tri& tri = triangles[t];
            int k = 0;
            while (k < 3 && !(tri[static_cast<std::size_t>(k)] == a && tri[static_cast<std::size_t>((k + 1) % 3)] == b) &&
                   !(tri[static_cast<std::size_t>(k)] == b && tri[static_cast<std::size_t>((k + 1) % 3)] == a))
                ++k;
            if (k == 3)
                continue;
            // first is the corner where the side starts in the triangle's own order, and apex is
            // the corner opposite the side.
            const uint32_t first = tri[static_cast<std::size_t>(k)], apex = tri[static_cast<std::size_t>((k + 2) % 3)];
            std::vector<uint32_t> chain;
            chain.push_back(a);
            for (const auto& entry : on)
                chain.push_back(entry.second);
            chain.push_back(b);
            // Example: for triangle (b, a, x) with c on the side, the chain a c b is reversed to b
            // c a. The fan (b c x), (c a x) then keeps the winding of (b a x).
            if (first == b)
                std::reverse(chain.begin(), chain.end());
            for (std::size_t m = 0; m + 1 < chain.size(); ++m) {
                added.push_back({chain[m], chain[m + 1], apex});
                addedFaces.push_back(faceOf[t]);
            }
            dropped[t] = 1;
            ++splitThisRound;
        }
        // A round that splits nothing ends the loop, because a further round would find the same
        // open sides.
        if (splitThisRound == 0)
            break;
        std::vector<Tri> kept;
        std::vector<uint32_t> keptFaces;
        kept.reserve(triangles.size() + added.size());
        keptFaces.reserve(triangles.size() + added.size());
        // Triangles that were not split keep their order and their face. The fan triangles follow
        // them, so faceOf stays parallel to triangles.
        for (std::size_t t = 0; t < triangles.size(); ++t)
            if (!dropped[t]) {
                kept.push_back(triangles[t]);
                keptFaces.push_back(faceOf[t]);
            }
        kept.insert(kept.end(), added.begin(), added.end());
        keptFaces.insert(keptFaces.end(), addedFaces.begin(), addedFaces.end());
        triangles.swap(kept);
        faceOf.swap(keptFaces);
        split += splitThisRound;
    }
    return split;
}

// The parameters of the face's point nearest p, by Gauss-Newton steps from `start`; the
// distance left in `gap`.
std::array<double, 2> projectOnFace(const BrelmMeshGeomFaceInterface& face, const P3& p, std::array<double, 2> start,
                                    double& gap)
{
    double u0, u1, v0, v1;
    face.getParameterRangeU(u0, u1);
    face.getParameterRangeV(v0, v1);
    const bool periodicU = face.isUPeriodic(), periodicV = face.isVPeriodic();
    std::array<double, 2> uv = start;
    // At most 30 steps. Each one solves the 2x2 normal equations [aa ab; ab bb] (dU, dV) = (r.a,
    // r.b) by Cramer's rule for the step that best cancels the residual r.
    for (int step = 0; step < 30; ++step) {
        BrelmPoint3D s;
        BrelmVector3D du, dv;
        face.evaluate(uv[0], uv[1], &s, &du, &dv, nullptr, nullptr, nullptr);
        const P3 r = sub(p, toP3(s));
        const P3 a = {du.getX(), du.getY(), du.getZ()}, b = {dv.getX(), dv.getY(), dv.getZ()};
        const double aa = dot3(a, a), ab = dot3(a, b), bb = dot3(b, b);
        const double det = aa * bb - ab * ab;
        // A singular metric (the two tangents parallel or zero, as at a pole) stops the iteration
        // at the current parameters.
        if (!(std::fabs(det) > 1e-300))
            break;
        const double ra = dot3(r, a), rb = dot3(r, b);
        const double dU = (bb * ra - ab * rb) / det, dV = (aa * rb - ab * ra) / det;
        uv[0] += dU;
        uv[1] += dV;
        // Only a non-periodic parameter is clamped to its range. A periodic one may run past its
        // range and still evaluate.
        if (!periodicU)
            uv[0] = std::clamp(uv[0], u0, u1);
        if (!periodicV)
            uv[1] = std::clamp(uv[1], v0, v1);
        // Converged when both steps fall below 1e-14 of their range, or of 1 when the range is
        // shorter.
        if (std::fabs(dU) <= 1e-14 * std::max(1.0, u1 - u0) && std::fabs(dV) <= 1e-14 * std::max(1.0, v1 - v0))
            break;
    }
    // The gap is measured at the final parameters, so a search that stopped early or was clamped
    // reports how far it really ended up.
    gap = distance3(toP3(face.evaluatePosition(uv[0], uv[1])), p);
    return uv;
}

// A face with edge loops given from outside, everything else its own but its inside test:
// the loops are chords of the curves that bound it, and a point between a chord and its
// curve must be outside for the face as for its loops (else a flat triangle along a chord
// is dropped by one and not by the other, and the face opens there).
class LoopedFace : public BrelmMeshGeomFaceInterface {
public:
    // Each pair of consecutive parameter points in each record becomes one segment (u0, v0, u1,
    // v1). lo and hi collect the v range of all segments.
    LoopedFace(const BrelmMeshGeomFaceInterface& face, std::vector<std::vector<BoundaryEdgeSample>> loops)
        : m_face(face), m_loops(std::move(loops))
    {
        double lo = std::numeric_limits<double>::max(), hi = -lo;
        for (const auto& loop : m_loops)
            for (const BoundaryEdgeSample& record : loop)
                for (std::size_t k = 0; k + 1 < record.uvPoints.size(); ++k) {
                    m_segments.push_back({record.uvPoints[k].getX(), record.uvPoints[k].getY(),
                                          record.uvPoints[k + 1].getX(), record.uvPoints[k + 1].getY()});
                    lo = std::min({lo, record.uvPoints[k].getY(), record.uvPoints[k + 1].getY()});
                    hi = std::max({hi, record.uvPoints[k].getY(), record.uvPoints[k + 1].getY()});
                }
        // The segments binned by the rows of v they span: a line of constant v meets only
        // those of its row.
        m_low = lo;
        // There is one row for every two segments, at least one, with all rows the same height
        // across the segments' v range.
        m_rows = std::max<std::size_t>(1, m_segments.size() / 2);
        m_pitch = hi > lo ? (hi - lo) / static_cast<double>(m_rows) : 1.0;
        m_byRow.assign(m_rows, {});
        for (uint32_t i = 0; i < m_segments.size(); ++i) {
            const auto& sgm = m_segments[i];
            // A segment is listed in every row its v span touches, so each row's list holds every
            // segment that a line of constant v in that row can cross.
            const std::size_t a = row(std::min(sgm[1], sgm[3])), b = row(std::max(sgm[1], sgm[3]));
            for (std::size_t r = a; r <= b; ++r)
                m_byRow[r].push_back(i);
        }
    }
    void getParameterRangeU(double& lo, double& hi) const override { m_face.getParameterRangeU(lo, hi); }
    void getParameterRangeV(double& lo, double& hi) const override { m_face.getParameterRangeV(lo, hi); }
    void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override
    {
        m_face.evaluate(u, v, p, du, dv, duu, dvv, duv);
    }
    // The loop count and the loops come from the stored loops. Every other geometric query goes to
    // the wrapped face, which must outlive this object because only a reference to it is kept.
    int getLoopCount() const override { return static_cast<int>(m_loops.size()); }
    // Even-odd against the loops.
    bool isInsideParameterSpace(double u, double v) const override
    {
        // With no segments, the wrapped face's own inside test decides.
        if (m_segments.empty())
            return m_face.isInsideParameterSpace(u, v);
        // A point below or above every segment cannot lie inside any loop.
        if (v < m_low || v > m_low + m_pitch * static_cast<double>(m_rows))
            return false;
        bool inside = false;
        for (uint32_t i : m_byRow[row(v)]) {
            const auto& sgm = m_segments[i];
            // The half-open test (v1 <= v) != (v3 <= v) counts a shared vertex for only one of its
            // two segments, and never counts a horizontal segment. Crossings to the right of u
            // toggle the result, so an odd count means inside.
            if ((sgm[1] <= v) != (sgm[3] <= v) && u < sgm[0] + (sgm[2] - sgm[0]) * (v - sgm[1]) / (sgm[3] - sgm[1]))
                inside = !inside;
        }
        return inside;
    }
    bool isOrientationReversed() const override { return m_face.isOrientationReversed(); }
    bool isUPeriodic() const override { return m_face.isUPeriodic(); }
    bool isVPeriodic() const override { return m_face.isVPeriodic(); }
    double getUPeriod() const override { return m_face.getUPeriod(); }
    double getVPeriod() const override { return m_face.getVPeriod(); }
    // The segment count and tolerance arguments are ignored: the loops given at construction are
    // returned every time.
    bool getBoundaryEdgeLoops(std::vector<std::vector<BoundaryEdgeSample>>& loops, int, double) const override
    {
        loops = m_loops;
        return true;
    }
    SurfaceType getSurfaceType() const override { return m_face.getSurfaceType(); }

private:
    // The floor of the row position is clamped to the valid rows, so v exactly at the top of the
    // range falls into the last row.
    std::size_t row(double v) const
    {
        const double r = std::floor((v - m_low) / m_pitch);
        return static_cast<std::size_t>(std::clamp(r, 0.0, static_cast<double>(m_rows - 1)));
    }
    const BrelmMeshGeomFaceInterface& m_face;
    std::vector<std::vector<BoundaryEdgeSample>> m_loops;
    std::vector<std::array<double, 4>> m_segments;
    std::vector<std::vector<uint32_t>> m_byRow;
    double m_low = 0.0, m_pitch = 1.0;
    std::size_t m_rows = 1;
};

// The open sides that lie on the face, chained into closed loops of parameter points; false
// when they do not chain up (a node met by other than two of them).
bool loopsOnFace(const BrelmMeshGeomFaceInterface& face, const FaceMesh& own, const std::vector<P3>& points,
                 const std::vector<std::pair<uint32_t, uint32_t>>& open, std::vector<char>& taken, double tolerance,
                 std::vector<std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample>>& loops)
{
    // Start points for the projection: the face's own nodes, by a coarse grid.
    std::map<std::array<long long, 3>, std::vector<uint32_t>> grid;
    // Only the first side of each triangle is summed, which is enough for a mean side length to
    // size the grid.
    double edgeSum = 0.0;
    for (const Tri& t : own.triangles)
        edgeSum += distance3(own.points[t[0]], own.points[t[1]]);
    // Dividing by at least 1 keeps a face with no triangles from dividing by zero.
    const double cell = std::max(edgeSum / std::max<std::size_t>(own.triangles.size(), 1), 1e-12);
    auto cellOf = [&](const P3& p) {
        return std::array<long long, 3>{static_cast<long long>(std::floor(p[0] / cell)),
                                        static_cast<long long>(std::floor(p[1] / cell)),
                                        static_cast<long long>(std::floor(p[2] / cell))};
    };
    for (uint32_t i = 0; i < own.points.size(); ++i)
        grid[cellOf(own.points[i])].push_back(i);
    auto nearestOwn = [&](const P3& p) {
        const auto home = cellOf(p);
        uint32_t best = 0;
        double bestDistance = std::numeric_limits<double>::max();
        // Searches rings 1 to 3 around p's cell and stops after the first ring that yields any
        // node. The node is only a starting point for the projection, so it need not be the exact
        // nearest.
        for (int ring = 1; ring <= 3 && bestDistance == std::numeric_limits<double>::max(); ++ring)
            for (long long a = home[0] - ring; a <= home[0] + ring; ++a)
                for (long long b = home[1] - ring; b <= home[1] + ring; ++b)
                    for (long long c = home[2] - ring; c <= home[2] + ring; ++c) {
                        const auto it = grid.find({a, b, c});
                        if (it == grid.end())
                            continue;
                        for (uint32_t i : it->second) {
                            const double d = distance3(own.points[i], p);
                            if (d < bestDistance) {
                                bestDistance = d;
                                best = i;
                            }
                        }
                    }
        // When nothing lies within three rings, every own node is scanned.
        if (bestDistance == std::numeric_limits<double>::max())
            for (uint32_t i = 0; i < own.points.size(); ++i) {
                const double d = distance3(own.points[i], p);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
        return best;
    };
    std::unordered_map<uint32_t, std::array<double, 2>> uvOf;
    std::unordered_map<uint32_t, bool> onFace;
    // Each node is projected at most once. Both the verdict and, when the node is on the face, its
    // parameters are cached for building the loops.
    auto lies = [&](uint32_t v) {
        const auto known = onFace.find(v);
        if (known != onFace.end())
            return known->second;
        double gap = 0.0;
        const std::array<double, 2> uv = projectOnFace(face, points[v], own.uv[nearestOwn(points[v])], gap);
        // A node lies on the face when the projection ends within the tolerance of it.
        const bool on = gap <= tolerance;
        onFace[v] = on;
        if (on)
            uvOf[v] = uv;
        return on;
    };
    std::unordered_map<uint32_t, std::vector<uint32_t>> next;
    std::vector<std::size_t> mine;
    for (std::size_t s = 0; s < open.size(); ++s) {
        // taken marks sides already claimed, so no open side goes into two loops.
        if (taken[s])
            continue;
        const auto [a, b] = open[s];
        if (!lies(a) || !lies(b))
            continue;
        // A chord across the face (two boundary nodes of another face both on this one)
        // keeps to the surface at its middle only if it runs along it.
        const P3 middle = {(points[a][0] + points[b][0]) / 2, (points[a][1] + points[b][1]) / 2,
                           (points[a][2] + points[b][2]) / 2};
        double gap = 0.0;
        std::array<double, 2> start = uvOf[a];
        projectOnFace(face, middle, start, gap);
        // The midpoint may be off the surface by the tolerance plus a tenth of the side's length.
        // Example: a side of length 1 with tolerance 1e-6 allows 0.100001. This admits chords of a
        // curved boundary but not sides that cut across the face.
        if (gap > tolerance + 0.1 * distance3(points[a], points[b]))
            continue;
        mine.push_back(s);
        next[a].push_back(b);
        next[b].push_back(a);
    }
    if (mine.empty())
        return false;
    // Chaining needs every node to meet exactly two claimed sides. A branch or a loose end rejects
    // the face.
    for (const auto& [v, around] : next)
        if (around.size() != 2)
            return false;
    // Sides are marked as taken only after the whole set is known to chain.
    for (std::size_t s : mine)
        taken[s] = 1;
    std::unordered_set<uint32_t> visited;
    int edgeId = 1;
    for (const auto& [start, around] : next) {
        if (visited.count(start))
            continue;
        BrelmMeshGeomFaceInterface::BoundaryEdgeSample record;
        record.edgeId = edgeId++;
        uint32_t previous = start, current = start;
        // Walks each unvisited cycle. Each cycle becomes a loop of its own holding one record, and
        // records are numbered 1, 2 and so on.
        do {
            visited.insert(current);
            record.uvPoints.emplace_back(uvOf[current][0], uvOf[current][1]);
            const std::vector<uint32_t>& n = next[current];
            // Steps to the neighbour that is not the previous node. When both entries are the same
            // node, the first one is taken.
            const uint32_t following = n[0] != previous || (n[0] == n[1]) ? n[0] : n[1];
            previous = current;
            current = following;
        } while (current != start && record.uvPoints.size() <= next.size());
        if (current != start)
            return false;
        // The start point is repeated at the end, so the record's polyline closes on itself.
        record.uvPoints.emplace_back(uvOf[start][0], uvOf[start][1]);
        record.firstParameter = 0.0;
        record.lastParameter = 1.0;
        loops.push_back({record});
    }
    // A face bounded by one closed edge is meshed as a fan from its centroid, which folds
    // over itself when the loop is not star-shaped from there: such a loop is given as two
    // edges, which the general road triangulates.
    auto starShaped = [](const std::vector<BrelmPoint2D>& ring) {
        // The centroid also counts the repeated closing point, so the start point has double
        // weight.
        double uc = 0.0, vc = 0.0;
        for (const BrelmPoint2D& p : ring) {
            uc += p.getX();
            vc += p.getY();
        }
        uc /= static_cast<double>(ring.size());
        vc /= static_cast<double>(ring.size());
        int positive = 0, negative = 0;
        for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
            const double turn = (ring[k].getX() - uc) * (ring[k + 1].getY() - vc) -
                                (ring[k].getY() - vc) * (ring[k + 1].getX() - uc);
            // turn is the cross product of the vectors from the centroid to two consecutive
            // points. The ring is star-shaped from the centroid when no two turns have opposite
            // signs; zero turns are ignored.
            positive += turn > 0.0;
            negative += turn < 0.0;
        }
        return positive == 0 || negative == 0;
    };
    // At least five points means four distinct ones plus the closing repeat.
    if (loops.size() == 1 && loops[0].size() == 1 && loops[0][0].uvPoints.size() >= 5 &&
        !starShaped(loops[0][0].uvPoints)) {
        BrelmMeshGeomFaceInterface::BoundaryEdgeSample whole = loops[0][0];
        const std::size_t middle = whole.uvPoints.size() / 2;
        BrelmMeshGeomFaceInterface::BoundaryEdgeSample first = whole, second = whole;
        // The two halves share the middle point. Example: 9 points (8 distinct plus the closing
        // one) give middle = 4, so the first record has points 0 to 4 and the second has points 4
        // to 8.
        first.uvPoints.assign(whole.uvPoints.begin(), whole.uvPoints.begin() + static_cast<std::ptrdiff_t>(middle) + 1);
        second.uvPoints.assign(whole.uvPoints.begin() + static_cast<std::ptrdiff_t>(middle), whole.uvPoints.end());
        second.edgeId = whole.edgeId + 1;
        loops[0] = {first, second};
    }
    return true;
}

// The curves where faces meet: sides whose two triangles come from different faces, as
// polylines broken where more or fewer than two such sides meet.
std::vector<std::vector<P3>> faceJoins(const std::vector<P3>& points, const std::vector<Tri>& triangles,
                                       const std::vector<uint32_t>& faceOf)
{
    // For each side, the face of the first triangle that had it, plus a count that rises only with
    // triangles from another face.
    std::unordered_map<uint64_t, std::pair<uint32_t, int>> firstFace;
    std::unordered_map<uint32_t, std::vector<uint32_t>> next;
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = triangles[t][static_cast<std::size_t>(k)],
                           b = triangles[t][static_cast<std::size_t>((k + 1) % 3)];
            const auto [it, fresh] = firstFace.emplace(sideKey(a, b), std::make_pair(faceOf[t], 1));
            if (fresh)
                continue;
            // The count reaches 2 only at the first triangle from a face other than the first
            // triangle's. The side is linked into next at that moment, so a join is recorded once
            // however many faces meet there.
            if (it->second.first != faceOf[t] && ++it->second.second == 2) {
                next[a].push_back(b);
                next[b].push_back(a);
            }
        }
    std::vector<std::vector<P3>> lines;
    std::unordered_set<uint64_t> used;
    // Follows nodes that have exactly two join sides. The walk stops at a node with another number
    // of them, at its own start (a closed curve), or at a side already walked.
    auto walk = [&](uint32_t start, uint32_t towards) {
        std::vector<P3> line = {points[start]};
        uint32_t previous = start, current = towards;
        used.insert(sideKey(start, towards));
        while (true) {
            line.push_back(points[current]);
            const std::vector<uint32_t>& n = next[current];
            if (current == start || n.size() != 2)
                break;
            const uint32_t following = n[0] == previous ? n[1] : n[0];
            if (!used.insert(sideKey(current, following)).second)
                break;
            previous = current;
            current = following;
        }
        lines.push_back(std::move(line));
    };
    // The first pass starts only at ends and branch points, so every open polyline runs from one
    // such node to another.
    for (const auto& [v, around] : next)
        if (around.size() != 2)
            for (uint32_t w : around)
                if (!used.count(sideKey(v, w)))
                    walk(v, w);
    // Sides left after the first pass form closed curves. Each is walked from an arbitrary node
    // and ends with that node repeated.
    for (const auto& [v, around] : next)
        for (uint32_t w : around)
            if (!used.count(sideKey(v, w)))
                walk(v, w);
    return lines;
}

// The volume a closed manifold surface encloses, its triangles first turned one way (the
// faces' own orientations need not agree).
double enclosedVolume(const std::vector<P3>& points, const std::vector<Tri>& triangles,
                      const std::vector<std::pair<uint64_t, uint32_t>>& bySide)
{
    std::vector<Tri> turned = triangles;
    std::vector<char> seen(triangles.size(), 0);
    double total = 0.0;
    // Each connected patch of triangles is flood-filled from its seed, and the seed keeps the
    // orientation it has.
    for (uint32_t seed = 0; seed < turned.size(); ++seed) {
        if (seen[seed])
            continue;
        double volume = 0.0;
        std::vector<uint32_t> stack = {seed};
        seen[seed] = 1;
        while (!stack.empty()) {
            const uint32_t t = stack.back();
            stack.pop_back();
            const Tri& tri = turned[t];
            // Signed volume of the tetrahedron from the origin to the triangle, p0 . (p1 x p2) /
            // 6. Once the patch is consistently wound, these sum to plus or minus the enclosed
            // volume.
            volume += dot3(points[tri[0]], cross3(points[tri[1]], points[tri[2]])) / 6.0;
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = tri[static_cast<std::size_t>(k)], b = tri[static_cast<std::size_t>((k + 1) % 3)];
                const uint64_t key = sideKey(a, b);
                // Finds the run of triangles at this side in the side list, which is sorted by
                // side key and then by triangle.
                for (auto at = std::lower_bound(bySide.begin(), bySide.end(), std::make_pair(key, uint32_t{0}));
                     at != bySide.end() && at->first == key; ++at) {
                    const uint32_t n = at->second;
                    if (seen[n])
                        continue;
                    seen[n] = 1;
                    // The neighbour runs the shared side b -> a when it agrees.
                    Tri& other = turned[n];
                    // A neighbour that runs the shared side a -> b, in the same direction as the
                    // current triangle, is wound the other way and gets its last two corners
                    // swapped. Neighbours are only reoriented when first seen, so each one is
                    // turned at most once.
                    for (int m = 0; m < 3; ++m)
                        if (other[static_cast<std::size_t>(m)] == a && other[static_cast<std::size_t>((m + 1) % 3)] == b) {
                            std::swap(other[1], other[2]);
                            break;
                        }
                    stack.push_back(n);
                }
            }
        }
        // Each patch adds the absolute value of its volume, so a patch wound inward adds as much
        // as one wound outward.
        total += std::fabs(volume);
    }
    return total;
}

// Counts runs of equal side keys: a run of one is an open side, and a run longer than two is a
// side shared by too many triangles. Returns an empty string when there are neither.
std::string closureFault(const std::vector<std::pair<uint64_t, uint32_t>>& sides)
{
    std::size_t open = 0, more = 0;
    for (std::size_t i = 0; i < sides.size();) {
        std::size_t j = i + 1;
        while (j < sides.size() && sides[j].first == sides[i].first)
            ++j;
        if (j - i == 1)
            ++open;
        else if (j - i > 2)
            ++more;
        i = j;
    }
    if (open == 0 && more == 0)
        return std::string();
    std::string text = "the face meshes do not close up into one surface:";
    if (open > 0)
        text += " " + std::to_string(open) + " side(s) used by one triangle";
    if (more > 0)
        text += std::string(open > 0 ? "," : "") + " " + std::to_string(more) + " side(s) used by three or more";
    return text;
}

} // namespace solid_surface

SolidSurface meshSolidSurface(BrelmMeshGenerator& generator, const std::vector<BrelmMeshGeomFaceInterface*>& faces,
                              const BrelmMeshParameters& parameters)
{
    using namespace solid_surface;
    SolidSurface out;
    const std::size_t count = faces.size();
    std::vector<FaceMesh> meshes(count);
    std::vector<char> reportsEdges(count, 0);
    int workers = 1;
    // Faces are meshed in parallel when there are at least two and either parallelism is enabled
    // or there are eight or more faces.
    if (count >= 2 && (parameters.enableParallel || count >= 8)) {
        const int requested = parameters.numThreads > 0 ? parameters.numThreads
                                                        : static_cast<int>(std::thread::hardware_concurrency());
        // At most one worker for every two faces, rounded up, and at least one worker even when
        // hardware_concurrency reports 0. Example: 5 faces with 8 requested gives min(8, 3) = 3
        // workers.
        workers = std::max(1, std::min(requested, static_cast<int>((count + 1) / 2)));
    }
    // Each call writes only meshes[i] and reportsEdges[i], its own face's slots.
    runParallel(count, workers, [&](std::size_t i, int) {
        BrelmMeshGeomFaceInterface* face = faces[i];
        if (!face)
            return;
        // A face that names its boundary edges is meshed from them: its neighbours name the
        // same edges.
        BrelmMeshParameters own = parameters;
        std::vector<std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample>> loops;
        // The loops themselves are not used here: a face that reports any loops is meshed with
        // surface constraints on and is never checked for being cut or for a seam strip.
        if (face->getBoundaryEdgeLoops(loops, parameters.segmentsPerEdge, 0.0) && !loops.empty()) {
            reportsEdges[i] = 1;
            own.useSurfaceConstraints = true;
        }
        BrelmMeshGenerationResult r;
        // An exception from the generator is caught and becomes this face's failure text, so the
        // other faces still get meshed.
        try {
            r = generator.generateSurfaceMesh(face, own);
        } catch (...) {
            meshes[i].failure = "unexpected exception";
            return;
        }
        // The result's mesh is taken over here and freed when the lambda returns, after its nodes
        // and triangles have been copied.
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        if (r.status != 0 || !mesh || mesh->getElementCount() == 0) {
            meshes[i].failure = r.message.empty() ? std::string("no mesh was produced") : r.message;
            return;
        }
        meshes[i] = takeFaceMesh(*mesh);
        if (!reportsEdges[i])
            closeSeamStrip(*face, meshes[i]);
    });
    // Null faces are skipped silently. Every other face without a mesh gets one failure line, and
    // any failure stops the whole surface.
    for (std::size_t i = 0; i < count; ++i)
        if (faces[i] && !meshes[i].meshed)
            out.faceFailures.push_back("Face #" + std::to_string(i) + " was not meshed: " + meshes[i].failure);
    if (!out.faceFailures.empty()) {
        out.fault = std::to_string(out.faceFailures.size()) + " face(s) were not meshed";
        return out;
    }

    // Bounding box over all face-mesh points, used to scale the tolerances to the solid.
    double low[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max()};
    double high[3] = {-low[0], -low[1], -low[2]};
    for (const FaceMesh& m : meshes)
        for (const P3& p : m.points)
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], p[static_cast<std::size_t>(k)]);
                high[k] = std::max(high[k], p[static_cast<std::size_t>(k)]);
            }
    const double diagonal = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                                      (high[2] - low[2]) * (high[2] - low[2]));
    // With no points at all the box stays inverted, so the diagonal is infinite and is caught here
    // together with a zero diagonal.
    if (!(diagonal > 0.0) || !std::isfinite(diagonal)) {
        out.fault = "the face meshes are empty or flat";
        return out;
    }
    // Points are welded within 1e-7 of the diagonal and count as on a side within 1e-6. Example: a
    // diagonal of 10 gives a weld distance of 1e-6 and a side tolerance of 1e-5.
    const double weld = 1e-7 * diagonal;
    const double onSide = 1e-6 * diagonal;

    PointSet points(weld);
    std::vector<Tri> triangles;
    std::vector<uint32_t> faceOf;
    // Every point of the face mesh goes through the point set, so nodes of neighbouring faces at
    // the same place share one id. A triangle that ends up with two equal corners after welding is
    // dropped.
    auto addFace = [&](std::size_t i, const FaceMesh& m) {
        std::vector<uint32_t> ids(m.points.size());
        for (std::size_t k = 0; k < m.points.size(); ++k)
            ids[k] = points.add(m.points[k]);
        for (const Tri& t : m.triangles) {
            const Tri g = {ids[t[0]], ids[t[1]], ids[t[2]]};
            if (g[0] == g[1] || g[1] == g[2] || g[0] == g[2])
                continue;
            triangles.push_back(g);
            faceOf.push_back(static_cast<uint32_t>(i));
        }
    };
    std::vector<std::size_t> cut;
    for (std::size_t i = 0; i < count; ++i) {
        if (!faces[i])
            continue;
        // Faces cut by their inside test are held back until the faces that reach their bounding
        // curves have been added and split.
        if (!reportsEdges[i] && cutByItsInsideTest(*faces[i], meshes[i]))
            cut.push_back(i);
        else
            addFace(i, meshes[i]);
    }
    auto splitKeepingFaces = [&]() { splitOpenSides(points.points, triangles, faceOf, onSide); };
    // The first split closes joins between the faces added so far, so the open sides that remain
    // describe the boundaries the held-back faces must fill.
    splitKeepingFaces();

    for (std::size_t i : cut) {
        // Open sides are recomputed for each held-back face, so a face meshed earlier in this loop
        // closes sides of its own, and later faces see only what is still open.
        const std::vector<std::pair<uint32_t, uint32_t>> open = openSides(triangles);
        std::vector<char> taken(open.size(), 0);
        std::vector<std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample>> loops;
        // Periodic faces are not looped. They, and faces whose open boundary does not chain into
        // loops, end the whole surface with a fault.
        const bool chained = !faces[i]->isUPeriodic() && !faces[i]->isVPeriodic() &&
                             loopsOnFace(*faces[i], meshes[i], points.points, open, taken, onSide, loops);
        if (!chained) {
            out.fault = "face #" + std::to_string(i) +
                        " is cut by its inside test and its neighbours leave no closed boundary on it";
            return out;
        }
        // The looped face lives only for this iteration, and the generator call below is made
        // while it is alive.
        LoopedFace looped(*faces[i], loops);
        BrelmMeshParameters own = parameters;
        own.useSurfaceConstraints = true;
        const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(&looped, own);
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        if (r.status != 0 || !mesh || mesh->getElementCount() == 0) {
            out.faceFailures.push_back("Face #" + std::to_string(i) + " was not meshed: " + r.message);
            out.fault = "face #" + std::to_string(i) + " could not be meshed from its neighbours' boundary";
            return out;
        }
        addFace(i, takeFaceMesh(*mesh));
    }
    // Splits again so that the remeshed faces' boundary nodes close their joins with the rest.
    splitKeepingFaces();

    // The sides sorted once, for the closure check and the volume alike.
    const std::vector<std::pair<uint64_t, uint32_t>> sides = sidesByKey(triangles);
    // The fault text is empty when every side is shared by exactly two triangles.
    out.fault = closureFault(sides);
    out.points = std::move(points.points);
    out.triangles = std::move(triangles);
    // Area is summed as half the length of each triangle's cross product, whether or not the
    // surface closed.
    for (const Tri& t : out.triangles)
        out.area += 0.5 * std::sqrt(dot3(cross3(sub(out.points[t[1]], out.points[t[0]]), sub(out.points[t[2]], out.points[t[0]])),
                                         cross3(sub(out.points[t[1]], out.points[t[0]]), sub(out.points[t[2]], out.points[t[0]]))));
    // Feature curves and volume are computed only for a closed surface, since the volume walk
    // assumes every side has two triangles.
    if (out.fault.empty()) {
        out.features = faceJoins(out.points, out.triangles, faceOf);
        out.volume = enclosedVolume(out.points, out.triangles, sides);
    }
    return out;
}

ConformityCensus conformityCensus(const std::vector<std::array<double, 3>>& points,
                                  const std::vector<std::array<uint32_t, 4>>& tetrahedra)
{
    using namespace solid_surface;
    ConformityCensus c;
    c.tetrahedra = tetrahedra.size();
    for (const auto& t : tetrahedra) {
        const P3& a = points[t[0]];
        // Signed volume of the tetrahedron from corner 0. A value that is zero, negative or NaN
        // counts as inverted, and the signed value is still added to the total.
        const double v = dot3(sub(points[t[1]], a), cross3(sub(points[t[2]], a), sub(points[t[3]], a))) / 6.0;
        if (!(v > 0.0))
            ++c.inverted;
        c.volume += v;
    }
    // The sides of the triangles used once, one entry per use: the boundary closes up where
    // each side comes an even number of times.
    std::vector<uint64_t> sideUses;
    forEachTetrahedronFace(tetrahedronStars(points.size(), tetrahedra), tetrahedra,
                           [&](const TriangleKey& k, const TetrahedronFaceUse*, std::size_t count) {
                               // A face shared by two tetrahedra is interior. More than two cannot
                               // belong to a valid mesh and is only counted.
                               if (count == 2) {
                                   ++c.usedTwice;
                                   return;
                               }
                               if (count > 2) {
                                   ++c.usedMore;
                                   return;
                               }
                               ++c.usedOnce;
                               const P3 n = cross3(sub(points[k.b], points[k.a]), sub(points[k.c], points[k.a]));
                               c.boundaryArea += 0.5 * std::sqrt(dot3(n, n));
                               // Each boundary triangle records its three sides, each once, so a
                               // side's count is the number of boundary triangles that meet at it.
                               sideUses.push_back(sideKey(k.a, k.b));
                               sideUses.push_back(sideKey(k.b, k.c));
                               sideUses.push_back(sideKey(k.a, k.c));
                           });
    std::sort(sideUses.begin(), sideUses.end());
    for (std::size_t i = 0; i < sideUses.size();) {
        std::size_t j = i + 1;
        while (j < sideUses.size() && sideUses[j] == sideUses[i])
            ++j;
        // An odd count leaves a side where the boundary ends. An even count above two, such as 4,
        // is a side where two sheets of the boundary touch.
        if ((j - i) % 2 != 0)
            ++c.openBoundaryEdges;
        else if (j - i > 2)
            ++c.nonManifoldBoundaryEdges;
        i = j;
    }
    return c;
}

ConformityCensus conformityCensus(const BrelmMesh& mesh)
{
    constexpr uint32_t kNoPlace = UINT32_MAX;
    const std::vector<BrelmMeshNode*>& nodes = mesh.getNodes();
    // Node ids are most often numbered from zero: places by an array over them then, by a
    // table otherwise.
    int lowest = 0, highest = -1;
    for (const BrelmMeshNode* n : nodes)
        if (n) {
            lowest = std::min(lowest, n->getId());
            highest = std::max(highest, n->getId());
        }
    // An array is used when no id is negative and the largest id is below 4n + 16. Example: with
    // 100 nodes, ids up to 415 use the array and 416 or more use the table.
    const bool dense = lowest >= 0 && static_cast<std::size_t>(highest) < 4 * nodes.size() + 16;
    std::vector<uint32_t> placeByArray(dense ? static_cast<std::size_t>(highest + 1) : 0, kNoPlace);
    std::unordered_map<int, uint32_t> placeByTable;
    auto place = [&](int id) -> uint32_t {
        if (dense)
            return id >= 0 && id <= highest ? placeByArray[static_cast<std::size_t>(id)] : kNoPlace;
        const auto it = placeByTable.find(id);
        return it == placeByTable.end() ? kNoPlace : it->second;
    };
    std::vector<std::array<double, 3>> points;
    points.reserve(nodes.size());
    for (const BrelmMeshNode* n : nodes) {
        // A repeated id keeps the position of its first node.
        if (!n || place(n->getId()) != kNoPlace)
            continue;
        const uint32_t at = static_cast<uint32_t>(points.size());
        if (dense)
            placeByArray[static_cast<std::size_t>(n->getId())] = at;
        else
            placeByTable.emplace(n->getId(), at);
        points.push_back(solid_surface::toP3(n->getPosition()));
    }
    std::vector<std::array<uint32_t, 4>> tetrahedra;
    tetrahedra.reserve(mesh.getElements().size());
    for (const BrelmMeshElement* e : mesh.getElements()) {
        // Only tetrahedron elements with exactly four node ids are counted, and one that names an
        // unknown id is left out completely.
        if (!e || e->getType() != TETRAHEDRON || e->getNodeIds().size() != 4)
            continue;
        std::array<uint32_t, 4> t{};
        bool known = true;
        for (int k = 0; k < 4 && known; ++k) {
            t[static_cast<std::size_t>(k)] = place(e->getNodeIds()[static_cast<std::size_t>(k)]);
            known = t[static_cast<std::size_t>(k)] != kNoPlace;
        }
        if (known)
            tetrahedra.push_back(t);
    }
    return conformityCensus(points, tetrahedra);
}

std::string nonConformity(const ConformityCensus& c, double surfaceArea, double volume)
{
    auto percent = [](double part, double whole) {
        // The value is rounded to one decimal. Example: part 1.234 of whole 1 prints as "123.4 %".
        const double value = 100.0 * part / whole;
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, std::round(value * 10.0) / 10.0,
                                       std::chars_format::fixed, 1);
        return std::string(text, end.ptr) + " %";
    };
    // The checks run in order and the first one that fails gives the message, so a later measure
    // is reported only when every earlier one passed.
    if (c.tetrahedra == 0)
        return "no tetrahedron was made";
    if (c.usedMore > 0)
        return std::to_string(c.usedMore) + " triangle(s) are shared by more than two tetrahedra";
    // Sides where the boundary pinches (four of its triangles, two sheets touching along a
    // thin stretch) are no fault of the tetrahedra; sides where it ends are.
    if (c.openBoundaryEdges > 0)
        return "the boundary of the tetrahedra is not closed (" + std::to_string(c.openBoundaryEdges) +
               " edge(s) met by an odd number of its triangles)";
    // Tested only after the boundary has closed, so the volume and area checks below see a mesh
    // with no inverted or flat tetrahedra.
    if (c.inverted > 0)
        return std::to_string(c.inverted) + " tetrahedra are inverted or flat";
    // Triangles of one tetrahedron inside the solid (a crack between tetrahedra that do not
    // share their faces) add to the boundary's area; a gap takes from the volume.
    // The refinement resamples a coarse curved boundary by chords of its own, which takes
    // a little area off; nothing but a crack adds any.
    if (surfaceArea > 0.0 && (c.boundaryArea > 1.01 * surfaceArea || c.boundaryArea < 0.95 * surfaceArea))
        return "the triangles used by one tetrahedron have " + percent(c.boundaryArea, surfaceArea) +
               " of the surface's area (the tetrahedra do not share their faces, or leave part of the surface)";
    // Both comparisons are skipped when the reference area or volume is not positive. The volume
    // may differ by up to 2 % either way.
    if (volume > 0.0 && std::fabs(c.volume - volume) > 0.02 * volume)
        return "the tetrahedra hold " + percent(c.volume, volume) + " of the volume the surface encloses";
    return std::string();
}

} // namespace brelm_internal
