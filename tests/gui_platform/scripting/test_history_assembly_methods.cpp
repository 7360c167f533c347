// The feature-history and assembly slots of the scripting object: the guards in front of the
// process-wide history, the constraint store's records, files and sidecar, and the tree panel's
// slots without a panel.

#include "PythonCommandManager.h"

#include "AssemblyMvpStore.h"
#include "AssemblyTreeMgr.h"
#include "FeatureHistoryManager.h"
#include "OvraTestSupport.h"
#include "ProjectState.h"
#include "ScriptingTestSupport.h"
#include "ShapeLabelMgr.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace test_history_assembly_methods_cpp {

using namespace scripting_test;

namespace {

// Fixture for the history and assembly slots: each test builds its own cad object, and the shapes,
// features and constraints come from the shared scripting test helpers.
class HistoryAssemblyTest : public ::testing::Test
{
protected:
    // The first test expects an empty feature list right after this call, so the cases rely on it
    // leaving no features from earlier ones.
    void SetUp() override { StartScripting(); }

    // A box named name with a "Box" feature on its label; the feature's id.
    int addBoxFeature(const QString& name, double size)
    {
        // The label of the freshly added box is what the feature is attached to; the same name is
        // then used by the name-based slots.
        const TopoDS_Shape box = AddNamedBox(name, size);
        const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(box);
        // The rebuild callback ignores its label and parameters and reports success, so
        // rebuildFeature and rebuildFeatureById can succeed without touching geometry; the tests
        // expect the returned id to be positive and to grow with each call.
        return FeatureHistoryManager::GetInstance().AddFeature(
            "Box", name.toStdString(), label, {}, QVariantMap{{"Length", size}},
            [](const TDF_Label&, const QVariantMap&) { return true; });
    }

    // Constraint files and project paths are written under this folder so that each case keeps its
    // files apart.
    QString folder() const { return QString::fromStdString(ovra_test::CaseFolder()); }

    PythonCommandManager cad;
};

} // namespace

// A feature record carries its id, type, name, suppression flags, rebuild flag and parameters;
// name and id lookups reach the same feature.
TEST_F(HistoryAssemblyTest, FeatureRecordsAndParameters)
{
    EXPECT_TRUE(cad.getAllFeatures().isEmpty());
    const int first = addBoxFeature("A", 10.0);
    const int second = addBoxFeature("B", 5.0);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);

    const QVariantList features = cad.getAllFeatures();
    // Records come back in insertion order until a reorder, so features[0] is the box "A".
    ASSERT_EQ(features.size(), 2);
    const QVariantMap record = features[0].toMap();
    EXPECT_EQ(record.value("featureId").toInt(), first);
    EXPECT_EQ(record.value("featureType").toString(), "Box");
    EXPECT_EQ(record.value("featureName").toString(), "A");
    EXPECT_FALSE(record.value("isSuppressed").toBool());
    EXPECT_FALSE(record.value("isEffectivelySuppressed").toBool());
    // True because addBoxFeature always passes a rebuild callback.
    EXPECT_TRUE(record.value("hasRebuild").toBool());
    EXPECT_DOUBLE_EQ(record.value("parameters").toMap().value("Length").toDouble(), 10.0);
    // Seven keys are read above, so this exact count of eight fails the test if a key is added or
    // dropped.
    EXPECT_EQ(record.size(), 8);

    EXPECT_DOUBLE_EQ(cad.getFeatureParameters("B").value("Length").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(cad.getFeatureParametersById(second).value("Length").toDouble(), 5.0);
    // The change made by name shows up when reading by id, so both forms share one record.
    EXPECT_TRUE(cad.setFeatureParameters("B", {{"Length", 7.0}}));
    EXPECT_DOUBLE_EQ(cad.getFeatureParametersById(second).value("Length").toDouble(), 7.0);

    EXPECT_TRUE(cad.suppressFeatureById(first));
    EXPECT_TRUE(cad.getAllFeatures()[0].toMap().value("isSuppressed").toBool());
    EXPECT_TRUE(cad.unsuppressFeatureById(first));
    // Moving the second feature to index 0 puts it ahead of the first.
    EXPECT_TRUE(cad.reorderFeatureById(second, 0));
    EXPECT_EQ(cad.getAllFeatures()[0].toMap().value("featureId").toInt(), second);
    EXPECT_TRUE(cad.removeFeatureById(first));
    EXPECT_EQ(cad.getAllFeatures().size(), 1);
}

