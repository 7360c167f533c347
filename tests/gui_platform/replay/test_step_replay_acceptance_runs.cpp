// The STEP replay acceptance run through the rebuild: an accepted box with its diagnostics and
// its candidate left in the document, a batch of one pass and one fail, and the trace lines a
// run writes to standard error, read from a child process.

#include "PythonCommandManager.h"

#include "OvraTestSupport.h"
#include "ReplayFixtures.h"
#include "scripting/ScriptingTestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_step_replay_acceptance_runs_cpp {

using namespace replay_fixture;

namespace {

class StepReplayAcceptanceRuns : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    PythonCommandManager cad;
};

// What one acceptance run writes to standard error in a child process with the trace switch
// at `trace`; the child's exit code says whether the run was accepted (0) or not (1).
std::string TraceOfChild(const QString& path, const char* trace, int& exitCode)
{
    const std::string log = ovra_test::CaseFolder() + "/stderr.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            ::_exit(3);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
        if (trace)
            ::setenv("OVRA_STEP_ACCEPTANCE_TRACE", trace, 1);
        else
            ::unsetenv("OVRA_STEP_ACCEPTANCE_TRACE");
        PythonCommandManager cad;
        const bool accepted = cad.runStepReplayAcceptance(path).value("accepted").toBool();
        ::_exit(accepted ? 0 : 1);
    }
    int status = 0;
    exitCode = -1;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    return ovra_test::ReadFile(log);
}

QStringList TraceLines(const std::string& text)
{
    QStringList lines;
    for (const QString& line : QString::fromStdString(text).split('\n')) {
        if (line.startsWith("[StepReplayAcceptance]"))
            lines.append(line);
    }
    return lines;
}

} // namespace

TEST_F(StepReplayAcceptanceRuns, AnAcceptedBoxWithItsDiagnostics)
{
    const QString box = WriteFixture(Fixture::Box);
    const QStringList before = scripting_test::ShapeNames();
    const QVariantMap result = cad.runStepReplayAcceptance(box);
    ASSERT_TRUE(result.value("accepted").toBool()) << result.value("failureReason").toString().toStdString();
    EXPECT_FALSE(result.contains("failureReason"));
    EXPECT_EQ(result.value("diagnosticFaceBuildFailedIndex").toInt(), -1);
    EXPECT_TRUE(result.value("diagnosticPromotedValid").toBool());
    EXPECT_TRUE(result.value("buildStrictValidationAccepted").toBool());
    EXPECT_TRUE(result.value("candidateShapeValidAfterHealing").toBool());
    EXPECT_FALSE(result.value("candidateShapeHealed").toBool());
    EXPECT_EQ(result.value("candidateOpenShellCount").toInt(), 0);
    EXPECT_EQ(result.value("candidateInvalidFaceCount").toInt(), 0);
    EXPECT_TRUE(result.value("equivalence").toMap().value("equivalent").toBool());
    EXPECT_FALSE(result.value("equivalence").toMap().contains("sourceShape"));
    EXPECT_FALSE(result.value("sourceShapeName").toString().isEmpty());

    const QString candidate = result.value("candidateShapeName").toString();
    EXPECT_TRUE(QRegularExpression("^ReplayAcceptance_box_[0-9]+$").match(candidate).hasMatch())
        << candidate.toStdString();
    const QStringList after = scripting_test::ShapeNames();
    EXPECT_EQ(after, before + QStringList{candidate});
    EXPECT_EQ(cad.getLastStepReplayAcceptance(), result);
    // The rebuild is a named command: the equivalence memo it cleared stays empty.
    EXPECT_TRUE(cad.getLastShapeEquivalence().isEmpty());

    // A second run leaves a second candidate under a name of its own.
    const QString second = cad.runStepReplayAcceptance(box).value("candidateShapeName").toString();
    EXPECT_NE(second, candidate);
    EXPECT_EQ(scripting_test::ShapeNames().size(), after.size() + 1);
}

TEST_F(StepReplayAcceptanceRuns, ABatchOfOnePassAndOneFail)
{
    const QString box = WriteFixture(Fixture::Box);
    const QString missing = QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath("missing.step");
    const QVariantMap batch = cad.runStepReplayAcceptanceBatch({box, missing});
    EXPECT_FALSE(batch.value("accepted").toBool());
    EXPECT_EQ(batch.value("totalCount").toInt(), 2);
    EXPECT_EQ(batch.value("passedCount").toInt(), 1);
    EXPECT_EQ(batch.value("failedCount").toInt(), 1);
    const QVariantList cases = batch.value("cases").toList();
    ASSERT_EQ(cases.size(), 2);
    EXPECT_EQ(cases[0].toMap().value("stepFilePath").toString(), box);
    EXPECT_TRUE(cases[0].toMap().value("accepted").toBool());
    EXPECT_EQ(cases[1].toMap().value("stepFilePath").toString(), missing);
    EXPECT_EQ(cases[1].toMap().value("failureReason").toString(), "step_file_not_found");
    EXPECT_EQ(cad.getLastStepReplayAcceptanceBatch(), batch);
    // The last case is the last single result.
    EXPECT_EQ(cad.getLastStepReplayAcceptance(), cases[1].toMap());

    EXPECT_TRUE(cad.runStepReplayAcceptanceBatch({box}).value("accepted").toBool());
    EXPECT_TRUE(cad.executeCommand("runStepReplayAcceptanceBatch", {{"paths", QStringList{box}}}));
    EXPECT_TRUE(cad.executeCommand("RUNSTEPREPLAYACCEPTANCE", {{"stepFilePath", box}}));
    EXPECT_TRUE(cad.getLastStepReplayAcceptance().value("accepted").toBool());
}

TEST_F(StepReplayAcceptanceRuns, TraceLinesFromAChildProcess)
{
    const QString box = WriteFixture(Fixture::Box);
    int exitCode = -1;
    const QStringList stages{"reader.start",    "reader.summary",   "reader.source_shape", "reader.solid_payload",
                             "build.strict",    "candidate.lookup", "equivalence.compare"};
    QStringList expected;
    for (const QString& stage : stages)
        expected.append(QStringLiteral("[StepReplayAcceptance] stage=%1 file=%2").arg(stage, box));

    EXPECT_EQ(TraceLines(TraceOfChild(box, "1", exitCode)), expected);
    EXPECT_EQ(exitCode, 0);

    const QString missing = QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath("missing.step");
    EXPECT_TRUE(TraceLines(TraceOfChild(missing, "1", exitCode)).isEmpty());
    EXPECT_EQ(exitCode, 1);

    // Off for 0, a text that is no number, and no variable at all.
    for (const char* off : {"0", "-2", "yes", static_cast<const char*>(nullptr)}) {
        EXPECT_TRUE(TraceLines(TraceOfChild(box, off, exitCode)).isEmpty()) << (off ? off : "unset");
        EXPECT_EQ(exitCode, 0);
    }
}

} // namespace test_step_replay_acceptance_runs_cpp
