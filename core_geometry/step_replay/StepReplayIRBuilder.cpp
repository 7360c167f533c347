/*
 * Builds the replay IR summary: the roots are numbered with IndexRoots, the same way as the
 * payload store, and each index is then walked in id order. Vertices get their points, edges their
 * curve facts and a curve histogram entry, and faces go through SummaryBuilder, which adds the
 * surface, the loops and the coedges. Shells and solids list the ids of their faces and shells.
 * Loop and coedge ids come from counters that run across all faces.
 */
#include "StepReplayIR.h"

#include "ReplayShapeIndex.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

namespace Ovra {

namespace {

using namespace ovra_step_replay;

// The same numbering as the payload store's, so that one id names one entity everywhere.
struct Indexes
{
    ReplayShapeIndex vertices;
    ReplayShapeIndex edges;
    ReplayShapeIndex faces;
    ReplayShapeIndex shells;
    ReplayShapeIndex solids;
};

// The kind is the kernel type's value plus one, so the first kernel type gives 1; a value below 1
// or past OtherCurve's is folded into OtherCurve.
ReplayCurveKind CurveKindOf(GeomAbs_CurveType type)
{
    const int value = static_cast<int>(type) + 1;
    if (value < 1 || value > static_cast<int>(ReplayCurveKind::OtherCurve))
        return ReplayCurveKind::OtherCurve;
    return static_cast<ReplayCurveKind>(value);
}

// An explicit mapping; any kernel type not listed, its other-surface type included, becomes
// OtherSurface.
ReplaySurfaceKind SurfaceKindOf(GeomAbs_SurfaceType type)
{
    switch (type) {
    case GeomAbs_Plane: return ReplaySurfaceKind::Plane;
    case GeomAbs_Cylinder: return ReplaySurfaceKind::Cylinder;
    case GeomAbs_Cone: return ReplaySurfaceKind::Cone;
    case GeomAbs_Sphere: return ReplaySurfaceKind::Sphere;
    case GeomAbs_Torus: return ReplaySurfaceKind::Torus;
    case GeomAbs_BezierSurface: return ReplaySurfaceKind::BezierSurface;
    case GeomAbs_BSplineSurface: return ReplaySurfaceKind::BSplineSurface;
    case GeomAbs_SurfaceOfRevolution: return ReplaySurfaceKind::SurfaceOfRevolution;
    case GeomAbs_SurfaceOfExtrusion: return ReplaySurfaceKind::SurfaceOfExtrusion;
    case GeomAbs_OffsetSurface: return ReplaySurfaceKind::OffsetSurface;
    default: return ReplaySurfaceKind::OtherSurface;
    }
}

// Kind, degree and sizes of a curve adaptor (3-D or 2-D). A kernel exception leaves the kind
// unknown and keeps what was set.
template <typename Adaptor, typename Make>
void ReadCurveFacts(Make make, ReplayCurveKind& kind, std::int32_t& degree, std::int32_t& poleCount,
                    std::int32_t& knotCount)
{
    try {
        // The adaptor is built inside the try, so a failure while constructing it is caught as
        // well.
        const Adaptor adaptor = make();
        kind = CurveKindOf(adaptor.GetType());
        // Only B-spline and Bezier curves set the sizes; other kinds keep the caller's values, and
        // a Bezier leaves knotCount untouched, e.g. 0 in a fresh record.
        if (adaptor.GetType() == GeomAbs_BSplineCurve) {
            const auto bspline = adaptor.BSpline();
            degree = bspline->Degree();
            poleCount = bspline->NbPoles();
            knotCount = bspline->NbKnots();
        } else if (adaptor.GetType() == GeomAbs_BezierCurve) {
            const auto bezier = adaptor.Bezier();
            degree = bezier->Degree();
            poleCount = bezier->NbPoles();
        }
    } catch (const Standard_Failure&) {
        kind = ReplayCurveKind::None;
    } catch (...) {
        kind = ReplayCurveKind::None;
    }
}

ReplayIRSurface ReadSurface(const TopoDS_Face& face, std::uint64_t id)
{
    ReplayIRSurface surface;
    surface.id = id;
    try {
        // Built with restriction to the face's bounds (Standard_True).
        const BRepAdaptor_Surface adaptor(face, Standard_True);
        surface.kind = SurfaceKindOf(adaptor.GetType());
        // As for curves, only B-spline and Bezier surfaces set degrees and pole grids, and only
        // B-splines set knot counts; a thrown failure clears the kind but keeps the id.
        if (adaptor.GetType() == GeomAbs_BSplineSurface) {
            const Handle(Geom_BSplineSurface) bspline = adaptor.BSpline();
            surface.degreeU = bspline->UDegree();
            surface.degreeV = bspline->VDegree();
            surface.poleRows = bspline->NbUPoles();
            surface.poleCols = bspline->NbVPoles();
            surface.uKnotCount = bspline->NbUKnots();
            surface.vKnotCount = bspline->NbVKnots();
        } else if (adaptor.GetType() == GeomAbs_BezierSurface) {
            const Handle(Geom_BezierSurface) bezier = adaptor.Bezier();
            surface.degreeU = bezier->UDegree();
            surface.degreeV = bezier->VDegree();
            surface.poleRows = bezier->NbUPoles();
            surface.poleCols = bezier->NbVPoles();
        }
    } catch (const Standard_Failure&) {
        surface.kind = ReplaySurfaceKind::None;
    } catch (...) {
        surface.kind = ReplaySurfaceKind::None;
    }
    return surface;
}

// Appends each face with its surface, loops and coedges to the summary; its two counters run
// across all faces, so loop k is summary.loops[k - 1] and coedge k is summary.coedges[k - 1].
class SummaryBuilder
{
public:
    SummaryBuilder(const Indexes& index, ReplayIRSummary& summary) : m_index(index), m_summary(summary) {}

