/*
 * Checks the mesh's edge and connectivity caches against small hand-built meshes, and against
 * definitions evaluated directly on the node and element lists. Helpers add two triangles by node
 * id, or a tetrahedron surface by vertex and face lists. The tests then call buildEdges,
 * buildConnectivity or the lazy queries and compare keys, ids, adjacency and boundary flags. They
 * pin the order rules the caches keep: edges are stored sorted by their (smaller, larger) node
 * pair but numbered in the order elements first meet them. Edges or elements added after a build
 * stay unseen until the next build or update.
 */
#include "BrelmMesh.h"
#include "BrelmMeshTestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace test_BrelmMeshTopology_cpp {

namespace {

using brelm_test::elementWithId;
using brelm_test::nodeWithId;

// Triangles (1, 2, 3) and (2, 3, 4) as elements 1 and 2.
void twoTriangles(BrelmMesh& mesh)
{
    mesh.addNode(nodeWithId(1, 0, 0, 0));
    mesh.addNode(nodeWithId(2, 1, 0, 0));
    mesh.addNode(nodeWithId(3, 0, 1, 0));
    mesh.addNode(nodeWithId(4, 1, 1, 0));
    mesh.addElement(elementWithId(1, TRIANGLE, {1, 2, 3}));
    mesh.addElement(elementWithId(2, TRIANGLE, {2, 3, 4}));
}

// Turns edges into their (node1, node2) pairs in list order, so one comparison checks both which
// edges exist and the order getEdges keeps.
std::vector<std::pair<int, int>> keysOf(const std::vector<BrelmMeshEdge*>& edges)
{
    std::vector<std::pair<int, int>> keys;
    for (const BrelmMeshEdge* e : edges)
        keys.emplace_back(e->getNode1Id(), e->getNode2Id());
    return keys;
}

// A closed surface: the four faces of a tetrahedron, outward.
void tetrahedronSurface(BrelmMesh& mesh)
{
    mesh.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(0, 0, 1)});
    // Each of the six sides is shared by exactly two faces, so the built edges have no boundary
    // edge and pass validation in the ValidateEdgeTopology test.
    mesh.setFaces({{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

} // namespace

TEST(BrelmMeshTopology, BuildEdgesNumbersByFirstMeetingAndStoresByKey)
{
    BrelmMesh mesh;
    twoTriangles(mesh);
    mesh.buildEdges();
    // Two triangles have six sides; the shared side 2-3 counts once, leaving five.
    ASSERT_EQ(mesh.getEdgeCount(), 5);
    using Key = std::pair<int, int>;
    EXPECT_EQ(keysOf(mesh.getEdges()), (std::vector<Key>{{1, 2}, {1, 3}, {2, 3}, {2, 4}, {3, 4}}));
    std::vector<int> ids;
    for (const BrelmMeshEdge* e : mesh.getEdges())
        ids.push_back(e->getId());
    // Ids follow first meeting with sides taken as 0-1, 1-2, 2-0: element 1 gives 1-2=1, 2-3=2,
    // 3-1=3, element 2 gives 3-4=4, 4-2=5; read in key order that is 1, 3, 2, 5, 4.
    EXPECT_EQ(ids, std::vector<int>({1, 3, 2, 5, 4}));
    // getEdge looks up by id and findEdge by node pair; both must reach the same object.
    EXPECT_EQ(mesh.getEdge(2), mesh.findEdge(2, 3));

    // The reversed pair still finds the edge because lookups use the (smaller, larger) key.
    const BrelmMeshEdge* shared = mesh.findEdge(3, 2);
    ASSERT_NE(shared, nullptr);
    // Adjacent element ids come in the order the elements were added; two of them make the edge
    // interior.
    EXPECT_EQ(shared->getAdjacentElementIds(), std::vector<int>({1, 2}));
    EXPECT_FALSE(shared->isOnBoundary());
    // The four outer sides each have a single adjacent element.
    EXPECT_EQ(mesh.getBoundaryEdges().size(), 4u);
    EXPECT_EQ(keysOf(mesh.getInteriorEdges()), (std::vector<Key>{{2, 3}}));
    EXPECT_TRUE(mesh.areNodesConnected(4, 2));
    // Nodes 1 and 4 never appear in the same triangle, so no edge joins them.
    EXPECT_FALSE(mesh.areNodesConnected(1, 4));
    // The node-pointer overload returns null when either node is null.
    EXPECT_EQ(mesh.findEdge(mesh.getNode(1), nullptr), nullptr);
    // Node pointers given in reversed order still resolve to edge 1, the side 1-2.
    EXPECT_EQ(mesh.findEdge(mesh.getNode(2), mesh.getNode(1)), mesh.getEdge(1));
    // Edges derived from elements know their nodes, so their lengths are real.
    EXPECT_DOUBLE_EQ(mesh.findEdge(1, 2)->getLength(), 1.0);
}

TEST(BrelmMeshTopology, ConnectivityAndNeighbours)
{
    BrelmMesh mesh;
    twoTriangles(mesh);
    mesh.addNode(nodeWithId(5, 2, 1, 0));
    mesh.addNode(nodeWithId(6, 2, 2, 0));
    // Element 3 touches element 2 only at node 4.
    mesh.addElement(elementWithId(3, TRIANGLE, {4, 5, 6}));
    EXPECT_EQ(mesh.getElementNeighbors(1), std::vector<int>({2}));
    // Neighbours are elements sharing any node, not only a side, and the lists come out without an
    // explicit build call.
    EXPECT_EQ(mesh.getElementNeighbors(2), std::vector<int>({1, 3}));
    EXPECT_EQ(mesh.getElementNeighbors(3), std::vector<int>({2}));
    EXPECT_EQ(mesh.getNodeElements(2), std::vector<int>({1, 2}));
    EXPECT_EQ(mesh.getNodeElements(4), std::vector<int>({2, 3}));
    // Unknown node or element ids give empty lists rather than failing.
    EXPECT_TRUE(mesh.getNodeElements(42).empty());
    // Node neighbours are the other nodes of the elements holding node 3 (elements 1 and 2),
    // sorted ascending.
    EXPECT_EQ(mesh.getNodeNeighbors(3), std::vector<int>({1, 2, 4}));
    EXPECT_TRUE(mesh.getElementNeighbors(99).empty());
}

TEST(BrelmMeshTopology, QuadrilateralNeighboursIncludeDiagonals)
{
    BrelmMesh mesh;
    for (int i = 1; i <= 4; ++i)
        mesh.addNode(nodeWithId(i, i == 2 || i == 3, i >= 3, 0));
    mesh.addElement(elementWithId(1, QUADRILATERAL, {1, 2, 3, 4}));
    // Node 1 lists node 3 across the diagonal: node neighbours come from sharing an element, not
    // from edges.
    EXPECT_EQ(mesh.getNodeNeighbors(1), std::vector<int>({2, 3, 4}));
    mesh.buildEdges();
    // The edge builder, in contrast, creates only the four sides of the quadrilateral.
    EXPECT_EQ(mesh.getElementEdges(1).size(), 4u);
    EXPECT_TRUE(mesh.getElementEdges(7).empty());
}

TEST(BrelmMeshTopology, ConnectivityFillsNodeAdjacencyForTheOctreeMesher)
{
    BrelmMesh mesh;
    twoTriangles(mesh);
    mesh.buildEdges();
    mesh.buildConnectivity();
    BrelmMeshNode* n2 = mesh.getNode(2);
    EXPECT_EQ(n2->getAdjacentElementIds(), std::vector<int>({1, 2}));
    // Node 2 has the edges 1-2, 2-3 and 2-4, hence degree 3.
    EXPECT_EQ(n2->getDegree(), 3);
    std::vector<int> neighbours = n2->getNeighborNodeIds();
    std::sort(neighbours.begin(), neighbours.end());
    EXPECT_EQ(neighbours, std::vector<int>({1, 3, 4}));

    // The other order of the two builders gives the same lists, and rebuilding the edges
    // leaves no pointer to a deleted edge.
    BrelmMesh other;
    twoTriangles(other);
    // Connectivity built before edges, then edges built twice, must still give node 2 the same
    // neighbours.
    other.buildConnectivity();
    other.buildEdges();
    other.buildEdges();
    std::vector<int> again = other.getNode(2)->getNeighborNodeIds();
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, std::vector<int>({1, 3, 4}));
    for (BrelmMeshEdge* e : other.getNode(2)->getAdjacentEdges())
        EXPECT_NE(std::find(other.getEdges().begin(), other.getEdges().end(), e), other.getEdges().end());
    other.clearEdges();
    // Clearing the mesh's edges also empties the edge lists held by the nodes.
    EXPECT_EQ(other.getNode(2)->getDegree(), 0);
}

TEST(BrelmMeshTopology, RepeatedNodeIdsInOneElement)
{
    BrelmMesh mesh;
    mesh.addNode(nodeWithId(1, 0, 0, 0));
    mesh.addNode(nodeWithId(2, 1, 0, 0));
    mesh.addElement(elementWithId(1, TRIANGLE, {1, 1, 2}));
    mesh.buildEdges();
    using Key = std::pair<int, int>;
    // The side 1-1 becomes its own edge with key (1, 1); the sides 1-2 and 2-1 merge into one
    // edge.
    EXPECT_EQ(keysOf(mesh.getEdges()), (std::vector<Key>{{1, 1}, {1, 2}}));
    // Element 1 is listed once for each of its two sides 1-2 and 2-1, while the key (1, 1) yields
    // no elements.
    EXPECT_EQ(mesh.getEdgeElements(1, 2), std::vector<int>({1, 1}));
    EXPECT_TRUE(mesh.getEdgeElements(1, 1).empty());
    // An element naming a node twice is its own neighbour.
    EXPECT_EQ(mesh.getElementNeighbors(1), std::vector<int>({1}));
}

TEST(BrelmMeshTopology, AddedEdgesAndElementsWaitForARebuild)
{
    BrelmMesh mesh;
    twoTriangles(mesh);
    mesh.buildEdges();
    BrelmMeshEdge* extra = new BrelmMeshEdge(1, 4);
    extra->setId(100);
    // addEdge stores the edge, but the pair lookup stays as it was until updateEdgeTopology runs.
    mesh.addEdge(extra);
    EXPECT_EQ(mesh.findEdge(1, 4), nullptr);
    mesh.updateEdgeTopology();
    EXPECT_EQ(mesh.findEdge(4, 1), extra);
    // The update indexes the hand-added edge but gives it no adjacent elements.
    EXPECT_TRUE(extra->getAdjacentElementIds().empty());

    mesh.addNode(nodeWithId(5, 2, 0, 0));
    mesh.addElement(elementWithId(3, TRIANGLE, {2, 5, 4}));
    // An element added after the build has no edges, and the old edge 2-4 still lists only element
    // 2.
    EXPECT_TRUE(mesh.getElementEdges(3).empty());
    EXPECT_EQ(mesh.findEdge(2, 4)->getAdjacentElementIds(), std::vector<int>({2}));
    mesh.buildEdges();
    EXPECT_EQ(mesh.getElementEdges(3).size(), 3u);
    EXPECT_EQ(mesh.findEdge(2, 4)->getAdjacentElementIds(), std::vector<int>({2, 3}));
    // A rebuild derives edges from elements alone, so the hand-added edge 1-4 is gone.
    EXPECT_EQ(mesh.findEdge(1, 4), nullptr);
}

TEST(BrelmMeshTopology, RemovingAnEdgeEmptiesTheEdgeCaches)
{
    BrelmMesh mesh;
    twoTriangles(mesh);
    mesh.buildEdges();
    mesh.buildConnectivity();
    mesh.removeEdge(2); // the shared edge 2-3
    EXPECT_EQ(mesh.getEdgeCount(), 4);
    EXPECT_EQ(mesh.findEdge(1, 2), nullptr); // caches emptied until rebuilt
    // Node 2 keeps only 1-2 and 2-4, so its degree falls from 3 to 2.
    EXPECT_EQ(mesh.getNode(2)->getDegree(), 2);
    // Element 1's edge list drops the removed shared edge.
    EXPECT_EQ(mesh.getElementEdges(1).size(), 2u);
    EXPECT_EQ(mesh.findEdge(2, 3), nullptr);
}

TEST(BrelmMeshTopology, BoundaryIdsOfBoundaryEdgesComeFromTheirNodes)
{
    BrelmMesh mesh;
    twoTriangles(mesh);
    mesh.getNode(1)->setBoundaryId(2);
    mesh.getNode(3)->setBoundaryId(4); // node 2 stays -1
    mesh.buildEdges();
    EXPECT_EQ(mesh.findEdge(1, 2)->getBoundaryId(), 2); // first node has 2
    EXPECT_EQ(mesh.findEdge(1, 3)->getBoundaryId(), 2);
    EXPECT_EQ(mesh.findEdge(3, 4)->getBoundaryId(), 4); // first node 3 has 4
    EXPECT_EQ(mesh.findEdge(2, 4)->getBoundaryId(), 0); // nodes without boundary ids
    EXPECT_EQ(mesh.findEdge(2, 3)->getBoundaryId(), -1); // interior edges keep theirs

    // With one triangle every side lies on the boundary, so each side takes an id from its nodes.
    BrelmMesh second;
    second.addNode(nodeWithId(1, 0, 0, 0));
    second.addNode(nodeWithId(2, 1, 0, 0));
    second.addNode(nodeWithId(3, 0, 1, 0));
    second.getNode(2)->setBoundaryId(4);
    second.addElement(elementWithId(1, TRIANGLE, {1, 2, 3}));
    second.buildEdges();
    EXPECT_EQ(second.findEdge(1, 2)->getBoundaryId(), 4); // first -1, second 4
}

TEST(BrelmMeshTopology, NodeAndEdgeNeighbourQueries)
{
    BrelmMesh mesh;
    twoTriangles(mesh);
    mesh.buildEdges();
    std::vector<BrelmMeshEdge*> at2 = mesh.getNodeEdges(2);
    using Key = std::pair<int, int>;
    // Node 2's edges come back in the mesh's stored key order.
    EXPECT_EQ(keysOf(at2), (std::vector<Key>{{1, 2}, {2, 3}, {2, 4}}));
    // Edge 2 is 2-3: the other edges at nodes 2 and 3.
    EXPECT_EQ(mesh.getEdgeNeighbors(2), std::vector<int>({1, 3, 4, 5}));
    // An unknown edge or node id gives an empty list.
    EXPECT_TRUE(mesh.getEdgeNeighbors(77).empty());
    EXPECT_TRUE(mesh.getNodeEdges(77).empty());
}

TEST(BrelmMeshTopology, ExtendedTopologyOfTriangles)
{
    BrelmMesh mesh;
    twoTriangles(mesh);
    EXPECT_FALSE(mesh.isTopologyBuilt());
    EXPECT_EQ(mesh.getEdgeElements(3, 2), std::vector<int>({1, 2}));
    // The first extended query builds the topology on demand, which flips the built flag.
    EXPECT_TRUE(mesh.isTopologyBuilt());
    using Key = std::pair<int, int>;
    // Node edge pairs are (smaller, larger) keys, in ascending order.
    EXPECT_EQ(mesh.getNodeEdgePairs(2), (std::vector<Key>{{1, 2}, {2, 3}, {2, 4}}));
    std::vector<int> shared;
    EXPECT_TRUE(mesh.doElementsShareFace(1, 2, &shared));
    // The shared face of two triangles is their common side, nodes 2 and 3.
    EXPECT_EQ(shared, std::vector<int>({2, 3}));
    EXPECT_FALSE(mesh.doElementsShareFace(1, 99, nullptr));
    EXPECT_EQ(mesh.getElementFaceNodes(1, 0), std::vector<int>({1, 2, 3}));
    // A triangle has one face, index 0, holding all its nodes; any other index gives nothing.
    EXPECT_TRUE(mesh.getElementFaceNodes(1, 1).empty());
    EXPECT_EQ(mesh.getNeighborThroughFace(1, 0), nullptr); // not a tetrahedron
    mesh.addNode(nodeWithId(9, 5, 5, 5));
    // Adding a node marks the extended topology stale until the next build.
    EXPECT_FALSE(mesh.isTopologyBuilt());
    mesh.buildEnhancedTopology();
    EXPECT_TRUE(mesh.isTopologyBuilt());
    mesh.invalidateTopology();
    EXPECT_FALSE(mesh.isTopologyBuilt());
}

TEST(BrelmMeshTopology, TetrahedraSharingAFace)
{
    BrelmMesh mesh;
    mesh.addNode(nodeWithId(1, 0, 0, 0));
    mesh.addNode(nodeWithId(2, 1, 0, 0));
    mesh.addNode(nodeWithId(3, 0, 1, 0));
    mesh.addNode(nodeWithId(4, 0, 0, 1));
    mesh.addNode(nodeWithId(5, 0, 0, -1));
    mesh.addElement(elementWithId(10, TETRAHEDRON, {1, 2, 3, 4}));
    // Both tetrahedra contain nodes 1, 2 and 3, listed in different orders, with node 4 on one
    // side and node 5 on the other.
    mesh.addElement(elementWithId(11, TETRAHEDRON, {1, 3, 2, 5}));
    mesh.addElement(elementWithId(12, TETRAHEDRON, {1, 2, 3})); // too few nodes
    std::vector<int> shared;
    ASSERT_TRUE(mesh.doElementsShareFace(10, 11, &shared));
    EXPECT_EQ(shared, std::vector<int>({1, 3, 2})); // face 0 of the first, in face order
    ASSERT_NE(mesh.getNeighborThroughFace(10, 0), nullptr);
    EXPECT_EQ(mesh.getNeighborThroughFace(10, 0)->getId(), 11);
    // Face 1 of element 10 is on the outside, and index 4 is past the four faces of a tetrahedron.
    EXPECT_EQ(mesh.getNeighborThroughFace(10, 1), nullptr);
    EXPECT_EQ(mesh.getNeighborThroughFace(10, 4), nullptr);
    // An element with fewer nodes than its type needs has no faces and shares none.
    EXPECT_TRUE(mesh.getElementFaceNodes(12, 0).empty());
    EXPECT_FALSE(mesh.doElementsShareFace(10, 12, nullptr));
    EXPECT_TRUE(mesh.getEdgeElements(1, 2) == std::vector<int>({10, 11}));
    // Face 3 of element 10 is made of its last three nodes.
    EXPECT_EQ(mesh.getElementFaceNodes(10, 3), std::vector<int>({2, 3, 4}));
}

TEST(BrelmMeshTopology, ValidateEdgeTopology)
{
    BrelmMesh empty;
    // A mesh with no edges validates.
    EXPECT_TRUE(empty.validateEdgeTopology());

    BrelmMesh closed;
    tetrahedronSurface(closed);
    closed.buildEdges();
    EXPECT_EQ(closed.getEdgeCount(), 6);
    // Validation passes here and in the grid test, where boundary edges have one element and inner
    // edges two.
    EXPECT_TRUE(closed.validateEdgeTopology());
    EXPECT_TRUE(closed.getBoundaryEdges().empty());

    BrelmMesh fan;
    fan.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(0, -1, 0),
                     BrelmPoint3D(0, 0, 1)});
    fan.setFaces({{0, 1, 2}, {0, 1, 3}, {0, 1, 4}});
    fan.buildEdges();
    // All three faces contain vertices 0 and 1, found as nodes 1 and 2, so that edge has three
    // adjacent elements and validation fails.
    EXPECT_EQ(fan.findEdge(1, 2)->getAdjacentElementIds().size(), 3u);
    EXPECT_FALSE(fan.validateEdgeTopology());

    BrelmMesh stray;
    stray.addEdge(new BrelmMeshEdge(1, 2));
    // An edge that no element uses also fails validation.
    EXPECT_FALSE(stray.validateEdgeTopology());
}

