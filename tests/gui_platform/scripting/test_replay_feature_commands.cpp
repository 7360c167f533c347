// The replay commands that rebuild a feature from its faces (loft, cut, prism, revolution,
// free-form patch) and the ten that pull one group of faces out of a payload: what each
// rebuilds, the lists it reads in which order, and the lines it leaves when it cannot.

#include "ReplayCommandTestSupport.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Iterator.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace test_replay_feature_commands_cpp {

using namespace scripting_test;
using namespace replay_command_test;

namespace {

// The constant is used for the cylinder hole's volume and for the areas of the quarter revolution.
constexpr double kPi = 3.141592653589793;

// The fixture adds nothing of its own; each test relies on the run helper and shape lookups
// inherited from ReplayCommandTest.
class ReplayFeatureCommandsTest : public ReplayCommandTest
{
};

// With the default density, the mass from VolumeProperties is the enclosed volume; the tests use
// it on results expected to be solids.
double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// The mass from SurfaceProperties is the summed face area, which also measures open results such
// as the uncapped sweeps and revolutions.
double Area(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

// The payload whose rebuilt face's centroid is extreme along an axis (0 x, 1 y, 2 z).
QVariantMap ExtremeFace(const QVariantList& faces, int axis, bool highest)
{
    // best stays empty until the first face that rebuilds and has a centroid, so that face is
    // taken whatever its value; faces that fail either step are skipped, and if none pass, an
    // empty map is returned.
    QVariantMap best;
    double bestValue = 0.0;
    for (const QVariant& entry : faces) {
        TopoDS_Face face;
        gp_Pnt centre;
        if (!Ovra::ReplayCodec::_buildTrimmedFaceFromPayload(entry.toMap(), face) ||
            !Ovra::ReplayCodec::shapeSurfaceCentroid(face, centre))
            continue;
        // gp_Pnt::Coord counts from 1, hence axis + 1; negating for the lowest face lets one
        // "greater than" search serve both ends, e.g. box centroids z = 0 and 30 give values -0
        // and -30, so the z = 0 face wins.
        const double value = centre.Coord(axis + 1) * (highest ? 1.0 : -1.0);
        // The comparison is strict, so on a tie the earlier entry in the list is kept.
        if (best.isEmpty() || value > bestValue) {
            bestValue = value;
            best = entry.toMap();
        }
    }
    return best;
}

// A payload whose surface kind no rebuild accepts; the tests mix it into valid lists to see
// whether a command skips a bad face or reports it.
const QVariantMap kBroken{{"faceId", 99}, {"surface", QVariantMap{{"kind", "no_such_kind"}}}};

// TopoDS_Iterator walks only the direct children, so a wire inside a face is not counted; this
// checks what an extraction compound holds at its top level.
int CountChildren(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    int count = 0;
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        count += it.Value().ShapeType() == type ? 1 : 0;
    return count;
}

} // namespace

TEST_F(ReplayFeatureCommandsTest, LoftSkipsABrokenSectionAndMakesASolidByDefault)
{
    const QVariantList faces = BoxFaces();
    // The box from BoxFaces measures 10 along X, 20 along Y and 30 along Z, so the bottom and top
    // faces lie 30 apart and a loft between them fills the box: 10 * 20 * 30 = 6000.
    const QVariantMap bottom = ExtremeFace(faces, 2, false);
    const QVariantMap top = ExtremeFace(faces, 2, true);
    // The broken middle section is dropped rather than failing the command, leaving the two valid
    // sections.
    const CommandRun loft = run("rebuildLoftFromFaces", {{"sections", QVariantList{bottom, kBroken, top}}});
    ASSERT_TRUE(loft.result) << Joined(loft.lines);
    EXPECT_EQ(loft.created, "ReplayLoft");
    EXPECT_EQ(DisplayMode("ReplayLoft"), "surface");
    EXPECT_TRUE(Ovra::ReplayCodec::hasSolid(Named("ReplayLoft")));
    EXPECT_NEAR(Volume(Named("ReplayLoft")), 6000.0, 1e-3);

    struct Case
    {
        QVariantMap args;
        QString line;
    };
    // A single section is refused by a count check before any wire is built; two sections of which
    // one is broken pass that check but leave only one valid wire, so they are refused later with
    // a different line.
    for (const Case& c : {Case{{{"sections", QVariantList{bottom}}}, "rebuildLoftFromFaces: need at least two section faces"},
                          Case{{{"sections", QVariantList{bottom, kBroken}}},
                               "rebuildLoftFromFaces: insufficient valid section wires"}}) {
        // The upper-case name reaches the same command, and its lines still use the camel-case
        // name.
        const CommandRun r = run("REBUILDLOFTFROMFACES", c.args);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(LinesWith(r.lines, c.line), 1) << Joined(r.lines);
        EXPECT_TRUE(r.created.isEmpty());
    }
}

TEST_F(ReplayFeatureCommandsTest, BooleanCutsThePlateByTheCylinder)
{
    const QVariantList plate = FacesOfShape(BRepPrimAPI_MakeBox(40.0, 30.0, 10.0).Shape());
    const QVariantList cylinder =
        FacesOfShape(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20.0, 15.0, -5.0), gp_Dir(0, 0, 1)), 5.0, 20.0).Shape());
    // Operands and cuts are each rebuilt into a solid; entityId 5 becomes the suffix of the
    // created name.
    const CommandRun cut = run("rebuildBooleanFromFaces", {{"operands", plate}, {"cuts", cylinder}, {"entityId", 5}});
    ASSERT_TRUE(cut.result) << Joined(cut.lines);
    EXPECT_EQ(cut.created, "ReplayBoolean_5");
    // The cylinder (radius 5, centred at (20, 15), running from z = -5 to 15) passes right through
    // the plate's 10 of thickness, so it removes pi * 25 * 10 ≈ 785.4 from 12000, leaving ≈
    // 11214.6.
    EXPECT_NEAR(Volume(Named("ReplayBoolean_5")), 40.0 * 30.0 * 10.0 - kPi * 25.0 * 10.0, 1e-3);

    struct Case
    {
        QVariantMap args;
        QString line;
    };
    // One face of the plate is not closed and cannot bound a solid, so it serves as the bad
    // operand and also as the bad cut tool.
    const QVariantList lone{plate.front()};
    // Each case trips a different check: no cuts at all, an operand that fails to rebuild,
    // operands that rebuild but are not a solid, and a cut tool that is not a solid.
    for (const Case& c : {Case{{{"operands", plate}}, "rebuildBooleanFromFaces: missing operand or cut faces"},
                          Case{{{"operands", QVariantList{kBroken}}, {"cuts", cylinder}},
                               "rebuildBooleanFromFaces: failed operand reconstruction"},
                          Case{{{"operands", lone}, {"cuts", cylinder}},
                               "rebuildBooleanFromFaces: operand did not reconstruct to a valid solid"},
                          Case{{{"operands", plate}, {"cuts", lone}},
                               "rebuildBooleanFromFaces: cut tool did not reconstruct to a valid solid"}}) {
        const CommandRun r = run("RebuildBooleanFromFaces", c.args);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(LinesWith(r.lines, c.line), 1) << Joined(r.lines);
        // These failures are reported through lines only and leave no error detail.
        EXPECT_TRUE(r.detail.isEmpty());
    }
}

