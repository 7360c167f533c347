// Legacy VTK: exact round trip of every node and element field, the reader's tolerances,
// its error texts, and writer failures.
#include "BrelmVtkLegacyIO.h"

#include "FormatTestMeshes.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace test_VtkLegacyIO_cpp {

using ovra_test::ReadFile;
using ovra_test::WriteFile;

namespace {

// The four header lines in the order the reader requires: version marker, title, ASCII, then the
// dataset line. Tests append sections after them.
const std::string kHead = "# vtk DataFile Version 3.0\ntitle\nASCII\nDATASET UNSTRUCTURED_GRID\n";
// One triangle over three points. CELLS 1 4 means one cell and four integers in all (the count 3
// plus three indices), and 5 is VTK's triangle type. The blank line after the points is tolerated.
const std::string kTriangle = kHead + "POINTS 3 double\n0 0 0\n1 0 0\n0 1 0\n\nCELLS 1 4\n3 0 1 2\nCELL_TYPES 1\n5\n";

} // namespace

// Writes a mixed mesh and reads it back, comparing node and element fields index by index, so the
// order of nodes and elements must be kept.
TEST(VtkLegacyIO, RoundTripKeepsEveryField)
{
    BrelmMesh mesh;
    format_test::buildMixedMesh(mesh);
    BrelmVtkLegacyIOReport report;
    // The writer fills the report with counts per type, and the same report is reused for the
    // read.
    ASSERT_TRUE(BrelmVtkLegacyIO::writeMesh("m.vtk", mesh, BrelmVtkLegacyIOOptions(), &report)) << report.message;
    EXPECT_EQ(report.nodeCount, 18);
    EXPECT_EQ(report.elementCount, 6);
    EXPECT_EQ(report.prismCount, 1);
    EXPECT_TRUE(BrelmVtkLegacyIO::isLikelyLegacyVtkFile("m.vtk"));

    BrelmMesh back;
    ASSERT_TRUE(BrelmVtkLegacyIO::readMesh("m.vtk", back, &report)) << report.message;
    // A successful read leaves the message empty, clearing whatever the write left there.
    EXPECT_EQ(report.message, "");
    EXPECT_EQ(report.nodeCount, 18);
    EXPECT_EQ(report.hexahedronCount, 1);
    format_test::expectSameGeometry(mesh, back);
    // Ids, flags, tags and seed data travel as named scalar arrays. They match here only if each
    // is written and read back onto the same index.
    for (std::size_t i = 0; i < mesh.getNodes().size(); ++i) {
        const BrelmMeshNode* e = mesh.getNodes()[i];
        const BrelmMeshNode* a = back.getNodes()[i];
        EXPECT_EQ(a->getId(), e->getId());
        EXPECT_EQ(a->getBoundaryId(), e->getBoundaryId());
        EXPECT_EQ(a->isOnBoundary(), e->isOnBoundary());
        EXPECT_EQ(a->getCadTag(), e->getCadTag());
        EXPECT_EQ(a->getSubdomainId(), e->getSubdomainId());
        EXPECT_EQ(a->getSeedType(), e->getSeedType());
        EXPECT_EQ(a->getSeedIndex(), e->getSeedIndex());
    }
    for (std::size_t i = 0; i < mesh.getElements().size(); ++i) {
        const BrelmMeshElement* e = mesh.getElements()[i];
        const BrelmMeshElement* a = back.getElements()[i];
        EXPECT_EQ(a->getNodeIds(), e->getNodeIds());
        EXPECT_EQ(a->getId(), e->getId());
        EXPECT_EQ(a->getCadTag(), e->getCadTag());
        EXPECT_EQ(a->getSubdomainId(), e->getSubdomainId());
        EXPECT_EQ(a->getMaterialId(), e->getMaterialId());
        EXPECT_EQ(a->getSeedType(), e->getSeedType());
        EXPECT_EQ(a->getSeedIndex(), e->getSeedIndex());
    }
    // The read mesh has edges, so the reader derives them from the elements it built.
    EXPECT_FALSE(back.getEdges().empty());
}

