/*
 * Tests mesh generation from solid geometry and through the plain C record interface, using box,
 * plane and cylinder test shapes. take hands each result's raw mesh pointer to a unique_ptr,
 * surfaceOnly builds the base parameters, and openEdges counts open edges through the repair
 * object. The tests check node and triangle counts, outward orientation and welding across faces
 * and solids. They also cover refusal messages, conversion of results into the plain record with
 * message truncation, and the point-in-solid, ray, on-face and search-direction helpers.
 */
#include "BrelmMeshGenerator.h"
#include "GeneratorTestShapes.h"
#include "brelmmesh_plain.h"
#include "BrelmPlainRecords.h"

#include "BrelmMesh.h"
#include "BrelmMeshRepair.h"

#include "../quality/QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace test_BrelmMeshGeneratorSolid_cpp {

namespace {

// Takes ownership of the result's mesh, so it must be called at most once per result. A failed
// result with a null mesh gives an empty pointer.
std::unique_ptr<BrelmMesh> take(const BrelmMeshGenerationResult& r)
{
    return std::unique_ptr<BrelmMesh>(r.mesh);
}

// Only meshType and elementSize are set; the tests change meshType where they need triangles or
// volumes.
BrelmMeshParameters surfaceOnly(double size)
{
    BrelmMeshParameters p;
    p.meshType = 1;
    p.elementSize = size;
    return p;
}

// Edges of the surface's faces used other than twice (0 for a closed surface).
int openEdges(const BrelmMesh& mesh)
{
    BrelmMeshRepair repair;
    // The number of entries reported by detectHoles is used as the count of open edges.
    return static_cast<int>(repair.detectHoles(&mesh).size());
}

} // namespace

TEST(BrelmMeshGeneratorSolid, BoxSurfaceIsClosedAndWelded)
{
    generator_test::BoxSolid box(0, 0, 0, 2, 1, 1);
    BrelmMeshGenerator generator;
    BrelmMeshParameters p = surfaceOnly(0.5);
    p.meshType = 0; // triangles, surface only
    const BrelmMeshGenerationResult r = generator.generateMesh(&box, p);
    auto mesh = take(r);
    ASSERT_EQ(r.status, 0) << r.message;
    ASSERT_TRUE(mesh);
    // Grid nodes of the box surface: all lattice points of the 4 x 2 x 2 grid minus the 3 inner ones.
    EXPECT_EQ(mesh->getNodeCount(), 5 * 3 * 3 - 3);
    // The two 4 x 2 faces in xy, two 4 x 2 faces in xz and two 2 x 2 faces in yz have 20 cells per
    // side set, times 2 sides and 2 triangles each, giving 80.
    EXPECT_EQ(mesh->getElementCountByType(TRIANGLE), 2 * (4 * 2 + 4 * 2 + 2 * 2) * 2);
    EXPECT_EQ(openEdges(*mesh), 0);
    // The memory estimate is 184 bytes per node plus 128 bytes per element.
    EXPECT_EQ(r.estimatedMemoryBytes, mesh->getNodeCount() * 184LL + mesh->getElementCount() * 128LL);
    // rfind at position 0 returning 0 means the message starts with this prefix.
    EXPECT_EQ(r.message.rfind("Surface mesh generated for multi-face input: ", 0), 0u);
    // Every triangle faces out of the box.
    for (const BrelmMeshElement* e : mesh->getElements()) {
        const BrelmPoint3D a = mesh->getNode(e->getNodeIds()[0])->getPosition();
        const BrelmPoint3D b = mesh->getNode(e->getNodeIds()[1])->getPosition();
        const BrelmPoint3D c = mesh->getNode(e->getNodeIds()[2])->getPosition();
        const BrelmVector3D n = BrelmVector3D(a, b).cross(BrelmVector3D(a, c));
        const BrelmPoint3D centre = (a + b + c) / 3.0;
        // The normal from the winding must point the same way as the vector from the box centre
        // (1, 0.5, 0.5) to the triangle's centre.
        EXPECT_GT(n.dot(BrelmVector3D(BrelmPoint3D(1.0, 0.5, 0.5), centre)), 0.0);
    }
}

