// Curve and point operands: curves clipped by closed surfaces and met with surfaces, point
// sets filtered against references, and curves combined with curves. Results hold nodes
// and two-node edges only; equal positions share one node through a quantised map.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmBooleanSurfaceIndex.h"
#include "BrelmMesh.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

using namespace brelm_boolean;

namespace {

// The two endpoint positions of one curve edge.
struct Segment {
    BrelmPoint3D a;
    BrelmPoint3D b;
};

// The edges of a curve whose two nodes resolve, in storage order.
std::vector<Segment> curveSegments(const BrelmMesh& curve)
{
    // Elements are ignored; edges that are null or reference a missing node are skipped.
    std::vector<Segment> out;
    out.reserve(curve.getEdges().size());
    for (const BrelmMeshEdge* edge : curve.getEdges()) {
        if (!edge)
            continue;
        const BrelmMeshNode* a = curve.getNode(edge->getNode1Id());
        const BrelmMeshNode* b = curve.getNode(edge->getNode2Id());
        if (a && b)
            out.push_back({a->getPosition(), b->getPosition()});
    }
    return out;
}

// Writes pieces into one result: nodes through the quantised map, edges once per node pair.
class CurveWriter {
public:
    // expected is passed through to the node map; the writer adds nodes and edges to mesh, and
    // mesh must outlive the writer.
    CurveWriter(BrelmMesh& mesh, double tol, std::size_t expected = 0)
        : m_mesh(mesh), m_tol(tol), m_nodes(mesh, tol, expected)
    {
    }
    int node(const BrelmPoint3D& p) { return m_nodes.getOrCreate(p); }
    // Self-loops are never written, and m_keys lets each node pair's key add an edge only once,
    // built from the key's first and second ids.
    void edge(int a, int b)
    {
        if (a == b)
            return;
        const auto key = sideKey(a, b);
        if (m_keys.insert(key).second)
            m_mesh.addEdge(new BrelmMeshEdge(key.first, key.second));
    }
    // A piece shorter than the tolerance leaves the node of its start alone.
    void piece(const BrelmPoint3D& p0, const BrelmPoint3D& p1)
    {
        if (p0.distanceTo(p1) <= m_tol) {
            node(p0);
            return;
        }
        const int a = node(p0);
        const int b = node(p1);
        edge(a, b);
    }

private:
    BrelmMesh& m_mesh;
    double m_tol;
    QuantizedNodeMap m_nodes;
    // Keys of edges already written by this writer.
    std::set<std::pair<int, int>> m_keys;
};

// Sorted, with values closer than `gap` to the last kept one dropped.
void sortAndThin(std::vector<double>& values, double gap)
{
    // Each value is compared with the last value kept, not with its neighbour, so a run of close
    // values collapses onto the first. With gap 1e-9, {0, 1, 0.5, 0.5+1e-10} becomes {0, 0.5, 1}.
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    kept.reserve(values.size());
    for (double v : values)
        if (kept.empty() || std::fabs(v - kept.back()) > gap)
            kept.push_back(v);
    values.swap(kept);
}

// Projection parameter of h on the line a + t*d, clamped to [0,1]; a near-zero d gives 0. With a
// at the origin, d=(2,0,0) and h=(1.5,1,0), the result is 3/4 = 0.75.
double parameterOf(const BrelmPoint3D& h, const BrelmPoint3D& a, const BrelmVector3D& d)
{
    const double l = d.dot(d);
    return l > 1e-20 ? std::clamp(BrelmVector3D(a, h).dot(d) / l, 0.0, 1.0) : 0.0;
}

double cross2(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// The parameter interval of a-b covered by the triangle p0 p1 p2 of the same plane.
bool coplanarSegmentTriangleOverlap(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& p0,
                                    const BrelmPoint3D& p1, const BrelmPoint3D& p2, double eps, double& start,
                                    double& end)
{
    // A triangle whose normal is within eps of zero yields no overlap.
    const BrelmVector3D n = BrelmVector3D(p0, p1).cross(BrelmVector3D(p0, p2));
    if (n.magnitude() <= eps)
        return false;
    // A 2D frame in the triangle's plane: u along p0-p1 and w perpendicular to it. a and b are
    // projected into it, so the caller must have checked that they lie in the plane.
    const BrelmVector3D u = BrelmVector3D(p0, p1).normalize();
    const BrelmVector3D w = n.normalize().cross(u).normalize();
    auto map = [&](const BrelmPoint3D& q) {
        const BrelmVector3D v(p0, q);
        return std::make_pair(v.dot(u), v.dot(w));
    };
    const auto A = map(a), B = map(b);
    const std::pair<double, double> T[3] = {map(p0), map(p1), map(p2)};
    const double dx = B.first - A.first, dy = B.second - A.second;
    // A point is inside unless it is clearly on both sides of some pair of edges, which accepts
    // either winding and counts points on edges as inside.
    auto inside = [&](double x, double y) {
        bool below = false, above = false;
        for (int k = 0; k < 3; ++k) {
            const auto& s = T[k];
            const auto& e = T[(k + 1) % 3];
            const double f = cross2(e.first - s.first, e.second - s.second, x - s.first, y - s.second);
            below = below || f < -eps;
            above = above || f > eps;
        }
        return !(below && above);
    };
    std::vector<double> candidates;
    // Candidate parameters are clamped to [0,1], and values within eps of one already held are
    // skipped.
    auto add = [&](double t) {
        t = std::clamp(t, 0.0, 1.0);
        for (double c : candidates)
            if (std::fabs(c - t) <= eps)
                return;
        candidates.push_back(t);
    };
    if (inside(A.first, A.second))
        add(0.0);
    if (inside(B.first, B.second))
        add(1.0);
    const double dd = dx * dx + dy * dy;
    for (int k = 0; k < 3; ++k) {
        const auto& e0 = T[k];
        const auto& e1 = T[(k + 1) % 3];
        const double ex = e1.first - e0.first, ey = e1.second - e0.second;
        const double den = cross2(dx, dy, ex, ey);
        // A proper crossing of an edge adds its parameter along a-b, and that edge needs no
        // collinear test.
        if (std::fabs(den) > eps) {
            const double wx = e0.first - A.first, wy = e0.second - A.second;
            const double s = cross2(wx, wy, ex, ey) / den;
            const double t = cross2(wx, wy, dx, dy) / den;
            if (s >= -eps && s <= 1.0 + eps && t >= -eps && t <= 1.0 + eps) {
                add(s);
                continue;
            }
        }
        // An edge lying on the line of a-b adds both ends of its overlap with [0,1]. With A=(0,0),
        // B=(4,0) and an edge from (1,0) to (3,0), dd=16, tA=0.25 and tB=0.75.
        if (dd > eps * eps &&
            std::fabs(cross2(e0.first - A.first, e0.second - A.second, dx, dy)) <= eps &&
            std::fabs(cross2(e1.first - A.first, e1.second - A.second, dx, dy)) <= eps) {
            const double tA = ((e0.first - A.first) * dx + (e0.second - A.second) * dy) / dd;
            const double tB = ((e1.first - A.first) * dx + (e1.second - A.second) * dy) / dd;
            const double lo = std::max(std::min(tA, tB), 0.0);
            const double hi = std::min(std::max(tA, tB), 1.0);
            if (hi >= -eps && lo <= 1.0 + eps) {
                add(lo);
                add(hi);
            }
        }
    }
    if (candidates.size() < 2)
        return false;
    std::sort(candidates.begin(), candidates.end());
    // Consecutive candidates whose midpoint is inside are covered. start is taken from the first
    // covered interval and end from the last, so one interval spans them all.
    bool found = false;
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
        const double t0 = candidates[i], t1 = candidates[i + 1];
        if (t1 - t0 <= eps)
            continue;
        const double m = 0.5 * (t0 + t1);
        if (!inside(A.first + m * dx, A.second + m * dy))
            continue;
        if (!found) {
            start = t0;
            end = t1;
            found = true;
        } else {
            end = std::max(end, t1);
        }
    }
    return found && end - start > eps;
}

} // namespace

