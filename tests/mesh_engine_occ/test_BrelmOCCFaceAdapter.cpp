/*
 * Tests BrelmOCCFaceAdapter, which wraps one TopoDS_Face and reports its surface type,
 * periodicity, parameter ranges, point evaluation and inside test. It also gives the face's
 * boundary as loops of edge records or as loops of uv points. The id tests check that edges and
 * vertices shared between faces get one id everywhere, while seam occurrences and the vertices of
 * closed circles draw fresh ids from counters that never repeat a value, even across threads.
 * Helpers pick a face by surface kind or build one without a surface for the failure cases.
 */
#include "BrelmOCCFaceAdapter.h"
#include "OccTestShapes.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>

namespace test_BrelmOCCFaceAdapter_cpp {

using occ_test::Faces;

namespace {

// First face of the shape whose surface has the given kind, or a null face when there is none.
TopoDS_Face FaceOfKind(const TopoDS_Shape& shape, GeomAbs_SurfaceType kind)
{
    for (const TopoDS_Face& f : Faces(shape)) {
        if (BRepAdaptor_Surface(f).GetType() == kind)
            return f;
    }
    return TopoDS_Face();
}

// A face with no surface attached, for checking what the adapter does without geometry.
TopoDS_Face FaceWithoutSurface()
{
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face);
    return face;
}

using Loops = std::vector<std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample>>;

} // namespace

// The lateral face of a radius-2 cylinder: u runs over [0, 2π] with period 2π, so u = 2π lands on
// the same point as u = 0, at x = 2.
TEST(BrelmOCCFaceAdapter, FullCylinderIsPeriodicInUAndWrapsTheUpperEnd)
{
    BrelmOCCFaceAdapter face(FaceOfKind(occ_test::Cylinder(2.0, 5.0), GeomAbs_Cylinder));
    EXPECT_TRUE(face.isUPeriodic());
    EXPECT_FALSE(face.isVPeriodic());
    EXPECT_NEAR(face.getUPeriod(), 2.0 * M_PI, 1e-12);
    EXPECT_EQ(face.getSurfaceType(), BrelmMeshGeomFaceInterface::Cylinder);
    double u0, u1;
    face.getParameterRangeU(u0, u1);
    EXPECT_NEAR(u0, 0.0, 1e-12);
    EXPECT_NEAR(u1, 2.0 * M_PI, 1e-12);
    const BrelmPoint3D a = face.evaluatePosition(2.0 * M_PI, 1.0);
    const BrelmPoint3D b = face.evaluatePosition(0.0, 1.0);
    EXPECT_DOUBLE_EQ(a.getX(), b.getX());
    EXPECT_DOUBLE_EQ(a.getY(), b.getY());
    EXPECT_NEAR(a.getX(), 2.0, 1e-12);
}

// The lateral face has one loop in which the seam edge appears twice, each time with its own
// negative id below -1000000. The two circle edges are closed, so they get synthetic start
// vertices above 1000000000 with end ids one apart.
TEST(BrelmOCCFaceAdapter, SeamOccurrencesGetFreshNegativeIdsAndClosedCirclesSyntheticVertices)
{
    BrelmOCCFaceAdapter face(FaceOfKind(occ_test::Cylinder(), GeomAbs_Cylinder));
    Loops loops;
    ASSERT_TRUE(face.getBoundaryEdgeLoops(loops, 8, 0.0));
    ASSERT_EQ(loops.size(), 1u);
    std::vector<int> seams;
    std::vector<const BrelmMeshGeomFaceInterface::BoundaryEdgeSample*> circles;
    for (const auto& record : loops[0]) {
        if (record.edgeId < 0)
            seams.push_back(record.edgeId);
        else
            circles.push_back(&record);
    }
    ASSERT_EQ(seams.size(), 2u);
    EXPECT_NE(seams[0], seams[1]);
    EXPECT_LT(seams[0], -1000000);
    EXPECT_LT(seams[1], -1000000);
    ASSERT_EQ(circles.size(), 2u);
    for (const auto* circle : circles) {
        EXPECT_GT(circle->startVertexId, 1000000000);
        EXPECT_EQ(std::abs(circle->endVertexId - circle->startVertexId), 1);
    }
    // Every call hands out new values.
    Loops again;
    ASSERT_TRUE(face.getBoundaryEdgeLoops(again, 8, 0.0));
    std::set<int> ids(seams.begin(), seams.end());
    for (const auto& record : again[0]) {
        if (record.edgeId < 0)
            EXPECT_EQ(ids.count(record.edgeId), 0u);
    }
}

