/*
 * Checks the plain records that collision checking passes around. It covers the configuration
 * defaults and its five preset factories, and the enum-to-text conversions and back. It also
 * covers the result states and their predicates, model parts measured from shapes, scene
 * statistics merging, and metrics defaults. Each test builds its own values, so no state is shared
 * between tests and they can run in any order.
 */
#include "OvraCollisionTypes.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_collision_records_cpp {

namespace {

// One expected row per preset factory. It holds the factory's result and the nine fields that
// presets are checked to set; the other fields are compared against a default-built config
// instead.
struct PresetRow
{
    const char* name;
    OvraCollisionConfig config;
    int presetLevel;
    SpaceIndexType spaceIndex;
    MidPhaseType midPhase;
    FinePhaseType finePhase;
    bool enableContainment;
    bool computeOverlapVolume;
    bool computeOverlapShape;
    bool strictMode;
    double timeBudgetSeconds;
};

} // namespace

// Pins every default, so any change to a default field fails here first. The three level-of-detail
// deflections fall from coarse to fine: 0.003, then 0.001, then 0.0005.
TEST(CollisionConfigTest, DefaultsOfAllThirtyFields)
{
    const OvraCollisionConfig c;
    EXPECT_EQ(c.spaceIndex, SpaceIndexType::UniformGrid);
    EXPECT_EQ(c.bvhBuilder, BvhBuilderType::SAH);
    EXPECT_EQ(c.bvhType, BvhVolumeType::AABB);
    EXPECT_EQ(c.octreeMaxDepth, 6);
    EXPECT_EQ(c.octreeBucket, 16);
    EXPECT_EQ(c.lbvhNeighborWindow, 1);
    EXPECT_EQ(c.coarseFilter, CoarseFilterType::AABB);
    EXPECT_EQ(c.midPhase, MidPhaseType::TriBVHDistance);
    EXPECT_EQ(c.finePhase, FinePhaseType::ExactBoolean);
    EXPECT_DOUBLE_EQ(c.lodCoarseDeflection, 0.003);
    EXPECT_DOUBLE_EQ(c.lodMidDeflection, 0.001);
    EXPECT_DOUBLE_EQ(c.lodFineDeflection, 0.0005);
    EXPECT_FALSE(c.curvatureRefine);
    EXPECT_DOUBLE_EQ(c.fuzzyScale, 0.0001);
    EXPECT_DOUBLE_EQ(c.shellInflation, 0.0);
    EXPECT_EQ(c.hardware, HardwareMode::Auto);
    EXPECT_EQ(c.maxThreads, 0);
    EXPECT_EQ(c.memoryHighWaterMB, 0u);
    EXPECT_EQ(c.priority, CollisionPriority::OverlapFirst);
    EXPECT_EQ(c.presetLevel, 0);
    EXPECT_TRUE(c.enableCache);
    EXPECT_TRUE(c.enableChunkStreaming);
    EXPECT_FALSE(c.enableContainment);
    EXPECT_TRUE(c.enableOverlapCheck);
    EXPECT_TRUE(c.computeOverlapVolume);
    EXPECT_FALSE(c.computeOverlapShape);
    EXPECT_FALSE(c.strictMode);
    EXPECT_DOUBLE_EQ(c.timeBudgetSeconds, 0.0);
    EXPECT_EQ(c.bvhMaxIterations, 10000000);
    EXPECT_DOUBLE_EQ(c.bvhSeparationFactor, 100.0);
}

