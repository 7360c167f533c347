// The per-face mesher's small routines: line sampling, wrapping, keys, predicates and the
// making of triangles and sample nodes.

#include "BrelmFaceMeshingSupport.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshSizeField.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <type_traits>
#include <unordered_set>

namespace brelm_internal {

// 64-bit FNV-1a with the standard offset basis and prime: each byte is XORed into the hash, which
// is then multiplied by the prime, so the result depends on byte order as well as content.
uint64_t fnv1a(const void* bytes, std::size_t count)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

namespace {

// FNV-1a over the little-endian bytes of an integer of any width.
template <typename Int>
uint64_t hashLittleEndian(Int v)
{
    using Unsigned = typename std::make_unsigned<Int>::type;
    unsigned char bytes[sizeof(Int)];
    const Unsigned u = static_cast<Unsigned>(v);
    // Bytes are taken low first by shifting, so a key hashes the same on any host. A negative
    // value goes through its unsigned form, so int32 -1 gives four 0xFF bytes.
    for (std::size_t i = 0; i < sizeof(Int); ++i)
        bytes[i] = static_cast<unsigned char>(u >> (8 * i));
    return fnv1a(bytes, sizeof(Int));
}

uint64_t hashInteger(int64_t v)
{
    return hashLittleEndian(v);
}

uint64_t hashInt32(int32_t v)
{
    return hashLittleEndian(v);
}

uint64_t pointKeyHash(int64_t k0, int64_t k1, int64_t k2)
{
    const uint64_t h0 = hashInteger(k0), h1 = hashInteger(k1), h2 = hashInteger(k2);
    // The coordinate hashes are chained through combineFaceHash, which is not symmetric, so
    // permuted keys such as (1, 2, 3) and (2, 1, 3) usually hash differently.
    return h0 ^ combineFaceHash(h0, h1) ^ combineFaceHash(h1, h2);
}

int64_t roundKey(double v)
{
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int64_t>(std::llround(v));
}

} // namespace

uint64_t combineFaceHash(uint64_t a, uint64_t b)
{
    // Adds a constant and a, shifted left by 6 and right by 2, to b. Swapping a and b changes the
    // result, so the order of combined values counts.
    return b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2);
}

std::size_t ParameterKeyHash::operator()(const ParameterKey& k) const
{
    const uint64_t h0 = hashInteger(k[0]), h1 = hashInteger(k[1]);
    return static_cast<std::size_t>(h0 ^ combineFaceHash(h0, h1));
}

std::size_t PointKeyHash::operator()(const PointKey& k) const
{
    return static_cast<std::size_t>(pointKeyHash(k[0], k[1], k[2]));
}

std::size_t SampleTopologyKeyHash::operator()(const SampleTopologyKey& k) const
{
    const uint64_t f = hashInt32(k.isVertex ? 1 : 0);
    const uint64_t p = pointKeyHash(k.kx, k.ky, k.kz);
    // The flag and point hashes are shifted by 1 and 2 bits, so they are not XORed in at the same
    // bit positions as the topology id's hash.
    return static_cast<std::size_t>(hashInt32(k.topologyId) ^ (f << 1) ^ (p << 2));
}

