#pragma once
// Boolean results checked against CGAL: closedness, self-intersection and volume of a mesh,
// and the volume of CGAL's own corefinement Boolean of the same inputs. One translation unit
// includes CGAL.

#include "BrelmMesh.h"
#include "BrelmMeshBooleanEngine.h"

namespace boolean_test {

struct CgalVerdict {
    bool built = false;       // the triangles form a polygon mesh
    bool closed = false;
    bool selfIntersects = true;
    double volume = 0.0;
};
CgalVerdict cgalCheck(const BrelmMesh& mesh);

// Volume of CGAL's corefinement Boolean (union, intersection or A minus B); NaN on failure.
double cgalBooleanVolume(const BrelmMesh& a, const BrelmMesh& b, BrelmMeshBooleanOperation op);

// Whether two triangles of the mesh cross (welded by position first, so triangles that
// share a curve node or edge count as neighbours).
bool cgalSoupSelfIntersects(const BrelmMesh& mesh);

} // namespace boolean_test
