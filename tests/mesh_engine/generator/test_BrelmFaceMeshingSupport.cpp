/*
 * Checks the helpers the face meshers share, each against hand-worked numbers: how samples are
 * spread along a parameter line, how periodic parameters wrap, how keys and hashes are built,
 * distance tests, constraint and quad checks on triangulations, and node and triangle creation on
 * a face. Two local builders supply every sampling case: uniformField fixes the element size, and
 * lineOver wraps a face's parameter box and that field into a ParameterLineSampling with a base
 * count of 50. That count is the ceiling the fine-size cases hit.
 */
#include "BrelmFaceMeshingSupport.h"
#include "GeneratorTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshSizeField.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace test_BrelmFaceMeshingSupport_cpp {

using namespace brelm_internal;

namespace {

// A size field giving `size` everywhere on a plain face.
BrelmMeshSizeField uniformField(double size)
{
    BrelmMeshParameters p;
    p.elementSize = size;
    p.minElementSize = size;
    p.maxElementSize = size * 2.0;
    return BrelmMeshSizeField(p);
}

ParameterLineSampling lineOver(const BrelmMeshGeomFaceInterface& face, const BrelmMeshSizeField& field,
                               const BrelmMeshParameters& parameters)
{
    ParameterLineSampling s;
    face.getParameterRangeU(s.uMin, s.uMax);
    face.getParameterRangeV(s.vMin, s.vMax);
    // Each range is floored at 1e-9, so a face with a collapsed parameter range still gives a
    // nonzero span.
    s.rangeU = std::max(s.uMax - s.uMin, 1e-9);
    s.rangeV = std::max(s.vMax - s.vMin, 1e-9);
    s.face = &face;
    s.parameters = &parameters;
    s.baseCount = 50;
    s.sizeField = &field;
    return s;
}

} // namespace

TEST(BrelmFaceMeshingSupport, LineSamplerCapsAndFloorsItsSteps)
{
    const generator_test::PlaneFace plane(1.0, 1.0);
    const BrelmMeshParameters parameters;
    const BrelmMeshSizeField coarse = uniformField(10.0);
    // A size of 10 on a unit face asks for fewer than three samples, so the sampler falls back to
    // the ends and the midpoint.
    EXPECT_EQ(sampleParameterLine(lineOver(plane, coarse, parameters), true), (std::vector<double>{0.0, 0.5, 1.0}));

    const BrelmMeshSizeField fine = uniformField(0.001);
    const std::vector<double> uniform = sampleParameterLine(lineOver(plane, fine, parameters), true);
    // Size 0.001 would want about a thousand steps, so the count is capped at baseCount: 50
    // samples, 49 equal steps of 1/49.
    ASSERT_EQ(uniform.size(), 50u);
    EXPECT_EQ(uniform.front(), 0.0);
    EXPECT_EQ(uniform.back(), 1.0);
    EXPECT_NEAR(uniform[1], 1.0 / 49.0, 1e-15);

    // The spacing rule bounds the step.
    ParameterLineSampling spaced = lineOver(plane, coarse, parameters);
    // With spacing 0.1 over the range [0, 1], the line gets 10 steps, so 11 samples, even though
    // the coarse size field alone would give 3.
    spaced.targetSpacing = 0.1;
    const std::vector<double> tenths = sampleParameterLine(spaced, false);
    ASSERT_EQ(tenths.size(), 11u);
    EXPECT_NEAR(tenths[3], 0.3, 1e-12);
}

