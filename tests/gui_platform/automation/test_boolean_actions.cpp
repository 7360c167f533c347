// The Boolean actions through the service, as an outside client sends them: the new shape and
// the inputs left hidden as feature inputs, the refusals and failures with the inputs' status,
// an operation name that none of the four matches, and the argument check in front of them.
#include "AutomationTestSupport.h"
#include "ModellingActionsSupport.h"

#include "ParametricFeatureManager.h"
#include "PythonCommandManager.h"
#include "TirvelAutomationService.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace test_boolean_actions_cpp {

using namespace automation_test;
using namespace modelling_test;

namespace {

// Each test gets a fresh fixture, so it also gets a fresh service. Parametric mode is switched on
// here, and cad is that service's own scripting object. Boxes made through cad therefore land on
// the same history that the service's edit.undo walks.
class AutomationBooleanTest : public ::testing::Test
{
protected:
    // Scripting is started before the service's scripting object is looked up. If that lookup
    // gives null, the ASSERT in SetUp stops the test before any body could dereference cad.
    void SetUp() override
    {
        // Tests after the first reuse an already started scripting layer, so each test's document
        // holds only what that test adds.
        scripting_test::StartScripting();
        // Parametric mode is on by default so that Boolean inputs are kept as hidden feature
        // inputs. InputsRemovedOutsideParametricModeAreNotListed turns it off again for its own
        // case.
        ParametricFeatureManager::GetInstance().SetEnabled(true);
        cad = ScriptingObjectOf(service);
        ASSERT_NE(cad, nullptr);
    }

    // Two overlapping boxes made through the service's own scripting object, so they are on
    // its history.
    void addBoxes(const QString& first = "A", const QString& second = "B")
    {
        // createBoxAt must answer with the requested name. Because this ASSERT sits in a helper, a
        // failure returns from addBoxes only, and the calling test goes on.
        ASSERT_EQ(cad->createBoxAt(first, 0, 0, 0, 10, 10, 10), first);
        ASSERT_EQ(cad->createBoxAt(second, 5, 5, 5, 10, 10, 10), second);
    }

    // Turns a JSON array into a QStringList in its original order, so the array can be compared
    // with EXPECT_EQ. A missing key or a non-array value gives an empty list, and any non-string
    // element becomes an empty string.
    static QStringList texts(const QJsonValue& value)
    {
        QStringList list;
        for (const QJsonValue& element : value.toArray())
            list.append(element.toString());
        return list;
    }

    TirvelAutomationService service;
    // Not owned by the fixture; it points at the object that ScriptingObjectOf returns for
    // service.
    PythonCommandManager* cad = nullptr;
};

} // namespace

// The requested list " A ", "B", "  ", "A" is trimmed to A, B, A, with the blank dropped.
// input_shapes keeps the repeat, while hidden_input_shapes and the status lists hold each name
// once.
TEST_F(AutomationBooleanTest, UniteNamesTheShapeAndItsHiddenInputs)
{
    addBoxes();
    // Names are trimmed, blank entries dropped; the repeat reaches the command and the
    // hidden-input walk looks at it once.
    const QJsonObject result =
        Call(service, "geometry.boolean.unite", R"({"name": " U ", "shapes": [" A ", "B", "  ", "A"]})");
    // The service's message is streamed on failure, so a refusal shows its reason instead of a
    // bare false.
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("code").toString(), "OK");
    EXPECT_EQ(result.value("message").toString(), "Boolean action completed.");
    const QJsonObject data = result.value("data").toObject();
    EXPECT_EQ(data.value("shape_name").toString(), "U");
    EXPECT_EQ(texts(data.value("input_shapes")), QStringList({"A", "B", "A"}));
    EXPECT_EQ(texts(data.value("hidden_input_shapes")), QStringList({"A", "B"}));
    EXPECT_EQ(data.value("hidden_input_count").toInt(), 2);
    // The default of true makes a missing changed_in_place key fail, just as a true value would.
    EXPECT_FALSE(data.value("changed_in_place").toBool(true));
    const QJsonObject status = data.value("status").toObject();
    EXPECT_EQ(texts(status.value("requested_shape_names")), QStringList({"A", "B"}));
    EXPECT_EQ(texts(status.value("result_shape_names")), QStringList({"U"}));
    // Only U is listed as existing; the hidden inputs A and B appear under hidden_shape_names
    // instead.
    EXPECT_EQ(texts(status.value("existing_shape_names")), QStringList({"U"}));
    EXPECT_EQ(texts(status.value("hidden_shape_names")), QStringList({"A", "B"}));
    EXPECT_TRUE(scripting_test::ShapeNames().contains("U"));
}

