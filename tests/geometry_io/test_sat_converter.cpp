// Whole-file conversion: results, reported errors and malformed files.
#include "SatTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace test_sat_converter_cpp {

using namespace sat_test;

namespace {

// Splits with getline, so a trailing newline adds no empty last line, while a last line without a
// newline is still kept.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Joins the lines in [from, to), each ending in a newline. The upper bound is clamped to the line
// count, and from >= to gives an empty string, so joinLines(lines, 0, 0) is "".
std::string joinLines(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to && i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

// The fixtures that the cut-line and missing-header tests run over, one after another.
const char* const kFixtures[] = {"block.sat", "cylinder.sat", "sphere.sat", "spline_face.sat"};

} // namespace

TEST(SatConverter, FailuresAndWarningsOfWholeFiles)
{
    // A bad header, a failure while collecting references, or a refused record all return no
    // shape. A skipped record or an undeclared reference still gives a shape, plus the message.
    // For example, in skipped vertex, $1 lacks a coordinate and $3 overflows, so both are dropped
    // and only $2 becomes a child. The first message, naming $1, is the one reported.
    const struct
    {
        const char* name;
        std::string text;
        bool result;
        std::string error;
        // Checked only when a shape comes back, so rows that expect no shape put 0.
        int children; // direct children of the result, when there is one
    } cases[] = {
        {"empty data", std::string(kHeader) + "End-of-ACIS-data\n", true, "", 0},
        {"header only", std::string(kHeader), true, "Truncated SAT data: End-of-ACIS-data missing", 0},
        {"no end marker", std::string(kHeader) + "vertex $1 0 0 0 #\n", true,
         "Truncated SAT data: End-of-ACIS-data missing", 1},
        {"no header", "vertex $1 0 0 0 #\n", false, "Invalid SAT file header: Failed to parse version line", 0},
        {"no tag line", "700 0 1 0\n8 Tirvel 7 ACIS 7.0\n1.0 1e-06 1e-09\nvertex $1 0 0 0 #\n", false,
         "Invalid SAT file header: Failed to parse tag line", 0},
        // $-1 is the null reference and reports nothing.
        {"null references", std::string(kHeader) + "vertex $1 $-1 0 0 0 #\nbody $2 $-1 $1 #\nEnd-of-ACIS-data\n", true, "", 2},
        {"undeclared reference", std::string(kHeader) + "vertex $1 0 0 0 #\nbody $2 $1 $7 #\nEnd-of-ACIS-data\n", true,
         "Invalid reference: 7", 2},
        {"unknown first record", std::string(kHeader) + "point $7 1 2 3 #\nvertex $1 0 0 0 #\nEnd-of-ACIS-data\n", false,
         "Failed to collect references", 0},
        {"unknown line after a record", std::string(kHeader) + "vertex $1 0 0 0 #\npoint $7 1 2 3 #\nEnd-of-ACIS-data\n",
         true, "", 1},
        {"unknown record after the marker", std::string(kHeader) + "vertex $1 0 0 0 #\nEnd-of-ACIS-data\npoint $7 #\n",
         false, "Failed to collect references", 0},
        {"number-first record", std::string(kHeader) + "-0 body $1 #\nEnd-of-ACIS-data\n", false,
         "Failed to collect references", 0},
        {"record without id", std::string(kHeader) + "vertex 1 0 0 0 #\nEnd-of-ACIS-data\n", false,
         "Failed to collect references", 0},
        {"huge id", std::string(kHeader) + "vertex $99999999999 0 0 0 #\nEnd-of-ACIS-data\n", false,
         "Failed to collect references", 0},
        {"skipped vertex", std::string(kHeader) + "vertex $1 0 0 #\nvertex $2 0 0 0 #\nvertex $3 1e999 0 0 #\nEnd-of-ACIS-data\n",
         true, "Skipped vertex record $1", 1},
        {"skipped surface", std::string(kHeader) + "cone-surface $4 0 0 0 0 0 1 0 1 #\nEnd-of-ACIS-data\n", true,
         "Skipped cone-surface record $4", 0},
        {"skipped edge", std::string(kHeader) + "vertex $1 0 0 0 #\nedge $2 $1 $3 straight-curve $4 0 0 0 1 0 0 #\n"
                         "vertex $3 1 0 0 #\nEnd-of-ACIS-data\n", true, "Skipped edge record $2", 2},
        {"self reference", std::string(kHeader) + "plane-surface $4 0 0 0 0 0 1 #\nface $5 $5 $4 #\nEnd-of-ACIS-data\n", false,
         "Refused face record $5: it names itself (the 2nd record of the data section)", 0},
        // A surface's face on the whole plane bounds nothing: it is left out. One on a whole
        // sphere bounds itself.
        {"plane surface alone", std::string(kHeader) + "plane-surface $4 0 0 0 0 0 1 #\nEnd-of-ACIS-data\n", true, "", 0},
        {"sphere surface alone", std::string(kHeader) + "sphere-surface $4 0 0 0 1 #\nEnd-of-ACIS-data\n", true, "", 1},
        {"cyclic references", std::string(kHeader) + "coedge $5 $6 #\ncoedge $6 $5 #\nEnd-of-ACIS-data\n", true,
         "Skipped coedge record $5", 0},
        // The first warning stays; a stopping error replaces it.
        {"first warning kept", std::string(kHeader) + "vertex $1 0 0 #\nvertex $2 0 #\n", true, "Skipped vertex record $1", 0},
        {"stop replaces warning", std::string(kHeader) + "vertex $1 0 0 #\ntransform #\nEnd-of-ACIS-data\n", false,
         "Failed to collect references", 0},
        {"parse-only records", std::string(kHeader) + "transform $1 1 0 0 0 1 0 0 0 1 0 0 0 1 #\n"
                               "group-collection $2 $3 #\nvertex $3 0 0 0 #\npcurve $4 0 spline #\nEnd-of-ACIS-data\n",
         true, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new converter for each case, so no message or record ids carry over between rows.
        ovra::OvraSatToOccConverter converter;
        const TopoDS_Shape shape = converter.convertFile(writeText(c.text));
        EXPECT_EQ(!shape.IsNull(), c.result);
        EXPECT_EQ(converter.getLastError(), c.error);
        // hasError follows the message exactly. A warning such as a skipped record sets it even
        // when a shape is returned.
        EXPECT_EQ(converter.hasError(), !c.error.empty());
        if (!shape.IsNull()) {
            // Every returned shape is a compound, including the zero-child one from empty data.
            EXPECT_EQ(shape.ShapeType(), TopAbs_COMPOUND);
            EXPECT_EQ(childCount(shape), c.children);
        }
    }
}

TEST(SatConverter, PathsThatAreNoReadableFile)
{
    // A missing file and a folder both fail at opening, with a message that names the given path
    // verbatim.
    for (const std::string& path : {ovra_test::CaseFolder() + "/missing/none.sat", ovra_test::CaseFolder()}) {
        ovra::OvraSatToOccConverter converter;
        EXPECT_TRUE(converter.convertFile(path).IsNull());
        EXPECT_TRUE(converter.hasError());
        EXPECT_EQ(converter.getLastError(), "Failed to open file: " + path);
    }
}

TEST(SatConverter, HeaderReadUpToAFailingLineStaysReadable)
{
    ovra::OvraSatToOccConverter converter;
    // The tag line here is not in the form kHeader's tag line has, so parsing stops there. The
    // three lines before it have already filled the header fields that getHeader still returns.
    ASSERT_TRUE(converter.convertFile(writeText("700 0 1 0\n4 Tool 14 ACIS 21.0 NT\n1.0 1e-05 1e-08\nT 7\n")).IsNull());
    EXPECT_EQ(converter.getLastError(), "Invalid SAT file header: Failed to parse tag line");
    EXPECT_EQ(converter.getHeader().version, 700);
    EXPECT_EQ(converter.getHeader().acisVersion, "21.0");
    EXPECT_EQ(converter.getHeader().unitsField2, 1e-05);
    EXPECT_EQ(converter.getHeader().tagText, "");
}

TEST(SatConverter, FaceSenseComesFromItsOwnRecordOnly)
{
    // An attribute line saying "reversed" after the face is a record of its own.
    const std::string data = fixtureText("spline_face.sat");
    // A record that refers to $71 and carries the word reversed. The face must still keep the
    // forward sense of its own record.
    const std::string attribute = "wstring_attrib-name_attrib-gen-attrib $90 $-1 $71 reversed #\n";
    // The attribute goes after the last data record and before the end marker, which is added
    // back.
    const std::string text = data.substr(0, data.find("End-of-ACIS-data")) + attribute + "End-of-ACIS-data\n";
    ovra::OvraSatToOccConverter converter;
    const TopoDS_Shape shape = converter.convertFile(writeText(text));
    ASSERT_FALSE(shape.IsNull()) << converter.getLastError();
    EXPECT_EQ(converter.getLastError(), "");
    int bounded = 0;
    for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
        // Only direct children that are faces with exactly one wire count as bounded, and each one
        // must be forward.
        if (it.Value().ShapeType() == TopAbs_FACE && countDistinct(it.Value(), TopAbs_WIRE) == 1) {
            EXPECT_EQ(it.Value().Orientation(), TopAbs_FORWARD);
            ++bounded;
        }
    }
    EXPECT_EQ(bounded, 1);
}

TEST(SatConverter, EveryConversionStartsClean)
{
    const std::string block = fixturePath("block.sat");
    ovra::OvraSatToOccConverter fresh;
    // The reference result, made by a converter that has never run before.
    const TopoDS_Shape expected = fresh.convertFile(block);
    ASSERT_FALSE(expected.IsNull());

    ovra::OvraSatToOccConverter reused;
    // A stopping error, a warning and another file's ids before the block.
    EXPECT_TRUE(reused.convertFile(writeText(std::string(kHeader) + "transform #\n", "stop.sat")).IsNull());
    EXPECT_FALSE(reused.convertFile(writeText(std::string(kHeader) + "vertex $1 0 #\n", "warn.sat")).IsNull());
    EXPECT_FALSE(reused.convertFile(writeSat("vertex $803 0 0 0 #\nvertex $999 $501 0 0 0 #\n", "ids.sat")).IsNull());
    // Two rounds, so the second conversion of the block must also match the fresh one: no message,
    // the same child count, and one solid of volume 6.
    for (int round = 0; round < 2; ++round) {
        const TopoDS_Shape shape = reused.convertFile(block);
        ASSERT_FALSE(shape.IsNull()) << reused.getLastError();
        EXPECT_EQ(reused.getLastError(), "");
        EXPECT_EQ(childCount(shape), childCount(expected));
        EXPECT_EQ(countDistinct(shape, TopAbs_SOLID), 1);
        EXPECT_NEAR(volume(firstOf(shape, TopAbs_SOLID)), 6.0, 1e-9);
    }
    // A header failure leaves only the fields it read.
    EXPECT_TRUE(reused.convertFile(writeText("700 0 1 0\n", "short.sat")).IsNull());
    EXPECT_EQ(reused.getHeader().acisVersion, "");
}

TEST(SatConverter, CopiesAndMovesKeepTheirOwnState)
{
    ovra::OvraSatToOccConverter converter;
    converter.convertFile(writeText(std::string(kHeader) + "vertex $1 0 #\n"));
    // A copy takes both the last message and the header, whose tag text comes from kHeader's tag
    // line.
    ovra::OvraSatToOccConverter copy(converter);
    EXPECT_EQ(copy.getLastError(), "Skipped vertex record $1");
    EXPECT_EQ(copy.getHeader().tagText, "unknown");
    ovra::OvraSatToOccConverter moved(std::move(copy));
    EXPECT_EQ(moved.getLastError(), "Skipped vertex record $1");
    ovra::OvraSatToOccConverter assigned;
    assigned = moved;
    // Converting through the copy-assigned object clears its own message without touching the
    // source.
    EXPECT_FALSE(assigned.convertFile(fixturePath("sphere.sat")).IsNull());
    EXPECT_FALSE(assigned.hasError());
    EXPECT_EQ(moved.getLastError(), "Skipped vertex record $1");
    // Move assignment brings over the source's message, replacing the clean state left by the
    // sphere conversion.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.getLastError(), "Skipped vertex record $1");
}

TEST(SatConverter, FixturesCutAtEveryLineReportAProblem)
{
    for (const char* name : kFixtures) {
        const std::vector<std::string> lines = splitLines(fixtureText(name));
        ASSERT_GT(lines.size(), 5u);
        // keep + 1 < size leaves out at least the last line, so no cut is the whole file. keep 0
        // gives an empty file.
        for (std::size_t keep = 0; keep + 1 < lines.size(); ++keep) {
            SCOPED_TRACE(std::string(name) + " cut after line " + std::to_string(keep));
            ovra::OvraSatToOccConverter converter;
            const TopoDS_Shape shape = converter.convertFile(writeText(joinLines(lines, 0, keep)));
            EXPECT_TRUE(converter.hasError());
            // The header takes four lines, so any cut inside it must give no shape. Later cuts may
            // return a partial shape, but they still report a problem.
            if (keep < 4)
                EXPECT_TRUE(shape.IsNull());
        }
    }
}

TEST(SatConverter, FixturesWithoutAHeaderLineFail)
{
    const char* const messages[] = {"Failed to parse version line", "Failed to parse product info line",
                                    "Failed to parse units line", "Failed to parse tag line"};
    for (const char* name : kFixtures) {
        const std::vector<std::string> lines = splitLines(fixtureText(name));
        for (std::size_t missing = 0; missing < 4; ++missing) {
            SCOPED_TRACE(std::string(name) + " without header line " + std::to_string(missing));
            ovra::OvraSatToOccConverter converter;
            // The text with line `missing` taken out and every other line kept in order.
            const std::string text = joinLines(lines, 0, missing) + joinLines(lines, missing + 1, lines.size());
            EXPECT_TRUE(converter.convertFile(writeText(text)).IsNull());
            // A later line may stand in for the missing one and fail in its place.
            EXPECT_EQ(converter.getLastError().rfind("Invalid SAT file header: ", 0), 0u);
            EXPECT_NE(converter.getLastError().find(messages[missing]), std::string::npos);
        }
    }
}

TEST(SatConverter, MalformedRecordsGiveAPartialResultAndAMessage)
{
    const struct
    {
        const char* name;
        const char* from; // text of the block fixture to replace
        const char* to;
        // If true, the edited file must give as many children as the unedited one. If false, it
        // must give fewer.
        bool complete; // whether every record still gives its shape
    } cases[] = {
        {"bad spline count", "2 6 3", "2 -6 3", false},
        {"huge spline counts", "2 6 3", "2 2147483647 2147483647", false},
        {"spline count beyond int", "2 6 3", "2 6 1e12", false},
        {"number out of range", "vertex $11 0.5 1 0 #", "vertex $11 0.5 1e999 0 #", false},
        {"reference out of range", "coedge $41 $21 forward #", "coedge $41 $99999999999 forward #", false},
        {"unknown record first", "vertex $11 0.5 1 0 #", "point $11 0.5 1 0 #", false},
        {"number-first record", "vertex $11 0.5 1 0 #", "3 vertex $11 0.5 1 0 #", false},
        {"self reference", "loop $51 $41 $42 #", "loop $51 $51 $41 $42 #", false},
        {"cyclic references", "coedge $41 $21 forward #", "coedge $41 $42 forward #", false},
        {"face before its surface", "face $71 $61 $51 #", "face $71 $62 $51 #", false},
        {"zero normal", "plane-surface $61 0 0 0 0 0 1 #", "plane-surface $61 0 0 0 0 0 0 #", false},
        {"missing end marker", "End-of-ACIS-data", "", true},
    };
    // The edits are applied to the spline_face fixture text, and its unedited conversion gives the
    // child count to compare against.
    const std::string fixture = fixtureText("spline_face.sat");
    ovra::OvraSatToOccConverter reference;
    const TopoDS_Shape full = reference.convertFile(fixturePath("spline_face.sat"));
    ASSERT_FALSE(full.IsNull());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = fixture;
        // Only the first match is replaced. The ASSERT catches a case whose text no longer appears
        // in the fixture.
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        ovra::OvraSatToOccConverter converter;
        const TopoDS_Shape shape = converter.convertFile(writeText(text));
        // Every edit must report something. A null result is accepted without any child count
        // check.
        EXPECT_TRUE(converter.hasError());
        if (shape.IsNull())
            continue;
        if (c.complete)
            EXPECT_EQ(childCount(shape), childCount(full));
        else
            EXPECT_LT(childCount(shape), childCount(full));
    }
}

} // namespace test_sat_converter_cpp
