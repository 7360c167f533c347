// Fixed-layout meshes: layouts, scores, measures, statistics and progress.

#include "BrelmFixedStructureOctreeOptimizer.h"

#include "AdaptationTestMeshes.h"
#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace test_BrelmFixedStructureOctreeOptimizer_cpp {

namespace {

// The unit cube from (0, 0, 0) to (1, 1, 1), the domain for most cases.
const BrelmBoundingBox kUnit(0, 0, 0, 1, 1, 1);

using Owned = adaptation_test::Owned<BrelmFixedStructureResult>;
using adaptation_test::recordProgress;

// Sets a structure type and cell divisions per axis; other fields keep their defaults, and
// symmetry optimisation stays on unless turned off.
BrelmFixedStructureParameters withType(int type, int dx, int dy, int dz, bool symmetry = true)
{
    BrelmFixedStructureParameters p;
    p.structureType = type;
    p.divisionsX = dx;
    p.divisionsY = dy;
    p.divisionsZ = dz;
    p.enableSymmetryOptimization = symmetry;
    return p;
}

} // namespace

TEST(BrelmFixedStructureOctreeOptimizer, RecordDefaults)
{
    const BrelmFixedStructureParameters p;
    EXPECT_EQ(p.structureType, 0);
    EXPECT_TRUE(p.domain.isEmpty());
    // Divisions total 30, divisionsX being 10 as the optimizer's defaults show.
    EXPECT_EQ(p.divisionsX + p.divisionsY + p.divisionsZ, 30);
    EXPECT_DOUBLE_EQ(p.elementSize, 1.0);
    EXPECT_TRUE(p.enableSymmetryOptimization && p.enablePatternRecognition && p.enableMemoryOptimization &&
                p.enableCompression && p.preserveBoundary && p.parallelProcessing);
    EXPECT_DOUBLE_EQ(p.qualityThreshold, 0.3);
    EXPECT_DOUBLE_EQ(p.maxAspectRatio, 10.0);
    EXPECT_EQ(p.minOctreeDepth, 4);
    EXPECT_EQ(p.maxOctreeDepth, 8);
    const BrelmFixedStructureResult r;
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_EQ(r.structureRegularity + r.compressionRatio + r.generationTimeMs, 0.0);
    const BrelmStructurePattern pattern;
    EXPECT_EQ(pattern.patternId, -1);
    EXPECT_TRUE(pattern.bounds.isEmpty());
    EXPECT_EQ(pattern.repeatCount, 0);
    BrelmFixedStructureOctreeOptimizer optimizer;
    EXPECT_EQ(optimizer.getDefaultParameters().divisionsX, 10);
    // Stored defaults are replaced as a whole and survive a copy of the optimizer.
    optimizer.setDefaultParameters(withType(3, 1, 2, 3));
    EXPECT_EQ(optimizer.getDefaultParameters().structureType, 3);
    BrelmFixedStructureOctreeOptimizer copy(optimizer);
    EXPECT_EQ(copy.getDefaultParameters().divisionsZ, 3);
}

