// The advanced loft: normalisation and sanitising of the options, the risk classification,
// the attempt lists, and lofts with and without guides.

#include "OperationsTestSupport.h"

#include "AdvancedSurfaceOp.h"
#include "AdvancedSurfaceShared.h"

#include <BRepCheck_Analyzer.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <limits>

namespace test_advanced_loft_cpp {

using namespace ops_test;

namespace {

TopoDS_Wire Circle(double z, double radius = 1.0, double x = 0.0)
{
    // The circle lies in the plane z = z, centred at (x, 0, z), and is wrapped as a wire of one
    // edge.
    const TopoDS_Edge edge =
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, 0, z), gp::DZ()), radius)).Edge();
    return BRepBuilderAPI_MakeWire(edge).Wire();
}

std::vector<TopoDS_Shape> Circles(int count, double spacing = 1.0)
{
    // The circles have unit radius and are stacked along z at 0, spacing, 2·spacing, and so on.
    std::vector<TopoDS_Shape> circles;
    for (int i = 0; i < count; ++i)
        circles.push_back(Circle(i * spacing));
    return circles;
}

TopoDS_Shape GuideLine(double x, double height)
{
    // A vertical segment from (x, 0, 0) up to (x, 0, height).
    return Segment(gp_Pnt(x, 0, 0), gp_Pnt(x, 0, height));
}

// Holds the expected values of the option fields that ExpectOptions compares, in the same order as
// its brace initialisers.
struct Expected
{
    bool makeSolid, ruled, checkCompatibility;
    double tolerance;
    bool smoothing;
    int continuity, maxDegree, parametrization, guideMode;
};

void ExpectOptions(const AdvancedLoftOptions& o, const Expected& e)
{
    EXPECT_EQ(o.makeSolid, e.makeSolid);
    EXPECT_EQ(o.ruled, e.ruled);
    EXPECT_EQ(o.checkCompatibility, e.checkCompatibility);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so tolerances such as 1e-5 must match
    // almost exactly.
    EXPECT_DOUBLE_EQ(o.tolerance, e.tolerance);
    EXPECT_EQ(o.smoothing, e.smoothing);
    EXPECT_EQ(o.continuity, e.continuity);
    EXPECT_EQ(o.maxDegree, e.maxDegree);
    EXPECT_EQ(o.parametrization, e.parametrization);
    EXPECT_EQ(o.guideMode, e.guideMode);
}

AdvancedLoftOptions With(std::function<void(AdvancedLoftOptions&)> change)
{
    // Starts from the default options, so each case spells out only what it changes.
    AdvancedLoftOptions options;
    change(options);
    return options;
}

} // namespace

