/*
 * Splits SAT text into header fields and records. readHeader takes the first four lines that are
 * neither blank nor comments as the version, product, units and tag lines. readRecord then returns
 * one record per call, joining lines until the next record start or the end marker. A line that
 * opens the next record is held for the following call, so calls must run in order on one stream.
 */
#include "SatLineReader.h"

#include "OvraParserBase.h"

#include <locale>
#include <sstream>

namespace ovra {

namespace {

const char* const kEndMarker = "End-of-ACIS-data";

bool isSkippable(const std::string& trimmed)
{
    return trimmed.empty() || trimmed[0] == '#';
}

// The next line that is neither blank nor a comment, trimmed; false at the end of the stream.
bool readSignificantLine(std::istream& in, std::string& line)
{
    while (std::getline(in, line)) {
        SatLineReader::trim(line);
        if (!isSkippable(line))
            return true;
    }
    return false;
}

// Header numbers never depend on the process's locale.
std::istringstream numberStream(const std::string& text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    return stream;
}

} // namespace

void SatLineReader::trim(std::string& line)
{
    const char* const blanks = " \t\r\n";
    // An all-blank line is cleared here; otherwise the later find_first_not_of always finds a
    // character, since the trailing one is kept.
    const std::size_t last = line.find_last_not_of(blanks);
    if (last == std::string::npos) {
        line.clear();
        return;
    }
    line.erase(last + 1);
    line.erase(0, line.find_first_not_of(blanks));
}

void SatLineReader::reset()
{
    m_errorText.clear();
    m_pendingLine.clear();
    m_pending = false;
    m_endMarkerSeen = false;
}

bool SatLineReader::fail(const char* message)
{
    m_errorText = message;
    return false;
}

bool SatLineReader::readHeader(std::istream& in, SatHeader& header)
{
    m_pending = false;
    m_pendingLine.clear();
    m_endMarkerSeen = false;

    std::string line;
    if (!readSignificantLine(in, line) || !parseVersionLine(line, header.version))
        return fail("Failed to parse version line");
    if (!readSignificantLine(in, line) || !parseProductLine(line, header))
        return fail("Failed to parse product info line");
    if (!readSignificantLine(in, line) || !parseUnitsLine(line, header))
        return fail("Failed to parse units line");
    if (!readSignificantLine(in, line) || !parseTagLine(line, header.tagText))
        return fail("Failed to parse tag line");
    return true;
}

bool SatLineReader::parseVersionLine(const std::string& line, int& version)
{
    std::istringstream stream = numberStream(line);
    int first = 0;
    int second = 0;
    int third = 0;
    int fourth = 0;
    // All four integers must be present; only the first is kept as the version.
    if (!(stream >> first >> second >> third >> fourth))
        return false;
    version = first;
    return true;
}

bool SatLineReader::parseProductLine(const std::string& line, SatHeader& header)
{
    if (line.empty())
        return false;
    header.productLine = line;
    std::istringstream stream = numberStream(line);
    int length = 0;
    if (!(stream >> length))
        return false;
    std::string token;
    // Words between the count and "ACIS" are skipped, and the word after it becomes acisVersion:
    // "3 x ACIS 7.0" gives "7.0".
    while (stream >> token) {
        if (token == "ACIS") {
            if (!(stream >> token))
                return false;
            header.acisVersion = token;
            return true;
        }
    }
    return false;
}

bool SatLineReader::parseUnitsLine(const std::string& line, SatHeader& header)
{
    std::istringstream stream = numberStream(line);
    double scale = 0.0;
    double value = 0.0;
    // The first number is read only to reach the next two; unitsField2 is already stored when the
    // third is missing.
    if (!(stream >> scale >> value))
        return false;
    header.unitsField2 = value;
    if (!(stream >> value))
        return false;
    header.unitsField3 = value;
    return true;
}

bool SatLineReader::parseTagLine(const std::string& line, std::string& tag)
{
    if (line.size() < 2 || line[0] != 'T' || line[1] != ' ')
        return false;
    std::istringstream stream(line.substr(2));
    std::string marker;
    std::string text;
    // marker[0] is readable because a successful >> never yields an empty word.
    if (!(stream >> marker) || marker[0] != '@' || !(stream >> text))
        return false;
    tag = text;
    return true;
}

bool SatLineReader::readRecord(std::istream& in, std::string& record, std::size_t& pos)
{
    pos = 0;
    record.clear();

    std::string first;
    if (m_pending) {
        first.swap(m_pendingLine);
        m_pending = false;
    } else if (!readSignificantLine(in, first)) {
        return false;
    }
    // Meeting the marker at a record's start returns false with m_endMarkerSeen set, which tells a
    // clean end from a stream that ran out.
    if (first == kEndMarker) {
        m_endMarkerSeen = true;
        return false;
    }
    m_endMarkerSeen = false;
    record = std::move(first);

    std::string line;
    std::string trimmed;
    while (std::getline(in, line)) {
        trimmed = line;
        trim(trimmed);
        if (isSkippable(trimmed))
            continue;
        if (trimmed == kEndMarker) {
            m_endMarkerSeen = true;
            // The marker closing a record still returns true, so that last record is handled; the
            // next call then reads past the marker.
            return true;
        }
        if (OvraParserBase::startsRecord(trimmed)) {
            // The untrimmed line is held so the next call starts its record with it instead of
            // rereading the stream.
            m_pendingLine = std::move(line);
            m_pending = true;
            return true;
        }
        // Continuation lines are appended untrimmed after a space, so fields split across lines
        // stay apart.
        record += ' ';
        record += line;
    }
    return true;
}

} // namespace ovra
