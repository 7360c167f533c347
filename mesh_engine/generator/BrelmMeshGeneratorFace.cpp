// The per-face surface mesher: the face's parameter domain is sampled on an adaptive tensor
// grid, then either covered by a planar quadrilateral grid or triangulated in the parameter
// plane, the triangles kept by the face's inside test and oriented with its normal.

#include "BrelmMeshGenerator.h"
#include "BrelmFaceMeshPaths.h"
#include "BrelmFaceSampleSet.h"
#include "BrelmFaceMeshingSupport.h"
#include "BrelmWeldGrid.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshSizeField.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

using brelm_internal::FaceSampleSet;
using brelm_internal::SurfaceSampleInfo;

// Even-odd test of a parameter-plane point against the boundary segments.
bool insideSegments(double u, double v, const std::vector<std::pair<BrelmPoint2D, BrelmPoint2D>>& segments)
{
    // The flag flips once for each boundary segment that a rightward horizontal ray from (u, v)
    // crosses. An odd count leaves the point inside.
    bool inside = false;
    for (const auto& s : segments) {
        const double x0 = s.first.getX(), y0 = s.first.getY(), x1 = s.second.getX(), y1 = s.second.getY();
        // The half-open test (y <= v) counts a vertex lying exactly on the ray once for the two
        // segments that share it. Any straddling segment has y0 != y1, so the division is defined.
        // Example: segment (0,0)-(2,2) and point (0.5,1) give crossing x = 0 + 2*(1-0)/2 = 1, and
        // 0.5 < 1 flips the flag.
        if ((y0 <= v) != (y1 <= v) && u < x0 + (x1 - x0) * (v - y0) / (y1 - y0))
            inside = !inside;
    }
    return inside;
}

