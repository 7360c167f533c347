// Geometry actions through the service, as an outside client sends them: import onto the
// service's own history, export with its path rule, the routing of every creation action to
// its handler, the family's own refusal, and the argument check in front of them.
#include "AutomationTestSupport.h"

#include "OvraTestSupport.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "TirvelChatToolCatalog.h"
#include "scripting/ScriptingTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace test_geometry_actions_cpp {

using namespace automation_test;

namespace {

// Each test starts scripting and counts shapes straight from the singleton label manager, apart
// from any service.
class GeometryActionsTest : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    // Builds a path inside the case folder, so exported files land there.
    static QString inCase(const QString& name)
    {
        return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
    }
    static int shapeCount() { return static_cast<int>(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().size()); }
};

} // namespace

TEST_F(GeometryActionsTest, ImportLandsOnThisServicesHistory)
{
    TirvelAutomationService service;
    const QString path = WriteStepBox();
    // The path is sent with spaces around it; the response reports the trimmed path.
    const QJsonObject result =
        Call(service, "geometry.import", QStringLiteral(R"({"file_path": " %1 "})").arg(path));
    EXPECT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("code").toString(), "OK");
    EXPECT_EQ(result.value("message").toString(), "Geometry imported.");
    EXPECT_EQ(result.value("data").toObject().value("file_path").toString(), path);
    EXPECT_EQ(shapeCount(), 1);

    // Another service's history does not hold the import; this one's does.
    TirvelAutomationService other;
    EXPECT_EQ(Call(other, "edit.undo").value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_EQ(shapeCount(), 0);
}

TEST_F(GeometryActionsTest, ImportAndExportRefusals)
{
    TirvelAutomationService service;
    struct Case
    {
        QString action;
        QString args;
        QString code;
        QString message;
    };
    // A missing file passes the argument check and fails only when the import runs, so it answers
    // SCRIPT_EXECUTION_FAILED rather than INVALID_ARGUMENT. Export fails the same way on an empty
    // document.
    const Case cases[] = {
        {"geometry.import", "{}", "INVALID_ARGUMENT", "Geometry import requires file_path."},
        {"geometry.import", R"({"file_path": "   "})", "INVALID_ARGUMENT", "Geometry import requires file_path."},
        {"geometry.import", R"({"file_path": "no_such_file.step"})", "SCRIPT_EXECUTION_FAILED",
         "Geometry import failed."},
        {"geometry.export", "{}", "INVALID_ARGUMENT", "Geometry export requires file_path."},
        // Nothing in the document to write.
        {"geometry.export", R"({"file_path": "empty.step"})", "SCRIPT_EXECUTION_FAILED", "Geometry export failed."},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args.toStdString();
        EXPECT_EQ(result.value("code").toString(), c.code) << c.args.toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args.toStdString();
        EXPECT_EQ(result.value("state").toString(), "failed");
    }
    // None of these calls left a shape.
    EXPECT_EQ(shapeCount(), 0);
}

TEST_F(GeometryActionsTest, ExportWithoutSuffixWritesStep)
{
    TirvelAutomationService service;
    scripting_test::AddNamedBox("A");
    const QString base = inCase("exported");
    // With no suffix, ".step" is appended: "exported" is written as "exported.step", and nothing
    // is written at the bare path.
    const QJsonObject result = Call(service, "geometry.export", QStringLiteral(R"({"file_path": "%1"})").arg(base));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Geometry exported.");
    EXPECT_EQ(result.value("data").toObject().value("file_path").toString(), base + ".step");
    EXPECT_TRUE(QFileInfo(base + ".step").isFile());
    EXPECT_FALSE(QFileInfo::exists(base));
}

TEST_F(GeometryActionsTest, OtherGeometryNamesAnswerTheFamilysRefusal)
{
    TirvelAutomationService service;
    // Near-misses of real names (wrong case, a trailing space, an extra suffix, a bare prefix) all
    // answer the family's refusal, so routing matches only exact action names.
    for (const char* action : {"geometry.booleanx", "geometry.create_point_at", "geometry.Import", "geometry.import ",
                               "geometry.create_nurbs_surface", "geometry."}) {
        const QJsonObject result = Call(service, action);
        EXPECT_EQ(result.value("code").toString(), "NOT_IMPLEMENTED") << action;
        EXPECT_EQ(result.value("message").toString(), "Geometry action is not implemented.") << action;
    }
}

