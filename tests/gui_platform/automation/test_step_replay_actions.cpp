// The STEP replay runs through the service: acceptance of generated files (missing, a scope
// other than a solid's, two solids, one box), a batch of one pass and one fail, the replay
// script export, the reading of their arguments and the refusals that leave everything as it
// was.
#include "AutomationTestSupport.h"

#include "OvraTestSupport.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "TirvelStepReplayParameters.h"
#include "scripting/ScriptingTestSupport.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Writer.hxx>
#include <gp_Pnt.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>

namespace test_step_replay_actions_cpp {

using namespace automation_test;

namespace {

// Each test builds its own TirvelAutomationService, and every file it writes or expects lies under
// the case folder.
class AutomationStepReplayTest : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    // Joins `name` onto the case folder, so "missing.step" names a file the tests never write.
    static QString inCase(const QString& name)
    {
        return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
    }

    // Each shape a root of its own, written by the plain STEP writer.
    static QString writeSolids(const QString& name, std::initializer_list<TopoDS_Shape> shapes)
    {
        const QString path = inCase(name);
        STEPControl_Writer writer;
        // Each shape gets its own Transfer with STEPControl_AsIs, so two boxes give a file with
        // two roots. The two-solid test relies on that for its solidCount of 2. EXPECT rather than
        // ASSERT lets a failed write still return the path.
        for (const TopoDS_Shape& shape : shapes)
            EXPECT_EQ(writer.Transfer(shape, STEPControl_AsIs), IFSelect_RetDone);
        EXPECT_EQ(writer.Write(path.toUtf8().constData()), IFSelect_RetDone);
        return path;
    }

    // A 10 by 20 by 30 box is one solid with six faces, which is where the accepted run's
    // faceCount of 6 comes from.
    static QString writeBox() { return writeSolids("box.step", {BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape()}); }

    // QJsonValue::toObject gives an empty object when "data" is missing, so a check on it fails on
    // its values rather than crashing.
    static QJsonObject dataOf(const QJsonObject& result) { return result.value("data").toObject(); }

    static QStringList shapeNames() { return scripting_test::ShapeNames(); }
};

// The thirteen keys of a single acceptance's data. The tests check both the count and each name,
// so any key that is added, dropped or renamed fails.
const char* const kAcceptanceKeys[] = {"accepted",         "stepFilePath",      "scope",
                                       "entityId",         "failureReason",     "solidCount",
                                       "shellCount",       "faceCount",         "payloadShellCount",
                                       "payloadFaceCount", "sourceShapeName",   "candidateShapeName",
                                       "equivalence"};

// Sets `key` to `path`, then merges in the members of `more`. Empty or unparsable `more` adds
// nothing, and a member named `key` would replace the path. Going through QJsonObject escapes the
// path, unlike the QStringLiteral templates that only insert ids.
QString argsWithPath(const char* key, const QString& path, const QString& more = QString())
{
    QJsonObject args{{key, path}};
    const QJsonObject extra = QJsonDocument::fromJson(more.toUtf8()).object();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        args.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
}

} // namespace

// A blank path counts as missing, and so do an empty array and an array of blanks. Each refusal
// gives INVALID_ARGUMENT with the same message, and afterwards neither stored report is available.
TEST_F(AutomationStepReplayTest, AMissingPathIsRefusedBeforeAnyRun)
{
    TirvelAutomationService service;
    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
    };
    // Each entry pairs an action and its raw JSON arguments with the exact refusal message it must
    // give.
    const Case cases[] = {
        {"step_replay.run_acceptance", "{}", "Missing required argument: step_file_path"},
        {"step_replay.run_acceptance", R"({"step_file_path": "  ", "scope": "solid"})",
         "Missing required argument: step_file_path"},
        {"step_replay.export_script", R"({"output_path": "x.py"})", "Missing required argument: step_file_path"},
        {"step_replay.run_acceptance_batch", R"({"step_file_paths": []})",
         "Missing required argument: step_file_paths"},
        {"step_replay.run_acceptance_batch", R"({"step_file_paths": [" ", ""]})",
         "Missing required argument: step_file_paths"},
        {"step_replay.run_acceptance_batch", "{}", "Missing required argument: step_file_paths"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args;
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
    }
    // A refusal stores no report, so both getters still answer "not available".
    EXPECT_FALSE(dataOf(Call(service, "step_replay.get_last_acceptance")).value("available").toBool());
    EXPECT_FALSE(dataOf(Call(service, "step_replay.get_last_acceptance_batch")).value("available").toBool());
}

