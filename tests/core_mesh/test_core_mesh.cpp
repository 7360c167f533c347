// The meshing library: parameters' defaults, the surface and tetrahedral roads on a box, the
// fall-back and failure statuses, ownership of the mesh, and Abaqus files both ways.

#include "OvraMeshData.h"
#include "OvraMeshParams.h"
#include "OvraMesher.h"

#include "BrelmMesh.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Pln.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace test_core_mesh_cpp {

namespace {

// A 10 x 10 x 10 solid box at the origin. Against the element size of 5 set below, the mesh stays
// small.
TopoDS_Shape Box()
{
    return BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
}

// Coarse sizes (element 5, min 2.5, max 5) on the 10-unit box keep each generate call quick.
// `volume` picks between the road that gives tetrahedra and the surface-only road, as the tests
// below expect.
OvraMeshParams Coarse(bool volume)
{
    OvraMeshParams params;
    params.elementSize = 5.0;
    params.minSize = 2.5;
    params.maxSize = 5.0;
    params.volume = volume;
    return params;
}

// A default-constructed data object must behave as "no mesh": status 3, a null mesh, zero counts,
// and an export that returns false and creates no file.
TEST(OvraCoreMesh, ParameterDefaults)
{
    const OvraMeshParams params;
    EXPECT_TRUE(params.optimize);
    EXPECT_FALSE(params.verbose);
    EXPECT_FALSE(params.volume);
    EXPECT_TRUE(params.repair);
    EXPECT_GT(params.elementSize, 0.0);
    EXPECT_GE(params.refineLevels, 0);

    const OvraMeshData empty;
    EXPECT_EQ(empty.rawMesh(), nullptr);
    EXPECT_EQ(empty.status(), 3);
    EXPECT_EQ(empty.nodeCount(), 0);
    EXPECT_EQ(empty.elementCount(), 0);
    // The path is relative to the working directory, so the next check looks exactly where a wrong
    // export would have written.
    EXPECT_FALSE(empty.exportINP("never.inp", true, true));
    EXPECT_FALSE(std::filesystem::exists("never.inp"));
}

TEST(OvraCoreMesh, SurfaceMeshOfABox)
{
    const OvraMeshData data = OvraMesher().generate(Box(), Coarse(false));
    ASSERT_NE(data.rawMesh(), nullptr) << data.message();
    EXPECT_LE(data.status(), 1);
    // Eight would be just the box's corners, so a larger count shows the faces were really
    // subdivided.
    EXPECT_GT(data.nodeCount(), 8);
    EXPECT_EQ(data.nodeCount(), data.rawMesh()->getNodeCount());
    EXPECT_EQ(data.elementCount(), data.rawMesh()->getElementCount());
    // A surface mesh must hold no tetrahedra at all; its node and element counts must match those
    // of the underlying mesh.
    EXPECT_EQ(data.rawMesh()->getElementCountByType(TETRAHEDRON), 0);
}

// On the same box the volume road must give at least one tetrahedron while still reporting status
// 0 or 1.
TEST(OvraCoreMesh, VolumeMeshOfABox)
{
    const OvraMeshData data = OvraMesher().generate(Box(), Coarse(true));
    ASSERT_NE(data.rawMesh(), nullptr) << data.message();
    EXPECT_LE(data.status(), 1) << data.message();
    EXPECT_GT(data.rawMesh()->getElementCountByType(TETRAHEDRON), 0);
}

TEST(OvraCoreMesh, AVolumeAskedOfASheetGivesItsSurfaceWithStatusTwo)
{
    // A 10 x 10 square on the default plane through the origin, bounded by parameters 0..10 in
    // both directions. It has a face but no solid.
    const TopoDS_Shape sheet = BRepBuilderAPI_MakeFace(gp_Pln(), 0.0, 10.0, 0.0, 10.0).Face();
    const OvraMeshData data = OvraMesher().generate(sheet, Coarse(true));
    ASSERT_NE(data.rawMesh(), nullptr) << data.message();
    EXPECT_EQ(data.status(), 2);
    EXPECT_NE(data.message().find("no solid"), std::string::npos) << data.message();
    EXPECT_EQ(data.rawMesh()->getElementCountByType(TETRAHEDRON), 0);
    // The fallback must still be a real surface mesh with elements, not just a status.
    EXPECT_GT(data.elementCount(), 0);
}

// A null shape and a bare edge must each give status 3, a null mesh and a non-empty reason.
TEST(OvraCoreMesh, NoMeshGivesStatusThreeWithItsReason)
{
    const OvraMeshData null = OvraMesher().generate(TopoDS_Shape(), Coarse(false));
    EXPECT_EQ(null.status(), 3);
    EXPECT_EQ(null.rawMesh(), nullptr);
    EXPECT_FALSE(null.message().empty());

    // An edge has no face to mesh, and no volume: neither road gives a mesh.
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
    for (const bool volume : {false, true}) {
        // Tags any failure with the volume flag, so the two passes can be told apart in the
        // output.
        SCOPED_TRACE(volume);
        const OvraMeshData data = OvraMesher().generate(edge, Coarse(volume));
        EXPECT_EQ(data.status(), 3);
        EXPECT_EQ(data.rawMesh(), nullptr);
        EXPECT_FALSE(data.message().empty());
    }
}

// Moving the data object, by construction and then by assignment, must carry the same mesh pointer
// along rather than build a new mesh.
TEST(OvraCoreMesh, TheEntryOwnsItsMeshAcrossMoves)
{
    OvraMeshData data = OvraMesher().generate(Box(), Coarse(false));
    BrelmMesh* mesh = data.rawMesh();
    ASSERT_NE(mesh, nullptr);
    // Read before the move, because `data` is left moved-from and is not read afterwards.
    const int nodes = data.nodeCount();
    OvraMeshData moved(std::move(data));
    EXPECT_EQ(moved.rawMesh(), mesh);
    EXPECT_EQ(moved.nodeCount(), nodes);
    OvraMeshData assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.rawMesh(), mesh);
}

