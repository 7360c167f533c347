// Constrained planar triangulation: clean the constraint set (split at points on it, at
// crossings and where points encroach), triangulate all points, bring each missing
// constraint in by flipping the edges that cross it, restore the Delaunay property away
// from the constraints, and check that every constraint is there.

#include "BrelmOptimizedDelaunayTriangulator.h"
#include "BrelmDelaunayKeys.h"
#include "BrelmPointGrid2D.h"
#include "BrelmRobustPredicates.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>

using brelm_internal::PointGrid2D;

using brelm_internal::edgeKey;
using brelm_internal::thirdVertex;

namespace {

// These split a 64-bit edge key into its upper and lower 32-bit halves, which are read as the
// edge's two endpoints.
inline int32_t keyLow(uint64_t key) { return static_cast<int32_t>(key >> 32); }
inline int32_t keyHigh(uint64_t key) { return static_cast<int32_t>(key & 0xffffffffu); }

// This is the z component of the 2D cross product. It is positive when v turns counter-clockwise
// from u.
inline double cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// The sign comes back as -1, 0 or 1, so the product of two signs tells same side, opposite sides
// or on the line.
int sgn(double v) { return brelm_internal::predicates::signOf(v); }

// Negative indices are rejected before the unsigned comparison.
bool validIndex(int32_t i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

// Constraints ordered and cut at the points lying on them; shares the caller's grid.
std::vector<BrelmEdge> normalizeWithGrid(const std::vector<BrelmPoint2D>& P, const std::vector<BrelmEdge>& K,
                                         double eps, const PointGrid2D& grid,
                                         const BrelmOptimizedDelaunayTriangulator& tri,
                                         bool (BrelmOptimizedDelaunayTriangulator::*onSegment)(
                                             const BrelmPoint2D&, const BrelmPoint2D&, const BrelmPoint2D&, double) const)
{
    // emitted deduplicates by edgeKey across all constraints. A piece produced by two overlapping
    // or reversed constraints is therefore output once.
    std::vector<BrelmEdge> out;
    std::unordered_set<uint64_t> emitted;
    const size_t n = P.size();
    for (const BrelmEdge& e : K) {
        const int32_t a = e.start, b = e.end;
        if (!validIndex(a, n) || !validIndex(b, n) || a == b)
            continue;
        const BrelmPoint2D &A = P[a], &B = P[b];
        const double dx = B.getX() - A.getX(), dy = B.getY() - A.getY();
        const double L2 = dx * dx + dy * dy;
        if (L2 <= eps * eps)
            continue;
        // Each station pairs a parameter t along AB with a point index. The endpoints sit at t = 0
        // and t = 1.
        std::vector<std::pair<double, int32_t>> stations{{0.0, a}, {1.0, b}};
        // The grid query covers AB's box grown by eps. Each candidate is then tested with the
        // member function passed in.
        grid.forEachInBox(std::min(A.getX(), B.getX()) - eps, std::min(A.getY(), B.getY()) - eps,
                          std::max(A.getX(), B.getX()) + eps, std::max(A.getY(), B.getY()) + eps, [&](int k) {
                              if (k == a || k == b || !(tri.*onSegment)(A, B, P[k], eps))
                                  return;
                              // t is the projection onto AB. For A=(0,0), B=(4,0) and P=(1,0), t =
                              // 0.25. The eps bounds apply to t, so points within eps·|AB| of an
                              // end add no station.
                              const double t = ((P[k].getX() - A.getX()) * dx + (P[k].getY() - A.getY()) * dy) / L2;
                              if (t > eps && t < 1.0 - eps)
                                  stations.emplace_back(t, k);
                          });
        // Pairs sort by t, then by index.
        std::sort(stations.begin(), stations.end());
        // Stations closer than 1e-12 in t go by point index.
        for (size_t i = 1; i < stations.size(); ++i) {
            // This insertion pass reorders stations whose t values differ by at most 1e-12 by
            // index, so near-coincident points come out in a fixed order.
            for (size_t j = i; j > 0 && stations[j].first - stations[j - 1].first <= 1e-12 &&
                               stations[j].second < stations[j - 1].second;
                 --j)
                std::swap(stations[j], stations[j - 1]);
        }
        std::vector<int32_t> chain;
        for (const auto& s : stations) {
            // Only consecutive repeats of the same index are collapsed.
            if (chain.empty() || chain.back() != s.second)
                chain.push_back(s.second);
        }
        // Consecutive chain entries become constrained edges. Stations a(0), k(0.25), b(1) yield
        // a-k and k-b.
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            const int32_t u = chain[i], w = chain[i + 1];
            if (u == w || !emitted.insert(edgeKey(u, w)).second)
                continue;
            BrelmEdge edge(u, w);
            edge.isConstrained = true;
            out.push_back(edge);
        }
    }
    return out;
}

// The smallest index of a point within eps of X, or X appended to the list.
int32_t pointAt(std::vector<BrelmPoint2D>& P, PointGrid2D& grid, const BrelmPoint2D& X, double eps)
{
    // If a point already lies within eps, it is reused and nothing is appended.
    const int found = grid.firstWithin(X, eps);
    if (found >= 0)
        return found;
    P.push_back(X);
    // The new point is registered in the grid so later lookups in the same run find it.
    grid.add(static_cast<int>(P.size() - 1));
    return static_cast<int32_t>(P.size() - 1);
}

// Keeps a triangle list's edge map and vertex incidence in step with diagonal swaps.
void addToEntry(std::vector<int32_t>& entry, int32_t t)
{
    // A sorted insert keeps each list in ascending triangle order, the same order
    // buildEdgeTriangleMap produces.
    entry.insert(std::lower_bound(entry.begin(), entry.end(), t), t);
}

} // namespace

