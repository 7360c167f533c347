// Divide and conquer (Bowyer-Watson over the points in x order), the refused algorithms,
// the GPU and parallel entries, and the region helpers.

#include "BrelmOptimizedDelaunayTriangulator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <thread>

// Triangulates a planar point set through several entries, most of which end in
// bowyerWatsonTriangulation or return only a message. divideAndConquerTriangulation sorts point
// indices by x, then y, and divideConquerRecursive hands the sorted range to mergeTriangulations,
// which runs Bowyer-Watson on that range and maps local vertex numbers back to input indices. The
// flip and sweep-line entries return the points with an error message and no triangles.
// parallelTriangulate2D forces the parallel settings for one Bowyer-Watson run and then restores
// them. spatialPartition2D slices points into strips along the wider axis, and
// mergeRegionalResults deduplicates the points and re-triangulates them as one set.
BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::divideAndConquerTriangulation(
    const std::vector<BrelmPoint2D>& points)
{
    // The points keep the caller's order, so every vertex number in the triangles indexes the
    // unsorted input.
    BrelmDelaunayResult result;
    result.points = points;
    try {
        std::vector<uint64_t> indices(points.size());
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = i;
        // X values closer than 1e-12 count as equal and are ordered by y: (1, 5) and (1 + 1e-13,
        // 2) sort with the second first.
        std::sort(indices.begin(), indices.end(), [&points](uint64_t a, uint64_t b) {
            const double dx = points[a].getX() - points[b].getX();
            if (std::fabs(dx) < 1e-12)
                return points[a].getY() < points[b].getY();
            return dx < 0.0;
        });
        // The returned triangles already use input indices, so no remapping is needed here.
        result.triangles = divideConquerRecursive(points, indices, 0, indices.size());
        result.success = true;
        // computeOverallQuality2D also copies points into m_points as a side effect.
        result.qualityScore = computeOverallQuality2D(result.triangles, points);
    } catch (const std::exception& e) {
        result.success = false;
        result.triangles.clear();
        result.errorMessage = std::string("分治算法失败: ") + e.what();
    }
    return result;
}

// Every merge re-triangulates its whole range, so only the outermost one decides the
// result: the halves are not built.
std::vector<BrelmTriangle> BrelmOptimizedDelaunayTriangulator::divideConquerRecursive(
    const std::vector<BrelmPoint2D>& points, const std::vector<uint64_t>& indices, uint64_t first, uint64_t last)
{
    std::vector<BrelmTriangle> triangles;
    // An empty or reversed range yields no triangles.
    if (last <= first)
        return triangles;
    // A count of 1 or 2 matches neither branch below and yields an empty list.
    const uint64_t count = last - first;
    if (count > 3) {
        mergeTriangulations(triangles, points, indices, first, (first + last) / 2, last);
    } else if (count == 3) {
        // Three points become one triangle in sorted order, with no orientation or collinearity
        // test; a repeated or out-of-range index yields nothing.
        const uint64_t a = indices[first], b = indices[first + 1], c = indices[first + 2];
        if (a != b && b != c && a != c && a < points.size() && b < points.size() && c < points.size())
            triangles.emplace_back(static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c));
    }
    return triangles;
}

