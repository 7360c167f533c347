/*
 * Checks OvraMeshRoiBoolean::compute, which takes two shapes, a config and a tolerance and returns
 * their common part with its volume and area in an OvraMeshRoiResult. It also checks the
 * OvraMeshRoi helpers TriangleBoxes, FindOverlapRegion and RegionMargin. Failures come back as a
 * message on the result, and the tests check each message, shape and flag. The local helpers build
 * boxes, flat triangle boxes and a root box, so the region search can be driven without meshing.
 */
#include "MeshRoiRegion.h"
#include "OvraMeshRoiBoolean.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace test_mesh_roi_boolean_cpp {

namespace {

// Builds an axis-aligned box with its lower corner at (x, y, z) and extents dx, dy and dz.
TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// Returns a default config with only the clip mode changed, so each clip mode is tried with
// otherwise equal settings.
OvraMeshRoiBooleanConfig WithClipMode(int mode)
{
    OvraMeshRoiBooleanConfig config;
    config.clipMode = mode;
    return config;
}

// A flat triangle box of side `size` with its lower corner at (x, y, z).
OvraMeshRoi::TriangleBox TriangleAt(double x, double y, double z, double size)
{
    OvraMeshRoi::TriangleBox t;
    t.box.Update(x, y, z, x + size, y + size, z);
    // A point one third of the side from the corner is the centroid of the right triangle whose
    // legs run along x and y.
    t.centroid[0] = x + size / 3.0;
    t.centroid[1] = y + size / 3.0;
    t.centroid[2] = z;
    return t;
}

Bnd_Box RootAround(const std::vector<OvraMeshRoi::TriangleBox>& a, const std::vector<OvraMeshRoi::TriangleBox>& b)
{
    Bnd_Box root;
    for (const auto& t : a)
        root.Add(t.box);
    for (const auto& t : b)
        root.Add(t.box);
    // A gap of 1.0 widens the union on every side, so no triangle box touches the root's boundary.
    root.SetGap(1.0);
    return root;
}

} // namespace

TEST(MeshRoiBooleanTest, RecordsStartAtTheirDefaultsAndMovesLeaveNothingBehind)
{
    const OvraMeshRoiBooleanConfig config;
    EXPECT_EQ(config.roiMarginRatio, 0.05);
    EXPECT_EQ(config.roiMarginAbs, 0.0);
    EXPECT_EQ(config.meshDeflection, 0.1);
    EXPECT_EQ(config.clipMode, 0);
    EXPECT_TRUE(config.fallbackFull);

    OvraMeshRoiResult result;
    EXPECT_TRUE(result.shape.IsNull());
    EXPECT_FALSE(result.empty);
    EXPECT_FALSE(result.usedFallback);
    result.shape = Box(0, 0, 0, 1, 1, 1);
    result.message = "text";
    result.volume = 2.0;
    // After a move the source's shape is null and its message empty, both after move construction
    // and after move assignment.
    OvraMeshRoiResult moved(std::move(result));
    EXPECT_FALSE(moved.shape.IsNull());
    EXPECT_EQ(moved.message, "text");
    EXPECT_EQ(moved.volume, 2.0);
    EXPECT_TRUE(result.shape.IsNull()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(result.message.empty());
    OvraMeshRoiResult assigned;
    assigned = std::move(moved);
    EXPECT_FALSE(assigned.shape.IsNull());
    EXPECT_TRUE(moved.shape.IsNull()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(moved.message.empty());
}

TEST(MeshRoiBooleanTest, NullInputsSetOnlyTheMessage)
{
    const TopoDS_Shape box = Box(0, 0, 0, 1, 1, 1);
    for (const auto& [a, b] : std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>{
             {TopoDS_Shape(), box}, {box, TopoDS_Shape()}, {TopoDS_Shape(), TopoDS_Shape()}}) {
        // Whichever argument is null, compute stops with this message and leaves every other field
        // at its default.
        const OvraMeshRoiResult result = OvraMeshRoiBoolean::compute(a, b, OvraMeshRoiBooleanConfig(), 1e-3);
        EXPECT_EQ(result.message, "One or both input shapes are null.");
        EXPECT_TRUE(result.shape.IsNull());
        EXPECT_EQ(result.volume, 0.0);
        EXPECT_EQ(result.area, 0.0);
        EXPECT_FALSE(result.empty);
        EXPECT_FALSE(result.usedFallback);
    }
}

TEST(MeshRoiBooleanTest, OverlapsTouchesAndGapsInBothClipModes)
{
    struct Case
    {
        const char* name;
        TopoDS_Shape second;
        bool empty;
        double volume;
        double area;
    };
    // The first box is the unit cube at the origin in every case. For the slab, the overlap is 0.1
    // x 1 x 1, and its area is two unit faces plus four 0.1 strips, 2.4. For the corner block, the
    // common part is a cube of side 0.5 with volume 0.125 and area 6 x 0.25. Touching and apart
    // boxes share no volume.
    const std::vector<Case> cases{
        {"slab of 0.1", Box(0.9, 0, 0, 1, 1, 1), false, 0.1, 2.0 + 4 * 0.1},
        {"corner block", Box(0.5, 0.5, 0.5, 1, 1, 1), false, 0.125, 6 * 0.25},
        {"touching faces", Box(1, 0, 0, 1, 1, 1), true, 0.0, 0.0},
        {"apart", Box(3, 0, 0, 1, 1, 1), true, 0.0, 0.0},
        // No triangles meet, yet the small cube lies inside: the common is the small cube.
        {"nested", Box(0.25, 0.25, 0.25, 0.5, 0.5, 0.5), false, 0.125, 6 * 0.25},
    };
    // Both clip modes must give the same answers for every case.
    for (const int mode : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " clip mode " + std::to_string(mode));
            const OvraMeshRoiResult result =
                OvraMeshRoiBoolean::compute(Box(0, 0, 0, 1, 1, 1), c.second, WithClipMode(mode), 1e-4);
            EXPECT_TRUE(result.message.empty()) << result.message;
            EXPECT_EQ(result.empty, c.empty);
            EXPECT_FALSE(result.usedFallback);
            // A result has a shape exactly when it is not empty.
            EXPECT_EQ(result.shape.IsNull(), c.empty);
            if (!c.empty) {
                EXPECT_NEAR(result.volume, c.volume, 1e-6);
                EXPECT_NEAR(result.area, c.area, 1e-6);
            } else {
                EXPECT_EQ(result.area, 0.0);
            }
        }
    }
    // The nesting works either way round.
    const OvraMeshRoiResult outerSecond = OvraMeshRoiBoolean::compute(
        Box(0.25, 0.25, 0.25, 0.5, 0.5, 0.5), Box(0, 0, 0, 1, 1, 1), OvraMeshRoiBooleanConfig(), 1e-4);
    EXPECT_FALSE(outerSecond.empty);
    EXPECT_NEAR(outerSecond.volume, 0.125, 1e-6);
}

