// Line and arc creators: refusal thresholds, the name counter, stored points, clones,
// registration only in parametric mode, and the document command of the update.

#include "CurvePrimitiveTestSupport.h"

#include "ArcShapeParaCreator.h"
#include "LineShapeParaCreator.h"
#include "SarnNameIndexMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <TDataXtd_Position.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

namespace test_line_arc_cpp {

using namespace curve_test;

namespace {

// Empty subclass so the line tests run on the shared document fixture under their own suite name.
class LineCreator : public DocFixture
{
};

// Empty subclass giving the arc tests the same shared document fixture.
class ArcCreator : public DocFixture
{
};

// Reads the start of the edge's curve by evaluating the adaptor at the first parameter of its
// range; LastPoint below reads the other end the same way.
gp_Pnt FirstPoint(const TopoDS_Shape& edge)
{
    BRepAdaptor_Curve curve(TopoDS::Edge(edge));
    return curve.Value(curve.FirstParameter());
}

gp_Pnt LastPoint(const TopoDS_Shape& edge)
{
    BRepAdaptor_Curve curve(TopoDS::Edge(edge));
    return curve.Value(curve.LastParameter());
}

} // namespace

// The two calls bracket the refusal distance: points 0.9e-6 apart are refused and points exactly
// 1e-6 apart are accepted. The accepted line being named Line0 shows that the refused call left
// the name counter untouched.
TEST_F(LineCreator, RefusesPointsCloserThanOneMicronWithoutDrawingANumber)
{
    LineShapeParaCreator creator;
    EXPECT_TRUE(creator.CreateLine(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 0.9e-6)).IsNull());
    // The refusal also adds no shape label to the document.
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());

    const TDF_Label label = creator.CreateLine(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 1e-6));
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(NameOf(label), "Line0");
    // A line label carries ten child labels; the parametric-mode test below expects the same
    // count.
    EXPECT_EQ(label.NbChildren(), 10);
}

TEST_F(LineCreator, NoDocumentGivesNullLabelAndKeepsCounter)
{
    // A null handle leaves the creator with no document to write into.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_TRUE(LineShapeParaCreator().CreateLine(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).IsNull());
    // A global index of 0 means no name number was drawn for the failed call.
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 0);
}

// Equal end points make the rebuild fail, yet SetShapeParameter still stores them. The edge stays
// the same TopoDS object while GetParameter already reports the new points.
TEST_F(LineCreator, EqualPointsKeepTheEdgeAndAreNotReportedAsRebuilt)
{
    LineShapeParaCreator creator;
    TDF_Label label = creator.CreateLine(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    ASSERT_FALSE(label.IsNull());
    const TopoDS_Shape before = ShapeOf(label);

    creator.SetShapeParameter(label, gp_Pnt(2, 2, 2), gp_Pnt(2, 2, 2));
    // RebuildShape and the registry recompute both report false, so the feature is not counted as
    // rebuilt.
    EXPECT_FALSE(creator.RebuildShape(label));
    EXPECT_FALSE(RecomputeFeature(label));
    EXPECT_TRUE(ShapeOf(label).IsSame(before));

    // Both points are seeded with a value the call must overwrite, so an untouched output would
    // fail the exact comparisons below.
    gp_Pnt start(9, 9, 9);
    gp_Pnt end(9, 9, 9);
    creator.GetParameter(label, start, end);
    EXPECT_TRUE(start.IsEqual(gp_Pnt(2, 2, 2), 0.0));
    EXPECT_TRUE(end.IsEqual(gp_Pnt(2, 2, 2), 0.0));
}

// Translating by 5 along z moves (0,0,0)-(1,0,0) to (0,0,5)-(1,0,5). The copy takes the next
// number, Line1, after the source's Line0, and it is registered as a feature of its own.
TEST_F(LineCreator, CloneIsANewNamedLineAndLeavesTheSource)
{
    LineShapeParaCreator creator;
    TDF_Label source = creator.CreateLine(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    gp_Trsf up;
    up.SetTranslation(gp_Vec(0, 0, 5));
    const TDF_Label copy = creator.PerformClone(source, up);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(NameOf(copy), "Line1");
    EXPECT_TRUE(FirstPoint(ShapeOf(copy)).IsEqual(gp_Pnt(0, 0, 5), 1e-12));
    EXPECT_TRUE(LastPoint(ShapeOf(copy)).IsEqual(gp_Pnt(1, 0, 5), 1e-12));
    // The source end is still at z=0, so the transformation was applied to the copy only.
    EXPECT_TRUE(LastPoint(ShapeOf(source)).IsEqual(gp_Pnt(1, 0, 0), 1e-12));
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(copy)));
}

