/*
 * Opens a SAT file and picks one of two readers. Files with a counted-string header go whole to
 * sat::readCountedSat; all other files are read in two passes over the same stream. The first pass
 * only indexes each record's type, id and leading references, so dangling references can be warned
 * about. The stream is then rewound and the header read again. The second pass converts record by
 * record through the topology converter, whose shared cache lets later records assemble earlier
 * shapes. Errors replace the last error and stop the conversion; warnings fill it only while it is
 * empty.
 */
#include "OvraSatToOccConverter.h"
#include "SatCountedReader.h"
#include "SatFaceBoundary.h"
#include "SatFailureText.h"

#include <TopoDS.hxx>

#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <filesystem>
#include <system_error>

namespace ovra {

namespace {

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st" ...
std::string ordinal(std::size_t number)
{
    // Example: 112 has lastTwo 12, so it keeps "th"; 122 has lastTwo 22 and last 2, so it gets
    // "nd".
    const std::size_t lastTwo = number % 100;
    const std::size_t last = number % 10;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13)
        suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    return std::to_string(number) + suffix;
}

} // namespace

OvraSatToOccConverter::OvraSatToOccConverter() = default;
OvraSatToOccConverter::OvraSatToOccConverter(const OvraSatToOccConverter& other) = default;
// The topology converter has no move of its own: it is copied, the texts are moved.
OvraSatToOccConverter::OvraSatToOccConverter(OvraSatToOccConverter&& other) = default;
OvraSatToOccConverter::~OvraSatToOccConverter() = default;
OvraSatToOccConverter& OvraSatToOccConverter::operator=(const OvraSatToOccConverter& other) = default;
OvraSatToOccConverter& OvraSatToOccConverter::operator=(OvraSatToOccConverter&& other) = default;

void OvraSatToOccConverter::setError(const std::string& message)
{
    m_lastError = message;
}

void OvraSatToOccConverter::setWarning(const std::string& message)
{
    if (m_lastError.empty())
        m_lastError = message;
}

TopoDS_Shape OvraSatToOccConverter::convertFile(const std::string& path)
{
    // Every reset runs before anything can fail, so no call leaves the previous file's index,
    // shapes or messages behind.
    m_topology.reset();
    m_lineReader.reset();
    m_lastError.clear();
    m_header = SatHeader();

    try {
        std::error_code ec;
        std::ifstream in;
        // The error_code overload keeps a bad path from throwing. A directory is never opened, so
        // it is reported like a missing file.
        if (!std::filesystem::is_directory(path, ec))
            in.open(path);
        if (!in.is_open()) {
            setError("Failed to open file: " + path);
            return TopoDS_Shape();
        }
        if (sat::hasCountedHeader(in)) {
            std::string error;
            std::string warning;
            const TopoDS_Shape shape = sat::readCountedSat(in, m_header, error, warning);
            // A hard error wins over a warning; with neither, the last error ends empty. The shape
            // is returned as the counted reader made it, null or not.
            setError(error.empty() ? warning : error);
            return shape;
        }
        if (!m_lineReader.readHeader(in, m_header)) {
            setError("Invalid SAT file header: " + m_lineReader.getErrorText());
            return TopoDS_Shape();
        }
        if (!firstPass(in))
            return TopoDS_Shape();
        // The result is not checked: a dangling reference only leaves a warning, and conversion
        // goes on.
        validateReferences();

        // The first pass read to the end and left the stream in a failed state; without clear, the
        // seek and every later read would fail.
        in.clear();
        in.seekg(0);
        // Reading the header again passes the four header lines and rewinds the line reader's
        // record state, so the second pass meets the same records in the same order.
        m_lineReader.readHeader(in, m_header);
        return secondPass(in);
    } catch (const Standard_Failure& failure) {
        setError("OpenCascade error: " + sat::failureText(failure));
    } catch (const std::exception& error) {
        setError(std::string("Error: ") + error.what());
    } catch (...) {
        setError("Error: unknown exception");
    }
    return TopoDS_Shape();
}

