/*
 * Tests the box creator against a fresh current document: the 13-child label layout, names taken
 * from the shared counter, and the frame derived from the normal. They also cover refusals that
 * keep document and counter unchanged, transforms and clones that carry frame and sizes along,
 * recompute through the parametric registry and global parameters, and save/reopen in both storage
 * formats. The helpers read a solid's tight bounds or rounded vertex set, and parameter children
 * by their ASCII name. Every test except the no-document one first calls NewCurrentDocument.
 */
#include "ShapeDocTestSupport.h"
#include "OvraTestSupport.h"

#include <BRep_Tool.hxx>
#include <TDF_Tool.hxx>
#include <cmath>

#include "BoxShapeParaCreator.h"
#include "GlobalParaMeterMgr.h"
#include "ParametricFeatureManager.h"
#include "SarnNameIndexMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Quaternion.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace test_box_creator_cpp {

using namespace shape_doc_test;

namespace {

// Parameter names in the order of child tags 9 to 13 used by the layout and reopen checks.
const char* const kNames[] = {"Base Point", "Normal", "Length", "Width", "Height"};

struct Extent
{
    // Fields are in the order Bnd_Box::Get fills them: all minima, then all maxima.
    double xmin, ymin, zmin, xmax, ymax, zmax;
};

Extent BoundsOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    // Neither triangulation nor shape tolerance is used, so the box hugs the exact geometry and
    // 1e-6 comparisons against whole-number corners hold.
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    Extent e{};
    box.Get(e.xmin, e.ymin, e.zmin, e.xmax, e.ymax, e.zmax);
    return e;
}

void ExpectExtent(const TopoDS_Shape& shape, const Extent& expected)
{
    const Extent e = BoundsOf(shape);
    EXPECT_NEAR(e.xmin, expected.xmin, 1e-6);
    EXPECT_NEAR(e.ymin, expected.ymin, 1e-6);
    EXPECT_NEAR(e.zmin, expected.zmin, 1e-6);
    EXPECT_NEAR(e.xmax, expected.xmax, 1e-6);
    EXPECT_NEAR(e.ymax, expected.ymax, 1e-6);
    EXPECT_NEAR(e.zmax, expected.zmax, 1e-6);
}

// Vertex positions of a shape, rounded, as a set: two solids with the same set occupy the
// same box.
std::set<std::tuple<long, long, long>> VertexSet(const TopoDS_Shape& shape)
{
    std::set<std::tuple<long, long, long>> points;
    for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next()) {
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(ex.Current()));
        // Coordinates are scaled to millionths and rounded, so 0.9999999999 and 1.0 both become
        // 1000000 and tiny rebuild noise does not split a vertex.
        points.insert({std::lround(p.X() * 1e6), std::lround(p.Y() * 1e6), std::lround(p.Z() * 1e6)});
    }
    return points;
}

TopoDS_Shape ShapeOf(const TDF_Label& label)
{
    return XCAFDoc_ShapeTool::GetShape(label);
}

// Returns −1 when the child or its Real is missing; no check here expects a negative size.
double RealOf(const TDF_Label& label, const char* name)
{
    Handle(TDataStd_Real) real;
    TDF_Label child = ShapeParaCreatorTool::FindParameterChild(label, name);
    if (child.IsNull() || !child.FindAttribute(TDataStd_Real::GetID(), real))
        return -1.0;
    return real->Get();
}

// Returns (−99,−99,−99) when the child or its Position is missing, so an equality check then
// fails.
gp_Pnt PointOf(const TDF_Label& label, const char* name)
{
    Handle(TDataXtd_Position) pos;
    TDF_Label child = ShapeParaCreatorTool::FindParameterChild(label, name);
    if (child.IsNull() || !child.FindAttribute(TDataXtd_Position::GetID(), pos))
        return gp_Pnt(-99, -99, -99);
    return pos->GetPosition();
}

} // namespace

