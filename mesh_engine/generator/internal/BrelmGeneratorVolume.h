#pragma once
// Helpers the generator's volume roads share.

#include <memory>

class BrelmMesh;
class BrelmMeshGeomSolidInterface;
struct BrelmMeshGenerationResult;
struct BrelmMeshParameters;

namespace brelm_internal {

struct ConformingVolumeInput;

// Turns every tetrahedron of the mesh to positive orientation,
// (p1 - p0) . ((p2 - p0) x (p3 - p0)) > 0, by swapping its second and third nodes.
void orientTetrahedraPositive(BrelmMesh& mesh);

// Removes the tetrahedra whose centroid lies outside the closed surface mesh, then the nodes
// no element uses any more; returns the number of tetrahedra removed.
int removeTetrahedraOutside(BrelmMesh& mesh, const BrelmMesh& surface);

// Fills a triangle surface mesh (quadrilaterals count as two triangles) with tetrahedra that
// keep its nodes, on a lattice whose pitch follows the surface's mean edge length, held
// within half to twice the spacing when that is positive. A closed surface tells inside
// from outside itself; one that is not (an edge used by an odd number of faces) asks the
// solid, when it answers distance queries. The surface's nodes come first, marked as
// boundary nodes with their CAD tags; every tetrahedron is positive. Null when neither can
// tell inside from outside, or for a flat surface.
std::unique_ptr<BrelmMesh> fillSurfaceMesh(const BrelmMesh& surface, double spacing,
                                           const BrelmMeshGeomSolidInterface* solid);

// The conforming volume mesher's tetrahedra in the closed surface `input` (its size taken
// from the parameters' element size) as an engine mesh, refused unless they conform and,
// where the surface's area and enclosed volume are given (> 0), fill it.
BrelmMeshGenerationResult tetrahedraFillingSurface(ConformingVolumeInput input, const BrelmMeshParameters& parameters,
                                                   double surfaceArea, double volume);

} // namespace brelm_internal
