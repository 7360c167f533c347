// Abaqus input files: line helpers, reading nodes, elements and sets, exact round trips,
// the error texts and writer failures.
#include "BrelmAbaqusInpIO.h"

#include "BrelmAbaqusInpText.h"
#include "FormatTestMeshes.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace test_AbaqusInpIO_cpp {

using ovra_test::ReadFile;
using ovra_test::WriteFile;

namespace {

// Writes the text to in.inp in the working directory, overwriting it on each call, then reads it
// back. A failed write is reported, but the read still runs.
bool readText(const std::string& text, BrelmMesh& mesh, BrelmAbaqusInpIOReport* report)
{
    EXPECT_TRUE(WriteFile("in.inp", text));
    return BrelmAbaqusInpIO::readMesh("in.inp", mesh, report);
}

// Four nodes with ids 1–4, used as the prefix of the element error cases.
const std::string kNodes = "*NODE\n1, 0, 0, 0\n2, 1, 0, 0\n3, 0, 1, 0\n4, 0, 0, 1\n";

} // namespace

TEST(AbaqusInpText, FieldsParametersAndNumbers)
{
    using brelm_inp::splitCommaFields;
    // An empty line yields no fields, and a lone comma yields one empty field. A trailing comma
    // drops only the last empty field. Fields are trimmed, and empty fields in the middle are
    // kept.
    EXPECT_EQ(splitCommaFields(""), std::vector<std::string> {});
    EXPECT_EQ(splitCommaFields("a, b ,c,"), (std::vector<std::string> {"a", "b", "c"}));
    EXPECT_EQ(splitCommaFields("a,,b"), (std::vector<std::string> {"a", "", "b"}));
    EXPECT_EQ(splitCommaFields(","), (std::vector<std::string> {""}));

    // Keys are upper-cased and values trimmed, but spaces inside a value stay ("Shell A"). A
    // repeated key keeps its last value (C3D4 over s3r), and a bare word maps to an empty string.
    const auto params = brelm_inp::parseKeywordParameters("*Element, type = s3r , ElSet=Shell A, generate, type=C3D4");
    EXPECT_EQ(params.at("TYPE"), "C3D4");
    EXPECT_EQ(params.at("ELSET"), "Shell A");
    EXPECT_EQ(params.at("GENERATE"), "");

    struct IntCase { const char* text; bool ok; int value; };
    // Out-of-range integers saturate to the int limits instead of failing. Decimals, trailing
    // letters, an empty field and a lone sign are all rejected.
    const IntCase ints[] = {{"12", true, 12}, {"-7", true, -7}, {"+3", true, 3}, {"99999999999", true, 2147483647},
                            {"-99999999999", true, -2147483647 - 1}, {"1.0", false, 0}, {"", false, 0},
                            {"12a", false, 0}, {"-", false, 0}};
    for (const IntCase& c : ints) {
        int value = 0;
        EXPECT_EQ(brelm_inp::parseIntegerField(c.text, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
    }
    struct RealCase { const char* text; bool ok; double value; };
    // Hexadecimal forms such as 0x1p3 = 8 and a trailing dot are accepted; a decimal comma and
    // trailing text are not.
    const RealCase reals[] = {{"1.5", true, 1.5}, {"-2e3", true, -2000}, {"+.5", true, 0.5}, {"0x1p3", true, 8},
                              {"-0X10", true, -16}, {"1,5", false, 0}, {"1.5x", false, 0}, {"", false, 0},
                              {"--1", false, 0}, {"3.", true, 3}};
    for (const RealCase& c : reals) {
        double value = 0;
        EXPECT_EQ(brelm_inp::parseRealField(c.text, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
    }
    double value = 0;
    // Infinity and NaN parse in these spellings.
    EXPECT_TRUE(brelm_inp::parseRealField("-inf", value));
    EXPECT_TRUE(std::isinf(value) && value < 0);
    EXPECT_TRUE(brelm_inp::parseRealField("NaN", value));
    EXPECT_TRUE(std::isnan(value));
}

TEST(AbaqusInpRead, NodesElementsAndSets)
{
    // The text covers comment lines, an ignored *Heading data line, a fifth node field, and a
    // repeated node id 1. It also has an element continued over a trailing comma, a blank line and
    // a comment, a GENERATE range, a list set with an empty leading field, and output-request
    // keywords that are skipped.
    const std::string text =
        "** comment\n*Heading\nanything\n"
        "*node, nset=ignored\n"
        "1, 0.0, 0.0, 0.0\n2, 1.0, 0.0, 0.0, 99\n3, 0, 1, 0\n4, 0, 0, 1\n5, 1, 1, 1\n6, 2, 0, 0\n7, 2, 1, 0\n"
        "8, 2, 2, 2\n1, 9, 9, 9\n"
        "*Element, type=c3d8, ELSET=Bricks\n"
        "10, 1, 2, 3, 4, 5, 6, 7,\n\n** between\n8\n"
        "*ELEMENT, TYPE=S3\n11, 1, 2, 3\n"
        "*Nset, nset=Gen, generate\n1, 10, 3\n"
        "*NSET, NSET=List\n4, 2,\n, 3\n"
        "*ELSET, ELSET=Bricks\n11\n"
        "*Step\n*Node Output\nRF, U\n*Element Output, directions=YES\nS, E\n*End Step\n";
    BrelmMesh mesh;
    // A read replaces the whole mesh, attributes included.
    mesh.setAttribute("old", "1");
    BrelmAbaqusInpIOReport report;
    ASSERT_TRUE(readText(text, mesh, &report)) << report.message;
    // Nine nodes: the repeated id adds a node rather than replacing node 1.
    EXPECT_EQ(report.nodeCount, 9);
    EXPECT_EQ(report.elementCount, 2);
    EXPECT_EQ(report.hexahedronCount, 1);
    EXPECT_EQ(report.triangleCount, 1);
    EXPECT_FALSE(mesh.hasAttribute("old"));
    ASSERT_EQ(mesh.getNodes().size(), 9u);
    EXPECT_EQ(mesh.getNodes()[8]->getId(), 1); // a repeated id gives a second node
    ASSERT_EQ(mesh.getElements().size(), 2u);
    EXPECT_EQ(mesh.getElements()[0]->getId(), 10);
    EXPECT_EQ(mesh.getElements()[0]->getNodeIds(), (std::vector<int> {1, 2, 3, 4, 5, 6, 7, 8}));
    // Edges are built from the elements once reading ends.
    EXPECT_FALSE(mesh.getEdges().empty());

    // Sets are stored as numbered attributes with ids in ascending order. GENERATE 1, 10, 3 gives
    // 1 4 7 10, and "4, 2," followed by ", 3" gives 2 3 4. The nset= on *node makes no set, so the
    // count is 2.
    EXPECT_EQ(mesh.getAttribute("inp.nset.count"), "2");
    EXPECT_EQ(mesh.getAttribute("inp.nset.1.name"), "Gen");
    EXPECT_EQ(mesh.getAttribute("inp.nset.1.ids"), "1 4 7 10");
    EXPECT_EQ(mesh.getAttribute("inp.nset.2.name"), "List");
    EXPECT_EQ(mesh.getAttribute("inp.nset.2.ids"), "2 3 4");
    // ELSET= on *Element puts 10 into Bricks, and the later *ELSET adds 11 to that same set, so
    // there is one set: "10 11".
    EXPECT_EQ(mesh.getAttribute("inp.elset.count"), "1");
    EXPECT_EQ(mesh.getAttribute("inp.elset.1.ids"), "10 11");
}

TEST(AbaqusInpRead, PlaneModelNodesHaveTwoCoordinates)
{
    BrelmMesh mesh;
    BrelmAbaqusInpIOReport report;
    // Nodes have two coordinates: z reads as 0, and both a trailing comma after y and the form
    // "1." are accepted.
    ASSERT_TRUE(readText("*NODE\n1, 0.5, 1.5\n2, 1., 0.\n3, 0., 1., \n*ELEMENT, TYPE=CPS3\n1, 1, 2, 3\n", mesh, &report))
        << report.message;
    ASSERT_EQ(mesh.getNodes().size(), 3u);
    EXPECT_EQ(mesh.getNodes()[0]->getPosition().getY(), 1.5);
    EXPECT_EQ(mesh.getNodes()[0]->getPosition().getZ(), 0.0);
    EXPECT_EQ(report.triangleCount, 1);
}

TEST(AbaqusInpRead, EmptyOrCommentOnlyFileGivesEmptyMesh)
{
    BrelmMesh mesh;
    format_test::addNode(mesh, 1, 0, 0, 0);
    mesh.setAttribute("x", "y");
    // Both texts succeed. Each clears the node and attribute set beforehand and still stores set
    // counts of 0.
    for (const char* text : {"", "** only\n**comments\n"}) {
        ASSERT_TRUE(readText(text, mesh, nullptr));
        EXPECT_TRUE(mesh.getNodes().empty());
        EXPECT_FALSE(mesh.hasAttribute("x"));
        EXPECT_EQ(mesh.getAttribute("inp.nset.count"), "0");
        EXPECT_EQ(mesh.getAttribute("inp.elset.count"), "0");
    }
}

TEST(AbaqusInpRoundTrip, MeshAndSetsExactly)
{
    BrelmMesh mesh;
    format_test::buildMixedMesh(mesh);
    // "Big" holds ids 100–119 though only 101–118 are nodes, and "Empty" holds none: set members
    // are written without checking them against nodes.
    std::map<std::string, std::set<int>> nodeSets {{"Big", {}}, {"Empty", {}}, {"a", {101, 105}}};
    for (int i = 0; i < 20; ++i)
        nodeSets["Big"].insert(100 + i);
    brelm_inp::storeSetAttributes(mesh, "inp.nset", nodeSets);
    brelm_inp::storeSetAttributes(mesh, "inp.elset", {{"Solids", {10, 13}}});

    BrelmAbaqusInpIOReport report;
    ASSERT_TRUE(BrelmAbaqusInpIO::writeMesh("m.inp", mesh, BrelmAbaqusInpIOOptions(), &report)) << report.message;
    EXPECT_EQ(report.nodeCount, 18);
    EXPECT_EQ(report.pyramidCount, 1);
    const std::string text = ReadFile("m.inp");
    // The file opens with the heading and a comment line, then node 101 as 0, -2.5, 1e-300 in
    // shortest form.
    EXPECT_EQ(text.rfind("*HEADING\n** Brelm Mesh export\n*NODE\n101, 0, -2.5, 1e-300\n", 0), 0u) << text;
    // Sets appear in name order (Big, Empty, a). Each line holds sixteen ids, and the rest go on a
    // continuation line that starts with a comma; an empty set writes a blank line.
    EXPECT_NE(text.find("*NSET, NSET=Big\n100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, "
                        "114, 115\n, 116, 117, 118, 119\n*NSET, NSET=Empty\n\n*NSET, NSET=a\n101, 105\n"),
              std::string::npos);
    // S3 triangles are written before C3D4 tetrahedra.
    EXPECT_LT(text.find("TYPE=S3\n"), text.find("TYPE=C3D4\n"));
    EXPECT_TRUE(BrelmAbaqusInpIO::isLikelyInpFile("m.inp"));

    BrelmMesh back;
    ASSERT_TRUE(BrelmAbaqusInpIO::readMesh("m.inp", back, &report)) << report.message;
    format_test::expectSameGeometry(mesh, back);
    for (std::size_t i = 0; i < mesh.getNodes().size(); ++i)
        EXPECT_EQ(back.getNodes()[i]->getId(), mesh.getNodes()[i]->getId());
    for (std::size_t i = 0; i < mesh.getElements().size(); ++i) {
        EXPECT_EQ(back.getElements()[i]->getId(), mesh.getElements()[i]->getId());
        EXPECT_EQ(back.getElements()[i]->getNodeIds(), mesh.getElements()[i]->getNodeIds());
    }
    // The "absent" default makes a key that is missing after reading fail, instead of comparing as
    // empty.
    for (const char* key : {"inp.nset.count", "inp.nset.1.name", "inp.nset.1.ids", "inp.nset.2.name",
                            "inp.nset.2.ids", "inp.nset.3.ids", "inp.elset.count", "inp.elset.1.ids"})
        EXPECT_EQ(back.getAttribute(key, "absent"), mesh.getAttribute(key)) << key;

    // Written again, the file is the same.
    ASSERT_TRUE(BrelmAbaqusInpIO::writeMesh("again.inp", back, BrelmAbaqusInpIOOptions(), &report));
    // Writing the read-back mesh gives the file again byte for byte, so the text form is stable
    // across a round trip.
    EXPECT_EQ(ReadFile("again.inp"), text);

    BrelmAbaqusInpIOOptions none;
    none.writeNodeSets = false;
    none.writeElementSets = false;
    ASSERT_TRUE(BrelmAbaqusInpIO::writeMesh("plain.inp", back, none, nullptr));
    // No "SET" appears anywhere, which also shows that no other line of the file contains those
    // letters.
    EXPECT_EQ(ReadFile("plain.inp").find("SET"), std::string::npos);
}

TEST(AbaqusInpRead, MalformedFilesTable)
{
    struct Case { const char* name; std::string text; std::string message; };
    // Each case must fail with its exact message. The unsupported type is echoed as written
    // (C3d10), although "c3d8" was accepted earlier. GENERATE needs three fields, a nonzero step
    // and a span that fits in an int. A too-short element fails even with more keywords after it.
    const Case cases[] = {
        {"node fields", "*NODE\n1, 0\n", "INP *NODE 行格式错误"},
        {"node number", "*NODE\n1, 0, 0, zero\n", "INP *NODE 数值解析失败"},
        {"node decimal comma", "*NODE\n1, 0, 0;5, 0\n", "INP *NODE 数值解析失败"},
        {"no type", kNodes + "*ELEMENT, ELSET=x\n1, 1, 2, 3\n", "INP *ELEMENT 缺少 TYPE"},
        {"element type", kNodes + "*ELEMENT, TYPE=C3d10\n1, 1, 2, 3\n", "不支持的 Abaqus 单元类型: C3d10"},
        {"too few nodes", kNodes + "*ELEMENT, TYPE=C3D4\n1, 1, 2, 3\n*NSET, NSET=a\n1\n", "INP *ELEMENT 节点数不足"},
        {"element id", kNodes + "*ELEMENT, TYPE=S3\nx, 1, 2, 3\n", "INP *ELEMENT 单元 ID 解析失败"},
        {"element node", kNodes + "*ELEMENT, TYPE=S3\n1, 1, 2.5, 3\n", "INP *ELEMENT 节点引用解析失败"},
        {"set name", "*NSET, NSET=\n1\n", "*NSET 缺少集合名"},
        {"elset name", "*ELSET\n1\n", "*ELSET 缺少集合名"},
        {"member", "*NSET, NSET=a\n1, b\n", "*NSET 成员解析失败"},
        {"generate fields", "*ELSET, ELSET=a, GENERATE\n1, 5\n", "*ELSET GENERATE 行格式错误"},
        {"generate increment", "*NSET, NSET=a, GENERATE\n1, 5, 0\n", "*NSET GENERATE 数值错误"},
        {"generate number", "*NSET, NSET=a, GENERATE\n1, x, 1\n", "*NSET GENERATE 数值错误"},
        {"generate range", "*NSET, NSET=a, GENERATE\n-2000000000, 2000000000, 1\n", "*NSET GENERATE 范围过大"},
        {"dangling node", kNodes + "*ELEMENT, TYPE=S3\n1, 1, 2, 3\n2, 1, 2, 9\n", "INP 单元引用了不存在的节点"},
    };
    for (const Case& c : cases) {
        BrelmMesh mesh;
        BrelmAbaqusInpIOReport report;
        EXPECT_FALSE(readText(c.text, mesh, &report)) << c.name;
        EXPECT_EQ(report.message, c.message) << c.name;
    }
    BrelmMesh mesh;
    format_test::addNode(mesh, 7, 0, 0, 0);
    BrelmAbaqusInpIOReport report;
    EXPECT_FALSE(readText("*NODE\n1, 0\n", mesh, &report));
    // A parse failure leaves the mesh as it was, with one node.
    EXPECT_EQ(mesh.getNodes().size(), 1u); // parse failures leave the mesh as it was
    EXPECT_FALSE(BrelmAbaqusInpIO::readMesh("missing.inp", mesh, &report));
    EXPECT_EQ(report.message, "无法打开 INP 文件: missing.inp");
    // A directory path fails at opening, just like a missing file.
    EXPECT_FALSE(BrelmAbaqusInpIO::readMesh(".", mesh, &report));
    EXPECT_EQ(report.message, "无法打开 INP 文件: .");
    EXPECT_EQ(mesh.getNodes().size(), 1u);

    // The element check comes after the mesh was refilled with the nodes and earlier elements.
    EXPECT_FALSE(readText(kNodes + "*ELEMENT, TYPE=S3\n1, 1, 2, 3\n2, 1, 2, 9\n", mesh, &report));
    // The report reflects the same split: triangleCount is 1 while nodeCount stays 0.
    EXPECT_EQ(mesh.getNodes().size(), 4u);
    EXPECT_EQ(mesh.getElements().size(), 1u);
    EXPECT_EQ(report.triangleCount, 1);
    EXPECT_EQ(report.nodeCount, 0);
}

TEST(AbaqusInpWrite, Failures)
{
    BrelmAbaqusInpIOReport report;
    BrelmMesh mesh;
    format_test::addNode(mesh, 1, 0, 0, 0);
    format_test::addNode(mesh, 2, 1, 0, 0);
    // Element 5 refers to node 3, which the mesh lacks, so the write fails.
    format_test::addElement(mesh, 5, TRIANGLE, {1, 2, 3});
    EXPECT_FALSE(BrelmAbaqusInpIO::writeMesh("d.inp", mesh, BrelmAbaqusInpIOOptions(), &report));
    EXPECT_EQ(report.message, "INP 单元引用了不存在的节点");

    BrelmMesh typed;
    format_test::addNode(typed, 1, 0, 0, 0);
    // A type value with no INP keyword, over a single node.
    format_test::addElement(typed, 5, static_cast<BrelmMeshElementType>(6), {1});
    EXPECT_FALSE(BrelmAbaqusInpIO::writeMesh("t.inp", typed, BrelmAbaqusInpIOOptions(), &report));
    EXPECT_EQ(report.message, "INP 当前不支持该单元类型写出");

    BrelmMesh sets;
    format_test::addNode(sets, 1, 0, 0, 0);
    // A set count that is not an integer stops the write.
    sets.setAttribute("inp.elset.count", "two");
    EXPECT_FALSE(BrelmAbaqusInpIO::writeMesh("s.inp", sets, BrelmAbaqusInpIOOptions(), &report));
    EXPECT_EQ(report.message, "INP 集合属性无效: inp.elset.count");
    // A huge count costs nothing: only the stored entries are visited.
    sets.setAttribute("inp.elset.count", "2000000000");
    sets.setAttribute("inp.elset.1999999999.name", "far");
    sets.setAttribute("inp.elset.1999999999.ids", "1");
    ASSERT_TRUE(BrelmAbaqusInpIO::writeMesh("s.inp", sets, BrelmAbaqusInpIOOptions(), &report));
    // Only the one stored entry, index 1999999999, is written, as *ELSET far.
    EXPECT_NE(ReadFile("s.inp").find("*ELSET, ELSET=far\n1\n"), std::string::npos);

    BrelmMesh good;
    format_test::buildMixedMesh(good);
    // A missing directory and a directory path both fail at opening.
    for (const std::string path : {"missing/dir/x.inp", "."}) {
        EXPECT_FALSE(BrelmAbaqusInpIO::writeMesh(path, good, BrelmAbaqusInpIOOptions(), &report));
        EXPECT_EQ(report.message, "无法写入 INP 文件: " + path);
    }
    // /dev/full opens, but writes to it fail with no space left, so this failure comes at write
    // time with its own message, and nodeCount is reported as 0.
    EXPECT_FALSE(BrelmAbaqusInpIO::writeMesh("/dev/full", good, BrelmAbaqusInpIOOptions(), &report));
    EXPECT_EQ(report.message, "INP 文件写出失败: /dev/full");
    EXPECT_EQ(report.nodeCount, 0);
}

TEST(AbaqusInpRead, Sniffer)
{
    // Blank lines, comments and indentation are skipped, and the first line left must start with a
    // keyword.
    ASSERT_TRUE(WriteFile("a.inp", "\n** c\n   *HEADING\n"));
    EXPECT_TRUE(BrelmAbaqusInpIO::isLikelyInpFile("a.inp"));
    // A data line before any keyword makes the sniff fail.
    ASSERT_TRUE(WriteFile("b.inp", "** c\n1, 0, 0, 0\n*NODE\n"));
    EXPECT_FALSE(BrelmAbaqusInpIO::isLikelyInpFile("b.inp"));
    // A file of comments only, and a missing file, also give false.
    ASSERT_TRUE(WriteFile("c.inp", "** only\n"));
    EXPECT_FALSE(BrelmAbaqusInpIO::isLikelyInpFile("c.inp"));
    EXPECT_FALSE(BrelmAbaqusInpIO::isLikelyInpFile("missing.inp"));
}

} // namespace test_AbaqusInpIO_cpp
