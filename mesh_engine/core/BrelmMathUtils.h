/*
 * Declares BrelmMathUtils as a holder of functions: the private constructor blocks instances from
 * outside, and every declared function apart from assignment is static and keeps no state. The
 * named constants are functions returning fixed literals. The B-spline functions work on knot
 * vectors whose size is control points plus degree plus one, as generateClampedKnots builds them.
 * The span finders produce the span index that the basis routines take as their first argument.
 */
#pragma once
// Named tolerances, tolerant scalar helpers, the two orientation predicates of the
// Delaunay and octree meshers, and the B-spline helpers of the engine. Every function
// answers degenerate input with a fixed value; none reports an error.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <vector>

class BRELM_MESH_EXPORT BrelmMathUtils {
public:
    // The class holds no data, so assignment has nothing to copy and returns itself.
    BrelmMathUtils& operator=(const BrelmMathUtils&) { return *this; }

    // The scalar functions take their tolerance as an argument. The .cpp bodies use literal
    // cutoffs such as 1e-9 rather than calling these.
    static double TIGHT_TOLERANCE() { return 1e-12; }
    static double DEFAULT_TOLERANCE() { return 1e-9; }
    static double ANGLE_TOLERANCE() { return 1e-8; }
    static double LOOSE_TOLERANCE() { return 1e-6; }
    // isValidCoordinate reads these bounds, but isParameterValid and findSpanRobust repeat 1e12 as
    // a literal, so changing the value here leaves those two unchanged.
    static double MAX_COORDINATE() { return 1e12; }
    static double MIN_COORDINATE() { return -1e12; }
    static double PI() { return 3.141592653589793; }
    static double HALF_PI() { return 1.5707963267948966; }
    static double TWO_PI() { return 6.283185307179586; }
    // pi/180 for degreesToRadians. PI_UNDER_180 is its inverse, 180/pi, used by radiansToDegrees.
    static double PI_OVER_180() { return 0.017453292519943295; }
    static double PI_UNDER_180() { return 57.29577951308232; }

    // Scalars.
    static bool isEqual(double a, double b, double tolerance);
    static bool isZero(double v, double tolerance);
    static bool isOne(double v, double tolerance);
    // Accepts a difference equal to the tolerance, unlike isEqual.
    static bool isKnotEqual(double a, double b, double tolerance);
    static bool canUseCachedBasis(double a, double b, double tolerance);
    static bool isFinite(double v);
    static bool isNaN(double v);
    static bool isValidCoordinate(double v);
    static bool isParameterValid(double v, double unused = 0.0);
    static double clamp(double v, double lo, double hi);
    static double lerp(double a, double b, double t);
    static double smoothStep(double e0, double e1, double x);
    static double normalizeParameter(double x, double lo, double hi, double tolerance);
    static double adjustParameterToBoundary(double x, double boundary, double tolerance);
    static double safeDivide(double a, double b, double fallback);
    static double safeSqrt(double v);
    static double safeAcos(double v);
    static double safeAsin(double v);
    static int sign(double v);
    static double square(double v);
    static double cube(double v);
    static double degreesToRadians(double v);
    static double radiansToDegrees(double v);
    static double roundToPrecision(double v, int digits);
    static double snapToGrid(double v, double grid);
    static double factorial(int n);
    // Saturates at the largest int instead of wrapping. A k below 0 or above n gives 0.
    static int binomialCoefficient(int n, int k);
    static double calculateDistance2D(double x1, double y1, double x2, double y2);
    static double calculateDistance3D(double x1, double y1, double z1, double x2, double y2, double z2);
    static double calculateTriangleArea(double x1, double y1, double x2, double y2, double x3, double y3);
    static bool hasNumericalInstability(const std::vector<double>& values, double threshold);
    static double computeConditionNumber(const std::vector<std::vector<double>>& matrix);
    // True when the row-norm ratio from computeConditionNumber is below 1/tolerance.
    static bool isMatrixWellConditioned(const std::vector<std::vector<double>>& matrix, double tolerance);

    // Predicates, evaluated directly in double precision (no exact fallback).
    static double orient3D(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                           const BrelmPoint3D& d);
    // Zero when e lies on the sphere through a, b, c and d. The sign also flips with the
    // orientation of those four.
    static double inSphere(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                           const BrelmPoint3D& d, const BrelmPoint3D& e);

    // B-splines.
    static std::vector<double> generateUniformKnots(int a, int b);
    // Returns degree+1 zeros, evenly spaced interior knots, then degree+1 ones.
    static std::vector<double> generateClampedKnots(int controlPointCount, int degree);
    static bool isValidKnotVector(const std::vector<double>& knots, int degree, int controlPointCount);
    // Counts knots strictly within tolerance of u and returns the count as a double.
    static double computeKnotMultiplicity(const std::vector<double>& knots, double u, double tolerance);
    static void optimizeKnotVector(std::vector<double>& knots, double tolerance);
    // Each finder returns the span i with knots[i] <= u < knots[i+1], limited to [degree, n],
    // where n = knots.size() - degree - 2. findSpanRobust alone returns -1 for a bad u or too
    // short a vector.
    static int findSpanLinear(double u, int degree, const std::vector<double>& knots);
    static int findSpanBinarySearch(double u, int degree, const std::vector<double>& knots);
    static int findSpanRobust(double u, int degree, const std::vector<double>& knots, double unused = 0.0);
    static double coxDeBoorBasisFunction(int i, int degree, double u, const std::vector<double>& knots);
    // Writes the degree+1 basis values that can be nonzero on the given span.
    static void coxDeBoorBasisFunctions(int span, double u, int degree, const std::vector<double>& knots,
                                        std::vector<double>& basis);
    // Row q of derivatives holds the q-th derivatives of those same degree+1 functions.
    static void coxDeBoorBasisDerivatives(int span, double u, int degree, const std::vector<double>& knots,
                                          int derivativeCount, std::vector<std::vector<double>>& derivatives);
    // Cache layout: span, u and degree as doubles, then the degree+1 basis values.
    static void precomputeBasisCache(int span, double u, int degree, const std::vector<double>& knots,
                                     std::vector<double>& cache);
    // Both return segmentLengths.size()+1 parameters running from 0 to 1.
    static std::vector<double> computeChordLengthParameters(const std::vector<double>& segmentLengths);
    static std::vector<double> computeCentripetalParameters(const std::vector<double>& segmentLengths,
                                                            double exponent);
    // homogeneous stores each point's weighted coordinates followed by its weight.
    // convertFromHomogeneous reads that layout only for three coordinates per point.
    static void convertToHomogeneous(const std::vector<double>& weights, const std::vector<double>& coords,
                                     std::vector<double>& homogeneous);
    static void convertFromHomogeneous(const std::vector<double>& homogeneous, std::vector<double>& weights,
                                       std::vector<double>& coords);
    static double evaluateRationalPoint(const std::vector<double>& values, const std::vector<double>& basis,
                                        const std::vector<double>& weights);

private:
    // Private and defaulted, so everything is called through the class name.
    BrelmMathUtils() = default;
};