TEST(BrelmMeshTopology, EveryElementKindHasItsLocalEdges)
{
    struct Case {
        BrelmMeshElementType type;
        int nodes;
        int edges;
    };
    // Node and edge counts for each element kind.
    const Case cases[] = {{TRIANGLE, 3, 3},    {QUADRILATERAL, 4, 4}, {TETRAHEDRON, 4, 6},
                          {HEXAHEDRON, 8, 12}, {PRISM, 6, 9},         {PYRAMID, 5, 8}};
    for (const Case& c : cases) {
        BrelmMesh mesh;
        std::vector<int> ids;
        for (int i = 1; i <= c.nodes; ++i) {
            // Coordinates i, i squared and i cubed keep every node distinct.
            mesh.addNode(nodeWithId(i, i, i * i, i * i * i));
            ids.push_back(i);
        }
        mesh.addElement(elementWithId(1, c.type, ids));
        mesh.buildEdges();
        EXPECT_EQ(mesh.getEdgeCount(), c.edges) << c.type;
        EXPECT_EQ(mesh.getElementEdges(1).size(), static_cast<size_t>(c.edges)) << c.type;
        ids.pop_back();
        BrelmMesh shortMesh;
        shortMesh.addElement(elementWithId(1, c.type, ids));
        shortMesh.buildEdges();
        // Dropping one node id, with no nodes added to the mesh, gives an element that contributes
        // no edges.
        EXPECT_EQ(shortMesh.getEdgeCount(), 0) << c.type;
    }
}

