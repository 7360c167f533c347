// The script editor's window, menus and file handling.

#include "PythonScriptDialog.h"

#include "PythonScriptEnv.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Looks up translations under the fixed "PythonScriptDialog" context, so strings used by the free
// helpers in this file share one context with the dialog.
QString Tr(const char* text)
{
    return QCoreApplication::translate("PythonScriptDialog", text);
}

// Gives only the last path component for titles and messages, e.g. "/home/u/demo.py" gives
// "demo.py".
QString FileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// The default prompts return "" when the user cancels; callers treat an empty path as a cancel and
// do nothing.
PythonScriptDialog::PythonScriptDialog(QWidget* parent)
    : QDialog(parent),
      m_openFileNamePrompt([](QWidget* owner, const QString& caption, const QString& filter) {
          return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
      }),
      m_saveFileNamePrompt([](QWidget* owner, const QString& caption, const QString& filter) {
          return QFileDialog::getSaveFileName(owner, caption, QString(), filter);
      })
{
    // The order matters: createMenus adds menus to the bar that setupUi builds, and
    // setupPythonEnvironment writes to the output pane that setupUi builds.
    setupUi();
    createMenus();
    setupPythonEnvironment();
    updateWindowTitle();
    setWindowFlags(windowFlags() | Qt::Window);
    resize(800, 600);
    setMinimumSize(600, 400);
}

PythonScriptDialog::~PythonScriptDialog() = default;

void PythonScriptDialog::setOpenFileNamePrompt(FileNamePrompt prompt) { m_openFileNamePrompt = std::move(prompt); }

void PythonScriptDialog::setSaveFileNamePrompt(FileNamePrompt prompt) { m_saveFileNamePrompt = std::move(prompt); }

// Builds a menu bar above a vertical splitter, with the status label and editor in the upper part
// and a read-only output pane in the lower part.
void PythonScriptDialog::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_menuBar = new QMenuBar(this);
    layout->addWidget(m_menuBar);

    m_splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(m_splitter);

    auto* upper = new QWidget(m_splitter);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(5, 5, 5, 5);
    m_statusLabel = new QLabel(Tr("Ready"), upper);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setStyleSheet(
        QStringLiteral("QLabel { padding: 5px; background-color: #f0f0f0; border: 1px solid #ccc; }"));
    upperLayout->addWidget(m_statusLabel);
    m_editor = new QPlainTextEdit(upper);
    m_editor->setObjectName(QStringLiteral("scriptEditor"));
    QFont editorFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    editorFont.setPointSize(10);
    m_editor->setFont(editorFont);
    m_editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background-color: #ffffff; border: 1px solid #ddd; line-height: 1.4; }"));
    m_editor->setPlainText(Tr("# Python Script Editor\n# Write your Python script here\n"
                              "# Press F5 or use File > Run to execute\n\n"
                              "print('Script execution started')\n\n"
                              "# Example: Basic calculations\nx = 10\ny = 20\nresult = x + y\n"
                              "print(f'x + y = {result}')\n\n"
                              "# Example: Working with lists\nnumbers = [1, 2, 3, 4, 5]\n"
                              "squared = [n**2 for n in numbers]\nprint(f'Original: {numbers}')\n"
                              "print(f'Squared: {squared}')\n\nprint('Script completed successfully')"));
    upperLayout->addWidget(m_editor);

    auto* lower = new QWidget(m_splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(5, 5, 5, 5);
    auto* outputLabel = new QLabel(Tr("Script Output:"), lower);
    QFont bold = outputLabel->font();
    bold.setWeight(QFont::Bold);
    outputLabel->setFont(bold);
    lowerLayout->addWidget(outputLabel);
    m_output = new QTextEdit(lower);
    m_output->setObjectName(QStringLiteral("scriptOutput"));
    m_output->setReadOnly(true);
    QFont outputFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    outputFont.setPointSize(9);
    m_output->setFont(outputFont);
    m_output->setStyleSheet(
        QStringLiteral("QTextEdit { background-color: #2b2b2b; color: #ffffff; border: 1px solid #555; }"));
    m_output->setMinimumHeight(150);
    lowerLayout->addWidget(m_output);

    m_splitter->addWidget(upper);
    m_splitter->addWidget(lower);
    // Extra height is shared 2:1, so the editor gets about two thirds of it and the output about
    // one third.
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 1);

    // Connected after the sample text, which is no modification.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &PythonScriptDialog::onTextChanged);
    // Starts the pane with its banner; setupPythonEnvironment then adds its own lines below it.
    clearOutput();
}

