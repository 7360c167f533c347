// The four pattern actions through the service: the pattern commands get every parameter (so
// their own defaults never apply), the copies are told from the sources by name, undo runs
// through the service's own history, and the argument check guards counts and kinds.
#include "WholeShapeTestSupport.h"

#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "automation/AutomationTestSupport.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

namespace test_transform_patterns_cpp {

using namespace automation_test;
using namespace whole_shape_test;

namespace {

// Builds on WholeShapeTest, whose service member every test here calls. createdOf reads the
// copies' names from the result data, and once turns that list into the form the status reports,
// so the two can be compared directly.
class AutomationTransformPatternsTest : public WholeShapeTest
{
protected:
    // Reads the names listed under created_shape_names. Copies may repeat a name, so this list can
    // hold duplicates that the status list does not.
    static QStringList createdOf(const QJsonObject& result)
    {
        return Strings(DataOf(result).value("created_shape_names"));
    }

    // The names the status reports: each once.
    static QStringList once(QStringList names)
    {
        // removeDuplicates keeps the first of each repeat where it stands, so the order still
        // matches the status, which EXPECT_EQ compares order and all; for example {X, Y, X}
        // becomes {X, Y}.
        names.removeDuplicates();
        return names;
    }
};

} // namespace

// count 3 with dx 10 puts copies at offsets 10, 20 and 30 from the source at x 0. Undo and redo
// then show that the whole array is one step on the service's history.
TEST_F(AutomationTransformPatternsTest, LinearArrayAddsOffsetCopiesAndUndoes)
{
    scripting_test::AddNamedBox("A", 2.0);
    const QJsonObject result =
        Call(service, "geometry.transform.array", R"({"shapes": ["A"], "count": 3, "dx": 10})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Linear array transform completed.");
    const QJsonObject data = DataOf(result);
    EXPECT_EQ(Strings(data.value("source_shape_names")), QStringList{"A"});
    const QStringList created = createdOf(result);
    ASSERT_EQ(created.size(), 3);
    EXPECT_FALSE(created.contains("A"));
    // Copies may share a name, so they are found by position.
    EXPECT_EQ(AllMinX(), (QList<double>{0.0, 10.0, 20.0, 30.0}));
    EXPECT_NEAR(MinX("A"), 0.0, 1e-6);
    EXPECT_EQ(data.value("count").toInt(), 3);
    EXPECT_EQ(data.value("dx").toDouble(), 10.0);
    // The fallback of -1 would make this fail if dy were absent, so it shows that the omitted dy
    // is echoed as 0.
    EXPECT_EQ(data.value("dy").toDouble(-1.0), 0.0);
    // The status names each created shape once, while created may list a shared name several
    // times.
    EXPECT_EQ(ResultNames(result), once(created));
    EXPECT_EQ(RequestedNames(result), QStringList{"A"});

    // One undo removes all three copies and leaves only the source; one redo brings all three
    // back.
    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_EQ(AllMinX(), QList<double>{0.0});
    ASSERT_TRUE(Call(service, "edit.redo").value("ok").toBool());
    EXPECT_EQ(AllMinX(), (QList<double>{0.0, 10.0, 20.0, 30.0}));
}

// A successful case only checks how many copies were made. A failed case also checks the failure
// message, that the result names fall back to the requested sources, and that the shape set did
// not change.
TEST_F(AutomationTransformPatternsTest, EdgeCasesOfTheParameters)
{
    scripting_test::AddNamedBox("A", 2.0, 30.0);
    // C is a straight edge of length 100 that serves as a curve, and F is a 50 by 50 face on the
    // default plane that serves as the fill region. A doubles as a wrong kind of curve or face.
    scripting_test::AddNamedEdge("C", 0.0, 0.0, 0.0, 100.0, 0.0, 0.0);
    scripting_test::AddNamedShape("F", BRepBuilderAPI_MakeFace(gp_Pln(), 0.0, 50.0, 0.0, 50.0).Shape());
    struct Case
    {
        const char* action;
        QString args;
        // Empty: a success; else the failure message.
        QString failure;
        int created;
    };
    // angle_deg without any direction fails the circular array, while dir_z alone succeeds. A
    // curve-driven array fails with no count or with the solid A as its curve. A fill fails with
    // zero spacing or with a solid as its face.
    const Case cases[] = {
        // No count: nothing to create, yet a success.
        {"array", R"({"shapes": ["A"], "dx": 5})", "", 0},
        {"array", R"({"shapes": ["A", "missing"], "count": 2, "dx": 5})", "Linear array transform failed.", 0},
        {"circular_array", R"({"shapes": ["A"], "count": 2, "angle_deg": 30})", "Circular array transform failed.", 0},
        // No angle: the copies coincide with the source.
        {"circular_array", R"({"shapes": ["A"], "count": 2, "dir_z": 1})", "", 2},
        {"curve_driven_array", R"({"shapes": ["A"], "curve": "C"})", "Curve-driven array transform failed.", 0},
        {"curve_driven_array", R"({"shapes": ["A"], "curve": "A", "count": 2})",
         "Curve-driven array transform failed.", 0},
        {"curve_driven_array", R"({"shapes": ["A"], "curve": "C", "count": 3})", "", 3},
        {"fill_pattern", R"({"shapes": ["A"], "face": "F", "spacing_x": 0})", "Fill-pattern transform failed.", 0},
        {"fill_pattern", R"({"shapes": ["A"], "face": "A"})", "Fill-pattern transform failed.", 0},
    };
    for (const Case& c : cases) {
        // Captured before each call, so that a failed case can be shown to add or remove no shape.
        const DocumentState before = CaptureState(service);
        const QJsonObject result = Call(service, QStringLiteral("geometry.transform.") + c.action, c.args);
        const std::string label = std::string(c.action) + " " + c.args.toStdString();
        // An empty failure string marks a case that should succeed.
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(result.value("ok").toBool()) << label << result.value("message").toString().toStdString();
            EXPECT_EQ(createdOf(result).size(), c.created) << label;
            EXPECT_EQ(ResultNames(result), once(createdOf(result))) << label;
            continue;
        }
        // These failures come from running the pattern command, not from the argument check, hence
        // SCRIPT_EXECUTION_FAILED rather than INVALID_ARGUMENT.
        EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED") << label;
        EXPECT_EQ(result.value("message").toString(), c.failure) << label;
        // A failure reports the target list as its result names.
        EXPECT_EQ(ResultNames(result), Strings(QJsonDocument::fromJson(c.args.toUtf8()).object().value("shapes")))
            << label;
        // Only the shape part of the state is compared here, unlike the whole-state comparison in
        // the reference test below.
        EXPECT_EQ(CaptureState(service).shapes, before.shapes) << label;
    }
}

