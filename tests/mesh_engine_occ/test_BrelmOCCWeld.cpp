/*
 * Tests the helpers that weld per-face meshes into one merged mesh. Nodes may weld when their
 * face, vertex, edge and surface tags agree and their distance is within tolerance. Triangles that
 * collapse while merging are dropped, twin triangles of double-sided faces are marked, and meshes
 * can be deep-copied. Shape and face attribute maps are also built and checked. The helpers Node
 * and Triangle fill a scratch face mesh. State aims a WeldState at the merged target with welding
 * and tagging on, and weldNode and mergeFaceMesh then add to that target.
 */
#include "BrelmOCCFaceAdapter.h"
#include "BrelmOCCWeld.h"
#include "OccTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <gtest/gtest.h>

namespace test_BrelmOCCWeld_cpp {

using namespace brelmocc_internal;

namespace {

// Node sets the attributes and the boundary flag before adding the node, so welding sees them from
// the start.
BrelmMeshNode* Node(BrelmMesh& mesh, double x, double y, double z, const AttributeMap& attributes = {},
                    bool boundary = false)
{
    BrelmMeshNode* node = new BrelmMeshNode(x, y, z);
    node->setAttributes(attributes);
    node->setOnBoundary(boundary);
    mesh.addNode(node);
    return node;
}

void Triangle(BrelmMesh& mesh, int a, int b, int c)
{
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {a, b, c}));
}

// Only the address of merged is stored, so merged must outlive the returned state.
WeldState State(BrelmMesh& merged, double tolerance = 0.1)
{
    WeldState state;
    state.weld = true;
    state.weldTolerance = tolerance;
    state.tag = true;
    state.mesh = &merged;
    return state;
}

} // namespace

TEST(BrelmOCCWeld, ReadIntAttributeTable)
{
    struct Case {
        const char* value;
        int expected;
    };
    // Leading spaces and a plus sign are accepted, and digits before trailing text still count
    // ("12abc" gives 12). Text, an empty string and a value too large for int ("99999999999") all
    // give -1.
    const Case cases[] = {{"42", 42},   {"  -7", -7}, {"12abc", 12}, {"abc", -1},
                          {"", -1},     {"99999999999", -1}, {"+3", 3}};
    for (const Case& c : cases) {
        BrelmMeshNode node(0, 0, 0);
        node.setAttribute("k", c.value);
        EXPECT_EQ(readIntAttribute(&node, "k"), c.expected) << c.value;
    }
    BrelmMeshNode bare(0, 0, 0);
    // A missing key and a null node give the same -1 as an unreadable value.
    EXPECT_EQ(readIntAttribute(&bare, "k"), -1);
    EXPECT_EQ(readIntAttribute(nullptr, "k"), -1);
}

