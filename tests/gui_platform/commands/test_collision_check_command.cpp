// The collision check command: its input checks, the result map built from the engine's rows
// and figures, the strict second run, the message, and a real run on boxes.

#include "CommandTestSupport.h"

#include "CollisionCheckCommand.h"
#include "OvraGuiTestApplication.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>

#include <QVariantList>

#include <gtest/gtest.h>

#include <vector>

namespace test_collision_check_command_cpp {

using namespace command_test;

namespace {

// Cube of side size with its corner at (x, 0, 0). Box(0) and Box(5) overlap over x 5..10, while
// Box(40) touches neither.
TopoDS_Shape Box(double x, double size = 10.0)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), size, size, size).Shape();
}

// Fixed distance and volume in every row let the tests check that these figures reach the result
// map unchanged.
OvraCollisionResult Row(int a, int b, OvraCollisionResult::State state)
{
    OvraCollisionResult row;
    row.firstIndex = a;
    row.secondIndex = b;
    row.state = state;
    row.minDistance = 0.5;
    row.overlapVolume = 2.0;
    return row;
}

// Answers each engine run from a script and notes the settings it was run with.
class ScriptedCheck : public CollisionCheckCommand
{
public:
    // One scripted engine answer: the rows it returns and the metrics it writes.
    struct Run
    {
        std::vector<OvraCollisionResult> rows;
        OvraCollisionMetrics metrics;
    };
    // Answers are consumed in call order.
    std::vector<Run> runs;
    // Each config passed to the engine, in order; its size is the index of the next answer in
    // runs.
    std::vector<OvraCollisionConfig> seen;

protected:
    // Picks the answer by how many runs came before, then records the config. runs.at throws if
    // the command runs the engine more often than scripted, so an extra run fails the test instead
    // of reading past the script.
    std::vector<OvraCollisionResult> RunEngine(const OvraCollisionConfig& config, OvraCollisionMetrics* metrics) override
    {
        const Run& run = runs.at(seen.size());
        seen.push_back(config);
        *metrics = run.metrics;
        return run.rows;
    }
};

class CollisionCheck : public ::testing::Test
{
protected:
    // Each test first calls ovra_test::GuiApplication(), so commands run with the test application
    // in place.
    void SetUp() override { ovra_test::GuiApplication(); }
};

