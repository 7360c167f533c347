// Boundary layers grown from the faces of a solid: the driver meshes the chosen faces and
// hands the surface mesh to one of four layer kinds. Prisms and apex elements are emitted
// untested; the hexahedral kind drops bad hexahedra and counts them, the hybrid kind
// rejects the whole layer at the first bad element.

#include "BrelmBoundaryLayerGeometry.h"
#include "BrelmMeshGenerator.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using brelm_internal::LayeredNodes;
using brelm_internal::LayerNodeRules;

namespace {

void addVolumeElement(BrelmMesh& volume, BrelmMeshElementType type, std::vector<int> ids)
{
    volume.addElement(new BrelmMeshElement(type, ids));
}

// Level-k then level-(k+1) nodes of the listed surface positions; false when one is missing.
bool layerNodes(const LayeredNodes& set, const std::size_t* positions, std::size_t count, int k, std::vector<int>& ids)
{
    // ids is emptied first, so after a false return it holds only the ids gathered before the
    // missing node and must not be used. Example: count 3 and k 1 give the level-1 ids of the
    // three positions, then their level-2 ids, which are the bottom and top faces of one prism.
    ids.clear();
    for (int level = k; level <= k + 1; ++level)
        for (std::size_t c = 0; c < count; ++c) {
            // A negative id in set.level means that surface position has no node at that level,
            // and the whole element layer is then skipped by the caller.
            const int id = set.level[static_cast<std::size_t>(level)][positions[c]];
            if (id < 0)
                return false;
            ids.push_back(id);
        }
    return true;
}

std::uint64_t layerEdgeKey(std::size_t a, std::size_t b)
{
    // Ordering the pair makes the key independent of edge direction, so both triangles on an edge
    // fall into the same bucket: (5, 2) and (2, 5) both give (2 << 32) | 5.
    if (a > b)
        std::swap(a, b);
    // The smaller index goes in the high 32 bits and the larger in the low 32 bits, so keys stay
    // distinct only while both indices fit in 32 bits.
    return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint64_t>(b);
}

bool triangleHolds(const std::array<std::size_t, 3>& t, std::size_t v)
{
    return t[0] == v || t[1] == v || t[2] == v;
}

} // namespace

