// Degenerate elements (found, and for flat triangles and tetrahedra removed) and the split
// of very poor tetrahedra at their centre. Whole-mesh passes look nodes up through the
// mesh's id index and drop elements in one batch.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorElementOps.h"

#include "BrelmElementQuality.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The degenerate test of one element with its nodes found by `find` (null when missing).
template <typename Find>
bool degenerate(const BrelmMeshElement& element, Find&& find)
{
    const std::vector<int>& ids = element.getNodeIds();
    BrelmPoint3D p[4];
    // Fills p with the node positions. It fails when the element does not have exactly count ids,
    // or when any id cannot be found.
    auto resolve = [&](std::size_t count) {
        if (ids.size() != count)
            return false;
        for (std::size_t k = 0; k < count; ++k) {
            const BrelmMeshNode* node = find(ids[k]);
            if (!node)
                return false;
            p[k] = node->getPosition();
        }
        return true;
    };
    // A triangle is degenerate when it lacks exactly three found nodes or its area is below 1e-12
    // (three collinear points give area 0). For a tetrahedron the absolute volume is tested
    // against 1e-15, so both orientations are treated alike.
    if (element.getType() == TRIANGLE)
        return !resolve(3) || BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]) < 1e-12;
    if (element.getType() == TETRAHEDRON)
        return !resolve(4) || std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p[0], p[1], p[2], p[3])) < 1e-15;
    // Other element types are never reported as degenerate.
    return false;
}

// Unlike degenerate, this returns true for anything that is not a four-node tetrahedron, and for
// any missing node. It then tests the absolute volume against 1e-12 and finally the
// shortest/longest edge ratio against 1e-6.
template <typename Find>
bool degenerateTetrahedron(const BrelmMeshElement& element, Find&& find, BrelmMeshGenerator& generator)
{
    const std::vector<int>& ids = element.getNodeIds();
    if (element.getType() != TETRAHEDRON || ids.size() != 4)
        return true;
    std::vector<BrelmPoint3D> p(4);
    for (std::size_t k = 0; k < 4; ++k) {
        const BrelmMeshNode* node = find(ids[k]);
        if (!node)
            return true;
        p[k] = node->getPosition();
    }
    // The signed volume, computed as the scalar triple product of the three edges from p[0],
    // divided by 6.
    const double volume = BrelmVector3D(p[0], p[1]).dot(BrelmVector3D(p[0], p[2]).cross(BrelmVector3D(p[0], p[3]))) / 6.0;
    if (std::fabs(volume) < 1e-12)
        return true;
    // A sliver can pass the volume test and still fail here, e.g. a shortest edge of 1e-7 against
    // a longest of 1 gives a ratio of 1e-7.
    return generator.calculateTetrahedronAspectRatio(p) < 1e-6;
}

// The children of a tetrahedron split at its centre node n, oriented positively and
// carrying the parent's fields; the parent stays in the mesh.
void addCentreSplit(BrelmMesh& mesh, const BrelmMeshElement& parent, int n)
{
    const std::vector<int>& v = parent.getNodeIds();
    // Each child pairs n with one face of the parent: faces (0,1,2), (0,1,3), (0,2,3) and (1,2,3).
    // The order in the table does not matter, because orientPositive fixes each child's
    // orientation afterwards.
    const int children[4][4] = {{n, v[0], v[1], v[2]}, {n, v[0], v[1], v[3]}, {n, v[0], v[2], v[3]}, {n, v[1], v[2], v[3]}};
    for (const auto& c : children) {
        auto* child = new BrelmMeshElement(TETRAHEDRON, {c[0], c[1], c[2], c[3]});
        brelm_internal::copyCarriedFields(parent, *child);
        brelm_internal::orientPositive(mesh, *child);
        mesh.addElement(child);
    }
}

// Adds the centre node and the four children of a tetrahedron; false (mesh unchanged) for
// anything else.
bool splitAtCentre(BrelmMesh& mesh, const BrelmMeshElement& element)
{
    if (element.getType() != TETRAHEDRON || element.getNodeCount() != 4)
        return false;
    // The mean of the corners found, as calculateElementCenter gives it, by id lookup.
    double x = 0.0, y = 0.0, z = 0.0;
    // Corners that cannot be found are left out of the mean. If none are found, the centre is a
    // default-constructed point.
    int found = 0;
    for (int id : element.getNodeIds())
        if (const BrelmMeshNode* node = mesh.getNode(id)) {
            const BrelmPoint3D p = node->getPosition();
            x += p.getX();
            y += p.getY();
            z += p.getZ();
            ++found;
        }
    const BrelmPoint3D centre = found > 0 ? BrelmPoint3D(x / found, y / found, z / found) : BrelmPoint3D();
    // The centre node is added first, so its id exists before any child refers to it.
    const int n = mesh.addNode(new BrelmMeshNode(centre));
    addCentreSplit(mesh, element, n);
    return true;
}

} // namespace