bool BrelmOptimizedDelaunayTriangulator::isPointOnSegment(const BrelmPoint2D& a, const BrelmPoint2D& b,
                                                          const BrelmPoint2D& p, double tolerance) const
{
    const double dx = b.getX() - a.getX(), dy = b.getY() - a.getY();
    const double px = p.getX() - a.getX(), py = p.getY() - a.getY();
    const double L2 = dx * dx + dy * dy;
    const double t2 = tolerance * tolerance;
    // When the segment is shorter than the tolerance, it is treated as the point a.
    if (L2 <= t2)
        return px * px + py * py <= t2;
    const double c = cross(dx, dy, px, py);
    // c²/L2 is the squared perpendicular distance from p to the line through a and b.
    if (c * c / L2 > t2)
        return false;
    const double along = px * dx + py * dy;
    // along runs from 0 to L2, so the raw tolerance here allows tolerance/L of length past either
    // end. With L = 10 and tolerance 0.1 that is 0.01.
    return -tolerance <= along && along <= L2 + tolerance;
}

bool BrelmOptimizedDelaunayTriangulator::isWithinSegmentBox(const BrelmPoint2D& a, const BrelmPoint2D& b,
                                                            const BrelmPoint2D& p) const
{
    // The box is closed, so points on its boundary count as inside.
    return std::min(a.getX(), b.getX()) <= p.getX() && p.getX() <= std::max(a.getX(), b.getX()) &&
           std::min(a.getY(), b.getY()) <= p.getY() && p.getY() <= std::max(a.getY(), b.getY());
}

bool BrelmOptimizedDelaunayTriangulator::segmentsIntersect(const BrelmPoint2D& a, const BrelmPoint2D& b,
                                                           const BrelmPoint2D& c, const BrelmPoint2D& d) const
{
    const double o1 = orientation(a, b, c), o2 = orientation(a, b, d);
    const double o3 = orientation(c, d, a), o4 = orientation(c, d, b);
    // This is a proper crossing: each segment's endpoints lie strictly on opposite sides of the
    // other segment.
    if (sgn(o1) * sgn(o2) < 0 && sgn(o3) * sgn(o4) < 0)
        return true;
    // Otherwise, an orientation below an absolute 1e-12 together with a box test catches touching
    // and collinear overlap. Segments that share an endpoint count as intersecting.
    return (std::fabs(o1) < 1e-12 && isWithinSegmentBox(a, b, c)) ||
           (std::fabs(o2) < 1e-12 && isWithinSegmentBox(a, b, d)) ||
           (std::fabs(o3) < 1e-12 && isWithinSegmentBox(c, d, a)) ||
           (std::fabs(o4) < 1e-12 && isWithinSegmentBox(c, d, b));
}

std::vector<BrelmEdge> BrelmOptimizedDelaunayTriangulator::normalizeConstraintEdges(
    const std::vector<BrelmPoint2D>& points, const std::vector<BrelmEdge>& constraints, double epsilon) const
{
    // A fresh grid is built from the points on every call.
    const PointGrid2D grid(points);
    return normalizeWithGrid(points, constraints, epsilon, grid, *this,
                             &BrelmOptimizedDelaunayTriangulator::isPointOnSegment);
}

void BrelmOptimizedDelaunayTriangulator::appendSplitEdges(std::vector<BrelmEdge>& edges, int32_t x, int32_t k,
                                                          int32_t y) const
{
    // The segment x-y is replaced by x-k and k-y. A piece is skipped when k coincides with one of
    // its ends.
    for (const auto& pair : {std::make_pair(x, k), std::make_pair(k, y)}) {
        if (pair.first == pair.second)
            continue;
        BrelmEdge e(pair.first, pair.second);
        e.isConstrained = true;
        edges.push_back(e);
    }
}