TEST(BrelmOCCWeld, CompatibilityFollowsTheShapeTopology)
{
    struct Case {
        AttributeMap a;
        bool aBoundary;
        AttributeMap b;
        bool bBoundary;
        bool expected;
    };
    // Each row lists node a's tags and boundary flag, then node b's, then whether the pair may
    // weld. A bad or missing face index leaves distance alone to decide. Across faces, boundary
    // nodes need the same vertex or edge id, and interior nodes need the same surface_ptr. Within
    // one face, two interior nodes pass, an interior node never joins a boundary node, and two
    // boundary nodes pass when they share a vertex id.
    const Case cases[] = {
        // Untagged or malformed face index: distance alone.
        {{}, true, {{"occ.face.index", "1"}}, true, true},
        {{{"occ.face.index", "x"}}, true, {{"occ.face.index", "1"}}, true, true},
        // Different faces: the same shape vertex or edge.
        {{{"occ.face.index", "0"}, {"geom.boundary.vertex_id", "5"}}, true,
         {{"occ.face.index", "1"}, {"geom.boundary.vertex_id", "5"}}, true, true},
        {{{"occ.face.index", "0"}, {"geom.boundary.edge_id", "9"}}, true,
         {{"occ.face.index", "1"}, {"geom.boundary.edge_id", "9"}}, true, true},
        {{{"occ.face.index", "0"}, {"geom.boundary.edge_id", "9"}}, true,
         {{"occ.face.index", "1"}, {"geom.boundary.edge_id", "8"}}, true, false},
        // Interior nodes of different faces: only on one surface object.
        {{{"occ.face.index", "0"}, {"occ.face.surface_ptr", "3"}}, false,
         {{"occ.face.index", "1"}, {"occ.face.surface_ptr", "3"}}, false, true},
        {{{"occ.face.index", "0"}, {"occ.face.surface_ptr", "3"}}, false,
         {{"occ.face.index", "1"}, {"occ.face.surface_ptr", "4"}}, false, false},
        {{{"occ.face.index", "0"}}, false, {{"occ.face.index", "1"}}, false, false},
        {{{"occ.face.index", "0"}, {"occ.face.surface_ptr", "3"}}, true,
         {{"occ.face.index", "1"}, {"occ.face.surface_ptr", "3"}}, false, false},
        // Same face: shared vertex, or both interior.
        {{{"occ.face.index", "2"}}, false, {{"occ.face.index", "2"}}, false, true},
        {{{"occ.face.index", "2"}}, true, {{"occ.face.index", "2"}}, false, false},
        {{{"occ.face.index", "2"}, {"geom.boundary.vertex_id", "4"}}, true,
         {{"occ.face.index", "2"}, {"geom.boundary.vertex_id", "4"}}, true, true},
    };
    // row is used only to name the failing case in the message.
    int row = 0;
    for (const Case& c : cases) {
        BrelmMeshNode a(0, 0, 0), b(0, 0, 0);
        a.setAttributes(c.a);
        a.setOnBoundary(c.aBoundary);
        b.setAttributes(c.b);
        b.setOnBoundary(c.bBoundary);
        EXPECT_EQ(isWeldCompatible(&a, &b), c.expected) << "row " << row;
        ++row;
    }
    BrelmMeshNode a(0, 0, 0);
    // A null partner is never compatible.
    EXPECT_FALSE(isWeldCompatible(&a, nullptr));
}

