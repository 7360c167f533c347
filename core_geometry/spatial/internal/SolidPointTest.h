#pragma once
// Whether one shape lies inside another, judged by a single point: the first vertex of the
// inner shape classified against each solid of the outer one. Callers use it once they know
// that no boundaries of the two meet, when one point tells for the whole shape. Beside it, the
// check both callers make before they hand two shapes to the kernel's Boolean.

#include <TopoDS_Shape.hxx>

namespace OvraSolidPoint {

// Does the first vertex of `inner` lie inside one of the solids of `outer` (classified with
// tolerance tol), or on a solid's boundary when `boundaryCounts`? False when `inner` has no
// vertex or `outer` no solid.
bool FirstVertexInside(const TopoDS_Shape& inner, const TopoDS_Shape& outer, double tol, bool boundaryCounts);

// Does the shape hold a face that carries only a triangulation, without a surface? The kernel's
// Boolean must never see one: its edge-face intersector dereferences the missing surface
// instead of reporting a failure.
bool HasFaceWithoutSurface(const TopoDS_Shape& shape);

} // namespace OvraSolidPoint
