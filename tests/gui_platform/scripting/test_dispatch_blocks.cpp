// The dispatcher's argument blocks on their own: what each family hands its command, what it
// refuses with which line, and where it falls back to the selection.

#include "ScriptingDispatch.h"
#include "ScriptingTestSupport.h"

#include "AttributeCommands.h"
#include "CurveCreateCommands.h"
#include "GroupCommand.h"
#include "MeasureCommand.h"
#include "PrimitiveCreateCommands.h"
#include "PrimitiveEditCommands.h"
#include "ReferenceGeometryCommand.h"
#include "TransformCommands.h"

#include <Standard_Failure.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace test_dispatch_blocks_cpp {

using namespace ScriptingDispatch;
using namespace scripting_test;

namespace {

// Fixture that calls StartScripting before each test.
class DispatchBlocksTest : public ::testing::Test
{
protected:
    void SetUp() override { StartScripting(); }
};

} // namespace

TEST_F(DispatchBlocksTest, PrimitiveDefaultsAndAliases)
{
    // An empty map gives the box its default length and height of 100.
    BoxCommand box;
    ASSERT_TRUE(runBlock("Box", {}, &box).result);
    EXPECT_DOUBLE_EQ(box.m_length, 100.0);
    EXPECT_DOUBLE_EQ(box.m_height, 100.0);
    BoxCommand negative;
    // A negative length is handed over as given. An x that is not a number leaves the base point's
    // x at 0.
    ASSERT_TRUE(runBlock("Box", {{"length", -50.0}, {"x", "not a number"}}, &negative).result);
    EXPECT_DOUBLE_EQ(negative.m_length, -50.0);
    EXPECT_DOUBLE_EQ(negative.m_basePoint.X(), 0.0);

    ArcCommand arc;
    // x1 sets the first point's x to 1. startX changes neither the first nor the second point's x,
    // which stays 10.0. endY sets the second point's y to 3.0, and the third point's y keeps 5.0.
    ASSERT_TRUE(runBlock("Arc", {{"x1", 1.0}, {"startX", 7.0}, {"endY", 3.0}}, &arc).result);
    EXPECT_DOUBLE_EQ(arc.m_firstPoint.X(), 1.0);
    EXPECT_DOUBLE_EQ(arc.m_secondPoint.X(), 10.0);
    EXPECT_DOUBLE_EQ(arc.m_secondPoint.Y(), 3.0);
    EXPECT_DOUBLE_EQ(arc.m_thirdPoint.Y(), 5.0);

    struct PolygonCase
    {
        QVariantMap args;
        int edges;
    };
    // The polygon has 6 edges by default. numEdge sets 5, and when both keys are given, edgeCount
    // (7) wins over numEdge.
    for (const PolygonCase& c : {PolygonCase{{}, 6}, PolygonCase{{{"numEdge", 5}}, 5},
                                 PolygonCase{{{"numEdge", 5}, {"edgeCount", 7}}, 7}}) {
        PolygonCommand polygon;
        ASSERT_TRUE(runBlock("Polygon", c.args, &polygon).result);
        EXPECT_EQ(polygon.m_edgeCount, c.edges);
    }

    TorusCommand torus;
    // radius sets the major radius to 30, while the minor radius (20) and angle1 (-180) keep their
    // defaults.
    ASSERT_TRUE(runBlock("Torus", {{"radius", 30.0}}, &torus).result);
    EXPECT_DOUBLE_EQ(torus.m_majorRadius, 30.0);
    EXPECT_DOUBLE_EQ(torus.m_minorRadius, 20.0);
    EXPECT_DOUBLE_EQ(torus.m_angle1, -180.0);
}

