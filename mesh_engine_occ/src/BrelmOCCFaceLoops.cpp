// Face boundaries as loops: parameter-plane points per wire, or one sample record per edge
// with the edge's and its end vertices' registry ids. Edges are sampled uniformly, or
// adaptively by halving while the surface chord strays further than the tolerance.
#include "BrelmOCCFaceAdapter.h"

#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Seam occurrences take ids downward from one below the start; synthetic vertices take
// pairs upward from one above theirs.
std::atomic<int> g_seamCounter{-1000000};
std::atomic<int> g_syntheticVertexCounter{1000000000};

// Holds references to the caller's curve, surface and outputs, so it must not outlive them; params
// may be null when only points are wanted.
struct Sampler {
    const Handle(Geom2d_Curve)& curve;
    const Handle(Geom_Surface)& surface;
    double tolerance;
    std::vector<BrelmPoint2D>& points;
    std::vector<double>* params;

    void append(const gp_Pnt2d& p, double t)
    {
        points.emplace_back(p.X(), p.Y());
        if (params != nullptr)
            params->push_back(t);
    }

    // Compares the surface point at the parameter midpoint with the chord between the end points'
    // surface points; if it strays further than the tolerance and depth remains, each half is
    // sampled in turn. The start is appended only when points is empty, then each piece's end, so
    // pieces meet without repeats. Depth d gives at most 2^d pieces: depth 6 makes at most 65
    // points.
    void sample(double t0, double t1, int depth)
    {
        const gp_Pnt2d a = curve->Value(t0);
        const gp_Pnt2d b = curve->Value(t1);
        if (tolerance > 0.0 && depth > 0) {
            const double tm = (t0 + t1) * 0.5;
            const gp_Pnt2d m = curve->Value(tm);
            const gp_Pnt a3 = surface->Value(a.X(), a.Y());
            const gp_Pnt b3 = surface->Value(b.X(), b.Y());
            const gp_Pnt m3 = surface->Value(m.X(), m.Y());
            const gp_XYZ ab = b3.XYZ() - a3.XYZ();
            const double ab2 = ab.SquareModulus();
            // s is clamped so the distance is to the segment. A closed edge has a zero chord, so s
            // = 0 and d is the distance from the start to the midpoint, and the edge is always
            // split.
            double s = ab2 > 0.0 ? (m3.XYZ() - a3.XYZ()).Dot(ab) / ab2 : 0.0;
            s = std::min(1.0, std::max(0.0, s));
            const double d = (a3.XYZ() + ab * s - m3.XYZ()).Modulus();
            if (d > tolerance) {
                sample(t0, tm, depth - 1);
                sample(tm, t1, depth - 1);
                return;
            }
        }
        if (points.empty())
            append(a, t0);
        append(b, t1);
    }
};

// Fewer than one sample means 24, and at least 2 are taken, both ends included: 5 samples on [0,
// 1] give 0, 0.25, 0.5, 0.75, 1.
void sampleUniform(const Handle(Geom2d_Curve)& curve, double first, double last, int samples,
                   std::vector<BrelmPoint2D>& points, std::vector<double>& params)
{
    const int n = std::max(samples >= 1 ? samples : 24, 2);
    for (int i = 0; i < n; ++i) {
        const double t = first + (last - first) * i / (n - 1);
        const gp_Pnt2d p = curve->Value(t);
        points.emplace_back(p.X(), p.Y());
        params.push_back(t);
    }
}

// True when the ends lie one period apart, within a millionth of the period (at least 1e-9). With
// period 2π and first 0, last 6.283184 counts; 6.2831 does not.
bool closedByPeriod(bool periodic, double period, double first, double last)
{
    if (!periodic || !(period > 0.0))
        return false;
    return std::fabs(std::fabs(first - last) - std::fabs(period)) <= std::max(std::fabs(period) * 1e-6, 1e-9);
}

} // namespace

// The smallest d with 2^d >= n, at most 20: 64 gives 6, 100 gives 7, 0 means 64 and gives 6, 1
// gives 0 (the two ends only).
int BrelmOCCFaceAdapter::adaptiveDepth(int samples)
{
    const int n = samples > 0 ? samples : 64;
    if (n <= 1)
        return 0;
    for (int d = 1; d <= 20; ++d) {
        if ((1 << d) >= n)
            return d;
    }
    return 20;
}

