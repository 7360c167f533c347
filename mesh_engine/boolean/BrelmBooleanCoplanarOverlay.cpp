// The exact Boolean of two flat sheets in one plane: both are projected into the plane,
// their outlines are split where they cross, every triangle is cut along the outline pieces
// that cross it by a constrained triangulation, and each piece is kept or dropped by
// whether its centroid lies in the other sheet. Null whenever the operands are not two
// sheets of one plane, so that callers take another road.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmDelaunayTypes.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmOptimizedDelaunayTriangulator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

using namespace brelm_boolean;

namespace {

using P2 = BrelmPoint2D;

// Three corners plus their axis-aligned bounding box, computed once so that segments and centroids
// far from the triangle are rejected before the exact tests.
struct PlanarTriangle {
    P2 a, b, c;
    double minX, minY, maxX, maxY;
};

// source is 0 for outline sides taken from operand a and 1 for those from operand b; only segments
// of different sources are cut against each other.
struct PlanarSegment {
    P2 start;
    P2 end;
    int source = 0;
};

// Indices into the per-triangle points list built in overlayTriangles, not node ids of any mesh.
struct ConstraintEdge {
    int from = 0;
    int to = 0;
};

// The z component of the 2D cross product, positive when v turns counterclockwise from u; for
// example cross((1,0),(0,1)) = 1.
double cross(const P2& u, const P2& v)
{
    return u.getX() * v.getY() - u.getY() * v.getX();
}

PlanarTriangle makeTriangle(const P2& a, const P2& b, const P2& c)
{
    return {a,
            b,
            c,
            std::min({a.getX(), b.getX(), c.getX()}),
            std::min({a.getY(), b.getY(), c.getY()}),
            std::max({a.getX(), b.getX(), c.getX()}),
            std::max({a.getY(), b.getY(), c.getY()})};
}

bool isPointInTriangle2D(const P2& p, const P2& a, const P2& b, const P2& c, double eps)
{
    const double c1 = cross(b - a, p - a);
    const double c2 = cross(c - b, p - b);
    const double c3 = cross(a - c, p - c);
    return (c1 <= eps && c2 <= eps && c3 <= eps) || (c1 >= -eps && c2 >= -eps && c3 >= -eps);
}

bool isPointOnSegment2D(const P2& p, const P2& a, const P2& b, double eps)
{
    // The collinearity test is on the cross product, so its slack grows with the length of a-b;
    // the box test below then bounds p to the segment's extent plus eps.
    if (std::fabs(cross(b - a, p - a)) > eps)
        return false;
    return p.getX() >= std::min(a.getX(), b.getX()) - eps && p.getX() <= std::max(a.getX(), b.getX()) + eps &&
           p.getY() >= std::min(a.getY(), b.getY()) - eps && p.getY() <= std::max(a.getY(), b.getY()) + eps;
}

// The crossing of segment s0-s1 with segment e0-e1 when both parameters lie within
// [-eps, 1 + eps]: r along the first, sigma along the second.
bool segmentCrossing(const P2& s0, const P2& s1, const P2& e0, const P2& e1, double eps, double& r)
{
    const P2 d = s1 - s0;
    const P2 e = e1 - e0;
    const double den = cross(d, e);
    // Parallel and nearly parallel pairs, collinear overlaps included, report no crossing.
    if (std::fabs(den) <= eps)
        return false;
    const P2 w = e0 - s0;
    // Cramer's rule: for s0=(0,0), s1=(2,0), e0=(1,-1), e1=(1,1), den=4 and w=(1,-1), so r = 2/4 =
    // 0.5 and sigma = 2/4 = 0.5.
    r = cross(w, e) / den;
    const double sigma = cross(w, d) / den;
    return r >= -eps && r <= 1.0 + eps && sigma >= -eps && sigma <= 1.0 + eps;
}

// The part of a segment inside a triangle, as its two farthest clip candidates.
bool clipSegmentToTriangle(const PlanarSegment& s, const PlanarTriangle& t, double eps, P2& p, P2& q)
{
    // Each candidate pairs a parameter along s with its point; the parameter orders the candidates
    // after collection.
    std::vector<std::pair<double, P2>> candidates;
    // A candidate within eps of one already held is dropped, so an endpoint lying on a side is not
    // counted twice.
    auto addClipCandidate = [&](double param, const P2& point) {
        for (const auto& c : candidates)
            if (c.second.distanceTo(point) <= eps)
                return;
        candidates.emplace_back(param, point);
    };
    if (isPointInTriangle2D(s.start, t.a, t.b, t.c, eps))
        addClipCandidate(0.0, s.start);
    if (isPointInTriangle2D(s.end, t.a, t.b, t.c, eps))
        addClipCandidate(1.0, s.end);
    const P2 sides[3][2] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
    for (const auto& side : sides) {
        double r = 0.0;
        if (segmentCrossing(s.start, s.end, side[0], side[1], eps, r)) {
            // The eps slack can put r slightly outside [0,1]; clamping keeps the point on the
            // segment.
            r = std::clamp(r, 0.0, 1.0);
            addClipCandidate(r, s.start + (s.end - s.start) * r);
        }
    }
    // With fewer than two candidates the segment misses the triangle or only touches it at one
    // point.
    if (candidates.size() < 2)
        return false;
    // The triangle is convex, so its part of the segment is one interval; the smallest and largest
    // parameters bound it.
    std::sort(candidates.begin(), candidates.end(),
              [](const std::pair<double, P2>& x, const std::pair<double, P2>& y) { return x.first < y.first; });
    p = candidates.front().second;
    q = candidates.back().second;
    return p.distanceTo(q) > eps;
}

// A constraint edge cuts a triangle when it passes through its interior.
bool crossesConstraint(const std::vector<ConstraintEdge>& edges, const std::vector<P2>& points, const P2& pa,
                       const P2& pb, const P2& pc, double eps)
{
    const P2 sides[3][2] = {{pa, pb}, {pb, pc}, {pc, pa}};
    for (const ConstraintEdge& edge : edges) {
        // Edges whose indices fall outside points are skipped, not treated as cuts.
        if (edge.from < 0 || edge.to < 0 || edge.from >= static_cast<int>(points.size()) ||
            edge.to >= static_cast<int>(points.size()))
            continue;
        const P2& P = points[edge.from];
        const P2& Q = points[edge.to];
        // A constraint lying along one of the triangle's sides is part of its boundary and cannot
        // cut it.
        bool along = false;
        for (const auto& side : sides)
            if (isPointOnSegment2D(P, side[0], side[1], eps) && isPointOnSegment2D(Q, side[0], side[1], eps))
                along = true;
        if (along)
            continue;
        const P2 M = P.midpointTo(Q);
        // A midpoint strictly inside, off all three sides, means the constraint runs through the
        // interior.
        if (isPointInTriangle2D(M, pa, pb, pc, eps) && !isPointOnSegment2D(M, pa, pb, eps) &&
            !isPointOnSegment2D(M, pb, pc, eps) && !isPointOnSegment2D(M, pc, pa, eps))
            return true;
        // Otherwise the constraint cuts only if it crosses a side at a point away from both side
        // corners and both of its own ends, so contacts at shared vertices do not count.
        for (const auto& side : sides) {
            double r = 0.0;
            if (!segmentCrossing(P, Q, side[0], side[1], eps, r))
                continue;
            const P2 X = P + (Q - P) * r;
            if (X.distanceTo(side[0]) > eps && X.distanceTo(side[1]) > eps && X.distanceTo(P) > eps &&
                X.distanceTo(Q) > eps)
                return true;
        }
    }
    return false;
}

} // namespace

