#pragma once
// Welding of nodes that several meshes share: a hash grid of cells as wide as the weld
// distance, searched over the 27 cells around a point so that coordinates on either side of
// a cell boundary still meet.

#include "BrelmFaceMeshingSupport.h"

#include <unordered_map>
#include <vector>

class BrelmMesh;
class BrelmMeshNode;

namespace brelm_internal {

class WeldGrid {
public:
    explicit WeldGrid(double distance);
    // The first node of `merged` filed near p within the weld distance (own cell first),
    // or null.
    BrelmMeshNode* find(const BrelmPoint3D& p, const BrelmMesh& merged) const;
    void add(const BrelmPoint3D& p, int mergedId);

private:
    PointKey cellOf(const BrelmPoint3D& p) const;

    double m_distance;
    double m_cell;
    std::unordered_map<PointKey, std::vector<int>, PointKeyHash> m_cells;
};

// The weld distance of meshes merged together, from the union of their boxes.
double weldDistance(const BrelmMeshParameters& parameters, const std::vector<const BrelmMesh*>& meshes);

} // namespace brelm_internal
