/*
 * Tests of the mesh container: adding nodes, elements and edges under their own identifiers,
 * lookup when identifiers repeat, removal one by one and in batches, boundary node sets, string
 * attributes, the bounding box, the vertices-and-faces view with zero-based indices, deep copy and
 * copy assignment, per-type counts, and how removing nodes or elements updates edges and node
 * adjacency. Objects are created with new and handed to the mesh; the tests never delete them
 * themselves. nodeWithId and elementWithId build objects carrying a chosen identifier, and several
 * tests call buildEdges and then buildConnectivity before inspecting edges and adjacency.
 */
#include "BrelmMesh.h"
#include "BrelmMeshTestObjects.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_BrelmMesh_cpp {

using brelm_test::elementWithId;
using brelm_test::nodeWithId;

TEST(BrelmMesh, AddReturnsOwnIdentifierAndRefusesNull)
{
    BrelmMesh mesh;
    // Null pointers are refused with -1 and add nothing to the counts.
    EXPECT_EQ(mesh.addNode(nullptr), -1);
    EXPECT_EQ(mesh.addElement(nullptr), -1);
    EXPECT_EQ(mesh.addEdge(nullptr), -1);
    EXPECT_EQ(mesh.getNodeCount(), 0);
    BrelmMeshNode* n = nodeWithId(17);
    // The return value is the node's own identifier, 17, not a position.
    EXPECT_EQ(mesh.addNode(n), 17);
    EXPECT_EQ(mesh.getNode(17), n);
    EXPECT_EQ(mesh.getNode(18), nullptr);
    // The edge is built from node ids 1 and 2 and given id 30 before being added.
    BrelmMeshEdge* e = new BrelmMeshEdge(1, 2);
    e->setId(30);
    EXPECT_EQ(mesh.addEdge(e), 30);
    EXPECT_EQ(mesh.getEdge(30), e);
    EXPECT_EQ(mesh.addElement(elementWithId(8, TRIANGLE, {1, 2, 3})), 8);
    EXPECT_NE(mesh.getElement(8), nullptr);
}

TEST(BrelmMesh, DuplicateIdentifiersResolveToTheLastObject)
{
    BrelmMesh mesh;
    // Two nodes share id 5, and lookup returns the one added last. removeNode takes that last one
    // first, so lookup falls back to the earlier one, and a second removal takes that too.
    BrelmMeshNode* first = nodeWithId(5, 1, 0, 0);
    BrelmMeshNode* second = nodeWithId(5, 2, 0, 0);
    mesh.addNode(first);
    mesh.addNode(nodeWithId(6));
    mesh.addNode(second);
    EXPECT_EQ(mesh.getNode(5), second);
    mesh.removeNode(5);
    EXPECT_EQ(mesh.getNodeCount(), 2);
    EXPECT_EQ(mesh.getNode(5), first);
    EXPECT_EQ(mesh.getNode(6)->getId(), 6);
    mesh.removeNode(5);
    EXPECT_EQ(mesh.getNode(5), nullptr);
    // With both 5s gone, node 6 is at position 0.
    EXPECT_EQ(mesh.getNode(6), mesh.getNodes()[0]);
}

TEST(BrelmMesh, RemovalShiftsPositionsAndIgnoresUnknownIds)
{
    BrelmMesh mesh;
    for (int i = 1; i <= 5; ++i)
        mesh.addElement(elementWithId(i * 10, TRIANGLE, {1, 2, 3}));
    // An unknown id leaves all five elements in place.
    mesh.removeElement(999);
    EXPECT_EQ(mesh.getElementCount(), 5);
    mesh.removeElement(20);
    EXPECT_EQ(mesh.getElementCount(), 4);
    for (int id : {10, 30, 40, 50})
        ASSERT_NE(mesh.getElement(id), nullptr) << id;
    // Removing 20 shifts element 50 from position 4 to 3, and the id lookup follows the shift.
    EXPECT_EQ(mesh.getElement(50), mesh.getElements()[3]);
    EXPECT_EQ(mesh.getElement(20), nullptr);
}

