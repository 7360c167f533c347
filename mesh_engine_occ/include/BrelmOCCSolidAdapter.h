#pragma once
// An OpenCASCADE shape (solid, shell, compound, ...) seen by the mesh engine as a solid
// geometry: one face adapter per face occurrence, the shape's box, point containment and
// distances, and the topology counts the mesh generator reports. Exploration runs lazily,
// once, on the first query that needs it; one adapter is used by one thread at a time.

#include "brelm_occ_export.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <TopoDS_Shape.hxx>

#include <memory>
#include <vector>

class BrelmOCCFaceAdapter;

class BRELM_OCC_EXPORT BrelmOCCSolidAdapter : public BrelmMeshGeomSolidInterface {
public:
    explicit BrelmOCCSolidAdapter(const TopoDS_Shape& shape);
    // An independent adapter over its own copy of the shape, explored anew.
    BrelmOCCSolidAdapter(const BrelmOCCSolidAdapter& other);
    BrelmOCCSolidAdapter& operator=(const BrelmOCCSolidAdapter&) = delete;
    ~BrelmOCCSolidAdapter() override;

    int getFaceCount() const override;
    BrelmMeshGeomFaceInterface* getFace(int index) const override;
    // A shape without geometry gives the origin for both corners.
    void getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const override;
    // No volume is computed: always 0.
    double getVolume() const override;
    // Points on the boundary count as inside.
    bool isPointInside(const BrelmPoint3D& point, double tolerance) const override;
    // NaN when the distance cannot be computed.
    double distanceToSurface(const BrelmPoint3D& point, double tolerance) const override;
    double localFeatureSize(const BrelmPoint3D& point, double size) const override;

    BrelmOCCFaceAdapter* getFaceAdapter(int index) const;
    // Distinct edges and vertices (by shared topological data), and edges met three times
    // or more when the shape is explored.
    int getEdgeCount() const;
    int getVertexCount() const;
    int getNonManifoldEdgeCount() const;
    bool hasNonManifoldEdges() const;
    const TopoDS_Shape& occShape() const { return m_shape; }

private:
    struct Topology;

    void ensureFaces() const;
    void ensureEdges() const;
    void ensureVertices() const;

    TopoDS_Shape m_shape;
    std::unique_ptr<Topology> m_topology;
};
