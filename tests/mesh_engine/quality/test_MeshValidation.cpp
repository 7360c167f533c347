// BrelmMeshValidationFramework: lifetime and registry, the runner that runs nothing it
// cannot check, the reports (Chinese texts compared byte for byte), the validations and
// the suitability checks.
#include "BrelmMeshValidationFramework.h"
#include "QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace test_MeshValidation_cpp {

namespace {

using quality_test::addElement;
using quality_test::addNode;

// Returns a framework with verbose output off, so the tests that use it print nothing.
BrelmMeshValidationFramework quiet()
{
    BrelmMeshValidationFramework f;
    f.setVerboseOutput(false);
    return f;
}

// Looks for an exact match of the whole warning text.
bool hasWarning(const BrelmMeshValidationResult& r, const std::string& text)
{
    return std::find(r.warnings.begin(), r.warnings.end(), text) != r.warnings.end();
}

// One positive corner tetrahedron, node ids 1..4.
void cornerTetrahedron(BrelmMesh& mesh, std::vector<int> order = {1, 2, 3, 4})
{
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addNode(mesh, 4, 0, 0, 1);
    // The order argument lets a test swap corners. The default 1, 2, 3, 4 spans the unit axes with
    // a triple product of +1, and {1, 3, 2, 4} reverses it.
    addElement(mesh, 1, TETRAHEDRON, order);
}

TEST(MeshValidation, TextsAreUtf8)
{
    // "空网格指针" as bytes.
    const BrelmMeshValidationResult r = quiet().validateMeshTopology(nullptr);
    // Comparing raw bytes keeps the check independent of how the source file is encoded.
    EXPECT_EQ(r.errorMessage, "\xe7\xa9\xba\xe7\xbd\x91\xe6\xa0\xbc\xe6\x8c\x87\xe9\x92\x88");
    EXPECT_FALSE(r.isValid);
}

TEST(MeshValidation, InitializeShutdownAndRegistry)
{
    BrelmMeshValidationFramework f;
    BrelmMeshTestCase mine;
    mine.name = "Mine";
    // A case registered before initialize stays first. Initialize appends the three standard cases
    // after it, for a total of 4.
    f.registerTestCase(mine);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(f.initialize());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "网格验证框架初始化成功\n已注册测试用例数量: 4\n");
    ASSERT_EQ(f.getTestCases().size(), 4u);
    EXPECT_EQ(f.getTestCases()[0].name, "Mine");
    EXPECT_EQ(f.getTestCases()[1].name, "CubeBasicTest");
    EXPECT_EQ(f.getTestCases()[1].description, "基础立方体网格测试");
    EXPECT_EQ(f.getTestCases()[1].tags, (std::vector<std::string>{"basic", "cube", "hex"}));
    EXPECT_EQ(f.getTestCases()[2].name, "SphereQualityTest");
    EXPECT_EQ(f.getTestCases()[2].expectedElementCount, 5000);
    EXPECT_EQ(f.getTestCases()[3].name, "LargeScalePerformanceTest");
    EXPECT_EQ(f.getTestCases()[3].expectedAverageQuality, 0.5);
    testing::internal::CaptureStdout();
    // A second initialize prints nothing and adds no cases.
    EXPECT_TRUE(f.initialize());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(f.getTestCases().size(), 4u);
    testing::internal::CaptureStdout();
    // Shutdown clears every case and leaves the framework uninitialized.
    f.shutdown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "网格验证框架已关闭\n");
    EXPECT_TRUE(f.getTestCases().empty());
    EXPECT_FALSE(f.isInitialized());

    BrelmMeshValidationFramework never;
    never.registerTestCase(mine);
    testing::internal::CaptureStdout();
    // Shutdown on a framework that was never initialized prints nothing and keeps the registered
    // case.
    never.shutdown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(never.getTestCases().size(), 1u);
    never.registerStandardTestCases();
    // Each call appends the three standard cases without checking for duplicates, so 1 + 3 + 3 =
    // 7.
    never.registerStandardTestCases();
    EXPECT_EQ(never.getTestCases().size(), 7u);
}

