#pragma once
// Line-level pieces of the Abaqus input reader and writer, shared by both directions.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class BrelmMesh;

namespace brelm_inp {

// Fields between commas, each trimmed; a comma at the very end gives no empty last field,
// two commas in a row give an empty field, an empty line gives none.
std::vector<std::string> splitCommaFields(const std::string& line);

// Parameters of a keyword line after the keyword: NAME=value (name trimmed and upper-cased,
// value trimmed with its case kept) or a bare NAME with an empty value. Later names win.
std::map<std::string, std::string> parseKeywordParameters(const std::string& line);

// The whole field as a base-10 integer (optional sign), clamped to the 32-bit range.
bool parseIntegerField(std::string_view field, int& value);
// The whole field as a real: decimal with exponent, infinities, NaN or hexadecimal.
bool parseRealField(std::string_view field, double& value);

// Writes the "<prefix>.count", "<prefix>.<i>.name" and "<prefix>.<i>.ids" attributes, the
// sets numbered in name order.
void storeSetAttributes(BrelmMesh& mesh, const std::string& prefix, const std::map<std::string, std::set<int>>& sets);

// Reads the sets back; false (with the offending key in `badKey`) when the count is not a
// decimal integer.
bool loadSetAttributes(const BrelmMesh& mesh, const std::string& prefix,
                       std::map<std::string, std::vector<int>>& sets, std::string& badKey);

} // namespace brelm_inp
