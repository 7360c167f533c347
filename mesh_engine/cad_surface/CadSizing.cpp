// Sizing resolution: relative lengths become absolute against the geometry's or the input
// mesh's scale, and local size maps are sampled once per compute at fixed places (edge
// ends and middles, a 5 x 5 grid per face, input vertices or tagged elements). The samples
// are folded into the session's global sizes; nothing is evaluated point by point later.
#include "CadSizing.h"
#include "ZelsurfSessionInternal.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brelm {

namespace {

using EdgeSizeFn = int (*)(int, double, double*, void*);
using FaceSizeFn = int (*)(int, const double*, double*, void*);
using VertexSizeFn = int (*)(int, double*, void*);
using GeometricFn = int (*)(int, double*, double*, double*, double*, void*);

// Reinterprets the stored callback with the signature its map type implies. Type 2 uses
// EdgeSizeFn, type 3 FaceSizeFn, type 4 and the physical use of type 10 VertexSizeFn, and types 5,
// 6 and the geometric use of type 10 GeometricFn. Callers must pick Fn to match.
template <typename Fn>
Fn callbackOf(const zelmesh_sizemap_t* sizemap)
{
    return reinterpret_cast<Fn>(sizemap->sizeCallback);
}

// A sample counts only if it is positive and finite. Zero, negatives, NaN and infinities are
// ignored.
bool counts(double size)
{
    return size > 0.0 && std::isfinite(size);
}

bool hasType(const zelsurf_session_t* session, int32_t type)
{
    return std::any_of(session->sizemaps.begin(), session->sizemaps.end(),
                       [&](const zelmesh_sizemap_t* s) { return s && s->type == type; });
}

// Smallest positive value over all calls, 0 while none came.
void keepPositiveMinimum(double& kept, double value)
{
    if (value > 0.0)
        kept = kept > 0.0 ? std::min(kept, value) : value;
}

// Collects only sizes that pass counts(). Adding 2, 0 and 4 leaves count 2, sum 6, minimum 2 and
// maximum 4.
struct Statistics {
    double sum = 0.0;
    long long count = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    void add(double size)
    {
        if (!counts(size))
            return;
        if (count == 0)
            minimum = maximum = size;
        minimum = std::min(minimum, size);
        maximum = std::max(maximum, size);
        sum += size;
        ++count;
    }
};

// ok reports the callback status. The point holds whatever the callback wrote, or the origin where
// it wrote nothing.
BrelmPoint3D cadSurfacePoint(cad_surf_fn surface, void* userData, const double uv[2], bool& ok)
{
    double xyz[3] = {0.0, 0.0, 0.0};
    ok = surface(uv, xyz, nullptr, nullptr, nullptr, nullptr, nullptr, userData) == 0;
    return BrelmPoint3D(xyz[0], xyz[1], xyz[2]);
}

// The tag of an input element for the tag size maps: CAD tag, material id, subdomain id.
int elementTag(const BrelmMeshElement* element)
{
    // The first positive of the three wins. A result of 0 means the element has no tag, and the
    // callers skip it.
    if (element->getCadTag() > 0)
        return element->getCadTag();
    if (element->getMaterialId() > 0)
        return element->getMaterialId();
    if (element->getSubdomainId() > 0)
        return element->getSubdomainId();
    return 0;
}

bool isSurfaceElement(const BrelmMeshElement* element)
{
    return element->getType() == BrelmMeshElementType::TRIANGLE || element->getType() == BrelmMeshElementType::QUADRILATERAL;
}

BrelmMesh* inputMeshOf(const zelsurf_session_t* session)
{
    return session->inputMesh ? session->inputMesh->mesh : nullptr;
}

// Only when both sizes are set and they cross is the maximum raised. Min 3 with max 2 becomes max
// 3. The minimum is never lowered here.
void narrowSizes(zelsurf_session_t* session)
{
    BrelmMeshParameters& p = session->parameters;
    if (p.maxElementSize > 0.0 && p.minElementSize > 0.0 && p.minElementSize > p.maxElementSize)
        p.maxElementSize = p.minElementSize;
}

// The 5 x 5 parameter grid a face size map is sampled on.
template <typename Visit>
bool forFaceGrid(double umin, double umax, double vmin, double vmax, Visit&& visit)
{
    // Five points per direction, ends included. For [0, 2] these are 0, 0.5, 1, 1.5, 2. The first
    // false from visit stops the walk and is returned.
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 4; ++b) {
            const double uv[2] = {umin + (umax - umin) * a / 4.0, vmin + (vmax - vmin) * b / 4.0};
            if (!visit(uv))
                return false;
        }
    return true;
}

} // namespace