TEST(MeshValidation, RunnerClaimsNothingItDidNotCheck)
{
    BrelmMeshValidationFramework f;
    testing::internal::CaptureStdout();
    // With no cases, the run returns false and prints a summary of zeros with a 0% rate.
    EXPECT_FALSE(f.runAllTests()) << "nothing ran";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "运行所有测试用例...\n"
                                                      "=== 网格验证测试总结报告 ===\n"
                                                      "总测试数量: 0\n通过测试: 0\n失败测试: 0\n成功率: 0%\n\n");
    EXPECT_EQ(f.getOverallSuccessRate(), 0.0);

    f.setVerboseOutput(false);
    // Initializing while quiet keeps its output out of the capture that follows.
    f.initialize();
    f.setVerboseOutput(true);
    testing::internal::CaptureStdout();
    // The standard cases are listed as not run, so all three counters stay at 0 and the run
    // returns false.
    EXPECT_FALSE(f.runAllTests());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("测试未运行: CubeBasicTest\n"), std::string::npos);
    EXPECT_NE(printed.find("测试未运行: LargeScalePerformanceTest\n"), std::string::npos);
    EXPECT_EQ(f.getTotalTestsRun(), 0);
    EXPECT_EQ(f.getTestsPassed(), 0);
    EXPECT_EQ(f.getTestsFailed(), 0);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(f.runSingleTest("SphereQualityTest"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "测试未运行: SphereQualityTest\n");
    // An unknown name also returns false and runs nothing.
    EXPECT_FALSE(f.runSingleTest("NoSuchTest"));
    EXPECT_EQ(f.getTotalTestsRun(), 0);

    f.setVerboseOutput(false);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(f.testHexGeneratorPerformance(nullptr));
    EXPECT_TRUE(f.testHexGeneratorPerformance(reinterpret_cast<BrelmHybridOctreeHexGenerator*>(&f)));
    f.runAllTests();
    f.shutdown();
    // With verbose output off, none of these calls, including runAllTests and shutdown, writes to
    // stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "quiet while verbose output is off";
}

TEST(MeshValidation, ValidationReport)
{
    BrelmMeshValidationResult r;
    r.isValid = false;
    r.errorMessage = "网格包含低质量元素";
    r.nodeCount = 4;
    r.elementCount = 3;
    r.invalidElementCount = 1;
    r.minQuality = 0.25;
    r.maxQuality = 1.0;
    r.averageQuality = 2.0 / 3.0;
    r.qualityStdDev = 1e-5;
    r.warnings = {"发现 1 个退化元素"};
    r.suggestions = {"建议使用质量优化算法改善网格质量"};
    // Numbers use the stream's default formatting, so 2/3 prints as 0.666667, 1.0 as 1 and 1e-5 as
    // 1e-05.
    EXPECT_EQ(quiet().generateValidationReport(r), "=== 网格验证报告 ===\n"
                                                   "验证状态: 失败\n"
                                                   "错误信息: 网格包含低质量元素\n"
                                                   "节点数量: 4\n"
                                                   "元素数量: 3\n"
                                                   "无效元素: 1\n"
                                                   "质量统计:\n"
                                                   "  最小质量: 0.25\n"
                                                   "  最大质量: 1\n"
                                                   "  平均质量: 0.666667\n"
                                                   "  标准差: 1e-05\n"
                                                   "警告:\n"
                                                   "  - 发现 1 个退化元素\n"
                                                   "建议:\n"
                                                   "  - 建议使用质量优化算法改善网格质量\n");
    BrelmMeshValidationResult empty;
    empty.isValid = true;
    // For a default result marked valid, the error line and the quality, warning and suggestion
    // sections are all omitted.
    EXPECT_EQ(quiet().generateValidationReport(empty),
              "=== 网格验证报告 ===\n验证状态: 通过\n节点数量: 0\n元素数量: 0\n无效元素: 0\n");
}

