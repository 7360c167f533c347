// Face continuity across the first shared edge: levels by normal angle and curvature
// difference, with the faces' orientation and location applied.

#include "OperationsTestSupport.h"

#include "AdvancedSurfaceOp.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

namespace test_face_continuity_cpp {

using namespace ops_test;

namespace {

// A plane strip followed by a cylinder of the given radius that leaves it tangentially,
// both extruded along z from one wire: a shell of two faces sharing one edge.
TopoDS_Shape PlaneThenCylinder(double radius)
{
    const gp_Circ circle(gp_Ax2(gp_Pnt(10, radius, 0), gp::DZ()), radius);
    const double start = 1.5 * kPi;
    const TopoDS_Edge arc =
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, start, start + 0.1, Standard_True).Value()).Edge();
    const TopoDS_Wire profile = BRepBuilderAPI_MakeWire(Segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)), arc).Wire();
    return BRepPrimAPI_MakePrism(profile, gp_Vec(0, 0, 5)).Shape();
}

std::vector<TopoDS_Face> FacesOf(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        faces.push_back(TopoDS::Face(it.Current()));
    return faces;
}

void ExpectMetrics(const SurfaceContinuityMetrics& m, bool ok, bool shared, double angle, double delta, int level,
                   double tolerance = 1e-6)
{
    EXPECT_EQ(m.ok, ok);
    EXPECT_EQ(m.hasSharedBoundary, shared);
    EXPECT_NEAR(m.maxNormalAngleDeg, angle, tolerance);
    EXPECT_NEAR(m.maxCurvatureDelta, delta, tolerance);
    EXPECT_EQ(m.level, level);
}

} // namespace

TEST(FaceContinuity, NullFacesAndFacesApart)
{
    const TopoDS_Face a = PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)});
    const TopoDS_Face b = PolygonFace({gp_Pnt(5, 0, 0), gp_Pnt(6, 0, 0), gp_Pnt(6, 1, 0)});
    ExpectMetrics(AdvancedSurfaceOp::EvaluateFaceContinuity(a, TopoDS_Face(), 1e-6), false, false, 180, 1e9, 0);
    ExpectMetrics(AdvancedSurfaceOp::EvaluateFaceContinuity(TopoDS_Face(), a, 1e-6), false, false, 180, 1e9, 0);
    ExpectMetrics(AdvancedSurfaceOp::EvaluateFaceContinuity(a, b, 1e-6), true, false, 180, 1e9, 0);
}

TEST(FaceContinuity, LevelsOfCoplanarSharpAndTangentJoints)
{
    BRepBuilderAPI_Sewing sewing(1e-6);
    sewing.Add(PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0)}));
    sewing.Add(PolygonFace({gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 1, 0), gp_Pnt(1, 1, 0)}));
    sewing.Perform();
    const std::vector<TopoDS_Face> flat = FacesOf(sewing.SewedShape());
    ASSERT_EQ(flat.size(), 2u);
    ExpectMetrics(AdvancedSurfaceOp::EvaluateFaceContinuity(flat[0], flat[1], 1e-6), true, true, 0, 0, 2);

    const std::vector<TopoDS_Face> box = FacesOf(MakeBox(gp::Origin(), 1, 1, 1));
    // Faces 1 and 3 of a box are the x-min and y-min sides: they meet square.
    ExpectMetrics(AdvancedSurfaceOp::EvaluateFaceContinuity(box[0], box[2], 1e-6), true, true, 90, 0, 0);

    struct Case
    {
        double radius;
        int level;
    };
    for (const Case& c : {Case{200.0, 2}, Case{50.0, 1}}) {
        SCOPED_TRACE(c.radius);
        const std::vector<TopoDS_Face> faces = FacesOf(PlaneThenCylinder(c.radius));
        ASSERT_EQ(faces.size(), 2u);
        ExpectMetrics(AdvancedSurfaceOp::EvaluateFaceContinuity(faces[0], faces[1], 1e-6), true, true, 0,
                      1.0 / c.radius, c.level, 1e-6);
    }
}

