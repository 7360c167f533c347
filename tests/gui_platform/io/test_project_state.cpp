// Recent files, the default project path and the project state record.

#include "ProjectState.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

namespace test_project_state_cpp {

namespace {

// Reads through a new settings object, so the list is what AddRecentFile stored.
QStringList Recent()
{
    return MakeProductSettings()->value(QStringLiteral("RecentFiles")).toStringList();
}

} // namespace

TEST(RecentFiles, NewPathGoesFirstAndAKnownOneMovesToTheFront)
{
    AddRecentFile(QStringLiteral("/p/a.xml"));
    AddRecentFile(QStringLiteral("/p/b.xml"));
    EXPECT_EQ(Recent(), (QStringList{QStringLiteral("/p/b.xml"), QStringLiteral("/p/a.xml")}));
    // A path already in the list moves to the front instead of appearing twice.
    AddRecentFile(QStringLiteral("/p/a.xml"));
    EXPECT_EQ(Recent(), (QStringList{QStringLiteral("/p/a.xml"), QStringLiteral("/p/b.xml")}));
    // Comparison is exact: another case is another entry.
    AddRecentFile(QStringLiteral("/p/A.xml"));
    EXPECT_EQ(Recent().size(), 3);
}

TEST(RecentFiles, KeepsTheTenMostRecent)
{
    // Eleven paths, 0 to 10, are added. The oldest, 0, falls off, which leaves 10 first down to 1
    // last.
    for (int i = 0; i < 11; ++i)
        AddRecentFile(QStringLiteral("/p/%1.xml").arg(i));
    const QStringList recent = Recent();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.front(), QStringLiteral("/p/10.xml"));
    EXPECT_EQ(recent.back(), QStringLiteral("/p/1.xml"));
    EXPECT_FALSE(recent.contains(QStringLiteral("/p/0.xml")));
}

TEST(RecentFiles, BlankPathChangesNothing)
{
    AddRecentFile(QStringLiteral("/p/a.xml"));
    // Whitespace-only and empty paths are ignored.
    AddRecentFile(QStringLiteral("   "));
    AddRecentFile(QString());
    EXPECT_EQ(Recent(), QStringList{QStringLiteral("/p/a.xml")});
}

TEST(DefaultProjectFilePath, NameAndFolderFromTheSettings)
{
    struct Case
    {
        QVariant name;
        QString expected;
    };
    // With no name the default is project001.xml. A name with an extension keeps it, and one
    // without gets ".xml". A blank name falls back to the default, and spaces around a name are
    // trimmed, so "  part7  " gives part7.xml.
    const Case cases[] = {
        {QVariant(), QStringLiteral("project001.xml")},
        {QStringLiteral("model.step"), QStringLiteral("model.step")},
        {QStringLiteral("model"), QStringLiteral("model.xml")},
        {QStringLiteral("   "), QStringLiteral("project001.xml")},
        {QStringLiteral("  part7  "), QStringLiteral("part7.xml")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QSettings> settings = MakeProductSettings();
        settings->setValue(QStringLiteral("Options/File/DefaultProjectDirectory"), QStringLiteral("/work/projects"));
        // An invalid QVariant stands for no name at all, so the key is removed rather than set.
        if (c.name.isValid())
            settings->setValue(QStringLiteral("Options/File/DefaultProjectName"), c.name);
        else
            settings->remove(QStringLiteral("Options/File/DefaultProjectName"));
        // The folder is joined with a single slash, so "/work/projects" and "model" give
        // "/work/projects/model.xml".
        EXPECT_EQ(DefaultProjectFilePath(*settings), QStringLiteral("/work/projects/") + c.expected)
            << c.name.toString().toStdString();
    }
}

TEST(DefaultProjectFilePath, FolderDefaultsToHome)
{
    std::unique_ptr<QSettings> settings = MakeProductSettings();
    // With no folder in the settings, the home directory is used.
    EXPECT_EQ(DefaultProjectFilePath(*settings), QDir(QDir::homePath()).filePath(QStringLiteral("project001.xml")));
}

TEST(ProjectStateRecord, StartsUnboundAndKeepsWhatIsSet)
{
    // ProjectState is one shared instance, and the current path is reached through static calls.
    ProjectState& state = ProjectState::Instance();
    EXPECT_FALSE(state.HasProjectFile());
    EXPECT_TRUE(state.GetProjectName().isEmpty());
    EXPECT_TRUE(ProjectState::CurrentProjectPath().isEmpty());
    state.SetHasProjectFile(true);
    state.SetProjectName(QStringLiteral("a.xml"));
    ProjectState::SetCurrentProjectPath(QStringLiteral("/p/a.xml"));
    // Each value set above comes back through a fresh Instance() call.
    EXPECT_TRUE(ProjectState::Instance().HasProjectFile());
    EXPECT_EQ(ProjectState::Instance().GetProjectName(), QStringLiteral("a.xml"));
    EXPECT_EQ(ProjectState::CurrentProjectPath(), QStringLiteral("/p/a.xml"));
}

} // namespace test_project_state_cpp
