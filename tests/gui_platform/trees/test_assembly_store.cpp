// The constraint store without a document: ids, history, edits, summary, files and sidecar.
#include "AssemblyMvpStore.h"
#include "ProjectState.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <functional>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace test_assembly_store_cpp {

namespace {

// Paths are relative, so every fixture file lands in the process's working directory. Truncate
// lets a later call with the same name replace earlier content. ASSERT_TRUE here only leaves this
// helper, so callers carry on after a failed open.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An unreadable or missing file reads back as an empty array, the same as a file that exists with
// no bytes.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Loads the records into the fresh store; the load itself is one undo step.
void LoadRecords(AssemblyMvpStore& store, const char* constraintsJson)
{
    // The array text is pasted in raw, so it must be valid JSON for the load to succeed. The
    // wrapper adds version 1 around the "constraints" member.
    WriteFile(QStringLiteral("fixture.json"),
              QByteArray("{\"version\":1,\"constraints\":") + constraintsJson + "}");
    QString message;
    // On failure the store's own message is streamed into the assertion output.
    ASSERT_TRUE(store.LoadFromFile(QStringLiteral("fixture.json"), &message)) << message.toStdString();
}

// One record of each of six types, in id order mvp_1 to mvp_6, so loading it sets the id counter
// to 6. mvp_3 is disabled with axisHint 2, and mvp_5's value of 1000000 checks how large numbers
// are printed.
const char kMixed[] = R"([
  {"id":"mvp_1","type":"fix","shapeA":"Base","anchorX":1,"anchorY":2,"anchorZ":3},
  {"id":"mvp_2","type":"coincident","shapeA":"Base","shapeB":"Lid","refGeomA":"1:2","refGeomB":"3:4"},
  {"id":"mvp_3","type":"concentric","shapeA":"Shaft","shapeB":"Hub","axisHint":2,"enabled":false},
  {"id":"mvp_4","type":"distance","shapeA":"Base","shapeB":"Lid","value":12.5},
  {"id":"mvp_5","type":"angle","shapeA":"Base","shapeB":"Lid","value":1000000},
  {"id":"mvp_6","type":"parallel","shapeA":"Base","shapeB":"Lid"}
])";

} // namespace

// The store is a process-wide instance shared by every test here. The first expectations hold only
// when this test starts with the list empty.
TEST(AssemblyMvpStore, SummaryListsEveryRecordByteForByte)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    EXPECT_EQ(&store, &AssemblyMvpStore::Instance());
    // An empty list gives this single fixed line rather than a count of 0.
    EXPECT_EQ(store.ConstraintSummary(), QStringLiteral("Assembly MVP: no constraints."));
    LoadRecords(store, kMixed);
    // The summary has a count header and then one line per record in load order: "[id] Type shapeA
    // [on|off]", then " -> shapeB" when there is a second shape, then a type-specific tail. The
    // tails are refs for Coincident, axisHint 2 shown as Z, a plain value for Distance, and a
    // value plus " deg" for Angle. 1000000 prints as 1e+06, and Fix shows no anchor.
    EXPECT_EQ(store.ConstraintSummary(), QStringLiteral("Assembly MVP constraints: 6\n"
                                                        "[mvp_1] Fix Base [on]\n"
                                                        "[mvp_2] Coincident Base [on] -> Lid refA=1:2 refB=3:4\n"
                                                        "[mvp_3] Concentric Shaft [off] -> Hub axis=Z\n"
                                                        "[mvp_4] Distance Base [on] -> Lid = 12.5\n"
                                                        "[mvp_5] Angle Base [on] -> Lid = 1e+06 deg\n"
                                                        "[mvp_6] Parallel Base [on] -> Lid"));
    EXPECT_EQ(store.ConstraintCount(), 6);
}