void BrelmOptimizedDelaunayTriangulator::mergeTriangulations(std::vector<BrelmTriangle>& triangles,
                                                             const std::vector<BrelmPoint2D>& points,
                                                             const std::vector<uint64_t>& indices, uint64_t first,
                                                             uint64_t, uint64_t last)
{
    if (last <= first)
        return;
    // local holds the range's points compactly, and global[k] is the input index of local[k], so
    // local vertex k maps back to global[k].
    std::vector<BrelmPoint2D> local;
    std::vector<uint64_t> global;
    // Positions past the end of indices, and indices past the end of points, are skipped, so
    // global can be shorter than the range.
    for (uint64_t k = first; k < last && k < indices.size(); ++k) {
        if (indices[k] < points.size()) {
            local.push_back(points[indices[k]]);
            global.push_back(indices[k]);
        }
    }
    // With fewer than three usable points, triangles stays as the caller passed it.
    if (local.size() < 3)
        return;
    // Bowyer-Watson numbers vertices 0..local.size()-1 in local's order.
    const BrelmDelaunayResult merged = bowyerWatsonTriangulation(local);
    if (!merged.success)
        return;
    std::vector<BrelmTriangle> mapped;
    mapped.reserve(merged.triangles.size());
    for (BrelmTriangle t : merged.triangles) {
        bool inRange = true;
        // Negative vertices stay as they are, and a vertex at or past global.size() drops the
        // whole triangle. With global = {7, 2, 9}, local triangle (0, 2, 1) becomes (7, 9, 2).
        for (int32_t& v : t.vertices) {
            if (v < 0)
                continue;
            if (static_cast<uint64_t>(v) >= global.size()) {
                inRange = false;
                break;
            }
            v = static_cast<int32_t>(global[v]);
        }
        if (inRange)
            mapped.push_back(t);
    }
    // Replaces the caller's list instead of appending to it.
    triangles = std::move(mapped);
}

BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::flipAlgorithmTriangulation(
    const std::vector<BrelmPoint2D>& points) const
{
    BrelmDelaunayResult result;
    result.points = points;
    // success is not set here, and no triangles are produced.
    result.errorMessage = "Flip algorithm triangulation is not implemented in strict mode";
    return result;
}

BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::sweepLineTriangulation(const std::vector<BrelmPoint2D>& points) const
{
    BrelmDelaunayResult result;
    result.points = points;
    result.errorMessage = "Sweep-line triangulation is not implemented in strict mode";
    return result;
}

// There is no GPU kernel: a GPU request that is allowed runs on the processor.
BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::gpuTriangulate2D(const std::vector<BrelmPoint2D>& points)
{
    // With enableGPU off, only the points and a message come back; otherwise the call is exactly
    // bowyerWatsonTriangulation.
    if (!m_config.enableGPU) {
        BrelmDelaunayResult refused;
        refused.points = points;
        refused.errorMessage = "GPU acceleration is disabled";
        return refused;
    }
    return bowyerWatsonTriangulation(points);
}

BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::parallelTriangulate2D(const std::vector<BrelmPoint2D>& points)
{
    if (points.size() < 3) {
        BrelmDelaunayResult refused;
        refused.points = points;
        refused.errorMessage = "At least three points are required for triangulation";
        return refused;
    }
    // enableParallel and m_threadCount are member state read during the run
    // (collectBadTriangleIndices checks both), so they are saved and restored after the call.
    const bool savedParallel = m_config.enableParallel;
    const int32_t savedThreads = m_threadCount;
    m_config.enableParallel = true;
    if (m_threadCount < 2) {
        // A numThreads of at least 1 is used; otherwise hardware_concurrency, which may be 0. The
        // max with 2 guarantees a parallel count, so numThreads = 1 still gives 2.
        const int32_t t = m_config.numThreads >= 1 ? m_config.numThreads
                                                   : static_cast<int32_t>(std::thread::hardware_concurrency());
        m_threadCount = std::max(t, 2);
    }
    const auto started = std::chrono::steady_clock::now();
    BrelmDelaunayResult result = bowyerWatsonTriangulation(points);
    // Wall-clock seconds for the whole run, written over both timing fields the run set.
    const double elapsed =
        static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count()) /
        1e9;
    result.computationTime = elapsed;
    result.parallelTime = elapsed;
    m_config.enableParallel = savedParallel;
    m_threadCount = savedThreads;
    return result;
}