bool BrelmOptimizedDelaunayTriangulator::splitIntersectingConstraints(std::vector<BrelmPoint2D>& points,
                                                                      std::vector<BrelmEdge>& constraints,
                                                                      double epsilon, int limit) const
{
    // The grid is shared by the normalize lambda and pointAt, so points added by splits are seen
    // by later passes.
    PointGrid2D grid(points);
    auto normalize = [&](const std::vector<BrelmEdge>& k) {
        return normalizeWithGrid(points, k, epsilon, grid, *this, &BrelmOptimizedDelaunayTriangulator::isPointOnSegment);
    };
    constraints = normalize(constraints);
    bool split = false;
    // Each round splits at most one crossing pair, and renormalizes all constraints after it.
    for (int splits = 0; splits < limit; ++splits) {
        // First crossing pair (i, j) in lexicographic order; candidate pairs come from a
        // sweep over the segments' boxes in x.
        const size_t m = constraints.size();
        // Segments are swept by their left x. A segment leaves active once its right x is below
        // the current left x; because of the sort order, it cannot overlap any later segment
        // either.
        std::vector<size_t> byX(m);
        for (size_t i = 0; i < m; ++i)
            byX[i] = i;
        auto x0 = [&](size_t i) {
            return std::min(points[constraints[i].start].getX(), points[constraints[i].end].getX());
        };
        auto x1 = [&](size_t i) {
            return std::max(points[constraints[i].start].getX(), points[constraints[i].end].getX());
        };
        std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return x0(a) < x0(b); });
        size_t bestI = m, bestJ = m;
        double bestT = 0.0;
        std::vector<size_t> active;
        for (const size_t s : byX) {
            active.erase(std::remove_if(active.begin(), active.end(), [&](size_t o) { return x1(o) < x0(s); }),
                         active.end());
            for (const size_t o : active) {
                const size_t i = std::min(s, o), j = std::max(s, o);
                // Pairs that are not lexicographically smaller than the best so far are skipped,
                // so the winner is the smallest (i, j) whatever the sweep order.
                if (i > bestI || (i == bestI && j >= bestJ))
                    continue;
                const BrelmEdge &ei = constraints[i], &ej = constraints[j];
                // Segments that share an endpoint already meet at a vertex.
                if (ei.start == ej.start || ei.start == ej.end || ei.end == ej.start || ei.end == ej.end)
                    continue;
                const BrelmPoint2D& A = points[ei.start];
                const double rx = points[ei.end].getX() - A.getX(), ry = points[ei.end].getY() - A.getY();
                const BrelmPoint2D& C = points[ej.start];
                const double sx = points[ej.end].getX() - C.getX(), sy = points[ej.end].getY() - C.getY();
                const double den = cross(rx, ry, sx, sy);
                // A near-zero denominator means the segments are parallel or collinear. The eps
                // threshold is applied to the raw cross product.
                if (std::fabs(den) <= epsilon)
                    continue;
                const double cax = C.getX() - A.getX(), cay = C.getY() - A.getY();
                // t runs along ei and u along ej. For A=(0,0), B=(2,0), C=(1,-1) and D=(1,1): den
                // = 4, t = 0.5, u = 0.5, so X = (1,0).
                const double t = cross(cax, cay, sx, sy) / den;
                const double u = cross(cax, cay, rx, ry) / den;
                // Both parameters must be strictly interior. Crossings at ends are left to
                // normalization, which cuts at points lying on segments.
                if (t > epsilon && t < 1.0 - epsilon && u > epsilon && u < 1.0 - epsilon) {
                    bestI = i;
                    bestJ = j;
                    bestT = t;
                }
            }
            active.push_back(s);
        }
        if (bestI == m)
            break;
        // The edges are copied because constraints is reassigned below. X is formed before
        // pointAt, which may append to points and invalidate A.
        const BrelmEdge ei = constraints[bestI], ej = constraints[bestJ];
        const BrelmPoint2D& A = points[ei.start];
        const BrelmPoint2D X(A.getX() + bestT * (points[ei.end].getX() - A.getX()),
                             A.getY() + bestT * (points[ei.end].getY() - A.getY()));
        const int32_t k = pointAt(points, grid, X, epsilon);
        std::vector<BrelmEdge> next;
        for (size_t q = 0; q < m; ++q) {
            if (q != bestI && q != bestJ)
                next.push_back(constraints[q]);
        }
        // The two crossing segments are replaced by four pieces that meet at k.
        appendSplitEdges(next, ei.start, k, ei.end);
        appendSplitEdges(next, ej.start, k, ej.end);
        constraints = normalize(next);
        split = true;
    }
    // Normalization also runs when the round limit stops the loop.
    constraints = normalize(constraints);
    return split;
}

