// Shape equivalence: validity, volume, area, bounding box and topology, with every failure
// named in order.

#include "OperationsTestSupport.h"

#include "ShapeEquivalenceAnalyzer.h"

namespace test_shape_equivalence_cpp {

using namespace ops_test;

// Comparing two separately built unit boxes gives errors of exactly zero and no failed checks.
TEST(ShapeEquivalence, IdenticalBoxesAreEquivalent)
{
    const TopoDS_Shape box = MakeBox(gp::Origin(), 1, 1, 1);
    const ShapeEquivalenceReport report =
        ShapeEquivalenceAnalyzer::Compare(box, MakeBox(gp::Origin(), 1, 1, 1), ShapeEquivalenceOptions());
    EXPECT_TRUE(report.equivalent);
    EXPECT_TRUE(report.sourceValid);
    EXPECT_TRUE(report.candidateValid);
    EXPECT_EQ(report.volumeRelativeError, 0.0);
    EXPECT_EQ(report.areaRelativeError, 0.0);
    EXPECT_EQ(report.maxBoundingBoxDelta, 0.0);
    EXPECT_TRUE(report.failedChecks.empty());
    EXPECT_NEAR(report.source.volume, 1.0, 1e-12);
    EXPECT_NEAR(report.source.area, 6.0, 1e-12);
    const ShapeTopologyCounts& t = report.source.topology;
    // Sub-shapes are counted once per occurrence, not once per distinct shape. Each face has 4
    // edges, giving 6 x 4 = 24, and each edge occurrence brings 2 vertices, giving 24 x 2 = 48.
    EXPECT_EQ(t.solids, 1);
    EXPECT_EQ(t.shells, 1);
    EXPECT_EQ(t.faces, 6);
    EXPECT_EQ(t.wires, 6);
    EXPECT_EQ(t.edges, 24);
    EXPECT_EQ(t.vertices, 48);
}

// Shifting by 1e-3 in x moves both xmin and xmax by 1e-3. That exceeds the default box tolerance,
// while volume, area and topology still match.
TEST(ShapeEquivalence, AShiftBeyondTheBoxToleranceFailsTheBoxOnly)
{
    const ShapeEquivalenceReport report = ShapeEquivalenceAnalyzer::Compare(
        MakeBox(gp::Origin(), 1, 1, 1), MakeBox(gp_Pnt(1e-3, 0, 0), 1, 1, 1), ShapeEquivalenceOptions());
    EXPECT_FALSE(report.equivalent);
    EXPECT_TRUE(report.volumeMatched);
    EXPECT_TRUE(report.areaMatched);
    EXPECT_TRUE(report.topologyMatched);
    EXPECT_FALSE(report.boundingBoxMatched);
    EXPECT_NEAR(report.maxBoundingBoxDelta, 1e-3, 1e-9);
    EXPECT_EQ(report.failedChecks, std::vector<std::string>{"bbox_mismatch"});
}

// A null candidate measures as zero everywhere, so with volumes 1 and 0 the relative error is |1 -
// 0| / 1 = 1. Failure names follow the order validity, volume, area, bounding box, topology.
TEST(ShapeEquivalence, ANullCandidateFailsEveryTestInOrder)
{
    const ShapeEquivalenceReport report =
        ShapeEquivalenceAnalyzer::Compare(MakeBox(gp::Origin(), 1, 1, 1), TopoDS_Shape(), ShapeEquivalenceOptions());
    EXPECT_TRUE(report.sourceValid);
    EXPECT_FALSE(report.candidateValid);
    EXPECT_EQ(report.failedChecks, (std::vector<std::string>{"candidate_invalid", "volume_mismatch", "area_mismatch",
                                                             "bbox_mismatch", "topology_mismatch"}));
    EXPECT_EQ(report.candidate.volume, 0.0);
    EXPECT_EQ(report.candidate.area, 0.0);
    EXPECT_EQ(report.candidate.xmax, 0.0);
    EXPECT_EQ(report.candidate.topology.faces, 0);
    EXPECT_NEAR(report.volumeRelativeError, 1.0, 1e-12);

    const ShapeEquivalenceReport both =
        ShapeEquivalenceAnalyzer::Compare(TopoDS_Shape(), TopoDS_Shape(), ShapeEquivalenceOptions());
    // When both shapes are null their zero measures agree, so only the two validity failures are
    // named.
    EXPECT_EQ(both.failedChecks, (std::vector<std::string>{"source_invalid", "candidate_invalid"}));
    EXPECT_FALSE(both.equivalent);
}

// Checks that are switched off count as matched with zero error, so boxes of volume 1 and 125
// pass; validity is still checked.
TEST(ShapeEquivalence, WithEveryTestOffOnlyValidityCounts)
{
    ShapeEquivalenceOptions off;
    off.compareVolume = false;
    off.compareArea = false;
    off.compareBoundingBox = false;
    off.compareTopology = false;
    const ShapeEquivalenceReport different =
        ShapeEquivalenceAnalyzer::Compare(MakeBox(gp::Origin(), 1, 1, 1), MakeBox(gp::Origin(), 5, 5, 5), off);
    EXPECT_TRUE(different.equivalent);
    EXPECT_TRUE(different.volumeMatched);
    EXPECT_EQ(different.volumeRelativeError, 0.0);
    EXPECT_EQ(different.maxBoundingBoxDelta, 0.0);
    // {} is a default, null shape.
    const ShapeEquivalenceReport null = ShapeEquivalenceAnalyzer::Compare(MakeBox(gp::Origin(), 1, 1, 1), {}, off);
    EXPECT_FALSE(null.equivalent);
    EXPECT_EQ(null.failedChecks, std::vector<std::string>{"candidate_invalid"});
}

// The tolerance is inclusive: an error equal to it matches, and one just above it does not.
TEST(ShapeEquivalence, AnErrorEqualToTheToleranceStillMatches)
{
    ShapeEquivalenceOptions volumeOnly;
    volumeOnly.compareArea = false;
    volumeOnly.compareBoundingBox = false;
    volumeOnly.compareTopology = false;
    volumeOnly.relativeTolerance = 0.5;
    // Volumes 1 and 2: |1 - 2| / 2.
    const ShapeEquivalenceReport report =
        ShapeEquivalenceAnalyzer::Compare(MakeBox(gp::Origin(), 1, 1, 1), MakeBox(gp::Origin(), 1, 1, 2), volumeOnly);
    EXPECT_DOUBLE_EQ(report.volumeRelativeError, 0.5);
    EXPECT_TRUE(report.volumeMatched);
    EXPECT_TRUE(report.equivalent);
    volumeOnly.relativeTolerance = 0.4999;
    EXPECT_FALSE(ShapeEquivalenceAnalyzer::Compare(MakeBox(gp::Origin(), 1, 1, 1), MakeBox(gp::Origin(), 1, 1, 2),
                                                   volumeOnly)
                     .volumeMatched);
}

} // namespace test_shape_equivalence_cpp