TEST_F(ReplayFeatureCommandsTest, SweepFollowsTheCentroids)
{
    const QVariantList faces = BoxFaces();
    // One section, no guide: its outer wire one unit along +Z, without caps.
    const CommandRun unit = run("rebuildSweepFromFaces", {{"sections", QVariantList{ExtremeFace(faces, 2, false)}}});
    ASSERT_TRUE(unit.result) << Joined(unit.lines);
    Bnd_Box box;
    BRepBndLib::Add(Named("ReplaySweep"), box);
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    // A bounding-box height of 1 shows the default extrusion length when there is neither a second
    // section nor a guide.
    EXPECT_NEAR(zmax - zmin, 1.0, 1e-6);
    // The bottom face's perimeter 2 * (10 + 20) = 60 times the height 1 gives 60, so the result is
    // only side walls, with no caps; that is also why it is not a solid.
    EXPECT_NEAR(Area(Named("ReplaySweep")), 60.0, 1e-6);
    EXPECT_FALSE(Ovra::ReplayCodec::hasSolid(Named("ReplaySweep")));

    // Two sections 10 apart along X: the prism reaches from the first to the last.
    const QVariantMap left = ExtremeFace(faces, 0, false);
    // The left and right faces lie at x = 0 and x = 10, each 20 by 30.
    const QVariantMap right = ExtremeFace(faces, 0, true);
    // The broken middle section is dropped, and the name argument replaces the default name
    // ReplaySweep.
    const CommandRun across = run("rebuildSweepFromFaces", {{"sections", QVariantList{left, kBroken, right}}, {"name", "Across"}});
    ASSERT_TRUE(across.result) << Joined(across.lines);
    // A 20 by 30 outline swept 10 gives walls 2 * (20 + 30) * 10 = 1000, with no caps.
    EXPECT_NEAR(Area(Named("Across")), 2.0 * (20.0 + 30.0) * 10.0, 1e-6);
    // A guide's centroid wins over the sections: from the left face's centre (0, 10, 15) to the
    // top face's (5, 10, 30).
    const CommandRun guided = run("rebuildSweepFromFaces", {{"sections", QVariantList{left, right}},
                                                     {"guides", QVariantList{ExtremeFace(faces, 2, true)}},
                                                     {"name", "Guided"}});
    // Worked out: hypot(5, 15) ≈ 15.81, so 20 * 15.81 + 30 * 5 ≈ 466.2, doubled ≈ 932.5.
    ASSERT_TRUE(guided.result) << Joined(guided.lines);
    // Each side is a parallelogram: its edge crossed with the vector (5, 0, 15).
    EXPECT_NEAR(Area(Named("Guided")), 2.0 * (20.0 * std::hypot(5.0, 15.0) + 30.0 * 5.0), 1e-6);

    // No sections at all and only broken sections are refused with different lines.
    for (const auto& [args, line] : std::vector<std::pair<QVariantMap, QString>>{
             {{}, "rebuildSweepFromFaces: missing section faces"},
             {{{"sections", QVariantList{kBroken}}}, "rebuildSweepFromFaces: no valid section faces"}}) {
        const CommandRun r = run("rebuildSweepFromFaces", args);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(LinesWith(r.lines, line), 1) << Joined(r.lines);
    }
}

