// The curve and blend-surface argument blocks: which points, curve, values and names each hands
// its command, where it falls back to the selection, what it refuses itself and what it leaves
// to the command; and the curve commands run whole through the scripting object.

#include "ScriptingDispatch.h"
#include "ScriptingTestSupport.h"

#include "BlendSurfaceCommand.h"
#include "CurveCommands.h"
#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <limits>

namespace test_curve_blend_blocks_cpp {

using namespace scripting_test;

namespace {

// Fixture that calls StartScripting before each test, so every block below runs after that setup.
class CurveBlendBlocksTest : public ::testing::Test
{
protected:
    void SetUp() override { StartScripting(); }
};

// Wraps each coordinate list as one QVariant element, so the block receives a list of lists. For
// example, Points({{0, 0, 0}, {10, 0}}) yields two elements, one holding three numbers and one
// holding two.
QVariantList Points(std::initializer_list<QVariantList> points)
{
    QVariantList list;
    for (const QVariantList& p : points)
        list.append(QVariant(p));
    return list;
}

// Builds a face 10 by 10 in the two parameters of a plane at height z with normal +Z, and
// registers it under the name. F1 at 0 and F2 at 10 below are therefore parallel, with a gap of 10
// between them.
TopoDS_Shape AddNamedFace(const QString& name, double z)
{
    return AddNamedShape(name, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0.0, 0.0, z), gp_Dir(0.0, 0.0, 1.0)), 0.0, 10.0,
                                                       0.0, 10.0)
                                   .Face());
}

} // namespace

// Each row lists the points the command should end with. An element with fewer than two numbers is
// dropped, so {5} disappears. A missing third number reads as 0, so {10, 0} becomes (10, 0, 0). A
// fourth number is ignored, so {10, 0, 0, 7} becomes (10, 0, 0). When not given, the degree is 3
// and periodic is false. The name is trimmed, and a name of only spaces leaves the command's name
// empty.
TEST_F(CurveBlendBlocksTest, BSplinePointsDegreeAndName)
{
    struct Case
    {
        const char* label;
        QVariantMap args;
        std::vector<gp_Pnt> points;
        int degree;
        bool periodic;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"two values at z 0", {{"points", Points({{0, 0, 0}, {10, 0}})}}, {{0, 0, 0}, {10, 0, 0}}, 3, false, ""},
        {"short and long elements",
         {{"points", Points({{0, 0, 0}, {5}, {10, 0, 0, 7}})}},
         {{0, 0, 0}, {10, 0, 0}},
         3,
         false,
         ""},
        {"degree, flag, trimmed name",
         {{"points", Points({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}})}, {"degree", 2}, {"periodic", true}, {"name", "  C1 "}},
         {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}},
         2,
         true,
         "C1"},
        {"a blank name is not handed over",
         {{"points", Points({{0, 0, 0}, {1, 1, 1}})}, {"name", "   "}},
         {{0, 0, 0}, {1, 1, 1}},
         3,
         false,
         ""},
    };
    // Both names reach the same block, so each of the four rows runs under each alias, giving
    // eight runs.
    for (const char* name : {"CreateBSplineCurve", "BSpline"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.label);
            CreateBSplineCurveCommand command;
            // ASSERT ends the row when the block refuses, since the getters below would then only
            // show the command's untouched state.
            ASSERT_TRUE(runBlock(name, c.args, &command).result);
            ASSERT_EQ(command.GetPoints().size(), c.points.size());
            for (size_t i = 0; i < c.points.size(); ++i)
                EXPECT_TRUE(command.GetPoints()[i].IsEqual(c.points[i], 0.0)) << i;
            EXPECT_EQ(command.GetDegree(), c.degree);
            EXPECT_EQ(command.IsPeriodic(), c.periodic);
            EXPECT_EQ(command.GetName(), c.name);
        }
    }
}

