/*
 * Tests BaseShapeParaCreator against a freshly created document. It covers the seven common
 * attribute children it adds under a shape label, and which of their values a second run resets or
 * keeps. It also covers how double and point parameters resolve through a link child, either to a
 * number written in the text or to a global parameter. The remaining tests cover the isDigitStr
 * character check, cloning a compound, in-place scaling, and the type and element children.
 * AddShape and Def are small helpers around the ShapeLabelMgr singleton and ParametersDef.
 */
#include "ShapeDocTestSupport.h"

#include "BaseShapeParaCreator.h"
#include "BoxShapeParaCreator.h"
#include "GlobalParaMeterMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"

#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Name.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <gtest/gtest.h>

#include <stdexcept>

namespace test_creator_base_cpp {

using namespace shape_doc_test;

namespace {

// Adds the shape to the document that ShapeDocMgr currently returns and hands back its new label,
// so it depends on NewCurrentDocument having run first.
TDF_Label AddShape(const TopoDS_Shape& shape)
{
    return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shape);
}

// Fills only name, type code and raw value text; every other ParametersDef field keeps its
// default.
ParametersDef Def(const QString& name, int type, const QString& valueText)
{
    ParametersDef def;
    def.m_name = name;
    def.m_type = type;
    def.m_valueText = valueText;
    return def;
}

} // namespace

TEST(CreatorBase, CommonAttributesDefaultsAndRerun)
{
    NewCurrentDocument();
    const TopoDS_Shape shape = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    TDF_Label label = AddShape(shape);
    BaseShapeParaCreator creator;
    creator.AddCommonAttribute(label);
    ASSERT_EQ(label.NbChildren(), 7); // children 2 to 8; child 1 is the creator's
    const char* names[] = {"Visibility", "Transparent", "Color", "Material", "Enabled", "Mesh Size", "Display Mode"};
    // Tag t maps to names[t - 2], so tag 7 must read "Mesh Size" and tag 8 "Display Mode".
    for (int tag = 2; tag <= 8; ++tag)
        EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(label.FindChild(tag)), names[tag - 2]);

    ShapeLabelMgr* mgr = ShapeLabelMgr::GetInstance();
    EXPECT_TRUE(mgr->GetShapeVisibilty(shape));
    EXPECT_EQ(mgr->GetShapeTransparent(shape), 1.0);
    EXPECT_EQ(mgr->GetShapeMaterial(shape), "Not Assigned");
    EXPECT_TRUE(mgr->GetIsShapeEnabled(shape));
    EXPECT_EQ(mgr->GetShapeDisplayMode(shape), "surface");
    // Mesh size has no getter on the manager, so it is read straight from the Real attribute on
    // child 7.
    Handle(TDataStd_Real) mesh;
    ASSERT_TRUE(label.FindChild(7).FindAttribute(TDataStd_Real::GetID(), mesh));
    EXPECT_EQ(mesh->Get(), 0.0);

    // r, g and b are passed in as the new color here and reused as output arguments at the
    // GetShapeColor call below.
    double r = 0.1, g = 0.1, b = 0.1;
    mgr->SetShapeColor(shape, r, g, b);
    mgr->SetShapeMaterial(shape, "Steel");
    mgr->SetShapeDisplayMode(shape, "wireframe");
    mesh->Set(2.5);
    // The second run must add no children. It puts the color back to a red of 0.7, but keeps the
    // edited material, display mode and mesh size of 2.5.
    creator.AddCommonAttribute(label);
    EXPECT_EQ(label.NbChildren(), 7);
    ASSERT_TRUE(mgr->GetShapeColor(shape, r, g, b));
    EXPECT_DOUBLE_EQ(r, 0.7); // reset
    EXPECT_EQ(mgr->GetShapeMaterial(shape), "Steel");
    EXPECT_EQ(mgr->GetShapeDisplayMode(shape), "wireframe");
    EXPECT_EQ(mesh->Get(), 2.5);
    Handle(TDataStd_BooleanList) flag;
    ASSERT_TRUE(label.FindChild(8).FindAttribute(TDataStd_BooleanList::GetID(), flag));
    // The boolean list on child 8 still holds one element after the rerun, so it was not appended
    // to a second time.
    EXPECT_EQ(flag->Extent(), 1);
}