TEST(BrelmMesh, RemovingElementsAtOnceMatchesRemovingThemOneByOne)
{
    // Repeated ids take as many of the last objects carrying them; unknown ids are ignored.
    auto build = [](BrelmMesh& mesh) {
        for (int i = 1; i <= 6; ++i)
            mesh.addElement(elementWithId(i * 10, TRIANGLE, {1, 2, 3}));
        mesh.addElement(elementWithId(30, TRIANGLE, {4, 5, 6}));
    };
    // The two 30s remove both elements with that id, the later {4,5,6} one first; 999 is ignored;
    // 50 and 10 go. This leaves 20, 40 and 60.
    const std::vector<int> doomed = {30, 999, 50, 30, 10};
    BrelmMesh oneByOne, atOnce;
    build(oneByOne);
    build(atOnce);
    for (int id : doomed)
        oneByOne.removeElement(id);
    // The batch call must leave the same ids and node lists, in the same order, as the repeated
    // single removals.
    atOnce.removeElements(doomed);
    ASSERT_EQ(atOnce.getElementCount(), oneByOne.getElementCount());
    for (int i = 0; i < atOnce.getElementCount(); ++i) {
        EXPECT_EQ(atOnce.getElements()[i]->getId(), oneByOne.getElements()[i]->getId());
        EXPECT_EQ(atOnce.getElements()[i]->getNodeIds(), oneByOne.getElements()[i]->getNodeIds());
    }
    // With 10 gone, element 20 is first.
    EXPECT_EQ(atOnce.getElement(20), atOnce.getElements()[0]);
}

TEST(BrelmMesh, IncrementalMapsStayCorrectOverManyAdds)
{
    BrelmMesh mesh;
    // 20000 adds check that the id maps stay right as they grow. Node i+1 sits at x = i, so node n
    // has x = n - 1, and the last of the n - 2 elements has id n - 2.
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        mesh.addNode(nodeWithId(i + 1, i, 0, 0));
    for (int i = 0; i + 2 < n; ++i)
        mesh.addElement(elementWithId(i + 1, TRIANGLE, {i + 1, i + 2, i + 3}));
    EXPECT_EQ(mesh.getNode(n)->getPosition().getX(), n - 1);
    EXPECT_EQ(mesh.getElement(n - 2), mesh.getElements().back());
    EXPECT_EQ(mesh.getNode(1), mesh.getNodes().front());
}

TEST(BrelmMesh, BoundaryNodeSets)
{
    BrelmMesh mesh;
    mesh.addNode(nodeWithId(12));
    // Adding the same pair twice stores 12 twice; id 99 is accepted though no such node exists.
    mesh.addBoundaryNode(12, 2);
    mesh.addBoundaryNode(12, 2);
    mesh.addBoundaryNode(99, 5);
    EXPECT_EQ(mesh.getBoundaryNodes(2), std::vector<int>({12, 12}));
    EXPECT_EQ(mesh.getBoundaryNodes(5), std::vector<int>({99}));
    EXPECT_TRUE(mesh.getBoundaryNodes(9).empty());
    EXPECT_EQ(mesh.getAllBoundaryIds(), std::set<int>({2, 5}));
    // The node is flagged as on the boundary and carries the set id 2.
    EXPECT_TRUE(mesh.getNode(12)->isOnBoundary());
    EXPECT_EQ(mesh.getNode(12)->getBoundaryId(), 2);
    // Clearing nodes leaves the boundary sets intact.
    mesh.clearNodes();
    EXPECT_EQ(mesh.getBoundaryNodes(2).size(), 2u);
}

TEST(BrelmMesh, Attributes)
{
    BrelmMesh mesh;
    // A missing key returns the given default.
    EXPECT_EQ(mesh.getAttribute("x", "dflt"), "dflt");
    mesh.setAttribute("a", "1");
    mesh.setAttribute("b", "2");
    // Merging overwrites a, keeps b and adds c.
    mesh.mergeAttributes({{"a", "3"}, {"c", "4"}});
    EXPECT_EQ(mesh.getAttribute("a", ""), "3");
    EXPECT_EQ(mesh.getAttribute("b", ""), "2");
    // setAttributes replaces the whole map, so a and b disappear.
    mesh.setAttributes({{"c", "5"}});
    EXPECT_FALSE(mesh.hasAttribute("a"));
    EXPECT_EQ(mesh.getAttributes().size(), 1u);
    mesh.clearAttributes();
    EXPECT_TRUE(mesh.getAttributes().empty());
}

TEST(BrelmMesh, BoundingBox)
{
    BrelmMesh mesh;
    // An empty mesh gives an empty box; a single node gives a box collapsed onto that point.
    EXPECT_TRUE(mesh.getBoundingBox().isEmpty());
    mesh.addNode(nodeWithId(1, 1, 2, 3));
    BrelmBoundingBox box = mesh.getBoundingBox();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(box.getMinPoint().isEqual(BrelmPoint3D(1, 2, 3), 1e-15));
    EXPECT_TRUE(box.getMaxPoint().isEqual(BrelmPoint3D(1, 2, 3), 1e-15));
    // Adding (-1,5,0) stretches the box to min x -1 and max y 5, while min z falls from 3 to 0.
    mesh.addNode(nodeWithId(2, -1, 5, 0));
    box = mesh.getBoundingBox();
    EXPECT_EQ(box.getMinX(), -1);
    EXPECT_EQ(box.getMaxY(), 5);
    EXPECT_EQ(box.getMinZ(), 0);
}

