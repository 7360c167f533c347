// Medit ".mesh": the reader's grammar and attributes, the writer's layout, round trips of
// geometry and auxiliary sections, and the error texts of both directions.
#include "BrelmMesheditIO.h"

#include "FormatTestMeshes.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace test_MeditIO_cpp {

using ovra_test::ReadFile;
using ovra_test::WriteFile;

namespace {

// Version 2 and dimension 3, each keyword with its value on one line.
const std::string kHead = "MeshVersionFormatted 2\nDimension 3\n";
// Four vertices, each with three coordinates and a reference; -3 shows that a negative reference
// reads.
const std::string kVertices = "Vertices\n4\n0 0 0 1\n1 0 0 0\n0 1 0 -3\n0 0 1 2\n";

// Writes the text to in.mesh, overwriting it on each call, then reads it back.
bool readText(const std::string& text, BrelmMesh& mesh, BrelmMesheditIOReport* report)
{
    EXPECT_TRUE(WriteFile("in.mesh", text));
    return BrelmMesheditIO::readMesh("in.mesh", mesh, report);
}

// The node ids of an element as 1-based positions in the mesh's node list.
std::vector<int> nodePositions(const BrelmMesh& mesh, const BrelmMeshElement* element)
{
    // Each id is found by linear search over the node list. An id that is not found is skipped,
    // which gives a shorter list.
    std::vector<int> positions;
    for (int id : element->getNodeIds()) {
        for (std::size_t i = 0; i < mesh.getNodes().size(); ++i) {
            if (mesh.getNodes()[i]->getId() == id) {
                positions.push_back(static_cast<int>(i + 1));
                break;
            }
        }
    }
    return positions;
}

// Every auxiliary section the reader turns into attributes.
const std::string kRichFile =
    "# a comment line\n"
    "MeshVersionFormatted\n  1\n"
    "Dimension 3\n\n"
    "Vertices\n5\n0 0 0 1\n1 0 0 2\n0 1 0 0\n0 0 1 3\n1 1 1 4\n"
    "Edges\n3\n1 2 5\n2 3 0\n3 4 6\n"
    "Triangles\n2\n1 2 3 7 # trailing words are ignored\n\n# inside a section\n2 3 4 8\n"
    "Quadrilaterals\n1\n1 2 5 4 9\n"
    "Tetrahedra\n1\n1 2 3 4 11\n"
    "Hexahedra\n1\n1 2 3 4 5 1 2 3 12\n"
    "Pyramids\n1\n1 2 3 4 5 13\n"
    "Prisms\n1\n1 2 3 4 5 1 14\n"
    "ExtraVerticesAtEdges\n1\n1 2 4 5\n"
    "ExtraVerticesAtTriangles\n1\n2 0\n"
    "ExtraVerticesAtHexahedra\n1\n1 1 5\n"
    "Corners\n2\n1\n5\n"
    "Ridges\n1\n3\n"
    "RequiredVertices\n1\n2\n"
    "RequiredEdges\n1\n1\n"
    "RequiredTriangles\n1\n2\n"
    "RequiredQuadrilaterals\n1\n1\n"
    "RequiredTetrahedra\n1\n1\n"
    "Normals\n2\n0 0 1\n1 0 0\n"
    "NormalAtVertices\n1\n3 +02\n"
    "NormalAtTriangleVertices\n1\n1 2 1\n"
    "NormalAtQuadrilateralVertices\n1\n1 4 2\n"
    "Tangents\n1\n1 0 0\n"
    "TangentsAtEdges\n1\n3 2 1\n"
    "SubDomainFromMesh\n1\n3 1 2\n"
    "CompositeTags\n1\n1 2 3\n"
    "AngleOfCornerBound\n45\n"
    "BoundingBox\n0 1\n0 1\n0 1\n"
    "Fault_SmallTri\n1\n1\n"
    "Fault_NearTri\n1\n2\n"
    "End\n"
    "this line is never read\n";

void expectRichAttributes(const BrelmMesh& mesh)
{
    // Indices in kRichFile are 1-based: Corners 1 and 5 mark nodes[0] and nodes[4], and
    // RequiredVertices 2 marks nodes[1]. NormalAtVertices "3 +02" gives nodes[2] normal index 2,
    // so the plus sign and leading zero still read as a number.
    const auto& nodes = mesh.getNodes();
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[0]->getAttribute("meshedit_corner"), "1");
    EXPECT_EQ(nodes[4]->getAttribute("meshedit_corner"), "1");
    EXPECT_EQ(nodes[1]->getAttribute("meshedit_required"), "1");
    EXPECT_EQ(nodes[2]->getAttribute("meshedit_normal_index"), "2");

