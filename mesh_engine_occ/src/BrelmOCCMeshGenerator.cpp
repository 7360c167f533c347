// The surface road: every face of a shape meshed by the engine, the face meshes welded into
// one mesh, repaired, with a rollback when repair would leave nothing.
#include "BrelmOCCMeshGenerator.h"

#include "BrelmOCCFaceAdapter.h"
#include "BrelmOCCLog.h"
#include "BrelmOCCShapeIO.h"
#include "BrelmOCCSolidAdapter.h"
#include "BrelmOCCTolerance.h"
#include "BrelmOCCWeld.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshRepair.h"

#include <BRep_Tool.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <unordered_map>

using namespace brelmocc_internal;

namespace {

// Thin helper that measures the bounding-box diagonal. For a shape without geometry both corners
// are zero, so it gives 0.
double distance(const BrelmPoint3D& a, const BrelmPoint3D& b)
{
    return a.distanceTo(b);
}

// True when every edge of the shape that is not degenerate lies between two faces (a seam
// counts its face twice): the shape bounds a volume, and its mesh must be closed too.
bool shapeSurfaceIsClosed(const TopoDS_Shape& shape)
{
    // Each edge is keyed with the list of faces it borders. A box yields twelve edges with two
    // faces each and passes. The border edges of a lone plate have one face each and make the
    // result false.
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    // A shape with no edges at all counts as open, so no closed-surface check follows for it.
    if (facesOfEdge.IsEmpty())
        return false;
    for (int i = 1; i <= facesOfEdge.Extent(); ++i) {
        // A degenerated edge collapses to a point and leaves no gap in the surface, so its face
        // count is not checked.
        if (BRep_Tool::Degenerated(TopoDS::Edge(facesOfEdge.FindKey(i))))
            continue;
        if (facesOfEdge.FindFromIndex(i).Extent() != 2)
            return false;
    }
    return true;
}

// Edges of the mesh's triangles and quadrangles used by one element only.
std::size_t openMeshEdgeCount(const BrelmMesh& mesh)
{
    // Each undirected edge is one 64-bit key: the smaller node id in the high half, the larger in
    // the low half. Nodes 7 and 3 give a=3, b=7, so a triangle walking 3 to 7 and its neighbour
    // walking 7 to 3 count the same key twice.
    std::unordered_map<uint64_t, int> uses;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        // The wrap-around index closes each element's loop: a triangle [1,2,3] contributes 1-2,
        // 2-3 and 3-1. An element with no nodes adds nothing.
        for (std::size_t k = 0; k < ids.size(); ++k) {
            uint32_t a = static_cast<uint32_t>(ids[k]), b = static_cast<uint32_t>(ids[(k + 1) % ids.size()]);
            if (a > b)
                std::swap(a, b);
            ++uses[(static_cast<uint64_t>(a) << 32) | b];
        }
    }
    std::size_t open = 0;
    // Only edges used exactly once count. An edge shared by three or more elements is not counted
    // as open.
    for (const auto& [edge, count] : uses)
        open += count == 1 ? 1 : 0;
    return open;
}

TopoDS_Shape unifySameDomain(const TopoDS_Shape& shape)
{
    std::cerr << "[BrelmOCCMeshGenerator] unifying same-domain faces\n";
    try {
        // Edges and faces that lie on the same underlying geometry are merged, without
        // concatenating B-splines. This can lower the face count met below.
        ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
        unify.Build();
        const TopoDS_Shape& unified = unify.Shape();
        logLine("same-domain unify finished");
        // A null result, or any exception, falls back to the input shape, so meshing goes on with
        // the faces as they were.
        return unified.IsNull() ? shape : unified;
    } catch (...) {
        logLine("same-domain unify failed, using original shape");
        return shape;
    }
}

std::string countsMessage(int faces, const BrelmMesh& mesh)
{
    // The face count given here is the shape's total, including faces whose meshing failed.
    return "Surface mesh generated from " + std::to_string(faces) + " faces, " + std::to_string(mesh.getNodeCount()) +
           " nodes, " + std::to_string(mesh.getElementCount()) + " elements";
}

} // namespace

BrelmOCCMeshGenerator::BrelmOCCMeshGenerator() = default;
BrelmOCCMeshGenerator::BrelmOCCMeshGenerator(const BrelmOCCMeshGenerator& other) = default;
BrelmOCCMeshGenerator& BrelmOCCMeshGenerator::operator=(const BrelmOCCMeshGenerator& other) = default;
BrelmOCCMeshGenerator::~BrelmOCCMeshGenerator() = default;