// A run that stops on its input is still ok=true with the usual message. The refusal is carried in
// accepted=false and failureReason.
TEST_F(AutomationStepReplayTest, ARunThatStopsEarlyStillSucceedsWithEveryKey)
{
    TirvelAutomationService service;
    const QString box = writeBox();
    struct Case
    {
        QString args;
        const char* reason;
        const char* scope;
    };
    // The missing file keeps the default scope "auto". " face " comes back trimmed as "face", and
    // both shell and face scopes are refused as unsupported.
    const Case cases[] = {
        {argsWithPath("step_file_path", inCase("missing.step")), "step_file_not_found", "auto"},
        {argsWithPath("step_file_path", box, R"({"scope": "shell"})"), "unsupported_scope", "shell"},
        {argsWithPath("step_file_path", box, R"({"scope": " face "})"), "unsupported_scope", "face"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, "step_replay.run_acceptance", c.args);
        ASSERT_TRUE(result.value("ok").toBool()) << c.args.toStdString();
        EXPECT_EQ(result.value("message").toString(), "Step replay acceptance completed.");
        const QJsonObject data = dataOf(result);
        EXPECT_FALSE(data.value("accepted").toBool());
        EXPECT_EQ(data.value("failureReason").toString(), c.reason);
        EXPECT_EQ(data.value("scope").toString(), c.scope);
        // The keys a run that stopped early never filled are there, empty.
        EXPECT_EQ(data.keys().size(), int(std::size(kAcceptanceKeys)));
        for (const char* key : kAcceptanceKeys)
            EXPECT_TRUE(data.contains(key)) << key;
        // A stopped run leaves counts and equivalence null, not 0, in every one of these cases.
        EXPECT_TRUE(data.value("solidCount").isNull());
        EXPECT_TRUE(data.value("equivalence").isNull());
    }
    // Nothing was rebuilt.
    EXPECT_TRUE(shapeNames().isEmpty());
}

// The second box starts at x=20, so the two solids are apart. With no entity_id the run cannot
// choose between them, reports ambiguous_solid_entity with solidCount 2, and adds no shape.
TEST_F(AutomationStepReplayTest, TwoSolidsWithoutAnIdAreAmbiguous)
{
    TirvelAutomationService service;
    const QString two = writeSolids("two.step", {BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape(),
                                                 BRepPrimAPI_MakeBox(gp_Pnt(20.0, 0.0, 0.0), 5.0, 5.0, 5.0).Shape()});
    const QJsonObject data = dataOf(Call(service, "step_replay.run_acceptance", argsWithPath("step_file_path", two)));
    EXPECT_FALSE(data.value("accepted").toBool());
    EXPECT_EQ(data.value("failureReason").toString(), "ambiguous_solid_entity");
    EXPECT_EQ(data.value("solidCount").toInt(), 2);
    // 0 here is the same value the reading gives when no entity_id is passed.
    EXPECT_EQ(data.value("entityId").toDouble(), 0.0);
    EXPECT_TRUE(shapeNames().isEmpty());
}

