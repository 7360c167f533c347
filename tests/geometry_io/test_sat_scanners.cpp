// Field scanners of SAT records.
#include "OvraTopologyConverter.h"

#include <gtest/gtest.h>

#include <limits>

namespace test_sat_scanners_cpp {

using ovra::OvraParserBase;
using ovra::OvraTopologyConverter;

namespace {

// Shared by the integer, reference and entity-header scans. end is the position after the call and
// is checked whether or not the scan succeeded.
struct IntegerCase
{
    const char* text;
    bool ok;
    int value;
    std::size_t end; // position after the scan
};

struct DoubleCase
{
    const char* text;
    bool ok;
    double value;
    std::size_t end;
};

} // namespace

// Leading whitespace, line breaks included, is skipped and leading zeros are read, so "007x" gives
// 7 and stops at x. A plus sign is refused where it stands. A failure after a minus sign leaves
// pos past the sign, and a value above 2147483647 fails with pos past all its digits, e.g.
// "2147483648" ends at 10.
TEST(SatScanners, ParseInteger)
{
    const IntegerCase cases[] = {
        {"42", true, 42, 2},
        {"  -17 #", true, -17, 5},
        {"\r\n7", true, 7, 3},
        {"007x", true, 7, 3},
        {"+5", false, 0, 0},
        {"-", false, 0, 1},
        {"-x", false, 0, 1},
        {"x", false, 0, 0},
        {"", false, 0, 0},
        {"2147483647", true, 2147483647, 10},
        {"2147483648", false, 0, 10},
        {"99999999999", false, 0, 11},
    };
    for (const IntegerCase& c : cases) {
        std::size_t pos = 0;
        int value = 0;
        EXPECT_EQ(OvraParserBase::parseInteger(c.text, pos, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
        // pos is checked on failure as well, fixing where a refused scan leaves its caller.
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

// Unlike integers, a plus sign and a leading point are read here. The scan stops at a second point
// or a second exponent, so "1.2.3" gives 1.2 ending at 3. A bare trailing exponent letter is taken
// up, so "1e" gives 1.0 ending at 2. A value out of double range, such as 1e999, fails.
TEST(SatScanners, ParseDouble)
{
    const DoubleCase cases[] = {
        {"1.5", true, 1.5, 3},
        {" -2.25e1 ", true, -22.5, 8},
        {"+5", true, 5.0, 2},
        {".5", true, 0.5, 2},
        {"-.5", true, -0.5, 3},
        {"1.5e+2", true, 150.0, 6},
        {"3E-1", true, 0.3, 4},
        {"1.2.3", true, 1.2, 3},
        {"1e5e3", true, 1e5, 3},
        {"7x", true, 7.0, 1},
        {"1e", true, 1.0, 2},
        {"-", false, 0, 1},
        {"+", false, 0, 1},
        {".", false, 0, 1},
        {"e5", false, 0, 0},
        {"-e5", false, 0, 1},
        {"abc", false, 0, 0},
        {"1e999", false, 0, 5},
        {"-1e999", false, 0, 6},
    };
    for (const DoubleCase& c : cases) {
        std::size_t pos = 0;
        double value = 0;
        EXPECT_EQ(OvraParserBase::parseDouble(c.text, pos, value), c.ok) << c.text;
        // pos is checked only on success; the end column of the failing rows is not compared.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
            EXPECT_EQ(pos, c.end) << c.text;
        }
    }
}

// A reference needs its dollar sign, and whitespace may stand between the sign and the number, so
// "$ 4" reads 4. A failed number after the sign leaves pos just past the sign ("$x" ends at 1), or
// past the digits on overflow.
TEST(SatScanners, ParseRef)
{
    const IntegerCase cases[] = {
        {"$12", true, 12, 3},
        {"  $-1 #", true, -1, 5},
        {"$ 4", true, 4, 3},
        {"12", false, 0, 0},
        {"$x", false, 0, 1},
        {"$99999999999", false, 0, 12},
    };
    for (const IntegerCase& c : cases) {
        std::size_t pos = 0;
        int value = 0;
        EXPECT_EQ(OvraParserBase::parseRef(c.text, pos, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

// The type word is matched as a prefix: "body-extra" reads as Body and ends at 4. A name not in
// the table, or text not starting with a type name, fails.
TEST(SatScanners, ParseEntityTypeMatchesTheLongestListedPrefixFirstInTableOrder)
{
    const struct
    {
        const char* text;
        ovra::EntityType type;
        std::size_t end;
    } cases[] = {
        {"body $1 #", ovra::Body, 4},
        {"  lump $2", ovra::Lump, 6},
        {"body-extra $3", ovra::Body, 4},
        {"coedge $6", ovra::Coedge, 6},
        {"edge $7", ovra::Edge, 4},
        {"plane-surface $9", ovra::PlaneSurface, 13},
        {"spline-curve $9", ovra::SplineCurve, 12},
        {"transform $1", ovra::Transform, 9},
        {"group-collection $1", ovra::GroupCollection, 16},
        {"pcurve $1", ovra::PCurve, 6},
        {"wstring_attrib-name_attrib-gen-attrib $1", ovra::WstringNameAttrib, 37},
        {"integer_attrib-name_attrib-gen-attrib $1", ovra::IntegerNameAttrib, 37},
        {"ioppid-st-attrib $1", ovra::IoppidAttrib, 16},
        {"group_ptr-ct-attrib $1", ovra::GroupPtrAttrib, 19},
        {"tag-sys-attrib $1", ovra::TagAttrib, 14},
        {"point $3", ovra::Unknown, 0},
        {"-0 body $1 #", ovra::Unknown, 0},
        {"", ovra::Unknown, 0},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        // Seeded with Face so the check below shows that a failing call writes Unknown rather than
        // leaving the output as it was.
        ovra::EntityType type = ovra::Face;
        EXPECT_EQ(OvraParserBase::parseEntityType(c.text, pos, type), c.type != ovra::Unknown) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
        if (c.type != ovra::Unknown)
            EXPECT_EQ(pos, c.end) << c.text;
    }
}

// Numbers are gathered across references and words up to a "#": "$-1" and "I" are passed over, and
// digits inside a word such as "x1y2" are read. A call returns true only when it finds at least
// one number. A reference with a space after its sign swallows the next number, so "$ 1 2" gives
// only 2, while a malformed reference such as "$x" ends the scan with failure.
TEST(SatScanners, ParseNumbers)
{
    const struct
    {
        const char* text;
        bool ok;
        std::vector<double> values;
    } cases[] = {
        {"$-1 0 0 1.5e2 I I -3 #", true, {0, 0, 150, -3}},
        {"1 2 3 # 4 5", true, {1, 2, 3}},
        // Numbers may start with "+" and ".".
        {".5 +2 -.25", true, {0.5, 2, -0.25}},
        {"forward_v I I x1y2 #", true, {1, 2}},
        {"no_rotate no_reflect #", false, {}},
        {"$7 $8", false, {}},
        {"$ 1 2", true, {2}},
        {"$x 1 2", false, {}},
        // A number out of range ends the scan.
        {"1 2 1e999 4", true, {1, 2}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        // Seeded with 99.0, so a success shows the output holding only the scanned numbers.
        std::vector<double> values{99.0};
        EXPECT_EQ(OvraParserBase::parseNumbers(c.text, pos, values), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(values, c.values) << c.text;
    }
}

// Whitespace is skipped before the run stops at the first token that is not a reference. In "$1 $2
// forward $3 #" the scan ends at 6, the start of "forward", and $3 is never read. A bad reference
// stops just after its dollar sign, so "$1 $x $3" ends at 4.
TEST(SatScanners, ParseReferencesTakesTheUnbrokenRunOfReferences)
{
    const struct
    {
        const char* text;
        std::vector<int> refs;
        std::size_t end;
    } cases[] = {
        {"$1 $2 forward $3 #", {1, 2}, 6},
        {"  $-1 $5 #", {-1, 5}, 9},
        {"$1 $x $3", {1}, 4},
        {"$1 $99999999999 $3", {1}, 15},
        {"1 2 #", {}, 0},
        {"", {}, 0},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(OvraTopologyConverter::parseReferences(c.text, pos), c.refs) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

// Here a hyphenated type word is skipped whole, so "body-extra $3" gives id 3 at 13, and a tab
// separates as well as a space does. A number without a dollar sign fails with pos at the number,
// e.g. "vertex 10" stops at 7.
TEST(SatScanners, ParseEntityHeaderReadsTheFirstReferenceAfterTheTypeWord)
{
    const IntegerCase cases[] = {
        {"face $5 $6 #", true, 5, 7},
        {"body-extra $3 #", true, 3, 13},
        {"vertex\t$-2 1 2 3", true, -2, 10},
        {"vertex 10 1 2 3", false, 0, 7},
        {"transform #", false, 0, 10},
        {"edge", false, 0, 4},
    };
    for (const IntegerCase& c : cases) {
        std::size_t pos = 0;
        int id = 0;
        EXPECT_EQ(OvraTopologyConverter::parseEntityHeader(c.text, pos, id), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(id, c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

// A known type name must be followed by a space. A tab after "face" is refused here though the
// header scan accepts it, and "body-extra" is refused though the type scan reads Body from it.
TEST(SatScanners, RecordStartsAreTypeNamesFollowedByASpace)
{
    for (const char* line : {"body $1", "face $5", "pcurve $3 exppc", "tag-sys-attrib $4 #",
                             "wstring_attrib-name_attrib-gen-attrib $9 name #", "transform $2"})
        EXPECT_TRUE(OvraParserBase::startsRecord(line)) << line;
    for (const char* line : {"body", "facet $5", "body-extra $3", "point $7", "0 0 1 #", "face\t$5"})
        EXPECT_FALSE(OvraParserBase::startsRecord(line)) << line;
}

} // namespace test_sat_scanners_cpp
