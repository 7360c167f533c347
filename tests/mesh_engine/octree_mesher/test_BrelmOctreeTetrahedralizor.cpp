/*
 * Checks a mesher that turns an octree of cubic cells, built from a solid or given directly, into
 * a tetrahedral mesh, together with its parameter records, strategy presets, utilities and
 * conversion of hexahedral meshes. Two helpers judge a result. allPositive counts tetrahedra that
 * are not positive. fillsTheCells checks that no triangle is shared by more than two tetrahedra
 * and that each triangle used once lies on the boundary of the leaf cells. The tests drive both
 * entry points: one takes a solid and mesh parameters, the other takes an octree root, an optional
 * solid and octree parameters. They check messages, counters, volumes and conformity, and take
 * each returned mesh into a unique_ptr.
 */
#include "OctreeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace test_BrelmOctreeTetrahedralizor_cpp {

using namespace octree_test;

namespace {

// Answers every distance with 0 and throws when asked for its feature size, which only
// boundary constraint extraction does.
class ThrowingSolid : public ShapelessSolid {
public:
    ThrowingSolid() : ShapelessSolid(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 2, 2)) {}
    double distanceToSurface(const BrelmPoint3D&, double) const override { return 0.0; }
    double localFeatureSize(const BrelmPoint3D&, double) const override { throw std::runtime_error("boom"); }
};

// The direct preset without boundary recovery, so runs need no solid; tests that want recovery
// switch it back on.
BrelmOctreeTetrahedralParameters directParameters()
{
    BrelmOctreeTetrahedralParameters p = BrelmOctreeTetrahedralizor::getDefaultParameters(DIRECT);
    p.enableConstraintRecovery = false;
    return p;
}

// Whether no tetrahedron of the mesh is inverted or flat.
::testing::AssertionResult allPositive(const BrelmMesh& mesh)
{
    const TetrahedronCensus c = census(mesh);
    if (c.positive != c.tetrahedra)
        return ::testing::AssertionFailure() << c.tetrahedra - c.positive << " of " << c.tetrahedra
                                             << " tetrahedra are not positive";
    return ::testing::AssertionSuccess();
}

