// Switching the interface language and setting again every text the window keeps on screen:
// menu titles, the entries of menus and toolbars, dock titles, toolbar titles and tool tips.

#include "SarnTopGUIManager.h"
#include "EditSlotSupport.h"

#include "DrawerOutput.h"
#include "LanguageManager.h"
#include "MainWindowMenuHandlers.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

namespace {

using edit_slots::Trace;

// The English text kept on the object under the property, translated in the context kept with
// it (the manager's when none was kept); a null string when the object keeps no such text.
QString TranslatedSource(const QObject* object, const char* property)
{
    const QVariant source = object->property(property);
    if (!source.isValid())
        return QString();
    QByteArray context = object->property(kSourceContextProperty).toString().toUtf8();
    if (context.isEmpty())
        context = QByteArrayLiteral("SarnTopGUIManager");
    return QCoreApplication::translate(context.constData(), source.toString().toUtf8().constData());
}

// Sets the entry's text, tool tip and status tip again from the English texts kept when it
// was made; texts it does not keep stay as they are.
void RetranslateAction(QAction* action)
{
    const QString text = TranslatedSource(action, kSourceTextProperty);
    if (!text.isNull())
        action->setText(text);
    const QString toolTip = TranslatedSource(action, kSourceToolTipProperty);
    if (!toolTip.isNull())
        action->setToolTip(toolTip);
    const QString statusTip = TranslatedSource(action, "ovraSourceStatusTip");
    if (!statusTip.isNull())
        action->setStatusTip(statusTip);
}

// Every entry of the container and, through submenus, of the menus below it; each once.
void RetranslateEntries(const QWidget* container, QSet<QAction*>& done)
{
    for (QAction* action : container->actions()) {
        if (action->isSeparator() || done.contains(action))
            continue;
        done.insert(action);
        RetranslateAction(action);
        if (QMenu* submenu = action->menu())
            RetranslateEntries(submenu, done);
    }
}

void SetTitle(QMenu* menu, const QString& title)
{
    if (menu)
        menu->setTitle(title);
}

void SetTitle(QDockWidget* dock, const QString& title)
{
    if (dock)
        dock->setWindowTitle(title);
}

void SetTitle(QToolBar* bar, const QString& title, const QString& toolTip = QString())
{
    if (!bar)
        return;
    bar->setWindowTitle(title);
    if (!toolTip.isNull())
        bar->setToolTip(toolTip);
}

} // namespace

void SarnTopGUIManager::m_Slot_SetLanguageEnglish()
{
    Trace("m_Slot_SetLanguageEnglish");
    // Nothing is stored or announced when English is already the language.
    LanguageManager::Instance().SetLanguage(LanguageManager::English, true);
    if (m_pEnglishAction)
        m_pEnglishAction->setChecked(true);
}

void SarnTopGUIManager::m_Slot_SetLanguageChinese()
{
    Trace("m_Slot_SetLanguageChinese");
    LanguageManager::Instance().SetLanguage(LanguageManager::Chinese, true);
    if (m_pChineseAction)
        m_pChineseAction->setChecked(true);
}

void SarnTopGUIManager::m_Slot_RetranslateMenuTitles()
{
    Trace("m_Slot_RetranslateMenuTitles");

    SetTitle(m_pFileMenu, tr("File"));
    SetTitle(m_pGeometryMenu, tr("Geometry"));
    SetTitle(m_pViewMenu, tr("View"));
    SetTitle(m_pEditMenu, tr("Edit"));
    SetTitle(m_pMeasureMenu, tr("Measure"));
    SetTitle(m_pMeshMenu, tr("Mesh"));
    SetTitle(m_pSimulationMenu, tr("Simulation"));
    SetTitle(m_pSolutionMenu, tr("Solution Method"));
    SetTitle(m_pToolsMenu, tr("Tools"));
    SetTitle(m_pLanguageMenu, tr("Language"));
    SetTitle(m_pHelpMenu, tr("Help"));
    if (m_pEnglishAction)
        m_pEnglishAction->setText(tr("English"));
    if (m_pChineseAction)
        m_pChineseAction->setText(tr("Chinese"));

    SetTitle(m_pProjectTreeDock.data(), tr("Project Tree"));
    SetTitle(m_pFeatureHistoryDock.data(), tr("Feature History"));
    SetTitle(m_pPropertyDock.data(), tr("Property Window"));
    SetTitle(m_pMessageDock.data(), tr("Message:"));
    SetTitle(m_pPythonScriptDock.data(), tr("Python Script"));
    SetTitle(m_pAiChatDock.data(), tr("AI Chat"));

    SetTitle(m_pGeometryDebugToolBar, tr("Geometry"));
    SetTitle(m_pFileToolBar, tr("File"));
    const QString exchange = tr("Geometry Exchange: import and export geometry file");
    SetTitle(m_pExchangeToolBar, exchange, exchange);
    SetTitle(m_pSelectionToolBar, tr("Selection"), tr("Selection tools"));
    SetTitle(m_pCreation2DToolBar, tr("2D Geometry"), tr("2D sketch tools"));
    SetTitle(m_pCreation3DToolBar, tr("3D Geometry"), tr("3D solid tools"));
    SetTitle(m_pViewToolBar, tr("View"), tr("Set View Direction"));
    SetTitle(m_pUndoRedoToolBar, tr("Undo/Redo"), tr("Undo/Redo"));
    SetTitle(m_pEditToolBar, tr("Edit"));
    SetTitle(m_pMeshToolBar, tr("Mesh"));
    SetTitle(m_pMeasureToolBar, tr("Measure Tools"),
             tr("Measure Tools: Select one or more objects and click the desired tool to measure its properties."));

    // The entries, and the menus the table above does not name (debug, Examples, Assembly and
    // the submenus), from the English texts they kept when they were made: one switch changes
    // the whole menu bar.
    QSet<QAction*> done;
    if (m_pMenuBar)
        RetranslateEntries(m_pMenuBar, done);
    for (QToolBar* bar : {m_pGeometryDebugToolBar, m_pFileToolBar, m_pExchangeToolBar, m_pSelectionToolBar,
                          m_pCreation2DToolBar, m_pCreation3DToolBar, m_pViewToolBar, m_pUndoRedoToolBar,
                          m_pEditToolBar, m_pMeshToolBar, m_pMeasureToolBar}) {
        if (bar)
            RetranslateEntries(bar, done);
    }
}
