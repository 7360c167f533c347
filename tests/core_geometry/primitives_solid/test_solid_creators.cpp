// Edge cases of the cylinder, sphere, cone and torus creators: naming, value ranges of the
// rebuild, kernel failures that leave the document unchanged, the torus rule check, and the
// transformations the stored parameters can or cannot hold.

#include "SolidPrimitiveTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "ShapeBuilder.h"
#include "ShapeLabelMgr.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <Standard_Failure.hxx>
#include <TDataXtd_Position.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

namespace test_solid_creators_cpp {

using namespace solid_test;

namespace {

// Covers edge cases of the cylinder, sphere, cone and torus creators one kind at a time. It checks
// the shared name counter, values out of range that the rebuild brings back into range, and kernel
// or rule refusals that must leave the document and the counter as they were. It also checks which
// transforms the stored parameters can keep. ExpectTransformKept is the common check: it moves a
// label through ShapeBuilder and compares it with the kernel-transformed solid, then rebuilds from
// the parameters and compares again, with the type code unchanged. SetReal writes one named real
// child, and ShapeCount lets a refusal be seen to add no shape label.
gp_Trsf Rotation(const gp_Ax1& axis, double degrees)
{
    gp_Trsf t;
    // gp_Trsf wants radians, so 90 degrees becomes pi/2.
    t.SetRotation(axis, degrees * kPi / 180.0);
    return t;
}

gp_Trsf MirrorPlane(const gp_Ax2& plane)
{
    gp_Trsf t;
    t.SetMirror(plane);
    return t;
}

TopoDS_Shape Transformed(const TopoDS_Shape& shape, const gp_Trsf& trsf)
{
    return BRepBuilderAPI_Transform(shape, trsf, Standard_True).Shape();
}

void SetReal(const TDF_Label& label, const std::string& name, double value)
{
    // Writes the child's real value only; the solid changes when a rebuild is called.
    TDataStd_Real::Set(ChildNamed(label, name), value);
}

std::size_t ShapeCount()
{
    // Counts the shape labels through ShapeLabelMgr, so a test can see whether a refused creation
    // added one.
    return ShapeLabelMgr::GetInstance()->GetAllShapeLabes().size();
}

// Applies a transformation through the shape builder and checks that the shape on the label
// is the transformed solid, before and after a rebuild from the parameters.
void ExpectTransformKept(TDF_Label label, const gp_Trsf& trsf, int typeCode)
{
    const TopoDS_Shape expected = Transformed(ShapeOf(label), trsf);
    ASSERT_TRUE(ShapeBuilder::PerformMove(label, trsf));
    ExpectSameSolid(ShapeOf(label), expected);
    // The code must not change, so a transform the parameters cannot hold fails here; other tests
    // show such a transform turns a label into code 17.
    EXPECT_EQ(TypeCodeOf(label), typeCode);
    EXPECT_TRUE(ShapeBuilder::RebuildShape(label));
    ExpectSameSolid(ShapeOf(label), expected);
}

using CylinderCreator = DocFixture;
using SphereCreator = DocFixture;
using ConeCreator = DocFixture;
using TorusCreator = DocFixture;

} // namespace

TEST_F(CylinderCreator, NamesFollowTheSharedCounter)
{
    BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 1, 1);
    // The box made first already took counter value 0, so the cylinder is named Cylinder1: boxes
    // and cylinders share one counter.
    const TDF_Label cylinder = CylinderShapeParaCreator().CreateCylinder(gp::Origin(), gp::DZ(), 1, 1, 360);
    EXPECT_EQ(NameOf(cylinder), "Cylinder1");
}

TEST_F(CylinderCreator, AnglesOutsideTheRangeRebuildAsFullCylinder)
{
    TDF_Label label = CylinderShapeParaCreator().CreateCylinder(gp::Origin(), gp::DZ(), 2, 3, 90);
    // Zero, a negative angle and one above 360 each lie outside the sweep range, and each must
    // rebuild the whole cylinder: pi * 2^2 * 3 = 12 * pi, about 37.7.
    for (double angle : {0.0, -30.0, 400.0}) {
        SetReal(label, "Angle", angle);
        EXPECT_TRUE(CylinderShapeParaCreator().RebuildShape(label));
        EXPECT_NEAR(VolumeOf(ShapeOf(label)), kPi * 4 * 3, 1e-6) << angle;
    }
}

