// The analysis actions through the service: the defaults and given values that reach each
// analysis, the method's map passed on whole with its "analysis_type", the required names, the
// failures that drop the method's error text, the adjacency list that cannot fail, colouring
// without a viewer, and the argument check in front of them.
#include "AutomationTestSupport.h"

#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAnalysisParameters.h"
#include "TirvelAutomationService.h"
#include "scripting/ScriptingTestSupport.h"

#include <BRepPrimAPI_MakeCylinder.hxx>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace test_analysis_actions_cpp {

using namespace automation_test;

namespace {

// Fixture with three shapes: two boxes named Box and Other and a cylinder named Round. cad is the
// service's own scripting object, so direct method calls and actions act on the same document. It
// is initialized from service, which works because service is declared first.
class AutomationAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripting_test::StartScripting();
        scripting_test::AddNamedBox("Box");
        scripting_test::AddNamedBox("Other", 10.0, 10.0, 0.0, 0.0);
        scripting_test::AddNamedShape("Round", BRepPrimAPI_MakeCylinder(5.0, 10.0).Shape());
    }

    // The map as a client reads it back (numbers through JSON text).
    static QJsonObject asJson(const QVariantMap& map)
    {
        // Same round trip through JSON text as Request makes, so expected maps compare with the
        // number types the result actually carries.
        return QJsonDocument::fromJson(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson()).object();
    }
    static QVariantMap typed(QVariantMap map, const char* analysisType)
    {
        // The action puts this key on top of the method's map. The expected data is therefore the
        // method's map plus analysis_type.
        map.insert("analysis_type", QString::fromLatin1(analysisType));
        return map;
    }

    TirvelAutomationService service;
    PythonCommandManager& cad = *ScriptingObjectOf(service);
};

} // namespace

TEST_F(AutomationAnalysisTest, MapAnalysesPassTheMethodsMapWithDefaultsOrGivenValues)
{
    struct Case
    {
        const char* action;
        QString args;
        QVariantMap expected;
        const char* message;
    };
    // Each expected map comes from calling the method directly with the values the action should
    // pass, so the rows pin the defaults. Examples: curvature_map with only a face must equal
    // analyzeFaceCurvatureMap("Box", 24, 24); " Box " is trimmed to Box; text "4" reaches
    // v_samples as 4. A given view_dir_z of 0 replaces the default 1, while unset x and y keep 0.
    const Case cases[] = {
        {"geometry.analyze.face_continuity", R"({"face_a": " Box ", "face_b": "Other"})",
         typed(cad.evaluateFaceContinuity("Box", "Other", 1e-6), "face_continuity"),
         "Face continuity analysis completed."},
        {"geometry.analyze.curvature_map", R"({"face": "Box"})",
         typed(cad.analyzeFaceCurvatureMap("Box", 24, 24), "curvature_map"), "Curvature map analysis completed."},
        {"geometry.analyze.curvature_map", R"({"face": "Box", "u_samples": 3, "v_samples": "4"})",
         typed(cad.analyzeFaceCurvatureMap("Box", 3, 4), "curvature_map"), "Curvature map analysis completed."},
        {"geometry.analyze.zebra_map", R"({"face": "Box"})",
         typed(cad.analyzeFaceZebraMap("Box", 0, 0, 1, 24, 24, 18), "zebra_map"), "Zebra map analysis completed."},
        {"geometry.analyze.zebra_map",
         R"({"face": "Box", "view_dir_x": 1, "view_dir_z": 0, "u_samples": 5, "v_samples": 6, "stripe_frequency": 7})",
         typed(cad.analyzeFaceZebraMap("Box", 1, 0, 0, 5, 6, 7), "zebra_map"), "Zebra map analysis completed."},
        // Pull +Z, 3 degrees, 12 by 12 samples, at most 64 hotspots.
        {"geometry.analyze.draft", R"({"shape": "Box"})",
         typed(cad.analyzeDraft("Box", 0, 0, 1, 3, 12, 12, 64), "draft"), "Draft analysis completed."},
        {"geometry.analyze.draft",
         R"({"shape": "Box", "dir_x": 1, "dir_z": 0, "angle_tolerance_deg": 5, "u_samples": 4, "v_samples": 3,
             "max_hotspots": 2})",
         typed(cad.analyzeDraft("Box", 1, 0, 0, 5, 4, 3, 2), "draft"), "Draft analysis completed."},
        {"geometry.analyze.min_radius", R"({"shape": "Round"})",
         typed(cad.analyzeMinRadius("Round", 24, 32), "min_radius"), "Minimum-radius analysis completed."},
        {"geometry.analyze.thickness", R"({"shape": "Box", "sample_density": 4, "max_hotspots": 3})",
         typed(cad.analyzeThickness("Box", 4, 3), "thickness"), "Thickness analysis completed."},
        {"geometry.analyze.environment_reflection", R"({"shape": "Box"})",
         typed(cad.analyzeEnvironmentReflection("Box", 0, 0, 1, 24, 24, 0.5), "environment_reflection"),
         "Environment-reflection analysis completed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.args.toStdString());
        // Each expected map must itself be a success, so the comparison below is against real
        // analysis output, not two failures.
        ASSERT_TRUE(c.expected.value("ok").toBool());
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "OK");
        EXPECT_EQ(result.value("state").toString(), "succeeded");
        EXPECT_EQ(result.value("message").toString(), c.message);
        // The whole data object must match, so the action neither drops nor adds keys beyond
        // analysis_type.
        EXPECT_EQ(result.value("data").toObject(), asJson(c.expected));
    }
}

