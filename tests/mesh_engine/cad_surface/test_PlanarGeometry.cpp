// Planar frame, polygon predicates, orientation and edge flips of the planar remesh steps.
#include "PlanarGeometry.h"
#include "RemeshTestMeshes.h"

namespace test_PlanarGeometry_cpp {

using namespace remesh_test;
using namespace brelm;

namespace {

// A counterclockwise square of side s with a corner at the origin.
PlanarPolygon square(double s)
{
    return {BrelmPoint2D(0, 0), BrelmPoint2D(s, 0), BrelmPoint2D(s, s), BrelmPoint2D(0, s)};
}

} // namespace

TEST(PlanarFrame, SkipsDegenerateFirstTriangleAndShortFirstEdges)
{
    // Element 1 is degenerate (collinear), so the normal comes from element 2.
    auto mesh = makeMesh({{0, 0, 0}, {1e-9, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
                         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
    PlanarFrame frame;
    // Node 2 sits only 1e-9 from node 1, so element 1 is collinear and skipped; element 2 supplies
    // the +z normal.
    ASSERT_TRUE(buildPlanarFrame(mesh.get(), {1, 2, 3, 4, 5}, frame, 1e-6));
    EXPECT_NEAR(frame.normal.z(), 1.0, 1e-12);
    // The first loop edge (1 -> 2) is shorter than tol; axisU comes from 2 -> 3.
    EXPECT_NEAR(frame.axisU.x(), 1.0, 1e-12);
    EXPECT_NEAR(frame.axisV.y(), 1.0, 1e-12);
    // The expected (1, 2) shows the frame's axes along x and y, with no offset from the world
    // origin here.
    const BrelmPoint2D p = projectToPlanarFrame(BrelmPoint3D(1, 2, 0), frame);
    EXPECT_NEAR(p.getX(), 1.0, 1e-12);
    EXPECT_NEAR(p.getY(), 2.0, 1e-12);
}

TEST(PlanarFrame, NodeOffThePlaneFails)
{
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-3}}, {{0, 1, 2}, {0, 2, 3}});
    PlanarFrame frame;
    // Node 4 lies 1e-3 off the plane: a 1e-6 tolerance rejects it and 1e-2 accepts it.
    EXPECT_FALSE(buildPlanarFrame(mesh.get(), {1, 2, 3, 4}, frame, 1e-6));
    EXPECT_TRUE(buildPlanarFrame(mesh.get(), {1, 2, 3, 4}, frame, 1e-2));
    // Two nodes cannot define a frame.
    EXPECT_FALSE(buildPlanarFrame(mesh.get(), {1, 2}, frame, 1e-2));
}

TEST(PlanarPolygon, SimplifyDropsCollinearKeepsSpikesAndNeverCollapses)
{
    PlanarPolygon polygon = {BrelmPoint2D(0, 0), BrelmPoint2D(1, 0), BrelmPoint2D(2, 0), BrelmPoint2D(2, 1),
                             BrelmPoint2D(2, 2), BrelmPoint2D(0, 2), BrelmPoint2D(0, 1)};
    // Each ring point carries its polygon index in z, so the test can tell which points the
    // simplification kept.
    PlanarRing ring(polygon.size());
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = BrelmPoint3D(polygon[i].getX(), polygon[i].getY(), static_cast<double>(i));
    simplifyPlanarPolygon(polygon, ring, 1e-9);
    // The midpoints (1, 0), (2, 1) and (0, 1) are collinear with their neighbours and go, leaving
    // the four corners.
    ASSERT_EQ(polygon.size(), 4u);
    EXPECT_EQ(ring[1].getZ(), 2.0); // the ring follows its polygon

    // A spike turning back on itself stays, however flat.
    PlanarPolygon spike = {BrelmPoint2D(0, 0), BrelmPoint2D(2, 0), BrelmPoint2D(1, 0), BrelmPoint2D(1, 1)};
    PlanarRing spikeRing(4);
    simplifyPlanarPolygon(spike, spikeRing, 1e-9);
    EXPECT_EQ(spike.size(), 4u);

    // Four collinear points would collapse: the polygon stays as it was.
    PlanarPolygon line = {BrelmPoint2D(0, 0), BrelmPoint2D(1, 0), BrelmPoint2D(2, 0), BrelmPoint2D(3, 0)};
    PlanarRing lineRing(4);
    simplifyPlanarPolygon(line, lineRing, 1e-9);
    EXPECT_EQ(line.size(), 4u);
}

TEST(PlanarPredicates, PointsOnEdgesAndInDomains)
{
    // An outer 4 by 4 square with a hole from (1, 1) to (3, 3), listed clockwise.
    const std::vector<PlanarPolygon> domain = {square(4), {BrelmPoint2D(1, 1), BrelmPoint2D(1, 3), BrelmPoint2D(3, 3), BrelmPoint2D(3, 1)}};
    // (4, 2) lies on the outer edge and counts as inside within the tolerance.
    EXPECT_TRUE(pointInPolygonWithTolerance(domain[0], BrelmPoint2D(4, 2), 1e-9));
    EXPECT_TRUE(pointInPlanarDomain(domain, BrelmPoint2D(4, 2), 1e-9));
    EXPECT_FALSE(pointInPlanarDomain(domain, BrelmPoint2D(1, 2), 1e-9)); // on the hole's edge
    // (2, 2) is inside the hole, so it is outside the domain.
    EXPECT_FALSE(pointInPlanarDomain(domain, BrelmPoint2D(2, 2), 1e-9));
    EXPECT_TRUE(pointInPlanarDomain(domain, BrelmPoint2D(0.5, 2), 1e-9));
    // An empty domain contains nothing, and a two-point polygon encloses nothing.
    EXPECT_FALSE(pointInPlanarDomain({}, BrelmPoint2D(0.5, 2), 1e-9));
    EXPECT_FALSE(pointInPolygonWithTolerance({BrelmPoint2D(0, 0), BrelmPoint2D(1, 0)}, BrelmPoint2D(0.5, 0), 1));

    // A segment of length 1e-16 is treated as its start point, giving 3^2 + 4^2 = 25.
    EXPECT_DOUBLE_EQ(pointSegmentDistanceSquared(BrelmPoint2D(3, 4), BrelmPoint2D(0, 0), BrelmPoint2D(1e-16, 0)), 25.0);
    EXPECT_DOUBLE_EQ(pointSegmentDistanceSquared(BrelmPoint2D(1, 1), BrelmPoint2D(0, 0), BrelmPoint2D(2, 0)), 1.0);
    // (3, 1) lies beyond the end (2, 0), so the distance is to that end: 1 + 1 = 2.
    EXPECT_DOUBLE_EQ(pointSegmentDistanceSquared(BrelmPoint2D(3, 1), BrelmPoint2D(0, 0), BrelmPoint2D(2, 0)), 2.0);

    EXPECT_TRUE(pointOnSegmentWithTolerance(BrelmPoint2D(0, 0), BrelmPoint2D(2, 0), BrelmPoint2D(1, 0), 1e-12));
    // Collinear points beyond either end are not on the segment.
    EXPECT_FALSE(pointOnSegmentWithTolerance(BrelmPoint2D(0, 0), BrelmPoint2D(2, 0), BrelmPoint2D(3, 0), 1e-12));
    EXPECT_FALSE(pointOnSegmentWithTolerance(BrelmPoint2D(0, 0), BrelmPoint2D(2, 0), BrelmPoint2D(-1, 0), 1e-12));

    // Either orientation of the triangle.
    const BrelmPoint2D a(0, 0), b(1, 0), c(0, 1);
    EXPECT_TRUE(pointInTriangleWithTolerance(BrelmPoint2D(0.2, 0.2), a, b, c, 0));
    EXPECT_TRUE(pointInTriangleWithTolerance(BrelmPoint2D(0.2, 0.2), a, c, b, 0));
    EXPECT_FALSE(pointInTriangleWithTolerance(BrelmPoint2D(1, 1), a, b, c, 0));

    EXPECT_TRUE(triangleInsidePlanarDomain(domain, BrelmPoint2D(0, 0), BrelmPoint2D(1, 0), BrelmPoint2D(0, 1), 1e-9));
    // A triangle spanning the hole has an edge probe inside the hole.
    EXPECT_FALSE(triangleInsidePlanarDomain(domain, BrelmPoint2D(0.5, 0.5), BrelmPoint2D(3.5, 0.5),
                                            BrelmPoint2D(2, 3.9), 1e-9));
}

TEST(PlanarOrientation, OuterFirstCounterClockwiseHolesClockwise)
{
    // The hole is given counterclockwise and the outer square clockwise and second, the opposite
    // of the wanted order and senses.
    PlanarPolygon hole = {BrelmPoint2D(1, 1), BrelmPoint2D(2, 1), BrelmPoint2D(2, 2), BrelmPoint2D(1, 2)}; // ccw
    PlanarPolygon outer = {BrelmPoint2D(0, 0), BrelmPoint2D(0, 3), BrelmPoint2D(3, 3), BrelmPoint2D(3, 0)}; // cw
    std::vector<PlanarPolygon> polygons = {hole, outer};
    std::vector<PlanarRing> rings = {PlanarRing(4, BrelmPoint3D(1, 0, 0)), PlanarRing(4, BrelmPoint3D(2, 0, 0))};
    // A marker z = 7 on the outer ring's first point tracks where reversal and reordering move it.
    rings[1][0] = BrelmPoint3D(2, 0, 7);
    orientPlanarPolygons(polygons, rings);
    EXPECT_GT(polygonSignedArea(polygons[0]), 0.0);
    EXPECT_NEAR(polygonSignedArea(polygons[0]), 9.0, 1e-12);
    EXPECT_LT(polygonSignedArea(polygons[1]), 0.0);
    EXPECT_EQ(rings[0][3].getZ(), 7.0); // the outer ring was reversed with its polygon and moved first
    // The hole's ring, marked with x = 1, is now second.
    EXPECT_EQ(rings[1][0].getX(), 1.0);
    // Two points enclose no area.
    EXPECT_EQ(polygonSignedArea({BrelmPoint2D(0, 0), BrelmPoint2D(1, 1)}), 0.0);
}

TEST(PlanarFlips, SquareTieThinQuadConstraintAndNonConvex)
{
    const std::vector<BrelmPoint2D> squarePoints = {BrelmPoint2D(0, 0), BrelmPoint2D(1, 0), BrelmPoint2D(1, 1),
                                                    BrelmPoint2D(0, 1)};
    std::vector<PlanarTriangle> tris = {{{0, 1, 2}}, {{0, 2, 3}}};
    // Both diagonals of the unit square give equal triangles, so the tie keeps the original split.
    improveTrianglesByEdgeFlips(squarePoints, {}, tris);
    EXPECT_EQ(tris[0], (PlanarTriangle{{0, 1, 2}}));

    // A rhombus split along its long diagonal (qualities 0.625) flips to the short one (0.833).
    const std::vector<BrelmPoint2D> rhombus = {BrelmPoint2D(0, 0), BrelmPoint2D(2, 1.5), BrelmPoint2D(4, 0),
                                               BrelmPoint2D(2, -1.5)};
    std::vector<PlanarTriangle> thin = {{{0, 1, 2}}, {{0, 2, 3}}};
    std::vector<PlanarTriangle> before = thin;
    improveTrianglesByEdgeFlips(rhombus, {}, thin);
    EXPECT_NE(thin, before);
    // After the flip, both triangles use the short diagonal 1-3, and each keeps a positive
    // orientation.
    for (const auto& t : thin) {
        EXPECT_TRUE((t[0] == 1 || t[1] == 1 || t[2] == 1) && (t[0] == 3 || t[1] == 3 || t[2] == 3));
        EXPECT_GT((rhombus[static_cast<size_t>(t[1])].getX() - rhombus[static_cast<size_t>(t[0])].getX()) *
                          (rhombus[static_cast<size_t>(t[2])].getY() - rhombus[static_cast<size_t>(t[0])].getY()) -
                      (rhombus[static_cast<size_t>(t[1])].getY() - rhombus[static_cast<size_t>(t[0])].getY()) *
                          (rhombus[static_cast<size_t>(t[2])].getX() - rhombus[static_cast<size_t>(t[0])].getX()),
                  0.0);
    }

    std::vector<PlanarTriangle> constrained = before;
    // The diagonal given as the constraint (2, 0), in reverse order, still blocks the flip.
    improveTrianglesByEdgeFlips(rhombus, {BrelmEdge(2, 0)}, constrained);
    EXPECT_EQ(constrained, before);

    // d on the line ab: never flipped.
    const std::vector<BrelmPoint2D> flat = {BrelmPoint2D(0, 0), BrelmPoint2D(2, 0.3), BrelmPoint2D(4, 0),
                                            BrelmPoint2D(6, 0)};
    PlanarTriangle r1, r2;
    EXPECT_FALSE(flipImprovesTriangles(flat, 0, 2, 1, 3, {{0, 1, 2}}, {{0, 2, 3}}, r1, r2));
    // A quadrilateral whose two apexes are the same node is rejected.
    EXPECT_FALSE(flipImprovesTriangles(flat, 0, 2, 1, 1, {{0, 1, 2}}, {{0, 2, 1}}, r1, r2));
    // The collinear points 0, 2 and 3 give quality 0, as does an index past the end of the point
    // list.
    EXPECT_EQ(triangleQuality2D(flat, {{0, 2, 3}}), 0.0);
    EXPECT_EQ(triangleQuality2D(flat, {{0, 2, 9}}), 0.0);
}

} // namespace test_PlanarGeometry_cpp
