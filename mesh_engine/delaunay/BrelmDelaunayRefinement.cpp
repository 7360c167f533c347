// Triangle quality and the refinement that follows a planar triangulation: edge flipping,
// node movement and point insertion at bad triangles, with a final rollback.

#include "BrelmOptimizedDelaunayTriangulator.h"
#include "BrelmDelaunayKeys.h"
#include "BrelmRobustPredicates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <queue>
#include <unordered_map>

using brelm_internal::edgeKey;
using brelm_internal::thirdVertex;

namespace {

// Scores triangles and improves a triangulation in stages driven by runRefinementSequence: edge
// flipping, optional node movement, optional point insertion, then a rollback if the mean quality
// fell. The scoring functions take no point list, so each entry copies the current points into
// m_points before scoring; computeOverallQuality2D does this as a side effect. Flipping rewrites
// triangles in place and rebuilds adjacency at the end. Node movement and insertion build
// candidate results, by re-running Bowyer-Watson on moved points or by re-triangulating a cavity
// around one new point. A candidate is kept only when its minimum and mean quality pass each
// stage's own rules.
const double kDegrees = 57.29577951308232;

// Number of valid triangles per edge whose two indices are not negative.
std::unordered_map<uint64_t, int> edgeUseCounts(const std::vector<BrelmTriangle>& triangles)
{
    // A count of 1 marks a boundary side and 2 an interior one; node movement and refinement-point
    // choice both test for 1.
    std::unordered_map<uint64_t, int> counts;
    counts.reserve(triangles.size() * 2);
    for (const BrelmTriangle& t : triangles) {
        if (!t.isValid)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t a = t.vertices[k], b = t.vertices[(k + 1) % 3];
            if (a >= 0 && b >= 0)
                ++counts[edgeKey(a, b)];
        }
    }
    return counts;
}

// This is a linear scan. A squared distance of 1e-16 means points within 1e-8 of each other count
// as the same.
bool nearExisting(const std::vector<BrelmPoint2D>& points, const BrelmPoint2D& p)
{
    for (const BrelmPoint2D& q : points) {
        if (q.distanceSquaredTo(p) <= 1e-16)
            return true;
    }
    return false;
}

int signOf(double v) { return brelm_internal::predicates::signOf(v); }

// Any two distinct corners of a triangle are joined by one of its sides, so finding both is
// enough.
bool hasVertices(const BrelmTriangle& t, int32_t a, int32_t b)
{
    return std::count(t.vertices.begin(), t.vertices.end(), a) > 0 &&
           std::count(t.vertices.begin(), t.vertices.end(), b) > 0;
}

} // namespace

// Scores a triangle in [0, 1] by m_config.qualityMetric. Metrics 0 and 4 use the smallest angle
// over 60 degrees, 1 uses shortest over longest side, 3 uses twice the inradius over the
// circumradius, and any other value uses the area-perimeter ratio. Triangles with area below
// m_minArea score 0, which callers treat as degenerate. A right isosceles triangle with legs 1
// scores 45/60 = 0.75 under metric 0 and about 0.707 under metric 1.
double BrelmOptimizedDelaunayTriangulator::computeTriangleQuality2D(const BrelmTriangle& triangle) const
{
    BrelmPoint2D A, B, C;
    getTriangleVertices(triangle, A, B, C);
    // a, b and c are the sides AB, BC and CA.
    const double a = A.distanceTo(B), b = B.distanceTo(C), c = C.distanceTo(A);
    const double area =
        std::fabs((B.getX() - A.getX()) * (C.getY() - A.getY()) - (B.getY() - A.getY()) * (C.getX() - A.getX())) / 2.0;
    if (area < m_minArea)
        return 0.0;
    const double perimeter = a + b + c;
    const double shortest = std::min({a, b, c}), longest = std::max({a, b, c});
    // Angle between two sides meeting at a corner, opposite the third.
    auto angle = [](double s1, double s2, double opposite) {
        if (s1 == 0.0 || s2 == 0.0)
            return 0.0;
        const double cosine = (s1 * s1 + s2 * s2 - opposite * opposite) / (2.0 * s1 * s2);
        // Rounding can push the cosine slightly past ±1; the clamp keeps acos defined.
        return std::acos(std::min(1.0, std::max(-1.0, cosine))) * kDegrees;
    };
    // The calls pair the sides meeting at A (AB, CA), at B (AB, BC) and at C (BC, CA).
    const double smallest = std::min({angle(a, c, b), angle(a, b, c), angle(b, c, a)});
    double q;
    switch (m_config.qualityMetric) {
    case 0:
    case 4:
        q = smallest / 60.0;
        break;
    case 1:
        q = longest > 0.0 ? shortest / longest : 0.0;
        break;
    case 3: {
        const double s = perimeter / 2.0;
        const double circumradius = a * b * c / (4.0 * area);
        q = (s > 0.0 && circumradius > 0.0) ? 2.0 * (area / s) / circumradius : 0.0;
        break;
    }
    default:
        // 12 sqrt(3) T / P^2: 1 for the equilateral triangle.
        q = 12.0 * std::sqrt(3.0) * area / (perimeter * perimeter);
        break;
    }
    return std::min(1.0, std::max(0.0, q));
}

