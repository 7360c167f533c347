/*
 * Tests tetrahedral meshing of a box and the VTK legacy ASCII export of the OCC mesh generator.
 * The tetrahedral tests check that shape keys reach every node and element, that a null shape is
 * rejected at once, and that tolerant mode is refused with a warning. The export tests build small
 * meshes by hand with Node and write them through Export to "mesh.vtk" in the working directory.
 * They then compare the whole text against kHeader plus the POINTS, CELLS and CELL_TYPES sections.
 */
#include "BrelmOCCMeshGenerator.h"
#include "OccTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_BrelmOCCTetrahedralAndVtk_cpp {

namespace {

// A negative id leaves the node's own id alone, so the cell tests can give nodes ids that differ
// from their point indices.
BrelmMeshNode* Node(BrelmMesh& mesh, double x, double y, double z, int id = -1)
{
    BrelmMeshNode* node = new BrelmMeshNode(x, y, z);
    if (id >= 0)
        node->setId(id);
    mesh.addNode(node);
    return node;
}

// The file is read back even when the export reports failure, so a test can inspect what was
// partly written; ok receives the export's return value.
std::string Export(const BrelmMesh* mesh, bool* ok = nullptr)
{
    BrelmOCCMeshGenerator generator;
    const bool written = generator.exportToVTK(mesh, "mesh.vtk");
    if (ok != nullptr)
        *ok = written;
    return ovra_test::ReadFile("mesh.vtk");
}

const char kHeader[] = "# vtk DataFile Version 3.0\nBrelm Mesh from OCC\nASCII\nDATASET UNSTRUCTURED_GRID\n";

} // namespace

TEST(BrelmOCCTetrahedral, BoxIsFilledAndEveryNodeAndTetrahedronCarriesTheShapeKeys)
{
    BrelmOCCMeshGenerator generator;
    BrelmMeshGenerationResult result = generator.generateTetrahedralMesh(occ_test::Box(4.0), 1.0);
    std::unique_ptr<BrelmMesh> mesh(result.mesh);
    ASSERT_EQ(result.status, 0) << result.message;
    ASSERT_TRUE(mesh);
    ASSERT_GT(mesh->getElementCountByType(TETRAHEDRON), 0);
    // A box has 6 faces, 12 edges and 8 vertices, and every node must carry these counts as
    // strings.
    for (const BrelmMeshNode* n : mesh->getNodes()) {
        EXPECT_EQ(n->getAttribute("occ.shape.type"), "solid");
        EXPECT_EQ(n->getAttribute("occ.shape.face_count"), "6");
        EXPECT_EQ(n->getAttribute("occ.shape.edge_count"), "12");
        EXPECT_EQ(n->getAttribute("occ.shape.vertex_count"), "8");
    }
    for (const BrelmMeshElement* e : mesh->getElements())
        EXPECT_EQ(e->getAttribute("occ.shape.vertex_count"), "8");
    for (const std::string& w : result.warnings)
        EXPECT_EQ(w.find("non-manifold"), std::string::npos);
}

TEST(BrelmOCCTetrahedral, NullShapeFailsAtOnce)
{
    BrelmOCCMeshGenerator generator;
    BrelmMeshGenerationResult result = generator.generateTetrahedralMesh(TopoDS_Shape(), 1.0);
    // A null shape stops generation before any mesh or warning exists: status 1, no mesh, empty
    // warnings.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.message, "Cannot mesh null shape");
    EXPECT_EQ(result.mesh, nullptr);
    EXPECT_TRUE(result.warnings.empty());
}

TEST(BrelmOCCTetrahedral, TolerantModeIsRefusedWithAWarning)
{
    BrelmMeshParameters p;
    p.elementSize = 1.0;
    p.minElementSize = 1.0;
    p.useShapeTolerance = true;
    BrelmOCCMeshGenerator generator;
    BrelmMeshGenerationResult result = generator.generateTetrahedralMesh(occ_test::Box(4.0), p);
    std::unique_ptr<BrelmMesh> mesh(result.mesh);
    ASSERT_TRUE(mesh) << result.message;
    ASSERT_FALSE(result.warnings.empty());
    // Tolerant mode still yields a mesh here; only the last warning, with the tolerance printed to
    // six decimals, records the refusal.
    EXPECT_EQ(result.warnings.back(), "Tolerant repair request rejected in strict mode, tolerance 0.000001");
}