TEST_F(ReplayFeatureCommandsTest, RevolveTurnsTheOuterWireAboutTheAxis)
{
    // The y = 0 side of a block 5..15 along X and 0..10 along Z.
    const QVariantList faces = FacesOfShape(BRepPrimAPI_MakeBox(gp_Pnt(5.0, 0.0, 0.0), 10.0, 1.0, 10.0).Shape());
    // The face with the lowest centroid y is the y = 0 side: x from 5 to 15, z from 0 to 10.
    const QVariantMap side = ExtremeFace(faces, 1, false);
    // Six numbers give a point and a direction: here the Z axis through the origin, which lies
    // outside the profile.
    const QVariantMap zAxis{{"surface", QVariantMap{{"analyticParameters", QVariantList{0, 0, 0, 0, 0, 1}}}}};
    const CommandRun quarter =
        run("rebuildRevolveFromFaces", {{"profileFaces", QVariantList{side}}, {"axisFaces", QVariantList{zAxis}}, {"angleDeg", 90.0}});
    ASSERT_TRUE(quarter.result) << Joined(quarter.lines);
    // Two quarter cylinder walls (r 5 and 15, height 10) and two quarter annuli.
    EXPECT_NEAR(Area(Named("ReplayRevolve")), kPi / 2.0 * (5.0 + 15.0) * 10.0 + 2.0 * kPi / 4.0 * (225.0 - 25.0), 1e-6);

    // "faces" and "guides" stand in for the profiles and the axis faces.
    const CommandRun fallback = run("rebuildRevolveFromFaces",
                             {{"faces", QVariantList{side}}, {"guides", QVariantList{zAxis}}, {"angleDeg", 90.0}, {"name", "Fallback"}});
    ASSERT_TRUE(fallback.result) << Joined(fallback.lines);
    // An equal area shows that the fallback keys are read exactly as the primary ones.
    EXPECT_NEAR(Area(Named("Fallback")), Area(Named("ReplayRevolve")), 1e-6);

    // Fewer than six axis numbers keep the +Z axis through the profile's own centroid (10, 0, 5),
    // which runs across the profile: the kernel refuses the revolution, and the command keeps
    // that to itself (no line, no error detail).
    const QVariantMap shortAxis{{"surface", QVariantMap{{"analyticParameters", QVariantList{1, 2, 3}}}}};
    const CommandRun own = run("rebuildRevolveFromFaces",
                        {{"profileFaces", QVariantList{side}}, {"axisFaces", QVariantList{shortAxis}}, {"name", "Own"}});
    // The refusal surfaces only as a false result: no line carrying the command prefix, no detail
    // and no named shape.
    EXPECT_FALSE(own.result);
    EXPECT_EQ(LinesWith(own.lines, "rebuildRevolveFromFaces:"), 0) << Joined(own.lines);
    EXPECT_TRUE(own.detail.isEmpty());
    EXPECT_TRUE(Named("Own").IsNull());

    // No profile list and only broken profiles are refused with different lines.
    for (const auto& [args, line] : std::vector<std::pair<QVariantMap, QString>>{
             {{}, "rebuildRevolveFromFaces: missing profile faces"},
             {{{"profileFaces", QVariantList{kBroken}}}, "rebuildRevolveFromFaces: no valid profiles"}}) {
        const CommandRun r = run("rebuildRevolveFromFaces", args);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(LinesWith(r.lines, line), 1) << Joined(r.lines);
    }
}

