/*
 * Tests the collision engine's broad phase. Parts carry only a box and a volume. The inspector
 * builds the chosen spatial index (uniform grid, octree, R-tree, or the Morton-ordered LBVH
 * builder) and then asks it for candidate pairs. Results are checked against a brute-force box
 * test over all pairs and against the form every index must produce: the lower index first and no
 * pair twice.
 */
#include "CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace test_collision_broad_phase_cpp {

using namespace collision_test;
using Inspector = OvraCollisionEngineInspector;

namespace {

using PairList = std::vector<std::pair<int, int>>;

// A part with only a box and a volume: the broad phase reads nothing else.
OvraModelPart BoxPart(double x0, double y0, double z0, double x1, double y1, double z1, double volume = 1.0)
{
    OvraModelPart part;
    part.box.Update(x0, y0, z0, x1, y1, z1);
    part.volume = volume;
    part.shape = Cube(x0, y0, z0); // any non-null shape
    return part;
}

// The fuzzy scale is zeroed so that no fuzzy tolerance widens the boxes; expected pairs then
// follow from the boxes and any inflation a test sets itself.
OvraCollisionConfig IndexConfig(SpaceIndexType index, BvhBuilderType builder = BvhBuilderType::SAH)
{
    OvraCollisionConfig config;
    config.spaceIndex = index;
    config.bvhBuilder = builder;
    config.fuzzyScale = 0.0;
    return config;
}

// Only the scene diagonal is set and the other stats keep their defaults; the grid cell size is
// derived from it, as the first test shows.
OvraSceneStats Diagonal(double d)
{
    OvraSceneStats stats;
    stats.sceneDiagonal = d;
    return stats;
}

// Each call makes a fresh engine, so no index from an earlier call is reused; the index must be
// built before Candidates is asked.
PairList CandidatesOf(const OvraCollisionConfig& config, const OvraSceneStats& stats,
                      const std::vector<OvraModelPart>& parts)
{
    OvraCollisionEngine engine(config, stats);
    Inspector::BuildIndex(engine, parts);
    return Inspector::Candidates(engine, parts);
}

// A repeated pair fails the set insert, and the message names that pair.
void ExpectNormalisedAndUnique(const PairList& pairs)
{
    std::set<std::pair<int, int>> seen;
    for (const auto& p : pairs) {
        EXPECT_LT(p.first, p.second);
        EXPECT_TRUE(seen.insert(p).second) << p.first << "," << p.second;
    }
}

// Brute-force reference over every i < j pair; parts with a void box are skipped, as the indexes
// are expected to skip them.
std::set<std::pair<int, int>> OverlappingPairs(const std::vector<OvraModelPart>& parts)
{
    std::set<std::pair<int, int>> truth;
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            if (!parts[i].box.IsVoid() && !parts[j].box.IsVoid() && !parts[i].box.IsOut(parts[j].box))
                truth.emplace(static_cast<int>(i), static_cast<int>(j));
    return truth;
}

} // namespace

TEST(CollisionBroadPhaseTest, GridCellSizeFollowsTheSceneDiagonal)
{
    struct Row
    {
        double diagonal;
        CoarseFilterType filter;
        double cellSize;
    };
    // The rows fit a cell of diagonal / 20 for AABB and diagonal / 50 for VoxelHash, never below
    // 1.0: 120 gives 6 and 2.4, while 10 would give 0.5 or 0.2 and is raised to 1. Zero and
    // negative diagonals also give 1.
    const Row rows[] = {{120.0, CoarseFilterType::AABB, 6.0},   {120.0, CoarseFilterType::VoxelHash, 2.4},
                        {10.0, CoarseFilterType::AABB, 1.0},    {10.0, CoarseFilterType::VoxelHash, 1.0},
                        {0.0, CoarseFilterType::AABB, 1.0},     {-5.0, CoarseFilterType::AABB, 1.0}};
    const std::vector<OvraModelPart> parts{BoxPart(0, 0, 0, 1, 1, 1)};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.diagonal);
        OvraCollisionConfig config = IndexConfig(SpaceIndexType::UniformGrid);
        config.coarseFilter = row.filter;
        OvraCollisionEngine engine(config, Diagonal(row.diagonal));
        Inspector::BuildIndex(engine, parts);
        // The dynamic_cast checks the concrete index type, and a null result means some other
        // index was built.
        const auto* grid = dynamic_cast<const OvraCollisionEngine::GridIndex*>(Inspector::Index(engine));
        ASSERT_NE(grid, nullptr);
        EXPECT_DOUBLE_EQ(grid->cellSize, row.cellSize);
    }
}

