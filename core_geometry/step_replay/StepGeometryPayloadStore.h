#pragma once
// Addressable entities of an imported model and their replay payloads.
//
// BuildIndex numbers the vertices, edges (curves), faces (surfaces), shells and solids of the
// root shapes: ids are 1-based positions in per-kind indexes filled by exploring the roots in
// order, the first occurrence winning; two occurrences are one entity when they share the
// underlying shape and location, whatever the orientation. The expansions build a payload
// record on request and keep it until the next BuildIndex; a failed build is never kept, so
// the same request always gives the same answer. Failures are reported by the result only
// (false, or "{}" from the JSON forms). Not safe for concurrent use: the const expansions
// fill the caches.

#include "ReplayPayloadTypes.h"
#include "ovra_core_geometry_export.h"

#include <NCollection_IndexedMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ovra {

class OVRA_CORE_GEOMETRY_EXPORT StepGeometryPayloadStore
{
public:
    using ShapeIndex = NCollection_IndexedMap<TopoDS_Shape, TopTools_ShapeMapHasher>;

    StepGeometryPayloadStore();

    // Renumbers every entity from the roots (null roots skipped) and drops every cached
    // record. Kernel exceptions while exploring reach the caller.
    void BuildIndex(const std::vector<TopoDS_Shape>& roots);
    void BuildIndex(const TopoDS_Shape& root);

    bool ExpandCurvePayload(std::uint64_t curveId, ReplayCurvePayload& out) const;
    bool ExpandSurfacePayload(std::uint64_t surfaceId, ReplaySurfacePayload& out) const;
    bool ExpandFaceTrimPayload(std::uint64_t faceId, ReplayFaceTrimPayload& out) const;
    bool ExpandFacePayload(std::uint64_t faceId, ReplayFacePayload& out) const;
    bool ExpandShellPayload(std::uint64_t shellId, ReplayShellPayload& out) const;
    bool ExpandSolidPayload(std::uint64_t solidId, ReplaySolidPayload& out) const;

    // The record's JSON text, or "{}" when the expansion fails.
    std::string ExpandCurvePayloadJson(std::uint64_t curveId) const;
    std::string ExpandSurfacePayloadJson(std::uint64_t surfaceId) const;
    std::string ExpandFaceTrimPayloadJson(std::uint64_t faceId) const;
    std::string ExpandFacePayloadJson(std::uint64_t faceId) const;
    std::string ExpandShellPayloadJson(std::uint64_t shellId) const;
    std::string ExpandSolidPayloadJson(std::uint64_t solidId) const;

private:
    ReplayTrimCoedge DescribeCoedge(const TopoDS_Edge& edge, const TopoDS_Face& face) const;

    std::vector<TopoDS_Shape> m_roots;
    std::vector<TopoDS_Edge> m_edges;
    std::vector<TopoDS_Face> m_faces;
    std::vector<TopoDS_Shell> m_shells;
    std::vector<TopoDS_Solid> m_solids;
    ShapeIndex m_vertexIndex;
    ShapeIndex m_edgeIndex;
    ShapeIndex m_faceIndex;
    ShapeIndex m_shellIndex;
    ShapeIndex m_solidIndex;
    mutable std::unordered_map<std::uint64_t, ReplayCurvePayload> m_curveCache;
    mutable std::unordered_map<std::uint64_t, ReplaySurfacePayload> m_surfaceCache;
    mutable std::unordered_map<std::uint64_t, ReplayFaceTrimPayload> m_faceTrimCache;
    mutable std::unordered_map<std::uint64_t, ReplayShellPayload> m_shellCache;
    mutable std::unordered_map<std::uint64_t, ReplaySolidPayload> m_solidCache;
};

} // namespace Ovra