// Base (1,2,3) with a +Z normal puts length 10 on X, width 20 on Y and height 30 on Z, giving
// bounds (1,2,3)–(11,22,33). Tags 1 to 8 hold attributes and 9 to 13 parameters, so tag 12 is
// "Width".
TEST(BoxCreator, LabelLayoutNameAndRegistration)
{
    NewCurrentDocument();
    TDF_Label label = BoxShapeParaCreator().CreateBox(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), 10, 20, 30);
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label), "Box_0");
    ASSERT_EQ(label.NbChildren(), 13);

    Handle(TDataStd_Integer) type;
    ASSERT_TRUE(label.FindChild(1).FindAttribute(TDataStd_Integer::GetID(), type));
    EXPECT_EQ(type->Get(), SHAPE_TYPE_BOX);
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetPrimitiveType(ShapeOf(label)), 10);

    const char* attributeNames[] = {"Type", "Visibility", "Transparent", "Color", "Material", "Enabled",
                                    "Mesh Size", "Display Mode"};
    for (int tag = 1; tag <= 8; ++tag)
        EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(label.FindChild(tag)), attributeNames[tag - 1]) << tag;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(label.FindChild(9 + i)), kNames[i]);

    EXPECT_NEAR(RealOf(label, "Length"), 10, 1e-12);
    EXPECT_NEAR(RealOf(label, "Width"), 20, 1e-12);
    EXPECT_NEAR(RealOf(label, "Height"), 30, 1e-12);
    EXPECT_TRUE(PointOf(label, "Base Point").IsEqual(gp_Pnt(1, 2, 3), 1e-12));
    EXPECT_TRUE(PointOf(label, "Normal").IsEqual(gp_Pnt(0, 0, 1), 1e-12));
    ExpectExtent(ShapeOf(label), {1, 2, 3, 11, 22, 33});

    const std::string key = ParametricFeatureManager::MakeLabelKey(label);
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(key));
    // The registration lists the parameter children: marking "Width" makes the box dirty.
    ParametricFeatureManager::GetInstance().MarkDirtyFromParam(label.FindChild(12));
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsDirty(key));
}

// Between the two boxes the counter reads 1, yet the second box is named "Box_2".
TEST(BoxCreator, NamesDrawFromTheSharedCounter)
{
    NewCurrentDocument();
    BoxShapeParaCreator creator;
    TDF_Label first = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 1, 1);
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 1); // another kind of shape takes number 1
    TDF_Label second = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 1, 1);
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(first), "Box_0");
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(second), "Box_2");
}

// Height runs along the normal each time, so with normal −X the box spans x from −3 to 0.
TEST(BoxCreator, FrameFollowsTheNormal)
{
    NewCurrentDocument();
    BoxShapeParaCreator creator;
    // Normal +X: length along +Y, width along +Z.
    TDF_Label px = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), 1, 2, 3);
    ExpectExtent(ShapeOf(px), {0, 0, 0, 3, 1, 2});
    // Normal -X: length along +Z, width along +Y.
    TDF_Label nx = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(-1, 0, 0), 1, 2, 3);
    ExpectExtent(ShapeOf(nx), {-3, 0, 0, 0, 2, 1});
}

// No document is made here, so both overloads must return a null label and leave the counter at 0.
TEST(BoxCreator, NoDocumentGivesNullLabelAndKeepsTheCounter)
{
    EXPECT_TRUE(BoxShapeParaCreator().CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 1, 1).IsNull());
    EXPECT_TRUE(BoxShapeParaCreator().CreateBox(gp_Ax2(), 1, 1, 1).IsNull());
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 0);
}

// A zero length must raise from the creator, and no label or name number may be left behind.
TEST(BoxCreator, KernelFailureLeavesDocumentAndCounterUnchanged)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    EXPECT_THROW(BoxShapeParaCreator().CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 0, 1, 1), Standard_Failure);
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 0);
}

