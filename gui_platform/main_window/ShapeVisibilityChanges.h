#pragma once
// The visibility changes of the main window's show and hide actions, as lists that one
// BatchShapeVisibilityCommand applies as a single undo step. Each shape appears once, by the
// entry of its label, at the place of its first mention: a later mention only changes the
// wanted visibility. Shapes without a label in the document are left out.

#include "ovra_gui_platform_export.h"

#include "AttributeCommands.h"

#include <vector>

// Every selected shape, once, to the given visibility.
OVRA_GUI_PLATFORM_EXPORT std::vector<ShapeVisibilityChange> BuildSelectionVisibilityChanges(bool visible);
// Every top-level shape visible, those visible already included.
OVRA_GUI_PLATFORM_EXPORT std::vector<ShapeVisibilityChange> BuildShowAllVisibilityChanges();
// Every top-level shape hidden, in document order, then every selected shape shown: a selected
// top-level shape keeps its place, a selected sub-shape comes after the top-level ones.
OVRA_GUI_PLATFORM_EXPORT std::vector<ShapeVisibilityChange> BuildShowOnlySelectionVisibilityChanges();
// Runs a non-empty list as one command of the process-wide command manager (one undo step
// when it changed anything); an empty list does nothing.
OVRA_GUI_PLATFORM_EXPORT void ApplyVisibilityChanges(std::vector<ShapeVisibilityChange> changes);