    // Elements are grouped by type because the section indices count within each kind.
    std::vector<const BrelmMeshElement*> triangles, quads, hexes, tets;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (e->getType() == TRIANGLE) triangles.push_back(e);
        if (e->getType() == QUADRILATERAL) quads.push_back(e);
        if (e->getType() == HEXAHEDRON) hexes.push_back(e);
        if (e->getType() == TETRAHEDRON) tets.push_back(e);
    }
    ASSERT_EQ(triangles.size(), 2u);
    // RequiredTriangles 2 and Fault_NearTri 2 mark the second triangle, and Fault_SmallTri 1 marks
    // the first. In ExtraVerticesAtTriangles, "2 0" gives the second triangle an empty attribute
    // that is still present, as the "absent" default shows.
    EXPECT_EQ(triangles[1]->getAttribute("meshedit_required"), "1");
    EXPECT_EQ(triangles[1]->getAttribute("meshedit_extra_vertices", "absent"), "");
    // NormalAtTriangleVertices "1 2 1" means triangle 1, its vertex 2, normal 1; the quad's "1 4
    // 2" likewise sets vertex 4 to normal 2.
    EXPECT_EQ(triangles[0]->getAttribute("meshedit_normal_at_vertex.2"), "1");
    EXPECT_EQ(triangles[0]->getAttribute("meshedit_fault_smalltri"), "1");
    EXPECT_EQ(triangles[1]->getAttribute("meshedit_fault_neartri"), "1");
    EXPECT_EQ(quads[0]->getAttribute("meshedit_required"), "1");
    EXPECT_EQ(quads[0]->getAttribute("meshedit_normal_at_vertex.4"), "2");
    EXPECT_EQ(tets[0]->getAttribute("meshedit_required"), "1");
    // ExtraVerticesAtHexahedra "1 1 5" gives hexahedron 1 one extra vertex, vertex 5, stored as
    // that node's id.
    EXPECT_EQ(hexes[0]->getAttribute("meshedit_extra_vertices"), std::to_string(nodes[4]->getId()));

    // Mesh-level sections become a count plus numbered attributes. SubDomainFromMesh is stored
    // under subdomain_from_geom, and each BoundingBox line under its dimension number.
    EXPECT_EQ(mesh.getAttribute("meshedit.normals.count"), "2");
    EXPECT_EQ(mesh.getAttribute("meshedit.normals.2"), "1 0 0");
    EXPECT_EQ(mesh.getAttribute("meshedit.tangents.1"), "1 0 0");
    EXPECT_EQ(mesh.getAttribute("meshedit.subdomain_from_geom.count"), "1");
    EXPECT_EQ(mesh.getAttribute("meshedit.subdomain_from_geom.1"), "3 1 2");
    EXPECT_EQ(mesh.getAttribute("meshedit.composite_tags.1"), "1 2 3");
    EXPECT_EQ(mesh.getAttribute("meshedit.angle_of_corner_bound"), "45");
    EXPECT_EQ(mesh.getAttribute("meshedit.bounding_box.dimension"), "3");
    EXPECT_EQ(mesh.getAttribute("meshedit.bounding_box.3"), "0 1");
}

const BrelmMeshEdge* edgeAt(const BrelmMesh& mesh, std::size_t index)
{
    return mesh.getEdges()[index];
}

} // namespace

TEST(MeditRead, RichFileGivesAttributesAndReferences)
{
    BrelmMesh mesh;
    BrelmMesheditIOReport report;
    ASSERT_TRUE(readText(kRichFile, mesh, &report)) << report.message;
    // The version value sits on the line after its keyword, indented, and still reads as 1.
    EXPECT_EQ(report.meshVersion, 1);
    EXPECT_EQ(report.dimension, 3);
    EXPECT_EQ(report.vertexCount, 5);
    EXPECT_EQ(report.edgeCount, 3);
    EXPECT_EQ(report.triangleCount, 2);
    EXPECT_EQ(report.prismCount, 1);
    expectRichAttributes(mesh);

    const auto& nodes = mesh.getNodes();
    // Reference 1 puts nodes[0] on the boundary with boundary id 1. Reference 0 leaves nodes[2]
    // off the boundary with boundary id -1 and a CAD tag and subdomain of 0.
    EXPECT_TRUE(nodes[0]->isOnBoundary());
    EXPECT_EQ(nodes[0]->getBoundaryId(), 1);
    EXPECT_FALSE(nodes[2]->isOnBoundary());
    EXPECT_EQ(nodes[2]->getBoundaryId(), -1);
    EXPECT_EQ(nodes[2]->getCadTag(), 0);
    EXPECT_EQ(nodes[2]->getSubdomainId(), 0);

    ASSERT_EQ(mesh.getEdges().size(), 3u); // the file's edges, not built ones
    // Edge reference 5 puts the first edge on the boundary. The reference-0 edge is off it but
    // keeps boundary id 0, unlike a vertex's -1.
    EXPECT_TRUE(edgeAt(mesh, 0)->isOnBoundary());
    EXPECT_FALSE(edgeAt(mesh, 1)->isOnBoundary());
    EXPECT_EQ(edgeAt(mesh, 1)->getBoundaryId(), 0);
    EXPECT_EQ(edgeAt(mesh, 0)->getAttribute("meshedit_required"), "1");
    // Ridges 3 and TangentsAtEdges "3 2 1" both point at the third edge; the tangent line sets its
    // vertex 2 to tangent 1.
    EXPECT_EQ(edgeAt(mesh, 2)->getAttribute("meshedit_ridge"), "1");
    EXPECT_EQ(edgeAt(mesh, 2)->getAttribute("meshedit_tangent_at_vertex.2"), "1");
    // ExtraVerticesAtEdges "1 2 4 5" gives edge 1 two extras, vertices 4 and 5, stored as their
    // node ids.
    EXPECT_EQ(edgeAt(mesh, 0)->getAttribute("meshedit_extra_vertices"),
              std::to_string(nodes[3]->getId()) + " " + std::to_string(nodes[4]->getId()));

    const BrelmMeshElement* triangle = mesh.getElements()[0];
    // Element reference 7 fills the CAD tag, subdomain and material alike.
    EXPECT_EQ(triangle->getCadTag(), 7);
    EXPECT_EQ(triangle->getSubdomainId(), 7);
    EXPECT_EQ(triangle->getMaterialId(), 7);
    EXPECT_EQ(nodePositions(mesh, triangle), (std::vector<int> {1, 2, 3}));
}

