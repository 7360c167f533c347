#pragma once
// Small geometric kernels of the collision engine: points, axis-aligned boxes with the
// semantics of Bnd_Box (a void box never excludes anything; a box enlarged by a tolerance
// keeps the larger of its gap and that tolerance), and the triangle distance and
// intersection tests. Header-only so that the hot loops inline them.

#include <algorithm>
#include <cmath>
#include <limits>

namespace OvraCollisionGeometry {

struct Vec3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    double operator[](int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }
};

inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Norm2(const Vec3& a) { return Dot(a, a); }

// An axis-aligned box without a gap; void until a point is added.
struct Aabb
{
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                    -std::numeric_limits<double>::max()};

    bool IsVoid() const { return lo[0] > hi[0]; }
    void Add(const Vec3& p)
    {
        lo[0] = std::min(lo[0], p.x);
        lo[1] = std::min(lo[1], p.y);
        lo[2] = std::min(lo[2], p.z);
        hi[0] = std::max(hi[0], p.x);
        hi[1] = std::max(hi[1], p.y);
        hi[2] = std::max(hi[2], p.z);
    }
    void Add(const Aabb& b)
    {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }
    }
    double Centre(int axis) const { return 0.5 * (lo[axis] + hi[axis]); }
    double Extent(int axis) const { return hi[axis] - lo[axis]; }
};

// Do the two boxes, each enlarged by tol, touch? A void box never excludes anything.
inline bool OverlapWithin(const Aabb& a, const Aabb& b, double tol)
{
    if (a.IsVoid() || b.IsVoid())
        return true;
    const double reach = 2.0 * std::max(tol, 0.0);
    for (int k = 0; k < 3; ++k) {
        if (a.lo[k] - b.hi[k] > reach || b.lo[k] - a.hi[k] > reach)
            return false;
    }
    return true;
}

// Squared gap between two boxes; 0 when either is void.
inline double BoxDistance2(const Aabb& a, const Aabb& b)
{
    if (a.IsVoid() || b.IsVoid())
        return 0.0;
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double gap = std::max({0.0, a.lo[k] - b.hi[k], b.lo[k] - a.hi[k]});
        sum += gap * gap;
    }
    return sum;
}

inline Aabb TriangleBox(const Vec3& a, const Vec3& b, const Vec3& c)
{
    Aabb box;
    box.Add(a);
    box.Add(b);
    box.Add(c);
    return box;
}

// Closest points of the segments p0-p1 and q0-q1, both parameters clamped to [0, 1]; a
// segment of squared length at most 1e-18 counts as a point.
inline double SegmentSegmentDistance2(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1)
{
    const double kDegenerate = 1e-18;
    const Vec3 d1 = p1 - p0;
    const Vec3 d2 = q1 - q0;
    const Vec3 r = p0 - q0;
    const double a = Dot(d1, d1);
    const double e = Dot(d2, d2);
    const double f = Dot(d2, r);
    double s = 0.0;
    double t = 0.0;
    if (a <= kDegenerate && e <= kDegenerate)
        return Norm2(r);
    if (a <= kDegenerate) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = Dot(d1, r);
        if (e <= kDegenerate) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = Dot(d1, d2);
            const double denom = a * e - b * b;
            s = denom != 0.0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const Vec3 c1 = p0 + d1 * s;
    const Vec3 c2 = q0 + d2 * t;
    return Norm2(c1 - c2);
}

// Squared distance from p to the triangle abc (closest point by Voronoi regions).
inline double PointTriangleDistance2(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    const Vec3 ap = p - a;
    const double d1 = Dot(ab, ap);
    const double d2 = Dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return Norm2(ap);
    const Vec3 bp = p - b;
    const double d3 = Dot(ab, bp);
    const double d4 = Dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return Norm2(bp);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        const double v = d1 / (d1 - d3);
        return Norm2(p - (a + ab * v));
    }
    const Vec3 cp = p - c;
    const double d5 = Dot(ab, cp);
    const double d6 = Dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return Norm2(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        const double w = d2 / (d2 - d6);
        return Norm2(p - (a + ac * w));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return Norm2(p - (b + (c - b) * w));
    }
    const double sum = va + vb + vc;
    if (sum == 0.0) // degenerate triangle: fall back to its edges
        return std::min({SegmentSegmentDistance2(p, p, a, b), SegmentSegmentDistance2(p, p, b, c),
                         SegmentSegmentDistance2(p, p, c, a)});
    const double denom = 1.0 / sum;
    const double v = vb * denom;
    const double w = vc * denom;
    return Norm2(p - (a + ab * v + ac * w));
}

struct Triangle
{
    Vec3 v[3];
};

