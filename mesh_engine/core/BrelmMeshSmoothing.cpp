// Smoothing and optimisation of a mesh in place, handed to the mesh generator.

#include "BrelmMesh.h"
#include "BrelmMeshGenerator.h"

#include <algorithm>

bool BrelmMesh::smoothMesh(int iterations)
{
    // Zero or negative iteration counts and node-less meshes return false without running the
    // generator.
    if (iterations <= 0 || m_nodes.empty())
        return false;
    BrelmMeshGenerator generator;
    const bool moved = generator.applyLaplacianSmoothing(this, iterations);
    // Connectivity and edges are requested again only when smoothing returns true.
    if (moved) {
        buildConnectivity();
        buildEdges();
    }
    return moved;
}

bool BrelmMesh::optimizeMesh(BrelmMeshQualityMetric metric, double targetQuality)
{
    if (m_nodes.empty() || m_elements.empty())
        return false;
    BrelmMeshParameters parameters;
    parameters.qualityMetric = metric;
    // Positive targets are clamped to [0.05, 0.99], so 1.3 becomes 0.99; zero or below keeps the
    // default.
    if (targetQuality > 0.0)
        parameters.qualityTarget = std::min(std::max(targetQuality, 0.05), 0.99);
    BrelmMeshGenerator generator;
    return generator.optimizeMesh(this, parameters);
}
