// The engine's interface and its steps: settings and error state, list texts, components,
// input predicates and sanitising, relationships, point tests and assembly.
#include "BooleanTestMeshes.h"

#include "BrelmMeshEdge.h"
#include "BrelmMeshLazyEdges.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_MeshBooleanEngine_cpp {

using namespace boolean_test;
using Op = BrelmMeshBooleanOperation;

TEST(MeshBooleanEngine, DefaultsSettingsAndTimedEntries)
{
    // A fresh engine has the defaults below and statistics with every counter zero and success
    // false.
    BrelmMeshBooleanEngine engine;
    EXPECT_DOUBLE_EQ(engine.getTolerance(), 1e-6);
    EXPECT_EQ(engine.getMaxThreads(), 8);
    EXPECT_FALSE(engine.isUsingGPU());
    EXPECT_FALSE(engine.hasError());
    EXPECT_EQ(engine.getLastError(), "");
    const auto s = engine.getLastStatistics();
    EXPECT_EQ(s.intersectionCount + s.resultNodeCount + s.resultElementCount + s.repairCount, 0);
    EXPECT_EQ(s.elapsedSeconds, 0.0);
    EXPECT_FALSE(s.success);

    // Setters store values as given, so 0 threads and a negative tolerance read back unchanged;
    // the tolerance is restored because later calls use it.
    engine.setMaxThreads(0);
    engine.setTolerance(-1.0);
    EXPECT_EQ(engine.getMaxThreads(), 0);
    EXPECT_EQ(engine.getTolerance(), -1.0);
    engine.setTolerance(1e-6);

    const auto a = makeBox(0, 0, 0, 1, 1, 1);
    const auto b = makeBox(5, 5, 5, 6, 6, 6);
    // Operation 7 on disjoint boxes yields no mesh and sets no error text, but the call is still
    // timed: elapsed time is positive and success stays false.
    std::unique_ptr<BrelmMesh> r(engine.performBoolean(a.get(), b.get(), static_cast<Op>(7)));
    EXPECT_FALSE(r);
    EXPECT_FALSE(engine.hasError());
    EXPECT_EQ(engine.getLastError(), "");
    EXPECT_FALSE(engine.getLastStatistics().success);
    EXPECT_GT(engine.getLastStatistics().elapsedSeconds, 0.0);

    // A null operand sets the error text and leaves elapsed time at 0.
    r.reset(engine.performBoolean(nullptr, b.get(), Op::Union));
    EXPECT_FALSE(r);
    EXPECT_TRUE(engine.hasError());
    EXPECT_EQ(engine.getLastError(), "Input mesh is null");
    EXPECT_EQ(engine.getLastStatistics().elapsedSeconds, 0.0);

    // This entry returns the union but leaves success false and elapsed time 0 while still
    // recording 24 result elements, 12 per box.
    r.reset(engine.computeUnion(a.get(), b.get()));
    ASSERT_TRUE(r);
    EXPECT_FALSE(engine.getLastStatistics().success);
    EXPECT_EQ(engine.getLastStatistics().elapsedSeconds, 0.0);
    EXPECT_EQ(engine.getLastStatistics().resultElementCount, 24);
    r.reset(engine.performBoolean(a.get(), b.get(), Op::Union));
    ASSERT_TRUE(r);
    EXPECT_TRUE(engine.getLastStatistics().success);

    // After rejectRepair, the error text and statistics carry over to a copy and to an assigned
    // engine.
    Access::rejectRepair(engine);
    EXPECT_EQ(engine.getLastError(), "BrelmMeshBooleanEngine::rejectRepairRequest is disabled in strict mode");
    const BrelmMeshBooleanEngine copy(engine);
    EXPECT_TRUE(copy.hasError());
    EXPECT_EQ(copy.getLastError(), engine.getLastError());
    BrelmMeshBooleanEngine assigned;
    assigned = engine;
    EXPECT_EQ(assigned.getLastStatistics().resultElementCount, engine.getLastStatistics().resultElementCount);
}

