/*
 * Checks the defaults of the mesh parameter record and the generation result, and how both behave
 * when copied or moved. The record's numeric fields are compared through one name/actual/expected
 * table and its booleans through a second, so a changed default fails with the field's name. The
 * copy test shows that each copy holds its own face list. The result test shows that the mesh
 * pointer only refers to a mesh and leaves it to the caller.
 */
#include "BrelmMesh.h"
#include "BrelmMeshParameters.h"

#include <gtest/gtest.h>

namespace test_BrelmMeshParameters_cpp {

TEST(BrelmMeshParameters, ValueInitialisedRecordHoldsTheDefaults)
{
    // Value-initialised with {} so the test sees the defaults the record itself declares.
    const BrelmMeshParameters p{};
    // Enum and integer fields are cast to double so one table can hold every numeric default; the
    // test compares them exactly, not within a tolerance.
    const struct {
        const char* name;
        double actual;
        double expected;
    } numbers[] = {
        {"elementSize", p.elementSize, 1.0}, {"minElementSize", p.minElementSize, 0.1},
        {"maxElementSize", p.maxElementSize, 10.0}, {"surfaceAlgorithm", double(p.surfaceAlgorithm), 0},
        {"meshType", double(p.meshType), 2}, {"qualityTarget", p.qualityTarget, 0.3},
        {"qualityMetric", double(p.qualityMetric), 0}, {"maxRefinementLevels", double(p.maxRefinementLevels), 5},
        {"octreeMaxDepth", double(p.octreeMaxDepth), 5}, {"maxAspectRatio", p.maxAspectRatio, 2.0},
        {"minAngle", p.minAngle, 20.0}, {"boundaryLayerType", double(p.boundaryLayerType), 0},
        {"boundaryLayerCount", double(p.boundaryLayerCount), 5}, {"firstLayerThickness", p.firstLayerThickness, 0.01},
        {"growthRate", p.growthRate, 1.3}, {"tolerance", p.tolerance, 0.1},
        {"maxIterations", double(p.maxIterations), 10}, {"curvatureMinSize", p.curvatureMinSize, 0.05},
        {"curvatureMaxSize", p.curvatureMaxSize, 2.0}, {"curvatureInfluence", p.curvatureInfluence, 0.7},
        {"reservedSize", p.reservedSize, 10.0}, {"geometricApproximationAngle", p.geometricApproximationAngle, 8.0},
        {"gradientInfluence", p.gradientInfluence, 0.5}, {"gradientScale", p.gradientScale, 1.0},
        {"gradientMinSize", p.gradientMinSize, 0.0}, {"gradientMaxSize", p.gradientMaxSize, 0.0},
        {"anisotropyRatio", p.anisotropyRatio, 1.0}, {"emFirstReference", p.emFirstReference, 0.0},
        {"emFirstSizeLimit", p.emFirstSizeLimit, 0.0}, {"emSecondReference", p.emSecondReference, 0.0},
        {"emSecondSizeLimit", p.emSecondSizeLimit, 0.0}, {"emDirectionalRatio", p.emDirectionalRatio, 1.0},
        {"numThreads", double(p.numThreads), 4}, {"reservedIndex", double(p.reservedIndex), 0},
        {"tinyEdgeLength", p.tinyEdgeLength, 1e-6}, {"shapeToleranceScale", p.shapeToleranceScale, 1.0},
        {"shapeToleranceMin", p.shapeToleranceMin, 1e-7}, {"shapeToleranceMax", p.shapeToleranceMax, 0.0},
        {"repairToleranceScale", p.repairToleranceScale, 1.5}, {"weldTolerance", p.weldTolerance, 0.0},
        {"weldToleranceDiagonalFactor", p.weldToleranceDiagonalFactor, 1e-8},
        {"weldToleranceSizeFactor", p.weldToleranceSizeFactor, 1e-4}, {"minWeldTolerance", p.minWeldTolerance, 1e-8},
        {"uvMaxSamplesPerDimension", double(p.uvMaxSamplesPerDimension), 50},
        {"fallbackSizeDivisions", double(p.fallbackSizeDivisions), 100}, {"chordalError", p.chordalError, 0.0},
        {"segmentsPerEdge", double(p.segmentsPerEdge), 24}, {"boundaryMinSegments", double(p.boundaryMinSegments), 8},
        {"boundaryMaxSegments", double(p.boundaryMaxSegments), 256},
    };
    // Streaming the name labels each failure, since every entry is checked on this same line.
    for (const auto& n : numbers)
        EXPECT_EQ(n.actual, n.expected) << n.name;
    // The booleans get their own table because casting them to double would print less readable
    // failures.
    const struct {
        const char* name;
        bool actual;
        bool expected;
    } flags[] = {
        {"optimizeQuality", p.optimizeQuality, true}, {"useInternalPoints", p.useInternalPoints, false},
        {"enableCurvatureAdaptation", p.enableCurvatureAdaptation, false},
        {"useGeometricApproximationAngle", p.useGeometricApproximationAngle, false},
        {"enableGradientAdaptation", p.enableGradientAdaptation, false}, {"anisotropic", p.anisotropic, false},
        {"emSizingEnabled", p.emSizingEnabled, false}, {"emFirstLimitEnabled", p.emFirstLimitEnabled, false},
        {"emSecondLimitEnabled", p.emSecondLimitEnabled, false}, {"emDirectionalScaling", p.emDirectionalScaling, false},
        {"enableParallel", p.enableParallel, false}, {"enableGpu", p.enableGpu, false},
        {"enableRepair", p.enableRepair, false}, {"useShapeTolerance", p.useShapeTolerance, false},
        {"mergeCoincidentNodes", p.mergeCoincidentNodes, true}, {"unifySameDomainFaces", p.unifySameDomainFaces, false},
        {"useSurfaceConstraints", p.useSurfaceConstraints, false}, {"useChordalError", p.useChordalError, false},
        {"strictConstraintRecovery", p.strictConstraintRecovery, false}, {"allowNonConformal", p.allowNonConformal, false},
    };
    for (const auto& f : flags)
        EXPECT_EQ(f.actual, f.expected) << f.name;
    // Containers and the direction vector don't fit either table, so they are checked on their
    // own.
    EXPECT_TRUE(p.boundaryLayerFaces.empty());
    // The default direction is the unit z axis, (0, 0, 1).
    EXPECT_EQ(p.emDirection.x(), 0.0);
    EXPECT_EQ(p.emDirection.y(), 0.0);
    EXPECT_EQ(p.emDirection.z(), 1.0);
}

TEST(BrelmMeshParameters, CopiesOwnTheirFaceList)
{
    BrelmMeshParameters p;
    // Three faces give enough entries to change one element and append another.
    p.boundaryLayerFaces = {1, 2, 3};
    // The copy is changed by appending and the original by overwriting. Both results are checked,
    // so a shared vector would fail in either direction.
    BrelmMeshParameters copy = p;
    copy.boundaryLayerFaces.push_back(4);
    p.boundaryLayerFaces[0] = 9;
    EXPECT_EQ(copy.boundaryLayerFaces, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(p.boundaryLayerFaces, (std::vector<int32_t>{9, 2, 3}));
}

TEST(BrelmMeshGenerationResult, DefaultsAndTheMeshStaysWithTheCaller)
{
    // Value-initialised like the parameter record. Both quality figures start at 1.0, and every
    // count and the elapsed time start at zero.
    const BrelmMeshGenerationResult r{};
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_EQ(r.elapsedSeconds, 0.0);
    EXPECT_EQ(r.estimatedMemoryBytes, 0);
    EXPECT_EQ(r.reservedCount, 0);
    EXPECT_EQ(r.averageQuality, 1.0);
    EXPECT_EQ(r.minimumQuality, 1.0);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_TRUE(r.errors.empty());

    // The mesh is made outside the results' scope so it can be used again after they are
    // destroyed.
    BrelmMesh* mesh = new BrelmMesh();
    // One node gives the count checked after the scope something to show.
    mesh->addNode(new BrelmMeshNode(1, 2, 3));
    {
        BrelmMeshGenerationResult owner;
        owner.mesh = mesh;
        // Moving leaves two results, the moved-from one and the new one, and both are destroyed at
        // the closing brace. The moved result must still point at the same mesh.
        BrelmMeshGenerationResult moved = std::move(owner);
        EXPECT_EQ(moved.mesh, mesh);
    }
    // If destroying either result had freed the mesh, this read would touch freed memory, so the
    // test expects results not to own their mesh.
    EXPECT_EQ(mesh->getNodeCount(), 1);
    // The caller made the mesh and deletes it here.
    delete mesh;
}

} // namespace test_BrelmMeshParameters_cpp
