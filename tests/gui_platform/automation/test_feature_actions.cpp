// The feature history actions through the service, as an outside client sends them: the list,
// parameters by shape and by identifier, the actions by identifier with the record read back
// after them, the checks of each action in its order, the failures of the history, and the
// argument check in front of them.
#include "AutomationTestSupport.h"
#include "ModellingActionsSupport.h"

#include "FeatureHistoryManager.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>
#include <QVariantHash>

#include <gtest/gtest.h>

namespace test_feature_actions_cpp {

using namespace automation_test;
using namespace modelling_test;

namespace {

// Each test gets its own service. cad is that service's scripting object, used to read the history
// back directly and to capture the document state.
class AutomationFeatureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripting_test::StartScripting();
        // Later steps dereference cad, so a null here stops the test in SetUp.
        cad = ScriptingObjectOf(service);
        ASSERT_NE(cad, nullptr);
    }

    // A box named name with a "Box" feature {"Length": size} on its label, rebuilt by the given
    // function (by default one that accepts); the feature's id.
    static int addBoxFeature(const QString& name, double size, FeatureRebuildFunc rebuild = {})
    {
        // The feature is tied to the label of the named box, which lets actions that work by shape
        // find it by its name.
        const TopoDS_Shape box = scripting_test::AddNamedBox(name, size);
        const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(box);
        // An empty std::function means the default: a rebuild that always accepts.
        if (!rebuild)
            rebuild = [](const TDF_Label&, const QVariantMap&) { return true; };
        // The {"Length": size} map is what the parameter queries report before any change.
        return FeatureHistoryManager::GetInstance().AddFeature("Box", name.toStdString(), label, {},
                                                               QVariantMap{{"Length", size}}, rebuild);
    }

    // The extra text is placed inside the braces and must begin with a comma. For example,
    // idArgs(3, R"(, "new_position": 1)") gives {"feature_id": 3, "new_position": 1}.
    static QString idArgs(int id, const QString& more = QString())
    {
        return QStringLiteral(R"({"feature_id": %1%2})").arg(id).arg(more);
    }

    // Expects ok, the exact message and no "status" key in data, and returns data for the test's
    // own checks. It uses EXPECT, so a failure does not stop the test.
    QJsonObject succeed(const QString& action, const QString& args, const QString& message)
    {
        const QJsonObject result = Call(service, action, args);
        EXPECT_TRUE(result.value("ok").toBool())
            << action.toStdString() << " " << args.toStdString() << ": " << result.value("message").toString().toStdString();
        EXPECT_EQ(result.value("message").toString(), message) << action.toStdString();
        EXPECT_FALSE(result.value("data").toObject().contains("status")) << action.toStdString();
        return result.value("data").toObject();
    }

    TirvelAutomationService service;
    // Set from service in SetUp, so it is valid only while this fixture's service lives.
    PythonCommandManager* cad = nullptr;
};

} // namespace

TEST_F(AutomationFeatureTest, ListOfAnEmptyAndAFilledHistory)
{
    QJsonObject data = succeed("geometry.feature.list", "{}", "Feature history listed.");
    EXPECT_EQ(data.value("features").toArray(), QJsonArray());
    // The default of -1 makes a missing count fail instead of reading as 0.
    EXPECT_EQ(data.value("feature_count").toInt(-1), 0);

    const int a = addBoxFeature("A", 10.0);
    const int b = addBoxFeature("B", 5.0);
    data = succeed("geometry.feature.list", "{}", "Feature history listed.");
    const QJsonArray features = data.value("features").toArray();
    ASSERT_EQ(features.size(), 2);
    EXPECT_EQ(data.value("feature_count").toInt(), 2);
    // Features are listed in the order they were added, a before b.
    EXPECT_EQ(features[0].toObject().value("featureId").toInt(), a);
    EXPECT_EQ(features[1].toObject().value("featureId").toInt(), b);
    EXPECT_EQ(features[1].toObject().value("featureName").toString(), "B");
    EXPECT_EQ(features[1].toObject().value("parameters").toObject().value("Length").toDouble(), 5.0);
}

