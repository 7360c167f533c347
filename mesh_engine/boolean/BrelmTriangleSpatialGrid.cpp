/*
 * Two spatial indexes that narrow pairwise tests down to nearby candidates.
 * BrelmTriangleSpatialGrid covers the padded bounding box of a vertex list with resolution³ equal
 * cells and records each face index in every cell its bounding box overlaps. queryCandidates maps
 * a query triangle's box the same way and returns each face once. BrelmIntersectionEdgeIndex keeps
 * a sparse map from hashed integer cell coordinates to edge indices, using a given or inferred
 * cell size, and answers box or triangle queries. Both return candidates only, to be tested
 * exactly by the caller, and both answer empty until build succeeds.
 */
#include "BrelmTriangleSpatialGrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

void BrelmTriangleSpatialGrid::triangleAABB(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                            double& minX, double& minY, double& minZ, double& maxX, double& maxY,
                                            double& maxZ)
{
    minX = std::min({a.getX(), b.getX(), c.getX()});
    minY = std::min({a.getY(), b.getY(), c.getY()});
    minZ = std::min({a.getZ(), b.getZ(), c.getZ()});
    maxX = std::max({a.getX(), b.getX(), c.getX()});
    maxY = std::max({a.getY(), b.getY(), c.getY()});
    maxZ = std::max({a.getZ(), b.getZ(), c.getZ()});
}

// Truncated toward zero, then clamped into the grid: boxes beyond it land in border cells.
int BrelmTriangleSpatialGrid::worldToCell(double value, double axisMinimum, double axisCellSize) const
{
    const double cell = (value - axisMinimum) / axisCellSize;
    // !(cell > 0) also catches NaN. With minimum 0, cell size 0.5 and resolution 4, value 1.3
    // gives 2.6 and cell 2, while value 5 gives 10 and is clamped to cell 3.
    if (!(cell > 0.0))
        return 0;
    if (cell >= static_cast<double>(m_resolution - 1))
        return m_resolution - 1;
    return static_cast<int>(cell);
}

void BrelmTriangleSpatialGrid::build(const std::vector<BrelmPoint3D>& vertices,
                                     const std::vector<std::vector<int>>& faces, int resolution)
{
    // State is cleared first, so rejected input leaves the grid unbuilt and every query empty.
    m_built = false;
    m_triangleCount = 0;
    m_cells.clear();
    if (vertices.empty() || faces.empty() || resolution < 1)
        return;
    m_resolution = resolution;
    m_minX = m_minY = m_minZ = DBL_MAX;
    m_maxX = m_maxY = m_maxZ = -DBL_MAX;
    for (const BrelmPoint3D& p : vertices) {
        m_minX = std::min(m_minX, p.getX());
        m_minY = std::min(m_minY, p.getY());
        m_minZ = std::min(m_minZ, p.getZ());
        m_maxX = std::max(m_maxX, p.getX());
        m_maxY = std::max(m_maxY, p.getY());
        m_maxZ = std::max(m_maxZ, p.getZ());
    }
    // Widens each axis by 1e-6 on both sides so that a mesh flat along an axis normally gets a
    // nonzero extent. The 1.0 fallback in cellSize covers an extent of zero.
    const double margin = 1e-6;
    m_minX -= margin;
    m_minY -= margin;
    m_minZ -= margin;
    m_maxX += margin;
    m_maxY += margin;
    m_maxZ += margin;
    auto cellSize = [resolution](double lo, double hi) { return hi - lo > 0.0 ? (hi - lo) / resolution : 1.0; };
    m_cellX = cellSize(m_minX, m_maxX);
    m_cellY = cellSize(m_minY, m_maxY);
    m_cellZ = cellSize(m_minZ, m_maxZ);
    m_cells.assign(static_cast<std::size_t>(resolution * resolution * resolution), {});
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::vector<int>& face = faces[f];
        // Faces with fewer than three indices are skipped and not counted, and longer faces are
        // indexed by their first three vertices only. The stored value is the position in faces,
        // so skipped entries leave gaps. Indices must be valid positions in vertices.
        if (face.size() < 3)
            continue;
        double x0, y0, z0, x1, y1, z1;
        triangleAABB(vertices[face[0]], vertices[face[1]], vertices[face[2]], x0, y0, z0, x1, y1, z1);
        const int i0 = worldToCell(x0, m_minX, m_cellX), i1 = worldToCell(x1, m_minX, m_cellX);
        const int j0 = worldToCell(y0, m_minY, m_cellY), j1 = worldToCell(y1, m_minY, m_cellY);
        const int k0 = worldToCell(z0, m_minZ, m_cellZ), k1 = worldToCell(z1, m_minZ, m_cellZ);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                for (int k = k0; k <= k1; ++k)
                    m_cells[cellIndex(i, j, k)].push_back(static_cast<int>(f));
        ++m_triangleCount;
    }
    m_built = true;
}

