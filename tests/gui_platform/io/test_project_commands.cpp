// The project commands: save and reopen under a non-Latin-1 path, failed save and open, the
// same-file refusal, close, new project and the boxes they ask.

#include "CommandTestSupport.h"
#include "ImportGeometryCommand.h"
#include "OvraCommandManager.h"
#include "OvraTestSupport.h"
#include "PrimitiveCreateCommands.h"
#include "ProjectCommands.h"
#include "ProjectFiles.h"
#include "ProjectState.h"

#include <QDir>
#include <QFileInfo>
#include <XCAFApp_Application.hxx>

#include <gtest/gtest.h>

namespace test_project_commands_cpp {

using namespace io_test;

namespace {

// Joins a file name onto the per-case folder, where the projects of a case are saved and opened.
QString InCase(const QString& name)
{
    return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
}

// Every project command runs with tree refresh switched on before going through RunUICommand; any
// command type that has SetRefreshTreeAfterExecute can be passed.
template <typename Command>
int RunCommand(Command* command)
{
    command->SetRefreshTreeAfterExecute(true);
    return RunUICommand(command);
}

// SaveProjectCommand(false) is given no path, so the current project path set here is where it
// writes.
int Save(const QString& path)
{
    ProjectState::SetCurrentProjectPath(path);
    return RunCommand(new SaveProjectCommand(false));
}

// Builds a box through the primitive command, so it is recorded in the command manager's undo
// history; only the length changes between calls.
int RunBox(double length)
{
    auto* box = new BoxCommand();
    const double values[6] = {0.0, 0.0, 0.0, length, 5.0, 3.0};
    box->SetParameters(values);
    return RunUICommand(box);
}

// Opens the project at a preset path with tree refresh on.
int Open(const QString& path)
{
    auto* command = new OpenProjectCommand();
    command->SetFilePath(path);
    return RunCommand(command);
}

class ProjectCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreshCommandDocument();
        // No question when a project is opened over the current one, unless a case asks.
        MakeProductSettings()->setValue(QStringLiteral("Options/File/PromptSaveOnNewProject"), false);
    }

    CapturedMessages m_log;
};

} // namespace

TEST_F(ProjectCommand, SavedUnderANonLatin1PathAndReopened)
{
    AddToDocument(Box());
    AddToDocument(Cylinder());
    // Folder names in Cyrillic and Japanese and a file name with a symbol outside Latin-1 test the
    // whole path handling.
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("проекты/設計"))));
    const QString path = InCase(QStringLiteral("проекты/設計/Zahnrad ∑ 1.xml"));

    // A successful save returns 1 here; the parameter file lies beside the XML, found by cutting
    // the four characters of ".xml" off the path.
    EXPECT_EQ(Save(path), 1);
    EXPECT_TRUE(m_log.Has(0, QStringLiteral("Save project to : %1").arg(path)));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(path.left(path.size() - 4) + QStringLiteral(".params.json")));
    EXPECT_EQ(ProjectState::Instance().GetProjectName(), QStringLiteral("Zahnrad ∑ 1.xml"));
    // The saved path heads the recent-files list.
    EXPECT_EQ(MakeProductSettings()->value(QStringLiteral("RecentFiles")).toStringList().value(0), path);

    // A saved project closes without a question.
    BoxAnswer none(QStringLiteral("Cancel"));
    RunCommand(new CloseProjectCommand());
    EXPECT_EQ(none.Shown(), 0);
    EXPECT_TRUE(ShapeDocMgr::GetInstance()->GetDoc().IsNull());
    EXPECT_TRUE(ProjectState::CurrentProjectPath().isEmpty());

    Open(path);
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    ASSERT_FALSE(doc.IsNull());
    // The reopened document carries an undo limit of 100 and both saved shapes.
    EXPECT_EQ(doc->GetUndoLimit(), 100);
    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes(doc);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(Count(shapes[0], TopAbs_FACE), 6);
    EXPECT_EQ(ProjectState::CurrentProjectPath(), path);
}

