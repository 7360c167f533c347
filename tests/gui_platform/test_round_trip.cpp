// Solids written to the replay payload by the geometry core and rebuilt by the codec: the
// rebuild must give the same solid, face for face.
#include "ReplayCodecTestSupport.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopAbs.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <functional>

namespace test_round_trip_cpp {

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

TopoDS_Shape Plate()
{
    // The 40 by 30 by 5 slab is cut by a radius-5 cylinder centred at (20, 15), so the hole sits
    // in the middle of the top face.
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(40.0, 30.0, 5.0).Shape();
    // The tool starts at z = -1 and is 7 tall, reaching z = 6, so it pokes out past both faces of
    // the 5-thick slab and the cut opens a clean through hole with no thin skin left behind.
    const TopoDS_Shape hole =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20.0, 15.0, -1.0), gp_Dir(0.0, 0.0, 1.0)), 5.0, 7.0).Shape();
    return BRepAlgoAPI_Cut(plate, hole).Shape();
}

Handle(Geom_BSplineCurve) Interpolated(const std::vector<gp_Pnt>& points, bool periodic)
{
    // OCCT arrays are 1-based, so point i of the vector goes to slot i + 1.
    Handle(TColgp_HArray1OfPnt) array = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        array->SetValue(static_cast<int>(i) + 1, points[i]);
    // With periodic set, the interpolated curve closes back onto its first point with matching
    // derivatives, so the list must not repeat that point at the end. The 1e-9 is the tolerance
    // below which two points count as coinciding.
    GeomAPI_Interpolate interpolate(array, periodic, 1e-9);
    // Perform has to run before Curve is read.
    interpolate.Perform();
    return interpolate.Curve();
}

// A closed wire through points around a centre at height z.
TopoDS_Wire ClosedSection(double z, double scale)
{
    std::vector<gp_Pnt> points;
    // Six points 60 degrees apart. Even indices sit at radius 6 * scale and odd ones at 5 * scale,
    // which gives a wavy closed outline. For example, a scale of 0.6 gives radii 3.6 and 3.
    for (int i = 0; i < 6; ++i) {
        const double a = 2.0 * M_PI * i / 6.0;
        const double r = scale * (5.0 + (i % 2 == 0 ? 1.0 : 0.0));
        points.emplace_back(r * std::cos(a), r * std::sin(a), z);
    }
    // The periodic curve becomes one closed edge, and that single edge makes the whole wire.
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(Interpolated(points, true)).Edge()).Wire();
}

TopoDS_Shape PeriodicPrism()
{
    // Standard_True asks for a planar face only. The section lies at one height, so it is planar.
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(ClosedSection(0.0, 1.0), Standard_True).Face();
    // Extruding 10 along Z turns the closed periodic spline into one B-spline side face between
    // two flat caps.
    return BRepPrimAPI_MakePrism(profile, gp_Vec(0.0, 0.0, 10.0)).Shape();
}

TopoDS_Shape RevolvedProfile()
{
    // The spline starts and ends on the Z axis and bulges out to x = 6 at z = 0.
    const Handle(Geom_BSplineCurve) spline =
        Interpolated({gp_Pnt(0.0, 0.0, -5.0), gp_Pnt(4.0, 0.0, -3.0), gp_Pnt(6.0, 0.0, 0.0), gp_Pnt(4.0, 0.0, 3.0),
                      gp_Pnt(0.0, 0.0, 5.0)},
                     false);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(spline).Edge());
    // A straight edge down the axis closes the profile, so the wire runs spline first and then
    // back from (0,0,5) to (0,0,-5).
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0.0, 0.0, 5.0), gp_Pnt(0.0, 0.0, -5.0)).Edge());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
    // MakeRevol without an angle sweeps a full turn about Z.
    return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0))).Shape();
}

