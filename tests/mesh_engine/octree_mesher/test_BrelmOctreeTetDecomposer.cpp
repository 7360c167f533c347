/*
 * Checks a decomposer that cuts one hexahedral cell, given as eight corners, into tetrahedra by
 * several methods. Each tetrahedron comes back as a row of four indices: 0 to 7 name the cell's
 * corners, and 8 and up name points the decomposer adds. The helpers build sheared boxes in the
 * corner numbering the decomposer expects and sum the signed volumes of the rows, so each test can
 * check that a split fills its cell with positively oriented tetrahedra. Further tests pin the
 * exact rows, the diagonal choice, single-tetrahedron measures, quality statistics and their
 * comparison, the recommendation utilities, the warning thresholds, writing into a mesh, and
 * conformity of whole grids of cells.
 */
#include "BrelmOctreeTetDecomposer.h"
#include "OctreeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace test_BrelmOctreeTetDecomposer_cpp {

using namespace octree_test;
using Cube = BrelmOctreeTetDecomposer::Cube;
using Rows = BrelmOctreeTetDecomposer::TetrahedronList;

namespace {

// A box numbered as the decomposer expects, sheared by z (x += sx z, y += sy z).
Cube boxCube(double x0, double y0, double z0, double x1, double y1, double z1, double sx = 0.0, double sy = 0.0)
{
    // Corners 0 to 3 form the bottom face and 4 to 7 the top face, each going (x0,y0), (x1,y0),
    // (x1,y1), (x0,y1). Corner 6 of boxCube(0,0,0,1,1,1) is thus (1,1,1).
    Cube c;
    for (int i = 0; i < 8; ++i) {
        const double x = (i == 1 || i == 2 || i == 5 || i == 6) ? x1 : x0;
        const double y = (i == 2 || i == 3 || i == 6 || i == 7) ? y1 : y0;
        const double z = i >= 4 ? z1 : z0;
        // The shear adds sx·z and sy·z, so the bottom face stays put and only the top face moves.
        // With sx = sy = -0.8, corner 6 lands at (0.2, 0.2, 1).
        c[static_cast<size_t>(i)] = BrelmPoint3D(x + sx * z, y + sy * z, z);
    }
    return c;
}

Cube unitCube() { return boxCube(0, 0, 0, 1, 1, 1); }

// Indices below 8 are the cell's own corners; index 8 and up read the added points, so index 8 is
// added[0].
BrelmPoint3D pointOf(const Cube& cube, const std::vector<BrelmPoint3D>& added, int index)
{
    return index < 8 ? cube[static_cast<size_t>(index)] : added[static_cast<size_t>(index - 8)];
}

// Sum of the rows' signed volumes, and how many of them are strictly positive. A flat or inverted
// row keeps positive below the row count even when the volumes still add up.
struct Fill {
    double volume = 0.0;
    int positive = 0;
};

Fill fillOf(const Cube& cube, const Rows& rows, const std::vector<BrelmPoint3D>& added)
{
    Fill f;
    for (const auto& t : rows) {
        const double v = signedVolume(pointOf(cube, added, t[0]), pointOf(cube, added, t[1]),
                                      pointOf(cube, added, t[2]), pointOf(cube, added, t[3]));
        f.volume += v;
        if (v > 0.0)
            ++f.positive;
    }
    return f;
}

// Six tetrahedra fanned around the main diagonal 0–6, walking the ring 1, 2, 3, 7, 4, 5 of the
// other corners.
const Rows kDiagonalRows = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
// Twelve tetrahedra, two per face, each joining one face triangle to the added centre point 8.
const Rows kCenterRows = {{0, 2, 3, 8}, {0, 1, 2, 8}, {4, 6, 5, 8}, {4, 7, 6, 8}, {0, 5, 1, 8}, {0, 4, 5, 8},
                          {2, 1, 6, 8}, {6, 1, 5, 8}, {3, 6, 7, 8}, {3, 2, 6, 8}, {0, 7, 4, 8}, {0, 3, 7, 8}};
// The six Kuhn tetrahedra; every row holds corners 2 and 4.
const Rows kKuhnRows = {{0, 1, 2, 4}, {1, 2, 4, 5}, {2, 4, 5, 6}, {0, 2, 3, 4}, {2, 3, 4, 7}, {2, 4, 6, 7}};

} // namespace