// Whether the tetrahedra meet conformingly and leave nothing of the cells open: no triangle
// used by more than two, and every triangle used by one on the cells' surface (the cells on
// one side of it and none on the other).
::testing::AssertionResult fillsTheCells(const BrelmMesh& mesh, const std::vector<OctreeNode*>& leaves)
{
    // Only tetrahedron elements take part; other element types and null entries are skipped.
    std::vector<std::array<int, 4>> tetrahedra;
    for (const BrelmMeshElement* e : mesh.getElements())
        if (e && e->getType() == TETRAHEDRON)
            tetrahedra.push_back({e->getNodeIds()[0], e->getNodeIds()[1], e->getNodeIds()[2], e->getNodeIds()[3]});
    // The probe step is a thousandth of the smallest leaf's edge along x. That is short enough
    // that a point stepped off a triangle stays within the cells touching it.
    double smallest = 1e300;
    for (const OctreeNode* leaf : leaves)
        smallest = std::min(smallest, leaf->bounds.getSize().x());
    const double step = 1e-3 * smallest;
    // The inequalities are strict, so a point lying on a leaf's face is in no cell.
    auto inCells = [&](const BrelmPoint3D& q) {
        for (const OctreeNode* leaf : leaves) {
            const BrelmPoint3D lo = leaf->bounds.getMinPoint(), hi = leaf->bounds.getMaxPoint();
            if (q.getX() > lo.getX() && q.getX() < hi.getX() && q.getY() > lo.getY() && q.getY() < hi.getY() &&
                q.getZ() > lo.getZ() && q.getZ() < hi.getZ())
                return true;
        }
        return false;
    };
    // A triangle used by two tetrahedra is interior and needs no probe. A triangle used once must
    // sit on the cells' surface.
    for (const auto& [face, count] : faceUses(tetrahedra)) {
        if (count > 2)
            return ::testing::AssertionFailure() << "a triangle is used by " << count << " tetrahedra";
        if (count == 2)
            continue;
        const BrelmPoint3D a = mesh.getNode(face[0])->getPosition();
        const BrelmPoint3D b = mesh.getNode(face[1])->getPosition();
        const BrelmPoint3D c = mesh.getNode(face[2])->getPosition();
        // The sign of the normal does not matter, since both sides are probed.
        const BrelmVector3D n = BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).normalize();
        const BrelmPoint3D centre((a.getX() + b.getX() + c.getX()) / 3.0, (a.getY() + b.getY() + c.getY()) / 3.0,
                                  (a.getZ() + b.getZ() + c.getZ()) / 3.0);
        auto along = [&](double t) {
            return BrelmPoint3D(centre.getX() + t * n.x(), centre.getY() + t * n.y(), centre.getZ() + t * n.z());
        };
        const BrelmPoint3D front = along(step), back = along(-step);
        // Cells on both sides mean a tetrahedron is missing behind the triangle. Cells on neither
        // side mean the triangle lies outside the cells.
        if (inCells(front) == inCells(back))
            return ::testing::AssertionFailure() << "triangle " << face[0] << " " << face[1] << " " << face[2]
                                                 << " is used once but has the cells on "
                                                 << (inCells(front) ? "both sides" : "neither side");
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(BrelmOctreeTetrahedralizor, RecordDefaults)
{
    // A plain record with no strategy preset applied.
    const BrelmOctreeTetrahedralParameters p;
    EXPECT_EQ(p.strategy, QUALITY_OPTIMIZED);
    EXPECT_EQ(p.decompositionMethod, 4);
    EXPECT_EQ(p.hangingNodeMethod, 4);
    EXPECT_EQ(p.minDihedralAngle, 5.0);
    EXPECT_EQ(p.maxOctreeDepth, 6);
    EXPECT_EQ(p.minCubeSize, 0.25);
    EXPECT_EQ(p.targetCubeSize, 0.5);
    EXPECT_EQ(p.maxCubeSize, 1.0);
    EXPECT_EQ(p.octreeTolerance, 1e-4);
    EXPECT_FALSE(p.enableLocalOptimization);
    EXPECT_TRUE(p.enableConstraintRecovery);
    EXPECT_EQ(p.geometryTolerance, 1e-6);
    EXPECT_EQ(p.numThreads, 4);
    EXPECT_EQ(p.memoryLimit, 2048u);
    EXPECT_EQ(p.debugOutputDirectory, "./octree_tet_debug/");
    // The record is copied and the copy moved; the moved-to record must still hold the directory
    // string.
    BrelmOctreeTetrahedralParameters moved(std::move(BrelmOctreeTetrahedralParameters(p)));
    EXPECT_EQ(moved.debugOutputDirectory, "./octree_tet_debug/");

    // The result's quality bounds start at extremes that the first measured value replaces, such
    // as 180 for the smallest angle and 1e30 for the smallest volume.
    const BrelmOctreeTetrahedralResult r;
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_EQ(r.decompositionQuality.minDihedralAngle, 180.0);
    EXPECT_EQ(r.decompositionQuality.minAspectRatio, 1000.0);
    EXPECT_EQ(r.decompositionQuality.maxAspectRatio, 1.0);
    EXPECT_EQ(r.decompositionQuality.minVolume, 1e30);
    EXPECT_TRUE(r.warnings.empty());
}

TEST(BrelmOctreeTetrahedralizor, DefaultParametersPerStrategy)
{
    using T = BrelmOctreeTetrahedralizor;
    const BrelmOctreeTetrahedralParameters direct = T::getDefaultParameters(DIRECT);
    EXPECT_EQ(direct.decompositionMethod, DIAGONAL_SPLIT);
    EXPECT_FALSE(direct.enableQualityOptimization);
    EXPECT_FALSE(direct.enableLocalOptimization);
    const BrelmOctreeTetrahedralParameters quality = T::getDefaultParameters(QUALITY_OPTIMIZED);
    EXPECT_EQ(quality.decompositionMethod, DELAUNAY_OPTIMAL);
    EXPECT_TRUE(quality.enableQualityOptimization);
    EXPECT_TRUE(quality.enableLocalOptimization);
    const BrelmOctreeTetrahedralParameters boundary = T::getDefaultParameters(BOUNDARY_PRESERVING);
    EXPECT_EQ(boundary.decompositionMethod, ADAPTIVE);
    EXPECT_TRUE(boundary.extractGeometryBoundary);
    const BrelmOctreeTetrahedralParameters hybrid = T::getDefaultParameters(ADAPTIVE_HYBRID);
    EXPECT_EQ(hybrid.hangingNodeMethod, 4);
    EXPECT_TRUE(hybrid.enableQualityOptimization);
    const BrelmOctreeTetrahedralParameters parallel = T::getDefaultParameters(PARALLEL_OPTIMIZED);
    EXPECT_TRUE(parallel.enableParallelProcessing);
    EXPECT_EQ(parallel.numThreads, static_cast<int>(std::thread::hardware_concurrency()));
    // An unknown strategy keeps its value and gets decomposition method 4 with quality
    // optimisation on.
    const BrelmOctreeTetrahedralParameters other = T::getDefaultParameters(static_cast<BrelmOctreeTetrahedralStrategy>(7));
    EXPECT_EQ(other.strategy, 7);
    EXPECT_EQ(other.decompositionMethod, 4);
    EXPECT_TRUE(other.enableQualityOptimization);
}

TEST(BrelmOctreeTetrahedralizor, RecommendedParametersAtTheirBounds)
{
    using T = BrelmOctreeTetrahedralizor;
    // The values sit on the thresholds: 300 hanging nodes among 1000 leaves still gives the
    // quality preset, and 301 gives the hybrid one.
    T::OctreeAnalysis a;
    a.totalNodes = 100000;
    a.leafNodes = 1000;
    a.hangingNodes = 300;
    a.maxDepth = 8;
    BrelmOctreeTetrahedralParameters p = T::getRecommendedParameters(a);
    EXPECT_EQ(p.strategy, QUALITY_OPTIMIZED);
    EXPECT_EQ(p.decompositionMethod, DELAUNAY_OPTIMAL);
    EXPECT_FALSE(p.enableLocalOptimization);
    EXPECT_EQ(p.minDihedralAngle, 3.0);
    a.hangingNodes = 301;
    EXPECT_EQ(T::getRecommendedParameters(a).strategy, ADAPTIVE_HYBRID);
    // Total nodes and depth both move past their bounds together, which selects the parallel
    // preset.
    a.totalNodes = 100001;
    a.maxDepth = 9;
    p = T::getRecommendedParameters(a);
    EXPECT_EQ(p.strategy, PARALLEL_OPTIMIZED);
    EXPECT_TRUE(p.enableParallelProcessing);
    EXPECT_EQ(p.decompositionMethod, ADAPTIVE);
    // Local optimisation stays on up to 50000 total nodes and is off from 50001, and the minimum
    // angle is back at 5.
    a.totalNodes = 50000;
    p = T::getRecommendedParameters(a);
    EXPECT_TRUE(p.enableLocalOptimization);
    EXPECT_EQ(p.minDihedralAngle, 5.0);
    a.totalNodes = 50001;
    EXPECT_FALSE(T::getRecommendedParameters(a).enableLocalOptimization);
}

TEST(BrelmOctreeTetrahedralizor, MeshParametersBecomeOctreeParameters)
{
    // A solid without distances: no boundary to recover, so the runs stay quick.
    ShapelessSolid sphere(BrelmPoint3D(-1, -1, -1), BrelmPoint3D(1, 1, 1));
    struct Case {
        const char* name;
        BrelmMeshParameters mesh;
        double minCube, target, maxCube, minAngle, aspect, factor, tolerance;
        int depth;
    };
    // Every size, count and tolerance is set to zero, so each octree parameter falls back to the
    // value the mapping uses when none is given.
    BrelmMeshParameters zero;
    zero.elementSize = zero.minElementSize = zero.maxElementSize = zero.qualityTarget = 0.0;
    zero.maxRefinementLevels = zero.octreeMaxDepth = zero.maxIterations = zero.numThreads = 0;
    zero.maxAspectRatio = zero.minAngle = zero.tolerance = 0.0;
    zero.curvatureMinSize = zero.curvatureMaxSize = zero.curvatureInfluence = 0.0;
    // Only a minimum size is given: the expected target of 0.4 and maximum of 0.8 are twice and
    // four times it.
    BrelmMeshParameters fromMinimum;
    fromMinimum.elementSize = 0.0;
    fromMinimum.minElementSize = 0.2;
    fromMinimum.maxElementSize = 0.0;
    const Case cases[] = {
        {"defaults", BrelmMeshParameters(), 0.1, 1.0, 10.0, 20.0, 1.0 / 0.3, 0.7, 0.1, 5},
        {"all zero", zero, 0.25, 1.0, 2.0, 5.0, 1000.0, 0.0, 1e-9, 6},
        {"minimum size only", fromMinimum, 0.2, 0.4, 0.8, 20.0, 1.0 / 0.3, 0.7, 0.1, 5},
    };
    for (const Case& c : cases) {
        OctreeProbe probe;
        // The probe exposes the octree parameters that the mesh-parameter entry stored while
        // meshing.
        BrelmMeshGenerationResult result = probe.generateTetrahedralMesh(&sphere, c.mesh, nullptr);
        std::unique_ptr<BrelmMesh> owned(result.mesh);
        const BrelmOctreeTetrahedralParameters& p = probe.storedParameters();
        EXPECT_EQ(p.strategy, QUALITY_OPTIMIZED) << c.name;
        EXPECT_EQ(p.decompositionMethod, 4) << c.name;
        EXPECT_NEAR(p.minCubeSize, c.minCube, 1e-15) << c.name;
        EXPECT_NEAR(p.targetCubeSize, c.target, 1e-15) << c.name;
        EXPECT_NEAR(p.maxCubeSize, c.maxCube, 1e-15) << c.name;
        // The smallest allowed tetrahedron volume is the minimum cube size cubed, for example 0.2³
        // = 0.008.
        EXPECT_NEAR(p.minTetrahedronVolume, c.minCube * c.minCube * c.minCube, 1e-15) << c.name;
        EXPECT_NEAR(p.minDihedralAngle, c.minAngle, 1e-12) << c.name;
        EXPECT_NEAR(p.maxAspectRatio, c.aspect, 1e-9) << c.name;
        EXPECT_EQ(p.featureSizeFactor, c.factor) << c.name;
        EXPECT_EQ(p.octreeTolerance, c.tolerance) << c.name;
        EXPECT_EQ(p.geometryTolerance, c.tolerance) << c.name;
        EXPECT_EQ(p.maxOctreeDepth, c.depth) << c.name;
        EXPECT_EQ(p.numThreads, 4) << c.name;
    }
    BrelmMeshParameters hybrid;
    // Asking for internal points switches the strategy to the adaptive hybrid.
    hybrid.useInternalPoints = true;
    hybrid.elementSize = 0.5;
    OctreeProbe probe;
    BrelmMeshGenerationResult result = probe.generateTetrahedralMesh(&sphere, hybrid, nullptr);
    std::unique_ptr<BrelmMesh> owned(result.mesh);
    EXPECT_EQ(probe.storedParameters().strategy, ADAPTIVE_HYBRID);
}

TEST(BrelmOctreeTetrahedralizor, MeshParameterEntryOnASphere)
{
    AnalyticSphere sphere(1.0);
    BrelmMeshParameters m;
    m.elementSize = 0.5;
    m.minElementSize = 0.25;
    m.maxElementSize = 1.0;
    BrelmOctreeTetrahedralizor mesher;
    BrelmMeshGenerationResult result = mesher.generateTetrahedralMesh(&sphere, m, nullptr);
    std::unique_ptr<BrelmMesh> owned(result.mesh);
    ASSERT_NE(result.mesh, nullptr);
    EXPECT_EQ(result.status, 0) << result.message;
    EXPECT_EQ(result.message.rfind("Tetrahedral mesh generation completed successfully", 0), 0u);
    // The estimate is 184 bytes per node plus 128 per element; 100 nodes and 300 elements would
    // give 18400 + 38400 = 56800.
    EXPECT_EQ(result.estimatedMemoryBytes,
              184 * static_cast<int64_t>(result.mesh->getNodeCount()) + 128 * result.mesh->getElementCount());
    EXPECT_GT(result.averageQuality, 0.0);
    EXPECT_LE(result.minimumQuality, result.averageQuality);
    EXPECT_EQ(mesher.getLastResult().totalTetrahedra, result.mesh->getElementCount());
    // Seconds are the last result's milliseconds divided by 1000, exactly, so both come from one
    // measurement.
    EXPECT_EQ(result.elapsedSeconds, mesher.getLastResult().totalProcessingTime / 1000.0);
    EXPECT_TRUE(allPositive(*result.mesh));
}

TEST(BrelmOctreeTetrahedralizor, FailureTexts)
{
    AnalyticSphere sphere(1.0);
    OctreeProbe probe;
    {
        const BrelmMeshGenerationResult r = probe.generateTetrahedralMesh(nullptr, BrelmMeshParameters(), nullptr);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message, "Invalid solid for tetrahedral mesh generation");
        EXPECT_EQ(r.mesh, nullptr);
    }
    {
        // A box that is not valid builds no octree.
        ShapelessSolid flat(BrelmPoint3D(0, 0, 0), BrelmPoint3D(INFINITY, 1, 1));
        const BrelmMeshGenerationResult r = probe.generateTetrahedralMesh(&flat, BrelmMeshParameters(), nullptr);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message, "Failed to build octree structure");
    }
    {
        const BrelmOctreeTetrahedralResult r = probe.generateTetrahedralMesh(nullptr, nullptr, directParameters(), nullptr);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message, "Invalid octree root node");
        // A null root is refused before any counter moves.
        EXPECT_EQ(probe.generations(), 0);
    }
    {
        std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 0));
        split(root.get());
        // A child at level 5 under a root at level 0 fails the level check, whose message names
        // the parent's level.
        root->children[3]->level = 5;
        const BrelmOctreeTetrahedralResult r = probe.generateTetrahedralMesh(root.get(), nullptr, directParameters(), nullptr);
        EXPECT_EQ(r.message, "Octree consistency validation failed: Level inconsistency at node level 0");
        EXPECT_EQ(r.mesh, nullptr);
        // The analysis of all nine nodes, the root and its eight children, is stored before
        // validation fails. The last result and the generation counter are left untouched.
        EXPECT_EQ(probe.storedAnalysis().totalNodes, 9);
        EXPECT_EQ(probe.getLastResult().message, "");
        EXPECT_EQ(probe.generations(), 0);
    }
    {
        // The parallel strategy refuses a single thread.
        std::unique_ptr<OctreeNode> root(uniformTree(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 1));
        BrelmOctreeTetrahedralParameters p = directParameters();
        p.strategy = PARALLEL_OPTIMIZED;
        p.enableParallelProcessing = true;
        p.numThreads = 1;
        const BrelmOctreeTetrahedralResult r = probe.generateTetrahedralMesh(root.get(), nullptr, p, nullptr);
        EXPECT_EQ(r.message, "Tetrahedral decomposition failed");
        EXPECT_EQ(r.mesh, nullptr);
        EXPECT_EQ(probe.generations(), 0);
    }
    {
        // An exception inside the pipeline deletes the mesh and still records the result.
        std::unique_ptr<OctreeNode> root(uniformTree(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 1));
        ThrowingSolid solid;
        BrelmOctreeTetrahedralParameters p = directParameters();
        // With recovery on, the pipeline asks the solid for its feature size, which throws.
        p.enableConstraintRecovery = true;
        const BrelmOctreeTetrahedralResult r = probe.generateTetrahedralMesh(root.get(), &solid, p, nullptr);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message, "Exception during tetrahedral generation: boom");
        EXPECT_EQ(r.mesh, nullptr);
        // Unlike the validation failure, the exception path does record the failed result as the
        // last one.
        EXPECT_EQ(probe.getLastResult().message, r.message);
        EXPECT_EQ(probe.generations(), 0);
    }
}

