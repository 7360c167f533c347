// Move, copy, extrude, revolve, rotate, mirror and scale through the service, as an outside
// client sends them: the commands get the resolved targets (never the selection), the
// offsets' rule, the created names, undo through the service's own history, and the argument
// check in front of them.
#include "WholeShapeTestSupport.h"

#include "OvraTestSupport.h"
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

namespace test_transform_rigid_cpp {

using namespace automation_test;
using namespace whole_shape_test;

namespace {

// Fixture whose only addition to WholeShapeTest is a profile helper; the tests call the service,
// Call and the state helpers directly, through the base and the using directives above.
class AutomationTransformRigidTest : public WholeShapeTest
{
protected:
    // A square face in the plane z = 0 with its corner at (x, 0).
    static void addProfile(const QString& name, double x)
    {
        // With gp_Pln() the u range runs along X and the v range along Y, so addProfile("P", 10.0)
        // spans x 10..14 and y 0..4; the extrude and revolve checks below rely on those bounds.
        scripting_test::AddNamedShape(name, BRepBuilderAPI_MakeFace(gp_Pln(), x, x + 4.0, 0.0, 4.0).Shape());
    }
};

} // namespace

TEST_F(AutomationTransformRigidTest, MoveTranslatesAndUndoesThroughTheService)
{
    scripting_test::AddNamedBox("A");
    // dz arrives as the string "1.5" and is still accepted and reported as the number 1.5, while
    // dy, left out, is reported as 0.
    const QJsonObject result = Call(service, "geometry.transform.move", R"({"shapes": ["A"], "dx": 5, "dz": "1.5"})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Move transform completed.");
    const QJsonObject data = DataOf(result);
    EXPECT_EQ(Strings(data.value("shape_names")), QStringList{"A"});
    EXPECT_EQ(data.value("dx").toDouble(), 5.0);
    EXPECT_EQ(data.value("dy").toDouble(), 0.0);
    EXPECT_EQ(data.value("dz").toDouble(), 1.5);
    EXPECT_EQ(RequestedNames(result), QStringList{"A"});
    EXPECT_EQ(ResultNames(result), QStringList{"A"});
    // The named box starts at the origin, so a dx of 5 moves its minimum x from 0 to 5; the undo
    // and redo below are checked against these two values.
    EXPECT_NEAR(MinX("A"), 5.0, 1e-6);

    // Undo and redo go through the service's own edit methods, not the command stack directly, and
    // each one has to flip MinX between 0 and 5 again.
    EXPECT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_NEAR(MinX("A"), 0.0, 1e-6);
    EXPECT_TRUE(Call(service, "edit.redo").value("ok").toBool());
    EXPECT_NEAR(MinX("A"), 5.0, 1e-6);
}

TEST_F(AutomationTransformRigidTest, MoveNeedsANonZeroOffset)
{
    scripting_test::AddNamedBox("A");
    const QString refusal = "Move transform requires at least one non-zero translation delta. Use dx, dy, and dz "
                            "offsets, not absolute target coordinates.";
    // Each row pairs raw JSON arguments with whether the move should run; only refused rows get
    // the message, requested-name and state checks.
    struct Case
    {
        QString args;
        bool moves;
    };
    // Offsets of magnitude 1e-7 count as zero while 2e-7 moves, so the cutoff lies between the
    // two; the string "0.0000001" counts as its number, and a missing offset counts as zero.
    const Case cases[] = {
        {R"({"shapes": ["A"]})", false},
        {R"({"shapes": ["A"], "dx": 0, "dy": 0, "dz": 0})", false},
        {R"({"shapes": ["A"], "dx": 1e-7, "dy": -1e-7, "dz": "0.0000001"})", false},
        {R"({"shapes": ["A"], "dx": 2e-7})", true},
        {R"({"shapes": ["A"], "dz": -3})", true},
    };
    for (const Case& c : cases) {
        // The state is captured again for each row, because an earlier row that moves has already
        // changed the box.
        const DocumentState before = CaptureState(service);
        const QJsonObject result = Call(service, "geometry.transform.move", c.args);
        EXPECT_EQ(result.value("ok").toBool(), c.moves) << c.args.toStdString();
        if (c.moves)
            continue;
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT");
        EXPECT_EQ(result.value("message").toString(), refusal);
        // A refused move still reports which shape was asked for, even though nothing ran.
        EXPECT_EQ(RequestedNames(result), QStringList{"A"});
        // The full document state has to match, not only the shapes, so a refusal also leaves
        // things like history untouched.
        EXPECT_EQ(CaptureState(service), before) << c.args.toStdString();
    }
}

TEST_F(AutomationTransformRigidTest, AShapeGivenByReferenceMovesWhileAnotherIsSelected)
{
    scripting_test::AddNamedBox("A");
    const TopoDS_Shape b = scripting_test::AddNamedBox("B", 10.0, 50.0);
    // B is selected on purpose: if the selection were used in place of the reference, B would move
    // and its box check below would fail.
    scripting_test::Select({b});
    // The reference is padded with spaces to show that it is trimmed before it is resolved.
    const QJsonObject result = Call(
        service, "geometry.transform.move", QStringLiteral(R"({"shape_ref": " %1 ", "dy": 7})").arg(RefOf("A")));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(Strings(DataOf(result).value("shape_names")), QStringList{"A"});
    // A spans 0..10 on each axis, so dy 7 gives y 7..17, while B stays at x 50..60.
    EXPECT_EQ(BoxText("A"), "0 7 0 10 17 10");
    EXPECT_EQ(BoxText("B"), "50 0 0 60 10 10");
}

// References that match nothing pass the frame's check but leave no target: the selection
// must never stand in for them, whatever the action.
TEST_F(AutomationTransformRigidTest, NoTargetAfterResolutionRunsNothing)
{
    const TopoDS_Shape b = scripting_test::AddNamedBox("B");
    addProfile("P", 20.0);
    // Both a box and a profile are selected, so any action that fell back to the selection would
    // find a fitting target, whether it needs a solid or a face.
    scripting_test::Select({b, ShapeLabelMgr::GetInstance()->GetShapeByName("P")});
    // Each row gives arguments that the action would otherwise accept, so the only reason left for
    // the refusal is the empty target list.
    const char* const actions[][2] = {
        {"move", R"("dx": 1)"},
        {"copy", R"("dx": 1)"},
        {"extrude", R"("length": 5, "dir_z": 1)"},
        {"revolve", R"("dir_y": 1, "angle_deg": 90)"},
        {"rotate", R"("axis_z": 1, "angle_deg": 90)"},
        {"mirror", R"("dir_x": 1)"},
        {"scale", R"("factor": 2)"},
    };
    for (const auto& action : actions) {
        // There are two kinds of unmatched reference: a well-formed single reference to no label,
        // and a list holding a short reference and a blank string.
        for (const QString& targets : {QStringLiteral(R"("shape_ref": "0:1:1:999")"),
                                       QStringLiteral(R"("shape_refs": ["0:9", " "])")}) {
            const DocumentState before = CaptureState(service);
            const QString args = QStringLiteral("{%1, %2}").arg(targets, QString::fromLatin1(action[1]));
            const QJsonObject result = Call(service, QStringLiteral("geometry.transform.") + action[0], args);
            EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << action[0] << args.toStdString();
            EXPECT_EQ(result.value("message").toString(), "Transform action requires at least one shape.");
            // The refusal comes before any resolution status is attached to the data.
            EXPECT_FALSE(DataOf(result).contains("status"));
            // On failure the current state is printed, to show what the action changed.
            EXPECT_EQ(CaptureState(service), before) << action[0] << " " << Describe(CaptureState(service));
        }
    }
}

TEST_F(AutomationTransformRigidTest, CopyWithoutOffsetsReportsTheCopies)
{
    scripting_test::AddNamedBox("A");
    // Unlike move, copy runs with no offsets at all: it makes a copy in place.
    const QJsonObject result = Call(service, "geometry.transform.copy", R"({"shapes": ["A"]})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Copy transform completed.");
    const QJsonObject data = DataOf(result);
    EXPECT_EQ(Strings(data.value("source_shape_names")), QStringList{"A"});
    const QStringList created = Strings(data.value("created_shape_names"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_NE(created.first(), "A");
    // With zero offsets the copy has the same bounding box as its source but a new name.
    EXPECT_EQ(BoxText(created.first()), BoxText("A"));
    EXPECT_EQ(ResultNames(result), created);
    // Copy answers through created_shape_names only, not through shape_name.
    EXPECT_FALSE(data.contains("shape_name"));
    // The default of -1 makes this fail when a key is missing, so all three zero offsets have to
    // be reported.
    for (const char* key : {"dx", "dy", "dz"})
        EXPECT_EQ(data.value(key).toDouble(-1.0), 0.0) << key;
}

TEST_F(AutomationTransformRigidTest, ExtrudeReportsWhatItCreated)
{
    addProfile("P", 0.0);
    addProfile("Q", 10.0);

    // No direction: a zero vector reaches the command, which refuses it.
    const DocumentState before = CaptureState(service);
    // Without dir_* keys the argument check passes, and the command itself fails on the zero
    // direction, which gives SCRIPT_EXECUTION_FAILED rather than INVALID_ARGUMENT.
    QJsonObject result = Call(service, "geometry.transform.extrude", R"({"shapes": ["P"], "length": 5})");
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(result.value("message").toString(), "Extrude transform failed.");
    // On failure the result names fall back to the requested profile.
    EXPECT_EQ(ResultNames(result), QStringList{"P"});
    // Only the shape list is compared here, not the whole captured state.
    EXPECT_EQ(CaptureState(service).shapes, before.shapes);

    result = Call(service, "geometry.transform.extrude", R"({"shapes": ["P"], "length": 5, "dir_z": 1})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    QJsonObject data = DataOf(result);
    const QStringList one = Strings(data.value("created_shape_names"));
    ASSERT_EQ(one.size(), 1);
    // A single created shape is also reported as shape_name; with two sources, below, that key is
    // left out.
    EXPECT_EQ(data.value("shape_name").toString(), one.first());
    EXPECT_EQ(data.value("length").toDouble(), 5.0);
    EXPECT_EQ(data.value("dir_z").toDouble(), 1.0);
    // The profile spans 0..4 on x and y, so extruding it 5 along +z gives the box 0 0 0 4 4 5.
    EXPECT_EQ(BoxText(one.first()), "0 0 0 4 4 5");

    result = Call(service, "geometry.transform.extrude", R"({"shapes": ["P", "Q"], "length": 2, "dir_z": 1})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    data = DataOf(result);
    EXPECT_EQ(Strings(data.value("source_shape_names")), (QStringList{"P", "Q"}));
    EXPECT_EQ(Strings(data.value("created_shape_names")).size(), 2);
    EXPECT_FALSE(data.contains("shape_name"));
    EXPECT_EQ(result.value("message").toString(), "Extrude transform completed.");
}

TEST_F(AutomationTransformRigidTest, RevolveTurnsByTheGivenAngleOnly)
{
    addProfile("P", 10.0);
    const QJsonObject result = Call(service, "geometry.transform.revolve",
                                    R"({"shapes": ["P"], "dir_y": 1, "angle_deg": 90})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Revolve transform completed.");
    const QJsonObject data = DataOf(result);
    const QStringList created = Strings(data.value("created_shape_names"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(data.value("shape_name").toString(), created.first());
    EXPECT_EQ(data.value("angle_deg").toDouble(), 90.0);
    // base_x is not given, yet it is reported with its default of 0; the -1 default catches a
    // missing key.
    EXPECT_EQ(data.value("base_x").toDouble(-1.0), 0.0);
    // A quarter turn about +Y through the origin takes x in [10, 14] to z in [-14, -10] and no
    // further: the solid stays in x >= 0.
    EXPECT_GE(MinX(created.first()), -1e-6);
}

TEST_F(AutomationTransformRigidTest, RotateScaleAndMirrorThroughTheMethods)
{
    scripting_test::AddNamedBox("A");
    scripting_test::AddNamedBox("B", 10.0, 30.0);

    QJsonObject result = Call(service, "geometry.transform.rotate",
                              R"({"shapes": ["A"], "axis_z": 1, "angle_deg": 90, "name": " "})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Rotate transform completed.");
    // The turned shape keeps its name, which the method answers.
    EXPECT_EQ(DataOf(result).value("shape_name").toString(), "A");
    EXPECT_EQ(ResultNames(result), QStringList{"A"});
    EXPECT_FALSE(DataOf(result).contains("warnings"));
    // A quarter turn about +Z through the origin sends (x, y) to (-y, x), which takes x 0..10, y
    // 0..10 to x -10..0, y 0..10.
    EXPECT_EQ(BoxText("A"), "-10 0 0 0 10 10");

    // Without a factor 0 reaches the method, which refuses it.
    result = Call(service, "geometry.transform.scale", R"({"shapes": ["B"]})");
    // This failure comes from the method, not from the argument check.
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(result.value("message").toString(), "Scale transform failed.");
    result = Call(service, "geometry.transform.scale", R"({"shapes": ["B"], "factor": 2, "base_x": 30})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Scale transform completed.");
    // B starts at x 30..40 and y, z 0..10; scaling it by 2 about (30, 0, 0) gives x 30..50 and y,
    // z 0..20.
    EXPECT_EQ(BoxText("B"), "30 0 0 50 20 20");

    result = Call(service, "geometry.transform.mirror", R"({"shapes": ["B"], "dir_x": 1, "base_x": -5})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Mirror transform completed.");
    const QStringList mirrored = Strings(DataOf(result).value("shape_names"));
    ASSERT_EQ(mirrored.size(), 1);
    EXPECT_EQ(ResultNames(result), mirrored);
    EXPECT_EQ(RequestedNames(result), QStringList{"B"});
    // A mirror in the plane x = -5 maps x to -10 - x, so x 30..50 becomes -60..-40; the answer is
    // read from shape_names instead of being assumed to be B.
    EXPECT_EQ(BoxText(mirrored.first()), "-60 0 0 -40 20 20");

    // A zero normal is the method's to refuse.
    result = Call(service, "geometry.transform.mirror", R"({"shapes": ["B"]})");
    EXPECT_EQ(result.value("message").toString(), "Mirror transform failed.");
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
}

// A shape without a usable name makes the methods answer their success word or the requested
// name, neither of which is a document shape: the targets then stand for the result.
TEST_F(AutomationTransformRigidTest, RotateAndScaleOfAnUnnamedShapeWarn)
{
    scripting_test::AddNamedBox("Default_Name");
    // A box named Default_Name counts as having no usable name, so the methods answer a fixed word
    // or the requested name instead.
    const QString ref = RefOf("Default_Name");
    struct Case
    {
        const char* action;
        QString args;
        QString shapeName;
    };
    const Case cases[] = {
        {"rotate", QStringLiteral(R"({"shape_ref": "%1", "axis_z": 1, "angle_deg": 90})").arg(ref), "Rotate_Success"},
        {"scale", QStringLiteral(R"({"shape_ref": "%1", "factor": 2, "name": "S"})").arg(ref), "S"},
        {"scale", QStringLiteral(R"({"shapes": ["Default_Name"], "factor": 0.5})"), "Scale_Success"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, QStringLiteral("geometry.transform.") + c.action, c.args);
        ASSERT_TRUE(result.value("ok").toBool()) << c.args.toStdString();
        const QJsonObject data = DataOf(result);
        EXPECT_EQ(data.value("shape_name").toString(), c.shapeName) << c.args.toStdString();
        EXPECT_EQ(data.value("warnings").toObject().value("shape_name").toString(),
                  "Result name is not a document shape.");
        // Because the answered name is not a document shape, the resolved target stands for the
        // result.
        EXPECT_EQ(ResultNames(result), QStringList{"Default_Name"}) << c.args.toStdString();
        // The target was found, so the status reports no missing shapes even though the result
        // name is unknown.
        EXPECT_EQ(data.value("status").toObject().value("missing_shape_count").toInt(-1), 0);
    }
    // All three cases act on the same box: the rotation takes it to x -10..0, the scales by 2 and
    // then 0.5 about the origin cancel out, and the final box is -10 0 0 0 10 10.
    EXPECT_EQ(BoxText("Default_Name"), "-10 0 0 0 10 10");
}

// Refused requests change nothing: unexpected keys (the commands' own camel-case keys, target
// keys written otherwise, absolute coordinates), and each kind a key must have.
TEST_F(AutomationTransformRigidTest, ArgumentCheckRefusesBeforeAnythingRuns)
{
    scripting_test::AddNamedBox("A");
    addProfile("P", 20.0);
    struct Case
    {
        const char* action;
        QString args;
        QString message;
    };
    const Case cases[] = {
        {"move", R"({"shapes": ["A"], "x": 10})", "Unexpected argument: x"},
        {"move", R"({"shapes": ["A"], "dx": "east"})", "arguments.dx has wrong type. Expected number."},
        {"move", R"({"shapes": "A", "dx": 1})", "arguments.shapes has wrong type. Expected array of string."},
        {"move", R"({"shapes": ["A"], "shape_ref": 5, "dx": 1, "dy": null})",
         "arguments.dy has wrong type. Expected number."},
        {"copy", R"({"shapes": ["A"], "dX": 1})", "Unexpected argument: dX"},
        {"extrude", R"({"shapes": ["P"], "length": 5, "dirZ": 1})", "Unexpected argument: dirZ"},
        {"extrude", R"({"shapes": ["P"], "length": [5]})", "arguments.length has wrong type. Expected number."},
        {"revolve", R"({"shapes": ["P"], "angleDeg": 90})", "Unexpected argument: angleDeg"},
        {"revolve", R"({"shapes": ["P"], "angle_deg": true})", "arguments.angle_deg has wrong type. Expected number."},
        {"rotate", R"({"shapes": ["A"], "axis_z": 1, "name": ["R"]})",
         "arguments.name has wrong type. Expected string."},
        {"mirror", R"({"shapes": ["A"], "dir_x": 1, "name": "M"})", "Unexpected argument: name"},
        {"scale", R"({"shape_refs": [1, {}], "factor": 2})",
         "arguments.shape_refs[1] has wrong type. Expected string."},
        {"scale", R"({"shapes": ["A"], "factor": {"value": 2}})", "arguments.factor has wrong type. Expected number."},
    };
    // Each row must be refused with exactly the message given.
    for (const Case& c : cases)
        ExpectRefused(service, QStringLiteral("geometry.transform.") + c.action, c.args, c.message);
}

// Every argument set the assistant may send for these tools (all optional keys given) fits
// the key rows.
TEST_F(AutomationTransformRigidTest, AssistantArgumentSetsPass)
{
    // No shapes are added in this test, so passing depends only on the argument check and not on
    // whether A, B or P exist.
    const char* const sets[][2] = {
        {"move", R"({"shapes": ["A"], "dx": 1, "dy": 2.5, "dz": -3})"},
        {"copy", R"({"shapes": ["A", "B"], "dx": 0, "dy": 0, "dz": 0})"},
        {"extrude", R"({"shapes": ["P"], "length": 5, "dir_x": 0, "dir_y": 0, "dir_z": 1})"},
        {"revolve", R"({"shapes": ["P"], "dir_x": 0, "dir_y": 1, "dir_z": 0, "angle_deg": 360,
                        "base_x": 1, "base_y": 2, "base_z": 3})"},
        {"rotate", R"({"shapes": ["A"], "angle_deg": 45, "axis_x": 0, "axis_y": 0, "axis_z": 1, "name": "R",
                       "base_x": 0, "base_y": 0, "base_z": 0})"},
        {"mirror", R"({"shapes": ["A"], "dir_x": 1, "dir_y": 0, "dir_z": 0, "base_x": 0, "base_y": 0, "base_z": 0})"},
        {"scale", R"({"shapes": ["A"], "factor": 0.5, "name": "S", "base_x": 0, "base_y": 0, "base_z": 0})"},
    };
    // Each set is checked against the action's key rows alone; nothing is run.
    for (const auto& set : sets)
        ExpectArgumentsPass(QStringLiteral("geometry.transform.") + set[0], set[1]);
}

} // namespace test_transform_rigid_cpp