TEST(BrelmOctreeTetDecomposer, EveryMethodFillsTheCellWithPositiveTetrahedra)
{
    struct Case {
        BrelmCubeDecompositionMethod method;
        Cube cube;
        size_t rows;
        size_t added;
        double volume;
    };
    // The 2 x 1 x 4 box has volume 8. The method value 7 names none of the listed methods, yet it
    // is expected to split like the diagonal split. The adaptive method switches to the centre
    // split on the 1 x 1 x 3 and 1 x 1 x 6 boxes.
    const Case cases[] = {
        {CENTER_SPLIT, unitCube(), 12, 1, 1.0},
        {DIAGONAL_SPLIT, unitCube(), 6, 0, 1.0},
        {KUHN_TRIANGULATION, unitCube(), 6, 0, 1.0},
        // Both candidates score alike on a cube; ties go to the centre split.
        {DELAUNAY_OPTIMAL, unitCube(), 12, 1, 1.0},
        {ADAPTIVE, unitCube(), 6, 0, 1.0},
        {static_cast<BrelmCubeDecompositionMethod>(7), unitCube(), 6, 0, 1.0},
        {CENTER_SPLIT, boxCube(1, 2, 3, 3, 3, 7), 12, 1, 8.0},
        {DIAGONAL_SPLIT, boxCube(1, 2, 3, 3, 3, 7), 6, 0, 8.0},
        {ADAPTIVE, boxCube(0, 0, 0, 1, 1, 3), 12, 1, 3.0},
        {ADAPTIVE, boxCube(0, 0, 0, 1, 1, 6), 12, 1, 6.0},
    };
    for (const Case& c : cases) {
        BrelmOctreeTetDecomposer decomposer;
        Rows rows;
        std::vector<BrelmPoint3D> added;
        ASSERT_TRUE(decomposer.decomposeCube(c.cube, c.method, rows, added)) << c.method;
        EXPECT_EQ(rows.size(), c.rows) << c.method;
        EXPECT_EQ(added.size(), c.added) << c.method;
        const Fill fill = fillOf(c.cube, rows, added);
        EXPECT_NEAR(fill.volume, c.volume, 1e-12) << c.method;
        // Every row must have positive volume, so a row with its corners in the wrong order fails
        // here even when the signed volumes still sum to the cell volume.
        EXPECT_EQ(fill.positive, static_cast<int>(rows.size())) << c.method;
        // The decomposer's own quality record must agree with the volume summed here from the
        // rows.
        EXPECT_NEAR(decomposer.getLastDecompositionQuality().totalVolume, c.volume, 1e-12) << c.method;
        EXPECT_FALSE(decomposer.getLastDecompositionQuality().hasInvalidTetrahedra) << c.method;
    }
}

TEST(BrelmOctreeTetDecomposer, RowsOfTheDiagonalCentreAndKuhnSplits)
{
    BrelmOctreeTetDecomposer decomposer;
    Rows rows;
    std::vector<BrelmPoint3D> added;
    // A 2 x 1 x 1 box still gets the rows of diagonal 0–6, the same rows as a unit cube.
    decomposer.decomposeCube(boxCube(0, 0, 0, 2, 1, 1), DIAGONAL_SPLIT, rows, added);
    EXPECT_EQ(rows, kDiagonalRows);

    // The decomposer and output vectors are reused across calls. Each call's rows and added points
    // replace the previous ones rather than being appended: the added size is 1 here and empty
    // again after the Kuhn split.
    decomposer.decomposeCube(unitCube(), CENTER_SPLIT, rows, added);
    EXPECT_EQ(rows, kCenterRows);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].isEqual(BrelmPoint3D(0.5, 0.5, 0.5), 1e-15));

    decomposer.decomposeCube(unitCube(), KUHN_TRIANGULATION, rows, added);
    EXPECT_EQ(rows, kKuhnRows);
    EXPECT_TRUE(added.empty());

    // The adaptive method cuts a cube as the diagonal split.
    decomposer.decomposeCube(unitCube(), ADAPTIVE, rows, added);
    EXPECT_EQ(rows, kDiagonalRows);
}