// The box spans x 10 to 12, and five copies are rotated about the z axis at 60, 120, 180, 240 and
// 300 degrees. Together with the source, that makes six shapes in all.
TEST_F(AutomationTransformPatternsTest, CircularArrayKeepsTheSourceAndSaysSo)
{
    scripting_test::AddNamedBox("A", 2.0, 10.0);
    const QJsonObject result = Call(service, "geometry.transform.circular_array",
                                    R"({"shapes": ["A"], "count": 5, "angle_deg": 60, "dir_z": 1})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Circular array transform completed.");
    const QJsonObject data = DataOf(result);
    // rotated_copies_only tells the caller that count counts the copies alone: five copies are
    // made and the source is kept as well.
    EXPECT_EQ(data.value("position_contract").toString(), "rotated_copies_only");
    EXPECT_TRUE(data.value("position_contract_detail").toString().startsWith("count creates that many rotated copies"));
    EXPECT_TRUE(data.value("semantic_guidance").toString().startsWith("When building repeated teeth or holes"));
    EXPECT_EQ(data.value("angle_deg").toDouble(), 60.0);
    EXPECT_EQ(data.value("dir_z").toDouble(), 1.0);
    EXPECT_EQ(data.value("count").toInt(), 5);
    const QStringList created = createdOf(result);
    ASSERT_EQ(created.size(), 5);
    EXPECT_NEAR(MinX("A"), 10.0, 1e-6);
    // The copy at 180 degrees lies at x in [-12, -10]; the others lie between.
    const QList<double> xs = AllMinX();
    // The checks on xs.front() and xs.back() as the extremes rely on AllMinX listing its values in
    // ascending order.
    ASSERT_EQ(xs.size(), 6);
    EXPECT_NEAR(xs.front(), -12.0, 1e-6);
    EXPECT_NEAR(xs.back(), 10.0, 1e-6);
}