TEST_F(AutomationAnalysisTest, AdjacencyContinuityCannotFail)
{
    // Here the action assembles its own data (shape, tolerance, samples, sample_count) around the
    // method's sample list, with tolerance defaulting to 1e-6.
    const QJsonObject found = Call(service, "geometry.analyze.shape_adjacency_continuity", R"({"shape": "Box"})");
    EXPECT_EQ(found.value("code").toString(), "OK");
    EXPECT_EQ(found.value("message").toString(), "Shape adjacency continuity analysis completed.");
    const QJsonObject data = found.value("data").toObject();
    const QVariantList samples = cad.evaluateShapeAdjacencyContinuity("Box", 1e-6);
    // Non-empty samples for Box keep the equality below from passing on two empty lists.
    EXPECT_FALSE(samples.isEmpty());
    EXPECT_EQ(data, asJson({{"analysis_type", "shape_adjacency_continuity"},
                            {"shape", "Box"},
                            {"tolerance", 1e-6},
                            {"samples", samples},
                            {"sample_count", static_cast<qint64>(samples.size())}}));

    // No such shape: an empty list is still a success.
    const QJsonObject missing =
        Call(service, "geometry.analyze.shape_adjacency_continuity", R"({"shape": "Missing", "tolerance": 0.5})");
    // An unknown shape still succeeds with zero samples, and the given tolerance 0.5 is echoed
    // back.
    EXPECT_EQ(missing.value("code").toString(), "OK");
    // toInt(-1) makes a missing sample_count fail instead of reading as 0.
    EXPECT_EQ(missing.value("data").toObject().value("sample_count").toInt(-1), 0);
    EXPECT_EQ(missing.value("data").toObject().value("samples").toArray().size(), 0);
    EXPECT_EQ(missing.value("data").toObject().value("tolerance").toDouble(), 0.5);
}