TEST_F(DispatchBlocksTest, BlockRefusals)
{
    struct Case
    {
        const char* name;
        QVariantMap args;
        const char* line;
    };
    // A zero in only one axis component is enough to refuse Mirror (dirX), CircularArray (dirZ)
    // and Split (dirZ), so their other components default to 0. Torus refuses equal radii, so
    // major must be strictly greater than minor. FillPattern and Draft report no shapes for an
    // unknown name, while Array, Visibility and Area quote it. An unknown collision preset is
    // quoted inside the line.
    const std::vector<Case> cases = {
        {"Bezier", {{"points", QVariantList{QVariantList{0, 0, 0}, QVariantList{10}}}}, "Bezier: need at least 2 points"},
        {"Bezier", {}, "Bezier: need at least 2 points"},
        {"Torus", {{"radius", 20.0}, {"sweepRadius", 20.0}}, "Torus major radius must be greater than minor radius."},
        {"Torus", {{"angle1", 10.0}}, "Torus angle1 must be within [-180, 0]."},
        {"Slice", {{"shapes", "A"}, {"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", 0.0}}, "Slice: invalid normal"},
        {"Slice", {{"shapes", QStringList{"Missing"}}}, "Slice: shape not found: \"Missing\""},
        {"Mirror", {{"shapes", "A"}, {"dirX", 0.0}}, "Mirror: invalid normal"},
        {"CircularArray", {{"shapes", "A"}, {"dirZ", 0.0}}, "CircularArray: invalid axis direction"},
        {"Copy", {}, "Copy: no shapes"},
        {"Array", {{"shapes", QStringList{"A", "Nope"}}}, "Array: shape not found \"Nope\""},
        {"CurveDrivenArray", {{"shapes", "A"}, {"curve", "Nope"}}, "CurveDrivenArray: curve not found"},
        {"FillPattern", {{"shapes", "Nope"}}, "FillPattern: no shapes"},
        {"Material", {{"shapes", "A"}}, "Material: material empty"},
        {"Visibility", {{"shapes", QStringList{"Nope", "A"}}}, "Visibility: shape not found \"Nope\""},
        {"MakeGroup", {}, "MakeGroup: no shapes"},
        {"Split", {{"shapes", "A"}, {"dirZ", 0.0}}, "Split: invalid normal"},
        {"Draft", {{"shapes", "Nope"}}, "Draft: no shapes"},
        {"Shell", {}, "Shell: no shapes"},
        {"Volume", {}, "Volume: no shapes provided or selected"},
        {"Area", {{"shapes", QStringList{"A", "Nope"}}}, "Area: shape not found: \"Nope\""},
        {"GlobalCollisionCheck", {{"shapes", "A"}}, "GlobalCollisionCheck: need at least two shapes"},
        {"GlobalCollisionCheck", {{"shapes", QStringList{"A", "B"}}, {"config", QVariantMap{{"preset", "bogus"}}}},
         "GlobalCollisionCheck: \"Unknown collision preset: bogus\""},
    };
    // A and B are registered only after the table is built, but before any row runs, so names like
    // "A" resolve while Nope and Missing do not.
    AddNamedBox("A");
    AddNamedBox("B", 5.0, 20.0);
    for (const Case& c : cases) {
        const BlockRun run = runBlock(c.name, c.args, nullptr);
        EXPECT_FALSE(run.result) << c.name;
        EXPECT_TRUE(run.lines.join('\n').contains(QString::fromUtf8(c.line)))
            << c.name << ": " << run.lines.join(" / ").toStdString();
        // A block refusal leaves the detail empty; detail is the channel EnableShape uses below.
        EXPECT_TRUE(run.detail.isEmpty()) << c.name;
    }
}

