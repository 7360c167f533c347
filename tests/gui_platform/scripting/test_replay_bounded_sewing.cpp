// A damaged cylinder-and-cap payload, found by the replay command fuzz target: the p-curve of the
// top circle has lost the end of its range. The sewing commands ran for minutes on it, in the
// healing's same-parameter pass and in the validity check behind their debug lines. Each command
// runs in a child under an alarm, so that a regression fails the case instead of hanging the run.

#include "ReplayCommandTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace test_replay_bounded_sewing_cpp {

using namespace replay_command_test;

namespace {

class ReplayBoundedSewingDeathTest : public ReplayCommandTest
{
};

const std::string kTurn = "6.283185307179586";

std::string Point(const char* z)
{
    return std::string(R"({"x":1,"y":0,"z":)") + z + "}";
}

std::string Circle(const char* z)
{
    return std::string(R"({"kind":"circle","analyticParameters":[0,0,)") + z + ",0,0,1,1,0,0,1,0," + kTurn + "]}";
}

std::string Coedge(const char* from, const char* to, bool forward, const std::string& curve,
                   const std::string& pcurve = std::string())
{
    std::string coedge = R"({"hasStartVertexPoint":true,"hasEndVertexPoint":true,"startVertexPoint":)" +
                         Point(from) + R"(,"endVertexPoint":)" + Point(to) + R"(,"orientation":)" +
                         (forward ? "true" : "false") + R"(,"hasPcurve":true,"curve3d":)" + curve;
    if (!pcurve.empty())
        coedge += R"(,"pcurve":)" + pcurve;
    return coedge + "}";
}

// A cylinder of radius 1 and height 2 with its bottom cap; the seam carries no p-curves and the
// top circle's p-curve no end.
QVariantList DamagedCylinderAndCap()
{
    const std::string seam = R"({"kind":"line","analyticParameters":[1,0,0,1,0,2]})";
    const std::string side =
        Coedge("2", "2", false, Circle("2"),
               R"({"kind":"line","firstParameter":0,"analyticParameters":[0,2,)" + kTurn + ",2]}") +
        "," + Coedge("0", "2", false, seam) + "," +
        Coedge("0", "0", true, Circle("0"),
               R"({"kind":"line","firstParameter":0,"lastParameter":)" + kTurn +
                   R"(,"analyticParameters":[0,0,)" + kTurn + ",0]}") +
        "," + Coedge("0", "2", true, seam);
    const std::string cap = Coedge("0", "0", false, Circle("0"),
                                   R"({"kind":"circle","firstParameter":0,"lastParameter":)" + kTurn +
                                       R"(,"analyticParameters":[0,0,1,0,1,0,)" + kTurn + "]}");
    const std::string payload =
        R"({"faces":[{"surface":{"kind":"cylinder_surface","analyticParameters":[0,0,0,0,0,1,1,0,0,1]},
        "trim":{"loops":[{"coedges":[)" + side + R"(]}]}},
        {"surface":{"kind":"plane","analyticParameters":[0,0,0,0,0,1]},"trim":{"loops":[{"coedges":[)" +
        cap + "]}]}}]}";
    return replay_codec_test::JsonMap(payload).value(QStringLiteral("faces")).toList();
}

} // namespace

TEST_F(ReplayBoundedSewingDeathTest, SewingCommandsAnswerADamagedCylinderAndCap)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QVariantList faces = DamagedCylinderAndCap();
    ASSERT_EQ(faces.size(), 2);
    for (const char* command : {"buildSolidFromReplay", "validateSolidReplay", "validateShellReplay",
                                "sewFacesFromPayload"}) {
        SCOPED_TRACE(command);
        EXPECT_EXIT(
            {
                alarm(60);
                run(QString::fromLatin1(command), {{"faces", faces}});
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace test_replay_bounded_sewing_cpp
