/*
 * Tests the smoothing entry points of the generator, the mesh and the repair object on small
 * hand-built meshes. Each test snapshots node coordinates with positions, runs a smoothing call
 * and compares the coordinates or mesh statistics before and after. buildFan supplies a unit
 * square of four triangles whose centre node 5 is the only free node. Further tests pin down how
 * progress lines are printed, the generator's constants and initial state, and the mapping from
 * quality to adaptive relaxation factor.
 */
#include "BrelmMeshGenerator.h"
#include "BrelmMeshRepair.h"

#include "../quality/QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_BrelmMeshGeneratorSmoothing_cpp {

using quality_test::addElement;
using quality_test::addNode;

namespace {

// Coordinates are taken in getNodes order, and the vectors are compared with ==, so two snapshots
// match only if every coordinate is bit-identical and the node order is unchanged.
std::vector<std::array<double, 3>> positions(const BrelmMesh& mesh)
{
    std::vector<std::array<double, 3>> out;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        const BrelmPoint3D p = n->getPosition();
        out.push_back({p.getX(), p.getY(), p.getZ()});
    }
    return out;
}

// A square of four triangles around a centre node pushed towards one corner.
void buildFan(BrelmMesh& mesh, double cx, double cy)
{
    // The four corners are marked as boundary, so node 5 is the only node a smoother may move; at
    // (0.2, 0.15) it sits close to corner (0, 0), which makes triangles 1 and 4 thin.
    addNode(mesh, 1, 0, 0, 0)->setOnBoundary(true);
    addNode(mesh, 2, 1, 0, 0)->setOnBoundary(true);
    addNode(mesh, 3, 1, 1, 0)->setOnBoundary(true);
    addNode(mesh, 4, 0, 1, 0)->setOnBoundary(true);
    addNode(mesh, 5, cx, cy, 0);
    addElement(mesh, 1, TRIANGLE, {1, 2, 5});
    addElement(mesh, 2, TRIANGLE, {2, 3, 5});
    addElement(mesh, 3, TRIANGLE, {3, 4, 5});
    addElement(mesh, 4, TRIANGLE, {4, 1, 5});
}

} // namespace

TEST(BrelmMeshGeneratorSmoothing, RefusesWhatItCannotSmooth)
{
    BrelmMeshGenerator generator;
    BrelmMesh empty;
    // A null mesh and a mesh with no nodes are both refused.
    EXPECT_FALSE(generator.applyLaplacianSmoothing(nullptr, 3));
    EXPECT_FALSE(generator.applyLaplacianSmoothing(&empty, 3));

    BrelmMesh mesh;
    buildFan(mesh, 0.2, 0.15);
    const auto before = positions(mesh);
    // Zero iterations is refused by every entry point, as are a zero noise threshold and null
    // meshes for the repair object.
    EXPECT_FALSE(generator.applyLaplacianSmoothing(&mesh, 0));
    EXPECT_FALSE(mesh.smoothMesh(0));
    BrelmMeshRepair repair;
    EXPECT_FALSE(repair.smoothMesh(&mesh, 0, 0.5));
    EXPECT_FALSE(repair.smoothMesh(nullptr, 2, 0.5));
    EXPECT_FALSE(repair.reduceNoise(&mesh, 0.0));
    EXPECT_FALSE(repair.reduceNoise(nullptr, 1.0));
    // None of the refused calls may have moved a node.
    EXPECT_EQ(positions(mesh), before);
}

TEST(BrelmMeshGeneratorSmoothing, MovesAnOffCentreNodeTowardsBetterShapes)
{
    BrelmMesh mesh;
    buildFan(mesh, 0.2, 0.15);
    const double before = mesh.getStatistics(ASPECT_RATIO).averageQuality;
    EXPECT_TRUE(mesh.smoothMesh(5));
    const BrelmPoint3D p = mesh.getNode(5)->getPosition();
    // The corners' centroid is (0.5, 0.5), so from (0.2, 0.15) the node must move up and to the
    // right.
    EXPECT_GT(p.getX(), 0.2);
    EXPECT_GT(p.getY(), 0.15);
    EXPECT_GT(mesh.getStatistics(ASPECT_RATIO).averageQuality, before);
    // The boundary corners must still lie in the plane z = 0.
    for (int id = 1; id <= 4; ++id)
        EXPECT_TRUE(mesh.getNode(id)->getPosition().getZ() == 0.0);

    BrelmMesh other;
    buildFan(other, 0.2, 0.15);
    BrelmMeshRepair repair;
    // reduceNoise on a fresh copy of the same fan must also pull node 5 away from the corner.
    EXPECT_TRUE(repair.reduceNoise(&other, 0.5));
    EXPECT_GT(other.getNode(5)->getPosition().getX(), 0.2);
}

