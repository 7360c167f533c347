#pragma once
// The id scheme shared by the payload store and the IR summary: per-kind indexed maps of the
// roots' sub-shapes, filled root after root in the kernel's exploration order, the first
// occurrence winning (same underlying shape and location, orientation ignored).

#include <NCollection_IndexedMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

namespace ovra_step_replay {

using ReplayShapeIndex = NCollection_IndexedMap<TopoDS_Shape, TopTools_ShapeMapHasher>;

// Maps every non-null root into the five indexes, vertices to solids for each root in turn.
void IndexRoots(const std::vector<TopoDS_Shape>& roots, ReplayShapeIndex& vertices, ReplayShapeIndex& edges,
                ReplayShapeIndex& faces, ReplayShapeIndex& shells, ReplayShapeIndex& solids);

// The shape's 1-based position; 0 for a null or unindexed shape.
std::uint64_t IdIn(const ReplayShapeIndex& index, const TopoDS_Shape& shape);

// Ids of the vertices at the start and end of the edge's curve parameter, whatever the
// edge's orientation; 0 for a missing vertex.
void EdgeVertexIds(const ReplayShapeIndex& vertices, const TopoDS_Edge& edge, std::uint64_t& start,
                   std::uint64_t& end);

// A roots list holding the shape, or an empty one for a null shape.
std::vector<TopoDS_Shape> RootsOf(const TopoDS_Shape& root);

} // namespace ovra_step_replay
