// Edges that buildEdges leaves to their first use answer exactly as edges built at once:
// two equal meshes, one asked for its edges right after buildEdges and one not, take the
// same change, then every edge answer of the two is compared. Numberings dense, sparse,
// non-monotonic and repeated; changes through the mesh and through its objects' pointers.
// Several threads reading a mesh whose edges are due get the answers of edges built at once.
#include "BrelmMesh.h"
#include "BrelmMeshTestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_BrelmMeshLazyEdges_cpp {

namespace {

using brelm_test::elementWithId;
using brelm_test::nodeWithId;

// Writes each id followed by one space, so {3, 7} becomes "3 7 " and an empty list becomes an
// empty string; the trailing space keeps the text appended after it apart.
std::string join(const std::vector<int>& ids)
{
    std::string text;
    for (int id : ids)
        text += std::to_string(id) + " ";
    return text;
}

// Maps each edge to its id, with 0 standing for a null entry, so that the position and count of
// entries still compare between the two meshes.
std::vector<int> idsOf(const std::vector<BrelmMeshEdge*>& edges)
{
    std::vector<int> ids;
    for (const BrelmMeshEdge* e : edges)
        ids.push_back(e ? e->getId() : 0);
    return ids;
}

// Every answer about edges, in identifiers and numbers only, so that two meshes compare.
// Lengths fill each edge's cache, which threads sharing an edge must not do together.
std::vector<std::string> edgeAnswers(const BrelmMesh& mesh, bool withLengths = true)
{
    std::vector<std::string> out;
    // Each set starts with an identifier that no numbering or change here produces, so the lookups
    // below also compare how both meshes answer for an id they lack.
    std::set<int> nodeIds = {-99999};
    std::set<int> elementIds = {-88888};
    // Node ids come both from the mesh's nodes and from every id an element names, so ids that
    // elements cite without a matching node are probed as well.
    for (const BrelmMeshNode* n : mesh.getNodes())
        nodeIds.insert(n->getId());
    for (const BrelmMeshElement* e : mesh.getElements()) {
        elementIds.insert(e->getId());
        for (int id : e->getNodeIds())
            nodeIds.insert(id);
    }
    // The node lists first: they are the ones reached through the mesh while edges are due.
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        std::vector<int> neighbours = n->getNeighborNodeIds();
        out.push_back("node " + std::to_string(n->getId()) + " edges " + join(n->getAdjacentEdgeIds()) + "degree "
                      + std::to_string(n->getDegree()) + " neighbours " + join(neighbours));
    }
    // One line holds the edge count together with the result of the topology check.
    out.push_back("count " + std::to_string(mesh.getEdgeCount()) + " valid "
                  + std::to_string(mesh.validateEdgeTopology()));
    for (const BrelmMeshEdge* e : mesh.getEdges()) {
        std::string line = "edge " + std::to_string(e->getId()) + " " + std::to_string(e->getNode1Id()) + "-"
                           + std::to_string(e->getNode2Id());
        // Node pointers are compared through the ids they point at, with -1 for a null pointer, so
        // an edge whose pointers and stored ids disagree shows up.
        line += " ptr " + std::to_string(e->getNode1() ? e->getNode1()->getId() : -1) + "-"
                + std::to_string(e->getNode2() ? e->getNode2()->getId() : -1);
        line += " boundary " + std::to_string(e->isOnBoundary()) + " " + std::to_string(e->getBoundaryId());
        line += " elements " + join(e->getAdjacentElementIds());
        if (withLengths)
            line += " length " + std::to_string(e->getLength());
        out.push_back(line);
        // For each edge the mesh's neighbour list and a lookup by the edge's own id are recorded;
        // the lookup writes 0 when getEdge finds nothing.
        out.push_back("edge neighbours " + join(mesh.getEdgeNeighbors(e->getId())));
        out.push_back("by id " + std::to_string(mesh.getEdge(e->getId()) ? mesh.getEdge(e->getId())->getNode1Id() : 0));
    }
    out.push_back("boundary " + join(idsOf(mesh.getBoundaryEdges())));
    out.push_back("interior " + join(idsOf(mesh.getInteriorEdges())));
    for (int id : nodeIds)
        out.push_back("node edges " + std::to_string(id) + ": " + join(idsOf(mesh.getNodeEdges(id))));
    for (int id : elementIds)
        out.push_back("element edges " + std::to_string(id) + ": " + join(idsOf(mesh.getElementEdges(id))));
    // Every ordered pair, a node with itself included, is tried; a line is written only when
    // findEdge finds an edge or the pair reports connected, which keeps the output to real edges
    // while still catching either call answering alone.
    for (int a : nodeIds)
        for (int b : nodeIds) {
            const BrelmMeshEdge* e = mesh.findEdge(a, b);
            if (e || mesh.areNodesConnected(a, b))
                out.push_back("find " + std::to_string(a) + "-" + std::to_string(b) + " "
                              + std::to_string(e ? e->getId() : 0));
        }
    return out;
}

