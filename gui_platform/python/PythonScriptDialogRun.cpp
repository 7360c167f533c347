// Running scripts from the editor and receiving recorded commands.

#include "PythonScriptDialog.h"

#include "CommandRecordingSession.h"
#include "DrawerOutput.h"
#include "PythonScriptEnv.h"
#include "SarnTopGUIManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTime>

namespace {

// Looks texts up under the "PythonScriptDialog" translation context, so the dialog's other source
// files and this one share one set of translations.
QString TrRun(const char* text)
{
    return QCoreApplication::translate("PythonScriptDialog", text);
}

// Wall-clock time as hours, minutes and seconds, for example "14:05:09"; each run reads it once,
// so its start banner and its status line show the same moment.
QString Now()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

void PythonScriptDialog::runScript()
{
    // Trimmed only to decide emptiness and for the inline run, so an editor holding only spaces or
    // newlines counts as empty and nothing is run.
    const QString code = m_editor->toPlainText().trimmed();
    if (code.isEmpty()) {
        appendOutput(TrRun("[Warning] Script is empty"), QStringLiteral("warning"));
        return;
    }
    const QString time = Now();
    appendOutput(TrRun("=== [%1] Script Execution Started ===").arg(time), QStringLiteral("title"));
    const QFileInfo file(m_currentFile);
    // All three must hold: a file name is set, there are no unsaved edits, and the file is still
    // on disk. Otherwise the editor text runs inline, so unsaved edits run as typed rather than
    // the older saved file.
    if (!m_currentFile.isEmpty() && !m_modified && file.exists()) {
        // The saved file runs as itself: __file__ set, relative paths from its folder.
        const QString path = file.absoluteFilePath();
        appendOutput(TrRun("Running file: %1").arg(path), QStringLiteral("info"));
        logScriptRun(path);
        executeScript(PythonScriptEnv::RunFileSource(path));
    } else {
        // The inline path writes no run-log line, and the result of executeScript is not used
        // here.
        executeScript(code);
    }
    // The closing banner is printed whether or not the script succeeded; a failure shows only as
    // executeScript's error line above it.
    appendOutput(TrRun("=== Script Execution Completed ==="), QStringLiteral("title"));
    // An empty text with an empty kind is passed through unstyled, which gives a blank separator
    // line.
    appendOutput(QString(), QString());
    // The status line shows the start time taken above, not the time the run finished.
    setStatus(TrRun("Script executed at %1").arg(time));
}

bool PythonScriptDialog::runScriptFile(const QString& path)
{
    // If the file cannot be loaded, false is returned before any banner is printed.
    if (!loadScriptFile(path))
        return false;
    const QString time = Now();
    // The path is resolved once, so the banner, the log and run_file all see the same absolute
    // path whatever the working directory is.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    appendOutput(TrRun("=== [%1] Script File Execution Started ===").arg(time), QStringLiteral("title"));
    appendOutput(TrRun("Running file: %1").arg(absolute), QStringLiteral("info"));
    logScriptRun(absolute);
    // Unlike runScript, this always runs the file on disk through run_file, even if the editor
    // holds other text.
    const bool ran = executeScript(PythonScriptEnv::RunFileSource(absolute));
    appendOutput(TrRun("=== Script File Execution Completed ==="), QStringLiteral("title"));
    appendOutput(QString(), QString());
    setStatus(TrRun("Script file executed at %1").arg(time));
    return ran;
}

bool PythonScriptDialog::runScriptSource(const QString& code, const QString& label)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        // Unlike runScript's warning, empty source counts as an error here and returns false.
        appendOutput(TrRun("Cannot execute an empty script."), QStringLiteral("error"));
        return false;
    }
    // The label only names the run in the banner and the log; it never reaches Python, so a blank
    // one falls back to a fixed name.
    QString name = label.trimmed();
    if (name.isEmpty())
        name = TrRun("inline_script");
    const QString time = Now();
    appendOutput(TrRun("=== [%1] Script Execution Started ===").arg(time), QStringLiteral("title"));
    appendOutput(TrRun("Running script source: %1").arg(name), QStringLiteral("info"));
    logScriptRun(name);
    const bool ran = executeScript(trimmed);
    appendOutput(TrRun("=== Script Execution Completed ==="), QStringLiteral("title"));
    appendOutput(QString(), QString());
    setStatus(TrRun("Script source executed at %1").arg(time));
    return ran;
}

