// Ranges that do not run forward. The kernel moved the end of a backward or empty circle range
// on by a turn without a word (the arc the other way round, or a whole turn), so such a conic
// edge is refused; a p-curve with such a range is left out and the face projects its own (a
// p-curve whose end was lost sent the same-parameter pass into minutes). The debug line of a
// sewn shape checks validity without the kernel's intersection of a face's edges.
#include "ReplayCodecTestSupport.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <cmath>

namespace test_replay_damaged_ranges_cpp {

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

std::string Number(double value)
{
    return QByteArray::number(value, 'g', 17).toStdString();
}

std::string Point(double x, double y, double z)
{
    return R"({"x":)" + Number(x) + R"(,"y":)" + Number(y) + R"(,"z":)" + Number(z) + "}";
}

// An edge of the unit circle (or of the ellipse with radii 2 and 1) about the Z axis from
// `first` to `last`, in the long form with its X direction; with or without its end points.
std::string ConicCoedge(bool circle, double first, double last, bool endPoints)
{
    const double a = circle ? 1.0 : 2.0;
    const std::string radii = circle ? "1" : "2,1";
    std::string coedge = R"({"edgeId":1,"isDegenerated":false,"hasCurve3d":true,"curve3d":{"kind":")" +
                         std::string(circle ? "circle" : "ellipse") + R"(","degree":-1,
        "analyticParameters":[0,0,0,0,0,1,1,0,0,)" + radii + "," + Number(first) + "," + Number(last) + "]}";
    if (endPoints)
        coedge += R"(,"hasStartVertexPoint":true,"hasEndVertexPoint":true,"startVertexPoint":)" +
                  Point(a * std::cos(first), std::sin(first), 0.0) + R"(,"endVertexPoint":)" +
                  Point(a * std::cos(last), std::sin(last), 0.0);
    return coedge + "}";
}

// A whole turn of the unit circle at height 0 with the p-curve given, for a cylinder of radius 1.
std::string TurnWithPcurve(const std::string& range)
{
    return R"({"edgeId":1,"isDegenerated":false,"hasStartVertexPoint":true,"hasEndVertexPoint":true,
        "startVertexPoint":{"x":1,"y":0,"z":0},"endVertexPoint":{"x":1,"y":0,"z":0},"orientation":true,
        "hasCurve3d":true,"hasPcurve":true,"curve3d":{"kind":"circle","degree":-1,
        "analyticParameters":[0,0,0,0,0,1,1,0,0,1,0,6.283185307179586]},
        "pcurve":{"kind":"line","degree":-1,)" +
           range + R"("analyticParameters":[0,0,6.283185307179586,0]}})";
}

int LinesWith(const DebugLines& lines, const char* text)
{
    int count = 0;
    for (const QString& line : lines.Lines())
        count += line.contains(QLatin1String(text)) ? 1 : 0;
    return count;
}

} // namespace

TEST(ReplayDamagedRange, AConicEdgeRangeMustRunForward)
{
    struct Case
    {
        bool circle;
        double first;
        double last;
        bool endPoints;
        bool accepted;
    };
    const Case cases[] = {
        {true, 0.0, 3.0, true, true},     {true, 1.0, 2.5, false, true},   {false, 0.5, 2.0, true, true},
        {true, 3.0, 0.0, true, false},    {true, 3.0, 0.0, false, false},  {true, 1.0, 1.0, true, false},
        {true, 0.0, -10.0, false, false}, {false, 2.0, 0.5, true, false},  {false, 2.0, 2.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.circle ? "circle " : "ellipse ") << c.first << " .. " << c.last
                                        << (c.endPoints ? " with end points" : ""));
        DebugLines lines;
        TopoDS_Edge edge;
        EXPECT_EQ(rebuildEdgeFromCurve3d(JsonMap(ConicCoedge(c.circle, c.first, c.last, c.endPoints)), edge),
                  c.accepted);
        EXPECT_EQ(edge.IsNull(), !c.accepted);
        EXPECT_EQ(LinesWith(lines, "the range does not run forward") > 0, !c.accepted);
        if (c.accepted) {
            double first = 0.0;
            double last = 0.0;
            ASSERT_FALSE(BRep_Tool::Curve(edge, first, last).IsNull());
            EXPECT_NEAR(last - first, c.last - c.first, 1e-9);
        }
    }
}

TEST(ReplayDamagedRange, APcurveRangeMustRunForward)
{
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 1.0);
    struct Case
    {
        const char* range;
        bool kept;
    };
    const Case cases[] = {
        {R"("firstParameter":0,"lastParameter":6.283185307179586,)", true},
        {R"("firstParameter":0,)", false},
        {"", false},
        {R"("firstParameter":6.283185307179586,"lastParameter":0,)", false},
        {R"("firstParameter":1,"lastParameter":1,)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const QVariantMap coedge = JsonMap(TurnWithPcurve(c.range));
        TopoDS_Edge edge;
        ASSERT_TRUE(rebuildEdgeFromCurve3d(coedge, edge));
        DebugLines lines;
        EXPECT_EQ(rebuildEdgeOnSurface(coedge, cylinder, edge), c.kept);
        ASSERT_FALSE(edge.IsNull());
        EXPECT_EQ(LinesWith(lines, "the p-curve range does not run forward") > 0, !c.kept);
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, cylinder, TopLoc_Location(), first, last);
        EXPECT_EQ(pcurve.IsNull(), !c.kept);
        if (c.kept)
            EXPECT_NEAR(last - first, 2 * M_PI, 1e-9);
    }
}

TEST(SewingValidityLine, LeavesOutEdgeIntersectionsAndKeepsEdgesOnTheirFaces)
{
    // A figure eight: its wire crosses itself, which only the intersection of its edges sees.
    BRepBuilderAPI_MakePolygon eight(gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(1, 0, 0), gp_Pnt(0, 1, 0),
                                     Standard_True);
    const TopoDS_Face crossed = BRepBuilderAPI_MakeFace(gp_Pln(), eight.Wire()).Face();
    ASSERT_FALSE(BRepCheck_Analyzer(crossed).IsValid());

    // A box whose first face carries one p-curve moved off its edge.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current());
    const TopoDS_Edge edge = TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current());
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    BRep_Builder().UpdateEdge(edge, Handle(Geom2d_Curve)::DownCast(pcurve->Translated(gp_Vec2d(0.3, 0.3))), face,
                              1e-7);

    DebugLines lines;
    logShapeValiditySummary("crossed", crossed);
    logShapeValiditySummary("moved", box);
    ASSERT_EQ(lines.Lines().size(), 2);
    EXPECT_EQ(lines.Lines().at(0), "\"crossed\" valid= true shapeType= 4 solids= 0 shells= 0 closedShells= 0 "
                                   "openShells= 0 faces= 1 edges= 4 vertices= 8");
    EXPECT_EQ(lines.Lines().at(1), "\"moved\" valid= false shapeType= 2 solids= 1 shells= 1 closedShells= 1 "
                                   "openShells= 0 faces= 6 edges= 24 vertices= 48");
}

} // namespace test_replay_damaged_ranges_cpp