TEST(BrelmMesh, VerticesAndFacesView)
{
    BrelmMesh mesh;
    // Advance the node counter: setVertices numbers from 1 regardless.
    BrelmMeshNode a, b, c;
    // This element is added before the vertices; setVertices leaves its node list {1,2,3,4} as it
    // was.
    mesh.addElement(elementWithId(50, TETRAHEDRON, {1, 2, 3, 4}));
    mesh.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(1, 1, 0), BrelmPoint3D(0, 1, 0)});
    ASSERT_EQ(mesh.getNodeCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mesh.getNodes()[i]->getId(), i + 1);
    EXPECT_EQ(mesh.getElement(50)->getNodeIds(), std::vector<int>({1, 2, 3, 4}));

    // Face indices are zero-based and become node ids by adding 1. Three indices make a TRIANGLE
    // and four a QUADRILATERAL. The two-index face adds no element but still uses up id 2, and the
    // count of 2 shows the earlier element 50 was replaced.
    mesh.setFaces({{0, 1, 2}, {0, 1}, {0, 1, 2, 3}});
    ASSERT_EQ(mesh.getElementCount(), 2);
    EXPECT_EQ(mesh.getElement(1)->getType(), TRIANGLE);
    EXPECT_EQ(mesh.getElement(1)->getNodeIds(), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(mesh.getElement(2), nullptr);
    EXPECT_EQ(mesh.getElement(3)->getType(), QUADRILATERAL);
    EXPECT_EQ(mesh.getElement(3)->getNodeIds(), std::vector<int>({1, 2, 3, 4}));
    // getFaces turns node ids back into zero-based indices.
    const std::vector<std::vector<int>> faces = mesh.getFaces();
    EXPECT_EQ(faces, (std::vector<std::vector<int>>{{0, 1, 2}, {0, 1, 2, 3}}));
    EXPECT_EQ(mesh.getVertices().size(), 4u);
    EXPECT_TRUE(mesh.getVertices()[2].isEqual(BrelmPoint3D(1, 1, 0), 1e-15));

    // A face of five indices is typed QUADRILATERAL and keeps all five nodes.
    mesh.setFaces({{0, 1, 2, 3, 0}});
    EXPECT_EQ(mesh.getElement(1)->getType(), QUADRILATERAL);
    EXPECT_EQ(mesh.getElement(1)->getNodeCount(), 5);
}

TEST(BrelmMesh, FacesSkipUnmappedNodes)
{
    BrelmMesh mesh;
    mesh.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0)});
    mesh.addElement(elementWithId(1, TRIANGLE, {1, 2, 3}));
    mesh.addElement(elementWithId(2, TRIANGLE, {1, 2, 77}));
    mesh.addElement(elementWithId(3, TETRAHEDRON, {3, 2, 1, 88}));
    // Node ids 77 and 88 have no vertex. The triangle naming 77 is left out, while the tetrahedron
    // naming 88 comes back as its three mapped indices, {2,1,0}.
    EXPECT_EQ(mesh.getFaces(), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 0}}));
}

TEST(BrelmMesh, DeepCopyIsIndependentAndSelfConsistent)
{
    // A heap source can be destroyed before the copy is checked, so no pointer in the copy may
    // point into the source.
    auto source = std::make_unique<BrelmMesh>();
    source->setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(1, 1, 0)});
    source->setFaces({{0, 1, 2}, {1, 3, 2}});
    source->addBoundaryNode(1, 4);
    source->setAttribute("name", "square");
    // Two triangles sharing the side 2-3 give five edges.
    source->buildEdges();
    source->buildConnectivity();

    BrelmMesh copy(*source);
    const BrelmMeshNode* sourceNode2 = source->getNode(2);
    source.reset();

    ASSERT_EQ(copy.getNodeCount(), 4);
    ASSERT_EQ(copy.getEdgeCount(), 5);
    // The copy holds its own node objects.
    EXPECT_NE(copy.getNode(2), sourceNode2);
    EXPECT_EQ(copy.getAttribute("name", ""), "square");
    EXPECT_EQ(copy.getBoundaryNodes(4), std::vector<int>({1}));
    // Edges are stored by sorted key: (1,2), (1,3), (2,3), (2,4), (3,4). The shared one, (2,3), is
    // therefore at index 2.
    BrelmMeshEdge* shared = copy.findEdge(2, 3);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, copy.getEdges()[2]);
    EXPECT_EQ(shared->getNode1(), copy.getNode(2));
    EXPECT_EQ(shared->getNode2(), copy.getNode(3));
    // Every adjacency pointer of a copied node must point into the copy's own lists.
    for (BrelmMeshEdge* e : copy.getNode(2)->getAdjacentEdges())
        EXPECT_NE(std::find(copy.getEdges().begin(), copy.getEdges().end(), e), copy.getEdges().end());
    for (BrelmMeshElement* e : copy.getNode(2)->getAdjacentElements())
        EXPECT_NE(std::find(copy.getElements().begin(), copy.getElements().end(), e), copy.getElements().end());
    // The triangles share nodes 2 and 3, so each is the other's only neighbour.
    EXPECT_EQ(copy.getElementNeighbors(1), std::vector<int>({2}));
    // Node 2 ends edges (1,2), (2,3) and (2,4); the first of them starts at node 1.
    EXPECT_EQ(copy.getNodeEdges(2).size(), 3u);
    EXPECT_EQ(copy.getNodeEdges(2)[0]->getNode1(), copy.getNode(1));
    EXPECT_TRUE(copy.validateEdgeTopology());
}

