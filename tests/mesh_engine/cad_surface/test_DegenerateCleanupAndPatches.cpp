// Degenerate cleanup, local quality repair and the triangle patch analyses.
#include "DegenerateCleanup.h"
#include "RemeshTestMeshes.h"
#include "TrianglePatchAnalysis.h"

namespace test_DegenerateCleanupAndPatches_cpp {

using namespace remesh_test;
using namespace brelm;

namespace {

// Collects the ids of the mesh's non-null nodes in node-list order, so tests can compare which
// nodes survive a cleanup.
std::vector<int> nodeIds(const BrelmMesh& mesh)
{
    std::vector<int> ids;
    for (const BrelmMeshNode* n : mesh.getNodes())
        if (n)
            ids.push_back(n->getId());
    return ids;
}

} // namespace

TEST(DegenerateCleanup, CleanMeshKeepsIsolatedNodesAndCountsZero)
{
    // Node 4 at (5, 5, 5) belongs to no element; with nothing removed, it is expected to stay.
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
    int removed = -1;
    EXPECT_TRUE(cleanupDegenerateTriangles(mesh.get(), 1e-12, &removed));
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(nodeIds(*mesh), (std::vector<int>{1, 2, 3, 4}));
    // A null mesh makes the cleanup return false.
    EXPECT_FALSE(cleanupDegenerateTriangles(nullptr, 1e-12, &removed));
}

TEST(DegenerateCleanup, RemovesZeroAreaAndMissingNodeTrianglesWithTheirNodes)
{
    // Triangle 2 has two coincident nodes, triangle 3 names a node the mesh lacks; a quad
    // and a four-node type-0 element stay.
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 0, 0}, {3, 3, 0}, {9, 9, 9}},
                         {{0, 1, 2}, {1, 3, 4}});
    // Element 3 references node 99, which the mesh lacks. It is expected to go along with triangle
    // 2, whose nodes 4 and 5 both sit at (2, 0, 0).
    auto* missing = new BrelmMeshElement(TRIANGLE, {1, 2, 99});
    missing->setId(3);
    mesh->addElement(missing);
    // The quad and the four-node triangle are not degenerate triangles and are expected to remain,
    // the latter with its CAD tag and attribute.
    auto* quad = new BrelmMeshElement(QUADRILATERAL, {1, 2, 6, 3});
    quad->setId(4);
    mesh->addElement(quad);
    auto* four = new BrelmMeshElement(TRIANGLE, {1, 2, 6, 3});
    four->setId(5);
    four->setCadTag(7);
    four->setAttribute("k", "v");
    mesh->addElement(four);
    // Node 6 gets a mark and a CAD tag so the test can check that the cleanup clears marks but
    // keeps the tag.
    mesh->getNode(6)->setMark(1, true);
    mesh->getNode(6)->setCadTag(4);

    int removed = 0;
    ASSERT_TRUE(cleanupDegenerateTriangles(mesh.get(), 1e-12, &removed));
    EXPECT_EQ(removed, 2);
    // Nodes 4 and 5 of the removed triangle go. Unlike the clean mesh above, node 7 at (9, 9, 9),
    // which no element uses, goes too; nodes 1, 2, 3 and 6 remain.
    EXPECT_EQ(nodeIds(*mesh), (std::vector<int>{1, 2, 3, 6}));
    ASSERT_EQ(mesh->getElementCount(), 3);
    // Surviving elements keep their order: element 1 first, then the quad, then the four-node
    // element.
    EXPECT_EQ(mesh->getElements()[0]->getId(), 1);
    EXPECT_EQ(mesh->getElements()[1]->getType(), QUADRILATERAL);
    EXPECT_EQ(mesh->getElements()[2]->getCadTag(), 7);
    EXPECT_EQ(mesh->getElements()[2]->getAttributes().at("k"), "v");
    EXPECT_EQ(mesh->getNode(6)->getCadTag(), 4);
    EXPECT_EQ(mesh->getNode(6)->getMarks(), 0u);
}