// Node ids 5, 6 and 9 become point indices 0, 1 and 2 in insertion order, so the element {9, 5, 6}
// is written as "3 2 0 1".
TEST(VtkLegacyIO, WrittenTextLayout)
{
    BrelmMesh mesh;
    format_test::addNode(mesh, 5, 0, 0.5, 10);
    format_test::addNode(mesh, 6, 1e-7, 123456789, -1);
    format_test::addNode(mesh, 9, 1.0 / 3.0, 0, 0);
    format_test::addElement(mesh, 2, TRIANGLE, {9, 5, 6});
    BrelmVtkLegacyIOOptions options;
    options.writePointData = false;
    // A null report is accepted on write.
    ASSERT_TRUE(BrelmVtkLegacyIO::writeMesh("t.vtk", mesh, options, nullptr));
    const std::string text = ReadFile("t.vtk");
    // The header says float, yet coordinates are written as the shortest exact double text: 1/3 as
    // 0.3333333333333333 and 1e-7 as 1e-07. Each section is followed by a blank line.
    EXPECT_EQ(text.substr(0, text.find("CELL_DATA")),
              "# vtk DataFile Version 3.0\nBrelm Mesh\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 3 float\n"
              "0 0.5 10\n1e-07 123456789 -1\n0.3333333333333333 0 0\n\nCELLS 1 4\n3 2 0 1\n\nCELL_TYPES 1\n5\n\n");
    // The element id 2 travels as an int scalar under CELL_DATA, because point indices alone lose
    // the ids.
    EXPECT_NE(text.find("CELL_DATA 1\nSCALARS brelm_element_id int 1\nLOOKUP_TABLE default\n2\n"), std::string::npos);
    // With writePointData off, no POINT_DATA section is written.
    EXPECT_EQ(text.find("POINT_DATA"), std::string::npos);

    // An empty mesh still writes the three sections with zero counts and no data sections.
    BrelmMesh empty;
    ASSERT_TRUE(BrelmVtkLegacyIO::writeMesh("e.vtk", empty, BrelmVtkLegacyIOOptions(), nullptr));
    EXPECT_EQ(ReadFile("e.vtk"), "# vtk DataFile Version 3.0\nBrelm Mesh\nASCII\nDATASET UNSTRUCTURED_GRID\n"
                                 "POINTS 0 float\n\nCELLS 0 0\n\nCELL_TYPES 0\n");
}

// Shows what the reader accepts, and what it drops without failing.
TEST(VtkLegacyIO, ReaderDefaultsAndTolerances)
{
    // Lower-case variants, a wrong list size, NORMALS and other sections skipped, arrays that
    // are dropped (three components, unknown names, node arrays under CELL_DATA).
    const std::string text = "# vtk DataFile Version 2.0\n\nascii\ndataset unstructured_grid\n\n"
                             "POINTS 4 float\n0 0 0 1 0\n0 0 1 0 0 0 1\n"
                             "CELLS 1 99\n4 0 1 2 3\nCELL_TYPES 1\n10\n"
                             "point_data 4\nNORMALS n float\n0 0 1\n0 0 1\n0 0 1\n0 0 1\n"
                             "Scalars brelm_boundary_id float\nlookup_table t\n1.9 -2.9 3 4\n"
                             "SCALARS brelm_node_cad_tag int 3\nLOOKUP_TABLE default\n1 2 3 4 5 6 7 8 9 10 11 12\n"
                             "SCALARS temperature double 1\nLOOKUP_TABLE default\n1 2 3 4\n"
                             "CELL_DATA 1\nSCALARS brelm_node_id int 1\nLOOKUP_TABLE default\n77\n"
                             "SCALARS brelm_material_id int\nLOOKUP_TABLE default\n8\n"
                             "SCALARS brelm_material_id int\nLOOKUP_TABLE default\n9\n";
    ASSERT_TRUE(WriteFile("r.vtk", text));
    // The mesh starts with a node and an attribute. readMesh replaces the whole mesh, so
    // afterwards it holds four nodes and the attribute is gone.
    BrelmMesh mesh;
    format_test::addNode(mesh, 1, 5, 5, 5);
    mesh.setAttribute("old", "x");
    BrelmVtkLegacyIOReport report;
    ASSERT_TRUE(BrelmVtkLegacyIO::readMesh("r.vtk", mesh, &report)) << report.message;
    EXPECT_FALSE(mesh.hasAttribute("old"));
    ASSERT_EQ(mesh.getNodes().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The node-id array is absent and the cad-tag array has three components, so ids fall back
        // to index plus one and cad tags to -1.
        EXPECT_EQ(mesh.getNodes()[i]->getId(), i + 1);
        EXPECT_EQ(mesh.getNodes()[i]->getCadTag(), -1);
    }
    EXPECT_EQ(mesh.getNodes()[0]->getBoundaryId(), 1);  // truncated toward zero
    EXPECT_EQ(mesh.getNodes()[1]->getBoundaryId(), -2);
    // Coordinates are read as a token stream across lines, so "0 0 0 1 0" and "0 0 1 0 0 0 1"
    // split into four triples, the last being (0, 0, 1).
    EXPECT_EQ(mesh.getNodes()[3]->getPosition().getZ(), 1);
    ASSERT_EQ(mesh.getElements().size(), 1u);
    // The brelm_node_id array under CELL_DATA is dropped, so the element id defaults to 1.
    EXPECT_EQ(mesh.getElements()[0]->getId(), 1);
    EXPECT_EQ(mesh.getElements()[0]->getMaterialId(), 9); // the later array replaces the earlier
    // Point indices 0 to 3 map to node ids 1 to 4. Type 10 is VTK's tetrahedron, and the declared
    // list size 99 is not checked.
    EXPECT_EQ(mesh.getElements()[0]->getNodeIds(), (std::vector<int> {1, 2, 3, 4}));
    EXPECT_EQ(report.tetrahedronCount, 1);
}