TEST(BrelmMeshGeneratorSmoothing, PinnedNodesStay)
{
    // Marked 2, 128 or 256: the node keeps its place.
    for (std::uint64_t mark : {2u, 128u, 256u}) {
        BrelmMesh mesh;
        buildFan(mesh, 0.2, 0.15);
        // With mark 2, 128 or 256 on the only free node, the call is expected to return false and
        // leave x at exactly 0.2.
        mesh.getNode(5)->setMarks(mark);
        BrelmMeshGenerator generator;
        EXPECT_FALSE(generator.applyLaplacianSmoothing(&mesh, 3)) << mark;
        EXPECT_EQ(mesh.getNode(5)->getPosition().getX(), 0.2) << mark;
    }
    // Only two neighbours: a node in the middle of a strip of two triangles.
    BrelmMesh strip;
    // In a single triangle every node has only two neighbours, and none of them is expected to
    // move.
    addNode(strip, 1, 0, 0, 0);
    addNode(strip, 2, 1, 0, 0);
    addNode(strip, 3, 0.3, 0.9, 0);
    addElement(strip, 1, TRIANGLE, {1, 2, 3});
    BrelmMeshGenerator generator;
    EXPECT_FALSE(generator.applyLaplacianSmoothing(&strip, 3));
    EXPECT_EQ(strip.getNode(3)->getPosition().getX(), 0.3);
}

TEST(BrelmMeshGeneratorSmoothing, WorkerCountDoesNotChangeTheResultAndTetrahedraStayPositive)
{
    std::vector<std::vector<std::array<double, 3>>> results;
    for (int workers : {1, 4}) {
        BrelmMesh mesh;
        quality_test::buildJitteredGrid(mesh, 6, 1.0, 0.3, 11u);
        BrelmMeshGenerator generator;
        // The members are set directly, so this exercises laplacianSmoothing itself and not the
        // entry point that resets them.
        generator.m_parallelSmoothing = true;
        generator.m_smoothingThreadCount = workers;
        ASSERT_GE(mesh.getNodeCount(), 64);
        EXPECT_TRUE(generator.laplacianSmoothing(&mesh, 4));
        for (const BrelmMeshElement* e : mesh.getElements())
            ASSERT_GT(quality_test::signedJacobian(mesh, *e), 0.0);
        results.push_back(positions(mesh));
    }
    // The comparison is exact, so the four-worker run must give bit-identical coordinates to the
    // one-worker run.
    EXPECT_EQ(results[0], results[1]);
}

TEST(BrelmMeshGeneratorSmoothing, EntrySwitchesParallelSmoothingOff)
{
    BrelmMesh mesh;
    buildFan(mesh, 0.2, 0.15);
    BrelmMeshGenerator generator;
    generator.m_parallelSmoothing = true;
    generator.m_smoothingThreadCount = 8;
    // Even after they are set to true and 8, the entry point is expected to reset them to false
    // and 1.
    generator.applyLaplacianSmoothing(&mesh, 1);
    EXPECT_FALSE(generator.m_parallelSmoothing);
    EXPECT_EQ(generator.m_smoothingThreadCount, 1);
}

TEST(BrelmMeshGeneratorProgress, PrintsEachNewTenthOnce)
{
    BrelmMeshGenerator generator;
    int calls = 0;
    generator.setProgressCallback([&calls](double) { ++calls; });
    testing::internal::CaptureStdout();
    // Only a new tenth is printed: 0.05 and the second 0.0 fall in tenth 0 and stay silent, and
    // 1.5 is out of range.
    generator.reportProgress(0.0, "start");
    generator.reportProgress(0.05, "ignored");
    generator.reportProgress(0.0, "again");
    BrelmMeshGenerator other;
    // The 10% line comes from this second generator, and the first generator's later 0.1 is not
    // printed, so the last printed tenth is shared between instances.
    other.reportProgress(0.1, "faces");
    generator.reportProgress(0.1, "faces again");
    generator.reportProgress(1.5, "out of range");
    generator.reportProgress(1.0, "done");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[BrelmMeshGenerator] 0% - start\n[BrelmMeshGenerator] 10% - faces\n"
                   "[BrelmMeshGenerator] 100% - done\n");
    // reportProgress never invokes the registered callback.
    EXPECT_EQ(calls, 0);
}

TEST(BrelmMeshGenerator, ConstantsAndInitialState)
{
    const BrelmMeshGenerator generator;
    EXPECT_EQ(BrelmMeshGenerator::DEFAULT_GLOBAL_SIZE, 1.0);
    EXPECT_EQ(BrelmMeshGenerator::MIN_ELEMENT_QUALITY, 0.1);
    EXPECT_EQ(BrelmMeshGenerator::MAX_REFINEMENT_ITERATIONS, 50);
    EXPECT_EQ(BrelmMeshGenerator::s_uvMaxSamplesPerDim, 50);
    EXPECT_FALSE(generator.m_cancelRequested);
    EXPECT_FALSE(generator.m_parallelSmoothing);
    EXPECT_EQ(generator.m_smoothingThreadCount, 1);
    EXPECT_EQ(generator.getStatistics().nodeCount, 0);
    EXPECT_EQ(generator.getStatistics().smoothingSeconds, 0.0);
    // The copy has its own cancel flag: cancelling it leaves the original's flag false.
    BrelmMeshGenerator copy = generator;
    copy.cancel();
    EXPECT_TRUE(copy.m_cancelRequested);
    EXPECT_FALSE(generator.m_cancelRequested);
}

