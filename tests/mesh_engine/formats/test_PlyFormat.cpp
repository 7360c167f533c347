// PLY: header grammar and type tables, body reading in every format, writing and failures.
#include "BrelmPLYFormat.h"

#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace test_PlyFormat_cpp {

using ovra_test::ReadFile;
using ovra_test::WriteFile;

namespace {

using Faces = std::vector<std::vector<std::int32_t>>;

// Builds the four bytes of v least significant first, whatever the host byte order, so the bytes
// fit a binary_little_endian header. For example, 0x7fffffff gives ff ff ff 7f and 3 gives 03 00
// 00 00.
std::string le32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// Copies the float's bit pattern into an integer with memcpy rather than converting its value,
// then emits it through le32, so 2.5f comes out as the little-endian bytes of its encoding.
std::string leFloat(float f)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    return le32(bits);
}

// Works the same way as leFloat, but for an eight-byte double, shifting out each of the eight
// bytes least significant first.
std::string leDouble(double d)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i)
        s[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    return s;
}

// 0.1 and 1/3 have no exact float form and 1e17 exercises exponent output, so these points
// separate the exact ASCII round trip from the float-narrowed binary one.
std::vector<BrelmPoint3D> samplePoints()
{
    return {BrelmPoint3D(0, 0.5, -1.25), BrelmPoint3D(10, 0.1, 1e17), BrelmPoint3D(1.0 / 3.0, -2, 3.75),
            BrelmPoint3D(4, 5, 6)};
}

// Has one normal per sample point, so the normals are written. 0.6 and 0.8 change when narrowed to
// float and are checked that way in the round trip.
std::vector<BrelmVector3D> sampleNormals()
{
    return {BrelmVector3D(0, 0, 1), BrelmVector3D(0, 1, 0), BrelmVector3D(1, 0, 0), BrelmVector3D(0.6, 0.8, 0)};
}

// A triangle and a quad whose indices are out of order, so list lengths differ per face and the
// order of indices must survive.
Faces sampleFaces()
{
    return {{0, 1, 2}, {0, 2, 3, 1}};
}

} // namespace

// Checks the name and size tables for formats and scalar types, including the fallbacks for values
// and spellings they do not know.
TEST(PlyHeader, TypeTablesAndConversions)
{
    EXPECT_EQ(BrelmPLYFormat::formatToString(PLY_BINARY_BIG_ENDIAN), "binary_big_endian");
    // An out-of-range format value prints as "ascii" rather than failing.
    EXPECT_EQ(BrelmPLYFormat::formatToString(static_cast<BrelmPLYFormatType>(7)), "ascii");
    EXPECT_EQ(BrelmPLYFormat::stringToFormat("binary_little_endian"), PLY_BINARY_LITTLE_ENDIAN);
    // Matching is case sensitive: one capital letter makes the name unknown, and unknown names
    // fall back to PLY_ASCII.
    EXPECT_EQ(BrelmPLYFormat::stringToFormat("Binary_little_endian"), PLY_ASCII);
    // An unknown data type has the name "unknown" and size 0.
    EXPECT_EQ(BrelmPLYFormat::dataTypeToString(static_cast<BrelmPLYDataType>(99)), "unknown");
    EXPECT_EQ(BrelmPLYFormat::getDataTypeSize(static_cast<BrelmPLYDataType>(99)), 0u);

    // Each row gives a header spelling, the type it must parse to, and that type's size in bytes.
    struct Row { const char* name; BrelmPLYDataType type; std::uint64_t size; };
    // The sized aliases such as int8 and float64 map onto the classic types. The last two rows
    // show that a miscased or unknown name parses as PLY_FLOAT, four bytes.
    const Row rows[] = {
        {"char", PLY_CHAR, 1},   {"int8", PLY_CHAR, 1},     {"uchar", PLY_UCHAR, 1},   {"uint8", PLY_UCHAR, 1},
        {"short", PLY_SHORT, 2}, {"int16", PLY_SHORT, 2},   {"ushort", PLY_USHORT, 2}, {"uint16", PLY_USHORT, 2},
        {"int", PLY_INT, 4},     {"int32", PLY_INT, 4},     {"uint", PLY_UINT, 4},     {"uint32", PLY_UINT, 4},
        {"float", PLY_FLOAT, 4}, {"float32", PLY_FLOAT, 4}, {"double", PLY_DOUBLE, 8}, {"float64", PLY_DOUBLE, 8},
        {"Uchar", PLY_FLOAT, 4}, {"bogus", PLY_FLOAT, 4},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BrelmPLYFormat::stringToDataType(row.name), row.type) << row.name;
        // The size is looked up through the parsed type, so one row checks both tables at once;
        // "bogus" yields 4 because it became PLY_FLOAT.
        EXPECT_EQ(BrelmPLYFormat::getDataTypeSize(BrelmPLYFormat::stringToDataType(row.name)), row.size) << row.name;
    }
    // Header keywords stay the canonical ones.
    EXPECT_EQ(BrelmPLYFormat::dataTypeToString(BrelmPLYFormat::stringToDataType("uint8")), "uchar");
}