// The X direction is turned 30° from the one derived from the normal. Equal vertex sets after
// UpdateShape show that the rebuild uses the stored X direction, not a newly derived one.
TEST(BoxCreator, RebuildKeepsTheCallersXDirection)
{
    NewCurrentDocument();
    // A frame turned 30 degrees about its normal, away from the derived X direction.
    const gp_Dir normal(0, 0, 1);
    const gp_Dir xDir(std::cos(M_PI / 6), std::sin(M_PI / 6), 0);
    const gp_Ax2 axes(gp_Pnt(5, -2, 1), normal, xDir);
    BoxShapeParaCreator creator;
    TDF_Label label = creator.CreateBox(axes, 4, 2, 3);
    const auto created = VertexSet(ShapeOf(label));
    creator.UpdateShape(label);
    EXPECT_EQ(VertexSet(ShapeOf(label)), created);

    // A tilted normal with an arbitrary X direction as well.
    const gp_Ax2 tilted(gp_Pnt(1, 1, 1), gp_Dir(1, 1, 1), gp_Dir(1, -1, 0));
    TDF_Label other = creator.CreateBox(tilted, 3, 5, 7);
    const auto tiltedCreated = VertexSet(ShapeOf(other));
    creator.UpdateShape(other);
    EXPECT_EQ(VertexSet(ShapeOf(other)), tiltedCreated);
}

// Only the bad width is ignored: length 4, height 6, base and normal from the same call are all
// written. GetParameter reads back 4, 2 and 6.
TEST(BoxCreator, SetShapeParameterIgnoresNonPositiveSizes)
{
    NewCurrentDocument();
    BoxShapeParaCreator creator;
    TDF_Label label = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    for (double width : {0.0, -5.0}) {
        creator.SetShapeParameter(label, gp_Pnt(7, 8, 9), gp_Dir(0, 1, 0), 4, width, 6);
        EXPECT_NEAR(RealOf(label, "Width"), 2, 1e-12);
        EXPECT_NEAR(RealOf(label, "Length"), 4, 1e-12);
        EXPECT_TRUE(PointOf(label, "Base Point").IsEqual(gp_Pnt(7, 8, 9), 1e-12));
        EXPECT_TRUE(PointOf(label, "Normal").IsEqual(gp_Pnt(0, 1, 0), 1e-12));
    }
    gp_Pnt base;
    gp_Dir normal;
    double l = 0, w = 0, h = 0;
    creator.GetParameter(label, base, normal, l, w, h);
    EXPECT_NEAR(l, 4, 1e-12);
    EXPECT_NEAR(w, 2, 1e-12);
    EXPECT_NEAR(h, 6, 1e-12);
}

// The global "h" evaluates to 0 and is linked to "Height" as text. The expected top of 1e-6 ± 1e-6
// accepts any thickness from 0 to 2e-6, so the rebuild yields a thin box rather than a refusal.
TEST(BoxCreator, ZeroHeightThroughGlobalParameterRebuildsAsThinBox)
{
    NewCurrentDocument();
    BoxShapeParaCreator creator;
    TDF_Label label = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    ParametersDef h;
    h.m_name = "h";
    h.m_type = 1;
    h.m_valueText = "0";
    GlobalParaMeterMgr::AddParameter("h", h);
    TDF_Label height = ShapeParaCreatorTool::FindParameterChild(label, "Height");
    AddParameterChild(height, 1, "h", ParameterValueKind::Text);
    creator.UpdateShape(label);
    ExpectExtent(ShapeOf(label), {0, 0, 0, 1, 2, 1e-6});
}

// A zero vector stored as the normal makes UpdateShape raise, and the label must still hold the
// old solid (IsSame).
TEST(BoxCreator, ZeroNormalRaisesAndKeepsTheShape)
{
    NewCurrentDocument();
    BoxShapeParaCreator creator;
    TDF_Label label = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    const TopoDS_Shape before = ShapeOf(label);
    Handle(TDataXtd_Position) pos;
    ASSERT_TRUE(ShapeParaCreatorTool::FindParameterChild(label, "Normal")
                    .FindAttribute(TDataXtd_Position::GetID(), pos));
    pos->SetPosition(gp_Pnt(0, 0, 0));
    EXPECT_THROW(creator.UpdateShape(label), Standard_Failure);
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
}

