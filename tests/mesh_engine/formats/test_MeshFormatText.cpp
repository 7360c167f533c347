// Text helpers shared by the mesh formats, exact number text, and independence from the
// process locale.
#include "BrelmMeshFormatText.h"

#include "BrelmAbaqusInpIO.h"
#include "BrelmMesheditIO.h"
#include "BrelmMesheditSolIO.h"
#include "BrelmPLYFormat.h"
#include "BrelmVtkLegacyIO.h"
#include "FormatTestMeshes.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <locale>
#include <random>
#include <sstream>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>

namespace test_MeshFormatText_cpp {
#endif

using ovra_test::ReadFile;

TEST(MeshFormatText, TrimUpperAndKeywordLines)
{
    // Trimming removes space, \t, \v, \f, \r and \n at both ends. Upper-casing changes ASCII
    // letters only, so the UTF-8 bytes of "ä" pass through unchanged.
    EXPECT_EQ(brelm_format::trimCopy(" \t\v\f\r\n a b \r\n"), "a b");
    EXPECT_EQ(brelm_format::trimCopy(" \t\r\n"), "");
    EXPECT_EQ(brelm_format::toUpperCopy("point_data äb"), "POINT_DATA äB");

    std::string rest = "untouched";
    // The keyword must be followed by whitespace or the end of the line, and matching is
    // case-sensitive. On success, rest holds the trimmed remainder; on failure, rest is left
    // untouched.
    EXPECT_TRUE(brelm_format::matchKeywordLine("Dimension", "Dimension", rest));
    EXPECT_EQ(rest, "");
    EXPECT_TRUE(brelm_format::matchKeywordLine("Dimension \t 3 ", "Dimension", rest));
    EXPECT_EQ(rest, "3");
    rest = "untouched";
    EXPECT_FALSE(brelm_format::matchKeywordLine("Dimension3", "Dimension", rest));
    EXPECT_FALSE(brelm_format::matchKeywordLine("dimension 3", "Dimension", rest));
    EXPECT_EQ(rest, "untouched");

    // readDataLine skips blank lines and lines whose first non-blank character is '#', trims each
    // line it returns, including a trailing \r, and returns false at end of input.
    std::istringstream in("\n   \n# comment\n  # indented comment\r\n  data line \r\nnext\n");
    std::string line;
    ASSERT_TRUE(brelm_format::readDataLine(in, line));
    EXPECT_EQ(line, "data line");
    ASSERT_TRUE(brelm_format::readDataLine(in, line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(brelm_format::readDataLine(in, line));
}

TEST(MeshFormatText, IntegerConversions)
{
    struct Case { const char* text; brelm_format::StoiResult result; int value; };
    // stoiLike accepts leading whitespace and a sign and ignores trailing text. The minimum int is
    // written as -2147483647 - 1 because the literal 2147483648 does not fit in int. Empty text
    // and a lone sign are Invalid.
    const Case cases[] = {
        {"  42 words", brelm_format::StoiResult::Ok, 42},
        {"+7", brelm_format::StoiResult::Ok, 7},
        {"-2147483648", brelm_format::StoiResult::Ok, -2147483647 - 1},
        {"2147483648", brelm_format::StoiResult::OutOfRange, 0},
        {"99999999999999999999999", brelm_format::StoiResult::OutOfRange, 0},
        {"x1", brelm_format::StoiResult::Invalid, 0},
        {"", brelm_format::StoiResult::Invalid, 0},
        {"-", brelm_format::StoiResult::Invalid, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(brelm_format::stoiLike(c.text, value), c.result) << c.text;
        // The value is compared only for Ok results.
        if (c.result == brelm_format::StoiResult::Ok)
            EXPECT_EQ(value, c.value) << c.text;
    }
    int value = 0;
    // parseWholeInt needs the whole trimmed text to be one integer, so a trailing comment or a
    // decimal point fails.
    EXPECT_TRUE(brelm_format::parseWholeInt(" -12 ", value));
    EXPECT_EQ(value, -12);
    EXPECT_FALSE(brelm_format::parseWholeInt("12 # c", value));
    EXPECT_FALSE(brelm_format::parseWholeInt("1.0", value));

    std::string_view text = " 12abc";
    // On success, scanInt advances the view past the digits it consumed; on failure, the view
    // keeps its position.
    ASSERT_TRUE(brelm_format::scanInt(text, value));
    EXPECT_EQ(value, 12);
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(brelm_format::scanInt(text, value));
    EXPECT_EQ(text, "abc");
}

TEST(MeshFormatText, DoublesReadBackExactly)
{
    // formatDouble picks the shorter form. 10 prints as "10" and 1234567 stays fixed, while 1e17
    // becomes "1e+17".
    EXPECT_EQ(brelm_format::formatDouble(10.0), "10");
    EXPECT_EQ(brelm_format::formatDouble(0.1), "0.1");
    EXPECT_EQ(brelm_format::formatDouble(1e17), "1e+17");
    EXPECT_EQ(brelm_format::formatDouble(1234567.0), "1234567");
    // The fixed seed keeps the 20,000 random bit patterns the same on every run, so a failure can
    // be reproduced.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof(value));
        // Only NaN compares unequal to itself, and NaN could not pass the bitwise check below, so
        // it is skipped.
        if (value != value)
            continue;
        double back = 0;
        ASSERT_TRUE(brelm_format::parseWholeDouble(brelm_format::formatDouble(value), back));
        // Comparing bytes instead of using == also tells -0.0 from 0.0.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof(double)), 0) << brelm_format::formatDouble(value);
    }
}

namespace {

// A locale whose numbers use a decimal comma and digit grouping, as some desktop settings do.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// std::locale::global returns the locale it replaces. The destructor puts that locale back, even
// when an ASSERT leaves the test early, so later tests see the original global locale.
class GlobalLocaleGuard {
public:
    explicit GlobalLocaleGuard(const std::locale& locale) : m_previous(std::locale::global(locale)) {}
    ~GlobalLocaleGuard() { std::locale::global(m_previous); }

private:
    std::locale m_previous;
};

} // namespace

TEST(MeshFormatText, FilesDoNotDependOnTheLocale)
{
    // The locale takes ownership of the facet created with new and deletes it when the last copy
    // goes away.
    GlobalLocaleGuard guard(std::locale(std::locale::classic(), new CommaDecimal));
    BrelmMesh mesh;
    format_test::buildMixedMesh(mesh);

    ASSERT_TRUE(BrelmVtkLegacyIO::writeMesh("m.vtk", mesh, BrelmVtkLegacyIOOptions(), nullptr));
    ASSERT_TRUE(BrelmMesheditIO::writeMesh("m.mesh", mesh, BrelmMesheditIOOptions(), nullptr));
    ASSERT_TRUE(BrelmAbaqusInpIO::writeMesh("m.inp", mesh, BrelmAbaqusInpIOOptions(), nullptr));
    for (const char* path : {"m.vtk", "m.mesh", "m.inp"}) {
        const std::string text = ReadFile(path);
        // Every writer must emit this coordinate with a period and no grouping, whatever the
        // global locale says.
        EXPECT_NE(text.find("123456789.125"), std::string::npos) << path;
    }
    BrelmMesh vtk, medit, inp;
    ASSERT_TRUE(BrelmVtkLegacyIO::readMesh("m.vtk", vtk, nullptr));
    ASSERT_TRUE(BrelmMesheditIO::readMesh("m.mesh", medit, nullptr));
    ASSERT_TRUE(BrelmAbaqusInpIO::readMesh("m.inp", inp, nullptr));
    format_test::expectSameGeometry(mesh, vtk);
    format_test::expectSameGeometry(mesh, inp);
    EXPECT_EQ(medit.getNodes()[2]->getPosition().getX(), mesh.getNodes()[2]->getPosition().getX());

    BrelmMesheditSolData sol;
    sol.values = {{0.5}, {1234.25}};
    ASSERT_TRUE(BrelmMesheditSolIO::writeSol("m.sol", sol, nullptr));
    // Each scalar is written on its own line, with a period as the decimal separator.
    EXPECT_NE(ReadFile("m.sol").find("\n0.5\n1234.25\n"), std::string::npos);
    BrelmMesheditSolData solBack;
    ASSERT_TRUE(BrelmMesheditSolIO::readSol("m.sol", solBack, nullptr));
    EXPECT_EQ(solBack.values, sol.values);

    BrelmPLYFormat ply;
    ASSERT_TRUE(ply.writePLY("m.ply", {BrelmPoint3D(0.5, 1234.25, -1)}, {}, {{0, 0, 0}}, PLY_ASCII));
    // In the ASCII output, the vertex line is followed by the face line "3 0 0 0", a count of 3
    // and then the indices.
    EXPECT_NE(ReadFile("m.ply").find("\n0.5 1234.25 -1\n3 0 0 0\n"), std::string::npos);
    std::vector<BrelmPoint3D> points;
    std::vector<BrelmVector3D> normals;
    std::vector<std::vector<std::int32_t>> faces;
    ASSERT_TRUE(ply.readPLY("m.ply", points, normals, faces));
    EXPECT_EQ(points[0].getY(), 1234.25);
}

#if defined(__linux__)
namespace {

// Bytes of address space the process uses now.
std::size_t addressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Runs `call` with only `headroom` more bytes of address space available.
bool withAddressSpaceHeadroom(std::size_t headroom, const std::function<bool()>& call)
{
    rlimit previous {};
    getrlimit(RLIMIT_AS, &previous);
    rlimit tight = previous;
    const rlim_t wanted = static_cast<rlim_t>(addressSpaceInUse() + headroom);
    if (tight.rlim_cur == RLIM_INFINITY || tight.rlim_cur > wanted)
        tight.rlim_cur = wanted;
    setrlimit(RLIMIT_AS, &tight);
    const bool result = call();
    setrlimit(RLIMIT_AS, &previous);
    return result;
}

} // namespace

// A file whose content needs more memory than there is: the reader reports it instead of
// letting the allocation failure escape. (Address space limits and the address sanitizer's
// shadow memory do not mix, so a sanitizer build skips this.)
TEST(MeshFormatText, AllocationFailureBecomesAMessage)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not work under the address sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "address space limits do not work under the address sanitizer";
#endif
#endif
    // A 400,000-node file in each of three formats.
    const int count = 400000;
    std::string vtk = "# vtk DataFile Version 3.0\nbig\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS "
        + std::to_string(count) + " float\n";
    std::string medit = "MeshVersionFormatted 1\nDimension 3\nVertices\n" + std::to_string(count) + "\n";
    std::string inp = "*NODE\n";
    for (int i = 0; i < count; ++i) {
        vtk += "0 0 0\n";
        medit += "0 0 0 0\n";
        // The INP node ids run from 1 to count.
        inp += std::to_string(i + 1) + ",0,0,0\n";
    }
    // Zero cells and zero triangles keep each file complete while the node table dominates memory.
    vtk += "CELLS 0 0\nCELL_TYPES 0\n";
    medit += "Triangles\n0\nEnd\n";
    ASSERT_TRUE(ovra_test::WriteFile("big.vtk", vtk));
    ASSERT_TRUE(ovra_test::WriteFile("big.mesh", medit));
    ASSERT_TRUE(ovra_test::WriteFile("big.inp", inp));
    // Well below what 400,000 nodes take (about 120 bytes each with their tables).
    const std::size_t headroom = std::size_t(16) << 20;

    BrelmMesh mesh;
    BrelmVtkLegacyIOReport vtkReport;
    EXPECT_FALSE(withAddressSpaceHeadroom(headroom, [&] { return BrelmVtkLegacyIO::readMesh("big.vtk", mesh, &vtkReport); }));
    EXPECT_EQ(vtkReport.message, "内存不足，无法读取 VTK 文件");
    // Clearing the nodes gives the next reader an empty mesh.
    mesh.clearNodes();

    BrelmMesheditIOReport meditReport;
    EXPECT_FALSE(withAddressSpaceHeadroom(headroom, [&] { return BrelmMesheditIO::readMesh("big.mesh", mesh, &meditReport); }));
    EXPECT_EQ(meditReport.message, "内存不足，无法读取 .mesh 文件");
    mesh.clearNodes();

    BrelmAbaqusInpIOReport inpReport;
    EXPECT_FALSE(withAddressSpaceHeadroom(headroom, [&] { return BrelmAbaqusInpIO::readMesh("big.inp", mesh, &inpReport); }));
    EXPECT_EQ(inpReport.message, "内存不足，无法读取 INP 文件");

    // With memory to spare, the same files read.
    BrelmMesh fine;
    // Once the limit is restored, the same VTK file reads completely with all 400,000 nodes.
    EXPECT_TRUE(BrelmVtkLegacyIO::readMesh("big.vtk", fine, nullptr));
    EXPECT_EQ(fine.getNodes().size(), static_cast<std::size_t>(count));
}
#endif

} // namespace test_MeshFormatText_cpp
