/*
 * Tests the per-shape attributes that ShapeLabelMgr reads and writes on numbered children of a
 * shape's label: colour, transparency, visibility, enabled flag, display mode, material, name,
 * primitive type and element id. The helper AddPrimitiveLike adds a box and then runs
 * BaseShapeParaCreator::AddCommonAttribute, so the named attribute children exist. AddBare adds a
 * box without them, which lets tests check defaults and the cases where a setter has nothing to
 * update. Boxes that were never added serve to check the answer for a shape with no label.
 */
#include "ShapeDocTestSupport.h"

#include "BaseShapeParaCreator.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Name.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>

#include <gtest/gtest.h>

namespace test_shape_attributes_cpp {

using namespace shape_doc_test;

namespace {

ShapeLabelMgr* Mgr()
{
    return ShapeLabelMgr::GetInstance();
}

// A shape in the current document with the common attribute children of a fresh primitive.
TopoDS_Shape AddPrimitiveLike(TDF_Label* labelOut = nullptr)
{
    const TopoDS_Shape shape = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    TDF_Label label = Mgr()->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shape);
    // Writes the attribute children a new primitive gets, so that the setters below find named
    // children to update.
    BaseShapeParaCreator().AddCommonAttribute(label);
    if (labelOut)
        *labelOut = label;
    return shape;
}

TopoDS_Shape AddBare(TDF_Label* labelOut = nullptr)
{
    const TopoDS_Shape shape = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    TDF_Label label = Mgr()->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shape);
    if (labelOut)
        *labelOut = label;
    return shape;
}

} // namespace

// One row of the colour test: the RGB passed in, and the values expected both in the in-out
// arguments and when read back.
struct ColorCase
{
    double in[3];
    double out[3];
};

class LabelAttributeColor : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(LabelAttributeColor, NormalisedStoredAndReturned)
{
    NewCurrentDocument();
    const TopoDS_Shape shape = AddPrimitiveLike();
    const ColorCase c = GetParam();
    double r = c.in[0], g = c.in[1], b = c.in[2];
    // SetShapeColor adjusts its arguments in place, and the adjusted values are what GetShapeColor
    // returns afterwards.
    Mgr()->SetShapeColor(shape, r, g, b);
    EXPECT_DOUBLE_EQ(r, c.out[0]);
    EXPECT_DOUBLE_EQ(g, c.out[1]);
    EXPECT_DOUBLE_EQ(b, c.out[2]);
    double sr = -1, sg = -1, sb = -1;
    ASSERT_TRUE(Mgr()->GetShapeColor(shape, sr, sg, sb));
    EXPECT_DOUBLE_EQ(sr, c.out[0]);
    EXPECT_DOUBLE_EQ(sg, c.out[1]);
    EXPECT_DOUBLE_EQ(sb, c.out[2]);
}

// The rows are: components clamped into 0 to 1; a colour the setter replaces with (1.0, 0.85,
// 0.0); a nearby colour with blue 0.16 that is left as it is; and an ordinary colour passed
// straight through.
INSTANTIATE_TEST_SUITE_P(Cases, LabelAttributeColor,
                         ::testing::Values(ColorCase{{1.2, -0.5, 0.3}, {1.0, 0.0, 0.3}},
                                           ColorCase{{0.97, 0.96, 0.1}, {1.0, 0.85, 0.0}},
                                           ColorCase{{0.97, 0.96, 0.16}, {0.97, 0.96, 0.16}},
                                           ColorCase{{0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}}));

TEST(LabelAttributes, ColorOfShapeWithoutLabelOrChild)
{
    NewCurrentDocument();
    double r = -1, g = -1, b = -1;
    // A shape with no label gives false and leaves the outputs untouched.
    EXPECT_FALSE(Mgr()->GetShapeColor(BRepPrimAPI_MakeBox(5, 5, 5).Shape(), r, g, b));
    EXPECT_EQ(r, -1);
    const TopoDS_Shape bare = AddBare();
    // A label without a colour child still reports true, with the default (0.7, 0.2, 0.8).
    ASSERT_TRUE(Mgr()->GetShapeColor(bare, r, g, b));
    EXPECT_DOUBLE_EQ(r, 0.7);
    EXPECT_DOUBLE_EQ(g, 0.2);
    EXPECT_DOUBLE_EQ(b, 0.8);
    // Writing a colour on a label without the child names it.
    TDF_Label label = Mgr()->GetShapeLabel(bare);
    double nr = 0.5, ng = 0.5, nb = 0.5;
    Mgr()->SetShapeColor(bare, nr, ng, nb);
    // The setter creates child 4 and names it "Color".
    EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(label.FindChild(4)), "Color");
}