std::vector<int> BrelmTriangleSpatialGrid::queryCandidates(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                           const BrelmPoint3D& c) const
{
    std::vector<int> result;
    if (!m_built)
        return result;
    double x0, y0, z0, x1, y1, z1;
    triangleAABB(a, b, c, x0, y0, z0, x1, y1, z1);
    const int i0 = worldToCell(x0, m_minX, m_cellX), i1 = worldToCell(x1, m_minX, m_cellX);
    const int j0 = worldToCell(y0, m_minY, m_cellY), j1 = worldToCell(y1, m_minY, m_cellY);
    const int k0 = worldToCell(z0, m_minZ, m_cellZ), k1 = worldToCell(z1, m_minZ, m_cellZ);
    // A face spanning several cells is reported once, in the order it is first met.
    std::unordered_set<int> seen;
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j)
            for (int k = k0; k <= k1; ++k)
                for (int face : m_cells[cellIndex(i, j, k)])
                    if (seen.insert(face).second)
                        result.push_back(face);
    return result;
}

void BrelmIntersectionEdgeIndex::edgeAABB(const BrelmIntersectionEdge& e, double& minX, double& minY, double& minZ,
                                          double& maxX, double& maxY, double& maxZ)
{
    minX = std::min(e.start.getX(), e.end.getX());
    minY = std::min(e.start.getY(), e.end.getY());
    minZ = std::min(e.start.getZ(), e.end.getZ());
    maxX = std::max(e.start.getX(), e.end.getX());
    maxY = std::max(e.start.getY(), e.end.getY());
    maxZ = std::max(e.start.getZ(), e.end.getZ());
}

std::int64_t BrelmIntersectionEdgeIndex::hashKey(int x, int y, int z)
{
    // Three fixed multipliers are combined by XOR. Different cells can share a key, so a bucket
    // may hold edges of other cells, which only adds candidates.
    return (static_cast<std::int64_t>(x) * 73856093) ^ (static_cast<std::int64_t>(y) * 19349663) ^
           (static_cast<std::int64_t>(z) * 83492791);
}

double BrelmIntersectionEdgeIndex::inferCellSize(const std::vector<BrelmIntersectionEdge>& edges) const
{
    if (edges.empty())
        return 1.0;
    std::vector<double> lengths;
    lengths.reserve(edges.size());
    for (const BrelmIntersectionEdge& e : edges)
        lengths.push_back(e.start.distanceTo(e.end));
    std::sort(lengths.begin(), lengths.end());
    // For even counts this takes the upper median: lengths 1, 2, 3, 10 give 3 and a cell size of
    // 6. If it is about zero, the bounding-box diagonal over ten is used, which needs the bounds
    // that build sets before calling this. With no extent either, the result is 1.0.
    const double median = lengths[lengths.size() / 2];
    if (median > 1e-12)
        return 2.0 * median;
    const double dx = m_maxX - m_minX, dy = m_maxY - m_minY, dz = m_maxZ - m_minZ;
    const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    return diagonal > 1e-12 ? diagonal / 10.0 : 1.0;
}

void BrelmIntersectionEdgeIndex::worldToCell(double x, double y, double z, int& cx, int& cy, int& cz) const
{
    // floor, not truncation, so x = −0.3 with cell size 1 gives cell −1 rather than 0. Cells are
    // unbounded because the hash accepts any integers.
    cx = static_cast<int>(std::floor(x / m_cellSize));
    cy = static_cast<int>(std::floor(y / m_cellSize));
    cz = static_cast<int>(std::floor(z / m_cellSize));
}

