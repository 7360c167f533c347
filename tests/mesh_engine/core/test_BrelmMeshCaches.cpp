// The mesh's flat tables and compressed rows checked against the definitions, evaluated
// directly on the node, element and edge lists, for a table of small meshes: dense,
// sparse, descending, negative and repeated identifiers, after adds, removals, refinement,
// coarsening and copying.
#include "BrelmMesh.h"
#include "BrelmMeshTestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace test_BrelmMeshCaches_cpp {

namespace {

using brelm_test::elementWithId;
using brelm_test::nodeWithId;
using Key = std::pair<int, int>;

// Local edges of each element type, as pairs of positions into its node list, in the order the
// mesh meets them. at() throws for any other type, so only these four kinds can appear in meshes
// checked here.
const std::vector<std::vector<int>>& localEdges(BrelmMeshElementType type)
{
    static const std::map<int, std::vector<std::vector<int>>> table = {
        {TRIANGLE, {{0, 1}, {1, 2}, {2, 0}}},
        {QUADRILATERAL, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {TETRAHEDRON, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}},
        {PRISM, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}}},
    };
    return table.at(type);
}

// Nodes a type needs before its local edges can be read: 3 for triangles, 6 for prisms, 4 for
// quadrilaterals and tetrahedra. Shorter elements contribute no edges to the reference.
size_t minimumNodes(BrelmMeshElementType type) { return type == TRIANGLE ? 3 : type == PRISM ? 6 : 4; }

// Undirected key with the smaller id first, so (5,2) and (2,5) coincide.
Key keyOf(int a, int b) { return Key(std::min(a, b), std::max(a, b)); }

// Null entries become 0, so a missing edge compares by position instead of being dereferenced.
std::vector<int> idsOf(const std::vector<BrelmMeshEdge*>& edges)
{
    std::vector<int> ids;
    for (const BrelmMeshEdge* e : edges)
        ids.push_back(e ? e->getId() : 0);
    return ids;
}