TEST(BrelmOctreeTetrahedralizor, RecoveryOnABoxFlagsItsBoundaryNodes)
{
    // One level of refinement gives eight cells and a 3 x 3 x 3 grid of corner nodes.
    std::unique_ptr<OctreeNode> root(uniformTree(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 1));
    AnalyticBox box(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 2, 2));
    BrelmOctreeTetrahedralParameters p = directParameters();
    p.enableConstraintRecovery = true;
    BrelmOctreeTetrahedralizor mesher;
    BrelmOctreeTetrahedralResult r = mesher.generateTetrahedralMesh(root.get(), &box, p, nullptr);
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    ASSERT_TRUE(r.success) << r.message;
    // The recovery may add points of its own; the 27 grid nodes are all there, and those on
    // the box's surface are flagged.
    ASSERT_GE(mesh->getNodeCount(), 27);
    int grid = 0, flagged = 0;
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        const BrelmPoint3D q = node->getPosition();
        // Points with any non-integer coordinate come from the recovery and are left out of the
        // grid count.
        const bool onGrid = q.getX() == std::round(q.getX()) && q.getY() == std::round(q.getY()) &&
                            q.getZ() == std::round(q.getZ());
        if (!onGrid)
            continue;
        ++grid;
        const bool surface = q.getX() == 0 || q.getX() == 2 || q.getY() == 0 || q.getY() == 2 || q.getZ() == 0 ||
                             q.getZ() == 2;
        EXPECT_EQ(node->isOnBoundary(), surface);
        flagged += node->isOnBoundary() ? 1 : 0;
    }
    EXPECT_EQ(grid, 27);
    // All grid nodes except the centre (1,1,1) lie on the box's surface: 27 − 1 = 26.
    EXPECT_EQ(flagged, 26);
    const TetrahedronCensus c = census(*mesh);
    EXPECT_EQ(c.positive, c.tetrahedra);
    EXPECT_NEAR(c.volume, 8.0, 1e-9);
    EXPECT_TRUE(conformsInside(*mesh, BrelmBoundingBox(0, 0, 0, 2, 2, 2)));
}

