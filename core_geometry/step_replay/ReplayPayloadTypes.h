#pragma once
// The replay payload: an exact, self-contained description of the geometry and topology of an
// imported model, entity by entity, from which faces, shells and solids can be rebuilt. Plain
// value records holding no reference into the kernel.
//
// Ids are 1-based positions in the payload store's per-kind indexes; 0 means no entity.
// Lengths are in the model's unit, angles in radians, parameters those of the kernel's curves
// and surfaces.

#include "ovra_core_geometry_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ovra {

struct ReplayPoint3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A point in a face's parameter space.
struct ReplayPoint2d
{
    double u = 0.0;
    double v = 0.0;
};

// A 3-D curve.
struct ReplayCurvePayload
{
    // The edge's id; for the basis curve of a swept surface, the surface's id.
    std::uint64_t id = 0;
    std::string kind;
    // Bezier and B-spline curves only.
    std::int32_t degree = -1;
    double firstParameter = 0.0;
    double lastParameter = 0.0;
    std::vector<ReplayPoint3d> controlPoints;
    // Distinct knots, increasing, with their multiplicities.
    std::vector<double> knots;
    std::vector<std::int32_t> multiplicities;
    // One per pole, only for a rational curve.
    std::vector<double> weights;
    std::vector<double> analyticParameters;
};

// The curve of an edge in the parameter space of a face.
struct ReplayPcurvePayload
{
    std::string kind;
    std::int32_t degree = -1;
    double firstParameter = 0.0;
    double lastParameter = 0.0;
    std::vector<ReplayPoint2d> controlPoints;
    std::vector<double> knots;
    std::vector<std::int32_t> multiplicities;
    std::vector<double> weights;
    std::vector<double> analyticParameters;
};

// The surface of a face.
struct ReplaySurfacePayload
{
    // The id of its face.
    std::uint64_t id = 0;
    std::string kind;
    std::int32_t degreeU = -1;
    std::int32_t degreeV = -1;
    // Parameter box of the face on the surface.
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    std::int32_t poleRows = 0;
    std::int32_t poleCols = 0;
    // Row by row (rows over U, columns over V): pole (i, j) is element (i-1)*poleCols + (j-1).
    std::vector<ReplayPoint3d> controlPoints;
    std::vector<double> uKnots;
    std::vector<double> vKnots;
    std::vector<std::int32_t> uMultiplicities;
    std::vector<std::int32_t> vMultiplicities;
    // Only when the surface is rational in U or in V.
    std::vector<double> weights;
    std::vector<double> analyticParameters;
    // The generating curve of a surface of revolution or extrusion.
    bool hasBasisCurve = false;
    ReplayCurvePayload basisCurve;
};

// One use of an edge in a trim loop.
struct ReplayTrimCoedge
{
    std::uint64_t edgeId = 0;
    // The vertices at the start and end of the edge's curve parameter, whatever its
    // orientation in the wire.
    std::uint64_t startVertexId = 0;
    std::uint64_t endVertexId = 0;
    bool isDegenerated = false;
    // Closed on this face: two curves on the face.
    bool isSeam = false;
    bool hasStartVertexPoint = false;
    bool hasEndVertexPoint = false;
    bool hasStartVertexUv = false;
    bool hasEndVertexUv = false;
    ReplayPoint3d startVertexPoint;
    ReplayPoint3d endVertexPoint;
    ReplayPoint2d startVertexUv;
    ReplayPoint2d endVertexUv;
    // False when the edge is used reversed.
    bool orientation = true;
    bool hasCurve3d = false;
    bool hasPcurve = false;
    bool hasSecondaryPcurve = false;
    ReplayCurvePayload curve3d;
    ReplayPcurvePayload pcurve;
    // The curve of the other side of a seam.
    ReplayPcurvePayload secondaryPcurve;
};

struct ReplayTrimLoop
{
    bool isOuter = false;
    // In the order the wire is traversed on the face.
    std::vector<ReplayTrimCoedge> coedges;
};

struct ReplayFaceTrimPayload
{
    std::uint64_t faceId = 0;
    // Always the face id.
    std::uint64_t surfaceId = 0;
    // False when the face is reversed with respect to its surface.
    bool sameSense = true;
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    std::vector<ReplayTrimLoop> loops;
};

struct ReplayFacePayload
{
    std::uint64_t faceId = 0;
    ReplaySurfacePayload surface;
    ReplayFaceTrimPayload trim;
};

struct ReplayShellPayload
{
    std::uint64_t shellId = 0;
    // The closed flag stored on the shell.
    bool isClosed = false;
    std::vector<ReplayFacePayload> faces;
};

struct ReplaySolidPayload
{
    std::uint64_t solidId = 0;
    // The whole solid in the kernel's native B-rep text.
    std::string exactBrep;
    std::vector<ReplayShellPayload> shells;
};

// Curve kinds of the IR summary: the kernel's curve type plus one; 9 for any other type.
enum class ReplayCurveKind : std::int32_t
{
    None = 0,
    Line = 1,
    Circle = 2,
    Ellipse = 3,
    Hyperbola = 4,
    Parabola = 5,
    BezierCurve = 6,
    BSplineCurve = 7,
    OffsetCurve = 8,
    OtherCurve = 9
};

// Surface kinds of the IR summary: the kernel's surface type plus one.
enum class ReplaySurfaceKind : std::int32_t
{
    None = 0,
    Plane = 1,
    Cylinder = 2,
    Cone = 3,
    Sphere = 4,
    Torus = 5,
    BezierSurface = 6,
    BSplineSurface = 7,
    SurfaceOfRevolution = 8,
    SurfaceOfExtrusion = 9,
    OffsetSurface = 10,
    OtherSurface = 11
};

// Kind texts of the summary ("unknown_curve" / "unknown_surface" outside the enumerations).
// The payload's own surface kind texts differ for extrusion and offset surfaces.
OVRA_CORE_GEOMETRY_EXPORT const char* ToString(ReplayCurveKind kind);
OVRA_CORE_GEOMETRY_EXPORT const char* ToString(ReplaySurfaceKind kind);

} // namespace Ovra
