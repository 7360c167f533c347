// Files whose faces cannot all be built bounded by their loops are refused whole, with the
// record that stops them; nothing of them is returned.
#include "SatTestSupport.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <gtest/gtest.h>

namespace test_sat_refusals_cpp {

using namespace sat_test;

namespace {

// The block fixture with one piece of text replaced.
std::string damagedBlock(const std::string& from, const std::string& to)
{
    // Reads the fixture afresh on every call and replaces only the first match of from, so each
    // case starts from the undamaged block with exactly one change.
    std::string text = fixtureText("block.sat");
    const std::size_t at = text.find(from);
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. A missing pattern is reported here, the text comes back unchanged, and the
    // case then fails on its expected error too.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The block fixture with the line moved behind another.
std::string movedAfter(const std::string& line, const std::string& before)
{
    // The line is cut out through damagedBlock, then put back right after the first match of
    // before in the cut text. Both arguments end in a newline, so the moved line still stands on a
    // line of its own, e.g. the loop line lands just below its face line.
    std::string text = damagedBlock(line, "");
    const std::size_t at = text.find(before);
    EXPECT_NE(at, std::string::npos) << before;
    if (at != std::string::npos)
        text.insert(at + before.size(), line);
    return text;
}

} // namespace

// Each case damages block.sat in one place and expects a null shape with an error naming the
// refused record and its ordinal in the data section. The ordinal moves with the edit: when the
// loop line is deleted or moved below the face, one record fewer stands before the face, so the
// face is reported as the 56th instead of the 57th.
TEST(SatRefusals, AFaceThatCannotBeBoundedRefusesTheFileNamingTheRecord)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"loop record missing", damagedBlock("loop $501 $401 $402 $403 $404 #\n", ""),
         "Refused face record $701: it has no loop, and its surface, plane-surface $601, is unbounded "
         "(the 56th record of the data section)"},
        {"face without its loop", damagedBlock("face $701 $601 $501 reversed #", "face $701 $601 reversed #"),
         "Refused face record $701: it has no loop, and its surface, plane-surface $601, is unbounded "
         "(the 57th record of the data section)"},
        {"coedges that do not join", damagedBlock("loop $501 $401 $402 $403 $404 #", "loop $501 $401 $403 #"),
         "Refused face record $701: its loop $501 gives no wire: its coedges do not join end to end "
         "(the 57th record of the data section)"},
        {"loop not closed", damagedBlock("loop $501 $401 $402 $403 $404 #", "loop $501 $401 $402 $403 #"),
         "Refused face record $701: its loop $501 is not closed (the 57th record of the data section)"},
        {"loop after its face", movedAfter("loop $501 $401 $402 $403 $404 #\n", "face $701 $601 $501 reversed #\n"),
         "Refused face record $701: its loop $501 stands after it in the file (the 56th record of the data section)"},
        {"surface that gives none", damagedBlock("plane-surface $601 0 0 0 0 0 1 #", "plane-surface $601 0 0 0 0 0 0 #"),
         "Refused face record $701: its surface, plane-surface $601, gives no surface (the 57th record of the data section)"},
        {"loop off its plane", damagedBlock("plane-surface $601 0 0 0 0 0 1 #", "plane-surface $601 0 0 5 0 0 1 #"),
         "Refused face record $701: the face built from it is not valid (the 57th record of the data section)"},
        {"edge its vertices do not bound",
         damagedBlock("edge $201 $101 $102 straight-curve $301 0 0 0 1 0 0 #", "edge $201 $101 $102 straight-curve $301 0 5 0 1 0 0 #"),
         "Refused face record $701: its loop $501 gives no wire: its coedges do not join end to end "
         "(the 57th record of the data section)"},
        {"shell of a surface", damagedBlock("shell $801 $701", "shell $801 $601 $701"),
         "Refused shell record $801: plane-surface $601 is a face without boundary (the 63rd record of the data section)"},
        {"body of a surface", damagedBlock("body $803 $802 #", "body $803 $802 $602 #"),
         "Refused body record $803: plane-surface $602 is a face without boundary (the 65th record of the data section)"},
        // Records of the version-7 form under a header of the other form: every record has the
        // id $-1, so the place tells which one stops the file.
        {"version-7 records under the other header",
         std::string(kHeader) + fixtureText("v7_block777.sat").substr(fixtureText("v7_block777.sat").find("body $-1")),
         "Refused face record $-1: no surface among its references (the 4th record of the data section)"},
    };
    // A fresh converter per case, so no error text from an earlier case is read back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ovra::OvraSatToOccConverter converter;
        // The damaged text goes through writeText and then convertFile, the same file entry point
        // the fixtures use in the next test.
        const TopoDS_Shape shape = converter.convertFile(writeText(c.text));
        // Refusal is whole: no partial shape comes back beside the error.
        EXPECT_TRUE(shape.IsNull());
        EXPECT_EQ(converter.getLastError(), c.error);
    }
}

