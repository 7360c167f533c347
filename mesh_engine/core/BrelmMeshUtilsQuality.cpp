// Per-element measures of BrelmMeshUtils: areas, volumes, angles and the quality scores.
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
// kDeg turns radians into degrees for the angle scores.
constexpr double kDeg = 180.0 / kPi;
constexpr double kSmall = 1e-12;   // triangles, tetrahedra, angles
constexpr double kTiny = 1e-14;    // quadrilaterals, hexahedra

// Rounding can push a cosine just past ±1, where acos would return NaN.
double clampUnit(double c) { return std::max(-1.0, std::min(1.0, c)); }

// Returns shortest over longest of count lengths, in [0, 1]; lengths 3, 4, 5 give 0.6. A threshold
// of 0.0 never triggers the zero return, since distances are not negative.
double edgeRatio(const double* lengths, int count, double threshold)
{
    double lo = lengths[0], hi = lengths[0];
    for (int i = 1; i < count; ++i) {
        lo = std::min(lo, lengths[i]);
        hi = std::max(hi, lengths[i]);
    }
    if (hi < threshold)
        return 0.0;
    return lo / hi;
}

// Returns the angle in radians, in [0, π], or 0 when either vector is shorter than threshold.
double angleBetween(const BrelmVector3D& u, const BrelmVector3D& v, double threshold)
{
    const double lu = u.magnitude(), lv = v.magnitude();
    if (lu < threshold || lv < threshold)
        return 0.0;
    return std::acos(clampUnit(u.dot(v) / (lu * lv)));
}

// Agreement of the two triangle normals of a quadrilateral face: 1 flat and convex, 0 folded.
bool faceAgreement(const BrelmPoint3D& p, const BrelmPoint3D& q, const BrelmPoint3D& r, const BrelmPoint3D& s,
                   double& value)
{
    // Both triangles share the diagonal p to r. The cosine of their normals is mapped from [-1, 1]
    // to [0, 1], so perpendicular normals give 0.5. On false, value is left untouched.
    const BrelmVector3D na = BrelmVector3D(p, q).cross(BrelmVector3D(p, r));
    const BrelmVector3D nb = BrelmVector3D(p, r).cross(BrelmVector3D(p, s));
    const double la = na.magnitude(), lb = nb.magnitude();
    if (la < kTiny || lb < kTiny)
        return false;
    value = (clampUnit(na.dot(nb) / (la * lb)) + 1.0) * 0.5;
    return true;
}

} // namespace

double BrelmMeshUtils::calculateTriangleArea(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c)
{
    // Half the cross-product length; (0,0,0), (1,0,0), (0,1,0) gives 0.5.
    return BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).magnitude() * 0.5;
}

double BrelmMeshUtils::calculateTetrahedronVolume(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                  const BrelmPoint3D& c, const BrelmPoint3D& d)
{
    // Absolute scalar triple product over 6, so corner order does not change the sign; the unit
    // corner tetrahedron gives 1/6.
    return std::fabs(BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).dot(BrelmVector3D(a, d))) / 6.0;
}

double BrelmMeshUtils::calculateAngle(const BrelmVector3D& u, const BrelmVector3D& v)
{
    return angleBetween(u, v, kSmall);
}

std::vector<double> BrelmMeshUtils::getTriangleAngles(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                      const BrelmPoint3D& c)
{
    // Interior angles in radians at a, b and c, in that order.
    return {angleBetween(BrelmVector3D(a, b), BrelmVector3D(a, c), kSmall),
            angleBetween(BrelmVector3D(b, a), BrelmVector3D(b, c), kSmall),
            angleBetween(BrelmVector3D(c, a), BrelmVector3D(c, b), kSmall)};
}

double BrelmMeshUtils::calculateAspectRatio(const std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    const auto mm = std::minmax_element(values.begin(), values.end());
    // Smallest over largest value: {2, 4} gives 0.5. A largest value below kSmall gives 0.
    if (*mm.second < kSmall)
        return 0.0;
    return *mm.first / *mm.second;
}

// Angles arrive in radians and are compared in degrees with the regular polygon's angle. The
// largest relative deviation is returned, capped at 1: a 90, 45, 45 degree triangle gives
// max(30/60, 15/60) = 0.5, and five angles use 108.
double BrelmMeshUtils::calculateSkewness(const std::vector<double>& angles)
{
    if (angles.empty())
        return 1.0;
    const size_t n = angles.size();
    double ideal;
    if (n == 3)
        ideal = 60.0;
    else if (n == 4)
        ideal = 90.0;
    else
        ideal = (static_cast<double>(n) - 2.0) * 180.0 / static_cast<double>(n);
    double worst = 0.0;
    for (double a : angles)
        worst = std::max(worst, std::fabs(a * kDeg - ideal) / ideal);
    return std::min(worst, 1.0);
}