void PythonScriptDialog::createMenus()
{
    // Creates each action owned by the dialog and writes it back through the reference, so member
    // pointers are set for later connects. An empty key sequence leaves the action with no
    // shortcut.
    auto addAction = [this](QMenu* menu, QAction*& action, const QString& text, const QKeySequence& key,
                            const QString& tip, const QString& name) {
        action = new QAction(text, this);
        action->setObjectName(name);
        if (!key.isEmpty())
            action->setShortcut(key);
        action->setStatusTip(tip);
        menu->addAction(action);
    };

    QMenu* fileMenu = m_menuBar->addMenu(Tr("&File"));
    addAction(fileMenu, m_newAction, Tr("&New"), QKeySequence::New, Tr("Create a new script"),
              QStringLiteral("newAction"));
    addAction(fileMenu, m_openAction, Tr("&Open..."), QKeySequence::Open, Tr("Open an existing script"),
              QStringLiteral("openAction"));
    fileMenu->addSeparator();
    addAction(fileMenu, m_saveAction, Tr("&Save"), QKeySequence::Save, Tr("Save the current script"),
              QStringLiteral("saveAction"));
    addAction(fileMenu, m_saveAsAction, Tr("Save &As..."), QKeySequence::SaveAs,
              Tr("Save the script with a new name"), QStringLiteral("saveAsAction"));
    fileMenu->addSeparator();
    addAction(fileMenu, m_exitAction, Tr("E&xit"), QKeySequence::Quit, Tr("Exit the script editor"),
              QStringLiteral("exitAction"));

    QMenu* runMenu = m_menuBar->addMenu(Tr("&Run"));
    addAction(runMenu, m_runAction, Tr("&Run Script"), QKeySequence(QStringLiteral("F5")),
              Tr("Execute the current script"), QStringLiteral("runAction"));
    runMenu->addSeparator();
    // Kept local because this action is only needed for its connection below; the dialog still
    // owns it as parent.
    QAction* clearAction = nullptr;
    addAction(runMenu, clearAction, Tr("&Clear Output"), QKeySequence(QStringLiteral("Ctrl+L")),
              Tr("Clear the output window"), QStringLiteral("clearOutputAction"));

    QMenu* toolsMenu = m_menuBar->addMenu(Tr("&Tools"));
    addAction(toolsMenu, m_startRecordingAction, Tr("🔴 &Start Recording"), QKeySequence(),
              Tr("Start recording Python commands"), QStringLiteral("startRecordingAction"));
    addAction(toolsMenu, m_stopRecordingAction, Tr("⏹ &Stop Recording"), QKeySequence(),
              Tr("Stop recording Python commands"), QStringLiteral("stopRecordingAction"));
    // Hidden at first, so the Tools menu opens with only the start entry visible.
    m_stopRecordingAction->setVisible(false);

    QMenu* helpMenu = m_menuBar->addMenu(Tr("&Help"));
    QAction* aboutAction = nullptr;
    addAction(helpMenu, aboutAction, Tr("&About"), QKeySequence(), Tr("About Python Script Editor"),
              QStringLiteral("aboutAction"));

    connect(m_newAction, &QAction::triggered, this, &PythonScriptDialog::newScript);
    connect(m_openAction, &QAction::triggered, this, &PythonScriptDialog::openScript);
    connect(m_saveAction, &QAction::triggered, this, &PythonScriptDialog::saveScript);
    connect(m_saveAsAction, &QAction::triggered, this, &PythonScriptDialog::saveAsScript);
    // Exit goes through close(), so it takes the same unsaved-changes path as the window's close
    // button in closeEvent.
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_runAction, &QAction::triggered, this, &PythonScriptDialog::runScript);
    connect(clearAction, &QAction::triggered, this, &PythonScriptDialog::clearOutput);
    connect(m_startRecordingAction, &QAction::triggered, this, &PythonScriptDialog::startRecording);
    connect(m_stopRecordingAction, &QAction::triggered, this, &PythonScriptDialog::stopRecording);
    connect(aboutAction, &QAction::triggered, this, &PythonScriptDialog::showAbout);
}

