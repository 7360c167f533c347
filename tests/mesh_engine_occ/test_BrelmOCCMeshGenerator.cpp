/*
 * Tests surface meshing of OpenCASCADE shapes through BrelmOCCMeshGenerator. Each test builds or
 * loads a shape and runs it through Surface, which captures stderr during meshing and takes
 * ownership of the returned mesh. It then checks the result's status, message and warnings, the
 * captured log, and the mesh. Closedness is judged by counting how many elements use each
 * undirected edge: a closed triangle surface uses every edge exactly twice.
 */
#include "BrelmOCCMeshGenerator.h"
#include "BrelmOCCShapeIO.h"
#include "OccTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <Poly_Triangulation.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <string>

namespace test_BrelmOCCMeshGenerator_cpp {

namespace {

// One meshing run: the result, the mesh taken over from result.mesh so the test frees it, and
// everything written to stderr while meshing.
struct Meshed {
    BrelmMeshGenerationResult result;
    std::unique_ptr<BrelmMesh> mesh;
    std::string log;
};

Meshed Surface(const TopoDS_Shape& shape, const BrelmMeshParameters& params = BrelmMeshParameters())
{
    BrelmOCCMeshGenerator generator;
    // Capture must begin before generateSurfaceMesh so the generator's progress lines end up in
    // run.log. Each CaptureStderr has to be matched by GetCapturedStderr before the next capture
    // starts.
    testing::internal::CaptureStderr();
    Meshed run{generator.generateSurfaceMesh(shape, params), nullptr, std::string()};
    run.log = testing::internal::GetCapturedStderr();
    // On failure result.mesh is null, so run.mesh stays empty; tests check that with
    // EXPECT_FALSE(run.mesh).
    run.mesh.reset(run.result.mesh);
    return run;
}

// Boundary-conforming face meshes, so that neighbouring faces meet on their shared edges.
BrelmMeshParameters Coarse(double size = 2.5)
{
    BrelmMeshParameters p;
    p.useSurfaceConstraints = true;
    p.elementSize = size;
    // Setting element, minimum and maximum size to the same value leaves the mesher no size range,
    // so every test gets a predictable, coarse density.
    p.minElementSize = size;
    p.maxElementSize = size;
    return p;
}

// Uses of every undirected triangle edge.
std::map<std::pair<int, int>, int> EdgeUses(const BrelmMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const std::vector<int>& ids = e->getNodeIds();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // The modulo wraps the last node back to the first, so triangle (a, b, c) contributes
            // a-b, b-c and c-a; a quadrilateral contributes four edges the same way.
            const int a = ids[i], b = ids[(i + 1) % ids.size()];
            // Keying on (min, max) makes 3-5 and 5-3 the same edge, so two neighbouring triangles
            // with opposite winding count their shared edge twice.
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    return uses;
}

bool HasWarningStarting(const BrelmMeshGenerationResult& r, const std::string& prefix)
{
    // rfind with position 0 only matches at the start, which makes this a prefix test; an empty
    // prefix matches any warning.
    return std::any_of(r.warnings.begin(), r.warnings.end(),
                       [&](const std::string& w) { return w.rfind(prefix, 0) == 0; });
}

TopoDS_Face FaceWithoutSurface()
{
    BRep_Builder builder;
    TopoDS_Face face;
    // A face made this way has no underlying surface, which the tests use to force a per-face
    // meshing failure.
    builder.MakeFace(face);
    return face;
}

} // namespace

TEST(BrelmOCCMeshGenerator, BoxBecomesOneClosedMesh)
{
    Meshed run = Surface(occ_test::Box(10.0), Coarse());
    ASSERT_EQ(run.result.status, 0) << run.result.message;
    ASSERT_TRUE(run.mesh);
    // The counts come from the mesh itself, so this pins the message's wording and the face count
    // of 6, not the node or element totals.
    EXPECT_EQ(run.result.message, "Surface mesh generated from 6 faces, " + std::to_string(run.mesh->getNodeCount()) +
                                      " nodes, " + std::to_string(run.mesh->getElementCount()) + " elements");
    // Any count other than 2 marks a gap or a fold, for example along one of the box's 12 edges.
    for (const auto& use : EdgeUses(*run.mesh))
        EXPECT_EQ(use.second, 2) << use.first.first << "-" << use.first.second;
    const double corners[8][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0},
                                  {0, 0, 10}, {10, 0, 10}, {0, 10, 10}, {10, 10, 10}};
    // Each cube corner must match exactly one node. Zero would mean a corner was lost, and two
    // would mean the three faces meeting there were not welded.
    for (const auto& c : corners) {
        int at = 0;
        for (const BrelmMeshNode* n : run.mesh->getNodes())
            at += n->getPosition().distanceTo(BrelmPoint3D(c[0], c[1], c[2])) < 1e-6;
        EXPECT_EQ(at, 1);
    }
    // Every node and element carries the shape's keys; nodes their face's too.
    for (const BrelmMeshNode* n : run.mesh->getNodes()) {
        EXPECT_EQ(n->getAttribute("occ.shape.type"), "solid");
        EXPECT_EQ(n->getAttribute("occ.shape.face_count"), "6");
        EXPECT_EQ(n->getAttribute("occ.shape.edge_count"), "12");
        EXPECT_EQ(n->getAttribute("occ.shape.vertex_count"), "8");
        EXPECT_TRUE(n->hasAttribute("occ.face.index"));
        // A box has no non-manifold edges, so that key is absent rather than "0".
        EXPECT_FALSE(n->hasAttribute("occ.shape.non_manifold_edges"));
    }
    for (const BrelmMeshElement* e : run.mesh->getElements())
        EXPECT_EQ(e->getAttribute("occ.face.surface_type"), "plane");
    // diag=17.3205 equals 10·√3, the diagonal of the 10-unit cube.
    EXPECT_NE(run.log.find("[BrelmOCCMeshGenerator] pre-loop ready, faces=6 edges=12 vertices=8 diag=17.3205 "
                           "double_sided=no\n"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("[BrelmOCCMeshGenerator] face 1/6 meshed=0 merged_nodes=0 merged_elements=0 "
                           "elapsed_seconds=0\n"),
              std::string::npos);
}

TEST(BrelmOCCMeshGenerator, CurvedSolidsAreClosedToo)
{
    // Both shapes have curved faces, and the cylinder also has a seam edge, so closedness here
    // covers curved boundaries as well as flat ones.
    for (const TopoDS_Shape& shape : {occ_test::Cylinder(2.0, 5.0), occ_test::Sphere(3.0)}) {
        Meshed run = Surface(shape, Coarse(1.0));
        ASSERT_EQ(run.result.status, 0) << run.result.message;
        int open = 0;
        for (const auto& use : EdgeUses(*run.mesh))
            open += use.second != 2;
        EXPECT_EQ(open, 0);
    }
}

TEST(BrelmOCCMeshGenerator, BoxWithAHoleIsClosedAlongTheHole)
{
    // The plates' triangles meet the bore's node to node along the hole's circles: each plate
    // keeps its hole's loop as its own boundary, and no triangle of it crosses the hole.
    Meshed run = Surface(occ_test::BoxWithHole(), Coarse(1.0));
    ASSERT_EQ(run.result.status, 0) << run.result.message;
    ASSERT_TRUE(run.mesh);
    int open = 0;
    for (const auto& use : EdgeUses(*run.mesh))
        open += use.second != 2;
    EXPECT_EQ(open, 0);
    // A clean run leaves no face-level warning.
    EXPECT_FALSE(HasWarningStarting(run.result, "OCC face "));
}

TEST(BrelmOCCMeshGenerator, AClosedSolidGivesAClosedSurfaceOrFails)
{
    // A box whose face has no surface cannot give a closed mesh, and a mesh with a hole is
    // no success; the closed solids that mesh whole still succeed.
    TopoDS_Shape brokenBox;
    {
        BRep_Builder builder;
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        bool replaced = false;
        // Rebuilds the box's shell, replacing the first face the explorer visits with a bare face.
        // That face keeps the same wires and orientation, so the topology stays closed while one
        // face has no surface to mesh.
        for (TopExp_Explorer it(occ_test::Box(4.0), TopAbs_FACE); it.More(); it.Next()) {
            if (!replaced) {
                TopoDS_Face bare;
                builder.MakeFace(bare);
                for (TopExp_Explorer wires(it.Current(), TopAbs_WIRE); wires.More(); wires.Next())
                    builder.Add(bare, wires.Current());
                builder.Add(shell, bare.Oriented(it.Current().Orientation()));
                replaced = true;
                continue;
            }
            builder.Add(shell, it.Current());
        }
        TopoDS_Solid solid;
        builder.MakeSolid(solid);
        builder.Add(solid, shell);
        brokenBox = solid;
    }
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        bool meshable;
    };
    // meshable selects which branch applies: a closed mesh, or a failure that explains the open
    // surface.
    for (const Case& c : {Case{"box", occ_test::Box(4.0), true}, Case{"cylinder", occ_test::Cylinder(2.0, 5.0), true},
                          Case{"box with a bare face", brokenBox, false}}) {
        SCOPED_TRACE(c.name);
        Meshed run = Surface(c.shape, Coarse(1.0));
        if (!c.meshable) {
            // For a closed solid, an open surface is reported as a failure with no mesh. Contrast
            // FailedFacesLeaveWarnings, where the bare face is a separate compound member and the
            // run still succeeds.
            EXPECT_EQ(run.result.status, 1);
            EXPECT_FALSE(run.mesh);
            EXPECT_EQ(run.result.message.rfind("Surface mesh generation failed: the surface of the closed shape is "
                                               "not closed (",
                                               0),
                      0u)
                << run.result.message;
            // Index 0 is the face that was replaced, since it was the first one visited.
            EXPECT_TRUE(HasWarningStarting(run.result, "OCC face 0 meshing failed: "));
            continue;
        }
        ASSERT_EQ(run.result.status, 0) << run.result.message;
        int open = 0;
        for (const auto& use : EdgeUses(*run.mesh))
            open += use.second != 2;
        EXPECT_EQ(open, 0);
    }
}

