#pragma once
// The replay IR summary: a flat, id-based inventory of the B-rep of an imported model's root
// shapes (vertices, curve and surface kinds and sizes, faces with their loops and coedges,
// shells, solids) and histograms of the curve and surface kinds. It carries no control points
// or parameters; those are in the payload. Ids agree with the payload store's for the same
// roots; loops and coedges are numbered from 1 in creation order.

#include "ReplayPayloadTypes.h"
#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Ovra {

struct ReplayIRVertex
{
    std::uint64_t id = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct ReplayIRCurve
{
    std::uint64_t id = 0;
    ReplayCurveKind kind = ReplayCurveKind::None;
    std::int32_t degree = -1;
    std::int32_t poleCount = 0;
    std::int32_t knotCount = 0;
    std::uint64_t startVertexId = 0;
    std::uint64_t endVertexId = 0;
};

struct ReplayIRSurface
{
    std::uint64_t id = 0;
    ReplaySurfaceKind kind = ReplaySurfaceKind::None;
    std::int32_t degreeU = -1;
    std::int32_t degreeV = -1;
    std::int32_t poleRows = 0;
    std::int32_t poleCols = 0;
    std::int32_t uKnotCount = 0;
    std::int32_t vKnotCount = 0;
};

struct ReplayIRFace
{
    std::uint64_t id = 0;
    std::uint64_t surfaceId = 0;
    std::int32_t boundCount = 0;
    std::int32_t edgeCount = 0;
    bool sameSense = true;
    std::vector<std::uint64_t> loopIds;
    // One per edge use: a seam is listed twice.
    std::vector<std::uint64_t> edgeIds;
};

struct ReplayIRLoop
{
    std::uint64_t id = 0;
    std::uint64_t faceId = 0;
    bool isOuter = false;
    std::int32_t coedgeCount = 0;
    std::vector<std::uint64_t> coedgeIds;
};

struct ReplayIRCoedge
{
    std::uint64_t id = 0;
    std::uint64_t loopId = 0;
    std::uint64_t edgeId = 0;
    bool orientation = true;
    bool hasCurve3d = false;
    bool hasPcurve = false;
    ReplayCurveKind pcurveKind = ReplayCurveKind::None;
    std::int32_t pcurveDegree = -1;
    std::int32_t pcurvePoleCount = 0;
    std::int32_t pcurveKnotCount = 0;
    std::uint64_t startVertexId = 0;
    std::uint64_t endVertexId = 0;
};

struct ReplayIRShell
{
    std::uint64_t id = 0;
    bool isClosed = false;
    std::vector<std::uint64_t> faceIds;
};

struct ReplayIRSolid
{
    std::uint64_t id = 0;
    std::vector<std::uint64_t> shellIds;
};

struct ReplayIRSummary
{
    std::string sourceName;
    std::vector<ReplayIRVertex> vertices;
    std::vector<ReplayIRCurve> curves;
    std::vector<ReplayIRSurface> surfaces;
    std::vector<ReplayIRFace> faces;
    std::vector<ReplayIRLoop> loops;
    std::vector<ReplayIRCoedge> coedges;
    std::vector<ReplayIRShell> shells;
    std::vector<ReplayIRSolid> solids;
    // Counts per kind text, keys in byte order.
    std::map<std::string, int> curveHistogram;
    std::map<std::string, int> surfaceHistogram;
};

class OVRA_CORE_GEOMETRY_EXPORT StepReplayIRBuilder
{
public:
    // Null roots are skipped. Kernel exceptions outside the guarded kind queries reach the
    // caller.
    ReplayIRSummary BuildSummary(const std::vector<TopoDS_Shape>& roots, const std::string& sourceName) const;
    ReplayIRSummary BuildSummary(const TopoDS_Shape& root, const std::string& sourceName) const;
};

// One line of JSON; coordinates with six significant digits.
OVRA_CORE_GEOMETRY_EXPORT std::string ToJson(const ReplayIRSummary& summary);

} // namespace Ovra
