// Header lines and record gathering of the SAT line reader.
#include "SatLineReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace test_sat_line_reader_cpp {

using ovra::SatHeader;
using ovra::SatLineReader;

namespace {

// The four header lines in the order the reader needs them: version, product, units, tag.
const char* const kVersion = "700 0 1 0\n";
const char* const kProduct = "8 Tirvel 7 ACIS 7.0 NT 24 Mon Jan 01 2024\n";
const char* const kUnits = "1.0 1e-06 1e-09\n";
const char* const kTag = "T @7 unknown\n";

// pos starts at 7 so the check below shows that each record read resets the position to 0.
std::vector<std::string> readAllRecords(SatLineReader& reader, std::istream& in)
{
    std::vector<std::string> records;
    std::string record;
    std::size_t pos = 7;
    // Reads until readRecord reports no more records, whether because of the end marker or the end
    // of the stream.
    while (reader.readRecord(in, record, pos)) {
        EXPECT_EQ(pos, 0u);
        records.push_back(record);
    }
    return records;
}

} // namespace

TEST(SatLineReader, HeaderFieldsSkippingBlankAndCommentLines)
{
    // Blank lines, lines of spaces, # comment lines and a CRLF line between header lines are
    // skipped.
    std::istringstream in(std::string("\n# made by hand\n") + kVersion + "\n   \n" + kProduct + "# units\n"
                          + kUnits + "\r\n" + kTag + "vertex $1 0 0 0 #\n");
    SatLineReader reader;
    SatHeader header;
    ASSERT_TRUE(reader.readHeader(in, header)) << reader.getErrorText();
    EXPECT_EQ(header.version, 700);
    // The product line is kept whole, without its line end.
    EXPECT_EQ(header.productLine, "8 Tirvel 7 ACIS 7.0 NT 24 Mon Jan 01 2024");
    EXPECT_EQ(header.acisVersion, "7.0");
    EXPECT_EQ(header.unitsField2, 1e-06);
    EXPECT_EQ(header.unitsField3, 1e-09);
    EXPECT_EQ(header.tagText, "unknown");
    EXPECT_EQ(reader.getErrorText(), "");
    std::string record;
    std::size_t pos = 0;
    // After the header the reader goes straight on with the first record.
    ASSERT_TRUE(reader.readRecord(in, record, pos));
    EXPECT_EQ(record, "vertex $1 0 0 0 #");
}