TEST(BrelmFixedStructureOctreeOptimizer, Layouts)
{
    struct Case {
        const char* name;
        BrelmFixedStructureParameters params;
        BrelmBoundingBox box;
        bool success;
        int nodes, elements;
        double regularity, compression;
        int patterns;
        const char* message;
    };
    // Grids score regularity 1.05 and compression 0.4 with symmetry on, 0.95 and 0.3 with it off,
    // and types 0, 1 and 7 all give the uniform grid with (dx+1)(dy+1)(dz+1) nodes. Layers give 75
    // = 25 nodes × 3 levels and 32 = 16 cells × 2 layers. The cylinder gives 27 = 9 places (8
    // sectors plus the repeated seam) × 3 levels and 32 = 8 × 2 side quads, each cut into 2
    // triangles.
    const Case cases[] = {
        {"1x1x1 grid", withType(0, 1, 1, 1), kUnit, true, 8, 1, 1.05, 0.4, 0, "Uniform grid generated successfully"},
        {"2x2x1 grid", withType(0, 2, 2, 1), BrelmBoundingBox(0, 0, 0, 2, 2, 2), true, 18, 4, 1.05, 0.4, 1,
         "Uniform grid generated successfully"},
        {"type 1 is a grid", withType(1, 1, 1, 1, false), kUnit, true, 8, 1, 0.95, 0.3, 0,
         "Uniform grid generated successfully"},
        {"type 7 is a grid", withType(7, 2, 1, 1, false), kUnit, true, 12, 2, 0.95, 0.3, 0,
         "Uniform grid generated successfully"},
        {"zero cells", withType(0, 0, 1, 1), kUnit, false, 0, 0, 0.0, 0.0, 0, "Failed to generate uniform grid mesh"},
        {"layers", withType(2, 3, 3, 2, false), kUnit, true, 75, 32, 0.8, 0.2, 0,
         "Layered structure generated successfully"},
        {"one layer height", withType(2, 3, 3, 0), kUnit, false, 0, 0, 0.0, 0.0, 0, "Failed to generate layered mesh"},
        {"cylinder", withType(3, 8, 1, 2), BrelmBoundingBox(0, 0, 0, 2, 4, 6), true, 27, 32, 0.8, 0.4, 0,
         "Cylindrical structure generated successfully"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh optimizer per case means its statistics hold this one generation.
        BrelmFixedStructureOctreeOptimizer optimizer;
        Owned run(optimizer.generateFixedStructureMesh(c.box, c.params));
        EXPECT_EQ(run.result.success, c.success);
        EXPECT_EQ(run.result.message, c.message);
        EXPECT_NEAR(run.result.structureRegularity, c.regularity, 1e-12);
        EXPECT_NEAR(run.result.compressionRatio, c.compression, 1e-12);
        EXPECT_EQ(run.result.patternsRecognized, c.patterns);
        const auto s = optimizer.getOptimizationStatistics();
        EXPECT_EQ(s.totalGenerations, 1);
        EXPECT_EQ(s.successfulGenerations, c.success ? 1 : 0);
        EXPECT_EQ(s.failedGenerations, c.success ? 0 : 1);
        // A failed layout leaves no mesh, so the mesh checks are skipped.
        if (!c.success) {
            EXPECT_EQ(run.mesh, nullptr);
            continue;
        }
        ASSERT_NE(run.mesh, nullptr);
        EXPECT_EQ(run.mesh->getNodeCount(), c.nodes);
        EXPECT_EQ(run.mesh->getElementCount(), c.elements);
        EXPECT_EQ(run.result.initialElementCount, c.elements);
        EXPECT_EQ(run.result.finalElementCount, c.elements);
        // Every successful layout reports a flat quality of 0.8.
        EXPECT_DOUBLE_EQ(run.result.averageQuality, 0.8);
        EXPECT_DOUBLE_EQ(run.result.minQuality, 0.8);
        EXPECT_DOUBLE_EQ(run.result.maxQuality, 0.8);
    }
}

TEST(BrelmFixedStructureOctreeOptimizer, GridNodeOrderAndHexahedra)
{
    BrelmFixedStructureOctreeOptimizer optimizer;
    // Box (1, 2, 3)–(3, 3, 4) with 2 × 1 × 1 cells gives cells of side 1 and 3 × 2 × 2 = 12 nodes.
    Owned run(optimizer.generateUniformGrid(BrelmBoundingBox(1, 2, 3, 3, 3, 4), 2, 1, 1, withType(0, 2, 1, 1)));
    ASSERT_NE(run.mesh, nullptr);
    const auto& nodes = run.mesh->getNodes();
    // Node (i, j, k) is the ((2k + j) * 3 + i)-th.
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 2; ++i) {
                // For example (2, 1, 1) is ((2 + 1) · 3 + 2) = 11, the last node, at (3, 3, 4).
                const BrelmPoint3D p = nodes[static_cast<size_t>((2 * k + j) * 3 + i)]->getPosition();
                EXPECT_EQ(p.getX(), 1.0 + i);
                EXPECT_EQ(p.getY(), 2.0 + j);
                EXPECT_EQ(p.getZ(), 3.0 + k);
            }
    auto id = [&](int i, int j, int k) { return nodes[static_cast<size_t>((2 * k + j) * 3 + i)]->getId(); };
    const BrelmMeshElement* second = run.mesh->getElements()[1];
    EXPECT_EQ(second->getType(), HEXAHEDRON);
    // The second cell, at i = 1, lists its bottom face at k = 0 round through x then y, then its
    // top face in the same order.
    EXPECT_EQ(second->getNodeIds(), std::vector<int>({id(1, 0, 0), id(2, 0, 0), id(2, 1, 0), id(1, 1, 0), id(1, 0, 1),
                                                      id(2, 0, 1), id(2, 1, 1), id(1, 1, 1)}));
    // The separate generators leave the statistics alone.
    EXPECT_EQ(optimizer.getOptimizationStatistics().totalGenerations, 0);
}