// Each malformed file must fail with its own message, and must fail the same way with and without
// a report.
TEST(VtkLegacyIO, MalformedFilesTable)
{
    struct Case { const char* name; std::string text; std::string message; };
    const std::string cells = "CELLS 1 4\n3 0 1 2\nCELL_TYPES 1\n5\n";
    const std::string points = "POINTS 3 float\n0 0 0 1 0 0 0 1 0\n";
    // Header lines must come in order with no blank line before DATASET. POINTS, CELLS and
    // CELL_TYPES are matched case sensitively, unlike the data-section keywords. Huge counts fail
    // as incomplete data, and counts must match earlier counts. SCALARS need a LOOKUP_TABLE and an
    // enclosing data section. A Vectors or FIELD section stops the read. Cell type, node count and
    // index range are checked too.
    const Case cases[] = {
        {"empty", "", "VTK 文件头无效"},
        {"header", "# VTK\n", "VTK 文件头无效"},
        {"binary", "# vtk x\nt\nBINARY\n", "当前仅支持 legacy VTK ASCII"},
        {"missing line 3", "# vtk x\nt\n", "当前仅支持 legacy VTK ASCII"},
        {"polydata", "# vtk x\nt\nASCII\nDATASET POLYDATA\n", "当前仅支持 DATASET UNSTRUCTURED_GRID"},
        {"blank before dataset", "# vtk x\nt\nASCII\n\nDATASET UNSTRUCTURED_GRID\n", "当前仅支持 DATASET UNSTRUCTURED_GRID"},
        {"no points", kHead, "VTK 文件缺少 POINTS section"},
        {"points lower case", kHead + "points 1 float\n0 0 0\n", "VTK POINTS 头格式错误"},
        {"negative points", kHead + "POINTS -1 float\n", "VTK POINTS 头格式错误"},
        {"short points", kHead + "POINTS 2 float\n0 0 0 1 1\n", "VTK POINTS 数据不完整"},
        {"huge points", kHead + "POINTS 2000000000 float\n0 0 0\n", "VTK POINTS 数据不完整"},
        {"no cells", kHead + points, "VTK 文件缺少 CELLS section"},
        {"bad cells header", kHead + points + "CELL 1 4\n", "VTK CELLS 头格式错误"},
        {"negative cells", kHead + points + "CELLS -2 4\n", "VTK CELLS 头格式错误"},
        {"cell count missing", kHead + points + "CELLS 1 4\n", "VTK CELLS 数据不完整"},
        {"negative cell size", kHead + points + "CELLS 1 4\n-3 0 1 2\n", "VTK CELLS 数据不完整"},
        {"cell refs missing", kHead + points + "CELLS 1 4\n3 0 1\n", "VTK CELLS 节点引用不完整"},
        {"huge cell size", kHead + points + "CELLS 1 4\n2000000000 0 1\n", "VTK CELLS 节点引用不完整"},
        {"no cell types", kHead + points + "CELLS 1 4\n3 0 1 2\n", "VTK 文件缺少 CELL_TYPES section"},
        {"cell types count", kHead + points + "CELLS 1 4\n3 0 1 2\nCELL_TYPES 2\n5 5\n", "VTK CELL_TYPES 头格式错误"},
        {"cell types data", kHead + points + "CELLS 1 4\n3 0 1 2\nCELL_TYPES 1\n", "VTK CELL_TYPES 数据不完整"},
        {"point data count", kHead + points + cells + "POINT_DATA 2\n", "POINT_DATA 数量与 POINTS 不一致"},
        {"cell data count", kHead + points + cells + "CELL_DATA 3\n", "CELL_DATA 数量与 CELLS 不一致"},
        {"no lookup table", kHead + points + cells + "POINT_DATA 3\nSCALARS a int 1\n1 2 3\n", "VTK SCALARS 缺少 LOOKUP_TABLE"},
        {"no context", kHead + points + cells + "SCALARS a int 1\nLOOKUP_TABLE default\n1 2 3\n",
         "VTK SCALARS 缺少 POINT_DATA/CELL_DATA 上下文"},
        {"short scalars", kHead + points + cells + "POINT_DATA 3\nSCALARS a int 1\nLOOKUP_TABLE default\n1 2\n",
         "VTK SCALARS 数据不完整: a"},
        {"huge components", kHead + points + cells + "POINT_DATA 3\nSCALARS a int 2000000000\nLOOKUP_TABLE default\n1\n",
         "VTK SCALARS 数据不完整: a"},
        {"vectors", kHead + points + cells + "POINT_DATA 3\nVectors v float\n", "当前 BrelmVtkLegacyIO 不支持复杂数据数组: Vectors"},
        {"field", kHead + points + cells + "FIELD f 1\n", "当前 BrelmVtkLegacyIO 不支持复杂数据数组: FIELD"},
        {"polygon", kHead + points + "CELLS 1 4\n3 0 1 2\nCELL_TYPES 1\n7\n", "不支持的 VTK cell type: 7"},
        {"node count", kHead + points + "CELLS 1 5\n4 0 1 2 0\nCELL_TYPES 1\n5\n", "VTK cell 节点数与 cell type 不一致"},
        {"index range", kHead + points + "CELLS 1 4\n3 0 1 3\nCELL_TYPES 1\n5\n", "VTK cell 引用的 point 索引越界"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile("bad.vtk", c.text));
        BrelmVtkLegacyIOReport report;
        BrelmMesh mesh;
        EXPECT_FALSE(BrelmVtkLegacyIO::readMesh("bad.vtk", mesh, &report)) << c.name;
        EXPECT_EQ(report.message, c.message) << c.name;
        // The second read passes a null report, showing that the failure path needs none.
        EXPECT_FALSE(BrelmVtkLegacyIO::readMesh("bad.vtk", mesh, nullptr)) << c.name;
    }
    BrelmVtkLegacyIOReport report;
    BrelmMesh mesh;
    // Missing files and directories fail at open, with the path in the message.
    EXPECT_FALSE(BrelmVtkLegacyIO::readMesh("missing.vtk", mesh, &report));
    EXPECT_EQ(report.message, "无法打开 VTK 文件: missing.vtk");
    EXPECT_FALSE(BrelmVtkLegacyIO::readMesh(".", mesh, &report));
    EXPECT_EQ(report.message, "无法打开 VTK 文件: .");
}

