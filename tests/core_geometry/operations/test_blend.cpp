// The blend face between two edges: validation statuses, the frame and seed of the
// constrained route, and the shaping of the free blend.

#include "OperationsTestSupport.h"

#include "AdvancedSurfaceOp.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <limits>

namespace test_blend_cpp {

using namespace ops_test;

namespace {

// Edge 1 along x at y = 0, edge 2 along x at y = 5, and the plane face that carries edge 1.
struct Fixture
{
    TopoDS_Face floor = PolygonFace({gp_Pnt(0, -5, 0), gp_Pnt(10, -5, 0), gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0)});
    TopoDS_Edge edge1 = EdgeOfFloorAtY0();
    TopoDS_Edge edge2 = Segment(gp_Pnt(0, 5, 0), gp_Pnt(10, 5, 0));

    TopoDS_Edge EdgeOfFloorAtY0() const
    {
        for (TopExp_Explorer it(floor, TopAbs_EDGE); it.More(); it.Next()) {
            const Box3 box = BoxOf(it.Current());
            if (std::abs(box.ymin) < 1e-9 && std::abs(box.ymax) < 1e-9)
                return TopoDS::Edge(it.Current());
        }
        return TopoDS_Edge();
    }

    BlendSurfaceBuildOptions Options(const TopoDS_Face& face1 = TopoDS_Face(), int c1 = 0,
                                     const TopoDS_Face& face2 = TopoDS_Face(), int c2 = 0) const
    {
        BlendSurfaceBuildOptions options;
        options.boundary1 = {edge1, face1, c1};
        options.boundary2 = {edge2, face2, c2};
        return options;
    }
};

TopoDS_Edge FullCircle()
{
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 3), gp::DZ()), 2.0)).Edge();
}

Handle(Geom_BSplineSurface) SurfaceOf(const TopoDS_Face& face)
{
    return Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
}

} // namespace

TEST(BlendValidation, StatusesInTheirOrder)
{
    const Fixture f;
    ASSERT_FALSE(f.edge1.IsNull());
    // Not a plane: the kernel makes a curve on any plane for any edge.
    TopExp_Explorer side(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 0, 0), gp::DZ()), 1, 1).Shape(), TopAbs_FACE);
    const TopoDS_Face elsewhere = TopoDS::Face(side.Current());
    struct Case
    {
        const char* name;
        BlendSurfaceBuildOptions options;
        BlendSurfaceInputStatus status;
    };
    auto with = [&f](std::function<void(BlendSurfaceBuildOptions&)> change) {
        BlendSurfaceBuildOptions options = f.Options();
        change(options);
        return options;
    };
    const std::vector<Case> cases = {
        {"free", f.Options(), BlendInputOk},
        {"supported", f.Options(f.floor, 1), BlendInputOk},
        {"no edge 1", with([](auto& o) { o.boundary1.edge.Nullify(); }), BlendInputNullEdge1},
        {"no edges", with([](auto& o) { o.boundary1.edge.Nullify(); o.boundary2.edge.Nullify(); }),
         BlendInputNullEdge1},
        {"no edge 2", with([](auto& o) { o.boundary2.edge.Nullify(); }), BlendInputNullEdge2},
        {"same edge", with([&f](auto& o) { o.boundary2.edge = f.edge1; }), BlendInputSameEdges},
        {"same edge reversed", with([&f](auto& o) { o.boundary2.edge = TopoDS::Edge(f.edge1.Reversed()); }),
         BlendInputSameEdges},
        {"closed edge 1", with([](auto& o) { o.boundary1.edge = FullCircle(); }), BlendInputDegenerateEdge1},
        {"closed edge 2", with([](auto& o) { o.boundary2.edge = FullCircle(); }), BlendInputDegenerateEdge2},
        {"G1 without face 1", f.Options(TopoDS_Face(), 1), BlendInputMissingSupportFace1},
        {"G2 without face 2", f.Options(TopoDS_Face(), 0, TopoDS_Face(), 2), BlendInputMissingSupportFace2},
        {"face 1 elsewhere", f.Options(elsewhere, 0), BlendInputEdge1NotOnSupportFace1},
        {"face 2 elsewhere", f.Options(f.floor, 1, elsewhere, 0), BlendInputEdge2NotOnSupportFace2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AdvancedSurfaceOp::ValidateBlendSurfaceInput(c.options), c.status);
        if (c.status != BlendInputOk) {
            EXPECT_TRUE(AdvancedSurfaceOp::BuildBlendSurface(c.options).IsNull());
            EXPECT_TRUE(AdvancedSurfaceOp::BuildBlendBoundaryFrame(c.options).IsNull());
        }
    }
}

