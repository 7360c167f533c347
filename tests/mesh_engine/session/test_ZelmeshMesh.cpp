// Session interface: mesh handles, their 1-based index tables, element measures, copies,
// subdomain descriptions and the tag system.
#include "ZelmeshTestSupport.h"

#include <cmath>

namespace test_ZelmeshMesh_cpp {

using namespace zelmesh_test;

// Each creation or add call given a null context, a null out-pointer or a null corner list returns
// BAD_CALL, while every successful add reports one message on the context.
TEST(ZelmeshMesh, CreationChecksItsArgumentsAndAddsReportMessages)
{
    RecordingContext context;
    zelmesh_mesh_t* mesh = nullptr;
    EXPECT_EQ(zelmesh_mesh_new(nullptr, &mesh), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(zelmesh_mesh_new(context.get(), nullptr), ZELMESH_STATUS_BAD_CALL);
    // Unlike zelmesh_mesh_new, the mesh_new wrapper reports a null context by returning nullptr
    // rather than a status.
    EXPECT_EQ(mesh_new(nullptr), nullptr);
    MeshPtr handle = newMesh(context.get());
    const auto v = addVertices(handle.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}});
    const int32_t corners[3] = {v[0], v[1], v[2]};
    // The out-parameter for the new element's id may be nullptr; the triangle is still added with
    // tag 4.
    EXPECT_EQ(zelmesh_mesh_add_triangle(handle.get(), corners, 4, nullptr), ZELMESH_STATUS_OK);
    // The expected list holds one message per successful add, in call order: the three vertex adds
    // made by addVertices, then the triangle.
    EXPECT_EQ(context.texts(4), (std::vector<std::string>{"zelmesh_mesh_add_vertex executed",
                                                          "zelmesh_mesh_add_vertex executed",
                                                          "zelmesh_mesh_add_vertex executed",
                                                          "zelmesh_mesh_add_triangle executed"}));
    EXPECT_EQ(zelmesh_mesh_add_triangle(handle.get(), nullptr, 4, nullptr), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(zelmesh_mesh_add_vertex(nullptr, 0, 0, 0, 0, nullptr), ZELMESH_STATUS_BAD_CALL);
    // Deleting a null handle must be harmless, and mesh_delete must accept whatever
    // mesh_new_in_memory returns for a null context.
    zelmesh_mesh_delete(nullptr);
    mesh_delete(mesh_new_in_memory(nullptr));
}

// Element getters take a 1-based position in their own element list and return corners as 1-based
// vertex positions, translated from the engine node ids stored in the element.
TEST(ZelmeshMesh, GettersTranslateEngineIdsToVertexIndices)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    const auto v = addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}});
    // 99999999 matches no vertex's engine id; the triangle is still accepted with that corner.
    const int32_t tri[3] = {v[0], v[1], 99999999};
    const int32_t tet[4] = {v[0], v[1], v[2], v[3]};
    ASSERT_EQ(zelmesh_mesh_add_triangle(mesh.get(), tri, 2, nullptr), ZELMESH_STATUS_OK);
    ASSERT_EQ(zelmesh_mesh_add_tetra(mesh.get(), tet, 3, nullptr), ZELMESH_STATUS_OK);
    int32_t out[4] = {0, 0, 0, 0};
    ASSERT_EQ(zelmesh_mesh_get_triangle_vertices(mesh.get(), 1, out), ZELMESH_STATUS_OK);
    // A corner that names no vertex comes back unchanged.
    EXPECT_EQ(std::vector<int32_t>(out, out + 3), (std::vector<int32_t>{1, 2, 99999999}));
    ASSERT_EQ(zelmesh_mesh_get_tetrahedron_vertices(mesh.get(), 1, out), ZELMESH_STATUS_OK);
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), (std::vector<int32_t>{1, 2, 3, 4}));
    double xyz[3];
    ASSERT_EQ(zelmesh_mesh_get_vertex_coordinates(mesh.get(), 4, xyz), ZELMESH_STATUS_OK);
    // Position 4 is the fourth vertex added, (0,0,1), so z reads 1.
    EXPECT_EQ(xyz[2], 1.0);
    // Index 0 is the first vertex; a negative one or one beyond every id is refused.
    ASSERT_EQ(zelmesh_mesh_get_vertex_coordinates(mesh.get(), 0, xyz), ZELMESH_STATUS_OK);
    EXPECT_EQ(xyz[2], 0.0);
    EXPECT_EQ(zelmesh_mesh_get_vertex_coordinates(mesh.get(), -1, xyz), ZELMESH_STATUS_BAD_CALL);
    // Triangle positions count only triangles, so with one triangle and one tetrahedron the index
    // 2 is out of range even though the mesh has two elements.
    EXPECT_EQ(zelmesh_mesh_get_triangle_vertices(mesh.get(), 2, out), ZELMESH_STATUS_BAD_CALL);
    int32_t count = 0;
    EXPECT_EQ(zelmesh_mesh_get_triangle_count(mesh.get(), &count), ZELMESH_STATUS_OK);
    EXPECT_EQ(count, 1);
    // The element count covers both element kinds: one triangle plus one tetrahedron gives 2.
    EXPECT_EQ(zelmesh_mesh_get_element_count(mesh.get()), 2);
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(mesh.get()), 4);
    // A null mesh yields a count of 0 rather than a status.
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(nullptr), 0);
}

