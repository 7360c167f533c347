#pragma once
// Line-level reading of a SAT text file: the four header lines and the records of the data
// section, each record gathered with its continuation lines into one string.

#include "ovra_geometry_io_export.h"

#include <cstddef>
#include <istream>
#include <string>

namespace ovra {

// What the header of a SAT file says about it.
struct SatHeader
{
    int version = 0;
    std::string productLine;
    std::string acisVersion;
    double unitsField2 = 1e-6;
    double unitsField3 = 1e-9;
    std::string tagText;
};

class OVRA_GEOMETRY_IO_EXPORT SatLineReader
{
public:
    // Reads the version, product, units and tag lines; false with the error text set when
    // one is missing or malformed. Also rewinds the record reading to the data section.
    bool readHeader(std::istream& in, SatHeader& header);

    // Gathers the next record and sets pos to 0; false once the data section is over.
    bool readRecord(std::istream& in, std::string& record, std::size_t& pos);

    // Forgets the error text, the line held for the next record and the end of data seen.
    void reset();

    // The message of the last header failure; empty while none occurred.
    const std::string& getErrorText() const { return m_errorText; }

    // Whether the records read so far ended at the "End-of-ACIS-data" marker rather than at
    // the end of the stream.
    bool endMarkerSeen() const { return m_endMarkerSeen; }

    // Removes blanks, tabs, carriage returns and newlines at both ends.
    static void trim(std::string& line);

    static bool parseVersionLine(const std::string& line, int& version);
    static bool parseProductLine(const std::string& line, SatHeader& header);
    static bool parseUnitsLine(const std::string& line, SatHeader& header);
    static bool parseTagLine(const std::string& line, std::string& tag);

private:
    bool fail(const char* message);

    std::string m_errorText;
    std::string m_pendingLine;
    bool m_pending = false;
    bool m_endMarkerSeen = false;
};

} // namespace ovra
