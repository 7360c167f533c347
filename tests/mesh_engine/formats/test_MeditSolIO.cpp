// Medit solution files: validation, reading, exact writing, and the error texts.
#include "BrelmMesheditSolIO.h"

#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace test_MeditSolIO_cpp {

using ovra_test::ReadFile;
using ovra_test::WriteFile;

namespace {

// Writes the text to the fixed path "in.sol" and reads it back with readSol, so every case
// overwrites the same file. A failed write marks the test failed, but the read still runs on
// whatever the file then holds.
bool readText(const std::string& text, BrelmMesheditSolData& data, BrelmMesheditSolIOReport* report)
{
    EXPECT_TRUE(WriteFile("in.sol", text));
    return BrelmMesheditSolIO::readSol("in.sol", data, report);
}

} // namespace

TEST(MeditSol, ValidateAndValueCount)
{
    BrelmMesheditSolData data;
    // A default object yields one value per vertex. That is the scalar case, and it is what
    // WriteFailures relies on when it gives each vertex a single real.
    EXPECT_EQ(data.valueCountPerVertex(), 1);
    data.solutionType = 3;
    // Type 3 at the default dimension gives 6 values, and at dimension 2 gives 3. Both counts
    // match d(d+1)/2: 3·4/2 = 6 and 2·3/2 = 3.
    EXPECT_EQ(data.valueCountPerVertex(), 6);
    data.dimension = 2;
    EXPECT_EQ(data.valueCountPerVertex(), 3);
    // Here d(d+1)/2 is 100000·100001/2 = 5,000,050,000, which is above the 32-bit int maximum of
    // 2,147,483,647. Only the sign of the result is checked.
    data.dimension = 100000; // no overflow for any 32-bit dimension
    EXPECT_GT(data.valueCountPerVertex(), 0);

    // An empty message marks a valid row. The fourth row fails because type 3 at dimension 2 needs
    // three reals per vertex, and its second vertex has only two.
    struct Case { int version, dimension, type; std::vector<std::vector<double>> values; const char* message; };
    const Case cases[] = {
        {3, 3, 1, {}, "MeshVersionFormatted 仅支持 1 或 2"},
        {1, 4, 1, {}, "Dimension 仅支持 2 或 3"},
        {2, 3, 2, {}, "SolAtVertices 仅支持 type=1 或 type=3"},
        {1, 2, 3, {{1, 2, 3}, {1, 2}}, "顶点值维度与 SolAtVertices type/dimension 不一致"},
        {1, 2, 3, {{1, 2, 3}}, ""},
    };
    for (const Case& c : cases) {
        BrelmMesheditSolData d;
        d.meshVersion = c.version;
        d.dimension = c.dimension;
        d.solutionType = c.type;
        d.values = c.values;
        std::string error;
        // Each row is validated twice: once with an error string, whose text must match exactly,
        // and once with nullptr, which must give the same verdict.
        EXPECT_EQ(d.validate(&error), std::string(c.message).empty()) << c.message;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(d.validate(nullptr), std::string(c.message).empty());
    }
}

TEST(MeditSol, WriteIsExactAndReadsBack)
{
    BrelmMesheditSolData data;
    data.meshVersion = 2;
    data.dimension = 3;
    data.solutionType = 3;
    // The values 0.1, 1/3 and 1e-300 have no short exact decimal form. The exact comparison after
    // reading back therefore requires text that round-trips bit for bit.
    data.values = {{0.1, 1234567.0, 1.0 / 3.0, 1e-300, -2, 10}, {1, 2, 3, 4, 5, 6}};
    BrelmMesheditSolIOReport report;
    ASSERT_TRUE(BrelmMesheditSolIO::writeSol("t.sol", data, &report)) << report.message;
    EXPECT_EQ(report.vertexCount, 2);
    EXPECT_EQ(report.solutionType, 3);
    // The expected layout has one line per vertex, with blank lines between sections. In "1 3",
    // the 1 is the prefix the reader insists on (see the "prefix" case), and 3 is the type.
    EXPECT_EQ(ReadFile("t.sol"),
              "MeshVersionFormatted 2\n\nDimension 3\n\nSolAtVertices\n2\n1 3\n\n"
              "0.1 1234567 0.3333333333333333 1e-300 -2 10\n1 2 3 4 5 6\n\nEnd\n");
    // The sniffer must accept the writer's own output.
    EXPECT_TRUE(BrelmMesheditSolIO::isLikelyMesheditSolFile("t.sol"));

    BrelmMesheditSolData back;
    ASSERT_TRUE(BrelmMesheditSolIO::readSol("t.sol", back, &report)) << report.message;
    EXPECT_EQ(back.meshVersion, 2);
    EXPECT_EQ(back.solutionType, 3);
    EXPECT_EQ(back.values, data.values);
    EXPECT_EQ(report.dimension, 3);
}

