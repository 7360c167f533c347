#pragma once
// Whether one shape lies inside another, judged by a single point: the first vertex of the
// inner shape classified against each solid of the outer one. Callers use it once they know
// that no boundaries of the two meet, when one point tells for the whole shape.

#include <TopoDS_Shape.hxx>

namespace OvraSolidPoint {

// Does the first vertex of `inner` lie inside one of the solids of `outer` (classified with
// tolerance tol), or on a solid's boundary when `boundaryCounts`? False when `inner` has no
// vertex or `outer` no solid.
bool FirstVertexInside(const TopoDS_Shape& inner, const TopoDS_Shape& outer, double tol, bool boundaryCounts);

} // namespace OvraSolidPoint
