// BrelmAdvancedQualityOptimizer: deterministic element measures, the analysis with its
// classes, the report, and techniques that count only what they changed.
#include "BrelmAdvancedQualityOptimizer.h"
#include "QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_AdvancedQuality_cpp {

namespace {

using Method = BrelmQualityAnalysisMethod;
using Technique = BrelmOptimizationTechnique;
using quality_test::addElement;
using quality_test::addNode;

// Checks BrelmAdvancedQualityOptimizer against small meshes built by hand with the quality_test
// helpers: a unit-edge triangle at z = 2 (whose winding the clockwise flag reverses), a unit
// square, a unit cube, a pair of triangles and small grids. Each test calls initialize() before
// measuring, analysing, reporting or optimising. The tests that skip it expect the error message
// "Invalid mesh or optimizer not initialized". Expected values are exact or held to tight
// tolerances, so a change to any measure formula shows up here first.
void equilateral(BrelmMesh& mesh, bool clockwise = false)
{
    addNode(mesh, 0, 0, 0, 2);
    addNode(mesh, 1, 1, 0, 2);
    addNode(mesh, 2, 0.5, std::sqrt(0.75), 2);
    addElement(mesh, 0, TRIANGLE, clockwise ? std::vector<int>{0, 2, 1} : std::vector<int>{0, 1, 2});
}

// Unit square at z = 0, corners counter-clockwise, as one quadrilateral with id 0; the regular
// reference for four-node measures.
void unitSquare(BrelmMesh& mesh)
{
    addNode(mesh, 0, 0, 0, 0);
    addNode(mesh, 1, 1, 0, 0);
    addNode(mesh, 2, 1, 1, 0);
    addNode(mesh, 3, 0, 1, 0);
    addElement(mesh, 0, QUADRILATERAL, {0, 1, 2, 3});
}

TEST(AdvancedQuality, MeasuresOfRegularElements)
{
    BrelmAdvancedQualityOptimizer o;
    ASSERT_TRUE(o.initialize());
    BrelmMesh tri;
    equilateral(tri);
    EXPECT_NEAR(o.calculateAdvancedAspectRatio(&tri, 0), 1.0, 1e-12);
    EXPECT_NEAR(o.calculateAdvancedOrthogonality(&tri, 0), 0.5, 1e-12);
    EXPECT_NEAR(o.calculateAdvancedSkewness(&tri, 0), 0.0, 1e-7);
    EXPECT_NEAR(o.calculateScaledJacobian(&tri, 0), 1.0, 1e-12);
    // EXPECT_EQ rather than EXPECT_NEAR: a regular triangle must give an offset error of exactly
    // zero.
    EXPECT_EQ(o.calculateOffsetError(&tri, 0), 0.0);
    EXPECT_NEAR(o.calculateNormalError(&tri, 0), 1.0, 1e-12);
    const BrelmAdvancedQualityResult r = o.analyzeQuality(&tri, {Method::CompositeQuality, Method::EdgeLengthRatio});
    // The expected value is the mean of the two requested methods, composite 0.85 and edge-length
    // ratio 1.0, giving 0.925.
    EXPECT_NEAR(r.elementQualities[0], (0.85 + 1.0) / 2, 1e-7);

    BrelmMesh square;
    unitSquare(square);
    EXPECT_NEAR(o.calculateAdvancedAspectRatio(&square, 0), 1.0, 1e-12);
    EXPECT_NEAR(o.calculateAdvancedOrthogonality(&square, 0), 4.0 / 6.0, 1e-12);
    EXPECT_NEAR(o.calculateAdvancedSkewness(&square, 0), 0.0, 1e-12);
    EXPECT_NEAR(o.calculateScaledJacobian(&square, 0), 1.0, 1e-12);
    EXPECT_NEAR(o.analyzeQuality(&square, {Method::CompositeQuality}).elementQualities[0], 0.9, 1e-12);
    // The same call twice must compare bit-equal, so the measure may use no random or
    // state-dependent step.
    EXPECT_EQ(o.calculateScaledJacobian(&square, 0), o.calculateScaledJacobian(&square, 0)) << "deterministic";
}

TEST(AdvancedQuality, ScaledJacobianOfSolids)
{
    BrelmAdvancedQualityOptimizer o;
    ASSERT_TRUE(o.initialize());
    BrelmMesh cube;
    // Corners 0..3 counter-clockwise at z = 0, 4..7 above them.
    const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i)
        addNode(cube, i, corners[i][0], corners[i][1], corners[i][2]);
    addElement(cube, 0, HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7});
    // Both quad faces are wound the other way, which turns the cube inside out; the test expects 0
    // rather than a negative value.
    addElement(cube, 1, HEXAHEDRON, {0, 3, 2, 1, 4, 7, 6, 5});
    // Corner tetrahedron with right angles at node 0; the expected scaled Jacobian is sqrt(2)/2,
    // about 0.7071.
    addElement(cube, 2, TETRAHEDRON, {0, 1, 3, 4});
    // A hexahedron naming only four nodes must give 0 instead of reading past its node list; so
    // must the absent id 99 below.
    addElement(cube, 3, HEXAHEDRON, {0, 1, 2, 3});
    EXPECT_NEAR(o.calculateScaledJacobian(&cube, 0), 1.0, 1e-12);
    EXPECT_EQ(o.calculateScaledJacobian(&cube, 1), 0.0) << "inside out";
    EXPECT_NEAR(o.calculateScaledJacobian(&cube, 2), 0.5 * std::sqrt(2.0), 1e-12);
    EXPECT_EQ(o.calculateScaledJacobian(&cube, 3), 0.0) << "too few nodes for the type";
    EXPECT_EQ(o.calculateScaledJacobian(&cube, 99), 0.0);
}

