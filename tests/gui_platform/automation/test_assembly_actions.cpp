// The assembly actions through the service: the frame that selects the named shapes for the
// action and gives the caller's selection back on every way out (a failed resolve included),
// the common tail of a success, the rows' own checks, the constraint store, its files and the
// project sidecar, the tree actions without a tree panel, and the argument check in front.
#include "AutomationTestSupport.h"

#include "AssemblyMvpStore.h"
#include "OvraTestSupport.h"
#include "ProjectState.h"
#include "PythonCommandManager.h"
#include "TirvelAssemblyParameters.h"
#include "TirvelAutomationService.h"
#include "TirvelChatToolCatalog.h"
#include "scripting/ScriptingTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace test_assembly_actions_cpp {

using namespace automation_test;

namespace {

// Fixture shared by every test here. Each test gets a fresh service with scripting started, three
// named boxes A, B and C, and an empty constraint store. Tests drive actions through the service
// and read the results back through the scripting object directly.
class AutomationAssemblyTest : public ::testing::Test
{
protected:
    // Scripting must be running before boxes can be added. The store is cleared last so that every
    // count and row index in the tests starts from zero. For example, the 5 in the selection test
    // is only reached from an empty store.
    void SetUp() override
    {
        scripting_test::StartScripting();
        scripting_test::AddNamedBox("A");
        scripting_test::AddNamedBox("B", 10.0, 20.0, 0.0, 0.0);
        scripting_test::AddNamedBox("C", 10.0, 40.0, 0.0, 0.0);
        cad.assemblyClearConstraints();
    }

    // Builds an absolute path inside the current test's case folder. The name may contain a
    // subfolder, as in "missing/none.json", which is never created.
    static QString inCase(const QString& name)
    {
        return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
    }
    // Returns the store's ids in store order, so index 0 is the oldest row. An entry without an
    // "id" key gives an empty string.
    QStringList constraintIds() const
    {
        QStringList ids;
        for (const QVariant& entry : cad.getAssemblyConstraints())
            ids.append(entry.toMap().value("id").toString());
        return ids;
    }
    // Builds {"shapes": <shapes>} with `more` pasted in raw after the array, so `more` must start
    // with a comma. For example, add(a, R"(["A", "B"])", R"(, "distance": -1)") sends {"shapes":
    // ["A", "B"], "distance": -1}. With no `more`, only shapes is sent.
    QJsonObject add(const char* action, const QString& shapes, const QString& more = QString())
    {
        return Call(service, action, QStringLiteral(R"({"shapes": %1%2})").arg(shapes, more));
    }

    // Must stay declared before cad, because members are initialised in declaration order and cad
    // is bound from it.
    TirvelAutomationService service;
    // The scripting object behind the service. Tests use it to set or read the selection and to
    // inspect or change the constraint store without going through the service.
    PythonCommandManager& cad = *ScriptingObjectOf(service);
};

} // namespace

