#pragma once
// Shape helpers for the main window and the model trees: IGES output and the shape-kind
// tests. Members-free classes of static functions.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>

#include <string>

class OVRA_CORE_GEOMETRY_EXPORT GeometryTool
{
public:
    GeometryTool& operator=(const GeometryTool&) { return *this; }
    GeometryTool& operator=(GeometryTool&&) { return *this; }

    // Same as OvraGeometryOp::SaveShapeToIgsFile: true only when the file was written.
    static bool SaveShapeToIgsFile(const std::string& path, const TopoDS_Shape& shape);
};

// A null shape is none of the kinds.
class OVRA_CORE_GEOMETRY_EXPORT OvraOCCShapeType
{
public:
    OvraOCCShapeType& operator=(const OvraOCCShapeType&) { return *this; }
    OvraOCCShapeType& operator=(OvraOCCShapeType&&) { return *this; }

    // A shell or a face.
    static bool IsFaceType(const TopoDS_Shape& shape);
    // A solid or a compsolid.
    static bool IsSolidType(const TopoDS_Shape& shape);
    // A solid, a compsolid or a compound: what the model trees list as a part.
    static bool IsTopShape(const TopoDS_Shape& shape);
};
