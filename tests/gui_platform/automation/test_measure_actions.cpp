// The measurement actions through the service, as an outside client sends them: values and
// their echoes, a value of 0 as a success, the refusals with each measurement's message, the
// failures with the scripting object's error text, the last measurement, and the argument
// check in front of them.
#include "AutomationTestSupport.h"
#include "ModellingActionsSupport.h"

#include "PythonCommandManager.h"
#include "TirvelAutomationService.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace test_measure_actions_cpp {

using namespace automation_test;
using namespace modelling_test;

namespace {

// Fixture shared by every case; gtest builds a new one per test, so each test has its own service,
// the service's own scripting object and no measurement from an earlier test.
class AutomationMeasureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Scripting is started before the service's scripting object is fetched. A null object is
        // a fatal failure here, and gtest then skips the test body, so the tests below can use cad
        // without checking it.
        scripting_test::StartScripting();
        cad = ScriptingObjectOf(service);
        ASSERT_NE(cad, nullptr);
    }

    // A at the origin, B 10 beyond it along x, Touching against A's face; two edges at right
    // angles and one parallel to the first.
    static void addShapes()
    {
        // A's expected results fix its size: volume 1000 and area 600 are those of a 10 × 10 × 10
        // cube (six faces of 100). B also measures 1000, so a list holding A and B gives 2000.
        scripting_test::AddNamedBox("A", 10.0);
        scripting_test::AddNamedBox("B", 10.0, 20.0);
        scripting_test::AddNamedBox("Touching", 10.0, 10.0);
        // E1 is 10 long along x. E2 lies along y, so E1 and E2 give 90. E3 also runs along x,
        // offset to y = 3, so E1 and E3 give an angle of 0 without being the same edge.
        scripting_test::AddNamedEdge("E1", 0, 0, 0, 10, 0, 0);
        scripting_test::AddNamedEdge("E2", 0, 0, 0, 0, 5, 0);
        scripting_test::AddNamedEdge("E3", 0, 3, 0, 4, 3, 0);
    }

    TirvelAutomationService service;
    // Filled by SetUp. Tests pass *cad to CaptureState for before-and-after comparisons, and call
    // it directly to leave an error text behind.
    PythonCommandManager* cad = nullptr;
};

} // namespace