std::vector<double> sampleParameterLine(const ParameterLineSampling& s, bool alongU)
{
    // Without parameters a default-built set is used for growth, anisotropy and growth-rate
    // scaling.
    const BrelmMeshParameters defaults;
    const BrelmMeshParameters& parameters = s.parameters ? *s.parameters : defaults;
    // The line runs over one parameter's range with the other held at the middle of its range,
    // e.g. along u at v = (vMin + vMax) / 2.
    const double start = alongU ? s.uMin : s.vMin;
    const double end = alongU ? s.uMax : s.vMax;
    const double length = alongU ? s.rangeU : s.rangeV;
    const double middle = alongU ? (s.vMin + s.vMax) / 2.0 : (s.uMin + s.uMax) / 2.0;
    const int n = std::max(1, s.baseCount);
    bool periodic = false;
    double period = 0.0;
    if (s.face) {
        period = alongU ? s.face->getUPeriod() : s.face->getVPeriod();
        periodic = (alongU ? s.face->isUPeriodic() : s.face->isVPeriodic()) && period > 0.0;
    }

    const double growth = std::max(parameters.growthRate, 1.0);
    const double anisotropy =
        parameters.anisotropic && parameters.anisotropyRatio > 1.0 ? parameters.anisotropyRatio : 1.0;
    // Steps are kept between length / (8n) and half the length. A non-finite step falls back to
    // length / max(n - 1, 3), and the march stops after max(10n, 100) steps.
    const double minStep = length / (8.0 * n);
    const double maxStep = length / 2.0;
    const double fallback = length / std::max(n - 1, 3);
    const int maxSteps = std::max(10 * n, 100);
    const bool wantSecond = s.curvatureAngle > 0.0 || anisotropy > 1.0;

    std::vector<double> values{start};
    double x = start;
    double previous = 0.0;
    for (int taken = 0; x < end - 1e-9 && taken < maxSteps; ++taken) {
        const double u = alongU ? x : middle;
        const double v = alongU ? middle : x;
        BrelmVector3D su, sv, suu, svv;
        if (s.face)
            s.face->evaluate(u, v, nullptr, &su, &sv, wantSecond ? &suu : nullptr, wantSecond ? &svv : nullptr,
                             nullptr);
        double speed = (alongU ? su : sv).magnitude();
        if (speed < 1e-9)
            speed = length / std::max(n, 3);
        const double sigma = std::max(speed, 1e-9);
        const double size =
            s.sizeField ? s.sizeField->evaluateSurface(const_cast<BrelmMeshGeomFaceInterface*>(s.face), u, v) : 1.0;
        // The size field gives a length in space; dividing by the speed |S_u| or |S_v| turns it
        // into a parameter step, e.g. size 2 at speed 4 gives 0.5. Without a size field the size
        // is 1.
        double step = size / sigma;

        const double e = su.dot(su), g = sv.dot(sv);
        const BrelmVector3D normal = su.cross(sv);
        const double normalLength = normal.magnitude();
        const bool surfaceFrame = normalLength > 1e-12 && e > 1e-12 && g > 1e-12;
        if (s.curvatureAngle > 0.0 && surfaceFrame) {
            const BrelmVector3D nh = normal / normalLength;
            // kappa is the larger normal curvature along the two parameter directions (second
            // derivative on the unit normal, over e or g). The step is capped at the chord 2R
            // sin(θ/2) of an arc of radius R = 1/kappa turning by the curvature angle θ, over the
            // speed.
            const double kappa = std::max(std::fabs(suu.dot(nh)) / e, std::fabs(svv.dot(nh)) / g);
            if (kappa > 1e-12)
                step = std::min(step, 2.0 * (1.0 / kappa) * std::sin(s.curvatureAngle / 2.0) / sigma);
        }
        if (s.targetSpacing > 1e-9)
            step = std::min(step, s.targetSpacing / sigma);
        if (anisotropy > 1.0 && surfaceFrame) {
            const BrelmVector3D nh = normal / normalLength;
            const double ku = std::fabs(suu.dot(nh)) / e;
            const double kv = std::fabs(svv.dot(nh)) / g;
            const double kThis = alongU ? ku : kv;
            const double kOther = alongU ? kv : ku;
            // The step is scaled by the root of the other direction's curvature over this one's,
            // clamped to [1/anisotropy, anisotropy]: curvature 4 along the line and 1 across gives
            // 0.5.
            const double ratio = (kOther + 1e-12) / (kThis + 1e-12);
            step *= std::min(std::max(std::sqrt(ratio), 1.0 / anisotropy), anisotropy);
        }
        // A growth rate unlike the reference scales the step by the root of their quotient,
        // clamped to [0.5, 2.5].
        if (parameters.growthRate > 1.0 && std::fabs(parameters.growthRate - s.referenceGrowthRate) > 1e-9)
            step *= std::min(std::max(std::sqrt(parameters.growthRate / s.referenceGrowthRate), 0.5), 2.5);
        step = step > maxStep ? maxStep : std::max(minStep, step);
        if (!std::isfinite(step) || !(step > 0.0))
            step = fallback;
        // After the first step, each step is at most growth times the one before, but not below
        // minStep.
        if (previous > 0.0 && growth > 1.0)
            step = std::max(minStep, std::min(previous * growth, step));
        x = std::min(x + step, end);
        values.push_back(x);
        previous = step;
    }
    // The last value is made exactly end, appended if the march stopped short.
    if (values.back() < end - 1e-9)
        values.push_back(end);
    else
        values.back() = end;

    // baseCount is an upper bound: more than n values are replaced by n even ones. The spacing is
    // (end - start) / n when periodic, leaving out end, which wraps to start, and (end - start) /
    // (n - 1) otherwise. So n = 4 over [0, 1] gives 0, 0.25, 0.5, 0.75 or 0, 1/3, 2/3, 1.
    if (static_cast<int>(values.size()) > n) {
        const int d = periodic ? std::max(1, n) : std::max(1, n - 1);
        values.clear();
        for (int i = 0; i < n; ++i)
            values.push_back(start + (end - start) * i / d);
    }
    // On a periodic line the first value is kept. A later value is dropped when it falls on start
    // modulo the period, on end, or within eps of the last kept, so no parameter repeats across
    // the seam.
    if (periodic && values.size() > 1) {
        const double eps = std::max(std::fabs(period) * 1e-8, 1e-9);
        std::vector<double> kept{values.front()};
        for (std::size_t i = 1; i < values.size(); ++i) {
            const double value = values[i];
            double r = std::fmod(value - start, period);
            if (r < 0.0)
                r += period;
            if (std::fabs(r) <= eps || std::fabs(r - period) <= eps || std::fabs(value - end) <= eps ||
                std::fabs(value - kept.back()) <= eps)
                continue;
            kept.push_back(value);
        }
        values.swap(kept);
    }
    return values;
}