// Everything the mesh answers, computed from the lists alone.
void expectCachesMatchDefinitions(const BrelmMesh& mesh, const std::string& where)
{
    SCOPED_TRACE(where);
    // 424242 and 777777 probe ids absent from the mesh, whose answers must be empty; node ids
    // named by elements but lacking a node are probed as well.
    std::set<int> probeNodes = {424242};
    for (const BrelmMeshNode* n : mesh.getNodes())
        probeNodes.insert(n->getId());
    std::set<int> probeElements = {777777};

    // Connectivity.
    std::map<int, std::vector<int>> nodeElements;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        probeElements.insert(e->getId());
        for (int n : e->getNodeIds()) {
            // A node named twice in one element lists that element twice, and getNodeElements must
            // match that.
            nodeElements[n].push_back(e->getId());
            probeNodes.insert(n);
        }
    }
    // Every pair of entries sharing a node become neighbours. An element id listed twice for one
    // node therefore counts as its own neighbour.
    std::map<int, std::set<int>> neighbours;
    for (const auto& entry : nodeElements)
        for (size_t i = 0; i < entry.second.size(); ++i)
            for (size_t j = i + 1; j < entry.second.size(); ++j) {
                neighbours[entry.second[i]].insert(entry.second[j]);
                neighbours[entry.second[j]].insert(entry.second[i]);
            }
    for (int id : probeNodes) {
        EXPECT_EQ(mesh.getNodeElements(id), nodeElements[id]) << "node " << id;
        std::set<int> around;
        // Other nodes are read from the element each id resolves to, which for repeated ids may
        // not be the object that named this node.
        for (int elementId : nodeElements[id])
            if (const BrelmMeshElement* e = mesh.getElement(elementId))
                for (int other : e->getNodeIds())
                    if (other != id)
                        around.insert(other);
        EXPECT_EQ(mesh.getNodeNeighbors(id), std::vector<int>(around.begin(), around.end())) << "node " << id;
    }
    for (int id : probeElements)
        EXPECT_EQ(mesh.getElementNeighbors(id), std::vector<int>(neighbours[id].begin(), neighbours[id].end()))
            << "element " << id;

    // Node adjacency lists: the node an identifier finds lists the elements naming it, once
    // each, in list order, and the edges ending at it, in list order.
    for (const BrelmMeshNode* node : mesh.getNodes()) {
        // Only the node its identifier resolves to is checked; a shadowed duplicate is skipped.
        if (mesh.getNode(node->getId()) != node)
            continue;
        std::vector<int> elements;
        // seen compares pointers, so distinct elements sharing an id both appear, but one element
        // naming the node twice counts once.
        std::vector<const BrelmMeshElement*> seen;
        for (const BrelmMeshElement* e : mesh.getElements()) {
            const std::vector<int>& ids = e->getNodeIds();
            if (std::find(ids.begin(), ids.end(), node->getId()) != ids.end()
                && std::find(seen.begin(), seen.end(), e) == seen.end()) {
                seen.push_back(e);
                elements.push_back(e->getId());
            }
        }
        EXPECT_EQ(node->getAdjacentElementIds(), elements) << "node " << node->getId();
        std::vector<int> edges;
        for (const BrelmMeshEdge* e : mesh.getEdges())
            if (e->getNode1Id() == node->getId() || e->getNode2Id() == node->getId())
                edges.push_back(e->getId());
        EXPECT_EQ(node->getAdjacentEdgeIds(), edges) << "node " << node->getId();
        EXPECT_EQ(node->getDegree(), static_cast<int>(edges.size()));
    }

    // Edges: unique keys stored in key order and numbered by first meeting, with their
    // elements and boundary flags.
    std::map<Key, int> firstMeeting;
    std::map<Key, std::vector<int>> edgeElementIds;
    int order = 0;
    // order rises for every local edge, repeats included, and emplace keeps only the first order
    // for each key.
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const std::vector<int>& n = e->getNodeIds();
        if (n.size() < minimumNodes(e->getType()))
            continue;
        for (const auto& local : localEdges(e->getType())) {
            const Key key = keyOf(n[static_cast<size_t>(local[0])], n[static_cast<size_t>(local[1])]);
            firstMeeting.emplace(key, order++);
            std::vector<int>& ids = edgeElementIds[key];
            if (std::find(ids.begin(), ids.end(), e->getId()) == ids.end())
                ids.push_back(e->getId());
        }
    }
    ASSERT_EQ(mesh.getEdgeCount(), static_cast<int>(firstMeeting.size()));
    std::vector<int> orders;
    for (const auto& entry : firstMeeting)
        orders.push_back(entry.second);
    // Edges are stored in key order but numbered by the rank of first meeting plus 1. For example,
    // if (3,5) is met first and (1,2) second, (1,2) is stored first with id 2 and (3,5) second
    // with id 1.
    std::sort(orders.begin(), orders.end());
    size_t position = 0;
    for (const auto& entry : firstMeeting) {
        const BrelmMeshEdge* edge = mesh.getEdges()[position++];
        const int rank = static_cast<int>(std::lower_bound(orders.begin(), orders.end(), entry.second) - orders.begin());
        EXPECT_EQ(Key(edge->getNode1Id(), edge->getNode2Id()), entry.first);
        EXPECT_EQ(edge->getId(), rank + 1);
        EXPECT_EQ(mesh.getEdge(rank + 1), edge);
        // Lookup with the endpoints swapped must find the same edge.
        EXPECT_EQ(mesh.findEdge(entry.first.second, entry.first.first), edge);
        EXPECT_EQ(edge->getAdjacentElementIds(), edgeElementIds[entry.first]);
        // An edge is on the boundary when exactly one distinct element id uses it.
        EXPECT_EQ(edge->isOnBoundary(), edgeElementIds[entry.first].size() == 1);
    }
    for (int id : probeNodes) {
        std::vector<BrelmMeshEdge*> expected;
        // Edges come in storage order; an edge whose two ends are the same node is listed twice
        // for it.
        for (BrelmMeshEdge* edge : mesh.getEdges()) {
            if (std::min(edge->getNode1Id(), edge->getNode2Id()) == id)
                expected.push_back(edge);
            if (std::max(edge->getNode1Id(), edge->getNode2Id()) == id)
                expected.push_back(edge);
        }
        EXPECT_EQ(idsOf(mesh.getNodeEdges(id)), idsOf(expected)) << "node " << id;
    }
    // Two edges are neighbours when they share any endpoint; the result is sorted by id.
    for (const BrelmMeshEdge* edge : mesh.getEdges()) {
        std::set<int> around;
        for (const BrelmMeshEdge* other : mesh.getEdges())
            if (other != edge
                && (other->getNode1Id() == edge->getNode1Id() || other->getNode2Id() == edge->getNode1Id()
                    || other->getNode1Id() == edge->getNode2Id() || other->getNode2Id() == edge->getNode2Id()))
                around.insert(other->getId());
        EXPECT_EQ(mesh.getEdgeNeighbors(edge->getId()), std::vector<int>(around.begin(), around.end()));
    }
    for (int id : probeElements) {
        std::vector<BrelmMeshEdge*> expected;
        const BrelmMeshElement* e = mesh.getElement(id);
        if (e && e->getNodeIds().size() >= minimumNodes(e->getType()))
            for (const auto& local : localEdges(e->getType()))
                expected.push_back(mesh.findEdge(e->getNodeIds()[static_cast<size_t>(local[0])],
                                                 e->getNodeIds()[static_cast<size_t>(local[1])]));
        EXPECT_EQ(idsOf(mesh.getElementEdges(id)), idsOf(expected)) << "element " << id;
    }

    // Extended topology: pairs of triangles and tetrahedra (distinct ids only), faces.
    std::map<Key, std::vector<int>> pairUses;
    std::map<int, std::set<Key>> nodeKeys;
    std::map<std::array<int, 3>, std::vector<int>> faceUses;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const std::vector<int>& n = e->getNodeIds();
        if (e->getType() == PRISM || n.size() < minimumNodes(e->getType()))
            continue;
        std::vector<std::vector<int>> pairs = e->getType() == TETRAHEDRON
                                                  ? std::vector<std::vector<int>>{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}
                                                  : localEdges(e->getType());
        for (const auto& p : pairs) {
            const int x = n[static_cast<size_t>(p[0])];
            const int y = n[static_cast<size_t>(p[1])];
            if (x == y)
                continue;
            // Each use is recorded, so a triangle {a,a,c} lists its element twice under the key
            // (a,c).
            pairUses[keyOf(x, y)].push_back(e->getId());
            nodeKeys[x].insert(keyOf(x, y));
            nodeKeys[y].insert(keyOf(x, y));
        }
        // Face node order is kept as listed but sorted before counting, so shared faces match
        // whatever their orientation.
        std::vector<std::array<int, 3>> faces;
        if (e->getType() == TRIANGLE)
            faces = {{n[0], n[1], n[2]}};
        else if (e->getType() == TETRAHEDRON)
            faces = {{n[0], n[2], n[1]}, {n[0], n[1], n[3]}, {n[0], n[3], n[2]}, {n[1], n[2], n[3]}};
        for (std::array<int, 3> f : faces) {
            std::sort(f.begin(), f.end());
            faceUses[f].push_back(e->getId());
        }
    }
    for (int a : probeNodes) {
        EXPECT_EQ(mesh.getNodeEdgePairs(a), std::vector<Key>(nodeKeys[a].begin(), nodeKeys[a].end())) << a;
        for (int b : probeNodes)
            EXPECT_EQ(mesh.getEdgeElements(a, b), pairUses[keyOf(a, b)]) << a << "-" << b;
    }
    for (int id : probeElements) {
        const BrelmMeshElement* e = mesh.getElement(id);
        // Every element is probed on faces 0 to 3. Only a four-node tetrahedron can have a
        // neighbour: the first other tetrahedron, in list order, that uses the same sorted face.
        for (int face = 0; face < 4; ++face) {
            const BrelmMeshElement* expected = nullptr;
            if (e && e->getType() == TETRAHEDRON && e->getNodeIds().size() == 4) {
                std::vector<int> nodes = mesh.getElementFaceNodes(id, face);
                std::array<int, 3> f{nodes[0], nodes[1], nodes[2]};
                std::sort(f.begin(), f.end());
                for (int other : faceUses[f]) {
                    const BrelmMeshElement* candidate = mesh.getElement(other);
                    if (other != id && candidate && candidate->getType() == TETRAHEDRON) {
                        expected = candidate;
                        break;
                    }
                }
            }
            EXPECT_EQ(mesh.getNeighborThroughFace(id, face), expected) << id << " face " << face;
        }
    }
}

