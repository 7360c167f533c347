// B-spline and Bezier creators: the point-list storage, repeated points, refusals, the
// stored degree and periodic flag of a B-spline, and the pole limit of a Bezier curve.

#include "CurvePrimitiveTestSupport.h"

#include "BSplineShapeParaCreator.h"
#include "BezierShapeParaCreator.h"
#include "SarnNameIndexMgr.h"
#include "ShapeLabelMgr.h"

#include "OvraTestSupport.h"

#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Standard_Failure.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataXtd_Position.hxx>
#include <TDF_Tool.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <functional>

namespace test_bspline_bezier_cpp {

using namespace curve_test;

namespace {

// Adds nothing to DocFixture, so each BSpline test runs on the fixture's fresh document under its
// own suite name.
class BSplineCreator : public DocFixture
{
};

class BezierCreator : public DocFixture
{
};

// Reads the label's shape as an edge and returns its underlying curve. DownCast gives a null
// handle when that curve is not a CurveType, so callers that need it check IsNull first. The
// edge's parameter range goes into first and last and is then discarded.
template <typename CurveType>
Handle(CurveType) CurveOf(const TDF_Label& label)
{
    double first = 0.0;
    double last = 0.0;
    return Handle(CurveType)::DownCast(BRep_Tool::Curve(TopoDS::Edge(ShapeOf(label)), first, last));
}

// Builds six points on the circle of radius 10 about the origin in the XY plane, 60 degrees apart
// and starting at (10, 0, 0); for example, i = 1 gives (5, 8.66, 0). It returns a new vector on
// each call, so a test can edit one copy and still compare against fresh ones.
std::vector<gp_Pnt> Hexagon()
{
    std::vector<gp_Pnt> points;
    for (int i = 0; i < 6; ++i)
        points.emplace_back(10.0 * std::cos(i * M_PI / 3.0), 10.0 * std::sin(i * M_PI / 3.0), 0.0);
    return points;
}

} // namespace

// The first two points coincide. The curve is built from the distinct points, yet it still passes
// within 1e-7 of all four, and the stored list keeps the duplicate as its second entry.
TEST_F(BSplineCreator, RepeatedPointsAreSkippedForTheCurveButStored)
{
    BSplineShapeParaCreator creator;
    const std::vector<gp_Pnt> points = {gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(2, 1, 0)};
    const TDF_Label label = creator.CreateBSpline(points);
    ASSERT_FALSE(label.IsNull());
    // Nine children: the eight attribute children plus "ControlPoints".
    EXPECT_EQ(label.NbChildren(), 9);
    for (const gp_Pnt& p : points)
        EXPECT_LT(DistanceTo(ShapeOf(label), p), 1e-7);
    std::vector<gp_Pnt> stored;
    creator.GetParameter(label, stored);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_TRUE(stored[1].IsEqual(gp_Pnt(0, 0, 0), 0.0));
}

// One point, or two points 1e-8 apart, leave fewer than two distinct points. Both calls return a
// null label and add no shape label. The next good curve is still named BSpline0, so a refusal
// takes no value from the name counter.
TEST_F(BSplineCreator, TooFewDistinctPointsAreRefusedWithoutANumber)
{
    BSplineShapeParaCreator creator;
    EXPECT_TRUE(creator.CreateBSpline({gp_Pnt(1, 1, 1)}).IsNull());
    EXPECT_TRUE(creator.CreateBSpline({gp_Pnt(0, 0, 0), gp_Pnt(1e-8, 0, 0)}).IsNull());
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
    EXPECT_EQ(NameOf(creator.CreateBSpline({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)})), "BSpline0");
}