TEST_F(CurveBlendBlocksTest, CurveOperationValues)
{
    // Every row names E. F is added so that the selection test further down has a second shape,
    // which the block must not pick.
    const TopoDS_Shape edge = AddNamedEdge("E", 0, 0, 0, 10, 0, 0);
    const TopoDS_Shape other = AddNamedEdge("F", 0, 5, 0, 10, 5, 0);
    struct Case
    {
        const char* name;
        QVariantMap args;
        double offset;
        double extend;
        bool atEnd;
        double u1;
        double u2;
        std::string resultName;
    };
    // Offset and extend both default to a distance of 1.0, extend defaults to atEnd true, and trim
    // defaults to u1 0.0 and u2 1.0. Each row also states the values its family leaves alone, so
    // the offset rows expect an extension of 0.0. Names such as " E " and " Off " come through
    // trimmed.
    const std::vector<Case> cases = {
        {"OffsetCurve", {{"curve", " E "}}, 1.0, 0.0, true, 0.0, 1.0, ""},
        {"OffsetCurve", {{"curve", "E"}, {"distance", -2.5}, {"name", " Off "}}, -2.5, 0.0, true, 0.0, 1.0, "Off"},
        // Passes here; the command refuses a zero offset.
        {"OffsetCurve", {{"curve", "E"}, {"distance", 0.0}}, 0.0, 0.0, true, 0.0, 1.0, ""},
        {"ExtendCurve", {{"curve", "E"}}, 0.0, 1.0, true, 0.0, 1.0, ""},
        {"ExtendCurve", {{"curve", "E"}, {"distance", 4.0}, {"atEnd", false}}, 0.0, 4.0, false, 0.0, 1.0, ""},
        {"ExtendCurve", {{"curve", "E"}, {"distance", -1.0}}, 0.0, -1.0, true, 0.0, 1.0, ""},
        {"TrimCurve", {{"curve", "E"}}, 0.0, 0.0, true, 0.0, 1.0, ""},
        // Handed over in the order given.
        {"TrimCurve", {{"curve", "E"}, {"u1", 0.8}, {"u2", 0.2}, {"name", "T"}}, 0.0, 0.0, true, 0.8, 0.2, "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + QVariant(c.args).toString().toStdString());
        CurveOpCommand command;
        // No row expects this preset text, so every row's name check proves the block overwrote
        // it, with the empty string when no name was given.
        command.SetResultName("kept only when the block writes none");
        ASSERT_TRUE(runBlock(c.name, c.args, &command).result);
        // IsSame asks for the registered edge itself, not a copy of it.
        EXPECT_TRUE(command.GetCurve().IsSame(edge));
        EXPECT_DOUBLE_EQ(command.GetOffsetDistance(), c.offset);
        EXPECT_DOUBLE_EQ(command.GetExtendDistance(), c.extend);
        EXPECT_EQ(command.IsAtEnd(), c.atEnd);
        EXPECT_DOUBLE_EQ(command.GetTrimStart(), c.u1);
        EXPECT_DOUBLE_EQ(command.GetTrimEnd(), c.u2);
        // Always written, also when empty.
        EXPECT_EQ(command.GetResultName(), c.resultName);
    }

    // No name: the first selected shape, whatever its type.
    const TopoDS_Shape face = AddNamedFace("Face", 0.0);
    // The face comes first and F second. The expectation below therefore shows that only the first
    // selected shape is taken, and that it need not be an edge.
    Select({face, other});
    CurveOpCommand fromSelection;
    // The map is empty, so no curve name is given at all.
    ASSERT_TRUE(runBlock("OffsetCurve", {}, &fromSelection).result);
    EXPECT_TRUE(fromSelection.GetCurve().IsSame(face));
    // A name that matches nothing falls back to the selection too.
    CurveOpCommand missingName;
    // This is checked on TrimCurve rather than OffsetCurve, so the fallback is shown for a second
    // family as well.
    ASSERT_TRUE(runBlock("TrimCurve", {{"curve", "Nope"}}, &missingName).result);
    EXPECT_TRUE(missingName.GetCurve().IsSame(face));
}

// Each refusal returns false, logs a line that starts with the family's name, and leaves the
// detail empty.
TEST_F(CurveBlendBlocksTest, CurveRefusals)
{
    // E exists so that the first blend row finds edge1 by name and is refused only for the missing
    // second edge.
    AddNamedEdge("E", 0, 0, 0, 10, 0, 0);
    struct Case
    {
        const char* name;
        QVariantMap args;
        const char* line;
    };
    // The second row keeps only one point once {5} is dropped. The fourth passes plain strings,
    // which yield no points. Both BSpline rows log under the CreateBSplineCurve name. A curve of "
    // " trims to nothing and counts as no name, and Nope finds nothing with an empty selection.
    const std::vector<Case> cases = {
        {"CreateBSplineCurve", {}, "CreateBSplineCurve: need at least 2 points"},
        {"CreateBSplineCurve", {{"points", Points({{0, 0, 0}, {5}})}}, "CreateBSplineCurve: need at least 2 points"},
        {"BSpline", {{"points", Points({{1, 2, 3}})}}, "CreateBSplineCurve: need at least 2 points"},
        {"BSpline", {{"points", QVariantList{"0,0,0", "1,1,1"}}}, "CreateBSplineCurve: need at least 2 points"},
        {"OffsetCurve", {}, "OffsetCurve: need curve"},
        {"ExtendCurve", {{"curve", "Nope"}}, "ExtendCurve: need curve"},
        {"TrimCurve", {{"curve", "   "}}, "TrimCurve: need curve"},
        {"BlendSurface", {{"edge1", "E"}}, "BlendSurface: need edge1 and edge2 shapes"},
        {"BlendSurface", {}, "BlendSurface: need edge1 and edge2 shapes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No command is handed over, because every row is expected to end as a refusal.
        const BlockRun run = runBlock(c.name, c.args, nullptr);
        EXPECT_FALSE(run.result);
        // The test matches containment over the joined lines, so other lines logged around the
        // refusal do not break it.
        EXPECT_TRUE(run.lines.join('\n').contains(QString::fromUtf8(c.line))) << run.lines.join(" / ").toStdString();
        EXPECT_TRUE(run.detail.isEmpty());
    }
    // One selected shape is not enough for the blend.
    Select({AddNamedEdge("G", 0, 0, 1, 10, 0, 1)});
    // Only the result is checked here. The refusal line for the blend is already pinned by the
    // table above.
    EXPECT_FALSE(runBlock("BlendSurface", {{"edge1", "E"}}, nullptr).result);
}

TEST_F(CurveBlendBlocksTest, BlendEdgesFacesAndOptions)
{
    const TopoDS_Shape e1 = AddNamedEdge("E1", 0, 0, 0, 10, 0, 0);
    const TopoDS_Shape e2 = AddNamedEdge("E2", 0, 0, 10, 10, 0, 10);
    const TopoDS_Shape f1 = AddNamedFace("F1", 0.0);
    const TopoDS_Shape f2 = AddNamedFace("F2", 10.0);
    // NaN and infinity check the block's own guard: both rows expect the default influence of 1.0.
    // A finite 5.0, by contrast, reaches the command and comes back as 2.0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* label;
        QVariantMap args;
        TopoDS_Shape edge1;
        TopoDS_Shape edge2;
        TopoDS_Shape face1;
        TopoDS_Shape face2;
        int continuity;
        double influence;
    };
    // Edge names are trimmed. An empty edge1 gives way to edge1Shape. A blank supportFace1 gives
    // way to support1 (F1), while a present supportFace2 (F2) wins over support2. A face name that
    // matches nothing leaves that face null. Continuity 7 becomes 2 and -3 becomes 0, so it ends
    // within 0..2, with a default of 0.
    const std::vector<Case> cases = {
        {"names trimmed, defaults", {{"edge1", " E1 "}, {"edge2", "E2"}}, e1, e2, {}, {}, 0, 1.0},
        {"fallback keys", {{"edge1", ""}, {"edge1Shape", " E1"}, {"edge2Shape", "E2"}}, e1, e2, {}, {}, 0, 1.0},
        {"faces and their fallback keys",
         {{"edge1", "E1"}, {"edge2", "E2"}, {"supportFace1", "  "}, {"support1", "F1"}, {"supportFace2", "F2"},
          {"support2", "F1"}},
         e1,
         e2,
         f1,
         f2,
         0,
         1.0},
        {"a face naming nothing is none", {{"edge1", "E1"}, {"edge2", "E2"}, {"supportFace1", "Nope"}}, e1, e2, {}, {}, 0, 1.0},
        {"continuity above", {{"edge1", "E1"}, {"edge2", "E2"}, {"continuity", 7}}, e1, e2, {}, {}, 2, 1.0},
        {"continuity below", {{"edge1", "E1"}, {"edge2", "E2"}, {"continuity", -3}}, e1, e2, {}, {}, 0, 1.0},
        {"continuity kept", {{"edge1", "E1"}, {"edge2", "E2"}, {"continuity", 1}}, e1, e2, {}, {}, 1, 1.0},
        {"influence not a number", {{"edge1", "E1"}, {"edge2", "E2"}, {"influence", nan}}, e1, e2, {}, {}, 0, 1.0},
        {"influence infinite", {{"edge1", "E1"}, {"edge2", "E2"}, {"influence", inf}}, e1, e2, {}, {}, 0, 1.0},
        {"influence kept", {{"edge1", "E1"}, {"edge2", "E2"}, {"influence", 0.4}}, e1, e2, {}, {}, 0, 0.4},
        // The command's own clamp.
        {"influence above", {{"edge1", "E1"}, {"edge2", "E2"}, {"influence", 5.0}}, e1, e2, {}, {}, 0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BlendSurfaceCommand command;
        ASSERT_TRUE(runBlock("BlendSurface", c.args, &command).result);
        EXPECT_TRUE(command.GetEdge1().IsSame(c.edge1));
        EXPECT_TRUE(command.GetEdge2().IsSame(c.edge2));
        // A null expected face is checked with IsNull on the command's face, so "left unset" is
        // asked for directly rather than through IsSame.
        EXPECT_TRUE(c.face1.IsNull() ? command.GetSupportFace1().IsNull() : command.GetSupportFace1().IsSame(c.face1));
        EXPECT_TRUE(c.face2.IsNull() ? command.GetSupportFace2().IsNull() : command.GetSupportFace2().IsSame(c.face2));
        EXPECT_EQ(command.GetContinuity(), c.continuity);
        EXPECT_DOUBLE_EQ(command.GetInfluence(), c.influence);
    }

    // One edge missing with two shapes selected: the selection stands for both, also for the
    // one found by name; the support faces never come from it.
    Select({f2, e2});
    BlendSurfaceCommand fromSelection;
    // E1 resolves, yet edge1 ends up as f2. Once one edge name fails, both edges come from the
    // selection in order, and a face is accepted as an edge.
    ASSERT_TRUE(runBlock("BlendSurface", {{"edge1", "E1"}, {"edge2", "Nope"}}, &fromSelection).result);
    EXPECT_TRUE(fromSelection.GetEdge1().IsSame(f2));
    EXPECT_TRUE(fromSelection.GetEdge2().IsSame(e2));
    EXPECT_TRUE(fromSelection.GetSupportFace1().IsNull());
    EXPECT_TRUE(fromSelection.GetSupportFace2().IsNull());
    // Both found: the selection is not used.
    BlendSurfaceCommand byName;
    // The selection still holds f2 and e2, so edge1 being E1 shows the selection was not
    // consulted.
    ASSERT_TRUE(runBlock("BlendSurface", {{"edge1", "E1"}, {"edge2", "E2"}}, &byName).result);
    EXPECT_TRUE(byName.GetEdge1().IsSame(e1));
}

TEST_F(CurveBlendBlocksTest, CurveCommandsRunThroughTheScriptingObject)
{
    // The history sizes below count only the steps this manager object takes.
    PythonCommandManager cad;
    AddNamedEdge("E", 0, 0, 0, 10, 0, 0);

    // The BSpline alias with name S both records S as the last created shape and registers it
    // under that name, as one history step.
    ASSERT_TRUE(cad.executeCommand("BSpline", {{"points", Points({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}})}, {"name", "S"}}));
    EXPECT_EQ(cad.record().m_lastCreatedShapeName, "S");
    EXPECT_FALSE(cad.getShapeByName("S").IsNull());
    ASSERT_EQ(cad.record().m_history.size(), 1u);

    // Trim and extend each add one step, bringing the history to three.
    ASSERT_TRUE(cad.executeCommand("TrimCurve", {{"curve", "E"}, {"u1", 2.0}, {"u2", 6.0}, {"name", "Piece"}}));
    EXPECT_EQ(cad.record().m_lastCreatedShapeName, "Piece");
    ASSERT_TRUE(cad.executeCommand("ExtendCurve", {{"curve", "E"}, {"distance", 5.0}, {"name", "Longer"}}));
    EXPECT_FALSE(cad.getShapeByName("Longer").IsNull());
    EXPECT_EQ(cad.record().m_history.size(), 3u);

    // The command's own refusals end in the frame's can-execute failure and keep nothing.
    struct Refusal
    {
        const char* name;
        QVariantMap args;
    };
    // Both argument sets pass the block, as the value test above shows for a zero offset and a
    // negative extension. The command itself refuses them, so executeCommand fails with a detail
    // that begins with the family name and can-execute-failed status=.
    for (const Refusal& r : {Refusal{"OffsetCurve", {{"curve", "E"}, {"distance", 0.0}}},
                             Refusal{"ExtendCurve", {{"curve", "E"}, {"distance", -1.0}}}}) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(cad.executeCommand(r.name, r.args));
        EXPECT_TRUE(cad.getLastErrorDetail().startsWith(QString::fromLatin1(r.name) + ": can-execute-failed status="))
            << cad.getLastErrorDetail().toStdString();
    }
    // Still three steps, so neither refused command was recorded.
    EXPECT_EQ(cad.record().m_history.size(), 3u);

    // The creation method runs the same command.
    EXPECT_EQ(cad.createBSplineCurve("Slot", Points({{0, 0, 5}, {5, 2, 5}, {9, 0, 5}, {12, 4, 5}}), 2), "Slot");
    EXPECT_FALSE(cad.getShapeByName("Slot").IsNull());
    // A single point is refused, and the method returns an empty name. Only Slot raised the
    // history from three to four.
    EXPECT_EQ(cad.createBSplineCurve("Lone", Points({{0, 0, 0}})), "");
    EXPECT_EQ(cad.record().m_history.size(), 4u);

    // Each of them is one step of the object's own history.
    EXPECT_TRUE(cad.undo());
    EXPECT_TRUE(cad.getShapeByName("Slot").IsNull());
    EXPECT_TRUE(cad.undo());
    EXPECT_TRUE(cad.getShapeByName("Longer").IsNull());
    EXPECT_TRUE(cad.redo());
    EXPECT_FALSE(cad.getShapeByName("Longer").IsNull());
}

} // namespace test_curve_blend_blocks_cpp
