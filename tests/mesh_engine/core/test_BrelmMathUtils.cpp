/*
 * Google Test cases that fix the results of the static helpers of BrelmMathUtils, reached through
 * the alias M. The helpers covered are tolerance constants and comparisons, scalar guards,
 * combinatorics, orientation predicates, and the B-spline tools, from knot vectors through span
 * search and basis evaluation to homogeneous coordinates. Table-driven tests loop over local Case
 * arrays, so each row names its inputs with the results expected. Many checks pin what comes back
 * for NaN, infinity, empty input, out-of-range indices and zero denominators.
 */
#include "BrelmMathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace test_BrelmMathUtils_cpp {

using M = BrelmMathUtils;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(BrelmMathUtils, NamedConstants)
{
    EXPECT_EQ(M::TIGHT_TOLERANCE(), 1e-12);
    EXPECT_EQ(M::DEFAULT_TOLERANCE(), 1e-9);
    EXPECT_EQ(M::ANGLE_TOLERANCE(), 1e-8);
    EXPECT_EQ(M::LOOSE_TOLERANCE(), 1e-6);
    EXPECT_EQ(M::MAX_COORDINATE(), 1e12);
    EXPECT_EQ(M::MIN_COORDINATE(), -1e12);
    EXPECT_EQ(M::PI(), 3.141592653589793);
    EXPECT_EQ(M::HALF_PI(), 1.5707963267948966);
    EXPECT_EQ(M::TWO_PI(), 6.283185307179586);
    // These are the factors π/180 and 180/π between degrees and radians.
    EXPECT_EQ(M::PI_OVER_180(), 0.017453292519943295);
    EXPECT_EQ(M::PI_UNDER_180(), 57.29577951308232);
}

