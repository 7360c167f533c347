// Coarsening: removes listed elements of poor shape or vanishing size and welds their
// coincident nodes, rewriting the elements around them.
#include "BrelmMesh.h"
#include "BrelmElementQuality.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>
#include <unordered_set>

namespace {

const double kMinQuality = 0.1;
const double kMinSize = 1e-10;
const double kWeldDistance = 1e-6;
const double kCollapsedSize = 1e-12;

// Follows replacements to the node that survives. Every entry maps a larger identifier to
// a smaller one, so the walk ends.
int finalReplacement(const std::map<int, int>& replacements, int id)
{
    auto it = replacements.find(id);
    while (it != replacements.end()) {
        id = it->second;
        it = replacements.find(id);
    }
    return id;
}

// Area of a triangle or volume of a tetrahedron on the given nodes; 0 when a node is
// missing or the count does not fit the kind.
double sizeOf(const BrelmMesh& mesh, BrelmMeshElementType type, const std::vector<int>& ids)
{
    std::vector<BrelmPoint3D> p;
    for (int id : ids) {
        const BrelmMeshNode* node = mesh.getNode(id);
        if (!node)
            return 0.0;
        p.push_back(node->getPosition());
    }
    if (type == TRIANGLE && p.size() == 3)
        return BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]);
    if (type == TETRAHEDRON && p.size() == 4)
        return std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p[0], p[1], p[2], p[3]));
    return 0.0;
}

} // namespace

bool BrelmMesh::coarsenElements(const std::vector<int>& elementIds)
{
    if (elementIds.empty())
        return true;
    try {
        buildConnectivity();

        std::set<int> elementsToRemove;
        std::set<int> nodesToRemove;
        std::map<int, int> replacements;
        std::vector<BrelmPoint3D> scratch;

        for (int id : elementIds) {
            const BrelmMeshElement* element = getElement(id);
            if (!element)
                continue;
            const double quality = brelm_internal::elementQuality(*this, *element, ASPECT_RATIO, scratch);
            const double size = brelm_internal::elementMeasure(*this, *element, scratch);
            if (quality >= kMinQuality && size >= kMinSize)
                continue;
            elementsToRemove.insert(element->getId());
            const std::vector<int>& ids = element->getNodeIds();
            for (size_t i = 0; i < ids.size(); ++i) {
                for (size_t j = i + 1; j < ids.size(); ++j) {
                    const BrelmMeshNode* a = getNode(ids[i]);
                    const BrelmMeshNode* b = getNode(ids[j]);
                    if (!a || !b || ids[i] == ids[j])
                        continue;
                    if (a->getPosition().distanceTo(b->getPosition()) >= kWeldDistance)
                        continue;
                    const int kept = std::min(ids[i], ids[j]);
                    const int gone = std::max(ids[i], ids[j]);
                    replacements[gone] = kept;
                    nodesToRemove.insert(gone);
                }
            }
        }

        // A kept node moves towards the welded one by their degrees. Chains of welds are
        // followed to the node that survives, so no element is left naming a removed node.
        std::map<int, BrelmPoint3D> newPositions;
        for (const auto& entry : replacements) {
            const int keptId = finalReplacement(replacements, entry.first);
            const BrelmMeshNode* gone = getNode(entry.first);
            const BrelmMeshNode* kept = getNode(keptId);
            if (!gone || !kept)
                continue;
            const double dR = gone->getDegree();
            const double dK = kept->getDegree();
            const double s = dR + dK;
            if (s <= 0.0)
                continue;
            const BrelmPoint3D pK = kept->getPosition();
            const BrelmPoint3D pR = gone->getPosition();
            newPositions[keptId] = BrelmPoint3D((dK * pK.getX() + dR * pR.getX()) / s,
                                                (dK * pK.getY() + dR * pR.getY()) / s,
                                                (dK * pK.getZ() + dR * pR.getZ()) / s);
        }

        // Rewrite the elements around the welded nodes. Their node order is kept, so their
        // orientation is too; an element whose corners collapse onto each other goes.
        if (!replacements.empty()) {
            for (BrelmMeshElement* element : m_elements) {
                if (!element || elementsToRemove.count(element->getId()) > 0)
                    continue;
                const std::vector<int>& ids = element->getNodeIds();
                std::vector<int> rewritten;
                rewritten.reserve(ids.size());
                bool changed = false;
                for (int id : ids) {
                    const int target = finalReplacement(replacements, id);
                    changed = changed || target != id;
                    rewritten.push_back(target);
                }
                if (!changed)
                    continue;

                std::vector<int> distinct;
                std::unordered_set<int> seen;
                for (int id : rewritten) {
                    if (seen.insert(id).second)
                        distinct.push_back(id);
                }
                const BrelmMeshElementType type = element->getType();
                const bool measurable = (type == TRIANGLE && distinct.size() > 2)
                                        || (type == TETRAHEDRON && distinct.size() > 3);
                if (measurable) {
                    if (sizeOf(*this, type, distinct) <= kCollapsedSize)
                        elementsToRemove.insert(element->getId());
                    else
                        element->setNodeIds(distinct);
                } else if (type != TRIANGLE && type != TETRAHEDRON && distinct.size() == rewritten.size()) {
                    // A quadrilateral or solid whose corners stay distinct only had one of
                    // them welded onto a coincident node: it keeps its place in the mesh.
                    element->setNodeIds(rewritten);
                } else {
                    elementsToRemove.insert(element->getId());
                }
            }
        }

        for (const auto& entry : newPositions) {
            if (nodesToRemove.count(entry.first) > 0)
                continue;
            if (BrelmMeshNode* node = getNode(entry.first))
                node->setPosition(entry.second);
        }

        removeElementsBulk(std::vector<int>(elementsToRemove.begin(), elementsToRemove.end()));
        removeNodesBulk(std::vector<int>(nodesToRemove.begin(), nodesToRemove.end()));

        buildConnectivity();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
