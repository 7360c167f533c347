/*
 * Holds the picking facade, which forwards each call to an implementation object it owns, and that
 * implementation. SetShapes copies the list and caches one bounding box per shape. PickShapes
 * drops shapes whose box the line misses, then tests each vertex, edge or face of the rest, or the
 * whole shape at level 3, and sorts the hits. Boxes are rebuilt only in SetShapes, while level and
 * tolerance may change between picks.
 */
#include "OCCPickingSystem.h"

#include "OCCPickingSystemImpl.h"
#include "OvraDebugLogFile.h"
#include "OvraFaceTriangulationPicker.h"
#include "OvraGeometryOp.h"
#include "OvraPTimer.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepIntCurveSurface_Inter.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

// ---- facade -----------------------------------------------------------------------------

OCCPickingSystem::OCCPickingSystem() : m_impl(new OCCPickingSystemImpl()) {}

OCCPickingSystem::~OCCPickingSystem()
{
    delete m_impl;
}

void OCCPickingSystem::SetPickingLevel(PickingLevel level)
{
    m_impl->SetPickingLevel(level);
}

void OCCPickingSystem::SetPickingTolerance(double tolerance)
{
    m_impl->SetPickingTolerance(tolerance);
}

void OCCPickingSystem::SetShapesToPick(const std::vector<TopoDS_Shape>& shapes)
{
    m_impl->SetShapes(shapes);
}

std::vector<PickResult> OCCPickingSystem::PickShapes(const gp_Lin& line)
{
    return m_impl->PickShapes(line);
}

// ---- implementation ---------------------------------------------------------------------

namespace {

// Slab test of the infinite line against the box (gap included); a line that only touches
// the box passes.
bool LineMayHit(const gp_Lin& line, const Bnd_Box& box)
{
    // tmin and tmax start unbounded because the line runs both ways; each axis slab narrows the
    // interval, and an empty interval means a miss.
    double lo[3];
    double hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    const gp_Pnt o = line.Location();
    const gp_Dir d = line.Direction();
    const double origin[3] = {o.X(), o.Y(), o.Z()};
    const double dir[3] = {d.X(), d.Y(), d.Z()};
    double tmin = std::numeric_limits<double>::lowest();
    double tmax = std::numeric_limits<double>::max();
    for (int k = 0; k < 3; ++k) {
        // A component below 1e-8 counts as parallel to that slab, so the origin itself must lie
        // between its planes; direction (0,0,1) with the origin's x outside [lo,hi] fails at once.
        if (std::abs(dir[k]) < 1e-8) {
            if (origin[k] < lo[k] || origin[k] > hi[k])
                return false;
            continue;
        }
        double t1 = (lo[k] - origin[k]) / dir[k];
        double t2 = (hi[k] - origin[k]) / dir[k];
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax)
            return false;
    }
    return true;
}

// Distance from the point to the line.
double DistanceToLine(const gp_Lin& line, const gp_Pnt& p)
{
    const gp_Pnt o = line.Location();
    const gp_Dir d = line.Direction();
    // s is the signed distance along the line to the foot of the perpendicular from p, so the
    // result is that perpendicular's length.
    const double s = gp_Vec(o, p).Dot(gp_Vec(d));
    return p.Distance(o.Translated(gp_Vec(d) * s));
}

PickResult Hit(std::uint64_t index, PickingLevel level, const gp_Pnt& point, double parameter,
               const TopoDS_Shape& subShape)
{
    PickResult result;
    result.shapeIndex = index;
    result.isPicked = true;
    result.pickedLevel = level;
    result.point = point;
    result.parameter = parameter;
    result.subShape = subShape;
    return result;
}

} // namespace

void OCCPickingSystemImpl::SetShapes(const std::vector<TopoDS_Shape>& shapes)
{
    // Copying is skipped for its own list, but the boxes are rebuilt either way, using
    // triangulation where present; a null shape keeps a void box that PickShapes skips.
    if (&shapes != &m_shapes)
        m_shapes = shapes;
    m_shapeBoxes.clear();
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        Bnd_Box box;
        if (!m_shapes[i].IsNull())
            BRepBndLib::Add(m_shapes[i], box, Standard_True);
        m_shapeBoxes[i] = box;
    }
}