TEST(CollisionBroadPhaseTest, GridSeparatesCubesTenApart)
{
    std::vector<OvraModelPart> parts;
    // Unit cubes at x = 0, 10, ..., 110; with the 6.0 cell of a 120 diagonal, no two of them share
    // a cell.
    for (int k = 0; k < 12; ++k)
        parts.push_back(BoxPart(10.0 * k, 0, 0, 10.0 * k + 1, 1, 1));
    EXPECT_TRUE(CandidatesOf(IndexConfig(SpaceIndexType::UniformGrid), Diagonal(120.0), parts).empty());

    // Two cubes sharing a cell boundary point touch and are paired.
    parts.push_back(BoxPart(1, 0, 0, 2, 1, 1));
    // The added cube spans x 1 to 2 and meets cube 0 only at x = 1, yet {0, 12} is still expected.
    const PairList pairs = CandidatesOf(IndexConfig(SpaceIndexType::UniformGrid), Diagonal(120.0), parts);
    EXPECT_EQ(pairs, (PairList{{0, 12}}));
}

TEST(CollisionBroadPhaseTest, UnknownIndexValueBuildsTheGrid)
{
    const std::vector<OvraModelPart> parts{BoxPart(0, 0, 0, 1, 1, 1)};
    // The value 7 names no enumerator; the engine is still expected to build a grid.
    OvraCollisionEngine engine(IndexConfig(static_cast<SpaceIndexType>(7)), Diagonal(10.0));
    Inspector::BuildIndex(engine, parts);
    EXPECT_NE(dynamic_cast<const OvraCollisionEngine::GridIndex*>(Inspector::Index(engine)), nullptr);
}

TEST(CollisionBroadPhaseTest, OctreePairsOverlappingPartsAcrossOctantBoundaries)
{
    // Many small parts force splits; two overlapping parts straddle the centre planes.
    std::vector<OvraModelPart> parts;
    for (int k = 0; k < 40; ++k) {
        // Forty unit cubes on a 10 by 4 lattice with pitch 3, at y 20 to 30, none touching
        // another; they fill buckets so the tree must split.
        const double x = (k % 10) * 3.0;
        const double y = (k / 10) * 3.0 + 20.0;
        parts.push_back(BoxPart(x, y, 0, x + 1, y + 1, 1));
    }
    // Parts 40 and 41 overlap by 0.2 in x (14.4 to 14.6), 0.8 in y and 0.8 in z.
    parts.push_back(BoxPart(13.0, 14.0, 0.0, 14.6, 15.0, 1.0));
    parts.push_back(BoxPart(14.4, 14.2, 0.2, 16.0, 16.0, 1.2));
    OvraCollisionConfig config = IndexConfig(SpaceIndexType::Octree);
    config.octreeBucket = 4;
    const PairList pairs = CandidatesOf(config, Diagonal(50.0), parts);
    ExpectNormalisedAndUnique(pairs);
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(40, 41)), pairs.end());
    // Every brute-force overlap must be a candidate; extra candidates are allowed.
    for (const auto& truth : OverlappingPairs(parts))
        EXPECT_NE(std::find(pairs.begin(), pairs.end(), truth), pairs.end());
}

