// Storing and reading project files: paths outside Latin-1, failures by missing folder and
// directory, and closing.

#include "IoTestSupport.h"
#include "OvraTestSupport.h"
#include "ProjectFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <XCAFApp_Application.hxx>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace test_project_files_cpp {

using namespace io_test;

namespace {

// Joins a name onto the test's case folder, so every file these tests create lands inside that
// folder.
QString InCase(const QString& name)
{
    return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
}

// Counts the documents held by the shared XCAF application; the read and close tests compare this
// count before and after to catch documents left open.
int OpenDocuments()
{
    return XCAFApp_Application::GetApplication()->NbDocuments();
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, so a missing file compares equal only to
    // empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the work in a child process whose files cannot grow beyond `limit` bytes (a write past
// it fails instead of raising SIGXFSZ); the child's exit code, or -1 when it did not exit.
template <class Work>
int InChildWithFileSizeLimit(rlim_t limit, Work&& work)
{
    // After fork the child works on its own copy of memory, so nothing the work changes in a
    // document is seen by the parent.
    const pid_t child = fork();
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail as a call instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both set, so the child cannot raise the limit back.
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_FSIZE, &cap);
        // _exit ends the child without running the static destructors or atexit handlers it
        // inherited from the test process. Only the low 8 bits of the work's value reach the
        // parent, which is enough for the codes 0 to 3 used below.
        _exit(work());
    }
    int status = 0;
    // -1 covers a failed fork, a failed wait and a child ended by a signal.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(ProjectFiles, StoresAndReadsBackUnderANonLatin1Path)
{
    Handle(TDocStd_Document) doc = FreshDocument();
    AddToDocument(Box());
    AddToDocument(Cylinder());
    // The folder and file names mix Chinese, Greek and Cyrillic, none of which Latin-1 can hold,
    // so any path conversion through Latin-1 would break the store or the read.
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("项目 Ωμέγα"))));
    const QString path = InCase(QStringLiteral("项目 Ωμέγα/модель №1.xml"));

    QString reason;
    ASSERT_TRUE(ovra_project::StoreDocument(doc, path, &reason)) << reason.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(ovra_project::HasUnsavedChanges(doc));
    ovra_project::CloseDocument(doc);

    // The document is closed first, so the read has to build a new document from the file alone.
    Handle(TDocStd_Document) read = ovra_project::ReadDocument(path);
    ASSERT_FALSE(read.IsNull());
    EXPECT_EQ(read->GetUndoLimit(), ovra_project::kProjectUndoLimit);
    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes(read);
    ASSERT_EQ(shapes.size(), 2u);
    // Shapes come back in the order they were added: the box with 6 faces, then the cylinder with
    // 3, its side and two caps.
    EXPECT_EQ(Count(shapes[0], TopAbs_FACE), 6);
    EXPECT_EQ(Count(shapes[1], TopAbs_FACE), 3);
    ovra_project::CloseDocument(read);
}

TEST(ProjectFiles, StoreFailsForAMissingFolderOrADirectory)
{
    Handle(TDocStd_Document) doc = FreshDocument();
    AddToDocument(Box());
    // A directory is created under a file name, so a store to that path must fail; the last check
    // confirms the directory was not replaced.
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("taken.xml"))));
    // Three failing targets: a file in a folder that does not exist, a path that is a directory,
    // and an empty path.
    const QString paths[] = {
        InCase(QStringLiteral("no such folder/a.xml")),
        InCase(QStringLiteral("taken.xml")),
        QString(),
    };
    for (const QString& path : paths) {
        QString reason;
        EXPECT_FALSE(ovra_project::StoreDocument(doc, path, &reason)) << path.toStdString();
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(ovra_project::HasUnsavedChanges(doc));
    }
    EXPECT_TRUE(QFileInfo(InCase(QStringLiteral("taken.xml"))).isDir());
}

