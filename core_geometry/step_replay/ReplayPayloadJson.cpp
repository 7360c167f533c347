/*
 * Serializes the replay payload records into JSON, from a single curve up to a whole solid. Each
 * Append helper writes one record into a shared output string and calls the helpers for the
 * records it contains. A solid lists its shells, a shell its faces, a face its surface and trim, a
 * trim its loops and coedges, and a coedge its 3-D curve and two face curves. Numbers go through
 * AppendExactNumber, so coordinates, knots and parameters round-trip without loss. Each public
 * ToJson function starts from an empty string and calls the matching helper, while PointListToJson
 * instead appends to the caller's string.
 */
#include "ReplayJsonText.h"
#include "ReplayPayloadJson.h"

namespace ovra_step_replay {

using namespace Ovra;

namespace {

// Nested objects are appended to their parent's text in place: a solid's payload can run to
// megabytes, and copying every level of it would cost more than writing it.

void AppendNumberList(std::string& out, const std::vector<double>& values)
{
    AppendList(out, values, [&](double value) { AppendExactNumber(out, value); });
}

void AppendIntList(std::string& out, const std::vector<std::int32_t>& values)
{
    AppendList(out, values, [&](std::int32_t value) { AppendSigned(out, value); });
}

// The keys are written as literals together with their commas, bypassing AppendKey, because a
// point always has the same fixed members.
void AppendPoint(std::string& out, const ReplayPoint3d& p)
{
    out += "{\"x\":";
    AppendExactNumber(out, p.x);
    out += ",\"y\":";
    AppendExactNumber(out, p.y);
    out += ",\"z\":";
    AppendExactNumber(out, p.z);
    out += '}';
}

// Face-space points are keyed u and v rather than x, y and z, so a reader can tell them apart from
// 3-D points by their keys alone.
void AppendPoint(std::string& out, const ReplayPoint2d& p)
{
    out += "{\"u\":";
    AppendExactNumber(out, p.u);
    out += ",\"v\":";
    AppendExactNumber(out, p.v);
    out += '}';
}

template <typename Point>
void AppendPointList(std::string& out, const std::vector<Point>& points)
{
    AppendList(out, points, [&](const Point& p) { AppendPoint(out, p); });
}

// The members a 3-D curve and a curve on a face share, from "kind" on.
template <typename Curve>
void AppendCurveMembers(std::string& out, const Curve& c, bool first)
{
    // first is true only for a pcurve, which has no id ahead of kind; a 3-D curve has already
    // written its id before this point.
    AppendKey(out, "kind", first);
    AppendJsonString(out, c.kind);
    AppendKey(out, "degree");
    AppendSigned(out, c.degree);
    AppendKey(out, "firstParameter");
    AppendExactNumber(out, c.firstParameter);
    AppendKey(out, "lastParameter");
    AppendExactNumber(out, c.lastParameter);
    AppendKey(out, "controlPoints");
    AppendPointList(out, c.controlPoints);
    AppendKey(out, "knots");
    AppendNumberList(out, c.knots);
    AppendKey(out, "multiplicities");
    AppendIntList(out, c.multiplicities);
    AppendKey(out, "weights");
    AppendNumberList(out, c.weights);
    AppendKey(out, "analyticParameters");
    AppendNumberList(out, c.analyticParameters);
    // This brace closes the object that AppendCurve or AppendPcurve opened. Those callers must not
    // close it again, and any new caller must open the brace itself.
    out += '}';
}

void AppendCurve(std::string& out, const ReplayCurvePayload& c)
{
    out += '{';
    AppendKey(out, "id", true);
    AppendUnsigned(out, c.id);
    AppendCurveMembers(out, c, false);
}

void AppendPcurve(std::string& out, const ReplayPcurvePayload& c)
{
    out += '{';
    AppendCurveMembers(out, c, true);
}

void AppendSurface(std::string& out, const ReplaySurfacePayload& s)
{
    out += '{';
    AppendKey(out, "id", true);
    AppendUnsigned(out, s.id);
    AppendKey(out, "kind");
    AppendJsonString(out, s.kind);
    AppendKey(out, "degreeU");
    AppendSigned(out, s.degreeU);
    AppendKey(out, "degreeV");
    AppendSigned(out, s.degreeV);
    AppendKey(out, "uMin");
    AppendExactNumber(out, s.uMin);
    AppendKey(out, "uMax");
    AppendExactNumber(out, s.uMax);
    AppendKey(out, "vMin");
    AppendExactNumber(out, s.vMin);
    AppendKey(out, "vMax");
    AppendExactNumber(out, s.vMax);
    AppendKey(out, "poleRows");
    AppendSigned(out, s.poleRows);
    AppendKey(out, "poleCols");
    AppendSigned(out, s.poleCols);
    AppendKey(out, "controlPoints");
    AppendPointList(out, s.controlPoints);
    AppendKey(out, "uKnots");
    AppendNumberList(out, s.uKnots);
    AppendKey(out, "vKnots");
    AppendNumberList(out, s.vKnots);
    AppendKey(out, "uMultiplicities");
    AppendIntList(out, s.uMultiplicities);
    AppendKey(out, "vMultiplicities");
    AppendIntList(out, s.vMultiplicities);
    AppendKey(out, "weights");
    AppendNumberList(out, s.weights);
    AppendKey(out, "analyticParameters");
    AppendNumberList(out, s.analyticParameters);
    AppendKey(out, "hasBasisCurve");
    AppendBool(out, s.hasBasisCurve);
    AppendKey(out, "basisCurve");
    // The basisCurve key is always written, as an empty object when hasBasisCurve is false.
    // Readers must check the flag rather than look for the key.
    if (s.hasBasisCurve)
        AppendCurve(out, s.basisCurve);
    else
        out += "{}";
    out += '}';
}

void AppendCoedge(std::string& out, const ReplayTrimCoedge& c)
{
    out += '{';
    AppendKey(out, "edgeId", true);
    AppendUnsigned(out, c.edgeId);
    AppendKey(out, "startVertexId");
    AppendUnsigned(out, c.startVertexId);
    AppendKey(out, "endVertexId");
    AppendUnsigned(out, c.endVertexId);
    AppendKey(out, "isDegenerated");
    AppendBool(out, c.isDegenerated);
    AppendKey(out, "isSeam");
    AppendBool(out, c.isSeam);
    AppendKey(out, "hasStartVertexPoint");
    AppendBool(out, c.hasStartVertexPoint);
    AppendKey(out, "hasEndVertexPoint");
    AppendBool(out, c.hasEndVertexPoint);
    AppendKey(out, "hasStartVertexUv");
    AppendBool(out, c.hasStartVertexUv);
    AppendKey(out, "hasEndVertexUv");
    AppendBool(out, c.hasEndVertexUv);
    // Vertex points and uvs are written whether or not their has-flags are set. An absent one
    // keeps its default of (0, 0, 0) or (0, 0), so only the flags tell a real origin from a
    // missing value.
    AppendKey(out, "startVertexPoint");
    AppendPoint(out, c.startVertexPoint);
    AppendKey(out, "endVertexPoint");
    AppendPoint(out, c.endVertexPoint);
    AppendKey(out, "startVertexUv");
    AppendPoint(out, c.startVertexUv);
    AppendKey(out, "endVertexUv");
    AppendPoint(out, c.endVertexUv);
    AppendKey(out, "orientation");
    AppendBool(out, c.orientation);
    AppendKey(out, "hasCurve3d");
    AppendBool(out, c.hasCurve3d);
    AppendKey(out, "hasPcurve");
    AppendBool(out, c.hasPcurve);
    AppendKey(out, "hasSecondaryPcurve");
    AppendBool(out, c.hasSecondaryPcurve);
    AppendKey(out, "curve3d");
    // All three curves are also written unconditionally. An unused one carries default values such
    // as degree -1 and empty lists, and only hasCurve3d, hasPcurve and hasSecondaryPcurve say
    // which curves are meaningful.
    AppendCurve(out, c.curve3d);
    AppendKey(out, "pcurve");
    AppendPcurve(out, c.pcurve);
    AppendKey(out, "secondaryPcurve");
    AppendPcurve(out, c.secondaryPcurve);
    out += '}';
}

void AppendTrim(std::string& out, const ReplayFaceTrimPayload& t)
{
    out += '{';
    AppendKey(out, "faceId", true);
    AppendUnsigned(out, t.faceId);
    AppendKey(out, "surfaceId");
    AppendUnsigned(out, t.surfaceId);
    AppendKey(out, "sameSense");
    AppendBool(out, t.sameSense);
    AppendKey(out, "uMin");
    AppendExactNumber(out, t.uMin);
    AppendKey(out, "uMax");
    AppendExactNumber(out, t.uMax);
    AppendKey(out, "vMin");
    AppendExactNumber(out, t.vMin);
    AppendKey(out, "vMax");
    AppendExactNumber(out, t.vMax);
    AppendKey(out, "loops");
    AppendList(out, t.loops, [&](const ReplayTrimLoop& loop) {
        // Loop objects are written inline with literal keys: isOuter comes first, then the list of
        // coedges, and each coedge is written by AppendCoedge.
        out += "{\"isOuter\":";
        AppendBool(out, loop.isOuter);
        out += ",\"coedges\":";
        AppendList(out, loop.coedges, [&](const ReplayTrimCoedge& coedge) { AppendCoedge(out, coedge); });
        out += '}';
    });
    out += '}';
}

void AppendFace(std::string& out, const ReplayFacePayload& f)
{
    out += '{';
    AppendKey(out, "faceId", true);
    AppendUnsigned(out, f.faceId);
    AppendKey(out, "surface");
    AppendSurface(out, f.surface);
    AppendKey(out, "trim");
    AppendTrim(out, f.trim);
    out += '}';
}

void AppendShell(std::string& out, const ReplayShellPayload& s)
{
    out += '{';
    AppendKey(out, "shellId", true);
    AppendUnsigned(out, s.shellId);
    AppendKey(out, "isClosed");
    AppendBool(out, s.isClosed);
    AppendKey(out, "faces");
    AppendList(out, s.faces, [&](const ReplayFacePayload& face) { AppendFace(out, face); });
    out += '}';
}

} // namespace

// This appends to out instead of returning a string, so a caller can place the list inside an
// object it is already building.
void PointListToJson(std::string& out, const std::vector<ReplayPoint3d>& points)
{
    AppendPointList(out, points);
}

std::string CurvePayloadToJson(const ReplayCurvePayload& curve)
{
    std::string out;
    AppendCurve(out, curve);
    return out;
}

std::string PcurvePayloadToJson(const ReplayPcurvePayload& curve)
{
    std::string out;
    AppendPcurve(out, curve);
    return out;
}

std::string SurfacePayloadToJson(const ReplaySurfacePayload& surface)
{
    std::string out;
    AppendSurface(out, surface);
    return out;
}

std::string FaceTrimPayloadToJson(const ReplayFaceTrimPayload& trim)
{
    std::string out;
    AppendTrim(out, trim);
    return out;
}

std::string FacePayloadToJson(const ReplayFacePayload& face)
{
    std::string out;
    AppendFace(out, face);
    return out;
}

std::string ShellPayloadToJson(const ReplayShellPayload& shell)
{
    std::string out;
    AppendShell(out, shell);
    return out;
}

std::string SolidPayloadToJson(const ReplaySolidPayload& solid)
{
    std::string out;
    // Escaping never shrinks text, so the written B-rep string needs at least exactBrep.size()
    // bytes. The extra 1024 covers the surrounding keys, but long shell lists can still make the
    // buffer grow.
    out.reserve(solid.exactBrep.size() + 1024);
    out += '{';
    AppendKey(out, "solidId", true);
    AppendUnsigned(out, solid.solidId);
    AppendKey(out, "exactBrep");
    // The native B-rep text is embedded as a single escaped JSON string, so its newlines appear as
    // \n and its quotes as \".
    AppendJsonString(out, solid.exactBrep);
    AppendKey(out, "shells");
    AppendList(out, solid.shells, [&](const ReplayShellPayload& shell) { AppendShell(out, shell); });
    out += '}';
    return out;
}

} // namespace ovra_step_replay