TEST(BrelmMeshGeneratorSolid, RefusalsOfTheOneSolidDriver)
{
    BrelmMeshGenerator generator;
    const BrelmMeshParameters p = surfaceOnly(0.5);
    EXPECT_EQ(generator.generateMesh(static_cast<BrelmMeshGeomSolidInterface*>(nullptr), p).message,
              "Invalid solid input");
    generator_test::BoxSolid flat(0, 0, 0, 1, 1, 0);
    // A box with zero thickness in z fails validation with status 1.
    const BrelmMeshGenerationResult r = generator.generateMesh(&flat, p);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Solid geometry validation failed");
    struct Empty : BrelmMeshGeomSolidInterface {
        // A negative face count is reported as a solid with no faces.
        int getFaceCount() const override { return -3; }
        BrelmMeshGeomFaceInterface* getFace(int) const override { return nullptr; }
        void getBoundingBox(BrelmPoint3D& lo, BrelmPoint3D& hi) const override
        {
            lo = BrelmPoint3D(0, 0, 0);
            hi = BrelmPoint3D(1, 1, 1);
        }
    } empty;
    EXPECT_EQ(generator.generateMesh(&empty, p).message, "Solid contains no faces");

    // A volume request (meshType -1 counts as one) goes through the tetrahedral entry.
    generator_test::BoxSolid box(0, 0, 0, 1, 1, 1);
    BrelmMeshParameters volume = surfaceOnly(0.5);
    volume.meshType = -1;
    const BrelmMeshGenerationResult v = generator.generateMesh(&box, volume);
    // Both outcomes are accepted, but a failure must carry a null mesh and a non-empty message.
    if (v.status != 0) {
        EXPECT_EQ(v.mesh, nullptr);
        EXPECT_FALSE(v.message.empty());
    } else {
        std::unique_ptr<BrelmMesh> owned(v.mesh);
        EXPECT_GT(owned->getElementCountByType(TETRAHEDRON), 0);
    }
}

TEST(BrelmMeshGeneratorSolid, ListsOfSolidsMergeAndWeld)
{
    generator_test::BoxSolid left(0, 0, 0, 1, 1, 1);
    generator_test::BoxSolid right(1, 0, 0, 2, 1, 1);
    BrelmMeshGenerator generator;
    BrelmMeshParameters p = surfaceOnly(0.5);
    p.meshType = 0;
    auto one = take(generator.generateMesh(&left, p));
    ASSERT_TRUE(one);
    // A 1 x 1 x 1 box at size 0.5 has 27 lattice points minus 1 interior point, giving 26.
    const int perBox = one->getNodeCount();

    const BrelmMeshGenerationResult r = generator.generateMesh({&left, &right}, p);
    auto merged = take(r);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.message, "Meshes generated for all 2 solids");
    // The shared face at x = 1 has 3 x 3 nodes, which appear once: 2 * 26 - 9 = 43.
    EXPECT_EQ(merged->getNodeCount(), 2 * perBox - 9); // the shared face's 3 x 3 nodes once
    // Element ids in the merged mesh start again from 0.
    EXPECT_EQ(merged->getElements().front()->getId(), 0);

    // Without welding neither the faces of one box nor the two boxes share nodes.
    p.mergeCoincidentNodes = false;
    auto apart = take(generator.generateMesh({&left, &right}, p));
    ASSERT_TRUE(apart);
    // Without welding each of the 6 faces keeps its own 3 x 3 nodes: 2 * 6 * 9 = 108.
    EXPECT_EQ(apart->getNodeCount(), 2 * 6 * 9);

    const BrelmMeshGenerationResult missing = generator.generateMesh({&left, nullptr}, p);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.mesh, nullptr);
    // The null entry is named by its index in the list, and the same text is the only entry in
    // errors.
    EXPECT_EQ(missing.message, "Solid #1 is null");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0], "Solid #1 is null");
    EXPECT_EQ(generator.generateMesh(std::vector<BrelmMeshGeomSolidInterface*>{}, p).message, "No solids provided");
}