// Five points are replaced by three. The list keeps its five child labels, but tags 4 and 5 lose
// their attributes, so GetParameter reads only three points and the recompute passes through the
// new middle point.
TEST_F(BSplineCreator, ShorterListClearsLeftoverPoints)
{
    BSplineShapeParaCreator creator;
    TDF_Label label = creator.CreateBSpline(
        {gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0), gp_Pnt(3, 1, 0), gp_Pnt(4, 0, 0)});
    creator.SetShapeParameter(label, {gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 0), gp_Pnt(2, 0, 0)});
    const TDF_Label list = ChildNamed(label, "ControlPoints");
    EXPECT_EQ(list.NbChildren(), 5);
    // FindChild with Standard_False only looks the label up and never creates it. The labels still
    // exist, since NbChildren stays 5, but they hold no attribute.
    EXPECT_FALSE(list.FindChild(4, Standard_False).HasAttribute());
    EXPECT_FALSE(list.FindChild(5, Standard_False).HasAttribute());
    std::vector<gp_Pnt> stored;
    creator.GetParameter(label, stored);
    EXPECT_EQ(stored.size(), 3u);

    EXPECT_TRUE(RecomputeFeature(label));
    EXPECT_LT(DistanceTo(ShapeOf(label), gp_Pnt(1, 2, 0)), 1e-7);
}

// Builds, by hand, a label at tag 77 under Main that has CtrlPt_n children directly under it, with
// no "ControlPoints" list between them. GetParameter still reads both points in tag order.
TEST_F(BSplineCreator, PointChildrenDirectlyUnderTheLabelAreRead)
{
    const TDF_Label label = m_doc->Main().FindChild(77, Standard_True);
    const gp_Pnt expected[] = {gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0)};
    for (int i = 0; i < 2; ++i) {
        const TDF_Label child = label.FindChild(i + 1, Standard_True);
        const std::string name = "CtrlPt_" + std::to_string(i + 1);
        TDataStd_AsciiString::Set(child, TCollection_AsciiString(name.c_str()));
        TDataXtd_Position::Set(child, expected[i]);
    }
    std::vector<gp_Pnt> points;
    BSplineShapeParaCreator().GetParameter(label, points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[1].IsEqual(expected[1], 0.0));
}

// Three points with degree 3, 1, 0 or -4 and the periodic flag set. In each case the curve from
// CreateBSplineEx is still registered and has exactly the poles of the plain CreateBSpline curve,
// so the options have no effect on its shape.
TEST_F(BSplineCreator, FewPointsOrLowDegreeGiveThePlainCurve)
{
    BSplineShapeParaCreator creator;
    const std::vector<gp_Pnt> points = {gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0)};
    const TDF_Label plain = creator.CreateBSpline(points);
    for (int degree : {3, 1, 0, -4}) {
        const TDF_Label ex = creator.CreateBSplineEx(points, degree, true);
        ASSERT_FALSE(ex.IsNull());
        EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(ex)));
        const Handle(Geom_BSplineCurve) a = CurveOf<Geom_BSplineCurve>(plain);
        const Handle(Geom_BSplineCurve) b = CurveOf<Geom_BSplineCurve>(ex);
        ASSERT_EQ(a->NbPoles(), b->NbPoles());
        for (int i = 1; i <= a->NbPoles(); ++i)
            EXPECT_TRUE(a->Pole(i).IsEqual(b->Pole(i), 1e-12));
    }
}

// A periodic cubic through the hexagon gives a closed edge, and GetCurveOptions reads back degree
// 3 and periodic. After the first point moves to (12, 0, 0), the registry rebuild keeps the curve
// periodic and passes within 1e-3 of the new point.
TEST_F(BSplineCreator, PeriodicCurveKeepsItsOptionsThroughARebuild)
{
    BSplineShapeParaCreator creator;
    TDF_Label label = creator.CreateBSplineEx(Hexagon(), 3, true);
    ASSERT_FALSE(label.IsNull());
    EXPECT_TRUE(CurveOf<Geom_BSplineCurve>(label)->IsPeriodic());
    EXPECT_TRUE(BRep_Tool::IsClosed(ShapeOf(label)));
    int degree = 0;
    bool periodic = false;
    ASSERT_TRUE(creator.GetCurveOptions(label, degree, periodic));
    EXPECT_EQ(degree, 3);
    EXPECT_TRUE(periodic);

    std::vector<gp_Pnt> points = Hexagon();
    points[0] = gp_Pnt(12, 0, 0);
    creator.SetShapeParameter(label, points);
    EXPECT_TRUE(RecomputeFeature(label));
    EXPECT_TRUE(CurveOf<Geom_BSplineCurve>(label)->IsPeriodic());
    EXPECT_LT(DistanceTo(ShapeOf(label), gp_Pnt(12, 0, 0)), 1e-3);
}

