// Primitive recognition, revolve axes, promotion to solids, sewing, the sewing report and the
// validity summary.
#include "ReplayCodecTestSupport.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include <cmath>

namespace test_solids_and_sewing_cpp {

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

QVariantMap SurfaceFace(const char* surfaceJson)
{
    return QVariantMap{{"surface", JsonMap(surfaceJson)}};
}

TopAbs_State InfinityState(const TopoDS_Shape& solid)
{
    BRepClass3d_SolidClassifier classifier(solid);
    classifier.PerformInfinitePoint(1e-7);
    return classifier.State();
}

// A sphere payload with radius 2 rebuilds as a full ball of volume 4/3·π·2³ ≈ 33.51. Adding a
// second face of any other kind makes the call fail, and that failure must also clear the output
// shape. The torus payload's volume 2π²·R·r² with R = 9 and r = 2 gives ≈ 710.6, taken from the
// last two parameter values.
TEST(Primitives, SphereNeedsExactlyOnePayload)
{
    TopoDS_Shape shape;
    const QVariantMap sphere = SurfaceFace(R"({"kind":"sphere","analyticParameters":[0,0,0,2]})");
    ASSERT_TRUE(buildPrimitiveSolidFromFacePayloads({sphere}, shape));
    EXPECT_NEAR(Volume(shape), 4.0 / 3.0 * M_PI * 8.0, 1e-6);
    // The earlier success left a sphere in shape, so the IsNull check below shows that a refusal
    // resets the output rather than leaving stale geometry.
    EXPECT_FALSE(buildPrimitiveSolidFromFacePayloads({sphere, SurfaceFace(R"({"kind":"b_spline_surface"})")}, shape));
    EXPECT_TRUE(shape.IsNull());
    ASSERT_TRUE(buildPrimitiveSolidFromFacePayloads(
        {SurfaceFace(R"({"kind":"torus_surface","analyticParameters":[0,0,0,0,0,1,1,0,0,9,2]})")}, shape));
    EXPECT_NEAR(Volume(shape), 2.0 * M_PI * M_PI * 9.0 * 4.0, 1e-6);
}

// The cylinder has radius 3 and height 20 and starts at z = −5, so the rebuilt solid must have
// volume π·9·20 ≈ 565.5 and its centre of mass at z = −5 + 10 = 5. A missing cap and a duplicated
// cap must both be refused.
TEST(Primitives, CylinderAndConeBetweenTheirCaps)
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -5), gp_Dir(0, 0, 1)), 3.0, 20.0);
    const QVariantList faces = FacesOf(SolidPayload(cylinder));
    ASSERT_EQ(faces.size(), 3);
    QVariantList oneCap;
    // This keeps every non-plane face, but keeps a plane face only while fewer than two entries
    // are stored. Whatever order FacesOf returns, the first two entries are just two of the three
    // faces, so the set below is incomplete.
    for (const QVariant& face : faces) {
        if (face.toMap().value("surface").toMap().value("kind") != "plane" || oneCap.size() < 2)
            oneCap.append(face);
    }
    TopoDS_Shape shape;
    EXPECT_FALSE(buildPrimitiveSolidFromFacePayloads(QVariantList{oneCap.at(0), oneCap.at(1)}, shape));

    ASSERT_TRUE(buildPrimitiveSolidFromFacePayloads(faces, shape));
    EXPECT_NEAR(Volume(shape), M_PI * 9.0 * 20.0, 1e-6);
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    EXPECT_NEAR(props.CentreOfMass().Z(), 5.0, 1e-9);

    // The frustum has radii 4 and 1 and height 6. Its volume is taken from the OCCT solid itself
    // rather than a formula, so the comparison only asks that the rebuild lose nothing.
    const TopoDS_Shape cone = BRepPrimAPI_MakeCone(4.0, 1.0, 6.0);
    ASSERT_TRUE(buildPrimitiveSolidFromFacePayloads(FacesOf(SolidPayload(cone)), shape));
    EXPECT_NEAR(Volume(shape), Volume(cone), 1e-6);

    // Two caps at one height.
    QVariantList flat;
    // Appending a QVariantList to a QVariantList adds its elements, so each plane face taken here
    // goes in twice. The size guard limits how many plane entries are added.
    for (const QVariant& face : faces) {
        if (face.toMap().value("surface").toMap().value("kind") != "plane")
            flat.append(face);
        else if (flat.size() < 3)
            flat.append(QVariantList{face, face});
    }
    EXPECT_FALSE(buildPrimitiveSolidFromFacePayloads(flat, shape));
}