// A B-spline flank between two flat caps, in the XZ half-plane x >= 0.
TopoDS_Face CappedProfile()
{
    const Handle(Geom_BSplineCurve) spline =
        Interpolated({gp_Pnt(4.0, 0.0, 0.0), gp_Pnt(6.0, 0.0, 3.0), gp_Pnt(5.0, 0.0, 6.0), gp_Pnt(3.0, 0.0, 10.0)},
                     false);
    BRepBuilderAPI_MakeWire wire;
    // The edges are added tip to tail: bottom cap edge, spline flank, top cap edge, then down the
    // axis. This closes the loop at the origin.
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0.0, 0.0, 0.0), gp_Pnt(4.0, 0.0, 0.0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(spline).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(3.0, 0.0, 10.0), gp_Pnt(0.0, 0.0, 10.0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0.0, 0.0, 10.0), gp_Pnt(0.0, 0.0, 0.0)).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
}

// The same flank standing off the axis: a ring with flat annular caps and a straight bore.
TopoDS_Face CappedRingProfile()
{
    const Handle(Geom_BSplineCurve) spline =
        Interpolated({gp_Pnt(5.0, 0.0, 0.0), gp_Pnt(7.0, 0.0, 2.0), gp_Pnt(6.0, 0.0, 4.0), gp_Pnt(4.0, 0.0, 6.0)},
                     false);
    BRepBuilderAPI_MakeWire wire;
    // The inner edge sits at x = 2, so the revolution leaves a bore of radius 2 instead of meeting
    // the axis.
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(2.0, 0.0, 0.0), gp_Pnt(5.0, 0.0, 0.0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(spline).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(4.0, 0.0, 6.0), gp_Pnt(2.0, 0.0, 6.0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(2.0, 0.0, 6.0), gp_Pnt(2.0, 0.0, 0.0)).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
}

// The revolution puts each cap on a plane whose frame may be left-handed, which the payload
// does not name.
TopoDS_Shape RevolvedCappedProfile(const gp_Dir& axis)
{
    // Flipping the axis to -Z reverses the sweep direction. This is the case the TurnedBack
    // parameters exercise.
    return BRepPrimAPI_MakeRevol(CappedProfile(), gp_Ax1(gp_Pnt(0.0, 0.0, 0.0), axis)).Shape();
}

TopoDS_Shape Loft()
{
    // Standard_True makes the loft a closed solid, with caps on both end sections.
    BRepOffsetAPI_ThruSections loft(Standard_True);
    loft.AddWire(ClosedSection(0.0, 1.0));
    // The top section at z = 10 is scaled to 0.6, so the sides taper: radii 6/5 at the base and
    // 3.6/3 at the top.
    loft.AddWire(ClosedSection(10.0, 0.6));
    loft.Build();
    return loft.Shape();
}

TopoDS_Shape FilletedBox()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(20.0, 20.0, 20.0).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    // Each edge the explorer finds on the 20-unit box is rounded with radius 2.
    for (TopExp_Explorer edges(box, TopAbs_EDGE); edges.More(); edges.Next())
        fillet.Add(2.0, TopoDS::Edge(edges.Current()));
    fillet.Build();
    return fillet.Shape();
}

TopoDS_Shape BoxWithCavity()
{
    const TopoDS_Shape outer = BRepPrimAPI_MakeBox(20.0, 20.0, 20.0).Shape();
    // The inner box spans 5 to 15 on every axis, strictly inside the outer one. The cut therefore
    // leaves a closed inner void, with 12 faces across two shells.
    const TopoDS_Shape inner = BRepPrimAPI_MakeBox(gp_Pnt(5.0, 5.0, 5.0), 10.0, 10.0, 10.0).Shape();
    return BRepAlgoAPI_Cut(outer, inner).Shape();
}

TopoDS_Shape RotatedBox()
{
    gp_Trsf rotation;
    // A 0.7 rad turn about the (1,1,1) diagonal keeps every face off the coordinate planes.
    rotation.SetRotation(gp_Ax1(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(1.0, 1.0, 1.0)), 0.7);
    return BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape(), rotation, Standard_True).Shape();
}

// A mirror image: its cylinder lies on a left-handed frame, which the payload does not name.
TopoDS_Shape MirroredCylinder()
{
    gp_Trsf mirror;
    // Mirroring in the plane through the origin normal to X maps x to -x. This reverses
    // handedness, so each surface ends up on a left-handed frame.
    mirror.SetMirror(gp_Ax2(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(1.0, 0.0, 0.0)));
    const TopoDS_Shape cylinder =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3.0, 1.0, 0.0), gp_Dir(0.0, 0.0, 1.0)), 5.0, 10.0, 2.0).Shape();
    return BRepBuilderAPI_Transform(cylinder, mirror, Standard_True).Shape();
}