// Feeds the header reader every kind of line it treats specially, then writes the result back to
// show what survives.
TEST(PlyHeader, ParsesHeaderGrammar)
{
    // Uses CRLF endings, a property before any element, a comment with two spaces, a bare comment,
    // an unknown line and a blank line. The assertions below show that the early property and the
    // unknown and blank lines leave no trace.
    const std::string text =
        "ply\r\n"
        "format binary_big_endian 1.0\r\n"
        "property float ignored_before_element\r\n"
        "comment  two blanks\r\n"
        "comment\r\n"
        "obj_info made here\r\n"
        "element vertex 3\r\n"
        "property uint8 x\r\n"
        "property list uint8 int32 idx\r\n"
        "element face\r\n"
        "property list uchar int vertex_indices\r\n"
        "unknown line\r\n"
        "\r\n"
        "end_header\r\n";
    ASSERT_TRUE(WriteFile("h.ply", text));
    BrelmPLYFormat ply;
    BrelmPLYHeader header;
    // The version "1.0" and names like "idx" come back without the carriage return, so the reader
    // strips it from each line.
    ASSERT_TRUE(ply.readHeader("h.ply", header));
    EXPECT_EQ(header.format, PLY_BINARY_BIG_ENDIAN);
    EXPECT_EQ(header.version, "1.0");
    ASSERT_EQ(header.comments.size(), 2u);
    // Only the single space after the keyword is removed, so the second blank stays part of the
    // comment text.
    EXPECT_EQ(header.comments[0], " two blanks");
    EXPECT_EQ(header.comments[1], "");
    ASSERT_EQ(header.objInfo.size(), 1u);
    EXPECT_EQ(header.objInfo[0], "made here");
    ASSERT_EQ(header.elements.size(), 2u);
    EXPECT_EQ(header.elements[0].name, "vertex");
    EXPECT_EQ(header.elements[0].count, 3);
    ASSERT_EQ(header.elements[0].properties.size(), 2u);
    // The alias uint8 is stored as PLY_UCHAR, and the list keeps its count type and item type
    // apart.
    EXPECT_EQ(header.elements[0].properties[0].type, PLY_UCHAR);
    EXPECT_TRUE(header.elements[0].properties[1].isList);
    EXPECT_EQ(header.elements[0].properties[1].countType, PLY_UCHAR);
    EXPECT_EQ(header.elements[0].properties[1].itemType, PLY_INT);
    EXPECT_EQ(header.elements[0].properties[1].name, "idx");
    EXPECT_EQ(header.elements[1].count, 0); // "element face" without a count
    // isPLYFile and detectFormat are static and open the file on their own, independent of the
    // header just read.
    EXPECT_TRUE(BrelmPLYFormat::isPLYFile("h.ply"));
    EXPECT_EQ(BrelmPLYFormat::detectFormat("h.ply"), PLY_BINARY_BIG_ENDIAN);

    // Written back: comments, then obj_info, then the elements in read order.
    {
        // The inner scope closes the stream so its contents are flushed before ReadFile reads them
        // back.
        std::ofstream out("w.ply", std::ios::binary);
        ASSERT_TRUE(ply.writeHeader(out, header));
    }
    // Lines end in a bare newline and aliases are written in canonical form. The empty comment
    // gains a trailing space, and the face element that had no count is written with 0.
    EXPECT_EQ(ReadFile("w.ply"),
              "ply\nformat binary_big_endian 1.0\ncomment  two blanks\ncomment \nobj_info made here\n"
              "element vertex 3\nproperty uchar x\nproperty list uchar int idx\n"
              "element face 0\nproperty list uchar int vertex_indices\nend_header\n");
}

