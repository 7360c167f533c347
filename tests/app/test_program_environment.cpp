// The program's folder and the Python variables set from a runtime folder near it.

#include "ProgramEnvironment.h"
#include "StartupTestSupport.h"

#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace test_program_environment_cpp {

namespace {

// Turns the helper's case folder into a QString so the tests can build paths with Qt string
// concatenation.
QString CaseFolder()
{
    return QString::fromStdString(ovra_test::CaseFolder());
}

// An unset variable comes back as "<unset>" rather than as an empty string, so a variable cleared
// with unsetenv stays distinguishable from one set to the empty string.
QString Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QString::fromUtf8(value) : QStringLiteral("<unset>");
}

} // namespace

TEST(StartupPythonPath, ExecutableDirectoryIsTheTestProgramsFolder)
{
    const QString directory = QString::fromStdString(ExecutableDirectory());
    // No trailing slash, so callers can append "/name" without doubling the separator.
    EXPECT_FALSE(directory.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo::exists(directory + QStringLiteral("/app_tests"))) << directory.toStdString();
    // Canonical and absolute forms agree only when the path has no symlinks or "." and ".." parts
    // left to resolve.
    EXPECT_EQ(QFileInfo(directory).canonicalFilePath(), QFileInfo(directory).absoluteFilePath());
}

TEST(StartupPythonPath, WithoutARuntimeFolderTheEnvironmentStaysAndAWarningNamesTheFolder)
{
    ::setenv("PYTHONHOME", "/inherited/home", 1);
    ::unsetenv("PYTHONPATH");
    // With base four levels below the case folder, even the farthest candidate checked in
    // CandidatesAreTakenInOrder, three levels up, stays inside the case folder, so no runtime
    // elsewhere on disk can be found.
    const QString base = CaseFolder() + QStringLiteral("/a/b/c/bin");
    ASSERT_TRUE(QDir().mkpath(base));

    startup_test::MessageCapture capture;
    SetupPythonPathFrom(base);
    // Exactly one warning, and it names the starting folder as given.
    EXPECT_EQ(capture.warnings(),
              QStringList{QStringLiteral("[SetupPythonPath] Python runtime folder not found near ") + base});
    // A failed lookup leaves the inherited PYTHONHOME and the unset PYTHONPATH as they were.
    EXPECT_EQ(Env("PYTHONHOME"), QStringLiteral("/inherited/home"));
    EXPECT_EQ(Env("PYTHONPATH"), QStringLiteral("<unset>"));
}

TEST(StartupPythonPath, CandidatesAreTakenInOrder)
{
    const QString root = CaseFolder() + QStringLiteral("/root");
    const QString base = root + QStringLiteral("/x/y/bin");
    ASSERT_TRUE(QDir().mkpath(base));

    // Three levels up, then two, then one, then beside: each nearer one takes over.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/ThirdPart/Python310")));
    // Only the farthest candidate exists yet; each later mkpath adds a nearer one, which must then
    // win.
    EXPECT_EQ(FindPythonRuntimeHome(base), root + QStringLiteral("/ThirdPart/Python310"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/x/ThirdPart/Python310")));
    EXPECT_EQ(FindPythonRuntimeHome(base), root + QStringLiteral("/x/ThirdPart/Python310"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/x/y/ThirdPart/Python310")));
    EXPECT_EQ(FindPythonRuntimeHome(base), root + QStringLiteral("/x/y/ThirdPart/Python310"));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/python310")));
    EXPECT_EQ(FindPythonRuntimeHome(base), base + QStringLiteral("/python310"));
    // Beside the program, "Python310" wins over "python310" once both exist.
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/Python310")));
    EXPECT_EQ(FindPythonRuntimeHome(base), base + QStringLiteral("/Python310"));
    // A plain file of that name is no runtime folder.
    const QString other = CaseFolder() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    startup_test::WriteFile(other + QStringLiteral("/Python310"), "not a folder");
    // An empty QString means no runtime was found.
    EXPECT_EQ(FindPythonRuntimeHome(other), QString());
}

TEST(StartupPythonPath, RuntimeBesideTheProgramSetsBothVariables)
{
    ::setenv("PYTHONHOME", "/inherited/home", 1);
    ::setenv("PYTHONPATH", "/inherited/path", 1);
    const QString base = CaseFolder() + QStringLiteral("/bin");
    const QString home = base + QStringLiteral("/Python310");
    ASSERT_TRUE(QDir().mkpath(home));
    // A ThirdPart runtime one level up also exists; the one beside the program must still win.
    ASSERT_TRUE(QDir().mkpath(CaseFolder() + QStringLiteral("/ThirdPart/Python310")));

    startup_test::MessageCapture capture;
    SetupPythonPathFrom(base);
    EXPECT_TRUE(capture.warnings().isEmpty());
    EXPECT_EQ(Env("PYTHONHOME"), home);
    // Lib, then DLLs, then the home itself, joined with ':'; for the home "/c/bin/Python310" that
    // gives "/c/bin/Python310/Lib:/c/bin/Python310/DLLs:/c/bin/Python310".
    EXPECT_EQ(Env("PYTHONPATH"), home + "/Lib:" + home + "/DLLs:" + home);
    // The chosen home is reported through a message the capture records, not through a warning.
    EXPECT_TRUE(capture.contains(QStringLiteral("[SetupPythonPath] PYTHONHOME=") + home));
}

} // namespace test_program_environment_cpp
