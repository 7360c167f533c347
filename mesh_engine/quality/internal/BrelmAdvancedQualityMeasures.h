#pragma once
// Element measures of the advanced quality optimiser. An element is seen as the closed
// polygon of its resolvable node positions, whatever its type.

#include "BrelmMesh.h"

#include <vector>

namespace brelm_internal {

// Positions of the element's nodes that the mesh has, in order; true when all resolved.
bool advancedPositions(const BrelmMesh& mesh, const BrelmMeshElement& element, std::vector<BrelmPoint3D>& out);
// Shortest over longest polygon side; 0 below three points or for a longest side under 1e-12.
double advancedAspectRatio(const std::vector<BrelmPoint3D>& p);
// Mean over pairs of sides of 1 - |cos| of their angle; 0 below three points.
double advancedOrthogonality(const std::vector<BrelmPoint3D>& p);
// Largest deviation of a corner angle from the regular polygon's, (n - 2) pi / n, relative
// to it; 1 below three points.
double advancedSkewness(const std::vector<BrelmPoint3D>& p);
// Triangles: min(1, 12 sqrt(3) A / P^2). Quadrilaterals, tetrahedra, hexahedra, prisms and
// pyramids: the smallest corner Jacobian, normalised to 1 for the ideal element, in [0, 1].
// 0 when a node is missing or the node count does not fit the type.
double scaledJacobian(const BrelmMeshElement& element, bool resolved, const std::vector<BrelmPoint3D>& p);
// A curvature estimate from the first two sides.
void curvatureEstimate(const std::vector<BrelmPoint3D>& p, double& k1, double& k2);
// The element's unit normal against the normalised sum of the unit normals of the elements
// sharing a node with it (itself included); 0 when negative, 1 below three points.
double normalValue(const BrelmMesh& mesh, const BrelmMeshElement& element, const std::vector<BrelmPoint3D>& p);
// Largest distance of a corner from the plane of the first three; 0 below three points.
double offsetError(const std::vector<BrelmPoint3D>& p);

} // namespace brelm_internal
