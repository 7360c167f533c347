// Sweeps and lofts through the service: every input named by its own argument, one scripting
// method per action, its answer turned into the result. The required arguments in their
// order, the defaults that differ between loft and advanced loft, the scaling law's forms and
// the argument check in front.
#include "ShapeEditTestSupport.h"
#include "TransformFrameTestSupport.h"

#include "TransformSweepLoftReadings.h"

namespace test_transform_surfaces_sweeps_cpp {

using namespace automation_test;
using namespace shape_edit_test;
using scripting_test::AddNamedBox;

namespace {

// Fixture whose shapes every test sweeps and lofts over. C1 and C2 are two radius-2 circles ten
// apart along z, Sec is a radius-1 circle at the origin, and Path is a ten-long line up the z
// axis. The radii can be read off the results: the loft volume of pi*4*10 and the edited box's
// xmax of 2.
class AutomationTransformSweepLoftTest : public ShapeEditTest
{
protected:
    // Calls the base SetUp first, so the document exists before the four shapes are made.
    // ASSERT_EQ stops the test if the manager hands back a different name than the one asked for,
    // because every case below refers to these names.
    void SetUp() override
    {
        ShapeEditTest::SetUp();
        ASSERT_EQ(cad.createCircleAt("C1", 0, 0, 0, 2), "C1");
        ASSERT_EQ(cad.createCircleAt("C2", 0, 0, 10, 2), "C2");
        ASSERT_EQ(cad.createCircleAt("Sec", 0, 0, 0, 1), "Sec");
        ASSERT_EQ(cad.createLineAt("Path", 0, 0, 0, 0, 0, 10), "Path");
    }
    // For a shape centred on the z axis, the bounding box's xmax equals the radius of its widest
    // cross section. A plain sweep of Sec gives 1.0; a sweep whose end is scaled by 3 gives 3.0.
    double xmax(const QString& name) { return cad.shapeBoundingBox(name).value("xmax").toDouble(); }

    // Builds and measures shapes directly, beside the service under test, so results can be
    // checked on the geometry itself and not only on the reply.
    PythonCommandManager cad;
};

// Prefixes the short action name, so transform("loft") gives "geometry.transform.loft".
QString transform(const char* name)
{
    return QStringLiteral("geometry.transform.") + QLatin1String(name);
}

} // namespace

// Each case leaves out or blanks one required argument. A whitespace-only name counts as missing,
// a blank entry in sections does not count toward the two needed, and a one-element sections or
// profiles list is refused whatever guides hold.
TEST_F(AutomationTransformSweepLoftTest, RequiredArgumentsInTheirOrder)
{
    TirvelAutomationService service;
    // Snapshot taken before any call; comparing it at the end proves that refusals create or
    // change no shape.
    const QStringList before = DocumentPicture();
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        {"sweep", R"({"section": "Sec", "path": "Path"})", "Sweep transform requires name, section, and path."},
        {"sweep", R"({"name": "  ", "section": "Sec", "path": "Path"})", "Sweep transform requires name, section, and path."},
        {"sweep", R"({"name": "S", "section": "Sec"})", "Sweep transform requires name, section, and path."},
        {"edit_sweep", R"({"target_shape": "T", "path": "Path"})", "EditSweep requires target_shape, section, and path."},
        {"loft", R"({"name": "L", "sections": ["C1", " "]})", "Loft transform requires name and at least two sections."},
        {"loft", R"({"sections": ["C1", "C2"]})", "Loft transform requires name and at least two sections."},
        {"edit_loft", R"({"target_shape": "T", "sections": ["C1"]})",
         "EditLoft requires target_shape and at least two sections."},
        {"sweep2", R"({"name": "W", "rail1": "C1", "rail2": "", "sections": ["C1", "C2"]})",
         "Sweep2 transform requires name, rail1, rail2, and at least two sections."},
        {"sweep2", R"({"name": "W", "rail1": "C1", "rail2": "C2", "sections": ["Sec"]})",
         "Sweep2 transform requires name, rail1, rail2, and at least two sections."},
        {"advanced_loft", R"({"name": "A", "profiles": ["C1"], "guides": ["C2", "Path"]})",
         "Advanced loft transform requires name and at least two profiles."},
    };
    for (const auto& c : cases) {
        // The args column goes in as raw JSON text, and the same text is streamed after each
        // expectation so a failure names its case.
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args;
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
    }
    // None of the refused calls may have touched the document.
    EXPECT_EQ(DocumentPicture(), before);
}

