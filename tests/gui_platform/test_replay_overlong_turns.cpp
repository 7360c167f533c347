// Edges whose curve runs past one period (a circle turning a hair more than once) are refused.
// The kernel's same-parameter pass on such an edge, given a p-curve that does not follow it,
// asked for gigabytes; the two payloads below were found by the replay command fuzz target
// (one through the face extraction, one through the solid build). Their children carry a
// watchdog and an address-space bound, so that a regression fails the case instead of the run.
// A p-curve that turns past one period refuses its edge, and the edge's face: the face
// extraction once went on with the refused (null) edge and crashed in the wire maker.
#include "ReplayCodecTestSupport.h"

#include <BRep_Tool.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace test_replay_overlong_turns_cpp {

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

// Refusals of a conic range or of an edge's curve that run past one turn or period.
int Refusals(const DebugLines& lines)
{
    int count = 0;
    for (const QString& line : lines.Lines())
        count += line.contains(QLatin1String("runs past one")) ? 1 : 0;
    return count;
}

std::string Number(double value)
{
    return QByteArray::number(value, 'g', 17).toStdString();
}

// A closed circle edge of radius 1 about the Z axis at height z, from 0 to `last`.
std::string CircleCoedge(double z, double last, const std::string& pcurve)
{
    const std::string point = R"({"x":1,"y":0,"z":)" + Number(z) + "}";
    return R"({"edgeId":3,"startVertexId":2,"endVertexId":2,"isDegenerated":false,"isSeam":false,
        "hasStartVertexPoint":true,"hasEndVertexPoint":true,"startVertexPoint":)" + point +
           R"(,"endVertexPoint":)" + point + R"(,"hasStartVertexUv":true,"hasEndVertexUv":true,
        "startVertexUv":{"u":1,"v":0},"endVertexUv":{"u":1,"v":0},"orientation":false,
        "hasCurve3d":true,"hasPcurve":true,"hasSecondaryPcurve":false,
        "curve3d":{"kind":"circle","degree":-1,"analyticParameters":[0,0,)" +
           Number(z) + ",0,0,1,1,0,0,1,0," + Number(last) + R"(]},"pcurve":)" + pcurve + "}";
}

// The p-curve the fuzz target wrote: a circle in the cylinder's (u, v) plane, which no edge
// around the axis follows.
const std::string kUvCircle = R"({"kind":"circle","degree":-1,"firstParameter":0,
    "lastParameter":6.283185307179586,"analyticParameters":[0,0,1,0,1,0,6.283185307179586]})";

std::string CylinderFace(int id, const std::string& coedge)
{
    return R"({"faceId":)" + std::to_string(id) + R"(,"surface":{"id":1,"kind":"cylinder_surface",
        "degreeU":-1,"degreeV":-1,"uMin":0,"uMax":6.283185307179586,"vMin":0,"vMax":2,
        "analyticParameters":[0,0,0,0,0,1,1,0,0,1]},"trim":{"faceId":1,"surfaceId":1,
        "sameSense":true,"uMin":0,"uMax":6.283185307179586,"vMin":0,"vMax":2,
        "loops":[{"isOuter":true,"coedges":[)" + coedge + "]}]}}";
}

QVariantList Faces(const std::string& faces)
{
    return JsonMap(R"({"faces":[)" + faces + "]}").value(QStringLiteral("faces")).toList();
}

// In a child: a watchdog and at most 4 GiB of address space.
void Bounded()
{
    alarm(60);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(4) << 30;
    setrlimit(RLIMIT_AS, &limit);
}

TopoDS_Edge FullTurnCircle()
{
    TopoDS_Edge edge;
    rebuildEdgeFromCurve3d(JsonMap(CircleCoedge(0.0, 2 * M_PI, kUvCircle)), edge);
    return edge;
}

} // namespace