TEST_F(ProjectCommand, FailedSaveIsReportedAndBindsNothing)
{
    AddToDocument(Box());
    // A folder named dir.xml gives a path that exists but cannot be written as a file; with the
    // missing-folder path that makes two failing saves.
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("dir.xml"))));
    for (const QString& path : {InCase(QStringLiteral("missing/p.xml")), InCase(QStringLiteral("dir.xml"))}) {
        m_log.Clear();
        ProjectState::SetCurrentProjectPath(path);
        RunCommand(new SaveProjectCommand(false));
        EXPECT_TRUE(m_log.Has(2, QStringLiteral("Failed to save project to : %1").arg(path))) << path.toStdString();
        EXPECT_FALSE(m_log.Contains(QStringLiteral("Save project to : ")));
        // A failed save must not bind the project to the path, add it to recent files, or clear
        // the unsaved state.
        EXPECT_FALSE(ProjectState::Instance().HasProjectFile());
    }
    EXPECT_TRUE(MakeProductSettings()->value(QStringLiteral("RecentFiles")).toStringList().isEmpty());
    EXPECT_TRUE(ovra_project::HasUnsavedChanges(ShapeDocMgr::GetInstance()->GetDoc()));
}

TEST_F(ProjectCommand, FailedOpenLeavesTheCurrentDocumentActive)
{
    const Handle(TDocStd_Document) current = ShapeDocMgr::GetInstance()->GetDoc();
    AddToDocument(Box());
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("dir.xml"))));
    // Three bad opens: an absent file, a folder, and malformed XML.
    ASSERT_TRUE(ovra_test::WriteFile(InCase(QStringLiteral("bad.xml")).toStdString(), "<broken"));
    for (const char* name : {"missing.xml", "dir.xml", "bad.xml"}) {
        m_log.Clear();
        Open(InCase(QString::fromLatin1(name)));
        EXPECT_TRUE(m_log.Has(2, QStringLiteral("Open Project Command: Failed to open file"))) << name;
        // After each failed open the same document stays active with its one box.
        EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc(), current) << name;
        EXPECT_EQ(ShapeLabelMgr::GetAllShapes(current).size(), 1u);
    }
}

TEST_F(ProjectCommand, SameFileByCanonicalPathIsNotOpenedAgain)
{
    ASSERT_TRUE(QDir().mkpath(InCase(QStringLiteral("a/b"))));
    const QString path = InCase(QStringLiteral("a/p.xml"));
    Save(path);
    const Handle(TDocStd_Document) current = ShapeDocMgr::GetInstance()->GetDoc();
    // "a/b/../p.xml" names the same file as "a/p.xml" once the ".." is resolved, so the open is
    // skipped and the document handle is unchanged.
    Open(InCase(QStringLiteral("a/b/../p.xml")));
    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc(), current);

    // A file of the same name in another folder is another project.
    Handle(TDocStd_Document) other;
    // A second document with one box is stored as a/b/p.xml; same file name, other folder, so
    // opening it replaces the current document.
    XCAFApp_Application::GetApplication()->NewDocument("XmlXCAF", other);
    other->NewCommand();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(other, Box());
    other->CommitCommand();
    ASSERT_TRUE(ovra_project::StoreDocument(other, InCase(QStringLiteral("a/b/p.xml"))));
    ovra_project::CloseDocument(other);
    Open(InCase(QStringLiteral("a/b/p.xml")));
    EXPECT_NE(ShapeDocMgr::GetInstance()->GetDoc(), current);
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes().size(), 1u);
}

TEST_F(ProjectCommand, CloseWithUnsavedChangesAsksAndCancelKeepsEverything)
{
    AddToDocument(Box());
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    {
        // Cancel keeps the document; Discard then closes it without saving, after which the
        // manager holds a null document.
        BoxAnswer cancel(QStringLiteral("Cancel"));
        RunCommand(new CloseProjectCommand());
        EXPECT_EQ(cancel.Shown(), 1);
        EXPECT_EQ(cancel.Text(), QStringLiteral("The project has unsaved changes. Save before closing?"));
    }
    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc(), doc);
    {
        BoxAnswer discard(QStringLiteral("Discard"));
        RunCommand(new CloseProjectCommand());
        EXPECT_EQ(discard.Shown(), 1);
    }
    EXPECT_TRUE(ShapeDocMgr::GetInstance()->GetDoc().IsNull());
    // Commands now find no document.
    m_log.Clear();
    auto* import = new ImportGeometryCommand();
    import->SetFilePath(InCase(QStringLiteral("x.step")));
    // With no document the import refuses with 3, and Undo returns 4 because the close left no
    // history.
    EXPECT_EQ(RunUICommand(import), 3);
    EXPECT_EQ(static_cast<int>(OvraCommandManager::GetInstance()->Undo()), 4);
}