// Each guarded slot must refuse its bad argument without changing the single feature in the
// history.
TEST_F(HistoryAssemblyTest, FeatureGuardsStopBeforeTheHistory)
{
    const int id = addBoxFeature("A", 10.0);
    // Ids -1 and 0 give empty maps, while real ids are always above zero (see the first test).
    EXPECT_TRUE(cad.getFeatureParametersById(-1).isEmpty());
    EXPECT_TRUE(cad.getFeatureParametersById(0).isEmpty());
    EXPECT_TRUE(cad.getFeatureParameters("").isEmpty());
    EXPECT_TRUE(cad.getFeatureParameters("Missing").isEmpty());
    EXPECT_FALSE(cad.setFeatureParameters("Missing", {{"Length", 1.0}}));
    EXPECT_FALSE(cad.suppressFeatureById(0));
    EXPECT_FALSE(cad.unsuppressFeatureById(0));
    EXPECT_FALSE(cad.removeFeatureById(0));
    EXPECT_FALSE(cad.rebuildFeatureById(0, {}));
    // A negative target index is refused even though the id itself exists.
    EXPECT_FALSE(cad.reorderFeatureById(id, -1));
    EXPECT_FALSE(cad.reorderFeatureById(0, 0));
    {
        // The capture only covers this block, so the later rebuild calls are not checked for log
        // lines.
        DebugCapture capture;
        EXPECT_FALSE(cad.rebuildFeature("Missing", {}));
        EXPECT_TRUE(capture.Contains("[PyCmd] rebuildFeature: shape not found"));
    }
    // Nothing of the above reached the history.
    const QVariantList features = cad.getAllFeatures();
    // Still one feature and not suppressed, which shows that suppressFeatureById(0) never reached
    // it.
    ASSERT_EQ(features.size(), 1);
    EXPECT_FALSE(features[0].toMap().value("isSuppressed").toBool());
    // Both the name and the id forms succeed because the fixture's callback returns true.
    EXPECT_TRUE(cad.rebuildFeature("A", {{"Length", 10.0}}));
    EXPECT_TRUE(cad.rebuildFeatureById(id, {{"Length", 10.0}}));
}

