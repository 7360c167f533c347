// The start-up script of the built program: its exit codes, a path that needs quoting, which of
// several script arguments runs.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace test_program_script_cpp {

using namespace program_test;

namespace {

// A script that leaves a marker file named after itself in the case folder.
QByteArray MarkerScript(const QString& marker)
{
    // The path lands inside a single-quoted Python string, so CaseFolder "/c" with marker "x.txt"
    // gives open('/c/x.txt', 'w'). Only the script, never the marker, is placed in an awkwardly
    // named folder, so this literal stays valid.
    return QStringLiteral("with open(%1, 'w') as handle:\n    handle.write('ran')\n")
        .arg(QStringLiteral("'%1/%2'").arg(CaseFolder(), marker))
        .toUtf8();
}

bool Ran(const QString& marker)
{
    return QFileInfo::exists(CaseFolder() + QLatin1Char('/') + marker);
}

} // namespace

TEST(ProgramScript, ExitCodesFollowTheScript)
{
    struct Case
    {
        const char* what;
        QByteArray script; // empty: no file
        int exitCode;
    };
    // Each case has its own exit code. An absent file gives 2 and is also checked for the
    // not-found message. A raised exception or a syntax error gives 1. A script that runs through
    // gives 0.
    const Case cases[] = {
        {"missing", {}, 2},
        {"raises", "raise RuntimeError('the script fails on purpose')\n", 1},
        {"syntax", "def broken(:\n", 1},
        {"succeeds", MarkerScript(QStringLiteral("succeeds.txt")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script is named after its case in the working folder. "missing" is never written, so
        // the program is handed a path that does not exist.
        const QString path = WorkFolder() + QStringLiteral("/%1.py").arg(QLatin1String(c.what));
        if (!c.script.isEmpty())
            ASSERT_TRUE(WriteBytes(path, c.script));
        const RunResult result = RunTirvel({QStringLiteral("--script"), path, QStringLiteral("--exit-after-script")});
        ASSERT_TRUE(result.finished) << Describe(result);
        EXPECT_FALSE(result.crashed) << Describe(result);
        EXPECT_EQ(result.exitCode, c.exitCode) << Describe(result);
        if (c.exitCode == 2)
            EXPECT_TRUE(result.err.contains("[StartupScript] Script file not found:")) << Describe(result);
    }
    // This is checked once after the loop, since only the "succeeds" script writes a marker.
    EXPECT_TRUE(Ran(QStringLiteral("succeeds.txt")));
}

TEST(ProgramScript, APathHoldingAQuoteAndABackslashRuns)
{
    // The folder and file names carry single quotes and backslashes. The run only succeeds if the
    // program passes the path on without a quote ending a string or a backslash starting an
    // escape.
    const QString folder = WorkFolder() + QStringLiteral("/it's a \\ folder");
    const QString path = folder + QStringLiteral("/don't\\run'me.py");
    ASSERT_TRUE(WriteBytes(path, MarkerScript(QStringLiteral("quoted.txt"))));
    const RunResult result = RunTirvel({QStringLiteral("--script"), path, QStringLiteral("--exit-after-script")});
    ASSERT_TRUE(result.finished) << Describe(result);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_TRUE(Ran(QStringLiteral("quoted.txt")));
}

TEST(ProgramScript, WhichScriptArgumentRuns)
{
    struct Case
    {
        const char* what;
        QStringList arguments; // relative to the working folder
        const char* runs;
    };
    // A later --script replaces an earlier one. A --script wins over a bare .py argument on either
    // side of it. A bare name with a capital .PY ending still runs on its own.
    const Case cases[] = {
        {"the later --script", {"--script", "first.py", "--script", "second.py"}, "second"},
        {"a bare script before --script loses", {"bare.py", "--script", "second.py"}, "second"},
        {"a bare script after --script is ignored", {"--script", "first.py", "bare.py"}, "first"},
        {"a bare name in capitals", {"UPPER.PY"}, "UPPER"},
    };
    // Each script writes a marker named after itself, so first.py leaves first.txt.
    for (const char* name : {"first", "second", "bare"})
        ASSERT_TRUE(WriteBytes(WorkFolder() + QStringLiteral("/%1.py").arg(QLatin1String(name)),
                               MarkerScript(QStringLiteral("%1.txt").arg(QLatin1String(name)))));
    ASSERT_TRUE(WriteBytes(WorkFolder() + QStringLiteral("/UPPER.PY"), MarkerScript(QStringLiteral("UPPER.txt"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's markers are removed, so each case sees only what its own run wrote.
        for (const char* name : {"first", "second", "bare", "UPPER"})
            QFile::remove(CaseFolder() + QStringLiteral("/%1.txt").arg(QLatin1String(name)));
        const RunResult result = RunTirvel(c.arguments + QStringList{QStringLiteral("--exit-after-script")});
        ASSERT_TRUE(result.finished) << Describe(result);
        EXPECT_EQ(result.exitCode, 0) << Describe(result);
        for (const char* name : {"first", "second", "bare", "UPPER"})
            EXPECT_EQ(Ran(QStringLiteral("%1.txt").arg(QLatin1String(name))), qstrcmp(name, c.runs) == 0) << name;
    }
}

} // namespace test_program_script_cpp
