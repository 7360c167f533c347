#pragma once
// What a mesh file reader or writer reports about one file: the node and element counts,
// the elements by kind, and the failure text when it returns false.

#include "brelm_mesh_export.h"

#include <string>

struct BRELM_MESH_EXPORT BrelmMeshIOReport {
    int nodeCount = 0;
    int elementCount = 0;
    int triangleCount = 0;
    int quadrilateralCount = 0;
    int tetrahedronCount = 0;
    int hexahedronCount = 0;
    int prismCount = 0;
    int pyramidCount = 0;
    std::string message;
};