TEST_F(HistoryAssemblyTest, AngleAndParallelRecords)
{
    const TopoDS_Shape a = AddNamedBox("A", 10.0);
    const TopoDS_Shape b = AddNamedBox("B", 10.0, 20.0);
    // The selection is set again before each FromSelection add, so each constraint reads both
    // boxes.
    Select({a, b});
    EXPECT_TRUE(cad.assemblyAddAngleFromSelection(30.0));
    Select({a, b});
    EXPECT_TRUE(cad.assemblyAddParallelFromSelection());
    // Records keep the order in which they were added: the angle comes first, with its value of 30
    // and both shape names.
    EXPECT_EQ(cad.assemblyConstraintCount(), 2);
    const QVariantList records = cad.getAssemblyConstraints();
    ASSERT_EQ(records.size(), 2);
    const QVariantMap angle = records[0].toMap();
    EXPECT_EQ(angle.value("type").toString(), "Angle");
    EXPECT_DOUBLE_EQ(angle.value("value").toDouble(), 30.0);
    EXPECT_EQ(angle.value("shapeA").toString(), "A");
    EXPECT_EQ(angle.value("shapeB").toString(), "B");
    EXPECT_EQ(records[1].toMap().value("type").toString(), "Parallel");

    // One id through the single form is the list form with one element.
    const QString id = angle.value("id").toString();
    EXPECT_TRUE(cad.assemblySetConstraintEnabled(id, false));
    EXPECT_FALSE(cad.getAssemblyConstraints()[0].toMap().value("enabled").toBool());
    EXPECT_TRUE(cad.assemblySetConstraintsEnabled({id}, true));
    EXPECT_TRUE(cad.getAssemblyConstraints()[0].toMap().value("enabled").toBool());
    // The store's own refusal comes back unchanged.
    EXPECT_FALSE(cad.assemblyUpdateConstraintValue(id, 45.0));
    // After undo, enabled is false again, so the step taken back is the re-enable; the refused
    // value update left no step of its own.
    EXPECT_TRUE(cad.assemblyUndoConstraintChange());
    EXPECT_FALSE(cad.getAssemblyConstraints()[0].toMap().value("enabled").toBool());
    EXPECT_TRUE(cad.assemblyRedoConstraintChange());
    EXPECT_TRUE(cad.getAssemblyConstraints()[0].toMap().value("enabled").toBool());
    EXPECT_FALSE(cad.assemblyRemoveConstraint("no-such-id"));
    // Removing the angle by list leaves only the parallel record, so the count is 1.
    EXPECT_TRUE(cad.assemblyRemoveConstraints({id}));
    EXPECT_EQ(cad.assemblyConstraintCount(), 1);
    EXPECT_FALSE(cad.assemblyConstraintSummary().isEmpty());
    cad.assemblyClearConstraints();
    EXPECT_EQ(cad.assemblyConstraintCount(), 0);
    // The auto-solve flag is read back after each change to show that both directions stick.
    cad.assemblySetAutoSolveEnabled(false);
    EXPECT_FALSE(cad.assemblyAutoSolveEnabled());
    cad.assemblySetAutoSolveEnabled(true);
    EXPECT_TRUE(cad.assemblyAutoSolveEnabled());
}

TEST_F(HistoryAssemblyTest, QuickSaveAndLoadTrimAndRemember)
{
    {
        // With no remembered path, an empty or blank argument has nothing to fall back on, and
        // each call logs its own line.
        DebugCapture capture;
        EXPECT_FALSE(cad.assemblyQuickLoadConstraints(""));
        EXPECT_TRUE(capture.Contains("[PyCmd] assemblyQuickLoadConstraints: no remembered path"));
        EXPECT_FALSE(cad.assemblyQuickSaveConstraints("   "));
        EXPECT_TRUE(capture.Contains("[PyCmd] assemblyQuickSaveConstraints: no remembered path"));
    }
    const TopoDS_Shape a = AddNamedBox("A", 10.0);
    const TopoDS_Shape b = AddNamedBox("B", 10.0, 20.0);
    Select({a, b});
    // The single parallel constraint is what the save writes and the later load must restore.
    ASSERT_TRUE(cad.assemblyAddParallelFromSelection());

    const QString path = folder() + "/constraints.json";
    // The padded argument is trimmed: the file exists at the bare path, and that bare path is what
    // gets remembered.
    EXPECT_TRUE(cad.assemblyQuickSaveConstraints("  " + path + " "));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(cad.assemblyRememberedConstraintFile(), path);
    // The plain setter keeps the blanks.
    cad.assemblySetRememberedConstraintFile(" " + path);
    EXPECT_EQ(cad.assemblyRememberedConstraintFile(), " " + path);
    // Restoring the trimmed path lets the argument-free load below find the saved file.
    cad.assemblySetRememberedConstraintFile(path);

    cad.assemblyClearConstraints();
    ASSERT_EQ(cad.assemblyConstraintCount(), 0);
    // Without an argument the load reads the remembered path and brings back the one constraint.
    EXPECT_TRUE(cad.assemblyQuickLoadConstraints());
    EXPECT_EQ(cad.assemblyConstraintCount(), 1);

    // A failed load still remembers its path.
    const QString missing = folder() + "/missing/none.json";
    // The folder does not exist, so the load fails, yet the path is still stored as the remembered
    // one.
    EXPECT_FALSE(cad.assemblyQuickLoadConstraints(missing));
    EXPECT_EQ(cad.assemblyRememberedConstraintFile(), missing);
}

