#pragma once
// The face geometry every mesher reads: a trimmed parametric surface patch. Implementations
// (the CAD kernel adapter, the CAD callback adapter) must allow concurrent calls on distinct
// faces of one solid, and guard their own lazily filled caches.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <vector>

class BRELM_MESH_EXPORT BrelmMeshGeomFaceInterface {
public:
    enum SurfaceType {
        Plane = 0,
        Cylinder = 1,
        Sphere = 2,
        Cone = 3,
        Torus = 4,
        FreeForm = 5,
        Unknown = 6
    };

    struct BoundaryEdgeSample {
        int edgeId = 0;
        int startVertexId = 0;
        int endVertexId = 0;
        double firstParameter = 0.0;
        double lastParameter = 0.0;
        std::vector<BrelmPoint2D> uvPoints;
        std::vector<double> parameters;
    };

    BrelmMeshGeomFaceInterface();
    BrelmMeshGeomFaceInterface(const BrelmMeshGeomFaceInterface& other);
    BrelmMeshGeomFaceInterface& operator=(const BrelmMeshGeomFaceInterface& other);
    virtual ~BrelmMeshGeomFaceInterface();

    virtual void getParameterRangeU(double& uMin, double& uMax) const = 0;
    virtual void getParameterRangeV(double& vMin, double& vMax) const = 0;
    // Writes only through the non-null pointers; second derivatives in the order uu, vv, uv.
    virtual void evaluate(double u, double v, BrelmPoint3D* point, BrelmVector3D* du, BrelmVector3D* dv,
                          BrelmVector3D* duu, BrelmVector3D* dvv, BrelmVector3D* duv) const = 0;
    virtual int getLoopCount() const = 0;
    virtual bool isInsideParameterSpace(double u, double v) const = 0;
    virtual bool isOrientationReversed() const;
    virtual bool isUPeriodic() const;
    virtual bool isVPeriodic() const;
    virtual double getUPeriod() const;
    virtual double getVPeriod() const;
    virtual bool getBoundaryUVLoops(std::vector<std::vector<BrelmPoint2D>>& loops, int samplesPerEdge,
                                    double tolerance) const;
    virtual bool getBoundaryEdgeLoops(std::vector<std::vector<BoundaryEdgeSample>>& loops, int samplesPerEdge,
                                      double tolerance) const;
    virtual SurfaceType getSurfaceType() const = 0;

    BrelmPoint3D evaluatePosition(double u, double v) const;
    // du x dv normalised; the face orientation is not applied.
    BrelmVector3D evaluateNormal(double u, double v) const;
};
