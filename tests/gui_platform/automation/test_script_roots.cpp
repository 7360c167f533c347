// Where scripts and the example registry are found: the environment roots and their
// ancestors, never the current folder, and never a path that leaves the folder it was formed
// from. Each case builds its own roots inside its temporary folder.

#include "ScriptRoots.h"

#include "OvraTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_script_roots_cpp {

namespace {

// Every case looks for this one name. A case that expects nothing to be found holds only while no
// file of this name lies on any searched path outside the case folder.
const char* const kFile = "probe_registry_7f3a.json";

class ScriptRootsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Roots are cleared so each case sees only the roots it sets itself.
        for (const char* name : {"TIRVEL_ROOT", "TIRVEL_SOURCE_ROOT", "TALMERIC_ROOT"})
            ::unsetenv(name);
        m_case = QString::fromStdString(ovra_test::CaseFolder());
    }

    // Creates the file (and its folders) below the case folder; its canonical path.
    QString put(const QString& relative, const QByteArray& content = "{}")
    {
        const QString path = m_case + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        return QFileInfo(path).canonicalFilePath();
    }

    // The folder is created and returned as written, not in canonical form, for use as a root
    // value.
    QString folder(const QString& relative)
    {
        const QString path = m_case + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }

    // The overwrite flag of 1 replaces any earlier value.
    static void setRoot(const char* name, const QString& value) { ::setenv(name, value.toUtf8().constData(), 1); }

    QString m_case;
};

} // namespace

TEST_F(ScriptRootsTest, EnvironmentRootNewDocsFolderIsFound)
{
    const QString expected = put(QStringLiteral("root/NewDocs/") + kFile);
    setRoot("TIRVEL_ROOT", folder(QStringLiteral("root")));
    EXPECT_EQ(locateNewDocsFile(kFile), expected);
}

TEST_F(ScriptRootsTest, CandidatesOfOneFolderAreProbedInOrder)
{
    // NewDocs before NewVersion/NewDocs before the bare relative path.
    struct Case
    {
        QStringList present;
        QString expected;
    };
    const QList<Case> cases{
        {{"NewDocs", "NewVersion/NewDocs", "."}, "NewDocs"},
        {{"NewVersion/NewDocs", "."}, "NewVersion/NewDocs"},
        {{"."}, "."},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case gets its own root (order0, order1, order2), so files from the previous case
        // are not under it.
        const QString root = QStringLiteral("order%1").arg(index++);
        QString expected;
        for (const QString& sub : c.present) {
            const QString path = put(root + QLatin1Char('/') + sub + QLatin1Char('/') + kFile);
            if (sub == c.expected)
                expected = path;
        }
        setRoot("TIRVEL_ROOT", folder(root));
        EXPECT_EQ(locateNewDocsFile(kFile), expected) << c.expected.toStdString();
    }
}

TEST_F(ScriptRootsTest, EnvironmentRootsAreSearchedInTheirOrderAndTrimmed)
{
    const QString first = put(QStringLiteral("a/NewDocs/") + kFile);
    const QString second = put(QStringLiteral("b/NewDocs/") + kFile);
    const QString third = put(QStringLiteral("c/NewDocs/") + kFile);
    // TALMERIC_ROOT alone is found despite the surrounding spaces and tab. Adding
    // TIRVEL_SOURCE_ROOT, then TIRVEL_ROOT, makes each one take over, so TIRVEL_ROOT is searched
    // first.
    setRoot("TALMERIC_ROOT", QStringLiteral("  ") + folder(QStringLiteral("c")) + QStringLiteral("\t"));
    EXPECT_EQ(locateNewDocsFile(kFile), third);
    setRoot("TIRVEL_SOURCE_ROOT", folder(QStringLiteral("b")));
    EXPECT_EQ(locateNewDocsFile(kFile), second);
    setRoot("TIRVEL_ROOT", folder(QStringLiteral("a")));
    EXPECT_EQ(locateNewDocsFile(kFile), first);
}

TEST_F(ScriptRootsTest, BlankEnvironmentRootAddsNoCandidate)
{
    setRoot("TIRVEL_ROOT", QStringLiteral("   "));
    setRoot("TIRVEL_SOURCE_ROOT", QString());
    // There is no application object here, so with both roots blank nothing adds a candidate.
    EXPECT_TRUE(newDocsCandidates(kFile).isEmpty());
    EXPECT_TRUE(locateNewDocsFile(kFile).isEmpty());
}

TEST_F(ScriptRootsTest, CurrentFolderAndItsParentAreNotSearched)
{
    // The case folder is the working directory.
    put(QStringLiteral("NewDocs/") + kFile);
    // One copy sits in the parent's NewDocs and one directly in the parent of work.
    put(kFile);
    folder(QStringLiteral("work"));
    ASSERT_TRUE(QDir::setCurrent(m_case + QStringLiteral("/work")));
    EXPECT_TRUE(newDocsCandidates(kFile).isEmpty());
    EXPECT_TRUE(locateNewDocsFile(kFile).isEmpty());
}

