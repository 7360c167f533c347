// Trimmed faces and loop wires of face payloads, untrimmed faces of surface payloads, and the
// face, wire and trim-boundary compounds.
#include "ReplayCodecTestSupport.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <BRep_Builder.hxx>

namespace test_face_builders_cpp {

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

// Payload of face `id` of a 10 by 20 by 30 box, built by FacePayload from the whole solid. Each
// box face is a planar rectangle, so a rebuild from this payload should give four edges in one
// loop. The default id 1 is the face most tests below use.
QVariantMap BoxFace(int id = 1)
{
    // The int id is widened to the std::uint64_t that FacePayload takes for the face id.
    return FacePayload(BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape(), static_cast<std::uint64_t>(id));
}

// Reads trim.loops from a face payload. A missing "trim" or "loops" key gives an empty list rather
// than an error, because toMap and toList of an absent QVariant are empty.
QVariantList LoopsOf(const QVariantMap& face)
{
    return face.value("trim").toMap().value("loops").toList();
}

// Takes the face by value, so the caller's payload is left as it was. Only "loops" is replaced;
// every other trim key, such as sameSense, is kept.
QVariantMap WithLoops(QVariantMap face, const QVariantList& loops)
{
    // toMap returns a copy of the nested map, so the edited trim has to be inserted back into the
    // face. Without that write-back the change would be lost.
    QVariantMap trim = face.value("trim").toMap();
    trim.insert("loops", loops);
    face.insert("trim", trim);
    return face;
}

// Returns a copy of the loop with isOuter forced, so one decoded loop can be reused as both an
// outer and an inner loop.
QVariantMap WithLoopFlag(const QVariantMap& loop, bool outer)
{
    QVariantMap copy = loop;
    copy.insert("isOuter", outer);
    return copy;
}

// A box face rebuilds into a face with four edges. Toggling trim.sameSense flips the orientation
// of the rebuilt face, and removing the key altogether gives TopAbs_FORWARD.
TEST(TrimmedFace, BuildsTheFaceAndKeepsItsSense)
{
    const QVariantMap payload = BoxFace();
    TopoDS_Face face;
    ASSERT_TRUE(_buildTrimmedFaceFromPayload(payload, face));
    EXPECT_EQ(countSubShapes(face, TopAbs_EDGE), 4);

    // The same nested-copy pattern as WithLoops: flip sameSense in a copy of trim, then store that
    // copy back into the payload.
    QVariantMap flipped = payload;
    QVariantMap trim = flipped.value("trim").toMap();
    const bool sense = trim.value("sameSense").toBool();
    trim.insert("sameSense", !sense);
    flipped.insert("trim", trim);
    TopoDS_Face other;
    ASSERT_TRUE(_buildTrimmedFaceFromPayload(flipped, other));
    EXPECT_NE(face.Orientation(), other.Orientation());
    // The trim map still holds the flipped value here, so the key is removed and the map is stored
    // again. This tests the case where the key is absent rather than set to a particular value.
    trim.remove("sameSense");
    flipped.insert("trim", trim);
    // `other` is reused from the previous call. The FORWARD check therefore depends on this call
    // writing a fresh face into it.
    ASSERT_TRUE(_buildTrimmedFaceFromPayload(flipped, other));
    EXPECT_EQ(other.Orientation(), TopAbs_FORWARD);
}

// The rules for the loop list. A face needs a surface and at least one loop. A single loop is
// accepted even when it is flagged inner. Two inner loops are refused without any debug output.
// Two outer loops are refused with exactly one debug line naming the duplicate.
TEST(TrimmedFace, LoopRules)
{
    const QVariantMap payload = BoxFace();
    const QVariantMap loop = LoopsOf(payload).first().toMap();
    TopoDS_Face face;

    // Removing the "surface" key must be enough to make the build fail, even though the trim is
    // intact.
    QVariantMap noSurface = payload;
    noSurface.remove("surface");
    EXPECT_FALSE(_buildTrimmedFaceFromPayload(noSurface, face));
    EXPECT_FALSE(_buildTrimmedFaceFromPayload(WithLoops(payload, {}), face));

    // One loop flagged inner is still enough to build the face, so the flag does not decide
    // whether a lone loop can bound the face.
    EXPECT_TRUE(_buildTrimmedFaceFromPayload(WithLoops(payload, {WithLoopFlag(loop, false)}), face));
    {
        // Scoped separately, so that only the lines printed by the two-inner-loops call are
        // checked for emptiness.
        DebugLines lines;
        EXPECT_FALSE(
            _buildTrimmedFaceFromPayload(WithLoops(payload, {WithLoopFlag(loop, false), WithLoopFlag(loop, false)}), face));
        // This failure is silent, unlike the duplicate outer loop case below, which prints a line.
        EXPECT_TRUE(lines.Lines().isEmpty());
    }
    DebugLines lines;
    // `face` was filled by the successful call at 86. The IsNull check that follows therefore
    // shows that a failed build leaves the output null.
    EXPECT_FALSE(_buildTrimmedFaceFromPayload(WithLoops(payload, {loop, loop}), face));
    EXPECT_TRUE(face.IsNull());
    // The expected line quotes the function name, then gives the duplicate loop's flag and its
    // coedge count: 4, as for any box face. A count of 1 means the duplicate is reported once, not
    // once per loop.
    EXPECT_EQ(lines.StartingWith("\"_buildTrimmedFaceFromPayload: duplicate outer loop\" isOuter= true coedges= 4")
                  .size(),
              1);
}

// A 40 by 30 by 5 plate with a radius-5 hole. The cylinder runs from z = -1 to 6, so it cuts right
// through the 5-thick plate. That leaves seven faces: six planar and the hole's wall. The top and
// bottom faces each have an outer loop and one inner loop.
TEST(TrimmedFace, HoleAndPlateRebuildWithTheirInnerLoop)
{
    const TopoDS_Shape plate =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(40.0, 30.0, 5.0).Shape(),
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, -1), gp_Dir(0, 0, 1)), 5.0, 7.0).Shape())
            .Shape();
    int withHole = 0;
    // The ids 1 to 7 cover every face of the plate, so every face payload must rebuild.
    for (std::uint64_t id = 1; id <= 7; ++id) {
        const QVariantMap payload = FacePayload(plate, id);
        TopoDS_Face face;
        ASSERT_TRUE(_buildTrimmedFaceFromPayload(payload, face)) << id;
        // Only payloads with two loops are checked. For those, the rebuilt face must carry the
        // inner loop as a second wire, not just the outer one.
        if (LoopsOf(payload).size() == 2) {
            ++withHole;
            int wires = 0;
            for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next())
                ++wires;
            EXPECT_EQ(wires, 2);
        }
    }
    // Exactly the top and bottom faces carry the hole. The hole's wall, which is also a face of
    // the plate, is not counted here.
    EXPECT_EQ(withHole, 2);
}

