// The argument check in front of the handlers: each kind and limit, the messages and paths,
// and, through the service, that a refused request changes nothing while every argument set
// the assistant may send for its document and view tools passes.
#include "AutomationTestSupport.h"

#include "OvraTestSupport.h"
#include "PythonCommandManager.h"
#include "scripting/ScriptingTestSupport.h"
#include "TirvelArgumentCheck.h"
#include "TirvelAutomationService.h"
#include "TirvelCapabilityInventory.h"
#include "TirvelChatToolCatalog.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace test_argument_check_cpp {

using namespace automation_test;
namespace check = TirvelArgumentCheck;

namespace {

// Parses the way a client's request body arrives; text that is not a JSON object gives an empty
// map.
QVariantMap fromJson(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap();
}

// Wraps 1.0 in one-element lists, levels times: nested(2) is [[1.0]]. The cases below place the
// nesting limit so that 7 levels pass and 8 fail.
QVariant nested(int levels)
{
    QVariant value = 1.0;
    for (int i = 0; i < levels; ++i)
        value = QVariantList{value};
    return value;
}

} // namespace

TEST(ArgumentCheck, KindsLimitsAndMessages)
{
    // One rule of each kind the check offers, so a single table exercises every kind, limit and
    // nested path.
    const std::vector<check::KeyRule> keys = {
        check::number("radius").above(0.0),
        check::integer("count").between(1, 100),
        check::boolean("flag"),
        check::string("name"),
        check::string("mode").oneOf({"fast", "exact"}),
        check::stringArray("shapes").items(0, 3),
        check::point("base"),
        check::pointArray("points"),
        check::object("config", {check::string("preset"), check::number("tolerance")}),
        check::object("extra"),
        check::any("payload"),
        check::numberArray("weights"),
        check::pointGrid("grid"),
    };
    struct Case
    {
        QVariantMap args;
        QString message; // empty: passes
        QString argument;
    };
    // 4097 characters, one past the string limit. The limit applies both to a named string and to
    // a string deep inside an any payload.
    const QString longText(4097, 'x');
    // The check reads leniently. Text numbers such as "7.5" and "4" pass, and TRUE, "False" and 0
    // count as booleans. A number counts as a string, and enum text may be padded. A string array
    // may hold blank and numeric items. Points may be two numbers or {x,y,z} with text values.
    // With zeta unknown and radius malformed, the radius is reported. above(0) excludes 0 itself,
    // and "inf", NaN and infinity are refused as not finite. Integers past 32 bits get their own
    // range text.
    const std::vector<Case> cases = {
        {{}, "", ""},
        {fromJson(R"({"radius": 2.5, "count": 3, "flag": true, "name": "a", "shapes": ["a", " ", 5]})"), "", ""},
        {fromJson(R"({"radius": "7.5", "count": "4", "flag": "TRUE", "name": 12, "mode": " fast "})"), "", ""},
        {fromJson(R"({"flag": 0})"), "", ""},
        {fromJson(R"({"flag": "False"})"), "", ""},
        {fromJson(R"({"base": [1, 2]})"), "", ""},
        {fromJson(R"({"base": {"x": 1, "y": 2, "z": "3"}})"), "", ""},
        {fromJson(R"({"points": [[0, 0, 0], {"x": 1, "y": 2, "z": 3}]})"), "", ""},
        {fromJson(R"({"config": {"preset": "fast"}, "extra": {"any": {"thing": [1]}}, "payload": [null]})"), "", ""},
        {fromJson(R"({"grid": [[[0, 0], [1, 0]], [[0, 1], [1, 1]]], "weights": [1, "2"]})"), "", ""},
        // Unexpected keys: bare at the top, with their path inside a closed object.
        {fromJson(R"({"zeta": 1, "radius": "x"})"), "arguments.radius has wrong type. Expected number.",
         "arguments.radius"},
        {fromJson(R"({"Radius": 1})"), "Unexpected argument: Radius", "Radius"},
        {fromJson(R"({"config": {"preset": "fast", "bogus": 1}})"), "Unexpected argument: arguments.config.bogus",
         "arguments.config.bogus"},
        // Wrong kinds.
        {fromJson(R"({"radius": null})"), "arguments.radius has wrong type. Expected number.", "arguments.radius"},
        {fromJson(R"({"radius": true})"), "arguments.radius has wrong type. Expected number.", "arguments.radius"},
        {fromJson(R"({"radius": "7.5mm"})"), "arguments.radius has wrong type. Expected number.", "arguments.radius"},
        {fromJson(R"({"count": 2.5})"), "arguments.count has wrong type. Expected integer.", "arguments.count"},
        {fromJson(R"({"flag": "yes"})"), "arguments.flag has wrong type. Expected boolean.", "arguments.flag"},
        {fromJson(R"({"flag": 2})"), "arguments.flag has wrong type. Expected boolean.", "arguments.flag"},
        {fromJson(R"({"name": {"a": 1}})"), "arguments.name has wrong type. Expected string.", "arguments.name"},
        {fromJson(R"({"name": false})"), "arguments.name has wrong type. Expected string.", "arguments.name"},
        {fromJson(R"({"shapes": "a"})"), "arguments.shapes has wrong type. Expected array of string.",
         "arguments.shapes"},
        {fromJson(R"({"shapes": ["a", {}]})"), "arguments.shapes[1] has wrong type. Expected string.",
         "arguments.shapes[1]"},
        {fromJson(R"({"base": [1, 2, 3, 4]})"), "arguments.base has wrong type. Expected point.", "arguments.base"},
        {fromJson(R"({"base": {"x": 1, "y": 2}})"), "arguments.base has wrong type. Expected point.", "arguments.base"},
        {fromJson(R"({"points": [[0, 0], [1, "a"]]})"), "arguments.points[1][1] has wrong type. Expected number.",
         "arguments.points[1][1]"},
        {fromJson(R"({"points": [[0, 0], {"x": 1, "y": 2, "w": 3}]})"),
         "arguments.points[1] has wrong type. Expected point.", "arguments.points[1]"},
        {fromJson(R"({"config": [1]})"), "arguments.config has wrong type. Expected object.", "arguments.config"},
        {fromJson(R"({"config": {"tolerance": "loose"}})"),
         "arguments.config.tolerance has wrong type. Expected number.", "arguments.config.tolerance"},
        {fromJson(R"({"grid": [[0, 0]]})"), "arguments.grid[0][0] has wrong type. Expected point.",
         "arguments.grid[0][0]"},
        // Limits.
        {fromJson(R"({"radius": 0})"), "arguments.radius is out of range. Expected greater than 0.", "arguments.radius"},
        {fromJson(R"({"radius": "inf"})"), "arguments.radius is out of range. Expected a finite number.",
         "arguments.radius"},
        {{{"radius", std::numeric_limits<double>::quiet_NaN()}},
         "arguments.radius is out of range. Expected a finite number.", "arguments.radius"},
        {fromJson(R"({"count": 101})"), "arguments.count is out of range. Expected at least 1 and at most 100.",
         "arguments.count"},
        {fromJson(R"({"count": 3000000000})"),
         "arguments.count is out of range. Expected a whole number from -2147483648 to 2147483647.", "arguments.count"},
        {fromJson(R"({"mode": "slow"})"), "arguments.mode is out of range. Expected one of fast, exact.",
         "arguments.mode"},
        {{{"name", longText}}, "arguments.name is out of range. Expected at most 4096 characters.", "arguments.name"},
        {{{"payload", QVariantMap{{"deep", longText}}}},
         "arguments.payload.deep is out of range. Expected at most 4096 characters.", "arguments.payload.deep"},
        {fromJson(R"({"shapes": ["a", "b", "c", "d"]})"), "arguments.shapes is out of range. Expected at most 3 items.",
         "arguments.shapes"},
        {{{"payload", QVariantList(100001, 1)}}, "arguments.payload is out of range. Expected at most 100000 items.",
         "arguments.payload"},
        {{{"payload", nested(7)}}, "", ""},
        {{{"payload", nested(8)}},
         "arguments.payload[0][0][0][0][0][0][0][0] is out of range. Expected at most 8 levels of nesting.",
         "arguments.payload[0][0][0][0][0][0][0][0]"},
        {{{"extra", QVariantMap{{"n", std::numeric_limits<double>::infinity()}}}},
         "arguments.extra.n is out of range. Expected a finite number.", "arguments.extra.n"},
    };
    for (const Case& c : cases) {
        check::Problem problem;
        // Problem receives the message and the argument path; on a pass both stay empty, as the
        // empty expected strings show.
        const bool passed = check::checkArguments(keys, c.args, &problem);
        // The label is the compact JSON cut to 120 bytes, so the long-text and 100001-item cases
        // keep failure output short.
        const std::string label = QJsonDocument(QJsonObject::fromVariantMap(c.args)).toJson(QJsonDocument::Compact)
                                      .left(120)
                                      .toStdString();
        EXPECT_EQ(passed, c.message.isEmpty()) << label << " -> " << problem.message.toStdString();
        EXPECT_EQ(problem.message, c.message) << label;
        EXPECT_EQ(problem.argument, c.argument) << label;
        // The overload without a Problem must agree with the one that fills it.
        EXPECT_EQ(check::checkArguments(keys, c.args), passed) << label;
    }
    // Sorted by code point, so upper-case C comes before a and b.
    EXPECT_EQ(check::allowedArguments({check::string("b"), check::string("a"), check::string("C")}),
              (QStringList{"C", "a", "b"}));
}

