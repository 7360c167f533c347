// Point tests against a surface: inside by a majority of five ray parities, near by the
// distance to a triangle's plane and a barycentric containment test.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmBooleanSurfaceIndex.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmTriangleSpatialGrid.h"

#include <algorithm>
#include <cmath>

// A null mesh is never inside; otherwise the mesh's own bounding box, vertices and faces go to the
// prepared test, which does the work.
bool BrelmMeshBooleanEngine::isPointInsideMesh(const BrelmPoint3D& p, const BrelmMesh* mesh) const
{
    if (!mesh)
        return false;
    return isPointInsidePreparedSurface(p, mesh->getBoundingBox(), mesh->getVertices(), mesh->getFaces());
}

bool BrelmMeshBooleanEngine::isPointInsidePreparedSurface(const BrelmPoint3D& p, const BrelmBoundingBox& box,
                                                          const std::vector<BrelmPoint3D>& vertices,
                                                          const std::vector<std::vector<int>>& faces) const
{
    // A point beyond the box, widened by the tolerance, is outside without casting any ray, and an
    // empty box makes every point outside.
    if (box.isEmpty() || !box.contains(p, m_tolerance))
        return false;
    // Each ray must end beyond the box so that every crossing is counted. Since p lies in the box,
    // eight diagonals plus one reaches past it, and the floor of 10000 covers small boxes: a
    // diagonal of 2 gives max(17, 10000) = 10000, and a diagonal of 5000 gives 40001.
    const double length = std::max(8.0 * box.getDiagonalLength() + 1.0, 10000.0);
    brelm_boolean::DistinctHits hits(10.0 * m_tolerance);
    int insideVotes = 0;
    for (const BrelmVector3D& direction : brelm_boolean::voteRayDirections()) {
        const BrelmPoint3D end = p + direction * length;
        // One hit set serves every ray and is cleared before each, so hits from one ray never
        // count toward the next.
        hits.clear();
        for (const std::vector<int>& face : faces) {
            // Faces are fanned from their first vertex: a face of n indices gives the n - 2
            // triangles (0, k-1, k), so [a, b, c, d] tests (a, b, c) and (a, c, d), and a face of
            // fewer than three indices tests none.
            for (std::size_t k = 2; k < face.size(); ++k) {
                BrelmPoint3D hit;
                if (edgeTriangleIntersection(p, end, vertices[face[0]], vertices[face[k - 1]], vertices[face[k]], hit))
                    hits.add(hit);
            }
        }
        if (hits.odd())
            ++insideVotes;
    }
    // At least three rays must report an odd count; with the five directions the header names, one
    // ray that miscounts cannot change the answer.
    return insideVotes >= 3;
}

// A null mesh is never near; no grid is passed, so every face is scanned.
bool BrelmMeshBooleanEngine::isPointNearMeshSurface(const BrelmPoint3D& p, const BrelmMesh* mesh) const
{
    if (!mesh)
        return false;
    return isPointNearPreparedSurface(p, mesh->getVertices(), mesh->getFaces());
}

bool BrelmMeshBooleanEngine::isPointNearPreparedSurface(const BrelmPoint3D& p, const std::vector<BrelmPoint3D>& vertices,
                                                        const std::vector<std::vector<int>>& faces,
                                                        const BrelmTriangleSpatialGrid* grid) const
{
    // The floor of 1e-8 keeps a zero or negative tolerance from demanding exact contact.
    const double eps = std::max(m_tolerance, 1e-8);
    // Uses the same fan triangulation as the inside test and is true as soon as any triangle of
    // the face lies within eps of p.
    auto near = [&](const std::vector<int>& face) {
        for (std::size_t k = 2; k < face.size(); ++k)
            if (brelm_boolean::isPointNearTriangle(p, vertices[face[0]], vertices[face[k - 1]], vertices[face[k]], eps))
                return true;
        return false;
    };
    if (grid && grid->isBuilt()) {
        // A face within eps of the point has its box within eps of it: the cells of the
        // point's eps-box hold every such face.
        const BrelmPoint3D low(p.getX() - eps, p.getY() - eps, p.getZ() - eps);
        const BrelmPoint3D high(p.getX() + eps, p.getY() + eps, p.getZ() + eps);
        // Candidates are used as indices into `faces`, so the grid must have been built from this
        // same face list.
        for (const int f : grid->queryCandidates(low, high, p))
            if (near(faces[static_cast<std::size_t>(f)]))
                return true;
        return false;
    }
    for (const std::vector<int>& face : faces)
        if (near(face))
            return true;
    return false;
}

