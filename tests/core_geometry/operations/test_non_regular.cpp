// Non-regular unite: the general fuse that keeps every piece, the section-based forms, the
// list form and the developers' IGES dumps behind the debug geometry switch.

#include "OperationsTestSupport.h"

#include "OvraGeometryOp.h"
#include "ShapeLabelMgr.h"

#include <BRep_Builder.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include <cstdlib>
#include <sys/stat.h>

namespace test_non_regular_cpp {

using namespace ops_test;

namespace {

// A flat block and a smaller block poking up through its top face: their boundaries meet
// in one planar square of side 2 at z = 2.
const TopoDS_Shape& Block()
{
    // Built once and kept in a function-local static, so every call hands back the same shape and
    // IsSame holds between calls. It is a 4 x 4 x 2 box at the origin: volume 32, top face at z =
    // 2.
    static const TopoDS_Shape block = MakeBox(gp::Origin(), 4, 4, 2);
    return block;
}
const TopoDS_Shape& Post()
{
    // A 2 x 2 x 2 box from (1, 1, 1), volume 8. Of it, x 1..3, y 1..3, z 1..2 (volume 4) lies
    // inside the block, so a fuse comes to 32 + 8 - 4 = 36, and its section with the block's top
    // is the square 1..3 x 1..3, area 4.
    static const TopoDS_Shape post = MakeBox(gp_Pnt(1, 1, 1), 2, 2, 2);
    return post;
}

TopTools_ListOfShape ListOf(const std::vector<TopoDS_Shape>& shapes)
{
    // Keeps the vector's order, so the first shape in the vector is the first in the list.
    TopTools_ListOfShape list;
    for (const TopoDS_Shape& shape : shapes)
        list.Append(shape);
    return list;
}

std::string DumpFolder()
{
    // Matches the XDG_CACHE_HOME the dump tests set (case folder plus /cache), so this is where
    // their dumps are looked for.
    return ovra_test::CaseFolder() + "/cache/ovra-debug-iges";
}

// Runs the simulation form once on the block and the post.
bool RunSimulation()
{
    // Fresh outputs on each call, so nothing from an earlier run is carried into the next; only
    // the returned flag is passed on.
    TopoDS_Shape result;
    std::vector<TopoDS_Face> faces;
    return OvraGeometryOp::PerformNoneRegularUniteForSimulation(&Block(), &Post(), result, faces);
}

} // namespace

// Two 2 x 2 x 2 cubes overlap in the unit cube at (1, 1, 1). The general fuse keeps each piece:
// the two remainders (7 each) and the overlap (1), 15 in all, rather than one solid of 16.
TEST(GeneralFuse, OverlappingBoxesGiveThreeSolidsSharingFaces)
{
    const TopoDS_Shape a = MakeBox(gp::Origin(), 2, 2, 2);
    const TopoDS_Shape b = MakeBox(gp_Pnt(1, 1, 1), 2, 2, 2);
    // The list form and the two-shape form are held to the same expectations.
    for (const TopoDS_Shape& fused :
         {OvraGeometryOp::NonRegularBoolLCW(ListOf({a, b})), OvraGeometryOp::NonRegularBool2ShapesLCW(&a, &b)}) {
        ASSERT_FALSE(fused.IsNull());
        EXPECT_EQ(CountOf(fused, TopAbs_SOLID), 3);
        EXPECT_NEAR(VolumeOf(fused), 15.0, 1e-9);
        TopTools_IndexedDataMapOfShapeListOfShape owners;
        // Maps each face of the result to the solids that contain it; a face listed under two
        // solids is one that two pieces share.
        TopExp::MapShapesAndAncestors(fused, TopAbs_FACE, TopAbs_SOLID, owners);
        int shared = 0;
        for (int i = 1; i <= owners.Extent(); ++i)
            shared += owners(i).Extent() == 2 ? 1 : 0;
        // The overlap cube shares three faces with each of the two other pieces.
        EXPECT_EQ(shared, 6);
    }
    // The arguments are not touched.
    EXPECT_EQ(CountOf(a, TopAbs_FACE), 6);
}

// An empty list gives a null shape, while a one-entry list or a null second pointer hands back the
// input shape itself; the captured output shows nothing is printed in these cases.
TEST(GeneralFuse, EmptyAndSingleListsDoNotRunTheBuilder)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(OvraGeometryOp::NonRegularBoolLCW(TopTools_ListOfShape()).IsNull());
    const TopoDS_Shape box = MakeBox(gp::Origin(), 1, 1, 1);
    EXPECT_TRUE(OvraGeometryOp::NonRegularBoolLCW(ListOf({box})).IsSame(box));
    EXPECT_TRUE(OvraGeometryOp::NonRegularBool2ShapesLCW(&box, nullptr).IsSame(box));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(GeneralFuse, FailuresAndWarningsAreNamedOnStandardOutput)
{
    const TopoDS_Shape box = MakeBox(gp::Origin(), 2, 2, 2);
    struct Case
    {
        const char* name;
        TopoDS_Shape other;
        std::string output;
    };
    // Each case pairs the box with a second shape and the exact text expected on standard output.
    // The sliver is a box 1e-6 thick touching the face x = 2; the clean case is a full box
    // touching the same face.
    const std::vector<Case> cases = {
        {"broken face", BrokenFace(), "sss\n"},
        {"sliver", MakeBox(gp_Pnt(2, 0, 0), 1e-6, 2, 2), "ssseeee\n"},
        {"clean", MakeBox(gp_Pnt(2, 0, 0), 2, 2, 2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        // The fused shape is discarded: only what is printed is checked.
        OvraGeometryOp::NonRegularBoolLCW(ListOf({box, c.other}));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    }
}

using SectionFace = DocumentFixture;

// The two-shape form returns the section face (area 4, see Post) and writes it as the only shape
// label in the document, with type code 17 and a name beginning with compound.
TEST_F(SectionFace, FaceOnTheSectionIsWrittenAsAResultLabel)
{
    const TopoDS_Shape face = OvraGeometryOp::PerformNoneRegularUnite(&Block(), &Post());
    ASSERT_FALSE(face.IsNull());
    EXPECT_EQ(face.ShapeType(), TopAbs_FACE);
    EXPECT_NEAR(AreaOf(face), 4.0, 1e-9);
    const std::vector<TDF_Label> labels = ShapeLabelMgr::GetInstance()->GetAllShapeLabes();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(ShapeOf(labels[0]).IsSame(face));
    EXPECT_EQ(TypeCodeOf(labels[0]), 17);
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(NameOf(labels[0]).rfind("compound", 0), 0u);

    // A null second shape or a broken face gives a null result and, as the label count below
    // shows, writes no label.
    EXPECT_TRUE(OvraGeometryOp::PerformNoneRegularUnite(&Block(), nullptr).IsNull());
    EXPECT_TRUE(OvraGeometryOp::PerformNoneRegularUnite(&Block(), &BrokenFace()).IsNull());
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().size(), 1u);
}

// The four-argument form reports through its flag, fills result with the fused solid and leaves
// faces untouched.
TEST(SectionUnite, FusesAndTellsWhetherTheBoundariesMeet)
{
    TopoDS_Shape result;
    std::vector<TopoDS_Face> faces;
    EXPECT_TRUE(OvraGeometryOp::PerformNoneRegularUnite(&Block(), &Post(), result, faces));
    EXPECT_NEAR(VolumeOf(result), 36.0, 1e-9);
    EXPECT_TRUE(faces.empty());
    // Apart: the section is an empty compound, which still counts.
    const TopoDS_Shape far = MakeBox(gp_Pnt(10, 0, 0), 1, 1, 1);
    EXPECT_TRUE(OvraGeometryOp::PerformNoneRegularUnite(&Block(), &far, result, faces));
    EXPECT_NEAR(VolumeOf(result), 33.0, 1e-9);
    // With a broken face the call fails and result is reset to null.
    EXPECT_FALSE(OvraGeometryOp::PerformNoneRegularUnite(&Block(), &BrokenFace(), result, faces));
    EXPECT_TRUE(result.IsNull());
}

// The simulation form fuses as above and also appends the section face of area 4 to faces.
TEST(SimulationUnite, AddsTheSectionFaceAndFuses)
{
    TopoDS_Shape result;
    std::vector<TopoDS_Face> faces;
    ASSERT_TRUE(OvraGeometryOp::PerformNoneRegularUniteForSimulation(&Block(), &Post(), result, faces));
    EXPECT_NEAR(VolumeOf(result), 36.0, 1e-9);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_NEAR(AreaOf(faces[0]), 4.0, 1e-9);

    // No section: false, no face.
    EXPECT_FALSE(OvraGeometryOp::PerformNoneRegularUniteForSimulation(&Block(), &BrokenFace(), result, faces));
    // The failed call neither clears faces nor appends to it.
    EXPECT_EQ(faces.size(), 1u);
}

// Non-solid entries are skipped, as the last call shows: the 9 x 9 face at z = 1 does not change
// the fused volume of 36.
TEST(SimulationUnite, ListFormFoldsOverSolidsOnly)
{
    TopoDS_Shape result = MakeBox(gp::Origin(), 1, 1, 1);
    const TopoDS_Shape before = result;
    std::vector<TopoDS_Face> faces;
    // With a single solid the call fails and result keeps the shape it held.
    EXPECT_FALSE(OvraGeometryOp::ExeNonRegUniteWithInFace({Block()}, faces, result));
    EXPECT_TRUE(result.IsSame(before));

    const TopoDS_Shape face = PolygonFace({gp_Pnt(0, 0, 1), gp_Pnt(9, 0, 1), gp_Pnt(9, 9, 1), gp_Pnt(0, 9, 1)});
    TopExp_Explorer shell(MakeBox(gp::Origin(), 3, 3, 3), TopAbs_SHELL);
    // With one solid among a face, a shell and a null shape, the call fails, result is set to null
    // and faces stays empty.
    EXPECT_FALSE(OvraGeometryOp::ExeNonRegUniteWithInFace({Block(), face, shell.Current(), TopoDS_Shape()}, faces,
                                                          result));
    EXPECT_TRUE(result.IsNull());
    EXPECT_TRUE(faces.empty());

    ASSERT_TRUE(OvraGeometryOp::ExeNonRegUniteWithInFace({Block(), face, Post()}, faces, result));
    EXPECT_NEAR(VolumeOf(result), 36.0, 1e-9);
    EXPECT_EQ(faces.size(), 1u);
}

// Without OVRA_DEBUG_GEOMETRY_MODE no dump folder is made. With it, each run writes three IGES
// files (tool, blank, BoolResult) suffixed by the set's number, here 0 and 1 for the two runs.
TEST(SimulationDumps, WrittenOnlyWithTheDebugSwitchAndNumberedPerSet)
{
    ::setenv("XDG_CACHE_HOME", (ovra_test::CaseFolder() + "/cache").c_str(), 1);
    ::unsetenv("OVRA_DEBUG_GEOMETRY_MODE");
    ASSERT_TRUE(RunSimulation());
    EXPECT_FALSE(FileExists(DumpFolder()));

    ::setenv("OVRA_DEBUG_GEOMETRY_MODE", "1", 1);
    ASSERT_TRUE(RunSimulation());
    ASSERT_TRUE(RunSimulation());
    for (const char* name : {"tool_0", "blank_0", "BoolResult_0", "tool_1", "blank_1", "BoolResult_1"})
        EXPECT_TRUE(FileExists(DumpFolder() + "/" + name + ".igs")) << name;
    EXPECT_FALSE(FileExists(DumpFolder() + "/tool_2.igs"));
    // Empty braces value-initialize the struct, so its fields start at zero.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(DumpFolder().c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits: the folder must be open to its owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SimulationDumps, ALinkInPlaceOfTheFolderIsRefused)
{
    const std::string cache = ovra_test::CaseFolder() + "/cache";
    const std::string elsewhere = ovra_test::CaseFolder() + "/elsewhere";
    std::filesystem::create_directories(cache);
    std::filesystem::create_directories(elsewhere);
    // The dump folder's own path is a symlink to another directory.
    std::filesystem::create_directory_symlink(elsewhere, DumpFolder());
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::setenv("OVRA_DEBUG_GEOMETRY_MODE", "1", 1);
    // The run itself still succeeds; the check below shows that no dump went through the link.
    ASSERT_TRUE(RunSimulation());
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));

    // Once the folder is sound the first set still carries number 0.
    std::filesystem::remove(DumpFolder());
    ASSERT_TRUE(RunSimulation());
    EXPECT_TRUE(FileExists(DumpFolder() + "/tool_0.igs"));
}

// With XDG_CACHE_HOME unset, the dumps go to HOME/.cache/ovra-debug-iges. The debug variable is
// set, though empty, and the dump is still expected.
TEST(SimulationDumps, GoUnderTheHomeCacheWithoutXdgCacheHome)
{
    ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", ovra_test::CaseFolder().c_str(), 1);
    ::setenv("OVRA_DEBUG_GEOMETRY_MODE", "", 1);
    ASSERT_TRUE(RunSimulation());
    EXPECT_TRUE(FileExists(ovra_test::CaseFolder() + "/.cache/ovra-debug-iges/BoolResult_0.igs"));
}

} // namespace test_non_regular_cpp
