// Post-processing of a compute's output: quadrangle pairing, composite tags, vertex
// locations on the CAD and the intersection scan.
#include "ZelsurfPostprocess.h"
#include "ZelsurfTestSupport.h"

#include "BrelmMesh.h"

#include <cmath>
#include <cstdlib>

namespace test_ZelsurfPostprocess_cpp {

using namespace zelsurf_test;

namespace {

// Test mesh builder. It records mesh ids in creation order, so tests address nodes by the local
// index they pass to triangle().
struct Built {
    std::unique_ptr<BrelmMesh> mesh = std::make_unique<BrelmMesh>();
    std::vector<int> nodes;
    std::vector<int> elements;
    int node(double x, double y, double z = 0.0)
    {
        // Node ids are read back from the mesh after addNode rather than being assumed to start at
        // 0.
        auto* n = new BrelmMeshNode(BrelmPoint3D(x, y, z));
        mesh->addNode(n);
        nodes.push_back(n->getId());
        return n->getId();
    }
    BrelmMeshElement* triangle(int a, int b, int c, int cadTag = 1, int material = -1, int subdomain = -1)
    {
        // a, b and c are local indices into nodes, not mesh ids.
        auto* e = new BrelmMeshElement(TRIANGLE, {nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)],
                                                  nodes[static_cast<size_t>(c)]});
        // The CAD tag, material and subdomain default to 1, -1 and -1 unless a test sets them.
        e->setCadTag(cadTag);
        e->setMaterialId(material);
        e->setSubdomainId(subdomain);
        mesh->addElement(e);
        elements.push_back(e->getId());
        return e;
    }
};

// Unit square split along its diagonal 1-3 (nodes 0..3 counter-clockwise).
Built unitSquare(int tag0 = 1, int tag1 = 1)
{
    Built b;
    b.node(0, 0);
    b.node(1, 0);
    b.node(1, 1);
    b.node(0, 1);
    b.triangle(0, 1, 3, tag0);
    b.triangle(1, 2, 3, tag1);
    return b;
}

// Runs the merge with empty output and consumed vectors. When a filter is given, merging is
// limited to triangles whose CAD tag is in the set, as the filter cases below show.
std::vector<brelm::ZelmeshQuadrangle> merge(Built& b, const std::set<int>* filter = nullptr)
{
    std::vector<brelm::ZelmeshQuadrangle> quads;
    std::vector<bool> consumed;
    brelm::mergeQuadDominant(b.mesh.get(), quads, consumed, 0, filter);
    return quads;
}

} // namespace

TEST(ZelsurfQuadMerge, TwoTrianglesOfOneFaceMakeAQuadrangleAndStay)
{
    Built b = unitSquare(5, 5);
    const auto quads = merge(b);
    ASSERT_EQ(quads.size(), 1u);
    // (c, a, d, b): c the apex of the first triangle, a < b the shared edge's ends.
    EXPECT_EQ(quads[0].vertices[0], b.nodes[0]);
    EXPECT_EQ(quads[0].vertices[1], std::min(b.nodes[1], b.nodes[3]));
    EXPECT_EQ(quads[0].vertices[2], b.nodes[2]);
    EXPECT_EQ(quads[0].vertices[3], std::max(b.nodes[1], b.nodes[3]));
    // The quadrangle takes the common CAD tag of its two triangles.
    EXPECT_EQ(quads[0].tag, 5);
    // Merging only reports quadrangles; both triangles remain in the mesh.
    EXPECT_EQ(b.mesh->getElementCountByType(TRIANGLE), 2);
}