TEST(CreatorBase, DoubleParameterFollowsItsLink)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    GlobalParaMeterMgr::AddParameter("w", Def("w", 1, "4"));
    TDF_Label parent = doc->Main().FindChild(60);
    BaseShapeParaCreator creator;

    // extraChildren adds empty children after the link, own is the Real stored on the parameter
    // label, and expected is what GetDoubleParaValue must return.
    struct Case
    {
        const char* link; // null: no link child
        int extraChildren;
        double own;
        double expected;
    };
    // Traces: no link returns own 7.0; "2.5" is all digits and dots, so it is parsed; "w" resolves
    // through the global table to 4; "-3" fails isDigitStr because of the '-', is looked up as a
    // name and gives 0.0; any second child makes the own value win.
    const Case cases[] = {
        {nullptr, 0, 7.0, 7.0}, {"2.5", 0, 7.0, 2.5}, {"w", 0, 7.0, 4.0},
        {"-3", 0, 7.0, 0.0}, // not a number text: looked up as a parameter name, none exists
        {"2.5", 1, 7.0, 7.0}, // two children: the own value decides
    };
    // Each case takes its own tag, so parameter labels never share link children.
    int tag = 1;
    for (const Case& c : cases) {
        TDF_Label param = AddParameterChild(parent, tag++, "Length", ParameterValueKind::Real);
        TDataStd_Real::Set(param, c.own);
        if (c.link)
            AddParameterChild(param, 1, c.link, ParameterValueKind::Text);
        for (int i = 0; i < c.extraChildren; ++i)
            param.FindChild(2 + i, Standard_True);
        EXPECT_DOUBLE_EQ(creator.GetDoubleParaValue(param), c.expected) << (c.link ? c.link : "(none)");
    }
    // A label with no Real attribute and no children reads as 0.0.
    TDF_Label empty = parent.FindChild(99);
    EXPECT_EQ(creator.GetDoubleParaValue(empty), 0.0);
}

TEST(CreatorBase, PointParameterFollowsItsLink)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    // "p" uses type 2 with three comma-separated numbers, and "s" uses type 1 with a single
    // number; they give a valid and an invalid target for a point link.
    GlobalParaMeterMgr::AddParameter("p", Def("p", 2, "1,2,3"));
    GlobalParaMeterMgr::AddParameter("s", Def("s", 1, "5"));
    TDF_Label parent = doc->Main().FindChild(60);
    BaseShapeParaCreator creator;

    TDF_Label own = AddParameterChild(parent, 1, "Base Point", ParameterValueKind::Position);
    TDataXtd_Position::Set(own, gp_Pnt(4, 5, 6));
    // A tolerance of 0.0 makes IsEqual an exact comparison.
    EXPECT_TRUE(creator.GetPointParaValue(own).IsEqual(gp_Pnt(4, 5, 6), 0.0));

    TDF_Label linked = AddParameterChild(parent, 2, "Base Point", ParameterValueKind::Position);
    AddParameterChild(linked, 1, "p", ParameterValueKind::Text);
    EXPECT_TRUE(creator.GetPointParaValue(linked).IsEqual(gp_Pnt(1, 2, 3), 0.0));

    // A link to something that is not three numbers gives the origin.
    TDF_Label scalar = AddParameterChild(parent, 3, "Base Point", ParameterValueKind::Position);
    TDataXtd_Position::Set(scalar, gp_Pnt(4, 5, 6));
    AddParameterChild(scalar, 1, "s", ParameterValueKind::Text);
    // The stored position 4,5,6 is ignored once a link child exists, even when that link cannot
    // give a point.
    EXPECT_TRUE(creator.GetPointParaValue(scalar).IsEqual(gp_Pnt(0, 0, 0), 0.0));
}

TEST(CreatorBase, IsDigitStr)
{
    // The check accepts any string made only of digits and dots, so an empty string and "1.2.3"
    // both pass. A sign, an exponent, a blank or a letter is rejected.
    BaseShapeParaCreator creator;
    for (const char* yes : {"", "12", "1.2.3", "."})
        EXPECT_TRUE(creator.isDigitStr(yes)) << yes;
    for (const char* no : {"-1", "1e3", "1 2", "w", "+1"})
        EXPECT_FALSE(creator.isDigitStr(no)) << no;
}