// Edges are visited in their connection order on the face; edges without a curve on the face are
// skipped. Returns false without a surface or when no wire gives three points.
bool BrelmOCCFaceAdapter::getBoundaryUVLoops(std::vector<std::vector<BrelmPoint2D>>& loops, int samples,
                                            double tolerance) const
{
    loops.clear();
    const Info& in = info();
    if (in.surface.IsNull())
        return false;
    for (TopExp_Explorer wires(m_face, TopAbs_WIRE); wires.More(); wires.Next()) {
        std::vector<BrelmPoint2D> loop;
        for (BRepTools_WireExplorer edges(TopoDS::Wire(wires.Current()), m_face); edges.More(); edges.Next()) {
            const TopoDS_Edge& edge = edges.Current();
            double first = 0.0, last = 0.0;
            const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, m_face, first, last);
            if (curve.IsNull())
                continue;
            std::vector<BrelmPoint2D> points;
            std::vector<double> params;
            // A tolerance of zero, negative or NaN means uniform sampling.
            if (!(tolerance > 0.0)) {
                sampleUniform(curve, first, last, samples, points, params);
            } else {
                Sampler sampler{curve, in.surface, tolerance, points, nullptr};
                sampler.sample(first, last, adaptiveDepth(samples));
            }
            // The loop runs in the wire's direction, as the edge-sample loops do.
            if (edges.Orientation() == TopAbs_REVERSED)
                std::reverse(points.begin(), points.end());
            // After the first edge, each edge's first point repeats the previous edge's last one
            // and is dropped.
            loop.insert(loop.end(), points.begin() + (loop.empty() || points.empty() ? 0 : 1), points.end());
        }
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }
    return !loops.empty();
}

bool BrelmOCCFaceAdapter::getBoundaryEdgeLoops(std::vector<std::vector<BoundaryEdgeSample>>& loops, int samples,
                                              double tolerance) const
{
    const Info& in = info();
    loops.clear();
    if (in.surface.IsNull())
        return false;
    for (TopExp_Explorer wires(m_face, TopAbs_WIRE); wires.More(); wires.Next()) {
        std::vector<BoundaryEdgeSample> loop;
        for (BRepTools_WireExplorer edges(TopoDS::Wire(wires.Current()), m_face); edges.More(); edges.Next()) {
            const TopoDS_Edge& edge = edges.Current();
            double first = 0.0, last = 0.0;
            const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, m_face, first, last);
            if (curve.IsNull())
                continue;
            TopoDS_Vertex v1, v2;
            TopExp::Vertices(edge, v1, v2);
            // Seams are recognised only on periodic surfaces.
            const bool seam = (in.uPeriodic || in.vPeriodic) && BRep_Tool::IsClosed(edge, m_face);

            BoundaryEdgeSample record;
            // Each seam visit takes a fresh negative id, so the two sides of a seam never share
            // one; fetch_sub returns the old value, so the first seam gets -1000001.
            record.edgeId = seam ? g_seamCounter.fetch_sub(1) - 1 : lockedCacheLookup(edge);
            // A missing vertex gets id 0, which the synthetic-vertex test below excludes.
            record.startVertexId = v1.IsNull() ? 0 : lockedCacheLookup(v1);
            record.endVertexId = v2.IsNull() ? 0 : lockedCacheLookup(v2);
            record.firstParameter = first;
            record.lastParameter = last;
            if (tolerance > 0.0) {
                Sampler sampler{curve, in.surface, tolerance, record.uvPoints, &record.parameters};
                sampler.sample(first, last, adaptiveDepth(samples));
            } else {
                sampleUniform(curve, first, last, samples, record.uvPoints, record.parameters);
            }
            // The whole record is turned to the wire's direction, so its parameters may then run
            // downward.
            if (edges.Orientation() == TopAbs_REVERSED) {
                std::reverse(record.uvPoints.begin(), record.uvPoints.end());
                std::reverse(record.parameters.begin(), record.parameters.end());
                std::swap(record.firstParameter, record.lastParameter);
                std::swap(record.startVertexId, record.endVertexId);
            }
            // Records with fewer than two points are dropped after their ids have been handed out.
            if (record.uvPoints.size() < 2)
                continue;
            const BrelmPoint2D& a = record.uvPoints.front();
            const BrelmPoint2D& b = record.uvPoints.back();
            const bool closed = closedByPeriod(in.uPeriodic, in.uPeriod, a.getX(), b.getX()) ||
                                closedByPeriod(in.vPeriodic, in.vPeriod, a.getY(), b.getY());
            // A closed edge whose ends lie a period apart: its two ends are distinct points
            // of the parameter plane, so they must not share one vertex id.
            if (!seam && record.startVertexId > 0 && record.endVertexId > 0 &&
                record.startVertexId == record.endVertexId && closed) {
                // fetch_add reserves two values at once: the first call gives 1000000001 and
                // 1000000002, and no other thread can receive them.
                const int base = g_syntheticVertexCounter.fetch_add(2);
                record.startVertexId = base + 1;
                record.endVertexId = base + 2;
            }
            loop.push_back(std::move(record));
        }
        // A loop of a single record is kept, unlike the three-point minimum of the parameter-plane
        // loops.
        if (!loop.empty())
            loops.push_back(std::move(loop));
    }
    return !loops.empty();
}
