// The File entries of the main window manager: the project slots run the project commands
// with their dialogs, the recorded-script export writes its layout and reports failures, and
// the STEP replay export maps the scope, proposes its name and remembers the folder.

#include "main_window/MainWindowTestSupport.h"
#include "OvraModalAnswer.h"

#include "CommandRecordingSession.h"
#include "CommandTestSupport.h"
#include "MainWindowMenuHandlers.h"
#include "OvraTestSupport.h"
#include "ProjectState.h"
#include "PythonFileManager.h"
#include "PythonScriptDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_main_window_file_slots_cpp {

using namespace main_window_test;
using ovra_test::ChooseFile;
using ovra_test::ChooseItem;
using ovra_test::ClickMessageBoxButton;
using ovra_test::ModalScript;
using ovra_test::RejectDialog;

namespace {

QString CasePath(const QString& name)
{
    return QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(name);
}

// Returns an empty string when the file cannot be opened, so a missing file reads the same as an
// empty one.
QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString LastFilePath()
{
    // Reads the stored "LastFilePath" setting; an unset key gives an empty string.
    return MakeProductSettings()->value("LastFilePath").toString();
}

// The home folder (the exports' first folder) inside the case.
void HomeInCase()
{
    // Creates the folder before HOME is pointed at it, so the first export dialog opens in a
    // folder that exists.
    QDir().mkpath(CasePath("home"));
    ::setenv("HOME", CasePath("home").toUtf8().constData(), 1);
}

// The session is started again on every call, with a static target that outlives each call. With
// an empty list, the session runs with nothing recorded.
void RecordLines(const QStringList& lines)
{
    static QObject target;
    CommandRecordingSession::instance().start(&target);
    for (const QString& line : lines)
        CommandRecordingSession::instance().recordLine(line);
}

QString WriteStep(const QString& path)
{
    // Makes the parent folder first, since paths such as in/bracket.rev.step name a folder that
    // may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    STEPControl_Writer writer;
    writer.Transfer(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), STEPControl_AsIs);
    // Returns the path only when the writer reports IFSelect_RetDone, and an empty string
    // otherwise; callers assert that the result is not empty.
    return writer.Write(path.toUtf8().constData()) == IFSelect_RetDone ? path : QString();
}

// Runs the body in a child process whose files may grow to `limit` bytes; the body's result
// is the child's exit code. The parent has made no application: the child makes its own.
int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    // The child sets the limit and runs the body. It ends through _exit, which skips the exit
    // handlers and static destructors of the state copied from the parent.
    if (child == 0) {
        // A write past the limit then fails with EFBIG instead of killing the process.
        ::signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are set, so the child cannot raise the soft limit
        // again.
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit gives the body's own code. A child killed by a signal gives 100 plus the
    // signal number, for example 111 for SIGSEGV (11). Any non-zero result therefore fails the
    // caller's check against 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

SarnTopGUIManager* Manager()
{
    return SarnTopGUIManager::GetInstance();
}

} // namespace

// ---- recorded script export -------------------------------------------------------------------

TEST(MainWindowFileSlots, NothingRecordedShowsTheInformationOnly)
{
    command_test::StartWithDocument();
    // The first pass has no session started. The second pass starts one with no lines. Both passes
    // must show only the same information box.
    for (const bool started : {false, true}) {
        if (started)
            RecordLines({});
        ModalScript dialogs({ClickMessageBoxButton(QMessageBox::Ok)});
        Manager()->m_Slot_ExportReplayScript();
        ASSERT_EQ(dialogs.Seen().size(), 1u);
        EXPECT_EQ(dialogs.Seen()[0].kind, "message");
        EXPECT_EQ(dialogs.Seen()[0].title, "Export Replay Script");
        EXPECT_EQ(dialogs.Seen()[0].text,
                  "No recorded commands found.\nUse the Python Script dialog to start recording first.");
    }
    // Neither pass reaches the save dialog, so no folder is remembered.
    EXPECT_FALSE(MakeProductSettings()->contains("LastFilePath"));
}

