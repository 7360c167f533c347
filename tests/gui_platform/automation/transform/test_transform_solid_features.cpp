// Solid features through the service: chamfer and fillet (a change in place or new shapes,
// found by name), shell, offset, split, draft and slice (named by what the method answers), on
// the frame's target list only: references that match nothing never let the selection in.
// The per-edge fillet entries and the argument check in front.
#include "ShapeEditTestSupport.h"

#include "AutomationShapeStatus.h"
#include "TransformShapeEditReadings.h"

#include <QJsonDocument>

namespace test_transform_solid_features_cpp {

using namespace automation_test;
using namespace shape_edit_test;
using scripting_test::AddNamedBox;

namespace {

// Fixture over ShapeEditTest with two static helpers: one addresses a shape by reference, the
// other measures a shape by its face count.
class AutomationTransformSolidFeaturesTest : public ShapeEditTest
{
protected:
    // Builds the text that a request's "shape_ref" or "shape_refs" takes: the label ShapeLabelMgr
    // holds for the shape, turned into its entry text by AutomationShapes::labelEntry. A shape
    // changed in place is looked up again by name before its reference is taken, as the offset
    // step further down does.
    static QString refOf(const TopoDS_Shape& shape)
    {
        return AutomationShapes::labelEntry(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape));
    }
    // Reads the face count of a named shape through a fresh PythonCommandManager on each call; a
    // missing "faceCount" key reads as 0 through toInt. Face counts are how these tests see a
    // feature land: a box has 6, one chamfered edge makes 7 and two filleted edges make 8.
    static int faceCount(const QString& name)
    {
        PythonCommandManager cad;
        return cad.shapeTopologyInfo(name).value("faceCount").toInt();
    }
};

// Builds the full action id: transform("chamfer") gives "geometry.transform.chamfer".
QString transform(const char* name)
{
    return QStringLiteral("geometry.transform.") + QLatin1String(name);
}

} // namespace

// Chamfer and fillet name their input in both "shape_names" and the status, create nothing and set
// "changed_in_place". Both steps are then undone in reverse order through the service's own
// "edit.undo".
TEST_F(AutomationTransformSolidFeaturesTest, ChamferAndFilletChangeTheirInputsInPlace)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    AddNamedBox("B", 10.0, 20.0);
    // Read before the chamfer, so it can be checked both after the change and after the last undo.
    const int facesBefore = faceCount("A");

    // A position beyond the last edge is ignored.
    QJsonObject result = Call(service, transform("chamfer"), R"({"shapes": ["A"], "distance": 1, "edge_indices": [0, 999]})");
    // ASSERT rather than EXPECT, because every later check reads the data of a successful result;
    // the message is printed to show why a call failed.
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Chamfer transform completed.");
    QJsonObject data = dataOf(result);
    EXPECT_EQ(names(data.value("source_shape_names")), QStringList{"A"});
    EXPECT_EQ(names(data.value("shape_names")), QStringList{"A"});
    EXPECT_TRUE(names(data.value("created_shape_names")).isEmpty());
    EXPECT_TRUE(data.value("changed_in_place").toBool());
    EXPECT_DOUBLE_EQ(data.value("distance").toDouble(), 1);
    EXPECT_EQ(names(statusOf(result).value("result_shape_names")), QStringList{"A"});
    EXPECT_EQ(names(statusOf(result).value("existing_shape_names")), QStringList{"A"});
    // Only edge 0 is chamfered, because 999 is past the last edge, so one face is added: 6 become
    // 7.
    EXPECT_EQ(faceCount("A"), facesBefore + 1);

    // Per-edge entries without a constant radius: edge 0 at 2.5, edge 7 from 1 to 3; the 0 is
    // dropped.
    result = Call(service, transform("fillet"),
                  R"({"shapes": ["B"], "edge_radii": [2.5, 0, {"edgeIndex": 7, "r1": 1, "r2": 3}]})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Fillet transform completed.");
    data = dataOf(result);
    EXPECT_TRUE(data.value("changed_in_place").toBool());
    // No "radius" was sent, so the echoed constant radius is 0 and the per-edge entries carry the
    // values.
    EXPECT_DOUBLE_EQ(data.value("radius").toDouble(), 0);
    // Edges 0 and 7 each gain one fillet face: 6 + 2 = 8. The dropped 0 entry adds none.
    EXPECT_EQ(faceCount("B"), 8);

    // Both on the service's history.
    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    // The first undo takes back the last change, the fillet, so B is a plain box with 6 faces
    // again while A keeps its chamfer.
    EXPECT_EQ(faceCount("B"), 6);
    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    // The second undo reaches the chamfer, and A is back to the count read before it.
    EXPECT_EQ(faceCount("A"), facesBefore);
}

