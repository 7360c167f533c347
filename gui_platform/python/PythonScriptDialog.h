#pragma once
// The "Python Script Editor" window: a script, its output, file handling, running in the
// shared main module, and the target of command recording. Closing it only hides it.

#include "ovra_gui_platform_export.h"

#include <QDialog>

#include <functional>

class QAction;
class QCloseEvent;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QSplitter;
class QTextEdit;

class OVRA_GUI_PLATFORM_EXPORT PythonScriptDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PythonScriptDialog(QWidget* parent = nullptr);
    ~PythonScriptDialog() override;

    // Reads a script into the editor (without asking about unsaved changes).
    bool loadScriptFile(const QString& path);
    // Loads and runs a script file; false only when it could not be loaded.
    bool runScriptFile(const QString& path);
    // Runs source text without touching the editor; false for a blank text or when the code
    // raised.
    bool runScriptSource(const QString& code, const QString& label);

    // Asks for a script's file name, "" when the user cancels. The file dialogs by default;
    // a caller with nobody at the screen (a test) answers itself.
    using FileNamePrompt = std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
    void setOpenFileNamePrompt(FileNamePrompt prompt);
    void setSaveFileNamePrompt(FileNamePrompt prompt);

    QString currentFile() const { return m_currentFile; }
    bool isModified() const { return m_modified; }
    bool isRecording() const { return m_recording; }

public Q_SLOTS:
    void startRecording();
    void stopRecording();
    void addRecordedCommand(const QString& command);

private Q_SLOTS:
    void newScript();
    void openScript();
    void saveScript();
    void saveAsScript();
    void runScript();
    void clearOutput();
    void onTextChanged();
    void showAbout();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupUi();
    void createMenus();
    void setupPythonEnvironment();
    void updateWindowTitle();
    bool maybeSave();
    bool writeScript(const QString& path);
    void appendOutput(const QString& text, const QString& kind);
    bool executeScript(const QString& code);
    void logScriptRun(const QString& text);
    void setStatus(const QString& text);

    QMenuBar* m_menuBar = nullptr;
    QSplitter* m_splitter = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QLabel* m_statusLabel = nullptr;
    QTextEdit* m_output = nullptr;
    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_runAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_startRecordingAction = nullptr;
    QAction* m_stopRecordingAction = nullptr;
    FileNamePrompt m_openFileNamePrompt;
    FileNamePrompt m_saveFileNamePrompt;
    QString m_currentFile;
    bool m_modified = false;
    bool m_recording = false;
};
