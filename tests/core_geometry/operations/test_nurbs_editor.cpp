// B-spline faces from control grids and their edits on copies of the surface.

#include "OperationsTestSupport.h"

#include "NurbsSurfaceEditor.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Ax2.hxx>

namespace test_nurbs_editor_cpp {

using namespace ops_test;

namespace {

// Rows step along x and columns along y. z = (i * j) % 3 * 0.1 lifts some points off the plane: i
// = 2, j = 2 gives 4 % 3 = 1, so z = 0.1.
std::vector<std::vector<gp_Pnt>> Grid(int rows, int columns)
{
    std::vector<std::vector<gp_Pnt>> grid(rows);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j)
            grid[i].push_back(gp_Pnt(i, j, (i * j) % 3 * 0.1));
    }
    return grid;
}

Handle(Geom_BSplineSurface) SurfaceOf(const TopoDS_Face& face)
{
    // DownCast yields a null handle when the face's surface is not a B-spline, which the tests
    // assert against.
    return Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
}

// Knots and multiplicities along U (or V).
std::vector<double> Knots(const Handle(Geom_BSplineSurface)& s, bool alongU = true)
{
    // The OCCT arrays here run from 1 to the knot count; their values are then copied into a
    // vector for comparison.
    TColStd_Array1OfReal knots(1, alongU ? s->NbUKnots() : s->NbVKnots());
    if (alongU)
        s->UKnots(knots);
    else
        s->VKnots(knots);
    return std::vector<double>(knots.begin(), knots.end());
}

std::vector<int> Mults(const Handle(Geom_BSplineSurface)& s, bool alongU = true)
{
    TColStd_Array1OfInteger mults(1, alongU ? s->NbUKnots() : s->NbVKnots());
    if (alongU)
        s->UMultiplicities(mults);
    else
        s->VMultiplicities(mults);
    return std::vector<int>(mults.begin(), mults.end());
}

void ExpectKnots(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // A fatal assertion in a helper only leaves the helper, so the calling test goes on after a
    // size mismatch.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12);
}

} // namespace