// Each case passes the argument check and reaches a command that refuses it, so the answer is
// SCRIPT_EXECUTION_FAILED and not INVALID_ARGUMENT. Most rows leave out the distance, radius,
// thickness or plane direction; the last names a shape that does not exist.
TEST_F(AutomationTransformSolidFeaturesTest, ZeroValuesGoToTheCommandsWhichRefuseThem)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    // Each row holds the action, the JSON text sent and the exact failure message the service must
    // answer.
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        {"chamfer", R"({"shapes": ["A"]})", "Chamfer transform failed."},
        {"fillet", R"({"shapes": ["A"], "edge_radii": [0, {"edgeIndex": 1}]})", "Fillet transform failed."},
        {"fillet", R"({"shapes": ["A"]})", "Fillet transform failed."},
        {"shell", R"({"shapes": ["A"], "name": "S"})", "Shell transform failed."},
        {"split", R"({"shapes": ["A"], "name": "S", "base_z": 5})", "Split transform failed."},
        {"slice", R"({"shapes": ["A"], "name": "S", "base_z": 5})", "Slice transform failed."},
        {"draft", R"({"shapes": ["A"], "name": "S", "angle_deg": 5})", "Draft transform failed."},
        // Names that find nothing are skipped; with none left the command refuses.
        {"chamfer", R"({"shapes": ["Nope"], "distance": 1})", "Chamfer transform failed."},
    };
    // Compared once after the whole loop, so a change left behind by any case fails the test.
    const QStringList before = DocumentPicture();
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        // The data of a failed command holds only the "status" key: it has no argument echoes and
        // no shape names.
        EXPECT_EQ(dataOf(result).keys(), QStringList{"status"}) << c.args;
    }
    EXPECT_EQ(DocumentPicture(), before);
}

// Shell, offset, split and slice each report what they made, and each works on its own box so one
// step's result is never the next step's input. Offset and split echo the requested name. Shell
// and slice are only required to answer a non-empty name, and the shell's name must match the
// status's "result_shape_names".
TEST_F(AutomationTransformSolidFeaturesTest, NamedResultsOfTheMethods)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    AddNamedBox("B", 10.0, 20.0);
    AddNamedBox("C", 10.0, 40.0);
    AddNamedBox("D", 10.0, 60.0);

    QJsonObject result =
        Call(service, transform("shell"), R"({"shapes": ["A"], "name": "Hollow", "thickness": 1, "face_indices": [0]})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Shell transform completed.");
    QJsonObject data = dataOf(result);
    // The shell keeps its input's label: the method answers the shape it finds there.
    const QString shelled = data.value("shape_name").toString();
    EXPECT_FALSE(shelled.isEmpty());
    EXPECT_EQ(names(data.value("source_shape_names")), QStringList{"A"});
    EXPECT_DOUBLE_EQ(data.value("thickness").toDouble(), 1);
    // "face_indices": [0] comes back as an array with one entry.
    EXPECT_EQ(data.value("face_indices").toArray().size(), 1);
    EXPECT_EQ(names(statusOf(result).value("result_shape_names")), QStringList{shelled});

    // Offset takes a single "shape" string instead of the "shapes" list and answers
    // "source_shape_name" in the singular.
    result = Call(service, transform("offset"), R"({"shape": "B", "name": "Grown", "distance": 1})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Offset transform completed.");
    data = dataOf(result);
    EXPECT_EQ(data.value("shape_name").toString(), "Grown");
    EXPECT_EQ(data.value("source_shape_name").toString(), "B");
    EXPECT_DOUBLE_EQ(data.value("distance").toDouble(), 1);

    // A split by the plane through height 5 with normal +z; only the result's name and its source
    // are checked, not the pieces.
    result = Call(service, transform("split"), R"({"shapes": ["C"], "name": "Halves", "base_z": 5, "dir_z": 1})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Split transform completed.");
    data = dataOf(result);
    EXPECT_EQ(data.value("shape_name").toString(), "Halves");
    EXPECT_EQ(names(data.value("source_shape_names")), QStringList{"C"});

    result = Call(service, transform("slice"), R"({"shapes": ["D"], "name": "Sliced", "base_z": 5, "dir_z": 1})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Slice transform completed.");
    EXPECT_EQ(names(dataOf(result).value("source_shape_names")), QStringList{"D"});
    // Slice's name is not compared with "Sliced", only required to be present.
    EXPECT_FALSE(dataOf(result).value("shape_name").toString().isEmpty());
}