BrelmMesh* BrelmMeshBooleanEngine::performPlanarCoplanarOverlayBoolean(const BrelmMesh* a, const BrelmMesh* b,
                                                                       BrelmMeshBooleanOperation op)
{
    // Null operands give null, like every other case that is not two sheets of one plane.
    if (!a || !b)
        return nullptr;
    // The working tolerance never falls below 1e-7, even when m_tolerance is zero.
    const double eps = std::max(m_tolerance, 1e-7);
    PlaneFrame frame;
    if (!fitCommonPlane(a, b, eps, frame))
        return nullptr;

    // Plane coordinates of a 3D point: its offset from the frame origin dotted with the frame's u
    // and v axes.
    auto toPlane = [&frame](const BrelmPoint3D& p) {
        const BrelmVector3D d(frame.origin, p);
        return P2(d.dot(frame.uAxis), d.dot(frame.vAxis));
    };
    std::vector<PlanarSegment> segments;
    // Fills triangles with a fan of each element polygon and appends the element's outline sides
    // to the shared segments list, tagged with source.
    auto project = [&](const BrelmMesh& mesh, int source, std::vector<PlanarTriangle>& triangles) {
        std::unordered_map<int, P2> uv;
        for (const BrelmMeshNode* node : mesh.getNodes())
            if (node)
                uv[node->getId()] = toPlane(node->getPosition());
        // Counts how often each element side occurs across the mesh; sides whose two ids are equal
        // are not counted.
        std::unordered_map<std::pair<int, int>, int, PairHash> uses;
        for (const BrelmMeshElement* element : mesh.getElements()) {
            // Elements with fewer than three node ids have no area and are skipped.
            if (!element || element->getNodeIds().size() <= 2)
                continue;
            const std::vector<int>& ids = element->getNodeIds();
            for (std::size_t k = 0; k < ids.size(); ++k)
                if (ids[k] != ids[(k + 1) % ids.size()])
                    ++uses[sideKey(ids[k], ids[(k + 1) % ids.size()])];
        }
        for (const BrelmMeshElement* element : mesh.getElements()) {
            if (!element || element->getNodeIds().size() <= 2)
                continue;
            const std::vector<int>& ids = element->getNodeIds();
            std::vector<P2> polygon;
            std::vector<int> polygonIds;
            // Ids without a node are dropped from the polygon, so polygonIds can be shorter than
            // ids.
            for (int id : ids) {
                auto it = uv.find(id);
                if (it == uv.end())
                    continue;
                polygon.push_back(it->second);
                polygonIds.push_back(id);
            }
            if (polygon.size() < 3)
                continue;
            const std::size_t m = polygon.size();
            for (std::size_t k = 0; k < m; ++k) {
                // A side counted exactly twice lies between two elements. Every other side becomes
                // an outline segment: one used once, one used more than twice, or one absent from
                // uses because a dropped id made two ids adjacent.
                auto it = uses.find(sideKey(polygonIds[k], polygonIds[(k + 1) % m]));
                if (it == uses.end() || it->second != 2)
                    segments.push_back({polygon[k], polygon[(k + 1) % m], source});
            }
            // A fan from the first corner; a pentagon 0..4 gives (0,1,2), (0,2,3) and (0,3,4).
            for (std::size_t k = 2; k < m; ++k)
                triangles.push_back(makeTriangle(polygon[0], polygon[k - 1], polygon[k]));
        }
    };
    std::vector<PlanarTriangle> trianglesA, trianglesB;
    project(*a, 0, trianglesA);
    project(*b, 1, trianglesB);
    // An operand without any area cannot take part in a planar overlay.
    if (trianglesA.empty() || trianglesB.empty())
        return nullptr;

    // Outlines of the two operands split where they cross each other.
    std::vector<std::vector<double>> cuts(segments.size(), std::vector<double>{0.0, 1.0});
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            // Outline sides of the same operand are not split against each other.
            if (segments[i].source == segments[j].source)
                continue;
            const P2 di = segments[i].end - segments[i].start;
            const P2 dj = segments[j].end - segments[j].start;
            const double den = cross(di, dj);
            // Parallel pairs, collinear overlaps included, add no cut.
            if (std::fabs(den) <= eps)
                continue;
            const P2 w = segments[j].start - segments[i].start;
            const double t = cross(w, dj) / den;
            const double s = cross(w, di) / den;
            // t is the parameter along segment i and s the parameter along segment j; both are
            // clamped so that cut points stay on their segments.
            if (t >= -eps && t <= 1.0 + eps && s >= -eps && s <= 1.0 + eps) {
                cuts[i].push_back(std::clamp(t, 0.0, 1.0));
                cuts[j].push_back(std::clamp(s, 0.0, 1.0));
            }
        }
    std::vector<PlanarSegment> pieces;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        std::vector<double>& params = cuts[i];
        // Parameters within eps of the last kept one are merged; {0, 0.4, 0.4+1e-9, 1} becomes {0,
        // 0.4, 1}, which gives the pieces [0,0.4] and [0.4,1].
        std::sort(params.begin(), params.end());
        std::vector<double> kept;
        for (double t : params)
            if (kept.empty() || t - kept.back() > eps)
                kept.push_back(t);
        const P2 d = segments[i].end - segments[i].start;
        for (std::size_t k = 0; k + 1 < kept.size(); ++k)
            if (kept[k + 1] - kept[k] > eps)
                pieces.push_back(
                    {segments[i].start + d * kept[k], segments[i].start + d * kept[k + 1], segments[i].source});
    }

    // One triangulator, configured once, is reused for every operand triangle.
    BrelmDelaunayConfig config;
    config.enableRefinement = false;
    config.enableQualityOptimization = false;
    config.enableParallel = false;
    config.tolerance = eps;
    BrelmOptimizedDelaunayTriangulator triangulator(config);

    // The caller owns the returned mesh.
    auto* result = new BrelmMesh();
    // The quantisation scale; eps = 1e-7 gives inverse = 1e7. Points whose quantise keys match are
    // treated as one point.
    const double inverse = 1.0 / std::max(eps, 1e-9);
    using PlanarKey = std::pair<std::int64_t, std::int64_t>;
    auto keyOf = [inverse](const P2& p) { return PlanarKey(quantise(p.getX(), inverse), quantise(p.getY(), inverse)); };
    // Every operation except Conformal writes through sharedNodes, so pieces of a and b that meet
    // share result nodes. Conformal keeps one map per operand, so each operand's pieces get their
    // own nodes.
    std::map<PlanarKey, int> sharedNodes, ownNodes[2];
    // Lifts a plane point back to 3D as origin + u*x + v*y and creates its node the first time its
    // key is seen.
    auto planarResultNode = [&](const P2& uv, std::map<PlanarKey, int>& map) {
        auto entry = map.emplace(keyOf(uv), 0);
        if (entry.second)
            entry.first->second =
                result->addNode(new BrelmMeshNode(frame.origin + frame.uAxis * uv.getX() + frame.vAxis * uv.getY()));
        return entry.first->second;
    };

    // Union keeps all of a and the parts of b outside a. Intersection keeps a's pieces inside b,
    // taken from a only so that the overlap is not written twice. Subtraction keeps a outside b.
    // SymmetricDifference keeps each operand's parts outside the other. Conformal keeps
    // everything.
    auto keepPiece = [op](int source, bool insideOther) {
        switch (op) {
        case BrelmMeshBooleanOperation::Union: return source == 0 || !insideOther;
        case BrelmMeshBooleanOperation::Intersection: return source == 0 && insideOther;
        case BrelmMeshBooleanOperation::Subtraction: return source == 0 && !insideOther;
        case BrelmMeshBooleanOperation::SymmetricDifference: return !insideOther;
        case BrelmMeshBooleanOperation::Conformal: return true;
        }
        // An operation value not listed in the switch keeps nothing.
        return false;
    };

    auto overlayTriangles = [&](const std::vector<PlanarTriangle>& own, const std::vector<PlanarTriangle>& other,
                                int source) {
        // The node map is chosen once per operand pass, following the Conformal rule above.
        std::map<PlanarKey, int>& nodes = op == BrelmMeshBooleanOperation::Conformal ? ownNodes[source] : sharedNodes;
        for (const PlanarTriangle& T : own) {
            std::vector<P2> points;
            // Per-triangle point list deduplicated by quantised key. The three corners are added
            // first, so they normally take indices 0, 1 and 2.
            std::map<PlanarKey, int> index;
            auto addPlanarPoint = [&](const P2& p) {
                auto entry = index.emplace(keyOf(p), static_cast<int>(points.size()));
                if (entry.second)
                    points.push_back(p);
                return entry.first->second;
            };
            addPlanarPoint(T.a);
            addPlanarPoint(T.b);
            addPlanarPoint(T.c);
            std::vector<std::pair<P2, P2>> recorded;
            for (const PlanarSegment& S : pieces) {
                // A bounding-box test against the triangle, widened by eps, rejects most outline
                // pieces cheaply.
                if (std::max(S.start.getX(), S.end.getX()) < T.minX - eps ||
                    std::min(S.start.getX(), S.end.getX()) > T.maxX + eps ||
                    std::max(S.start.getY(), S.end.getY()) < T.minY - eps ||
                    std::min(S.start.getY(), S.end.getY()) > T.maxY + eps)
                    continue;
                P2 p, q;
                if (!clipSegmentToTriangle(S, T, eps, p, q))
                    continue;
                addPlanarPoint(p);
                addPlanarPoint(q);
                recorded.emplace_back(p, q);
            }
            // Fewer than three distinct points means the corners collapsed under the key and
            // nothing can be triangulated.
            if (points.size() < 3)
                continue;
            // Constraints run through every listed point that lies on them.
            std::vector<ConstraintEdge> edges;
            std::set<std::pair<int, int>> seen;
            // Orders the points that lie on p-q by their parameter along the longer of the two
            // coordinate deltas. It then links consecutive points, so that no constraint passes
            // over a listed point. A side from (0,0) to (4,0) holding (1,0) and (3,0) yields the
            // edges (0,0)-(1,0), (1,0)-(3,0) and (3,0)-(4,0).
            auto addConstraintChain = [&](const P2& p, const P2& q) {
                const double dx = q.getX() - p.getX(), dy = q.getY() - p.getY();
                std::vector<std::pair<double, int>> along;
                for (std::size_t i = 0; i < points.size(); ++i) {
                    const P2& x = points[i];
                    if (!isPointOnSegment2D(x, p, q, eps))
                        continue;
                    double t = 0.0;
                    if (std::fabs(dx) < std::fabs(dy))
                        t = std::fabs(dy) <= eps ? 0.0 : (x.getY() - p.getY()) / dy;
                    else
                        t = std::fabs(dx) <= eps ? 0.0 : (x.getX() - p.getX()) / dx;
                    along.emplace_back(t, static_cast<int>(i));
                }
                std::sort(along.begin(), along.end());
                // Consecutive entries with the same index, and pairs already in seen, add no edge.
                for (std::size_t k = 0; k + 1 < along.size(); ++k)
                    if (along[k].second != along[k + 1].second &&
                        seen.insert(sideKey(along[k].second, along[k + 1].second)).second)
                        edges.push_back({along[k].second, along[k + 1].second});
            };
            // The triangle's own sides are constrained as well, so the triangulation keeps to the
            // triangle's outline.
            addConstraintChain(T.a, T.b);
            addConstraintChain(T.b, T.c);
            addConstraintChain(T.c, T.a);
            for (const auto& r : recorded)
                addConstraintChain(r.first, r.second);

            std::vector<BrelmEdge> constraints;
            constraints.reserve(edges.size());
            for (const ConstraintEdge& e : edges)
                constraints.emplace_back(e.from, e.to);
            // When constrained triangulation fails, an unconstrained one of the same points is
            // tried; pieces from it are then filtered by crossesConstraint below.
            BrelmDelaunayResult triangulation = triangulator.constrainedTriangulate2D(points, constraints);
            bool constrained = triangulation.success;
            if (!constrained)
                triangulation = triangulator.triangulate2D(points);
            if (!triangulation.success)
                continue;
            // When the triangulation returns its own point list, piece vertex indices refer to
            // that list instead of points.
            const std::vector<P2>& corners = triangulation.points.empty() ? points : triangulation.points;
            // The winding of the source triangle, used below to turn every kept piece the same
            // way.
            const bool ownCounterClockwise = cross(T.b - T.a, T.c - T.a) > 0.0;
            for (const BrelmTriangle& piece : triangulation.triangles) {
                if (!piece.isValid)
                    continue;
                const auto& v = piece.vertices;
                // Pieces with any vertex index outside corners are skipped.
                if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= static_cast<int>(corners.size()) ||
                    v[1] >= static_cast<int>(corners.size()) || v[2] >= static_cast<int>(corners.size()))
                    continue;
                const P2& pa = corners[v[0]];
                P2 pb = corners[v[1]];
                P2 pc = corners[v[2]];
                const double twiceArea = cross(pb - pa, pc - pa);
                // Pieces whose doubled area is within eps are slivers and are dropped.
                if (std::fabs(twiceArea) <= eps)
                    continue;
                // Without the constraints kept, a piece a constraint runs through is dropped.
                if (!constrained && crossesConstraint(edges, points, pa, pb, pc, eps))
                    continue;
                // The centroid stands for the whole piece, because the cuts follow the outlines of
                // both operands; it is tested against the other operand's triangles, box first.
                const P2 g = (pa + pb + pc) / 3.0;
                bool insideOther = false;
                for (const PlanarTriangle& o : other)
                    if (g.getX() >= o.minX - eps && g.getX() <= o.maxX + eps && g.getY() >= o.minY - eps &&
                        g.getY() <= o.maxY + eps && isPointInTriangle2D(g, o.a, o.b, o.c, eps)) {
                        insideOther = true;
                        break;
                    }
                if (!keepPiece(source, insideOther))
                    continue;
                // Pieces face the way the operand triangle they come from faces.
                if ((twiceArea > 0.0) != ownCounterClockwise)
                    std::swap(pb, pc);
                const int na = planarResultNode(pa, nodes);
                const int nb = planarResultNode(pb, nodes);
                const int nc = planarResultNode(pc, nodes);
                result->addElement(new BrelmMeshElement(TRIANGLE, {na, nb, nc}));
            }
        }
    };
    // a's pieces are classified against b, then b's pieces against a; keepPiece decides by source
    // which of them survive.
    overlayTriangles(trianglesA, trianglesB, 0);
    overlayTriangles(trianglesB, trianglesA, 1);
    // Topology cleanup and finalisation run once, after both passes have written into result.
    cleanTopology(result);
    finalizeResultMesh(result);
    return result;
}