// CreateBSpline writes no option children, so GetCurveOptions returns false. It also leaves its
// outputs untouched: the sentinel 99 survives. The curve is not periodic even through a closed set
// of points.
TEST_F(BSplineCreator, PlainCurveHasNoOptionChildren)
{
    BSplineShapeParaCreator creator;
    const TDF_Label label = creator.CreateBSpline(Hexagon());
    int degree = 99;
    bool periodic = true;
    EXPECT_FALSE(creator.GetCurveOptions(label, degree, periodic));
    EXPECT_EQ(degree, 99);
    EXPECT_FALSE(CurveOf<Geom_BSplineCurve>(label)->IsPeriodic());
}

// A clone scaled by 2 about the origin stores each hexagon point doubled, for example (10, 0, 0)
// becomes (20, 0, 0). It stays periodic, so the clone carries the option children over.
TEST_F(BSplineCreator, ScaledCloneDoublesThePointsAndKeepsTheOptions)
{
    BSplineShapeParaCreator creator;
    TDF_Label label = creator.CreateBSplineEx(Hexagon(), 3, true);
    gp_Trsf twice;
    twice.SetScale(gp_Pnt(0, 0, 0), 2.0);
    const TDF_Label copy = creator.PerformClone(label, twice);
    ASSERT_FALSE(copy.IsNull());
    std::vector<gp_Pnt> stored;
    creator.GetParameter(copy, stored);
    ASSERT_EQ(stored.size(), 6u);
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_TRUE(stored[i].IsEqual(Hexagon()[i].Scaled(gp_Pnt(0, 0, 0), 2.0), 1e-12));
    EXPECT_TRUE(CurveOf<Geom_BSplineCurve>(copy)->IsPeriodic());
}

// A single-point list cannot be rebuilt. The recompute leaves the feature out of the trace, and
// the old edge stays in place as the same shape.
TEST_F(BSplineCreator, SinglePointEditIsNotRebuilt)
{
    BSplineShapeParaCreator creator;
    TDF_Label label = creator.CreateBSpline({gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0)});
    const TopoDS_Shape before = ShapeOf(label);
    creator.SetShapeParameter(label, {gp_Pnt(5, 5, 5)});
    EXPECT_FALSE(RecomputeFeature(label));
    EXPECT_TRUE(ShapeOf(label).IsSame(before));
}

// For poles (0,0), (1,2) and (2,0), the value at t = 0.5 is 0.25·P0 + 0.5·P1 + 0.25·P2 = (1, 1,
// 0). The degree is the pole count minus one.
TEST_F(BezierCreator, QuadraticCurvePassesMidwayBetweenItsPoles)
{
    const TDF_Label label =
        BezierShapeParaCreator().CreateBezier({gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 0), gp_Pnt(2, 0, 0)});
    ASSERT_FALSE(label.IsNull());
    const Handle(Geom_BezierCurve) curve = CurveOf<Geom_BezierCurve>(label);
    ASSERT_FALSE(curve.IsNull());
    EXPECT_EQ(curve->Degree(), 2);
    EXPECT_TRUE(curve->Value(0.5).IsEqual(gp_Pnt(1, 1, 0), 1e-12));
    EXPECT_EQ(ChildNames(ChildNamed(label, "ControlPoints")),
              (std::vector<std::string>{"CtrlPt_1", "CtrlPt_2", "CtrlPt_3"}));
}