TEST(CollisionBroadPhaseTest, OctreeWithoutDepthPairsNothing)
{
    OvraCollisionConfig config = IndexConfig(SpaceIndexType::Octree);
    config.octreeMaxDepth = 0;
    const std::vector<OvraModelPart> parts{BoxPart(0, 0, 0, 1, 1, 1), BoxPart(0, 0, 0, 1, 1, 1)};
    // With a maximum depth of 0 even two identical boxes give no candidates.
    EXPECT_TRUE(CandidatesOf(config, Diagonal(2.0), parts).empty());
}

TEST(CollisionBroadPhaseTest, OctreeStopsSplittingPartsThatAllOverlap)
{
    // Thirty identical boxes: every child would receive all of them.
    std::vector<OvraModelPart> parts;
    for (int k = 0; k < 30; ++k)
        parts.push_back(BoxPart(0, 0, 0, 1, 1, 1));
    OvraCollisionConfig config = IndexConfig(SpaceIndexType::Octree);
    config.octreeBucket = 2;
    config.octreeMaxDepth = 12;
    // 435 = 30 * 29 / 2: every pair exactly once, even with bucket 2 and depth 12 allowing deep
    // splits.
    EXPECT_EQ(CandidatesOf(config, Diagonal(2.0), parts).size(), 30u * 29u / 2u);
}

TEST(CollisionBroadPhaseTest, RTreeOfEightPartsIsOneLeaf)
{
    std::vector<OvraModelPart> parts;
    for (int k = 0; k < 8; ++k)
        parts.push_back(BoxPart(10.0 * k, 0, 0, 10.0 * k + 1, 1, 1));
    OvraCollisionEngine engine(IndexConfig(SpaceIndexType::RTree), Diagonal(80.0));
    Inspector::BuildIndex(engine, parts);
    const auto* rtree = dynamic_cast<const OvraCollisionEngine::RTreeIndex*>(Inspector::Index(engine));
    ASSERT_NE(rtree, nullptr);
    // With eight parts under a leaf capacity of 16, the root stays a single leaf with no children.
    EXPECT_EQ(rtree->leafCapacity, 16);
    EXPECT_TRUE(rtree->root->children.empty());
    const PairList pairs = Inspector::Candidates(engine, parts);
    // A leaf pairs all its parts whether their boxes meet or not: 8 * 7 / 2 = 28, although the
    // cubes are 10 apart.
    EXPECT_EQ(pairs.size(), 28u);
    ExpectNormalisedAndUnique(pairs);
}

TEST(CollisionBroadPhaseTest, MortonCodesInterleaveXFirst)
{
    // The bits of x take the highest place of each triple: x = 1 gives binary 100 = 4, y = 1 gives
    // 2 and z = 1 gives 1.
    EXPECT_EQ(MortonCode(1, 0, 0), 4u);
    EXPECT_EQ(MortonCode(0, 1, 0), 2u);
    EXPECT_EQ(MortonCode(0, 0, 1), 1u);
    // Ten set bits per axis fill 30 interleaved bits.
    EXPECT_EQ(MortonCode(1023, 1023, 1023), (1u << 30) - 1u);
    // Bit 1 of x lands at place 3 * 1 + 2 = 5, giving 32.
    EXPECT_EQ(MortonCode(2, 0, 0), 32u);
}

