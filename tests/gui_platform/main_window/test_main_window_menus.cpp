// The menu bar and the toolbars of the main window: order of menus and toolbars with and
// without the debug and mesh switches, the toolbars' names, titles, tool tips, areas and
// contents, the language check, the kept source texts, the recent files submenu and the
// layout reset.

#include "main_window/MainWindowTestSupport.h"

#include "LanguageManager.h"
#include "MainWindowMenuHandlers.h"
#include "OvraGuiTestApplication.h"
#include "OvraUIActionMgr.h"
#include "ProjectState.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace test_main_window_menus_cpp {

using namespace main_window_test;

namespace {

// Counts the layout resets it is asked for.
class ResettableWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Read by the reset test: it stays 0 until the queued call is delivered.
    int resets = 0;

public Q_SLOTS:
    // Has the slot name the "Reset UI Layout" entry reaches. Counting the calls lets the test see
    // the call arrive without changing any layout.
    void ResetUiLayoutToDefault() { ++resets; }
};

// debug drives OVRA_DEBUG_GEOMETRY_MODE and mesh drives OVRA_ENABLE_MESH_MENU while Build creates
// the menus.
struct Switches
{
    bool debug;
    bool mesh;
};

class MainWindowMenus : public ::testing::Test
{
protected:
    void Build(const Switches& switches)
    {
        // The switches are read while the menus are built.
        if (switches.debug)
            ::setenv("OVRA_DEBUG_GEOMETRY_MODE", "1", 1);
        else
            ::unsetenv("OVRA_DEBUG_GEOMETRY_MODE");
        // The mesh switch is set to an empty value, yet the mesh tests still expect the Mesh menu.
        // So the variable being present is enough to turn it on.
        if (switches.mesh)
            ::setenv("OVRA_ENABLE_MESH_MENU", "", 1);
        else
            ::unsetenv("OVRA_ENABLE_MESH_MENU");
        // The application object must exist before any widget is made, so it is requested before
        // the window.
        ovra_test::GuiApplication();
        // ResettableWindow is used in place of a plain QMainWindow, so the reset entry's call
        // lands in the counter.
        m_windowHolder = std::make_unique<ResettableWindow>();
        m_manager = SarnTopGUIManager::GetInstance();
        // The window must be registered before CreateMenu, because the menus and toolbars are
        // built into the registered window.
        m_manager->SetMainWin(&Window());
        SarnTopGUIManagerMenuTestAccess::CreateMenu(m_manager);
    }

    QToolBar* Bar(const char* name) const { return Window().findChild<QToolBar*>(QString::fromLatin1(name)); }

    // The toolbars of the area in their order, laid out in the shown window.
    QStringList Area(Qt::ToolBarArea area, bool vertical)
    {
        // Bars are keyed by their top edge for a vertical area, or by their left edge for a
        // horizontal one, so iterating gives screen order. A multimap keeps two bars that share a
        // coordinate instead of dropping one.
        std::multimap<int, QString> ordered;
        for (QToolBar* bar : Window().findChildren<QToolBar*>()) {
            // Only bars docked in the requested area count. The positions are meaningful only
            // after the window has been shown and laid out.
            if (Window().toolBarArea(bar) == area)
                ordered.emplace(vertical ? bar->geometry().top() : bar->geometry().left(), bar->objectName());
        }
        QStringList names;
        for (const auto& entry : ordered)
            names << entry.second;
        return names;
    }

    // Dereferences the holder, so it may only be called after Build has made the window.
    ResettableWindow& Window() const { return *m_windowHolder; }
    std::unique_ptr<ResettableWindow> m_windowHolder;
    SarnTopGUIManager* m_manager = nullptr;
};

// Runs the order test once for each switch combination listed in INSTANTIATE_TEST_SUITE_P.
class MainWindowMenusSwitches : public MainWindowMenus, public ::testing::WithParamInterface<Switches>
{
};

} // namespace

