/*
 * Stores a triangle surface as a flat vertex list plus a flat index list read in triples, and
 * derives normals, area, a cached bounding box and edge-based topology checks from them. Edits
 * that change vertices clear the box's validity flag, and getBoundingBox rebuilds the box on the
 * next read; triangle edits leave the flag alone because the box depends only on vertices. Vertex
 * normals average face normals, and computeVertexNormals builds those itself only when the list is
 * empty. The clean-ups rewrite the index list in place; the two that renumber vertices remap every
 * in-range index through an old-to-new table.
 */
#include "BrelmBoundaryMesh.h"

#include "BrelmMathUtils.h"
#include "BrelmPointWelder.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

using EdgeUseMap = std::map<std::pair<int, int>, int>;

// Cross product of (b − a) and (c − a): its length is twice the triangle's area, and its direction
// follows the a→b→c winding by the right-hand rule. For a=(0,0,0), b=(1,0,0), c=(0,1,0) it is
// (0,0,1), giving area 0.5.
BrelmVector3D crossOfCorners(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c)
{
    return BrelmVector3D(a, b).cross(BrelmVector3D(a, c));
}

void countEdge(EdgeUseMap& uses, int a, int b)
{
    // Sorting the pair makes (5,3) and (3,5) the same key, so the two windings of a shared edge
    // count together.
    ++uses[std::make_pair(std::min(a, b), std::max(a, b))];
}

EdgeUseMap countEdgeUses(const std::vector<int>& triangles)
{
    EdgeUseMap uses;
    // Only complete triples are read, and one or two trailing indices are ignored. A tetrahedron's
    // four triangles give six edges, each counted twice.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        countEdge(uses, triangles[t], triangles[t + 1]);
        countEdge(uses, triangles[t + 1], triangles[t + 2]);
        countEdge(uses, triangles[t + 2], triangles[t]);
    }
    return uses;
}

} // namespace

BrelmBoundaryMesh::BrelmBoundaryMesh()
    : m_bounds()
    , m_boundsValid(false)
{
}

bool BrelmBoundaryMesh::isVertexIndex(int index) const
{
    return index >= 0 && index < static_cast<int>(m_vertices.size());
}

void BrelmBoundaryMesh::addVertex(const BrelmPoint3D& vertex)
{
    m_vertices.push_back(vertex);
    // Only vertex edits invalidate the cached box; addTriangle and setTriangles leave the flag as
    // it is.
    m_boundsValid = false;
}

void BrelmBoundaryMesh::addTriangle(int a, int b, int c)
{
    m_triangles.push_back(a);
    m_triangles.push_back(b);
    m_triangles.push_back(c);
}

void BrelmBoundaryMesh::setVertices(const std::vector<BrelmPoint3D>& vertices)
{
    m_vertices = vertices;
    m_boundsValid = false;
}

void BrelmBoundaryMesh::setTriangles(const std::vector<int>& triangles)
{
    m_triangles = triangles;
}

void BrelmBoundaryMesh::clear()
{
    m_vertices.clear();
    m_triangles.clear();
    m_vertexNormals.clear();
    m_faceNormals.clear();
    m_boundsValid = false;
}

int BrelmBoundaryMesh::getVertexCount() const
{
    return static_cast<int>(m_vertices.size());
}

int BrelmBoundaryMesh::getTriangleCount() const
{
    return static_cast<int>(m_triangles.size() / 3);
}

BrelmPoint3D BrelmBoundaryMesh::getVertex(int index) const
{
    return isVertexIndex(index) ? m_vertices[static_cast<std::size_t>(index)] : BrelmPoint3D(0.0, 0.0, 0.0);
}

BrelmBoundingBox BrelmBoundaryMesh::getBoundingBox() const
{
    // Lazy cache: m_bounds and m_boundsValid are mutable so that this const getter can refill
    // them. The box covers every stored vertex, whether or not a triangle uses it.
    if (!m_boundsValid) {
        updateBoundingBox();
        m_boundsValid = true;
    }
    return m_bounds;
}

void BrelmBoundaryMesh::updateBoundingBox() const
{
    // No vertices gives a default-constructed empty box, not a box at the origin.
    if (m_vertices.empty()) {
        m_bounds = BrelmBoundingBox();
        return;
    }
    // Seeding from the first vertex rather than from sentinels lets a single vertex produce a
    // zero-size, non-empty box.
    double minX = m_vertices[0].getX(), minY = m_vertices[0].getY(), minZ = m_vertices[0].getZ();
    double maxX = minX, maxY = minY, maxZ = minZ;
    for (const BrelmPoint3D& v : m_vertices) {
        minX = std::min(minX, v.getX());
        minY = std::min(minY, v.getY());
        minZ = std::min(minZ, v.getZ());
        maxX = std::max(maxX, v.getX());
        maxY = std::max(maxY, v.getY());
        maxZ = std::max(maxZ, v.getZ());
    }
    m_bounds = BrelmBoundingBox(minX, minY, minZ, maxX, maxY, maxZ);
}