// With parametric mode off, the label gets the same ten children as usual but no registry entry.
TEST_F(LineCreator, ParametricModeOffWritesLabelButRegistersNothing)
{
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label label = LineShapeParaCreator().CreateLine(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(label.NbChildren(), 10);
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
}

// With no command open, UpdateShape wraps itself in one and commits it. The edge goes from 5 (the
// 3-4-5 triangle) to 10 (6-8-10), and a single undo returns it to 5.
TEST_F(LineCreator, UpdateOutsideACommandIsItsOwnUndoStep)
{
    LineShapeParaCreator creator;
    // Creation is committed as its own step, so the undo below can only take back the update.
    m_doc->NewCommand();
    TDF_Label label = creator.CreateLine(gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0));
    m_doc->CommitCommand();

    creator.SetShapeParameter(label, gp_Pnt(0, 0, 0), gp_Pnt(6, 8, 0));
    creator.UpdateShape(label);
    EXPECT_FALSE(m_doc->HasOpenCommand());
    EXPECT_NEAR(LengthOf(ShapeOf(label)), 10.0, 1e-9);
    ASSERT_TRUE(m_doc->Undo());
    EXPECT_NEAR(LengthOf(ShapeOf(label)), 5.0, 1e-9);
}

// Here the caller opens the command first; the update must stay inside it rather than open or
// commit a command of its own.
TEST_F(LineCreator, UpdateInsideTheCallersCommandJoinsIt)
{
    LineShapeParaCreator creator;
    m_doc->NewCommand();
    TDF_Label label = creator.CreateLine(gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0));
    m_doc->CommitCommand();

    m_doc->NewCommand();
    creator.SetShapeParameter(label, gp_Pnt(0, 0, 0), gp_Pnt(6, 8, 0));
    creator.UpdateShape(label);
    // The caller's command is still open: the update did not commit it early.
    EXPECT_TRUE(m_doc->HasOpenCommand());
    m_doc->CommitCommand();

    ASSERT_TRUE(m_doc->Undo());
    // One undo takes back both the parameters and the shape.
    EXPECT_NEAR(LengthOf(ShapeOf(label)), 5.0, 1e-9);
    gp_Pnt start;
    gp_Pnt end;
    // After the undo, the stored end is again exactly (3,4,0).
    creator.GetParameter(label, start, end);
    EXPECT_TRUE(end.IsEqual(gp_Pnt(3, 4, 0), 0.0));
}

// The points are given as start (10,0,0), through-point (0,10,0) and end (-10,0,0). The edge runs
// from the first to the third across the upper half of the radius-10 circle, which the near and
// far distance checks at (0,10,0) and (0,-10,0) confirm.
TEST_F(ArcCreator, HalfCircleThroughThreePointsStoredInOrder)
{
    const TDF_Label label =
        ArcShapeParaCreator().CreateArc(gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(-10, 0, 0));
    ASSERT_FALSE(label.IsNull());
    // An arc label has eleven children, one more than a line.
    EXPECT_EQ(label.NbChildren(), 11);
    const TopoDS_Shape edge = ShapeOf(label);
    EXPECT_TRUE(FirstPoint(edge).IsEqual(gp_Pnt(10, 0, 0), 1e-9));
    EXPECT_TRUE(LastPoint(edge).IsEqual(gp_Pnt(-10, 0, 0), 1e-9));
    EXPECT_LT(DistanceTo(edge, gp_Pnt(0, 10, 0)), 1e-9);
    EXPECT_GT(DistanceTo(edge, gp_Pnt(0, -10, 0)), 1.0);

    // Children 9, 10 and 11 hold the three arguments in call order. So the child named End Point
    // holds the through-point, while the edge itself ends at the point stored under Third Point.
    const gp_Pnt expected[] = {gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(-10, 0, 0)};
    const char* names[] = {"Start Point", "End Point", "Third Point"};
    for (int i = 0; i < 3; ++i) {
        // Standard_False looks the child up without creating it; a missing tag gives a null label,
        // and the position read below then fails.
        const TDF_Label child = label.FindChild(9 + i, Standard_False);
        EXPECT_EQ(NameOf(child), names[i]);
        gp_Pnt stored;
        ASSERT_TRUE(TDataXtd_Position::Get(child, stored));
        EXPECT_TRUE(stored.IsEqual(expected[i], 0.0));
    }
}

// Three points on the x axis define no circle, so nothing is written and no name number is used.
TEST_F(ArcCreator, CollinearPointsAreRefusedWithoutDrawingANumber)
{
    EXPECT_TRUE(ArcShapeParaCreator().CreateArc(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0)).IsNull());
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 0);
}

// An edit to collinear points, all on the line x=y=z, is not rebuilt, and the stored edge stays
// the same object.
TEST_F(ArcCreator, CollinearEditLeavesTheArcAndIsNotReportedAsRebuilt)
{
    ArcShapeParaCreator creator;
    TDF_Label label = creator.CreateArc(gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(-10, 0, 0));
    const TopoDS_Shape before = ShapeOf(label);
    creator.SetShapeParameter(label, gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 1), gp_Pnt(2, 2, 2));
    EXPECT_FALSE(RecomputeFeature(label));
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
}

} // namespace test_line_arc_cpp
