// The handlers behind the exchange toolbar and the Tools and Help entries: the exchange
// commands ask for their files (the selection export refuses an empty selection), "Find"
// opens a further window each time, "Options" and "About" are modal, "Script Editor" shows
// the editor.

#include "main_window/MainWindowTestSupport.h"
#include "OvraModalAnswer.h"

#include "CommandTestSupport.h"
#include "OvraFindObjectUI.h"
#include "PythonScriptDialog.h"

#include <QMainWindow>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace test_main_window_menu_handlers_cpp {

using namespace main_window_test;
using ovra_test::ModalScript;
using ovra_test::RejectDialog;

namespace {

// Each test gets a fresh window registered with the singleton manager, and the menus are built
// over the document opened by StartWithDocument. TearDown only unregisters the window before
// m_window is released.
class MainWindowMenusHandlers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        command_test::StartWithDocument();
        m_window = std::make_unique<QMainWindow>();
        SarnTopGUIManager::GetInstance()->SetMainWin(m_window.get());
        SarnTopGUIManagerMenuTestAccess::CreateMenu(SarnTopGUIManager::GetInstance());
    }
    void TearDown() override { SarnTopGUIManager::GetInstance()->SetMainWin(nullptr); }

    // Looks up an entry by its text inside a top-level menu found by title.
    QAction* Entry(const char* menu, const char* text) const
    {
        return FindAction(FindMenu(*m_window, menu), text);
    }
    // Looks up an entry by its text in the exchange toolbar, which is found by object name.
    QAction* Exchange(const char* text) const
    {
        return FindAction(m_window->findChild<QToolBar*>("GeometryExchangeToolBar"), text);
    }

    std::unique_ptr<QMainWindow> m_window;
};

} // namespace

TEST_F(MainWindowMenusHandlers, ExchangeEntriesRunTheirCommands)
{
    command_test::MessageCapture messages;
    struct Row
    {
        const char* entry;
        QStringList dialogs;
    };
    // Each row pairs an exchange entry with the dialog titles it must raise, in order. An empty
    // list means the entry must stop before any dialog.
    const Row rows[] = {
        {"Import", {"Open File"}},
        {"Export", {"Save File"}},
        // Nothing selected: refused before any dialog.
        {"Export Selection", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        // The script holds a single reject. Import and Export therefore end at their first file
        // dialog, and nothing is read or written.
        ModalScript dialogs({RejectDialog()});
        Exchange(row.entry)->trigger();
        EXPECT_EQ(dialogs.Titles(), row.dialogs);
    }
    // With no selection, Export Selection's refusal reaches the message capture instead of a
    // dialog.
    EXPECT_TRUE(messages.Contains("No shapes are selected"));
}

TEST_F(MainWindowMenusHandlers, FindTwiceGivesTwoWindows)
{
    command_test::MessageCapture messages;
    Entry("Tools", "Find")->trigger();
    Entry("Tools", "Find")->trigger();
    // Both windows are children of the main window, so findChildren returns each of them. Two
    // results show the second trigger made a new window instead of reusing the first.
    const QList<OvraFindObjectUI*> windows = m_window->findChildren<OvraFindObjectUI*>();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_TRUE(windows[1]->isVisible());
    // The Find entry also posts a message containing "Find".
    EXPECT_TRUE(messages.Contains("Find"));
}

TEST_F(MainWindowMenusHandlers, OptionsAndAboutAreModal)
{
    for (const char* entry : {"Options", "About"}) {
        SCOPED_TRACE(entry);
        ModalScript dialogs({RejectDialog()});
        // Options sits under Tools and About under Help, so the menu is chosen from the entry's
        // text.
        QAction* action = std::string(entry) == "Options" ? Entry("Tools", entry) : Entry("Help", entry);
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_EQ(dialogs.Seen().size(), 1u);
        // Only the start of the title is checked, so "About" matches whatever follows it in the
        // dialog's title.
        EXPECT_TRUE(dialogs.Seen()[0].title.startsWith(std::string(entry) == "Options" ? "Options" : "About"));
    }
}

TEST_F(MainWindowMenusHandlers, ScriptEditorEntryShowsTheEditor)
{
    Entry("Tools", "Script Editor")->trigger();
    // The visibility check assumes this call returns the dialog the entry already showed, since a
    // newly made one would not be visible.
    PythonScriptDialog* editor = SarnTopGUIManager::GetInstance()->EnsurePythonScriptDialog();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The editor is parented to the registered main window, not left top-level.
    EXPECT_EQ(editor->parentWidget(), m_window.get());
}

} // namespace test_main_window_menu_handlers_cpp