bool BrelmMeshGenerator::isElementDegenerate(const BrelmMeshElement* element, const std::vector<BrelmMeshNode*>& nodes)
{
    if (!element)
        return true;
    // Null nodes are skipped. When ids repeat, the later node in the list wins.
    std::unordered_map<int, const BrelmMeshNode*> byId;
    byId.reserve(nodes.size());
    for (const BrelmMeshNode* node : nodes)
        if (node)
            byId[node->getId()] = node;
    return degenerate(*element, [&byId](int id) -> const BrelmMeshNode* {
        const auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    });
}

bool BrelmMeshGenerator::removeDegenerateElements(BrelmMesh* mesh)
{
    if (!mesh)
        return false;
    // Ids are collected first and removed in a single batch, so the element list is not changed
    // while it is being iterated.
    std::vector<int> doomed;
    for (const BrelmMeshElement* e : mesh->getElements())
        if (e && degenerate(*e, [mesh](int id) { return mesh->getNode(id); }))
            doomed.push_back(e->getId());
    if (doomed.empty())
        return false;
    mesh->removeElements(doomed);
    return true;
}

// The ratio of the shortest to the longest of the six edges, which lies in [0, 1] and is 1 for a
// regular tetrahedron. For example, edges from 1 to 2 give 0.5. All-coincident corners give 0, and
// a wrong point count also returns 0.
double BrelmMeshGenerator::calculateTetrahedronAspectRatio(const std::vector<BrelmPoint3D>& points)
{
    if (points.size() != 4)
        return 0.0;
    double shortest = 1e300, longest = 0.0;
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j) {
            const double d = points[i].distanceTo(points[j]);
            shortest = std::min(shortest, d);
            longest = std::max(longest, d);
        }
    return longest <= 1e-12 ? 0.0 : shortest / longest;
}

bool BrelmMeshGenerator::isTetrahedronDegenerate(const BrelmMeshElement* element,
                                                 const std::vector<BrelmMeshNode*>& nodes)
{
    if (!element)
        return true;
    return degenerateTetrahedron(
        *element,
        [&nodes](int id) -> const BrelmMeshNode* {
            // A linear scan of the list for each node, so each lookup costs O(nodes).
            for (const BrelmMeshNode* node : nodes)
                if (node && node->getId() == id)
                    return node;
            return nullptr;
        },
        *this);
}

bool BrelmMeshGenerator::removeDegenerateTetrahedra(BrelmMesh* mesh)
{
    if (!mesh)
        return false;
    try {
        int count = 0;
        for (const BrelmMeshElement* e : mesh->getElements())
            if (e && e->getType() == TETRAHEDRON &&
                degenerateTetrahedron(*e, [mesh](int id) { return mesh->getNode(id); }, *this))
                ++count;
        // When nothing is found, the method reports progress 0.95 and returns true.
        if (count == 0) {
            reportProgress(0.95, "No degenerate tetrahedra detected");
            return true;
        }
        reportProgress(0.0, "Detected " + std::to_string(count) +
                                " degenerate tetrahedra, but tetrahedral hole filling is not implemented");
        return false;
    } catch (const std::exception& e) {
        reportProgress(0.0, std::string("Degenerate element removal failed: ") + e.what());
        return false;
    }
}

std::vector<int> BrelmMeshGenerator::identifyElementsForSplitting(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    std::vector<int> ids;
    if (!mesh)
        return ids;
    // Elements of any type whose quality is below half of qualityTarget are selected, e.g. a
    // target of 0.6 gives a limit of 0.3. scratch is a reused point buffer.
    const auto metric = static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric);
    const double limit = 0.5 * parameters.qualityTarget;
    std::vector<BrelmPoint3D> scratch;
    for (const BrelmMeshElement* e : mesh->getElements())
        if (e && brelm_internal::elementQuality(*mesh, *e, metric, scratch) < limit)
            ids.push_back(e->getId());
    return ids;
}

void BrelmMeshGenerator::splitPoorQualityElements(BrelmMesh* mesh, const BrelmMeshParameters& parameters)
{
    if (!mesh)
        return;
    // Parents leave in one batch once their children are in.
    std::vector<int> split;
    // The ids are collected before any split, so children appended during the loop are never
    // revisited. Elements that are not tetrahedra are skipped by splitAtCentre and stay in the
    // mesh.
    for (int id : identifyElementsForSplitting(mesh, parameters)) {
        const BrelmMeshElement* e = mesh->getElement(id);
        if (e && splitAtCentre(*mesh, *e))
            split.push_back(id);
    }
    if (!split.empty())
        mesh->removeElements(split);
}

void BrelmMeshGenerator::splitElement(BrelmMesh* mesh, BrelmMeshElement* element)
{
    if (!mesh || !element || element->getType() != TETRAHEDRON || element->getNodeCount() != 4)
        return;
    // The id is read before the split, and the parent is removed by that id only after its four
    // children are in.
    const int id = element->getId();
    if (splitAtCentre(*mesh, *element))
        mesh->removeElements({id});
}

void BrelmMeshGenerator::fillTetrahedralHoles(BrelmMesh* mesh)
{
    if (mesh)
        reportProgress(0.0, "fillTetrahedralHoles is not implemented and must not be treated as a repair step");
}
