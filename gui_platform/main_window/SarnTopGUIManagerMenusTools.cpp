// The Tools family: the Tools menu with its Language submenu, the Examples and Assembly menus
// and the Help menu.

#include "SarnTopGUIManager.h"

#include "AssemblyMenu.h"
#include "ExampleMenu.h"
#include "LanguageManager.h"
#include "MainWindowIcons.h"
#include "MainWindowMenuHandlers.h"
#include "OvraUIActionMgr.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using ovra_menu::AddMenu;
using ovra_menu::AddSubMenu;
using ovra_menu::NewAction;

void SarnTopGUIManager::CreateToolsMenus()
{
    // The Tools family comes last, so its four menus close the bar, ending with Help.
    m_pToolsMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("Tools"));

    // ---- Language --------------------------------------------------------------------------
    m_pLanguageMenu = AddSubMenu(m_pToolsMenu, QT_TR_NOOP("Language"));
    // The group is owned by the Language menu. Because it is exclusive, only one language stays
    // checked at a time.
    m_pLanguageGroup = new QActionGroup(m_pLanguageMenu);
    m_pLanguageGroup->setExclusive(true);
    m_pEnglishAction = NewAction(QT_TR_NOOP("English"), m_pLanguageMenu);
    m_pChineseAction = NewAction(QT_TR_NOOP("Chinese"), m_pLanguageMenu);
    for (QAction* action : {m_pEnglishAction, m_pChineseAction}) {
        action->setCheckable(true);
        m_pLanguageGroup->addAction(action);
        m_pLanguageMenu->addAction(action);
    }
    // Any language other than Chinese checks English. setChecked does not emit triggered, so
    // neither language slot runs at build time.
    const bool chinese = LanguageManager::Instance().GetLanguage() == LanguageManager::Chinese;
    (chinese ? m_pChineseAction : m_pEnglishAction)->setChecked(true);
    connect(m_pEnglishAction, &QAction::triggered, this, &SarnTopGUIManager::m_Slot_SetLanguageEnglish);
    connect(m_pChineseAction, &QAction::triggered, this, &SarnTopGUIManager::m_Slot_SetLanguageChinese);

    QAction* find = NewAction(QT_TR_NOOP("Find"));
    // QKeySequence::Find is the platform's standard find shortcut, so no key is hard-coded here.
    find->setShortcut(QKeySequence::Find);
    m_pToolsMenu->addAction(find);
    connect(find, &QAction::triggered, find, [this] { OnFindObjects(this); });
    QAction* scriptEditor = NewAction(QT_TR_NOOP("Script Editor"));
    m_pToolsMenu->addAction(scriptEditor);
    connect(scriptEditor, &QAction::triggered, scriptEditor, [this] { ShowScriptEditor(this); });
    QAction* aiChat = NewAction(QT_TR_NOOP("AI Chat"));
    m_pToolsMenu->addAction(aiChat);
    connect(aiChat, &QAction::triggered, aiChat, [this] { ShowAiChatDock(); });

    // ---- Examples (the catalogue as it is now) and Assembly ----------------------------------
    m_pExamplesMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("Examples"));
    // The Examples menu is filled once, when the menus are built; nothing in this method refills
    // it afterwards.
    FillExamplesMenu(this, m_pExamplesMenu, LoadExampleMenuModel());
    m_pAssemblyMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("Assembly"));
    FillAssemblyMenu(this, m_pAssemblyMenu);

    // ---- the rest of Tools -----------------------------------------------------------------
    QAction* options = NewAction(QT_TR_NOOP("Options"));
    QAction* parameters = NewAction(QT_TR_NOOP("Parameter Manager"));
    m_pToolsMenu->addAction(parameters);
    connect(parameters, &QAction::triggered, this, &SarnTopGUIManager::m_Slot_ShowParameterEditor);
    QAction* doe = NewAction(QT_TR_NOOP("DOE"));
    m_pToolsMenu->addAction(doe);
    connect(doe, &QAction::triggered, this, &SarnTopGUIManager::m_Slot_ShowDOEPanel);
    m_pToolsMenu->addSeparator();

    // Quick and Global Collision Check share IconKind_Common, the same icon the Common boolean
    // uses.
    QAction* quick = NewAction(QT_TR_NOOP("Quick Collision Check"), nullptr,
                               QT_TR_NOOP("Run fast collision detection on all shapes without configuration dialog"));
    ApplyActionIcon(quick, IconKind_Common);
    m_pToolsMenu->addAction(quick);
    connect(quick, &QAction::triggered, this, &SarnTopGUIManager::m_Slot_On_QuickCollisionCheck);

    // The shared action's getter enables it only with two shapes or more in the document; the
    // menus are built before the first document, so the state is taken again whenever Tools
    // opens.
    QAction* global = OvraUIActionMgr::GetInstance()->GetAction_GlobalInterference();
    // The text is set from tr here, and the untranslated text is then passed to KeepSource with
    // this manager's context.
    global->setText(tr("Global Collision Check"));
    ovra_menu::KeepSource(global, QT_TR_NOOP("Global Collision Check"), "SarnTopGUIManager");
    ApplyActionIcon(global, IconKind_Common);
    m_pToolsMenu->addAction(global);
    // The getter is called only for its effect on the action's enabled state; its return value is
    // discarded.
    connect(m_pToolsMenu, &QMenu::aboutToShow, m_pToolsMenu,
            [] { OvraUIActionMgr::GetInstance()->GetAction_GlobalInterference(); });

    QAction* collisionConfig = NewAction(QT_TR_NOOP("Collision Configuration..."), nullptr,
                                         QT_TR_NOOP("Open collision detection configuration dialog"));
    m_pToolsMenu->addAction(collisionConfig);
    connect(collisionConfig, &QAction::triggered, this, &SarnTopGUIManager::m_Slot_ShowCollisionConfig);
    QAction* modelCheck = NewAction(QT_TR_NOOP("Model Check..."));
    m_pToolsMenu->addAction(modelCheck);
    connect(modelCheck, &QAction::triggered, this, &SarnTopGUIManager::m_Slot_RunModelCheck);
    m_pToolsMenu->addSeparator();
    // The Options action was created earlier but is added only here, after the second separator,
    // so it is the last entry in Tools.
    m_pToolsMenu->addAction(options);
    connect(options, &QAction::triggered, options, [this] { OnOptions(this); });

    // ---- Help ------------------------------------------------------------------------------
    m_pHelpMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("Help"));
    // About's handler takes no manager, while Help Document's handler receives this manager.
    QAction* about = NewAction(QT_TR_NOOP("About"));
    m_pHelpMenu->addAction(about);
    connect(about, &QAction::triggered, about, [] { OnAbout(); });
    QAction* helpDocument = NewAction(QT_TR_NOOP("Help Document"));
    m_pHelpMenu->addAction(helpDocument);
    connect(helpDocument, &QAction::triggered, helpDocument, [this] { OnOpenHelpDocument(this); });
}