// An unknown format name yields PLY_ASCII but keeps its version. A header with no end_header still
// reads as a success with the elements it has.
TEST(PlyHeader, FormatLineAndMissingEndHeader)
{
    BrelmPLYFormat ply;
    BrelmPLYHeader header;
    ASSERT_TRUE(WriteFile("a.ply", "ply\nformat weird 2.5\nelement vertex 1\n"));
    ASSERT_TRUE(ply.readHeader("a.ply", header));
    EXPECT_EQ(header.format, PLY_ASCII);
    EXPECT_EQ(header.version, "2.5");
    EXPECT_EQ(header.elements.size(), 1u);

    // A format line with no further tokens leaves the version empty; the header object is reused
    // from the first file.
    ASSERT_TRUE(WriteFile("b.ply", "ply\nformat\nend_header\n"));
    ASSERT_TRUE(ply.readHeader("b.ply", header));
    EXPECT_EQ(header.version, "");
    EXPECT_EQ(BrelmPLYFormat::detectFormat("b.ply"), PLY_ASCII);
    // detectFormat falls back to PLY_ASCII both for a bare format line and for a file that cannot
    // be opened.
    EXPECT_EQ(BrelmPLYFormat::detectFormat("missing.ply"), PLY_ASCII);
}

// The first line must be exactly "ply". Upper case, a trailing space, an extra word and an empty
// file all fail both checks, and readHeader records the same error text each time.
TEST(PlyHeader, WrongFirstLineIsNotPly)
{
    for (const char* text : {"PLY\n", "ply \n", "ply extra\n", ""}) {
        ASSERT_TRUE(WriteFile("x.ply", text));
        EXPECT_FALSE(BrelmPLYFormat::isPLYFile("x.ply")) << text;
        BrelmPLYFormat ply;
        BrelmPLYHeader header;
        EXPECT_FALSE(ply.readHeader("x.ply", header)) << text;
        EXPECT_EQ(ply.getLastStatistics().errorMessage, "文件不是有效的PLY格式") << text;
    }
    BrelmPLYFormat ply;
    BrelmPLYHeader header;
    // A file that cannot be opened fails readHeader with an empty errorMessage, unlike the
    // wrong-first-line case. A directory is not a PLY file.
    EXPECT_FALSE(ply.readHeader("missing.ply", header));
    EXPECT_EQ(ply.getLastStatistics().errorMessage, "");
    EXPECT_FALSE(BrelmPLYFormat::isPLYFile("."));
}

// Runs the round trip once per body format: ASCII and both binary byte orders.
class PlyRoundTrip : public ::testing::TestWithParam<BrelmPLYFormatType> {};

TEST_P(PlyRoundTrip, PointsNormalsAndFaces)
{
    const BrelmPLYFormatType format = GetParam();
    BrelmPLYFormat ply;
    // Normals are given one per point, so they are written and hasNormals is set.
    ASSERT_TRUE(ply.writePLY("rt.ply", samplePoints(), sampleNormals(), sampleFaces(), format));
    EXPECT_EQ(ply.getLastStatistics().vertexCount, 4u);
    EXPECT_EQ(ply.getLastStatistics().faceCount, 2u);
    EXPECT_TRUE(ply.getLastStatistics().hasNormals);
    EXPECT_EQ(BrelmPLYFormat::detectFormat("rt.ply"), format);

    // The stray point shows that readPLY replaces the vector's contents: afterwards it holds
    // exactly the four points read.
    std::vector<BrelmPoint3D> points {BrelmPoint3D(9, 9, 9)};
    std::vector<BrelmVector3D> normals;
    Faces faces;
    ASSERT_TRUE(ply.readPLY("rt.ply", points, normals, faces)) << ply.getLastStatistics().errorMessage;
    const std::vector<BrelmPoint3D> expected = samplePoints();
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (format == PLY_ASCII) {
            // ASCII keeps every double exactly.
            EXPECT_EQ(points[i].getX(), expected[i].getX());
            EXPECT_EQ(points[i].getY(), expected[i].getY());
            EXPECT_EQ(points[i].getZ(), expected[i].getZ());
        } else {
            // The binary body declares float properties.
            EXPECT_EQ(points[i].getX(), static_cast<double>(static_cast<float>(expected[i].getX())));
            EXPECT_EQ(points[i].getY(), static_cast<double>(static_cast<float>(expected[i].getY())));
            EXPECT_EQ(points[i].getZ(), static_cast<double>(static_cast<float>(expected[i].getZ())));
        }
    }
    ASSERT_EQ(normals.size(), 4u);
    // Normal 3 is (0.6, 0.8, 0). Its components follow the same split: exact in ASCII and
    // float-rounded in binary.
    EXPECT_EQ(normals[3].x(), format == PLY_ASCII ? 0.6 : static_cast<double>(0.6f));
    EXPECT_EQ(normals[3].y(), format == PLY_ASCII ? 0.8 : static_cast<double>(0.8f));
    // Face indices are integers, so they come back exact in every format.
    EXPECT_EQ(faces, sampleFaces());
}

