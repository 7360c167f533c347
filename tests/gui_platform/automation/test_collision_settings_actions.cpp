// The collision configuration actions through the service: the last check before and after
// one, the stored settings read and changed (in the case's own settings folder), and the
// refusals that leave them as they were.
#include "AutomationTestSupport.h"

#include "CollisionSettings.h"
#include "PythonCommandManager.h"
#include "TirvelAutomationService.h"
#include "TirvelParameterReaders.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace test_collision_settings_actions_cpp {

using namespace automation_test;

namespace {

// Starts scripting for each test. Every test builds its own service, and some tests build two.
class AutomationCollisionSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    // Reads the settings afresh on each call and turns them into JSON, so they can be compared
    // directly with the data the service answers.
    static QJsonObject stored()
    {
        return QJsonObject::fromVariantMap(CollisionConfigState::toVariantMap(CollisionConfigState::load()));
    }
};

QJsonObject dataOf(const QJsonObject& result) { return result.value("data").toObject(); }

} // namespace

TEST_F(AutomationCollisionSettingsTest, LastCheckBeforeAndAfterACheck)
{
    TirvelAutomationService service;
    // Before any check has run, available is false and no result key is present at all.
    const QJsonObject none = Call(service, "collision.get_last_check");
    ASSERT_TRUE(none.value("ok").toBool());
    EXPECT_EQ(none.value("message").toString(), "Last collision check retrieved.");
    // The default of true makes a missing available key fail.
    EXPECT_EQ(dataOf(none).value("available").toBool(true), false);
    EXPECT_FALSE(dataOf(none).contains("result"));

    scripting_test::AddNamedBox("A", 10.0);
    scripting_test::AddNamedBox("B", 10.0, 5.0, 5.0, 5.0);
    // The check runs straight on the scripting object, not through an action. The action must then
    // hand back exactly this map.
    const QVariantMap check = ScriptingObjectOf(service)->globalCollisionCheck({"A", "B"}, QVariantMap());
    ASSERT_FALSE(check.isEmpty());

    const QJsonObject last = Call(service, "collision.get_last_check");
    ASSERT_TRUE(last.value("ok").toBool());
    EXPECT_EQ(dataOf(last).value("available").toBool(), true);
    EXPECT_EQ(dataOf(last).value("result").toObject(), QJsonObject::fromVariantMap(check));

    // Each service has its own scripting object and so its own last check.
    TirvelAutomationService other;
    EXPECT_EQ(dataOf(Call(other, "collision.get_last_check")).value("available").toBool(true), false);
}

TEST_F(AutomationCollisionSettingsTest, ConfigurationIsTheStoredSettings)
{
    TirvelAutomationService service;
    const QJsonObject result = Call(service, "collision.get_configuration");
    ASSERT_TRUE(result.value("ok").toBool());
    EXPECT_EQ(result.value("message").toString(), "Collision configuration retrieved.");
    EXPECT_EQ(dataOf(result), stored());
    // The configuration carries 27 options, all of them taken from the stored record.
    EXPECT_EQ(dataOf(result).size(), 27);
    EXPECT_EQ(dataOf(result).value("spaceIndex").toString(), stored().value("spaceIndex").toString());
}

TEST_F(AutomationCollisionSettingsTest, SetConfigurationChangesTheNamedOptionsOnly)
{
    TirvelAutomationService service;
    const QJsonObject before = stored();
    // Picks a thread count that differs from the stored one: 2 if it is already 3, otherwise 3.
    // The update is therefore always a real change.
    const int threads = before.value("maxThreads").toInt() == 3 ? 2 : 3;

    // The snake_case max_threads and the camelCase coarseFilter are both accepted. max_threads
    // lands on the stored maxThreads.
    const QJsonObject result = Call(service, "collision.set_configuration",
                                    QStringLiteral(R"({"max_threads": %1, "coarseFilter": "ThickShell"})").arg(threads));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Collision configuration updated.");
    EXPECT_EQ(dataOf(result).value("applied").toBool(), true);
    // The expected record is the old one with just the two named options changed. This shows that
    // every other option was left as it was.
    QJsonObject expected = before;
    expected.insert("maxThreads", threads);
    expected.insert("coarseFilter", "ThickShell");
    EXPECT_EQ(dataOf(result).value("config").toObject(), expected);
    EXPECT_EQ(stored(), expected);

    // A preset replaces the whole record.
    const QJsonObject fast = Call(service, "collision.set_configuration", R"({"preset": "fast"})");
    ASSERT_TRUE(fast.value("ok").toBool());
    EXPECT_EQ(dataOf(fast).value("config").toObject(),
              QJsonObject::fromVariantMap(CollisionConfigState::toVariantMap(OvraCollisionConfig::createFastConfig())));
}

