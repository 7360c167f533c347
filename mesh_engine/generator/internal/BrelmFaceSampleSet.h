#pragma once
// The general road of the face mesher between sampling and the finished mesh: the face's
// boundary loops added to the samples as constrained boundary samples, duplicate samples
// welded, the parameter plane triangulated with or without the constraints, and the two
// copies of a seam that was cut open joined again.

#include "BrelmFaceMeshingSupport.h"

#include "BrelmDelaunayTypes.h"
#include "BrelmMeshParameters.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class BrelmMesh;
class BrelmMeshGeomFaceInterface;

namespace brelm_internal {

// The working samples of one face; entry i of uv, points and info describe one sample.
struct FaceSampleSet {
    std::vector<BrelmPoint2D> uv;
    std::vector<BrelmPoint3D> points;
    std::vector<SurfaceSampleInfo> info;
    // Segments between sample indices the triangulation keeps.
    std::vector<BrelmEdge> constraints;
    // The face's boundary in the parameter plane, for the even-odd inside test.
    std::vector<std::pair<BrelmPoint2D, BrelmPoint2D>> boundarySegments;
    // Edge ids that occur more than once in the face's loops.
    std::set<int> seamEdges;
    // A periodic face cut open along its seam: both copies of the seam are kept apart.
    bool seamMode = false;
    bool coincidentBoundarySamples = false;
};

// `target` absorbs the information of a sample merged into it.
void mergeSampleInfo(SurfaceSampleInfo& target, const SurfaceSampleInfo& source);

// Rewrites the constraints through oldToNew (-1: dropped sample); constraints that collapse,
// leave the range or repeat an earlier pair are dropped.
void renumberConstraints(std::vector<BrelmEdge>& constraints, const std::vector<int>& oldToNew,
                         std::size_t newCount);

// Adds the face's boundary loops as boundary samples and constraints, and finds its seams.
// When the loops allow a structured road (a fan or a periodic band) its finished mesh is
// returned with its success text in `message`, and the samples are left alone.
std::unique_ptr<BrelmMesh> insertBoundaryLoops(const BrelmMeshGeomFaceInterface& face,
                                               const BrelmMeshParameters& parameters, FaceSampleSet& samples,
                                               std::string& message);

// Merges duplicate samples (in the parameter plane, in space, by CAD vertex and edge) and
// drops interior samples lying on the seam or on a constraint.
void weldFaceSamples(const BrelmMeshGeomFaceInterface& face, double targetSize, FaceSampleSet& samples);

// Triangulates the samples in the parameter plane. `forcedConstrained` tells whether the face
// was triangulated cut open along its seam with its constraints kept. Points the
// triangulator added on constraint segments become boundary samples.
BrelmDelaunayResult triangulateFaceSamples(const BrelmMeshParameters& parameters,
                                           const BrelmMeshGeomFaceInterface& face, FaceSampleSet& samples,
                                           bool& forcedConstrained);

// A copy of the mesh with coincident nodes merged and collapsed or repeated elements
// dropped; null for a null mesh.
std::unique_ptr<BrelmMesh> weldCoincidentNodes(const BrelmMesh* mesh, const BrelmMeshParameters& parameters);

} // namespace brelm_internal