TEST(BrelmMeshGeneratorSolid, WeldAcrossACellBoundary)
{
    // Two solids whose shared face lies on x = 0.3: coordinates that differ in the last bit
    // land on either side of a weld-cell boundary and must still weld.
    generator_test::BoxSolid left(0, 0, 0, 0.1 + 0.2, 1, 1);
    generator_test::BoxSolid right(0.3, 0, 0, 1, 1, 1);
    BrelmMeshGenerator generator;
    BrelmMeshParameters p = surfaceOnly(0.5);
    p.meshType = 0;
    p.weldTolerance = 0.1;
    auto a = take(generator.generateMesh(&left, p));
    auto b = take(generator.generateMesh(&right, p));
    ASSERT_TRUE(a && b);
    auto merged = take(generator.generateMesh({&left, &right}, p));
    ASSERT_TRUE(merged);
    // The 9 nodes of the shared face must weld despite that last-bit difference.
    EXPECT_EQ(merged->getNodeCount(), a->getNodeCount() + b->getNodeCount() - 9);
}

TEST(BrelmMeshPlainInterface, DrivesTheGeneratorAndFillsTheRecord)
{
    generator_test::BoxSolid box(0, 0, 0, 1, 1, 1);
    std::vector<void*> faces;
    for (int i = 0; i < box.getFaceCount(); ++i)
        faces.push_back(box.getFace(i));
    brelmmesh_parameters p;
    // The record is zeroed first so that every field not set below is 0.
    std::memset(&p, 0, sizeof p);
    p.element_size = 0.5;
    p.mesh_type = 0;
    p.tolerance = 0.01;
    p.merge_coincident_nodes = 1;
    p.uv_max_samples_per_dimension = 50;
    p.fallback_size_divisions = 100;
    brelmmesh_result r = brelmmesh_generate_surface_mesh(faces.data(), static_cast<int32_t>(faces.size()), &p);
    ASSERT_EQ(r.status, 0) << r.message;
    ASSERT_NE(r.mesh, nullptr);
    // Each of the 6 faces has 2 x 2 cells with two triangles each, giving 48 elements on 26 nodes.
    EXPECT_EQ(static_cast<BrelmMesh*>(r.mesh)->getNodeCount(), 26);
    EXPECT_EQ(std::string(r.message), "Surface mesh generated for multi-face input: 26 nodes, 48 elements");
    EXPECT_EQ(r.average_quality, 1.0);

    // Hexahedra inside that surface, with the defaults of a null record.
    brelmmesh_result hex = brelmmesh_generate_hexahedral_mesh_from_surface(r.mesh, nullptr);
    ASSERT_EQ(hex.status, 0) << hex.message;
    EXPECT_EQ(static_cast<BrelmMesh*>(hex.mesh)->getElementCountByType(HEXAHEDRON), 1);
    EXPECT_GT(hex.estimated_memory_bytes, 0);
    // Both meshes are freed through the plain interface.
    brelmmesh_destroy_mesh(hex.mesh);
    brelmmesh_destroy_mesh(r.mesh);

    // A failing run reports its message; the tetrahedral entry never throws.
    BrelmMesh open;
    quality_test::addNode(open, 0, 0, 0, 0);
    quality_test::addNode(open, 1, 1, 0, 0);
    quality_test::addNode(open, 2, 0, 1, 0);
    quality_test::addElement(open, 0, TRIANGLE, {0, 1, 2});
    // A single triangle has 3 edges used once, so the surface is refused as not watertight.
    brelmmesh_result refused = brelmmesh_generate_hexahedral_mesh_from_surface(&open, &p);
    EXPECT_EQ(refused.status, 1);
    EXPECT_STREQ(refused.message, "Surface mesh is not watertight; 3 boundary edges detected");
    brelmmesh_result tet = brelmmesh_generate_tetrahedral_mesh(&box, &p);
    brelmmesh_destroy_mesh(tet.mesh);
    // The test frees whatever mesh came back and requires only that a message is present.
    EXPECT_NE(tet.message[0], '\0');
}

TEST(BrelmMeshPlainInterface, RecordMessagesAndTruncation)
{
    BrelmMeshGenerationResult r;
    r.errors = {"first error", "second"};
    r.warnings = {"a warning"};
    // The first error becomes the message when there is one; otherwise the first warning does.
    EXPECT_STREQ(brelm_internal::toPlainResult(r).message, "first error");
    r.errors.clear();
    EXPECT_STREQ(brelm_internal::toPlainResult(r).message, "a warning");
    r.message = std::string(1500, 'x');
    r.status = 3;
    r.averageQuality = 0.25;
    const brelmmesh_result out = brelm_internal::toPlainResult(r);
    EXPECT_EQ(out.status, 3);
    EXPECT_EQ(out.average_quality, 0.25);
    // A 1500-character message is cut to 1023 characters in the record.
    EXPECT_EQ(std::strlen(out.message), 1023u);
    EXPECT_EQ(out.padding0, 0);
    EXPECT_EQ(out.padding1, 0);
}

