// Promotion and healing of sewn shells whose faces came from damaged payloads: both must
// return. The payloads below were found by the replay command fuzz target: cylinders between two
// caps whose trims lost keys (a p-curve without its end parameter among them). Orienting a solid
// with the kernel's classifier of the infinite point loops without end on such a face, looking
// for a point inside it; promotion orients by the sign of the enclosed volume instead, and the
// healers are kept from orienting the shells again.
#include "ReplayCodecTestSupport.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdlib>
#include <unistd.h>

namespace test_promotion_damaged_trim_cpp {

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

// Promoted by the free-form rebuild.
const char* const kPromotedCylinder = R"json(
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

// Sewn, promoted and healed by the solid build.
const char* const kHealedCylinder = R"json(
{"faces":[{"faceId":1,"surface":{"analyticParameters":[0,0,0,0,0,1,1,0,0,1],"degreeU":-1,
"degreeV":-1,"hasBasisCurve":false,"id":1,"kind":"cylinder_surface","poleCols":0,"poleRows":0,
"uMax":6.283185307179586,"uMin":0,"vMax":2,"vMin":0},"trim":{"faceId":1,
"loops":[{"coedges":[{"curve3d":{"analyticParameters":[0,0,2,0,0,1,1,0,0,1,0,6.283185307179586],
"degree":-1,"firstParameter":0,"id":1,"kind":"circle","lastParameter":6.283185307179586},"edgeId":1,
"endVertexId":1,"endVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":2},"endVertexUv":{"u":0,
"v":2},"hasCurve3d":true,"hasEndVertexPoint":true,"hasEndVertexUv":true,"hasPcurve":true,
"hasSecondaryPcurve":false,"hasStartVertexPoint":true,"hasStartVertexUv":true,"isDegenerated":false,
"isSeam":false,"orientation":false,"pcurve":{"analyticParameters":[0,2,6.283185307179586,2],
"degree":-1,"firstParameter":0,"kind":"line","las(tParameter":6.283185307179586},
"secondaryPcurve":{"degree":-1,"firstParameter":0,"lastParameter":0},"startVertexId":1,
"startVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":2},"startVertexUv":{"u":0,"v":2}},
{"curve3d":{"analyticParameters":[1,-2.4492935982947064e-16,0,1,-2.4492935982947064e-16,2],
"degree":-1,"firstParameter":0,"id":2,"kind":"line","lastParameter":2},"edgeId":2,"endVertexId":1,
"endVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":2},"endVertexUv":{"u":0,"v":2},
"hasCurve3d":true,"hasEndVertexPoint":true,"hasEndVertexUv":true,"hasPcurve":true,
"hasSecondaryPcurve":true,"hasStartVertexPoint":true,"hasStartVertexUv":true,"isDegenerated":false,
"isSeam":true,"orientation":false,"pcurve":{"analyticParameters":[0,0,0,2],"degree":-1,
"firstParameter":0,"kind":"line","lastParameter":2},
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
"kind":"line","lastParameter":2},"edgeId":2,"endVertexId":1,"endVertexPoint":{"x":1,
"y":-2.4492935982947064e-16,"z":2},"endVertexUv":{"u":0,"v":2},"hasCurve3d":true,
"hasEndVertexPoint":true,"hasEndVertexUv":true,"hasPcurve":true,"hasSecondaryPcurve":true,
"hasStartVertexPoint":true,"hasStartVertexUv":true,"isDegenerated":false,"isSeam":true,
"orientation":true,"pcurve":{"analyticParameters":[6.283185307179586,0,6.283185307179586,2],
"degree":-1,"firstParameter":0,"kind":"line","lastParameter":1},
"secondaryPcurve":{"analyticParameters":[0,0,0,2],"degree":-1,"firstParameter":0,"kind":"line",
"lastParameter":2},"startVertexId":2,"startVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":0},
"startVertexUv":{"u":6.283185307179586,"v":0}}],"isOuter":true}],"sameSense":true,"surfaceId":1,
"uMax":6.283185307179586,"uMin":0,"vMax":2,"vMin":0}},{"faceId":2,
"surface":{"analyticParameters":[0,0,2,0,0,1],"degreeU":-1,"degreeV":-1,"hasBasisCurve":false,
"id":2,"kind":"plane","poleCols":0,"poleRows":0,"uMax":1,"uMin":-1,"vMax":1,"vMin":-1},
"trim":{"faceId":2,"loops":[{"coedges":[{"curve3d":{"analyticParameters":[0,0,2,0,0,1,1,0,0,1,0,
6.283185307179586],"degree":-1,"firstParameter":0,"id":1,"kind":"circle",
"lastParameter":6.283185307179586},"edgeId":1,"endVertexId":1,"endVertexPoint":{"x":1,
"y":-2.4492935982947064e-16,"z":2},"endVertexUv":{"u":1,"v":0},"hasCurve3d":true,
"hasEndVertexPoint":true,"hasEndVertexUv":true,"hasPcurve":true,"hasSecondaryPcurve":false,
"hasStartVertexPoint":true,"hasStartVertexUv":true,"isDegenerated":false,"isSeam":false,
"orientation":true,"pcurve":{"analyticParameters":[0,0,1,0,1,0,6.283185307179586],"degree":-1,
"firstParameter":0,"kind":"circle","lastParameter":6.283185307179586},
"secondaryPcurve":{"degree":-1,"firstParameter":0,"lastParameter":0},"startVertexId":1,
"startVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":2},"startVertexUv":{"u":1,"v":0}}],
"isOuter":true}],"sameSense":true,"surfaceId":2,"uMax":1,"uMin":-1,"vMax":1,"vMin":-1}},{"faceId":3,
"surface":{"analyticParameters":[0,0,0,0,0,1],"degreeU":-1,"degreeV":-1,"hasBasisCurve":false,
"id":3,"kind":"plane","poleCols":0,"poleRows":0,"uMax":1,"uMin":-1,"vMax":1,"vMin":-1},
"trim":{"faceId":3,"loops":[{"coedges":[{"curve3d":{"analyticParameters":[0,0,0,0,0,1,1,0,0,1,0,
6.283185307179586],"degree":-1,"firstParameter":0,"id":3,"kind":"circle",
"lastParameter":6.283185307179586},"edgeId":3,"endVertexId":2,"endVertexPoint":{"x":1,
"y":-2.4492935982947064e-16,"z":0},"endVertexUv":{"u":1,"v":0},"hasCurve3d":true,
"hasEndVertexPoint":true,"hasEndVertexUv":true,"hasPcurve":true,"hasSecondaryPcurve":false,
"hasStartVertexPoint":true,"hasStartVertexUv":true,"isDegenerated":false,"isSeam":false,
"orientation":false,"pcurve":{"analyticParameters":[0,0,1,0,1,0,6.283185307179586],"degree":-1,
"firstParameter":0,"kind":"circle","lastParameter":6.283185307179586},
"secondaryPcurve":{"degree":-1,"firstParameter":0,"lastParameter":0},"startVertexId":2,
"startVertexPoint":{"x":1,"y":-2.4492935982947064e-16,"z":0},"startVertexUv":{"u":1,"v":0}}],
"isOuter":true}],"sameSense":false,"surfaceId":3,"uMax":1,"uMin":-1,"vMax":1,"vMin":-1}}]}
)json";

