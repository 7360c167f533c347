// Two-rail sweep, surface extension, trimming, curve projection and surface intersection.

#include "OperationsTestSupport.h"

#include "AdvancedSurfaceOp.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <string>

namespace test_sweep_extend_trim_cpp {

using namespace ops_test;

namespace {

// Rails along x at y = 0 and y = 4, and square sections across them.
TopoDS_Shape Rail(double y)
{
    // Each rail is a single 10-long edge along x, at height z = 0.
    return Segment(gp_Pnt(0, y, 0), gp_Pnt(10, y, 0));
}

TopoDS_Wire Section(double x)
{
    // Each section is a 4 by 4 square in the plane x = const. Its bottom corners lie on both
    // rails, at y = 0 and y = 4.
    return PolygonWire({gp_Pnt(x, 0, 0), gp_Pnt(x, 4, 0), gp_Pnt(x, 4, 4), gp_Pnt(x, 0, 4)});
}

TopoDS_Face PlaneFace(double size)
{
    // The face is the square [0, size] by [0, size] on the plane z = 0.
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), 0, size, 0, size).Face();
}

// Faces without an underlying surface: a bare one, and one bounded by a wire whose edges have
// no curves on a surface either.
std::vector<std::pair<std::string, TopoDS_Face>> FacesWithoutSurface()
{
    TopoDS_Face bounded;
    BRep_Builder builder;
    builder.MakeFace(bounded);
    builder.Add(bounded, SquareWire(0, 0, 4));
    return {{"bare", TopoDS::Face(BrokenFace())}, {"bounded", bounded}};
}

} // namespace

TEST(Sweep2, RefusesMissingSectionsAndRails)
{
    // A sweep with no section is refused.
    EXPECT_TRUE(AdvancedSurfaceOp::BuildSweep2(Rail(0), Rail(4), {}, 1).IsNull());
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp::Origin()).Vertex();
    // A vertex is refused as a rail.
    EXPECT_TRUE(AdvancedSurfaceOp::BuildSweep2(vertex, Rail(4), {Section(0)}, 1).IsNull());
    // This rail is two segments with a gap between x = 5 and x = 6, and a rail that is not
    // connected is refused.
    TopoDS_Compound apart;
    BRep_Builder builder;
    builder.MakeCompound(apart);
    builder.Add(apart, Segment(gp_Pnt(0, 4, 0), gp_Pnt(5, 4, 0)));
    builder.Add(apart, Segment(gp_Pnt(6, 4, 0), gp_Pnt(10, 4, 0)));
    EXPECT_TRUE(AdvancedSurfaceOp::BuildSweep2(Rail(0), apart, {Section(0)}, 1).IsNull());
}

TEST(Sweep2, OneClosedSectionIsSweptIntoASolid)
{
    // A closed wire and a face built on it each sweep into a solid.
    for (const TopoDS_Shape& section : {TopoDS_Shape(Section(0)), TopoDS_Shape(BRepBuilderAPI_MakeFace(Section(0)).Face())}) {
        const TopoDS_Shape swept = AdvancedSurfaceOp::BuildSweep2(Rail(0), Rail(4), {section}, 1);
        ASSERT_FALSE(swept.IsNull());
        EXPECT_EQ(swept.ShapeType(), TopAbs_SOLID);
        // The volume is a 4 * 4 cross section times the 10 length of the rails, 160. The abs makes
        // the check pass whichever orientation the solid ends up with.
        EXPECT_NEAR(std::abs(VolumeOf(swept)), 160.0, 1e-3);
    }
    // An open section leaves the sweep a shell.
    const TopoDS_Wire open = BRepBuilderAPI_MakeWire(Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 4)),
                                                     Segment(gp_Pnt(0, 0, 4), gp_Pnt(0, 4, 4)))
                                 .Wire();
    // The open L section has legs of 4 + 4 = 8, and sweeping it along 10 gives an area of 80.
    const TopoDS_Shape shell = AdvancedSurfaceOp::BuildSweep2(Rail(0), Rail(4), {open}, 1);
    ASSERT_FALSE(shell.IsNull());
    EXPECT_EQ(shell.ShapeType(), TopAbs_SHELL);
    EXPECT_NEAR(AreaOf(shell), 80.0, 1e-3);
}

