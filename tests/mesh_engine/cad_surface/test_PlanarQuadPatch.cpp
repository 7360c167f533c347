// Four-sided loop sides and the structured mesh of a four-sided planar patch.
#include "PlanarQuadPatch.h"
#include "RemeshTestMeshes.h"

namespace test_PlanarQuadPatch_cpp {

using namespace remesh_test;
using namespace brelm;

namespace {

// With normalZ = -1 both v and the normal point the other way, so u x v still equals the normal,
// but the counter-clockwise corners of rect3D then turn against it.
PlanarFrame xyFrame(double normalZ = 1.0)
{
    PlanarFrame frame;
    frame.axisU = BrelmVector3D(1, 0, 0);
    frame.axisV = BrelmVector3D(0, normalZ, 0);
    frame.normal = BrelmVector3D(0, 0, normalZ);
    return frame;
}

// Corners run counter-clockwise from the origin, in the same order in 2D and 3D.
std::vector<BrelmPoint2D> rect2D(double w, double h)
{
    return {BrelmPoint2D(0, 0), BrelmPoint2D(w, 0), BrelmPoint2D(w, h), BrelmPoint2D(0, h)};
}
std::vector<BrelmPoint3D> rect3D(double w, double h)
{
    return {BrelmPoint3D(0, 0, 0), BrelmPoint3D(w, 0, 0), BrelmPoint3D(w, h, 0), BrelmPoint3D(0, h, 0)};
}

std::set<double> columnsOf(const BrelmMesh& mesh)
{
    // Rounding x to 1e-9 lets coordinates that differ only by rounding share one set entry, so the
    // set lists the grid's distinct columns.
    std::set<double> xs;
    for (const BrelmMeshNode* n : mesh.getNodes())
        xs.insert(std::round(n->getPosition().getX() * 1e9) / 1e9);
    return xs;
}

} // namespace

TEST(QuadPatchMesh, RectangleWithoutSidesGivesUniformGrid)
{
    // The patch mesher replaces the mesh's content, so the starting grid only supplies a mesh to
    // write into.
    auto mesh = gridSquare(1, 1, 10, 4);
    ASSERT_TRUE(meshFourSidedPlanarPatch(mesh.get(), rect2D(10, 4), rect3D(10, 4), xyFrame(), 1.0, QuadCornerTags(),
                                         nullptr, 0));
    // A 10 x 4 rectangle at target 1 gives 10 x 4 cells: 11 x 5 = 55 nodes and two triangles per
    // cell, 80.
    EXPECT_EQ(mesh->getNodeCount(), 55);
    ASSERT_EQ(mesh->getElementCount(), 80);
    for (const BrelmMeshNode* n : mesh->getNodes()) {
        // Without side data every boundary node gets boundary id 1 and every interior node -1.
        EXPECT_EQ(n->getBoundaryId(), n->isOnBoundary() ? 1 : -1);
        EXPECT_FALSE(n->hasAttribute("geom.boundary.edge_id"));
        EXPECT_TRUE(n->hasAttribute("debug.sample.u"));
        EXPECT_EQ(n->getAttributes().size(), 2u); // face tag 0: samples only
    }
    // Square cells tie: every cell is split along a-d (the first triangle holds a and d).
    const BrelmMeshElement* first = mesh->getElements()[0];
    EXPECT_EQ(first->getId(), 1);
    // The third node of the first triangle is (1, 1), the far corner of the first cell, which
    // shows the diagonal runs from (0, 0) to (1, 1).
    const BrelmPoint3D c = mesh->getNode(first->getNodeIds()[2])->getPosition();
    EXPECT_DOUBLE_EQ(c.getX(), 1.0);
    EXPECT_DOUBLE_EQ(c.getY(), 1.0);
    // The area 10 x 4 = 40 shows the triangles cover the rectangle without gaps or overlap.
    EXPECT_NEAR(meshArea(*mesh), 40.0, 1e-9);
}

TEST(QuadPatchMesh, LargeTargetGivesTwoTrianglesAndInvalidInputIsRefused)
{
    auto mesh = gridSquare(2, 2, 1, 1);
    // A zero target is refused.
    EXPECT_FALSE(meshFourSidedPlanarPatch(mesh.get(), rect2D(1, 1), rect3D(1, 1), xyFrame(), 0.0, QuadCornerTags(),
                                          nullptr, 0));
    // Missing 3D corners are refused, and neither refusal touches the starting mesh's 8 elements.
    EXPECT_FALSE(meshFourSidedPlanarPatch(mesh.get(), rect2D(1, 1), {}, xyFrame(), 1.0, QuadCornerTags(), nullptr, 0));
    EXPECT_EQ(mesh->getElementCount(), 8);
    // A target of 5 exceeds both sides of the unit square, so one cell remains: 4 corner nodes and
    // 2 triangles; face tag 3 names the sample keys.
    ASSERT_TRUE(meshFourSidedPlanarPatch(mesh.get(), rect2D(1, 1), rect3D(1, 1), xyFrame(), 5.0, QuadCornerTags(),
                                         nullptr, 3));
    EXPECT_EQ(mesh->getNodeCount(), 4);
    EXPECT_EQ(mesh->getElementCount(), 2);
    // Sample values are stored as text; the second node sits at u = 1.
    EXPECT_EQ(mesh->getNodes()[1]->getAttribute("geom.face.3.u"), "1");
}

TEST(QuadPatchMesh, SideNodesAddGridLinesAndTags)
{
    // Each side starts with only its two ends, t = 0 and t = 1, and no CAD tag or subdomain (-1).
    std::array<QuadSide, 4> sides;
    for (size_t k = 0; k < 4; ++k) {
        sides[k].tag = static_cast<int>(10 + k);
        sides[k].nodes = {QuadSideNode{0.0, -1, -1}, QuadSideNode{1.0, -1, -1}};
    }
    // Side 2 is the top, run from (2, 2) back to (0, 2), so its t = 0.3 lands at grid parameter
    // 0.7, x = 1.4; the node brings CAD tag 42 and subdomain 5.
    sides[2].nodes.push_back(QuadSideNode{0.3, 42, 5});
    // This lies within tolerance of the existing line at 0.5 (x = 1), so it adds no column.
    sides[0].nodes.push_back(QuadSideNode{0.5000000001, -1, -1});
    QuadCornerTags corners;
    // Corner 0 is (0, 0); it gets CAD tag 77 and subdomain 3.
    corners[0] = {77, 3};
    auto mesh = gridSquare(1, 1, 2, 2);
    // The 2 x 2 square at target 1 starts with columns 0, 1 and 2; face tag 9 names the face keys.
    ASSERT_TRUE(meshFourSidedPlanarPatch(mesh.get(), rect2D(2, 2), rect3D(2, 2), xyFrame(), 1.0, corners, &sides, 9));
    const std::set<double> xs = columnsOf(*mesh);
    EXPECT_EQ(xs, (std::set<double>{0.0, 1.0, 1.4, 2.0})); // 0.5 merged, 1 - 0.3 added
    bool found = false;
    for (const BrelmMeshNode* n : mesh->getNodes()) {
        const BrelmPoint3D p = n->getPosition();
        if (std::fabs(p.getX() - 1.4) < 1e-9 && std::fabs(p.getY() - 2.0) < 1e-9) {
            found = true;
            EXPECT_EQ(n->getCadTag(), 42);
            EXPECT_EQ(n->getSubdomainId(), 5);
            // The boundary id is side 2's tag, 10 + 2.
            EXPECT_EQ(n->getBoundaryId(), 12);
            // The stored edge parameter is the grid's 0.7 printed with 17 significant digits, not
            // the side's own 0.3.
            EXPECT_EQ(n->getAttribute("geom.edge.12.t"), "0.69999999999999996");
        }
        if (p.getX() == 0.0 && p.getY() == 0.0) {
            // A corner: boundary id from side 0, edge id from side 3, one key per side.
            EXPECT_EQ(n->getCadTag(), 77);
            EXPECT_EQ(n->getBoundaryId(), 10);
            EXPECT_EQ(n->getAttribute("geom.boundary.edge_id"), "13");
            EXPECT_TRUE(n->hasAttribute("geom.edge.10.t"));
            EXPECT_TRUE(n->hasAttribute("geom.edge.13.t"));
            EXPECT_TRUE(n->hasAttribute("geom.face.9.u"));
        }
    }
    EXPECT_TRUE(found);
    // The edge between the first two nodes takes side 0's tag 10.
    const BrelmMeshEdge* edge = mesh->findEdge(mesh->getNodes()[0]->getId(), mesh->getNodes()[1]->getId());
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->getBoundaryId(), 10);
}