// Every name here passes the argument check, and only "Nope" names no shape. The failure therefore
// comes from the scripting method and is reported as SCRIPT_EXECUTION_FAILED, with a message per
// action.
TEST_F(AutomationTransformSweepLoftTest, FailedMethodsAnswerScriptExecutionFailed)
{
    TirvelAutomationService service;
    // Body gives the edit actions a real target, so the unknown section or path is the only fault
    // in those cases.
    AddNamedBox("Body");
    const QStringList before = DocumentPicture();
    // The handler does not look the names up: the methods refuse them.
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        {"sweep", R"({"name": "S", "section": "Nope", "path": "Path"})", "Sweep transform failed."},
        {"edit_sweep", R"({"target_shape": "Body", "section": "Sec", "path": "Nope"})", "EditSweep failed."},
        {"loft", R"({"name": "L", "sections": ["C1", "Nope"]})", "Loft transform failed."},
        {"edit_loft", R"({"target_shape": "Body", "sections": ["C1", "Nope"]})", "EditLoft failed."},
        {"sweep2", R"({"name": "W", "rail1": "Nope", "rail2": "Nope", "sections": ["C1", "C2"]})",
         "Sweep2 transform failed."},
        {"advanced_loft", R"({"name": "A", "profiles": ["C1", "Nope"]})", "Advanced loft transform failed."},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
    }
    // A failing method must leave the document as it found it.
    EXPECT_EQ(DocumentPicture(), before);
}