// Each operation gets its own fresh pair of boxes, and boxes from earlier iterations stay in the
// document. The distinct names keep one case from consuming or colliding with another case's
// inputs.
TEST_F(AutomationBooleanTest, EveryOperationMakesItsShape)
{
    struct Case
    {
        const char* action;
        const char* name;
    };
    const Case cases[] = {
        {"geometry.boolean.unite", "United"},
        {"geometry.boolean.subtract", "Subtracted"},
        {"geometry.boolean.common", "Common"},
        {"geometry.boolean.chop", "Chopped"},
    };
    int pair = 0;
    for (const Case& c : cases) {
        const QString first = QStringLiteral("P%1").arg(pair);
        // Both names take the same number before pair is incremented. The first pass uses P0 and
        // Q0 and leaves pair at 1; the second uses P1 and Q1.
        const QString second = QStringLiteral("Q%1").arg(pair++);
        addBoxes(first, second);
        const QJsonObject result =
            Call(service, c.action, QStringLiteral(R"({"name": "%1", "shapes": ["%2", "%3"]})").arg(c.name, first, second));
        ASSERT_TRUE(result.value("ok").toBool()) << c.action << ": " << result.value("message").toString().toStdString();
        EXPECT_EQ(result.value("data").toObject().value("shape_name").toString(), c.name) << c.action;
        EXPECT_TRUE(scripting_test::ShapeNames().contains(c.name)) << c.action;
    }
}