TEST(ZelsurfQuadMerge, FaceTagsFiltersAnglesAndNonManifoldEdges)
{
    struct Case {
        const char* name;
        int tag0, tag1;
        size_t quads;
        int tag;
    };
    // Tags 1 and 2 lie on different faces and never merge. Tags 0 and -1 both count as untagged,
    // so they merge and give tag 0.
    for (const Case& c : {Case{"different faces", 1, 2, 0, 0}, Case{"untagged", 0, -1, 1, 0}}) {
        Built b = unitSquare(c.tag0, c.tag1);
        const auto quads = merge(b);
        ASSERT_EQ(quads.size(), c.quads) << c.name;
        if (c.quads)
            EXPECT_EQ(quads[0].tag, c.tag) << c.name;
    }
    {
        Built b = unitSquare(4, 4);
        // A tag-3 triangle over nodes 0, 1 and 2 overlaps the square without touching edge 1-3.
        b.triangle(0, 1, 2, 3);
        const std::set<int> only4{4};
        // Filtering to tag 4 ignores the overlapping triangle and leaves one pair; filtering to
        // tag 3 leaves a single triangle, so nothing merges.
        EXPECT_EQ(merge(b, &only4).size(), 1u);
        const std::set<int> only3{3};
        EXPECT_EQ(merge(b, &only3).size(), 0u);
    }
    {
        // A flat corner of 170 degrees fails.
        Built b;
        b.node(0, 0);
        b.node(1, 0);
        // Node 2 sits 5 degrees above the x axis, which makes the quadrangle's corner at node 1
        // nearly straight.
        b.node(2, std::tan(5.0 * M_PI / 180.0));
        b.node(1, 1);
        b.triangle(0, 1, 3);
        b.triangle(1, 2, 3);
        EXPECT_TRUE(merge(b).empty());
    }
    {
        Built b = unitSquare();
        b.node(1, 1, 1);
        b.triangle(1, 4, 3); // a third triangle on edge 1-3
        // An edge shared by three triangles gives no pair across it.
        EXPECT_TRUE(merge(b).empty());
    }
    {
        // A strip of three triangles: at most one quadrangle.
        Built b;
        b.node(0, 0);
        b.node(1, 0);
        b.node(0, 1);
        b.node(1, 1);
        b.node(2, 0);
        b.triangle(0, 1, 2);
        b.triangle(1, 3, 2);
        b.triangle(1, 4, 3);
        // Each triangle joins at most one quadrangle, so the middle triangle cannot pair on both
        // sides.
        EXPECT_EQ(merge(b).size(), 1u);
    }
    std::vector<brelm::ZelmeshQuadrangle> quads;
    std::vector<bool> consumed{true};
    // A null mesh is accepted and leaves quads empty.
    brelm::mergeQuadDominant(nullptr, quads, consumed, 0, nullptr);
    EXPECT_TRUE(quads.empty());
}