TEST(BrelmOCCVtkExport, EmptyMeshAndNullMesh)
{
    BrelmMesh mesh;
    Node(mesh, 0.1, 2, 1e-7);
    bool ok = false;
    // One node and no elements give "CELLS 0 0" and an empty CELL_TYPES section; 1e-7 printed as
    // 1e-07 matches default stream formatting.
    EXPECT_EQ(Export(&mesh, &ok),
              std::string(kHeader) + "POINTS 1 float\n0.1 2 1e-07\n\nCELLS 0 0\n\nCELL_TYPES 0\n");
    EXPECT_TRUE(ok);
    BrelmOCCMeshGenerator generator;
    // A null mesh returns false and leaves no file behind, and a path in a missing folder also
    // returns false.
    EXPECT_FALSE(generator.exportToVTK(nullptr, "null.vtk"));
    EXPECT_TRUE(ovra_test::ReadFile("null.vtk").empty());
    EXPECT_FALSE(generator.exportToVTK(&mesh, "no/such/folder/a.vtk"));
}

TEST(BrelmOCCVtkExport, CellsUsePointIndicesWhateverTheNodeIds)
{
    BrelmMesh mesh;
    Node(mesh, 0, 0, 0, 10);
    Node(mesh, 1, 0, 0, 20);
    Node(mesh, 1.0 / 3.0, 1, 0, 30);
    Node(mesh, 0, 0, 1, 40);
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {10, 20, 30}));
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {20, 40, 30}));
    mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {10, 20, 30, 40}));
    mesh.addElement(new BrelmMeshElement(QUADRILATERAL, {10, 20, 30, 40}));
    bool ok = false;
    // Ids 10, 20, 30 and 40 become indices 0 to 3 in insertion order. The CELLS size is 4 counts
    // plus 3+3+4+4 indices, which is 18. The VTK types are 5 for a triangle, 10 for a tetrahedron
    // and 9 for a quadrilateral.
    EXPECT_EQ(Export(&mesh, &ok), std::string(kHeader) +
                                      "POINTS 4 float\n0 0 0\n1 0 0\n0.333333 1 0\n0 0 1\n\n"
                                      "CELLS 4 18\n3 0 1 2\n3 1 3 2\n4 0 1 2 3\n4 0 1 2 3\n\n"
                                      "CELL_TYPES 4\n5\n5\n10\n9\n");
    EXPECT_TRUE(ok);
}

TEST(BrelmOCCVtkExport, UnknownNodeIdFailsWithThePartlyWrittenFile)
{
    BrelmMesh mesh;
    Node(mesh, 0, 0, 0, 1);
    Node(mesh, 1, 0, 0, 2);
    Node(mesh, 0, 1, 0, 3);
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {1, 2, 99}));
    bool ok = true;
    // Node 99 does not exist, so the export stops after the CELLS line: POINTS and "CELLS 1 4" are
    // in the file, CELL_TYPES is not, and ok is false.
    const std::string text = Export(&mesh, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(text.rfind(std::string(kHeader) + "POINTS 3 float\n", 0), 0u);
    EXPECT_NE(text.find("CELLS 1 4\n"), std::string::npos);
    EXPECT_EQ(text.find("CELL_TYPES"), std::string::npos);
}

TEST(BrelmOCCVtkExport, SurfaceMeshOfABoxRoundTripsItsCounts)
{
    BrelmMeshParameters p;
    p.useSurfaceConstraints = true;
    p.elementSize = p.minElementSize = 5.0;
    BrelmOCCMeshGenerator generator;
    testing::internal::CaptureStderr();
    BrelmMeshGenerationResult result = generator.generateSurfaceMesh(occ_test::Box(10.0), p);
    testing::internal::GetCapturedStderr();
    std::unique_ptr<BrelmMesh> mesh(result.mesh);
    ASSERT_TRUE(mesh);
    const std::string text = Export(mesh.get());
    // A size of 4 per element in CELLS means every element of the box's surface mesh has three
    // nodes (one count plus three indices).
    EXPECT_NE(text.find("POINTS " + std::to_string(mesh->getNodeCount()) + " float\n"), std::string::npos);
    EXPECT_NE(text.find("CELLS " + std::to_string(mesh->getElementCount()) + " " +
                        std::to_string(4 * mesh->getElementCount()) + "\n"),
              std::string::npos);
}

} // namespace test_BrelmOCCTetrahedralAndVtk_cpp
