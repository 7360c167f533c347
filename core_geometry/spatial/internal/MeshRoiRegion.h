#pragma once
// The steps of the region-of-interest common that decide where the exact Boolean runs: the
// triangle boxes of a meshed shape, the bounded octree search for where two such lists
// overlap, and the margin that region grows by.

#include "OvraMeshRoiBoolean.h"

#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace OvraMeshRoi {

struct TriangleBox
{
    Bnd_Box box; // gap 0, world coordinates
    double centroid[3] = {0.0, 0.0, 0.0};
};

// Meshes the shape (a meshing error is ignored: whatever triangulation the faces hold is read)
// and lists one box per triangle.
std::vector<TriangleBox> TriangleBoxes(const TopoDS_Shape& shape, double deflection);

// The union of the boxes of triangles of `a` and `b` that overlap, found in an octree over
// `root` (at most 500,000 nodes, depth 6, split above 32 triangles); when the tree finds none,
// every pair is compared with boxes grown by tol, provided there are at most 200,000 pairs.
// Void when nothing overlaps.
Bnd_Box FindOverlapRegion(const std::vector<TriangleBox>& a, const std::vector<TriangleBox>& b, double tol,
                          const Bnd_Box& root);

// How far the region grows on every side, for a region of the given diagonal.
double RegionMargin(double diagonal, const OvraMeshRoiBooleanConfig& config, double tol);

} // namespace OvraMeshRoi