// The returned mesh is never null; null operands give an empty mesh.
BrelmMesh* BrelmMeshBooleanEngine::clipCurveMeshAgainstClosedSurface(const BrelmMesh* curve, const BrelmMesh* surface,
                                                                     bool keepInside) const
{
    auto* result = new BrelmMesh();
    if (!curve || !surface)
        return result;
    const double tol = std::max(m_tolerance, 1e-8);
    // The prepared surface gets m_tolerance itself, while the writer and the inside test use the
    // floored tol.
    const PreparedSurface prepared(surface, m_tolerance);
    const std::vector<TrianglePoints>& triangles = prepared.triangles();
    CurveWriter writer(*result, tol);
    for (const Segment& s : curveSegments(*curve)) {
        const BrelmVector3D d(s.a, s.b);
        // The edge ends stay as parameters, so every edge is cut at its ends and at each surface
        // hit.
        std::vector<double> params = {0.0, 1.0};
        for (int i : prepared.segmentCandidates(s.a, s.b)) {
            BrelmPoint3D hit;
            // Each hit becomes a clamped parameter along the edge; hits within 1e-9 of each other
            // merge below.
            if (edgeTriangleIntersection(s.a, s.b, triangles[i][0], triangles[i][1], triangles[i][2], hit))
                params.push_back(parameterOf(hit, s.a, d));
        }
        sortAndThin(params, 1e-9);
        bool retained = false;
        for (std::size_t k = 0; k + 1 < params.size(); ++k) {
            const double t0 = params[k], t1 = params[k + 1];
            if (t1 - t0 <= 1e-9)
                continue;
            // The midpoint classifies each span, since spans between hits do not cross the
            // surface.
            const BrelmPoint3D m = s.a + d * (0.5 * (t0 + t1));
            const bool in = prepared.isInsideByRayVote(m, tol);
            const bool near = prepared.isNear(m);
            // Points near the surface count as inside, so spans lying on the surface are kept for
            // keepInside and dropped otherwise.
            if (keepInside ? !(in || near) : (in || near))
                continue;
            retained = true;
            writer.piece(s.a + d * t0, s.a + d * t1);
        }
        // An edge that only touches the surface leaves its touching points to an intersection.
        if (!retained && keepInside)
            for (double t : params) {
                const BrelmPoint3D p = s.a + d * t;
                // Only ends or hits near the surface become isolated nodes.
                if (prepared.isNear(p))
                    writer.node(p);
            }
    }
    finalizeResultMesh(result);
    return result;
}