// Triangles paired across a shared edge into quadrilaterals that follow the first one's
// winding; `unmatched` counts the triangles left alone.
void brelm_internal::pairTriangles(const std::vector<std::array<std::size_t, 3>>& tris, std::vector<std::array<std::size_t, 4>>& quads,
                   int& unmatched)
{
    // Each edge, keyed without direction, lists every triangle that uses it. An edge listed by
    // exactly two triangles is the only kind across which pairing is tried.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byEdge;
    byEdge.reserve(tris.size() * 3);
    for (std::size_t t = 0; t < tris.size(); ++t)
        for (int e = 0; e < 3; ++e)
            byEdge[layerEdgeKey(tris[t][static_cast<std::size_t>(e)], tris[t][static_cast<std::size_t>((e + 1) % 3)])]
                .push_back(t);
    std::vector<char> used(tris.size(), 0);
    // This is a greedy pass in input order. Each unused triangle takes the first partner found
    // through its edges in the order 0-1, 1-2, 2-0, so the quads produced depend on the order of
    // the triangles.
    for (std::size_t t = 0; t < tris.size(); ++t) {
        if (used[t])
            continue;
        const std::array<std::size_t, 3>& a = tris[t];
        bool paired = false;
        for (int e = 0; e < 3 && !paired; ++e) {
            const std::vector<std::size_t>& list =
                byEdge[layerEdgeKey(a[static_cast<std::size_t>(e)], a[static_cast<std::size_t>((e + 1) % 3)])];
            // Boundary edges (one triangle) and edges shared by three or more triangles are never
            // paired across.
            if (list.size() != 2)
                continue;
            const std::size_t o = list[0] == t ? list[1] : list[0];
            // A triangle with a repeated vertex can be listed twice on one edge, which makes it
            // its own partner. A partner already used by an earlier pair is skipped as well.
            if (o >= tris.size() || used[o] || o == t)
                continue;
            const std::array<std::size_t, 3>& b = tris[o];
            std::vector<std::size_t> shared;
            bool haveOwn = false, haveOther = false;
            std::size_t own = 0, other = 0;
            // own is the vertex of a that b lacks, and shared holds the two vertices both
            // triangles have. Any other count of shared vertices means b is not an edge neighbour.
            for (std::size_t v : a) {
                if (triangleHolds(b, v))
                    shared.push_back(v);
                else {
                    own = v;
                    haveOwn = true;
                }
            }
            if (shared.size() != 2 || !haveOwn)
                continue;
            for (std::size_t v : b)
                if (v != shared[0] && v != shared[1]) {
                    other = v;
                    haveOther = true;
                }
            if (!haveOther)
                continue;
            // This finds the shared edge as a runs it (x then y) and checks which way b runs it.
            // Example: a = (0,1,2) and b = (2,1,3) give shared {1,2}, own 0 and other 3. Because b
            // runs 2→1, the quad is (0,1,3,2), which keeps a's edges 0→1 and 2→0. If b ran 1→2
            // instead, the quad would be (0,2,3,1), whose sides 2→3 and 3→1 are b's.
            for (int i = 0; i < 3; ++i) {
                const std::size_t x = a[static_cast<std::size_t>(i)], y = a[static_cast<std::size_t>((i + 1) % 3)];
                if (!triangleHolds(b, x) || !triangleHolds(b, y))
                    continue;
                auto follows = [&b](std::size_t first, std::size_t second) {
                    for (int j = 0; j < 3; ++j)
                        if (b[static_cast<std::size_t>(j)] == first && b[static_cast<std::size_t>((j + 1) % 3)] == second)
                            return true;
                    return false;
                };
                if (follows(y, x))
                    quads.push_back({own, x, other, y});
                else if (follows(x, y))
                    quads.push_back({own, y, other, x});
                else
                    break;
                // Both triangles are marked only after a quad is written, so a rejected candidate
                // stays free for later triangles.
                used[t] = used[o] = 1;
                paired = true;
                break;
            }
        }
        // A triangle taken earlier as another's partner is skipped, not counted here. Only
        // triangles that found no partner on their own turn add to unmatched.
        if (!paired)
            ++unmatched;
    }
}

bool BrelmMeshGenerator::generatePrismBoundaryLayer(BrelmMesh* surface, BrelmMesh* volume,
                                                    const BrelmMeshParameters& parameters)
{
    if (!surface || !volume)
        return false;
    // A layer count of zero or less is treated as one layer. The offsets are computed for that
    // many layers.
    const int layers = std::max(1, parameters.boundaryLayerCount);
    const std::vector<double> offsets = brelm_internal::computeLayerOffsets(parameters, layers);
    std::unordered_map<int, BrelmVector3D> normals;
    calculateSurfaceNormals(surface, normals);
    if (surface->getNodeCount() == 0 || surface->getElementCount() == 0)
        return false;
    LayeredNodes set;
    // set receives, for each surface position, one node id per level, plus positions and
    // directions. layerNodes reads levels k and k+1 from it.
    brelm_internal::buildLayeredNodes(*surface, *volume, normals, offsets, LayerNodeRules{true, true, true}, true, set);

    std::vector<std::size_t> at;
    std::vector<int> ids;
    for (const BrelmMeshElement* e : surface->getElements()) {
        // Elements with two or fewer nodes, or with a node that set cannot place, are skipped. at
        // gets the set positions of the element's nodes in element order.
        if (!e || e->getNodeCount() <= 2 || !set.positionsOf(e->getNodeIds(), e->getNodeIds().size(), at))
            continue;
        // Element type and position count must agree. For any other element the layer loop's
        // condition is false from the start, so it yields no prism.
        const bool triangle = e->getType() == TRIANGLE && at.size() == 3;
        const bool quadrilateral = e->getType() == QUADRILATERAL && at.size() == 4;
        for (int k = 0; k < layers && (triangle || quadrilateral); ++k) {
            // Each layer k gives one prism from level k to level k+1 on corners 0, 1 and 2.
            const std::size_t first[3] = {at[0], at[1], at[2]};
            if (layerNodes(set, first, 3, k, ids))
                addVolumeElement(*volume, PRISM, ids);
            if (quadrilateral) {
                // A quadrilateral is split along its 0-2 diagonal, so each layer also gets the
                // prism on corners 0, 2 and 3: two prisms per quadrilateral per layer.
                const std::size_t second[3] = {at[0], at[2], at[3]};
                if (layerNodes(set, second, 3, k, ids))
                    addVolumeElement(*volume, PRISM, ids);
            }
        }
    }
    // No edges are built here; topology is only marked stale. The driver builds edges and
    // connectivity once this returns true.
    volume->invalidateTopology();
    reportProgress(0.8, "Prism boundary layer generation completed");
    // Success means at least one element exists, however many prisms were skipped for missing
    // nodes.
    return volume->getElementCount() > 0;
}