TEST(AssemblyMvpStore, UndoAndRedoStepThroughWholeListSnapshots)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    QString message;
    // With no history at all, Undo and Redo both fail with the same text.
    EXPECT_FALSE(store.Undo(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: no history available."));
    EXPECT_FALSE(store.Redo(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: no history available."));

    LoadRecords(store, kMixed);
    // The counter takes the highest numeric suffix among the loaded ids, here 6 from mvp_6.
    EXPECT_EQ(store.NextIdCounter(), 6);
    // The removal pushes a whole-list snapshot, so Undo brings back all six records rather than
    // reversing one record.
    ASSERT_TRUE(store.RemoveConstraint(QStringLiteral("mvp_2"), &message));
    EXPECT_EQ(store.ConstraintCount(), 5);
    ASSERT_TRUE(store.Undo(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: undone last constraint change."));
    EXPECT_EQ(store.ConstraintCount(), 6);
    ASSERT_TRUE(store.Redo(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: redone last constraint change."));
    EXPECT_EQ(store.ConstraintCount(), 5);
    // Undo of the load brings back the empty list and the counter before it.
    ASSERT_TRUE(store.Undo(nullptr));
    // After the Redo, the removal is back on the undo stack. The first Undo reverses it again and
    // the second reverses the load, giving 6 and then 0 records. The counter returns to 0, so
    // snapshots carry the counter too.
    ASSERT_TRUE(store.Undo(nullptr));
    EXPECT_EQ(store.ConstraintCount(), 0);
    EXPECT_EQ(store.NextIdCounter(), 0);
    // A new change empties the redo history.
    LoadRecords(store, "[]");
    // Loading "[]" leaves the list just as empty, yet it still counts as a change and drops the
    // redo step.
    EXPECT_FALSE(store.Redo(&message));

    // Clear drops the records and both histories at once, with no undo step of its own.
    store.Clear();
    EXPECT_EQ(store.UndoDepth(), 0);
    EXPECT_EQ(store.RedoDepth(), 0);
    EXPECT_TRUE(store.IsEmpty());
}

TEST(AssemblyMvpStore, EditsReportTheirTextsAndFailuresLeaveTheHistory)
{
    // Each row runs one edit on the seven-record fixture below and states the expected return
    // value, message text, record count afterwards and whether an undo step was pushed.
    struct Case
    {
        const char* what;
        std::function<bool(AssemblyMvpStore&, QString*)> run;
        bool result;
        const char* message;
        // The count after the edit; the fixture holds 7 records, two of which share the id mvp_4.
        int countAfter;
        // When true, the edit must add one undo step and discard the pending redo step. When
        // false, the list must stay byte-for-byte the same.
        bool pushed;
    };
    const std::vector<Case> cases = {
        {"remove blank id", [](AssemblyMvpStore& s, QString* m) { return s.RemoveConstraint(QStringLiteral("  "), m); },
         false, "Assembly MVP: constraint id is empty.", 7, false},
        {"remove unknown", [](AssemblyMvpStore& s, QString* m) { return s.RemoveConstraint(QStringLiteral("mvp_9"), m); },
         false, "Assembly MVP: constraint 'mvp_9' not found.", 7, false},
        // Both records with the trimmed id go; the text repeats the id as passed.
        {"remove padded twin", [](AssemblyMvpStore& s, QString* m) { return s.RemoveConstraint(QStringLiteral(" mvp_4 "), m); },
         true, "Assembly MVP removed constraint ' mvp_4 '.", 5, true},
        {"remove none selected", [](AssemblyMvpStore& s, QString* m) { return s.RemoveConstraints({}, m); }, false,
         "Assembly MVP: no constraint ids selected.", 7, false},
        {"remove blanks only", [](AssemblyMvpStore& s, QString* m) { return s.RemoveConstraints({QStringLiteral(" ")}, m); },
         false, "Assembly MVP: no constraint ids selected.", 7, false},
        {"remove several unknown",
         [](AssemblyMvpStore& s, QString* m) { return s.RemoveConstraints({QStringLiteral("x")}, m); }, false,
         "Assembly MVP: selected constraints were not found.", 7, false},
        {"remove several",
         [](AssemblyMvpStore& s, QString* m) {
             // " mvp_3" matches after trimming, and the unknown "x" is skipped without failing the
             // call, so 2 of the 7 records go.
             return s.RemoveConstraints({QStringLiteral("mvp_1"), QStringLiteral(" mvp_3"), QStringLiteral("x")}, m);
         },
         true, "Assembly MVP removed 2 constraints.", 5, true},
        {"enable none", [](AssemblyMvpStore& s, QString* m) { return s.SetConstraintsEnabled({}, true, m); }, false,
         "Assembly MVP: no constraint ids selected.", 7, false},
        {"enable already on",
         [](AssemblyMvpStore& s, QString* m) { return s.SetConstraintsEnabled({QStringLiteral("mvp_1")}, true, m); }, false,
         "Assembly MVP: selected constraints were not changed.", 7, false},
        {"enable the off one",
         [](AssemblyMvpStore& s, QString* m) {
             // mvp_1 is already on, so only mvp_3 flips. The reported count is the number of
             // records that actually changed.
             return s.SetConstraintsEnabled({QStringLiteral("mvp_1"), QStringLiteral("mvp_3")}, true, m);
         },
         true, "Assembly MVP enabled 1 constraints.", 7, true},
        {"disable two",
         [](AssemblyMvpStore& s, QString* m) {
             // Both records were on, so both change and the count is 2.
             return s.SetConstraintsEnabled({QStringLiteral("mvp_1"), QStringLiteral("mvp_2")}, false, m);
         },
         true, "Assembly MVP disabled 2 constraints.", 7, true},
        {"value unknown", [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintValue(QStringLiteral("no"), 1, m); },
         false, "Assembly MVP: constraint 'no' not found.", 7, false},
        {"value of a Fix", [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintValue(QStringLiteral("mvp_1"), 1, m); },
         false, "Assembly MVP: only Distance constraints have editable values.", 7, false},
        {"value negative",
         [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintValue(QStringLiteral("mvp_4"), -1, m); }, false,
         "Assembly MVP: distance must be non-negative.", 7, false},
        {"value within 1e-6",
         [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintValue(QStringLiteral("mvp_4"), 12.5000005, m); },
         false, "Assembly MVP: selected constraints were not changed.", 7, false},
        {"value changed",
         [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintValue(QStringLiteral(" mvp_4"), 3, m); }, true,
         "Assembly MVP updated distance for ' mvp_4'.", 7, true},
        // The axis is checked before the search.
        {"axis 3 unknown id", [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintAxis(QStringLiteral("no"), 3, m); },
         false, "Assembly MVP: invalid axis hint.", 7, false},
        {"axis -1", [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintAxis(QStringLiteral("mvp_3"), -1, m); },
         false, "Assembly MVP: invalid axis hint.", 7, false},
        {"axis unknown", [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintAxis(QStringLiteral("no"), 1, m); },
         false, "Assembly MVP: constraint 'no' not found.", 7, false},
        {"axis of a Distance",
         [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintAxis(QStringLiteral("mvp_4"), 1, m); }, false,
         "Assembly MVP: only Concentric constraints have editable axis.", 7, false},
        {"axis already", [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintAxis(QStringLiteral("mvp_3"), 2, m); },
         true, "Assembly MVP axis for 'mvp_3' already matches Z.", 7, false},
        {"axis changed", [](AssemblyMvpStore& s, QString* m) { return s.UpdateConstraintAxis(QStringLiteral("mvp_3"), 0, m); },
         true, "Assembly MVP updated axis for 'mvp_3' to X.", 7, true},
        // Without a document no Fix shape resolves.
        {"refresh all", [](AssemblyMvpStore& s, QString* m) { return s.RefreshFixAnchors({}, m); }, false,
         "Assembly MVP: no Fix constraints were refreshed.", 7, false},
        {"refresh some",
         [](AssemblyMvpStore& s, QString* m) { return s.RefreshFixAnchors({QStringLiteral("mvp_1")}, m); }, false,
         "Assembly MVP: selected Fix constraints were not refreshed.", 7, false},
    };
    // Every case rebuilds the same starting state, so each one sees undo depth 1 (the load) and
    // redo depth 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssemblyMvpStore& store = GetAssemblyMvpStore();
        // Clear resets the history as well as the records, so depths from the previous case do not
        // carry over.
        store.Clear();
        LoadRecords(store, R"([
          {"id":"mvp_1","type":"fix","shapeA":"Base"},
          {"id":"mvp_2","type":"coincident","shapeA":"Base","shapeB":"Lid"},
          {"id":"mvp_3","type":"concentric","shapeA":"Shaft","shapeB":"Hub","axisHint":2,"enabled":false},
          {"id":"mvp_4","type":"distance","shapeA":"Base","shapeB":"Lid","value":12.5},
          {"id":"mvp_4","type":"distance","shapeA":"Base","shapeB":"Hub","value":1},
          {"id":"mvp_6","type":"angle","shapeA":"Base","shapeB":"Lid"},
          {"id":"mvp_7","type":"parallel","shapeA":"Base","shapeB":"Lid"}])");
        // Something to redo, which a successful edit throws away.
        ASSERT_TRUE(store.RemoveConstraint(QStringLiteral("mvp_7"), nullptr));
        // This Undo restores mvp_7, leaving one undo step (the load) and one redo step (the
        // removal).
        ASSERT_TRUE(store.Undo(nullptr));
        const QString before = store.ConstraintSummary();
        QString message;
        EXPECT_EQ(c.run(store, &message), c.result);
        EXPECT_EQ(message.toStdString(), c.message);
        EXPECT_EQ(store.ConstraintCount(), c.countAfter);
        // Depth 2 means one new snapshot on top of the load; depth 1 means the failed or no-op
        // edit left the history untouched.
        EXPECT_EQ(store.UndoDepth(), c.pushed ? 2 : 1);
        EXPECT_EQ(store.RedoDepth(), c.pushed ? 0 : 1);
        if (!c.pushed)
            EXPECT_EQ(store.ConstraintSummary(), before);
        // The null message is allowed everywhere.
        store.Clear();
        // This run is on an empty store and its result is ignored; only passing a null message
        // pointer is exercised.
        c.run(store, nullptr);
    }
}

TEST(AssemblyMvpStore, ClearConstraintsIsOneStepAndAlwaysEmptiesRedo)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    // Loading then undoing leaves an empty list with nothing to undo and one redo step.
    LoadRecords(store, "[]");
    ASSERT_TRUE(store.Undo(nullptr));
    ASSERT_EQ(store.RedoDepth(), 1);
    // Clearing a list that is already empty pushes no undo step, yet the redo step is still
    // dropped.
    store.ClearConstraints();
    EXPECT_EQ(store.UndoDepth(), 0);
    EXPECT_EQ(store.RedoDepth(), 0);

    LoadRecords(store, kMixed);
    // With six records, the clear becomes a second undo step after the load, so one Undo restores
    // all six.
    store.ClearConstraints();
    EXPECT_EQ(store.ConstraintCount(), 0);
    EXPECT_EQ(store.UndoDepth(), 2);
    ASSERT_TRUE(store.Undo(nullptr));
    EXPECT_EQ(store.ConstraintCount(), 6);
}

TEST(AssemblyMvpStore, LoadingSetsTheCounterFromOurIdsOnly)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    // Only ids made of the lowercase prefix "mvp_" followed by digits count. "mvp_x2", "foo" and
    // "MVP_99" are ignored, and the counter is the largest number (7), not the last one (3) or the
    // record count. Records without a type still load.
    LoadRecords(store, R"([{"id":"mvp_7"},{"id":"mvp_x2"},{"id":"foo"},{"id":"MVP_99"},{"id":"mvp_3"}])");
    EXPECT_EQ(store.NextIdCounter(), 7);
    // The counter is recomputed from each load rather than kept, so a file with no matching ids
    // resets it to 0.
    LoadRecords(store, R"([{"id":"foo"}])");
    EXPECT_EQ(store.NextIdCounter(), 0);
}

TEST(AssemblyMvpStore, LoadReadsMembersWithTheirDefaults)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    // Type names match regardless of case, and an unknown or missing type falls back to Fix. The
    // entries 12, "text" and null are not objects and are skipped, so 8 entries give 5 records.
    // Members of the wrong JSON type take their defaults: enabled true, axisHint 0 and value 0.
    LoadRecords(store, R"([
      {"id":"a","type":"Distance","value":-4,"axisHint":7},
      {"id":"b","type":"bolt","enabled":false},
      {"id":"c","type":"PARALLEL","enabled":"no","axisHint":1.5,"value":"x"},
      {"id":"d"},
      12, "text", null,
      {"type":"angle","shapeA":"A","shapeB":"B","refGeomA":"1:1","refGeomB":"2:2","anchorX":1.5,"anchorY":-2,"anchorZ":1e3}
    ])");
    const std::vector<AssemblyMvpConstraint> records = store.Constraints();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].type, AssemblyMvpDistance);
    // Loading does not range-check. A negative distance and axisHint 7 are stored as given, even
    // though the edit methods reject such values.
    EXPECT_EQ(records[0].value, -4.0);
    EXPECT_EQ(records[0].axisHint, 7);
    EXPECT_TRUE(records[0].enabled);
    EXPECT_EQ(records[1].type, AssemblyMvpFix);
    EXPECT_FALSE(records[1].enabled);
    EXPECT_EQ(records[2].type, AssemblyMvpParallel);
    EXPECT_TRUE(records[2].enabled);
    EXPECT_EQ(records[2].axisHint, 0);
    EXPECT_EQ(records[2].value, 0.0);
    EXPECT_EQ(records[3].type, AssemblyMvpFix);
    EXPECT_TRUE(records[3].shapeA.empty());
    // A record without an id keeps an empty id; loading assigns none.
    EXPECT_EQ(records[4].id, "");
    EXPECT_EQ(records[4].type, AssemblyMvpAngle);
    EXPECT_EQ(records[4].shapeB, "B");
    EXPECT_EQ(records[4].refGeomA, "1:1");
    EXPECT_EQ(records[4].refGeomB, "2:2");
    EXPECT_EQ(records[4].anchorX, 1.5);
    EXPECT_EQ(records[4].anchorY, -2.0);
    EXPECT_EQ(records[4].anchorZ, 1000.0);
}