TEST(FaceContinuity, ReversedFacesAreMeasuredWithTheirOutwardNormals)
{
    // Two squares side by side whose planes face opposite ways; sewing turns the second one
    // round, so the shell is flat and smooth even though the surfaces disagree.
    BRepBuilderAPI_Sewing sewing(1e-6);
    sewing.Add(BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), 0, 1, 0, 1).Face());
    sewing.Add(BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp_Pnt(1, 0, 0), -gp::DZ(), gp::DX())), 0, 1, -1, 0).Face());
    sewing.Perform();
    const std::vector<TopoDS_Face> faces = FacesOf(sewing.SewedShape());
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_NE(faces[0].Orientation(), faces[1].Orientation());
    ExpectMetrics(AdvancedSurfaceOp::EvaluateFaceContinuity(faces[0], faces[1], 1e-6), true, true, 0, 0, 2);
}

TEST(FaceContinuity, AMovedShapeReadsAsTheSameShapeBuiltInPlace)
{
    const TopoDS_Shape shell = PlaneThenCylinder(50.0);
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(3, 4, 5), gp_Dir(1, 1, 0)), 1.0);
    // A located shape (the surfaces stay where they were built).
    const TopoDS_Shape located = shell.Moved(TopLoc_Location(turn));
    const std::vector<TopoDS_Face> faces = FacesOf(located);
    ASSERT_EQ(faces.size(), 2u);
    ExpectMetrics(AdvancedSurfaceOp::EvaluateFaceContinuity(faces[0], faces[1], 1e-6), true, true, 0, 0.02, 1);
}

TEST(FaceContinuity, AConcaveFilletMeetsItsWallsTangentially)
{
    // An L-shaped block with the inside corner rounded.
    const TopoDS_Shape block =
        BRepAlgoAPI_Fuse(MakeBox(gp::Origin(), 10, 2, 5), MakeBox(gp::Origin(), 2, 10, 5)).Shape();
    BRepFilletAPI_MakeFillet fillet(block);
    for (TopExp_Explorer it(block, TopAbs_EDGE); it.More(); it.Next()) {
        const Box3 box = BoxOf(it.Current());
        if (std::abs(box.xmin - 2) < 1e-9 && std::abs(box.xmax - 2) < 1e-9 && std::abs(box.ymin - 2) < 1e-9 &&
            std::abs(box.ymax - 2) < 1e-9)
            fillet.Add(1.0, TopoDS::Edge(it.Current()));
    }
    ASSERT_EQ(fillet.NbContours(), 1);
    const TopoDS_Shape rounded = fillet.Shape();
    TopoDS_Face round;
    for (const TopoDS_Face& face : FacesOf(rounded)) {
        if (BRepAdaptor_Surface(face).GetType() == GeomAbs_Cylinder)
            round = face;
    }
    ASSERT_FALSE(round.IsNull());
    int walls = 0;
    for (const TopoDS_Face& face : FacesOf(rounded)) {
        if (face.IsSame(round))
            continue;
        const SurfaceContinuityMetrics m = AdvancedSurfaceOp::EvaluateFaceContinuity(round, face, 1e-6);
        if (!m.hasSharedBoundary || BRepAdaptor_Surface(face).Plane().Axis().Direction().IsParallel(gp::DZ(), 1e-6))
            continue;
        // The two walls the fillet runs into: tangent, not turned round.
        ++walls;
        EXPECT_TRUE(m.ok);
        EXPECT_LT(m.maxNormalAngleDeg, 1e-6);
        EXPECT_EQ(m.level, 1);
        EXPECT_NEAR(m.maxCurvatureDelta, 1.0, 1e-6);
    }
    EXPECT_EQ(walls, 2);
}

} // namespace test_face_continuity_cpp
