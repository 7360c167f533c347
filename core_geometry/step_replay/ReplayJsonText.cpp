/*
 * Low-level JSON writers shared by the replay serializers. Each one appends a single token (a
 * string, number, boolean, key or list) to a string the caller owns, instead of returning a new
 * string. Strings are escaped one byte at a time by AppendEscapedByte, and numbers are formatted
 * with std::to_chars into a stack buffer. AppendKey writes the separating comma, so callers can
 * chain members one after another.
 */
#include "ReplayJsonText.h"

#include <charconv>
#include <cmath>

namespace ovra_step_replay {

namespace {

void AppendEscapedByte(std::string& out, char c)
{
    switch (c) {
    case '\\': out += "\\\\"; return;
    case '"': out += "\\\""; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    default: break;
    }
    // The cast matters where char is signed. Without it, UTF-8 bytes such as 0xC3 would compare as
    // negative, fall below 0x20 and be escaped; with it they, and 0x7f, pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
        out += "\\u00";
        AppendHexByte(out, byte);
        return;
    }
    out += c;
}

} // namespace

void AppendHexByte(std::string& out, unsigned char byte)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 0x0f];
}

std::string EscapeJsonString(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        AppendEscapedByte(out, c);
    return out;
}

void AppendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text)
        AppendEscapedByte(out, c);
    out += '"';
}

void AppendExactNumber(std::string& out, double value)
{
    // JSON has no NaN or infinity, so both are written as null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    // Without a format argument, to_chars writes the shortest text that reads back to the same
    // double. For example, 0.1 gives 0.1 and 1.0/3 gives 0.3333333333333333.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

void AppendSixDigitNumber(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

void AppendUnsigned(std::string& out, std::uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

void AppendSigned(std::string& out, std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

void AppendBool(std::string& out, bool value)
{
    out += value ? "true" : "false";
}

void AppendIdList(std::string& out, const std::vector<std::uint64_t>& ids)
{
    AppendList(out, ids, [&](std::uint64_t id) { AppendUnsigned(out, id); });
}

void AppendStringList(std::string& out, const std::vector<std::string>& texts)
{
    AppendList(out, texts, [&](const std::string& text) { AppendJsonString(out, text); });
}

void AppendKey(std::string& out, const char* key, bool first)
{
    // first = true leaves out the comma, and it must be used for the first member after an opening
    // brace.
    if (!first)
        out += ',';
    out += '"';
    out += key;
    out += "\":";
}

} // namespace ovra_step_replay