TEST(MeditRoundTrip, AuxiliarySectionsSurviveReadWriteRead)
{
    BrelmMesh mesh;
    ASSERT_TRUE(readText(kRichFile, mesh, nullptr));
    BrelmMesheditIOReport report;
    ASSERT_TRUE(BrelmMesheditIO::writeMesh("out.mesh", mesh, BrelmMesheditIOOptions(), &report)) << report.message;
    EXPECT_EQ(report.edgeCount, 2); // the edge of reference 0 is not a boundary edge
    BrelmMesh back;
    // Reading back yields the same geometry and every attribute, although one edge was dropped
    // when writing.
    ASSERT_TRUE(BrelmMesheditIO::readMesh("out.mesh", back, &report)) << report.message;
    format_test::expectSameGeometry(mesh, back);
    expectRichAttributes(back);
    // SubDomainFromMesh comes back under the keyword SubDomainFromGeom.
    EXPECT_NE(ReadFile("out.mesh").find("SubDomainFromGeom\n1\n3 1 2\n"), std::string::npos);
    // Element node positions match, so renumbering vertices on write keeps each element's
    // connectivity.
    for (std::size_t i = 0; i < mesh.getElements().size(); ++i)
        EXPECT_EQ(nodePositions(back, back.getElements()[i]), nodePositions(mesh, mesh.getElements()[i]));
}

TEST(MeditRoundTrip, MixedMeshKeepsPositionsExactlyAndReferences)
{
    BrelmMesh mesh;
    format_test::buildMixedMesh(mesh);
    ASSERT_TRUE(BrelmMesheditIO::writeMesh("mixed.mesh", mesh, BrelmMesheditIOOptions(), nullptr));
    BrelmMesh back;
    BrelmMesheditIOReport report;
    ASSERT_TRUE(BrelmMesheditIO::readMesh("mixed.mesh", back, &report)) << report.message;
    // Sections come back grouped by kind, in the writer's order.
    ASSERT_EQ(back.getElements().size(), 6u);
    // buildMixedMesh adds the prism before the pyramid, but the writer puts pyramids first, so
    // those two swap while the other four keep their index.
    const BrelmMeshElementType order[] = {TRIANGLE, QUADRILATERAL, TETRAHEDRON, HEXAHEDRON, PYRAMID, PRISM};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(back.getElements()[i]->getType(), order[i]);
    ASSERT_EQ(back.getNodes().size(), 18u);
    for (std::size_t i = 0; i < 18; ++i) {
        const BrelmMeshNode* e = mesh.getNodes()[i];
        const BrelmMeshNode* a = back.getNodes()[i];
        EXPECT_EQ(a->getPosition().getX(), e->getPosition().getX());
        EXPECT_EQ(a->getPosition().getY(), e->getPosition().getY());
        EXPECT_EQ(a->getPosition().getZ(), e->getPosition().getZ());
        // The vertex reference written is the CAD tag if it is not negative, else the boundary id,
        // else the subdomain, else 0. Node 101 (CAD -4, boundary 0) gets 0. Node 102 (CAD -3,
        // boundary -1, subdomain 1) gets 1. Node 105 (CAD 0) gets 0.
        const int expectedRef = e->getCadTag() >= 0 ? e->getCadTag()
            : e->getBoundaryId() >= 0 ? e->getBoundaryId() : e->getSubdomainId() >= 0 ? e->getSubdomainId() : 0;
        EXPECT_EQ(a->getCadTag(), expectedRef) << i;
    }
    // Tetrahedron: subdomain first; triangle: CAD tag first.
    EXPECT_EQ(back.getElements()[2]->getSubdomainId(), mesh.getElements()[2]->getSubdomainId());
    EXPECT_EQ(back.getElements()[0]->getCadTag(), mesh.getElements()[0]->getCadTag());
    // Index 3 is the hexahedron in both meshes, and its eight vertex positions match.
    EXPECT_EQ(nodePositions(back, back.getElements()[3]), nodePositions(mesh, mesh.getElements()[3]));
}

