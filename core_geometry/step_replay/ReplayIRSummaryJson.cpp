/*
 * Serializes a ReplayIRSummary into one compact JSON object, written left to right into a single
 * string. ToJson writes the source name first. It then writes one array per entity kind: vertices,
 * curves, surfaces, faces, loops, coedges, shells and solids. The two kind histograms come last,
 * and the order never changes. AppendArray wraps every entry in braces and lets a per-kind lambda
 * fill in its members, while AppendHistogram writes a key followed by a count object. Escaping and
 * number formatting come from the ReplayJsonText writers, which the payload and plan serializers
 * use as well.
 */
#include "StepReplayIR.h"

#include "ReplayJsonText.h"

namespace Ovra {

using namespace ovra_step_replay;

namespace {

// AppendArray writes the opening brace before it calls the write callback, so each lambda must
// pass true for its first key. Otherwise a comma would follow the brace, as in {,"id":1}.
template <typename Entry, typename Write>
void AppendArray(std::string& out, const char* key, const std::vector<Entry>& entries, Write write)
{
    AppendKey(out, key);
    AppendList(out, entries, [&](const Entry& entry) {
        out += '{';
        write(entry);
        out += '}';
    });
}

// The key goes through AppendKey with no first flag. A histogram can therefore only follow other
// members and can never open an object.
void AppendHistogram(std::string& out, const char* key, const std::map<std::string, int>& histogram)
{
    AppendKey(out, key);
    AppendCountObject(out, histogram);
}

} // namespace

std::string ToJson(const ReplayIRSummary& summary)
{
    std::string out;
    out += '{';
    // sourceName is the only top-level key written with first = true. Every array and histogram
    // after it is separated from the previous member by AppendKey.
    AppendKey(out, "sourceName", true);
    AppendJsonString(out, summary.sourceName);

    AppendArray(out, "vertices", summary.vertices, [&](const ReplayIRVertex& v) {
        AppendKey(out, "id", true);
        AppendUnsigned(out, v.id);
        AppendKey(out, "x");
        // Vertex coordinates are rounded to six significant digits, unlike the exact numbers in
        // the payload. For example, x = 0.123456789 is written as 0.123457 and 1234567.0 as
        // 1.23457e+06, while NaN or infinity becomes null.
        AppendSixDigitNumber(out, v.x);
        AppendKey(out, "y");
        AppendSixDigitNumber(out, v.y);
        AppendKey(out, "z");
        AppendSixDigitNumber(out, v.z);
    });
    AppendArray(out, "curves", summary.curves, [&](const ReplayIRCurve& c) {
        AppendKey(out, "id", true);
        AppendUnsigned(out, c.id);
        AppendKey(out, "kind");
        // The kind enum is written by name through ToString. A value outside the enumeration shows
        // up as "unknown_curve" rather than as a number.
        AppendJsonString(out, ToString(c.kind));
        AppendKey(out, "degree");
        // Degrees and counts go through the signed writer and ids through the unsigned one, so a
        // negative count is written with its sign instead of wrapping.
        AppendSigned(out, c.degree);
        AppendKey(out, "poleCount");
        AppendSigned(out, c.poleCount);
        AppendKey(out, "knotCount");
        AppendSigned(out, c.knotCount);
        AppendKey(out, "startVertexId");
        AppendUnsigned(out, c.startVertexId);
        AppendKey(out, "endVertexId");
        AppendUnsigned(out, c.endVertexId);
    });
    AppendArray(out, "surfaces", summary.surfaces, [&](const ReplayIRSurface& s) {
        AppendKey(out, "id", true);
        AppendUnsigned(out, s.id);
        AppendKey(out, "kind");
        AppendJsonString(out, ToString(s.kind));
        AppendKey(out, "degreeU");
        AppendSigned(out, s.degreeU);
        AppendKey(out, "degreeV");
        AppendSigned(out, s.degreeV);
        AppendKey(out, "poleRows");
        AppendSigned(out, s.poleRows);
        AppendKey(out, "poleCols");
        AppendSigned(out, s.poleCols);
        AppendKey(out, "uKnotCount");
        AppendSigned(out, s.uKnotCount);
        AppendKey(out, "vKnotCount");
        AppendSigned(out, s.vKnotCount);
    });
    AppendArray(out, "faces", summary.faces, [&](const ReplayIRFace& f) {
        AppendKey(out, "id", true);
        AppendUnsigned(out, f.id);
        AppendKey(out, "surfaceId");
        AppendUnsigned(out, f.surfaceId);
        AppendKey(out, "boundCount");
        AppendSigned(out, f.boundCount);
        AppendKey(out, "edgeCount");
        AppendSigned(out, f.edgeCount);
        AppendKey(out, "sameSense");
        AppendBool(out, f.sameSense);
        AppendKey(out, "loopIds");
        AppendIdList(out, f.loopIds);
        AppendKey(out, "edgeIds");
        AppendIdList(out, f.edgeIds);
    });
    AppendArray(out, "loops", summary.loops, [&](const ReplayIRLoop& l) {
        AppendKey(out, "id", true);
        AppendUnsigned(out, l.id);
        AppendKey(out, "faceId");
        AppendUnsigned(out, l.faceId);
        AppendKey(out, "isOuter");
        AppendBool(out, l.isOuter);
        AppendKey(out, "coedgeCount");
        AppendSigned(out, l.coedgeCount);
        AppendKey(out, "coedgeIds");
        AppendIdList(out, l.coedgeIds);
    });
    AppendArray(out, "coedges", summary.coedges, [&](const ReplayIRCoedge& c) {
        AppendKey(out, "id", true);
        AppendUnsigned(out, c.id);
        AppendKey(out, "loopId");
        AppendUnsigned(out, c.loopId);
        AppendKey(out, "edgeId");
        AppendUnsigned(out, c.edgeId);
        AppendKey(out, "orientation");
        AppendBool(out, c.orientation);
        AppendKey(out, "hasCurve3d");
        AppendBool(out, c.hasCurve3d);
        AppendKey(out, "hasPcurve");
        AppendBool(out, c.hasPcurve);
        AppendKey(out, "pcurveKind");
        AppendJsonString(out, ToString(c.pcurveKind));
        AppendKey(out, "pcurveDegree");
        AppendSigned(out, c.pcurveDegree);
        AppendKey(out, "pcurvePoleCount");
        AppendSigned(out, c.pcurvePoleCount);
        AppendKey(out, "pcurveKnotCount");
        AppendSigned(out, c.pcurveKnotCount);
        AppendKey(out, "startVertexId");
        AppendUnsigned(out, c.startVertexId);
        AppendKey(out, "endVertexId");
        AppendUnsigned(out, c.endVertexId);
    });
    AppendArray(out, "shells", summary.shells, [&](const ReplayIRShell& s) {
        AppendKey(out, "id", true);
        AppendUnsigned(out, s.id);
        AppendKey(out, "isClosed");
        AppendBool(out, s.isClosed);
        AppendKey(out, "faceIds");
        AppendIdList(out, s.faceIds);
    });
    AppendArray(out, "solids", summary.solids, [&](const ReplayIRSolid& s) {
        AppendKey(out, "id", true);
        AppendUnsigned(out, s.id);
        AppendKey(out, "shellIds");
        AppendIdList(out, s.shellIds);
    });
    // The histograms close the top-level object, and the brace below matches the one opened at the
    // start. Nothing checks the nesting, so any member added here must keep its own brackets
    // balanced.
    AppendHistogram(out, "curveHistogram", summary.curveHistogram);
    AppendHistogram(out, "surfaceHistogram", summary.surfaceHistogram);
    out += '}';
    return out;
}

} // namespace Ovra