std::vector<std::vector<BrelmPoint2D>> BrelmOptimizedDelaunayTriangulator::spatialPartition2D(
    const std::vector<BrelmPoint2D>& points, int regionCount) const
{
    // Fewer than two regions, or no points, gives one region holding every input point.
    if (regionCount < 2 || points.empty())
        return {points};
    std::vector<std::vector<BrelmPoint2D>> regions(static_cast<size_t>(regionCount));
    double minX = points[0].getX(), maxX = minX, minY = points[0].getY(), maxY = minY;
    for (const BrelmPoint2D& p : points) {
        minX = std::min(minX, p.getX());
        maxX = std::max(maxX, p.getX());
        minY = std::min(minY, p.getY());
        maxY = std::max(maxY, p.getY());
    }
    const double w = maxX - minX, h = maxY - minY;
    for (size_t j = 0; j < points.size(); ++j) {
        long long region;
        // When all points coincide in both extents, they are dealt round-robin by input position.
        if (w < 1e-12 && h < 1e-12)
            region = static_cast<long long>(j % static_cast<size_t>(regionCount));
        else if (w >= h)
            region = static_cast<long long>(std::floor(regionCount * (points[j].getX() - minX) / w));
        else
            region = static_cast<long long>(std::floor(regionCount * (points[j].getY() - minY) / h));
        // The point at the maximum coordinate computes to regionCount and is clamped into the last
        // strip.
        region = std::min<long long>(std::max<long long>(region, 0), regionCount - 1);
        regions[static_cast<size_t>(region)].push_back(points[j]);
    }
    return regions;
}

void BrelmOptimizedDelaunayTriangulator::mergeRegionalResults(BrelmDelaunayResult& result,
                                                              const std::vector<BrelmDelaunayResult>& regional)
{
    if (regional.empty()) {
        result.success = false;
        result.errorMessage = "No regional triangulations to merge";
        return;
    }
    // A non-empty result.points is taken as the full point set and the regions' points are
    // ignored; only when it is empty are all regional points concatenated.
    std::vector<BrelmPoint2D> all = result.points;
    if (all.empty()) {
        for (const BrelmDelaunayResult& r : regional)
            all.insert(all.end(), r.points.begin(), r.points.end());
    }
    // Points far beyond the 64-bit range of the key compare by their exact coordinates.
    auto keyPart = [](double v) {
        // Coordinates are quantised to steps of 1e-12, so points that round to the same steps
        // merge and the first one seen is kept. For example, 0.5 and 0.5 + 4e-13 both give
        // 500000000000.
        const double scaled = std::round(v / 1e-12);
        // The bound keeps the cast to long long within range.
        if (std::fabs(scaled) < 9.2e18)
            return std::make_pair(static_cast<long long>(scaled), 0.0);
        return std::make_pair(scaled < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max(),
                              v);
    };
    // Used as a set of keys; the bool is never read.
    std::map<std::pair<std::pair<long long, double>, std::pair<long long, double>>, bool> seen;
    std::vector<BrelmPoint2D> distinct;
    for (const BrelmPoint2D& p : all) {
        if (seen.emplace(std::make_pair(keyPart(p.getX()), keyPart(p.getY())), true).second)
            distinct.push_back(p);
    }
    // distinct keeps first-occurrence order, so the merged triangles index distinct rather than
    // the earlier result.points.
    const BrelmDelaunayResult merged = bowyerWatsonTriangulation(distinct);
    // The whole result is replaced, including points and any message; the regions add only
    // counters and timing below.
    result = merged;
    if (!merged.success)
        return;
    result.vertexCount = static_cast<int32_t>(distinct.size());
    result.triangleCount = static_cast<int32_t>(merged.triangles.size());
    result.counterA = 0;
    result.counterB = 0;
    double parallel = merged.parallelTime;
    // Counters are summed over successful regions only. parallelTime is the largest of the merged
    // run's and every region's, whether or not that region succeeded.
    for (const BrelmDelaunayResult& r : regional) {
        if (r.success) {
            result.counterA += r.counterA;
            result.counterB += r.counterB;
        }
        parallel = std::max(parallel, r.parallelTime);
    }
    result.parallelTime = parallel;
}
