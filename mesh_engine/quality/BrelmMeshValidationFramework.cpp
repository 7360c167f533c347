// BrelmMeshValidationFramework: settings and lifetime, the test registry and its runner,
// the text reports and the CFD, FEA and rendering suitability checks.
#include "BrelmMeshValidationFramework.h"

#include "BrelmMesh.h"

#include <iostream>
#include <sstream>
#include <stdexcept>

const double BrelmMeshValidationFramework::DEFAULT_QUALITY_THRESHOLD = 0.1;
const double BrelmMeshValidationFramework::DEFAULT_PERFORMANCE_THRESHOLD = 1000.0;
const double BrelmMeshValidationFramework::DEFAULT_GEOMETRY_TOLERANCE = 1e-10;
const double BrelmMeshValidationFramework::DEFAULT_QUALITY_TOLERANCE = 1e-6;

namespace {

// Uses the classic locale, so numbers are written the same way whatever the global locale is; the
// stream is returned by move.
std::ostringstream classicStream()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

// Title, base line and the two quality limits of a simulation suitability report; whether
// the mesh is fit so far (a mesh failing the base validation is not, whatever its figures).
bool simulationReportStart(std::ostringstream& out, const BrelmMeshValidationResult& r, const char* kind,
                           double minimumLimit, double averageLimit)
{
    // Starts from the base validity, so a mesh that failed it stays unsuitable. Each quality
    // figure below its limit adds a warning line and marks the mesh unsuitable; with the CFD
    // limits 0.5 and 0.7, a minQuality of 0.4 warns once.
    bool suitable = r.isValid;
    out << "=== " << kind << "适用性验证报告 ===\n";
    out << "基础验证: " << (r.isValid ? "通过" : "失败") << '\n';
    if (r.minQuality < minimumLimit) {
        out << "⚠️ 警告: 最低元素质量 " << r.minQuality << " 低于" << kind << "推荐值 " << minimumLimit << '\n';
        suitable = false;
    }
    if (r.averageQuality < averageLimit) {
        out << "⚠️ 警告: 平均元素质量 " << r.averageQuality << " 低于" << kind << "推荐值 " << averageLimit << '\n';
        suitable = false;
    }
    return suitable;
}

// Appends the verdict line and returns the whole report text.
std::string simulationReportEnd(std::ostringstream& out, const char* kind, bool suitable)
{
    out << kind << "适用性: " << (suitable ? "适用" : "需要优化") << '\n';
    return out.str();
}

} // namespace

BrelmMeshValidationFramework::BrelmMeshValidationFramework() = default;
BrelmMeshValidationFramework::BrelmMeshValidationFramework(const BrelmMeshValidationFramework& other) = default;
BrelmMeshValidationFramework&
BrelmMeshValidationFramework::operator=(const BrelmMeshValidationFramework& other) = default;

// Shutting down on destruction clears the registry if the framework was initialized.
BrelmMeshValidationFramework::~BrelmMeshValidationFramework() { shutdown(); }

// Writes only when verbose output is on.
void BrelmMeshValidationFramework::print(const std::string& line) const
{
    if (m_verboseOutput)
        std::cout << line << '\n' << std::flush;
}

// A repeated call after success does nothing. If registration throws, the flag stays false and the
// message is printed, but cases added before the throw remain in m_testCases.
bool BrelmMeshValidationFramework::initialize()
{
    if (m_initialized)
        return true;
    try {
        registerStandardTestCases();
        m_initialized = true;
        print("网格验证框架初始化成功");
        print("已注册测试用例数量: " + std::to_string(m_testCases.size()));
        return true;
    } catch (const std::exception& e) {
        print(std::string("网格验证框架初始化失败: ") + e.what());
        return false;
    }
}

void BrelmMeshValidationFramework::shutdown()
{
    if (!m_initialized)
        return;
    // Clearing lets a later initialize register the standard cases again without doubling them.
    m_testCases.clear();
    m_initialized = false;
    print("网格验证框架已关闭");
}

// Registry and runner ---------------------------------------------------------------------

