// The export of the conversation as a Python script for inspection or replay.

#include "TirvelAiChatDockWidget.h"

#include "AiChatScript.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTextBrowser>

// Turns the panel's request, response and tool-call logs, plus the plain text of the transcript,
// into a Python script through TirvelAiChatScript, and writes it to a path the user picks or a
// test gives. An empty script from build is treated as nothing to export, and the error text says
// so.
QString TirvelAiChatDockWidget::buildPythonInspectionScript() const
{
    // Without a transcript view, the script gets an empty transcript.
    const QString transcript = m_transcriptView ? m_transcriptView->toPlainText() : QString();
    return TirvelAiChatScript::build(m_requestLog, m_responseLog, m_toolCallLog, transcript);
}

bool TirvelAiChatDockWidget::exportPythonInspectionScript(const QString& path,
                                                          QString* error) const
{
    const QString script = buildPythonInspectionScript();
    // An empty result from build means there is nothing to write; no file is created then.
    if (script.isEmpty()) {
        if (error)
            *error = tr("No AI activity is available to export yet.");
        return false;
    }
    // The write reports its own failure through error.
    return TirvelAiChatScript::writeFile(path, script, error);
}

bool TirvelAiChatDockWidget::exportPythonInspectionScriptForTest(const QString& path,
                                                                 QString* error) const
{
    return exportPythonInspectionScript(path, error);
}

QString TirvelAiChatDockWidget::pythonInspectionScriptTextForTest()
{
    return buildPythonInspectionScript();
}

void TirvelAiChatDockWidget::onExportPythonScriptClicked()
{
    // The button checks the logs directly; a response log on its own does not count as activity.
    if (m_requestLog.isEmpty() && m_toolCallLog.isEmpty()) {
        appendSystemMessage(tr("No AI activity is available to export yet."));
        return;
    }
    // Uses the Documents folder, or the home folder when the platform gives none.
    QString baseFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (baseFolder.trimmed().isEmpty())
        baseFolder = QDir::homePath();
    const QString scriptFolder = QDir(baseFolder).filePath(QStringLiteral("Tirvel/AiChatScripts"));
    // Created up front so the dialog opens inside it.
    QDir().mkpath(scriptFolder);
    // The timestamp is local time to the second, so two exports in the same second propose the
    // same name.
    const QString defaultFile = QDir(scriptFolder).filePath(
        QStringLiteral("ai_chat_%1.py")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export AI Chat Python Script"), defaultFile,
        tr("Python Files (*.py);;All Files (*)"));
    // A cancelled dialog gives an empty path, and nothing is written or reported.
    if (path.isEmpty())
        return;
    QString error;
    if (exportPythonInspectionScript(path, &error))
        appendSystemMessage(tr("AI chat Python script exported to:\n%1").arg(QDir::toNativeSeparators(path)));
    else
        appendSystemMessage(tr("Failed to export AI chat Python script:\n%1").arg(error));
}