// A vertex index is first tried as an engine node id and then as a 1-based position, so engine ids
// beyond the vertex count still resolve.
TEST(ZelmeshMesh, IndexLookupsPreferIdsThenPositions)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    const auto v = addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}});
    struct Case {
        int index;
        bool found;
        double x;
    };
    // Positions 1..3; an engine id beyond the list finds its node too.
    for (const Case c : {Case{1, true, 0}, Case{2, true, 1}, Case{3, true, 0}, Case{v[1], true, 1},
                         Case{-5, false, 0}}) {
        // The buffer starts at -1 so a lookup that reported OK without writing would fail the x
        // check.
        double xyz[3] = {-1, -1, -1};
        const zelmesh_status_t status = zelmesh_mesh_get_vertex_coordinates(mesh.get(), c.index, xyz);
        EXPECT_EQ(status == ZELMESH_STATUS_OK, c.found) << c.index;
        if (c.found) {
            EXPECT_EQ(xyz[0], c.x) << c.index;
        }
    }
    // vertexIndexOfNode maps the third vertex's engine id to position 3, and returns an id that
    // matches no node unchanged (-7 stays -7), like the corner pass-through above.
    EXPECT_EQ(brelm::vertexIndexOfNode(mesh.get(), v[2]), 3);
    EXPECT_EQ(brelm::vertexIndexOfNode(mesh.get(), -7), -7);
}

// Tables can be sized first and then filled by 1-based index; a count only ever grows the table.
TEST(ZelmeshMesh, SetCountsThenFillByIndex)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    // Three empty slots are made first, which the loop then fills with x = 1, 2 and 3.
    ASSERT_EQ(mesh_set_vertex_count(mesh.get(), 3), ZELMESH_STATUS_OK);
    for (int i = 1; i <= 3; ++i) {
        const double xyz[3] = {double(i), 0, 0};
        ASSERT_EQ(mesh_set_vertex_coordinates(mesh.get(), i, xyz), ZELMESH_STATUS_OK);
    }
    double xyz[3];
    // Index 2 reads back x = 2, so the setter and getter share the same 1-based numbering.
    ASSERT_EQ(mesh_get_vertex_coordinates(mesh.get(), 2, xyz), ZELMESH_STATUS_OK);
    EXPECT_EQ(xyz[0], 2.0);
    int32_t count = 0;
    mesh_get_vertex_count(mesh.get(), &count);
    EXPECT_EQ(count, 3);
    // Setting coordinates beyond the end grows the list to that index.
    const double far[3] = {7, 7, 7};
    ASSERT_EQ(mesh_set_vertex_coordinates(mesh.get(), 5, far), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(mesh.get()), 5);
    EXPECT_EQ(mesh_set_vertex_count(mesh.get(), 2), ZELMESH_STATUS_OK); // never shrinks
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(mesh.get()), 5);
    // A negative count is refused rather than treated as zero.
    EXPECT_EQ(mesh_set_vertex_count(mesh.get(), -1), ZELMESH_STATUS_BAD_CALL);
}