TEST(BrelmOctreeTetrahedralizor, AdaptiveHybridFillsTheLeavesOnce)
{
    // A tree with leaves at three levels; hanging leaves are meshed as eight sub-cubes instead
    // of in the direct pass, so the mesh's volume is the leaves' volume.
    std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 0));
    // Splitting child 0 and then its child 7 leaves leaf cells at levels 1, 2 and 3 next to one
    // another, so smaller leaves' corners fall on larger leaves' faces.
    split(root.get());
    split(root->children[0]);
    split(root->children[0]->children[7]);
    // Each hanging-node method value is tried in turn, and each must fill the whole 2 x 2 x 2
    // root, volume 8.
    for (int method : {0, 1, 2, 4}) {
        BrelmOctreeTetrahedralParameters p = BrelmOctreeTetrahedralizor::getDefaultParameters(ADAPTIVE_HYBRID);
        p.hangingNodeMethod = method;
        p.enableQualityOptimization = false;
        p.enableConstraintRecovery = false;
        BrelmOctreeTetrahedralizor mesher;
        BrelmOctreeTetrahedralResult r = mesher.generateTetrahedralMesh(root.get(), nullptr, p, nullptr);
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        ASSERT_TRUE(r.success) << method << " " << r.message;
        const TetrahedronCensus c = census(*mesh);
        EXPECT_EQ(c.positive, c.tetrahedra) << method;
        EXPECT_NEAR(c.volume, 8.0, 1e-12) << method;
    }
}