// Nine edge-edge and six vertex-triangle distances. Crossing triangles can give a positive
// value: callers that need intersection use TrianglesIntersect.
inline double TriangleTriangleDistance2(const Triangle& a, const Triangle& b)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            best = std::min(best, SegmentSegmentDistance2(a.v[i], a.v[(i + 1) % 3], b.v[j], b.v[(j + 1) % 3]));
    }
    for (int i = 0; i < 3; ++i) {
        best = std::min(best, PointTriangleDistance2(a.v[i], b.v[0], b.v[1], b.v[2]));
        best = std::min(best, PointTriangleDistance2(b.v[i], a.v[0], a.v[1], a.v[2]));
    }
    return best;
}

// Does the segment p0-p1 cross the triangle c0 c1 c2 (parameters with eps of slack)?
inline bool SegmentCrossesTriangle(const Vec3& p0, const Vec3& p1, const Vec3& c0, const Vec3& c1, const Vec3& c2,
                                   double eps)
{
    const Vec3 d = p1 - p0;
    const Vec3 e1 = c1 - c0;
    const Vec3 e2 = c2 - c0;
    const Vec3 h = Cross(d, e2);
    const double a = Dot(e1, h);
    if (std::abs(a) < 1e-12)
        return false;
    const Vec3 s = p0 - c0;
    const double u = Dot(s, h) / a;
    if (u < -eps || u > 1.0 + eps)
        return false;
    const Vec3 q = Cross(s, e1);
    const double w = Dot(d, q) / a;
    if (w < -eps || u + w > 1.0 + eps)
        return false;
    const double t = Dot(e2, q) / a;
    return t >= -eps && t <= 1.0 + eps;
}

// Does P lie in the triangle: within eps of its plane, and its projection inside (barycentric
// coordinates with eps of slack)?
inline bool PointInTriangle(const Vec3& P, const Vec3& c0, const Vec3& c1, const Vec3& c2, double eps)
{
    const Vec3 e0 = c1 - c0;
    const Vec3 e1 = c2 - c0;
    const Vec3 p = P - c0;
    const double d00 = Dot(e0, e0);
    const double d01 = Dot(e0, e1);
    const double d11 = Dot(e1, e1);
    const double d20 = Dot(p, e0);
    const double d21 = Dot(p, e1);
    const double den = d00 * d11 - d01 * d01;
    if (std::abs(den) < 1e-15)
        return false;
    const Vec3 n = Cross(e0, e1);
    const double planeDistance = std::abs(Dot(p, n)) / std::sqrt(Norm2(n));
    if (planeDistance > eps)
        return false;
    const double beta = (d11 * d20 - d01 * d21) / den;
    const double gamma = (d00 * d21 - d01 * d20) / den;
    return 1.0 - beta - gamma >= -eps && beta >= -eps && gamma >= -eps;
}

// Is either triangle within eps of the other: the distance test of TriangleTriangleDistance2,
// stopping at the first of its fifteen measures that is within reach.
inline bool TrianglesWithin(const Triangle& a, const Triangle& b, double eps)
{
    const double eps2 = eps * eps;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            if (SegmentSegmentDistance2(a.v[i], a.v[(i + 1) % 3], b.v[j], b.v[(j + 1) % 3]) <= eps2)
                return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (PointTriangleDistance2(a.v[i], b.v[0], b.v[1], b.v[2]) <= eps2
            || PointTriangleDistance2(b.v[i], a.v[0], a.v[1], a.v[2]) <= eps2)
            return true;
    }
    return false;
}

// Unit normal of the triangle's plane; zero for a degenerate triangle.
inline Vec3 UnitNormalOf(const Triangle& t)
{
    const Vec3 n = Cross(t.v[1] - t.v[0], t.v[2] - t.v[0]);
    const double length2 = Norm2(n);
    return length2 > 1e-300 ? n * (1.0 / std::sqrt(length2)) : Vec3{};
}

// A cheap proof that neither TrianglesCross nor TrianglesWithin can answer true for the pair:
// every corner of `b` lies on one side of the plane of `a` (unit normal `normalA`), the
// nearest at a distance m beyond what their slacks reach. Within eps needs m <= eps. A point
// whose barycentric coordinates in b are all at least -eps lies at least m - 2 eps x (farthest
// corner distance) from the plane of a; an edge of a crossing b, or a's corner within eps of
// the plane of b and projecting into it, needs such a point at 0, or within eps, of that
// plane. An edge of b meets the plane at a parameter within [-eps, 1 + eps] only when
// m <= eps x (farthest corner distance), which the same bound covers. 1 % spare for rounding;
// a degenerate `a` proves nothing.
inline bool PlaneSeparates(const Triangle& a, const Vec3& normalA, const Triangle& b, double eps)
{
    const Vec3& n = normalA;
    if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0)
        return false;
    const double s0 = Dot(b.v[0] - a.v[0], n);
    const double s1 = Dot(b.v[1] - a.v[0], n);
    const double s2 = Dot(b.v[2] - a.v[0], n);
    double nearest = 0.0;
    double farthest = 0.0;
    if (s0 > 0.0 && s1 > 0.0 && s2 > 0.0) {
        nearest = std::min({s0, s1, s2});
        farthest = std::max({s0, s1, s2});
    } else if (s0 < 0.0 && s1 < 0.0 && s2 < 0.0) {
        nearest = -std::max({s0, s1, s2});
        farthest = -std::min({s0, s1, s2});
    } else {
        return false;
    }
    return nearest > 1.01 * eps * (1.0 + 2.0 * farthest) + 1e-12;
}