TEST(BlendRoute, ConstrainedWhenASideNamesAFaceOrAContinuity)
{
    const Fixture f;
    EXPECT_FALSE(AdvancedSurfaceOp::RequiresConstrainedBlendSolve(f.Options()));
    EXPECT_TRUE(AdvancedSurfaceOp::RequiresConstrainedBlendSolve(f.Options(f.floor)));
    EXPECT_TRUE(AdvancedSurfaceOp::RequiresConstrainedBlendSolve(f.Options(TopoDS_Face(), 0, TopoDS_Face(), 1)));
}

TEST(BlendFrame, EdgesRunningTheSameWayAreJoinedEndToEnd)
{
    const Fixture f;
    const BlendSurfaceBuildOptions options = f.Options(f.floor, 1);
    const TopoDS_Wire frame = AdvancedSurfaceOp::BuildBlendBoundaryFrame(options);
    ASSERT_FALSE(frame.IsNull());
    EXPECT_TRUE(frame.Closed());
    EXPECT_EQ(CountOf(frame, TopAbs_EDGE), 4);
    // Edge 1, A1 to B1, edge 2 reversed, B0 to A0: a 10 by 5 rectangle.
    ExpectBoxNear(BoxOf(frame), {0, 0, 0, 10, 5, 0});

    const TopoDS_Face seed = AdvancedSurfaceOp::BuildBlendBoundarySeedSurface(options);
    ASSERT_FALSE(seed.IsNull());
    EXPECT_NEAR(AreaOf(seed), 50.0, 0.05);
    const TopoDS_Face blend = AdvancedSurfaceOp::BuildBlendSurface(options);
    ASSERT_FALSE(blend.IsNull());
    EXPECT_TRUE(BRepCheck_Analyzer(blend).IsValid());
    EXPECT_NEAR(AreaOf(blend), 50.0, 0.05);

    // Edge 2 running the other way enters in its own orientation: the same rectangle.
    BlendSurfaceBuildOptions crossed = options;
    crossed.boundary2.edge = Segment(gp_Pnt(10, 5, 0), gp_Pnt(0, 5, 0));
    ExpectBoxNear(BoxOf(AdvancedSurfaceOp::BuildBlendBoundaryFrame(crossed)), {0, 0, 0, 10, 5, 0});
}

TEST(BlendFrame, EdgesSharingAnEndGiveNoFrameAndFallBackToTheFreeBlend)
{
    Fixture f;
    f.edge2 = Segment(gp_Pnt(10, 0, 0), gp_Pnt(10, 5, 3));
    const BlendSurfaceBuildOptions options = f.Options(f.floor, 0);
    EXPECT_EQ(AdvancedSurfaceOp::ValidateBlendSurfaceInput(options), BlendInputOk);
    EXPECT_TRUE(AdvancedSurfaceOp::BuildBlendBoundaryFrame(options).IsNull());
    EXPECT_TRUE(AdvancedSurfaceOp::BuildBlendBoundarySeedSurface(options).IsNull());
    const TopoDS_Face blend = AdvancedSurfaceOp::BuildBlendSurface(options);
    ASSERT_FALSE(blend.IsNull());
    EXPECT_FALSE(SurfaceOf(blend).IsNull());
}

