#pragma once
// Nodes and elements with explicit identifiers for the core mesh tests, so the process-wide
// identifier counters do not matter. The mesh they are added to owns them.

#include "BrelmMesh.h"

#include <vector>

namespace brelm_test {

inline BrelmMeshNode* nodeWithId(int id, double x = 0, double y = 0, double z = 0)
{
    BrelmMeshNode* n = new BrelmMeshNode(x, y, z);
    n->setId(id);
    return n;
}

inline BrelmMeshElement* elementWithId(int id, BrelmMeshElementType type, std::vector<int> nodes)
{
    BrelmMeshElement* e = new BrelmMeshElement(type, nodes);
    e->setId(id);
    return e;
}

} // namespace brelm_test
