// Two-dimensional triangulation: the dispatching entry, Bowyer-Watson over the whole hull,
// and the element and cavity helpers that the refinement passes share.

#include "BrelmOptimizedDelaunayTriangulator.h"
#include "BrelmDelaunayKeys.h"
#include "BrelmDelaunayKernel.h"
#include "BrelmRobustPredicates.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <unordered_map>

using brelm_internal::edgeKey;

namespace {

// Elapsed time as a nanosecond count divided by 1e9, in seconds.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()) /
           1e9;
}

} // namespace

BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::triangulate2D(const std::vector<BrelmPoint3D>& points)
{
    // The 3D overload drops z and triangulates the projection onto the xy plane.
    std::vector<BrelmPoint2D> projected;
    projected.reserve(points.size());
    for (const BrelmPoint3D& p : points)
        projected.emplace_back(p.getX(), p.getY());
    return triangulate2D(projected);
}

BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::triangulate2D(const std::vector<BrelmPoint2D>& points)
{
    // Fewer than three points are refused before timing, dispatch and statistics.
    if (points.size() < 3) {
        BrelmDelaunayResult refused;
        refused.errorMessage = "至少需要3个点进行三角剖分";
        return refused;
    }
    const auto started = std::chrono::steady_clock::now();
    BrelmDelaunayAlgorithm algorithm = m_config.algorithm;
    // Only BOWYER_WATSON is overridden, and only with at least 100 points and parallel or GPU use
    // enabled; other choices run as configured.
    if (algorithm == BOWYER_WATSON && points.size() >= 100 && (m_config.enableParallel || m_config.enableGPU))
        algorithm = selectOptimalAlgorithm2D(points);

    BrelmDelaunayResult result;
    switch (algorithm) {
    case BOWYER_WATSON:
        result = bowyerWatsonTriangulation(points);
        break;
    case DIVIDE_AND_CONQUER:
        result = divideAndConquerTriangulation(points);
        break;
    case FLIP_ALGORITHM:
        result = flipAlgorithmTriangulation(points);
        break;
    case SWEEP_LINE:
        result = sweepLineTriangulation(points);
        break;
    case GPU_ACCELERATED:
        // Runs only when enableGPU is set; otherwise the result carries just the error message.
        if (m_config.enableGPU)
            result = gpuTriangulate2D(points);
        else
            result.errorMessage = "GPU triangulation requested but GPU acceleration is disabled";
        break;
    default:
        result.errorMessage = "Unsupported triangulation algorithm";
        break;
    }
    // Time covers triangulation only; refinement runs afterwards and is not included.
    result.computationTime = secondsSince(started);
    // Refinement only for successful results; statistics are updated for failed ones too.
    if (result.success && m_config.enableQualityOptimization)
        runRefinementSequence(result);
    updateStatistics2D(points.size(), result);
    return result;
}

BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::bowyerWatsonTriangulation(const std::vector<BrelmPoint2D>& points)
{
    BrelmDelaunayResult result;
    result.points = points;
    // Stored because resolveVertex and the quality computation read m_points.
    m_points = points;
    try {
        // Called for its side effect on m_superVertices; the returned triangle is dropped.
        createSuperTriangle2D(points);
        // Interleaved x, y copies; scaling them leaves result.points in the caller's units, and
        // the kernel's vertex indices match the input order.
        std::vector<double> coords(2 * points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            coords[2 * i] = points[i].getX();
            coords[2 * i + 1] = points[i].getY();
        }
        brelm_internal::predicates::scaleIntoExactRange(coords);
        brelm_internal::DelaunayKernel2D kernel;
        kernel.triangulate(coords.data(), static_cast<int>(points.size()));
        std::vector<std::array<int, 3>> cells, neighbors;
        // Only finite cells come back, each with a neighbour per side.
        kernel.finiteCells(cells, neighbors);
        result.triangles.reserve(cells.size());
        for (size_t t = 0; t < cells.size(); ++t) {
            BrelmTriangle triangle(cells[t][0], cells[t][1], cells[t][2]);
            triangle.neighbors = {{neighbors[t][0], neighbors[t][1], neighbors[t][2]}};
            result.triangles.push_back(triangle);
        }
        result.success = true;
        if (!result.triangles.empty()) {
            m_points = points;
            double sum = 0.0;
            size_t counted = 0;
            for (const BrelmTriangle& t : result.triangles) {
                // Triangles with zero or negative quality are left out of the mean; with none left
                // the score is 0.
                const double q = computeTriangleQuality2D(t);
                if (q > 0.0) {
                    sum += q;
                    ++counted;
                }
            }
            result.qualityScore = counted ? sum / static_cast<double>(counted) : 0.0;
        }
    } catch (const std::exception& e) {
        // On an exception no partial triangles are returned, only the message with the exception
        // text.
        result.success = false;
        result.triangles.clear();
        result.errorMessage = std::string("Bowyer-Watson算法失败: ") + e.what();
    }
    return result;
}