TEST(MeshValidation, NullMeshEverywhere)
{
    const BrelmMeshValidationFramework f = quiet();
    // All four validations reject a null mesh with the same message.
    for (const BrelmMeshValidationResult& r :
         {f.validateMeshTopology(nullptr), f.validateMeshGeometry(nullptr), f.validateElementQuality(nullptr, 0.1),
          f.validateMeshComprehensive(nullptr)}) {
        EXPECT_FALSE(r.isValid);
        EXPECT_EQ(r.errorMessage, "空网格指针");
    }
    std::string report = "old";
    // The report string is overwritten, so its old text does not survive.
    EXPECT_FALSE(f.validateForCFD(nullptr, report));
    EXPECT_EQ(report, "空网格指针");
    EXPECT_FALSE(f.validateForFEA(nullptr, report));
    EXPECT_FALSE(f.validateForRendering(nullptr, report));
    EXPECT_EQ(report, "空网格指针");
}

TEST(MeshValidation, NodesWithoutElements)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    const BrelmMeshValidationFramework f = quiet();
    // A lone node with no elements passes the topology check.
    EXPECT_TRUE(f.validateMeshTopology(&mesh).isValid);
    const BrelmMeshValidationResult g = f.validateMeshGeometry(&mesh);
    // Geometry fails here with only the edge-length warning. The comprehensive message then
    // carries just the quality part, prefixed with its label and ended by "; ".
    EXPECT_FALSE(g.isValid);
    EXPECT_EQ(g.warnings, std::vector<std::string>{"网格边长存在极值"});
    const BrelmMeshValidationResult q = f.validateElementQuality(&mesh, 0.1);
    EXPECT_EQ(q.errorMessage, "网格不包含有效元素");
    EXPECT_EQ(f.validateMeshComprehensive(&mesh).errorMessage, "质量: 网格不包含有效元素; ");
}

TEST(MeshValidation, OneTriangleMeasures)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addElement(mesh, 1, TRIANGLE, {1, 2, 3});
    const BrelmMeshValidationFramework f = quiet();
    const BrelmMeshValidationResult g = f.validateMeshGeometry(&mesh);
    EXPECT_TRUE(g.isValid);
    // The edges 1, 1 and sqrt(2) give a minimum of 1, a maximum of 1.41421 and an average of (2 +
    // 1.41421) / 3 = 1.13807. The aspect figure is shortest over longest, 1/sqrt(2).
    EXPECT_DOUBLE_EQ(g.minEdgeLength, 1.0);
    EXPECT_NEAR(g.maxEdgeLength, 1.41421, 1e-5);
    EXPECT_NEAR(g.averageEdgeLength, 1.13807, 1e-5);
    EXPECT_NEAR(g.minAspectRatio, 0.707107, 1e-6);
    const BrelmMeshValidationResult t = f.validateMeshTopology(&mesh);
    // Boundary edges used by one face count as manifold, so all three edges do.
    EXPECT_EQ(t.manifoldEdgeCount, 3);
    EXPECT_EQ(t.nonManifoldCount, 0);
    EXPECT_EQ(t.nodeCount, 3);
    // The comprehensive result carries the topology and geometry figures too.
    const BrelmMeshValidationResult c = f.validateMeshComprehensive(&mesh);
    EXPECT_TRUE(c.isValid);
    EXPECT_EQ(c.manifoldEdgeCount, 3);
    EXPECT_NEAR(c.averageEdgeLength, 1.13807, 1e-5);
    EXPECT_NEAR(c.minAspectRatio, 0.707107, 1e-6);
}