BrelmMeshGenerationResult BrelmOCCMeshGenerator::generateSurfaceMesh(const TopoDS_Shape& shape,
                                                                     const BrelmMeshParameters& params)
{
    // Status 1 with a message marks failure; status 0 with a mesh handed to the caller marks
    // success.
    BrelmMeshGenerationResult result;
    if (shape.IsNull()) {
        result.status = 1;
        result.message = "Cannot mesh null shape";
        return result;
    }

    // Every later step, including the closed-surface test at the end, reads this working shape
    // rather than the caller's.
    const TopoDS_Shape working = params.unifySameDomainFaces ? unifySameDomain(shape) : shape;

    logLine("building solid adapter");
    BrelmOCCSolidAdapter solid(working);
    logLine("computing bounding box");
    BrelmPoint3D boxMin, boxMax;
    // For a shape without geometry both corners are zero and the diagonal is 0, which sends the
    // size fallbacks below to their floors.
    solid.getBoundingBox(boxMin, boxMax);
    const double diagonal = distance(boxMin, boxMax);

    // A copy, so tolerant-mode defaults and the flags forced below do not reach the caller's
    // parameters.
    BrelmMeshParameters p = params;
    double shapeTolerance = 0.0;
    if (p.useShapeTolerance) {
        // The shape tolerance is kept for the strict-mode warning near the end.
        shapeTolerance = computeShapeTolerance(working, diagonal, p);
        applyTolerantModeDefaults(p, shapeTolerance);
    }

    logLine("detecting double-sided faces");
    const bool doubleSided = hasDoubleSidedFaces(working);
    // Turning merging off here also turns off attribute tagging and welding, since both read this
    // flag afterwards.
    if (doubleSided)
        p.mergeCoincidentNodes = false;

    logLine("counting faces");
    const int faceCount = solid.getFaceCount();
    logLine("counting edges");
    const int edgeCount = solid.getEdgeCount();
    logLine("counting vertices");
    const int vertexCount = solid.getVertexCount();
    logLine("pre-loop ready, faces=" + std::to_string(faceCount) + " edges=" + std::to_string(edgeCount) +
            " vertices=" + std::to_string(vertexCount) + " diag=" + defaultDouble(diagonal) +
            " double_sided=" + (doubleSided ? "yes" : "no"));

    // Tagging follows the merge flag after the double-sided override. When it is off, neither
    // shape nor face attributes are attached.
    const bool tag = p.mergeCoincidentNodes;
    AttributeMap shapeAttributes;
    if (tag) {
        // Built once, then copied onto every face mesh and again onto the merged mesh.
        shapeAttributes = buildShapeAttributes(working);
        shapeAttributes["occ.shape.face_count"] = std::to_string(faceCount);
        shapeAttributes["occ.shape.edge_count"] = std::to_string(edgeCount);
        shapeAttributes["occ.shape.vertex_count"] = std::to_string(vertexCount);
        if (solid.hasNonManifoldEdges())
            shapeAttributes["occ.shape.non_manifold_edges"] = std::to_string(solid.getNonManifoldEdgeCount());
    }

    auto merged = std::make_unique<BrelmMesh>();

    // Order of preference: minimum element size, then element size, then the diagonal divided by
    // the fallback divisions (clamped to at least one division). A diagonal of 100 with 20
    // divisions gives 5.
    double baseLength = p.minElementSize > 0.0 ? p.minElementSize : p.elementSize;
    // The negated test also catches NaN.
    if (!(baseLength > 0.0))
        baseLength = diagonal / std::max(p.fallbackSizeDivisions, 1);
    const bool weld = p.mergeCoincidentNodes && !doubleSided;
    // An explicit weld tolerance wins, then the general tolerance, then the smaller of a diagonal
    // share and a size share, raised to the minimum. Diagonal 100 with factor 1e-6 gives 1e-4, and
    // base length 5 with factor 0.01 gives 0.05, so 1e-4 is taken unless the minimum is larger.
    double weldTolerance = p.weldTolerance > 0.0 ? p.weldTolerance
                           : p.tolerance > 0.0   ? p.tolerance
                                                 : std::max(std::min(p.weldToleranceDiagonalFactor * diagonal,
                                                                     p.weldToleranceSizeFactor * baseLength),
                                                            p.minWeldTolerance);
    // Without welding the tolerance is 0, which later selects the 1e-12 degenerate length. A
    // non-positive or NaN weld tolerance falls back to a billionth of the diagonal, at least 1e-9,
    // so a diagonal of 1000 gives 1e-6.
    if (!weld)
        weldTolerance = 0.0;
    else if (!(weldTolerance > 0.0))
        weldTolerance = diagonal > 0.0 ? std::max(diagonal * 1e-9, 1e-9) : 1e-9;

    // Welded faces must meet node to node along the edges they share, whatever the weld
    // distance: each face is meshed from its boundary edges, which the face adapters sample
    // at the same edge parameters for every face that uses the edge (as the engine's solid
    // road does). Faces sampled on their own put their edge nodes in different places, and
    // only a weld far coarser than the shape's tolerance hid the gaps between them.
    if (weld)
        p.useSurfaceConstraints = true;

    // The weld state points at the merged mesh without owning it. It is used only inside the face
    // loop, before the rollback below may replace that mesh.
    WeldState state;
    state.weld = weld;
    state.weldTolerance = weldTolerance;
    state.tag = tag;
    state.mesh = merged.get();

    // Carried across all faces passed to buildFaceAttributes in the loop.
    SurfaceIds surfaceIds;
    int meshedFaces = 0;
    // mergeFaceMesh adds here the elements it skips as collapsed during welding.
    int collapsed = 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastLog = start;
    for (int i = 0; i < faceCount; ++i) {
        const Clock::time_point now = Clock::now();
        // Progress is logged for the first face, for every thousandth face (index 999 is face
        // 1000), and whenever 30 seconds have passed since the last line.
        if (i == 0 || (i + 1) % 1000 == 0 || now - lastLog >= std::chrono::seconds(30)) {
            const long long elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
            logLine("face " + std::to_string(i + 1) + "/" + std::to_string(faceCount) +
                    " meshed=" + std::to_string(meshedFaces) + " merged_nodes=" + std::to_string(merged->getNodeCount()) +
                    " merged_elements=" + std::to_string(merged->getElementCount()) +
                    " elapsed_seconds=" + std::to_string(elapsed));
            lastLog = now;
        }
        // Only an out-of-range index yields null here; the face is skipped with a warning.
        BrelmOCCFaceAdapter* face = solid.getFaceAdapter(i);
        if (face == nullptr) {
            result.warnings.push_back("Face adapter " + std::to_string(i) + " is null");
            continue;
        }
        BrelmMeshGenerationResult faceResult = m_generator.generateSurfaceMesh(face, p);
        // The face mesh is owned here and freed at the end of each iteration, on the failure path
        // too. mergeFaceMesh receives only a borrowed pointer.
        std::unique_ptr<BrelmMesh> faceMesh(faceResult.mesh);
        // A failed face is only a warning here. On a closed shape, the gap it leaves is caught by
        // the open-edge check at the end.
        if (faceResult.status != 0 || !faceMesh) {
            result.warnings.push_back("OCC face " + std::to_string(i) + " meshing failed: " +
                                      (faceResult.message.empty() ? std::string("unknown error") : faceResult.message));
            continue;
        }
        if (tag) {
            applyAttributes(faceMesh.get(), shapeAttributes);
            // Shape attributes go on first, then this face's own attributes.
            applyAttributes(faceMesh.get(), buildFaceAttributes(face->occFace(), i, surfaceIds));
        }
        for (const std::string& warning : faceResult.warnings)
            result.warnings.push_back("Face " + std::to_string(i) + ": " + warning);
        ++meshedFaces;
        mergeFaceMesh(state, faceMesh.get(), collapsed);
    }

    // With zero faces there are no warnings, so the first message is chosen. Otherwise every face
    // was null or failed.
    if (meshedFaces == 0) {
        result.status = 1;
        result.message = result.warnings.empty() ? "Failed to generate surface mesh for all faces"
                                                 : "Failed to generate surface mesh (all faces failed)";
        return result;
    }
    logLine("merge finished, meshed_faces=" + std::to_string(meshedFaces) + " nodes=" +
            std::to_string(merged->getNodeCount()) + " elements=" + std::to_string(merged->getElementCount()));
    // Faces were meshed but nothing survived merging, for instance when every element collapsed
    // during welding.
    if (merged->getElementCount() == 0) {
        result.status = 1;
        result.message = "Failed to merge OCC face meshes (no elements)";
        return result;
    }
    if (tag)
        applyAttributes(merged.get(), shapeAttributes);
    if (collapsed > 0)
        result.warnings.push_back("Skipped " + std::to_string(collapsed) +
                                  " collapsed OCC surface elements during node welding.");

    BrelmMeshRepair repair;
    // Close vertices are merged only when welding outside strict shape-tolerance mode. The
    // distance is the general tolerance, or else the largest of the diagonal share, the minimum
    // weld tolerance and the shape's largest tolerance.
    if (weld && !doubleSided && !p.useShapeTolerance) {
        const double mergeTolerance =
            p.tolerance > 0.0 ? p.tolerance
                              : std::max(std::max(p.weldToleranceDiagonalFactor * diagonal, p.minWeldTolerance),
                                         maxShapeTolerance(working));
        const int n = repair.mergeCloseVertices(merged.get(), mergeTolerance);
        if (n > 0)
            result.warnings.push_back("Merged " + std::to_string(n) +
                                      " coincident OCC interior vertices after face merge.");
    }
    // A tenth of the weld tolerance, never below 1e-12: a weld tolerance of 1e-4 gives 1e-5.
    const double degenerateLength = std::max(weldTolerance > 0.0 ? 0.1 * weldTolerance : 1e-12, 1e-12);
    // Taken before any repair so the rollback below can restore it. Without welding there is no
    // snapshot and no rollback.
    std::unique_ptr<BrelmMesh> snapshot = weld ? snapshotMesh(merged.get()) : nullptr;
    const int reoriented = repair.fixFaceOrientations(merged.get(), true);
    // Duplicate removal runs only when welding, with the weld tolerance or 1e-9.
    const int duplicates = weld ? repair.removeDuplicateFaces(merged.get(), weldTolerance > 0.0 ? weldTolerance : 1e-9) : 0;
    const int degenerate = repair.removeDegenerateFaces(merged.get(), 1e-12, degenerateLength);
    if (reoriented > 0)
        result.warnings.push_back("Reoriented " + std::to_string(reoriented) + " OCC surface faces after merge.");
    if (duplicates > 0)
        result.warnings.push_back("Removed " + std::to_string(duplicates) + " duplicate OCC surface faces after merge.");
    if (degenerate > 0)
        result.warnings.push_back("Removed " + std::to_string(degenerate) + " degenerate OCC surface faces after merge.");

    // Rollback: the snapshot replaces the repaired mesh and only degenerate-face removal runs
    // again. Reorientation and duplicate removal are not reapplied.
    if (merged->getElementCount() == 0) {
        result.warnings.push_back(
            "OCC merge repair removed all surface elements; restoring pre-repair mesh and keeping only safe cleanup.");
        merged = std::move(snapshot);
        if (!merged) {
            result.status = 1;
            result.message = "Surface mesh became empty after OCC merge repair";
            return result;
        }
        const int again = repair.removeDegenerateFaces(merged.get(), 1e-12, degenerateLength);
        if (again > 0)
            result.warnings.push_back("Fallback OCC cleanup removed " + std::to_string(again) +
                                      " degenerate faces after duplicate-face rollback.");
        if (merged->getElementCount() == 0) {
            result.status = 1;
            result.message = "Surface mesh became empty after OCC merge fallback cleanup";
            return result;
        }
    }

    if (doubleSided) {
        // Marking uses the general tolerance, or 1e-6 when none is set.
        markDoubleSidedTriangles(merged.get(), p.tolerance > 0.0 ? p.tolerance : 1e-6);
        result.warnings.push_back("Double-sided surface detected; mesh marked for non-manifold triangles.");
    }
    if (solid.hasNonManifoldEdges())
        result.warnings.push_back("OCC shape contains " + std::to_string(solid.getNonManifoldEdgeCount()) +
                                  " non-manifold edge(s); check welded triangles for consistency.");
    // In strict mode the repair request is not carried out; only a warning with the refused
    // tolerance is reported.
    if (p.useShapeTolerance && p.enableRepair)
        result.warnings.push_back("Tolerant repair request rejected in strict mode, tolerance " +
                                  fixedDouble(refusedRepairTolerance(p, shapeTolerance, diagonal)));

    // A face that failed, or a boundary loop left open (a plate's hole), leaves a gap in the
    // surface of a closed shape: that mesh is not the shape's surface.
    if (weld && shapeSurfaceIsClosed(working)) {
        const std::size_t open = openMeshEdgeCount(*merged);
        if (open > 0) {
            result.status = 1;
            result.message = "Surface mesh generation failed: the surface of the closed shape is not closed (" +
                             std::to_string(open) + " open edge(s))";
            return result;
        }
    }

    result.status = 0;
    result.message = countsMessage(faceCount, *merged);
    // Ownership of the mesh passes to the caller through the result.
    result.mesh = merged.release();
    return result;
}

BrelmMeshGenerationResult BrelmOCCMeshGenerator::generateSurfaceMeshFromFile(const std::string& path,
                                                                             const BrelmMeshParameters& params)
{
    logLine("loading shape from file: " + path);
    TopoDS_Shape shape;
    std::string error;
    // On failure the loader's text is used when present. On success, a partial-transfer note the
    // loader may have written into error is not passed on.
    if (!brelmocc::loadShapeFromFile(path, shape, &error)) {
        BrelmMeshGenerationResult result;
        result.status = 1;
        result.message = !error.empty() ? error : "Failed to load OCC shape from file: " + path;
        return result;
    }
    logLine("shape loaded");
    return generateSurfaceMesh(shape, params);
}
