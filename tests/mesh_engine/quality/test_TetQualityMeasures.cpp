// Measures of one tetrahedron, the mesh analysis, the recommended parameters and the texts
// of the tetrahedral optimiser.
#include "BrelmTetrahedralQualityOptimizer.h"
#include "QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_TetQualityMeasures_cpp {

namespace {

using Optimizer = BrelmTetrahedralQualityOptimizer;
using Metric = BrelmTetrahedralQualityMetric;

// The right-corner unit tetrahedron: its edge vectors are the unit axes, so the Jacobian is det(I)
// = 1 and the volume is 1 / 6.
const Optimizer::Tetrahedron kCorner{BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0),
                                     BrelmPoint3D(0, 0, 1)};

Optimizer::Tetrahedron regular(double scale)
{
    // These are the corners of a regular tetrahedron on the unit sphere, whose edge is sqrt(24 /
    // 9) = sqrt(8 / 3), about 1.633. Each point is therefore scaled by scale / edge, which makes
    // every edge equal to scale.
    const double s = std::sqrt(8.0 / 9.0), t = std::sqrt(2.0 / 9.0), u = std::sqrt(2.0 / 3.0);
    // Unit edges, positive orientation.
    Optimizer::Tetrahedron p{BrelmPoint3D(0, 0, 1), BrelmPoint3D(s, 0, -1.0 / 3.0), BrelmPoint3D(-t, u, -1.0 / 3.0),
                             BrelmPoint3D(-t, -u, -1.0 / 3.0)};
    const double edge = p[0].distanceTo(p[1]);
    for (BrelmPoint3D& q : p)
        q = q * (scale / edge);
    // Swapping two vertices reverses the orientation, so the returned tetrahedron always has a
    // positive Jacobian.
    if (Optimizer().calculateJacobian(p) < 0)
        std::swap(p[1], p[2]);
    return p;
}

TEST(TetQualityMeasures, CornerTetrahedron)
{
    const Optimizer o;
    EXPECT_DOUBLE_EQ(o.calculateJacobian(kCorner), 1.0);
    EXPECT_DOUBLE_EQ(o.calculateVolume(kCorner), 1.0 / 6.0);
    // The value sqrt(2) equals the longest edge (sqrt(2), on the slanted face) over the shortest
    // (1, along an axis).
    EXPECT_NEAR(o.calculateAspectRatio(kCorner), std::sqrt(2.0), 1e-12);
    const std::array<double, 6> angles = o.calculateDihedralAngles(kCorner);
    // The three edges meeting at the origin have right dihedral angles. The three edges of the
    // slanted face have arccos(1 / sqrt(3)), about 54.7356 degrees.
    const double expected[6] = {90, 90, 90, 54.7356, 54.7356, 54.7356};
    for (int e = 0; e < 6; ++e)
        EXPECT_NEAR(angles[static_cast<size_t>(e)], expected[e], 1e-4) << "edge " << e;
    const struct {
        Metric metric;
        double value;
    } cases[] = {{Metric::AspectRatio, 0.707107}, {Metric::DihedralAngle, 0.723927}, {Metric::Jacobian, 0.804041},
                 {Metric::VolumeEdgeRatio, 0.804041}, {Metric::RadiusRatio, 0.244017},
                 {Metric::CompositeQuality, 0.741232}, {static_cast<Metric>(7), 0.741232}};
    for (const auto& c : cases)
        EXPECT_NEAR(o.calculateTetrahedronQuality(kCorner, c.metric), c.value, 2e-6) << static_cast<int>(c.metric);
    // This is the reciprocal of the RadiusRatio value above: 1 / 0.244017 is about 4.09808.
    EXPECT_NEAR(o.calculateCircumradiusRatio(kCorner), 4.09808, 1e-5);
    EXPECT_NEAR(BrelmTetrahedralQualityUtils::quickQualityCheck(kCorner), 0.741232, 1e-6);
}

TEST(TetQualityMeasures, RegularTetrahedronScoresOneAtAnyScale)
{
    const Optimizer o;
    for (double scale : {1e-3, 1.0, 10.0, 1e4}) {
        const Optimizer::Tetrahedron p = regular(scale);
        EXPECT_NEAR(o.calculateTetrahedronQuality(p, Metric::DihedralAngle), 1.0, 1e-9) << scale;
        EXPECT_NEAR(o.calculateTetrahedronQuality(p, Metric::Jacobian), 1.0, 1e-9) << scale;
        EXPECT_NEAR(o.calculateTetrahedronQuality(p, Metric::VolumeEdgeRatio), 1.0, 1e-9) << scale;
        // A regular tetrahedron has inradius / circumradius = 1 / 3, and this metric is expected
        // to report that raw ratio rather than scaling it to 1.
        EXPECT_NEAR(o.calculateTetrahedronQuality(p, Metric::RadiusRatio), 1.0 / 3.0, 1e-9) << scale;
        EXPECT_NEAR(o.calculateTetrahedronQuality(p, Metric::CompositeQuality), 1.0, 1e-9) << scale;
        // 70.5288 degrees is arccos(1 / 3), the dihedral angle of a regular tetrahedron.
        for (double a : o.calculateDihedralAngles(p))
            EXPECT_NEAR(a, 70.5288, 1e-4);
    }
}