// Loop-to-wire failures and the debug lines they print. `open`, `gap` and `broken` are copies, so
// `loop` keeps all four coedges until the last case edits it on purpose.
TEST(LoopWires, FailuresAndTheirLines)
{
    const QVariantMap payload = BoxFace();
    QVariantMap loop = LoopsOf(payload).first().toMap();
    QVariantList coedges = loop.value("coedges").toList();
    Handle(Geom_Surface) surface;
    ASSERT_TRUE(buildSurfaceFromPayload(payload.value("surface").toMap(), surface));
    TopoDS_Wire wire;

    // A null surface handle is refused before any coedge is read.
    EXPECT_FALSE(_buildWireFromTrimLoopOnSurface(loop, Handle(Geom_Surface)(), wire));
    ASSERT_TRUE(_buildWireFromTrimLoopOnSurface(loop, surface, wire));
    // The variant without a surface also builds the intact loop.
    ASSERT_TRUE(_buildWireFromTrimLoop(loop, wire));

    // Three of four edges chain without closing; the open wire stays in the output.
    QVariantMap open = loop;
    open.insert("coedges", QVariantList(coedges.begin(), coedges.begin() + 3));
    {
        DebugLines lines;
        // The call returns false, yet the chained open wire is still written out. This differs
        // from the broken-edge case below, where the wire stays null.
        EXPECT_FALSE(_buildWireFromTrimLoopOnSurface(open, surface, wire));
        EXPECT_FALSE(wire.IsNull());
        EXPECT_EQ(lines.StartingWith("\"_buildWireFromTrimLoopOnSurface: wire not closed\"").size(), 4);
    }
    // The third edge does not meet the first.
    QVariantMap gap = loop;
    // In a closed chain of four coedges, the first and the third share no vertex, so the two edges
    // cannot be joined into one wire.
    gap.insert("coedges", QVariantList{coedges.at(0), coedges.at(2)});
    {
        DebugLines lines;
        EXPECT_FALSE(_buildWireFromTrimLoop(gap, wire));
        EXPECT_EQ(lines.StartingWith("\"_buildWireFromTrimLoop: make wire failed\"").size(), 3);
    }
    // An edge without curve or degenerated flag.
    QVariantMap broken = loop;
    // A coedge with only an edgeId has neither a 3D curve nor an isDegenerated flag, so its edge
    // cannot be rebuilt and no wire is produced.
    broken.insert("coedges", QVariantList{QVariantMap{{"edgeId", 3}}});
    {
        DebugLines lines;
        EXPECT_FALSE(_buildWireFromTrimLoopOnSurface(broken, surface, wire));
        EXPECT_TRUE(wire.IsNull());
        EXPECT_EQ(lines.StartingWith("\"_buildWireFromTrimLoopOnSurface: edge rebuild failed\"").size(), 2);
    }
    // A p-curve that cannot be decoded does not stop the wire.
    QVariantMap first = coedges.at(0).toMap();
    // Only the first coedge gets a p-curve of an unknown kind. The other three keep their decoded
    // p-curves.
    first.insert("pcurve", QVariantMap{{"kind", "unknown"}});
    coedges[0] = first;
    loop.insert("coedges", coedges);
    // Even with that p-curve undecodable, the wire is still built on the surface.
    EXPECT_TRUE(_buildWireFromTrimLoopOnSurface(loop, surface, wire));
}

