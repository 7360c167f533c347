#pragma once
// Reserved interface for edge curves; no mesher reads it yet.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

class BRELM_MESH_EXPORT BrelmMeshGeomEdgeInterface {
public:
    BrelmMeshGeomEdgeInterface();
    BrelmMeshGeomEdgeInterface(const BrelmMeshGeomEdgeInterface& other);
    BrelmMeshGeomEdgeInterface& operator=(const BrelmMeshGeomEdgeInterface& other);
    virtual ~BrelmMeshGeomEdgeInterface();

    virtual void getParameterRange(double& tMin, double& tMax) const = 0;
    // Writes only through the non-null pointers.
    virtual void evaluate(double t, BrelmPoint3D* point, BrelmVector3D* dt) const = 0;
    virtual double getLength() const = 0;
    virtual int getStartVertexId() const = 0;
    virtual int getEndVertexId() const = 0;
};