TEST(MeditSol, ReaderGrammar)
{
    BrelmMesheditSolData data;
    BrelmMesheditSolIOReport report;
    // Keyword glued to its value, values on the next line, comments, and trailing words after
    // the reals of a vertex line.
    ASSERT_TRUE(readText("# head\nMeshVersionFormatted\n1\nDimension2\nSolAtVertices\n2\n1 3\n"
                         "1 2 3 # comment\n\n4 5 6\nEnd\nignored\n", data, &report)) << report.message;
    // "Dimension2" is read as dimension 2, so type 3 needs 3 reals per line, which matches "1 2 3"
    // and "4 5 6". The trailing comment, the blank line and the text after End are all ignored.
    EXPECT_EQ(data.dimension, 2);
    EXPECT_EQ(data.values.size(), 2u);
    EXPECT_EQ(report.vertexCount, 2);

    // The same data object is reused here, yet the vertex values end up empty. A read replaces
    // earlier contents rather than appending to them.
    ASSERT_TRUE(readText("MeshVersionFormatted 1\nDimension 3\nSolAtVertices\n0\n1 1\nEnd\n", data, &report));
    EXPECT_TRUE(data.values.empty());
}

TEST(MeditSol, MalformedFilesTable)
{
    struct Case { const char* name; std::string text; std::string message; };
    const std::string head = "MeshVersionFormatted 1\nDimension 3\n";
    // An empty file and a file without End give the same missing-section message. A count line
    // must be a whole integer, so a trailing comment is rejected there, unlike on vertex lines. A
    // count of 2,000,000,000 followed by one real is reported as early end of data. Dimension
    // 60000 with type 3 needs 60000·60001/2 = 1,800,030,000 reals per line, so a single real is a
    // count mismatch.
    const Case cases[] = {
        {"empty", "", ".sol 文件缺少必要 section"},
        {"no end", head + "SolAtVertices\n1\n1 1\n0.5\n", ".sol 文件缺少必要 section"},
        {"version", "MeshVersionFormatted one\n", "MeshVersionFormatted 数值无效"},
        {"dimension", "Dimension 3 x\n", "Dimension 数值无效"},
        {"no count", head + "SolAtVertices\n", "SolAtVertices 缺少顶点数量"},
        {"count comment", head + "SolAtVertices\n1 # one\n", "SolAtVertices 顶点数量无效"},
        {"negative count", head + "SolAtVertices\n-1\n", "SolAtVertices 顶点数量无效"},
        {"no type", head + "SolAtVertices\n1\n", "SolAtVertices 缺少 type 定义行"},
        {"three ints", head + "SolAtVertices\n1\n1 1 1\n", "SolAtVertices type 定义行格式错误"},
        {"prefix", head + "SolAtVertices\n1\n2 1\n", "SolAtVertices 第二字段前缀必须为 1"},
        {"vector type", head + "SolAtVertices\n1\n1 2\n", "当前 .sol 仅支持 type=1 或 type=3"},
        {"short data", head + "SolAtVertices\n2\n1 1\n0.5\n", "SolAtVertices 数据提前结束"},
        {"huge count", head + "SolAtVertices\n2000000000\n1 1\n0.5\nEnd\n", "SolAtVertices 数据提前结束"},
        {"value count", head + "SolAtVertices\n1\n1 3\n1 2 3\nEnd\n", "SolAtVertices 单行实数个数与 type/dimension 不一致"},
        {"huge dimension", "MeshVersionFormatted 1\nDimension 60000\nSolAtVertices\n1\n1 3\n1\nEnd\n",
         "SolAtVertices 单行实数个数与 type/dimension 不一致"},
        {"unknown", head + "Solutions\n", "无法识别的 .sol section: Solutions"},
        {"version 3", "MeshVersionFormatted 3\nDimension 3\nSolAtVertices\n0\n1 1\nEnd\n", "MeshVersionFormatted 仅支持 1 或 2"},
        {"late dimension", "MeshVersionFormatted 1\nSolAtVertices\n1\n1 3\n1 2 3 4 5 6\nDimension 2\nEnd\n",
         "顶点值维度与 SolAtVertices type/dimension 不一致"},
        {"late dimension short", "MeshVersionFormatted 1\nSolAtVertices\n1\n1 3\n1 2 3\nDimension 2\nEnd\n",
         "SolAtVertices 单行实数个数与 type/dimension 不一致"},
    };
    // In "late dimension", vertex lines are checked against the dimension known so far, which is
    // the default 3, needing 6 reals. The final validation then uses dimension 2, needing 3, and
    // fails with the validate message. In "late dimension short", the line of 3 reals is already
    // rejected while reading, because the dimension is still 3 at that point.
    for (const Case& c : cases) {
        BrelmMesheditSolData data;
        BrelmMesheditSolIOReport report;
        EXPECT_FALSE(readText(c.text, data, &report)) << c.name;
        EXPECT_EQ(report.message, c.message) << c.name;
    }
    BrelmMesheditSolData data;
    BrelmMesheditSolIOReport report;
    EXPECT_FALSE(BrelmMesheditSolIO::readSol("missing.sol", data, &report));
    EXPECT_EQ(report.message, "无法打开 .sol 文件: missing.sol");
    // A directory path fails with the same open message as a file that does not exist.
    EXPECT_FALSE(BrelmMesheditSolIO::readSol(".", data, &report));
    EXPECT_EQ(report.message, "无法打开 .sol 文件: .");
}

