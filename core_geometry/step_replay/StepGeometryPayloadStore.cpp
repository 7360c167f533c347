/*
 * Numbers the vertices, edges, faces, shells and solids of a set of root shapes and expands an id
 * into a payload record on request. BuildIndex fills the kernel indexes and copies the edge, face,
 * shell and solid keys into typed lists, so id n picks element n - 1. Every cached expansion runs
 * through Cached, which answers from a per-kind map or runs a build and keeps only a success. Face
 * payloads join a surface and a trim expansion, shells expand their faces and solids their shells,
 * so one solid request fills the lower caches as well.
 */
#include "StepGeometryPayloadStore.h"

#include "ReplayGeometryDescription.h"
#include "ReplayPayloadJson.h"
#include "ReplayShapeIndex.h"

#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_FormatVersion.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <locale>
#include <sstream>

namespace Ovra {

using namespace ovra_step_replay;

namespace {

// The caches start small: most requests name a handful of entities.
template <typename Map>
void PrepareCache(Map& cache)
{
    // A load factor of one keeps about one record per bucket, and rehash(8) gives at least eight
    // buckets before the first insert.
    cache.max_load_factor(1.0f);
    cache.rehash(8);
}

// Copies the index keys in index order, cast narrowing each to the list's shape type; with three
// keys, list[0..2] holds keys 1..3, so list[id - 1] is the shape of id.
template <typename Shape, typename Cast>
void FillFromIndex(std::vector<Shape>& list, const StepGeometryPayloadStore::ShapeIndex& index, Cast cast)
{
    list.reserve(static_cast<std::size_t>(index.Extent()));
    for (int i = 1; i <= index.Extent(); ++i)
        list.push_back(cast(index.FindKey(i)));
}

// Ids are 1-based positions: 0 and anything past count fail. With four faces, ids 1 to 4 pass and
// 5 fails, so callers may index with id - 1 after this check.
bool InRange(std::uint64_t id, std::size_t count)
{
    return id != 0 && id <= count;
}

// The shared frame of the cached expansions: a hit answers at once; a successful build is
// kept under its id; a failed one, or one that threw, is not kept.
template <typename Record, typename Build>
bool Cached(std::unordered_map<std::uint64_t, Record>& cache, std::uint64_t id, Record& out, Build build)
{
    const auto hit = cache.find(id);
    if (hit != cache.end()) {
        // A hit copies the kept record into out and skips build, so the kernel work for an id runs
        // once until BuildIndex clears the map.
        out = hit->second;
        return true;
    }
    // build writes straight into out through its captures; on false or a throw, out keeps whatever
    // the build had reached, and the caller gets that back along with false.
    try {
        if (!build())
            return false;
    } catch (const Standard_Failure&) {
        return false;
    } catch (...) {
        return false;
    }
    cache.emplace(id, out);
    return true;
}

template <typename Record, typename Expand, typename Write>
std::string ExpandJson(Expand expand, Write write)
{
    // A fresh record per call: a failed expansion gives the literal "{}" and never the text of a
    // partly filled record.
    Record record;
    if (!expand(record))
        return "{}";
    return write(record);
}

} // namespace

StepGeometryPayloadStore::StepGeometryPayloadStore()
{
    PrepareCache(m_curveCache);
    PrepareCache(m_surfaceCache);
    PrepareCache(m_faceTrimCache);
    PrepareCache(m_shellCache);
    PrepareCache(m_solidCache);
}

void StepGeometryPayloadStore::BuildIndex(const std::vector<TopoDS_Shape>& roots)
{
    // Renumbering makes old ids name other entities, so every list, index and cache is emptied
    // first; a kept record for face 3 would otherwise describe whatever face is third now.
    m_roots = roots;
    m_edges.clear();
    m_faces.clear();
    m_shells.clear();
    m_solids.clear();
    m_vertexIndex.Clear();
    m_edgeIndex.Clear();
    m_faceIndex.Clear();
    m_shellIndex.Clear();
    m_solidIndex.Clear();
    m_curveCache.clear();
    m_surfaceCache.clear();
    m_faceTrimCache.clear();
    m_shellCache.clear();
    m_solidCache.clear();

    IndexRoots(m_roots, m_vertexIndex, m_edgeIndex, m_faceIndex, m_shellIndex, m_solidIndex);
    FillFromIndex(m_edges, m_edgeIndex, [](const TopoDS_Shape& s) { return TopoDS::Edge(s); });
    FillFromIndex(m_faces, m_faceIndex, [](const TopoDS_Shape& s) { return TopoDS::Face(s); });
    FillFromIndex(m_shells, m_shellIndex, [](const TopoDS_Shape& s) { return TopoDS::Shell(s); });
    FillFromIndex(m_solids, m_solidIndex, [](const TopoDS_Shape& s) { return TopoDS::Solid(s); });
}

void StepGeometryPayloadStore::BuildIndex(const TopoDS_Shape& root)
{
    BuildIndex(RootsOf(root));
}

bool StepGeometryPayloadStore::ExpandCurvePayload(std::uint64_t curveId, ReplayCurvePayload& out) const
{
    // Curve n is the n-th indexed edge; an id out of range fails without calling
    // DescribeEdgeCurve.
    return Cached(m_curveCache, curveId, out, [&] {
        if (!InRange(curveId, m_edges.size()))
            return false;
        return DescribeEdgeCurve(m_edges[curveId - 1], curveId, out);
    });
}

bool StepGeometryPayloadStore::ExpandSurfacePayload(std::uint64_t surfaceId, ReplaySurfacePayload& out) const
{
    return Cached(m_surfaceCache, surfaceId, out, [&] {
        // out is reset and given its id before the range check, so even a failed request returns a
        // record naming the id asked for.
        out = ReplaySurfacePayload();
        out.id = surfaceId;
        if (!InRange(surfaceId, m_faces.size()) || m_faces[surfaceId - 1].IsNull())
            return false;
        return DescribeFaceSurface(m_faces[surfaceId - 1], out);
    });
}

ReplayTrimCoedge StepGeometryPayloadStore::DescribeCoedge(const TopoDS_Edge& edge, const TopoDS_Face& face) const
{
    ReplayTrimCoedge coedge;
    coedge.edgeId = IdIn(m_edgeIndex, edge);
    coedge.isDegenerated = BRep_Tool::Degenerated(edge);
    // IsClosed on a face is true when the edge is a seam there, carrying two p-curves; only then
    // is the second one (index 2) described.
    coedge.isSeam = BRep_Tool::IsClosed(edge, face);
    coedge.orientation = edge.Orientation() != TopAbs_REVERSED;
    DescribeEdgeCurve(edge, coedge.edgeId, coedge.curve3d);
    // The 3-D curve counts as present when DescribeEdgeCurve set a kind; its return value is not
    // used.
    coedge.hasCurve3d = !coedge.curve3d.kind.empty();
    coedge.hasPcurve = DescribeEdgePcurve(edge, face, 1, coedge.pcurve);
    if (coedge.isSeam)
        coedge.hasSecondaryPcurve = DescribeEdgePcurve(edge, face, 2, coedge.secondaryPcurve);

    // Along the curve's own parameter, whatever the edge's orientation in the wire.
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(edge, first, last, Standard_False);
    coedge.startVertexId = IdIn(m_vertexIndex, first);
    coedge.endVertexId = IdIn(m_vertexIndex, last);
    // Each step sets its own flag, so if Pnt succeeds and Parameters throws, the point is kept
    // with its flag set while the uv flag stays as it was.
    const auto fillVertex = [&](const TopoDS_Vertex& vertex, bool& hasPoint, ReplayPoint3d& point, bool& hasUv,
                                ReplayPoint2d& uv) {
        // A null end vertex leaves that end's point, uv and flags untouched.
        if (vertex.IsNull())
            return;
        try {
            const gp_Pnt p = BRep_Tool::Pnt(vertex);
            point = ReplayPoint3d{p.X(), p.Y(), p.Z()};
            hasPoint = true;
            const gp_Pnt2d parameters = BRep_Tool::Parameters(vertex, face);
            uv = ReplayPoint2d{parameters.X(), parameters.Y()};
            hasUv = true;
        } catch (const Standard_Failure&) {
        } catch (...) {
        }
    };
    fillVertex(first, coedge.hasStartVertexPoint, coedge.startVertexPoint, coedge.hasStartVertexUv,
               coedge.startVertexUv);
    fillVertex(last, coedge.hasEndVertexPoint, coedge.endVertexPoint, coedge.hasEndVertexUv, coedge.endVertexUv);
    return coedge;
}

bool StepGeometryPayloadStore::ExpandFaceTrimPayload(std::uint64_t faceId, ReplayFaceTrimPayload& out) const
{
    return Cached(m_faceTrimCache, faceId, out, [&] {
        out = ReplayFaceTrimPayload();
        out.faceId = faceId;
        // Each face has its own surface id, equal to its face id.
        out.surfaceId = faceId;
        if (!InRange(faceId, m_faces.size()) || m_faces[faceId - 1].IsNull())
            return false;
        const TopoDS_Face& face = m_faces[faceId - 1];
        out.sameSense = face.Orientation() != TopAbs_REVERSED;
        BRepTools::UVBounds(face, out.uMin, out.uMax, out.vMin, out.vMax);
        const TopoDS_Wire outer = BRepTools::OuterWire(face);
        // One loop per wire in explorer order; the outer flag compares with IsSame, which ignores
        // orientation.
        for (TopExp_Explorer wires(face, TopAbs_WIRE); wires.More(); wires.Next()) {
            const TopoDS_Wire& wire = TopoDS::Wire(wires.Current());
            ReplayTrimLoop loop;
            loop.isOuter = !outer.IsNull() && wire.IsSame(outer);
            for (BRepTools_WireExplorer walk(wire, face); walk.More(); walk.Next())
                loop.coedges.push_back(DescribeCoedge(walk.Current(), face));
            // If the walk gives nothing, the wire's edges are taken in stored order; the face is
            // still passed, so p-curves are still looked for.
            if (loop.coedges.empty()) {
                for (TopExp_Explorer edges(wire, TopAbs_EDGE); edges.More(); edges.Next())
                    loop.coedges.push_back(DescribeCoedge(TopoDS::Edge(edges.Current()), face));
            }
            out.loops.push_back(std::move(loop));
        }
        return true;
    });
}

bool StepGeometryPayloadStore::ExpandFacePayload(std::uint64_t faceId, ReplayFacePayload& out) const
{
    // Not cached itself: it joins two cached expansions. A surface failure stops before the trim;
    // a trim failure returns false with the surface already filled.
    out = ReplayFacePayload();
    out.faceId = faceId;
    if (!ExpandSurfacePayload(faceId, out.surface))
        return false;
    return ExpandFaceTrimPayload(faceId, out.trim);
}

bool StepGeometryPayloadStore::ExpandShellPayload(std::uint64_t shellId, ReplayShellPayload& out) const
{
    return Cached(m_shellCache, shellId, out, [&] {
        out = ReplayShellPayload();
        out.shellId = shellId;
        if (!InRange(shellId, m_shells.size()) || m_shells[shellId - 1].IsNull())
            return false;
        const TopoDS_Shell& shell = m_shells[shellId - 1];
        out.isClosed = shell.Closed();
        // A face whose expansion fails is left out rather than failing the shell, so out.faces may
        // be shorter than the shell's face list.
        for (TopExp_Explorer faces(shell, TopAbs_FACE); faces.More(); faces.Next()) {
            ReplayFacePayload face;
            if (ExpandFacePayload(IdIn(m_faceIndex, faces.Current()), face))
                out.faces.push_back(std::move(face));
        }
        return true;
    });
}

bool StepGeometryPayloadStore::ExpandSolidPayload(std::uint64_t solidId, ReplaySolidPayload& out) const
{
    return Cached(m_solidCache, solidId, out, [&] {
        out = ReplaySolidPayload();
        out.solidId = solidId;
        if (!InRange(solidId, m_solids.size()) || m_solids[solidId - 1].IsNull())
            return false;
        const TopoDS_Solid& solid = m_solids[solidId - 1];
        std::ostringstream brep;
        // The classic locale keeps a '.' decimal point in the BRep text whatever the process
        // locale.
        brep.imbue(std::locale::classic());
        // Written with triangulation and without normals, in BRep format version 3.
        BRepTools::Write(solid, brep, Standard_True, Standard_False, TopTools_FormatVersion_VERSION_3);
        out.exactBrep = brep.str();
        // Shells are expanded through their own cache, which also fills the face caches; a failed
        // shell is left out.
        for (TopExp_Explorer shells(solid, TopAbs_SHELL); shells.More(); shells.Next()) {
            ReplayShellPayload shell;
            if (ExpandShellPayload(IdIn(m_shellIndex, shells.Current()), shell))
                out.shells.push_back(std::move(shell));
        }
        return true;
    });
}

// Each JSON form pairs one expansion with its serializer through ExpandJson, sharing that
// expansion's cache.
std::string StepGeometryPayloadStore::ExpandCurvePayloadJson(std::uint64_t curveId) const
{
    return ExpandJson<ReplayCurvePayload>([&](ReplayCurvePayload& r) { return ExpandCurvePayload(curveId, r); },
                                          CurvePayloadToJson);
}

std::string StepGeometryPayloadStore::ExpandSurfacePayloadJson(std::uint64_t surfaceId) const
{
    return ExpandJson<ReplaySurfacePayload>(
        [&](ReplaySurfacePayload& r) { return ExpandSurfacePayload(surfaceId, r); }, SurfacePayloadToJson);
}

std::string StepGeometryPayloadStore::ExpandFaceTrimPayloadJson(std::uint64_t faceId) const
{
    return ExpandJson<ReplayFaceTrimPayload>(
        [&](ReplayFaceTrimPayload& r) { return ExpandFaceTrimPayload(faceId, r); }, FaceTrimPayloadToJson);
}

std::string StepGeometryPayloadStore::ExpandFacePayloadJson(std::uint64_t faceId) const
{
    return ExpandJson<ReplayFacePayload>([&](ReplayFacePayload& r) { return ExpandFacePayload(faceId, r); },
                                         FacePayloadToJson);
}

std::string StepGeometryPayloadStore::ExpandShellPayloadJson(std::uint64_t shellId) const
{
    return ExpandJson<ReplayShellPayload>([&](ReplayShellPayload& r) { return ExpandShellPayload(shellId, r); },
                                          ShellPayloadToJson);
}

std::string StepGeometryPayloadStore::ExpandSolidPayloadJson(std::uint64_t solidId) const
{
    return ExpandJson<ReplaySolidPayload>([&](ReplaySolidPayload& r) { return ExpandSolidPayload(solidId, r); },
                                          SolidPayloadToJson);
}

} // namespace Ovra