// A primitive stands only for exactly its own faces: solids that merely have a cylinder, cone
// or sphere among their faces, and faces that cover only part of a primitive, are left to sewing.
TEST(Primitives, OnlyExactlyThePrimitivesFacesMakeIt)
{
    // Each case below starts from a real solid or face set that contains a primitive surface. The
    // plate is a 40×30×10 box with a radius-5 cylinder cut from z = −1 to 11, so the hole passes
    // fully through. The rounded block has every edge filleted with radius 2.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -5), gp_Dir(0, 0, 1)), 3.0, 20.0);
    QVariantList withSpline = FacesOf(SolidPayload(cylinder));
    withSpline.append(SurfaceFace(R"({"kind":"b_spline_surface"})"));

    const TopoDS_Shape plate = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(-20, -15, 0), 40, 30, 10).Shape(),
                                               BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 5, 12).Shape())
                                   .Shape();
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(20, 20, 20).Shape();
    BRepFilletAPI_MakeFillet fillet(block);
    for (TopExp_Explorer it(block, TopAbs_EDGE); it.More(); it.Next())
        fillet.Add(2.0, TopoDS::Edge(it.Current()));
    const TopoDS_Shape rounded = fillet.Shape();
    // The angles 0 to π/2 give a hemisphere. Only its spherical face is kept, so the payload
    // covers part of a sphere but none of its cap.
    const TopoDS_Shape hemisphere = BRepPrimAPI_MakeSphere(4.0, 0.0, M_PI / 2).Shape();
    QVariantList dome;
    for (const QVariant& face : FacesOf(SolidPayload(hemisphere))) {
        if (face.toMap().value("surface").toMap().value("kind") == "sphere")
            dome.append(face);
    }
    // A cylinder with a second, wider cylinder face between the same two caps.
    QVariantList twoCylinders = FacesOf(SolidPayload(cylinder));
    // This second cylinder has radius 4, not 3, so the set holds two side surfaces that differ.
    twoCylinders.append(FacesOf(SolidPayload(BRepPrimAPI_MakeCylinder(4.0, 20.0).Shape())).at(0));

    const struct
    {
        const char* what;
        QVariantList faces;
    } cases[] = {
        {"cylinder and a face of another kind", withSpline},
        {"plate with a through hole", FacesOf(SolidPayload(plate))},
        {"box with every edge filleted", FacesOf(SolidPayload(rounded))},
        {"half of a sphere's face", dome},
        {"two different cylinders", twoCylinders},
    };
    // This guard makes sure the half-sphere case really holds a single face, so it is not testing
    // an empty list by accident.
    ASSERT_EQ(dome.size(), 1);
    for (const auto& c : cases) {
        // Starting from a non-null shape means each refusal must actively clear the output for the
        // IsNull check to pass.
        TopoDS_Shape shape = cylinder;
        EXPECT_FALSE(buildPrimitiveSolidFromFacePayloads(c.faces, shape)) << c.what;
        EXPECT_TRUE(shape.IsNull()) << c.what;
    }
}