TEST(MeshValidation, Manifoldness)
{
    BrelmMeshValidationFramework f = quiet();
    BrelmMesh two;
    for (int id = 1; id <= 5; ++id)
        addNode(two, id, id % 2, id / 2, id == 5 ? 1 : 0);
    addElement(two, 1, TRIANGLE, {1, 2, 3});
    addElement(two, 2, TRIANGLE, {2, 4, 3});
    // The triangles share edge 2–3, giving 6 − 1 = 5 distinct edges.
    EXPECT_EQ(f.validateMeshTopology(&two).manifoldEdgeCount, 5);
    addElement(two, 3, TRIANGLE, {2, 3, 5});
    // A third triangle on edge 2–3 makes one non-manifold adjacency. The result stays valid with
    // two warnings.
    const BrelmMeshValidationResult three = f.validateMeshTopology(&two);
    EXPECT_TRUE(three.isValid);
    EXPECT_EQ(three.nonManifoldCount, 1);
    EXPECT_EQ(three.warnings, (std::vector<std::string>{"存在 1 个非流形邻接", "网格包含非流形边"}));
    // Allowing non-manifold meshes drops the second warning and keeps the count warning.
    f.setAllowNonManifold(true);
    const BrelmMeshValidationResult allowed = f.validateMeshTopology(&two);
    EXPECT_EQ(allowed.warnings, std::vector<std::string>{"存在 1 个非流形邻接"});

    BrelmMesh tets;
    for (int id = 1; id <= 6; ++id)
        addNode(tets, id, id, id * id, id * id * id);
    addElement(tets, 1, TETRAHEDRON, {1, 2, 3, 4});
    addElement(tets, 2, TETRAHEDRON, {3, 2, 1, 5});
    EXPECT_EQ(f.validateMeshTopology(&tets).nonManifoldCount, 0);
    addElement(tets, 3, TETRAHEDRON, {1, 3, 2, 6});
    // A third tetrahedron on face 1-2-3 makes that face shared by three elements, and it is
    // counted once.
    EXPECT_EQ(f.validateMeshTopology(&tets).nonManifoldCount, 1);
}

TEST(MeshValidation, ReversedTetrahedronIsCaught)
{
    BrelmMeshValidationFramework f = quiet();
    BrelmMesh good;
    cornerTetrahedron(good);
    EXPECT_TRUE(f.validateMeshGeometry(&good).isValid);
    EXPECT_TRUE(f.validateMeshTopology(&good).warnings.empty());

    BrelmMesh reversed;
    cornerTetrahedron(reversed, {1, 3, 2, 4});
    // Swapping corners 2 and 3 makes the volume negative.
    const BrelmMeshValidationResult t = f.validateMeshTopology(&reversed);
    EXPECT_TRUE(t.isValid) << "an orientation finding is a warning of the topology check";
    EXPECT_EQ(t.warnings, (std::vector<std::string>{"元素 1 方向反转", "网格元素定向不一致"}));
    const BrelmMeshValidationResult g = f.validateMeshGeometry(&reversed);
    EXPECT_FALSE(g.isValid);
    EXPECT_EQ(g.errorMessage, "网格包含负体积元素");
    EXPECT_FALSE(f.validateMeshComprehensive(&reversed).isValid);
}

TEST(MeshValidation, MissingNodeIsCaught)
{
    BrelmMeshValidationFramework f = quiet();
    BrelmMesh mesh;
    cornerTetrahedron(mesh);
    // Element 2 names node 99, which does not exist.
    addElement(mesh, 2, TETRAHEDRON, {1, 2, 3, 99});
    const BrelmMeshValidationResult t = f.validateMeshTopology(&mesh);
    EXPECT_FALSE(t.isValid);
    EXPECT_EQ(t.errorMessage, "网格连接性验证失败");
    const BrelmMeshValidationResult g = f.validateMeshGeometry(&mesh);
    EXPECT_EQ(g.errorMessage, "网格包含负体积元素");
    // The invalid-node warning for element 2 appears twice in the geometry result.
    EXPECT_EQ(std::count(g.warnings.begin(), g.warnings.end(), "元素 2 引用无效节点"), 2);
    const BrelmMeshValidationResult q = f.validateElementQuality(&mesh, 0.1);
    EXPECT_EQ(q.errorMessage, "网格包含无效节点引用的元素");
    EXPECT_EQ(q.suggestions, std::vector<std::string>{"检查拓扑数据或重新构建网格节点索引"});
    EXPECT_EQ(q.invalidElementCount, 1);
    // The comprehensive message joins the failing parts in the order topology, geometry, quality.
    EXPECT_EQ(f.validateMeshComprehensive(&mesh).errorMessage,
              "拓扑: 网格连接性验证失败; 几何: 网格包含负体积元素; 质量: 网格包含无效节点引用的元素; ");
}