double wrapPeriodicParameter(double t, double t0, double period, double tolerance)
{
    if (!(period > 0.0))
        return t;
    double r = std::fmod(t - t0, period);
    if (r < 0.0)
        r += period;
    // The result lies in [t0, t0 + period), and values within tolerance of either end snap to t0.
    // With t0 = 0, period 2π and tolerance 1e-9, t = 2π - 1e-10 gives 0.
    if (std::fabs(r) <= tolerance || std::fabs(r - period) <= tolerance)
        return t0;
    return t0 + r;
}

BrelmPoint2D wrapPeriodicUV(const BrelmPoint2D& uv, const PeriodicWrap& w)
{
    double u = uv.getX(), v = uv.getY();
    if (w.periodicU && !w.suppress)
        u = wrapPeriodicParameter(u, w.startU, w.periodU, w.toleranceU);
    if (w.periodicV && !w.suppress)
        v = wrapPeriodicParameter(v, w.startV, w.periodV, w.toleranceV);
    return BrelmPoint2D(u, v);
}

ParameterKey quantizeUV(const BrelmPoint2D& uv, double scale)
{
    // Coordinates are scaled and rounded, so points rounding to the same integers share a key: at
    // scale 1e6, u = 0.1234564 and u = 0.1234559 both give 123456.
    return {roundKey(uv.getX() * scale), roundKey(uv.getY() * scale)};
}

PointKey quantizePoint(const BrelmPoint3D& p, double scale)
{
    return {roundKey(p.getX() * scale), roundKey(p.getY() * scale), roundKey(p.getZ() * scale)};
}