// "face_indices" is echoed whenever the request has it, even as an empty array, and is left out
// when the request lacks it: A is sent an empty list, B none.
TEST_F(AutomationTransformSolidFeaturesTest, ShellEchoesFaceIndicesOnlyWhenGiven)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    AddNamedBox("B", 10.0, 20.0);
    QJsonObject result = Call(service, transform("shell"), R"({"shapes": ["A"], "name": "S1", "thickness": 1, "face_indices": []})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    // ASSERT, so the next line never reads a missing key as an empty array, which would pass
    // either way.
    ASSERT_TRUE(dataOf(result).contains("face_indices"));
    EXPECT_TRUE(dataOf(result).value("face_indices").toArray().isEmpty());
    result = Call(service, transform("shell"), R"({"shapes": ["B"], "name": "S2", "thickness": 1})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_FALSE(dataOf(result).contains("face_indices"));
}

// Targets come only from the request. A reference picks A while B is selected, and references that
// match nothing make every action refuse with INVALID_ARGUMENT instead of falling back to the
// selection.
TEST_F(AutomationTransformSolidFeaturesTest, TargetsByReferenceAndNeverTheSelection)
{
    TirvelAutomationService service;
    const TopoDS_Shape a = AddNamedBox("A");
    const TopoDS_Shape b = AddNamedBox("B", 10.0, 20.0);
    // B is selected first, so any use of the selection would show up in B's face count.
    scripting_test::Select({b});

    // A reference that resolves is handed on as the shape's name.
    QJsonObject result =
        Call(service, transform("chamfer"), QStringLiteral(R"({"shape_ref": "%1", "distance": 1})").arg(refOf(a)));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(names(dataOf(result).value("shape_names")), QStringList{"A"});
    // With no edge_indices the chamfer takes every edge of the box: 6 faces + 12 edge faces + 8
    // corner faces = 26.
    EXPECT_EQ(faceCount("A"), 26); // every edge
    // B, the selected box, keeps its 6 faces.
    EXPECT_EQ(faceCount("B"), 6);

    // Offset takes the first target when "shape" is not given.
    const QString chamfered = refOf(ShapeLabelMgr::GetInstance()->GetShapeByName("A"));
    result = Call(service, transform("offset"), QStringLiteral(R"({"shape_refs": ["%1"], "name": "O", "distance": 1})").arg(chamfered));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(dataOf(result).value("source_shape_name").toString(), "A");

    // References that match nothing: refused before anything runs, the selected B untouched.
    scripting_test::Select({b});
    const QStringList before = DocumentPicture();
    for (const char* action : {"chamfer", "fillet", "shell", "offset", "split", "draft", "slice"}) {
        // Both "shape_refs" and "shape_ref" are given and neither resolves, so each action's
        // target list is empty.
        result = Call(service, transform(action), R"({"shape_refs": ["9:9:9"], "shape_ref": "8:8"})");
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << action;
        EXPECT_EQ(result.value("message").toString(), "Transform action requires at least one shape.") << action;
    }
    EXPECT_EQ(DocumentPicture(), before);
    // The last change on the history is still the offset's.
    const QStringList shapes = scripting_test::ShapeNames();
    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_EQ(scripting_test::ShapeNames().size(), shapes.size() - 1);
}

// Each edge_radii entry must be a number or an object whose members are numbers. A wrong kind is
// refused with the path of the bad value, and the static readActionParameters gives the same
// message as a call through the service. Nothing reaches the document or the history.
TEST_F(AutomationTransformSolidFeaturesTest, EdgeRadiiEntriesAreNumbersOrObjectsOfNumbers)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    const QStringList before = DocumentPicture();
    const struct
    {
        const char* args;
        const char* message;
        const char* argument;
    } cases[] = {
        {R"({"shapes": ["A"], "edge_radii": [1, "wide"]})", "arguments.edge_radii[1] has wrong type. Expected number or object.",
         "arguments.edge_radii[1]"},
        {R"({"shapes": ["A"], "edge_radii": [[1, 2]]})", "arguments.edge_radii[0] has wrong type. Expected number or object.",
         "arguments.edge_radii[0]"},
        {R"({"shapes": ["A"], "edge_radii": [true]})", "arguments.edge_radii[0] has wrong type. Expected number or object.",
         "arguments.edge_radii[0]"},
        {R"({"shapes": ["A"], "edge_radii": [{"edgeIndex": 1, "size": 2}]})",
         "Unexpected argument: arguments.edge_radii[0].size", "arguments.edge_radii[0].size"},
        {R"({"shapes": ["A"], "edge_radii": [2, {"radius": "big"}]})",
         "arguments.edge_radii[1].radius has wrong type. Expected number.", "arguments.edge_radii[1].radius"},
        {R"({"shapes": ["A"], "edge_radii": [{"r1": [1]}]})", "arguments.edge_radii[0].r1 has wrong type. Expected number.",
         "arguments.edge_radii[0].r1"},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform("fillet"), c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        EXPECT_EQ(dataOf(result).value("argument").toString(), c.argument) << c.args;
        // Every refusal lists the allowed arguments, and edge_radii must be among them.
        EXPECT_TRUE(names(dataOf(result).value("allowed_arguments")).contains("edge_radii")) << c.args;
        // The same check without a service: the request's JSON text, turned into a QVariantMap,
        // must yield the refusal message as a string.
        EXPECT_EQ(TirvelAutomationService::readActionParameters(transform("fillet"),
                                                                QJsonDocument::fromJson(c.args).object().toVariantMap()),
                  QString::fromLatin1(c.message));
    }
    EXPECT_EQ(DocumentPicture(), before);
    // Undo fails because no refused call recorded a change on the service's history, and the box
    // added by AddNamedBox is not on it either.
    EXPECT_FALSE(Call(service, "edit.undo").value("ok").toBool());

    // Numbers as text, and every member name, pass.
    const QVariantMap good = QJsonDocument::fromJson(
        R"({"shapes": ["A"], "edge_radii": ["1.5", {"edgeIndex": 2, "radius": 1, "radiusStart": 1, "radiusEnd": 2, "r1": 1, "r2": 2}]})")
                                 .object()
                                 .toVariantMap();
    // checkRequestArguments accepts the map and readActionParameters answers an empty message for
    // it.
    EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(transform("fillet"), good));
    EXPECT_TRUE(TirvelAutomationService::readActionParameters(transform("fillet"), good).isEmpty());
}