bool BrelmMeshGenerator::generatePyramidBoundaryLayer(BrelmMesh* surface, BrelmMesh* volume,
                                                      const BrelmMeshParameters& parameters)
{
    if (!surface || !volume)
        return false;
    const int layers = std::max(1, parameters.boundaryLayerCount);
    const std::vector<double> offsets = brelm_internal::computeLayerOffsets(parameters, layers);
    // The apex height is the last entry of offsets. When that is zero, negative or NaN, the
    // first-layer thickness is used instead.
    double height = offsets.back();
    if (!(height > 0.0))
        height = brelm_internal::resolveFirstLayerThickness(parameters);
    std::unordered_map<int, BrelmVector3D> normals;
    calculateSurfaceNormals(surface, normals);
    if (surface->getNodeCount() == 0 || surface->getElementCount() == 0)
        return false;
    LayeredNodes set;
    // Of set, only level 0 ids, positions and directions are read below.
    brelm_internal::buildLayeredNodes(*surface, *volume, normals, offsets, LayerNodeRules{}, false, set);

    std::vector<std::size_t> at;
    int added = 0;
    for (const BrelmMeshElement* e : surface->getElements()) {
        if (!e || (e->getNodeCount() != 3 && e->getNodeCount() != 4) ||
            !set.positionsOf(e->getNodeIds(), e->getNodeIds().size(), at))
            continue;
        // The apex stands above the centroid of the element's positions, along the normalised sum
        // of their directions.
        double x = 0.0, y = 0.0, z = 0.0;
        BrelmVector3D s;
        for (std::size_t i : at) {
            x += set.position[i].getX();
            y += set.position[i].getY();
            z += set.position[i].getZ();
            s = s + set.direction[i];
        }
        const double n = static_cast<double>(at.size());
        // When the directions cancel out, the face normal from corners 0, 1 and 2 is used. When
        // that is also near zero, the direction is zero and the apex sits on the centroid.
        if (s.magnitude() < 1e-9) {
            s = BrelmVector3D(set.position[at[0]], set.position[at[1]])
                    .cross(BrelmVector3D(set.position[at[0]], set.position[at[2]]));
            if (s.magnitude() < 1e-9)
                s = BrelmVector3D();
        }
        const double length = s.magnitude();
        // The 1e-12 guard keeps normalisation from dividing by zero.
        s = length < 1e-12 ? BrelmVector3D() : s / length;
        // Each surface element gets its own interior apex node, so neighbouring elements never
        // share an apex.
        auto* apex = new BrelmMeshNode(BrelmPoint3D(x / n, y / n, z / n) + s * height);
        apex->setOnBoundary(false);
        apex->setBoundaryId(-1);
        const int apexId = volume->addNode(apex);
        std::vector<int> ids;
        for (std::size_t i : at)
            ids.push_back(set.level[0][i]);
        ids.push_back(apexId);
        // Three base nodes plus the apex give a tetrahedron and four give a pyramid. Elements go
        // in without any quality check.
        addVolumeElement(*volume, at.size() == 3 ? TETRAHEDRON : PYRAMID, ids);
        ++added;
    }
    if (added == 0)
        return false;
    volume->buildEdges();
    volume->buildConnectivity();
    return true;
}