// The action selects its targets and runs, then the caller's selection C is restored. This holds
// on success, on a failed row, and when the previous selection was empty.
TEST_F(AutomationAssemblyTest, TargetsAreSelectedForTheActionAndTheSelectionComesBack)
{
    ASSERT_TRUE(cad.selectShapeNames({"C"}, true));
    // Targets are trimmed and empty names dropped: [" A ", ""] resolves to just A. That is why
    // shape_names reads ["A"] below.
    const QJsonObject fixed = add("assembly_mvp.add_fix", R"([" A ", ""])");
    ASSERT_EQ(fixed.value("code").toString(), "OK") << fixed.value("message").toString().toStdString();
    EXPECT_EQ(fixed.value("message").toString(), "Assembly MVP action completed.");
    EXPECT_EQ(fixed.value("state").toString(), "succeeded");
    // The tail: the count, the whole list, and the targets as read.
    const QJsonObject data = fixed.value("data").toObject();
    EXPECT_EQ(data.value("constraint_count").toInt(), 1);
    EXPECT_EQ(data.value("shape_names").toArray(), QJsonArray{"A"});
    const QJsonArray constraints = data.value("constraints").toArray();
    ASSERT_EQ(constraints.size(), 1);
    EXPECT_EQ(constraints[0].toObject().value("type").toString(), "Fix");
    EXPECT_EQ(constraints[0].toObject().value("shapeA").toString(), "A");
    // A was selected for the action, yet C is back afterwards.
    EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"C"});

    // Without targets the action works on the caller's selection, and keeps it.
    EXPECT_TRUE(Call(service, "assembly_mvp.add_fix").value("ok").toBool());
    // One Fix on A plus this one on the selected C.
    EXPECT_EQ(cad.assemblyConstraintCount(), 2);
    // This call adds a third Fix. With no "shapes" argument, the reply carries no shape_names.
    EXPECT_FALSE(Call(service, "assembly_mvp.add_fix").value("data").toObject().contains("shape_names"));
    EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"C"});

    // A failing row restores it too, and drops the row's data.
    const QJsonObject twoFixes = add("assembly_mvp.add_fix", R"(["A", "B"])");
    // A single-shape Fix with two targets gets past the argument check and fails inside the call.
    // It is reported with the generic failure code and message, and nothing is added.
    EXPECT_EQ(twoFixes.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(twoFixes.value("message").toString(), "Assembly MVP action failed.");
    EXPECT_FALSE(twoFixes.value("data").toObject().contains("constraints"));
    EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"C"});

    // An empty previous selection is cleared again.
    ASSERT_TRUE(cad.clearSelection());
    EXPECT_TRUE(add("assembly_mvp.add_fixes", R"(["A", "B"])").value("ok").toBool());
    // The empty selection before the action is restored as empty, not left holding A and B.
    EXPECT_TRUE(cad.getSelectedShapeNames().isEmpty());
    // Three successful add_fix calls, nothing from the failed one, and one Fix per target from
    // add_fixes: 3 + 2 = 5.
    EXPECT_EQ(cad.assemblyConstraintCount(), 5);
}

// Target resolution runs before the action name is looked up.
TEST_F(AutomationAssemblyTest, UnresolvedTargetsAndUnservedNamesKeepTheSelection)
{
    ASSERT_TRUE(cad.selectShapeNames({"A", "B"}, true));
    // Resolution happens before the name is looked up, so a missing target reports
    // INVALID_ARGUMENT even for an unknown name and for a tree action.
    for (const char* action : {"assembly_mvp.add_fix", "assembly_mvp.no_such_action", "assembly_tree.get_snapshot"}) {
        SCOPED_TRACE(action);
        const QJsonObject result = add(action, R"(["A", "Missing"])");
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT");
        EXPECT_EQ(result.value("message").toString(), "Failed to resolve one or more assembly target shapes.");
        EXPECT_EQ(cad.getSelectedShapeNames(), (QStringList{"A", "B"}));
    }
    // Every call stopped at resolution, so the store is still empty.
    EXPECT_EQ(cad.assemblyConstraintCount(), 0);

    // Names are matched exactly. A different letter case or a trailing space is not served once
    // the targets resolve.
    for (const char* action : {"assembly_mvp.no_such_action", "assembly_tree.Get_snapshot", "assembly_mvp.add_fix "}) {
        SCOPED_TRACE(action);
        const QJsonObject result = add(action, R"(["C"])");
        EXPECT_EQ(result.value("code").toString(), "NOT_IMPLEMENTED");
        EXPECT_EQ(result.value("message").toString(), "Assembly action is not implemented.");
        EXPECT_EQ(cad.getSelectedShapeNames(), (QStringList{"A", "B"}));
    }
}