// Base (1,0,0) with sizes 4, 2, 3 spans (1,0,0)–(5,2,3), and +5 on Z moves it to (1,0,5)–(5,2,8).
// The quarter turn maps x 1..5 to y 1..5 and y 0..2 to x −2..0, with base (1,0,5) going to
// (0,1,5).
TEST(BoxCreator, TransformMovesAndTurnsTheWholeFrame)
{
    NewCurrentDocument();
    BoxShapeParaCreator creator;
    TDF_Label label = creator.CreateBox(gp_Pnt(1, 0, 0), gp_Dir(0, 0, 1), 4, 2, 3);

    gp_Trsf move;
    move.SetTranslation(gp_Vec(0, 0, 5));
    creator.PerformTransform(label, move);
    EXPECT_TRUE(PointOf(label, "Base Point").IsEqual(gp_Pnt(1, 0, 5), 1e-12));
    EXPECT_TRUE(PointOf(label, "Normal").IsEqual(gp_Pnt(0, 0, 1), 1e-12));
    EXPECT_NEAR(RealOf(label, "Length"), 4, 1e-12);
    ExpectExtent(ShapeOf(label), {1, 0, 5, 5, 2, 8});

    // A quarter turn about Z turns the box with it: its length now runs along +Y.
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 2);
    creator.PerformTransform(label, turn);
    EXPECT_TRUE(PointOf(label, "Base Point").IsEqual(gp_Pnt(0, 1, 5), 1e-9));
    EXPECT_TRUE(PointOf(label, "Normal").IsEqual(gp_Pnt(0, 0, 1), 1e-9));
    ExpectExtent(ShapeOf(label), {-2, 1, 5, 0, 5, 8});
    // and a rebuild keeps that.
    creator.UpdateShape(label);
    ExpectExtent(ShapeOf(label), {-2, 1, 5, 0, 5, 8});
}

// The clone gets the next name "Box_1", the same 13-child layout and its own registration. Its red
// reads 0.7 rather than the 0.1 set on the original, so colour is not copied.
TEST(BoxCreator, CloneIsANewRegisteredBoxWithDefaultAttributes)
{
    NewCurrentDocument();
    BoxShapeParaCreator creator;
    TDF_Label label = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    double r = 0.1, g = 0.2, b = 0.3;
    ShapeLabelMgr::GetInstance()->SetShapeColor(ShapeOf(label), r, g, b);

    gp_Trsf move;
    move.SetTranslation(gp_Vec(10, 0, 0));
    TDF_Label copy = creator.PerformClone(label, move);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_FALSE(copy.IsEqual(label));
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(copy), "Box_1");
    EXPECT_EQ(copy.NbChildren(), 13);
    ExpectExtent(ShapeOf(copy), {10, 0, 0, 11, 2, 3});
    double cr = 0, cg = 0, cb = 0;
    ASSERT_TRUE(ShapeLabelMgr::GetInstance()->GetShapeColor(ShapeOf(copy), cr, cg, cb));
    EXPECT_NEAR(cr, 0.7, 1e-12);
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(ParametricFeatureManager::MakeLabelKey(copy)));
}

