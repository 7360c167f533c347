/*
 * Google Test cases that fix how the 2D and 3D point, 3D vector and bounding box types behave,
 * down to exact results at their edges. Each test builds a few values, applies one group of
 * operations and compares the results, mostly exactly, since expectPoint and expectVector default
 * to a tolerance of 0. The edge cases covered are division by tiny divisors, the tolerance rules
 * of equality, the empty and infinite box states held as ±kMax sentinels, NaN bounds, degenerate
 * boxes, and boxes moved by BrelmMatrix4x4 transforms. No state is shared between tests.
 */
#include "BrelmGeometryTypes.h"
#include "BrelmMatrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_BrelmGeometryTypes_cpp {

namespace {
// An empty box holds this value as its minimum on every axis and its negation as its maximum, so
// the first point merged in replaces both.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kPi = 3.141592653589793;

// With the default tolerance of 0, EXPECT_NEAR demands exact equality.
void expectPoint(const BrelmPoint3D& p, double x, double y, double z, double tol = 0.0)
{
    EXPECT_NEAR(p.getX(), x, tol);
    EXPECT_NEAR(p.getY(), y, tol);
    EXPECT_NEAR(p.getZ(), z, tol);
}

void expectVector(const BrelmVector3D& v, double x, double y, double z, double tol = 0.0)
{
    EXPECT_NEAR(v.x(), x, tol);
    EXPECT_NEAR(v.y(), y, tol);
    EXPECT_NEAR(v.z(), z, tol);
}
} // namespace