// Crossing points become nodes. Edge spans lying in a triangle's plane and overlapping it become
// edges.
BrelmMesh* BrelmMeshBooleanEngine::buildCurveSurfaceIntersectionPointMesh(const BrelmMesh* curve,
                                                                          const BrelmMesh* surface) const
{
    auto* result = new BrelmMesh();
    if (!curve || !surface)
        return result;
    const double tol = std::max(m_tolerance, 1e-8);
    const PreparedSurface prepared(surface, m_tolerance);
    const std::vector<TrianglePoints>& triangles = prepared.triangles();
    QuantizedNodeMap nodes(*result, tol);
    for (const Segment& s : curveSegments(*curve)) {
        const BrelmVector3D d(s.a, s.b);
        std::vector<std::pair<double, double>> intervals;
        for (int i : prepared.segmentCandidates(s.a, s.b)) {
            const TrianglePoints& t = triangles[i];
            const BrelmVector3D n = BrelmVector3D(t[0], t[1]).cross(BrelmVector3D(t[0], t[2]));
            // Degenerate triangles skip the coplanar test but are still tried for a crossing
            // below.
            if (n.magnitude() > tol) {
                const BrelmVector3D u = n.normalize();
                double start = 0.0, end = 0.0;
                // Both edge ends must lie within tol of the triangle's plane before the overlap in
                // that plane is measured.
                if (std::fabs(BrelmVector3D(t[0], s.a).dot(u)) <= tol &&
                    std::fabs(BrelmVector3D(t[0], s.b).dot(u)) <= tol &&
                    coplanarSegmentTriangleOverlap(s.a, s.b, t[0], t[1], t[2], tol, start, end))
                    intervals.emplace_back(start, end);
            }
            BrelmPoint3D hit;
            if (edgeTriangleIntersection(s.a, s.b, t[0], t[1], t[2], hit))
                nodes.getOrCreate(hit);
        }
        // Intervals are sorted by start. Spans of tol or less in parameter are dropped, and gaps
        // up to tol are bridged: [0.1,0.4] and [0.45,0.7] with tol 0.1 merge into [0.1,0.7].
        std::sort(intervals.begin(), intervals.end());
        std::vector<std::pair<double, double>> merged;
        for (const auto& iv : intervals) {
            if (iv.second - iv.first <= tol)
                continue;
            if (!merged.empty() && iv.first <= merged.back().second + tol)
                merged.back().second = std::max(merged.back().second, iv.second);
            else
                merged.push_back(iv);
        }
        for (const auto& iv : merged) {
            const int a = nodes.getOrCreate(s.a + d * iv.first);
            const int b = nodes.getOrCreate(s.a + d * iv.second);
            // findEdge keeps a node pair from being joined twice across different curve edges.
            if (a != b && !result->findEdge(a, b))
                result->addEdge(new BrelmMeshEdge(a, b));
        }
    }
    finalizeResultMesh(result);
    return result;
}