// Nodes on a small grid and elements of four kinds on them, identifiers drawn from the
// numbering under test.
void randomMesh(BrelmMesh& mesh, const std::vector<int>& nodeIds, const std::vector<int>& elementIds, unsigned seed)
{
    // The fixed seed makes each mesh repeatable. Node i sits at x = i%4, y = (i/4)%4, z = i/16 +
    // 0.1*(i%3); for instance i = 21 gives (1, 1, 1.0).
    std::mt19937 random(seed);
    for (size_t i = 0; i < nodeIds.size(); ++i)
        mesh.addNode(nodeWithId(nodeIds[i], static_cast<double>(i % 4), static_cast<double>(i / 4 % 4),
                                static_cast<double>(i / 16) + 0.1 * static_cast<double>(i % 3)));
    const BrelmMeshElementType kinds[] = {TRIANGLE, TETRAHEDRON, QUADRILATERAL, PRISM};
    for (size_t i = 0; i < elementIds.size(); ++i) {
        // The nodes are the first few of a shuffled pool, distinct unless the numbering repeats
        // ids; one element in seven names its first node twice.
        const BrelmMeshElementType type = kinds[random() % 4];
        std::vector<int> ids;
        std::vector<int> pool(nodeIds);
        std::shuffle(pool.begin(), pool.end(), random);
        for (size_t k = 0; k < minimumNodes(type); ++k)
            ids.push_back(pool[k]);
        if (random() % 7 == 0)
            ids[1] = ids[0]; // a node named twice
        mesh.addElement(elementWithId(elementIds[i], type, ids));
    }
}