TEST(AdvancedQuality, NormalValueComparesWithTheNeighbours)
{
    BrelmAdvancedQualityOptimizer o;
    ASSERT_TRUE(o.initialize());
    BrelmMesh alone;
    equilateral(alone, true);
    // Clockwise winding alone does not lower the value: with no neighbour to compare against, the
    // result is 1.0.
    EXPECT_NEAR(o.calculateNormalError(&alone, 0), 1.0, 1e-12) << "a lone face agrees with itself";

    // Two triangles sharing an edge, one flipped against the other.
    BrelmMesh pair;
    addNode(pair, 0, 0, 0, 0);
    addNode(pair, 1, 1, 0, 0);
    addNode(pair, 2, 0, 1, 0);
    addNode(pair, 3, 1, 1, 0);
    addElement(pair, 0, TRIANGLE, {0, 1, 2});
    addElement(pair, 1, TRIANGLE, {1, 2, 3});
    // Winding 0-1-2 has normal +z and 1-2-3 has normal -z, since (-1,1,0) x (0,1,0) = (0,0,-1);
    // the normals oppose, so the value is 0.
    EXPECT_EQ(o.calculateNormalError(&pair, 0), 0.0);
    pair.getElement(1)->setNodeIds({2, 1, 3});
    // The mesh is told its connectivity changed before it is measured again. After the change,
    // 2-1-3 gives (1,-1,0) x (1,0,0) = (0,0,+1), so it agrees with element 0.
    pair.invalidateTopology();
    EXPECT_NEAR(o.calculateNormalError(&pair, 1), 1.0, 1e-12);
}

TEST(AdvancedQuality, AnalysisWalksTheElements)
{
    BrelmAdvancedQualityOptimizer o;
    BrelmMesh tri;
    equilateral(tri);
    // Called before initialize(), so analysis returns the error message instead of results.
    EXPECT_EQ(o.analyzeQuality(&tri, {}).errorMessage, "Invalid mesh or optimizer not initialized");
    ASSERT_TRUE(o.initialize());

    BrelmMesh empty;
    const BrelmAdvancedQualityResult none = o.analyzeQuality(&empty, {});
    EXPECT_TRUE(none.success);
    // With no elements, min stays at 1.0 and max at 0.0, so min exceeds max.
    EXPECT_EQ(none.minQuality, 1.0);
    EXPECT_EQ(none.maxQuality, 0.0);

    // Ids from 100 up: every element is analysed, not the ids 0 .. n - 1.
    BrelmMesh grid;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            addNode(grid, 100 + i + 3 * j, i, j, 0);
    // Node id is 100 + i + 3j for grid point (i, j), so element 105 takes the top row 106-108 plus
    // node 105 at (2, 1).
    addElement(grid, 100, TRIANGLE, {100, 101, 104});
    addElement(grid, 101, TRIANGLE, {100, 104, 103});
    addElement(grid, 102, QUADRILATERAL, {101, 102, 105, 104});
    addElement(grid, 103, TRIANGLE, {103, 104, 107}); // right isosceles
    addElement(grid, 104, TRIANGLE, {104, 105, 108});
    addElement(grid, 105, QUADRILATERAL, {106, 107, 108, 105}); // stretched
    const BrelmAdvancedQualityResult r = o.analyzeQuality(&grid, {});
    ASSERT_TRUE(r.success);
    EXPECT_EQ(r.elementCount, 6);
    ASSERT_EQ(r.elementQualities.size(), 6u);
    EXPECT_EQ(r.excellentCount + r.goodCount + r.acceptableCount + r.poorCount + r.criticalCount, 6);
    for (int id : r.problematicElements)
        EXPECT_TRUE(grid.getElement(id));
    EXPECT_TRUE(std::is_sorted(r.problematicElements.begin(), r.problematicElements.end()));
    EXPECT_EQ(o.identifyProblematicElements(&grid, BrelmQualityThresholds()), r.problematicElements);
    BrelmQualityThresholds strict;
    strict.excellentThreshold = 1.0;
    strict.goodThreshold = 0.995;
    strict.acceptableThreshold = 0.99;
    strict.poorThreshold = 0.98;
    // identifyProblematicElements reads the thresholds stored in the optimizer; the next two lines
    // show that only setQualityThresholds changes its result.
    EXPECT_EQ(o.identifyProblematicElements(&grid, strict), r.problematicElements) << "the argument is not used";
    o.setQualityThresholds(strict);
    EXPECT_GT(o.identifyProblematicElements(&grid, {}).size(), r.problematicElements.size());
}

