// The replay IR summary: ids, loops and coedges, kinds and sizes, histograms and JSON.

#include "StepReplayTestSupport.h"

#include <BRep_Builder.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>

namespace test_ir_summary_cpp {

using namespace Ovra;
using namespace step_replay_test;

namespace {

// A plane face whose only wire holds one internal edge: the wire walk yields nothing.
TopoDS_Face FaceWithUnwalkableWire()
{
    // BRep_Builder assembles the wire and face piece by piece, so the wire can hold a single open
    // edge that no loop-building step has to accept.
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    // The only edge runs from (0, 0, 0) to (1, 0, 0) and is marked INTERNAL. The test below
    // expects it to keep vertex ids 1 and 2 and its 3D curve, but to have no pcurve.
    builder.Add(wire, StraightEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Oriented(TopAbs_INTERNAL));
    TopoDS_Face face;
    // The face lies on the XY plane through the origin with tolerance 1e-7. The hand-made wire is
    // its only bound.
    builder.MakeFace(face, new Geom_Plane(gp_Pln(gp::XOY())), 1e-7);
    builder.Add(face, wire);
    return face;
}

// The invariants every built summary keeps.
void ExpectConsistent(const ReplayIRSummary& s)
{
    // Checks that a list is numbered densely from 1 in storage order, so id k sits at index k - 1.
    // Every s.loops.at(id - 1) and s.coedges.at(id - 1) lookup below, and in the tests, depends on
    // this rule.
    const auto positions = [](const auto& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].id, i + 1);
    };
    // The same numbering rule is applied to all eight entity lists, including shells and solids.
    positions(s.vertices);
    positions(s.curves);
    positions(s.surfaces);
    positions(s.faces);
    positions(s.loops);
    positions(s.coedges);
    positions(s.shells);
    positions(s.solids);
    // Surfaces are expected to be numbered in step with faces, so face 3 uses surface 3. The count
    // fields must mirror the lengths of the id lists they summarise.
    for (const ReplayIRFace& face : s.faces) {
        EXPECT_EQ(face.surfaceId, face.id);
        EXPECT_EQ(face.boundCount, static_cast<int>(face.loopIds.size()));
        EXPECT_EQ(face.edgeCount, static_cast<int>(face.edgeIds.size()));
        // The loops of one face must point back to it and carry consecutive ids, for example [5,
        // 6] for an outer loop and a hole. A bad id makes .at() throw, which fails the test
        // instead of reading past the list.
        for (std::size_t k = 0; k < face.loopIds.size(); ++k) {
            const ReplayIRLoop& loop = s.loops.at(face.loopIds[k] - 1);
            EXPECT_EQ(loop.faceId, face.id);
            if (k > 0)
                EXPECT_EQ(face.loopIds[k], face.loopIds[k - 1] + 1);
            // The coedges of a loop form one contiguous block of ids and each points back to its
            // loop. In the box, loop 3 owns coedges 9 to 12.
            EXPECT_EQ(loop.coedgeCount, static_cast<int>(loop.coedgeIds.size()));
            for (std::size_t c = 0; c < loop.coedgeIds.size(); ++c) {
                EXPECT_EQ(s.coedges.at(loop.coedgeIds[c] - 1).loopId, loop.id);
                if (c > 0)
                    EXPECT_EQ(loop.coedgeIds[c], loop.coedgeIds[c - 1] + 1);
            }
        }
    }
    // A histogram counts entities by kind text, so its counts must add up to the list size. For
    // the box, {"line":12} sums to 12 curves.
    int curves = 0;
    for (const auto& entry : s.curveHistogram)
        curves += entry.second;
    EXPECT_EQ(curves, static_cast<int>(s.curves.size()));
    // The surface histogram must match the surface list in the same way. For the box, {"plane":6}
    // sums to 6 surfaces.
    int surfaces = 0;
    for (const auto& entry : s.surfaceHistogram)
        surfaces += entry.second;
    EXPECT_EQ(surfaces, static_cast<int>(s.surfaces.size()));
}

} // namespace