// Every every-th element from position 0, by id; ids may repeat, so later removals by id may hit
// other objects carrying them.
std::vector<int> existingElementIds(const BrelmMesh& mesh, size_t every)
{
    std::vector<int> ids;
    for (size_t i = 0; i < mesh.getElements().size(); i += every)
        ids.push_back(mesh.getElements()[i]->getId());
    return ids;
}

// Maps an index to a node id and to an element id, so the same mesh shape is tried under different
// numberings.
struct Numbering {
    const char* name;
    std::function<int(int)> node;
    std::function<int(int)> element;
};

// A named change applied between the first build and the rebuild.
struct Change {
    const char* name;
    std::function<void(BrelmMesh&)> apply;
};

} // namespace

TEST(BrelmMeshCaches, AnswerAsTheDefinitionsAfterEveryChange)
{
    // Samples: descending gives node 5000 down to 3557 at i = 39. Negative-and-far gives nodes -1,
    // 1 and 1999999998 for i = 0, 1, 2, and elements -23 at i = 23 and 22000000 at i = 22.
    // Repeated gives each node id twice across the 40 nodes.
    const Numbering numberings[] = {
        {"dense", [](int i) { return i + 1; }, [](int i) { return i + 1; }},
        {"descending sparse", [](int i) { return 5000 - 37 * i; }, [](int i) { return 900 - 13 * i; }},
        {"negative and far", [](int i) { return i % 3 == 0 ? -i - 1 : (i % 3 == 1 ? i : 2000000000 - i); },
         [](int i) { return i % 2 ? -i : 1000000 * i; }},
        {"repeated", [](int i) { return 1 + i % 20; }, [](int i) { return 1 + i % 11; }},
    };
    const Change changes[] = {
        {"built", [](BrelmMesh&) {}},
        {"elements and nodes added",
         [](BrelmMesh& m) {
             // Node 31337 joins a triangle with the first element's ends, and a tetrahedron also
             // names 99999, which has no node.
             m.addNode(nodeWithId(31337, 9, 9, 9));
             const std::vector<int>& n = m.getElements().front()->getNodeIds();
             m.addElement(elementWithId(4242, TRIANGLE, {n[0], 31337, n.back()}));
             m.addElement(elementWithId(-4242, TETRAHEDRON, {31337, n[0], 99999, n.back()}));
         }},
        {"elements removed",
         [](BrelmMesh& m) {
             // Ids are gathered first, then removed one at a time.
             for (int id : existingElementIds(m, 3))
                 m.removeElement(id);
         }},
        {"elements removed at once", [](BrelmMesh& m) { m.removeElements(existingElementIds(m, 3)); }},
        {"nodes removed",
         [](BrelmMesh& m) {
             // Positions are read from the shrinking list: 0, then 2 and 4 of the list left, which
             // were positions 0, 3 and 6 originally.
             for (size_t i = 0; i < 3 && i < m.getNodes().size(); ++i)
                 m.removeNode(m.getNodes()[i * 2]->getId());
         }},
        {"refined", [](BrelmMesh& m) { m.refineElements(existingElementIds(m, 2)); }},
        {"coarsened",
         [](BrelmMesh& m) {
             // Squash one triangle into a sliver first, so that coarsening welds nodes.
             for (const BrelmMeshElement* e : m.getElements()) {
                 const std::vector<int>& n = e->getNodeIds();
                 // Skips triangles whose first two nodes repeat or are missing, then moves the
                 // second node 1e-9 from the first along x.
                 if (e->getType() == TRIANGLE && n[0] != n[1] && m.getNode(n[0]) && m.getNode(n[1])) {
                     const BrelmPoint3D p = m.getNode(n[0])->getPosition();
                     m.getNode(n[1])->setPosition(p.getX() + 1e-9, p.getY(), p.getZ());
                     break;
                 }
             }
             m.coarsenElements(existingElementIds(m, 1));
         }},
        {"copied",
         [](BrelmMesh& m) {
             // Assigning from a separate heap copy exercises assignment from another mesh; the
             // copy dies when the lambda returns.
             auto copy = std::make_unique<BrelmMesh>(m);
             m = *copy;
         }},
    };
    for (const Numbering& numbering : numberings) {
        for (const Change& change : changes) {
            BrelmMesh mesh;
            std::vector<int> nodeIds;
            std::vector<int> elementIds;
            // 40 nodes and 24 elements, with seed 11 for every combination.
            for (int i = 0; i < 40; ++i)
                nodeIds.push_back(numbering.node(i));
            for (int i = 0; i < 24; ++i)
                elementIds.push_back(numbering.element(i));
            randomMesh(mesh, nodeIds, elementIds, 11);
            // Caches are built before the change, so each change meets a mesh that already has
            // them.
            mesh.buildEdges();
            mesh.buildConnectivity();
            change.apply(mesh);
            // Edges and node lists describe the elements as they were until rebuilt.
            mesh.buildEdges();
            mesh.buildConnectivity();
            // The trace names the numbering and the change for any failure.
            expectCachesMatchDefinitions(mesh, std::string(numbering.name) + ", " + change.name);
        }
    }
}