// The two-shape constraint actions, the values they report, and the edits a stored row accepts.
TEST_F(AutomationAssemblyTest, PairConstraintsCarryTheirValues)
{
    // The numeric string "30" is accepted as a number and reported back as 30.0. A non-numeric
    // string is refused in the argument-check test below.
    const QJsonObject angle = add("assembly_mvp.add_angle", R"(["A", "B"])", R"(, "angle_deg": "30")");
    ASSERT_EQ(angle.value("code").toString(), "OK");
    EXPECT_EQ(angle.value("data").toObject().value("angle_deg").toDouble(), 30.0);
    const QJsonObject distance = add("assembly_mvp.add_distance", R"(["A", "C"])");
    ASSERT_EQ(distance.value("code").toString(), "OK");
    // The default of -1 makes a missing key fail this check. The reported 0.0 shows that an
    // omitted distance is sent as zero.
    EXPECT_EQ(distance.value("data").toObject().value("distance").toDouble(-1), 0.0);
    EXPECT_TRUE(add("assembly_mvp.add_parallel", R"(["B", "C"])").value("ok").toBool());
    EXPECT_TRUE(add("assembly_mvp.add_coincident", R"(["A", "B"])").value("ok").toBool());
    EXPECT_TRUE(add("assembly_mvp.add_concentric", R"(["A", "B"])").value("ok").toBool());
    // A negative distance and a single shape are the store's to refuse.
    EXPECT_EQ(add("assembly_mvp.add_distance", R"(["A", "B"])", R"(, "distance": -1)").value("code").toString(),
              "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(add("assembly_mvp.add_parallel", R"(["A"])").value("code").toString(), "SCRIPT_EXECUTION_FAILED");

    // Five rows: Angle, Distance, Parallel, Coincident, Concentric. The two refused adds left
    // nothing behind.
    const QVariantList constraints = cad.getAssemblyConstraints();
    ASSERT_EQ(constraints.size(), 5);
    const QVariantMap first = constraints[0].toMap();
    EXPECT_EQ(first.value("type").toString(), "Angle");
    EXPECT_EQ(first.value("value").toDouble(), 30.0);
    EXPECT_EQ(constraints[1].toMap().value("type").toString(), "Distance");
    EXPECT_EQ(constraints[1].toMap().value("value").toDouble(), 0.0);
    EXPECT_EQ(constraints[2].toMap().value("type").toString(), "Parallel");

    // Only a Concentric constraint has an axis to change.
    const QString distanceId = constraints[1].toMap().value("id").toString();
    // The Distance row is at index 1 because rows keep insertion order.
    const QJsonObject axis = Call(service, "assembly_mvp.update_constraint_axis",
                                  QStringLiteral(R"({"constraint_id": "%1", "axis_hint": 2})").arg(distanceId));
    // An axis change on a non-Concentric row gets past the argument check and fails in the call.
    EXPECT_EQ(axis.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(axis.value("message").toString(), "Assembly MVP action failed.");
    const QJsonObject value = Call(service, "assembly_mvp.update_constraint_value",
                                   QStringLiteral(R"({"constraint_id": " %1 ", "value": 12.5})").arg(distanceId));
    ASSERT_EQ(value.value("code").toString(), "OK");
    EXPECT_EQ(value.value("data").toObject().value("constraint_id").toString(), distanceId);
    EXPECT_EQ(value.value("data").toObject().value("value").toDouble(), 12.5);
    // The store row itself now holds the new value, not only the reply.
    EXPECT_EQ(cad.getAssemblyConstraints()[1].toMap().value("value").toDouble(), 12.5);
}

// Each required value is checked before any call or selection change. Blank and whitespace-only
// values count as missing.
TEST_F(AutomationAssemblyTest, RowChecksAnswerBeforeTheCallAndRestoreTheSelection)
{
    ASSERT_TRUE(add("assembly_mvp.add_fix", R"(["A"])").value("ok").toBool());
    // value(0) gives an empty string when the list is empty, which the assert below catches.
    const QString id = constraintIds().value(0);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(cad.selectShapeNames({"B"}, true));
    struct Case
    {
        const char* action;
        QString args;
        const char* message;
    };
    // Some cases also pass resolvable shapes. The check must still answer without touching the
    // selection. A list made only of blank ids counts as empty.
    const Case cases[] = {
        {"assembly_tree.create_from_selection", R"({"shapes": ["A"], "display_name": "  "})",
         "display_name is required."},
        {"assembly_tree.create_empty", "{}", "display_name is required."},
        {"assembly_tree.move_selection", R"({"shapes": ["C"]})", "target_assembly_id is required."},
        {"assembly_mvp.remove_constraint", R"({"shapes": ["A"]})", "Constraint id is required."},
        {"assembly_mvp.enable_constraint", R"({"constraint_id": " "})", "Constraint id is required."},
        {"assembly_mvp.disable_constraint", "{}", "Constraint id is required."},
        {"assembly_mvp.update_constraint_value", R"({"value": 3})", "Constraint id is required."},
        {"assembly_mvp.update_constraint_axis", R"({"axis_hint": 1})", "Constraint id is required."},
        {"assembly_mvp.get_constraint", "{}", "Constraint id is required."},
        {"assembly_mvp.remove_constraints", R"({"constraint_ids": ["", "  "]})",
         "At least one constraint id is required."},
        {"assembly_mvp.enable_constraints", "{}", "At least one constraint id is required."},
        {"assembly_mvp.disable_constraints", R"({"constraint_ids": []})", "At least one constraint id is required."},
        // Exact, case-sensitive comparison of the id.
        {"assembly_mvp.get_constraint", QStringLiteral(R"({"shapes": ["A"], "constraint_id": "%1"})").arg(id.toUpper()),
         "Constraint id was not found."},
        {"assembly_mvp.save_constraints", R"({"shapes": ["A"]})", "Constraint file path is required."},
        {"assembly_mvp.load_constraints", R"({"file_path": ""})", "Constraint file path is required."},
        {"assembly_mvp.set_remembered_constraint_file", "{}", "Constraint file path is required."},
    };
    // These answers carry no allowed_arguments data. That separates them from the type and key
    // check tested further down, whose answers do carry it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.args.toStdString());
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT");
        EXPECT_EQ(result.value("message").toString(), c.message);
        EXPECT_FALSE(result.value("data").toObject().contains("allowed_arguments"));
        EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"B"});
    }
    // No row was removed or changed, and the empty file path did not become the remembered one.
    EXPECT_EQ(constraintIds(), QStringList{id});
    EXPECT_TRUE(cad.assemblyRememberedConstraintFile().isEmpty());
}