TEST_F(AutomationStepReplayTest, OneBoxIsAcceptedAndItsCandidateStays)
{
    TirvelAutomationService service;
    const QString box = writeBox();
    // Upper-case "SOLID" is accepted as the solid scope, yet the data echoes it exactly as it was
    // passed.
    const QJsonObject result =
        Call(service, "step_replay.run_acceptance", argsWithPath("step_file_path", box, R"({"scope": "SOLID"})"));
    ASSERT_TRUE(result.value("ok").toBool());
    const QJsonObject data = dataOf(result);
    ASSERT_TRUE(data.value("accepted").toBool()) << data.value("failureReason").toString().toStdString();
    EXPECT_EQ(data.keys().size(), int(std::size(kAcceptanceKeys)));
    // The scope as passed; the id of the solid the run chose.
    EXPECT_EQ(data.value("scope").toString(), "SOLID");
    EXPECT_EQ(data.value("stepFilePath").toString(), box);
    // The run fills in the id of the solid it picked, above the 0 that means none.
    EXPECT_GT(data.value("entityId").toDouble(), 0.0);
    EXPECT_TRUE(data.value("failureReason").isNull());
    EXPECT_EQ(data.value("solidCount").toInt(), 1);
    EXPECT_EQ(data.value("faceCount").toInt(), 6);
    EXPECT_EQ(data.value("payloadFaceCount").toInt(), 6);
    EXPECT_TRUE(data.value("equivalence").toObject().value("equivalent").toBool());
    const QString candidate = data.value("candidateShapeName").toString();
    // The rebuilt candidate's name starts with a fixed prefix plus the STEP file's base name
    // ("box"), and it stays in the document after the run.
    EXPECT_TRUE(candidate.startsWith("ReplayAcceptance_box_")) << candidate.toStdString();
    EXPECT_TRUE(shapeNames().contains(candidate));

    // The whole report, diagnostics included, stays with this service's scripting object; the
    // solid's id given back selects the same solid.
    const QJsonObject last = dataOf(Call(service, "step_replay.get_last_acceptance"));
    // The stored report carries more than the thirteen data keys, for example
    // diagnosticRebuiltFaceCount.
    EXPECT_TRUE(last.value("report").toObject().contains("diagnosticRebuiltFaceCount"));
    // The id arrives as a JSON double. It is turned back into a decimal string because the reading
    // takes entity_id as a digit string, as in the reading test's 18446744073709551615.
    const QString id = QString::number(qulonglong(data.value("entityId").toDouble()));
    const QJsonObject again = dataOf(Call(service, "step_replay.run_acceptance",
                                          argsWithPath("step_file_path", box, QStringLiteral(R"({"entity_id": "%1"})").arg(id))));
    EXPECT_TRUE(again.value("accepted").toBool());
    EXPECT_EQ(QString::number(qulonglong(again.value("entityId").toDouble())), id);
}

