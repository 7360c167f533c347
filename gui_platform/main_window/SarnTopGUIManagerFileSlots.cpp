// The File entries: new, open, save, import, exit and the two replay script exports.

#include "SarnTopGUIManager.h"
#include "EditSlotSupport.h"

#include "CommandRecordingSession.h"
#include "DrawerOutput.h"
#include "ImportGeometryCommand.h"
#include "MainWindowMenuHandlers.h"
#include "OvraCommandManager.h"
#include "ProjectCommands.h"
#include "ProjectState.h"
#include "PythonFileManager.h"
#include "PythonModuleManager.h"
#include "PythonScriptDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QSaveFile>

#include <memory>

namespace {

using edit_slots::Trace;

void RunWithRefresh(IUICommand* command)
{
    // The command refreshes trees and viewer itself and reports its own outcome.
    command->SetRefreshTreeAfterExecute(true);
    RunUICommand(command);
}

// A save that tells the manager whether it wrote the project: the command manager deletes
// the command (a save is never kept for undo) before the slot could ask it.
class ReportingSaveCommand : public SaveProjectCommand
{
public:
    ReportingSaveCommand(bool* wrote)
        : SaveProjectCommand(false)
        , m_wrote(wrote)
    {
    }
    void Execute() override
    {
        SaveProjectCommand::Execute();
        *m_wrote = Saved();
    }

private:
    bool* m_wrote;
};

QString LastFolder()
{
    return MakeProductSettings()->value(QStringLiteral("LastFilePath"), QDir::homePath()).toString();
}

void StoreLastFolder(const QString& folder)
{
    MakeProductSettings()->setValue(QStringLiteral("LastFilePath"), folder);
}

// Offers to open the written script in the script editor.
void OfferScriptEditor(SarnTopGUIManager* manager, const QString& text, const QString& path)
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        manager->GetMainWin(), SarnTopGUIManager::tr("Export Replay Script"),
        text.arg(QDir::toNativeSeparators(path)), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    if (PythonScriptDialog* dialog = ShowScriptEditor(manager))
        dialog->loadScriptFile(path);
}

} // namespace

void SarnTopGUIManager::m_Slot_Open()
{
    Trace("m_Slot_Open");
    RunWithRefresh(new OpenProjectCommand());
}

void SarnTopGUIManager::m_Slot_New()
{
    Trace("m_Slot_New");
    RunWithRefresh(new NewProjectCommand());
}

void SarnTopGUIManager::m_Slot_Save()
{
    Trace("m_Slot_Save");
    m_bLastSaveWroteProject = false;
    RunWithRefresh(new ReportingSaveCommand(&m_bLastSaveWroteProject));
}

void SarnTopGUIManager::m_Slot_SaveAs()
{
    Trace("m_Slot_SaveAs");
    RunWithRefresh(new SaveProjectCommand(true));
}

void SarnTopGUIManager::m_Slot_Exit()
{
    // Closing is the main window's work.
    Trace("m_Slot_Exit");
}

void SarnTopGUIManager::m_Slot_Import()
{
    Trace("m_Slot_Import");
    RunWithRefresh(new ImportGeometryCommand());
}

void SarnTopGUIManager::m_Slot_ExportReplayScript()
{
    Trace("m_Slot_ExportReplayScript");
    // A copy: the scripting dispatcher keeps appending while the dialogs are open.
    const QStringList lines = CommandRecordingSession::instance().lines();
    if (lines.isEmpty()) {
        QMessageBox::information(m_pMainWindow, tr("Export Replay Script"),
                                 tr("No recorded commands found.\nUse the Python Script dialog to start recording first."),
                                 QMessageBox::Ok);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        m_pMainWindow, tr("Save Replay Script"), QDir(LastFolder()).filePath(QStringLiteral("recorded_session.py")),
        tr("Python Files (*.py)"));
    if (path.isEmpty())
        return;

    QByteArray content;
    content += "# Tirvel Recorded Python Script\n";
    content += "# Generated: ";
    content += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    content += "\n\n";
    for (const QString& line : lines) {
        content += line.toUtf8();
        content += '\n';
    }
    // Written whole or not at all: a failed write or close leaves any earlier file as it was
    // and is reported like a failed open. Unbuffered, so that a write cut short shows in the
    // count: a buffered one would only fail in the flush at commit, which passes the cut file.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered) &&
                         file.write(content) == content.size() && file.commit();
    if (!written) {
        file.cancelWriting();
        QMessageBox::warning(m_pMainWindow, tr("Export Replay Script"), tr("Failed to save script file:\n%1").arg(path));
        return;
    }
    StoreLastFolder(QFileInfo(path).absolutePath());
    OfferScriptEditor(this, tr("Replay script saved to:\n%1\n\nOpen it in the Script Editor now?"), path);
}

void SarnTopGUIManager::m_Slot_ExportStepReplayScript()
{
    Trace("m_Slot_ExportStepReplayScript");
    const QString stepPath = QFileDialog::getOpenFileName(m_pMainWindow, tr("Select STEP File"), LastFolder(),
                                                          tr("STEP Files (*.step *.stp)"));
    if (stepPath.isEmpty())
        return;

    QStringList shown;
    for (const QString& source : ovra_menu::ReplayScopeSourceTexts())
        shown << tr(source.toUtf8().constData());
    bool accepted = false;
    const QString choice = QInputDialog::getItem(m_pMainWindow, tr("Replay Scope"), tr("Choose replay export scope:"),
                                                 shown, 0, false, &accepted);
    if (!accepted || choice.isEmpty())
        return;
    // By position, so a translated text still finds its code.
    const QString scope = ovra_menu::ReplayScopeCode(static_cast<int>(shown.indexOf(choice)));
    if (scope.isEmpty())
        return;

    const QFileInfo stepInfo(stepPath);
    const QString proposed = stepInfo.dir().filePath(stepInfo.completeBaseName() + QStringLiteral(".replay.py"));
    const QString outputPath = QFileDialog::getSaveFileName(m_pMainWindow, tr("Save Replay Python Script"), proposed,
                                                            tr("Python Files (*.py)"));
    if (outputPath.isEmpty())
        return;
    StoreLastFolder(stepInfo.absolutePath());

    PythonFileManager* fileManager = m_pPythonModuleManager ? m_pPythonModuleManager->fileManager() : nullptr;
    std::unique_ptr<PythonFileManager> temporary;
    if (!fileManager) {
        temporary = std::make_unique<PythonFileManager>(this);
        fileManager = temporary.get();
    }
    const QString written = fileManager->exportStepReplayScript(stepPath, outputPath, scope, 0);
    temporary.reset();
    if (written.isEmpty()) {
        QMessageBox::warning(m_pMainWindow, tr("Export Replay Script"), tr("Failed to export STEP replay Python script."));
        return;
    }
    OfferScriptEditor(this, tr("Replay Python script exported to:\n%1\n\nOpen it in the Script Editor now?"), written);
}
