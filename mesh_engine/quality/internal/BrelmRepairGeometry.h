#pragma once
// Areas of the repair services' faces.

#include "BrelmGeometryTypes.h"
#include "BrelmMesh.h"

#include <vector>

namespace brelm_internal {

// Half the length of the sum of p(i) x p(i+1) over the closed polygon (the Newell vector
// area, exact for planar polygons); 0 below three points.
double polygonArea(const std::vector<BrelmPoint3D>& points);
// The triangle area for three points, polygonArea otherwise.
double faceArea(const std::vector<BrelmPoint3D>& points);

// Positions of the listed node ids; false, with out incomplete, when the mesh lacks one.
template <typename Ids>
bool positionsOf(const BrelmMesh& mesh, const Ids& ids, std::vector<BrelmPoint3D>& out)
{
    out.clear();
    for (int id : ids) {
        const BrelmMeshNode* node = mesh.getNode(id);
        if (!node)
            return false;
        out.push_back(node->getPosition());
    }
    return true;
}

} // namespace brelm_internal