TEST(ZelsurfCompositeTags, FirstEntityShowingATagDecides)
{
    Built b = unitSquare(9, 9);
    // Tag 5 appears both as this node's CAD tag and, below, as an edge's boundary id; the
    // expectation is a vertex tag.
    b.mesh->getNode(b.nodes[0])->setCadTag(5);
    // Element 0's subdomain 2 becomes the second field of face tag 7.
    b.mesh->getElement(b.elements[0])->setSubdomainId(2);
    b.mesh->getElement(b.elements[0])->setCadTag(7);
    b.mesh->getElement(b.elements[0])->setMaterialId(0);
    // With every tag set to 0, tag 0 gets no entry in the tag system.
    auto* untagged = b.triangle(0, 2, 3, 0, 0, 0);
    (void)untagged;
    b.mesh->buildEdges();
    b.mesh->findEdge(b.nodes[0], b.nodes[1])->setBoundaryId(5);
    b.mesh->findEdge(b.nodes[1], b.nodes[2])->setBoundaryId(6);
    zelmesh_mesh_t* output = brelm::newMeshHandle(nullptr);
    // The handle's own mesh is deleted before the test mesh takes its place, and release() stops
    // the unique_ptr from deleting the test mesh again.
    delete output->mesh;
    output->mesh = b.mesh.release();
    brelm::ZelmeshQuadrangle quad;
    quad.tag = 9;
    // Quadrangle tag 9 matches a triangle face, while tag 11 exists only on a quadrangle.
    output->quadrangles.push_back(quad);
    quad.tag = 11;
    output->quadrangles.push_back(quad);
    // Edges are rebuilt by the step: boundary ids set above are lost, so mark them again.
    brelm::buildOutputCompositeTags(output);
    EXPECT_EQ(output->tagSystem.at(5).kind, brelm::TagVertex);
    EXPECT_EQ(output->tagSystem.at(7).kind, brelm::TagFace);
    EXPECT_EQ(output->tagSystem.at(7).second, 2);
    EXPECT_EQ(output->tagSystem.at(7).members, std::vector<int32_t>{7});
    EXPECT_EQ(output->tagSystem.at(9).kind, brelm::TagFace);
    // Face 9 comes from element 1, whose subdomain is -1.
    EXPECT_EQ(output->tagSystem.at(9).second, -1);
    // A tag seen only on quadrangles uses the tag itself as its second field and is not marked
    // explicit.
    EXPECT_EQ(output->tagSystem.at(11).second, 11);
    EXPECT_FALSE(output->tagSystem.at(11).isExplicit);
    EXPECT_EQ(output->tagSystem.count(0), 0u);
    // A null handle is accepted.
    brelm::buildOutputCompositeTags(nullptr);
    zelmesh_mesh_delete(output);
}

// ---- Vertex locations -------------------------------------------------------------------