TEST(ArgumentCheck, Decoders)
{
    // Starting at 9 shows readPoint overwriting all three values; the two-item list sets z to 0.
    double x = 9, y = 9, z = 9;
    EXPECT_TRUE(check::readPoint(QVariantList{1, "2"}, x, y, z));
    EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{1, 2, 0}));
    EXPECT_TRUE(check::readPoint(QVariantMap{{"x", 4}, {"y", 5}, {"z", 6}}, x, y, z));
    EXPECT_EQ(z, 6.0);
    EXPECT_FALSE(check::readPoint(QVariantList{1}, x, y, z));
    EXPECT_EQ(check::readNumber(QString(" 7.5 ")), 7.5);
    // Unreadable text decodes as 0 rather than failing.
    EXPECT_EQ(check::readNumber(QString("x")), 0.0);
    EXPECT_EQ(check::readInteger(QString("12")), 12);
    EXPECT_TRUE(check::readBoolean(QString("TRUE")));
    // "yes" decodes as false here, while the check above refuses it as not boolean.
    EXPECT_FALSE(check::readBoolean(QString("yes")));
    EXPECT_TRUE(check::readBoolean(1));
    EXPECT_EQ(check::readString(5), "5");
    // readStringList trims items, drops blank ones and turns numbers into text: " a ", "", 3, "  "
    // gives a and 3.
    EXPECT_EQ(check::readStringList(QVariantList{" a ", "", 3, "  "}), (QStringList{"a", "3"}));
}