TEST(DegenerateCleanup, AreaEqualToToleranceIsRemoved)
{
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    int removed = 0;
    // The right triangle's area, 1 * 1 / 2 = 0.5, equals the tolerance and is removed, so the
    // tolerance itself counts as degenerate.
    ASSERT_TRUE(cleanupDegenerateTriangles(mesh.get(), 0.5, &removed));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(mesh->getElementCount(), 0);
}

TEST(DegenerateCleanup, MinimumQualityIsOneWithoutTriangles)
{
    // With no triangles, whether from a null mesh or a quad-only mesh, the minimum quality is 1.
    EXPECT_EQ(computeMinimumTriangleQuality(nullptr, 0), 1.0);
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {});
    auto* quad = new BrelmMeshElement(QUADRILATERAL, {1, 2, 3, 4});
    mesh->addElement(quad);
    EXPECT_EQ(computeMinimumTriangleQuality(mesh.get(), 0), 1.0);
    auto right = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The right isosceles triangle is expected to score 1 / sqrt(2), about 0.707.
    EXPECT_NEAR(computeMinimumTriangleQuality(right.get(), 0), 1.0 / std::sqrt(2.0), 1e-12);
    // A null element gives quality 0.
    EXPECT_EQ(computeTriangleQuality(right.get(), nullptr, 0), 0.0);
}

