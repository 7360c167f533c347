// The shared main module: its prelude (capture, math, run_file, the helpers over a CAD
// written in Python), running code in it, and the literals and display lines around it.

#include "PythonScriptEnv.h"
#include "PythonTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QStringList>

#include <utility>
#include <vector>

namespace test_python_script_env_cpp {

using ovra_test::RunPythonOrFail;

namespace {

using Messages = std::vector<std::pair<QString, QString>>;

// Calls SetupCommonEnvironment with a callback that appends each (text, kind) report in arrival
// order, and returns the list so tests can check both order and kinds; callers that only want the
// side effects drop it.
Messages RunSetUp()
{
    Messages messages;
    PythonScriptEnv::SetupCommonEnvironment(
        [&messages](const QString& text, const QString& kind) { messages.emplace_back(text, kind); });
    return messages;
}

// Each test gets an initialized bridge, stderr collected in m_stderr, the setup reports in
// m_setupMessages, and a CAD object whose calls, missing and results members the tests read and
// change from Python.
class PythonScriptEnvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops the test before its body runs.
        ASSERT_TRUE(OvraPythonBridge::Initialize());
        // The hook captures this, so TearDown replaces it with an empty one; otherwise stderr
        // written after the fixture is gone would reach a destroyed object.
        OvraPythonBridge::SetStderrHook([this](const QString& text) { m_stderr += text; });
        m_setupMessages = RunSetUp();
        // Runs after the common setup, so the tests start with both the prelude and this CAD code
        // in the main module.
        RunPythonOrFail(ovra_test::PythonCadStandIn());
    }
    void TearDown() override { OvraPythonBridge::SetStderrHook({}); }

    // Runs code and returns what it printed; the code must not raise.
    QString Run(const QString& code)
    {
        QString output;
        QString error;
        // EXPECT rather than ASSERT lets a failing run still return what it printed, and the
        // streamed error shows the Python message.
        EXPECT_TRUE(PythonScriptEnv::ExecuteScript(code, &output, &error)) << error.toStdString();
        return output;
    }

    // The CAD calls made since the last look, as Python reprs.
    QString Calls()
    {
        // Printing the repr and clearing the list in one run makes each Calls() show only what
        // happened since the previous one; trimmed() drops print's newline so the result compares
        // directly with a literal.
        const QString text = Run("print(repr(CAD.calls))\nCAD.calls.clear()").trimmed();
        return text;
    }

    Messages m_setupMessages;
    QString m_stderr;
};

TEST_F(PythonScriptEnvTest, SetUpReportsItsStepsAndNoWarnings)
{
    // Three reports are the fewest that keep the first, second to last and last distinct: with
    // three, they are indices 0, 1 and 2.
    ASSERT_GE(m_setupMessages.size(), 3u);
    EXPECT_EQ(m_setupMessages.front(), std::make_pair(QStringLiteral("Initializing Python environment..."),
                                                      QStringLiteral("info")));
    EXPECT_EQ(m_setupMessages[m_setupMessages.size() - 2].second, QStringLiteral("success"));
    EXPECT_TRUE(m_setupMessages[m_setupMessages.size() - 2].first.startsWith("✓ Python environment ready."));
    // The final report is an empty text with an empty kind, after the success line.
    EXPECT_EQ(m_setupMessages.back(), std::make_pair(QString(), QString()));
    for (const auto& message : m_setupMessages)
        EXPECT_NE(message.second, QStringLiteral("warning")) << message.first.toStdString();
    // Anything Python wrote to stderr during setup would have reached m_stderr through the hook.
    EXPECT_TRUE(m_stderr.isEmpty()) << m_stderr.toStdString();
}

TEST_F(PythonScriptEnvTest, CaptureIsEmptiedBetweenRuns)
{
    EXPECT_EQ(Run("print('a')\nprint('b')"), QStringLiteral("a\nb\n"));
    // A run that prints nothing returns empty text, so the previous "a\nb\n" was not left in the
    // capture.
    EXPECT_EQ(Run("x = 1"), QString());
    // Both pointers null: the code still runs.
    EXPECT_TRUE(PythonScriptEnv::ExecuteScript("y = 41 + 1", nullptr, nullptr));
    // The variable lands in the main module that ReadVariable reads, so ExecuteScript runs there
    // and not in a separate namespace.
    EXPECT_EQ(OvraPythonBridge::ReadVariable("y").toInt(), 42);
}