// Returns the mean over triangles scoring above zero, so degenerate ones are neither counted nor
// pull the mean down; an empty or all-degenerate list gives 0. It overwrites m_points with points,
// which later scoring calls then read.
double BrelmOptimizedDelaunayTriangulator::computeOverallQuality2D(const std::vector<BrelmTriangle>& triangles,
                                                                   const std::vector<BrelmPoint2D>& points)
{
    m_points = points;
    double sum = 0.0;
    size_t counted = 0;
    for (const BrelmTriangle& t : triangles) {
        const double q = computeTriangleQuality2D(t);
        if (q > 0.0) {
            sum += q;
            ++counted;
        }
    }
    return counted ? sum / static_cast<double>(counted) : 0.0;
}

// Counts valid triangles with 0 < quality < threshold; degenerate ones with score 0 are not
// counted as low.
int BrelmOptimizedDelaunayTriangulator::countLowQualityTriangles(const BrelmDelaunayResult& result,
                                                                 double threshold) const
{
    int count = 0;
    for (const BrelmTriangle& t : result.triangles) {
        if (!t.isValid)
            continue;
        const double q = computeTriangleQuality2D(t);
        if (q > 0.0 && q < threshold)
            ++count;
    }
    return count;
}

// Unlike the mean, any degenerate valid triangle pulls the minimum to 0 at once. No valid triangle
// at all also gives 0; otherwise the least score is returned.
double BrelmOptimizedDelaunayTriangulator::minimumTriangleQuality(const BrelmDelaunayResult& result) const
{
    double lowest = 0.0;
    bool any = false;
    for (const BrelmTriangle& t : result.triangles) {
        if (!t.isValid)
            continue;
        const double q = computeTriangleQuality2D(t);
        if (q <= 0.0)
            return 0.0;
        lowest = any ? std::min(lowest, q) : q;
        any = true;
    }
    return any ? lowest : 0.0;
}

