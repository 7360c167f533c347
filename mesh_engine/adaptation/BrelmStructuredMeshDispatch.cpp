// The structured generator's one-call entry and its post-processing: boundary layers (none are
// built), Laplacian smoothing that holds the grid's boundary, and fixed statistics.

#include "BrelmStructuredMeshGenerator.h"

#include "BrelmMesh.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

using Face = std::vector<int>;

// The faces of a volume element, or the sides of a surface element, as node positions.
const std::vector<Face>& sidesOf(BrelmMeshElementType type, size_t nodeCount)
{
    // Unknown types, and node counts that don't fit the type, get `none`, so such elements add no
    // faces and their nodes are never held. Every list is a function static, so the returned
    // reference stays valid after the call.
    static const std::vector<Face> none;
    static const std::vector<Face> triangle = {{0, 1}, {1, 2}, {2, 0}};
    static const std::vector<Face> quad = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    static const std::vector<Face> tet = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    // Hexahedron faces are the bottom ring 0–3 and the top ring 4–7. The four side faces each join
    // a bottom edge to the edge above it.
    static const std::vector<Face> hex = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                          {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    static const std::vector<Face> prism = {{0, 1, 2}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
    static const std::vector<Face> pyramid = {{0, 1, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    switch (type) {
    case TRIANGLE: return nodeCount == 3 ? triangle : none;
    case QUADRILATERAL: return nodeCount == 4 ? quad : none;
    case TETRAHEDRON: return nodeCount == 4 ? tet : none;
    case HEXAHEDRON: return nodeCount == 8 ? hex : none;
    case PRISM: return nodeCount == 6 ? prism : none;
    case PYRAMID: return nodeCount == 5 ? pyramid : none;
    }
    return none;
}

// Nodes of a face (or side) that only one element uses: smoothing holds them, so the grid
// keeps its outline.
std::unordered_set<int> boundaryNodeIds(const BrelmMesh& mesh)
{
    // The key is the face's node ids in sorted order, so one face met from two elements with
    // opposite windings lands on one entry. The value counts the elements that list it.
    std::map<std::vector<int>, int> uses;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        for (const Face& face : sidesOf(e->getType(), ids.size())) {
            std::vector<int> key;
            for (int position : face)
                key.push_back(ids[static_cast<size_t>(position)]);
            std::sort(key.begin(), key.end());
            ++uses[key];
        }
    }
    std::unordered_set<int> held;
    // With two hexahedra sharing one face, that face counts 2 and the other ten count 1, so all
    // twelve nodes are held. A grid one cell thick therefore holds every node.
    for (const auto& [face, count] : uses)
        if (count == 1)
            held.insert(face.begin(), face.end());
    return held;
}

} // namespace

void BrelmStructuredMeshGenerator::report(double progress, const std::string& message) const
{
    // With no callback set, progress goes unreported and generation goes on.
    if (m_progressCallback)
        m_progressCallback(progress, message);
}

BrelmStructuredMeshResult BrelmStructuredMeshGenerator::generateStructuredMesh(const BrelmBoundingBox& box,
                                                                               const BrelmStructuredMeshParameters& params)
{
    BrelmStructuredMeshResult result;
    try {
        const auto start = std::chrono::steady_clock::now();
        report(0.0, "Initializing structured mesh generation");
        const BrelmPoint3D c = box.getCenter();
        const double ex = box.getWidth(), ey = box.getHeight(), ez = box.getDepth();
        // Missing resolution or spacing values read as 0: the builders then refuse or build nothing.
        auto count = [&](size_t i) { return params.resolution.size() > i ? params.resolution[i] : 0; };
        const double firstSpacing = params.spacing.empty() ? 0.0 : params.spacing[0];
        switch (params.meshType) {
        case 1:
            // The cylinder fills the box's footprint. A 4 by 6 by 10 box gives outer radius 2 and
            // height 10, solid because the inner radius is 0. The resolution entries are read as
            // radial, angular and axial counts.
            result = generateCylindricalGrid(c, BrelmVector3D(0, 0, 1), 0.0, 0.5 * std::min(ex, ey), ez, count(0),
                                             count(1), count(2), params);
            break;
        case 2:
            // The sphere's radius is half the smallest of the three extents, so it fits inside the
            // box.
            result = generateSphericalGrid(c, 0.0, 0.5 * std::min({ex, ey, ez}), count(0), count(1), count(2), params);
            break;
        case 3: result = generateHexagonalGrid(box, firstSpacing, params); break;
        case 6:
            // The cell size grows 10% per unit of distance from the box centre. With a first
            // spacing of 1, a point 5 away gets 1.5.
            result = generateAdaptiveCartesianGrid(
                box, [firstSpacing, c](const BrelmPoint3D& p) { return firstSpacing * (1.0 + 0.1 * p.distanceTo(c)); },
                params);
            break;
        // Any other meshType, 0 included, builds the Cartesian grid from the full resolution
        // vector.
        default: result = generateCartesianGrid(box, params.resolution, params); break;
        }
        // Post-processing runs only on a built mesh. A builder's failure passes through with its
        // own message.
        if (result.success && result.mesh) {
            report(0.7, "Applying post-processing");
            if (params.generateBoundaryLayers)
                addBoundaryLayers(result.mesh, {}, params.boundaryLayerCount, params.firstLayerThickness, 1.2, params);
            if (params.enableSmoothing)
                smoothMesh(result.mesh, params.smoothingIterations, 0.8);
            // Quality optimisation adds three gentler passes (factor 0.6) after the user's
            // smoothing. Like the user's passes, they hold the boundary nodes.
            if (params.optimizeQuality)
                smoothMesh(result.mesh, 3, 0.6);
            // Statistics come last, so the counts describe the mesh after every post-processing
            // step.
            calculateMeshStatistics(result.mesh, result);
        }
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        // The division is done on integers before the conversion, so the time is in whole
        // milliseconds: 2,999,999 ns gives 2.0.
        result.generationTimeMs = static_cast<double>(ns / 1000000);
        report(1.0, "Structured mesh generation completed");
    } catch (const std::exception& e) {
        // Only std::exception is caught. The message carries its what() text after a fixed prefix.
        result.success = false;
        result.message = std::string("Exception in structured mesh generation: ") + e.what();
    }
    return result;
}

BrelmStructuredMeshResult BrelmStructuredMeshGenerator::addBoundaryLayers(BrelmMesh* mesh, const std::vector<std::int32_t>&,
                                                                          std::int32_t, double, double,
                                                                          const BrelmStructuredMeshParameters&)
{
    BrelmStructuredMeshResult result;
    result.success = true;
    result.mesh = mesh;
    result.message = "Boundary layer generation not yet fully implemented (stub)";
    if (mesh) {
        result.nodeCount = mesh->getNodeCount();
        result.elementCount = mesh->getElementCount();
    }
    return result;
}

bool BrelmStructuredMeshGenerator::smoothMesh(BrelmMesh* mesh, std::int32_t iterations, double factor)
{
    // Zero or negative iteration counts do nothing and report false, as a null mesh does.
    if (!mesh || iterations < 1)
        return false;
    try {
        // The result of laplacianSmoothing passes through, including false for a mesh with no
        // nodes or elements. A std::exception becomes false, and passes already written back stay
        // applied.
        return laplacianSmoothing(mesh, iterations, factor);
    } catch (const std::exception&) {
        return false;
    }
}

bool BrelmStructuredMeshGenerator::optimizeMeshQuality(BrelmMesh* mesh, const BrelmStructuredMeshParameters&)
{
    if (!mesh)
        return false;
    // The parameters are not read; this runs the same three 0.6 passes that the dispatcher's
    // optimizeQuality flag runs.
    return smoothMesh(mesh, 3, 0.6);
}

bool BrelmStructuredMeshGenerator::laplacianSmoothing(BrelmMesh* mesh, std::int32_t iterations, double factor)
{
    // The mesh must be non-null; smoothMesh checks this before calling.
    const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
    const std::vector<BrelmMeshElement*>& elements = mesh->getElements();
    if (nodes.empty() || elements.empty())
        return false;
    // Every other node of an element is a neighbour, once per element shared.
    std::unordered_map<int, std::vector<int>> neighbours;
    for (const BrelmMeshElement* e : elements) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        for (size_t a = 0; a < ids.size(); ++a)
            for (size_t b = 0; b < ids.size(); ++b)
                if (a != b)
                    neighbours[ids[a]].push_back(ids[b]);
    }
    const std::unordered_set<int> held = boundaryNodeIds(*mesh);
    // The first node of the list with each id.
    std::unordered_map<int, const BrelmMeshNode*> byId;
    for (const BrelmMeshNode* n : nodes)
        if (n)
            byId.emplace(n->getId(), n);
    // Each pass computes every new position from the previous pass's positions and writes them
    // only afterwards, so the order of the nodes does not change the result.
    std::vector<BrelmPoint3D> moved(nodes.size());
    for (std::int32_t pass = 0; pass < iterations; ++pass) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            const BrelmMeshNode* node = nodes[i];
            if (!node)
                continue;
            const BrelmPoint3D p = node->getPosition();
            // The copy is made first, so held nodes, nodes in no element and nodes with no
            // resolvable neighbour are written back unchanged.
            moved[i] = p;
            if (held.count(node->getId()))
                continue;
            const auto it = neighbours.find(node->getId());
            if (it == neighbours.end())
                continue;
            BrelmPoint3D sum;
            int found = 0;
            for (int id : it->second) {
                const auto n = byId.find(id);
                // Neighbour ids with no node are skipped and left out of the average's count.
                if (n != byId.end()) {
                    sum = sum + n->second->getPosition();
                    ++found;
                }
            }
            if (found > 0)
                moved[i] = p + (sum * (1.0 / found) - p) * factor;
        }
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i])
                nodes[i]->setPosition(moved[i]);
    }
    return true;
}