void BrelmMeshValidationFramework::registerTestCase(const BrelmMeshTestCase& testCase)
{
    // Appends the case as is. Names are not checked for repeats, and runSingleTest acts on the
    // first match.
    m_testCases.push_back(testCase);
}

void BrelmMeshValidationFramework::registerStandardTestCases()
{
    // Every standard case gets the same time limit of 10.0.
    const auto make = [](const char* name, const char* description, std::vector<std::string> tags, int nodes,
                         int elements, double minQuality, double averageQuality) {
        BrelmMeshTestCase c;
        c.name = name;
        c.description = description;
        c.tags = std::move(tags);
        c.expectedNodeCount = nodes;
        c.expectedElementCount = elements;
        c.expectedMinQuality = minQuality;
        c.expectedAverageQuality = averageQuality;
        c.timeLimit = 10.0;
        return c;
    };
    // 27 nodes and 8 elements match a cube split into 2 × 2 × 2 hexahedra, which has 3 × 3 × 3
    // corner points.
    registerTestCase(make("CubeBasicTest", "基础立方体网格测试", {"basic", "cube", "hex"}, 27, 8, 0.8, 0.9));
    registerTestCase(make("SphereQualityTest", "球体网格质量测试", {"quality", "sphere", "tet"}, 1000, 5000, 0.3, 0.6));
    registerTestCase(make("LargeScalePerformanceTest", "大规模网格性能测试", {"performance", "large", "benchmark"},
                          100000, 500000, 0.1, 0.5));
}

bool BrelmMeshValidationFramework::runAllTests()
{
    print("运行所有测试用例...");
    // Counters reset on every call. Nothing in the loop increments them, so m_totalTestsRun stays
    // 0 and the call returns false.
    m_totalTestsRun = 0;
    m_testsPassed = 0;
    m_testsFailed = 0;
    // A case names the mesh it expects but carries none, so there is nothing to run it on:
    // it is reported as not run and counted neither passed nor failed.
    for (const BrelmMeshTestCase& testCase : m_testCases)
        print("测试未运行: " + testCase.name);
    if (m_verboseOutput)
        std::cout << generateTestSummaryReport() << '\n' << std::flush;
    return m_totalTestsRun > 0 && m_testsFailed == 0;
}

// Returns false whether or not the name is found; only a found name prints a line.
bool BrelmMeshValidationFramework::runSingleTest(const std::string& testName)
{
    for (const BrelmMeshTestCase& testCase : m_testCases) {
        if (testCase.name == testName) {
            print("测试未运行: " + testName);
            return false;
        }
    }
    return false;
}

double BrelmMeshValidationFramework::getOverallSuccessRate() const
{
    // Guards the division, so a run of no tests gives 0 rather than 0/0. With 3 passed out of 4,
    // the rate is 0.75, shown as 75 in the summary.
    if (m_totalTestsRun == 0)
        return 0.0;
    return static_cast<double>(m_testsPassed) / static_cast<double>(m_totalTestsRun);
}

bool BrelmMeshValidationFramework::testHexGeneratorPerformance(BrelmHybridOctreeHexGenerator* generator)
{
    // Only a null generator gives false.
    if (!generator)
        return false;
    print("六面体生成器性能测试: 占位符实现");
    return true;
}

// Reports ---------------------------------------------------------------------------------

std::string BrelmMeshValidationFramework::generateTestSummaryReport() const
{
    std::ostringstream out = classicStream();
    out << "=== 网格验证测试总结报告 ===\n";
    out << "总测试数量: " << m_totalTestsRun << '\n';
    out << "通过测试: " << m_testsPassed << '\n';
    out << "失败测试: " << m_testsFailed << '\n';
    out << "成功率: " << getOverallSuccessRate() * 100.0 << "%\n";
    return out.str();
}

