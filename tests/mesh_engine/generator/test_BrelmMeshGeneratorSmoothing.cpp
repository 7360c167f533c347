#include "BrelmMeshGenerator.h"
#include "BrelmMeshRepair.h"

#include "../quality/QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using quality_test::addElement;
using quality_test::addNode;

namespace {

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
    EXPECT_FALSE(generator.applyLaplacianSmoothing(nullptr, 3));
    EXPECT_FALSE(generator.applyLaplacianSmoothing(&empty, 3));

    BrelmMesh mesh;
    buildFan(mesh, 0.2, 0.15);
    const auto before = positions(mesh);
    EXPECT_FALSE(generator.applyLaplacianSmoothing(&mesh, 0));
    EXPECT_FALSE(mesh.smoothMesh(0));
    BrelmMeshRepair repair;
    EXPECT_FALSE(repair.smoothMesh(&mesh, 0, 0.5));
    EXPECT_FALSE(repair.smoothMesh(nullptr, 2, 0.5));
    EXPECT_FALSE(repair.reduceNoise(&mesh, 0.0));
    EXPECT_FALSE(repair.reduceNoise(nullptr, 1.0));
    EXPECT_EQ(positions(mesh), before);
}

TEST(BrelmMeshGeneratorSmoothing, MovesAnOffCentreNodeTowardsBetterShapes)
{
    BrelmMesh mesh;
    buildFan(mesh, 0.2, 0.15);
    const double before = mesh.getStatistics(ASPECT_RATIO).averageQuality;
    EXPECT_TRUE(mesh.smoothMesh(5));
    const BrelmPoint3D p = mesh.getNode(5)->getPosition();
    EXPECT_GT(p.getX(), 0.2);
    EXPECT_GT(p.getY(), 0.15);
    EXPECT_GT(mesh.getStatistics(ASPECT_RATIO).averageQuality, before);
    for (int id = 1; id <= 4; ++id)
        EXPECT_TRUE(mesh.getNode(id)->getPosition().getZ() == 0.0);

    BrelmMesh other;
    buildFan(other, 0.2, 0.15);
    BrelmMeshRepair repair;
    EXPECT_TRUE(repair.reduceNoise(&other, 0.5));
    EXPECT_GT(other.getNode(5)->getPosition().getX(), 0.2);
}

TEST(BrelmMeshGeneratorSmoothing, PinnedNodesStay)
{
    // Marked 2, 128 or 256: the node keeps its place.
    for (std::uint64_t mark : {2u, 128u, 256u}) {
        BrelmMesh mesh;
        buildFan(mesh, 0.2, 0.15);
        mesh.getNode(5)->setMarks(mark);
        BrelmMeshGenerator generator;
        EXPECT_FALSE(generator.applyLaplacianSmoothing(&mesh, 3)) << mark;
        EXPECT_EQ(mesh.getNode(5)->getPosition().getX(), 0.2) << mark;
    }
    // Only two neighbours: a node in the middle of a strip of two triangles.
    BrelmMesh strip;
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
        generator.m_parallelSmoothing = true;
        generator.m_smoothingThreadCount = workers;
        ASSERT_GE(mesh.getNodeCount(), 64);
        EXPECT_TRUE(generator.laplacianSmoothing(&mesh, 4));
        for (const BrelmMeshElement* e : mesh.getElements())
            ASSERT_GT(quality_test::signedJacobian(mesh, *e), 0.0);
        results.push_back(positions(mesh));
    }
    EXPECT_EQ(results[0], results[1]);
}

TEST(BrelmMeshGeneratorSmoothing, EntrySwitchesParallelSmoothingOff)
{
    BrelmMesh mesh;
    buildFan(mesh, 0.2, 0.15);
    BrelmMeshGenerator generator;
    generator.m_parallelSmoothing = true;
    generator.m_smoothingThreadCount = 8;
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
    generator.reportProgress(0.0, "start");
    generator.reportProgress(0.05, "ignored");
    generator.reportProgress(0.0, "again");
    BrelmMeshGenerator other;
    other.reportProgress(0.1, "faces");
    generator.reportProgress(0.1, "faces again");
    generator.reportProgress(1.5, "out of range");
    generator.reportProgress(1.0, "done");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[BrelmMeshGenerator] 0% - start\n[BrelmMeshGenerator] 10% - faces\n"
                   "[BrelmMeshGenerator] 100% - done\n");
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
    BrelmMeshGenerator copy = generator;
    copy.cancel();
    EXPECT_TRUE(copy.m_cancelRequested);
    EXPECT_FALSE(generator.m_cancelRequested);
}