TEST(BrelmOCCWeld, NodesOnACellBorderStillMeetAndAttributesMerge)
{
    BrelmMesh merged;
    WeldState state = State(merged, 0.1);
    BrelmMesh face;
    // 0.1 lies on the border of cells 0 and 1.
    BrelmMeshNode* first = Node(face, 0.0999999, 0.0, 0.0, {{"k", "a"}, {"only", "1"}}, false);
    BrelmMeshNode* second = Node(face, 0.1000001, 0.0, 0.0, {{"k", "b"}}, true);
    second->setBoundaryId(3);
    second->setMark(8, true);
    // The two nodes are 2e-7 apart but fall in different cells, so this passes only if weldNode
    // searches neighbouring cells.
    const int a = weldNode(state, first);
    const int b = weldNode(state, second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(merged.getNodeCount(), 1);
    const BrelmMeshNode* kept = merged.getNode(a);
    // On a merge, the later node's values win for shared keys ("k" becomes "b"). Keys found only
    // on the earlier node stay, and the boundary flag, boundary id and mark come from the later
    // node. The kept position stays the first node's.
    EXPECT_EQ(kept->getAttribute("k"), "b");
    EXPECT_EQ(kept->getAttribute("only"), "1");
    EXPECT_TRUE(kept->isOnBoundary());
    EXPECT_EQ(kept->getBoundaryId(), 3);
    EXPECT_TRUE(kept->hasMark(8));
    EXPECT_NEAR(kept->getPosition().getX(), 0.0999999, 1e-12);
    // Beyond the tolerance a new node is made.
    EXPECT_NE(weldNode(state, Node(face, 0.35, 0, 0)), a);
}

TEST(BrelmOCCWeld, CollapsedElementsAreDroppedAndCounted)
{
    BrelmMesh merged;
    WeldState state = State(merged, 0.1);
    BrelmMesh face;
    // Worked case with tolerance 0.1: n1 lies 0.05 from n0 and welds onto it, leaving the first
    // triangle two distinct corners. The second triangle lies on the x axis and has no area. Only
    // the third survives, and the unknown node 999 drops the last triangle without adding to
    // collapsed.
    const int n0 = Node(face, 0, 0, 0)->getId();
    const int n1 = Node(face, 0.05, 0, 0)->getId(); // welds onto n0
    const int n2 = Node(face, 1, 0, 0)->getId();
    const int n3 = Node(face, 2, 0, 0)->getId(); // collinear with n0 and n2
    const int n4 = Node(face, 0, 1, 0)->getId();
    Triangle(face, n0, n1, n2);   // two corners weld together
    Triangle(face, n0, n2, n3);   // zero area
    Triangle(face, n0, n2, n4);   // kept
    Triangle(face, n0, n2, 999);  // unknown node: dropped, not counted
    // Material 5 on the dropped triangle would show up if the wrong element survived instead of
    // the one carrying 7.
    face.getElements().back()->setMaterialId(5);
    face.getElements()[2]->setMaterialId(7);
    face.getElements()[2]->setAttribute("e", "1");
    int collapsed = 0;
    mergeFaceMesh(state, &face, collapsed);
    EXPECT_EQ(collapsed, 2);
    ASSERT_EQ(merged.getElementCount(), 1);
    EXPECT_EQ(merged.getElements()[0]->getMaterialId(), 7);
    EXPECT_EQ(merged.getElements()[0]->getAttribute("e"), "1");
    // The four nodes are n0, n2, n3 and n4. n3 enters the merged mesh even though its only
    // triangle was dropped.
    EXPECT_EQ(merged.getNodeCount(), 4);
}

TEST(BrelmOCCWeld, DoubleSidedShellsAreDetectedAndTheirTwinTrianglesMarked)
{
    EXPECT_TRUE(hasDoubleSidedFaces(occ_test::ShellWithFaceTwice()));
    EXPECT_FALSE(hasDoubleSidedFaces(occ_test::Box()));

    BrelmMesh mesh;
    const int a = Node(mesh, 0, 0, 0)->getId();
    const int b = Node(mesh, 1, 0, 0)->getId();
    const int c = Node(mesh, 0, 1, 0)->getId();
    const int d = Node(mesh, 1, 1, 0)->getId();
    // a2 differs from a by 1e-9, far below the 1e-6 key step, so both round to the same integer
    // coordinates.
    const int a2 = Node(mesh, 0, 0, 1e-9)->getId(); // a twin corner within the tolerance
    Triangle(mesh, a, b, c);
    Triangle(mesh, c, b, a2);
    Triangle(mesh, b, d, c);
    // The key scales coordinates by 1/tolerance and sorts the corners, so corner order and winding
    // do not matter: b = (1,0,0) becomes "1000000,0,0".
    EXPECT_EQ(triangleKey(&mesh, mesh.getElements()[0], 1e-6), triangleKey(&mesh, mesh.getElements()[1], 1e-6));
    EXPECT_EQ(triangleKey(&mesh, mesh.getElements()[0], 1e-6), "0,0,0;0,1000000,0;1000000,0,0;");
    markDoubleSidedTriangles(&mesh, 1e-6);
    // Both twins get material -2 and their corners mark 4096, while the lone triangle keeps -1; d
    // belongs only to that triangle, so it stays unmarked.
    EXPECT_EQ(mesh.getElements()[0]->getMaterialId(), -2);
    EXPECT_EQ(mesh.getElements()[1]->getMaterialId(), -2);
    EXPECT_EQ(mesh.getElements()[2]->getMaterialId(), -1);
    EXPECT_TRUE(mesh.getNode(a)->hasMark(4096));
    EXPECT_TRUE(mesh.getNode(a2)->hasMark(4096));
    EXPECT_FALSE(mesh.getNode(d)->hasMark(4096));
}

TEST(BrelmOCCWeld, SnapshotIsADeepCopyWithoutMarks)
{
    BrelmMesh mesh;
    BrelmMeshNode* a = Node(mesh, 0, 0, 0, {{"x", "1"}}, true);
    a->setBoundaryId(4);
    a->setMark(2, true);
    const int b = Node(mesh, 1, 0, 0)->getId();
    const int c = Node(mesh, 0, 1, 0)->getId();
    Triangle(mesh, a->getId(), b, c);
    mesh.getElements()[0]->setMaterialId(3);
    // The copy has new node objects with the same ids, attributes and boundary id, and marks
    // cleared. The boundary index is rebuilt, element ids and materials are kept, and null in
    // gives null out.
    std::unique_ptr<BrelmMesh> copy = snapshotMesh(&mesh);
    ASSERT_TRUE(copy);
    EXPECT_EQ(snapshotMesh(nullptr), nullptr);
    ASSERT_EQ(copy->getNodeCount(), 3);
    const BrelmMeshNode* ca = copy->getNode(a->getId());
    ASSERT_NE(ca, nullptr);
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->getAttribute("x"), "1");
    EXPECT_EQ(ca->getBoundaryId(), 4);
    EXPECT_FALSE(ca->hasMark(2));
    EXPECT_EQ(copy->getBoundaryNodes(4), std::vector<int>{a->getId()});
    ASSERT_EQ(copy->getElementCount(), 1);
    EXPECT_EQ(copy->getElements()[0]->getId(), mesh.getElements()[0]->getId());
    EXPECT_EQ(copy->getElements()[0]->getMaterialId(), 3);
}

