// Recovering the solid's boundary in the volume mesh: nodes near the surface are marked,
// the tetrahedron edges and faces between marked nodes become constraints, and the node
// set is remeshed by the constrained Delaunay mesher so that they hold.

#include "BrelmOctreeTetrahedralizor.h"

#include "BrelmDelaunay3D.h"
#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmTetrahedronLocator.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Local corner pairs for the six edges of a tetrahedron, and local corner triples for its four
// faces.
constexpr int kTetEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
constexpr int kTetFaces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};

// Packs a into the high 32 bits and b into the low 32 bits. Callers pass the smaller id first, so
// an edge has one key whichever way it was met.
uint64_t constraintEdgeKey(int a, int b)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// Mixes the three ids with multiplies and shifted xors. Faces are sorted before they are hashed,
// so one face gets one key in any corner order.
struct FaceHash {
    size_t operator()(const std::array<int, 3>& f) const
    {
        uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(f[0])) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(static_cast<uint32_t>(f[1])) * 0xC2B2AE3D27D4EB4Full + (h >> 7);
        h ^= static_cast<uint64_t>(static_cast<uint32_t>(f[2])) * 0x165667B19E3779F9ull + (h >> 11);
        return static_cast<size_t>(h);
    }
};

// Rebuilds the edges and marks those between two boundary nodes.
void refreshBoundaryEdges(BrelmMesh& mesh)
{
    mesh.buildEdges();
    mesh.updateEdgeTopology();
    for (BrelmMeshEdge* edge : mesh.getEdges()) {
        if (!edge)
            continue;
        const BrelmMeshNode* a = mesh.getNode(edge->getNode1Id());
        const BrelmMeshNode* b = mesh.getNode(edge->getNode2Id());
        // Both endpoints must be marked, so an edge from a boundary node into the interior stays
        // unmarked. Id 0 matches the id extractBoundaryConstraints gives to nodes.
        if (a && b && a->isOnBoundary() && b->isOnBoundary()) {
            edge->setOnBoundary(true);
            edge->setBoundaryId(0);
        }
    }
}

} // namespace

// Works in two passes: first it marks nodes near the surface, then it collects the edges and faces
// of tetrahedra whose corners are all marked. Results are appended to faces and edges, which are
// never cleared.
void BrelmOctreeTetrahedralizor::extractBoundaryConstraints(BrelmMeshGeomSolidInterface* solid, BrelmMesh* mesh,
                                                            std::vector<std::vector<int>>& faces,
                                                            std::vector<std::pair<int, int>>& edges, double tolerance)
{
    if (!solid || !mesh || mesh->getNodeCount() == 0)
        return;
    const double effective = tolerance > 0.0 ? tolerance : 0.0001;
    for (BrelmMeshNode* node : mesh->getNodes()) {
        if (!node)
            continue;
        const BrelmPoint3D p = node->getPosition();
        // A negative distance means the solid cannot answer, so the node is left as it was; marks
        // are only ever added here.
        const double d = solid->distanceToSurface(p, -1.0);
        if (d < 0.0)
            continue;
        const double featureSize = solid->localFeatureSize(p, effective);
        // The threshold is max(10% of the local feature size, tolerance). For a feature size of 2
        // and tolerance 1e-4 it is 0.2, so a node 0.15 from the surface is marked.
        if (d <= std::max(0.1 * featureSize, effective)) {
            node->setOnBoundary(true);
            node->setBoundaryId(0);
        }
    }

    auto onBoundary = [mesh](int id) {
        const BrelmMeshNode* node = mesh->getNode(id);
        return node && node->isOnBoundary();
    };
    std::unordered_set<uint64_t> seenEdges;
    std::unordered_set<std::array<int, 3>, FaceHash> seenFaces;
    std::vector<std::vector<int>> found;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        // Only elements of type TETRAHEDRON with exactly four node ids are read; every other
        // element is skipped.
        if (!element || element->getType() != TETRAHEDRON || element->getNodeIds().size() != 4)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        bool marked[4];
        for (size_t i = 0; i < 4; ++i)
            marked[i] = onBoundary(ids[i]);
        for (const auto& e : kTetEdges) {
            if (!marked[e[0]] || !marked[e[1]])
                continue;
            const int a = std::min(ids[static_cast<size_t>(e[0])], ids[static_cast<size_t>(e[1])]);
            const int b = std::max(ids[static_cast<size_t>(e[0])], ids[static_cast<size_t>(e[1])]);
            // Edges are stored smallest id first, and an edge shared by several tetrahedra is
            // added once.
            if (seenEdges.insert(constraintEdgeKey(a, b)).second)
                edges.emplace_back(a, b);
        }
        for (const auto& f : kTetFaces) {
            if (!marked[f[0]] || !marked[f[1]] || !marked[f[2]])
                continue;
            std::array<int, 3> face = {ids[static_cast<size_t>(f[0])], ids[static_cast<size_t>(f[1])],
                                       ids[static_cast<size_t>(f[2])]};
            std::sort(face.begin(), face.end());
            // Duplicates are removed only among the faces found in this call; entries already
            // present in faces are not compared.
            if (seenFaces.insert(face).second)
                found.push_back({face[0], face[1], face[2]});
        }
    }
    faces.insert(faces.end(), found.begin(), found.end());
}