TEST_F(CylinderCreator, ZeroRadiusIsStoredAndRebuildsAsTinyCylinder)
{
    TDF_Label label = CylinderShapeParaCreator().CreateCylinder(gp::Origin(), gp::DZ(), 2, 3, 360);
    // SetShapeParameter stores the values as given, zero included; only the rebuild changes the
    // radius.
    CylinderShapeParaCreator().SetShapeParameter(label, gp::Origin(), gp::DZ(), 0.0, 3.0, 360.0);
    EXPECT_EQ(RealOf(label, "Bottom Radius"), 0.0);
    EXPECT_TRUE(CylinderShapeParaCreator().RebuildShape(label));
    // The rebuilt solid reaches to about x = 1e-6, so a zero radius is built as one of about 1e-6.
    EXPECT_NEAR(BoxOf(ShapeOf(label)).xmax, 1e-6, 1e-7);
}

TEST_F(CylinderCreator, KernelRefusalLeavesDocumentAndCounterUnchanged)
{
    const std::size_t before = ShapeCount();
    // A negative radius makes the kernel throw Standard_Failure out of CreateCylinder.
    EXPECT_THROW(CylinderShapeParaCreator().CreateCylinder(gp::Origin(), gp::DZ(), -1, 3, 360), Standard_Failure);
    EXPECT_EQ(ShapeCount(), before);
    // Cylinder0 shows the failed call did not use up counter value 0.
    EXPECT_EQ(NameOf(CylinderShapeParaCreator().CreateCylinder(gp::Origin(), gp::DZ(), 1, 3, 360)), "Cylinder0");
}

TEST_F(CylinderCreator, PartialCylinderTurnedAboutItsAxisRebuildsTurned)
{
    TDF_Label label = CylinderShapeParaCreator().CreateCylinder(gp_Pnt(1, 2, 0), gp::DZ(), 5, 10, 90);
    // First a quarter turn about the cylinder's own axis through (1,2,0), then 50 degrees about
    // the slanted (1,1,1) direction; both must keep the 90 degree part cylinder as code 11.
    ExpectTransformKept(label, Rotation(gp_Ax1(gp_Pnt(1, 2, 0), gp::DZ()), 90), 11);
    ExpectTransformKept(label, Rotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 1)), 50), 11);
}

TEST_F(CylinderCreator, MirroredPartialCylinderRebuildsMirrored)
{
    TDF_Label label = CylinderShapeParaCreator().CreateCylinder(gp_Pnt(1, 2, 0), gp::DZ(), 5, 10, 60);
    // A mirror in a plane through (3,0,0) whose normal is no coordinate axis; it reverses the
    // orientation of the 60 degree sweep.
    ExpectTransformKept(label, MirrorPlane(gp_Ax2(gp_Pnt(3, 0, 0), gp_Dir(1, 0.3, 0))), 11);
    // A half turn about a line is kept as a negative scale: no mirror, the sweep keeps its sense.
    gp_Trsf halfTurn;
    halfTurn.SetMirror(gp_Ax1(gp_Pnt(0, 0, 1), gp::DY()));
    ExpectTransformKept(label, halfTurn, 11);
}

TEST_F(CylinderCreator, CloneIsANewRegisteredCylinderInTheTransformedPlace)
{
    TDF_Label label = CylinderShapeParaCreator().CreateCylinder(gp_Pnt(1, 2, 0), gp::DZ(), 5, 10, 120);
    // A 30 degree turn about the X axis tilts the cylinder's axis off Z, yet the clone must still
    // be a code 11 cylinder.
    const gp_Trsf trsf = Rotation(gp_Ax1(gp::Origin(), gp::DX()), 30);
    TDF_Label copy = ShapeBuilder::PerformClone(label, trsf);
    ASSERT_FALSE(copy.IsNull());
    // The source took Cylinder0, so the clone built by the creator gets Cylinder1.
    EXPECT_EQ(NameOf(copy), "Cylinder1");
    EXPECT_EQ(TypeCodeOf(copy), 11);
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(copy)));
    ExpectSameSolid(ShapeOf(copy), Transformed(ShapeOf(label), trsf));
}