TopoDS_Shape PlateThroughStep()
{
    // Plate is written to a STEP file in the case folder and read back. This gives a solid whose
    // geometry came through the STEP translator.
    const std::string path = ovra_test::CaseFolder() + "/plate.step";
    STEPControl_Writer writer;
    writer.Transfer(Plate(), STEPControl_AsIs);
    // A failed write or read returns a null shape. The test's ASSERT_FALSE on original.IsNull()
    // then stops the case.
    if (writer.Write(path.c_str()) != IFSelect_RetDone)
        return TopoDS_Shape();
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return TopoDS_Shape();
    reader.TransferRoots();
    // OneShape gathers the transferred roots into a single shape.
    return reader.OneShape();
}

// Adaptive integration to a fixed precision: the fixed-order rule depends on how the faces are
// parametrised, which a rebuild may change without changing the geometry.
double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    // Passing an epsilon selects the adaptive integration. For volume properties, Mass is the
    // enclosed volume.
    BRepGProp::VolumeProperties(shape, props, 1e-10);
    return props.Mass();
}

double Area(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    // For surface properties, Mass is the total face area.
    BRepGProp::SurfaceProperties(shape, props, 1e-10);
    return props.Mass();
}

// Points inside every face of a shape, on a small parameter grid.
std::vector<gp_Pnt> FacePoints(const TopoDS_Shape& shape)
{
    std::vector<gp_Pnt> points;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        // Samples are taken at the centres of a 4 by 4 grid of cells over the face's UV bounds.
        // For example, u bounds of 0 to 8 give u = 1, 3, 5, 7.
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        const BRepAdaptor_Surface surface(face);
        int taken = 0;
        for (int i = 1; i <= 4 && taken < 4; ++i) {
            for (int j = 1; j <= 4 && taken < 4; ++j) {
                const gp_Pnt2d uv(u0 + (u1 - u0) * (i - 0.5) / 4.0, v0 + (v1 - v0) * (j - 0.5) / 4.0);
                // Only points the classifier puts strictly inside the trimmed face are kept. This
                // drops grid cells that fall in a hole or beyond a curved boundary.
                BRepClass_FaceClassifier classifier(face, uv, 1e-9);
                if (classifier.State() != TopAbs_IN)
                    continue;
                points.push_back(surface.Value(uv.X(), uv.Y()));
                // At most four points are taken per face. A face with no grid point inside
                // contributes none.
                ++taken;
            }
        }
    }
    return points;
}

// Largest distance from the points on one shape's faces to the other shape.
double FarthestPoint(const TopoDS_Shape& from, const TopoDS_Shape& to)
{
    double farthest = 0.0;
    for (const gp_Pnt& p : FacePoints(from)) {
        // The distance is measured from a vertex at the sample point to the whole other shape.
        BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(p).Vertex(), to);
        // A failed distance computation returns 1e30, so the caller's 1e-6 bound fails instead of
        // passing quietly.
        if (!distance.IsDone())
            return 1e30;
        farthest = std::max(farthest, distance.Value());
    }
    return farthest;
}