// Store actions beyond adding: lookup, enabling, Fix anchors, removal with undo and redo, reports,
// auto-solve and clearing.
TEST_F(AutomationAssemblyTest, ConstraintStoreRowsAndTheirData)
{
    // add_fixes adds one row per shape in the given order, so ids[1] is B's row.
    ASSERT_TRUE(add("assembly_mvp.add_fixes", R"(["A", "B", "C"])").value("ok").toBool());
    const QStringList ids = constraintIds();
    ASSERT_EQ(ids.size(), 3);

    const QJsonObject found = Call(service, "assembly_mvp.get_constraint",
                                   QStringLiteral(R"({"constraint_id": " %1 "})").arg(ids[1]));
    ASSERT_EQ(found.value("code").toString(), "OK");
    QJsonObject data = found.value("data").toObject();
    EXPECT_EQ(data.value("constraint").toObject().value("shapeA").toString(), "B");
    EXPECT_EQ(data.value("constraint_id").toString(), ids[1]);
    // A lookup also returns the whole list and count, as the common success tail does.
    EXPECT_EQ(data.value("constraints").toArray().size(), 3);
    EXPECT_EQ(data.value("constraint_count").toInt(), 3);

    const QJsonObject disabled = Call(service, "assembly_mvp.disable_constraints",
                                      QStringLiteral(R"({"constraint_ids": ["%1", " ", "%2"]})").arg(ids[0], ids[2]));
    ASSERT_EQ(disabled.value("code").toString(), "OK");
    EXPECT_EQ(disabled.value("data").toObject().value("constraint_ids").toArray(), (QJsonArray{ids[0], ids[2]}));
    EXPECT_FALSE(disabled.value("data").toObject().value("enabled").toBool(true));
    // Index 2 is C's row, the second id disabled above.
    EXPECT_FALSE(cad.getAssemblyConstraints()[2].toMap().value("enabled").toBool());
    const QJsonObject enabled =
        Call(service, "assembly_mvp.enable_constraint", QStringLiteral(R"({"constraint_id": "%1"})").arg(ids[2]));
    EXPECT_TRUE(enabled.value("data").toObject().value("enabled").toBool());
    EXPECT_TRUE(cad.getAssemblyConstraints()[2].toMap().value("enabled").toBool());

    // Without ids every Fix anchor is refreshed and no ids are reported.
    const QJsonObject refreshed = Call(service, "assembly_mvp.refresh_fix_anchors");
    EXPECT_EQ(refreshed.value("code").toString(), "OK");
    EXPECT_FALSE(refreshed.value("data").toObject().contains("constraint_ids"));
    const QJsonObject refreshedOne = Call(service, "assembly_mvp.refresh_fix_anchors",
                                          QStringLiteral(R"({"constraint_ids": ["%1"]})").arg(ids[0]));
    // Given ids are echoed back. Without them, the key is left out.
    EXPECT_EQ(refreshedOne.value("data").toObject().value("constraint_ids").toArray(), QJsonArray{ids[0]});

    const QJsonObject removed =
        Call(service, "assembly_mvp.remove_constraint", QStringLiteral(R"({"constraint_id": "%1"})").arg(ids[0]));
    // Three rows minus the removed one.
    EXPECT_EQ(removed.value("data").toObject().value("constraint_count").toInt(), 2);
    // An id with no matching row passes the argument check and fails in the store. This differs
    // from get_constraint, which answers "Constraint id was not found." before the call.
    EXPECT_EQ(Call(service, "assembly_mvp.remove_constraint", R"({"constraint_id": "mvp_999"})").value("code").toString(),
              "SCRIPT_EXECUTION_FAILED");
    EXPECT_TRUE(Call(service, "assembly_mvp.undo_constraint_change").value("ok").toBool());
    // Undo brings the removed row back (3); redo removes it again (2).
    EXPECT_EQ(cad.assemblyConstraintCount(), 3);
    EXPECT_TRUE(Call(service, "assembly_mvp.redo_constraint_change").value("ok").toBool());
    EXPECT_EQ(cad.assemblyConstraintCount(), 2);

    const QJsonObject summary = Call(service, "assembly_mvp.summary");
    data = summary.value("data").toObject();
    // The service passes the store's own summary and validation text through unchanged, so both
    // are compared with the direct calls.
    EXPECT_EQ(data.value("summary").toString(), cad.assemblyConstraintSummary());
    EXPECT_EQ(data.value("constraints").toArray().size(), 2);
    EXPECT_EQ(Call(service, "assembly_mvp.list_constraints").value("data").toObject().value("constraints").toArray().size(),
              2);
    EXPECT_EQ(Call(service, "assembly_mvp.get_constraint_count").value("data").toObject().value("constraint_count").toInt(),
              2);
    EXPECT_EQ(Call(service, "assembly_mvp.validate").value("data").toObject().value("report").toString(),
              cad.assemblyValidateConstraints());
    EXPECT_TRUE(Call(service, "assembly_mvp.solve").value("ok").toBool());

    // Auto-solve reports what the store holds after the change; no "enabled" switches it off.
    EXPECT_TRUE(Call(service, "assembly_mvp.set_auto_solve", R"({"enabled": "TRUE"})")
                    .value("data").toObject().value("enabled").toBool());
    // With no "enabled" argument, auto-solve is turned off. The store itself reports false
    // afterwards.
    const QJsonObject off = Call(service, "assembly_mvp.set_auto_solve");
    EXPECT_EQ(off.value("code").toString(), "OK");
    EXPECT_FALSE(off.value("data").toObject().value("enabled").toBool(true));
    EXPECT_FALSE(cad.assemblyAutoSolveEnabled());
    EXPECT_FALSE(Call(service, "assembly_mvp.get_auto_solve").value("data").toObject().value("enabled").toBool(true));

    const QJsonObject cleared = Call(service, "assembly_mvp.clear_constraints");
    // The default of -1 makes a missing count fail this check.
    EXPECT_EQ(cleared.value("data").toObject().value("constraint_count").toInt(-1), 0);
    EXPECT_EQ(cleared.value("data").toObject().value("constraints").toArray().size(), 0);
}

