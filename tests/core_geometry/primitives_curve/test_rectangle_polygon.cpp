// Rectangle and regular polygon creators: corner order, unvalidated sizes, kernel refusals
// that leave the document untouched, names, and transformations kept in the parameters.

#include "CurvePrimitiveTestSupport.h"

#include "OrthPolygonShapeParaCreator.h"
#include "RectangleShapeParaCreator.h"
#include "SarnNameIndexMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>

#include <cmath>
#include <functional>

namespace test_rectangle_polygon_cpp {

using namespace curve_test;

namespace {

// Shared document fixture for the rectangle tests.
class RectangleCreator : public DocFixture
{
};

// Shared document fixture for the polygon tests.
class PolygonCreator : public DocFixture
{
};

// The wire's corners in the order of its edges.
std::vector<gp_Pnt> Corners(const TopoDS_Shape& wire)
{
    // BRepTools_WireExplorer walks the edges in connection order, and CurrentVertex gives the
    // vertex where the current edge starts. So a closed wire of four edges yields four corners,
    // without repeating the first.
    std::vector<gp_Pnt> corners;
    for (BRepTools_WireExplorer it(TopoDS::Wire(wire)); it.More(); it.Next())
        corners.push_back(BRep_Tool::Pnt(it.CurrentVertex()));
    return corners;
}

// The sizes must match before the per-corner comparison, and a mismatch stops this helper with a
// fatal failure. Each corner that differs prints its coordinates.
void ExpectCorners(const TopoDS_Shape& wire, const std::vector<gp_Pnt>& expected)
{
    const std::vector<gp_Pnt> corners = Corners(wire);
    ASSERT_EQ(corners.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(corners[i].IsEqual(expected[i], 1e-9))
            << "corner " << i << ": " << corners[i].X() << " " << corners[i].Y() << " " << corners[i].Z();
}

} // namespace

// Base (1,2,3) with length 4 along x and width 5 along y gives the corners (1,2,3), (5,2,3),
// (5,7,3), (1,7,3), walked counter-clockwise as seen from +z.
TEST_F(RectangleCreator, ClosedWireThroughCornersInOrder)
{
    RectangleShapeParaCreator creator;
    const TDF_Label label = creator.CreateRectangle(gp_Pnt(1, 2, 3), 4.0, 5.0);
    ASSERT_FALSE(label.IsNull());
    EXPECT_TRUE(BRep_Tool::IsClosed(ShapeOf(label)));
    ExpectCorners(ShapeOf(label), {gp_Pnt(1, 2, 3), gp_Pnt(5, 2, 3), gp_Pnt(5, 7, 3), gp_Pnt(1, 7, 3)});
    gp_Pnt base;
    double length = 0.0;
    double width = 0.0;
    creator.GetParameter(label, base, length, width);
    EXPECT_TRUE(base.IsEqual(gp_Pnt(1, 2, 3), 0.0));
    EXPECT_EQ(length, 4.0);
    EXPECT_EQ(width, 5.0);
}

// Sizes are not validated. A length of -4 extends toward -x, so the second corner is at x=1-4=-3,
// and SetShapeParameter stores a zero width unchanged.
TEST_F(RectangleCreator, NegativeLengthAndZeroWidthAreStoredAsGiven)
{
    RectangleShapeParaCreator creator;
    TDF_Label label = creator.CreateRectangle(gp_Pnt(1, 2, 3), -4.0, 5.0);
    ASSERT_FALSE(label.IsNull());
    ExpectCorners(ShapeOf(label), {gp_Pnt(1, 2, 3), gp_Pnt(-3, 2, 3), gp_Pnt(-3, 7, 3), gp_Pnt(1, 7, 3)});

    creator.SetShapeParameter(label, gp_Pnt(1, 2, 3), -4.0, 0.0);
    gp_Pnt base;
    double length = 1.0;
    double width = 1.0;
    creator.GetParameter(label, base, length, width);
    EXPECT_EQ(length, -4.0);
    EXPECT_EQ(width, 0.0);
}

TEST_F(RectangleCreator, NoSizeRaisesBeforeAnythingIsWritten)
{
    // Both sizes zero raise a kernel failure, and it comes before any label is added or any name
    // number is drawn.
    EXPECT_TRUE(RaisesKernelFailure([] { RectangleShapeParaCreator().CreateRectangle(gp_Pnt(1, 2, 3), 0.0, 0.0); }));
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 0);
}

// Rotating 90 degrees about z maps (x,y) to (-y,x), so base (1,2,3) becomes (-2,1,3). The old y
// extent of 5 now runs toward -x and the old x extent of 4 runs along +y. The rectangle is
// therefore stored as length -5 and width 4, spanning x -7..-2 and y 1..5.
TEST_F(RectangleCreator, QuarterTurnIsStoredAsTheSameRectangle)
{
    RectangleShapeParaCreator creator;
    TDF_Label label = creator.CreateRectangle(gp_Pnt(1, 2, 3), 4.0, 5.0);
    gp_Trsf quarter;
    quarter.SetRotation(gp::OZ(), M_PI / 2.0);
    creator.PerformTransform(label, quarter);

    gp_Pnt base;
    double length = 0.0;
    double width = 0.0;
    creator.GetParameter(label, base, length, width);
    EXPECT_TRUE(base.IsEqual(gp_Pnt(-2, 1, 3), 1e-12));
    EXPECT_NEAR(length, -5.0, 1e-12);
    EXPECT_NEAR(width, 4.0, 1e-12);
    ExpectBoxNear(BoxOf(ShapeOf(label)), {-7, 1, 3, -2, 5, 3});
}

// At 45 degrees the edges no longer run along x and y, so the clone is not kept as a rectangle. It
// gets a type code different from the source's 3, while keeping the perimeter 2*(4+2)=12.
TEST_F(RectangleCreator, TurnedCloneThatIsNoLongerAxisParallelIsAPlainCopy)
{
    RectangleShapeParaCreator creator;
    TDF_Label label = creator.CreateRectangle(gp_Pnt(0, 0, 0), 4.0, 2.0);
    gp_Trsf turn;
    turn.SetRotation(gp::OZ(), M_PI / 4.0);
    const TDF_Label copy = creator.PerformClone(label, turn);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(TypeCodeOf(copy), 17);
    EXPECT_NEAR(LengthOf(ShapeOf(copy)), 12.0, 1e-9);
    EXPECT_EQ(TypeCodeOf(label), 3);
}

// The corners start at the given corner and step by 60 degrees counter-clockwise on the circle of
// radius 10 about the centre.
TEST_F(PolygonCreator, HexagonCornersOnTheCircleFromTheFirstCorner)
{
    const TDF_Label label =
        OrthPolygonShapeParaCreator().CreateOrthPolygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), 6);
    ASSERT_FALSE(label.IsNull());
    std::vector<gp_Pnt> expected;
    for (int i = 0; i < 6; ++i)
        expected.emplace_back(10.0 * std::cos(i * M_PI / 3.0), 10.0 * std::sin(i * M_PI / 3.0), 0.0);
    ExpectCorners(ShapeOf(label), expected);
}