namespace {

class AutomationArgumentsTest : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }
};

// What a refused request must leave as it was.
struct Snapshot
{
    QStringList shapes;
    QString path;
    QString detail;
    int jobs = 0;

    // Reads the shape names, the project path through the service's own action, the scripting
    // object's last error detail and the active job count. A refused request may change none of
    // these.
    static Snapshot of(TirvelAutomationService& service)
    {
        Snapshot snapshot;
        snapshot.shapes = scripting_test::ShapeNames();
        snapshot.path = service.executeAction("document.get_current_path")
                            .value("data")
                            .toMap()
                            .value("current_project_path")
                            .toString();
        snapshot.detail = ScriptingObjectOf(service)->getLastErrorDetail();
        snapshot.jobs = service.activeJobCount();
        return snapshot;
    }
    bool operator==(const Snapshot& other) const
    {
        return shapes == other.shapes && path == other.path && detail == other.detail && jobs == other.jobs;
    }
};

// A value of another kind than the key's, and one past its limits.
QVariant wrongKind(const check::KeyRule& rule)
{
    // A list for an object key and a map for any other kind, so the value never has the key's
    // kind. Any keys, which accept a map, are skipped by the caller.
    return rule.kind == check::Kind::Object ? QVariant(QVariantList{1}) : QVariant(QVariantMap{{"a", 1}});
}

} // namespace