TEST(MeshRoiBooleanTest, ZeroDeflectionAndToleranceFallToTheirFloors)
{
    OvraMeshRoiBooleanConfig config;
    config.meshDeflection = 0.0;
    // The overlap spans 0.1 in x, 0.5 in y and 0.5 in z, so its volume is 0.025. With zero
    // deflection and zero tolerance, the result must still be found without a message.
    const OvraMeshRoiResult result =
        OvraMeshRoiBoolean::compute(Box(0, 0, 0, 1, 1, 1), Box(0.9, 0.2, 0.2, 1, 0.5, 0.5), config, 0.0);
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_FALSE(result.empty);
    EXPECT_NEAR(result.volume, 0.1 * 0.25, 1e-7);
}

TEST(MeshRoiBooleanTest, MarginIsTheLargerOfTheAbsoluteAndTheRatio)
{
    OvraMeshRoiBooleanConfig config;
    // The margin is the largest of roiMarginAbs, roiMarginRatio times the size and twice the
    // tolerance. For size 10 the ratio gives 0.05 x 10 = 0.5.
    EXPECT_DOUBLE_EQ(OvraMeshRoi::RegionMargin(10.0, config, 1e-3), 0.5); // max(2 tol, 0.5)
    EXPECT_DOUBLE_EQ(OvraMeshRoi::RegionMargin(1.0, config, 0.1), 0.2);   // 2 tol wins
    config.roiMarginAbs = 2.0;
    EXPECT_DOUBLE_EQ(OvraMeshRoi::RegionMargin(10.0, config, 1e-3), 2.0);
    config.roiMarginAbs = -1.0; // no absolute margin: twice the tolerance
    config.roiMarginRatio = 0.0;
    EXPECT_DOUBLE_EQ(OvraMeshRoi::RegionMargin(10.0, config, 0.25), 0.5);
}

TEST(MeshRoiBooleanTest, RegionIsTheUnionOfTheOverlappingTriangleBoxes)
{
    // Two rows of triangles: only the last of A and the first of B overlap, and enough
    // triangles that the octree splits.
    std::vector<OvraMeshRoi::TriangleBox> a;
    std::vector<OvraMeshRoi::TriangleBox> b;
    // A's row ends at x = -0.05 and B's starts at 0, so without the extra triangle nothing meets.
    for (int i = 0; i < 100; ++i) {
        a.push_back(TriangleAt(-10.0 + 0.1 * i, 0, 0, 0.05));
        b.push_back(TriangleAt(0.0 + 0.1 * i, 0, 0, 0.05));
    }
    a.push_back(TriangleAt(0.5, 0.0, 0.0, 0.2));
    const Bnd_Box region = OvraMeshRoi::FindOverlapRegion(a, b, 1e-7, RootAround(a, b));
    ASSERT_FALSE(region.IsVoid());
    double lo[3];
    double hi[3];
    region.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    // A's last triangle spans [0.5, 0.7] in x and meets B's at 0.5 and 0.6 (the one at 0.1 x 7
    // starts just beyond 0.7).
    EXPECT_NEAR(lo[0], 0.5, 1e-9);
    EXPECT_NEAR(hi[0], 0.7, 1e-9);
    // In y the region is the extra triangle's side, 0 to 0.2, since B's boxes there reach only
    // 0.05.
    EXPECT_NEAR(lo[1], 0.0, 1e-9);
    EXPECT_NEAR(hi[1], 0.2, 1e-9);

    // An empty A has no triangle to meet, so the region is void.
    EXPECT_TRUE(OvraMeshRoi::FindOverlapRegion({}, b, 1e-7, RootAround({}, b)).IsVoid());
}

