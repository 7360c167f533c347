// The argument blocks of the solid features, sweeps, lofts and surface constructions: what
// each hands its command, what it refuses with which line, where it falls back to the
// selection, and a few runs through executeCommand down to the geometry.

#include "PythonCommandManager.h"
#include "ScriptingDispatch.h"
#include "ScriptingTestSupport.h"

#include "ChamferCommand.h"
#include "ExtrudeOffsetCommands.h"
#include "FilletCommand.h"
#include "LoftCommands.h"
#include "RevolveCommand.h"
#include "SewCommand.h"
#include "Sweep2Command.h"
#include "SweepCommand.h"
#include "SurfaceEditCommands.h"
#include "SurfaceNetworkCommand.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace test_feature_blocks_cpp {

using namespace ScriptingDispatch;
using namespace scripting_test;

namespace {

// The block of the name on a command the case owns.
BlockRun runOn(const QString& name, const QVariantMap& args, IUICommand& command)
{
    return runBlock(name, args, &command);
}

// Exact whole-line match, unlike the containment checks elsewhere, so extra text on the line fails
// it.
bool hasLine(const BlockRun& run, const QString& line) { return run.lines.contains(line); }

class FeatureBlocksTest : public ::testing::Test
{
protected:
    // Clearing the selection after startup means every test begins with nothing selected unless it
    // selects something itself.
    void SetUp() override
    {
        StartScripting();
        Select({});
    }

    // A manager per test, used for runs through executeCommand down to the geometry.
    PythonCommandManager cad;
};

} // namespace

TEST_F(FeatureBlocksTest, ExtrudeRevolveDirectionsAndStrictNames)
{
    const TopoDS_Shape edge = AddNamedEdge("E", 0, 0, 0, 10, 0, 0);
    AddNamedEdge("F", 0, 0, 0, 0, 10, 0);

    // No arguments and one selected profile: 10 along +Z.
    Select({edge});
    ASSERT_TRUE(cad.executeCommand("Extrude", {{"name", "X"}}));
    const QVariantMap box = cad.shapeBoundingBox("X");
    EXPECT_NEAR(box.value("zmax").toDouble(), 10.0, 1e-6);
    EXPECT_NEAR(box.value("zmin").toDouble(), 0.0, 1e-6);

    ExtrudeCommand down;
    // dirZ -5 is normalized to -1, while the length of 3 is kept on its own.
    ASSERT_TRUE(runOn("Extrude", {{"shapes", "E"}, {"dirZ", -5.0}, {"length", 3.0}}, down).result);
    EXPECT_DOUBLE_EQ(down.GetDirZ(), -1.0);
    EXPECT_DOUBLE_EQ(down.GetLength(), 3.0);

    struct Refusal
    {
        const char* name;
        QVariantMap args;
        const char* line;
    };
    // Revolve refusing with only dirZ 0 shows the default axis lies along Z. One unmatched name in
    // a list refuses the whole run, even when E is found.
    const std::vector<Refusal> refusals = {
        {"Extrude", {{"shapes", "E"}, {"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", 0.0}}, "Extrude: invalid direction"},
        {"Revolve", {{"shapes", "E"}, {"dirZ", 0.0}}, "Revolve: invalid axis direction"},
        {"Extrude", {{"shapes", QStringList{"E", "Missing"}}}, "Extrude: shape not found: \"Missing\""},
        {"Revolve", {{"shapes", QStringList{"Missing"}}}, "Revolve: shape not found: \"Missing\""},
    };
    Select({});
    for (const Refusal& r : refusals) {
        // Lines logged during each executeCommand are collected here. The detail stays empty
        // because the block, not the command, refused.
        DebugCapture capture;
        EXPECT_FALSE(cad.executeCommand(r.name, r.args)) << r.line;
        EXPECT_TRUE(capture.Lines().contains(r.line)) << r.line;
        EXPECT_TRUE(cad.getLastErrorDetail().isEmpty()) << r.line;
    }
    ExtrudeCommand none;
    EXPECT_TRUE(hasLine(runOn("Extrude", {}, none), "Extrude: no shapes provided or selected"));
    RevolveCommand noProfile;
    EXPECT_TRUE(hasLine(runOn("Revolve", {}, noProfile), "Revolve: no shapes provided or selected"));

    // The angle in radians; without one a full turn.
    RevolveCommand quarter;
    // 90 degrees is handed over as pi/2 radians. base x 2 and dirY 1 pass through, with dirZ set
    // to 0 so the axis is +Y.
    ASSERT_TRUE(runOn("Revolve", {{"shapes", "F"}, {"angleDeg", 90.0}, {"baseX", 2.0}, {"dirY", 1.0}, {"dirZ", 0.0}},
                      quarter)
                    .result);
    EXPECT_DOUBLE_EQ(quarter.GetAngle(), 90.0 * 3.141592653589793 / 180.0);
    EXPECT_DOUBLE_EQ(quarter.GetBase().X(), 2.0);
    EXPECT_DOUBLE_EQ(quarter.GetDirection().Y(), 1.0);
    // A segment from x 5 to 10, revolved a full turn about the default Z axis through the origin,
    // gives an annulus of area pi (10^2 - 5^2) = 75 pi.
    AddNamedEdge("Ring", 5, 0, 0, 10, 0, 0);
    ASSERT_TRUE(cad.executeCommand("Revolve", {{"shapes", "Ring"}, {"name", "R"}}));
    EXPECT_NEAR(cad.shapeArea("R"), M_PI * (100.0 - 25.0), 1e-6);
}