TEST(BrelmOctreeTetrahedralizor, ParallelStrategyEqualsTheDirectOne)
{
    std::unique_ptr<OctreeNode> root(cell(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 0));
    split(root.get());
    split(root->children[6]);
    // Thread counts run from two up to more than the 15 leaves: seven plain children plus eight
    // grandchildren.
    for (int threads : {2, 3, 4, 40}) {
        BrelmOctreeTetrahedralParameters direct = directParameters();
        direct.decompositionMethod = ADAPTIVE;
        BrelmOctreeTetrahedralParameters parallel = direct;
        parallel.strategy = PARALLEL_OPTIMIZED;
        parallel.enableParallelProcessing = true;
        parallel.numThreads = threads;
        BrelmOctreeTetrahedralizor first, second;
        BrelmOctreeTetrahedralResult a = first.generateTetrahedralMesh(root.get(), nullptr, direct, nullptr);
        BrelmOctreeTetrahedralResult b = second.generateTetrahedralMesh(root.get(), nullptr, parallel, nullptr);
        std::unique_ptr<BrelmMesh> meshA(a.mesh), meshB(b.mesh);
        // The two runs use separate mesher objects, so no state carries over from the direct run
        // into the parallel one.
        ASSERT_TRUE(a.success && b.success) << threads;
        ASSERT_EQ(meshA->getNodeCount(), meshB->getNodeCount()) << threads;
        ASSERT_EQ(meshA->getElementCount(), meshB->getElementCount()) << threads;
        // Nodes are compared by position at the same index, so the parallel run must create its
        // nodes in the same order as the direct one.
        for (int i = 0; i < meshA->getNodeCount(); ++i)
            EXPECT_TRUE(meshA->getNodes()[i]->getPosition().isEqual(meshB->getNodes()[i]->getPosition(), 1e-12));
        for (int i = 0; i < meshA->getElementCount(); ++i) {
            // The same corners, named by each mesh's own ids.
            for (size_t k = 0; k < 4; ++k) {
                const BrelmPoint3D pa = meshA->getNode(meshA->getElements()[i]->getNodeIds()[k])->getPosition();
                const BrelmPoint3D pb = meshB->getNode(meshB->getElements()[i]->getNodeIds()[k])->getPosition();
                EXPECT_TRUE(pa.isEqual(pb, 1e-12));
            }
        }
        EXPECT_EQ(a.totalTetrahedra, b.totalTetrahedra);
    }
}

TEST(BrelmOctreeTetrahedralizor, OptimisationLeavesNoInvertedTetrahedron)
{
    AnalyticSphere sphere(1.0);
    for (BrelmOctreeTetrahedralStrategy strategy : {QUALITY_OPTIMIZED, ADAPTIVE_HYBRID, BOUNDARY_PRESERVING}) {
        OctreeProbe probe;
        probe.storedParameters().minCubeSize = 0.125;
        probe.storedParameters().targetCubeSize = 0.5;
        probe.storedParameters().maxCubeSize = 1.0;
        std::unique_ptr<OctreeNode> root(
            probe.buildOctreeWrapper(&sphere, BrelmBoundingBox(-1, -1, -1, 1, 1, 1), 6, 0.125, nullptr));
        ASSERT_TRUE(root);
        BrelmOctreeTetrahedralParameters p = BrelmOctreeTetrahedralizor::getDefaultParameters(strategy);
        p.enableConstraintRecovery = false;
        p.enableLocalOptimization = true;
        BrelmOctreeTetrahedralResult r = probe.generateTetrahedralMesh(root.get(), &sphere, p, nullptr);
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        ASSERT_TRUE(r.success) << strategy << " " << r.message;
        EXPECT_TRUE(allPositive(*mesh)) << strategy;
        // The result's counts must match the mesh that optimisation leaves behind.
        EXPECT_EQ(r.totalTetrahedra, mesh->getElementCount());
        EXPECT_EQ(r.totalVertices, mesh->getNodeCount());
    }
}

