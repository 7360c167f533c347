// Polygon orientation, triangle orientation and quality, and the edge-flip improvement of
// a constrained planar triangulation.

#include "PlanarGeometry.h"
#include "RemeshEdgeTable.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace brelm {

namespace {

// Orients polygons and triangles in the plane and improves a triangulation by flipping shared
// edges. polygonSignedArea decides windings, orientPlanarPolygons makes the outer boundary
// counter-clockwise and the holes clockwise, and triangleQuality2D scores a triangle by its
// shortest-to-longest edge ratio. improveTrianglesByEdgeFlips repeatedly indexes the triangles by
// undirected edge, leaves constraint edges alone and lets flipImprovesTriangles decide each flip
// from the qualities before and after.
bool isValidFlipIndex(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

double cross2(const BrelmPoint2D& o, const BrelmPoint2D& a, const BrelmPoint2D& b)
{
    return (a.getX() - o.getX()) * (b.getY() - o.getY()) - (a.getY() - o.getY()) * (b.getX() - o.getX());
}

std::unordered_set<std::uint64_t> constraintKeys(const std::vector<BrelmEdge>& constraints)
{
    std::unordered_set<std::uint64_t> keys;
    keys.reserve(constraints.size() * 2 + 1);
    // Negative endpoints and self-loops are left out; each kept edge is stored under its
    // undirected key, so a constraint's direction does not matter.
    for (const BrelmEdge& edge : constraints)
        if (edge.start >= 0 && edge.end >= 0 && edge.start != edge.end)
            keys.insert(undirectedEdgeKey(edge.start, edge.end));
    return keys;
}

} // namespace

double polygonSignedArea(const PlanarPolygon& polygon)
{
    const size_t n = polygon.size();
    if (n < 3)
        return 0.0;
    // Shoelace sum: positive for a counter-clockwise ring, e.g. (0,0),(1,0),(1,1),(0,1) gives 1.
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const BrelmPoint2D& a = polygon[i];
        const BrelmPoint2D& b = polygon[(i + 1) % n];
        sum += a.getX() * b.getY() - a.getY() * b.getX();
    }
    return 0.5 * sum;
}

void orientPlanarPolygons(std::vector<PlanarPolygon>& polygons, std::vector<PlanarRing>& rings)
{
    if (polygons.empty() || rings.size() != polygons.size())
        return;
    std::vector<double> areas(polygons.size());
    size_t outer = 0;
    for (size_t k = 0; k < polygons.size(); ++k) {
        areas[k] = polygonSignedArea(polygons[k]);
        // The largest absolute area marks the outer ring; on a tie the earlier index is kept.
        if (std::fabs(areas[k]) > std::fabs(areas[outer]))
            outer = k;
    }
    // Afterwards the outer ring has positive area and every other ring non-positive area; each
    // ring is reversed with its polygon so indices stay paired.
    if (areas[outer] < 0.0) {
        std::reverse(polygons[outer].begin(), polygons[outer].end());
        std::reverse(rings[outer].begin(), rings[outer].end());
    }
    for (size_t k = 0; k < polygons.size(); ++k) {
        if (k != outer && areas[k] > 0.0) {
            std::reverse(polygons[k].begin(), polygons[k].end());
            std::reverse(rings[k].begin(), rings[k].end());
        }
    }
    // The outer ring is swapped to index 0, so the ring that was at 0 takes the outer's old slot.
    if (outer != 0) {
        std::swap(polygons[outer], polygons[0]);
        std::swap(rings[outer], rings[0]);
    }
}

void orientTriangleCounterClockwise(PlanarTriangle& triangle, const std::vector<BrelmPoint2D>& points)
{
    const size_t n = points.size();
    if (!isValidFlipIndex(triangle[0], n) || !isValidFlipIndex(triangle[1], n) || !isValidFlipIndex(triangle[2], n))
        return;
    // Only a strictly clockwise triangle is reversed; invalid indices and zero-area triangles are
    // left as given.
    if (cross2(points[static_cast<size_t>(triangle[0])], points[static_cast<size_t>(triangle[1])],
               points[static_cast<size_t>(triangle[2])]) < 0.0)
        std::swap(triangle[1], triangle[2]);
}

double triangleQuality2D(const std::vector<BrelmPoint2D>& points, const PlanarTriangle& triangle)
{
    const size_t n = points.size();
    if (!isValidFlipIndex(triangle[0], n) || !isValidFlipIndex(triangle[1], n) || !isValidFlipIndex(triangle[2], n))
        return 0.0;
    const BrelmPoint2D& p0 = points[static_cast<size_t>(triangle[0])];
    const BrelmPoint2D& p1 = points[static_cast<size_t>(triangle[1])];
    const BrelmPoint2D& p2 = points[static_cast<size_t>(triangle[2])];
    // Near-zero area scores 0, so degenerate triangles rank worst; otherwise the score is shortest
    // / longest edge, 1 for equilateral and about 0.707 for a right isosceles triangle.
    if (std::fabs(cross2(p0, p1, p2)) * 0.5 <= 1e-15)
        return 0.0;
    const double l0 = p0.distanceTo(p1), l1 = p1.distanceTo(p2), l2 = p2.distanceTo(p0);
    const double shortest = std::min({l0, l1, l2});
    const double longest = std::max({l0, l1, l2});
    if (!(longest > 0.0))
        return 0.0;
    return std::clamp(shortest / longest, 0.0, 1.0);
}

