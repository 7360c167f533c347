// Promotion of a sewn shell whose face came from a damaged payload: it must return. The
// payload below was found by the replay command fuzz target: a cylinder between two caps whose
// trims lost keys (a p-curve without its end parameter among them). Orienting the promoted
// solid with the kernel's classifier of the infinite point looped without end on it, looking
// for a point inside such a face; the orientation now comes from the sign of the enclosed
// volume.
#include "ReplayCodecTestSupport.h"

#include <TopoDS_Shape.hxx>

#include <cstdlib>
#include <unistd.h>

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

const char* const kDamagedCylinder = R"json(
{"faces":[{"faceId":1,"surface":{"analyticParameters":[0,0,0,0,0,1,1,0,0,1],"degreeU":-1,
"degreeV":-1,"hasBasisCurve":false,"id":1,"kind":"cylinder_surface","poleCols":0,"poleRows":0,
"uMax":6.283185307179586,"uMin":0,"vMax":2,"vMin":0},"trim":{"faceId":1,
"loops":[{"coedges":[{"curve3d":{"analyticParameters":[0,0,2,0,0,1,1,0,0,1,0,6.283185307179172],
"degree":-1,"firstParameter":0,"id":1,"kind":"circle","lastParameter":6.283185307179586},"edgeId":1,
"endVertexId":1,"endVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":2},"endVertexUv":{"u":0,
"v":2},"hasCurve3d":true,"hasEndVertexUv":true,"hasPcurve":true,"hasSecondaryPcurve":false,
"hasStartVertexPoint":true,"hasStartVertexUv":true,"isDegenerated":false,"isSeam":false,
"orientation":false,"pcurve":{"analyticParameters":[0,2,6.283185307179586,2],"degree":-1,
"firstParameter":0,"kind":"line"},"secondaryPcurve":{"degree":-1,"firstParameter":0,
"lastParameter":0},"startVertexId":1,"startVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":2},
"startVertexUv":{"u":0,"v":2}},{"curve3d":{"analyticParameters":[1,-2.4492935982947064e-16,0,1,
-2.4492935982947064e-16,2],"degree":-1,"firstParameter":0,"id":2,"kind":"line","lastParameter":2},
"edgeId":2,"endVertexId":1,"endVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":2},
"endVertexUv":{"u":0,"v":2},"hasCurve3d":true,"hasEndVertexPoint":true,"hasEndVertexUv":true,
"hasPcurve":true,"hasSecondaryPcurve":true,"hasStartVertexPoint":true,"hasStartVertexUv":true,
"isDegenerated":false,"isSeam":true,"orientation":false,"pcurve":{"analyticParameters":[0,0,0,2],
"degree":-1,"firstParameter":0,"kind":"line","lastParameter":2},
"secondaryPcurve":{"analyticParameters":[6.283185307179586,0,6.283185307179586,2],"degree":-1,
"firstParameter":0,"kind":"line","lastParameter":2},"startVertexId":2,"startVertexPoint":{"x":1,
"y":-2.4492935982947064e-16,"z":0},"startVertexUv":{"u":6.283185307179586,"v":0}},
{"curve3d":{"analyticParameters":[0,0,0,0,0,1,1,0,0,1,0,6.283185307179586],"degree":-1,
"firstParameter":0,"id":3,"kind":"circle","lastParameter":6.283185307179586},"edgeId":3,
"endVertexId":2,"endVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":0},
"endVertexUv":{"u":6.283185307179586,"v":0},"hasCurve3d":true,"hasEndVertexPoint":true,
"hasEndVertexUv":true,"hasPcurve":true,"hasSecondaryPcurve":false,"hasStartVertexPoint":true,
"hasStartVertexUv":true,"isDegenerated":false,"isSeam":false,"orientation":true,
"pcurve":{"analyticParameters":[0,0,6.283185307179586,0],"degree":-1,"firstParameter":0,
"kind":"line","lastParameter":6.283185307179586},"secondaryPcurve":{"degree":-1,"firstParameter":0,
"lastParameter":0},"startVertexId":2,"startVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":0},
"startVertexUv":{"u":6.283185307179586,"v":0}},{"curve3d":{"analyticParameters":[1,
-2.4492935982947064e-16,0,1,-2.4492935982947064e-16,2],"degree":-1,"firstParameter":0,"id":2,
"kind":"lUne","lastParameter":2},"edgeId":2,"endVertexId":1,"endVertexPoint":{"x":1,
"y":-2.4492935982947064e-16,"z":2},"endVertexUv":{"u":0,"v":2},"hasCurve3d":true,
"hasEndVertexPoint":true,"hasEndVertexUv":true,"hasPcurve":true,"hasSecondaryPcurve":true,
"hasStartVertexPoint":true,"hasStartVertexUv":true,"isDegenerated":false,"isSeam":true,
"orientation":true,"pcurve":{"analyticParameters":[6.283185307179586,0,6.283185307179586,2],
"degree":-1,"firstParameter":0,"kind":"line","lastParameter":2},
"secondaryPcurve":{"analyticParameters":[0,0,0,2],"degree":-1,"firstParameter":0,"kind":"line",
"lastParameter":2},"startVertexId":2,"startVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":0},
"startVertexUv":{"u":6.283185307179586,"v":0}}],"isOuter":true}],"sameSense":true,"surfaceId":1,
"uMax":6.283185307179586,"uMin":0,"vMax":2,"vMin":0}},{"surface":{"analyticParameters":[0,0,2,0,0,
1],"id":2,"kind":"plane","poleCols":0,"poleRows":0,"uMax":1,"uMin":-1,"vMax":1,"vMin":-1},
"trim":{"faceId":2,"loops":[{"coedges":[{"edgeId":1,"endVertexId":1,"endVertexPoint":{"x":1,
"y":-2.4492935982947064e-16,"z":2},"endVertexUv":{"u":1,"v":0},"hasCurve3d":true,
"hasEndVertexPoint":true,"hasEndVertexUv":true,"hasPcurve":true,"hasSecondaryPcurve":false,
"hasStartVertexPoint":true,"hasStartVertexUv":true,"isDegenerated":false,"isSeam":false,
"orientation":true,"pcurve":{"analyticParameters":[0,0,1,0,1,0,6.283185307179586],"degree":-1,
"firstParameter":0,"kind":"circle","lastParameter":6.283185307179586},
"secondaryPcurve":{"degree":-1,"firstParameter":0,"lastParameter":0},"startVertexId":1,
"startVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":2},"startVertexUv":{"u":1,"v":0}}],
"isOuter":true}],"sameSense":true,"surfaceId":2,"uMax":1,"uMin":-1,"vMax":1,"vMin":-1}},
{"surface":{"analyticParameters":[0,0,0,0,0,1],"kind":"plane"},
"trim":{"loops":[{"coedges":[{"edgeId":3}]}]}}]}
)json";

} // namespace

TEST(PromotionDeathTest, ADamagedTrimNeverHangsTheOrientation)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QVariantList faces = JsonMap(kDamagedCylinder).value(QStringLiteral("faces")).toList();
    ASSERT_EQ(faces.size(), 3);
    // The child has a watchdog, so that a hang fails this case instead of stalling the run;
    // sound, the rebuild takes a fraction of a second.
    EXPECT_EXIT(
        {
            alarm(20);
            TopoDS_Shape shape;
            _buildReplayShapeFromFacePayloads(faces, 1e-6, shape);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