// Parses the JSON text and returns its "faces" list. A failed parse or a missing key gives an
// empty list, which the size checks in the tests catch.
QVariantList FacesOfText(const char* text)
{
    return JsonMap(text).value(QStringLiteral("faces")).toList();
}

// The solid build's road for one rung: every face rebuilt (trimmed, else untrimmed) with one
// edge cache, then one sewing attempt.
void SewIntoSolid(const QVariantList& faces)
{
    // Faces and records are pushed in pairs, so index i of `faces` and of `records` refer to the
    // same rebuilt face.
    ReplaySewingContext context;
    // One cache serves every face, so the caps and the cylinder can share the edges that have the
    // same edgeId instead of each rebuilding its own.
    ReplayEdgeCache cache;
    for (const QVariant& entry : faces) {
        const QVariantMap payload = entry.toMap();
        TopoDS_Face face;
        // The trimmed rebuild is tried first. If it fails, the face is rebuilt untrimmed from its
        // surface alone. If both fail, the function returns before sewing, and the child still
        // exits with code 0.
        if (!_buildTrimmedFaceFromPayload(payload, face, &cache) &&
            !buildFaceFromSurfacePayload(payload.value(QStringLiteral("surface")).toMap(), face))
            return;
        context.faces.push_back(face);
        // The record is made from the payload together with the face actually built, whichever of
        // the two paths produced it.
        context.records.push_back(makeFaceReplayRecord(payload, face));
    }
    TopoDS_Shape solid;
    // The result and its status are discarded. The test only needs the call to return.
    sewReplayFacesIntoSolid(context, 0.0001, solid);
}

} // namespace

// Each child has a watchdog, so that a hang fails the case instead of stalling the run; sound,
// each rebuild takes a fraction of a second.
TEST(PromotionDeathTest, ADamagedTrimNeverHangsThePromotion)
{
    // The threadsafe style runs the child by re-executing the test binary for this one test,
    // rather than forking the running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QVariantList faces = FacesOfText(kPromotedCylinder);
    // Three faces confirm that the text parsed. An empty list would make the statement return at
    // once and pass without exercising the promotion.
    ASSERT_EQ(faces.size(), 3);
    // If the child is still running after 20 seconds, alarm's SIGALRM ends it by a signal, which
    // ExitedWithCode(0) rejects, so a hang fails the case. std::_Exit skips the atexit handlers
    // and static destructors, so only reaching that line counts. The empty pattern accepts any
    // stderr output.
    EXPECT_EXIT(
        {
            alarm(20);
            TopoDS_Shape shape;
            _buildReplayShapeFromFacePayloads(faces, 1e-6, shape);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The same watchdog pattern, here driving the healing payload through the per-face rebuild and the
// sewing path.
TEST(PromotionDeathTest, ADamagedTrimNeverHangsTheHealing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This payload is parsed from its own text. The size check again guards against an empty,
    // unparsed list passing without doing any work.
    const QVariantList faces = FacesOfText(kHealedCylinder);
    ASSERT_EQ(faces.size(), 3);
    // Exits with 0 only if SewIntoSolid returns within the 20 seconds, whether or not it produced
    // a solid.
    EXPECT_EXIT(
        {
            alarm(20);
            SewIntoSolid(faces);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace test_promotion_damaged_trim_cpp