// Leaving out optional values shows the defaults the action sends to the commands:
// align_to_tangent true, spacing 20 in both directions, and pattern_type 0.
TEST_F(AutomationTransformPatternsTest, CurveDrivenAndFillPatternEchoTheirDefaults)
{
    scripting_test::AddNamedBox("A", 2.0);
    scripting_test::AddNamedEdge("C", 0.0, 0.0, 0.0, 100.0, 0.0, 0.0);
    scripting_test::AddNamedShape("F", BRepBuilderAPI_MakeFace(gp_Pln(), 0.0, 50.0, 0.0, 50.0).Shape());

    QJsonObject result =
        Call(service, "geometry.transform.curve_driven_array", R"({"shapes": ["A"], "curve": " C ", "count": 2})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Curve-driven array transform completed.");
    QJsonObject data = DataOf(result);
    // The curve name " C " is echoed trimmed, and it still finds the edge.
    EXPECT_EQ(data.value("curve").toString(), "C");
    EXPECT_EQ(data.value("count").toInt(), 2);
    EXPECT_TRUE(data.value("align_to_tangent").toBool());

    result = Call(service, "geometry.transform.fill_pattern", R"({"shapes": ["A"], "face": "F"})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Fill-pattern transform completed.");
    data = DataOf(result);
    EXPECT_EQ(data.value("face").toString(), "F");
    EXPECT_EQ(data.value("spacing_x").toDouble(), 20.0);
    EXPECT_EQ(data.value("spacing_y").toDouble(), 20.0);
    // The fallback of -1 makes this fail if pattern_type is absent, so the default 0 must really
    // be in the data.
    EXPECT_EQ(data.value("pattern_type").toInt(-1), 0);
    EXPECT_FALSE(createdOf(result).isEmpty());
}

// The sources given only by reference are the ones patterned, never the selection; a
// reference that matches nothing runs nothing.
TEST_F(AutomationTransformPatternsTest, SourcesByReferenceNeverTheSelection)
{
    scripting_test::AddNamedBox("A", 2.0);
    const TopoDS_Shape b = scripting_test::AddNamedBox("B", 2.0, 50.0);
    // B is selected so that a pattern of the selection would show up as a copy of B.
    scripting_test::Select({b});
    QJsonObject result = Call(service, "geometry.transform.array",
                              QStringLiteral(R"({"shape_refs": ["%1"], "count": 1, "dy": 5})").arg(RefOf("A")));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(Strings(DataOf(result).value("source_shape_names")), QStringList{"A"});
    ASSERT_EQ(createdOf(result).size(), 1);
    // A copy of A shifted only in y keeps min x 0, giving two zeros plus B at 50. A copy of the
    // selected B would have added a second 50 instead.
    EXPECT_EQ(AllMinX(), (QList<double>{0.0, 0.0, 50.0}));

    scripting_test::AddNamedEdge("C", 0.0, 0.0, 0.0, 100.0, 0.0, 0.0);
    scripting_test::AddNamedShape("F", BRepBuilderAPI_MakeFace(gp_Pln(), 0.0, 50.0, 0.0, 50.0).Shape());
    scripting_test::Select({b});
    // Each request names a reference that matches no shape while B is selected. The pattern
    // actions refuse with the frame's message rather than falling back to the selection.
    const char* const requests[][2] = {
        {"array", R"({"shape_ref": "0:1:1:4242", "count": 1, "dx": 1})"},
        {"circular_array", R"({"shape_refs": ["0:1:1:4242"], "count": 1, "dir_z": 1, "angle_deg": 10})"},
        {"curve_driven_array", R"({"shape_ref": "0:1:1:4242", "curve": "C", "count": 1})"},
        {"fill_pattern", R"({"shape_ref": "0:1:1:4242", "face": "F"})"},
    };
    for (const auto& request : requests) {
        const char* action = request[0];
        const DocumentState before = CaptureState(service);
        result = Call(service, QStringLiteral("geometry.transform.") + action, request[1]);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << action;
        EXPECT_EQ(result.value("message").toString(), "Transform action requires at least one shape.") << action;
        // The whole state is compared, so neither the shapes nor the selection may change.
        EXPECT_EQ(CaptureState(service), before) << action;
    }
}

