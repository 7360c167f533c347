// Record dispatch, the header and reference scanners, and the records that make no shape.
#include "OvraTopologyConverter.h"
#include "SatFailureText.h"

#include <algorithm>
#include <cctype>

namespace ovra {

// The replacement record starts empty.
OvraTopologyConverter::OvraTopologyConverter()
    : m_replaced(new ShapeBuild_ReShape)
{
    // A face record finds the face its surface record made, and an edge's curve lands where
    // later records look: both converters keep their shapes in one cache.
    m_geometry.shareShapeCacheWith(*this);
}

OvraTopologyConverter::OvraTopologyConverter(const OvraTopologyConverter& other)
    : OvraParserBase(other)
    , m_geometry(other.m_geometry)
    , m_metIds(other.m_metIds)
    , m_replaced(other.m_replaced)
{
    // The copied geometry converter got a private copy of the cache from OvraParserBase's copy
    // constructor; pointing it at this converter's copied cache restores the one-cache
    // arrangement.
    m_geometry.shareShapeCacheWith(*this);
}

OvraTopologyConverter& OvraTopologyConverter::operator=(const OvraTopologyConverter& other)
{
    if (this != &other) {
        // Assignment never re-points caches: the base operator copies contents into the cache this
        // converter already shares with m_geometry, so the sharing set up at construction
        // survives.
        OvraParserBase::operator=(other);
        m_geometry = other.m_geometry;
        m_metIds = other.m_metIds;
        m_replaced = other.m_replaced;
    }
    return *this;
}

OvraTopologyConverter::~OvraTopologyConverter() = default;

void OvraTopologyConverter::reset()
{
    clearParserState();
    m_geometry.clearParserState();
    m_metIds.clear();
    // A fresh record rather than clearing the shared one, so copies holding the old handle keep
    // theirs.
    m_replaced = new ShapeBuild_ReShape;
}

bool OvraTopologyConverter::isTopologicalEntity(EntityType type) const
{
    // These range tests rely on the enum order: topology is 1..8, geometry is 9..17, and
    // index-only records are 18 and 20..26. Unknown and Attribute (19) fall in none of the groups.
    return type >= Body && type <= Vertex;
}

bool OvraTopologyConverter::isGeometricEntity(EntityType type) const
{
    return type >= PlaneSurface && type <= SplineCurve;
}

bool OvraTopologyConverter::isParseOnlyEntity(EntityType type) const
{
    return type == Transform || (type >= GroupCollection && type <= TagAttrib);
}

TopoDS_Shape OvraTopologyConverter::convertEntity(const std::string& record, std::size_t& pos)
{
    // The start is kept so the geometry builders can read again from the type word.
    const std::size_t start = pos;
    EntityType type = Unknown;
    if (!parseEntityType(record, pos, type)) {
        setErrorText("Unknown entity type");
        return TopoDS_Shape();
    }
    if (isTopologicalEntity(type)) {
        // A scratch position, so pos stays at the end of the type word for the converters that
        // read the id themselves.
        std::size_t idPos = pos;
        int id = 0;
        if (parseEntityHeader(record, idPos, id))
            m_metIds.insert(id);
    }
    try {
        if (isParseOnlyEntity(type)) {
            // The result is ignored. A failed transform or group header leaves error text, which
            // the caller treats as fatal; other failures here pass silently.
            parseNonShapeEntity(record, pos, type);
            return TopoDS_Shape();
        }
        if (isGeometricEntity(type)) {
            // The builder reads the type word and the id itself.
            pos = start;
            return convertGeometricEntity(record, pos, type);
        }
        if (isTopologicalEntity(type))
            return convertTopologicalEntity(record, pos, type);
    } catch (const Standard_Failure& failure) {
        // A kernel failure thrown by any builder becomes error text, which stops the conversion
        // upstream.
        setErrorText(sat::failureText(failure));
    }
    // Also reached for Unknown and Attribute types, which fall in none of the groups: a null shape
    // and no error.
    return TopoDS_Shape();
}

TopoDS_Shape OvraTopologyConverter::convertTopologicalEntity(const std::string& record, std::size_t& pos,
                                                             EntityType type)
{
    switch (type) {
    case Body: return convertBody(record, pos);
    case Lump: return convertLump(record, pos);
    case Shell: return convertShell(record, pos);
    case Face: return convertFace(record, pos);
    case Loop: return convertLoop(record, pos);
    case Coedge: return convertCoedge(record, pos);
    case Edge: return convertEdge(record, pos);
    case Vertex: return convertVertex(record, pos);
    default: return TopoDS_Shape();
    }
}

TopoDS_Shape OvraTopologyConverter::convertGeometricEntity(const std::string& record, std::size_t& pos,
                                                           EntityType type)
{
    switch (type) {
    case PlaneSurface: return m_geometry.buildPlaneSurface(record, pos);
    case CylinderSurface: return m_geometry.buildCylinderSurface(record, pos);
    case ConeSurface: return m_geometry.buildConeSurface(record, pos);
    case SphereSurface: return m_geometry.buildSphereSurface(record, pos);
    case TorusSurface: return m_geometry.buildTorusSurface(record, pos);
    case StraightCurve: return m_geometry.buildStraightCurve(record, pos);
    case CircleCurve: return m_geometry.buildCircleCurve(record, pos);
    case EllipseCurve: return m_geometry.buildEllipseCurve(record, pos);
    case SplineCurve: return m_geometry.buildSplineCurve(record, pos);
    default: return TopoDS_Shape();
    }
}

bool OvraTopologyConverter::parseEntityHeader(const std::string& record, std::size_t& pos, int& id)
{
    // pos may sit anywhere in the type word; the loop passes the rest of it. For "edge $5 ...", id
    // becomes 5.
    while (pos < record.size() && !std::isspace(static_cast<unsigned char>(record[pos])))
        ++pos;
    skipWhitespace(record, pos);
    return parseRef(record, pos, id);
}

std::vector<int> OvraTopologyConverter::parseReferences(const std::string& record, std::size_t& pos)
{
    // Example: "$3 $-1 $7 1.5 $2" gives {3, -1, 7}; pos stops at "1.5", and the later $2 is never
    // read.
    std::vector<int> refs;
    while (true) {
        skipWhitespace(record, pos);
        if (pos >= record.size() || record[pos] != '$')
            break;
        int value = 0;
        // A "$" that parseRef cannot read also ends the run.
        if (!parseRef(record, pos, value))
            break;
        refs.push_back(value);
    }
    return refs;
}

bool OvraTopologyConverter::parseNonShapeEntity(const std::string& record, std::size_t& pos, EntityType type)
{
    switch (type) {
    case Transform: return parseTransform(record, pos);
    case GroupCollection: return parseGroupCollection(record, pos);
    case PCurve: return parsePCurve(record, pos);
    case WstringNameAttrib:
    case IntegerNameAttrib:
    case IoppidAttrib:
    case GroupPtrAttrib:
    case TagAttrib: return parseAttribute(record, pos);
    default: return false;
    }
}

bool OvraTopologyConverter::parseTransform(const std::string& record, std::size_t& pos)
{
    int id = 0;
    if (!parseEntityHeader(record, pos, id)) {
        setErrorText("Failed to parse transform header");
        return false;
    }
    // "no_rotate", "no_reflect" and "no_shear" are passed over like any word.
    std::vector<double> numbers;
    // Fewer than 16 numbers gives false without error text, and the record stays as the first pass
    // indexed it.
    if (!parseNumbers(record, pos, numbers) || numbers.size() < 16)
        return false;
    // Registering again replaces the entry the first pass made, dropping the references gathered
    // for it.
    registerEntity(id, Transform);
    return true;
}

bool OvraTopologyConverter::parseGroupCollection(const std::string& record, std::size_t& pos)
{
    int id = 0;
    if (!parseEntityHeader(record, pos, id)) {
        setErrorText("Failed to parse group collection header");
        return false;
    }
    // Scans up to '#' or the end, stepping over numbers and any other character; the member values
    // read are not kept.
    while (pos < record.size() && record[pos] != '#') {
        const char c = record[pos];
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            const std::size_t before = pos;
            int member = 0;
            // A number too long for an int is passed over whole.
            if (!parseInteger(record, pos, member))
                pos = std::max(pos, before + 1);
        } else {
            ++pos;
        }
    }
    registerEntity(id, GroupCollection);
    return true;
}

