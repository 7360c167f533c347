// Smoothing of a mesh in place, handed to the mesh generator's Laplacian smoothing.

#include "BrelmMesh.h"
#include "BrelmMeshGenerator.h"

bool BrelmMesh::smoothMesh(int iterations)
{
    if (iterations <= 0 || m_nodes.empty())
        return false;
    BrelmMeshGenerator generator;
    const bool moved = generator.applyLaplacianSmoothing(this, iterations);
    if (moved) {
        buildConnectivity();
        buildEdges();
    }
    return moved;
}