bool BrelmOptimizedDelaunayTriangulator::splitEncroachedConstraints(std::vector<BrelmPoint2D>& points,
                                                                    std::vector<BrelmEdge>& constraints,
                                                                    double epsilon, double mergeTolerance,
                                                                    int limit) const
{
    PointGrid2D grid(points);
    auto normalize = [&](const std::vector<BrelmEdge>& k) {
        return normalizeWithGrid(points, k, epsilon, grid, *this, &BrelmOptimizedDelaunayTriangulator::isPointOnSegment);
    };
    // splits counts across passes. The limit is checked only between passes, so the last pass may
    // go past it.
    int splits = 0;
    for (;;) {
        const std::vector<BrelmEdge> current = normalize(constraints);
        // Segments per endpoint, for the corner tests.
        std::unordered_map<int32_t, std::vector<size_t>> atVertex;
        for (size_t i = 0; i < current.size(); ++i) {
            atVertex[current[i].start].push_back(i);
            atVertex[current[i].end].push_back(i);
        }
        std::vector<BrelmEdge> next;
        bool splitThisPass = false;
        for (size_t i = 0; i < current.size(); ++i) {
            const BrelmEdge& e = current[i];
            const int32_t a = e.start, b = e.end;
            // Edges with out-of-range indices are passed through unchanged.
            if (!validIndex(a, points.size()) || !validIndex(b, points.size())) {
                next.push_back(e);
                continue;
            }
            const BrelmPoint2D A = points[a], B = points[b];
            const double dx = B.getX() - A.getX(), dy = B.getY() - A.getY();
            const double L = std::sqrt(dx * dx + dy * dy);
            int encroaching = -1;
            if (L > epsilon) {
                const BrelmPoint2D mid((A.getX() + B.getX()) / 2.0, (A.getY() + B.getY()) / 2.0);
                // The box around the midpoint with half-side L/2 + eps covers the diametral
                // circle.
                const double r = L / 2.0 + epsilon;
                grid.forEachInBox(mid.getX() - r, mid.getY() - r, mid.getX() + r, mid.getY() + r, [&](int k) {
                    // Candidates with a higher index than the current pick are skipped, so the
                    // lowest-index encroaching point is kept whatever order the grid yields.
                    if (k == a || k == b || (encroaching >= 0 && k > encroaching))
                        return;
                    const BrelmPoint2D& K = points[k];
                    // Points on the segment are skipped here because normalization splits at them.
                    if (isPointOnSegment(A, B, K, epsilon))
                        return;
                    // (A−K)·(B−K) < 0 means the angle AKB is obtuse, so K lies inside the
                    // diametral circle. For A=(0,0), B=(2,0): K=(1,0.5) gives −0.75 and
                    // encroaches; K=(1,2) gives 3 and does not.
                    const double d = (A.getX() - K.getX()) * (B.getX() - K.getX()) +
                                     (A.getY() - K.getY()) * (B.getY() - K.getY());
                    if (d < -epsilon)
                        encroaching = k;
                });
            }
            // A segment is kept whole when it is degenerate, not encroached, or no longer than the
            // merge tolerance.
            if (L <= epsilon || encroaching < 0 || L <= std::max(mergeTolerance, epsilon)) {
                next.push_back(e);
                continue;
            }
            // The corner test is true when another constraint at this endpoint is not collinear
            // with the segment. The cross product is compared with eps scaled by max(lc·L, 1).
            auto corner = [&](int32_t at, int32_t other) {
                const BrelmPoint2D& V = points[at];
                const double ox = points[other].getX() - V.getX(), oy = points[other].getY() - V.getY();
                for (const size_t s : atVertex[at]) {
                    if (s == i)
                        continue;
                    const int32_t c = current[s].start == at ? current[s].end : current[s].start;
                    if (c == other || !validIndex(c, points.size()))
                        continue;
                    const double cx = points[c].getX() - V.getX(), cy = points[c].getY() - V.getY();
                    const double lc = std::sqrt(cx * cx + cy * cy);
                    if (lc > epsilon && std::fabs(cross(cx, cy, ox, oy)) > epsilon * std::max(lc * L, 1.0))
                        return true;
                }
                return false;
            };
            const bool cornerA = corner(a, b), cornerB = corner(b, a);
            // With a corner, the split sits at a power-of-two distance s from the corner end. The
            // loops leave 1.5s ≤ L < 3s; for L = 5, s = 2 gives t = 0.4, or 0.6 at end B.
            // Otherwise the midpoint is used.
            double t = 0.5;
            if (cornerA || cornerB) {
                double s = 1.0;
                if (L > 3.0) {
                    while (L > 3.0 * s)
                        s *= 2.0;
                }
                while (1.5 * s > L)
                    s /= 2.0;
                t = s / L;
                if (cornerB)
                    t = 1.0 - t;
                t = std::min(0.875, std::max(0.125, t));
            }
            BrelmPoint2D M(A.getX() + t * dx, A.getY() + t * dy);
            // shift is the component of M along AB's normal. Subtracting it moves M back onto the
            // line, and the isfinite check skips this if the division overflows.
            const double shift = cross(dx, dy, M.getX() - A.getX(), M.getY() - A.getY()) / (L * L);
            if (std::isfinite(shift))
                M = BrelmPoint2D(M.getX() + shift * dy, M.getY() - shift * dx);
            // A split closer than the merge tolerance to either end is abandoned.
            if (std::min(M.distanceTo(A), B.distanceTo(M)) <= mergeTolerance) {
                next.push_back(e);
                continue;
            }
            const int32_t k = pointAt(points, grid, M, epsilon);
            // If pointAt resolves to an endpoint, no new vertex exists, so the edge stays whole.
            if (k == a || k == b) {
                next.push_back(e);
                continue;
            }
            appendSplitEdges(next, a, k, b);
            ++splits;
            splitThisPass = true;
        }
        // The next pass works on this pass's output, so new pieces can be split again.
        constraints = next;
        if (!splitThisPass || splits >= limit)
            break;
    }
    constraints = normalize(constraints);
    return splits > 0;
}

