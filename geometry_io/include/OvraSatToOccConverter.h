#pragma once
// Entry point of SAT import: converts an ACIS SAT text file into one TopoDS_Compound that
// holds every shape its records could be turned into.
//
//   ovra::OvraSatToOccConverter converter;
//   TopoDS_Shape shape = converter.convertFile(path);
//   if (shape.IsNull()) report(converter.getLastError());
//
// A non-null result can still carry a last error: a reference to an undeclared record, a
// record that gave no shape, or a data section cut short. No exception leaves convertFile.
// Every face of a result is bounded by all the loops its record names and passes the kernel's
// check: a face record that cannot be built so refuses the whole file, with a last error that
// names it and its place ("Refused face record $701: its loop $501 is not closed (the 57th
// record of the data section)"), and the face a surface record makes on a whole plane,
// cylinder or cone is kept for the face records that bound it, never returned.
//
// Files whose second line is made of counted strings ("@33 ... @12 ACIS 32.0 NT @24 ...", the
// form version-7 writers produce, with no tag line) are read differently: records numbered by
// their place, each body built whole (faces bounded by their loops, a solid from each closed
// shell, its transform applied) and the compound holding one shape per body; a body that
// cannot be built whole, or that the kernel's check rejects, makes the result null with a
// last error that names the record ("Refused loop record $12: ...").

#include "OvraTopologyConverter.h"
#include "SatLineReader.h"

#include <fstream>

namespace ovra {

class OVRA_GEOMETRY_IO_EXPORT OvraSatToOccConverter
{
public:
    OvraSatToOccConverter();
    OvraSatToOccConverter(const OvraSatToOccConverter& other);
    OvraSatToOccConverter(OvraSatToOccConverter&& other);
    ~OvraSatToOccConverter();
    OvraSatToOccConverter& operator=(const OvraSatToOccConverter& other);
    OvraSatToOccConverter& operator=(OvraSatToOccConverter&& other);

    // Converts the file; a null shape on failure. Every call starts from a clean state, so
    // one converter converts several files.
    TopoDS_Shape convertFile(const std::string& path);

    const SatHeader& getHeader() const { return m_header; }
    const std::string& getLastError() const { return m_lastError; }
    bool hasError() const { return !m_lastError.empty(); }

private:
    bool firstPass(std::ifstream& in);
    bool collectReferences(const std::string& record, std::size_t& pos);
    bool validateReferences();
    TopoDS_Shape secondPass(std::ifstream& in);
    // A failure that stops the conversion: replaces the last error.
    void setError(const std::string& message);
    // A problem the conversion goes on after: kept only while no other text is there.
    void setWarning(const std::string& message);
    void noteSkippedRecord(const std::string& record);

    OvraTopologyConverter m_topology;
    SatLineReader m_lineReader;
    std::string m_lastError;
    SatHeader m_header;
};

} // namespace ovra
