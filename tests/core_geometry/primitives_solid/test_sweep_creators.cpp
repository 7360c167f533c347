// Edge cases of the revolve, extrude and loop-extrusion creators: refusals reported through
// the core reporter before anything is written, the kept profile, the document command of
// their rebuild, and transformations that carry profile and axis along.

#include "SolidPrimitiveTestSupport.h"

#include "ExtrudeLoopParaCreator.h"
#include "ExtrudeShapeParaCreator.h"
#include "RevolveShapeParaCreator.h"
#include "ShapeBuilder.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <Standard_Failure.hxx>
#include <TDataXtd_Position.hxx>
#include <TDataXtd_Shape.hxx>
#include <TNaming_NamedShape.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

namespace test_sweep_creators_cpp {

using namespace solid_test;

namespace {

TopoDS_Face RingProfile()
{
    return PolygonFace({gp_Pnt(2, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 0, 3), gp_Pnt(2, 0, 3)});
}

TopoDS_Face FloorProfile()
{
    return PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 3, 0), gp_Pnt(0, 3, 0)});
}

std::size_t ShapeCount()
{
    return ShapeLabelMgr::GetInstance()->GetAllShapeLabes().size();
}

TopoDS_Shape Transformed(const TopoDS_Shape& shape, const gp_Trsf& trsf)
{
    return BRepBuilderAPI_Transform(shape, trsf, Standard_True).Shape();
}

gp_Pnt PositionOf(const TDF_Label& label, const std::string& name)
{
    Handle(TDataXtd_Position) position;
    if (!ChildNamed(label, name).FindAttribute(TDataXtd_Position::GetID(), position))
        return gp_Pnt(1e300, 0, 0);
    return position->GetPosition();
}

using RevolveCreator = DocFixture;
using ExtrudeCreator = DocFixture;
using LoopExtrusionCreator = DocFixture;

} // namespace

// Each refused angle must return a null label and leave exactly one "Error"/"Negative Value" pair
// in the reporter. The label check after the loop shows that neither refusal wrote a shape. The
// next valid call is still named "Revolve0", so the refusals used no name number.
TEST_F(RevolveCreator, NonPositiveAngleIsRefusedBeforeAnythingIsWritten)
{
    for (double angle : {0.0, -1.0}) {
        m_messages.clear();
        EXPECT_TRUE(RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), angle).IsNull());
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].first, "Error");
        EXPECT_EQ(m_messages[0].second, "Negative Value");
    }
    EXPECT_EQ(ShapeCount(), 0u);
    EXPECT_EQ(NameOf(RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), 1.0)), "Revolve0");
}

// The profile, base point and axis passed here are all different from the stored ones. A zero
// angle must therefore leave every stored value alone, not only the angle.
TEST_F(RevolveCreator, SetShapeParameterRefusesANonPositiveAngleAsAWhole)
{
    TDF_Label label = RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), kPi);
    EXPECT_FALSE(RevolveShapeParaCreator().SetShapeParameter(label, FloorProfile(), gp_Pnt(5, 5, 5), gp::DX(), 0.0));
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_NEAR(RealOf(label, "Angle"), kPi, 1e-12);
    EXPECT_LT(PositionOf(label, "Base Point").Distance(gp::Origin()), 1e-12);
}

// GetParameter hands back the very profile given at creation (IsSame), and a rebuild from the kept
// values must reproduce the created solid.
TEST_F(RevolveCreator, KeepsTheProfileAndRebuildsTheSameShape)
{
    const TopoDS_Face profile = RingProfile();
    TDF_Label label = RevolveShapeParaCreator().CreateRevolve(profile, gp::Origin(), gp::DZ(), kPi);
    TopoDS_Shape kept;
    gp_Pnt base;
    gp_Dir direction;
    double angle = 0;
    RevolveShapeParaCreator().GetParameter(label, kept, base, direction, angle);
    EXPECT_TRUE(kept.IsSame(profile));
    const TopoDS_Shape before = ShapeOf(label);
    EXPECT_TRUE(RevolveShapeParaCreator().RebuildShape(label));
    ExpectSameSolid(ShapeOf(label), before);
    // The kept profile is still there after the shape was replaced.
    RevolveShapeParaCreator().GetParameter(label, kept, base, direction, angle);
    EXPECT_FALSE(kept.IsNull());
}