// Four threads each wrap the same face in their own adapter and fetch loops 50 times; the union of
// all ids seen is as large as the total count, so no id was handed out twice.
TEST(BrelmOCCFaceAdapter, CountersHandOutEachValueOnceAcrossThreads)
{
    const TopoDS_Shape cylinder = occ_test::Cylinder();
    const TopoDS_Face lateral = FaceOfKind(cylinder, GeomAbs_Cylinder);
    std::vector<std::vector<int>> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            BrelmOCCFaceAdapter face(lateral);
            for (int i = 0; i < 50; ++i) {
                Loops loops;
                face.getBoundaryEdgeLoops(loops, 4, 0.0);
                for (const auto& record : loops[0]) {
                    if (record.edgeId < 0)
                        seen[t].push_back(record.edgeId);
                    else
                        seen[t].push_back(record.startVertexId), seen[t].push_back(record.endVertexId);
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::set<int> all;
    std::size_t count = 0;
    for (const auto& list : seen) {
        all.insert(list.begin(), list.end());
        count += list.size();
    }
    EXPECT_EQ(all.size(), count);
}

// Over the six faces of a box, each of the 12 edges is seen with one id exactly twice, and the 8
// corners with one id each. A null shape looks up as -1, and a face and its reverse share one id.
TEST(BrelmOCCFaceAdapter, SharedEdgesAndVerticesHaveOneIdInEveryFace)
{
    const TopoDS_Shape box = occ_test::Box();
    std::map<int, int> edgeUses;
    std::set<int> vertices;
    for (const TopoDS_Face& f : Faces(box)) {
        BrelmOCCFaceAdapter face(f);
        Loops loops;
        ASSERT_TRUE(face.getBoundaryEdgeLoops(loops, 4, 0.0));
        for (const auto& record : loops[0]) {
            ++edgeUses[record.edgeId];
            vertices.insert(record.startVertexId);
            vertices.insert(record.endVertexId);
        }
    }
    EXPECT_EQ(edgeUses.size(), 12u);
    for (const auto& use : edgeUses)
        EXPECT_EQ(use.second, 2) << use.first;
    EXPECT_EQ(vertices.size(), 8u);
    EXPECT_EQ(BrelmOCCFaceAdapter::lockedCacheLookup(TopoDS_Shape()), -1);
    // Location and orientation do not change the id.
    const TopoDS_Face first = Faces(box)[0];
    EXPECT_EQ(BrelmOCCFaceAdapter::lockedCacheLookup(first),
              BrelmOCCFaceAdapter::lockedCacheLookup(first.Reversed()));
}

// The plate has an outer and an inner loop, and both loop forms report two loops with sample count
// 0.
TEST(BrelmOCCFaceAdapter, PlateWithHoleHasTwoLoopsInBothForms)
{
    BrelmOCCFaceAdapter face(occ_test::PlateWithHole());
    EXPECT_EQ(face.getLoopCount(), 2);
    Loops loops;
    EXPECT_TRUE(face.getBoundaryEdgeLoops(loops, 0, 0.0));
    EXPECT_EQ(loops.size(), 2u);
    std::vector<std::vector<BrelmPoint2D>> points;
    EXPECT_TRUE(face.getBoundaryUVLoops(points, 0, 0.0));
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(face.getSurfaceType(), BrelmMeshGeomFaceInterface::Plane);
}

TEST(BrelmOCCFaceAdapter, SampleCountsOfUniformAndAdaptiveSampling)
{
    // The circle of the hole: one curved edge, so the adaptive sampler has work to do.
    BrelmOCCFaceAdapter face(occ_test::PlateWithHole());
    struct Case {
        int samples;
        double tolerance;
        std::size_t expected;
    };
    // For uniform sampling, 0 asks for the default of 24 points, 7 gives 7, and 1 still yields
    // both ends. With a tolerance the point counts match 2^depth + 1: depth 6 (the depth for 0)
    // gives 65, depth 1 (for 2) gives 3, and depth 0 (for 1) gives 2.
    const Case cases[] = {{0, 0.0, 24}, {1, 0.0, 2}, {7, 0.0, 7}, {1, 1e-3, 2}, {0, 1e-9, 65}, {2, 1e-9, 3}};
    for (const Case& c : cases) {
        Loops loops;
        ASSERT_TRUE(face.getBoundaryEdgeLoops(loops, c.samples, c.tolerance));
        // The hole loop is the one holding a single record; the square's loop has four.
        const auto& hole = loops[0].size() == 1 ? loops[0][0] : loops[1][0];
        EXPECT_EQ(hole.uvPoints.size(), c.expected) << c.samples << " " << c.tolerance;
        EXPECT_EQ(hole.parameters.size(), hole.uvPoints.size());
    }
    // The depth is the power of two that covers the sample count, so 24 rounds up to 5, and it
    // never goes above 20; 0 gives the same depth as 64.
    EXPECT_EQ(BrelmOCCFaceAdapter::adaptiveDepth(0), 6);
    EXPECT_EQ(BrelmOCCFaceAdapter::adaptiveDepth(64), 6);
    EXPECT_EQ(BrelmOCCFaceAdapter::adaptiveDepth(24), 5);
    EXPECT_EQ(BrelmOCCFaceAdapter::adaptiveDepth(2), 1);
    EXPECT_EQ(BrelmOCCFaceAdapter::adaptiveDepth(1), 0);
    EXPECT_EQ(BrelmOCCFaceAdapter::adaptiveDepth(1 << 22), 20);
}

TEST(BrelmOCCFaceAdapter, ReversedEdgesFollowTheWireInBothLoopForms)
{
    // Every edge of a box is used forward by one face and reversed by the other.
    bool sawReversed = false;
    for (const TopoDS_Face& boxFace : Faces(occ_test::BoxWithHole())) {
    BrelmOCCFaceAdapter face(boxFace);
    Loops loops;
    ASSERT_TRUE(face.getBoundaryEdgeLoops(loops, 5, 0.0));
    for (const auto& loop : loops) {
        for (const auto& record : loop) {
            // A reversed edge has firstParameter above lastParameter, and its samples run from the
            // first to the last, that is, downwards.
            if (record.firstParameter > record.lastParameter) {
                sawReversed = true;
                EXPECT_DOUBLE_EQ(record.parameters.front(), record.firstParameter);
                EXPECT_DOUBLE_EQ(record.parameters.back(), record.lastParameter);
                EXPECT_GT(record.parameters.front(), record.parameters.back());
            }
        }
    }
    // Each point loop is the edge loop's points joined end to start, in the same direction.
    std::vector<std::vector<BrelmPoint2D>> points;
    ASSERT_TRUE(face.getBoundaryUVLoops(points, 5, 0.0));
    ASSERT_EQ(points.size(), loops.size());
    for (std::size_t l = 0; l < loops.size(); ++l) {
        std::vector<BrelmPoint2D> joined;
        for (const auto& record : loops[l])
            joined.insert(joined.end(), record.uvPoints.begin() + (joined.empty() ? 0 : 1), record.uvPoints.end());
        ASSERT_EQ(joined.size(), points[l].size());
        for (std::size_t i = 0; i < joined.size(); ++i) {
            EXPECT_NEAR(joined[i].getX(), points[l][i].getX(), 1e-12);
            EXPECT_NEAR(joined[i].getY(), points[l][i].getY(), 1e-12);
        }
    }
    }
    EXPECT_TRUE(sawReversed);
}

// Points on the outer boundary count as inside, as (0, 5) shows. The hole centre (5, 5), points
// beyond the square, and NaN or infinite coordinates do not.
TEST(BrelmOCCFaceAdapter, InsideTestCountsTheBoundaryAndRefusesNonFinitePoints)
{
    BrelmOCCFaceAdapter face(occ_test::PlateWithHole());
    EXPECT_TRUE(face.isInsideParameterSpace(1.0, 1.0));
    EXPECT_TRUE(face.isInsideParameterSpace(0.0, 5.0));
    EXPECT_FALSE(face.isInsideParameterSpace(5.0, 5.0));
    EXPECT_FALSE(face.isInsideParameterSpace(11.0, 5.0));
    EXPECT_FALSE(face.isInsideParameterSpace(std::nan(""), 0.0));
    EXPECT_FALSE(face.isInsideParameterSpace(0.0, std::numeric_limits<double>::infinity()));
}

// Only non-null outputs are written. On this plane the parameters map straight to x and y, the
// first derivative has unit length, and the second derivative comes back as 0, overwriting the
// preset 7.
TEST(BrelmOCCFaceAdapter, EvaluateWritesOnlyWhatIsAsked)
{
    BrelmOCCFaceAdapter face(occ_test::PlateWithHole());
    BrelmPoint3D p;
    BrelmVector3D du, dv, duu(7, 7, 7);
    face.evaluate(2.0, 3.0, &p, &du, &dv, nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(p.getX(), 2.0);
    EXPECT_DOUBLE_EQ(p.getY(), 3.0);
    EXPECT_DOUBLE_EQ(du.x() * du.x() + du.y() * du.y(), 1.0);
    face.evaluate(2.0, 3.0, nullptr, nullptr, nullptr, &duu, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(duu.x(), 0.0);
    // A face without a surface leaves the outputs alone.
    BrelmOCCFaceAdapter empty(FaceWithoutSurface());
    BrelmPoint3D q(5, 5, 5);
    empty.evaluate(0.0, 0.0, &q, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(q.getX(), 5.0);
}

// When the range spans a whole period ([0, 2π]), the upper end maps to the lower one and -0.5 maps
// to 2π - 0.5. With lo = 5 the range covers only part of a period: p, p + 1e-13 and 5 stay as they
// are, yet 5.5 + p still comes back to 5.5. Period 0 leaves values untouched, and NaN stays NaN.
TEST(BrelmOCCFaceAdapter, PeriodicWrapTable)
{
    const double p = 2.0 * M_PI;
    struct Case {
        double t, lo, hi, period, expected;
    };
    const Case cases[] = {
        {p, 0.0, p, p, 0.0},                 // upper end maps to the lower one
        {-0.5, 0.0, p, p, p - 0.5},          // below the range
        {3 * p + 1.0, 0.0, p, p, 1.0},       // several periods above
        {1.0, 0.0, p, 0.0, 1.0},             // no period: untouched
        {std::nan(""), 0.0, p, p, std::nan("")},
        {-1e-13, 0.0, p, p, 0.0},            // just below the lower end
        {1e9, 0.0, p, p, std::fmod(1e9, p)}, // far away, still quick
        {p, 5.0, p, p, p},                   // part of a period: its ends stay apart
        {5.0, 5.0, p, p, 5.0},
        {p + 1e-13, 5.0, p, p, p + 1e-13},   // just past the upper end
        {5.5 + p, 5.0, p, p, 5.5},           // a period above a partial range
    };
    for (const Case& c : cases) {
        const double w = BrelmOCCFaceAdapter::wrapPeriodicParameter(c.t, c.lo, c.hi, c.period);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(w));
        else
            EXPECT_NEAR(w, c.expected, 1e-6) << c.t;
    }
}

// A sphere face is periodic in u. A face without a surface reports type Unknown and no
// periodicity, and both loop queries fail on it.
TEST(BrelmOCCFaceAdapter, SphereAndFaceWithoutSurface)
{
    BrelmOCCFaceAdapter sphere(FaceOfKind(occ_test::Sphere(), GeomAbs_Sphere));
    EXPECT_EQ(sphere.getSurfaceType(), BrelmMeshGeomFaceInterface::Sphere);
    EXPECT_TRUE(sphere.isUPeriodic());
    BrelmOCCFaceAdapter empty(FaceWithoutSurface());
    EXPECT_EQ(empty.getSurfaceType(), BrelmMeshGeomFaceInterface::Unknown);
    EXPECT_FALSE(empty.isUPeriodic());
    Loops loops;
    EXPECT_FALSE(empty.getBoundaryEdgeLoops(loops, 0, 0.0));
    std::vector<std::vector<BrelmPoint2D>> points;
    EXPECT_FALSE(empty.getBoundaryUVLoops(points, 0, 0.0));
}

} // namespace test_BrelmOCCFaceAdapter_cpp