// One chamfer runs first, so the history holds exactly one change. Each refused request must then
// leave both the document and that history as they were.
TEST_F(AutomationTransformSolidFeaturesTest, RefusedArgumentsChangeNothing)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    ASSERT_TRUE(Call(service, transform("chamfer"), R"({"shapes": ["A"], "distance": 1})").value("ok").toBool());
    const QStringList before = DocumentPicture();
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        {"chamfer", R"({"shapes": ["A"], "distance": 1, "edgeIndices": [1]})", "Unexpected argument: edgeIndices"},
        {"fillet", R"({"shapes": ["A"], "radius": 1, "name": "F"})", "Unexpected argument: name"},
        {"offset", R"({"shape": "A", "distance": 1, "angle_deg": 1})", "Unexpected argument: angle_deg"},
        {"draft", R"({"shapes": ["A"], "angleDeg": 3})", "Unexpected argument: angleDeg"},
        {"chamfer", R"({"shapes": ["A"], "distance": "far"})", "arguments.distance has wrong type. Expected number."},
        {"chamfer", R"({"shapes": ["A"], "distance": 1, "edge_indices": [1.5]})",
         "arguments.edge_indices[0] has wrong type. Expected integer."},
        {"chamfer", R"({"shapes": ["A"], "distance": 1, "edge_indices": 3})",
         "arguments.edge_indices has wrong type. Expected array of integer."},
        {"shell", R"({"shapes": ["A"], "thickness": 1, "face_indices": ["top"]})",
         "arguments.face_indices[0] has wrong type. Expected integer."},
        {"shell", R"({"shapes": ["A"], "thickness": 1, "face_indices": [1e12]})",
         "arguments.face_indices[0] is out of range. Expected a whole number from -2147483648 to 2147483647."},
        {"fillet", R"({"shapes": ["A"], "radius": 1, "edge_radii": {"0": 1}})",
         "arguments.edge_radii has wrong type. Expected array."},
        {"split", R"({"shapes": ["A"], "name": ["S"], "dir_z": 1})", "arguments.name has wrong type. Expected string."},
        {"slice", R"({"shapes": [1, ["A"]], "dir_z": 1})", "arguments.shapes[1] has wrong type. Expected string."},
        {"draft", R"({"shapes": ["A"], "dir_z": null})", "arguments.dir_z has wrong type. Expected number."},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
    }
    EXPECT_EQ(DocumentPicture(), before);
    // The single undo succeeds on the first chamfer and a second undo fails, so no refused request
    // was recorded.
    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_FALSE(Call(service, "edit.undo").value("ok").toBool());
}

