// What the named-command frame leaves outside the call: the lines of the command diagnostic log,
// the collision settings a preset gives, the size of the catalogue, and the lines a recording
// session receives.

#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"
#include "ScriptingDispatch.h"
#include "ScriptingTestSupport.h"

#include "CollisionCheckCommand.h"
#include "CollisionSettings.h"
#include "CommandRecordingSession.h"
#include "OvraTestSupport.h"
#include "PythonFileManager.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

namespace test_scripting_frame_tables_cpp {

using namespace scripting_test;

namespace {

// Checks what named commands leave behind besides their return value: the diagnostic log, read
// back from disk with its time stamps removed; the stored collision settings, compared as whole
// maps against preset-built ones; the size of the command catalogue; the undo history across a new
// project; and the lines a recording session passes to a slot object. Each test gets a fresh
// fixture, so `StartScripting` runs and a new manager is built before every case. The table loops
// reset shared state before each row: they remove the log file, clear the selection, or store a
// known configuration. This makes every row see only its own effects.
class ScriptingFrameTablesTest : public ::testing::Test
{
protected:
    // Runs after the fixture is constructed, so `cad` already exists when scripting starts for the
    // test.
    void SetUp() override { StartScripting(); }

    // The manager every test in this file drives; the fixture makes a new one for each test, but
    // the document, selection and recording session it acts on outlive it.
    PythonCommandManager cad;
};

// Built on each call rather than cached, so it follows the current `XDG_STATE_HOME`; if that
// variable is unset, the path starts at the root directory.
QString logPath() { return qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Tirvel/scripting_commands.log"); }

// The log's lines without their time stamps; each stamp is checked on the way.
QStringList logEntries()
{
    QFile file(logPath());
    // A log that is missing or cannot be opened gives an empty list. Because the log is deleted
    // before each case, a command that writes no trace compares equal to an empty list of expected
    // entries.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Anchored at the start of the line: four, two and two digits, a space, then three two-digit
    // time fields and the " | " separator. It is static, so the pattern is compiled once.
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\| "));
    QStringList entries;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QRegularExpressionMatch match = stamp.match(line);
        // A line without a stamp fails the test but is still kept whole, since a failed match has
        // a captured length of 0. For example, "<stamp>Box | start | keys=length" becomes "Box |
        // start | keys=length".
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        entries.append(line.mid(match.capturedLength()));
    }
    return entries;
}

// Returns the settings the named preset gives. If `applyPreset` refuses the name, the failure is
// recorded under that name and a default-constructed config is returned.
OvraCollisionConfig preset(const char* name)
{
    OvraCollisionConfig config;
    QString error;
    EXPECT_TRUE(CollisionConfigState::applyPreset(QString::fromLatin1(name), config, &error)) << name;
    return config;
}

// The script editor's slot, as far as the session sees it.
class RecordedLines : public QObject
{
    Q_OBJECT

public:
    // Every line the session delivered, in order of arrival; the test compares it with what the
    // session itself returns.
    QStringList lines;

public Q_SLOTS:
    void addRecordedCommand(const QString& line) { lines.append(line); }
};

} // namespace

// Runs each command once against a freshly deleted log and compares the exact log lines it wrote.
TEST_F(ScriptingFrameTablesTest, DiagnosticLogLines)
{
    // Box "A" exists so that the Move, Rotate and Mirror rows have a real shape to resolve.
    AddNamedBox("A");
    struct Case
    {
        const char* name;
        QVariantMap args;
        QStringList entries;
    };
    // The keys appear in alphabetical order (dx before shapes) because `QVariantMap` sorts by key.
    // A zero length stops at the can-execute check with status 2. An unknown shape or no shapes
    // stops Move before any after-execute line. The lowercase "box", Rotate and Mirror write no
    // log file at all.
    const std::vector<Case> cases = {
        {"Box",
         {{"length", 5.0}, {"name", "B"}},
         {"Box | start | keys=length,name", "Box | after-execute | status=0"}},
        {"Box", {{"length", 0.0}}, {"Box | start | keys=length", "Box | can-execute-failed | status=2"}},
        {"Sphere", {}, {"Sphere | start | keys=", "Sphere | after-execute | status=0"}},
        {"Move",
         {{"shapes", QStringList{"A"}}, {"dx", 1.0}},
         {"Move | start | keys=dx,shapes", "Move | resolved-shapes | count=1", "Move | after-execute | status=0"}},
        {"Move",
         {{"shapes", QStringList{"Nope"}}},
         {"Move | start | keys=shapes", "Move | resolve-shape-failed | Nope"}},
        {"Move", {}, {"Move | start | keys=", "Move | no-shapes"}},
        // Only the thirteen names, compared exactly, are traced.
        {"box", {}, {}},
        {"Rotate", {{"shapes", QStringList{"A"}}, {"angle", 10.0}}, {}},
        {"Mirror", {{"shapes", QStringList{"A"}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the file first means the log holds only this row's lines.
        QFile::remove(logPath());
        // Clears the selection so that no shape selected by an earlier row is seen by this one.
        Select({});
        cad.executeCommand(QString::fromLatin1(c.name), c.args);
        // The second `logEntries` call only builds the failure message, but it re-reads the file
        // and repeats the stamp checks.
        EXPECT_EQ(logEntries(), c.entries) << logEntries().join(" / ").toStdString();
    }
}

// Checks the settings that `CollisionConfiguration` stores, and the ones a collision check uses
// for itself without storing them.
TEST_F(ScriptingFrameTablesTest, CollisionConfigurationPresets)
{
    using CollisionConfigState::toVariantMap;
    struct Case
    {
        QVariantMap args;
        bool result;
        // The stored settings afterwards: a preset's, or the ones before the call.
        const char* preset;
        QVariantMap overrides;
    };
    // Preset names are matched after trimming and without regard to case. Fields may be given in
    // camel case or with underscores, and both land under the camel-case key. An unknown preset,
    // or a bad field value even alongside a good preset, refuses the whole call.
    const std::vector<Case> cases = {
        {{{"preset", "fast"}}, true, "fast", {}},
        {{{"preset", "ACCURATE"}}, true, "accurate", {}},
        {{{"preset", " Visualization "}}, true, "visualization", {}},
        {{{"preset", "default"}}, true, "default", {}},
        // The preset first, then the fields, in either spelling.
        {{{"preset", "fast"}, {"maxThreads", 3}}, true, "fast", {{"maxThreads", 3}}},
        {{{"preset", "accurate"}, {"max_threads", 2}}, true, "accurate", {{"maxThreads", 2}}},
        // The frame's own keys are no settings.
        {{{"preset", "fast"}, {"updateUIImmediate", false}, {"shapes", "A"}}, true, "fast", {}},
        // Refusals keep what was stored.
        {{{"preset", "nope"}}, false, nullptr, {}},
        {{{"preset", "fast"}, {"coarseFilter", "bogus"}}, false, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QVariant(c.args).toString().toStdString());
        // Something no preset gives, so that an unchanged store shows.
        ASSERT_TRUE(cad.executeCommand("CollisionConfiguration", {{"preset", "default"}, {"maxThreads", 5}}));
        const QVariantMap before = cad.getCollisionConfiguration();
        DebugCapture capture;
        EXPECT_EQ(cad.executeCommand("CollisionConfiguration", c.args), c.result);
        // A null preset marks a refusal: the stored map must equal the one read before the call,
        // and a message with the command's prefix must have been written.
        if (!c.preset) {
            EXPECT_EQ(cad.getCollisionConfiguration(), before);
            EXPECT_TRUE(capture.Contains("CollisionConfiguration:"));
            continue;
        }
        // The expected map is the preset's own, with each override written over it. For example,
        // "fast" plus `maxThreads` 3 gives fast's map with `maxThreads` replaced by 3. The whole
        // map is compared, so any extra or missing key fails.
        QVariantMap expected = toVariantMap(preset(c.preset));
        for (auto it = c.overrides.begin(); it != c.overrides.end(); ++it)
            expected.insert(it.key(), it.value());
        EXPECT_EQ(cad.getCollisionConfiguration(), expected);
    }

    // The check's own arguments: the top-level preset, then the one under "config" over it.
    AddNamedBox("A");
    AddNamedBox("B", 5.0, 20.0);
    // Stores the default preset so that checks without their own preset have a known base.
    ASSERT_TRUE(cad.executeCommand("CollisionConfiguration", {{"preset", "default"}}));
    struct CheckCase
    {
        QVariantMap args;
        const char* preset;
        QVariantMap overrides;
    };
    // The "config" map is applied over the top-level arguments. For example, top-level
    // `maxThreads` 2 with 4 under "config" gives the default preset with `maxThreads` 4. A preset
    // under "config" replaces a top-level preset entirely.
    const std::vector<CheckCase> checks = {
        {{}, "default", {}},
        {{{"preset", "fast"}}, "fast", {}},
        {{{"preset", "fast"}, {"config", QVariantMap{{"preset", "accurate"}}}}, "accurate", {}},
        {{{"maxThreads", 2}, {"config", QVariantMap{{"maxThreads", 4}}}}, "default", {{"maxThreads", 4}}},
        {{{"preset", "visualization"}, {"config", QVariantMap{{"max_threads", 1}}}}, "visualization", {{"maxThreads", 1}}},
    };
    for (const CheckCase& c : checks) {
        SCOPED_TRACE(QVariant(c.args).toString().toStdString());
        QVariantMap args = c.args;
        args.insert("shapes", QStringList{"A", "B"});
        // The command object is handed to `runBlock` so that the settings it ran with can be read
        // afterwards.
        CollisionCheckCommand command;
        ASSERT_TRUE(runBlock("GlobalCollisionCheck", args, &command).result);
        QVariantMap expected = toVariantMap(preset(c.preset));
        for (auto it = c.overrides.begin(); it != c.overrides.end(); ++it)
            expected.insert(it.key(), it.value());
        EXPECT_EQ(toVariantMap(command.GetConfig()), expected);
    }
    // A check never stores its settings.
    EXPECT_EQ(cad.getCollisionConfiguration(), toVariantMap(preset("default")));
}

// The catalogue must hold exactly 100 names with no repeats, and each surface and curve command
// listed must have real help text rather than the fallback sentence.
TEST_F(ScriptingFrameTablesTest, TheCatalogueHoldsAHundredNames)
{
    const QStringList names = cad.getAvailableCommands();
    EXPECT_EQ(names.size(), 100);
    QStringList unique = names;
    // `removeDuplicates` returns how many entries it dropped, so 0 means every name is unique.
    EXPECT_EQ(unique.removeDuplicates(), 0);
    for (const char* name : {"Loft", "AdvancedLoft", "ProjectCurveToSurface", "ExtendSurface", "TrimSurface",
                             "SurfaceNetwork", "CreateBSplineCurve", "BSpline", "OffsetCurve", "ExtendCurve",
                             "TrimCurve", "BlendSurface"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.contains(QString::fromLatin1(name)));
        EXPECT_NE(cad.getCommandHelp(QString::fromLatin1(name)),
                  QStringLiteral("No help available for command: ") + QString::fromLatin1(name));
    }
}

TEST_F(ScriptingFrameTablesTest, ANewProjectLeavesNothingToUndoOrRedo)
{
    ASSERT_TRUE(cad.executeCommand("Box", {{"length", 1.0}, {"width", 1.0}, {"height", 1.0}}));
    ASSERT_TRUE(cad.executeCommand("Box", {{"length", 2.0}, {"width", 2.0}, {"height", 2.0}}));
    // After two boxes and one undo, there is both an undo and a redo available. The later false
    // results therefore show that the new project discarded both.
    ASSERT_TRUE(cad.undo());
    PythonFileManager file;
    ASSERT_TRUE(file.newProject(QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath("fresh")));
    // The history belonged to the document the new project replaced.
    EXPECT_FALSE(cad.undo());
    EXPECT_FALSE(cad.redo());
    EXPECT_TRUE(cad.record().m_history.empty());
    // The new document's own work undoes as usual.
    ASSERT_TRUE(cad.executeCommand("Box", {{"length", 3.0}, {"width", 3.0}, {"height", 3.0}}));
    EXPECT_TRUE(cad.undo());
}

TEST_F(ScriptingFrameTablesTest, ARecordingSessionReceivesTheLinesOfSuccessfulCommands)
{
    CommandRecordingSession& session = CommandRecordingSession::instance();
    RecordedLines editor;
    // The session is a process-wide singleton; the editor object receives each line through its
    // `addRecordedCommand` slot until `stop` is called.
    session.start(&editor);
    ASSERT_TRUE(cad.executeCommand("Box", {{"name", "B1"}, {"length", 1.0}, {"width", 2.0}, {"height", 3.0}}));
    // A failed command records nothing.
    EXPECT_FALSE(cad.executeCommand("Box", {{"name", "B2"}, {"length", 0.0}}));
    ASSERT_TRUE(cad.executeCommand("Box", {{"length", 4.0}, {"width", 4.0}, {"height", 4.0}}));
    // The generated name of the unnamed box is read back from the manager's record, so the
    // expected lines can include it.
    const QString unnamed = cad.record().m_lastCreatedShapeName;
    ASSERT_TRUE(cad.executeCommand("Unite", {{"name", "U"}, {"shapes", QStringList{"B1", unnamed}}}));
    const QStringList lines = session.stop();

    // Box lines give the origin first, then the three sizes, each printed with six decimals; Unite
    // lists its operands in the order they were passed.
    const QStringList expected = {
        R"(CAD.createBoxAt("B1", 0.000000, 0.000000, 0.000000, 1.000000, 2.000000, 3.000000))",
        QStringLiteral(R"(CAD.createBoxAt("%1", 0.000000, 0.000000, 0.000000, 4.000000, 4.000000, 4.000000))")
            .arg(unnamed),
        QStringLiteral(R"(CAD.uniteShapes("U", ["B1", "%1"]))").arg(unnamed),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(editor.lines, expected);
    // The lines returned by `stop`, the slot's copy and the session's stored lines must all agree.
    EXPECT_EQ(session.lines(), expected);

    // Stopped: nothing more arrives.
    ASSERT_TRUE(cad.executeCommand("Sphere", {{"radius", 1.0}}));
    // Three lines means the Sphere run after `stop` reached neither the editor nor the session.
    EXPECT_EQ(editor.lines.size(), 3);
    EXPECT_EQ(session.lines(), expected);
}

} // namespace test_scripting_frame_tables_cpp

#include "test_scripting_frame_tables.moc"