BrelmVector3D BrelmBoundaryMesh::computeTriangleNormal(int triangle) const
{
    // +Z is returned for an out-of-range triangle, an out-of-range corner index, or a cross
    // product no longer than BrelmMathUtils::DEFAULT_TOLERANCE.
    const BrelmVector3D fallback(0.0, 0.0, 1.0);
    if (triangle < 0 || triangle >= getTriangleCount())
        return fallback;
    const std::size_t t = static_cast<std::size_t>(triangle) * 3;
    const int a = m_triangles[t], b = m_triangles[t + 1], c = m_triangles[t + 2];
    if (!isVertexIndex(a) || !isVertexIndex(b) || !isVertexIndex(c))
        return fallback;
    const BrelmVector3D n = crossOfCorners(m_vertices[static_cast<std::size_t>(a)],
                                           m_vertices[static_cast<std::size_t>(b)],
                                           m_vertices[static_cast<std::size_t>(c)]);
    const double length = n.magnitude();
    if (length > BrelmMathUtils::DEFAULT_TOLERANCE())
        return n * (1.0 / length);
    return fallback;
}

void BrelmBoundaryMesh::computeFaceNormals()
{
    const int count = getTriangleCount();
    // The result is index-aligned with the triangles: entry t belongs to triangle t.
    m_faceNormals.clear();
    m_faceNormals.reserve(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t)
        m_faceNormals.push_back(computeTriangleNormal(t));
}

void BrelmBoundaryMesh::computeVertexNormals()
{
    // Each call restarts from zero vectors sized to the current vertex list, so sums never carry
    // over between calls.
    m_vertexNormals.assign(m_vertices.size(), BrelmVector3D(0.0, 0.0, 0.0));
    if (m_faceNormals.empty())
        computeFaceNormals();

    const int count = getTriangleCount();
    for (int t = 0; t < count; ++t) {
        // A face-normal list shorter than the triangles (triangles added since) ends here.
        if (static_cast<std::size_t>(t) >= m_faceNormals.size())
            break;
        const std::size_t base = static_cast<std::size_t>(t) * 3;
        const int corners[3] = {m_triangles[base], m_triangles[base + 1], m_triangles[base + 2]};
        if (!isVertexIndex(corners[0]) || !isVertexIndex(corners[1]) || !isVertexIndex(corners[2]))
            continue;
        for (int corner : corners) {
            BrelmVector3D& normal = m_vertexNormals[static_cast<std::size_t>(corner)];
            // Face normals are unit length or the +Z fallback, so the sum weights every incident
            // triangle equally, whatever its area.
            normal = normal + m_faceNormals[static_cast<std::size_t>(t)];
        }
    }
    // A vertex used by no triangle, or whose face normals cancel, keeps a length of at most 1e-9
    // and is left unnormalised, for example still (0,0,0).
    for (BrelmVector3D& normal : m_vertexNormals) {
        const double length = normal.magnitude();
        if (length > 1e-9)
            normal = normal * (1.0 / length);
    }
}

double BrelmBoundaryMesh::getSurfaceArea() const
{
    double area = 0.0;
    // Triangles with an out-of-range corner add nothing, and an empty mesh gives 0. Example:
    // corners (0,0,0), (2,0,0), (0,2,0) give cross length 4, so area 2.
    for (std::size_t t = 0; t + 2 < m_triangles.size(); t += 3) {
        const int a = m_triangles[t], b = m_triangles[t + 1], c = m_triangles[t + 2];
        if (!isVertexIndex(a) || !isVertexIndex(b) || !isVertexIndex(c))
            continue;
        area += 0.5 * crossOfCorners(m_vertices[static_cast<std::size_t>(a)],
                                     m_vertices[static_cast<std::size_t>(b)],
                                     m_vertices[static_cast<std::size_t>(c)]).magnitude();
    }
    return area;
}

bool BrelmBoundaryMesh::isValid() const
{
    // Only index count and range are checked; repeated corners and zero-area triangles still pass.
    if (m_vertices.empty() || m_triangles.empty() || m_triangles.size() % 3 != 0)
        return false;
    for (int index : m_triangles) {
        if (!isVertexIndex(index))
            return false;
    }
    return true;
}

