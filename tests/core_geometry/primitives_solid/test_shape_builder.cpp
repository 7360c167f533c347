// The shape builder: type codes to creators, the plain path for shapes without a creator,
// clone, move and scale through the creators, and the parameter-child writers.

#include "SolidPrimitiveTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "CompoundShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "LineShapeParaCreator.h"
#include "ShapeBuilder.h"
#include "ShapeLabelMgr.h"
#include "SphereShapeParaCreator.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TDataStd_Integer.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

#include <memory>

namespace test_shape_builder_cpp {

using namespace solid_test;

namespace {

using ShapeBuilderTest = DocFixture;

// Checks how ShapeBuilder picks a parameter creator from the type code stored on a label, and what
// it does with labels that have no code. An imported box, added through ShapeLabelMgr without any
// creator, stands for a plain shape. The Translation and Transformed helpers give the expected
// solid, built by the kernel alone, and ExpectSameSolid compares each moved, cloned or scaled
// label with it. Further tests drive UpdateAllShape and the UpdateParameter and RemoveParameter
// writers on the named children of a box. Names such as Box_0 or Box_1 show the state of the name
// counter within the DocFixture document.
TDF_Label AddImportedSolid()
{
    // A 1 x 2 x 3 box made by the kernel and added without a creator, so its label has no type
    // child, as the untyped-label test checks first.
    const TopoDS_Shape solid = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 2, 3).Shape();
    return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), solid);
}

gp_Trsf Translation(double x, double y, double z)
{
    gp_Trsf t;
    t.SetTranslation(gp_Vec(x, y, z));
    return t;
}

TopoDS_Shape Transformed(const TopoDS_Shape& shape, const gp_Trsf& trsf)
{
    // Builds the reference solid with the kernel's own transform and the copy flag set, apart from
    // anything ShapeBuilder does to the label.
    return BRepBuilderAPI_Transform(shape, trsf, Standard_True).Shape();
}

} // namespace

TEST_F(ShapeBuilderTest, CreatorsFollowTheTypeCode)
{
    TDF_Label cylinder = CylinderShapeParaCreator().CreateCylinder(gp::Origin(), gp::DZ(), 1, 1, 360);
    TDF_Label line = LineShapeParaCreator().CreateLine(gp::Origin(), gp_Pnt(1, 0, 0));
    // GetShapeInstance returns a new creator that the caller owns, hence the unique_ptr;
    // dynamic_cast checks its concrete class.
    std::unique_ptr<BaseShapeParaCreator> a(ShapeBuilder::GetShapeInstance(cylinder));
    std::unique_ptr<BaseShapeParaCreator> b(ShapeBuilder::GetShapeInstance(line));
    EXPECT_NE(dynamic_cast<CylinderShapeParaCreator*>(a.get()), nullptr);
    EXPECT_NE(dynamic_cast<LineShapeParaCreator*>(b.get()), nullptr);
    EXPECT_EQ(ShapeBuilder::GetShapeType(cylinder), SHAPE_TYPE_CYLINDER);

    // A code without creator is reported as stored.
    TDataStd_Integer::Set(cylinder.FindChild(1, Standard_False), 19);
    // Child 1 is the cylinder's Type child, and 19 is no enumerator the test names, so the result
    // is compared as a plain int and must come back exactly as written.
    EXPECT_EQ(static_cast<int>(ShapeBuilder::GetShapeType(cylinder)), 19);
    // When no creator exists for the stored code, the instance is nullptr rather than a fallback
    // creator.
    EXPECT_EQ(ShapeBuilder::GetShapeInstance(cylinder), nullptr);
}

TEST_F(ShapeBuilderTest, LabelWithoutTypeHasNoCreatorAndGetsAnEmptyTypeChild)
{
    TDF_Label label = AddImportedSolid();
    // Precondition: the imported solid starts with no child 1 at all.
    ASSERT_TRUE(label.FindChild(1, Standard_False).IsNull());
    EXPECT_EQ(ShapeBuilder::GetShapeType(label), SHAPE_TYPE_NONE);
    EXPECT_EQ(ShapeBuilder::GetShapeInstance(label), nullptr);
    // The queries above leave an empty child 1 behind, so reading the type of an untyped label
    // changes the label tree.
    EXPECT_FALSE(label.FindChild(1, Standard_False).IsNull());

    // A child 1 named otherwise gives no type either.
    TDataStd_AsciiString::Set(label.FindChild(1), TCollection_AsciiString("Kind"));
    TDataStd_Integer::Set(label.FindChild(1), 10);
    // Here child 1 is named Kind, so its integer 10 (the box code, see the box clone test) is
    // ignored; the code is read only from a child named Type.
    EXPECT_EQ(ShapeBuilder::GetShapeType(label), SHAPE_TYPE_NONE);
}