TEST_F(AutomationTransformPatternsTest, ArgumentCheckGuardsCountsAndKinds)
{
    scripting_test::AddNamedBox("A", 2.0);
    struct Case
    {
        const char* action;
        QString args;
        QString message;
    };
    // count is accepted from 0 to 10000 inclusive and must be whole. The commands' own camelCase
    // keys, such as baseX and alignToTangent, are refused as unknown arguments; only the
    // snake_case names are accepted.
    const Case cases[] = {
        {"array", R"({"shapes": ["A"], "count": -1, "dx": 1})",
         "arguments.count is out of range. Expected at least 0 and at most 10000."},
        {"array", R"({"shapes": ["A"], "count": 10001, "dx": 1})",
         "arguments.count is out of range. Expected at least 0 and at most 10000."},
        {"array", R"({"shapes": ["A"], "count": 2.5, "dx": 1})", "arguments.count has wrong type. Expected integer."},
        {"array", R"({"shapes": ["A"], "count": 2, "baseX": 1})", "Unexpected argument: baseX"},
        {"circular_array", R"({"shapes": ["A"], "count": "many"})",
         "arguments.count has wrong type. Expected integer."},
        {"circular_array", R"({"shapes": ["A"], "count": 2, "dir_z": "up"})",
         "arguments.dir_z has wrong type. Expected number."},
        {"curve_driven_array", R"({"shapes": ["A"], "curve": "C", "count": 2, "alignToTangent": false})",
         "Unexpected argument: alignToTangent"},
        {"curve_driven_array", R"({"shapes": ["A"], "curve": "C", "count": 2, "align_to_tangent": "maybe"})",
         "arguments.align_to_tangent has wrong type. Expected boolean."},
        {"curve_driven_array", R"({"shapes": ["A"], "curve": ["C"], "count": 2})",
         "arguments.curve has wrong type. Expected string."},
        {"fill_pattern", R"({"shapes": ["A"], "face": "F", "pattern_type": 0.5})",
         "arguments.pattern_type has wrong type. Expected integer."},
        {"fill_pattern", R"({"shapes": ["A"], "face": "F", "spacing_y": [20]})",
         "arguments.spacing_y has wrong type. Expected number."},
    };
    // C and F are never created in this test; the argument check refuses before any shape lookup,
    // so each message names only the argument fault.
    for (const Case& c : cases)
        ExpectRefused(service, QStringLiteral("geometry.transform.") + c.action, c.args, c.message);
}

TEST_F(AutomationTransformPatternsTest, AssistantArgumentSetsPass)
{
    // count 6.0 passes as an integer because its value is whole, and 10000 is accepted as the
    // inclusive upper bound.
    const char* const sets[][2] = {
        {"array", R"({"shapes": ["A"], "count": 3, "dx": 10, "dy": 0, "dz": 0})"},
        {"array", R"({"shapes": ["A"], "count": 10000, "dx": 1, "dy": 1, "dz": 1})"},
        {"circular_array", R"({"shapes": ["A"], "count": 6.0, "dir_x": 0, "dir_y": 0, "dir_z": 1, "angle_deg": 60,
                               "base_x": 0, "base_y": 0, "base_z": 0})"},
        {"curve_driven_array", R"({"shapes": ["A"], "curve": "C", "count": 4, "align_to_tangent": false})"},
        {"fill_pattern", R"({"shapes": ["A"], "face": "F", "spacing_x": 5, "spacing_y": 7.5, "pattern_type": 1})"},
    };
    for (const auto& set : sets)
        ExpectArgumentsPass(QStringLiteral("geometry.transform.") + set[0], set[1]);
}

} // namespace test_transform_patterns_cpp