INSTANTIATE_TEST_SUITE_P(AllFormats, PlyRoundTrip,
                         ::testing::Values(PLY_ASCII, PLY_BINARY_LITTLE_ENDIAN, PLY_BINARY_BIG_ENDIAN));

TEST(PlyWrite, AsciiTextIsShortestAndHeaderExact)
{
    BrelmPLYFormat ply;
    ASSERT_TRUE(ply.writePLY("a.ply", {BrelmPoint3D(0, 0.5, -1.25), BrelmPoint3D(10, 0.1, 1e17)}, {},
                             {{0, 1, 2}}, PLY_ASCII));
    EXPECT_EQ(ReadFile("a.ply"),
              "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\nproperty float z\n"
              "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
              "0 0.5 -1.25\n10 0.1 1e+17\n3 0 1 2\n");
}

// One normal for four points sets hasNormals yet writes no nx property, so normals are written
// only when the counts match.
TEST(PlyWrite, NormalsOfOtherLengthAreNotWrittenAndQuickWriteHasNoFaces)
{
    BrelmPLYFormat ply;
    ASSERT_TRUE(ply.writePLY("n.ply", samplePoints(), {BrelmVector3D(0, 0, 1)}, {}, PLY_ASCII));
    EXPECT_TRUE(ply.getLastStatistics().hasNormals);
    EXPECT_EQ(ReadFile("n.ply").find("nx"), std::string::npos);

    // The quick writer emits only the vertex element with positions, and the quick reader reads
    // the four points back from the binary body.
    ASSERT_TRUE(ply.quickWritePointCloud("q.ply", samplePoints(), PLY_BINARY_LITTLE_ENDIAN));
    const std::string text = ReadFile("q.ply");
    EXPECT_EQ(text.find("face"), std::string::npos);
    EXPECT_EQ(text.find("nx"), std::string::npos);
    std::vector<BrelmPoint3D> points;
    ASSERT_TRUE(ply.quickReadPointCloud("q.ply", points));
    EXPECT_EQ(points.size(), 4u);
}

