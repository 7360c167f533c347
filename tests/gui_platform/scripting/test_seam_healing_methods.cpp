// The seam healing slots: how many attempts they make at which tolerances and names, the
// clamped ratios they report, the failures before and during sewing, and the continuity summary
// of their input diagnosis.

#include "PythonCommandManager.h"

#include "ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS_Face.hxx>
#include <gp.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <cmath>

namespace test_seam_healing_methods_cpp {

using namespace scripting_test;

namespace {

class SeamHealingTest : public ::testing::Test
{
protected:
    void SetUp() override { StartScripting(); }

    PythonCommandManager cad;
};

QVariantList attemptsOf(const QVariantMap& report) { return report.value("attempts").toList(); }

// A 10 x 10 square of the plane through the origin with the given normal and x direction,
// moved by (dx, dy, dz).
TopoDS_Shape Square(const gp_Dir& normal, const gp_Dir& xDirection, double dx = 0, double dy = 0, double dz = 0)
{
    const gp_Pln plane(gp_Ax3(gp_Pnt(dx, dy, dz), normal, xDirection));
    return BRepBuilderAPI_MakeFace(plane, 0.0, 10.0, 0.0, 10.0).Face();
}

// Two squares of one plane that share an edge: they sew into one smooth shell.
void AddFlatPair()
{
    AddNamedShape("Left", Square(gp::DZ(), gp::DX()));
    AddNamedShape("Right", Square(gp::DZ(), gp::DX(), 10.0));
}

// A floor and a wall meeting at a right angle along the Y axis: they sew, but the seam is a
// sharp one.
void AddCornerPair()
{
    AddNamedShape("Floor", Square(gp::DZ(), gp::DX()));
    AddNamedShape("Wall", Square(gp::DX(), gp::DY()));
}

} // namespace

TEST_F(SeamHealingTest, FewerThanTwoShapesStopsAtOnce)
{
    const QVariantMap heal = cad.healSurfaceSeamsEx("H", {"A"});
    const QVariantMap expected{
        {"ok", false}, {"inputCount", qint64(1)}, {"requestedName", "H"}, {"error", "need at least two shapes"}};
    EXPECT_EQ(heal, expected);
    EXPECT_EQ(cad.healSurfaceSeams("H", {}).value("error").toString(), "need at least two shapes");
    const QVariantMap workflow = cad.autoHealSurfaceWorkflow("W", {"A"});
    EXPECT_EQ(workflow.size(), 4);
    EXPECT_EQ(workflow.value("inputCount").toLongLong(), 1);
    EXPECT_EQ(workflow.value("error").toString(), "need at least two shapes");
}

TEST_F(SeamHealingTest, AttemptCountsTolerancesAndNames)
{
    // Names of no shape: every sew fails, so every allowed attempt is made.
    const QStringList missing{"Missing1", "Missing2"};
    struct Case
    {
        bool retryOnFail;
        int maxRetries;
        int attempts;
    };
    const Case cases[] = {{false, 3, 1}, {true, 10, 4}, {true, -1, 1}, {true, 2, 3}, {true, 1, 2}};
    for (const Case& c : cases) {
        const QVariantMap report =
            cad.healSurfaceSeamsEx("H", missing, 0.001, false, 1e-6, 0.0, 0.0, c.retryOnFail, 5.0, c.maxRetries);
        EXPECT_EQ(attemptsOf(report).size(), c.attempts) << c.retryOnFail << " " << c.maxRetries;
        EXPECT_EQ(report.value("error").toString(), "all attempts failed");
        EXPECT_FALSE(report.value("ok").toBool());
    }

    // The default scale 5, and a scale of 1 or less replaced by it.
    for (const double scale : {5.0, 1.0, 0.5}) {
        const QVariantList attempts =
            attemptsOf(cad.healSurfaceSeamsEx("H", missing, 0.001, false, 1e-6, 0.0, 0.0, true, scale, 2));
        ASSERT_EQ(attempts.size(), 3);
        const double expected[] = {0.001, 0.005, 0.025};
        const char* names[] = {"H", "H_retry_1", "H_retry_2"};
        for (int i = 0; i < 3; ++i) {
            const QVariantMap attempt = attempts[i].toMap();
            EXPECT_EQ(attempt.value("attemptIndex").toInt(), i);
            EXPECT_NEAR(attempt.value("tolerance").toDouble(), expected[i], 1e-15);
            EXPECT_EQ(attempt.value("name").toString(), names[i]);
            EXPECT_EQ(attempt.value("error").toString(), "sew failed");
            EXPECT_FALSE(attempt.value("ok").toBool());
            // No reparameterisation follows a failed sew.
            EXPECT_FALSE(attempt.contains("autoReparameterizeTried"));
        }
    }

    // An empty name leaves every attempt unnamed.
    for (const QVariant& attempt : attemptsOf(cad.healSurfaceSeamsEx("", missing, 1e-6, false, 1e-6, 0, 0, true, 5, 2)))
        EXPECT_EQ(attempt.toMap().value("name").toString(), "");
}

TEST_F(SeamHealingTest, RatiosAreClampedAndEchoed)
{
    const QStringList missing{"Missing1", "Missing2"};
    struct Case
    {
        double g1;
        double g2;
        double reportedG1;
        double reportedG2;
    };
    const Case cases[] = {{1.5, -0.5, 1.0, 0.0}, {-0.5, 2.0, 0.0, 1.0}, {0.4, 0.6, 0.4, 0.6}};
    for (const Case& c : cases) {
        const QVariantMap report = cad.healSurfaceSeamsEx("H", missing, 1e-6, false, 1e-6, c.g1, c.g2, false);
        EXPECT_DOUBLE_EQ(report.value("minG1Ratio").toDouble(), c.reportedG1);
        EXPECT_DOUBLE_EQ(report.value("minG2Ratio").toDouble(), c.reportedG2);
        EXPECT_EQ(report.value("requestedName").toString(), "H");
        EXPECT_EQ(report.value("inputCount").toLongLong(), 2);
    }
    const QVariantMap single = cad.healSurfaceSeams("H", missing);
    EXPECT_EQ(attemptsOf(single).size(), 1);
    EXPECT_DOUBLE_EQ(single.value("minG1Ratio").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(single.value("minG2Ratio").toDouble(), 0.0);
}

TEST_F(SeamHealingTest, WorkflowDiagnosesEveryInputAndUsesItsLadder)
{
    AddNamedBox("Box");
    const QVariantList diagnostics =
        cad.autoHealSurfaceWorkflow("W", {"Box", "Missing"}).value("inputDiagnostics").toList();
    ASSERT_EQ(diagnostics.size(), 2);
    const QVariantMap box = diagnostics[0].toMap();
    EXPECT_EQ(box.value("shape").toString(), "Box");
    EXPECT_EQ(box.value("continuity").toList().size(), 12);
    const QVariantMap summary = box.value("continuitySummary").toMap();
    const QVariantMap expected{{"g0Count", 12},      {"g1Count", 0},   {"g2Count", 0},
                               {"invalidCount", 0},  {"pairCount", 12}, {"g1OrBetterRatio", 0.0},
                               {"g2Ratio", 0.0}};
    EXPECT_EQ(summary, expected);
    // A name of no shape: an empty topology, no pairs, both ratios 1.
    const QVariantMap missing = diagnostics[1].toMap();
    EXPECT_TRUE(missing.value("topology").toMap().isEmpty());
    EXPECT_TRUE(missing.value("continuity").toList().isEmpty());
    EXPECT_EQ(missing.value("continuitySummary").toMap().value("pairCount").toInt(), 0);
    EXPECT_DOUBLE_EQ(missing.value("continuitySummary").toMap().value("g1OrBetterRatio").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(missing.value("continuitySummary").toMap().value("g2Ratio").toDouble(), 1.0);

    // The defaults: ratios 0.7 and 0.2, three attempts on a ladder of scale 4.
    const QVariantMap workflow = cad.autoHealSurfaceWorkflow("W", {"Missing1", "Missing2"});
    const QVariantMap heal = workflow.value("healReport").toMap();
    EXPECT_DOUBLE_EQ(heal.value("minG1Ratio").toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(heal.value("minG2Ratio").toDouble(), 0.2);
    const QVariantList attempts = attemptsOf(heal);
    ASSERT_EQ(attempts.size(), 3);
    const double ladder[] = {1e-6, 4e-6, 1.6e-5};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(attempts[i].toMap().value("tolerance").toDouble(), ladder[i], 1e-18);
    EXPECT_FALSE(workflow.value("ok").toBool());
    EXPECT_EQ(workflow.value("resultShape").toString(), "");
}

TEST_F(SeamHealingTest, ASmoothSeamPassesAtTheFirstAttempt)
{
    AddFlatPair();
    const QVariantMap report = cad.healSurfaceSeams("Healed", {"Left", "Right"}, 1e-6, false, 1e-6);
    EXPECT_TRUE(report.value("ok").toBool()) << report.value("error").toString().toStdString();
    EXPECT_EQ(attemptsOf(report).size(), 1);
    EXPECT_EQ(report.value("attemptIndex").toInt(), 0);
    EXPECT_TRUE(report.value("topologyPass").toBool());
    EXPECT_TRUE(report.value("qualityPass").toBool());
    const QString sewn = report.value("resultShape").toString();
    ASSERT_FALSE(sewn.isEmpty());
    EXPECT_TRUE(ShapeNames().contains(sewn));
    EXPECT_GT(report.value("topology").toMap().value("shellCount").toInt(), 0);
    // One shared edge: one pair, and it is at least tangent.
    const QVariantMap summary = report.value("continuitySummary").toMap();
    EXPECT_EQ(summary.value("pairCount").toInt(), 1);
    EXPECT_DOUBLE_EQ(summary.value("g1OrBetterRatio").toDouble(), 1.0);
    EXPECT_FALSE(report.contains("error"));

    // The workflow hands the same pass on.
    const QVariantMap workflow = cad.autoHealSurfaceWorkflow("Flow", {"Left", "Right"}, 1e-6, false, 1e-6, 0.5, 0.0);
    EXPECT_TRUE(workflow.value("ok").toBool());
    EXPECT_FALSE(workflow.value("resultShape").toString().isEmpty());
}

TEST_F(SeamHealingTest, TiedFailingAttemptsReportTheFirstAndKeepReparameterisationOnTheList)
{
    AddCornerPair();
    // The corner is sharp, so no attempt reaches a tangent ratio of 1: three sewn attempts of
    // equal score, each followed by a reparameterisation try but the last.
    const QVariantMap report =
        cad.healSurfaceSeamsEx("H", {"Floor", "Wall"}, 1e-6, false, 1e-6, 1.0, 0.0, true, 5.0, 2, true, 1.5);
    EXPECT_FALSE(report.value("ok").toBool());
    EXPECT_FALSE(report.contains("error"));
    const QVariantList attempts = attemptsOf(report);
    ASSERT_EQ(attempts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QVariantMap attempt = attempts[i].toMap();
        SCOPED_TRACE(i);
        EXPECT_TRUE(attempt.value("topologyPass").toBool());
        EXPECT_FALSE(attempt.value("qualityPass").toBool());
        EXPECT_FALSE(attempt.value("resultShape").toString().isEmpty());
        EXPECT_DOUBLE_EQ(attempt.value("continuitySummary").toMap().value("g1OrBetterRatio").toDouble(), 0.0);
        // Plane faces have no NURBS surface to reparameterise: tried twice, none succeeded.
        if (i < 2) {
            EXPECT_EQ(attempt.value("autoReparameterizeTried").toInt(), 2);
            EXPECT_EQ(attempt.value("autoReparameterizeSuccess").toInt(), 0);
        } else {
            EXPECT_FALSE(attempt.contains("autoReparameterizeTried"));
        }
    }
    // On equal scores the first attempt stays the best one, and its record is the copy taken
    // before the reparameterisation keys were added to the list.
    EXPECT_EQ(report.value("attemptIndex").toInt(), 0);
    EXPECT_EQ(report.value("name").toString(), "H");
    EXPECT_EQ(report.value("resultShape").toString(), attempts[0].toMap().value("resultShape").toString());
    EXPECT_FALSE(report.contains("autoReparameterizeTried"));
    EXPECT_FALSE(report.contains("autoReparameterizeSuccess"));
    EXPECT_DOUBLE_EQ(report.value("minG1Ratio").toDouble(), 1.0);
}

} // namespace test_seam_healing_methods_cpp