TEST(AssemblyMvpStore, LoadFailuresLeaveTheStoreAlone)
{
    struct Case
    {
        const char* what;
        // A null content means no file is written for that case, so the named path is used as it
        // already is on disk.
        const char* file;
        const char* content;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"blank path", "  ", nullptr, "Assembly MVP: load path is empty."},
        {"missing file", "missing.json", nullptr, "Assembly MVP: failed to open 'missing.json'."},
        {"a folder", ".", nullptr, "Assembly MVP: failed to open '.'."},
        {"array root", "array.json", "[]", "Assembly MVP: invalid constraint file."},
        {"broken json", "broken.json", "{\"constraints\":[", "Assembly MVP: invalid constraint file."},
        {"empty file", "empty.json", "", "Assembly MVP: invalid constraint file."},
    };
    // One successful load first, so every failure below can be checked against six records and
    // undo depth 1.
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    LoadRecords(store, kMixed);
    const QString before = store.ConstraintSummary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content)
            WriteFile(QString::fromLatin1(c.file), QByteArray(c.content));
        QString message;
        // The blank path is trimmed before the check. "." names a directory and cannot be opened
        // as a file. An array root, truncated JSON and an empty file all give the same
        // invalid-file text.
        EXPECT_FALSE(store.LoadFromFile(QString::fromLatin1(c.file), &message));
        EXPECT_EQ(message.toStdString(), c.message);
        EXPECT_EQ(store.ConstraintSummary(), before);
        EXPECT_EQ(store.UndoDepth(), 1);
    }
}