bool BrelmBoundaryMesh::isWatertight() const
{
    if (!isValid())
        return false;
    // Every undirected edge must be shared by exactly two triangles, and winding direction is not
    // compared. A lone triangle has three edges used once, so it fails.
    for (const auto& edge : countEdgeUses(m_triangles)) {
        if (edge.second != 2)
            return false;
    }
    return true;
}

bool BrelmBoundaryMesh::isManifold() const
{
    if (!isValid())
        return false;
    // A lone triangle passes, since boundary edges used once are allowed; an edge carried by three
    // triangles fails.
    for (const auto& edge : countEdgeUses(m_triangles)) {
        if (edge.second > 2)
            return false;
    }
    return true;
}

void BrelmBoundaryMesh::removeDegenerateTriangles()
{
    std::vector<int> kept;
    kept.reserve(m_triangles.size());
    for (std::size_t t = 0; t + 2 < m_triangles.size(); t += 3) {
        const int a = m_triangles[t], b = m_triangles[t + 1], c = m_triangles[t + 2];
        // A repeated corner index marks a collapsed triangle without looking at coordinates.
        if (a == b || b == c || a == c)
            continue;
        // The area can be measured only when all corners are in range; a triangle with an
        // out-of-range index is kept as is.
        if (isVertexIndex(a) && isVertexIndex(b) && isVertexIndex(c)) {
            const double length = crossOfCorners(m_vertices[static_cast<std::size_t>(a)],
                                                 m_vertices[static_cast<std::size_t>(b)],
                                                 m_vertices[static_cast<std::size_t>(c)]).magnitude();
            // The cross length is twice the area, so triangles with area up to 5e-10 are dropped.
            if (length <= 1e-9)
                continue;
        }
        kept.push_back(a);
        kept.push_back(b);
        kept.push_back(c);
    }
    // The list is rebuilt from whole triples only, so any one or two trailing indices are
    // discarded.
    m_triangles.swap(kept);
}

void BrelmBoundaryMesh::removeDuplicateVertices(double tolerance)
{
    if (m_vertices.empty())
        return;

    // First occurrence wins, exactly as a scan of the unique list from its front would
    // decide; the welder only avoids the quadratic scan.
    BrelmPointWelder welder(tolerance);
    std::vector<BrelmPoint3D> unique;
    std::vector<int> mapping(m_vertices.size(), -1);
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
        // A negative result is taken to mean that no earlier kept point lies within tolerance.
        int target = welder.findFirstWithin(m_vertices[i]);
        if (target < 0) {
            // The value add returns becomes the new vertex index, so it has to equal the position
            // this point takes in unique.
            target = welder.add(m_vertices[i]);
            unique.push_back(m_vertices[i]);
        }
        // Example: vertices P, Q, P', with P' within tolerance of P, map to 0, 1, 0, and unique
        // holds P and Q.
        mapping[i] = target;
    }
    // An index outside the old list has no image; it is left as it was.
    for (int& index : m_triangles) {
        if (isVertexIndex(index))
            index = mapping[static_cast<std::size_t>(index)];
    }
    m_vertices.swap(unique);
    m_boundsValid = false;
}

void BrelmBoundaryMesh::optimizeVertexOrder()
{
    if (m_vertices.empty() || m_triangles.empty())
        return;

    // Pairs of (number of corner uses, old index). A vertex used by three triangles gets 3; one
    // used by none gets 0 and sorts last.
    std::vector<std::pair<int, int>> valence(m_vertices.size());
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
        valence[i] = std::make_pair(0, static_cast<int>(i));
    for (int index : m_triangles) {
        if (isVertexIndex(index))
            ++valence[static_cast<std::size_t>(index)].first;
    }
    // std::sort is not stable, so vertices with equal valence may come out in any order among
    // themselves.
    std::sort(valence.begin(), valence.end(),
              [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first > b.first; });

    std::vector<BrelmPoint3D> reordered;
    reordered.reserve(m_vertices.size());
    std::vector<int> oldToNew(m_vertices.size(), -1);
    for (std::size_t i = 0; i < valence.size(); ++i) {
        reordered.push_back(m_vertices[static_cast<std::size_t>(valence[i].second)]);
        oldToNew[static_cast<std::size_t>(valence[i].second)] = static_cast<int>(i);
    }
    for (int& index : m_triangles) {
        if (isVertexIndex(index))
            index = oldToNew[static_cast<std::size_t>(index)];
    }
    m_vertices.swap(reordered);
    // Vertex normals follow the old numbering, so they are dropped; face normals are cleared as
    // well, and both must be recomputed.
    m_vertexNormals.clear();
    m_faceNormals.clear();
    m_boundsValid = false;
}