TEST(BrelmMeshCaches, RemovedObjectsLeaveNoPointerInNodeLists)
{
    // Two nodes share identifier 2; the first is linked, then the second is added and the
    // elements are removed. Before, the first node kept pointers to deleted elements.
    BrelmMesh mesh;
    mesh.addNode(nodeWithId(1, 0, 0, 0));
    BrelmMeshNode* linked = nodeWithId(2, 1, 0, 0);
    mesh.addNode(linked);
    mesh.addNode(nodeWithId(3, 0, 1, 0));
    mesh.addElement(elementWithId(1, TRIANGLE, {1, 2, 3}));
    mesh.addElement(elementWithId(2, TRIANGLE, {2, 3, 1}));
    mesh.buildEdges();
    mesh.buildConnectivity();
    ASSERT_EQ(linked->getAdjacentElementIds(), std::vector<int>({1, 2}));
    ASSERT_EQ(linked->getDegree(), 2);
    // A second node with id 2 now shadows the linked one in lookups, yet the removals below must
    // still reach the linked node.
    mesh.addNode(nodeWithId(2, 5, 5, 5));
    mesh.removeElement(1);
    EXPECT_EQ(linked->getAdjacentElementIds(), std::vector<int>({2}));
    // The two triangles give three edges, two of them at node 2; removing (1,2) leaves one.
    mesh.removeEdge(mesh.findEdge(1, 2)->getId());
    EXPECT_EQ(linked->getDegree(), 1);
    // A list the node changed itself is its own: the mesh's later removals reach it too.
    linked->addAdjacentElement(mesh.getElement(2));
    // Adding element 2, which is already listed, and removing it once leaves the list empty.
    linked->removeAdjacentElement(mesh.getElement(2));
    EXPECT_TRUE(linked->getAdjacentElements().empty());
}