TEST_F(PythonScriptEnvTest, RaisingCodeFailsWithTracebackAndEarlierOutput)
{
    QString output;
    QString error;
    EXPECT_FALSE(PythonScriptEnv::ExecuteScript("print('one')\nraise ValueError('bad value')", &output, &error));
    // Output printed before the exception is still handed back with the failure.
    EXPECT_EQ(output, QStringLiteral("one\n"));
    EXPECT_TRUE(error.startsWith("Traceback")) << error.toStdString();
    EXPECT_TRUE(error.contains("ValueError: bad value"));
    // The next run starts with an empty buffer.
    EXPECT_EQ(Run("pass"), QString());
}

TEST_F(PythonScriptEnvTest, MathNamesAndPrimitiveHelpers)
{
    // sqrt and pi are bound directly in the main module; sqrt(16) is 4.0, pi - pi cancels, and
    // round(..., 3) keeps a float, giving "4.0".
    EXPECT_EQ(Run("print(round(sqrt(16) + pi - pi, 3))"), QStringLiteral("4.0\n"));
    Run("r = box(10, 20, 30)");
    // A helper given no name passes '' as the name and the origin 0, 0, 0 before the three sizes.
    EXPECT_EQ(Calls(), QStringLiteral("[('createBoxAt', '', 0, 0, 0, 10, 20, 30)]"));
    Run("box_at(1, 2, 3, 4, 5, 6, name='b')\ncylinder(5, 10)\nsphere(3, 1)\ntorus(50, 20)\n"
        "torus_at(1, 2, 3, 50, 20, angle3=90)\ncone(3, 1, 5)\ncone_at(1, 2, 3, 4, 5, 6)");
    // sphere(3, 1) puts its second argument at x of the centre with y and z 0; torus defaults its
    // angles to -180, 180 and 360, and angle3=90 replaces only the last; name='b' fills the second
    // slot.
    EXPECT_EQ(Calls(), QStringLiteral("[('createBoxAt', 'b', 1, 2, 3, 4, 5, 6), "
                                      "('createCylinderAt', '', 0, 0, 0, 5, 10), "
                                      "('createSphereAt', '', 1, 0, 0, 3), "
                                      "('createTorusAt', '', 0, 0, 0, 50, 20, -180, 180, 360), "
                                      "('createTorusAt', '', 1, 2, 3, 50, 20, -180, 180, 90), "
                                      "('createConeAt', '', 0, 0, 0, 3, 1, 5), "
                                      "('createConeAt', '', 1, 2, 3, 4, 5, 6)]"));
}

