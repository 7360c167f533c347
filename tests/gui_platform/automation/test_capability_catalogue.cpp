// The catalogue of contract version "1.0": its 221 rows, their order and categories, the
// quoted summaries, and describe's exact matching.
#include "TirvelCapabilityInventory.h"

#include <QSet>

#include <gtest/gtest.h>

#include <vector>

namespace test_capability_catalogue_cpp {

// Checks the catalogue as an ordered whole: its size, each row's category by position, the exact
// set of keys per row, unique action names, and which rows are experimental.
TEST(CapabilityCatalogue, RowsRunsAndStatuses)
{
    const TirvelCapabilityInventory inventory;
    EXPECT_EQ(inventory.contractVersion(), "1.0");
    const QVariantList rows = inventory.listCapabilities();
    // ASSERT so that rows.at never runs past a shorter list in the loops below.
    ASSERT_EQ(rows.size(), 221);

    // The runs of one category, in order; "step_replay" twice around the edit rows.
    const std::vector<std::pair<QString, int>> runs = {
        {"meta", 4},     {"diagnostics", 1}, {"legacy_command", 2}, {"view", 8},         {"document", 6},
        {"geometry", 35}, {"transform", 78},  {"measure", 7},        {"analyze", 10},     {"feature", 10},
        {"collision", 3}, {"step_replay", 2}, {"edit", 2},           {"step_replay", 3},  {"script", 3},
        {"import", 1},    {"check", 1},       {"assembly_tree", 6},  {"assembly_mvp", 35}, {"job", 4},
    };
    // The runs add up to 221. Meta, diagnostics and legacy_command take rows 0 to 6, and the edit
    // run takes 166 and 167, which matches the edit.undo check below.
    int index = 0;
    for (const auto& [category, length] : runs) {
        // index + 1 is streamed, so a failure names the row counted from 1.
        for (int i = 0; i < length; ++i, ++index)
            EXPECT_EQ(rows.at(index).toMap().value("category").toString(), category) << index + 1;
    }
    // Confirms the runs cover every row, with none left over past the last run.
    EXPECT_EQ(index, 221);

    QSet<QString> actions;
    QStringList experimental;
    for (const QVariant& value : rows) {
        const QVariantMap row = value.toMap();
        // A QVariantMap's keys come back sorted, so this exact list means each row has these four
        // keys and no others.
        EXPECT_EQ(row.keys(), (QStringList{"action", "category", "status", "summary"}));
        const QString action = row.value("action").toString();
        actions.insert(action);
        const QString summary = row.value("summary").toString();
        // endsWith is checked first, so an empty summary fails there and at(0) is never read on
        // it.
        EXPECT_TRUE(summary.endsWith('.') && summary.at(0).isUpper()) << action.toStdString();
        if (row.value("status") == "experimental")
            experimental.append(action);
        else
            EXPECT_EQ(row.value("status").toString(), "stable");
    }
    // The set has as many entries as there are rows, so no action name appears twice.
    EXPECT_EQ(actions.size(), 221);
    // The three experimental rows must also appear in exactly this catalogue order.
    EXPECT_EQ(experimental, (QStringList{"geometry.transform.offset_curve", "geometry.transform.extend_curve",
                                         "geometry.transform.trim_curve"}));
    EXPECT_EQ(rows.first().toMap().value("action").toString(), "contract.get_version");
    EXPECT_EQ(rows.last().toMap().value("action").toString(), "job.cancel");
    // Rows 166 and 174, counted from 0, are the first rows of the edit run and the import run.
    EXPECT_EQ(rows.at(166).toMap().value("action").toString(), "edit.undo");
    EXPECT_EQ(rows.at(174).toMap().value("action").toString(), "import.step.start");
}

TEST(CapabilityCatalogue, QuotedSummaries)
{
    const TirvelCapabilityInventory inventory;
    const std::vector<std::pair<QString, QString>> cases = {
        {"contract.get_version", "Return capability contract version."},
        {"capability.list", "List supported actions."},
        {"capability.describe", "Describe a specific action."},
        {"context.get", "Return current Tirvel automation context."},
        {"diagnostics.get_last_error_detail", "Return the most recent legacy command error detail for this session."},
        {"legacy_command.list", "List available PythonCommandManager legacy command names."},
        {"legacy_command.describe", "Describe one PythonCommandManager legacy command name."},
        {"document.get_supported_formats", "Return the supported document, import, and export format labels."},
        {"geometry.import", "Import STEP or STL geometry into the current document."},
        {"geometry.export", "Export current geometry or selection to a requested path."},
        {"geometry.transform.delete", "Delete one or more top-level shapes, preferably by stable shape_ref."},
        {"geometry.transform.list_shapes", "List current top-level shapes with stable shape_ref handles."},
        {"geometry.transform.get_shape", "Get one top-level shape with query metadata and a stable shape_ref."},
        {"geometry.transform.restore_visibility_snapshot",
         "Restore the most recent visibility snapshot captured by isolate selection."},
        {"geometry.transform.offset_curve", "Create an offset result from one curve."},
        {"geometry.transform.extend_curve", "Extend one curve at the start or end."},
        {"geometry.transform.trim_curve", "Trim one curve between two parameter values."},
        {"geometry.measure.get_last_measurement", "Get the last cached measurement result for this session."},
        {"geometry.feature.rebuild",
         "Rebuild the current history item bound to one shape and replay downstream dependencies."},
        {"script.list_examples",
         "List tiered menu example scripts from the shared registry and their resolved model script paths."},
        {"script.run_example", "Run one menu example model script and optionally export its STEP output."},
        {"script.run_file", "Run one NewDocs model script through the shared Python script runner."},
        {"import.step.start", "Start STEP geometry import as a background job."},
        {"check.collision.global.start", "Start global collision detection as a background job."},
        {"assembly_mvp.auto_load_project_sidecar",
         "Load current project sidecar if it exists, otherwise succeed without changes."},
        {"job.list", "List asynchronous jobs tracked by the current Tirvel session."},
        {"job.status.get", "Query the status of an asynchronous job."},
        {"job.artifacts.get", "Query artifacts produced by an asynchronous job."},
        {"job.cancel", "Request cancellation of an asynchronous job."},
    };
    // Each summary is read through describeCapability, so this also checks that describe finds
    // every listed action.
    for (const auto& [action, summary] : cases)
        EXPECT_EQ(inventory.describeCapability(action).value("summary").toString(), summary) << action.toStdString();
}

// Lookup is exact: a change of case, a leading space or a shortened name all give the missing row.
// The requested name is echoed back as action even then, and even when it is empty.
TEST(CapabilityCatalogue, DescribeMatchesExactly)
{
    const TirvelCapabilityInventory inventory;
    struct Case
    {
        QString name;
        QString status;
        QString category;
    };
    const std::vector<Case> cases = {
        {"capability.list", "stable", "meta"},
        {"geometry.create_box", "stable", "geometry"},
        {"geometry.boolean.chop", "stable", "geometry"},
        {"geometry.transform.trim_curve", "experimental", "transform"},
        {"edit.redo", "stable", "edit"},
        {"Capability.list", "missing", "unknown"},
        {" capability.list", "missing", "unknown"},
        {"capability.lis", "missing", "unknown"},
        {"assembly_mvp.add_angle", "missing", "unknown"},
        {"", "missing", "unknown"},
    };
    for (const Case& c : cases) {
        const QVariantMap row = inventory.describeCapability(c.name);
        EXPECT_EQ(row.value("action").toString(), c.name);
        EXPECT_EQ(row.value("status").toString(), c.status) << c.name.toStdString();
        EXPECT_EQ(row.value("category").toString(), c.category) << c.name.toStdString();
        // Only missing rows get the fixed summary; registered rows keep their own summary, as the
        // final check shows.
        if (c.status == "missing")
            EXPECT_EQ(row.value("summary").toString(), "Capability is not registered.");
    }
    EXPECT_EQ(inventory.describeCapability("capability.list").value("summary").toString(), "List supported actions.");
}

} // namespace test_capability_catalogue_cpp