// Every table setter that would grow a table past the limit returns BAD_CALL and leaves every
// table empty.
TEST(ZelmeshMesh, SettersRefuseGrowthBeyondTheLimitAndChangeNothing)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    // (1 << 24) + 1 is 16777217, one above 2^24.
    const int32_t tooMany = (1 << 24) + 1;
    const double xyz[3] = {0, 0, 0};
    const int32_t corners[4] = {1, 2, 3, 4};
    EXPECT_EQ(mesh_set_vertex_count(mesh.get(), tooMany), ZELMESH_STATUS_BAD_CALL);
    // 2147483647 is INT32_MAX; filling that index would grow the vertex table to that size, so it
    // is refused like the counts.
    EXPECT_EQ(mesh_set_vertex_coordinates(mesh.get(), 2147483647, xyz), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(mesh_set_edge_count(mesh.get(), tooMany), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(mesh_set_edge_vertices(mesh.get(), tooMany, corners), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(mesh_set_triangle_count(mesh.get(), tooMany), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(mesh_set_triangle_vertices(mesh.get(), tooMany, corners), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(mesh_set_tetrahedron_count(mesh.get(), tooMany), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(mesh_set_tetrahedron_vertices(mesh.get(), tooMany, corners), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(mesh_set_subdomain_count(mesh.get(), tooMany), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(mesh.get()), 0);
    EXPECT_EQ(zelmesh_mesh_get_element_count(mesh.get()), 0);
    // The count starts at -1 so a getter that wrote nothing would fail the zero check.
    int32_t count = -1;
    mesh_get_subdomain_count(mesh.get(), &count);
    EXPECT_EQ(count, 0);
}

// A triangle setter must not overwrite or retype an existing tetrahedron, and a count setter must
// not append elements that are already there.
TEST(ZelmeshMesh, ElementSettersKeepTheirTypes)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    const auto v = addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}});
    const int32_t tet[4] = {v[0], v[1], v[2], v[3]};
    int32_t tetId = 0;
    // tetId receives the engine element id, which is then passed below as a triangle index;
    // however it resolves, the call must fail and the tetrahedron must not become a triangle.
    ASSERT_EQ(zelmesh_mesh_add_tetra(mesh.get(), tet, 0, &tetId), ZELMESH_STATUS_OK);
    const int32_t tri[3] = {v[0], v[1], v[2]};
    EXPECT_EQ(mesh_set_triangle_vertices(mesh.get(), tetId, tri), ZELMESH_STATUS_BAD_CALL);
    int32_t count = 0;
    zelmesh_mesh_get_triangle_count(mesh.get(), &count);
    EXPECT_EQ(count, 0);
    // A tetrahedron count the element list already reaches appends nothing.
    EXPECT_EQ(mesh_set_tetrahedron_count(mesh.get(), 1), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_mesh_get_element_count(mesh.get()), 1);
}

// Edges are not added by the caller; the edge table is derived from the triangles the first time
// edges are asked for.
TEST(ZelmeshMesh, EdgesAreBuiltOnDemand)
{
    RecordingContext context;
    MeshPtr mesh = cubeSurface(context.get());
    int32_t count = 0;
    ASSERT_EQ(mesh_get_edge_count(mesh.get(), &count), ZELMESH_STATUS_OK);
    // The cube surface has 12 triangles on 8 vertices: its 12 cube edges plus one diagonal per
    // face (6) give 18, which agrees with Euler's formula 8 - 18 + 12 = 2.
    EXPECT_EQ(count, 18);
    int32_t ends[2] = {0, 0};
    ASSERT_EQ(mesh_get_edge_vertices(mesh.get(), 1, ends), ZELMESH_STATUS_OK);
    // Edge ends come back as vertex positions, so they lie in 1..8 for the cube.
    EXPECT_GE(ends[0], 1);
    EXPECT_LE(ends[0], 8);
    const int32_t tag = 9;
    ASSERT_EQ(mesh_set_edge_tag(mesh.get(), 1, &tag), ZELMESH_STATUS_OK);
    int32_t read = 0;
    ASSERT_EQ(mesh_get_edge_tag(mesh.get(), 1, &read), ZELMESH_STATUS_OK);
    EXPECT_EQ(read, 9);
    MeshPtr empty = newMesh(context.get());
    // A mesh with no triangles derives zero edges and still returns OK.
    ASSERT_EQ(mesh_get_edge_count(empty.get(), &count), ZELMESH_STATUS_OK);
    EXPECT_EQ(count, 0);
}

// An element's reported tag is read from its material, CAD and subdomain fields in an order that
// depends on the element kind.
TEST(ZelmeshMesh, TagsReadInTheirFieldOrder)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    const auto v = addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}});
    const int32_t tri[3] = {v[0], v[1], v[2]};
    const int32_t tet[4] = {v[0], v[1], v[2], v[3]};
    int32_t triId = 0, tetId = 0;
    zelmesh_mesh_add_triangle(mesh.get(), tri, 5, &triId);
    zelmesh_mesh_add_tetra(mesh.get(), tet, 6, &tetId);
    // The engine elements are edited directly so each of the three fields can be set independently
    // for every case.
    BrelmMesh* engine = brelm::unwrap_zelmesh_mesh(mesh.get());
    BrelmMeshElement* triangle = engine->getElement(triId);
    BrelmMeshElement* tetrahedron = engine->getElement(tetId);
    struct Case {
        int material, cad, subdomain, triangleTag, tetrahedronTag;
    };
    // A material of 0 or 3 wins outright; with material -1 a triangle takes its CAD tag and then
    // its subdomain, while a tetrahedron takes its subdomain and then its CAD tag, so {-1,8,9}
    // gives 8 for the triangle and 9 for the tetrahedron.
    for (const Case c : {Case{0, 8, 9, 0, 0}, Case{-1, 8, 9, 8, 9}, Case{-1, -1, 9, 9, 9}, Case{-1, 8, -1, 8, 8},
                         Case{3, 8, 9, 3, 3}}) {
        for (BrelmMeshElement* e : {triangle, tetrahedron}) {
            e->setMaterialId(c.material);
            e->setCadTag(c.cad);
            e->setSubdomainId(c.subdomain);
        }
        int32_t tag = 0;
        // Position 1 is the only triangle and the only tetrahedron, and both are updated together
        // in each case.
        ASSERT_EQ(mesh_get_triangle_tag(mesh.get(), 1, &tag), ZELMESH_STATUS_OK);
        EXPECT_EQ(tag, c.triangleTag);
        ASSERT_EQ(mesh_get_tetrahedron_tag(mesh.get(), 1, &tag), ZELMESH_STATUS_OK);
        EXPECT_EQ(tag, c.tetrahedronTag);
    }
}

