// The Examples menu's actions, the example runner and the help document.

#include "ExampleMenu.h"

#include "MainWindowMenuHandlers.h"
#include "PythonScriptDialog.h"
#include "SarnTopGUIManager.h"
#include "ScriptRoots.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

namespace {

// The catalogue's texts arrive already translated, and a shown text is a label with a tier
// suffix: what is kept for a change of language is the text as shown.
void KeepShownText(QAction* action)
{
    ovra_menu::KeepSource(action, action->text().toUtf8().constData(), "SarnTopGUIManager");
}

QWidget* ExampleParent(SarnTopGUIManager* manager)
{
    return manager ? manager->GetMainWin() : nullptr;
}

} // namespace

QAction* AddExampleAction(SarnTopGUIManager* manager, QMenu* menu, const ExampleMenuEntry& entry)
{
    // The shown text is the catalogue's translated label plus the tier suffix.
    QAction* action = menu->addAction(entry.label + ExampleTierSuffix(entry.menuTier));
    // The same tip is used for the status bar, the tooltip and What's This.
    const QString tip = ExampleEntryTooltip(entry);
    action->setStatusTip(tip);
    action->setToolTip(tip);
    action->setWhatsThis(tip);
    KeepShownText(action);
    // The entry is captured by value, so the handler keeps its own copy after the model is gone.
    QObject::connect(action, &QAction::triggered, action, [entry, manager] { OnRunExampleScript(entry, manager); });
    return action;
}

void FillExamplesMenu(SarnTopGUIManager* manager, QMenu* menu, const ExampleMenuModel& model)
{
    if (!menu)
        return;
    // There is one submenu per tier, in model.tiers order, created only when its first implemented
    // entry arrives. A tier with no implemented entry gets no submenu.
    if (model.useTiers) {
        for (const ExampleMenuTier& tier : model.tiers) {
            QMenu* submenu = nullptr;
            for (const ExampleMenuEntry& entry : model.entries) {
                if (!entry.implemented || entry.menuTier != tier.id)
                    continue;
                if (!submenu) {
                    submenu = menu->addMenu(tier.label);
                    KeepShownText(submenu->menuAction());
                }
                AddExampleAction(manager, submenu, entry);
            }
        }
    }
    // The flat list is added only while the menu is still empty: when useTiers is false, or when
    // no implemented entry matched a tier. A menu that already held actions gets no flat list.
    if (!menu->actions().isEmpty())
        return;
    for (const ExampleMenuEntry& entry : model.entries) {
        if (entry.implemented)
            AddExampleAction(manager, menu, entry);
    }
}

void OnRunExampleScript(const ExampleMenuEntry& entry, SarnTopGUIManager* manager)
{
    // A name from the registry that would climb out of the examples folder finds nothing.
    const QString path = isSafeScriptName(entry.scriptName)
                             ? ResolveDocumentPath(QStringLiteral("examples/") + entry.scriptName)
                             : QString();
    // An unsafe name and an unresolved path both end here with a warning.
    if (path.isEmpty()) {
        QMessageBox::warning(ExampleParent(manager), SarnTopGUIManager::tr("Examples"),
                             SarnTopGUIManager::tr("Example script not found: %1").arg(entry.scriptName),
                             QMessageBox::Ok);
        return;
    }
    // The warning above can show without a manager. Running a script needs the manager's dialog.
    if (!manager)
        return;
    PythonScriptDialog* dialog = manager->EnsurePythonScriptDialog();
    if (!dialog)
        return;
    // The dialog is shown and brought forward before the script starts.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->runScriptFile(path);
}

void OnOpenHelpDocument(SarnTopGUIManager* manager)
{
    // A fixed path in the help folder under the application's folder.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/help_document_zh.md"));
    const QString title = SarnTopGUIManager::tr("Help Document");
    if (!QFileInfo::exists(path)) {
        QMessageBox::warning(ExampleParent(manager), title, SarnTopGUIManager::tr("Help document not found: %1").arg(path),
                             QMessageBox::Ok);
        return;
    }
    // The file opens with the system's default handler. If openUrl returns false, a warning is
    // shown.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        QMessageBox::warning(ExampleParent(manager), title,
                             SarnTopGUIManager::tr("Failed to open help document: %1").arg(path), QMessageBox::Ok);
}
