#pragma once
// Routines the advanced surface operations share, and the loft's attempt list (kept apart so
// that the choice of attempts can be checked without building them).

#include "AdvancedSurfaceOp.h"

#include <GeomAbs_Shape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>

#include <vector>

namespace ovra_ops {

// The wire that stands for a profile, guide or rail given as any shape: a wire itself, the
// one-edge wire of an edge, a face's outer wire, else one wire of all the shape's edges in
// explorer order; null when none can be made.
TopoDS_Wire MakeWireFromShape(const TopoDS_Shape& shape);

// Plate filling inside the edges, each a bound with the order at the same position; null on
// a count mismatch, a filling that is not done, or any exception.
TopoDS_Face BuildEdgeConstrainedFillingFace(const std::vector<TopoDS_Edge>& edges,
                                            const std::vector<GeomAbs_Shape>& orders);

// The options of the loft's attempts, in the order they are tried, without duplicates.
std::vector<AdvancedLoftOptions> AdvancedLoftAttempts(const std::vector<TopoDS_Shape>& profiles,
                                                      const std::vector<TopoDS_Shape>& guides,
                                                      const AdvancedLoftOptions& options);

// Filling order of a continuity level: 1 G1, 2 G2, anything else C0.
GeomAbs_Shape FillingOrderOfLevel(int level);

} // namespace ovra_ops