// Failures while parsing leave the mesh untouched, while a failure while building the mesh leaves
// what was built so far.
TEST(VtkLegacyIO, FailureBeforeBuildLeavesMeshAndBuildFailureKeepsEarlierCells)
{
    BrelmMesh mesh;
    format_test::addNode(mesh, 42, 1, 2, 3);
    // The POINT_DATA count 2 differs from the three points. This is caught before the mesh is
    // changed, so node 42 remains.
    ASSERT_TRUE(WriteFile("a.vtk", kTriangle + "POINT_DATA 2\n"));
    EXPECT_FALSE(BrelmVtkLegacyIO::readMesh("a.vtk", mesh, nullptr));
    ASSERT_EQ(mesh.getNodes().size(), 1u);
    EXPECT_EQ(mesh.getNodes()[0]->getId(), 42);

    // The second cell cites point 9 of three. By then the mesh holds the new points and the first
    // triangle, and the report counts that triangle while nodeCount stays 0.
    ASSERT_TRUE(WriteFile("b.vtk", kHead + "POINTS 3 double\n0 0 0\n1 0 0\n0 1 0\nCELLS 2 8\n3 0 1 2\n3 0 1 9\n"
                                           "CELL_TYPES 2\n5\n5\n"));
    BrelmVtkLegacyIOReport report;
    EXPECT_FALSE(BrelmVtkLegacyIO::readMesh("b.vtk", mesh, &report));
    EXPECT_EQ(mesh.getNodes().size(), 3u);
    EXPECT_EQ(mesh.getElements().size(), 1u);
    EXPECT_EQ(report.triangleCount, 1);
    EXPECT_EQ(report.nodeCount, 0);
}