// Maps a running index to the identifier that a node or element gets, so the same lattice can be
// laid out under different numberings.
struct Numbering {
    const char* name;
    std::function<int(int)> node;
    std::function<int(int)> element;
};

// Triangles, quadrilaterals and tetrahedra over a 4 x 4 x 3 lattice, some naming a node
// twice; some nodes on boundaries.
void fillMesh(BrelmMesh& mesh, const Numbering& numbering)
{
    // The fixed seed gives both meshes of one comparison the same element kinds, corners and
    // repeats.
    std::mt19937 random(7);
    const int nodeCount = 48;
    for (int i = 0; i < nodeCount; ++i) {
        // Node i sits at x = i % 4, y = i / 4 % 4 and z = i / 16 raised by 0.05 * (i % 5); node
        // 21, for example, lands at (1, 1, 1.05).
        BrelmMeshNode* node = nodeWithId(numbering.node(i), i % 4, i / 4 % 4, i / 16 + 0.05 * (i % 5));
        // Every fifth node, starting with node 0, gets boundary id i % 3, so the ids 0, 1 and 2
        // all occur.
        if (i % 5 == 0)
            node->setBoundaryId(i % 3);
        mesh.addNode(node);
    }
    const BrelmMeshElementType kinds[] = {TRIANGLE, TETRAHEDRON, QUADRILATERAL, TETRAHEDRON};
    for (int i = 0; i < 30; ++i) {
        const BrelmMeshElementType type = kinds[random() % 4];
        std::vector<int> pool;
        // The index offsets 1, 4 and 5 step one along x, y or both, while 16 and 17 step one layer
        // up; with base below 30 the largest index is 46, inside the 48 nodes.
        const int base = static_cast<int>(random() % 30);
        for (int k : {0, 1, 4, 5, 16, 17})
            pool.push_back(numbering.node(base + k));
        // The six candidate nodes are shuffled and cut to three corners for a triangle or four for
        // the other kinds.
        std::shuffle(pool.begin(), pool.end(), random);
        pool.resize(type == TRIANGLE ? 3 : 4);
        // About one element in nine names its first corner twice, which gives an element with a
        // repeated node.
        if (random() % 9 == 0)
            pool[1] = pool[0];
        mesh.addElement(elementWithId(numbering.element(i), type, pool));
    }
}

// One change, applied alike to both meshes; the text it returns is compared as well as each mesh's
// own answers.
struct Change {
    const char* name;
    // What it observes beyond the mesh's own answers (a copied node's list, say).
    std::function<std::string(BrelmMesh&)> apply;
};

// A change that does nothing and observes nothing.
std::string none(BrelmMesh&) { return std::string(); }

} // namespace

