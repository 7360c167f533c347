// Triangulation of a face's samples in its parameter plane through the engine's Delaunay
// triangulator, keeping the boundary segments where they can be kept, and the copy of a
// seam-cut face mesh whose two seam rows are welded back together.

#include "BrelmFaceSampleSet.h"
#include "BrelmPointGrid2D.h"
#include "BrelmWeldGrid.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmOptimizedDelaunayTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace brelm_internal {

namespace {

// The triangulator's quality-measure selector for each of the mesh's quality metrics.
int32_t triangulatorQualityMetric(int32_t metric)
{
    static const int32_t map[8] = {1, 0, 2, 4, 0, 1, 1, 0};
    return metric >= 0 && metric < 8 ? map[metric] : 4;
}

BrelmDelaunayConfig triangulatorConfig(const BrelmMeshParameters& p)
{
    BrelmDelaunayConfig c;
    if (p.surfaceAlgorithm == 1)
        c.algorithm = BOWYER_WATSON;
    c.qualityMetric = triangulatorQualityMetric(p.qualityMetric);
    c.enableParallel = p.enableParallel;
    if (!p.enableParallel)
        c.numThreads = 0;
    else if (p.numThreads > 0)
        c.numThreads = p.numThreads;
    c.enableGPU = p.enableGpu;
    if (p.minAngle > 0.0)
        c.minAngle = p.minAngle;
    if (p.qualityTarget > 0.0) {
        const double threshold = std::min(p.qualityTarget, 0.999999);
        c.qualityThreshold = threshold;
        c.maxAspectRatio = std::max(1.0, 1.0 / std::max(0.001, threshold));
    }
    if (p.maxAspectRatio > c.maxAspectRatio)
        c.maxAspectRatio = p.maxAspectRatio;
    if (p.tolerance > 0.0)
        c.tolerance = p.tolerance;
    c.enableQualityOptimization = p.optimizeQuality;
    // Every triangle must name an unmoved sample: the samples are the mesh's nodes.
    c.enableNodeMovement = false;
    return c;
}

// True when every constraint appears in the triangulation, as one triangle side or as a
// chain of sides through points the triangulator placed on it.
bool constraintsKept(const BrelmDelaunayResult& r, const std::vector<BrelmEdge>& constraints,
                     std::vector<BrelmEdge>* sides = nullptr)
{
    if (constraints.empty())
        return true;
    std::unordered_map<int, std::vector<int>> around;
    for (const BrelmTriangle& t : r.triangles) {
        if (!t.isValid)
            continue;
        for (int k = 0; k < 3; ++k) {
            around[t.vertices[static_cast<std::size_t>(k)]].push_back(t.vertices[static_cast<std::size_t>((k + 1) % 3)]);
            around[t.vertices[static_cast<std::size_t>((k + 1) % 3)]].push_back(t.vertices[static_cast<std::size_t>(k)]);
        }
    }
    const std::size_t n = r.points.size();
    auto valid = [n](int i) { return i >= 0 && static_cast<std::size_t>(i) < n; };
    for (const BrelmEdge& e : constraints) {
        if (e.start < 0 || e.end < 0 || e.start == e.end)
            continue;
        if (!valid(e.start) || !valid(e.end))
            return false;
        const BrelmPoint2D& a = r.points[static_cast<std::size_t>(e.start)];
        const BrelmPoint2D& b = r.points[static_cast<std::size_t>(e.end)];
        const double dx = b.getX() - a.getX(), dy = b.getY() - a.getY();
        const double ll = dx * dx + dy * dy;
        int at = e.start;
        double reached = 0.0;
        bool arrived = false;
        for (std::size_t step = 0; step <= n && !arrived; ++step) {
            const auto it = around.find(at);
            if (it == around.end())
                break;
            int next = -1;
            double nextT = 2.0;
            for (int c : it->second) {
                if (c == e.end) {
                    arrived = true;
                    break;
                }
                if (!valid(c) || !(ll > 0.0))
                    continue;
                const BrelmPoint2D& q = r.points[static_cast<std::size_t>(c)];
                const double qx = q.getX() - a.getX(), qy = q.getY() - a.getY();
                const double t = (qx * dx + qy * dy) / ll;
                const double off = std::fabs(qx * dy - qy * dx) / ll;
                if (off <= 1e-9 && t > reached && t < 1.0 && t < nextT) {
                    next = c;
                    nextT = t;
                }
            }
            if (arrived || next < 0)
                break;
            if (sides != nullptr)
                sides->emplace_back(at, next);
            at = next;
            reached = nextT;
        }
        if (!arrived)
            return false;
        if (sides != nullptr)
            sides->emplace_back(at, e.end);
    }
    return true;
}

// How much longer on the surface a step in v is than the same step in u, over the face's
// samples. A cone's or a torus' angle parameter runs at the speed of its radius and the other
// at about one: Delaunay triangles made in the bare parameter plane are then long and thin on
// the surface, and, flat across its bend, far larger than the piece of surface they stand for.
double parameterSpeedRatio(const BrelmMeshGeomFaceInterface& face, const FaceSampleSet& s)
{
    double su = 0.0, sv = 0.0;
    const std::size_t stride = std::max<std::size_t>(1, s.uv.size() / 256);
    for (std::size_t i = 0; i < s.uv.size(); i += stride) {
        BrelmVector3D du, dv;
        face.evaluate(s.uv[i].getX(), s.uv[i].getY(), nullptr, &du, &dv, nullptr, nullptr, nullptr);
        const double a = du.magnitude(), b = dv.magnitude();
        if (std::isfinite(a) && std::isfinite(b)) {
            su += a;
            sv += b;
        }
    }
    if (!(su > 0.0) || !(sv > 0.0))
        return 1.0;
    return std::min(std::max(sv / su, 1e-6), 1e6);
}

// The parameter plane stretched along v by `ratio`, which keeps straight segments straight
// and insides inside.
std::vector<BrelmPoint2D> stretchedPlane(const std::vector<BrelmPoint2D>& uv, double ratio)
{
    std::vector<BrelmPoint2D> stretched;
    stretched.reserve(uv.size());
    for (const BrelmPoint2D& p : uv)
        stretched.emplace_back(p.getX(), p.getY() * ratio);
    return stretched;
}

// The triangulator's tolerance for the boundary segments in the stretched plane. The
// triangulator takes points within ten times its tolerance (its coincidence distance) as
// one, or as lying on a segment, drops constraints no longer than that, and splits no
// segment shorter than 1024 times that distance when a point encroaches on it. The
// parameters' tolerance is a distance in space (0.1 by default) and may exceed whole
// boundary segments in the parameter plane (each rim segment of a unit disc): they then went
// unconstrained. A hundredth of the shortest segment keeps the coincidence distance at a
// tenth of every segment, while segments up to about a hundred times the shortest are never
// split: a point the triangulator adds on the boundary is a node the neighbouring faces'
// meshes of that edge lack.
double boundaryTolerance(const BrelmMeshParameters& parameters, const std::vector<BrelmPoint2D>& stretched,
                         const std::vector<BrelmEdge>& constraints)
{
    double tolerance = triangulatorConfig(parameters).tolerance;
    double shortest = std::numeric_limits<double>::infinity();
    for (const BrelmEdge& e : constraints)
        if (e.start >= 0 && e.end >= 0 && e.start != e.end && static_cast<std::size_t>(e.start) < stretched.size() &&
            static_cast<std::size_t>(e.end) < stretched.size())
            shortest = std::min(shortest, stretched[static_cast<std::size_t>(e.start)].distanceTo(
                                              stretched[static_cast<std::size_t>(e.end)]));
    if (std::isfinite(shortest) && shortest > 0.0)
        tolerance = std::min(tolerance, 0.01 * shortest);
    return tolerance;
}

// Constrained triangulation in the parameter plane stretched along v by `ratio`; the
// result's points are the unstretched ones.
BrelmDelaunayResult constrainedInStretchedPlane(const BrelmMeshParameters& parameters,
                                                const std::vector<BrelmPoint2D>& uv,
                                                const std::vector<BrelmEdge>& constraints, double ratio)
{
    const std::vector<BrelmPoint2D> stretched = stretchedPlane(uv, ratio);
    BrelmDelaunayConfig config = triangulatorConfig(parameters);
    config.tolerance = boundaryTolerance(parameters, stretched, constraints);
    BrelmOptimizedDelaunayTriangulator triangulator(config);
    BrelmDelaunayResult result = triangulator.constrainedTriangulate2D(stretched, constraints);
    for (std::size_t i = 0; i < result.points.size(); ++i)
        result.points[i] = i < uv.size() ? uv[i] : BrelmPoint2D(result.points[i].getX(), result.points[i].getY() / ratio);
    return result;
}

// Points the triangulator added (on constraint segments) join the samples.
void adoptAddedPoints(const BrelmMeshGeomFaceInterface& face, const BrelmDelaunayResult& r, FaceSampleSet& s)
{
    for (std::size_t i = s.uv.size(); i < r.points.size(); ++i) {
        const BrelmPoint2D& uv = r.points[i];
        s.uv.push_back(uv);
        s.points.push_back(face.evaluatePosition(uv.getX(), uv.getY()));
        SurfaceSampleInfo info;
        info.onBoundary = true;
        s.info.push_back(info);
    }
}

// Drops the inside samples that would change the boundary in the triangulator (in the
// plane stretched by `ratio`): those in the closed circle over a boundary segment, which the
// triangulator splits where such a point encroaches on it, and those within its coincidence
// distance of a segment, which it takes as points of the segment. Either way the boundary
// would gain nodes the neighbouring faces' meshes of that edge lack. An inside sample that
// close to the boundary stands where the boundary samples alone make good triangles.
void dropSamplesEncroachingOnBoundary(const BrelmMeshParameters& parameters, FaceSampleSet& s, double ratio)
{
    const std::vector<BrelmPoint2D> stretched = stretchedPlane(s.uv, ratio);
    const double near = 10.0 * boundaryTolerance(parameters, stretched, s.constraints);
    const PointGrid2D grid(stretched);
    std::vector<char> drop(s.uv.size(), 0);
    bool any = false;
    for (const BrelmEdge& e : s.constraints) {
        if (e.start < 0 || e.end < 0 || e.start == e.end || static_cast<std::size_t>(e.start) >= s.uv.size() ||
            static_cast<std::size_t>(e.end) >= s.uv.size())
            continue;
        const BrelmPoint2D& a = stretched[static_cast<std::size_t>(e.start)];
        const BrelmPoint2D& b = stretched[static_cast<std::size_t>(e.end)];
        const double dx = b.getX() - a.getX(), dy = b.getY() - a.getY();
        const double ll = dx * dx + dy * dy;
        const double r = 0.5 * std::sqrt(ll) + near;
        const double mx = 0.5 * (a.getX() + b.getX()), my = 0.5 * (a.getY() + b.getY());
        grid.forEachInBox(mx - r, my - r, mx + r, my + r, [&](int k) {
            const std::size_t i = static_cast<std::size_t>(k);
            if (s.info[i].onBoundary || drop[i])
                return;
            const BrelmPoint2D& q = stretched[i];
            const double ax = a.getX() - q.getX(), ay = a.getY() - q.getY();
            const double bx = b.getX() - q.getX(), by = b.getY() - q.getY();
            // The angle a-q-b is at least a right angle, or q is near the segment.
            const double t = ll > 0.0 ? std::min(1.0, std::max(0.0, -(ax * dx + ay * dy) / ll)) : 0.0;
            const double ox = ax + t * dx, oy = ay + t * dy;
            if (ax * bx + ay * by <= 0.0 || ox * ox + oy * oy <= near * near) {
                drop[i] = 1;
                any = true;
            }
        });
    }
    if (!any)
        return;
    std::vector<int> oldToNew(s.uv.size(), -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.uv.size(); ++i) {
        if (drop[i])
            continue;
        oldToNew[i] = static_cast<int>(kept);
        s.uv[kept] = s.uv[i];
        s.points[kept] = s.points[i];
        s.info[kept] = s.info[i];
        ++kept;
    }
    s.uv.resize(kept);
    s.points.resize(kept);
    s.info.resize(kept);
    renumberConstraints(s.constraints, oldToNew, kept);
}

} // namespace