TEST_F(ReplayFeatureCommandsTest, TrimmedFreeformReadsOnlyThePrimaryList)
{
    const QVariantList faces = BoxFaces();
    // The broken payload under surfaceSets is never read: success depends only on the primary
    // list.
    const CommandRun trimmed = run("rebuildTrimmedFreeformFromFaces",
                            {{"trimmedFaces", faces}, {"surfaceSets", QVariantList{kBroken}}});
    ASSERT_TRUE(trimmed.result) << Joined(trimmed.lines);
    EXPECT_EQ(trimmed.created, "ReplayTrimmedFreeform");
    // The six box faces sew closed, so the rebuilt freeform contains a solid.
    EXPECT_TRUE(Ovra::ReplayCodec::hasSolid(Named("ReplayTrimmedFreeform")));

    // Under the alias, trimBoundaries is preferred over faces, since the broken face under faces
    // does not make the command fail.
    const CommandRun boundaries = run("ReplayTrimmedFreeform", {{"trimBoundaries", faces}, {"faces", QVariantList{kBroken}}, {"name", "B"}});
    EXPECT_TRUE(boundaries.result) << Joined(boundaries.lines);

    // With faces as the only list present it becomes the primary list, and its one broken face
    // fails the rebuild.
    const CommandRun sets = run("replaytrimmedfreeform", {{"faces", QVariantList{kBroken}}});
    EXPECT_FALSE(sets.result);
    EXPECT_EQ(LinesWith(sets.lines, "rebuildTrimmedFreeformFromFaces: failed primary reconstruction"), 1);
    const CommandRun none = run("rebuildTrimmedFreeformFromFaces", {});
    EXPECT_FALSE(none.result);
    EXPECT_EQ(LinesWith(none.lines, "rebuildTrimmedFreeformFromFaces: missing freeform faces"), 1);
}

TEST_F(ReplayFeatureCommandsTest, EveryExtractionAddsItsCompound)
{
    const QVariantList faces = BoxFaces();
    struct Case
    {
        QString command;
        QString key;
        QString prefix;
        QString mode;
    };
    // Each case feeds the faces under a different key to show that each key is accepted; face
    // groups are shown as surfaces and wire groups as wireframe.
    const std::vector<Case> cases = {
        {"extractSweepProfilesFromFaces", "sections", "ReplaySweepProfiles", "surface"},
        {"EXTRACTSWEEPGUIDES", "supportFaces", "ReplaySweepGuides", "wireframe"},
        {"extractLoftSections", "capFaces", "ReplayLoftSections", "surface"},
        {"ExtractLoftRailsFromFaces", "faces", "ReplayLoftRails", "wireframe"},
        {"extractRevolveAxisFromFaces", "axisFaces", "ReplayRevolveAxis", "wireframe"},
        {"extractRevolveProfile", "supportFaces", "ReplayRevolveProfile", "surface"},
        {"partitionBooleanOperandsFromFaces", "operands", "ReplayBooleanOperands", "surface"},
        {"classifyBooleanRoles", "trimmedFaces", "ReplayBooleanCuts", "surface"},
        {"extractFreeformSurfaceSetsFromFaces", "surfaceSets", "ReplayFreeformSurfaceSets", "surface"},
        {"extractTrimmedBoundaries", "faces", "ReplayTrimmedBoundaries", "wireframe"},
    };
    for (const Case& c : cases) {
        const CommandRun r = run(c.command, {{c.key, faces}});
        ASSERT_TRUE(r.result) << c.command.toStdString() << ": " << Joined(r.lines);
        EXPECT_EQ(r.created, c.prefix);
        EXPECT_EQ(Named(c.prefix).ShapeType(), TopAbs_COMPOUND);
        EXPECT_EQ(DisplayMode(c.prefix), c.mode) << c.command.toStdString();
    }
    // The six box faces give six faces for the sweep profiles and one wire per face for the loft
    // rails and the trim boundaries.
    EXPECT_EQ(CountChildren(Named("ReplaySweepProfiles"), TopAbs_FACE), 6);
    EXPECT_EQ(CountChildren(Named("ReplayLoftRails"), TopAbs_WIRE), 6);
    EXPECT_EQ(CountChildren(Named("ReplayTrimmedBoundaries"), TopAbs_WIRE), 6);
    // The axis compound holds no face; what it does hold is not checked here.
    EXPECT_EQ(CountChildren(Named("ReplayRevolveAxis"), TopAbs_FACE), 0);
}