TEST(ZelsurfVertexLocations, FaceEntriesFromAttributesSamplesOrNothing)
{
    Built b = unitSquare(3, 5);
    BrelmMeshNode* shared = b.mesh->getNode(b.nodes[1]);
    // Node 1 lies on both triangles, with tags 3 and 5. Only face 3 has u and v attributes, and
    // the padded value is trimmed to 0.25.
    shared->setAttribute("geom.face.3.u", " 0.25 ");
    shared->setAttribute("geom.face.3.v", "0.5");
    BrelmMeshNode* sampled = b.mesh->getNode(b.nodes[0]);
    sampled->setAttribute("debug.sample.u", "0.0");
    sampled->setAttribute("debug.sample.v", "0.0");
    // A sampled node is verified when its CAD tag equals the face tag.
    sampled->setCadTag(3);
    b.mesh->getNode(b.nodes[2])->setAttribute("debug.sample.u", "1");
    b.mesh->getNode(b.nodes[2])->setAttribute("debug.sample.v", "x"); // not a sample
    SessionPtr session(zelsurf_session_new(nullptr));
    b.mesh->buildEdges();
    brelm::buildVertexLocations(session.get(), b.mesh.get());
    ASSERT_EQ(session->vertexLocations.size(), 4u);
    const auto& faces = session->vertexLocations[1].faces;
    ASSERT_EQ(faces.size(), 2u);
    // Face ids are stored as the tag minus one, so tag 3 gives 2 and tag 5 gives 4.
    EXPECT_EQ(faces[0].id, 2u);
    EXPECT_EQ(faces[0].first, 0.25);
    EXPECT_EQ(faces[0].verified, 1u);
    EXPECT_EQ(faces[1].id, 4u);
    // Face 5 has no attributes, so its entry exists but is unverified.
    EXPECT_EQ(faces[1].verified, 0u);
    EXPECT_EQ(session->vertexLocations[0].faces[0].verified, 1u); // CAD tag equals the face tag
    // A rejected sample still yields a face entry, with parameter 0 and unverified.
    EXPECT_EQ(session->vertexLocations[2].faces[0].first, 0.0);
    EXPECT_EQ(session->vertexLocations[2].faces[0].verified, 0u);
    int count = -1;
    // Vertex 5 is past the four nodes, so the call returns status 0 with count 0.
    EXPECT_EQ(zelsurf_get_vertex_location_on_face_count(session.get(), 5, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST(ZelsurfVertexLocations, EdgeEntriesMergeTheSameIdOnceAndWiresNeedAWireRecord)
{
    Built b = unitSquare(1, 1);
    BrelmMeshNode* node = b.mesh->getNode(b.nodes[0]);
    // Both the boundary id and the edge_id attribute name edge 7, and they merge into one entry.
    node->setBoundaryId(7);
    node->setAttribute("geom.boundary.edge_id", "7");
    node->setAttribute("geom.edge.7.t", "0.5");
    BrelmMeshNode* other = b.mesh->getNode(b.nodes[2]);
    // A non-numeric edge_id adds no edge entry.
    other->setAttribute("geom.boundary.edge_id", "seven");
    SessionPtr session(zelsurf_session_new(nullptr));
    CadPtr cad(cad_new(nullptr));
    // The only wire record is for id 8, so edge 7 gets no wire entry.
    cad_wire_new(cad.get(), 8, 0.0, 1.0, nullptr, nullptr);
    zelsurf_set_cad(session.get(), cad.get());
    brelm::buildVertexLocations(session.get(), b.mesh.get());
    const auto& edges = session->vertexLocations[0].edges;
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].id, 7u);
    EXPECT_EQ(edges[0].first, 0.5);
    EXPECT_EQ(edges[0].verified, 1u);
    EXPECT_TRUE(session->vertexLocations[0].wires.empty());
    EXPECT_TRUE(session->vertexLocations[2].edges.empty());
}

TEST(ZelsurfVertexLocations, CadCallbacksConfirmEdgeParametersAndWires)
{
    // The unit square face 1 of a cad object; node 1 at (1, 0) lies at the end of edge 1.
    CadPtr cad(cad_new(nullptr));
    std::vector<Segment> sides = squareSides();
    addPlaneFace(cad.get(), 1, sides);
    // The wire curve maps t to (t, 0, 0), so t = 1 lands on node 1 at (1, 0).
    auto line3d = [](double t, double xyz[3], double*, void*) -> int {
        xyz[0] = t;
        xyz[1] = 0.0;
        xyz[2] = 0.0;
        return 0;
    };
    cad_wire_t* wire = cad_wire_new(cad.get(), 1, 0.0, 1.0, line3d, nullptr);
    // The getters report this uid instead of the wire id.
    cad_wire_set_uid(wire, 50);
    Built b = unitSquare(1, 1);
    BrelmMeshNode* corner = b.mesh->getNode(b.nodes[1]);
    corner->setAttribute("geom.face.1.u", "1");
    corner->setAttribute("geom.face.1.v", "0");
    // Boundary id 1 together with face parameters (1, 0) places this node on edge 1.
    corner->setBoundaryId(1);
    BrelmMeshNode* sampled = b.mesh->getNode(b.nodes[3]); // at (0, 1), on edge 4 at t = 0
    sampled->setAttribute("debug.sample.u", "0");
    sampled->setAttribute("debug.sample.v", "0.98");
    sampled->setBoundaryId(4);
    SessionPtr session(zelsurf_session_new(nullptr));
    zelsurf_set_cad(session.get(), cad.get());
    brelm::buildVertexLocations(session.get(), b.mesh.get());
    const auto& edge = session->vertexLocations[1].edges.at(0);
    EXPECT_EQ(edge.id, 1u);
    EXPECT_EQ(edge.first, 1.0); // tmax of edge 1 maps to (1, 0)
    EXPECT_EQ(edge.verified, 1u);
    ASSERT_EQ(session->vertexLocations[1].wires.size(), 1u);
    // The wire entry is verified because the wire curve passes through the node.
    EXPECT_EQ(session->vertexLocations[1].wires[0].verified, 1u);
    int id = 0, verified = 0;
    double t = 0.0;
    // Vertices count from one, so vertex 2 is node index 1.
    EXPECT_EQ(zelsurf_get_vertex_location_on_wire(session.get(), 2, 1, &id, &t, &verified), 0);
    EXPECT_EQ(id, 50);
    // The sampled node: nearest of 129 samples of edge 4 is t = 1/128 (v = 127/128); it is
    // not at the node, so unverified.
    const auto& sampledEdge = session->vertexLocations[3].edges.at(0);
    EXPECT_EQ(sampledEdge.id, 4u);
    EXPECT_DOUBLE_EQ(sampledEdge.first, 3.0 / 128.0);
    EXPECT_EQ(sampledEdge.verified, 0u);
    // Edge 4 reaches (0, 1, 0) at t = 0 but not at t = 0.5.
    EXPECT_TRUE(brelm::pointOnCadEdge(session.get(), 4, 0.0, BrelmPoint3D(0, 1, 0)));
    EXPECT_FALSE(brelm::pointOnCadEdge(session.get(), 4, 0.5, BrelmPoint3D(0, 1, 0)));
}

// ---- Intersection scan ------------------------------------------------------------------

namespace {

// A closed tetrahedron surface.
Built tetrahedron()
{
    // Every edge is shared by exactly two faces, and faces meet only along those edges, so the
    // scan must find no crossing.
    Built b;
    b.node(0, 0, 0);
    b.node(1, 0, 0);
    b.node(0, 1, 0);
    b.node(0, 0, 1);
    b.triangle(0, 2, 1);
    b.triangle(0, 1, 3);
    b.triangle(1, 2, 3);
    b.triangle(0, 3, 2);
    return b;
}

} // namespace

TEST(ZelsurfIntersectionScan, SegmentTriangleTest)
{
    const BrelmPoint3D p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    BrelmPoint3D hit;
    // A vertical segment through (0.2, 0.2) crosses z = 0 inside the triangle, and hit receives
    // that point.
    EXPECT_TRUE(brelm::segmentIntersectsTriangle(BrelmPoint3D(0.2, 0.2, -1), BrelmPoint3D(0.2, 0.2, 1), p0, p1, p2,
                                                 1e-9, &hit));
    EXPECT_NEAR(hit.getZ(), 0.0, 1e-15);
    // The point (0.8, 0.8) has x + y > 1, so it lies outside the triangle.
    EXPECT_FALSE(brelm::segmentIntersectsTriangle(BrelmPoint3D(0.8, 0.8, -1), BrelmPoint3D(0.8, 0.8, 1), p0, p1, p2,
                                                  1e-9, nullptr));
    // This segment starts at z = 0.5 and never reaches the plane.
    EXPECT_FALSE(brelm::segmentIntersectsTriangle(BrelmPoint3D(0.2, 0.2, 0.5), BrelmPoint3D(0.2, 0.2, 1), p0, p1, p2,
                                                  1e-9, nullptr));
    EXPECT_FALSE(brelm::segmentIntersectsTriangle(BrelmPoint3D(0, 0, 1), BrelmPoint3D(1, 1, 1), p0, p1, p2, 1e-9,
                                                  nullptr)); // parallel
}

TEST(ZelsurfIntersectionScan, ClosedSurfaceHasNoCrossing)
{
    MessageLog log;
    Built b = tetrahedron();
    SessionPtr session(zelsurf_session_new(log.context()));
    // The list is prefilled to show that a scan clears earlier results.
    session->intersectingFaces = {1};
    brelm::scanSurfaceIntersections(session.get(), b.mesh.get());
    EXPECT_TRUE(session->intersectingFaces.empty());
    EXPECT_TRUE(session->intersectingEdges.empty());
    // A scan within the size limit logs nothing.
    EXPECT_TRUE(log.all().empty());
}

TEST(ZelsurfIntersectionScan, PiercingTriangleAndItsEdges)
{
    Built b;
    b.node(0, 0, 0);
    b.node(2, 0, 0);
    b.node(0, 2, 0);
    // Nodes 3 and 4 span z = -1 to 1 at (0.5, 0.5), passing through the flat triangle.
    b.node(0.5, 0.5, -1);
    b.node(0.5, 0.5, 1);
    b.node(3, 3, 0.5);
    b.triangle(0, 1, 2);
    b.triangle(3, 4, 5);
    SessionPtr session(zelsurf_session_new(nullptr));
    brelm::scanSurfaceIntersections(session.get(), b.mesh.get());
    // Both lists are sorted ascending, hence min then max.
    EXPECT_EQ(session->intersectingFaces, (std::vector<int32_t>{std::min(b.elements[0], b.elements[1]),
                                                                std::max(b.elements[0], b.elements[1])}));
    // The vertical edge pierces the flat triangle, and the flat triangle's edge 1-2
    // crosses the plane x = y inside the tilted one.
    const BrelmMeshEdge* vertical = b.mesh->findEdge(b.nodes[3], b.nodes[4]);
    const BrelmMeshEdge* flat = b.mesh->findEdge(b.nodes[1], b.nodes[2]);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(session->intersectingEdges, (std::vector<int32_t>{std::min(vertical->getId(), flat->getId()),
                                                                std::max(vertical->getId(), flat->getId())}));
}

TEST(ZelsurfIntersectionScan, SingleTriangleAndTheSizeLimit)
{
    MessageLog log;
    SessionPtr session(zelsurf_session_new(log.context()));
    Built one;
    one.node(0, 0);
    one.node(1, 0);
    one.node(0, 1);
    one.triangle(0, 1, 2);
    brelm::scanSurfaceIntersections(session.get(), one.mesh.get());
    EXPECT_TRUE(log.all().empty());

    // A strip of 4001 triangles: over the limit unless the switch is on.
    Built strip;
    // 2002 columns of two nodes give 2001 squares of two triangles, 4002 in all; removing the last
    // one leaves 4001.
    for (int i = 0; i <= 2001; ++i) {
        strip.node(i, 0);
        strip.node(i, 1);
    }
    for (int i = 0; i < 2001; ++i) {
        strip.triangle(2 * i, 2 * i + 2, 2 * i + 1);
        strip.triangle(2 * i + 2, 2 * i + 3, 2 * i + 1);
    }
    strip.mesh->removeElement(strip.elements.back());
    ASSERT_EQ(strip.mesh->getElementCountByType(TRIANGLE), 4001);
    // The override is cleared so that the size limit applies.
    unsetenv("BRELM_SURF_FORCE_INTERSECTION_SCAN");
    brelm::scanSurfaceIntersections(session.get(), strip.mesh.get());
    ASSERT_EQ(log.all().size(), 1u);
    EXPECT_EQ(log.all()[0].code, 3008101);
    EXPECT_EQ(log.all()[0].kind, 5);
    EXPECT_EQ(log.all()[0].sender, "");
    EXPECT_EQ(log.all()[0].text, "intersection scan skipped because output surface is too large for the current "
                                 "compat quadratic detector");
    // With the override on, the same strip is scanned without a message, and a flat strip has no
    // crossings.
    setenv("BRELM_SURF_FORCE_INTERSECTION_SCAN", "on", 1);
    brelm::scanSurfaceIntersections(session.get(), strip.mesh.get());
    unsetenv("BRELM_SURF_FORCE_INTERSECTION_SCAN");
    EXPECT_EQ(log.all().size(), 1u);
    EXPECT_TRUE(session->intersectingFaces.empty());
    // The limit lies between 4000 and 4001 triangles, so removing one more lets the scan run
    // without the override.
    strip.mesh->removeElement(strip.elements[0]);
    brelm::scanSurfaceIntersections(session.get(), strip.mesh.get()); // 4000: scanned
    EXPECT_EQ(log.all().size(), 1u);
}

} // namespace test_ZelsurfPostprocess_cpp