// Builds 27 zigzag points; tooMany keeps all 27 and points drops to 26. The 27-pole attempt raises
// inside the kernel and leaves no shape label. The 26-pole curve is then named Bezier0, so the
// failed attempt took no counter value.
TEST_F(BezierCreator, TwentySixPolesAreTheLimit)
{
    std::vector<gp_Pnt> points;
    for (int i = 0; i < 27; ++i)
        points.emplace_back(i, (i % 2) ? 1.0 : 0.0, 0.0);
    std::vector<gp_Pnt> tooMany = points;
    points.pop_back();
    EXPECT_TRUE(RaisesKernelFailure([&] { BezierShapeParaCreator().CreateBezier(tooMany); }));
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
    const TDF_Label label = BezierShapeParaCreator().CreateBezier(points);
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(NameOf(label), "Bezier0");
}

// Unlike the B-spline, the Bezier creator keeps a repeated point as its own pole.
TEST_F(BezierCreator, RepeatedPointStaysAPole)
{
    const TDF_Label label =
        BezierShapeParaCreator().CreateBezier({gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)});
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(CurveOf<Geom_BezierCurve>(label)->NbPoles(), 3);
}

// Each GetGlobeIndex call hands out the next value, as the circle naming test shows. Getting 0
// here shows that the refused creation took no number.
TEST_F(BezierCreator, FewerThanTwoPointsAreRefused)
{
    EXPECT_TRUE(BezierShapeParaCreator().CreateBezier({gp_Pnt(1, 1, 1)}).IsNull());
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 0);
}

// With the registry disabled, the creator still builds the label but does not register it.
TEST_F(BezierCreator, ParametricModeOffRegistersNothing)
{
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label label = BezierShapeParaCreator().CreateBezier({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)});
    ASSERT_FALSE(label.IsNull());
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
}

// The label is found again by its entry string after the save, close and reopen. Its degree and
// periodic flag come back from the stored children, and RebuildShape is called on the creator
// directly rather than through the registry.
TEST_F(BSplineCreator, OptionsSurviveXmlRoundTrip)
{
    TDF_Label label = BSplineShapeParaCreator().CreateBSplineEx(Hexagon(), 3, true);
    ASSERT_FALSE(label.IsNull());
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    ASSERT_TRUE(SaveCloseAndReopen(ovra_test::CaseFolder() + "/bspline.xml"));

    TDF_Label reopened;
    TDF_Tool::Label(m_doc->GetData(), entry, reopened, Standard_False);
    ASSERT_FALSE(reopened.IsNull());
    BSplineShapeParaCreator creator;
    int degree = 0;
    bool periodic = false;
    ASSERT_TRUE(creator.GetCurveOptions(reopened, degree, periodic));
    EXPECT_EQ(degree, 3);
    EXPECT_TRUE(periodic);
    EXPECT_TRUE(creator.RebuildShape(reopened));
    EXPECT_TRUE(CurveOf<Geom_BSplineCurve>(reopened)->IsPeriodic());
}

// The new point is the fourth child of "ControlPoints". MarkDirtyFromParam on that label marks the
// owning feature, and the trace then holds exactly that feature's key.
TEST_F(BezierCreator, AddedPointDrivesTheCurveThroughTheRegistry)
{
    BezierShapeParaCreator creator;
    TDF_Label label = creator.CreateBezier({gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 0), gp_Pnt(2, 0, 0)});
    creator.SetShapeParameter(label, {gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 0), gp_Pnt(2, 0, 0), gp_Pnt(3, 3, 0)});
    const TDF_Label added = ChildNamed(label, "ControlPoints").FindChild(4, Standard_False);
    ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
    registry.MarkDirtyFromParam(added);
    registry.RecomputeAllDirty(true);
    EXPECT_EQ(registry.GetLastRebuiltFeatureKeys(), std::vector<std::string>{KeyOf(label)});
    EXPECT_EQ(CurveOf<Geom_BezierCurve>(label)->NbPoles(), 4);
}

} // namespace test_bspline_bezier_cpp
