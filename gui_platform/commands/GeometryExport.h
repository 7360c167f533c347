#pragma once
// The writers of the export command: the whole document or a list of shapes as STEP, a list
// of shapes as IGES, STL, BREP or a legacy VTK polygon file. Paths are UTF-8 on the way to
// the libraries. No dialog and no message here: the command reports.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <Standard_Handle.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

namespace ovra_export {

// The whole document through the XCAF STEP writer, as is, with assemblies, manifold solids and
// the precision of the shapes; the exchange parameters it sets are put back afterwards. Holds
// the process-wide STEP lock. True when the file was written.
OVRA_GUI_PLATFORM_EXPORT bool WriteStepDocument(const Handle(TDocStd_Document)& doc, const QString& path);

enum class StepShapesResult
{
    Written,
    TransferFailed,
    WriteFailed
};

// The shapes, in order, as free shapes of a fresh document of their own (a name at the same
// index, when not empty, becomes the shape's name), written as is. `writeStatus` receives the
// writer's status number. Holds the process-wide STEP lock.
OVRA_GUI_PLATFORM_EXPORT StepShapesResult WriteStepShapes(const std::vector<TopoDS_Shape>& shapes, const QString& path,
                                                          const std::vector<std::string>& names, int* writeStatus = nullptr);

// Faces in millimetres, one entity per shape, in order.
OVRA_GUI_PLATFORM_EXPORT bool WriteIges(const std::vector<TopoDS_Shape>& shapes, const QString& path);

// One compound of the shapes; a shape with a face that carries no triangulation is meshed
// first (0.1 absolute, 0.5 rad).
OVRA_GUI_PLATFORM_EXPORT bool WriteStl(const std::vector<TopoDS_Shape>& shapes, const QString& path);

// One compound of the shapes with their triangles, format version 3.
OVRA_GUI_PLATFORM_EXPORT bool WriteBrep(const std::vector<TopoDS_Shape>& shapes, const QString& path);

// Every shape meshed (0.1 absolute, 0.5 rad) and its faces' triangles written as polygons of
// one legacy VTK file, reversed faces with their triangles turned so the normals point out.
OVRA_GUI_PLATFORM_EXPORT bool WriteVtk(const std::vector<TopoDS_Shape>& shapes, const QString& path);

} // namespace ovra_export