// Fewer than two shapes give status 7, and a null shape among three gives 2 even though two real
// ones remain. Two boxes are accepted with status 1. In every case the command is not undoable,
// and Undo and Redo return false.
TEST_F(CollisionCheck, NeedsTwoShapesAndNoNullOne)
{
    struct Case
    {
        const char* what;
        std::vector<TopoDS_Shape> shapes;
        bool accepted;
        int status;
    };
    const Case cases[] = {
        {"none", {}, false, 7},
        {"one", {Box(0)}, false, 7},
        {"a null one", {Box(0), TopoDS_Shape(), Box(20)}, false, 2},
        {"two", {Box(0), Box(20)}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollisionCheckCommand command;
        command.SetShapes(c.shapes);
        EXPECT_EQ(command.CanExecute(), c.accepted);
        EXPECT_EQ(command.GetStatusCode(), c.status);
        EXPECT_FALSE(command.IsUndoable());
        EXPECT_FALSE(command.Undo());
        EXPECT_FALSE(command.Redo());
    }
}

// Five rows over three parts with only two names. collisionCount is 5, the number of rows, even
// though one row is Clear. Only Intersect and Containment set hasIntersection, and the unlisted
// state 7 becomes "Unknown" and counts as a collision.
TEST_F(CollisionCheck, RowsCarryStatesFlagsAndTheNamesThereAre)
{
    ScriptedCheck command;
    ScriptedCheck::Run run;
    run.rows = {Row(0, 1, OvraCollisionResult::Contact), Row(0, 2, OvraCollisionResult::Intersect),
                Row(1, 2, OvraCollisionResult::Containment), Row(2, 1, OvraCollisionResult::Clear),
                Row(1, 0, static_cast<OvraCollisionResult::State>(7))};
    run.metrics.partCount = 3;
    run.metrics.candidatePairs = 3;
    run.metrics.evaluatedPairs = 2;
    run.metrics.seconds = 1.234;
    command.runs = {run};
    command.SetShapes({Box(0), Box(5), Box(8)});
    // Index 2 has no name, so rows that refer to it lack that name key, while names A and B map to
    // indices 0 and 1.
    command.SetShapeNames({"A", "B"});

    MessageCapture messages;
    ASSERT_TRUE(command.CanExecute());
    command.Execute();
    EXPECT_EQ(command.GetStatusCode(), 0);
    // With no kernel failures in the metrics, the engine runs exactly once.
    EXPECT_EQ(command.seen.size(), 1u);

    const QVariantMap result = command.GetResult();
    EXPECT_TRUE(result.value("ok").toBool());
    EXPECT_EQ(result.value("collisionCount").toInt(), 5);
    EXPECT_TRUE(result.value("hasCollision").toBool());
    EXPECT_EQ(result.value("partCount").toInt(), 3);
    EXPECT_EQ(result.value("candidatePairs").toInt(), 3);
    EXPECT_EQ(result.value("evaluatedPairs").toInt(), 2);
    EXPECT_EQ(result.value("kernelFailures").toInt(), 0);
    EXPECT_FALSE(result.value("strictFallbackTriggered").toBool());
    EXPECT_FALSE(result.value("timedOut").toBool());
    EXPECT_DOUBLE_EQ(result.value("seconds").toDouble(), 1.234);

    struct Expected
    {
        const char* state;
        bool collision;
        bool intersection;
        const char* nameA;
        const char* nameB;
    };
    const Expected expected[] = {
        {"Contact", true, false, "A", "B"},          {"Intersect", true, true, "A", nullptr},
        {"Containment", true, true, "B", nullptr},   {"Clear", false, false, nullptr, "B"},
        {"Unknown", true, false, "B", "A"},
    };
    const QVariantList rows = result.value("results").toList();
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantMap row = rows.at(i).toMap();
        EXPECT_EQ(row.value("state").toString(), QString::fromLatin1(expected[i].state));
        EXPECT_EQ(row.value("hasCollision").toBool(), expected[i].collision);
        EXPECT_EQ(row.value("hasIntersection").toBool(), expected[i].intersection);
        EXPECT_EQ(row.contains("nameA"), expected[i].nameA != nullptr);
        EXPECT_EQ(row.contains("nameB"), expected[i].nameB != nullptr);
        if (expected[i].nameA)
            EXPECT_EQ(row.value("nameA").toString(), QString::fromLatin1(expected[i].nameA));
        if (expected[i].nameB)
            EXPECT_EQ(row.value("nameB").toString(), QString::fromLatin1(expected[i].nameB));
        EXPECT_EQ(row.value("firstIndex").toInt(), run.rows[i].firstIndex);
        EXPECT_EQ(row.value("secondIndex").toInt(), run.rows[i].secondIndex);
        EXPECT_DOUBLE_EQ(row.value("minDistance").toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(row.value("overlapVolume").toDouble(), 2.0);
    }
    // One message, at level 0. The seconds are rounded to two places (1.234 to 1.23s), and the
    // pairs read evaluated over candidates, 2/3.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].first, 0);
    EXPECT_EQ(messages.Messages()[0].second,
              QStringLiteral("Collision check finished. Collisions: 5, Time: 1.23s, Pairs evaluated: 2/3"));
}

// A second, strict run happens only when the first had kernel failures and strict mode was off. It
// is adopted when it fails no more often than the first: 2 vs 2 and 2 vs 0 adopt it, 1 vs 3 keeps
// the first. The adopted run's rows, failures, figures and timeout then fill the result and
// message.
TEST_F(CollisionCheck, StrictSecondRun)
{
    struct Case
    {
        const char* what;
        bool strictAlready;
        int firstFailures;
        int secondFailures;
        bool timedOut;
        int runs;
        bool adopted;
        const char* message;
    };
    const Case cases[] = {
        {"equally many failures: adopted", false, 2, 2, false, 2, true,
         "Collision check finished. Collisions: 2, Time: 0.50s, Pairs evaluated: 4/6 [auto strict fallback applied]"},
        {"fewer failures and a timeout", false, 2, 0, true, 2, true,
         "Collision check finished. Collisions: 2, Time: 0.50s, Pairs evaluated: 4/6 [auto strict fallback applied]"
         " [timed out, results partial]"},
        {"more failures: the first run stays", false, 1, 3, false, 2, false,
         "Collision check finished. Collisions: 1, Time: 0.25s, Pairs evaluated: 1/1"},
        {"no failure: no second run", false, 0, 0, false, 1, false,
         "Collision check finished. Collisions: 1, Time: 0.25s, Pairs evaluated: 1/1"},
        {"strict already: no second run", true, 3, 0, false, 1, false,
         "Collision check finished. Collisions: 1, Time: 0.25s, Pairs evaluated: 1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedCheck command;
        ScriptedCheck::Run first;
        first.rows = {Row(0, 1, OvraCollisionResult::Intersect)};
        first.metrics.kernelFailures = c.firstFailures;
        first.metrics.evaluatedPairs = 1;
        first.metrics.candidatePairs = 1;
        first.metrics.seconds = 0.25;
        ScriptedCheck::Run second;
        second.rows = {Row(0, 1, OvraCollisionResult::Intersect), Row(1, 2, OvraCollisionResult::Contact)};
        second.metrics.kernelFailures = c.secondFailures;
        second.metrics.evaluatedPairs = 4;
        second.metrics.candidatePairs = 6;
        second.metrics.seconds = 0.5;
        second.metrics.timedOut = c.timedOut;
        // Two answers are scripted even for cases expected to run once; seen's size then shows
        // whether the second was used.
        command.runs = {first, second};
        OvraCollisionConfig config;
        config.strictMode = c.strictAlready;
        // A non-default octreeBucket shows the strict run copies the caller's other settings.
        config.octreeBucket = 3;
        command.SetConfig(config);
        command.SetShapes({Box(0), Box(5), Box(8)});

        MessageCapture messages;
        command.Execute();
        ASSERT_EQ(static_cast<int>(command.seen.size()), c.runs);
        EXPECT_EQ(command.seen[0].strictMode, c.strictAlready);
        if (c.runs == 2) {
            EXPECT_TRUE(command.seen[1].strictMode);
            EXPECT_EQ(command.seen[1].octreeBucket, 3);
        }
        const QVariantMap result = command.GetResult();
        EXPECT_EQ(result.value("strictFallbackTriggered").toBool(), c.adopted);
        // The first run has one row and the second two, so the count shows which run's rows were
        // kept.
        EXPECT_EQ(result.value("collisionCount").toInt(), c.adopted ? 2 : 1);
        EXPECT_EQ(result.value("kernelFailures").toInt(), c.adopted ? c.secondFailures : c.firstFailures);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].second, QString::fromLatin1(c.message));

        // A second run of the command starts again from its own settings.
        command.runs.push_back(first);
        command.runs.push_back(second);
        command.seen.clear();
        command.Execute();
        // The forced strict mode did not stick: the repeat starts from the configured value.
        EXPECT_EQ(command.seen[0].strictMode, c.strictAlready);
    }
}