// Which triangles lie inside the face's boundary loops, all of whose segments are triangle
// sides: the fewest loop sides crossed on a walk in from outside the triangulation is odd
// inside and even outside (in a hole). Unlike a test of the triangle's centre, this holds for
// the flat triangles the triangulation makes along a straight run of boundary samples.
std::vector<char> insideByBoundarySides(const BrelmDelaunayResult& r, const std::vector<BrelmEdge>& boundary,
                                        std::size_t n)
{
    // One flag per triangle. Triangles that are invalid, that have an index outside [0, n), or
    // that the walk cannot reach stay 0, which means outside.
    const std::size_t count = r.triangles.size();
    std::vector<char> inside(count, 0);
    // Loop sides are keyed with packEdgeKey, the same as triangle sides, so a triangle side is a
    // loop side exactly when its key is in this set.
    std::unordered_set<uint64_t> isBoundary;
    isBoundary.reserve(boundary.size() * 2);
    for (const BrelmEdge& e : boundary)
        isBoundary.insert(brelm_internal::packEdgeKey(e.start, e.end));
    // Only valid triangles whose three indices all address one of the n samples take part in the
    // walk.
    auto usable = [&](const BrelmTriangle& t) {
        return t.isValid && std::all_of(t.vertices.begin(), t.vertices.end(), [n](int i) {
                   return i >= 0 && static_cast<std::size_t>(i) < n;
               });
    };
    // Each side key maps to the triangles that use it. A side with one user lies on the outer hull
    // of the triangulation; a side with two users joins neighbours.
    std::unordered_map<uint64_t, std::vector<std::size_t>> bySide;
    bySide.reserve(count * 2);
    for (std::size_t t = 0; t < count; ++t)
        if (usable(r.triangles[t]))
            for (int k = 0; k < 3; ++k)
                bySide[brelm_internal::packEdgeKey(r.triangles[t].vertices[k], r.triangles[t].vertices[(k + 1) % 3])]
                    .push_back(t);
    // Walks that cross no loop side come first (a 0-1 breadth-first search).
    std::vector<int> depth(count, -1);
    std::deque<std::pair<std::size_t, int>> queue;
    // Hull sides seed the walk: entering over a hull side that is also a loop side already crosses
    // the loop once (depth 1), any other hull side crosses nothing (depth 0).
    for (const auto& [side, users] : bySide)
        if (users.size() == 1)
            queue.emplace_back(users[0], isBoundary.count(side) ? 1 : 0);
    // The 0-1 search needs the deque ordered by depth from front to back, so all depth-0 seeds
    // must come before the depth-1 seeds.
    std::sort(queue.begin(), queue.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    while (!queue.empty()) {
        const auto [t, d] = queue.front();
        queue.pop_front();
        // A triangle may be queued several times. Only its first, smallest depth is kept, and
        // stale entries are skipped here.
        if (depth[t] >= 0 && depth[t] <= d)
            continue;
        depth[t] = d;
        const BrelmTriangle& tri = r.triangles[t];
        for (int k = 0; k < 3; ++k) {
            const uint64_t side = brelm_internal::packEdgeKey(tri.vertices[k], tri.vertices[(k + 1) % 3]);
            const bool crossing = isBoundary.count(side) > 0;
            for (std::size_t other : bySide[side]) {
                // Stepping over a loop side costs one crossing and is queued at the back; a free
                // step keeps the depth and goes to the front, which keeps the deque sorted.
                if (other == t || (depth[other] >= 0 && depth[other] <= d + (crossing ? 1 : 0)))
                    continue;
                if (crossing)
                    queue.emplace_back(other, d + 1);
                else
                    queue.emplace_front(other, d);
            }
        }
    }
    // Odd depth means inside. Example: a triangle entered over an outer loop side has depth 1
    // (kept); its neighbour across a hole's loop side has depth 2 (dropped).
    for (std::size_t t = 0; t < count; ++t)
        inside[t] = depth[t] >= 0 && depth[t] % 2 == 1;
    return inside;
}

// Size precedence: elementSize if positive, else minElementSize if positive, else 0 when the
// angle-based approximation is on, else 1. Example: elementSize 0 and minElementSize 0.5 give 0.5.
double targetSize(const BrelmMeshParameters& p)
{
    if (p.elementSize > 0.0)
        return p.elementSize;
    if (p.minElementSize > 0.0)
        return p.minElementSize;
    return p.useGeometricApproximationAngle ? 0.0 : 1.0;
}

// Covers the whole parameter rectangle with an evenly spaced grid of quadrilaterals. Every grid
// node is kept, and the face's inside test is not consulted.
BrelmMeshGenerationResult planarQuadGrid(BrelmMeshGeomFaceInterface& face, const BrelmMeshParameters& p, double h)
{
    BrelmMeshGenerationResult result;
    double u0, u1, v0, v1;
    face.getParameterRangeU(u0, u1);
    face.getParameterRangeV(v0, v1);
    // The negated comparisons also reject NaN bounds.
    if (!(u1 > u0) || !(v1 > v0)) {
        result.status = 1;
        result.message = "Invalid parameter range for planar quadrilateral meshing";
        return result;
    }
    const BrelmPoint3D p00 = face.evaluatePosition(u0, v0), p10 = face.evaluatePosition(u1, v0);
    const BrelmPoint3D p01 = face.evaluatePosition(u0, v1), p11 = face.evaluatePosition(u1, v1);
    // The length in each direction is the longer of the two opposite corner-to-corner chords, so
    // the grid is sized by the wider side.
    const double lu = std::max(p00.distanceTo(p10), p01.distanceTo(p11));
    const double lv = std::max(p00.distanceTo(p01), p10.distanceTo(p11));
    if (!(lu > 0.0) || !(lv > 0.0) || !(h > 0.0)) {
        result.status = 1;
        result.message = "Invalid planar quadrilateral meshing dimensions";
        return result;
    }
    // A cap of 1 or less falls back to 50 samples per direction, which allows at most 49
    // divisions.
    const int cap = p.uvMaxSamplesPerDimension > 1 ? p.uvMaxSamplesPerDimension : 50;
    const auto divisions = [cap](double length, double size) {
        // Example: length 10 and size 3 give ceil(3.33) = 4 divisions, well under the cap.
        const double n = std::ceil(length / size);
        // The negated test also sends NaN or infinite ratios to the cap. Any count at or above cap
        // - 1 is clamped to cap - 1.
        if (!(n < static_cast<double>(cap - 1)))
            return std::max(1, cap - 1);
        return std::max(1, std::min(static_cast<int>(n), cap - 1));
    };
    const int nu = divisions(lu, h), nv = divisions(lv, h);
    auto mesh = std::make_unique<BrelmMesh>();
    int nodeId = 0;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            // Nodes are numbered row by row, so node (i, j) has id j*(nu+1) + i. The element
            // corners below depend on this numbering.
            auto* node = new BrelmMeshNode(
                face.evaluatePosition(u0 + (u1 - u0) * i / nu, v0 + (v1 - v0) * j / nv));
            node->setId(nodeId++);
            mesh->addNode(node);
        }
    int elementId = 0;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // b is the lower-left node of cell (i, j). The corners run b, b+1, b+nu+2, b+nu+1
            // around the cell. Example: with nu = 2, cell (0,0) is 0,1,4,3.
            const int b = j * (nu + 1) + i;
            auto* e = new BrelmMeshElement(QUADRILATERAL, {b, b + 1, b + nu + 2, b + nu + 1});
            e->setId(elementId++);
            mesh->addElement(e);
        }
    result.message = "Planar quadrilateral surface mesh generated: " + brelm_internal::countsText(*mesh, "elements");
    // Ownership of the mesh passes to the caller through the raw pointer in result.
    result.mesh = mesh.release();
    return result;
}