uint64_t packEdgeKey(int a, int b)
{
    // The smaller index goes in the high 32 bits, so (a, b) and (b, a) give one key.
    const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
    const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

bool withinDistance(const BrelmPoint3D& p, const BrelmPoint3D& q, double radius)
{
    // Squared distances avoid a root; a point exactly at radius counts as within.
    return radius * radius >= p.distanceSquaredTo(q);
}

bool withinSquaredDistance(const BrelmPoint3D& p, const BrelmPoint3D& q, double radiusSquared)
{
    return radiusSquared >= p.distanceSquaredTo(q);
}

double pointSegmentDistanceSquared(const BrelmPoint2D& p, const BrelmPoint2D& a, const BrelmPoint2D& b)
{
    const double dx = b.getX() - a.getX(), dy = b.getY() - a.getY();
    const double px = p.getX() - a.getX(), py = p.getY() - a.getY();
    const double dd = dx * dx + dy * dy;
    if (!(dd > 0.0))
        return px * px + py * py;
    // The projection is clamped to the segment: a = (0, 0), b = (2, 0), p = (3, 1) gives t = 1.5,
    // clamped to 1, and a squared distance of 2. A zero-length segment uses the distance to a.
    const double t = std::min(std::max((px * dx + py * dy) / dd, 0.0), 1.0);
    const double ex = a.getX() + t * dx - p.getX(), ey = a.getY() + t * dy - p.getY();
    return ex * ex + ey * ey;
}

void appendSegment(std::vector<std::pair<BrelmPoint2D, BrelmPoint2D>>& segments, const BrelmPoint2D& p,
                   const BrelmPoint2D& q)
{
    const double dx = q.getX() - p.getX(), dy = q.getY() - p.getY();
    if (dx * dx + dy * dy <= 1e-24)
        return;
    segments.emplace_back(p, q);
}

bool constraintEdgesPresent(const BrelmDelaunayResult& result, const std::vector<BrelmEdge>& edges)
{
    if (edges.empty())
        return true;
    std::unordered_set<uint64_t> sides;
    sides.reserve(result.triangles.size() * 3);
    // Sides of the valid triangles are collected without direction. Constraints with a negative or
    // repeated end are not checked, and the first constraint missing from the sides returns false.
    for (const BrelmTriangle& t : result.triangles) {
        if (!t.isValid)
            continue;
        const int a = t.vertices[0], b = t.vertices[1], c = t.vertices[2];
        sides.insert(packEdgeKey(a, b));
        sides.insert(packEdgeKey(b, c));
        sides.insert(packEdgeKey(a, c));
    }
    for (const BrelmEdge& e : edges) {
        if (e.start < 0 || e.end < 0 || e.start == e.end)
            continue;
        if (!sides.count(packEdgeKey(e.start, e.end)))
            return false;
    }
    return true;
}

bool quadFromTrianglePair(const std::array<int, 3>& a, const std::array<int, 3>& b, std::array<int, 4>& out,
                          const std::vector<BrelmPoint2D>& points)
{
    int shared[2] = {-1, -1};
    int sharedCount = 0;
    int oA = -1;
    // Corners of a found in b are the shared ones and the other is oA; oB is b's unshared corner.
    // Only exactly two shared corners make a quad, so identical triangles are refused.
    for (int va : a) {
        if (std::find(b.begin(), b.end(), va) != b.end()) {
            if (sharedCount < 2)
                shared[sharedCount] = va;
            ++sharedCount;
        } else {
            oA = va;
        }
    }
    int oB = -1;
    for (int vb : b)
        if (vb != shared[0] && vb != shared[1])
            oB = vb;
    if (sharedCount != 2 || oA < 0 || oB < 0)
        return false;
    std::array<int, 4> quad = {oA, shared[0], oB, shared[1]};
    for (int i = 0; i < 4; ++i) {
        if (quad[i] < 0 || static_cast<std::size_t>(quad[i]) >= points.size())
            return false;
        for (int j = i + 1; j < 4; ++j)
            if (quad[i] == quad[j])
                return false;
    }
    // The corners are ordered by angle about their uv centroid, rising from about -π, so the quad
    // runs counterclockwise in uv whatever the triangles' windings.
    double cx = 0.0, cy = 0.0;
    for (int id : quad) {
        cx += points[static_cast<std::size_t>(id)].getX() / 4.0;
        cy += points[static_cast<std::size_t>(id)].getY() / 4.0;
    }
    std::array<std::pair<double, int>, 4> byAngle;
    for (int i = 0; i < 4; ++i) {
        const BrelmPoint2D& p = points[static_cast<std::size_t>(quad[i])];
        byAngle[i] = {std::atan2(p.getY() - cy, p.getX() - cx), quad[i]};
    }
    std::stable_sort(byAngle.begin(), byAngle.end(),
                     [](const std::pair<double, int>& l, const std::pair<double, int>& r) { return l.first < r.first; });
    for (int i = 0; i < 4; ++i)
        out[i] = byAngle[i].second;
    return true;
}

void orientTriangleToFace(std::array<int, 3>& t, double u, double v, const BrelmMesh& mesh,
                          const BrelmMeshGeomFaceInterface& face)
{
    const BrelmMeshNode* n0 = mesh.getNode(t[0]);
    const BrelmMeshNode* n1 = mesh.getNode(t[1]);
    const BrelmMeshNode* n2 = mesh.getNode(t[2]);
    if (!n0 || !n1 || !n2)
        return;
    const BrelmPoint3D p0 = n0->getPosition();
    const BrelmVector3D nt = BrelmVector3D(p0, n1->getPosition()).cross(BrelmVector3D(p0, n2->getPosition()));
    BrelmVector3D nf = face.evaluateNormal(u, v);
    if (face.isOrientationReversed())
        nf = nf * -1.0;
    // The triangle's normal (p1 - p0) × (p2 - p0) is compared with the face normal at (u, v);
    // either below 1e-12 leaves the order unchanged.
    if (nt.magnitude() > 1e-12 && nf.magnitude() > 1e-12 && nt.dot(nf) < 0.0)
        std::swap(t[1], t[2]);
}

bool addTriangleElement(int i0, int i1, int i2, BrelmMesh& mesh, int& nextElementId)
{
    // Repeated corners, a missing node or an area up to 1e-12 make no element; nextElementId
    // advances only when one is added.
    if (i0 == i1 || i1 == i2 || i0 == i2)
        return false;
    const BrelmMeshNode* a = mesh.getNode(i0);
    const BrelmMeshNode* b = mesh.getNode(i1);
    const BrelmMeshNode* c = mesh.getNode(i2);
    if (!a || !b || !c)
        return false;
    if (!(BrelmMeshUtils::calculateTriangleArea(a->getPosition(), b->getPosition(), c->getPosition()) > 1e-12))
        return false;
    auto* element = new BrelmMeshElement(TRIANGLE, {i0, i1, i2});
    element->setId(nextElementId++);
    mesh.addElement(element);
    return true;
}

int addSampleNode(double u, double v, bool onBoundary, int edgeId, const BrelmMeshGeomFaceInterface& face,
                  BrelmMesh& mesh)
{
    auto* node = new BrelmMeshNode(face.evaluatePosition(u, v));
    node->setOnBoundary(onBoundary);
    node->setBoundaryId(onBoundary ? edgeId : -1);
    node->setAttribute("debug.sample.u", formatDouble(u));
    node->setAttribute("debug.sample.v", formatDouble(v));
    // The edge attribute is written only for a boundary node with a positive edge id; the boundary
    // id is set either way.
    if (onBoundary && edgeId > 0)
        node->setAttribute("geom.boundary.edge_id", std::to_string(edgeId));
    return mesh.addNode(node);
}

std::vector<double> distinctSortedCoordinates(const std::vector<BrelmPoint2D>& points, bool alongU,
                                              double tolerance)
{
    std::vector<double> values;
    values.reserve(points.size());
    for (const BrelmPoint2D& p : points)
        values.push_back(alongU ? p.getX() : p.getY());
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    for (double v : values)
        if (kept.empty() || v - kept.back() > tolerance)
            kept.push_back(v);
    return kept;
}

std::string formatDouble(double x)
{
    // As a stream of the classic locale at 17 digits writes it, without the stream: every
    // node of a face mesh carries two of these.
    char buffer[64];
    // Seventeen significant digits are enough to read the same double back; the buffer is far
    // larger than the longest such text.
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), x, std::chars_format::general, 17);
    return std::string(buffer, r.ptr);
}

} // namespace brelm_internal
