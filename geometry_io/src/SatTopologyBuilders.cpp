// Topology records: each builds from the shapes that earlier records left in the cache.
#include "OvraTopologyConverter.h"
#include "SatFaceBoundary.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>

namespace ovra {

namespace {

bool hasType(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    return !shape.IsNull() && (type == TopAbs_SHAPE || shape.ShapeType() == type);
}

// A face on the surface of surfaceFace bounded by the wires, the first one outermost. A SAT
// loop runs counter-clockwise about the face's own normal, which a reversed face turns over;
// the face is built forward on the surface, so its wires turn with it.
TopoDS_Shape boundedFace(const TopoDS_Face& surfaceFace, const std::vector<TopoDS_Wire>& wires, bool reversed,
                         const Handle(ShapeBuild_ReShape)& replaced)
{
    Handle(Geom_Surface) surface = BRep_Tool::Surface(surfaceFace);
    if (surface.IsNull())
        return TopoDS_Shape();
    // The kernel trims a whole cylinder or cone to a finite height; the loops bound it now.
    if (const Handle(Geom_RectangularTrimmedSurface) trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        surface = trimmed->BasisSurface();
    const auto oriented = [reversed](TopoDS_Wire wire) {
        if (reversed)
            wire.Reverse();
        return wire;
    };
    // Turning an outer wire that bounds the outside needs the edges' curves on the face; only a
    // plane supplies them without stored ones, so other surfaces take the wires as they come.
    const bool planar = surface->IsKind(STANDARD_TYPE(Geom_Plane));
    BRepBuilderAPI_MakeFace maker(surface, oriented(wires.front()), planar);
    for (std::size_t i = 1; i < wires.size() && maker.IsDone(); ++i)
        maker.Add(oriented(wires[i]));
    if (!maker.IsDone())
        return TopoDS_Shape();
    if (planar)
        return maker.Face();
    return sat::layEdgeCurvesOnSurface(maker.Face(), Precision::Confusion(), replaced);
}

// The edge from start to end when both vertices lie on the curve; otherwise the curve's edge.
TopoDS_Edge boundedEdge(const TopoDS_Edge& curveEdge, const TopoDS_Shape& start, const TopoDS_Shape& end)
{
    if (!hasType(start, TopAbs_VERTEX) || !hasType(end, TopAbs_VERTEX))
        return curveEdge;
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(curveEdge, first, last);
    if (curve.IsNull())
        return curveEdge;
    try {
        BRepBuilderAPI_MakeEdge maker(curve, TopoDS::Vertex(start), TopoDS::Vertex(end));
        if (maker.IsDone()) {
            // The builder runs along the curve's parameter; the coedges that use the edge
            // expect it to run from its first vertex.
            TopoDS_Edge edge = maker.Edge();
            if (!TopExp::FirstVertex(edge, Standard_True).IsSame(start))
                edge.Reverse();
            return edge;
        }
    } catch (const Standard_Failure&) {
        // A vertex the curve cannot be projected on is not on it.
    }
    return curveEdge;
}

} // namespace

bool OvraTopologyConverter::readIdAndReferences(const std::string& record, std::size_t& pos, int& id,
                                                std::vector<int>& refs)
{
    if (!parseEntityHeader(record, pos, id))
        return false;
    refs = parseReferences(record, pos);
    return std::find(refs.begin(), refs.end(), id) == refs.end();
}

TopoDS_Shape OvraTopologyConverter::gatherShapes(const std::string& record, std::size_t& pos, EntityType type,
                                                 TopoDS_Shape container, TopAbs_ShapeEnum childType)
{
    int id = 0;
    std::vector<int> refs;
    if (!readIdAndReferences(record, pos, id, refs))
        return TopoDS_Shape();
    TopoDS_Builder builder;
    for (const int ref : refs) {
        // A face built before a curved face that replaced its edges takes up the new ones.
        const TopoDS_Shape child = m_replaced->Apply(findShape(ref));
        if (!hasType(child, childType))
            continue;
        // A surface record's face covers the whole surface: it is no face of a model.
        if (child.ShapeType() == TopAbs_FACE && !sat::isModelFace(TopoDS::Face(child))) {
            if (!sat::hasFiniteBoundary(TopoDS::Face(child)))
                return refuseRecord(type, id, describeRecord(ref) + " is a face without boundary");
            return refuseRecord(type, id, describeRecord(ref) + " is a face the kernel's check rejects");
        }
        builder.Add(container, child);
    }
    storeShape(id, container);
    return container;
}

TopoDS_Shape OvraTopologyConverter::convertBody(const std::string& record, std::size_t& pos)
{
    TopoDS_Compound compound;
    TopoDS_Builder().MakeCompound(compound);
    return gatherShapes(record, pos, Body, compound, TopAbs_SHAPE);
}

TopoDS_Shape OvraTopologyConverter::convertLump(const std::string& record, std::size_t& pos)
{
    TopoDS_Solid solid;
    TopoDS_Builder().MakeSolid(solid);
    return gatherShapes(record, pos, Lump, solid, TopAbs_SHELL);
}

TopoDS_Shape OvraTopologyConverter::convertShell(const std::string& record, std::size_t& pos)
{
    TopoDS_Shell shell;
    TopoDS_Builder().MakeShell(shell);
    return gatherShapes(record, pos, Shell, shell, TopAbs_FACE);
}

TopoDS_Shape OvraTopologyConverter::refuseRecord(EntityType type, int id, const std::string& reason)
{
    setErrorText(std::string("Refused ") + entityTypeName(type) + " record $" + std::to_string(id) + ": " + reason);
    return TopoDS_Shape();
}

std::string OvraTopologyConverter::describeRecord(int id) const
{
    const auto found = entityIndex().find(id);
    const EntityType type = found == entityIndex().end() ? Unknown : found->second.type;
    return std::string(type == Unknown ? "record" : entityTypeName(type)) + " $" + std::to_string(id);
}

TopoDS_Shape OvraTopologyConverter::convertFace(const std::string& record, std::size_t& pos)
{
    int id = 0;
    if (!parseEntityHeader(record, pos, id))
        return TopoDS_Shape();
    const std::vector<int> refs = parseReferences(record, pos);
    if (std::find(refs.begin(), refs.end(), id) != refs.end())
        return refuseRecord(Face, id, "it names itself");

    // A face is returned bounded by all its loops or not at all: a loop left out would leave
    // the face larger than the file says, one without any loop would cover its whole surface.
    TopoDS_Face surfaceFace;
    int surfaceRef = -1;
    std::vector<TopoDS_Wire> wires;
    for (const int ref : refs) {
        const TopoDS_Shape shape = findShape(ref);
        if (surfaceFace.IsNull() && hasType(shape, TopAbs_FACE)) {
            surfaceFace = TopoDS::Face(shape);
            surfaceRef = ref;
        } else if (hasType(shape, TopAbs_WIRE)) {
            // With the edges that curved faces built before this one have replaced.
            const TopoDS_Wire wire = TopoDS::Wire(m_replaced->Apply(shape));
            if (!sat::edgesAreFinite(wire))
                return refuseRecord(Face, id, "its loop $" + std::to_string(ref)
                                                  + " holds an edge that its vertices do not bound");
            if (!BRep_Tool::IsClosed(wire))
                return refuseRecord(Face, id, "its loop $" + std::to_string(ref) + " is not closed");
            wires.push_back(wire);
        } else if (shape.IsNull()) {
            const auto indexed = entityIndex().find(ref);
            if (indexed == entityIndex().end() || indexed->second.type != Loop)
                continue;
            if (m_metIds.count(ref) == 0)
                return refuseRecord(Face, id, "its loop $" + std::to_string(ref) + " stands after it in the file");
            return refuseRecord(Face, id, "its loop $" + std::to_string(ref)
                                              + " gives no wire: its coedges do not join end to end");
        }
    }
    if (surfaceFace.IsNull()) {
        for (const int ref : refs) {
            const auto indexed = entityIndex().find(ref);
            if (indexed != entityIndex().end() && isGeometricEntity(indexed->second.type))
                return refuseRecord(Face, id, "its surface, " + describeRecord(ref) + ", gives no surface");
        }
        return refuseRecord(Face, id, "no surface among its references");
    }

    // The face's sense: anywhere in its own record, since every other record starts anew.
    const bool reversed = record.find("reversed") != std::string::npos;
    TopoDS_Shape face;
    if (wires.empty()) {
        // A sphere or a torus bounds itself; on any other surface the face needs a loop.
        if (!sat::hasFiniteBoundary(surfaceFace))
            return refuseRecord(Face, id, "it has no loop, and its surface, " + describeRecord(surfaceRef)
                                              + ", is unbounded");
        // The cached face stays as it is: other records and the result already hold it.
        face = surfaceFace;
    } else {
        face = boundedFace(surfaceFace, wires, reversed, m_replaced);
        if (face.IsNull())
            return refuseRecord(Face, id, "its loops bound no face on its surface");
    }
    if (reversed)
        face.Reverse();
    if (!BRepCheck_Analyzer(face).IsValid())
        return refuseRecord(Face, id, "the face built from it is not valid");
    storeShape(id, face);
    return face;
}

TopoDS_Shape OvraTopologyConverter::convertLoop(const std::string& record, std::size_t& pos)
{
    int id = 0;
    std::vector<int> refs;
    if (!readIdAndReferences(record, pos, id, refs))
        return TopoDS_Shape();
    BRepBuilderAPI_MakeWire maker;
    bool anyEdge = false;
    for (const int ref : refs) {
        const TopoDS_Shape shape = findShape(ref);
        if (hasType(shape, TopAbs_EDGE)) {
            maker.Add(TopoDS::Edge(shape));
            anyEdge = true;
        }
    }
    if (!anyEdge || !maker.IsDone())
        return TopoDS_Shape();
    const TopoDS_Wire wire = maker.Wire();
    storeShape(id, wire);
    return wire;
}

bool OvraTopologyConverter::parseCoedgeData(const std::string& record, std::size_t& pos, int& edgeRef,
                                            bool& reversed)
{
    const std::vector<int> refs = parseReferences(record, pos);
    if (refs.empty())
        return false;
    edgeRef = refs.front();
    reversed = false;
    skipWhitespace(record, pos);
    if (record.size() - pos >= 8)
        reversed = record.find("reversed", pos) != std::string::npos;
    return true;
}

TopoDS_Shape OvraTopologyConverter::convertCoedge(const std::string& record, std::size_t& pos)
{
    int id = 0;
    int edgeRef = 0;
    bool reversed = false;
    if (!parseEntityHeader(record, pos, id) || !parseCoedgeData(record, pos, edgeRef, reversed) || edgeRef == id)
        return TopoDS_Shape();
    TopoDS_Shape edge = findShape(edgeRef);
    if (!hasType(edge, TopAbs_EDGE))
        return TopoDS_Shape();
    if (reversed)
        edge.Reverse();
    storeShape(id, edge);
    return edge;
}

TopoDS_Shape OvraTopologyConverter::convertEdge(const std::string& record, std::size_t& pos)
{
    int id = 0;
    std::vector<int> refs;
    if (!readIdAndReferences(record, pos, id, refs) || refs.size() < 2)
        return TopoDS_Shape();
    const TopoDS_Shape start = findShape(refs[0]);
    const TopoDS_Shape end = findShape(refs[1]);
    if (start.IsNull() || end.IsNull())
        return TopoDS_Shape();

    skipWhitespace(record, pos);
    std::size_t probe = pos;
    EntityType curveType = Unknown;
    if (!parseEntityType(record, probe, curveType) || curveType < StraightCurve || curveType > SplineCurve)
        return TopoDS_Shape();
    const TopoDS_Edge curveEdge = convertCurveEdge(record, pos, curveType);
    if (curveEdge.IsNull())
        return TopoDS_Shape();
    const TopoDS_Edge edge = boundedEdge(curveEdge, start, end);
    storeShape(id, edge);
    return edge;
}

TopoDS_Edge OvraTopologyConverter::convertCurveEdge(const std::string& record, std::size_t& pos, EntityType type)
{
    const TopoDS_Shape shape = convertGeometricEntity(record, pos, type);
    if (!hasType(shape, TopAbs_EDGE))
        return TopoDS_Edge();
    return TopoDS::Edge(shape);
}

TopoDS_Shape OvraTopologyConverter::convertVertex(const std::string& record, std::size_t& pos)
{
    int id = 0;
    if (!parseEntityHeader(record, pos, id))
        return TopoDS_Shape();
    parseReferences(record, pos);
    std::vector<double> numbers;
    if (!parseNumbers(record, pos, numbers) || numbers.size() < 3)
        return TopoDS_Shape();
    const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(numbers[0], numbers[1], numbers[2])).Vertex();
    storeShape(id, vertex);
    return vertex;
}

} // namespace ovra
