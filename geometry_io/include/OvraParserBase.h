#pragma once
// Shared state and field scanners of the SAT converters: the index of the records met, the
// shapes made so far keyed by record id, and the error text that stops a conversion.

#include "ovra_geometry_io_export.h"

#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ovra {

enum EntityType {
    Unknown = 0,
    Body = 1,
    Lump = 2,
    Shell = 3,
    Face = 4,
    Loop = 5,
    Coedge = 6,
    Edge = 7,
    Vertex = 8,
    PlaneSurface = 9,
    CylinderSurface = 10,
    ConeSurface = 11,
    SphereSurface = 12,
    TorusSurface = 13,
    StraightCurve = 14,
    CircleCurve = 15,
    EllipseCurve = 16,
    SplineCurve = 17,
    Transform = 18,
    Attribute = 19,
    GroupCollection = 20,
    PCurve = 21,
    WstringNameAttrib = 22,
    IntegerNameAttrib = 23,
    IoppidAttrib = 24,
    GroupPtrAttrib = 25,
    TagAttrib = 26
};

struct EntityRecord
{
    int id = 0;
    EntityType type = Unknown;
    std::vector<int> references;
};

class OVRA_GEOMETRY_IO_EXPORT OvraParserBase
{
public:
    OvraParserBase();
    // A copy owns a copy of the shape cache, even when the original shares one.
    OvraParserBase(const OvraParserBase& other);
    OvraParserBase& operator=(const OvraParserBase& other);
    virtual ~OvraParserBase();

    // Field scanners: each starts at pos, leaves pos after what it consumed and reports a
    // malformed field by false, never by an exception.
    static void skipWhitespace(const std::string& record, std::size_t& pos);
    static bool parseInteger(const std::string& record, std::size_t& pos, int& value);
    static bool parseDouble(const std::string& record, std::size_t& pos, double& value);
    static bool parseRef(const std::string& record, std::size_t& pos, int& value);
    static bool parseEntityType(const std::string& record, std::size_t& pos, EntityType& type);
    static bool parseNumbers(const std::string& record, std::size_t& pos, std::vector<double>& values);

    // The type name written in files, or "unknown".
    static const char* entityTypeName(EntityType type);
    // Whether a (trimmed) line begins with a type name and a space, so starts a record.
    static bool startsRecord(const std::string& line);

    void registerEntity(int id, EntityType type);
    void addReference(int id, int reference);
    // The cached shape of id, or a null shape.
    TopoDS_Shape findShape(int id) const;

    const std::unordered_map<int, EntityRecord>& entityIndex() const { return m_entityIndex; }
    const std::string& getErrorText() const { return m_errorText; }

protected:
    // Replaces any shape cached under id.
    void storeShape(int id, const TopoDS_Shape& shape);
    void setErrorText(const std::string& text) { m_errorText = text; }
    // From now on this parser reads and writes the shape cache of owner.
    void shareShapeCacheWith(const OvraParserBase& owner);
    // Empties the index, the shape cache and the error text.
    void clearParserState();

private:
    using ShapeCache = std::unordered_map<int, TopoDS_Shape>;

    std::unordered_map<int, EntityRecord> m_entityIndex;
    std::shared_ptr<ShapeCache> m_shapeCache;
    std::string m_errorText;
};

} // namespace ovra
