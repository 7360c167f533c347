#pragma once
// Helpers the generator's volume roads share.

class BrelmMesh;

namespace brelm_internal {

// Turns every tetrahedron of the mesh to positive orientation,
// (p1 - p0) . ((p2 - p0) x (p3 - p0)) > 0, by swapping its second and third nodes.
void orientTetrahedraPositive(BrelmMesh& mesh);

// Removes the tetrahedra whose centroid lies outside the closed surface mesh, then the nodes
// no element uses any more; returns the number of tetrahedra removed.
int removeTetrahedraOutside(BrelmMesh& mesh, const BrelmMesh& surface);

} // namespace brelm_internal