TEST_F(ShapeBuilderTest, MovingAnImportedSolidMakesItACompoundShape)
{
    TDF_Label label = AddImportedSolid();
    // The expected solid is taken before the move: the imported box shifted 5 along X.
    const TopoDS_Shape expected = Transformed(ShapeOf(label), Translation(5, 0, 0));
    EXPECT_TRUE(ShapeBuilder::PerformMove(label, Translation(5, 0, 0)));
    ExpectSameSolid(ShapeOf(label), expected);
    // After the move the label carries code 17, and the next lines show that this code maps to
    // CompoundShapeParaCreator.
    EXPECT_EQ(TypeCodeOf(label), 17);
    std::unique_ptr<BaseShapeParaCreator> creator(ShapeBuilder::GetShapeInstance(label));
    EXPECT_NE(dynamic_cast<CompoundShapeParaCreator*>(creator.get()), nullptr);
    // A second move now goes through that compound creator and must add to the first, ending 5
    // along X and 5 along Y.
    EXPECT_TRUE(ShapeBuilder::PerformMove(label, Translation(0, 5, 0)));
    ExpectSameSolid(ShapeOf(label), Transformed(expected, Translation(0, 5, 0)));
}

TEST_F(ShapeBuilderTest, CloningAnImportedSolidGivesAPlainCopy)
{
    TDF_Label label = AddImportedSolid();
    const TopoDS_Shape source = ShapeOf(label);
    TDF_Label copy = ShapeBuilder::PerformClone(label, Translation(0, 0, 4));
    ASSERT_FALSE(copy.IsNull());
    EXPECT_NE(EntryOf(copy), EntryOf(label));
    EXPECT_EQ(TypeCodeOf(copy), 17);
    // A clone of a plain shape gets an empty name, unlike the numbered names of creator-made
    // copies.
    EXPECT_EQ(NameOf(copy), "");
    // Eight is only the attribute children, Type through Display Mode; a plain copy gets no
    // parameter children.
    EXPECT_EQ(ChildNames(copy).size(), 8u);
    ExpectSameSolid(ShapeOf(copy), Transformed(source, Translation(0, 0, 4)));
    // IsSame shows the source label still holds the very shape it had before the clone.
    EXPECT_TRUE(ShapeOf(label).IsSame(source));
}

TEST_F(ShapeBuilderTest, CloningABoxGivesANewRegisteredBox)
{
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 2, 3);
    TDF_Label copy = ShapeBuilder::PerformClone(box, Translation(3, 0, 0));
    ASSERT_FALSE(copy.IsNull());
    // The original box took Box_0, so the clone was made by the box creator with the counter moved
    // on to 1.
    EXPECT_EQ(NameOf(copy), "Box_1");
    EXPECT_EQ(TypeCodeOf(copy), 10);
    // Unlike a plain copy, the clone is registered for parametric recompute under its key.
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(copy)));
}

TEST_F(ShapeBuilderTest, ScaledBoxAndCylinderSurviveTheirRebuild)
{
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp_Pnt(1, 1, 1), gp::DZ(), 1, 2, 3);
    TDF_Label cylinder = CylinderShapeParaCreator().CreateCylinder(gp_Pnt(5, 0, 0), gp::DZ(), 1, 2, 360);
    gp_Trsf grow;
    // Scaling by 3 about the origin moves the box corner from (1,1,1) to (3,3,3) with sides 3, 6
    // and 9, and the cylinder's base from (5,0,0) to (15,0,0) with radius 3 and height 6.
    grow.SetScale(gp::Origin(), 3.0);
    for (TDF_Label label : {box, cylinder}) {
        const TopoDS_Shape expected = Transformed(ShapeOf(label), grow);
        EXPECT_TRUE(ShapeBuilder::PerformScale(label, grow));
        ExpectSameSolid(ShapeOf(label), expected);
        // The rebuild recreates the solid from the stored parameters, so a second match proves the
        // scale was written into them and not only into the shape.
        EXPECT_TRUE(ShapeBuilder::RebuildShape(label));
        ExpectSameSolid(ShapeOf(label), expected);
    }
}

TEST_F(ShapeBuilderTest, UpdateAllShapeRebuildsEveryPrimitive)
{
    TDF_Label sphere = SphereShapeParaCreator().CreateSphere(gp::Origin(), 10, -90, 90, 360);
    TDF_Label cylinder = CylinderShapeParaCreator().CreateCylinder(gp::Origin(), gp::DZ(), 1, 2, 360);
    // An imported solid sits in the document as well; the update must still rebuild the primitives
    // around it.
    AddImportedSolid();
    TDataStd_Real::Set(ChildNamed(sphere, "Radius"), 5);
    TDataStd_Real::Set(ChildNamed(cylinder, "Height"), 4);
    // Radius 5 gives 4/3 * pi * 125, about 523.6; the cylinder of radius 1 and height 4 gives 4 *
    // pi, about 12.57.
    ShapeBuilder::UpdateAllShape();
    EXPECT_NEAR(VolumeOf(ShapeOf(sphere)), 4.0 / 3.0 * kPi * 125, 1e-6);
    EXPECT_NEAR(VolumeOf(ShapeOf(cylinder)), kPi * 4, 1e-6);
}

