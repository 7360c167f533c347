#pragma once
// Names shared across the GUI platform library.

#include <string>

// The key under which the CAD viewer is registered in the main window manager's viewer map.
static const std::string kGeometryViewerKey = "geometryViewer";