TEST(MeshBooleanEngine, DisjointAndNestedOperandsNeedNoIntersection)
{
    const auto a = makeBox(0, 0, 0, 1, 1, 1);
    const auto far = makeBox(3, 0, 0, 4, 1, 1);
    const auto inner = makeBox(0.25, 0.25, 0.25, 0.75, 0.75, 0.75);
    BrelmMeshBooleanEngine engine;
    struct Case {
        const BrelmMesh* first;
        const BrelmMesh* second;
        Op op;
        int elements;
        double volume;
    };
    // A box is 12 triangles of volume 1 and the inner box has edge 0.5, so volume 0.125; a minus
    // inner keeps both shells, 24 triangles, volume 1 - 0.125 = 0.875, and the symmetric
    // difference equals it because inner lies wholly in a.
    const Case cases[] = {
        {a.get(), far.get(), Op::Union, 24, 2.0},
        {a.get(), far.get(), Op::Intersection, 0, 0.0},
        {a.get(), far.get(), Op::Subtraction, 12, 1.0},
        {a.get(), far.get(), Op::SymmetricDifference, 24, 2.0},
        {inner.get(), a.get(), Op::Union, 12, 1.0},
        {inner.get(), a.get(), Op::Intersection, 12, 0.125},
        {inner.get(), a.get(), Op::Subtraction, 0, 0.0},
        {a.get(), inner.get(), Op::Subtraction, 24, 0.875},
        {a.get(), inner.get(), Op::SymmetricDifference, 24, 0.875},
        {a.get(), a.get(), Op::SymmetricDifference, 0, 0.0},
    };
    for (const Case& c : cases) {
        // Traced by operation number, as the cases differ mainly by operation.
        SCOPED_TRACE(static_cast<int>(c.op));
        std::unique_ptr<BrelmMesh> r(engine.performBoolean(c.first, c.second, c.op));
        ASSERT_TRUE(r) << engine.getLastError();
        EXPECT_EQ(r->getElementCount(), c.elements);
        EXPECT_NEAR(volume(*r), c.volume, 1e-12);
    }
}

TEST(MeshBooleanEngine, ListTextsNameThePosition)
{
    BrelmMeshBooleanEngine engine;
    const auto a = makeBox(0, 0, 0, 1, 1, 1);
    // An empty list and a list with a null entry each have their own error text.
    EXPECT_FALSE(std::unique_ptr<BrelmMesh>(engine.computeUnion(std::vector<const BrelmMesh*>{})));
    EXPECT_EQ(engine.getLastError(), "Input mesh list is empty");
    EXPECT_FALSE(std::unique_ptr<BrelmMesh>(engine.computeUnion({a.get(), nullptr, a.get()})));
    EXPECT_EQ(engine.getLastError(), "Input mesh list contains null mesh");
    // A mesh of one triangle over missing nodes is empty once sanitised.
    BrelmMesh collapsed;
    // The node ids do not exist in the mesh, so sanitising removes the triangle and leaves the
    // mesh empty.
    addTriangle(collapsed, 987654321, 987654322, 987654323);
    EXPECT_FALSE(std::unique_ptr<BrelmMesh>(engine.computeUnion({a.get(), &collapsed})));
    // List forms name the failing position; the two-mesh forms say Source for the first operand
    // and Cut for the second.
    EXPECT_EQ(engine.getLastError(), "input[1] became empty after boolean sanitization");
    EXPECT_FALSE(std::unique_ptr<BrelmMesh>(engine.computeUnion(&collapsed, a.get())));
    EXPECT_EQ(engine.getLastError(), "Source mesh became empty after boolean sanitization");
    EXPECT_FALSE(std::unique_ptr<BrelmMesh>(engine.computeSubtraction(a.get(), &collapsed)));
    EXPECT_EQ(engine.getLastError(), "Cut mesh became empty after boolean sanitization");

    // One mesh: a copy whatever the operation.
    std::unique_ptr<BrelmMesh> one(engine.performBoolean({a.get()}, static_cast<Op>(11)));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->getElementCount(), 12);
    // An operation outside the range with single-component inputs.
    const auto b = makeBox(0.5, 0.5, 0.5, 2, 2, 2);
    // With two overlapping boxes the same value 11 fails with the reduction error.
    EXPECT_FALSE(std::unique_ptr<BrelmMesh>(engine.performBoolean({a.get(), b.get()}, static_cast<Op>(11))));
    EXPECT_EQ(engine.getLastError(), "Multi-input boolean reduction failed");
}