TEST(MeshValidation, ShapesAndAspectRatios)
{
    BrelmMeshValidationFramework f = quiet();
    BrelmMesh flat;
    addNode(flat, 1, 0, 0, 0);
    addNode(flat, 2, 1, 0, 0);
    addNode(flat, 3, 0, 1, 0);
    addNode(flat, 4, 1, 1, 0);
    // All four corners lie in z = 0, so the tetrahedron has zero volume.
    addElement(flat, 1, TETRAHEDRON, {1, 2, 3, 4});
    const BrelmMeshValidationResult g = f.validateMeshGeometry(&flat);
    EXPECT_TRUE(hasWarning(g, "发现 1 个退化元素"));
    EXPECT_TRUE(hasWarning(g, "网格包含退化元素"));

    BrelmMesh hexes;
    for (int id = 0; id < 8; ++id)
        addNode(hexes, id + 1, id & 1, (id >> 1) & 1, (id >> 2) & 1);
    // The nodes sit at the corners of the unit cube. The order walks the bottom face, then the top
    // face above it.
    addElement(hexes, 1, HEXAHEDRON, {1, 2, 4, 3, 5, 6, 8, 7});
    const BrelmMeshValidationResult h = f.validateMeshGeometry(&hexes);
    EXPECT_FALSE(h.isValid);
    EXPECT_EQ(h.warnings, (std::vector<std::string>{"网格边长存在极值", "网格长宽比超出推荐范围"}));

    // The worst element's longest over shortest edge decides: 2000 fails, 500 passes.
    for (const auto& c : {std::make_pair(2000.0, false), std::make_pair(500.0, true)}) {
        BrelmMesh thin;
        addNode(thin, 1, 0, 0, 0);
        addNode(thin, 2, c.first, 0, 0);
        addNode(thin, 3, 0, 1, 0);
        addElement(thin, 1, TRIANGLE, {1, 2, 3});
        const BrelmMeshValidationResult r = f.validateMeshGeometry(&thin);
        EXPECT_EQ(r.isValid, c.second) << c.first;
        // The reciprocal of minAspectRatio is the longest edge, hypot(L, 1), over the shortest, 1.
        // For L = 2000 that is about 2000.00025.
        EXPECT_NEAR(1.0 / r.minAspectRatio, std::hypot(c.first, 1.0), 1e-6);
    }
}

TEST(MeshValidation, ElementQualityStatistics)
{
    BrelmMeshValidationFramework f = quiet();
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0.5, std::sqrt(0.75), 0);
    addNode(mesh, 4, 4, 0, 0);
    addElement(mesh, 1, TRIANGLE, {1, 2, 3}); // 1
    // For element 2, the shortest edge of 1 over the longest of 4 gives 0.25.
    addElement(mesh, 2, TRIANGLE, {1, 4, 3}); // 0.25
    addElement(mesh, 3, PRISM, {1, 2, 3, 4, 1, 2}); // 0: no measure for prisms
    const BrelmMeshValidationResult q = f.validateElementQuality(&mesh, 0.3);
    EXPECT_FALSE(q.isValid);
    EXPECT_EQ(q.errorMessage, "网格包含低质量元素");
    // With threshold 0.3, element 2 (0.25) and the prism (0) fall below it.
    EXPECT_EQ(q.invalidElementCount, 2);
    EXPECT_EQ(q.elementCount, 3);
    // This validation does not fill in the node count.
    EXPECT_EQ(q.nodeCount, 0);
    EXPECT_NEAR(q.minQuality, 0.0, 1e-12);
    EXPECT_NEAR(q.maxQuality, 1.0, 1e-12);
}

// A mesh of good tetrahedra plus one naming a missing node.
void goodGridWithBrokenElement(BrelmMesh& mesh)
{
    quality_test::buildJitteredGrid(mesh, 2, 1.0, 0.0, 1);
    // Node 12345 does not exist, so only this element breaks the otherwise good grid.
    addElement(mesh, 999, TETRAHEDRON, {1, 2, 4, 12345});
}

