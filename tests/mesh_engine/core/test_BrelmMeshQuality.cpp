/*
 * Checks the geometric measures of BrelmMeshUtils against hand-built shapes with known answers: a
 * unit equilateral triangle, a unit regular tetrahedron and the unit cube, plus right,
 * rectangular, rhombic, stretched and twisted variants. Each quality measure is chosen by casting
 * an integer code to BrelmMeshQualityMetric, so the tables walk the codes in order and include
 * negative and large codes too. Degenerate input, such as repeated corners, collinear or coplanar
 * corners, empty lists and near-zero lengths, is checked to give fixed values, mostly 0.
 */
#include "BrelmMeshUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_BrelmMeshQuality_cpp {

using U = BrelmMeshUtils;

namespace {
constexpr double kPi = 3.141592653589793;
// kH is the height of an equilateral triangle with unit sides, so kTriC sits straight above the
// midpoint of kTriA and kTriB.
const double kH = std::sqrt(3.0) / 2.0;

const BrelmPoint3D kTriA(0, 0, 0), kTriB(1, 0, 0), kTriC(0.5, kH, 0);

// Regular tetrahedron with unit edges.
const BrelmPoint3D kTetA(0, 0, 0), kTetB(1, 0, 0), kTetC(0.5, kH, 0),
    kTetD(0.5, kH / 3.0, std::sqrt(2.0 / 3.0));

const BrelmPoint3D kCube[8] = {BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(1, 1, 0),
                               BrelmPoint3D(0, 1, 0), BrelmPoint3D(0, 0, 1), BrelmPoint3D(1, 0, 1),
                               BrelmPoint3D(1, 1, 1), BrelmPoint3D(0, 1, 1)};
} // namespace