TEST_F(PythonScriptEnvTest, NameResolutionAndVectors)
{
    // rotate resolves a main-module variable; extrude passes the literal name.
    Run("a = 'Box_7'\nrotate('a', 90)\nextrude('a')");
    // rotate passes a list with the resolved 'Box_7' and, after the angle, the defaults 0, 0, 1,
    // 0, 0, 0; extrude defaults to length 10.0 along 0, 0, 1.
    EXPECT_EQ(Calls(), QStringLiteral("[('rotateShapes', '', ['Box_7'], 90, 0, 0, 1, 0, 0, 0), "
                                      "('executeCommand', 'Extrude', {'shapes': ['a'], 'length': 10.0, "
                                      "'dirX': 0, 'dirY': 0, 'dirZ': 1})]"));
    // A vector without exactly three items falls back to the default.
    Run("move(None, (1, 2))\nmove(['q'], [4, 5, 6])\nscale(('a', 'zz'), 2, (1, 2, 3))");
    // None gives an empty shapes list and the two-item (1, 2) yields dx, dy, dz of 0; in scale,
    // 'a' resolves to 'Box_7' while 'zz', which names no variable, passes as it stands.
    EXPECT_EQ(Calls(), QStringLiteral("[('executeCommand', 'Move', {'shapes': [], 'dx': 0, 'dy': 0, 'dz': 0}), "
                                      "('executeCommand', 'Move', {'shapes': ['q'], 'dx': 4, 'dy': 5, 'dz': 6}), "
                                      "('scaleShapes', '', ['Box_7', 'zz'], 2, 1, 2, 3)]"));
    Run("sweep('a')\nchamfer('s', 2, 'Edge1')\nedit_box('b', height=5, normal=(1, 0))");
    // Integer distance and height arrive as 2.0 and 5.0, the single edge name becomes a one-item
    // list, and the two-item normal adds no keys, leaving the name, height and a base of 0.
    EXPECT_EQ(Calls(), QStringLiteral("[('sweepShape', '', 'Box_7', ''), "
                                      "('executeCommand', 'Chamfer', {'shapes': ['s'], 'distance': 2.0, "
                                      "'edges': ['Edge1']}), "
                                      "('executeCommand', 'BoxEdit', {'shapeName': 'b', 'height': 5.0, "
                                      "'baseX': 0, 'baseY': 0, 'baseZ': 0})]"));
    // Without a direct method the named command is used.
    Run("CAD.missing.add('mirrorShapes')\nmirror('m')\nCAD.missing.clear()\nmirror('m')");
    // The fallback carries base 0, 0, 0 and direction 1, 0, 0; the direct mirrorShapes call has no
    // leading name slot, unlike rotateShapes.
    EXPECT_EQ(Calls(), QStringLiteral("[('executeCommand', 'Mirror', {'shapes': ['m'], 'baseX': 0, 'baseY': 0, "
                                      "'baseZ': 0, 'dirX': 1, 'dirY': 0, 'dirZ': 0}), "
                                      "('mirrorShapes', ['m'], 0, 0, 0, 1, 0, 0)]"));
}

TEST_F(PythonScriptEnvTest, BooleanForms)
{
    // A one-item list, no arguments and a None second shape each give empty strings in place of
    // both shapes, while a two-item list is passed as a list with 'a' resolved to 'A1'.
    Run("a = 'A1'\nunite(['a'])\nunite()\nsubtract(['a', 'B'])\ncommon('a', None)");
    EXPECT_EQ(Calls(), QStringLiteral("[('uniteShapes', '', '', ''), ('uniteShapes', '', '', ''), "
                                      "('subtractShapes', '', ['A1', 'B']), ('commonShapes', '', '', '')]"));
    Run("CAD.results['subtractShapes'] = ''");
    // An empty result prints the failure line with the first shape resolved to A1 and 'b', which
    // names no variable, as given.
    EXPECT_EQ(Run("subtract('a', 'b')"), QStringLiteral("Subtract failed: shape1=A1, shape2=b\n"));
    EXPECT_EQ(Calls(), QStringLiteral("[('subtractShapes', '', 'A1', 'b')]"));
    const QString trace = Run("unite('a', 'c')");
    // unite traces the arguments as given, then after resolution, then the result; 'c' names no
    // variable and is kept.
    EXPECT_EQ(trace, QStringLiteral("Unite function called with shape1=a, shape2=c\n"
                                    "Unite: shape1=A1, shape2=c\nUnite result: shape_1\n"));
}

TEST_F(PythonScriptEnvTest, HelpPrintsItsSections)
{
    const QStringList lines = Run("help()").split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("=== CAD Functions Help ==="));
    for (const char* heading : {"Convenience Functions (auto-generate names):", "Surface Analysis:",
                                "Direct CAD Module Functions (require name):", "Examples:"}) {
        const qsizetype at = lines.indexOf(QString::fromUtf8(heading));
        // Requiring an index above 0 keeps lines[at - 1] inside the list; each heading must follow
        // a blank line and be followed by an indented entry.
        ASSERT_GT(at, 0) << heading;
        EXPECT_TRUE(lines[at - 1].isEmpty()) << heading;
        EXPECT_TRUE(lines[at + 1].startsWith("  ")) << heading;
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("  a = box(100, 200, 20)            # a box at the origin")));
}

TEST_F(PythonScriptEnvTest, SecondSetUpKeepsUserVariablesAndRedefinesHelpers)
{
    Run("mine = 5\nbox = None");
    RunSetUp();
    // The second setup leaves mine at 5 but binds box to the helper again.
    EXPECT_EQ(Run("print(mine, callable(box))"), QStringLiteral("5 True\n"));
}