TEST_F(ProjectCommand, NewProjectAlwaysAsksAndStartsAFreshDocument)
{
    const Handle(TDocStd_Document) first = ShapeDocMgr::GetInstance()->GetDoc();
    // Even right after a save, New asks its question, which Discard answers.
    Save(InCase(QStringLiteral("saved.xml")));
    {
        BoxAnswer discard(QStringLiteral("Discard"));
        RunCommand(new NewProjectCommand());
        EXPECT_EQ(discard.Shown(), 1);
        EXPECT_EQ(discard.Text(), QStringLiteral("A project is already open. Save before creating a new project?"));
    }
    const Handle(TDocStd_Document) fresh = ShapeDocMgr::GetInstance()->GetDoc();
    ASSERT_FALSE(fresh.IsNull());
    EXPECT_NE(fresh, first);
    // The fresh document has an undo limit of 100, XmlXCAF storage, no shapes and no project path.
    EXPECT_EQ(fresh->GetUndoLimit(), 100);
    EXPECT_EQ(fresh->StorageFormat(), TCollection_ExtendedString("XmlXCAF"));
    EXPECT_TRUE(ShapeLabelMgr::GetAllShapes(fresh).empty());
    EXPECT_TRUE(ProjectState::CurrentProjectPath().isEmpty());
    {
        BoxAnswer cancel(QStringLiteral("Cancel"));
        // Cancel leaves the fresh document in place.
        RunCommand(new NewProjectCommand());
        EXPECT_EQ(cancel.Shown(), 1);
    }
    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc(), fresh);
}

TEST_F(ProjectCommand, OpenAsksToSaveTheCurrentDocumentWhenSetTo)
{
    // other.xml is saved with a box and closed, then a new project gets a cylinder and the path
    // current.xml; with the prompt setting on, Open asks, and Yes saves current.xml before
    // other.xml is opened with its single shape.
    const QString other = InCase(QStringLiteral("other.xml"));
    AddToDocument(Box());
    Save(other);
    RunCommand(new CloseProjectCommand());
    RunCommand(new NewProjectCommand());
    AddToDocument(Cylinder());
    MakeProductSettings()->setValue(QStringLiteral("Options/File/PromptSaveOnNewProject"), true);
    ProjectState::SetCurrentProjectPath(InCase(QStringLiteral("current.xml")));
    {
        BoxAnswer yes(QStringLiteral("Yes"));
        Open(other);
        EXPECT_EQ(yes.Text(), QStringLiteral("Save the current document before opening a new one"));
    }
    EXPECT_TRUE(QFileInfo::exists(InCase(QStringLiteral("current.xml"))));
    EXPECT_EQ(ProjectState::CurrentProjectPath(), other);
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes().size(), 1u);
}

TEST_F(ProjectCommand, ClosingTheProjectDropsItsCommandHistory)
{
    OvraCommandManager* manager = OvraCommandManager::GetInstance();
    // Two boxes and one undo leave one step on each stack.
    ASSERT_EQ(RunBox(10.0), 0);
    ASSERT_EQ(RunBox(20.0), 0);
    ASSERT_EQ(manager->Undo(), eStatusCode::Success);
    ASSERT_EQ(manager->GetUndoStack().size(), 1u);
    ASSERT_EQ(manager->GetRedoStack().size(), 1u);

    // Closing another document (an opened file that is then given up) leaves the history.
    Handle(TDocStd_Document) other;
    // Closing a document that is not the project's leaves both stacks as they were.
    XCAFApp_Application::GetApplication()->NewDocument("XmlXCAF", other);
    ovra_project::CloseDocument(other);
    EXPECT_EQ(manager->GetUndoStack().size(), 1u);
    EXPECT_EQ(manager->GetRedoStack().size(), 1u);

    {
        BoxAnswer discard(QStringLiteral("Discard"));
        // Closing the project's own document empties both stacks.
        RunCommand(new CloseProjectCommand());
    }
    ASSERT_TRUE(ShapeDocMgr::GetInstance()->GetDoc().IsNull());
    EXPECT_TRUE(manager->GetUndoStack().empty());
    EXPECT_TRUE(manager->GetRedoStack().empty());

    // The next project's first command discards no steps of the closed one, and its undo and
    // redo work on its own document (the process ends with it on the stack).
    RunCommand(new NewProjectCommand());
    ASSERT_FALSE(ShapeDocMgr::GetInstance()->GetDoc().IsNull());
    // The new project's box is its only undoable step: one undo succeeds and removes it, a second
    // finds the stack empty, and redo brings back the one shape.
    ASSERT_EQ(RunBox(30.0), 0);
    EXPECT_EQ(manager->Undo(), eStatusCode::Success);
    EXPECT_TRUE(ShapeLabelMgr::GetAllShapes().empty());
    EXPECT_EQ(manager->Undo(), eStatusCode::StackEmpty);
    EXPECT_EQ(manager->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes().size(), 1u);
}

} // namespace test_project_commands_cpp