// One loop checks every case the same way: ok and the shared message, the value within 1e-6,
// measure_type, and the exact key count of data, which differs between list actions and pair
// actions.
TEST_F(AutomationMeasureTest, MeasurementsAnswerTheirValueAndEchoes)
{
    addShapes();
    struct Case
    {
        const char* action;
        QString args;
        double value;
        const char* type;
    };
    // Worked example for volume: " A " and "B" are trimmed and both measured, "" is dropped, and
    // 1000 + 1000 = 2000. For length, the blank " " is dropped, so exactly one shape remains, as
    // the length action demands.
    const Case cases[] = {
        {"geometry.measure.volume", R"({"shapes": [" A ", "B", ""]})", 2000.0, "volume"},
        {"geometry.measure.area", R"({"shapes": ["A"]})", 600.0, "area"},
        {"geometry.measure.length", R"({"shapes": ["E1", " "]})", 10.0, "length"},
        {"geometry.measure.distance", R"({"shape_a": " A", "shape_b": "B "})", 10.0, "distance"},
        {"geometry.measure.angle", R"({"shape_a": "E1", "shape_b": "E2"})", 90.0, "angle"},
        // 0 is a value, not the failure signal.
        {"geometry.measure.distance", R"({"shape_a": "A", "shape_b": "Touching"})", 0.0, "distance"},
        {"geometry.measure.angle", R"({"shape_a": "E1", "shape_b": "E3"})", 0.0, "angle"},
    };
    for (const Case& c : cases) {
        // The label names the failing case, since all cases share one loop body.
        const std::string label = std::string(c.action) + " " + c.args.toStdString();
        const QJsonObject result = Call(service, c.action, c.args);
        // ASSERT ends the test at the first refused case and prints the service's own message to
        // show why.
        ASSERT_TRUE(result.value("ok").toBool()) << label << ": " << result.value("message").toString().toStdString();
        EXPECT_EQ(result.value("message").toString(), "Measurement completed.") << label;
        const QJsonObject data = result.value("data").toObject();
        // The default of -1 makes a missing or non-numeric value fail, even against the cases that
        // expect 0. A default of 0 would let those cases pass on an empty answer.
        EXPECT_NEAR(data.value("value").toDouble(-1.0), c.value, 1e-6) << label;
        EXPECT_EQ(data.value("measure_type").toString(), c.type) << label;
        EXPECT_FALSE(data.contains("status")) << label;
        // With a list, three keys means the shapes echo sits beside value and measure_type and
        // nothing else.
        if (data.contains("shapes")) {
            EXPECT_EQ(data.size(), 3) << label;
        } else {
            // Pair actions answer four keys, and the names echoed for " A" and "B " must hold no
            // space.
            EXPECT_EQ(data.size(), 4) << label;
            EXPECT_FALSE(data.value("shape_a").toString().contains(' ')) << label;
            EXPECT_FALSE(data.value("shape_b").toString().contains(' ')) << label;
        }
    }
    // The list is echoed as read: trimmed, blanks dropped, repeats kept.
    const QJsonObject volume = Call(service, "geometry.measure.volume", R"({"shapes": [" A ", "", "A"]})");
    EXPECT_EQ(volume.value("data").toObject().value("shapes").toArray(), QJsonArray({"A", "A"}));
    // Repeats count in the value too: A twice gives 1000 + 1000 = 2000.
    EXPECT_NEAR(volume.value("data").toObject().value("value").toDouble(), 2000.0, 1e-6);
}

TEST_F(AutomationMeasureTest, MassPropertiesKeepTheMethodsKeys)
{
    addShapes();
    // The name "  A " must come back as "A", next to the scripting method's own keys (type,
    // shapeCount, volume, centerOfMassX) and the service's measure_type.
    const QJsonObject result = Call(service, "geometry.measure.mass_properties", R"({"shape": "  A "})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Measurement completed.");
    const QJsonObject data = result.value("data").toObject();
    EXPECT_EQ(data.value("shape").toString(), "A");
    EXPECT_EQ(data.value("measure_type").toString(), "mass_properties");
    EXPECT_EQ(data.value("type").toString(), "mass_properties");
    EXPECT_EQ(data.value("shapeCount").toInt(), 1);
    EXPECT_NEAR(data.value("volume").toDouble(), 1000.0, 1e-6);
    // A spans 0 to 10 on x, so its centre of mass lies at x = 5.
    EXPECT_NEAR(data.value("centerOfMassX").toDouble(), 5.0, 1e-6);
}

TEST_F(AutomationMeasureTest, LastMeasurementIsWhatTheScriptingObjectKept)
{
    addShapes();
    const QJsonObject none = Call(service, "geometry.measure.get_last_measurement");
    ASSERT_TRUE(none.value("ok").toBool());
    EXPECT_EQ(none.value("message").toString(), "Last measurement retrieved.");
    // With a default of true, a missing available key would read as true and fail, so the key must
    // be present and false.
    EXPECT_FALSE(none.value("data").toObject().value("available").toBool(true));
    EXPECT_FALSE(none.value("data").toObject().contains("measurement"));

    // A alone measures 1000, the value expected back below.
    ASSERT_TRUE(Call(service, "geometry.measure.volume", R"({"shapes": ["A"]})").value("ok").toBool());
    // A failed measurement keeps the last good one.
    EXPECT_FALSE(Call(service, "geometry.measure.volume", R"({"shapes": ["Missing"]})").value("ok").toBool());
    const QJsonObject data = Call(service, "geometry.measure.get_last_measurement").value("data").toObject();
    EXPECT_TRUE(data.value("available").toBool());
    const QJsonObject measurement = data.value("measurement").toObject();
    // The kept record names the kind under type, whereas the measure actions answer measure_type.
    EXPECT_EQ(measurement.value("type").toString(), "volume");
    EXPECT_NEAR(measurement.value("value").toDouble(), 1000.0, 1e-6);

    // Another service has its own scripting object, and so its own last measurement.
    TirvelAutomationService other;
    // The second service was made after the first one measured, yet it reports nothing available.
    EXPECT_FALSE(
        Call(other, "geometry.measure.get_last_measurement").value("data").toObject().value("available").toBool(true));
}