// Each case gives the grid size, the requested degrees, the degrees expected back and the clamped
// knots. Degrees are held between 1 and points - 1: 2 points with degree 3 give 1, 3 columns give
// 2, and 0 or -2 give 1. For 5 points of degree 2, the ends carry multiplicity 3 and 5 - 2 - 1 = 2
// interior knots fall at 1/3 and 2/3.
TEST(NurbsGrid, DegreesAndClampedUniformKnots)
{
    struct Case
    {
        int rows, columns, uDegree, vDegree;
        int expectedU, expectedV;
        std::vector<double> uKnots;
        std::vector<int> uMults;
        std::vector<double> vKnots;
        std::vector<int> vMults;
    };
    const std::vector<Case> cases = {
        {2, 2, 3, 3, 1, 1, {0, 1}, {2, 2}, {0, 1}, {2, 2}},
        {4, 3, 3, 3, 3, 2, {0, 1}, {4, 4}, {0, 1}, {3, 3}},
        {5, 5, 2, 2, 2, 2, {0, 1.0 / 3, 2.0 / 3, 1}, {3, 1, 1, 3}, {0, 1.0 / 3, 2.0 / 3, 1}, {3, 1, 1, 3}},
        {3, 4, 0, -2, 1, 1, {0, 0.5, 1}, {2, 1, 2}, {0, 1.0 / 3, 2.0 / 3, 1}, {2, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
        const TopoDS_Face face = NurbsSurfaceEditor::CreateSurfaceFromControlGrid(Grid(c.rows, c.columns), c.uDegree,
                                                                                 c.vDegree);
        ASSERT_FALSE(face.IsNull());
        Handle(Geom_BSplineSurface) s = SurfaceOf(face);
        ASSERT_FALSE(s.IsNull());
        EXPECT_EQ(s->UDegree(), c.expectedU);
        EXPECT_EQ(s->VDegree(), c.expectedV);
        // Pole counts follow the grid: rows along U, columns along V.
        EXPECT_EQ(s->NbUPoles(), c.rows);
        EXPECT_EQ(s->NbVPoles(), c.columns);
        ExpectKnots(Knots(s), c.uKnots);
        EXPECT_EQ(Mults(s), c.uMults);
        ExpectKnots(Knots(s, false), c.vKnots);
        EXPECT_EQ(Mults(s, false), c.vMults);
        // Rows run along U.
        EXPECT_LT(s->Pole(2, 1).Distance(gp_Pnt(1, 0, 0)), 1e-12);
    }
}

// A row shorter than the others, a single row, a single column and an empty grid each give a null
// face.
TEST(NurbsGrid, RefusesRaggedOrTooSmallGrids)
{
    std::vector<std::vector<gp_Pnt>> ragged = Grid(3, 3);
    ragged[1].pop_back();
    EXPECT_TRUE(NurbsSurfaceEditor::CreateSurfaceFromControlGrid(ragged, 2, 2).IsNull());
    EXPECT_TRUE(NurbsSurfaceEditor::CreateSurfaceFromControlGrid(Grid(1, 4), 2, 2).IsNull());
    EXPECT_TRUE(NurbsSurfaceEditor::CreateSurfaceFromControlGrid(Grid(4, 1), 2, 2).IsNull());
    EXPECT_TRUE(NurbsSurfaceEditor::CreateSurfaceFromControlGrid({}, 2, 2).IsNull());
}

// Pole indices are 1-based. The edit gives the face a new identity and leaves the face that shared
// its surface with the old pole, so the surface is changed on a copy.
TEST(NurbsEdit, MovingAPoleLeavesFacesSharingTheSurfaceAlone)
{
    TopoDS_Face face = NurbsSurfaceEditor::CreateSurfaceFromControlGrid(Grid(4, 4), 3, 3);
    const TopoDS_Face shared = face;
    const gp_Pnt before = SurfaceOf(shared)->Pole(2, 3);
    ASSERT_TRUE(NurbsSurfaceEditor::MoveControlPoint(face, 2, 3, gp_Vec(0, 0, 5)));
    EXPECT_LT(SurfaceOf(face)->Pole(2, 3).Distance(before.Translated(gp_Vec(0, 0, 5))), 1e-12);
    EXPECT_FALSE(face.IsSame(shared));
    // The face that shared the surface still has its pole where it was.
    EXPECT_LT(SurfaceOf(shared)->Pole(2, 3).Distance(before), 1e-12);

    // Indices 0 and 5 lie outside 1..4 on a 4 x 4 grid, so each is refused and the face is left as
    // it was.
    for (const std::pair<int, int>& index : {std::pair<int, int>{0, 1}, {1, 0}, {5, 1}, {1, 5}}) {
        const TopoDS_Face kept = face;
        EXPECT_FALSE(NurbsSurfaceEditor::MoveControlPoint(face, index.first, index.second, gp_Vec(1, 0, 0)));
        EXPECT_TRUE(face.IsEqual(kept));
    }
    // A polygon face has no B-spline surface, so it is refused like the null face below.
    TopoDS_Face planar = PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)});
    const TopoDS_Face keptPlanar = planar;
    EXPECT_FALSE(NurbsSurfaceEditor::MoveControlPoint(planar, 1, 1, gp_Vec(1, 0, 0)));
    EXPECT_TRUE(planar.IsEqual(keptPlanar));
    TopoDS_Face none;
    EXPECT_FALSE(NurbsSurfaceEditor::MoveControlPoint(none, 1, 1, gp_Vec(1, 0, 0)));
}