// The six box faces are rebuilt with one shared cache, so each of the box's 12 edges is built by
// the first face that meets it and reused by the second.
TEST(LoopWires, FacesSharingAnEdgeThroughTheCache)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    ReplayEdgeCache cache;
    std::vector<TopoDS_Face> faces;
    for (std::uint64_t id = 1; id <= 6; ++id) {
        TopoDS_Face face;
        ASSERT_TRUE(_buildTrimmedFaceFromPayload(FacePayload(box, id), face, &cache));
        faces.push_back(face);
    }
    // The cache keeps each edge as first rebuilt, never reversed; the faces meet along them
    // and sew into the box.
    EXPECT_EQ(cache.size(), 12u);
    // The cache is iterated as key and edge pairs. A FORWARD orientation on every stored edge
    // shows that a second face's reversed use of an edge does not replace the stored edge.
    for (const auto& entry : cache)
        EXPECT_EQ(entry.second.Orientation(), TopAbs_FORWARD);
    // The sewing tolerance of 1e-7 is tight. No free edges and 12 edges in the result mean the
    // faces already share their edges, rather than the sewing merging near copies.
    BRepBuilderAPI_Sewing sewing(1e-7);
    for (const TopoDS_Face& face : faces)
        sewing.Add(face);
    sewing.Perform();
    EXPECT_EQ(sewing.NbFreeEdges(), 0);
    EXPECT_EQ(countSubShapes(sewing.SewedShape(), TopAbs_EDGE), 12);
}

TEST(UntrimmedFace, NaturalBoundsOrTheBox)
{
    TopoDS_Face face;
    ASSERT_TRUE(buildFaceFromSurfacePayload(JsonMap(R"({"kind":"plane","analyticParameters":[0,0,0,0,0,1]})"), face));
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    EXPECT_TRUE(Precision::IsInfinite(u1) || u1 > 1e50);
    ASSERT_TRUE(buildFaceFromSurfacePayload(
        JsonMap(R"({"kind":"plane","analyticParameters":[0,0,0,0,0,1],"uMin":0,"uMax":2,"vMin":0,"vMax":3})"), face));
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    EXPECT_DOUBLE_EQ(u1, 2.0);
    EXPECT_DOUBLE_EQ(v1, 3.0);
    ASSERT_TRUE(buildFaceFromSurfacePayload(
        JsonMap(R"({"kind":"plane","analyticParameters":[0,0,0,0,0,1],"uMin":2,"uMax":2,"vMin":0,"vMax":3})"), face));
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    EXPECT_GT(u1, 1e50);
    // An unknown surface kind fails. `face` held the bounded plane from the previous call, so
    // IsNull shows that the failure clears the output.
    EXPECT_FALSE(buildFaceFromSurfacePayload(JsonMap(R"({"kind":"nothing"})"), face));
    EXPECT_TRUE(face.IsNull());
}

