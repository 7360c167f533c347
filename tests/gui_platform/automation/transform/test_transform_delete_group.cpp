// Delete, rename and make-group through the service: delete takes its shapes from all four
// target keys, runs on the process-wide command manager (whose undo restores the shapes) and
// verifies by reference; rename goes straight to the label; make-group never takes the
// selection and never replaces a group.
#include "WholeShapeTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "OvraGroupDataMgr.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "automation/AutomationTestSupport.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace test_transform_delete_group_cpp {

using namespace automation_test;
using namespace whole_shape_test;

namespace {

class AutomationTransformDeleteGroupTest : public WholeShapeTest
{
protected:
    static bool exists(const QString& name)
    {
        return !ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString()).IsNull();
    }

    // Hides the shape and records a feature that consumed it.
    static void consume(const TopoDS_Shape& input, const TopoDS_Shape& result)
    {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        labels->SetShapeVisibilty(input, false);
        FeatureHistoryManager::GetInstance().AddFeature("Fuse", "U", labels->GetShapeLabel(result),
                                                        {labels->GetShapeLabel(input)});
    }
};

} // namespace

TEST_F(AutomationTransformDeleteGroupTest, DeleteTakesEachShapeOnceAndUndoesThroughTheCommandManager)
{
    scripting_test::AddNamedBox("A");
    scripting_test::AddNamedBox("B", 10.0, 20.0);
    scripting_test::AddNamedBox("C", 10.0, 40.0);
    const QString refA = RefOf("A");
    const QString refB = RefOf("B");
    const std::size_t undoBefore = OvraCommandManager::GetInstance()->GetUndoStack().size();

    const QJsonObject result =
        Call(service, "geometry.transform.delete",
             QStringLiteral(R"({"shape_refs": ["%1", " %2 ", "%1"], "shapes": ["B"], "shape": "A"})").arg(refA, refB));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Delete transform completed.");
    const QJsonObject data = DataOf(result);
    EXPECT_EQ(Strings(data.value("source_shape_names")), (QStringList{"A", "B"}));
    EXPECT_EQ(Strings(data.value("source_shape_refs")), (QStringList{refA, refB}));
    EXPECT_EQ(Strings(data.value("deleted_shape_names")), (QStringList{"A", "B"}));
    EXPECT_EQ(Strings(data.value("deleted_shape_refs")), (QStringList{refA, refB}));
    EXPECT_EQ(ResultNames(result), (QStringList{"A", "B"}));
    QStringList missing = Strings(data.value("status").toObject().value("missing_shape_names"));
    missing.sort();
    EXPECT_EQ(missing, (QStringList{"A", "B"}));
    EXPECT_FALSE(exists("A"));
    EXPECT_FALSE(exists("B"));
    EXPECT_TRUE(exists("C"));

    // One command on the process-wide stack, none on the service's own history.
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), undoBefore + 1);
    EXPECT_EQ(Call(service, "edit.undo").value("ok").toBool(), false);
    EXPECT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_TRUE(exists("A"));
    EXPECT_TRUE(exists("B"));
    EXPECT_EQ(BoxText("B"), "20 0 0 30 10 10");
}

TEST_F(AutomationTransformDeleteGroupTest, DeleteRefusalsChangeNothing)
{
    const TopoDS_Shape a = scripting_test::AddNamedBox("A");
    const TopoDS_Shape input = scripting_test::AddNamedBox("I", 5.0);
    const TopoDS_Shape u = scripting_test::AddNamedBox("U", 10.0, 30.0);
    consume(input, u);
    const QString refI = RefOf("I");
    struct Case
    {
        QString args;
        QString message;
        QStringList resultNames;
    };
    const QString byName = "Delete transform requires exact top-level shape names or shape_refs.";
    const QString nothing = "Delete transform requires an existing top-level shape or shape_ref.";
    const Case cases[] = {
        {R"({"shape_ref": "0:1:1:777"})", nothing, {}},
        {R"({"shapes": ["A", "C"]})", byName, {"A"}},
        {R"({"shapes": [" C", "A"]})", byName, {"C", "A"}},
        {R"({"shape": "a"})", byName, {"a"}},
        // A consumed feature input is no top-level shape: by name it is not found, by
        // reference it is skipped.
        {R"({"shapes": ["I"]})", byName, {"I"}},
        {QStringLiteral(R"({"shape_refs": ["%1"]})").arg(refI), nothing, {}},
    };
    for (const Case& c : cases) {
        const DocumentState before = CaptureState(service);
        const QJsonObject result = Call(service, "geometry.transform.delete", c.args);
        EXPECT_EQ(result.value("code").toString(), "SHAPE_NOT_FOUND") << c.args.toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args.toStdString();
        EXPECT_EQ(ResultNames(result), c.resultNames) << c.args.toStdString();
        EXPECT_EQ(CaptureState(service), before) << c.args.toStdString();
    }
    EXPECT_TRUE(exists("A"));
}