TEST(TetQualityMeasures, ReversedTetrahedronLosesItsJacobianShare)
{
    const Optimizer o;
    Optimizer::Tetrahedron reversed = kCorner;
    std::swap(reversed[1], reversed[2]);
    // Swapping two vertices flips the sign of the Jacobian, but the volume is expected to be its
    // absolute value.
    EXPECT_DOUBLE_EQ(o.calculateJacobian(reversed), -1.0);
    EXPECT_DOUBLE_EQ(o.calculateVolume(reversed), 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(o.calculateTetrahedronQuality(reversed, Metric::Jacobian), 0.0);
    const double before = o.calculateTetrahedronQuality(kCorner, Metric::CompositeQuality);
    const double jacobian = o.calculateTetrahedronQuality(kCorner, Metric::Jacobian);
    // A negative Jacobian scores 0, so the composite drops by exactly the Jacobian term, which is
    // weighted 0.3.
    EXPECT_NEAR(o.calculateTetrahedronQuality(reversed, Metric::CompositeQuality), before - 0.3 * jacobian, 1e-12);
    EXPECT_DOUBLE_EQ(o.calculateAspectRatio(reversed), o.calculateAspectRatio(kCorner));
}

TEST(TetQualityMeasures, DegenerateTetrahedra)
{
    const Optimizer o;
    const Optimizer::Tetrahedron collinear{BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(2, 0, 0),
                                           BrelmPoint3D(3, 0, 0)};
    for (double a : o.calculateDihedralAngles(collinear))
        EXPECT_EQ(a, 0.0);
    EXPECT_EQ(o.calculateTetrahedronQuality(collinear, Metric::DihedralAngle), 0.0);
    EXPECT_EQ(o.calculateJacobian(collinear), 0.0);
    // Zero volume zeroes every other share, so only the aspect-ratio term, weighted 0.4, is left
    // in the composite.
    EXPECT_DOUBLE_EQ(o.calculateTetrahedronQuality(collinear, Metric::CompositeQuality),
                     0.4 / o.calculateAspectRatio(collinear));
    EXPECT_EQ(o.calculateCircumradiusRatio(collinear), std::numeric_limits<double>::max());

    // Flat enough to lose its circumcentre, not its inradius: it scores 0, never 1 / 0.
    const Optimizer::Tetrahedron sliver{BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0),
                                        BrelmPoint3D(0.3, 0.3, 1e-14)};
    // At z = 1e-14 the circumcentre cannot be found, while the inradius is still computed.
    // RadiusRatio must then be 0.
    EXPECT_EQ(o.calculateTetrahedronQuality(sliver, Metric::RadiusRatio), 0.0);

    const Optimizer::Tetrahedron coincident{BrelmPoint3D(1, 1, 1), BrelmPoint3D(1, 1, 1), BrelmPoint3D(1, 1, 1),
                                            BrelmPoint3D(1, 1, 1)};
    // All edges have length 0, so both ratios saturate at the largest double. The composite
    // becomes 0.4 / 1.8e308, about 2.2e-309: positive but below 1e-300.
    EXPECT_EQ(o.calculateAspectRatio(coincident), std::numeric_limits<double>::max());
    EXPECT_EQ(o.calculateCircumradiusRatio(coincident), std::numeric_limits<double>::max());
    const double q = o.calculateTetrahedronQuality(coincident, Metric::CompositeQuality);
    EXPECT_GT(q, 0.0);
    EXPECT_LT(q, 1e-300);
}

