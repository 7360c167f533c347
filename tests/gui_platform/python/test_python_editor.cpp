// The script editor (titles, saving, running files and texts, closing) and command recording
// into it.

#include "CommandRecordingSession.h"
#include "PythonScriptDialog.h"
#include "PythonTestSupport.h"

#include "OvraGuiTestApplication.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace test_python_editor_cpp {

using ovra_test::RunPythonOrFail;

namespace {

// Answers the next modal dialog once it is up: a message box with the button given, a file
// dialog with the file given. Records the message box's text.
class ModalAnswer
{
public:
    // Runs the script editor dialog through its actions, found by object name, and through its
    // public calls, then checks the title, status label, output pane and files on disk. Modal
    // message and file dialogs would block a case, so ModalAnswer arms a polling timer that
    // answers the next one once it appears. ModalWatchdog closes any modal left open after a
    // timeout and fails the case. Save and open prompts are replaced by lambdas set on the dialog,
    // and files are written relative to the working directory. Recording cases drive the
    // CommandRecordingSession singleton, whose state carries across cases.
    ModalAnswer(QMessageBox::StandardButton button, QString* text = nullptr)
    {
        Arm([button, text](QWidget* modal) {
            // Returns false for any modal that is not a message box, so the timer keeps polling
            // until a message box is up.
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            // The text is read before the click closes the box.
            if (text)
                *text = box->text();
            box->button(button)->click();
            return true;
        });
    }

    explicit ModalAnswer(const QString& file)
    {
        Arm([file](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return false;
            // selectFile followed by accept through the meta-object system completes the dialog as
            // if that file had been chosen.
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        });
    }

private:
    static void Arm(std::function<bool(QWidget*)> answer)
    {
        // Parented to the application rather than to this object, so it outlives the ModalAnswer
        // and can answer a dialog that opens after the constructor returns. It polls every 20 ms
        // and removes itself only once the answer accepts a modal.
        auto* timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
            // Stopped at once: a deleted-later timer could still answer the next dialog.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && answer(modal)) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
    }
};

// Fails the case instead of letting it hang when a modal dialog is still up after the time
// given: the dialog is closed and the case goes on to its own checks.
class ModalWatchdog
{
public:
    explicit ModalWatchdog(int milliseconds = 10000)
    {
        // Defaults to 10 seconds, which bounds each case that may open a dialog.
        m_timer.setInterval(milliseconds);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            // Loops until no modal is active, recording one failure per widget and rejecting
            // dialogs or closing other widgets. The timer keeps firing at each interval for as
            // long as the watchdog lives.
            while (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a modal dialog was left unanswered: " << modal->metaObject()->className();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        m_timer.start();
    }

private:
    // Held by value, so it stops when the watchdog goes out of scope at the end of the case.
    QTimer m_timer;
};

class PythonEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bridge is initialized before the dialog is built. The three children must all be
        // found before any case body runs.
        ovra_test::GuiApplication();
        ASSERT_TRUE(OvraPythonBridge::Initialize());
        m_dialog = std::make_unique<PythonScriptDialog>();
        m_editor = m_dialog->findChild<QPlainTextEdit*>("scriptEditor");
        m_output = m_dialog->findChild<QTextEdit*>("scriptOutput");
        m_status = m_dialog->findChild<QLabel*>("statusLabel");
        ASSERT_TRUE(m_editor && m_output && m_status);
    }

    void Trigger(const char* action)
    {
        auto* found = m_dialog->findChild<QAction*>(QString::fromLatin1(action));
        // Inside this void helper, a failed assertion only returns without triggering anything;
        // the calling case goes on to its own checks.
        ASSERT_TRUE(found) << action;
        found->trigger();
    }

    QStringList Output() const { return m_output->toPlainText().split('\n'); }

    void Write(const QString& path, const QByteArray& body)
    {
        // Creates the parent folders first, so nested relative paths work. The file is closed when
        // it goes out of scope.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }

    std::unique_ptr<PythonScriptDialog> m_dialog;
    QPlainTextEdit* m_editor = nullptr;
    QTextEdit* m_output = nullptr;
    QLabel* m_status = nullptr;
};

TEST_F(PythonEditorTest, TitleFollowsFileAndModification)
{
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Untitled - Python Script Editor"));
    EXPECT_FALSE(m_dialog->isModified());
    // Any edit marks the dialog modified, which prefixes the title with '* ' and sets the status
    // to 'Modified'.
    m_editor->insertPlainText("x = 1\n");
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("* Untitled - Python Script Editor"));
    EXPECT_EQ(m_status->text(), QStringLiteral("Modified"));

