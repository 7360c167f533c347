/*
 * Checks the statistics, validation and listing routines of the octree tetrahedraliser and the
 * text of its quality report, through the OctreeProbe from the shared test support. A directly
 * decomposed unit cell gives a reference mesh. Hand-built meshes with a pyramid, missing node ids,
 * a triangle and a five-node tetrahedron show how each routine counts, skips or rejects unusual
 * elements. Reports are split by linesOf and compared line by line, and the recommendation lines
 * are driven across their thresholds.
 */
#include "OctreeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_BrelmOctreeStatistics_cpp {

using namespace octree_test;

namespace {

// The lines of a text, split at line ends; a final line end adds no empty line.
std::vector<std::string> linesOf(const std::string& text)
{
    // Trace: "a\nb\n" gives "a" (end 1), then "b" (end 3), then start 4 equals the size and the
    // loop stops. For "a\nb" the last find returns npos, so end - start wraps, substr takes the
    // rest, "b", and the break ends the loop. Empty text gives no lines.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

TEST(BrelmOctreeStatistics, MeshStatistics)
{
    OctreeProbe probe;
    std::unique_ptr<OctreeNode> leaf(cell(BrelmBoundingBox(0, 0, 0, 1, 1, 1), 0));
    BrelmMesh mesh;
    BrelmOctreeTetrahedralParameters p = BrelmOctreeTetrahedralizor::getDefaultParameters(DIRECT);
    // Direct decomposition of one unit cell gives 6 tetrahedra over its 8 welded corners, the mesh
    // the statistics below describe.
    ASSERT_TRUE(probe.processDirectDecomposition(leaf.get(), &mesh, p));
    BrelmOctreeTetrahedralResult r;
    // processedCubes is preset to show that the statistics pass leaves it alone.
    r.processedCubes = 7;
    probe.calculateMeshStatistics(&mesh, r);
    EXPECT_EQ(r.totalTetrahedra, 6);
    EXPECT_EQ(r.totalVertices, 8);
    EXPECT_EQ(r.lowQualityElements, 0);
    // The expected average is about 0.6809, and a lowQualityElements count of 0 shows that none of
    // the six falls below the low-quality bound.
    EXPECT_NEAR(r.averageElementQuality, 0.45 + 0.4 / std::sqrt(3.0), 1e-12);
    EXPECT_EQ(r.processedCubes, 7);

    // A pyramid and a tetrahedron naming a missing node: the latter counts in the divisor.
    BrelmMesh mixed;
    std::vector<int> ids;
    for (const BrelmPoint3D& q : {BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(1, 1, 0),
                                  BrelmPoint3D(0, 1, 0), BrelmPoint3D(0.5, 0.5, 1)})
        ids.push_back(mixed.addNode(new BrelmMeshNode(q)));
    mixed.addElement(new BrelmMeshElement(PYRAMID, ids));
    BrelmOctreeTetrahedralResult onlyPyramid;
    probe.calculateMeshStatistics(&mixed, onlyPyramid);
    // A pyramid is counted on its own and not as a tetrahedron, and with no tetrahedra the average
    // is 0.0.
    EXPECT_EQ(onlyPyramid.pyramidElements, 1);
    EXPECT_EQ(onlyPyramid.totalTetrahedra, 0);
    EXPECT_EQ(onlyPyramid.averageElementQuality, 0.0);
    mixed.addElement(new BrelmMeshElement(TETRAHEDRON, {ids[0], ids[1], ids[3], ids[4]}));
    mixed.addElement(new BrelmMeshElement(TETRAHEDRON, {ids[0], ids[1], ids[3], 424242}));
    BrelmOctreeTetrahedralResult both;
    probe.calculateMeshStatistics(&mixed, both);
    // Both tetrahedra count, but the one naming the missing node 424242 adds nothing to the
    // quality sum, so the average is the valid one's quality halved. The pyramid stays out of the
    // divisor.
    EXPECT_EQ(both.totalTetrahedra, 2);
    BrelmOctreeTetDecomposer d;
    EXPECT_NEAR(both.averageElementQuality,
                d.evaluateTetrahedronQuality(BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0),
                                             BrelmPoint3D(0.5, 0.5, 1)) /
                    2.0,
                1e-12);
    BrelmOctreeTetrahedralResult untouched;
    untouched.totalVertices = 3;
    // A null mesh returns without touching the result.
    probe.calculateMeshStatistics(nullptr, untouched);
    EXPECT_EQ(untouched.totalVertices, 3);
}

TEST(BrelmOctreeStatistics, ValidationAndPlainLists)
{
    OctreeProbe probe;
    // A null mesh is invalid and an empty mesh is valid.
    EXPECT_FALSE(probe.validateTetrahedralMesh(nullptr));
    BrelmMesh mesh;
    EXPECT_TRUE(probe.validateTetrahedralMesh(&mesh));
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(mesh.addNode(new BrelmMeshNode(BrelmPoint3D(i, i * i, i * i * i))));
    mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {ids[0], ids[1], ids[2], ids[3]}));
    // A triangle naming a missing node does not fail validation, and only the tetrahedron appears
    // in the tetrahedron list.
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {ids[0], ids[1], 777777}));
    EXPECT_TRUE(probe.validateTetrahedralMesh(&mesh));
    EXPECT_EQ(probe.getMeshTetrahedra(&mesh), (std::vector<std::array<int, 4>>{{ids[0], ids[1], ids[2], ids[3]}}));
    // All five nodes come back in order, so index 3 holds (3, 9, 27).
    const std::vector<BrelmPoint3D> points = probe.getMeshPoints(&mesh);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_TRUE(points[3].isEqual(BrelmPoint3D(3, 9, 27), 1e-12));

    BrelmMesh five = BrelmMesh();
    for (int i = 0; i < 5; ++i)
        five.addNode(new BrelmMeshNode(BrelmPoint3D(i, 0, 0)));
    std::vector<int> fiveIds;
    for (const BrelmMeshNode* n : five.getNodes())
        fiveIds.push_back(n->getId());
    // A tetrahedron element given five node ids fails validation and is left out of the
    // tetrahedron list.
    five.addElement(new BrelmMeshElement(TETRAHEDRON, fiveIds));
    EXPECT_FALSE(probe.validateTetrahedralMesh(&five));
    EXPECT_TRUE(probe.getMeshTetrahedra(&five).empty());

    // A tetrahedron naming a missing node does fail validation.
    mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {ids[0], ids[1], ids[2], 777777}));
    EXPECT_FALSE(probe.validateTetrahedralMesh(&mesh));
    EXPECT_TRUE(probe.getMeshPoints(nullptr).empty());
    EXPECT_TRUE(probe.getMeshTetrahedra(nullptr).empty());
}

