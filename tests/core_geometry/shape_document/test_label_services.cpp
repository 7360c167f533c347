/*
 * Exercises ShapeLabelMgr, the singleton that ties shapes of the current ShapeDocMgr document to
 * their labels. It covers adding shapes, lookup by shape, name, tag and face, removal, flat and
 * recursive sub-shape maps, connecting a shape to a label, and move updates of stored points. The
 * helpers Mgr and Add route every call through the singletons, so each lookup answers for
 * whichever document ShapeDocMgr holds at the moment of the call. Most tests start from
 * NewCurrentDocument. The tests that switch or clear the document show that labels of a replaced
 * document stop being found until it is set again.
 */
#include "ShapeDocTestSupport.h"

#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataXtd_Position.hxx>
#include <TDF_TagSource.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include <gtest/gtest.h>

namespace test_label_services_cpp {

using namespace shape_doc_test;

namespace {

ShapeLabelMgr* Mgr()
{
    return ShapeLabelMgr::GetInstance();
}

TopoDS_Shape Box(double size = 1.0)
{
    return BRepPrimAPI_MakeBox(size, size, size).Shape();
}

TDF_Label Add(const TopoDS_Shape& shape)
{
    // Adds the shape to the document ShapeDocMgr holds at the time of the call, so a test must set
    // that document first.
    return Mgr()->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shape);
}

} // namespace

TEST(LabelServices, AddedShapeIsFoundAlsoThroughALocatedCopy)
{
    NewCurrentDocument();
    const TopoDS_Shape box = Box();
    TDF_Label label = Add(box);
    ASSERT_FALSE(label.IsNull());
    // Lookup succeeds both from the shape and from a pointer to it.
    EXPECT_TRUE(Mgr()->GetShapeLabel(box).IsEqual(label));
    EXPECT_TRUE(Mgr()->GetShapeLabel(&box).IsEqual(label));
    gp_Trsf move;
    move.SetTranslation(gp_Vec(5, 0, 0));
    // A translated copy keeps the same underlying shape, and the test expects it to find the same
    // label.
    EXPECT_TRUE(Mgr()->GetShapeLabel(box.Moved(TopLoc_Location(move))).IsEqual(label));
    EXPECT_TRUE(Mgr()->GetShapeByLabel(label).IsSame(box));
    // A null pointer gives a null label. A separately built box gives a null label too, even
    // though it is a box like the first.
    EXPECT_TRUE(Mgr()->GetShapeLabel(static_cast<const TopoDS_Shape*>(nullptr)).IsNull());
    EXPECT_TRUE(Mgr()->GetShapeLabel(Box(2.0)).IsNull());
    // No name and no attribute children yet.
    EXPECT_EQ(label.NbChildren(), 0);
    // With no name attribute on the label, the name falls back to "Default_Name".
    EXPECT_EQ(Mgr()->GetShapeNameByLabel(label), "Default_Name");
}

TEST(LabelServices, NoDocumentGivesEmptyResults)
{
    // This test sets no document. Adding with a null handle returns a null label, every query
    // below yields an empty, void or null result, and removing a null label returns false.
    EXPECT_TRUE(Mgr()->AddNewShapeToDocAndGetLabel(Handle(TDocStd_Document)(), Box()).IsNull());
    EXPECT_TRUE(ShapeLabelMgr::GetAllShapes().empty());
    EXPECT_TRUE(Mgr()->GetAllSolidShapes().empty());
    EXPECT_TRUE(ShapeLabelMgr::GetAllShapesPtr().empty());
    EXPECT_TRUE(Mgr()->GetAllShapeNames().empty());
    EXPECT_TRUE(ShapeLabelMgr::GetAllBoundingBox().IsVoid());
    EXPECT_TRUE(Mgr()->GetShapeLabel(Box()).IsNull());
    EXPECT_TRUE(Mgr()->GetAllShapeLabes().empty());
    EXPECT_FALSE(Mgr()->RemoveShapeByLabel(TDF_Label()));
}