// Keeps the triangles that belong to the face, oriented with its normal, and makes an element
// of every kept triangle (or of a pair of them, for quadrilaterals) and a node of every sample
// one of them uses. Null, with the reason in `failure`, when a boundary sample is left out.
std::unique_ptr<BrelmMesh> assembleFaceMesh(BrelmMeshGeomFaceInterface& face, const BrelmMeshParameters& p,
                                            const FaceSampleSet& s, const BrelmDelaunayResult& r,
                                            bool forcedConstrained, std::string& failure)
{
    double u0, u1, v0, v1;
    face.getParameterRangeU(u0, u1);
    face.getParameterRangeV(v0, v1);
    // A direction counts as periodic only when the face says so and reports a positive period.
    const double pu = face.getUPeriod(), pv = face.getVPeriod();
    const bool periodicU = face.isUPeriodic() && pu > 0.0;
    const bool periodicV = face.isVPeriodic() && pv > 0.0;
    // n bounds every sample index read from the triangulation.
    const std::size_t n = s.uv.size();

    // Unwraps the corners of one periodic direction around the first; false when they still
    // spread over more than half a period.
    auto unwrap = [](double c[3], double period) {
        // Each corner more than half a period from corner 0 is shifted one period toward it.
        // Example with period 1: {0.95, 0.05, 0.9} becomes {0.95, 1.05, 0.9}, spread 0.15, which
        // is accepted.
        for (int k = 1; k < 3; ++k) {
            if (c[k] - c[0] > period / 2.0)
                c[k] -= period;
            else if (c[0] - c[k] > period / 2.0)
                c[k] += period;
        }
        const double spread = std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
        return spread <= period / 2.0 + 1e-9;
    };
    // Maps a centre back into [lo, lo + period). Example: lo 0, period 1, c = -0.2 gives fmod =
    // -0.2, then 0.8.
    auto wrapCentre = [](double c, double lo, double period) {
        double r = std::fmod(c - lo, period);
        if (r < 0.0)
            r += period;
        return lo + r;
    };

    // When constraint edges exist, membership comes from the walk over loop sides. Otherwise it
    // comes from unwrapping and from the parameter-space tests below.
    const bool byBoundarySides = !s.constraints.empty();
    const std::vector<char> inside =
        byBoundarySides ? insideByBoundarySides(r, s.constraints, n) : std::vector<char>();
    std::vector<std::array<int, 3>> kept;
    kept.reserve(r.triangles.size());
    for (std::size_t index = 0; index < r.triangles.size(); ++index) {
        const BrelmTriangle& t = r.triangles[index];
        if (!t.isValid)
            continue;
        std::array<int, 3> v = {t.vertices[0], t.vertices[1], t.vertices[2]};
        // A triangle with a corner index outside the sample arrays is dropped, not read.
        if (std::any_of(v.begin(), v.end(), [n](int i) { return i < 0 || static_cast<std::size_t>(i) >= n; }))
            continue;
        double us[3], vs[3];
        for (int k = 0; k < 3; ++k) {
            us[k] = s.uv[static_cast<std::size_t>(v[k])].getX();
            vs[k] = s.uv[static_cast<std::size_t>(v[k])].getY();
        }
        // The boundary loops were kept as sides, so a triangle lies wholly inside or wholly
        // outside them, in the plane where it was made, also for a face cut open along its
        // seam (whose loops close through both copies).
        if (byBoundarySides) {
            if (!inside[index])
                continue;
        } else {
            // A face cut open along its seam is triangulated on the open rectangle: nothing spans it.
            if (!forcedConstrained && periodicU && !unwrap(us, pu))
                continue;
            if (!forcedConstrained && periodicV && !unwrap(vs, pv))
                continue;
        }
        // The centre is wrapped back into the parameter range before the face's inside test and
        // its normal are queried there.
        double uc = (us[0] + us[1] + us[2]) / 3.0, vc = (vs[0] + vs[1] + vs[2]) / 3.0;
        if (periodicU)
            uc = wrapCentre(uc, u0, pu);
        if (periodicV)
            vc = wrapCentre(vc, v0, pv);
        // These centre tests apply only when neither the walk nor the forced constrained
        // triangulation has already decided membership.
        if (s.constraints.empty() && !forcedConstrained &&
            (!face.isInsideParameterSpace(uc, vc) ||
             (!s.boundarySegments.empty() && !insideSegments(uc, vc, s.boundarySegments))))
            continue;
        const BrelmPoint3D& a = s.points[static_cast<std::size_t>(v[0])];
        // nt = (b - a) x (c - a) is the triangle's normal from its current winding.
        const BrelmVector3D nt = BrelmVector3D(a, s.points[static_cast<std::size_t>(v[1])])
                                     .cross(BrelmVector3D(a, s.points[static_cast<std::size_t>(v[2])]));
        BrelmVector3D nf = face.evaluateNormal(uc, vc);
        // For a face with reversed orientation the surface normal is negated, so the kept
        // triangles follow the face's outward side.
        if (face.isOrientationReversed())
            nf = nf * -1.0;
        // Swapping corners 1 and 2 reverses the winding. A near-zero normal on either side leaves
        // the triangle as it was made.
        if (nt.magnitude() > 1e-12 && nf.magnitude() > 1e-12 && nt.dot(nf) < 0.0)
            std::swap(v[1], v[2]);
        kept.push_back(v);
    }

    // The elements in sample numbers, quadrilaterals of merged pairs first, then the
    // triangles that are not flat in space.
    std::vector<std::vector<int>> elements;
    elements.reserve(kept.size());
    std::vector<char> merged(kept.size(), 0);
    // meshType 1 asks for quadrilaterals. Pairs of kept triangles are merged where
    // quadFromTrianglePair accepts them.
    if (p.meshType == 1) {
        std::map<uint64_t, std::vector<std::size_t>> bySide;
        for (std::size_t t = 0; t < kept.size(); ++t)
            for (int k = 0; k < 3; ++k)
                bySide[brelm_internal::packEdgeKey(kept[t][k], kept[t][(k + 1) % 3])].push_back(t);
        // The pairing is greedy: each unmerged triangle takes the first accepted neighbour across
        // a side shared by exactly two kept triangles. The result therefore depends on the order
        // of kept.
        for (std::size_t t = 0; t < kept.size(); ++t) {
            if (merged[t])
                continue;
            for (int k = 0; k < 3 && !merged[t]; ++k) {
                const auto& users = bySide[brelm_internal::packEdgeKey(kept[t][k], kept[t][(k + 1) % 3])];
                if (users.size() != 2)
                    continue;
                // other == t covers a triangle listed twice under one side, as happens when it has
                // repeated corners.
                const std::size_t other = users[0] == t ? users[1] : users[0];
                if (other == t || merged[other])
                    continue;
                std::array<int, 4> quad{};
                if (!brelm_internal::quadFromTrianglePair(kept[t], kept[other], quad, s.uv))
                    continue;
                elements.push_back({quad[0], quad[1], quad[2], quad[3]});
                merged[t] = merged[other] = 1;
            }
        }
    }
    // Unmerged triangles with a repeated corner or a spatial area of at most 1e-12 are dropped.
    // The negated test also drops a NaN area.
    for (std::size_t t = 0; t < kept.size(); ++t) {
        const std::array<int, 3>& v = kept[t];
        if (merged[t] || v[0] == v[1] || v[1] == v[2] || v[0] == v[2] ||
            !(BrelmMeshUtils::calculateTriangleArea(s.points[static_cast<std::size_t>(v[0])],
                                                    s.points[static_cast<std::size_t>(v[1])],
                                                    s.points[static_cast<std::size_t>(v[2])]) > 1e-12))
            continue;
        elements.push_back({v[0], v[1], v[2]});
    }

    // Only samples that are corners of an element become nodes. Inside samples may lie
    // outside the face's boundary loops (in a hole, or where the sampled range exceeds the
    // trim): a node of theirs would belong to no element, yet be welded to neighbouring
    // faces and located on this one. A boundary sample outside every triangle kept inside
    // the face means the face's boundary is not whole: its neighbours could not meet it node
    // to node. (One whose triangles are all flat in space, as at a pole, shares its point
    // with a corner of an element.)
    if (elements.empty())
        return std::make_unique<BrelmMesh>();
    // The boundary check uses every kept triangle, flat ones included, so a boundary sample used
    // only by zero-area triangles still passes.
    std::vector<char> inKept(n, 0);
    for (const std::array<int, 3>& t : kept)
        for (int i : t)
            inKept[static_cast<std::size_t>(i)] = 1;
    // Sample-to-node map: -1 marks an unused sample, 0 marks a used one until the renumbering pass
    // below assigns its id.
    std::vector<int> nodeOf(n, -1);
    for (const std::vector<int>& e : elements)
        for (int i : e)
            nodeOf[static_cast<std::size_t>(i)] = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!inKept[i] && s.info[i].onBoundary) {
            failure = "boundary sample " + std::to_string(i) + " at (" +
                      brelm_internal::formatDouble(s.uv[i].getX()) + ", " +
                      brelm_internal::formatDouble(s.uv[i].getY()) + ") is a corner of no triangle inside the face";
            return nullptr;
        }

    auto mesh = std::make_unique<BrelmMesh>();
    int nextNode = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (nodeOf[i] < 0)
            continue;
        // Node ids are dense and follow sample order. Unused samples leave no gaps.
        nodeOf[i] = nextNode;
        auto* node = new BrelmMeshNode(s.points[i]);
        node->setId(nextNode++);
        const SurfaceSampleInfo& info = s.info[i];
        node->setAttribute("debug.sample.u", brelm_internal::formatDouble(s.uv[i].getX()));
        node->setAttribute("debug.sample.v", brelm_internal::formatDouble(s.uv[i].getY()));
        if (info.onBoundary) {
            node->setOnBoundary(true);
            // Only a positive edge id is recorded, along with the sample's edge parameter when it
            // has one.
            if (info.edgeId >= 1) {
                node->setBoundaryId(info.edgeId);
                node->setAttribute("geom.boundary.edge_id", std::to_string(info.edgeId));
                if (info.hasEdgeParameter)
                    node->setAttribute("geom.edge." + std::to_string(info.edgeId) + ".t",
                                       brelm_internal::formatDouble(info.edgeParameter));
            }
            if (info.vertexId > 0)
                node->setAttribute("geom.boundary.vertex_id", std::to_string(info.vertexId));
        }
        mesh->addNode(node);
    }

    int nextElement = 0;
    for (const std::vector<int>& e : elements) {
        std::vector<int> ids;
        ids.reserve(e.size());
        for (int i : e)
            ids.push_back(nodeOf[static_cast<std::size_t>(i)]);
        // Triangles go through addTriangleElement with the running element counter. Quadrilaterals
        // are numbered here directly.
        if (ids.size() == 3) {
            brelm_internal::addTriangleElement(ids[0], ids[1], ids[2], *mesh, nextElement);
            continue;
        }
        auto* element = new BrelmMeshElement(QUADRILATERAL, ids);
        element->setId(nextElement++);
        mesh->addElement(element);
    }
    return mesh;
}

} // namespace