// The JSON is compared as one string, so this test fixes key order, id order and number formatting
// together. Vertices, curves and coedges are numbered as they are first met. A face's edgeIds need
// not follow its loop order: face 2 lists edges 5, 6, 7, 8, while its coedges walk edges 5, 8, 7,
// 6.
TEST(ReplayIRSummary, BoxJson)
{
    // The 10 x 20 x 30 box: faces x = 0, x = 10, y = 0, y = 20, z = 0, z = 30; every edge used
    // once in each direction by its two faces.
    const std::string expected =
    "{\"sourceName\":\"part\",\"vertices\":[{\"id\":1,\"x\":0,\"y\":0,\"z\":30},{\"id\":2,\"x\":0,\"y\":0,\"z\":0},"
    "{\"id\":3,\"x\":0,\"y\":20,\"z\":30},{\"id\":4,\"x\":0,\"y\":20,\"z\":0},{\"id\":5,\"x\":10,\"y\":0,\"z\":30},"
    "{\"id\":6,\"x\":10,\"y\":0,\"z\":0},{\"id\":7,\"x\":10,\"y\":20,\"z\":30},{\"id\":8,\"x\":10,\"y\":20,\"z\":0}],\"curves\":["
    "{\"id\":1,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":2,\"endVertexId\":1},"
    "{\"id\":2,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":1,\"endVertexId\":3},"
    "{\"id\":3,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":4,\"endVertexId\":3},"
    "{\"id\":4,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":2,\"endVertexId\":4},"
    "{\"id\":5,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":6,\"endVertexId\":5},"
    "{\"id\":6,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":5,\"endVertexId\":7},"
    "{\"id\":7,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":8,\"endVertexId\":7},"
    "{\"id\":8,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":6,\"endVertexId\":8},"
    "{\"id\":9,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":2,\"endVertexId\":6},"
    "{\"id\":10,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":1,\"endVertexId\":5},"
    "{\"id\":11,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":4,\"endVertexId\":8},"
    "{\"id\":12,\"kind\":\"line\",\"degree\":-1,\"poleCount\":0,\"knotCount\":0,\"startVertexId\":3,\"endVertexId\":7}"
    "],\"surfaces\":["
    "{\"id\":1,\"kind\":\"plane\",\"degreeU\":-1,\"degreeV\":-1,\"poleRows\":0,\"poleCols\":0,\"uKnotCount\":0,\"vKnotCount\":0},"
    "{\"id\":2,\"kind\":\"plane\",\"degreeU\":-1,\"degreeV\":-1,\"poleRows\":0,\"poleCols\":0,\"uKnotCount\":0,\"vKnotCount\":0},"
    "{\"id\":3,\"kind\":\"plane\",\"degreeU\":-1,\"degreeV\":-1,\"poleRows\":0,\"poleCols\":0,\"uKnotCount\":0,\"vKnotCount\":0},"
    "{\"id\":4,\"kind\":\"plane\",\"degreeU\":-1,\"degreeV\":-1,\"poleRows\":0,\"poleCols\":0,\"uKnotCount\":0,\"vKnotCount\":0},"
    "{\"id\":5,\"kind\":\"plane\",\"degreeU\":-1,\"degreeV\":-1,\"poleRows\":0,\"poleCols\":0,\"uKnotCount\":0,\"vKnotCount\":0},"
    "{\"id\":6,\"kind\":\"plane\",\"degreeU\":-1,\"degreeV\":-1,\"poleRows\":0,\"poleCols\":0,\"uKnotCount\":0,\"vKnotCount\":0}"
    "],\"faces\":[{\"id\":1,\"surfaceId\":1,\"boundCount\":1,\"edgeCount\":4,\"sameSense\":false,\"loopIds\":[1"
    "],\"edgeIds\":[1,2,3,4]},"
    "{\"id\":2,\"surfaceId\":2,\"boundCount\":1,\"edgeCount\":4,\"sameSense\":true,\"loopIds\":[2"
    "],\"edgeIds\":[5,6,7,8]},"
    "{\"id\":3,\"surfaceId\":3,\"boundCount\":1,\"edgeCount\":4,\"sameSense\":false,\"loopIds\":[3"
    "],\"edgeIds\":[9,5,10,1]},"
    "{\"id\":4,\"surfaceId\":4,\"boundCount\":1,\"edgeCount\":4,\"sameSense\":true,\"loopIds\":[4"
    "],\"edgeIds\":[11,7,12,3]},"
    "{\"id\":5,\"surfaceId\":5,\"boundCount\":1,\"edgeCount\":4,\"sameSense\":false,\"loopIds\":[5"
    "],\"edgeIds\":[4,11,8,9]},"
    "{\"id\":6,\"surfaceId\":6,\"boundCount\":1,\"edgeCount\":4,\"sameSense\":true,\"loopIds\":[6"
    "],\"edgeIds\":[2,12,6,10]}],\"loops\":["
    "{\"id\":1,\"faceId\":1,\"isOuter\":true,\"coedgeCount\":4,\"coedgeIds\":[1,2,3,4]},"
    "{\"id\":2,\"faceId\":2,\"isOuter\":true,\"coedgeCount\":4,\"coedgeIds\":[5,6,7,8]},"
    "{\"id\":3,\"faceId\":3,\"isOuter\":true,\"coedgeCount\":4,\"coedgeIds\":[9,10,11,12]},"
    "{\"id\":4,\"faceId\":4,\"isOuter\":true,\"coedgeCount\":4,\"coedgeIds\":[13,14,15,16]},"
    "{\"id\":5,\"faceId\":5,\"isOuter\":true,\"coedgeCount\":4,\"coedgeIds\":[17,18,19,20]},"
    "{\"id\":6,\"faceId\":6,\"isOuter\":true,\"coedgeCount\":4,\"coedgeIds\":[21,22,23,24]}],\"coedges\":["
    "{\"id\":1,\"loopId\":1,\"edgeId\":1,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":2,\"endVertexId\":1},"
    "{\"id\":2,\"loopId\":1,\"edgeId\":2,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":1,\"endVertexId\":3},"
    "{\"id\":3,\"loopId\":1,\"edgeId\":3,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":4,\"endVertexId\":3},"
    "{\"id\":4,\"loopId\":1,\"edgeId\":4,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":2,\"endVertexId\":4},"
    "{\"id\":5,\"loopId\":2,\"edgeId\":5,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":6,\"endVertexId\":5},"
    "{\"id\":6,\"loopId\":2,\"edgeId\":8,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":6,\"endVertexId\":8},"
    "{\"id\":7,\"loopId\":2,\"edgeId\":7,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":8,\"endVertexId\":7},"
    "{\"id\":8,\"loopId\":2,\"edgeId\":6,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":5,\"endVertexId\":7},"
    "{\"id\":9,\"loopId\":3,\"edgeId\":9,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":2,\"endVertexId\":6},"
    "{\"id\":10,\"loopId\":3,\"edgeId\":5,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":6,\"endVertexId\":5},"
    "{\"id\":11,\"loopId\":3,\"edgeId\":10,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":1,\"endVertexId\":5},"
    "{\"id\":12,\"loopId\":3,\"edgeId\":1,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":2,\"endVertexId\":1},"
    "{\"id\":13,\"loopId\":4,\"edgeId\":11,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":4,\"endVertexId\":8},"
    "{\"id\":14,\"loopId\":4,\"edgeId\":3,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":4,\"endVertexId\":3},"
    "{\"id\":15,\"loopId\":4,\"edgeId\":12,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":3,\"endVertexId\":7},"
    "{\"id\":16,\"loopId\":4,\"edgeId\":7,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":8,\"endVertexId\":7},"
    "{\"id\":17,\"loopId\":5,\"edgeId\":4,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":2,\"endVertexId\":4},"
    "{\"id\":18,\"loopId\":5,\"edgeId\":11,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":4,\"endVertexId\":8},"
    "{\"id\":19,\"loopId\":5,\"edgeId\":8,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":6,\"endVertexId\":8},"
    "{\"id\":20,\"loopId\":5,\"edgeId\":9,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":2,\"endVertexId\":6},"
    "{\"id\":21,\"loopId\":6,\"edgeId\":2,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":1,\"endVertexId\":3},"
    "{\"id\":22,\"loopId\":6,\"edgeId\":10,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":1,\"endVertexId\":5},"
    "{\"id\":23,\"loopId\":6,\"edgeId\":6,\"orientation\":true,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":5,\"endVertexId\":7},"
    "{\"id\":24,\"loopId\":6,\"edgeId\":12,\"orientation\":false,\"hasCurve3d\":true,\"hasPcurve\":true,\"pcurveKind\":\"line\",\"pcurveDegree\":-1,\"pcurvePoleCount\":0,\"pcurveKnotCount\":0,\"startVertexId\":3,\"endVertexId\":7}"
    "],\"shells\":[{\"id\":1,\"isClosed\":true,\"faceIds\":[1,2,3,4,5,6]}],\"solids\":[{\"id\":1,\"shellIds\":[1]}"
    "],\"curveHistogram\":{\"line\":12},\"surfaceHistogram\":{\"plane\":6}}";
    // For lines and planes the degree is -1 and all pole and knot counts are 0, because they have
    // no control net. sameSense is false on the low face and true on the high face of each axis
    // pair, as the face list in the comment above shows.
    EXPECT_EQ(ToJson(SummaryOf(Box())), expected);
}