// Returns the incircle determinant with d moved to the origin, in plain doubles. Its rows are a,
// b, c, each with x, y and x² + y². It is positive when d lies inside the circumcircle of a
// counterclockwise a, b, c.
double BrelmOptimizedDelaunayTriangulator::inCircleDeterminant(const BrelmPoint2D& a, const BrelmPoint2D& b,
                                                               const BrelmPoint2D& c, const BrelmPoint2D& d) const
{
    const double ax = a.getX() - d.getX(), ay = a.getY() - d.getY();
    const double bx = b.getX() - d.getX(), by = b.getY() - d.getY();
    const double cx = c.getX() - d.getX(), cy = c.getY() - d.getY();
    return (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
           (cx * cx + cy * cy) * (ax * by - bx * ay);
}

// Allows a flip of edge a-b only if c and d lie strictly on opposite sides of it, the diagonals
// cross strictly, and the incircle value exceeds m_epsilon. The two new triangles (a, c, d) and
// (b, d, c) must also either raise the minimum quality without lowering the mean, or raise the
// mean without lowering the minimum, with 1e-9 tolerance.
bool BrelmOptimizedDelaunayTriangulator::shouldFlipEdge(const BrelmTriangle& first, const BrelmTriangle& second,
                                                        const BrelmEdge& edge,
                                                        const std::vector<BrelmPoint2D>& points) const
{
    const int32_t n = static_cast<int32_t>(points.size());
    const int32_t a = edge.start, b = edge.end;
    if (a < 0 || b < 0 || a >= n || b >= n)
        return false;
    const int32_t c = thirdVertex(first, a, b), d = thirdVertex(second, a, b);
    if (c < 0 || d < 0 || c >= n || d >= n || c == d)
        return false;
    const BrelmPoint2D &A = points[a], &B = points[b], &C = points[c], &D = points[d];
    // A zero sign on either side, as for a point on line AB, rejects the flip.
    if (signOf(orientation(A, B, C)) * signOf(orientation(A, B, D)) >= 0)
        return false;
    // The new diagonal must cross the old one: across a corner that is not strictly convex
    // (a point on or near the line of a boundary run) the two new triangles would overlap.
    if (signOf(orientation(C, D, A)) * signOf(orientation(C, D, B)) >= 0)
        return false;
    if (!(inCircleDeterminant(A, B, C, D) > m_epsilon))
        return false;
    const double q1 = computeTriangleQuality2D(first), q2 = computeTriangleQuality2D(second);
    // These are the triangles flipEdge would write, turned counterclockwise in the same way.
    BrelmTriangle n1(a, c, d), n2(b, d, c);
    if (orientation(points[a], points[c], points[d]) < 0.0)
        std::swap(n1.vertices[1], n1.vertices[2]);
    if (orientation(points[b], points[d], points[c]) < 0.0)
        std::swap(n2.vertices[1], n2.vertices[2]);
    const double s1 = computeTriangleQuality2D(n1), s2 = computeTriangleQuality2D(n2);
    const double minQ = std::min(q1, q2), meanQ = 0.5 * (q1 + q2);
    const double minS = std::min(s1, s2), meanS = 0.5 * (s1 + s2);
    // Old 0.4 and 0.8 (minimum 0.4, mean 0.6) against new 0.5 and 0.6 (minimum 0.5, mean 0.55) is
    // refused: the minimum rises but the mean drops.
    return (minS > minQ + 1e-9 && meanS >= meanQ - 1e-9) || (meanS > meanQ + 1e-9 && minS >= minQ - 1e-9);
}

// Rewrites the two triangles sharing a-b as (a, c, d) and (b, d, c), then turns each one
// counterclockwise using m_points. Neighbour data is not touched, so the caller must rebuild it;
// performEdgeFlipping does so once at the end.
void BrelmOptimizedDelaunayTriangulator::flipEdge(BrelmTriangle& first, BrelmTriangle& second,
                                                  const BrelmEdge& edge) const
{
    const int32_t a = edge.start, b = edge.end;
    const int32_t c = thirdVertex(first, a, b), d = thirdVertex(second, a, b);
    // A negative third vertex leaves both triangles unchanged.
    if (c < 0 || d < 0)
        return;
    first.vertices = {{a, c, d}};
    second.vertices = {{b, d, c}};
    const int32_t n = static_cast<int32_t>(m_points.size());
    for (BrelmTriangle* t : {&first, &second}) {
        const auto& v = t->vertices;
        if (v[0] >= 0 && v[1] >= 0 && v[2] >= 0 && v[0] < n && v[1] < n && v[2] < n &&
            orientation(m_points[v[0]], m_points[v[1]], m_points[v[2]]) < 0.0)
            std::swap(t->vertices[1], t->vertices[2]);
    }
}

// Succeeds only when exactly two distinct non-negative corners are common. Repeated corners count
// once, and triangles sharing all three corners are refused. The edge is always built
// unconstrained.
bool BrelmOptimizedDelaunayTriangulator::findSharedEdge(const BrelmTriangle& first, const BrelmTriangle& second,
                                                        BrelmEdge& edge) const
{
    int32_t shared[3];
    int count = 0;
    for (const int32_t v : first.vertices) {
        if (v < 0 || std::find(second.vertices.begin(), second.vertices.end(), v) == second.vertices.end())
            continue;
        if (std::find(shared, shared + count, v) == shared + count)
            shared[count++] = v;
    }
    if (count != 2)
        return false;
    edge = BrelmEdge(shared[0], shared[1]);
    edge.isConstrained = false;
    return true;
}

// Sets m_points from result.points, which shouldFlipEdge and flipEdge read, and flips
// result.triangles in place for at most maxOptimizationIterations sweeps. Adjacency is rebuilt
// only if some flip happened.
void BrelmOptimizedDelaunayTriangulator::performEdgeFlipping(BrelmDelaunayResult& result)
{
    m_points = result.points;
    std::vector<BrelmTriangle>& tris = result.triangles;
    bool anyFlip = false;
    // Each sweep visits the edges in ascending key order, each with the triangles that had
    // it when the sweep began, in index order. The first sweep sorts every (edge, triangle)
    // pair. A later one gives the same flips visiting fewer edges: an edge none of whose
    // triangles changed since it was last looked at would be refused again, so it visits the
    // edges of the triangles the last sweep changed (before and after), and, once a flip
    // changes a triangle, the later edges that triangle had when this sweep began.
    const std::size_t count = tris.size();
    // atStart[t] holds triangle t's corners as the current sweep began. incident[v] lists the
    // triangles that had corner v at that moment; both are brought up to date for changed
    // triangles at each sweep's end.
    std::vector<std::array<int32_t, 3>> atStart(count);
    std::vector<std::vector<int32_t>> incident;
    // Each distinct corner of the triangle as it now stands names it once.
    auto listAtItsCorners = [&](std::size_t t) {
        atStart[t] = tris[t].vertices;
        for (int k = 0; k < 3; ++k) {
            const int32_t v = atStart[t][k];
            // Skipping a repeated corner keeps a triangle from being listed twice under one
            // vertex.
            if (v < 0 || (k > 0 && v == atStart[t][0]) || (k > 1 && v == atStart[t][1]))
                continue;
            if (static_cast<std::size_t>(v) >= incident.size())
                incident.resize(static_cast<std::size_t>(v) + 1);
            incident[static_cast<std::size_t>(v)].push_back(static_cast<int32_t>(t));
        }
    };
    for (std::size_t i = 0; i < count; ++i)
        listAtItsCorners(i);
    // Calls use with the key of each side whose two ends are non-negative.
    auto sidesOf = [](const std::array<int32_t, 3>& v, auto&& use) {
        for (int k = 0; k < 3; ++k) {
            const int32_t a = v[k], b = v[(k + 1) % 3];
            if (a >= 0 && b >= 0)
                use(edgeKey(a, b));
        }
    };
    // changed and changedList record each triangle flipped in this sweep exactly once, in the
    // order it was first flipped.
    std::vector<char> changed(count, 0);
    std::vector<int32_t> changedList;
    // Tries the edge `key` between triangles i1 < i2 as the full sweep does.
    auto visit = [&](uint64_t key, int32_t i1, int32_t i2) {
        BrelmTriangle& t1 = tris[static_cast<std::size_t>(i1)];
        BrelmTriangle& t2 = tris[static_cast<std::size_t>(i2)];
        // The key's high and low 32 bits are the edge's two endpoint indices.
        const int32_t a = static_cast<int32_t>(key >> 32);
        const int32_t b = static_cast<int32_t>(key & 0xffffffffu);
        // An earlier flip of the sweep may have taken the edge away from either
        // triangle; flipping then would overlap the neighbours.
        if (!hasVertices(t1, a, b) || !hasVertices(t2, a, b))
            return false;
        BrelmEdge edge(a, b);
        if (!shouldFlipEdge(t1, t2, edge, m_points))
            return false;
        flipEdge(t1, t2, edge);
        for (const int32_t i : {i1, i2})
            if (!changed[static_cast<std::size_t>(i)]) {
                changed[static_cast<std::size_t>(i)] = 1;
                changedList.push_back(i);
            }
        return true;
    };
    std::vector<std::pair<uint64_t, int32_t>> edges;
    std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<uint64_t>> pending;
    std::vector<int32_t> group;
    for (int sweep = 0; sweep < m_config.maxOptimizationIterations; ++sweep) {
        bool flipped = false;
        if (sweep == 0) {
            edges.reserve(3 * count);
            for (size_t i = 0; i < count; ++i)
                sidesOf(atStart[i], [&](uint64_t key) { edges.emplace_back(key, static_cast<int32_t>(i)); });
            // Sorting the pairs puts each edge's triangles next to each other, smaller triangle
            // index first.
            std::sort(edges.begin(), edges.end());
            for (size_t first = 0, last = 0; first < edges.size(); first = last) {
                last = first + 1;
                while (last < edges.size() && edges[last].first == edges[first].first)
                    ++last;
                // Only edges with exactly two triangles are tried; boundary edges and edges with
                // three or more triangles are skipped.
                if (last - first == 2 && visit(edges[first].first, edges[first].second, edges[first + 1].second))
                    flipped = true;
            }
            edges.clear();
            edges.shrink_to_fit();
        } else {
            uint64_t previous = 0;
            bool any = false;
            // pending is a min-heap, so keys come out ascending with duplicates adjacent, and
            // previous skips the repeats.
            while (!pending.empty()) {
                const uint64_t key = pending.top();
                pending.pop();
                if (any && key == previous)
                    continue;
                any = true;
                previous = key;
                // The triangles that had the edge when the sweep began, in index order, one
                // entry per side of theirs that it is.
                group.clear();
                // Looking only at the triangles listed under the high-half vertex is enough, since
                // every triangle with the edge has that corner.
                const int32_t low = static_cast<int32_t>(key >> 32);
                if (static_cast<std::size_t>(low) < incident.size())
                    for (const int32_t t : incident[static_cast<std::size_t>(low)])
                        sidesOf(atStart[static_cast<std::size_t>(t)], [&](uint64_t side) {
                            if (side == key)
                                group.push_back(t);
                        });
                // Unless exactly two starting triangles had the edge, it is skipped, as in the
                // first sweep.
                if (group.size() != 2)
                    continue;
                std::sort(group.begin(), group.end());
                const int32_t i1 = group[0], i2 = group[1];
                if (!visit(key, i1, i2))
                    continue;
                flipped = true;
                // Later edges of the two triangles' starting shapes join this sweep's queue. Only
                // keys above the current one are pushed, which keeps the ascending order.
                for (const int32_t i : {i1, i2})
                    sidesOf(atStart[static_cast<std::size_t>(i)], [&](uint64_t side) {
                        if (side > key)
                            pending.push(side);
                    });
            }
        }
        // The next sweep's edges, and the triangles as it begins.
        while (!pending.empty())
            pending.pop();
        // Each changed triangle queues its old and new sides for the next sweep, is removed from
        // its old corners' lists and is relisted under its new corners, so incident matches
        // atStart again.
        for (const int32_t i : changedList) {
            const std::size_t t = static_cast<std::size_t>(i);
            sidesOf(atStart[t], [&](uint64_t side) { pending.push(side); });
            sidesOf(tris[t].vertices, [&](uint64_t side) { pending.push(side); });
            for (int k = 0; k < 3; ++k) {
                const int32_t v = atStart[t][k];
                if (v >= 0 && static_cast<std::size_t>(v) < incident.size()) {
                    auto& list = incident[static_cast<std::size_t>(v)];
                    list.erase(std::remove(list.begin(), list.end(), i), list.end());
                }
            }
            listAtItsCorners(t);
            changed[t] = 0;
        }
        changedList.clear();
        // A sweep with no flip ends the loop early.
        if (!flipped)
            break;
        anyFlip = true;
    }
    // Flips change corners only; the neighbour lists would describe the old diagonals.
    if (anyFlip)
        buildTriangleAdjacency(tris);
}

// Returns the ascending indices of triangles whose circumcircle contains point. The scan runs
// serially unless parallel mode is on, at least two threads are set and the count reaches
// parallelThreshold. Then the range is split into chunks of ceil(n / threads), one async task
// each: n = 10 with 4 threads gives [0,3), [3,6), [6,9) and [9,10).
std::vector<uint64_t> BrelmOptimizedDelaunayTriangulator::collectBadTriangleIndices(
    const BrelmPoint2D& point, const std::vector<BrelmTriangle>& triangles) const
{
    const uint64_t n = triangles.size();
    auto scan = [&](uint64_t from, uint64_t to) {
        std::vector<uint64_t> found;
        for (uint64_t i = from; i < to; ++i) {
            if (isPointInCircumcircle(point, triangles[i]))
                found.push_back(i);
        }
        return found;
    };
    if (!m_config.enableParallel || m_threadCount < 2 || n < m_config.parallelThreshold)
        return scan(0, n);
    uint64_t chunk = (n + static_cast<uint64_t>(m_threadCount) - 1) / static_cast<uint64_t>(m_threadCount);
    if (chunk == 0)
        chunk = n;
    std::vector<std::future<std::vector<uint64_t>>> tasks;
    for (uint64_t start = 0; start < n; start += chunk)
        tasks.push_back(std::async(std::launch::async, scan, start, std::min(start + chunk, n)));
    std::vector<uint64_t> all;
    for (auto& task : tasks) {
        const std::vector<uint64_t> part = task.get();
        all.insert(all.end(), part.begin(), part.end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// Drops the listed positions in one stable compaction pass that keeps the survivors in order;
// out-of-range and repeated indices are ignored. Later triangles shift down, so indices collected
// before the call are stale afterwards.
void BrelmOptimizedDelaunayTriangulator::removeTrianglesByIndex(std::vector<BrelmTriangle>& triangles,
                                                                const std::vector<uint64_t>& indices) const
{
    if (indices.empty())
        return;
    std::vector<char> drop(triangles.size(), 0);
    for (const uint64_t i : indices) {
        if (i < triangles.size())
            drop[i] = 1;
    }
    size_t out = 0;
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (!drop[i])
            triangles[out++] = triangles[i];
    }
    triangles.resize(out);
}

// Picks the point to insert for a bad triangle: normally the circumcentre. The centroid is used
// instead when the cross product or D is within 1e-12, or the circumcentre is not finite or lies
// within 1e-8 of an existing point. Returns false only when the centroid is also that close; sets
// m_points from result.points.
bool BrelmOptimizedDelaunayTriangulator::computeRefinementPoint(const BrelmTriangle& triangle,
                                                                BrelmDelaunayResult& result, BrelmPoint2D& point)
{
    m_points = result.points;
    BrelmPoint2D A, B, C;
    getTriangleVertices(triangle, A, B, C);
    const double ax = A.getX(), ay = A.getY(), bx = B.getX(), by = B.getY(), cx = C.getX(), cy = C.getY();
    const double cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // D is zero for collinear corners, which is why the test above avoids dividing by it.
    const double D = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    bool useCentroid = std::fabs(cross) <= 1e-12 || std::fabs(D) <= 1e-12;
    BrelmPoint2D X;
    if (!useCentroid) {
        const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
        // For (0,0), (2,0) and (0,2): D = 8, a2 = 0 and b2 = c2 = 4, giving x = 8/8 and y = 8/8,
        // so the centre is (1, 1).
        X = BrelmPoint2D((a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / D,
                         (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / D);
        useCentroid = !std::isfinite(X.getX()) || !std::isfinite(X.getY()) || nearExisting(result.points, X);
    }
    if (useCentroid) {
        const BrelmPoint2D centroid((ax + bx + cx) / 3.0, (ay + by + cy) / 3.0);
        if (nearExisting(result.points, centroid))
            return false;
        point = centroid;
        return true;
    }
    // A circumcentre that encroaches on a boundary edge's diametral circle gives way to
    // the edge's midpoint (the shortest such edge).
    const std::unordered_map<uint64_t, int> counts = edgeUseCounts(result.triangles);
    double bestLength = -1.0;
    BrelmPoint2D best;
    for (int k = 0; k < 3; ++k) {
        const int32_t u = triangle.vertices[k], v = triangle.vertices[(k + 1) % 3];
        if (u < 0 || v < 0)
            continue;
        const auto found = counts.find(edgeKey(u, v));
        // Only sides used by exactly one triangle count as boundary sides.
        if (found == counts.end() || found->second != 1)
            continue;
        const BrelmPoint2D &P = result.points[u], &Q = result.points[v];
        const double length2 = P.distanceSquaredTo(Q);
        if (length2 <= 1e-16)
            continue;
        const BrelmPoint2D M((P.getX() + Q.getX()) / 2.0, (P.getY() + Q.getY()) / 2.0);
        // X encroaches when it lies strictly inside the circle whose diameter is the side, with
        // squared distance to the midpoint below length2 / 4. For side (0,0)-(2,0) and X = (1,
        // 0.5), 0.25 < 1, so the midpoint (1, 0) is chosen.
        if (X.distanceSquaredTo(M) < length2 / 4.0 - 1e-12 && !nearExisting(result.points, M) &&
            (bestLength < 0.0 || length2 < bestLength)) {
            bestLength = length2;
            best = M;
        }
    }
    point = bestLength >= 0.0 ? best : X;
    return true;
}

// Inserts point into result: it removes every triangle whose circumcircle contains it and fans the
// cavity boundary to the point, which becomes the last index. A point within 1e-8 of another, an
// empty bad set or an empty boundary returns false before anything changes. A false from the added
// == 0 case comes after the triangles are removed and the point is appended.
bool BrelmOptimizedDelaunayTriangulator::insertRefinementPoint(BrelmDelaunayResult& result, const BrelmPoint2D& point)
{
    if (nearExisting(result.points, point))
        return false;
    m_points = result.points;
    const std::vector<uint64_t> bad = collectBadTriangleIndices(point, result.triangles);
    if (bad.empty())
        return false;
    std::vector<BrelmEdge> edges;
    edges.reserve(3 * bad.size());
    for (const uint64_t i : bad) {
        if (i < result.triangles.size())
            addTriangleEdges(result.triangles[i], edges);
    }
    const std::vector<BrelmEdge> boundary = collectCavityBoundary(edges);
    if (boundary.empty())
        return false;
    removeTrianglesByIndex(result.triangles, bad);
    const int32_t p = static_cast<int32_t>(result.points.size());
    result.points.push_back(point);
    m_points = result.points;
    const int32_t n = static_cast<int32_t>(result.points.size());
    auto usable = [n](int32_t a, int32_t b, int32_t c) {
        return a != b && b != c && a != c && a >= 0 && b >= 0 && c >= 0 && a < n && b < n && c < n;
    };
    size_t added = 0;
    std::vector<int32_t> loop;
    // An ordered loop gives consecutive boundary vertices with p, each turned counterclockwise;
    // otherwise the boundary edges are used as stored, with no orientation change.
    if (orderBoundaryLoop(boundary, loop)) {
        for (size_t i = 0; i < loop.size(); ++i) {
            BrelmTriangle t(loop[i], loop[(i + 1) % loop.size()], p);
            if (!usable(t.vertices[0], t.vertices[1], t.vertices[2]))
                continue;
            if (orientation(m_points[t.vertices[0]], m_points[t.vertices[1]], m_points[p]) < 0.0)
                std::swap(t.vertices[0], t.vertices[1]);
            result.triangles.push_back(t);
            ++added;
        }
    } else {
        for (const BrelmEdge& e : boundary) {
            if (!usable(e.start, e.end, p))
                continue;
            result.triangles.emplace_back(e.start, e.end, p);
            ++added;
        }
    }
    if (added == 0)
        return false;
    // New triangles carry no neighbour data until this rebuild.
    buildTriangleAdjacency(result.triangles);
    return true;
}

// Runs between 2 and 8 passes, from maxOptimizationIterations / 20 clamped (100 gives 5). Each
// pass ranks valid triangles below qualityThreshold worst first and tries up to six of them on
// copies of result, keeping the best admissible candidate. The method ends at the first pass that
// has no low triangle or no admissible candidate.
void BrelmOptimizedDelaunayTriangulator::performEdgeInsertion(BrelmDelaunayResult& result)
{
    if (result.points.empty() || result.triangles.empty())
        return;
    const double threshold = m_config.qualityThreshold;
    double Q = computeOverallQuality2D(result.triangles, result.points);
    const double Q0 = Q;
    // m is the current minimum, W the number of triangles within 1e-6 of it, and L the number
    // below threshold. A candidate must not lower m or drop the mean below the starting Q0, and
    // must improve at least one of m, W, L or Q.
    double m = minimumTriangleQuality(result);
    int L = countLowQualityTriangles(result, threshold);
    const int passes = std::min(8, std::max(2, m_config.maxOptimizationIterations / 20));
    for (int pass = 0; pass < passes; ++pass) {
        m_points = result.points;
        int W = 0;
        // The comparator makes the priority queue a min-heap on quality, so the worst triangle is
        // popped first.
        auto cmp = [](const TriangleQualityEntry& x, const TriangleQualityEntry& y) { return x.quality > y.quality; };
        std::priority_queue<TriangleQualityEntry, std::vector<TriangleQualityEntry>, decltype(cmp)> heap(cmp);
        for (size_t i = 0; i < result.triangles.size(); ++i) {
            if (!result.triangles[i].isValid)
                continue;
            const double q = computeTriangleQuality2D(result.triangles[i]);
            if (q > 0.0 && q <= m + 1e-6)
                ++W;
            if (q > 0.0 && q < threshold)
                heap.push(TriangleQualityEntry{q, i});
        }
        if (heap.empty())
            return;
        bool haveBest = false;
        BrelmDelaunayResult best;
        double bestMin = 0.0, bestMean = 0.0;
        int bestW = 0, bestL = 0;
        for (int attempt = 0; attempt < 6 && !heap.empty(); ++attempt) {
            const TriangleQualityEntry entry = heap.top();
            heap.pop();
            m_points = result.points;
            if (entry.index >= result.triangles.size() || !result.triangles[entry.index].isValid)
                continue;
            const double q = computeTriangleQuality2D(result.triangles[entry.index]);
            if (!(q > 0.0 && q < threshold))
                continue;
            BrelmPoint2D point;
            if (!computeRefinementPoint(result.triangles[entry.index], result, point))
                continue;
            // Each attempt starts from the unchanged result, so the attempts compete rather than
            // build on one another.
            BrelmDelaunayResult candidate = result;
            if (!insertRefinementPoint(candidate, point))
                continue;
            const double Qc = computeOverallQuality2D(candidate.triangles, candidate.points);
            const double mc = minimumTriangleQuality(candidate);
            int Wc = 0;
            for (const BrelmTriangle& t : candidate.triangles) {
                if (!t.isValid)
                    continue;
                const double qc = computeTriangleQuality2D(t);
                if (qc > 0.0 && qc <= m + 1e-6)
                    ++Wc;
            }
            const int Lc = countLowQualityTriangles(candidate, threshold);
            const bool admissible = mc >= m - 1e-9 && Qc >= Q0 - 1e-9 &&
                                    (mc > m + 1e-9 || Wc < W || Lc < L || Qc > Q + 1e-9);
            if (!admissible)
                continue;
            // Among admissible candidates, ranking goes by higher minimum, then fewer triangles at
            // the old minimum, then fewer low triangles, then higher mean.
            const bool better =
                !haveBest || mc > bestMin + 1e-9 ||
                (std::fabs(mc - bestMin) <= 1e-9 &&
                 (Wc < bestW || (Wc == bestW && Lc < bestL) || (Wc == bestW && Lc == bestL && Qc > bestMean + 1e-9)));
            if (better) {
                haveBest = true;
                best = std::move(candidate);
                bestMin = mc;
                bestMean = Qc;
                bestW = Wc;
                bestL = Lc;
            }
        }
        if (!haveBest)
            return;
        result = std::move(best);
        // W is recounted at the start of the next pass, so only Q, m and L carry over.
        Q = bestMean;
        m = bestMin;
        L = bestL;
    }
}

// Moves each free vertex 20% of the way toward the mean of its distinct neighbours for up to five
// rounds, re-running Bowyer-Watson on the moved points each round; (0,0) with neighbour mean (1,0)
// goes to (0.2, 0). Vertices on a side used by one triangle, found once from the initial mesh,
// stay fixed. A round is kept only if the mean rises with the minimum not lower, or the minimum
// rises with the mean not lower. The first rejected or failed round stops the loop.
void BrelmOptimizedDelaunayTriangulator::performNodeMovement(BrelmDelaunayResult& result)
{
    if (result.points.empty() || result.triangles.empty())
        return;
    double Q = computeOverallQuality2D(result.triangles, result.points);
    double m = minimumTriangleQuality(result);
    std::vector<char> fixed(result.points.size(), 0);
    for (const auto& entry : edgeUseCounts(result.triangles)) {
        if (entry.second != 1)
            continue;
        const uint32_t a = static_cast<uint32_t>(entry.first >> 32), b = static_cast<uint32_t>(entry.first);
        if (a < fixed.size())
            fixed[a] = 1;
        if (b < fixed.size())
            fixed[b] = 1;
    }
    for (int iteration = 0; iteration < 5; ++iteration) {
        // Neighbours are rebuilt every round because re-triangulation can change the connectivity;
        // interior sides add each neighbour twice, hence the deduplication below.
        std::vector<std::vector<int32_t>> neighbors(result.points.size());
        for (const BrelmTriangle& t : result.triangles) {
            if (!t.isValid)
                continue;
            for (int k = 0; k < 3; ++k) {
                const int32_t a = t.vertices[k], b = t.vertices[(k + 1) % 3];
                if (a < 0 || b < 0 || static_cast<size_t>(a) >= neighbors.size() ||
                    static_cast<size_t>(b) >= neighbors.size())
                    continue;
                neighbors[a].push_back(b);
                neighbors[b].push_back(a);
            }
        }
        std::vector<BrelmPoint2D> moved = result.points;
        for (size_t i = 0; i < moved.size(); ++i) {
            // A vertex with fewer than two neighbour entries stays where it is.
            if (fixed[i] || neighbors[i].size() < 2)
                continue;
            std::vector<int32_t>& list = neighbors[i];
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
            double gx = 0.0, gy = 0.0;
            for (const int32_t j : list) {
                gx += result.points[j].getX();
                gy += result.points[j].getY();
            }
            gx /= static_cast<double>(list.size());
            gy /= static_cast<double>(list.size());
            const BrelmPoint2D& p = result.points[i];
            moved[i] = BrelmPoint2D(p.getX() + 0.2 * (gx - p.getX()), p.getY() + 0.2 * (gy - p.getY()));
        }
        BrelmDelaunayResult candidate = bowyerWatsonTriangulation(moved);
        if (!candidate.success || candidate.triangles.empty())
            break;
        const double Qc = computeOverallQuality2D(candidate.triangles, candidate.points);
        const double mc = minimumTriangleQuality(candidate);
        const bool accepted = (Qc > Q + 1e-9 && mc >= m - 1e-9) || (mc > m + 1e-9 && Qc >= Q - 1e-9);
        if (!accepted)
            break;
        // The run's timings describe the triangulation the caller asked for; the candidate's
        // are those of an internal re-run.
        candidate.computationTime = result.computationTime;
        candidate.parallelTime = result.parallelTime;
        result = std::move(candidate);
        Q = Qc;
        m = mc;
    }
    if (!result.triangles.empty())
        result.qualityScore = computeOverallQuality2D(result.triangles, result.points);
}

// Saves points and triangles, runs flipping, then node movement and point insertion when enabled.
// If the mean quality fell by more than 1e-9, it restores the saved points and triangles with the
// old score. Other result fields that the stages replaced keep their new values.
void BrelmOptimizedDelaunayTriangulator::runRefinementSequence(BrelmDelaunayResult& result)
{
    const std::vector<BrelmPoint2D> savedPoints = result.points;
    const std::vector<BrelmTriangle> savedTriangles = result.triangles;
    const double q0 = result.triangles.empty() ? 0.0 : computeOverallQuality2D(result.triangles, result.points);
    performEdgeFlipping(result);
    if (m_config.enableNodeMovement)
        performNodeMovement(result);
    if (m_config.enableEdgeInsertion)
        performEdgeInsertion(result);
    // An empty mesh after the stages returns with no new score and no rollback.
    if (result.triangles.empty())
        return;
    const double q1 = computeOverallQuality2D(result.triangles, result.points);
    result.qualityScore = q1;
    if (q0 > q1 + 1e-9) {
        result.points = savedPoints;
        result.triangles = savedTriangles;
        result.qualityScore = q0;
    }
}

// A failed result is left untouched; otherwise it is refined in place.
void BrelmOptimizedDelaunayTriangulator::optimizeTriangulationQuality(BrelmDelaunayResult& result)
{
    if (!result.success)
        return;
    runRefinementSequence(result);
}