TEST_F(AutomationCollisionSettingsTest, RefusalsLeaveTheSettingsAlone)
{
    TirvelAutomationService service;
    // Puts a known fuzzyScale of 1.5 into the store first, so the final check can tell whether any
    // refused case wrote to it.
    ASSERT_TRUE(Call(service, "collision.set_configuration", R"({"fuzzy_scale": 1.5})").value("ok").toBool());
    const QJsonObject before = stored();
    struct Case
    {
        const char* action;
        const char* args;
        const char* code;
        const char* message;
    };
    // The cases cover no options, an unknown preset, a merge that fails partway, an argument
    // outside the accepted names, wrong JSON types, and options sent to the two read-only actions.
    const Case cases[] = {
        {"collision.set_configuration", "{}", "INVALID_ARGUMENT",
         "Collision configuration update requires one or more options."},
        {"collision.set_configuration", R"({"preset": "turbo"})", "SCRIPT_EXECUTION_FAILED",
         "Failed to set collision configuration."},
        // The merge takes fuzzyScale before it refuses the bucket: nothing is saved.
        {"collision.set_configuration", R"({"fuzzyScale": 4, "octreeBucket": 0})", "SCRIPT_EXECUTION_FAILED",
         "Failed to set collision configuration."},
        {"collision.set_configuration", R"({"maxThreads": 2, "threads": 2})", "INVALID_ARGUMENT",
         "Unexpected argument: threads"},
        {"collision.set_configuration", R"({"enable_cache": "maybe"})", "INVALID_ARGUMENT",
         "arguments.enable_cache has wrong type. Expected boolean."},
        {"collision.set_configuration", R"({"max_threads": 2.5})", "INVALID_ARGUMENT",
         "arguments.max_threads has wrong type. Expected integer."},
        {"collision.get_configuration", R"({"preset": "fast"})", "INVALID_ARGUMENT", "Unexpected argument: preset"},
        {"collision.get_last_check", R"({"shapes": ["A"]})", "INVALID_ARGUMENT", "Unexpected argument: shapes"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args;
        EXPECT_EQ(result.value("code").toString(), c.code) << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        // The stored record must match the one taken before the loop after every case, including
        // those that failed past the argument check.
        EXPECT_EQ(stored(), before) << c.args;
    }
    // The fuzzyScale of 4 in the failing merge was not saved; the value set before the loop is
    // still there.
    EXPECT_EQ(stored().value("fuzzyScale").toDouble(), 1.5);
}

// Calls the parameter reader alone, with no service, on the action name and the arguments as a
// map. The expected text is the refusal it must return; an empty expected text marks a set it must
// accept.
TEST_F(AutomationCollisionSettingsTest, ReadingDecodesTheOptionsWithoutTheStore)
{
    const QJsonObject before = stored();
    struct Case
    {
        const char* action;
        const char* args;
        const char* refusal;
    };
    const Case cases[] = {
        {"collision.set_configuration", "{}", "Collision configuration update requires one or more options."},
        {"collision.set_configuration", R"({"preset": "turbo"})", "Failed to set collision configuration."},
        {"collision.set_configuration", R"({"octree_bucket": 0})", "Failed to set collision configuration."},
        {"collision.set_configuration", R"({"preset": "Accurate", "bvhType": "OBB"})", ""},
        {"collision.get_configuration", "{}", ""},
        {"collision.get_last_check", "{}", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TirvelParameterReaders::collisionSettings(
                      c.action, QJsonDocument::fromJson(c.args).object().toVariantMap()),
                  QString::fromUtf8(c.refusal))
            << c.args;
    }
    // Reading the arguments never touches the stored settings.
    EXPECT_EQ(stored(), before);
}

} // namespace test_collision_settings_actions_cpp