TEST(BrelmOctreeTetDecomposer, EachMainDiagonalSplitFillsASkewedCell)
{
    // Shearing the unit cube by z shortens one main diagonal; its split scores best, and
    // its six rows fill the parallelepiped (volume 1) positively.
    const struct {
        double sx, sy;
        std::pair<int, int> diagonal;
    } cases[] = {{-0.8, -0.8, {0, 6}}, {0.8, -0.8, {1, 7}}, {0.8, 0.8, {2, 4}}, {-0.8, 0.8, {3, 5}}};
    for (const auto& c : cases) {
        const Cube cube = boxCube(0, 0, 0, 1, 1, 1, c.sx, c.sy);
        BrelmOctreeTetDecomposer decomposer;
        // For sx = sy = -0.8, diagonal 0–6 runs from (0,0,0) to (0.2,0.2,1), a length of about
        // 1.04. Diagonal 1–7 runs from (1,0,0) to (-0.8,0.2,1), a length of about 2.07, so 0–6 is
        // the short one.
        EXPECT_EQ(decomposer.selectOptimalDiagonal(cube), c.diagonal) << c.sx << " " << c.sy;
        Rows rows;
        std::vector<BrelmPoint3D> added;
        decomposer.decomposeCube(cube, DIAGONAL_SPLIT, rows, added);
        ASSERT_EQ(rows.size(), 6u);
        for (const auto& row : rows) {
            // Every row holds both ends of the chosen diagonal.
            EXPECT_NE(std::find(row.begin(), row.end(), c.diagonal.first), row.end());
            EXPECT_NE(std::find(row.begin(), row.end(), c.diagonal.second), row.end());
        }
        const Fill fill = fillOf(cube, rows, added);
        EXPECT_NEAR(fill.volume, 1.0, 1e-12);
        EXPECT_EQ(fill.positive, 6);
    }
}

TEST(BrelmOctreeTetDecomposer, MirrorEqualDiagonalsTieToTheFirst)
{
    // On boxes the four diagonals score alike up to rounding; the first one stays.
    BrelmOctreeTetDecomposer decomposer;
    // The boxes differ in size, position and aspect, down to a 4 x 0.001 x 2 slab, so the tie must
    // hold at any scale.
    for (const Cube& cube : {unitCube(), boxCube(0.1, 0.2, 0.3, 0.35, 0.45, 0.55), boxCube(-3, 1e-3, 7, 1, 2e-3, 9)}) {
        EXPECT_EQ(decomposer.selectOptimalDiagonal(cube), std::make_pair(0, 6));
        const double first = decomposer.evaluateDiagonalDecomposition(cube, {0, 6});
        for (const auto& d : decomposer.getCubeDiagonals())
            EXPECT_NEAR(decomposer.evaluateDiagonalDecomposition(cube, d), first, 1e-12);
    }
    // A pair that is not a main diagonal, such as the face diagonal 0–5, scores exactly 0.
    EXPECT_EQ(decomposer.evaluateDiagonalDecomposition(unitCube(), {0, 5}), 0.0);
    // The main diagonals are listed in this order, and a tie keeps the first of them.
    EXPECT_EQ(decomposer.getCubeDiagonals(),
              (std::vector<std::pair<int, int>>{{0, 6}, {1, 7}, {2, 4}, {3, 5}}));
}