TEST_F(GeometryActionsTest, ArgumentCheckRefusesBeforeAnythingRuns)
{
    TirvelAutomationService service;
    const QString path = WriteStepBox();
    struct Case
    {
        QString action;
        QString args;
        QString message;
        QString argument;
    };
    // The argument field names a bare key for an unexpected argument and a path prefixed with
    // "arguments." for a wrong type, down to the index of a nested element.
    const Case cases[] = {
        {"geometry.import", QStringLiteral(R"({"file_path": "%1", "path": "x"})").arg(path),
         "Unexpected argument: path", "path"},
        {"geometry.import", R"({"file_path": true})", "arguments.file_path has wrong type. Expected string.",
         "arguments.file_path"},
        {"geometry.export", R"({"file_path": ["a"]})", "arguments.file_path has wrong type. Expected string.",
         "arguments.file_path"},
        {"geometry.create_box", R"({"name": "B", "length": "long"})",
         "arguments.length has wrong type. Expected number.", "arguments.length"},
        {"geometry.create_cylinder", R"({"name": "C", "radius": 1, "height": 2, "angle": 90})",
         "Unexpected argument: angle", "angle"},
        {"geometry.create_polygon", R"({"name": "P", "edge_count": 2.5})",
         "arguments.edge_count has wrong type. Expected integer.", "arguments.edge_count"},
        {"geometry.create_bspline", R"({"name": "S", "points": [[0, 0, 0], [1, "a", 0]]})",
         "arguments.points[1][1] has wrong type. Expected number.", "arguments.points[1][1]"},
        {"geometry.create_bspline", R"({"name": "S", "periodic": "sometimes"})",
         "arguments.periodic has wrong type. Expected boolean.", "arguments.periodic"},
        {"geometry.create_nurbs_surface_from_control_grid", R"({"name": "N", "control_grid": [1, 2]})",
         "arguments.control_grid[0] has wrong type. Expected array of point.", "arguments.control_grid[0]"},
        {"geometry.create_sphere", R"({"name": null})", "arguments.name has wrong type. Expected string.",
         "arguments.name"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args.toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args.toStdString();
        EXPECT_EQ(result.value("data").toObject().value("argument").toString(), c.argument) << c.args.toStdString();
    }
    EXPECT_EQ(shapeCount(), 0) << "a refused import imports nothing";
    EXPECT_EQ(Call(service, "edit.undo").value("code").toString(), "SCRIPT_EXECUTION_FAILED");

    // A refusal for an unexpected key lists the allowed keys; for import that is file_path alone.
    const QJsonArray allowed =
        Call(service, "geometry.import", R"({"x": 1})").value("data").toObject().value("allowed_arguments").toArray();
    EXPECT_EQ(allowed, QJsonArray{"file_path"});
}

TEST_F(GeometryActionsTest, AssistantArgumentSetsOfTheseFamiliesPass)
{
    // Every scalar property the assistant's schema allows for a geometry, STEP replay or
    // script tool fits the key table of its action (numbers whole: counts and degrees are
    // integers here, where the assistant's schema says number).
    int checked = 0;
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        // Keeps only the creation, import, export, STEP replay and script tools.
        if (!tool.action.startsWith("geometry.create_") && !tool.action.startsWith("geometry.import")
            && !tool.action.startsWith("geometry.export") && !tool.action.startsWith("step_replay.")
            && !tool.action.startsWith("script."))
            continue;
        QJsonObject arguments;
        const QJsonObject properties = tool.inputSchema.value("properties").toObject();
        // Fills one value per scalar property, with 3 serving both number and integer; properties
        // of array or object type are left out.
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QString type = it.value().toObject().value("type").toString();
            if (type == "string")
                arguments.insert(it.key(), "text");
            else if (type == "number" || type == "integer")
                arguments.insert(it.key(), 3);
            else if (type == "boolean")
                arguments.insert(it.key(), true);
        }
        TirvelArgumentCheck::Problem problem;
        // Calls the service's static argument check directly, so nothing runs and the document
        // stays untouched.
        EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(tool.action, arguments.toVariantMap(), &problem))
            << tool.action.toStdString() << ": " << problem.message.toStdString();
        ++checked;
    }
    // Fails if the filter matched no tool, so the loop cannot pass without checking anything.
    EXPECT_GT(checked, 0);
}

} // namespace test_geometry_actions_cpp