TEST_F(AutomationFeatureTest, ActionsByIdEchoTheRecordAsItNowStands)
{
    const int a = addBoxFeature("A", 10.0);
    const int b = addBoxFeature("B", 5.0);

    // An identifier given as text reads as the number.
    QJsonObject data = succeed("geometry.feature.get_parameters_by_id", QStringLiteral(R"({"feature_id": "%1"})").arg(b),
                               "Feature parameters retrieved by id.");
    // The feature_id echoed in the reply is the number, even though it was sent as text.
    EXPECT_EQ(data.value("feature_id").toInt(), b);
    EXPECT_EQ(data.value("parameters").toObject().value("Length").toDouble(), 5.0);
    EXPECT_EQ(data.value("feature").toObject().value("featureName").toString(), "B");

    // Suppress and then unsuppress a: the returned record shows isSuppressed flipping each time.
    data = succeed("geometry.feature.suppress_by_id", idArgs(a), "Feature suppressed by id.");
    EXPECT_EQ(data.value("feature_id").toInt(), a);
    EXPECT_TRUE(data.value("feature").toObject().value("isSuppressed").toBool());
    data = succeed("geometry.feature.unsuppress_by_id", idArgs(a), "Feature unsuppressed by id.");
    // The default of true makes a missing key fail the check.
    EXPECT_FALSE(data.value("feature").toObject().value("isSuppressed").toBool(true));

    // After a rebuild by id to Length 12, the echoed parameters and the stored record both show
    // 12. The reply carries no changed_in_place key, unlike the rebuild by shape.
    data = succeed("geometry.feature.rebuild_by_id", idArgs(a, R"(, "parameters": {"Length": 12})"),
                   "Feature rebuilt by id.");
    EXPECT_EQ(data.value("parameters").toObject().value("Length").toDouble(), 12.0);
    EXPECT_EQ(data.value("feature").toObject().value("parameters").toObject().value("Length").toDouble(), 12.0);
    EXPECT_FALSE(data.contains("changed_in_place"));

    // Without "new_position" the feature moves to the front.
    data = succeed("geometry.feature.reorder_by_id", idArgs(b), "Feature reordered by id.");
    // b moves from position 1 to 0, and cad's own list agrees.
    EXPECT_EQ(data.value("new_position").toInt(-1), 0);
    EXPECT_EQ(data.value("feature_count").toInt(), 2);
    EXPECT_EQ(data.value("feature").toObject().value("featureId").toInt(), b);
    EXPECT_EQ(cad->getAllFeatures().first().toMap().value("featureId").toInt(), b);

    // After removal the count drops from 2 to 1, and no record is returned because the feature is
    // gone.
    data = succeed("geometry.feature.remove_by_id", idArgs(a), "Feature removed by id.");
    EXPECT_EQ(data.value("feature_id").toInt(), a);
    EXPECT_EQ(data.value("feature_count").toInt(), 1);
    EXPECT_FALSE(data.contains("feature"));
}

TEST_F(AutomationFeatureTest, ActionsByShapeReadTheParametersBack)
{
    addBoxFeature("A", 10.0);
    // The shape name " A " is trimmed before lookup and echoed as "A".
    QJsonObject data =
        succeed("geometry.feature.get_parameters", R"({"shape": " A "})", "Feature parameters retrieved.");
    EXPECT_EQ(data.value("shape").toString(), "A");
    EXPECT_EQ(data.value("parameters").toObject().value("Length").toDouble(), 10.0);

    data = succeed("geometry.feature.set_parameters", R"({"shape": "A", "parameters": {"Length": 7}})",
                   "Feature parameters updated.");
    EXPECT_EQ(data.value("parameters").toObject().value("Length").toDouble(), 7.0);
    EXPECT_FALSE(data.contains("changed_in_place"));
    // cad reads the stored value back, which shows the update reached the history and not only the
    // reply.
    EXPECT_EQ(cad->getFeatureParameters("A").value("Length").toDouble(), 7.0);

    data = succeed("geometry.feature.rebuild", R"({"shape": "A", "parameters": {"Length": 8}})", "Feature rebuilt.");
    EXPECT_EQ(data.value("shape").toString(), "A");
    EXPECT_EQ(data.value("parameters").toObject().value("Length").toDouble(), 8.0);
    // Only the rebuild by shape reports changed_in_place. Here it is true because the shape keeps
    // its name.
    EXPECT_TRUE(data.value("changed_in_place").toBool());

    // A rebuild that renames its shape leaves nothing to read back under the old name: the
    // parameters sent are reported.
    addBoxFeature("Renamed", 4.0, [](const TDF_Label& label, const QVariantMap&) {
        // The rebuild renames the shape behind the label to "Renamed2", so "Renamed" no longer
        // resolves afterwards.
        TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        return ShapeLabelMgr::GetInstance()->SetShapeName(&shape, "Renamed2");
    });
    data = succeed("geometry.feature.rebuild", R"({"shape": "Renamed", "parameters": {"Length": 6, "Note": "x"}})",
                   "Feature rebuilt.");
    // The reply echoes exactly what was sent, including "Note", which the feature never stored.
    EXPECT_EQ(data.value("parameters").toObject(), QJsonObject({{"Length", 6}, {"Note", "x"}}));
}