// Uses the diagonal of the geometry's bounding box. A zero or degenerate box falls back to the box
// around each face's surface points at its four parameter-range corners. Returns 0 with no
// geometry or no face.
double computeGeometryScale(const BrelmMeshGeomSolidInterface* geometry)
{
    if (!geometry)
        return 0.0;
    BrelmPoint3D lo, hi;
    geometry->getBoundingBox(lo, hi);
    const double diagonal = lo.distanceTo(hi);
    if (diagonal > 0.0)
        return diagonal;
    const double big = std::numeric_limits<double>::max();
    double mn[3] = {big, big, big}, mx[3] = {-big, -big, -big};
    bool any = false;
    const int faceCount = geometry->getFaceCount();
    for (int i = 0; i < faceCount; ++i) {
        const BrelmMeshGeomFaceInterface* face = geometry->getFace(i);
        if (!face)
            continue;
        double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
        face->getParameterRangeU(umin, umax);
        face->getParameterRangeV(vmin, vmax);
        for (const auto& uv : {std::make_pair(umin, vmin), std::make_pair(umin, vmax), std::make_pair(umax, vmin),
                               std::make_pair(umax, vmax)}) {
            const BrelmPoint3D p = face->evaluatePosition(uv.first, uv.second);
            const double c[3] = {p.getX(), p.getY(), p.getZ()};
            for (int k = 0; k < 3; ++k) {
                mn[k] = std::min(mn[k], c[k]);
                mx[k] = std::max(mx[k], c[k]);
            }
            any = true;
        }
    }
    if (!any)
        return 0.0;
    return std::sqrt((mx[0] - mn[0]) * (mx[0] - mn[0]) + (mx[1] - mn[1]) * (mx[1] - mn[1]) +
                     (mx[2] - mn[2]) * (mx[2] - mn[2]));
}

// Prefers typed edge records with two samples and drops records with fewer than two uv points. If
// the face gives no edge loops, it builds one record per consecutive pair of points in each uv
// loop, with ids counted from 1 and parameters [0, 1]. The last point of a loop is not joined back
// to the first.
std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample> collectFaceBoundaryEdges(
    const BrelmMeshGeomFaceInterface* face)
{
    std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample> records;
    if (!face)
        return records;
    std::vector<std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample>> loops;
    if (face->getBoundaryEdgeLoops(loops, 2, 0.0)) {
        for (auto& loop : loops)
            for (auto& record : loop)
                if (record.uvPoints.size() >= 2)
                    records.push_back(std::move(record));
        return records;
    }
    std::vector<std::vector<BrelmPoint2D>> uvLoops;
    if (!face->getBoundaryUVLoops(uvLoops, 2, 0.0))
        return records;
    int edgeId = 1;
    for (const auto& loop : uvLoops)
        for (size_t k = 0; k + 1 < loop.size(); ++k) {
            BrelmMeshGeomFaceInterface::BoundaryEdgeSample record;
            record.edgeId = edgeId++;
            record.firstParameter = 0.0;
            record.lastParameter = 1.0;
            record.uvPoints = {loop[k], loop[k + 1]};
            records.push_back(std::move(record));
        }
    return records;
}

