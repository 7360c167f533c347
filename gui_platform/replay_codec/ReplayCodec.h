#pragma once
// Reader side of the B-rep JSON replay payload: turns the curve, surface, coedge, loop and face
// maps that the STEP replay pipeline writes back into exact OpenCASCADE geometry and topology,
// and describes payloads and rebuilt shapes in diagnostic maps, digests and debug lines.
//
// Payload maps are read leniently: a missing key, or a value of another type, reads as false,
// 0, an empty text, map or list, unless a function names another default. Builders take their
// inputs by constant reference, reset their output on entry, return a bool and keep every
// kernel failure to themselves unless said otherwise. Nothing here writes a payload.

#include "ovra_gui_platform_export.h"

#include <BRepCheck_ListOfStatus.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <vector>

class BRepBuilderAPI_Sewing;

namespace Ovra {
namespace ReplayCodec {

// Edges of one reconstruction by payload edge id, as first rebuilt (never reversed). Id 0 is
// never cached.
using ReplayEdgeCache = std::map<std::uint64_t, TopoDS_Edge>;

// ---- Payload values ----------------------------------------------------------------------

// A map with "x", "y", "z", or a list of at least three numbers (extra entries ignored).
OVRA_GUI_PLATFORM_EXPORT bool variantToPoint(const QVariant& value, gp_Pnt& point);
// A map with "u" and "v", or a list of at least two numbers.
OVRA_GUI_PLATFORM_EXPORT bool variantToUv(const QVariant& value, gp_Pnt2d& uv);
// One double per entry (0 for an entry that is not a number).
OVRA_GUI_PLATFORM_EXPORT std::vector<double> variantListToDoubles(const QVariantList& values);
// Both "has…VertexPoint" flags set and both points readable.
OVRA_GUI_PLATFORM_EXPORT bool readEdgeEndPoints(const QVariantMap& coedge, gp_Pnt& start, gp_Pnt& end);
// "uMin" .. "vMax"; true only for a box with uMax > uMin and vMax > vMin.
OVRA_GUI_PLATFORM_EXPORT bool readUvBox(const QVariantMap& map, double& uMin, double& uMax, double& vMin,
                                        double& vMax);

// ---- Curve payload decoders --------------------------------------------------------------

// A curve in a face's parameter space ("pcurve", "secondaryPcurve").
OVRA_GUI_PLATFORM_EXPORT bool buildPcurveFromPayload(const QVariantMap& curve, Handle(Geom2d_Curve)& out);
// The profile of a swept surface, trimmed to "firstParameter" .. "lastParameter" when given.
OVRA_GUI_PLATFORM_EXPORT bool buildBasisCurveFromPayload(const QVariantMap& curve, Handle(Geom_Curve)& out);
// The 3-D curve of an edge, made directly into an edge over its range.
OVRA_GUI_PLATFORM_EXPORT bool buildCurve3dFromPayload(const QVariantMap& curve, TopoDS_Edge& out);

// ---- Surface payload decoder -------------------------------------------------------------

OVRA_GUI_PLATFORM_EXPORT bool buildSurfaceFromPayload(const QVariantMap& surface, Handle(Geom_Surface)& out);

// ---- Edge rebuilding ---------------------------------------------------------------------

OVRA_GUI_PLATFORM_EXPORT bool rebuildEdgeFromCurve3d(const QVariantMap& coedge, TopoDS_Edge& out);
// Attaches the coedge's p-curve(s) on the surface to the edge (shared by every face holding it).
OVRA_GUI_PLATFORM_EXPORT bool rebuildEdgeOnSurface(const QVariantMap& coedge, const Handle(Geom_Surface)& surface,
                                                   TopoDS_Edge& edge);
OVRA_GUI_PLATFORM_EXPORT bool buildDegeneratedEdgeFromPayload(const QVariantMap& coedge, TopoDS_Edge& out);
OVRA_GUI_PLATFORM_EXPORT void applyDegeneratedFlag(const QVariantMap& coedge, TopoDS_Edge& edge);
// Builds a missing 3-D curve and makes the edge same-parameter; failures are ignored. An edge
// with a curve whose range runs past one period of the curve is refused: left null.
OVRA_GUI_PLATFORM_EXPORT void finishRebuiltEdge(TopoDS_Edge& edge);
OVRA_GUI_PLATFORM_EXPORT bool rebuildSharedEdge(const QVariantMap& coedge, ReplayEdgeCache* cache, TopoDS_Edge& out);

// ---- Trimmed face and wire rebuild -------------------------------------------------------

OVRA_GUI_PLATFORM_EXPORT bool _buildWireFromTrimLoopOnSurface(const QVariantMap& loop,
                                                              const Handle(Geom_Surface)& surface,
                                                              TopoDS_Wire& out, ReplayEdgeCache* cache = nullptr);
OVRA_GUI_PLATFORM_EXPORT bool _buildWireFromTrimLoop(const QVariantMap& loop, TopoDS_Wire& out,
                                                     ReplayEdgeCache* cache = nullptr);
OVRA_GUI_PLATFORM_EXPORT bool _buildTrimmedFaceFromPayload(const QVariantMap& face, TopoDS_Face& out,
                                                           ReplayEdgeCache* cache = nullptr);
OVRA_GUI_PLATFORM_EXPORT TopoDS_Wire shapeToWire(const TopoDS_Shape& shape);

// ---- Face and compound builders ----------------------------------------------------------

// An untrimmed face on the decoded surface; true only when the face passes the check.
OVRA_GUI_PLATFORM_EXPORT bool buildFaceFromSurfacePayload(const QVariantMap& surface, TopoDS_Face& out);
OVRA_GUI_PLATFORM_EXPORT bool buildFaceCompoundFromPayloads(const QVariantList& faces, TopoDS_Shape& out);
OVRA_GUI_PLATFORM_EXPORT bool buildWireCompoundFromPayloads(const QVariantList& faces, TopoDS_Shape& out);
OVRA_GUI_PLATFORM_EXPORT bool buildTrimBoundaryCompoundFromPayloads(const QVariantList& faces, TopoDS_Shape& out);

// ---- Primitive recognition and revolve axis ----------------------------------------------

OVRA_GUI_PLATFORM_EXPORT bool parseCylinderOrConeParameters(const QVariantMap& surface, const QString& kind,
                                                            gp_Ax3& placement, int& radiusIndex, int& angleIndex);
OVRA_GUI_PLATFORM_EXPORT bool buildPrimitiveSolidFromFacePayloads(const QVariantList& faces, TopoDS_Shape& out);
OVRA_GUI_PLATFORM_EXPORT bool buildRevolveAxisFromFacePayloads(const QVariantList& faces, TopoDS_Shape& out);

// ---- Face replay records and exact B-rep -------------------------------------------------

struct OVRA_GUI_PLATFORM_EXPORT FaceReplayRecord
{
    TopoDS_Face face;
    std::uint64_t entityId = 0;
    QString surfaceKind;
    int loopCount = 0;
    QString loopDigests;
    QString loopRiskDigests;
    int suspectLoop = -1;
    QString suspectLoopReason;
    std::uint64_t suspectEdge = 0;
    QString suspectMode;
    QString suspectEdgeReason;
};

OVRA_GUI_PLATFORM_EXPORT FaceReplayRecord makeFaceReplayRecord(const QVariantMap& face, const TopoDS_Face& rebuilt);
// A shape in the kernel's native B-rep text ("exactBrep" of a solid payload).
OVRA_GUI_PLATFORM_EXPORT bool readExactBrepPayload(const QString& text, TopoDS_Shape& out);

// ---- Solid promotion, sewing report and validity summary ---------------------------------

// Closed shells become outward solids (inner shells voids, disjoint ones a compound of solids);
// the output keeps the input otherwise. True whenever the output is not null.
OVRA_GUI_PLATFORM_EXPORT bool tryPromoteToSolid(const TopoDS_Shape& input, TopoDS_Shape& out);
OVRA_GUI_PLATFORM_EXPORT bool hasShell(const TopoDS_Shape& shape);
OVRA_GUI_PLATFORM_EXPORT bool hasSolid(const TopoDS_Shape& shape);
OVRA_GUI_PLATFORM_EXPORT bool shapeSurfaceCentroid(const TopoDS_Shape& shape, gp_Pnt& centre);
OVRA_GUI_PLATFORM_EXPORT QVariantMap sewingEdgeCounts(const BRepBuilderAPI_Sewing& sewing);
OVRA_GUI_PLATFORM_EXPORT QVariantMap describeEdge(const TopoDS_Edge& edge);
OVRA_GUI_PLATFORM_EXPORT QString describeSewingFreeEdge(const BRepBuilderAPI_Sewing& sewing, const TopoDS_Edge& edge,
                                                        const std::vector<FaceReplayRecord>& records);
// Debug lines of a performed sewing; given a map, also its counts and mode histogram there.
OVRA_GUI_PLATFORM_EXPORT void logSewingDiagnostics(const QString& label, const BRepBuilderAPI_Sewing& sewing,
                                                   const std::vector<FaceReplayRecord>& records,
                                                   QVariantMap* result = nullptr);
OVRA_GUI_PLATFORM_EXPORT QVariantMap shapeValiditySummary(const TopoDS_Shape& shape);
OVRA_GUI_PLATFORM_EXPORT void logShapeValiditySummary(const QString& label, const TopoDS_Shape& shape);

// ---- Replay sewing into a solid ----------------------------------------------------------

struct ReplaySewingContext
{
    std::vector<TopoDS_Shape> faces;
    std::vector<FaceReplayRecord> records;
    // Receives the sewing counts; may be null.
    QVariantMap* result = nullptr;
    bool strictValidation = false;
};

// Kernel failures of sewing and checking reach the caller.
OVRA_GUI_PLATFORM_EXPORT bool sewReplayFacesIntoSolid(const ReplaySewingContext& context, double tolerance,
                                                      TopoDS_Shape& out);
OVRA_GUI_PLATFORM_EXPORT bool _buildReplayShapeFromFacePayloads(const QVariantList& faces, double tolerance,
                                                                TopoDS_Shape& out);
OVRA_GUI_PLATFORM_EXPORT void healSewnShape(TopoDS_Shape& shape);
// Consumes the candidate; on true the target holds it, oriented outward.
OVRA_GUI_PLATFORM_EXPORT bool orientClosedSolid(TopoDS_Shape& target, TopoDS_Shape& candidate);

// ---- Check-status names and digests ------------------------------------------------------

OVRA_GUI_PLATFORM_EXPORT QString checkStatusName(int status);
OVRA_GUI_PLATFORM_EXPORT QString summarizeCheckStatuses(const BRepCheck_ListOfStatus& statuses);
OVRA_GUI_PLATFORM_EXPORT int countSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type);
OVRA_GUI_PLATFORM_EXPORT QString formatCoedgeDigest(const QVariantMap& coedge);
OVRA_GUI_PLATFORM_EXPORT void formatFacePayloadDigest(const std::vector<FaceReplayRecord>& records,
                                                      QStringList& out, const TopoDS_Shape& face);

// ---- Face-trim payload diagnostics -------------------------------------------------------

OVRA_GUI_PLATFORM_EXPORT QVariantMap summarizeCoedgePayload(const QVariantMap& coedge);
OVRA_GUI_PLATFORM_EXPORT QVariantMap summarizeTrimLoop(const QVariantMap& loop);
OVRA_GUI_PLATFORM_EXPORT QVariantMap summarizeFacePayload(const QVariantMap& face);
OVRA_GUI_PLATFORM_EXPORT QVariantMap coedgeModeHistogram(const QVariantMap& face);
OVRA_GUI_PLATFORM_EXPORT void logCoedgeDiagnostics(const QString& label, const QVariantMap& coedge, int index);
OVRA_GUI_PLATFORM_EXPORT void logTrimLoopDiagnostics(const QString& label, const QVariantMap& loop);
OVRA_GUI_PLATFORM_EXPORT void logFacePayloadDiagnostics(const QString& label, const QVariantMap& face);

// ---- Trim-loop risk scoring --------------------------------------------------------------

OVRA_GUI_PLATFORM_EXPORT void findSuspectEdge(const QVariantMap& face, std::uint64_t& edgeId, QString& mode,
                                              QString& digest);
OVRA_GUI_PLATFORM_EXPORT void findSuspectLoop(const QVariantMap& face, int& loopIndex, QString& reason);
OVRA_GUI_PLATFORM_EXPORT QString formatLoopRiskDigests(const QVariantMap& face);
OVRA_GUI_PLATFORM_EXPORT QString formatLoopDigests(const QVariantMap& face);

// ---- Scripting command diagnostic log ----------------------------------------------------

OVRA_GUI_PLATFORM_EXPORT bool isDiagnosedCommand(const QString& command);
// Appends to $XDG_STATE_HOME/Tirvel/scripting_commands.log (default ~/.local/state/...);
// failures are silent.
OVRA_GUI_PLATFORM_EXPORT void writeExecuteDiagnostic(const QString& command, const QString& stage,
                                                     const QString& detail);

} // namespace ReplayCodec
} // namespace Ovra