TEST_F(ScriptRootsTest, AncestorWalkStopsAfterEightFolders)
{
    // The root and seven ancestors are searched: a holder seven levels up is reached, one
    // eight levels up is not.
    const QString reached = put(QStringLiteral("near/NewDocs/") + kFile);
    // Counting: the root near/1/…/7, its ancestors 6 down to 1, and near make eight folders, so
    // near/NewDocs is reached. From far/1/…/8 the eighth folder is far/1, one short of far.
    setRoot("TIRVEL_ROOT", folder(QStringLiteral("near/1/2/3/4/5/6/7")));
    EXPECT_EQ(locateNewDocsFile(kFile), reached);

    put(QStringLiteral("far/NewDocs/") + kFile);
    setRoot("TIRVEL_ROOT", folder(QStringLiteral("far/1/2/3/4/5/6/7/8")));
    EXPECT_TRUE(locateNewDocsFile(kFile).isEmpty());
    // Eight folders × three candidates each = 24.
    EXPECT_EQ(newDocsCandidates(kFile).size(), 24);
}

TEST_F(ScriptRootsTest, FoundPathMustStayInsideItsFolder)
{
    const QString outside = put(QStringLiteral("outside/") + kFile);
    folder(QStringLiteral("root/NewDocs"));
    // The link inside root/NewDocs points to a file outside root.
    ASSERT_TRUE(QFile::link(outside, m_case + QStringLiteral("/root/NewDocs/") + kFile));
    setRoot("TIRVEL_ROOT", folder(QStringLiteral("root")));
    // The link leads out of the root: skipped, and nothing else holds the file.
    EXPECT_TRUE(locateNewDocsFile(kFile).isEmpty());

    // A link that stays inside resolves to its canonical target.
    const QString inside = put(QStringLiteral("root/data/") + kFile);
    // The old link is removed first, because QFile::link does not replace an existing file.
    QFile::remove(m_case + QStringLiteral("/root/NewDocs/") + kFile);
    ASSERT_TRUE(QFile::link(inside, m_case + QStringLiteral("/root/NewDocs/") + kFile));
    EXPECT_EQ(locateNewDocsFile(kFile), inside);
}

TEST_F(ScriptRootsTest, RelativePathCannotClimbOrJumpOutOfTheRoots)
{
    const QString outside = put(QStringLiteral("secret/") + kFile);
    // The root is root/NewDocs itself, so its NewDocs candidate folder is root/NewDocs/NewDocs.
    setRoot("TIRVEL_ROOT", folder(QStringLiteral("root/NewDocs")));
    EXPECT_TRUE(locateNewDocsFile(QStringLiteral("../../secret/") + kFile).isEmpty());
    // An absolute path to an existing file is refused as well.
    EXPECT_TRUE(locateNewDocsFile(outside).isEmpty());
    // Climbing that ends inside the same folder is fine.
    const QString inside = put(QStringLiteral("root/NewDocs/NewDocs/") + kFile);
    folder(QStringLiteral("root/NewDocs/NewDocs/sub"));
    // sub exists, and sub/.. ends back in root/NewDocs/NewDocs, the folder the path was formed
    // from.
    EXPECT_EQ(locateNewDocsFile(QStringLiteral("sub/../") + kFile), inside);
}

TEST_F(ScriptRootsTest, ApplicationFolderAndItsAncestorsComeFirst)
{
    int argc = 1;
    char name[] = "probe";
    char* argv[] = {name, nullptr};
    // With an application object, the application folder leads. Its three candidates are NewDocs,
    // NewVersion/NewDocs and the bare name, and index 3 starts the parent folder. A count of 6 to
    // 24 in steps of three means at least two folders and at most eight.
    QCoreApplication app(argc, argv);
    const QList<NewDocsCandidate> candidates = newDocsCandidates(kFile);
    ASSERT_GE(candidates.size(), 6);
    EXPECT_LE(candidates.size(), 24);
    EXPECT_EQ(candidates.size() % 3, 0);
    EXPECT_EQ(candidates.at(0).base, QDir(QCoreApplication::applicationDirPath()).absolutePath());
    EXPECT_EQ(candidates.at(0).path, candidates.at(0).base + QStringLiteral("/NewDocs/") + kFile);
    EXPECT_EQ(candidates.at(1).path, candidates.at(0).base + QStringLiteral("/NewVersion/NewDocs/") + kFile);
    EXPECT_EQ(candidates.at(2).path, candidates.at(0).base + QLatin1Char('/') + kFile);
    EXPECT_EQ(candidates.at(3).base, QDir(candidates.at(0).base + QStringLiteral("/..")).absolutePath());
}

TEST(ScriptNames, SafeNamesTable)
{
    struct Case
    {
        const char* name;
        bool safe;
    };
    // A name must be relative and non-blank, with no ".." anywhere, not even inside "model..py",
    // and no leading slash, share prefix or drive letter, with or without a backslash.
    const Case cases[] = {
        {"f15_high_fidelity_model.py", true},
        {"examples/example_f15.py", true},
        {"sub/dir/model.py", true},
        {"", false},
        {"   ", false},
        {"/etc/model.py", false},
        {"../model.py", false},
        {"sub/../../model.py", false},
        {"model..py", false},
        {"\\\\server\\share\\model.py", false},
        {"C:\\tools\\model.py", false},
        {"c:model.py", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeScriptName(QString::fromLatin1(c.name)), c.safe) << c.name;
}

} // namespace test_script_roots_cpp