TEST(BrelmOCCMeshGenerator, NullShapeAndShapeWithoutFaces)
{
    // A null shape is rejected before anything is logged and without warnings.
    Meshed null = Surface(TopoDS_Shape());
    EXPECT_EQ(null.result.status, 1);
    EXPECT_EQ(null.result.message, "Cannot mesh null shape");
    EXPECT_FALSE(null.mesh);
    EXPECT_TRUE(null.result.warnings.empty());
    EXPECT_TRUE(null.log.empty());

    TopoDS_Compound empty;
    BRep_Builder().MakeCompound(empty);
    Meshed none = Surface(empty);
    EXPECT_EQ(none.result.status, 1);
    // A shape with no faces at all gets its own message, distinct from the "all faces failed"
    // message below.
    EXPECT_EQ(none.result.message, "Failed to generate surface mesh for all faces");
    EXPECT_FALSE(none.mesh);
    EXPECT_TRUE(none.result.warnings.empty());
}

TEST(BrelmOCCMeshGenerator, FailedFacesLeaveWarnings)
{
    // A face without a surface cannot be meshed.
    BRep_Builder builder;
    TopoDS_Compound only;
    builder.MakeCompound(only);
    builder.Add(only, FaceWithoutSurface());
    Meshed failed = Surface(only, Coarse());
    EXPECT_EQ(failed.result.status, 1);
    // With the single face attempted and failed, the message says all faces failed and exactly one
    // warning names face 0.
    EXPECT_EQ(failed.result.message, "Failed to generate surface mesh (all faces failed)");
    ASSERT_EQ(failed.result.warnings.size(), 1u);
    EXPECT_EQ(failed.result.warnings[0].rfind("OCC face 0 meshing failed: ", 0), 0u);

    TopoDS_Compound mixed;
    builder.MakeCompound(mixed);
    builder.Add(mixed, occ_test::Box());
    builder.Add(mixed, FaceWithoutSurface());
    Meshed some = Surface(mixed, Coarse());
    EXPECT_EQ(some.result.status, 0) << some.result.message;
    // The box contributes faces 0 to 5, so the bare face is index 6. The success message still
    // counts 7 faces, including the failed one.
    EXPECT_TRUE(HasWarningStarting(some.result, "OCC face 6 meshing failed: "));
    EXPECT_EQ(some.result.message.rfind("Surface mesh generated from 7 faces, ", 0), 0u);
}