// Three refusal codes are checked: INVALID_ARGUMENT when the trimmed input lacks the shapes,
// SCRIPT_EXECUTION_FAILED when the scripting method fails, and NOT_IMPLEMENTED for any other
// action name.
TEST_F(AutomationMeasureTest, RefusalsAndFailures)
{
    addShapes();
    struct Case
    {
        const char* action;
        QString args;
        QString code;
        QString message;
    };
    const QString shapesRequired = "Measurement requires one or more shapes.";
    const QString pairRequired = "Measurement requires shape_a and shape_b.";
    const QString failed = "Measurement failed.";
    // Worked cases: "{}" and [" ", ""] both trim to no shapes. Length refuses two shapes and no
    // shapes with the same message. One missing name in ["A", "Missing"] fails the whole volume
    // even though A exists. "Volume" differs only in case and is still unknown.
    const Case cases[] = {
        {"geometry.measure.volume", "{}", "INVALID_ARGUMENT", shapesRequired},
        {"geometry.measure.volume", R"({"shapes": [" ", ""]})", "INVALID_ARGUMENT", shapesRequired},
        {"geometry.measure.area", R"({"shapes": []})", "INVALID_ARGUMENT", shapesRequired},
        {"geometry.measure.length", R"({"shapes": ["E1", "E2"]})", "INVALID_ARGUMENT",
         "Length measurement requires exactly one shape."},
        {"geometry.measure.length", "{}", "INVALID_ARGUMENT", "Length measurement requires exactly one shape."},
        {"geometry.measure.distance", R"({"shape_a": "A", "shape_b": "  "})", "INVALID_ARGUMENT", pairRequired},
        {"geometry.measure.angle", R"({"shape_b": "E1"})", "INVALID_ARGUMENT", pairRequired},
        {"geometry.measure.mass_properties", R"({"shape": " "})", "INVALID_ARGUMENT",
         "Mass properties measurement requires shape."},
        {"geometry.measure.volume", R"({"shapes": ["A", "Missing"]})", "SCRIPT_EXECUTION_FAILED", failed},
        {"geometry.measure.length", R"({"shapes": ["Missing"]})", "SCRIPT_EXECUTION_FAILED", failed},
        {"geometry.measure.distance", R"({"shape_a": "A", "shape_b": "Missing"})", "SCRIPT_EXECUTION_FAILED", failed},
        // Boxes have no tangent: the angle method's own failure.
        {"geometry.measure.angle", R"({"shape_a": "A", "shape_b": "B"})", "SCRIPT_EXECUTION_FAILED", failed},
        {"geometry.measure.mass_properties", R"({"shape": "Missing"})", "SCRIPT_EXECUTION_FAILED", failed},
        {"geometry.measure.weight", R"({"shapes": ["A"]})", "NOT_IMPLEMENTED", "Measure action is not implemented."},
        {"geometry.measure.Volume", "{}", "NOT_IMPLEMENTED", "Measure action is not implemented."},
    };
    // The document is captured before the loop and compared after it, so no refused or failed case
    // may change the document.
    const DocumentState before = CaptureState(*cad);
    for (const Case& c : cases) {
        const std::string label = std::string(c.action) + " " + c.args.toStdString();
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << label;
        EXPECT_EQ(result.value("code").toString(), c.code) << label;
        EXPECT_EQ(result.value("message").toString(), c.message) << label;
        // Nothing gathered before the failure, and no error text yet to pass on.
        EXPECT_TRUE(result.value("data").toObject().isEmpty()) << label;
    }
    // DifferenceOf gives an empty text when the two states match.
    EXPECT_EQ(DifferenceOf(before, CaptureState(*cad)), QString());
    // No case in the loop succeeded, so the new fixture still holds no last measurement.
    EXPECT_FALSE(Call(service, "geometry.measure.get_last_measurement")
                     .value("data")
                     .toObject()
                     .value("available")
                     .toBool(true));

    // Once the scripting object holds an error text (every named command leaves its status
    // there), a failure carries it.
    ASSERT_EQ(cad->createBoxAt("Made", 50, 0, 0, 1, 1, 1), "Made");
    const QString detail = cad->getLastErrorDetail().trimmed();
    // An empty detail would match the empty text of a missing key, so the comparison below would
    // prove nothing.
    ASSERT_FALSE(detail.isEmpty());
    const QJsonObject failedResult = Call(service, "geometry.measure.volume", R"({"shapes": ["Missing"]})");
    // The failure's data carries the detail, equal to the trimmed text.
    EXPECT_EQ(failedResult.value("data").toObject().value("last_error_detail").toString(), detail);
}

