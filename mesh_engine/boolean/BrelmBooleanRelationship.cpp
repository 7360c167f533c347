// How two meshes lie to each other, from their boxes and point tests: apart, one inside the
// other, or overlapping.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmMesh.h"
#include "BrelmMeshNode.h"

namespace {

// Box P holds box Q when neither is empty and Q lies within P grown by the tolerance.
bool boxHolds(const BrelmBoundingBox& p, const BrelmBoundingBox& q, double t)
{
    // An empty box holds nothing and is held by nothing, so an empty operand never passes the
    // containment pre-check in classifyMeshRelationship.
    if (p.isEmpty() || q.isEmpty())
        return false;
    return q.getMinX() >= p.getMinX() - t && q.getMinY() >= p.getMinY() - t && q.getMinZ() >= p.getMinZ() - t &&
           q.getMaxX() <= p.getMaxX() + t && q.getMaxY() <= p.getMaxY() + t && q.getMaxZ() <= p.getMaxZ() + t;
}

} // namespace

bool BrelmMeshBooleanEngine::areBoundingBoxesDisjoint(const BrelmMesh* first, const BrelmMesh* second) const
{
    const BrelmBoundingBox a = first->getBoundingBox();
    const BrelmBoundingBox b = second->getBoundingBox();
    // An empty box counts as disjoint. That lets an operand without geometry take the Disjoint
    // result rather than the point tests.
    if (a.isEmpty() || b.isEmpty())
        return true;
    const double t = m_tolerance;
    // Boxes are apart only when some axis has a gap wider than the tolerance. Example with t =
    // 0.1, a.maxX = 1 and b.minX = 1.05: 1.05 - 0.1 = 0.95 is not above 1, so the boxes still
    // count as touching.
    return b.getMinX() - t > a.getMaxX() || a.getMinX() - t > b.getMaxX() || b.getMinY() - t > a.getMaxY() ||
           a.getMinY() - t > b.getMaxY() || b.getMinZ() - t > a.getMaxZ() || a.getMinZ() - t > b.getMaxZ();
}

BrelmMeshBooleanEngine::MeshRelationship BrelmMeshBooleanEngine::classifyMeshRelationship(const BrelmMesh* first,
                                                                                         const BrelmMesh* second) const
{
    // A missing operand is reported as Overlapping, not Disjoint.
    if (!first || !second)
        return Overlapping;
    if (areBoundingBoxesDisjoint(first, second))
        return Disjoint;
    const BrelmBoundingBox a = first->getBoundingBox();
    const BrelmBoundingBox b = second->getBoundingBox();
    // The box test is a cheap gate before the point tests. First-inside-second is tried before the
    // reverse, so two coinciding meshes come out as FirstInsideSecond.
    if (boxHolds(b, a, m_tolerance) && isMeshInside(first, second))
        return FirstInsideSecond;
    if (boxHolds(a, b, m_tolerance) && isMeshInside(second, first))
        return SecondInsideFirst;
    return Overlapping;
}

// Every node of inner must test inside outer, or lie on its surface; one node clearly outside ends
// the test with false. The outer box, vertices and faces are fetched once, before the loop, and
// reused for every node.
bool BrelmMeshBooleanEngine::isMeshInside(const BrelmMesh* inner, const BrelmMesh* outer) const
{
    if (!inner || !outer || inner->getNodeCount() == 0)
        return false;
    const BrelmBoundingBox box = outer->getBoundingBox();
    const std::vector<BrelmPoint3D> vertices = outer->getVertices();
    const std::vector<std::vector<int>> faces = outer->getFaces();
    bool someInside = false;
    for (const BrelmMeshNode* node : inner->getNodes()) {
        if (!node)
            continue;
        const BrelmPoint3D p = node->getPosition();
        if (isPointInsidePreparedSurface(p, box, vertices, faces))
            someInside = true;
        else if (!isPointNearPreparedSurface(p, vertices, faces))
            return false;
    }
    // When every node only touches the surface, as with identical meshes, no node decides, and the
    // centre of inner's box settles it.
    if (someInside)
        return true;
    const BrelmPoint3D c = inner->getBoundingBox().getCenter();
    return isPointInsidePreparedSurface(c, box, vertices, faces) || isPointNearPreparedSurface(c, vertices, faces);
}
