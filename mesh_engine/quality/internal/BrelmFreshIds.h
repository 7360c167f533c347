#pragma once
// Adding new objects to a mesh whose ids may have been set by hand or read from a file: a
// new object keeps its counter id unless the mesh already uses it, and then draws again.

#include "BrelmMesh.h"

namespace brelm_internal {

inline void giveFreshId(const BrelmMesh& mesh, BrelmMeshNode& node)
{
    while (mesh.getNode(node.getId()))
        node.setId(BrelmMeshNode().getId());
}

inline int addWithFreshId(BrelmMesh& mesh, BrelmMeshElement* element)
{
    while (mesh.getElement(element->getId()))
        element->setId(BrelmMeshElement().getId());
    return mesh.addElement(element);
}

} // namespace brelm_internal
