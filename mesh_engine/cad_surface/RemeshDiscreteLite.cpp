// The discrete remesh-lite path: cleanup, local repair and, where the surface needs it, a
// planar remesh, with the single CAD identity of the input stamped back on the result.

#include "RemeshLite.h"

#include "BrelmMesh.h"
#include "DegenerateCleanup.h"
#include "TrianglePatchAnalysis.h"

#include <algorithm>

namespace brelm {

namespace {

const char kName[] = "remeshDiscreteSurfaceLite: ";

// Replaces the error text, when one is given, by the prefixed reason, and always returns false so
// callers can return its result directly.
bool fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = kName + reason;
    return false;
}

// The value every counted item carries, or -1 when two differ or none was counted.
class SharedValue {
public:
    // Once two values differ, the result stays at -1: 4, 4, 4 gives 4, but 4, 7, 4 gives -1. A
    // shared value of -1 reads the same as no shared value.
    void add(int value)
    {
        if (!m_seen) {
            m_value = value;
            m_seen = true;
        } else if (m_value != value) {
            m_value = -1;
        }
    }
    int value() const { return m_seen ? m_value : -1; }

private:
    bool m_seen = false;
    int m_value = -1;
};

// Element fields come from triangles only; node fields come from every non-null node.
struct SharedTags {
    int elementCadTag = -1;
    int elementSubdomainId = -1;
    int elementMaterialId = -1;
    int nodeCadTag = -1;
    int nodeSubdomainId = -1;
};

SharedTags computeSharedTags(const BrelmMesh& mesh)
{
    SharedValue cad, subdomain, material, nodeCad, nodeSubdomain;
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element || element->getType() != TRIANGLE)
            continue;
        cad.add(element->getCadTag());
        subdomain.add(element->getSubdomainId());
        material.add(element->getMaterialId());
    }
    for (const BrelmMeshNode* node : mesh.getNodes()) {
        if (!node)
            continue;
        nodeCad.add(node->getCadTag());
        nodeSubdomain.add(node->getSubdomainId());
    }
    return SharedTags{cad.value(), subdomain.value(), material.value(), nodeCad.value(), nodeSubdomain.value()};
}

// Only fields with a shared value are written, so where the input disagreed on a field, the mesh
// keeps whatever the repair or remesh left there. Non-triangle elements are left untouched.
void stampSharedTags(BrelmMesh& mesh, const SharedTags& tags)
{
    for (BrelmMeshElement* element : mesh.getElements()) {
        if (!element || element->getType() != TRIANGLE)
            continue;
        if (tags.elementCadTag != -1)
            element->setCadTag(tags.elementCadTag);
        if (tags.elementSubdomainId != -1)
            element->setSubdomainId(tags.elementSubdomainId);
        if (tags.elementMaterialId != -1)
            element->setMaterialId(tags.elementMaterialId);
    }
    for (BrelmMeshNode* node : mesh.getNodes()) {
        if (!node)
            continue;
        if (tags.nodeCadTag != -1)
            node->setCadTag(tags.nodeCadTag);
        if (tags.nodeSubdomainId != -1)
            node->setSubdomainId(tags.nodeSubdomainId);
    }
}

} // namespace