TEST(BrelmFixedStructureOctreeOptimizer, LayersAndCylinderLayout)
{
    BrelmFixedStructureOctreeOptimizer optimizer;
    // Box z from 1 to 3 with heights 0, 0.5 and 2 gives levels at z = 1, 1.5 and 3, each a 5 × 5
    // node grid of 4 × 4 cells, so node 6 is lattice (1, 1), at x = 1 and y = 2.
    Owned layers(optimizer.generateLayeredStructure(BrelmBoundingBox(0, 0, 1, 4, 8, 3), {0.0, 0.5, 2.0}, {}));
    ASSERT_NE(layers.mesh, nullptr);
    const auto& n = layers.mesh->getNodes();
    EXPECT_EQ(n[6]->getPosition().getX(), 1.0);
    EXPECT_EQ(n[6]->getPosition().getY(), 2.0);
    EXPECT_EQ(n[30]->getPosition().getZ(), 1.5);
    EXPECT_EQ(n[74]->getPosition().getZ(), 3.0);
    // Element 16 is the first cell of the second layer: bottom nodes 25, 26, 31 and 30 on level 1,
    // and top nodes 25 places further on.
    EXPECT_EQ(layers.mesh->getElements()[16]->getNodeIds(),
              std::vector<int>({n[25]->getId(), n[26]->getId(), n[31]->getId(), n[30]->getId(), n[50]->getId(),
                                n[51]->getId(), n[56]->getId(), n[55]->getId()}));

    // Centre (1, 1, 5), radius 2, height 4, 4 sectors and 1 layer: 5 places per level (four
    // sectors plus the seam) over 2 levels give 10 nodes.
    Owned cylinder(optimizer.generateCylindricalStructure(BrelmPoint3D(1, 1, 5), BrelmVector3D(1, 0, 0), 2.0, 4.0, 4, 1, {}));
    ASSERT_NE(cylinder.mesh, nullptr);
    const auto& c = cylinder.mesh->getNodes();
    ASSERT_EQ(c.size(), 10u);
    // Node 1 is a quarter turn round, at y = 1 + 2.
    EXPECT_NEAR(c[1]->getPosition().getY(), 3.0, 1e-12);
    EXPECT_NEAR(c[4]->getPosition().getX(), 3.0, 1e-12); // the seam repeats the first place
    EXPECT_EQ(c[5]->getPosition().getZ(), 9.0);         // rises from the centre's z along +z
    const auto& e = cylinder.mesh->getElements();
    // Each of the 4 side quads is cut into 2 triangles, giving 8.
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0]->getType(), TRIANGLE);
    // The first quad, nodes 0, 1, 6 and 5, is cut along 0–6 into these two triangles.
    EXPECT_EQ(e[0]->getNodeIds(), std::vector<int>({c[0]->getId(), c[1]->getId(), c[6]->getId()}));
    EXPECT_EQ(e[1]->getNodeIds(), std::vector<int>({c[0]->getId(), c[6]->getId(), c[5]->getId()}));
}

