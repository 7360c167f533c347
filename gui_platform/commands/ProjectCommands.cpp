/*
 * Implements the project commands over the single active document held by ShapeDocMgr, where a
 * null handle means no project is open. New and Open first run CloseProjectCommand, which may run
 * SaveProjectCommand. After each of these steps they check the active document again: if one is
 * still present, the user cancelled, so they stop. Open reads the new file before touching the
 * current project. Open and a successful Save bind the path through BindProjectFile, then load or
 * sync the AssemblyMvpStore and GlobalParaMeterMgr sidecars and set the window title. Close tears
 * the document down and clears the shared singletons and the project state.
 */
#include "ProjectCommands.h"

#include "AssemblyMvpStore.h"
#include "CommandMessages.h"
#include "CoreDocument.h"
#include "GlobalParaMeterMgr.h"
#include "OCCDocument.h"
#include "OvraSelectionMgr.h"
#include "ProjectFiles.h"
#include "ProjectState.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeMapEntityMgr.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

using ovra_commands::Dump;
using ovra_commands::Output;

namespace {

QString Tr(const char* text)
{
    // Every string in this file is translated under the "ProjectCommands" context.
    return ovra_commands::Tr("ProjectCommands", text);
}

Handle(TDocStd_Document) ActiveDocument()
{
    // The commands test this handle to decide whether there is a project to save or close first.
    return ShapeDocMgr::GetInstance()->GetDoc();
}

// Open and a successful save both make the file the project's own.
void BindProjectFile(const QString& path)
{
    ProjectState::SetCurrentProjectPath(path);
    ProjectState::Instance().SetHasProjectFile(true);
    // Only the file name is kept as the project name: "/work/plan.xml" gives "plan.xml".
    ProjectState::Instance().SetProjectName(QFileInfo(path).fileName());
    AddRecentFile(path);
}

} // namespace

// ---- new document ------------------------------------------------------------------------

UINewDocumentCmd::UINewDocumentCmd()
{
    // Creating a document is not something the undo stack can reverse.
    SetUndoable(false);
}

void UINewDocumentCmd::Execute()
{
    CoreDocument* coreDocument = CoreDocument::GetInstance();
    // Hands the entity document to the main window manager; the status code is set to 0 whatever
    // happens here.
    SarnTopGUIManager::GetInstance()->SetDoc(coreDocument);
    SetStatusCode(0);
}

// ---- new project -------------------------------------------------------------------------

void NewProjectCommand::Execute()
{
    // The save prompt and the close step only run when a document is open.
    if (!ActiveDocument().IsNull()) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(nullptr, Tr("New Project"),
                                  Tr("A project is already open. Save before creating a new project?"),
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // A dialog closed without a choice is treated like Cancel.
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton)
            return;
        if (answer == QMessageBox::Save) {
            SaveProjectCommand save(false);
            save.Execute();
            // A save that was cancelled in its file dialog or failed stops the command, so the
            // open project is not replaced.
            if (!save.Saved())
                return;
        }
        CloseProjectCommand close;
        close.Execute();
        // CloseProjectCommand can be cancelled from its own unsaved-changes prompt; a document
        // that is still active means the user chose to keep it.
        if (!ActiveDocument().IsNull())
            return;
    }
    UINewDocumentCmd newDocument;
    newDocument.Execute();
    // The entity document made the program's first document only once; every later project
    // starts in a fresh one.
    if (ActiveDocument().IsNull())
        CoreDocument::GetInstance()->GetGeometryOCCDoc()->NewDoc();
    SarnTopGUIManager::GetInstance()->RefreshDEDOzadadAfterOpenProject();
    // Success needs both a status code of 0 and an active document after the steps above.
    if (newDocument.GetStatusCode() == 0 && !ActiveDocument().IsNull())
        Dump(0, Tr("New project created successfully"));
    else
        Dump(0, Tr("Failed to create new project"));
}

// ---- open --------------------------------------------------------------------------------

