/*
 * Text helpers for Abaqus input files. They split lines on commas, read a keyword line's
 * name=value parameters, parse integer and real fields, and store named sets in mesh attributes
 * and load them back. storeSetAttributes writes prefix.count, then prefix.N.name and prefix.N.ids
 * for N counting from 1 in map order. loadSetAttributes reads that layout back into a name-to-ids
 * map, which the writer emits as *NSET or *ELSET blocks.
 */
#include "BrelmAbaqusInpText.h"

#include "BrelmMesh.h"
#include "BrelmMeshFormatText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace brelm_inp {

// Every field is trimmed. An empty line gives no fields, and empty fields inside the line are
// kept. For example, "1, ,2," gives "1", "" and "2", and the trailing comma adds nothing.
std::vector<std::string> splitCommaFields(const std::string& line)
{
    std::vector<std::string> fields;
    if (line.empty())
        return fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            fields.emplace_back(brelm_format::trimView(std::string_view(line).substr(start)));
            break;
        }
        fields.emplace_back(brelm_format::trimView(std::string_view(line).substr(start, comma - start)));
        start = comma + 1;
        if (start == line.size())
            break; // a trailing comma ends the line without an empty field
    }
    return fields;
}

// Field 0 is the keyword itself and is skipped. Names are uppercased, and values are trimmed but
// otherwise kept as written. A name without '=' maps to an empty value, and a repeated name keeps
// its last value. For example, "*ELEMENT, type=C3D4, elset=A" gives TYPE=C3D4 and ELSET=A.
std::map<std::string, std::string> parseKeywordParameters(const std::string& line)
{
    std::map<std::string, std::string> parameters;
    const std::vector<std::string> fields = splitCommaFields(line);
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        const std::size_t equals = field.find('=');
        if (equals == std::string::npos) {
            parameters[brelm_format::toUpperCopy(field)] = std::string();
        } else {
            const std::string name = brelm_format::toUpperCopy(brelm_format::trimCopy(field.substr(0, equals)));
            parameters[name] = brelm_format::trimCopy(field.substr(equals + 1));
        }
    }
    return parameters;
}

namespace {

// Trims the field and takes off one leading sign; false for an empty field.
bool takeSign(std::string_view& field, bool& negative)
{
    field = brelm_format::trimView(field);
    if (field.empty())
        return false;
    negative = false;
    if (field[0] == '+' || field[0] == '-') {
        negative = field[0] == '-';
        field.remove_prefix(1);
    }
    return true;
}

} // namespace

bool parseIntegerField(std::string_view field, int& value)
{
    bool negative = false;
    // A sign on its own, such as "-", fails. So does a second sign or any non-digit.
    if (!takeSign(field, negative) || field.empty())
        return false;
    long long magnitude = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return false;
        // Once the magnitude passes INT_MAX, further digits are still checked but no longer
        // accumulated. The magnitude therefore stays far inside long long whatever the digit
        // count. For example, "99999999999" stops at 9999999999 and clamps to 2147483647, and its
        // negative clamps to INT_MIN.
        if (magnitude <= std::numeric_limits<int>::max())
            magnitude = magnitude * 10 + (c - '0');
    }
    // strtol's range error, then the clamp to 32 bits: both end at the nearest limit.
    long long signedValue = negative ? -magnitude : magnitude;
    signedValue = std::clamp<long long>(signedValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    value = static_cast<int>(signedValue);
    return true;
}

bool parseRealField(std::string_view field, double& value)
{
    bool negative = false;
    if (!takeSign(field, negative))
        return false;
    std::string_view body = field;
    // takeSign removed only one sign, and a second one left here is refused.
    if (body.empty() || body[0] == '+' || body[0] == '-')
        return false;
    double parsed = 0.0;
    std::from_chars_result result {};
    // from_chars in hex mode takes no "0x" prefix, so the prefix is stripped and the end check is
    // made against what remains. For example, "-0x1p3" gives -8.
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        const std::string_view hex = body.substr(2);
        result = std::from_chars(hex.data(), hex.data() + hex.size(), parsed, std::chars_format::hex);
        body = hex;
    } else {
        result = std::from_chars(body.data(), body.data() + body.size(), parsed, std::chars_format::general);
    }
    // The whole body must be consumed. A value out of the double's range also fails, because
    // from_chars reports it in ec.
    if (result.ec != std::errc() || result.ptr != body.data() + body.size())
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

void storeSetAttributes(BrelmMesh& mesh, const std::string& prefix, const std::map<std::string, std::set<int>>& sets)
{
    // The count is written even for an empty map, so a later load finds 0 and returns no sets.
    mesh.setAttribute(prefix + ".count", std::to_string(sets.size()));
    int index = 0;
    for (const auto& entry : sets) {
        ++index;
        const std::string base = prefix + "." + std::to_string(index);
        mesh.setAttribute(base + ".name", entry.first);
        std::string ids;
        // The ids come from a std::set, so they are written ascending, without duplicates, and
        // separated by single spaces.
        for (int id : entry.second) {
            if (!ids.empty())
                ids += ' ';
            brelm_format::appendInt(ids, id);
        }
        mesh.setAttribute(base + ".ids", ids);
    }
}

bool loadSetAttributes(const BrelmMesh& mesh, const std::string& prefix,
                       std::map<std::string, std::vector<int>>& sets, std::string& badKey)
{
    sets.clear();
    const std::string countKey = prefix + ".count";
    int count = 0;
    if (brelm_format::stoiLike(mesh.getAttribute(countKey, "0"), count) != brelm_format::StoiResult::Ok) {
        badKey = countKey;
        return false;
    }
    // A count of zero or less means no sets, not an error.
    if (count < 1)
        return true;
    // Only entries that exist are visited, so a large count costs nothing.
    std::vector<std::pair<int, std::string>> entries;
    const std::string namePrefix = prefix + ".";
    for (const auto& attribute : mesh.getAttributes()) {
        const std::string& key = attribute.first;
        // Keeps only keys of the form prefix.<something>.name where <something> is not empty. The
        // size test also ensures the key is long enough for both comparisons.
        if (key.size() <= namePrefix.size() + 5 || key.compare(0, namePrefix.size(), namePrefix) != 0
            || key.compare(key.size() - 5, 5, ".name") != 0)
            continue;
        const std::string_view number(key.data() + namePrefix.size(), key.size() - namePrefix.size() - 5);
        int index = 0;
        const std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), index);
        // An index above the stored count is ignored, so entries numbered beyond it are not
        // loaded.
        if (r.ec != std::errc() || r.ptr != number.data() + number.size() || index < 1 || index > count)
            continue;
        if (std::to_string(index) != number)
            continue; // "01" is not the key the numbering writes
        entries.emplace_back(index, attribute.second);
    }
    // Entries are handled in index order. When two indices carry the same name, the higher index
    // replaces the lower one's ids in the map.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        if (entry.second.empty())
            continue;
        const std::string ids = mesh.getAttribute(prefix + "." + std::to_string(entry.first) + ".ids");
        std::vector<int> members;
        std::string_view rest(ids);
        int id = 0;
        // Ids are read until the first text that is not an integer, and anything after that is not
        // included.
        while (brelm_format::scanInt(rest, id))
            members.push_back(id);
        sets[entry.second] = std::move(members);
    }
    return true;
}

} // namespace brelm_inp
