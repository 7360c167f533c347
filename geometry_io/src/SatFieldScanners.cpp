// Field scanners of SAT records and the table of type names.
#include "OvraParserBase.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace ovra {

namespace {

// One row of the prefix table: the text that opens a record and the entity type it stands for.
struct TypeName
{
    const char* name;
    EntityType type;
};

// Tried in this order with a prefix test. The second "transform" row is never reached.
const TypeName kTypeNames[] = {
    {"body", Body},
    {"lump", Lump},
    {"shell", Shell},
    {"face", Face},
    {"loop", Loop},
    {"coedge", Coedge},
    {"edge", Edge},
    {"vertex", Vertex},
    {"plane-surface", PlaneSurface},
    {"cylinder-surface", CylinderSurface},
    {"cone-surface", ConeSurface},
    {"sphere-surface", SphereSurface},
    {"torus-surface", TorusSurface},
    {"straight-curve", StraightCurve},
    {"circle-curve", CircleCurve},
    {"ellipse-curve", EllipseCurve},
    {"spline-curve", SplineCurve},
    {"transform", Transform},
    {"group-collection", GroupCollection},
    {"transform", Transform},
    {"pcurve", PCurve},
    {"wstring_attrib-name_attrib-gen-attrib", WstringNameAttrib},
    {"integer_attrib-name_attrib-gen-attrib", IntegerNameAttrib},
    {"ioppid-st-attrib", IoppidAttrib},
    {"group_ptr-ct-attrib", GroupPtrAttrib},
    {"tag-sys-attrib", TagAttrib},
};

// The cast keeps chars above 127 from reaching isspace as negative values, which the C library
// does not accept.
bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool startsWithAt(const std::string& text, std::size_t pos, const char* prefix, std::size_t length)
{
    // The pos check guards compare, which throws std::out_of_range for a start past the end; a
    // match needs all length characters present, so a shorter tail fails.
    return pos <= text.size() && text.compare(pos, length, prefix) == 0;
}

} // namespace

void OvraParserBase::skipWhitespace(const std::string& record, std::size_t& pos)
{
    while (pos < record.size() && isSpace(record[pos]))
        ++pos;
}

bool OvraParserBase::parseInteger(const std::string& record, std::size_t& pos, int& value)
{
    skipWhitespace(record, pos);
    // On failure pos is left where scanning stopped, for example just past a lone '-'.
    const bool negative = pos < record.size() && record[pos] == '-';
    if (negative)
        ++pos;
    const std::size_t digits = pos;
    while (pos < record.size() && isDigit(record[pos]))
        ++pos;
    if (pos == digits)
        return false;
    int magnitude = 0;
    const char* first = record.data() + digits;
    const char* last = record.data() + pos;
    const std::from_chars_result result = std::from_chars(first, last, magnitude);
    // from_chars reports result_out_of_range for a magnitude above INT_MAX, so "99999999999" fails
    // instead of wrapping.
    if (result.ec != std::errc() || result.ptr != last)
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

bool OvraParserBase::parseDouble(const std::string& record, std::size_t& pos, double& value)
{
    skipWhitespace(record, pos);
    const std::size_t start = pos;
    if (pos < record.size() && (record[pos] == '-' || record[pos] == '+'))
        ++pos;
    if (pos >= record.size())
        return false;

    // The loop only finds where the number ends: one point, one exponent mark with an optional
    // sign, and digits anywhere. from_chars does the conversion, so "-1.5e+3," stops at the comma
    // and gives -1500.
    bool digit = false;
    bool point = false;
    bool exponent = false;
    while (pos < record.size()) {
        const char c = record[pos];
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.') {
            if (point)
                break;
            point = true;
        } else if (c == 'e' || c == 'E') {
            if (exponent)
                break;
            // An exponent mark before any digit, as in ".e5", rejects the field.
            if (!digit)
                return false;
            exponent = true;
            if (pos + 1 < record.size() && (record[pos + 1] == '+' || record[pos + 1] == '-'))
                ++pos;
        } else {
            break;
        }
        ++pos;
    }
    if (!digit)
        return false;

    // from_chars takes no "+" sign; what it leaves unread (a bare exponent mark) is dropped
    // as strtod would drop it.
    const char* first = record.data() + start;
    if (*first == '+')
        ++first;
    double parsed = 0.0;
    const std::from_chars_result result = std::from_chars(first, record.data() + pos, parsed);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

bool OvraParserBase::parseRef(const std::string& record, std::size_t& pos, int& value)
{
    skipWhitespace(record, pos);
    if (pos >= record.size() || record[pos] != '$')
        return false;
    ++pos;
    return parseInteger(record, pos, value);
}

bool OvraParserBase::parseEntityType(const std::string& record, std::size_t& pos, EntityType& type)
{
    skipWhitespace(record, pos);
    // Rows are tried in table order, so a name that is a prefix of a later one would shadow it; on
    // success pos moves past the name only.
    for (const TypeName& row : kTypeNames) {
        const std::size_t length = std::strlen(row.name);
        if (startsWithAt(record, pos, row.name, length)) {
            type = row.type;
            pos += length;
            return true;
        }
    }
    type = Unknown;
    return false;
}

bool OvraParserBase::parseNumbers(const std::string& record, std::size_t& pos, std::vector<double>& values)
{
    skipWhitespace(record, pos);
    // Leading $ references are read and dropped so that only numbers remain.
    while (pos < record.size() && record[pos] == '$') {
        int reference = 0;
        if (!parseRef(record, pos, reference))
            return false;
        skipWhitespace(record, pos);
    }

    values.clear();
    while (true) {
        skipWhitespace(record, pos);
        if (pos >= record.size() || record[pos] == '#')
            break;
        const char c = record[pos];
        // A sign or point that parseDouble cannot turn into a number ends the scan, keeping the
        // values read so far; "1 2 -x" yields 1 and 2.
        if (c == '-' || c == '+' || c == '.' || isDigit(c)) {
            double value = 0.0;
            if (!parseDouble(record, pos, value))
                break;
            values.push_back(value);
        } else {
            // "I" (an unbounded parameter) and any other word are passed over.
            ++pos;
        }
    }
    // A record with no number at all fails, even when the scan met nothing wrong.
    return !values.empty();
}

const char* OvraParserBase::entityTypeName(EntityType type)
{
    // The first row with the type wins, so a type listed twice reads back with its first name; an
    // unlisted type gives "unknown".
    for (const TypeName& row : kTypeNames) {
        if (row.type == type)
            return row.name;
    }
    return "unknown";
}

bool OvraParserBase::startsRecord(const std::string& line)
{
    for (const TypeName& row : kTypeNames) {
        const std::size_t length = std::strlen(row.name);
        // Requiring a space after the name means a line starting with "facet", say, does not count
        // as a "face" record.
        if (startsWithAt(line, 0, row.name, length) && line.size() > length && line[length] == ' ')
            return true;
    }
    return false;
}

} // namespace ovra