double BrelmMeshUtils::calculateTriangleQuality(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                                BrelmMeshQualityMetric metric)
{
    const double lengths[3] = {a.distanceTo(b), b.distanceTo(c), c.distanceTo(a)};
    // Any near-zero edge or area scores 0 before the metric is read, and so does a metric value
    // outside 0 to 5.
    if (lengths[0] < kSmall || lengths[1] < kSmall || lengths[2] < kSmall)
        return 0.0;
    const double area = calculateTriangleArea(a, b, c);
    if (area < kSmall)
        return 0.0;
    if (static_cast<int>(metric) > 5 || static_cast<int>(metric) < 0)
        return 0.0;
    switch (static_cast<int>(metric)) {
    case 0:
        return edgeRatio(lengths, 3, 0.0);
    // Scores 1 when every angle equals third and drops linearly with the largest deviation from
    // it.
    case 1: {
        const double third = 1.0471975511965976;
        double d = 0.0;
        for (double angle : getTriangleAngles(a, b, c))
            d = std::max(d, std::fabs(angle - third));
        return 1.0 - d / third;
    }
    // Area already passed the kSmall check, so this is 1 unless area equals kSmall exactly.
    case 2:
        return area > kSmall ? 1.0 : 0.0;
    // Metrics 3 and 4 return the smallest and largest angle in degrees, not a 0-to-1 score.
    case 3: {
        const std::vector<double> angles = getTriangleAngles(a, b, c);
        return *std::min_element(angles.begin(), angles.end()) * kDeg;
    }
    case 4: {
        const std::vector<double> angles = getTriangleAngles(a, b, c);
        return *std::max_element(angles.begin(), angles.end()) * kDeg;
    }
    case 5: {
        const double again[3] = {a.distanceTo(b), b.distanceTo(c), c.distanceTo(a)};
        return edgeRatio(again, 3, kSmall);
    }
    default:
        return 0.0;
    }
}

double BrelmMeshUtils::calculateQuadrilateralQuality(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                     const BrelmPoint3D& c, const BrelmPoint3D& d,
                                                     BrelmMeshQualityMetric metric)
{
    // Edges run a-b-c-d-a, so corners must be given in order round the face.
    const double edges[4] = {a.distanceTo(b), b.distanceTo(c), c.distanceTo(d), d.distanceTo(a)};
    for (double e : edges)
        if (e < kTiny)
            return 0.0;
    const double diag1 = a.distanceTo(c), diag2 = b.distanceTo(d);
    const double dmax = std::max(diag1, diag2), dmin = std::min(diag1, diag2);
    // Shorter over longer diagonal, so 1 for any rectangle.
    const double diagonalRatio = dmax < kTiny ? 0.0 : dmin / dmax;

    switch (static_cast<int>(metric)) {
    case 0:
    case 5:
        return edgeRatio(edges, 4, kTiny);
    case 1:
        return diagonalRatio;
    case 2: {
        // Area uses the split along a-c, divided by the squared mean edge and capped at 1. A unit
        // square gives 1; a 2 by 1 rectangle gives 2 / 1.5² ≈ 0.89.
        const double area = calculateTriangleArea(a, b, c) + calculateTriangleArea(a, c, d);
        if (area < kTiny)
            return 0.0;
        const double m = (edges[0] + edges[1] + edges[2] + edges[3]) * 0.25;
        if (m * m < kTiny)
            return 0.0;
        return std::min(area / (m * m), 1.0);
    }
    case 3: {
        const BrelmPoint3D corners[4] = {a, b, c, d};
        // 1e30 is a sentinel; if no corner is measured it stays above 1e20 and 0 is returned.
        double smallest = 1e30;
        for (int i = 0; i < 4; ++i) {
            const BrelmVector3D toPrev(corners[i], corners[(i + 3) % 4]);
            const BrelmVector3D toNext(corners[i], corners[(i + 1) % 4]);
            if (toPrev.magnitude() >= kTiny && toNext.magnitude() >= kTiny)
                smallest = std::min(smallest, angleBetween(toPrev, toNext, kTiny) * kDeg);
        }
        return smallest > 1e20 ? 0.0 : smallest;
    }
    case 6: {
        double value = 0.0;
        return faceAgreement(a, b, c, d, value) ? value : 0.0;
    }
    default:
        // Every other metric value, negatives included, averages the edge ratio and the diagonal
        // ratio.
        return 0.5 * edgeRatio(edges, 4, kTiny) + 0.5 * diagonalRatio;
    }
}