TEST(BrelmOCCWeld, ShapeAndFaceAttributes)
{
    const TopoDS_Shape box = occ_test::Box();
    const AttributeMap shape = buildShapeAttributes(box);
    EXPECT_EQ(shape.at("occ.shape.type"), "solid");
    EXPECT_EQ(shape.at("occ.shape.orientation"), "forward");
    EXPECT_EQ(shape.at("occ.shape.is_null"), "false");
    EXPECT_EQ(shape.at("occ.shape.ptr"), std::to_string(BrelmOCCFaceAdapter::lockedCacheLookup(box)));
    // The hash is taken with HashCode bounded by INT_MAX, and ptr comes from the face adapter's
    // cache lookup for the shape.
    EXPECT_EQ(shape.at("occ.shape.hash"), std::to_string(box.HashCode(2147483647)));

    // One SurfaceIds numbers surfaces in the order first seen, starting at 1. Asking again for the
    // same face returns its earlier number, not a new one.
    SurfaceIds ids;
    const std::vector<TopoDS_Face> faces = occ_test::Faces(box);
    const AttributeMap face = buildFaceAttributes(faces[1], 1, ids);
    EXPECT_EQ(face.at("occ.face.index"), "1");
    EXPECT_EQ(face.at("occ.face.surface_type"), "plane");
    EXPECT_EQ(face.at("occ.face.surface_ptr"), "1");
    // Tolerance is printed with six decimals, so a box tolerance below 5e-7 reads "0.000000".
    EXPECT_EQ(face.at("occ.face.tolerance"), "0.000000");
    EXPECT_EQ(face.count("occ.face.ptr"), 1u);
    EXPECT_EQ(buildFaceAttributes(faces[2], 2, ids).at("occ.face.surface_ptr"), "2");
    EXPECT_EQ(buildFaceAttributes(faces[1], 1, ids).at("occ.face.surface_ptr"), "1");

    // The integers follow OCC's TopAbs enumerations (3 is a shell, 1 is reversed), and values
    // outside them give "unknown".
    EXPECT_STREQ(shapeTypeName(3), "shell");
    EXPECT_STREQ(shapeTypeName(9), "unknown");
    EXPECT_STREQ(orientationName(1), "reversed");
    EXPECT_STREQ(orientationName(-1), "unknown");
}

} // namespace test_BrelmOCCWeld_cpp