TEST(BrelmMeshTopology, MeshBuiltInCodeIsConnectedAndValid)
{
    // A 10 x 10 grid of quadrilaterals split into triangles.
    BrelmMesh mesh;
    const int n = 10;
    std::vector<BrelmPoint3D> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.emplace_back(i, j, 0);
    mesh.setVertices(points);
    std::vector<std::vector<int>> faces;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Corners of cell (i, j): a lower left, b lower right, c upper right, d upper left;
            // for i = j = 0 and n = 10 these are 0, 1, 12, 11, and the split runs along a-c.
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            faces.push_back({a, b, c});
            faces.push_back({a, c, d});
        }
    }
    mesh.setFaces(faces);
    mesh.buildEdges();
    mesh.buildConnectivity();
    // 2n(n+1) grid lines plus n squared diagonals: 220 + 100 = 320 edges for n = 10.
    EXPECT_EQ(mesh.getEdgeCount(), 2 * n * (n + 1) + n * n);
    EXPECT_EQ(static_cast<int>(mesh.getBoundaryEdges().size()), 4 * n);
    EXPECT_TRUE(mesh.validateEdgeTopology());
    for (const BrelmMeshElement* e : mesh.getElements()) {
        EXPECT_TRUE(e->isValidElement(mesh.getNodes()));
        EXPECT_FALSE(mesh.getElementNeighbors(e->getId()).empty());
        for (const BrelmMeshEdge* edge : mesh.getElementEdges(e->getId()))
            EXPECT_TRUE(edge->isOnBoundary() || edge->getAdjacentElementIds().size() == 2);
    }
    // Node 1 is vertex 0 at (0, 0), joined to vertices 1, 11 and the diagonal 12.
    EXPECT_EQ(mesh.getNode(1)->getDegree(), 3);
    // Node n + 3 is vertex 12 at (1, 1): four axis neighbours plus two diagonals give degree 6.
    EXPECT_EQ(mesh.getNode(n + 3)->getDegree(), 6);
}

