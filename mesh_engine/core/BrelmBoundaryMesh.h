#pragma once
// A lightweight indexed triangle surface: shared vertices, three corner indices per
// triangle in winding order, optional face and vertex normals and a cached bounding box.
// Offers the usual surface checks and clean-ups. The class enforces no invariant; isValid
// reports index-count and index-range faults.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <vector>

class BRELM_MESH_EXPORT BrelmBoundaryMesh
{
public:
    BrelmBoundaryMesh();

    void addVertex(const BrelmPoint3D& vertex);
    void addTriangle(int a, int b, int c);
    void setVertices(const std::vector<BrelmPoint3D>& vertices);
    void setTriangles(const std::vector<int>& triangles);
    void clear();

    const std::vector<BrelmPoint3D>& getVertices() const { return m_vertices; }
    const std::vector<int>& getTriangles() const { return m_triangles; }
    const std::vector<BrelmVector3D>& getVertexNormals() const { return m_vertexNormals; }
    const std::vector<BrelmVector3D>& getFaceNormals() const { return m_faceNormals; }
    int getVertexCount() const;
    int getTriangleCount() const;
    // (0, 0, 0) for an index outside the vertex list.
    BrelmPoint3D getVertex(int index) const;
    BrelmBoundingBox getBoundingBox() const;

    void computeFaceNormals();
    // Unweighted mean of the incident face normals; computes the face normals first when
    // there are none (callers refresh them after changing the triangles).
    void computeVertexNormals();
    double getSurfaceArea() const;

    bool isValid() const;
    bool isWatertight() const;
    // Judges edges only: at most two triangles per edge.
    bool isManifold() const;

    void removeDegenerateTriangles();
    void removeDuplicateVertices(double tolerance);
    // Puts vertices of higher valence first.
    void optimizeVertexOrder();

private:
    void updateBoundingBox() const;
    BrelmVector3D computeTriangleNormal(int triangle) const;
    bool isVertexIndex(int index) const;

    std::vector<BrelmPoint3D> m_vertices;
    std::vector<int> m_triangles;
    std::vector<BrelmVector3D> m_vertexNormals;
    std::vector<BrelmVector3D> m_faceNormals;
    mutable BrelmBoundingBox m_bounds;
    mutable bool m_boundsValid;
};