// The command framework asks for labels after a project was closed: the shape tool of the
// released document must not answer.
TEST(LabelServices, ReleasedDocumentGivesNoLabels)
{
    NewCurrentDocument();
    const TopoDS_Shape box = Box();
    ASSERT_FALSE(Add(box).IsNull());
    ASSERT_EQ(Mgr()->GetAllShapeLabes().size(), 1u);
    // Clearing the document through SetDoc while box is still alive must make both lookups come
    // back empty.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_TRUE(Mgr()->GetShapeLabel(box).IsNull());
    EXPECT_TRUE(Mgr()->GetAllShapeLabes().empty());
}

TEST(LabelServices, NameLookupFirstMatchAndDefaultName)
{
    NewCurrentDocument();
    const TopoDS_Shape a = Box(1), b = Box(2), c = Box(3), d = Box(4);
    TDF_Label la = Add(a);
    Add(b);
    TDF_Label lc = Add(c);
    Add(d);
    // Gives a and c the same name and d a lowercase one, leaving b unnamed.
    ShapeParaCreatorTool::SetAsciiName(la, "Part");
    ShapeParaCreatorTool::SetAsciiName(lc, "Part");
    ShapeParaCreatorTool::SetAsciiName(Mgr()->GetShapeLabel(d), "part");
    // GetShapeByName returns the first match in document order and compares case-sensitively.
    // "Part" finds a and never c, "PART" finds nothing, and the unnamed b is found by its default
    // name.
    EXPECT_TRUE(Mgr()->GetShapeByName("Part").IsSame(a));
    EXPECT_TRUE(Mgr()->GetShapeByName("Default_Name").IsSame(b));
    EXPECT_TRUE(Mgr()->GetShapeByName("PART").IsNull());
    // The name list keeps document order and duplicates, and it shows the default name for the
    // unnamed shape.
    EXPECT_EQ(Mgr()->GetAllShapeNames(), (std::vector<std::string>{"Part", "Default_Name", "Part", "part"}));
    // Tags are those of the top-level shape labels, so an unused tag such as 999 gives a null
    // shape.
    EXPECT_TRUE(Mgr()->GetShapeByTag(lc.Tag()).IsSame(c));
    EXPECT_TRUE(Mgr()->GetShapeByTag(999).IsNull());
    EXPECT_EQ(Mgr()->GetShapesByLabels(Mgr()->GetAllShapeLabes()).size(), 4u);
    EXPECT_EQ(ShapeLabelMgr::GetAllShapesPtr().size(), 4u);
}

TEST(LabelServices, SolidsAndBoundingBox)
{
    NewCurrentDocument();
    Add(Box(2));
    Add(BRepPrimAPI_MakeSphere(gp_Pnt(10, 0, 0), 1).Shape());
    TopoDS_Shape face;
    // Takes only the first face of a fresh box, a shape that is not a solid, so the solid list
    // should hold just the box and the sphere.
    for (TopExp_Explorer ex(Box(1), TopAbs_FACE); ex.More(); ex.Next()) {
        face = ex.Current();
        break;
    }
    Add(face);
    EXPECT_EQ(Mgr()->GetAllSolidShapes().size(), 2u);
    // The box spans x from 0 to 2 and the sphere x from 9 to 11, so the combined box should run
    // from 0 to 11 with a gap of zero. The upper x bound is only checked to within 1e-2.
    const Bnd_Box box = ShapeLabelMgr::GetAllBoundingBox();
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR(x0, 0, 1e-6);
    EXPECT_NEAR(x1, 11, 1e-2);
    EXPECT_EQ(box.GetGap(), 0.0);
}

