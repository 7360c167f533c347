#pragma once
// Reading an OpenCASCADE shape from a BREP or STEP file and writing one to either format.
// Failures come back as false with a message in `error` (when given), which the message
// replaces; nothing is thrown. STEP reads write progress lines to standard error.

#include "brelm_occ_export.h"

#include <TopoDS_Shape.hxx>

#include <string>

namespace brelmocc {

// The format follows the extension, in any case: brep, brp or rle; step or stp.
BRELM_OCC_EXPORT bool loadShapeFromFile(const std::string& path, TopoDS_Shape& shape, std::string* error);
// Triangulations are written with the shape, normals are not.
BRELM_OCC_EXPORT bool writeShapeToBREP(const TopoDS_Shape& shape, const std::string& path, std::string* error);
BRELM_OCC_EXPORT bool writeShapeToSTEP(const TopoDS_Shape& shape, const std::string& path, std::string* error);

} // namespace brelmocc
