// Every face of a cad object turned into a face adapter for one compute: edge copies with
// their discretisations, tiny-edge preprocessing, a derived parameter range when the
// caller gave none, and a check that the surface evaluates inside it. Faces that cannot
// be meshed are dropped with a message.
#include "CadFaceAdapter.h"
#include "ZelsurfSessionInternal.h"

#include <algorithm>
#include <new>

namespace brelm {

namespace {

// Sends a notice carrying one face or edge id and no real data. Without a session nothing is sent.
void sendFaceMessage(zelsurf_session_t* session, int32_t code, const char* text, int id)
{
    if (session)
        sendNotice(session->context, 5, code, text, kZelsurfSender, {id}, {});
}

// Copies every edge of face f out of the cad object, so the adapter no longer depends on cad
// queries. Internal edges are kept as well and flagged.
std::vector<BrelmCadEdgeSample> copyFaceEdges(zelsurf_session_t* session, cad_t* cad, int f)
{
    std::vector<BrelmCadEdgeSample> edges;
    const int n = cad_get_edge_count(cad, f);
    for (int e = 0; e < n; ++e) {
        BrelmCadEdgeSample edge;
        edge.id = cad_get_edge_id(cad, f, e);
        edge.tmin = cad_get_edge_tmin(cad, f, e);
        edge.tmax = cad_get_edge_tmax(cad, f, e);
        edge.curve = cad_get_edge_curv0_fn(cad, f, e);
        edge.userData = cad_get_edge_user_data(cad, f, e);
        edge.internal = cad_get_edge_is_internal(cad, f, e) != 0;
        const int k = cad_get_edge_dcad_vertex_count(cad, f, e);
        // The message text marks property 1 as a required discretisation. An edge with that
        // property and fewer than two points gets a message and no samples. Any other edge with a
        // positive count has its points copied.
        if (cad_get_edge_dcad_property(cad, f, e) == 1 && k < 2) {
            sendFaceMessage(session, 8004,
                            "zelmesh_zelsurf_compute: required CAD edge discretization cannot be respected with fewer "
                            "than two support points\n",
                            edge.id);
        } else if (k > 0) {
            edge.samples.resize(static_cast<size_t>(k));
            for (int s = 0; s < k; ++s) {
                CadDiscretizationSample& sample = edge.samples[static_cast<size_t>(s)];
                double uv[2] = {0.0, 0.0};
                double xyz[3] = {0.0, 0.0, 0.0};
                // Each support point brings its curve parameter, uv, xyz and tag. The callback
                // status is not checked.
                cad_get_edge_dcad_vertex(cad, f, e, s, &sample.t, uv, xyz, &sample.tag);
                sample.u = uv[0];
                sample.v = uv[1];
                sample.x = xyz[0];
                sample.y = xyz[1];
                sample.z = xyz[2];
            }
            edge.hasDiscretization = true;
        }
        edges.push_back(std::move(edge));
    }
    return edges;
}

// Returns a range the caller gave as is. Otherwise it takes the uv bounding box of samplesPerEdge
// + 1 evenly spaced points per edge curve and pads each side by 1% of the extent plus 1e-10. For u
// from 0 to 2 the padding is 0.02 + 1e-10, giving about [-0.02, 2.02].
BrelmCadFaceParamRange faceRange(cad_t* cad, int f, cad_surf_fn surface, void* userData,
                                 const std::vector<BrelmCadEdgeSample>& edges, int samplesPerEdge)
{
    BrelmCadFaceParamRange range;
    if (cad_face_get_has_param_range(cad, f) == 1) {
        cad_face_get_param_range(cad, f, &range.umin, &range.umax, &range.vmin, &range.vmax);
        return range;
    }
    range.umin = range.vmin = 1e30;
    range.umax = range.vmax = -1e30;
    bool any = false;
    for (const BrelmCadEdgeSample& edge : edges) {
        if (!edge.curve)
            continue;
        for (int i = 0; i <= samplesPerEdge; ++i) {
            const double t = edge.tmin + (edge.tmax - edge.tmin) * static_cast<double>(i) / samplesPerEdge;
            double uv[2] = {0.0, 0.0};
            // A curve point that fails to evaluate is left out of the box instead of counting as
            // (0, 0).
            if (edge.curve(t, uv, nullptr, edge.userData) != 0)
                continue;
            any = true;
            range.umin = std::min(range.umin, uv[0]);
            range.umax = std::max(range.umax, uv[0]);
            range.vmin = std::min(range.vmin, uv[1]);
            range.vmax = std::max(range.vmax, uv[1]);
        }
    }
    // With no usable edge point, the range becomes [-1, 1] in both directions if the surface
    // evaluates at the origin, and [0, 1] otherwise. Padding then widens [-1, 1] to about [-1.02,
    // 1.02].
    if (!any) {
        const double origin[2] = {0.0, 0.0};
        const bool evaluates = surface(origin, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, userData) == 0;
        const double lo = evaluates ? -1.0 : 0.0;
        range = BrelmCadFaceParamRange{lo, 1.0, lo, 1.0};
    }
    const double du = 0.01 * (range.umax - range.umin) + 1e-10;
    const double dv = 0.01 * (range.vmax - range.vmin) + 1e-10;
    range.umin -= du;
    range.umax += du;
    range.vmin -= dv;
    range.vmax += dv;
    return range;
}

} // namespace

// Appends one adapter per face that survives the checks below, in face order. Earlier contents of
// adapters are kept. The result is true when the vector is non-empty afterwards, which includes
// adapters that were there before the call.
bool buildCadFaceAdapters(zelsurf_session_t* session, cad_t* cad, std::vector<BrelmMeshGeomFaceInterface*>& adapters,
                          int samplesPerEdge)
{
    const int faceCount = cad_get_face_count(cad);
    if (faceCount <= 0)
        return false;
    // A non-positive count falls back to 8 intervals, so the division in faceRange never divides
    // by zero.
    if (samplesPerEdge <= 0)
        samplesPerEdge = 8;
    adapters.reserve(adapters.size() + static_cast<size_t>(faceCount));
    for (int f = 0; f < faceCount; ++f) {
        cad_surf_fn surface = cad_get_face_surf_fn(cad, f);
        void* userData = cad_get_face_user_data(cad, f);
        const int faceId = cad_get_face_id(cad, f);
        std::vector<BrelmCadEdgeSample> edges = copyFaceEdges(session, cad, f);
        // The bounding-edge count and the optimised-out test below both use the edges after
        // preprocessCadFaceEdges has been given them.
        preprocessCadFaceEdges(session, faceId, surface, userData, edges);
        const auto bounding = std::count_if(edges.begin(), edges.end(), [](const BrelmCadEdgeSample& e) {
            return !e.internal;
        });
        // Needs the same three non-internal edges that BrelmCadFaceAdapter::getBoundaryEdgeLoops
        // needs to produce a loop.
        if (bounding < 3) {
            sendFaceMessage(session, 8002,
                            "zelmesh_zelsurf_compute: CAD face was discarded because a valid boundary definition "
                            "could not be recovered\n",
                            faceId);
            continue;
        }
        if (isCadFaceOptimisedOut(session, surface, userData, edges)) {
            sendFaceMessage(session, 8003, "zelmesh_zelsurf_compute: CAD face was optimized out during CAD preprocessing\n",
                            faceId);
            continue;
        }
        // A face without a surface callback is dropped without any message.
        if (!surface)
            continue;
        const BrelmCadFaceParamRange range = faceRange(cad, f, surface, userData, edges, samplesPerEdge);
        // The centre of the padded range serves as the representative point. With the fallback
        // range [-1.02, 1.02] this is (0, 0).
        const double centre[2] = {(range.umin + range.umax) / 2.0, (range.vmin + range.vmax) / 2.0};
        double xyz[3] = {0.0, 0.0, 0.0};
        if (surface(centre, xyz, nullptr, nullptr, nullptr, nullptr, nullptr, userData) != 0) {
            sendFaceMessage(session, 8001,
                            "zelmesh_zelsurf_compute: CAD face cannot be meshed because surface evaluation failed on "
                            "its representative parametric point\n",
                            faceId);
            continue;
        }
        // Room was reserved above, so the append itself cannot fail.
        try {
            // The vector receives raw pointers from new, so whoever empties it must delete them. A
            // failed allocation drops the face silently.
            adapters.push_back(new BrelmCadFaceAdapter(faceId, surface, userData, edges, range));
        } catch (const std::bad_alloc&) {
        }
    }
    return !adapters.empty();
}

} // namespace brelm