// Returns at once when nothing is relative, so the "none" mode overrides at the end are applied
// only when at least one value is relative. The scale comes from the geometry first, then the
// input mesh diagonal. Scale 10 with factor 0.05 gives an absolute size of 0.5.
bool resolveRelativeSizing(zelsurf_session_t* session)
{
    if (!session->relativeGlobalSize.relative && !session->relativeHmin.relative && !session->relativeHmax.relative &&
        !session->relativeChordalError.relative && !session->relativeTinyEdgeLength.relative)
        return true;
    double scale = computeGeometryScale(session->geometry);
    if (!(scale > 0.0)) {
        const BrelmMesh* mesh = inputMeshOf(session);
        scale = 0.0;
        if (mesh) {
            const BrelmBoundingBox box = mesh->getBoundingBox();
            scale = box.isEmpty() ? 0.0 : box.getDiagonalLength();
        }
    }
    if (!(scale > 0.0)) {
        report_context_message(session->context, 3,
                               "zelmesh_zelsurf_compute failed to resolve relative sizing against geometry or mesh "
                               "scale");
        return false;
    }
    BrelmMeshParameters& p = session->parameters;
    if (session->relativeGlobalSize.relative)
        p.elementSize = scale * session->relativeGlobalSize.factor;
    if (session->relativeHmin.relative)
        p.minElementSize = scale * session->relativeHmin.factor;
    if (session->relativeHmax.relative)
        p.maxElementSize = scale * session->relativeHmax.factor;
    if (session->relativeChordalError.relative) {
        p.chordalError = scale * session->relativeChordalError.factor;
        p.useChordalError = true;
    }
    // Applied after the relative values, so "none" removes even a relative global size resolved
    // just above.
    if (session->physicalSizeMode == "none")
        p.elementSize = 0.0;
    if (session->geometricSizeMode == "none")
        p.useGeometricApproximationAngle = false;
    return true;
}

