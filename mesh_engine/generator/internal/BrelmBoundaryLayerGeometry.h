#pragma once
// What the boundary-layer kinds share: the first layer's thickness, the level offsets, the
// layered node set grown from a surface mesh along its node normals, and the signed volume
// and edge test of an extruded hexahedron or prism.

#include "BrelmMeshParameters.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;

namespace brelm_internal {

// h1: the parameter when positive, else the electromagnetic size limit, else half the
// minimum size, else 0.05; never below 1e-6.
double resolveFirstLayerThickness(const BrelmMeshParameters& parameters);

// L + 1 non-decreasing distances from the base surface, growing by max(1, growthRate) and
// capped by the electromagnetic reference or by L x maxElementSize.
std::vector<double> computeLayerOffsets(const BrelmMeshParameters& parameters, int layers);

// How one layer kind builds its base nodes.
struct LayerNodeRules {
    bool zeroNormalTowardsCentre = false; // else a zero normal stays zero
    bool baseAlwaysOnBoundary = false;    // else the surface node's flag is copied
    bool registerEveryBase = false;       // else only boundary nodes with a boundary id >= 0
};

// Nodes of the volume mesh grown from the surface nodes, by surface-node position.
struct LayeredNodes {
    std::unordered_map<int, std::size_t> positionOfId;
    std::vector<BrelmPoint3D> position;
    std::vector<BrelmVector3D> direction;
    // level[k][i]: the volume-mesh id of surface node i at level k, -1 when none.
    std::vector<std::vector<int>> level;

    // Positions of the ids, false when one is not a surface node.
    bool positionsOf(const std::vector<int>& ids, std::size_t count, std::vector<std::size_t>& out) const;
};

// Clears the volume mesh and fills it with base nodes (level 0, the surface ids) and, for
// levels 1 to offsets.size() - 1 when `withLevels`, nodes moved along the directions.
void buildLayeredNodes(const BrelmMesh& surface, BrelmMesh& volume,
                       const std::unordered_map<int, BrelmVector3D>& normals, const std::vector<double>& offsets,
                       const LayerNodeRules& rules, bool withLevels, LayeredNodes& out);

// Signed volume of an 8-node hexahedron or a 6-node prism of the volume mesh, summed over
// its fixed tetrahedral split; missing nodes count 0.
double extrudedSignedVolume(const BrelmMesh& volume, const std::vector<int>& ids);

// Reorders a negative hexahedron (0 3 2 1 4 7 6 5) or prism (0 2 1 3 5 4), then measures:
// 0 sound, 1 degenerate (volume not above its tolerance), 2 collapsed (an edge not longer
// than its tolerance).
int fixAndMeasureExtrusion(const BrelmMesh& volume, std::vector<int>& ids, double firstLayerThickness);

// Greedy pairing of triangles (surface-node positions) across shared edges, in triangle
// order: each pair becomes a quadrilateral following the first triangle's winding; an edge
// used by other than two triangles never pairs. `unmatched` counts triangles left alone.
void pairTriangles(const std::vector<std::array<std::size_t, 3>>& triangles,
                   std::vector<std::array<std::size_t, 4>>& quadrilaterals, int& unmatched);

// Area of a surface element as a fan from its first node; 0 when a node is missing.
double computeSurfaceElementArea(const BrelmMeshElement* element, const BrelmMesh* mesh);

constexpr int kExtrusionSound = 0;
constexpr int kExtrusionDegenerate = 1;
constexpr int kExtrusionCollapsed = 2;

} // namespace brelm_internal
