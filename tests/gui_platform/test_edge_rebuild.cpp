// Edges of coedge payloads: from their 3-D curve and end points, with p-curves on a surface,
// degenerated edges, and the shared-edge cache.
#include "ReplayCodecTestSupport.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <BRep_Builder.hxx>

namespace test_edge_rebuild_cpp {

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

// Both vertex-point flags are set, with start (1,0,0) and end (0,1,0). Tests append further
// members after it, preceded by a comma.
const char* kEnds = R"("hasStartVertexPoint":true,"hasEndVertexPoint":true,
                       "startVertexPoint":[1,0,0],"endVertexPoint":[0,1,0])";

QVariantMap Coedge(const std::string& members)
{
    // The member text is wrapped in braces and parsed as a JSON object.
    return JsonMap("{" + members + "}");
}

gp_Pnt Start(const TopoDS_Edge& edge)
{
    return BRep_Tool::Pnt(TopExp::FirstVertex(edge));
}

gp_Pnt End(const TopoDS_Edge& edge)
{
    return BRep_Tool::Pnt(TopExp::LastVertex(edge));
}

// A face on the whole surface with no wires, used only so BRep_Tool can look up the p-curves and
// closure an edge holds for that surface.
TopoDS_Face FaceOn(const Handle(Geom_Surface)& surface)
{
    TopoDS_Face face;
    BRep_Builder().MakeFace(face, surface, 1e-7);
    return face;
}

TEST(EdgeFromCurve, DegeneratedEdgeOnTheStartPoint)
{
    TopoDS_Edge edge;
    // A degenerated coedge gets a single vertex at the start point, used at both ends, and the
    // edge is marked degenerated.
    ASSERT_TRUE(rebuildEdgeFromCurve3d(Coedge(std::string(kEnds) + R"(,"isDegenerated":true)"), edge));
    EXPECT_TRUE(BRep_Tool::Degenerated(edge));
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(edge, first, last);
    EXPECT_TRUE(first.IsSame(last));
    EXPECT_TRUE(BRep_Tool::Pnt(first).IsEqual(gp_Pnt(1, 0, 0), 0.0));

    // With no curve3d and no degenerated flag, the rebuild fails and the edge is left null.
    EXPECT_FALSE(rebuildEdgeFromCurve3d(Coedge(kEnds), edge));
    EXPECT_TRUE(edge.IsNull());
}