void ExpectSameSolid(const TopoDS_Shape& original, const TopoDS_Shape& rebuilt)
{
    // An ASSERT inside this void helper ends only the helper, and the calling test carries on.
    ASSERT_FALSE(rebuilt.IsNull());
    EXPECT_TRUE(hasSolid(rebuilt));
    EXPECT_TRUE(BRepCheck_Analyzer(rebuilt, Standard_True).IsValid());
    // Solid, face, edge and vertex counts must all match. The streamed type name tells which count
    // differs.
    for (TopAbs_ShapeEnum type : {TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
        EXPECT_EQ(countSubShapes(rebuilt, type), countSubShapes(original, type)) << TopAbs::ShapeTypeToString(type);
    const double volume = Volume(original);
    const double area = Area(original);
    // The tolerance is relative, at 1e-6 of the original. std::abs keeps the bound positive even
    // if the computed volume is negative.
    EXPECT_NEAR(Volume(rebuilt), volume, 1e-6 * std::abs(volume));
    EXPECT_NEAR(Area(rebuilt), area, 1e-6 * area);
    // Points are checked in both directions. A rebuilt shape that covers the original but adds
    // extra surface fails the second check.
    EXPECT_LE(FarthestPoint(original, rebuilt), 1e-6);
    EXPECT_LE(FarthestPoint(rebuilt, original), 1e-6);
}

struct RoundTripCase
{
    const char* name;
    // The shape is built inside each test run, not at suite instantiation.
    std::function<TopoDS_Shape()> make;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RoundTrip, FacePayloadsAndExactBrepRebuildTheSolid)
{
    const TopoDS_Shape original = GetParam().make();
    ASSERT_FALSE(original.IsNull());
    ASSERT_TRUE(BRepCheck_Analyzer(original).IsValid());
    // The same solid payload feeds both rebuild paths: its face list, and its "exactBrep" string.
    const QVariantMap solid = SolidPayload(original);
    const QVariantList faces = FacesOf(solid);
    ASSERT_FALSE(faces.isEmpty());

    TopoDS_Shape rebuilt;
    // The face payloads are rebuilt into a shape with a tolerance of 1e-7.
    ASSERT_TRUE(_buildReplayShapeFromFacePayloads(faces, 1e-7, rebuilt));
    {
        SCOPED_TRACE("face payloads");
        ExpectSameSolid(original, rebuilt);
    }

    TopoDS_Shape exact;
    // The second path reads the exact B-rep text back and must give the same solid too.
    ASSERT_TRUE(readExactBrepPayload(solid.value(QStringLiteral("exactBrep")).toString(), exact));
    {
        SCOPED_TRACE("exact B-rep");
        ExpectSameSolid(original, exact);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Solids, RoundTrip,
    ::testing::Values(RoundTripCase{"Box", [] { return BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape(); }},
                      RoundTripCase{"RotatedBox", RotatedBox},
                      RoundTripCase{"Cylinder", [] { return BRepPrimAPI_MakeCylinder(5.0, 10.0).Shape(); }},
                      RoundTripCase{"TruncatedCone", [] { return BRepPrimAPI_MakeCone(5.0, 2.0, 8.0).Shape(); }},
                      RoundTripCase{"Sphere", [] { return BRepPrimAPI_MakeSphere(7.0).Shape(); }},
                      RoundTripCase{"Torus", [] { return BRepPrimAPI_MakeTorus(10.0, 3.0).Shape(); }},
                      RoundTripCase{"PlateWithHole", Plate},
                      RoundTripCase{"PeriodicBSplinePrism", PeriodicPrism},
                      RoundTripCase{"RevolvedBSplineProfile", RevolvedProfile},
                      RoundTripCase{"RevolvedBSplineProfileWithCaps",
                                    [] { return RevolvedCappedProfile(gp_Dir(0.0, 0.0, 1.0)); }},
                      RoundTripCase{"RevolvedBSplineProfileWithCapsTurnedBack",
                                    [] { return RevolvedCappedProfile(gp_Dir(0.0, 0.0, -1.0)); }},
                      RoundTripCase{"LoftOfBSplineSections", Loft},
                      RoundTripCase{"FilletedBox", FilletedBox},
                      RoundTripCase{"BoxWithCavity", BoxWithCavity},
                      RoundTripCase{"PlateThroughStep", PlateThroughStep},
                      RoundTripCase{"MirroredPartialCylinder", MirroredCylinder}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

struct RevolutionCase
{
    const char* name;
    std::function<TopoDS_Face()> profile;
    // The axis direction, +Z or -Z, picks which way the profile is swept.
    gp_Dir axis;
};

class RoundTripRevolution : public ::testing::TestWithParam<RevolutionCase>
{
};

// Pappus: a profile in the half-plane x >= 0 turned a full turn about Z sweeps the area times
// the path of its centroid. It knows nothing of how the revolution lays out its faces.
double PappusVolume(const TopoDS_Face& profile)
{
    GProp_GProps props;
    // For a face, Mass is its area and CentreOfMass its centroid. For example, a unit square
    // spanning x = 1 to 2 gives 2 pi * 1.5 * 1 = 3 pi, the same as a ring of radii 1 and 2 that is
    // 1 tall.
    BRepGProp::SurfaceProperties(profile, props, 1e-10);
    return 2.0 * M_PI * props.CentreOfMass().X() * props.Mass();
}

bool HasLeftHandedPlane(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        // DownCast gives a null handle for any face that is not on a plane, so those faces are
        // skipped.
        const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(TopoDS::Face(it.Current())));
        // Direct is false when the plane's frame is left-handed.
        if (!plane.IsNull() && !plane->Position().Direct())
            return true;
    }
    return false;
}

// A cap on a left-handed plane once came back facing into the solid: the rebuilt solid was
// invalid and far too large, and still reported as built. The ring's caps are bounded by full
// circles alone, and its bore by them and a seam, so no vertex tells the two frames apart.
TEST_P(RoundTripRevolution, CapsOnLeftHandedFramesKeepTheVolume)
{
    const TopoDS_Face profile = GetParam().profile();
    const double expected = PappusVolume(profile);
    const TopoDS_Shape revolved =
        BRepPrimAPI_MakeRevol(profile, gp_Ax1(gp_Pnt(0.0, 0.0, 0.0), GetParam().axis)).Shape();
    // These preconditions confirm the case really has a valid solid of the Pappus volume with a
    // left-handed cap. Without them, the test could pass without exercising the frame.
    ASSERT_TRUE(BRepCheck_Analyzer(revolved).IsValid());
    ASSERT_NEAR(Volume(revolved), expected, 1e-6 * expected);
    ASSERT_TRUE(HasLeftHandedPlane(revolved));

    TopoDS_Shape rebuilt;
    ASSERT_TRUE(_buildReplayShapeFromFacePayloads(FacesOf(SolidPayload(revolved)), 1e-7, rebuilt));
    // A single solid is expected here, not a compound or shell.
    EXPECT_EQ(rebuilt.ShapeType(), TopAbs_SOLID);
    EXPECT_TRUE(BRepCheck_Analyzer(rebuilt).IsValid());
    EXPECT_NEAR(Volume(rebuilt), expected, 1e-6 * expected);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RoundTripRevolution,
    ::testing::Values(RevolutionCase{"OnTheAxis", CappedProfile, gp_Dir(0.0, 0.0, 1.0)},
                      RevolutionCase{"OnTheAxisTurnedBack", CappedProfile, gp_Dir(0.0, 0.0, -1.0)},
                      RevolutionCase{"Ring", CappedRingProfile, gp_Dir(0.0, 0.0, 1.0)},
                      RevolutionCase{"RingTurnedBack", CappedRingProfile, gp_Dir(0.0, 0.0, -1.0)}),
    [](const ::testing::TestParamInfo<RevolutionCase>& info) { return std::string(info.param.name); });

TEST(RoundTripShells, FiveBoxFacesGiveAnOpenShellAndNoSewnSolid)
{
    QVariantList faces = FacesOf(SolidPayload(BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape()));
    ASSERT_EQ(faces.size(), 6);
    // Dropping one of the six faces leaves the box open.
    faces.removeLast();

    TopoDS_Shape rebuilt;
    // The build still succeeds, but it yields an open shell and no solid.
    ASSERT_TRUE(_buildReplayShapeFromFacePayloads(faces, 1e-7, rebuilt));
    EXPECT_EQ(rebuilt.ShapeType(), TopAbs_SHELL);
    EXPECT_FALSE(hasSolid(rebuilt));

    ReplaySewingContext context;
    for (const QVariant& face : faces) {
        TopoDS_Face built;
        ASSERT_TRUE(_buildTrimmedFaceFromPayload(face.toMap(), built));
        context.faces.push_back(built);
    }
    TopoDS_Shape sewn;
    // Sewing the same five faces must refuse to make a solid and must leave its output null.
    EXPECT_FALSE(sewReplayFacesIntoSolid(context, 1e-7, sewn));
    EXPECT_TRUE(sewn.IsNull());
}

// Both boxes are written by one payload index, so that their edges have ids of their own.
TEST(RoundTripShells, TwoDisjointBoxesGiveACompoundOfTwoSolids)
{
    TopoDS_Compound boxes;
    BRep_Builder builder;
    builder.MakeCompound(boxes);
    builder.Add(boxes, BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape());
    builder.Add(boxes, BRepPrimAPI_MakeBox(gp_Pnt(30.0, 0.0, 0.0), 5.0, 5.0, 5.0).Shape());
    // Each SolidPayload call writes one box of the compound, picked by the second argument, and
    // the two face lists are joined: 6 + 6 = 12.
    QVariantList faces = FacesOf(SolidPayload(boxes, 1));
    faces.append(FacesOf(SolidPayload(boxes, 2)));
    ASSERT_EQ(faces.size(), 12);

    TopoDS_Shape rebuilt;
    ASSERT_TRUE(_buildReplayShapeFromFacePayloads(faces, 1e-7, rebuilt));
    EXPECT_EQ(rebuilt.ShapeType(), TopAbs_COMPOUND);
    EXPECT_EQ(countSubShapes(rebuilt, TopAbs_SOLID), 2);
    EXPECT_TRUE(BRepCheck_Analyzer(rebuilt, Standard_True).IsValid());
    // The volumes add up: 10^3 + 5^3 = 1125.
    EXPECT_NEAR(Volume(rebuilt), 1000.0 + 125.0, 1e-6);
}

// Payloads written apart number their edges from 1 each, so the one edge cache hands the second
// box the first box's edges: its trims cannot close, its faces fall back to their parameter
// boxes and close into a solid whose faces run against their wires. That solid once came back
// as a success beside the sound one (volume 1125, as if nothing were wrong).
TEST(RoundTripShells, ASolidTheKernelRejectsIsRefused)
{
    QVariantList faces = FacesOf(SolidPayload(BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape()));
    faces.append(FacesOf(SolidPayload(BRepPrimAPI_MakeBox(gp_Pnt(30.0, 0.0, 0.0), 5.0, 5.0, 5.0).Shape())));

    DebugLines lines;
    TopoDS_Shape rebuilt;
    // The build must fail outright, not return the sound box alone.
    EXPECT_FALSE(_buildReplayShapeFromFacePayloads(faces, 1e-7, rebuilt));
    EXPECT_TRUE(rebuilt.IsNull());
    // The refusal is logged exactly once.
    EXPECT_EQ(lines.StartingWith(QStringLiteral("_buildReplayShapeFromFacePayloads: a rebuilt solid is not valid"))
                  .size(),
              1);
}

TEST(RoundTripShells, SewnBoxFacesBecomeAnOutwardSolid)
{
    const QVariantList faces = FacesOf(SolidPayload(BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape()));
    ReplaySewingContext context;
    QVariantMap result;
    // The sewing writes its edge counts into this map.
    context.result = &result;
    context.strictValidation = true;
    for (const QVariant& face : faces) {
        TopoDS_Face built;
        ASSERT_TRUE(_buildTrimmedFaceFromPayload(face.toMap(), built));
        context.faces.push_back(built);
        // Records are pushed in step with faces, so index i of each refers to the same face.
        context.records.push_back(makeFaceReplayRecord(face.toMap(), built));
    }
    DebugLines lines;
    TopoDS_Shape solid;
    ASSERT_TRUE(sewReplayFacesIntoSolid(context, 1e-7, solid));
    EXPECT_EQ(solid.ShapeType(), TopAbs_SOLID);
    // The volume is 10 * 20 * 30 = 6000, and it is positive, which shows the solid faces outward.
    EXPECT_NEAR(Volume(solid), 6000.0, 1e-6);
    // Six box faces sewn edge to edge leave no free edge and no edge shared by more than two
    // faces.
    EXPECT_EQ(result.value(QStringLiteral("freeEdgeCount")).toInt(), 0);
    EXPECT_EQ(result.value(QStringLiteral("multipleEdgeCount")).toInt(), 0);
    EXPECT_EQ(lines.StartingWith(QStringLiteral("\"buildSolidFromReplay: sewing\" freeEdges= 0")).size(), 1);
    // shapeType 2 is TopAbs_SOLID in the TopAbs_ShapeEnum order.
    EXPECT_EQ(lines.StartingWith(QStringLiteral("\"buildSolidFromReplay: promoted\" valid= true shapeType= 2")).size(),
              1);
}

} // namespace

} // namespace test_round_trip_cpp
