// Triangle-level vocabulary: the triangles of an operand, the segment/triangle hit, the
// pair test, the intersecting pairs of two meshes and the classification of one triangle.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmBooleanSurfaceIndex.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

BrelmVector3D computeTriangleNormal(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& p2)
{
    return BrelmVector3D(p0, p1).cross(BrelmVector3D(p0, p2)).normalize();
}

} // namespace

// Splits each face into a fan of triangles from its first index: a face of n indices gives n−2
// triangles (0,k−1,k), so the quad [4,7,9,2] yields (4,7,9) and (4,9,2), both with the same
// faceIndex. Faces of fewer than three indices give none, and indices are not checked against the
// vertex list.
void BrelmMeshBooleanEngine::extractTriangles(const BrelmMesh* mesh, int meshIndex, std::vector<Triangle>& out) const
{
    // Cleared before the null check, so a null mesh leaves `out` empty rather than holding the
    // previous call's triangles.
    out.clear();
    if (!mesh)
        return;
    const std::vector<BrelmPoint3D> vertices = mesh->getVertices();
    const std::vector<std::vector<int>> faces = mesh->getFaces();
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::vector<int>& face = faces[f];
        for (std::size_t k = 2; k < face.size(); ++k) {
            Triangle t;
            t.vertex0 = face[0];
            t.vertex1 = face[k - 1];
            t.vertex2 = face[k];
            // The normal is the unit cross product (v1−v0)×(v2−v0), so it follows the winding v0,
            // v1, v2.
            t.normal = computeTriangleNormal(vertices[t.vertex0], vertices[t.vertex1], vertices[t.vertex2]);
            t.faceIndex = static_cast<int>(f);
            t.meshIndex = meshIndex;
            out.push_back(t);
        }
    }
}

// Replaces m_acceleration with a structure whose cell 0 lists the id of every non-null element;
// cellSize is stored but nothing is spread over other cells. A null mesh keeps the previous
// structure.
void BrelmMeshBooleanEngine::buildAccelerationStructure(const BrelmMesh* mesh)
{
    if (!mesh)
        return;
    auto* structure = new AccelerationStructure();
    structure->bounds = mesh->getBoundingBox();
    structure->cellSize = 10.0;
    std::vector<int>& cell = structure->cells[0];
    cell.reserve(mesh->getElements().size());
    for (const BrelmMeshElement* element : mesh->getElements())
        if (element)
            cell.push_back(element->getId());
    // The engine owns the structure; the old one is freed only once the new one is complete.
    delete m_acceleration;
    m_acceleration = structure;
}

bool BrelmMeshBooleanEngine::edgeTriangleIntersection(const BrelmPoint3D& p0, const BrelmPoint3D& p1,
                                                      const BrelmPoint3D& t0, const BrelmPoint3D& t1,
                                                      const BrelmPoint3D& t2, BrelmPoint3D& hit) const
{
    return brelm_boolean::segmentTriangleHit(p0, p1, t0, t1, t2, m_tolerance, hit);
}

// Tests each edge of `a` against triangle `b`, then each edge of `b` against `a`, giving at most
// six hits; one crossing may be found twice, for example where an edge passes through a corner.
// Hits are appended to `points` without clearing it, so the result is true whenever the vector
// ends non-empty.
bool BrelmMeshBooleanEngine::trianglesIntersect(const Triangle& a, const Triangle& b,
                                                const std::vector<BrelmPoint3D>& verticesA,
                                                const std::vector<BrelmPoint3D>& verticesB,
                                                std::vector<BrelmPoint3D>& points) const
{
    const int ia[3] = {a.vertex0, a.vertex1, a.vertex2};
    const int ib[3] = {b.vertex0, b.vertex1, b.vertex2};
    BrelmPoint3D hit;
    // Edge k runs from corner k to corner (k+1)%3, so k = 2 closes the triangle from corner 2 back
    // to 0.
    for (int k = 0; k < 3; ++k)
        if (edgeTriangleIntersection(verticesA[ia[k]], verticesA[ia[(k + 1) % 3]], verticesB[ib[0]], verticesB[ib[1]],
                                     verticesB[ib[2]], hit))
            points.push_back(hit);
    for (int k = 0; k < 3; ++k)
        if (edgeTriangleIntersection(verticesB[ib[k]], verticesB[ib[(k + 1) % 3]], verticesA[ia[0]], verticesA[ia[1]],
                                     verticesA[ia[2]], hit))
            points.push_back(hit);
    return !points.empty();
}