// Mirroring in the plane y = 0 maps y 1..3 to −3..−1. Doubling about the origin maps
// (1,1,0)–(2,3,3) to (2,2,0)–(4,6,6) and width 2 to 4. In place, the mirror keeps the +Z normal
// and moves the base point to (1,−3,0). The object scale afterwards writes sizes 2, 4, 6, and each
// rebuild must reproduce the bounds.
TEST(BoxCreator, MirrorsAndScalingsGoIntoFrameAndSizes)
{
    NewCurrentDocument();
    BoxShapeParaCreator creator;
    TDF_Label label = creator.CreateBox(gp_Pnt(1, 1, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    ExpectExtent(ShapeOf(label), {1, 1, 0, 2, 3, 3});
    gp_Trsf mirror;
    mirror.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)));
    gp_Trsf twice;
    twice.SetScale(gp_Pnt(0, 0, 0), 2.0);

    // Copies: the mirrored one on the same side of the XY plane, the scaled one with scaled sizes.
    TDF_Label mirrored = creator.PerformClone(label, mirror);
    ASSERT_FALSE(mirrored.IsNull());
    ExpectExtent(ShapeOf(mirrored), {1, -3, 0, 2, -1, 3});
    TDF_Label scaled = creator.PerformClone(label, twice);
    ASSERT_FALSE(scaled.IsNull());
    ExpectExtent(ShapeOf(scaled), {2, 2, 0, 4, 6, 6});
    EXPECT_NEAR(RealOf(scaled, "Width"), 4, 1e-12);

    // In place: the mirror keeps the normal and moves the corner, and survives a rebuild.
    creator.PerformTransform(label, mirror);
    EXPECT_TRUE(PointOf(label, "Base Point").IsEqual(gp_Pnt(1, -3, 0), 1e-9));
    EXPECT_TRUE(PointOf(label, "Normal").IsEqual(gp_Pnt(0, 0, 1), 1e-9));
    ExpectExtent(ShapeOf(label), {1, -3, 0, 2, -1, 3});
    creator.UpdateShape(label);
    ExpectExtent(ShapeOf(label), {1, -3, 0, 2, -1, 3});

    creator.PerformObjectTransform(label, twice);
    EXPECT_NEAR(RealOf(label, "Length"), 2, 1e-12);
    EXPECT_NEAR(RealOf(label, "Width"), 4, 1e-12);
    EXPECT_NEAR(RealOf(label, "Height"), 6, 1e-12);
    ExpectExtent(ShapeOf(label), {2, -6, 0, 4, -2, 6});
    creator.UpdateShape(label);
    ExpectExtent(ShapeOf(label), {2, -6, 0, 4, -2, 6});
}

// Both SetParamValue and SetParamExpression rebuild right away: Length 7 widens the box, and
// "Width * 5" gives Height 2·5 = 10.
TEST(BoxCreator, RecomputeRebuildsAfterAParameterOrExpressionChange)
{
    NewCurrentDocument();
    TDF_Label label = BoxShapeParaCreator().CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
    ASSERT_TRUE(registry.IsEnabled());

    registry.SetParamValue(ShapeParaCreatorTool::FindParameterChild(label, "Length"), 7);
    ExpectExtent(ShapeOf(label), {0, 0, 0, 7, 2, 3});

    registry.SetParamExpression(ShapeParaCreatorTool::FindParameterChild(label, "Height"), "Width * 5");
    EXPECT_NEAR(RealOf(label, "Height"), 10, 1e-12);
    ExpectExtent(ShapeOf(label), {0, 0, 0, 7, 2, 10});
}

// w = 3 gives len = w·4 = 12 after RecomputeAllValues, so the expression "len + 1" sets Length to
// 13.
TEST(BoxCreator, GlobalExpressionDrivesTheBox)
{
    NewCurrentDocument();
    TDF_Label label = BoxShapeParaCreator().CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    ParametersDef w;
    w.m_name = "w";
    w.m_type = 1;
    w.m_valueText = "3";
    GlobalParaMeterMgr::AddParameter("w", w);
    ParametersDef l;
    l.m_name = "len";
    l.m_type = 1;
    l.m_expression = "w*4";
    l.m_exprParams = "w";
    GlobalParaMeterMgr::AddParameter("len", l);
    GlobalParaMeterMgr::RecomputeAllValues();

    ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
    registry.SetParamExpression(ShapeParaCreatorTool::FindParameterChild(label, "Length"), "len + 1");
    EXPECT_NEAR(RealOf(label, "Length"), 13, 1e-12);
    ExpectExtent(ShapeOf(label), {0, 0, 0, 13, 2, 3});
}

