#pragma once
// The icons of the main window's menu and toolbar entries: the numbered kinds, the SVG file
// of each kind in the program's resources, and the icons painted at run time for the kinds
// without a file.

#include "ovra_gui_platform_export.h"

#include <QIcon>
#include <QString>

class QAction;

// Numbered 0 to 56; the numbers are what callers pass.
enum IconKind : int
{
    IconKind_FileOpen = 0,
    IconKind_FileNew = 1,
    IconKind_FileSave = 2,
    IconKind_FileSaveAs = 3,
    IconKind_FileImport = 4,
    IconKind_FileExport = 5,
    IconKind_ReplayScript = 6,
    IconKind_FileExportSelection = 7,
    IconKind_SingleSelect = 8,
    IconKind_BoxSelect = 9,
    IconKind_CreateBoxCommand = 10,
    IconKind_Box = 11,
    IconKind_Cylinder = 12,
    IconKind_CreateSphereCommand = 13,
    IconKind_Line = 14,
    IconKind_Circle = 15,
    IconKind_Arc = 16,
    IconKind_Rectangle = 17,
    IconKind_Ellipse = 18,
    IconKind_Bezier = 19,
    IconKind_BSpline = 20,
    IconKind_Polygon = 21,
    IconKind_Polyhedron = 22,
    IconKind_Cone = 23,
    IconKind_Torus = 24,
    IconKind_Sphere = 25,
    IconKind_Copy = 26,
    IconKind_Delete = 27,
    IconKind_Move = 28,
    IconKind_Mirror = 29,
    IconKind_Extrude = 30,
    IconKind_Revolve = 31,
    IconKind_Offset = 32,
    IconKind_Fillet = 33,
    IconKind_Chamfer = 34,
    IconKind_Array = 35,
    IconKind_CircularArray = 36,
    IconKind_Unite = 37,
    IconKind_Common = 38,
    IconKind_Subtract = 39,
    IconKind_Chop = 40,
    IconKind_Undo = 41,
    IconKind_Redo = 42,
    IconKind_ResetLayout = 43,
    IconKind_ViewXY = 44,
    IconKind_ViewXZ = 45,
    IconKind_ViewYX = 46,
    IconKind_ViewZX = 47,
    IconKind_ViewZY = 48,
    IconKind_ViewISO = 49,
    IconKind_Scale = 50,
    IconKind_Slice = 51,
    IconKind_Sweep = 52,
    IconKind_Loft = 53,
    IconKind_Shell = 54,
    IconKind_Split = 55,
    IconKind_Draft = 56,
};

// ":/OvraAppMain/icons/<file>" of the kind, or empty for the painted kinds and any kind above
// the last.
OVRA_GUI_PLATFORM_EXPORT QString IconResourcePath(IconKind kind);

// The icon painted for a kind without a file (a tile with a small drawing).
OVRA_GUI_PLATFORM_EXPORT QIcon CreateToolbarIcon(IconKind kind);

// Gives the action the kind's icon: the resource file when there is one, else the painted one.
// A null action is ignored.
OVRA_GUI_PLATFORM_EXPORT void ApplyActionIcon(QAction* action, IconKind kind);