TEST(MeshBooleanEngine, LowDimensionalOperandsTakeTheirOwnRoad)
{
    BrelmMeshBooleanEngine engine;
    const auto a = makeBox(0, 0, 0, 1, 1, 1);
    // Two loose nodes with no elements.
    BrelmMesh points;
    addNode(points, 0.5, 0.5, 0.5);
    addNode(points, 3, 0.5, 0.5);
    // The point inside the box adds nothing to the union; the one outside stays.
    std::unique_ptr<BrelmMesh> u(engine.computeUnion(a.get(), &points));
    ASSERT_TRUE(u);
    EXPECT_FALSE(engine.hasError());
    EXPECT_EQ(u->getElementCount(), 12);
    // 8 box nodes plus the outside point give 9; the point at the centre is dropped.
    EXPECT_EQ(u->getNodeCount(), 9);
}

TEST(MeshBooleanEngine, ComponentsFollowOneDefinition)
{
    BrelmMeshBooleanEngine engine;
    struct Case {
        const char* name;
        std::function<void(BrelmMesh&)> build;
        int count;
    };
    // As the cases show, a shared corner, a hanging edge, or even a whole side shared by two boxes
    // leaves the pieces apart, and each loose node counts as one component.
    const Case cases[] = {
        {"empty", [](BrelmMesh&) {}, 0},
        {"five nodes",
         [](BrelmMesh& m) {
             for (int i = 0; i < 5; ++i)
                 addNode(m, i, 0, 0);
         },
         5},
        {"two triangles sharing a corner",
         [](BrelmMesh& m) {
             const int o = addNode(m, 0, 0, 0);
             addTriangle(m, o, addNode(m, 1, 0, 0), addNode(m, 0, 1, 0));
             addTriangle(m, o, addNode(m, -1, 0, 0), addNode(m, 0, -1, 0));
         },
         2},
        {"triangle with a hanging edge and a loose node",
         [](BrelmMesh& m) {
             const int o = addNode(m, 0, 0, 0);
             addTriangle(m, o, addNode(m, 1, 0, 0), addNode(m, 0, 1, 0));
             m.buildEdges();
             m.addEdge(new BrelmMeshEdge(m.getNode(o), m.getNode(addNode(m, 0, 0, 5))));
             addNode(m, 9, 9, 9);
         },
         3},
        {"two boxes touching along an edge",
         [](BrelmMesh& m) {
             for (const auto& box : {makeBox(0, 0, 0, 1, 1, 1), makeBox(1, 1, 0, 2, 2, 1)}) {
                 std::map<int, int> ids;
                 for (const BrelmMeshNode* n : box->getNodes()) {
                     const BrelmPoint3D p = n->getPosition();
                     int found = -1;
                     for (const BrelmMeshNode* q : m.getNodes())
                         if (q->getPosition().distanceTo(p) == 0.0)
                             found = q->getId();
                     // Nodes are matched by exact position so the second box reuses the two nodes
                     // on the shared side; the map turns each box-local id into the combined
                     // mesh's id.
                     ids[n->getId()] = found >= 0 ? found : addNode(m, p.getX(), p.getY(), p.getZ());
                 }
                 for (const BrelmMeshElement* e : box->getElements())
                     addTriangle(m, ids[e->getNodeIds()[0]], ids[e->getNodeIds()[1]], ids[e->getNodeIds()[2]]);
             }
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMesh mesh;
        c.build(mesh);
        EXPECT_EQ(Access::countConnectedComponents(engine, &mesh), c.count);
        // split must give one piece per counted component.
        EXPECT_EQ(static_cast<int>(Access::split(engine, &mesh).size()), c.count);
    }
    EXPECT_EQ(Access::countConnectedComponents(engine, nullptr), 0);

    // Extraction ignores positions out of range and elements whose node is missing.
    BrelmMesh mesh;
    const int a = addNode(mesh, 0, 0, 0), b = addNode(mesh, 1, 0, 0), c = addNode(mesh, 0, 1, 0);
    addTriangle(mesh, a, b, c);
    addTriangle(mesh, a, c, 987654321);
    // Positions -1 and 7 are out of range and position 1 is the triangle with a missing node, so
    // only position 0 remains: 1 triangle over 3 nodes.
    std::unique_ptr<BrelmMesh> piece(Access::extractElements(engine, &mesh, {-1, 0, 1, 7}));
    EXPECT_EQ(piece->getElementCount(), 1);
    EXPECT_EQ(piece->getNodeCount(), 3);
}

TEST(MeshBooleanEngine, SanitisingDropsDefects)
{
    BrelmMeshBooleanEngine engine;
    const auto box = makeBox(0, 0, 0, 1, 1, 1);
    EXPECT_FALSE(Access::needsSanitization(engine, box.get()));
    EXPECT_FALSE(Access::hasEmbedded(engine, box.get()));

    BrelmMesh mesh;
    const int a = addNode(mesh, 0, 0, 0), b = addNode(mesh, 1, 0, 0), c = addNode(mesh, 0, 1, 0);
    const int d = addNode(mesh, 1, 1, 0), e = addNode(mesh, 2, 0, 0);
    addTriangle(mesh, a, b, c);
    // The reversed twin, the collinear triangle a, b, e on the x axis and the edge a-d added in
    // both directions are the defects; b, d, c is sound.
    addTriangle(mesh, a, c, b);   // the same corners reversed
    addTriangle(mesh, a, b, e);   // collinear
    addTriangle(mesh, b, d, c);
    mesh.addEdge(new BrelmMeshEdge(mesh.getNode(a), mesh.getNode(d)));
    mesh.addEdge(new BrelmMeshEdge(mesh.getNode(d), mesh.getNode(a)));
    EXPECT_TRUE(Access::needsSanitization(engine, &mesh));
    std::unique_ptr<BrelmMesh> clean(Access::sanitize(engine, &mesh));
    ASSERT_TRUE(clean);
    // Of the reversed pair one triangle survives, along with b, d, c.
    EXPECT_EQ(clean->getElementCount(), 2);
    // The sides of the dropped triangles stay as edges, and so do their nodes.
    EXPECT_EQ(clean->getNodeCount(), 5);
    // Sanitising its own output finds nothing more to fix.
    EXPECT_FALSE(Access::needsSanitization(engine, clean.get()));

    // Coincident nodes are a defect; nodes half a quantum apart in different keys are not.
    BrelmMesh twins;
    addNode(twins, 0, 0, 0);
    addNode(twins, 0, 0, 0);
    EXPECT_TRUE(Access::needsSanitization(engine, &twins));
    BrelmMesh apart;
    // The two nodes sit either side of 0.5e-6, so they fall in different keys and are not
    // reported, though only 0.5e-6 apart, closer than the default tolerance.
    addNode(apart, 0.5e-6 - 0.25e-6, 0, 0);
    addNode(apart, 0.5e-6 + 0.25e-6, 0, 0);
    EXPECT_FALSE(Access::needsSanitization(engine, &apart));
}

TEST(MeshBooleanEngine, EmbeddedCurvesAreStrippedAndFreeOnesStay)
{
    BrelmMeshBooleanEngine engine;
    auto box = makeBox(0, 0, 0, 1, 1, 1);
    // The diagonal of the bottom face that its triangles do not use.
    int n[4] = {};
    for (const BrelmMeshNode* node : box->getNodes()) {
        const BrelmPoint3D p = node->getPosition();
        if (p.getZ() == 0.0)
            n[(p.getX() == 1.0) + 2 * (p.getY() == 1.0)] = node->getId();
    }
    // Whichever bottom diagonal the triangles already use, the other one is added, so the new edge
    // lies in the face but is no triangle's side.
    const bool used03 = box->findEdge(n[0], n[3]) != nullptr;
    const int from = used03 ? n[1] : n[0];
    const int to = used03 ? n[2] : n[3];
    box->addEdge(new BrelmMeshEdge(box->getNode(from), box->getNode(to)));
    EXPECT_TRUE(Access::hasEmbedded(engine, box.get()));
    std::unique_ptr<BrelmMesh> stripped(Access::stripClone(engine, box.get()));
    // A triangulated box has 12 box edges plus 6 face diagonals, 18 in all; the added diagonal
    // makes 19 and stripping removes it.
    EXPECT_EQ(stripped->getEdgeCount(), 18);
    EXPECT_FALSE(Access::hasEmbedded(engine, stripped.get()));

    auto spike = makeBox(0, 0, 0, 1, 1, 1);
    const int tip = addNode(*spike, 0.5, 0.5, 3.0);
    // This edge leaves the surface for a point above the box, so it is not embedded.
    spike->addEdge(new BrelmMeshEdge(spike->getNodes()[0], spike->getNode(tip)));
    EXPECT_FALSE(Access::hasEmbedded(engine, spike.get()));
}

// The input checks answer from the elements while the edges wait to be built, and must give
// what they give on built edges; the open-surface test still leaves the elements' sides as
// the edge list.
TEST(MeshBooleanEngine, InputChecksAnswerAlikeWhetherEdgesWaitOrAreBuilt)
{
    struct Case {
        const char* name;
        std::unique_ptr<BrelmMesh> mesh;
        // Cases marked plain have only triangles and quadrilaterals of distinct nodes, so their
        // edges are expected still to be waiting after the four checks.
        bool plain; // triangles and quadrilaterals of distinct nodes only
    };
    std::vector<Case> cases;
    cases.push_back({"closed box", makeBox(0, 0, 0, 1, 1, 1), true});
    cases.push_back({"open sheet", makeSheet(0, 0, 1, 1, 0, 3), true});
    {
        auto holed = makeBox(0, 0, 0, 1, 1, 1);
        // Removing one triangle leaves a hole.
        holed->removeElement(holed->getElements()[0]->getId());
        cases.push_back({"box with a hole", std::move(holed), true});
    }
    {
        auto two = makeBox(0, 0, 0, 1, 1, 1);
        std::unordered_map<int, int> map;
        const auto other = makeBox(3, 0, 0, 4, 1, 1);
        for (const BrelmMeshNode* node : other->getNodes()) {
            const BrelmPoint3D p = node->getPosition();
            // The second box's nodes are added afresh, so the two boxes share no node and form 2
            // components.
            map[node->getId()] = addNode(*two, p.getX(), p.getY(), p.getZ());
        }
        for (const BrelmMeshElement* e : other->getElements())
            addTriangle(*two, map[e->getNodeIds()[0]], map[e->getNodeIds()[1]], map[e->getNodeIds()[2]]);
        cases.push_back({"two boxes", std::move(two), true});
    }
    {
        auto quads = std::make_unique<BrelmMesh>();
        int v[6];
        for (int i = 0; i < 6; ++i)
            v[i] = addNode(*quads, i % 3, i / 3, 0);
        quads->addElement(new BrelmMeshElement(QUADRILATERAL, {v[0], v[1], v[4], v[3]}));
        quads->addElement(new BrelmMeshElement(QUADRILATERAL, {v[1], v[2], v[5], v[4]}));
        cases.push_back({"quadrilateral strip", std::move(quads), true});
    }
    {
        // Two triangles that share a side and an id: the side has one element.
        auto twins = makeSheet(0, 0, 1, 1, 0, 1);
        // Both triangles now carry the first id.
        twins->getElements()[1]->setId(twins->getElements()[0]->getId());
        cases.push_back({"two triangles with one id", std::move(twins), true});
    }
    {
        auto tetra = std::make_unique<BrelmMesh>();
        int v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = addNode(*tetra, i == 1, i == 2, i == 3);
        tetra->addElement(new BrelmMeshElement(TETRAHEDRON, {v[0], v[1], v[2], v[3]}));
        cases.push_back({"one tetrahedron", std::move(tetra), false});
    }
    BrelmMeshBooleanEngine engine;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMesh& mesh = *c.mesh;
        // This first build leaves the edges waiting, so the four answers below come from the
        // elements alone.
        mesh.buildEdges();
        const bool waitingSanitize = Access::needsSanitization(engine, &mesh);
        const bool waitingEmbedded = Access::hasEmbedded(engine, &mesh);
        const int waitingComponents = Access::countConnectedComponents(engine, &mesh);
        const bool waitingOpen = Access::likelyOpen(engine, &mesh);
        // Plain elements need none of their edges built for these answers.
        EXPECT_EQ(brelm_internal::LazyEdges::waiting(mesh), c.plain);

        // The edges are built for real before the same four answers are asked for again.
        mesh.buildEdges();
        ASSERT_GT(mesh.getEdgeCount(), 0);
        EXPECT_EQ(Access::needsSanitization(engine, &mesh), waitingSanitize);
        EXPECT_EQ(Access::hasEmbedded(engine, &mesh), waitingEmbedded);
        EXPECT_EQ(Access::countConnectedComponents(engine, &mesh), waitingComponents);
        EXPECT_EQ(Access::likelyOpen(engine, &mesh), waitingOpen);
    }
    // Closed box, open sheet and the 2 components of the two boxes.
    EXPECT_FALSE(Access::likelyOpen(engine, cases[0].mesh.get()));
    EXPECT_TRUE(Access::likelyOpen(engine, cases[1].mesh.get()));
    EXPECT_EQ(Access::countConnectedComponents(engine, cases[3].mesh.get()), 2);

    // A free edge goes when the open-surface test rebuilds the edges from the elements.
    auto box = makeBox(0, 0, 0, 1, 1, 1);
    const int tip = addNode(*box, 0.5, 0.5, 3.0);
    box->addEdge(new BrelmMeshEdge(box->getNodes()[0], box->getNode(tip)));
    ASSERT_EQ(box->getEdgeCount(), 19);
    EXPECT_FALSE(Access::likelyOpen(engine, box.get()));
    // The open-surface check rebuilds the edge list from the elements, so the free edge is gone
    // afterwards: 19 before, 18 after.
    EXPECT_EQ(box->getEdgeCount(), 18);
}

TEST(MeshBooleanEngine, OpenSurfacesAndPlanes)
{
    BrelmMeshBooleanEngine engine;
    const auto box = makeBox(0, 0, 0, 1, 1, 1);
    EXPECT_FALSE(Access::likelyOpen(engine, box.get()));
    BrelmMesh square;
    const int a = addNode(square, 0, 0, 0), b = addNode(square, 1, 0, 0), c = addNode(square, 1, 1, 0),
              d = addNode(square, 0, 1, 0);
    addTriangle(square, a, b, c);
    addTriangle(square, a, c, d);
    // The two triangles of the square leave a border, so it counts as open.
    EXPECT_TRUE(Access::likelyOpen(engine, &square));

    BrelmMesh other;
    const int e = addNode(other, 2, 0, 0), f = addNode(other, 3, 0, 0), g = addNode(other, 3, 1, 0);
    addTriangle(other, e, f, g);
    Access::PlaneFrame frame;
    // Both meshes lie in z = 0, so the fitted normal is plus or minus the z axis.
    ASSERT_TRUE(Access::fitCommonPlane(engine, &square, &other, 1e-6, frame));
    EXPECT_NEAR(std::fabs(frame.normal.z()), 1.0, 1e-12);
    // Lifting one corner by 2e-6, twice the tolerance, must make the fit fail and leave the frame
    // invalid.
    other.getNode(g)->setPosition(3, 1, 2 * 1e-6);
    Access::PlaneFrame lifted;
    EXPECT_FALSE(Access::fitCommonPlane(engine, &square, &other, 1e-6, lifted));
    EXPECT_FALSE(lifted.valid);
    BrelmMesh line;
    for (int i = 0; i < 3; ++i)
        addNode(line, i, 0, 0);
    Access::PlaneFrame none;
    // Collinear points with no second mesh give no plane.
    EXPECT_FALSE(Access::fitCommonPlane(engine, &line, nullptr, 1e-6, none));
}

TEST(MeshBooleanEngine, RelationshipsFromBoxesAndPointTests)
{
    BrelmMeshBooleanEngine engine;
    const auto a = makeBox(0, 0, 0, 1, 1, 1);
    const auto apart = makeBox(1 + 2e-6, 0, 0, 2, 1, 1);
    const auto barely = makeBox(1 + 0.5e-6, 0, 0, 2, 1, 1);
    const auto inner = makeBox(0.25, 0.25, 0.25, 0.75, 0.75, 0.75);
    const auto sphere = makeSphere(0, 0, 0, 1.0, 24, 12);
    const auto cornerCube = makeBox(0.8, 0.8, 0.8, 0.95, 0.95, 0.95);
    const auto centreCube = makeBox(-0.2, -0.2, -0.2, 0.2, 0.2, 0.2);
    BrelmMesh empty;
    // A 2e-6 gap exceeds the 1e-6 tolerance and gives 0, while a 0.5e-6 gap falls within it and
    // gives 3.
    EXPECT_EQ(Access::relationship(engine, a.get(), apart.get()), 0);
    EXPECT_EQ(Access::relationship(engine, a.get(), barely.get()), 3);
    EXPECT_EQ(Access::relationship(engine, &empty, a.get()), 0);
    // 1 when the first lies inside the second, 2 the other way round; identical boxes also give 1.
    EXPECT_EQ(Access::relationship(engine, inner.get(), a.get()), 1);
    EXPECT_EQ(Access::relationship(engine, a.get(), inner.get()), 2);
    EXPECT_EQ(Access::relationship(engine, a.get(), a.get()), 1);
    // The corner cube lies wholly outside the sphere, its nearest corner 0.8 * sqrt(3) = 1.39 from
    // the centre, yet inside the sphere's bounding box, and the answer is 3, not 0.
    EXPECT_EQ(Access::relationship(engine, cornerCube.get(), sphere.get()), 3);
    EXPECT_EQ(Access::relationship(engine, centreCube.get(), sphere.get()), 1);
    // A null first operand gives 3.
    EXPECT_EQ(Access::relationship(engine, nullptr, a.get()), 3);
}

TEST(MeshBooleanEngine, PointTests)
{
    BrelmMeshBooleanEngine engine;
    const auto a = makeBox(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(Access::inside(engine, BrelmPoint3D(0.5, 0.5, 0.5), a.get()));
    EXPECT_FALSE(Access::inside(engine, BrelmPoint3D(3, 0.5, 0.5), a.get()));
    BrelmMesh empty;
    EXPECT_FALSE(Access::inside(engine, BrelmPoint3D(0.5, 0.5, 0.5), &empty));
    // A ray through the shared diagonal of a face counts one crossing.
    EXPECT_TRUE(Access::inside(engine, BrelmPoint3D(0.5, 0.5, 0.5), a.get()));
    // A point on the top face counts as near, as does one 0.5e-6 past x = 1; 2e-6 above the top
    // face does not.
    EXPECT_TRUE(Access::near(engine, BrelmPoint3D(0.5, 0.5, 1.0), a.get()));
    EXPECT_FALSE(Access::near(engine, BrelmPoint3D(0.5, 0.5, 1.0 + 2e-6), a.get()));
    EXPECT_TRUE(Access::near(engine, BrelmPoint3D(1.0 + 0.5e-6, 0.5, 1.0), a.get()));
    EXPECT_FALSE(Access::near(engine, BrelmPoint3D(1.1, 0.5, 1.0), a.get()));

    BrelmPoint3D hit;
    const BrelmPoint3D t0(0, 0, 0), t1(1, 0, 0), t2(0, 1, 0);
    // The segment ends on the triangle's plane inside it, so it hits at z = 0.
    EXPECT_TRUE(Access::segmentHit(engine, {0.2, 0.2, -1}, {0.2, 0.2, 0}, t0, t1, t2, hit));
    EXPECT_EQ(hit.getZ(), 0.0);
    // A segment lying in the triangle's plane does not count as a hit.
    EXPECT_FALSE(Access::segmentHit(engine, {0.2, 0.2, 0}, {0.3, 0.3, 0}, t0, t1, t2, hit));

    // A fold: corners on the surface, centroid off it.
    BrelmMesh fold;
    // Each corner lies on the box's surface, but the centroid (1/3, 1/3, 2/3) lies inside the box,
    // off its surface.
    const int p = addNode(fold, 0, 0, 0), q = addNode(fold, 1, 0, 1), r = addNode(fold, 0, 1, 1);
    addTriangle(fold, p, q, r);
    EXPECT_FALSE(Access::embedded(engine, fold.getElements()[0], &fold, a.get()));
    // On the bottom face every ray leaves through the top as well: the samples are on it.
    BrelmMesh flat;
    const int u = addNode(flat, 0.1, 0.1, 0), v = addNode(flat, 0.1, 0.9, 0), w = addNode(flat, 0.9, 0.1, 0);
    addTriangle(flat, u, v, w);
    EXPECT_TRUE(Access::embedded(engine, flat.getElements()[0], &flat, a.get()));
    EXPECT_EQ(Access::classifyElement(engine, flat.getElements()[0], &flat, a.get()), 2);
}

TEST(MeshBooleanEngine, IntersectingPairsAndFragmentSelection)
{
    BrelmMeshBooleanEngine engine;
    BrelmMesh one, two;
    addTriangle(one, addNode(one, 0, 0, 0), addNode(one, 2, 0, 0), addNode(one, 0, 2, 0));
    addTriangle(two, addNode(two, 0.5, 0.5, -1), addNode(two, 0.5, 0.5, 1), addNode(two, 1.0, 0.2, 0.5));
    // Triangle two crosses z = 0 along a segment inside triangle one, so there is one non-coplanar
    // pair with two points.
    const auto pairs = Access::detect(engine, &one, &two);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].intersectionPoints.size(), 2u);
    EXPECT_FALSE(pairs[0].coplanar);
    const auto far = makeBox(5, 5, 5, 6, 6, 6);
    EXPECT_TRUE(Access::detect(engine, &one, far.get()).empty());

    const auto a = makeBox(0, 0, 0, 2, 2, 2);
    const auto b = makeBox(1, 0.5, 0.5, 3, 1.5, 1.5);
    // Code 4 on these overlapping boxes selects nothing; code 0 with no second mesh keeps all 12
    // of a's triangles.
    std::unique_ptr<BrelmMesh> none(Access::select(engine, a.get(), b.get(), 4));
    EXPECT_EQ(none->getElementCount(), 0);
    std::unique_ptr<BrelmMesh> all(Access::select(engine, a.get(), nullptr, 0));
    EXPECT_EQ(all->getElementCount(), 12);
}