TEST(MeditWrite, MinimalLayoutAndNumberText)
{
    BrelmMesh mesh;
    format_test::addNode(mesh, 1, 1, 0.1, 2.5);
    format_test::addNode(mesh, 2, 1e17, 0, 1.0 / 3.0);
    format_test::addNode(mesh, 3, -0.0, 10, 7);
    format_test::addElement(mesh, 1, TRIANGLE, {1, 2, 3});
    ASSERT_TRUE(BrelmMesheditIO::writeMesh("min.mesh", mesh, BrelmMesheditIOOptions(), nullptr));
    // The layout is pinned: version 1 by default, Dimension and 3 on separate lines, and a blank
    // line after each section. Numbers use the shortest exact text (1e+17, 0.3333333333333333, and
    // -0 with its sign kept). Untagged nodes and the triangle get reference 0.
    EXPECT_EQ(ReadFile("min.mesh"),
              "MeshVersionFormatted 1\n\nDimension\n3\n\nVertices\n3\n1 0.1 2.5 0\n1e+17 0 0.3333333333333333 0\n"
              "-0 10 7 0\n\nTriangles\n1\n1 2 3 0\n\nEnd\n");
}

TEST(MeditWrite, OptionsAndReferenceRules)
{
    BrelmMesh mesh;
    BrelmMeshNode* n = format_test::addNode(mesh, 1, 0, 0, 0);
    n->setBoundaryId(4);
    n->setSubdomainId(2);
    n->setAttribute("meshedit_required", "1");
    format_test::addNode(mesh, 2, 1, 0, 0);
    format_test::addNode(mesh, 3, 0, 1, 0);
    format_test::addNode(mesh, 4, 0, 0, 1);
    BrelmMeshElement* tet = format_test::addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    tet->setSubdomainId(5);
    tet->setCadTag(9);
    BrelmMeshElement* tri = format_test::addElement(mesh, 2, TRIANGLE, {1, 2, 3});
    tri->setSubdomainId(5);
    tri->setCadTag(9);
    BrelmMeshEdge* edge = new BrelmMeshEdge(1, 2);
    edge->setOnBoundary(true);
    edge->setBoundaryId(-7);
    edge->setAttribute("meshedit_required", "1");
    mesh.addEdge(edge);
    mesh.setAttribute("meshedit.normals.count", "0");

    ASSERT_TRUE(BrelmMesheditIO::writeMesh("a.mesh", mesh, BrelmMesheditIOOptions(), nullptr));
    const std::string text = ReadFile("a.mesh");
    // Node 1, with boundary id 4 and subdomain 2, is written with reference 4. The edge's boundary
    // id -7 is written as 0. The triangle takes CAD tag 9 and the tetrahedron subdomain 5.
    EXPECT_NE(text.find("Vertices\n4\n0 0 0 4\n"), std::string::npos);
    EXPECT_NE(text.find("Edges\n1\n1 2 0\n"), std::string::npos);
    EXPECT_NE(text.find("Triangles\n1\n1 2 3 9\n"), std::string::npos);
    EXPECT_NE(text.find("Tetrahedra\n1\n1 2 3 4 5\n"), std::string::npos);
    // A stored normals count of 0 still writes an empty Normals section, and RequiredVertices
    // comes before RequiredEdges.
    EXPECT_NE(text.find("Normals\n0\n\n"), std::string::npos);
    EXPECT_LT(text.find("RequiredVertices"), text.find("RequiredEdges"));

    BrelmMesheditIOOptions options;
    options.writeBoundaryEdges = false;
    options.writeRequired = false;
    options.meshVersion = 2;
    ASSERT_TRUE(BrelmMesheditIO::writeMesh("b.mesh", mesh, options, nullptr));
    const std::string plain = ReadFile("b.mesh");
    // With boundary edges and required sections off, none of those sections appear, and the header
    // carries the chosen version 2.
    EXPECT_EQ(plain.find("Edges"), std::string::npos);
    EXPECT_EQ(plain.find("Required"), std::string::npos);
    EXPECT_EQ(plain.rfind("MeshVersionFormatted 2\n", 0), 0u);
}