TEST(BrelmOctreeStatistics, QualityReportOfADefaultResult)
{
    OctreeProbe probe;
    const std::vector<std::string> expected = {
        "=== Octree Tetrahedral Mesh Quality Report ===",
        "Status: FAILED",
        "Message: ",
        "",
        "=== Mesh Statistics ===",
        "Total Tetrahedra: 0",
        "Total Vertices: 0",
        "Added Vertices: 0",
        "Processed Cubes: 0",
        "",
        "=== Quality Metrics ===",
        "Average Element Quality: 0.00",
        "Min Dihedral Angle: 180.00°",
        "Max Dihedral Angle: 0.00°",
        "Min Aspect Ratio: 1000.00",
        "Max Aspect Ratio: 1.00",
        "Low Quality Elements: 0",
        "Removed Sliver Elements: 0",
        "",
        "=== Performance Statistics ===",
        "Total Processing Time: 0.00 ms",
        "Decomposition Time: 0.00 ms",
        "Quality Optimization Time: 0.00 ms",
        "Memory Usage: 0.00 MB",
        "",
        "=== Recommendations ===",
    };
    // A default result prints its initial field values to two decimals: a minimum dihedral angle
    // of 180, a maximum of 0, a minimum aspect of 1000 and a maximum of 1. It ends with an empty
    // recommendations section.
    const std::string text = probe.generateQualityReport(BrelmOctreeTetrahedralResult());
    EXPECT_EQ(linesOf(text), expected);
    // linesOf drops the final line end, so that line end is checked separately.
    EXPECT_EQ(text.back(), '\n');

    BrelmOctreeTetrahedralResult r;
    r.success = true;
    r.message = "done";
    r.totalTetrahedra = 10;
    r.lowQualityElements = 2;
    // 0.68125 is printed at two decimals as 0.68.
    r.averageElementQuality = 0.68125;
    r.totalProcessingTime = 12.0;
    r.decompositionQuality.minDihedralAngle = 9.99;
    r.decompositionQuality.maxAspectRatio = 5.01;
    const std::vector<std::string> lines = linesOf(probe.generateQualityReport(r));
    // Three recommendation lines follow: 9.99 is under 10 degrees, 5.01 is over aspect 5, and 2
    // low elements out of 10 is more than a tenth.
    ASSERT_EQ(lines.size(), expected.size() + 3);
    EXPECT_EQ(lines[1], "Status: SUCCESS");
    EXPECT_EQ(lines[2], "Message: done");
    EXPECT_EQ(lines[11], "Average Element Quality: 0.68");
    EXPECT_EQ(lines[20], "Total Processing Time: 12.00 ms");
    EXPECT_EQ(lines[26], "- Consider using TetGen optimization for better angle quality");
    EXPECT_EQ(lines[27], "- High aspect ratio elements detected, consider mesh refinement");
    EXPECT_EQ(lines[28], "- Many low quality elements, consider different decomposition method");

    // At the bounds: 10.0 degrees, aspect 5.0 and exactly a tenth of low elements give none.
    r.decompositionQuality.minDihedralAngle = 10.0;
    r.decompositionQuality.maxAspectRatio = 5.0;
    r.lowQualityElements = 1;
    EXPECT_EQ(linesOf(probe.generateQualityReport(r)).size(), expected.size());
}

} // namespace test_BrelmOctreeStatistics_cpp