TEST(MeshValidation, SuitabilityNeedsAValidMesh)
{
    BrelmMeshValidationFramework f = quiet();
    // A threshold of 0 keeps the base quality check from failing on its own.
    f.setQualityThreshold(0.0);
    BrelmMesh grid;
    quality_test::buildJitteredGrid(grid, 2, 1.0, 0.0, 1);
    std::string report;
    // Kuhn tetrahedra: edge ratio 1 / sqrt(3), worst aspect sqrt(3).
    EXPECT_FALSE(f.validateForCFD(&grid, report));
    EXPECT_EQ(report, "=== CFD适用性验证报告 ===\n"
                      "基础验证: 通过\n"
                      "⚠️ 警告: 平均元素质量 0.57735 低于CFD推荐值 0.7\n"
                      "CFD适用性: 需要优化\n");
    EXPECT_FALSE(f.validateForFEA(&grid, report));
    EXPECT_EQ(report, "=== FEA适用性验证报告 ===\n"
                      "基础验证: 通过\n"
                      "⚠️ 警告: 平均元素质量 0.57735 低于FEA推荐值 0.6\n"
                      "FEA适用性: 需要优化\n");
    EXPECT_TRUE(f.validateForRendering(&grid, report));
    EXPECT_EQ(report, "=== 渲染适用性验证报告 ===\n拓扑验证: 通过\n渲染适用性: 适用\n");

    BrelmMesh broken;
    goodGridWithBrokenElement(broken);
    // The broken element makes the base validation fail.
    EXPECT_FALSE(f.validateForCFD(&broken, report));
    EXPECT_NE(report.find("基础验证: 失败\n"), std::string::npos);
    EXPECT_FALSE(f.validateForFEA(&broken, report));
    // Rendering checks only topology, which the missing node already breaks.
    EXPECT_FALSE(f.validateForRendering(&broken, report));
    EXPECT_EQ(report, "=== 渲染适用性验证报告 ===\n拓扑验证: 失败\n❌ 拓扑错误将影响渲染效果\n渲染适用性: 需要修复\n");
}

TEST(MeshValidation, CfdAspectLineAndFeaRatioLine)
{
    BrelmMeshValidationFramework f = quiet();
    f.setQualityThreshold(0.0);
    BrelmMesh thin;
    addNode(thin, 1, 0, 0, 0);
    addNode(thin, 2, 200, 0, 0);
    addNode(thin, 3, 0, 1, 0);
    addElement(thin, 1, TRIANGLE, {1, 2, 3});
    std::string report;
    EXPECT_FALSE(f.validateForCFD(&thin, report));
    // The edges are 1, 200 and hypot(200, 1) = 200.0025. The ratio printed with six significant
    // digits is 200.002, above the CFD limit of 100.
    EXPECT_NE(report.find("⚠️ 警告: 最大长宽比 200.002 超过CFD推荐值 100\n"), std::string::npos) << report;

    BrelmMesh ten;
    for (int i = 0; i < 10; ++i) {
        addNode(ten, 3 * i + 1, 10.0 * i, 0, 0);
        addNode(ten, 3 * i + 2, 10.0 * i + 1, 0, 0);
        // Only the first triangle is flat. Its apex at height 0.1 gives a shortest-to-longest edge
        // ratio of about 0.51, while the nine equilateral triangles score 1.
        addNode(ten, 3 * i + 3, 10.0 * i + 0.5, i == 0 ? 0.1 : std::sqrt(0.75), 0);
        addElement(ten, i + 1, TRIANGLE, {3 * i + 1, 3 * i + 2, 3 * i + 3});
    }
    f.setQualityThreshold(0.6);
    EXPECT_FALSE(f.validateForFEA(&ten, report));
    // One low-quality element out of ten is 10%, above the FEA limit of 5%.
    EXPECT_NE(report.find("⚠️ 警告: 低质量元素比例 10% 超过FEA推荐值 5%\n"), std::string::npos) << report;
}

} // namespace

} // namespace test_MeshValidation_cpp