// A 4 x 4 bilinear square has a radius-1 hole cut through it. Moving a pole, even by zero,
// rebuilds the face on the whole surface, so the hole's wire is gone and the area is the full 16
// rather than 16 - pi.
TEST(NurbsEdit, TrimmingIsNotKept)
{
    const TopoDS_Face square = NurbsSurfaceEditor::CreateSurfaceFromControlGrid(
        {{gp_Pnt(0, 0, 0), gp_Pnt(0, 4, 0)}, {gp_Pnt(4, 0, 0), gp_Pnt(4, 4, 0)}}, 1, 1);
    const TopoDS_Shape holed =
        BRepAlgoAPI_Cut(square, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp::DZ()), 1, 2)).Shape();
    TopExp_Explorer it(holed, TopAbs_FACE);
    TopoDS_Face face = TopoDS::Face(it.Current());
    ASSERT_EQ(CountOf(face, TopAbs_WIRE), 2);
    ASSERT_TRUE(NurbsSurfaceEditor::MoveControlPoint(face, 1, 1, gp_Vec(0, 0, 0)));
    EXPECT_EQ(CountOf(face, TopAbs_WIRE), 1);
    EXPECT_NEAR(AreaOf(face), 16.0, 1e-9);
}

// The whole face moves by the distance along the normal at its middle. A distance of 1e-8 is
// refused, and the copy that shared the surface stays at z = 0.
TEST(NurbsEdit, PushPullMovesTheWholeFaceAlongItsMiddleNormal)
{
    TopoDS_Face face = NurbsSurfaceEditor::CreateSurfaceFromControlGrid(
        {{gp_Pnt(0, 0, 0), gp_Pnt(0, 4, 0)}, {gp_Pnt(4, 0, 0), gp_Pnt(4, 4, 0)}}, 1, 1);
    const TopoDS_Face shared = face;
    EXPECT_FALSE(NurbsSurfaceEditor::PushPullFaceAlongNormal(face, 1e-8));
    ASSERT_TRUE(NurbsSurfaceEditor::PushPullFaceAlongNormal(face, 5.0));
    // The surface normal of this grid is +z (U along x, V along y).
    ExpectBoxNear(BoxOf(face), {0, 0, 5, 4, 4, 5}, 1e-6);
    ExpectBoxNear(BoxOf(shared), {0, 0, 0, 4, 4, 0}, 1e-6);
    TopoDS_Face planar = PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)});
    EXPECT_FALSE(NurbsSurfaceEditor::PushPullFaceAlongNormal(planar, 5.0));
}

TEST(NurbsEdit, ReparameterizingMapsTheKnots)
{
    // A 4 x 4 grid of degree 2 has 4 - 2 - 1 = 1 interior knot, at 0.5.
    TopoDS_Face face = NurbsSurfaceEditor::CreateSurfaceFromControlGrid(Grid(4, 4), 2, 2);
    ExpectKnots(Knots(SurfaceOf(face)), {0, 0.5, 1});
    const TopoDS_Face kept = face;
    // An empty U range (10 to 10) and a reversed V range (3 to 2) are refused and leave the face
    // as it was.
    EXPECT_FALSE(NurbsSurfaceEditor::ReparameterizeSurface(face, 10, 10, 0, 1));
    EXPECT_FALSE(NurbsSurfaceEditor::ReparameterizeSurface(face, 0, 1, 3, 2));
    EXPECT_TRUE(face.IsEqual(kept));
    // Knots map linearly: 0, 0.5, 1 become 10, 15, 20 along U and -1, 0, 1 along V, with
    // multiplicities unchanged.
    ASSERT_TRUE(NurbsSurfaceEditor::ReparameterizeSurface(face, 10, 20, -1, 1));
    ExpectKnots(Knots(SurfaceOf(face)), {10, 15, 20});
    ExpectKnots(Knots(SurfaceOf(face), false), {-1, 0, 1});
    EXPECT_EQ(Mults(SurfaceOf(face)), (std::vector<int>{3, 1, 3}));
    // Same poles, same shape in space.
    ExpectBoxNear(BoxOf(face), BoxOf(kept), 1e-6);
    // The copy kept before the edit still has its old knots.
    ExpectKnots(Knots(SurfaceOf(kept)), {0, 0.5, 1});
}

} // namespace test_nurbs_editor_cpp