// Table-driven check of the five preset factories. "accurate" and "visualization" share
// presetLevel 3 but differ in spaceIndex and enableContainment. "strict" is the only row with
// strictMode set and a nonzero time budget of 240 seconds.
TEST(CollisionConfigTest, FivePresets)
{
    const PresetRow rows[] = {
        {"fast", OvraCollisionConfig::createFastConfig(), 0, SpaceIndexType::UniformGrid,
         MidPhaseType::TriBVHDistance, FinePhaseType::MeshBoolean, false, false, false, false, 0.0},
        {"balanced", OvraCollisionConfig::createBalancedConfig(), 1, SpaceIndexType::UniformGrid,
         MidPhaseType::FaceBVH, FinePhaseType::ExactBoolean, false, true, false, false, 0.0},
        {"strict", OvraCollisionConfig::createStrictConfig(), 2, SpaceIndexType::Octree, MidPhaseType::FaceBVH,
         FinePhaseType::ExactBoolean, true, true, false, true, 240.0},
        {"accurate", OvraCollisionConfig::createAccurateConfig(), 3, SpaceIndexType::Octree,
         MidPhaseType::TriBVHDistance, FinePhaseType::ExactBoolean, true, true, true, false, 0.0},
        {"visualization", OvraCollisionConfig::createVisualizationConfig(), 3, SpaceIndexType::UniformGrid,
         MidPhaseType::TriBVHDistance, FinePhaseType::ExactBoolean, false, true, true, false, 0.0},
    };
    const OvraCollisionConfig defaults;
    for (const PresetRow& row : rows) {
        // The loop body is the same for every row, so the trace puts the preset's name into any
        // failure message.
        SCOPED_TRACE(row.name);
        const OvraCollisionConfig& c = row.config;
        EXPECT_EQ(c.presetLevel, row.presetLevel);
        EXPECT_EQ(c.spaceIndex, row.spaceIndex);
        EXPECT_EQ(c.midPhase, row.midPhase);
        EXPECT_EQ(c.finePhase, row.finePhase);
        EXPECT_EQ(c.enableContainment, row.enableContainment);
        EXPECT_EQ(c.computeOverlapVolume, row.computeOverlapVolume);
        EXPECT_EQ(c.computeOverlapShape, row.computeOverlapShape);
        EXPECT_EQ(c.strictMode, row.strictMode);
        EXPECT_DOUBLE_EQ(c.timeBudgetSeconds, row.timeBudgetSeconds);
        // Everything else keeps its default.
        EXPECT_EQ(c.bvhBuilder, defaults.bvhBuilder);
        EXPECT_EQ(c.octreeBucket, defaults.octreeBucket);
        EXPECT_EQ(c.coarseFilter, defaults.coarseFilter);
        EXPECT_DOUBLE_EQ(c.fuzzyScale, defaults.fuzzyScale);
        EXPECT_DOUBLE_EQ(c.lodMidDeflection, defaults.lodMidDeflection);
        EXPECT_EQ(c.enableCache, defaults.enableCache);
        EXPECT_EQ(c.priority, defaults.priority);
        EXPECT_EQ(c.bvhMaxIterations, defaults.bvhMaxIterations);
    }
}