TEST_F(ReplayFeatureCommandsTest, ExtractionNamesKeysAndFailures)
{
    const QVariantList faces = BoxFaces();
    // Lists of different sizes let the wire count reveal which list a command picked.
    const QVariantList two{faces.at(0), faces.at(1)};
    const QVariantList one{faces.at(2)};

    // Every form of the name reaches the one command; the first non-empty list is the group.
    struct Case
    {
        QString command;
        QVariantMap args;
        QString name;
        int wires;
    };
    // An empty guides list is skipped in favour of supportFaces; a one-face guides list wins over
    // faces; a guides value that is not a list is skipped; the name is trimmed and overrides the
    // default; short, padded and lower-case command names all resolve.
    const std::vector<Case> cases = {
        {"extractLoftRailsFromFaces", {{"guides", QVariantList()}, {"supportFaces", two}, {"faces", faces}}, "ReplayLoftRails", 2},
        {"EXTRACTLOFTRAILS", {{"guides", one}, {"faces", faces}}, "ReplayLoftRails_42", 1},
        {"ExtractLoftRailsFromFaces", {{"guides", "not a list"}, {"faces", two}, {"name", "  Rails  "}}, "Rails", 2},
        {"  extractloftrails ", {{"faces", faces}, {"entityId", 0}, {"name", "Short"}}, "Short", 6},
    };
    for (const Case& c : cases) {
        QVariantMap args = c.args;
        // Only the case with no name gets entityId 42, so its created name carries that suffix.
        if (c.name.endsWith("_42"))
            args.insert("entityId", 42);
        const CommandRun r = run(c.command, args);
        ASSERT_TRUE(r.result) << c.command.toStdString() << ": " << Joined(r.lines);
        EXPECT_EQ(r.created, c.name);
        EXPECT_EQ(CountChildren(Named(c.name), TopAbs_WIRE), c.wires) << c.command.toStdString();
    }

    // A snapshot of the names, so the check after the failures can show they added or removed
    // nothing.
    const QStringList before = ShapeNames();
    struct Failure
    {
        QString command;
        QVariantMap args;
        QString line;
    };
    // The revolve axis does not read faces as its list; one broken face fails a whole
    // sweep-profile compound and a whole trim compound, unlike the loft's skipping; lines use the
    // full command name even when a short alias was called.
    const std::vector<Failure> failures = {
        {"extractLoftRailsFromFaces", {}, "extractLoftRailsFromFaces: missing rail faces"},
        {"EXTRACTREVOLVEAXIS", {{"faces", faces}}, "extractRevolveAxisFromFaces: missing axis faces"},
        {"extractSweepProfiles", {{"sections", QVariantList{faces.at(0), kBroken}}},
         "extractSweepProfilesFromFaces: failed to build profile compound"},
        {"classifyBooleanRolesFromFaces", {}, "classifyBooleanRolesFromFaces: missing cut faces"},
        {"extractTrimmedBoundariesFromFaces", {{"trimBoundaries", QVariantList{kBroken}}},
         "extractTrimmedBoundariesFromFaces: failed to build trim compound"},
    };
    for (const Failure& f : failures) {
        const CommandRun r = run(f.command, f.args);
        EXPECT_FALSE(r.result) << f.command.toStdString();
        EXPECT_EQ(LinesWith(r.lines, f.line), 1) << Joined(r.lines);
        EXPECT_TRUE(r.created.isEmpty());
        EXPECT_TRUE(r.detail.isEmpty());
    }
    EXPECT_EQ(ShapeNames(), before);
}

} // namespace test_replay_feature_commands_cpp