BrelmTriangle BrelmOptimizedDelaunayTriangulator::createSuperTriangle2D(const std::vector<BrelmPoint2D>& points)
{
    // With no points the box is the single point at the origin, d is 0 and all three super
    // vertices coincide there.
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    if (!points.empty()) {
        minX = maxX = points[0].getX();
        minY = maxY = points[0].getY();
        for (const BrelmPoint2D& p : points) {
            minX = std::min(minX, p.getX());
            maxX = std::max(maxX, p.getX());
            minY = std::min(minY, p.getY());
            maxY = std::max(maxY, p.getY());
        }
    }
    // Box [0,10] x [0,4] gives d = 10 and centre (5, 2), so the vertices are (-195, -8), (205, -8)
    // and (5, 202).
    const double d = std::max(maxX - minX, maxY - minY);
    const double cx = 0.5 * (minX + maxX), cy = 0.5 * (minY + maxY);
    m_superVertices.clear();
    m_superVertices.emplace_back(cx - 20.0 * d, cy - d);
    m_superVertices.emplace_back(cx + 20.0 * d, cy - d);
    m_superVertices.emplace_back(cx, cy + 20.0 * d);
    // Indices -1, -2, -3 map through ~index to super vertices 0, 1, 2 in resolveVertex.
    return BrelmTriangle(-1, -2, -3);
}

BrelmTriangle BrelmOptimizedDelaunayTriangulator::createSuperTriangle3D(const std::vector<BrelmPoint3D>&) const
{
    // Same negative indices, but no vertices are set for them.
    return BrelmTriangle(-1, -2, -3);
}

const BrelmPoint2D& BrelmOptimizedDelaunayTriangulator::resolveVertex(int32_t index) const
{
    // Non-negative indices address m_points, negative ones m_superVertices via bitwise not: ~(-1)
    // is 0, ~(-3) is 2.
    return index >= 0 ? m_points[static_cast<size_t>(index)] : m_superVertices[static_cast<size_t>(~index)];
}

void BrelmOptimizedDelaunayTriangulator::getTriangleVertices(const BrelmTriangle& triangle, BrelmPoint2D& a,
                                                             BrelmPoint2D& b, BrelmPoint2D& c) const
{
    a = resolveVertex(triangle.vertices[0]);
    b = resolveVertex(triangle.vertices[1]);
    c = resolveVertex(triangle.vertices[2]);
}

// Exact sign, no tolerance; a point on the circle is outside, as a point inserted after the
// triangle's corners is. The corners are taken counter-clockwise.
bool BrelmOptimizedDelaunayTriangulator::isPointInCircumcircle(const BrelmPoint2D& point,
                                                               const BrelmTriangle& triangle) const
{
    BrelmPoint2D a, b, c;
    getTriangleVertices(triangle, a, b, c);
    return brelm_internal::predicates::incircle(a.data(), b.data(), c.data(), point.data()) > 0.0;
}

bool BrelmOptimizedDelaunayTriangulator::isValidTriangle(const BrelmTriangle& triangle,
                                                         const std::vector<BrelmPoint2D>& points) const
{
    const auto& v = triangle.vertices;
    // A repeated vertex makes the triangle degenerate.
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
        return false;
    // Once any vertex is a super vertex, the triangle is accepted without checking its other
    // indices against the point count.
    if (v[0] < 0 || v[1] < 0 || v[2] < 0)
        return true;
    const int32_t n = static_cast<int32_t>(points.size());
    return v[0] < n && v[1] < n && v[2] < n;
}

bool BrelmOptimizedDelaunayTriangulator::isValidEdge(const BrelmEdge& edge, const std::vector<BrelmEdge>& edges) const
{
    // True only for exactly one occurrence in either direction; absent and repeated edges both
    // give false. Each call scans the whole list.
    int matches = 0;
    for (const BrelmEdge& e : edges) {
        if ((e.start == edge.start && e.end == edge.end) || (e.start == edge.end && e.end == edge.start))
            ++matches;
    }
    return matches == 1;
}

void BrelmOptimizedDelaunayTriangulator::addTriangleEdges(const BrelmTriangle& triangle,
                                                          std::vector<BrelmEdge>& edges) const
{
    for (int k = 0; k < 3; ++k) {
        // Directed edges in vertex order: (v0, v1), (v1, v2), (v2, v0).
        BrelmEdge e(triangle.vertices[k], triangle.vertices[(k + 1) % 3]);
        e.isConstrained = false;
        edges.push_back(e);
    }
}