TEST(BrelmMesh, CopyAssignmentReplacesAndSelfAssignmentKeeps)
{
    BrelmMesh a;
    a.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0)});
    a.setFaces({{0, 1, 2}});
    BrelmMesh b;
    b.setVertices({BrelmPoint3D(5, 5, 5)});
    // Assignment replaces b's single vertex with a's three, as a deep copy: moving b's node leaves
    // a's at x = 0.
    b = a;
    EXPECT_EQ(b.getNodeCount(), 3);
    b.getNode(1)->setPosition(9, 9, 9);
    EXPECT_EQ(a.getNode(1)->getPosition().getX(), 0.0);
    BrelmMesh& alias = b;
    // Self-assignment keeps the contents, including the moved position.
    b = alias;
    EXPECT_EQ(b.getNodeCount(), 3);
    EXPECT_EQ(b.getNode(1)->getPosition().getX(), 9.0);
}

TEST(BrelmMesh, ElementCountByTypeAndClearing)
{
    BrelmMesh mesh;
    // Elements are built without an id; the count is per type, and a type never added counts 0.
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {1, 2, 3}));
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {1, 2, 3}));
    mesh.addElement(new BrelmMeshElement(HEXAHEDRON, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(mesh.getElementCountByType(TRIANGLE), 2);
    EXPECT_EQ(mesh.getElementCountByType(HEXAHEDRON), 1);
    EXPECT_EQ(mesh.getElementCountByType(PYRAMID), 0);
    mesh.addEdge(new BrelmMeshEdge(1, 2));
    // Clearing elements leaves edges, and clearing edges leaves elements.
    mesh.clearElements();
    EXPECT_EQ(mesh.getElementCount(), 0);
    EXPECT_EQ(mesh.getEdgeCount(), 1);
    mesh.clearEdges();
    EXPECT_EQ(mesh.getEdgeCount(), 0);
}

TEST(BrelmMesh, RemovingANodeLeavesElementsAndDetachesEdges)
{
    BrelmMesh mesh;
    mesh.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0)});
    mesh.setFaces({{0, 1, 2}});
    mesh.buildEdges();
    mesh.buildConnectivity();
    BrelmMeshEdge* e12 = mesh.findEdge(1, 2);
    ASSERT_NE(e12, nullptr);
    ASSERT_EQ(e12->getNode2(), mesh.getNode(2));
    // The element keeps node id 2 in its list. The edge keeps the id but drops its pointer, and
    // the element no longer checks valid against the remaining nodes.
    mesh.removeNode(2);
    EXPECT_EQ(mesh.getElement(1)->getNodeIds(), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(e12->getNode2(), nullptr);
    EXPECT_EQ(e12->getNode2Id(), 2);
    EXPECT_FALSE(mesh.getElement(1)->isValidElement(mesh.getNodes()));
    // The remaining node's neighbours never name the deleted node.
    for (BrelmMeshNode* n : mesh.getNode(1)->getNeighborNodes())
        EXPECT_EQ(n, mesh.getNode(3));
}

TEST(BrelmMesh, RemovingAnElementDropsItFromNodeAdjacency)
{
    BrelmMesh mesh;
    mesh.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(1, 1, 0)});
    mesh.setFaces({{0, 1, 2}, {1, 3, 2}});
    mesh.buildConnectivity();
    // Node 2 lies in both triangles.
    EXPECT_EQ(mesh.getNode(2)->getAdjacentElementIds(), std::vector<int>({1, 2}));
    mesh.removeElement(1);
    // Removing element 1 removes it from the node's adjacency, and clearing all elements empties
    // it.
    EXPECT_EQ(mesh.getNode(2)->getAdjacentElementIds(), std::vector<int>({2}));
    mesh.clearElements();
    EXPECT_TRUE(mesh.getNode(2)->getAdjacentElements().empty());
}

} // namespace test_BrelmMesh_cpp