TEST(BrelmFaceMeshingSupport, PeriodicLinesNeverHoldTheSeam)
{
    const generator_test::CylinderFace wall(1.0, 1.0);
    const BrelmMeshParameters parameters;
    for (double size : {0.3, 0.001}) {
        const BrelmMeshSizeField field = uniformField(size);
        const std::vector<double> u = sampleParameterLine(lineOver(wall, field, parameters), true);
        ASSERT_GT(u.size(), 3u) << size;
        // On a periodic line, u = 0 appears exactly once and no sample reaches 2π. Otherwise the
        // start and end would be the same seam point twice.
        EXPECT_EQ(std::count(u.begin(), u.end(), 0.0), 1) << size;
        for (double value : u)
            EXPECT_LT(value, 2.0 * M_PI - 1e-6) << size;
        EXPECT_TRUE(std::is_sorted(u.begin(), u.end()));
    }
    const BrelmMeshSizeField fine = uniformField(0.001);
    EXPECT_EQ(sampleParameterLine(lineOver(wall, fine, parameters), true).size(), 50u);

    // The curvature rule: 8 degrees of turning per sample on the unit circle.
    const BrelmMeshSizeField coarse = uniformField(10.0);
    ParameterLineSampling curved = lineOver(wall, coarse, parameters);
    curved.baseCount = 200;
    curved.curvatureAngle = 8.0 * M_PI / 180.0;
    const std::vector<double> turned = sampleParameterLine(curved, true);
    // The expected first step is the chord of an 8° arc, 2·sin 4° ≈ 0.13951, not the angle itself,
    // 0.13963. The 1e-12 tolerance tells these two apart.
    EXPECT_NEAR(turned[1] - turned[0], 2.0 * std::sin(4.0 * M_PI / 180.0), 1e-12);
}

TEST(BrelmFaceMeshingSupport, WrappingKeysAndPredicates)
{
    // A value within tolerance below the period's end snaps to its start. A value of −0.5 with
    // period 2 becomes 1.5.
    EXPECT_EQ(wrapPeriodicParameter(2 * M_PI - 1e-12, 0.0, 2 * M_PI, 1e-9), 0.0);
    EXPECT_EQ(wrapPeriodicParameter(-0.5, 0.0, 2.0, 1e-9), 1.5);
    // When the lower and upper bounds are equal, there is no period, and the value is returned
    // unchanged.
    EXPECT_EQ(wrapPeriodicParameter(7.25, 0.0, 0.0, 1e-9), 7.25);
    PeriodicWrap wrap;
    wrap.periodicU = true;
    wrap.periodU = 2.0;
    const BrelmPoint2D wrapped = wrapPeriodicUV(BrelmPoint2D(2.5, 9.0), wrap);
    EXPECT_EQ(wrapped.getX(), 0.5);
    EXPECT_EQ(wrapped.getY(), 9.0);
    // The suppress flag turns wrapping off even on a periodic axis.
    wrap.suppress = true;
    EXPECT_EQ(wrapPeriodicUV(BrelmPoint2D(2.5, 9.0), wrap).getX(), 2.5);

    EXPECT_EQ(packEdgeKey(5, 3), packEdgeKey(3, 5));
    // The key does not depend on order. The smaller index goes in the high 32 bits and the larger
    // in the low 32 bits.
    EXPECT_EQ(packEdgeKey(5, 3), (uint64_t(3) << 32) | 5u);
    // Scaled values that land on exact halves round away from zero: 0.25 × 2 = 0.5 gives 1, and
    // −0.5 gives −1.
    EXPECT_EQ(quantizeUV(BrelmPoint2D(0.25, -0.25), 2.0), (ParameterKey{1, -1}));
    // Scaling by 10 and rounding to the nearest integer turns 10.4 into 10 and 20.6 into 21.
    EXPECT_EQ(quantizePoint(BrelmPoint3D(1.04, 2.06, -3.0), 10.0), (PointKey{10, 21, -30}));
    EXPECT_EQ(fnv1a("", 0), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a("a", 1), 0xaf63dc4c8601ec8cULL);
    // Both hashes depend on which field holds which value: permuted coordinates, or a flipped
    // boolean, give different hashes.
    EXPECT_NE(PointKeyHash()(PointKey{1, 2, 3}), PointKeyHash()(PointKey{3, 2, 1}));
    EXPECT_FALSE(SampleTopologyKeyHash()(SampleTopologyKey{7, true, 1, 2, 3}) ==
                 SampleTopologyKeyHash()(SampleTopologyKey{7, false, 1, 2, 3}));

    // The bound is inclusive: a point at distance exactly 5 counts as within 5.
    EXPECT_TRUE(withinDistance(BrelmPoint3D(0, 0, 0), BrelmPoint3D(0, 3, 4), 5.0));
    EXPECT_FALSE(withinDistance(BrelmPoint3D(0, 0, 0), BrelmPoint3D(0, 3, 4), 4.99));
    EXPECT_TRUE(withinSquaredDistance(BrelmPoint3D(0, 0, 0), BrelmPoint3D(0, 3, 4), 25.0));
    const BrelmPoint2D a(0, 0), b(2, 0);
    // A segment whose ends coincide measures the distance to that point. A point beyond b measures
    // to b: (3,1) to (2,0) gives 1 + 1 = 2.
    EXPECT_EQ(pointSegmentDistanceSquared(BrelmPoint2D(1, 1), a, a), 2.0);
    EXPECT_EQ(pointSegmentDistanceSquared(BrelmPoint2D(3, 1), a, b), 2.0);
    EXPECT_EQ(pointSegmentDistanceSquared(BrelmPoint2D(1, 3), a, b), 9.0);
    std::vector<std::pair<BrelmPoint2D, BrelmPoint2D>> segments;
    // A segment of length 1e-13 is dropped, so only the second segment is stored.
    appendSegment(segments, a, BrelmPoint2D(1e-13, 0));
    appendSegment(segments, a, b);
    EXPECT_EQ(segments.size(), 1u);
}

