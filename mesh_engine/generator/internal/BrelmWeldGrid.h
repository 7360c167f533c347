#pragma once
// Welding of nodes that several meshes share: a hash grid of cells as wide as the weld
// distance, searched over the 27 cells around a point so that coordinates on either side of
// a cell boundary still meet.

#include "BrelmFaceMeshingSupport.h"

#include <string>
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

// Files a node of a merged mesh under a boundary id once; negative ids are not filed.
void registerBoundaryNode(BrelmMesh& merged, int nodeId, int boundaryId);

// Joins the meshes into a new one and deletes them, also when the join throws.
template <typename Join>
BrelmMesh* joinAndRelease(const std::vector<BrelmMesh*>& meshes, Join join)
{
    struct Release {
        const std::vector<BrelmMesh*>& meshes;
        ~Release()
        {
            for (BrelmMesh* m : meshes)
                delete m;
        }
    } release{meshes};
    return join();
}

// How weldMeshes joins meshes.
struct WeldOptions {
    double distance = 0.0;
    // False leaves every node apart (the caller's switch off).
    bool alwaysWeld = true;
    // Nodes of the joined mesh numbered 0, 1, ... in order; otherwise they get fresh ids.
    bool numberNodes = false;
    // Elements whose nodes welded together, or that repeat an earlier element on the same
    // nodes, are dropped; kept elements are numbered 0, 1, ...
    bool dropCollapsedElements = false;
};

// A new mesh holding the nodes and elements of every mesh in order, nodes within the weld
// distance of an earlier node merged into it (boundary flags and ids, tags, marks and
// attributes combined).
BrelmMesh* weldMeshes(const std::vector<const BrelmMesh*>& meshes, const WeldOptions& options);

// "<nodes> nodes, <elements> <word>" of a mesh.
std::string countsText(const BrelmMesh& mesh, const char* word);

// The weld distance of meshes merged together, from the union of their boxes.
double weldDistance(const BrelmMeshParameters& parameters, const std::vector<const BrelmMesh*>& meshes);

} // namespace brelm_internal
