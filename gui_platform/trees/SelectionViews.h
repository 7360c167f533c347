#pragma once
// After every change of the selection store: highlight it in the viewer, mirror it into the
// geometry and assembly trees (signals blocked, so nothing feeds back), show a single selected
// solid in the property grid and write the count (or the assembly summary) to the status bar.

#include "ovra_gui_platform_export.h"

OVRA_GUI_PLATFORM_EXPORT void RefreshSelectionViews();