void BrelmOptimizedDelaunayTriangulator::buildEdgeTriangleMap(const std::vector<BrelmTriangle>& triangles,
                                                              EdgeMap& map) const
{
    map.clear();
    // Each triangle index is appended under its three edge keys in ascending order. An interior
    // edge ends with two triangles and a boundary edge with one.
    map.reserve(triangles.size() * 2);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const auto& v = triangles[i].vertices;
        map[edgeKey(v[0], v[1])].push_back(static_cast<int32_t>(i));
        map[edgeKey(v[1], v[2])].push_back(static_cast<int32_t>(i));
        map[edgeKey(v[2], v[0])].push_back(static_cast<int32_t>(i));
    }
}

bool BrelmOptimizedDelaunayTriangulator::edgeMapContains(const EdgeMap& map, int32_t a, int32_t b)
{
    return map.count(edgeKey(a, b)) > 0;
}

bool BrelmOptimizedDelaunayTriangulator::edgeMapContains(const std::set<uint64_t>& set, int32_t a, int32_t b)
{
    return set.count(edgeKey(a, b)) > 0;
}

bool BrelmOptimizedDelaunayTriangulator::findEdgeQuad(int32_t u, int32_t v, const std::vector<BrelmTriangle>& triangles,
                                                      const EdgeMap& map, const std::vector<BrelmPoint2D>& points,
                                                      int32_t& t1, int32_t& t2, int32_t& c, int32_t& d) const
{
    const auto found = map.find(edgeKey(u, v));
    // The edge must be shared by exactly two triangles.
    if (found == map.end() || found->second.size() != 2)
        return false;
    const int32_t a = found->second[0], b = found->second[1];
    if (!validIndex(a, triangles.size()) || !validIndex(b, triangles.size()))
        return false;
    const int32_t cc = thirdVertex(triangles[a], u, v), dd = thirdVertex(triangles[b], u, v);
    if (cc < 0 || dd < 0 || cc == dd)
        return false;
    const size_t n = points.size();
    if (!validIndex(u, n) || !validIndex(v, n) || !validIndex(cc, n) || !validIndex(dd, n))
        return false;
    // c and d must lie strictly on opposite sides of uv. The outputs are written only when every
    // check passes.
    if (sgn(orientation(points[u], points[v], points[dd])) * sgn(orientation(points[u], points[v], points[cc])) >= 0)
        return false;
    t1 = a;
    t2 = b;
    c = cc;
    d = dd;
    return true;
}

bool BrelmOptimizedDelaunayTriangulator::replaceDiagonal(int32_t u, int32_t v, int32_t c, int32_t d, int32_t t1,
                                                         int32_t t2, std::vector<BrelmTriangle>& triangles,
                                                         EdgeMap& map, const std::vector<BrelmPoint2D>& points) const
{
    // The flip is refused if the new diagonal cd equals the old one or already exists, since that
    // would duplicate an edge. Convexity is left to the callers.
    if (edgeKey(c, d) == edgeKey(u, v) || map.count(edgeKey(c, d)))
        return false;
    // The map follows the two triangles instead of being rebuilt: the same entries, in
    // the same ascending triangle order, as a rebuild from the whole list.
    for (const int32_t t : {t1, t2}) {
        const auto& w = triangles[t].vertices;
        for (int k = 0; k < 3; ++k) {
            const auto entry = map.find(edgeKey(w[k], w[(k + 1) % 3]));
            if (entry == map.end())
                continue;
            auto& list = entry->second;
            const auto at = std::find(list.begin(), list.end(), t);
            if (at != list.end())
                list.erase(at);
            if (list.empty())
                map.erase(entry);
        }
    }
    BrelmTriangle first(c, d, u), second(d, c, v);
    // A triangle is rewound when its orientation is negative, so neither new triangle has negative
    // orientation.
    if (orientation(points[c], points[d], points[u]) < 0.0)
        first = BrelmTriangle(c, u, d);
    if (orientation(points[d], points[c], points[v]) < 0.0)
        second = BrelmTriangle(d, v, c);
    triangles[t1] = first;
    triangles[t2] = second;
    // The two triangles are re-registered under their new edges through the sorted insert.
    for (const int32_t t : {t1, t2}) {
        const auto& w = triangles[t].vertices;
        for (int k = 0; k < 3; ++k)
            addToEntry(map[edgeKey(w[k], w[(k + 1) % 3])], t);
    }
    return true;
}

// Sign of the in-circle test with the triangle's corners taken counter-clockwise.
static bool insideCircleOriented(const BrelmPoint2D& A, const BrelmPoint2D& B, const BrelmPoint2D& C,
                                 const BrelmPoint2D& D)
{
    namespace p = brelm_internal::predicates;
    // Multiplying by the orientation sign makes the test independent of ABC's winding. A zero in
    // either factor, such as cocircular points, means no flip.
    return p::signOf(p::incircle(A.data(), B.data(), C.data(), D.data())) * p::signOf(p::orient2d(A.data(), B.data(), C.data())) >
           0;
}