// The aspect ratio is checked on a regular, a fully collapsed and a flat tetrahedron, and the
// volume on the regular one.
TEST(ZelmeshMesh, TetrahedronMeasures)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    const double s = 3.0;
    // The first four points take alternate corners of the cube of side 2s and so form a regular
    // tetrahedron; the last four lie in the plane z = 0.
    const auto v = addVertices(mesh.get(), {{{s, s, s}}, {{s, -s, -s}}, {{-s, s, -s}}, {{-s, -s, s}},
                                            {{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}});
    const int32_t regular[4] = {v[0], v[1], v[2], v[3]};
    // All four corners are the same vertex, so every edge has zero length and the ratio query is
    // refused without touching its output.
    const int32_t collapsed[4] = {v[4], v[4], v[4], v[4]};
    // Four coplanar corners give zero volume but edges of nonzero length, so the ratio is infinite
    // rather than refused.
    const int32_t flat[4] = {v[4], v[5], v[6], v[7]};
    zelmesh_mesh_add_tetra(mesh.get(), regular, 1, nullptr);
    zelmesh_mesh_add_tetra(mesh.get(), collapsed, 1, nullptr);
    zelmesh_mesh_add_tetra(mesh.get(), flat, 1, nullptr);
    double ratio = 0;
    ASSERT_EQ(mesh_get_tetrahedron_aspect_ratio(mesh.get(), 1, &ratio), ZELMESH_STATUS_OK);
    // The edge a is 2√2·s ≈ 8.49 and a³/V = 6√2 for every s, so the expected value is the cube
    // root of 6√2, about 2.04.
    EXPECT_NEAR(ratio, std::cbrt(6 * std::sqrt(2.0)), 1e-12);
    ratio = -1;
    EXPECT_EQ(mesh_get_tetrahedron_aspect_ratio(mesh.get(), 2, &ratio), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(ratio, -1);
    ASSERT_EQ(mesh_get_tetrahedron_aspect_ratio(mesh.get(), 3, &ratio), ZELMESH_STATUS_OK);
    EXPECT_TRUE(std::isinf(ratio));
    double volume = 0;
    ASSERT_EQ(zelmesh_mesh_get_tetrahedron_volume(mesh.get(), 1, &volume), ZELMESH_STATUS_OK);
    // The cube of side 2s has volume 216 for s = 3, and cutting off four corner tetrahedra of
    // 216/6 = 36 each leaves 72 = 8s³/3.
    EXPECT_NEAR(volume, 8 * s * s * s / 3, 1e-9);
}

// Quadrangles are kept in a list on the session handle with their engine ids as given, and the
// getters translate those ids to vertex positions.
TEST(ZelmeshMesh, QuadranglesReadBackAsVertexIndices)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    const auto v = addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}});
    const int32_t corners[4] = {v[0], v[1], v[2], v[3]};
    int32_t index = 0;
    ASSERT_EQ(zelmesh_mesh_add_quadrangle(mesh.get(), corners, 7, &index), ZELMESH_STATUS_OK);
    // The returned index is the 1-based position in the quadrangle list, not an engine id.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(mesh_get_quadrangle_count(mesh.get(), 1, 2, 3), 1);
    int32_t a, b, c, d, tag;
    ASSERT_EQ(mesh_get_quadrangle_vertices(mesh.get(), 1, &a, &b, &c, &d), ZELMESH_STATUS_OK);
    EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), (std::vector<int32_t>{1, 2, 3, 4}));
    // Slot 0 of the vector backs position 1, and it still holds the engine id rather than the
    // vertex position.
    EXPECT_EQ(mesh->quadrangles[0].vertices[3], v[3]); // stored as given
    ASSERT_EQ(mesh_get_quadrangle_tag(mesh.get(), 1, &tag), ZELMESH_STATUS_OK);
    EXPECT_EQ(tag, 7);
    EXPECT_EQ(mesh_get_quadrangle_vertices(mesh.get(), 2, &a, &b, &c, &d), ZELMESH_STATUS_BAD_CALL);
    // Each of the four outputs is required; a null one is refused.
    EXPECT_EQ(mesh_get_quadrangle_vertices(mesh.get(), 1, &a, &b, &c, nullptr), ZELMESH_STATUS_BAD_CALL);
    EXPECT_TRUE(context.texts(4).size() == 4u); // quadrangles send no message
}