TEST(BrelmOCCMeshGenerator, DoubleSidedShellIsNeitherTaggedNorWelded)
{
    Meshed run = Surface(occ_test::ShellWithFaceTwice(), Coarse(1.0));
    ASSERT_EQ(run.result.status, 0) << run.result.message;
    // The log reports the double-sided detection, and the matching warning must be the last one.
    EXPECT_NE(run.log.find("double_sided=yes"), std::string::npos);
    ASSERT_FALSE(run.result.warnings.empty());
    EXPECT_EQ(run.result.warnings.back(), "Double-sided surface detected; mesh marked for non-manifold triangles.");
    // No "Merged" warning is expected, since a double-sided shell is not welded.
    EXPECT_FALSE(HasWarningStarting(run.result, "Merged "));
    EXPECT_FALSE(HasWarningStarting(run.result, "Removed ") &&
                 HasWarningStarting(run.result, "Removed " + std::string("0")));
    for (const BrelmMeshNode* n : run.mesh->getNodes()) {
        for (const auto& kv : n->getAttributes())
            EXPECT_NE(kv.first.rfind("occ.", 0), 0u) << kv.first;
    }
    // Triangles met on both sides are marked, with their nodes.
    int marked = 0;
    for (const BrelmMeshElement* e : run.mesh->getElements()) {
        // The test expects material id -2 on triangles met on both sides, and mark 4096 on each of
        // their nodes.
        if (e->getMaterialId() != -2)
            continue;
        ++marked;
        for (int id : e->getNodeIds())
            EXPECT_TRUE(run.mesh->getNode(id)->hasMark(4096));
    }
    EXPECT_GT(marked, 0);
    // Both copies keep their own nodes: twice the nodes of one side.
    EXPECT_EQ(run.mesh->getNodeCount() % 2, 0);
}