TEST_F(PythonScriptEnvTest, SetUpBindsOnlyItsOwnNames)
{
    // _expected holds every name setup may bind: public math names, the listed modules and
    // functions, CAD and _prelude_names; _extra gathers any other public global, and _helpers
    // keeps the callables from _prelude_names defined in __main__ except the two file runners. The
    // probe's own names start with an underscore, so it never counts itself.
    RunPythonOrFail("import math as _m\n"
                    "_expected = {n for n in dir(_m) if not n.startswith('_')} | {\n"
                    "    'sys', 'io', 'ctypes', 'sysconfig', 'platform', 'run_file', 'run_script_file',\n"
                    "    'help', 'CAD'} | set(_prelude_names)\n"
                    "_extra = sorted(n for n in globals() if not n.startswith('_') and n not in _expected)\n"
                    "_helpers = sorted(n for n in _prelude_names if callable(globals()[n]) and\n"
                    "    getattr(globals()[n], '__module__', '') == '__main__' and n not in ('run_file', 'run_script_file'))");
    EXPECT_TRUE(OvraPythonBridge::ReadVariable("_extra").toList().isEmpty())
        << OvraPythonBridge::ReadVariable("_extra").toStringList().join(' ').toStdString();
    EXPECT_EQ(OvraPythonBridge::ReadVariable("_helpers").toList().size(), 74);
}

class RunFileTest : public PythonScriptEnvTest
{
protected:
    void WriteScript(const QString& path, const QByteArray& body)
    {
        // Creates missing parent folders, relative to the current directory; for
        // "scripts/probe.py" that is "scripts".
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // An ASSERT in a void helper only returns from the helper, so the calling test carries on
        // and fails later.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }
};

TEST_F(RunFileTest, RunsInTheScriptsFolderAndRestoresEverything)
{
    // The script records the working directory, __file__ and __name__ while it runs and writes a
    // file by relative path.
    WriteScript("scripts/probe.py", "import os\nseen = (os.getcwd(), __file__, __name__)\n"
                                     "open('made_here.txt', 'w').write('x')\n");
    const QString start = QDir::currentPath();
    const QString script = QFileInfo("scripts/probe.py").absoluteFilePath();
    Run("__name__ = 'before'");
    // Beforehand __name__ is 'before' and __file__ is undefined, so the checks below can tell what
    // run_file set and what it restored.
    Run("run_file('scripts/probe.py')");
    EXPECT_EQ(OvraPythonBridge::ReadVariable("seen").toStringList(),
              (QStringList{QFileInfo(script).path(), script, QStringLiteral("__main__")}));
    EXPECT_TRUE(QFile::exists("scripts/made_here.txt"));
    EXPECT_EQ(QDir::currentPath(), start);
    // Afterwards __name__ is 'before' again and __file__, absent beforehand, is gone.
    EXPECT_EQ(Run("print(__name__, '__file__' in globals())"), QStringLiteral("before False\n"));

    // chdir off: the working directory stays.
    Run("run_file('scripts/probe.py', chdir=False)");
    EXPECT_EQ(OvraPythonBridge::ReadVariable("seen").toStringList().front(), start);
    // Keeps the 'before' set by this test from staying in the main module.
    Run("__name__ = '__main__'");
}

TEST_F(RunFileTest, RestoresAlsoWhenTheScriptRaises)
{
    WriteScript("bad/raise.py", "x_before = 1\nraise KeyError('boom')\n");
    const QString start = QDir::currentPath();
    Run("__file__ = 'outer.py'");
    QString error;
    EXPECT_FALSE(PythonScriptEnv::ExecuteScript("run_file('bad/raise.py')", nullptr, &error));
    EXPECT_TRUE(error.contains("KeyError: 'boom'")) << error.toStdString();
    EXPECT_TRUE(error.contains("raise.py")) << error.toStdString();
    EXPECT_EQ(QDir::currentPath(), start);
    // Name and file are restored, while x_before, assigned before the raise, stays in the main
    // module.
    EXPECT_EQ(Run("print(__file__, __name__, x_before)"), QStringLiteral("outer.py __main__ 1\n"));
}

TEST_F(RunFileTest, QuotedPathRuns)
{
    // An apostrophe, a backslash, double quotes and a space in the folder name must all survive in
    // the generated source.
    const QString folder = QStringLiteral("it's \\ \"odd\"");
    WriteScript(folder + "/run me.py", "ran_from = __file__\n");
    const QString path = QFileInfo(folder + "/run me.py").absoluteFilePath();
    QString error;
    // RunFileSource builds the run_file call for the path; success and a matching __file__ show
    // the path reached Python unchanged.
    EXPECT_TRUE(PythonScriptEnv::ExecuteScript(PythonScriptEnv::RunFileSource(path), nullptr, &error))
        << error.toStdString();
    EXPECT_EQ(OvraPythonBridge::ReadVariable("ran_from").toString(), path);
}

TEST(PythonScriptEnvNoInterpreter, ReportsMissingMainModule)
{
    Messages messages = RunSetUp();
    // Exactly two reports; only the second, the error, is checked.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], std::make_pair(QStringLiteral("[Error] Python environment not initialized"),
                                          QStringLiteral("error")));
    QString error;
    EXPECT_FALSE(PythonScriptEnv::ExecuteScript("x = 1", nullptr, &error));
    // The same text as the setup error, without its "[Error] " prefix.
    EXPECT_EQ(error, QStringLiteral("Python environment not initialized"));
}