TEST_F(AutomationTransformSweepLoftTest, LoftsCreateAndEditInPlace)
{
    TirvelAutomationService service;
    // A blank middle section is dropped; solid defaults to true for loft.
    QJsonObject result = Call(service, transform("loft"), R"({"name": " L ", "sections": ["C1", " ", "C2"]})");
    // ASSERT stops the test here, since every check below reads data from a reply that must have
    // succeeded; the message is printed to show why it did not.
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Loft transform completed.");
    QJsonObject data = dataOf(result);
    // The name is trimmed: " L " comes back as "L".
    EXPECT_EQ(data.value("shape_name").toString(), "L");
    // The whitespace-only middle entry is dropped, leaving exactly the two circles.
    EXPECT_EQ(names(data.value("sections")), (QStringList{"C1", "C2"}));
    EXPECT_TRUE(data.value("solid").toBool());
    EXPECT_FALSE(data.value("ruled").toBool());
    EXPECT_TRUE(data.value("check_compatibility").toBool());
    EXPECT_TRUE(data.contains("shape_name"));
    // A solid cylinder of radius 2 and height 10 has volume pi*2*2*10 = 40*pi. Matching it shows
    // the default of solid true really reached the loft.
    EXPECT_NEAR(cad.shapeVolume("L"), M_PI * 40.0, 1e-3);

    AddNamedBox("Body");
    // Count of shapes taken before the edit, to prove that edit_loft replaces Body instead of
    // adding a shape.
    const int count = scripting_test::ShapeNames().size();
    result = Call(service, transform("edit_loft"), R"({"target_shape": "Body", "sections": ["C1", "C2"], "ruled": true})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "EditLoft completed.");
    data = dataOf(result);
    // An edit reports changed_in_place and the target; it has no shape_name.
    EXPECT_FALSE(data.contains("shape_name"));
    EXPECT_TRUE(data.value("changed_in_place").toBool());
    EXPECT_EQ(data.value("target_shape").toString(), "Body");
    EXPECT_TRUE(data.value("ruled").toBool());
    EXPECT_EQ(scripting_test::ShapeNames().size(), count);
    // Body's xmax is now the circles' radius of 2, so its geometry was replaced by the loft.
    EXPECT_NEAR(xmax("Body"), 2.0, 1e-6);

    // advanced_loft: solid false, an empty guide list and the documented defaults.
    result = Call(service, transform("advanced_loft"), R"({"name": "A", "profiles": ["C1", "C2"]})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Advanced loft transform completed.");
    data = dataOf(result);
    EXPECT_EQ(data.value("shape_name").toString(), "A");
    EXPECT_TRUE(data.value("guides").isArray());
    EXPECT_TRUE(data.value("guides").toArray().isEmpty());
    EXPECT_FALSE(data.value("solid").toBool());
    // These values are the defaults advanced_loft reports when only name and profiles are given.
    // Unlike loft, solid is false.
    EXPECT_DOUBLE_EQ(data.value("tolerance").toDouble(), 1e-6);
    EXPECT_TRUE(data.value("smoothing").toBool());
    EXPECT_EQ(data.value("continuity").toInt(), 1);
    EXPECT_EQ(data.value("max_degree").toInt(), 8);
    EXPECT_EQ(data.value("parametrization").toInt(), 1);
    EXPECT_EQ(data.value("guide_mode").toInt(), 1);
}

// Sweeps Sec along Path, then re-edits the same shape with each accepted form of scale_law and
// checks the end radius.
TEST_F(AutomationTransformSweepLoftTest, SweepsPassTheScaleLawOn)
{
    TirvelAutomationService service;
    QJsonObject result = Call(service, transform("sweep"), R"({"name": "S", "section": "Sec", "path": "Path"})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Sweep transform completed.");
    QJsonObject data = dataOf(result);
    EXPECT_EQ(data.value("shape_name").toString(), "S");
    EXPECT_EQ(data.value("section").toString(), "Sec");
    EXPECT_EQ(data.value("path").toString(), "Path");
    // A sweep given no twist or law reports neither key.
    EXPECT_FALSE(data.contains("twist_angle"));
    EXPECT_FALSE(data.contains("scale_law"));
    // Without a law, the swept radius stays Sec's 1.0.
    EXPECT_NEAR(xmax("S"), 1.0, 1e-6);

    // Each form of the law reaches the method: the end radius follows it.
    const struct
    {
        const char* law;
        double endRadius;
    } laws[] = {
        {"2", 2.0},
        {"[1, 3]", 3.0},
        {R"({"startScale": 1, "endScale": 2.5, "note": "kept"})", 2.5},
        {"{}", 1.0},
    };
    // Each edit rebuilds S from Sec, not from the last result: after the 2.5 case, the {} case is
    // back at 1.0.
    for (const auto& law : laws) {
        // The law text is spliced into the JSON unquoted, so each form arrives as its own JSON
        // type.
        const QString args = QStringLiteral(R"({"target_shape": "S", "section": "Sec", "path": "Path", "scale_law": %1})")
                                 .arg(QLatin1String(law.law));
        result = Call(service, transform("edit_sweep"), args);
        ASSERT_TRUE(result.value("ok").toBool()) << law.law << " " << result.value("message").toString().toStdString();
        EXPECT_EQ(result.value("message").toString(), "EditSweep completed.");
        data = dataOf(result);
        EXPECT_TRUE(data.value("changed_in_place").toBool());
        EXPECT_FALSE(data.contains("shape_name"));
        // Edits never echo scale_law back, but they do report twist_angle, as 0 when none was
        // given.
        EXPECT_FALSE(data.contains("scale_law"));
        EXPECT_DOUBLE_EQ(data.value("twist_angle").toDouble(), 0.0);
        EXPECT_NEAR(xmax("S"), law.endRadius, 1e-6) << law.law;
    }
}

// Refusals cover unknown keys, keys one action takes but another does not (twist_angle on loft,
// name on edit_loft), wrong types, and max_degree outside 1..25. A scale_law array of three
// numbers, an empty array, a string, an array of strings, a non-number endScale, or null is also
// refused.
TEST_F(AutomationTransformSweepLoftTest, RefusedArgumentsChangeNothing)
{
    TirvelAutomationService service;
    AddNamedBox("Body");
    // Loft L is made before the snapshot so that the edit_sweep cases have an existing target and
    // fail only on their arguments.
    ASSERT_TRUE(Call(service, transform("loft"), R"({"name": "L", "sections": ["C1", "C2"]})").value("ok").toBool());
    const QStringList before = DocumentPicture();
    // Service-side state is snapshotted too, so refusals must leave it unchanged as well as the
    // document.
    const transform_test::ServiceState state = transform_test::StateOf(service);
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        {"sweep", R"({"name": "S", "section": "Sec", "path": "Path", "shapes": ["Body"]})", "Unexpected argument: shapes"},
        {"loft", R"({"name": "X", "sections": ["C1", "C2"], "shape_ref": "0:1:1:1"})", "Unexpected argument: shape_ref"},
        {"edit_loft", R"({"target_shape": "L", "sections": ["C1", "C2"], "name": "L2"})", "Unexpected argument: name"},
        {"loft", R"({"name": "X", "sections": ["C1", "C2"], "twist_angle": 1})", "Unexpected argument: twist_angle"},
        {"sweep", R"({"name": "S", "section": "Sec", "path": "Path", "twist_angle": "half"})",
         "arguments.twist_angle has wrong type. Expected number."},
        {"loft", R"({"name": "X", "sections": "C1"})", "arguments.sections has wrong type. Expected array of string."},
        {"loft", R"({"name": "X", "sections": ["C1", "C2"], "solid": "maybe"})",
         "arguments.solid has wrong type. Expected boolean."},
        {"sweep2", R"({"name": "W", "rail1": "C1", "rail2": "C2", "sections": ["C1", "C2"], "continuity": 1.5})",
         "arguments.continuity has wrong type. Expected integer."},
        {"advanced_loft", R"({"name": "A", "profiles": ["C1", "C2"], "max_degree": 0})",
         "arguments.max_degree is out of range. Expected at least 1 and at most 25."},
        {"advanced_loft", R"({"name": "A", "profiles": ["C1", "C2"], "max_degree": 26})",
         "arguments.max_degree is out of range. Expected at least 1 and at most 25."},
        {"advanced_loft", R"({"name": "A", "profiles": ["C1", "C2"], "guides": [1, {}]})",
         "arguments.guides[1] has wrong type. Expected string."},
        {"advanced_loft", R"({"name": "A", "profiles": ["C1", "C2"], "tolerance": null})",
         "arguments.tolerance has wrong type. Expected number."},
        {"sweep", R"({"name": "S", "section": "Sec", "path": "Path", "scale_law": [1, 2, 3]})",
         "arguments.scale_law has wrong type. Expected number or array of number or object."},
        {"sweep", R"({"name": "S", "section": "Sec", "path": "Path", "scale_law": []})",
         "arguments.scale_law has wrong type. Expected number or array of number or object."},
        {"edit_sweep", R"({"target_shape": "L", "section": "Sec", "path": "Path", "scale_law": "big"})",
         "arguments.scale_law has wrong type. Expected number or array of number or object."},
        {"edit_sweep", R"({"target_shape": "L", "section": "Sec", "path": "Path", "scale_law": ["a"]})",
         "arguments.scale_law has wrong type. Expected number or array of number or object."},
        {"sweep", R"({"name": "S", "section": "Sec", "path": "Path", "scale_law": {"endScale": "x"}})",
         "arguments.scale_law.endScale has wrong type. Expected number."},
        {"sweep", R"({"name": "S", "section": "Sec", "path": "Path", "scale_law": null})",
         "arguments.scale_law has wrong type. Expected any value."},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        // The fuzzed reading refuses what the body refuses.
        const QVariantMap map = QJsonDocument::fromJson(c.args).object().toVariantMap();
        // The static pair counts as accepting only when the request check passes and the reading
        // comes back empty. Each case the service refused must fail that test.
        EXPECT_FALSE(TirvelAutomationService::checkRequestArguments(transform(c.action), map) &&
                     TirvelAutomationService::readActionParameters(transform(c.action), map).isEmpty())
            << c.args;
    }
    EXPECT_EQ(DocumentPicture(), before);
    EXPECT_TRUE(transform_test::StateOf(service) == state);
}

