/*
 * Implements the scalar tolerance tests, guarded arithmetic, small geometry formulas and the two
 * determinant predicates of BrelmMathUtils as stateless static functions. The functions share no
 * state and do not call each other, except safeAcos and safeAsin, which use the angle constants,
 * and isMatrixWellConditioned, which calls computeConditionNumber. Several use a fixed absolute
 * cutoff of 1e-9 instead of a caller tolerance. orient3D and inSphere subtract their last point
 * from the others before forming the determinant, so they work on coordinate differences.
 */
#include "BrelmMathUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Strict less-than: a difference exactly equal to t counts as unequal here, while isKnotEqual and
// canUseCachedBasis accept it. A NaN operand makes every one of these tests false.
bool BrelmMathUtils::isEqual(double a, double b, double t) { return std::fabs(a - b) < t; }
bool BrelmMathUtils::isZero(double v, double t) { return std::fabs(v) < t; }
bool BrelmMathUtils::isOne(double v, double t) { return std::fabs(v - 1.0) < t; }
bool BrelmMathUtils::isKnotEqual(double a, double b, double t) { return std::fabs(a - b) <= t; }
bool BrelmMathUtils::canUseCachedBasis(double a, double b, double t) { return std::fabs(a - b) <= t; }
bool BrelmMathUtils::isFinite(double v) { return std::isfinite(v); }
bool BrelmMathUtils::isNaN(double v) { return std::isnan(v); }

bool BrelmMathUtils::isValidCoordinate(double v)
{
    // Bounds are inclusive, so exactly ±1e12 passes. Infinities and NaN are rejected by the
    // isfinite test before the range check.
    return std::isfinite(v) && v >= MIN_COORDINATE() && v <= MAX_COORDINATE();
}

// Unlike isValidCoordinate, the bound is strict, so a parameter of exactly 1e12 is rejected.
bool BrelmMathUtils::isParameterValid(double v, double) { return std::isfinite(v) && std::fabs(v) < 1e12; }