TEST_F(FeatureBlocksTest, OffsetFilletChamferLenientNames)
{
    const TopoDS_Shape a = AddNamedBox("A");
    const TopoDS_Shape b = AddNamedBox("B", 5.0, 20.0);
    Select({b});

    OffsetCommand offset;
    // Missing is skipped without refusal, leaving A alone. offsetMode "abc" reads as 0. The other
    // parameters show the defaults: distance 1.0, tolerance 1e-6, intersection on, fill off.
    ASSERT_TRUE(runOn("Offset", {{"shapes", QStringList{"A", "Missing"}}, {"offsetMode", "abc"}}, offset).result);
    ASSERT_EQ(offset.GetInputs().size(), 1u);
    EXPECT_TRUE(offset.GetInputs()[0].IsSame(a));
    EXPECT_EQ(offset.GetOffsetParameters().offsetMode, 0);
    EXPECT_DOUBLE_EQ(offset.GetOffsetParameters().distance, 1.0);
    EXPECT_DOUBLE_EQ(offset.GetOffsetParameters().tolerance, 1e-6);
    EXPECT_TRUE(offset.GetOffsetParameters().isIntersection);
    EXPECT_FALSE(offset.GetOffsetParameters().isFill);
    OffsetCommand modes;
    // No shapes are named, so the input is b, the selected box. Mode, join type, fill and a
    // negative distance all pass through.
    ASSERT_TRUE(runOn("Offset", {{"offsetMode", 2}, {"joinType", 1}, {"isFill", true}, {"distance", -0.5}}, modes).result);
    ASSERT_EQ(modes.GetInputs().size(), 1u);
    EXPECT_TRUE(modes.GetInputs()[0].IsSame(b));
    EXPECT_EQ(modes.GetOffsetParameters().offsetMode, 2);
    EXPECT_EQ(modes.GetOffsetParameters().joinType, 1);
    EXPECT_TRUE(modes.GetOffsetParameters().isFill);
    EXPECT_DOUBLE_EQ(modes.GetOffsetParameters().distance, -0.5);

    // A list that names nothing never falls back to the selected shape.
    for (const char* name : {"Offset", "Fillet", "Chamfer"}) {
        // Each family is given its own command type, since the block fills the command handed to
        // it.
        std::unique_ptr<IUICommand> command;
        if (QString(name) == "Offset")
            command = std::make_unique<OffsetCommand>();
        else if (QString(name) == "Fillet")
            command = std::make_unique<FilletCommand>();
        else
            command = std::make_unique<ChamferCommand>();
        const BlockRun run = runOn(name, {{"shapes", QStringList{"Nope"}}}, *command);
        EXPECT_FALSE(run.result) << name;
        EXPECT_TRUE(hasLine(run, QString(name) + ": no shapes provided or selected")) << name;
    }

    FilletCommand fillet;
    // The bare 2.0 becomes edge 0 with radius 2 and start and end radii of -1. The 0 entry is
    // dropped, leaving two specs. The map gives edge 5 with radius -1, start 1 and end 3.
    // GetRadius keeps 1.0 because no radius key is given.
    const QVariantList radii{2.0, 0, QVariantMap{{"edgeIndex", 5}, {"r1", 1.0}, {"r2", 3.0}}};
    ASSERT_TRUE(runOn("Fillet", {{"shapes", "A"}, {"edgeRadii", radii}}, fillet).result);
    EXPECT_DOUBLE_EQ(fillet.GetRadius(), 1.0);
    ASSERT_EQ(fillet.GetEdgeSpecs().size(), 2u);
    const FilletEdgeSpec first = fillet.GetEdgeSpecs()[0];
    EXPECT_EQ(first.edgeIndex, 0);
    EXPECT_DOUBLE_EQ(first.radius, 2.0);
    EXPECT_DOUBLE_EQ(first.radiusStart, -1.0);
    EXPECT_DOUBLE_EQ(first.radiusEnd, -1.0);
    const FilletEdgeSpec second = fillet.GetEdgeSpecs()[1];
    EXPECT_EQ(second.edgeIndex, 5);
    EXPECT_DOUBLE_EQ(second.radius, -1.0);
    EXPECT_DOUBLE_EQ(second.radiusStart, 1.0);
    EXPECT_DOUBLE_EQ(second.radiusEnd, 3.0);
    FilletCommand map;
    // radiusStart (2.0) wins over r1 (9.0), and a map without an edge index gets 0.
    ASSERT_TRUE(runOn("Fillet",
                      {{"shapes", "A"},
                       {"edgeRadii", QVariantList{QVariantMap{{"radius", 0.5}, {"radiusStart", 2.0}, {"r1", 9.0}}}}},
                      map)
                    .result);
    ASSERT_EQ(map.GetEdgeSpecs().size(), 1u);
    EXPECT_EQ(map.GetEdgeSpecs()[0].edgeIndex, 0);
    EXPECT_DOUBLE_EQ(map.GetEdgeSpecs()[0].radiusStart, 2.0);
    FilletCommand single;
    // A plain number in edgeRadii is no list, so no specs are made, and the radius key sets the
    // single radius.
    ASSERT_TRUE(runOn("Fillet", {{"shapes", "A"}, {"edgeRadii", 2.5}, {"radius", 0.75}}, single).result);
    EXPECT_TRUE(single.GetEdgeSpecs().empty());
    EXPECT_DOUBLE_EQ(single.GetRadius(), 0.75);

    struct ChamferCase
    {
        QVariantMap args;
        std::vector<std::int32_t> indices;
    };
    // An empty edges list still sets an empty list. No key leaves the sentinel. edges wins over
    // edgeIndices. A non-numeric entry reads as 0 in place. A null edges value gives way to
    // edgeIndices.
    const std::vector<ChamferCase> chamfers = {
        {{{"edges", QVariantList{}}}, {}},
        {{}, {}},
        {{{"edges", QVariantList{1}}, {"edgeIndices", QVariantList{2, 3}}}, {1}},
        {{{"edgeIndices", QVariantList{2, "x", 3}}}, {2, 0, 3}},
        {{{"edges", QVariant()}, {"edgeIndices", QVariantList{4}}}, {4}},
    };
    for (const ChamferCase& c : chamfers) {
        ChamferCommand chamfer;
        // A sentinel shows whether the block set a list at all.
        chamfer.SetEdgeIndices({-7});
        QVariantMap args = c.args;
        args.insert("shapes", "A");
        args.insert("distance", 0.25);
        ASSERT_TRUE(runOn("Chamfer", args, chamfer).result);
        // Only the second row has no list key, so only it expects the sentinel to survive.
        const bool listGiven = !c.args.isEmpty();
        EXPECT_EQ(chamfer.GetEdgeIndices(), listGiven ? c.indices : std::vector<std::int32_t>{-7});
        EXPECT_DOUBLE_EQ(chamfer.GetDistance(), 0.25);
    }

    // A whole fillet through the dispatcher changes the box in place.
    ASSERT_TRUE(cad.executeCommand("Fillet", {{"shapes", "A"}, {"radius", 1.0}}));
    EXPECT_LT(cad.shapeVolume("A"), 1000.0);
}

