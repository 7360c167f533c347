// Three-dimensional Delaunay tetrahedralisation and its element helpers.

#include "BrelmOptimizedDelaunayTriangulator.h"
#include "BrelmDelaunayKernel.h"
#include "BrelmMathUtils.h"
#include "BrelmRobustPredicates.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace {

// Corner positions of the four faces of a tetrahedron.
const int kFaceTable[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}};

} // namespace

BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::tetrahedralize3D(const std::vector<BrelmPoint3D>& points)
{
    if (points.size() < 4) {
        BrelmDelaunayResult refused;
        refused.errorMessage = "至少需要4个点进行四面体剖分";
        return refused;
    }
    // Timing uses the steady clock, so wall-clock adjustments cannot skew it. Nanoseconds divided
    // by 1e9 give seconds, for example 2,500,000 ns becomes 0.0025 s. Only the Bowyer-Watson call
    // is timed.
    const auto started = std::chrono::steady_clock::now();
    BrelmDelaunayResult result = bowyerWatsonTetrahedralize3D(points);
    const auto finished = std::chrono::steady_clock::now();
    result.computationTime =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(finished - started).count()) / 1e9;
    // Statistics are updated for every result that reaches this point, including ones where
    // bowyerWatsonTetrahedralize3D caught an exception. The early refusal above skips both the
    // timing and this update.
    updateStatistics3D(points.size(), result);
    return result;
}

BrelmDelaunayResult BrelmOptimizedDelaunayTriangulator::bowyerWatsonTetrahedralize3D(
    const std::vector<BrelmPoint3D>& points)
{
    BrelmDelaunayResult result;
    // points3D holds only the caller's points, without the four super-tetrahedron corners, so
    // every tetrahedron index in the result refers to the input list.
    result.points3D = points;
    if (points.size() < 4) {
        result.errorMessage = "At least four points are required for 3D Delaunay tetrahedralization";
        return result;
    }
    try {
        // The working copy gets four enclosing corners appended at indices n to n+3 and is kept in
        // m_points3D. The returned super tetrahedron is discarded. The kernel below is given only
        // the first n points.
        std::vector<BrelmPoint3D> working = points;
        createSuperTetrahedron3D(working);
        m_points3D = std::move(working);

        const int n = static_cast<int>(points.size());
        // Coordinates are interleaved, so point i occupies slots 3i, 3i+1 and 3i+2.
        std::vector<double> coords(3 * points.size());
        for (int i = 0; i < n; ++i) {
            coords[3 * i] = points[i].getX();
            coords[3 * i + 1] = points[i].getY();
            coords[3 * i + 2] = points[i].getZ();
        }
        // Only the flattened copy is passed here. The quality figures below are computed from the
        // caller's own coordinates.
        brelm_internal::predicates::scaleIntoExactRange(coords);
        brelm_internal::DelaunayKernel3D kernel;
        kernel.triangulate(coords.data(), n);
        // Assigning a fresh vector releases the coordinate buffer before the tetrahedra are built.
        // clear() would keep the capacity.
        coords = std::vector<double>();
        std::vector<BrelmTetrahedron> tetrahedra;
        // Reserving the finite cell count lets the emplace loop below run without reallocating.
        tetrahedra.reserve(static_cast<size_t>(kernel.finiteCellCount()));
        // Each finite cell hands over four vertex indices into the input point list.
        kernel.forEachFiniteCell([&tetrahedra](const int* v) { tetrahedra.emplace_back(v[0], v[1], v[2], v[3]); });

        // These are starting values. computeOverallQuality3D writes back its own 1 and 0 when it
        // scores no tetrahedron, so an empty mesh reports min 1, max 0 and mean 0.
        double minimum = 1.0, maximum = 0.0;
        const double mean = computeOverallQuality3D(tetrahedra, points, &minimum, &maximum);
        result.qualityScore = mean;
        result.averageQuality = mean;
        result.minQuality = minimum;
        result.maxQuality = maximum;
        result.tetrahedra = std::move(tetrahedra);
        result.success = true;
    } catch (const std::exception& e) {
        result.success = false;
        result.tetrahedra.clear();
        result.errorMessage = std::string("3D Bowyer-Watson算法失败: ") + e.what();
    }
    return result;
}