// A description id is matched first against the stored tags, then taken as a 1-based position, and
// 0 selects the first entry.
TEST(ZelmeshMesh, SubdomainDescriptionsSelectByTagThenPosition)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    ASSERT_EQ(mesh_set_subdomain_count(mesh.get(), 2), ZELMESH_STATUS_OK);
    // Entry 1 carries tag 5 and entry 2 carries tag 9, so tags and positions differ and each
    // lookup route can be told apart.
    ASSERT_EQ(mesh_set_subdomain_description(mesh.get(), 1, 5, 3, 1, 1), ZELMESH_STATUS_OK);
    ASSERT_EQ(mesh_set_subdomain_description(mesh.get(), 2, 9, 3, 2, 1), ZELMESH_STATUS_OK);
    int32_t tag = 0, kind = 0, seed = 0;
    struct Case {
        int id;
        zelmesh_status_t status;
        int tag;
    };
    // 9 and 5 match tags directly, 1 is position 1 (tag 5), 0 also gives the first entry, while 3
    // is neither a tag nor one of the two positions and -1 matches nothing.
    for (const Case c : {Case{9, ZELMESH_STATUS_OK, 9}, Case{5, ZELMESH_STATUS_OK, 5}, Case{1, ZELMESH_STATUS_OK, 5},
                         Case{0, ZELMESH_STATUS_OK, 5}, Case{3, ZELMESH_STATUS_BAD_CALL, 0},
                         Case{-1, ZELMESH_STATUS_BAD_CALL, 0}}) {
        // Reset every pass so a refused lookup is seen to leave the tag untouched at 0.
        tag = 0;
        // Passing nullptr for the fourth output is accepted, so that output is optional.
        EXPECT_EQ(mesh_get_subdomain_description(mesh.get(), c.id, &tag, &kind, &seed, nullptr), c.status) << c.id;
        EXPECT_EQ(tag, c.tag) << c.id;
    }
}