TEST_F(HistoryAssemblyTest, SidecarOverrideChangesTheProjectPath)
{
    const TopoDS_Shape a = AddNamedBox("A", 10.0);
    const TopoDS_Shape b = AddNamedBox("B", 10.0, 20.0);
    Select({a, b});
    ASSERT_TRUE(cad.assemblyAddParallelFromSelection());
    const QString project = folder() + "/part.xml";
    // The project path starts out different, so a change of path can only come from the override.
    ProjectState::SetCurrentProjectPath(folder() + "/other.xml");
    // The override is trimmed of its blanks before it replaces the current project path.
    EXPECT_TRUE(cad.assemblySaveProjectSidecar("  " + project + "  "));
    EXPECT_EQ(ProjectState::CurrentProjectPath(), project);
    QString message;
    // The sidecar path is taken from the store for the current project; the message output is not
    // checked here.
    const QString sidecar = GetAssemblyMvpStore().ProjectSidecarPath(&message);
    EXPECT_TRUE(QFileInfo::exists(sidecar)) << sidecar.toStdString();

    // Without an override the path stays; the sidecar of the same project loads back.
    cad.assemblyClearConstraints();
    // With no argument the current project path is kept, and its sidecar restores the cleared
    // constraint.
    EXPECT_TRUE(cad.assemblyLoadProjectSidecar());
    EXPECT_EQ(ProjectState::CurrentProjectPath(), project);
    EXPECT_EQ(cad.assemblyConstraintCount(), 1);
}

TEST_F(HistoryAssemblyTest, TreeSnapshotAndPanelSlotsWithoutAPanel)
{
    // One root assembly holding one part is installed directly through the tree manager, without
    // any panel.
    AssemblyTreeNode part;
    part.id = "occ1";
    part.definitionId = "def1";
    part.displayName = "Bolt";
    part.shapeName = "A";
    AssemblyTreeNode root;
    root.id = "root";
    root.displayName = "Top";
    root.isAssembly = true;
    root.children = {part};
    AssemblyTreeMgr::GetInstance().SetRoots({root});

    // The snapshot mirrors the node tree as nested maps, with child nodes listed under "children".
    const QVariantList snapshot = cad.getAssemblyTreeSnapshot();
    ASSERT_EQ(snapshot.size(), 1);
    const QVariantMap top = snapshot[0].toMap();
    EXPECT_EQ(top.value("id").toString(), "root");
    EXPECT_TRUE(top.value("isAssembly").toBool());
    const QVariantList children = top.value("children").toList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0].toMap().value("shapeName").toString(), "A");
    EXPECT_EQ(children[0].toMap().value("definitionId").toString(), "def1");

    // Every slot below needs a tree panel or a constraint window and returns false without one;
    // only the first slot's log line is checked.
    DebugCapture capture;
    EXPECT_FALSE(cad.assemblyCreateEmptyAssembly("Sub"));
    EXPECT_TRUE(capture.Contains("[PyCmd] assemblyCreateEmptyAssembly: no assembly tree manager"));
    EXPECT_FALSE(cad.assemblyCreateAssemblyFromSelection("Sub"));
    EXPECT_FALSE(cad.assemblyMoveSelectionToAssembly("root"));
    EXPECT_FALSE(cad.assemblyResetTreeFromCurrentDocument());
    EXPECT_FALSE(cad.assemblyClearTreeSelection());
    EXPECT_FALSE(cad.assemblyOpenConstraintWindow());
    EXPECT_FALSE(cad.assemblyConstraintWindowVisible());
}

} // namespace test_history_assembly_methods_cpp