TEST(BrelmOctreeTetrahedralizor, OptimisationSwitches)
{
    // Two levels give 64 cells of edge 0.25, with six tetrahedra each under the direct preset's
    // diagonal split.
    std::unique_ptr<OctreeNode> root(uniformTree(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 2));
    BrelmOctreeTetrahedralParameters p = directParameters();
    p.enableQualityOptimization = true;
    p.enableSliverRemoval = false;
    // Every tetrahedron of a cube's split scores 0.681; this threshold would remove all.
    p.minDihedralAngle = 89.0;
    BrelmOctreeTetrahedralizor mesher;
    BrelmOctreeTetrahedralResult r = mesher.generateTetrahedralMesh(root.get(), nullptr, p, nullptr);
    std::unique_ptr<BrelmMesh> kept(r.mesh);
    // With sliver removal off, nothing is removed despite the threshold.
    EXPECT_EQ(r.removedSliverElements, 0);
    EXPECT_EQ(r.totalTetrahedra, 64 * 6);

    // With removal on, every one of them shares its triangles: deleting one would leave its
    // place empty, and nothing narrows a cube's split, so the mesh stays as it was.
    p.enableSliverRemoval = true;
    BrelmOctreeTetrahedralResult repaired = mesher.generateTetrahedralMesh(root.get(), nullptr, p, nullptr);
    std::unique_ptr<BrelmMesh> filled(repaired.mesh);
    ASSERT_TRUE(filled);
    EXPECT_EQ(repaired.removedSliverElements, 0);
    EXPECT_EQ(repaired.totalTetrahedra, 64 * 6);
    EXPECT_TRUE(repaired.success) << repaired.message;
    // The volume and conformity show that no tetrahedron was dropped and no gap was opened.
    EXPECT_NEAR(census(*filled).volume, 1.0, 1e-12);
    EXPECT_TRUE(conformsInside(*filled, BrelmBoundingBox(0, 0, 0, 1, 1, 1)));

    p.enableQualityOptimization = false;
    p.enableLocalOptimization = false;
    BrelmOctreeTetrahedralResult untouched = mesher.generateTetrahedralMesh(root.get(), nullptr, p, nullptr);
    std::unique_ptr<BrelmMesh> plain(untouched.mesh);
    EXPECT_EQ(untouched.removedSliverElements, 0);
    // With both optimisations off, the optimisation phase records no time at all.
    EXPECT_EQ(untouched.qualityOptimizationTime, 0.0);
    EXPECT_EQ(untouched.totalTetrahedra, 64 * 6);
}

TEST(BrelmOctreeTetrahedralizor, LastResultAndCounters)
{
    OctreeProbe probe;
    std::unique_ptr<OctreeNode> root(uniformTree(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 1));
    BrelmOctreeTetrahedralResult r = probe.generateTetrahedralMesh(root.get(), nullptr, directParameters(), nullptr);
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, "Tetrahedral mesh generation completed successfully");
    // Nine octree nodes (the root and eight leaves), 48 = 8·6 tetrahedra, and the 64 corners named
    // by the eight cells welded into 27 vertices.
    EXPECT_EQ(r.octreeNodeCount, 9);
    EXPECT_EQ(probe.generations(), 1);
    EXPECT_EQ(probe.getLastResult().totalTetrahedra, 48);
    // The stored last result points at the same mesh that the caller now owns.
    EXPECT_EQ(probe.getLastResult().mesh, r.mesh);
    EXPECT_EQ(probe.weldedVertices(), 27u);

    // A null root changes nothing.
    probe.generateTetrahedralMesh(nullptr, nullptr, directParameters(), nullptr);
    EXPECT_EQ(probe.generations(), 1);
    EXPECT_EQ(probe.getLastResult().totalTetrahedra, 48);
    EXPECT_EQ(probe.storedAnalysis().totalNodes, 9);
    EXPECT_EQ(probe.weldedVertices(), 27u);

    probe.resetStatistics();
    EXPECT_EQ(probe.generations(), 0);
    EXPECT_EQ(probe.generationTime(), 0.0);
    // Resetting also clears the stored last result and the analysis, down to the per-level node
    // list.
    EXPECT_EQ(probe.getLastResult().totalTetrahedra, 0);
    EXPECT_EQ(probe.storedAnalysis().totalNodes, 0);
    EXPECT_TRUE(probe.storedAnalysis().nodesPerLevel.empty());
}

