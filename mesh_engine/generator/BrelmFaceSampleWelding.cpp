// Boundary loops of a face turned into constrained samples, and the passes that merge the
// samples that describe one point: in the parameter plane (seams wrapped unless the face is
// cut open), in space, by the CAD vertex or edge they lie on; interior samples on a seam or
// on a boundary segment go, so that the triangulation never meets a sliver there.

#include "BrelmFaceSampleSet.h"
#include "BrelmFaceMeshPaths.h"
#include "BrelmWeldGrid.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomFaceInterface.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace brelm_internal {

namespace {

// Keeps the samples whose oldToNew entry is not -1, in order, and renumbers the constraints.
void compact(FaceSampleSet& s, const std::vector<int>& oldToNew, std::size_t kept)
{
    // Each survivor is written to its new index, so the non-negative entries of oldToNew must be
    // exactly 0..kept-1, each used once; an index no entry names would keep a default-constructed
    // sample.
    std::vector<BrelmPoint2D> uv(kept);
    std::vector<BrelmPoint3D> points(kept);
    std::vector<SurfaceSampleInfo> info(kept);
    for (std::size_t i = 0; i < oldToNew.size(); ++i) {
        const int k = oldToNew[i];
        if (k < 0)
            continue;
        uv[static_cast<std::size_t>(k)] = s.uv[i];
        points[static_cast<std::size_t>(k)] = s.points[i];
        info[static_cast<std::size_t>(k)] = s.info[i];
    }
    // The three parallel arrays are replaced together, and only then are the constraints
    // renumbered, so any constraint touching a dropped sample disappears.
    s.uv.swap(uv);
    s.points.swap(points);
    s.info.swap(info);
    renumberConstraints(s.constraints, oldToNew, kept);
}

// Merges sample i into kept sample k when `found` names one; otherwise i survives as the next
// kept sample. Survivors keep the uv they are given (the canonical form in the first pass).
struct MergePass {
    // out collects the survivors in the order keep is called, and oldToNew maps each input index
    // to its index in out.
    FaceSampleSet out;
    std::vector<int> oldToNew;

    // Every entry starts at -1, so a sample that goes through neither keep nor merge is lost,
    // along with any constraint that touches it.
    explicit MergePass(std::size_t n) : oldToNew(n, -1) {}