// Face lengths are capped at 255, the largest a uchar list count holds. 256 fails in ASCII and
// little endian, while 255 succeeds in big endian.
TEST(PlyWrite, RefusesLongFacesBadFormatsAndUnwritablePaths)
{
    BrelmPLYFormat ply;
    const Faces longFace {std::vector<std::int32_t>(256, 0)};
    for (BrelmPLYFormatType format : {PLY_ASCII, PLY_BINARY_LITTLE_ENDIAN}) {
        EXPECT_FALSE(ply.writePLY("long.ply", samplePoints(), {}, longFace, format));
        EXPECT_EQ(ply.getLastStatistics().errorMessage, "面的顶点数超过255，无法写入PLY文件");
    }
    EXPECT_TRUE(ply.writePLY("ok.ply", samplePoints(), {}, {std::vector<std::int32_t>(255, 1)}, PLY_BINARY_BIG_ENDIAN));
    // Format value 5 is outside the three known formats and is refused with its own message.
    EXPECT_FALSE(ply.writePLY("bad.ply", samplePoints(), {}, {}, static_cast<BrelmPLYFormatType>(5)));
    EXPECT_EQ(ply.getLastStatistics().errorMessage, "不支持的PLY格式");

    // A path inside a directory that does not exist and a path that is itself a directory both
    // fail at file creation, with the path appended to the message.
    for (const std::string path : {"missing/dir/x.ply", "."}) {
        EXPECT_FALSE(ply.writePLY(path, samplePoints(), {}, {}, PLY_ASCII));
        EXPECT_EQ(ply.getLastStatistics().errorMessage, "无法创建文件: " + path);
    }
    // /dev/full opens but every write to it fails, so the error is the later write failure, not
    // the creation one.
    EXPECT_FALSE(ply.writePLY("/dev/full", samplePoints(), {}, sampleFaces(), PLY_BINARY_LITTLE_ENDIAN));
    EXPECT_EQ(ply.getLastStatistics().errorMessage, "写入PLY文件失败: /dev/full");

    // A closed stream takes no header.
    std::ofstream closed;
    BrelmPLYHeader header;
    // A default-constructed ofstream has no file open, and writeHeader reports false for it.
    EXPECT_FALSE(ply.writeHeader(closed, header));
}

// Shows how ASCII vertex lines map tokens to declared properties when lines carry extra, bad or
// missing tokens.
TEST(PlyRead, AsciiVertexRules)
{
    // Its properties are x then nx, so the line "1 2 junk" gives x 1 and nx 2, and the extra token
    // is ignored.
    const std::string header = "ply\nformat ascii 1.0\nelement vertex 3\n";
    // Only nx declared: y and z of the normal keep their start values 1 and 0.
    ASSERT_TRUE(WriteFile("a.ply", header + "property float x\nproperty float nx\nend_header\n"
                                            "1 2 junk\n3 abc\n4\n"));
    BrelmPLYFormat ply;
    std::vector<BrelmPoint3D> points;
    std::vector<BrelmVector3D> normals;
    Faces faces;
    ASSERT_TRUE(ply.readPLY("a.ply", points, normals, faces));
    // One normal per vertex is produced once nx is declared, even though ny and nz are not.
    ASSERT_EQ(normals.size(), 3u);
    EXPECT_EQ(points[0].getX(), 1);
    EXPECT_EQ(normals[0].x(), 2);
    EXPECT_EQ(normals[0].y(), 1);
    EXPECT_EQ(normals[0].z(), 0);
    EXPECT_EQ(normals[1].x(), 0); // not a number: 0 and the line ends
    EXPECT_EQ(normals[2].x(), 0); // missing: start value
    EXPECT_EQ(normals[2].y(), 1);

    // A list property and a skipped scalar before z keep the following tokens aligned.
    ASSERT_TRUE(WriteFile("b.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
                                   "property list uchar int tags\nproperty uchar red\nproperty float z\n"
                                   "end_header\n1.5 2 7 8 255 -4\n"));
    // Tokens run x 1.5, list count 2 with items 7 and 8, red 255, then z -4, so z lands on -4 only
    // if the list items are consumed. The vectors are reused, and normals end up empty because no
    // nx is declared.
    ASSERT_TRUE(ply.readPLY("b.ply", points, normals, faces));
    EXPECT_TRUE(normals.empty());
    EXPECT_EQ(points[0].getX(), 1.5);
    EXPECT_EQ(points[0].getZ(), -4);
}

// The file holds vertex, edge and face elements in that order; the edge lines must be consumed
// before the face lines start.
TEST(PlyRead, AsciiFacesAndOtherElements)
{
    ASSERT_TRUE(WriteFile("f.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
                                   "element edge 2\nproperty int a\nelement face 2\n"
                                   "property list uchar int vertex_indices\nend_header\n"
                                   "0\n0 0\n0 0\n4 1 2 3\n2 5 6\n"));
    BrelmPLYFormat ply;
    std::vector<BrelmPoint3D> points;
    std::vector<BrelmVector3D> normals;
    Faces faces;
    ASSERT_TRUE(ply.readPLY("f.ply", points, normals, faces));
    // "4 1 2 3" declares four items but has three. The missing one becomes 0 rather than being
    // taken from the next line, so "2 5 6" still reads as its own face.
    EXPECT_EQ(faces, (Faces {{1, 2, 3, 0}, {5, 6}}));
}

