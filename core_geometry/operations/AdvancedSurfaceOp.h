#pragma once
// Advanced surfaces from OpenCASCADE shapes: the advanced loft, the blend between two edges,
// the surface network, patch and hole filling, face continuity, the two-rail sweep, surface
// extension, trimming, curve projection and surface intersection. Every operation is static,
// reads its inputs only, writes no message and never touches the document; a failure is a
// null shape (or a non-zero blend input status).

#include "ovra_core_geometry_export.h"

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <vector>

// Continuity between two surfaces, also the level of a filling constraint.
enum SurfaceContinuityLevel : std::int32_t
{
    SurfaceContinuityG0 = 0, // position only
    SurfaceContinuityG1 = 1, // tangent planes
    SurfaceContinuityG2 = 2  // curvature
};

// Outcome of ValidateBlendSurfaceInput; the values are also the order of its tests.
enum BlendSurfaceInputStatus : std::int32_t
{
    BlendInputOk = 0,
    BlendInputNullEdge1 = 1,
    BlendInputNullEdge2 = 2,
    BlendInputSameEdges = 3,
    BlendInputDegenerateEdge1 = 4,
    BlendInputDegenerateEdge2 = 5,
    BlendInputMissingSupportFace1 = 6,
    BlendInputMissingSupportFace2 = 7,
    BlendInputEdge1NotOnSupportFace1 = 8,
    BlendInputEdge2NotOnSupportFace2 = 9
};

// Options of the advanced loft; the field names are also the loft command's parameter keys.
struct OVRA_CORE_GEOMETRY_EXPORT AdvancedLoftOptions
{
    bool makeSolid = false;
    bool ruled = false;
    bool checkCompatibility = true;
    double tolerance = 1e-6;
    bool smoothing = true;
    // 0 C0, 1 C1, 2 C2.
    std::int32_t continuity = 1;
    // 2 to 14.
    std::int32_t maxDegree = 8;
    // 0 iso-parametric, 1 chord length, 2 centripetal.
    std::int32_t parametrization = 1;
    // 0 ignore guides, 1 pull interior sections toward them, 2 snap onto them or fail.
    std::int32_t guideMode = 1;
};

// One side of a constrained blend.
struct OVRA_CORE_GEOMETRY_EXPORT BlendBoundaryConstraint
{
    TopoDS_Edge edge;
    // The face the blend meets along edge; null when there is none.
    TopoDS_Face supportFace;
    // A SurfaceContinuityLevel value.
    std::int32_t continuity = 0;
};

struct OVRA_CORE_GEOMETRY_EXPORT BlendSurfaceBuildOptions
{
    BlendBoundaryConstraint boundary1;
    BlendBoundaryConstraint boundary2;
    // Shape factor of the blend; the builders clamp it to 0..2.
    double influence = 1.0;
    // Set by every caller; no operation reads it.
    bool reservedFlag = true;
};

struct OVRA_CORE_GEOMETRY_EXPORT BlendSurfaceOptions
{
    // 0..2, clamped.
    std::int32_t continuity = 0;
    double influence = 1.0;
    TopoDS_Face supportFace1;
    TopoDS_Face supportFace2;
};

struct OVRA_CORE_GEOMETRY_EXPORT FillHoleEdgeConstraint
{
    // 1-based position of the edge in the boundary wire's edge order.
    std::int32_t edgeIndex = 1;
    // A SurfaceContinuityLevel value.
    std::int32_t continuity = 1;
    // Carried with the constraint; not read.
    double weight = 1.0;
};

struct OVRA_CORE_GEOMETRY_EXPORT SurfaceNetworkBoundaryConstraint
{
    // 1-based position of the boundary wire in the network's input list.
    std::int32_t boundaryIndex = 1;
    std::int32_t continuity = 1;
    double weight = 1.0;
};

// How two faces meet; the defaults read as "no information". The field names are also the
// keys of the scripting result map.
struct OVRA_CORE_GEOMETRY_EXPORT SurfaceContinuityMetrics
{
    bool ok = false;
    bool hasSharedBoundary = false;
    double maxNormalAngleDeg = 180.0;
    double maxCurvatureDelta = 1e9;
    // A SurfaceContinuityLevel value.
    std::int32_t level = 0;
};

class OVRA_CORE_GEOMETRY_EXPORT AdvancedSurfaceOp
{
public:
    AdvancedSurfaceOp() = default;
    AdvancedSurfaceOp(const AdvancedSurfaceOp&) = default;
    AdvancedSurfaceOp& operator=(const AdvancedSurfaceOp&) { return *this; }
    AdvancedSurfaceOp& operator=(AdvancedSurfaceOp&&) { return *this; }

