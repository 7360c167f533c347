// The text rules every replay JSON document shares.

#include "ReplayJsonText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace test_replay_json_text_cpp {

using namespace ovra_step_replay;

namespace {

// Gives each assertion a fresh buffer that holds only the text AppendExactNumber writes for one
// value.
std::string Exact(double value)
{
    std::string out;
    AppendExactNumber(out, value);
    return out;
}

// The same fresh-buffer wrapper, for AppendSixDigitNumber.
std::string SixDigits(double value)
{
    std::string out;
    AppendSixDigitNumber(out, value);
    return out;
}

} // namespace

TEST(ReplayJsonText, EscapesTheFiveShortFormsAndEveryOtherControlByteAsUnicode)
{
    struct Case
    {
        std::string text;
        std::string escaped;
    };
    // The nul row passes an explicit length of 8 because a plain literal would end the std::string
    // at the embedded zero byte.
    const Case cases[] = {
        {"plain", "plain"},
        {"a\\b", "a\\\\b"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"tab\there", "tab\\there"},
        {"line\nfeed", "line\\nfeed"},
        {"carriage\rreturn", "carriage\\rreturn"},
        {"vertical\vtab", "vertical\\u000btab"},
        {"form\ffeed", "form\\u000cfeed"},
        {std::string("nul\0byte", 8), "nul\\u0000byte"},
        {"\x01\x1f", "\\u0001\\u001f"},
        // Non-ASCII bytes and DEL are copied as they stand.
        {"\xc3\xa9t\xc3\xa9\x7f", "\xc3\xa9t\xc3\xa9\x7f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeJsonString(c.text), c.escaped) << c.text;
        std::string quoted;
        AppendJsonString(quoted, c.text);
        EXPECT_EQ(quoted, "\"" + c.escaped + "\"");
    }
}

// The fixed strings pin the format, such as the two-digit exponent in "1e-07" and the sign kept on
// negative zero. The loop then checks that stod of the text gives back the identical double.
TEST(ReplayJsonText, ExactNumbersAreTheShortestTextThatReadsBack)
{
    EXPECT_EQ(Exact(10.0), "10");
    EXPECT_EQ(Exact(0.1), "0.1");
    EXPECT_EQ(Exact(1234567.5), "1234567.5");
    EXPECT_EQ(Exact(1e-7), "1e-07");
    EXPECT_EQ(Exact(2.0), "2");
    EXPECT_EQ(Exact(-0.0), "-0");
    EXPECT_EQ(Exact(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(Exact(2e100), "2e+100");
    for (const double value : {0.1, 1234567.5, 1.0 / 3.0, 6.283185307179586, -1.2246467991473532e-16})
        EXPECT_EQ(std::stod(Exact(value)), value);
}

// Six significant digits, with exponent form once the decimal exponent reaches six: 100000 stays
// fixed but 1000000 becomes "1e+06", and 12.345678 rounds to "12.3457". The sum 0.9 + 0.05 is not
// exactly 0.95 in binary, yet it still prints as "0.95".
TEST(ReplayJsonText, SixDigitNumbersFollowTheDefaultStreamForm)
{
    EXPECT_EQ(SixDigits(2.0), "2");
    EXPECT_EQ(SixDigits(0.1), "0.1");
    EXPECT_EQ(SixDigits(1.0 / 3.0), "0.333333");
    EXPECT_EQ(SixDigits(12.5), "12.5");
    EXPECT_EQ(SixDigits(100000.0), "100000");
    EXPECT_EQ(SixDigits(1000000.0), "1e+06");
    EXPECT_EQ(SixDigits(123456789.0), "1.23457e+08");
    EXPECT_EQ(SixDigits(1234567.89), "1.23457e+06");
    EXPECT_EQ(SixDigits(0.0000001), "1e-07");
    EXPECT_EQ(SixDigits(2e100), "2e+100");
    EXPECT_EQ(SixDigits(-0.0), "-0");
    EXPECT_EQ(SixDigits(0.9 + 0.05), "0.95");
    EXPECT_EQ(SixDigits(12.345678), "12.3457");
}

// Both writers emit the JSON literal null for positive infinity, negative infinity and NaN.
TEST(ReplayJsonText, NonFiniteNumbersAreNull)
{
    for (const double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(Exact(value), "null");
        EXPECT_EQ(SixDigits(value), "null");
    }
}

// All four calls append to one buffer, which shows that a list writes nothing outside its own
// brackets. The largest uint64_t value prints in full decimal.
TEST(ReplayJsonText, ListsAreCompactAndEmptyListsAreBrackets)
{
    std::string out;
    AppendIdList(out, {});
    AppendIdList(out, {3, 1, 18446744073709551615ull});
    AppendStringList(out, {});
    AppendStringList(out, {"a", "b\"c"});
    EXPECT_EQ(out, "[][3,1,18446744073709551615][][\"a\",\"b\\\"c\"]");
}

// Keys come out in the map's byte order: the key holding a quote sorts first because the quote
// byte is below 'c' and 'p'. Each key is escaped as a JSON string.
TEST(ReplayJsonText, CountObjectsEscapeTheirKeysInByteOrder)
{
    // The histograms of the summary and the manifest's feature counts.
    std::string out;
    AppendCountObject(out, std::map<std::string, std::uint64_t>{});
    AppendCountObject(out, std::map<std::string, std::uint64_t>{{"plane", 6}, {"a\"b", 2}, {"c\x01", 1}});
    EXPECT_EQ(out, "{}{\"a\\\"b\":2,\"c\\u0001\":1,\"plane\":6}");
}

} // namespace test_replay_json_text_cpp
