// Circle and ellipse creators: the curve frame, stored values, kernel refusals that leave
// the document and the counter untouched, and scaled copies.

#include "CurvePrimitiveTestSupport.h"

#include "CircleShapeParaCreator.h"
#include "EllipseShapeParaCreator.h"
#include "SarnNameIndexMgr.h"
#include "ShapeLabelMgr.h"

#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS.hxx>

#include <functional>

namespace test_circle_ellipse_cpp {

using namespace curve_test;

namespace {

// An empty subclass of DocFixture, so these tests get the fresh document under the Circle suite
// name.
class CircleCreator : public DocFixture
{
};

class EllipseCreator : public DocFixture
{
};

// TopExp_Explorer visits each occurrence of a vertex, not each distinct vertex, so a closed edge
// counts its single vertex twice.
int CountVertices(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopExp_Explorer it(shape, TopAbs_VERTEX); it.More(); it.Next())
        ++count;
    return count;
}

} // namespace

// Ten children: eight attribute children plus "Base Point" and "Radius". The circle's axis is +Z,
// and its only vertex lies at centre + (5, 0, 0) = (6, 2, 3).
TEST_F(CircleCreator, ClosedHorizontalEdgeWithItsVertexOnPlusX)
{
    const TDF_Label label = CircleShapeParaCreator().CreateCircle(gp_Pnt(1, 2, 3), 5.0);
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(label.NbChildren(), 10);
    const TopoDS_Edge edge = TopoDS::Edge(ShapeOf(label));
    EXPECT_TRUE(BRep_Tool::IsClosed(edge));
    double first = 0.0;
    double last = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(curve);
    ASSERT_FALSE(circle.IsNull());
    EXPECT_TRUE(circle->Location().IsEqual(gp_Pnt(1, 2, 3), 1e-12));
    EXPECT_TRUE(circle->Axis().Direction().IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_EQ(CountVertices(edge), 2); // the one vertex, seen as start and end
    TopoDS_Vertex v1;
    TopoDS_Vertex v2;
    TopExp::Vertices(edge, v1, v2);
    EXPECT_TRUE(v1.IsSame(v2));
    EXPECT_TRUE(BRep_Tool::Pnt(v1).IsEqual(gp_Pnt(6, 2, 3), 1e-9));
}

// A negative radius raises before any label is added or any counter value is taken.
TEST_F(CircleCreator, NegativeRadiusRaisesBeforeAnythingIsWritten)
{
    EXPECT_TRUE(RaisesKernelFailure([] { CircleShapeParaCreator().CreateCircle(gp_Pnt(0, 0, 0), -1.0); }));
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 0);
}

// SetShapeParameter stores -1 without checking it. A direct UpdateShape then raises and leaves no
// command open, while the registry catches the failure, leaves the feature out of the trace and
// keeps the old edge.
TEST_F(CircleCreator, StoredNegativeRadiusFailsTheRebuildAndKeepsTheEdge)
{
    CircleShapeParaCreator creator;
    TDF_Label label = creator.CreateCircle(gp_Pnt(0, 0, 0), 5.0);
    const TopoDS_Shape before = ShapeOf(label);
    gp_Pnt center(0, 0, 0);
    double radius = -1.0;
    creator.SetShapeParameter(label, center, radius);
    double stored = 0.0;
    creator.GetParameter(label, center, stored);
    EXPECT_EQ(stored, -1.0);

    EXPECT_TRUE(RaisesKernelFailure([&] { creator.UpdateShape(label); }));
    EXPECT_FALSE(m_doc->HasOpenCommand());
    // Through the registry the failure is caught and the feature left out of the trace.
    EXPECT_FALSE(RecomputeFeature(label));
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
}

// The counter is shared by all creators, so two values taken elsewhere make the circle's name end
// in 2.
TEST_F(CircleCreator, NamesFollowTheSharedCounter)
{
    SarnNameIndexMgr::GetGlobeIndex(); // a box
    SarnNameIndexMgr::GetGlobeIndex(); // a cylinder
    EXPECT_EQ(NameOf(CircleShapeParaCreator().CreateCircle(gp_Pnt(0, 0, 0), 1.0)), "Circle2");
}