double BrelmMathUtils::clamp(double v, double lo, double hi)
{
    // NaN fails both comparisons and comes back unchanged.
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

// t is not clamped: a=0, b=1, t=2 gives 2, extrapolating past b.
double BrelmMathUtils::lerp(double a, double b, double t) { return a + (b - a) * t; }

double BrelmMathUtils::smoothStep(double e0, double e1, double x)
{
    // Example: e0=0, e1=2, x=1 gives s=0.5 and a result of 0.25*(3-1)=0.5. Any x at or beyond e1
    // gives 1.
    const double s = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

double BrelmMathUtils::normalizeParameter(double x, double lo, double hi, double t)
{
    // Snaps to an end when within t of it: lo=0, hi=1, t=1e-9, x=5e-10 returns 0. Any x below
    // lo+t, such as -3, also returns lo, so out-of-range values are clamped too.
    if (x <= lo + t)
        return lo;
    if (x >= hi - t)
        return hi;
    return x;
}

double BrelmMathUtils::adjustParameterToBoundary(double x, double boundary, double t)
{
    // Inclusive tolerance, matching isKnotEqual.
    return std::fabs(x - boundary) <= t ? boundary : x;
}

double BrelmMathUtils::safeDivide(double a, double b, double fallback)
{
    // The 1e-9 cutoff is absolute, so b=1e-10 returns fallback even though a/b would be finite.
    // The sign of b does not matter.
    return std::fabs(b) < 1e-9 ? fallback : a / b;
}

// A negative input, including a tiny negative left by rounding, gives 0 instead of NaN.
double BrelmMathUtils::safeSqrt(double v) { return v < 0.0 ? 0.0 : std::sqrt(v); }

double BrelmMathUtils::safeAcos(double v)
{
    // Out-of-range arguments map to the angle at the nearer end of [-1,1], so 1.0000001 gives 0
    // and -1.0000001 gives PI.
    if (v > 1.0)
        return 0.0;
    if (v < -1.0)
        return PI();
    return std::acos(v);
}

double BrelmMathUtils::safeAsin(double v)
{
    // Same treatment as safeAcos: values past ±1 give ±HALF_PI.
    if (v > 1.0)
        return HALF_PI();
    if (v < -1.0)
        return -HALF_PI();
    return std::asin(v);
}

int BrelmMathUtils::sign(double v)
{
    if (v > 0.0)
        return 1;
    if (v < 0.0)
        return -1;
    // Zero and NaN both give 0.
    return 0;
}

double BrelmMathUtils::square(double v) { return v * v; }
double BrelmMathUtils::cube(double v) { return v * v * v; }
double BrelmMathUtils::degreesToRadians(double v) { return v * PI_OVER_180(); }
double BrelmMathUtils::radiansToDegrees(double v) { return v * PI_UNDER_180(); }

double BrelmMathUtils::roundToPrecision(double v, int digits)
{
    // roundToPrecision(3.14159, 2) gives round(314.159)/100 = 3.14. Negative digits round to tens
    // and beyond: (1234, -1) uses f=0.1 and gives round(123.4)/0.1 = 1230.
    const double f = std::pow(10.0, digits);
    return std::round(v * f) / f;
}

double BrelmMathUtils::snapToGrid(double v, double g)
{
    // A zero or negative step leaves the value unchanged. Otherwise ties round away from zero, so
    // snapToGrid(7.5, 5) gives round(1.5)*5 = 10.
    if (g <= 0.0)
        return v;
    return std::round(v / g) * g;
}

double BrelmMathUtils::factorial(int n)
{
    // Negative n returns 0. n of 0 or 1 skips the loop and gives 1.
    if (n < 0)
        return 0.0;
    double r = 1.0;
    for (int i = 2; i <= n; ++i)
        r *= i;
    return r;
}

int BrelmMathUtils::binomialCoefficient(int n, int k)
{
    if (k > n || k < 0)
        return 0;
    if (k == 0 || k == n)
        return 1;
    // Uses the smaller of k and n-k to shorten the loop: n=5, k=2 gives m=2, then r=1*5/1=5 and
    // r=5*4/2=10.
    const int m = std::min(k, n - k);
    // Each step divides exactly; 64-bit steps keep the product from overflowing, and a
    // coefficient beyond the 32-bit range saturates instead of wrapping.
    long long r = 1;
    for (int i = 1; i <= m; ++i) {
        r = r * (n - i + 1) / i;
        if (r > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return static_cast<int>(r);
}

double BrelmMathUtils::calculateDistance2D(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double BrelmMathUtils::calculateDistance3D(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double BrelmMathUtils::calculateTriangleArea(double x1, double y1, double x2, double y2, double x3, double y3)
{
    // Half the absolute cross product, so vertex order does not matter and collinear points give
    // 0.
    return 0.5 * std::fabs(x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
}

bool BrelmMathUtils::hasNumericalInstability(const std::vector<double>& values, double threshold)
{
    // A single non-finite or near-zero entry flags the whole vector. An empty vector gives false.
    for (double v : values) {
        if (!std::isfinite(v) || std::fabs(v) < threshold)
            return true;
    }
    return false;
}

double BrelmMathUtils::computeConditionNumber(const std::vector<std::vector<double>>& matrix)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Only the first row is tested for emptiness. An empty matrix or an empty first row gives
    // infinity.
    if (matrix.empty() || matrix.front().empty())
        return inf;
    double largest = 0.0;
    double smallest = inf;
    // Returns the ratio of the largest to the smallest Euclidean row norm: rows [3,4] and [0,1]
    // give 5/1 = 5.
    for (const std::vector<double>& row : matrix) {
        double sum = 0.0;
        for (double v : row)
            sum += v * v;
        const double norm = std::sqrt(sum);
        largest = std::max(largest, norm);
        // Rows of norm up to 1e-9 can still raise largest but are kept out of smallest, so a zero
        // row does not make the ratio infinite. Only when every row is that short does smallest
        // stay infinite.
        if (norm > 1e-9)
            smallest = std::min(smallest, norm);
    }
    if (smallest == inf)
        return inf;
    return largest / smallest;
}

bool BrelmMathUtils::isMatrixWellConditioned(const std::vector<std::vector<double>>& matrix, double t)
{
    // With t=1e-6 the bound is 1e6. The infinite result for an empty matrix or all-tiny rows
    // always fails.
    return computeConditionNumber(matrix) < 1.0 / t;
}

double BrelmMathUtils::orient3D(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                const BrelmPoint3D& d)
{
    // Subtracting d turns the 4x4 orientation determinant into a 3x3 one over a-d, b-d and c-d.
    const double adx = a.getX() - d.getX(), ady = a.getY() - d.getY(), adz = a.getZ() - d.getZ();
    const double bdx = b.getX() - d.getX(), bdy = b.getY() - d.getY(), bdz = b.getZ() - d.getZ();
    const double cdx = c.getX() - d.getX(), cdy = c.getY() - d.getY(), cdz = c.getZ() - d.getZ();
    // The value is six times the signed volume of tetrahedron abcd and is zero for coplanar
    // points. a=(1,0,0), b=(0,1,0), c=(0,0,1), d=origin gives the identity determinant, 1.
    return adx * (bdy * cdz - bdz * cdy) - ady * (bdx * cdz - bdz * cdx) + adz * (bdx * cdy - bdy * cdx);
}

double BrelmMathUtils::inSphere(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                const BrelmPoint3D& d, const BrelmPoint3D& e)
{
    // Each row holds one of a..d minus e plus its squared length, so the determinant is zero when
    // all five points lie on one sphere.
    const BrelmPoint3D* pts[4] = {&a, &b, &c, &d};
    double m[4][4];
    for (int i = 0; i < 4; ++i) {
        const double x = pts[i]->getX() - e.getX();
        const double y = pts[i]->getY() - e.getY();
        const double z = pts[i]->getZ() - e.getZ();
        m[i][0] = x;
        m[i][1] = y;
        m[i][2] = z;
        m[i][3] = x * x + y * y + z * z;
    }
    auto det3 = [](double a0, double a1, double a2, double b0, double b1, double b2, double c0, double c1,
                   double c2) { return a0 * (b1 * c2 - b2 * c1) - a1 * (b0 * c2 - b2 * c0) + a2 * (b0 * c1 - b1 * c0); };
    // Cofactor expansion along the row of a.
    double det = 0.0;
    for (int col = 0; col < 4; ++col) {
        double minor[9];
        int k = 0;
        // Copies rows 1 to 3, skipping column col, into minor in row-major order, which is the
        // argument order det3 expects.
        for (int r = 1; r < 4; ++r) {
            for (int cc = 0; cc < 4; ++cc) {
                if (cc != col)
                    minor[k++] = m[r][cc];
            }
        }
        const double cof = det3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7],
                                minor[8]);
        // Signs alternate +, -, +, - across columns 0 to 3.
        det += ((col % 2 == 0) ? 1.0 : -1.0) * m[0][col] * cof;
    }
    return det;
}