// Samples every type 2 map on each face boundary edge, at its start, middle and end parameter. The
// smallest edge average lowers minElementSize. It lowers elementSize only when no type 3 map
// exists to set it. Each edge also asks for at least max(2, ceil(length / average)) segments, so
// length 10 with average 3 asks for 4.
bool resolveLocalPhysicalEdgeSizemap(zelsurf_session_t* session)
{
    if (session->physicalSizeMode != "local")
        return true;
    bool met = false;
    double smallest = 0.0;
    bool haveSmallest = false;
    int maxSegments = 0;

    // Three samples along one edge; false on a failing callback.
    auto sampleEdge = [&](EdgeSizeFn fn, void* userData, int edgeId, double t0, double t1, double& average) {
        double sum = 0.0;
        int counted = 0;
        for (double f : {0.0, 0.5, 1.0}) {
            double size = 0.0;
            if (fn(edgeId, t0 + f * (t1 - t0), &size, userData) != 0)
                return false;
            if (counts(size)) {
                sum += size;
                ++counted;
            }
        }
        average = counted > 0 ? sum / counted : 0.0;
        if (counted > 0) {
            smallest = haveSmallest ? std::min(smallest, average) : average;
            haveSmallest = true;
        }
        return true;
    };
    auto addSegments = [&](double length, double average) {
        if (length > 0.0 && average > 0.0)
            maxSegments = std::max(maxSegments, std::max(2, static_cast<int>(std::ceil(length / average))));
    };

    if (session->geometry) {
        const BrelmMeshGeomSolidInterface* geometry = session->geometry;
        for (const zelmesh_sizemap_t* sizemap : session->sizemaps) {
            if (!sizemap || sizemap->type != 2)
                continue;
            met = true;
            if (!sizemap->sizeCallback)
                return false;
            const EdgeSizeFn fn = callbackOf<EdgeSizeFn>(sizemap);
            const int faceCount = geometry->getFaceCount();
            for (int i = 0; i < faceCount; ++i) {
                const BrelmMeshGeomFaceInterface* face = geometry->getFace(i);
                if (!face)
                    continue;
                // An edge shared by two faces is sampled once from each face. With the uv-loop
                // fallback the ids passed to the callback are the synthetic ones.
                for (const auto& record : collectFaceBoundaryEdges(face)) {
                    double average = 0.0;
                    if (!sampleEdge(fn, sizemap->userData, record.edgeId, record.firstParameter, record.lastParameter,
                                    average))
                        return false;
                    // The midpoint is taken in uv between the first and last recorded points, not
                    // at the middle parameter. The length is the two chords through it.
                    const BrelmPoint2D& a = record.uvPoints.front();
                    const BrelmPoint2D& b = record.uvPoints.back();
                    const BrelmPoint3D pa = face->evaluatePosition(a.getX(), a.getY());
                    const BrelmPoint3D pm = face->evaluatePosition((a.getX() + b.getX()) / 2.0, (a.getY() + b.getY()) / 2.0);
                    const BrelmPoint3D pb = face->evaluatePosition(b.getX(), b.getY());
                    addSegments(pa.distanceTo(pm) + pm.distanceTo(pb), average);
                }
            }
        }
    } else {
        // Without geometry or cad there is nothing to sample, so this succeeds only if no type 2
        // map is registered.
        if (!session->cad)
            return !hasType(session, 2);
        cad_t* cad = session->cad;
        for (const zelmesh_sizemap_t* sizemap : session->sizemaps) {
            if (!sizemap || sizemap->type != 2)
                continue;
            met = true;
            if (!sizemap->sizeCallback)
                return false;
            const EdgeSizeFn fn = callbackOf<EdgeSizeFn>(sizemap);
            const int faceCount = cad_get_face_count(cad);
            for (int f = 0; f < faceCount; ++f) {
                const cad_surf_fn surface = cad_get_face_surf_fn(cad, f);
                if (!surface)
                    continue;
                void* surfaceData = cad_get_face_user_data(cad, f);
                const int edgeCount = cad_get_edge_count(cad, f);
                for (int e = 0; e < edgeCount; ++e) {
                    const cad_curv_fn curve = cad_get_edge_curv0_fn(cad, f, e);
                    if (!curve)
                        continue;
                    const double tmin = cad_get_edge_tmin(cad, f, e);
                    const double tmax = cad_get_edge_tmax(cad, f, e);
                    double average = 0.0;
                    if (!sampleEdge(fn, sizemap->userData, cad_get_edge_id(cad, f, e), tmin, tmax, average))
                        return false;
                    void* curveData = cad_get_edge_user_data(cad, f, e);
                    // Row 0 holds the start, row 1 the middle and row 2 the end. Note that the
                    // middle is evaluated last.
                    double uv[3][2] = {};
                    bool ok = curve(tmin, uv[0], nullptr, curveData) == 0 &&
                              curve(tmax, uv[2], nullptr, curveData) == 0 &&
                              curve((tmin + tmax) / 2.0, uv[1], nullptr, curveData) == 0;
                    // A curve that fails here only skips this edge's segment count. Its sampled
                    // average has already been able to lower the smallest size.
                    if (!ok)
                        continue;
                    bool o0 = false, o1 = false, o2 = false;
                    const BrelmPoint3D p0 = cadSurfacePoint(surface, surfaceData, uv[0], o0);
                    const BrelmPoint3D p1 = cadSurfacePoint(surface, surfaceData, uv[2], o1);
                    const BrelmPoint3D pm = cadSurfacePoint(surface, surfaceData, uv[1], o2);
                    if (o0 && o1 && o2)
                        addSegments(p0.distanceTo(pm) + pm.distanceTo(p1), average);
                }
            }
        }
    }
    if (!met)
        return true;
    BrelmMeshParameters& p = session->parameters;
    if (maxSegments > 0)
        p.segmentsPerEdge = std::max(p.segmentsPerEdge, maxSegments);
    if (haveSmallest && smallest > 0.0) {
        if (!hasType(session, 3))
            p.elementSize = p.elementSize > 0.0 ? std::min(p.elementSize, smallest) : smallest;
        p.minElementSize = p.minElementSize > 0.0 ? std::min(p.minElementSize, smallest) : smallest;
    }
    return true;
}

