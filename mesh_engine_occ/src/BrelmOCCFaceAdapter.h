#pragma once
// One OpenCASCADE face seen by the mesh engine as a face geometry. The surface's ranges,
// periodicity and kind are read once, on the first query; the inside classifier is built
// on the first inside test. Both are guarded, so the mesher may query one face from several
// threads.
//
// Edge and vertex ids come from a process-wide registry keyed by the shared topological data
// of the entity, so one edge or vertex has one id in every face that uses it. Seam edges get
// fresh negative ids, and a closed edge whose two ends lie one period apart gets two fresh
// synthetic vertex ids, each value handed out once whatever the thread.

#include "BrelmMeshGeomFaceInterface.h"

#include <Geom_Surface.hxx>
#include <TopoDS_Face.hxx>

#include <memory>
#include <mutex>
#include <vector>

class BRepTopAdaptor_FClass2d;
class TopoDS_Shape;

class BrelmOCCFaceAdapter : public BrelmMeshGeomFaceInterface {
public:
    explicit BrelmOCCFaceAdapter(const TopoDS_Face& face);
    BrelmOCCFaceAdapter(const BrelmOCCFaceAdapter&) = delete;
    BrelmOCCFaceAdapter& operator=(const BrelmOCCFaceAdapter&) = delete;
    ~BrelmOCCFaceAdapter() override;

    void getParameterRangeU(double& min, double& max) const override;
    void getParameterRangeV(double& min, double& max) const override;
    void evaluate(double u, double v, BrelmPoint3D* point, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override;
    int getLoopCount() const override;
    bool isInsideParameterSpace(double u, double v) const override;
    bool isOrientationReversed() const override;
    bool isUPeriodic() const override;
    bool isVPeriodic() const override;
    double getUPeriod() const override;
    double getVPeriod() const override;
    // Points of every wire in the wire's direction; loops of fewer than three points dropped.
    bool getBoundaryUVLoops(std::vector<std::vector<BrelmPoint2D>>& loops, int samples,
                            double tolerance) const override;
    bool getBoundaryEdgeLoops(std::vector<std::vector<BoundaryEdgeSample>>& loops, int samples,
                              double tolerance) const override;
    SurfaceType getSurfaceType() const override;

    const TopoDS_Face& occFace() const { return m_face; }

    // Registry id of the shape's topological entity (1, 2, ... in order of first lookup);
    // -1 for a null shape.
    static int lockedCacheLookup(const TopoDS_Shape& shape);

    // t brought into [lo, hi] by whole periods; the upper end maps to the lower one.
    static double wrapPeriodicParameter(double t, double lo, double hi, double period);
    // Depth of the adaptive edge sampler for a sample count (0 meaning 64).
    static int adaptiveDepth(int samples);

private:
    struct Info {
        double uMin = 0.0, uMax = 1.0, vMin = 0.0, vMax = 1.0;
        bool uPeriodic = false, vPeriodic = false;
        double uPeriod = 0.0, vPeriod = 0.0;
        bool reversed = false;
        SurfaceType surfaceType = Unknown;
        double tolerance = 0.0;
        Handle(Geom_Surface) surface;
    };

    // Runs the set-up once and returns its results.
    const Info& info() const;
    void wrap(const Info& in, double& u, double& v) const;

    TopoDS_Face m_face;
    mutable std::once_flag m_setUp;
    mutable Info m_info;
    mutable std::mutex m_classifierMutex;
    mutable std::unique_ptr<BRepTopAdaptor_FClass2d> m_classifier;
};