// isEqual is strict: 0.2 < 0.25 passes, an exact 0.25 fails, and at tolerance 0 even equal values
// fail. isKnotEqual includes the tolerance, so 0.25 and an exact match at 0 pass, while 0.8 − 0.5,
// slightly above 0.3, fails. canUseCachedBasis always agrees with isKnotEqual.
TEST(BrelmMathUtils, TolerantComparisons)
{
    struct Case {
        double a, b, t;
        bool equal, knotEqual;
    };
    const Case cases[] = {
        {0.5, 0.75, 0.25, false, true},
        {0.5, 0.7, 0.25, true, true},
        {0.5, 0.8, 0.25, false, false},
        {1.0, 1.0, 0.0, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::isEqual(c.a, c.b, c.t), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(M::isKnotEqual(c.a, c.b, c.t), c.knotEqual);
        EXPECT_EQ(M::canUseCachedBasis(c.a, c.b, c.t), c.knotEqual);
    }
    // isZero is strict as well: 1e-9 is not zero at tolerance 1e-9.
    EXPECT_TRUE(M::isZero(-1e-10, 1e-9));
    EXPECT_FALSE(M::isZero(1e-9, 1e-9));
    EXPECT_TRUE(M::isOne(1.0 + 1e-10, 1e-9));
    EXPECT_FALSE(M::isFinite(kInf));
    EXPECT_FALSE(M::isFinite(kNaN));
    EXPECT_TRUE(M::isNaN(kNaN));
    // Coordinates are valid up to ±1e12 inclusive. isParameterValid rejects 1e12 itself but
    // accepts -9.9e11, infinity excluded.
    EXPECT_TRUE(M::isValidCoordinate(1e12));
    EXPECT_TRUE(M::isValidCoordinate(-1e12));
    EXPECT_FALSE(M::isValidCoordinate(1.0000001e12));
    EXPECT_FALSE(M::isValidCoordinate(kNaN));
    EXPECT_FALSE(M::isParameterValid(1e12, 0.0));
    EXPECT_TRUE(M::isParameterValid(-9.9e11, 0.0));
    EXPECT_FALSE(M::isParameterValid(kInf, 0.0));
}

TEST(BrelmMathUtils, ScalarHelpers)
{
    EXPECT_EQ(M::clamp(-1, 0, 2), 0.0);
    EXPECT_EQ(M::clamp(3, 0, 2), 2.0);
    EXPECT_EQ(M::clamp(1.5, 0, 2), 1.5);
    EXPECT_EQ(M::lerp(2, 4, 0.25), 2.5);
    EXPECT_EQ(M::smoothStep(0, 1, -1), 0.0);
    EXPECT_EQ(M::smoothStep(0, 1, 0.5), 0.5);
    EXPECT_EQ(M::smoothStep(0, 2, 3), 1.0);
    // Values within the tolerance of an end snap to it: 0.05 goes to 0 and 0.95 goes to 1.
    EXPECT_EQ(M::normalizeParameter(0.05, 0, 1, 0.1), 0.0);
    EXPECT_EQ(M::normalizeParameter(0.95, 0, 1, 0.1), 1.0);
    EXPECT_EQ(M::normalizeParameter(0.5, 0, 1, 0.1), 0.5);
    // 0.9 lies within the tolerance of 1.0 and snaps to it, while 0.8 is 0.2 away and stays.
    EXPECT_EQ(M::adjustParameterToBoundary(0.9, 1.0, 0.1 + 1e-15), 1.0);
    EXPECT_EQ(M::adjustParameterToBoundary(0.8, 1.0, 0.1), 0.8);
    // A divisor of 1e-10 is treated as zero and returns the fallback 7.
    EXPECT_EQ(M::safeDivide(1, 1e-10, 7), 7.0);
    EXPECT_EQ(M::safeDivide(1, 4, 7), 0.25);
    // Out-of-domain inputs are clamped: a negative root gives 0, acos of 1.5 gives 0 and of -1.5
    // gives π, and asin of ±2 gives ±π/2.
    EXPECT_EQ(M::safeSqrt(-4), 0.0);
    EXPECT_EQ(M::safeSqrt(4), 2.0);
    EXPECT_EQ(M::safeAcos(1.5), 0.0);
    EXPECT_EQ(M::safeAcos(-1.5), M::PI());
    EXPECT_EQ(M::safeAsin(2), M::HALF_PI());
    EXPECT_EQ(M::safeAsin(-2), -M::HALF_PI());
    EXPECT_DOUBLE_EQ(M::safeAsin(0.5), std::asin(0.5));
    EXPECT_EQ(M::sign(3), 1);
    EXPECT_EQ(M::sign(-0.1), -1);
    EXPECT_EQ(M::sign(0), 0);
    // NaN has sign 0, like 0 itself.
    EXPECT_EQ(M::sign(kNaN), 0);
    EXPECT_EQ(M::square(-3), 9.0);
    EXPECT_EQ(M::cube(-2), -8.0);
    EXPECT_DOUBLE_EQ(M::degreesToRadians(180), M::PI());
    EXPECT_DOUBLE_EQ(M::radiansToDegrees(M::PI()), 180.0);
    EXPECT_EQ(M::roundToPrecision(2.345, 2), 2.35);
    // Halves round away from zero: -2.5 gives -3.
    EXPECT_EQ(M::roundToPrecision(-2.5, 0), -3.0);
    // A grid step of 0 or below leaves the value unchanged; step 0.5 snaps 2.6 to 2.5.
    EXPECT_EQ(M::snapToGrid(2.6, 0), 2.6);
    EXPECT_EQ(M::snapToGrid(2.6, 0.5), 2.5);
    EXPECT_EQ(M::snapToGrid(2.6, -1), 2.6);
}

TEST(BrelmMathUtils, FactorialAndBinomial)
{
    struct Case {
        int n, k, binomial;
    };
    // Out-of-range k gives 0. C(34,17) is 2333606220, more than an int holds, so the expected
    // result is the capped 2147483647.
    const Case cases[] = {{5, 2, 10}, {5, 6, 0}, {5, -1, 0}, {5, 0, 1}, {5, 5, 1}, {10, 3, 120}, {30, 15, 155117520}, {34, 17, 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(M::binomialCoefficient(c.n, c.k), c.binomial) << c.n << " " << c.k;
    // A negative factorial gives 0.
    EXPECT_EQ(M::factorial(-3), 0.0);
    EXPECT_EQ(M::factorial(0), 1.0);
    EXPECT_EQ(M::factorial(1), 1.0);
    EXPECT_EQ(M::factorial(5), 120.0);
}

TEST(BrelmMathUtils, DistancesAreasAndConditioning)
{
    EXPECT_EQ(M::calculateDistance2D(0, 0, 3, 4), 5.0);
    EXPECT_EQ(M::calculateDistance3D(1, 1, 1, 3, 4, 7), 7.0);
    // The legs 4 and 3 give area 6.
    EXPECT_EQ(M::calculateTriangleArea(0, 0, 4, 0, 0, 3), 6.0);
    // Argument order is x1,y1,x2,y2,x3,y3: (0,0), (0,3), (4,0) have the opposite winding and still
    // give +6.
    EXPECT_EQ(M::calculateTriangleArea(0, 0, 0, 3, 4, 0), 6.0);
    // Empty input is stable. A value below the tolerance in magnitude, an infinity or a NaN each
    // counts as unstable, while -2 does not.
    EXPECT_FALSE(M::hasNumericalInstability({}, 1e-9));
    EXPECT_FALSE(M::hasNumericalInstability({1, -2}, 1e-9));
    EXPECT_TRUE(M::hasNumericalInstability({1, 1e-12}, 1e-9));
    EXPECT_TRUE(M::hasNumericalInstability({1, kInf}, 1e-9));
    EXPECT_TRUE(M::hasNumericalInstability({kNaN}, 1e-9));
    // The results fit the ratio of the longest to the shortest nonzero row: 5/0.5 = 10, and 5/1 =
    // 5 with the zero row passed over. All-zero or empty input gives infinity.
    EXPECT_DOUBLE_EQ(M::computeConditionNumber({{3, 4}, {0, 0.5}}), 10.0);
    EXPECT_EQ(M::computeConditionNumber({{0, 0}, {0, 0}}), kInf);
    EXPECT_EQ(M::computeConditionNumber({}), kInf);
    EXPECT_EQ(M::computeConditionNumber({{}}), kInf);
    EXPECT_DOUBLE_EQ(M::computeConditionNumber({{3, 4}, {0, 0}, {1, 0}}), 5.0);
    // The reciprocal 0.1 of a condition number of 10 passes a threshold of 0.01 but not 0.1.
    EXPECT_TRUE(M::isMatrixWellConditioned({{3, 4}, {0, 0.5}}, 0.01));
    EXPECT_FALSE(M::isMatrixWellConditioned({{3, 4}, {0, 0.5}}, 0.1));
}

TEST(BrelmMathUtils, Orientation3DAndInSphere)
{
    const BrelmPoint3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, 0, 1);
    // The result is a signed magnitude, not just a sign. The unit tetrahedron gives -1, swapping b
    // and c gives +1, and legs 2, 3, 1 give -6 = -(2·3·1). A coplanar d gives 0.
    EXPECT_EQ(M::orient3D(a, b, c, d), -1.0);
    EXPECT_EQ(M::orient3D(a, c, b, d), 1.0);
    EXPECT_EQ(M::orient3D(a, b, c, BrelmPoint3D(0.3, 0.3, 0)), 0.0);
    EXPECT_EQ(M::orient3D(a, BrelmPoint3D(2, 0, 0), BrelmPoint3D(0, 3, 0), BrelmPoint3D(0, 0, 1)), -6.0);
    const BrelmPoint3D centroid(0.25, 0.25, 0.25);
    // With the a, c, b, d order, a point inside the sphere is positive and one outside is
    // negative.
    EXPECT_GT(M::inSphere(a, c, b, d, centroid), 0.0);
    EXPECT_LT(M::inSphere(a, c, b, d, BrelmPoint3D(5, 5, 5)), 0.0);
    // The sign flips with the orientation of a, b, c, d.
    EXPECT_LT(M::inSphere(a, b, c, d, centroid), 0.0);
    // Cospherical: the point (1, 1, 0) lies on the sphere through the four corners.
    EXPECT_NEAR(M::inSphere(a, c, b, d, BrelmPoint3D(1, 1, 0)), 0.0, 1e-15);
}

TEST(BrelmMathUtils, KnotVectors)
{
    // 5 control points of degree 2 need 5 + 2 + 1 = 8 knots: three clamped ends of 0 and of 1,
    // with interior knots 1/3 and 2/3.
    const std::vector<double> clamped = M::generateClampedKnots(5, 2);
    ASSERT_EQ(clamped.size(), 8u);
    const double expected[] = {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(clamped[i], expected[i]);
    // Two points of degree 1 give the 4 unclamped knots 0 to 3. A negative count gives none.
    EXPECT_EQ(M::generateUniformKnots(2, 1), std::vector<double>({0, 1, 2, 3}));
    EXPECT_TRUE(M::generateUniformKnots(-1, 0).empty());
    EXPECT_TRUE(M::isValidKnotVector(clamped, 2, 5));
    EXPECT_FALSE(M::isValidKnotVector(clamped, 2, 4));
    // The vector must match the count and degree. Unsorted knots fail, and so do ends repeated
    // fewer than degree + 1 times, as in {0,0,0.5,1,1} at degree 2 and the unclamped uniform
    // vector.
    EXPECT_FALSE(M::isValidKnotVector({0, 0, 1, 0.5, 1, 1}, 1, 4));
    EXPECT_FALSE(M::isValidKnotVector({0, 0, 0.5, 1, 1}, 2, 2));
    EXPECT_FALSE(M::isValidKnotVector(M::generateUniformKnots(2, 1), 1, 2));
    // Multiplicity comes back as a double: 3 at 0, and 0 at a value that is not a knot.
    EXPECT_EQ(M::computeKnotMultiplicity(clamped, 0.0, 1e-9), 3.0);
    EXPECT_EQ(M::computeKnotMultiplicity(clamped, 0.5, 1e-9), 0.0);
    std::vector<double> knots = {0, 0, 1e-12, 0.5, 0.5 + 1e-3, 1, 1};
    // A knot within 1e-6 of the one kept before it is dropped, so the repeated 0s, 1e-12 and the
    // repeated 1s collapse, while the 1e-3 gap survives.
    M::optimizeKnotVector(knots, 1e-6);
    EXPECT_EQ(knots, std::vector<double>({0, 0.5, 0.5 + 1e-3, 1}));
    std::vector<double> single = {3};
    // A single knot is left alone.
    M::optimizeKnotVector(single, 1.0);
    EXPECT_EQ(single.size(), 1u);
}

TEST(BrelmMathUtils, SpanSearches)
{
    const std::vector<double> U = {0, 0, 0, 1, 2, 3, 3, 3};
    struct Case {
        double u;
        int linear, robust;
    };
    // At degree 2, u = 1.5 lies in [1,2), span 3. Spans are closed on the left, so 2.0 gives 4.
    // The end 3.0 stays in the last span, 4, and -5 clamps to the first, 2.
    const Case cases[] = {{1.5, 3, 3}, {0.5, 2, 2}, {2.0, 4, 4}, {3.0, 4, 4}, {-5, 2, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(M::findSpanLinear(c.u, 2, U), c.linear) << c.u;
        EXPECT_EQ(M::findSpanRobust(c.u, 2, U, 0.0), c.robust) << c.u;
    }
    EXPECT_EQ(M::findSpanBinarySearch(1.5, 2, U), 3);
    EXPECT_EQ(M::findSpanBinarySearch(0.0, 2, U), 2);
    // The robust search returns -1 for NaN, infinity and 1e12.
    EXPECT_EQ(M::findSpanRobust(kNaN, 2, U, 0.0), -1);
    EXPECT_EQ(M::findSpanRobust(kInf, 2, U, 0.0), -1);
    EXPECT_EQ(M::findSpanRobust(1e12, 2, U, 0.0), -1);

    // Above 32 knots the robust search bisects; it must agree with the linear scan.
    std::vector<double> many = M::generateClampedKnots(40, 3);
    ASSERT_GT(many.size(), 32u);
    // Steps of 0.013 sample 77 values across [0,1).
    for (double u = 0.0; u < 1.0; u += 0.013)
        EXPECT_EQ(M::findSpanRobust(u, 3, many, 0.0), M::findSpanLinear(u, 3, many)) << u;
}

TEST(BrelmMathUtils, BasisFunctionsAndDerivatives)
{
    const std::vector<double> U = {0, 0, 0, 1, 2, 3, 3, 3};
    std::vector<double> N;
    // At u = 1.5 in span 3 the three degree-2 basis values are 0.125, 0.75 and 0.125, which sum to
    // 1.
    M::coxDeBoorBasisFunctions(3, 1.5, 2, U, N);
    ASSERT_EQ(N.size(), 3u);
    EXPECT_DOUBLE_EQ(N[0], 0.125);
    EXPECT_DOUBLE_EQ(N[1], 0.75);
    EXPECT_DOUBLE_EQ(N[2], 0.125);
    // The recursive definition gives the same values.
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(M::coxDeBoorBasisFunction(1 + j, 2, 1.5, U), N[j], 1e-15);
    // The last interval includes its right end.
    EXPECT_EQ(M::coxDeBoorBasisFunction(6, 0, 3.0, U), 1.0);
    // Basis 4 is zero at u = 3.0, while basis 6 takes the value 1 there.
    EXPECT_EQ(M::coxDeBoorBasisFunction(4, 0, 3.0, U), 0.0);

    std::vector<std::vector<double>> D;
    // Row 0 repeats the basis values. The first derivatives sum to 0, as the basis sums to a
    // constant: -0.5, 0, 0.5.
    M::coxDeBoorBasisDerivatives(3, 1.5, 2, U, 2, D);
    ASSERT_EQ(D.size(), 3u);
    for (int j = 0; j < 3; ++j)
        EXPECT_DOUBLE_EQ(D[0][j], N[j]);
    EXPECT_NEAR(D[1][0] + D[1][1] + D[1][2], 0.0, 1e-15);
    EXPECT_NEAR(D[1][0], -0.5, 1e-15);
    EXPECT_NEAR(D[1][2], 0.5, 1e-15);
    // The second derivatives of degree 2 are constant on the span: 1, -2, 1.
    EXPECT_NEAR(D[2][0], 1.0, 1e-15);
    EXPECT_NEAR(D[2][1], -2.0, 1e-15);
    // Orders above the degree are zero.
    M::coxDeBoorBasisDerivatives(3, 1.5, 2, U, 4, D);
    ASSERT_EQ(D.size(), 5u);
    EXPECT_EQ(D[3], std::vector<double>(3, 0.0));
    EXPECT_EQ(D[4], std::vector<double>(3, 0.0));

    // A span outside the knot vector reads nothing and gives zeros.
    M::coxDeBoorBasisFunctions(7, 1.5, 2, U, N);
    // Spans 7, 0 and -3 fall outside the range that can be read, and give zero-filled results of
    // the normal shape.
    EXPECT_EQ(N, std::vector<double>(3, 0.0));
    M::coxDeBoorBasisFunctions(0, 1.5, 2, U, N);
    EXPECT_EQ(N, std::vector<double>(3, 0.0));
    M::coxDeBoorBasisDerivatives(-3, 1.5, 2, U, 1, D);
    EXPECT_EQ(D, std::vector<std::vector<double>>(2, std::vector<double>(3, 0.0)));

    std::vector<double> cache;
    M::precomputeBasisCache(3, 1.5, 2, U, cache);
    // The cache holds the span, u and the degree, followed by the basis values.
    EXPECT_EQ(cache, std::vector<double>({3, 1.5, 2, 0.125, 0.75, 0.125}));
}

TEST(BrelmMathUtils, Parameterisations)
{
    // Chord lengths 1, 1, 2 total 4, so the cumulative 0, 1, 2, 4 divided by 4 gives 0, 0.25, 0.5,
    // 1.
    EXPECT_EQ(M::computeChordLengthParameters({1, 1, 2}), std::vector<double>({0, 0.25, 0.5, 1}));
    // All-zero lengths fall back to uniform spacing, and no lengths give just {0}.
    EXPECT_EQ(M::computeChordLengthParameters({0, 0}), std::vector<double>({0, 0.5, 1}));
    EXPECT_EQ(M::computeChordLengthParameters({}), std::vector<double>({0}));
    // With exponent 0.5 the lengths become 1, 2, 2, total 5, giving 0, 0.2, 0.6, 1.
    EXPECT_EQ(M::computeCentripetalParameters({1, 4, 4}, 0.5), std::vector<double>({0, 0.2, 0.6, 1}));
}

TEST(BrelmMathUtils, HomogeneousCoordinates)
{
    std::vector<double> H;
    // The dimension is the point count over the weight count, 6/2 = 3. Each point is multiplied by
    // its weight and the weight is appended: (2,4,6,2) and (2,2.5,3,0.5).
    M::convertToHomogeneous({2, 0.5}, {1, 2, 3, 4, 5, 6}, H);
    EXPECT_EQ(H, std::vector<double>({2, 4, 6, 2, 2, 2.5, 3, 0.5}));
    std::vector<double> w, X;
    // With a stride of 4, the trailing 9 is ignored, and a zero weight gives a zero point.
    M::convertFromHomogeneous({2, 4, 6, 2, 1, 1, 1, 0, 9}, w, X);
    EXPECT_EQ(w, std::vector<double>({2, 0}));
    EXPECT_EQ(X, std::vector<double>({1, 2, 3, 0, 0, 0}));
    M::convertToHomogeneous({}, {1, 2}, H);
    EXPECT_TRUE(H.empty());
    M::convertToHomogeneous({1, 1}, {1, 2}, H); // d = 1
    EXPECT_EQ(H, std::vector<double>({1, 1, 2, 1}));

    // (1·0.5·1 + 3·0.5·3) / (1·0.5 + 3·0.5) = 5/2 = 2.5.
    EXPECT_DOUBLE_EQ(M::evaluateRationalPoint({1, 3}, {0.5, 0.5}, {1, 3}), 2.5);
    EXPECT_EQ(M::evaluateRationalPoint({}, {}, {}), 0.0);
    // {1,1} times {1,-1} sums to zero, so the denominator vanishes and 0 is returned, as it is for
    // empty input.
    EXPECT_EQ(M::evaluateRationalPoint({1, 3}, {1, 1}, {1, -1}), 0.0);
}

} // namespace test_BrelmMathUtils_cpp