TEST(MeditRead, TwoDimensionalFileAndBoundingBoxRoundTrip)
{
    const std::string text = "MeshVersionFormatted 1\nDimension\n2\nVertices\n3\n0 0 1\n1 0 1\n0 1 0\n"
                             "Triangles\n1\n1 2 3 4\nBoundingBox\n0 1\n0 1\nFault_Inter\n1\n1\nEnd\n";
    BrelmMesh mesh;
    BrelmMesheditIOReport report;
    // In dimension 2, each vertex line holds two coordinates and a reference, z reads as 0, and
    // BoundingBox has two lines.
    ASSERT_TRUE(readText(text, mesh, &report)) << report.message;
    EXPECT_EQ(report.dimension, 2);
    EXPECT_EQ(mesh.getAttribute("meshedit.bounding_box.dimension"), "2");
    EXPECT_EQ(mesh.getAttribute("meshedit.bounding_box.2"), "0 1");
    EXPECT_EQ(mesh.getElements()[0]->getAttribute("meshedit_fault_inter"), "1");
    EXPECT_EQ(mesh.getNodes()[1]->getPosition().getZ(), 0);
    EXPECT_FALSE(mesh.getEdges().empty()); // built from the triangle

    // Written as three-dimensional, with as many box lines as that, so that it reads back.
    ASSERT_TRUE(BrelmMesheditIO::writeMesh("2d.mesh", mesh, BrelmMesheditIOOptions(), &report)) << report.message;
    EXPECT_NE(ReadFile("2d.mesh").find("BoundingBox\n0 1\n0 1\n0 0\n\nFault_Inter\n1\n1\n"), std::string::npos);
    BrelmMesh back;
    ASSERT_TRUE(BrelmMesheditIO::readMesh("2d.mesh", back, &report)) << report.message;
    EXPECT_EQ(back.getElements()[0]->getAttribute("meshedit_fault_inter"), "1");
    // The added box line reads back as the entry for dimension 3.
    EXPECT_EQ(back.getAttribute("meshedit.bounding_box.3"), "0 0");
}

TEST(MeditRead, GrammarEdgeCases)
{
    BrelmMesh mesh;
    BrelmMesheditIOReport report;
    // Count "2 words" is read as 2; Triangles with count 0 satisfy the element requirement.
    ASSERT_TRUE(readText(kHead + "Vertices\n2 words\n0 0 0 0\n1 1 1 0\nTriangles\n0\nEnd\n", mesh, &report))
        << report.message;
    EXPECT_EQ(report.vertexCount, 2);

    // The element indices of RequiredTriangles refer to the last Triangles section.
    ASSERT_TRUE(readText(kHead + kVertices + "Triangles\n1\n1 2 3 0\nTriangles\n1\n2 3 4 0\n"
                                 "RequiredTriangles\n1\n1\nEnd\n", mesh, &report)) << report.message;
    // Index 1 there is the triangle 2 3 4, element [1]; element [0], from the first section, stays
    // unmarked.
    EXPECT_EQ(mesh.getElements()[0]->getAttribute("meshedit_required"), "");
    EXPECT_EQ(mesh.getElements()[1]->getAttribute("meshedit_required"), "1");

    // Tetrahedra before any Dimension line are three-dimensional.
    ASSERT_TRUE(readText("Tetrahedra\n0\nMeshVersionFormatted 1\nDimension 3\n" + kVertices + "End\n", mesh, &report))
        << report.message;

    // A count that is not a number ends the read without a message.
    EXPECT_FALSE(readText(kHead + "Vertices\nmany\n", mesh, &report));
    // Unlike a negative count, which gives a message, a count that is not a number or overflows
    // fails with an empty message.
    EXPECT_EQ(report.message, "");
    EXPECT_FALSE(readText(kHead + "Vertices\n99999999999\n", mesh, &report));
    EXPECT_EQ(report.message, "");
}

