/*
 * Tests structured meshing of axis-aligned boxes, generation of hexahedra inside a closed surface
 * mesh, closest-point projection onto a triangle and mesh validation. take hands each result's
 * mesh to a unique_ptr. boxSurface builds the closed, outward surface that the
 * surface-to-hexahedra path expects. The tests check node and element counts, node numbering,
 * boundary flags, positive Jacobians, face conformity, the error messages and the statistics that
 * validateMesh refreshes.
 */
#include "BrelmMeshGenerator.h"
#include "BrelmMeshGeomSolidInterface.h"

#include "../quality/QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

namespace test_BrelmMeshGeneratorStructured_cpp {

namespace {

std::unique_ptr<BrelmMesh> take(const BrelmMeshGenerationResult& r)
{
    // Takes ownership of the result's mesh; a null mesh gives an empty pointer.
    return std::unique_ptr<BrelmMesh>(r.mesh);
}

// The closed surface of an axis box as six quadrilaterals, outward.
std::unique_ptr<BrelmMesh> boxSurface(double x0, double y0, double z0, double x1, double y1, double z1)
{
    auto mesh = std::make_unique<BrelmMesh>();
    int id = 0;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                quality_test::addNode(*mesh, id++, i ? x1 : x0, j ? y1 : y0, k ? z1 : z0);
    // Each quad is wound so that its normal points out of the box. Element 5, (1, 3, 7, 5), is the
    // x = x1 face.
    const std::vector<std::vector<int>> quads = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    int e = 0;
    for (const auto& q : quads)
        quality_test::addElement(*mesh, e++, QUADRILATERAL, q);
    return mesh;
}

} // namespace

TEST(BrelmMeshGeneratorStructured, BoxCountsByElementType)
{
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.elementSize = 0.5;
    const BrelmBoundingBox box(0, 0, 0, 2, 1, 1);
    const struct {
        int meshType;
        int elements;
        BrelmMeshElementType type;
    } cases[] = {{2, 80, TETRAHEDRON}, {3, 16, HEXAHEDRON}, {-1, 16, HEXAHEDRON}};
    for (const auto& c : cases) {
        p.meshType = c.meshType;
        const BrelmMeshGenerationResult r = generator.generateStructuredMesh(box, p);
        auto mesh = take(r);
        ASSERT_EQ(r.status, 0);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(r.message, "Structured volume mesh generated");
        // 5 x 3 x 3 lattice points give 45 nodes.
        EXPECT_EQ(mesh->getNodeCount(), 45);
        EXPECT_EQ(mesh->getElementCount(), c.elements);
        EXPECT_EQ(mesh->getElementCountByType(c.type), c.elements);
        // Structured results report zero elapsed time and zero memory estimate.
        EXPECT_EQ(r.elapsedSeconds, 0.0);
        EXPECT_EQ(r.estimatedMemoryBytes, 0);
        EXPECT_GT(r.minimumQuality, 0.0);
        for (int n = 0; n < 45; ++n)
            EXPECT_EQ(mesh->getNodes()[static_cast<size_t>(n)]->getId(), n);
        EXPECT_EQ(mesh->getElements().front()->getId(), 0);
        // The node (1, 1, 1) of the grid is interior, (0, 1, 1) on the boundary.
        EXPECT_FALSE(mesh->getNode(1 + 5 * (1 + 3 * 1))->isOnBoundary());
        EXPECT_TRUE(mesh->getNode(0 + 5 * (1 + 3 * 1))->isOnBoundary());
    }
}

TEST(BrelmMeshGeneratorStructured, TetrahedraArePositiveAndConform)
{
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.elementSize = 0.5;
    p.meshType = 2;
    auto mesh = take(generator.generateStructuredMesh(BrelmBoundingBox(0, 0, 0, 2, 1.5, 1), p));
    ASSERT_TRUE(mesh);
    std::map<std::array<int, 3>, int> faceUses;
    double volume = 0.0;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        const double j = quality_test::signedJacobian(*mesh, *e);
        EXPECT_GT(j, 0.0);
        // The signed Jacobian of a tetrahedron is six times its volume, so the sum must equal the
        // 2 x 1.5 x 1 box volume of 3.
        volume += j / 6.0;
        for (int skip = 0; skip < 4; ++skip)
            ++faceUses[quality_test::faceWithout(e->getNodeIds(), skip)];
    }
    EXPECT_NEAR(volume, 3.0, 1e-12);
    // Every face is either on the box (one tetrahedron) or shared by exactly two.
    int boundaryFaces = 0;
    for (const auto& f : faceUses) {
        ASSERT_LE(f.second, 2);
        if (f.second == 1) {
            ++boundaryFaces;
            bool onBox = false;
            for (int axis = 0; axis < 3; ++axis) {
                // A face lies on the box if all its nodes share one coordinate and that value is 0
                // or the box extent on that axis.
                double lo = 1e9, hi = -1e9;
                for (int id : f.first) {
                    const BrelmPoint3D q = mesh->getNode(id)->getPosition();
                    const double v = axis == 0 ? q.getX() : axis == 1 ? q.getY() : q.getZ();
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                const double extent = axis == 0 ? 2.0 : axis == 1 ? 1.5 : 1.0;
                onBox = onBox || (hi - lo < 1e-12 && (std::fabs(lo) < 1e-12 || std::fabs(lo - extent) < 1e-12));
            }
            EXPECT_TRUE(onBox);
        }
    }
    // Two triangles per boundary square: 2 * (4*3 + 4*2 + 3*2) * 2.
    EXPECT_EQ(boundaryFaces, 104);
}

TEST(BrelmMeshGeneratorStructured, FlatBoxAndFallbackCube)
{
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.elementSize = 0.5;
    for (int meshType : {0, 1}) {
        p.meshType = meshType;
        // A box with zero height at z = 3 gives a flat 1 x 1 grid: 3 x 3 = 9 nodes, with 4
        // quadrilaterals for meshType 1 or 8 triangles for meshType 0.
        const BrelmMeshGenerationResult r = generator.generateStructuredMesh(BrelmBoundingBox(0, 0, 3, 1, 1, 3), p);
        auto mesh = take(r);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(r.message, "Structured surface mesh generated");
        EXPECT_EQ(mesh->getNodeCount(), 9);
        EXPECT_EQ(mesh->getElementCount(), meshType == 0 ? 8 : 4);
        EXPECT_EQ(mesh->getElementCountByType(meshType == 0 ? TRIANGLE : QUADRILATERAL), mesh->getElementCount());
        int boundary = 0;
        for (const BrelmMeshNode* n : mesh->getNodes()) {
            EXPECT_EQ(n->getPosition().getZ(), 3.0);
            boundary += n->isOnBoundary() ? 1 : 0;
        }
        // All nodes but the centre one are on the boundary.
        EXPECT_EQ(boundary, 8);
    }
    p.elementSize = 2.0;
    p.meshType = 3;
    // With a default bounding box, the result spans -1 to 1 and holds a single element at size 2.
    auto cube = take(generator.generateStructuredMesh(BrelmBoundingBox(), p));
    ASSERT_TRUE(cube);
    const BrelmBoundingBox b = cube->getBoundingBox();
    EXPECT_EQ(b.getMinX(), -1.0);
    EXPECT_EQ(b.getMaxZ(), 1.0);
    EXPECT_EQ(cube->getElementCount(), 1);
}

TEST(BrelmMeshGeneratorStructured, HexahedralSolidMeshingIsSwitchedOff)
{
    struct Solid : BrelmMeshGeomSolidInterface {
        int getFaceCount() const override { return 0; }
        BrelmMeshGeomFaceInterface* getFace(int) const override { return nullptr; }
        void getBoundingBox(BrelmPoint3D& lo, BrelmPoint3D& hi) const override
        {
            lo = BrelmPoint3D(0, 0, 0);
            hi = BrelmPoint3D(1, 1, 1);
        }
    } solid;
    BrelmMeshGenerator generator;
    const BrelmMeshGenerationResult none = generator.generateHexahedralMesh(nullptr, BrelmMeshParameters());
    EXPECT_EQ(none.status, 1);
    // A null solid is refused before the disabled-module check is reached.
    EXPECT_EQ(none.message, "Invalid solid interface");
    const BrelmMeshGenerationResult r = generator.generateHexahedralMesh(&solid, BrelmMeshParameters());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_EQ(r.message, "Hexahedral module is disabled (BUILD_HEX_MODULE=OFF)");
    // Even the disabled path reports a non-negative elapsed time.
    EXPECT_GE(r.elapsedSeconds, 0.0);
}

TEST(BrelmMeshGeneratorStructured, HexahedraInsideAClosedSurface)
{
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.elementSize = 0.5;
    auto surface = boxSurface(0, 0, 0, 2, 1, 1);
    const BrelmMeshGenerationResult r = generator.generateHexahedralMeshFromSurfaceMesh(surface.get(), p);
    auto mesh = take(r);
    ASSERT_EQ(r.status, 0) << r.message;
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getElementCount(), 16);
    EXPECT_EQ(mesh->getNodeCount(), 45);
    EXPECT_EQ(r.message, "Hexahedral mesh generated from surface: 45 nodes, 16 elements");
    // 16 * 128 + 45 * 184 = 2048 + 8280 = 10328 bytes.
    EXPECT_EQ(r.estimatedMemoryBytes, 16 * 128 + 45 * 184);
    const BrelmBoundingBox b = mesh->getBoundingBox();
    // The hexahedra must fill the surface's box from 0 to 2 in x and 0 to 1 in y and z.
    EXPECT_NEAR(b.getMaxX(), 2.0, 1e-9);
    EXPECT_NEAR(b.getMaxY(), 1.0, 1e-9);
    EXPECT_NEAR(b.getMinZ(), 0.0, 1e-9);
}