TEST(QuadPatchMesh, FrameNormalOppositeToCornerOrderFlipsEveryTriangle)
{
    auto mesh = gridSquare(1, 1, 3, 3);
    // Every triangle must turn with the frame normal, here -z, so each computed normal has
    // negative z.
    ASSERT_TRUE(meshFourSidedPlanarPatch(mesh.get(), rect2D(3, 3), rect3D(3, 3), xyFrame(-1.0), 1.0, QuadCornerTags(),
                                         nullptr, 0));
    for (const BrelmMeshElement* e : mesh->getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D a = mesh->getNode(ids[0])->getPosition();
        // The cross product of b - a and c - a gives the triangle's normal by the right-hand rule.
        const BrelmVector3D n = BrelmVector3D(a, mesh->getNode(ids[1])->getPosition())
                                    .cross(BrelmVector3D(a, mesh->getNode(ids[2])->getPosition()));
        EXPECT_LT(n.z(), 0.0);
    }
}

TEST(QuadPatchMesh, GridParameterInsertion)
{
    std::vector<double> list = {0.0, 0.5, 1.0};
    // A value within 1e-9 of an entry merges with it into the mean, (0.5 + 0.5000000001) / 2,
    // instead of adding an entry.
    insertGridParameter(list, 0.5000000001, 1e-9);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_NEAR(list[1], 0.50000000005, 1e-15);
    // 1.7 lies beyond the end at 1 and is not added.
    insertGridParameter(list, 1.7, 1e-9);
    EXPECT_EQ(list.size(), 3u);
    insertGridParameter(list, 0.25, 1e-9);
    // New values are appended, not sorted in, so 0.25 ends up last.
    EXPECT_EQ(list.back(), 0.25);
    BrelmMeshNode node(0, 0, 0);
    // Tag 0 writes nothing.
    tagNodeWithBoundaryEdge(&node, 0, 0.5);
    EXPECT_TRUE(node.getAttributes().empty());
    tagNodeWithBoundaryEdge(&node, 12, 1.0 / 3.0);
    EXPECT_EQ(node.getAttribute("geom.edge.12.t"), "0.33333333333333331");
    // Tag 12 writes the parameter key and sets the node's boundary id to 12.
    EXPECT_EQ(node.getBoundaryId(), 12);
}