TEST(CollisionBroadPhaseTest, LbvhReportsExactlyTheOverlappingBoxes)
{
    // Along x in Morton order 3, 0, 2, 1: parts 0 and 3 overlap, 1 and 2 touch.
    std::vector<OvraModelPart> parts{BoxPart(1.5, 0, 0, 2.5, 1, 1), BoxPart(6.0, 0, 0, 7.0, 1, 1),
                                     BoxPart(5.0, 0, 0, 6.0, 1, 1), BoxPart(0.0, 0, 0, 1.6, 1, 1)};
    // A grid index value is passed together with the LBVH builder, and the built index is still
    // expected to be an LBVHIndex.
    OvraCollisionConfig config = IndexConfig(SpaceIndexType::UniformGrid, BvhBuilderType::LBVH);
    config.lbvhNeighborWindow = 1;
    OvraCollisionEngine engine(config, Diagonal(8.0));
    Inspector::BuildIndex(engine, parts);
    const auto* lbvh = dynamic_cast<const OvraCollisionEngine::LBVHIndex*>(Inspector::Index(engine));
    ASSERT_NE(lbvh, nullptr);
    ASSERT_EQ(lbvh->entries.size(), 4u);
    // The entries hold the part index in Morton order, sorted by x here: 3 (x from 0), 0 (1.5), 2
    // (5), 1 (6).
    EXPECT_EQ(lbvh->entries[0].second, 3);
    EXPECT_EQ(lbvh->entries[1].second, 0);
    EXPECT_EQ(lbvh->entries[2].second, 2);
    EXPECT_EQ(lbvh->entries[3].second, 1);
    PairList pairs = Inspector::Candidates(engine, parts);
    std::sort(pairs.begin(), pairs.end());
    // With a window of 1, only Morton neighbours are compared: (3, 0) overlaps on 1.5 to 1.6, (0,
    // 2) is apart, and (2, 1) touches at x = 6.
    EXPECT_EQ(pairs, (PairList{{0, 3}, {1, 2}}));
}

TEST(CollisionBroadPhaseTest, BlockVsSmallDropsPairsOfSmallPartsInADominatedScene)
{
    // One large part overlapping four small ones that overlap each other.
    std::vector<OvraModelPart> parts{BoxPart(0, 0, 0, 10, 10, 10, 1000.0)};
    for (int k = 0; k < 11; ++k)
        parts.push_back(BoxPart(1.0 + 0.1 * k, 1, 1, 2.0 + 0.1 * k, 2, 2, 1.0));
    OvraCollisionConfig config = IndexConfig(SpaceIndexType::RTree);
    config.coarseFilter = CoarseFilterType::BlockVsSmall;
    OvraSceneStats stats = Diagonal(20.0);
    stats.medianPartVolume = 1.0;
    stats.maxPartVolume = 1000.0;
    PairList pairs = CandidatesOf(config, stats, parts);
    // A largest volume of 1000 against a median of 1 drops the small-small pairs, which leaves
    // only the 11 pairs with part 0.
    EXPECT_EQ(pairs.size(), 11u);
    for (const auto& p : pairs)
        EXPECT_EQ(p.first, 0);

    // The largest part below 100 times the median: nothing is dropped.
    stats.maxPartVolume = 99.0;
    pairs = CandidatesOf(config, stats, parts);
    // With the largest part at 99 times the median, all 12 * 11 / 2 = 66 pairs come back.
    EXPECT_EQ(pairs.size(), 12u * 11u / 2u);
}

TEST(CollisionBroadPhaseTest, VoidBoxesJoinNoIndex)
{
    const SpaceIndexType kinds[] = {SpaceIndexType::UniformGrid, SpaceIndexType::Octree, SpaceIndexType::RTree};
    // The default part in slot 1 has a void box; parts 0 and 2 overlap on x 0.5 to 1.
    std::vector<OvraModelPart> parts{BoxPart(0, 0, 0, 1, 1, 1), OvraModelPart(), BoxPart(0.5, 0, 0, 1.5, 1, 1)};
    for (SpaceIndexType kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(CandidatesOf(IndexConfig(kind), Diagonal(2.0), parts), (PairList{{0, 2}}));
    }
    EXPECT_EQ(CandidatesOf(IndexConfig(SpaceIndexType::RTree, BvhBuilderType::LBVH), Diagonal(2.0), parts),
              (PairList{{0, 2}}));
    // No index at all: no pairs.
    OvraCollisionEngine engine(IndexConfig(SpaceIndexType::UniformGrid), Diagonal(2.0));
    // This engine never had BuildIndex called.
    EXPECT_TRUE(Inspector::Candidates(engine, parts).empty());
}

