// The tetrahedral road: each solid of the shape bounded by one closed triangle surface
// (OpenCASCADE's face triangulations welded along the shared edges, the edges kept as
// polylines), filled by the engine's conforming volume mesher, and the result labelled with
// the shape's attributes. A face that cannot be triangulated fails the whole call with its
// reason: tetrahedra bounded by a surface with a hole would not fill the solid.
#include "BrelmOCCMeshGenerator.h"

#include "BrelmOCCClosedSurface.h"
#include "BrelmOCCSolidAdapter.h"
#include "BrelmOCCTolerance.h"
#include "BrelmOCCWeld.h"
#include "BrelmOCCLog.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <TopExp_Explorer.hxx>

#include <chrono>
#include <memory>
#include <unordered_map>

using namespace brelmocc_internal;

namespace {

// Chord deflection and angle of the face triangulations against the element size: fine
// enough that the volume mesher's own distance bound, not the triangulation, sets how close
// the tetrahedra come to the solid.
constexpr double kDeflectionPerSize = 0.05;
// Only the deflection scales with size: at size 2 the chord deflection is 0.1, while the angle
// stays fixed.
constexpr double kDeflectionAngle = 0.2;

// Appends the nodes and tetrahedra of `part` to `mesh`, each tetrahedron labelled with its
// solid's number.
void appendMesh(BrelmMesh& mesh, const BrelmMesh& part, int solidNumber)
{
    // Maps each node id of the part to the id the merged mesh assigns, so elements can be
    // renumbered. Only position and boundary flag are carried over.
    std::unordered_map<int, int> ids;
    for (const BrelmMeshNode* n : part.getNodes()) {
        if (!n)
            continue;
        auto copy = std::make_unique<BrelmMeshNode>(n->getPosition());
        copy->setOnBoundary(n->isOnBoundary());
        ids[n->getId()] = mesh.addNode(copy.release());
    }
    for (const BrelmMeshElement* e : part.getElements()) {
        if (!e)
            continue;
        std::vector<int> nodes;
        // Each element's node ids are translated through the map built above.
        for (int id : e->getNodeIds())
            nodes.push_back(ids[id]);
        auto copy = std::make_unique<BrelmMeshElement>(e->getType(), nodes);
        // The part's own material id is replaced by the solid number.
        copy->setMaterialId(solidNumber);
        mesh.addElement(copy.release());
    }
}

} // namespace

// The size always becomes the minimum size, and becomes the element size only when positive.
// Otherwise the parameters' default element size stays.
BrelmMeshGenerationResult BrelmOCCMeshGenerator::generateTetrahedralMesh(const TopoDS_Shape& shape, double size)
{
    BrelmMeshParameters params;
    params.minElementSize = size;
    if (size > 0.0)
        params.elementSize = size;
    return generateTetrahedralMesh(shape, params);
}

BrelmMeshGenerationResult BrelmOCCMeshGenerator::generateTetrahedralMesh(const TopoDS_Shape& shape,
                                                                         const BrelmMeshParameters& params)
{
    if (shape.IsNull()) {
        BrelmMeshGenerationResult result;
        result.status = 1;
        result.message = "Cannot mesh null shape";
        return result;
    }
    BrelmOCCSolidAdapter solid(shape);
    // These attributes describe the whole shape; they are computed before meshing and attached to
    // the final mesh.
    AttributeMap attributes = buildShapeAttributes(shape);
    attributes["occ.shape.face_count"] = std::to_string(solid.getFaceCount());
    attributes["occ.shape.edge_count"] = std::to_string(solid.getEdgeCount());
    attributes["occ.shape.vertex_count"] = std::to_string(solid.getVertexCount());
    if (solid.hasNonManifoldEdges())
        attributes["occ.shape.non_manifold_edges"] = std::to_string(solid.getNonManifoldEdgeCount());

    BrelmPoint3D boxMin, boxMax;
    solid.getBoundingBox(boxMin, boxMax);
    const double diagonal = boxMin.distanceTo(boxMax);

    BrelmMeshParameters p = params;
    double shapeTolerance = 0.0;
    if (p.useShapeTolerance) {
        shapeTolerance = computeShapeTolerance(shape, diagonal, p);
        applyTolerantModeDefaults(p, shapeTolerance);
    }
    // An unset element size takes the minimum size.
    if (!(p.elementSize > 0.0) && p.minElementSize > 0.0)
        p.elementSize = p.minElementSize;

    BrelmMeshGenerationResult result = meshSolids(shape, p);
    // On failure the result is returned as it came, without attributes or shape warnings.
    if (result.mesh == nullptr)
        return result;
    applyAttributes(result.mesh, attributes);
    if (solid.hasNonManifoldEdges())
        result.warnings.push_back("OCC shape contains " + std::to_string(solid.getNonManifoldEdgeCount()) +
                                  " non-manifold edge(s); tetrahedral mesh may require manual validation.");
    if (p.useShapeTolerance && p.enableRepair)
        result.warnings.push_back("Tolerant repair request rejected in strict mode, tolerance " +
                                  fixedDouble(refusedRepairTolerance(p, shapeTolerance, diagonal)));
    return result;
}

