// Structured grids: records, the generator object, every builder, the dispatcher with its
// progress, smoothing and statistics.

#include "BrelmStructuredMeshGenerator.h"

#include "BrelmFixedStructureOctreeOptimizer.h"
#include "AdaptationTestMeshes.h"
#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace test_BrelmStructuredMeshGenerator_cpp {

namespace {

// The unit cube from (0, 0, 0) to (1, 1, 1), the box most cases use.
const BrelmBoundingBox kUnit(0, 0, 0, 1, 1, 1);

using Owned = adaptation_test::Owned<BrelmStructuredMeshResult>;
using adaptation_test::recordProgress;

// Looks a node up by its place in insertion order, not by id.
BrelmPoint3D nodeAt(const BrelmMesh& mesh, size_t k) { return mesh.getNodes()[k]->getPosition(); }

// With the optimizer cleared, generateCartesianGrid uses its own builder, whose message lacks
// "using fixed structure optimizer".
BrelmStructuredMeshGenerator withoutOptimizer()
{
    BrelmStructuredMeshGenerator g;
    g.setFixedStructureOptimizer(nullptr);
    return g;
}

} // namespace

TEST(BrelmStructuredMeshGenerator, RecordDefaultsAndStoredParameters)
{
    BrelmStructuredMeshGenerator g;
    const BrelmStructuredMeshParameters& d = g.getDefaultParameters();
    EXPECT_EQ(d.meshType, 0);
    EXPECT_EQ(d.resolution, std::vector<int>({10, 10, 10}));
    EXPECT_EQ(d.spacing, std::vector<double>({1.0, 1.0, 1.0}));
    EXPECT_EQ(d.growthFactors, std::vector<double>({1.0, 1.0, 1.0}));
    EXPECT_EQ(d.uniformSpacing, std::vector<bool>({true, true, true}));
    EXPECT_EQ(d.boundaryLayerCount, 3);
    EXPECT_DOUBLE_EQ(d.firstLayerThickness, 0.1);
    EXPECT_EQ(d.smoothingIterations, 5);
    EXPECT_FALSE(d.generateBoundaryLayers);
    EXPECT_TRUE(d.enableSmoothing && d.optimizeQuality && d.parallelProcessing && d.orthogonalityControl);
    EXPECT_DOUBLE_EQ(d.aspectRatioLimit, 100.0);
    EXPECT_DOUBLE_EQ(d.orthogonalityTarget, 0.8);
    EXPECT_TRUE(d.boundaryConditions.empty());

    BrelmStructuredMeshParameters p;
    p.meshType = 3;
    // A two-entry resolution is stored as given; setDefaultParameters does not check it.
    p.resolution = {4, 5};
    p.boundaryConditions.push_back({2, {7, 8}, {1.5}, "inlet"});
    g.setDefaultParameters(p);
    EXPECT_EQ(g.getDefaultParameters().meshType, 3);
    EXPECT_EQ(g.getDefaultParameters().resolution, std::vector<int>({4, 5}));
    ASSERT_EQ(g.getDefaultParameters().boundaryConditions.size(), 1u);
    EXPECT_EQ(g.getDefaultParameters().boundaryConditions[0].name, "inlet");
    EXPECT_EQ(g.getDefaultParameters().boundaryConditions[0].ids, std::vector<int>({7, 8}));

    const BrelmStructuredMeshResult r;
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.mesh, nullptr);
    // Every count starts at zero, the reserved ones included.
    EXPECT_EQ(r.nodeCount + r.elementCount + r.reservedCountA + r.reservedCountE, 0);

    BrelmMesh mesh;
    // Both controls report success even on an empty mesh or a null pointer.
    EXPECT_TRUE(g.controlAspectRatio(&mesh, 2.0));
    EXPECT_TRUE(g.enforceOrthogonality(nullptr, 0.5));
}