void PythonScriptDialog::setupPythonEnvironment()
{
    appendOutput(Tr("=== Python Script Editor ==="), QStringLiteral("title"));
    appendOutput(Tr("Preparing Python environment (shared with dock console)..."), QStringLiteral("info"));
    // Passes a callback so the environment's setup messages are written to this dialog's output
    // pane.
    PythonScriptEnv::SetupCommonEnvironment(
        [this](const QString& text, const QString& kind) { appendOutput(text, kind); });
    appendOutput(Tr("Press F5 to run the script"), QStringLiteral("info"));
    appendOutput(QString(), QString());
}

void PythonScriptDialog::appendOutput(const QString& text, const QString& kind)
{
    // Each line is formatted by PythonScriptEnv for the editor pane, and the text kind is handed
    // on to it. Moving the cursor to the end keeps the newest line in view.
    m_output->append(PythonScriptEnv::FormatOutputLine(text, kind, PythonScriptEnv::OutputPane::Editor));
    m_output->moveCursor(QTextCursor::End);
}

void PythonScriptDialog::setStatus(const QString& text)
{
    m_statusLabel->setText(text);
}

void PythonScriptDialog::clearOutput()
{
    // Empties the whole pane and then restores the banner, so a cleared pane still starts with the
    // same header lines.
    m_output->clear();
    appendOutput(Tr("=== Python Script Editor Output ==="), QStringLiteral("title"));
    appendOutput(Tr("Ready to execute Python scripts"), QStringLiteral("info"));
    appendOutput(QString(), QString());
}

void PythonScriptDialog::updateWindowTitle()
{
    // With a file loaded and unsaved edits, the title reads "* demo.py - Python Script Editor".
    // With no file it reads "Untitled - Python Script Editor".
    const QString name = m_currentFile.isEmpty() ? Tr("Untitled") : FileName(m_currentFile);
    QString title = name + QStringLiteral(" - ") + Tr("Python Script Editor");
    if (m_modified)
        title.prepend(QStringLiteral("* "));
    setWindowTitle(title);
}

void PythonScriptDialog::onTextChanged()
{
    // Fires on every text change, including setPlainText calls. Code that loads text therefore has
    // to reset m_modified after loading the text, not before.
    m_modified = true;
    updateWindowTitle();
    setStatus(Tr("Modified"));
}