TEST(FreeBlend, InteriorPolesAreDrawnTowardTheSpanAndSag)
{
    const Fixture f;
    const TopoDS_Face blend = AdvancedSurfaceOp::BuildBlendSurface(f.edge1, f.edge2, 0, 1.0);
    ASSERT_FALSE(blend.IsNull());
    Handle(Geom_BSplineSurface) surface = SurfaceOf(blend);
    ASSERT_FALSE(surface.IsNull());
    // Two straight rows got a third from the knot at V 0.5, then shaping moved it.
    ASSERT_EQ(surface->NbVPoles(), 3);
    const int nU = surface->NbUPoles();
    for (int i = 1; i <= nU; ++i) {
        SCOPED_TRACE(i);
        const gp_Pnt a = surface->Pole(i, 1);
        const gp_Pnt b = surface->Pole(i, 3);
        const gp_Vec d(a, b);
        // The inserted pole lay on the span, so only the sag moves it: L + 4 t (1-t) a n with
        // t = 1/2 and a = (0.7 - 1) x 0.04 x max(1, |D|).
        gp_Vec tu = i < nU ? gp_Vec(a, surface->Pole(i + 1, 1)) : gp_Vec(surface->Pole(i - 1, 1), a);
        const gp_Dir n(d.Crossed(tu));
        const gp_Pnt expected =
            gp_Pnt(a.XYZ() + 0.5 * d.XYZ() + (-0.3 * 0.04 * std::max(1.0, d.Magnitude())) * n.XYZ());
        EXPECT_LT(surface->Pole(i, 2).Distance(expected), 1e-9);
    }
    // The free blend spans the two edges.
    ExpectBoxNear(BoxOf(blend), {0, 0, -0.06, 10, 5, 0}, 1e-3);
}

TEST(FreeBlend, EdgesRunningAgainstEachOtherAreJoinedStartToStart)
{
    const TopoDS_Edge forth = Segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const TopoDS_Edge back = Segment(gp_Pnt(10, 5, 0), gp_Pnt(0, 5, 0));
    const TopoDS_Face blend = AdvancedSurfaceOp::BuildBlendSurface(forth, back, 0, 1.0);
    ASSERT_FALSE(blend.IsNull());
    // Not folded through itself: it covers the strip between the edges once, sagging by
    // 0.06 at mid-span.
    EXPECT_NEAR(AreaOf(blend), 50.0, 0.05);
    const Box3 box = BoxOf(blend);
    ExpectBoxNear({box.xmin, box.ymin, 0, box.xmax, box.ymax, box.zmax - box.zmin}, {0, 0, 0, 10, 5, 0.06}, 1e-3);
}

TEST(FreeBlend, InfluenceIsClampedAndNonFiniteMeansOne)
{
    const Fixture f;
    auto sag = [&f](double influence) {
        const TopoDS_Face blend = AdvancedSurfaceOp::BuildBlendSurface(f.edge1, f.edge2, 0, influence);
        Handle(Geom_BSplineSurface) surface = SurfaceOf(blend);
        return surface.IsNull() ? std::nan("") : std::abs(surface->Pole(1, 2).Z());
    };
    // |a| = (1 - s) x 0.04 x 5 with s = 0.6 + 0.1 w.
    EXPECT_NEAR(sag(1.0), 0.3 * 0.2, 1e-9);
    EXPECT_NEAR(sag(5.0), 0.2 * 0.2, 1e-9);
    EXPECT_NEAR(sag(-1.0), 0.4 * 0.2, 1e-9);
    EXPECT_NEAR(sag(std::numeric_limits<double>::quiet_NaN()), 0.3 * 0.2, 1e-9);
    EXPECT_NEAR(sag(std::numeric_limits<double>::infinity()), 0.3 * 0.2, 1e-9);
}

TEST(FreeBlend, RefusalsOfTheEdgeForms)
{
    const Fixture f;
    EXPECT_TRUE(AdvancedSurfaceOp::BuildBlendSurface(TopoDS_Edge(), f.edge2, 0, 1.0).IsNull());
    EXPECT_TRUE(AdvancedSurfaceOp::BuildBlendSurface(f.edge1, f.edge1, 0, 1.0).IsNull());
    EXPECT_TRUE(AdvancedSurfaceOp::BuildBlendSurface(f.edge1, FullCircle(), 0, 1.0).IsNull());
    // Continuity 7 is clamped to 2: the constrained route, which has no support face.
    EXPECT_TRUE(AdvancedSurfaceOp::BuildBlendSurface(f.edge1, f.edge2, 7, 1.0).IsNull());
    // With a support face the constrained route fills the frame.
    BlendSurfaceOptions options;
    options.supportFace1 = f.floor;
    const TopoDS_Face supported = BuildBlendSurfaceWithOptions(f.edge1, f.edge2, options);
    ASSERT_FALSE(supported.IsNull());
    EXPECT_NEAR(AreaOf(supported), 50.0, 0.05);
    EXPECT_FALSE(BuildBlendSurfaceWithOptions(f.edge1, f.edge2, BlendSurfaceOptions()).IsNull());
}

} // namespace test_blend_cpp