TEST(BrelmStructuredMeshGenerator, OptimizerOwnershipAndCopies)
{
    BrelmStructuredMeshGenerator g;
    auto* held = new BrelmFixedStructureOctreeOptimizer;
    g.setFixedStructureOptimizer(held);
    g.setFixedStructureOptimizer(held); // the same pointer again keeps it alive
    Owned viaHeld(g.generateCartesianGrid(kUnit, {1, 1, 1}, {}));
    // One grid through the held optimizer counts one generation on it.
    EXPECT_EQ(held->getOptimizationStatistics().totalGenerations, 1);

    // A copy runs its own optimizer; the source's statistics do not move.
    BrelmStructuredMeshGenerator copy(g);
    Owned viaCopy(copy.generateCartesianGrid(kUnit, {1, 1, 1}, {}));
    EXPECT_EQ(held->getOptimizationStatistics().totalGenerations, 1);
    // Assignment likewise gives the target its own optimizer: the message shows one was used, yet
    // the held optimizer still counts one generation.
    BrelmStructuredMeshGenerator assigned;
    assigned = g;
    Owned viaAssigned(assigned.generateCartesianGrid(kUnit, {1, 1, 1}, {}));
    EXPECT_EQ(held->getOptimizationStatistics().totalGenerations, 1);
    EXPECT_EQ(viaAssigned.result.message, "Cartesian grid generated successfully using fixed structure optimizer");

    // Copying a generator that has no optimizer gives a copy without one, so it takes the
    // own-builder path.
    BrelmStructuredMeshGenerator none = withoutOptimizer();
    BrelmStructuredMeshGenerator noneCopy(none);
    EXPECT_EQ(Owned(noneCopy.generateCartesianGrid(kUnit, {1, 1, 1}, {})).result.message,
              "Cartesian grid generated successfully");
}

