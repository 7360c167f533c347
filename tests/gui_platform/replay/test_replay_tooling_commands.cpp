// The STEP replay tooling names of executeCommand: the script export with its path keys, the
// comparison with its fallback keys, and the acceptance run and batch, each keeping its record
// and none touching the history or the last error detail.

#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"

#include "OvraTestSupport.h"
#include "ReplayFixtures.h"
#include "scripting/ScriptingTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

namespace test_replay_tooling_commands_cpp {

using namespace replay_fixture;

namespace {

// Each test gets a fresh scripting start and its own PythonCommandManager. ExpectNoTrace asserts
// that a tooling command left the history, the last error detail and the last created shape name
// empty.
class ReplayToolingCommands : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    void ExpectNoTrace() const
    {
        EXPECT_TRUE(cad.record().m_history.empty());
        EXPECT_EQ(cad.getLastErrorDetail(), QString());
        EXPECT_EQ(cad.record().m_lastCreatedShapeName, QString());
    }

    PythonCommandManager cad;
};

// Joins a file name onto the current test case folder.
QString CasePath(const QString& name) { return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name); }

} // namespace

TEST_F(ReplayToolingCommands, ExportTakesFilePathWhenStepFilePathIsEmpty)
{
    const QString step = WriteFixture(Fixture::Box);
    ASSERT_FALSE(step.isEmpty());
    const QString missing = CasePath("missing.step");
    struct Case
    {
        const char* name;
        QVariantMap args;
        bool expected;
    };
    // The cases show the key rule. The command name is matched case-insensitively after trimming.
    // A non-blank stepFilePath wins over filePath, even when it is missing and filePath is good
    // (case d fails). A blank stepFilePath falls back to a trimmed filePath, and with neither key
    // the export fails.
    const Case cases[] = {
        {"exportStepReplayScript", {{"filePath", step}, {"outputPath", CasePath("a.py")}}, true},
        {"  EXPORTSTEPREPLAYSCRIPT ", {{"stepFilePath", step}, {"filePath", missing}, {"outputPath", CasePath("b.py")}}, true},
        {"ExportStepReplayScript", {{"stepFilePath", "  "}, {"filePath", " " + step + " "}, {"outputPath", CasePath("c.py")}}, true},
        {"exportstepreplayscript", {{"stepFilePath", missing}, {"filePath", step}, {"outputPath", CasePath("d.py")}}, false},
        {"exportStepReplayScript", {{"outputPath", CasePath("e.py")}}, false},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so each case checks only its own capture.
        scripting_test::DebugCapture lines;
        EXPECT_EQ(cad.executeCommand(c.name, c.args), c.expected) << c.name;
        const QString output = c.args.value("outputPath").toString();
        // The output file exists exactly when the command reports success.
        EXPECT_EQ(QFileInfo::exists(output), c.expected) << output.toStdString();
        EXPECT_TRUE(lines.Contains(c.expected ? "[PyCmd] ExportStepReplayScript ->" : "[PyCmd] ExportStepReplayScript failed"));
        ExpectNoTrace();
    }
    // Without an output path the script lands beside the STEP file.
    EXPECT_TRUE(cad.executeCommand("exportStepReplayScript", {{"filePath", step}, {"scope", "solid"}}));
    // The default name is the STEP file's stem followed by ".replay_solid"; exactly one such
    // script must appear beside box.step.
    EXPECT_EQ(QDir(QFileInfo(step).absolutePath()).entryList({"box.replay_solid*.py"}).size(), 1);
}