void BrelmMeshGenerator::sampleParameterDomain(BrelmMeshGeomFaceInterface* face, double spacing,
                                               const BrelmMeshParameters& parameters,
                                               const BrelmMeshSizeField* sizeField, std::vector<BrelmPoint2D>& uv,
                                               std::vector<BrelmPoint3D>& points) const
{
    // A null face leaves uv and points untouched. Otherwise both are cleared and refilled.
    if (!face)
        return;
    uv.clear();
    points.clear();
    // ownField keeps a fallback size field alive for this call when the caller passes none.
    std::unique_ptr<BrelmMeshSizeField> ownField;
    if (!sizeField) {
        ownField = std::make_unique<BrelmMeshSizeField>(parameters);
        sizeField = ownField.get();
    }
    brelm_internal::ParameterLineSampling s;
    face->getParameterRangeU(s.uMin, s.uMax);
    face->getParameterRangeV(s.vMin, s.vMax);
    // The ranges are floored at 1e-9, so a collapsed parameter range still gives a positive
    // extent.
    s.rangeU = std::max(s.uMax - s.uMin, 1e-9);
    s.rangeV = std::max(s.vMax - s.vMin, 1e-9);
    s.face = face;
    s.parameters = &parameters;
    // A non-positive per-dimension sample count falls back to s_uvMaxSamplesPerDim.
    s.baseCount = parameters.uvMaxSamplesPerDimension > 0 ? parameters.uvMaxSamplesPerDimension : s_uvMaxSamplesPerDim;
    // Degrees are converted to radians. Example: 30 degrees gives 0.5236. A value of 0 means no
    // curvature limit is passed on.
    s.curvatureAngle = parameters.useGeometricApproximationAngle && parameters.geometricApproximationAngle > 0.0
                           ? parameters.geometricApproximationAngle * M_PI / 180.0
                           : 0.0;
    s.sizeField = sizeField;
    s.targetSpacing = spacing;
    s.referenceGrowthRate = 1.3;
    // The u and v lines are sampled independently, and the domain is their tensor product.
    const std::vector<double> us = brelm_internal::sampleParameterLine(s, true);
    const std::vector<double> vs = brelm_internal::sampleParameterLine(s, false);

    const bool periodicU = face->isUPeriodic() && face->getUPeriod() > 0.0;
    const bool periodicV = face->isVPeriodic() && face->getVPeriod() > 0.0;
    // The tolerance is relative to the range with a floor of 1e-9. Example: a range of 2*pi gives
    // about 6.3e-8.
    const double tolU = std::max(std::fabs(s.rangeU) * 1e-8, 1e-9);
    const double tolV = std::max(std::fabs(s.rangeV) * 1e-8, 1e-9);
    uv.reserve(us.size() * vs.size());
    points.reserve(us.size() * vs.size());
    for (double u : us) {
        // In a periodic direction the values at both ends of the range are dropped, so no inner
        // sample lies on the seam.
        if (periodicU && (std::fabs(u - s.uMin) <= tolU || std::fabs(u - s.uMax) <= tolU))
            continue;
        for (double v : vs) {
            if (periodicV && (std::fabs(v - s.vMin) <= tolV || std::fabs(v - s.vMax) <= tolV))
                continue;
            // Grid points that the face's inside test rejects are not sampled.
            if (!face->isInsideParameterSpace(u, v))
                continue;
            uv.emplace_back(u, v);
            points.push_back(face->evaluatePosition(u, v));
        }
    }
}

