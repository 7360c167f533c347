// The Assembly menu's submenus and entries, each connected to its handler.

#include "AssemblyMenu.h"

#include "AssemblyMvpStore.h"
#include "MainWindowMenuHandlers.h"
#include "OvraAssemblyTreeMgr.h"
#include "SarnTopGUIManager.h"

#include <QAction>
#include <QMenu>

#include <functional>

namespace {

// Adds an action with the translated text and records the English source with its class context
// through KeepSource. The action is the connection's context, so the handler is dropped when the
// action is destroyed.
QAction* Entry(QMenu* menu, const char* text, std::function<void()> handler)
{
    QAction* action = menu->addAction(SarnTopGUIManager::tr(text));
    ovra_menu::KeepSource(action, text, "SarnTopGUIManager");
    QObject::connect(action, &QAction::triggered, action, [handler = std::move(handler)] { handler(); });
    return action;
}

} // namespace

ConstraintWindowRef FillAssemblyMenu(SarnTopGUIManager* manager, QMenu* assemblyMenu)
{
    // The holder is created even when there is no menu, so the caller always gets one. Its
    // QPointer is empty until the window is first opened.
    auto window = std::make_shared<QPointer<AssemblyMvpDialog>>();
    if (!assemblyMenu)
        return window;
    using Store = AssemblyStoreAction;
    // Two factories: each call returns a handler bound to one store action or one tree slot. The
    // store handlers capture the window holder so that the open window is refreshed.
    auto store = [window](Store action) { return [window, action] { OnAssemblyStoreAction(action, window); }; };
    auto tree = [manager](AssemblyTreeSlot slot) { return [manager, slot] { OnAssemblyTreeAction(manager, slot); }; };

    // QT_TR_NOOP only marks the English text for extraction; the English text itself is what gets
    // passed on. The submenus appear in this order, whatever order their entries are added in
    // below.
    QMenu* structure = ovra_menu::AddSubMenu(assemblyMenu, QT_TR_NOOP("Structure"));
    QMenu* add = ovra_menu::AddSubMenu(assemblyMenu, QT_TR_NOOP("Add Constraints"));
    QMenu* edit = ovra_menu::AddSubMenu(assemblyMenu, QT_TR_NOOP("Edit Constraints"));
    // In a menu title, "&&" shows as one ampersand instead of marking a shortcut letter.
    QMenu* inspect = ovra_menu::AddSubMenu(assemblyMenu, QT_TR_NOOP("Inspect && Solve"));
    QMenu* files = ovra_menu::AddSubMenu(assemblyMenu, QT_TR_NOOP("Constraint Files"));

    Entry(structure, QT_TR_NOOP("Create Assembly From Selection..."),
          tree(&OvraAssemblyTreeMgr::m_Slot_CreateAssemblyFromSelection));
    Entry(structure, QT_TR_NOOP("Create Empty Assembly..."), tree(&OvraAssemblyTreeMgr::m_Slot_CreateEmptyAssembly));
    Entry(structure, QT_TR_NOOP("Move Selected To Subassembly..."),
          tree(&OvraAssemblyTreeMgr::m_Slot_MoveToSubassembly));

    Entry(add, QT_TR_NOOP("Fix Selected"), store(Store::FixSelected));
    Entry(add, QT_TR_NOOP("Fix Each Selected"), store(Store::FixEachSelected));
    Entry(add, QT_TR_NOOP("Coincident First Two"), store(Store::CoincidentFirstTwo));
    Entry(add, QT_TR_NOOP("Concentric First Two"), store(Store::ConcentricFirstTwo));
    Entry(add, QT_TR_NOOP("Distance First Two..."), [manager, window] { OnAddDistanceFirstTwo(manager, window); });
    Entry(add, QT_TR_NOOP("Angle First Two..."), [manager, window] { OnAddAngleFirstTwo(manager, window); });
    Entry(add, QT_TR_NOOP("Parallel First Two"), store(Store::ParallelFirstTwo));

    Entry(inspect, QT_TR_NOOP("Solve MVP Constraints"), store(Store::Solve));
    // This is built by hand instead of through Entry because it is checkable and reacts to
    // toggled(bool) with the new state.
    QAction* autoSolve = inspect->addAction(SarnTopGUIManager::tr(QT_TR_NOOP("Auto Solve After Transform")));
    ovra_menu::KeepSource(autoSolve, QT_TR_NOOP("Auto Solve After Transform"), "SarnTopGUIManager");
    autoSolve->setCheckable(true);
    // The initial check state is taken from the store, so the menu matches the store when it is
    // built.
    autoSolve->setChecked(GetAssemblyMvpStore().IsAutoSolveEnabled());
    QObject::connect(autoSolve, &QAction::toggled, autoSolve, [](bool checked) { OnAutoSolveToggled(checked); });
    // A null holder is passed here; OnAssemblyStoreAction turns refreshing off for Validate and
    // Summary anyway.
    Entry(inspect, QT_TR_NOOP("Validate Constraints"), [] { OnAssemblyStoreAction(Store::Validate, nullptr); });
    Entry(inspect, QT_TR_NOOP("Show Constraint Summary"), [] { OnAssemblyStoreAction(Store::Summary, nullptr); });
    Entry(inspect, QT_TR_NOOP("Constraint Window"), [manager, window] { OnShowConstraintWindow(manager, window); });

    Entry(edit, QT_TR_NOOP("Undo Constraint Change"), store(Store::Undo));
    Entry(edit, QT_TR_NOOP("Redo Constraint Change"), store(Store::Redo));
    Entry(edit, QT_TR_NOOP("Refresh All Fix Anchors"), [window] { OnRefreshAllFixAnchors(window); });
    edit->addSeparator();
    Entry(edit, QT_TR_NOOP("Edit Constraint..."), [manager, window] { OnEditConstraint(manager, window); });
    Entry(edit, QT_TR_NOOP("Delete Constraint..."), [manager, window] { OnDeleteConstraint(manager, window); });
    Entry(edit, QT_TR_NOOP("Enable Constraint..."), [manager, window] { OnEnableConstraint(manager, window); });
    Entry(edit, QT_TR_NOOP("Disable Constraint..."), [manager, window] { OnDisableConstraint(manager, window); });
    edit->addSeparator();
    // Clear goes through the store factory, so the open window is refreshed after the constraints
    // are cleared.
    Entry(edit, QT_TR_NOOP("Clear MVP Constraints"), store(Store::Clear));

    Entry(files, QT_TR_NOOP("Save Constraints..."), [manager] { OnSaveConstraintsAs(manager); });
    Entry(files, QT_TR_NOOP("Quick Save Constraints"), [] { OnQuickSaveConstraints(); });
    Entry(files, QT_TR_NOOP("Quick Load Constraints"), [window] { OnQuickLoadConstraints(window); });
    files->addSeparator();
    // The sidecar save passes no window, and its store case turns refreshing off.
    Entry(files, QT_TR_NOOP("Save Project Sidecar"), [] { OnAssemblyStoreAction(Store::SaveProjectSidecar, nullptr); });
    return window;
}