std::vector<PickResult> OCCPickingSystemImpl::PickShapes(const gp_Lin& line)
{
    std::vector<PickResult> results;
    const int level = static_cast<int>(m_pickingLevel);
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        const Bnd_Box& box = m_shapeBoxes[i];
        if (box.IsVoid() || box.IsWhole() || !LineMayHit(line, box))
            continue;
        const TopoDS_Shape& shape = m_shapes[i];
        // 0 tests vertices, 1 edges, 2 faces and 3 the whole shape; any other level adds nothing.
        switch (level) {
        case 0:
            for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next()) {
                PickResult r = PickVertex(i, TopoDS::Vertex(ex.Current()), line);
                if (r.isPicked)
                    results.push_back(std::move(r));
            }
            break;
        case 1:
            for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
                PickResult r = PickEdge(i, TopoDS::Edge(ex.Current()), line);
                if (r.isPicked)
                    results.push_back(std::move(r));
            }
            break;
        case 2:
            for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
                // Every face tested, hit or not, writes one timing line to the debug log.
                OvraPTimer timer;
                timer.start();
                PickResult r = PickFace(i, TopoDS::Face(ex.Current()), line);
                timer.stop();
                OvraDebugLogFile::GetInstance()->dumpToFile(
                    (timer.elapsedMilliseconds() > 0.01 ? "Pick Cost time: " : "Pick Face time: ")
                    + timer.elapsedTimeAsString());
                if (r.isPicked)
                    results.push_back(std::move(r));
            }
            break;
        case 3: {
            const TopAbs_ShapeEnum type = shape.ShapeType();
            // Only shapes whose top type is solid, compsolid or compound are tried; a shell or
            // lone face gives nothing at this level.
            if (type == TopAbs_SOLID || type == TopAbs_COMPSOLID || type == TopAbs_COMPOUND) {
                PickResult r = PickSolid(i, shape, line);
                if (r.isPicked)
                    results.push_back(std::move(r));
            }
            break;
        }
        default:
            break;
        }
    }
    const gp_Pnt origin = line.Location();
    // Sorting uses straight distance from the origin, not position along the line, so a hit behind
    // the origin sorts as if it were in front; std::sort is not stable, so equal distances come in
    // any order.
    std::sort(results.begin(), results.end(), [&origin](const PickResult& a, const PickResult& b) {
        return origin.Distance(a.point) < origin.Distance(b.point);
    });
    return results;
}

PickResult OCCPickingSystemImpl::PickVertex(std::uint64_t index, const TopoDS_Vertex& vertex, const gp_Lin& line) const
{
    const gp_Pnt p = BRep_Tool::Pnt(vertex);
    const gp_Pnt o = line.Location();
    const gp_Vec d(line.Direction());
    const gp_Pnt foot = o.Translated(d * gp_Vec(o, p).Dot(d));
    // The vertex tolerance is fixed at 1e-6 and ignores SetPickingTolerance; the point reported is
    // the foot on the line, with parameter 0.
    if (p.Distance(foot) > 1e-6)
        return PickResult();
    return Hit(index, PickingLevel::Vertex, foot, 0.0, vertex);
}

