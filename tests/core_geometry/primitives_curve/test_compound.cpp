// The creator of type 17: it writes only its type, rebuilds nothing, and its clone and
// transform work on the shape itself.

#include "CurvePrimitiveTestSupport.h"

#include "CompoundShapeParaCreator.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TDataStd_Name.hxx>

namespace test_compound_cpp {

using namespace curve_test;

namespace {

// Each test starts from a 1 × 2 × 3 box at the origin, added through ShapeLabelMgr as a new shape
// label. The compound creator is applied to that label afterwards.
class CompoundCreator : public DocFixture
{
protected:
    TDF_Label AddSolid()
    {
        const TopoDS_Shape solid = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, solid);
    }
};

} // namespace

// The creator adds a single "Type" child holding code 17 and no parameter children.
TEST_F(CompoundCreator, WritesOnlyTheTypeChild)
{
    TDF_Label label = AddSolid();
    CompoundShapeParaCreator().CreateShapeParameter(label);
    EXPECT_EQ(label.NbChildren(), 1);
    EXPECT_EQ(ChildNames(label), std::vector<std::string>{"Type"});
    EXPECT_EQ(TypeCodeOf(label), 17);
}

// With no parameters to read, UpdateShape leaves the very same shape and adds no children.
TEST_F(CompoundCreator, UpdateChangesNothing)
{
    TDF_Label label = AddSolid();
    CompoundShapeParaCreator creator;
    creator.CreateShapeParameter(label);
    const TopoDS_Shape before = ShapeOf(label);
    creator.UpdateShape(label);
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
    EXPECT_EQ(label.NbChildren(), 1);
}

// The clone moved by 10 along X spans x 10..11 and keeps type 17, while the source box stays at
// the origin.
TEST_F(CompoundCreator, CloneIsATransformedPlainCopy)
{
    TDF_Label label = AddSolid();
    CompoundShapeParaCreator creator;
    creator.CreateShapeParameter(label);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(10, 0, 0));
    const TDF_Label copy = creator.PerformClone(label, move);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(TypeCodeOf(copy), 17);
    ExpectBoxNear(BoxOf(ShapeOf(copy)), {10, 0, 0, 11, 2, 3});
    ExpectBoxNear(BoxOf(ShapeOf(label)), {0, 0, 0, 1, 2, 3});
}

// The translation is applied to the shape on the label itself: z 0..3 becomes 4..7.
TEST_F(CompoundCreator, TransformMovesTheShapeItself)
{
    TDF_Label label = AddSolid();
    CompoundShapeParaCreator creator;
    creator.CreateShapeParameter(label);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(0, 0, 4));
    creator.PerformTransform(label, move);
    ExpectBoxNear(BoxOf(ShapeOf(label)), {0, 0, 4, 1, 2, 7});
    EXPECT_EQ(TypeCodeOf(label), 17);
}

// AddElementProperty writes a child at tag 9. NameOf reads "Element" for it, while its
// TDataStd_Name attribute holds "Solid".
TEST_F(CompoundCreator, ElementKindIsSolid)
{
    TDF_Label label = AddSolid();
    CompoundShapeParaCreator().AddElementProperty(label);
    const TDF_Label element = label.FindChild(9, Standard_False);
    ASSERT_FALSE(element.IsNull());
    EXPECT_EQ(NameOf(element), "Element");
    Handle(TDataStd_Name) kind;
    ASSERT_TRUE(element.FindAttribute(TDataStd_Name::GetID(), kind));
    EXPECT_EQ(TCollection_AsciiString(kind->Get()), TCollection_AsciiString("Solid"));
}

} // namespace test_compound_cpp