// Copying a mesh gives each tetrahedron that has no label tag 1 and adds one subdomain description
// for it.
TEST(ZelmeshMesh, CopyLabelsUnlabelledTetrahedraAndDescribesTheirSubdomain)
{
    RecordingContext context;
    MeshPtr source = cubeSurface(context.get());
    BrelmMesh* engine = brelm::unwrap_zelmesh_mesh(source.get());
    // The centre node and the tetrahedron are added through the engine, with no label set on the
    // tetrahedron by the test.
    const int centre = engine->addNode(new BrelmMeshNode(0.5, 0.5, 0.5));
    std::vector<int> ids;
    for (const BrelmMeshNode* node : engine->getNodes())
        ids.push_back(node->getId());
    engine->addElement(new BrelmMeshElement(TETRAHEDRON, {ids[0], ids[1], ids[2], centre}));
    // The flag is set by hand because the engine was changed directly rather than through the
    // session functions.
    source->tablesStale = true;
    MeshPtr copy(mesh_new_in_memory_copy(source.get()));
    ASSERT_NE(copy, nullptr);
    int32_t tag = 0;
    ASSERT_EQ(mesh_get_tetrahedron_tag(copy.get(), 1, &tag), ZELMESH_STATUS_OK);
    EXPECT_EQ(tag, 1);
    int32_t count = 0, t = 0, kind = 0, seed = 0, fourth = 0;
    mesh_get_subdomain_count(copy.get(), &count);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(mesh_get_subdomain_description(copy.get(), 1, &t, &kind, &seed, &fourth), ZELMESH_STATUS_OK);
    EXPECT_EQ(std::vector<int32_t>({t, kind, seed, fourth}), (std::vector<int32_t>{1, 3, 1, 1}));
    // The cube's 8 corners plus the centre node give 9 vertices in the copy.
    EXPECT_EQ(zelmesh_mesh_get_vertex_count(copy.get()), 9);
    EXPECT_EQ(mesh_new_in_memory_copy(nullptr), nullptr);
}