PickResult OCCPickingSystemImpl::PickEdge(std::uint64_t index, const TopoDS_Edge& edge, const gp_Lin& line) const
{
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return PickResult();
    const auto f = [&](double t) { return DistanceToLine(line, curve->Value(t)); };

    double length = 0.0;
    // If the length evaluation throws, length stays 0 and the edge gets the minimum of 128
    // samples.
    try {
        length = GCPnts_AbscissaPoint::Length(BRepAdaptor_Curve(edge), first, last, 1e-7);
    } catch (...) {
        length = 0.0;
    }
    const double step = std::max(1e-6, m_tolerance);
    int samples = 128;
    // Spacing is the larger of length x 0.00048828125 and half the tolerance. For length 10 and
    // tolerance 0.01, max(0.0049, 0.005) gives 2000 samples; tolerance 0 gives 2048; the count is
    // then held within 128..4096.
    if (length > 1e-7)
        samples = static_cast<int>(length / std::max(length * 0.00048828125, step * 0.5));
    samples = std::max(std::min(samples, 4096), 128);

    int bestK = 0;
    double bestValue = std::numeric_limits<double>::infinity();
    // Scans samples+1 evenly spaced parameters, both ends included, keeping the first smallest
    // distance.
    for (int k = 0; k <= samples; ++k) {
        const double value = f(first + (last - first) * k / samples);
        if (value < bestValue) {
            bestValue = value;
            bestK = k;
        }
    }
    const double h = (last - first) / samples;
    // Only the bracket of one sample on each side of the best sample, clipped to the curve range,
    // is refined.
    double a = std::max(first + (bestK - 1) * h, first);
    double b = std::min(first + (bestK + 1) * h, last);
    if (a > b)
        std::swap(a, b);
    double t = a;
    // Golden-section search: 24 steps shrink the bracket to about 0.618^24, under 1e-5 of its
    // width. A bracket of 1e-7 or less is taken at its lower end.
    if (std::abs(b - a) > 1e-7) {
        const double r = 0.6180339887498949;
        double x1 = b - (b - a) * r;
        double x2 = a + (b - a) * r;
        double f1 = f(x1);
        double f2 = f(x2);
        for (int iteration = 0; iteration < 24; ++iteration) {
            if (f2 >= f1) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - (b - a) * r;
                f1 = f(x1);
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + (b - a) * r;
                f2 = f(x2);
            }
        }
        // Keeps whichever interior point has the smaller distance, x1 on a tie.
        t = f2 >= f1 ? x1 : x2;
    }
    // A tolerance of 0 passes only exact crossings; the hit point lies on the curve, not the line,
    // and its parameter is the curve parameter t.
    if (f(t) > m_tolerance)
        return PickResult();
    return Hit(index, PickingLevel::Edge, curve->Value(t), t, edge);
}

PickResult OCCPickingSystemImpl::PickFace(std::uint64_t index, const TopoDS_Face& face, const gp_Lin& line) const
{
    BRepIntCurveSurface_Inter intersector;
    // Only the first intersection reported is used, so each face gives one hit at most; W is its
    // parameter on the line.
    intersector.Init(face, line, 1e-7);
    if (!intersector.More())
        return PickResult();
    const gp_Pnt p = intersector.Pnt();
    const double w = intersector.W();
    // u and v come from projecting the hit onto the face's underlying surface; if the projection
    // finds no point, the face is not reported.
    GeomAPI_ProjectPointOnSurf projector(p, BRep_Tool::Surface(face));
    if (projector.NbPoints() == 0)
        return PickResult();
    PickResult result = Hit(index, PickingLevel::Face, p, w, face);
    projector.LowerDistanceParameters(result.u, result.v);
    return result;
}

PickResult OCCPickingSystemImpl::PickSolid(std::uint64_t index, const TopoDS_Shape& shape, const gp_Lin& line) const
{
    // GetShapeTrianglesNum runs on a handle copy, and the triangulation picker then picks on that
    // same copy.
    TopoDS_Shape copy = shape;
    OvraGeometryOp::GetShapeTrianglesNum(copy);
    // The viewer's pick lines start on the near plane and point into the scene.
    PickResult result = OvraFaceTriangulationPicker::GetInstance()->Pick(copy, line.Location(), line.Direction());
    // shapeIndex is set on misses too; on a hit, u, v and reserved are reset to 0.
    result.shapeIndex = index;
    if (result.isPicked) {
        result.u = 0.0;
        result.v = 0.0;
        result.reserved = 0;
    }
    return result;
}