    void AddFace(const TopoDS_Face& face, std::uint64_t id)
    {
        // Surface and face share the id and are appended in the same order, so surface n and face
        // n sit at position n - 1 when faces are added in id order.
        const ReplayIRSurface surface = ReadSurface(face, id);
        // The histogram key is the kind's text, so a surface whose read failed is counted under
        // the text for None.
        ++m_summary.surfaceHistogram[ToString(surface.kind)];
        m_summary.surfaces.push_back(surface);

        ReplayIRFace entry;
        entry.id = id;
        entry.surfaceId = id;
        entry.sameSense = face.Orientation() != TopAbs_REVERSED;
        const TopoDS_Wire outer = BRepTools::OuterWire(face);
        for (TopExp_Explorer wires(face, TopAbs_WIRE); wires.More(); wires.Next()) {
            const TopoDS_Wire& wire = TopoDS::Wire(wires.Current());
            // boundCount counts every wire, the outer one included.
            ++entry.boundCount;
            ReplayIRLoop loop;
            loop.id = m_nextLoopId++;
            loop.faceId = id;
            loop.isOuter = !outer.IsNull() && wire.IsSame(outer);
            for (BRepTools_WireExplorer walk(wire, face); walk.More(); walk.Next())
                AddCoedge(loop, walk.Current(), &face);
            if (loop.coedgeIds.empty()) {
                // A wire the walk cannot follow: its edges in stored order, without p-curves.
                for (TopExp_Explorer edges(wire, TopAbs_EDGE); edges.More(); edges.Next())
                    AddCoedge(loop, TopoDS::Edge(edges.Current()), nullptr);
            }
            // Counted after the fallback, so it covers either way of filling the loop.
            loop.coedgeCount = static_cast<std::int32_t>(loop.coedgeIds.size());
            entry.loopIds.push_back(loop.id);
            m_summary.loops.push_back(std::move(loop));
        }
        // These edge ids come from exploring the face, not from the loops' walk, so their order
        // can differ from the coedges'.
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
            entry.edgeIds.push_back(IdIn(m_index.edges, edges.Current()));
        entry.edgeCount = static_cast<std::int32_t>(entry.edgeIds.size());
        m_summary.faces.push_back(std::move(entry));
    }

private:
    // `face` null: the p-curve is not looked at.
    void AddCoedge(ReplayIRLoop& loop, const TopoDS_Edge& edge, const TopoDS_Face* face)
    {
        ReplayIRCoedge coedge;
        coedge.id = m_nextCoedgeId++;
        coedge.loopId = loop.id;
        coedge.edgeId = IdIn(m_index.edges, edge);
        coedge.orientation = edge.Orientation() != TopAbs_REVERSED;
        EdgeVertexIds(m_index.vertices, edge, coedge.startVertexId, coedge.endVertexId);
        // first and last are only output slots for the two kernel calls; presence alone is
        // recorded.
        double first = 0.0;
        double last = 0.0;
        coedge.hasCurve3d = !BRep_Tool::Curve(edge, first, last).IsNull();
        if (face) {
            // Kind and sizes of the p-curve are read only when the face holds one for this edge;
            // otherwise pcurveKind keeps its None default.
            coedge.hasPcurve = !BRep_Tool::CurveOnSurface(edge, *face, first, last).IsNull();
            if (coedge.hasPcurve) {
                ReadCurveFacts<BRepAdaptor_Curve2d>([&] { return BRepAdaptor_Curve2d(edge, *face); },
                                                    coedge.pcurveKind, coedge.pcurveDegree,
                                                    coedge.pcurvePoleCount, coedge.pcurveKnotCount);
            }
        }
        loop.coedgeIds.push_back(coedge.id);
        m_summary.coedges.push_back(coedge);
    }