// Saving and loading the store through files, and the remembered path that later quick loads and
// saves use.
TEST_F(AutomationAssemblyTest, ConstraintFilesAreRemembered)
{
    ASSERT_TRUE(add("assembly_mvp.add_parallel", R"(["A", "B"])").value("ok").toBool());
    const QString path = inCase("constraints.json");
    const QJsonObject saved =
        Call(service, "assembly_mvp.save_constraints", QStringLiteral(R"({"file_path": " %1 "})").arg(path));
    ASSERT_EQ(saved.value("code").toString(), "OK");
    EXPECT_EQ(saved.value("data").toObject().value("file_path").toString(), path);
    EXPECT_EQ(saved.value("data").toObject().value("remembered_file_path").toString(), path);
    EXPECT_TRUE(QFileInfo::exists(path));

    cad.assemblyClearConstraints();
    // The store was cleared directly. A quick load reads the remembered file back (one row), and
    // reports no file_path because none was passed.
    const QJsonObject quick = Call(service, "assembly_mvp.quick_load_constraints");
    ASSERT_EQ(quick.value("code").toString(), "OK");
    EXPECT_FALSE(quick.value("data").toObject().contains("file_path"));
    EXPECT_EQ(quick.value("data").toObject().value("remembered_file_path").toString(), path);
    EXPECT_EQ(cad.assemblyConstraintCount(), 1);

    // A failed load still remembers the path it was given.
    const QString missing = inCase("missing/none.json");
    const QJsonObject failed =
        Call(service, "assembly_mvp.load_constraints", QStringLiteral(R"({"file_path": "%1"})").arg(missing));
    EXPECT_EQ(failed.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(cad.assemblyRememberedConstraintFile(), missing);
    EXPECT_EQ(Call(service, "assembly_mvp.get_remembered_constraint_file")
                  .value("data").toObject().value("remembered_file_path").toString(),
              missing);

    const QString other = inCase("other.json");
    const QJsonObject quickSave =
        Call(service, "assembly_mvp.quick_save_constraints", QStringLiteral(R"({"remembered_path": "%1"})").arg(other));
    ASSERT_EQ(quickSave.value("code").toString(), "OK");
    EXPECT_EQ(quickSave.value("data").toObject().value("file_path").toString(), other);
    EXPECT_TRUE(QFileInfo::exists(other));
    const QJsonObject set =
        Call(service, "assembly_mvp.set_remembered_constraint_file", QStringLiteral(R"({"file_path": "%1"})").arg(path));
    EXPECT_EQ(set.value("data").toObject().value("remembered_file_path").toString(), path);
}

// A sidecar path is taken from an override or from the process project path. The override is
// written into the process state and stays there.
TEST_F(AutomationAssemblyTest, SidecarOverrideBecomesTheProcessProjectPath)
{
    // Clears the process project path, so the first save has neither an override nor a project.
    ProjectState::SetCurrentProjectPath(QString());
    // Saved for comparison after the override, to show the document's own path is left unchanged.
    const QString filePathBefore =
        Call(service, "document.get_current_path").value("data").toObject().value("current_project_path").toString();
    ASSERT_TRUE(add("assembly_mvp.add_parallel", R"(["A", "B"])").value("ok").toBool());

    // No override and no project: nowhere to write.
    const QJsonObject none = Call(service, "assembly_mvp.save_project_sidecar");
    EXPECT_EQ(none.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(none.value("message").toString(), "Assembly MVP action failed.");

    const QString project = inCase("model.xml");
    const QJsonObject saved = Call(service, "assembly_mvp.save_project_sidecar",
                                   QStringLiteral(R"({"project_path_override": "  %1 "})").arg(project));
    ASSERT_EQ(saved.value("code").toString(), "OK");
    EXPECT_EQ(saved.value("data").toObject().value("project_path_override").toString(), project);
    EXPECT_EQ(ProjectState::CurrentProjectPath(), project);
    EXPECT_TRUE(QFileInfo::exists(inCase("model.assembly_mvp.json")));
    // The file object's own path is not the override.
    EXPECT_EQ(Call(service, "document.get_current_path").value("data").toObject().value("current_project_path").toString(),
              filePathBefore);

    // The override stays in force for later sidecar actions.
    cad.assemblyClearConstraints();
    // No override is passed here. The load finds the sidecar through the process project path set
    // by the earlier save, and restores the one row.
    const QJsonObject loaded = Call(service, "assembly_mvp.load_project_sidecar");
    EXPECT_EQ(loaded.value("code").toString(), "OK");
    EXPECT_EQ(cad.assemblyConstraintCount(), 1);
    EXPECT_TRUE(Call(service, "assembly_mvp.sync_project_sidecar").value("ok").toBool());
    EXPECT_TRUE(Call(service, "assembly_mvp.auto_load_project_sidecar").value("ok").toBool());
}

// Without a tree panel, only the snapshot succeeds. Every edit fails in the call and restores the
// selection.
TEST_F(AutomationAssemblyTest, TreeActionsWithoutATreePanel)
{
    const QJsonObject snapshot = Call(service, "assembly_tree.get_snapshot");
    ASSERT_EQ(snapshot.value("code").toString(), "OK");
    EXPECT_EQ(snapshot.value("message").toString(), "Assembly tree action completed.");
    const QJsonObject data = snapshot.value("data").toObject();
    // Both defaults of -1 make a missing key fail the checks. The count must match the roots
    // actually returned.
    EXPECT_EQ(data.value("root_count").toInt(-1), data.value("roots").toArray().size());
    // The fixture cleared the store. Tree replies carry the count but not the constraint list, and
    // they carry no targets.
    EXPECT_EQ(data.value("constraint_count").toInt(-1), 0);
    EXPECT_FALSE(data.contains("constraints"));
    EXPECT_FALSE(data.contains("shape_names"));

    ASSERT_TRUE(cad.selectShapeNames({"C"}, true));
    // Each edit passes its argument checks, so a failure here comes from the missing panel, not
    // from the arguments.
    const struct
    {
        const char* action;
        const char* args;
    } edits[] = {
        {"assembly_tree.create_empty", R"({"display_name": "Sub"})"},
        {"assembly_tree.create_from_selection", R"({"display_name": "Sub", "shapes": ["A"]})"},
        {"assembly_tree.move_selection", R"({"target_assembly_id": "root", "shapes": ["A"]})"},
        {"assembly_tree.reset_from_document", "{}"},
        {"assembly_tree.clear_selection", "{}"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.action);
        const QJsonObject result = Call(service, edit.action, edit.args);
        EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
        // Tree edits report the same generic failure message as the store actions.
        EXPECT_EQ(result.value("message").toString(), "Assembly MVP action failed.");
        EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"C"});
    }
}