TEST_F(DispatchBlocksTest, BooleanOperandRules)
{
    const TopoDS_Shape a = AddNamedBox("A");
    const TopoDS_Shape b = AddNamedBox("B", 5.0, 20.0);
    const TopoDS_Shape c = AddNamedBox("C", 5.0, 40.0);
    struct Case
    {
        QVariantMap args;
        std::vector<TopoDS_Shape> selected;
        bool accepted;
        const char* line;
    };
    // A shapes list of two wins outright. An unmatched name in the list refuses, even when shape1
    // and shape2 are valid. One listed shape is not topped up from two selected ones. A one-entry
    // list gives way to the shape1 and shape2 pair. Both names appear when one of the pair is
    // missing. With no arguments, all three selected shapes are taken. A duplicated name is
    // counted twice.
    const std::vector<Case> cases = {
        {{{"shapes", QStringList{"A", "B"}}}, {}, true, "Set unite candidates, count: 2"},
        {{{"shapes", QStringList{"A", "B", "X"}}, {"shape1", "A"}, {"shape2", "B"}}, {}, false, "Shape not found in list: \"X\""},
        {{{"shapes", "A"}}, {b, c}, false, "Need at least 2 shapes to unite"},
        {{{"shapes", QStringList{"A"}}, {"shape1", "A"}, {"shape2", "C"}}, {}, true, "Set unite candidates, count: 2"},
        {{{"shape1", "A"}}, {b}, false, "Need at least 2 shapes to unite"},
        {{{"shape1", "A"}, {"shape2", "X"}}, {b, c}, false, "One or both shapes not found: \"A\" \"X\""},
        {{}, {a, b, c}, true, "Set unite candidates, count: 3"},
        {{{"shapes", QVariantList{"A", "A"}}}, {}, true, "Set unite candidates, count: 2"},
    };
    for (const Case& k : cases) {
        // The selection is reset on every row, including to empty.
        Select(k.selected);
        const BlockRun run = runBlock("Unite", k.args, nullptr);
        EXPECT_EQ(run.result, k.accepted) << run.lines.join(" / ").toStdString();
        EXPECT_TRUE(run.lines.join('\n').contains(QString::fromUtf8(k.line))) << run.lines.join(" / ").toStdString();
    }
    Select({a});
    const BlockRun chop = runBlock("Chop", {}, nullptr);
    EXPECT_FALSE(chop.result);
    // Equality with a one-element list means the refusal is the only line logged.
    EXPECT_EQ(chop.lines, QStringList{"Need at least 2 shapes to chop"});
}

TEST_F(DispatchBlocksTest, TransformValues)
{
    const TopoDS_Shape a = AddNamedBox("A");
    const TopoDS_Shape b = AddNamedBox("B", 5.0, 20.0);

    // A zero rotation axis is the kernel's construction error, which the frame reports.
    RotateObjectCommand rotate;
    // The block lets the kernel's exception escape rather than returning false, so reaching
    // ADD_FAILURE means nothing was thrown.
    try {
        runBlock("Rotate", {{"shapes", "A"}, {"axisZ", 0.0}}, &rotate);
        ADD_FAILURE() << "no construction error";
    } catch (const Standard_Failure& failure) {
        EXPECT_STREQ(failure.GetMessageString(), "gp_Dir() - input vector has zero norm");
    }

    // b is selected before a, which the color check below depends on.
    Select({b, a});
    MoveObjectCommand move;
    // Move names no shapes, so it works from the selection. CanExecute being true shows the
    // command was filled enough to run.
    const BlockRun moved = runBlock("Move", {{"dx", 5.0}}, &move);
    ASSERT_TRUE(moved.result);
    ASSERT_TRUE(move.CanExecute());

    // The color shape comes from the first selected shape, b. Only r is given, so g, b and alpha
    // stay at 1.0.
    ShapeColorCommand color{TopoDS_Shape(), QColor()};
    ASSERT_TRUE(runBlock("Color", {{"r", 0.5}}, &color).result);
    EXPECT_TRUE(color.GetShape().IsSame(b));
    EXPECT_EQ(color.GetNewValue(), QColor::fromRgbF(0.5f, 1.0f, 1.0f, 1.0f));

    ShapeMaterialCommand material{TopoDS_Shape(), QString()};
    // With a shapes list, the material goes to the first listed shape, A, even though B is also
    // listed.
    ASSERT_TRUE(runBlock("Material", {{"name", "Steel"}, {"shapes", QStringList{"A", "B"}}}, &material).result);
    EXPECT_EQ(material.GetNewValue(), "Steel");
    EXPECT_TRUE(material.GetShape().IsSame(a));

    // The command is preset to 0.5, and with no value given the block writes 0.0 over it.
    ShapeTransparencyCommand transparency{TopoDS_Shape(), 0.5};
    ASSERT_TRUE(runBlock("Transparency", {{"shapes", "A"}}, &transparency).result);
    EXPECT_DOUBLE_EQ(transparency.GetNewValue(), 0.0);
}

