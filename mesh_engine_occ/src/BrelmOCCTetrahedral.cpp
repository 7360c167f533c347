// The tetrahedral road: the whole shape handed to the engine's volume mesher through the
// solid adapter, and the result labelled with the shape's attributes.
#include "BrelmOCCMeshGenerator.h"

#include "BrelmOCCSolidAdapter.h"
#include "BrelmOCCTolerance.h"
#include "BrelmOCCWeld.h"
#include "BrelmOCCLog.h"

using namespace brelmocc_internal;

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
    if (!(p.elementSize > 0.0) && p.minElementSize > 0.0)
        p.elementSize = p.minElementSize;

    BrelmMeshGenerationResult result = m_generator.generateTetrahedralMesh(&solid, p);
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