TEST_F(ReplayToolingCommands, ComparisonReadsFallbackKeysAndKeepsARecordThatSaysDifferent)
{
    AddNamedShape("A", BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape());
    // B is one unit taller than A, so the pair differs by about a tenth in volume.
    AddNamedShape("B", BRepPrimAPI_MakeBox(10.0, 10.0, 11.0).Shape());

    EXPECT_TRUE(cad.executeCommand("compareShapeEquivalence", {{"source", "A"}, {"candidate", "A"}}));
    EXPECT_TRUE(cad.getLastShapeEquivalence().value("equivalent").toBool());
    ExpectNoTrace();

    // Blank first keys fall back; a record that says "different" is kept.
    EXPECT_FALSE(cad.executeCommand(" CompareShapeEquivalence", {{"source", " "},
                                                                 {"sourceShape", "A"},
                                                                 {"candidateShape", " B "},
                                                                 {"relativeTolerance", 0.01}}));
    // The record holds the names as resolved: "source" is blank, so "sourceShape" supplies A;
    // "candidate" is absent, so "candidateShape" supplies B after trimming. The absolute tolerance
    // keeps its default of 1e-6.
    QVariantMap record = cad.getLastShapeEquivalence();
    EXPECT_EQ(record.value("sourceShape").toString(), "A");
    EXPECT_EQ(record.value("candidateShape").toString(), "B");
    EXPECT_EQ(record.value("relativeTolerance").toDouble(), 0.01);
    EXPECT_EQ(record.value("absoluteTolerance").toDouble(), 1e-6);
    EXPECT_FALSE(record.value("equivalent").toBool());
    EXPECT_TRUE(record.value("failedChecks").toStringList().contains("bbox_mismatch"));
    ExpectNoTrace();

    // With a generous tolerance the same pair passes.
    EXPECT_TRUE(cad.executeCommand("COMPARESHAPEEQUIVALENCE",
                                   {{"source", "A"}, {"candidate", "B"}, {"relativeTolerance", 0.2}}));

    scripting_test::DebugCapture lines;
    // A failing command leaves the record empty, whereas a direct slot call with a bad name keeps
    // the previous result (see the shape equivalence slot tests).
    EXPECT_FALSE(cad.executeCommand("compareShapeEquivalence", {{"source", "A"}, {"candidate", "Nowhere"}}));
    EXPECT_TRUE(cad.getLastShapeEquivalence().isEmpty());
    EXPECT_TRUE(lines.Contains("[PyCmd] CompareShapeEquivalence failed"));
    ExpectNoTrace();
}

TEST_F(ReplayToolingCommands, AcceptanceNamesKeepTheirRecords)
{
    const QString missing = CasePath("nothing.step");
    // The path is recorded trimmed, while the scope is kept exactly as passed.
    EXPECT_FALSE(cad.executeCommand("runStepReplayAcceptance", {{"stepFilePath", " " + missing + " "}, {"scope", "Solid"}}));
    QVariantMap single = cad.getLastStepReplayAcceptance();
    EXPECT_EQ(single.value("failureReason").toString(), "step_file_not_found");
    EXPECT_EQ(single.value("stepFilePath").toString(), missing);
    EXPECT_EQ(single.value("scope").toString(), "Solid");
    ExpectNoTrace();

    struct Case
    {
        QVariantMap args;
        int total;
    };
    // stepFilePaths wins while it is non-empty (total 1). An empty list falls back to paths, where
    // duplicates count (total 2). "files" is accepted as a QVariantList (total 3), and no key at
    // all gives 0.
    const Case cases[] = {
        {{{"stepFilePaths", QStringList{missing}}, {"paths", QStringList{missing, missing}}}, 1},
        {{{"stepFilePaths", QStringList{}}, {"paths", QStringList{missing, missing}}}, 2},
        {{{"files", QVariantList{missing, missing, missing}}}, 3},
        {{}, 0},
    };
    for (const Case& c : cases) {
        // The batch reports false even over zero files.
        EXPECT_FALSE(cad.executeCommand("RunStepReplayAcceptanceBatch", c.args));
        const QVariantMap batch = cad.getLastStepReplayAcceptanceBatch();
        EXPECT_EQ(batch.value("totalCount").toInt(), c.total);
        // Every listed file is missing, so each one fails and failedCount equals totalCount; the
        // scope defaults to "auto".
        EXPECT_EQ(batch.value("failedCount").toInt(), c.total);
        EXPECT_EQ(batch.value("scope").toString(), "auto");
        ExpectNoTrace();
    }
}

} // namespace test_replay_tooling_commands_cpp