TEST(BrelmMeshGeneratorStructured, SurfaceInputIsChecked)
{
    BrelmMeshGenerator generator;
    const BrelmMeshParameters p;
    EXPECT_EQ(generator.generateHexahedralMeshFromSurfaceMesh(nullptr, p).message, "Surface mesh is null");
    BrelmMesh empty;
    EXPECT_EQ(generator.generateHexahedralMeshFromSurfaceMesh(&empty, p).message,
              "Surface mesh contains no elements");
    auto open = boxSurface(0, 0, 0, 1, 1, 1);
    // Removing the x = 1 face leaves its 4 edges each used by one quad only.
    open->removeElement(5);
    const BrelmMeshGenerationResult r = generator.generateHexahedralMeshFromSurfaceMesh(open.get(), p);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_EQ(r.message, "Surface mesh is not watertight; 4 boundary edges detected");
}

TEST(BrelmMeshGeneratorStructured, ClosestPointOfATriangle)
{
    const BrelmPoint3D a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    const struct {
        BrelmPoint3D p;
        BrelmPoint3D expected;
    } cases[] = {
        {BrelmPoint3D(-1, -1, 3), a},           {BrelmPoint3D(3, -1, 0), b},
        {BrelmPoint3D(-1, 3, 1), c},            {BrelmPoint3D(1, -2, 0), BrelmPoint3D(1, 0, 0)},
        {BrelmPoint3D(-2, 1, 0), BrelmPoint3D(0, 1, 0)}, {BrelmPoint3D(2, 2, 0), BrelmPoint3D(1, 1, 0)},
        {BrelmPoint3D(0.5, 0.5, 4), BrelmPoint3D(0.5, 0.5, 0)},
    };
    for (const auto& t : cases) {
        // The cases cover each vertex region, the regions beyond edges ab and ac, the edge bc
        // (where (2, 2, 0) projects to (1, 1, 0)) and a point above the interior that drops
        // straight onto the triangle.
        const BrelmPoint3D q = BrelmMeshGenerator::closestPointOnTriangle(t.p, a, b, c);
        EXPECT_NEAR(q.distanceTo(t.expected), 0.0, 1e-12) << t.p.getX() << " " << t.p.getY();
    }
}