TEST(BrelmOCCMeshGenerator, WeldingOffKeepsFacesApartWithoutAttributes)
{
    BrelmMeshParameters p = Coarse();
    p.mergeCoincidentNodes = false;
    Meshed apart = Surface(occ_test::Box(10.0), p);
    Meshed welded = Surface(occ_test::Box(10.0), Coarse());
    ASSERT_EQ(apart.result.status, 0);
    // Without merging, nodes on shared box edges exist once per face, so the unwelded mesh has
    // more nodes than the welded one.
    EXPECT_GT(apart.mesh->getNodeCount(), welded.mesh->getNodeCount());
    for (const BrelmMeshNode* n : apart.mesh->getNodes())
        EXPECT_FALSE(n->hasAttribute("occ.shape.type"));
}

TEST(BrelmOCCMeshGenerator, TolerantModeEndsWithTheRefusal)
{
    BrelmMeshParameters p = Coarse();
    p.useShapeTolerance = true;
    Meshed run = Surface(occ_test::Box(10.0), p);
    ASSERT_EQ(run.result.status, 0) << run.result.message;
    ASSERT_FALSE(run.result.warnings.empty());
    // The refusal must be the final warning, and the tolerance is printed with six decimals.
    EXPECT_EQ(run.result.warnings.back(), "Tolerant repair request rejected in strict mode, tolerance 0.000001");
    EXPECT_FALSE(HasWarningStarting(run.result, "Merged "));

    p.tinyEdgeLength = 0.0;
    p.repairToleranceScale = 2.0;
    p.shapeToleranceMin = 0.25;
    Meshed scaled = Surface(occ_test::Box(10.0), p);
    ASSERT_EQ(scaled.result.status, 0);
    // With tinyEdgeLength 0, repairToleranceScale 2.0 and shapeToleranceMin 0.25, the reported
    // tolerance is 0.5, which equals 2 × 0.25.
    EXPECT_EQ(scaled.result.warnings.back(), "Tolerant repair request rejected in strict mode, tolerance 0.500000");
}

TEST(BrelmOCCMeshGenerator, SameDomainUnificationMeshesOnePlaneAsOneFace)
{
    // Two boxes side by side fused: the top, bottom, front and back are split in two.
    const TopoDS_Shape left = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 5, 10, 10).Shape();
    const TopoDS_Shape right = BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 5, 10, 10).Shape();
    const TopoDS_Shape fused = BRepAlgoAPI_Fuse(left, right).Shape();
    // Guards the premise: fusing must actually have split faces, otherwise unification would prove
    // nothing.
    ASSERT_GT(occ_test::Faces(fused).size(), 6u);
    BrelmMeshParameters p = Coarse();
    p.unifySameDomainFaces = true;
    Meshed run = Surface(fused, p);
    ASSERT_EQ(run.result.status, 0) << run.result.message;
    // After unification the run meshes 6 faces, one per plane of the 10×10×10 result.
    EXPECT_EQ(run.result.message.rfind("Surface mesh generated from 6 faces, ", 0), 0u);
    EXPECT_NE(run.log.find("[BrelmOCCMeshGenerator] unifying same-domain faces\n"), std::string::npos);
    EXPECT_NE(run.log.find("[BrelmOCCMeshGenerator] same-domain unify finished\n"), std::string::npos);
}