    // ---- advanced loft ----------------------------------------------------------------
    // Loft through the profiles (any shapes that give a wire), optionally steered by guides.
    // Sanitised options first, then up to three looser attempts; null when all fail.
    static TopoDS_Shape BuildAdvancedLoft(const std::vector<TopoDS_Shape>& profiles,
                                          const std::vector<TopoDS_Shape>& guides, const AdvancedLoftOptions& options);
    // The options the loft tries first. highRiskInput receives whether the input was judged
    // high-risk, adjusted whether the result differs from the normalised options (either
    // pointer may be null).
    static AdvancedLoftOptions SanitizeAdvancedLoftOptions(const std::vector<TopoDS_Shape>& profiles,
                                                           const std::vector<TopoDS_Shape>& guides,
                                                           const AdvancedLoftOptions& options,
                                                           bool* highRiskInput = nullptr, bool* adjusted = nullptr);

    // ---- blend between two edges ------------------------------------------------------
    static BlendSurfaceInputStatus ValidateBlendSurfaceInput(const BlendSurfaceBuildOptions& options);
    // True when a side names a support face or asks for G1 or G2.
    static bool RequiresConstrainedBlendSolve(const BlendSurfaceBuildOptions& options);
    // Closed wire: edge 1, a straight side, edge 2, a straight side; null when none can be made.
    static TopoDS_Wire BuildBlendBoundaryFrame(const BlendSurfaceBuildOptions& options);
    // The frame filled by FillHole with position constraints.
    static TopoDS_Face BuildBlendBoundarySeedSurface(const BlendSurfaceBuildOptions& options);
    // The callers' entry point: the filled frame on the constrained route when it is valid,
    // else the free blend.
    static TopoDS_Face BuildBlendSurface(const BlendSurfaceBuildOptions& options);
    static TopoDS_Face BuildBlendSurface(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2,
                                         const BlendSurfaceOptions& options);
    static TopoDS_Face BuildBlendSurface(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2, std::int32_t continuity,
                                         double influence);

    // ---- patch and hole filling -------------------------------------------------------
    // Plate filling of the wire through the points; stiffness picks degree, iterations and
    // tolerance, continuity applies to every edge.
    static TopoDS_Face BuildPatchSurface(const TopoDS_Wire& boundary, const std::vector<gp_Pnt>& points,
                                         double stiffness, std::int32_t continuity);
    // Filling with a level per edge (the default level, replaced by per-edge constraints),
    // falling back to position constraints and then to a plain face on the wire.
    static TopoDS_Face FillHole(const TopoDS_Wire& boundary, const std::vector<FillHoleEdgeConstraint>& constraints,
                                SurfaceContinuityLevel level);
    static TopoDS_Face FillHole(const TopoDS_Wire& boundary, SurfaceContinuityLevel level);

    // ---- surface network --------------------------------------------------------------
    // A side surface through the closed boundaries in order, capped at both ends and sewn;
    // else one filled face per boundary, sewn.
    static TopoDS_Shape BuildSurfaceNetwork(const std::vector<TopoDS_Wire>& boundaries,
                                            const std::vector<SurfaceNetworkBoundaryConstraint>& constraints,
                                            SurfaceContinuityLevel continuityHint);
    static TopoDS_Shape BuildSurfaceNetwork(const std::vector<TopoDS_Wire>& boundaries,
                                            SurfaceContinuityLevel continuityHint);

    // ---- sweep, extend, trim, project, intersect ----------------------------------------
    static TopoDS_Shape BuildSweep2(const TopoDS_Shape& rail1, const TopoDS_Shape& rail2,
                                    const std::vector<TopoDS_Shape>& sections, std::int32_t continuity);
    // edgeIndex 1 U min, 2 U max, 3 V min, 4 V max (anything else U max); continuity 0..2.
    static TopoDS_Shape ExtendSurface(const TopoDS_Face& face, double distance, std::int32_t edgeIndex,
                                      std::int32_t continuity);
    // The face split along the curves (projected onto it first when asked): all pieces.
    static TopoDS_Shape TrimSurface(const TopoDS_Face& face, const TopoDS_Shape& curves, bool projectCurve);
    // Along the direction when one is given, else along the surface normal, onto the
    // target's first face.
    static TopoDS_Shape ProjectCurveToSurface(const TopoDS_Shape& curve, const TopoDS_Shape& target,
                                              const gp_Dir* direction);
    static TopoDS_Shape IntersectSurfaces(const TopoDS_Shape& shapeA, const TopoDS_Shape& shapeB);

    // ---- face continuity --------------------------------------------------------------
    // Normal angle and curvature difference at the middle of the first shared edge, with the
    // faces' orientation applied (both normals point out of their faces).
    static SurfaceContinuityMetrics EvaluateFaceContinuity(const TopoDS_Face& faceA, const TopoDS_Face& faceB,
                                                           double tolerance);
};

// Same as AdvancedSurfaceOp::BuildBlendSurface with the same arguments.
OVRA_CORE_GEOMETRY_EXPORT TopoDS_Face BuildBlendSurfaceWithOptions(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2,
                                                                   const BlendSurfaceOptions& options);