TEST(BrelmMeshCaches, StaleCachesStayAsTheyWereBuilt)
{
    BrelmMesh mesh;
    for (int id : {40, 10, 30, 20})
        mesh.addNode(nodeWithId(id, id / 10, id % 20 == 0, 0));
    mesh.addElement(elementWithId(7, TRIANGLE, {40, 10, 30}));
    mesh.addElement(elementWithId(3, TRIANGLE, {10, 20, 30}));
    mesh.buildEdges();
    const std::vector<int> before = idsOf(mesh.getElementEdges(7));
    ASSERT_EQ(before.size(), 3u);
    // Removing and adding elements leaves the edge caches as built.
    mesh.removeElement(7);
    mesh.addElement(elementWithId(9, TRIANGLE, {10, 20, 40}));
    EXPECT_EQ(idsOf(mesh.getElementEdges(7)), before);
    EXPECT_TRUE(mesh.getElementEdges(9).empty());
    EXPECT_EQ(mesh.findEdge(30, 40)->getAdjacentElementIds(), std::vector<int>({7}));
    // A new edge is found only once the topology is updated; then the element lists are
    // those of the current elements.
    BrelmMeshEdge* extra = new BrelmMeshEdge(20, 40);
    // The added edge is stored but not yet found. The getElementEdges call for element 9 updates
    // the topology, after which findEdge succeeds, so these three checks rely on their order.
    // Element 9's edges are 10-20, 20-40 and 10-40.
    mesh.addEdge(extra);
    EXPECT_EQ(mesh.findEdge(40, 20), nullptr);
    EXPECT_EQ(mesh.getElementEdges(9).size(), 3u);
    EXPECT_EQ(mesh.findEdge(40, 20), extra);
    EXPECT_TRUE(mesh.getElementEdges(7).empty());
}

TEST(BrelmMeshCaches, NodeCopiesKeepTheirListsThroughLaterChanges)
{
    // A copy of a linked node shares the mesh's rows; the mesh's later removals, its new
    // edges and its destruction leave the copy's lists as they were, less what was deleted.
    auto mesh = std::make_unique<BrelmMesh>();
    mesh->setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(1, 1, 0)});
    mesh->setFaces({{0, 1, 2}, {1, 3, 2}});
    mesh->buildEdges();
    mesh->buildConnectivity();
    // Copied after connectivity is built: node 2 has edges (1,2), (2,3) and (2,4) and both
    // triangles.
    const BrelmMeshNode copy(*mesh->getNode(2));
    const std::vector<BrelmMeshEdge*> edges = copy.getAdjacentEdges();
    const std::vector<BrelmMeshElement*> elements = copy.getAdjacentElements();
    ASSERT_EQ(edges.size(), 3u);
    ASSERT_EQ(elements.size(), 2u);

    // The new edge 1-4 does not touch node 2, while the removed edge 2-3 and element 1 disappear
    // from the copy's lists.
    mesh->addEdge(new BrelmMeshEdge(1, 4));
    BrelmMeshEdge* gone = mesh->findEdge(2, 3);
    mesh->removeEdge(gone->getId());
    mesh->removeElement(1);
    std::vector<BrelmMeshEdge*> expectedEdges;
    for (BrelmMeshEdge* e : edges)
        if (e != gone)
            expectedEdges.push_back(e);
    EXPECT_EQ(copy.getAdjacentEdges(), expectedEdges);
    EXPECT_EQ(copy.getAdjacentElements(), std::vector<BrelmMeshElement*>({elements[1]}));

    // The mesh's own nodes were linked to the same rows.
    EXPECT_EQ(mesh->getNode(2)->getAdjacentEdges(), expectedEdges);
    // Even after the mesh is destroyed, the copy keeps its two-edge list and degree 2.
    mesh.reset();
    EXPECT_EQ(copy.getAdjacentEdges().size(), expectedEdges.size());
    EXPECT_EQ(copy.getDegree(), 2);
}

} // namespace test_BrelmMeshCaches_cpp