bool PythonScriptDialog::executeScript(const QString& code)
{
    QString output;
    QString error;
    // False either when the main module is missing or when the code raised; the printed output is
    // filled in both cases.
    const bool ok = PythonScriptEnv::ExecuteScript(code, &output, &error);
    if (ok) {
        // The document and viewer updates the script queued are shown before its result.
        SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
        // Two passes: the first delivers queued slot calls and pending events, and the second
        // delivers any that were posted during the first. User input is left out, so clicks are
        // not handled in the middle of the update.
        for (int pass = 0; pass < 2; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        appendOutput(TrRun("Script executed"), QStringLiteral("success"));
    } else {
        // A multi-line traceback stays one entry, because the formatter turns its newlines into
        // HTML line breaks.
        appendOutput(TrRun("[Error] Script execution failed: %1").arg(error.trimmed()), QStringLiteral("error"));
    }
    // Printed on every run, including when zero characters were captured.
    appendOutput(QStringLiteral("[DBG] captured %1 chars from stdout").arg(output.size()), QStringLiteral("info"));
    if (output.isEmpty()) {
        appendOutput(TrRun("(no stdout output)"), QStringLiteral("info"));
    } else {
        // Blank lines the script printed are dropped; each other line becomes its own "output"
        // entry.
        for (const QString& line : output.split(QLatin1Char('\n')))
            if (!line.isEmpty())
                appendOutput(line, QStringLiteral("output"));
    }
    return ok;
}

void PythonScriptDialog::logScriptRun(const QString& text)
{
    // Blank text is not logged. Native separators turn "C:/a/b.py" into "C:\a\b.py" on Windows.
    if (text.trimmed().isEmpty())
        return;
    const QString message = TrRun("Running Python script: %1").arg(QDir::toNativeSeparators(text));
    // The message goes through "%s", so a "%" in a path or label is not read as a format
    // directive.
    DrawerOutput::GetInstance()->OutputMessage(0, "%s", message.toUtf8().constData());
}

void PythonScriptDialog::startRecording()
{
    // Starting twice does nothing, so the session is never started a second time.
    if (m_recording)
        return;
    m_recording = true;
    m_startRecordingAction->setVisible(false);
    m_stopRecordingAction->setVisible(true);
    // m_recording is already true at this point, so addRecordedCommand accepts the header line
    // instead of dropping it.
    CommandRecordingSession::instance().start(this);
    addRecordedCommand(TrRun("# Recorded at %1")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    appendOutput(TrRun("🔴 Recording started - Commands will be captured"), QStringLiteral("info"));
    setStatus(TrRun("🔴 Recording..."));
}

void PythonScriptDialog::addRecordedCommand(const QString& command)
{
    // Commands that arrive while not recording are ignored.
    if (!m_recording)
        return;
    QString text = m_editor->toPlainText();
    // Keeps each command on its own line: the text "a = 1" followed by the command "b()" becomes
    // "a = 1\nb()\n".
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += command + QLatin1Char('\n');
    // Setting the text runs onTextChanged: the script reads as modified.
    m_editor->setPlainText(text);
    // Moves the cursor to the end so the newest recorded line stays in view.
    m_editor->moveCursor(QTextCursor::End);
    // Also set here so that runScript treats the editor as unsaved and runs its text instead of
    // the saved file.
    m_modified = true;
    updateWindowTitle();
}

void PythonScriptDialog::stopRecording()
{
    if (!m_recording)
        return;
    // The session is stopped before the flag is cleared; the number reported comes from its
    // returned list, not from the editor's lines.
    const QStringList lines = CommandRecordingSession::instance().stop();
    m_recording = false;
    m_startRecordingAction->setVisible(true);
    m_stopRecordingAction->setVisible(false);
    // An empty capture is reported with the warning kind instead of info.
    if (!lines.isEmpty())
        appendOutput(TrRun("⏹ Recording stopped (%1 commands captured)").arg(lines.size()), QStringLiteral("info"));
    else
        appendOutput(TrRun("⏹ Recording stopped (no commands captured)"), QStringLiteral("warning"));
    setStatus(TrRun("Ready"));
}