// Arguments refused by the type and key check leave the shapes, selection, store, auto-solve flag,
// remembered file and both undo histories as they were.
TEST_F(AutomationAssemblyTest, RefusedArgumentsChangeNothing)
{
    ASSERT_TRUE(add("assembly_mvp.add_fix", R"(["A"])").value("ok").toBool());
    ASSERT_TRUE(cad.selectShapeNames({"B"}, true));
    // State captured after the setup Fix and selection, so any change made by a refused call shows
    // up below.
    const QStringList namesBefore = scripting_test::ShapeNames();
    const QVariantList constraintsBefore = cad.getAssemblyConstraints();
    const bool autoSolveBefore = cad.assemblyAutoSolveEnabled();
    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
    };
    // Covered: wrong value types, keys close to allowed ones ("angle" for angle_deg, "displayName"
    // for display_name), and a non-integer axis hint. The check answers before an id is ever
    // looked up.
    const Case cases[] = {
        {"assembly_mvp.add_distance", R"({"shapes": ["A", "C"], "distance": "far"})",
         "arguments.distance has wrong type. Expected number."},
        {"assembly_mvp.add_fix", R"({"shapes": "A"})", "arguments.shapes has wrong type. Expected array of string."},
        {"assembly_mvp.add_angle", R"({"shapes": ["A", "C"], "angle": 30})", "Unexpected argument: angle"},
        {"assembly_mvp.update_constraint_axis", R"({"constraint_id": "mvp_1", "axis_hint": 1.5})",
         "arguments.axis_hint has wrong type. Expected integer."},
        {"assembly_mvp.set_auto_solve", R"({"enabled": "yes"})", "arguments.enabled has wrong type. Expected boolean."},
        {"assembly_mvp.remove_constraints", R"({"constraint_ids": "mvp_1"})",
         "arguments.constraint_ids has wrong type. Expected array of string."},
        {"assembly_mvp.save_constraints", R"({"file_path": {"p": 1}})",
         "arguments.file_path has wrong type. Expected string."},
        {"assembly_tree.create_empty", R"({"display_name": "Sub", "displayName": "Sub"})",
         "Unexpected argument: displayName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.args);
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT");
        EXPECT_EQ(result.value("message").toString(), c.message);
        // Answers from this check list the allowed keys in their data, unlike the required-value
        // checks above.
        EXPECT_TRUE(result.value("data").toObject().contains("allowed_arguments"));
    }
    EXPECT_EQ(scripting_test::ShapeNames(), namesBefore);
    EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"B"});
    EXPECT_EQ(cad.getAssemblyConstraints(), constraintsBefore);
    EXPECT_EQ(cad.assemblyAutoSolveEnabled(), autoSolveBefore);
    EXPECT_TRUE(cad.assemblyRememberedConstraintFile().isEmpty());
    // The histories hold what they held: the one Fix on the store's, nothing on the object's.
    EXPECT_FALSE(cad.undo());
    EXPECT_TRUE(cad.assemblyUndoConstraintChange());
    EXPECT_EQ(cad.assemblyConstraintCount(), 0);
    // After the Fix is undone the store's history is empty, so no refused call left an entry on
    // it.
    EXPECT_FALSE(cad.assemblyUndoConstraintChange());
}