// Returns true when the caller may drop the current text. If Save falls through to Save As and the
// user cancels there, or the write fails, m_modified stays true and this returns false. The caller
// then keeps the text.
bool PythonScriptDialog::maybeSave()
{
    if (!m_modified)
        return true;
    const auto answer = QMessageBox::warning(
        this, Tr("Python Script Editor"),
        Tr("The script has been modified.\nDo you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save) {
        saveScript();
        return !m_modified;
    }
    // Cancel and closing the message box both return false.
    return answer == QMessageBox::Discard;
}

void PythonScriptDialog::newScript()
{
    if (!maybeSave())
        return;
    // The new sample text sets m_modified through onTextChanged, so the reset to false below has
    // to come after it.
    m_editor->setPlainText(Tr("# New Python Script\n# Write your code here\n\nprint('Hello, Python!')\n"));
    m_currentFile.clear();
    m_modified = false;
    updateWindowTitle();
    clearOutput();
}

void PythonScriptDialog::openScript()
{
    // Asked before the file prompt, so Cancel leaves the current script untouched.
    if (!maybeSave())
        return;
    const QString path = m_openFileNamePrompt(this, Tr("Open Python Script"), Tr("Python Files (*.py);;All Files (*)"));
    if (!path.isEmpty())
        loadScriptFile(path);
}

// Reads the file as UTF-8. Text mode turns CRLF line endings into plain newlines.
bool PythonScriptDialog::loadScriptFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::warning(this, Tr("Error"), Tr("Could not open file: %1").arg(path));
        return false;
    }
    // The flag is reset below for the same reason as in newScript.
    const QString text = QString::fromUtf8(file.readAll());
    m_editor->setPlainText(text);
    // Stored as an absolute path, so later saves reach the same file even if the working directory
    // changes.
    m_currentFile = QFileInfo(path).absoluteFilePath();
    m_modified = false;
    updateWindowTitle();
    appendOutput(Tr("Script loaded: %1").arg(FileName(path)), QStringLiteral("success"));
    setStatus(Tr("Loaded: %1").arg(FileName(path)));
    return true;
}

// A whole new file or none: the old script stays intact when writing fails.
bool PythonScriptDialog::writeScript(const QString& path)
{
    // In text mode, newlines are written as the platform's line endings. A failed write or commit
    // leaves the old file as it was and shows a warning.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write(m_editor->toPlainText().toUtf8()) < 0 || !file.commit()) {
        QMessageBox::warning(this, Tr("Error"), Tr("Could not save file: %1").arg(path));
        return false;
    }
    return true;
}

void PythonScriptDialog::saveScript()
{
    // A script that has never been saved has no path, so Save acts as Save As.
    if (m_currentFile.isEmpty()) {
        saveAsScript();
        return;
    }
    // On failure m_modified stays set, so maybeSave sees that the script is still unsaved.
    if (!writeScript(m_currentFile))
        return;
    m_modified = false;
    updateWindowTitle();
    setStatus(Tr("Saved: %1").arg(FileName(m_currentFile)));
}

void PythonScriptDialog::saveAsScript()
{
    QString path = m_saveFileNamePrompt(this, Tr("Save Python Script"), Tr("Python Files (*.py);;All Files (*)"));
    if (path.isEmpty())
        return;
    // The check ignores case: "demo" becomes "demo.py", "demo.PY" is kept as it is, and "demo.txt"
    // becomes "demo.txt.py".
    if (!path.endsWith(QLatin1String(".py"), Qt::CaseInsensitive))
        path += QStringLiteral(".py");
    if (!writeScript(path))
        return;
    // The new name becomes the current file only after a successful write, so a failed Save As
    // keeps the earlier path.
    m_currentFile = QFileInfo(path).absoluteFilePath();
    m_modified = false;
    updateWindowTitle();
    setStatus(Tr("Saved as: %1").arg(FileName(path)));
}

void PythonScriptDialog::closeEvent(QCloseEvent* event)
{
    // While the application is shutting down, the close is accepted without asking about unsaved
    // changes.
    if (QCoreApplication::closingDown()) {
        event->accept();
        return;
    }
    // The event is always ignored here. Closing only hides the dialog, so the object, its text and
    // its current file stay for the next time it is shown.
    event->ignore();
    if (maybeSave())
        hide();
}

void PythonScriptDialog::showAbout()
{
    // QMessageBox::about renders this HTML as rich text.
    QMessageBox::about(this, Tr("About Python Script Editor"),
                       Tr("<h3>Python Script Editor</h3>"
                          "<p>A simple and powerful Python script editor for CAD applications.</p>"
                          "<p><b>Features:</b></p><ul><li>Syntax highlighting</li><li>Script execution</li>"
                          "<li>File management</li><li>Recording support (coming soon)</li></ul>"
                          "<p>Press <b>F5</b> to run your script.</p>"));
}
