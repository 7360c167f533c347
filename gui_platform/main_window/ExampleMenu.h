#pragma once
// The Examples and Help entries of the menu bar: the example actions made from the catalogue,
// what an example action runs, and the help document. GUI thread only; message boxes have the
// manager's main window as parent.

#include "ovra_gui_platform_export.h"

#include "ExampleMenuModel.h"

class QAction;
class QMenu;
class SarnTopGUIManager;

// One action in the menu: the label with its tier suffix, the tier's tip as status tip, tool
// tip and what's-this text, running the example when triggered.
OVRA_GUI_PLATFORM_EXPORT QAction* AddExampleAction(SarnTopGUIManager* manager, QMenu* menu,
                                                   const ExampleMenuEntry& entry);
// The implemented examples, in a submenu per tier that has any (tiers in catalogue order);
// when that made nothing (no tiers asked for, or none matched), all of them directly in the
// menu in catalogue order.
OVRA_GUI_PLATFORM_EXPORT void FillExamplesMenu(SarnTopGUIManager* manager, QMenu* menu, const ExampleMenuModel& model);

// Finds "examples/<script name>" and runs it in the script editor, which is shown; a warning
// box naming the script when it is not found (or its name would leave the folder).
OVRA_GUI_PLATFORM_EXPORT void OnRunExampleScript(const ExampleMenuEntry& entry, SarnTopGUIManager* manager);

// "help/help_document_zh.md" in the program's folder, opened with the desktop's application;
// a warning box when it is missing or cannot be opened.
OVRA_GUI_PLATFORM_EXPORT void OnOpenHelpDocument(SarnTopGUIManager* manager);