TEST(Sweep2, SeveralSectionsAreLoftedAlongTheRails)
{
    // Continuity values outside 0..2, here -1 and 7, still give a valid loft.
    for (int continuity : {-1, 0, 2, 7}) {
        SCOPED_TRACE(continuity);
        const TopoDS_Shape loft =
            AdvancedSurfaceOp::BuildSweep2(Rail(0), Rail(4), {Section(0), Section(5), Section(10)}, continuity);
        ASSERT_FALSE(loft.IsNull());
        // Even though all three sections are closed, the loft gives no solid.
        EXPECT_EQ(CountOf(loft, TopAbs_SOLID), 0);
        EXPECT_TRUE(BRepCheck_Analyzer(loft).IsValid());
        // The rails pull the middle section half way toward them (down by 1); the end
        // sections stay where they are.
        ExpectBoxNear(BoxOf(loft), {0, 0, -1, 10, 4, 4}, 1e-4);
    }
}

TEST(Sweep2, ASectionThatSpansNoPlaneIsRefused)
{
    // The pipe keeps the section on both rails by scaling it in its own plane; these give the
    // pipe no plane. The last pairs a closed and an open section, which the loft refuses, so
    // the pipe is tried with both.
    const TopoDS_Shape straight = Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 4, 0));
    const TopoDS_Wire collinear =
        BRepBuilderAPI_MakeWire(Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 2, 0)), Segment(gp_Pnt(0, 2, 0), gp_Pnt(0, 4, 0)))
            .Wire();
    const TopoDS_Wire twisted = BRepBuilderAPI_MakeWire(Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 4)),
                                                        Segment(gp_Pnt(0, 0, 4), gp_Pnt(0, 4, 4)),
                                                        Segment(gp_Pnt(0, 4, 4), gp_Pnt(2, 4, 0)))
                                    .Wire();
    const TopoDS_Wire skewLoop = PolygonWire({gp_Pnt(0, 0, 0), gp_Pnt(0, 4, 0), gp_Pnt(1, 4, 4), gp_Pnt(0, 0, 4)});
    // The first face of a cylinder with its axis along x is the curved side, which is the case
    // below.
    TopExp_Explorer side(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 2, 0), gp::DX()), 2, 1).Shape(), TopAbs_FACE);
    const struct
    {
        const char* name;
        std::vector<TopoDS_Shape> sections;
    } cases[] = {
        {"one straight edge", {straight}},
        {"the same edge as a wire", {BRepBuilderAPI_MakeWire(TopoDS::Edge(straight)).Wire()}},
        {"collinear edges", {collinear}},
        {"an open wire out of plane", {twisted}},
        {"a closed wire out of plane", {skewLoop}},
        {"the side of a cylinder", {side.Current()}},
        {"a straight edge after a closed section", {Section(0), Segment(gp_Pnt(10, 0, 0), gp_Pnt(10, 4, 0))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must be refused at every continuity level from 0 to 2.
        for (int continuity : {0, 1, 2})
            EXPECT_TRUE(AdvancedSurfaceOp::BuildSweep2(Rail(0), Rail(4), c.sections, continuity).IsNull());
    }
    // Two straight sections are lofted, which needs no plane.
    const TopoDS_Shape ruled = AdvancedSurfaceOp::BuildSweep2(
        Rail(0), Rail(4), {straight, Segment(gp_Pnt(10, 0, 0), gp_Pnt(10, 4, 0))}, 1);
    ASSERT_FALSE(ruled.IsNull());
    // Two 4-long straight sections 10 apart rule a 4 * 10 = 40 area.
    EXPECT_NEAR(AreaOf(ruled), 40.0, 1e-6);
}

TEST(ExtendSurface, GrowsAcrossTheChosenBoundary)
{
    const TopoDS_Face face = PlaneFace(4);
    // A null face is refused, and so are extension lengths of 0 and -1.
    EXPECT_TRUE(AdvancedSurfaceOp::ExtendSurface(TopoDS_Face(), 1, 1, 0).IsNull());
    EXPECT_TRUE(AdvancedSurfaceOp::ExtendSurface(face, 0, 1, 0).IsNull());
    EXPECT_TRUE(AdvancedSurfaceOp::ExtendSurface(face, -1, 1, 0).IsNull());
    struct Case
    {
        int edgeIndex;
        Box3 box;
    };
    // Edges 1 to 4 grow the square toward -x, +x, -y and +y in turn. The indices 0 and 9 are out
    // of range and behave like 2. Each result is 4 * 4 + 2 * 4 = 24.
    const std::vector<Case> cases = {{1, {-2, 0, 0, 4, 4, 0}}, {2, {0, 0, 0, 6, 4, 0}}, {3, {0, -2, 0, 4, 4, 0}},
                                     {4, {0, 0, 0, 4, 6, 0}},  {0, {0, 0, 0, 6, 4, 0}}, {9, {0, 0, 0, 6, 4, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edgeIndex);
        for (int continuity : {0, 1, 2}) {
            SCOPED_TRACE(continuity);
            const TopoDS_Shape extended = AdvancedSurfaceOp::ExtendSurface(face, 2.0, c.edgeIndex, continuity);
            ASSERT_FALSE(extended.IsNull());
            ExpectBoxNear(BoxOf(extended), c.box, 1e-6);
            EXPECT_NEAR(AreaOf(extended), 24.0, 1e-6);
        }
    }
}

TEST(ExtendSurface, AHoleIsNotCarriedOver)
{
    const TopoDS_Shape plate =
        BRepAlgoAPI_Cut(PlaneFace(4), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp::DZ()), 1, 2)).Shape();
    TopExp_Explorer holed(plate, TopAbs_FACE);
    const TopoDS_Shape extended = AdvancedSurfaceOp::ExtendSurface(TopoDS::Face(holed.Current()), 1.0, 2, 0);
    ASSERT_FALSE(extended.IsNull());
    EXPECT_EQ(CountOf(extended, TopAbs_WIRE), 1);
    // The area is the full 4 by 5 rectangle, 20, with no circle taken out. Keeping the hole would
    // give about 16 - pi + 4, and the single wire shows no inner loop is left.
    EXPECT_NEAR(AreaOf(extended), 20.0, 1e-6);
}