// Type errors name the argument by its path, with an index into a list such as
// arguments.shapes[1]; unknown keys are named bare. Area takes shapes, not shape, and
// get_last_measurement accepts no arguments at all.
TEST_F(AutomationMeasureTest, ArgumentCheckRefusesBeforeMeasuring)
{
    addShapes();
    struct Case
    {
        const char* action;
        QString args;
        QString message;
        QString argument;
    };
    const Case cases[] = {
        // A bare name where the list belongs.
        {"geometry.measure.length", R"({"shapes": "E1"})", "arguments.shapes has wrong type. Expected array of string.",
         "arguments.shapes"},
        {"geometry.measure.volume", R"({"shapes": ["A", null]})", "arguments.shapes[1] has wrong type. Expected string.",
         "arguments.shapes[1]"},
        {"geometry.measure.area", R"({"shape": "A"})", "Unexpected argument: shape", "shape"},
        {"geometry.measure.distance", R"({"shape_a": "A", "shape_b": ["B"]})",
         "arguments.shape_b has wrong type. Expected string.", "arguments.shape_b"},
        {"geometry.measure.angle", R"({"shape_a": "E1", "shape_b": "E2", "degrees": true})",
         "Unexpected argument: degrees", "degrees"},
        {"geometry.measure.mass_properties", R"({"shape": {"name": "A"}})",
         "arguments.shape has wrong type. Expected string.", "arguments.shape"},
        {"geometry.measure.get_last_measurement", R"({"shapes": ["A"]})", "Unexpected argument: shapes", "shapes"},
    };
    // The document is captured again so that argument refusals are shown to change nothing.
    const DocumentState before = CaptureState(*cad);
    for (const Case& c : cases) {
        const std::string label = std::string(c.action) + " " + c.args.toStdString();
        const QJsonObject result = Call(service, c.action, c.args);
        // Every refusal here uses INVALID_ARGUMENT, whatever the action.
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << label;
        EXPECT_EQ(result.value("message").toString(), c.message) << label;
        EXPECT_EQ(result.value("data").toObject().value("argument").toString(), c.argument) << label;
    }
    EXPECT_EQ(DifferenceOf(before, CaptureState(*cad)), QString());
    // Nothing was measured.
    EXPECT_FALSE(Call(service, "geometry.measure.get_last_measurement")
                     .value("data")
                     .toObject()
                     .value("available")
                     .toBool(true));
}

TEST_F(AutomationMeasureTest, EveryAssistantArgumentSetPasses)
{
    // 6 is the count the helper returns for the geometry.measure. prefix, so adding or dropping an
    // argument set for these actions shows up here.
    EXPECT_EQ(ExpectAssistantSetsPass("geometry.measure."), 6);
}

} // namespace test_measure_actions_cpp