TEST(ProjectFiles, ReadFailsWithoutLeavingADocumentOpen)
{
    FreshDocument();
    // Counted after FreshDocument, so the baseline already includes that document.
    const int before = OpenDocuments();
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("folder.xml"))));
    ASSERT_TRUE(ovra_test::WriteFile(InCase(QStringLiteral("garbage.xml")).toStdString(), "<not a document/>"));
    // Four failing inputs: a missing file, a directory, XML that is not a project, and an empty
    // path.
    const QString paths[] = {
        InCase(QStringLiteral("missing.xml")),
        InCase(QStringLiteral("folder.xml")),
        InCase(QStringLiteral("garbage.xml")),
        QString(),
    };
    for (const QString& path : paths) {
        EXPECT_TRUE(ovra_project::ReadDocument(path).IsNull()) << path.toStdString();
        EXPECT_EQ(OpenDocuments(), before) << path.toStdString();
    }
}

TEST(ProjectFiles, CloseDropsHistoryAndLeavesTheApplication)
{
    Handle(TDocStd_Document) doc = FreshDocument();
    AddToDocument(Box());
    // The box must leave undo history, or the checks after closing would prove nothing.
    ASSERT_GT(doc->GetAvailableUndos(), 0);
    const int before = OpenDocuments();
    ovra_project::CloseDocument(doc);
    EXPECT_EQ(OpenDocuments(), before - 1);
    EXPECT_EQ(doc->GetAvailableUndos(), 0);
    EXPECT_EQ(doc->GetAvailableRedos(), 0);
    // Closing a null handle is accepted and must simply return.
    ovra_project::CloseDocument(Handle(TDocStd_Document)());
}

TEST(ProjectFiles, SameFileComparesCanonicalPaths)
{
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("a/b"))));
    ASSERT_TRUE(ovra_test::WriteFile(InCase(QStringLiteral("a/p.xml")).toStdString(), "x"));
    ASSERT_TRUE(QFile::link(InCase(QStringLiteral("a/p.xml")), InCase(QStringLiteral("link.xml"))));
    // The ".." is resolved here, and in the next check the symbolic link is followed, so both
    // spellings name a/p.xml.
    EXPECT_TRUE(ovra_project::IsSameFile(InCase(QStringLiteral("a/b/../p.xml")), InCase(QStringLiteral("a/p.xml"))));
    EXPECT_TRUE(ovra_project::IsSameFile(InCase(QStringLiteral("link.xml")), InCase(QStringLiteral("a/p.xml"))));
    // A file of the same name in another folder is another file.
    ASSERT_TRUE(ovra_test::WriteFile(InCase(QStringLiteral("a/b/p.xml")).toStdString(), "x"));
    EXPECT_FALSE(ovra_project::IsSameFile(InCase(QStringLiteral("a/b/p.xml")), InCase(QStringLiteral("a/p.xml"))));
    EXPECT_FALSE(ovra_project::IsSameFile(QString(), InCase(QStringLiteral("a/p.xml"))));
}

TEST(ProjectFiles, AShortWriteFailsAndKeepsTheDocumentAndTheOldFile)
{
    Handle(TDocStd_Document) doc = FreshDocument();
    const QString path = InCase(QStringLiteral("project.xml"));
    // The empty document is stored first, so its file size gives the base for the limit.
    ASSERT_TRUE(ovra_project::StoreDocument(doc, path));
    const qint64 oldSize = QFileInfo(path).size();
    ASSERT_GT(oldSize, 0);
    const QByteArray oldBytes = FileBytes(path);
    for (int i = 0; i < 5; ++i)
        AddToDocument(Box(20.0 * i));
    ASSERT_TRUE(ovra_project::HasUnsavedChanges(doc));

    // 1: reported as stored; 2: failed without a reason; 3: failed but the document passes
    // for saved; 0: failed with a reason and the changes still unsaved.
    const int result = InChildWithFileSizeLimit(oldSize + 64, [&] {
        QString reason;
        if (ovra_project::StoreDocument(doc, path, &reason))
            return 1;
        if (reason.isEmpty())
            return 2;
        return ovra_project::HasUnsavedChanges(doc) ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
    // The file as it was, and no partial file left beside it.
    EXPECT_EQ(FileBytes(path), oldBytes);
    // Listing hidden files as well shows that no temporary or partial file was left beside
    // project.xml.
    EXPECT_EQ(QDir(InCase(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("project.xml")});

    // Without the limit the same store succeeds.
    ASSERT_TRUE(ovra_project::StoreDocument(doc, path));
    EXPECT_FALSE(ovra_project::HasUnsavedChanges(doc));
    EXPECT_GT(QFileInfo(path).size(), oldSize + 64);
}

} // namespace test_project_files_cpp
