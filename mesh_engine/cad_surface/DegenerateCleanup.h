#pragma once
// Mending of a triangulated surface inside the CAD surface mesher: removal of triangles of
// (nearly) zero area together with the nodes only they used, and smoothing of the nodes
// around triangles whose quality is below a threshold. Every tag and attribute of what
// stays is kept. Quality metrics are `BrelmMeshQualityMetric` values (higher is better).


#include <unordered_set>

class BrelmMesh;
class BrelmMeshElement;

namespace brelm {

// Removes every triangle (type 0, three node ids) with a missing node or an area not above
// areaTolerance. When anything was removed the mesh is rebuilt without those triangles and
// without every node no remaining element uses; ids, tags and attributes are kept. The count
// of removed elements goes to removedCount when given. False only for a null mesh.
bool cleanupDegenerateTriangles(BrelmMesh* mesh, double areaTolerance, int* removedCount = nullptr);

// The quality of one triangle under the metric, 0.0 for anything that is not a complete
// triangle of the mesh.
double computeTriangleQuality(const BrelmMesh* mesh, const BrelmMeshElement* element, int metric);

// The smallest triangle quality of the mesh, never above 1.0; 1.0 without triangles.
double computeMinimumTriangleQuality(const BrelmMesh* mesh, int metric);

// Ids of the nodes of every triangle below the threshold and of its triangle neighbours.
std::unordered_set<int> collectLowQualityRegionNodes(const BrelmMesh* mesh, double threshold, int metric);

// Up to `passes` rounds of moving each free node of the low-quality region halfway towards
// the mean of its neighbours, each round followed by a degenerate cleanup. Boundary nodes
// never move. False only when a cleanup fails.
bool repairLocalTriangleQuality(BrelmMesh* mesh, double threshold, int metric, int passes);

} // namespace brelm