// The empty summaries must agree as text with a summary that writes every key.
TEST(ReplayIRSummary, EmptyOrNullRootsGiveEmptyListsAndHistograms)
{
    // Every key is still written: empty arrays for the lists, empty objects for the two
    // histograms, and the given source name "m".
    const std::string empty = "{\"sourceName\":\"m\",\"vertices\":[],\"curves\":[],\"surfaces\":[],\"faces\":[],"
                              "\"loops\":[],\"coedges\":[],\"shells\":[],\"solids\":[],\"curveHistogram\":{},"
                              "\"surfaceHistogram\":{}}";
    // No roots, two null roots and one null root all give the same text, so null shapes add
    // nothing to any list.
    EXPECT_EQ(ToJson(SummaryOf(std::vector<TopoDS_Shape>(), "m")), empty);
    EXPECT_EQ(ToJson(SummaryOf(std::vector<TopoDS_Shape>{TopoDS_Shape(), TopoDS_Shape()}, "m")), empty);
    EXPECT_EQ(ToJson(SummaryOf(TopoDS_Shape(), "m")), empty);
}

// Runs the shared invariant checks over every shape kind that the other tests use.
TEST(ReplayIRSummary, BuiltSummariesKeepTheirInvariants)
{
    // The faces are wrapped in TopoDS_Shape so that the braced list has a single element type and
    // every shape is summarised through the same overload.
    for (const TopoDS_Shape& shape : {Box(), Cylinder(), Cone(), Sphere(), Torus(), BSplinePrism(),
                                      RevolvedBezier(), TopoDS_Shape(BSplineFace()), TopoDS_Shape(OffsetFace()),
                                      TopoDS_Shape(FaceWithHole())}) {
        // Any failure is labelled with the first 200 characters of that shape's JSON, which
        // include the source name and the first vertices.
        SCOPED_TRACE(ToJson(SummaryOf(shape)).substr(0, 200));
        ExpectConsistent(SummaryOf(shape));
    }
}