bool BrelmOptimizedDelaunayTriangulator::tryDelaunayFlip(int32_t a, int32_t b, std::vector<BrelmTriangle>& triangles,
                                                         EdgeMap& map, const std::vector<BrelmPoint2D>& points) const
{
    int32_t t1, t2, c, d;
    if (!findEdgeQuad(a, b, triangles, map, points, t1, t2, c, d))
        return false;
    // The flip happens only when d lies strictly inside the circle through a, b and c.
    if (!insideCircleOriented(points[a], points[b], points[c], points[d]))
        return false;
    return replaceDiagonal(a, b, c, d, t1, t2, triangles, map, points);
}

bool BrelmOptimizedDelaunayTriangulator::tryConstraintFlip(int32_t a, int32_t b, int32_t p, int32_t q,
                                                           std::vector<BrelmTriangle>& triangles, EdgeMap& map,
                                                           const std::vector<BrelmPoint2D>& points) const
{
    int32_t t1, t2, c, d;
    if (!findEdgeQuad(a, b, triangles, map, points, t1, t2, c, d))
        return false;
    const BrelmPoint2D &A = points[a], &B = points[b], &C = points[c], &D = points[d];
    const BrelmPoint2D &Pp = points[p], &Q = points[q];
    // Edge ab is flipped only if it meets the constraint pq.
    if (!segmentsIntersect(Pp, Q, A, B))
        return false;
    // Only a convex quadrilateral can change its diagonal without overlapping its
    // neighbours.
    if (sgn(orientation(C, D, A)) * sgn(orientation(C, D, B)) >= 0)
        return false;
    // A flip is refused when the new diagonal cd would itself properly cross pq.
    if (sgn(orientation(Pp, Q, C)) * sgn(orientation(Pp, Q, D)) < 0 &&
        sgn(orientation(C, D, Pp)) * sgn(orientation(C, D, Q)) < 0)
        return false;
    return replaceDiagonal(a, b, c, d, t1, t2, triangles, map, points);
}

void BrelmOptimizedDelaunayTriangulator::recoverConstraintEdges(std::vector<BrelmTriangle>& triangles,
                                                                const std::vector<BrelmPoint2D>& points,
                                                                const std::vector<BrelmEdge>& constraints,
                                                                int flipLimit) const
{
    if (triangles.empty() || constraints.empty())
        return;
    EdgeMap map;
    buildEdgeTriangleMap(triangles, map);
    std::vector<std::vector<int32_t>> incident(points.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (const int32_t v : triangles[t].vertices) {
            if (validIndex(v, points.size()))
                incident[v].push_back(static_cast<int32_t>(t));
        }
    }
    // constrained holds the keys of recovered constraints. Later candidate searches skip them, and
    // restoreDelaunayWithConstraints never flips them.
    std::set<uint64_t> constrained;
    // flips is shared across all constraints, so flipLimit bounds the whole recovery.
    int flips = 0;

    // The edges crossing segment ab in order from a, found by walking through the
    // triangles it passes; false when the walk meets a vertex on the segment.
    auto walkCrossings = [&](int32_t a, int32_t b, std::vector<uint64_t>& out) {
        out.clear();
        const BrelmPoint2D &A = points[a], &B = points[b];
        int32_t u = -1, v = -1, current = -1;
        // The walk starts from a triangle at a whose opposite edge properly crosses ab.
        for (const int32_t t : incident[a]) {
            int32_t w[2], k = 0;
            for (const int32_t x : triangles[t].vertices) {
                if (x != a && k < 2)
                    w[k++] = x;
            }
            if (k != 2 || !validIndex(w[0], points.size()) || !validIndex(w[1], points.size()))
                continue;
            const int s0 = sgn(orientation(A, B, points[w[0]])), s1 = sgn(orientation(A, B, points[w[1]]));
            if (s0 * s1 < 0 &&
                sgn(orientation(points[w[0]], points[w[1]], A)) * sgn(orientation(points[w[0]], points[w[1]], B)) < 0) {
                u = w[0];
                v = w[1];
                current = t;
                break;
            }
        }
        if (current < 0)
            return false;
        // Each step moves across uv into the neighbouring triangle. Its third vertex w replaces
        // whichever of u and v lies on w's side, so the crossed edge keeps straddling ab. The step
        // cap stops cycling.
        for (size_t steps = 0; steps <= triangles.size(); ++steps) {
            out.push_back(edgeKey(u, v));
            const auto entry = map.find(edgeKey(u, v));
            if (entry == map.end() || entry->second.size() != 2)
                return false;
            const int32_t other = entry->second[0] == current ? entry->second[1] : entry->second[0];
            const int32_t w = thirdVertex(triangles[other], u, v);
            if (w == b)
                return true;
            if (!validIndex(w, points.size()))
                return false;
            const int sw = sgn(orientation(A, B, points[w]));
            // If the walk meets a vertex on ab, it reports failure.
            if (sw == 0)
                return false;
            if (sw == sgn(orientation(A, B, points[u])))
                u = w;
            else
                v = w;
            current = other;
        }
        return false;
    };

    std::vector<uint64_t> candidates;
    for (const BrelmEdge& e : constraints) {
        const int32_t a = e.start, b = e.end;
        if (a == b || !validIndex(a, points.size()) || !validIndex(b, points.size()))
            continue;
        while (!edgeMapContains(map, a, b) && flips < flipLimit) {
            // When the walk fails, every edge in the map becomes a candidate, in the map's
            // iteration order.
            if (!walkCrossings(a, b, candidates)) {
                candidates.clear();
                for (const auto& entry : map)
                    candidates.push_back(entry.first);
            }
            bool flipped = false;
            for (const uint64_t key : candidates) {
                const int32_t u = keyLow(key), v = keyHigh(key);
                // Edges touching a or b cannot cross ab's interior. Already recovered constraints
                // are never flipped.
                if (u == a || u == b || v == a || v == b || !validIndex(u, points.size()) ||
                    !validIndex(v, points.size()) || constrained.count(key))
                    continue;
                const auto entry = map.find(key);
                if (entry == map.end() || entry->second.size() != 2)
                    continue;
                if (!segmentsIntersect(points[a], points[b], points[u], points[v]))
                    continue;
                const int32_t t1 = entry->second[0], t2 = entry->second[1];
                // The old triangles are saved so their vertices can be removed from incident after
                // the flip.
                const BrelmTriangle before1 = triangles[t1], before2 = triangles[t2];
                if (!tryConstraintFlip(u, v, a, b, triangles, map, points))
                    continue;
                for (const auto& change : {std::make_pair(t1, before1), std::make_pair(t2, before2)}) {
                    for (const int32_t x : change.second.vertices) {
                        if (validIndex(x, points.size())) {
                            auto& list = incident[x];
                            list.erase(std::remove(list.begin(), list.end(), change.first), list.end());
                        }
                    }
                    for (const int32_t x : triangles[change.first].vertices) {
                        if (validIndex(x, points.size()))
                            incident[x].push_back(change.first);
                    }
                }
                ++flips;
                flipped = true;
                // One flip per round: the crossings are recomputed from scratch on the next loop.
                break;
            }
            // When no candidate can flip, this constraint is given up and the loop moves to the
            // next one.
            if (!flipped)
                break;
        }
        // A constraint is protected only when its edge is actually present.
        if (edgeMapContains(map, a, b))
            constrained.insert(edgeKey(a, b));
    }
    restoreDelaunayWithConstraints(triangles, points, constrained, 256);
}

