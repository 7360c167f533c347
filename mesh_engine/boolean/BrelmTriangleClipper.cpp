/*
 * Splits a triangle into pieces on either side of a plane, and finds the segment along which two
 * triangles cross. clipTriangleByPlane sorts corners with signedDistToPlane, walks the edges
 * collecting crossing points from linePlaneIntersection, and fan-triangulates each side.
 * computeIntersectionSegment first rejects pairs that plane tests show are apart. It then gathers
 * edge–triangle hits from edgeIntersectsTriangle, merges near duplicates and keeps the farthest
 * pair.
 */
#include "BrelmTriangleClipper.h"

#include <cmath>

namespace {

BrelmVector3D clipVector(const BrelmPoint3D& p)
{
    return BrelmVector3D(p.getX(), p.getY(), p.getZ());
}

} // namespace

double BrelmTriangleClipper::signedDistToPlane(const BrelmPoint3D& point, const BrelmVector3D& normal,
                                               double offset) const
{
    return normal.dot(clipVector(point)) - offset;
}

BrelmPoint3D BrelmTriangleClipper::linePlaneIntersection(const BrelmPoint3D& p, const BrelmPoint3D& q,
                                                         const BrelmVector3D& normal, double offset) const
{
    const double dp = signedDistToPlane(p, normal, offset);
    const double dq = signedDistToPlane(q, normal, offset);
    // t = dp / (dp − dq): with dp = 2 and dq = −6, t = 0.25. Nearly equal distances mean an edge
    // parallel to the plane, which gives p. The clamp keeps the result on the segment.
    double t = std::fabs(dp - dq) > 1e-14 ? dp / (dp - dq) : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return p + BrelmVector3D(p, q) * t;
}

void BrelmTriangleClipper::fanTriangulate(const std::vector<BrelmPoint3D>& polygon,
                                          std::vector<std::array<BrelmPoint3D, 3>>& triangles) const
{
    if (polygon.size() < 3)
        return;
    // n corners give n − 2 triangles that share corner 0, appended to whatever triangles already
    // holds.
    for (std::size_t k = 1; k + 1 < polygon.size(); ++k)
        triangles.push_back({polygon[0], polygon[k], polygon[k + 1]});
}

BrelmTriangleClipResult BrelmTriangleClipper::clipTriangleByPlane(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                                  const BrelmPoint3D& c, const BrelmVector3D& normal,
                                                                  double offset) const
{
    BrelmTriangleClipResult result;
    const BrelmPoint3D corners[3] = {a, b, c};
    int side[3];
    // Corners up to the tolerance below the plane count as above. There is no on-plane class, so a
    // triangle resting on the plane from above stays whole.
    for (int k = 0; k < 3; ++k)
        side[k] = signedDistToPlane(corners[k], normal, offset) >= -m_tolerance ? 1 : -1;
    if (side[0] > 0 && side[1] > 0 && side[2] > 0) {
        result.above.push_back({a, b, c});
        return result;
    }
    if (side[0] < 0 && side[1] < 0 && side[2] < 0) {
        result.below.push_back({a, b, c});
        return result;
    }
    // With a above and b, c below, the walk gives above = [a, x_ab, x_ca] and below = [x_ab, b, c,
    // x_ca]: one triangle above and two below. Crossing points go into both lists so the pieces
    // share the cut, and keeping the cyclic order keeps the input winding.
    result.wasSplit = true;
    std::vector<BrelmPoint3D> above, below;
    for (int k = 0; k < 3; ++k) {
        const BrelmPoint3D& first = corners[k];
        const BrelmPoint3D& second = corners[(k + 1) % 3];
        (side[k] > 0 ? above : below).push_back(first);
        if (side[k] != side[(k + 1) % 3]) {
            const BrelmPoint3D x = linePlaneIntersection(first, second, normal, offset);
            above.push_back(x);
            below.push_back(x);
        }
    }
    fanTriangulate(above, result.above);
    fanTriangulate(below, result.below);
    return result;
}