    // The returned index is what callers file in their lookup cells, so later samples can compare
    // against this survivor.
    int keep(const FaceSampleSet& s, std::size_t i, const BrelmPoint2D& uv)
    {
        out.uv.push_back(uv);
        out.points.push_back(s.points[i]);
        out.info.push_back(s.info[i]);
        oldToNew[i] = static_cast<int>(out.uv.size()) - 1;
        return oldToNew[i];
    }
    // Only the info is combined: the survivor keeps the uv and point of the first sample seen, and
    // the merged sample's own position is discarded.
    void merge(const FaceSampleSet& s, std::size_t i, int k)
    {
        mergeSampleInfo(out.info[static_cast<std::size_t>(k)], s.info[i]);
        oldToNew[i] = k;
    }
    // Call once, after every input sample has gone through keep or merge. Constraints whose two
    // ends now share one sample, or that repeat another constraint, are removed by the
    // renumbering.
    void finish(FaceSampleSet& s)
    {
        s.uv.swap(out.uv);
        s.points.swap(out.points);
        s.info.swap(out.info);
        renumberConstraints(s.constraints, oldToNew, s.uv.size());
    }
};

constexpr double kIdQuantum = 999999999.9999999;

// Pass 5: interior samples lying on a constraint segment. The segments are filed in a grid
// of square cells so that each sample meets only the segments near it.
void dropSamplesOnConstraints(FaceSampleSet& s)
{
    // isEnd marks every endpoint of a usable constraint; such samples are never dropped, so no
    // segment loses its own ends.
    const std::size_t n = s.uv.size();
    std::vector<char> isEnd(n, 0);
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    std::vector<std::pair<int, int>> segments;
    for (const BrelmEdge& e : s.constraints) {
        // A constraint with either index out of range is ignored for both the grid and the
        // endpoint marks.
        if (e.start < 0 || e.end < 0 || static_cast<std::size_t>(e.start) >= n || static_cast<std::size_t>(e.end) >= n)
            continue;
        isEnd[static_cast<std::size_t>(e.start)] = isEnd[static_cast<std::size_t>(e.end)] = 1;
        segments.emplace_back(e.start, e.end);
        for (int k : {e.start, e.end}) {
            const BrelmPoint2D& p = s.uv[static_cast<std::size_t>(k)];
            lo[0] = std::min(lo[0], p.getX());
            lo[1] = std::min(lo[1], p.getY());
            hi[0] = std::max(hi[0], p.getX());
            hi[1] = std::max(hi[1], p.getY());
        }
    }
    if (segments.empty())
        return;
    // slack widens each segment's cell range, so a sample sitting on a cell border beside the
    // segment still finds it in its own cell.
    const double slack = 1e-9;
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-12});
    // The cell side is the larger box extent divided by ceil(sqrt(segment count)); for an extent
    // of 2.0 and 10 segments, ceil(3.16)=4 gives cells of 0.5. The 1e-12 floor on extent keeps the
    // cell non-zero when all endpoints coincide.
    const double cell = extent / std::max(1.0, std::ceil(std::sqrt(static_cast<double>(segments.size()))));
    auto cellOf = [&](double x, double y) {
        return std::make_pair(static_cast<int64_t>(std::floor((x - lo[0]) / cell)),
                              static_cast<int64_t>(std::floor((y - lo[1]) / cell)));
    };
    // Each segment is filed under every cell that its slack-widened bounding box touches, so one
    // long segment can appear in many cells.
    std::map<std::pair<int64_t, int64_t>, std::vector<std::size_t>> grid;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const BrelmPoint2D& a = s.uv[static_cast<std::size_t>(segments[k].first)];
        const BrelmPoint2D& b = s.uv[static_cast<std::size_t>(segments[k].second)];
        const auto c0 = cellOf(std::min(a.getX(), b.getX()) - slack, std::min(a.getY(), b.getY()) - slack);
        const auto c1 = cellOf(std::max(a.getX(), b.getX()) + slack, std::max(a.getY(), b.getY()) + slack);
        for (int64_t x = c0.first; x <= c1.first; ++x)
            for (int64_t y = c0.second; y <= c1.second; ++y)
                grid[{x, y}].push_back(k);
    }
    std::vector<int> oldToNew(n, -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bool onSegment = false;
        // Only the sample's own cell is searched. A sample outside every filed cell finds nothing
        // and is kept.
        if (!isEnd[i]) {
            const auto it = grid.find(cellOf(s.uv[i].getX(), s.uv[i].getY()));
            if (it != grid.end())
                for (std::size_t k : it->second)
                    if (pointSegmentDistanceSquared(s.uv[i], s.uv[static_cast<std::size_t>(segments[k].first)],
                                                    s.uv[static_cast<std::size_t>(segments[k].second)]) <= 1e-18) {
                        onSegment = true;
                        break;
                    }
        }
        if (!onSegment)
            oldToNew[i] = static_cast<int>(kept++);
    }
    // Nothing is copied when every sample survives.
    if (kept != n)
        compact(s, oldToNew, kept);
}

} // namespace

void mergeSampleInfo(SurfaceSampleInfo& t, const SurfaceSampleInfo& s)
{
    // onBoundary is ORed, so the merged sample counts as boundary if either input did.
    t.onBoundary = t.onBoundary || s.onBoundary;
    // Only positive ids count. The target takes the source's edge, with its parameter, only when
    // it has no edge yet; a different edge on the source is ignored.
    if (t.edgeId < 0 && s.edgeId > 0) {
        t.edgeId = s.edgeId;
        if (s.hasEdgeParameter) {
            t.edgeParameter = s.edgeParameter;
            t.hasEdgeParameter = true;
        }
    } else if (!t.hasEdgeParameter && t.edgeId > 0 && t.edgeId == s.edgeId && s.hasEdgeParameter) {
        t.edgeParameter = s.edgeParameter;
        t.hasEdgeParameter = true;
    }
    // As with edges, the first positive vertex id kept wins.
    if (t.vertexId < 0 && s.vertexId > 0)
        t.vertexId = s.vertexId;
}