// Puts every property type, alias and list placement in one little-endian body, with an element
// the reader has no use for in between.
TEST(PlyRead, BinaryUsesDeclaredTypesAndSkipsByLayout)
{
    // x as double, a uint8 after it, y as float32, z as short, a list on the vertex; then an
    // unknown element with a list, then faces whose count is uint and items are ushort.
    const std::string header =
        "ply\nformat binary_little_endian 1.0\n"
        "element vertex 2\nproperty double x\nproperty uint8 flag\nproperty float32 y\nproperty short z\n"
        "property list uchar float weights\n"
        "element material 1\nproperty list int uchar name\nproperty double shine\n"
        "element face 1\nproperty uchar before\nproperty list uint ushort vertex_indices\n"
        "property list uchar int other\nend_header\n";
    std::string body;
    // Vertex 0 is double 0.1, flag 7, float 2.5, short bytes fe ff (-2) and a list of two floats.
    // Vertex 1 is double -3, flag 0, float 4, short 5 and an empty list.
    body += leDouble(0.1) + std::string(1, '\x07') + leFloat(2.5f) + std::string("\xfe\xff", 2) + "\x02" + leFloat(1)
        + leFloat(2);
    body += leDouble(-3) + std::string(1, '\x00') + leFloat(4.0f) + std::string("\x05\x00", 2) + std::string(1, '\0');
    // The material element is an int count 3, three uchar items, then the double. All of it must
    // be skipped by size to reach the face.
    body += le32(3) + "abc" + leDouble(9);
    // The face is uchar 9, uint count 3 and ushort items 1 2 3, then the list "other" with one
    // int, 42.
    body += std::string(1, '\x09') + le32(3) + std::string("\x01\x00\x02\x00\x03\x00", 6) + "\x01" + le32(42);
    ASSERT_TRUE(WriteFile("b.ply", header + body));
    BrelmPLYFormat ply;
    std::vector<BrelmPoint3D> points;
    std::vector<BrelmVector3D> normals;
    Faces faces;
    ASSERT_TRUE(ply.readPLY("b.ply", points, normals, faces)) << ply.getLastStatistics().errorMessage;
    ASSERT_EQ(points.size(), 2u);
    // x was declared double, so 0.1 is exact here, unlike in the float body of the round trip.
    EXPECT_EQ(points[0].getX(), 0.1);
    EXPECT_EQ(points[0].getY(), 2.5);
    // The bytes fe ff read as a little-endian signed short give 0xfffe, that is -2.
    EXPECT_EQ(points[0].getZ(), -2);
    EXPECT_EQ(points[1].getX(), -3);
    EXPECT_EQ(points[1].getZ(), 5);
    EXPECT_EQ(faces, (Faces {{1, 2, 3}}));

    // Every cut of the body is a short body, never a success with made-up values.
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        ASSERT_TRUE(WriteFile("s.ply", header + body.substr(0, cut)));
        EXPECT_FALSE(ply.readPLY("s.ply", points, normals, faces)) << cut;
    }
    // Ten bytes end inside vertex 0 (8 for x, 1 for flag, 1 of y), so the error is the vertex-data
    // one.
    ASSERT_TRUE(WriteFile("s.ply", header + body.substr(0, 10)));
    EXPECT_FALSE(ply.readPLY("s.ply", points, normals, faces));
    EXPECT_EQ(ply.getLastStatistics().errorMessage, "读取顶点数据失败");
}

// The header is relabelled little endian over a big-endian body. It still reads, but the values
// come out byte-swapped, which shows the reader follows the declared byte order.
TEST(PlyRead, BigEndianBytesReadAsLittleEndianDiffer)
{
    BrelmPLYFormat ply;
    ASSERT_TRUE(ply.writePLY("be.ply", samplePoints(), {}, sampleFaces(), PLY_BINARY_BIG_ENDIAN));
    std::string text = ReadFile("be.ply");
    const std::string key = "binary_big_endian";
    // The replacement is longer than the key, but the body after end_header stays unchanged byte
    // for byte.
    text.replace(text.find(key), key.size(), "binary_little_endian");
    ASSERT_TRUE(WriteFile("le.ply", text));
    std::vector<BrelmPoint3D> points;
    std::vector<BrelmVector3D> normals;
    Faces faces;
    ASSERT_TRUE(ply.readPLY("le.ply", points, normals, faces));
    ASSERT_EQ(points.size(), 4u);
    // The big-endian bytes of 10.0f read in little-endian order give another number, and the
    // swapped face counts and indices no longer match.
    EXPECT_NE(points[1].getX(), 10.0);
    EXPECT_NE(faces, sampleFaces());
}