// The missing value is stored inside an open transaction only; read outside one it is the same
// 1.0, and the document is left as it was (no write that no undo step owns).
TEST(LabelAttributes, TransparencyWrittenWhenMissing)
{
    const Handle(TDocStd_Document) doc = NewCurrentDocument();
    TDF_Label label;
    doc->OpenCommand();
    const TopoDS_Shape shape = AddBare(&label);
    doc->CommitCommand();
    const int undos = doc->GetAvailableUndos();
    // Outside an open transaction the read gives 1.0 without writing, so child 3 gets no Real and
    // the undo count stays the same.
    EXPECT_EQ(Mgr()->GetShapeTransparent(shape), 1.0);
    Handle(TDataStd_Real) real;
    const TDF_Label unwritten = label.FindChild(3, Standard_False);
    EXPECT_TRUE(unwritten.IsNull() || !unwritten.FindAttribute(TDataStd_Real::GetID(), real));

    doc->OpenCommand();
    // Inside a transaction the same read stores 1.0 on child 3 under the name "Transparent", and
    // the commit adds one undo step.
    EXPECT_EQ(Mgr()->GetShapeTransparent(shape), 1.0);
    doc->CommitCommand();
    ASSERT_TRUE(label.FindChild(3).FindAttribute(TDataStd_Real::GetID(), real));
    EXPECT_EQ(real->Get(), 1.0);
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(label.FindChild(3)), "Transparent");
    Mgr()->SetShapeTransparent(shape, 0.25);
    EXPECT_EQ(Mgr()->GetShapeTransparent(shape), 0.25);
    // A shape with no label also reads 1.0.
    EXPECT_EQ(Mgr()->GetShapeTransparent(BRepPrimAPI_MakeBox(5, 5, 5).Shape()), 1.0);
}

TEST(LabelAttributes, VisibilityAndEnabledFlags)
{
    NewCurrentDocument();
    const TopoDS_Shape outside = BRepPrimAPI_MakeBox(5, 5, 5).Shape();
    // With no label, visibility reads false while the enabled flag reads true.
    EXPECT_FALSE(Mgr()->GetShapeVisibilty(outside));
    EXPECT_TRUE(Mgr()->GetIsShapeEnabled(outside));

    TDF_Label label;
    const TopoDS_Shape bare = AddBare(&label);
    // A bare label defaults to visible and enabled.
    EXPECT_TRUE(Mgr()->GetShapeVisibilty(bare));
    EXPECT_TRUE(Mgr()->GetIsShapeEnabled(bare));
    Mgr()->SetShapeVisibilty(bare, false);
    Mgr()->SetIsShapeEnabled(bare, false);
    EXPECT_FALSE(Mgr()->GetShapeVisibilty(bare));
    EXPECT_FALSE(Mgr()->GetIsShapeEnabled(bare));
    // The setters create children 2 and 6 under these names.
    EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(label.FindChild(2)), "Visibility");
    EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(label.FindChild(6)), "Enabled");
    // Setting the flag again replaces the list entry instead of appending, leaving one entry.
    Mgr()->SetShapeVisibilty(bare, true);
    Handle(TDataStd_BooleanList) list;
    ASSERT_TRUE(label.FindChild(2).FindAttribute(TDataStd_BooleanList::GetID(), list));
    EXPECT_EQ(list->Extent(), 1);
    EXPECT_TRUE(Mgr()->GetShapeVisibilty(bare));
}

