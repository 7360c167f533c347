#pragma once
// Read-only analyses of a triangulated surface that the discrete remesh paths decide on:
// coplanar patches, the boundary loops of a patch, irregular topology and the mean edge
// length. A triangle is an element of type 0 with three node ids. Tables keyed by edges are
// walked in the order their edges were first met, so patches and loops come out in a
// fixed order.


#include <vector>

class BrelmMesh;
class BrelmMeshElement;

namespace brelm {

struct TrianglePlane {
    double normal[3] = {0.0, 0.0, 0.0};
    double offset = 0.0;
};

// Groups edge-connected triangles whose planes agree (same or opposite orientation, offsets
// within max(tolerance, 1e-8)) into patches of element indices. False when no patch was made
// or when one triangle has no plane (missing node, cross product shorter than tolerance).
bool extractCoplanarPatches(const BrelmMesh* mesh, std::vector<std::vector<int>>& patches,
                                              double tolerance);

bool computeTrianglePlane(const BrelmMesh* mesh, const BrelmMeshElement* element, double tolerance,
                                            TrianglePlane& plane);

// The boundary loops (node ids) of a triangle mesh whose boundary is a set of simple
// closed loops. False on a non-manifold edge, a pinched boundary node, a dead end, fewer
// than three boundary edges or a boundary edge left unused; the loops found so far stay.
bool extractBoundaryLoops(const BrelmMesh* mesh, std::vector<std::vector<int>>& loops);

// True when an edge is shared by more than two triangles or a node meets a number of
// boundary edges other than 0 and 2.
bool hasIrregularSurfaceTopology(const BrelmMesh* mesh);

// The mean length of the triangles' edges, shared edges counted once per triangle.
double computeMeanTriangleEdgeLength(const BrelmMesh* mesh);

} // namespace brelm
