// The replay build commands of the dispatcher that rebuild faces, shells and solids from the
// payloads the STEP replay pipeline writes: their names, the arguments they fall back to, the
// names their results get, the sewing ladder and the lines each failure leaves.

#include "ReplayCommandTestSupport.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <gtest/gtest.h>

#include <sstream>

namespace test_replay_build_commands_cpp {

using namespace scripting_test;
using namespace replay_command_test;

namespace {

// The tests rely on ReplayCommandTest for run, cad and the shape lookups; this fixture adds
// nothing of its own.
class ReplayBuildCommandsTest : public ReplayCommandTest
{
};

// The face is taken by value, so the caller's map is left as it was; only "loops" is replaced, and
// the trim's other keys stay.
QVariantMap WithLoops(QVariantMap face, const QVariantList& loops)
{
    QVariantMap trim = face.value("trim").toMap();
    trim.insert("loops", loops);
    face.insert("trim", trim);
    return face;
}

// A missing "trim" or "loops" key converts to an empty list, so the caller gets no loops rather
// than an error.
QVariantList LoopsOf(const QVariantMap& face) { return face.value("trim").toMap().value("loops").toList(); }

// A loop without coedges: no wire can come of it.
QVariantMap BrokenLoop(const QVariantMap& loop)
{
    // The loop keeps its other keys, such as "isOuter", and loses only its coedges.
    QVariantMap broken = loop;
    broken.insert("coedges", QVariantList());
    return broken;
}

// Every coedge of the face loses its edge id, so that no other face shares its edges.
QVariantMap WithoutEdgeIds(QVariantMap face)
{
    // The loops are rebuilt one by one because the nested Qt maps are values, so edits must be
    // written back at each level.
    QVariantList loops;
    for (const QVariant& entry : LoopsOf(face)) {
        QVariantMap loop = entry.toMap();
        QVariantList coedges;
        for (const QVariant& coedge : loop.value("coedges").toList()) {
            QVariantMap c = coedge.toMap();
            // An edge id of 0 on every coedge means no other face shares an edge id with this one,
            // so only geometric sewing can join it.
            c.insert("edgeId", 0);
            coedges.append(c);
        }
        loop.insert("coedges", coedges);
        loops.append(loop);
    }
    return WithLoops(face, loops);
}

// The payload whose rebuilt face lies highest.
int TopFaceIndex(const QVariantList& faces)
{
    // The function returns -1 if no payload builds a face with a centroid, and the callers assert
    // against that.
    int best = -1;
    double bestZ = -1e300;
    for (int i = 0; i < faces.size(); ++i) {
        TopoDS_Face face;
        gp_Pnt centre;
        if (Ovra::ReplayCodec::_buildTrimmedFaceFromPayload(faces[i].toMap(), face) &&
            Ovra::ReplayCodec::shapeSurfaceCentroid(face, centre) && centre.Z() > bestZ) {
            bestZ = centre.Z();
            best = i;
        }
    }
    return best;
}

} // namespace

// Command names are matched without regard to case or surrounding blanks, and the results are
// named from "name", then "entityId", then a default.
TEST_F(ReplayBuildCommandsTest, FaceCommandsAcceptEveryNameFormAndNameTheirResults)
{
    const QVariantList faces = BoxFaces();
    const QVariantMap face = faces.front().toMap();
    struct Case
    {
        QString command;
        QVariantMap args;
        QString name;
        QString mode;
    };
    // Name rules traced: entityId 7 gives ReplaySurface_7; " Loops " is trimmed to Loops; a blank
    // name with entityId 42 gives ReplayFace_42; "Mine" wins over entityId 42; with neither you
    // get ReplayFace.
    const std::vector<Case> cases = {
        {"defineSurface", {{"faces", faces}}, "ReplaySurface", "surface"},
        {" DefineSurfaceFromPayload ", {{"surface", face.value("surface")}, {"entityId", 7}}, "ReplaySurface_7", "surface"},
        {"DEFINETRIMLOOPS", {{"trim", face.value("trim")}, {"name", " Loops "}}, "Loops", "wireframe"},
        {"defineTrimLoopsFromPayload", {{"faces", faces}, {"entityId", 3}}, "ReplayTrim_3", "wireframe"},
        {"buildTrimmedFace", {{"face", face}, {"name", "  "}, {"entityId", 42}}, "ReplayFace_42", "surface"},
        {"BuildTrimmedFaceFromPayload", {{"faces", faces}}, "ReplayFace", "surface"},
        {"buildtrimmedface", {{"face", face}, {"name", "Mine"}, {"entityId", 42}}, "Mine", "surface"},
    };
    for (const Case& c : cases) {
        const CommandRun r = run(c.command, c.args);
        ASSERT_TRUE(r.result) << c.command.toStdString() << ": " << Joined(r.lines);
        EXPECT_EQ(r.created, c.name) << c.command.toStdString();
        EXPECT_FALSE(Named(c.name).IsNull()) << c.command.toStdString();
        // Trim loops are shown as wireframe; surfaces and trimmed faces are shown as surfaces.
        EXPECT_EQ(DisplayMode(c.name), c.mode) << c.command.toStdString();
        EXPECT_TRUE(r.detail.isEmpty()) << c.command.toStdString();
    }
    // Each call is a step of the object's history: undo takes the last one back, and only it.
    EXPECT_TRUE(cad.undo());
    EXPECT_TRUE(Named("Mine").IsNull());
    EXPECT_FALSE(Named("ReplayFace").IsNull());
    EXPECT_EQ(Named("ReplaySurface").ShapeType(), TopAbs_FACE);
    // The trim loops come out as a compound of wires, not as a face.
    EXPECT_EQ(Named("Loops").ShapeType(), TopAbs_COMPOUND);
}

TEST_F(ReplayBuildCommandsTest, FaceCommandsUseTheFirstPayloadAndFallBack)
{
    const QVariantList faces = BoxFaces();
    const QVariantMap first = faces.at(0).toMap();
    const QVariantMap second = faces.at(1).toMap();

    // Only the first element of "faces" is read.
    ASSERT_TRUE(run("defineSurface", {{"faces", QVariantList{first, second}}}).result);
    TopoDS_Face expected;
    ASSERT_TRUE(Ovra::ReplayCodec::buildFaceFromSurfacePayload(first.value("surface").toMap(), expected));
    gp_Pnt made;
    gp_Pnt wanted;
    ASSERT_TRUE(Ovra::ReplayCodec::shapeSurfaceCentroid(Named("ReplaySurface"), made));
    ASSERT_TRUE(Ovra::ReplayCodec::shapeSurfaceCentroid(expected, wanted));
    // The made face matches a face built straight from the first surface payload to within 1e-9.
    EXPECT_LT(made.Distance(wanted), 1e-9);

    // Three loops, one broken: a compound of two wires.
    const QVariantMap loop = LoopsOf(first).front().toMap();
    QVariantMap inner = loop;
    inner.insert("isOuter", false);
    const QVariantMap trim{{"loops", QVariantList{loop, BrokenLoop(loop), inner}}};
    const CommandRun loops = run("defineTrimLoops", {{"trim", trim}, {"name", "Three"}});
    ASSERT_TRUE(loops.result) << Joined(loops.lines);
    int wires = 0;
    for (TopoDS_Iterator it(Named("Three")); it.More(); it.Next())
        wires += it.Value().ShapeType() == TopAbs_WIRE ? 1 : 0;
    EXPECT_EQ(wires, 2);
    EXPECT_EQ(DisplayMode("Three"), "wireframe");

    // A trim that cannot be rebuilt leaves the bare surface face, bounded by its box.
    const QVariantMap untrimmable = WithLoops(first, {BrokenLoop(loop)});
    const CommandRun fallback = run("buildTrimmedFace", {{"face", untrimmable}, {"name", "Bare"}});
    ASSERT_TRUE(fallback.result) << Joined(fallback.lines);
    EXPECT_EQ(Named("Bare").ShapeType(), TopAbs_FACE);
}

TEST_F(ReplayBuildCommandsTest, FaceCommandFailuresLeaveOneLineAndNothingAdded)
{
    const QVariantMap face = BoxFaces().front().toMap();
    const QVariantMap loop = LoopsOf(face).front().toMap();
    // This face has an unknown surface kind and a broken loop, so neither the surface nor the
    // fallback can produce a face.
    QVariantMap unknownSurface{{"kind", "no_such_kind"}};
    QVariantMap noSurfaceFace = face;
    noSurfaceFace.insert("surface", unknownSurface);
    noSurfaceFace = WithLoops(noSurfaceFace, {BrokenLoop(loop)});
    struct Case
    {
        QString command;
        QVariantMap args;
        QString line;
    };
    // The log lines carry the full command name even when a short form is called; a non-map first
    // element (5) or a "face" argument where "trim" is read counts as missing.
    const std::vector<Case> cases = {
        {"defineSurface", {}, "defineSurfaceFromPayload: missing surface payload"},
        {"defineSurface", {{"faces", QVariantList{5, face}}}, "defineSurfaceFromPayload: missing surface payload"},
        {"defineSurface", {{"surface", unknownSurface}}, "defineSurfaceFromPayload: failed to create face for kind \"no_such_kind\""},
        {"defineTrimLoops", {{"face", face}}, "defineTrimLoopsFromPayload: missing loops payload"},
        {"defineTrimLoops", {{"trim", QVariantMap{{"loops", QVariantList{BrokenLoop(loop)}}}}},
         "defineTrimLoopsFromPayload: no valid trim wires"},
        {"buildTrimmedFace", {{"faces", QVariantList{"text"}}}, "buildTrimmedFaceFromPayload: missing face/surface payload"},
        {"buildTrimmedFace", {{"face", noSurfaceFace}}, "buildTrimmedFaceFromPayload: failed to create face for kind \"no_such_kind\""},
    };
    for (const Case& c : cases) {
        // Each failure must leave exactly one matching line, no result name, no detail and the
        // same set of shapes.
        const QStringList before = ShapeNames();
        const CommandRun r = run(c.command, c.args);
        EXPECT_FALSE(r.result) << c.command.toStdString();
        EXPECT_EQ(LinesWith(r.lines, c.line), 1) << c.command.toStdString() << ": " << Joined(r.lines);
        EXPECT_TRUE(r.created.isEmpty());
        EXPECT_TRUE(r.detail.isEmpty()) << r.detail.toStdString();
        EXPECT_EQ(ShapeNames(), before);
    }
}

TEST_F(ReplayBuildCommandsTest, SewingKeepsTheShellAndRefusesALoneFace)
{
    const QVariantList faces = BoxFaces();
    // Six box faces sew into a shell but are not promoted to a solid: the result is named
    // ReplayShell and is shown as a surface, and one sewing line appears.
    const CommandRun shell = run("sewFacesFromPayload", {{"faces", faces}});
    ASSERT_TRUE(shell.result) << Joined(shell.lines);
    EXPECT_EQ(shell.created, "ReplayShell");
    EXPECT_EQ(DisplayMode("ReplayShell"), "surface");
    EXPECT_FALSE(Ovra::ReplayCodec::hasSolid(Named("ReplayShell")));
    EXPECT_TRUE(Ovra::ReplayCodec::hasShell(Named("ReplayShell")));
    EXPECT_EQ(LinesWith(shell.lines, "sewFacesFromPayload: sewing"), 1);

    const QStringList before = ShapeNames();
    struct Case
    {
        QVariantMap args;
        QString line;
    };
    QVariantList broken = faces;
    broken[1] = QVariantMap{{"faceId", 2}};
    // The three refusals are: no faces at all, a single face that cannot form a shell, and a
    // second payload that holds only a faceId.
    for (const Case& c : {Case{{}, "sewFacesFromPayload: need at least one face payload"},
                          Case{{{"faces", QVariantList{faces.front()}}}, "sewFacesFromPayload: no shell reconstructed"},
                          Case{{{"faces", broken}}, "sewFacesFromPayload: failed face payload"}}) {
        const CommandRun r = run("SEWFACESFROMPAYLOAD", c.args);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(LinesWith(r.lines, c.line), 1) << Joined(r.lines);
        EXPECT_TRUE(r.created.isEmpty());
    }
    EXPECT_EQ(ShapeNames(), before);
}

TEST_F(ReplayBuildCommandsTest, SolidFromExactBrepNeverFallsBackToFaces)
{
    // The box is written as BRep text, which the "exactBrep" argument carries.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    const QVariantList faces = FacesOfShape(box);
    std::ostringstream stream;
    BRepTools::Write(box, stream);
    const QString exact = QString::fromStdString(stream.str());

    // When an exact B-Rep is given, the list of bogus faces is never read, entityId 9 sets the
    // name, and no sewing happens.
    const CommandRun restored = run("buildSolid", {{"exactBrep", exact}, {"entityId", 9}, {"faces", QVariantList{1}}});
    ASSERT_TRUE(restored.result) << Joined(restored.lines);
    EXPECT_EQ(restored.created, "ReplaySolid_9");
    EXPECT_EQ(LinesWith(restored.lines, "buildSolidFromReplay: sewing"), 0);

    // A bad B-Rep fails outright, even though valid faces are present for a fallback.
    const CommandRun broken = run("buildSolidFromReplay", {{"exactBrep", "not a shape"}, {"faces", faces}});
    EXPECT_FALSE(broken.result);
    EXPECT_EQ(LinesWith(broken.lines, "buildSolidFromReplay: exact B-Rep payload could not be restored"), 1);
    EXPECT_EQ(LinesWith(broken.lines, "buildSolidFromReplay: sewing"), 0);

    // A lone face stored as the exact shape bounds no volume.
    std::ostringstream faceStream;
    BRepTools::Write(TopExp_Explorer(box, TopAbs_FACE).Current(), faceStream);
    const CommandRun open = run("buildSolidFromReplay", {{"exactBrep", QString::fromStdString(faceStream.str())}});
    EXPECT_FALSE(open.result);
    EXPECT_EQ(LinesWith(open.lines, "buildSolidFromReplay: exact B-Rep payload does not contain a solid"), 1);

    // A B-Rep that is only whitespace counts as absent, so the faces are sewn; the first attempt
    // at 0.0001 succeeds and no second attempt is logged.
    const CommandRun blanks = run("buildSolidFromReplay", {{"exactBrep", " \n\t"}, {"faces", faces}, {"name", "FromFaces"}});
    ASSERT_TRUE(blanks.result) << Joined(blanks.lines);
    EXPECT_EQ(blanks.created, "FromFaces");
    EXPECT_TRUE(Ovra::ReplayCodec::hasSolid(Named("FromFaces")));
    EXPECT_EQ(LinesWith(blanks.lines, "buildSolidFromReplay: sewing attempt 1 tolerance 0.0001"), 1);
    EXPECT_EQ(LinesWith(blanks.lines, "buildSolidFromReplay: sewing attempt 2"), 0);
}

TEST_F(ReplayBuildCommandsTest, SolidPathsBesideSewing)
{
    // A sphere is recognised as the primitive and never sewn.
    const CommandRun sphere = run("buildSolidFromReplay", {{"faces", FacesOfShape(BRepPrimAPI_MakeSphere(7.0).Shape())}});
    ASSERT_TRUE(sphere.result) << Joined(sphere.lines);
    EXPECT_EQ(sphere.created, "ReplaySolid");
    EXPECT_EQ(LinesWith(sphere.lines, "buildSolidFromReplay: sewing"), 0);
    EXPECT_EQ(Named("ReplaySolid").ShapeType(), TopAbs_SOLID);

    // One plane face is never sewn: promotion alone decides, and an open face gives no solid.
    const QStringList before = ShapeNames();
    // A single face is only promoted, never sewn: one "promoted" line and one "promotion failed"
    // line are logged.
    const CommandRun single = run("buildSolidFromReplay", {{"faces", QVariantList{BoxFaces().front()}}});
    EXPECT_FALSE(single.result);
    EXPECT_EQ(LinesWith(single.lines, "buildSolidFromReplay: single-face promotion failed"), 1) << Joined(single.lines);
    EXPECT_EQ(LinesWith(single.lines, "buildSolidFromReplay: single-face promoted"), 1);
    EXPECT_EQ(LinesWith(single.lines, "buildSolidFromReplay: sewing"), 0);

    // The second payload stops the command: the third is never tried.
    QVariantList faces = BoxFaces();
    // Both the second and third payloads are bad, and a single "failed face payload" line shows
    // that the command stopped at the second.
    faces[1] = QVariantMap{{"faceId", 2}, {"surface", QVariantMap{{"kind", "no_such_kind"}}}};
    faces[2] = QVariantMap{{"faceId", 3}};
    const CommandRun broken = run("buildSolidFromReplay", {{"faces", faces}});
    EXPECT_FALSE(broken.result);
    EXPECT_EQ(LinesWith(broken.lines, "buildSolidFromReplay: failed face payload"), 1) << Joined(broken.lines);

    // A value for "faces" that is not a list counts as no faces; "BuildSolid" is another name for
    // the same command.
    const CommandRun none = run("BuildSolid", {{"faces", "not a list"}});
    EXPECT_FALSE(none.result);
    EXPECT_EQ(LinesWith(none.lines, "buildSolidFromReplay: need at least one face payload"), 1);
    // The snapshot was taken after the sphere, so the failures after it added no shapes.
    EXPECT_EQ(ShapeNames(), before);
}

TEST_F(ReplayBuildCommandsTest, ToleranceLadderClimbsOnlyAsFarAsNeeded)
{
    // A box whose top face is lifted 5e-4 and shares no edge with the sides: the first sewing
    // leaves it apart, the second closes the shell.
    QVariantList faces = BoxFaces();
    // The 5e-4 gap is wider than the first tolerance, 0.0001, but within the second, 0.001, so
    // exactly two attempts are logged.
    const QVariantList lifted = BoxFaces(30.0005);
    const int top = TopFaceIndex(faces);
    const int liftedTop = TopFaceIndex(lifted);
    ASSERT_GE(top, 0);
    ASSERT_GE(liftedTop, 0);
    // The lifted top face replaces the original top and has no edge ids, so only tolerance can
    // join it to the sides.
    faces[top] = WithoutEdgeIds(lifted[liftedTop].toMap());

    const CommandRun ladder = run("buildSolidFromReplay", {{"faces", faces}});
    ASSERT_TRUE(ladder.result) << Joined(ladder.lines);
    EXPECT_EQ(LinesWith(ladder.lines, "buildSolidFromReplay: sewing attempt 1 tolerance 0.0001"), 1) << Joined(ladder.lines);
    EXPECT_EQ(LinesWith(ladder.lines, "buildSolidFromReplay: sewing attempt 2 tolerance 0.001"), 1);
    EXPECT_EQ(LinesWith(ladder.lines, "buildSolidFromReplay: sewing attempt 3"), 0);
    // Each of the two attempts logs one promotion line.
    EXPECT_EQ(LinesWith(ladder.lines, "buildSolidFromReplay: promoted"), 2);
    EXPECT_TRUE(Ovra::ReplayCodec::hasSolid(Named("ReplaySolid")));

    // Five faces never close: every rung is tried, each with the one tolerance given.
    QVariantList open = BoxFaces();
    open.removeAt(top);
    // A given tolerance replaces every rung of the ladder: the three attempts each log "tolerance
    // 0.05", and then the overall failure line follows.
    const CommandRun failed = run("buildSolidFromReplay", {{"faces", open}, {"tolerance", 0.05}});
    EXPECT_FALSE(failed.result);
    EXPECT_EQ(LinesWith(failed.lines, "tolerance 0.05"), 3) << Joined(failed.lines);
    EXPECT_EQ(LinesWith(failed.lines, "buildSolidFromReplay: no closed valid solid could be reconstructed"), 1);
    EXPECT_TRUE(failed.created.isEmpty());
}

TEST_F(ReplayBuildCommandsTest, ValidationSewsPromotesAndAddsNothing)
{
    QVariantList open = BoxFaces();
    // Five faces of the box, with the top missing, form an open set.
    open.removeAt(TopFaceIndex(open));
    const QStringList before = ShapeNames();

    // Shell validation accepts the open set, while solid validation needs it to close.
    const CommandRun shell = run("validateShellReplay", {{"faces", open}});
    EXPECT_TRUE(shell.result) << Joined(shell.lines);
    // An open shell does not promote: the solid check fails with its own line.
    const CommandRun solid = run("ValidateSolid", {{"faces", open}});
    EXPECT_FALSE(solid.result);
    EXPECT_EQ(LinesWith(solid.lines, "ValidateSolid: no closed valid solid reconstructed"), 1) << Joined(solid.lines);
    EXPECT_EQ(LinesWith(solid.lines, "ValidateSolid: promoted"), 1);

    const CommandRun closed = run("VALIDATESOLIDREPLAY", {{"faces", BoxFaces()}});
    EXPECT_TRUE(closed.result) << Joined(closed.lines);

    struct Case
    {
        QString command;
        QVariantMap args;
        QString line;
    };
    QVariantList broken = BoxFaces();
    broken[0] = QVariantMap{};
    // The called name, blanks included, appears word for word at the start of the line.
    for (const Case& c : {Case{" validateSolid ", {}, " validateSolid : missing faces payload"},
                          Case{"ValidateShellReplay", {{"faces", broken}}, "ValidateShellReplay: failed face payload"}}) {
        const CommandRun r = run(c.command, c.args);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(LinesWith(r.lines, c.line), 1) << Joined(r.lines);
        EXPECT_TRUE(r.created.isEmpty());
    }
    // Validation never adds shapes and never sets the last created shape name.
    EXPECT_EQ(ShapeNames(), before);
    EXPECT_TRUE(cad.record().m_lastCreatedShapeName.isEmpty());
}

} // namespace test_replay_build_commands_cpp