TEST(SatLineReader, HeaderLineParsers)
{
    const struct
    {
        const char* line;
        bool ok;
    } versions[] = {{"700 0 1 0", true}, {"21800 0 1 0 7", true}, {"700 0 1", false}, {"seven 0 1 0", false}, {"", false}};
    // A version line needs at least four integers and may have more; on failure the output is left
    // at -5, and on success it is the first number, as std::stoi shows.
    for (const auto& c : versions) {
        int version = -5;
        EXPECT_EQ(SatLineReader::parseVersionLine(c.line, version), c.ok) << c.line;
        EXPECT_EQ(version, c.ok ? std::stoi(c.line) : -5) << c.line;
    }

    const struct
    {
        const char* line;
        bool ok;
        const char* acis;
    } products[] = {
        {"4 Tool 14 ACIS 21.0 NT 24 Mon Jan 01 2024", true, "21.0"},
        {"8 Tirvel 7 ACIS 7.0", true, "7.0"},
        {"Tool ACIS 21.0", false, ""},
        {"4 Tool 14 21.0 NT", false, ""},
        {"4 Tool ACIS", false, ""},
        {"4 Tool ACIS2 21.0", false, ""},
    };
    // The line needs a leading number and the exact word ACIS followed by a version token, which
    // becomes acisVersion; productLine is stored even when the parse fails.
    for (const auto& c : products) {
        SatHeader header;
        EXPECT_EQ(SatLineReader::parseProductLine(c.line, header), c.ok) << c.line;
        EXPECT_EQ(header.acisVersion, c.acis) << c.line;
        EXPECT_EQ(header.productLine, c.line) << c.line;
    }

    // The units line is three doubles: the second and third are kept.
    const struct
    {
        const char* line;
        bool ok;
        double second;
        double third;
    } units[] = {
        {"1.0 1e-06 1e-09", true, 1e-06, 1e-09},
        {"25.4 0.001 1e-10", true, 0.001, 1e-10},
        {"1 2 3", true, 2.0, 3.0},
        {"1.0 1e-06", false, 1e-06, 1e-9},
        {"1.0 x 1e-09", false, 1e-6, 1e-9},
        {"1.0 1e999 1e-09", false, 1e-6, 1e-9},
    };
    // The three numbers may be integers; a missing field, a word, or 1e999, which is out of double
    // range, is refused, and the fields then keep the header's 1e-06 and 1e-09.
    for (const auto& c : units) {
        SatHeader header;
        EXPECT_EQ(SatLineReader::parseUnitsLine(c.line, header), c.ok) << c.line;
        EXPECT_EQ(header.unitsField2, c.second) << c.line;
        EXPECT_EQ(header.unitsField3, c.third) << c.line;
    }

    const struct
    {
        const char* line;
        bool ok;
        const char* tag;
    } tags[] = {
        {"T @7 unknown", true, "unknown"},
        {"T @12 part_7 extra", true, "part_7"},
        {"T @7", false, ""},
        {"T 7 unknown", false, ""},
        {"T", false, ""},
        {"X @7 unknown", false, ""},
        {"T\t@7 unknown", false, ""},
    };
    // A tag line is T, one space, @ and a number, then a word that becomes the tag; words after it
    // are ignored, and a tab after T is refused.
    for (const auto& c : tags) {
        std::string tag;
        EXPECT_EQ(SatLineReader::parseTagLine(c.line, tag), c.ok) << c.line;
        EXPECT_EQ(tag, c.tag) << c.line;
    }
}

// Each message names the first header line that failed: for version then units then tag, the units
// line is read as the product line and fails there.
TEST(SatLineReader, EachMissingOrMalformedHeaderLineHasItsMessage)
{
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "Failed to parse version line"},
        {std::string(kProduct) + kUnits + kTag, "Failed to parse version line"},
        {std::string(kVersion), "Failed to parse product info line"},
        {std::string(kVersion) + kUnits + kTag, "Failed to parse product info line"},
        {std::string(kVersion) + kProduct + kTag, "Failed to parse units line"},
        {std::string(kVersion) + kProduct + kUnits, "Failed to parse tag line"},
        {std::string(kVersion) + kProduct + kUnits + "vertex $1 0 0 0 #\n", "Failed to parse tag line"},
    };
    // A new stream and reader for each case, so no error text carries over between cases.
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        SatLineReader reader;
        SatHeader header;
        EXPECT_FALSE(reader.readHeader(in, header)) << c.text;
        EXPECT_EQ(reader.getErrorText(), c.message) << c.text;
    }
}

TEST(SatLineReader, RecordsJoinTheirContinuationLines)
{
    // A continuation is joined with one space and keeps its own leading blanks: "3" + " " + "   0"
    // gives four spaces, while comment and blank lines in between are dropped and the last line's
    // \r stays.
    std::istringstream in("edge $22 $11 $12 spline-curve $32 2 6 3\n"
                          "   0 1 2 3 4 5\n"
                          "# a comment between lines\n"
                          "\n"
                          " 0 0 0 #\r\n"
                          "   face $5 $6 #\n"
                          "point $7 1 2 3 #\n"
                          "facet $8 #\n"
                          "pcurve $9 0 exppc 1 #\n"
                          "wstring_attrib-name_attrib-gen-attrib $10 $-1 reversed #\n"
                          "End-of-ACIS-data\n");
    SatLineReader reader;
    const std::vector<std::string> records = readAllRecords(reader, in);
    const std::vector<std::string> expected = {
        "edge $22 $11 $12 spline-curve $32 2 6 3    0 1 2 3 4 5  0 0 0 #\r",
        // A record start behind blanks keeps them; unknown words continue the record before.
        "   face $5 $6 # point $7 1 2 3 # facet $8 #",
        // Parameter curves and attributes are records of their own.
        "pcurve $9 0 exppc 1 #",
        "wstring_attrib-name_attrib-gen-attrib $10 $-1 reversed #",
    };
    EXPECT_EQ(records, expected);
    // The end marker stops reading and is remembered after readRecord returns false.
    EXPECT_TRUE(reader.endMarkerSeen());
}