// Shows what the writer leaves on disk and in the report when it stops partway.
TEST(VtkLegacyIO, WriterFailures)
{
    BrelmMesh mesh;
    format_test::addNode(mesh, 1, 0, 0, 0);
    format_test::addNode(mesh, 2, 1, 0, 0);
    // The element cites node 3, which does not exist. The writer has already emitted the CELLS
    // header when it meets it, so the file keeps that line but has no CELL_TYPES.
    format_test::addElement(mesh, 1, TRIANGLE, {1, 2, 3});
    BrelmVtkLegacyIOReport report;
    EXPECT_FALSE(BrelmVtkLegacyIO::writeMesh("dangling.vtk", mesh, BrelmVtkLegacyIOOptions(), &report));
    EXPECT_EQ(report.message, "VTK 写出遇到不存在的节点引用");
    // On failure nodeCount stays 0 even though the points were written.
    EXPECT_EQ(report.nodeCount, 0);
    const std::string partial = ReadFile("dangling.vtk");
    EXPECT_NE(partial.find("CELLS 1 4\n"), std::string::npos);
    EXPECT_EQ(partial.find("CELL_TYPES"), std::string::npos);

    BrelmMesh other;
    format_test::addNode(other, 1, 0, 0, 0);
    // Type value 9 is rejected before anything is written, so the file exists but is empty.
    format_test::addElement(other, 1, static_cast<BrelmMeshElementType>(9), {1});
    EXPECT_FALSE(BrelmVtkLegacyIO::writeMesh("type.vtk", other, BrelmVtkLegacyIOOptions(), &report));
    EXPECT_EQ(report.message, "VTK 当前不支持该单元类型写出");
    EXPECT_EQ(ReadFile("type.vtk"), "");

    BrelmMesh good;
    format_test::buildMixedMesh(good);
    // A path in a missing directory and a directory path both fail at open.
    for (const std::string path : {"missing/dir/x.vtk", "."}) {
        EXPECT_FALSE(BrelmVtkLegacyIO::writeMesh(path, good, BrelmVtkLegacyIOOptions(), &report));
        EXPECT_EQ(report.message, "无法写入 VTK 文件: " + path);
    }
    // /dev/full opens but its writes fail, giving the write-failure message rather than the open
    // one.
    EXPECT_FALSE(BrelmVtkLegacyIO::writeMesh("/dev/full", good, BrelmVtkLegacyIOOptions(), &report));
    EXPECT_EQ(report.message, "VTK 文件写出失败: /dev/full");
    EXPECT_EQ(report.nodeCount, 0);
}

// The marker "# vtk" may appear anywhere on the first line, but not on a later one.
TEST(VtkLegacyIO, Sniffer)
{
    ASSERT_TRUE(WriteFile("a.vtk", "xx # vtk yy\n"));
    EXPECT_TRUE(BrelmVtkLegacyIO::isLikelyLegacyVtkFile("a.vtk"));
    ASSERT_TRUE(WriteFile("b.vtk", "\n# vtk\n"));
    EXPECT_FALSE(BrelmVtkLegacyIO::isLikelyLegacyVtkFile("b.vtk"));
    EXPECT_FALSE(BrelmVtkLegacyIO::isLikelyLegacyVtkFile("missing.vtk"));
}

} // namespace test_VtkLegacyIO_cpp
