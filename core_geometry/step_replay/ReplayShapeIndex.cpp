/*
 * Collects the vertices, edges, faces, shells and solids of a set of root shapes into five shape
 * indexes. It then turns shapes back into numeric ids by their position in those indexes, with 0
 * for a null shape or one not found.
 */
#include "ReplayShapeIndex.h"

#include <TopExp.hxx>
#include <TopoDS_Vertex.hxx>

namespace ovra_step_replay {

void IndexRoots(const std::vector<TopoDS_Shape>& roots, ReplayShapeIndex& vertices, ReplayShapeIndex& edges,
                ReplayShapeIndex& faces, ReplayShapeIndex& shells, ReplayShapeIndex& solids)
{
    // The same five indexes accumulate across roots, so a sub-shape reached from two roots is
    // stored once; null roots add nothing.
    for (const TopoDS_Shape& root : roots) {
        if (root.IsNull())
            continue;
        TopExp::MapShapes(root, TopAbs_VERTEX, vertices);
        TopExp::MapShapes(root, TopAbs_EDGE, edges);
        TopExp::MapShapes(root, TopAbs_FACE, faces);
        TopExp::MapShapes(root, TopAbs_SHELL, shells);
        TopExp::MapShapes(root, TopAbs_SOLID, solids);
    }
}

std::uint64_t IdIn(const ReplayShapeIndex& index, const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return 0;
    return static_cast<std::uint64_t>(index.FindIndex(shape));
}

void EdgeVertexIds(const ReplayShapeIndex& vertices, const TopoDS_Edge& edge, std::uint64_t& start,
                   std::uint64_t& end)
{
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    // Standard_False leaves the edge's orientation out, so the vertices come in stored order; a
    // missing vertex stays null and maps to 0.
    TopExp::Vertices(edge, first, last, Standard_False);
    start = IdIn(vertices, first);
    end = IdIn(vertices, last);
}

std::vector<TopoDS_Shape> RootsOf(const TopoDS_Shape& root)
{
    std::vector<TopoDS_Shape> roots;
    if (!root.IsNull())
        roots.push_back(root);
    return roots;
}

} // namespace ovra_step_replay