// A root that is already a sub-shape of another root must not add entities a second time.
TEST(ReplayIRSummary, TwoRootsSharingAFaceCountItOnce)
{
    const TopoDS_Shape box = Box();
    // FirstFace(box) is one of the box's own faces. Without that sharing, faces would rise to 7
    // and loops to 7.
    const ReplayIRSummary summary = SummaryOf(std::vector<TopoDS_Shape>{box, FirstFace(box)});
    // These are the box's own counts: 6 faces, 12 curves, 8 vertices and 6 loops.
    EXPECT_EQ(summary.faces.size(), 6u);
    EXPECT_EQ(summary.curves.size(), 12u);
    EXPECT_EQ(summary.vertices.size(), 8u);
    EXPECT_EQ(summary.loops.size(), 6u);
    // The text matches the box alone, so the extra root adds no entity of any kind and changes no
    // numbering.
    EXPECT_EQ(ToJson(summary), ToJson(SummaryOf(box)));
}

// On a periodic side face the seam edge bounds the face on both of its sides.
TEST(ReplayIRSummary, ASeamIsUsedTwiceInOppositeDirections)
{
    const ReplayIRSummary summary = SummaryOf(Cylinder());
    // The side face is taken to be the first face met. Its edge list [1, 2, 3, 2] names edge 2
    // twice, once for each use of the seam.
    const ReplayIRFace& side = summary.faces.at(0);
    // ToString gives the kind text that the histograms and the JSON use for a cylinder.
    EXPECT_EQ(ToString(summary.surfaces.at(0).kind), std::string("cylinder_surface"));
    EXPECT_EQ(side.edgeIds, (Ids{1, 2, 3, 2}));
    const ReplayIRLoop& loop = summary.loops.at(side.loopIds.at(0) - 1);
    std::vector<bool> seamOrientations;
    // Collects the orientation of each coedge in the side's first loop that lies on edge 2.
    for (const std::uint64_t id : loop.coedgeIds) {
        const ReplayIRCoedge& coedge = summary.coedges.at(id - 1);
        if (coedge.edgeId == 2)
            seamOrientations.push_back(coedge.orientation);
    }
    // There are exactly two uses of the seam, and they run in opposite directions: one true, one
    // false.
    EXPECT_EQ(seamOrientations.size(), 2u);
    EXPECT_NE(seamOrientations.at(0), seamOrientations.at(1));
}