TEST(LabelServices, ConnectTypesOnlyUntypedLabels)
{
    NewCurrentDocument();
    TDF_Label typed = Add(Box(1));
    // A child at tag 1 named "Type" that holds the integer 10 gives the label a type before the
    // connection is made.
    TDF_Label child = typed.FindChild(1);
    TDataStd_AsciiString::Set(child, "Type");
    TDataStd_Integer::Set(child, 10);
    const TopoDS_Shape replacement = Box(3);
    // The label is rebound to the replacement shape, and the type already stored, 10, is kept.
    Mgr()->ConnectShapeAndLable(replacement, typed);
    EXPECT_TRUE(Mgr()->GetShapeByLabel(typed).IsSame(replacement));
    EXPECT_EQ(Mgr()->GetPrimitiveType(replacement), 10);

    // A label with no type gets 17 on connection, and writing it adds exactly one child.
    TDF_Label plain = Add(Box(1));
    const TopoDS_Shape other = Box(4);
    Mgr()->ConnectShapeAndLable(other, plain);
    EXPECT_EQ(Mgr()->GetPrimitiveType(other), 17);
    EXPECT_EQ(plain.NbChildren(), 1);
}

TEST(LabelServices, RemoveShape)
{
    NewCurrentDocument();
    const TopoDS_Shape box = Box(1);
    TDF_Label label = Add(box);
    // A box that was never added is not removed, the call returns false, and the stored shape
    // count stays at 1.
    EXPECT_FALSE(Mgr()->RemoveShape(Box(2)));
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes().size(), 1u);
    EXPECT_TRUE(Mgr()->RemoveShape(box));
    EXPECT_TRUE(ShapeLabelMgr::GetAllShapes().empty());
    TDF_Label second = Add(Box(3));
    EXPECT_TRUE(Mgr()->RemoveShapeByLabel(second));
    // Removal leaves the test's own TDF_Label handle non-null.
    EXPECT_FALSE(label.IsNull());
}

TEST(LabelServices, SubShapeLabelsAndTags)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    const TopoDS_Shape box = Box(1);
    TDF_Label label = Add(box);
    Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next())
        faces.push_back(ex.Current());
    // The two faces get sub-shape labels directly through the XCAF shape tool, under the box's
    // label.
    TDF_Label sub1 = tool->AddSubShape(label, faces[0]);
    TDF_Label sub2 = tool->AddSubShape(label, faces[1]);
    ASSERT_FALSE(sub1.IsNull());
    ASSERT_FALSE(sub2.IsNull());

    int mainTag = -1, subTag = -1;
    // For a face that has a sub-shape label, both the main shape's tag and the sub-label's tag are
    // returned.
    EXPECT_TRUE(Mgr()->GetShapeLabelWithFaceTagID(faces[1], mainTag, subTag));
    EXPECT_EQ(mainTag, label.Tag());
    EXPECT_EQ(subTag, sub2.Tag());
    EXPECT_TRUE(Mgr()->GetShapeLabelWithFace(faces[0]).IsEqual(sub1));
    EXPECT_TRUE(Mgr()->GetSubShapeByTag(label.Tag(), sub2.Tag()).IsSame(faces[1]));

    // A face of the main shape without a sub-shape label: main tag set, sub tag untouched.
    mainTag = -1;
    subTag = -7;
    EXPECT_FALSE(Mgr()->GetShapeLabelWithFaceTagID(faces[3], mainTag, subTag));
    EXPECT_EQ(mainTag, label.Tag());
    EXPECT_EQ(subTag, -7);
    EXPECT_TRUE(Mgr()->GetShapeLabelWithFace(faces[3]).IsNull());

    SubShapeMap flat;
    // The flat map has one entry, for the box, which lists its two labelled faces.
    Mgr()->GetSubshapNocursive(label, flat);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat.begin()->second.size(), 2u);
}