BrelmTetrahedron BrelmOptimizedDelaunayTriangulator::createSuperTetrahedron3D(std::vector<BrelmPoint3D>& points) const
{
    // base is the list size before appending, so the returned tetrahedron indexes exactly the four
    // new corners.
    const int32_t base = static_cast<int32_t>(points.size());
    double cx = 0.0, cy = 0.0, cz = 0.0, s = 1.0;
    // An empty list keeps centre (0,0,0) and s = 1.
    if (!points.empty()) {
        double lo[3] = {points[0].getX(), points[0].getY(), points[0].getZ()};
        double hi[3] = {lo[0], lo[1], lo[2]};
        for (const BrelmPoint3D& p : points) {
            const double v[3] = {p.getX(), p.getY(), p.getZ()};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
        cx = 0.5 * (lo[0] + hi[0]);
        cy = 0.5 * (lo[1] + hi[1]);
        cz = 0.5 * (lo[2] + hi[2]);
        const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
        // s is ten times the largest box side, or 10 when all points coincide within tolerance.
        // For a box of side 2 this gives s = 20.
        s = extent > BrelmMathUtils::DEFAULT_TOLERANCE() ? 10.0 * extent : 10.0;
    }
    // These four are alternate corners of the cube centre ± s, forming a regular tetrahedron whose
    // inscribed sphere has radius s/√3. The input box reaches at most √3·s/20 from the centre, so
    // every input point lies inside.
    points.emplace_back(cx - s, cy - s, cz - s);
    points.emplace_back(cx + s, cy - s, cz + s);
    points.emplace_back(cx - s, cy + s, cz + s);
    points.emplace_back(cx + s, cy + s, cz - s);
    return BrelmTetrahedron(base, base + 1, base + 2, base + 3);
}

bool BrelmOptimizedDelaunayTriangulator::isPointInCircumsphere(const BrelmPoint3D& point,
                                                               const BrelmTetrahedron& tetrahedron,
                                                               const std::vector<BrelmPoint3D>& points) const
{
    // Any out-of-range index answers false rather than reading past the list.
    const int32_t size = static_cast<int32_t>(points.size());
    for (const int32_t v : tetrahedron.vertices) {
        if (v < 0 || v >= size)
            return false;
    }
    const double* a = points[tetrahedron.vertices[0]].data();
    const double* b = points[tetrahedron.vertices[1]].data();
    const double* c = points[tetrahedron.vertices[2]].data();
    const double* d = points[tetrahedron.vertices[3]].data();
    const double o = brelm_internal::predicates::orient3d(a, b, c, d);
    // A flat tetrahedron has no circumsphere, so it answers false.
    if (o == 0.0)
        return false;
    const double s = brelm_internal::predicates::insphere(a, b, c, d, point.data());
    // Multiplying by the orientation sign makes the answer independent of vertex order. A point
    // exactly on the sphere (s == 0) counts as outside.
    return (o > 0.0 && s > 0.0) || (o < 0.0 && s < 0.0);
}

bool BrelmOptimizedDelaunayTriangulator::isValidTetrahedron(const BrelmTetrahedron& tetrahedron,
                                                            const std::vector<BrelmPoint3D>& points) const
{
    const int32_t size = static_cast<int32_t>(points.size());
    const auto& v = tetrahedron.vertices;
    // The tetrahedron needs four in-range indices with no two equal.
    for (int i = 0; i < 4; ++i) {
        if (v[i] < 0 || v[i] >= size)
            return false;
        for (int j = i + 1; j < 4; ++j) {
            if (v[i] == v[j])
                return false;
        }
    }
    // A zero orientation means the four points are coplanar, which is rejected.
    return brelm_internal::predicates::orient3d(points[v[0]].data(), points[v[1]].data(), points[v[2]].data(),
                                                points[v[3]].data()) != 0.0;
}

void BrelmOptimizedDelaunayTriangulator::addTetrahedronFaces(const BrelmTetrahedron& tetrahedron,
                                                             std::vector<BrelmTriangleFace>& faces) const
{
    // Each row leaves out one corner. Across the four rows every edge is traversed once in each
    // direction, so all faces share one winding. Faces are appended without checking for
    // duplicates, with owner -1.
    for (const auto& f : kFaceTable) {
        BrelmTriangleFace face;
        face.vertices = {{tetrahedron.vertices[f[0]], tetrahedron.vertices[f[1]], tetrahedron.vertices[f[2]]}};
        face.owner = -1;
        faces.push_back(face);
    }
}

bool BrelmOptimizedDelaunayTriangulator::isValidFace(const BrelmTriangleFace& face,
                                                     const std::vector<BrelmTriangleFace>& faces) const
{
    // The comparison ignores vertex order: (3,1,2) and (1,2,3) match.
    auto sorted = face.vertices;
    std::sort(sorted.begin(), sorted.end());
    int matches = 0;
    for (const BrelmTriangleFace& other : faces) {
        auto o = other.vertices;
        std::sort(o.begin(), o.end());
        if (o == sorted)
            ++matches;
    }
    // The face must occur exactly once. A face shared by two tetrahedra appears twice and fails,
    // and a face missing from the list gives 0 matches and also fails.
    return matches == 1;
}

void BrelmOptimizedDelaunayTriangulator::removeSuperTetrahedronElements(std::vector<BrelmTetrahedron>& tetrahedra,
                                                                        const BrelmTetrahedron& superTetrahedron) const
{
    // A tetrahedron is removed if it shares any index with the super tetrahedron. Erase-remove
    // keeps the survivors in their original order.
    tetrahedra.erase(std::remove_if(tetrahedra.begin(), tetrahedra.end(),
                                    [&](const BrelmTetrahedron& t) {
                                        for (const int32_t v : t.vertices) {
                                            for (const int32_t s : superTetrahedron.vertices) {
                                                if (v == s)
                                                    return true;
                                            }
                                        }
                                        return false;
                                    }),
                     tetrahedra.end());
}

// Scale-free: 12 (3V)^(2/3) / S with S the sum of the squared edge lengths, 1 for the
// regular tetrahedron.
double BrelmOptimizedDelaunayTriangulator::computeOverallQuality3D(const std::vector<BrelmTetrahedron>& tetrahedra,
                                                                   const std::vector<BrelmPoint3D>& points,
                                                                   double* minimum, double* maximum) const
{
    // With a unit-edge regular tetrahedron, V ≈ 0.11785, so 3V ≈ 0.35355 and its 2/3 power is 0.5.
    // Then 12·0.5/6 = 1.
    const int32_t size = static_cast<int32_t>(points.size());
    double sum = 0.0, lo = 1.0, hi = 0.0;
    size_t counted = 0;
    for (const BrelmTetrahedron& t : tetrahedra) {
        bool inRange = true;
        for (const int32_t v : t.vertices)
            inRange = inRange && v >= 0 && v < size;
        if (!inRange)
            continue;
        const BrelmPoint3D& p0 = points[t.vertices[0]];
        const BrelmPoint3D& p1 = points[t.vertices[1]];
        const BrelmPoint3D& p2 = points[t.vertices[2]];
        const BrelmPoint3D& p3 = points[t.vertices[3]];
        // The orientation value divided by 6, in absolute value, is taken as the volume, so vertex
        // order does not matter.
        const double volume = std::fabs(BrelmMathUtils::orient3D(p0, p1, p2, p3)) / 6.0;
        const double squares = p0.distanceSquaredTo(p1) + p0.distanceSquaredTo(p2) + p0.distanceSquaredTo(p3) +
                               p1.distanceSquaredTo(p2) + p1.distanceSquaredTo(p3) + p2.distanceSquaredTo(p3);
        // The negated tests also reject NaN. Flat or degenerate tetrahedra are skipped, so they
        // affect neither the mean nor the minimum.
        if (!(volume > 0.0) || !(squares > 0.0))
            continue;
        // cbrt(9V²) equals (3V)^(2/3). The clamp to [0, 1] absorbs rounding around the regular
        // case.
        const double q = std::min(1.0, std::max(0.0, 12.0 * std::cbrt(9.0 * volume * volume) / squares));
        sum += q;
        lo = std::min(lo, q);
        hi = std::max(hi, q);
        ++counted;
    }
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    // The mean is taken over scored tetrahedra only, and is 0 when none were scored.
    return counted ? sum / static_cast<double>(counted) : 0.0;
}
