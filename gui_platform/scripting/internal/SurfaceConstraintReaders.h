#pragma once
// How scripts give continuity levels and per-edge or per-boundary filling constraints: shared by
// the fill-hole slot and the dispatcher's surface-network block.

#include "AdvancedSurfaceOp.h"

#include <QVariant>
#include <QVariantList>

#include <gp_Pnt.hxx>

#include <vector>

namespace ScriptingDispatch {

// "G0"/"C0", "G1"/"C1", "G2"/"C2" as text (trimmed, any case), else an integer (0 or less G0,
// 1 G1, 2 or more G2). False, with the level untouched, for anything else.
bool parseContinuityLevel(const QVariant& value, SurfaceContinuityLevel& level);

// One map per constraint: the index under the short key ("edge", "boundary"), else the long one
// ("edgeIndex", "boundaryIndex"), counted from 1; "continuity" (default G1) by
// parseContinuityLevel; "weight" (default 1.0), a negative one stored as 0. False on the first
// element that is not a map, has no index from 1 on or no level; the records read before it stay
// in the output, which callers then discard.
bool parseFillHoleEdgeConstraints(const QVariantList& list, std::vector<FillHoleEdgeConstraint>& out);
bool parseSurfaceNetworkBoundaryConstraints(const QVariantList& list,
                                            std::vector<SurfaceNetworkBoundaryConstraint>& out);

// Interior points of a patch: a list of at least three numbers, or a map with "x", "y" and
// "z"; anything else is skipped. Values that are not numbers read as 0.
std::vector<gp_Pnt> readInteriorPoints(const QVariantList& values);

} // namespace ScriptingDispatch