TEST_F(ShapeBuilderTest, UpdateParameterWritesOrForgetsTheNamedChildren)
{
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 2, 3);
    ShapeBuilder::UpdateParameter(box, "Width", 7.0, true);
    // A double passed with true writes the real value of the child named Width.
    EXPECT_EQ(RealOf(box, "Width"), 7.0);
    // A child of another kind is left alone.
    ShapeBuilder::UpdateParameter(box, "Width", 9, true);
    EXPECT_EQ(RealOf(box, "Width"), 7.0);

    // With false, the named child is dropped instead of written.
    ShapeBuilder::UpdateParameter(box, "Length", 0.0, false);
    EXPECT_TRUE(ChildNamed(box, "Length").IsNull());
    // Thirteen is the eight attribute children plus the box's parameter children that remain once
    // Length is gone.
    EXPECT_EQ(ChildNames(box).size(), 13u);

    // Writing false to Visibility also hides the shape as ShapeLabelMgr reports it.
    ShapeBuilder::UpdateParameter(box, "Visibility", false, true);
    EXPECT_FALSE(ShapeLabelMgr::GetInstance()->GetShapeVisibilty(ShapeOf(box)));

    // A string passed with false does not touch Height; the test expects it to become the label's
    // name.
    ShapeBuilder::UpdateParameter(box, "Height", std::string("Tall"), false);
    EXPECT_EQ(NameOf(box), "Tall");
}

TEST_F(ShapeBuilderTest, ExpressionLinksAreAddedAndRemoved)
{
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 2, 3);
    TDF_Label height = ChildNamed(box, "Height");
    std::string number = "12.5";
    // With true, the string is added under Height as a link child named by the expression, and the
    // parameter's value then comes from that link.
    ShapeBuilder::RemoveParameter(box, "Height", number, true);
    ASSERT_EQ(height.NbChildren(), 1);
    // Exactly one link child, named by the expression text.
    EXPECT_EQ(NameOf(height.FindChild(1, Standard_False)), "12.5");
    EXPECT_DOUBLE_EQ(BaseShapeParaCreator().GetDoubleParaValue(height), 12.5);

    // A second call removes the link again; the own value decides once more.
    ShapeBuilder::RemoveParameter(box, "Height", number, true);
    // 3.0 is the box's own Height from CreateBox, read again once the link is gone.
    EXPECT_DOUBLE_EQ(BaseShapeParaCreator().GetDoubleParaValue(height), 3.0);

    // UpdateParameter with a string and true adds the same kind of link child, here named 4 under
    // Width.
    ShapeBuilder::UpdateParameter(box, "Width", std::string("4"), true);
    EXPECT_EQ(NameOf(ChildNamed(box, "Width").FindChild(1, Standard_False)), "4");
}

TEST_F(ShapeBuilderTest, RemovingAParameterKeepsTheShapeAndItsOtherChildren)
{
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 2, 3);
    std::string unused;
    // With false, the Width child itself is deleted; the checks below show the rest of the label
    // stays.
    ShapeBuilder::RemoveParameter(box, "Width", unused, false);
    EXPECT_TRUE(ChildNamed(box, "Width").IsNull());
    EXPECT_FALSE(ShapeOf(box).IsNull());
    EXPECT_EQ(NameOf(box), "Box_0");
    EXPECT_EQ(TypeCodeOf(box), 10);
    EXPECT_FALSE(ChildNamed(box, "Length").IsNull());
}

TEST_F(ShapeBuilderTest, BoxesFollowMovesTurnsMirrorsAndMirroredCopies)
{
    // A box with its corner at (1,1,0); each pass starts from its current shape, so the four
    // transforms pile up on the same box.
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp_Pnt(1, 1, 0), gp::DZ(), 1, 2, 3);
    gp_Trsf turn;
    // A turn of 0.7 radians about a slanted line through (0,2,0), so the rotation is about no
    // coordinate axis.
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 2, 0), gp_Dir(1, 1, 0)), 0.7);
    gp_Trsf mirror;
    mirror.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp::DY()));
    gp_Trsf pointMirror;
    // Point symmetry about (2,2,2), which maps (x,y,z) to (4-x, 4-y, 4-z).
    pointMirror.SetMirror(gp_Pnt(2, 2, 2));
    for (const gp_Trsf& trsf : {Translation(1, 2, 3), turn, mirror, pointMirror}) {
        const TopoDS_Shape source = ShapeOf(box);
        // The clone comes before the move, so both start from the same source shape and use the
        // same transform.
        TDF_Label copy = ShapeBuilder::PerformClone(box, trsf);
        ASSERT_FALSE(copy.IsNull());
        ExpectSameSolid(ShapeOf(copy), Transformed(source, trsf));

        ASSERT_TRUE(ShapeBuilder::PerformMove(box, trsf));
        ExpectSameSolid(ShapeOf(box), Transformed(source, trsf));
        // Each move, mirrors included, must survive a rebuild from the parameters, so the stored
        // parameters hold all four transforms.
        EXPECT_TRUE(ShapeBuilder::RebuildShape(box));
        ExpectSameSolid(ShapeOf(box), Transformed(source, trsf));
    }
}

} // namespace test_shape_builder_cpp