TEST(BrelmOctreeTetrahedralizor, ConversionOfHexahedralMeshes)
{
    // Two unit hexahedra side by side, one hexahedron naming seven nodes, one tetrahedron.
    BrelmMesh input;
    std::vector<int> ids;
    for (int i = 0; i < 12; ++i) {
        // Node i sits in layer i/4 at corner i mod 4 of the unit square, so the twelve nodes form
        // three stacked squares, and hex(layer) takes two neighbouring squares.
        const int column = i % 4;
        const double x = (column == 1 || column == 2) ? 1.0 : 0.0;
        const double y = (column == 2 || column == 3) ? 1.0 : 0.0;
        const double z = static_cast<double>(i / 4);
        ids.push_back(input.addNode(new BrelmMeshNode(BrelmPoint3D(x, y, z))));
    }
    auto hex = [&](int layer) {
        std::vector<int> corners;
        for (int k = 0; k < 8; ++k)
            corners.push_back(ids[static_cast<size_t>(4 * layer + k)]);
        return corners;
    };
    input.addElement(new BrelmMeshElement(HEXAHEDRON, hex(0)));
    input.addElement(new BrelmMeshElement(HEXAHEDRON, hex(1)));
    std::vector<int> seven = hex(0);
    seven.pop_back();
    // The seven-node hexahedron and the tetrahedron are skipped. Only two cubes are processed, and
    // no vertex is added beyond the twelve given.
    input.addElement(new BrelmMeshElement(HEXAHEDRON, seven));
    input.addElement(new BrelmMeshElement(TETRAHEDRON, {ids[0], ids[1], ids[2], ids[4]}));

    for (const bool parallel : {false, true}) {
        for (const int threads : {0, 1, 3}) {
            BrelmOctreeTetrahedralParameters p = directParameters();
            p.enableParallelProcessing = parallel;
            // Serial and parallel processing, with 0, 1 and 3 threads, must all give the same
            // counts.
            p.numThreads = threads;
            BrelmOctreeTetrahedralizor mesher;
            BrelmOctreeTetrahedralResult r = mesher.convertOctreeMeshToTetrahedral(&input, p);
            std::unique_ptr<BrelmMesh> mesh(r.mesh);
            ASSERT_TRUE(r.success) << parallel << threads;
            EXPECT_EQ(r.message, "Octree mesh conversion completed successfully");
            EXPECT_EQ(r.processedCubes, 2);
            EXPECT_EQ(r.totalTetrahedra, 12);
            EXPECT_EQ(r.totalVertices, 12);
            EXPECT_NEAR(r.decompositionQuality.minDihedralAngle, 45.0, 1e-9);
            EXPECT_NEAR(r.decompositionQuality.maxAspectRatio, std::sqrt(3.0), 1e-12);
            EXPECT_TRUE(conformsInside(*mesh, BrelmBoundingBox(0, 0, 0, 1, 1, 2)));
            EXPECT_NEAR(census(*mesh).volume, 2.0, 1e-12);
            // Conversion does not touch the last result, whose message stays empty.
            EXPECT_EQ(mesher.getLastResult().message, "");
        }
    }

    BrelmMesh tetrahedra;
    for (int i = 0; i < 4; ++i)
        tetrahedra.addNode(new BrelmMeshNode(BrelmPoint3D(i == 1, i == 2, i == 3)));
    tetrahedra.addElement(new BrelmMeshElement(
        TETRAHEDRON, {tetrahedra.getNodes()[0]->getId(), tetrahedra.getNodes()[1]->getId(),
                      tetrahedra.getNodes()[2]->getId(), tetrahedra.getNodes()[3]->getId()}));
    BrelmOctreeTetrahedralizor mesher;
    // A mesh without any hexahedron fails and returns no mesh.
    const BrelmOctreeTetrahedralResult none = mesher.convertOctreeMeshToTetrahedral(&tetrahedra, directParameters());
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.message, "No valid hexahedral elements found for conversion");
    EXPECT_EQ(none.mesh, nullptr);
    EXPECT_EQ(mesher.convertOctreeMeshToTetrahedral(nullptr, directParameters()).message, "Invalid octree mesh");

    // Element paths on an empty list: the serial one leaves the bounds, the parallel one
    // resets them.
    BrelmOctreeTetrahedralResult serial, threaded;
    serial.decompositionQuality.minDihedralAngle = 12.0;
    threaded.decompositionQuality.minDihedralAngle = 12.0;
    mesher.processElementsSerial({}, {}, {}, directParameters(), serial);
    mesher.processElementsParallel({}, {}, {}, directParameters(), threaded);
    EXPECT_EQ(serial.processedCubes, 0);
    EXPECT_EQ(serial.decompositionQuality.minDihedralAngle, 12.0);
    EXPECT_EQ(threaded.decompositionQuality.minDihedralAngle, 90.0);
    EXPECT_EQ(threaded.decompositionQuality.maxAspectRatio, 1.0);
}

TEST(BrelmOctreeTetrahedralizor, OneCallUtilitiesAndEstimate)
{
    EXPECT_EQ(BrelmOctreeTetrahedralUtils::quickTetrahedralize(nullptr), nullptr);
    std::unique_ptr<OctreeNode> leaf(cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 0));
    std::unique_ptr<BrelmMesh> mesh(BrelmOctreeTetrahedralUtils::quickTetrahedralize(leaf.get()));
    ASSERT_TRUE(mesh);
    // A single leaf is meshed as one cube: its eight corners and six tetrahedra, with no added
    // point.
    EXPECT_EQ(mesh->getNodeCount(), 8);
    EXPECT_EQ(mesh->getElementCount(), 6);

    EXPECT_TRUE(BrelmOctreeTetrahedralUtils::benchmarkStrategies(nullptr).empty());
    std::unique_ptr<OctreeNode> root(uniformTree(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 1));
    const auto timings = BrelmOctreeTetrahedralUtils::benchmarkStrategies(root.get());
    // Three strategies are timed, and the map keys them in this order.
    ASSERT_EQ(timings.size(), 3u);
    EXPECT_EQ(timings.begin()->first, DIRECT);
    EXPECT_EQ(std::next(timings.begin())->first, QUALITY_OPTIMIZED);
    EXPECT_EQ(timings.rbegin()->first, ADAPTIVE_HYBRID);

    BrelmOctreeTetrahedralizor::OctreeAnalysis a;
    a.leafNodes = 64;
    a.hangingNodes = 12;
    // Each hanging node adds two tetrahedra under both methods: 6·64 + 2·12 = 408, and 12·64 + 24
    // = 792.
    EXPECT_EQ(BrelmOctreeTetrahedralUtils::estimateTetrahedraCount(a, ADAPTIVE), 6 * 64 + 24);
    EXPECT_EQ(BrelmOctreeTetrahedralUtils::estimateTetrahedraCount(a, CENTER_SPLIT), 12 * 64 + 24);
}

TEST(BrelmOctreeTetrahedralizor, ABoxIsFilledWithoutHoles)
{
    // Element size 1 and minimum 0.5 on a [0,2]^3 box: the boundary recovery leaves slivers
    // between neighbours, whose removal once punched holes into the mesh.
    AnalyticBox box(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 2, 2));
    BrelmMeshParameters m;
    m.elementSize = 1.0;
    m.minElementSize = 0.5;
    BrelmOctreeTetrahedralizor mesher;
    BrelmMeshGenerationResult result = mesher.generateTetrahedralMesh(&box, m, nullptr);
    std::unique_ptr<BrelmMesh> mesh(result.mesh);
    ASSERT_EQ(result.status, 0) << result.message;
    ASSERT_TRUE(mesh);
    const TetrahedronCensus c = census(*mesh);
    EXPECT_EQ(c.positive, c.tetrahedra);
    // The filled volume equals the box's 8, so no place was left empty.
    EXPECT_NEAR(c.volume, 8.0, 1e-9);
    EXPECT_TRUE(conformsInside(*mesh, BrelmBoundingBox(0, 0, 0, 2, 2, 2)));
}