void BrelmOptimizedDelaunayTriangulator::buildPolygonFromBadTriangles(const std::vector<BrelmTriangle>& triangles,
                                                                      const std::vector<uint64_t>& indices,
                                                                      std::vector<BrelmEdge>& edges) const
{
    edges.clear();
    // Indices beyond the triangle list are skipped; a side shared by two listed triangles appears
    // twice, so collectCavityBoundary can drop it.
    for (const uint64_t i : indices) {
        if (i < triangles.size())
            addTriangleEdges(triangles[i], edges);
    }
}

void BrelmOptimizedDelaunayTriangulator::removeSuperTriangleElements(std::vector<BrelmTriangle>& triangles,
                                                                     const BrelmTriangle&) const
{
    // Any triangle touching a super vertex is removed; the second parameter is not used.
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                   [](const BrelmTriangle& t) {
                                       return t.vertices[0] < 0 || t.vertices[1] < 0 || t.vertices[2] < 0;
                                   }),
                    triangles.end());
}

std::vector<BrelmEdge> BrelmOptimizedDelaunayTriangulator::collectCavityBoundary(const std::vector<BrelmEdge>& edges) const
{
    std::unordered_map<uint64_t, int> counts;
    counts.reserve(edges.size() * 2);
    // Keys are counted over all edges first; edges whose key occurs once are then kept in input
    // order, and edges from a vertex to itself are dropped.
    for (const BrelmEdge& e : edges)
        ++counts[edgeKey(e.start, e.end)];
    std::vector<BrelmEdge> boundary;
    for (const BrelmEdge& e : edges) {
        if (e.start != e.end && counts[edgeKey(e.start, e.end)] == 1)
            boundary.push_back(e);
    }
    return boundary;
}

bool BrelmOptimizedDelaunayTriangulator::orderBoundaryLoop(const std::vector<BrelmEdge>& boundary,
                                                           std::vector<int32_t>& loop) const
{
    loop.clear();
    // A closed loop needs at least three edges.
    if (boundary.size() < 3)
        return false;
    std::unordered_map<int32_t, std::vector<int32_t>> adjacency;
    for (const BrelmEdge& e : boundary) {
        adjacency[e.start].push_back(e.end);
        adjacency[e.end].push_back(e.start);
    }
    int32_t start = adjacency.begin()->first;
    for (const auto& entry : adjacency) {
        // Every vertex needs exactly two boundary edges; the walk starts at the smallest vertex
        // id, since the map's own order is arbitrary.
        if (entry.second.size() != 2)
            return false;
        start = std::min(start, entry.first);
    }
    int32_t previous = start, current = start;
    std::unordered_map<int32_t, bool> seen;
    for (;;) {
        if (seen[current])
            return false;
        seen[current] = true;
        loop.push_back(current);
        const std::vector<int32_t>& next = adjacency[current];
        // On the first step previous equals current, so next[0] is taken directly; later the
        // neighbour that is not the vertex just left is taken. Edges (4,7), (7,9), (9,4) walk 4,
        // 7, 9 and close at 4.
        const int32_t step = (next[0] != previous || loop.size() == 1) ? next[0] : next[1];
        previous = current;
        current = step;
        if (current == start)
            break;
    }
    // Separate loops close early with fewer vertices than edges and fail here: two disjoint
    // triangles give 3 against 6.
    return loop.size() == boundary.size();
}

void BrelmOptimizedDelaunayTriangulator::buildTriangleAdjacency(std::vector<BrelmTriangle>& triangles) const
{
    // Neighbour k lies across edge (v[k], v[k+1]); -1 marks no neighbour.
    for (BrelmTriangle& t : triangles)
        t.neighbors = {{-1, -1, -1}};
    std::unordered_map<uint64_t, std::pair<int32_t, int>> firstUse;
    firstUse.reserve(triangles.size() * 2);
    for (size_t ti = 0; ti < triangles.size(); ++ti) {
        BrelmTriangle& t = triangles[ti];
        if (!t.isValid)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t a = t.vertices[k], b = t.vertices[(k + 1) % 3];
            // Edges touching a super vertex get no neighbour.
            if (a < 0 || b < 0)
                continue;
            const uint64_t key = edgeKey(a, b);
            const auto found = firstUse.find(key);
            // The first triangle using an edge key records itself; the next one links both ways,
            // each storing the other in the slot of that edge.
            if (found != firstUse.end() && found->second.first >= 0 &&
                static_cast<size_t>(found->second.first) < triangles.size()) {
                t.neighbors[k] = found->second.first;
                triangles[found->second.first].neighbors[found->second.second] = static_cast<int32_t>(ti);
            } else if (found == firstUse.end()) {
                firstUse.emplace(key, std::make_pair(static_cast<int32_t>(ti), k));
            }
        }
    }
}