TEST(PythonStringLiteral, EscapesWhatPythonWouldReadOtherwise)
{
    const struct
    {
        QString text;
        QString literal;
    } cases[] = {
        {"", "\"\""},
        {"plain/path.py", "\"plain/path.py\""},
        {"it's", "\"it's\""},
        {"a\\b\"c", "\"a\\\\b\\\"c\""},
        {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
        {QString("nul") + QChar(0) + QChar(0x1b) + QChar(0x7f), "\"nul\\x00\\x1b\\x7f\""},
        {QString(QChar(0x85)) + QChar(0x2028) + QChar(0x2029), "\"\\x85\\u2028\\u2029\""},
        {"héllo ✓", "\"héllo ✓\""},
    };
    // This loop checks only the formatting, which needs no interpreter; Initialize comes after it.
    for (const auto& c : cases)
        EXPECT_EQ(PythonScriptEnv::PythonStringLiteral(c.text), c.literal) << c.text.toStdString();

    // What Python reads back is the text itself.
    ASSERT_TRUE(OvraPythonBridge::Initialize());
    for (const auto& c : cases) {
        // Each literal is run as Python source; reading the value back must give the original
        // text.
        RunPythonOrFail("value = " + c.literal);
        EXPECT_EQ(OvraPythonBridge::ReadVariable("value").toString(), c.text) << c.literal.toStdString();
    }
}

TEST(PythonOutputLine, SpansByPaneAndEscapesText)
{
    using PythonScriptEnv::FormatOutputLine;
    using PythonScriptEnv::OutputPane;
    // An error line on the console is a red bold span, with <, > and & turned into entities.
    EXPECT_EQ(FormatOutputLine("<b>&", "error", OutputPane::Console),
              QStringLiteral("<span style='color: #ff6b6b; font-weight: bold;'>&lt;b&gt;&amp;</span>"));
    EXPECT_EQ(FormatOutputLine("x", "command", OutputPane::Console),
              QStringLiteral("<span style='color: #4CAF50; font-weight: bold;'>x</span>"));
    // A command is green and bold on the console but plain in the editor pane.
    EXPECT_EQ(FormatOutputLine("x", "command", OutputPane::Editor), QStringLiteral("x"));
    EXPECT_EQ(FormatOutputLine("x", "output", OutputPane::Console), QStringLiteral("x"));
    // Output is the reverse: plain on the console, a styled span in the editor.
    EXPECT_EQ(FormatOutputLine("x", "output", OutputPane::Editor),
              QStringLiteral("<span style='color: #ffffff; background-color: #333; padding: 2px;'>x</span>"));
    // A kind outside those checked, such as "Info", comes back as plain text, and empty text stays
    // empty.
    EXPECT_EQ(FormatOutputLine("x", "Info", OutputPane::Console), QStringLiteral("x"));
    EXPECT_EQ(FormatOutputLine("", "", OutputPane::Editor), QString());
}

} // namespace

} // namespace test_python_script_env_cpp