// The same divisor gives three different behaviours. At 2.0 every type divides normally. At ±1e-13
// the 2D point still divides, giving (1e13, 2e13), but the 3D point comes back unchanged as (1, 2,
// 3) and the vector becomes zero. At 1e-16 and 0 the 2D point also gives (0, 0).
TEST(BrelmGeometryTypes, DivisionByNearZeroDiffersPerType)
{
    struct Case {
        double divisor;
        double p2x, p2y;      // BrelmPoint2D (1, 2)
        double p3x, p3y, p3z; // BrelmPoint3D (1, 2, 3)
        double vx, vy, vz;    // BrelmVector3D (1, 2, 3)
    };
    // Each row holds a divisor followed by the expected 2D point, 3D point and vector.
    const Case cases[] = {
        {2.0, 0.5, 1.0, 0.5, 1.0, 1.5, 0.5, 1.0, 1.5},
        {1e-13, 1e13, 2e13, 1, 2, 3, 0, 0, 0},
        {-1e-13, -1e13, -2e13, 1, 2, 3, 0, 0, 0},
        {1e-16, 0, 0, 1, 2, 3, 0, 0, 0},
        {0.0, 0, 0, 1, 2, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        const BrelmPoint2D p2 = BrelmPoint2D(1, 2) / c.divisor;
        // The tolerance is relative, |expected| × 1e-15, so it is exactly 0 when the expected
        // value is 0.
        EXPECT_NEAR(p2.getX(), c.p2x, std::fabs(c.p2x) * 1e-15);
        EXPECT_NEAR(p2.getY(), c.p2y, std::fabs(c.p2y) * 1e-15);
        expectPoint(BrelmPoint3D(1, 2, 3).divide(c.divisor), c.p3x, c.p3y, c.p3z);
        expectVector(BrelmVector3D(1, 2, 3) / c.divisor, c.vx, c.vy, c.vz);
    }
}

// 2D equality uses the Euclidean distance and includes the tolerance: (3, 4) lies at distance 5,
// so it passes at 5.0 and fails at 4.999. 3D points and vectors compare each axis strictly. A
// difference of 0.5 on one axis fails at tolerance 0.5, while 0.4 on every axis passes even though
// the distance is about 0.69.
TEST(BrelmGeometryTypes, EqualityIsInclusiveIn2DAndStrictPerAxisIn3D)
{
    EXPECT_TRUE(BrelmPoint2D(0, 0).isEqual(BrelmPoint2D(3, 4), 5.0));
    EXPECT_FALSE(BrelmPoint2D(0, 0).isEqual(BrelmPoint2D(3, 4), 4.999));
    EXPECT_FALSE(BrelmPoint3D(0, 0, 0).isEqual(BrelmPoint3D(0.5, 0, 0), 0.5));
    EXPECT_TRUE(BrelmPoint3D(0, 0, 0).isEqual(BrelmPoint3D(0.4, 0.4, 0.4), 0.5));
    EXPECT_FALSE(BrelmVector3D(0, 0, 0).isEqual(BrelmVector3D(0, 0, 0.5), 0.5));
}

TEST(BrelmGeometryTypes, PointArithmetic)
{
    const BrelmPoint2D a(1, 2), b(4, 6);
    EXPECT_DOUBLE_EQ(a.distanceTo(b), 5.0);
    EXPECT_DOUBLE_EQ(a.distanceSquaredTo(b), 25.0);
    EXPECT_DOUBLE_EQ(a.midpointTo(b).getX(), 2.5);
    EXPECT_DOUBLE_EQ((b - a).getY(), 4.0);
    EXPECT_DOUBLE_EQ((a + b).getX(), 5.0);
    EXPECT_DOUBLE_EQ((a * 3).getY(), 6.0);
    BrelmPoint2D m;
    m.setCoords(7, 8);
    // data() gives the coordinates in x, y order.
    EXPECT_EQ(m.data()[1], 8.0);

    const BrelmPoint3D p(1, 2, 3), q(4, 6, 3);
    expectPoint(p + q, 5, 8, 6);
    expectPoint(q - p, 3, 4, 0);
    expectPoint(p + BrelmVector3D(1, 1, 1), 2, 3, 4);
    expectPoint(p - BrelmVector3D(1, 1, 1), 0, 1, 2);
    expectPoint(p * 2, 2, 4, 6);
    expectPoint(p.midpointTo(q), 2.5, 4, 3);
    EXPECT_DOUBLE_EQ(p.distanceTo(q), 5.0);
    expectVector(p.vectorTo(q), 3, 4, 0);
    // The two-point constructor gives q − p, the same as p.vectorTo(q).
    expectVector(BrelmVector3D(p, q), 3, 4, 0);
    double x, y, z;
    q.getCoords(x, y, z);
    // 4 + 6 + 3 = 13 checks that getCoords fills all three outputs.
    EXPECT_EQ(x + y + z, 13.0);
}

TEST(BrelmGeometryTypes, VectorOperations)
{
    const BrelmVector3D a(1, 0, 0), b(0, 1, 0);
    expectVector(a.cross(b), 0, 0, 1);
    expectVector(b.cross(a), 0, 0, -1);
    EXPECT_EQ(a.dot(b), 0.0);
    // (0, 3, 4) has length 5, so it normalises to (0, 0.6, 0.8).
    expectVector(BrelmVector3D(0, 3, 4).normalize(), 0, 0.6, 0.8, 1e-15);
    // A vector of length 1e-13 normalises to zero instead of being divided by its tiny length.
    expectVector(BrelmVector3D(1e-13, 0, 0).normalized(), 0, 0, 0);
    BrelmVector3D v(0, 3, 4);
    v.normalizeInPlace();
    EXPECT_TRUE(v.isUnit(1e-12));
    EXPECT_DOUBLE_EQ(BrelmVector3D(0, 3, 4).length(), 5.0);
    EXPECT_DOUBLE_EQ(BrelmVector3D(0, 3, 4).magnitudeSquared(), 25.0);
    EXPECT_TRUE(BrelmVector3D(1e-10, 0, 0).isZero(1e-9));
    // A tolerance of 1e-300 shows that zero() is exactly zero.
    EXPECT_TRUE(BrelmVector3D::zero().isZero(1e-300));
    expectVector(BrelmVector3D::unitX() + BrelmVector3D::unitY() + BrelmVector3D::unitZ(), 1, 1, 1);
    // The results fit a test on the length of the unnormalised cross product. For (2,0,0) and
    // (0,2,0) that length is 4, which is not under 3. For the 0.1 vectors it is 0.01, which is
    // under 0.05, so tiny perpendicular vectors count as parallel.
    EXPECT_FALSE(BrelmVector3D(2, 0, 0).isParallel(BrelmVector3D(0, 2, 0), 3.0));
    EXPECT_TRUE(BrelmVector3D(0.1, 0, 0).isParallel(BrelmVector3D(0, 0.1, 0), 0.05));
    EXPECT_TRUE(BrelmVector3D(1, 0, 0).isPerpendicular(BrelmVector3D(0, 5, 0), 1e-12));
    // The dot product of (1,1,0) and (1,0,0) is 1, which is not within 0.5 of zero.
    EXPECT_FALSE(BrelmVector3D(1, 1, 0).isPerpendicular(BrelmVector3D(1, 0, 0), 0.5));
}

TEST(BrelmGeometryTypes, AnglesProjectionsAndReflections)
{
    // An angle involving the zero vector, or a vector of length 1e-13, is 0 rather than NaN.
    EXPECT_EQ(BrelmVector3D().angleTo(BrelmVector3D(1, 0, 0)), 0.0);
    EXPECT_EQ(BrelmVector3D(1, 0, 0).angleTo(BrelmVector3D(1e-13, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(BrelmVector3D(1, 0, 0).angleTo(BrelmVector3D(-1, 0, 0)), kPi);
    // A cosine just below -1 from rounding is clamped.
    const BrelmVector3D u(-0.4673388790854809, 0.6036527339929671, 0.1823068700026078);
    // Confirms that rounding really pushes the raw cosine below -1 for this vector, so the clamp
    // in angleTo is exercised.
    ASSERT_LT(u.dot(u * -3.0) / (u.length() * (u * -3.0).length()), -1.0);
    EXPECT_EQ(u.angleTo(u * -3.0), kPi);
    EXPECT_NEAR(BrelmVector3D(1, 0, 0).angleTo(BrelmVector3D(1, 1, 0)), kPi / 4, 1e-15);

    // Projecting onto (0, 0, 2) keeps only the z part, 5, whatever the length of the target.
    expectVector(BrelmVector3D(3, 4, 5).projectOnto(BrelmVector3D(0, 0, 2)), 0, 0, 5);
    // Projecting onto a target as short as 1e-7, or reflecting off it, leaves the projection zero
    // and the reflection unchanged.
    expectVector(BrelmVector3D(3, 4, 5).projectOnto(BrelmVector3D(1e-7, 0, 0)), 0, 0, 0);
    // Reflecting across the plane with normal z flips only z.
    expectVector(BrelmVector3D(3, 4, 5).reflect(BrelmVector3D(0, 0, 1)), 3, 4, -5);
    expectVector(BrelmVector3D(3, 4, 5).reflect(BrelmVector3D(1e-7, 0, 0)), 3, 4, 5);
}

// A default box is empty and invalid, and it measures 0 in every size and volume. Its center is
// the origin, its distances are kMax and sqrt(kMax), and closestPoint returns the query point
// itself.
TEST(BrelmBoundingBox, EmptyAndInfiniteStates)
{
    const BrelmBoundingBox box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_FALSE(box.isValid());
    EXPECT_EQ(box.getMinX(), kMax);
    EXPECT_EQ(box.getMaxZ(), -kMax);
    EXPECT_EQ(box.getVolume(), 0.0);
    EXPECT_EQ(box.getSurfaceArea(), 0.0);
    EXPECT_EQ(box.getDiagonalLength(), 0.0);
    EXPECT_EQ(box.getWidth(), 0.0);
    expectPoint(box.getCenter(), 0, 0, 0);
    expectVector(box.getSize(), 0, 0, 0);
    // The infinite box is not empty but is still invalid, which fits the coordinate limit checked
    // in ConstructionOrdersCornersAndStateRules.
    const BrelmBoundingBox inf = BrelmBoundingBox::infinite();
    EXPECT_FALSE(inf.isEmpty());
    EXPECT_FALSE(inf.isValid());
    EXPECT_EQ(inf.getMinY(), -kMax);
    // Neither order makes an empty box intersect the infinite one.
    EXPECT_FALSE(box.intersects(inf, 0.0));
    EXPECT_FALSE(inf.intersects(box, 0.0));
    EXPECT_FALSE(box.contains(BrelmPoint3D(), 1.0));
    EXPECT_EQ(box.distanceSquaredTo(BrelmPoint3D()), kMax);
    EXPECT_EQ(box.distanceTo(BrelmPoint3D()), std::sqrt(kMax));
    EXPECT_EQ(box.distanceTo(inf), kMax);
    expectPoint(box.closestPoint(BrelmPoint3D(4, 5, 6)), 4, 5, 6);
    // Two empty boxes count as equal even at tolerance 0.
    EXPECT_TRUE(BrelmBoundingBox::empty().isEqual(box, 0.0)); // both empty
    EXPECT_FALSE(box.isPoint() || box.isLine() || box.isPlane());
    // A null point array gives an empty box.
    EXPECT_TRUE(BrelmBoundingBox::fromPoints(nullptr, 3).isEmpty());
}

TEST(BrelmBoundingBox, ConstructionOrdersCornersAndStateRules)
{
    // Each axis is sorted: corners (1,5,0) and (3,2,1) give min (1,2,0) and max (3,5,1). The
    // six-number constructor sorts the same way.
    const BrelmBoundingBox box(BrelmPoint3D(1, 5, 0), BrelmPoint3D(3, 2, 1));
    expectPoint(box.getMinPoint(), 1, 2, 0);
    expectPoint(box.getMaxPoint(), 3, 5, 1);
    EXPECT_TRUE(box.isValid());
    BrelmBoundingBox six(3, 2, 1, 1, 5, 0);
    EXPECT_TRUE(six.isEqual(box, 1e-15));

    BrelmBoundingBox edited(0, 0, 0, 1, 1, 1);
    // setMinPoint does not reorder, so a min x of 2 above the max x of 1 makes the box empty until
    // setMaxPoint restores the order.
    edited.setMinPoint(BrelmPoint3D(2, 0, 0));
    EXPECT_TRUE(edited.isEmpty());
    edited.setMaxPoint(BrelmPoint3D(3, 1, 1));
    EXPECT_FALSE(edited.isEmpty());
    edited.makeEmpty();
    EXPECT_TRUE(edited.isEmpty());
    edited.makeInfinite();
    EXPECT_FALSE(edited.isEmpty());
    // reset gives the empty state, as makeEmpty does.
    edited.reset();
    EXPECT_TRUE(edited.isEmpty());

    // Center ± half the size: (1,1,1) ± (1,2,3) gives (0,-1,-2) and (2,3,4).
    const BrelmBoundingBox fromCentre = BrelmBoundingBox::fromCenterAndSize(BrelmPoint3D(1, 1, 1), BrelmVector3D(2, 4, 6));
    expectPoint(fromCentre.getMinPoint(), 0, -1, -2);
    expectPoint(fromCentre.getMaxPoint(), 2, 3, 4);
    const BrelmPoint3D pts[] = {BrelmPoint3D(1, 1, 1), BrelmPoint3D(-1, 2, 0), BrelmPoint3D(0, 0, 5)};
    const BrelmBoundingBox fromPts = BrelmBoundingBox::fromPoints(pts, 3);
    expectPoint(fromPts.getMinPoint(), -1, 0, 0);
    expectPoint(fromPts.getMaxPoint(), 1, 2, 5);
    EXPECT_TRUE(BrelmBoundingBox::fromPoints(pts, 0).isEmpty());
    // A box reaching exactly 1e12 is valid, while one reaching 1.5e12 is not.
    EXPECT_FALSE(BrelmBoundingBox(0, 0, 0, 1e12, 1, 1).isValid() == false);
    EXPECT_FALSE(BrelmBoundingBox(0, 0, 0, 1.5e12, 1, 1).isValid());
}

TEST(BrelmBoundingBox, ANotANumberBoundIsKeptWhicheverCornerHoldsIt)
{
    // A NaN on either corner of an axis leaves that axis NaN, so the box is invalid; the
    // other axes keep their ordered bounds.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first box has NaN on its max x, the second on its min x, and the third on its max y via
    // the point constructor.
    const BrelmBoundingBox boxes[] = {BrelmBoundingBox(1, 0, 0, nan, 1, 1), BrelmBoundingBox(nan, 0, 0, 1, 1, 1),
                                      BrelmBoundingBox(BrelmPoint3D(0, 2, 0), BrelmPoint3D(1, nan, 1))};
    for (const BrelmBoundingBox& box : boxes) {
        EXPECT_FALSE(box.isValid());
        EXPECT_FALSE(box.isEmpty());
        // Tells whether this box carries its NaN on x or on y.
        const bool xIsNan = std::isnan(box.getMinX());
        EXPECT_EQ(std::isnan(box.getMaxX()), xIsNan);
        EXPECT_EQ(std::isnan(box.getMinY()), !xIsNan);
        EXPECT_EQ(std::isnan(box.getMaxY()), !xIsNan);
        EXPECT_EQ(box.getMinZ(), 0.0);
        EXPECT_EQ(box.getMaxZ(), 1.0);
    }
    BrelmBoundingBox reset(0, 0, 0, 1, 1, 1);
    // A single NaN on max z leaves both z bounds NaN.
    reset.setBounds(0, 0, 0, 1, 1, nan);
    EXPECT_FALSE(reset.isValid());
    EXPECT_TRUE(std::isnan(reset.getMinZ()) && std::isnan(reset.getMaxZ()));
}

TEST(BrelmBoundingBox, MeasuresAndCorners)
{
    const BrelmBoundingBox box(0, 0, 0, 2, 3, 4);
    EXPECT_EQ(box.getWidth(), 2.0);
    EXPECT_EQ(box.getHeight(), 3.0);
    EXPECT_EQ(box.getDepth(), 4.0);
    EXPECT_EQ(box.getVolume(), 24.0);
    // The surface is 2(2·3 + 3·4 + 2·4) = 52, and the diagonal is sqrt(4 + 9 + 16) = sqrt(29).
    EXPECT_EQ(box.getSurfaceArea(), 52.0);
    EXPECT_DOUBLE_EQ(box.getDiagonalLength(), std::sqrt(29.0));
    expectVector(box.getDiagonal(), 2, 3, 4);
    expectPoint(box.getCenter(), 1, 1.5, 2);
    expectPoint(box.getCorner(0), 0, 0, 0);
    // The corner index works bitwise: bit 0 picks max x, bit 1 max y and bit 2 max z. Index 5 = x
    // + z gives (2,0,4), and index 6 = y + z gives (0,3,4).
    expectPoint(box.getCorner(5), 2, 0, 4);
    expectPoint(box.getCorner(6), 0, 3, 4);
    // Indices 8 and -1 are out of range and give (0,0,0), which here is also the min corner.
    expectPoint(box.getCorner(8), 0, 0, 0);
    expectPoint(box.getCorner(-1), 0, 0, 0);
    BrelmPoint3D corners[8];
    box.getAllCorners(corners);
    expectPoint(corners[7], 2, 3, 4);
    // All corners of an empty box come out at the origin, not at the ±kMax sentinels.
    BrelmBoundingBox().getAllCorners(corners);
    expectPoint(corners[7], 0, 0, 0);
    double x, y, z;
    box.getMaxPoint(x, y, z);
    // The output-parameter form gives 2 + 3 + 4 = 9.
    EXPECT_EQ(x + y + z, 9.0);
}

TEST(BrelmBoundingBox, GrowingMovingAndScaling)
{
    BrelmBoundingBox box;
    // Growing an empty box by one point gives a box of zero extent.
    box.expandToInclude(BrelmPoint3D(1, 1, 1));
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(box.isPoint());
    box.expandToInclude(BrelmPoint3D(-1, 3, 1));
    expectPoint(box.getMinPoint(), -1, 1, 1);
    expectPoint(box.getMaxPoint(), 1, 3, 1);
    // Merging an empty box changes nothing, and an empty box that absorbs a box becomes equal to
    // it.
    box.expandToInclude(BrelmBoundingBox());
    expectPoint(box.getMaxPoint(), 1, 3, 1);
    BrelmBoundingBox other;
    other.expandToInclude(box);
    EXPECT_TRUE(other.isEqual(box, 1e-15));
    box.expandToInclude(BrelmBoundingBox(0, 0, 0, 5, 0, 0));
    expectPoint(box.getMinPoint(), -1, 0, 0);
    expectPoint(box.getMaxPoint(), 5, 3, 1);

    BrelmBoundingBox b(0, 0, 0, 2, 2, 2);
    b.expandBy(1);
    expectPoint(b.getMinPoint(), -1, -1, -1);
    // Growth is per axis: max (3,3,3) + (0,1,2) gives (3,4,5), and min becomes (-1,-2,-3).
    b.expandBy(0, 1, 2);
    expectPoint(b.getMaxPoint(), 3, 4, 5);
    // Translating (-1,-2,-3) by 1 gives (0,-1,-2).
    b.translate(1, 1, 1);
    expectPoint(b.getMinPoint(), 0, -1, -2);
    BrelmBoundingBox s(0, 0, 0, 2, 4, 6);
    // Scaling is about the center (1,2,3): the half sizes (1,2,3) halve, so min becomes
    // (0.5,1,1.5).
    s.scale(0.5);
    expectPoint(s.getMinPoint(), 0.5, 1, 1.5);
    expectPoint(s.getMaxPoint(), 1.5, 3, 4.5);
    // Per-axis factors act on the half sizes (0.5,1,1.5), giving (1,1,0), so z collapses to the
    // center at 3.
    s.scale(2, 1, 0);
    expectPoint(s.getMinPoint(), 0, 1, 3);
    expectPoint(s.getMaxPoint(), 2, 3, 3);
    // An empty box stays empty through expanding, translating and scaling, with its sentinel
    // intact.
    BrelmBoundingBox e;
    e.expandBy(1);
    e.translate(1, 1, 1);
    e.scale(2);
    EXPECT_TRUE(e.isEmpty());
    EXPECT_EQ(e.getMinX(), kMax);
}

TEST(BrelmBoundingBox, ContainmentIntersectionAndDistance)
{
    const BrelmBoundingBox a(0, 0, 0, 1, 1, 1);
    const BrelmBoundingBox touching(1, 0, 0, 2, 1, 1);
    const BrelmBoundingBox apart(3, 0, 0, 4, 1, 1);
    const BrelmBoundingBox overlap(0.5, 0.5, 0.5, 1.5, 1.5, 1.5);

    // Containment includes the boundary at tolerance 0.
    EXPECT_TRUE(a.contains(BrelmPoint3D(1, 1, 1), 0.0));
    EXPECT_FALSE(a.contains(BrelmPoint3D(1.1, 1, 1), 0.0));
    // 1.1 − 1 is slightly above 0.1 in floating point, so the tolerance needs a margin.
    EXPECT_TRUE(a.contains(BrelmPoint3D(1.1, 1, 1), 0.1 + 1e-12));
    EXPECT_TRUE(a.contains(BrelmBoundingBox(0.2, 0.2, 0.2, 0.8, 0.8, 0.8), 0.0));
    EXPECT_FALSE(a.contains(overlap, 0.0));
    EXPECT_FALSE(a.contains(BrelmBoundingBox(), 1.0));

    // Boxes touching at x = 1 intersect and overlap, with volume 0 and distance 0.
    EXPECT_TRUE(a.intersects(touching, 0.0));
    EXPECT_TRUE(a.overlaps(touching, 0.0));
    EXPECT_EQ(a.getIntersectionVolume(touching), 0.0);
    EXPECT_EQ(a.distanceTo(touching), 0.0);
    EXPECT_FALSE(a.intersects(apart, 0.0));
    // The gap from x = 1 to x = 3 is 2, so a tolerance of 2 bridges it.
    EXPECT_TRUE(a.intersects(apart, 2.0));
    EXPECT_DOUBLE_EQ(a.distanceTo(apart), 2.0);
    EXPECT_TRUE(a.intersection(apart).isEmpty());
    // The overlap is a cube of side 0.5, with volume 0.125.
    EXPECT_DOUBLE_EQ(a.getIntersectionVolume(overlap), 0.125);
    const BrelmBoundingBox inter = a.intersection(overlap);
    expectPoint(inter.getMinPoint(), 0.5, 0.5, 0.5);
    expectPoint(inter.getMaxPoint(), 1, 1, 1);
    const BrelmBoundingBox un = a.unionWith(apart);
    expectPoint(un.getMaxPoint(), 4, 1, 1);
    EXPECT_TRUE(BrelmBoundingBox().unionWith(a).isEqual(a, 1e-15));
    EXPECT_TRUE(a.unionWith(BrelmBoundingBox()).isEqual(a, 1e-15));

    // The point is clamped into the box: (2,-1,0.5) becomes (1,0,0.5), at squared distance 1 + 1 =
    // 2.
    expectPoint(a.closestPoint(BrelmPoint3D(2, -1, 0.5)), 1, 0, 0.5);
    EXPECT_DOUBLE_EQ(a.distanceSquaredTo(BrelmPoint3D(2, -1, 0.5)), 2.0);
    // (4,5,1) clamps to (1,1,1), an offset of (3,4,0), giving distance 5.
    EXPECT_DOUBLE_EQ(a.distanceTo(BrelmPoint3D(4, 5, 1)), 5.0);
    EXPECT_EQ(a.distanceTo(BrelmPoint3D(0.5, 0.5, 0.5)), 0.0);
}

// A box is a point when every extent is zero, a line when one extent is nonzero, and a plane when
// two are. A width of 1e-10 counts as zero, so that row is a plane.
TEST(BrelmBoundingBox, DegenerateShapes)
{
    struct Case {
        BrelmBoundingBox box;
        bool point, line, plane;
    };
    const Case cases[] = {
        {BrelmBoundingBox(0, 0, 0, 0, 0, 0), true, false, false},
        {BrelmBoundingBox(0, 0, 0, 2, 0, 0), false, true, false},
        {BrelmBoundingBox(0, 0, 0, 2, 3, 0), false, false, true},
        {BrelmBoundingBox(0, 0, 0, 2, 3, 1), false, false, false},
        {BrelmBoundingBox(0, 0, 0, 1e-10, 3, 1), false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.box.isPoint(), c.point);
        EXPECT_EQ(c.box.isLine(), c.line);
        EXPECT_EQ(c.box.isPlane(), c.plane);
    }
    // A box never equals the empty box, even at tolerance 1.
    EXPECT_FALSE(BrelmBoundingBox(0, 0, 0, 1, 1, 1).isEqual(BrelmBoundingBox(), 1.0));
    // Box equality is strict per axis: a difference of 0.5 fails at tolerance 0.5, while 0.4
    // passes.
    EXPECT_FALSE(BrelmBoundingBox(0, 0, 0, 1, 1, 1).isEqual(BrelmBoundingBox(0, 0, 0, 1, 1, 1.5), 0.5));
    EXPECT_TRUE(BrelmBoundingBox(0, 0, 0, 1, 1, 1).isEqual(BrelmBoundingBox(0, 0, 0, 1, 1, 1.4), 0.5));
}

TEST(BrelmBoundingBox, TransformIsConservative)
{
    const BrelmBoundingBox box(-1, -1, -1, 1, 1, 1);
    // Rotating the cube of side 2 by 45° about z gives x and y extents of 2√2, the bound of its
    // rotated corners, while z stays 2.
    const BrelmBoundingBox rotated = box.transformed(BrelmMatrix4x4::rotationZ(kPi / 4));
    EXPECT_NEAR(rotated.getWidth(), 2 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(rotated.getHeight(), 2 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(rotated.getDepth(), 2.0, 1e-12);
    // transformed returns a new box and leaves the original untouched.
    EXPECT_TRUE(box.getWidth() == 2.0);
    BrelmBoundingBox moved = box;
    // Translating by (1,2,3) moves min (-1,-1,-1) to (0,1,2).
    moved.transform(BrelmMatrix4x4::translation(1, 2, 3));
    expectPoint(moved.getMinPoint(), 0, 1, 2);
    BrelmBoundingBox empty;
    // Transforming an empty box keeps it empty, with kMax still in place.
    empty.transform(BrelmMatrix4x4::translation(1, 2, 3));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getMinX(), kMax);
}

} // namespace test_BrelmGeometryTypes_cpp