// Scaling by 2 about the origin takes the centre (1,2,0) to (2,4,0) and the radius 3 to 6. The box
// is then x 2±6 = -4..8, y 4±6 = -2..10, z 0.
TEST_F(CircleCreator, ScaledCloneScalesCentreAndRadius)
{
    CircleShapeParaCreator creator;
    TDF_Label label = creator.CreateCircle(gp_Pnt(1, 2, 0), 3.0);
    gp_Trsf twice;
    twice.SetScale(gp_Pnt(0, 0, 0), 2.0);
    const TDF_Label copy = creator.PerformClone(label, twice);
    ASSERT_FALSE(copy.IsNull());
    gp_Pnt center;
    double radius = 0.0;
    creator.GetParameter(copy, center, radius);
    EXPECT_TRUE(center.IsEqual(gp_Pnt(2, 4, 0), 1e-12));
    EXPECT_NEAR(radius, 6.0, 1e-12);
    ExpectBoxNear(BoxOf(ShapeOf(copy)), {-4, -2, 0, 8, 10, 0});
}

// With the registry off, the full ten-child layout is still written; only the registration is
// skipped.
TEST_F(CircleCreator, ParametricModeOffRegistersNothing)
{
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label label = CircleShapeParaCreator().CreateCircle(gp_Pnt(0, 0, 0), 1.0);
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(label.NbChildren(), 10);
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
}

// Eleven children: the eight attribute children plus the centre and both radii. The major radius
// lies along X, so the vertex sits at (10, 0, 0).
TEST_F(EllipseCreator, PassesThroughItsAxisEndsWithTheVertexOnPlusX)
{
    const TDF_Label label = EllipseShapeParaCreator().CreateEllipse(gp_Pnt(0, 0, 0), 10.0, 5.0);
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(label.NbChildren(), 11);
    const TopoDS_Shape edge = ShapeOf(label);
    for (const gp_Pnt& p : {gp_Pnt(10, 0, 0), gp_Pnt(0, 5, 0), gp_Pnt(-10, 0, 0), gp_Pnt(0, -5, 0)})
        EXPECT_LT(DistanceTo(edge, p), 1e-9);
    TopoDS_Vertex v1;
    TopoDS_Vertex v2;
    TopExp::Vertices(TopoDS::Edge(edge), v1, v2);
    EXPECT_TRUE(BRep_Tool::Pnt(v1).IsEqual(gp_Pnt(10, 0, 0), 1e-9));
}

// A minor radius above the major one raises without a label or a counter value, so the next good
// ellipse is Ellipse0.
TEST_F(EllipseCreator, MinorAboveMajorRaisesAndLeavesTheCounter)
{
    EXPECT_TRUE(RaisesKernelFailure([] { EllipseShapeParaCreator().CreateEllipse(gp_Pnt(0, 0, 0), 5.0, 10.0); }));
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
    EXPECT_EQ(NameOf(EllipseShapeParaCreator().CreateEllipse(gp_Pnt(0, 0, 0), 10.0, 5.0)), "Ellipse0");
}

TEST_F(EllipseCreator, MoveThatFailsToRebuildWritesNothing)
{
    EllipseShapeParaCreator creator;
    TDF_Label label = creator.CreateEllipse(gp_Pnt(0, 0, 0), 10.0, 5.0);
    // A stored minor radius above the major one: the moved ellipse cannot be built.
    gp_Pnt center(0, 0, 0);
    double major = 5.0;
    double minor = 10.0;
    creator.SetShapeParameter(label, center, major, minor);
    const TopoDS_Shape before = ShapeOf(label);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(1, 0, 0));
    // The move must rebuild from the stored radii, and that rebuild raises.
    EXPECT_TRUE(RaisesKernelFailure([&] { creator.PerformTransform(label, move); }));
    // Starts from (9, 9, 9) so that an exact match with the origin proves the stored centre was
    // read and was not moved to (1, 0, 0).
    gp_Pnt stored(9, 9, 9);
    creator.GetParameter(label, stored, major, minor);
    EXPECT_TRUE(stored.IsEqual(gp_Pnt(0, 0, 0), 0.0));
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
    EXPECT_FALSE(m_doc->HasOpenCommand());
}

} // namespace test_circle_ellipse_cpp