TEST(BrelmOctreeTetDecomposer, MeasuresOfSingleTetrahedra)
{
    BrelmOctreeTetDecomposer d;
    const BrelmPoint3D o(0, 0, 0), x(1, 0, 0), xy(1, 1, 0), xyz(1, 1, 1);
    // A Kuhn tetrahedron of the unit cube.
    EXPECT_NEAR(d.calculateTetrahedronVolume(o, x, xy, xyz), 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(d.calculateAspectRatio(o, x, xy, xyz), std::sqrt(3.0), 1e-12);
    double smallest = 180.0;
    for (int e = 0; e < 6; ++e)
        smallest = std::min(smallest, d.calculateDihedralAngle(o, x, xy, xyz, e));
    EXPECT_NEAR(smallest, 45.0, 1e-9);
    // The score is 0.6 times the smallest dihedral angle over 60, plus 0.4 over the aspect ratio:
    // 0.6·45/60 + 0.4/√3 ≈ 0.45 + 0.231 = 0.681.
    EXPECT_NEAR(d.evaluateTetrahedronQuality(o, x, xy, xyz), 0.6 * 0.75 + 0.4 / std::sqrt(3.0), 1e-12);
    EXPECT_FALSE(d.isTetrahedronInverted(o, x, xy, xyz));
    // Swapping the second and third points reverses the orientation, so the same tetrahedron now
    // counts as inverted.
    EXPECT_TRUE(d.isTetrahedronInverted(o, xy, x, xyz));

    // Four coinciding points: flat, not inverted, aspect 1000, every angle 90 degrees.
    EXPECT_EQ(d.calculateTetrahedronVolume(o, o, o, o), 0.0);
    EXPECT_FALSE(d.isTetrahedronInverted(o, o, o, o));
    EXPECT_EQ(d.calculateAspectRatio(o, o, o, o), 1000.0);
    for (int e = 0; e < 6; ++e)
        EXPECT_EQ(d.calculateDihedralAngle(o, o, o, o, e), 90.0);
    // By the same weighting, a point-like tetrahedron scores 0.6·90/60 + 0.4/1000 = 0.9 + 0.0004.
    EXPECT_NEAR(d.evaluateTetrahedronQuality(o, o, o, o), 0.9004, 1e-12);

    // A regular tetrahedron.
    const BrelmPoint3D a(1, 1, 1), b(1, -1, -1), c(-1, 1, -1), e(-1, -1, 1);
    // The aspect term is the full 0.4, meaning aspect 1. Every dihedral angle is arccos(1/3),
    // about 70.5 degrees, so the angle term is about 0.705.
    EXPECT_NEAR(d.evaluateTetrahedronQuality(a, b, c, e), 0.6 * std::acos(1.0 / 3.0) * 180.0 / M_PI / 60.0 + 0.4,
                1e-12);
}

TEST(BrelmOctreeTetDecomposer, StatisticsOfTheUnitCubeSplits)
{
    BrelmOctreeTetDecomposer d;
    Rows rows;
    std::vector<BrelmPoint3D> added;
    // The six rows of the unit cube's diagonal split are congruent, so each minimum below equals
    // its maximum.
    d.decomposeCube(unitCube(), DIAGONAL_SPLIT, rows, added);
    BrelmDecompositionQuality q = d.getLastDecompositionQuality();
    EXPECT_EQ(q.tetrahedraCount, 6);
    EXPECT_NEAR(q.minDihedralAngle, 45.0, 1e-9);
    EXPECT_NEAR(q.maxDihedralAngle, 45.0, 1e-9);
    EXPECT_NEAR(q.minAspectRatio, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(q.maxAspectRatio, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(q.minVolume, 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(q.maxVolume, 1.0 / 6.0, 1e-15);
    // Dihedral angles of an orthoscheme: three of 90, two of 45, one of 60 degrees.
    EXPECT_NEAR(q.averageDihedralAngle, (3 * 90.0 + 2 * 45.0 + 60.0) / 6.0, 1e-9);

    d.decomposeCube(unitCube(), CENTER_SPLIT, rows, added);
    q = d.getLastDecompositionQuality();
    EXPECT_EQ(q.tetrahedraCount, 12);
    EXPECT_NEAR(q.totalVolume, 1.0, 1e-12);
    // Twelve rows of equal volume share the unit volume, 1/12 each.
    EXPECT_NEAR(q.minVolume, 1.0 / 12.0, 1e-15);
    EXPECT_NEAR(q.maxAspectRatio, std::sqrt(2.0) / (std::sqrt(3.0) / 2.0), 1e-12);
}

TEST(BrelmOctreeTetDecomposer, ComparisonAndDelaunayOptimalChoice)
{
    BrelmOctreeTetDecomposer d;
    BrelmDecompositionQuality a, b;
    // Two default records tie, and a tie does not count as better.
    EXPECT_FALSE(d.compareDecompositionQuality(a, b));
    // A smallest angle larger by 1.5 makes b better. At 30.9 the gap of 0.9 no longer decides, and
    // the aspect ratios take over.
    a.minDihedralAngle = 30.0;
    b.minDihedralAngle = 31.5;
    EXPECT_FALSE(d.compareDecompositionQuality(a, b));
    EXPECT_TRUE(d.compareDecompositionQuality(b, a));
    b.minDihedralAngle = 30.9;
    a.maxAspectRatio = 2.0;
    b.maxAspectRatio = 2.2;
    // a's maximum aspect ratio is lower by 0.2, which decides for a. At 2.05 the gap of 0.05 no
    // longer decides, and the average angles take over.
    EXPECT_TRUE(d.compareDecompositionQuality(a, b));
    b.maxAspectRatio = 2.05;
    a.averageDihedralAngle = 70.0;
    b.averageDihedralAngle = 70.0;
    EXPECT_FALSE(d.compareDecompositionQuality(a, b));
    a.averageDihedralAngle = 70.1;
    // An average angle larger by only 0.1 is enough to decide for a.
    EXPECT_TRUE(d.compareDecompositionQuality(a, b));

    // On a 1 x 1 x 2 box the adaptive method asks the Delaunay-optimal choice (ratio 2);
    // both come out the same.
    Rows optimal, adaptive;
    std::vector<BrelmPoint3D> optimalAdded, adaptiveAdded;
    const Cube tall = boxCube(0, 0, 0, 1, 1, 2);
    d.decomposeCube(tall, DELAUNAY_OPTIMAL, optimal, optimalAdded);
    d.decomposeCube(tall, ADAPTIVE, adaptive, adaptiveAdded);
    EXPECT_EQ(optimal, adaptive);
    EXPECT_EQ(optimalAdded.size(), adaptiveAdded.size());
}

TEST(BrelmOctreeTetDecomposer, RecommendationAndCounts)
{
    using namespace BrelmOctreeTetUtils;
    // The cases bracket where the recommendation changes as the box stretches. It moves from the
    // diagonal split to the Delaunay-optimal choice between height ratios 1.49 and 2, and to the
    // centre split by ratio 3. A flat cell of zero height also gets the centre split.
    EXPECT_EQ(recommendDecompositionMethod(unitCube()), DIAGONAL_SPLIT);
    EXPECT_EQ(recommendDecompositionMethod(boxCube(0, 0, 0, 1, 1, 1.49)), DIAGONAL_SPLIT);
    EXPECT_EQ(recommendDecompositionMethod(boxCube(0, 0, 0, 1, 1, 2)), DELAUNAY_OPTIMAL);
    EXPECT_EQ(recommendDecompositionMethod(boxCube(0, 0, 0, 1, 1, 3)), CENTER_SPLIT);
    EXPECT_EQ(recommendDecompositionMethod(boxCube(0, 0, 0, 1, 1, 0)), CENTER_SPLIT);

    // The keys are plain ints so that the out-of-range values 7 and -1 can be tried. They, like
    // the Delaunay-optimal and adaptive methods, are counted as six tetrahedra with no new vertex.
    const std::map<int, std::pair<int, int>> counts = {
        {CENTER_SPLIT, {12, 1}}, {DIAGONAL_SPLIT, {6, 0}}, {KUHN_TRIANGULATION, {6, 0}},
        {DELAUNAY_OPTIMAL, {6, 0}}, {ADAPTIVE, {6, 0}}, {7, {6, 0}}, {-1, {6, 0}}};
    for (const auto& [method, expected] : counts) {
        EXPECT_EQ(getExpectedTetrahedraCount(static_cast<BrelmCubeDecompositionMethod>(method)), expected.first);
        EXPECT_EQ(getExpectedNewVertexCount(static_cast<BrelmCubeDecompositionMethod>(method)), expected.second);
    }

    Rows rows;
    std::vector<BrelmPoint3D> added;
    // The one-call helper gives a unit cube the diagonal split's rows.
    EXPECT_TRUE(quickDecomposeCube(unitCube(), rows, added));
    EXPECT_EQ(rows, kDiagonalRows);
}

TEST(BrelmOctreeTetDecomposer, QualityWarningFollowsTheThresholds)
{
    BrelmOctreeTetDecomposer d;
    Rows rows;
    std::vector<BrelmPoint3D> added;
    testing::internal::CaptureStdout();
    d.decomposeCube(unitCube(), DIAGONAL_SPLIT, rows, added);
    // The default thresholds let this split through without a warning.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    d.setQualityThresholds(50.0, 10.0);
    testing::internal::CaptureStdout();
    d.decomposeCube(unitCube(), DIAGONAL_SPLIT, rows, added);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Decomposition quality below threshold\n");

    // With the check off nothing is measured or written; the last figures stay.
    d.enableQualityCheck(false);
    testing::internal::CaptureStdout();
    d.decomposeCube(unitCube(), CENTER_SPLIT, rows, added);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The count is still the six of the earlier diagonal split, not the twelve of the centre split
    // just made.
    EXPECT_EQ(d.getLastDecompositionQuality().tetrahedraCount, 6);
    // The counters still include the unmeasured third call, and count it as a success.
    EXPECT_EQ(d.getDecompositionCount(), 3);
    EXPECT_EQ(d.getSuccessfulDecompositionCount(), 3);
}

TEST(BrelmOctreeTetDecomposer, WritingIntoAMesh)
{
    BrelmOctreeTetDecomposer d;
    // With no mesh, the call returns a record marked invalid with no tetrahedra and leaves the
    // decomposition counter as it was.
    const BrelmDecompositionQuality refused = d.decomposeCubeToMesh(unitCube(), {}, nullptr, CENTER_SPLIT);
    EXPECT_TRUE(refused.hasInvalidTetrahedra);
    EXPECT_EQ(refused.tetrahedraCount, 0);
    EXPECT_EQ(d.getDecompositionCount(), 0);

    BrelmMesh mesh;
    std::array<int, 8> ids{};
    const Cube cube = unitCube();
    for (size_t i = 0; i < 8; ++i)
        ids[i] = mesh.addNode(new BrelmMeshNode(cube[i]));
    const BrelmDecompositionQuality q = d.decomposeCubeToMesh(cube, ids, &mesh, CENTER_SPLIT);
    EXPECT_EQ(q.tetrahedraCount, 12);
    EXPECT_EQ(mesh.getNodeCount(), 9);
    EXPECT_EQ(mesh.getElementCount(), 12);
    // The centre is the last node added. The twelve elements follow kCenterRows in order, with the
    // centre's id in place of index 8.
    const int centre = mesh.getNodes().back()->getId();
    for (size_t i = 0; i < kCenterRows.size(); ++i) {
        const std::vector<int>& got = mesh.getElements()[i]->getNodeIds();
        EXPECT_EQ(got, (std::vector<int>{ids[static_cast<size_t>(kCenterRows[i][0])],
                                         ids[static_cast<size_t>(kCenterRows[i][1])],
                                         ids[static_cast<size_t>(kCenterRows[i][2])], centre}));
    }
    const TetrahedronCensus c = census(mesh);
    EXPECT_EQ(c.positive, 12);
    EXPECT_NEAR(c.volume, 1.0, 1e-12);
}

TEST(BrelmOctreeTetDecomposer, GridsOfCellsMeetFaceToFace)
{
    // A 3 x 3 x 3 block of cells, corners shared by grid index: uniform blocks under each
    // method, and blocks mixing centre, diagonal and Delaunay-optimal cells, are conforming.
    const int n = 3;
    const double h = 0.5;
    // Each run meshes a fresh grid, and methodOf picks the method of each cell from its grid
    // position.
    auto run = [&](std::function<BrelmCubeDecompositionMethod(int, int, int)> methodOf) {
        BrelmMesh mesh;
        std::map<std::array<int, 3>, int> corner;
        BrelmOctreeTetDecomposer d;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) {
                    const Cube cube = boxCube(i * h, j * h, k * h, (i + 1) * h, (j + 1) * h, (k + 1) * h);
                    std::array<int, 8> ids{};
                    for (size_t c = 0; c < 8; ++c) {
                        // Corners are keyed by their rounded grid index rather than by
                        // coordinates. That way neighbouring cells get the same node id for a
                        // shared corner even when their computed positions differ by rounding.
                        const std::array<int, 3> key = {static_cast<int>(std::lround(cube[c].getX() / h)),
                                                        static_cast<int>(std::lround(cube[c].getY() / h)),
                                                        static_cast<int>(std::lround(cube[c].getZ() / h))};
                        auto found = corner.find(key);
                        if (found == corner.end())
                            found = corner.emplace(key, mesh.addNode(new BrelmMeshNode(cube[c]))).first;
                        ids[c] = found->second;
                    }
                    d.decomposeCubeToMesh(cube, ids, &mesh, methodOf(i, j, k));
                }
        const BrelmBoundingBox box(0, 0, 0, n * h, n * h, n * h);
        // conformsInside carries the face-to-face claim of this test. The volume and positivity
        // checks below would also pass for cells whose shared faces are cut along different
        // diagonals.
        EXPECT_TRUE(conformsInside(mesh, box));
        const TetrahedronCensus c = census(mesh);
        EXPECT_EQ(c.positive, c.tetrahedra);
        EXPECT_NEAR(c.volume, boxVolume(box), 1e-12);
    };
    for (BrelmCubeDecompositionMethod m : {CENTER_SPLIT, DIAGONAL_SPLIT, KUHN_TRIANGULATION, DELAUNAY_OPTIMAL, ADAPTIVE})
        run([m](int, int, int) { return m; });
    // A checkerboard: every face neighbour of a centre-split cell is a diagonal-split cell, and
    // the reverse.
    run([](int i, int j, int k) { return (i + j + k) % 2 ? CENTER_SPLIT : DIAGONAL_SPLIT; });
    run([](int i, int j, int k) {
        const BrelmCubeDecompositionMethod m[3] = {CENTER_SPLIT, DIAGONAL_SPLIT, DELAUNAY_OPTIMAL};
        // Stepping one cell along i or k adds 1, and along j adds 2, so face neighbours always get
        // different methods. For example, (0,0,0) is centre, (1,0,0) is diagonal and (0,1,0) is
        // Delaunay-optimal.
        return m[(i + 2 * j + k) % 3];
    });
}

} // namespace test_BrelmOctreeTetDecomposer_cpp