bool BrelmTriangleClipper::edgeIntersectsTriangle(const BrelmPoint3D& p, const BrelmPoint3D& q, const BrelmPoint3D& t0,
                                                  const BrelmPoint3D& t1, const BrelmPoint3D& t2,
                                                  BrelmPoint3D& point) const
{
    const BrelmVector3D n = BrelmVector3D(t0, t1).cross(BrelmVector3D(t0, t2));
    const double m = n.magnitude();
    // m is twice the triangle area; a near-zero m marks a degenerate triangle, which is never hit.
    if (m < m_tolerance)
        return false;
    const double base = n.dot(clipVector(t0));
    const double dp = n.dot(clipVector(p)) - base;
    const double dq = n.dot(clipVector(q)) - base;
    // A positive product beyond the tolerance means both ends lie strictly on one side.
    if (dp * dq > m_tolerance * m_tolerance)
        return false;
    BrelmPoint3D x;
    if (std::fabs(dp) <= m_tolerance) {
        x = p;
    } else if (std::fabs(dq) <= m_tolerance) {
        x = q;
    } else {
        double s = std::fabs(dp - dq) > 1e-14 ? dp / (dp - dq) : 0.0;
        s = std::min(1.0, std::max(0.0, s));
        x = p + BrelmVector3D(p, q) * s;
    }
    const BrelmPoint3D t[3] = {t0, t1, t2};
    for (int k = 0; k < 3; ++k) {
        const BrelmPoint3D& from = t[k];
        const BrelmPoint3D& to = t[(k + 1) % 3];
        // x must lie left of or on each edge as seen along n. These products scale like m², hence
        // the m·m factor on the tolerance.
        if (n.dot(BrelmVector3D(from, to).cross(BrelmVector3D(from, x))) < -m_tolerance * m * m)
            return false;
    }
    point = x;
    return true;
}

BrelmTriangleIntersectionSegment BrelmTriangleClipper::computeIntersectionSegment(
    const BrelmPoint3D& a0, const BrelmPoint3D& a1, const BrelmPoint3D& a2, const BrelmPoint3D& b0,
    const BrelmPoint3D& b1, const BrelmPoint3D& b2) const
{
    BrelmTriangleIntersectionSegment segment;
    auto oneSide = [this](const BrelmVector3D& n, const BrelmPoint3D& origin, const BrelmPoint3D (&p)[3]) {
        const double base = n.dot(clipVector(origin));
        int above = 0, below = 0;
        for (const BrelmPoint3D& x : p) {
            const double d = n.dot(clipVector(x)) - base;
            above += d > m_tolerance;
            below += d < -m_tolerance;
        }
        // All three points strictly on one side means the triangles cannot touch.
        return above == 3 || below == 3;
    };
    const BrelmVector3D nA = BrelmVector3D(a0, a1).cross(BrelmVector3D(a0, a2));
    if (nA.magnitude() < m_tolerance)
        return segment;
    const BrelmPoint3D bs[3] = {b0, b1, b2};
    if (oneSide(nA, a0, bs))
        return segment;
    const BrelmVector3D nB = BrelmVector3D(b0, b1).cross(BrelmVector3D(b0, b2));
    if (nB.magnitude() < m_tolerance)
        return segment;
    const BrelmPoint3D as[3] = {a0, a1, a2};
    if (oneSide(nB, b0, as))
        return segment;
    std::vector<BrelmPoint3D> candidates;
    BrelmPoint3D x;
    for (int k = 0; k < 3; ++k)
        if (edgeIntersectsTriangle(as[k], as[(k + 1) % 3], b0, b1, b2, x))
            candidates.push_back(x);
    for (int k = 0; k < 3; ++k)
        if (edgeIntersectsTriangle(bs[k], bs[(k + 1) % 3], a0, a1, a2, x))
            candidates.push_back(x);
    // A hit found from both triangles, or at a shared vertex, is kept once.
    std::vector<BrelmPoint3D> kept;
    for (const BrelmPoint3D& c : candidates) {
        bool near = false;
        for (const BrelmPoint3D& k : kept)
            near = near || k.distanceTo(c) < m_tolerance;
        if (!near)
            kept.push_back(c);
    }
    if (kept.size() < 2)
        return segment;
    // The farthest pair becomes the segment, so of three collinear hits the outer two are used.
    // Fewer than two distinct hits means a single touching point or none.
    std::size_t bi = 0, bj = 1;
    double best = kept[0].distanceTo(kept[1]);
    for (std::size_t i = 0; i < kept.size(); ++i)
        for (std::size_t j = i + 1; j < kept.size(); ++j) {
            const double d = kept[i].distanceTo(kept[j]);
            if (d > best) {
                best = d;
                bi = i;
                bj = j;
            }
        }
    if (best < m_tolerance)
        return segment;
    segment.start = kept[bi];
    segment.end = kept[bj];
    segment.valid = true;
    return segment;
}