TEST(MeditRead, MalformedFilesTable)
{
    struct Case { const char* name; std::string text; std::string message; };
    // tri is a one-triangle section for cases that need a triangle to refer to.
    // ExtraVerticesAtTriangles lines read as the target triangle, an extra count, then that many
    // vertices, so "1 2 4" is one vertex short and "1 1 9" names vertex 9 of four.
    const std::string tri = "Triangles\n1\n1 2 3 0\n";
    // A keyword glued to its value, or followed by a comment, is not recognised, although data
    // lines may carry trailing words. A count of 2000000000 is accepted and fails only when the
    // data runs out. SubDomainFromMesh errors carry the name SubDomainFromGeom. Ridges and
    // TangentsAtEdges with no Edges section, and RequiredTetrahedra with no tetrahedra, are out of
    // range.
    const Case cases[] = {
        {"dimension glued", "MeshVersionFormatted 1\nDimension3\n", "无法识别的 .mesh section: Dimension3"},
        {"keyword with comment", kHead + "Vertices # comment\n", "无法识别的 .mesh section: Vertices # comment"},
        {"version without value", "MeshVersionFormatted\n", "无法识别的 .mesh section: MeshVersionFormatted"},
        {"dimension 4", "MeshVersionFormatted 1\nDimension 4\n", "当前仅支持 Dimension 2 或 3"},
        {"no element section", kHead + kVertices + "Edges\n1\n1 2 0\nEnd\n", ".mesh 文件缺少必要 section"},
        {"no vertices", kHead + "Triangles\n0\n", ".mesh 文件缺少必要 section"},
        {"count missing", kHead + "Vertices\n", "Vertices 缺少数量行"},
        {"fault count missing", kHead + "Fault_BadShape\n", "Fault_BadShape 缺少数量行"},
        {"subdomain count missing", kHead + "SubDomainFromMesh\n", "SubDomainFromMesh 缺少数量行"},
        {"negative count", kHead + "Vertices\n-1\n", "Vertices 数量无效"},
        {"huge count", kHead + "Vertices\n2000000000\n0 0 0 0\n", "Vertices 数据提前结束"},
        {"vertices end", kHead + "Vertices\n2\n0 0 0 0\n", "Vertices 数据提前结束"},
        {"triangles end", kHead + kVertices + "Triangles\n2\n1 2 3 0\n", "Triangles 数据提前结束"},
        {"subdomain end", kHead + "SubDomainFromMesh\n2\nx\n", "SubDomainFromGeom 数据提前结束"},
        {"fault end", kHead + kVertices + tri + "Fault_Overlap\n2\n1\n", "Fault 数据提前结束"},
        {"bounding box end", kHead + "BoundingBox\n0 1\n0 1\n", "BoundingBox 数据提前结束"},
        {"angle missing", kHead + "AngleOfCornerBound\n", "AngleOfCornerBound 缺少数值行"},
        {"vertex 3d", kHead + "Vertices\n1\n0 0 x 0\n", "Vertices 3D 行格式错误"},
        {"vertex 2d", "MeshVersionFormatted 1\nDimension 2\nVertices\n1\n0 0\n", "Vertices 2D 行格式错误"},
        {"edge format", kHead + kVertices + "Edges\n1\n1 2\n", "Edges 行格式错误"},
        {"edge range", kHead + kVertices + "Edges\n1\n1 5 0\n", "Edges 节点引用越界"},
        {"triangle range", kHead + kVertices + "Triangles\n1\n0 1 2 0\n", "Triangles 节点引用越界"},
        {"prism format", kHead + kVertices + "Prisms\n1\n1 2 3 4 1\n", "Prisms 行格式错误"},
        {"2d tetrahedra", "MeshVersionFormatted 1\nDimension 2\nTetrahedra\n0\n", "Dimension 2 不支持 Tetrahedra"},
        {"2d hexahedra", "MeshVersionFormatted 1\nDimension 2\nHexahedra\n0\n", "Dimension 2 不支持 Hexahedra"},
        {"2d pyramids", "MeshVersionFormatted 1\nDimension 2\nPyramids\n0\n", "Dimension 2 不支持 Pyramids"},
        {"2d prisms", "MeshVersionFormatted 1\nDimension 2\nPrisms\n0\n", "Dimension 2 不支持 Prisms"},
        {"corner range", kHead + kVertices + "Corners\n1\n5\n", "Corners 引用越界"},
        {"ridge range", kHead + kVertices + "Ridges\n1\n1\n", "Ridges 引用越界"},
        {"required tets range", kHead + kVertices + "RequiredTetrahedra\n1\n1\n", "RequiredTetrahedra 引用越界"},
        {"normal vertex range", kHead + kVertices + "NormalAtVertices\n1\n9 1\n", "NormalAtVertices 顶点引用越界"},
        {"normal vertex format", kHead + kVertices + "NormalAtVertices\n1\n1\n", "NormalAtVertices 行格式错误"},
        {"normal triangle range", kHead + kVertices + tri + "NormalAtTriangleVertices\n1\n2 1 1\n",
         "NormalAtTriangleVertices 单元引用越界"},
        {"tangent range", kHead + kVertices + "TangentsAtEdges\n1\n1 1 1\n", "TangentsAtEdges 引用越界"},
        {"fault range", kHead + kVertices + tri + "Fault_FreeEdge\n1\n2\n", "Fault triangle 引用越界"},
        {"extra count", kHead + "ExtraVerticesAtEdges\n", "ExtraVerticesAtEdges 缺少数量行"},
        {"extra end", kHead + kVertices + tri + "ExtraVerticesAtTriangles\n1\n", "ExtraVerticesAtTriangles 数据提前结束"},
        {"extra format", kHead + kVertices + tri + "ExtraVerticesAtTriangles\n1\n1\n", "ExtraVerticesAtTriangles 行格式错误"},
        {"extra target", kHead + kVertices + tri + "ExtraVerticesAtTriangles\n1\n2 0\n", "ExtraVerticesAtTriangles 引用越界"},
        {"extra missing", kHead + kVertices + tri + "ExtraVerticesAtTriangles\n1\n1 2 4\n",
         "ExtraVerticesAtTriangles 缺少 extra vertex"},
        {"extra range", kHead + kVertices + tri + "ExtraVerticesAtTriangles\n1\n1 1 9\n",
         "ExtraVerticesAtTriangles extra vertex 引用越界"},
        {"unknown", kHead + "Solids\n", "无法识别的 .mesh section: Solids"},
    };
    for (const Case& c : cases) {
        BrelmMesh mesh;
        BrelmMesheditIOReport report;
        EXPECT_FALSE(readText(c.text, mesh, &report)) << c.name;
        EXPECT_EQ(report.message, c.message) << c.name;
    }
    BrelmMesh mesh;
    format_test::addNode(mesh, 3, 1, 1, 1);
    BrelmMesheditIOReport report;
    EXPECT_FALSE(BrelmMesheditIO::readMesh("missing.mesh", mesh, &report));
    EXPECT_EQ(report.message, "无法打开 .mesh 文件: missing.mesh");
    EXPECT_EQ(mesh.getNodes().size(), 1u); // untouched
    // A directory path also fails at opening.
    EXPECT_FALSE(BrelmMesheditIO::readMesh(".", mesh, &report));
    EXPECT_EQ(report.message, "无法打开 .mesh 文件: .");
}

