#pragma once
// Converts one SAT record at a time: topology records assemble the shapes that earlier
// records left in the shape cache, geometry records go to the geometry builders, and the
// remaining known records are only indexed.

#include "OvraGeometryConverter.h"

#include <ShapeBuild_ReShape.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Edge.hxx>

#include <unordered_set>

namespace ovra {

class OVRA_GEOMETRY_IO_EXPORT OvraTopologyConverter : public OvraParserBase
{
public:
    OvraTopologyConverter();
    OvraTopologyConverter(const OvraTopologyConverter& other);
    OvraTopologyConverter& operator=(const OvraTopologyConverter& other);
    ~OvraTopologyConverter() override;

    // The record's shape (also cached under its id), or a null shape. A record that cannot
    // be read at all sets the error text, and so does a face that cannot be built bounded by
    // all its loops, or that the kernel's check rejects ("Refused face record $7: ...").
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
    // (any type when TopAbs_SHAPE); refused when one of them is a face without boundary.
    TopoDS_Shape gatherShapes(const std::string& record, std::size_t& pos, EntityType type, TopoDS_Shape container,
                              TopAbs_ShapeEnum childType);
    // Sets the error text that stops the conversion, "Refused face record $7: <reason>", and
    // returns a null shape.
    TopoDS_Shape refuseRecord(EntityType type, int id, const std::string& reason);
    // "loop $7" when the index knows the record's type, "record $7" otherwise.
    std::string describeRecord(int id) const;

    OvraGeometryConverter m_geometry;
    // Ids of the records converted so far, whether they gave a shape or not.
    std::unordered_set<int> m_metIds;
    // The edges that laying curves on a curved face replaced (a new edge on the same curve
    // between the same vertices, with the curve on that face); later faces and containers take
    // up the new ones, so that neighbouring faces keep sharing their edges. Copies share the
    // record, since they share the cached edges it speaks of.
    Handle(ShapeBuild_ReShape) m_replaced;
};

} // namespace ovra