TEST_F(AutomationAnalysisTest, RefusalsAndFailuresHoldTheRowsMessage)
{
    struct Case
    {
        const char* action;
        const char* args;
        const char* code;
        const char* message;
    };
    // Blank or missing required names are refused before any method runs, with INVALID_ARGUMENT.
    // Names the method itself refuses give SCRIPT_EXECUTION_FAILED with the action's fixed text. A
    // view_dir_z or dir_z of 0, with x and y left at 0, leaves a zero direction. Unknown action
    // names are NOT_IMPLEMENTED, and matching is case-sensitive ("Draft").
    const Case cases[] = {
        // A blank required name, also the second of two.
        {"geometry.analyze.face_continuity", R"({"face_a": "Box", "face_b": "  "})", "INVALID_ARGUMENT",
         "Face continuity analysis requires face_a and face_b."},
        {"geometry.analyze.face_continuity", R"({"face_b": "Box"})", "INVALID_ARGUMENT",
         "Face continuity analysis requires face_a and face_b."},
        {"geometry.analyze.curvature_map", "{}", "INVALID_ARGUMENT", "Curvature map analysis requires face."},
        {"geometry.analyze.zebra_map", R"({"face": ""})", "INVALID_ARGUMENT", "Zebra map analysis requires face."},
        {"geometry.analyze.draft", "{}", "INVALID_ARGUMENT", "Draft analysis requires shape."},
        {"geometry.analyze.min_radius", "{}", "INVALID_ARGUMENT", "Minimum-radius analysis requires shape."},
        {"geometry.analyze.thickness", "{}", "INVALID_ARGUMENT", "Thickness analysis requires shape."},
        {"geometry.analyze.environment_reflection", "{}", "INVALID_ARGUMENT",
         "Environment-reflection analysis requires shape."},
        {"geometry.analyze.shape_adjacency_continuity", "{}", "INVALID_ARGUMENT",
         "Shape adjacency continuity analysis requires shape."},
        {"geometry.analyze.apply_coloring", R"({"shape": "Box"})", "INVALID_ARGUMENT",
         "Analysis coloring requires shape and analysis_type."},
        {"geometry.analyze.clear_coloring", "{}", "INVALID_ARGUMENT", "Clear analysis coloring requires shape."},
        // What the methods refuse: the row's fixed message.
        {"geometry.analyze.face_continuity", R"({"face_a": "Box", "face_b": "Missing"})", "SCRIPT_EXECUTION_FAILED",
         "Face continuity analysis failed."},
        {"geometry.analyze.curvature_map", R"({"face": "Missing"})", "SCRIPT_EXECUTION_FAILED",
         "Curvature map analysis failed."},
        {"geometry.analyze.zebra_map", R"({"face": "Box", "view_dir_z": 0})", "SCRIPT_EXECUTION_FAILED",
         "Zebra map analysis failed."},
        {"geometry.analyze.draft", R"({"shape": "Box", "dir_z": 0})", "SCRIPT_EXECUTION_FAILED",
         "Draft analysis failed."},
        {"geometry.analyze.min_radius", R"({"shape": "Missing"})", "SCRIPT_EXECUTION_FAILED",
         "Minimum-radius analysis failed."},
        // Flat faces only: no radius to report.
        {"geometry.analyze.min_radius", R"({"shape": "Box"})", "SCRIPT_EXECUTION_FAILED",
         "Minimum-radius analysis failed."},
        {"geometry.analyze.thickness", R"({"shape": "Missing"})", "SCRIPT_EXECUTION_FAILED",
         "Thickness analysis failed."},
        {"geometry.analyze.environment_reflection", R"({"shape": "Box", "view_dir_z": 0})", "SCRIPT_EXECUTION_FAILED",
         "Environment-reflection analysis failed."},
        // Only draft and thickness colour, and without a viewer nothing does.
        {"geometry.analyze.apply_coloring", R"({"shape": "Box", "analysis_type": "curvature"})",
         "SCRIPT_EXECUTION_FAILED", "Apply analysis coloring failed."},
        {"geometry.analyze.apply_coloring", R"({"shape": "Box", "analysis_type": "draft"})",
         "SCRIPT_EXECUTION_FAILED", "Apply analysis coloring failed."},
        {"geometry.analyze.clear_coloring", R"({"shape": "Box"})", "SCRIPT_EXECUTION_FAILED",
         "Clear analysis coloring failed."},
        {"geometry.analyze.curvature", R"({"face": "Box"})", "NOT_IMPLEMENTED", "Analyze action is not implemented."},
        {"geometry.analyze.Draft", R"({"shape": "Box"})", "NOT_IMPLEMENTED", "Analyze action is not implemented."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.args);
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool());
        EXPECT_EQ(result.value("state").toString(), "failed");
        EXPECT_EQ(result.value("code").toString(), c.code);
        EXPECT_EQ(result.value("message").toString(), c.message);
        // None of these refusals or failures is retryable.
        EXPECT_FALSE(result.value("retryable").toBool());
        // The method's map, its "error" text included, is not passed on.
        const QJsonObject data = result.value("data").toObject();
        // The only key data may carry is last_error_detail; empty data also passes.
        for (auto it = data.begin(); it != data.end(); ++it)
            EXPECT_EQ(it.key(), "last_error_detail");
    }
}

