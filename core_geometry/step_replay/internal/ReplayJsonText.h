#pragma once
// The text rules every JSON document of the replay pipeline shares: compact output, strings
// escaped so that any byte sequence gives valid JSON, numbers written without the locale.

#include <cstdint>
#include <string>
#include <vector>

namespace ovra_step_replay {

// Backslash, double quote, tab, line feed and carriage return get their short escapes; every
// other byte below 0x20 becomes \u00XX; all other bytes are copied.
std::string EscapeJsonString(const std::string& text);
// The escaped text between double quotes.
void AppendJsonString(std::string& out, const std::string& text);

// A double in the shortest form that reads back to the same value ("10", "0.1", "1e-07");
// null when it is not finite. Geometry payloads use it so that a rebuilt shape is exact.
void AppendExactNumber(std::string& out, double value);
// A double as a default output stream writes it: six significant digits, exponent form below
// 1e-4 and from 1e6 ("0.95", "1.23457e+06"); null when it is not finite.
void AppendSixDigitNumber(std::string& out, double value);

// Two lowercase hexadecimal digits.
void AppendHexByte(std::string& out, unsigned char byte);

void AppendUnsigned(std::string& out, std::uint64_t value);
void AppendSigned(std::string& out, std::int64_t value);
void AppendBool(std::string& out, bool value);

// [e1,e2,...], each element written by `write(element)`; an empty list is [].
template <typename List, typename Write>
void AppendList(std::string& out, const List& list, Write write)
{
    out += '[';
    bool first = true;
    for (const auto& element : list) {
        if (!first)
            out += ',';
        first = false;
        write(element);
    }
    out += ']';
}

// {"key":count,...} in the map's order; {} when empty.
template <typename CountMap>
void AppendCountObject(std::string& out, const CountMap& counts)
{
    out += '{';
    bool first = true;
    for (const auto& entry : counts) {
        if (!first)
            out += ',';
        first = false;
        AppendJsonString(out, entry.first);
        out += ':';
        AppendSigned(out, static_cast<std::int64_t>(entry.second));
    }
    out += '}';
}

// [1,2,3] / ["a","b"]; an empty list is [].
void AppendIdList(std::string& out, const std::vector<std::uint64_t>& ids);
void AppendStringList(std::string& out, const std::vector<std::string>& texts);

// "key": with the quotes and the colon; a leading comma unless `first`.
void AppendKey(std::string& out, const char* key, bool first = false);

} // namespace ovra_step_replay