BrelmMeshGenerationResult BrelmOCCMeshGenerator::meshSolids(const TopoDS_Shape& shape, const BrelmMeshParameters& p)
{
    const auto start = std::chrono::steady_clock::now();
    BrelmMeshGenerationResult result;
    // Uses the element size, else the minimum size. If neither is positive, the call ends before
    // any triangulation.
    const double size = p.elementSize > 0.0 ? p.elementSize : p.minElementSize;
    if (!(size > 0.0)) {
        result.status = 1;
        result.message = "Tetrahedral mesh generation failed: the element size is not positive";
        return result;
    }
    // Each solid on its own; a shape without solids is taken as one closed shell.
    std::vector<TopoDS_Shape> solids;
    // Solids are taken in explorer order; k counts them from 0.
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next())
        solids.push_back(it.Current());
    if (solids.empty())
        solids.push_back(shape);

    std::unique_ptr<BrelmMesh> merged;
    for (std::size_t k = 0; k < solids.size(); ++k) {
        // The prefix appears only with several solids; the third solid reads "Solid #2: ".
        const std::string prefix = solids.size() > 1 ? "Solid #" + std::to_string(k) + ": " : std::string();
        // Deflection follows the element size: size 2 gives a deflection of 0.1.
        const ClosedSurface surface = triangulateBoundary(solids[k], kDeflectionPerSize * size, kDeflectionAngle);
        if (surface.faceCount == 0) {
            // An empty solid beside others (assemblies carry them) holds no volume to fill.
            if (solids.size() > 1) {
                result.warnings.push_back(prefix + "the solid has no faces and was left out");
                continue;
            }
            // A faceless shape that is the only solid fails the call.
            result.status = 1;
            result.message = "Tetrahedral mesh generation failed: " + prefix + "the shape has no faces";
            return result;
        }
        // Any face failure fails the whole call, with each reason copied into errors under the
        // solid prefix.
        if (!surface.faceFailures.empty()) {
            result.status = 1;
            result.message = "Tetrahedral mesh generation failed: " + prefix + std::to_string(surface.faceFailures.size()) +
                             " of " + std::to_string(surface.faceCount) + " faces were not meshed";
            for (const std::string& failure : surface.faceFailures)
                result.errors.push_back(prefix + failure);
            return result;
        }
        // The closed surface is converted into the engine's point, index-triangle and polyline
        // types; triangle indices point into points.
        std::vector<BrelmPoint3D> points;
        points.reserve(surface.points.size());
        for (const auto& q : surface.points)
            points.emplace_back(q[0], q[1], q[2]);
        std::vector<std::array<int, 3>> triangles;
        triangles.reserve(surface.triangles.size());
        for (const auto& t : surface.triangles)
            triangles.push_back({static_cast<int>(t[0]), static_cast<int>(t[1]), static_cast<int>(t[2])});
        std::vector<std::vector<BrelmPoint3D>> lines;
        lines.reserve(surface.edges.size());
        for (const auto& edge : surface.edges) {
            std::vector<BrelmPoint3D> line;
            line.reserve(edge.size());
            for (const auto& q : edge)
                line.emplace_back(q[0], q[1], q[2]);
            lines.push_back(std::move(line));
        }
        // Each solid is meshed with the resolved size.
        BrelmMeshParameters solidParameters = p;
        solidParameters.elementSize = size;
        BrelmMeshGenerationResult part = m_generator.generateTetrahedralMeshFromSurface(points, triangles, lines, solidParameters);
        std::unique_ptr<BrelmMesh> partMesh(part.mesh);
        if (part.status != 0 || !partMesh) {
            result.status = 1;
            // With no engine message a generic one is used. With one solid the engine's message is
            // passed as it is; with several it gets the solid prefix.
            result.message = part.message.empty() ? "Tetrahedral mesh generation failed: " + prefix + "no mesh was produced"
                                                  : prefix.empty() ? part.message
                                                                   : "Tetrahedral mesh generation failed: " + prefix + part.message;
            result.errors = part.errors;
            return result;
        }
        // The first meshed solid's mesh is taken over directly. With several solids its elements
        // get material 1 and later solids get k+1 through appendMesh, so if solid 0 had no faces,
        // solids 1 and 2 are labelled 1 and 3.
        if (!merged) {
            merged = std::move(partMesh);
            if (solids.size() > 1)
                for (BrelmMeshElement* e : merged->getElements())
                    if (e)
                        e->setMaterialId(1);
        } else {
            appendMesh(*merged, *partMesh, static_cast<int>(k) + 1);
        }
    }
    // Reached only when every solid was skipped as faceless.
    if (!merged) {
        result.status = 1;
        result.message = "Tetrahedral mesh generation failed: no solid of the shape has faces";
        return result;
    }
    // The integer quality metric is cast to the engine's enumeration.
    const BrelmMesh::MeshStatistics statistics = merged->getStatistics(static_cast<BrelmMeshQualityMetric>(p.qualityMetric));
    result.averageQuality = statistics.averageQuality;
    result.minimumQuality = statistics.minQuality;
    // Estimated at 184 bytes per node and 128 per element: 1000 nodes and 5000 elements give
    // 824000.
    result.estimatedMemoryBytes =
        static_cast<int64_t>(184) * merged->getNodeCount() + static_cast<int64_t>(128) * merged->getElementCount();
    result.status = 0;
    result.message = "Tetrahedral mesh generation completed successfully";
    result.mesh = merged.release();
    // The elapsed time covers triangulation and meshing of all solids.
    result.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}