// RingProfile spans x from 2 to 4 and z from 0 to 3. A sweep of angle a about Z has volume a/2 ·
// (4² − 2²) · 3 = 18a. The stored −π/2 must give 12·3·π/4 = 9π, the same as +π/2.
TEST_F(RevolveCreator, StoredNegativeAngleIsReadAsItsAbsoluteValue)
{
    TDF_Label label = RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), kPi);
    TDataStd_Real::Set(ChildNamed(label, "Angle"), -kPi / 2);
    EXPECT_TRUE(RevolveShapeParaCreator().RebuildShape(label));
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), 12 * 3 * kPi / 4, 1e-6);
}

// A rebuild with no open command adds exactly one undo step and leaves no command open. Inside the
// caller's command it leaves that command open, and the commit counts it as a single step. Undoing
// that step brings back the π/2 solid of 9π.
TEST_F(RevolveCreator, RebuildIsOneUndoStepOrJoinsTheCallersCommand)
{
    TDF_Label label = RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), kPi);
    TDataStd_Real::Set(ChildNamed(label, "Angle"), kPi / 2);
    const int undos = m_doc->GetAvailableUndos();
    EXPECT_TRUE(RevolveShapeParaCreator().RebuildShape(label));
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos + 1);
    EXPECT_FALSE(m_doc->HasOpenCommand());

    m_doc->NewCommand();
    TDataStd_Real::Set(ChildNamed(label, "Angle"), kPi);
    EXPECT_TRUE(RevolveShapeParaCreator().RebuildShape(label));
    EXPECT_TRUE(m_doc->HasOpenCommand());
    m_doc->CommitCommand();
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos + 2);
    m_doc->Undo();
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), 12 * 3 * kPi / 4, 1e-6);
}

// With parametric mode off the creator still writes the label, but the registry must not know its
// key.
TEST_F(RevolveCreator, NotRegisteredOutsideParametricMode)
{
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    TDF_Label label = RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), kPi);
    ASSERT_FALSE(label.IsNull());
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
}

// The mirror plane passes through (1,0,0) with normal (0.2,1,0), so it is tilted against both
// profile and axis. The rebuild after the move must equal the mirrored solid, and the label's type
// code afterwards must read 18.
TEST_F(RevolveCreator, MirrorTurnsTheSweepTheOtherWay)
{
    TDF_Label label = RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), kPi / 3);
    gp_Trsf mirror;
    mirror.SetMirror(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0.2, 1, 0)));
    const TopoDS_Shape expected = Transformed(ShapeOf(label), mirror);
    ASSERT_TRUE(ShapeBuilder::PerformMove(label, mirror));
    EXPECT_TRUE(RevolveShapeParaCreator().RebuildShape(label));
    ExpectSameSolid(ShapeOf(label), expected);
    EXPECT_EQ(TypeCodeOf(label), 18);
}

// The copy carries type code 17, not the 18 that a moved revolve keeps. Its solid must still match
// the original translated by 10 along Z.
TEST_F(RevolveCreator, CloneIsAPlainCopy)
{
    TDF_Label label = RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), kPi);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(0, 0, 10));
    TDF_Label copy = ShapeBuilder::PerformClone(label, move);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(TypeCodeOf(copy), 17);
    ExpectSameSolid(ShapeOf(copy), Transformed(ShapeOf(label), move));
}