TEST(CollisionBroadPhaseTest, BoxesAreEnlargedByThePairTolerance)
{
    // A gap of 0.05 between two boxes; a pair tolerance of 0.1 must keep the pair.
    std::vector<OvraModelPart> parts;
    // Thirty cubes 3 apart at y = 50 give the trees enough parts to split, away from the tested
    // pair.
    for (int k = 0; k < 30; ++k)
        parts.push_back(BoxPart(3.0 * k, 50, 0, 3.0 * k + 1, 51, 1));
    parts.push_back(BoxPart(40.0, 0, 0, 41.0, 1, 1));
    // Parts 30 and 31 are 0.05 apart in x (41.0 to 41.05).
    parts.push_back(BoxPart(41.05, 0, 0, 42.0, 1, 1));
    const struct
    {
        SpaceIndexType index;
        BvhBuilderType builder;
    } kinds[] = {{SpaceIndexType::UniformGrid, BvhBuilderType::SAH},
                 {SpaceIndexType::Octree, BvhBuilderType::SAH},
                 {SpaceIndexType::RTree, BvhBuilderType::SAH},
                 {SpaceIndexType::UniformGrid, BvhBuilderType::LBVH}};
    for (const auto& kind : kinds) {
        // Index times ten plus builder gives each case a compact trace label.
        SCOPED_TRACE(static_cast<int>(kind.index) * 10 + static_cast<int>(kind.builder));
        OvraCollisionConfig config = IndexConfig(kind.index, kind.builder);
        config.octreeBucket = 2;
        config.shellInflation = 0.001; // x diagonal 100 = 0.1
        const PairList pairs = CandidatesOf(config, Diagonal(100.0), parts);
        EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(30, 31)), pairs.end());
    }
}

// Every index over random boxes: no overlapping pair is ever missed.
TEST(CollisionBroadPhaseTest, NoIndexMissesAnOverlappingPair)
{
    // A fixed seed makes the boxes and the truth set the same on every run.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> position(0.0, 30.0);
    std::uniform_real_distribution<double> size(0.2, 4.0);
    std::vector<OvraModelPart> parts;
    for (int k = 0; k < 300; ++k) {
        const double x = position(random), y = position(random), z = position(random);
        parts.push_back(BoxPart(x, y, z, x + size(random), y + size(random), z + size(random)));
    }
    const std::set<std::pair<int, int>> truth = OverlappingPairs(parts);
    // Guards the sample: at least 51 real overlaps, or the check would prove little.
    ASSERT_GT(truth.size(), 50u);
    const struct
    {
        SpaceIndexType index;
        BvhBuilderType builder;
        std::int32_t bucket;
    } kinds[] = {{SpaceIndexType::UniformGrid, BvhBuilderType::SAH, 16},
                 {SpaceIndexType::Octree, BvhBuilderType::SAH, 16},
                 {SpaceIndexType::Octree, BvhBuilderType::SAH, 3},
                 {SpaceIndexType::RTree, BvhBuilderType::SAH, 16},
                 {SpaceIndexType::RTree, BvhBuilderType::SAH, 2},
                 {SpaceIndexType::UniformGrid, BvhBuilderType::LBVH, 16}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(std::to_string(static_cast<int>(kind.index)) + "/" + std::to_string(static_cast<int>(kind.builder))
                     + "/" + std::to_string(kind.bucket));
        OvraCollisionConfig config = IndexConfig(kind.index, kind.builder);
        config.octreeBucket = kind.bucket;
        const PairList pairs = CandidatesOf(config, Diagonal(60.0), parts);
        ExpectNormalisedAndUnique(pairs);
        const std::set<std::pair<int, int>> found(pairs.begin(), pairs.end());
        for (const auto& p : truth)
            EXPECT_TRUE(found.count(p)) << p.first << "," << p.second;
        // Only the LBVH builder must match the truth exactly; the other indexes may add candidates
        // that do not overlap.
        if (kind.builder == BvhBuilderType::LBVH)
            EXPECT_EQ(found, truth);
    }
}

} // namespace test_collision_broad_phase_cpp