TEST(MeshRoiBooleanTest, PairwiseFallbackRunsOnlyUpToItsPairBound)
{
    // Triangles of A and B a third of the tolerance apart: the tree (exact boxes) finds no
    // overlap, the pairwise pass (boxes grown by the tolerance) does, while it may run.
    const double tol = 0.03;
    // Each call rebuilds both rows. A's squares span y 0 to 0.05, and B's start tol / 3 = 0.01
    // higher, a gap below the tolerance of 0.03.
    auto rows = [tol](int count, std::vector<OvraMeshRoi::TriangleBox>& a, std::vector<OvraMeshRoi::TriangleBox>& b) {
        a.clear();
        b.clear();
        for (int i = 0; i < count; ++i) {
            a.push_back(TriangleAt(0.1 * i, 0, 0, 0.05));
            b.push_back(TriangleAt(0.1 * i, 0.05 + tol / 3.0, 0, 0.05));
        }
    };
    std::vector<OvraMeshRoi::TriangleBox> a;
    std::vector<OvraMeshRoi::TriangleBox> b;
    // 447 squared and 448 squared fall on either side of the pairwise pass's pair bound, so only
    // the smaller input gets that pass and finds the overlap.
    rows(447, a, b); // 199,809 pairs
    EXPECT_FALSE(OvraMeshRoi::FindOverlapRegion(a, b, tol, RootAround(a, b)).IsVoid());
    rows(448, a, b); // 200,704 pairs
    EXPECT_TRUE(OvraMeshRoi::FindOverlapRegion(a, b, tol, RootAround(a, b)).IsVoid());
}

TEST(MeshRoiBooleanTest, TriangleBoxesCoverTheMeshedShape)
{
    // A null shape yields no triangle boxes.
    EXPECT_TRUE(OvraMeshRoi::TriangleBoxes(TopoDS_Shape(), 0.1).empty());
    const auto boxes = OvraMeshRoi::TriangleBoxes(Box(1, 2, 3, 1, 1, 1), 0.1);
    ASSERT_EQ(boxes.size(), 12u); // two triangles per face
    Bnd_Box all;
    // Each triangle's centroid must lie within its own box, and together the boxes cover the box
    // from (1, 2, 3) to (2, 3, 4).
    for (const auto& t : boxes) {
        all.Add(t.box);
        EXPECT_FALSE(t.box.IsOut(gp_Pnt(t.centroid[0], t.centroid[1], t.centroid[2])));
    }
    double lo[3];
    double hi[3];
    all.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    EXPECT_NEAR(lo[0], 1.0, 1e-12);
    EXPECT_NEAR(hi[2], 4.0, 1e-12);
}

TEST(MeshRoiBooleanTest, AFaceWithoutASurfaceIsRefusedBeforeTheKernelSeesIt)
{
    // A face made from a triangulation alone, as a mesh import gives; the kernel's Boolean
    // crashes on it, so it must never get that far.
    Handle(Poly_Triangulation) triangles = new Poly_Triangulation(3, 1, Standard_False);
    triangles->SetNode(1, gp_Pnt(0.2, 0.2, 0.5));
    triangles->SetNode(2, gp_Pnt(0.8, 0.2, 0.5));
    triangles->SetNode(3, gp_Pnt(0.2, 0.8, 0.5));
    triangles->SetTriangle(1, Poly_Triangle(1, 2, 3));
    TopoDS_Face meshOnly;
    // MakeFace with a triangulation alone gives a face that has no surface.
    BRep_Builder().MakeFace(meshOnly, triangles);

    // The refusal must hold with and without the full fallback, and with the mesh-only face as
    // either argument.
    for (const bool fallback : {false, true}) {
        OvraMeshRoiBooleanConfig config;
        config.fallbackFull = fallback;
        const OvraMeshRoiResult first = OvraMeshRoiBoolean::compute(meshOnly, Box(0, 0, 0, 1, 1, 1), config, 1e-4);
        const OvraMeshRoiResult second = OvraMeshRoiBoolean::compute(Box(0, 0, 0, 1, 1, 1), meshOnly, config, 1e-4);
        for (const OvraMeshRoiResult* result : {&first, &second}) {
            EXPECT_EQ(result->message, "One or both input shapes have a face without a surface.");
            EXPECT_TRUE(result->shape.IsNull());
            // empty stays false, because a refused input is a failure rather than an empty common
            // part.
            EXPECT_FALSE(result->empty);
        }
    }
}

} // namespace test_mesh_roi_boolean_cpp