TEST(ReplayOverlongTurn, ACircleEdgeTurnsAtMostOnce)
{
    struct Case
    {
        double last;
        bool accepted;
    };
    const double turn = 2 * M_PI;
    // Rounding of a written range stays within the kernel's parameter confusion.
    const Case cases[] = {{turn, true}, {turn + 1e-12, true}, {3.0, true},
                          {turn + 1e-8, false}, {turn + 2e-8, false}, {7.0, false}, {100.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        DebugLines lines;
        TopoDS_Edge edge;
        EXPECT_EQ(rebuildEdgeFromCurve3d(JsonMap(CircleCoedge(0.0, c.last, kUvCircle)), edge), c.accepted);
        EXPECT_EQ(edge.IsNull(), !c.accepted);
        EXPECT_EQ(Refusals(lines) > 0, !c.accepted);
        if (c.accepted) {
            double first = 0.0;
            double last = 0.0;
            ASSERT_FALSE(BRep_Tool::Curve(edge, first, last).IsNull());
            EXPECT_NEAR(last - first, std::min(c.last, turn), 1e-9);
        }
    }
}

TEST(ReplayOverlongTurn, APcurveTurnsAtMostOnce)
{
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 1.0);
    const std::string around = R"({"kind":"line","degree":-1,"firstParameter":0,
        "lastParameter":6.283185307179586,"analyticParameters":[0,0,6.283185307179586,0]})";
    TopoDS_Edge edge = FullTurnCircle();
    ASSERT_FALSE(edge.IsNull());
    EXPECT_TRUE(rebuildEdgeOnSurface(JsonMap(CircleCoedge(0.0, 2 * M_PI, around)), cylinder, edge));

    const std::string overlong = R"({"kind":"circle","degree":-1,"firstParameter":0,
        "lastParameter":6.283185317179586,"analyticParameters":[0,0,1,0,1,0,6.283185317179586]})";
    edge = FullTurnCircle();
    ASSERT_FALSE(edge.IsNull());
    DebugLines lines;
    EXPECT_FALSE(rebuildEdgeOnSurface(JsonMap(CircleCoedge(0.0, 2 * M_PI, overlong)), cylinder, edge));
    EXPECT_GT(Refusals(lines), 0);
}