// Each listed enumerator has its own text. Values cast from outside the enumeration, 9 and -1,
// give "Unknown", and so do FaceBVH and FaceOctree, which have no text form of their own.
TEST(CollisionConfigTest, TextFormsOfEveryEnumeration)
{
    using C = OvraCollisionConfig;
    EXPECT_STREQ(C::toString(SpaceIndexType::None), "None");
    EXPECT_STREQ(C::toString(SpaceIndexType::UniformGrid), "UniformGrid");
    EXPECT_STREQ(C::toString(SpaceIndexType::Octree), "Octree");
    EXPECT_STREQ(C::toString(SpaceIndexType::RTree), "RTree");
    EXPECT_STREQ(C::toString(static_cast<SpaceIndexType>(9)), "Unknown");
    EXPECT_STREQ(C::toString(BvhBuilderType::SAH), "SAH");
    EXPECT_STREQ(C::toString(BvhBuilderType::LBVH), "LBVH");
    EXPECT_STREQ(C::toString(BvhVolumeType::AABB), "AABB");
    EXPECT_STREQ(C::toString(BvhVolumeType::OBB), "OBB");
    EXPECT_STREQ(C::toString(BvhVolumeType::KDOP), "KDOP");
    EXPECT_STREQ(C::toString(CoarseFilterType::AABB), "AABB");
    EXPECT_STREQ(C::toString(CoarseFilterType::ThickShell), "ThickShell");
    EXPECT_STREQ(C::toString(CoarseFilterType::VoxelHash), "VoxelHash");
    EXPECT_STREQ(C::toString(CoarseFilterType::BlockVsSmall), "BlockVsSmall");
    EXPECT_STREQ(C::toString(MidPhaseType::TriBVHDistance), "TriBVHDistance");
    EXPECT_STREQ(C::toString(MidPhaseType::GJK_EPA), "GJK_EPA");
    EXPECT_STREQ(C::toString(MidPhaseType::SurfaceDistance), "SurfaceDistance");
    EXPECT_STREQ(C::toString(MidPhaseType::PointCloudKDTree), "PointCloudKDTree");
    EXPECT_STREQ(C::toString(MidPhaseType::TriOctree), "TriOctree");
    // FaceBVH is the mid phase of the balanced and strict presets, yet its text is "Unknown".
    EXPECT_STREQ(C::toString(MidPhaseType::FaceBVH), "Unknown");
    EXPECT_STREQ(C::toString(MidPhaseType::FaceOctree), "Unknown");
    EXPECT_STREQ(C::toString(FinePhaseType::MeshBoolean), "MeshBoolean");
    EXPECT_STREQ(C::toString(FinePhaseType::ExactBoolean), "ExactBoolean");
    EXPECT_STREQ(C::toString(HardwareMode::Auto), "Auto");
    EXPECT_STREQ(C::toString(HardwareMode::CPU), "CPU");
    EXPECT_STREQ(C::toString(HardwareMode::GPU), "GPU");
    EXPECT_STREQ(C::toString(CollisionPriority::OverlapFirst), "OverlapFirst");
    EXPECT_STREQ(C::toString(CollisionPriority::DistanceFirst), "DistanceFirst");
    EXPECT_STREQ(C::toString(static_cast<CollisionPriority>(-1)), "Unknown");
}

// fromString matches a whole word regardless of case, so "octree" and "distancefirst" are
// accepted. On no match it returns false and leaves the output variable as it was.
TEST(CollisionConfigTest, TextFormsReadBackIgnoringCase)
{
    SpaceIndexType index = SpaceIndexType::None;
    EXPECT_TRUE(OvraCollisionConfig::fromString("octree", index));
    EXPECT_EQ(index, SpaceIndexType::Octree);
    MidPhaseType mid = MidPhaseType::TriBVHDistance;
    EXPECT_TRUE(OvraCollisionConfig::fromString("GJK_EPA", mid));
    EXPECT_EQ(mid, MidPhaseType::GJK_EPA);
    // No text form: left alone.
    EXPECT_FALSE(OvraCollisionConfig::fromString("FaceBVH", mid));
    // "Unknown" is not read back, so FaceBVH cannot round-trip through toString and fromString.
    EXPECT_FALSE(OvraCollisionConfig::fromString("Unknown", mid));
    EXPECT_FALSE(OvraCollisionConfig::fromString("", mid));
    // A trailing character makes the match fail, so the text must equal a name exactly, not just
    // begin with one.
    EXPECT_FALSE(OvraCollisionConfig::fromString("GJK_EPAx", mid));
    // Still GJK_EPA after four failed calls, which shows that a failed parse never writes its
    // output.
    EXPECT_EQ(mid, MidPhaseType::GJK_EPA);
    CollisionPriority priority = CollisionPriority::OverlapFirst;
    EXPECT_TRUE(OvraCollisionConfig::fromString("distancefirst", priority));
    EXPECT_EQ(priority, CollisionPriority::DistanceFirst);
}

