#pragma once
// Small mesh helpers the remesh-lite steps share: the corner positions of a complete
// triangle, and copies of nodes and elements that keep every field the surface mesher
// carries (tags, seeds, attributes) but not a node's marks.

#include "BrelmMesh.h"

#include <array>

namespace brelm {

inline bool isCompleteTriangle(const BrelmMeshElement* element)
{
    return element && element->getType() == TRIANGLE && element->getNodeIds().size() == 3;
}

// The positions of the triangle's three nodes in node-list order; false when the element is
// not a triangle of three node ids or one of its nodes is missing.
inline bool triangleNodePositions(const BrelmMesh& mesh, const BrelmMeshElement* element,
                                  std::array<BrelmPoint3D, 3>& positions)
{
    if (!isCompleteTriangle(element))
        return false;
    const auto& ids = element->getNodeIds();
    for (size_t k = 0; k < 3; ++k) {
        const BrelmMeshNode* node = mesh.getNode(ids[k]);
        if (!node)
            return false;
        positions[k] = node->getPosition();
    }
    return true;
}

// A new node at the same place with the same boundary state, tags, seeds and attributes;
// it keeps the old id only when asked (otherwise it has the constructor's fresh id).
inline BrelmMeshNode* copyNodeFields(const BrelmMeshNode& node, bool keepId)
{
    auto* copy = new BrelmMeshNode(node.getPosition());
    if (keepId)
        copy->setId(node.getId());
    copy->setOnBoundary(node.isOnBoundary());
    copy->setBoundaryId(node.getBoundaryId());
    copy->setCadTag(node.getCadTag());
    copy->setSubdomainId(node.getSubdomainId());
    copy->setSeedType(node.getSeedType());
    copy->setSeedIndex(node.getSeedIndex());
    copy->setAttributes(node.getAttributes());
    return copy;
}

// A new element of the given type, nodes and id carrying the source's tags and attributes.
inline BrelmMeshElement* copyElementFields(const BrelmMeshElement& source, BrelmMeshElementType type,
                                           const std::vector<int>& nodeIds, int id)
{
    auto* copy = new BrelmMeshElement(type, nodeIds);
    copy->setId(id);
    copy->setCadTag(source.getCadTag());
    copy->setSubdomainId(source.getSubdomainId());
    copy->setMaterialId(source.getMaterialId());
    copy->setSeedType(source.getSeedType());
    copy->setSeedIndex(source.getSeedIndex());
    copy->setAttributes(source.getAttributes());
    return copy;
}

} // namespace brelm