TEST_F(FeatureBlocksTest, SweepScaleLawForms)
{
    struct Case
    {
        QVariant law;
        bool enabled;
        double start;
        double end;
    };
    // Absent or null leaves the law off at 1 to 1. A single number, or a numeric string, sets the
    // end and keeps the start at 1. "abc" reads as 0. true gives 1 to 1 with the law on. A
    // one-item list sets the end, and a longer list sets start and end, ignoring the rest. A map
    // with startScale alone copies it to the end. A map holding neither key, or the wrong case,
    // leaves the law off.
    const std::vector<Case> cases = {
        {QVariant(), false, 1.0, 1.0},
        {QVariant::fromValue(nullptr), false, 1.0, 1.0},
        {2.0, true, 1.0, 2.0},
        {3, true, 1.0, 3.0},
        {"0.5", true, 1.0, 0.5},
        {"abc", true, 1.0, 0.0},
        {true, true, 1.0, 1.0},
        {QVariantList{0.5}, true, 1.0, 0.5},
        {QVariantList{0.5, 2.0, 9.0}, true, 0.5, 2.0},
        {QVariantList{}, false, 1.0, 1.0},
        {QVariantMap{{"endScale", 0.5}}, true, 1.0, 0.5},
        {QVariantMap{{"startScale", 2.0}}, true, 2.0, 2.0},
        {QVariantMap{{"startScale", 2.0}, {"endScale", 3.0}}, true, 2.0, 3.0},
        {QVariantMap{{"scale", 3.0}}, false, 1.0, 1.0},
        {QVariantMap{{"EndScale", 3.0}}, false, 1.0, 1.0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The starting values differ from every expectation, so each row proves the parser writes
        // all three outputs.
        bool enabled = true;
        double start = -1.0;
        double end = -1.0;
        parseSweepScaleLaw(cases[i].law, enabled, start, end);
        EXPECT_EQ(enabled, cases[i].enabled) << i;
        EXPECT_DOUBLE_EQ(start, cases[i].start) << i;
        EXPECT_DOUBLE_EQ(end, cases[i].end) << i;
    }

    const TopoDS_Shape section = AddNamedEdge("Sec", 0, 0, 0, 1, 0, 0);
    const TopoDS_Shape path = AddNamedEdge("Path", 0, 0, 0, 0, 0, 10);
    const TopoDS_Shape other = AddNamedEdge("Other", 5, 0, 0, 6, 0, 0);
    SweepCommand sweep;
    // Of the three shapes, the first is the section and the second the path; the third is ignored.
    ASSERT_TRUE(runOn("Sweep",
                      {{"shapes", QStringList{"Sec", "Path", "Other"}},
                       {"twistAngle", 45.0},
                       {"scaleLaw", QVariantMap{{"endScale", 0.5}}}},
                      sweep)
                    .result);
    EXPECT_TRUE(sweep.GetSectionShape().IsSame(section));
    EXPECT_TRUE(sweep.GetPathShape().IsSame(path));
    EXPECT_DOUBLE_EQ(sweep.GetTwistAngleDeg(), 45.0);
    EXPECT_TRUE(sweep.IsScaleLawEnabled());
    EXPECT_DOUBLE_EQ(sweep.GetScaleStart(), 1.0);
    EXPECT_DOUBLE_EQ(sweep.GetScaleEnd(), 0.5);

    // A named section with a path that names nothing: both from a selection of two.
    Select({other, path});
    SweepCommand fromSelection;
    // The section name resolves, yet both shapes come from the two selected ones in order, and the
    // law stays off without scaleLaw.
    ASSERT_TRUE(runOn("Sweep", {{"section", "Sec"}, {"path", "Missing"}}, fromSelection).result);
    EXPECT_TRUE(fromSelection.GetSectionShape().IsSame(other));
    EXPECT_TRUE(fromSelection.GetPathShape().IsSame(path));
    EXPECT_FALSE(fromSelection.IsScaleLawEnabled());
    Select({other});
    SweepCommand missing;
    // One selected shape cannot supply both section and path, so the run is refused.
    const BlockRun refused = runOn("Sweep", {{"section", "Sec"}}, missing);
    EXPECT_FALSE(refused.result);
    EXPECT_TRUE(hasLine(refused, "Sweep: need section and path shapes"));
}

TEST_F(FeatureBlocksTest, Sweep2RailsSectionsAndClamps)
{
    const TopoDS_Shape r1 = AddNamedEdge("R1", 0, 0, 0, 0, 0, 10);
    const TopoDS_Shape r2 = AddNamedEdge("R2", 5, 0, 0, 5, 0, 10);
    const TopoDS_Shape s1 = AddNamedEdge("S1", 0, 0, 0, 5, 0, 0);
    const TopoDS_Shape s2 = AddNamedEdge("S2", 0, 0, 10, 5, 0, 10);

    struct Case
    {
        QVariantMap args;
        int continuity;
    };
    // Continuity 5 becomes 2, -1 becomes 0, and the default is 1. R1 and R2 are the rails, and the
    // rest are sections, with Missing skipped, so S2 is the second profile.
    for (const Case& c : {Case{{{"continuity", 5}}, 2}, Case{{{"continuity", -1}}, 0}, Case{{}, 1}}) {
        Sweep2Command command;
        QVariantMap args = c.args;
        args.insert("shapes", QStringList{"R1", "R2", "S1", "Missing", "S2"});
        ASSERT_TRUE(runOn("Sweep2", args, command).result);
        EXPECT_EQ(command.GetContinuity(), c.continuity);
        ASSERT_EQ(command.GetProfiles().size(), 2u);
        EXPECT_TRUE(command.GetProfiles()[1].IsSame(s2));
    }
    Sweep2Command named;
    // The named keys rail1, rail2 and sections fill the same fields as the shapes list.
    ASSERT_TRUE(runOn("Sweep2", {{"rail1", "R1"}, {"rail2", "R2"}, {"sections", QStringList{"S2"}}}, named).result);
    EXPECT_TRUE(named.GetRail2().IsSame(r2));
    EXPECT_TRUE(named.GetProfiles()[0].IsSame(s2));

    // Rails resolved but the only section names nothing: the selection of three is taken.
    Select({r2, r1, s1});
    Sweep2Command fromSelection;
    // The only section matches nothing, so all three come from the selection in order: r2 and r1
    // as rails and s1 as the profile, even though the names resolved the rails the other way
    // round.
    ASSERT_TRUE(runOn("Sweep2", {{"shapes", QStringList{"R1", "R2", "Missing"}}}, fromSelection).result);
    EXPECT_TRUE(fromSelection.GetRail1().IsSame(r2));
    EXPECT_TRUE(fromSelection.GetRail2().IsSame(r1));
    ASSERT_EQ(fromSelection.GetProfiles().size(), 1u);
    EXPECT_TRUE(fromSelection.GetProfiles()[0].IsSame(s1));
    Select({r1, r2});
    Sweep2Command refused;
    // Two selected shapes cannot supply three roles, so the run is refused.
    const BlockRun run = runOn("Sweep2", {{"shapes", QStringList{"R1", "R2", "Missing"}}}, refused);
    EXPECT_FALSE(run.result);
    EXPECT_TRUE(hasLine(run, "Sweep2: need rail1, rail2, and at least one section"));
}

TEST_F(FeatureBlocksTest, SewAndLoftSelectionFallbacks)
{
    const TopoDS_Shape a = AddNamedEdge("A", 0, 0, 0, 1, 0, 0);
    const TopoDS_Shape b = AddNamedEdge("B", 0, 0, 1, 1, 0, 1);
    const TopoDS_Shape c = AddNamedEdge("C", 0, 0, 2, 1, 0, 2);
    const TopoDS_Shape d = AddNamedEdge("D", 0, 0, 3, 1, 0, 3);

    LoftCommand lonely;
    // Nothing is selected, so one found section is not enough. Both the missing name and the count
    // are logged.
    const BlockRun refused = runOn("Loft", {{"sections", QStringList{"A", "Missing"}}}, lonely);
    EXPECT_FALSE(refused.result);
    EXPECT_TRUE(hasLine(refused, "Loft: section not found: \"Missing\""));
    EXPECT_TRUE(hasLine(refused, "Loft: need at least two sections"));

    Select({b, c, d});
    LoftCommand selected;
    // The selection replaces the listed sections entirely, A included, in selection order. Solid
    // and compatibility checking are on by default, and ruled comes from the arguments.
    ASSERT_TRUE(runOn("Loft", {{"sections", QStringList{"A", "Missing"}}, {"ruled", true}}, selected).result);
    ASSERT_EQ(selected.GetSections().size(), 3u);
    EXPECT_TRUE(selected.GetSections()[0].IsSame(b));
    EXPECT_TRUE(selected.IsSolid());
    EXPECT_TRUE(selected.IsRuled());
    EXPECT_TRUE(selected.IsCompatibilityChecked());
    LoftCommand named;
    // With both names found, the selection is not used.
    ASSERT_TRUE(runOn("Loft", {{"sections", QStringList{"A", "D"}}, {"solid", false}}, named).result);
    EXPECT_TRUE(named.GetSections()[1].IsSame(d));
    EXPECT_FALSE(named.IsSolid());

    Select({});
    SewCommand sew;
    // Sew logs the missing name and then refuses for the count, since only A is left.
    const BlockRun sewRefused = runOn("Sew", {{"shapes", QStringList{"A", "Nope"}}}, sew);
    EXPECT_FALSE(sewRefused.result);
    EXPECT_TRUE(hasLine(sewRefused, "Sew: shape not found \"Nope\""));
    EXPECT_TRUE(hasLine(sewRefused, "Sew: need at least two shapes"));
    SewCommand sewTwo;
    // A tolerance of 0.0 is handed over unchanged, unlike AdvancedLoft below.
    ASSERT_TRUE(runOn("Sew", {{"shapes", QStringList{"A", "B"}}, {"tolerance", 0.0}, {"strictValidation", true}}, sewTwo)
                    .result);
    EXPECT_EQ(sewTwo.GetShapes().size(), 2u);
    EXPECT_DOUBLE_EQ(sewTwo.GetTolerance(), 0.0);
    EXPECT_TRUE(sewTwo.IsStrictValidation());
    SewCommand sewDefaults;
    ASSERT_TRUE(runOn("Sew", {{"shapes", QStringList{"A", "B"}}}, sewDefaults).result);
    EXPECT_DOUBLE_EQ(sewDefaults.GetTolerance(), 1e-6);
    EXPECT_FALSE(sewDefaults.IsStrictValidation());
}

TEST_F(FeatureBlocksTest, AdvancedLoftOptionsAreCorrected)
{
    // Two circles of radius 5, 10 apart along Z, serve as profiles, and G spans the same height as
    // a guide.
    ASSERT_EQ(cad.createCircleAt("P1", 0, 0, 0, 5), "P1");
    ASSERT_EQ(cad.createCircleAt("P2", 0, 0, 10, 5), "P2");
    AddNamedEdge("G", 5, 0, 0, 5, 0, 10);

    struct Case
    {
        QVariantMap args;
        double tolerance;
        int maxDegree;
        int continuity;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A tolerance of zero, below zero or NaN falls back to 1e-6, while 1e-4 is kept. maxDegree is
    // held in 2..14 with a default of 8. Continuity is held in 0..2 with a default of 1.
    const std::vector<Case> cases = {
        {{}, 1e-6, 8, 1},
        {{{"tolerance", 0.0}}, 1e-6, 8, 1},
        {{{"tolerance", -3.0}}, 1e-6, 8, 1},
        {{{"tolerance", nan}}, 1e-6, 8, 1},
        {{{"maxDegree", 30}}, 1e-6, 14, 1},
        {{{"maxDegree", 1}, {"continuity", 9}}, 1e-6, 2, 2},
        {{{"continuity", -4}, {"tolerance", 1e-4}}, 1e-4, 8, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        AdvancedLoftCommand command;
        QVariantMap args = cases[i].args;
        // "  L  " trims to L in every row, and makeSolid stays false throughout.
        args.insert("name", "  L  ");
        args.insert("profiles", QStringList{"P1", "P2"});
        ASSERT_TRUE(runOn("AdvancedLoft", args, command).result) << i;
        const AdvancedLoftOptions& options = command.GetOptions();
        EXPECT_DOUBLE_EQ(options.tolerance, cases[i].tolerance) << i;
        EXPECT_EQ(options.maxDegree, cases[i].maxDegree) << i;
        EXPECT_EQ(options.continuity, cases[i].continuity) << i;
        EXPECT_FALSE(options.makeSolid) << i;
        EXPECT_EQ(command.GetRequestedName(), "L");
        EXPECT_EQ(command.GetProfiles().size(), 2u);
    }

    // Sections stand in for absent profiles; a missing guide is skipped with its line.
    AdvancedLoftCommand sections;
    // With no profiles key, sections supply the profiles. A missing guide is logged and skipped
    // rather than refusing, and no name gives an empty requested name.
    const BlockRun run =
        runOn("AdvancedLoft", {{"sections", QStringList{"P1", "P2"}}, {"guides", QStringList{"G", "NoGuide"}}}, sections);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(sections.GetProfiles().size(), 2u);
    EXPECT_EQ(sections.GetGuideCurves().size(), 1u);
    EXPECT_TRUE(hasLine(run, "AdvancedLoft: guide not found: \"NoGuide\""));
    EXPECT_EQ(sections.GetRequestedName(), "");

    Select({});
    AdvancedLoftCommand refused;
    // With nothing selected, one found profile is refused, with both the missing-name line and the
    // count line.
    const BlockRun none = runOn("AdvancedLoft", {{"profiles", QStringList{"P1", "Nope"}}, {"name", "Z"}}, refused);
    EXPECT_FALSE(none.result);
    EXPECT_TRUE(hasLine(none, "AdvancedLoft: profile not found: \"Nope\""));
    EXPECT_TRUE(hasLine(none, "AdvancedLoft: need at least two profiles"));
    // The requested name is handed over before anything is checked.
    EXPECT_EQ(refused.GetRequestedName(), "Z");
}

TEST_F(FeatureBlocksTest, SurfaceConstructionPairsAndDirections)
{
    const TopoDS_Shape curve = AddNamedEdge("C", 0, 0, 5, 10, 0, 5);
    const TopoDS_Shape face = AddNamedBox("S");

    struct Direction
    {
        QVariantMap args;
        bool has;
        gp_Dir dir;
    };
    // A three-element list sets the direction. A two-element list is ignored. A dirZ of 1e-13 is
    // too small to count as a direction. dirY -4 is normalized to (0, -1, 0). A direction list
    // wins over dirX.
    const std::vector<Direction> directions = {
        {{}, false, gp_Dir(1, 0, 0)},
        {{{"direction", QVariantList{0, 0, 1}}}, true, gp_Dir(0, 0, 1)},
        {{{"direction", QVariantList{0, 0}}}, false, gp_Dir(1, 0, 0)},
        {{{"dirZ", 1e-13}}, false, gp_Dir(1, 0, 0)},
        {{{"dirY", -4.0}}, true, gp_Dir(0, -1, 0)},
        {{{"dirX", 1.0}, {"direction", QVariantList{0, 2, 0}}}, true, gp_Dir(0, 1, 0)},
    };
    for (size_t i = 0; i < directions.size(); ++i) {
        ProjectCurveToSurfaceCommand command;
        QVariantMap args = directions[i].args;
        // The empty curve key gives way to curveName, which is trimmed.
        args.insert("curve", "");
        args.insert("curveName", " C ");
        args.insert("surface", "S");
        ASSERT_TRUE(runOn("ProjectCurveToSurface", args, command).result) << i;
        EXPECT_TRUE(command.GetCurve().IsSame(curve)) << i;
        EXPECT_EQ(command.HasDirection(), directions[i].has) << i;
        if (directions[i].has)
            EXPECT_TRUE(command.GetDirection().IsEqual(directions[i].dir, 1e-12)) << i;
    }

    // One name that matches nothing: both from a selection of two, in selection order.
    Select({face, curve});
    ProjectCurveToSurfaceCommand swapped;
    // C resolves, yet once surface fails both shapes come from the selection: the box as curve and
    // the edge as surface.
    ASSERT_TRUE(runOn("ProjectCurveToSurface", {{"curve", "C"}, {"surface", "Nope"}}, swapped).result);
    EXPECT_TRUE(swapped.GetCurve().IsSame(face));
    EXPECT_TRUE(swapped.GetSurface().IsSame(curve));
    TrimSurfaceCommand trim;
    // The shape key supplies the face, the curve name is trimmed, and curve projection is off by
    // default.
    ASSERT_TRUE(runOn("TrimSurface", {{"shape", "S"}, {"curve", "  C  "}}, trim).result);
    EXPECT_TRUE(trim.GetFace().IsSame(face));
    EXPECT_TRUE(trim.GetTrimmingCurve().IsSame(curve));
    EXPECT_FALSE(trim.GetProjectCurve());

    struct Extend
    {
        QVariantMap args;
        int edge;
        int continuity;
    };
    // The edge index defaults to 2. Index 7 also gives 2, so an out-of-range index falls back to
    // the default rather than being clamped to 3; 3 and 1 are kept. Continuity -3 becomes 0 and 4
    // becomes 2, with a default of 1. The distance stays 1.0.
    for (const Extend& e : {Extend{{}, 2, 1}, Extend{{{"edgeIndex", 7}}, 2, 1}, Extend{{{"edgeIndex", 3}}, 3, 1},
                            Extend{{{"continuity", -3}}, 2, 0}, Extend{{{"continuity", 4}, {"edgeIndex", 1}}, 1, 2}}) {
        ExtendSurfaceCommand command;
        QVariantMap args = e.args;
        args.insert("face", " S ");
        ASSERT_TRUE(runOn("ExtendSurface", args, command).result);
        EXPECT_EQ(command.GetEdgeIndex(), e.edge);
        EXPECT_EQ(command.GetContinuity(), e.continuity);
        EXPECT_DOUBLE_EQ(command.GetDistance(), 1.0);
    }
    Select({curve, face, curve});
    ExtendSurfaceCommand firstSelected;
    // An unmatched face takes the first selected shape, here the edge.
    ASSERT_TRUE(runOn("ExtendSurface", {{"face", "Nope"}}, firstSelected).result);
    EXPECT_TRUE(firstSelected.GetFace().IsSame(curve));

    Select({face});
    struct Refusal
    {
        const char* name;
        QVariantMap args;
        const char* line;
    };
    // With only the face selected, each family lacks its second shape and is refused through
    // executeCommand.
    for (const Refusal& r : {Refusal{"ProjectCurveToSurface", {{"curve", "C"}}, "ProjectCurveToSurface: need curve and surface shapes"},
                             Refusal{"TrimSurface", {{"face", "S"}}, "TrimSurface: need face and trimming curve"}}) {
        DebugCapture capture;
        EXPECT_FALSE(cad.executeCommand(r.name, r.args)) << r.name;
        EXPECT_TRUE(capture.Lines().contains(r.line)) << r.name;
    }
    Select({});
    DebugCapture capture;
    // Nothing is selected and the name matches nothing, so the block refuses.
    EXPECT_FALSE(cad.executeCommand("ExtendSurface", {{"face", "Nope"}}));
    EXPECT_TRUE(capture.Lines().contains("ExtendSurface: need face shape"));
}

TEST_F(FeatureBlocksTest, SurfaceNetworkBoundariesAndConstraints)
{
    const TopoDS_Shape a = AddNamedEdge("N1", 0, 0, 0, 10, 0, 0);
    AddNamedEdge("N2", 10, 0, 0, 10, 10, 0);
    AddNamedEdge("N3", 10, 10, 0, 0, 10, 0);
    AddNamedEdge("N4", 0, 10, 0, 0, 0, 0);
    const QStringList square{"N1", "N2", "N3", "N4"};

    // The selection never stands in for the boundaries.
    Select({a, a});
    struct Refusal
    {
        QVariantMap args;
        QString line;
    };
    // One or no boundary is refused even with two shapes selected. A missing boundary is reported
    // with its quoted name. A map holding only boundary 0, or a bare number, fails constraint
    // parsing.
    const std::vector<Refusal> refusals = {
        {{{"boundaries", QStringList{"N1"}}}, "SurfaceNetwork: need at least two boundaries"},
        {{}, "SurfaceNetwork: need at least two boundaries"},
        {{{"boundaries", QStringList{"N1", "Gone", "N3"}}}, "SurfaceNetwork: boundary shape is null for \"Gone\""},
        {{{"boundaries", square}, {"constraints", QVariantList{QVariantMap{{"boundary", 0}}}}},
         "SurfaceNetwork: failed to parse constraints"},
        {{{"boundaries", square}, {"constraints", QVariantList{3}}}, "SurfaceNetwork: failed to parse constraints"},
    };
    for (const Refusal& r : refusals) {
        SurfaceNetworkCommand command;
        const BlockRun run = runOn("SurfaceNetwork", r.args, command);
        EXPECT_FALSE(run.result) << r.line.toStdString();
        bool found = false;
        // Prefix match, as a refusal line may carry more text after the quoted part.
        for (const QString& line : run.lines)
            found = found || line.startsWith(r.line);
        EXPECT_TRUE(found) << r.line.toStdString();
    }

    SurfaceNetworkCommand command;
    // The first constraint has no continuity, giving 1, and its weight of -1 becomes 0.0. The
    // second uses the boundary key and reads "g2" as continuity 2.
    const QVariantList constraints{QVariantMap{{"boundaryIndex", 2}, {"weight", -1}},
                                   QVariantMap{{"boundary", 3}, {"continuity", "g2"}, {"weight", 0.5}}};
    ASSERT_TRUE(runOn("SurfaceNetwork",
                      {{"boundaries", square}, {"constraints", constraints}, {"name", "  Net  "}, {"continuityHint", 5}},
                      command)
                    .result);
    // The name is trimmed, and continuityHint 5 becomes 2. Without a hint, below, the default is
    // 1.
    EXPECT_EQ(command.GetResultName(), "Net");
    EXPECT_EQ(command.GetContinuityHint(), 2);
    EXPECT_EQ(command.GetBoundaries().size(), 4u);
    ASSERT_EQ(command.GetConstraints().size(), 2u);
    EXPECT_EQ(command.GetConstraints()[0].boundaryIndex, 2);
    EXPECT_EQ(command.GetConstraints()[0].continuity, 1);
    EXPECT_DOUBLE_EQ(command.GetConstraints()[0].weight, 0.0);
    EXPECT_EQ(command.GetConstraints()[1].continuity, 2);
    SurfaceNetworkCommand plain;
    ASSERT_TRUE(runOn("SurfaceNetwork", {{"boundaries", square}}, plain).result);
    EXPECT_EQ(plain.GetContinuityHint(), 1);
    EXPECT_TRUE(plain.GetConstraints().empty());
}

} // namespace test_feature_blocks_cpp
