// Surface-quality analyses: curvature and zebra maps, draft, reflection, minimum radius,
// thickness, adjacency continuity and the colouring grids.

#include "OperationsTestSupport.h"

#include "SurfaceQualityAnalyzer.h"

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

namespace test_surface_quality_cpp {

using namespace ops_test;

namespace {

TopoDS_Face FirstFace(const TopoDS_Shape& shape)
{
    TopExp_Explorer it(shape, TopAbs_FACE);
    return TopoDS::Face(it.Current());
}

TopoDS_Face CylinderSide(double radius)
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), radius, 3).Shape();
    return FirstFace(cylinder);
}

// A unit square face in the plane z = 0 with its normal along +z.
TopoDS_Face Square()
{
    return PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0)});
}

} // namespace

TEST(SurfaceQuality, InvalidArgumentsGiveEmptyReports)
{
    const TopoDS_Shape box = MakeBox(gp::Origin(), 1, 1, 1);
    // A null face is refused, and so is a grid with only one sample in u.
    EXPECT_FALSE(SurfaceQualityAnalyzer::AnalyzeCurvatureMap(TopoDS_Face(), 5, 5).ok);
    EXPECT_FALSE(SurfaceQualityAnalyzer::AnalyzeCurvatureMap(Square(), 1, 5).ok);
    // A zebra grid with one sample in v yields no samples at all.
    EXPECT_TRUE(SurfaceQualityAnalyzer::AnalyzeZebraMap(Square(), gp::DZ(), 5, 1, 1.0).samples.empty());
    const DraftAnalysisReport draft = SurfaceQualityAnalyzer::AnalyzeDraft(TopoDS_Shape(), gp::DZ(), 3.5, 5, 5, 10);
    EXPECT_FALSE(draft.ok);
    // A refused draft report still carries the requested tolerance of 3.5 back to the caller.
    EXPECT_EQ(draft.angleToleranceDeg, 3.5);
    // A negative tolerance (-2 here) reads back as 0.0 in the report.
    EXPECT_EQ(SurfaceQualityAnalyzer::AnalyzeDraft(box, gp::DZ(), -2, 1, 5, 10).angleToleranceDeg, 0.0);
    const EnvironmentReflectionReport reflection =
        SurfaceQualityAnalyzer::AnalyzeEnvironmentReflection(box, gp::DZ(), 5, 5, 0.0);
    EXPECT_FALSE(reflection.ok);
    EXPECT_EQ(reflection.faceCount, 0);
    // A box has only planar faces and here gets a one-sample grid, and no radius result comes
    // back.
    EXPECT_FALSE(SurfaceQualityAnalyzer::AnalyzeMinRadius(box, 1, 10).ok);
    EXPECT_FALSE(SurfaceQualityAnalyzer::AnalyzeThickness(TopoDS_Shape(), 5, 10).ok);
    // With a one-sample grid, the box gets a report whose hotspot list is empty.
    EXPECT_TRUE(SurfaceQualityAnalyzer::AnalyzeThickness(box, 1, 10).hotspots.empty());
    EXPECT_TRUE(SurfaceQualityAnalyzer::EvaluateAdjacencyContinuity(TopoDS_Shape(), 1e-6).empty());
    EXPECT_TRUE(SurfaceQualityAnalyzer::SampleDraftForColoring(box, gp::DZ(), 1, 5).empty());
    EXPECT_TRUE(SurfaceQualityAnalyzer::SampleThicknessForColoring(box, 1).empty());
}