// Remeshes the node set with the constrained Delaunay mesher and copies the result back into mesh.
// Only elements whose centroid lies in the old tetrahedra are kept. Every early exit that skips
// remeshing still refreshes the boundary edges.
void BrelmOctreeTetrahedralizor::updateMeshWithConstraints(BrelmMesh* mesh, const std::vector<BrelmPoint3D>& points,
                                                           const std::vector<std::array<int, 4>>& tetrahedra,
                                                           const std::vector<std::vector<int>>& faces,
                                                           const std::vector<std::pair<int, int>>& edges,
                                                           double tolerance, std::vector<std::string>* warnings)
{
    if (!mesh)
        return;
    if (faces.empty() && edges.empty()) {
        refreshBoundaryEdges(*mesh);
        return;
    }
    // With no points given, the positions come from the mesh itself.
    const std::vector<BrelmPoint3D> meshPoints = points.empty() ? getMeshPoints(mesh) : points;
    if (meshPoints.empty()) {
        refreshBoundaryEdges(*mesh);
        return;
    }

    // Node id -> place among the nodes, the index of its point as getMeshPoints lists them.
    std::unordered_map<int, int> place;
    // Places count only non-null nodes, in node order. For example, nodes with ids 7, 9 and 12 get
    // places 0, 1 and 2.
    place.reserve(mesh->getNodes().size());
    int index = 0;
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node)
            place[node->getId()] = index++;
    auto placeOf = [&place](int id, int& out) {
        const auto it = place.find(id);
        if (it == place.end())
            return false;
        out = it->second;
        return true;
    };
    BrelmDelaunay3D::ConstraintData constraints;
    for (const auto& edge : edges) {
        int a = 0, b = 0;
        // A constraint that names an id missing from the mesh is dropped without a warning.
        if (placeOf(edge.first, a) && placeOf(edge.second, b))
            constraints.edges.emplace_back(a, b);
    }
    for (const std::vector<int>& face : faces) {
        int a = 0, b = 0, c = 0;
        // Only the first three ids of a face are used; a face with fewer than three is dropped.
        if (face.size() >= 3 && placeOf(face[0], a) && placeOf(face[1], b) && placeOf(face[2], c))
            constraints.faces.push_back({a, b, c});
    }
    // When no constraint maps to a point, no remeshing is done.
    if (constraints.edges.empty() && constraints.faces.empty()) {
        refreshBoundaryEdges(*mesh);
        return;
    }

    // The region being replaced, so that a mesh that is not convex is not filled to its hull.
    std::vector<brelm_internal::TetrahedronLocator::Tetrahedron> region;
    region.reserve(tetrahedra.size());
    for (const std::array<int, 4>& t : tetrahedra) {
        brelm_internal::TetrahedronLocator::Tetrahedron corners;
        bool known = true;
        // A tetrahedron with any unknown node id is left out of the region. If the region ends up
        // empty, the locator is empty and every remeshed element is kept.
        for (size_t i = 0; i < 4 && known; ++i) {
            const BrelmMeshNode* node = mesh->getNode(t[i]);
            known = node != nullptr;
            if (known)
                corners[i] = node->getPosition();
        }
        if (known)
            region.push_back(corners);
    }
    const brelm_internal::TetrahedronLocator locator(std::move(region));

    BrelmDelaunay3D::GenerationOptions options;
    options.maxConstraintIterations = 3;
    options.maxEdgeSplitAttempts = 3;
    options.maxFaceRefinementAttempts = 2;
    options.duplicateTolerance = tolerance > 0.0 ? tolerance : 1e-6;
    // With requireAllConstraints off, the mesher may return a mesh that misses some constraints;
    // this is reported through report.success, checked at the end.
    options.requireAllConstraints = false;
    BrelmDelaunay3D::GenerationReport report;
    BrelmMesh remeshed;
    BrelmDelaunay3D mesher;
    const bool made = mesher.generateConstrainedMesh(meshPoints, constraints, remeshed, &report, options);

    // The mesher's messages go to the log and to warnings even when generation fails.
    for (const std::string& warning : report.messages) {
        logDebugInfo("Constraint recovery warning: " + warning);
        if (warnings)
            warnings->push_back(warning);
    }
    // On failure the mesh keeps its old nodes and elements, and its edges are not refreshed.
    if (!made) {
        logDebugInfo("Constraint-aware remeshing failed; strict mode keeps the failure visible.");
        if (warnings)
            warnings->push_back(
                "约束后处理失败；严格模式下不再执行边标记回退，请提高迭代次数或调整容差后重试。");
        return;
    }

    // The mesher lists the given points first, in order, then its own points; it marks only
    // the points of some constraint, so a boundary node in none keeps its mark from here.
    struct Mark {
        bool onBoundary;
        int boundaryId;
    };
    // Marks are stored by position among the non-null nodes, in the same order as place and the
    // points.
    std::vector<Mark> marks;
    marks.reserve(mesh->getNodes().size());
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node)
            marks.push_back({node->isOnBoundary(), node->getBoundaryId()});

    // Everything is cleared. From here, node ids are the ones addNode returns, and newIds maps
    // each remeshed id to its new id.
    mesh->clearElements();
    mesh->clearEdges();
    mesh->clearNodes();
    std::unordered_map<int, int> newIds;
    newIds.reserve(remeshed.getNodes().size());
    // Only the first min(old nodes, points) remeshed nodes can inherit a mark. For example, with
    // 100 old nodes and 20 points added by the mesher, nodes 100 to 119 keep only the mesher's
    // marks.
    const size_t marked = std::min(marks.size(), meshPoints.size());
    size_t position = 0;
    for (const BrelmMeshNode* node : remeshed.getNodes()) {
        if (!node)
            continue;
        auto* copy = new BrelmMeshNode(node->getPosition());
        copy->setOnBoundary(node->isOnBoundary());
        copy->setBoundaryId(node->getBoundaryId());
        // The mesher's own mark wins; an old mark fills in only when the mesher left the node
        // unmarked.
        if (!node->isOnBoundary() && position < marked && marks[position].onBoundary) {
            copy->setOnBoundary(true);
            copy->setBoundaryId(marks[position].boundaryId);
        }
        ++position;
        newIds[node->getId()] = mesh->addNode(copy);
    }
    for (const BrelmMeshElement* element : remeshed.getElements()) {
        if (!element || element->getNodeIds().empty())
            continue;
        std::vector<int> ids;
        ids.reserve(element->getNodeIds().size());
        double x = 0.0, y = 0.0, z = 0.0;
        bool complete = true;
        // An element that references any unmapped node is dropped whole.
        for (int id : element->getNodeIds()) {
            const auto it = newIds.find(id);
            if (it == newIds.end()) {
                complete = false;
                break;
            }
            ids.push_back(it->second);
            const BrelmPoint3D p = remeshed.getNode(id)->getPosition();
            x += p.getX();
            y += p.getY();
            z += p.getZ();
        }
        if (!complete)
            continue;
        const double n = static_cast<double>(ids.size());
        // The centroid is the plain average of the element's node positions.
        if (!locator.empty() && !locator.contains(BrelmPoint3D(x / n, y / n, z / n)))
            continue;
        auto* copy = new BrelmMeshElement(element->getType(), ids);
        mesh->addElement(copy);
    }
    // Edges are rebuilt here but not marked as boundary, unlike refreshBoundaryEdges.
    mesh->buildEdges();
    mesh->updateEdgeTopology();
    // A mesh was made but some constraints were lost: the result is kept and a warning is added.
    if (!report.success) {
        logDebugInfo("Constraint recovery completed with warnings during octree post-processing.");
        if (warnings)
            warnings->push_back(
                "部分边界约束未能完全保留，已返回最接近的可行网格，可增加约束迭代次数后重试。");
    }
}

// Adds one new node per point, with no check against existing nodes and without using the
// tolerance. No element refers to the new nodes.
void BrelmOctreeTetrahedralizor::insertBoundaryConstraints(BrelmMesh* mesh, const std::vector<BrelmPoint3D>& points,
                                                           double /*tolerance*/)
{
    if (!mesh || points.empty())
        return;
    for (const BrelmPoint3D& p : points)
        mesh->addNode(new BrelmMeshNode(p));
    logDebugInfo("Inserted " + std::to_string(points.size()) + " boundary constraint points");
}

void BrelmOctreeTetrahedralizor::extractGeometryBoundaryPoints(BrelmMeshGeomSolidInterface* solid,
                                                               std::vector<BrelmPoint3D>& /*points*/,
                                                               double /*spacing*/)
{
    if (solid)
        logDebugInfo("Extracting geometry boundary points (placeholder implementation)");
}

void BrelmOctreeTetrahedralizor::preserveOctreeBoundary(BrelmMesh* mesh, OctreeNode* root,
                                                        const BrelmOctreeTetrahedralParameters& /*params*/)
{
    if (mesh && root)
        logDebugInfo("Preserving octree boundary (placeholder implementation)");
}