TEST_F(SphereCreator, StoredAnglesOutsideTheRangeAreClampedOnlyForTheSolid)
{
    TDF_Label label = SphereShapeParaCreator().CreateSphere(gp::Origin(), 10, -90, 90, 360);
    // Angle1 -120 and Angle2 120 lie beyond the -90 to 90 latitude range.
    SetReal(label, "Angle1", -120);
    SetReal(label, "Angle2", 120);
    EXPECT_TRUE(SphereShapeParaCreator().RebuildShape(label));
    // They rebuild as the full sphere, 4/3 * pi * 1000, about 4188.8, while the stored values stay
    // as written.
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), 4.0 / 3.0 * kPi * 1000, 1e-3);
    EXPECT_EQ(RealOf(label, "Angle1"), -120);
    EXPECT_EQ(RealOf(label, "Angle2"), 120);

    // With the same out-of-range latitudes, Angle3 at 180 halves the sweep: 2/3 * pi * 1000, about
    // 2094.4.
    SetReal(label, "Angle3", 180);
    EXPECT_TRUE(SphereShapeParaCreator().RebuildShape(label));
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), 2.0 / 3.0 * kPi * 1000, 1e-3);
}

TEST_F(SphereCreator, MoveOfASphereWithStoredAnglesOutOfRangeStillMoves)
{
    TDF_Label label = SphereShapeParaCreator().CreateSphere(gp::Origin(), 10, -90, 90, 360);
    SetReal(label, "Angle1", -120);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(5, 0, 0));
    // The move must succeed and survive the rebuild even while Angle1 holds -120.
    ExpectTransformKept(label, move, 12);
}

TEST_F(SphereCreator, BandKeepsItsParametersUnderVerticalTurnsAndUpsideDownMirror)
{
    TDF_Label label = SphereShapeParaCreator().CreateSphere(gp_Pnt(1, 1, 1), 10, -30, 60, 360);
    // A 37 degree turn about a vertical line must keep the -30 to 60 band as code 12.
    ExpectTransformKept(label, Rotation(gp_Ax1(gp_Pnt(4, 0, 0), gp::DZ()), 37), 12);
    ExpectTransformKept(label, MirrorPlane(gp_Ax2(gp_Pnt(0, 0, 2), gp::DZ())), 12);
    // The mirror in the plane z = 2 turns the band upside down, so -30 to 60 is stored as -60 to
    // 30.
    EXPECT_EQ(RealOf(label, "Angle1"), -60);
    EXPECT_EQ(RealOf(label, "Angle2"), 30);
}

TEST_F(SphereCreator, SectorTurnedAboutAVerticalAxisBecomesAPlainShape)
{
    TDF_Label label = SphereShapeParaCreator().CreateSphere(gp::Origin(), 10, -90, 90, 90);
    const gp_Trsf turn = Rotation(gp::OZ(), 45);
    const TopoDS_Shape expected = Transformed(ShapeOf(label), turn);
    ASSERT_TRUE(ShapeBuilder::PerformMove(label, turn));
    // Unlike the full band, the turned 90 degree sector is not kept in parameters: the label
    // becomes code 17 and leaves the registry, yet it still holds the turned solid.
    EXPECT_EQ(TypeCodeOf(label), 17);
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
    ExpectSameSolid(ShapeOf(label), expected);
}

TEST_F(ConeCreator, RegistersOnlyInParametricMode)
{
    // With parametric mode off, the cone is still created but not registered.
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label off = ConeShapeParaCreator().CreateCone(gp::Origin(), gp::DZ(), 5.0, 2.0, 10.0, 360.0);
    ASSERT_FALSE(off.IsNull());
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(off)));
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    const TDF_Label on = ConeShapeParaCreator().CreateCone(gp::Origin(), gp::DZ(), 5.0, 2.0, 10.0, 360.0);
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(on)));
    // The cone made while the mode was off still took Cone0, so the counter runs in either mode.
    EXPECT_EQ(NameOf(on), "Cone1");
}

