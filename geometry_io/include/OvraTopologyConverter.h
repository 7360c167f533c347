#pragma once
// Converts one SAT record at a time: topology records assemble the shapes that earlier
// records left in the shape cache, geometry records go to the geometry builders, and the
// remaining known records are only indexed.

#include "OvraGeometryConverter.h"

#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Edge.hxx>

namespace ovra {

class OVRA_GEOMETRY_IO_EXPORT OvraTopologyConverter : public OvraParserBase
{
public:
    OvraTopologyConverter();
    OvraTopologyConverter(const OvraTopologyConverter& other);
    OvraTopologyConverter& operator=(const OvraTopologyConverter& other);
    ~OvraTopologyConverter() override;

    // The record's shape (also cached under its id), or a null shape. A record that cannot
    // be read at all sets the error text.
    TopoDS_Shape convertEntity(const std::string& record, std::size_t& pos);

    // Passes the rest of the type word and reads the record's "$" id.
    static bool parseEntityHeader(const std::string& record, std::size_t& pos, int& id);
    // The unbroken run of "$" fields at pos; pos is left where the further fields begin.
    static std::vector<int> parseReferences(const std::string& record, std::size_t& pos);

    // Empties the index, the shared shape cache and the error texts of both converters.
    void reset();

private:
    TopoDS_Shape convertTopologicalEntity(const std::string& record, std::size_t& pos, EntityType type);
    TopoDS_Shape convertGeometricEntity(const std::string& record, std::size_t& pos, EntityType type);
    TopoDS_Shape convertBody(const std::string& record, std::size_t& pos);
    TopoDS_Shape convertLump(const std::string& record, std::size_t& pos);
    TopoDS_Shape convertShell(const std::string& record, std::size_t& pos);
    TopoDS_Shape convertFace(const std::string& record, std::size_t& pos);
    TopoDS_Shape convertLoop(const std::string& record, std::size_t& pos);
    TopoDS_Shape convertCoedge(const std::string& record, std::size_t& pos);
    TopoDS_Shape convertEdge(const std::string& record, std::size_t& pos);
    TopoDS_Edge convertCurveEdge(const std::string& record, std::size_t& pos, EntityType type);
    TopoDS_Shape convertVertex(const std::string& record, std::size_t& pos);

    bool parseNonShapeEntity(const std::string& record, std::size_t& pos, EntityType type);
    bool parseTransform(const std::string& record, std::size_t& pos);
    bool parseGroupCollection(const std::string& record, std::size_t& pos);
    bool parsePCurve(const std::string& record, std::size_t& pos);
    bool parseAttribute(const std::string& record, std::size_t& pos);
    bool parseCoedgeData(const std::string& record, std::size_t& pos, int& edgeRef, bool& reversed);

    bool isTopologicalEntity(EntityType type) const;
    bool isGeometricEntity(EntityType type) const;
    bool isParseOnlyEntity(EntityType type) const;

    // Reads the id and the references of a record that builds from all of them; false when
    // the id is missing or the record names itself.
    bool readIdAndReferences(const std::string& record, std::size_t& pos, int& id, std::vector<int>& refs);
    // A new container of the given kind holding every cached shape of refs of the given type
    // (any type when TopAbs_SHAPE).
    TopoDS_Shape gatherShapes(const std::string& record, std::size_t& pos, TopoDS_Shape container,
                              TopAbs_ShapeEnum childType);

    OvraGeometryConverter m_geometry;
};

} // namespace ovra