TEST(BrelmMeshQuality, AreasVolumesAndAngles)
{
    // The sides (2,0,0) and (0,3,5) have cross product (0,-10,6), whose length is sqrt(136) =
    // sqrt(4 * 34), and the expected area is half of that.
    EXPECT_DOUBLE_EQ(U::calculateTriangleArea(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 0, 0), BrelmPoint3D(0, 3, 5)),
                     0.5 * std::sqrt(2 * 2 * (9 + 25)));
    // The corner tetrahedron of the unit cube has volume 1/6, and the next line swaps two corners
    // to show the result carries no sign.
    EXPECT_DOUBLE_EQ(U::calculateTetrahedronVolume(kCube[0], kCube[1], kCube[3], kCube[4]), 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(U::calculateTetrahedronVolume(kCube[0], kCube[3], kCube[1], kCube[4]), 1.0 / 6.0);
    // A zero vector as one side gives an angle of 0.
    EXPECT_EQ(U::calculateAngle(BrelmVector3D(), BrelmVector3D(1, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(U::calculateAngle(BrelmVector3D(1, 0, 0), BrelmVector3D(0, 2, 0)), kPi / 2);
    EXPECT_DOUBLE_EQ(U::calculateAngle(BrelmVector3D(1, 0, 0), BrelmVector3D(-2, 0, 0)), kPi);
    const std::vector<double> angles = U::getTriangleAngles(BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0),
                                                            BrelmPoint3D(0, 1, 0));
    ASSERT_EQ(angles.size(), 3u);
    // Angles are listed by corner, so the right angle at the origin comes first and the two 45
    // degree angles follow.
    EXPECT_DOUBLE_EQ(angles[0], kPi / 2);
    EXPECT_DOUBLE_EQ(angles[1], kPi / 4);
    EXPECT_DOUBLE_EQ(angles[2], kPi / 4);
    // A repeated corner gives 0 for the angles at the two coinciding points.
    const std::vector<double> degenerate = U::getTriangleAngles(kTriA, kTriA, kTriB);
    EXPECT_EQ(degenerate[0], 0.0);
    EXPECT_EQ(degenerate[1], 0.0);
}

TEST(BrelmMeshQuality, AspectRatioAndSkewnessLists)
{
    // Here the ratio is the shortest length over the longest, 2 / 4 = 0.5; an empty list and
    // lengths of 1e-13 both give 0.
    EXPECT_EQ(U::calculateAspectRatio({2, 4}), 0.5);
    EXPECT_EQ(U::calculateAspectRatio({}), 0.0);
    EXPECT_EQ(U::calculateAspectRatio({1e-13, 1e-13}), 0.0);
    // Three 60 degree angles and four right angles both score 0, so each equiangular list tested
    // scores 0, while an empty list scores 1.
    EXPECT_NEAR(U::calculateSkewness({kPi / 3, kPi / 3, kPi / 3}), 0.0, 1e-12);
    EXPECT_NEAR(U::calculateSkewness({kPi / 2, kPi / 4, kPi / 4}), 0.5, 1e-12);
    EXPECT_EQ(U::calculateSkewness({}), 1.0);
    EXPECT_NEAR(U::calculateSkewness({kPi / 2, kPi / 2, kPi / 2, kPi / 2}), 0.0, 1e-12);
    EXPECT_NEAR(U::calculateSkewness({kPi, kPi / 2, kPi / 2, kPi / 2, kPi / 2}), 2.0 / 3.0, 1e-12); // ideal 108
    // A flat triangle holding a 180 degree angle scores 1.
    EXPECT_EQ(U::calculateSkewness({kPi, 0.0, 0.0}), 1.0);
}

TEST(BrelmMeshQuality, TriangleTable)
{
    // Each row pairs a metric code with the value expected for the unit equilateral triangle and
    // for the right isosceles triangle with legs of 1.
    struct Case {
        int metric;
        double equilateral;
        double rightIsosceles;
    };
    const BrelmPoint3D r0(0, 0, 0), r1(1, 0, 0), r2(0, 1, 0);
    const Case cases[] = {
        {0, 1.0, 1.0 / std::sqrt(2.0)},
        {1, 1.0, 0.5},
        {2, 1.0, 1.0},
        {3, 60.0, 45.0},
        {4, 60.0, 90.0},
        {5, 1.0, 1.0 / std::sqrt(2.0)},
        {6, 0.0, 0.0},
        {7, 0.0, 0.0},
        {-1, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metric);
        const auto metric = static_cast<BrelmMeshQualityMetric>(c.metric);
        EXPECT_NEAR(U::calculateTriangleQuality(kTriA, kTriB, kTriC, metric), c.equilateral, 1e-12);
        EXPECT_NEAR(U::calculateTriangleQuality(r0, r1, r2, metric), c.rightIsosceles, 1e-12);
        // Every code, the negative one included, gives 0 when two corners coincide.
        EXPECT_EQ(U::calculateTriangleQuality(kTriA, kTriA, kTriC, metric), 0.0);
        // Collinear corners: area zero.
        EXPECT_EQ(U::calculateTriangleQuality(r0, r1, BrelmPoint3D(2, 0, 0), metric), 0.0);
    }
}

TEST(BrelmMeshQuality, QuadrilateralTable)
{
    const BrelmPoint3D a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    const BrelmPoint3D folded(1, 1, 0);
    // A 2 x 1 rectangle: edge ratio 0.5, diagonals equal.
    const BrelmPoint3D ra(0, 0, 0), rb(2, 0, 0), rc(2, 1, 0), rd(0, 1, 0);
    // Folded along the diagonal a-c: d lifted to the far side of b.
    const BrelmPoint3D fd(1, -1, 0.0);
    struct Case {
        int metric;
        double square;
        double rectangle;
    };
    // The codes 42 and -3 give the same values as code 7 for both the square and the 2 x 1
    // rectangle.
    const Case cases[] = {
        {0, 1.0, 0.5},  {1, 1.0, 1.0},   {2, 1.0, 2.0 / 2.25}, {3, 90.0, 90.0},
        {4, 1.0, 0.75}, {5, 1.0, 0.5},   {6, 1.0, 1.0},        {7, 1.0, 0.75},
        {42, 1.0, 0.75}, {-3, 1.0, 0.75},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.metric);
        const auto metric = static_cast<BrelmMeshQualityMetric>(cs.metric);
        EXPECT_NEAR(U::calculateQuadrilateralQuality(a, b, c, d, metric), cs.square, 1e-12);
        EXPECT_NEAR(U::calculateQuadrilateralQuality(ra, rb, rc, rd, metric), cs.rectangle, 1e-12);
        EXPECT_EQ(U::calculateQuadrilateralQuality(a, a, c, d, metric), 0.0);
    }
    (void)folded;
    // With fd at (1, -1, 0) every corner stays in the plane z = 0, and the warpage measure comes
    // out 0.
    EXPECT_NEAR(U::calculateQuadrilateralQuality(a, b, c, fd, WARPAGE), 0.0, 1e-12);
    // A rhombus with 60 degree corners.
    const BrelmPoint3D h0(0, 0, 0), h1(1, 0, 0), h2(1.5, kH, 0), h3(0.5, kH, 0);
    // The rhombus h0 to h3 has unit sides and corners of 60 and 120 degrees, so its smallest angle
    // is 60.
    EXPECT_NEAR(U::calculateQuadrilateralQuality(h0, h1, h2, h3, MIN_ANGLE), 60.0, 1e-9);
    EXPECT_NEAR(U::calculateQuadrilateralQuality(h0, h1, h2, h3, SKEWNESS), 1.0 / std::sqrt(3.0), 1e-12);
}

TEST(BrelmMeshQuality, TetrahedronTable)
{
    // A unit regular tetrahedron has volume 1 / (6 * sqrt 2) and four faces of sqrt 3 / 4 each; 36
    // times the volume squared is 0.5 and the face sum cubed is 3 * sqrt 3, about 5.196, so ratio
    // is about 0.0962.
    const double volume = 1.0 / (6.0 * std::sqrt(2.0));
    const double faceSum = 4.0 * std::sqrt(3.0) / 4.0;
    const double ratio = 36.0 * volume * volume / (faceSum * faceSum * faceSum);
    EXPECT_NEAR(ratio, 0.096, 0.0003);
    struct Case {
        int metric;
        double value;
    };
    const Case cases[] = {{0, 1.0}, {1, 1.0}, {3, 1.0}, {4, ratio}, {5, 1.0}, {6, ratio}, {7, ratio}, {8, 0.0}, {-1, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metric);
        const auto metric = static_cast<BrelmMeshQualityMetric>(c.metric);
        EXPECT_NEAR(U::calculateTetrahedronQuality(kTetA, kTetB, kTetC, kTetD, metric), c.value, 1e-12);
        // A fourth corner in the base plane z = 0 leaves no volume, and the next line repeats a
        // corner; every code in the table must give 0 for both.
        EXPECT_EQ(U::calculateTetrahedronQuality(kTetA, kTetB, kTetC, BrelmPoint3D(0.3, 0.2, 0), metric), 0.0);
        EXPECT_EQ(U::calculateTetrahedronQuality(kTetA, kTetA, kTetC, kTetD, metric), 0.0);
    }
    // Swapping the first two corners flips the sign of the Jacobian measure, whose size is 1 for
    // the regular tetrahedron.
    const double j1 = U::calculateTetrahedronQuality(kTetA, kTetB, kTetC, kTetD, JACOBIAN);
    const double j2 = U::calculateTetrahedronQuality(kTetB, kTetA, kTetC, kTetD, JACOBIAN);
    EXPECT_EQ(std::fabs(j1), 1.0);
    EXPECT_EQ(j2, -j1);
    // Swapping two corners changes only the orientation measure.
    for (int m : {0, 1, 3, 4, 5}) {
        const auto metric = static_cast<BrelmMeshQualityMetric>(m);
        EXPECT_NEAR(U::calculateTetrahedronQuality(kTetA, kTetB, kTetC, kTetD, metric),
                    U::calculateTetrahedronQuality(kTetB, kTetA, kTetC, kTetD, metric), 1e-12);
    }
    // The corner tetrahedron of a unit cube.
    EXPECT_NEAR(U::calculateTetrahedronQuality(kCube[0], kCube[1], kCube[3], kCube[4], ASPECT_RATIO),
                1.0 / std::sqrt(2.0), 1e-12);
}

TEST(BrelmMeshQuality, HexahedronTable)
{
    // Every code from 0 to 8 gives 1 for the unit cube.
    for (int m = 0; m <= 8; ++m) {
        SCOPED_TRACE(m);
        EXPECT_NEAR(U::calculateHexahedronQuality(kCube, static_cast<BrelmMeshQualityMetric>(m)), 1.0, 1e-12);
    }
    // The box doubles the cube along x, giving four edges of 2 and eight of 1, so shortest over
    // longest is 0.5.
    BrelmPoint3D box[8];
    for (int i = 0; i < 8; ++i)
        box[i] = BrelmPoint3D(kCube[i].getX() * 2, kCube[i].getY(), kCube[i].getZ());
    EXPECT_NEAR(U::calculateHexahedronQuality(box, ASPECT_RATIO), 0.5, 1e-12);
    // The expected value is the box volume 2 over the cube of its mean edge length, (4 * 2 + 8 *
    // 1) / 12 = 16/12, which comes to about 0.844.
    EXPECT_NEAR(U::calculateHexahedronQuality(box, JACOBIAN), 2.0 / std::pow(16.0 / 12.0, 3), 1e-12);
    // Stretching along x keeps every face flat, so the warpage measure stays 1.
    EXPECT_NEAR(U::calculateHexahedronQuality(box, WARPAGE), 1.0, 1e-12);
    BrelmPoint3D collapsed[8];
    for (int i = 0; i < 8; ++i)
        collapsed[i] = kCube[i];
    // Moving corner 1 onto corner 0 collapses an edge, and the Jacobian measure becomes 0.
    collapsed[1] = collapsed[0];
    EXPECT_EQ(U::calculateHexahedronQuality(collapsed, JACOBIAN), 0.0);
    // A twisted top face lowers the face agreement.
    BrelmPoint3D twisted[8];
    for (int i = 0; i < 8; ++i)
        twisted[i] = kCube[i];
    // Raising corner 6 to z = 2 bends the top face; the test only bounds the result between 0.5
    // and 1.
    twisted[6] = BrelmPoint3D(1, 1, 2);
    const double warp = U::calculateHexahedronQuality(twisted, WARPAGE);
    EXPECT_LT(warp, 1.0);
    EXPECT_GT(warp, 0.5);
}

} // namespace test_BrelmMeshQuality_cpp