bool remeshDiscreteSurfaceLite(BrelmMesh* mesh, const BrelmMeshParameters& parameters, std::string* error,
                               const PlanarRemeshSwitches& switches)
{
    if (!mesh)
        return fail(error, "null mesh");
    if (!cleanupDegenerateTriangles(mesh, 1e-12, nullptr))
        return fail(error, "degenerate triangle cleanup failed");

    // With element size 0 and maximum size 2, the target is 2. When all three are unset, L is not
    // positive and length-driven remeshing is off.
    const double L = parameters.elementSize > 0.0      ? parameters.elementSize
                     : parameters.maxElementSize > 0.0 ? parameters.maxElementSize
                                                       : parameters.minElementSize;
    double q = parameters.qualityTarget;
    if (q > 0.999999)
        q = 0.999999;
    if (q < 0.0)
        q = 0.0;
    // With neither a length nor a quality goal, only the cleanup has run; tags are not stamped and
    // edges are not rebuilt.
    if (!(L > 0.0) && !(q > 0.0))
        return true;
    const int metric = parameters.qualityMetric;
    // An iteration count of 5 gives 2 passes; 0 or a negative count gives 1.
    const int passes = std::clamp(parameters.maxIterations, 1, 2);
    // The tags are read after cleanup but before any repair or remesh, so every later stamp
    // restores the input's identity.
    const SharedTags tags = computeSharedTags(*mesh);

    if (q > 0.0 && computeMinimumTriangleQuality(mesh, metric) < q) {
        if (!repairLocalTriangleQuality(mesh, q, metric, passes))
            return fail(error, "initial local quality repair failed");
        stampSharedTags(*mesh, tags);
    }

    // These measures are taken after the initial repair.
    const double E = computeMeanTriangleEdgeLength(mesh);
    const int T = mesh->getElementCountByType(TRIANGLE);
    const bool irregular = hasIrregularSurfaceTopology(mesh);
    if (T > 0) {
        const BrelmBoundingBox box = mesh->getBoundingBox();
        // A diagonal of 100 gives 1e-4; an empty box, or a diagonal below 1e-2, gives the floor of
        // 1e-8.
        const double tolerance = std::max(box.isEmpty() ? 1e-8 : 1e-6 * box.getDiagonalLength(), 1e-8);
        std::vector<std::vector<int>> patches;
        const bool piecewise = extractCoplanarPatches(mesh, patches, tolerance) && patches.size() >= 2;
        const bool small = T <= 64 && (irregular || piecewise);
        // Without a target length, only small irregular or piecewise meshes are remeshed. With
        // one, a mesh whose mean edge is over 1.25 L, or not positive, is remeshed; otherwise it
        // is remeshed only when small. For L = 1, a mean edge of 1.3 remeshes, while 1.2 remeshes
        // only a small mesh.
        bool remesh = true;
        if (!(L > 0.0))
            remesh = small;
        else if (E > 0.0 && !(E > 1.25 * L))
            remesh = small;
        // A piecewise surface of more than 64 triangles is never remeshed here, whatever its edge
        // length.
        if (piecewise && T > 64)
            remesh = false;

        if (remesh) {
            std::string reason;
            bool done = false;
            // A piecewise surface goes straight to the piecewise remesher. Otherwise the
            // single-loop remesher is tried first with its message discarded, so reason only ever
            // holds the piecewise message.
            if (piecewise) {
                done = remeshPiecewisePlanarDiscreteSurface(mesh, parameters, L, &reason, switches);
            } else {
                done = remeshSingleLoopPlanarDiscreteSurface(mesh, parameters, L, nullptr, switches) ||
                       remeshPiecewisePlanarDiscreteSurface(mesh, parameters, L, &reason, switches);
            }
            if (!done)
                return fail(error, "neither single-loop nor piecewise-planar remesh succeeded (" + reason + ")");
            if (!cleanupDegenerateTriangles(mesh, 1e-12, nullptr))
                return fail(error, "post-remesh degenerate cleanup failed");
            // Remeshed triangles and nodes take the input's shared tags before the quality check,
            // and again after any repair.
            stampSharedTags(*mesh, tags);
            if (q > 0.0 && computeMinimumTriangleQuality(mesh, metric) < q) {
                if (!repairLocalTriangleQuality(mesh, q, metric, passes))
                    return fail(error, "post-remesh local quality repair failed");
                stampSharedTags(*mesh, tags);
            }
        }
    }
    // The final stamp also covers the path where nothing was remeshed. Edges and connectivity are
    // rebuilt last, after every change to the triangles.
    stampSharedTags(*mesh, tags);
    mesh->buildEdges();
    mesh->buildConnectivity();
    return true;
}

} // namespace brelm