TEST(BrelmFixedStructureOctreeOptimizer, MeasuresAndSymmetry)
{
    BrelmFixedStructureOctreeOptimizer optimizer;
    // A null mesh gives zero regularity and no patterns or axes.
    EXPECT_EQ(optimizer.calculateStructureRegularityMetric(nullptr), 0.0);
    EXPECT_TRUE(optimizer.recognizeStructurePatterns(nullptr, 0.0).empty());
    EXPECT_TRUE(optimizer.detectSymmetryAxes(nullptr).empty());

    BrelmMesh uneven;
    int a = uneven.addNode(new BrelmMeshNode(0, 0, 0)), b = uneven.addNode(new BrelmMeshNode(1, 0, 0));
    int c = uneven.addNode(new BrelmMeshNode(0, 3, 0));
    uneven.addElement(new BrelmMeshElement(TRIANGLE, {a, b, c}));
    // Both triangles use the same three nodes, the second in reverse order, and this pair is
    // expected to score 0.5.
    uneven.addElement(new BrelmMeshElement(TRIANGLE, {a, c, b}));
    EXPECT_DOUBLE_EQ(optimizer.calculateStructureRegularityMetric(&uneven), 0.5);
    // Three axes are found even for this uneven pair, the third along z.
    const std::vector<BrelmVector3D> axes = optimizer.detectSymmetryAxes(&uneven);
    ASSERT_EQ(axes.size(), 3u);
    EXPECT_EQ(axes[2].z(), 1.0);

    Owned grid(optimizer.generateUniformGrid(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 2, 2, 1, withType(0, 2, 2, 1)));
    EXPECT_DOUBLE_EQ(optimizer.calculateStructureRegularityMetric(grid.mesh.get()), 1.0);
    // At threshold 0.95 the regular 2 × 2 × 1 grid, regularity 1.0, yields one pattern whose
    // repeat vector steps 1 in x, the cell width.
    const auto patterns = optimizer.recognizeStructurePatterns(grid.mesh.get(), 0.95);
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].patternId, 0);
    EXPECT_EQ(patterns[0].repeatCount, 1);
    EXPECT_EQ(patterns[0].repeatVector.getX(), 1.0);
    EXPECT_DOUBLE_EQ(patterns[0].regularity, 1.0);

    // The result points at the input mesh rather than a new one and counts all three given axes.
    const BrelmFixedStructureResult symmetric = optimizer.optimizeWithSymmetry(grid.mesh.get(), axes, {});
    EXPECT_TRUE(symmetric.success);
    EXPECT_EQ(symmetric.mesh, grid.mesh.get());
    EXPECT_EQ(symmetric.symmetryAxesFound, 3);
    EXPECT_DOUBLE_EQ(symmetric.structureRegularity, 0.2);
    EXPECT_DOUBLE_EQ(symmetric.compressionRatio, 0.1);
    EXPECT_EQ(symmetric.message, "Symmetry optimization completed");
}

TEST(BrelmFixedStructureOctreeOptimizer, StatisticsAndProgress)
{
    adaptation_test::ProgressLog progress;
    // The global pointer routes recordProgress into this local log and is cleared before the log
    // goes out of scope.
    adaptation_test::progressLog() = &progress;
    BrelmFixedStructureOctreeOptimizer optimizer;
    optimizer.setProgressCallback(&recordProgress);
    Owned first(optimizer.generateFixedStructureMesh(kUnit, withType(0, 2, 2, 2)));
    Owned second(optimizer.generateFixedStructureMesh(kUnit, withType(0, 1, 1, 1)));
    // The layered type with divisionsZ 0 fails, as in the layouts.
    Owned failed(optimizer.generateFixedStructureMesh(kUnit, withType(2, 1, 1, 0)));
    adaptation_test::progressLog() = nullptr;
    // 3 × 3 − 1 = 8 entries: three for each of the two successful runs and two for the failed one,
    // whose last still reports 1.0.
    ASSERT_EQ(progress.size(), 3u * 3 - 1);
    EXPECT_EQ(progress[0], std::make_pair(0.0, std::string("Initializing fixed structure generation")));
    EXPECT_EQ(progress[1], std::make_pair(0.8, std::string("Applying post-processing optimizations")));
    EXPECT_EQ(progress[2], std::make_pair(1.0, std::string("Fixed structure generation completed")));
    EXPECT_EQ(progress[7].first, 1.0);
    const auto s = optimizer.getOptimizationStatistics();
    EXPECT_EQ(s.totalGenerations, 3);
    EXPECT_EQ(s.successfulGenerations, 2);
    EXPECT_EQ(s.failedGenerations, 1);
    // Averages of 1.05 and 0.4 match the two successful grids alone, so the failure is left out of
    // them, while averageTimeMs divides the total time by all three runs.
    EXPECT_NEAR(s.averageRegularity, 1.05, 1e-12);
    EXPECT_NEAR(s.averageCompressionRatio, 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(s.averageTimeMs, s.totalTimeMs / 3);
    // A reset zeroes the counts, times and averages.
    optimizer.resetStatistics();
    const auto zero = optimizer.getOptimizationStatistics();
    EXPECT_EQ(zero.totalGenerations + zero.successfulGenerations + zero.failedGenerations, 0);
    EXPECT_EQ(zero.totalTimeMs + zero.averageRegularity, 0.0);
}

} // namespace test_BrelmFixedStructureOctreeOptimizer_cpp
