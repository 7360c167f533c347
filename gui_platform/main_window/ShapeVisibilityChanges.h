#pragma once
// The visibility changes of the main window's show and hide actions, as lists that one
// BatchShapeVisibilityCommand applies as a single undo step. Each shape appears once, by the
// entry of its label; shapes without a label in the document are left out.

#include "ovra_gui_platform_export.h"

#include "AttributeCommands.h"

#include <vector>

// Every selected shape, once, to the given visibility.
OVRA_GUI_PLATFORM_EXPORT std::vector<ShapeVisibilityChange> BuildSelectionVisibilityChanges(bool visible);
// Every shape of the document visible.
OVRA_GUI_PLATFORM_EXPORT std::vector<ShapeVisibilityChange> BuildShowAllVisibilityChanges();
// The selected shapes visible and every other shape hidden.
OVRA_GUI_PLATFORM_EXPORT std::vector<ShapeVisibilityChange> BuildShowOnlySelectionVisibilityChanges();