// With parametric mode off, the inputs are not kept as feature inputs, so nothing is reported as
// hidden.
TEST_F(AutomationBooleanTest, InputsRemovedOutsideParametricModeAreNotListed)
{
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    addBoxes();
    const QJsonObject result = Call(service, "geometry.boolean.unite", R"({"name": "U", "shapes": ["A", "B"]})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    const QJsonObject data = result.value("data").toObject();
    EXPECT_EQ(data.value("hidden_input_shapes").toArray(), QJsonArray());
    // The default of -1 makes a missing hidden_input_count fail instead of passing as 0.
    EXPECT_EQ(data.value("hidden_input_count").toInt(-1), 0);
}

TEST_F(AutomationBooleanTest, RefusalsAndFailuresChangeNothing)
{
    addBoxes();
    struct Case
    {
        QString action;
        QString args;
        QString code;
        QString message;
        QStringList requested;
    };
    // The same refusal text covers a blank or missing name, a missing shapes key, and fewer than
    // two non-blank shapes.
    const QString invalid = "Boolean action requires name and at least two shapes.";
    const QString failed = "Boolean operation failed.";
    const Case cases[] = {
        {"geometry.boolean.unite", R"({"name": "U", "shapes": ["A", "  "]})", "INVALID_ARGUMENT", invalid, {"A"}},
        {"geometry.boolean.subtract", R"({"shapes": ["A", "B"]})", "INVALID_ARGUMENT", invalid, {"A", "B"}},
        {"geometry.boolean.common", R"({"name": "   ", "shapes": ["A", "B"]})", "INVALID_ARGUMENT", invalid, {"A", "B"}},
        {"geometry.boolean.chop", R"({"name": "U"})", "INVALID_ARGUMENT", invalid, {}},
        // The arguments are judged before the operation's name is.
        {"geometry.boolean.unitee", R"({"name": "U", "shapes": ["A"]})", "INVALID_ARGUMENT", invalid, {"A"}},
        // A name none of the four matches calls nothing and answers as a failed operation.
        {"geometry.boolean.unitee", R"({"name": "U", "shapes": ["A", "B"]})", "SCRIPT_EXECUTION_FAILED", failed,
         {"A", "B"}},
        {"geometry.boolean.Unite", R"({"name": "U", "shapes": ["A", "B"]})", "SCRIPT_EXECUTION_FAILED", failed,
         {"A", "B"}},
        {"geometry.boolean.", R"({"name": "U", "shapes": ["A", "B"]})", "SCRIPT_EXECUTION_FAILED", failed, {"A", "B"}},
        {"geometry.boolean.unite", R"({"name": "U", "shapes": ["A", "Missing"]})", "SCRIPT_EXECUTION_FAILED", failed,
         {"A", "Missing"}},
    };
    // Captured once, before the loop. Every case is then compared with this same state, so a
    // change left by any earlier case would also fail later cases.
    const DocumentState before = CaptureState(*cad);
    for (const Case& c : cases) {
        const std::string label = (c.action + " " + c.args).toStdString();
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << label;
        EXPECT_EQ(result.value("code").toString(), c.code) << label;
        EXPECT_EQ(result.value("message").toString(), c.message) << label;
        // The default of true makes a missing retryable key count as a failure.
        EXPECT_FALSE(result.value("retryable").toBool(true)) << label;
        // The failure data is the inputs' status and nothing else.
        const QJsonObject data = result.value("data").toObject();
        // Requires status to be the only key in data, so no partial result fields leak into a
        // refusal.
        EXPECT_EQ(data.keys(), QStringList({"status"})) << label;
        const QJsonObject status = data.value("status").toObject();
        EXPECT_EQ(texts(status.value("requested_shape_names")), c.requested) << label;
        // On failure, result_shape_names repeats the requested names, as the cases show: A and
        // Missing for the missing-input case.
        EXPECT_EQ(texts(status.value("result_shape_names")), c.requested) << label;
        EXPECT_EQ(DifferenceOf(before, CaptureState(*cad)), QString()) << label;
    }
    // The missing input is reported as missing.
    const QJsonObject status = Call(service, "geometry.boolean.unite", R"({"name": "U", "shapes": ["A", "Missing"]})")
                                   .value("data")
                                   .toObject()
                                   .value("status")
                                   .toObject();
    // A second call with the missing input checks how status splits the two names: Missing goes to
    // missing_shape_names and A to existing_shape_names.
    EXPECT_EQ(texts(status.value("missing_shape_names")), QStringList({"Missing"}));
    EXPECT_EQ(texts(status.value("existing_shape_names")), QStringList({"A"}));
}

// Each of the five bad argument sets is sent to all four operations, 20 calls in all. Every one
// must be refused with the offending argument named and the allowed arguments listed.
TEST_F(AutomationBooleanTest, ArgumentCheckRefusesBeforeTheCommand)
{
    addBoxes();
    struct Case
    {
        QString args;
        QString message;
        QString argument;
    };
    const Case cases[] = {
        {R"({"name": "U", "shapes": "A"})", "arguments.shapes has wrong type. Expected array of string.",
         "arguments.shapes"},
        {R"({"name": "U", "shapes": ["A", {"name": "B"}]})", "arguments.shapes[1] has wrong type. Expected string.",
         "arguments.shapes[1]"},
        {R"({"name": ["U"], "shapes": ["A", "B"]})", "arguments.name has wrong type. Expected string.",
         "arguments.name"},
        {R"({"name": "U", "shapes": ["A", "B"], "keep_inputs": true})", "Unexpected argument: keep_inputs",
         "keep_inputs"},
        {R"({"name": "U", "shape_list": ["A", "B"]})", "Unexpected argument: shape_list", "shape_list"},
    };
    const DocumentState before = CaptureState(*cad);
    for (const char* action :
         {"geometry.boolean.unite", "geometry.boolean.subtract", "geometry.boolean.common", "geometry.boolean.chop"}) {
        for (const Case& c : cases) {
            const std::string label = std::string(action) + " " + c.args.toStdString();
            const QJsonObject result = Call(service, action, c.args);
            EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << label;
            EXPECT_EQ(result.value("message").toString(), c.message) << label;
            const QJsonObject data = result.value("data").toObject();
            EXPECT_EQ(data.value("argument").toString(), c.argument) << label;
            // The same two allowed names come back whichever argument was at fault.
            EXPECT_EQ(texts(data.value("allowed_arguments")), QStringList({"name", "shapes"})) << label;
            EXPECT_EQ(DifferenceOf(before, CaptureState(*cad)), QString()) << label;
        }
    }
    // Nothing went onto the service's history: its one undo takes back the last box.
    EXPECT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_EQ(scripting_test::ShapeNames(), QStringList({"A"}));
}

TEST_F(AutomationBooleanTest, EveryAssistantArgumentSetPasses)
{
    // The helper is given the Boolean action prefix and must report 4, the number of Boolean
    // actions exercised in this file.
    EXPECT_EQ(ExpectAssistantSetsPass("geometry.boolean."), 4);
}

} // namespace test_boolean_actions_cpp