TEST_F(AutomationTransformDeleteGroupTest, DeleteOfAVisibleFeatureInputAndOfANameBorneTwice)
{
    const TopoDS_Shape input = scripting_test::AddNamedBox("V", 5.0);
    const TopoDS_Shape u = scripting_test::AddNamedBox("U", 10.0, 30.0);
    FeatureHistoryManager::GetInstance().AddFeature("Fuse", "U", ShapeLabelMgr::GetInstance()->GetShapeLabel(u),
                                                    {ShapeLabelMgr::GetInstance()->GetShapeLabel(input)});
    QJsonObject result = Call(service, "geometry.transform.delete", R"({"shapes": ["V"]})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_FALSE(exists("V"));

    // Two shapes named D: deleting the first by reference leaves the second, which bears the
    // same name but is no shape that was asked for.
    scripting_test::AddNamedBox("D");
    const QString first = RefOf("D");
    scripting_test::AddNamedBox("D", 10.0, 60.0);
    result = Call(service, "geometry.transform.delete", QStringLiteral(R"({"shape_ref": "%1"})").arg(first));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(Strings(DataOf(result).value("deleted_shape_names")), QStringList{"D"});
    EXPECT_EQ(BoxText("D"), "60 0 0 70 10 10");
}

TEST_F(AutomationTransformDeleteGroupTest, RenameTable)
{
    scripting_test::AddNamedBox("A");
    scripting_test::AddNamedBox("B", 10.0, 20.0);
    struct Case
    {
        QString args;
        QString code;
        QString message;
        QStringList resultNames;
    };
    const Case cases[] = {
        {R"({"shapes": ["A"], "new_name": "X"})", "INVALID_ARGUMENT", "Rename-shape transform requires shape.", {"A"}},
        {R"({"shape": "A"})", "INVALID_ARGUMENT", "Rename-shape transform requires new_name.", {"A"}},
        {R"({"shape": "A", "new_name": "  "})", "INVALID_ARGUMENT", "Rename-shape transform requires new_name.", {"A"}},
        {R"({"shape": "Q", "new_name": "X"})", "SCRIPT_EXECUTION_FAILED", "Rename-shape transform failed.",
         {"Q", "X"}},
    };
    for (const Case& c : cases) {
        const DocumentState before = CaptureState(service);
        const QJsonObject result = Call(service, "geometry.transform.rename_shape", c.args);
        EXPECT_EQ(result.value("code").toString(), c.code) << c.args.toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args.toStdString();
        EXPECT_EQ(ResultNames(result), c.resultNames) << c.args.toStdString();
        EXPECT_EQ(CaptureState(service), before) << c.args.toStdString();
    }

    // A name another shape has is taken all the same.
    const QJsonObject result = Call(service, "geometry.transform.rename_shape", R"({"shape": " A ", "new_name": " B"})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Rename-shape transform completed.");
    const QJsonObject data = DataOf(result);
    EXPECT_EQ(data.value("old_name").toString(), "A");
    EXPECT_EQ(data.value("new_name").toString(), "B");
    EXPECT_EQ(data.value("shape").toString(), "B");
    EXPECT_EQ(ResultNames(result), QStringList{"B"});
    EXPECT_FALSE(exists("A"));
    EXPECT_EQ(scripting_test::ShapeNames().count("B"), 2);
}

TEST_F(AutomationTransformDeleteGroupTest, MakeGroupTakesTheFirstUnusedNameAndNeverTheSelection)
{
    const TopoDS_Shape a = scripting_test::AddNamedBox("A");
    const TopoDS_Shape b = scripting_test::AddNamedBox("B", 10.0, 20.0);
    const TopoDS_Shape c = scripting_test::AddNamedBox("C", 10.0, 40.0);
    // A group already holding the name the command would give first keeps its members.
    OvraGroupDataMgr::GetInstance()->SetGroupData("Group_0", {c});

    QJsonObject result = Call(service, "geometry.transform.make_group", R"({"shapes": ["A", "B"]})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "MakeGroup transform completed.");
    QJsonObject data = DataOf(result);
    const QString group = data.value("group_name").toString();
    EXPECT_TRUE(group.startsWith("Group_"));
    EXPECT_NE(group, "Group_0");
    EXPECT_EQ(Strings(data.value("group_names")), QStringList{group});
    EXPECT_EQ(Strings(data.value("shape_names")), (QStringList{"A", "B"}));
    EXPECT_EQ(data.value("shape_count").toInt(), 2);
    EXPECT_FALSE(data.contains("status"));
    EXPECT_EQ(OvraGroupDataMgr::GetInstance()->GetGroupData("Group_0").size(), 1u);
    EXPECT_EQ(OvraGroupDataMgr::GetInstance()->GetGroupData(group.toStdString()).size(), 2u);

    // By reference with B selected: the group holds A alone.
    scripting_test::Select({b});
    result = Call(service, "geometry.transform.make_group", QStringLiteral(R"({"shape_ref": "%1"})").arg(RefOf("A")));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    data = DataOf(result);
    EXPECT_EQ(Strings(data.value("shape_names")), QStringList{"A"});
    const std::vector<TopoDS_Shape> members =
        OvraGroupDataMgr::GetInstance()->GetGroupData(data.value("group_name").toString().toStdString());
    ASSERT_EQ(members.size(), 1u);
    EXPECT_TRUE(members.front().IsSame(a));

    // A reference that matches nothing, and a name that finds nothing: no group either way.
    for (const QString& args : {QStringLiteral(R"({"shape_refs": ["0:1:1:555"]})"),
                                QStringLiteral(R"({"shapes": ["A", "nowhere"]})")}) {
        const DocumentState before = CaptureState(service);
        result = Call(service, "geometry.transform.make_group", args);
        EXPECT_FALSE(result.value("ok").toBool()) << args.toStdString();
        EXPECT_EQ(CaptureState(service), before) << args.toStdString();
        EXPECT_FALSE(DataOf(result).contains("status"));
    }
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(result.value("message").toString(), "MakeGroup transform failed.");
    result = Call(service, "geometry.transform.make_group", R"({"shape_refs": ["0:1:1:555"]})");
    EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT");
    EXPECT_EQ(result.value("message").toString(), "Transform action requires at least one shape.");
}

TEST_F(AutomationTransformDeleteGroupTest, ArgumentCheckAndAssistantSets)
{
    scripting_test::AddNamedBox("A");
    struct Case
    {
        const char* action;
        QString args;
        QString message;
    };
    const Case cases[] = {
        {"delete", R"({"shapes": ["A"], "force": true})", "Unexpected argument: force"},
        {"delete", R"({"shape_refs": "0:1:1:1"})", "arguments.shape_refs has wrong type. Expected array of string."},
        {"delete", R"({"shape": {"name": "A"}})", "arguments.shape has wrong type. Expected string."},
        {"rename_shape", R"({"shape": "A", "new_name": ["B"]})",
         "arguments.new_name has wrong type. Expected string."},
        {"rename_shape", R"({"shape": "A", "newName": "B"})", "Unexpected argument: newName"},
        {"make_group", R"({"shapes": ["A"], "name": "G"})", "Unexpected argument: name"},
        {"make_group", R"({"shapes": [["A"]]})", "arguments.shapes[0] has wrong type. Expected string."},
    };
    for (const Case& c : cases)
        ExpectRefused(service, QStringLiteral("geometry.transform.") + c.action, c.args, c.message);

    const char* const sets[][2] = {
        {"delete", R"({"shapes": ["A"], "shape_refs": ["0:1:1:1"]})"},
        {"delete", R"({"shape_refs": ["0:1:1:1", "0:1:1:2"]})"},
        {"rename_shape", R"({"shape": "A", "new_name": "B"})"},
        {"make_group", R"({"shapes": ["A", "B"]})"},
    };
    for (const auto& set : sets)
        ExpectArgumentsPass(QStringLiteral("geometry.transform.") + set[0], set[1]);
}

} // namespace test_transform_delete_group_cpp