TEST_F(AutomationStepReplayTest, ABatchOfOnePassAndOneFail)
{
    TirvelAutomationService service;
    const QString box = writeBox();
    const QString missing = inCase("missing.step");
    // The blank middle entry is dropped, so the batch counts two cases, not three. The tolerance
    // is given as the string "1e-5", which the reading accepts the way it accepts "2e-3".
    const QJsonObject args{{"step_file_paths", QJsonArray{box, "  ", missing}}, {"absolute_tolerance", "1e-5"}};
    const QJsonObject result = Call(service, "step_replay.run_acceptance_batch",
                                    QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(result.value("ok").toBool());
    EXPECT_EQ(result.value("message").toString(), "Step replay batch acceptance completed.");
    const QJsonObject data = dataOf(result);
    // QJsonObject keeps its keys sorted, so the expected list is written in alphabetical order.
    EXPECT_EQ(QStringList(data.keys()),
              QStringList({"accepted", "cases", "failedCount", "passedCount", "scope", "totalCount"}));
    EXPECT_FALSE(data.value("accepted").toBool());
    // No scope was passed, so the batch reports the default "auto".
    EXPECT_EQ(data.value("scope").toString(), "auto");
    EXPECT_EQ(data.value("totalCount").toInt(), 2);
    EXPECT_EQ(data.value("passedCount").toInt(), 1);
    EXPECT_EQ(data.value("failedCount").toInt(), 1);
    const QJsonArray cases = data.value("cases").toArray();
    ASSERT_EQ(cases.size(), 2);
    // The cases keep the input order with the blank removed: box first, then the missing file.
    EXPECT_EQ(cases.at(0).toObject().value("stepFilePath").toString(), box);
    EXPECT_TRUE(cases.at(0).toObject().value("accepted").toBool());
    EXPECT_EQ(cases.at(1).toObject().value("failureReason").toString(), "step_file_not_found");

    EXPECT_TRUE(dataOf(Call(service, "step_replay.get_last_acceptance_batch")).value("available").toBool());
    // The last single report is the batch's last case.
    EXPECT_EQ(
        dataOf(Call(service, "step_replay.get_last_acceptance")).value("report").toObject().value("stepFilePath").toString(),
        missing);
}

// With no output_path the script goes into the STEP file's own folder. With one, it goes where
// asked, and the missing folders are made.
TEST_F(AutomationStepReplayTest, TheScriptExportWritesBesideTheFileOrWhereAsked)
{
    TirvelAutomationService service;
    const QString box = writeBox();

    const QJsonObject beside = Call(service, "step_replay.export_script", argsWithPath("step_file_path", box));
    ASSERT_TRUE(beside.value("ok").toBool()) << beside.value("message").toString().toStdString();
    EXPECT_EQ(beside.value("message").toString(), "Step replay script exported.");
    QJsonObject data = dataOf(beside);
    // The export's data uses the argument spellings (snake_case), not the camelCase keys of an
    // acceptance report.
    EXPECT_EQ(QStringList(data.keys()), QStringList({"entity_id", "output_path", "scope", "step_file_path"}));
    EXPECT_EQ(data.value("step_file_path").toString(), box);
    EXPECT_EQ(data.value("scope").toString(), "auto");
    // No entity_id was passed, so the default 0 is echoed back.
    EXPECT_EQ(data.value("entity_id").toDouble(), 0.0);
    const QString written = data.value("output_path").toString();
    EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(box).absolutePath());
    EXPECT_TRUE(QFileInfo(written).fileName().startsWith("box.replay_solid_")) << written.toStdString();
    EXPECT_TRUE(QFileInfo::exists(written));

    // A name without a suffix gets ".py"; missing folders are made.
    const QString asked = inCase("scripts/deep/replay");
    data = dataOf(Call(service, "step_replay.export_script",
                       argsWithPath("step_file_path", box,
                                    QStringLiteral(R"({"output_path": "%1", "scope": "manifest"})").arg(asked))));
    EXPECT_EQ(data.value("output_path").toString(), asked + ".py");
    EXPECT_EQ(data.value("scope").toString(), "manifest");
    EXPECT_TRUE(QFileInfo::exists(asked + ".py"));
    // Exporting reads the file only: no shape is added.
    EXPECT_TRUE(shapeNames().isEmpty());
}

// Each case is refused the same way: SCRIPT_EXECUTION_FAILED with one generic message that names
// no path. No script is left in the case folder afterwards.
TEST_F(AutomationStepReplayTest, AFailedExportNamesNoPath)
{
    TirvelAutomationService service;
    const QString box = writeBox();
    const QString notStep = inCase("box.txt");
    // QFile::copy will not overwrite an existing file. ASSERT makes sure the .txt copy of the box
    // really exists before its case runs.
    ASSERT_TRUE(QFile::copy(box, notStep));
    const QString cases[] = {
        argsWithPath("step_file_path", inCase("missing.step")),
        argsWithPath("step_file_path", notStep),
        argsWithPath("step_file_path", box, R"({"scope": "edge"})"),
        // The largest id there is reaches the file object whole, and names no entity of the box.
        argsWithPath("step_file_path", box, R"({"scope": "solid", "entity_id": "18446744073709551615"})"),
    };
    for (const QString& args : cases) {
        const QJsonObject result = Call(service, "step_replay.export_script", args);
        EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED") << args.toStdString();
        EXPECT_EQ(result.value("message").toString(), "Failed to export step replay script.");
    }
    // The box and the copies live in the case folder, so an empty *.py listing shows that no
    // failed export wrote a script.
    EXPECT_EQ(QDir(QFileInfo(box).absolutePath()).entryList({"*.py"}, QDir::Files), QStringList());
}