void OpenProjectCommand::Execute()
{
    Dump(0, Tr("Open Project Command Executed"));
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    // Both the remember option and the prompt option below default to true when the key is absent.
    const bool remember = settings->value(QStringLiteral("Options/File/RememberLastProjectDirectory"), true).toBool();
    const QString defaultFolder =
        settings->value(QStringLiteral("Options/File/DefaultProjectDirectory"), QDir::homePath()).toString();
    // With remembering on, the dialog starts in the last project folder, falling back to the
    // default folder; with it off, it starts in the default folder.
    const QString startFolder =
        remember ? settings->value(QStringLiteral("LastProjectFilePath"), defaultFolder).toString() : defaultFolder;

    // A preset path (after trimming) skips the dialog; cancelling the dialog yields an empty path,
    // which ends the command.
    QString path = m_filePath.trimmed();
    if (path.isEmpty()) {
        path = QFileDialog::getOpenFileName(nullptr, Tr("Open Project File"), startFolder,
                                            QStringLiteral("Project File (*.xml)"));
        if (path.isEmpty())
            return;
    }
    // Only the folder is remembered, and it is stored before the file has been read.
    if (remember)
        settings->setValue(QStringLiteral("LastProjectFilePath"), QFileInfo(path).absolutePath());

    // IsSameFile compares canonical paths when both files exist, so "./a.xml" and an absolute path
    // to the same file match.
    if (ovra_project::IsSameFile(path, ProjectState::CurrentProjectPath())) {
        Dump(0, Tr("Open Project Command: Same file name, no need to open again"));
        return;
    }

    // The file is read before anything of the current project is touched, so that a file
    // that cannot be read leaves the current project as it was.
    const Handle(TDocStd_Document) opened = ovra_project::ReadDocument(path);
    if (opened.IsNull()) {
        Output(2, Tr("Open Project Command: Failed to open file"));
        return;
    }

    if (!ActiveDocument().IsNull()) {
        // With the prompt off, the close step below still asks on its own if there are unsaved
        // changes.
        if (settings->value(QStringLiteral("Options/File/PromptSaveOnNewProject"), true).toBool()) {
            QMessageBox box(QMessageBox::Question, Tr("Open Project"),
                            Tr("Save the current document before opening a new one"));
            QPushButton* yes = box.addButton(Tr("Yes"), QMessageBox::YesRole);
            box.addButton(Tr("No"), QMessageBox::NoRole);
            box.exec();
            if (box.clickedButton() == yes) {
                SaveProjectCommand save(false);
                save.Execute();
            }
        }
        CloseProjectCommand close;
        close.Execute();
        if (!ActiveDocument().IsNull()) {
            // The close was cancelled: the current project stays.
            ovra_project::CloseDocument(opened);
            return;
        }
    }

    // The new document becomes active before the refresh, and the path is bound after it.
    ShapeDocMgr::GetInstance()->SetDoc(opened);
    SarnTopGUIManager::GetInstance()->RefreshDEDOzadadAfterOpenProject();
    BindProjectFile(path);

    // The store is emptied first so that the previous project's entries do not carry over into the
    // new one.
    AssemblyMvpStore::Instance().Clear();
    QString message;
    const bool loaded = AssemblyMvpStore::Instance().AutoLoadProjectSidecar(&message);
    if (!message.isEmpty())
        Output(loaded ? 0 : 2, message);
    QString error;
    // The parameter sidecar path is derived from the project path. A failure that gives no error
    // text is not reported.
    if (!GlobalParaMeterMgr::LoadFromFile(GlobalParaMeterMgr::SidecarPath(path), &error) && !error.isEmpty())
        Output(2, error);
    QString title = path;
    SarnTopGUIManager::GetInstance()->SetWindTitle(title);
}

// ---- save --------------------------------------------------------------------------------

void SaveProjectCommand::Execute()
{
    // The flag is reset so that Saved() describes only this run, including early returns.
    m_saved = false;
    const Handle(TDocStd_Document) doc = ActiveDocument();
    if (doc.IsNull()) {
        Output(2, Tr("Save failed: no active document."));
        return;
    }
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    const QString current = ProjectState::CurrentProjectPath();
    QString path;
    // A plain save reuses the bound path; the dialog appears only for save-as or when there is no
    // path yet.
    if (!m_saveAs && !current.isEmpty()) {
        path = current;
    } else {
        // For save-as the dialog proposes the current file; with no current file it proposes
        // DefaultProjectFilePath.
        const QString proposed = current.isEmpty() ? DefaultProjectFilePath(*settings) : current;
        path = QFileDialog::getSaveFileName(nullptr, Tr("Save Project"), proposed,
                                            QStringLiteral("Project Files (*.xml)"));
        if (path.isEmpty())
            return;
    }

    QString reason;
    // On failure StoreDocument restores the document's saved state, so m_saved stays false and
    // nothing is bound to the path.
    if (!ovra_project::StoreDocument(doc, path, &reason)) {
        Output(2, Tr("Failed to save project to : %1").arg(path));
        return;
    }
    m_saved = true;
    BindProjectFile(path);
    // The folder is stored whatever the remember-last-directory option says.
    settings->setValue(QStringLiteral("LastProjectFilePath"), QFileInfo(path).absolutePath());
    Output(0, Tr("Save project to : %1").arg(path));

    QString message;
    // The sidecars are written after the main file. Their failures are reported but do not clear
    // m_saved.
    if (!AssemblyMvpStore::Instance().SyncProjectSidecar(&message) && !message.isEmpty())
        Output(2, message);
    QString error;
    if (!GlobalParaMeterMgr::SaveToFile(GlobalParaMeterMgr::SidecarPath(path), &error) && !error.isEmpty())
        Output(2, error);
    QString title = path;
    SarnTopGUIManager::GetInstance()->SetWindTitle(title);
}

// ---- close -------------------------------------------------------------------------------

void CloseProjectCommand::Execute()
{
    const Handle(TDocStd_Document) doc = ActiveDocument();
    if (doc.IsNull())
        return;
    // HasUnsavedChanges is true for a document never saved or changed since its last save.
    if (ovra_project::HasUnsavedChanges(doc)) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(nullptr, Tr("Close Project"), Tr("The project has unsaved changes. Save before closing?"),
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton)
            return;
        if (answer == QMessageBox::Save) {
            SaveProjectCommand save(false);
            save.Execute();
            // Changes that could not be stored are not thrown away.
            if (!save.Saved())
                return;
        }
    }

    // The entity document comes first: making it the first time makes a document too.
    CoreDocument* coreDocument = CoreDocument::GetInstance();
    // CloseDocument first drops the command manager's and scripting layer's hold on the document,
    // and only then is the entity data cleared.
    ovra_project::CloseDocument(doc);
    ShapeMapEntityMgr::ClearData();
    coreDocument->CloseDoc();
    AssemblyMvpStore::Instance().Clear();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    ProjectState::SetCurrentProjectPath(QString());
    ProjectState::Instance().SetHasProjectFile(false);
    ProjectState::Instance().SetProjectName(QString());
    // Clearing the handle is what lets New and Open see that the close went through.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    SarnTopGUIManager::GetInstance()->RefreshDEDOzadadAfterOpenProject();
}
