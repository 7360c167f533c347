// Statistics of a mesh and the checks of its element references.
#include "BrelmMesh.h"

#include "BrelmElementQuality.h"
#include "BrelmMeshIndex.h"

#include <string>
#include <unordered_set>

// Counts element kinds, then folds each element's quality and mean node spacing into minimum,
// maximum and running sums. An empty element list returns the counts, with the other fields left
// as MeshStatistics initialises them.
BrelmMesh::MeshStatistics BrelmMesh::getStatistics(BrelmMeshQualityMetric metric) const
{
    MeshStatistics stats;
    stats.nodeCount = getNodeCount();
    stats.elementCount = getElementCount();
    if (m_elements.empty())
        return stats;

    double qualitySum = 0.0;
    double lengthSum = 0.0;
    std::vector<const BrelmMeshNode*> resolved;
    std::vector<BrelmPoint3D> scratch;
    for (const BrelmMeshElement* element : m_elements) {
        if (!element)
            continue;
        switch (element->getType()) {
        case TRIANGLE: ++stats.triangleCount; break;
        case QUADRILATERAL: ++stats.quadrilateralCount; break;
        case TETRAHEDRON: ++stats.tetrahedronCount; break;
        case HEXAHEDRON: ++stats.hexahedronCount; break;
        case PRISM: ++stats.prismCount; break;
        case PYRAMID: ++stats.pyramidCount; break;
        default: break;
        }

        // Nodes found through the id index: the element's own lookup searches the whole node
        // list whenever ids are not list positions (as after a remeshing).
        const double q = brelm_internal::elementQuality(*this, *element, metric, scratch);
        qualitySum += q;
        if (q < stats.minQuality)
            stats.minQuality = q;
        if (q > stats.maxQuality)
            stats.maxQuality = q;

        // Mean distance over every pair of resolvable nodes, diagonals included.
        const std::vector<int>& ids = element->getNodeIds();
        // For a unit square quadrilateral, four sides and two diagonals give (4 + 2√2) / 6 ≈ 1.14.
        // The edge-length fields therefore hold these per-element means, not true edge lengths.
        resolved.assign(ids.size(), nullptr);
        for (size_t i = 0; i < ids.size(); ++i)
            resolved[i] = getNode(ids[i]);
        double distanceSum = 0.0;
        int pairs = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (!resolved[i])
                continue;
            for (size_t j = i + 1; j < ids.size(); ++j) {
                if (!resolved[j])
                    continue;
                distanceSum += resolved[i]->getPosition().distanceTo(resolved[j]->getPosition());
                ++pairs;
            }
        }
        const double mean = pairs > 0 ? distanceSum / pairs : 0.0;
        lengthSum += mean;
        if (mean < stats.minEdgeLength)
            stats.minEdgeLength = mean;
        if (mean > stats.maxEdgeLength)
            stats.maxEdgeLength = mean;
    }
    // Both averages divide by the elementCount reported above.
    stats.averageQuality = qualitySum / stats.elementCount;
    stats.averageEdgeLength = lengthSum / stats.elementCount;
    return stats;
}

// Fails on a null element or on any node id that no node carries. Connectivity is built only when
// every reference resolves.
bool BrelmMesh::validateMesh() const
{
    // The same answer as searching the node list for every reference, in one pass.
    std::unordered_set<int> nodeIds;
    nodeIds.reserve(m_nodes.size());
    for (const BrelmMeshNode* node : m_nodes) {
        if (node)
            nodeIds.insert(node->getId());
    }
    for (const BrelmMeshElement* element : m_elements) {
        if (!element)
            return false;
        for (int id : element->getNodeIds()) {
            if (nodeIds.count(id) == 0)
                return false;
        }
    }
    // Callable here because buildConnectivity is a const member.
    buildConnectivity();
    return true;
}

std::vector<std::string> BrelmMesh::getValidationIssues() const
{
    std::vector<std::string> issues;
    std::vector<BrelmPoint3D> p;
    for (const BrelmMeshElement* element : m_elements) {
        if (element && !brelm_internal::elementIsValid(*this, *element, p))
            issues.push_back("Element " + std::to_string(element->getId()) + " is degenerate or invalid");
    }
    // Connectivity is rebuilt before m_index is read, so the rows checked below reflect the
    // current elements.
    buildConnectivity();
    for (const BrelmMeshNode* node : m_nodes) {
        if (!node)
            continue;
        // A negative row means the id has no connectivity row; that or an empty row marks the node
        // as isolated.
        const int row = m_index->connectivityKeys.find(node->getId());
        if (row < 0 || m_index->nodeElements->rowBegin(row) == m_index->nodeElements->rowEnd(row))
            issues.push_back("Node " + std::to_string(node->getId()) + " is isolated (not connected to any element)");
    }
    return issues;
}