bool flipImprovesTriangles(const std::vector<BrelmPoint2D>& points, int a, int b, int c, int d,
                           const PlanarTriangle& t1, const PlanarTriangle& t2, PlanarTriangle& r1,
                           PlanarTriangle& r2)
{
    const size_t n = points.size();
    if (!isValidFlipIndex(a, n) || !isValidFlipIndex(b, n) || !isValidFlipIndex(c, n) || !isValidFlipIndex(d, n) || c == d)
        return false;
    const BrelmPoint2D& pa = points[static_cast<size_t>(a)];
    const BrelmPoint2D& pb = points[static_cast<size_t>(b)];
    // c and d must lie strictly on opposite sides of line ab; if either lies on it the product is
    // not negative and the flip is refused before r1 and r2 are written.
    if (!(cross2(pa, pb, points[static_cast<size_t>(c)]) * cross2(pa, pb, points[static_cast<size_t>(d)]) < 0.0))
        return false;
    r1 = {a, c, d};
    r2 = {b, d, c};
    orientTriangleCounterClockwise(r1, points);
    orientTriangleCounterClockwise(r2, points);
    const double q1 = triangleQuality2D(points, t1), q2 = triangleQuality2D(points, t2);
    const double n1 = triangleQuality2D(points, r1), n2 = triangleQuality2D(points, r2);
    const double minOld = std::min(q1, q2), meanOld = 0.5 * (q1 + q2);
    const double minNew = std::min(n1, n2), meanNew = 0.5 * (n1 + n2);
    // Accepted only when min or mean quality rises by more than 1e-9 and the other does not fall
    // by more than 1e-9; e.g. old (0.5, 0.9) to new (0.6, 0.7) lifts the min but lowers the mean
    // from 0.7 to 0.65, so it is refused.
    return (minNew > minOld + 1e-9 && meanNew >= meanOld - 1e-9) ||
           (meanNew > meanOld + 1e-9 && minNew >= minOld - 1e-9);
}

void improveTrianglesByEdgeFlips(const std::vector<BrelmPoint2D>& points, const std::vector<BrelmEdge>& constraints,
                                 std::vector<PlanarTriangle>& triangles)
{
    if (triangles.size() < 2 || points.empty())
        return;
    const std::unordered_set<std::uint64_t> constrained = constraintKeys(constraints);
    const auto other = [](const PlanarTriangle& t, int a, int b) {
        for (int v : t)
            if (v != a && v != b)
                return v;
        return -1;
    };
    // At most 12 passes; each pass rebuilds the edge table from the current triangles.
    for (int pass = 0; pass < 12; ++pass) {
        InsertionOrderedEdgeTable<std::vector<int>> uses;
        uses.reserve(3 * triangles.size() + 1);
        for (size_t i = 0; i < triangles.size(); ++i) {
            const PlanarTriangle& t = triangles[i];
            uses[undirectedEdgeKey(t[0], t[1])].push_back(static_cast<int>(i));
            uses[undirectedEdgeKey(t[1], t[2])].push_back(static_cast<int>(i));
            uses[undirectedEdgeKey(t[2], t[0])].push_back(static_cast<int>(i));
        }
        std::unordered_set<int> flipped;
        for (const auto& entry : uses.entries()) {
            // Only edges shared by exactly two triangles and not in the constraints are
            // candidates; boundary edges and edges used more than twice are skipped.
            if (constrained.count(entry.key) || entry.value.size() != 2)
                continue;
            const int i1 = entry.value[0], i2 = entry.value[1];
            // A triangle flipped in this pass is not touched again until the table is rebuilt,
            // because the edges recorded for it are now stale.
            if (flipped.count(i1) || flipped.count(i2))
                continue;
            const int a = edgeKeyLow(entry.key), b = edgeKeyHigh(entry.key);
            const PlanarTriangle t1 = triangles[static_cast<size_t>(i1)];
            const PlanarTriangle t2 = triangles[static_cast<size_t>(i2)];
            PlanarTriangle r1, r2;
            // other returns -1 when a triangle has no third vertex, which flipImprovesTriangles
            // rejects as an invalid index.
            if (flipImprovesTriangles(points, a, b, other(t1, a, b), other(t2, a, b), t1, t2, r1, r2)) {
                triangles[static_cast<size_t>(i1)] = r1;
                triangles[static_cast<size_t>(i2)] = r2;
                flipped.insert(i1);
                flipped.insert(i2);
            }
        }
        // A pass with no flips ends the loop early.
        if (flipped.empty())
            return;
    }
}

} // namespace brelm
