#include "BrelmWeldGrid.h"

#include "BrelmMesh.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>

namespace brelm_internal {

WeldGrid::WeldGrid(double distance) : m_distance(distance), m_cell(std::max(distance, 1e-12))
{
    m_cells.max_load_factor(1.0f);
}

PointKey WeldGrid::cellOf(const BrelmPoint3D& p) const
{
    return {static_cast<int64_t>(std::floor(p.getX() / m_cell)), static_cast<int64_t>(std::floor(p.getY() / m_cell)),
            static_cast<int64_t>(std::floor(p.getZ() / m_cell))};
}

BrelmMeshNode* WeldGrid::find(const BrelmPoint3D& p, const BrelmMesh& merged) const
{
    const PointKey home = cellOf(p);
    const double limit = m_distance * m_distance;
    auto search = [&](const PointKey& key) -> BrelmMeshNode* {
        const auto it = m_cells.find(key);
        if (it == m_cells.end())
            return nullptr;
        for (int id : it->second) {
            BrelmMeshNode* q = merged.getNode(id);
            if (q && q->getPosition().distanceSquaredTo(p) <= limit)
                return q;
        }
        return nullptr;
    };
    if (BrelmMeshNode* q = search(home))
        return q;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0 && dz == 0)
                    continue;
                if (BrelmMeshNode* q = search({home[0] + dx, home[1] + dy, home[2] + dz}))
                    return q;
            }
    return nullptr;
}

void WeldGrid::add(const BrelmPoint3D& p, int mergedId)
{
    m_cells[cellOf(p)].push_back(mergedId);
}

void registerBoundaryNode(BrelmMesh& merged, int nodeId, int boundaryId)
{
    if (boundaryId < 0)
        return;
    const std::vector<int> listed = merged.getBoundaryNodes(boundaryId);
    if (std::find(listed.begin(), listed.end(), nodeId) == listed.end())
        merged.addBoundaryNode(nodeId, boundaryId);
}

std::string countsText(const BrelmMesh& mesh, const char* word)
{
    return std::to_string(mesh.getNodeCount()) + " nodes, " + std::to_string(mesh.getElementCount()) + " " + word;
}

double weldDistance(const BrelmMeshParameters& parameters, const std::vector<const BrelmMesh*>& meshes)
{
    if (parameters.weldTolerance > 0.0)
        return parameters.weldTolerance;
    BrelmBoundingBox box;
    bool any = false;
    for (const BrelmMesh* mesh : meshes) {
        if (!mesh)
            continue;
        const BrelmBoundingBox b = mesh->getBoundingBox();
        if (!b.isValid())
            continue;
        if (!any)
            box = b;
        else
            box.expandToInclude(b);
        any = true;
    }
    const double d = any ? box.getDiagonalLength() : 0.0;
    double h = parameters.minElementSize > 0.0 ? parameters.minElementSize : parameters.elementSize;
    if (!(h > 0.0))
        h = d > 0.0 ? d / std::max(1, parameters.fallbackSizeDivisions) : 1.0;
    if (parameters.tolerance > 0.0)
        return parameters.tolerance;
    return std::max(parameters.minWeldTolerance,
                    std::min(h * parameters.weldToleranceSizeFactor, d * parameters.weldToleranceDiagonalFactor));
}

} // namespace brelm_internal