TEST(BrelmMeshTopology, BuildersAgreeWithTheDefinitionsForScatteredIdentifiers)
{
    // Node and element identifiers out of order, sparse and partly repeated; the cached
    // topology must match the definitions evaluated directly on the lists.
    std::mt19937 random(7);
    BrelmMesh mesh;
    const int nodeCount = 60;
    std::vector<int> nodeIds;
    for (int i = 0; i < nodeCount; ++i)
        nodeIds.push_back(1000 - 7 * i);
    std::shuffle(nodeIds.begin(), nodeIds.end(), random);
    for (int i = 0; i < nodeCount; ++i)
        mesh.addNode(nodeWithId(nodeIds[i], i % 7, i / 7, (i * 3) % 5));
    std::uniform_int_distribution<int> pick(0, nodeCount - 1);
    std::vector<int> elementIds;
    for (int e = 0; e < 80; ++e) {
        // Every tenth element reuses an earlier id (for e = 9 the id of e = 4, 5012); the others
        // alternate as 5000 + 3e for even e and 5000 - 3e for odd.
        const int id = (e % 10 == 9) ? elementIds[e / 2] : 5000 - 3 * e * (e % 2 ? 1 : -1);
        elementIds.push_back(id);
        // Every third element is a tetrahedron, the rest are triangles.
        const BrelmMeshElementType type = (e % 3 == 0) ? TETRAHEDRON : TRIANGLE;
        std::vector<int> ids;
        for (int k = 0; k < (type == TETRAHEDRON ? 4 : 3); ++k)
            ids.push_back(nodeIds[pick(random)]);
        mesh.addElement(elementWithId(id, type, ids));
    }

    // Connectivity by definition.
    std::map<int, std::vector<int>> nodeElements;
    for (const BrelmMeshElement* e : mesh.getElements())
        for (int n : e->getNodeIds())
            nodeElements[n].push_back(e->getId());
    std::map<int, std::set<int>> neighbours;
    for (const auto& entry : nodeElements)
        for (size_t i = 0; i < entry.second.size(); ++i)
            for (size_t j = i + 1; j < entry.second.size(); ++j) {
                neighbours[entry.second[i]].insert(entry.second[j]);
                neighbours[entry.second[j]].insert(entry.second[i]);
            }
    for (const auto& entry : nodeElements)
        EXPECT_EQ(mesh.getNodeElements(entry.first), entry.second) << entry.first;
    for (int id : elementIds) {
        const std::set<int>& expected = neighbours[id];
        // Element neighbours are expected sorted and unique, as the set provides.
        EXPECT_EQ(mesh.getElementNeighbors(id), std::vector<int>(expected.begin(), expected.end())) << id;
    }

    // Edges by definition: unique keys, numbered by first meeting, stored by key.
    mesh.buildEdges();
    std::map<std::pair<int, int>, int> firstMeeting;
    int order = 0;
    // Local side tables in the same order the numbering rule uses.
    const int tri[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    const int tet[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    std::map<std::pair<int, int>, std::vector<int>> edgeElementIds;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const std::vector<int>& n = e->getNodeIds();
        const int count = e->getType() == TETRAHEDRON ? 6 : 3;
        for (int k = 0; k < count; ++k) {
            const int a = n[e->getType() == TETRAHEDRON ? tet[k][0] : tri[k][0]];
            const int b = n[e->getType() == TETRAHEDRON ? tet[k][1] : tri[k][1]];
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            // emplace keeps only the first order at which a key is met.
            firstMeeting.emplace(key, order++);
            std::vector<int>& ids = edgeElementIds[key];
            // Adjacent ids skip a repeat of the same element on one edge.
            if (std::find(ids.begin(), ids.end(), e->getId()) == ids.end())
                ids.push_back(e->getId());
        }
    }
    ASSERT_EQ(mesh.getEdgeCount(), static_cast<int>(firstMeeting.size()));
    std::vector<int> orders;
    for (const auto& entry : firstMeeting)
        orders.push_back(entry.second);
    std::sort(orders.begin(), orders.end());
    size_t position = 0;
    for (const auto& entry : firstMeeting) {
        // Stored position follows key order, which the map iterates in.
        const BrelmMeshEdge* edge = mesh.getEdges()[position++];
        EXPECT_EQ(edge->getNode1Id(), entry.first.first);
        EXPECT_EQ(edge->getNode2Id(), entry.first.second);
        // An edge's id is one more than its first meeting's rank among all edges: first meetings
        // at orders 0, 3 and 7 get ids 1, 2 and 3.
        const int rank = static_cast<int>(std::lower_bound(orders.begin(), orders.end(), entry.second) - orders.begin());
        EXPECT_EQ(edge->getId(), rank + 1);
        EXPECT_EQ(mesh.getEdge(rank + 1), edge);
        EXPECT_EQ(mesh.findEdge(entry.first.second, entry.first.first), edge);
        EXPECT_EQ(edge->getAdjacentElementIds(), edgeElementIds[entry.first]);
        // An edge lies on the boundary exactly when one distinct element uses it.
        EXPECT_EQ(edge->isOnBoundary(), edgeElementIds[entry.first].size() == 1);
    }
    for (const BrelmMeshNode* node : mesh.getNodes()) {
        std::vector<BrelmMeshEdge*> expected;
        for (BrelmMeshEdge* edge : mesh.getEdges()) {
            if (edge->getNode1Id() == node->getId() || edge->getNode2Id() == node->getId())
                expected.push_back(edge);
            // An edge joining a node to itself is expected twice in that node's list, once per
            // end.
            if (edge->getNode1Id() == node->getId() && edge->getNode2Id() == node->getId())
                expected.push_back(edge);
        }
        EXPECT_EQ(mesh.getNodeEdges(node->getId()), expected);
    }
}

} // namespace test_BrelmMeshTopology_cpp