// CreateExtrude takes the vector by reference and overwrites it with its unit direction times the
// length: (0,0,5) with length 2 becomes (0,0,2). The "Normal" position stores that scaled vector,
// not a unit one. The 2 × 3 floor extruded by 2 gives a volume of 12.
TEST_F(ExtrudeCreator, VectorBecomesUnitDirectionTimesLength)
{
    gp_Vec vector(0, 0, 5);
    TDF_Label label = ExtrudeShapeParaCreator().CreateExtrude(FloorProfile(), vector, 2.0);
    ASSERT_FALSE(label.IsNull());
    EXPECT_LT((vector - gp_Vec(0, 0, 2)).Magnitude(), 1e-12);
    EXPECT_LT(PositionOf(label, "Normal").Distance(gp_Pnt(0, 0, 2)), 1e-12);
    EXPECT_EQ(RealOf(label, "Length"), 2.0);
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), 12, 1e-9);
    EXPECT_EQ(NameOf(label), "Extrude0");
}

// Both a zero and a negative length must be refused with one message each. The caller's vector
// must keep its magnitude of 5, and no shape label may appear.
TEST_F(ExtrudeCreator, NonPositiveLengthIsRefusedAndTheVectorKept)
{
    gp_Vec vector(0, 0, 5);
    EXPECT_TRUE(ExtrudeShapeParaCreator().CreateExtrude(FloorProfile(), vector, 0.0).IsNull());
    EXPECT_TRUE(ExtrudeShapeParaCreator().CreateExtrude(FloorProfile(), vector, -3.0).IsNull());
    EXPECT_LT((vector - gp_Vec(0, 0, 5)).Magnitude(), 1e-12);
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(ShapeCount(), 0u);
}

// A zero vector with a valid length must raise Standard_Failure, and the shape count must show
// that nothing was written first.
TEST_F(ExtrudeCreator, ZeroVectorRaisesBeforeAnythingIsWritten)
{
    gp_Vec vector(0, 0, 0);
    EXPECT_THROW(ExtrudeShapeParaCreator().CreateExtrude(FloorProfile(), vector, 2.0), Standard_Failure);
    EXPECT_EQ(ShapeCount(), 0u);
}

// Halving about (1,1,1) must halve the stored length from 4 to 2. A later rebuild from the stored
// values must then equal the scaled solid.
TEST_F(ExtrudeCreator, ScaleScalesTheLengthAndSurvivesTheRebuild)
{
    gp_Vec vector(0, 0, 1);
    TDF_Label label = ExtrudeShapeParaCreator().CreateExtrude(FloorProfile(), vector, 4.0);
    gp_Trsf grow;
    grow.SetScale(gp_Pnt(1, 1, 1), 0.5);
    const TopoDS_Shape expected = Transformed(ShapeOf(label), grow);
    ASSERT_TRUE(ShapeBuilder::PerformScale(label, grow));
    EXPECT_EQ(RealOf(label, "Length"), 2.0);
    EXPECT_TRUE(ExtrudeShapeParaCreator().RebuildShape(label));
    ExpectSameSolid(ShapeOf(label), expected);
}

// A null face gives a null label and one "extrude face is NULL" message. The following valid call
// still gets "Extrude0", so the refusal used no name number.
TEST_F(LoopExtrusionCreator, NullFaceIsRefusedWithItsMessage)
{
    EXPECT_TRUE(ExtrudeLoopParaCreator().CreateExtrudeByLoop(TopoDS_Face(), gp::DZ(), 3.0).IsNull());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].second, "extrude face is NULL");
    EXPECT_EQ(ShapeCount(), 0u);
    EXPECT_EQ(NameOf(ExtrudeLoopParaCreator().CreateExtrudeByLoop(FloorProfile(), gp::DZ(), 3.0)), "Extrude0");
}