// Physical sizes come from one of three sources: face maps over the geometry, vertex and tag maps
// over the input mesh, or face maps over the cad object. The mean of all counted samples replaces
// elementSize. For samples 1, 2 and 3, elementSize becomes 2, minElementSize becomes max(current,
// 1) and maxElementSize becomes min(current, 3).
bool resolveLocalPhysicalSizemap(zelsurf_session_t* session)
{
    if (session->physicalSizeMode != "local")
        return true;
    Statistics stats;
    bool met = false;
    if (session->geometry) {
        const BrelmMeshGeomSolidInterface* geometry = session->geometry;
        const int faceCount = geometry->getFaceCount();
        // A geometry without faces fails even when no face map is registered.
        if (faceCount < 1)
            return false;
        for (const zelmesh_sizemap_t* sizemap : session->sizemaps) {
            if (!sizemap || sizemap->type != 3)
                continue;
            met = true;
            if (!sizemap->sizeCallback)
                return false;
            const FaceSizeFn fn = callbackOf<FaceSizeFn>(sizemap);
            for (int i = 0; i < faceCount; ++i) {
                const BrelmMeshGeomFaceInterface* face = geometry->getFace(i);
                if (!face)
                    continue;
                double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
                face->getParameterRangeU(umin, umax);
                face->getParameterRangeV(vmin, vmax);
                const bool ok = forFaceGrid(umin, umax, vmin, vmax, [&](const double uv[2]) {
                    double size = 0.0;
                    // The callback receives face numbers from 1, not the geometry's own face ids.
                    if (fn(i + 1, uv, &size, sizemap->userData) != 0)
                        return false;
                    stats.add(size);
                    return true;
                });
                if (!ok)
                    return false;
            }
        }
    } else if (const BrelmMesh* mesh = inputMeshOf(session)) {
        bool tagMapUsed = false;
        for (const zelmesh_sizemap_t* sizemap : session->sizemaps) {
            if (!sizemap)
                continue;
            if (sizemap->type == 4) {
                met = true;
                if (!sizemap->sizeCallback)
                    return false;
                const VertexSizeFn fn = callbackOf<VertexSizeFn>(sizemap);
                const int nodeCount = static_cast<int>(mesh->getNodeCount());
                // Vertex ids passed to the callback run from 1 to the node count.
                for (int v = 1; v <= nodeCount; ++v) {
                    double size = 0.0;
                    if (fn(v, &size, sizemap->userData) != 0)
                        return false;
                    stats.add(size);
                }
            } else if (sizemap->type == 10 && !tagMapUsed) {
                tagMapUsed = true;
                met = true;
                if (!sizemap->sizeCallback)
                    return false;
                const VertexSizeFn fn = callbackOf<VertexSizeFn>(sizemap);
                // The callback runs once per tagged surface element, so a tag on many elements
                // weighs that much more in the mean.
                for (const BrelmMeshElement* element : mesh->getElements()) {
                    if (!element || !isSurfaceElement(element))
                        continue;
                    const int tag = elementTag(element);
                    if (tag <= 0)
                        continue;
                    double size = 0.0;
                    if (fn(tag, &size, sizemap->userData) != 0)
                        return false;
                    stats.add(size);
                }
            }
        }
    } else {
        cad_t* cad = session->cad;
        // Without the cad object or its faces the call fails, even when no face map is registered.
        if (!cad || cad_get_face_count(cad) < 1)
            return false;
        for (const zelmesh_sizemap_t* sizemap : session->sizemaps) {
            if (!sizemap || sizemap->type != 3)
                continue;
            met = true;
            if (!sizemap->sizeCallback)
                return false;
            const FaceSizeFn fn = callbackOf<FaceSizeFn>(sizemap);
            const int faceCount = cad_get_face_count(cad);
            for (int f = 0; f < faceCount; ++f) {
                if (!cad_get_face_surf_fn(cad, f))
                    continue;
                // Derives the range with the same 8-interval edge sampling and 1% padding as
                // faceRange, but a face with no curve point is skipped instead of given a default
                // range. Any nonzero has-range answer counts as given here.
                double umin = 1e30, umax = -1e30, vmin = 1e30, vmax = -1e30;
                if (cad_face_get_has_param_range(cad, f)) {
                    cad_face_get_param_range(cad, f, &umin, &umax, &vmin, &vmax);
                } else {
                    bool any = false;
                    const int edgeCount = cad_get_edge_count(cad, f);
                    for (int e = 0; e < edgeCount; ++e) {
                        const cad_curv_fn curve = cad_get_edge_curv0_fn(cad, f, e);
                        if (!curve)
                            continue;
                        const double tmin = cad_get_edge_tmin(cad, f, e);
                        const double tmax = cad_get_edge_tmax(cad, f, e);
                        for (int k = 0; k <= 8; ++k) {
                            double uv[2] = {0.0, 0.0};
                            if (curve(tmin + k / 8.0 * (tmax - tmin), uv, nullptr, cad_get_edge_user_data(cad, f, e)) != 0)
                                continue;
                            any = true;
                            umin = std::min(umin, uv[0]);
                            umax = std::max(umax, uv[0]);
                            vmin = std::min(vmin, uv[1]);
                            vmax = std::max(vmax, uv[1]);
                        }
                    }
                    if (!any)
                        continue;
                    const double du = 0.01 * (umax - umin) + 1e-10;
                    const double dv = 0.01 * (vmax - vmin) + 1e-10;
                    umin -= du;
                    umax += du;
                    vmin -= dv;
                    vmax += dv;
                }
                const int faceId = cad_get_face_id(cad, f);
                const bool ok = forFaceGrid(umin, umax, vmin, vmax, [&](const double uv[2]) {
                    double size = 0.0;
                    if (fn(faceId, uv, &size, sizemap->userData) != 0)
                        return false;
                    stats.add(size);
                    return true;
                });
                if (!ok)
                    return false;
            }
        }
    }
    if (!met)
        return true;
    // Maps were registered but no sample counted, for example because all sizes were zero, so
    // there is no mean to set.
    if (stats.count == 0)
        return false;
    BrelmMeshParameters& p = session->parameters;
    p.elementSize = stats.sum / static_cast<double>(stats.count);
    if (stats.minimum > 0.0)
        p.minElementSize = p.minElementSize > 0.0 ? std::max(p.minElementSize, stats.minimum) : stats.minimum;
    if (stats.maximum > 0.0)
        p.maxElementSize = p.maxElementSize > 0.0 ? std::min(p.maxElementSize, stats.maximum) : stats.maximum;
    narrowSizes(session);
    return true;
}