TEST(AssemblyMvpStore, RootWithoutConstraintsLoadsNothingUndoably)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    LoadRecords(store, kMixed);
    // The root is a valid object but has no "constraints" member.
    WriteFile(QStringLiteral("bare.json"), "{\"version\":1}");
    QString message;
    ASSERT_TRUE(store.LoadFromFile(QStringLiteral("bare.json"), &message));
    // The missing member reads as an empty list, so the load succeeds, replaces the six records,
    // and can be undone like any other load.
    EXPECT_EQ(message, QStringLiteral("Assembly MVP loaded 0 constraints from bare.json."));
    EXPECT_EQ(store.ConstraintCount(), 0);
    ASSERT_TRUE(store.Undo(nullptr));
    EXPECT_EQ(store.ConstraintCount(), 6);
}

TEST(AssemblyMvpStore, SavedFilesHoldEveryMemberSortedAndReadBack)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    QString message;
    // Saving needs no records. The store is expected to be empty here, so the file holds version 1
    // and an empty array.
    ASSERT_TRUE(store.SaveToFile(QStringLiteral("empty.json"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP saved 0 constraints to empty.json."));
    const QJsonObject empty = QJsonDocument::fromJson(ReadFile(QStringLiteral("empty.json"))).object();
    EXPECT_EQ(empty.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_TRUE(empty.value(QStringLiteral("constraints")).isArray());
    EXPECT_TRUE(empty.value(QStringLiteral("constraints")).toArray().isEmpty());

    LoadRecords(store, kMixed);
    ASSERT_TRUE(store.SaveToFile(QStringLiteral("round.json"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP saved 6 constraints to round.json."));
    const QByteArray text = ReadFile(QStringLiteral("round.json"));
    // Indented, members in key order, every member on every record.
    const int first = text.indexOf("\"anchorX\"");
    ASSERT_GE(first, 0);
    const char* order[] = {"\"anchorX\"", "\"anchorY\"", "\"anchorZ\"", "\"axisHint\"", "\"enabled\"", "\"id\"",
                           "\"refGeomA\"", "\"refGeomB\"", "\"shapeA\"", "\"shapeB\"", "\"type\"", "\"value\""};
    int at = 0;
    for (const char* key : order) {
        const int found = text.indexOf(key, at);
        EXPECT_GT(found, at - 1) << key;
        at = found;
    }
    // Every one of the six records writes refGeomB, including those that never set it, such as the
    // Fix record.
    EXPECT_EQ(text.count("\"refGeomB\""), 6);
    // The output is indented with ": " after each key, and axisHint is written as an integer, not
    // 2.0.
    EXPECT_TRUE(text.contains("\"axisHint\": 2,"));
    EXPECT_TRUE(text.startsWith("{\n    \"constraints\": [\n"));
    // Types are written in lowercase even though the summary capitalises them.
    EXPECT_TRUE(text.contains("\"type\": \"concentric\""));

    const std::vector<AssemblyMvpConstraint> saved = store.Constraints();
    // Clear first, so the reload proves the file alone carries every member, compared field by
    // field against the saved copy.
    store.Clear();
    ASSERT_TRUE(store.LoadFromFile(QStringLiteral("round.json"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP loaded 6 constraints from round.json."));
    const std::vector<AssemblyMvpConstraint> loaded = store.Constraints();
    ASSERT_EQ(loaded.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded[i].id, saved[i].id);
        EXPECT_EQ(loaded[i].type, saved[i].type);
        EXPECT_EQ(loaded[i].enabled, saved[i].enabled);
        EXPECT_EQ(loaded[i].shapeA, saved[i].shapeA);
        EXPECT_EQ(loaded[i].shapeB, saved[i].shapeB);
        EXPECT_EQ(loaded[i].value, saved[i].value);
        EXPECT_EQ(loaded[i].axisHint, saved[i].axisHint);
        EXPECT_EQ(loaded[i].anchorX, saved[i].anchorX);
        EXPECT_EQ(loaded[i].anchorY, saved[i].anchorY);
        EXPECT_EQ(loaded[i].anchorZ, saved[i].anchorZ);
        EXPECT_EQ(loaded[i].refGeomA, saved[i].refGeomA);
        EXPECT_EQ(loaded[i].refGeomB, saved[i].refGeomB);
    }
    // The counter is rebuilt from the reloaded ids mvp_1 to mvp_6.
    EXPECT_EQ(store.NextIdCounter(), 6);
}

TEST(AssemblyMvpStore, SaveFailuresSayWriteFailedNeverSaved)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    LoadRecords(store, kMixed);
    QString message;
    // The path is trimmed before the emptiness check.
    EXPECT_FALSE(store.SaveToFile(QStringLiteral("   "), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: save path is empty."));
    // Missing parent folders are not created, so the open for writing fails.
    EXPECT_FALSE(store.SaveToFile(QStringLiteral("no/such/folder/c.json"), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: failed to write 'no/such/folder/c.json'."));
    EXPECT_FALSE(store.SaveToFile(QStringLiteral("."), &message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: failed to write '.'."));
}

TEST(AssemblyMvpStore, SaveCutShortByTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    LoadRecords(store, kMixed);
    // Three bytes of old content that must survive a failed save.
    WriteFile(QStringLiteral("kept.json"), "old");
    // The size limit and signal change are made in a child process, so they never affect the rest
    // of the run. The child has its own copy of the loaded store.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 16 bytes is far below the saved JSON for six records but above the 3 existing bytes.
        struct rlimit limit = {16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString message;
        const bool saved = store.SaveToFile(QStringLiteral("kept.json"), &message);
        // _exit passes the verdict as the exit code and skips the parent's cleanup code copied
        // into the child.
        const bool right = !saved && message == QStringLiteral("Assembly MVP: failed to write 'kept.json'.");
        ::_exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The old bytes are still there, so the save does not truncate the target before the whole
    // text is written.
    EXPECT_EQ(ReadFile(QStringLiteral("kept.json")), QByteArray("old"));
}

TEST(AssemblyMvpStore, SidecarFollowsTheProjectFile)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    // An empty project path stands for a project that was never saved or opened.
    ProjectState::SetCurrentProjectPath(QString());
    QString message;
    EXPECT_TRUE(store.ProjectSidecarPath(&message).isEmpty());
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: current project has not been saved or opened yet."));
    // All three sidecar calls share one signature and are called through member pointers, and each
    // must fail with the same text.
    for (auto run : {&AssemblyMvpStore::AutoLoadProjectSidecar, &AssemblyMvpStore::LoadProjectSidecar,
                     &AssemblyMvpStore::SyncProjectSidecar}) {
        message.clear();
        EXPECT_FALSE((store.*run)(&message));
        EXPECT_EQ(message, QStringLiteral("Assembly MVP: current project has not been saved or opened yet."));
    }
    // The explicit save fails too; its text is not checked.
    EXPECT_FALSE(store.SaveProjectSidecar(&message));

    // Only the last suffix goes.
    ProjectState::SetCurrentProjectPath(QStringLiteral("  projects/gear.rev2.xml "));
    // Saves do not create folders, so the project's folder must exist before the sidecar can be
    // written there.
    QDir().mkpath(QStringLiteral("projects"));
    const QString sidecar = store.ProjectSidecarPath(nullptr);
    // The path is trimmed, made absolute against the current directory, and only ".xml" is
    // replaced. "gear.rev2.xml" becomes "gear.rev2.assembly_mvp.json".
    EXPECT_EQ(sidecar, QDir::current().absoluteFilePath(QStringLiteral("projects/gear.rev2.assembly_mvp.json")));

    message = QStringLiteral("old");
    // A missing sidecar is not an error for the automatic load: it succeeds and clears the
    // message. The explicit load below reports the same case as a failure.
    EXPECT_TRUE(store.AutoLoadProjectSidecar(&message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(store.LoadProjectSidecar(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: current project sidecar was not found."));

    LoadRecords(store, kMixed);
    ASSERT_TRUE(store.SyncProjectSidecar(&message));
    // Save messages name only the file, without its folders.
    EXPECT_EQ(message, QStringLiteral("Assembly MVP saved 6 constraints to gear.rev2.assembly_mvp.json."));
    ASSERT_TRUE(QFileInfo::exists(sidecar));

    store.Clear();
    ASSERT_TRUE(store.AutoLoadProjectSidecar(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP loaded 6 constraints from gear.rev2.assembly_mvp.json."));
    EXPECT_EQ(store.ConstraintCount(), 6);
    // A fresh history with one step: the empty list before the load.
    EXPECT_EQ(store.UndoDepth(), 1);
    ASSERT_TRUE(store.LoadProjectSidecar(&message));
    ASSERT_TRUE(store.SaveProjectSidecar(&message));

    store.ClearConstraints();
    // With an empty list, a sync deletes the sidecar instead of writing an empty file.
    ASSERT_TRUE(store.SyncProjectSidecar(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: removed stale project sidecar."));
    EXPECT_FALSE(QFileInfo::exists(sidecar));
    message = QStringLiteral("old");
    // With no sidecar left to delete, the sync succeeds and clears the message.
    ASSERT_TRUE(store.SyncProjectSidecar(&message));
    EXPECT_TRUE(message.isEmpty());

    // A sidecar that cannot be read leaves an empty store and the parse text.
    WriteFile(sidecar, "[1]");
    store.Clear();
    // The array root fails to parse. The store stays empty and the parse text is passed through
    // unchanged.
    EXPECT_FALSE(store.AutoLoadProjectSidecar(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: invalid constraint file."));
    EXPECT_TRUE(store.IsEmpty());
}

TEST(AssemblyMvpStore, StaleSidecarThatCannotBeRemovedIsReported)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    // The project path is already absolute, so the sidecar path is model.assembly_mvp.json next to
    // it.
    ProjectState::SetCurrentProjectPath(QDir::current().absoluteFilePath(QStringLiteral("model.xml")));
    // A non-empty folder in the sidecar's place cannot be removed as a file.
    QDir().mkpath(QStringLiteral("model.assembly_mvp.json/inside"));
    QString message;
    // The store is expected to hold no records, so the sync takes the removal path and fails on
    // the folder.
    EXPECT_FALSE(store.SyncProjectSidecar(&message));
    EXPECT_EQ(message, QStringLiteral("Assembly MVP: failed to remove stale project sidecar."));
}

TEST(AssemblyMvpStore, AutoSolveSettingDefaultsOnAndPersists)
{
    AssemblyMvpStore& store = GetAssemblyMvpStore();
    // Auto-solve reads as on before any call to SetAutoSolveEnabled.
    EXPECT_TRUE(store.IsAutoSolveEnabled());
    store.SetAutoSolveEnabled(false);
    EXPECT_FALSE(store.IsAutoSolveEnabled());
    // Off, or with nothing enabled, auto-solve does nothing and succeeds.
    LoadRecords(store, kMixed);
    QString message = QStringLiteral("old");
    // With auto-solve off, the call succeeds and clears the message even though enabled
    // constraints are loaded.
    EXPECT_TRUE(store.AutoSolveAfterTransform(QStringLiteral("move"), &message));
    EXPECT_TRUE(message.isEmpty());
    store.SetAutoSolveEnabled(true);
    EXPECT_TRUE(store.IsAutoSolveEnabled());
    // The only record is disabled, so with auto-solve on there is still nothing to solve.
    LoadRecords(store, R"([{"id":"mvp_1","enabled":false}])");
    message = QStringLiteral("old");
    EXPECT_TRUE(store.AutoSolveAfterTransform(QStringLiteral("move"), &message));
    EXPECT_TRUE(message.isEmpty());
}

} // namespace test_assembly_store_cpp
