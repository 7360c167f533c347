#pragma once
// One face of a cad object presented to the engine's surface generator through its
// callbacks, and the per-face preparation that builds such adapters for a compute.

#include "BrelmMeshGeomFaceInterface.h"
#include "CadDescriptionInternal.h"

#include <vector>

struct zelsurf_session_t;

namespace brelm {

// One edge of a face as the adapter sees it: a copy of the cad object's edge data.
struct BrelmCadEdgeSample {
    int id = 0;
    double tmin = 0.0;
    double tmax = 0.0;
    cad_curv_fn curve = nullptr;
    void* userData = nullptr;
    bool internal = false;
    std::vector<CadDiscretizationSample> samples;
    bool hasDiscretization = false;
};

struct BrelmCadFaceParamRange {
    double umin = 0.0;
    double umax = 0.0;
    double vmin = 0.0;
    double vmax = 0.0;
};

// Evaluates through the caller's surface callback and hands the face's edges over as one
// loop, in the caller's order. Const and stateless: faces are meshed concurrently.
class BrelmCadFaceAdapter : public BrelmMeshGeomFaceInterface {
public:
    BrelmCadFaceAdapter(int faceId, cad_surf_fn surface, void* userData, const std::vector<BrelmCadEdgeSample>& edges,
                        const BrelmCadFaceParamRange& range);
    BrelmCadFaceAdapter(const BrelmCadFaceAdapter& other) = default;
    BrelmCadFaceAdapter& operator=(const BrelmCadFaceAdapter& other) = default;
    ~BrelmCadFaceAdapter() override = default;

    int getFaceId() const { return m_faceId; }
    const std::vector<BrelmCadEdgeSample>& edges() const { return m_edges; }

    void getParameterRangeU(double& min, double& max) const override;
    void getParameterRangeV(double& min, double& max) const override;
    void evaluate(double u, double v, BrelmPoint3D* point, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override;
    int getLoopCount() const override;
    bool isInsideParameterSpace(double u, double v) const override;
    bool getBoundaryEdgeLoops(std::vector<std::vector<BoundaryEdgeSample>>& loops, int samples,
                              double tolerance) const override;
    SurfaceType getSurfaceType() const override;

private:
    int m_faceId;
    cad_surf_fn m_surface;
    void* m_userData;
    std::vector<BrelmCadEdgeSample> m_edges;
    BrelmCadFaceParamRange m_range;
};

// The straight chord of one edge: its end points on the surface.
struct CadEdgeChord {
    bool valid = false;
    double uStart = 0.0;
    double vStart = 0.0;
    double uEnd = 0.0;
    double vEnd = 0.0;
    BrelmPoint3D start;
    BrelmPoint3D end;
    double length = 0.0;
};

struct CadEdgeClosePair {
    uint64_t first = 0;
    uint64_t second = 0;
    BrelmPoint3D position;
};

bool computeCadEdgeChord(const BrelmCadEdgeSample& edge, cad_surf_fn surface, void* userData, CadEdgeChord& chord);
double tinyEdgeLength(const zelsurf_session_t* session, const std::vector<CadEdgeChord>& chords);
std::vector<CadEdgeClosePair> findCloseAdjacentEdges(const std::vector<BrelmCadEdgeSample>& edges,
                                                     const std::vector<CadEdgeChord>& chords, double length);
// Reports tiny edges of the face and drops them when cleanup was asked for and at least
// three edges stay.
void preprocessCadFaceEdges(zelsurf_session_t* session, int faceId, cad_surf_fn surface, void* userData,
                            std::vector<BrelmCadEdgeSample>& edges);
bool isCadFaceOptimisedOut(const zelsurf_session_t* session, cad_surf_fn surface, void* userData,
                           const std::vector<BrelmCadEdgeSample>& edges);
double chordPolygonArea(const std::vector<CadEdgeChord>& chords);

// One adapter per face that can be meshed, appended to adapters (the caller deletes them);
// false when none could be made.
bool buildCadFaceAdapters(zelsurf_session_t* session, cad_t* cad, std::vector<BrelmMeshGeomFaceInterface*>& adapters,
                          int samplesPerEdge);

} // namespace brelm