bool BrelmMeshGenerator::generateHexahedralBoundaryLayer(BrelmMesh* surface, BrelmMesh* volume,
                                                         const BrelmMeshParameters& parameters)
{
    if (!surface || !volume || surface->getElementCount() == 0)
        return false;
    const int layers = std::max(1, parameters.boundaryLayerCount);
    const std::vector<double> offsets = brelm_internal::computeLayerOffsets(parameters, layers);
    const double h1 = brelm_internal::resolveFirstLayerThickness(parameters);
    std::unordered_map<int, BrelmVector3D> normals;
    calculateSurfaceNormals(surface, normals);
    if (surface->getNodeCount() == 0)
        return false;
    LayeredNodes set;
    brelm_internal::buildLayeredNodes(*surface, *volume, normals, offsets, LayerNodeRules{}, true, set);

    std::vector<std::array<std::size_t, 4>> quads;
    std::vector<std::array<std::size_t, 3>> tris;
    std::vector<std::size_t> at;
    for (const BrelmMeshElement* e : surface->getElements()) {
        if (!e)
            continue;
        // Only the first four (quad) or three (triangle) node ids are looked up, so any further
        // nodes of an element are ignored.
        if (e->getType() == QUADRILATERAL && e->getNodeCount() > 3 && set.positionsOf(e->getNodeIds(), 4, at))
            quads.push_back({at[0], at[1], at[2], at[3]});
        else if (e->getType() == TRIANGLE && e->getNodeCount() > 2 && set.positionsOf(e->getNodeIds(), 3, at))
            tris.push_back({at[0], at[1], at[2]});
    }
    int unmatched = 0;
    // Paired triangles become extra entries at the end of quads. Unpaired triangles get no layer
    // elements here and are only counted.
    brelm_internal::pairTriangles(tris, quads, unmatched);

    int degenerate = 0, added = 0;
    std::vector<int> ids;
    for (const std::array<std::size_t, 4>& q : quads)
        for (int k = 0; k < layers; ++k) {
            // ids holds eight nodes: the quad's four at level k, then the same four at level k+1.
            if (!layerNodes(set, q.data(), 4, k, ids))
                continue;
            // Only a verdict equal to kExtrusionSound adds a hexahedron; any other verdict only
            // adds to degenerate. One bad layer in a column therefore leaves a gap without failing
            // the call.
            if (brelm_internal::fixAndMeasureExtrusion(*volume, ids, h1) == brelm_internal::kExtrusionSound) {
                addVolumeElement(*volume, HEXAHEDRON, ids);
                ++added;
            } else {
                ++degenerate;
            }
        }
    if (added == 0)
        return false;
    // Dropped hexahedra and unmatched triangles are reported through progress at 0.2, not as a
    // failure.
    if (degenerate > 0 || unmatched > 0)
        reportProgress(0.2, "Hexahedral boundary layer: filtered " + std::to_string(degenerate) +
                                " degenerate hexes, " + std::to_string(unmatched) + " unmatched triangles");
    volume->buildEdges();
    volume->buildConnectivity();
    return true;
}

double brelm_internal::computeSurfaceElementArea(const BrelmMeshElement* element, const BrelmMesh* mesh)
{
    // Fewer than three nodes, or any node id the mesh does not find, gives an area of zero.
    if (!element || !mesh || element->getNodeCount() < 3)
        return 0.0;
    std::vector<BrelmPoint3D> p;
    for (int id : element->getNodeIds()) {
        const BrelmMeshNode* node = mesh->getNode(id);
        if (!node)
            return 0.0;
        p.push_back(node->getPosition());
    }
    double area = 0.0;
    // The area is a fan from the first node: each triangle (p0, pi, pi+1) adds half its
    // cross-product magnitude. The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) gives 0.5 + 0.5
    // = 1. This is exact for convex planar polygons.
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
        area += 0.5 * BrelmVector3D(p[0], p[i]).cross(BrelmVector3D(p[0], p[i + 1])).magnitude();
    return area;
}