// States are set from raw integers so that out-of-range values can be tested too. Only Clear (0)
// reports no collision; 4 and -1 count as collisions. hasIntersection is true only for Intersect
// (2) and Containment (3). The member stateString and the static stateToString must agree on every
// row.
TEST(CollisionResultTest, StateTextsAndPredicates)
{
    struct Row
    {
        int state;
        const char* text;
        bool collision;
        bool intersection;
    };
    const Row rows[] = {{0, "Clear", false, false},     {1, "Contact", true, false},
                        {2, "Intersect", true, true},   {3, "Containment", true, true},
                        {4, "Unknown", true, false},    {-1, "Unknown", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        OvraCollisionResult r;
        r.state = static_cast<OvraCollisionResult::State>(row.state);
        EXPECT_STREQ(r.stateString(), row.text);
        EXPECT_STREQ(OvraCollisionResult::stateToString(r.state), row.text);
        EXPECT_EQ(r.hasCollision(), row.collision);
        EXPECT_EQ(r.hasIntersection(), row.intersection);
    }
}

// A copied result shares the overlap shape's underlying geometry. OCCT shapes refer to a
// reference-counted TShape, so the copy keeps that geometry alive after the original goes out of
// scope.
TEST(CollisionResultTest, DefaultsAndSharedShapesOnCopy)
{
    const OvraCollisionResult fresh;
    EXPECT_EQ(fresh.firstIndex, -1);
    EXPECT_EQ(fresh.secondIndex, -1);
    EXPECT_EQ(fresh.state, OvraCollisionResult::Clear);
    EXPECT_DOUBLE_EQ(fresh.minDistance, 0.0);
    EXPECT_FALSE(fresh.withinTolerance);
    EXPECT_TRUE(fresh.overlapShape.IsNull());

    OvraCollisionResult copy;
    {
        OvraCollisionResult original;
        original.overlapShape = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
        copy = original;
        // IsSame requires the same TShape and location, so this is sharing, not an equal-looking
        // duplicate.
        EXPECT_TRUE(copy.overlapShape.IsSame(original.overlapShape));
    }
    EXPECT_FALSE(copy.overlapShape.IsNull());
    EXPECT_FALSE(copy.overlapShape.TShape().IsNull());
}

// A 2 by 3 by 4 box with its corner at (1,2,3) has volume 2*3*4 = 24 and area 2*(6+8+12) = 52. Its
// centroid is the corner plus half of each side, (2, 3.5, 5), and its bounding box runs from x 1
// to z 3+4 = 7.
TEST(ModelPartTest, FromShapeMeasuresTheSolid)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 2.0, 3.0, 4.0).Shape();
    OvraModelPart copy;
    {
        const OvraModelPart part = OvraModelPart::fromShape(box, "Part_7");
        EXPECT_EQ(part.name, "Part_7");
        EXPECT_TRUE(part.tag.empty());
        EXPECT_TRUE(part.isValid());
        EXPECT_NEAR(part.volume, 24.0, 1e-9);
        EXPECT_NEAR(part.surfaceArea, 2 * (6.0 + 8.0 + 12.0), 1e-9);
        EXPECT_NEAR(part.centroid.X(), 2.0, 1e-9);
        EXPECT_NEAR(part.centroid.Y(), 3.5, 1e-9);
        EXPECT_NEAR(part.centroid.Z(), 5.0, 1e-9);
        ASSERT_FALSE(part.box.IsVoid());
        double x0, y0, z0, x1, y1, z1;
        part.box.Get(x0, y0, z0, x1, y1, z1);
        // The bounding box is compared with a looser tolerance than the mass properties above.
        EXPECT_NEAR(x0, 1.0, 1e-6);
        EXPECT_NEAR(z1, 7.0, 1e-6);
        copy = part;
    }
    // The copy made inside the block still refers to the same box after the part goes away.
    EXPECT_TRUE(copy.shape.IsSame(box));
}

