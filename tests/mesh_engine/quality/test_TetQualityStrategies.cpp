// The tetrahedral optimiser's driver and strategies on whole meshes: whatever they change,
// every tetrahedron stays positive, the covered volume and the boundary stay, and no
// element names a missing node.
#include "BrelmTetrahedralQualityOptimizer.h"
#include "QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace test_TetQualityStrategies_cpp {

namespace {

using Optimizer = BrelmTetrahedralQualityOptimizer;
using Parameters = BrelmTetrahedralOptimizationParameters;

// 6^3 = 216 cubes of 6 tetrahedra each make 1296 elements, on 7^3 = 343 nodes.
constexpr int kCells = 6; // 6 x 6 x 6 cubes, 1296 tetrahedra
constexpr double kSize = 6.0;

// Splits text at newlines, keeping a last line that has no newline; empty text gives an empty
// vector.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(TetQualityStrategies, NullMeshIsRefusedSilently)
{
    Optimizer o;
    const Parameters p;
    testing::internal::CaptureStdout();
    // A null mesh prints nothing, fails with a message and is not counted as an optimisation run.
    const BrelmTetrahedralOptimizationResult r = o.optimizeMeshQuality(nullptr, p);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Invalid mesh pointer");
    EXPECT_EQ(o.getOptimizationCount(), 0);
    EXPECT_EQ(o.applySingleStrategy(nullptr, Optimizer::LaplacianSmoothing, p).message, "Invalid mesh pointer");
    EXPECT_EQ(o.performLaplacianSmoothing(nullptr, p), 0);
    EXPECT_EQ(o.performNodeInsertion(nullptr, p), 0);
    EXPECT_EQ(o.eliminateSliverTetrahedra(nullptr, p), 0);
    EXPECT_FALSE(o.validateMeshTopology(nullptr));
    EXPECT_TRUE(o.buildAdjacencyMap(nullptr).empty());
}

TEST(TetQualityStrategies, DriverProgressLinesAndInvariants)
{
    BrelmMesh mesh;
    quality_test::buildJitteredGrid(mesh, kCells, 1.0, 0.25, 7);
    ASSERT_EQ(mesh.getElementCount(), 1296);
    quality_test::expectSoundBox(mesh, kSize);

    Optimizer o;
    testing::internal::CaptureStdout();
    const BrelmTetrahedralOptimizationResult r = o.optimizeMeshQuality(&mesh, Parameters());
    const std::vector<std::string> printed = lines(testing::internal::GetCapturedStdout());
    // The strategies share the 80 points between the 10% start and 90% end: with three strategies,
    // each step is 26.67. This gives 10, 36.7 and 63.3 before the final 90.
    const std::vector<std::string> expected{
        "[Quality Optimizer] Progress: 10.0% - Starting mesh quality optimization",
        "[Quality Optimizer] Progress: 10.0% - Applying Laplacian Smoothing",
        "[Quality Optimizer] Progress: 36.7% - Applying Edge Swapping",
        "[Quality Optimizer] Progress: 63.3% - Applying Sliver Elimination",
        "[Quality Optimizer] Progress: 90.0% - Final quality assessment",
        "[Quality Optimizer] Progress: 100.0% - Optimization complete"};
    EXPECT_EQ(printed, expected);

    quality_test::expectSoundBox(mesh, kSize);
    EXPECT_TRUE(r.success) << r.message;
    EXPECT_EQ(r.message, "Mesh quality optimization completed successfully");
    EXPECT_GT(r.finalQuality, r.initialQuality);
    // The improvement is (final - initial) / initial * 100.
    EXPECT_NEAR(r.improvementPercentage, (r.finalQuality - r.initialQuality) / r.initialQuality * 100, 1e-9);
    EXPECT_EQ(r.initialElementCount, 1296);
    EXPECT_EQ(r.initialNodeCount, 343);
    EXPECT_GT(r.nodesSmoothed, 0);
    // The total is the sum of the three counters of the three default strategies.
    EXPECT_EQ(r.totalImprovements, r.nodesSmoothed + r.edgesSwapped + r.sliversEliminated);
    EXPECT_EQ(o.getOptimizationCount(), 1);
    // After one run, the accumulated optimisation time equals that run's elapsed time.
    EXPECT_EQ(o.getTotalOptimizationTimeMs(), r.elapsedTimeMs);
    // The driver ends with an analysis of the changed mesh.
    EXPECT_NEAR(o.analyzeMeshQuality(&mesh, 0.3).averageQuality, r.finalQuality, 1e-12);
}

// The jittered grid with what a mesher leaves behind: edges in exactly three tetrahedra
// (2-3 flips) and needle tetrahedra around points placed next to a corner.
void perturbedGrid(BrelmMesh& mesh)
{
    // All 30 requested 2-3 flips must succeed. Eight corner splits follow, placed 150 apart.
    quality_test::buildJitteredGrid(mesh, kCells, 1.0, 0.25, 11);
    ASSERT_EQ(quality_test::flipFaces23(mesh, 30), 30);
    for (int k = 0; k < 8; ++k)
        quality_test::splitNearCorner(mesh, 100 + 150 * k, 0.02, 10000 + k);
    quality_test::expectSoundBox(mesh, kSize);
}

TEST(TetQualityStrategies, EveryStrategyKeepsTheMeshSound)
{
    const struct {
        Optimizer::BrelmOptimizationStrategy strategy;
        double removalThreshold;
        bool changes;
    } cases[] = {
        {Optimizer::LaplacianSmoothing, 0.01, true},
        {Optimizer::EdgeSwapping, 0.01, true},
        {Optimizer::FaceSwapping, 0.01, false},
        {Optimizer::NodeInsertion, 0.01, true},
        {Optimizer::NodeRemoval, 0.45, true},
        {Optimizer::SliverElimination, 0.01, true},
        {Optimizer::ComprehensiveOptimization, 0.01, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Optimizer::getStrategyName(c.strategy));
        BrelmMesh mesh;
        perturbedGrid(mesh);
        Parameters p;
        p.removalQualityThreshold = c.removalThreshold;
        p.maxAspectRatio = 3.0;
        Optimizer o;
        const BrelmTetrahedralOptimizationResult r = o.applySingleStrategy(&mesh, c.strategy, p);
        // success is true exactly when the strategy changed something, and the message says which
        // case occurred.
        EXPECT_EQ(r.success, c.changes) << r.message;
        EXPECT_EQ(r.message, c.changes ? "Strategy applied successfully" : "No improvements made");
        quality_test::expectSoundBox(mesh, kSize);
        EXPECT_TRUE(o.validateMeshTopology(&mesh));
        // Nodes flagged as boundary are expected to stay at whole-number coordinates, so if one
        // moves, its coordinates stop matching the rounded values.
        for (const BrelmMeshNode* n : mesh.getNodes()) {
            if (!n->isOnBoundary())
                continue;
            const BrelmPoint3D q = n->getPosition();
            const double snapped[3] = {std::round(q.getX()), std::round(q.getY()), std::round(q.getZ())};
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(q.data()[axis], snapped[axis]) << "a flagged node moved";
        }
    }
}

TEST(TetQualityStrategies, EmptyStrategyListAndUnknownStrategies)
{
    BrelmMesh mesh;
    quality_test::buildJitteredGrid(mesh, 2, 1.0, 0.0, 1);
    Optimizer o;
    Parameters p;
    p.strategies.clear();
    testing::internal::CaptureStdout();
    const BrelmTetrahedralOptimizationResult r = o.optimizeMeshQuality(&mesh, p);
    // With no strategies only the start, final-assessment and completion lines print. The run
    // fails with a 0% improvement but is still counted.
    EXPECT_EQ(lines(testing::internal::GetCapturedStdout()).size(), 3u);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.improvementPercentage, 0.0);
    EXPECT_EQ(r.message, "No significant quality improvement achieved");
    EXPECT_EQ(o.getOptimizationCount(), 1);

