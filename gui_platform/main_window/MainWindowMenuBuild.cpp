// Building blocks of the menus and toolbars: actions, menus and toolbars that keep their
// English source texts for a later change of language.

#include "MainWindowMenuHandlers.h"

#include "SarnTopGUIManager.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace ovra_menu {

namespace {

// The context stored with every kept source text. It is the same name the QT_TRANSLATE_NOOP
// markers use, so a later retranslation looks each text up where it was marked.
constexpr const char* kManagerContext = "SarnTopGUIManager";

// shown is the translatable text the user sees; code is the value that text stands for.
struct ReplayScope
{
    const char* shown;
    const char* code;
};

// The two accessors below share one index: the text at position i maps to the code at position i,
// so index 2 is "Shell" and gives "shell".
constexpr ReplayScope kReplayScopes[] = {
    {QT_TRANSLATE_NOOP("SarnTopGUIManager", "Automatic"), "auto"},
    {QT_TRANSLATE_NOOP("SarnTopGUIManager", "Solid"), "solid"},
    {QT_TRANSLATE_NOOP("SarnTopGUIManager", "Shell"), "shell"},
    {QT_TRANSLATE_NOOP("SarnTopGUIManager", "Face"), "face"},
    {QT_TRANSLATE_NOOP("SarnTopGUIManager", "Manifest"), "manifest"},
};

} // namespace

// Both the text and the optional tool tip are stored untranslated next to their translations, so a
// later change of language can translate them again; a null toolTip leaves both unset.
QAction* NewAction(const char* text, QObject* parent, const char* toolTip)
{
    auto* action = new QAction(SarnTopGUIManager::tr(text), parent);
    KeepSource(action, text, kManagerContext);
    if (toolTip) {
        action->setToolTip(SarnTopGUIManager::tr(toolTip));
        action->setProperty(kSourceToolTipProperty, QString::fromUtf8(toolTip));
    }
    return action;
}

void KeepSource(QAction* action, const char* text, const char* context)
{
    if (!action)
        return;
    // Stored as properties on the action itself, so the texts live as long as the action does.
    action->setProperty(kSourceTextProperty, QString::fromUtf8(text));
    action->setProperty(kSourceContextProperty, QString::fromUtf8(context));
}

QMenu* AddMenu(QMenuBar* bar, const char* title)
{
    // bar must not be null; the menu's own action carries the kept title.
    QMenu* menu = bar->addMenu(SarnTopGUIManager::tr(title));
    KeepSource(menu->menuAction(), title, kManagerContext);
    return menu;
}

QMenu* AddSubMenu(QMenu* parentMenu, const char* title)
{
    QMenu* menu = parentMenu->addMenu(SarnTopGUIManager::tr(title));
    KeepSource(menu->menuAction(), title, kManagerContext);
    return menu;
}

QToolBar* AddToolBar(QMainWindow* window, const char* objectName, const char* title, const char* toolTip,
                     Qt::ToolBarArea area)
{
    // The title and tip are shown untranslated here, and no context property is stored; only the
    // source texts are kept.
    auto* bar = new QToolBar(QString::fromUtf8(title), window);
    // QMainWindow's saveState and restoreState identify toolbars by object name, so each toolbar
    // needs a distinct one.
    bar->setObjectName(QString::fromUtf8(objectName));
    bar->setProperty(kSourceTextProperty, QString::fromUtf8(title));
    if (toolTip) {
        bar->setToolTip(QString::fromUtf8(toolTip));
        bar->setProperty(kSourceToolTipProperty, QString::fromUtf8(toolTip));
    }
    window->addToolBar(area, bar);
    return bar;
}

// The texts are returned untranslated, in index order, for the caller to translate.
QStringList ReplayScopeSourceTexts()
{
    QStringList texts;
    for (const ReplayScope& scope : kReplayScopes)
        texts << QString::fromUtf8(scope.shown);
    return texts;
}

QString ReplayScopeCode(int index)
{
    // Any index outside 0 to 4, such as -1 or 5, gives an empty code.
    if (index < 0 || index >= static_cast<int>(std::size(kReplayScopes)))
        return QString();
    return QString::fromUtf8(kReplayScopes[index].code);
}

} // namespace ovra_menu