bool OvraSatToOccConverter::firstPass(std::ifstream& in)
{
    std::string record;
    std::size_t pos = 0;
    while (m_lineReader.readRecord(in, record, pos)) {
        // A record whose type word or id cannot be read stops the whole conversion before any
        // shape is built.
        if (!collectReferences(record, pos)) {
            setError("Failed to collect references");
            return false;
        }
    }
    // readRecord returning false does not by itself mean success: any text the line reader set is
    // treated as a failure.
    if (!m_lineReader.getErrorText().empty()) {
        setError(m_lineReader.getErrorText());
        return false;
    }
    return true;
}

bool OvraSatToOccConverter::collectReferences(const std::string& record, std::size_t& pos)
{
    EntityType type = Unknown;
    int id = 0;
    if (!OvraParserBase::parseEntityType(record, pos, type)
        || !OvraTopologyConverter::parseEntityHeader(record, pos, id))
        return false;
    const std::vector<int> refs = OvraTopologyConverter::parseReferences(record, pos);
    m_topology.registerEntity(id, type);
    for (const int ref : refs)
        m_topology.addReference(id, ref);
    return true;
}

bool OvraSatToOccConverter::validateReferences()
{
    const auto& index = m_topology.entityIndex();
    for (const auto& entry : index) {
        for (const int ref : entry.second.references) {
            // $-1 is the null reference.
            if (ref >= 0 && index.find(ref) == index.end()) {
                setWarning("Invalid reference: " + std::to_string(ref));
                return false;
            }
        }
    }
    return true;
}

void OvraSatToOccConverter::noteSkippedRecord(const std::string& record)
{
    std::size_t pos = 0;
    EntityType type = Unknown;
    int id = 0;
    // Only record types from body through spline-curve are reported, since those are the types
    // that can give a shape; index-only records are never noted.
    if (!OvraParserBase::parseEntityType(record, pos, type) || type < Body || type > SplineCurve
        || !OvraTopologyConverter::parseEntityHeader(record, pos, id))
        return;
    setWarning(std::string("Skipped ") + OvraParserBase::entityTypeName(type) + " record $" + std::to_string(id));
}

TopoDS_Shape OvraSatToOccConverter::secondPass(std::ifstream& in)
{
    TopoDS_Builder builder;
    TopoDS_Compound result;
    builder.MakeCompound(result);

    std::string record;
    std::size_t pos = 0;
    // The place counts every record from 1, including records that give no shape.
    std::size_t place = 0;
    while (m_lineReader.readRecord(in, record, pos)) {
        ++place;
        const TopoDS_Shape shape = m_topology.convertEntity(record, pos);
        if (!m_topology.getErrorText().empty()) {
            std::string error = m_topology.getErrorText();
            // Ids are the writer's own and need not be unique: the place finds the record.
            if (error.rfind("Refused ", 0) == 0)
                error += " (the " + ordinal(place) + " record of the data section)";
            setError(error);
            return TopoDS_Shape();
        }
        // Null shapes are only noted. Non-face shapes, and faces for which sat::isModelFace holds,
        // go into the compound; other faces are handled by the branches below.
        if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE || sat::isModelFace(TopoDS::Face(shape))) {
            if (shape.IsNull())
                noteSkippedRecord(record);
            else
                builder.Add(result, shape);
        } else if (sat::hasFiniteBoundary(TopoDS::Face(shape))) {
            // Bounded by itself, yet rejected by the kernel's check (a sphere of radius zero).
            noteSkippedRecord(record);
        }
        // A surface record's face on a whole plane, cylinder or cone stays in the cache for
        // the face records that bound it: returned, it would be a face without boundary.
    }
    if (!m_lineReader.getErrorText().empty()) {
        setError(m_lineReader.getErrorText());
        return TopoDS_Shape();
    }
    // A stream that ran out without the end marker still returns the compound, with only a
    // warning.
    if (!m_lineReader.endMarkerSeen())
        setWarning("Truncated SAT data: End-of-ACIS-data missing");
    return result;
}

} // namespace ovra