// The radius and angle outputs are positions in the analyticParameters array, not values. A cone
// payload asked for as a cylinder is refused before anything is written, so radius stays −1.
TEST(Primitives, ParameterPositions)
{
    gp_Ax3 placement;
    // Both outputs start at −1 so the checks can tell which ones a call wrote.
    int radius = -1;
    int angle = -1;
    EXPECT_FALSE(parseCylinderOrConeParameters(JsonMap(R"({"kind":"cone_surface","analyticParameters":[0,0,0,0,0,1,1,0.1]})"),
                                               "cylinder_surface", placement, radius, angle));
    EXPECT_EQ(radius, -1);
    ASSERT_TRUE(parseCylinderOrConeParameters(
        JsonMap(R"({"kind":"cone_surface","analyticParameters":[0,0,0,0,0,1,1,0,0,2,0.1]})"), "cone_surface",
        placement, radius, angle));
    // In the 11-value cone array the radius sits at index 9 and the half-angle at index 10. In the
    // 7-value cylinder array below, the radius sits at index 6 and no angle is set.
    EXPECT_EQ(radius, 9);
    EXPECT_EQ(angle, 10);
    ASSERT_TRUE(parseCylinderOrConeParameters(
        JsonMap(R"({"kind":"cylinder_surface","analyticParameters":[0,0,0,0,1,0,2]})"), "cylinder_surface",
        placement, radius, angle));
    EXPECT_EQ(radius, 6);
    EXPECT_EQ(angle, -1);
    // The axis direction comes from the values (0,1,0) that follow the origin in the cylinder
    // array.
    EXPECT_TRUE(placement.Direction().IsEqual(gp_Dir(0, 1, 0), 1e-12));
}

// The cylinder axis through (1,2,3) along (0,0,2) becomes a segment 1000 long whose centre of mass
// is the axis point. That means it runs 500 each way along the normalized direction, and the
// radius 5 plays no part.
TEST(RevolveAxis, SegmentOrTheFacesWire)
{
    TopoDS_Shape shape;
    ASSERT_TRUE(buildRevolveAxisFromFacePayloads(
        {SurfaceFace(R"({"kind":"cylinder_surface","analyticParameters":[1,2,3,0,0,2,5]})")}, shape));
    TopExp_Explorer edges(shape, TopAbs_EDGE);
    ASSERT_TRUE(edges.More());
    GProp_GProps props;
    BRepGProp::LinearProperties(edges.Current(), props);
    EXPECT_NEAR(props.Mass(), 1000.0, 1e-9);
    EXPECT_TRUE(props.CentreOfMass().IsEqual(gp_Pnt(1, 2, 3), 1e-9));

    // A four-value sphere falls back to the wire of its face.
    const QVariantMap sphere = FacesOf(SolidPayload(BRepPrimAPI_MakeSphere(2.0).Shape())).first().toMap();
    QVariantMap shortSphere = sphere;
    shortSphere.insert("surface", JsonMap(R"({"kind":"sphere","analyticParameters":[0,0,0,2]})"));
    ASSERT_TRUE(buildRevolveAxisFromFacePayloads({shortSphere}, shape));
    EXPECT_EQ(countSubShapes(shape, TopAbs_WIRE), 1);
    EXPECT_FALSE(buildRevolveAxisFromFacePayloads({}, shape));
}

