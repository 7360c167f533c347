#pragma once
// Text helpers shared by the mesh file readers and writers. Every number is parsed and
// formatted without the process locale (std::from_chars / std::to_chars), so a program that
// switches to a locale with a decimal comma still reads and writes the same files.

#include "BrelmMeshElementType.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <ios>
#include <iosfwd>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace brelm_format {

// True for the white space of the classic locale: space, \t, \n, \v, \f, \r.
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimView(std::string_view text);
// Copy without leading and trailing classic white space.
std::string trimCopy(const std::string& text);
// ASCII upper case only: bytes of UTF-8 names are never touched.
std::string toUpperCopy(const std::string& text);

// Reads lines until one that is not empty after trimming and does not begin with '#';
// leaves it trimmed in `line`. False when the input ends first.
bool readDataLine(std::istream& in, std::string& line);

// The line equals the keyword (rest empty), or begins with the keyword followed by white
// space (rest = the trimmed remainder). Case-sensitive. `rest` is untouched on false.
bool matchKeywordLine(const std::string& line, const std::string& keyword, std::string& rest);

// Shortest text that reads back to the same double ("10", "0.1", "1e+17").
std::string formatDouble(double value);
void appendDouble(std::string& out, double value);
void appendInt(std::string& out, long long value);

// Scanning in the manner of formatted stream extraction: leading white space is skipped,
// then the longest prefix that forms the value is taken and `text` is advanced past it.
// On failure `text` is left unchanged. Integers outside the 32-bit range fail.
bool scanInt(std::string_view& text, int& value);
bool scanInt64(std::string_view& text, long long& value);
bool scanDouble(std::string_view& text, double& value);
// Next white-space separated token; false when none is left.
bool scanToken(std::string_view& text, std::string_view& token);
// All white-space separated tokens of a line.
std::vector<std::string> splitTokens(const std::string& line);

// The base-10 conversion of std::stoi without exceptions: leading white space, an optional
// sign and digits; anything after them is ignored.
enum class StoiResult { Ok, Invalid, OutOfRange };
StoiResult stoiLike(std::string_view text, int& value);

// The whole text (already trimmed by the caller or not) must be one integer / one real.
bool parseWholeInt(std::string_view text, int& value);
bool parseWholeDouble(std::string_view text, double& value);

// A file held in memory and read line by line, with the byte count still unread so that a
// count taken from the file can be checked before anything is sized by it.
class TextCursor {
public:
    explicit TextCursor(std::string_view text) : m_text(text) {}

    // One raw line without its line feed; false at the end of the text.
    bool readLine(std::string_view& line);
    // Next line that is not blank and does not start with '#', trimmed.
    bool readDataLine(std::string& line);
    // Next line that is not blank after trimming, trimmed ('#' is not special).
    bool readNonBlankLine(std::string& line);

    bool scanInt(int& value);
    bool scanDouble(double& value);

    std::size_t position() const { return m_pos; }
    void seek(std::size_t pos) { m_pos = pos < m_text.size() ? pos : m_text.size(); }
    std::size_t remainingBytes() const { return m_text.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Upper bound of the data lines left: each needs a character and a line end, except
    // possibly the last one.
    std::size_t maxLinesLeft() const { return (remainingBytes() + 1) / 2; }
    // Upper bound of the white-space separated numbers left.
    std::size_t maxTokensLeft() const { return (remainingBytes() + 1) / 2; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Loads a whole file. Fails for a path that cannot be opened or is a directory.
enum class LoadResult { Ok, CannotOpen, ReadError };
LoadResult loadFile(const std::string& path, std::string& contents);

// True when the path names a directory (an output stream would fail on it anyway, but an
// input stream opens one and reads it as empty).
bool isDirectory(const std::string& path);

// Opens a file for reading; false for a directory or a file that cannot be opened.
bool openInput(const std::string& path, std::ifstream& in, std::ios::openmode mode = std::ios::in);
// Creates or truncates a file for writing; false for a directory or a path that cannot be
// created.
bool openOutput(const std::string& path, std::ofstream& out, std::ios::openmode mode = std::ios::out);
// Flushes and closes; false when any write failed (a full disk only shows once the buffered
// bytes are handed to the system).
bool finishOutput(std::ofstream& out);

// Text staged in memory and handed to the stream in large pieces.
class ChunkedText {
public:
    explicit ChunkedText(std::ostream& out) : m_out(out) {}
    std::string& text() { return m_text; }
    // Ends the current line; the staged text goes to the stream once it is large.
    void line()
    {
        m_text += '\n';
        if (m_text.size() >= (1u << 16))
            flush();
    }
    void flush();

private:
    std::ostream& m_out;
    std::string m_text;
};

// Why a read or a write stopped; the message goes to the caller's report.
struct FormatFailure {
    std::string message;
};

[[noreturn]] inline void fail(const std::string& message)
{
    throw FormatFailure{message};
}

// Runs `body` (returning bool) and turns a FormatFailure or an allocation failure into false
// with the report's message. With `otherErrorPrefix`, any other std::exception is reported
// too, as the prefix followed by its text; without it such an exception passes on.
template <typename Report, typename Body>
bool runReported(Report* report, const char* outOfMemoryMessage, Body&& body,
                 const char* otherErrorPrefix = nullptr)
{
    try {
        return body();
    } catch (const FormatFailure& failure) {
        if (report != nullptr)
            report->message = failure.message;
    } catch (const std::bad_alloc&) {
        if (report != nullptr)
            report->message = outOfMemoryMessage;
    } catch (const std::exception& error) {
        if (otherErrorPrefix == nullptr)
            throw;
        if (report != nullptr)
            report->message = std::string(otherErrorPrefix) + error.what();
    }
    return false;
}

// Adds one element of the given kind to a report's per-kind counts.
template <typename Report>
void countElementKind(Report& report, BrelmMeshElementType type)
{
    switch (type) {
    case TRIANGLE: ++report.triangleCount; break;
    case QUADRILATERAL: ++report.quadrilateralCount; break;
    case TETRAHEDRON: ++report.tetrahedronCount; break;
    case HEXAHEDRON: ++report.hexahedronCount; break;
    case PRISM: ++report.prismCount; break;
    case PYRAMID: ++report.pyramidCount; break;
    }
}

} // namespace brelm_format