TEST(MainWindowFileSlots, RecordedScriptLayoutAndFolder)
{
    HomeInCase();
    command_test::StartWithDocument();
    RecordLines({"CAD.box(0, 0, 0, 1, 2, 3)", "CAD.move('Box', 1, 0, 0)"});
    QDir().mkpath(CasePath("out"));

    // Each pass answers the save dialog with a path and answers No to the offer to open the
    // script.
    for (const QString& name : {QString("first.py"), QString("second.py")}) {
        ModalScript dialogs({ChooseFile(CasePath("out/" + name)), ClickMessageBoxButton(QMessageBox::No)});
        Manager()->m_Slot_ExportReplayScript();
        ASSERT_EQ(dialogs.Seen().size(), 2u);
        EXPECT_EQ(dialogs.Seen()[0].title, "Save Replay Script");
        // The first export starts in the home folder, the second where the first wrote.
        const QString folder = name == "first.py" ? CasePath("home") : CasePath("out");
        EXPECT_EQ(dialogs.Seen()[0].text, QDir(folder).filePath("recorded_session.py"));
        EXPECT_EQ(dialogs.Seen()[1].title, "Export Replay Script");
        // The success message shows the path with native separators.
        EXPECT_EQ(dialogs.Seen()[1].text, QString("Replay script saved to:\n%1\n\nOpen it in the Script Editor now?")
                                              .arg(QDir::toNativeSeparators(CasePath("out/" + name))));
        // Only the folder of the written file is stored, not the file itself.
        EXPECT_EQ(LastFilePath(), CasePath("out"));
    }
    const QString first = ReadText(CasePath("out/first.py"));
    const QStringList lines = first.split('\n');
    // The six parts are the header, the timestamp, a blank line, the two commands, and the empty
    // piece after the final newline.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "# Tirvel Recorded Python Script");
    EXPECT_TRUE(QRegularExpression("^# Generated: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(lines[1]).hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "CAD.box(0, 0, 0, 1, 2, 3)");
    EXPECT_EQ(lines[4], "CAD.move('Box', 1, 0, 0)");
    EXPECT_EQ(lines[5], "");
    // Same command lines in both; the recorder keeps them.
    EXPECT_EQ(ReadText(CasePath("out/second.py")).section('\n', 2), first.section('\n', 2));
    // Exporting does not clear the recorder.
    EXPECT_EQ(CommandRecordingSession::instance().lines().size(), 2);

    // A cancelled file dialog ends the export without a message.
    ModalScript cancelled({RejectDialog()});
    Manager()->m_Slot_ExportReplayScript();
    EXPECT_EQ(cancelled.Seen().size(), 1u);
}

TEST(MainWindowFileSlots, RecordedScriptWriteFailureWarnsAndKeepsTheOldFile)
{
    ASSERT_TRUE(ovra_test::WriteFile(CasePath("kept.py").toStdString(), "old"));
    // A 64-byte limit with a 200-character recorded line makes the script too large. The child's
    // codes 1 to 3 tell which check failed.
    const int result = RunWithFileSizeLimit(64, [] {
        command_test::StartWithDocument();
        RecordLines({QString(200, 'x')});
        ModalScript dialogs({ChooseFile(CasePath("kept.py")), ClickMessageBoxButton(QMessageBox::Ok)});
        Manager()->m_Slot_ExportReplayScript();
        if (dialogs.Seen().size() != 2)
            return 1;
        // The failure text uses the path as given, without native separators.
        if (dialogs.Seen()[1].title != "Export Replay Script" ||
            dialogs.Seen()[1].text != "Failed to save script file:\n" + CasePath("kept.py"))
            return 2;
        // A failed write must not store the folder.
        return MakeProductSettings()->contains("LastFilePath") ? 3 : 0;
    });
    EXPECT_EQ(result, 0);
    // The parent reads the file after the child has ended. It still holds "old", so the failed
    // export left the earlier contents in place.
    EXPECT_EQ(ReadText(CasePath("kept.py")), "old");
}

TEST(MainWindowFileSlots, RecordedScriptOpensInTheScriptEditorOnYes)
{
    command_test::StartWithDocument();
    RecordLines({"print('recorded')"});
    ModalScript dialogs({ChooseFile(CasePath("replay.py")), ClickMessageBoxButton(QMessageBox::Yes)});
    Manager()->m_Slot_ExportReplayScript();
    ASSERT_EQ(dialogs.Seen().size(), 2u);
    // Answering Yes leaves the editor dialog visible, with the exported script loaded into its
    // "scriptEditor" text box.
    PythonScriptDialog* editor = Manager()->EnsurePythonScriptDialog();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    auto* text = editor->findChild<QPlainTextEdit*>("scriptEditor");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("print('recorded')"));
}

// ---- STEP replay export -------------------------------------------------------------------------

TEST(MainWindowFileSlots, StepReplayScopesMapToTheirCodes)
{
    HomeInCase();
    command_test::StartWithDocument();
    // The input name has two dots, so the proposed output name checks that only the last suffix is
    // replaced.
    const QString step = WriteStep(CasePath("in/bracket.rev.step"));
    ASSERT_FALSE(step.isEmpty());
    QDir().mkpath(CasePath("out"));
    // The codes follow the order of the scope list's items, so ChooseItem(i) must lead to
    // codes[i].
    const QStringList codes = {"auto", "solid", "shell", "face", "manifest"};
    // Writes each scope's script directly into ref/, to compare with what the slot wrote into
    // out/.
    PythonFileManager reference;
    QStringList expected;
    for (int i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(codes[i].toStdString());
        const QString out = CasePath(QString("out/scope%1.py").arg(i));
        ModalScript dialogs({ChooseFile(step), ChooseItem(i), ChooseFile(out), ClickMessageBoxButton(QMessageBox::No)});
        Manager()->m_Slot_ExportStepReplayScript();
        ASSERT_EQ(dialogs.Seen().size(), 4u);
        EXPECT_EQ(dialogs.Titles(), QStringList({"Select STEP File", "Replay Scope", "Save Replay Python Script",
                                                 "Export Replay Script"}));
        // The first STEP dialog opens in the home folder. Later passes open in "in", because each
        // export stores the input's folder.
        EXPECT_EQ(dialogs.Seen()[0].directory, i == 0 ? CasePath("home") : CasePath("in"));
        EXPECT_EQ(dialogs.Seen()[1].text, "Choose replay export scope:");
        EXPECT_EQ(dialogs.Seen()[1].items, QStringList({"Automatic", "Solid", "Shell", "Face", "Manifest"}));
        // bracket.rev.step becomes bracket.rev.replay.py, placed beside the input.
        EXPECT_EQ(dialogs.Seen()[2].text, CasePath("in/bracket.rev.replay.py"));
        EXPECT_EQ(dialogs.Seen()[3].text,
                  QString("Replay Python script exported to:\n%1\n\nOpen it in the Script Editor now?")
                      .arg(QDir::toNativeSeparators(out)));
        // The input's folder, not the output's.
        EXPECT_EQ(LastFilePath(), CasePath("in"));
        const QString direct =
            reference.exportStepReplayScript(step, CasePath(QString("ref/scope%1.py").arg(i)), codes[i], 0);
        ASSERT_FALSE(direct.isEmpty());
        // The slot's file must match the direct export exactly, for every scope.
        EXPECT_EQ(ReadText(out), ReadText(direct));
        expected << ReadText(direct);
    }
    // The comparison tells the scopes apart.
    EXPECT_NE(expected[4], expected[1]);
    // Face must also differ from solid, so a wrong mapping between these scopes would show up
    // here.
    EXPECT_NE(expected[3], expected[1]);
}

TEST(MainWindowFileSlots, StepReplayCancelsAreSilent)
{
    HomeInCase();
    command_test::StartWithDocument();
    const QString step = WriteStep(CasePath("part.stp"));
    ASSERT_FALSE(step.isEmpty());
    // Each run cancels one dialog later than the run before: the STEP file dialog, the scope list,
    // then the save dialog.
    const std::vector<std::vector<ModalScript::Answer>> runs = {
        {RejectDialog()},
        {ChooseFile(step), RejectDialog()},
        {ChooseFile(step), ChooseItem(0), RejectDialog()},
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        ModalScript dialogs(runs[i]);
        Manager()->m_Slot_ExportStepReplayScript();
        // The count of dialogs seen is i + 1, so no message or further dialog follows a cancel.
        EXPECT_EQ(dialogs.Seen().size(), i + 1);
        if (i == 2) {
            // part.stp is proposed as part.replay.py.
            EXPECT_EQ(dialogs.Seen()[2].text, CasePath("part.replay.py"));
        }
    }
    EXPECT_FALSE(MakeProductSettings()->contains("LastFilePath"));
    // None of the cancels writes a script or stores a folder.
    EXPECT_FALSE(QFileInfo::exists(CasePath("part.replay.py")));
}

TEST(MainWindowFileSlots, StepReplayFailuresWarnOnce)
{
    // An unreadable STEP file.
    {
        command_test::StartWithDocument();
        // The file holds text that is not STEP. The failure still comes after all three dialogs,
        // as a single warning.
        ASSERT_TRUE(ovra_test::WriteFile(CasePath("garbage.step").toStdString(), "not step"));
        ModalScript dialogs({ChooseFile(CasePath("garbage.step")), ChooseItem(0), ChooseFile(CasePath("g.py")),
                             ClickMessageBoxButton(QMessageBox::Ok)});
        Manager()->m_Slot_ExportStepReplayScript();
        ASSERT_EQ(dialogs.Seen().size(), 4u);
        EXPECT_EQ(dialogs.Seen()[3].title, "Export Replay Script");
        EXPECT_EQ(dialogs.Seen()[3].text, "Failed to export STEP replay Python script.");
        // Unlike a failed recorded-script write, this failure still stores the input's folder.
        EXPECT_EQ(LastFilePath(), QString::fromStdString(ovra_test::CaseFolder()));
    }
}

TEST(MainWindowFileSlots, StepReplayWriteFailureWarns)
{
    const QString step = WriteStep(CasePath("in/part.step"));
    ASSERT_FALSE(step.isEmpty());
    // A 100-byte limit makes writing the script fail inside the child.
    const int result = RunWithFileSizeLimit(100, [step] {
        command_test::StartWithDocument();
        ModalScript dialogs({ChooseFile(step), ChooseItem(1), ChooseFile(CasePath("big.py")), ClickMessageBoxButton(QMessageBox::Ok)});
        Manager()->m_Slot_ExportStepReplayScript();
        if (dialogs.Seen().size() != 4)
            return 1;
        if (dialogs.Seen()[3].text != "Failed to export STEP replay Python script.")
            return 2;
        return 0;
    });
    EXPECT_EQ(result, 0);
    // Passes whether big.py is missing or empty, since QFileInfo reports size 0 for a missing
    // file.
    EXPECT_FALSE(QFileInfo(CasePath("big.py")).size() > 0);
}

// ---- project slots ------------------------------------------------------------------------------

TEST(MainWindowFileSlots, SaveTellsWhetherItWroteTheProject)
{
    command_test::StartWithDocument();
    // Clears the current project path, so Save has no file to write to.
    ProjectState::SetCurrentProjectPath(QString());

    // No project file yet: Save asks like Save As; a cancel writes nothing.
    {
        ModalScript dialogs({RejectDialog()});
        Manager()->m_Slot_Save();
        EXPECT_EQ(dialogs.Titles(), QStringList({"Save Project"}));
        EXPECT_FALSE(Manager()->LastSaveWroteProject());
    }
    {
        ModalScript dialogs({ChooseFile(CasePath("p1.xml"))});
        Manager()->m_Slot_Save();
        EXPECT_EQ(dialogs.Titles(), QStringList({"Save Project"}));
        EXPECT_TRUE(Manager()->LastSaveWroteProject());
        EXPECT_TRUE(QFileInfo::exists(CasePath("p1.xml")));
        // A successful save puts the file first in the recent list.
        EXPECT_EQ(LoadRecentFileList().value(0), CasePath("p1.xml"));
    }
    // With a project file: no dialog.
    {
        // The file is removed first, so finding it again proves that Save rewrote it without
        // asking.
        QFile::remove(CasePath("p1.xml"));
        ModalScript dialogs;
        Manager()->m_Slot_Save();
        EXPECT_TRUE(dialogs.Seen().empty());
        EXPECT_TRUE(Manager()->LastSaveWroteProject());
        EXPECT_TRUE(QFileInfo::exists(CasePath("p1.xml")));
    }
    // Save As always asks.
    {
        ModalScript dialogs({RejectDialog()});
        Manager()->m_Slot_SaveAs();
        EXPECT_EQ(dialogs.Titles(), QStringList({"Save Project"}));
    }
    // A project file that cannot be written.
    {
        // The folder does not exist, so the write fails without any dialog and the flag turns
        // false.
        ProjectState::SetCurrentProjectPath(CasePath("missing/p.xml"));
        ModalScript dialogs;
        Manager()->m_Slot_Save();
        EXPECT_TRUE(dialogs.Seen().empty());
        EXPECT_FALSE(Manager()->LastSaveWroteProject());
    }
}

TEST(MainWindowFileSlots, ProjectSlotsRunTheirCommands)
{
    ::setenv("OVRA_DUMP_MESSAGE", "1", 1);
    command_test::StartWithDocument();
    command_test::MessageCapture messages;
    // Each row pairs a slot, called through a member pointer, with the trace text it must emit and
    // the title of the one dialog it opens.
    struct Row
    {
        void (SarnTopGUIManager::*slot)();
        const char* trace;
        const char* dialog;
    };
    const Row rows[] = {
        {&SarnTopGUIManager::m_Slot_Open, "SarnTopGUIManager::m_Slot_Open()", "Open Project File"},
        {&SarnTopGUIManager::m_Slot_Import, "SarnTopGUIManager::m_Slot_Import()", "Open File"},
        // A document is open: the new project asks first.
        {&SarnTopGUIManager::m_Slot_New, "SarnTopGUIManager::m_Slot_New()", "New Project"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        ModalScript dialogs({RejectDialog()});
        (Manager()->*row.slot)();
        // Each slot opens exactly one dialog, and rejecting that dialog ends the slot.
        EXPECT_EQ(dialogs.Titles(), QStringList({row.dialog}));
        EXPECT_TRUE(messages.Contains(row.trace));
    }
    // Exit only traces.
    ModalScript none;
    Manager()->m_Slot_Exit();
    EXPECT_TRUE(none.Seen().empty());
    EXPECT_TRUE(messages.Contains("SarnTopGUIManager::m_Slot_Exit()"));
}

TEST(MainWindowFileSlots, RecentEntryOpensWithoutADialog)
{
    ::setenv("OVRA_DUMP_MESSAGE", "1", 1);
    command_test::StartWithDocument();
    ProjectState::SetCurrentProjectPath(QString());
    {
        // Saving through the dialog makes recent.xml both the current project and the first recent
        // entry.
        ModalScript dialogs({ChooseFile(CasePath("recent.xml"))});
        Manager()->m_Slot_Save();
        ASSERT_TRUE(Manager()->LastSaveWroteProject());
    }
    QMenu menu;
    RebuildRecentFilesMenu(&menu, Manager());
    // "|" stands for the separator between the file entries and the clear entry.
    ASSERT_EQ(Entries(&menu), QStringList({"recent.xml", "|", "Clear Recent Files"}));
    command_test::MessageCapture messages;
    ModalScript dialogs;
    // The recent file is already the open project, so the open command reports the same file and
    // shows no dialog.
    menu.actions().front()->trigger();
    EXPECT_TRUE(dialogs.Seen().empty());
    EXPECT_TRUE(messages.Contains("Open Project Command: Same file name, no need to open again"));
}

} // namespace test_main_window_file_slots_cpp