void renumberConstraints(std::vector<BrelmEdge>& constraints, const std::vector<int>& oldToNew, std::size_t newCount)
{
    // Each edge keeps both ends only if they map to live indices below newCount. Edges that
    // collapse to one sample, or whose packEdgeKey was already seen, are dropped, and the first
    // copy keeps its place in the order.
    std::vector<BrelmEdge> kept;
    kept.reserve(constraints.size());
    std::unordered_map<uint64_t, char> seen;
    seen.reserve(constraints.size() * 2);
    auto map = [&](int i) {
        if (i < 0 || static_cast<std::size_t>(i) >= oldToNew.size())
            return -1;
        const int j = oldToNew[static_cast<std::size_t>(i)];
        return j >= 0 && static_cast<std::size_t>(j) < newCount ? j : -1;
    };
    for (const BrelmEdge& e : constraints) {
        const int a = map(e.start), b = map(e.end);
        if (a < 0 || b < 0 || a == b)
            continue;
        if (!seen.emplace(packEdgeKey(a, b), 1).second)
            continue;
        // Only the isConstrained flag is carried over from the old edge.
        BrelmEdge copy(a, b);
        copy.isConstrained = e.isConstrained;
        kept.push_back(copy);
    }
    constraints.swap(kept);
}

std::unique_ptr<BrelmMesh> insertBoundaryLoops(const BrelmMeshGeomFaceInterface& face,
                                               const BrelmMeshParameters& parameters, FaceSampleSet& s,
                                               std::string& message)
{
    // A face that reports itself periodic but has a zero or negative period is treated as
    // non-periodic here.
    const bool uPeriodic = face.isUPeriodic() && face.getUPeriod() > 0.0;
    const bool vPeriodic = face.isVPeriodic() && face.getVPeriod() > 0.0;
    const bool periodic = uPeriodic || vPeriodic;
    // The chordal error is passed to the boundary queries only when it is enabled; otherwise the
    // tolerance is 0.
    const double tolerance = parameters.useChordalError ? parameters.chordalError : 0.0;

    // The 3D point is evaluated at insertion, which keeps points parallel to uv and info.
    auto addSample = [&](const BrelmPoint2D& uv, const SurfaceSampleInfo& info) {
        s.uv.push_back(uv);
        s.points.push_back(face.evaluatePosition(uv.getX(), uv.getY()));
        s.info.push_back(info);
    };
    auto addConstraint = [&](int a, int b) {
        BrelmEdge e(a, b);
        e.isConstrained = true;
        s.constraints.push_back(e);
    };

    EdgeLoops loops;
    // In this fallback the samples carry no edge or vertex ids, so the id-based pass 3 can merge
    // none of them.
    if (!face.getBoundaryEdgeLoops(loops, parameters.segmentsPerEdge, tolerance)) {
        std::vector<std::vector<BrelmPoint2D>> uvLoops;
        if (!face.getBoundaryUVLoops(uvLoops, parameters.segmentsPerEdge, tolerance))
            return nullptr;
        for (const std::vector<BrelmPoint2D>& loop : uvLoops) {
            const int base = static_cast<int>(s.uv.size());
            const int n = static_cast<int>(loop.size());
            SurfaceSampleInfo info;
            info.onBoundary = true;
            for (const BrelmPoint2D& p : loop)
                addSample(p, info);
            // Each uv loop is closed through (i+1)%n. A one-point loop gives the constraint (base,
            // base), which renumbering later drops as degenerate, and it adds no boundary segment.
            for (int i = 0; i < n; ++i) {
                addConstraint(base + i, base + (i + 1) % n);
                if (n > 1)
                    appendSegment(s.boundarySegments, loop[static_cast<std::size_t>(i)],
                                  loop[static_cast<std::size_t>((i + 1) % n)]);
            }
        }
        // Like the failure just above, this returns null; here s has been filled from the uv
        // loops.
        return nullptr;
    }

    // The planar fan shortcut returns a finished mesh before any seam state is set in s.
    if (std::unique_ptr<BrelmMesh> fan = buildPlanarFanMesh(&face, loops)) {
        message = "Planar closed-loop fan mesh generated: " + countsText(*fan, "triangles");
        return fan;
    }

    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    face.getParameterRangeU(u0, u1);
    face.getParameterRangeV(v0, v1);
    // The seam tolerance is 1e-6 of the period, at least 1e-9; a period of 2π gives about 6.28e-6.
    const double seamTolU = uPeriodic ? std::max(std::fabs(face.getUPeriod()) * 1e-6, 1e-9) : 0.0;
    const double seamTolV = vPeriodic ? std::max(std::fabs(face.getVPeriod()) * 1e-6, 1e-9) : 0.0;
    // uses counts the records that name each edge. An edge walked by more than one record is
    // recorded as a seam edge.
    std::map<int, int> uses;
    bool onU0 = false, onU1 = false, onV0 = false, onV1 = false;
    for (const auto& loop : loops)
        for (const BrelmMeshGeomFaceInterface::BoundaryEdgeSample& record : loop) {
            if (record.edgeId > 0)
                ++uses[record.edgeId];
            if (!periodic || record.uvPoints.empty())
                continue;
            // A record lies on a seam line only if every one of its uv points is within tolerance
            // of that line.
            auto all = [&](auto test) { return std::all_of(record.uvPoints.begin(), record.uvPoints.end(), test); };
            if (face.isUPeriodic()) {
                onU0 = onU0 || all([&](const BrelmPoint2D& p) { return std::fabs(p.getX() - u0) <= seamTolU; });
                onU1 = onU1 || all([&](const BrelmPoint2D& p) { return std::fabs(p.getX() - u1) <= seamTolU; });
            }
            if (face.isVPeriodic()) {
                onV0 = onV0 || all([&](const BrelmPoint2D& p) { return std::fabs(p.getY() - v0) <= seamTolV; });
                onV1 = onV1 || all([&](const BrelmPoint2D& p) { return std::fabs(p.getY() - v1) <= seamTolV; });
            }
        }
    for (const auto& use : uses)
        if (use.second > 1)
            s.seamEdges.insert(use.first);
    // seamMode means the face is cut open: either some edge is shared by two records, or the
    // boundary runs along both ends of one period.
    s.seamMode = periodic && (!s.seamEdges.empty() || (face.isUPeriodic() && onU0 && onU1) ||
                              (face.isVPeriodic() && onV0 && onV1));

    // The structured attempt comes after seamEdges and seamMode are stored, so those stay set in s
    // even when a mesh is returned.
    if (periodic)
        if (std::unique_ptr<BrelmMesh> band = buildStructuredPeriodicMesh(&face, loops)) {
            message = "Structured periodic surface mesh generated: " + countsText(*band, "triangles");
            return band;
        }

    // Records are not closed here: two records meeting at a corner give two samples there,
    // which the weld merges.
    for (const auto& loop : loops)
        for (const BrelmMeshGeomFaceInterface::BoundaryEdgeSample& record : loop) {
            const std::vector<BrelmPoint2D>& pts = record.uvPoints;
            const int n = static_cast<int>(pts.size());
            for (int k = 0; k + 1 < n; ++k)
                appendSegment(s.boundarySegments, pts[static_cast<std::size_t>(k)], pts[static_cast<std::size_t>(k + 1)]);
            const int base = static_cast<int>(s.uv.size());
            for (int k = 0; k < n; ++k) {
                SurfaceSampleInfo info;
                info.onBoundary = true;
                // Non-positive edge ids are normalised to -1, the "no edge" value the weld passes
                // test for.
                info.edgeId = record.edgeId > 0 ? record.edgeId : -1;
                // Explicit parameters win. Otherwise the parameter is interpolated linearly; with
                // first 0, last 1 and n=5, k=2 gives 0.5.
                if (static_cast<std::size_t>(k) < record.parameters.size())
                    info.edgeParameter = record.parameters[static_cast<std::size_t>(k)];
                else if (n >= 2)
                    info.edgeParameter =
                        record.firstParameter + (record.lastParameter - record.firstParameter) * k / (n - 1);
                else
                    info.edgeParameter = record.firstParameter;
                info.hasEdgeParameter = true;
                // Only the first and last samples of a record get vertex ids; with n=1 the start
                // vertex wins.
                if (k == 0 && record.startVertexId > 0)
                    info.vertexId = record.startVertexId;
                else if (k == n - 1 && record.endVertexId > 0)
                    info.vertexId = record.endVertexId;
                addSample(pts[static_cast<std::size_t>(k)], info);
            }
            // Constraints join consecutive samples within one record only; records are linked at
            // corners when the weld merges their end samples.
            for (int k = 0; k + 1 < n; ++k)
                addConstraint(base + k, base + k + 1);
        }
    // Null here means no finished mesh; s now holds the constrained boundary samples ready for
    // weldFaceSamples.
    return nullptr;
}