// Registering a tag that is already known keeps its first definition and does not add members
// again.
TEST(ZelmeshTags, RegistrationKeepsTheFirstDefinition)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}});
    const int32_t five = 5;
    // Setting a vertex tag registers that tag, which reads back as kind 0, first member 5 and
    // second -1.
    ASSERT_EQ(mesh_set_vertex_tag(mesh.get(), 1, &five), ZELMESH_STATUS_OK);
    ASSERT_EQ(mesh_set_vertex_tag(mesh.get(), 2, &five), ZELMESH_STATUS_OK);
    int32_t kind = -9, first = -9, second = -9;
    ASSERT_EQ(zelmesh_mesh_get_composite_tag(mesh.get(), 5, &kind, &first, &second), ZELMESH_STATUS_OK);
    EXPECT_EQ(std::vector<int32_t>({kind, first, second}), (std::vector<int32_t>{0, 5, -1}));
    // After the second vertex also took tag 5, the member list still holds a single 5.
    EXPECT_EQ(mesh->tagSystem.at(5).members, std::vector<int32_t>{5});
    EXPECT_EQ(zelmesh_mesh_get_composite_tag(mesh.get(), 6, &kind, &first, &second), ZELMESH_STATUS_BAD_CALL);
}

// An explicit definition's member list is derived from its kind and the two values supplied.
TEST(ZelmeshTags, ExplicitDefinitionsUseTheDefaultMemberRule)
{
    RecordingContext context;
    MeshPtr mesh = cubeSurface(context.get());
    struct Case {
        int32_t tag, kind, first, second;
        std::vector<int32_t> members;
    };
    // With kind 3 the member is the second value when nonzero, else the first, else the tag itself
    // (22 gives 6, 20 gives 4, 21 gives 21); kind 1 keeps the tag itself although the second value
    // is 6; kinds 7 and 2 give their nonzero value.
    for (const Case& c : {Case{20, 3, 4, 0, {4}}, Case{21, 3, 0, 0, {21}}, Case{22, 3, 4, 6, {6}},
                          Case{23, 1, 0, 6, {23}}, Case{24, 7, 0, 6, {6}}, Case{10, 2, 7, 7, {7}},
                          Case{1, 2, 7, 7, {7}}}) {
        ASSERT_EQ(zelmesh_mesh_set_composite_tag(mesh.get(), c.tag, c.kind, c.first, c.second), ZELMESH_STATUS_OK);
        int32_t count = 0;
        // Called twice: first with no buffer to learn the member count, then with a buffer of that
        // size.
        ASSERT_EQ(mesh_get_composite_tag_definition(mesh.get(), c.tag, &count, nullptr), ZELMESH_STATUS_OK);
        std::vector<int32_t> members(static_cast<size_t>(count));
        ASSERT_EQ(mesh_get_composite_tag_definition(mesh.get(), c.tag, &count, members.data()), ZELMESH_STATUS_OK);
        EXPECT_EQ(members, c.members) << c.tag;
    }
    int32_t count = 0, member = 0;
    // An unknown tag is not refused here; it reads back as a single member, itself.
    ASSERT_EQ(mesh_get_composite_tag_definition(mesh.get(), 77, &count, &member), ZELMESH_STATUS_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(member, 77);
}

// The definition of a registered face tag also lists the other non-negative tags carried by an
// element with that tag.
TEST(ZelmeshTags, RegisteredFaceTagGathersItsFamily)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    const auto v = addVertices(mesh.get(), {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}});
    const int32_t tri[3] = {v[0], v[1], v[2]};
    int32_t id = 0;
    zelmesh_mesh_add_triangle(mesh.get(), tri, 3, &id);
    BrelmMeshElement* triangle = brelm::unwrap_zelmesh_mesh(mesh.get())->getElement(id);
    triangle->setCadTag(8);
    // A subdomain of -1 adds no member, so only the face tag 3 and the CAD tag 8 are expected.
    triangle->setSubdomainId(-1);
    int32_t members[8];
    int32_t count = 0;
    ASSERT_EQ(zelmesh_mesh_get_composite_tag_definition(mesh.get(), 3, &count, members), ZELMESH_STATUS_OK);
    EXPECT_EQ(std::vector<int32_t>(members, members + count), (std::vector<int32_t>{3, 8}));
}