TEST(BrelmStructuredMeshGenerator, CartesianGrids)
{
    struct Case {
        const char* name;
        bool optimizer;
        std::vector<int> resolution;
        std::vector<double> spacing;
        std::vector<bool> uniform;
        bool success;
        int nodes, elements;
        const char* message;
    };
    // Nodes are (nx + 1)(ny + 1)(nz + 1): 1 × 1 × 1 gives 8 nodes and 1 element, 2 × 1 × 1 gives
    // 12 and 2, and 2 × 2 × 2 gives 27 and 8. A zero count or a two-value resolution is refused
    // with no mesh, whatever the optimizer.
    const Case cases[] = {
        {"1x1x1 own", false, {1, 1, 1}, {1, 1, 1}, {true, true, true}, true, 8, 1, "Cartesian grid generated successfully"},
        {"2x1x1 own", false, {2, 1, 1}, {1, 1, 1}, {true, true, true}, true, 12, 2, "Cartesian grid generated successfully"},
        {"2x2x2 optimizer", true, {2, 2, 2}, {1, 1, 1}, {true, true, true}, true, 27, 8,
         "Cartesian grid generated successfully using fixed structure optimizer"},
        {"zero count", false, {0, 5, 5}, {}, {}, false, 0, 0, "Invalid grid resolution"},
        {"two values", true, {10, 10}, {}, {}, false, 0, 0, "Invalid grid resolution"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmStructuredMeshGenerator g = c.optimizer ? BrelmStructuredMeshGenerator() : withoutOptimizer();
        BrelmStructuredMeshParameters p;
        p.spacing = c.spacing;
        p.uniformSpacing = c.uniform;
        Owned run(g.generateCartesianGrid(kUnit, c.resolution, p));
        EXPECT_EQ(run.result.success, c.success);
        EXPECT_EQ(run.result.message, c.message);
        if (!c.success) {
            EXPECT_EQ(run.mesh, nullptr);
            continue;
        }
        ASSERT_NE(run.mesh, nullptr);
        EXPECT_EQ(run.result.nodeCount, c.nodes);
        EXPECT_EQ(run.result.elementCount, c.elements);
        EXPECT_EQ(run.mesh->getNodeCount(), c.nodes);
        if (c.optimizer) {
            // The optimizer path reports a fixed quality of 0.8 for both average and minimum.
            EXPECT_DOUBLE_EQ(run.result.averageQuality, 0.8);
            EXPECT_DOUBLE_EQ(run.result.minQuality, 0.8);
        }
    }
    // The single cube's hexahedron lists its corners in the lattice order.
    BrelmStructuredMeshGenerator g = withoutOptimizer();
    Owned cube(g.generateCartesianGrid(kUnit, {1, 1, 1}, {}));
    // The corner order is the bottom face counter-clockwise from the origin, then the top face in
    // the same order.
    const double expected[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const std::vector<int>& ids = cube.mesh->getElements()[0]->getNodeIds();
    for (int k = 0; k < 8; ++k) {
        const BrelmPoint3D p = cube.mesh->getNode(ids[static_cast<size_t>(k)])->getPosition();
        EXPECT_EQ(p.getX(), expected[k][0]);
        EXPECT_EQ(p.getY(), expected[k][1]);
        EXPECT_EQ(p.getZ(), expected[k][2]);
    }
}

TEST(BrelmStructuredMeshGenerator, GradedDirections)
{
    // When uniform[0] is false, spacing's first entry is the x growth ratio, and x1 is the
    // expected x of the middle node. A ratio of exactly 1 falls back to even steps of 1.5, and a
    // true uniform flag ignores a given ratio of 2.
    struct Case {
        const char* name;
        std::vector<double> spacing;
        std::vector<bool> uniform;
        double x1;
    };
    // Two cells over x from 0 to 3: ratio 2 gives 0, 1, 3; ratio 1.1 (no spacing) 0, 3/2.1, 3.
    const Case cases[] = {
        {"ratio 2", {2.0, 1.0, 1.0}, {false, true, true}, 1.0},
        {"no ratio given", {}, {false, true, true}, 3.0 / 2.1},
        {"ratio exactly 1", {1.0}, {false}, 1.5},
        {"uniform", {2.0}, {true}, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmStructuredMeshGenerator g = withoutOptimizer();
        BrelmStructuredMeshParameters p;
        p.spacing = c.spacing;
        p.uniformSpacing = c.uniform;
        Owned run(g.generateCartesianGrid(BrelmBoundingBox(0, 0, 0, 3, 1, 1), {2, 1, 1}, p));
        ASSERT_NE(run.mesh, nullptr);
        // Nodes 0, 1 and 2 are the first row along x, so the x index runs fastest.
        EXPECT_EQ(nodeAt(*run.mesh, 0).getX(), 0.0);
        EXPECT_NEAR(nodeAt(*run.mesh, 1).getX(), c.x1, 1e-12);
        EXPECT_NEAR(nodeAt(*run.mesh, 2).getX(), 3.0, 1e-12);
    }
}

TEST(BrelmStructuredMeshGenerator, CylindricalAndSphericalGrids)
{
    BrelmStructuredMeshGenerator g;
    // Inner radius 0, outer radius 1, height 3, with 2 radial, 4 angular and 1 axial cells, gives
    // (2 + 1)(4 + 1)(1 + 1) = 30 nodes and 2 × 4 × 1 = 8 elements.
    Owned cylinder(g.generateCylindricalGrid(BrelmPoint3D(0, 0, 2), BrelmVector3D(1, 0, 0), 0.0, 1.0, 3.0, 2, 4, 1, {}));
    ASSERT_TRUE(cylinder.result.success);
    EXPECT_EQ(cylinder.result.message, "Cylindrical grid generated successfully");
    EXPECT_EQ(cylinder.result.nodeCount, 30);
    EXPECT_EQ(cylinder.result.elementCount, 8);
    for (size_t level = 0; level < 2; ++level)
        for (size_t j = 0; j <= 4; ++j) {
            // The radial index runs fastest, then the angle with 5 stations, then the level, so
            // (level × 5 + j) × 3 is the radius-0 node of each station.
            const BrelmPoint3D axis = nodeAt(*cylinder.mesh, (level * 5 + j) * 3);
            EXPECT_NEAR(axis.getX(), 0.0, 1e-12);
            // These axis nodes sit at x = 0 and rise by the height of 3 per level from the
            // centre's z of 2, although the axis passed was (1, 0, 0).
            EXPECT_NEAR(axis.getZ(), 2.0 + 3.0 * level, 1e-12);
        }
    // Station 4 repeats station 0 on the outer radius, so the ring closes on a seam.
    EXPECT_NEAR(nodeAt(*cylinder.mesh, 4 * 3 + 2).getX(), nodeAt(*cylinder.mesh, 2).getX(), 1e-12);
    // Station 1 lies at 90°, so the outer radius 1 puts it at y = 1.
    EXPECT_NEAR(nodeAt(*cylinder.mesh, 1 * 3 + 2).getY(), 1.0, 1e-12);

    // Two shells of 3 polar by 4 azimuthal stations give 24 nodes, and the builder makes 3
    // elements from them.
    Owned sphere(g.generateSphericalGrid(BrelmPoint3D(1, 1, 1), 1.0, 2.0, 1, 2, 4, {}));
    ASSERT_TRUE(sphere.result.success);
    EXPECT_EQ(sphere.result.message, "Spherical grid generated successfully");
    EXPECT_EQ(sphere.result.nodeCount, 24);
    EXPECT_EQ(sphere.result.elementCount, 3);
    const auto& n = sphere.mesh->getNodes();
    // Element 1 is made of four consecutive nodes, the ones at places 8 to 11.
    EXPECT_EQ(sphere.mesh->getElements()[1]->getNodeIds(),
              std::vector<int>({n[8]->getId(), n[9]->getId(), n[10]->getId(), n[11]->getId()}));
    for (size_t k = 0; k < 4; ++k) {
        // The first four nodes all sit at the inner shell's pole: the centre's x of 1, and z = 1 +
        // radius 1 = 2.
        EXPECT_NEAR(nodeAt(*sphere.mesh, k).getX(), 1.0, 1e-12); // the pole of the inner shell
        EXPECT_NEAR(nodeAt(*sphere.mesh, k).getZ(), 2.0, 1e-12);
    }
    EXPECT_NEAR(nodeAt(*sphere.mesh, 12 + 4 + 1).getY(), 3.0, 1e-12); // outer shell, equator, azimuth 90°

    struct Refusal {
        const char* name;
        int a, b, c;
    };
    // A zero or negative count in any direction is refused by both the cylindrical and the
    // spherical builder, with no mesh.
    const Refusal refusals[] = {{"radial 0", 0, 4, 1}, {"angular 0", 2, 0, 1}, {"axial -1", 2, 4, -1}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        Owned cyl(g.generateCylindricalGrid(BrelmPoint3D(), BrelmVector3D(0, 0, 1), 0, 1, 1, r.a, r.b, r.c, {}));
        EXPECT_FALSE(cyl.result.success);
        EXPECT_EQ(cyl.result.message, "Invalid grid resolution");
        EXPECT_EQ(cyl.mesh, nullptr);
        Owned sph(g.generateSphericalGrid(BrelmPoint3D(), 0, 1, r.a, r.b, r.c, {}));
        EXPECT_FALSE(sph.result.success);
        EXPECT_EQ(sph.result.message, "Invalid grid resolution");
        EXPECT_EQ(sph.mesh, nullptr);
    }
}

TEST(BrelmStructuredMeshGenerator, HexagonalAndAdaptiveGrids)
{
    BrelmStructuredMeshGenerator g;
    // With spacing 1 in the box from (0, 0, 1) to (2, 2, 3), the grid has 3 nodes and one element,
    // all at the box's lowest z of 1.
    Owned hex(g.generateHexagonalGrid(BrelmBoundingBox(0, 0, 1, 2, 2, 3), 1.0, {}));
    ASSERT_TRUE(hex.result.success);
    EXPECT_EQ(hex.result.message, "Hexagonal grid generated successfully");
    EXPECT_EQ(hex.result.nodeCount, 3);
    EXPECT_EQ(hex.result.elementCount, 1);
    // Node 1 is one row step of √3 along x, and node 2 is offset by half that along x and by 1.5
    // along y.
    EXPECT_NEAR(nodeAt(*hex.mesh, 1).getX(), std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(nodeAt(*hex.mesh, 2).getX(), 0.5 * std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(nodeAt(*hex.mesh, 2).getY(), 1.5, 1e-12);
    EXPECT_EQ(nodeAt(*hex.mesh, 2).getZ(), 1.0);
    // Spacing 0 is not refused: it succeeds with no nodes.
    Owned empty(g.generateHexagonalGrid(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 0.0, {}));
    EXPECT_TRUE(empty.result.success);
    EXPECT_EQ(empty.result.nodeCount, 0);

    struct Case {
        double size;
        int nodes, elements;
    };
    // Size 1.0 gives 216 nodes and 54 elements, and size 0.05 exactly doubles both to 432 and 108.
    for (const Case& c : {Case{1.0, 216, 54}, Case{0.05, 432, 108}}) {
        SCOPED_TRACE(c.size);
        Owned adaptive(g.generateAdaptiveCartesianGrid(kUnit, [&c](const BrelmPoint3D&) { return c.size; }, {}));
        EXPECT_TRUE(adaptive.result.success);
        EXPECT_EQ(adaptive.result.message, "Adaptive Cartesian grid generated successfully");
        EXPECT_EQ(adaptive.result.nodeCount, c.nodes);
        EXPECT_EQ(adaptive.result.elementCount, c.elements);
    }
    Owned companion(g.generateAdaptiveCartesianGrid(kUnit, [](const BrelmPoint3D&) { return 0.05; }, {}));
    // With size 0.05 the second node lies one size step along x.
    EXPECT_NEAR(nodeAt(*companion.mesh, 1).getX(), 0.05, 1e-12);
    // An empty SizeFunction makes the builder catch an exception, so the run fails with no mesh.
    Owned noFunction(g.generateAdaptiveCartesianGrid(kUnit, BrelmStructuredMeshGenerator::SizeFunction(), {}));
    EXPECT_FALSE(noFunction.result.success);
    // rfind at position 0 checks only that the message starts with the exception prefix.
    EXPECT_EQ(noFunction.result.message.rfind("Exception in adaptive Cartesian grid generation: ", 0), 0u);
    EXPECT_EQ(noFunction.mesh, nullptr);
}

TEST(BrelmStructuredMeshGenerator, DispatcherKinds)
{
    struct Case {
        const char* name;
        int type;
        BrelmBoundingBox box;
        std::vector<int> resolution;
        std::vector<double> spacing;
        bool success;
        int nodes, elements;
        const char* message;
    };
    // Types 0, 4, 5 and 7 all take the Cartesian path with the optimizer; the default 10 × 10 × 10
    // gives 11³ = 1331 nodes and 1000 elements. The cylinder with resolution (2, 8, 5) gives 3 × 9
    // × 6 = 162 nodes and 2 × 8 × 5 = 80 elements. A bad resolution is refused for any type.
    const Case cases[] = {
        {"default Cartesian", 0, kUnit, {10, 10, 10}, {1, 1, 1}, true, 1331, 1000,
         "Cartesian grid generated successfully using fixed structure optimizer"},
        {"type 4", 4, kUnit, {2, 1, 1}, {1, 1, 1}, true, 12, 2,
         "Cartesian grid generated successfully using fixed structure optimizer"},
        {"type 5", 5, kUnit, {2, 1, 1}, {1, 1, 1}, true, 12, 2,
         "Cartesian grid generated successfully using fixed structure optimizer"},
        {"type 7", 7, kUnit, {2, 1, 1}, {1, 1, 1}, true, 12, 2,
         "Cartesian grid generated successfully using fixed structure optimizer"},
        {"cylinder", 1, BrelmBoundingBox(0, 0, 0, 4, 2, 10), {2, 8, 5}, {1, 1, 1}, true, 162, 80,
         "Cylindrical grid generated successfully"},
        {"sphere", 2, BrelmBoundingBox(0, 0, 0, 2, 4, 6), {1, 2, 4}, {1, 1, 1}, true, 24, 3,
         "Spherical grid generated successfully"},
        {"hexagonal", 3, BrelmBoundingBox(0, 0, 0, 2, 2, 2), {1, 1, 1}, {1, 1, 1}, true, 3, 1,
         "Hexagonal grid generated successfully"},
        {"adaptive", 6, BrelmBoundingBox(0, 0, 0, 10, 10, 10), {1, 1, 1}, {1, 1, 1}, true, 216, 54,
         "Adaptive Cartesian grid generated successfully"},
        {"zero resolution", 0, kUnit, {0, 1, 1}, {1, 1, 1}, false, 0, 0, "Invalid grid resolution"},
        {"short cylinder resolution", 1, kUnit, {2}, {1, 1, 1}, false, 0, 0, "Invalid grid resolution"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adaptation_test::ProgressLog progress;
        // The global pointer is set to this local log and cleared right after the run, so it never
        // outlives the log it points to.
        adaptation_test::progressLog() = &progress;
        BrelmStructuredMeshGenerator g;
        g.setProgressCallback(&recordProgress);
        BrelmStructuredMeshParameters p;
        p.meshType = c.type;
        p.resolution = c.resolution;
        p.spacing = c.spacing;
        Owned run(g.generateStructuredMesh(c.box, p));
        adaptation_test::progressLog() = nullptr;
        EXPECT_EQ(run.result.success, c.success);
        EXPECT_EQ(run.result.message, c.message);
        EXPECT_GE(run.result.generationTimeMs, 0.0);
        // Success yields three reports (0.0, 0.7 and 1.0); a refusal skips post-processing but
        // still reports completion at 1.0.
        ASSERT_EQ(progress.size(), c.success ? 3u : 2u);
        EXPECT_EQ(progress.front(), std::make_pair(0.0, std::string("Initializing structured mesh generation")));
        EXPECT_EQ(progress.back(), std::make_pair(1.0, std::string("Structured mesh generation completed")));
        if (!c.success) {
            EXPECT_EQ(run.mesh, nullptr);
            continue;
        }
        EXPECT_EQ(progress[1], std::make_pair(0.7, std::string("Applying post-processing")));
        EXPECT_EQ(run.result.nodeCount, c.nodes);
        EXPECT_EQ(run.result.elementCount, c.elements);
        // After post-processing every kind reports quality 0.8 and aspect ratio 2.5.
        EXPECT_NEAR(run.result.averageQuality, 0.8, 1e-12);
        EXPECT_DOUBLE_EQ(run.result.maxQuality, 0.8);
        EXPECT_NEAR(run.result.averageAspectRatio, 2.5, 1e-12);
        EXPECT_DOUBLE_EQ(run.result.maxAspectRatio, 2.5);
    }
}

TEST(BrelmStructuredMeshGenerator, DispatchedGridsKeepTheirBox)
{
    BrelmStructuredMeshGenerator g;
    BrelmStructuredMeshParameters p;
    p.resolution = {3, 2, 2};
    p.smoothingIterations = 20;
    // Twenty smoothing passes over a 3 × 2 × 2 grid leave the box from (−1, 0, 2) to (2, 4, 6)
    // unchanged, so boundary nodes stay put.
    Owned grid(g.generateStructuredMesh(BrelmBoundingBox(-1, 0, 2, 2, 4, 6), p));
    ASSERT_NE(grid.mesh, nullptr);
    const BrelmBoundingBox box = grid.mesh->getBoundingBox();
    EXPECT_DOUBLE_EQ(box.getMinX(), -1.0);
    EXPECT_DOUBLE_EQ(box.getMaxX(), 2.0);
    EXPECT_DOUBLE_EQ(box.getMaxY(), 4.0);
    EXPECT_DOUBLE_EQ(box.getMinZ(), 2.0);
    // The cylinder's centre with the cylinder rising from it along +z.
    p.meshType = 1;
    p.resolution = {2, 8, 5};
    p.enableSmoothing = p.optimizeQuality = false;
    Owned cylinder(g.generateStructuredMesh(BrelmBoundingBox(0, 0, 0, 4, 2, 10), p));
    const BrelmBoundingBox c = cylinder.mesh->getBoundingBox();
    // The box centre is (2, 1, 5): x spans 1 to 3 around x = 2, and the box's z height of 10 runs
    // from 5 to 15.
    EXPECT_NEAR(c.getMinX(), 1.0, 1e-12);
    EXPECT_NEAR(c.getMaxX(), 3.0, 1e-12);
    EXPECT_NEAR(c.getMinZ(), 5.0, 1e-12);
    EXPECT_NEAR(c.getMaxZ(), 15.0, 1e-12);
    // Boundary layers change nothing and keep the builder's message.
    p.meshType = 0;
    p.resolution = {1, 1, 1};
    p.generateBoundaryLayers = true;
    Owned layered(g.generateStructuredMesh(kUnit, p));
    EXPECT_EQ(layered.result.message, "Cartesian grid generated successfully using fixed structure optimizer");
    // The layered run gives the same 8 nodes as a plain 1 × 1 × 1 grid.
    EXPECT_EQ(layered.result.nodeCount, 8);
}

TEST(BrelmStructuredMeshGenerator, SmoothingHoldsTheBoundary)
{
    BrelmStructuredMeshGenerator g = withoutOptimizer();
    Owned single(g.generateCartesianGrid(kUnit, {1, 1, 1}, {}));
    // Every node of a single cube is on its boundary, so smoothing moves none of them.
    EXPECT_TRUE(g.smoothMesh(single.mesh.get(), 1, 1.0));
    EXPECT_EQ(nodeAt(*single.mesh, 0).getX(), 0.0);
    EXPECT_EQ(nodeAt(*single.mesh, 7).getZ(), 1.0);

    // The middle node's neighbours have a mean x of 1.0, and each pass moves x by factor × (mean −
    // x). Factor 1 gives 1.0; factor 0.5 gives 1.3 − 0.15 = 1.15, and a second pass gives 1.15 −
    // 0.075 = 1.075.
    struct Case {
        double factor;
        int passes;
        double x;
    };
    // The middle node of a 2 x 2 x 2 grid, pushed to x = 1.3, goes back towards the mean of the
    // fixed nodes around it.
    for (const Case& c : {Case{1.0, 1, 1.0}, Case{0.5, 1, 1.15}, Case{0.5, 2, 1.075}}) {
        SCOPED_TRACE(c.factor);
        Owned grid(g.generateCartesianGrid(BrelmBoundingBox(0, 0, 0, 2, 2, 2), {2, 2, 2}, {}));
        // In the 3 × 3 × 3 lattice with x fastest, place 13 = 1 + 3 × 1 + 9 × 1 is the node at (1,
        // 1, 1).
        BrelmMeshNode* middle = grid.mesh->getNodes()[13];
        middle->setPosition(1.3, 1.0, 1.0);
        EXPECT_TRUE(g.smoothMesh(grid.mesh.get(), c.passes, c.factor));
        EXPECT_NEAR(middle->getPosition().getX(), c.x, 1e-12);
        EXPECT_NEAR(middle->getPosition().getY(), 1.0, 1e-12);
        EXPECT_EQ(nodeAt(*grid.mesh, 0).getX(), 0.0);
    }
    // Surface elements hold the nodes of their outer sides.
    BrelmMesh fan;
    const int centre = fan.addNode(new BrelmMeshNode(0.4, 0.1, 0));
    const int ring[4] = {fan.addNode(new BrelmMeshNode(1, 0, 0)), fan.addNode(new BrelmMeshNode(0, 1, 0)),
                         fan.addNode(new BrelmMeshNode(-1, 0, 0)), fan.addNode(new BrelmMeshNode(0, -1, 0))};
    for (int k = 0; k < 4; ++k)
        fan.addElement(new BrelmMeshElement(TRIANGLE, {centre, ring[k], ring[(k + 1) % 4]}));
    // The centre moves to the ring mean (0, 0). The ring nodes stay because they lie on outer
    // sides, even though no boundary flag was set, unlike the processor test.
    EXPECT_TRUE(g.smoothMesh(&fan, 1, 1.0));
    EXPECT_NEAR(fan.getNode(centre)->getPosition().getX(), 0.0, 1e-12);
    EXPECT_EQ(fan.getNode(ring[0])->getPosition().getX(), 1.0);

    BrelmMesh nodesOnly;
    nodesOnly.addNode(new BrelmMeshNode(0, 0, 0));
    // Smoothing fails on a mesh with no elements, on zero passes and on a null mesh.
    EXPECT_FALSE(g.smoothMesh(&nodesOnly, 3, 0.5));
    EXPECT_FALSE(g.smoothMesh(single.mesh.get(), 0, 0.5));
    EXPECT_FALSE(g.smoothMesh(nullptr, 3, 0.5));
    // Quality optimisation fails only on a null mesh and succeeds with empty parameters.
    EXPECT_FALSE(g.optimizeMeshQuality(nullptr, {}));
    EXPECT_TRUE(g.optimizeMeshQuality(single.mesh.get(), {}));
}

TEST(BrelmStructuredMeshGenerator, StatisticsAndBoundaryLayerStub)
{
    BrelmStructuredMeshGenerator g;
    BrelmStructuredMeshResult r;
    // A null mesh leaves the result untouched.
    g.calculateMeshStatistics(nullptr, r);
    EXPECT_EQ(r.nodeCount, 0);
    BrelmMesh nodesOnly;
    nodesOnly.addNode(new BrelmMeshNode(0, 0, 0));
    r.averageQuality = 0.25;
    // With no elements only the counts change; the preset average of 0.25 survives.
    g.calculateMeshStatistics(&nodesOnly, r);
    EXPECT_EQ(r.nodeCount, 1);
    EXPECT_EQ(r.elementCount, 0);
    EXPECT_EQ(r.averageQuality, 0.25);

    // The boundary-layer call hands back the same mesh with a success flag, its own message and
    // the node count, whatever layer arguments are passed.
    const BrelmStructuredMeshResult stub = g.addBoundaryLayers(&nodesOnly, {1, 2}, 3, 0.1, 1.2, {});
    EXPECT_TRUE(stub.success);
    EXPECT_EQ(stub.mesh, &nodesOnly);
    EXPECT_EQ(stub.message, "Boundary layer generation not yet fully implemented (stub)");
    EXPECT_EQ(stub.nodeCount, 1);
    // A null mesh is not refused here: it succeeds with zero nodes.
    const BrelmStructuredMeshResult none = g.addBoundaryLayers(nullptr, {}, 3, 0.1, 1.2, {});
    EXPECT_TRUE(none.success);
    EXPECT_EQ(none.nodeCount, 0);
}

} // namespace test_BrelmStructuredMeshGenerator_cpp
