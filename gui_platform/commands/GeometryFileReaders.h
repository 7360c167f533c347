#pragma once
// The import command's readers of IGES and STL files, read in place on the calling thread.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace ovra_import {

// The transferred roots of an IGES file, one shape each, in the file's order; empty when the
// file cannot be read or holds nothing transferable. Kernel failures are caught.
OVRA_GUI_PLATFORM_EXPORT std::vector<TopoDS_Shape> ReadIgesShapes(const QString& path);

// The triangles of an STL file (ASCII or binary) as one shell of planar faces that share their
// edges and vertices, closed where the mesh is closed; triangles without area are left out.
// Null when the file cannot be read or holds no triangle with an area. Linear in the size.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape ReadStlShape(const QString& path);

} // namespace ovra_import