// Every action name has an argument row that admits "shapes", and each assembly tool's schema
// passes the same check.
TEST_F(AutomationAssemblyTest, EveryServedNameHasAKeyRowAndAssistantSetsPass)
{
    const QStringList names = TirvelAssembly::actionNames();
    // Pins the number of served names, so a name added or removed must be reflected here.
    EXPECT_EQ(names.size(), 43);
    for (const QString& name : names) {
        // Returns null for a name with no row, which the assert reports with the name.
        const TirvelArgumentCheck::ActionArguments* row = TirvelAutomationService::argumentRow(name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        // "shapes" must be allowed for every action, because the frame resolves targets before any
        // name is looked up.
        EXPECT_TRUE(TirvelArgumentCheck::allowedArguments(row->keys).contains("shapes")) << name.toStdString();
    }

    // Every property the assistant's schema allows for its assembly tools.
    int checked = 0;
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        if (!tool.action.startsWith("assembly_"))
            continue;
        QJsonObject arguments;
        const QJsonObject properties = tool.inputSchema.value("properties").toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QString type = it.value().toObject().value("type").toString();
            if (type == "string")
                arguments.insert(it.key(), "text");
            else if (type == "array")
                arguments.insert(it.key(), QJsonArray{"A", "B"});
            else if (type == "number" || type == "integer")
                arguments.insert(it.key(), 3);
            else if (type == "boolean")
                arguments.insert(it.key(), true);
        }
        // Filled in only when the check refuses, so its message explains the failure.
        TirvelArgumentCheck::Problem problem;
        EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(tool.action, arguments.toVariantMap(), &problem))
            << tool.action.toStdString() << ": " << problem.message.toStdString();
        ++checked;
    }
    // Six catalog tools start with "assembly_". The count catches a filter that would silently
    // skip them all.
    EXPECT_EQ(checked, 6);
}

} // namespace test_assembly_actions_cpp