TEST(MeshBooleanEngine, AppendingWeldsAndDropsDuplicates)
{
    BrelmMeshBooleanEngine engine;
    const auto box = makeBox(0, 0, 0, 1, 1, 1);
    BrelmMesh target;
    Access::appendDedup(engine, &target, box.get(), false);
    EXPECT_EQ(target.getNodeCount(), 8);
    EXPECT_EQ(target.getElementCount(), 12);
    // A second append of the same box adds no nodes and no elements, whatever the flag.
    Access::appendDedup(engine, &target, box.get(), true);
    EXPECT_EQ(target.getNodeCount(), 8);
    EXPECT_EQ(target.getElementCount(), 12);

    // A quadrilateral whose corners 1 and 2 weld keeps the triangle (0, 1, 3).
    BrelmMesh quad;
    // q1 and q2 are 1e-9 apart, well inside the tolerance, so they weld.
    const int q0 = addNode(quad, 0, 0, 0), q1 = addNode(quad, 1, 0, 0), q2 = addNode(quad, 1, 1e-9, 0),
              q3 = addNode(quad, 0, 1, 0);
    quad.addElement(new BrelmMeshElement(QUADRILATERAL, {q0, q1, q2, q3}));
    BrelmMesh welded;
    Access::appendDedup(engine, &welded, &quad, false);
    ASSERT_EQ(welded.getElementCount(), 1);
    EXPECT_EQ(welded.getNodeCount(), 3);

    // Greedy merging in node order: 0.6 t joins the first node, 1.2 t stays.
    BrelmMesh line;
    addNode(line, 0, 0, 0);
    addNode(line, 0.6e-3, 0, 0);
    addNode(line, 1.2e-3, 0, 0);
    // Distances are taken to the surviving node at 0, so 1.2e-3 stays though it is only 0.6e-3
    // from the merged node.
    Access::mergeCloseNodes(engine, &line, 1e-3);
    EXPECT_EQ(line.getNodeCount(), 2);

    BrelmMesh loose;
    addNode(loose, 0, 0, 0);
    // A lone node with no elements is kept.
    Access::cleanTopology(engine, &loose);
    EXPECT_EQ(loose.getNodeCount(), 1);

    std::unique_ptr<BrelmMesh> conformal(Access::assemble(engine, box.get(), box.get(), Op::Conformal));
    // Conformal assembly of a box with itself gives no elements.
    EXPECT_EQ(conformal->getElementCount(), 0);
}