TEST_F(ConeCreator, RadiiAndHeightAreBroughtIntoRangeByTheRebuild)
{
    TDF_Label label = ConeShapeParaCreator().CreateCone(gp::Origin(), gp::DZ(), 5.0, 2.0, 10.0, 360.0);
    // A negative bottom radius with a top radius of 3 rebuilds as a cone with one radius 3 and the
    // other 0: pi * 10 / 3 * 9, about 94.25.
    SetReal(label, "Bottom Radius", -2);
    SetReal(label, "Top Radius", 3);
    EXPECT_TRUE(ConeShapeParaCreator().RebuildShape(label));
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), kPi * 10 / 3 * 9, 1e-6);

    SetReal(label, "Bottom Radius", 0);
    SetReal(label, "Top Radius", 0);
    // With all three at zero, the rebuilt solid still reaches about z = 1e-6, so a zero height is
    // built as about 1e-6.
    SetReal(label, "Height", 0);
    EXPECT_TRUE(ConeShapeParaCreator().RebuildShape(label));
    EXPECT_NEAR(BoxOf(ShapeOf(label)).zmax, 1e-6, 1e-7);

    SetReal(label, "Bottom Radius", 5);
    SetReal(label, "Height", 10);
    // With radii 5 and 0 and height 10, each out-of-range angle rebuilds the full cone: pi * 10 /
    // 3 * 25, about 261.8.
    for (double angle : {0.0, -90.0, 720.0}) {
        SetReal(label, "Angle", angle);
        EXPECT_TRUE(ConeShapeParaCreator().RebuildShape(label));
        EXPECT_NEAR(VolumeOf(ShapeOf(label)), kPi * 10 / 3 * 25, 1e-6) << angle;
    }
}

TEST_F(ConeCreator, TurnAboutXCarriesTheNormal)
{
    TDF_Label label = ConeShapeParaCreator().CreateCone(gp_Pnt(0, 0, 1), gp::DZ(), 5.0, 2.0, 10.0, 180.0);
    // A 90 degree turn about the X axis must be kept as code 13, so the stored Normal has to turn
    // as well.
    ExpectTransformKept(label, Rotation(gp::OX(), 90), 13);
    gp_Pnt normal;
    Handle(TDataXtd_Position) position;
    ASSERT_TRUE(ChildNamed(label, "Normal").FindAttribute(TDataXtd_Position::GetID(), position));
    // The Normal child stores the direction as a TDataXtd_Position point; Z turned 90 degrees
    // about X gives (0,-1,0).
    EXPECT_LT(position->GetPosition().Distance(gp_Pnt(0, -1, 0)), 1e-9);
}

TEST_F(TorusCreator, RuleCheckReportsTheFirstFailingRule)
{
    struct Row
    {
        // The ValidateParameters arguments in order: major radius, minor radius, Angle1, Angle2,
        // Angle3.
        double values[5];
        const char* message; // nullptr: the rules hold
    };
    // The third row breaks several rules yet reports the sign of the major radius, so that check
    // comes before the others it breaks.
    const Row rows[] = {
        {{20, 5, -180, 180, 360}, nullptr},
        {{5, 5, 0, 0, 360}, "Torus major radius must be greater than minor radius."},
        {{-1, -2, 10, 200, 0}, "Torus major radius must be positive."},
        {{5, 0, 0, 0, 360}, "Torus minor radius must be positive."},
        {{20, 5, 0, 0, 360}, nullptr},
        {{20, 5, 0, 0, 0}, "Torus angle3 must be within (0, 360]."},
        {{20, 5, -180.5, 0, 360}, "Torus angle1 must be within [-180, 0]."},
        {{20, 5, 0, 180.5, 360}, "Torus angle2 must be within [0, 180]."},
    };
    for (const Row& row : rows) {
        // The sentinel shows that a passing check leaves the error text untouched.
        std::string error = "unchanged";
        const bool ok = TorousShapeParaCreator::ValidateParameters(row.values[0], row.values[1], row.values[2],
                                                                   row.values[3], row.values[4], &error);
        EXPECT_EQ(ok, row.message == nullptr);
        EXPECT_EQ(error, row.message ? row.message : "unchanged");
        // Passing nullptr for the error text must give the same answer.
        EXPECT_EQ(TorousShapeParaCreator::ValidateParameters(row.values[0], row.values[1], row.values[2],
                                                             row.values[3], row.values[4], nullptr),
                  ok);
    }
}