TEST_F(AutomationFeatureTest, ChecksInOrderAndFailuresChangeNothing)
{
    const int a = addBoxFeature("A", 10.0);
    addBoxFeature("B", 5.0);
    // This rebuild callback always returns false, so rebuilding "Rejects" fails when it runs.
    addBoxFeature("Rejects", 3.0, [](const TDF_Label&, const QVariantMap&) { return false; });
    struct Case
    {
        const char* action;
        QString args;
        QString code;
        QString message;
    };
    const QString invalid = "INVALID_ARGUMENT";
    const QString failed = "SCRIPT_EXECUTION_FAILED";
    const QString params = R"(, "parameters": {"Length": 1})";
    // Argument refusals (INVALID_ARGUMENT) come first, then history failures with well-formed
    // arguments: id 999 was never added, "Missing" names no shape, and new_position 3 fails with
    // three features in the history. The text " -4 " passes as a number and is refused only as not
    // positive. Unknown names, including "List" with a capital, give NOT_IMPLEMENTED.
    const Case cases[] = {
        {"geometry.feature.get_parameters", "{}", invalid, "Feature parameter query requires shape."},
        {"geometry.feature.get_parameters_by_id", "{}", invalid, "Feature parameter query requires positive feature_id."},
        {"geometry.feature.get_parameters_by_id", idArgs(0), invalid,
         "Feature parameter query requires positive feature_id."},
        {"geometry.feature.get_parameters_by_id", R"({"feature_id": " -4 "})", invalid,
         "Feature parameter query requires positive feature_id."},
        // The identifier is judged before the parameters.
        {"geometry.feature.rebuild_by_id", R"({"parameters": {}})", invalid,
         "Feature rebuild requires positive feature_id."},
        {"geometry.feature.rebuild_by_id", idArgs(a), invalid, "Feature rebuild requires non-empty parameters."},
        {"geometry.feature.rebuild_by_id", idArgs(a, R"(, "parameters": {})"), invalid,
         "Feature rebuild requires non-empty parameters."},
        {"geometry.feature.suppress_by_id", idArgs(-1), invalid, "Feature suppress requires positive feature_id."},
        {"geometry.feature.unsuppress_by_id", "{}", invalid, "Feature unsuppress requires positive feature_id."},
        {"geometry.feature.reorder_by_id", R"({"new_position": -1})", invalid,
         "Feature reorder requires positive feature_id."},
        {"geometry.feature.reorder_by_id", idArgs(a, R"(, "new_position": -1)"), invalid,
         "Feature reorder requires non-negative new_position."},
        {"geometry.feature.remove_by_id", idArgs(0), invalid, "Feature remove requires positive feature_id."},
        {"geometry.feature.set_parameters", R"({"parameters": {"Length": 1}})", invalid,
         "Feature parameter update requires shape."},
        {"geometry.feature.set_parameters", R"({"shape": "A"})", invalid,
         "Feature parameter update requires non-empty parameters."},
        {"geometry.feature.rebuild", R"({"shape": "  ", "parameters": {}})", invalid, "Feature rebuild requires shape."},
        {"geometry.feature.rebuild", R"({"shape": "A", "parameters": {}})", invalid,
         "Feature rebuild requires non-empty parameters."},
        {"geometry.feature.get_parameters", R"({"shape": "Missing"})", failed,
         "Feature parameters are unavailable for shape."},
        {"geometry.feature.get_parameters_by_id", idArgs(999), failed,
         "Feature parameters are unavailable for feature_id."},
        {"geometry.feature.rebuild_by_id", idArgs(999, params), failed, "Feature rebuild by id failed."},
        {"geometry.feature.suppress_by_id", idArgs(999), failed, "Feature suppress by id failed."},
        {"geometry.feature.unsuppress_by_id", idArgs(999), failed, "Feature unsuppress by id failed."},
        {"geometry.feature.reorder_by_id", idArgs(a, R"(, "new_position": 3)"), failed, "Feature reorder by id failed."},
        {"geometry.feature.remove_by_id", idArgs(999), failed, "Feature remove by id failed."},
        {"geometry.feature.set_parameters", R"({"shape": "Missing", "parameters": {"Length": 1}})", failed,
         "Feature parameter update failed."},
        {"geometry.feature.rebuild", R"({"shape": "Missing", "parameters": {"Length": 1}})", failed,
         "Feature rebuild failed."},
        {"geometry.feature.rebuild", R"({"shape": "Rejects", "parameters": {"Length": 1}})", failed,
         "Feature rebuild failed."},
        {"geometry.feature.delete_by_id", idArgs(a), "NOT_IMPLEMENTED", "Feature action is not implemented."},
        {"geometry.feature.List", "{}", "NOT_IMPLEMENTED", "Feature action is not implemented."},
    };
    // The state is captured once, so a change left by any case also shows up in every later case.
    const DocumentState before = CaptureState(*cad);
    for (const Case& c : cases) {
        const std::string label = std::string(c.action) + " " + c.args.toStdString();
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << label;
        EXPECT_EQ(result.value("code").toString(), c.code) << label;
        EXPECT_EQ(result.value("message").toString(), c.message) << label;
        EXPECT_TRUE(result.value("data").toObject().isEmpty()) << label;
        // DifferenceOf gives an empty string when the two states match.
        EXPECT_EQ(DifferenceOf(before, CaptureState(*cad)), QString()) << label;
    }
}

