// The Examples, Assembly, Help Document, Mesh and "Box--Debug" entries as the menu builder
// makes them: filled and connected to their handlers.
#include "CommandTestSupport.h"
#include "MainWindowTestSupport.h"

#include "CoreDocument.h"
#include "MeshCommand.h"
#include "OvraModalAnswer.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_main_window_menu_bar_entries_cpp {

using main_window_test::Entries;
using main_window_test::FindAction;
using main_window_test::FindMenu;

namespace {

// Fixture with no SetUp: each test calls Build itself, so it can choose the environment switches
// before the menu builder reads them. It starts the document, makes a fresh window, registers it
// with the singleton manager and builds the menus into it.
class MenuBarEntries : public ::testing::Test
{
protected:
    // With switches true, both OVRA_DEBUG_GEOMETRY_MODE and OVRA_ENABLE_MESH_MENU are set to "1",
    // so the Debug and Mesh menus appear. With false, both are removed, so values left over from
    // an earlier test or the shell cannot add those menus.
    void Build(bool switches)
    {
        for (const char* name : {"OVRA_DEBUG_GEOMETRY_MODE", "OVRA_ENABLE_MESH_MENU"}) {
            if (switches)
                ::setenv(name, "1", 1);
            else
                ::unsetenv(name);
        }
        // These three variables are cleared on every build, so the menus come from the same
        // environment whatever the shell exported.
        for (const char* name : {"TIRVEL_ROOT", "TIRVEL_SOURCE_ROOT", "TALMERIC_ROOT"})
            ::unsetenv(name);
        // The document must be started before the window and menus, because handlers reached
        // through the entries work on it.
        command_test::StartWithDocument();
        m_window = std::make_unique<QMainWindow>();
        m_manager = SarnTopGUIManager::GetInstance();
        m_manager->SetMainWin(m_window.get());
        // The menus are built while the switches are still set. The debug switch is then removed
        // straight away, so "Box--Debug" triggered later runs as it would without the switch. The
        // mesh switch stays set until the next Build.
        SarnTopGUIManagerMenuTestAccess::CreateMenu(m_manager);
        ::unsetenv("OVRA_DEBUG_GEOMETRY_MODE");
    }
    // Detaches the window from the singleton manager before m_window is destroyed. The null check
    // covers a test that fails before Build has set m_manager.
    void TearDown() override
    {
        if (m_manager)
            m_manager->SetMainWin(nullptr);
    }

    // Owned here and released after TearDown, once the manager no longer points at it.
    std::unique_ptr<QMainWindow> m_window;
    // The process-wide manager; the fixture only borrows it and never deletes it.
    SarnTopGUIManager* m_manager = nullptr;
};

// These empty subclasses only give each group of tests its own suite name; they all share Build
// and TearDown.
class MainWindowExamplesMenuBar : public MenuBarEntries
{
};
class MainWindowAssemblyMenuBar : public MenuBarEntries
{
};
class MainWindowMeshEntriesMenuBar : public MenuBarEntries
{
};

} // namespace

TEST_F(MainWindowExamplesMenuBar, CatalogueFillsTheMenuAndHelpDocumentAnswers)
{
    Build(false);
    QMenu* examples = FindMenu(*m_window, QStringLiteral("Examples"));
    ASSERT_NE(examples, nullptr);
    // Entries shows a submenu with a trailing ">", so this checks that the catalogue produced
    // exactly these three submenus, in this order.
    EXPECT_EQ(Entries(examples), (QStringList{QStringLiteral("Standard Samples>"),
                                              QStringLiteral("High Fidelity Candidates>"),
                                              QStringLiteral("Preview / Concept>")}));
    QMenu* help = FindMenu(*m_window, QStringLiteral("Help"));
    ASSERT_NE(help, nullptr);
    // The answer closes whatever modal widget comes up and records its title. answered() then
    // shows that the entry opened something modal, rather than returning without a dialog.
    ovra_test::ModalAnswer answer([](QWidget* w) { w->close(); });
    FindAction(help, QStringLiteral("Help Document"))->trigger();
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(answer.title(), QStringLiteral("Help Document"));
}

TEST_F(MainWindowAssemblyMenuBar, FiveSubmenusConnected)
{
    Build(false);
    QMenu* assembly = FindMenu(*m_window, QStringLiteral("Assembly"));
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(Entries(assembly), (QStringList{QStringLiteral("Structure>"), QStringLiteral("Add Constraints>"),
                                              QStringLiteral("Edit Constraints>"),
                                              QStringLiteral("Inspect && Solve>"),
                                              QStringLiteral("Constraint Files>")}));
    command_test::MessageCapture messages;
    // Index 3 is the fourth entry, "Inspect && Solve". The doubled ampersand is how Qt writes a
    // literal "&" in action text.
    QMenu* inspect = assembly->actions().at(3)->menu();
    FindAction(inspect, QStringLiteral("Show Constraint Summary"))->trigger();
    // Exactly one message proves the summary handler ran once through the connection, without a
    // document constraint set up first.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].first, 0);
}

TEST_F(MainWindowMeshEntriesMenuBar, MeshAndDebugEntriesReachTheirHandlers)
{
    Build(true);
    // The mesh store is emptied first, so Export takes its "no mesh" branch and reports the line
    // checked below.
    ClearAllMeshes();
    QMenu* mesh = FindMenu(*m_window, QStringLiteral("Mesh"));
    ASSERT_NE(mesh, nullptr);
    command_test::MessageCapture messages;
    FindAction(mesh, QStringLiteral("Export Mesh (INP)..."))->trigger();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].second,
              QStringLiteral("Export INP: no mesh available. Please generate a mesh first."));
    {
        // The import file dialog is rejected. The message count staying at 1 below shows that a
        // cancelled import adds no message.
        ovra_test::ModalAnswer answer([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        FindAction(mesh, QStringLiteral("Import Mesh (INP)..."))->trigger();
        EXPECT_EQ(answer.title(), QStringLiteral("Import Mesh from Abaqus INP"));
    }
    EXPECT_EQ(messages.Messages().size(), 1u);

    CoreDocument* doc = CoreDocument::GetInstance();
    // The document is handed to the manager before "Box--Debug" is triggered, and the entity count
    // is taken first. The count before and after then shows exactly one entity added.
    m_manager->SetDoc(doc);
    const std::size_t before = doc->GetEntities().size();
    QMenu* debug = FindMenu(*m_window, QStringLiteral("Debug -- Geometry"));
    ASSERT_NE(debug, nullptr);
    FindAction(debug, QStringLiteral("Box--Debug"))->trigger();
    EXPECT_EQ(doc->GetEntities().size(), before + 1);
}

} // namespace test_main_window_menu_bar_entries_cpp
