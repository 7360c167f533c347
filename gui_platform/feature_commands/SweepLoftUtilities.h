#pragma once
// The shape helpers the sweep, two-rail sweep, loft and advanced loft commands share: a
// section wire or sweep profile out of whatever was picked, the classifications of their
// checks, the topology and validity summary of a result, and the store of a rebuilt shape at
// its feature's result label. They keep no state and show no messages; only
// StoreRebuiltShape touches the document.

#include "ovra_gui_platform_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

// Occurrence counts: an edge shared by two faces is met once through each.
struct ShapeStats
{
    bool valid = false;
    std::int32_t solidCount = 0;
    std::int32_t shellCount = 0;
    std::int32_t faceCount = 0;
    std::int32_t edgeCount = 0;
};

// A wire made from the shape (a wire as it is, an edge's wire, a face's outer wire, else all
// edges chained, else the first wire found); null when none can be had. Kernel failures pass.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape ExtractSectionWire(const TopoDS_Shape& shape);
// A face as it is; otherwise the face bounded by the section wire, or that wire when it
// bounds none; null without a wire.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape MakeSweepProfile(const TopoDS_Shape& shape);
// Whether the shape is or holds a solid or a shell.
OVRA_GUI_PLATFORM_EXPORT bool HasSolidOrShell(const TopoDS_Shape& shape);
// Whether the shape is or holds a wire or an edge (faces and shells hold wires).
OVRA_GUI_PLATFORM_EXPORT bool HasWireOrEdge(const TopoDS_Shape& shape);
// Whether two non-null entries are the same shape at the same place, orientation aside.
OVRA_GUI_PLATFORM_EXPORT bool HasDuplicateShapes(const std::vector<TopoDS_Shape>& shapes);
// Validity by the shape checker (geometric controls on) and the sub-shapes met by the
// explorer; all false and zero for a null shape.
OVRA_GUI_PLATFORM_EXPORT ShapeStats CollectShapeStats(const TopoDS_Shape& shape);
// The rebuilt shape in place of the label's current one, in a transaction of its own: through
// the main window (document, entity and viewer) when there is a viewer and an old shape,
// otherwise only at the label; trees and viewer refreshed when there is a viewer. The label
// keeps its name and the feature history is left alone. False for a null label or shape, no
// document, or a failure on the way (the transaction aborted).
OVRA_GUI_PLATFORM_EXPORT bool StoreRebuiltShape(const TDF_Label& label, const TopoDS_Shape& shape);

// After a failed command aborted the transaction that added its new shape: the shape out of
// viewer and entities, and the features recorded for its label (the plain one that adding the
// shape made, and the command's own) out of the history.
OVRA_GUI_PLATFORM_EXPORT void DiscardFailedNewShape(const TopoDS_Shape& shape, const TDF_Label& label);