// Compounds are all or nothing. An empty list fails, two good faces give two faces, and a single
// bad payload fails the whole compound and nulls the shape. That holds even though `shape` held
// the two-face compound from the call before.
TEST(Compounds, AllOrNothing)
{
    const QVariantMap good = BoxFace(1);
    // This payload has a surface of an unknown kind and no trim at all, so neither a trimmed nor
    // an untrimmed face can come from it.
    const QVariantMap bad = JsonMap(R"({"surface":{"kind":"nothing"}})");
    TopoDS_Shape shape;
    EXPECT_FALSE(buildFaceCompoundFromPayloads({}, shape));
    ASSERT_TRUE(buildFaceCompoundFromPayloads({good, BoxFace(2)}, shape));
    EXPECT_EQ(countSubShapes(shape, TopAbs_FACE), 2);
    EXPECT_FALSE(buildFaceCompoundFromPayloads({good, bad}, shape));
    EXPECT_TRUE(shape.IsNull());
    EXPECT_FALSE(buildWireCompoundFromPayloads({good, bad}, shape));
    EXPECT_TRUE(shape.IsNull());
}

TEST(Compounds, WireCompoundTakesTheFirstLoopAndBoundariesTakeAll)
{
    const TopoDS_Shape plate =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(40.0, 30.0, 5.0).Shape(),
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, -1), gp_Dir(0, 0, 1)), 5.0, 7.0).Shape())
            .Shape();
    // Takes the first plate face that has two loops; the `holed.isEmpty()` condition stops the
    // search there.
    QVariantMap holed;
    for (std::uint64_t id = 1; id <= 7 && holed.isEmpty(); ++id) {
        const QVariantMap payload = FacePayload(plate, id);
        if (LoopsOf(payload).size() == 2)
            holed = payload;
    }
    ASSERT_FALSE(holed.isEmpty());
    // Inner loop listed first: the wire compound still takes it, whatever its flag.
    const QVariantList loops = LoopsOf(holed);
    // Swaps the loops so the inner loop comes first while keeping each loop's own isOuter flag.
    const QVariantMap reordered = WithLoops(holed, {loops.at(1), loops.at(0)});
    TopoDS_Shape shape;
    // The wire compound uses one loop per face, the first one listed, so one wire is expected. The
    // trim-boundary compound takes every loop, so two wires are expected.
    ASSERT_TRUE(buildWireCompoundFromPayloads({reordered}, shape));
    EXPECT_EQ(countSubShapes(shape, TopAbs_WIRE), 1);
    ASSERT_TRUE(buildTrimBoundaryCompoundFromPayloads({reordered}, shape));
    EXPECT_EQ(countSubShapes(shape, TopAbs_WIRE), 2);

    // Without loops: the rebuilt face's outer wire, and nothing for the boundaries.
    const QVariantMap bare = WithLoops(BoxFace(1), {});
    QVariantMap bounded = bare;
    QVariantMap surface = bounded.value("surface").toMap();
    surface.insert("analyticParameters", QVariantList{0, 0, 0, 0, 0, 1});
    bounded.insert("surface", surface);
    // With no loops, the wire compound falls to the rebuilt face's outer wire. The bounded plane
    // gives a rectangle of four edges.
    ASSERT_TRUE(buildWireCompoundFromPayloads({bounded}, shape));
    EXPECT_EQ(countSubShapes(shape, TopAbs_EDGE), 4);
    // The trim boundaries have no loop to take, so the call fails and clears the shape filled just
    // before.
    EXPECT_FALSE(buildTrimBoundaryCompoundFromPayloads({bounded}, shape));
    EXPECT_TRUE(shape.IsNull());
}

// A null shape gives a null wire. A face gives its outer wire. A wire, reversed here, comes back
// equal, orientation included, because IsEqual compares orientation. A single edge comes back
// wrapped, with that one edge in it.
TEST(ShapeToWire, OfEachKind)
{
    EXPECT_TRUE(shapeToWire(TopoDS_Shape()).IsNull());
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current());
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    EXPECT_TRUE(shapeToWire(face).IsEqual(outer));
    const TopoDS_Shape reversed = outer.Reversed();
    EXPECT_TRUE(shapeToWire(reversed).IsEqual(reversed));
    EXPECT_EQ(countSubShapes(shapeToWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge()),
                             TopAbs_EDGE),
              1);
}

} // namespace

} // namespace test_face_builders_cpp