TEST(QuadSides, SidesFollowRingCornersAfterReversalAndListTaggedNodes)
{
    // The square [0,2]^2 with a node in the middle of each side; the loop runs clockwise.
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0},
                          {1, 1, 0}},
                         {{0, 1, 8}, {1, 2, 8}, {2, 3, 8}, {3, 4, 8}, {4, 5, 8}, {5, 6, 8}, {6, 7, 8}, {7, 0, 8}});
    // Node ids are 1-based, so node 2 is (1, 0), node 4 is (2, 1), and edge 3-4 runs from (2, 0)
    // to (2, 1).
    mesh->getNode(2)->setCadTag(5);
    mesh->getNode(4)->setSubdomainId(1);
    mesh->findEdge(3, 4)->setBoundaryId(33);
    // buildQuadSides reverses this clockwise loop so that it meets the counter-clockwise ring
    // corners in turn.
    const std::vector<int> clockwise = {1, 8, 7, 6, 5, 4, 3, 2};
    const std::array<BrelmPoint3D, 4> ring{
        {BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 0, 0), BrelmPoint3D(2, 2, 0), BrelmPoint3D(0, 2, 0)}};
    std::array<QuadSide, 4> sides;
    ASSERT_TRUE(buildQuadSides(mesh.get(), clockwise, ring, 1e-6, sides));
    // Middle nodes are listed only when they carry a tag.
    ASSERT_EQ(sides[0].nodes.size(), 3u); // node 2 carries a CAD tag
    EXPECT_DOUBLE_EQ(sides[0].nodes[1].t, 0.5);
    EXPECT_EQ(sides[0].nodes[1].cadTag, 5);
    // Node 4 at (2, 1) has a subdomain, and tag 33 on edge (2, 0)-(2, 1) becomes side 1's tag.
    ASSERT_EQ(sides[1].nodes.size(), 3u);
    EXPECT_EQ(sides[1].tag, 33);
    // Side 2's middle node (1, 2) has no tags, so that side keeps only its ends.
    EXPECT_EQ(sides[2].nodes.size(), 2u); // only the ends
    // t runs along the side from its first corner, so the far end is 1.
    EXPECT_EQ(sides[2].nodes[1].t, 1.0);

    const std::array<BrelmPoint3D, 4> far{
        {BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 0, 0), BrelmPoint3D(2, 2, 0), BrelmPoint3D(5, 5, 0)}};
    // A corner at (5, 5) matches no loop node within 1e-6, so the sides cannot be built.
    EXPECT_FALSE(buildQuadSides(mesh.get(), clockwise, far, 1e-6, sides));

    // Corners without a tag report -1: (0, 0) has no CAD tag and (2, 2) no subdomain.
    const QuadCornerTags corners = quadCornerTags(mesh.get(), ring, 1e-6);
    EXPECT_EQ(corners[0].cadTag, -1);
    EXPECT_EQ(corners[2].subdomainId, -1);
}

