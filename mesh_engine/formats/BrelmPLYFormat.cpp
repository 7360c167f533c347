// The PLY class itself: settings, reporting, the header grammar and the type tables.
#include "BrelmPLYFormat.h"

#include "BrelmMeshFormatText.h"

#include <chrono>
#include <fstream>
#include <iostream>

using brelm_format::isSpace;
using brelm_format::splitTokens;

// The first header line must equal this exactly, after one trailing carriage return is removed.
const char* const BrelmPLYFormat::PLY_MAGIC = "ply";
// Written as the version in every header that writePLY produces.
const char* const BrelmPLYFormat::PLY_VERSION = "1.0";

BrelmPLYFormat::BrelmPLYFormat() = default;
BrelmPLYFormat::BrelmPLYFormat(const BrelmPLYFormat& other) = default;
BrelmPLYFormat& BrelmPLYFormat::operator=(const BrelmPLYFormat& other) = default;
BrelmPLYFormat::~BrelmPLYFormat() = default;

std::string BrelmPLYFormat::formatToString(BrelmPLYFormatType format)
{
    // Any value other than the two binary formats, including an out-of-range one, is named
    // "ascii".
    switch (format) {
    case PLY_BINARY_LITTLE_ENDIAN:
        return "binary_little_endian";
    case PLY_BINARY_BIG_ENDIAN:
        return "binary_big_endian";
    default:
        return "ascii";
    }
}

BrelmPLYFormatType BrelmPLYFormat::stringToFormat(const std::string& text)
{
    // Unknown text, including an empty string, yields ASCII, so a misspelt format line makes the
    // body be read as text.
    if (text == "binary_little_endian")
        return PLY_BINARY_LITTLE_ENDIAN;
    if (text == "binary_big_endian")
        return PLY_BINARY_BIG_ENDIAN;
    return PLY_ASCII;
}

std::string BrelmPLYFormat::dataTypeToString(BrelmPLYDataType type)
{
    // Only the eight short keywords are produced, so a header written here says int or float even
    // when the file read used int32 or float32.
    switch (type) {
    case PLY_CHAR: return "char";
    case PLY_UCHAR: return "uchar";
    case PLY_SHORT: return "short";
    case PLY_USHORT: return "ushort";
    case PLY_INT: return "int";
    case PLY_UINT: return "uint";
    case PLY_FLOAT: return "float";
    case PLY_DOUBLE: return "double";
    }
    return "unknown";
}

BrelmPLYDataType BrelmPLYFormat::stringToDataType(const std::string& text)
{
    // Other producers write the sized names; both spellings mean the same layout.
    struct Entry { const char* name; BrelmPLYDataType type; };
    // Sixteen entries, two spellings per type, searched in order.
    static const Entry table[] = {
        {"char", PLY_CHAR},     {"int8", PLY_CHAR},
        {"uchar", PLY_UCHAR},   {"uint8", PLY_UCHAR},
        {"short", PLY_SHORT},   {"int16", PLY_SHORT},
        {"ushort", PLY_USHORT}, {"uint16", PLY_USHORT},
        {"int", PLY_INT},       {"int32", PLY_INT},
        {"uint", PLY_UINT},     {"uint32", PLY_UINT},
        {"float", PLY_FLOAT},   {"float32", PLY_FLOAT},
        {"double", PLY_DOUBLE}, {"float64", PLY_DOUBLE},
    };
    for (const Entry& entry : table) {
        if (text == entry.name)
            return entry.type;
    }
    // Unknown or missing type names fall back to float, a 4-byte layout.
    return PLY_FLOAT;
}

std::uint64_t BrelmPLYFormat::getDataTypeSize(BrelmPLYDataType type)
{
    // Byte sizes of the binary layouts. The 0 returned for a value outside the enum is treated as
    // a failure by the binary readers.
    switch (type) {
    case PLY_CHAR:
    case PLY_UCHAR:
        return 1;
    case PLY_SHORT:
    case PLY_USHORT:
        return 2;
    case PLY_INT:
    case PLY_UINT:
    case PLY_FLOAT:
        return 4;
    case PLY_DOUBLE:
        return 8;
    }
    return 0;
}

void BrelmPLYFormat::setError(const std::string& message)
{
    // Overwrites the previous message; nothing in this class clears it.
    m_statistics.errorMessage = message;
    if (m_verboseLogging)
        std::cerr << "PLY Error: " << message << std::endl;
}

void BrelmPLYFormat::logMessage(const std::string& message) const
{
    if (m_verboseLogging)
        std::cout << "PLY: " << message << std::endl;
}

