/*
 * Checks the product name, version and package prefix read from a key=value version file, the
 * defaults used for whatever the file does not give, and the display name and window title built
 * from them. The loader is driven in two ways. One is directly on a named file, which readText
 * writes to the same relative path it then loads. The other is a search that starts in a program
 * folder and tries candidate files farther and farther up. The search test builds an eleven-folder
 * chain and writes files ever nearer the program, so each load must pick the nearest candidate.
 */
#include "OvraProductVersion.h"
#include "OvraTestSupport.h"
#include "ProductVersionSearch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <filesystem>

namespace test_product_version_cpp {

namespace fs = std::filesystem;

namespace {

// Turns a std::filesystem path string into the QString that the version search takes.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Writes the text to the relative path version.txt and loads that same path, so each case reads
// exactly the text it has just written.
OvraProductVersionInfo readText(const std::string& text)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing function
    // and so only fit functions that return void.
    EXPECT_TRUE(ovra_test::WriteFile("version.txt", text));
    return OvraLoadProductVersionInfoFromFile(QStringLiteral("version.txt"));
}

} // namespace

TEST(ProductVersion, DefaultsWithoutFile)
{
    // A missing file is not an error: every field keeps its default and the prefix stays empty.
    const OvraProductVersionInfo info = OvraLoadProductVersionInfoFromFile(QStringLiteral("absent.txt"));
    EXPECT_EQ(info.productName, "Tirvel");
    EXPECT_EQ(info.version, "1.0.0");
    EXPECT_TRUE(info.packageNamePrefix.isEmpty());
    EXPECT_EQ(info.displayName(), "Tirvel 1.0.0");
}

TEST(ProductVersion, LineRules)
{
    struct Case {
        const char* text;
        const char* product;
        const char* prefix;
        const char* version;
    };
    // Traced by row. Keys and values are trimmed, including the \r of a CRLF line, while inner
    // spaces stay. An empty value leaves the field at its default, so a later empty
    // PACKAGE_NAME_PREFIX undoes the x. Comment lines, a line starting with =, a line without =, a
    // lowercase key and blank lines are all ignored. A repeated key takes its last value, split at
    // the first = only, so VERSION=2=3 gives 2=3. Bytes outside ASCII are read as UTF-8.
    const Case cases[] = {
        {"PRODUCT_NAME=Forge\nVERSION=2.1\nPACKAGE_NAME_PREFIX=pkg\n", "Forge", "pkg", "2.1"},
        {"  PRODUCT_NAME  =   Forge Pro  \r\n", "Forge Pro", "", "1.0.0"},
        {"VERSION=\nPACKAGE_NAME_PREFIX=x\nPACKAGE_NAME_PREFIX=\n", "Tirvel", "", "1.0.0"},
        {"# VERSION=9\n=VERSION=8\nVERSION\nversion=7\n\n", "Tirvel", "", "1.0.0"},
        {"VERSION=1\nVERSION=2=3\n", "Tirvel", "", "2=3"},
        {"PRODUCT_NAME=\xe9\x94\xbb\xe9\x80\xa0\n", "\xe9\x94\xbb\xe9\x80\xa0", "", "1.0.0"},
    };
    for (const Case& c : cases) {
        const OvraProductVersionInfo info = readText(c.text);
        // Each message carries the case's text, so a failure shows which input broke.
        EXPECT_EQ(info.productName, QString::fromUtf8(c.product)) << c.text;
        EXPECT_EQ(info.packageNamePrefix, QString::fromUtf8(c.prefix)) << c.text;
        EXPECT_EQ(info.version, QString::fromUtf8(c.version)) << c.text;
    }
}