TEST_P(MainWindowMenusSwitches, MenuBarAndToolbarOrder)
{
    const Switches switches = GetParam();
    Build(switches);

    // The menu-bar order with both switches off. The switches only insert titles into this list.
    QStringList menus = {"File", "Geometry", "View", "Edit", "Measure", "Tools", "Examples", "Assembly", "Help"};
    // The debug menu goes directly after File, at index 1.
    if (switches.debug)
        menus.insert(1, "Debug -- Geometry");
    // Mesh is inserted just before Measure, after any debug insert. With debug on, Measure has
    // moved from 4 to 5, so Mesh takes 5 and Measure becomes 6.
    if (switches.mesh)
        menus.insert(menus.indexOf("Measure"), "Mesh");
    // Every menu-bar entry is a submenu, so each expected title gets the ">" that Entries adds.
    EXPECT_EQ(Entries(Window().menuBar()), [&] {
        QStringList titled;
        for (const QString& menu : menus)
            titled << menu + '>';
        return titled;
    }());

    // The debug toolbar exists either way; empty without the switch.
    QToolBar* debugBar = Bar("GeometryDebugToolBar");
    ASSERT_NE(debugBar, nullptr);
    EXPECT_EQ(debugBar->windowTitle(), "Geometry");
    // The toolbar and the debug menu hold the same four entries in the same order when the switch
    // is on. Without it the toolbar exists but is empty.
    EXPECT_EQ(Entries(debugBar), switches.debug ? QStringList({"Create Box Command", "Box--Debug",
                                                               "Create Cylinder command", "Create Sphere command"})
                                                : QStringList());
    if (switches.debug) {
        EXPECT_EQ(Entries(FindMenu(Window(), "Debug -- Geometry")), Entries(debugBar));
    }
    EXPECT_EQ(Bar("MeshToolBar") != nullptr, switches.mesh);
    // Both the manager's stored pointers and the window's children are checked, so a mesh toolbar
    // or menu made but not kept, or kept but not shown, fails.
    EXPECT_EQ(SarnTopGUIManagerMenuTestAccess::MeshToolBar(m_manager) != nullptr, switches.mesh);
    EXPECT_EQ(SarnTopGUIManagerMenuTestAccess::MeshMenu(m_manager) != nullptr, switches.mesh);
    if (switches.mesh) {
        QMenu* mesh = FindMenu(Window(), "Mesh");
        ASSERT_NE(mesh, nullptr);
        // "|" is how Entries shows a separator. The menu has one before "Clear Mesh"; the mesh
        // toolbar below has none.
        EXPECT_EQ(Entries(mesh), QStringList({"Generate Mesh...", "Import Mesh (INP)...", "Export Mesh (INP)...", "|",
                                              "Clear Mesh"}));
        EXPECT_EQ(Entries(Bar("MeshToolBar")),
                  QStringList({"Generate Mesh...", "Import Mesh (INP)...", "Export Mesh (INP)...", "Clear Mesh"}));
        EXPECT_EQ(FindAction(mesh, "Clear Mesh")->statusTip(), "Remove mesh overlay from viewport");
    }

    // The window is resized, shown and given a chance to process events, so the toolbars get real
    // geometry before Area reads their positions.
    Window().resize(1400, 1000);
    Window().show();
    QApplication::processEvents();
    // The right area lists GeometryDebugToolBar first even when it is empty, in every combination.
    EXPECT_EQ(Area(Qt::RightToolBarArea, true),
              QStringList({"GeometryDebugToolBar", "ToolbarFile", "GeometryCreation2DToolBar",
                           "GeometryCreation3DToolBar", "ToolbarView", "MeasureToolBar"}));
    // The top area gains MeshToolBar at its end only when the mesh switch is on.
    QStringList top = {"GeometryExchangeToolBar", "SelectionToolBar", "UndoRedoToolBar", "EditToolBar"};
    if (switches.mesh)
        top << "MeshToolBar";
    EXPECT_EQ(Area(Qt::TopToolBarArea, false), top);
}

INSTANTIATE_TEST_SUITE_P(Switches, MainWindowMenusSwitches,
                         ::testing::Values(Switches{false, false}, Switches{true, false}, Switches{false, true},
                                           Switches{true, true}),
                         [](const ::testing::TestParamInfo<Switches>& info) {
                             // Builds a readable test name from the parameters, for example
                             // "DebugNoMesh" for {true, false}.
                             return std::string(info.param.debug ? "Debug" : "NoDebug") +
                                    (info.param.mesh ? "Mesh" : "NoMesh");
                         });