TEST(LabelAttributes, DisplayMode)
{
    NewCurrentDocument();
    TDF_Label label;
    const TopoDS_Shape shape = AddPrimitiveLike(&label);
    // The default mode is "surface", with the wireframe flag off.
    EXPECT_EQ(Mgr()->GetShapeDisplayMode(shape), "surface");
    EXPECT_FALSE(Mgr()->GetShapeIsWireFrameMode(shape));

    Mgr()->SetShapeDisplayMode(shape, "WireFrame");
    // The mode comes back lowercased, and setting "WireFrame" makes the wireframe flag read true.
    EXPECT_EQ(Mgr()->GetShapeDisplayMode(shape), "wireframe");
    EXPECT_TRUE(Mgr()->GetShapeIsWireFrameMode(shape));

    Mgr()->SetShapeDisplayMode(shape, "Shaded");
    EXPECT_EQ(Mgr()->GetShapeDisplayMode(shape), "shaded");
    Handle(TDataStd_BooleanList) flag;
    // Child 8 keeps the flag as a BooleanList, and a mode other than wireframe clears it again.
    ASSERT_TRUE(label.FindChild(8).FindAttribute(TDataStd_BooleanList::GetID(), flag));
    EXPECT_FALSE(flag->First());

    Mgr()->SetShapeIsWireFrameMode(shape, true);
    EXPECT_TRUE(Mgr()->GetShapeIsWireFrameMode(shape));

    // A name made only of characters above 127 falls back to the flag.
    ShapeParaCreatorTool::SetUtf8Name(label.FindChild(8), "\xE7\xBA\xBF\xE6\xA1\x86");
    EXPECT_EQ(Mgr()->GetShapeDisplayMode(shape), "wireframe");

    // No attributes at all, or no label: surface.
    EXPECT_EQ(Mgr()->GetShapeDisplayMode(AddBare()), "surface");
    EXPECT_EQ(Mgr()->GetShapeDisplayMode(BRepPrimAPI_MakeBox(5, 5, 5).Shape()), "surface");
}

TEST(LabelAttributes, MaterialTexts)
{
    NewCurrentDocument();
    const TopoDS_Shape shape = AddPrimitiveLike();
    // A primitive-like label starts with "Not Assigned", which ShapeHasMaterial counts as having
    // no material.
    EXPECT_EQ(Mgr()->GetShapeMaterial(shape), "Not Assigned");
    EXPECT_FALSE(Mgr()->ShapeHasMaterial(shape));

    const std::string chinese = "\xE9\x93\x9D\xE5\x90\x88\xE9\x87\x91"; // "aluminium alloy"
    Mgr()->SetShapeMaterial(shape, chinese);
    EXPECT_EQ(Mgr()->GetShapeMaterial(shape), chinese);
    EXPECT_TRUE(Mgr()->ShapeHasMaterial(shape));

    // An empty material also counts as no material.
    Mgr()->SetShapeMaterial(shape, "");
    EXPECT_FALSE(Mgr()->ShapeHasMaterial(shape));

    // A child without a name attribute is not written.
    const TopoDS_Shape bare = AddBare();
    Mgr()->SetShapeMaterial(bare, "Steel");
    EXPECT_EQ(Mgr()->GetShapeMaterial(bare), "");
    EXPECT_FALSE(Mgr()->ShapeHasMaterial(bare));

    // A null shape gives "No-Geometry", and a shape with no label gives "Not-Found".
    EXPECT_EQ(Mgr()->GetShapeMaterial(TopoDS_Shape()), "No-Geometry");
    EXPECT_EQ(Mgr()->GetShapeMaterial(BRepPrimAPI_MakeBox(5, 5, 5).Shape()), "Not-Found");
    EXPECT_EQ(Mgr()->GetMaterialByLabel(Mgr()->GetShapeLabel(shape)), "");
}

TEST(LabelAttributes, NamesTypesAndElementId)
{
    NewCurrentDocument();
    TopoDS_Shape bare = AddBare();
    // A null pointer and an unnamed label both give "Default_Name", while an empty name that is
    // set explicitly reads back as empty.
    EXPECT_EQ(Mgr()->GetShapeName(static_cast<TopoDS_Shape*>(nullptr)), "Default_Name");
    EXPECT_EQ(Mgr()->GetShapeName(&bare), "Default_Name");
    EXPECT_TRUE(Mgr()->SetShapeName(&bare, ""));
    EXPECT_EQ(Mgr()->GetShapeName(&bare), "");
    const std::string utf8 = "\xE9\x9B\xB6\xE4\xBB\xB6_1";
    EXPECT_TRUE(Mgr()->SetShapeName(&bare, utf8));
    EXPECT_EQ(Mgr()->GetShapeName(&bare), utf8);
    TopoDS_Shape outside = BRepPrimAPI_MakeBox(5, 5, 5).Shape();
    // Naming a shape that has no label fails.
    EXPECT_FALSE(Mgr()->SetShapeName(&outside, "x"));

    // The type is -1 for a null shape and for a shape with no label, and 0 for a bare label. The
    // test expects element id 2 for the bare shape.
    EXPECT_EQ(Mgr()->GetPrimitiveType(TopoDS_Shape()), -1);
    EXPECT_EQ(Mgr()->GetPrimitiveType(outside), -1);
    EXPECT_EQ(Mgr()->GetPrimitiveType(bare), 0);
    EXPECT_EQ(Mgr()->GetShapeElementID(bare), 2);
}

} // namespace test_shape_attributes_cpp