TEST(MeditWrite, FailuresTable)
{
    BrelmMesheditIOReport report;
    BrelmMesh empty;
    // An empty mesh is refused before any text is written, so e.mesh holds nothing.
    EXPECT_FALSE(BrelmMesheditIO::writeMesh("e.mesh", empty, BrelmMesheditIOOptions(), &report));
    EXPECT_EQ(report.message, "空网格无法写出为 .mesh");
    EXPECT_TRUE(ReadFile("e.mesh").empty());

    // Three nodes with ids 1–3; each block adds one faulty item.
    auto base = [](BrelmMesh& mesh) {
        format_test::addNode(mesh, 1, 0, 0, 0);
        format_test::addNode(mesh, 2, 1, 0, 0);
        format_test::addNode(mesh, 3, 0, 1, 0);
    };
    {
        BrelmMesh mesh;
        base(mesh);
        // A type value outside the six kinds the writer handles.
        format_test::addElement(mesh, 1, static_cast<BrelmMeshElementType>(8), {1, 2, 3});
        EXPECT_FALSE(BrelmMesheditIO::writeMesh("t.mesh", mesh, BrelmMesheditIOOptions(), &report));
        EXPECT_EQ(report.message,
                  "BrelmMesheditIO 当前仅支持 Triangle/Quadrilateral/Tetrahedron/Hexahedron/Prism/Pyramid 写出");
    }
    {
        BrelmMesh mesh;
        base(mesh);
        // Node 99 is not in the mesh.
        format_test::addElement(mesh, 1, TRIANGLE, {1, 2, 99});
        EXPECT_FALSE(BrelmMesheditIO::writeMesh("u.mesh", mesh, BrelmMesheditIOOptions(), &report));
        EXPECT_EQ(report.message, "Triangles 写出时节点引用丢失");
    }
    {
        BrelmMesh mesh;
        base(mesh);
        // A quadrilateral with three nodes fails on its node count.
        format_test::addElement(mesh, 1, QUADRILATERAL, {1, 2, 3});
        EXPECT_FALSE(BrelmMesheditIO::writeMesh("q.mesh", mesh, BrelmMesheditIOOptions(), &report));
        EXPECT_EQ(report.message, "Quadrilateral 单元节点数错误");
    }
    {
        BrelmMesh mesh;
        base(mesh);
        // The extra-vertex list names node 77, which is absent.
        format_test::addElement(mesh, 1, TRIANGLE, {1, 2, 3})->setAttribute("meshedit_extra_vertices", "1 77");
        EXPECT_FALSE(BrelmMesheditIO::writeMesh("x.mesh", mesh, BrelmMesheditIOOptions(), &report));
        EXPECT_EQ(report.message, "ExtraVerticesAtTriangles 写出时 extra vertex 引用丢失");
    }
    {
        BrelmMesh mesh;
        base(mesh);
        format_test::addElement(mesh, 1, TRIANGLE, {1, 2, 3});
        // A boundary id of 3, with no on-boundary flag, puts the edge among those written, so its
        // missing node 42 fails the write.
        BrelmMeshEdge* edge = new BrelmMeshEdge(1, 42);
        edge->setBoundaryId(3);
        mesh.addEdge(edge);
        EXPECT_FALSE(BrelmMesheditIO::writeMesh("g.mesh", mesh, BrelmMesheditIOOptions(), &report));
        EXPECT_EQ(report.message, "Edges 写出时节点引用丢失");
    }
    {
        BrelmMesh mesh;
        base(mesh);
        format_test::addElement(mesh, 1, TRIANGLE, {1, 2, 3});
        // Count attributes must be integers.
        mesh.setAttribute("meshedit.tangents.count", "lots");
        EXPECT_FALSE(BrelmMesheditIO::writeMesh("n.mesh", mesh, BrelmMesheditIOOptions(), &report));
        EXPECT_EQ(report.message, "meshedit 属性不是有效整数: meshedit.tangents.count");
    }
    BrelmMesh mesh;
    base(mesh);
    format_test::addElement(mesh, 1, TRIANGLE, {1, 2, 3});
    // A missing directory and a directory path both fail at creation.
    for (const std::string path : {"missing/dir/x.mesh", "."}) {
        EXPECT_FALSE(BrelmMesheditIO::writeMesh(path, mesh, BrelmMesheditIOOptions(), &report));
        EXPECT_EQ(report.message, "无法创建 .mesh 文件: " + path);
    }
    // /dev/full accepts the open but fails the writes. This message names no path, and vertexCount
    // is reported as 0.
    EXPECT_FALSE(BrelmMesheditIO::writeMesh("/dev/full", mesh, BrelmMesheditIOOptions(), &report));
    EXPECT_EQ(report.message, ".mesh 文件写出失败");
    EXPECT_EQ(report.vertexCount, 0);
}