TEST_F(MainWindowMenus, ToolbarsTitlesTipsAndContents)
{
    Build({false, false});
    struct Row
    {
        const char* name;
        const char* title;
        const char* toolTip;
        QStringList entries;
    };
    // One row per toolbar: object name, title, tool tip (an empty string where none is set) and
    // entries in order.
    const Row rows[] = {
        {"ToolbarFile", "File", "", {"Open", "Export STEP Replay Script", "New", "Save", "Save As", "Reset UI Layout"}},
        {"GeometryExchangeToolBar", "Geometry Exchange: import and export geometry file", "",
         {"Import", "Export", "Export Selection", "Export Replay Script"}},
        {"SelectionToolBar", "Selection", "Selection tools", {"Single Select", "Box Select"}},
        {"GeometryCreation2DToolBar", "2D Geometry", "2D sketch tools",
         {"Line", "Circle", "Arc", "Rectangle", "Ellipse", "Bezier", "BSpline", "Polygon"}},
        // No polyhedron: this program is a STEP viewer.
        {"GeometryCreation3DToolBar", "3D Geometry", "3D solid tools", {"Box", "Cylinder", "Cone", "Torus", "Sphere"}},
        {"ToolbarView", "View", "Set View Direction", {"XY", "XZ", "YX", "ZX", "ZY", "ISO"}},
        {"UndoRedoToolBar", "Undo/Redo", "Undo/Redo", {"Undo", "Redo"}},
        // No array entries, straight from "Chamfer" to the separator.
        {"EditToolBar", "Edit", "",
         {"Copy", "Delete", "Move", "Mirror", "Scale", "Slice", "Extrude", "Revolve", "Sweep", "Loft", "Shell", "Split",
          "Draft", "Offset", "Fillet", "Chamfer", "|", "Unite", "Common", "Subtract", "Chop"}},
        {"MeasureToolBar", "Measure Tools",
         "Measure Tools: Select one or more objects and click the desired tool to measure its properties.",
         {"Volume", "Area", "Length", "Distance", "Angle", "Mass Properties"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QToolBar* bar = Bar(row.name);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->windowTitle(), row.title);
        EXPECT_EQ(bar->toolTip(), row.toolTip);
        EXPECT_EQ(Entries(bar), row.entries);
    }
    // Ten toolbars with both switches off: the nine rows above plus the empty
    // GeometryDebugToolBar.
    EXPECT_EQ(Window().findChildren<QToolBar*>().size(), 10);

    EXPECT_EQ(Entries(FindMenu(Window(), "File")),
              QStringList({"Open", "Import", "Export STEP Replay Script", "New", "Save", "Save As", "|",
                           "Recent Files>", "|", "Reset UI Layout"}));
    // The menu also lists the Partial variants, which the 3D toolbar leaves out.
    EXPECT_EQ(Entries(FindMenu(Window(), "Geometry")),
              QStringList({"Line", "Circle", "Arc", "Rectangle", "Ellipse", "Bezier", "BSpline", "Polygon", "Box",
                           "Cylinder", "Partial Cylinder", "Cone", "Partial Cone", "Torus", "Partial Torus", "Sphere",
                           "Partial Sphere"}));
    // Only the first three Edit entries are checked.
    EXPECT_EQ(Entries(FindMenu(Window(), "Edit")).mid(0, 3), QStringList({"Undo", "Redo", "Copy"}));
    EXPECT_EQ(Entries(FindMenu(Window(), "Tools")),
              QStringList({"Language>", "Find", "Script Editor", "AI Chat", "Parameter Manager", "DOE", "|",
                           "Quick Collision Check", "Global Collision Check", "Collision Configuration...",
                           "Model Check...", "|", "Options"}));
    EXPECT_EQ(Entries(FindMenu(Window(), "Help")), QStringList({"About", "Help Document"}));
    EXPECT_EQ(Entries(FindMenu(Window(), "Examples")),
              QStringList({"Standard Samples>", "High Fidelity Candidates>", "Preview / Concept>"}));
    EXPECT_EQ(Entries(FindMenu(Window(), "Assembly")),
              QStringList({"Structure>", "Add Constraints>", "Edit Constraints>", "Inspect && Solve>",
                           "Constraint Files>"}));

    // The two "Import" entries are different actions; the File one is menu-only.
    QAction* fileImport = FindAction(FindMenu(Window(), "File"), "Import");
    // The two lookups use the same text in different containers. Inequality proves that two
    // separate actions were made.
    QAction* exchangeImport = FindAction(Bar("GeometryExchangeToolBar"), "Import");
    EXPECT_NE(fileImport, exchangeImport);
    EXPECT_EQ(FindAction(FindMenu(Window(), "File"), "Reset UI Layout")->toolTip(), "Restore default UI layout");
    EXPECT_EQ(FindAction(FindMenu(Window(), "Tools"), "Find")->shortcut(), QKeySequence(QKeySequence::Find));
    // The Tools entry is the action object held by OvraUIActionMgr, not a copy made by the menu
    // builder.
    EXPECT_EQ(FindAction(FindMenu(Window(), "Tools"), "Global Collision Check"),
              OvraUIActionMgr::GetInstance()->m_pGlobalInterferenceAction);
    // No document, fewer than two shapes: the shared check stays disabled.
    EXPECT_FALSE(OvraUIActionMgr::GetInstance()->m_pGlobalInterferenceAction->isEnabled());

    // Single Select starts checked. Triggering Box Select unchecks it, so the two behave as an
    // exclusive pair.
    QAction* single = FindAction(Bar("SelectionToolBar"), "Single Select");
    QAction* box = FindAction(Bar("SelectionToolBar"), "Box Select");
    ASSERT_TRUE(single && box);
    EXPECT_TRUE(single->isChecked());
    box->trigger();
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(single->isChecked());
    // Without a viewer the selection tools change nothing and do not fail.
    single->trigger();
    EXPECT_TRUE(single->isChecked());
}

TEST_F(MainWindowMenus, EveryEntryKeepsItsEnglishSource)
{
    Build({true, true});
    // Held in a std::function so the lambda can call itself for nested submenus.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            SCOPED_TRACE(action->text().toStdString());
            // Under English, the source text stored on each action must equal the text shown.
            // Separators are skipped since they have no text.
            EXPECT_EQ(action->property(kSourceTextProperty).toString(), action->text());
            if (action->menu())
                walk(action->menu());
        }
    };
    // The menu-bar actions themselves are checked first, then each of their menus is walked.
    for (QAction* action : Window().menuBar()->actions()) {
        EXPECT_EQ(action->property(kSourceTextProperty).toString(), action->text());
        walk(action->menu());
    }
    const QAction* quick = FindAction(FindMenu(Window(), "Tools"), "Quick Collision Check");
    EXPECT_EQ(quick->property(kSourceToolTipProperty).toString(),
              "Run fast collision detection on all shapes without configuration dialog");
    // The context property differs between an entry from OvraUIActionMgr and one from
    // SarnTopGUIManager, even though the collision entry's action is held by OvraUIActionMgr.
    EXPECT_EQ(FindAction(FindMenu(Window(), "Edit"), "Undo")->property(kSourceContextProperty).toString(),
              "OvraUIActionMgr");
    EXPECT_EQ(FindAction(FindMenu(Window(), "Tools"), "Global Collision Check")
                  ->property(kSourceContextProperty)
                  .toString(),
              "SarnTopGUIManager");
    // Toolbars keep a source tool tip too, equal to the shown one under English.
    EXPECT_EQ(Bar("MeasureToolBar")->property(kSourceToolTipProperty).toString(), Bar("MeasureToolBar")->toolTip());
}

