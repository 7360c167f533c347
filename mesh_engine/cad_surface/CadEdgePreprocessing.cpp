// Tiny and close CAD edges of one face, found on the chords between each edge's end
// points, and the test that drops a whole face too small to mesh. Works on the face's
// copied edge list only; the cad object is never changed.
#include "CadFaceAdapter.h"
#include "ZelsurfSessionInternal.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace brelm {

namespace {

// Only the uv input and the xyz output are passed to the surface. ok reports whether the call
// returned 0; on failure the point is whatever xyz then holds, starting from the origin.
BrelmPoint3D surfacePoint(cad_surf_fn surface, void* userData, double u, double v, bool& ok)
{
    const double uv[2] = {u, v};
    double xyz[3] = {0.0, 0.0, 0.0};
    ok = surface(uv, xyz, nullptr, nullptr, nullptr, nullptr, nullptr, userData) == 0;
    return BrelmPoint3D(xyz[0], xyz[1], xyz[2]);
}

// Yields one chord per edge in edge order; an edge whose chord fails keeps an invalid chord rather
// than being dropped, so indices stay aligned with edges.
std::vector<CadEdgeChord> chordsOf(const std::vector<BrelmCadEdgeSample>& edges, cad_surf_fn surface, void* userData)
{
    std::vector<CadEdgeChord> chords(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
        computeCadEdgeChord(edges[i], surface, userData, chords[i]);
    return chords;
}

// The face id is the only integer attached, and no coordinates are sent.
void sendFaceMessage(zelsurf_session_t* session, int32_t code, const std::string& text, int faceId)
{
    sendNotice(session->context, 5, code, text, kZelsurfSender, {faceId}, {});
}

} // namespace

bool computeCadEdgeChord(const BrelmCadEdgeSample& edge, cad_surf_fn surface, void* userData, CadEdgeChord& chord)
{
    // The chord is reset first, so any early return leaves it marked invalid.
    chord = CadEdgeChord();
    if (!surface)
        return false;
    double a[2] = {0.0, 0.0};
    double b[2] = {0.0, 0.0};
    // With two or more samples their first and last uv are used; otherwise the curve is evaluated
    // at tmin and tmax, and a missing curve or a non-zero return fails.
    if (edge.samples.size() >= 2) {
        a[0] = edge.samples.front().u;
        a[1] = edge.samples.front().v;
        b[0] = edge.samples.back().u;
        b[1] = edge.samples.back().v;
    } else {
        if (!edge.curve)
            return false;
        if (edge.curve(edge.tmin, a, nullptr, edge.userData) != 0 || edge.curve(edge.tmax, b, nullptr, edge.userData) != 0)
            return false;
    }
    bool okStart = false, okEnd = false;
    const BrelmPoint3D start = surfacePoint(surface, userData, a[0], a[1], okStart);
    if (!okStart)
        return false;
    const BrelmPoint3D end = surfacePoint(surface, userData, b[0], b[1], okEnd);
    if (!okEnd)
        return false;
    chord.valid = true;
    chord.uStart = a[0];
    chord.vStart = a[1];
    chord.uEnd = b[0];
    chord.vEnd = b[1];
    chord.start = start;
    chord.end = end;
    // The length is the straight distance between the two 3D end points, not the arc length. For
    // example, ends at (0,0,0) and (3,4,0) give 5 even for a curved edge.
    chord.length = start.distanceTo(end);
    return true;
}

double tinyEdgeLength(const zelsurf_session_t* session, const std::vector<CadEdgeChord>& chords)
{
    if (!session)
        return 0.0;
    // In absolute mode the parameter is returned as it stands. In relative mode the factor scales
    // the diagonal of the box around the valid chord end points.
    if (!session->relativeTinyEdgeLength.relative)
        return session->parameters.tinyEdgeLength;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool any = false;
    for (const CadEdgeChord& chord : chords) {
        if (!chord.valid)
            continue;
        any = true;
        for (const BrelmPoint3D* p : {&chord.start, &chord.end}) {
            const double c[3] = {p->getX(), p->getY(), p->getZ()};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
    }
    double diagonal = 0.0;
    if (any)
        diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                             (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // Example: end points spanning a 3 by 4 by 0 box give diagonal 5, and factor 0.01 gives 0.05.
    // The 1e-12 floor keeps the result positive when there are no valid chords or all end points
    // coincide.
    return session->relativeTinyEdgeLength.factor * std::max(diagonal, 1e-12);
}

std::vector<CadEdgeClosePair> findCloseAdjacentEdges(const std::vector<BrelmCadEdgeSample>& edges,
                                                     const std::vector<CadEdgeChord>& chords, double length)
{
    std::vector<CadEdgeClosePair> pairs;
    const size_t n = edges.size();
    // The negated comparison also rejects a NaN length.
    if (n < 2 || chords.size() != n || !(length > 0.0))
        return pairs;
    for (size_t i = 0; i < n; ++i) {
        // Neighbours wrap around, so the last edge is paired with the first; with two edges both
        // (0,1) and (1,0) are tested.
        const size_t j = (i + 1) % n;
        const CadEdgeChord& a = chords[i];
        const CadEdgeChord& b = chords[j];
        if (!a.valid || !b.valid)
            continue;
        // At least one of the two edges must be tiny, and the gap from the end of one to the start
        // of the next must be within the same length.
        if (!(a.length <= length || b.length <= length))
            continue;
        if (!(a.end.distanceTo(b.start) <= length))
            continue;
        CadEdgeClosePair pair;
        pair.first = i;
        pair.second = j;
        pair.position = BrelmPoint3D((a.end.getX() + b.start.getX()) / 2.0, (a.end.getY() + b.start.getY()) / 2.0,
                                     (a.end.getZ() + b.start.getZ()) / 2.0);
        pairs.push_back(pair);
    }
    return pairs;
}

void preprocessCadFaceEdges(zelsurf_session_t* session, int faceId, cad_surf_fn surface, void* userData,
                            std::vector<BrelmCadEdgeSample>& edges)
{
    if (!session || !surface || edges.empty())
        return;
    const std::vector<CadEdgeChord> chords = chordsOf(edges, surface, userData);
    const double length = tinyEdgeLength(session, chords);
    // A zero, negative or NaN threshold leaves the edges untouched.
    if (!(length > 0.0))
        return;
    std::vector<bool> tiny(edges.size(), false);
    size_t tinyCount = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        if (chords[i].valid && chords[i].length <= length) {
            tiny[i] = true;
            ++tinyCount;
        }
    if (tinyCount == 0)
        return;
    const std::vector<CadEdgeClosePair> pairs = findCloseAdjacentEdges(edges, chords, length);
    sendFaceMessage(session, 5341, "zelmesh_zelsurf_compute: CAD face contains adjacent and very close CAD edges\n",
                    faceId);

    // Notices for each close pair are sent only when one of these topology parameters is set to
    // no.
    if (parameterEquals(session, "discard_input_topology", "no") ||
        parameterEquals(session, "discard_input_2d_topology", "no") ||
        parameterEquals(session, "process_3d_topology", "no")) {
        for (const CadEdgeClosePair& pair : pairs) {
            const int firstId = edges[pair.first].id;
            const int secondId = edges[pair.second].id;
            std::ostringstream text;
            // The classic locale keeps the numbers in a fixed format whatever the process locale
            // is.
            text.imbue(std::locale::classic());
            text << "zelmesh_zelsurf_compute: CAD edges with ids " << firstId << " and " << secondId
                 << " on CAD face " << faceId << " are adjacent and very close around (" << pair.position.getX()
                 << ", " << pair.position.getY() << ", " << pair.position.getZ() << ")\n";
            sendNotice(session->context, 5, 5342, text.str(), kZelsurfSender, {faceId, firstId, secondId},
                       {pair.position.getX(), pair.position.getY(), pair.position.getZ()});
        }
    }

    // Removal happens only when one of the three cleanup parameters is enabled; otherwise the tiny
    // edge is reported and left in place.
    if (!readBoolParameter(session, "remove_tiny_uv_edges", false) &&
        !readBoolParameter(session, "remove_tiny_edges", false) &&
        !readBoolParameter(session, "optimise_tiny_edges", false)) {
        sendFaceMessage(session, 8042,
                        "zelmesh_zelsurf_compute: tiny CAD edge was left in the CAD because tiny-edge cleanup was not "
                        "requested\n",
                        faceId);
        return;
    }
    if (tinyCount >= edges.size()) {
        sendFaceMessage(session, 8042,
                        "zelmesh_zelsurf_compute: tiny CAD edge was left in the CAD because cleanup would remove every "
                        "boundary edge on the face\n",
                        faceId);
        return;
    }
    std::vector<BrelmCadEdgeSample> kept;
    for (size_t i = 0; i < edges.size(); ++i)
        if (!tiny[i])
            kept.push_back(edges[i]);
    // Removal must leave at least three edges. For example, four edges with one tiny keep three
    // and are replaced; with two tiny only two would remain, so nothing is removed.
    if (kept.size() < 3) {
        sendFaceMessage(session, 8042,
                        "zelmesh_zelsurf_compute: tiny CAD edge was left in the CAD because cleanup would leave fewer "
                        "than three boundary edges on the face\n",
                        faceId);
        return;
    }
    // The caller's list is replaced by the surviving edges in their original order.
    edges.swap(kept);
    sendFaceMessage(session, 8041, "zelmesh_zelsurf_compute: tiny CAD edge has been removed during CAD preprocessing\n",
                    faceId);
}

// Fans triangles from the first valid start point and sums their cross products. Half the norm of
// the sum is the area; for example, a unit square gives the sum (0,0,2) and the area 1. With fewer
// than three valid chords the result is 0.
double chordPolygonArea(const std::vector<CadEdgeChord>& chords)
{
    std::vector<BrelmPoint3D> points;
    for (const CadEdgeChord& chord : chords)
        if (chord.valid)
            points.push_back(chord.start);
    if (points.size() < 3)
        return 0.0;
    BrelmVector3D sum;
    const BrelmPoint3D& p0 = points[0];
    for (size_t k = 2; k < points.size(); ++k)
        sum = sum + BrelmVector3D(p0, points[k - 1]).cross(BrelmVector3D(p0, points[k]));
    return 0.5 * std::sqrt(sum.dot(sum));
}

bool isCadFaceOptimisedOut(const zelsurf_session_t* session, cad_surf_fn surface, void* userData,
                           const std::vector<BrelmCadEdgeSample>& edges)
{
    if (!session || !surface || edges.size() < 3)
        return false;
    if (!readBoolParameter(session, "optimise_tiny_edges", false))
        return false;
    std::vector<CadEdgeChord> chords(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
        if (!computeCadEdgeChord(edges[i], surface, userData, chords[i]))
            return false;
    const double length = tinyEdgeLength(session, chords);
    if (!(length > 0.0))
        return false;
    const double area = chordPolygonArea(chords);
    // The face is dropped when the squared threshold reaches its chord area. For example, length
    // 0.05 gives 0.0025, which exceeds an area of 0.002, so that face is dropped; a zero area
    // never drops it.
    return area > 0.0 && length * length >= area;
}

} // namespace brelm