// Every pair whose boxes meet (within the tolerance) is tested; a sweep along x finds those
// pairs without looking at the others. The records come in face order of a, then of b.
std::vector<BrelmMeshIntersectionInfo> BrelmMeshBooleanEngine::detectIntersections(const BrelmMesh* a,
                                                                                   const BrelmMesh* b)
{
    std::vector<BrelmMeshIntersectionInfo> result;
    if (!a || !b)
        return result;
    const std::vector<BrelmPoint3D> va = a->getVertices();
    const std::vector<BrelmPoint3D> vb = b->getVertices();
    const std::vector<std::vector<int>> fa = a->getFaces();
    const std::vector<std::vector<int>> fb = b->getFaces();
    // Each call replaces m_acceleration, so after both only the structure for `b` remains.
    buildAccelerationStructure(a);
    buildAccelerationStructure(b);

    // The box of one face grown by m_tolerance, so faces that only come within the tolerance still
    // count as meeting.
    auto boxOf = [this](const std::vector<BrelmPoint3D>& v, const std::vector<int>& face) {
        BrelmBoundingBox box;
        for (int i : face)
            box.expandToInclude(v[i]);
        box.expandBy(m_tolerance);
        return box;
    };
    std::vector<BrelmBoundingBox> boxesB(fb.size());
    std::vector<int> orderB;
    // Only triangular faces of b get a box and enter the sweep; other faces are never paired.
    for (std::size_t j = 0; j < fb.size(); ++j)
        if (fb[j].size() == 3) {
            boxesB[j] = boxOf(vb, fb[j]);
            orderB.push_back(static_cast<int>(j));
        }
    // Sorting by the minimum x makes startsB ascending, which the lower_bound below needs.
    std::sort(orderB.begin(), orderB.end(),
              [&](int x, int y) { return boxesB[x].getMinX() < boxesB[y].getMinX(); });
    std::vector<double> startsB;
    startsB.reserve(orderB.size());
    for (int j : orderB)
        startsB.push_back(boxesB[j].getMinX());
    // Widest box of b along x bounds how far left a meeting box can start.
    double widest = 0.0;
    for (int j : orderB)
        widest = std::max(widest, boxesB[j].getMaxX() - boxesB[j].getMinX());

    for (std::size_t i = 0; i < fa.size(); ++i) {
        if (fa[i].size() != 3)
            continue;
        const BrelmBoundingBox boxA = boxOf(va, fa[i]);
        Triangle ta;
        ta.vertex0 = fa[i][0];
        ta.vertex1 = fa[i][1];
        ta.vertex2 = fa[i][2];
        ta.normal = computeTriangleNormal(va[ta.vertex0], va[ta.vertex1], va[ta.vertex2]);
        ta.faceIndex = static_cast<int>(i);
        ta.meshIndex = 0;
        // A box of b can meet boxA in x only if it starts no further left than boxA.minX − widest
        // and no further right than boxA.maxX; with boxA spanning x 5..6 and widest 3, the scan
        // covers starts from 2 to 6.
        auto first = std::lower_bound(startsB.begin(), startsB.end(), boxA.getMinX() - widest);
        std::vector<int> candidates;
        for (auto it = first; it != startsB.end() && *it <= boxA.getMaxX(); ++it) {
            const int j = orderB[static_cast<std::size_t>(it - startsB.begin())];
            // No extra margin here, since both boxes already carry the tolerance.
            if (boxesB[j].intersects(boxA, 0.0))
                candidates.push_back(j);
        }
        // The sweep finds candidates in order of their minimum x; sorting restores face order of
        // b.
        std::sort(candidates.begin(), candidates.end());
        for (int j : candidates) {
            Triangle tb;
            tb.vertex0 = fb[j][0];
            tb.vertex1 = fb[j][1];
            tb.vertex2 = fb[j][2];
            tb.normal = computeTriangleNormal(vb[tb.vertex0], vb[tb.vertex1], vb[tb.vertex2]);
            tb.faceIndex = j;
            tb.meshIndex = 1;
            std::vector<BrelmPoint3D> points;
            if (!trianglesIntersect(ta, tb, va, vb, points))
                continue;
            BrelmMeshIntersectionInfo info;
            info.triangleA = static_cast<int>(i);
            info.triangleB = j;
            info.intersectionPoints = std::move(points);
            // Unit normals with |dot| above 0.99 lie within about 8 degrees of parallel, facing
            // the same way or opposite; whether the two planes coincide is not checked.
            info.coplanar = std::fabs(ta.normal.dot(tb.normal)) > 0.99;
            info.normal = info.coplanar ? ta.normal : BrelmVector3D();
            result.push_back(std::move(info));
        }
    }
    return result;
}

// Decides by the centroid alone: inside when the point test of `other` says so, otherwise on the
// boundary when some node of `other` is strictly closer than m_tolerance, otherwise outside. With
// tolerance 1e-6, a node at 5e-7 gives TriangleOnBoundary. Only node positions count, not distance
// to the surface, and a mesh without nodes leaves `nearest` at the maximum, so the answer is
// TriangleOutside.
BrelmMeshBooleanEngine::TriangleClassification BrelmMeshBooleanEngine::classifyTriangle(
    const Triangle& triangle, const BrelmMesh* other, const std::vector<BrelmPoint3D>& vertices)
{
    if (!other)
        return TriangleOutside;
    const BrelmPoint3D c =
        (vertices[triangle.vertex0] + vertices[triangle.vertex1] + vertices[triangle.vertex2]) / 3.0;
    if (isPointInsideMesh(c, other))
        return TriangleInside;
    double nearest = std::numeric_limits<double>::max();
    for (const BrelmMeshNode* node : other->getNodes())
        if (node)
            nearest = std::min(nearest, c.distanceTo(node->getPosition()));
    return m_tolerance > nearest ? TriangleOnBoundary : TriangleOutside;
}