TEST_F(AutomationArgumentsTest, RefusedRequestsChangeNothing)
{
    TirvelAutomationService service;
    // An imported box on this service's history: a refused edit must not undo it.
    const QString step = WriteStepBox();
    // If the import fails the test stops, since every later snapshot would compare a document
    // without the box.
    ASSERT_TRUE(ScriptingObjectOf(service)->executeCommand("ImportGeometry", {{"filePath", step}}));
    const Snapshot before = Snapshot::of(service);

    const TirvelCapabilityInventory inventory;
    int checkedRows = 0;
    // Walks every listed capability; actions without an argument row are skipped, and checkedRows
    // counts the rest.
    for (const QVariant& value : inventory.listCapabilities()) {
        const QString action = value.toMap().value("action").toString();
        const check::ActionArguments* row = TirvelAutomationService::argumentRow(action);
        if (!row)
            continue;
        ++checkedRows;
        std::vector<std::pair<QVariantMap, QString>> requests;
        // Each row first gets one unknown key, reported bare without the "arguments." prefix.
        requests.push_back({{{"unexpected_key", 1}}, "Unexpected argument: unexpected_key"});
        for (const check::KeyRule& rule : row->keys) {
            // A key of any kind has no other kind: only null is wrong for it.
            if (rule.kind != check::Kind::Any)
                requests.push_back({{{rule.key, wrongKind(rule)}},
                                    QString("arguments.%1 has wrong type. Expected %2.").arg(rule.key, check::kindText(rule))});
            // Null is refused for every kind, Any included. For a string key "name" the expected
            // text is "arguments.name has wrong type. Expected string.", with kindText supplying
            // the kind word.
            requests.push_back({{{rule.key, QVariant()}},
                                QString("arguments.%1 has wrong type. Expected %2.").arg(rule.key, check::kindText(rule))});
            // Only plain string keys get the over-long text.
            if (rule.kind == check::Kind::String)
                requests.push_back({{{rule.key, QString(4097, 'n')}},
                                    QString("arguments.%1 is out of range. Expected at most 4096 characters.").arg(rule.key)});
        }
        for (const auto& [args, message] : requests) {
            // Calls executeAction directly with the variant map, with no JSON text in between.
            const QVariantMap result = service.executeAction(action, args);
            EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << action.toStdString();
            EXPECT_EQ(result.value("message").toString(), message) << action.toStdString();
            EXPECT_FALSE(result.value("retryable").toBool());
            const QVariantMap data = result.value("data").toMap();
            // The allowed list equals the row's keys in the sorted order allowedArguments gives,
            // and the offending argument is always named.
            EXPECT_EQ(data.value("allowed_arguments").toStringList(), check::allowedArguments(row->keys));
            EXPECT_FALSE(data.value("argument").toString().isEmpty());
            // Compared after every single refusal, not only at the end, so the action that changed
            // something is the one reported.
            EXPECT_TRUE(Snapshot::of(service) == before) << action.toStdString();
        }
    }
    // A floor on checked rows, so a capability list that lost its argument rows cannot pass by
    // checking nothing.
    EXPECT_GE(checkedRows, 23);
    // The box is still on the history: nothing above undid or reset it.
    EXPECT_EQ(service.executeAction("edit.undo").value("code").toString(), "OK");
}

TEST_F(AutomationArgumentsTest, EveryArgumentSetTheAssistantAllowsPasses)
{
    TirvelAutomationService service;
    const QString folder = QString::fromStdString(ovra_test::CaseFolder());
    const QList<TirvelChatToolDefinition>& tools = TirvelChatToolCatalog::definitions();
    for (int rowNumber : {1, 2, 3, 4, 5, 6, 7, 8, 130, 131}) {
        // The row numbers count from 1, hence the minus one in at().
        const TirvelChatToolDefinition& tool = tools.at(rowNumber - 1);
        // Every required and optional property the schema allows, with a value of its type.
        QJsonObject arguments;
        const QJsonObject properties = tool.inputSchema.value("properties").toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QString type = it.value().toObject().value("type").toString();
            // Each string becomes its own path arg_<key>.xml in the case folder, numbers become
            // 2.5 and booleans true; other property types are left out.
            if (type == "string")
                arguments.insert(it.key(), QDir(folder).filePath("arg_" + it.key() + ".xml"));
            else if (type == "number")
                arguments.insert(it.key(), 2.5);
            else if (type == "boolean")
                arguments.insert(it.key(), true);
        }
        // If the schema rejects these arguments, the rest of this row would prove nothing, so the
        // test stops.
        ASSERT_TRUE(TirvelChatToolCatalog::validateArguments(tool, arguments)) << tool.name.toStdString();
        const QVariantMap args = arguments.toVariantMap();
        check::Problem problem;
        EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(tool.action, args, &problem))
            << tool.action.toStdString() << ": " << problem.message.toStdString();
        const QVariantMap result = service.executeAction(tool.action, args);
        // The action runs for real and may fail for its own reasons. It must not fail with the
        // argument check's refusal, which is the one that carries allowed_arguments.
        EXPECT_FALSE(result.value("data").toMap().contains("allowed_arguments")) << tool.action.toStdString();
    }
}

} // namespace test_argument_check_cpp
