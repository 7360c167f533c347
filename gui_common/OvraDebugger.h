#pragma once
// Debug traces about document shapes for developers: shown in the message panel only while
// OVRA_DEBUG_OUTPUT_SHAPE_PROPERTY and OVRA_DUMP_MESSAGE are both set.

#include "ovra_gui_common_export.h"

#include <TopoDS_Shape.hxx>

class OVRA_GUI_COMMON_EXPORT OvraDebugger
{
public:
    // One level-1 trace with the shape's document name, colour, material and visibility; a
    // level-2 trace instead when the shape is null or not in the document.
    static void DumpShapeProperty(const TopoDS_Shape& shape);
};