    // Unknown strategy values still take progress steps: with two entries the steps fall at 10%
    // and 50%. They make no improvements.
    p.strategies = {static_cast<Optimizer::BrelmOptimizationStrategy>(6),
                    static_cast<Optimizer::BrelmOptimizationStrategy>(7)};
    testing::internal::CaptureStdout();
    const BrelmTetrahedralOptimizationResult unknown = o.optimizeMeshQuality(&mesh, p);
    const std::vector<std::string> printed = lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(printed.size(), 5u);
    EXPECT_EQ(printed[1], "[Quality Optimizer] Progress: 10.0% - Applying Unknown Strategy");
    EXPECT_EQ(printed[2], "[Quality Optimizer] Progress: 50.0% - Applying Unknown Strategy");
    EXPECT_EQ(unknown.totalImprovements, 0);
    // Outside the driver, an unknown strategy is rejected by name. Face swapping on the unjittered
    // grid changes nothing.
    EXPECT_EQ(o.applySingleStrategy(&mesh, static_cast<Optimizer::BrelmOptimizationStrategy>(9), p).message,
              "Unsupported optimization strategy");
    EXPECT_EQ(o.applySingleStrategy(&mesh, Optimizer::FaceSwapping, p).message, "No improvements made");
}

TEST(TetQualityStrategies, MeshWithoutTetrahedraHasNoImprovementRatio)
{
    BrelmMesh mesh;
    quality_test::addNode(mesh, 1, 0, 0, 0);
    quality_test::addNode(mesh, 2, 1, 0, 0);
    quality_test::addNode(mesh, 3, 0, 1, 0);
    quality_test::addElement(mesh, 1, TRIANGLE, {1, 2, 3});
    testing::internal::CaptureStdout();
    // Without tetrahedra both qualities are 0, so no improvement ratio is formed and the mesh
    // keeps its single element.
    const BrelmTetrahedralOptimizationResult r = Optimizer().optimizeMeshQuality(&mesh, Parameters());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.initialQuality, 0.0);
    EXPECT_EQ(r.finalQuality, 0.0);
    EXPECT_EQ(r.improvementPercentage, 0.0);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(mesh.getElementCount(), 1);
}