bool BrelmMeshGenerator::generateHybridBoundaryLayer(BrelmMesh* surface, BrelmMesh* volume,
                                                     const BrelmMeshParameters& parameters)
{
    if (!surface || !volume || surface->getElementCount() == 0)
        return false;
    const int layers = std::max(1, parameters.boundaryLayerCount);
    const std::vector<double> offsets = brelm_internal::computeLayerOffsets(parameters, layers);
    std::unordered_map<int, BrelmVector3D> normals;
    calculateSurfaceNormals(surface, normals);
    if (surface->getNodeCount() == 0)
        return false;
    LayeredNodes set;
    brelm_internal::buildLayeredNodes(*surface, *volume, normals, offsets, LayerNodeRules{false, true, false}, true,
                                      set);
    const double h1 = brelm_internal::resolveFirstLayerThickness(parameters);
    const BrelmBoundingBox box = surface->getBoundingBox();
    const double diagonal = box.getMinPoint().distanceTo(box.getMaxPoint());
    // A triangle below 1e-4 of the squared bounding-box diagonal rejects the whole layer. A
    // diagonal of 10 gives a limit of 0.01; the 1e-12 floor covers tiny or flat boxes.
    const double areaTolerance = std::max(1e-12, 1e-4 * diagonal * diagonal);

    // Every rejection clears all elements, edges and nodes of volume, reports at progress 0 and
    // returns false, so a rejected hybrid layer leaves nothing partial behind.
    auto reject = [this, volume](const char* message) {
        volume->clearElements();
        volume->clearEdges();
        volume->clearNodes();
        volume->invalidateTopology();
        reportProgress(0.0, message);
        return false;
    };
    int added = 0;
    std::vector<std::size_t> at;
    std::vector<int> ids;
    for (const BrelmMeshElement* e : surface->getElements()) {
        if (!e || e->getNodeIds().empty() || !set.positionsOf(e->getNodeIds(), e->getNodeIds().size(), at))
            continue;
        // A quadrilateral uses its first four positions. A layer with a missing node is skipped
        // silently, but a degenerate or collapsed verdict ends the whole run; every other verdict
        // adds the hexahedron.
        if (e->getType() == QUADRILATERAL && at.size() > 3) {
            for (int k = 0; k < layers; ++k) {
                if (!layerNodes(set, at.data(), 4, k, ids))
                    continue;
                const int verdict = brelm_internal::fixAndMeasureExtrusion(*volume, ids, h1);
                if (verdict == brelm_internal::kExtrusionDegenerate)
                    return reject("Hybrid boundary layer rejected degenerate hexahedral extrusion");
                if (verdict == brelm_internal::kExtrusionCollapsed)
                    return reject("Hybrid boundary layer rejected collapsed hexahedral extrusion");
                addVolumeElement(*volume, HEXAHEDRON, ids);
                ++added;
            }
        } else if (e->getType() == TRIANGLE && at.size() > 2) {
            const double area = brelm_internal::computeSurfaceElementArea(e, surface);
            // A zero area, which is also what a missing node gives, passes. Only a positive area
            // under the tolerance rejects the layer.
            if (area > 0.0 && area < areaTolerance)
                return reject("Hybrid boundary layer rejected tiny triangle surface element");
            for (int k = 0; k < layers; ++k) {
                if (!layerNodes(set, at.data(), 3, k, ids))
                    continue;
                const int verdict = brelm_internal::fixAndMeasureExtrusion(*volume, ids, h1);
                if (verdict == brelm_internal::kExtrusionDegenerate)
                    return reject("Hybrid boundary layer rejected degenerate prism extrusion");
                if (verdict == brelm_internal::kExtrusionCollapsed)
                    return reject("Hybrid boundary layer rejected collapsed prism extrusion");
                addVolumeElement(*volume, PRISM, ids);
                ++added;
            }
        }
    }
    if (added == 0)
        return false;
    volume->buildEdges();
    volume->buildConnectivity();
    return true;
}