TEST(LocalQualityRepair, MovesInteriorNodeHalfwayToNeighbourMean)
{
    // Node 3 sits above the segment of its two neighbours and is the only free node.
    auto mesh = makeMesh({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
    // Nodes 1 and 2 are fixed on the boundary, so only node 3 may move.
    mesh->getNode(1)->setOnBoundary(true);
    mesh->getNode(2)->setOnBoundary(true);
    ASSERT_TRUE(repairLocalTriangleQuality(mesh.get(), 0.99, 0, 1));
    const BrelmPoint3D p = mesh->getNode(3)->getPosition();
    // Node 3's neighbours average to (1, 0); halfway from (1, 1) gives (1, 0.5).
    EXPECT_DOUBLE_EQ(p.getX(), 1.0);
    EXPECT_DOUBLE_EQ(p.getY(), 0.5);
}

TEST(LocalQualityRepair, NothingMovesForZeroThresholdPassesOrBoundaryNodes)
{
    auto mesh = makeMesh({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
    // A zero threshold or zero passes leaves the mesh unchanged.
    EXPECT_TRUE(repairLocalTriangleQuality(mesh.get(), 0.0, 0, 2));
    EXPECT_TRUE(repairLocalTriangleQuality(mesh.get(), 0.9, 0, 0));
    for (BrelmMeshNode* n : mesh->getNodes())
        n->setOnBoundary(true);
    EXPECT_TRUE(repairLocalTriangleQuality(mesh.get(), 0.99, 0, 2));
    // With every node on the boundary, none moves, so node 3 stays at y = 1.
    EXPECT_DOUBLE_EQ(mesh->getNode(3)->getPosition().getY(), 1.0);
    // The same low-quality triangle still yields all three of its nodes as the region, and none
    // when the threshold is 0.
    EXPECT_EQ(collectLowQualityRegionNodes(mesh.get(), 0.99, 0).size(), 3u);
    EXPECT_TRUE(collectLowQualityRegionNodes(mesh.get(), 0.0, 0).empty());
}

TEST(TrianglePatches, FlatSquareIsOnePatchWithOneLoop)
{
    // One grid cell split into two triangles gives one coplanar patch of both and a boundary loop
    // of its four corners.
    auto mesh = gridSquare(1, 1, 1, 1);
    std::vector<std::vector<int>> patches, loops;
    ASSERT_TRUE(extractCoplanarPatches(mesh.get(), patches, 1e-9));
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].size(), 2u);
    ASSERT_TRUE(extractBoundaryLoops(mesh.get(), loops));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
    EXPECT_FALSE(hasIrregularSurfaceTopology(mesh.get()));
}

TEST(TrianglePatches, BoxHasSixPatchesNoLoopAndRegularTopology)
{
    auto mesh = boxSurface();
    std::vector<std::vector<int>> patches, loops;
    ASSERT_TRUE(extractCoplanarPatches(mesh.get(), patches, 1e-9));
    ASSERT_EQ(patches.size(), 6u);
    for (const auto& p : patches)
        EXPECT_EQ(p.size(), 2u);
    // The closed box has no boundary edge, so loop extraction returns false.
    EXPECT_FALSE(extractBoundaryLoops(mesh.get(), loops));
    EXPECT_FALSE(hasIrregularSurfaceTopology(mesh.get()));
}

TEST(TrianglePatches, SquareWithHoleHasTwoLoopsOfOppositeSense)
{
    auto mesh = squareWithHole();
    std::vector<std::vector<int>> patches, loops;
    ASSERT_TRUE(extractCoplanarPatches(mesh.get(), patches, 1e-9));
    EXPECT_EQ(patches.size(), 1u);
    ASSERT_TRUE(extractBoundaryLoops(mesh.get(), loops));
    ASSERT_EQ(loops.size(), 2u);
    // The shoelace sum gives twice the signed area in the xy plane. Only its sign is used:
    // opposite signs mean the outer loop and the hole loop run in opposite senses.
    const auto signedArea = [&](const std::vector<int>& loop) {
        double s = 0.0;
        for (size_t i = 0; i < loop.size(); ++i) {
            const BrelmPoint3D a = mesh->getNode(loop[i])->getPosition();
            const BrelmPoint3D b = mesh->getNode(loop[(i + 1) % loop.size()])->getPosition();
            s += a.getX() * b.getY() - a.getY() * b.getX();
        }
        return s;
    };
    EXPECT_LT(signedArea(loops[0]) * signedArea(loops[1]), 0.0);
}

TEST(TrianglePatches, TablesOfSmallCases)
{
    struct Case {
        const char* name;
        Points points;
        Faces faces;
        bool patchesOk;
        size_t patchCount;
        bool loopsOk;
        bool irregular;
    };
    // Each row gives points, triangles by point index, the expected patch result and count, the
    // loop result and the irregular flag. Two triangles meeting only at a vertex, or three on one
    // edge, count as irregular with no loops; a collinear triangle makes patch extraction fail.
    const std::vector<Case> cases = {
        {"vertex-sharing pair", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
         {{0, 1, 2}, {0, 3, 4}}, true, 2, false, true},
        {"opposite orientation", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 3, 2}}, true, 1,
         true, false},
        {"fold at 90 degrees", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}}, true, 2, true,
         false},
        {"collinear triangle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 3}, {0, 1, 2}}, false, 0,
         true, false},
        {"edge shared by three", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
         {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, true, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = makeMesh(c.points, c.faces);
        std::vector<std::vector<int>> patches, loops;
        EXPECT_EQ(extractCoplanarPatches(mesh.get(), patches, 1e-9), c.patchesOk);
        // The patch count is checked only when extraction succeeds.
        if (c.patchesOk)
            EXPECT_EQ(patches.size(), c.patchCount);
        EXPECT_EQ(extractBoundaryLoops(mesh.get(), loops), c.loopsOk);
        EXPECT_EQ(hasIrregularSurfaceTopology(mesh.get()), c.irregular);
    }
}

TEST(TrianglePatches, MeanEdgeLengthOfThreeFourFiveTriangle)
{
    auto mesh = makeMesh({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, {{0, 1, 2}});
    // Edge lengths 3, 4 and 5 average to 4; a null mesh gives 0.
    EXPECT_DOUBLE_EQ(computeMeanTriangleEdgeLength(mesh.get()), 4.0);
    EXPECT_EQ(computeMeanTriangleEdgeLength(nullptr), 0.0);
    TrianglePlane plane;
    ASSERT_TRUE(computeTrianglePlane(mesh.get(), mesh->getElements()[0], 1e-12, plane));
    // The counterclockwise triangle in the z = 0 plane has normal +z and offset 0, since the plane
    // passes through the origin.
    EXPECT_DOUBLE_EQ(plane.normal[2], 1.0);
    EXPECT_DOUBLE_EQ(plane.offset, 0.0);
}

} // namespace test_DegenerateCleanupAndPatches_cpp