TEST(ReplayOverlongTurn, AFaceWhosePcurveTurnsTooFarIsRefused)
{
    // The payload the replay command fuzz target found: one closed circle coedge on a cylinder
    // whose p-curve (a circle in the (u, v) plane) runs from 0 to 8.28, with an end vertex's
    // "u" key mangled.
    const std::string found = R"(
    {"faces":[{"faceId":1,"surface":{"id":1,"kind":"cylinder_surface","degreeU":-1,"degreeV":-1,
    "uMin":0,"uMax":6.283185307179586,"vMin":0,"vMax":2,"poleRows":0,"poleCols":0,"controlPoints":[],
    "uKnots":[],"vKnots":[],"uMultiplicities":[],"vMultiplicities":[],"weights":[],"analyticParameters":[0,
    0,0,0,0,1,1,0,0,1],"hasBasisCurve":false,"basisCurve":{}},"trim":{"faceId":1,"surfaceId":1,
    "sameSense":true,"uMin":0,"uMax":6.283185307179586,"vMin":0,"vMax":2,"loops":[{"isOuter":true,
    "coedges":[{"edgeId":1,"startVertexId":1,"endVertexId":1,"isDegenerated":false,"isSeam":false,
    "hasStartVertexPoint":true,"hasEndVertexPoint":true,"hasStartVertexUv":true,"hasEndVertexUv":true,
    "startVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":2},"endVertexPoint":{"x":1,"y":-2.4492935982947064e-16,
    "z":2},"startVertexUv":{"u":0,"v":2},"endVertexUv":{"#":0,"v":2},"orientation":false,"hasCurve3d":true,
    "hasPcurve":true,"hasSecondaryPcurve":false,"curve3d":{"id":1,"kind":"circle","degree":-1,"firstParameter":0,
    "lastParameter":6.283185307179586,"controlPoints":[],"knots":[],"multiplicities":[],"weights":[],
    "analyticParameters":[0,0,2,0,0,1,1,0,0,1,0,6.283185307179586]},"pcurve":{"kind":"line","degree":-1,
    "firstParameter":0,"lastParameter":6.283185307179586,"controlPoints":[],"knots":[],"multiplicities":[],
    "weights":[],"analyticParameters":[0,2,6.283185307179586,2]},"secondaryPcurve":{"kind":"","degree":-1,
    "firstParameter":0,"lastgree":-1,"firstParameter":0,"lastParameter":2,"controlPoints":[],"knots":[],
    "multiplicities":[],"weights":[],"analyticParameters":[6.283185307179586,0,6.283185307179586,
    2]},"secondaryPcurve":{"kind":"line","danalyticParameters":[0,0,0,0,0,1,1,0,0,1,0,6.283185307179586]},
    "pcurve":{"kind":"circle","degree":-1,"firstParameter":0,"lastParameter":8.283185307179586,
    "controlPoints":[],"knots":[],"multiplicities":[],"weights":[],"analyticParameters":[0,0,1,
    0,1,0,6.283185307179586]},"secondaryPcurve":{"kind":"","degree":-1,"firstParameter":0,"lastParameter":0,
    "controlPoints":[],"knots":[],"multiplicit||||||||||||||||ies":[],"weights":[],"analyticParameters":[]}}]}]}}]})";
    const std::string overlongUvCircle = R"({"kind":"circle","degree":-1,"firstParameter":0,
        "lastParameter":8.283185307179586,"analyticParameters":[0,0,1,0,1,0,6.283185307179586]})";
    const struct
    {
        const char* name;
        QVariantList faces;
    } cases[] = {
        {"found by the fuzz target", JsonMap(found).value(QStringLiteral("faces")).toList()},
        {"whole end vertices", Faces(CylinderFace(1, CircleCoedge(2.0, 2 * M_PI, overlongUvCircle)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.faces.size(), 1);
        DebugLines lines;
        TopoDS_Face face;
        EXPECT_FALSE(_buildTrimmedFaceFromPayload(c.faces.first().toMap(), face, nullptr));
        EXPECT_TRUE(face.IsNull());
        EXPECT_GT(Refusals(lines), 0);
        EXPECT_TRUE(std::any_of(lines.Lines().begin(), lines.Lines().end(), [](const QString& line) {
            return line.contains(QLatin1String("edge refused on its surface"));
        }));
        // The extraction goes on to its fallback (the surface within its bounds) and returns.
        TopoDS_Shape compound;
        buildFaceCompoundFromPayloads(c.faces, compound);
    }
}

TEST(ReplayOverlongTurnDeathTest, TheFaceExtractionRefusesTheEdge)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QVariantList faces = Faces(CylinderFace(1, CircleCoedge(0.0, 6.283185327179586, kUvCircle)));
    ASSERT_EQ(faces.size(), 1);
    EXPECT_EXIT(
        {
            Bounded();
            DebugLines lines;
            TopoDS_Shape shape;
            buildFaceCompoundFromPayloads(faces, shape);
            std::_Exit(Refusals(lines) > 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ReplayOverlongTurnDeathTest, TheSolidBuildRefusesTheEdge)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string cap = R"({"faceId":2,"surface":{"id":2,"kind":"plane","analyticParameters":[0,0,2,0,0,1]},
        "trim":{"faceId":2,"surfaceId":2,"sameSense":true,"loops":[{"isOuter":true,"coedges":[)" +
                            CircleCoedge(2.0, 6.283185317179586, kUvCircle) + "]}]}}";
    const QVariantList faces =
        Faces(CylinderFace(1, CircleCoedge(2.0, 6.283185317179586, kUvCircle)) + "," + cap);
    ASSERT_EQ(faces.size(), 2);
    EXPECT_EXIT(
        {
            Bounded();
            DebugLines lines;
            TopoDS_Shape shape;
            _buildReplayShapeFromFacePayloads(faces, 1e-6, shape);
            std::_Exit(Refusals(lines) > 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace test_replay_overlong_turns_cpp