// Checks the grid order and values of the curvature and zebra maps on a flat square and on a
// cylinder's side.
TEST(SurfaceQuality, CurvatureAndZebraMaps)
{
    const SurfaceQualityReport flat = SurfaceQualityAnalyzer::AnalyzeCurvatureMap(Square(), 4, 3);
    ASSERT_TRUE(flat.ok);
    // A 4 by 3 grid gives 4 * 3 = 12 samples.
    ASSERT_EQ(flat.samples.size(), 12u);
    // u outer, v inner.
    EXPECT_DOUBLE_EQ(flat.samples[1].u, flat.samples[0].u);
    // There are 3 v samples for each u value, so index 3 is the first sample of the second u
    // column.
    EXPECT_GT(flat.samples[3].u, flat.samples[0].u);
    for (const SurfaceQualitySample& s : flat.samples) {
        // A plane has both principal curvatures at 0, and the curvature map leaves every
        // zebraValue at 0.
        EXPECT_NEAR(s.gaussianCurvature, 0.0, 1e-12);
        EXPECT_NEAR(s.meanCurvature, 0.0, 1e-12);
        EXPECT_EQ(s.zebraValue, 0.0);
    }

    // CylinderSide takes the first face of the cylinder, and the expected values below fit its
    // curved side.
    const SurfaceQualityReport side = SurfaceQualityAnalyzer::AnalyzeCurvatureMap(CylinderSide(2.0), 5, 5);
    ASSERT_TRUE(side.ok);
    // For radius 2 the principal curvatures are 1/2 and 0, so the mean is (1/2 + 0) / 2 = 0.25 and
    // the Gaussian is 1/2 * 0 = 0. The value is the same at every sample, so the maximum and the
    // average agree.
    EXPECT_NEAR(side.maxAbsMean, 0.25, 1e-9);
    EXPECT_NEAR(side.avgAbsMean, 0.25, 1e-9);
    EXPECT_NEAR(side.maxAbsGaussian, 0.0, 1e-9);
    // The mean curvature follows the outward normal: a reversed face reads the other sign.
    const SurfaceQualityReport inside =
        SurfaceQualityAnalyzer::AnalyzeCurvatureMap(TopoDS::Face(CylinderSide(2.0).Reversed()), 5, 5);
    ASSERT_TRUE(inside.ok);
    EXPECT_NEAR(inside.samples[7].meanCurvature, -side.samples[7].meanCurvature, 1e-12);

    // Normal along the view: sin(frequency) stripes.
    const SurfaceQualityReport zebra = SurfaceQualityAnalyzer::AnalyzeZebraMap(Square(), gp::DZ(), 3, 3, kPi / 2);
    ASSERT_TRUE(zebra.ok);
    for (const SurfaceQualitySample& s : zebra.samples)
        EXPECT_NEAR(s.zebraValue, 1.0, 1e-12);
    const SurfaceQualityReport away =
        SurfaceQualityAnalyzer::AnalyzeZebraMap(TopoDS::Face(Square().Reversed()), gp::DZ(), 3, 3, kPi / 2);
    // The reversed square's normal points along -z, away from the view, so the first sample reads
    // 0.
    EXPECT_NEAR(away.samples[0].zebraValue, 0.0, 1e-12);
}

// Checks draft counts, angles and the hotspot limit for a 1 by 2 by 3 box pulled along +z.
TEST(SurfaceQuality, DraftOfABoxPulledAlongAnEdge)
{
    const TopoDS_Shape box = MakeBox(gp::Origin(), 1, 2, 3);
    const DraftAnalysisReport report = SurfaceQualityAnalyzer::AnalyzeDraft(box, gp::DZ(), 1.0, 3, 4, 5);
    ASSERT_TRUE(report.ok);
    EXPECT_FALSE(report.pass);
    // 6 faces, each with a 3 by 4 grid, give 6 * 12 = 72 samples.
    EXPECT_EQ(report.sampleCount, 6 * 12);
    // The four side faces have normals at right angles to the pull, so their draft is 0 degrees,
    // below the 1 degree tolerance: 4 * 12 = 48 failing samples.
    EXPECT_EQ(report.failCount, 4 * 12);
    EXPECT_EQ(report.minDraftDeg, 0.0);
    EXPECT_NEAR(report.maxDraftDeg, 90.0, 1e-9);
    // The draft is 0 degrees on four faces and 90 on the top and bottom, so the average is (4 * 0
    // + 2 * 90) / 6 = 30.
    EXPECT_NEAR(report.avgDraftDeg, 30.0, 1e-9);
    // The last argument caps the hotspots at 5, and all five come from face 1 at 0 degrees.
    ASSERT_EQ(report.hotspots.size(), 5u);
    for (const DraftHotspot& h : report.hotspots) {
        EXPECT_EQ(h.faceIndex, 1);
        EXPECT_EQ(h.draftAngleDeg, 0.0);
    }

    // A tolerance of exactly the sampled angle, or below zero, fails nothing.
    for (double tolerance : {0.0, -5.0}) {
        const DraftAnalysisReport lenient = SurfaceQualityAnalyzer::AnalyzeDraft(box, gp::DZ(), tolerance, 3, 3, 5);
        EXPECT_TRUE(lenient.pass);
        EXPECT_EQ(lenient.failCount, 0);
    }
    // A hotspot limit of 0 leaves the hotspot list empty.
    EXPECT_TRUE(SurfaceQualityAnalyzer::AnalyzeDraft(box, gp::DZ(), 1.0, 3, 3, 0).hotspots.empty());
}