TEST(BrelmMeshLazyEdges, AnswerAsEdgesBuiltAtOnceAfterEveryChange)
{
    // Node ids: dense runs from 1 to 48; sparse descending falls from 90000 in steps of 1013;
    // non-monotonic mixes values near -1000 and 1000, such as 1029 for index 1 and -995 for index
    // 2; repeated gives indices 40 to 47 the ids 1 to 8 again, and elements 23 to 29 reuse 1 to 7.
    const Numbering numberings[] = {
        {"dense", [](int i) { return i + 1; }, [](int i) { return i + 1; }},
        {"sparse descending", [](int i) { return 90000 - 1013 * i; }, [](int i) { return 7000 - 211 * i; }},
        {"non-monotonic", [](int i) { return (i * 29) % 53 + (i % 2 ? 1000 : -1000); },
         [](int i) { return (i * 17) % 31 - 15; }},
        {"repeated", [](int i) { return 1 + i % 40; }, [](int i) { return 1 + i % 23; }},
    };
    const Change changes[] = {
        {"nothing", none},
        {"connectivity built",
         [](BrelmMesh& m) {
             m.buildConnectivity();
             return std::string();
         }},
        {"element added",
         [](BrelmMesh& m) {
             // The node ids are copied out before addElement, and the new triangle takes element
             // 3's first three nodes in another order.
             const std::vector<int> n = m.getElements()[3]->getNodeIds();
             m.addElement(elementWithId(31337, TRIANGLE, {n[0], n[2], n[1]}));
             return std::string();
         }},
        {"element removed",
         [](BrelmMesh& m) {
             m.removeElement(m.getElements()[1]->getId());
             return std::string();
         }},
        {"node added under a taken id",
         [](BrelmMesh& m) {
             // A second node carrying the id of node 5 is added, then connectivity is built again
             // over it.
             m.addNode(nodeWithId(m.getNodes()[5]->getId(), 7, 7, 7));
             m.buildConnectivity();
             return std::string();
         }},
        {"node removed",
         [](BrelmMesh& m) {
             m.removeNode(m.getNodes()[6]->getId());
             return std::string();
         }},
        {"nodes removed and cleared",
         [](BrelmMesh& m) {
             m.removeNodes({m.getNodes()[2]->getId(), m.getNodes()[9]->getId()});
             m.clearNodes();
             return std::string();
         }},
        {"elements cleared",
         [](BrelmMesh& m) {
             m.clearElements();
             return std::string();
         }},
        {"element renumbered in place",
         [](BrelmMesh& m) {
             // Changes marked in place go through pointers the mesh hands out, so no call on the
             // mesh tells it about them.
             m.getElements()[0]->setId(4444);
             return std::string();
         }},
        {"element nodes changed in place",
         [](BrelmMesh& m) {
             BrelmMeshElement* e = m.getElements()[2];
             std::vector<int> ids = e->getNodeIds();
             ids[0] = m.getNodes()[47]->getId();
             e->setNodeIds(ids);
             return std::string();
         }},
        {"element kind changed in place",
         [](BrelmMesh& m) {
             m.getElements()[4]->setType(m.getElements()[4]->getType() == TRIANGLE ? PYRAMID : TRIANGLE);
             return std::string();
         }},
        {"element assigned in place",
         [](BrelmMesh& m) {
             *m.getElements()[5] = *m.getElements()[6];
             return std::string();
         }},
        {"node renumbered in place",
         [](BrelmMesh& m) {
             m.getNodes()[3]->setId(m.getNodes()[4]->getId());
             m.getNodes()[8]->setId(123456);
             return std::string();
         }},
        {"node boundary set in place",
         [](BrelmMesh& m) {
             for (size_t i = 0; i < m.getNodes().size(); i += 3)
                 m.getNodes()[i]->setBoundaryId(9);
             m.addBoundaryNode(m.getNodes()[1]->getId(), 4);
             return std::string();
         }},
        {"node assigned and its lists changed in place",
         [](BrelmMesh& m) {
             *m.getNodes()[10] = *m.getNodes()[11];
             // Removing a null edge and clearing one node's topology change that node's lists
             // without any call on the mesh.
             m.getNodes()[12]->removeAdjacentEdge(nullptr);
             m.getNodes()[13]->clearTopology();
             return std::string();
         }},
        {"node copied",
         [](BrelmMesh& m) {
             // The copy's edge ids and degree are returned, so a copy taken from the lazy mesh
             // must carry the same lists as one taken from the mesh built at once.
             const BrelmMeshNode copy(*m.getNodes()[14]);
             return "copy " + join(copy.getAdjacentEdgeIds()) + std::to_string(copy.getDegree());
         }},
        {"nodes moved",
         [](BrelmMesh& m) {
             for (BrelmMeshNode* n : m.getNodes())
                 n->setPosition(n->getPosition().getX() * 2, n->getPosition().getY(), 1);
             return std::string();
         }},
        {"refined",
         [](BrelmMesh& m) {
             m.refineElements({m.getElements()[0]->getId(), m.getElements()[7]->getId()});
             return std::string();
         }},
        {"coarsened",
         [](BrelmMesh& m) {
             for (const BrelmMeshElement* e : m.getElements()) {
                 const std::vector<int>& n = e->getNodeIds();
                 // Picks the first triangle whose first two corners differ and both exist, and
                 // moves the second onto the first so the triangle has a zero-length side before
                 // every element id goes to coarsenElements.
                 if (e->getType() == TRIANGLE && n[0] != n[1] && m.getNode(n[0]) && m.getNode(n[1])) {
                     m.getNode(n[1])->setPosition(m.getNode(n[0])->getPosition());
                     break;
                 }
             }
             std::vector<int> all;
             for (const BrelmMeshElement* e : m.getElements())
                 all.push_back(e->getId());
             m.coarsenElements(all);
             return std::string();
         }},
        {"copied and assigned",
         [](BrelmMesh& m) {
             // The mesh is copied and the copy assigned back, so both the copy constructor and
             // assignment must carry due edges across.
             BrelmMesh copy(m);
             m = copy;
             return std::string();
         }},
        {"edge added",
         [](BrelmMesh& m) {
             // An edge between the first and last node, under id 8888, is added by hand beside the
             // edges buildEdges made.
             auto* edge = new BrelmMeshEdge(m.getNodes()[0], m.getNodes()[47]);
             edge->setId(8888);
             m.addEdge(edge);
             return std::string();
         }},
        {"edges cleared",
         [](BrelmMesh& m) {
             m.clearEdges();
             return std::string();
         }},
        {"edges built again after a change",
         [](BrelmMesh& m) {
             // Element 0 is removed and buildEdges runs again, so a second build over a changed
             // mesh is compared too.
             m.removeElement(m.getElements()[0]->getId());
             m.buildEdges();
             return std::string();
         }},
    };
    for (const Numbering& numbering : numberings) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(numbering.name) + ", " + change.name);
            BrelmMesh atOnce;
            BrelmMesh lazily;
            fillMesh(atOnce, numbering);
            fillMesh(lazily, numbering);
            // Both meshes build edges and connectivity in the same order; only atOnce is then
            // asked for its count, which builds its edges now, while those of lazily stay due
            // until the change or the answers below reach them.
            atOnce.buildEdges();
            atOnce.buildConnectivity();
            lazily.buildEdges();
            lazily.buildConnectivity();
            ASSERT_GT(atOnce.getEdgeCount(), 0); // built here
            const std::string seenAtOnce = change.apply(atOnce);
            const std::string seenLazily = change.apply(lazily);
            // What each change observed beyond the mesh must match before the full edge answers of
            // the two meshes are compared.
            EXPECT_EQ(seenLazily, seenAtOnce);
            EXPECT_EQ(edgeAnswers(lazily), edgeAnswers(atOnce));
        }
    }
}

