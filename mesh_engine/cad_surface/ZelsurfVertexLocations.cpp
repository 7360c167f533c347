// Where each output vertex lies on the CAD: faces with (u, v), edges and wires with t,
// each confirmed when evaluating the CAD lands on the vertex. Read from the attributes the
// face meshers leave on nodes, from the CAD callbacks and, failing both, from the sampled
// parameters.
#include "ZelsurfPostprocess.h"
#include "ZelsurfSessionInternal.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace brelm {

namespace {

// The bound is on squared distance, so a point confirms a vertex when it lies within 1e-7 of it.
constexpr double kConfirmed = 1e-14; // squared distance of a point to the vertex
// Squared as well: two (u, v) pairs count as the same when they are within 1e-10 of each other.
constexpr double kSameUv = 1e-20;    // squared distance of two (u, v)

// Strips the six C whitespace characters from both ends, and returns an empty string when nothing
// else is present.
std::string trimmedText(const std::string& text)
{
    const char* blanks = " \t\n\v\f\r";
    const size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return std::string();
    // For "  1.5 ", begin is 2 and the last non-blank is 4, so the length is 4 - 2 + 1 = 3, giving
    // "1.5".
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// Returns false when the attribute is absent; otherwise the result is that of parseDoubleText on
// the trimmed text.
bool readNumber(const BrelmMeshNode& node, const std::string& key, double& value)
{
    if (!node.hasAttribute(key))
        return false;
    return parseDoubleText(trimmedText(node.getAttribute(key)), value);
}

bool readInteger(const BrelmMeshNode& node, const std::string& key, long& value)
{
    if (!node.hasAttribute(key))
        return false;
    const std::string text = trimmedText(node.getAttribute(key));
    // Empty text is rejected here because strtol on "" leaves end at the start, and the '\0' check
    // would then accept it as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    // errno is reset so that an ERANGE seen below can only come from this strtol call.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Trailing characters such as "12abc" are rejected, and value is left unchanged on any
    // failure.
    if (errno == ERANGE || *end != '\0')
        return false;
    value = parsed;
    return true;
}

bool confirmed(const BrelmPoint3D& a, const BrelmPoint3D& b)
{
    return a.distanceSquaredTo(b) <= kConfirmed;
}

// Asks the surface callback for position only, with every derivative output null; a nonzero status
// counts as failure and leaves point unchanged.
bool cadSurface(cad_surf_fn surface, void* userData, double u, double v, BrelmPoint3D& point)
{
    const double uv[2] = {u, v};
    double xyz[3] = {0.0, 0.0, 0.0};
    if (surface(uv, xyz, nullptr, nullptr, nullptr, nullptr, nullptr, userData) != 0)
        return false;
    point = BrelmPoint3D(xyz[0], xyz[1], xyz[2]);
    return true;
}

// Takes the first of the CAD tag, material id and subdomain id that is at least 1, and returns 0
// when none is. For example, CAD tag 0 with material 3 gives 3.
int elementFaceTag(const BrelmMeshElement* element)
{
    if (element->getCadTag() >= 1)
        return element->getCadTag();
    if (element->getMaterialId() >= 1)
        return element->getMaterialId();
    if (element->getSubdomainId() >= 1)
        return element->getSubdomainId();
    return 0;
}

// Keeps one entry per (kind, id). A later verified entry replaces an unverified one; otherwise the
// first entry seen stays.
void merge(std::vector<ZelsurfLocationEntry>& list, const ZelsurfLocationEntry& entry)
{
    for (ZelsurfLocationEntry& existing : list)
        if (existing.kind == entry.kind && existing.id == entry.id) {
            if (!existing.verified && entry.verified)
                existing = entry;
            return;
        }
    list.push_back(entry);
}

// Returns 1 when evaluating face f at the sampled (u, v) lands on the node. With a cad, any face
// whose id or 1-based position equals f may confirm it. Without a cad, solid geometry is used with
// f as 1-based. With neither, the answer is only whether the node's CAD tag equals f.
uint32_t verifySampledFace(const zelsurf_session_t* session, const BrelmMeshNode& node, int f, double us, double vs)
{
    const BrelmPoint3D position = node.getPosition();
    if (cad_t* cad = session->cad) {
        const int faceCount = cad_get_face_count(cad);
        for (int i = 0; i < faceCount; ++i) {
            const cad_surf_fn surface = cad_get_face_surf_fn(cad, i);
            // For f = 3, the face at index 2 and any face whose id is 3 are both tried.
            if (!surface || (cad_get_face_id(cad, i) != f && i + 1 != f))
                continue;
            BrelmPoint3D point;
            if (cadSurface(surface, cad_get_face_user_data(cad, i), us, vs, point) && confirmed(point, position))
                return 1;
        }
        return 0;
    }
    if (const BrelmMeshGeomSolidInterface* geometry = session->geometry) {
        if (f < 1 || f > geometry->getFaceCount())
            return 0;
        const BrelmMeshGeomFaceInterface* face = geometry->getFace(f - 1);
        return face && confirmed(face->evaluatePosition(us, vs), position) ? 1 : 0;
    }
    return node.getCadTag() == f ? 1 : 0;
}

// The parameter of the 129 even samples of edge e whose (u, v) is nearest the node's sample.
bool nearestSampledParameter(const zelsurf_session_t* session, int e, double us, double vs, double& t)
{
    // Only locate calls this, and only after checking that session->cad is set.
    cad_t* cad = session->cad;
    bool kept = false;
    double best = 0.0;
    const int faceCount = cad_get_face_count(cad);
    for (int f = 0; f < faceCount; ++f) {
        const int edgeCount = cad_get_edge_count(cad, f);
        for (int k = 0; k < edgeCount; ++k) {
            const cad_curv_fn curve = cad_get_edge_curv0_fn(cad, f, k);
            if (cad_get_edge_id(cad, f, k) != e || !curve)
                continue;
            const double tmin = cad_get_edge_tmin(cad, f, k);
            const double tmax = cad_get_edge_tmax(cad, f, k);
            // The 129 samples run s = 0..128 and include both ends; for tmin 0 and tmax 2 they are
            // 0, 0.015625, ..., 2.
            for (int s = 0; s <= 128; ++s) {
                const double ts = tmin + s * (1.0 / 128.0) * (tmax - tmin);
                double uv[2] = {0.0, 0.0};
                if (curve(ts, uv, nullptr, cad_get_edge_user_data(cad, f, k)) != 0)
                    continue;
                // Each face's copy of edge e competes on this squared (u, v) distance. t is
                // written only on an improvement, so it is untouched when no sample evaluates.
                const double d = (uv[0] - us) * (uv[0] - us) + (uv[1] - vs) * (uv[1] - vs);
                if (!kept || d < best) {
                    kept = true;
                    best = d;
                    t = ts;
                }
            }
        }
    }
    return kept;
}

ZelsurfVertexLocation locate(const zelsurf_session_t* session, const BrelmMesh& mesh, const BrelmMeshNode& node)
{
    ZelsurfVertexLocation location;
    double us = 0.0, vs = 0.0;
    // The sample is used only when both u and v parse.
    const bool sampled = readNumber(node, "debug.sample.u", us) && readNumber(node, "debug.sample.v", vs);

    std::set<int> faceTags;
    // Tags come only from triangles and quadrilaterals around the node; the set removes repeats
    // and orders them ascending.
    for (int elementId : mesh.getNodeElements(node.getId())) {
        const BrelmMeshElement* element = mesh.getElement(elementId);
        if (!element || (element->getType() != TRIANGLE && element->getType() != QUADRILATERAL))
            continue;
        const int tag = elementFaceTag(element);
        if (tag >= 1)
            faceTags.insert(tag);
    }
    for (int f : faceTags) {
        ZelsurfLocationEntry entry;
        // Face entries are kind 2 with a zero-based id, so tag 3 is stored as id 2; edge entries
        // below keep their id as is.
        entry.kind = 2;
        entry.id = static_cast<uint32_t>(f - 1);
        double u = 0.0, v = 0.0;
        // A stored face (u, v) is taken as verified without evaluation. The sample is checked
        // against the CAD. With neither, an unverified entry holding zeros is still merged.
        if (readFaceUv(node, f, &u, &v)) {
            entry.first = u;
            entry.second = v;
            entry.verified = 1;
        } else if (sampled) {
            entry.first = us;
            entry.second = vs;
            entry.verified = verifySampledFace(session, node, f, us, vs);
        }
        merge(location.faces, entry);
    }

    std::set<int> edgeIds;
    // Edge ids gather from three places: the node's boundary id, its boundary attribute and its
    // adjacent mesh edges.
    if (node.getBoundaryId() > 0)
        edgeIds.insert(node.getBoundaryId());
    long attributeEdge = 0;
    // The bound keeps the long within int before the cast.
    if (readInteger(node, "geom.boundary.edge_id", attributeEdge) && attributeEdge > 0 && attributeEdge <= INT32_MAX)
        edgeIds.insert(static_cast<int>(attributeEdge));
    for (const BrelmMeshEdge* edge : mesh.getNodeEdges(node.getId()))
        if (edge && edge->getBoundaryId() > 0)
            edgeIds.insert(edge->getBoundaryId());

    const BrelmPoint3D position = node.getPosition();
    for (int e : edgeIds) {
        ZelsurfLocationEntry entry;
        entry.kind = 1;
        entry.id = static_cast<uint32_t>(e);
        double t = 0.0;
        // Attempts run in order: stored attribute, CAD discretization and curve ends, then the
        // nearest of the even samples. Only the first of these is trusted without evaluation.
        if (readEdgeParameter(node, e, &t)) {
            entry.first = t;
            entry.verified = 1;
        } else if (edgeParameterFromCad(session, node, e, &t)) {
            entry.first = t;
            entry.verified = pointOnCadEdge(session, e, t, position) ? 1 : 0;
        } else if (sampled && session->cad && nearestSampledParameter(session, e, us, vs, t)) {
            entry.first = t;
            entry.verified = pointOnCadEdge(session, e, t, position) ? 1 : 0;
        }
        // The entry is merged even when no parameter was found, holding 0 and unverified.
        merge(location.edges, entry);

        int uid = 0;
        // A wire entry exists only when the cad gives e a positive uid; it starts as a copy of the
        // edge entry.
        if (session->cad && cad_lookup_wire_uid(session->cad, e, &uid) == 0 && uid > 0) {
            ZelsurfLocationEntry wire = entry;
            // An unverified edge entry gets a second chance: the wire's 3D curve is evaluated at
            // the same t, and the result must land on the node.
            if (!entry.verified) {
                double tmin = 0.0, tmax = 0.0;
                cad_curv3d_fn curve = nullptr;
                void* userData = nullptr;
                wire.verified = 0;
                if (cad_lookup_wire_curve3d(session->cad, e, &tmin, &tmax, &curve, &userData) == 0 && curve) {
                    double xyz[3] = {0.0, 0.0, 0.0};
                    if (curve(entry.first, xyz, nullptr, userData) == 0 &&
                        confirmed(BrelmPoint3D(xyz[0], xyz[1], xyz[2]), position))
                        wire.verified = 1;
                }
            }
            merge(location.wires, wire);
        }
    }
    return location;
}

} // namespace

bool readFaceUv(const BrelmMeshNode& node, int faceTag, double* u, double* v)
{
    // The key uses faceTag as given; edgeParameterFromCad passes the 1-based f + 1.
    const std::string prefix = "geom.face." + std::to_string(faceTag);
    double a = 0.0, b = 0.0;
    // Both u and v must parse; otherwise *u and *v are left unchanged.
    if (!readNumber(node, prefix + ".u", a) || !readNumber(node, prefix + ".v", b))
        return false;
    *u = a;
    *v = b;
    return true;
}

bool readEdgeParameter(const BrelmMeshNode& node, int edgeId, double* t)
{
    double value = 0.0;
    if (!readNumber(node, "geom.edge." + std::to_string(edgeId) + ".t", value))
        return false;
    *t = value;
    return true;
}

// Each face's copy of the edge maps t to (u, v), and the face surface is evaluated there. The
// result is true on the first copy that lands within tolerance; faces without a surface are
// skipped.
bool pointOnCadEdge(const zelsurf_session_t* session, int edgeId, double t, const BrelmPoint3D& point)
{
    cad_t* cad = session ? session->cad : nullptr;
    const int faceCount = cad_get_face_count(cad);
    for (int f = 0; f < faceCount; ++f) {
        const cad_surf_fn surface = cad_get_face_surf_fn(cad, f);
        if (!surface)
            continue;
        const int edgeCount = cad_get_edge_count(cad, f);
        for (int e = 0; e < edgeCount; ++e) {
            const cad_curv_fn curve = cad_get_edge_curv0_fn(cad, f, e);
            if (cad_get_edge_id(cad, f, e) != edgeId || !curve)
                continue;
            double uv[2] = {0.0, 0.0};
            if (curve(t, uv, nullptr, cad_get_edge_user_data(cad, f, e)) != 0)
                continue;
            BrelmPoint3D on;
            if (cadSurface(surface, cad_get_face_user_data(cad, f), uv[0], uv[1], on) && confirmed(on, point))
                return true;
        }
    }
    return false;
}

// Only faces on which the node carries a stored (u, v) are searched. First, discretization samples
// matching both that (u, v) and the node's position are tried, then the edge's two end parameters.
bool edgeParameterFromCad(const zelsurf_session_t* session, const BrelmMeshNode& node, int edgeId, double* t)
{
    cad_t* cad = session ? session->cad : nullptr;
    if (!cad)
        return false;
    const BrelmPoint3D position = node.getPosition();
    const int faceCount = cad_get_face_count(cad);
    for (int f = 0; f < faceCount; ++f) {
        double u = 0.0, v = 0.0;
        if (!readFaceUv(node, f + 1, &u, &v))
            continue;
        auto sameUv = [&](const double uv[2]) { return (uv[0] - u) * (uv[0] - u) + (uv[1] - v) * (uv[1] - v) <= kSameUv; };
        const int edgeCount = cad_get_edge_count(cad, f);
        for (int e = 0; e < edgeCount; ++e) {
            if (cad_get_edge_id(cad, f, e) != edgeId)
                continue;
            // A sample counts only when its (u, v) and its xyz both match the node.
            const int samples = cad_get_edge_dcad_vertex_count(cad, f, e);
            for (int k = 0; k < samples; ++k) {
                double ts = 0.0, uv[2] = {0.0, 0.0}, xyz[3] = {0.0, 0.0, 0.0};
                cad_get_edge_dcad_vertex(cad, f, e, k, &ts, uv, xyz, nullptr);
                if (sameUv(uv) && confirmed(BrelmPoint3D(xyz[0], xyz[1], xyz[2]), position)) {
                    *t = ts;
                    return true;
                }
            }
            const cad_curv_fn curve = cad_get_edge_curv0_fn(cad, f, e);
            if (!curve)
                continue;
            // Only tmin and tmax are tried, so this fallback finds nodes at edge ends, not
            // interior points.
            for (double candidate : {cad_get_edge_tmin(cad, f, e), cad_get_edge_tmax(cad, f, e)}) {
                double uv[2] = {0.0, 0.0};
                if (curve(candidate, uv, nullptr, cad_get_edge_user_data(cad, f, e)) == 0 && sameUv(uv)) {
                    *t = candidate;
                    return true;
                }
            }
        }
    }
    return false;
}

// Cleared first, so a null mesh leaves no locations. Otherwise there is one location per node
// slot, and null slots keep a default location.
void buildVertexLocations(zelsurf_session_t* session, BrelmMesh* mesh)
{
    session->vertexLocations.clear();
    if (!mesh)
        return;
    const auto& nodes = mesh->getNodes();
    // Resizing to the node count keeps index i aligned with mesh node i.
    session->vertexLocations.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i])
            session->vertexLocations[i] = locate(session, *mesh, *nodes[i]);
}

} // namespace brelm