// Argument sets in the shapes an assistant would send must all pass the argument check. R1 and R2
// are rails at x = +2 and -2 along z for sweep2.
TEST_F(AutomationTransformSweepLoftTest, AssistantArgumentSetsPass)
{
    TirvelAutomationService service;
    ASSERT_EQ(cad.createLineAt("R1", 2, 0, 0, 2, 0, 10), "R1");
    ASSERT_EQ(cad.createLineAt("R2", -2, 0, 0, -2, 0, 10), "R2");
    AddNamedBox("Body");
    const struct
    {
        const char* action;
        const char* args;
        bool succeeds;
    } sets[] = {
        {"sweep", R"({"name": "S1", "section": "Sec", "path": "Path"})", true},
        {"sweep", R"({"name": "S2", "section": "Sec", "path": "Path", "twist_angle": 0, "scale_law": 1.5})", true},
        {"sweep", R"({"name": "S3", "section": "Sec", "path": "Path", "scale_law": [0.5]})", true},
        {"edit_sweep", R"({"target_shape": "S1", "section": "Sec", "path": "Path", "scale_law": {"startScale": 1, "endScale": 2}})", true},
        {"edit_sweep", R"({"target_shape": "S1", "section": "Sec", "path": "Path", "twist_angle": 0, "scale_law": {"law": "linear"}})", true},
        {"loft", R"({"name": "L1", "sections": ["C1", "C2"], "solid": false, "ruled": true, "check_compatibility": false})", true},
        {"edit_loft", R"({"target_shape": "Body", "sections": ["C1", "C2"], "solid": true, "ruled": false, "check_compatibility": true})", true},
        {"sweep2", R"({"name": "W", "rail1": "R1", "rail2": "R2", "sections": ["C1", "C2"], "continuity": 1})", false},
        {"advanced_loft", R"({"name": "A1", "profiles": ["C1", "C2"], "guides": [], "solid": true, "ruled": false, "tolerance": 0.0001, "check_compatibility": true, "smoothing": false, "continuity": 2, "max_degree": 25, "parametrization": 0, "guide_mode": 0})", true},
        {"advanced_loft", R"({"name": "A2", "profiles": ["C1", "C2"], "max_degree": 1})", true},
    };
    for (const auto& set : sets) {
        const QJsonObject result = CallAssistantSet(service, transform(set.action), set.args);
        // No set may be refused as INVALID_ARGUMENT, whether or not its method then succeeds.
        EXPECT_NE(result.value("code").toString(), "INVALID_ARGUMENT") << set.args;
        // Only sets marked to succeed must end ok; the sweep2 set only has to pass the argument
        // check, and its method may still fail.
        if (set.succeeds)
            EXPECT_TRUE(result.value("ok").toBool()) << set.args << " " << result.value("message").toString().toStdString();
    }
}

} // namespace test_transform_surfaces_sweeps_cpp
