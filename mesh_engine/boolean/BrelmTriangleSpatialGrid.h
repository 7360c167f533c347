#pragma once
// Search structures of the mesh Boolean: a dense uniform grid over the triangles of one mesh
// (which triangles may meet a query triangle), and a sparse hashed grid over intersection
// edges (which edges may meet a triangle). Both answer candidates only; exact tests follow.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// A straight segment along which two triangles of different meshes cut each other.
struct BRELM_MESH_EXPORT BrelmIntersectionEdge {
    BrelmPoint3D start;
    BrelmPoint3D end;
};

class BRELM_MESH_EXPORT BrelmTriangleSpatialGrid {
public:
    BrelmTriangleSpatialGrid() = default;

    // Faces index the vertex list; only their first three numbers are used. Face numbers are
    // positions in the face list.
    void build(const std::vector<BrelmPoint3D>& vertices, const std::vector<std::vector<int>>& faces, int resolution);
    // Faces in the cells the query's box covers (clamped to the grid), each once.
    std::vector<int> queryCandidates(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) const;
    bool isBuilt() const { return m_built; }
    int getTriangleCount() const { return m_triangleCount; }

private:
    int cellIndex(int i, int j, int k) const { return i + m_resolution * (j + m_resolution * k); }
    int worldToCell(double value, double axisMinimum, double axisCellSize) const;
    static void triangleAABB(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, double& minX,
                             double& minY, double& minZ, double& maxX, double& maxY, double& maxZ);

    int m_resolution = 0;
    bool m_built = false;
    double m_minX = 0.0, m_minY = 0.0, m_minZ = 0.0;
    double m_maxX = 0.0, m_maxY = 0.0, m_maxZ = 0.0;
    double m_cellX = 1.0, m_cellY = 1.0, m_cellZ = 1.0;
    std::vector<std::vector<int>> m_cells;
    int m_triangleCount = 0;
};

class BRELM_MESH_EXPORT BrelmIntersectionEdgeIndex {
public:
    BrelmIntersectionEdgeIndex() = default;

    // A cell size of 1e-15 or less asks for one inferred from the edges.
    void build(const std::vector<BrelmIntersectionEdge>& edges, double cellSize);
    std::vector<int> queryCandidateEdges(const BrelmPoint3D& boxMinimum, const BrelmPoint3D& boxMaximum) const;
    std::vector<int> queryCandidateEdgesForTriangle(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                    const BrelmPoint3D& c) const;
    bool isBuilt() const { return m_built; }
    int getEdgeCount() const { return m_edgeCount; }
    double getCellSize() const { return m_cellSize; }

private:
    static void edgeAABB(const BrelmIntersectionEdge& edge, double& minX, double& minY, double& minZ, double& maxX,
                         double& maxY, double& maxZ);
    static std::int64_t hashKey(int x, int y, int z);
    double inferCellSize(const std::vector<BrelmIntersectionEdge>& edges) const;
    void worldToCell(double x, double y, double z, int& cx, int& cy, int& cz) const;

    double m_cellSize = 1.0;
    bool m_built = false;
    int m_edgeCount = 0;
    double m_minX = 0.0, m_minY = 0.0, m_minZ = 0.0;
    double m_maxX = 0.0, m_maxY = 0.0, m_maxZ = 0.0;
    std::unordered_map<std::int64_t, std::vector<int>> m_cells;
};