TEST(BrelmOctreeTetrahedralizor, SliversBetweenNeighboursAreRepairedInPlace)
{
    // The boundary recovery of a box leaves slivers, each sharing triangles with neighbours:
    // they are repaired without a place of the box left empty or its surface touched.
    std::unique_ptr<OctreeNode> root(uniformTree(BrelmBoundingBox(0, 0, 0, 2, 2, 2), 1));
    AnalyticBox box(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 2, 2));
    BrelmOctreeTetrahedralParameters p = directParameters();
    p.enableConstraintRecovery = true;
    OctreeProbe probe;
    BrelmOctreeTetrahedralResult r = probe.generateTetrahedralMesh(root.get(), &box, p, nullptr);
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    ASSERT_TRUE(r.success) << r.message;
    // A tetrahedron counts as a sliver when its quality score falls below 20/90, about 0.222.
    const double threshold = 20.0 / 90.0;
    BrelmOctreeTetDecomposer measure;
    auto slivers = [&] {
        int count = 0;
        for (const BrelmMeshElement* e : mesh->getElements()) {
            auto at = [&](int k) { return mesh->getNode(e->getNodeIds()[static_cast<size_t>(k)])->getPosition(); };
            count += measure.evaluateTetrahedronQuality(at(0), at(1), at(2), at(3)) < threshold ? 1 : 0;
        }
        return count;
    };
    // The triangles used once form the mesh's outer surface. The surface is captured before repair
    // to compare with the one after.
    auto surface = [&] {
        std::vector<std::array<int, 4>> tetrahedra;
        for (const BrelmMeshElement* e : mesh->getElements())
            tetrahedra.push_back({e->getNodeIds()[0], e->getNodeIds()[1], e->getNodeIds()[2], e->getNodeIds()[3]});
        std::set<std::array<int, 3>> once;
        for (const auto& [face, count] : faceUses(tetrahedra))
            if (count == 1)
                once.insert(face);
        return once;
    };
    const int before = slivers();
    ASSERT_GT(before, 0);
    const std::set<std::array<int, 3>> outer = surface();
    // The returned count equals the number of slivers found.
    EXPECT_EQ(probe.removeSliverTetrahedra(mesh.get(), threshold), before);
    EXPECT_EQ(slivers(), 0);
    EXPECT_EQ(surface(), outer);
    const TetrahedronCensus c = census(*mesh);
    EXPECT_EQ(c.positive, c.tetrahedra);
    EXPECT_NEAR(c.volume, 8.0, 1e-9);
    EXPECT_TRUE(conformsInside(*mesh, BrelmBoundingBox(0, 0, 0, 2, 2, 2)));
}

TEST(BrelmOctreeTetrahedralizor, BoxCylinderAndSphereAreFilledWithoutHoles)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<BrelmMeshGeomSolidInterface>()> make;
        double size;
        double solidVolume;
    };
    const Case cases[] = {
        {"box", [] { return std::make_unique<AnalyticBox>(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 2, 2)); }, 1.0, 8.0},
        {"box", [] { return std::make_unique<AnalyticBox>(BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 2, 2)); }, 0.5, 8.0},
        {"cylinder", [] { return std::make_unique<AnalyticCylinder>(1.0, 2.0); }, 1.0, 2.0 * M_PI},
        {"cylinder", [] { return std::make_unique<AnalyticCylinder>(1.0, 2.0); }, 0.5, 2.0 * M_PI},
        {"sphere", [] { return std::make_unique<AnalyticSphere>(1.0); }, 1.0, 4.0 * M_PI / 3.0},
        {"sphere", [] { return std::make_unique<AnalyticSphere>(1.0); }, 0.5, 4.0 * M_PI / 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at size " + std::to_string(c.size));
        const std::unique_ptr<BrelmMeshGeomSolidInterface> solid = c.make();
        BrelmMeshParameters m;
        m.elementSize = c.size;
        m.minElementSize = c.size / 2.0;
        // Cells kept beside a curved surface only when they come close to it.
        m.tolerance = 1e-3;
        OctreeProbe probe;
        const BrelmMeshGenerationResult result = probe.generateTetrahedralMesh(solid.get(), m, nullptr);
        std::unique_ptr<BrelmMesh> mesh(result.mesh);
        ASSERT_EQ(result.status, 0) << result.message;
        ASSERT_TRUE(mesh);

        // The cells the mesher filled: the same octree, built again with its parameters.
        BrelmPoint3D low, high;
        solid->getBoundingBox(low, high);
        const BrelmOctreeTetrahedralParameters& p = probe.storedParameters();
        std::unique_ptr<OctreeNode> root(probe.buildOctreeWrapper(solid.get(), BrelmBoundingBox(low, high),
                                                                  p.maxOctreeDepth, p.minCubeSize, nullptr));
        ASSERT_TRUE(root);
        const std::vector<OctreeNode*> leaves = leavesOf(root.get());
        double cells = 0.0;
        for (const OctreeNode* leaf : leaves)
            cells += boxVolume(leaf->bounds);

        const TetrahedronCensus census = octree_test::census(*mesh);
        EXPECT_EQ(census.positive, census.tetrahedra);
        // The mesh fills the leaf cells rather than the solid. Its volume matches the leaves'
        // total to a relative 1e-9, and it is at least the solid's volume because cells beside a
        // curved surface are kept whole.
        EXPECT_NEAR(census.volume, cells, 1e-9 * cells);
        EXPECT_GE(census.volume, c.solidVolume);
        EXPECT_TRUE(fillsTheCells(*mesh, leaves));
    }
}

} // namespace test_BrelmOctreeTetrahedralizor_cpp