// Real engine, no script. Box(0) and Box(5) overlap and Box(40) stands apart, so there is one
// Intersect row between indices 0 and 1 in either order, hence the check on their sum.
TEST_F(CollisionCheck, RealRunOnBoxes)
{
    {
        CollisionCheckCommand command;
        command.SetShapes({Box(0), Box(5), Box(40)});
        command.SetShapeNames({"left", "middle", "far"});
        ASSERT_TRUE(command.CanExecute());
        MessageCapture messages;
        command.Execute();
        EXPECT_EQ(command.GetStatusCode(), 0);
        const QVariantMap result = command.GetResult();
        EXPECT_EQ(result.value("collisionCount").toInt(), 1);
        EXPECT_EQ(result.value("partCount").toInt(), 3);
        const QVariantMap row = result.value("results").toList().value(0).toMap();
        EXPECT_EQ(row.value("firstIndex").toInt() + row.value("secondIndex").toInt(), 1);
        EXPECT_TRUE(row.value("hasIntersection").toBool());
        EXPECT_EQ(row.value("state").toString(), QStringLiteral("Intersect"));
        EXPECT_TRUE(messages.Text().startsWith(QStringLiteral("Collision check finished. Collisions: 1, Time: ")));
    }
    {
        // Two boxes apart, with no names set, give an empty results list and a count of 0.
        CollisionCheckCommand command;
        command.SetShapes({Box(0), Box(40)});
        MessageCapture messages;
        command.Execute();
        const QVariantMap result = command.GetResult();
        EXPECT_EQ(result.value("collisionCount").toInt(), 0);
        EXPECT_FALSE(result.value("hasCollision").toBool());
        EXPECT_TRUE(result.value("results").toList().isEmpty());
        EXPECT_TRUE(messages.Text().startsWith(QStringLiteral("Collision check finished. Collisions: 0, ")));
    }
}

} // namespace

} // namespace test_collision_check_command_cpp