TEST(LoftSanitiser, ClassifiesAndAdjustsTheOptions)
{
    const std::vector<TopoDS_Shape> twoGuides = {GuideLine(3, 10), GuideLine(-3, 10)};
    struct Case
    {
        const char* name;
        int profiles;
        std::vector<TopoDS_Shape> guides;
        AdvancedLoftOptions options;
        bool highRisk;
        bool adjusted;
        Expected result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In every high-risk case, the expected result has tolerance 1e-5, no smoothing, continuity 0
    // and maximum degree 6. The "three circles" and "tolerance zero" cases end with the same
    // result, but only the first keeps the default guide mode and is marked adjusted. Clamping
    // continuity 7 to 2, degree 20 to 14, parametrization -3 to 0 and guide mode -1 to 0 does not
    // count as adjusted. "Seven, anything" is not high risk and keeps C2.
    const std::vector<Case> cases = {
        {"three circles", 3, {}, AdvancedLoftOptions(), false, true, {false, false, true, 1e-6, true, 1, 8, 1, 0}},
        {"twelve with two guides", 12, twoGuides, AdvancedLoftOptions(), true, true,
         {false, false, true, 1e-5, false, 0, 6, 1, 1}},
        {"eighteen asking for a solid", 18, twoGuides, With([](auto& o) { o.makeSolid = true; }), true, true,
         {false, false, true, 1e-5, false, 0, 6, 1, 0}},
        {"tolerance zero", 3, {}, With([](auto& o) { o.tolerance = 0; o.guideMode = 0; }), false, false,
         {false, false, true, 1e-6, true, 1, 8, 1, 0}},
        {"tolerance NaN", 3, {}, With([nan](auto& o) { o.tolerance = nan; o.guideMode = 0; }), false, false,
         {false, false, true, 1e-6, true, 1, 8, 1, 0}},
        {"clamps alone", 3, {},
         With([](auto& o) { o.continuity = 7; o.maxDegree = 20; o.parametrization = -3; o.guideMode = -1; }), false,
         false, {false, false, true, 1e-6, true, 2, 14, 0, 0}},
        {"eight, solid and smooth", 8, {}, With([](auto& o) { o.makeSolid = true; }), true, true,
         {true, false, true, 1e-5, false, 0, 6, 1, 0}},
        {"eight, solid and rough", 8, {}, With([](auto& o) { o.makeSolid = true; o.smoothing = false; }), false,
         true, {true, false, true, 1e-6, false, 1, 8, 1, 0}},
        {"ten, rough with C2", 10, {}, With([](auto& o) { o.smoothing = false; o.continuity = 2; }), true, true,
         {false, false, true, 1e-5, false, 0, 6, 1, 0}},
        {"twelve snapping to one guide", 12, {GuideLine(3, 10)},
         With([](auto& o) { o.smoothing = false; o.continuity = 0; o.guideMode = 2; }), true, true,
         {false, false, true, 1e-5, false, 0, 6, 1, 1}},
        {"ten with two guides, smooth", 10, twoGuides, With([](auto& o) { o.continuity = 2; }), true, true,
         {false, false, true, 1e-5, false, 0, 6, 1, 1}},
        {"seven, anything", 7, twoGuides, With([](auto& o) { o.makeSolid = true; o.continuity = 2; }), false, false,
         {true, false, true, 1e-6, true, 2, 8, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each out-parameter starts at the opposite of its expected value, so passing requires the
        // function to write it.
        bool highRisk = !c.highRisk;
        bool adjusted = !c.adjusted;
        const AdvancedLoftOptions result = AdvancedSurfaceOp::SanitizeAdvancedLoftOptions(
            Circles(c.profiles), c.guides, c.options, &highRisk, &adjusted);
        EXPECT_EQ(highRisk, c.highRisk);
        EXPECT_EQ(adjusted, c.adjusted);
        ExpectOptions(result, c.result);
    }
    // The out-parameters are optional.
    ExpectOptions(AdvancedSurfaceOp::SanitizeAdvancedLoftOptions(Circles(3), {}, AdvancedLoftOptions()),
                  {false, false, true, 1e-6, true, 1, 8, 1, 0});
}

TEST(LoftSanitiser, NullGuidesAreNeverUsable)
{
    // highRisk starts at true, so the false checked below shows the function wrote it.
    bool highRisk = true;
    const AdvancedLoftOptions result = AdvancedSurfaceOp::SanitizeAdvancedLoftOptions(
        Circles(3), {TopoDS_Shape()}, AdvancedLoftOptions(), &highRisk, nullptr);
    // The only guide is null, so no guide is usable and guide mode falls to 0. The case is then
    // not high risk.
    EXPECT_EQ(result.guideMode, 0);
    EXPECT_FALSE(highRisk);
}

TEST(LoftAttempts, LoosenStepByStepWithoutRepeats)
{
    struct Case
    {
        const char* name;
        int profiles;
        AdvancedLoftOptions options;
        std::vector<Expected> attempts;
    };
    // In these cases the first attempt equals the sanitised options. The tolerance then grows ten
    // times, then five times more: 1e-6 to 1e-5 to 5e-5, or 1e-3 to 1e-2 to 5e-2. A C0 start would
    // make the lower-continuity step a repeat, so it is left out, giving three attempts. With
    // eighteen profiles the sanitised first attempt drops the solid, and later attempts try ruled
    // and then the solid. A ruled request leaves only the two tolerance steps.
    const std::vector<Case> cases = {
        {"five profiles, C2",
         5,
         With([](auto& o) { o.continuity = 2; }),
         {{false, false, true, 1e-6, true, 2, 8, 1, 0},
          {false, false, true, 1e-6, true, 1, 8, 1, 0},
          {false, false, true, 1e-5, true, 2, 8, 1, 0},
          {false, false, true, 5e-5, false, 0, 6, 1, 0}}},
        {"three profiles, C0 already",
         3,
         With([](auto& o) { o.continuity = 0; o.tolerance = 1e-3; }),
         {{false, false, true, 1e-3, true, 0, 8, 1, 0},
          {false, false, true, 1e-2, true, 0, 8, 1, 0},
          {false, false, true, 5e-2, false, 0, 6, 1, 0}}},
        {"eighteen asking for a solid",
         18,
         With([](auto& o) { o.makeSolid = true; }),
         {{false, false, true, 1e-5, false, 0, 6, 1, 0},
          {false, false, true, 5e-5, false, 0, 6, 1, 0},
          {false, true, true, 5e-5, false, 0, 6, 1, 0},
          {true, false, true, 5e-5, false, 0, 6, 1, 0}}},
        {"eighteen ruled",
         18,
         With([](auto& o) { o.ruled = true; }),
         {{false, true, true, 1e-5, false, 0, 6, 1, 0}, {false, true, true, 5e-5, false, 0, 6, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AdvancedLoftOptions> attempts = ovra_ops::AdvancedLoftAttempts(Circles(c.profiles), {}, c.options);
        ASSERT_EQ(attempts.size(), c.attempts.size());
        for (std::size_t i = 0; i < attempts.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectOptions(attempts[i], c.attempts[i]);
        }
    }
}

TEST(AdvancedLoft, RefusesTooFewOrRepeatedProfiles)
{
    const TopoDS_Wire circle = Circle(0);
    // One profile is too few, and two copies of the same wire are repeats.
    EXPECT_TRUE(AdvancedSurfaceOp::BuildAdvancedLoft({circle}, {}, AdvancedLoftOptions()).IsNull());
    EXPECT_TRUE(AdvancedSurfaceOp::BuildAdvancedLoft({circle, circle}, {}, AdvancedLoftOptions()).IsNull());
    // Reversing changes only orientation, so circle.Reversed() still counts as a repeat of the
    // first profile.
    EXPECT_TRUE(
        AdvancedSurfaceOp::BuildAdvancedLoft({circle, Circle(2), circle.Reversed()}, {}, AdvancedLoftOptions()).IsNull());
    // Guides given twice refuse the loft even when guides are ignored.
    const TopoDS_Shape guide = GuideLine(1, 2);
    EXPECT_TRUE(AdvancedSurfaceOp::BuildAdvancedLoft({circle, Circle(2)}, {guide, guide},
                                                     With([](auto& o) { o.guideMode = 0; }))
                    .IsNull());
    // A profile that gives no wire fails every attempt.
    EXPECT_TRUE(AdvancedSurfaceOp::BuildAdvancedLoft({circle, TopoDS_Shape()}, {}, AdvancedLoftOptions()).IsNull());
}

TEST(AdvancedLoft, ThroughCirclesAsShellOrSolid)
{
    const std::vector<TopoDS_Shape> profiles = {Circle(0, 1.0), Circle(2, 2.0), Circle(4, 1.0)};
    const TopoDS_Shape surface = AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {}, AdvancedLoftOptions());
    ASSERT_FALSE(surface.IsNull());
    EXPECT_TRUE(BRepCheck_Analyzer(surface).IsValid());
    EXPECT_EQ(CountOf(surface, TopAbs_SOLID), 0);
    // Without makeSolid the result has faces but no solid.
    EXPECT_GE(CountOf(surface, TopAbs_FACE), 1);
    const Box3 box = BoxOf(surface);
    EXPECT_NEAR(box.zmin, 0.0, 1e-6);
    EXPECT_NEAR(box.zmax, 4.0, 1e-6);
    // The widest section is the middle circle, of radius 2. The 0.05 leaves room for the
    // interpolated surface between sections.
    EXPECT_NEAR(box.xmax, 2.0, 0.05);

    const TopoDS_Shape solid =
        AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {}, With([](auto& o) { o.makeSolid = true; }));
    ASSERT_FALSE(solid.IsNull());
    EXPECT_EQ(CountOf(solid, TopAbs_SOLID), 1);
    EXPECT_TRUE(BRepCheck_Analyzer(solid).IsValid());
    // Between the straight cone pair (about 29.3) and the enclosing cylinder (about 50.3).
    EXPECT_GT(VolumeOf(solid), 29.0);
    EXPECT_LT(VolumeOf(solid), 50.3);
}

TEST(AdvancedLoft, GuidesPullInteriorSectionsOnly)
{
    const std::vector<TopoDS_Shape> profiles = {Circle(0), Circle(5), Circle(10)};
    // The circles sit at z = 0, 5 and 10, and the guide runs up x = 4 over the full height.
    const TopoDS_Shape pulled = AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {GuideLine(4, 10)}, AdvancedLoftOptions());
    ASSERT_FALSE(pulled.IsNull());
    // The middle circle moves half way to the guide (by 2 along x); the end circles stay.
    const Box3 box = BoxOf(pulled);
    // The middle circle's centre moves to x = 2, so its edge reaches x = 3.
    EXPECT_GT(box.xmax, 2.9);
    // The end circles are unmoved, so the left side stays at x = -1.
    EXPECT_NEAR(box.xmin, -1.0, 0.05);
    EXPECT_NEAR(box.zmin, 0.0, 1e-6);

    const TopoDS_Shape ignored = AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {GuideLine(4, 10)},
                                                                      With([](auto& o) { o.guideMode = 0; }));
    ASSERT_FALSE(ignored.IsNull());
    // With guides off, the unit circles stay coaxial and nothing passes x = 1.
    EXPECT_NEAR(BoxOf(ignored).xmax, 1.0, 1e-3);
}

TEST(AdvancedLoft, SnappingFailsWhenTheGuideMissesTheSections)
{
    std::vector<TopoDS_Shape> profiles;
    // The circles sit at z = 0, 2, 4, 6 and 8, and each reaches out to x = 1.
    for (int i = 0; i < 5; ++i)
        profiles.push_back(Circle(i * 2.0));
    const AdvancedLoftOptions snap = With([](auto& o) { o.guideMode = 2; });
    // One unit off every section: no attempt accepts it.
    EXPECT_TRUE(AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {GuideLine(2, 8)}, snap).IsNull());
    // On the sections: the loft is built.
    EXPECT_FALSE(AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {GuideLine(1, 8)}, snap).IsNull());
    // A null guide beside a usable one fails every guided attempt.
    EXPECT_TRUE(AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {GuideLine(1, 8), TopoDS_Shape()}, snap).IsNull());
    // Alone, a null guide is ignored.
    EXPECT_FALSE(AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {TopoDS_Shape()}, snap).IsNull());
}

} // namespace test_advanced_loft_cpp