TEST(MeditRead, Sniffer)
{
    // The first line that is neither blank nor a comment only has to begin with
    // MeshVersionFormatted, so the glued suffix X still passes.
    ASSERT_TRUE(WriteFile("a.mesh", "\n# c\n  MeshVersionFormattedX\n"));
    EXPECT_TRUE(BrelmMesheditIO::isLikelyMesheditFile("a.mesh"));
    // Dimension on the first line fails, even though a version line follows it.
    ASSERT_TRUE(WriteFile("b.mesh", "Dimension 3\nMeshVersionFormatted 1\n"));
    EXPECT_FALSE(BrelmMesheditIO::isLikelyMesheditFile("b.mesh"));
    EXPECT_FALSE(BrelmMesheditIO::isLikelyMesheditFile("missing.mesh"));
}

TEST(MeditRead, LargeFileReadsWholeWhileItsPassedTextIsHandedBack)
{
    // Over 8 MB and 65,536 records of vertices, so the reader hands back passed pages of
    // the text several times; the last vertices and the elements after them still read.
    const int count = 300000;
    // For vertex i: x = i + 0.25, y is 0.5 with trailing zeros, z = i % 97 + 0.125 and the
    // reference is i % 5.
    std::string text = "MeshVersionFormatted 2\nDimension 3\nVertices\n" + std::to_string(count) + "\n";
    text.reserve(static_cast<size_t>(count) * 48);
    for (int i = 1; i <= count; ++i)
        text += std::to_string(i) + ".25 0.5000000000000 " + std::to_string(i % 97) + ".125 " + std::to_string(i % 5)
                + "\n";
    // The second triangle uses the last three vertices with reference 6, so it can only be built
    // if the final vertices are still there after the earlier text has been handed back.
    text += "Triangles\n2\n1 2 3 4\n" + std::to_string(count - 2) + " " + std::to_string(count - 1) + " "
            + std::to_string(count) + " 6\nEnd\n";
    // A guard that keeps the text above 9 MiB, so a change to the line format cannot shrink it
    // below the size the test is about.
    ASSERT_GT(text.size(), size_t(9) << 20);
    ASSERT_TRUE(WriteFile("large.mesh", text));
    BrelmMesh mesh;
    BrelmMesheditIOReport report;
    ASSERT_TRUE(BrelmMesheditIO::readMesh("large.mesh", mesh, &report)) << report.message;
    ASSERT_EQ(mesh.getNodeCount(), count);
    ASSERT_EQ(mesh.getElementCount(), 2);
    const BrelmMeshNode* last = mesh.getNodes().back();
    // For i = 300000: x = 300000.25, z = 300000 % 97 + 0.125 = 76.125, and the reference is 300000
    // % 5 = 0.
    EXPECT_EQ(last->getPosition().getX(), count + 0.25);
    EXPECT_EQ(last->getPosition().getZ(), count % 97 + 0.125);
    EXPECT_EQ(last->getCadTag(), count % 5);
    const std::vector<int>& ids = mesh.getElements().back()->getNodeIds();
    ASSERT_EQ(ids.size(), 3u);
    // Looking up the triangle's third node id returns the same pointer as the last node.
    EXPECT_EQ(mesh.getNode(ids[2]), last);
    EXPECT_EQ(mesh.getElements().back()->getCadTag(), 6);
    // There is no Edges section, so edges are built: two triangles with no shared vertex give 3 +
    // 3 = 6.
    EXPECT_EQ(mesh.getEdgeCount(), 6);
}

} // namespace test_MeditIO_cpp