TEST(ZelmeshTags, TagListAndClearing)
{
    RecordingContext context;
    MeshPtr mesh = newMesh(context.get());
    // The third argument is the tag the vertex receives, so tags 2, 1 and 0 are set in that order.
    addVertices(mesh.get(), {{{0, 0, 0}}}, 2);
    addVertices(mesh.get(), {{{1, 0, 0}}}, 1);
    addVertices(mesh.get(), {{{0, 1, 0}}}, 0);
    int32_t count = 0;
    int32_t tags[8];
    ASSERT_EQ(mesh_get_composite_tag_list(mesh.get(), &count, tags), ZELMESH_STATUS_OK);
    // Tag 0 is not listed, and 1 comes before 2 although 2 was registered first.
    EXPECT_EQ(std::vector<int32_t>(tags, tags + count), (std::vector<int32_t>{1, 2}));

    const int32_t tri[3] = {1, 2, 3};
    ASSERT_EQ(mesh_set_triangle_count(mesh.get(), 1), ZELMESH_STATUS_OK);
    ASSERT_EQ(mesh_set_triangle_vertices(mesh.get(), 1, tri), ZELMESH_STATUS_OK);
    const int32_t four = 4;
    ASSERT_EQ(mesh_set_triangle_tag(mesh.get(), 1, &four), ZELMESH_STATUS_OK);
    // Clearing the tag system resets element tags to 0, yet the composite tag list still counts
    // the tags seen so far.
    ASSERT_EQ(zelmesh_mesh_clear_tag_system(mesh.get()), ZELMESH_STATUS_OK);
    int32_t tag = -1;
    ASSERT_EQ(mesh_get_triangle_tag(mesh.get(), 1, &tag), ZELMESH_STATUS_OK);
    EXPECT_EQ(tag, 0);
    ASSERT_EQ(mesh_get_composite_tag_list(mesh.get(), &count, nullptr), ZELMESH_STATUS_OK);
    EXPECT_EQ(count, 3); // the tag system still lists 1, 2 and 4
    // The pointer starts non-null so reading nullptr back proves the call wrote its output.
    void* system = &count;
    EXPECT_EQ(zelmesh_mesh_get_tag_system(mesh.get(), &system), ZELMESH_STATUS_OK);
    EXPECT_EQ(system, nullptr);
}

// Tags are copied by position, which lines up here because both meshes come from the same cube
// builder.
TEST(ZelmeshTags, CloneCopiesTagsPositionByPosition)
{
    RecordingContext context;
    MeshPtr source = cubeSurface(context.get());
    MeshPtr destination = cubeSurface(context.get());
    const int32_t seven = 7;
    mesh_set_triangle_tag(source.get(), 2, &seven);
    mesh_set_vertex_tag(source.get(), 3, &seven);
    // The subdomain count is cloned too, so the destination reports 1 afterwards.
    mesh_set_subdomain_count(source.get(), 1);
    ASSERT_EQ(zelmesh_mesh_clone_tag_system(source.get(), destination.get()), ZELMESH_STATUS_OK);
    int32_t tag = 0;
    mesh_get_triangle_tag(destination.get(), 2, &tag);
    EXPECT_EQ(tag, 7);
    mesh_get_vertex_tag(destination.get(), 3, &tag);
    EXPECT_EQ(tag, 7);
    int32_t count = 0;
    mesh_get_subdomain_count(destination.get(), &count);
    EXPECT_EQ(count, 1);
    // A null destination is refused.
    EXPECT_EQ(zelmesh_mesh_clone_tag_system(source.get(), nullptr), ZELMESH_STATUS_BAD_CALL);
}

} // namespace test_ZelmeshMesh_cpp
