/*
 * Derives one length tolerance for a shape from its bounding diagonal and the largest tolerance on
 * its faces and edges, then shapes it with the scale and limits in the mesh parameters.
 * applyTolerantModeDefaults seeds the weld distance and tiny-edge length from that value.
 * refusedRepairTolerance picks the figure to report, falling back from tiny-edge length to shape
 * tolerance to the diagonal floor.
 */
#include "BrelmOCCTolerance.h"

#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>

namespace brelmocc_internal {

double maxShapeTolerance(const TopoDS_Shape& shape)
{
    double tolerance = 0.0;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next())
        tolerance = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Face(faces.Current())));
    for (TopExp_Explorer edges(shape, TopAbs_EDGE); edges.More(); edges.Next())
        tolerance = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Edge(edges.Current())));
    return tolerance;
}

double computeShapeTolerance(const TopoDS_Shape& shape, double diagonal, const BrelmMeshParameters& params)
{
    // Example: diagonal 100 gives 1e-4, a face tolerance of 1e-3 lifts it to 1e-3, scale 2 makes
    // 2e-3, and a maximum of 1e-3 caps it back to 1e-3.
    double base = diagonal > 0.0 ? diagonal * 1e-6 : 1e-6;
    base = std::max(base, maxShapeTolerance(shape));
    const double scale = params.shapeToleranceScale > 0.0 ? params.shapeToleranceScale : 1.0;
    double t = std::max(params.shapeToleranceMin, scale * base);
    if (params.shapeToleranceMax > 0.0)
        t = std::min(params.shapeToleranceMax, t);
    return t;
}

double applyTolerantModeDefaults(BrelmMeshParameters& params, double shapeTolerance)
{
    if (params.useShapeTolerance) {
        // Written as !(x > 0) so that a zero, negative or NaN value all count as unset.
        if (!(params.weldTolerance > 0.0))
            params.weldTolerance = shapeTolerance;
        const double k = params.repairToleranceScale > 0.0 ? params.repairToleranceScale : 1.0;
        if (!(params.tinyEdgeLength > 0.0))
            params.tinyEdgeLength = k * shapeTolerance;
        params.enableRepair = true;
        params.mergeCoincidentNodes = true;
    }
    return shapeTolerance;
}

double refusedRepairTolerance(const BrelmMeshParameters& params, double shapeTolerance, double diagonal)
{
    if (params.tinyEdgeLength > 0.0)
        return params.tinyEdgeLength;
    if (shapeTolerance > 0.0)
        return shapeTolerance;
    return diagonal > 0.0 ? diagonal * 1e-6 : 1e-6;
}

} // namespace brelmocc_internal