// Calls each type 6 map once per boundary edge record of every face. For each of the four outputs
// it keeps the smallest positive value over all calls. The minimum size also sets segments from
// the straight chord between the edge's end points: chord 5 with minimum 2 asks for 3. Without
// geometry this succeeds only if no type 6 map exists.
bool resolveLocalGeometricEdgeSizemap(zelsurf_session_t* session)
{
    if (session->geometricSizeMode != "local")
        return true;
    if (!session->geometry)
        return !hasType(session, 6);
    const BrelmMeshGeomSolidInterface* geometry = session->geometry;
    bool met = false;
    double angle = 0.0, chordal = 0.0, minimum = 0.0, maximum = 0.0;
    int maxSegments = 0;
    for (const zelmesh_sizemap_t* sizemap : session->sizemaps) {
        if (!sizemap || sizemap->type != 6)
            continue;
        met = true;
        if (!sizemap->sizeCallback)
            return false;
        const GeometricFn fn = callbackOf<GeometricFn>(sizemap);
        const int faceCount = geometry->getFaceCount();
        for (int i = 0; i < faceCount; ++i) {
            const BrelmMeshGeomFaceInterface* face = geometry->getFace(i);
            if (!face)
                continue;
            for (const auto& record : collectFaceBoundaryEdges(face)) {
                double a = 0.0, c = 0.0, mn = 0.0, mx = 0.0;
                if (fn(record.edgeId, &a, &c, &mn, &mx, sizemap->userData) != 0)
                    return false;
                keepPositiveMinimum(angle, a);
                keepPositiveMinimum(chordal, c);
                keepPositiveMinimum(minimum, mn);
                keepPositiveMinimum(maximum, mx);
                if (mn > 0.0) {
                    const BrelmPoint2D& first = record.uvPoints.front();
                    const BrelmPoint2D& last = record.uvPoints.back();
                    const double chord = face->evaluatePosition(first.getX(), first.getY())
                                             .distanceTo(face->evaluatePosition(last.getX(), last.getY()));
                    if (chord > 0.0)
                        maxSegments = std::max(maxSegments, std::max(2, static_cast<int>(std::ceil(chord / mn))));
                }
            }
        }
    }
    if (!met)
        return true;
    BrelmMeshParameters& p = session->parameters;
    // Each value is applied only if some call gave it positive, leaving current settings
    // otherwise.
    if (angle > 0.0) {
        p.geometricApproximationAngle = angle;
        p.useGeometricApproximationAngle = true;
    }
    if (chordal > 0.0) {
        p.chordalError = chordal;
        p.useChordalError = true;
    }
    if (maxSegments > 0)
        p.segmentsPerEdge = std::max(p.segmentsPerEdge, maxSegments);
    if (minimum > 0.0)
        p.minElementSize = p.minElementSize > 0.0 ? std::min(p.minElementSize, minimum) : minimum;
    if (maximum > 0.0)
        p.maxElementSize = p.maxElementSize > 0.0 ? std::min(p.maxElementSize, maximum) : maximum;
    narrowSizes(session);
    return true;
}

