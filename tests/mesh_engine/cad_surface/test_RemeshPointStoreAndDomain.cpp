// The remesh point store and the domain selection of a planar triangulation.
#include "PlanarDomainSelection.h"
#include "RemeshPointStore.h"
#include "RemeshTestMeshes.h"

namespace test_RemeshPointStoreAndDomain_cpp {

using namespace brelm;

namespace {

BrelmTriangle tri(int a, int b, int c, int n0 = -1, int n1 = -1, int n2 = -1)
{
    BrelmTriangle t(a, b, c);
    t.neighbors = {{n0, n1, n2}};
    return t;
}

PlanarPolygon rectangle(double x0, double y0, double x1, double y1)
{
    return {BrelmPoint2D(x0, y0), BrelmPoint2D(x1, y0), BrelmPoint2D(x1, y1), BrelmPoint2D(x0, y1)};
}

} // namespace

TEST(RemeshPointStore, SpacingFromVerticesEdgesAndEarlierPoints)
{
    const std::vector<PlanarPolygon> domain = {rectangle(0, 0, 10, 10)};
    RemeshPointStore store(1.0, &domain, 1e-6, 1.0);
    EXPECT_EQ(store.addStorePoint(BrelmPoint2D(0, 0), true), 0);
    EXPECT_FALSE(store.tryAddInteriorPoint(BrelmPoint2D(5, 0)));     // on the outer edge: test 3
    EXPECT_FALSE(store.tryAddInteriorPoint(BrelmPoint2D(11, 5)));    // outside
    EXPECT_FALSE(store.tryAddInteriorPoint(BrelmPoint2D(1, 5)));     // exactly the spacing from an edge
    EXPECT_TRUE(store.tryAddInteriorPoint(BrelmPoint2D(5, 5)));
    EXPECT_FALSE(store.tryAddInteriorPoint(BrelmPoint2D(5, 5)));     // same spot
    EXPECT_FALSE(store.tryAddInteriorPoint(BrelmPoint2D(5.9, 5.3))); // within the spacing of (5, 5)
    EXPECT_TRUE(store.tryAddInteriorPoint(BrelmPoint2D(6.5, 5)));
    EXPECT_EQ(store.size(), 3u);
    EXPECT_FALSE(store.boundaryFlags()[1]);
    store.truncate(1);
    EXPECT_TRUE(store.tryAddInteriorPoint(BrelmPoint2D(5, 5))); // stale grid entries are passed over
}

TEST(RemeshPointStore, ConstraintEdgesPresent)
{
    BrelmDelaunayResult result;
    result.triangles = {tri(0, 1, 2), tri(0, 2, 3)};
    EXPECT_TRUE(allConstraintEdgesPresent(result, {}));
    EXPECT_TRUE(allConstraintEdgesPresent(result, {BrelmEdge(0, 1), BrelmEdge(3, 0), BrelmEdge(2, 2)}));
    EXPECT_FALSE(allConstraintEdgesPresent(result, {BrelmEdge(1, 3)}));
    result.triangles[1].isValid = false;
    EXPECT_FALSE(allConstraintEdgesPresent(result, {BrelmEdge(3, 0)}));
}

TEST(PlanarDomain, SegmentOnBoundaryUsesUnnormalisedCrossProduct)
{
    const std::vector<PlanarPolygon> polygons = {{BrelmPoint2D(0, 0), BrelmPoint2D(1000, 0), BrelmPoint2D(0, 1000)}};
    EXPECT_TRUE(segmentOnPolygonBoundary(polygons, BrelmPoint2D(500, 0), BrelmPoint2D(500, 0), 1e-6));
    // The accepted distance from the line is tol / |AB| = 1e-9 here.
    EXPECT_TRUE(segmentOnPolygonBoundary(polygons, BrelmPoint2D(500, 5e-10), BrelmPoint2D(500, 5e-10), 1e-6));
    EXPECT_FALSE(segmentOnPolygonBoundary(polygons, BrelmPoint2D(500, 1e-8), BrelmPoint2D(500, 1e-8), 1e-6));
    // A vertex of the same polygon between p and q disqualifies the edge.
    const std::vector<PlanarPolygon> bent = {{BrelmPoint2D(0, 0), BrelmPoint2D(1, 0), BrelmPoint2D(2, 0),
                                              BrelmPoint2D(2, 2), BrelmPoint2D(0, 2)}};
    EXPECT_TRUE(segmentOnPolygonBoundary(bent, BrelmPoint2D(0.2, 0), BrelmPoint2D(0.8, 0), 1e-9));
    EXPECT_FALSE(segmentOnPolygonBoundary(bent, BrelmPoint2D(0.5, 0), BrelmPoint2D(1.5, 0), 1e-9));
}

// A 4 x 1 strip of four unit cells (two triangles each); triangle 2k and 2k + 1 fill cell k.
struct Strip {
    std::vector<BrelmPoint2D> points;
    std::vector<BrelmTriangle> triangles;
    Strip()
    {
        for (int i = 0; i <= 4; ++i)
            points.emplace_back(i, 0);
        for (int i = 0; i <= 4; ++i)
            points.emplace_back(i, 1);
        for (int k = 0; k < 4; ++k) {
            const int a = k, b = k + 1, c = k + 6, d = k + 5;
            // (a, b, c): edge 0 a-b, edge 1 b-c (next cell's left triangle), edge 2 c-a (partner)
            triangles.push_back(tri(a, b, c, -1, k < 3 ? 2 * k + 3 : -1, 2 * k + 1));
            // (a, c, d): edge 0 a-c (partner), edge 1 c-d, edge 2 d-a (previous cell)
            triangles.push_back(tri(a, c, d, 2 * k, -1, k > 0 ? 2 * k - 2 : -1));
        }
    }
};

TEST(PlanarDomain, SeedFillStopsAtConstraintsAndCounts)
{
    Strip s;
    const std::vector<PlanarPolygon> polygons = {rectangle(0, 0, 4, 1)};
    std::vector<bool> keep;
    int active = 0, kept = 0, seeded = 0;
    // The segment between cells 1 and 2 (1-0 to ... the edge b-c of cell 1 is 2-7).
    markSeededTriangles(s.triangles, s.points, {BrelmEdge(2, 7)}, polygons, {BrelmPoint2D(0.25, 0.5)}, 1e-9, keep,
                        &active, &kept, &seeded);
    EXPECT_EQ(active, 8);
    EXPECT_EQ(seeded, 1);
    EXPECT_EQ(kept, 4);
    EXPECT_EQ(keep, (std::vector<bool>{true, true, true, true, false, false, false, false}));

    markSeededTriangles(s.triangles, s.points, {}, polygons, {}, 1e-9, keep, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::count(keep.begin(), keep.end(), true), 0);
}

TEST(PlanarDomain, RetainKeepsSeededOrOuterAnchoredComponents)
{
    Strip s;
    // Outer polygon: the whole strip; a "hole" polygon around cell 3 only.
    const std::vector<PlanarPolygon> polygons = {rectangle(0, 0, 4, 1), rectangle(3, 0, 4, 1)};
    std::vector<bool> keep(8, true);
    // Constraints cut cells apart: between cell 0|1 (edge 1-6) and 2|3 (edge 3-8).
    retainAnchoredComponents(s.triangles, s.points, {BrelmEdge(1, 6), BrelmEdge(3, 8)}, polygons,
                             {BrelmPoint2D(0.25, 0.5)}, 1e-9, keep);
    // Every component touches the outer polygon's bottom or top edge: all retained.
    EXPECT_EQ(std::count(keep.begin(), keep.end(), true), 8);

    // A pocket touching only the hole's loop: remove it when the outer polygon is elsewhere.
    const std::vector<PlanarPolygon> far = {rectangle(-10, -10, 20, 20), rectangle(3, 0, 4, 1)};
    std::vector<bool> pocket(8, false);
    pocket[6] = pocket[7] = true; // cell 3, bounded by the hole's loop
    retainAnchoredComponents(s.triangles, s.points, {BrelmEdge(3, 8)}, far, {BrelmPoint2D(0.25, 0.5)}, 1e-9, pocket);
    EXPECT_EQ(std::count(pocket.begin(), pocket.end(), true), 0);
}

TEST(PlanarDomain, PruneRemovesBorderTrianglesPassByPass)
{
    // Kept: cells 0 and 1 of the strip; the domain polygon is cell 0 only, so the free
    // border edges of cell 1 run from boundary points (x = 1) to interior ones (x = 2).
    Strip s;
    const std::vector<PlanarPolygon> polygons = {rectangle(0, 0, 1, 1)};
    std::vector<bool> keep = {true, true, true, true, false, false, false, false};
    pruneNonConstraintBorderTriangles(s.triangles, s.points, {}, polygons, 1e-9, keep);
    EXPECT_EQ(std::count(keep.begin(), keep.end(), true), 4); // no constraints: nothing pruned
    pruneNonConstraintBorderTriangles(s.triangles, s.points, {BrelmEdge(0, 1)}, polygons, 1e-9, keep);
    EXPECT_EQ(keep, (std::vector<bool>{true, true, false, false, false, false, false, false}));
}

} // namespace test_RemeshPointStoreAndDomain_cpp
