// Payload records, the payload store's ids and expansions, the curve and surface
// descriptions and the payload JSON.

#include "StepReplayTestSupport.h"

#include "ReplayGeometryDescription.h"
#include "ReplayPayloadJson.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopoDS_Shell.hxx>

#include <cmath>
#include <sstream>

namespace test_payload_store_cpp {

using namespace Ovra;
using namespace step_replay_test;

namespace {

// Builds a fresh store indexed on one root. Stores are returned and copied by value here and in
// the tests.
StepGeometryPayloadStore StoreOf(const TopoDS_Shape& shape)
{
    StepGeometryPayloadStore store;
    store.BuildIndex(shape);
    return store;
}

// A face without a surface: nothing of it can be described.
TopoDS_Face FaceWithoutSurface()
{
    // BRep_Builder makes a face with no surface attached. The shell test below expects its payload
    // to have kind "other_surface" and no loops.
    TopoDS_Face face;
    BRep_Builder().MakeFace(face);
    return face;
}

// The coedges of the face's trim in loop order.
std::vector<ReplayTrimCoedge> CoedgesOf(const ReplayFaceTrimPayload& trim)
{
    // Joins all loops' coedges in loop order. The isOuter flags are dropped, so callers see one
    // flat list.
    std::vector<ReplayTrimCoedge> coedges;
    for (const ReplayTrimLoop& loop : trim.loops)
        coedges.insert(coedges.end(), loop.coedges.begin(), loop.coedges.end());
    return coedges;
}

// Builds a single-span cubic. Its knots 0 and 1 each have multiplicity 4, and 4 + 4 = 4 poles +
// degree 3 + 1.
Handle(Geom_BSplineCurve) FourPoleCurve(bool rational)
{
    TColgp_Array1OfPnt poles(1, 4);
    poles(1) = gp_Pnt(0, 0, 0);
    poles(2) = gp_Pnt(1, 2, 0);
    poles(3) = gp_Pnt(3, 2, 0);
    poles(4) = gp_Pnt(4, 0, 0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = 4;
    mults(2) = 4;
    // The non-rational curve uses the constructor without weights, so the payload is expected to
    // carry no weights.
    if (!rational)
        return new Geom_BSplineCurve(poles, knots, mults, 3);
    // Weights 1, 2, 2, 1 make the curve rational, so its payload must carry all four.
    TColStd_Array1OfReal weights(1, 4);
    weights(1) = 1.0;
    weights(2) = 2.0;
    weights(3) = 2.0;
    weights(4) = 1.0;
    return new Geom_BSplineCurve(poles, weights, knots, mults, 3);
}

} // namespace

// Default-constructed records start with degree -1, no kind and all flags down, except orientation
// and sameSense.
TEST(ReplayPayloadRecords, DefaultsLeaveDegreesUnsetAndFlagsDown)
{
    // A degree of -1 means "no degree", as for lines; 0 would be a real value.
    const ReplayCurvePayload curve;
    EXPECT_EQ(curve.degree, -1);
    EXPECT_TRUE(curve.kind.empty());
    const ReplaySurfacePayload surface;
    EXPECT_EQ(surface.degreeU, -1);
    EXPECT_EQ(surface.degreeV, -1);
    EXPECT_EQ(surface.poleRows, 0);
    EXPECT_EQ(surface.poleCols, 0);
    EXPECT_EQ(surface.basisCurve.degree, -1);
    EXPECT_FALSE(surface.hasBasisCurve);
    const ReplayFaceTrimPayload trim;
    // sameSense and orientation both start true, so an untouched record reads as forward.
    EXPECT_TRUE(trim.sameSense);
    const ReplayTrimCoedge coedge;
    EXPECT_TRUE(coedge.orientation);
    EXPECT_FALSE(coedge.isDegenerated || coedge.isSeam || coedge.hasStartVertexPoint || coedge.hasEndVertexPoint ||
                 coedge.hasStartVertexUv || coedge.hasEndVertexUv || coedge.hasCurve3d || coedge.hasPcurve ||
                 coedge.hasSecondaryPcurve);
}

// Checks the kind text of every value of both enumerations.
TEST(ReplayPayloadRecords, KindTextsOfBothEnumerations)
{
    // Index k holds the expected text for value k. Value 10, like -1 at the end, must fall back to
    // "unknown_curve".
    const char* curves[] = {"unknown_curve", "line",           "circle",         "ellipse",     "hyperbola",
                            "parabola",      "bezier_curve",   "b_spline_curve", "offset_curve", "other_curve",
                            "unknown_curve"};
    for (int k = 0; k <= 10; ++k)
        EXPECT_STREQ(ToString(static_cast<ReplayCurveKind>(k)), curves[k]) << k;
    // The same layout for surfaces: value 12 must give "unknown_surface".
    const char* surfaces[] = {"unknown_surface",  "plane",
                              "cylinder_surface", "cone_surface",
                              "sphere",           "torus_surface",
                              "bezier_surface",   "b_spline_surface",
                              "surface_of_revolution", "surface_of_linear_extrusion",
                              "offset_surface",   "other_surface",
                              "unknown_surface"};
    for (int k = 0; k <= 12; ++k)
        EXPECT_STREQ(ToString(static_cast<ReplaySurfaceKind>(k)), surfaces[k]) << k;
    EXPECT_STREQ(ToString(static_cast<ReplayCurveKind>(-1)), "unknown_curve");
}

// An empty index must expand nothing.
TEST(ReplayPayloadStore, EmptyOrNullRootsExpandNothing)
{
    // Runs the same checks after an index built from a null root and after one built from an empty
    // list of roots.
    for (const bool nullRoot : {false, true}) {
        StepGeometryPayloadStore store;
        if (nullRoot)
            store.BuildIndex(TopoDS_Shape());
        else
            store.BuildIndex(std::vector<TopoDS_Shape>());
        for (std::uint64_t id : {0ull, 1ull}) {
            // With nothing indexed, every JSON expansion gives the literal text {} for both id 0
            // and id 1.
            EXPECT_EQ(store.ExpandCurvePayloadJson(id), "{}");
            EXPECT_EQ(store.ExpandSurfacePayloadJson(id), "{}");
            EXPECT_EQ(store.ExpandFaceTrimPayloadJson(id), "{}");
            EXPECT_EQ(store.ExpandFacePayloadJson(id), "{}");
            EXPECT_EQ(store.ExpandShellPayloadJson(id), "{}");
            EXPECT_EQ(store.ExpandSolidPayloadJson(id), "{}");
        }
    }
}

// Each entity kind has its own id range, starting at 1.
TEST(ReplayPayloadStore, BoxIdsRunPerKind)
{
    const StepGeometryPayloadStore store = StoreOf(Box());
    ReplayCurvePayload curve;
    // Curve ids run 1 to 12 for the box's twelve edges, and 13 is the first one that fails.
    for (std::uint64_t id = 1; id <= 12; ++id)
        EXPECT_TRUE(store.ExpandCurvePayload(id, curve)) << id;
    EXPECT_FALSE(store.ExpandCurvePayload(13, curve));
    ReplayFacePayload face;
    for (std::uint64_t id = 1; id <= 6; ++id)
        EXPECT_TRUE(store.ExpandFacePayload(id, face)) << id;
    EXPECT_FALSE(store.ExpandFacePayload(7, face));
    ReplayShellPayload shell;
    EXPECT_TRUE(store.ExpandShellPayload(1, shell));
    EXPECT_EQ(shell.faces.size(), 6u);
    EXPECT_TRUE(shell.isClosed);
    ReplayShellPayload missing;
    // A failed shell expansion still writes the requested id into the output and leaves its face
    // list empty.
    EXPECT_FALSE(store.ExpandShellPayload(2, missing));
    EXPECT_EQ(missing.shellId, 2u);
    EXPECT_TRUE(missing.faces.empty());
    ReplaySolidPayload solid;
    EXPECT_TRUE(store.ExpandSolidPayload(1, solid));
    EXPECT_FALSE(store.ExpandSolidPayload(2, solid));

    // Vertex ids come only with coedges: the box's eight, each met.
    std::set<std::uint64_t> vertices;
    // Gathers the start and end vertex ids from every coedge of the shell's six faces.
    for (const ReplayFacePayload& f : shell.faces)
        for (const ReplayTrimCoedge& c : CoedgesOf(f.trim)) {
            vertices.insert(c.startVertexId);
            vertices.insert(c.endVertexId);
        }
    EXPECT_EQ(vertices, (std::set<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Failed requests either leave the output alone or reset it, depending on the record type.
TEST(ReplayPayloadStore, FailedRequestsKeepOrResetTheOutputAsDocumented)
{
    const StepGeometryPayloadStore store = StoreOf(Box());
    ReplayCurvePayload curve;
    curve.kind = "untouched";
    curve.id = 99;
    // A failed curve request leaves the output as it was: kind and id keep their old values.
    EXPECT_FALSE(store.ExpandCurvePayload(0, curve));
    EXPECT_EQ(curve.kind, "untouched");
    EXPECT_EQ(curve.id, 99u);

    ReplaySurfacePayload surface;
    surface.kind = "stale";
    surface.uMax = 5.0;
    // A failed surface request resets the output to defaults with only the id filled in, so stale
    // kind and uMax are cleared and degreeU goes back to -1.
    EXPECT_FALSE(store.ExpandSurfacePayload(7, surface));
    EXPECT_EQ(surface.id, 7u);
    EXPECT_TRUE(surface.kind.empty());
    EXPECT_EQ(surface.uMax, 0.0);
    EXPECT_EQ(surface.degreeU, -1);
}

// A face reached from two roots gets a single id.
TEST(ReplayPayloadStore, AFaceSharedByTwoRootsHasOneId)
{
    const TopoDS_Shape box = Box();
    StepGeometryPayloadStore store;
    store.BuildIndex(std::vector<TopoDS_Shape>{box, FirstFace(box)});
    ReplayFacePayload face;
    // Face ids stop at 6 even though the first face is also given as a second root.
    EXPECT_TRUE(store.ExpandFacePayload(6, face));
    EXPECT_FALSE(store.ExpandFacePayload(7, face));
    // Orientation does not matter either: the reversed face is the same entity.
    store.BuildIndex(std::vector<TopoDS_Shape>{box, FirstFace(box).Reversed()});
    // Rebuilding with the reversed face still gives no id 7. BuildIndex can be called again on the
    // same store.
    EXPECT_FALSE(store.ExpandFacePayload(7, face));
}

// Repeated and copied requests must give the same records.
TEST(ReplayPayloadStore, RepeatedAndCopiedRequestsGiveIdenticalRecords)
{
    const StepGeometryPayloadStore store = StoreOf(Cylinder());
    // Results are compared as text, so a repeated request must match byte for byte.
    const std::string first = store.ExpandFaceTrimPayloadJson(1);
    EXPECT_EQ(store.ExpandFaceTrimPayloadJson(1), first);
    // A copy of the store gives the same records as the original for both face trims and solids.
    const StepGeometryPayloadStore copy = store;
    EXPECT_EQ(copy.ExpandFaceTrimPayloadJson(1), first);
    EXPECT_EQ(copy.ExpandSolidPayloadJson(1), store.ExpandSolidPayloadJson(1));
    // A new index drops the old records: the box has no third solid face kind at id 1.
    StepGeometryPayloadStore renumbered = store;
    // BuildIndex on the copy replaces its cylinder index with the box's. The original store is
    // left as it was.
    renumbered.BuildIndex(Box());
    EXPECT_NE(renumbered.ExpandFaceTrimPayloadJson(1), first);
}

// A face without a surface is still described, and it keeps its place in its shell.
TEST(ReplayPayloadStore, AFaceWithoutSurfaceIsDescribedAsOtherInsideItsShell)
{
    const TopoDS_Shape box = Box();
    TopoDS_Shell shell;
    BRep_Builder builder;
    builder.MakeShell(shell);
    builder.Add(shell, FirstFace(box));
    // Faces get ids in the order they are added to the shell, so the surfaceless face is face 2.
    builder.Add(shell, FaceWithoutSurface());
    const StepGeometryPayloadStore store = StoreOf(shell);

    ReplayFacePayload face;
    // The face without a surface is still expanded. It gets the kind "other_surface" and no trim
    // loops.
    ASSERT_TRUE(store.ExpandFacePayload(2, face));
    EXPECT_EQ(face.surface.kind, "other_surface");
    EXPECT_TRUE(face.trim.loops.empty());
    ReplayShellPayload shellPayload;
    ASSERT_TRUE(store.ExpandShellPayload(1, shellPayload));
    ASSERT_EQ(shellPayload.faces.size(), 2u);
    // The shell payload lists its faces in id order, 1 then 2.
    EXPECT_EQ(shellPayload.faces[0].faceId, 1u);
    EXPECT_EQ(shellPayload.faces[1].faceId, 2u);
}

// Both uses of a seam carry both of its pcurves.
TEST(ReplayPayloadStore, ASeamCarriesBothOfItsCurvesOnEitherUse)
{
    const StepGeometryPayloadStore store = StoreOf(Cylinder());
    ReplayFaceTrimPayload trim;
    ASSERT_TRUE(store.ExpandFaceTrimPayload(1, trim));
    std::vector<ReplayTrimCoedge> seams;
    // Splits seam coedges from the rest. Only seam coedges may carry a second pcurve.
    for (const ReplayTrimCoedge& c : CoedgesOf(trim)) {
        if (c.isSeam)
            seams.push_back(c);
        else
            EXPECT_FALSE(c.hasSecondaryPcurve);
    }
    // The cylinder's single seam appears as two coedges on one edge with opposite orientations.
    ASSERT_EQ(seams.size(), 2u);
    EXPECT_EQ(seams[0].edgeId, seams[1].edgeId);
    EXPECT_NE(seams[0].orientation, seams[1].orientation);
    for (const ReplayTrimCoedge& seam : seams) {
        EXPECT_TRUE(seam.hasPcurve);
        EXPECT_TRUE(seam.hasSecondaryPcurve);
        EXPECT_EQ(seam.pcurve.kind, "line");
        EXPECT_EQ(seam.secondaryPcurve.kind, "line");
        // The two sides of the seam: u = 0 and u = 2 pi.
        ASSERT_EQ(seam.pcurve.analyticParameters.size(), 4u);
        ASSERT_EQ(seam.secondaryPcurve.analyticParameters.size(), 4u);
        EXPECT_NEAR(std::fabs(seam.pcurve.analyticParameters[0] - seam.secondaryPcurve.analyticParameters[0]),
                    2.0 * M_PI, 1e-12);
    }
    // Each use's own curve is the other use's second curve.
    EXPECT_EQ(seams[0].pcurve.analyticParameters, seams[1].secondaryPcurve.analyticParameters);
    // The two seam uses mirror each other: each one's primary pcurve is the other one's secondary
    // pcurve.
    EXPECT_EQ(seams[1].pcurve.analyticParameters, seams[0].secondaryPcurve.analyticParameters);
}

// A reversed coedge keeps its vertices ordered along the curve parameter.
TEST(ReplayPayloadStore, AReversedCoedgeKeepsItsVerticesAlongTheCurveParameter)
{
    const TopoDS_Shape box = Box();
    const StepGeometryPayloadStore store = StoreOf(box);
    ReplayFaceTrimPayload trim;
    ASSERT_TRUE(store.ExpandFaceTrimPayload(1, trim));
    int reversed = 0;
    for (const ReplayTrimCoedge& c : CoedgesOf(trim)) {
        // The start vertex sits at the start of the curve's parameter.
        ASSERT_EQ(c.curve3d.analyticParameters.size(), 6u);
        // A line carries six values: the start xyz, then the end xyz, as in [0,0,0,10,0,0] for box
        // edge 9. The start vertex point equals the first three values even on reversed coedges.
        EXPECT_EQ(c.startVertexPoint.x, c.curve3d.analyticParameters[0]);
        EXPECT_EQ(c.startVertexPoint.y, c.curve3d.analyticParameters[1]);
        EXPECT_EQ(c.startVertexPoint.z, c.curve3d.analyticParameters[2]);
        EXPECT_EQ(c.endVertexPoint.z, c.curve3d.analyticParameters[5]);
        // Every box coedge has both 3D vertex points and both uv points.
        EXPECT_TRUE(c.hasStartVertexPoint && c.hasEndVertexPoint && c.hasStartVertexUv && c.hasEndVertexUv);
        if (!c.orientation)
            ++reversed;
    }
    // Two of face 1's four coedges are reversed, matching coedges 3 and 4 in the summary JSON of
    // the box.
    EXPECT_EQ(reversed, 2);
}

// Covers the trim of a face with a hole and the trim of a reversed face.
TEST(ReplayPayloadStore, FaceTrimOfAFaceWithAHoleAndOfAReversedFace)
{
    const StepGeometryPayloadStore holed = StoreOf(FaceWithHole());
    ReplayFaceTrimPayload trim;
    ASSERT_TRUE(holed.ExpandFaceTrimPayload(1, trim));
    ASSERT_EQ(trim.loops.size(), 2u);
    // As in the summary, the outer loop and the hole each get their own trim loop with opposite
    // isOuter flags.
    EXPECT_NE(trim.loops[0].isOuter, trim.loops[1].isOuter);
    EXPECT_TRUE(trim.sameSense);
    // The trim points at the face's surface by id, here 1.
    EXPECT_EQ(trim.surfaceId, 1u);

    const StepGeometryPayloadStore reversed = StoreOf(FaceWithHole().Reversed());
    ASSERT_TRUE(reversed.ExpandFaceTrimPayload(1, trim));
    // Reversing the face flips only sameSense in the trim.
    EXPECT_FALSE(trim.sameSense);
}

// The solid payload carries the exact BRep text, escaped onto one line.
TEST(ReplayPayloadStore, SolidPayloadCarriesTheExactBrepEscapedOnOneLine)
{
    const StepGeometryPayloadStore store = StoreOf(Box());
    ReplaySolidPayload solid;
    ASSERT_TRUE(store.ExpandSolidPayload(1, solid));
    ASSERT_EQ(solid.shells.size(), 1u);
    // The exactBrep text must parse back with BRepTools::Read into a non-null solid.
    std::istringstream in(solid.exactBrep);
    TopoDS_Shape readBack;
    BRep_Builder builder;
    BRepTools::Read(readBack, in, builder);
    ASSERT_FALSE(readBack.IsNull());
    EXPECT_EQ(readBack.ShapeType(), TopAbs_SOLID);

    const std::string json = store.ExpandSolidPayloadJson(1);
    EXPECT_EQ(json.find('\n'), std::string::npos);
    // rfind at position 0 tests that the JSON starts with the solid id, followed by exactBrep.
    EXPECT_EQ(json.rfind("{\"solidId\":1,\"exactBrep\":\"", 0), 0u);
    EXPECT_NE(json.find("\\n"), std::string::npos);
}

// Checks the full JSON of a straight edge's curve.
TEST(ReplayPayloadDescription, StraightEdgeCurveJson)
{
    // Edge 9 of the box runs from the origin along X.
    const StepGeometryPayloadStore store = StoreOf(Box());
    // A line's first and last parameters are 0 and 10, the edge length. It has no control data,
    // and its analytic parameters are the two end points.
    EXPECT_EQ(store.ExpandCurvePayloadJson(9),
              "{\"id\":9,\"kind\":\"line\",\"degree\":-1,\"firstParameter\":0,\"lastParameter\":10,"
              "\"controlPoints\":[],\"knots\":[],\"multiplicities\":[],\"weights\":[],"
              "\"analyticParameters\":[0,0,0,10,0,0]}");
}

// Describes a circular quarter-turn edge.
TEST(ReplayPayloadDescription, CircularEdgeOfAQuarterTurn)
{
    // A quarter arc of radius 5 about Z at the origin, running from angle 0 to pi/2.
    const Handle(Geom_TrimmedCurve) arc =
        GC_MakeArcOfCircle(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 5.0), 0.0, M_PI / 2.0, Standard_True).Value();
    ReplayCurvePayload curve;
    // DescribeEdgeCurve takes the id from the caller, here 4, and writes it into the payload.
    ASSERT_TRUE(ovra_step_replay::DescribeEdgeCurve(BRepBuilderAPI_MakeEdge(arc), 4, curve));
    EXPECT_EQ(curve.kind, "circle");
    EXPECT_EQ(curve.id, 4u);
    // A circle carries twelve values. The last three match the arc's radius 5 and its limits 0 and
    // pi/2 (about 1.5708).
    ASSERT_EQ(curve.analyticParameters.size(), 12u);
    EXPECT_EQ(curve.analyticParameters[9], 5.0);
    EXPECT_EQ(curve.analyticParameters[10], 0.0);
    EXPECT_NEAR(curve.analyticParameters[11], 1.5708, 1e-4);
}

// Weights are written only for rational curves.
TEST(ReplayPayloadDescription, BSplineCurvesCarryWeightsOnlyWhenRational)
{
    for (const bool rational : {false, true}) {
        ReplayCurvePayload curve;
        ASSERT_TRUE(
            ovra_step_replay::DescribeEdgeCurve(BRepBuilderAPI_MakeEdge(FourPoleCurve(rational)), 1, curve));
        EXPECT_EQ(curve.kind, "b_spline_curve");
        EXPECT_EQ(curve.degree, 3);
        EXPECT_EQ(curve.controlPoints.size(), 4u);
        EXPECT_EQ(curve.knots, (std::vector<double>{0.0, 1.0}));
        EXPECT_EQ(curve.multiplicities, (std::vector<std::int32_t>{4, 4}));
        // Weights appear only for the rational curve: four of them, one per pole. The plain cubic
        // has none.
        EXPECT_EQ(curve.weights.size(), rational ? 4u : 0u);
    }
}

// The stored end point of a basis line lies at least one unit from its start.
TEST(ReplayPayloadDescription, BasisLineSpansAtLeastOneUnit)
{
    // Spans below and above one unit test both sides of the max in the expected end point.
    for (const double span : {0.2, 0.5, 25.0}) {
        const Handle(Geom_Curve) basis = new Geom_TrimmedCurve(new Geom_Line(gp_Pnt(1, 2, 3), gp::DX()), 0.0, span);
        ReplayCurvePayload curve;
        ASSERT_TRUE(ovra_step_replay::DescribeBasisCurve(basis, 5, curve));
        EXPECT_EQ(curve.id, 5u);
        EXPECT_EQ(curve.kind, "line");
        EXPECT_EQ(curve.firstParameter, 0.0);
        EXPECT_EQ(curve.lastParameter, span);
        // The end point is the start plus max(span, 1) along X: span 0.2 gives x = 2, span 25
        // gives x = 26. lastParameter still keeps the true span.
        const std::vector<double> expected = {1, 2, 3, 1 + std::max(span, 1.0), 2, 3};
        EXPECT_EQ(curve.analyticParameters, expected);
    }
    ReplayCurvePayload curve;
    // A null basis curve fails, but the payload still receives the requested id 3.
    EXPECT_FALSE(ovra_step_replay::DescribeBasisCurve(Handle(Geom_Curve)(), 3, curve));
    EXPECT_EQ(curve.id, 3u);
}

// An extrusion face carries its direction and its basis curve.
TEST(ReplayPayloadDescription, ExtrusionFaceCarriesItsDirectionAndBasisCurve)
{
    // A line through (1, 2, 3) along X, extruded along Z. The face covers u 0 to 4 and v 0 to 2.
    Handle(Geom_SurfaceOfLinearExtrusion) surface =
        new Geom_SurfaceOfLinearExtrusion(new Geom_Line(gp_Pnt(1, 2, 3), gp::DX()), gp::DZ());
    const StepGeometryPayloadStore store = StoreOf(BRepBuilderAPI_MakeFace(surface, 0.0, 4.0, 0.0, 2.0, 1e-7));
    ReplaySurfacePayload payload;
    ASSERT_TRUE(store.ExpandSurfacePayload(1, payload));
    // The payload text for this kind is "surface_of_extrusion". Its analytic parameters are just
    // the direction (0, 0, 1).
    EXPECT_EQ(payload.kind, "surface_of_extrusion");
    EXPECT_EQ(payload.analyticParameters, (std::vector<double>{0, 0, 1}));
    ASSERT_TRUE(payload.hasBasisCurve);
    // The basis curve takes the surface's own id, 1, and carries the line's start (1, 2, 3).
    EXPECT_EQ(payload.basisCurve.id, 1u);
    EXPECT_EQ(payload.basisCurve.kind, "line");
    ASSERT_EQ(payload.basisCurve.analyticParameters.size(), 6u);
    EXPECT_EQ(payload.basisCurve.analyticParameters[0], 1.0);
}

// Each analytic surface carries its defining values.
TEST(ReplayPayloadDescription, AnalyticSurfacesCarryTheirDefiningValues)
{
    struct Case
    {
        TopoDS_Shape shape;
        const char* kind;
        std::size_t count;
        double last;
    };
    // count is the number of analytic parameters. last is the absolute value of the final one,
    // checked within 1e-12, so its sign does not matter.
    const Case cases[] = {
        {Cylinder(), "cylinder_surface", 10, 5.0},
        {Cone(), "cone_surface", 11, std::atan2(3.0, 10.0)},
        {Sphere(), "sphere", 10, 5.0},
        {Torus(), "torus_surface", 11, 2.0},
        {FaceWithHole(), "plane", 6, 1.0},
    };
    for (const Case& c : cases) {
        const StepGeometryPayloadStore store = StoreOf(c.shape);
        ReplaySurfacePayload surface;
        ASSERT_TRUE(store.ExpandSurfacePayload(1, surface)) << c.kind;
        EXPECT_EQ(surface.kind, c.kind);
        ASSERT_EQ(surface.analyticParameters.size(), c.count) << c.kind;
        EXPECT_NEAR(std::fabs(surface.analyticParameters.back()), c.last, 1e-12) << c.kind;
        // None of these analytic kinds carries a basis curve.
        EXPECT_FALSE(surface.hasBasisCurve);
    }
}

// An offset surface is described only by its parameter box.
TEST(ReplayPayloadDescription, OffsetSurfaceIsOtherWithItsBoxOnly)
{
    const StepGeometryPayloadStore store = StoreOf(OffsetFace());
    ReplaySurfacePayload surface;
    ASSERT_TRUE(store.ExpandSurfacePayload(1, surface));
    EXPECT_EQ(surface.kind, "other_surface");
    // Only the parameter box is filled (uMax 4, vMax 3). No analytic values are written.
    EXPECT_EQ(surface.uMax, 4.0);
    EXPECT_EQ(surface.vMax, 3.0);
    EXPECT_TRUE(surface.analyticParameters.empty());
    const std::string json = store.ExpandSurfacePayloadJson(1);
    const std::string tail = "\"hasBasisCurve\":false,\"basisCurve\":{}}";
    // The JSON still ends with hasBasisCurve false and an empty basisCurve object.
    EXPECT_EQ(json.substr(json.size() - tail.size()), tail);
}

// B-spline surface poles are stored row by row.
TEST(ReplayPayloadDescription, BSplineSurfacePolesRowByRow)
{
    const StepGeometryPayloadStore store = StoreOf(BSplineFace());
    ReplaySurfacePayload surface;
    ASSERT_TRUE(store.ExpandSurfacePayload(1, surface));
    EXPECT_EQ(surface.kind, "b_spline_surface");
    EXPECT_EQ(surface.degreeU, 3);
    EXPECT_EQ(surface.degreeV, 2);
    EXPECT_EQ(surface.poleRows, 4);
    EXPECT_EQ(surface.poleCols, 3);
    ASSERT_EQ(surface.controlPoints.size(), 12u);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j) {
            // Poles are stored row by row, so pole (i, j) sits at (i - 1) * 3 + (j - 1), with x =
            // 10 i and y = 10 j.
            const ReplayPoint3d& p = surface.controlPoints[(i - 1) * 3 + (j - 1)];
            EXPECT_EQ(p.x, 10.0 * i);
            EXPECT_EQ(p.y, 10.0 * j);
        }
    // Pole (2, 1) is the fourth element.
    EXPECT_EQ(surface.controlPoints[3].x, 20.0);
    EXPECT_EQ(surface.controlPoints[3].y, 10.0);
    // Only distinct knots are stored, with multiplicities 4, 4 in u and 3, 3 in v. Their sums, 8
    // and 6, equal poles + degree + 1 in each direction.
    EXPECT_EQ(surface.uKnots, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(surface.uMultiplicities, (std::vector<std::int32_t>{4, 4}));
    EXPECT_EQ(surface.vMultiplicities, (std::vector<std::int32_t>{3, 3}));
    // A non-rational surface has an empty weights list.
    EXPECT_TRUE(surface.weights.empty());
}

// Swept surfaces carry their basis curves.
TEST(ReplayPayloadDescription, SweptSurfacesCarryTheirBasisCurves)
{
    const StepGeometryPayloadStore revolved = StoreOf(RevolvedBezier());
    ReplaySurfacePayload surface;
    ASSERT_TRUE(revolved.ExpandSurfacePayload(1, surface));
    EXPECT_EQ(surface.kind, "surface_of_revolution");
    // The revolution carries six values, here 0, 0, 0 then 0, 0, 1, and a degree-2 Bezier basis
    // curve with three poles.
    EXPECT_EQ(surface.analyticParameters, (std::vector<double>{0, 0, 0, 0, 0, 1}));
    ASSERT_TRUE(surface.hasBasisCurve);
    EXPECT_EQ(surface.basisCurve.kind, "bezier_curve");
    EXPECT_EQ(surface.basisCurve.degree, 2);
    EXPECT_EQ(surface.basisCurve.controlPoints.size(), 3u);

    // The prism's side: an extrusion of the periodic B-spline profile.
    const StepGeometryPayloadStore prism = StoreOf(BSplinePrism());
    bool found = false;
    // The loop walks surface ids from 1 until an expansion fails, so every surface of the prism is
    // visited.
    for (std::uint64_t id = 1; prism.ExpandSurfacePayload(id, surface); ++id) {
        if (surface.kind != "surface_of_extrusion")
            continue;
        found = true;
        EXPECT_TRUE(surface.hasBasisCurve);
        EXPECT_EQ(surface.basisCurve.kind, "b_spline_curve");
        // The extrusion's basis curve takes the id of the surface it belongs to.
        EXPECT_EQ(surface.basisCurve.id, id);
    }
    EXPECT_TRUE(found);
}

// Default records and empty parts are still written in full.
TEST(ReplayPayloadJson, DefaultRecordsAndEmptyPartsAreWrittenInFull)
{
    ReplayTrimCoedge coedge;
    ReplayFaceTrimPayload trim;
    // One empty inner loop and one outer loop holding a default coedge. Each is still written with
    // all of its keys.
    trim.loops.push_back(ReplayTrimLoop{false, {}});
    trim.loops.push_back(ReplayTrimLoop{true, {coedge}});
    // Every default is written in full. The pcurve objects have no "id" key, unlike curve3d.
    EXPECT_EQ(ovra_step_replay::FaceTrimPayloadToJson(trim),
              "{\"faceId\":0,\"surfaceId\":0,\"sameSense\":true,\"uMin\":0,\"uMax\":0,\"vMin\":0,\"vMax\":0,"
              "\"loops\":[{\"isOuter\":false,\"coedges\":[]},{\"isOuter\":true,\"coedges\":[{\"edgeId\":0,"
              "\"startVertexId\":0,\"endVertexId\":0,\"isDegenerated\":false,\"isSeam\":false,"
              "\"hasStartVertexPoint\":false,\"hasEndVertexPoint\":false,\"hasStartVertexUv\":false,"
              "\"hasEndVertexUv\":false,\"startVertexPoint\":{\"x\":0,\"y\":0,\"z\":0},"
              "\"endVertexPoint\":{\"x\":0,\"y\":0,\"z\":0},\"startVertexUv\":{\"u\":0,\"v\":0},"
              "\"endVertexUv\":{\"u\":0,\"v\":0},\"orientation\":true,\"hasCurve3d\":false,\"hasPcurve\":false,"
              "\"hasSecondaryPcurve\":false,\"curve3d\":{\"id\":0,\"kind\":\"\",\"degree\":-1,"
              "\"firstParameter\":0,\"lastParameter\":0,\"controlPoints\":[],\"knots\":[],\"multiplicities\":[],"
              "\"weights\":[],\"analyticParameters\":[]},\"pcurve\":{\"kind\":\"\",\"degree\":-1,"
              "\"firstParameter\":0,\"lastParameter\":0,\"controlPoints\":[],\"knots\":[],\"multiplicities\":[],"
              "\"weights\":[],\"analyticParameters\":[]},\"secondaryPcurve\":{\"kind\":\"\",\"degree\":-1,"
              "\"firstParameter\":0,\"lastParameter\":0,\"controlPoints\":[],\"knots\":[],\"multiplicities\":[],"
              "\"weights\":[],\"analyticParameters\":[]}}]}]}");

    ReplayShellPayload shell;
    shell.shellId = 4;
    // A default shell is written with isClosed false and an empty face list.
    EXPECT_EQ(ovra_step_replay::ShellPayloadToJson(shell), "{\"shellId\":4,\"isClosed\":false,\"faces\":[]}");

    ReplaySolidPayload solid;
    solid.solidId = 2;
    // The BRep text holds a quote, a backslash, a tab, a newline, a carriage return and a vertical
    // tab.
    solid.exactBrep = "a\"b\\c\td\ne\rf\vg";
    EXPECT_EQ(ovra_step_replay::SolidPayloadToJson(solid),
              "{\"solidId\":2,\"exactBrep\":\"a\\\"b\\\\c\\td\\ne\\rf\\u000bg\",\"shells\":[]}");

    ReplayPcurvePayload pcurve;
    pcurve.kind = "b_spline_curve";
    pcurve.degree = 1;
    // 2D control points are written as objects with u and v keys.
    pcurve.controlPoints = {{0.5, 0.0}, {1.0, 0.25}};
    pcurve.knots = {0.0, 1.0};
    pcurve.multiplicities = {2, 2};
    EXPECT_EQ(ovra_step_replay::PcurvePayloadToJson(pcurve),
              "{\"kind\":\"b_spline_curve\",\"degree\":1,\"firstParameter\":0,\"lastParameter\":0,"
              "\"controlPoints\":[{\"u\":0.5,\"v\":0},{\"u\":1,\"v\":0.25}],\"knots\":[0,1],"
              "\"multiplicities\":[2,2],\"weights\":[],\"analyticParameters\":[]}");

    ReplaySurfacePayload surface;
    surface.id = 3;
    surface.kind = "surface_of_extrusion";
    surface.hasBasisCurve = true;
    surface.basisCurve.id = 3;
    surface.basisCurve.kind = "line";
    surface.basisCurve.controlPoints = {{1.0, 2.0, 3.0}};
    // The basis curve is nested in full inside the surface object, with its own defaults.
    EXPECT_EQ(ovra_step_replay::SurfacePayloadToJson(surface),
              "{\"id\":3,\"kind\":\"surface_of_extrusion\",\"degreeU\":-1,\"degreeV\":-1,\"uMin\":0,\"uMax\":0,"
              "\"vMin\":0,\"vMax\":0,\"poleRows\":0,\"poleCols\":0,\"controlPoints\":[],\"uKnots\":[],"
              "\"vKnots\":[],\"uMultiplicities\":[],\"vMultiplicities\":[],\"weights\":[],"
              "\"analyticParameters\":[],\"hasBasisCurve\":true,\"basisCurve\":{\"id\":3,\"kind\":\"line\","
              "\"degree\":-1,\"firstParameter\":0,\"lastParameter\":0,\"controlPoints\":[{\"x\":1,\"y\":2,\"z\":3}],"
              "\"knots\":[],\"multiplicities\":[],\"weights\":[],\"analyticParameters\":[]}}");
}

// Payload numbers must read back exactly in Python.
TEST(ReplayPayloadJson, PayloadNumbersReadBackExactlyInPython)
{
    // 0.1 has no exact binary form, and 1234567.5 needs eight significant digits. The summary's
    // six-digit format would round it to 1.23457e+06.
    const TopoDS_Edge edge = StraightEdge(gp_Pnt(0.1, 0.0, 0.0), gp_Pnt(1234567.5, 0.0, 0.0));
    const StepGeometryPayloadStore store = StoreOf(edge);
    const std::string json = store.ExpandCurvePayloadJson(1);
    // The payload writes both numbers in their shortest exact form, unlike the summary.
    EXPECT_NE(json.find("[0.1,0,0,1234567.5,0,0]"), std::string::npos) << json;
    ASSERT_TRUE(ovra_test::WriteFile("curve.json", json));
    // The script prints SAME only if Python's json module parses both values to exactly the same
    // doubles.
    ASSERT_TRUE(ovra_test::WriteFile("check.py",
                                     "import json\n"
                                     "p = json.load(open('curve.json'))['analyticParameters']\n"
                                     "print('SAME' if p[0] == 0.1 and p[3] == 1234567.5 else 'DIFFERENT')\n"));
    // Any Python error would show as a non-zero exit code, and its output is attached to the
    // failure message.
    const ProcessResult run = RunPython("check.py");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The output must be exactly SAME and a newline.
    EXPECT_EQ(run.output, "SAME\n");
}

} // namespace test_payload_store_cpp