void weldFaceSamples(const BrelmMeshGeomFaceInterface& face, double h, FaceSampleSet& s)
{
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    face.getParameterRangeU(u0, u1);
    face.getParameterRangeV(v0, v1);
    const bool uPeriodic = face.isUPeriodic() && face.getUPeriod() > 0.0;
    const bool vPeriodic = face.isVPeriodic() && face.getVPeriod() > 0.0;

    // Pass 1: one sample per parameter-plane point; off a cut seam, both ends of a period
    // name one point.
    {
        PeriodicWrap wrap;
        wrap.periodicU = uPeriodic;
        wrap.periodicV = vPeriodic;
        wrap.startU = u0;
        wrap.startV = v0;
        wrap.periodU = uPeriodic ? face.getUPeriod() : 0.0;
        wrap.periodV = vPeriodic ? face.getVPeriod() : 0.0;
        // The wrap tolerance is 1e-8 of the period, at least 1e-9; a non-periodic direction has
        // period 0 and so gets 1e-9.
        wrap.toleranceU = std::max(std::fabs(wrap.periodU) * 1e-8, 1e-9);
        wrap.toleranceV = std::max(std::fabs(wrap.periodV) * 1e-8, 1e-9);
        // In seam mode wrapping is suppressed, so samples at the two ends of a period stay
        // separate.
        wrap.suppress = s.seamMode;
        MergePass pass(s.uv.size());
        std::unordered_map<ParameterKey, std::vector<int>, ParameterKeyHash> cells;
        for (std::size_t i = 0; i < s.uv.size(); ++i) {
            const BrelmPoint2D c = wrapPeriodicUV(s.uv[i], wrap);
            // The cell scale 1e10 pairs with a squared threshold of 1e-20, i.e. a distance of
            // 1e-10. Only the sample's own cell is searched, so two points that close but on
            // either side of a cell border are not merged.
            std::vector<int>& cell = cells[quantizeUV(c, 1e10)];
            int found = -1;
            for (int k : cell)
                if (c.distanceSquaredTo(pass.out.uv[static_cast<std::size_t>(k)]) <= 1e-20) {
                    found = k;
                    break;
                }
            if (found >= 0)
                pass.merge(s, i, found);
            else
                cell.push_back(pass.keep(s, i, c));
        }
        pass.finish(s);
    }
    // Passes 2 to 4 merge or drop by position in space, which in seam mode would join samples on
    // the two sides of the cut.
    if (!s.seamMode) {
        // Pass 2: one sample per point in space.
        const double tau = std::max(h > 0.0 ? h * 1e-8 : 1e-8, 1e-9);
        MergePass pass(s.uv.size());
        std::unordered_map<PointKey, std::vector<int>, PointKeyHash> cells;
        for (std::size_t i = 0; i < s.uv.size(); ++i) {
            // As in pass 1, only the sample's own cell is searched.
            std::vector<int>& cell = cells[quantizePoint(s.points[i], 1.0 / tau)];
            int found = -1;
            for (int k : cell)
                if (withinDistance(s.points[i], pass.out.points[static_cast<std::size_t>(k)], tau)) {
                    found = k;
                    break;
                }
            if (found >= 0)
                pass.merge(s, i, found);
            else
                cell.push_back(pass.keep(s, i, s.uv[i]));
        }
        pass.finish(s);

        // Pass 3: boundary samples that name one CAD vertex or edge at one point.
        const bool anyId = std::any_of(s.info.begin(), s.info.end(), [](const SurfaceSampleInfo& info) {
            return info.onBoundary && (info.vertexId > 0 || info.edgeId > 0);
        });
        if (anyId) {
            MergePass byId(s.uv.size());
            std::unordered_map<SampleTopologyKey, std::vector<int>, SampleTopologyKeyHash> keys;
            auto keyOf = [&](int id, bool vertex, const BrelmPoint3D& p) {
                // The key joins the id, whether it is a vertex or an edge id, and the point
                // quantized at kIdQuantum, so only samples with the same id in the same cell are
                // compared, within 1e-9.
                const PointKey q = quantizePoint(p, kIdQuantum);
                return SampleTopologyKey{id, vertex, q[0], q[1], q[2]};
            };
            for (std::size_t i = 0; i < s.uv.size(); ++i) {
                const SurfaceSampleInfo& info = s.info[i];
                // Interior samples pass through unchanged and are never filed as keys.
                if (!info.onBoundary) {
                    byId.keep(s, i, s.uv[i]);
                    continue;
                }
                int found = -1;
                auto look = [&](int id, bool vertex) {
                    const auto it = keys.find(keyOf(id, vertex, s.points[i]));
                    if (it == keys.end())
                        return;
                    for (int k : it->second)
                        if (withinDistance(s.points[i], byId.out.points[static_cast<std::size_t>(k)], 1e-9)) {
                            found = k;
                            return;
                        }
                };
                // The vertex key is tried first; the edge key only when no vertex match was found.
                if (info.vertexId > 0)
                    look(info.vertexId, true);
                if (found < 0 && info.edgeId > 0)
                    look(info.edgeId, false);
                if (found >= 0) {
                    byId.merge(s, i, found);
                    continue;
                }
                // A new survivor is filed under both its vertex key and its edge key, so later
                // samples can reach it by either.
                const int k = byId.keep(s, i, s.uv[i]);
                if (info.vertexId > 0)
                    keys[keyOf(info.vertexId, true, s.points[i])].push_back(k);
                if (info.edgeId > 0)
                    keys[keyOf(info.edgeId, false, s.points[i])].push_back(k);
            }
            byId.finish(s);
        }

        // Pass 4: interior samples on the seam, where the boundary already has its own.
        if (!s.seamEdges.empty()) {
            std::unordered_map<PointKey, std::vector<int>, PointKeyHash> seam;
            // Only boundary samples on a seam edge are filed. Interior samples have edge id -1,
            // which would count as a seam edge only if -1 had been inserted there.
            for (std::size_t i = 0; i < s.uv.size(); ++i)
                if (s.info[i].onBoundary && s.seamEdges.count(s.info[i].edgeId))
                    seam[quantizePoint(s.points[i], 1.0 / tau)].push_back(static_cast<int>(i));
            if (!seam.empty()) {
                std::vector<int> oldToNew(s.uv.size(), -1);
                std::size_t kept = 0;
                for (std::size_t i = 0; i < s.uv.size(); ++i) {
                    bool near = false;
                    // Boundary samples are always kept. An interior sample is dropped if a seam
                    // sample lies within tau; all 27 neighbouring cells are searched, unlike
                    // passes 1 and 2.
                    if (!s.info[i].onBoundary) {
                        const PointKey home = quantizePoint(s.points[i], 1.0 / tau);
                        for (int dx = -1; dx <= 1 && !near; ++dx)
                            for (int dy = -1; dy <= 1 && !near; ++dy)
                                for (int dz = -1; dz <= 1 && !near; ++dz) {
                                    const auto it = seam.find({home[0] + dx, home[1] + dy, home[2] + dz});
                                    if (it == seam.end())
                                        continue;
                                    for (int k : it->second)
                                        if (withinDistance(s.points[i], s.points[static_cast<std::size_t>(k)], tau))
                                            near = true;
                                }
                    }
                    if (!near)
                        oldToNew[i] = static_cast<int>(kept++);
                }
                if (kept != s.uv.size())
                    compact(s, oldToNew, kept);
            }
        }
    }

    // Pass 5: interior samples exactly on a constraint would split it.
    if (!s.constraints.empty())
        dropSamplesOnConstraints(s);

    // The flag is set only for periodic faces, when two boundary samples fall in the same
    // quantized cell.
    s.coincidentBoundarySamples = false;
    if (face.isUPeriodic() || face.isVPeriodic()) {
        std::unordered_map<PointKey, std::vector<int>, PointKeyHash> groups;
        for (std::size_t i = 0; i < s.points.size(); ++i)
            groups[quantizePoint(s.points[i], kIdQuantum)].push_back(static_cast<int>(i));
        // Only groups of two or more count toward the limit, and groups are visited in the hash
        // map's unspecified order. After 8 such groups without two boundary samples the search
        // stops, so later groups are never checked.
        int visited = 0;
        for (const auto& group : groups) {
            if (group.second.size() < 2)
                continue;
            const auto boundary = std::count_if(group.second.begin(), group.second.end(),
                                                [&](int k) { return s.info[static_cast<std::size_t>(k)].onBoundary; });
            if (boundary >= 2) {
                s.coincidentBoundarySamples = true;
                break;
            }
            if (++visited >= 8)
                break;
        }
    }
}

} // namespace brelm_internal
