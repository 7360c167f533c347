// Patch surfaces through points and hole filling with per-edge levels and fallbacks.

#include "OperationsTestSupport.h"

#include "AdvancedSurfaceOp.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>

namespace test_patch_fill_cpp {

using namespace ops_test;

namespace {

// The four edges of a square and then its first edge again: the filling gives up on it,
// while a plane face can still be made on the wire.
TopoDS_Wire SquareWithARepeatedEdge()
{
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (TopExp_Explorer it(SquareWire(0, 0, 4), TopAbs_EDGE); it.More(); it.Next())
        builder.Add(wire, it.Current());
    builder.Add(wire, Segment(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)));
    return wire;
}

bool IsPlane(const TopoDS_Face& face)
{
    return !Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face)).IsNull();
}

// The top face of a box: its edges lie on the box's side faces too.
TopoDS_Wire TopOfBox()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(4, 4, 4).Shape();
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) {
        if (BoxOf(it.Current()).zmin > 3.9)
            return BRepTools::OuterWire(TopoDS::Face(it.Current()));
    }
    return TopoDS_Wire();
}

} // namespace

TEST(FillHole, RefusesWiresWithoutEdges)
{
    EXPECT_TRUE(AdvancedSurfaceOp::FillHole(TopoDS_Wire(), SurfaceContinuityG0).IsNull());
    TopoDS_Wire empty;
    BRep_Builder().MakeWire(empty);
    EXPECT_TRUE(AdvancedSurfaceOp::FillHole(empty, SurfaceContinuityG1).IsNull());
}

TEST(FillHole, FillsAndFallsBackStepByStep)
{
    struct Case
    {
        const char* name;
        TopoDS_Wire wire;
        std::vector<FillHoleEdgeConstraint> constraints;
        SurfaceContinuityLevel level;
        double area;
        bool plane;
    };
    const TopoDS_Wire square = SquareWire(0, 0, 4);
    const std::vector<Case> cases = {
        {"position", square, {}, SurfaceContinuityG0, 16.0, false},
        // Tangency along free edges cannot be met: the position-only filling stands in.
        {"tangency without neighbours", square, {}, SurfaceContinuityG1, 16.0, false},
        {"one edge asks for tangency", square, {{2, 1, 1.0}}, SurfaceContinuityG0, 16.0, false},
        {"filling gives up", SquareWithARepeatedEdge(), {}, SurfaceContinuityG0, 16.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopoDS_Face face = AdvancedSurfaceOp::FillHole(c.wire, c.constraints, c.level);
        ASSERT_FALSE(face.IsNull());
        EXPECT_NEAR(AreaOf(face), c.area, 1e-3);
        EXPECT_EQ(IsPlane(face), c.plane);
    }
}

TEST(FillHole, ConstraintsOutsideTheEdgesChangeNothingAndTheFirstCounts)
{
    const TopoDS_Wire square = SquareWire(0, 0, 4);
    const TopoDS_Face plain = AdvancedSurfaceOp::FillHole(square, SurfaceContinuityG0);
    for (const std::vector<FillHoleEdgeConstraint>& constraints :
         {std::vector<FillHoleEdgeConstraint>{{0, 2, 1.0}}, std::vector<FillHoleEdgeConstraint>{{5, 2, 1.0}},
          // Level 3 is no level: position only.
          std::vector<FillHoleEdgeConstraint>{{1, 3, 1.0}},
          // The second constraint on edge 1 is not read.
          std::vector<FillHoleEdgeConstraint>{{1, 0, 1.0}, {1, 2, 1.0}}}) {
        const TopoDS_Face face = AdvancedSurfaceOp::FillHole(square, constraints, SurfaceContinuityG0);
        ASSERT_FALSE(face.IsNull());
        EXPECT_NEAR(AreaOf(face), AreaOf(plain), 1e-9);
        EXPECT_TRUE(BRepCheck_Analyzer(face).IsValid());
    }
}

TEST(FillHole, TangencyAlongEdgesThatHaveNeighbours)
{
    const TopoDS_Face face = AdvancedSurfaceOp::FillHole(TopOfBox(), SurfaceContinuityG1);
    ASSERT_FALSE(face.IsNull());
    EXPECT_NEAR(AreaOf(face), 16.0, 1e-2);
}

TEST(PatchSurface, PassesThroughItsPoints)
{
    EXPECT_TRUE(AdvancedSurfaceOp::BuildPatchSurface(TopoDS_Wire(), {}, 1.0, 0).IsNull());
    const TopoDS_Wire square = SquareWire(0, 0, 4);
    // The boundary only.
    const TopoDS_Face flat = AdvancedSurfaceOp::BuildPatchSurface(square, {}, 1.0, 0);
    ASSERT_FALSE(flat.IsNull());
    EXPECT_NEAR(AreaOf(flat), 16.0, 1e-3);
    EXPECT_NEAR(BoxOf(flat).zmax, 0.0, 1e-3);

    // A raised middle point makes a dome over the square, for every stiffness.
    for (double stiffness : {-1.0, 0.5, 1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(stiffness);
        const TopoDS_Face dome = AdvancedSurfaceOp::BuildPatchSurface(square, {gp_Pnt(2, 2, 1)}, stiffness, 0);
        ASSERT_FALSE(dome.IsNull());
        EXPECT_NEAR(BoxOf(dome).zmax, 1.0, 0.05);
        EXPECT_GT(AreaOf(dome), 16.0);
    }
    // Tangency and curvature (and any continuity above 2, which reads as curvature) cannot be
    // met along free edges: the second attempt, position only, still builds the patch.
    for (int continuity : {1, 2, 3}) {
        SCOPED_TRACE(continuity);
        const TopoDS_Face patch = AdvancedSurfaceOp::BuildPatchSurface(square, {gp_Pnt(2, 2, 1)}, 1.0, continuity);
        ASSERT_FALSE(patch.IsNull());
        EXPECT_NEAR(BoxOf(patch).zmax, 1.0, 0.05);
    }
}

} // namespace test_patch_fill_cpp