TEST(PlyRead, MalformedFilesTable)
{
    struct Case { const char* name; std::string text; std::string message; };
    const std::string vertexHeader = "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\n";
    // A missing end_header passes the header stage and fails at vertex data. Counts below zero or
    // beyond 32 bits fail at the header with the element name. Huge counts and list lengths with
    // few bytes behind them fail as short data, even for a vertex with no properties.
    // le32(0xffffffff) is -1 as an int count.
    const Case cases[] = {
        {"not ply", "PLY\n", "读取PLY头信息失败"},
        {"no end_header", vertexHeader, "读取顶点数据失败"},
        {"short ascii vertices", vertexHeader + "end_header\n1\n", "读取顶点数据失败"},
        {"short ascii faces",
         "ply\nformat ascii 1.0\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n3 0 1 2\n",
         "读取面数据失败"},
        {"negative face length",
         "ply\nformat ascii 1.0\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n-3 0 1 2\n",
         "读取面数据失败"},
        {"uchar face over 255",
         "ply\nformat ascii 1.0\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n256 0\n",
         "读取面数据失败"},
        {"face length beyond file",
         "ply\nformat ascii 1.0\nelement face 1\nproperty list int int vertex_indices\nend_header\n2000000000\n",
         "读取面数据失败"},
        {"negative count", "ply\nformat ascii 1.0\nelement vertex -1\nend_header\n", "PLY元素数量无效: vertex"},
        {"count beyond 32 bits", "ply\nformat ascii 1.0\nelement vertex 99999999999\nend_header\n",
         "PLY元素数量无效: vertex"},
        {"huge binary count", "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nproperty float x\n"
                              "end_header\n" + std::string(8, '\0'), "读取顶点数据失败"},
        {"huge binary count without properties",
         "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nend_header\n", "读取顶点数据失败"},
        {"huge binary list", "ply\nformat binary_little_endian 1.0\nelement face 1\n"
                             "property list int int vertex_indices\nend_header\n" + le32(0x7fffffff),
         "读取面数据失败"},
        {"negative binary list", "ply\nformat binary_little_endian 1.0\nelement face 1\n"
                                 "property list int int vertex_indices\nend_header\n" + le32(0xffffffff),
         "读取面数据失败"},
        {"unknown element cut", "ply\nformat binary_big_endian 1.0\nelement thing 3\nproperty int a\nend_header\n"
                                + std::string(8, '\0'), "读取PLY元素数据失败: thing"},
    };
    // A fresh reader per case keeps an earlier case's message from showing through.
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile("m.ply", c.text));
        BrelmPLYFormat ply;
        std::vector<BrelmPoint3D> points;
        std::vector<BrelmVector3D> normals;
        Faces faces;
        EXPECT_FALSE(ply.readPLY("m.ply", points, normals, faces)) << c.name;
        EXPECT_EQ(ply.getLastStatistics().errorMessage, c.message) << c.name;
    }
}

// A failed open empties all three output vectors instead of leaving the caller's old contents.
TEST(PlyRead, MissingFileEmptiesVectors)
{
    BrelmPLYFormat ply;
    std::vector<BrelmPoint3D> points {BrelmPoint3D(1, 2, 3)};
    std::vector<BrelmVector3D> normals {BrelmVector3D()};
    Faces faces {{1}};
    EXPECT_FALSE(ply.readPLY("missing.ply", points, normals, faces));
    EXPECT_EQ(ply.getLastStatistics().errorMessage, "无法打开文件: missing.ply");
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(normals.empty());
    EXPECT_TRUE(faces.empty());
    // A directory path also fails at open, with the same message form.
    EXPECT_FALSE(ply.readPLY(".", points, normals, faces));
    EXPECT_EQ(ply.getLastStatistics().errorMessage, "无法打开文件: .");
}

} // namespace test_PlyFormat_cpp
