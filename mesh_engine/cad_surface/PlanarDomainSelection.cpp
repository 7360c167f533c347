// Domain selection of a planar constrained triangulation.

#include "PlanarDomainSelection.h"
#include "RemeshEdgeTable.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace brelm {

namespace {

// The sign is checked before the cast, so a negative index never wraps to a large size_t.
bool validIndex(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// Keys are undirected, so constraints (3,7) and (7,3) mark the same edge; constraints with a
// negative end are skipped.
std::unordered_set<std::uint64_t> constraintKeySet(const std::vector<BrelmEdge>& constraints)
{
    std::unordered_set<std::uint64_t> keys;
    keys.reserve(constraints.size() * 2 + 1);
    for (const BrelmEdge& edge : constraints)
        if (edge.start >= 0 && edge.end >= 0)
            keys.insert(undirectedEdgeKey(edge.start, edge.end));
    return keys;
}

// The three tests of a point lying on segment AB (unnormalised cross product).
bool onSegment(const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& p, double tol)
{
    return pointOnSegmentWithTolerance(a, b, p, tol);
}

// Whether the triangle edge k (ends valid) is open to a fill: no constraint, not on a polygon.
bool edgeIsOpen(const BrelmTriangle& t, int k, const std::vector<BrelmPoint2D>& points,
                const std::unordered_set<std::uint64_t>& constrained, const std::vector<PlanarPolygon>& polygons,
                double tol)
{
    // If either end index is out of range, the geometric test is skipped, so such an edge is
    // closed only by a matching constraint.
    const int a = t.vertices[static_cast<size_t>(k)];
    const int b = t.vertices[static_cast<size_t>((k + 1) % 3)];
    if (constrained.count(undirectedEdgeKey(a, b)))
        return false;
    if (validIndex(a, points.size()) && validIndex(b, points.size()) &&
        segmentOnPolygonBoundary(polygons, points[static_cast<size_t>(a)], points[static_cast<size_t>(b)], tol))
        return false;
    return true;
}

bool triangleHasValidPoints(const BrelmTriangle& t, size_t pointCount)
{
    return validIndex(t.vertices[0], pointCount) && validIndex(t.vertices[1], pointCount) &&
           validIndex(t.vertices[2], pointCount);
}

// A triangle with any vertex index out of range never holds a seed.
bool seedInTriangle(const BrelmTriangle& t, const std::vector<BrelmPoint2D>& points, const BrelmPoint2D& seed,
                    double tol)
{
    return triangleHasValidPoints(t, points.size()) &&
           pointInTriangleWithTolerance(seed, points[static_cast<size_t>(t.vertices[0])],
                                        points[static_cast<size_t>(t.vertices[1])],
                                        points[static_cast<size_t>(t.vertices[2])], tol);
}

} // namespace

// An edge pq counts as on the boundary when p, q and their midpoint all lie within tol of one side
// AB of some polygon, with the side from the last vertex back to the first included; polygons with
// fewer than two points are ignored. A side is rejected, and the next one tried, when some polygon
// vertex farther than tol from both ends lies on pq. For the square (0,0),(4,0),(4,4),(0,4), the
// edge (1,0)-(3,0) gives true and (1,0)-(3,1) gives false.
bool segmentOnPolygonBoundary(const std::vector<PlanarPolygon>& polygons, const BrelmPoint2D& p,
                              const BrelmPoint2D& q, double tol)
{
    // When p equals q the call is a point-on-boundary test, which is how
    // pruneNonConstraintBorderTriangles uses it, and the vertex check is skipped.
    const bool samePoint = p.getX() == q.getX() && p.getY() == q.getY();
    const BrelmPoint2D mid((p.getX() + q.getX()) * 0.5, (p.getY() + q.getY()) * 0.5);
    for (const PlanarPolygon& polygon : polygons) {
        const size_t n = polygon.size();
        if (n < 2)
            continue;
        for (size_t k = 0; k < n; ++k) {
            const BrelmPoint2D& A = polygon[k];
            const BrelmPoint2D& B = polygon[(k + 1) % n];
            if (!onSegment(A, B, p, tol) || !onSegment(A, B, q, tol) || !onSegment(A, B, mid, tol))
                continue;
            bool spansVertex = false;
            if (!samePoint) {
                for (const BrelmPoint2D& W : polygon) {
                    if (W.distanceSquaredTo(p) > tol * tol && W.distanceSquaredTo(q) > tol * tol &&
                        onSegment(p, q, W, tol)) {
                        spansVertex = true;
                        break;
                    }
                }
            }
            if (!spansVertex)
                return true;
        }
    }
    return false;
}

// Flood-fills the domain from the seeds. keep is resized and cleared, every valid triangle
// containing a seed within tol is marked and pushed, and the fill then crosses each open edge into
// its neighbour; the code pairs neighbors[k] with the edge from vertex k to vertex k+1.
// Out-of-range or invalid neighbours and already marked triangles stop the fill, so each triangle
// is pushed at most once. A seed on an edge shared by two triangles seeds both.
void markSeededTriangles(const std::vector<BrelmTriangle>& triangles, const std::vector<BrelmPoint2D>& points,
                         const std::vector<BrelmEdge>& constraints, const std::vector<PlanarPolygon>& polygons,
                         const std::vector<BrelmPoint2D>& seeds, double tol, std::vector<bool>& keep,
                         int* activeCount, int* keptCount, int* seededCount)
{
    keep.assign(triangles.size(), false);
    int active = 0, kept = 0, seeded = 0;
    const std::unordered_set<std::uint64_t> constrained = constraintKeySet(constraints);
    std::vector<int> stack;
    for (size_t t = 0; t < triangles.size(); ++t) {
        if (!triangles[t].isValid)
            continue;
        // active counts every valid triangle, whether or not the fill reaches it.
        ++active;
        bool inside = false;
        for (const BrelmPoint2D& seed : seeds) {
            if (seedInTriangle(triangles[t], points, seed, tol)) {
                inside = true;
                break;
            }
        }
        if (inside && !keep[t]) {
            keep[t] = true;
            stack.push_back(static_cast<int>(t));
            ++seeded;
        }
    }
    while (!stack.empty()) {
        const BrelmTriangle& t = triangles[static_cast<size_t>(stack.back())];
        stack.pop_back();
        for (int k = 0; k < 3; ++k) {
            if (t.vertices[static_cast<size_t>(k)] < 0 || t.vertices[static_cast<size_t>((k + 1) % 3)] < 0)
                continue;
            if (!edgeIsOpen(t, k, points, constrained, polygons, tol))
                continue;
            const int n = t.neighbors[static_cast<size_t>(k)];
            if (!validIndex(n, triangles.size()) || !triangles[static_cast<size_t>(n)].isValid ||
                keep[static_cast<size_t>(n)])
                continue;
            keep[static_cast<size_t>(n)] = true;
            stack.push_back(n);
        }
    }
    // kept is counted after the fill, seeded triangles included; each count is written only
    // through a non-null pointer.
    for (size_t t = 0; t < triangles.size(); ++t)
        if (triangles[t].isValid && keep[t])
            ++kept;
    if (activeCount)
        *activeCount = active;
    if (keptCount)
        *keptCount = kept;
    if (seededCount)
        *seededCount = seeded;
}

// Drops each kept component that nothing anchors. Components are joined through open edges between
// kept, valid triangles. A component stays when one of its triangles holds a seed or one of its
// edges lies on the outer polygon; otherwise all its triangles lose keep. Nothing changes when
// keep or seeds is empty.
void retainAnchoredComponents(const std::vector<BrelmTriangle>& triangles, const std::vector<BrelmPoint2D>& points,
                              const std::vector<BrelmEdge>& constraints, const std::vector<PlanarPolygon>& polygons,
                              const std::vector<BrelmPoint2D>& seeds, double tol, std::vector<bool>& keep)
{
    if (keep.empty() || seeds.empty())
        return;
    const std::unordered_set<std::uint64_t> constrained = constraintKeySet(constraints);
    std::vector<PlanarPolygon> outerOnly;
    if (!polygons.empty()) {
        // The outer polygon is the one with the largest absolute signed area, so orientation does
        // not matter, and on a tie the earlier one wins. Areas -100 and 16 pick the first.
        size_t outer = 0;
        for (size_t k = 1; k < polygons.size(); ++k)
            if (std::fabs(polygonSignedArea(polygons[k])) > std::fabs(polygonSignedArea(polygons[outer])))
                outer = k;
        outerOnly.push_back(polygons[outer]);
    }
    // Only indices present in both keep and triangles are visited or followed.
    const size_t limit = std::min(keep.size(), triangles.size());
    std::vector<char> visited(limit, 0);
    std::vector<int> stack, component;
    for (size_t start = 0; start < limit; ++start) {
        if (!keep[start] || !triangles[start].isValid || visited[start])
            continue;
        visited[start] = 1;
        component.clear();
        stack.push_back(static_cast<int>(start));
        while (!stack.empty()) {
            const int index = stack.back();
            stack.pop_back();
            component.push_back(index);
            const BrelmTriangle& t = triangles[static_cast<size_t>(index)];
            for (int k = 0; k < 3; ++k) {
                const int a = t.vertices[static_cast<size_t>(k)];
                const int b = t.vertices[static_cast<size_t>((k + 1) % 3)];
                if (!validIndex(a, points.size()) || !validIndex(b, points.size()))
                    continue;
                if (!edgeIsOpen(t, k, points, constrained, polygons, tol))
                    continue;
                const int n = t.neighbors[static_cast<size_t>(k)];
                if (!validIndex(n, limit) || !keep[static_cast<size_t>(n)] ||
                    !triangles[static_cast<size_t>(n)].isValid || visited[static_cast<size_t>(n)])
                    continue;
                visited[static_cast<size_t>(n)] = 1;
                stack.push_back(n);
            }
        }
        bool anchored = false;
        for (const BrelmPoint2D& seed : seeds) {
            for (int index : component)
                if (seedInTriangle(triangles[static_cast<size_t>(index)], points, seed, tol)) {
                    anchored = true;
                    break;
                }
            if (anchored)
                break;
        }
        // Openness tests all polygons, but anchoring by boundary uses only the outer one, so a
        // seedless component touching only hole sides is dropped.
        for (size_t c = 0; c < component.size() && !anchored; ++c) {
            const BrelmTriangle& t = triangles[static_cast<size_t>(component[c])];
            for (int k = 0; k < 3 && !anchored; ++k) {
                const int a = t.vertices[static_cast<size_t>(k)];
                const int b = t.vertices[static_cast<size_t>((k + 1) % 3)];
                if (validIndex(a, points.size()) && validIndex(b, points.size()) &&
                    segmentOnPolygonBoundary(outerOnly, points[static_cast<size_t>(a)],
                                             points[static_cast<size_t>(b)], tol))
                    anchored = true;
            }
        }
        if (!anchored)
            for (int index : component)
                keep[static_cast<size_t>(index)] = false;
    }
}

// Repeatedly strips kept triangles along the border of the kept region. Each round counts how many
// kept triangles use each undirected edge; an edge used once lies on that border, and its owner is
// its only user. If such an edge is not a constraint and exactly one of its ends lies on a polygon
// boundary, the owner loses keep. Removing triangles exposes new border edges, so rounds repeat
// until one removes nothing; every continuing round clears at least one keep, so the loop ends.
// Nothing happens without constraints.
void pruneNonConstraintBorderTriangles(const std::vector<BrelmTriangle>& triangles,
                                       const std::vector<BrelmPoint2D>& points,
                                       const std::vector<BrelmEdge>& constraints,
                                       const std::vector<PlanarPolygon>& polygons, double tol,
                                       std::vector<bool>& keep)
{
    if (keep.empty() || constraints.empty())
        return;
    const std::unordered_set<std::uint64_t> constrained = constraintKeySet(constraints);
    const size_t limit = std::min(keep.size(), triangles.size());
    const auto onBoundary = [&](int index) {
        const BrelmPoint2D& p = points[static_cast<size_t>(index)];
        return segmentOnPolygonBoundary(polygons, p, p, tol);
    };
    struct Use {
        int count = 0;
        int owner = -1;
    };
    for (;;) {
        InsertionOrderedEdgeTable<Use> uses;
        for (size_t i = 0; i < limit; ++i) {
            if (!keep[i] || !triangles[i].isValid)
                continue;
            const BrelmTriangle& t = triangles[i];
            for (int k = 0; k < 3; ++k) {
                const int a = t.vertices[static_cast<size_t>(k)];
                const int b = t.vertices[static_cast<size_t>((k + 1) % 3)];
                if (a < 0 || b < 0)
                    continue;
                Use& use = uses[undirectedEdgeKey(a, b)];
                ++use.count;
                use.owner = static_cast<int>(i);
            }
        }
        std::vector<int> doomed;
        for (const auto& entry : uses.entries()) {
            if (entry.value.count != 1 || constrained.count(entry.key))
                continue;
            const int a = edgeKeyLow(entry.key), b = edgeKeyHigh(entry.key);
            if (!validIndex(a, points.size()) || !validIndex(b, points.size()))
                continue;
            // An edge from a boundary point to an interior point condemns its triangle; an edge
            // with both ends on the boundary, or both interior, does not.
            if (onBoundary(a) != onBoundary(b))
                doomed.push_back(entry.value.owner);
        }
        // A triangle with two such edges is listed twice; sorting and unique leave one entry.
        std::sort(doomed.begin(), doomed.end());
        doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
        bool removed = false;
        for (int index : doomed) {
            if (keep[static_cast<size_t>(index)]) {
                keep[static_cast<size_t>(index)] = false;
                removed = true;
            }
        }
        if (!removed)
            return;
    }
}

} // namespace brelm