TEST(SurfaceQuality, AMovedShapeHasTheDraftOfTheSameShapeBuiltInPlace)
{
    // A box turned about x (as a location) and pulled along its turned z axis.
    const TopoDS_Shape box = MakeBox(gp::Origin(), 2, 2, 2);
    // The box and the pull direction are turned by the same 0.7 rad about x. The angle between
    // each normal and the pull is unchanged, so every draft statistic should match the box built
    // in place.
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp::Origin(), gp::DX()), 0.7);
    const TopoDS_Shape located = box.Moved(TopLoc_Location(turn));
    const gp_Dir pull = gp::DZ().Transformed(turn);
    // The hotspot limit of 100 is generous enough that the hotspots play no part in the
    // comparison.
    const DraftAnalysisReport inPlace = SurfaceQualityAnalyzer::AnalyzeDraft(box, gp::DZ(), 1.0, 3, 3, 100);
    const DraftAnalysisReport moved = SurfaceQualityAnalyzer::AnalyzeDraft(located, pull, 1.0, 3, 3, 100);
    ASSERT_TRUE(moved.ok);
    EXPECT_EQ(moved.failCount, inPlace.failCount);
    EXPECT_NEAR(moved.minDraftDeg, inPlace.minDraftDeg, 1e-9);
    EXPECT_NEAR(moved.maxDraftDeg, inPlace.maxDraftDeg, 1e-9);
    EXPECT_NEAR(moved.avgDraftDeg, inPlace.avgDraftDeg, 1e-9);
}

TEST(SurfaceQuality, ReflectionOnACheckerboard)
{
    const EnvironmentReflectionReport report =
        SurfaceQualityAnalyzer::AnalyzeEnvironmentReflection(Square(), gp::DZ(), 2, 3, 0.5);
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(report.faceCount, 1);
    // A 2 by 3 grid on one face gives 6 samples.
    ASSERT_EQ(report.sampleCount, 6);
    // Looking straight down the normal: the view comes straight back, cell (0, 0).
    for (const EnvironmentReflectionSample& s : report.samples) {
        EXPECT_NEAR(s.reflectionDirZ, 1.0, 1e-12);
        EXPECT_EQ(s.reflectionValue, 1.0);
        // The square lies in z = 0, so every sample point has z = 0.
        EXPECT_EQ(s.z, 0.0);
    }
    // A slanted view: reflected direction 2 (N.D) N - D.
    const gp_Dir slanted(1, 0, 1);
    const EnvironmentReflectionReport tilted =
        SurfaceQualityAnalyzer::AnalyzeEnvironmentReflection(Square(), slanted, 2, 2, 0.5);
    ASSERT_TRUE(tilted.ok);
    const EnvironmentReflectionSample& s = tilted.samples.front();
    // N = (0, 0, 1) and D = (1, 0, 1) / sqrt 2. Then N.D = 1 / sqrt 2, 2 (N.D) N = (0, 0, sqrt 2),
    // and subtracting D leaves (-1 / sqrt 2, 0, 1 / sqrt 2).
    EXPECT_NEAR(s.reflectionDirX, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(s.reflectionDirZ, std::sqrt(0.5), 1e-12);
    // theta = pi, phi = pi / 4: cells 6 and 1, odd.
    EXPECT_EQ(s.reflectionValue, 0.0);
}

TEST(SurfaceQuality, MinimumRadius)
{
    const MinRadiusAnalysisReport flat =
        SurfaceQualityAnalyzer::AnalyzeMinRadius(MakeBox(gp::Origin(), 1, 1, 1), 4, 10);
    // Every face of the box is planar, so no radius sample is taken and the report is not ok, even
    // though all 6 faces are counted.
    EXPECT_FALSE(flat.ok);
    EXPECT_EQ(flat.sampleCount, 0);
    EXPECT_EQ(flat.faceCount, 6);
    EXPECT_TRUE(flat.hotspots.empty());

    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 2, 3).Shape();
    const MinRadiusAnalysisReport round = SurfaceQualityAnalyzer::AnalyzeMinRadius(cylinder, 4, 5);
    ASSERT_TRUE(round.ok);
    EXPECT_EQ(round.faceCount, 3);
    // Only the curved side face gives samples, 4 * 4 = 16, all at radius 2. The two planar caps
    // add faces to the count but no samples.
    EXPECT_EQ(round.sampleCount, 16);
    EXPECT_NEAR(round.minRadius, 2.0, 1e-9);
    EXPECT_NEAR(round.maxRadius, 2.0, 1e-9);
    EXPECT_NEAR(round.avgRadius, 2.0, 1e-9);
    EXPECT_EQ(round.hotspots.size(), 5u);
    // The last argument caps the hotspots at 5, and the first comes from face 1, the curved side.
    EXPECT_EQ(round.hotspots.front().faceIndex, 1);
}