// The reference is read as a surface when it has elements, as a curve when it has only edges, and
// as points otherwise; in every case a point counts as in when it lies within tolerance of the
// reference, and for a surface also when it is inside.
BrelmMesh* BrelmMeshBooleanEngine::filterPointMeshAgainstReference(const BrelmMesh* points, const BrelmMesh* reference,
                                                                   bool keepInside) const
{
    auto* result = new BrelmMesh();
    if (!points || !reference)
        return result;
    const double tol = std::max(m_tolerance, 1e-8);
    QuantizedNodeMap nodes(*result, tol);
    std::unique_ptr<PreparedSurface> prepared;
    std::vector<Segment> segments;
    if (reference->getElementCount() > 0)
        prepared = std::make_unique<PreparedSurface>(reference, m_tolerance);
    else if (reference->getEdgeCount() > 0)
        segments = curveSegments(*reference);
    for (const BrelmMeshNode* node : points->getNodes()) {
        if (!node)
            continue;
        const BrelmPoint3D& p = node->getPosition();
        bool in = false;
        if (prepared) {
            in = prepared->isNear(p) || prepared->isInside(p);
        } else if (reference->getEdgeCount() > 0) {
            in = std::any_of(segments.begin(), segments.end(), [&](const Segment& s) {
                return closestPointOnSegment(p, s.a, s.b).distanceTo(p) <= tol;
            });
        } else {
            for (const BrelmMeshNode* other : reference->getNodes())
                if (other && other->getPosition().distanceTo(p) <= tol) {
                    in = true;
                    break;
                }
        }
        // keepInside selects points that are in; otherwise only points that are out are kept. Kept
        // points merge through the quantised map.
        if (in == keepInside)
            nodes.getOrCreate(p);
    }
    finalizeResultMesh(result);
    return result;
}

// --- Curves against curves ---------------------------------------------------------------

