#include "ReplayJsonText.h"
#include "ReplayPayloadJson.h"

namespace ovra_step_replay {

using namespace Ovra;

namespace {

// Nested objects are appended to their parent's text in place: a solid's payload can run to
// megabytes, and copying every level of it would cost more than writing it.

void AppendNumberList(std::string& out, const std::vector<double>& values)
{
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendExactNumber(out, values[i]);
    }
    out += ']';
}

void AppendIntList(std::string& out, const std::vector<std::int32_t>& values)
{
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendSigned(out, values[i]);
    }
    out += ']';
}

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

void AppendUv(std::string& out, const ReplayPoint2d& p)
{
    out += "{\"u\":";
    AppendExactNumber(out, p.u);
    out += ",\"v\":";
    AppendExactNumber(out, p.v);
    out += '}';
}

void AppendUvList(std::string& out, const std::vector<ReplayPoint2d>& points)
{
    out += '[';
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendUv(out, points[i]);
    }
    out += ']';
}

void AppendCurve(std::string& out, const ReplayCurvePayload& c)
{
    out += '{';
    AppendKey(out, "id", true);
    AppendUnsigned(out, c.id);
    AppendKey(out, "kind");
    AppendJsonString(out, c.kind);
    AppendKey(out, "degree");
    AppendSigned(out, c.degree);
    AppendKey(out, "firstParameter");
    AppendExactNumber(out, c.firstParameter);
    AppendKey(out, "lastParameter");
    AppendExactNumber(out, c.lastParameter);
    AppendKey(out, "controlPoints");
    PointListToJson(out, c.controlPoints);
    AppendKey(out, "knots");
    AppendNumberList(out, c.knots);
    AppendKey(out, "multiplicities");
    AppendIntList(out, c.multiplicities);
    AppendKey(out, "weights");
    AppendNumberList(out, c.weights);
    AppendKey(out, "analyticParameters");
    AppendNumberList(out, c.analyticParameters);
    out += '}';
}

void AppendPcurve(std::string& out, const ReplayPcurvePayload& c)
{
    out += '{';
    AppendKey(out, "kind", true);
    AppendJsonString(out, c.kind);
    AppendKey(out, "degree");
    AppendSigned(out, c.degree);
    AppendKey(out, "firstParameter");
    AppendExactNumber(out, c.firstParameter);
    AppendKey(out, "lastParameter");
    AppendExactNumber(out, c.lastParameter);
    AppendKey(out, "controlPoints");
    AppendUvList(out, c.controlPoints);
    AppendKey(out, "knots");
    AppendNumberList(out, c.knots);
    AppendKey(out, "multiplicities");
    AppendIntList(out, c.multiplicities);
    AppendKey(out, "weights");
    AppendNumberList(out, c.weights);
    AppendKey(out, "analyticParameters");
    AppendNumberList(out, c.analyticParameters);
    out += '}';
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
    PointListToJson(out, s.controlPoints);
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
    AppendKey(out, "startVertexPoint");
    AppendPoint(out, c.startVertexPoint);
    AppendKey(out, "endVertexPoint");
    AppendPoint(out, c.endVertexPoint);
    AppendKey(out, "startVertexUv");
    AppendUv(out, c.startVertexUv);
    AppendKey(out, "endVertexUv");
    AppendUv(out, c.endVertexUv);
    AppendKey(out, "orientation");
    AppendBool(out, c.orientation);
    AppendKey(out, "hasCurve3d");
    AppendBool(out, c.hasCurve3d);
    AppendKey(out, "hasPcurve");
    AppendBool(out, c.hasPcurve);
    AppendKey(out, "hasSecondaryPcurve");
    AppendBool(out, c.hasSecondaryPcurve);
    AppendKey(out, "curve3d");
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
    out += '[';
    for (std::size_t i = 0; i < t.loops.size(); ++i) {
        if (i > 0)
            out += ',';
        const ReplayTrimLoop& loop = t.loops[i];
        out += "{\"isOuter\":";
        AppendBool(out, loop.isOuter);
        out += ",\"coedges\":[";
        for (std::size_t k = 0; k < loop.coedges.size(); ++k) {
            if (k > 0)
                out += ',';
            AppendCoedge(out, loop.coedges[k]);
        }
        out += "]}";
    }
    out += "]}";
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
    out += '[';
    for (std::size_t i = 0; i < s.faces.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendFace(out, s.faces[i]);
    }
    out += "]}";
}

} // namespace

void PointListToJson(std::string& out, const std::vector<ReplayPoint3d>& points)
{
    out += '[';
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendPoint(out, points[i]);
    }
    out += ']';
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
    out.reserve(solid.exactBrep.size() + 1024);
    out += '{';
    AppendKey(out, "solidId", true);
    AppendUnsigned(out, solid.solidId);
    AppendKey(out, "exactBrep");
    AppendJsonString(out, solid.exactBrep);
    AppendKey(out, "shells");
    out += '[';
    for (std::size_t i = 0; i < solid.shells.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendShell(out, solid.shells[i]);
    }
    out += "]}";
    return out;
}

} // namespace ovra_step_replay