TEST(BrelmMeshLazyEdges, ElementsChangedAfterTheirEdgesWereBuiltChangeNothing)
{
    // Once built, the edges stay as the elements were: a later change of an element, whose
    // ticket is then stale, builds nothing again.
    BrelmMesh mesh;
    // Nodes 1 to 4 sit at (1, 0), (0, 0), (1, 1) and (0, 1).
    for (int id = 1; id <= 4; ++id)
        mesh.addNode(nodeWithId(id, id % 2, id / 3, 0));
    mesh.addElement(elementWithId(1, TRIANGLE, {1, 2, 3}));
    mesh.addElement(elementWithId(2, TRIANGLE, {2, 3, 4}));
    mesh.buildEdges();
    // Triangles {1, 2, 3} and {2, 3, 4} share side 2-3, leaving the five sides 1-2, 1-3, 2-3, 2-4
    // and 3-4.
    ASSERT_EQ(mesh.getEdgeCount(), 5);
    // Element 1 now names 1, 2 and 4 through its pointer, yet the count stays 5 and side 1-3 still
    // lists element 1.
    mesh.getElements()[0]->setNodeIds({1, 2, 4});
    EXPECT_EQ(mesh.getEdgeCount(), 5);
    EXPECT_EQ(mesh.findEdge(1, 3)->getAdjacentElementIds(), std::vector<int>({1}));
    // An element that left the mesh by copy carries no ticket.
    mesh.buildEdges();
    // After the fresh build element 1 has sides 1-2, 2-4 and 1-4, so changing a copy of element 2
    // must leave 1-4 with element 1 and 3-4 with element 2.
    BrelmMeshElement copy(*mesh.getElements()[1]);
    copy.setNodeIds({1, 1, 1});
    EXPECT_EQ(mesh.findEdge(1, 4)->getAdjacentElementIds(), std::vector<int>({1}));
    EXPECT_EQ(mesh.findEdge(3, 4)->getAdjacentElementIds(), std::vector<int>({2}));
}