std::string BrelmMeshValidationFramework::generateValidationReport(const BrelmMeshValidationResult& result) const
{
    std::ostringstream out = classicStream();
    out << "=== 网格验证报告 ===\n";
    out << "验证状态: " << (result.isValid ? "通过" : "失败") << '\n';
    if (!result.errorMessage.empty())
        out << "错误信息: " << result.errorMessage << '\n';
    out << "节点数量: " << result.nodeCount << '\n';
    out << "元素数量: " << result.elementCount << '\n';
    out << "无效元素: " << result.invalidElementCount << '\n';
    // Quality figures are printed only when there are elements to measure.
    if (result.elementCount > 0) {
        out << "质量统计:\n";
        out << "  最小质量: " << result.minQuality << '\n';
        out << "  最大质量: " << result.maxQuality << '\n';
        out << "  平均质量: " << result.averageQuality << '\n';
        out << "  标准差: " << result.qualityStdDev << '\n';
    }
    if (!result.warnings.empty()) {
        out << "警告:\n";
        for (const std::string& warning : result.warnings)
            out << "  - " << warning << '\n';
    }
    if (!result.suggestions.empty()) {
        out << "建议:\n";
        for (const std::string& suggestion : result.suggestions)
            out << "  - " << suggestion << '\n';
    }
    return out.str();
}

// Suitability -----------------------------------------------------------------------------

bool BrelmMeshValidationFramework::validateForCFD(const BrelmMesh* mesh, std::string& report) const
{
    if (!mesh) {
        report = "空网格指针";
        return false;
    }
    // Full validation feeds the CFD quality limits: 0.5 for the minimum and 0.7 for the average,
    // both stricter than FEA's.
    const BrelmMeshValidationResult r = validateMeshComprehensive(mesh);
    std::ostringstream out = classicStream();
    bool suitable = simulationReportStart(out, r, "CFD", 0.5, 0.7);
    // The worst element's longest over shortest edge.
    const double worstAspect = 1.0 / r.minAspectRatio;
    if (worstAspect > 100.0) {
        out << "⚠️ 警告: 最大长宽比 " << worstAspect << " 超过CFD推荐值 100\n";
        suitable = false;
    }
    report = simulationReportEnd(out, "CFD", suitable);
    return suitable;
}

bool BrelmMeshValidationFramework::validateForFEA(const BrelmMesh* mesh, std::string& report) const
{
    if (!mesh) {
        report = "空网格指针";
        return false;
    }
    const BrelmMeshValidationResult r = validateMeshComprehensive(mesh);
    std::ostringstream out = classicStream();
    bool suitable = simulationReportStart(out, r, "FEA", 0.3, 0.6);
    // The low-quality share is invalid elements over all elements. Comparing by multiplication
    // means an empty mesh (0 > 0 is false) never reaches the division. For example, 60 invalid out
    // of 1000 exceeds 50 and reports 6%.
    if (static_cast<double>(r.invalidElementCount) > static_cast<double>(r.elementCount) * 0.05) {
        out << "⚠️ 警告: 低质量元素比例 "
            << static_cast<double>(r.invalidElementCount) / static_cast<double>(r.elementCount) * 100.0
            << "% 超过FEA推荐值 5%\n";
        suitable = false;
    }
    report = simulationReportEnd(out, "FEA", suitable);
    return suitable;
}

bool BrelmMeshValidationFramework::validateForRendering(const BrelmMesh* mesh, std::string& report) const
{
    if (!mesh) {
        report = "空网格指针";
        return false;
    }
    // Rendering suitability uses topology validation only, with no quality limits.
    const BrelmMeshValidationResult r = validateMeshTopology(mesh);
    std::ostringstream out = classicStream();
    out << "=== 渲染适用性验证报告 ===\n";
    out << "拓扑验证: " << (r.isValid ? "通过" : "失败") << '\n';
    if (!r.isValid)
        out << "❌ 拓扑错误将影响渲染效果\n";
    // Non-manifold edges add a warning but do not change the verdict, which follows r.isValid
    // alone.
    if (r.nonManifoldCount > 0)
        out << "⚠️ 警告: 包含 " << r.nonManifoldCount << " 条非流形边，可能影响渲染\n";
    out << "渲染适用性: " << (r.isValid ? "适用" : "需要修复") << '\n';
    report = out.str();
    return r.isValid;
}