namespace {

// The corners, their centroid and the midpoints of the sides of an element, or nothing
// when a node is missing and `requireAll` is set.
bool elementSamples(const BrelmMeshElement& element, const BrelmMesh& mesh, bool requireAll,
                    std::vector<BrelmPoint3D>& samples)
{
    std::vector<BrelmPoint3D> corners;
    for (int id : element.getNodeIds()) {
        const BrelmMeshNode* node = mesh.getNode(id);
        if (!node) {
            if (requireAll)
                return false;
            continue;
        }
        corners.push_back(node->getPosition());
    }
    // Samples are laid out as the n corners, then their centroid, then the n side midpoints, 2n +
    // 1 in all; a triangle gives 3 + 1 + 3 = 7, and callers recover n from that size.
    samples = corners;
    // With no node found there is no centroid to take, so the samples stay empty and the result is
    // still true.
    if (corners.empty())
        return true;
    BrelmPoint3D centroid(0, 0, 0);
    for (const BrelmPoint3D& c : corners)
        centroid = centroid + c;
    samples.push_back(centroid / static_cast<double>(corners.size()));
    // Sides wrap from the last corner back to the first, so the closing side is sampled too.
    for (std::size_t k = 0; k < corners.size(); ++k)
        samples.push_back(corners[k].midpointTo(corners[(k + 1) % corners.size()]));
    return true;
}

} // namespace

bool BrelmMeshBooleanEngine::isElementEmbeddedOnMeshSurface(const BrelmMeshElement* element,
                                                            const BrelmMesh* elementMesh,
                                                            const BrelmMesh* reference) const
{
    if (!reference)
        return false;
    return isElementEmbeddedOnPreparedSurface(element, elementMesh, reference->getVertices(), reference->getFaces());
}

bool BrelmMeshBooleanEngine::isElementEmbeddedOnPreparedSurface(const BrelmMeshElement* element,
                                                                const BrelmMesh* elementMesh,
                                                                const std::vector<BrelmPoint3D>& vertices,
                                                                const std::vector<std::vector<int>>& faces,
                                                                const BrelmTriangleSpatialGrid* grid) const
{
    if (!element || !elementMesh || element->getNodeCount() < 3)
        return false;
    std::vector<BrelmPoint3D> samples;
    // Every node must resolve here: one missing node rejects the element rather than testing a
    // partial shape.
    if (!elementSamples(*element, *elementMesh, true, samples))
        return false;
    // All 2n + 1 samples must lie within eps of the surface, and one far sample is enough to
    // reject.
    for (const BrelmPoint3D& s : samples)
        if (!isPointNearPreparedSurface(s, vertices, faces, grid))
            return false;
    return true;
}

// A sample near the other surface votes only when no sample is clearly inside or outside,
// so an element that touches an intersection curve goes with its interior.
BrelmMeshBooleanEngine::ElementRegion BrelmMeshBooleanEngine::classifyElementAgainstPreparedMesh(
    const BrelmMeshElement* element, const BrelmMesh* elementMesh, const BrelmBoundingBox& referenceBox,
    const std::vector<BrelmPoint3D>& vertices, const std::vector<std::vector<int>>& faces) const
{
    if (!element || !elementMesh || element->getNodeCount() < 3)
        return RegionOutside;
    std::vector<BrelmPoint3D> samples;
    // Missing nodes are skipped here rather than rejected, so the element is judged by the corners
    // that do resolve.
    elementSamples(*element, *elementMesh, false, samples);
    // Inverts the 2n + 1 layout: 7 samples give (7 - 1) / 2 = 3 corners. Fewer than three resolved
    // corners leave the element outside.
    const std::size_t cornerCount = samples.empty() ? 0 : (samples.size() - 1) / 2;
    if (cornerCount < 3)
        return RegionOutside;
    BrelmBoundingBox box;
    for (std::size_t k = 0; k < cornerCount; ++k)
        box.expandToInclude(samples[k]);
    // An element whose corner box misses the reference box, widened by the tolerance, is outside
    // without any point test.
    if (box.isEmpty() || referenceBox.isEmpty() || !box.intersects(referenceBox, m_tolerance))
        return RegionOutside;
    int in = 0, out = 0, on = 0;
    for (const BrelmPoint3D& s : samples) {
        // The inside test runs first, so a sample that is both inside and near counts as in; only
        // samples that are neither count as out. The nearness test gets no grid and scans every
        // face.
        if (isPointInsidePreparedSurface(s, referenceBox, vertices, faces))
            ++in;
        else if (isPointNearPreparedSurface(s, vertices, faces))
            ++on;
        else
            ++out;
    }
    if (in == 0 && out == 0)
        return RegionOnSurface;
    if (out == 0)
        return RegionInside;
    if (in == 0)
        return RegionOutside;
    // With both in and out samples the majority wins and a tie goes inside: 4 in and 3 out is
    // inside, 3 in and 4 out is outside.
    return in < out ? RegionOutside : RegionInside;
}

BrelmMeshBooleanEngine::ElementRegion BrelmMeshBooleanEngine::classifyElementAgainstMesh(
    const BrelmMeshElement* element, const BrelmMesh* elementMesh, const BrelmMesh* reference)
{
    if (!reference)
        return RegionOutside;
    return classifyElementAgainstPreparedMesh(element, elementMesh, reference->getBoundingBox(),
                                              reference->getVertices(), reference->getFaces());
}