TEST(QuadSides, CommonTagsAndFaceTag)
{
    auto mesh = gridSquare(1, 1, 1, 1);
    mesh->getElements()[0]->setCadTag(4);
    mesh->getElements()[1]->setCadTag(5);
    for (BrelmMeshElement* e : mesh->getElements())
        e->setMaterialId(8);
    int cad = 0, sub = 0, mat = 0;
    // The two triangles' CAD tags differ (4 and 5), so the common value is -1, while all share
    // material 8.
    commonTriangleTags(mesh.get(), cad, sub, mat);
    EXPECT_EQ(cad, -1);
    EXPECT_EQ(mat, 8);
    // The face tag takes the CAD tag first, then the subdomain, then the material; here only the
    // material is set.
    EXPECT_EQ(quadFaceTag(cad, sub, mat), 8);
    EXPECT_EQ(quadFaceTag(3, 2, 8), 3);
    EXPECT_EQ(quadFaceTag(-1, 6, -1), 6);
    // A null mesh reports -1.
    commonTriangleTags(nullptr, cad, sub, mat);
    EXPECT_EQ(cad, -1);
}

TEST(QuadSides, CornerMatchNeverWrapsPastTheFirstCorner)
{
    // Records in clockwise order against counter-clockwise corners: no forward match.
    std::vector<QuadSideRecord> records;
    for (const auto& p : std::vector<std::array<double, 2>>{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}})
        records.push_back(QuadSideRecord{0, BrelmPoint3D(p[0], p[1], 0), -1, -1});
    const std::array<BrelmPoint3D, 4> ring{
        {BrelmPoint3D(0, 0, 0), BrelmPoint3D(2, 0, 0), BrelmPoint3D(2, 2, 0), BrelmPoint3D(0, 2, 0)}};
    std::array<int, 4> idx{};
    // Going forward from the first corner's match, the next corners come in the wrong turn, so
    // matching fails.
    EXPECT_FALSE(matchQuadCorners(records, ring, 1e-6, idx));
    std::reverse(records.begin(), records.end());
    ASSERT_TRUE(matchQuadCorners(records, ring, 1e-6, idx));
    // After reversal (0, 0) is the last record, 7, and (2, 0), (2, 2), (0, 2) sit at 1, 3 and 5,
    // so the corners after the first are found by going round to the start of the list.
    EXPECT_EQ(idx, (std::array<int, 4>{{7, 1, 3, 5}}));
    records.resize(3);
    // Three records cannot hold four corners.
    EXPECT_FALSE(matchQuadCorners(records, ring, 1e-6, idx));
}

} // namespace test_PlanarQuadPatch_cpp