bool OvraTopologyConverter::parsePCurve(const std::string& record, std::size_t& pos)
{
    int id = 0;
    if (!parseEntityHeader(record, pos, id))
        return false;
    skipWhitespace(record, pos);
    // Fewer than five characters left cannot hold "exppc".
    if (record.size() - pos < 5)
        return false;
    // find searches anywhere ahead, so any words before the marker are passed over.
    const std::size_t marker = record.find("exppc", pos);
    if (marker == std::string::npos)
        return false;
    pos = marker + 5;
    while (true) {
        skipWhitespace(record, pos);
        if (pos >= record.size() || record[pos] == '#')
            break;
        double value = 0.0;
        // A field that is not a number is skipped up to the next blank or '#', so the scan always
        // moves forward.
        if (!parseDouble(record, pos, value)) {
            while (pos < record.size() && record[pos] != '#'
                   && !std::isspace(static_cast<unsigned char>(record[pos])))
                ++pos;
        }
    }
    // The values read are discarded; only the id is indexed, as PCurve.
    registerEntity(id, PCurve);
    return true;
}

bool OvraTopologyConverter::parseAttribute(const std::string& record, std::size_t& pos)
{
    int id = 0;
    if (!parseEntityHeader(record, pos, id))
        return false;
    // The references and the text up to '#' are read but not kept; pos is left on '#' or at the
    // end.
    parseReferences(record, pos);
    skipWhitespace(record, pos);
    const std::size_t end = record.find('#', pos);
    pos = end == std::string::npos ? record.size() : end;
    // Every attribute kind is indexed as Attribute, so the index does not keep which kind it was.
    registerEntity(id, Attribute);
    return true;
}

} // namespace ovra