TEST(SatLineReader, EndMarkerEndsTheDataAndIsRemembered)
{
    const struct
    {
        const char* text;
        std::size_t records;
        bool markerSeen;
    } cases[] = {
        {"vertex $1 0 0 0 #\nEnd-of-ACIS-data\n", 1, true},
        {"vertex $1 0 0 0 #\n  End-of-ACIS-data  \n", 1, true},
        {"End-of-ACIS-data\n", 0, true},
        {"End-of-ACIS-data\nvertex $1 0 0 0 #\n", 0, true},
        {"vertex $1 0 0 0 #\n", 1, false},
        {"vertex $1 0 0 0 #\nvertex $2 1 0 0 #", 2, false},
        {"", 0, false},
        {"vertex $1 0 0 0 #\nEnd-of-ACIS-data\nvertex $2 1 0 0 #\n", 2, false},
        {"vertex $1 0 0 0 #\nEnd-of-ACIS-data-and-more\n", 1, false},
    };
    // The marker flag belongs to the reader, so a new reader is made for each case; the marker is
    // found with blanks around it, but a longer word such as "End-of-ACIS-data-and-more" is not
    // the marker and joins the record before it.
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        SatLineReader reader;
        EXPECT_EQ(readAllRecords(reader, in).size(), c.records) << c.text;
        EXPECT_EQ(reader.endMarkerSeen(), c.markerSeen) << c.text;
    }
}

TEST(SatLineReader, ReadingTheHeaderAgainRewindsTheRecords)
{
    std::istringstream in(std::string(kVersion) + kProduct + kUnits + kTag
                          + "vertex $1 0 0 0 #\nvertex $2 1 0 0 #\n 1 #\nEnd-of-ACIS-data\n");
    SatLineReader reader;
    SatHeader header;
    ASSERT_TRUE(reader.readHeader(in, header));
    std::string record;
    std::size_t pos = 0;
    // Stop while the second record's first line waits as the pending line.
    ASSERT_TRUE(reader.readRecord(in, record, pos));
    EXPECT_EQ(record, "vertex $1 0 0 0 #");

    // Clears the stream's state flags so that seekg and the reads after it can go ahead.
    in.clear();
    in.seekg(0);
    ASSERT_TRUE(reader.readHeader(in, header));
    // " 1 #" has no record word, so it continues vertex $2: "#" + " " + " 1 #" gives two spaces.
    EXPECT_EQ(readAllRecords(reader, in), (std::vector<std::string>{"vertex $1 0 0 0 #", "vertex $2 1 0 0 #  1 #"}));
}

TEST(SatLineReader, TrimRemovesBlanksTabsAndLineEnds)
{
    // Spaces, tabs, \r and \n are stripped from both ends only; "a b" keeps its inner blank, and
    // an all-blank line trims to empty.
    const std::pair<const char*, const char*> cases[] = {
        {"  face $5 #\r\n", "face $5 #"}, {"\t\t", ""}, {"", ""}, {"a", "a"}, {" a b ", "a b"}};
    for (const auto& c : cases) {
        std::string line = c.first;
        SatLineReader::trim(line);
        EXPECT_EQ(line, c.second);
    }
}

} // namespace test_sat_line_reader_cpp
