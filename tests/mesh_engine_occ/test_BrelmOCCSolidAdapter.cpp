/*
 * Tests BrelmOCCSolidAdapter's view of an OCC shape. It covers topology counts, non-manifold edge
 * detection, face lookup by index, the bounding box, point containment, distance and local feature
 * size, and copying. Face pointers come from the adapter, so a copy must hand out its own faces,
 * which stay valid after the original is destroyed.
 */
#include "BrelmOCCFaceAdapter.h"
#include "BrelmOCCSolidAdapter.h"
#include "OccTestShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace test_BrelmOCCSolidAdapter_cpp {

TEST(BrelmOCCSolidAdapter, BoxTopologyCounts)
{
    BrelmOCCSolidAdapter box(occ_test::Box());
    EXPECT_EQ(box.getFaceCount(), 6);
    EXPECT_EQ(box.getEdgeCount(), 12);
    EXPECT_EQ(box.getVertexCount(), 8);
    EXPECT_EQ(box.getNonManifoldEdgeCount(), 0);
    EXPECT_FALSE(box.hasNonManifoldEdges());
    // Out-of-range indices, too high or negative, return null rather than failing.
    EXPECT_EQ(box.getFace(6), nullptr);
    EXPECT_EQ(box.getFace(-1), nullptr);
    EXPECT_EQ(box.getFaceAdapter(6), nullptr);
    ASSERT_NE(box.getFace(0), nullptr);
    // getFace and getFaceAdapter return the same object for the same index.
    EXPECT_EQ(box.getFace(0), box.getFaceAdapter(0));
    EXPECT_EQ(box.getAllFaces().size(), 6u);
    EXPECT_EQ(box.getVolume(), 0.0);
}

TEST(BrelmOCCSolidAdapter, EdgeSharedByThreeFacesIsNonManifoldAndASeamIsNot)
{
    BrelmOCCSolidAdapter fan(occ_test::ThreeFacesOnOneEdge());
    EXPECT_EQ(fan.getFaceCount(), 3);
    // Exactly one edge is shared by three faces, so it is the one non-manifold edge.
    EXPECT_EQ(fan.getNonManifoldEdgeCount(), 1);
    EXPECT_TRUE(fan.hasNonManifoldEdges());
    BrelmOCCSolidAdapter cylinder(occ_test::Cylinder());
    EXPECT_EQ(cylinder.getFaceCount(), 3);
    // A cylinder has two circles plus a seam. The seam is used twice by the same lateral face, yet
    // it does not count as non-manifold.
    EXPECT_EQ(cylinder.getEdgeCount(), 3);
    EXPECT_FALSE(cylinder.hasNonManifoldEdges());
}

TEST(BrelmOCCSolidAdapter, BoxContainmentDistanceAndFeatureSize)
{
    BrelmOCCSolidAdapter box(occ_test::Box(10.0));
    BrelmPoint3D lo, hi;
    box.getBoundingBox(lo, hi);
    EXPECT_NEAR(lo.getX(), 0.0, 1e-6);
    EXPECT_NEAR(hi.getZ(), 10.0, 1e-6);
    EXPECT_TRUE(box.isPointInside(BrelmPoint3D(5, 5, 5), 1e-7));
    // A point exactly on a face counts as inside.
    EXPECT_TRUE(box.isPointInside(BrelmPoint3D(10, 5, 5), 1e-7));
    EXPECT_FALSE(box.isPointInside(BrelmPoint3D(50, 5, 5), 1e-7));
    // The distance is the kernel's distance to the shape, which a solid's inside is part of.
    EXPECT_NEAR(box.distanceToSurface(BrelmPoint3D(5, 5, 7), 0.0), 0.0, 1e-9);
    EXPECT_NEAR(box.distanceToSurface(BrelmPoint3D(13, 5, 5), 0.0), 3.0, 1e-6);
    // For points at distance zero, whether on a face or inside, the size passed in comes back
    // unchanged. Outside, a point 3 away with size 4.0 gives 6.0, and one 0.1 away gives 0.4.
    EXPECT_DOUBLE_EQ(box.localFeatureSize(BrelmPoint3D(10, 5, 5), 0.8), 0.8);
    EXPECT_DOUBLE_EQ(box.localFeatureSize(BrelmPoint3D(5, 5, 5), 0.8), 0.8);
    EXPECT_NEAR(box.localFeatureSize(BrelmPoint3D(13, 5, 5), 4.0), 6.0, 1e-6);
    EXPECT_NEAR(box.localFeatureSize(BrelmPoint3D(10.1, 5, 5), 4.0), 0.4, 1e-6);
}

TEST(BrelmOCCSolidAdapter, ShapeWithoutGeometryHasNoExtentAndNoCounts)
{
    TopoDS_Compound empty;
    BRep_Builder().MakeCompound(empty);
    BrelmOCCSolidAdapter adapter(empty);
    BrelmPoint3D lo(1, 2, 3), hi(4, 5, 6);
    adapter.getBoundingBox(lo, hi);
    // With no geometry the bounds are reset to zero, overwriting the preset values.
    EXPECT_EQ(lo.getX(), 0.0);
    EXPECT_EQ(lo.getZ(), 0.0);
    EXPECT_EQ(hi.getY(), 0.0);
    EXPECT_EQ(adapter.getFaceCount(), 0);
    EXPECT_EQ(adapter.getEdgeCount(), 0);
    EXPECT_EQ(adapter.getVertexCount(), 0);
    EXPECT_FALSE(adapter.hasNonManifoldEdges());
}

TEST(BrelmOCCSolidAdapter, CopyIsIndependent)
{
    auto original = std::make_unique<BrelmOCCSolidAdapter>(occ_test::Box());
    ASSERT_EQ(original->getFaceCount(), 6);
    BrelmOCCSolidAdapter copy(*original);
    const BrelmMeshGeomFaceInterface* first = original->getFace(0);
    // Destroying the original checks that the copy does not depend on faces the original owned.
    original.reset();
    EXPECT_EQ(copy.getFaceCount(), 6);
    EXPECT_NE(copy.getFace(0), first);
    EXPECT_EQ(copy.getEdgeCount(), 12);
    double u0, u1;
    // A face of the copy still answers queries, with a non-empty U range, after the original is
    // gone.
    copy.getFace(0)->getParameterRangeU(u0, u1);
    EXPECT_LT(u0, u1);
}

} // namespace test_BrelmOCCSolidAdapter_cpp