// EnableShape reports through the detail rather than a log line: an unmatched name gives
// resolve-shape-failed followed by the name, and nothing given with nothing selected gives
// no-shapes.
TEST_F(DispatchBlocksTest, EnableShapeWritesItsDetail)
{
    AddNamedBox("A");
    Select({});
    EXPECT_EQ(runBlock("EnableShape", {{"shapes", "Gone"}}, nullptr).detail, "EnableShape: resolve-shape-failed:Gone");
    EXPECT_EQ(runBlock("EnableShape", {}, nullptr).detail, "EnableShape: no-shapes");
}

TEST_F(DispatchBlocksTest, EditBlocks)
{
    const TopoDS_Shape a = AddNamedBox("A");
    struct Case
    {
        const char* name;
        QVariantMap args;
        bool accepted;
        const char* line;
    };
    // BoxEdit takes either all three sizes or none; two sizes are refused. Cylinder accepts an
    // angle alone. Cone and Sphere refuse without their sizes. TorusEdit applies the torus rules
    // to the values it was given before anything else. With radius alone, it reports the missing
    // sweepRadius.
    const std::vector<Case> cases = {
        {"BoxEdit", {{"length", 1.0}, {"width", 2.0}}, false, "[BoxEdit] length/width/height must all be provided when editing"},
        {"BoxEdit", {{"length", 1.0}, {"width", 2.0}, {"height", 3.0}, {"dirZ", 0.0}}, false, "[BoxEdit] invalid normal"},
        {"BoxEdit", {{"length", 1.0}, {"width", 2.0}, {"height", 3.0}}, true, ""},
        {"BoxEdit", {}, true, ""},
        {"CylinderEdit", {{"angle", 90.0}}, true, ""},
        {"ConeEdit", {{"angle", 90.0}}, false, "[ConeEdit] radius1/radius2/height must be provided when editing"},
        {"SphereEdit", {{"centerX", 1.0}}, false, "[SphereEdit] radius must be provided when editing"},
        {"TorusEdit", {{"radius", 10.0}, {"sweepRadius", 20.0}}, false, "Torus major radius must be greater than minor radius."},
        {"TorusEdit", {{"radius", 20.0}, {"sweepRadius", 5.0}, {"angle1", 10.0}}, false, "Torus angle1 must be within [-180, 0]."},
        {"TorusEdit", {{"radius", 20.0}}, false, "[TorusEdit] radius/sweepRadius must be provided when editing"},
    };
    for (const Case& c : cases) {
        const BlockRun run = runBlock(c.name, c.args, nullptr, true);
        EXPECT_EQ(run.result, c.accepted) << c.name;
        // An empty expected line means only the result is checked for that row.
        if (*c.line)
            EXPECT_TRUE(run.lines.join('\n').contains(QString::fromUtf8(c.line))) << run.lines.join(" / ").toStdString();
    }
}

