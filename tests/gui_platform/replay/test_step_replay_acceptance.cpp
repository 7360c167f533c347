// The STEP replay acceptance run where it stops before the rebuild: every failure code with
// exactly the keys of its stage, the scope rule, an entity id that names no solid, and the
// batch over no file.

#include "PythonCommandManager.h"

#include "CStepFileReader.h"
#include "OvraTestSupport.h"
#include "ReplayFixtures.h"
#include "StepReplayIR.h"
#include "scripting/ScriptingTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace test_step_replay_acceptance_cpp {

using namespace replay_fixture;

namespace {

// Each test starts scripting afresh and runs acceptance through its own PythonCommandManager.
class StepReplayAcceptance : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    PythonCommandManager cad;
};

// The keys every result carries from the start, listed in sorted order to match
// QVariantMap::keys().
const QStringList kStartKeys{"accepted", "entityId", "failureReason", "scope", "stepFilePath"};

// Sorts a copy so that combined key lists compare against QVariantMap::keys().
QStringList Sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// The keys of a result that reached the solid summary: the start keys plus the three counts.
QStringList SummaryKeys() { return Sorted(kStartKeys + QStringList{"faceCount", "shellCount", "solidCount"}); }

// Solid ids in summary order, or an empty list when the replay reader cannot read the file.
std::vector<std::uint64_t> SolidIds(const QString& path)
{
    CStepFileReader reader;
    reader.SetInputFileName(path);
    std::vector<std::uint64_t> ids;
    if (!reader.ReadSynchronously())
        return ids;
    for (const Ovra::ReplayIRSolid& solid : reader.BuildReplayIRSummary().solids)
        ids.push_back(solid.id);
    return ids;
}

} // namespace

