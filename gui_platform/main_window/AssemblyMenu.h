#pragma once
// The Assembly menu: its five submenus and the handlers of their entries. Every handler works
// on the process-wide constraint store, refreshes the one constraint window when it is open
// and reports the store's message in the message panel (information on success, warning on
// failure). A cancelled input dialog ends a handler without a message. GUI thread only.

#include "ovra_gui_platform_export.h"

#include <QPointer>

#include <memory>

class AssemblyMvpDialog;
class AssemblyMvpStore;
class OvraAssemblyTreeMgr;
class QMenu;
class QString;
class SarnTopGUIManager;

// The one constraint window, shared by every handler that refreshes or opens it: empty until
// the window is first opened and again once it is destroyed.
using ConstraintWindowRef = std::shared_ptr<QPointer<AssemblyMvpDialog>>;

// The submenus "Structure", "Add Constraints", "Edit Constraints", "Inspect && Solve" and
// "Constraint Files" with their entries, connected; the window holder they share.
OVRA_GUI_PLATFORM_EXPORT ConstraintWindowRef FillAssemblyMenu(SarnTopGUIManager* manager, QMenu* assemblyMenu);

// ---- the "Structure" entries: a slot of the assembly tree, or a warning without one ---------
using AssemblyTreeSlot = void (OvraAssemblyTreeMgr::*)();
OVRA_GUI_PLATFORM_EXPORT void OnAssemblyTreeAction(SarnTopGUIManager* manager, AssemblyTreeSlot slot);

// ---- the entries that run one store operation ------------------------------------------------
enum class AssemblyStoreAction
{
    FixSelected,
    FixEachSelected,
    CoincidentFirstTwo,
    ConcentricFirstTwo,
    ParallelFirstTwo,
    Solve,
    Undo,
    Redo,
    SaveProjectSidecar,
    Validate,
    Summary,
    Clear
};
OVRA_GUI_PLATFORM_EXPORT void OnAssemblyStoreAction(AssemblyStoreAction action, const ConstraintWindowRef& window);

OVRA_GUI_PLATFORM_EXPORT void OnAutoSolveToggled(bool checked);
OVRA_GUI_PLATFORM_EXPORT void OnConstraintWindowDestroyed(const ConstraintWindowRef& window);

// ---- the entries that ask for input, edit, store files or open the window ------------------
OVRA_GUI_PLATFORM_EXPORT void OnAddDistanceFirstTwo(SarnTopGUIManager* manager, const ConstraintWindowRef& window);
OVRA_GUI_PLATFORM_EXPORT void OnAddAngleFirstTwo(SarnTopGUIManager* manager, const ConstraintWindowRef& window);
OVRA_GUI_PLATFORM_EXPORT void OnRefreshAllFixAnchors(const ConstraintWindowRef& window);
OVRA_GUI_PLATFORM_EXPORT void OnEditConstraint(SarnTopGUIManager* manager, const ConstraintWindowRef& window);
OVRA_GUI_PLATFORM_EXPORT void OnDeleteConstraint(SarnTopGUIManager* manager, const ConstraintWindowRef& window);
OVRA_GUI_PLATFORM_EXPORT void OnEnableConstraint(SarnTopGUIManager* manager, const ConstraintWindowRef& window);
OVRA_GUI_PLATFORM_EXPORT void OnDisableConstraint(SarnTopGUIManager* manager, const ConstraintWindowRef& window);
OVRA_GUI_PLATFORM_EXPORT void OnSaveConstraintsAs(SarnTopGUIManager* manager);
OVRA_GUI_PLATFORM_EXPORT void OnQuickSaveConstraints();
OVRA_GUI_PLATFORM_EXPORT void OnQuickLoadConstraints(const ConstraintWindowRef& window);
// Creates the window when none is open (deleted on close), then refreshes, shows, raises and
// activates it.
OVRA_GUI_PLATFORM_EXPORT void OnShowConstraintWindow(SarnTopGUIManager* manager, const ConstraintWindowRef& window);