TEST(AdvancedQuality, ReportLines)
{
    BrelmAdvancedQualityOptimizer o;
    ASSERT_TRUE(o.initialize());
    BrelmMesh tri;
    equilateral(tri);
    // The searches match exact text: the excellent threshold is printed with four decimals, the
    // good and critical ones with one.
    const std::string report = o.generateAdvancedQualityReport(&tri, {});
    EXPECT_NE(report.find("  Elements: 1\n  Nodes: 3\n"), std::string::npos);
    EXPECT_NE(report.find("  Overall Quality: "), std::string::npos);
    EXPECT_NE(report.find("  Excellent (>= 0.9000): "), std::string::npos) << report;
    EXPECT_NE(report.find("  Good (>= 0.7): "), std::string::npos);
    EXPECT_NE(report.find("  Critical (< 0.1): 0 (0.0%)\n"), std::string::npos);
    EXPECT_NE(report.find("  Max Offset Error: 0.000000\n"), std::string::npos);
    EXPECT_NE(report.find("  - Mesh quality is good, consider monitoring during simulation\n"), std::string::npos)
        << report;
    BrelmAdvancedQualityOptimizer idle;
    // Unlike analyzeQuality, the report puts "Error: " in front and ends with a newline.
    EXPECT_EQ(idle.generateAdvancedQualityReport(&tri, {}), "Error: Invalid mesh or optimizer not initialized\n");
}

TEST(AdvancedQuality, TechniquesCountOnlyWhatTheyChange)
{
    BrelmAdvancedQualityOptimizer o;
    ASSERT_TRUE(o.initialize());
    BrelmMesh grid;
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i) {
            const bool inside = i > 0 && j > 0 && i < 4 && j < 4;
            // Only interior nodes are shifted in x, by 0.3 * ((i*j) % 3 - 1). For example (1,1)
            // stays, (2,1) moves +0.3 and (3,1) moves -0.3. The 16 rim nodes keep their places and
            // carry the boundary flag.
            BrelmMeshNode* n = addNode(grid, 1 + i + 5 * j, i + (inside ? 0.3 * ((i * j) % 3 - 1) : 0), j, 0);
            n->setOnBoundary(!inside);
        }
    int id = 1;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int a = 1 + i + 5 * j;
            // Each of the 16 cells is split along its diagonal from a to a + 6, giving 32
            // triangles with ids 1 to 32.
            addElement(grid, id++, TRIANGLE, {a, a + 1, a + 6});
            addElement(grid, id++, TRIANGLE, {a, a + 6, a + 5});
        }
    BrelmAdvancedOptimizationParameters p;
    p.techniques = {Technique::AdaptiveRemeshing, Technique::EdgeSwapping, Technique::NodeInsertion,
                    Technique::NodeRemoval, Technique::SurfaceProjection, Technique::ElementSubdivision};
    // None of these six techniques may alter this mesh. Every counter stays 0 and quality is
    // unchanged, yet qualityHistory gets one entry per technique, six in all.
    const BrelmAdvancedOptimizationResult still = o.optimizeMeshQuality(&grid, p);
    EXPECT_TRUE(still.success);
    EXPECT_EQ(still.elementsModified, 0);
    EXPECT_EQ(still.elementsRemeshed, 0);
    EXPECT_EQ(still.remeshingPasses, 0);
    EXPECT_EQ(still.edgesSwapped, 0);
    EXPECT_EQ(still.nodesInserted, 0);
    EXPECT_EQ(still.nodesRemoved, 0);
    EXPECT_EQ(still.qualityHistory.size(), 6u);
    EXPECT_EQ(still.finalQuality, still.initialQuality);

    const BrelmPoint3D corner = grid.getNode(1)->getPosition();
    p.techniques = {Technique::LaplacianSmoothing, Technique::AnisotropicSmoothing};
    const BrelmAdvancedOptimizationResult smoothed = o.optimizeMeshQuality(&grid, p);
    EXPECT_GT(smoothed.nodesSmoothed, 0);
    EXPECT_LE(smoothed.nodesSmoothed, 9 * 5 * 2);
    EXPECT_EQ(smoothed.elementsModified, 0);
    // Node 1 is the rim corner at (0, 0), so boundary preservation must leave it exactly in place.
    EXPECT_EQ(grid.getNode(1)->getPosition().distanceSquaredTo(corner), 0.0) << "boundary nodes stay";
    // The improvement must match the difference of the reported qualities to within rounding.
    EXPECT_NEAR(smoothed.qualityImprovement, smoothed.finalQuality - smoothed.initialQuality, 1e-15);

    p.techniques.clear();
    const BrelmAdvancedOptimizationResult empty = o.optimizeMeshQuality(&grid, p);
    // No techniques means no history entries and no change in quality.
    EXPECT_TRUE(empty.qualityHistory.empty());
    EXPECT_EQ(empty.finalQuality, empty.initialQuality);

    BrelmAdvancedQualityOptimizer idle;
    EXPECT_EQ(idle.optimizeMeshQuality(&grid, p).errorMessage, "Invalid mesh or optimizer not initialized");
    BrelmAdvancedOptimizationResult untouched;
    // A technique called directly on an uninitialised optimizer returns false.
    EXPECT_FALSE(idle.applyAdaptiveRemeshing(&grid, p, untouched));
}