    const Indexes& m_index;
    ReplayIRSummary& m_summary;
    std::uint64_t m_nextLoopId = 1;
    std::uint64_t m_nextCoedgeId = 1;
};

} // namespace

ReplayIRSummary StepReplayIRBuilder::BuildSummary(const std::vector<TopoDS_Shape>& roots,
                                                  const std::string& sourceName) const
{
    ReplayIRSummary summary;
    summary.sourceName = sourceName;

    Indexes index;
    // All five indexes are filled before any entry is made, so every cross-reference id (an edge's
    // vertices, a shell's faces) is already known.
    IndexRoots(roots, index.vertices, index.edges, index.faces, index.shells, index.solids);

    summary.vertices.reserve(static_cast<std::size_t>(index.vertices.Extent()));
    for (int i = 1; i <= index.vertices.Extent(); ++i) {
        // BRep_Tool::Pnt gives the vertex point with its location applied; vertex i's entry goes
        // to position i - 1.
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(index.vertices.FindKey(i)));
        summary.vertices.push_back(ReplayIRVertex{static_cast<std::uint64_t>(i), p.X(), p.Y(), p.Z()});
    }

    summary.curves.reserve(static_cast<std::size_t>(index.edges.Extent()));
    for (int i = 1; i <= index.edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(index.edges.FindKey(i));
        ReplayIRCurve curve;
        curve.id = static_cast<std::uint64_t>(i);
        // The 3-D adaptor over the edge; a kernel failure leaves the curve's kind None, and it is
        // counted under that kind's text.
        ReadCurveFacts<BRepAdaptor_Curve>([&] { return BRepAdaptor_Curve(edge); }, curve.kind, curve.degree,
                                          curve.poleCount, curve.knotCount);
        EdgeVertexIds(index.vertices, edge, curve.startVertexId, curve.endVertexId);
        ++summary.curveHistogram[ToString(curve.kind)];
        summary.curves.push_back(curve);
    }

    summary.surfaces.reserve(static_cast<std::size_t>(index.faces.Extent()));
    summary.faces.reserve(static_cast<std::size_t>(index.faces.Extent()));
    // Faces are added in index order, so SummaryBuilder's loop and coedge numbering follows face
    // ids.
    SummaryBuilder faces(index, summary);
    for (int i = 1; i <= index.faces.Extent(); ++i)
        faces.AddFace(TopoDS::Face(index.faces.FindKey(i)), static_cast<std::uint64_t>(i));

    summary.shells.reserve(static_cast<std::size_t>(index.shells.Extent()));
    for (int i = 1; i <= index.shells.Extent(); ++i) {
        const TopoDS_Shape& shell = index.shells.FindKey(i);
        ReplayIRShell entry;
        entry.id = static_cast<std::uint64_t>(i);
        // Closed() reads the shell's stored closed flag.
        entry.isClosed = shell.Closed();
        // Face ids in the order the explorer meets them.
        for (TopExp_Explorer explorer(shell, TopAbs_FACE); explorer.More(); explorer.Next())
            entry.faceIds.push_back(IdIn(index.faces, explorer.Current()));
        summary.shells.push_back(std::move(entry));
    }

    summary.solids.reserve(static_cast<std::size_t>(index.solids.Extent()));
    for (int i = 1; i <= index.solids.Extent(); ++i) {
        ReplayIRSolid entry;
        entry.id = static_cast<std::uint64_t>(i);
        // A solid's shell ids, inner shells included, in explorer order.
        for (TopExp_Explorer explorer(index.solids.FindKey(i), TopAbs_SHELL); explorer.More(); explorer.Next())
            entry.shellIds.push_back(IdIn(index.shells, explorer.Current()));
        summary.solids.push_back(std::move(entry));
    }
    return summary;
}

ReplayIRSummary StepReplayIRBuilder::BuildSummary(const TopoDS_Shape& root, const std::string& sourceName) const
{
    return BuildSummary(RootsOf(root), sourceName);
}

} // namespace Ovra