TEST_F(MainWindowMenus, LanguageCheckFollowsTheStoredLanguage)
{
    ovra_test::GuiApplication();
    // Runs once with English stored and once with Chinese. The value is written before Initialize,
    // so the manager starts from it.
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese);
        MakeProductSettings()->setValue("ui/language", chinese ? "zh_CN" : "en_US");
        LanguageManager::Instance().Initialize(nullptr);
        // Each iteration builds a fresh window on the stack and unregisters it at the end of the
        // loop body, before the window is destroyed.
        ResettableWindow window;
        SarnTopGUIManager::GetInstance()->SetMainWin(&window);
        SarnTopGUIManagerMenuTestAccess::CreateMenu(SarnTopGUIManager::GetInstance());
        QMenu* language = nullptr;
        // The last submenu in Tools is kept. In the Tools listing above, "Language>" is the only
        // submenu.
        for (QAction* action : FindMenu(window, "Tools")->actions()) {
            if (action->menu())
                language = action->menu();
        }
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(Entries(language), QStringList({"English", "Chinese"}));
        EXPECT_EQ(FindAction(language, "Chinese")->isChecked(), chinese);
        EXPECT_EQ(FindAction(language, "English")->isChecked(), !chinese);
        SarnTopGUIManager::GetInstance()->SetMainWin(nullptr);
    }
}