namespace {

// touching means the closest points are within tol. collinear additionally means parallel with
// both ends of the second segment on the first segment's line. s is the parameter on the first
// segment; pa and pb are the closest points.
struct Contact {
    bool touching = false;
    bool collinear = false;
    double s = 0.0;
    BrelmPoint3D pa;
    BrelmPoint3D pb;
};

Contact contactOf(const Segment& x, const Segment& y, double tol)
{
    Contact c;
    double t = 0.0;
    closestPointsBetweenSegments(x.a, x.b, y.a, y.b, c.s, t, c.pa, c.pb);
    if (c.pa.distanceTo(c.pb) > tol)
        return c;
    c.touching = true;
    const BrelmVector3D d1(x.a, x.b);
    const BrelmVector3D d2(y.a, y.b);
    const double l1 = d1.dot(d1), l2 = d2.dot(d2);
    // |d1 x d2| is scaled by the longer length, so it can be compared with a length tolerance.
    const bool parallel = d1.cross(d2).magnitude() <= std::sqrt(std::max(l1, l2)) * tol;
    // |d1 x (y end - x.a)| / |d1| is the distance of each end of y from x's line.
    c.collinear = parallel && d1.cross(BrelmVector3D(x.a, y.a)).magnitude() <= std::sqrt(l1) * tol &&
                  d1.cross(BrelmVector3D(x.a, y.b)).magnitude() <= std::sqrt(l1) * tol;
    return c;
}

// Isolated nodes of the curve count as well as its segments.
bool isPointNearCurve(const BrelmPoint3D& p, const std::vector<Segment>& segments, const BrelmMesh& curve, double tol)
{
    for (const Segment& s : segments)
        if (closestPointOnSegment(p, s.a, s.b).distanceTo(p) <= tol)
            return true;
    for (const BrelmMeshNode* node : curve.getNodes())
        if (node && node->getPosition().distanceTo(p) <= tol)
            return true;
    return false;
}

// The edges of x cut where they meet y; all pieces, or those y does not cover.
void splitCurveByCurve(const BrelmMesh& x, const BrelmMesh& y, bool uncoveredOnly, double tol, CurveWriter& writer)
{
    const std::vector<Segment> ys = curveSegments(y);
    for (const Segment& s : curveSegments(x)) {
        const BrelmVector3D d(s.a, s.b);
        const double l = d.dot(d);
        // An edge of zero length is handled as a point: it is kept unless uncoveredOnly is set and
        // y is near it.
        if (l <= 1e-20) {
            if (!(uncoveredOnly && isPointNearCurve(s.a, ys, y, tol)))
                writer.node(s.a);
            continue;
        }
        std::vector<double> params = {0.0, 1.0};
        for (const Segment& o : ys) {
            const Contact c = contactOf(s, o, tol);
            if (!c.touching)
                continue;
            // A collinear contact cuts at both projected ends of o; any other contact cuts only at
            // the closest point.
            if (c.collinear) {
                params.push_back(std::clamp(BrelmVector3D(s.a, o.a).dot(d) / l, 0.0, 1.0));
                params.push_back(std::clamp(BrelmVector3D(s.a, o.b).dot(d) / l, 0.0, 1.0));
            } else {
                params.push_back(std::clamp(c.s, 0.0, 1.0));
            }
        }
        sortAndThin(params, 1e-9);
        for (std::size_t k = 0; k + 1 < params.size(); ++k) {
            const double t0 = params[k], t1 = params[k + 1];
            if (t1 - t0 <= 1e-9)
                continue;
            // The midpoint of each span decides whether y covers it.
            if (uncoveredOnly && isPointNearCurve(s.a + d * (0.5 * (t0 + t1)), ys, y, tol))
                continue;
            writer.piece(s.a + d * t0, s.a + d * t1);
        }
    }
}

} // namespace