void BrelmIntersectionEdgeIndex::build(const std::vector<BrelmIntersectionEdge>& edges, double cellSize)
{
    m_built = false;
    m_edgeCount = 0;
    m_cells.clear();
    // An empty edge list still counts as built; queries then return empty because m_edgeCount is
    // zero.
    if (edges.empty()) {
        m_built = true;
        return;
    }
    m_edgeCount = static_cast<int>(edges.size());
    m_minX = m_minY = m_minZ = DBL_MAX;
    m_maxX = m_maxY = m_maxZ = -DBL_MAX;
    for (const BrelmIntersectionEdge& e : edges)
        for (const BrelmPoint3D& p : {e.start, e.end}) {
            m_minX = std::min(m_minX, p.getX());
            m_minY = std::min(m_minY, p.getY());
            m_minZ = std::min(m_minZ, p.getZ());
            m_maxX = std::max(m_maxX, p.getX());
            m_maxY = std::max(m_maxY, p.getY());
            m_maxZ = std::max(m_maxZ, p.getZ());
        }
    // A cell size at or below 1e-15, including zero or a negative value, asks for inference.
    m_cellSize = cellSize > 1e-15 ? cellSize : inferCellSize(edges);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        double x0, y0, z0, x1, y1, z1;
        edgeAABB(edges[i], x0, y0, z0, x1, y1, z1);
        int a0, b0, c0, a1, b1, c1;
        worldToCell(x0, y0, z0, a0, b0, c0);
        worldToCell(x1, y1, z1, a1, b1, c1);
        // Each edge is entered in every cell of its bounding box, so a long diagonal edge fills
        // many cells.
        for (int x = a0; x <= a1; ++x)
            for (int y = b0; y <= b1; ++y)
                for (int z = c0; z <= c1; ++z)
                    m_cells[hashKey(x, y, z)].push_back(static_cast<int>(i));
    }
    m_built = true;
}

std::vector<int> BrelmIntersectionEdgeIndex::queryCandidateEdges(const BrelmPoint3D& lo, const BrelmPoint3D& hi) const
{
    std::vector<int> result;
    // Not built, no edges, or an inverted box (lo above hi on any axis) gives an empty result.
    if (!m_built || m_edgeCount == 0 || lo.getX() > hi.getX() || lo.getY() > hi.getY() || lo.getZ() > hi.getZ())
        return result;
    int a0, b0, c0, a1, b1, c1;
    worldToCell(lo.getX(), lo.getY(), lo.getZ(), a0, b0, c0);
    worldToCell(hi.getX(), hi.getY(), hi.getZ(), a1, b1, c1);
    std::unordered_set<int> seen;
    for (int x = a0; x <= a1; ++x)
        for (int y = b0; y <= b1; ++y)
            for (int z = c0; z <= c1; ++z) {
                auto it = m_cells.find(hashKey(x, y, z));
                // Cells that never received an edge have no entry and are skipped.
                if (it == m_cells.end())
                    continue;
                for (int edge : it->second)
                    if (seen.insert(edge).second)
                        result.push_back(edge);
            }
    return result;
}

std::vector<int> BrelmIntersectionEdgeIndex::queryCandidateEdgesForTriangle(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                                            const BrelmPoint3D& c) const
{
    // Queries the triangle's axis-aligned bounding box, so returned edges need only overlap that
    // box, not the triangle.
    const BrelmPoint3D lo(std::min({a.getX(), b.getX(), c.getX()}), std::min({a.getY(), b.getY(), c.getY()}),
                          std::min({a.getZ(), b.getZ(), c.getZ()}));
    const BrelmPoint3D hi(std::max({a.getX(), b.getX(), c.getX()}), std::max({a.getY(), b.getY(), c.getY()}),
                          std::max({a.getZ(), b.getZ(), c.getZ()}));
    return queryCandidateEdges(lo, hi);
}