// Forgetting the NamedShape on the "Extrude" child removes the face the rebuild reads. The rebuild
// must fail with the null-face message and keep the old solid unchanged (IsSame).
TEST_F(LoopExtrusionCreator, RebuildWithoutAFaceReportsAndChangesNothing)
{
    TDF_Label label = ExtrudeLoopParaCreator().CreateExtrudeByLoop(FloorProfile(), gp::DZ(), 3.0);
    const TopoDS_Shape before = ShapeOf(label);
    ChildNamed(label, "Extrude").ForgetAttribute(TNaming_NamedShape::GetID());
    m_messages.clear();
    EXPECT_FALSE(ExtrudeLoopParaCreator().RebuildShape(label));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].second, "extrude face is NULL");
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
}

// A translation moves only the kept face: the stored direction stays (0,0,1) and the length stays
// 3. A rebuild must land on the translated solid.
TEST_F(LoopExtrusionCreator, TranslationMovesTheKeptFaceAndKeepsDirectionAndLength)
{
    TDF_Label label = ExtrudeLoopParaCreator().CreateExtrudeByLoop(FloorProfile(), gp::DZ(), 3.0);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(10, 0, 0));
    const TopoDS_Shape expected = Transformed(ShapeOf(label), move);
    ASSERT_TRUE(ShapeBuilder::PerformMove(label, move));
    EXPECT_LT(PositionOf(label, "Normal").Distance(gp_Pnt(0, 0, 1)), 1e-12);
    EXPECT_EQ(RealOf(label, "Length"), 3.0);
    EXPECT_TRUE(ExtrudeLoopParaCreator().RebuildShape(label));
    ExpectSameSolid(ShapeOf(label), expected);
}

// The clone gets type code 23 and the next name, "Extrude1", and the registry does not know it.
// Its solid must equal the original turned a quarter turn about OX.
TEST_F(LoopExtrusionCreator, CloneIsANewUnregisteredLoopExtrusion)
{
    TDF_Label label = ExtrudeLoopParaCreator().CreateExtrudeByLoop(FloorProfile(), gp::DZ(), 3.0);
    gp_Trsf turn;
    turn.SetRotation(gp::OX(), kPi / 2);
    TDF_Label copy = ShapeBuilder::PerformClone(label, turn);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(TypeCodeOf(copy), 23);
    EXPECT_EQ(NameOf(copy), "Extrude1");
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(copy)));
    ExpectSameSolid(ShapeOf(copy), Transformed(ShapeOf(label), turn));
}

// Even with the TDataXtd_Shape marker forgotten on the "ShapeToRevolve" child, the move must still
// carry the profile along. The rebuild must then match the translated solid.
TEST_F(RevolveCreator, ProfileWithoutItsMarkerIsStillReadAndWritten)
{
    TDF_Label label = RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), kPi);
    ChildNamed(label, "ShapeToRevolve").ForgetAttribute(TDataXtd_Shape::GetID());
    gp_Trsf move;
    move.SetTranslation(gp_Vec(0, 0, 4));
    const TopoDS_Shape expected = Transformed(ShapeOf(label), move);
    ASSERT_TRUE(ShapeBuilder::PerformMove(label, move));
    EXPECT_TRUE(RevolveShapeParaCreator().RebuildShape(label));
    ExpectSameSolid(ShapeOf(label), expected);
}

// Setting the angle to 0 through the registry must fail, list no rebuilt keys and keep the same
// solid. A valid π/2 afterwards must still rebuild, giving 9π.
TEST_F(RevolveCreator, ZeroAngleFromTheRegistryRebuildsNothingAndIsNotTraced)
{
    TDF_Label label = RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), kPi);
    const TopoDS_Shape before = ShapeOf(label);
    EXPECT_FALSE(SetParamAndRecompute(label, "Angle", 0.0));
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().GetLastRebuiltFeatureKeys().empty());
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
    EXPECT_TRUE(SetParamAndRecompute(label, "Angle", kPi / 2));
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), 12 * 3 * kPi / 4, 1e-6);
}

} // namespace test_sweep_creators_cpp