double BrelmMeshUtils::calculateTetrahedronQuality(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                   const BrelmPoint3D& c, const BrelmPoint3D& d,
                                                   BrelmMeshQualityMetric metric)
{
    const double edges[6] = {a.distanceTo(b), a.distanceTo(c), a.distanceTo(d),
                             b.distanceTo(c), b.distanceTo(d), c.distanceTo(d)};
    for (double e : edges)
        if (e < kSmall)
            return 0.0;
    // Metric values outside 0 to 7 score 0, as do degenerate edges or volume.
    const double volume = calculateTetrahedronVolume(a, b, c, d);
    const int m = static_cast<int>(metric);
    if (volume < kSmall || m < 0 || m > 7)
        return 0.0;
    auto faceAreaSum = [&]() {
        return calculateTriangleArea(a, b, c) + calculateTriangleArea(a, b, d) + calculateTriangleArea(a, c, d) +
               calculateTriangleArea(b, c, d);
    };
    switch (m) {
    case 0:
        return edgeRatio(edges, 6, 0.0);
    // One minus the standard deviation of the six edges over their mean, floored at 0; a regular
    // tetrahedron gives 1.
    case 1: {
        double mean = 0.0;
        for (double e : edges)
            mean += e;
        mean /= 6.0;
        if (mean < kSmall)
            return 0.0;
        double variance = 0.0;
        for (double e : edges)
            variance += (e - mean) * (e - mean);
        variance /= 6.0;
        return std::max(1.0 - std::sqrt(variance) / mean, 0.0);
    }
    case 2:
        // A sign, not a score: +1 when d lies on the side the a-b by a-c normal points to,
        // otherwise -1.
        return BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).dot(BrelmVector3D(a, d)) > 0.0 ? 1.0 : -1.0;
    case 3: {
        const double s = faceAreaSum();
        // r is the inradius 3V/S. For the unit corner tetrahedron, S ≈ 2.366 and r ≈ 0.211; with
        // the longest edge √2 the score is about 0.90. A regular tetrahedron exceeds 1 here and is
        // capped.
        const double r = 3.0 * volume / s;
        const double longest = *std::max_element(edges, edges + 6);
        if (longest < kSmall)
            return 0.0;
        return std::min(6.0 * r / longest, 1.0);
    }
    case 5:
        return edgeRatio(edges, 6, kSmall);
    default: { // 4, 6 and 7
        const double s = faceAreaSum();
        if (s < kSmall)
            return 0.0;
        // For the unit corner tetrahedron, 36V² is 1 and S³ ≈ 13.25, so the score is about 0.076.
        return std::min(36.0 * volume * volume / (s * s * s), 1.0);
    }
    }
}

double BrelmMeshUtils::calculateHexahedronQuality(const BrelmPoint3D corners[8], BrelmMeshQualityMetric metric)
{
    // Edge list assumes corners 0 to 3 round one face and 4 to 7 round the other, with i joined to
    // i + 4.
    static const int edgePairs[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    double edges[12];
    for (int i = 0; i < 12; ++i) {
        edges[i] = corners[edgePairs[i][0]].distanceTo(corners[edgePairs[i][1]]);
        if (edges[i] < kTiny)
            return 0.0;
    }
    const BrelmPoint3D* P = corners;
    if (static_cast<int>(metric) == 2) {
        double mean = 0.0;
        for (double e : edges)
            mean += e;
        mean /= 12.0;
        if (mean * mean * mean < kTiny)
            return 0.0;
        // Five tetrahedra fill the hexahedron: four corner ones around corners 2, 0, 5 and 7, plus
        // a central one. A unit cube gives 4 × 1/6 + 1/3 = 1.
        const double volume = calculateTetrahedronVolume(P[1], P[2], P[3], P[6]) +
                              calculateTetrahedronVolume(P[0], P[1], P[3], P[4]) +
                              calculateTetrahedronVolume(P[1], P[4], P[5], P[6]) +
                              calculateTetrahedronVolume(P[3], P[4], P[6], P[7]) +
                              calculateTetrahedronVolume(P[1], P[3], P[4], P[6]);
        return std::min(volume / (mean * mean * mean), 1.0);
    }
    if (static_cast<int>(metric) == 6) {
        static const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 3, 7, 4}};
        double sum = 0.0;
        for (const auto& f : faces) {
            double value = 0.0;
            if (faceAgreement(P[f[0]], P[f[1]], P[f[2]], P[f[3]], value))
                sum += value;
        }
        // A face with a degenerate triangle adds nothing but still counts in the divisor of 6.
        return sum / 6.0;
    }
    // Any other metric value scores the ratio over all twelve edges.
    return edgeRatio(edges, 12, kTiny);
}
