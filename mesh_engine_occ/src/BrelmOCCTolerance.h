#pragma once
// Tolerant mode: tolerances derived from the shape's own face and edge tolerances.

#include "BrelmMeshParameters.h"

#include <TopoDS_Shape.hxx>

namespace brelmocc_internal {

// Largest tolerance over the shape's faces and edges; 0 without either.
double maxShapeTolerance(const TopoDS_Shape& shape);
double computeShapeTolerance(const TopoDS_Shape& shape, double diagonal, const BrelmMeshParameters& params);
// Fills the weld and repair tolerances the caller left open and switches welding on (only
// when the record asks for tolerant mode); returns shapeTolerance.
double applyTolerantModeDefaults(BrelmMeshParameters& params, double shapeTolerance);
// The tolerance quoted when a tolerant repair is refused.
double refusedRepairTolerance(const BrelmMeshParameters& params, double shapeTolerance, double diagonal);

} // namespace brelmocc_internal