TEST(BrelmMeshLazyEdges, ConcurrentReadersShareOneBuild)
{
    // Readers that meet edges still due, each by another road, all see the edges built once.
    const Numbering numbering{"dense", [](int i) { return i + 1; }, [](int i) { return i + 1; }};
    // The reference builds the same mesh at once, and its answers leave out lengths to match what
    // the threads record.
    BrelmMesh reference;
    fillMesh(reference, numbering);
    reference.buildEdges();
    reference.buildConnectivity();
    const std::vector<std::string> expected = edgeAnswers(reference, false);

    // Twenty rounds give the concurrent first reads more chances to interleave.
    for (int round = 0; round < 20; ++round) {
        BrelmMesh mesh;
        fillMesh(mesh, numbering);
        mesh.buildEdges();
        mesh.buildConnectivity();
        // Each thread counts itself in and spins until all six have, so their first calls start as
        // close together as possible.
        std::atomic<int> ready{0};
        const int threads = 6;
        std::vector<std::vector<std::string>> seen(threads);
        std::vector<int> firstAnswers(threads, -1);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < threads) {
                }
                // Thread t first reaches the edges by one of three roads chosen by t % 3, namely a
                // node's degree, the mesh's edge list, or findEdge on nodes 1 and 2, and only then
                // records every answer.
                switch (t % 3) {
                case 0:
                    firstAnswers[t] = mesh.getNodes()[t]->getDegree();
                    break;
                case 1:
                    firstAnswers[t] = static_cast<int>(mesh.getEdges().size());
                    break;
                default:
                    firstAnswers[t] = mesh.findEdge(1, 2) ? 1 : 0;
                    break;
                }
                seen[t] = edgeAnswers(mesh, false);
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        for (int t = 0; t < threads; ++t) {
            EXPECT_EQ(seen[t], expected);
            // The first answer each thread got is checked against the same question put to the
            // reference.
            const int want = t % 3 == 0   ? reference.getNodes()[t]->getDegree()
                             : t % 3 == 1 ? reference.getEdgeCount()
                                          : (reference.findEdge(1, 2) ? 1 : 0);
            EXPECT_EQ(firstAnswers[t], want);
        }
    }
}

} // namespace test_BrelmMeshLazyEdges_cpp