BrelmMeshGenerationResult BrelmMeshGenerator::generateBoundaryLayerMesh(BrelmMeshGeomSolidInterface* solid,
                                                                        const BrelmMeshParameters& parameters)
{
    BrelmMeshGenerationResult result;
    // Status stays 1 (failure) on every path until a layer has been built.
    result.status = 1;
    if (!solid || parameters.boundaryLayerType == 0) {
        result.message = "Invalid solid input or boundary layer disabled";
        return result;
    }
    if (parameters.boundaryLayerCount <= 0) {
        result.message = "Boundary layer count must be positive";
        return result;
    }
    startTimer();
    std::unique_ptr<BrelmMesh> surface;
    std::unique_ptr<BrelmMesh> volume;
    try {
        // The filter holds face indices; an empty filter takes every face.
        const std::unordered_set<int> wanted(parameters.boundaryLayerFaces.begin(), parameters.boundaryLayerFaces.end());
        std::vector<BrelmMeshGeomFaceInterface*> faces;
        // At least one shell is visited even when the count is zero. Indices run across all shells
        // in order and also advance past null faces. Example: with shells of 4 and 3 faces, index
        // 5 is the second face of the second shell.
        const int shells = std::max(1, solid->getShellCount());
        int index = 0;
        for (int s = 0; s < shells; ++s) {
            const BrelmMeshGeomSolidInterface* shell = solid->getShell(s);
            if (!shell)
                continue;
            for (BrelmMeshGeomFaceInterface* face : shell->getAllFaces()) {
                if (face && (wanted.empty() || wanted.count(index) != 0))
                    faces.push_back(face);
                ++index;
            }
        }
        if (faces.empty()) {
            result.message = parameters.boundaryLayerFaces.empty()
                                 ? "Solid contains no faces for boundary layer generation"
                                 : "No faces matched boundaryLayerFaces filter";
            result.elapsedSeconds = stopTimer();
            return result;
        }
        BrelmMeshParameters surfaceParameters = parameters;
        // Hexahedral and hybrid layers mesh the surface with meshType 1. Prism and apex layers
        // keep the caller's meshType.
        if (parameters.boundaryLayerType == 3 || parameters.boundaryLayerType == 4)
            surfaceParameters.meshType = 1;
        BrelmMeshGenerationResult surfaceResult = generateSurfaceMesh(faces, surfaceParameters);
        // From here surface owns the surface mesh, so it is freed on every return and when an
        // exception is thrown.
        surface.reset(surfaceResult.mesh);
        // The surface stage's warnings and errors are carried over even when that stage fails.
        result.warnings = surfaceResult.warnings;
        result.errors = surfaceResult.errors;
        if (surfaceResult.status != 0 || !surface) {
            result.message = surfaceResult.message.empty() ? "Surface meshing failed while preparing boundary layer"
                                                           : surfaceResult.message;
            result.elapsedSeconds = stopTimer();
            return result;
        }
        if (surface->getNodeCount() == 0 || surface->getElementCount() == 0) {
            result.message = "Surface mesh is empty; cannot generate boundary layer";
            result.elapsedSeconds = stopTimer();
            return result;
        }
        volume = std::make_unique<BrelmMesh>();
        bool built = false;
        // Types other than 1 to 4 set their own message. A failing kind leaves the message empty,
        // and it gets the generic text below.
        switch (parameters.boundaryLayerType) {
        case 1:
            built = generatePrismBoundaryLayer(surface.get(), volume.get(), parameters);
            break;
        case 2:
            built = generatePyramidBoundaryLayer(surface.get(), volume.get(), parameters);
            break;
        case 3:
            built = generateHexahedralBoundaryLayer(surface.get(), volume.get(), parameters);
            break;
        case 4:
            built = generateHybridBoundaryLayer(surface.get(), volume.get(), parameters);
            break;
        default:
            result.message = "Unsupported boundary layer type";
            break;
        }
        if (built) {
            // The prism kind only marks topology stale, so for it this is where edges and
            // connectivity are first built.
            volume->buildEdges();
            volume->buildConnectivity();
            result.status = 0;
            result.message = "Boundary layer generated: " + std::to_string(volume->getNodeCount()) + " nodes, " +
                             std::to_string(volume->getElementCount()) + " elements";
            // Quality figures are always aspect-ratio statistics, whatever
            // parameters.qualityMetric says.
            const BrelmMesh::MeshStatistics stats = volume->getStatistics(ASPECT_RATIO);
            result.averageQuality = stats.averageQuality;
            result.minimumQuality = stats.minQuality;
            // The result takes ownership of volume. On any other return volume is destroyed with
            // this function.
            result.mesh = volume.release();
            result.elapsedSeconds = stopTimer();
            return result;
        }
        if (result.message.empty())
            result.message = "Boundary layer generation failed";
        result.elapsedSeconds = stopTimer();
        return result;
    } catch (const std::exception& e) {
        result.status = 1;
        result.message = std::string("Boundary layer generation exception: ") + e.what();
        result.elapsedSeconds = stopTimer();
        return result;
    }
}