TEST_F(AutomationFeatureTest, ArgumentCheckRefusesBeforeTheHistory)
{
    const int a = addBoxFeature("A", 10.0);
    struct Case
    {
        const char* action;
        QString args;
        QString message;
        QString argument;
    };
    // Here the schema check refuses before any handler runs. Wrong types and values outside the
    // 32-bit int range name the argument as "arguments.<key>", while unexpected keys name just the
    // key. 4294967297 is above the 2147483647 bound given in the message.
    const Case cases[] = {
        // Parameters must be an object; a list no longer reaches the handler's own refusal.
        {"geometry.feature.rebuild", R"({"shape": "A", "parameters": [1, 2]})",
         "arguments.parameters has wrong type. Expected object.", "arguments.parameters"},
        {"geometry.feature.rebuild_by_id", idArgs(a, R"(, "parameters": "Length=3")"),
         "arguments.parameters has wrong type. Expected object.", "arguments.parameters"},
        {"geometry.feature.get_parameters_by_id", R"({"feature_id": 2.5})",
         "arguments.feature_id has wrong type. Expected integer.", "arguments.feature_id"},
        {"geometry.feature.suppress_by_id", R"({"feature_id": "seven"})",
         "arguments.feature_id has wrong type. Expected integer.", "arguments.feature_id"},
        {"geometry.feature.remove_by_id", R"({"feature_id": 4294967297})",
         "arguments.feature_id is out of range. Expected a whole number from -2147483648 to 2147483647.",
         "arguments.feature_id"},
        {"geometry.feature.reorder_by_id", idArgs(a, R"(, "new_position": true)"),
         "arguments.new_position has wrong type. Expected integer.", "arguments.new_position"},
        {"geometry.feature.unsuppress_by_id", idArgs(a, R"(, "shape": "A")"), "Unexpected argument: shape", "shape"},
        {"geometry.feature.set_parameters", R"({"shape": "A", "parameters": {"Length": 1}, "feature_id": 1})",
         "Unexpected argument: feature_id", "feature_id"},
        {"geometry.feature.get_parameters", R"({"shape": ["A"]})", "arguments.shape has wrong type. Expected string.",
         "arguments.shape"},
        {"geometry.feature.list", R"({"verbose": true})", "Unexpected argument: verbose", "verbose"},
    };
    // As in the previous test, every refusal must leave the document state as it was before.
    const DocumentState before = CaptureState(*cad);
    for (const Case& c : cases) {
        const std::string label = std::string(c.action) + " " + c.args.toStdString();
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << label;
        EXPECT_EQ(result.value("message").toString(), c.message) << label;
        EXPECT_EQ(result.value("data").toObject().value("argument").toString(), c.argument) << label;
        EXPECT_EQ(DifferenceOf(before, CaptureState(*cad)), QString()) << label;
    }
}

TEST_F(AutomationFeatureTest, InProcessCallersMayHandParametersAsAHash)
{
    const int a = addBoxFeature("A", 10.0);
    // In-process callers may pass parameters as a QVariantHash rather than the QVariantMap that
    // JSON callers produce, and the rebuild still applies.
    const QVariantMap result = service.executeAction(
        "geometry.feature.rebuild_by_id",
        QVariantMap{{"feature_id", a}, {"parameters", QVariantHash{{"Length", 11.0}}}});
    EXPECT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    // Reading through cad confirms that the value 11 was stored.
    EXPECT_EQ(cad->getFeatureParametersById(a).value("Length").toDouble(), 11.0);
}

} // namespace test_feature_actions_cpp