// A cheap proof that TrianglesWithin answers false: along one of the nine axes across an
// edge of each triangle, the two triangles' projections lie farther apart than eps. Every
// measure TrianglesWithin takes is the distance between a point of each triangle, and no such
// distance is shorter than a gap along any direction. The two plane normals are the
// PlaneSeparates test's. 1 % spare for rounding; parallel edges prove nothing.
inline bool EdgeAxesSeparate(const Triangle& a, const Triangle& b, double eps)
{
    const Vec3 origin = a.v[0];
    const Vec3 pa[3] = {Vec3{}, a.v[1] - origin, a.v[2] - origin};
    const Vec3 pb[3] = {b.v[0] - origin, b.v[1] - origin, b.v[2] - origin};
    const Vec3 ea[3] = {pa[1], pa[2] - pa[1], pa[2]};
    const Vec3 eb[3] = {pb[1] - pb[0], pb[2] - pb[1], pb[0] - pb[2]};
    const double reach = 1.01 * eps;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Vec3 axis = Cross(ea[i], eb[j]);
            const double length2 = Norm2(axis);
            if (length2 < 1e-300)
                continue;
            const double a0 = Dot(pa[1], axis), a1 = Dot(pa[2], axis);
            const double aLo = std::min({0.0, a0, a1}), aHi = std::max({0.0, a0, a1});
            const double b0 = Dot(pb[0], axis), b1 = Dot(pb[1], axis), b2 = Dot(pb[2], axis);
            const double bLo = std::min({b0, b1, b2}), bHi = std::max({b0, b1, b2});
            const double gap = std::max(bLo - aHi, aLo - bHi);
            if (gap > 0.0 && gap * gap > (reach * reach + 1e-24) * length2)
                return true;
        }
    }
    return false;
}

// PlaneSeparates for every triangle inside `box` at once: the box's corners stand in for the
// triangle's (its nearest corner is no farther, its farthest no nearer, so the bound only gets
// stricter). `offset` is the normal's dot product with a point of the plane.
inline bool PlaneSeparatesBox(const Vec3& normal, double offset, const Aabb& box, double eps)
{
    if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 0.0)
        return false;
    const double centre = 0.5 * ((box.lo[0] + box.hi[0]) * normal.x + (box.lo[1] + box.hi[1]) * normal.y
                                 + (box.lo[2] + box.hi[2]) * normal.z)
                          - offset;
    const double radius = 0.5 * ((box.hi[0] - box.lo[0]) * std::abs(normal.x) + (box.hi[1] - box.lo[1]) * std::abs(normal.y)
                                 + (box.hi[2] - box.lo[2]) * std::abs(normal.z));
    double nearest = 0.0;
    double farthest = 0.0;
    if (centre - radius > 0.0) {
        nearest = centre - radius;
        farthest = centre + radius;
    } else if (centre + radius < 0.0) {
        nearest = -(centre + radius);
        farthest = -(centre - radius);
    } else {
        return false;
    }
    return nearest > 1.01 * eps * (1.0 + 2.0 * farthest) + 1e-12;
}

// OverlapWithin for boxes known not to be void, with the reach (twice the tolerance) given.
inline bool BoxesMeet(const Aabb& a, const Aabb& b, double reach)
{
    return a.lo[0] - b.hi[0] <= reach && b.lo[0] - a.hi[0] <= reach && a.lo[1] - b.hi[1] <= reach
           && b.lo[1] - a.hi[1] <= reach && a.lo[2] - b.hi[2] <= reach && b.lo[2] - a.hi[2] <= reach;
}

// TrianglesIntersect without its box test, for callers that hold the triangles' boxes.
inline bool TrianglesCross(const Triangle& a, const Triangle& b, double eps)
{
    for (int k = 0; k < 3; ++k) {
        if (SegmentCrossesTriangle(a.v[k], a.v[(k + 1) % 3], b.v[0], b.v[1], b.v[2], eps))
            return true;
        if (SegmentCrossesTriangle(b.v[k], b.v[(k + 1) % 3], a.v[0], a.v[1], a.v[2], eps))
            return true;
    }
    if (PointInTriangle(a.v[0], b.v[0], b.v[1], b.v[2], eps))
        return true;
    return PointInTriangle(b.v[0], a.v[0], a.v[1], a.v[2], eps);
}

inline bool TrianglesIntersect(const Triangle& a, const Triangle& b, double eps)
{
    if (!OverlapWithin(TriangleBox(a.v[0], a.v[1], a.v[2]), TriangleBox(b.v[0], b.v[1], b.v[2]), eps))
        return false;
    return TrianglesCross(a, b, eps);
}

} // namespace OvraCollisionGeometry
