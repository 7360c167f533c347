#pragma once
// An element's positions and its mesh-core quality with the nodes found through an id
// lookup, so a pass over a whole mesh costs one lookup per corner instead of a search of
// the node list.

#include "BrelmMesh.h"
#include "BrelmMeshUtils.h"

#include <cmath>
#include <vector>

namespace brelm_internal {

// Positions of the element's node ids in order, each found by find(id) (a node pointer or
// null); false, with out incomplete, when one is missing.
template <typename Find>
bool resolvePositions(const BrelmMeshElement& element, Find&& find, std::vector<BrelmPoint3D>& out)
{
    out.clear();
    for (int id : element.getNodeIds()) {
        const BrelmMeshNode* node = find(id);
        if (!node)
            return false;
        out.push_back(node->getPosition());
    }
    return true;
}

// BrelmMeshElement::calculateQuality of an element whose positions resolved (resolved
// false gives 0, as a missing node does there).
inline double elementQuality(const BrelmMeshElement& element, bool resolved, const std::vector<BrelmPoint3D>& p,
                             BrelmMeshQualityMetric metric)
{
    if (!resolved)
        return 0.0;
    const size_t count = element.getNodeIds().size();
    switch (element.getType()) {
    case TRIANGLE:
        return count == 3 ? BrelmMeshUtils::calculateTriangleQuality(p[0], p[1], p[2], metric) : 0.0;
    case QUADRILATERAL:
        return count == 4 ? BrelmMeshUtils::calculateQuadrilateralQuality(p[0], p[1], p[2], p[3], metric) : 0.0;
    case TETRAHEDRON:
        return count == 4 ? BrelmMeshUtils::calculateTetrahedronQuality(p[0], p[1], p[2], p[3], metric) : 0.0;
    case HEXAHEDRON:
        return count == 8 ? BrelmMeshUtils::calculateHexahedronQuality(p.data(), metric) : 0.0;
    default:
        return 0.0;
    }
}

// BrelmMeshElement::isValidElement of an element whose positions resolved: a triangle or a
// tetrahedron must have a measure above the degenerate bound, other kinds are valid.
inline bool elementIsValid(const BrelmMeshElement& element, bool resolved, const std::vector<BrelmPoint3D>& p)
{
    if (!resolved)
        return false;
    if (element.getType() == TRIANGLE)
        return p.size() == 3 && BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]) > 1e-12;
    if (element.getType() == TETRAHEDRON)
        return p.size() == 4 && std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p[0], p[1], p[2], p[3])) > 1e-15;
    return true;
}

// BrelmMeshElement::calculateVolume of an element whose positions resolved: a triangle's
// area, a tetrahedron's unsigned volume, 0 for anything else.
inline double elementMeasure(const BrelmMeshElement& element, bool resolved, const std::vector<BrelmPoint3D>& p)
{
    if (!resolved)
        return 0.0;
    if (element.getType() == TRIANGLE && p.size() == 3)
        return BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]);
    if (element.getType() == TETRAHEDRON && p.size() == 4)
        return std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p[0], p[1], p[2], p[3]));
    return 0.0;
}

// The element's quality with its nodes looked up in the mesh's id index.
inline double elementQuality(const BrelmMesh& mesh, const BrelmMeshElement& element, BrelmMeshQualityMetric metric,
                             std::vector<BrelmPoint3D>& scratch)
{
    const bool resolved = resolvePositions(element, [&mesh](int id) { return mesh.getNode(id); }, scratch);
    return elementQuality(element, resolved, scratch, metric);
}

// BrelmMeshElement::calculateVolume with the nodes looked up in the mesh's id index.
inline double elementMeasure(const BrelmMesh& mesh, const BrelmMeshElement& element, std::vector<BrelmPoint3D>& scratch)
{
    const bool resolved = resolvePositions(element, [&mesh](int id) { return mesh.getNode(id); }, scratch);
    return elementMeasure(element, resolved, scratch);
}

// BrelmMeshElement::isValidElement with the nodes looked up in the mesh's id index.
inline bool elementIsValid(const BrelmMesh& mesh, const BrelmMeshElement& element, std::vector<BrelmPoint3D>& scratch)
{
    const bool resolved = resolvePositions(element, [&mesh](int id) { return mesh.getNode(id); }, scratch);
    return elementIsValid(element, resolved, scratch);
}

} // namespace brelm_internal