// Covers the hole, the reversed face and face orientation.
TEST(ReplayIRSummary, HoleReversedFaceAndFaceOrientation)
{
    const ReplayIRSummary holed = SummaryOf(FaceWithHole());
    ASSERT_EQ(holed.faces.size(), 1u);
    // A face with one hole has two bounds, and each bound becomes its own loop.
    EXPECT_EQ(holed.faces[0].boundCount, 2);
    ASSERT_EQ(holed.loops.size(), 2u);
    // Exactly one of the two loops is the outer one. Their order in the list is not fixed by this
    // test.
    EXPECT_NE(holed.loops[0].isOuter, holed.loops[1].isOuter);
    EXPECT_TRUE(holed.faces[0].sameSense);
    // Reversing the face flips sameSense to false, so the flag follows the face's orientation
    // against its surface.
    EXPECT_FALSE(SummaryOf(FaceWithHole().Reversed()).faces.at(0).sameSense);
}

// Checks the curve and surface facts recorded for each kind.
TEST(ReplayIRSummary, CurveAndSurfaceFactsByKind)
{
    // The prism's profile is a periodic cubic B-spline; its side an extrusion.
    const ReplayIRSummary prism = SummaryOf(BSplinePrism());
    // Each curve must be either a B-spline with real data or a line with the -1 and 0 markers. Any
    // other kind fails.
    bool bspline = false;
    for (const ReplayIRCurve& curve : prism.curves) {
        if (curve.kind == ReplayCurveKind::BSplineCurve) {
            bspline = true;
            EXPECT_EQ(curve.degree, 3);
            EXPECT_GT(curve.poleCount, 0);
            EXPECT_GT(curve.knotCount, 0);
        } else {
            EXPECT_EQ(curve.kind, ReplayCurveKind::Line);
            EXPECT_EQ(curve.degree, -1);
            EXPECT_EQ(curve.poleCount, 0);
            EXPECT_EQ(curve.knotCount, 0);
        }
    }
    // This guards against the prism's curves turning out to be all lines, which would let the loop
    // above pass without checking anything.
    EXPECT_TRUE(bspline);
    // The histogram must match exactly: the two planar caps and one extruded side, keyed by kind
    // text.
    EXPECT_EQ(prism.surfaceHistogram, (std::map<std::string, int>{{"plane", 2}, {"surface_of_linear_extrusion", 1}}));

    const ReplayIRSummary revolved = SummaryOf(RevolvedBezier());
    // The revolved shape's first surface is expected to be the surface of revolution.
    EXPECT_EQ(revolved.surfaces.at(0).kind, ReplaySurfaceKind::SurfaceOfRevolution);
    bool bezier = false;
    for (const ReplayIRCurve& curve : revolved.curves) {
        if (curve.kind != ReplayCurveKind::BezierCurve)
            continue;
        bezier = true;
        // A degree-2 Bezier has three poles. Its knotCount is 0 because the summary records no
        // knot vector for Bezier curves.
        EXPECT_EQ(curve.degree, 2);
        EXPECT_EQ(curve.poleCount, 3);
        EXPECT_EQ(curve.knotCount, 0);
    }
    EXPECT_TRUE(bezier);

    // A 4 by 3 pole net with degrees 3 and 2. uKnotCount and vKnotCount count distinct knot
    // values. In u, multiplicities 4 + 4 = 8 = 4 poles + 3 + 1, so two knots suffice. In v, 3 + 3
    // = 6 = 3 poles + 2 + 1.
    const ReplayIRSurface patch = SummaryOf(BSplineFace()).surfaces.at(0);
    EXPECT_EQ(patch.kind, ReplaySurfaceKind::BSplineSurface);
    EXPECT_EQ(patch.degreeU, 3);
    EXPECT_EQ(patch.degreeV, 2);
    EXPECT_EQ(patch.poleRows, 4);
    EXPECT_EQ(patch.poleCols, 3);
    EXPECT_EQ(patch.uKnotCount, 2);
    EXPECT_EQ(patch.vKnotCount, 2);

    // An offset surface keeps its own kind rather than the kind of its base surface.
    EXPECT_EQ(SummaryOf(OffsetFace()).surfaces.at(0).kind, ReplaySurfaceKind::OffsetSurface);
    EXPECT_EQ(SummaryOf(Sphere()).surfaceHistogram, (std::map<std::string, int>{{"sphere", 1}}));
    EXPECT_EQ(SummaryOf(Torus()).surfaceHistogram, (std::map<std::string, int>{{"torus_surface", 1}}));
    // The cone's histogram holds the cone surface together with two planes.
    EXPECT_EQ(SummaryOf(Cone()).surfaceHistogram, (std::map<std::string, int>{{"cone_surface", 1}, {"plane", 2}}));
}