TEST(BrelmFaceMeshingSupport, ConstraintEdgesAndQuadPairs)
{
    BrelmDelaunayResult r;
    r.triangles = {BrelmTriangle(0, 1, 2), BrelmTriangle(0, 2, 3)};
    EXPECT_TRUE(constraintEdgesPresent(r, {}));
    // Edges match in either direction. Edges whose two ends are the same index, or that use a
    // negative index, are skipped rather than counted as missing.
    EXPECT_TRUE(constraintEdgesPresent(r, {BrelmEdge(0, 1), BrelmEdge(2, 0), BrelmEdge(4, 4), BrelmEdge(-1, 3)}));
    EXPECT_FALSE(constraintEdgesPresent(r, {BrelmEdge(1, 3)}));
    r.triangles[1].isValid = false;
    // Edge 3–0 exists only in the triangle just marked invalid, so it no longer counts as present.
    EXPECT_FALSE(constraintEdgesPresent(r, {BrelmEdge(3, 0)}));

    const std::vector<BrelmPoint2D> points = {BrelmPoint2D(0, 0), BrelmPoint2D(1, 0), BrelmPoint2D(1, 1),
                                              BrelmPoint2D(0, 1), BrelmPoint2D(5, 5)};
    std::array<int, 4> quad{};
    ASSERT_TRUE(quadFromTrianglePair({0, 1, 2}, {0, 2, 3}, quad, points));
    EXPECT_EQ(quad, (std::array<int, 4>{0, 1, 2, 3}));
    // Pairing is refused for the same triangle given twice, for triangles sharing only one corner,
    // and for a corner index past the point list (9 of 5).
    EXPECT_FALSE(quadFromTrianglePair({0, 1, 2}, {0, 1, 2}, quad, points));
    EXPECT_FALSE(quadFromTrianglePair({0, 1, 2}, {2, 3, 4}, quad, points));
    EXPECT_FALSE(quadFromTrianglePair({0, 1, 2}, {0, 2, 9}, quad, points));
}