TEST(SurfaceQuality, ThicknessOfASlab)
{
    const TopoDS_Shape slab = MakeBox(gp::Origin(), 10, 10, 2);
    const ThicknessAnalysisReport report = SurfaceQualityAnalyzer::AnalyzeThickness(slab, 3, 4);
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(report.faceCount, 6);
    // 6 faces with a 3 by 3 grid each give 6 * 9 = 54 samples.
    EXPECT_EQ(report.sampleCount, 54);
    EXPECT_NEAR(report.minThickness, 2.0, 1e-6);
    // Through the large faces the slab is 2 thick, and across its sides it is 10.
    EXPECT_NEAR(report.maxThickness, 10.0, 1e-6);
    ASSERT_EQ(report.hotspots.size(), 4u);
    for (const ThicknessHotspot& h : report.hotspots) {
        // The large faces (5 and 6 are z = 0 and z = 2) are the thin ones.
        EXPECT_TRUE(h.faceIndex == 5 || h.faceIndex == 6);
        EXPECT_NEAR(h.thickness, 2.0, 1e-6);
    }
    // A hotspot limit of 0 empties the list but changes neither the samples nor the average.
    const ThicknessAnalysisReport none = SurfaceQualityAnalyzer::AnalyzeThickness(slab, 3, 0);
    EXPECT_TRUE(none.hotspots.empty());
    EXPECT_EQ(none.sampleCount, 54);
    EXPECT_NEAR(none.avgThickness, report.avgThickness, 1e-12);
}

TEST(SurfaceQuality, AdjacencyContinuityPerSharedEdge)
{
    const std::vector<SurfaceContinuityMetrics> box =
        SurfaceQualityAnalyzer::EvaluateAdjacencyContinuity(MakeBox(gp::Origin(), 1, 1, 1), 1e-6);
    // A box has 12 edges, each shared by two faces meeting at a right angle. This gives 90 degrees
    // between the normals and only level 0 continuity.
    ASSERT_EQ(box.size(), 12u);
    for (const SurfaceContinuityMetrics& m : box) {
        EXPECT_TRUE(m.ok);
        EXPECT_NEAR(m.maxNormalAngleDeg, 90.0, 1e-9);
        EXPECT_EQ(m.level, 0);
    }
    // A lone face has no edge shared with another face, so no metrics come back.
    EXPECT_TRUE(SurfaceQualityAnalyzer::EvaluateAdjacencyContinuity(Square(), 1e-6).empty());
}

// Checks the per-face colouring grids for draft on a 1 by 2 by 3 box and for thickness on a 10 by
// 10 by 2 slab.
TEST(SurfaceQuality, ColouringGrids)
{
    const TopoDS_Shape box = MakeBox(gp::Origin(), 1, 2, 3);
    const std::vector<AnalysisColoringGrid> draft = SurfaceQualityAnalyzer::SampleDraftForColoring(box, gp::DZ(), 3, 2);
    ASSERT_EQ(draft.size(), 6u);
    for (std::size_t i = 0; i < draft.size(); ++i) {
        // Grids follow the face order, with indices counted from 1.
        EXPECT_EQ(draft[i].faceIndex, static_cast<int>(i + 1));
        EXPECT_EQ(draft[i].uCount, 3);
        EXPECT_EQ(draft[i].vCount, 2);
        // A 3 by 2 grid gives 6 values for each face.
        ASSERT_EQ(draft[i].values.size(), 6u);
        // Indices 4 and 5 are faces 5 and 6, the z faces, which read 90 degrees against the pull.
        // The side faces read 0 degrees.
        const double expected = i >= 4 ? 90.0 : 0.0;
        EXPECT_NEAR(draft[i].minValue, expected, 1e-9);
        EXPECT_NEAR(draft[i].maxValue, expected, 1e-9);
    }
    const std::vector<AnalysisColoringGrid> thickness =
        SurfaceQualityAnalyzer::SampleThicknessForColoring(MakeBox(gp::Origin(), 10, 10, 2), 3);
    ASSERT_EQ(thickness.size(), 6u);
    // thickness[4] is face 5, the z = 0 face. Index 4 of its 3 by 3 grid is the centre sample, and
    // there the slab is 2 thick.
    EXPECT_NEAR(thickness[4].minValue, 2.0, 1e-6);
    EXPECT_NEAR(thickness[4].values[4], 2.0, 1e-6);
    // thickness[0] is face 1, a side face, and across the slab from there the distance is 10.
    EXPECT_NEAR(thickness[0].maxValue, 10.0, 1e-6);
}

} // namespace test_surface_quality_cpp
