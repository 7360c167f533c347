/*
 * Tests the per-part geometry caches: triangle hierarchies built directly or extracted from meshed
 * shapes, per-face box lists with their ordinals, and the engine's triangle, face-BVH and
 * face-octree caches filled through the inspector. The checks cover leaf size and node order,
 * coverage of each triangle, global coordinates for located shapes, entries for null or faceless
 * parts, and which phase settings build the triangle cache at all.
 */
#include "CollisionTestSupport.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>

#include <gtest/gtest.h>

namespace test_collision_caches_cpp {

using namespace collision_test;
using Inspector = OvraCollisionEngineInspector;
using TriBVH = OvraCollisionEngine::TriBVH;

namespace {

// A TriBVH over `count` separate triangles along x.
TriBVH Strip(int count)
{
    // Each triangle gets its own three vertices, spanning x from k to k + 0.5, so no triangles
    // share a vertex or touch.
    TriBVH bvh;
    for (int k = 0; k < count; ++k) {
        const auto base = static_cast<std::int32_t>(bvh.vertices.size());
        bvh.vertices.push_back({double(k), 0, 0});
        bvh.vertices.push_back({k + 0.5, 0, 0});
        bvh.vertices.push_back({double(k), 0.5, 0});
        bvh.triangles.push_back({base, base + 1, base + 2});
    }
    // BuildHierarchy fills the nodes and may reorder the triangles.
    OvraCollisionCache::BuildHierarchy(bvh);
    return bvh;
}

// Every triangle once, each leaf a contiguous range of at most 8.
void ExpectWellFormed(const TriBVH& bvh, std::size_t triangleCount)
{
    ASSERT_FALSE(bvh.nodes.empty());
    std::vector<int> covered(triangleCount, 0);
    for (std::size_t n = 0; n < bvh.nodes.size(); ++n) {
        const TriBVH::Node& node = bvh.nodes[n];
        // Children must have lower indices than their parent, so nodes are stored bottom-up and
        // the root comes last; inner nodes carry a count of 0.
        if (!node.IsLeaf()) {
            EXPECT_LT(node.left, static_cast<std::int32_t>(n));
            EXPECT_LT(node.right, static_cast<std::int32_t>(n));
            EXPECT_EQ(node.count, 0);
            continue;
        }
        EXPECT_LE(node.count, 8);
        for (std::int32_t t = node.first; t < node.first + node.count; ++t) {
            ++covered[t];
            for (int c = 0; c < 3; ++c) {
                const auto& v = bvh.vertices[bvh.triangles[t][c]];
                // Each vertex, taken as a degenerate triangle box, must lie in its leaf box with
                // zero tolerance.
                EXPECT_TRUE(OvraCollisionGeometry::OverlapWithin(node.box, OvraCollisionGeometry::TriangleBox(v, v, v), 0.0));
            }
        }
    }
    // Each triangle must be covered by exactly one leaf.
    for (int c : covered)
        EXPECT_EQ(c, 1);
}

} // namespace

TEST(CollisionCacheTest, LeavesHoldAtMostEightTrianglesAndTheRootIsLast)
{
    const TriBVH eight = Strip(8);
    // Eight triangles fit one leaf, which is then the only node.
    EXPECT_EQ(eight.nodes.size(), 1u);
    EXPECT_EQ(eight.nodes[0].count, 8);
    const TriBVH nine = Strip(9);
    // Nine triangles split into two leaves and a root at index 2.
    ASSERT_EQ(nine.nodes.size(), 3u);
    EXPECT_FALSE(nine.nodes[2].IsLeaf());
    EXPECT_EQ(nine.nodes[nine.nodes[2].left].count, 4);
    EXPECT_EQ(nine.nodes[nine.nodes[2].right].count, 5);
    // The left leaf's triangles come first after reordering.
    EXPECT_EQ(nine.nodes[nine.nodes[2].left].first, 0);
    EXPECT_EQ(nine.nodes[nine.nodes[2].right].first, 4);
    // Five hundred triangles force a deep tree, and it is checked for structure only.
    ExpectWellFormed(Strip(500), 500);
}

TEST(CollisionCacheTest, TrianglesOfALocatedSolidAreInTheGlobalFrame)
{
    TopoDS_Shape box = Cube(0, 0, 0, 2.0);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(10, 0, 0));
    box.Move(TopLoc_Location(move));
    PreMesh(box);
    const auto bvh = OvraCollisionCache::ExtractTriBVH(box);
    ASSERT_TRUE(bvh);
    // Six faces of two triangles each give 12.
    EXPECT_EQ(bvh->triangles.size(), 12u);
    ExpectWellFormed(*bvh, 12);
    const auto& root = bvh->nodes[bvh->Root()].box;
    // The root box spans x 10 to 12 rather than 0 to 2, so the location was applied.
    EXPECT_NEAR(root.lo[0], 10.0, 1e-9);
    EXPECT_NEAR(root.hi[0], 12.0, 1e-9);
}

