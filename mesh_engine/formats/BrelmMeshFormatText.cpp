/*
 * Shared text and file helpers for the mesh format readers and writers. They trim and uppercase
 * text, format numbers with to_chars, take one number or token off the front of a string_view,
 * parse integers the way std::stoi does, walk an in-memory text line by line, and open, close and
 * load files. Each scanner consumes from the view it is given, so a caller chains calls on one
 * view to read the successive fields of a record. TextCursor keeps a single offset m_pos into its
 * text, and every read only moves it forward.
 */
#include "BrelmMeshFormatText.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <system_error>

namespace brelm_format {

// Returns a view into the same memory, valid only while that storage lives. Text made only of
// spaces gives an empty view.
std::string_view trimView(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string trimCopy(const std::string& text)
{
    return std::string(trimView(text));
}

std::string toUpperCopy(const std::string& text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Skips blank lines and lines whose first non-space character is '#', and returns the next line
// trimmed. Returns false once the stream runs out.
bool readDataLine(std::istream& in, std::string& line)
{
    std::string raw;
    while (std::getline(in, raw)) {
        std::string_view trimmed = trimView(raw);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        line.assign(trimmed);
        return true;
    }
    return false;
}

// The keyword must match the whole line or be followed by whitespace. "Dimension 3" gives rest
// "3", while "Dimension3" does not match at all.
bool matchKeywordLine(const std::string& line, const std::string& keyword, std::string& rest)
{
    if (line == keyword) {
        rest.clear();
        return true;
    }
    if (line.size() > keyword.size() && line.compare(0, keyword.size(), keyword) == 0
        && isSpace(line[keyword.size()])) {
        rest.assign(trimView(std::string_view(line).substr(keyword.size())));
        return true;
    }
    return false;
}

// to_chars without a format gives the shortest text that reads back as the same double. That text
// always fits in the 64-byte buffer.
void appendDouble(std::string& out, double value)
{
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, r.ptr);
}

std::string formatDouble(double value)
{
    std::string out;
    appendDouble(out, value);
    return out;
}

// A long long needs at most 20 characters including its sign, so 32 bytes is enough.
void appendInt(std::string& out, long long value)
{
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, r.ptr);
}

namespace {

std::size_t skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

template <typename T>
bool scanInteger(std::string_view& text, T& value)
{
    std::size_t i = skipSpace(text);
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading '-' but not a '+', so the '+' is taken off here and must be
    // followed by a digit. "+", "+-5" and "++5" fail. A value out of range also fails and leaves
    // text unchanged.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin == end || *begin < '0' || *begin > '9')
            return false;
    }
    T parsed = 0;
    const std::from_chars_result r = std::from_chars(begin, end, parsed);
    if (r.ec != std::errc())
        return false;
    value = parsed;
    // Drops the leading spaces and the digits consumed, so the next scan starts right after this
    // number.
    text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
    return true;
}

} // namespace

bool scanInt(std::string_view& text, int& value)
{
    return scanInteger(text, value);
}

bool scanInt64(std::string_view& text, long long& value)
{
    return scanInteger(text, value);
}

bool scanDouble(std::string_view& text, double& value)
{
    std::size_t i = skipSpace(text);
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
        // A '+' followed by another sign is refused. "+.5" is still accepted.
        if (begin == end || *begin == '-' || *begin == '+')
            return false;
    }
    double parsed = 0.0;
    const std::from_chars_result r = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (r.ec != std::errc())
        return false;
    value = parsed;
    text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
    return true;
}

// A token is a run of characters that are not spaces. When only spaces remain, they are consumed
// and false is returned.
bool scanToken(std::string_view& text, std::string_view& token)
{
    std::size_t i = skipSpace(text);
    if (i == text.size()) {
        text.remove_prefix(i);
        return false;
    }
    std::size_t j = i;
    while (j < text.size() && !isSpace(text[j]))
        ++j;
    token = text.substr(i, j - i);
    text.remove_prefix(j);
    return true;
}

std::vector<std::string> splitTokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string_view rest(line);
    std::string_view token;
    while (scanToken(rest, token))
        tokens.emplace_back(token);
    return tokens;
}

