#pragma once
// How a scripting command's result is found and named: the entries of the shape labels taken
// before a command, the shape it most likely created afterwards, and the name a slot reports.

#include "ovra_gui_platform_export.h"

#include <QString>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <string>
#include <unordered_set>

// The entry texts (tag paths such as 0:1:1:3) of the shape labels before a command.
using ShapeLabelSnapshot = std::unordered_set<std::string>;

namespace ShapeLabelSnapshots {

// The entry text of a label; empty for a null label.
OVRA_GUI_PLATFORM_EXPORT std::string labelEntryString(const TDF_Label& label);
// Every shape label's entry now.
OVRA_GUI_PLATFORM_EXPORT ShapeLabelSnapshot collectShapeLabelEntries();
// True for "" and "Default_Name".
OVRA_GUI_PLATFORM_EXPORT bool isUnnamedShapeName(const std::string& name);
// The shape of the newest label (greatest tag) not in the snapshot.
OVRA_GUI_PLATFORM_EXPORT bool findNewShapeSinceSnapshot(const ShapeLabelSnapshot& snapshot, TopoDS_Shape& out);
// The new shape, else the last selected one, else the shape of the label with the greatest tag.
OVRA_GUI_PLATFORM_EXPORT bool findCreatedShape(const ShapeLabelSnapshot& snapshot, TopoDS_Shape& out);
// The created shape's own name unless unnamed; else the requested name; else the fallback.
OVRA_GUI_PLATFORM_EXPORT QString resolveCommandResultName(const ShapeLabelSnapshot& snapshot, const QString& requested,
                                                          const QString& fallback);
// The base name when no shape bears it, else the first of base_1, base_2, ... that none bears:
// the names the system makes up itself stay unique.
OVRA_GUI_PLATFORM_EXPORT QString uniqueGeneratedName(const QString& base);

} // namespace ShapeLabelSnapshots