// Seven boxes, S0 to S6, one per row, so each action works on a box no other row touched.
TEST_F(AutomationTransformSolidFeaturesTest, AssistantArgumentSetsPass)
{
    TirvelAutomationService service;
    for (int i = 0; i < 7; ++i)
        AddNamedBox(QStringLiteral("S%1").arg(i), 10.0, 20.0 * i);
    const struct
    {
        const char* action;
        const char* args;
    } sets[] = {
        {"slice", R"({"name": "R0", "shapes": ["S0"], "dir_x": 0, "dir_y": 0, "dir_z": 1, "base_x": 0, "base_y": 0, "base_z": 5})"},
        {"shell", R"({"name": "R1", "shapes": ["S1"], "thickness": 1, "face_indices": [0, 1]})"},
        {"offset", R"({"name": "R2", "shape": "S2", "distance": 1})"},
        {"split", R"({"name": "R3", "shapes": ["S3"], "dir_x": 0, "dir_y": 0, "dir_z": 1, "base_z": 5})"},
        {"draft", R"({"name": "R4", "shapes": ["S4"], "angle_deg": 3, "dir_x": 0, "dir_y": 0, "dir_z": 1, "base_x": 0, "base_y": 0, "base_z": 0})"},
        {"fillet", R"({"shapes": ["S5"], "radius": 1})"},
        {"chamfer", R"({"shapes": ["S6"], "distance": 1, "edge_indices": [0, 2]})"},
    };
    for (const auto& set : sets) {
        const QJsonObject result = CallAssistantSet(service, transform(set.action), set.args);
        // Every set must pass the argument check.
        EXPECT_NE(result.value("code").toString(), "INVALID_ARGUMENT") << set.args;
        // draft is only required to pass the check, not to succeed.
        if (QLatin1String(set.action) != QLatin1String("draft"))
            EXPECT_TRUE(result.value("ok").toBool()) << set.args << " " << result.value("message").toString().toStdString();
    }
}

} // namespace test_transform_solid_features_cpp