// Unlike sampleParameterDomain, points is appended to and never cleared.
void BrelmMeshGenerator::samplePointsOnFace(BrelmMeshGeomFaceInterface* face, double spacing,
                                            const BrelmMeshParameters& parameters, std::vector<BrelmPoint3D>& points,
                                            const BrelmMeshSizeField* sizeField) const
{
    if (!face)
        return;
    std::vector<BrelmPoint2D> uv;
    std::vector<BrelmPoint3D> found;
    sampleParameterDomain(face, spacing, parameters, sizeField, uv, found);
    points.insert(points.end(), found.begin(), found.end());
}

BrelmMeshGenerationResult BrelmMeshGenerator::generateSurfaceMesh(BrelmMeshGeomFaceInterface* face,
                                                                  const BrelmMeshParameters& parameters)
{
    // The strategies are tried in order: the quadrilateral paths, then boundary-loop insertion,
    // then welding, Delaunay triangulation and assembly. The first success returns.
    BrelmMeshGenerationResult result;
    if (!face) {
        result.status = 1;
        result.message = "Invalid face interface (null)";
        return result;
    }
    try {
        const BrelmMeshSizeField sizeField(parameters);
        const double h = targetSize(parameters);
        FaceSampleSet samples;
        sampleParameterDomain(face, h, parameters, &sizeField, samples.uv, samples.points);
        // Each inner sample starts with default info and is not marked as on the boundary.
        samples.info.assign(samples.uv.size(), SurfaceSampleInfo());
        // A sliver of a face may hold no inner sample at all; with its boundary loops it can
        // still be meshed from those alone.
        if (samples.uv.size() < 3 && !parameters.useSurfaceConstraints) {
            result.status = 1;
            result.message = "Insufficient surface samples (< 3 points)";
            return result;
        }
        // For quadrilaterals a plane always takes the grid. Other surfaces try
        // generateQuadMeshOnFace and fall through to triangulation when it fails or yields no
        // element.
        if (parameters.meshType == 1) {
            if (face->getSurfaceType() == BrelmMeshGeomFaceInterface::Plane)
                return planarQuadGrid(*face, parameters, h);
            auto quads = std::make_unique<BrelmMesh>();
            if (generateQuadMeshOnFace(face, quads.get(), parameters) && quads->getElementCount() > 0) {
                const BrelmMesh::MeshStatistics statistics =
                    quads->getStatistics(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric));
                result.averageQuality = statistics.averageQuality;
                result.minimumQuality = statistics.minQuality;
                result.message = "TFI quadrilateral surface mesh generated: " +
                                 brelm_internal::countsText(*quads, "elements");
                result.mesh = quads.release();
                return result;
            }
        }

        // A null result from insertBoundaryLoops falls through to the sample-based path below, and
        // its message is then discarded.
        if (parameters.useSurfaceConstraints) {
            std::string roadMessage;
            if (std::unique_ptr<BrelmMesh> road =
                    brelm_internal::insertBoundaryLoops(*face, parameters, samples, roadMessage)) {
                result.message = roadMessage;
                result.mesh = road.release();
                return result;
            }
        }
        // Welding may merge samples, so the count of 3 is checked again after it.
        brelm_internal::weldFaceSamples(*face, h, samples);
        if (samples.uv.size() < 3) {
            result.status = 1;
            result.message = "Insufficient surface samples (< 3 points)";
            return result;
        }

        bool forcedConstrained = false;
        const BrelmDelaunayResult triangulation =
            brelm_internal::triangulateFaceSamples(parameters, *face, samples, forcedConstrained);
        if (!triangulation.success || triangulation.triangles.empty()) {
            result.status = 1;
            // The triangulator's own error is preferred. A success with no triangle gets its own
            // explanation, and a silent failure gets a generic one.
            result.message = "2D triangulation failed: " +
                             (!triangulation.errorMessage.empty() ? triangulation.errorMessage
                              : triangulation.success ? std::string("no triangle of the face's ") +
                                                            std::to_string(samples.uv.size()) +
                                                            " samples lies inside its boundary"
                                                      : std::string("the triangulator gave no reason"));
            return result;
        }
        std::string failure;
        std::unique_ptr<BrelmMesh> mesh =
            assembleFaceMesh(*face, parameters, samples, triangulation, forcedConstrained, failure);
        // A null mesh means a boundary sample was left out; failure holds the reason.
        if (!mesh) {
            result.status = 1;
            result.message = "Surface triangulation failed: " + failure;
            return result;
        }
        // An empty mesh from assembly means every kept triangle was flat or none was kept.
        if (mesh->getElementCount() == 0) {
            result.status = 1;
            result.message = "Surface triangulation produced only degenerate elements";
            return result;
        }
        // After a forced constrained triangulation, coincident nodes are welded. The welded mesh
        // replaces the original only when it still has elements.
        if (forcedConstrained) {
            std::unique_ptr<BrelmMesh> welded = brelm_internal::weldCoincidentNodes(mesh.get(), parameters);
            if (welded && welded->getElementCount() > 0)
                mesh = std::move(welded);
        }
        result.status = 0;
        result.message = "Surface mesh generated: " +
                         brelm_internal::countsText(*mesh, parameters.meshType == 1 ? "elements" : "triangles");
        result.mesh = mesh.release();
    } catch (const std::exception& e) {
        // Deletes any mesh already placed in result, then resets every field before reporting the
        // exception.
        delete result.mesh;
        result = BrelmMeshGenerationResult();
        result.status = 1;
        result.message = std::string("Exception in surface mesh generation: ") + e.what();
    }
    return result;
}