TEST_F(StepReplayAcceptance, EachEarlyFailureCarriesTheKeysOfItsStage)
{
    const QString box = WriteFixture(Fixture::Box);
    const QString twoParts = WriteFixture(Fixture::TwoParts);
    const QString face = WriteFixture(Fixture::LoneFace);
    const QString text = WriteFixture(Fixture::NotStep);
    ASSERT_FALSE(box.isEmpty() || twoParts.isEmpty() || face.isEmpty() || text.isEmpty());
    const std::vector<std::uint64_t> partIds = SolidIds(twoParts);
    // Two ids are required, so partIds[1] is valid below.
    ASSERT_EQ(partIds.size(), 2u);

    const QString missing = QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath("missing.step");
    struct Case
    {
        QString path;
        QString scope;
        qulonglong entityId;
        const char* reason;
        QStringList keys;
    };
    // Each stage adds its own keys. A blank path counts as not found. The scopes face and shell,
    // even padded, are refused. Text adds readerError. A lone face stops at the summary. Two
    // solids without an id are ambiguous. Id 999 names no solid in the box file, so the payload
    // comes back empty with both payload counts at 0.
    const Case cases[] = {
        {missing, "auto", 0, "step_file_not_found", kStartKeys},
        {"   ", "auto", 0, "step_file_not_found", kStartKeys},
        {box, "face", 0, "unsupported_scope", kStartKeys},
        {box, " shell ", 5, "unsupported_scope", kStartKeys},
        {text, "auto", 0, "step_reader_failed", Sorted(kStartKeys + QStringList{"readerError"})},
        {face, "", 0, "no_solid_summary", SummaryKeys()},
        {twoParts, "auto", 0, "ambiguous_solid_entity", SummaryKeys()},
        // The entity step passes with the id of one of the two solids; the two parts then
        // leave no single source shape.
        {twoParts, "solid", partIds[1], "ambiguous_source_shape", SummaryKeys()},
        {box, "auto", 999, "empty_solid_payload",
         Sorted(SummaryKeys() + QStringList{"payloadExactBrepLength", "payloadShellCount"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const QVariantMap result = cad.runStepReplayAcceptance(c.path, c.scope, c.entityId);
        EXPECT_EQ(result.value("failureReason").toString(), c.reason);
        EXPECT_EQ(result.keys(), c.keys);
        EXPECT_FALSE(result.value("accepted").toBool());
        // Path, scope and entity id are echoed unchanged, padding included.
        EXPECT_EQ(result.value("stepFilePath").toString(), c.path);
        EXPECT_EQ(result.value("scope").toString(), c.scope);
        EXPECT_EQ(result.value("entityId").toULongLong(), c.entityId);
        EXPECT_EQ(cad.getLastStepReplayAcceptance(), result);
    }

    // Called with only a path, which exercises the default scope and entity id.
    EXPECT_FALSE(cad.runStepReplayAcceptance(text).value("readerError").toString().isEmpty());
    const QVariantMap ambiguous = cad.runStepReplayAcceptance(twoParts);
    EXPECT_EQ(ambiguous.value("solidCount").toInt(), 2);
    EXPECT_EQ(ambiguous.value("shellCount").toInt(), 2);
    // Two boxes, each with one shell of six faces, give 12 faces.
    EXPECT_EQ(ambiguous.value("faceCount").toInt(), 12);
    const QVariantMap noSolid = cad.runStepReplayAcceptance(face);
    EXPECT_EQ(noSolid.value("solidCount").toInt(), 0);
    EXPECT_EQ(noSolid.value("faceCount").toInt(), 1);
    const QVariantMap empty = cad.runStepReplayAcceptance(box, "auto", 999);
    EXPECT_EQ(empty.value("payloadShellCount").toInt(), 0);
    EXPECT_EQ(empty.value("payloadExactBrepLength").toInt(), 0);
    // The box's own solid is still counted even though id 999 names none.
    EXPECT_EQ(empty.value("solidCount").toInt(), 1);
}

TEST_F(StepReplayAcceptance, TheSolidScopeInAnyCaseBehavesLikeAuto)
{
    const QString box = WriteFixture(Fixture::Box);
    const QVariantMap result = cad.runStepReplayAcceptance(box, "  SOLID ");
    // "  SOLID " passes the scope check but is recorded as given.
    EXPECT_NE(result.value("failureReason").toString(), "unsupported_scope");
    EXPECT_EQ(result.value("scope").toString(), "  SOLID ");
    // The one solid's id replaces the 0 passed.
    EXPECT_EQ(result.value("entityId").toULongLong(), SolidIds(box).at(0));
    // The box rebuilds completely: one shell of six faces, no failed face (index -1), and one
    // closed shell promoted to a valid solid.
    EXPECT_EQ(result.value("payloadShellCount").toInt(), 1);
    EXPECT_EQ(result.value("payloadFaceCount").toInt(), 6);
    EXPECT_EQ(result.value("diagnosticFaceBuildFailedIndex").toInt(), -1);
    EXPECT_EQ(result.value("diagnosticRebuiltFaceCount").toInt(), 6);
    EXPECT_FALSE(result.value("diagnosticSewedShapeNull").toBool());
    EXPECT_TRUE(result.value("diagnosticSewedHasShell").toBool());
    EXPECT_EQ(result.value("diagnosticShellCount").toInt(), 1);
    EXPECT_EQ(result.value("diagnosticClosedShellCount").toInt(), 1);
    EXPECT_EQ(result.value("diagnosticMakeSolidReadyCount").toInt(), 1);
    EXPECT_TRUE(result.value("diagnosticPromotedHasSolid").toBool());
    EXPECT_TRUE(result.value("diagnosticPromotedValid").toBool());
}

TEST_F(StepReplayAcceptance, ABatchOverNoFile)
{
    // With no file, the result is not accepted, every count is 0, the scope is kept and the case
    // list is empty: exactly these six keys.
    const QVariantMap batch = cad.runStepReplayAcceptanceBatch({}, "solid");
    const QVariantMap expected{{"accepted", false},  {"scope", "solid"},        {"totalCount", 0},
                               {"passedCount", 0},   {"failedCount", 0},        {"cases", QVariantList()}};
    EXPECT_EQ(batch, expected);
    EXPECT_EQ(cad.getLastStepReplayAcceptanceBatch(), expected);
}

} // namespace test_step_replay_acceptance_cpp