TEST(LabelServices, RecursiveSubShapesAreKeyedByTheirParent)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    // Sub-shape labels under a compound: the first one (a solid) has one of its own (a face).
    const TopoDS_Shape solidA = Box(1);
    const TopoDS_Shape solidB = BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 1, 1, 1).Shape();
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, solidA);
    builder.Add(compound, solidB);
    TDF_Label label = Add(compound);
    Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    TDF_Label subA = tool->AddSubShape(label, solidA);
    tool->AddSubShape(label, solidB);
    TopExp_Explorer ex(solidA, TopAbs_FACE);
    // NewChild takes a fresh tag under subA, so the face label sits one level deeper, as a
    // sub-shape of the solid's sub-label.
    TDF_Label face = TDF_TagSource::NewChild(subA);
    tool->SetShape(face, ex.Current());
    SubShapeMap map;
    // The recursive map keys each list by its parent's TShape. The compound lists two entries and
    // solidA lists one, while solidB has no children of its own and gets no key, leaving two keys
    // in all.
    Mgr()->GetSubshapWithcursive(label, map);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[compound.TShape()].size(), 2u);
    ASSERT_EQ(map[solidA.TShape()].size(), 1u);
    EXPECT_TRUE(map[solidA.TShape()][0].IsSame(ex.Current()));
}

TEST(LabelServices, MoveActionTransformsOnlyBasePoints)
{
    NewCurrentDocument();
    TDF_Label label = Add(Box(1));
    // Each of thirteen children gets a position at (tag, 0, 0), and only tags 9 and 13 are named
    // "Base Point".
    for (int tag = 1; tag <= 13; ++tag) {
        TDF_Label child = label.FindChild(tag);
        const char* name = (tag == 9 || tag == 13) ? "Base Point" : "Other";
        ShapeParaCreatorTool::AddParameterByName(child, name, gp_Pnt(tag, 0, 0));
    }
    gp_Trsf move;
    move.SetTranslation(gp_Vec(0, 1, 0));
    // Translating by (0, 1, 0) must move only children 9 and 13, giving them Y 1, while every
    // other child keeps Y 0.
    Mgr()->UpdateTDFByMoveAction(label, move);
    for (int tag = 1; tag <= 13; ++tag) {
        Handle(TDataXtd_Position) pos;
        ASSERT_TRUE(label.FindChild(tag).FindAttribute(TDataXtd_Position::GetID(), pos));
        const double expectedY = (tag == 9 || tag == 13) ? 1.0 : 0.0;
        EXPECT_EQ(pos->GetPosition().Y(), expectedY) << tag;
    }
}

TEST(LabelServices, LookupsFollowTheCurrentDocument)
{
    Handle(TDocStd_Document) first = NewCurrentDocument();
    const TopoDS_Shape a = Box(1);
    Add(a);
    // Making a second document current switches lookups to it, so a, which lives in first, is no
    // longer found.
    Handle(TDocStd_Document) second = NewCurrentDocument();
    const TopoDS_Shape b = Box(2);
    Add(b);
    EXPECT_TRUE(Mgr()->GetShapeLabel(a).IsNull());
    EXPECT_FALSE(Mgr()->GetShapeLabel(b).IsNull());
    ASSERT_EQ(ShapeLabelMgr::GetAllShapes().size(), 1u);
    EXPECT_TRUE(ShapeLabelMgr::GetAllShapes()[0].IsSame(b));
    // Passing a document explicitly lets GetAllShapes read one that is not current.
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes(first).size(), 1u);
    // Switching back finds a again and hides b.
    ShapeDocMgr::GetInstance()->SetDoc(first);
    EXPECT_FALSE(Mgr()->GetShapeLabel(a).IsNull());
    EXPECT_TRUE(Mgr()->GetShapeLabel(b).IsNull());
}

TEST(LabelServices, RemovingALabelThatIsNoFreeShapeIsRefused)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    const TopoDS_Shape box = Box(1);
    TDF_Label label = Add(box);
    // Tag 3 under a shape label is an attribute child, not a free shape, so removal is refused and
    // the shape stays in the document.
    TDF_Label attributeChild = label.FindChild(3);
    EXPECT_FALSE(Mgr()->RemoveShapeByLabel(attributeChild));
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes().size(), 1u);
}

} // namespace test_label_services_cpp