BrelmMesh* BrelmMeshBooleanEngine::buildCurveCurveIntersectionMesh(const BrelmMesh* a, const BrelmMesh* b) const
{
    auto* result = new BrelmMesh();
    if (!a || !b)
        return result;
    const double tol = std::max(m_tolerance, 1e-8);
    CurveWriter writer(*result, tol);
    const std::vector<Segment> bs = curveSegments(*b);
    for (const Segment& x : curveSegments(*a)) {
        const BrelmVector3D d1(x.a, x.b);
        const double l1 = d1.dot(d1);
        for (const Segment& y : bs) {
            const Contact c = contactOf(x, y, tol);
            if (!c.touching)
                continue;
            // For a collinear contact, y's extent is projected onto x and clipped to [0,1]. With x
            // from (0,0,0) to (10,0,0) and y from (4,0,0) to (12,0,0), tb0=0.4 and tb1=1.2, so
            // lo=0.4, hi=1 and the piece runs from (4,0,0) to (10,0,0).
            if (c.collinear && l1 > 1e-20) {
                const double tb0 = d1.dot(BrelmVector3D(x.a, y.a)) / l1;
                const double tb1 = d1.dot(BrelmVector3D(x.a, y.b)) / l1;
                const double lo = std::max(std::min(tb0, tb1), 0.0);
                const double hi = std::min(std::max(tb0, tb1), 1.0);
                // Collinear segments that touch within tol but whose projections do not overlap
                // give nothing.
                if (lo > hi + 1e-12)
                    continue;
                // An overlap no longer than tol collapses to one node at its middle.
                if ((hi - lo) * std::sqrt(l1) <= tol)
                    writer.node(x.a + d1 * (0.5 * (lo + hi)));
                else
                    writer.piece(x.a + d1 * lo, x.a + d1 * hi);
                continue;
            }
            // A crossing or touch becomes one node midway between the two closest points.
            writer.node(c.pa.midpointTo(c.pb));
        }
    }
    finalizeResultMesh(result);
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::combineCurveMeshes(const BrelmMesh* a, const BrelmMesh* b,
                                                      BrelmMeshBooleanOperation op) const
{
    auto* result = new BrelmMesh();
    if (!a || !b)
        return result;
    const double tol = std::max(m_tolerance, 1e-8);
    CurveWriter writer(*result, tol);
    switch (op) {
    // Union splits each curve at its contacts with the other, so the crossing points become shared
    // nodes.
    case BrelmMeshBooleanOperation::Union:
        splitCurveByCurve(*a, *b, false, tol, writer);
        splitCurveByCurve(*b, *a, false, tol, writer);
        break;
    case BrelmMeshBooleanOperation::Subtraction:
        splitCurveByCurve(*a, *b, true, tol, writer);
        break;
    case BrelmMeshBooleanOperation::SymmetricDifference:
        splitCurveByCurve(*a, *b, true, tol, writer);
        splitCurveByCurve(*b, *a, true, tol, writer);
        break;
    // Any other operation, Intersection included, leaves the result empty.
    default:
        break;
    }
    finalizeResultMesh(result);
    return result;
}

// --- Low-dimensional conformal meshes -----------------------------------------------------

BrelmMesh* BrelmMeshBooleanEngine::nodesAsPointMesh(const BrelmMesh* mesh) const
{
    // Only node positions are copied, with positions the quantised map treats as equal merged;
    // edges and elements are not copied.
    auto* result = new BrelmMesh();
    if (!mesh)
        return result;
    QuantizedNodeMap nodes(*result, std::max(m_tolerance, 1e-8), mesh->getNodes().size());
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node)
            nodes.getOrCreate(node->getPosition());
    finalizeResultMesh(result);
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::buildCurvePointConformalMesh(const BrelmMesh* curve, const BrelmMesh* points) const
{
    auto* result = new BrelmMesh();
    if (!curve || !points)
        return result;
    const double tol = std::max(m_tolerance, 1e-8);
    CurveWriter writer(*result, tol);
    std::vector<BrelmPoint3D> candidates;
    for (const BrelmMeshNode* node : points->getNodes())
        if (node)
            candidates.push_back(node->getPosition());
    // Marks points that split some edge; points never marked are written as isolated nodes at the
    // end.
    std::vector<char> used(candidates.size(), 0);
    for (const Segment& s : curveSegments(*curve)) {
        const BrelmVector3D d(s.a, s.b);
        const double l = d.dot(d);
        // An edge no longer than tol becomes a single node at its start.
        if (l <= tol * tol) {
            writer.node(s.a);
            continue;
        }
        std::vector<double> params = {0.0, 1.0};
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const BrelmPoint3D& q = candidates[i];
            if (closestPointOnSegment(q, s.a, s.b).distanceTo(q) > tol)
                continue;
            // Each point within tol of the edge becomes a split parameter from its projection.
            params.push_back(std::clamp(BrelmVector3D(s.a, q).dot(d) / l, 0.0, 1.0));
            used[i] = 1;
        }
        // The parameter gap is compared with the tolerance itself, as a length would be.
        sortAndThin(params, tol);
        // Every split parameter becomes a node, even where the span after it is too short to
        // become a piece.
        for (double t : params)
            writer.node(s.a + d * t);
        for (std::size_t k = 0; k + 1 < params.size(); ++k)
            if (params[k + 1] - params[k] > tol)
                writer.piece(s.a + d * params[k], s.a + d * params[k + 1]);
    }
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (!used[i])
            writer.node(candidates[i]);
    finalizeResultMesh(result);
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::buildLowDimensionalConformalMesh(const BrelmMesh* a, const BrelmMesh* b)
{
    if (!a || !b)
        return nullptr;
    // Clones base, or starts from an empty mesh, and appends extra with duplicates merged.
    auto withAppended = [this](const BrelmMesh* base, const BrelmMesh* extra) {
        BrelmMesh* mesh = base ? cloneMesh(base) : new BrelmMesh();
        appendMeshDeduplicated(mesh, extra, false);
        finalizeResultMesh(mesh);
        return mesh;
    };
    if (isCurveMesh(a) && isCurveMesh(b))
        return combineCurveMeshes(a, b, BrelmMeshBooleanOperation::Union);
    if (isCurveMesh(a) && isPointMesh(b))
        return buildCurvePointConformalMesh(a, b);
    if (isPointMesh(a) && isCurveMesh(b))
        return buildCurvePointConformalMesh(b, a);
    // Exactly one operand is a point mesh and the other is not a curve, so the points are appended
    // to the other operand.
    if (isPointMesh(a) != isPointMesh(b))
        return isPointMesh(a) ? withAppended(b, a) : withAppended(a, b);
    // True when one operand is a curve and the other has elements.
    const bool curveAndSurface = (isCurveMesh(a) && b->getElementCount() > 0) || (isCurveMesh(b) && a->getElementCount() > 0);
    // Otherwise both operands are simply merged into a fresh mesh.
    if (!curveAndSurface) {
        auto* mesh = new BrelmMesh();
        appendMeshDeduplicated(mesh, a, false);
        appendMeshDeduplicated(mesh, b, false);
        finalizeResultMesh(mesh);
        return mesh;
    }
    const BrelmMesh* c = isCurveMesh(a) ? a : b;
    const BrelmMesh* s = isCurveMesh(a) ? b : a;
    std::unique_ptr<BrelmMesh> k;
    // For a closed surface, the nodes of the inside and outside pieces collect the points where
    // the curve meets the surface, and the curve is then split at them.
    if (enclosesVolume(s)) {
        // The pieces inside and outside end where the curve crosses the surface.
        std::unique_ptr<BrelmMesh> in(clipCurveMeshAgainstClosedSurface(c, s, true));
        std::unique_ptr<BrelmMesh> out(clipCurveMeshAgainstClosedSurface(c, s, false));
        auto q = std::make_unique<BrelmMesh>();
        for (const BrelmMesh* piece : {in.get(), out.get()}) {
            std::unique_ptr<BrelmMesh> pointsOf(nodesAsPointMesh(piece));
            appendMeshDeduplicated(q.get(), pointsOf.get(), false);
        }
        // No collected nodes means nothing to split at, so the curve is copied unchanged.
        k.reset(q->getNodeCount() == 0 ? cloneMesh(c) : buildCurvePointConformalMesh(c, q.get()));
    } else {
        // For an open surface, coplanar overlap edges are merged into the curve by union; lone
        // crossing points only split it.
        std::unique_ptr<BrelmMesh> x(buildCurveSurfaceIntersectionPointMesh(c, s));
        if (x->getEdgeCount() > 0)
            k.reset(combineCurveMeshes(c, x.get(), BrelmMeshBooleanOperation::Union));
        else if (x->getNodeCount() > 0)
            k.reset(buildCurvePointConformalMesh(c, x.get()));
        else
            k.reset(cloneMesh(c));
    }
    // The result is the surface followed by the conformed curve, with duplicates merged.
    return withAppended(s, k.get());
}

// The part of a curve outside a mesh with elements: clipped by a closed surface; against an
// open one only a coplanar overlap is taken away, so a curve that merely crosses stays whole.
BrelmMesh* BrelmMeshBooleanEngine::curveOutsideMesh(const BrelmMesh* curve, const BrelmMesh* surface) const
{
    if (enclosesVolume(surface))
        return clipCurveMeshAgainstClosedSurface(curve, surface, false);
    std::unique_ptr<BrelmMesh> x(buildCurveSurfaceIntersectionPointMesh(curve, surface));
    if (x && x->getEdgeCount() > 0)
        return combineCurveMeshes(curve, x.get(), BrelmMeshBooleanOperation::Subtraction);
    return cloneMesh(curve);
}

BrelmMesh* BrelmMeshBooleanEngine::pointSetBoolean(const BrelmMesh* a, const BrelmMesh* b,
                                                   BrelmMeshBooleanOperation op) const
{
    auto* result = new BrelmMesh();
    const double tol = std::max(m_tolerance, 1e-8);
    QuantizedNodeMap nodes(*result, tol);
    auto hasNodeWithin = [tol](const BrelmMesh* mesh, const BrelmPoint3D& p) {
        for (const BrelmMeshNode* node : mesh->getNodes())
            if (node && node->getPosition().distanceTo(p) <= tol)
                return true;
        return false;
    };
    // Only SymmetricDifference drops nodes, namely those within tol of a node of the other set;
    // any other operation keeps every node of both sets, merged by the map.
    const bool symmetric = op == BrelmMeshBooleanOperation::SymmetricDifference;
    for (const auto& pair : {std::make_pair(a, b), std::make_pair(b, a)})
        for (const BrelmMeshNode* node : pair.first->getNodes())
            if (node && !(symmetric && hasNodeWithin(pair.second, node->getPosition())))
                nodes.getOrCreate(node->getPosition());
    finalizeResultMesh(result);
    return result;
}

bool BrelmMeshBooleanEngine::enclosesVolume(const BrelmMesh* mesh) const
{
    // A mesh without elements or with an empty box encloses nothing.
    if (!mesh || mesh->getElementCount() == 0)
        return false;
    const BrelmBoundingBox box = mesh->getBoundingBox();
    if (box.isEmpty())
        return false;
    const double tol = std::max(m_tolerance, 1e-8);
    const PreparedSurface prepared(mesh, m_tolerance);
    const BrelmPoint3D lo(box.getMinX(), box.getMinY(), box.getMinZ());
    const BrelmVector3D size(box.getMaxX() - box.getMinX(), box.getMaxY() - box.getMinY(), box.getMaxZ() - box.getMinZ());
    auto at = [&](double fx, double fy, double fz) {
        return BrelmPoint3D(lo.getX() + fx * size.getX(), lo.getY() + fy * size.getY(), lo.getZ() + fz * size.getZ());
    };
    // The surface encloses a volume when any of the three fixed probe points in its bounding box
    // is inside by ray vote and not near the surface.
    for (const BrelmPoint3D& probe : {at(0.5, 0.5, 0.5), at(0.31, 0.47, 0.53), at(0.69, 0.41, 0.37)})
        if (prepared.isInsideByRayVote(probe, tol) && !prepared.isNear(probe))
            return true;
    return false;
}
