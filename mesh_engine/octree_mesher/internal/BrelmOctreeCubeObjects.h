#pragma once
// Turning a cube's decomposition into mesh objects: one node per new vertex, then one
// tetrahedron per row, corners named by the given node ids. The objects are made but not
// added, so workers can make them apart from the mesh they go into.

#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmOctreeTetDecomposer.h"

#include <array>
#include <vector>

namespace brelm_internal {

struct CubeObjects {
    std::vector<BrelmMeshNode*> nodes;
    std::vector<BrelmMeshElement*> elements;
};

inline CubeObjects makeCubeObjects(const BrelmOctreeTetDecomposer::TetrahedronList& tetrahedra,
                                   const std::vector<BrelmPoint3D>& newVertices, const std::array<int, 8>& cornerIds)
{
    CubeObjects objects;
    objects.nodes.reserve(newVertices.size());
    std::vector<int> newIds;
    newIds.reserve(newVertices.size());
    for (const BrelmPoint3D& p : newVertices) {
        auto* node = new BrelmMeshNode(p);
        objects.nodes.push_back(node);
        newIds.push_back(node->getId());
    }
    objects.elements.reserve(tetrahedra.size());
    for (const auto& t : tetrahedra) {
        std::vector<int> ids(4);
        for (size_t i = 0; i < 4; ++i) {
            const int index = t[i];
            ids[i] = index < 8 ? cornerIds[static_cast<size_t>(index)] : newIds[static_cast<size_t>(index - 8)];
        }
        objects.elements.push_back(new BrelmMeshElement(TETRAHEDRON, ids));
    }
    return objects;
}

} // namespace brelm_internal
