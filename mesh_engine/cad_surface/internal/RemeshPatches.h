#pragma once
// Patch meshes of the piecewise-planar remesher and the split of a patch that cannot be
// remeshed whole into remeshable and preserved components.

#include <memory>
#include <string>
#include <vector>

class BrelmMesh;

namespace brelm {

// A new mesh holding copies of the listed triangles (element indices) and of their nodes,
// with ids, tags and attributes; elements renumbered 1, 2, ... in list order. Null when an
// index is out of range, an element is not a triangle or a node is missing.
std::unique_ptr<BrelmMesh> buildPatchMesh(const BrelmMesh* mesh, const std::vector<int>& elementIndices);

bool splitPatchIntoPartiallyRemeshableComponents(const BrelmMesh* patch, std::vector<std::vector<int>>& remeshable,
                                                 std::vector<std::vector<int>>& preserved, std::string* error);

} // namespace brelm
