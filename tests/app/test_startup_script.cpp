// The start-up script: the Python line that runs it holds the path as a JSON string, which
// Python reads back unchanged whatever quotes and backslashes the path holds.

#include "StartupOptions.h"
#include "StartupTestSupport.h"

#include "OvraGuiTestApplication.h"
#include "OvraPythonBridge.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace test_startup_script_cpp {

namespace {

// The shared case folder as a QString, for building paths with Qt strings.
QString CaseFolder()
{
    return QString::fromStdString(ovra_test::CaseFolder());
}

// Folder names a path literal must survive.
const char* const kAwkwardNames[] = {
    "it's",
    "back\\slash",
    "quote\"d",
    "ends with \\",
    "\\n not a newline",
    "r'raw'",
    "tab\tand \xc3\xa9",
};

} // namespace

// The path is escaped as a JSON string inside run_file(...). Backslashes are doubled and double
// quotes escaped, while single quotes stay as they are.
TEST(StartupScript, CommandQuotesThePathAsAJsonString)
{
    // Traced: /a/it's/b\c.py becomes run_file("/a/it's/b\\c.py"). The apostrophe is kept and the
    // single backslash is doubled.
    EXPECT_EQ(StartupScriptCommand(QStringLiteral("/a/it's/b\\c.py")), QStringLiteral("run_file(\"/a/it's/b\\\\c.py\")"));
    EXPECT_EQ(StartupScriptCommand(QStringLiteral("/a/\"q\".py")), QStringLiteral("run_file(\"/a/\\\"q\\\".py\")"));
}

TEST(StartupScript, PythonReadsTheQuotedPathBackUnchanged)
{
    ovra_test::GuiApplication();
    // The Python bridge must be initialized before EvalFile and ReadVariable are used.
    ASSERT_TRUE(OvraPythonBridge::Initialize());
    for (const char* name : kAwkwardNames) {
        const QString path = CaseFolder() + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral("/s.py");
        SCOPED_TRACE(path.toStdString());
        QString command = StartupScriptCommand(path);
        // The same literal, bound to a name instead of run.
        ASSERT_TRUE(command.startsWith(QLatin1String("run_file(")) && command.endsWith(QLatin1Char(')')));
        // "run_file(" is 9 characters and the closing parenthesis is 1, so mid(9, size - 10) keeps
        // exactly the quoted literal between them.
        const QString literal = command.mid(9, command.size() - 10);
        const OvraPythonBridge::EvalResult result =
            OvraPythonBridge::EvalFile(QStringLiteral("startup_path_read_back = ") + literal + QLatin1Char('\n'));
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(OvraPythonBridge::ReadVariable(QStringLiteral("startup_path_read_back")).toString().toStdString(),
                  path.toStdString());
    }
}

TEST(StartupScript, RunsAScriptInAFolderWithQuotesAndBackslashes)
{
    ovra_test::GuiApplication();
    // The folder name holds a single quote, spaces and a backslash.
    const QString folder = CaseFolder() + QStringLiteral("/it's a \\ folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The script runs in its own folder and writes where it found itself.
    startup_test::WriteFile(folder + QStringLiteral("/s.py"),
                            "import os\n"
                            "with open('marker.txt', 'w', encoding='utf-8') as f:\n"
                            "    f.write(__file__)\n"
                            "print('ran')\n");
    // The current directory becomes the script's folder. The relative name s.py then resolves
    // there, and the script's relative marker.txt is written there too.
    ASSERT_TRUE(QDir::setCurrent(folder));

    StartupScriptOptions options;
    options.scriptPath = QStringLiteral("s.py");
    startup_test::MessageCapture capture;
    RunStartupScriptIfRequested(options);
    // The marker holds the script's __file__, and it must equal the absolute path. So the relative
    // scriptPath was resolved against the current directory before running.
    EXPECT_EQ(QString::fromUtf8(startup_test::ReadFile(folder + QStringLiteral("/marker.txt"))),
              folder + QStringLiteral("/s.py"));
    EXPECT_TRUE(capture.contains(QStringLiteral("[StartupScript] Executed: ") + folder + QStringLiteral("/s.py")))
        << capture.lines().join('|').toStdString();
    // Captured standard output is logged as one message: the prefix, a newline, then the output.
    EXPECT_TRUE(capture.lines().contains(QStringLiteral("[StartupScript][stdout]\nran\n")))
        << capture.lines().join('|').toStdString();
    EXPECT_TRUE(capture.warnings().isEmpty());
}

TEST(StartupScript, MissingOrFailingScriptsAreWarnings)
{
    ovra_test::GuiApplication();
    // The relative script names below resolve in the case folder, which is why the warnings show
    // absolute paths under it.
    ASSERT_TRUE(QDir::setCurrent(CaseFolder()));
    startup_test::WriteFile(CaseFolder() + QStringLiteral("/fails.py"), "raise ValueError('startup failure')\n");

    {
        startup_test::MessageCapture capture;
        // A missing file gives exactly one warning, which names the resolved absolute path.
        RunStartupScriptIfRequested(StartupScriptOptions{QStringLiteral("missing.py"), true});
        EXPECT_EQ(capture.warnings(),
                  QStringList{QStringLiteral("[StartupScript] Script file not found: ") + CaseFolder() + "/missing.py"});
    }
    {
        startup_test::MessageCapture capture;
        RunStartupScriptIfRequested(StartupScriptOptions{QStringLiteral("fails.py"), false});
        ASSERT_EQ(capture.warnings().size(), 1);
        // A script that raises gives one warning that starts with the failure prefix and path, and
        // also carries the exception's text.
        EXPECT_TRUE(capture.warnings().front().startsWith(QStringLiteral("[StartupScript] Execution failed: ") +
                                                          CaseFolder() + "/fails.py"));
        EXPECT_TRUE(capture.warnings().front().contains(QLatin1String("startup failure")));
    }
    {
        startup_test::MessageCapture capture;
        // An empty script path means nothing was asked for, so not even a warning is logged.
        RunStartupScriptIfRequested(StartupScriptOptions{QString(), true});
        EXPECT_TRUE(capture.lines().isEmpty());
    }
}

} // namespace test_startup_script_cpp