    Write("dir/loaded.py", "print('loaded')\n");
    // Loading stores the absolute path and shows only the file name in the title, status and
    // output.
    ASSERT_TRUE(m_dialog->loadScriptFile("dir/loaded.py"));
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("loaded.py - Python Script Editor"));
    EXPECT_EQ(m_dialog->currentFile(), QFileInfo("dir/loaded.py").absoluteFilePath());
    EXPECT_EQ(m_status->text(), QStringLiteral("Loaded: loaded.py"));
    EXPECT_TRUE(Output().contains(QStringLiteral("Script loaded: loaded.py")));
}

TEST_F(PythonEditorTest, UnchangedFileRunsAsFileEditedTextRunsAsText)
{
    // The script prints how it was run: a file run defines __file__ in globals, and a text run
    // does not.
    Write("scripts/which.py", "print('file' if '__file__' in globals() else 'text')\n");
    ASSERT_TRUE(m_dialog->loadScriptFile("scripts/which.py"));
    Trigger("runAction");
    const QString path = QFileInfo("scripts/which.py").absoluteFilePath();
    EXPECT_TRUE(Output().contains("Running file: " + path));
    EXPECT_TRUE(Output().contains("file"));
    EXPECT_TRUE(Output().contains("Script executed"));

    Trigger("clearOutputAction");
    m_editor->moveCursor(QTextCursor::End);
    // The added space modifies the editor, so the next run executes the editor text rather than
    // the loaded file.
    m_editor->insertPlainText(" ");
    Trigger("runAction");
    EXPECT_FALSE(Output().contains("Running file: " + path));
    EXPECT_TRUE(Output().contains("text"));
    // The status carries a time after this prefix, so only the prefix is compared.
    EXPECT_TRUE(m_status->text().startsWith("Script executed at ")) << m_status->text().toStdString();
}

TEST_F(PythonEditorTest, RunScriptFileAndSource)
{
    // The folder name contains single quotes and a space, so the check below shows that the path
    // reaches Python intact as __file__.
    Write("quoted 'dir'/run.py", "ran_file = __file__\nprint('from file')\n");
    EXPECT_TRUE(m_dialog->runScriptFile("quoted 'dir'/run.py"));
    EXPECT_EQ(OvraPythonBridge::ReadVariable("ran_file").toString(), QFileInfo("quoted 'dir'/run.py").absoluteFilePath());
    EXPECT_TRUE(Output().contains("from file"));
    EXPECT_TRUE(Output().contains("=== Script File Execution Completed ==="));

    // Whitespace-only source is refused before running and reported as the last output line.
    EXPECT_FALSE(m_dialog->runScriptSource("   \n ", "label"));
    EXPECT_EQ(Output().last(), QStringLiteral("Cannot execute an empty script."));

    const QString before = m_editor->toPlainText();
    // A blank label falls back to inline_script, and running source leaves the editor text
    // unchanged.
    EXPECT_TRUE(m_dialog->runScriptSource("print('inline')", "  "));
    EXPECT_TRUE(Output().contains("Running script source: inline_script"));
    EXPECT_TRUE(Output().contains("inline"));
    EXPECT_EQ(m_editor->toPlainText(), before);

    // A raising script fails, with the lines it printed before.
    EXPECT_FALSE(m_dialog->runScriptSource("print('first')\nraise RuntimeError('stop here')", "bad"));
    const QStringList lines = Output();
    EXPECT_TRUE(lines.contains("first"));
    // Only lines from the bad run's header onward are searched, so success lines from earlier runs
    // are not counted.
    EXPECT_FALSE(lines.mid(lines.indexOf("Running script source: bad")).contains("Script executed"));
    bool reported = false;
    // The traceback spans several lines. Only one line must start with this prefix, and the
    // exception text may appear anywhere in the pane.
    for (const QString& line : lines)
        reported = reported || line.startsWith("[Error] Script execution failed: Traceback");
    EXPECT_TRUE(reported) << m_output->toPlainText().toStdString();
    EXPECT_TRUE(m_output->toPlainText().contains("RuntimeError: stop here"));

    // A script file that raises fails too.
    Write("raise.py", "raise ValueError('x')\n");
    EXPECT_FALSE(m_dialog->runScriptFile("raise.py"));
}

TEST_F(PythonEditorTest, MissingFileGivesABoxAndNoOutput)
{
    const QStringList before = Output();
    QString text;
    // Armed before the call, because runScriptFile waits on the box until the timer clicks OK and
    // records its text.
    ModalAnswer box(QMessageBox::Ok, &text);
    EXPECT_FALSE(m_dialog->runScriptFile("absent.py"));
    EXPECT_EQ(text, QStringLiteral("Could not open file: absent.py"));
    // The failure is reported only in the box; the output pane is unchanged.
    EXPECT_EQ(Output(), before);
}