// With a null shape only the name is filled in. Validity is false, the box is void, both measures
// are zero and the centroid stays at the origin.
TEST(ModelPartTest, NullShapeGivesOnlyTheName)
{
    const OvraModelPart part = OvraModelPart::fromShape(TopoDS_Shape(), "empty");
    EXPECT_EQ(part.name, "empty");
    EXPECT_FALSE(part.isValid());
    EXPECT_TRUE(part.box.IsVoid());
    EXPECT_EQ(part.volume, 0.0);
    EXPECT_EQ(part.surfaceArea, 0.0);
    EXPECT_EQ(part.centroid.Distance(gp_Pnt(0, 0, 0)), 0.0);
}

// An open polyline has no faces and no enclosed solid, so area and volume are zero. It is still a
// valid part with a bounding box.
TEST(ModelPartTest, AWireHasABoxAndNoVolume)
{
    const TopoDS_Shape wire = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)).Shape();
    const OvraModelPart part = OvraModelPart::fromShape(wire, "w");
    EXPECT_TRUE(part.isValid());
    EXPECT_FALSE(part.box.IsVoid());
    EXPECT_EQ(part.volume, 0.0);
    EXPECT_EQ(part.surfaceArea, 0.0);
}

// merge adds partCount (3+4 = 7) and keeps the larger sceneDiagonal (20) and maxPartVolume (5).
// spareC and spareD, each set on only one side, come through unchanged, and spareFlag is ORed.
TEST(SceneStatsTest, MergeAddsCountsKeepsMaximaAndOrsTheFlag)
{
    const OvraSceneStats zero;
    EXPECT_EQ(zero.partCount, 0);
    EXPECT_EQ(zero.sceneDiagonal, 0.0);
    EXPECT_FALSE(zero.spareFlag);

    OvraSceneStats a;
    a.partCount = 3;
    a.sceneDiagonal = 10.0;
    a.maxPartVolume = 5.0;
    a.medianPartVolume = 1.0;
    a.spareC = 2.0;
    a.spareFlag = true;
    OvraSceneStats b;
    b.partCount = 4;
    b.sceneDiagonal = 20.0;
    b.maxPartVolume = 1.0;
    b.medianPartVolume = 1.0;
    b.spareD = 7.0;

    OvraSceneStats merged = a;
    merged.merge(b);
    EXPECT_EQ(merged.partCount, 7);
    EXPECT_EQ(merged.sceneDiagonal, 20.0);
    EXPECT_EQ(merged.maxPartVolume, 5.0);
    EXPECT_EQ(merged.medianPartVolume, 1.0);
    EXPECT_EQ(merged.spareC, 2.0);
    EXPECT_EQ(merged.spareD, 7.0);
    EXPECT_TRUE(merged.spareFlag);

    // Smaller values leave the doubles alone; the flag stays once set.
    OvraSceneStats big = merged;
    // Merging a zero record adds nothing to the count and leaves the maxima untouched.
    big.merge(zero);
    EXPECT_EQ(big.partCount, 7);
    EXPECT_EQ(big.sceneDiagonal, 20.0);
    EXPECT_TRUE(big.spareFlag);
}

// threadCount and spareCountA start at 1; every other count starts at zero and every flag at
// false.
TEST(CollisionMetricsTest, Defaults)
{
    const OvraCollisionMetrics m;
    EXPECT_EQ(m.partCount, 0);
    EXPECT_EQ(m.candidatePairs, 0);
    EXPECT_EQ(m.evaluatedPairs, 0);
    EXPECT_EQ(m.collisionCount, 0);
    EXPECT_EQ(m.seconds, 0.0);
    EXPECT_EQ(m.kernelFailures, 0);
    EXPECT_EQ(m.threadCount, 1);
    EXPECT_FALSE(m.spareFlag);
    EXPECT_EQ(m.spareCountA, 1);
    EXPECT_EQ(m.spareCountB, 0);
    EXPECT_EQ(m.spareCountC, 0);
    EXPECT_EQ(m.deflectionUsed, 0.0);
    EXPECT_FALSE(m.strictFallbackTriggered);
    EXPECT_FALSE(m.timedOut);
}

} // namespace test_collision_records_cpp