// For every file that converts, each face found must have an edge, an area below 1e6 and pass the
// kernel's check, so no face left unbounded on its surface slips into the result.
TEST(SatRefusals, WhatIsReturnedHasNoFaceWithoutBoundary)
{
    // Every fixture of the form with record ids, and a file of surfaces and faces of every kind.
    std::vector<std::string> paths;
    for (const char* name : {"block.sat", "cylinder.sat", "sphere.sat", "spline_face.sat"})
        paths.push_back(fixturePath(name));
    // In this file the plane, cylinder and cone surfaces are named by no face or container. Faces
    // stand only on the sphere and the torus, which need no loop, and body $9 holds face $7
    // directly beside shell $8.
    paths.push_back(writeSat("plane-surface $1 0 0 0 0 0 1 #\n"
                             "cylinder-surface $2 0 0 0 0 0 1 1 #\n"
                             "cone-surface $3 0 0 0 0 0 1 0.5 1 #\n"
                             "sphere-surface $4 0 0 0 1 #\n"
                             "torus-surface $5 0 0 0 0 0 1 5 1 #\n"
                             "face $6 $4 #\n"
                             "face $7 $5 #\n"
                             "shell $8 $6 #\n"
                             "body $9 $7 $8 #\n",
                             "surfaces.sat"));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ovra::OvraSatToOccConverter converter;
        const TopoDS_Shape shape = converter.convertFile(path);
        // ASSERT leaves the whole test, so a path that fails to convert skips every path after it.
        // The last error is streamed to show why.
        ASSERT_FALSE(shape.IsNull()) << converter.getLastError();
        EXPECT_EQ(converter.getLastError(), "");
        int faces = 0;
        // faces is counted in the loop's increment expression. The explorer visits each occurrence
        // of a face, so a shared face may count more than once, which the check above zero
        // tolerates.
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next(), ++faces) {
            const TopoDS_Face& face = TopoDS::Face(it.Current());
            EXPECT_TRUE(TopExp_Explorer(face, TopAbs_EDGE).More());
            // The bound of 1e6 is far above the area of any of these faces, so a face spread over
            // an unbounded plane or cylinder fails here.
            EXPECT_LT(area(face), 1e6);
            EXPECT_TRUE(BRepCheck_Analyzer(face).IsValid());
        }
        EXPECT_GT(faces, 0);
    }
}

// A file may keep the zero-radius sphere only as a skipped record; as soon as a face or shell
// names it, the file is refused.
TEST(SatRefusals, ASphereOfRadiusZeroIsNoFace)
{
    // The input the fuzz target stopped on: the sphere's record reads centre (1, -1, 0) and
    // radius 0, and its face, bounded by itself, came back though the kernel's check rejects it.
    const std::string found = "700 0 1 0\n8 Tirv[l 7 ACIS 7.0 NT 24 Mon Jan 01 2024\n1.0 1e-06 1e-09\nT @7 unknown\n"
                              "# A ball of radius 4 about (1, 2, 3).\n"
                              "sphere-surface $61 $-1 1 -1 0 0 #\n"
                              "edge $208 $108 $105 straight-curve $308 0 2 3 0 -1 0 #\n"
                              "e -1 $-1 5 0 10 #\n"
                              "transfoE $71 #\n"
                              "lump$$(2 $81 #\n"
                              "body $83 $82 #\n"
                              "plane-nd-oforwardf-ACIsurfaceatS-daata\n";
    const std::string sphere = "sphere-surface $61 1 -1 0 0 #\n";
    // result says whether a non-null shape is expected. error is the converter's last error, which
    // is set even when a shape does come back, as the "alone" case shows with its skip message.
    const struct
    {
        const char* name;
        std::string text;
        bool result;
        const char* error;
    } cases[] = {
        {"found by the fuzz target", found, true, "Invalid reference: 82"},
        {"alone", std::string(kHeader) + sphere + "End-of-ACIS-data\n", true, "Skipped sphere-surface record $61"},
        {"under a face", std::string(kHeader) + sphere + "face $71 $61 #\nEnd-of-ACIS-data\n", false,
         "Refused face record $71: the face built from it is not valid (the 2nd record of the data section)"},
        {"in a shell", std::string(kHeader) + sphere + "shell $81 $61 #\nEnd-of-ACIS-data\n", false,
         "Refused shell record $81: sphere-surface $61 is a face the kernel's check rejects (the 2nd record of the data "
         "section)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ovra::OvraSatToOccConverter converter;
        const TopoDS_Shape shape = converter.convertFile(writeText(c.text));
        EXPECT_EQ(!shape.IsNull(), c.result);
        EXPECT_EQ(converter.getLastError(), c.error);
        // Whatever shape is returned must hold no face, so the zero-radius sphere never reaches
        // the result.
        if (!shape.IsNull())
            EXPECT_EQ(countDistinct(shape, TopAbs_FACE), 0);
    }
}

} // namespace test_sat_refusals_cpp