TEST(ProductVersion, DisplayNameAndTitle)
{
    OvraProductVersionInfo info;
    // A version of only blanks counts as none, so the display name is the product name alone, with
    // no trailing space.
    info.version = QStringLiteral("   ");
    EXPECT_EQ(info.displayName(), "Tirvel");
    info.version = QStringLiteral("3.0");
    EXPECT_EQ(info.displayName(), "Tirvel 3.0");

    // The test program's folder holds no version file, nor do the folders above the build
    // tree in this checkout; the title then uses the defaults.
    const OvraProductVersionInfo loaded = OvraLoadProductVersionInfo();
    // A blank document name gives the display name alone. Otherwise the name is trimmed and
    // appended after " - ".
    EXPECT_EQ(OvraBuildMainWindowTitle(QStringLiteral("  ")), loaded.displayName());
    EXPECT_EQ(OvraBuildMainWindowTitle(QStringLiteral(" DEDOzadad: part.xml ")),
              loaded.displayName() + " - DEDOzadad: part.xml");
}

TEST(ProductVersion, SearchOrderOverFolderTree)
{
    // root/a/b/c/.../program: the search starts in program and climbs ten folders at most.
    const fs::path root = fs::path(ovra_test::CaseFolder()) / "tree";
    fs::path program = root;
    for (int i = 0; i < 11; ++i)
        program /= "d" + std::to_string(i);
    fs::create_directories(program / "NewVersion");

    const QStringList candidates = ovra_foundation::VersionCandidateFiles(q(program.string()));
    // There are two candidates per folder, the folder's own version.txt before
    // NewVersion/version.txt, for the program folder and the nine above it: 10 × 2 = 20.
    ASSERT_EQ(candidates.size(), 20);
    EXPECT_EQ(candidates[0], q((program / "version.txt").string()));
    EXPECT_EQ(candidates[1], q((program / "NewVersion/version.txt").string()));
    EXPECT_EQ(candidates[2], q((program.parent_path() / "version.txt").string()));
    // An empty start folder yields no candidates at all.
    EXPECT_TRUE(ovra_foundation::VersionCandidateFiles(QString()).isEmpty());

    auto versionAt = [&](const fs::path& file, const char* version) {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(ovra_test::WriteFile(file.string(), std::string("VERSION=") + version + "\n"));
    };
    // Loads afresh on each call, so every check sees the files written so far.
    auto loaded = [&] { return ovra_foundation::LoadProductVersionInfoFrom(q(program.string())).version; };

    EXPECT_EQ(loaded(), "1.0.0");
    // Eleven folders up is beyond the search.
    versionAt(root / "version.txt", "too-far");
    EXPECT_EQ(loaded(), "1.0.0");
    // Ten folders up (nine above the program's) is the last one searched.
    fs::path nineUp = program;
    for (int i = 0; i < 9; ++i)
        nineUp = nineUp.parent_path();
    versionAt(nineUp / "NewVersion" / "version.txt", "far");
    EXPECT_EQ(loaded(), "far");
    versionAt(program.parent_path() / "version.txt", "parent");
    // Each file placed nearer the program must beat every file farther away.
    EXPECT_EQ(loaded(), "parent");
    versionAt(program / "NewVersion" / "version.txt", "new");
    EXPECT_EQ(loaded(), "new");
    versionAt(program / "version.txt", "own");
    // In one folder, the plain version.txt is tried before NewVersion/version.txt, so it wins.
    EXPECT_EQ(loaded(), "own");
}

TEST(ProductVersion, SearchStopsAtFileSystemRoot)
{
    // The parent of / is / itself, so the climb ends after one folder with just its two
    // candidates.
    const QStringList candidates = ovra_foundation::VersionCandidateFiles(QStringLiteral("/"));
    EXPECT_EQ(candidates, QStringList({"/version.txt", "/NewVersion/version.txt"}));
}

TEST(ProductVersion, ApplicationFolderWithoutQtApplication)
{
    // A folder is returned even though no Qt application object exists here, and it holds an entry
    // named foundation_tests.
    const QString folder = OvraApplicationDirPath();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QDir(folder).exists(QStringLiteral("foundation_tests")));
}

} // namespace test_product_version_cpp