// Uses face maps (type 5) per geometry face numbered from 1, or one tag map per tagged input
// surface element. Unlike the edge version, positive minimum and maximum sizes replace the current
// ones instead of merging with them.
bool resolveLocalGeometricSizemap(zelsurf_session_t* session)
{
    if (session->geometricSizeMode != "local")
        return true;
    bool met = false;
    bool called = false;
    double angle = 0.0, chordal = 0.0, minimum = 0.0, maximum = 0.0;
    auto keep = [&](double a, double c, double mn, double mx) {
        called = true;
        keepPositiveMinimum(angle, a);
        keepPositiveMinimum(chordal, c);
        keepPositiveMinimum(minimum, mn);
        keepPositiveMinimum(maximum, mx);
    };
    if (session->geometry) {
        const BrelmMeshGeomSolidInterface* geometry = session->geometry;
        const int faceCount = geometry->getFaceCount();
        if (faceCount < 1)
            return false;
        for (const zelmesh_sizemap_t* sizemap : session->sizemaps) {
            if (!sizemap || sizemap->type != 5)
                continue;
            met = true;
            if (!sizemap->sizeCallback)
                return false;
            const GeometricFn fn = callbackOf<GeometricFn>(sizemap);
            for (int i = 0; i < faceCount; ++i) {
                if (!geometry->getFace(i))
                    continue;
                double a = 0.0, c = 0.0, mn = 0.0, mx = 0.0;
                if (fn(i + 1, &a, &c, &mn, &mx, sizemap->userData) != 0)
                    return false;
                keep(a, c, mn, mx);
            }
        }
    } else {
        const BrelmMesh* mesh = inputMeshOf(session);
        if (!mesh)
            return false;
        // With both modes local the first tag map served the physical sizes.
        const size_t wanted = session->physicalSizeMode == "local" ? 2 : 1;
        size_t seen = 0;
        const zelmesh_sizemap_t* chosen = nullptr;
        for (const zelmesh_sizemap_t* sizemap : session->sizemaps)
            if (sizemap && sizemap->type == 10 && ++seen == wanted) {
                chosen = sizemap;
                break;
            }
        // With both modes local and only one tag map, nothing is chosen. The resolution then
        // succeeds without changing any parameter.
        if (chosen) {
            met = true;
            if (!chosen->sizeCallback)
                return false;
            const GeometricFn fn = callbackOf<GeometricFn>(chosen);
            for (const BrelmMeshElement* element : mesh->getElements()) {
                if (!element || !isSurfaceElement(element))
                    continue;
                const int tag = elementTag(element);
                if (tag <= 0)
                    continue;
                double a = 0.0, c = 0.0, mn = 0.0, mx = 0.0;
                if (fn(tag, &a, &c, &mn, &mx, chosen->userData) != 0)
                    return false;
                keep(a, c, mn, mx);
            }
        }
    }
    if (!met)
        return true;
    // A map was present but never called, for example because the input mesh had no tagged surface
    // element, so the resolution fails.
    if (!called)
        return false;
    BrelmMeshParameters& p = session->parameters;
    if (angle > 0.0) {
        p.geometricApproximationAngle = angle;
        p.useGeometricApproximationAngle = true;
    }
    if (chordal > 0.0) {
        p.chordalError = chordal;
        p.useChordalError = true;
    }
    if (minimum > 0.0)
        p.minElementSize = minimum;
    if (maximum > 0.0)
        p.maxElementSize = maximum;
    // Keeps the replaced sizes consistent: min 3 with max 2 becomes max 3.
    if (minimum > 0.0 && maximum > 0.0 && p.minElementSize > p.maxElementSize)
        p.maxElementSize = p.minElementSize;
    return true;
}

} // namespace brelm