TEST(CreatorBase, CommonAttributeOfNullLabelThrows)
{
    bool v = false, e = false;
    double t = 0;
    gp_Pnt c;
    int unused = 42;
    // A null label must raise std::invalid_argument before any output argument is used; unused is
    // only there to fill the integer output slot.
    EXPECT_THROW(BaseShapeParaCreator().GetCommonAttribute(TDF_Label(), v, t, c, unused, e), std::invalid_argument);
}

TEST(CreatorBase, CloneOfCompoundIsUnnamedAssemblyOfType17)
{
    NewCurrentDocument();
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    builder.Add(compound, BRepPrimAPI_MakeBox(gp_Pnt(3, 0, 0), 1, 1, 1).Shape());
    TDF_Label label = AddShape(compound);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(0, 10, 0));
    TDF_Label copy;
    // OCCT signals errors with Standard_Failure, so the catch turns one into a readable test
    // failure that shows its dynamic type name.
    try {
        copy = BaseShapeParaCreator().PerformClone(label, move);
    } catch (const Standard_Failure& f) {
        FAIL() << f.DynamicType()->Name() << ": " << f.GetMessageString();
    }
    ASSERT_FALSE(copy.IsNull());
    // The clone of a two-box compound must be an assembly with two components and the integer 17
    // on child 1, and it must be named "Default_Name".
    EXPECT_TRUE(XCAFDoc_ShapeTool::IsAssembly(copy));
    TDF_LabelSequence components;
    XCAFDoc_ShapeTool::GetComponents(copy, components);
    EXPECT_EQ(components.Length(), 2);
    Handle(TDataStd_Integer) type;
    ASSERT_TRUE(copy.FindChild(1).FindAttribute(TDataStd_Integer::GetID(), type));
    EXPECT_EQ(type->Get(), 17);
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(copy), "Default_Name");
    TDF_Label none;
    // A null source label gives a null result instead of throwing.
    EXPECT_TRUE(BaseShapeParaCreator().PerformClone(none, move).IsNull());
}

TEST(CreatorBase, TransformScalesTheStoredGeometry)
{
    NewCurrentDocument();
    TDF_Label label = AddShape(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
    BaseShapeParaCreator creator;
    creator.AddCommonAttribute(label);
    const int tag = label.Tag();
    gp_Trsf scale;
    // Scaling by 2 about the origin turns the 1 by 2 by 3 box into one with a maximum x of 2 and a
    // maximum z of 6.
    scale.SetScale(gp_Pnt(0, 0, 0), 2.0);
    creator.PerformObjectTransform(label, scale);
    const TopoDS_Shape scaled = XCAFDoc_ShapeTool::GetShape(label);
    // An identity location shows the scale went into the stored geometry itself, not into a TopLoc
    // transform on the shape.
    EXPECT_TRUE(scaled.Location().IsIdentity());
    Bnd_Box box;
    // Passing false for both triangulation and shape tolerance keeps the box tight to the exact
    // geometry, so the 1e-6 checks can hold.
    BRepBndLib::AddOptimal(scaled, box, Standard_False, Standard_False);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR(x1, 2, 1e-6);
    EXPECT_NEAR(z1, 6, 1e-6);
    // The same tag and the same seven children show that the transform worked in place and did not
    // make a new label.
    EXPECT_EQ(label.Tag(), tag);
    EXPECT_EQ(label.NbChildren(), 7);
}

TEST(CreatorBase, TypeAndElementChildren)
{
    NewCurrentDocument();
    TDF_Label label = AddShape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    BaseShapeParaCreator base;
    // After this call, the primitive type of the shape reads back as 17.
    base.AddGeometryTypeAsCompound(label);
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetPrimitiveType(XCAFDoc_ShapeTool::GetShape(label)), 17);
    base.AddElementProperty(label);
    std::string kind;
    ASSERT_TRUE(ShapeParaCreatorTool::GetUtf8Name(label.FindChild(9), kind));
    EXPECT_EQ(kind, "Shell");
    EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(label.FindChild(9)), "Element");
    // AddElementProperty on the box creator writes to the same child 9, replacing "Shell" with
    // "Solid".
    BoxShapeParaCreator().AddElementProperty(label);
    ASSERT_TRUE(ShapeParaCreatorTool::GetUtf8Name(label.FindChild(9), kind));
    EXPECT_EQ(kind, "Solid");
}

} // namespace test_creator_base_cpp