TEST(EdgeFromCurve, LinesBetweenTheVertexPoints)
{
    TopoDS_Edge edge;
    // When both flags are set and the points differ, the vertex points (1,0,0) and (0,1,0)
    // override the analytic points (5,5,5) and (6,6,6).
    ASSERT_TRUE(rebuildEdgeFromCurve3d(
        Coedge(std::string(kEnds) + R"(,"curve3d":{"kind":"line","analyticParameters":[5,5,5,6,6,6]})"), edge));
    EXPECT_TRUE(Start(edge).IsEqual(gp_Pnt(1, 0, 0), 1e-12));
    EXPECT_TRUE(End(edge).IsEqual(gp_Pnt(0, 1, 0), 1e-12));

    // Coinciding vertex points: the analytic points.
    ASSERT_TRUE(rebuildEdgeFromCurve3d(Coedge(R"("hasStartVertexPoint":true,"hasEndVertexPoint":true,
        "startVertexPoint":[1,0,0],"endVertexPoint":[1,0,0],
        "curve3d":{"kind":"line","analyticParameters":[5,5,5,6,6,6]})"), edge));
    // Start and end at the same point fall back to the analytic points, so the start is (5,5,5).
    EXPECT_TRUE(Start(edge).IsEqual(gp_Pnt(5, 5, 5), 1e-12));

    // Only one end point flag: the curve alone.
    ASSERT_TRUE(rebuildEdgeFromCurve3d(Coedge(R"("hasStartVertexPoint":true,"startVertexPoint":[1,0,0],
        "endVertexPoint":[0,1,0],"curve3d":{"kind":"line","analyticParameters":[5,5,5,6,6,6]})"), edge));
    // Without hasEndVertexPoint, the endVertexPoint value is ignored and the curve alone sets the
    // ends.
    EXPECT_TRUE(Start(edge).IsEqual(gp_Pnt(5, 5, 5), 1e-12));
}

TEST(EdgeFromCurve, CirclesAndOtherKinds)
{
    TopoDS_Edge edge;
    // Vertex points off the circle: the maker's own vertices at u1 and u2.
    ASSERT_TRUE(rebuildEdgeFromCurve3d(Coedge(R"("hasStartVertexPoint":true,"hasEndVertexPoint":true,
        "startVertexPoint":[7,7,7],"endVertexPoint":[8,8,8],
        "curve3d":{"kind":"circle","analyticParameters":[0,0,0, 0,0,1, 1,0,0, 2, 0,1.5707963267948966]})"), edge));
    // Center at the origin, axis z, x direction (1,0,0), radius 2, from u=0 to pi/2. The end is
    // therefore (0,2,0), and the off-circle points 7,7,7 and 8,8,8 are not used.
    EXPECT_TRUE(End(edge).IsEqual(gp_Pnt(0, 2, 0), 1e-9));

    const std::string negative = R"("curve3d":{"kind":"circle","analyticParameters":[0,0,0, 0,0,1, 1,0,0, -2, 0,1]})";
    // A negative radius fails whether or not vertex points are given.
    EXPECT_FALSE(rebuildEdgeFromCurve3d(Coedge(std::string(kEnds) + "," + negative), edge));
    EXPECT_FALSE(rebuildEdgeFromCurve3d(Coedge(negative), edge));

    // A B-spline with end points spans its curve.
    ASSERT_TRUE(rebuildEdgeFromCurve3d(Coedge(std::string(kEnds) + R"(,"curve3d":{"kind":"b_spline_curve",
        "controlPoints":[[0,0,0],[1,1,0],[2,0,0]],"knots":[0,1],"multiplicities":[3,3],"degree":2})"), edge));
    // A degree-2 curve with three control points and knots 0..1 ends at its last pole, (2,0,0).
    EXPECT_TRUE(End(edge).IsEqual(gp_Pnt(2, 0, 0), 1e-9));

    const std::string hyperbola = std::string(kEnds) + R"(,"curve3d":{"kind":"hyperbola","analyticParameters":[1]})";
    // An unsupported kind fails, but the degenerated flag alone is enough to build the edge,
    // whatever the curve says.
    EXPECT_FALSE(rebuildEdgeFromCurve3d(Coedge(hyperbola), edge));
    ASSERT_TRUE(rebuildEdgeFromCurve3d(Coedge(hyperbola + R"(,"isDegenerated":true)"), edge));
    EXPECT_TRUE(BRep_Tool::Degenerated(edge));
}

TEST(EdgeOnSurface, PcurvesRangesAndUvPoints)
{
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
    TopoDS_Edge edge;
    ASSERT_TRUE(rebuildEdgeFromCurve3d(
        Coedge(R"("curve3d":{"kind":"line","analyticParameters":[2,0,0, 2,0,5]})"), edge));
    TopoDS_Edge untouched = edge;
    // A null surface, a null edge and an unknown pcurve kind are each rejected.
    EXPECT_FALSE(rebuildEdgeOnSurface(QVariantMap(), Handle(Geom_Surface)(), edge));
    TopoDS_Edge null;
    EXPECT_FALSE(rebuildEdgeOnSurface(QVariantMap(), cylinder, null));
    EXPECT_FALSE(rebuildEdgeOnSurface(Coedge(R"("pcurve":{"kind":"nothing"})"), cylinder, edge));

    // Unreadable secondary p-curve and one uv flag only: one p-curve, no uv points.
    ASSERT_TRUE(rebuildEdgeOnSurface(Coedge(R"("pcurve":{"kind":"line","analyticParameters":[0,0,0,5],
        "firstParameter":0,"lastParameter":5},"hasSecondaryPcurve":true,"secondaryPcurve":{"kind":"x"},
        "hasStartVertexUv":true,"startVertexUv":[0,0])"), cylinder, edge));
    // Only the primary p-curve is stored, so the edge is not closed on the face. Its range ends at
    // 5 and its end uv is (0,5). The single start uv flag adds no uv points.
    const TopoDS_Face face = FaceOn(cylinder);
    double first = 0.0;
    double last = 0.0;
    ASSERT_FALSE(BRep_Tool::CurveOnSurface(edge, face, first, last).IsNull());
    EXPECT_FALSE(BRep_Tool::IsClosed(edge, face));
    EXPECT_DOUBLE_EQ(last, 5.0);
    gp_Pnt2d a;
    gp_Pnt2d b;
    BRep_Tool::UVPoints(edge, face, a, b);
    EXPECT_TRUE(b.IsEqual(gp_Pnt2d(0, 5), 1e-9));
}

TEST(EdgeOnSurface, SeamCurvesInTheKernelsOrder)
{
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
    const std::string curves = R"("curve3d":{"kind":"line","analyticParameters":[2,0,0, 2,0,5]},
        "hasSecondaryPcurve":true)";
    const std::string atZero = R"({"kind":"line","analyticParameters":[0,0,0,5],"lastParameter":5})";
    const std::string atTwoPi = R"({"kind":"line","analyticParameters":[6.283185307179586,0,6.283185307179586,5],
                                   "lastParameter":5})";
    TopoDS_Edge edge;
    // The secondary p-curve makes this a seam edge with two curves, one at u=0 and one at u=2π.
    ASSERT_TRUE(rebuildEdgeFromCurve3d(Coedge(curves), edge));
    // The reversed use comes first: its own curve is the one at 2 pi.
    ASSERT_TRUE(rebuildEdgeOnSurface(
        Coedge(curves + R"(,"orientation":false,"pcurve":)" + atTwoPi + R"(,"secondaryPcurve":)" + atZero), cylinder,
        edge));
    // With orientation false, the payload's own curve lies at 2π. The forward edge still gets the
    // u=0 curve and the reversed edge gets the 2π one.
    const TopoDS_Face face = FaceOn(cylinder);
    ASSERT_TRUE(BRep_Tool::IsClosed(edge, face));
    double first = 0.0;
    double last = 0.0;
    EXPECT_NEAR(BRep_Tool::CurveOnSurface(edge, face, first, last)->Value(1.0).X(), 0.0, 1e-12);
    EXPECT_NEAR(BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Reversed()), face, first, last)->Value(1.0).X(),
                2.0 * M_PI, 1e-12);
    // With the default orientation and the curves swapped, the forward edge again gets u=0, so the
    // result matches the reversed case.
    ASSERT_TRUE(rebuildEdgeOnSurface(
        Coedge(curves + R"(,"pcurve":)" + atZero + R"(,"secondaryPcurve":)" + atTwoPi), cylinder, edge));
    EXPECT_NEAR(BRep_Tool::CurveOnSurface(edge, face, first, last)->Value(1.0).X(), 0.0, 1e-12);
}

TEST(EdgeOnSurface, PlanesGetTheProjectionOfTheEdge)
{
    // A plane payload keeps no X direction: the written p-curve is ignored.
    const Handle(Geom_Surface) plane = new Geom_Plane(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    TopoDS_Edge edge;
    ASSERT_TRUE(rebuildEdgeFromCurve3d(
        Coedge(R"("curve3d":{"kind":"line","analyticParameters":[1,0,0, 1,4,0]})"), edge));
    ASSERT_TRUE(rebuildEdgeOnSurface(
        Coedge(R"("pcurve":{"kind":"line","analyticParameters":[50,50,60,60],"lastParameter":4})"), plane, edge));
    double first = 0.0;
    double last = 0.0;
    // The written p-curve from (50,50) to (60,60) is not used. The stored one is the edge's
    // projection, so its end maps back to (1,4,0).
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, FaceOn(plane), first, last);
    ASSERT_FALSE(pcurve.IsNull());
    EXPECT_TRUE(plane->Value(pcurve->Value(last).X(), pcurve->Value(last).Y()).IsEqual(gp_Pnt(1, 4, 0), 1e-9));
}

TEST(EdgeOnSurface, DegeneratedMarkSurvives)
{
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
    const std::string coedge = std::string(kEnds) + R"(,"isDegenerated":true,
        "pcurve":{"kind":"line","analyticParameters":[0,0,1,0],"lastParameter":1})";
    TopoDS_Edge edge;
    ASSERT_TRUE(rebuildEdgeFromCurve3d(Coedge(coedge), edge));
    // Adding a p-curve to a degenerated edge must keep it marked degenerated.
    ASSERT_TRUE(rebuildEdgeOnSurface(Coedge(coedge), cylinder, edge));
    EXPECT_TRUE(BRep_Tool::Degenerated(edge));
}

TEST(SharedEdges, OneEdgePerIdWithACache)
{
    const std::string line = R"("curve3d":{"kind":"line","analyticParameters":[0,0,0,1,0,0]})";
    // The cache is keyed by edgeId. Two payloads with id 7 yield the same edge, and the cache
    // holds one entry.
    ReplayEdgeCache cache;
    TopoDS_Edge first;
    TopoDS_Edge second;
    ASSERT_TRUE(rebuildSharedEdge(Coedge(R"("edgeId":7,)" + line), &cache, first));
    ASSERT_TRUE(rebuildSharedEdge(Coedge(R"("edgeId":7,)" + line), &cache, second));
    EXPECT_TRUE(first.IsSame(second));
    EXPECT_EQ(cache.size(), 1u);

    // A payload without an edgeId builds a fresh edge on each call and leaves the cache at one
    // entry.
    ASSERT_TRUE(rebuildSharedEdge(Coedge(line), &cache, first));
    ASSERT_TRUE(rebuildSharedEdge(Coedge(line), &cache, second));
    EXPECT_FALSE(first.IsSame(second));
    // With no cache, id 7 still builds a new edge that differs from the cached one.
    ASSERT_TRUE(rebuildSharedEdge(Coedge(R"("edgeId":7,)" + line), nullptr, first));
    EXPECT_FALSE(first.IsSame(cache[7]));
    EXPECT_EQ(cache.size(), 1u);

    // An edgeId with no curve fails and nulls the output edge.
    EXPECT_FALSE(rebuildSharedEdge(Coedge(R"("edgeId":8)"), &cache, first));
    EXPECT_TRUE(first.IsNull());
}

} // namespace

} // namespace test_edge_rebuild_cpp