// Each refusal is an INVALID_ARGUMENT from the argument check. Afterwards the shapes, the
// selection, both stored reports and the case folder's scripts must be as they were.
TEST_F(AutomationStepReplayTest, RefusedArgumentsChangeNothing)
{
    TirvelAutomationService service;
    const QString box = writeBox();
    // A named, selected shape gives the later checks something that a wrongly run request could
    // change.
    scripting_test::AddNamedBox("Kept");
    ScriptingObjectOf(service)->selectShapeNames({"Kept"}, true);
    struct Case
    {
        const char* action;
        QString args;
        const char* message;
    };
    // The shared message for ids outside 0 to 2^64-1: -1 is below the range, while
    // 18446744073709551616 (2^64) and 1e20 are above it.
    const QString whole = "arguments.entity_id is out of range. Expected a whole number from 0 to 18446744073709551615.";
    // A fraction is refused as the wrong type, whether given as a number (1.5) or a string
    // ("7.25"), and so is a word. A null tolerance, a nested array element and a bare string in
    // place of the path array are refused too. entity_id is not an argument of the batch, nor
    // relative_tolerance of the export.
    const Case cases[] = {
        {"step_replay.run_acceptance", argsWithPath("step_file_path", box, R"({"entity_id": 1.5})"),
         "arguments.entity_id has wrong type. Expected integer."},
        {"step_replay.run_acceptance", argsWithPath("step_file_path", box, R"({"entity_id": "7.25"})"),
         "arguments.entity_id has wrong type. Expected integer."},
        {"step_replay.run_acceptance", argsWithPath("step_file_path", box, R"({"entity_id": "solid"})"),
         "arguments.entity_id has wrong type. Expected integer."},
        {"step_replay.run_acceptance", argsWithPath("step_file_path", box, R"({"entity_id": -1})"), nullptr},
        {"step_replay.export_script", argsWithPath("step_file_path", box, R"({"entity_id": "18446744073709551616"})"),
         nullptr},
        {"step_replay.export_script", argsWithPath("step_file_path", box, R"({"entity_id": 1e20})"), nullptr},
        {"step_replay.run_acceptance", argsWithPath("step_file_path", box, R"({"absolute_tolerance": null})"),
         "arguments.absolute_tolerance has wrong type. Expected number."},
        {"step_replay.run_acceptance_batch", R"({"step_file_paths": [[1]]})",
         "arguments.step_file_paths[0] has wrong type. Expected string."},
        {"step_replay.run_acceptance_batch", argsWithPath("step_file_paths", box),
         "arguments.step_file_paths has wrong type. Expected array of string."},
        {"step_replay.run_acceptance_batch",
         QStringLiteral(R"({"step_file_paths": ["%1"], "entity_id": 1})").arg(box), "Unexpected argument: entity_id"},
        {"step_replay.export_script", argsWithPath("step_file_path", box, R"({"relative_tolerance": 1})"),
         "Unexpected argument: relative_tolerance"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args.toStdString();
        // A null message in the table stands for the shared out-of-range text.
        EXPECT_EQ(result.value("message").toString(), c.message ? QString(c.message) : whole) << c.args.toStdString();
    }
    EXPECT_EQ(shapeNames(), QStringList({"Kept"}));
    EXPECT_EQ(ScriptingObjectOf(service)->getSelectedShapeNames(), QStringList({"Kept"}));
    EXPECT_FALSE(dataOf(Call(service, "step_replay.get_last_acceptance")).value("available").toBool());
    EXPECT_FALSE(dataOf(Call(service, "step_replay.get_last_acceptance_batch")).value("available").toBool());
    EXPECT_EQ(QDir(QFileInfo(box).absolutePath()).entryList({"*.py"}, QDir::Files), QStringList());
}

// The reading alone, as the fuzz target runs it: the defaults and what a present key means.
TEST(AutomationStepReplayParameters, ReadingAndDefaults)
{
    using TirvelStepReplay::Parameters;
    // One Parameters is reused across reads. Each read below sets only the fields the test then
    // checks.
    Parameters p;
    // The path is trimmed and the other fields take their defaults. An empty result string means
    // the read succeeded.
    EXPECT_EQ(TirvelStepReplay::read("step_replay.run_acceptance", {{"step_file_path", " a.step "}}, p), "");
    EXPECT_EQ(p.stepFilePath, "a.step");
    EXPECT_EQ(p.scope, "auto");
    EXPECT_EQ(p.entityId, 0u);
    EXPECT_EQ(p.relativeTolerance, 1e-4);
    EXPECT_EQ(p.absoluteTolerance, 1e-6);

    // A present tolerance that holds no number is 0, not the default.
    EXPECT_EQ(TirvelStepReplay::read("step_replay.run_acceptance",
                                     {{"step_file_path", "a.step"},
                                      {"relative_tolerance", "tight"},
                                      {"absolute_tolerance", "2e-3"},
                                      {"scope", " "},
                                      {"entity_id", "18446744073709551615"}},
                                     p),
              "");
    EXPECT_EQ(p.relativeTolerance, 0.0);
    EXPECT_EQ(p.absoluteTolerance, 2e-3);
    // A blank scope falls back to "auto", just as a missing one does.
    EXPECT_EQ(p.scope, "auto");
    // The largest 64-bit value, given as a digit string, is read exactly and not through a double.
    EXPECT_EQ(p.entityId, 18446744073709551615ull);

    EXPECT_EQ(TirvelStepReplay::read("step_replay.run_acceptance", {{"step_file_path", "a.step"},
                                                                    {"entity_id", qulonglong(9007199254740993ull)}},
                                     p),
              "");
    // 9007199254740993 is 2^53+1, which no double can hold. Getting it back exactly shows that an
    // integer variant is read as an integer.
    EXPECT_EQ(p.entityId, 9007199254740993ull);
    EXPECT_EQ(TirvelStepReplay::read("step_replay.export_script",
                                     {{"step_file_path", "a.step"}, {"entity_id", 42.0}, {"output_path", " o "}}, p),
              "");
    // A whole-valued double such as 42.0 is taken as the id 42.
    EXPECT_EQ(p.entityId, 42u);
    EXPECT_EQ(p.outputPath, "o");

    EXPECT_EQ(TirvelStepReplay::read("step_replay.run_acceptance_batch",
                                     {{"step_file_paths", QVariantList{" a ", "", 3}}, {"scope", "Solid"}}, p),
              "");
    // Entries are trimmed, empty ones are dropped, and the number 3 becomes "3". Reading alone
    // converts it, while the service's argument check refuses a non-string element, as the [[1]]
    // case shows.
    EXPECT_EQ(p.stepFilePaths, QStringList({"a", "3"}));
    EXPECT_EQ(p.scope, "Solid");
    EXPECT_EQ(TirvelStepReplay::read("step_replay.run_acceptance_batch", {}, p),
              "Missing required argument: step_file_paths");
    // Other actions read nothing.
    EXPECT_EQ(TirvelStepReplay::read("step_replay.get_last_acceptance", {}, p), "");
    // The service's own entry point reaches the same reading and gives the same missing-path
    // message for export.
    EXPECT_EQ(TirvelAutomationService::readActionParameters("step_replay.export_script", {}),
              "Missing required argument: step_file_path");
}

} // namespace test_step_replay_actions_cpp
