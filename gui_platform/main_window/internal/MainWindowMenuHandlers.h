#pragma once
// The small handlers behind the menu and toolbar entries that are not manager slots, and the
// helpers that build the entries. Each handler runs on the GUI thread when its entry fires;
// a handler that needs the window or a viewer reaches it through the manager it is given.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <QStringList>
#include <qnamespace.h>

class PythonScriptDialog;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QObject;
class QToolBar;
class SarnTopGUIManager;

// The dynamic properties that keep an entry's English source texts, so that a later change of
// language can set them again; "ovraSourceContext" names the translation context.
inline constexpr const char* kSourceTextProperty = "ovraSourceText";
inline constexpr const char* kSourceToolTipProperty = "ovraSourceToolTip";
inline constexpr const char* kSourceContextProperty = "ovraSourceContext";

namespace ovra_menu {

// A new action with the English text (and tool tip, when given) translated in the manager's
// context; the source texts are kept on it.
OVRA_GUI_PLATFORM_EXPORT QAction* NewAction(const char* text, QObject* parent = nullptr, const char* toolTip = nullptr);
// Keeps the English source text of an action made elsewhere (a shared action) and the
// translation context it belongs to.
OVRA_GUI_PLATFORM_EXPORT void KeepSource(QAction* action, const char* text, const char* context);
// A menu of the menu bar, or a submenu, titled through the manager's context.
OVRA_GUI_PLATFORM_EXPORT QMenu* AddMenu(QMenuBar* bar, const char* title);
OVRA_GUI_PLATFORM_EXPORT QMenu* AddSubMenu(QMenu* menu, const char* title);
// A toolbar of the window, in the area, with an untranslated title and tool tip (the
// retranslation sets them later); the object name is the key of the saved layout.
OVRA_GUI_PLATFORM_EXPORT QToolBar* AddToolBar(QMainWindow* window, const char* objectName, const char* title,
                                              const char* toolTip, Qt::ToolBarArea area);

// The replay scopes offered by the STEP replay export: the English texts shown, in order, and
// the scope code of the shown text at the same position (empty past the end).
OVRA_GUI_PLATFORM_EXPORT QStringList ReplayScopeSourceTexts();
OVRA_GUI_PLATFORM_EXPORT QString ReplayScopeCode(int index);

} // namespace ovra_menu

// ---- handlers -------------------------------------------------------------------------------
// The viewer's selection tool (0 single picking, 1 box) and the view directions; nothing
// without a geometry viewer.
OVRA_GUI_PLATFORM_EXPORT void OnSelectSingleTool(SarnTopGUIManager* manager);
OVRA_GUI_PLATFORM_EXPORT void OnSelectBoxTool(SarnTopGUIManager* manager);
enum class ViewDirection { XY, XZ, YX, ZX, ZY, ISO };
OVRA_GUI_PLATFORM_EXPORT void OnSetViewDirection(SarnTopGUIManager* manager, ViewDirection direction);

// The exchange toolbar: an import asking for its file, an export of every shape, an export
// of the selection.
OVRA_GUI_PLATFORM_EXPORT void OnExchangeImport();
OVRA_GUI_PLATFORM_EXPORT void OnExchangeExport();
OVRA_GUI_PLATFORM_EXPORT void OnExchangeExportSelection();

// The script editor made when needed, shown, raised and activated; null when it cannot be made.
OVRA_GUI_PLATFORM_EXPORT PythonScriptDialog* ShowScriptEditor(SarnTopGUIManager* manager);

// Asks the main window, after the menu has closed, to put its docks and toolbars back.
OVRA_GUI_PLATFORM_EXPORT void OnResetUiLayout(SarnTopGUIManager* manager);

// A new find window each time, not modal.
OVRA_GUI_PLATFORM_EXPORT void OnFindObjects(SarnTopGUIManager* manager);
// The options dialog, modal; a change of the render settings renders the viewer again.
OVRA_GUI_PLATFORM_EXPORT void OnOptions(SarnTopGUIManager* manager);
OVRA_GUI_PLATFORM_EXPORT void OnOptionsRenderSettingsChanged(SarnTopGUIManager* manager);
OVRA_GUI_PLATFORM_EXPORT void OnAbout();

// Recent projects: the submenu refilled before it shows, an entry opened without a dialog,
// the list cleared in the product settings.
OVRA_GUI_PLATFORM_EXPORT void RebuildRecentFilesMenu(QMenu* menu, SarnTopGUIManager* manager);
OVRA_GUI_PLATFORM_EXPORT void OnOpenRecentProject(const QString& path);
OVRA_GUI_PLATFORM_EXPORT void OnClearRecentFiles();