// Faces without a surface are refused by extend, by trim with and without projection, by
// projection along a direction or the normal, and by intersection on either side, even inside a
// shell.
TEST(SurfaceOperations, AFaceWithoutSurfaceIsRefused)
{
    const TopoDS_Shape across = Segment(gp_Pnt(2, 0, 0), gp_Pnt(2, 4, 0));
    const TopoDS_Shape above = Segment(gp_Pnt(0, 1, 3), gp_Pnt(4, 1, 3));
    const gp_Dir down(0, 0, -1);
    for (const auto& [name, face] : FacesWithoutSurface()) {
        SCOPED_TRACE(name);
        for (int edgeIndex : {1, 2, 3, 4}) {
            for (int continuity : {0, 1, 2})
                EXPECT_TRUE(AdvancedSurfaceOp::ExtendSurface(face, 1.0, edgeIndex, continuity).IsNull());
        }
        EXPECT_TRUE(AdvancedSurfaceOp::TrimSurface(face, across, false).IsNull());
        EXPECT_TRUE(AdvancedSurfaceOp::TrimSurface(face, above, true).IsNull());
        EXPECT_TRUE(AdvancedSurfaceOp::ProjectCurveToSurface(above, face, nullptr).IsNull());
        EXPECT_TRUE(AdvancedSurfaceOp::ProjectCurveToSurface(above, face, &down).IsNull());
        // A shape is refused when any of its faces has no surface, whichever side it is on.
        TopoDS_Shell shell;
        BRep_Builder builder;
        builder.MakeShell(shell);
        builder.Add(shell, PlaneFace(4));
        builder.Add(shell, face);
        const TopoDS_Shape box = MakeBox(gp_Pnt(1, 1, -1), 2, 2, 2);
        for (const TopoDS_Shape& shape : {TopoDS_Shape(face), TopoDS_Shape(shell)}) {
            EXPECT_TRUE(AdvancedSurfaceOp::IntersectSurfaces(shape, box).IsNull());
            EXPECT_TRUE(AdvancedSurfaceOp::IntersectSurfaces(box, shape).IsNull());
        }
    }
}