// Skips leading spaces, takes an optional sign, needs at least one digit, and stops at the first
// non-digit, so "12abc" gives 12. Accumulation stops once the magnitude passes INT_MAX+1, the
// magnitude of INT_MIN. So "-2147483648" is Ok, while "2147483648" is OutOfRange.
StoiResult stoiLike(std::string_view text, int& value)
{
    std::size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return StoiResult::Invalid;
    long long magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (!overflow) {
            magnitude = magnitude * 10 + (text[i] - '0');
            if (magnitude > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
                overflow = true;
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (overflow || signedValue > std::numeric_limits<int>::max()
        || signedValue < std::numeric_limits<int>::min())
        return StoiResult::OutOfRange;
    value = static_cast<int>(signedValue);
    return StoiResult::Ok;
}

namespace {

template <typename T, typename Scan>
bool parseWhole(std::string_view text, T& value, Scan scan)
{
    std::string_view rest = text;
    T parsed = 0;
    if (!scan(rest, parsed))
        return false;
    // Only spaces may follow the number, so "3 " parses but "3 4" fails.
    if (!trimView(rest).empty())
        return false;
    value = parsed;
    return true;
}

} // namespace

bool parseWholeInt(std::string_view text, int& value)
{
    return parseWhole(text, value, [](std::string_view& rest, int& v) { return scanInt(rest, v); });
}

bool parseWholeDouble(std::string_view text, double& value)
{
    return parseWhole(text, value, [](std::string_view& rest, double& v) { return scanDouble(rest, v); });
}

// The returned line excludes its '\n'. A last line without a newline is still returned. Text that
// ends in '\n' gives no empty final line.
bool TextCursor::readLine(std::string_view& line)
{
    if (m_pos >= m_text.size())
        return false;
    const char* start = m_text.data() + m_pos;
    const void* found = std::memchr(start, '\n', m_text.size() - m_pos);
    if (found == nullptr) {
        line = m_text.substr(m_pos);
        m_pos = m_text.size();
    } else {
        const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
        line = m_text.substr(m_pos, length);
        m_pos += length + 1;
    }
    return true;
}

bool TextCursor::readDataLine(std::string& line)
{
    std::string_view raw;
    while (readLine(raw)) {
        std::string_view trimmed = trimView(raw);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        line.assign(trimmed);
        return true;
    }
    return false;
}

bool TextCursor::readNonBlankLine(std::string& line)
{
    std::string_view raw;
    while (readLine(raw)) {
        std::string_view trimmed = trimView(raw);
        if (trimmed.empty())
            continue;
        line.assign(trimmed);
        return true;
    }
    return false;
}

namespace {

// Scans at `pos` of `text` and moves `pos` past what was taken.
template <typename T, typename Scan>
bool scanAt(std::string_view text, std::size_t& pos, T& value, Scan scan)
{
    std::string_view rest = text.substr(pos);
    if (!scan(rest, value))
        return false;
    // The new offset is worked out from how much of the view the scanner left.
    pos = text.size() - rest.size();
    return true;
}

} // namespace

bool TextCursor::scanInt(int& value)
{
    return scanAt(m_text, m_pos, value, [](std::string_view& rest, int& v) { return brelm_format::scanInt(rest, v); });
}

bool TextCursor::scanDouble(double& value)
{
    return scanAt(m_text, m_pos, value,
                  [](std::string_view& rest, double& v) { return brelm_format::scanDouble(rest, v); });
}

bool isDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(path), error);
}

bool openInput(const std::string& path, std::ifstream& in, std::ios::openmode mode)
{
    // A directory path never gets an open attempt, so it reports as not opened.
    if (!isDirectory(path))
        in.open(path, mode);
    return in.is_open();
}

bool openOutput(const std::string& path, std::ofstream& out, std::ios::openmode mode)
{
    // trunc is added so that an existing file's longer content does not survive past the new end.
    if (!isDirectory(path))
        out.open(path, mode | std::ios::trunc);
    return out.is_open();
}

bool finishOutput(std::ofstream& out)
{
    out.flush();
    out.close();
    // Any failure from writing, flushing or closing leaves failbit set, so checking once after
    // close covers all three.
    return !out.fail();
}

void ChunkedText::flush()
{
    // Stream errors are not checked here. They stay set on the stream until finishOutput reports
    // them.
    m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
    m_text.clear();
}

LoadResult loadFile(const std::string& path, std::string& contents)
{
    contents.clear();
    if (isDirectory(path))
        return LoadResult::CannotOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return LoadResult::CannotOpen;
    // Sized once from the file's length, so a text of hundreds of megabytes is not copied
    // again at every doubling; a stream whose length is unknown still reads in full.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The bound check keeps reserve from throwing when the reported size exceeds what a string can
    // hold. When the size cannot be read, the loop still reads the whole file.
    if (!error && size < contents.max_size())
        contents.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    // A short final read sets eof and ends the loop, and gcount still appends that last partial
    // chunk. bad() then separates a real read error from reaching the end.
    while (in) {
        in.read(buffer, sizeof(buffer));
        contents.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return LoadResult::ReadError;
    return LoadResult::Ok;
}

} // namespace brelm_format