namespace {

double monotonicSeconds()
{
    using namespace std::chrono;
    // steady_clock never goes backwards, so the difference taken in stopTimer stays non-negative
    // even if the wall clock is changed.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void stripOneCarriageReturn(std::string& line)
{
    // Removes a single CR so that CR LF headers still compare equal to "ply" and "end_header".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

// Text after the keyword token, with one leading blank removed.
std::string textAfterKeyword(const std::string& line, const std::string& keyword)
{
    // Skips leading blanks, then the keyword. For example, "  comment  hi" gives pos 2 + 7 = 9 and
    // substr "  hi"; dropping one blank leaves " hi", so the rest of the spacing is kept.
    std::size_t pos = 0;
    while (pos < line.size() && isSpace(line[pos]))
        ++pos;
    pos += keyword.size();
    std::string text = pos < line.size() ? line.substr(pos) : std::string();
    if (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

} // namespace

void BrelmPLYFormat::startTimer()
{
    // Start point for stopTimer; readPLY and writePLY bracket their work with the two calls.
    m_startTime = monotonicSeconds();
}

double BrelmPLYFormat::stopTimer()
{
    // Seconds since the last startTimer on this object.
    return monotonicSeconds() - m_startTime;
}

bool BrelmPLYFormat::readHeader(const std::string& path, BrelmPLYHeader& header)
{
    std::ifstream in;
    // Fails only when the file cannot be opened or its first line is not "ply"; a header without
    // end_header still succeeds.
    if (!brelm_format::openInput(path, in))
        return false;
    return readHeaderFrom(in, header);
}

bool BrelmPLYFormat::readHeaderFrom(std::istream& in, BrelmPLYHeader& header)
{
    std::string line;
    // An empty stream and a wrong first line give the same error.
    if (!std::getline(in, line)) {
        setError("文件不是有效的PLY格式");
        return false;
    }
    stripOneCarriageReturn(line);
    if (line != PLY_MAGIC) {
        setError("文件不是有效的PLY格式");
        return false;
    }
    // Only the three lists are cleared. Format and version keep what the caller's header held
    // until a format line sets them.
    header.elements.clear();
    header.comments.clear();
    header.objInfo.clear();
    while (std::getline(in, line)) {
        stripOneCarriageReturn(line);
        // Each other line goes through parseHeaderLine, which never fails, so unknown keywords are
        // ignored.
        if (line == "end_header")
            return true;
        parseHeaderLine(line, header);
    }
    // A header cut short is accepted with what it declared.
    return true;
}

bool BrelmPLYFormat::parseHeaderLine(const std::string& line, BrelmPLYHeader& header)
{
    const std::vector<std::string> tokens = splitTokens(line);
    if (tokens.empty())
        return true;
    const std::string& keyword = tokens[0];
    if (keyword == "format") {
        // Missing tokens fall back to ASCII and an empty version.
        header.format = tokens.size() > 1 ? stringToFormat(tokens[1]) : PLY_ASCII;
        header.version = tokens.size() > 2 ? tokens[2] : std::string();
    } else if (keyword == "comment") {
        header.comments.push_back(textAfterKeyword(line, keyword));
    } else if (keyword == "obj_info") {
        header.objInfo.push_back(textAfterKeyword(line, keyword));
    } else if (keyword == "element") {
        BrelmPLYElement element;
        element.name = tokens.size() > 1 ? tokens[1] : std::string();
        element.count = 0;
        // A missing count token leaves the count at 0.
        if (tokens.size() > 2) {
            int count = 0;
            // Text that is not a number gives 0. A number beyond int's range gives -1, which
            // readPLY refuses before reading the body.
            switch (brelm_format::stoiLike(tokens[2], count)) {
            case brelm_format::StoiResult::Ok:
                element.count = count;
                break;
            case brelm_format::StoiResult::OutOfRange:
                // Marked invalid, so that reading the body refuses it.
                element.count = -1;
                break;
            case brelm_format::StoiResult::Invalid:
                element.count = 0;
                break;
            }
        }
        header.elements.push_back(element);
    } else if (keyword == "property") {
        // A property line before any element line is dropped.
        if (!header.elements.empty()) {
            BrelmPLYProperty property;
            parseProperty(line, property);
            header.elements.back().properties.push_back(property);
        }
    }
    return true;
}

bool BrelmPLYFormat::parseProperty(const std::string& line, BrelmPLYProperty& property)
{
    const std::vector<std::string> tokens = splitTokens(line);
    auto token = [&tokens](std::size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
    // Missing tokens read as empty strings, so an incomplete line yields float types and an empty
    // name.
    if (token(1) == "list") {
        property.isList = true;
        property.countType = stringToDataType(token(2));
        property.itemType = stringToDataType(token(3));
        property.name = token(4);
    } else {
        property.isList = false;
        property.type = stringToDataType(token(1));
        property.name = token(2);
    }
    return true;
}

bool BrelmPLYFormat::writeHeader(std::ofstream& out, const BrelmPLYHeader& header)
{
    // The whole header is built in one string and written with a single call.
    std::string text;
    text += PLY_MAGIC;
    text += '\n';
    text += "format " + formatToString(header.format) + " " + header.version + "\n";
    for (const std::string& comment : header.comments)
        text += "comment " + comment + "\n";
    for (const std::string& info : header.objInfo)
        text += "obj_info " + info + "\n";
    for (const BrelmPLYElement& element : header.elements) {
        text += "element " + element.name + " ";
        brelm_format::appendInt(text, element.count);
        text += '\n';
        for (const BrelmPLYProperty& property : element.properties) {
            // List properties carry both their count and item types, as in "property list uchar
            // int vertex_indices".
            if (property.isList) {
                text += "property list " + dataTypeToString(property.countType) + " "
                    + dataTypeToString(property.itemType) + " " + property.name + "\n";
            } else {
                text += "property " + dataTypeToString(property.type) + " " + property.name + "\n";
            }
        }
    }
    text += "end_header\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out.good();
}

BrelmPLYFormatType BrelmPLYFormat::detectFormat(const std::string& path)
{
    // A separate reader keeps any header error out of the caller's statistics. A file that cannot
    // be opened or lacks the magic line reports ASCII.
    BrelmPLYFormat reader;
    BrelmPLYHeader header;
    if (reader.readHeader(path, header))
        return header.format;
    return PLY_ASCII;
}

bool BrelmPLYFormat::isPLYFile(const std::string& path)
{
    std::ifstream in;
    if (!brelm_format::openInput(path, in))
        return false;
    std::string line;
    // An empty file is not PLY.
    if (!std::getline(in, line))
        return false;
    // The same first-line rule as readHeader, so that a CR LF file is recognised too.
    stripOneCarriageReturn(line);
    return line == PLY_MAGIC;
}