// A wire that yields no coedges when walked must still keep its edge.
TEST(ReplayIRSummary, AnUnwalkableWireKeepsItsEdgesWithoutPcurves)
{
    const ReplayIRSummary summary = SummaryOf(FaceWithUnwalkableWire());
    // The wire still yields one loop and one coedge, so the edge is not dropped.
    ASSERT_EQ(summary.loops.size(), 1u);
    ASSERT_EQ(summary.coedges.size(), 1u);
    const ReplayIRCoedge& coedge = summary.coedges[0];
    EXPECT_EQ(coedge.edgeId, 1u);
    // With no pcurve, the kind is None and the degree is -1, while the 3D curve is still recorded.
    EXPECT_FALSE(coedge.hasPcurve);
    EXPECT_TRUE(coedge.hasCurve3d);
    EXPECT_EQ(coedge.pcurveKind, ReplayCurveKind::None);
    EXPECT_EQ(coedge.pcurveDegree, -1);
    // The vertex ids follow the edge's own start and end: (0, 0, 0) is met first and gets id 1.
    EXPECT_EQ(coedge.startVertexId, 1u);
    EXPECT_EQ(coedge.endVertexId, 2u);
    // In JSON, ReplayCurveKind::None is written as "unknown_curve".
    EXPECT_NE(ToJson(summary).find("\"hasPcurve\":false,\"pcurveKind\":\"unknown_curve\",\"pcurveDegree\":-1"),
              std::string::npos);
}

// Covers string escaping and the six-digit coordinate format.
TEST(ReplayIRSummary, SourceNameIsEscapedAndCoordinatesKeepSixDigits)
{
    // The name contains a quote, a backslash and a newline, which are the characters JSON must
    // escape.
    const std::string name = "a \"quoted\" \\ name\nwith a break";
    const ReplayIRSummary summary =
        SummaryOf(StraightEdge(gp_Pnt(1234567.0, 0.1, 0.0), gp_Pnt(0.0, 0.0, 0.0)), name);
    // The name is stored unchanged in the summary; escaping happens only when the JSON is written.
    EXPECT_EQ(summary.sourceName, name);
    const std::string json = ToJson(summary);
    // Using rfind at position 0 makes this a prefix test. 1234567.0 is written with six
    // significant digits as 1.23457e+06, while 0.1 and 0 stay short.
    EXPECT_EQ(json.rfind("{\"sourceName\":\"a \\\"quoted\\\" \\\\ name\\nwith a break\",\"vertices\":"
                         "[{\"id\":1,\"x\":1.23457e+06,\"y\":0.1,\"z\":0}",
                         0),
              0u)
        << json;
    // An edge alone: no faces, so no loops or coedges.
    EXPECT_NE(json.find("\"faces\":[],\"loops\":[],\"coedges\":[],\"shells\":[],\"solids\":[]"), std::string::npos);
    // A lone edge still counts in the curve histogram: one line and no surfaces.
    EXPECT_NE(json.find("\"curveHistogram\":{\"line\":1},\"surfaceHistogram\":{}}"), std::string::npos);
}

} // namespace test_ir_summary_cpp