TEST_F(TorusCreator, RefusedTorusWritesNothingAndKeepsTheCounter)
{
    const std::size_t before = ShapeCount();
    // Equal radii break the rule, so CreateTorous returns a null label instead of throwing, and no
    // shape label is added.
    EXPECT_TRUE(TorousShapeParaCreator().CreateTorous(gp::Origin(), 5.0, 5.0, 0.0, 0.0, 360.0).IsNull());
    EXPECT_EQ(ShapeCount(), before);
    const TDF_Label next = TorousShapeParaCreator().CreateTorous(gp::Origin(), 20.0, 5.0, -180.0, 180.0, 360.0);
    // Torus0 shows the refused call took no counter value.
    EXPECT_EQ(NameOf(next), "Torus0");
    EXPECT_EQ(TypeCodeOf(next), 14);
}

TEST_F(TorusCreator, BrokenRuleLeavesTheSolidAndIsNotTracedAsRebuilt)
{
    TDF_Label label = TorousShapeParaCreator().CreateTorous(gp::Origin(), 20.0, 5.0, -180.0, 180.0, 360.0);
    const double volume = VolumeOf(ShapeOf(label));
    // Radius is the minor radius, so 30 above the major 20 fails the recompute; the volume stays 2
    // * pi^2 * 20 * 25, about 9869.6.
    EXPECT_FALSE(SetParamAndRecompute(label, "Radius", 30));
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), volume, 1e-6);
    // A direct rebuild with the broken rule in place also reports false.
    EXPECT_FALSE(TorousShapeParaCreator().RebuildShape(label));
}

TEST_F(TorusCreator, NotRegisteredOutsideParametricMode)
{
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    // With the mode off, the torus is still created and only left unregistered.
    const TDF_Label label = TorousShapeParaCreator().CreateTorous(gp::Origin(), 20.0, 5.0, -180.0, 180.0, 360.0);
    ASSERT_FALSE(label.IsNull());
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
}

TEST_F(TorusCreator, VerticalTurnsAndFlipsKeepTheParameters)
{
    TDF_Label label = TorousShapeParaCreator().CreateTorous(gp_Pnt(1, 0, 0), 20.0, 5.0, -30.0, 120.0, 360.0);
    ExpectTransformKept(label, Rotation(gp_Ax1(gp_Pnt(2, 3, 0), gp::DZ()), 70), 14);
    // A half turn about a line parallel to X flips the torus, so -30 to 120 is stored as -120 to
    // 30.
    ExpectTransformKept(label, Rotation(gp_Ax1(gp_Pnt(0, 0, 4), gp::DX()), 180), 14);
    EXPECT_EQ(RealOf(label, "Angle1"), -120);
    EXPECT_EQ(RealOf(label, "Angle2"), 30);
}

TEST_F(TorusCreator, CloneWithATiltIsAPlainCopy)
{
    TDF_Label label = TorousShapeParaCreator().CreateTorous(gp::Origin(), 20.0, 5.0, -180.0, 180.0, 360.0);
    // The torus parameters cannot hold a 30 degree tilt about X, so the copy is a plain shape.
    const gp_Trsf tilt = Rotation(gp::OX(), 30);
    TDF_Label copy = ShapeBuilder::PerformClone(label, tilt);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(TypeCodeOf(copy), 17);
    ExpectSameSolid(ShapeOf(copy), Transformed(ShapeOf(label), tilt));
    // The source torus keeps code 14 after being cloned.
    EXPECT_EQ(TypeCodeOf(label), 14);
}

TEST_F(ConeCreator, KernelRefusalDuringTheRecomputeLeavesTheShape)
{
    TDF_Label label = ConeShapeParaCreator().CreateCone(gp::Origin(), gp::DZ(), 5.0, 2.0, 10.0, 360.0);
    const TopoDS_Shape before = ShapeOf(label);
    // Equal radii make no cone: the kernel refuses them.
    EXPECT_FALSE(SetParamAndRecompute(label, "Top Radius", 5.0));
    // The failed recompute leaves the very shape that was there before.
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
    // The refused value stays stored as 5.0, even though the solid was not rebuilt from it.
    EXPECT_EQ(RealOf(label, "Top Radius"), 5.0);
}

} // namespace test_solid_creators_cpp