TEST(TrimSurface, SplitsTheFaceIntoAllItsPieces)
{
    const TopoDS_Face face = PlaneFace(4);
    // A null face is refused, and so is a null cutting shape.
    EXPECT_TRUE(AdvancedSurfaceOp::TrimSurface(TopoDS_Face(), Segment(gp_Pnt(2, 0, 0), gp_Pnt(2, 4, 0)), false).IsNull());
    EXPECT_TRUE(AdvancedSurfaceOp::TrimSurface(face, TopoDS_Shape(), false).IsNull());

    // The segment at x = 2 crosses the whole face, giving two 2 by 4 halves that add up to 16.
    const TopoDS_Shape halves = AdvancedSurfaceOp::TrimSurface(face, Segment(gp_Pnt(2, 0, 0), gp_Pnt(2, 4, 0)), false);
    ASSERT_FALSE(halves.IsNull());
    EXPECT_EQ(CountOf(halves, TopAbs_FACE), 2);
    EXPECT_NEAR(AreaOf(halves), 16.0, 1e-6);

    // A curve above the face is projected onto it first.
    const TopoDS_Shape projected =
        AdvancedSurfaceOp::TrimSurface(face, Segment(gp_Pnt(0, 1, 3), gp_Pnt(4, 1, 3)), true);
    ASSERT_FALSE(projected.IsNull());
    EXPECT_EQ(CountOf(projected, TopAbs_FACE), 2);
    EXPECT_NEAR(AreaOf(projected), 16.0, 1e-6);
    // Only wires and edges can be projected.
    EXPECT_TRUE(AdvancedSurfaceOp::TrimSurface(face, MakeBox(gp::Origin(), 1, 1, 1), true).IsNull());
}

TEST(ProjectCurve, AlongADirectionOrTheNormalOntoTheFirstFace)
{
    const TopoDS_Shape curve = Segment(gp_Pnt(1, 1, 5), gp_Pnt(3, 1, 5));
    const gp_Dir down(0, 0, -1);
    // Projecting along -z drops the segment from z = 5 to z = 0 and leaves its x and y as they
    // were.
    const TopoDS_Shape along = AdvancedSurfaceOp::ProjectCurveToSurface(curve, PlaneFace(4), &down);
    ASSERT_FALSE(along.IsNull());
    ExpectBoxNear(BoxOf(along), {1, 1, 0, 3, 1, 0}, 1e-6);

    // A null direction projects along the normal. For this plane that is the same as projecting
    // along -z.
    const TopoDS_Shape normal = AdvancedSurfaceOp::ProjectCurveToSurface(curve, PlaneFace(4), nullptr);
    ASSERT_FALSE(normal.IsNull());
    ExpectBoxNear(BoxOf(normal), {1, 1, 0, 3, 1, 0}, 1e-6);

    // A solid target: its first face only (the x = 0 side of a box).
    const TopoDS_Shape box = MakeBox(gp::Origin(), 4, 4, 4);
    TopExp_Explorer first(box, TopAbs_FACE);
    ASSERT_NEAR(BoxOf(first.Current()).xmax, 0.0, 1e-9);
    const gp_Dir west(-1, 0, 0);
    const TopoDS_Shape onSide =
        AdvancedSurfaceOp::ProjectCurveToSurface(Segment(gp_Pnt(9, 1, 1), gp_Pnt(9, 3, 1)), box, &west);
    ASSERT_FALSE(onSide.IsNull());
    EXPECT_NEAR(BoxOf(onSide).xmax, 0.0, 1e-6);

    // A null curve, a solid given as the curve, and an edge given as the target are all refused.
    EXPECT_TRUE(AdvancedSurfaceOp::ProjectCurveToSurface(TopoDS_Shape(), box, &down).IsNull());
    EXPECT_TRUE(AdvancedSurfaceOp::ProjectCurveToSurface(box, box, &down).IsNull());
    EXPECT_TRUE(AdvancedSurfaceOp::ProjectCurveToSurface(curve, Segment(gp::Origin(), gp_Pnt(1, 0, 0)), &down).IsNull());
}

TEST(IntersectSurfaces, SectionOfAnyTwoShapes)
{
    const TopoDS_Shape box = MakeBox(gp::Origin(), 4, 4, 4);
    const TopoDS_Face cut = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 2), gp::DZ()), -1, 5, -1, 5).Face();
    // The plane z = 2 crosses the box's four side faces, giving 4 edges.
    const TopoDS_Shape section = AdvancedSurfaceOp::IntersectSurfaces(box, cut);
    ASSERT_FALSE(section.IsNull());
    EXPECT_EQ(CountOf(section, TopAbs_EDGE), 4);
    // Apart: an empty section still passes.
    const TopoDS_Shape none = AdvancedSurfaceOp::IntersectSurfaces(box, MakeBox(gp_Pnt(10, 0, 0), 1, 1, 1));
    // Shapes that do not touch give a section that is not null and holds no edges.
    ASSERT_FALSE(none.IsNull());
    EXPECT_EQ(CountOf(none, TopAbs_EDGE), 0);
    // A null second shape is refused.
    EXPECT_TRUE(AdvancedSurfaceOp::IntersectSurfaces(box, TopoDS_Shape()).IsNull());
}

} // namespace test_sweep_extend_trim_cpp