void BrelmOptimizedDelaunayTriangulator::restoreDelaunayWithConstraints(std::vector<BrelmTriangle>& triangles,
                                                                        const std::vector<BrelmPoint2D>& points,
                                                                        const std::set<uint64_t>& constrained,
                                                                        int passLimit) const
{
    if (triangles.empty())
        return;
    EdgeMap map;
    buildEdgeTriangleMap(triangles, map);
    // constrainedAt lists each vertex's neighbours along constraint edges.
    std::unordered_map<int32_t, std::vector<int32_t>> constrainedAt;
    for (const uint64_t key : constrained) {
        constrainedAt[keyLow(key)].push_back(keyHigh(key));
        constrainedAt[keyHigh(key)].push_back(keyLow(key));
    }
    // Whether constraint edges lying along segment cd join c to d.
    auto covered = [&](int32_t c, int32_t d) {
        if (!constrainedAt.count(c) || !constrainedAt.count(d))
            return false;
        const BrelmPoint2D &C = points[c], &D = points[d];
        std::unordered_set<int32_t> seen{c};
        std::deque<int32_t> queue{c};
        while (!queue.empty()) {
            const int32_t x = queue.front();
            queue.pop_front();
            const auto at = constrainedAt.find(x);
            if (at == constrainedAt.end())
                continue;
            for (const int32_t y : at->second) {
                if (!validIndex(y, points.size()) || !isPointOnSegment(C, D, points[y], 1e-12) || !seen.insert(y).second)
                    continue;
                if (y == d)
                    return true;
                queue.push_back(y);
            }
        }
        return false;
    };
    std::vector<uint64_t> keys;
    for (int pass = 0; pass < passLimit; ++pass) {
        keys.clear();
        // Keys are snapshotted because flips insert and erase map entries during the pass.
        for (const auto& entry : map)
            keys.push_back(entry.first);
        bool changed = false;
        for (const uint64_t key : keys) {
            if (constrained.count(key))
                continue;
            const auto entry = map.find(key);
            if (entry == map.end() || entry->second.size() != 2)
                continue;
            const int32_t u = keyLow(key), v = keyHigh(key);
            const int32_t t1 = entry->second[0], t2 = entry->second[1];
            const int32_t c = thirdVertex(triangles[t1], u, v), d = thirdVertex(triangles[t2], u, v);
            const size_t n = points.size();
            if (c < 0 || d < 0 || c == d || !validIndex(c, n) || !validIndex(d, n) || !validIndex(u, n) ||
                !validIndex(v, n))
                continue;
            const BrelmPoint2D &U = points[u], &V = points[v], &C = points[c], &D = points[d];
            // The flip is skipped when u or v lies within an absolute 1e-12 of line cd, since a
            // new triangle would be almost flat.
            if (std::fabs(orientation(C, D, U)) <= 1e-12 || std::fabs(orientation(C, D, V)) <= 1e-12)
                continue;
            // When c and d are on the same side of uv, the two triangles overlap. Such pairs are
            // flipped without the circle test.
            const bool overlapping = sgn(orientation(U, V, C)) * sgn(orientation(U, V, D)) > 0;
            int32_t q1, q2, qc, qd;
            const bool flipWanted = overlapping || (findEdgeQuad(u, v, triangles, map, points, q1, q2, qc, qd) &&
                                                    insideCircleOriented(points[u], points[v], points[qc], points[qd]));
            // A flip is also skipped when the new diagonal cd is already joined by constraint
            // edges along it.
            if (!flipWanted || covered(c, d))
                continue;
            const bool done = overlapping ? replaceDiagonal(u, v, c, d, t1, t2, triangles, map, points)
                                          : tryDelaunayFlip(u, v, triangles, map, points);
            changed = changed || done;
        }
        // Passes stop after one with no change, or after passLimit passes.
        if (!changed)
            break;
    }
}

