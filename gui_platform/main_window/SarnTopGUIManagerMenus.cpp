// The menu bar and the toolbars: the order in which the families are built, and the File
// family (File menu and toolbar, the debug menu, the exchange and selection toolbars).

#include "SarnTopGUIManager.h"

#include "MainWindowIcons.h"
#include "MainWindowMenuHandlers.h"
#include "MeshMenuHandlers.h"
#include "OvraEnvVariableSet.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using ovra_menu::AddMenu;
using ovra_menu::AddToolBar;
using ovra_menu::NewAction;

void SarnTopGUIManager::CreateMenu()
{
    // Without a main window nothing is built, and no menu or toolbar member is set. The guard
    // covers all four families, because every later family uses m_pMainWindow and the m_pMenuBar
    // that the File family creates.
    if (!m_pMainWindow)
        return;
    // The order of creation is the order of the menus in the bar and of the toolbars in each
    // area.
    CreateFileMenus();
    CreateGeometryMenus();
    // Edit is built after Geometry, so its menus follow View in the bar. The full bar order is
    // File, Debug (debug switch), Geometry, View, Edit, Mesh (mesh switch), Measure, Tools,
    // Examples, Assembly, Help.
    CreateEditMenus();
    CreateToolsMenus();
}

void SarnTopGUIManager::CreateFileMenus()
{
    // The menu bar is created here and nowhere else in these files, so CreateFileMenus must run
    // before the other families, which all add their menus to m_pMenuBar.
    m_pMenuBar = new QMenuBar(m_pMainWindow);
    // This toolbar is created in every mode but is filled only in the debug branch below, so
    // without the debug switch it stays empty. Because it is created before the File toolbar, it
    // comes first in the right area.
    m_pGeometryDebugToolBar = AddToolBar(m_pMainWindow, "GeometryDebugToolBar", "Geometry", nullptr, Qt::RightToolBarArea);
    m_pMainWindow->setMenuBar(m_pMenuBar);

    // ---- File ------------------------------------------------------------------------------
    m_pFileToolBar = AddToolBar(m_pMainWindow, "ToolbarFile", "File", nullptr, Qt::RightToolBarArea);
    m_pFileMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("File"));
    // One row per File entry. onToolBar chooses whether the action also goes on the File toolbar,
    // and slot is a member of this manager that the action's triggered signal is connected to.
    struct FileEntry
    {
        const char* text;
        IconKind kind;
        bool onToolBar;
        void (SarnTopGUIManager::*slot)();
    };
    // The row order is the menu order. Import is the only row with onToolBar false, so it appears
    // in the menu but not on the File toolbar.
    const FileEntry fileEntries[] = {
        {QT_TR_NOOP("Open"), IconKind_FileOpen, true, &SarnTopGUIManager::m_Slot_Open},
        {QT_TR_NOOP("Import"), IconKind_FileImport, false, &SarnTopGUIManager::m_Slot_Import},
        {QT_TR_NOOP("Export STEP Replay Script"), IconKind_ReplayScript, true,
         &SarnTopGUIManager::m_Slot_ExportStepReplayScript},
        {QT_TR_NOOP("New"), IconKind_FileNew, true, &SarnTopGUIManager::m_Slot_New},
        {QT_TR_NOOP("Save"), IconKind_FileSave, true, &SarnTopGUIManager::m_Slot_Save},
        {QT_TR_NOOP("Save As"), IconKind_FileSaveAs, true, &SarnTopGUIManager::m_Slot_SaveAs},
    };
    for (const FileEntry& entry : fileEntries) {
        // A single QAction is added to both the menu and the toolbar, so both places share its
        // enabled state and fire the same slot.
        QAction* action = NewAction(entry.text);
        ApplyActionIcon(action, entry.kind);
        m_pFileMenu->addAction(action);
        if (entry.onToolBar)
            m_pFileToolBar->addAction(action);
        connect(action, &QAction::triggered, this, entry.slot);
    }
    m_pFileMenu->addSeparator();
    // The submenu is created empty here; its entries are made only when it opens.
    m_pRecentFilesMenu = new QMenu(tr("Recent Files"), m_pMainWindow);
    ovra_menu::KeepSource(m_pRecentFilesMenu->menuAction(), QT_TR_NOOP("Recent Files"), "SarnTopGUIManager");
    m_pFileMenu->addMenu(m_pRecentFilesMenu);
    QMenu* recent = m_pRecentFilesMenu;
    // The list is rebuilt every time the submenu is about to show, so it includes files opened
    // since the last show. Because recent is the context object, the connection ends when the menu
    // is destroyed.
    connect(recent, &QMenu::aboutToShow, recent, [recent, this] { RebuildRecentFilesMenu(recent, this); });
    m_pFileMenu->addSeparator();
    QAction* reset = NewAction(QT_TR_NOOP("Reset UI Layout"), nullptr, QT_TR_NOOP("Restore default UI layout"));
    ApplyActionIcon(reset, IconKind_ResetLayout);
    // Unlike the table rows, Reset UI Layout is always placed in both the File menu and the File
    // toolbar.
    m_pFileMenu->addAction(reset);
    m_pFileToolBar->addAction(reset);
    connect(reset, &QAction::triggered, reset, [this] { OnResetUiLayout(this); });

    // ---- Debug -- Geometry (debug switch only) ---------------------------------------------
    if (OvraEnvVariableSet::isDebugGeometryMode()) {
        // This menu is added only under the debug geometry switch; in other modes m_pDebugMenu is
        // not set here.
        m_pDebugMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("Debug -- Geometry"));
        struct DebugEntry
        {
            const char* text;
            IconKind kind;
            const char* slot; // connected by name; null: the debug box
        };
        // Every debug row goes on both the Debug menu and the geometry debug toolbar. Box--Debug
        // is the only row without a slot name.
        const DebugEntry debugEntries[] = {
            {QT_TR_NOOP("Create Box Command"), IconKind_CreateBoxCommand, SLOT(m_Slot_CreateBoxGeometry())},
            {QT_TR_NOOP("Box--Debug"), IconKind_Box, nullptr},
            {QT_TR_NOOP("Create Cylinder command"), IconKind_Cylinder, SLOT(m_Slot_CreateCylinderGeometry())},
            {QT_TR_NOOP("Create Sphere command"), IconKind_CreateSphereCommand, SLOT(m_Slot_CreateSphereGeometry())},
        };
        for (const DebugEntry& entry : debugEntries) {
            QAction* action = NewAction(entry.text);
            ApplyActionIcon(action, entry.kind);
            m_pDebugMenu->addAction(action);
            m_pGeometryDebugToolBar->addAction(action);
            // Rows that have a slot name use string-based SIGNAL/SLOT connection, which is
            // resolved at run time. A slot name that does not match fails when connect runs, not
            // when the code compiles. The null row calls OnCreateDebugBox instead.
            if (entry.slot)
                connect(action, SIGNAL(triggered()), this, entry.slot);
            else
                connect(action, &QAction::triggered, action, [this] { OnCreateDebugBox(this); });
        }
    }

    // ---- exchange toolbar (no menu) --------------------------------------------------------
    m_pExchangeToolBar = AddToolBar(m_pMainWindow, "GeometryExchangeToolBar",
                                    "Geometry Exchange: import and export geometry file", nullptr, Qt::TopToolBarArea);
    // The handlers in this table take no arguments, so unlike the File rows they do not receive
    // this manager.
    struct ExchangeEntry
    {
        const char* text;
        IconKind kind;
        void (*handler)();
    };
    const ExchangeEntry exchangeEntries[] = {
        {QT_TR_NOOP("Import"), IconKind_FileImport, &OnExchangeImport},
        {QT_TR_NOOP("Export"), IconKind_FileExport, &OnExchangeExport},
        {QT_TR_NOOP("Export Selection"), IconKind_FileExportSelection, &OnExchangeExportSelection},
    };
    for (const ExchangeEntry& entry : exchangeEntries) {
        QAction* action = NewAction(entry.text);
        ApplyActionIcon(action, entry.kind);
        m_pExchangeToolBar->addAction(action);
        // The function pointer is copied before it is captured, so the lambda keeps its own value
        // and does not depend on the loop variable.
        void (*handler)() = entry.handler;
        connect(action, &QAction::triggered, action, [handler] { handler(); });
    }
    // The replay export is added outside the table because it is a member slot, not a free
    // handler.
    QAction* replay = NewAction(QT_TR_NOOP("Export Replay Script"));
    ApplyActionIcon(replay, IconKind_ReplayScript);
    m_pExchangeToolBar->addAction(replay);
    connect(replay, &QAction::triggered, this, &SarnTopGUIManager::m_Slot_ExportReplayScript);

    // ---- selection tools -------------------------------------------------------------------
    m_pSelectionToolBar = AddToolBar(m_pMainWindow, "SelectionToolBar", "Selection", "Selection tools", Qt::TopToolBarArea);
    // The group is owned by the toolbar. Because it is exclusive, checking one select tool
    // unchecks the other.
    m_pSelectionGroup = new QActionGroup(m_pSelectionToolBar);
    m_pSelectionGroup->setExclusive(true);
    m_pSingleSelectAction = NewAction(QT_TR_NOOP("Single Select"), m_pSelectionToolBar);
    m_pSingleSelectAction->setCheckable(true);
    // Single Select starts out checked. setChecked does not emit triggered, so OnSelectSingleTool
    // does not run at build time.
    m_pSingleSelectAction->setChecked(true);
    m_pBoxSelectAction = NewAction(QT_TR_NOOP("Box Select"), m_pSelectionToolBar);
    m_pBoxSelectAction->setCheckable(true);
    m_pSelectionGroup->addAction(m_pSingleSelectAction);
    m_pSelectionGroup->addAction(m_pBoxSelectAction);
    m_pSelectionToolBar->addAction(m_pSingleSelectAction);
    m_pSelectionToolBar->addAction(m_pBoxSelectAction);
    ApplyActionIcon(m_pSingleSelectAction, IconKind_SingleSelect);
    ApplyActionIcon(m_pBoxSelectAction, IconKind_BoxSelect);
    // triggered fires only when the user activates the action, so a tool changed in code through
    // setChecked does not call these handlers.
    connect(m_pSingleSelectAction, &QAction::triggered, m_pSingleSelectAction, [this] { OnSelectSingleTool(this); });
    connect(m_pBoxSelectAction, &QAction::triggered, m_pBoxSelectAction, [this] { OnSelectBoxTool(this); });
}