TEST(BrelmMeshGeneratorValidation, ValidMeshesPassAndRefreshTheStatistics)
{
    BrelmMeshGenerator generator;
    std::string message = "stale";
    EXPECT_FALSE(generator.validateMesh(nullptr, message, false));
    // The message is overwritten on failure, not appended to.
    EXPECT_EQ(message, "Null mesh");

    BrelmMeshParameters p;
    p.elementSize = 0.5;
    p.meshType = 2;
    auto mesh = take(generator.generateStructuredMesh(BrelmBoundingBox(0, 0, 0, 1, 1, 1), p));
    ASSERT_TRUE(mesh);
    const bool valid = generator.validateMesh(mesh.get(), message, false);
    EXPECT_TRUE(valid) << message;
    // validateMesh refreshes the generator's statistics: a 1 x 1 x 1 box at size 0.5 has 27 nodes
    // and 8 cells x 5 = 40 tetrahedra.
    EXPECT_EQ(generator.getStatistics().nodeCount, 27);
    EXPECT_EQ(generator.getStatistics().elementCount, 40);
    EXPECT_GT(generator.getStatistics().minimumQuality, 0.0);
    EXPECT_GE(generator.getStatistics().maximumQuality, generator.getStatistics().averageQuality);
}

} // namespace test_BrelmMeshGeneratorStructured_cpp