TEST_F(PythonEditorTest, SaveAsAddsThePyEndingUnlessPresent)
{
    ModalWatchdog watchdog;
    // Used in order: a name without an ending, one with an upper-case ending, and an empty string
    // standing for a cancelled prompt.
    QStringList answers = {QDir::current().absoluteFilePath("first"), QDir::current().absoluteFilePath("SECOND.PY"),
                           QString()};
    QStringList captions;
    // Replaces the file dialog. The lambda checks the parent and filter and records each caption.
    m_dialog->setSaveFileNamePrompt([&](QWidget* parent, const QString& caption, const QString& filter) {
        EXPECT_EQ(parent, m_dialog.get());
        EXPECT_EQ(filter, QStringLiteral("Python Files (*.py);;All Files (*)"));
        captions.append(caption);
        return answers.takeFirst();
    });

    m_editor->setPlainText("value = 1\n");
    Trigger("saveAsAction");
    EXPECT_EQ(captions, QStringList{"Save Python Script"});
    // 'first' gained '.py', and no file named 'first' was made.
    EXPECT_TRUE(QFile::exists("first.py"));
    EXPECT_FALSE(QFile::exists("first"));
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("first.py - Python Script Editor"));
    EXPECT_EQ(m_status->text(), QStringLiteral("Saved as: first.py"));
    EXPECT_FALSE(m_dialog->isModified());

    // An ending in any case is kept.
    Trigger("saveAsAction");
    EXPECT_TRUE(QFile::exists("SECOND.PY"));
    EXPECT_FALSE(QFile::exists("SECOND.PY.py"));
    EXPECT_EQ(m_dialog->currentFile(), QDir::current().absoluteFilePath("SECOND.PY"));

    // Save writes to the current file without asking.
    m_editor->setPlainText("value = 2\n");
    Trigger("saveAction");
    // With a current file, Save does not prompt, so the caption count stays at two.
    EXPECT_EQ(captions.size(), 2);
    QFile saved("SECOND.PY");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("value = 2\n"));
    EXPECT_FALSE(m_dialog->isModified());

    // Cancelled: nothing written, the current file stays.
    m_editor->setPlainText("value = 3\n");
    Trigger("saveAsAction");
    // The empty answer cancels: the text stays modified and the current file is unchanged.
    EXPECT_TRUE(m_dialog->isModified());
    EXPECT_EQ(m_dialog->currentFile(), QDir::current().absoluteFilePath("SECOND.PY"));
}

TEST_F(PythonEditorTest, SavingIntoAMissingFolderFailsWithABox)
{
    ModalWatchdog watchdog;
    // Always answers with a path inside a folder that does not exist.
    m_dialog->setSaveFileNamePrompt([](QWidget*, const QString&, const QString&) {
        return QDir::current().absoluteFilePath("no_such_dir/x.py");
    });
    m_editor->setPlainText("value = 1\n");
    QString text;
    ModalAnswer box(QMessageBox::Ok, &text);
    Trigger("saveAsAction");
    EXPECT_EQ(text, "Could not save file: " + QDir::current().absoluteFilePath("no_such_dir/x.py"));
    // The failed save leaves the dialog modified with no current file, and it does not create the
    // folder.
    EXPECT_TRUE(m_dialog->isModified());
    EXPECT_TRUE(m_dialog->currentFile().isEmpty());
    EXPECT_FALSE(QFileInfo::exists("no_such_dir"));
}

TEST_F(PythonEditorTest, OpenTakesThePromptedFile)
{
    ModalWatchdog watchdog;
    Write("opened.py", "print('opened')\n");
    // The first answer is empty, standing for a cancel; the second is the file to open.
    QStringList answers = {QString(), QDir::current().absoluteFilePath("opened.py")};
    m_dialog->setOpenFileNamePrompt([&](QWidget*, const QString& caption, const QString&) {
        EXPECT_EQ(caption, QStringLiteral("Open Python Script"));
        return answers.takeFirst();
    });
    const QString before = m_editor->toPlainText();
    // Cancelled: the editor keeps its script.
    Trigger("openAction");
    EXPECT_EQ(m_editor->toPlainText(), before);
    Trigger("openAction");
    EXPECT_EQ(m_editor->toPlainText(), QStringLiteral("print('opened')\n"));
    EXPECT_EQ(m_dialog->currentFile(), QDir::current().absoluteFilePath("opened.py"));
}

TEST_F(PythonEditorTest, EmptyScriptIsNotRun)
{
    m_editor->setPlainText("  \n");
    Trigger("runAction");
    // A whitespace-only editor produces this warning as the last output line instead of a run.
    EXPECT_EQ(Output().last(), QStringLiteral("[Warning] Script is empty"));
}