TEST(BrelmMeshGeneratorPointTests, InsideOnFaceRaysAndDirections)
{
    BrelmMeshGenerator generator;
    generator_test::BoxSolid box(0, 0, 0, 1, 1, 1);
    BrelmMeshParameters p = surfaceOnly(0.5);
    p.meshType = 0;
    auto surface = take(generator.generateMesh(&box, p));
    ASSERT_TRUE(surface);
    // The centre's axis rays run through shared edges of the face triangles.
    EXPECT_TRUE(generator.isPointInsideSurfaceMesh(surface.get(), BrelmPoint3D(0.5, 0.5, 0.5)));
    EXPECT_TRUE(generator.isPointInsideSolid(&box, BrelmPoint3D(0.25, 0.5, 0.75), surface.get()));
    EXPECT_FALSE(generator.isPointInsideSolid(&box, BrelmPoint3D(1.5, 0.5, 0.5), surface.get()));
    EXPECT_FALSE(generator.isPointInsideSurfaceMesh(nullptr, BrelmPoint3D()));
    EXPECT_FALSE(generator.isPointInsideSolid(nullptr, BrelmPoint3D(), nullptr));
    // Without a surface mesh the box decides.
    EXPECT_TRUE(generator.isPointInsideSolid(&box, BrelmPoint3D(1.0, 1.0, 1.0), nullptr));

    double t = 0.0;
    // The ray starts at z = -1 and runs along +z, so it meets the plane z = 0 of the triangle at t
    // = 1.
    EXPECT_TRUE(generator.rayIntersectsTriangle(BrelmPoint3D(0.2, 0.2, -1), BrelmVector3D(0, 0, 1), BrelmPoint3D(0, 0, 0),
                                                BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), t));
    EXPECT_NEAR(t, 1.0, 1e-12);
    // Starting above the triangle and pointing away from it, the ray has no hit.
    EXPECT_FALSE(generator.rayIntersectsTriangle(BrelmPoint3D(0.2, 0.2, 1), BrelmVector3D(0, 0, 1),
                                                 BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), t));

    // Distance to the face itself, not to its middle point.
    generator_test::PlaneFace plane(4.0, 4.0);
    // The point is checked against its distance to the face: 1e-4 off the plane is within 1e-3,
    // 0.1 off is not, and (5, 2, 0) lies in the plane but outside the face.
    EXPECT_TRUE(generator.isPointOnFace(&plane, BrelmPoint3D(0.3, 3.9, 1e-4), 1e-3));
    EXPECT_FALSE(generator.isPointOnFace(&plane, BrelmPoint3D(0.3, 3.9, 0.1), 1e-3));
    EXPECT_FALSE(generator.isPointOnFace(&plane, BrelmPoint3D(5.0, 2.0, 0.0), 1e-3));
    generator_test::CylinderFace wall(1.0, 2.0);
    // The point (cos 2, sin 2, 0.3) must be found on the wall within 1e-9.
    EXPECT_TRUE(generator.isPointOnFace(&wall, BrelmPoint3D(std::cos(2.0), std::sin(2.0), 0.3), 1e-9));
    EXPECT_FALSE(generator.isPointOnFace(nullptr, BrelmPoint3D(), 1.0));

    const BrelmVector3D d6 = generator.getSearchDirection(6);
    // Index 6 gives the xy diagonal (1/√2, 1/√2, 0), and index 25 has x = -1/√3.
    EXPECT_NEAR(d6.x(), 1.0 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(d6.y(), 1.0 / std::sqrt(2.0), 1e-15);
    EXPECT_EQ(d6.z(), 0.0);
    // Indices 26 and -1 fall outside the table and give the zero vector.
    EXPECT_EQ(generator.getSearchDirection(26).magnitude(), 0.0);
    EXPECT_EQ(generator.getSearchDirection(-1).magnitude(), 0.0);
    EXPECT_NEAR(generator.getSearchDirection(25).x(), -1.0 / std::sqrt(3.0), 1e-15);
}

} // namespace test_BrelmMeshGeneratorSolid_cpp