// A null input is refused and leaves out null. This proves that hasSolid also answers false for a
// null shape.
TEST(Promotion, ShellsFacesAndCompounds)
{
    TopoDS_Shape out;
    EXPECT_FALSE(tryPromoteToSolid(TopoDS_Shape(), out));
    EXPECT_TRUE(out.IsNull());
    EXPECT_FALSE(hasSolid(out));

    // A full sphere face alone.
    const TopoDS_Face sphere = BRepBuilderAPI_MakeFace(new Geom_SphericalSurface(gp_Ax3(), 2.0), 1e-7).Face();
    ASSERT_TRUE(tryPromoteToSolid(sphere, out));
    ASSERT_EQ(out.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(InfinityState(out), TopAbs_OUT);

    // A closed shell turned inside out comes back outward.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
    // The box shell is reversed so that it faces inward. Passing the same variable as input and
    // output also checks that promotion works when the two alias. The volume of 1·2·3 = 6 comes
    // out positive only if the orientation was corrected.
    const TopoDS_Shape shell = TopExp_Explorer(box, TopAbs_SHELL).Current().Reversed();
    TopoDS_Shape promoted = shell;
    ASSERT_TRUE(tryPromoteToSolid(promoted, promoted));
    ASSERT_EQ(promoted.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(InfinityState(promoted), TopAbs_OUT);
    EXPECT_NEAR(Volume(promoted), 6.0, 1e-9);

    // An open shell stays a shell; faces without a shell stay as they are.
    BRep_Builder builder;
    // A one-face shell is not closed, so the call still succeeds but returns a shell. A compound
    // of loose faces comes back as the very same shape, with equal TShape, location and
    // orientation.
    TopoDS_Shell open;
    builder.MakeShell(open);
    TopExp_Explorer faces(box, TopAbs_FACE);
    builder.Add(open, faces.Current());
    ASSERT_TRUE(tryPromoteToSolid(open, out));
    EXPECT_EQ(out.ShapeType(), TopAbs_SHELL);
    TopoDS_Compound loose;
    builder.MakeCompound(loose);
    builder.Add(loose, faces.Current());
    ASSERT_TRUE(tryPromoteToSolid(loose, out));
    EXPECT_TRUE(out.IsEqual(loose));
    EXPECT_FALSE(hasSolid(out));

    // A box contains a shell, while a bare shell contains no solid.
    EXPECT_TRUE(hasShell(box));
    EXPECT_FALSE(hasSolid(shell));
}

// A successful call moves the reversed box into target with outward orientation and empties
// candidate. A single face is refused, yet candidate is still emptied, while target keeps its
// earlier solid.
TEST(Promotion, OrientClosedSolidConsumesTheCandidate)
{
    TopoDS_Shape target;
    TopoDS_Shape candidate = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape().Reversed();
    ASSERT_TRUE(orientClosedSolid(target, candidate));
    EXPECT_TRUE(candidate.IsNull());
    EXPECT_EQ(InfinityState(target), TopAbs_OUT);
    TopoDS_Shape face = TopExp_Explorer(target, TopAbs_FACE).Current();
    TopoDS_Shape kept = target;
    EXPECT_FALSE(orientClosedSolid(target, face));
    EXPECT_TRUE(face.IsNull());
    EXPECT_TRUE(target.IsEqual(kept));
}

// A null shape yields a map holding only isNull. For the box, shapeType 2 is TopAbs_SOLID. The
// edge and vertex counts are per occurrence, not unique: 6 faces × 4 edges = 24 edges, and 24
// edges × 2 vertices = 48.
TEST(ValiditySummary, BoxOpenShellAndNull)
{
    EXPECT_EQ(shapeValiditySummary(TopoDS_Shape()), (QVariantMap{{"isNull", true}}));
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
    const QVariantMap summary = shapeValiditySummary(box);
    EXPECT_TRUE(summary.value("valid").toBool());
    EXPECT_EQ(summary.value("statusSummary").toString(), "NoError");
    EXPECT_EQ(summary.value("shapeType").toInt(), 2);
    EXPECT_EQ(summary.value("solidCount").toInt(), 1);
    EXPECT_EQ(summary.value("shellCount").toInt(), 1);
    EXPECT_EQ(summary.value("closedShellCount").toInt(), 1);
    EXPECT_EQ(summary.value("faceCount").toInt(), 6);
    EXPECT_EQ(summary.value("edgeCount").toInt(), 24);
    EXPECT_EQ(summary.value("vertexCount").toInt(), 48);

    BRep_Builder builder;
    TopoDS_Shell open;
    builder.MakeShell(open);
    builder.Add(open, TopExp_Explorer(box, TopAbs_FACE).Current());
    // A shell holding one box face is open, so it counts in openShellCount and not in
    // closedShellCount.
    const QVariantMap shell = shapeValiditySummary(open);
    EXPECT_EQ(shell.value("closedShellCount").toInt(), 0);
    EXPECT_EQ(shell.value("openShellCount").toInt(), 1);

    // DebugLines collects debug output while it exists. Logging a null shape must print exactly
    // one line, with valid false and every count at zero.
    DebugLines lines;
    logShapeValiditySummary("label", TopoDS_Shape());
    ASSERT_EQ(lines.Lines().size(), 1);
    EXPECT_EQ(lines.Lines().first(),
              "\"label\" valid= false shapeType= 0 solids= 0 shells= 0 closedShells= 0 openShells= 0 faces= 0 "
              "edges= 0 vertices= 0");
}

// Sewing five of the box's six faces leaves the missing face's boundary open, so there are more
// than three free edges. Only the first face gets a record, with entityId 42 and mode
// missing_pcurve, which makes the histogram {missing_pcurve: 1}.
TEST(SewingReport, AtMostThreeEdgesOfEachKind)
{
    // Five separate faces of a box: many free edges.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
    BRepBuilderAPI_Sewing sewing(1e-7);
    std::vector<FaceReplayRecord> records;
    int n = 0;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More() && n < 5; it.Next(), ++n) {
        sewing.Add(it.Current());
        if (n == 0) {
            FaceReplayRecord record;
            record.face = TopoDS::Face(it.Current());
            record.entityId = 42;
            record.surfaceKind = "plane";
            record.suspectMode = "missing_pcurve";
            records.push_back(record);
        }
    }
    sewing.Perform();
    ASSERT_GT(sewing.NbFreeEdges(), 3);
    DebugLines lines;
    QVariantMap result;
    logSewingDiagnostics("sew", sewing, records, &result);
    // The log holds one header line plus at most three freeEdge lines, indexed from 1, giving four
    // lines in all. At least one free edge has no matching record and is printed with faces
    // "unmapped".
    EXPECT_EQ(result.value("freeEdgeCount").toInt(), sewing.NbFreeEdges());
    EXPECT_EQ(result.value("modeHistogram").toMap(), (QVariantMap{{"missing_pcurve", 1}}));
    EXPECT_EQ(lines.StartingWith("\"sew\" freeEdges= ").size(), 1);
    EXPECT_EQ(lines.StartingWith("\"sew\" freeEdge[ 1 ] length= ").size(), 1);
    EXPECT_EQ(lines.StartingWith("\"sew\" freeEdge[ 3 ]").size(), 1);
    EXPECT_EQ(lines.StartingWith("\"sew\" freeEdge[ 4 ]").size(), 0);
    EXPECT_EQ(lines.StartingWith("\"sew\" multipleEdge[").size(), 0);
    EXPECT_EQ(lines.Lines().size(), 4);
    bool unmapped = false;
    for (const QString& line : lines.Lines())
        unmapped = unmapped || line.endsWith("faces= \"unmapped\"");
    EXPECT_TRUE(unmapped);
}

// A null shape has no surface centroid. For the 1×2×3 box with a corner at the origin, the area
// centroid is the box centre (0.5, 1, 1.5). A null edge is described by isNull alone.
TEST(ShapeQueries, SurfaceCentroidAndEdgeDescription)
{
    gp_Pnt centre;
    EXPECT_FALSE(shapeSurfaceCentroid(TopoDS_Shape(), centre));
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
    ASSERT_TRUE(shapeSurfaceCentroid(box, centre));
    EXPECT_TRUE(centre.IsEqual(gp_Pnt(0.5, 1.0, 1.5), 1e-9));

    EXPECT_EQ(describeEdge(TopoDS_Edge()), (QVariantMap{{"isNull", true}}));
    TopExp_Explorer edges(box, TopAbs_EDGE);
    const QVariantMap edge = describeEdge(TopoDS::Edge(edges.Current()));
    EXPECT_FALSE(edge.value("degenerated").toBool());
    EXPECT_EQ(edge.value("vertexCount").toInt(), 2);
    EXPECT_GT(edge.value("length").toDouble(), 0.0);
}

// Healing must leave a null shape null and keep a valid unit box at volume 1.
TEST(Healing, NullShapesStayNull)
{
    TopoDS_Shape shape;
    healSewnShape(shape);
    EXPECT_TRUE(shape.IsNull());
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    healSewnShape(box);
    EXPECT_NEAR(Volume(box), 1.0, 1e-9);
}

} // namespace

} // namespace test_solids_and_sewing_cpp