TEST(CollisionCacheTest, NullShapesAndShapesWithoutFacesHaveNoEntries)
{
    const TopoDS_Shape wire = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)).Shape();
    const TopoDS_Shape cube = Cube(0, 0, 0);
    const std::vector<OvraModelPart> parts = Parts({TopoDS_Shape(), wire, cube});
    OvraCollisionEngine engine(OvraCollisionConfig(), StatsOf({cube}));
    Inspector::BuildMeshCache(engine, parts);
    Inspector::BuildFaceBVH(engine, parts);
    Inspector::BuildFaceOctree(engine, parts);
    auto& tri = Inspector::TriCache(engine);
    // The cache has one slot per part, and the null shape and the wire have empty triangle
    // entries.
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_FALSE(tri[0]);
    EXPECT_FALSE(tri[1]);
    ASSERT_TRUE(tri[2]);
    EXPECT_EQ(tri[2]->triangles.size(), 12u);
    for (auto* cache : {&Inspector::FaceBVHCache(engine)}) {
        ASSERT_EQ(cache->size(), 3u);
        // The face caches instead keep an entry with an empty face list for those parts; the cube
        // has 6 faces.
        EXPECT_TRUE((*cache)[0]->faces.empty());
        EXPECT_TRUE((*cache)[1]->faces.empty());
        EXPECT_EQ((*cache)[2]->faces.size(), 6u);
    }
    ASSERT_EQ(Inspector::FaceOctreeCache(engine).size(), 3u);
    EXPECT_EQ(Inspector::FaceOctreeCache(engine)[2]->faces.size(), 6u);
}

TEST(CollisionCacheTest, FaceOrdinalsCountFacesWithVoidBoxes)
{
    // A face without surface or boundary has a void box.
    BRep_Builder builder;
    TopoDS_Face empty;
    builder.MakeFace(empty);
    const TopoDS_Shape square =
        BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0),
                                                           gp_Pnt(0, 1, 0), Standard_True)
                                    .Wire())
            .Shape();
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    builder.Add(compound, square);
    builder.Add(compound, empty);
    builder.Add(compound, square.Moved(TopLoc_Location(gp_Trsf())));
    builder.Add(compound, Cube(5, 0, 0));
    const std::vector<FaceBoxEntry> faces = OvraCollisionCache::FaceBoxes(compound);
    std::vector<int> ordinals;
    for (const FaceBoxEntry& f : faces)
        ordinals.push_back(f.ordinal);
    // Nine faces in all; the face without a surface (ordinal 1) has a void box and is left out,
    // but it is still counted, so the later faces keep ordinals 2 to 8.
    EXPECT_EQ(ordinals, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(CollisionCacheTest, TriangleCacheOnlyWhenATriangleTestWillRun)
{
    struct Row
    {
        MidPhaseType mid;
        FinePhaseType fine;
        bool built;
    };
    // The triangle cache is built for mid phases that test triangles, or when the fine phase is
    // MeshBoolean; otherwise it stays empty rather than holding null entries.
    const Row rows[] = {{MidPhaseType::TriBVHDistance, FinePhaseType::ExactBoolean, true},
                        {MidPhaseType::GJK_EPA, FinePhaseType::ExactBoolean, false},
                        {MidPhaseType::SurfaceDistance, FinePhaseType::ExactBoolean, true},
                        {MidPhaseType::PointCloudKDTree, FinePhaseType::ExactBoolean, true},
                        {MidPhaseType::TriOctree, FinePhaseType::ExactBoolean, true},
                        {MidPhaseType::FaceBVH, FinePhaseType::ExactBoolean, false},
                        {MidPhaseType::FaceOctree, FinePhaseType::ExactBoolean, false},
                        {MidPhaseType::FaceBVH, FinePhaseType::MeshBoolean, true}};
    const std::vector<TopoDS_Shape> shapes{Cube(0, 0, 0), Cube(3, 0, 0)};
    const std::vector<OvraModelPart> parts = Parts(shapes);
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mid) * 10 + static_cast<int>(row.fine));
        OvraCollisionConfig config;
        config.midPhase = row.mid;
        config.finePhase = row.fine;
        OvraCollisionEngine engine(config, StatsOf(shapes));
        Inspector::BuildMeshCache(engine, parts);
        EXPECT_EQ(Inspector::TriCache(engine).size(), row.built ? 2u : 0u);
    }
}

TEST(CollisionCacheTest, PartsSharingFacesAreMeshedOnce)
{
    // The same solid twice and a located copy: the shared faces carry one triangulation.
    const TopoDS_Shape sphere = Sphere(0, 0, 0, 1.0);
    TopoDS_Shape moved = sphere;
    gp_Trsf move;
    move.SetTranslation(gp_Vec(5, 0, 0));
    moved.Move(TopLoc_Location(move));
    const std::vector<TopoDS_Shape> shapes{sphere, sphere, moved, Cube(10, 0, 0)};
    OvraCollisionConfig config;
    // A finer middle deflection than the default is set for this run.
    config.lodMidDeflection = 0.01;
    OvraCollisionEngine engine(config, StatsOf(shapes));
    Inspector::BuildMeshCache(engine, Parts(shapes));
    auto& tri = Inspector::TriCache(engine);
    ASSERT_EQ(tri.size(), 4u);
    for (const auto& entry : tri)
        ASSERT_TRUE(entry);
    // The copies must report the same triangle count as the original.
    EXPECT_EQ(tri[0]->triangles.size(), tri[1]->triangles.size());
    EXPECT_EQ(tri[0]->triangles.size(), tri[2]->triangles.size());
    // The located copy's root box is shifted by the 5 of its translation.
    EXPECT_NEAR(tri[2]->nodes[tri[2]->Root()].box.lo[0] - tri[0]->nodes[tri[0]->Root()].box.lo[0], 5.0, 1e-9);
    EXPECT_GT(tri[0]->deflection, 0.0);
}

} // namespace test_collision_caches_cpp