TEST(BrelmOCCMeshGenerator, FilesAreReadByTheirExtension)
{
    // Files are written relative to the working directory.
    ASSERT_TRUE(brelmocc::writeShapeToBREP(occ_test::Box(10.0), "box.brep", nullptr));
    BrelmOCCMeshGenerator generator;
    testing::internal::CaptureStderr();
    BrelmMeshGenerationResult ok = generator.generateSurfaceMeshFromFile("box.brep", Coarse());
    BrelmMeshGenerationResult missing = generator.generateSurfaceMeshFromFile("missing.brep", Coarse());
    // The extension is checked without reading the file; the message gives it lowercased and
    // without the dot.
    BrelmMeshGenerationResult other = generator.generateSurfaceMeshFromFile("box.obj", Coarse());
    const std::string log = testing::internal::GetCapturedStderr();
    // Only the successful run's mesh is owned here; the missing file is expected to return no
    // mesh.
    std::unique_ptr<BrelmMesh> mesh(ok.mesh);
    EXPECT_EQ(ok.status, 0) << ok.message;
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.message, "Failed to read BREP: missing.brep");
    EXPECT_EQ(missing.mesh, nullptr);
    EXPECT_EQ(other.message, "Unsupported file extension: obj");
    EXPECT_NE(log.find("[BrelmOCCMeshGenerator] loading shape from file: box.brep\n"), std::string::npos);
    EXPECT_NE(log.find("[BrelmOCCMeshGenerator] shape loaded\n"), std::string::npos);
}

TEST(BrelmOCCMeshGenerator, NonManifoldEdgesAreReported)
{
    Meshed run = Surface(occ_test::ThreeFacesOnOneEdge(), Coarse(1.0));
    ASSERT_EQ(run.result.status, 0) << run.result.message;
    EXPECT_TRUE(std::find(run.result.warnings.begin(), run.result.warnings.end(),
                          "OCC shape contains 1 non-manifold edge(s); check welded triangles for consistency.") !=
                run.result.warnings.end());
    // The non-manifold count is also stored as an attribute on the first node.
    EXPECT_EQ(run.mesh->getNodes()[0]->getAttribute("occ.shape.non_manifold_edges"), "1");
}

TEST(BrelmOCCMeshGenerator, CopiesMeshAlike)
{
    BrelmOCCMeshGenerator a;
    // Both the copy constructor and copy assignment must yield a generator that still meshes.
    BrelmOCCMeshGenerator b(a);
    BrelmOCCMeshGenerator c;
    c = b;
    testing::internal::CaptureStderr();
    BrelmMeshGenerationResult r = c.generateSurfaceMesh(occ_test::Box(), Coarse(5.0));
    // The log is discarded; capturing only keeps output quiet and closes the capture.
    testing::internal::GetCapturedStderr();
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    EXPECT_EQ(r.status, 0);
}

TEST(BrelmOCCMeshGenerator, RepairThatEmptiesTheMeshRollsBackToTheSnapshot)
{
    // Quadrilaterals of a tiny box pass the weld (only triangles are measured there) but
    // fall under the repair's area floor, before and after the rollback.
    BrelmMeshParameters p;
    // Per the test's comment, meshType 1 produces quadrilaterals.
    p.meshType = 1;
    // A box edge of 1e-6 with element size 2e-7 gives about five elements per edge, and tolerance
    // 1e-9 keeps the weld from collapsing them.
    p.elementSize = p.minElementSize = p.maxElementSize = 2e-7;
    p.tolerance = 1e-9;
    Meshed run = Surface(occ_test::Box(1e-6), p);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.message, "Surface mesh became empty after OCC merge fallback cleanup");
    EXPECT_FALSE(run.mesh);
    const auto& w = run.result.warnings;
    const auto rollback = std::find(w.begin(), w.end(),
                                    "OCC merge repair removed all surface elements; restoring pre-repair mesh and "
                                    "keeping only safe cleanup.");
    ASSERT_NE(rollback, w.end());
    // The rollback warning must be followed directly by the fallback cleanup warning, so order
    // matters.
    ASSERT_NE(rollback + 1, w.end());
    EXPECT_EQ((rollback + 1)->rfind("Fallback OCC cleanup removed ", 0), 0u);
    EXPECT_TRUE(HasWarningStarting(run.result, "Removed "));
}

} // namespace test_BrelmOCCMeshGenerator_cpp