TEST(MeditSol, WriteFailures)
{
    BrelmMesheditSolData data;
    // One scalar per vertex is valid for a default object.
    data.values = {{1.5}};
    BrelmMesheditSolIOReport report;
    BrelmMesheditSolData bad = data;
    bad.values = {{1, 2}};
    EXPECT_FALSE(BrelmMesheditSolIO::writeSol("bad.sol", bad, &report));
    EXPECT_EQ(report.message, "顶点值维度与 SolAtVertices type/dimension 不一致");
    // Invalid data is rejected before anything is written to the target path.
    EXPECT_TRUE(ReadFile("bad.sol").empty());
    // A path under a directory that does not exist, and a path that is itself a directory, both
    // fail at creation.
    for (const std::string path : {"missing/dir/x.sol", "."}) {
        EXPECT_FALSE(BrelmMesheditSolIO::writeSol(path, data, &report));
        EXPECT_EQ(report.message, "无法创建 .sol 文件: " + path);
    }
    // On Linux, /dev/full opens normally but every write to it fails. The failure therefore
    // surfaces as a write error, and the report keeps a vertex count of 0.
    EXPECT_FALSE(BrelmMesheditSolIO::writeSol("/dev/full", data, &report));
    EXPECT_EQ(report.message, ".sol 文件写出失败");
    EXPECT_EQ(report.vertexCount, 0);
}

TEST(MeditSol, Sniffer)
{
    // A junk line before the header is tolerated.
    ASSERT_TRUE(WriteFile("a.sol", "junk\nMeshVersionFormatted 1\nDimension 3\nSolAtVertices\n"));
    EXPECT_TRUE(BrelmMesheditSolIO::isLikelyMesheditSolFile("a.sol"));
    // The header keywords must come in order, so SolAtVertices before MeshVersionFormatted is
    // rejected.
    ASSERT_TRUE(WriteFile("b.sol", "SolAtVertices\nMeshVersionFormatted 1\n"));
    EXPECT_FALSE(BrelmMesheditSolIO::isLikelyMesheditSolFile("b.sol"));
    // A file that cannot be opened yields false rather than an error.
    EXPECT_FALSE(BrelmMesheditSolIO::isLikelyMesheditSolFile("missing.sol"));
}

} // namespace test_MeditSolIO_cpp
