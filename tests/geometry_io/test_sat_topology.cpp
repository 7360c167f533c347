// Topology records assemble the shapes of the records before them.
#include "OvraTopologyConverter.h"
#include "SatTestSupport.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include <gtest/gtest.h>

namespace test_sat_topology_cpp {

using ovra::OvraTopologyConverter;
using sat_test::childCount;
using sat_test::countDistinct;

namespace {

// Converts the records in order; returns the shape of the last one.
TopoDS_Shape convertAll(OvraTopologyConverter& converter, std::initializer_list<const char*> records)
{
    // Each record is scanned from position 0 with its own pos. Earlier results live on only in the
    // converter's cache, and a failing last record makes the result null.
    TopoDS_Shape last;
    for (const char* record : records) {
        std::size_t pos = 0;
        last = converter.convertEntity(record, pos);
    }
    return last;
}

gp_Pnt pointOf(const TopoDS_Shape& vertex)
{
    return BRep_Tool::Pnt(TopoDS::Vertex(vertex));
}

// A unit square on z = 0, counterclockwise about +Z. It has vertices $1 to $4, each edge a line
// from its start vertex toward the next, forward coedges $31 to $34, loop $41, and plane $51 with
// normal +Z. Tests below name these ids directly.
const char* const kSquare[] = {
    "vertex $1 0 0 0 #",
    "vertex $2 1 0 0 #",
    "vertex $3 1 1 0 #",
    "vertex $4 0 1 0 #",
    "edge $11 $1 $2 straight-curve $21 0 0 0 1 0 0 #",
    "edge $12 $2 $3 straight-curve $22 1 0 0 0 1 0 #",
    "edge $13 $3 $4 straight-curve $23 1 1 0 -1 0 0 #",
    "edge $14 $4 $1 straight-curve $24 0 1 0 0 -1 0 #",
    "coedge $31 $11 forward #",
    "coedge $32 $12 forward #",
    "coedge $33 $13 forward #",
    "coedge $34 $14 forward #",
    "loop $41 $31 $32 $33 $34 #",
    "plane-surface $51 0 0 0 0 0 1 #",
};

// ASSERT_FALSE inside this void helper only returns from the helper, so a failing record is
// reported but the calling test goes on with a partial square.
void convertSquare(OvraTopologyConverter& converter)
{
    for (const char* record : kSquare) {
        std::size_t pos = 0;
        ASSERT_FALSE(converter.convertEntity(record, pos).IsNull()) << record;
    }
}

} // namespace

// Extra references and a fourth number are ignored. Converting id 10 again replaces its cached
// vertex, which the IsSame check after each record shows.
TEST(SatTopology, VertexTakesTheFirstThreeNumbersAfterItsReferences)
{
    OvraTopologyConverter converter;
    for (const char* record : {"vertex $10 1.5 2 3 #", "vertex $10 $3 1.5 2 3 #", "vertex $10 $3 $-1 1.5 2 3 4 #"}) {
        const TopoDS_Shape vertex = convertAll(converter, {record});
        ASSERT_FALSE(vertex.IsNull()) << record;
        EXPECT_TRUE(pointOf(vertex).IsEqual(gp_Pnt(1.5, 2, 3), 0.0)) << record;
        EXPECT_TRUE(converter.findShape(10).IsSame(vertex));
    }
    // Two numbers, an out-of-range number or a missing id each give a null shape and store nothing
    // under 11.
    EXPECT_TRUE(convertAll(converter, {"vertex $11 1 2 #"}).IsNull());
    EXPECT_TRUE(convertAll(converter, {"vertex $11 1 2 1e999 #"}).IsNull());
    EXPECT_TRUE(convertAll(converter, {"vertex 1 2 3 #"}).IsNull());
    EXPECT_TRUE(converter.findShape(11).IsNull());
    // These failures are silent: no error text is set.
    EXPECT_EQ(converter.getErrorText(), "");
}

// A case is unbounded when a vertex lies off the line, as (0, 5, 0) does, or when both vertices
// sit on the same point of an open line. An unbounded edge carries no vertex and is the curve's
// own cached edge. The circle case names $10 twice, so vertex $11 at (9, 9, 9) plays no part.
TEST(SatTopology, EdgeIsBoundedByVerticesOnItsCurveAndOtherwiseKeepsTheWholeCurve)
{
    const struct
    {
        const char* start;
        const char* end;
        const char* edge;
        bool bounded;
        gp_Pnt first;
        gp_Pnt last;
    } cases[] = {
        {"vertex $10 0 0 0 #", "vertex $11 2 0 0 #", "edge $20 $10 $11 straight-curve $30 0 0 0 1 0 0 #", true,
         gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)},
        // Vertices against the line's direction still bound it.
        {"vertex $10 2 0 0 #", "vertex $11 0 0 0 #", "edge $20 $10 $11 straight-curve $30 0 0 0 1 0 0 #", true,
         gp_Pnt(2, 0, 0), gp_Pnt(0, 0, 0)},
        {"vertex $10 0 0 0 #", "vertex $11 0 5 0 #", "edge $20 $10 $11 straight-curve $30 0 0 0 1 0 0 #", false,
         gp_Pnt(), gp_Pnt()},
        {"vertex $10 1 1 1 #", "vertex $11 1 1 1 #", "edge $20 $10 $11 straight-curve $30 1 1 1 0 0 1 #", false,
         gp_Pnt(), gp_Pnt()},
        // A closed curve on one vertex is the whole curve starting there.
        {"vertex $10 2 0 0 #", "vertex $11 9 9 9 #", "edge $20 $10 $10 circle-curve $30 0 0 0 0 0 1 2 #", true,
         gp_Pnt(2, 0, 0), gp_Pnt(2, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        OvraTopologyConverter converter;
        const TopoDS_Shape edge = convertAll(converter, {c.start, c.end, c.edge});
        ASSERT_FALSE(edge.IsNull());
        EXPECT_TRUE(converter.findShape(20).IsSame(edge));
        // The curve's own edge is cached under the curve's id.
        ASSERT_FALSE(converter.findShape(30).IsNull());
        EXPECT_EQ(converter.findShape(30).ShapeType(), TopAbs_EDGE);
        const BRepAdaptor_Curve curve(TopoDS::Edge(edge));
        if (!c.bounded) {
            EXPECT_EQ(countDistinct(edge, TopAbs_VERTEX), 0);
            EXPECT_TRUE(converter.findShape(30).IsSame(edge));
            continue;
        }
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        // With Standard_True the vertices follow the edge's orientation, so for the case running
        // against the line's direction, first is (2, 0, 0).
        TopExp::Vertices(TopoDS::Edge(edge), first, last, Standard_True);
        // The edge holds the cached vertex shape itself, not a copy at the same point.
        EXPECT_TRUE(first.IsSame(converter.findShape(10)));
        EXPECT_TRUE(pointOf(first).IsEqual(c.first, 1e-12));
        EXPECT_TRUE(pointOf(last).IsEqual(c.last, 1e-12));
        // The point at the curve's first parameter must meet the edge's first vertex to within
        // 1e-9, so the parameter range starts where the vertices say.
        EXPECT_TRUE(curve.Value(curve.FirstParameter()).IsEqual(pointOf(TopExp::FirstVertex(TopoDS::Edge(edge))), 1e-9));
    }
}

// In the first record, $11 was never converted (only $10 and $12 are), so even a well-formed edge
// fails. The other records lack a vertex, name a surface or no curve at all, give a zero
// direction, or name themselves. None stores a shape under 20 or sets error text.
TEST(SatTopology, EdgeNeedsBothVerticesAndACurve)
{
    for (const char* edge : {"edge $20 $10 $11 straight-curve $30 0 0 0 1 0 0 #", "edge $20 $10 straight-curve $30 0 0 0 1 0 0 #",
                             "edge $20 $10 $12 plane-surface $30 0 0 0 0 0 1 #", "edge $20 $10 $12 #",
                             "edge $20 $10 $12 straight-curve $30 0 0 0 0 0 0 #", "edge $20 $20 $10 straight-curve $30 0 0 0 1 0 0 #"}) {
        OvraTopologyConverter converter;
        EXPECT_TRUE(convertAll(converter, {"vertex $10 0 0 0 #", "vertex $12 1 0 0 #", edge}).IsNull()) << edge;
        EXPECT_TRUE(converter.findShape(20).IsNull()) << edge;
        EXPECT_EQ(converter.getErrorText(), "") << edge;
    }
}

// The edge must be the first reference after the id, and "reversed" may stand after it, even
// between later references. A word before the edge, an unresolved first reference ($41), a vertex
// in the edge's place, or the coedge's own id gives no coedge.
TEST(SatTopology, CoedgeSharesItsEdgeAndReversesItAfterTheReferences)
{
    const struct
    {
        const char* coedge;
        bool made;
        TopAbs_Orientation orientation;
    } cases[] = {
        {"coedge $40 $20 $41 $42 reversed #", true, TopAbs_REVERSED},
        {"coedge $40 $20 reversed $41 #", true, TopAbs_REVERSED},
        {"coedge $40 $20 $41 forward #", true, TopAbs_FORWARD},
        {"coedge $40 $20 #", true, TopAbs_FORWARD},
        {"coedge $40 reversed $20 #", false, TopAbs_FORWARD},
        {"coedge $40 $41 $20 #", false, TopAbs_FORWARD},
        {"coedge $40 $10 #", false, TopAbs_FORWARD},
        {"coedge $40 $40 $20 #", false, TopAbs_FORWARD},
    };
    for (const auto& c : cases) {
        OvraTopologyConverter converter;
        const TopoDS_Shape coedge = convertAll(
            converter, {"vertex $10 0 0 0 #", "vertex $11 1 0 0 #", "edge $20 $10 $11 straight-curve $30 0 0 0 1 0 0 #", c.coedge});
        EXPECT_EQ(!coedge.IsNull(), c.made) << c.coedge;
        if (!c.made)
            continue;
        // The coedge shares the edge's underlying shape and differs at most in orientation.
        EXPECT_TRUE(coedge.IsSame(converter.findShape(20))) << c.coedge;
        EXPECT_EQ(coedge.Orientation(), c.orientation) << c.coedge;
        // Reversing a coedge leaves the cached edge forward, so other coedges on the same edge are
        // not affected.
        EXPECT_EQ(converter.findShape(20).Orientation(), TopAbs_FORWARD) << c.coedge;
    }
}

TEST(SatTopology, LoopJoinsItsEdgesIntoAWire)
{
    OvraTopologyConverter converter;
    convertSquare(converter);
    const TopoDS_Shape wire = converter.findShape(41);
    ASSERT_FALSE(wire.IsNull());
    EXPECT_EQ(wire.ShapeType(), TopAbs_WIRE);
    EXPECT_EQ(countDistinct(wire, TopAbs_EDGE), 4);
    EXPECT_TRUE(BRep_Tool::IsClosed(wire));

    // No edge among the references, or edges that do not join: no wire.
    EXPECT_TRUE(convertAll(converter, {"loop $42 $1 $51 #"}).IsNull());
    // An empty loop, the opposite sides $31 and $33 that do not meet, and a loop naming itself
    // each give no wire.
    EXPECT_TRUE(convertAll(converter, {"loop $42 #"}).IsNull());
    EXPECT_TRUE(convertAll(converter, {"loop $42 $31 $33 #"}).IsNull());
    EXPECT_TRUE(convertAll(converter, {"loop $42 $42 $31 #"}).IsNull());
    // No failed loop is cached, and none sets error text.
    EXPECT_TRUE(converter.findShape(42).IsNull());
    EXPECT_EQ(converter.getErrorText(), "");
}

// The face is a new shape on the plane's geometry: the == compares the surface handles, while
// IsSame against the plane's cached face must be false.
TEST(SatTopology, FaceIsANewFaceOnItsSurfaceBoundedByItsLoops)
{
    OvraTopologyConverter converter;
    convertSquare(converter);
    const TopoDS_Shape surface = converter.findShape(51);
    const TopoDS_Shape face = convertAll(converter, {"face $61 $51 $41 #"});
    ASSERT_FALSE(face.IsNull());
    EXPECT_FALSE(face.IsSame(surface));
    EXPECT_EQ(face.Orientation(), TopAbs_FORWARD);
    EXPECT_NEAR(sat_test::area(face), 1.0, 1e-9);
    EXPECT_TRUE(BRep_Tool::Surface(TopoDS::Face(face)) == BRep_Tool::Surface(TopoDS::Face(surface)));
    // The surface's cached face is unchanged: no wire was added to it.
    EXPECT_TRUE(converter.findShape(51).IsEqual(surface));
    EXPECT_EQ(countDistinct(surface, TopAbs_WIRE), 0);

    // "reversed" anywhere in the record, a continuation line included, reverses the face
    // without changing the region it bounds.
    const TopoDS_Shape reversed = convertAll(converter, {"face $63 $51 $41 #\n next line says reversed #"});
    ASSERT_FALSE(reversed.IsNull());
    EXPECT_EQ(reversed.Orientation(), TopAbs_REVERSED);
    EXPECT_NEAR(sat_test::area(reversed), 1.0, 1e-9);
}

// The hole loop names its edges directly, without coedge records. The unit area less the hole's
// 0.5 by 0.5 gives 0.75.
TEST(SatTopology, FaceWithAHoleKeepsTheRingBetweenItsLoops)
{
    OvraTopologyConverter converter;
    convertSquare(converter);
    // A square hole of side 0.5, its loop clockwise about the normal.
    convertAll(converter, {"vertex $5 0.25 0.25 0 #", "vertex $6 0.25 0.75 0 #", "vertex $7 0.75 0.75 0 #",
                           "vertex $8 0.75 0.25 0 #", "edge $15 $5 $6 straight-curve $25 0.25 0.25 0 0 1 0 #",
                           "edge $16 $6 $7 straight-curve $26 0.25 0.75 0 1 0 0 #",
                           "edge $17 $7 $8 straight-curve $27 0.75 0.75 0 0 -1 0 #",
                           "edge $18 $8 $5 straight-curve $28 0.75 0.25 0 -1 0 0 #", "loop $45 $15 $16 $17 $18 #"});
    const TopoDS_Shape face = convertAll(converter, {"face $61 $51 $41 $45 #"});
    ASSERT_FALSE(face.IsNull());
    EXPECT_EQ(countDistinct(face, TopAbs_WIRE), 2);
    EXPECT_NEAR(sat_test::area(face), 0.75, 1e-9);

    // Seen from the other side, with both loops turned over, the ring is the same.
    convertAll(converter, {"coedge $71 $11 reversed #", "coedge $72 $12 reversed #", "coedge $73 $13 reversed #",
                           "coedge $74 $14 reversed #", "loop $81 $74 $73 $72 $71 #",
                           "coedge $75 $15 reversed #", "coedge $76 $16 reversed #", "coedge $77 $17 reversed #",
                           "coedge $78 $18 reversed #", "loop $85 $78 $77 $76 $75 #"});
    const TopoDS_Shape back = convertAll(converter, {"face $62 $51 $81 $85 reversed #"});
    ASSERT_FALSE(back.IsNull());
    // The reversed face's normal is -Z, about which the turned loops again bound the outer square
    // and the hole as before, so the area stays 0.75.
    EXPECT_EQ(back.Orientation(), TopAbs_REVERSED);
    EXPECT_NEAR(sat_test::area(back), 0.75, 1e-9);
}

// The surface is found through its cached face. $41 is a wire, $99 was never converted, and a
// record without references has none.
TEST(SatTopology, FaceNeedsAFaceAmongItsReferences)
{
    const struct
    {
        const char* face;
        const char* error; // empty: the face is built
    } cases[] = {
        {"face $61 $41 #", "Refused face record $61: no surface among its references"},
        {"face $61 $99 #", "Refused face record $61: no surface among its references"},
        {"face $61 #", "Refused face record $61: no surface among its references"},
        {"face $61 $61 $51 #", "Refused face record $61: it names itself"},
        // The first face found is the surface, wherever it stands.
        {"face $61 $41 $51 $51 #", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        OvraTopologyConverter converter;
        convertSquare(converter);
        const TopoDS_Shape shape = convertAll(converter, {c.face});
        EXPECT_EQ(converter.getErrorText(), c.error);
        // An empty expected error marks the case where the face is built; its area shows it covers
        // the square.
        if (*c.error == '\0') {
            EXPECT_NEAR(sat_test::area(shape), 1.0, 1e-9);
            continue;
        }
        EXPECT_TRUE(shape.IsNull());
        EXPECT_TRUE(converter.findShape(61).IsNull());
    }
}

// Each record list follows the square and ends in face $62, which must come back null with an
// error saying why. With $51 indexed by registerEntity the error names "plane-surface $51";
// without it, only "record $51". A loop that is indexed but never converted, like $43, is reported
// as standing after the face.
TEST(SatTopology, FaceThatCannotBeBoundedByAllItsLoopsIsRefusedNamingTheRecord)
{
    const struct
    {
        const char* name;
        std::vector<const char*> records; // after the unit square of kSquare, the face last
        std::vector<std::pair<int, ovra::EntityType>> indexed; // what a first pass would have indexed
        const char* error;
    } cases[] = {
        {"no loop on a plane", {"face $62 $51 #"}, {}, "Refused face record $62: it has no loop, and its surface, record $51, is unbounded"},
        {"no loop on an indexed plane", {"face $62 $51 #"}, {{51, ovra::PlaneSurface}},
         "Refused face record $62: it has no loop, and its surface, plane-surface $51, is unbounded"},
        {"no loop on a cylinder", {"cylinder-surface $52 0 0 0 0 0 1 1 #", "face $62 $52 #"}, {},
         "Refused face record $62: it has no loop, and its surface, record $52, is unbounded"},
        {"open loop", {"loop $42 $31 $32 #", "face $62 $51 $42 #"}, {}, "Refused face record $62: its loop $42 is not closed"},
        // Vertex 3 is off the X axis, so the edge keeps the whole line.
        {"endless edge", {"edge $19 $1 $3 straight-curve $29 0 0 0 1 0 0 #", "coedge $39 $19 #", "loop $49 $39 #", "face $62 $51 $49 #"},
         {}, "Refused face record $62: its loop $49 holds an edge that its vertices do not bound"},
        {"loop of coedges that do not join", {"loop $42 $31 $33 #", "face $62 $51 $41 $42 #"}, {{42, ovra::Loop}},
         "Refused face record $62: its loop $42 gives no wire: its coedges do not join end to end"},
        {"loop after its face", {"face $62 $51 $41 $43 #"}, {{43, ovra::Loop}},
         "Refused face record $62: its loop $43 stands after it in the file"},
        {"surface that gave nothing", {"cone-surface $55 0 0 0 0 0 1 0 1 #", "face $62 $55 $41 #"}, {{55, ovra::ConeSurface}},
         "Refused face record $62: its surface, cone-surface $55, gives no surface"},
        // The square lies on z = 0, the plane five units above it.
        {"loop off its surface", {"plane-surface $56 0 0 5 0 0 1 #", "face $62 $56 $41 #"}, {},
         "Refused face record $62: the face built from it is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OvraTopologyConverter converter;
        // Indexing comes before the square is converted, so the square's records convert with
        // these entries already present.
        for (const auto& [id, type] : c.indexed)
            converter.registerEntity(id, type);
        convertSquare(converter);
        TopoDS_Shape last;
        for (const char* record : c.records) {
            std::size_t pos = 0;
            last = converter.convertEntity(record, pos);
        }
        EXPECT_TRUE(last.IsNull());
        // The refused face is not cached, so nothing is found under 62.
        EXPECT_TRUE(converter.findShape(62).IsNull());
        EXPECT_EQ(converter.getErrorText(), c.error);
    }
}

// Unlike on a plane, the face here is the surface's cached face itself, and it passes the kernel's
// check without any loop. The sphere of radius 4 about (1, 2, 3) has area 64π, about 201, which
// lies inside the bounds below.
TEST(SatTopology, SphereAndTorusFacesNeedNoLoop)
{
    for (const char* surface : {"sphere-surface $52 1 2 3 4 #", "torus-surface $52 0 0 0 0 0 1 5 2 #"}) {
        SCOPED_TRACE(surface);
        OvraTopologyConverter converter;
        const TopoDS_Shape face = convertAll(converter, {surface, "face $62 $52 #"});
        ASSERT_FALSE(face.IsNull()) << converter.getErrorText();
        EXPECT_TRUE(face.IsSame(converter.findShape(52)));
        EXPECT_EQ(converter.getErrorText(), "");
        EXPECT_TRUE(BRepCheck_Analyzer(face).IsValid());
        EXPECT_GT(sat_test::area(face), 1.0);
        EXPECT_LT(sat_test::area(face), 1e4);
    }
}

// Shell and body refuse the plane's cached face $51, which has no wire, and the error names both
// the container and $51.
TEST(SatTopology, ContainersRefuseAFaceWithoutBoundary)
{
    for (const char* container : {"shell $71 $51 #", "lump $71 $51 #", "body $71 $51 #"}) {
        SCOPED_TRACE(container);
        OvraTopologyConverter converter;
        convertSquare(converter);
        const TopoDS_Shape shape = convertAll(converter, {container});
        // The record's type word is the text before its first space.
        const std::string type(container, std::string(container).find(' '));
        if (type == "lump") {
            // A lump holds shells only: the face is passed over.
            EXPECT_FALSE(shape.IsNull());
            EXPECT_EQ(childCount(shape), 0);
            EXPECT_EQ(converter.getErrorText(), "");
            continue;
        }
        EXPECT_TRUE(shape.IsNull());
        EXPECT_EQ(converter.getErrorText(), "Refused " + type + " record $71: record $51 is a face without boundary");
    }
}

// Containers take only the cached shapes they can hold and skip ids that have no shape.
TEST(SatTopology, ContainersHoldTheCachedShapesOfTheirKind)
{
    OvraTopologyConverter converter;
    convertSquare(converter);
    convertAll(converter, {"face $61 $51 $41 #"});
    // Of face $61, wire $41 and the unconverted $99, the shell keeps only the face.
    const TopoDS_Shape shell = convertAll(converter, {"shell $71 $61 $41 $99 #"});
    ASSERT_FALSE(shell.IsNull());
    EXPECT_EQ(shell.ShapeType(), TopAbs_SHELL);
    EXPECT_EQ(childCount(shell), 1);
    // The lump keeps shell $71 and passes over face $61.
    const TopoDS_Shape lump = convertAll(converter, {"lump $72 $71 $61 #"});
    EXPECT_EQ(lump.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(childCount(lump), 1);
    // The body keeps lump $72, vertex $1 and wire $41, three children in all, skipping only the
    // missing $99.
    const TopoDS_Shape body = convertAll(converter, {"body $73 $72 $1 $41 $99 #"});
    EXPECT_EQ(body.ShapeType(), TopAbs_COMPOUND);
    EXPECT_EQ(childCount(body), 3);

    // References to records further down find nothing: empty but made.
    const TopoDS_Shape early = convertAll(converter, {"body $74 $75 #", "lump $75 $71 #"});
    EXPECT_EQ(childCount(early), 1);
    EXPECT_EQ(childCount(converter.findShape(74)), 0);
    for (const char* empty : {"shell $76 #", "lump $77 #", "body $78 #"})
        EXPECT_FALSE(convertAll(converter, {empty}).IsNull()) << empty;
    // A container naming itself gives nothing.
    for (const char* self : {"shell $79 $61 $79 #", "lump $79 $79 #", "body $73 $73 #"})
        EXPECT_TRUE(convertAll(converter, {self}).IsNull()) << self;
    // The failed self-naming records cache nothing under 79, and the earlier body $73 stays cached
    // with its three children.
    EXPECT_TRUE(converter.findShape(79).IsNull());
    EXPECT_EQ(childCount(converter.findShape(73)), 3);
}

// Each of these records gives a null shape. Error text is set only for a transform or group
// collection whose header fails and for an unknown type, and the index gains an entry only in the
// cases marked. The two full transform records differ only by three numbers before no_rotate, yet
// only the longer one is indexed.
TEST(SatTopology, RecordsWithoutShapesAreIndexedOrStopTheConversion)
{
    const struct
    {
        const char* record;
        const char* error;
        bool indexed;
    } cases[] = {
        {"transform $60 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear #", "", false},
        {"transform $60 1 0 0 0 1 0 0 0 1 0 0 0 1 2 3 4 no_rotate no_reflect no_shear #", "", true},
        {"transform #", "Failed to parse transform header", false},
        {"group-collection $61 $1 $2 -3 4 x 99999999999 #", "", true},
        {"group-collection #", "Failed to parse group collection header", false},
        {"pcurve $62 0 exppc 1 2 nubs 1 open 3 #", "", true},
        {"pcurve $62 0 spline 1 2 #", "", false},
        {"pcurve $62", "", false},
        {"wstring_attrib-name_attrib-gen-attrib $63 $-1 $-1 $1 name #", "", true},
        {"tag-sys-attrib $63 $-1 7 #", "", true},
        {"tag-sys-attrib #", "", false},
        {"point $64 1 2 3 #", "Unknown entity type", false},
        {"", "Unknown entity type", false},
    };
    for (const auto& c : cases) {
        OvraTopologyConverter converter;
        std::size_t pos = 0;
        EXPECT_TRUE(converter.convertEntity(c.record, pos).IsNull()) << c.record;
        EXPECT_EQ(converter.getErrorText(), c.error) << c.record;
        // A fresh converter per case, so an indexed record leaves exactly one entry.
        EXPECT_EQ(converter.entityIndex().size(), c.indexed ? 1u : 0u) << c.record;
        // Indexed records carry no references here, not even group-collection $61, which names $1
        // and $2.
        for (const auto& entry : converter.entityIndex())
            EXPECT_TRUE(entry.second.references.empty()) << c.record;
    }
}

// Three different attribute spellings all land under the single Attribute type.
TEST(SatTopology, AttributesAreIndexedUnderOneType)
{
    OvraTopologyConverter converter;
    convertAll(converter, {"integer_attrib-name_attrib-gen-attrib $5 $-1 3 #", "ioppid-st-attrib $6 #", "group_ptr-ct-attrib $7 $1 #"});
    ASSERT_EQ(converter.entityIndex().size(), 3u);
    for (const auto& entry : converter.entityIndex())
        EXPECT_EQ(entry.second.type, ovra::Attribute);
}

TEST(SatTopology, BothConvertersShareOneCacheAndCopiesOwnTheirs)
{
    OvraTopologyConverter original;
    convertAll(original, {"sphere-surface $4 0 0 0 1 #"});
    ASSERT_FALSE(original.findShape(4).IsNull());

    // A copy starts with the original's cached shapes, as face $5 on the original's sphere $4
    // shows, but shapes added to either converter afterwards stay with that converter only.
    OvraTopologyConverter copy(original);
    ASSERT_FALSE(convertAll(copy, {"face $5 $4 #"}).IsNull());
    convertAll(copy, {"circle-curve $6 0 0 0 1 0 0 1 #"});
    EXPECT_FALSE(copy.findShape(6).IsNull());
    EXPECT_TRUE(original.findShape(5).IsNull());
    EXPECT_TRUE(original.findShape(6).IsNull());

    OvraTopologyConverter assigned;
    // Assignment copies the cache the same way: $6 from the copy is found, while $7, added through
    // assigned, stays out of copy.
    assigned = copy;
    convertAll(assigned, {"sphere-surface $7 0 0 0 1 #", "face $8 $7 #"});
    EXPECT_FALSE(assigned.findShape(8).IsNull());
    EXPECT_FALSE(assigned.findShape(6).IsNull());
    EXPECT_TRUE(copy.findShape(7).IsNull());

    // reset empties the cache, so $6 is gone and face $9 can no longer find sphere $7.
    assigned.reset();
    EXPECT_TRUE(assigned.findShape(6).IsNull());
    EXPECT_TRUE(convertAll(assigned, {"face $9 $7 #"}).IsNull());
}

TEST(SatTopology, EntityIndexRegistersAndResetsRecords)
{
    OvraTopologyConverter converter;
    // References are kept only for a registered id, in the order added, -1 included; this first
    // call is dropped because id 1 is not yet registered.
    converter.addReference(1, 5);
    EXPECT_TRUE(converter.entityIndex().empty());
    converter.registerEntity(1, ovra::Face);
    converter.addReference(1, 5);
    converter.addReference(1, -1);
    ASSERT_EQ(converter.entityIndex().count(1), 1u);
    EXPECT_EQ(converter.entityIndex().at(1).references, (std::vector<int>{5, -1}));
    // Registering an id again starts its record afresh.
    converter.registerEntity(1, ovra::Loop);
    EXPECT_EQ(converter.entityIndex().at(1).type, ovra::Loop);
    EXPECT_TRUE(converter.entityIndex().at(1).references.empty());
    // An indexed id with no converted shape gives a default TopoDS_Shape, whose orientation is
    // TopAbs_EXTERNAL.
    const TopoDS_Shape none = converter.findShape(1);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Orientation(), TopAbs_EXTERNAL);
}

} // namespace test_sat_topology_cpp