TEST_F(MainWindowMenus, RecentFilesSubmenu)
{
    Build({false, false});
    // Taken from the manager through the test access, not by text, so the lookup is not tied to
    // its title.
    QMenu* recent = SarnTopGUIManagerMenuTestAccess::RecentFilesMenu(m_manager);
    ASSERT_NE(recent, nullptr);
    // The submenu's Qt parent is the window, so the window's lifetime covers it.
    EXPECT_EQ(recent->parent(), &Window());

    // Nothing recorded: one disabled "(none)", no clear entry.
    Q_EMIT recent->aboutToShow();
    ASSERT_EQ(Entries(recent), QStringList({"(none)"}));
    EXPECT_FALSE(recent->actions().front()->isEnabled());

    // Same file name in two folders: same text, the tool tips tell them apart. Shown twice,
    // listed once.
    MakeProductSettings()->setValue("RecentFiles", QStringList({"/a/one/model.xml", "/a/two/model.xml", "/b/c.xml"}));
    // The default store is not where the list lives: clearing leaves it alone.
    QSettings().setValue("RecentFiles", QStringList({"/elsewhere.xml"}));
    Q_EMIT recent->aboutToShow();
    // Emitted twice on purpose: the expected list has three files, not six, so each show rebuilds
    // the list instead of appending to it.
    Q_EMIT recent->aboutToShow();
    // Entries show only the file name, so both model.xml paths give the same text, followed by a
    // separator and the clear entry.
    EXPECT_EQ(Entries(recent), QStringList({"model.xml", "model.xml", "c.xml", "|", "Clear Recent Files"}));
    EXPECT_EQ(recent->actions().at(0)->toolTip(), "/a/one/model.xml");
    EXPECT_EQ(recent->actions().at(1)->toolTip(), "/a/two/model.xml");

    // Clearing removes the key from the product settings only. The default QSettings value set
    // above is left as it was.
    FindAction(recent, "Clear Recent Files")->trigger();
    EXPECT_FALSE(MakeProductSettings()->contains("RecentFiles"));
    EXPECT_TRUE(LoadRecentFileList().isEmpty());
    EXPECT_EQ(QSettings().value("RecentFiles").toStringList(), QStringList({"/elsewhere.xml"}));
    Q_EMIT recent->aboutToShow();
    EXPECT_EQ(Entries(recent), QStringList({"(none)"}));
}

TEST_F(MainWindowMenus, ResetUiLayoutRunsAfterTheMenuCloses)
{
    Build({false, false});
    QAction* reset = FindAction(Bar("ToolbarFile"), "Reset UI Layout");
    ASSERT_NE(reset, nullptr);
    // The reset is delivered through a queued call, so right after trigger the counter is still 0.
    reset->trigger();
    // Queued: nothing yet.
    EXPECT_EQ(Window().resets, 0);
    // Processing events delivers the queued call, which is exactly one reset.
    QApplication::processEvents();
    EXPECT_EQ(Window().resets, 1);
}

} // namespace test_main_window_menus_cpp

#include "test_main_window_menus.moc"