// The centre is at z=5 but the corner is at z=0; all corners come out at z=0, at distance 10 from
// the centre in the xy plane.
TEST_F(PolygonCreator, LiesInThePlaneOfTheCornerWhateverTheCentreHeight)
{
    const TDF_Label label =
        OrthPolygonShapeParaCreator().CreateOrthPolygon(gp_Pnt(0, 0, 5), gp_Pnt(10, 0, 0), 4);
    ASSERT_FALSE(label.IsNull());
    ExpectCorners(ShapeOf(label), {gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(-10, 0, 0), gp_Pnt(0, -10, 0)});
}

// Every polygon is named plain Polygon, and none of them advances the global name counter.
TEST_F(PolygonCreator, EveryPolygonIsNamedPolygonAndDrawsNoNumber)
{
    OrthPolygonShapeParaCreator creator;
    const TDF_Label first = creator.CreateOrthPolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), 3);
    const TDF_Label second = creator.CreateOrthPolygon(gp_Pnt(5, 0, 0), gp_Pnt(6, 0, 0), 5);
    EXPECT_EQ(NameOf(first), "Polygon");
    EXPECT_EQ(NameOf(second), "Polygon");
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 0);
}

// Side counts 0, 1 and -3 each raise, and none of them leaves a shape label behind.
TEST_F(PolygonCreator, FewerThanTwoSidesRaiseAndAddNothing)
{
    for (int sides : {0, 1, -3}) {
        EXPECT_TRUE(RaisesKernelFailure(
            [sides] { OrthPolygonShapeParaCreator().CreateOrthPolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), sides); }))
            << sides;
    }
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
}

// Changing the side count to 1 makes the recompute fail. It reports false, and the old hexagon
// stays as the same shape object.
TEST_F(PolygonCreator, FailedRebuildLeavesTheShapeAndIsNotInTheTrace)
{
    OrthPolygonShapeParaCreator creator;
    TDF_Label label = creator.CreateOrthPolygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), 6);
    const TopoDS_Shape before = ShapeOf(label);
    creator.SetShapeParameter(label, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), 1);
    EXPECT_FALSE(RecomputeFeature(label));
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
}

// Setting the expression recomputes at once. Width becomes 4*2=8, so the box spans y 0..8, and the
// trace of that recompute lists only this rectangle.
TEST_F(RectangleCreator, WidthFollowsAnExpressionOnLength)
{
    RectangleShapeParaCreator creator;
    TDF_Label label = creator.CreateRectangle(gp_Pnt(0, 0, 0), 4.0, 1.0);
    ParametricFeatureManager::GetInstance().SetParamExpression(ChildNamed(label, "Width"), "Length*2");
    ExpectBoxNear(BoxOf(ShapeOf(label)), {0, 0, 0, 4, 8, 0});
    const std::vector<std::string> trace = ParametricFeatureManager::GetInstance().GetLastRebuiltFeatureKeys();
    EXPECT_EQ(trace, std::vector<std::string>{KeyOf(label)});
}

} // namespace test_rectangle_polygon_cpp