TEST_F(AutomationAnalysisTest, ArgumentCheckRefusesBeforeTheAnalysisAndChangesNothing)
{
    const QStringList namesBefore = scripting_test::ShapeNames();
    // Shape names and a selection of Box are taken first, so the refusals below can be shown to
    // leave both as they were.
    cad.selectShapeNames({"Box"}, true);
    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
    };
    // Each row breaks one rule of the action's argument row: an upper limit, a fraction for an
    // integer, text for a number, an unknown key, or an array for a string.
    const Case cases[] = {
        {"geometry.analyze.curvature_map", R"({"face": "Box", "u_samples": 1001})",
         "arguments.u_samples is out of range. Expected at least 0 and at most 1000."},
        {"geometry.analyze.draft", R"({"shape": "Box", "max_hotspots": 100001})",
         "arguments.max_hotspots is out of range. Expected at least 0 and at most 100000."},
        {"geometry.analyze.thickness", R"({"shape": "Box", "sample_density": -1})",
         "arguments.sample_density is out of range. Expected at least 0 and at most 1000."},
        {"geometry.analyze.zebra_map", R"({"face": "Box", "v_samples": 2.5})",
         "arguments.v_samples has wrong type. Expected integer."},
        {"geometry.analyze.draft", R"({"shape": "Box", "dir_x": "left"})",
         "arguments.dir_x has wrong type. Expected number."},
        {"geometry.analyze.min_radius", R"({"shape": "Box", "density": 4})", "Unexpected argument: density"},
        {"geometry.analyze.apply_coloring", R"({"shape": "Box", "analysis_type": ["draft"]})",
         "arguments.analysis_type has wrong type. Expected string."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.args);
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT");
        EXPECT_EQ(result.value("message").toString(), c.message);
        // Refusals from the argument check carry allowed_arguments. The handler's own
        // INVALID_ARGUMENT refusals above carry only last_error_detail.
        EXPECT_TRUE(result.value("data").toObject().contains("allowed_arguments"));
    }
    EXPECT_EQ(scripting_test::ShapeNames(), namesBefore);
    EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"Box"});
    // undo fails, so neither the refused requests nor the selection put anything on the history.
    EXPECT_FALSE(cad.undo());

    // The limits themselves pass, and 0 samples reaches the analysis as 0.
    TirvelArgumentCheck::Problem problem;
    // The bounds are inclusive: 1000 samples and 100000 hotspots pass, and 0 samples is in range.
    EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(
        "geometry.analyze.draft",
        {{"shape", "Box"}, {"u_samples", 1000}, {"v_samples", 0}, {"max_hotspots", 100000}}, &problem))
        << problem.message.toStdString();
    TirvelAnalysis::Parameters parameters;
    // read returns empty text on success and overrides only the keys given, so v_samples keeps its
    // default of 24.
    EXPECT_TRUE(TirvelAnalysis::read("geometry.analyze.curvature_map", {{"face", "F"}, {"u_samples", 0}}, parameters)
                    .isEmpty());
    EXPECT_EQ(parameters.uSamples, 0);
    EXPECT_EQ(parameters.vSamples, 24);
}

} // namespace test_analysis_actions_cpp