TEST_F(DispatchBlocksTest, MeasurementNames)
{
    const TopoDS_Shape a = AddNamedBox("A", 10.0);
    const TopoDS_Shape b = AddNamedBox("B", 10.0, 30.0);
    AddNamedBox("C", 10.0, 60.0);
    const TopoDS_Shape e1 = AddNamedEdge("E1", 0, 0, 0, 10, 0, 0);
    const TopoDS_Shape e2 = AddNamedEdge("E2", 0, 0, 0, 0, 10, 0);

    // Three names for a two-shape measurement are refused, with the expected and actual counts in
    // the line.
    const BlockRun three = runAlias("distance", {{"shapes", QStringList{"A", "B", "C"}}});
    EXPECT_FALSE(three.result);
    EXPECT_TRUE(three.lines.join('\n').contains("distance: expected 2 shape(s), got 3"));

    Select({b, a});
    // The alias is matched after trimming and regardless of case, but the type field keeps the
    // text exactly as given. shape1 is B, the first selected shape.
    const BlockRun fromSelection = runAlias(" DISTANCE ", {});
    ASSERT_TRUE(fromSelection.result);
    EXPECT_DOUBLE_EQ(fromSelection.measurement.value("value").toDouble(), 20.0);
    EXPECT_EQ(fromSelection.measurement.value("shape1"), "B");
    EXPECT_EQ(fromSelection.measurement.value("type"), " DISTANCE ");

    const BlockRun angle = runAlias("Angle", {{"shapes", QStringList{"E1", "E2"}}});
    ASSERT_TRUE(angle.result);
    EXPECT_NEAR(angle.measurement.value("value").toDouble(), 90.0, 1e-9);
    // An angle between a box and an edge fails inside the measurement, not in the block.
    const BlockRun faceAngle = runAlias("Angle", {{"shapes", QStringList{"A", "E2"}}});
    EXPECT_FALSE(faceAngle.result);
    EXPECT_TRUE(faceAngle.lines.join('\n').contains("Angle: measurement failed"));

    // The lower-case alias still reports the canonical type name MassProperties, and shape names
    // the only measured shape.
    const BlockRun mass = runAlias("massproperties", {{"shapes", "A"}});
    ASSERT_TRUE(mass.result);
    EXPECT_EQ(mass.measurement.value("type"), "MassProperties");
    EXPECT_EQ(mass.measurement.value("shapeCount"), 1);
    EXPECT_NEAR(mass.measurement.value("volume").toDouble(), 1000.0, 1e-6);
    EXPECT_EQ(mass.measurement.value("shape"), "A");
}

TEST_F(DispatchBlocksTest, ViewNamesWithoutAViewer)
{
    const BlockRun missing = runAlias("View", {});
    EXPECT_FALSE(missing.result);
    // A view name without a preset is refused with exactly one line.
    EXPECT_EQ(missing.lines, QStringList{"[PyCmd] view command missing preset/view"});
    // The preset is trimmed and upper-cased to FITALL, and the run logs both the missing viewer
    // and the unsupported preset.
    const BlockRun noViewer = runAlias(" fitall ", {});
    EXPECT_FALSE(noViewer.result);
    EXPECT_TRUE(noViewer.lines.join('\n').contains("[PyCmd] setView: viewer not available"));
    EXPECT_TRUE(noViewer.lines.join('\n').contains("[PyCmd] unsupported view preset: \"FITALL\""));
}

TEST_F(DispatchBlocksTest, ReferenceAxisFromBaseAndDirection)
{
    ReferenceGeometryCommand axis;
    ASSERT_TRUE(runBlock("RefAxis", {{"baseX", 1.0}, {"dirX", 3.0}, {"dirZ", 0.0}, {"length", 10.0}}, &axis).result);
    ReferenceGeometryCommand plane;
    // Setting only normalZ to 0 makes the plane throw Standard_Failure instead of returning false,
    // so the other normal components default to 0.
    EXPECT_THROW(runBlock("RefPlane", {{"normalZ", 0.0}}, &plane), Standard_Failure);
}

} // namespace test_dispatch_blocks_cpp