TEST(BrelmFaceMeshingSupport, TrianglesAndSampleNodes)
{
    const generator_test::PlaneFace up(1.0, 1.0, 2.0);
    const generator_test::PlaneFace down(1.0, 1.0, 2.0, true);
    BrelmMesh mesh;
    const int n0 = addSampleNode(0.1, 0.0, true, 7, up, mesh);
    const int n1 = addSampleNode(1.0, 0.0, true, 0, up, mesh);
    const int n2 = addSampleNode(0.0, 1.0, false, 7, up, mesh);
    // Each sample node is placed at the face's position for its (u, v). A boundary sample takes
    // the edge id as its boundary id, while edge id 0 adds no edge attribute. An interior sample
    // ignores the edge id and keeps boundary id −1.
    const int n3 = addSampleNode(2.0, 0.0, false, 7, up, mesh);
    const BrelmMeshNode* first = mesh.getNode(n0);
    EXPECT_EQ(first->getPosition().getZ(), 2.0);
    EXPECT_EQ(first->getAttribute("debug.sample.u"), "0.10000000000000001");
    EXPECT_EQ(first->getAttribute("debug.sample.v"), "0");
    EXPECT_EQ(first->getAttribute("geom.boundary.edge_id"), "7");
    EXPECT_EQ(first->getBoundaryId(), 7);
    EXPECT_FALSE(mesh.getNode(n1)->hasAttribute("geom.boundary.edge_id"));
    EXPECT_FALSE(mesh.getNode(n2)->isOnBoundary());
    EXPECT_EQ(mesh.getNode(n2)->getBoundaryId(), -1);

    std::array<int, 3> t = {n0, n2, n1}; // clockwise seen from +z
    // The last two corners are swapped so the triangle turns counter-clockwise about the face
    // normal at (0.5, 0.5). On the reversed plane, the same triangle is swapped back.
    orientTriangleToFace(t, 0.5, 0.5, mesh, up);
    EXPECT_EQ(t, (std::array<int, 3>{n0, n1, n2}));
    orientTriangleToFace(t, 0.5, 0.5, mesh, down);
    EXPECT_EQ(t, (std::array<int, 3>{n0, n2, n1}));

    int counter = 40;
    // A repeated node, three corners on the line v = 0, or an unknown node id each add nothing and
    // leave the counter at 40.
    EXPECT_FALSE(addTriangleElement(n0, n0, n2, mesh, counter));
    EXPECT_FALSE(addTriangleElement(n0, n1, n3, mesh, counter)); // collinear
    EXPECT_FALSE(addTriangleElement(n0, n1, 999999, mesh, counter));
    EXPECT_TRUE(addTriangleElement(n0, n1, n2, mesh, counter));
    EXPECT_EQ(counter, 41);
    EXPECT_EQ(mesh.getElements().front()->getId(), 40);

    // With true, the u coordinates are used. Values within 1e-9 of each other merge into the first
    // after sorting, so 0.1 + 1e-12 joins 0.1.
    EXPECT_EQ(distinctSortedCoordinates({BrelmPoint2D(0.3, 1), BrelmPoint2D(0.1, 2), BrelmPoint2D(0.1 + 1e-12, 0)},
                                        true, 1e-9),
              (std::vector<double>{0.1, 0.3}));
}

TEST(BrelmFaceMeshingSupport, FormatDoubleIgnoresTheLocale)
{
    // Numbers print with enough digits to read back exactly, and with no trailing zeros or decimal
    // point when none are needed.
    EXPECT_EQ(formatDouble(0.1), "0.10000000000000001");
    EXPECT_EQ(formatDouble(0.5), "0.5");
    EXPECT_EQ(formatDouble(-3.0), "-3");
    // The check is skipped if the locale is unavailable. Otherwise the C locale is restored
    // afterwards, so later tests format numbers normally.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        EXPECT_EQ(formatDouble(0.5), "0.5");
        std::setlocale(LC_ALL, "C");
    }
}

} // namespace test_BrelmFaceMeshingSupport_cpp