TEST(TetQualityMeasures, AnalysisOfAMesh)
{
    const Optimizer o;
    // A null mesh gives all-zero statistics.
    const Optimizer::MeshQualityStatistics none = o.analyzeMeshQuality(nullptr, 0.3);
    EXPECT_EQ(none.minQuality, 0.0);
    EXPECT_EQ(none.lowQualityCount, 0);

    BrelmMesh triangles;
    quality_test::addNode(triangles, 1, 0, 0, 0);
    quality_test::addNode(triangles, 2, 1, 0, 0);
    quality_test::addNode(triangles, 3, 0, 1, 0);
    quality_test::addElement(triangles, 1, TRIANGLE, {1, 2, 3});
    // Triangles are not scored, so a mesh holding only triangles reports zero statistics.
    const Optimizer::MeshQualityStatistics flat = o.analyzeMeshQuality(&triangles, 0.3);
    EXPECT_EQ(flat.minQuality, 0.0);
    EXPECT_EQ(flat.maxQuality, 0.0);
    EXPECT_EQ(flat.averageQuality, 0.0);

    // One corner tetrahedron (0.741232) and one flat one (composite 0.4 / aspect ratio).
    BrelmMesh mesh;
    quality_test::addNode(mesh, 1, 0, 0, 0);
    quality_test::addNode(mesh, 2, 1, 0, 0);
    quality_test::addNode(mesh, 3, 0, 1, 0);
    quality_test::addNode(mesh, 4, 0, 0, 1);
    quality_test::addNode(mesh, 5, 1, 1, 0);
    quality_test::addElement(mesh, 10, TETRAHEDRON, {1, 2, 3, 4});
    quality_test::addElement(mesh, 11, TETRAHEDRON, {1, 2, 3, 5});
    quality_test::addElement(mesh, 12, TRIANGLE, {1, 2, 3});
    // Element 11 lies in z = 0 with edges 1, 1, 1, 1, sqrt(2) and sqrt(2), so its composite is 0.4
    // / sqrt(2), about 0.2828. Triangle 12 is left out of the statistics.
    const double flatQuality = 0.4 / std::sqrt(2.0);
    const Optimizer::MeshQualityStatistics s = Optimizer().analyzeMeshQuality(&mesh, 0.3);
    EXPECT_NEAR(s.minQuality, flatQuality, 1e-9);
    EXPECT_NEAR(s.maxQuality, 0.741232, 1e-6);
    EXPECT_NEAR(s.averageQuality, (0.741232 + flatQuality) / 2, 1e-6);
    // With two values, the population standard deviation is half their difference.
    EXPECT_NEAR(s.standardDeviation, (0.741232 - flatQuality) / 2, 1e-6);
    EXPECT_EQ(s.lowQualityCount, 1);
    EXPECT_EQ(s.highQualityCount, 1);
    // A threshold of 0 counts no element as low, since no score is below 0.
    const Optimizer::MeshQualityStatistics zero = Optimizer().analyzeMeshQuality(&mesh, 0.0);
    EXPECT_EQ(zero.lowQualityCount, 0);
    EXPECT_EQ(Optimizer().identifyLowQualityElements(&mesh, 0.3), std::vector<int>{11});

    // The average is (0.7412 + 0.2828) / 2 = 0.5120. Every figure in the report is printed to four
    // decimals.
    EXPECT_EQ(BrelmTetrahedralQualityUtils::generateQualityReport(s),
              "=== Mesh Quality Analysis Report ===\n"
              "Average Quality: 0.5120\n"
              "Quality Range: 0.2828 - 0.7412\n"
              "Standard Deviation: 0.2292\n"
              "Low Quality Elements: 1\n"
              "High Quality Elements: 1\n");
}

TEST(TetQualityMeasures, RecommendedParameters)
{
    using Utils = std::pair<int, bool>;
    const struct {
        Utils input;
        double maxAspectRatio;
        int maxIterations;
        bool parallel;
        int threads;
        size_t strategies;
    } cases[] = {
        {{1000, true}, 3.0, 100, false, 4, 4},    {{100000, true}, 3.0, 100, false, 4, 4},
        {{100001, true}, 3.0, 30, true, 8, 4},    {{1000, false}, 10.0, 20, false, 4, 2},
        {{500000, false}, 10.0, 20, true, 8, 2},
    };
    for (const auto& c : cases) {
        const BrelmTetrahedralOptimizationParameters p =
            BrelmTetrahedralQualityUtils::getRecommendedParameters(c.input.first, c.input.second);
        EXPECT_EQ(p.maxAspectRatio, c.maxAspectRatio) << c.input.first;
        EXPECT_EQ(p.maxIterations, c.maxIterations) << c.input.first;
        EXPECT_EQ(p.useParallelProcessing, c.parallel) << c.input.first;
        EXPECT_EQ(p.threadCount, c.threads) << c.input.first;
        EXPECT_EQ(p.strategies.size(), c.strategies) << c.input.first;
        EXPECT_EQ(p.minDihedralAngle, c.input.second ? 10.0 : 5.0);
    }
    const BrelmTetrahedralOptimizationParameters high = BrelmTetrahedralQualityUtils::getRecommendedParameters(1, true);
    EXPECT_EQ(high.strategies.back(), Optimizer::NodeInsertion);
    const BrelmTetrahedralOptimizationParameters defaults;
    EXPECT_EQ(defaults.strategies, (std::vector<Optimizer::BrelmOptimizationStrategy>{
                                       Optimizer::LaplacianSmoothing, Optimizer::EdgeSwapping,
                                       Optimizer::SliverElimination}));
    EXPECT_EQ(defaults.maxAspectRatio, 5.0);
    EXPECT_EQ(defaults.maxIterations, 50);
    EXPECT_TRUE(defaults.verbose);
}

TEST(TetQualityMeasures, StrategyNames)
{
    const struct {
        int value;
        const char* name;
    } cases[] = {{0, "Laplacian Smoothing"}, {1, "Edge Swapping"},      {2, "Face Swapping"},
                 {3, "Node Insertion"},      {4, "Node Removal"},       {5, "Sliver Elimination"},
                 {6, "Unknown Strategy"},    {7, "Unknown Strategy"},   {8, "Comprehensive Optimization"},
                 {9, "Unknown Strategy"}};
    for (const auto& c : cases)
        EXPECT_EQ(Optimizer::getStrategyName(static_cast<Optimizer::BrelmOptimizationStrategy>(c.value)), c.name);
}

} // namespace

} // namespace test_TetQualityMeasures_cpp