TEST_F(PythonEditorTest, ClosingWithChangesAsks)
{
    // Shown, so that close() goes through the close handling and the visibility checks mean
    // something.
    m_dialog->show();
    m_editor->insertPlainText("# changed\n");
    {
        // Each ModalAnswer arms its own timer, which stays alive after this scope until it has
        // clicked.
        ModalAnswer cancel(QMessageBox::Cancel);
        m_dialog->close();
    }
    // Cancel keeps the dialog open.
    EXPECT_TRUE(m_dialog->isVisible());
    {
        ModalAnswer discard(QMessageBox::Discard);
        m_dialog->close();
    }
    EXPECT_FALSE(m_dialog->isVisible());
    // Discard closes the dialog without reverting the editor text.
    EXPECT_TRUE(m_editor->toPlainText().contains("# changed"));
}

TEST_F(PythonEditorTest, NewScriptTemplate)
{
    Trigger("newAction"); // unmodified: no question
    EXPECT_TRUE(m_editor->toPlainText().startsWith("# New Python Script"));
    // The template counts as unmodified and untitled.
    EXPECT_FALSE(m_dialog->isModified());
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Untitled - Python Script Editor"));
}

TEST_F(PythonEditorTest, RecordingAppendsLinesAndCounts)
{
    auto& session = CommandRecordingSession::instance();
    m_editor->setPlainText("# my script"); // no line feed at the end
    Trigger("startRecordingAction");
    EXPECT_TRUE(m_dialog->isRecording());
    // While recording, the start and stop actions swap visibility.
    EXPECT_FALSE(m_dialog->findChild<QAction*>("startRecordingAction")->isVisible());
    EXPECT_TRUE(m_dialog->findChild<QAction*>("stopRecordingAction")->isVisible());
    EXPECT_EQ(m_status->text(), QStringLiteral("🔴 Recording..."));
    // Starting again adds no second header.
    m_dialog->startRecording();

    session.recordLine("CAD.createBoxAt(\"\", 0.000000, 0.000000, 0.000000, 10.000000, 20.000000, 30.000000)");
    session.recordLine("   "); // nothing
    // Four elements: the original line, then a header on a new line because the text had no final
    // line feed, then the recorded command, then the empty element after the final line feed.
    const QStringList text = m_editor->toPlainText().split('\n');
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text[0], QStringLiteral("# my script"));
    EXPECT_TRUE(text[1].startsWith("# Recorded at ")) << text[1].toStdString();
    EXPECT_EQ(text[2], QStringLiteral("CAD.createBoxAt(\"\", 0.000000, 0.000000, 0.000000, 10.000000, 20.000000, 30.000000)"));
    EXPECT_EQ(text[3], QString()); // the line ends with a line feed
    EXPECT_TRUE(m_dialog->windowTitle().startsWith("* "));
    EXPECT_EQ(m_status->text(), QStringLiteral("Modified"));

    Trigger("stopRecordingAction");
    // The count comes from the session's lines. There is one command, because the blank line was
    // not kept.
    EXPECT_EQ(Output().last(), QStringLiteral("⏹ Recording stopped (1 commands captured)"));
    EXPECT_EQ(m_status->text(), QStringLiteral("Ready"));
    EXPECT_FALSE(session.isActive());
    EXPECT_EQ(session.lines().size(), 1);
    // Lines after the stop are not kept.
    session.recordLine("CAD.later()");
    EXPECT_EQ(session.lines().size(), 1);

    // A second recording clears the session's lines; the editor keeps the earlier ones.
    Trigger("startRecordingAction");
    EXPECT_TRUE(session.lines().isEmpty());
    Trigger("stopRecordingAction");
    EXPECT_EQ(Output().last(), QStringLiteral("⏹ Recording stopped (no commands captured)"));
    // Each start adds one header, so two recordings leave two headers in the editor.
    EXPECT_EQ(m_editor->toPlainText().count("# Recorded at "), 2);
    EXPECT_TRUE(m_editor->toPlainText().contains("CAD.createBoxAt"));
}

TEST(CommandRecordingSession, KeepsLinesWhenTheTargetIsGone)
{
    auto& session = CommandRecordingSession::instance();
    {
        // Destroyed at the end of this block, while the session it was given to stays active.
        QObject target;
        session.start(&target);
    }
    // The line is still kept after the target is gone, and stop() returns it.
    session.recordLine("CAD.a()");
    EXPECT_EQ(session.lines(), QStringList{"CAD.a()"});
    EXPECT_EQ(session.stop(), QStringList{"CAD.a()"});
    // startTime was set by start() and is still valid after the target's destruction.
    EXPECT_TRUE(session.startTime().isValid());
}

} // namespace

} // namespace test_python_editor_cpp