// After the label is removed, marking its key dirty and recomputing must neither recreate a shape
// nor report any rebuilt key.
TEST(BoxCreator, RebuildFindsNoDeletedOrReplacedShape)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    TDF_Label label = BoxShapeParaCreator().CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1, 2, 3);
    const std::string key = ParametricFeatureManager::MakeLabelKey(label);
    ASSERT_TRUE(ShapeLabelMgr::GetInstance()->RemoveShapeByLabel(label));
    ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
    registry.MarkDirty(key);
    registry.RecomputeAllDirty(false);
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
    EXPECT_TRUE(registry.GetLastRebuiltFeatureKeys().empty());
}

// The parameter is the storage format name passed to NewCurrentDocument; it also picks the file
// extension.
class BoxPersistence : public ::testing::TestWithParam<const char*>
{
};

// The normal (0,1,1) with X direction (1,0,0) checks that a tilted frame survives storage. The
// label entry is taken before saving so the same label can be found in the reopened document. The
// material is non-ASCII UTF-8 and must read back byte for byte, while the display mode set as
// "WireFrame" reads back as "wireframe".
TEST_P(BoxPersistence, SaveAndReopenKeepsLayoutFrameAndUtf8Texts)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument(GetParam());
    const gp_Ax2 axes(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 1), gp_Dir(1, 0, 0));
    BoxShapeParaCreator creator;
    TDF_Label label = creator.CreateBox(axes, 4, 5, 6);
    ShapeLabelMgr* mgr = ShapeLabelMgr::GetInstance();
    const std::string material = "\xE9\x92\xA2 Q235"; // "steel" in Chinese, then ASCII
    mgr->SetShapeMaterial(ShapeOf(label), material);
    mgr->SetShapeDisplayMode(ShapeOf(label), "WireFrame");
    const auto vertices = VertexSet(ShapeOf(label));
    const TCollection_AsciiString entry = [&] {
        TCollection_AsciiString e;
        TDF_Tool::Entry(label, e);
        return e;
    }();

    const std::string path = ovra_test::CaseFolder() + "/box_project." + (std::string(GetParam()) == "XmlXCAF" ? "xml" : "xbf");
    Handle(TDocStd_Document) reopened = SaveAndReopen(doc, path);
    ASSERT_FALSE(reopened.IsNull());

    TDF_Label back;
    // Standard_False only looks up the entry and does not create it, so a null label means the
    // entry was lost.
    TDF_Tool::Label(reopened->GetData(), entry, back, Standard_False);
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(mgr->GetShapeNameByLabel(back), "Box_0");
    EXPECT_EQ(back.NbChildren(), 13);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(back.FindChild(9 + i)), kNames[i]);
    EXPECT_EQ(mgr->GetPrimitiveType(ShapeOf(back)), 10);
    EXPECT_EQ(mgr->GetShapeMaterial(ShapeOf(back)), material);
    EXPECT_EQ(mgr->GetShapeDisplayMode(ShapeOf(back)), "wireframe");
    EXPECT_NEAR(RealOf(back, "Width"), 5, 1e-12);
    EXPECT_EQ(VertexSet(ShapeOf(back)), vertices);
    // The kept frame survives too: a rebuild in the reopened document gives the same box.
    creator.UpdateShape(back);
    EXPECT_EQ(VertexSet(ShapeOf(back)), vertices);
    Close(reopened);
}

// Runs the persistence test once with the XML driver and once with the binary one.
INSTANTIATE_TEST_SUITE_P(Storage, BoxPersistence, ::testing::Values("XmlXCAF", "BinXCAF"));

} // namespace test_box_creator_cpp