TEST(MeshBooleanEngine, CoplanarFallbackAnswersFromTheContact)
{
    BrelmMeshBooleanEngine engine;
    const auto a = makeBox(0, 0, 0, 1, 1, 1);
    const auto b = makeBox(1, 0, 0, 2, 1, 1);
    // The boxes share the face x = 1; code 0 gives the union: 24 triangles less the 4 of the two
    // shared faces makes 20, and 16 nodes less the 4 shared makes 12.
    std::unique_ptr<BrelmMesh> u(Access::coplanarFallback(engine, a.get(), b.get(), 0));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->getElementCount(), 20);
    EXPECT_EQ(u->getNodeCount(), 12);
    EXPECT_TRUE(closedAndOriented(*u));
    // Code 1 gives an empty result without setting an error, as the boxes touch only across the
    // shared face.
    std::unique_ptr<BrelmMesh> i(Access::coplanarFallback(engine, a.get(), b.get(), 1));
    ASSERT_TRUE(i);
    EXPECT_EQ(i->getElementCount(), 0);
    EXPECT_FALSE(engine.hasError());
    // Code 2 gives a's 12 triangles, and code 4 a result with all 16 nodes.
    std::unique_ptr<BrelmMesh> s(Access::coplanarFallback(engine, a.get(), b.get(), 2));
    EXPECT_EQ(s->getElementCount(), 12);
    std::unique_ptr<BrelmMesh> c(Access::coplanarFallback(engine, a.get(), b.get(), 4));
    EXPECT_EQ(c->getNodeCount(), 16);
    // Code 9 is refused with the error text checked below.
    EXPECT_FALSE(Access::coplanarFallback(engine, a.get(), b.get(), 9));
    EXPECT_EQ(engine.getLastError(), "Pure coplanar fallback does not support this operation");
}

} // namespace test_MeshBooleanEngine_cpp