// Writes the box's surface mesh as Abaqus .inp, reads it back, and expects status 0 and the same
// node and element counts.
TEST(OvraCoreMesh, AbaqusFilesBothWays)
{
    const OvraMeshData data = OvraMesher().generate(Box(), Coarse(false));
    ASSERT_NE(data.rawMesh(), nullptr);
    ASSERT_TRUE(data.exportINP("box.inp", true, true));

    // Preset to a marker, so the later check proves a successful read leaves the error text alone.
    std::string error = "untouched";
    const OvraMeshData read = OvraMeshData::fromINP("box.inp", &error);
    ASSERT_NE(read.rawMesh(), nullptr) << read.message();
    EXPECT_EQ(read.status(), 0);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(read.nodeCount(), data.nodeCount());
    EXPECT_EQ(read.elementCount(), data.elementCount());

    // A folder that does not exist cannot be written.
    EXPECT_FALSE(data.exportINP("missing/box.inp", true, false));
}

// Three unreadable inputs: a missing file, a node line whose coordinates are letters, and an empty
// file. Each must give status 3, a null mesh, and the same reason in the out-parameter and in
// message().
TEST(OvraCoreMesh, UnreadableAbaqusFilesFailWithTheReason)
{
    {
        // The enclosing block closes the stream, so the text is on disk before fromINP opens the
        // file.
        std::ofstream junk("junk.inp");
        junk << "*NODE\n1, a, b, c\n";
    }
    // Opening and closing at once leaves a zero-byte file.
    std::ofstream("empty.inp").close();
    for (const char* path : {"absent.inp", "junk.inp", "empty.inp"}) {
        SCOPED_TRACE(path);
        std::string error;
        const OvraMeshData read = OvraMeshData::fromINP(path, &error);
        EXPECT_EQ(read.status(), 3);
        EXPECT_EQ(read.rawMesh(), nullptr);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read.message(), error);
        // No text asked for: the same result.
        EXPECT_EQ(OvraMeshData::fromINP(path, nullptr).status(), 3);
    }
}

} // namespace

} // namespace test_core_mesh_cpp