TEST(AdvancedQuality, LaplacianDividesByTheNeighboursFound)
{
    BrelmAdvancedQualityOptimizer o;
    ASSERT_TRUE(o.initialize());
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 2, 0, 0);
    addNode(mesh, 3, 0, 2, 0);
    addElement(mesh, 1, TRIANGLE, {1, 2, 3});
    // Node 1 appears in both elements, so its neighbours are 2, 3, 3 and 77. The missing node 77
    // is skipped and node 3 counts once. With factor 1 the sum (2,2,0) over two neighbours gives
    // (1,1,0); dividing by three would give (2/3, 2/3, 0).
    addElement(mesh, 2, TRIANGLE, {1, 3, 77}); // node 77 does not exist
    BrelmAdvancedOptimizationParameters p;
    p.maxSmoothingIterations = 1;
    p.smoothingFactor = 1.0;
    p.preserveBoundary = false;
    BrelmAdvancedOptimizationResult r;
    ASSERT_TRUE(o.applyLaplacianSmoothing(&mesh, p, r));
    // Node 1 moves to the centroid of nodes 2 and 3, not a third short of it.
    EXPECT_TRUE(mesh.getNode(1)->getPosition().isEqual(BrelmPoint3D(1, 1, 0), 1e-15));
    // Every existing node is smoothed once in the single pass, because preserveBoundary is off:
    // nodes 1, 2 and 3.
    EXPECT_EQ(r.nodesSmoothed, 3);
}

TEST(AdvancedQuality, LifetimeAndNames)
{
    BrelmAdvancedQualityOptimizer o;
    o.setGPUAcceleration(true);
    EXPECT_TRUE(o.isGPUAccelerationEnabled());
    o.setGPUAcceleration(false);
    EXPECT_FALSE(o.isGPUAccelerationEnabled());
    o.setGPUAcceleration(true);
    EXPECT_TRUE(o.initialize());
    o.shutdown();
    // shutdown clears the initialised state but keeps the GPU flag set earlier.
    EXPECT_TRUE(o.isGPUAccelerationEnabled());
    EXPECT_FALSE(o.isInitialized());
    // With default thresholds, 0.5 is the lowest acceptable quality and the bound is inclusive;
    // 0.49 fails.
    EXPECT_TRUE(BrelmAdvancedQualityOptimizer::isQualityAcceptable(0.5, BrelmQualityThresholds()));
    EXPECT_FALSE(BrelmAdvancedQualityOptimizer::isQualityAcceptable(0.49, BrelmQualityThresholds()));
    EXPECT_EQ(BrelmAdvancedQualityOptimizer::qualityAnalysisMethodToString(Method::OffsetError), "Offset Error (SMesh)");
    // Enum values outside the named ones map to "Unknown", as does technique 10 below.
    EXPECT_EQ(BrelmAdvancedQualityOptimizer::qualityAnalysisMethodToString(static_cast<Method>(8)), "Unknown");
    EXPECT_EQ(BrelmAdvancedQualityOptimizer::optimizationTechniqueToString(Technique::AdaptiveRemeshing),
              "Adaptive Remeshing (SMesh)");
    EXPECT_EQ(BrelmAdvancedQualityOptimizer::optimizationTechniqueToString(static_cast<Technique>(10)), "Unknown");
}

} // namespace

} // namespace test_AdvancedQuality_cpp