void BrelmStructuredMeshGenerator::calculateMeshStatistics(const BrelmMesh* mesh, BrelmStructuredMeshResult& result)
{
    if (!mesh)
        return;
    result.nodeCount = mesh->getNodeCount();
    result.elementCount = mesh->getElementCount();
    // With no elements, only the counts are set, and the quality and aspect fields keep whatever
    // values they had.
    if (mesh->getElementCount() == 0)
        return;
    const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
    // Starting minQuality at 1 and maxQuality at 0 lets the first element set both, as long as its
    // quality lies in [0,1].
    double qualitySum = 0.0, ratioSum = 0.0, minQuality = 1.0, maxQuality = 0.0, maxRatio = 0.0;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        const double q = calculateCellQuality(e, nodes);
        const double a = calculateAspectRatio(e, nodes);
        qualitySum += q;
        ratioSum += a;
        minQuality = std::min(minQuality, q);
        maxQuality = std::max(maxQuality, q);
        maxRatio = std::max(maxRatio, a);
    }
    // n is a double, so both averages use floating division.
    const double n = mesh->getElementCount();
    result.averageQuality = qualitySum / n;
    result.minQuality = minQuality;
    result.maxQuality = maxQuality;
    result.averageAspectRatio = ratioSum / n;
    result.maxAspectRatio = maxRatio;
}