TEST(TetQualityStrategies, SingleTetrahedronAndZeroIterationsStayPut)
{
    BrelmMesh mesh;
    quality_test::addNode(mesh, 1, 0, 0, 0);
    quality_test::addNode(mesh, 2, 1, 0, 0);
    quality_test::addNode(mesh, 3, 0, 1, 0);
    quality_test::addNode(mesh, 4, 0, 0, 1);
    quality_test::addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    Optimizer o;
    Parameters p;
    // Every node lies on a face of the one tetrahedron: all are boundary nodes.
    EXPECT_EQ(o.identifyBoundaryNodes(&mesh).size(), 4u);
    EXPECT_EQ(o.performLaplacianSmoothing(&mesh, p), 0);
    EXPECT_EQ(o.performEdgeSwapping(&mesh, p), 0);
    const auto adjacency = o.buildAdjacencyMap(&mesh);
    // Node 1's neighbours are the other three vertices, listed in ascending order.
    EXPECT_EQ(adjacency.at(1), (std::vector<int>{2, 3, 4}));

    BrelmMesh grid;
    quality_test::buildJitteredGrid(grid, 3, 1.0, 0.25, 3);
    // With 4 nodes per row, id 22 = 1 + 1 + 4 + 16 is the node at (1, 1, 1). With maxIterations 0,
    // neither pass runs, so it stays put.
    const BrelmPoint3D before = grid.getNode(22)->getPosition();
    p.maxIterations = 0;
    EXPECT_EQ(o.performLaplacianSmoothing(&grid, p), 0);
    EXPECT_EQ(o.performEdgeSwapping(&grid, p), 0);
    EXPECT_EQ(grid.getNode(22)->getPosition().distanceSquaredTo(before), 0.0);
}

TEST(TetQualityStrategies, BoundaryByFaceAndByFlag)
{
    BrelmMesh mesh;
    quality_test::buildJitteredGrid(mesh, 3, 1.0, 0.2, 5);
    // Nodes off the box faces are interior: 2 x 2 x 2 of 64.
    const std::unordered_set<int> boundary = Optimizer().identifyBoundaryNodes(&mesh);
    // A 3 x 3 x 3 grid has 4^3 = 64 nodes; the 2^3 = 8 inside are interior, leaving 56 on the
    // boundary.
    EXPECT_EQ(boundary.size(), 56u);
    mesh.getNode(22)->setOnBoundary(true); // (1, 1, 1), inside
    // The flag alone marks a node as boundary, and smoothing then leaves it where it is.
    EXPECT_EQ(Optimizer().identifyBoundaryNodes(&mesh).size(), 57u);
    const BrelmPoint3D held = mesh.getNode(22)->getPosition();
    Optimizer().performLaplacianSmoothing(&mesh, Parameters());
    EXPECT_EQ(mesh.getNode(22)->getPosition().distanceSquaredTo(held), 0.0);
}

TEST(TetQualityStrategies, TopologyCheck)
{
    BrelmMesh mesh;
    quality_test::addNode(mesh, 1, 0, 0, 0);
    quality_test::addNode(mesh, 2, 1, 0, 0);
    quality_test::addNode(mesh, 3, 0, 1, 0);
    EXPECT_TRUE(Optimizer().validateMeshTopology(&mesh));
    quality_test::addElement(mesh, 1, TRIANGLE, {1, 2, 99});
    // A triangle naming the missing node 99 still passes, since the test expects only tetrahedra
    // to be checked. A tetrahedron with three nodes, or with four nodes including 99, fails.
    EXPECT_TRUE(Optimizer().validateMeshTopology(&mesh));
    quality_test::addElement(mesh, 2, TETRAHEDRON, {1, 2, 3});
    EXPECT_FALSE(Optimizer().validateMeshTopology(&mesh));
    mesh.getElement(2)->setNodeIds({1, 2, 3, 99});
    EXPECT_FALSE(Optimizer().validateMeshTopology(&mesh));
}

} // namespace

} // namespace test_TetQualityStrategies_cpp