TEST(BrelmMeshGeneratorSmoothing, RelaxationPassesAgreeAcrossWorkers)
{
    BrelmMeshGenerator generator;
    // Quality below 0.3 gives factor 0.8, from 0.3 to below 0.6 gives 0.5, and from 0.6 gives 0.2;
    // the cases test both sides of each threshold.
    for (const auto& [quality, factor] : std::vector<std::pair<double, double>>{
             {0.0, 0.8}, {0.29, 0.8}, {0.3, 0.5}, {0.59, 0.5}, {0.6, 0.2}, {1.0, 0.2}})
        EXPECT_EQ(generator.calculateAdaptiveRelaxation(quality), factor) << quality;

    // Quality-oriented and centroidal passes: serial and four workers give the same nodes,
    // boundary nodes stay and tetrahedra stay positive under the quality-oriented pass.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::vector<std::array<double, 3>>> results;
        for (bool parallel : {false, true}) {
            BrelmMesh mesh;
            quality_test::buildJitteredGrid(mesh, 6, 1.0, 0.3, 11u);
            for (BrelmMeshNode* n : mesh.getNodes()) {
                const BrelmPoint3D p = n->getPosition();
                // Nodes with any coordinate equal to 0 or 6 are marked as boundary, and the
                // smoothers must leave them where they are.
                n->setOnBoundary(p.getX() == 0.0 || p.getY() == 0.0 || p.getZ() == 0.0 || p.getX() == 6.0 ||
                                 p.getY() == 6.0 || p.getZ() == 6.0);
            }
            const auto before = positions(mesh);
            BrelmMeshParameters p;
            p.enableParallel = parallel;
            p.numThreads = 4;
            p.maxIterations = 3;
            if (pass == 0) {
                const double quality = mesh.getStatistics(ASPECT_RATIO).averageQuality;
                // The quality-oriented pass must raise the average aspect-ratio quality.
                EXPECT_TRUE(generator.performQualityOrientedSmoothing(&mesh, p));
                EXPECT_GT(mesh.getStatistics(ASPECT_RATIO).averageQuality, quality);
            } else {
                generator.performCentroidalVoronoiSmoothing(&mesh, p);
            }
            const auto after = positions(mesh);
            // At least one node must move, so the exact checks below are not met trivially.
            EXPECT_NE(after, before);
            for (std::size_t i = 0; i < after.size(); ++i)
                if (mesh.getNodes()[i]->isOnBoundary())
                    EXPECT_EQ(after[i], before[i]);
            if (pass == 0)
                for (const BrelmMeshElement* e : mesh.getElements())
                    EXPECT_GT(quality_test::signedJacobian(mesh, *e), 0.0);
            results.push_back(after);
        }
        // Serial and four-worker runs of each pass must agree exactly.
        EXPECT_EQ(results[0], results[1]) << pass;
    }

    // A tenth of the way to the neighbours' centroid.
    BrelmMesh fan;
    buildFan(fan, 0.2, 0.1);
    generator.performCentroidalVoronoiSmoothing(&fan, BrelmMeshParameters());
    // The corners' centroid is (0.5, 0.5), so a tenth of the way gives x = 0.2 + 0.1 * 0.3 = 0.23
    // and y = 0.1 + 0.1 * 0.4 = 0.14.
    EXPECT_NEAR(fan.getNode(5)->getPosition().getX(), 0.2 + 0.1 * (0.5 - 0.2), 1e-12);
    EXPECT_NEAR(fan.getNode(5)->getPosition().getY(), 0.1 + 0.1 * (0.5 - 0.1), 1e-12);
    // A null mesh is only expected to return without crashing.
    generator.performCentroidalVoronoiSmoothing(nullptr, BrelmMeshParameters());

    // An empty mesh still reports its first sweep and succeeds.
    BrelmMesh empty;
    EXPECT_FALSE(generator.performQualityOrientedSmoothing(nullptr, BrelmMeshParameters()));
    testing::internal::CaptureStdout();
    // Reporting 1.0 first is followed here by the 70% line still appearing, so the pass's own
    // progress is not swallowed by earlier tenths.
    generator.reportProgress(1.0, "reset");
    BrelmMeshParameters once;
    once.maxIterations = 1;
    // With no nodes and one iteration, the pass still succeeds and prints its first iteration at
    // 70%.
    EXPECT_TRUE(generator.performQualityOrientedSmoothing(&empty, once));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("70% - Quality-oriented smoothing iteration 1"), std::string::npos) << out;
}

} // namespace test_BrelmMeshGeneratorSmoothing_cpp