BrelmDelaunayResult triangulateFaceSamples(const BrelmMeshParameters& parameters,
                                           const BrelmMeshGeomFaceInterface& face, FaceSampleSet& s,
                                           bool& forcedConstrained)
{
    BrelmOptimizedDelaunayTriangulator triangulator(triangulatorConfig(parameters));
    forcedConstrained = s.seamMode && !s.constraints.empty();
    // A face with boundary loops is always triangulated with them: without, triangles cross
    // the trim, and those kept by their centre both spill past it and leave it unmatched.
    if (s.constraints.empty())
        return triangulator.triangulate2D(s.uv);

    const double ratio = parameterSpeedRatio(face, s);
    dropSamplesEncroachingOnBoundary(parameters, s, ratio);
    BrelmDelaunayResult result = constrainedInStretchedPlane(parameters, s.uv, s.constraints, ratio);
    if (!result.success || result.triangles.empty())
        return result;
    if (!constraintsKept(result, s.constraints)) {
        // Once more on the boundary alone, where nothing inside can stand in a segment's way.
        FaceSampleSet boundary;
        boundary.constraints = s.constraints;
        std::vector<int> oldToNew(s.uv.size(), -1);
        for (std::size_t i = 0; i < s.uv.size(); ++i) {
            if (!s.info[i].onBoundary)
                continue;
            oldToNew[i] = static_cast<int>(boundary.uv.size());
            boundary.uv.push_back(s.uv[i]);
            boundary.points.push_back(s.points[i]);
            boundary.info.push_back(s.info[i]);
        }
        renumberConstraints(boundary.constraints, oldToNew, boundary.uv.size());
        if (boundary.uv.size() > 2 && !boundary.constraints.empty()) {
            BrelmDelaunayResult retry =
                constrainedInStretchedPlane(parameters, boundary.uv, boundary.constraints, ratio);
            if (retry.success && !retry.triangles.empty() && constraintsKept(retry, boundary.constraints)) {
                s.uv.swap(boundary.uv);
                s.points.swap(boundary.points);
                s.info.swap(boundary.info);
                s.constraints.swap(boundary.constraints);
                result = std::move(retry);
            }
        }
        // A mesh without its whole boundary cannot meet its neighbours: the face fails.
        if (!constraintsKept(result, s.constraints)) {
            BrelmDelaunayResult refused;
            refused.errorMessage = "the face's boundary could not be kept in its parameter plane (" +
                                   std::to_string(s.constraints.size()) + " boundary segments)";
            return refused;
        }
    }
    adoptAddedPoints(face, result, s);
    // Where the triangulator put points on a boundary segment, its pieces are the sides that
    // bound the face.
    std::vector<BrelmEdge> sides;
    if (constraintsKept(result, s.constraints, &sides)) {
        for (BrelmEdge& e : sides)
            e.isConstrained = true;
        s.constraints.swap(sides);
    }
    return result;
}

std::unique_ptr<BrelmMesh> weldCoincidentNodes(const BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return nullptr;
    if (mesh->getNodeCount() == 0)
        return std::make_unique<BrelmMesh>();
    WeldOptions options;
    options.distance = std::max(weldDistance(parameters, {mesh}), 1e-12);
    options.alwaysWeld = true;
    options.numberNodes = true;
    options.dropCollapsedElements = true;
    return std::unique_ptr<BrelmMesh>(weldMeshes({mesh}, options));
}

} // namespace brelm_internal