bool BrelmOptimizedDelaunayTriangulator::isConstraintEdgePresent(const std::vector<BrelmTriangle>& triangles,
                                                                 const std::vector<BrelmPoint2D>& points, int32_t a,
                                                                 int32_t b, double epsilon) const
{
    // A zero-length constraint counts as present.
    if (a == b)
        return true;
    if (!validIndex(a, points.size()) || !validIndex(b, points.size()))
        return false;
    const BrelmPoint2D &A = points[a], &B = points[b];
    std::unordered_map<int32_t, std::vector<int32_t>> graph;
    for (const BrelmTriangle& t : triangles) {
        if (!t.isValid)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t x = t.vertices[k], y = t.vertices[(k + 1) % 3];
            if (!validIndex(x, points.size()) || !validIndex(y, points.size()))
                continue;
            // Only edges with both ends within epsilon of AB are kept. A constraint split by
            // points on it therefore still counts when its pieces form a chain.
            if (isPointOnSegment(A, B, points[x], epsilon) && isPointOnSegment(A, B, points[y], epsilon)) {
                graph[x].push_back(y);
                graph[y].push_back(x);
            }
        }
    }
    // The search is breadth-first from a over those collinear edges. The answer is true as soon as
    // b is reached.
    std::unordered_set<int32_t> seen{a};
    std::deque<int32_t> queue{a};
    while (!queue.empty()) {
        const int32_t x = queue.front();
        queue.pop_front();
        for (const int32_t y : graph[x]) {
            if (y == b)
                return true;
            if (seen.insert(y).second)
                queue.push_back(y);
        }
    }
    return false;
}

BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::constrainedTriangulate2D(
    const std::vector<BrelmPoint2D>& points, const std::vector<BrelmEdge>& constraints)
{
    std::vector<BrelmPoint2D> P = points;
    std::vector<BrelmEdge> K = constraints;
    // For example, m_epsilon = 1e-10 gives eps = 1e-9. With dMin = 0.5, mu = max(5e-4, 1.024e-6) =
    // 5e-4.
    const double eps = std::max(10.0 * m_epsilon, 1e-12);
    // With fewer than two points there is no distance, and mu falls back to 1024·eps.
    const double dMin = P.size() < 2 ? std::numeric_limits<double>::infinity()
                                     : PointGrid2D::smallestDistanceAbove(P, eps);
    const double mu = std::isfinite(dMin) ? std::max(0.001 * dMin, 1024.0 * eps) : 1024.0 * eps;

    // Crossings are split first, then encroachment. Both steps may append points to P, and K is
    // normalized once more afterwards.
    splitIntersectingConstraints(P, K, eps, 128);
    splitEncroachedConstraints(P, K, eps, mu, 128);
    K = normalizeConstraintEdges(P, K, eps);

    // A separate triangulator with the same configuration triangulates the augmented point set
    // without constraints.
    BrelmOptimizedDelaunayTriangulator base(m_config);
    BrelmDelaunayResult result = base.triangulate2D(P);
    if (!result.success)
        return result;
    // result.edges reports the split constraints, not the caller's originals.
    result.edges = K;
    recoverConstraintEdges(result.triangles, P, K, 10000);
    // Adjacency is rebuilt because the flips changed the triangles.
    buildTriangleAdjacency(result.triangles);

    std::unordered_set<uint64_t> present;
    present.reserve(result.triangles.size() * 2);
    for (const BrelmTriangle& t : result.triangles) {
        if (!t.isValid)
            continue;
        for (int k = 0; k < 3; ++k)
            present.insert(edgeKey(t.vertices[k], t.vertices[(k + 1) % 3]));
    }
    // A constraint passes if its edge exists directly or as a collinear chain, checked against
    // result.points. The first failure clears success and names its endpoints; the triangles stay
    // in the result.
    for (const BrelmEdge& e : K) {
        if (present.count(edgeKey(e.start, e.end)) ||
            isConstraintEdgePresent(result.triangles, result.points, e.start, e.end, eps))
            continue;
        result.success = false;
        result.errorMessage =
            "约束边恢复失败: (" + std::to_string(e.start) + "-" + std::to_string(e.end) + ")";
        break;
    }
    return result;
}
