// Primitive edits through the service: every parameter sent (left-out values take their fixed
// defaults, nothing is read back from the shape), the checks of each kind in order, the edit of
// the named top-level shape only (never the selection), the command's failure with the status
// of the shape, and the argument check in front.
#include "ShapeEditTestSupport.h"

#include "TransformShapeEditReadings.h"

#include <QJsonDocument>

#include <array>

namespace test_transform_primitive_edits_cpp {

using namespace automation_test;
using namespace shape_edit_test;

namespace {

// Adds bounds and parametersOf to ShapeEditTest. Each test builds its own service and creates its
// shapes through that service's scripting object.
class AutomationTransformPrimitiveEditsTest : public ShapeEditTest
{
protected:
    // The shape's bounds: xmin, ymin, zmin, xmax, ymax, zmax.
    static std::array<double, 6> bounds(const QString& name)
    {
        // The name is looked up exactly as given, with no trimming. The callers pass the trimmed
        // name that the edit keeps.
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString());
        Bnd_Box box;
        // With both flags false, the box is built from the exact geometry, with no triangulation
        // and no tolerance enlargement. That keeps the 1e-6 comparisons below meaningful.
        BRepBndLib::AddOptimal(shape, box, false, false);
        std::array<double, 6> out{};
        box.Get(out[0], out[1], out[2], out[3], out[4], out[5]);
        return out;
    }

    // Reads an action's arguments into command parameters without running anything. It uses
    // EXPECT, so a refused read still returns whatever edit holds, and the caller's comparison
    // then fails with it.
    static QVariantMap parametersOf(const char* action, const char* args)
    {
        TransformReadings::PrimitiveEdit edit;
        QString refusal;
        EXPECT_TRUE(TransformReadings::readPrimitiveEdit(QStringLiteral("geometry.transform.") + QLatin1String(action),
                                                         QJsonDocument::fromJson(args).object().toVariantMap(), edit,
                                                         refusal));
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        // These parameters use the commands' camelCase keys, such as baseX and dirZ, while the
        // action arguments use snake_case, such as base_x.
        return edit.commandParameters;
    }
};

QString transform(const char* name)
{
    return QStringLiteral("geometry.transform.") + QLatin1String(name);
}

} // namespace

TEST_F(AutomationTransformPrimitiveEditsTest, EditBoxSendsTheDefaultPlacementWhateverTheBoxHas)
{
    TirvelAutomationService service;
    // Shapes made through the service's own scripting object land on that service's history. That
    // is why the undo checks in these tests reach them.
    PythonCommandManager* cad = ScriptingObjectOf(service);
    // The box starts at 50 on each axis. A result at the origin can therefore only come from the
    // sent default placement, never from reading the old box.
    ASSERT_FALSE(cad->createBoxAt("Box", 50, 50, 50, 4, 4, 4).isEmpty());
    const TopoDS_Shape before = ShapeLabelMgr::GetInstance()->GetShapeByName("Box");
    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(before);

    const QJsonObject result =
        Call(service, transform("edit_box"), R"({"shape": " Box ", "length": 20, "width": 10, "height": 5})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Edit-box transform completed.");
    const QJsonObject data = dataOf(result);
    // QJsonObject keeps its keys sorted, so this list is alphabetical rather than in the order the
    // action wrote them.
    EXPECT_EQ(data.keys(), (QStringList{"changed_in_place", "height", "length", "shape_name", "status", "width"}));
    EXPECT_DOUBLE_EQ(data.value("length").toDouble(), 20);
    EXPECT_DOUBLE_EQ(data.value("width").toDouble(), 10);
    EXPECT_DOUBLE_EQ(data.value("height").toDouble(), 5);
    EXPECT_EQ(data.value("shape_name").toString(), "Box");
    EXPECT_TRUE(data.value("changed_in_place").toBool());
    const QJsonObject status = statusOf(result);
    EXPECT_EQ(names(status.value("requested_shape_names")), QStringList{"Box"});
    EXPECT_EQ(names(status.value("result_shape_names")), QStringList{"Box"});
    EXPECT_EQ(names(status.value("existing_shape_names")), QStringList{"Box"});

    // Rebuilt at the origin along +Z on its own label, under its own name.
    const std::array<double, 6> box = bounds("Box");
    EXPECT_NEAR(box[0], 0, 1e-6);
    EXPECT_NEAR(box[2], 0, 1e-6);
    EXPECT_NEAR(box[3], 20, 1e-6);
    EXPECT_NEAR(box[4], 10, 1e-6);
    EXPECT_NEAR(box[5], 5, 1e-6);
    // The label is the same before and after. The edit replaces the shape on its own label instead
    // of adding one, in line with changed_in_place.
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeLabel(ShapeLabelMgr::GetInstance()->GetShapeByName("Box")), label);

    // On the service's history: undo puts the old box back.
    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    // Undo restores the old box, whose min x is 50 again.
    EXPECT_NEAR(bounds("Box")[0], 50, 1e-6);
}

TEST_F(AutomationTransformPrimitiveEditsTest, CommandParametersCarryEveryValueWithItsDefault)
{
    // Every placement value the action leaves out is still sent, as base 0,0,0 and direction
    // 0,0,1, together with each kind's full angles.
    EXPECT_EQ(parametersOf("edit_box", R"({"shape": "B", "length": 1, "width": 2, "height": 3})"),
              (QVariantMap{{"length", 1.0}, {"width", 2.0}, {"height", 3.0}, {"baseX", 0.0}, {"baseY", 0.0},
                           {"baseZ", 0.0}, {"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", 1.0}}));
    EXPECT_EQ(parametersOf("edit_cylinder", R"({"shape": "C", "radius": 1, "height": 2, "base_y": 4})"),
              (QVariantMap{{"radius", 1.0}, {"height", 2.0}, {"baseX", 0.0}, {"baseY", 4.0}, {"baseZ", 0.0},
                           {"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", 1.0}, {"angle", 360.0}}));
    // The string "7.5" is read as the number 7.5, whereas "abc" is refused in the argument test
    // below.
    EXPECT_EQ(parametersOf("edit_sphere", R"({"shape": "S", "radius": "7.5", "center_z": -1})"),
              (QVariantMap{{"radius", 7.5}, {"centerX", 0.0}, {"centerY", 0.0}, {"centerZ", -1.0}, {"angle1", -90.0},
                           {"angle2", 90.0}, {"angle3", 360.0}}));
    EXPECT_EQ(parametersOf("edit_cone", R"({"shape": "K", "radius1": 2, "radius2": 0, "height": 3, "angle": 90})"),
              (QVariantMap{{"radius1", 2.0}, {"radius2", 0.0}, {"height", 3.0}, {"baseX", 0.0}, {"baseY", 0.0},
                           {"baseZ", 0.0}, {"dirX", 0.0}, {"dirY", 0.0}, {"dirZ", 1.0}, {"angle", 90.0}}));
    EXPECT_EQ(parametersOf("edit_torus", R"({"shape": "T", "radius": 10, "sweep_radius": 2})"),
              (QVariantMap{{"radius", 10.0}, {"sweepRadius", 2.0}, {"baseX", 0.0}, {"baseY", 0.0}, {"baseZ", 0.0},
                           {"angle1", -180.0}, {"angle2", 180.0}, {"angle3", 360.0}}));

    // Other actions are not edits.
    TransformReadings::PrimitiveEdit edit;
    QString refusal;
    // readPrimitiveEdit answers false for an action that is not one of the five edits.
    EXPECT_FALSE(TransformReadings::readPrimitiveEdit(transform("edit_sweep"), {}, edit, refusal));
}

TEST_F(AutomationTransformPrimitiveEditsTest, ChecksInOrderWithEachKindsMessage)
{
    TirvelAutomationService service;
    PythonCommandManager* cad = ScriptingObjectOf(service);
    ASSERT_FALSE(cad->createBox("A", 4, 4, 4).isEmpty());
    ASSERT_FALSE(cad->createSphere("B", 3).isEmpty());
    // Box, cylinder, sphere and cone each have one message covering all their checks, whether the
    // shape or a size is at fault. The torus instead has one message per check.
    const QString box = "Edit-box transform requires shape, positive length, positive width, and positive height.";
    const QString cylinder = "Edit-cylinder transform requires shape, positive radius, and positive height.";
    const QString sphere = "Edit-sphere transform requires shape and positive radius.";
    // radius2 may be zero but not negative, while radius1 must be positive. So radius1 0 and
    // radius2 -1 both give this message.
    const QString cone = "Edit-cone transform requires shape, positive radius1, non-negative radius2, and positive height.";
    const struct
    {
        const char* action;
        const char* args;
        QString message;
    } cases[] = {
        {"edit_box", R"({"shape": "A", "length": 1, "width": 1})", box},
        {"edit_box", R"({"shape": "A", "length": 1, "width": 1, "height": -1})", box},
        // A reference passes the target check but names no shape to edit.
        {"edit_box", R"({"shape_ref": "0:1:1:1", "length": 1, "width": 1, "height": 1})", box},
        {"edit_box", R"({"shape": "  ", "shapes": ["A"], "length": 1, "width": 1, "height": 1})", box},
        {"edit_cylinder", R"({"shape": "A", "radius": 0, "height": 1})", cylinder},
        {"edit_cylinder", R"({"shape": "A", "radius": 1})", cylinder},
        {"edit_sphere", R"({"shapes": ["A"], "radius": 2})", sphere},
        {"edit_sphere", R"({"shape": "B", "radius": "0"})", sphere},
        {"edit_cone", R"({"shape": "A", "radius1": 2, "radius2": -1, "height": 1})", cone},
        {"edit_cone", R"({"shape": "A", "radius1": 0, "radius2": 1, "height": 1})", cone},
        {"edit_torus", R"({"shapes": ["A"], "radius": 0, "sweep_radius": 0})", "Edit-torus transform requires a target shape."},
        {"edit_torus", R"({"shape": "A", "radius": 10, "sweep_radius": 10})",
         "Torus major radius must be greater than minor radius."},
        {"edit_torus", R"({"shape": "A", "radius": 0, "sweep_radius": 1})", "Torus major radius must be positive."},
        {"edit_torus", R"({"shape": "A", "radius": 10, "sweep_radius": 1, "angle1": 10})",
         "Torus angle1 must be within [-180, 0]."},
    };
    // Taken once: no case may change the document, so one picture covers them all.
    const QStringList before = DocumentPicture();
    // For the torus, radius 0 with sweep_radius 1 gets the positive-radius message rather than the
    // comparison one. Positivity is therefore checked before radius is compared with sweep_radius.
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        // A plain refusal: no status.
        EXPECT_FALSE(dataOf(result).contains("status")) << c.args;
    }
    EXPECT_EQ(DocumentPicture(), before);

    // No target argument at all: the frame's refusal.
    const QJsonObject none = Call(service, transform("edit_sphere"), R"({"radius": 2})");
    // Without any target argument the frame refuses first, so the sphere's own checks and message
    // never come into play.
    EXPECT_EQ(none.value("message").toString(), "Transform action requires at least one shape.");
}

TEST_F(AutomationTransformPrimitiveEditsTest, OnlyTheNamedTopLevelShapeIsEdited)
{
    TirvelAutomationService service;
    PythonCommandManager* cad = ScriptingObjectOf(service);
    ASSERT_FALSE(cad->createSphere("A", 2).isEmpty());
    ASSERT_FALSE(cad->createSphere("B", 3).isEmpty());
    ASSERT_FALSE(cad->createBox("U", 1, 1, 1).isEmpty());

    // "shapes" A is only the status's requested name: "shape" B is edited.
    QJsonObject result = Call(service, transform("edit_sphere"), R"({"shapes": ["A"], "shape": "B", "radius": 7.5})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(dataOf(result).value("shape_name").toString(), "B");
    EXPECT_EQ(result.value("message").toString(), "Edit-sphere transform completed.");
    // B grows from radius 3 to 7.5 about the default centre at the origin, so its max x is 7.5. A
    // keeps its radius of 2.
    EXPECT_NEAR(bounds("B")[3], 7.5, 1e-6);
    EXPECT_NEAR(bounds("A")[3], 2, 1e-6);

    // A name no shape bears: refused, also while a shape is selected (which stays as it was).
    cad->selectShapeNames({"A"}, true);
    const QStringList before = DocumentPicture();
    result = Call(service, transform("edit_sphere"), R"({"shape": "Nope", "radius": 9})");
    // Unlike the argument refusals, a missing shape gets its own code and a status that lists it
    // as missing.
    EXPECT_EQ(result.value("code").toString(), "SHAPE_NOT_FOUND");
    EXPECT_EQ(result.value("message").toString(), "Edit-sphere transform requires an existing shape.");
    EXPECT_EQ(names(statusOf(result).value("missing_shape_names")), QStringList{"Nope"});
    EXPECT_EQ(DocumentPicture(), before);

    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } missing[] = {
        {"edit_box", R"({"shape": "Nope", "length": 1, "width": 1, "height": 1})", "Edit-box transform requires an existing shape."},
        {"edit_cylinder", R"({"shape": "Nope", "radius": 1, "height": 1})", "Edit-cylinder transform requires an existing shape."},
        {"edit_cone", R"({"shape": "Nope", "radius1": 1, "radius2": 0, "height": 1})",
         "Edit-cone transform requires an existing shape."},
        {"edit_torus", R"({"shape": "Nope", "radius": 3, "sweep_radius": 1})", "Edit-torus transform requires an existing shape."},
    };
    // Each kind refuses an unknown name the same way, with its own message. The selection of A is
    // never taken instead.
    for (const auto& c : missing) {
        result = Call(service, transform(c.action), c.args);
        EXPECT_EQ(result.value("code").toString(), "SHAPE_NOT_FOUND") << c.action;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.action;
    }
    EXPECT_EQ(DocumentPicture(), before);

    // A consumed feature input is not a top-level shape.
    consume(ShapeLabelMgr::GetInstance()->GetShapeByName("A"), ShapeLabelMgr::GetInstance()->GetShapeByName("U"));
    // A is now an input consumed by U's feature. It is reported under hidden_shape_names rather
    // than as missing, and it stays unedited at radius 2.
    result = Call(service, transform("edit_sphere"), R"({"shape": "A", "radius": 9})");
    EXPECT_EQ(result.value("code").toString(), "SHAPE_NOT_FOUND");
    EXPECT_EQ(names(statusOf(result).value("hidden_shape_names")), QStringList{"A"});
    EXPECT_NEAR(bounds("A")[3], 2, 1e-6);
}

TEST_F(AutomationTransformPrimitiveEditsTest, CommandFailureReportsTheShapesStatus)
{
    TirvelAutomationService service;
    PythonCommandManager* cad = ScriptingObjectOf(service);
    ASSERT_FALSE(cad->createCylinder("Cyl", 2, 5).isEmpty());
    const QStringList before = DocumentPicture();

    // The action's checks pass; the command refuses the zero direction.
    const QJsonObject result = Call(
        service, transform("edit_cylinder"), R"({"shape": "Cyl", "radius": 1, "height": 1, "dir_x": 0, "dir_y": 0, "dir_z": 0})");
    // The zero direction reaches the command and fails there, so the code is
    // SCRIPT_EXECUTION_FAILED and the message comes from the command, not the action.
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(result.value("message").toString(), "CylinderEdit failed.");
    // On command failure the data is the status alone: no radius or height is echoed, though the
    // status still names Cyl as existing.
    EXPECT_EQ(dataOf(result).keys(), QStringList{"status"});
    EXPECT_EQ(names(statusOf(result).value("requested_shape_names")), QStringList{"Cyl"});
    EXPECT_EQ(names(statusOf(result).value("existing_shape_names")), QStringList{"Cyl"});
    // The failed command leaves no partial edit behind.
    EXPECT_EQ(DocumentPicture(), before);
}

TEST_F(AutomationTransformPrimitiveEditsTest, EachKindEditsItsPrimitive)
{
    TirvelAutomationService service;
    PythonCommandManager* cad = ScriptingObjectOf(service);
    ASSERT_FALSE(cad->createCylinder("Cyl", 2, 5).isEmpty());
    ASSERT_FALSE(cad->createCone("Cone", 3, 1, 4).isEmpty());
    ASSERT_FALSE(cad->createTorus("Tor", 10, 2).isEmpty());

    QJsonObject result = Call(service, transform("edit_cylinder"), R"({"shape": "Cyl", "radius": 3, "height": 8, "base_x": 10})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Edit-cylinder transform completed.");
    // Only the values the kind takes are echoed, so the cylinder shows radius and height but no
    // placement.
    EXPECT_EQ(dataOf(result).keys(), (QStringList{"changed_in_place", "height", "radius", "shape_name", "status"}));
    // Centred at base_x 10 with radius 3, the cylinder's min x is 10 - 3 = 7. With the default +Z
    // direction from z 0 its max z is the height, 8.
    EXPECT_NEAR(bounds("Cyl")[0], 7, 1e-6);
    EXPECT_NEAR(bounds("Cyl")[5], 8, 1e-6);

    // A point cone is allowed.
    result = Call(service, transform("edit_cone"), R"({"shape": "Cone", "radius1": 2, "radius2": 0, "height": 6})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Edit-cone transform completed.");
    EXPECT_EQ(dataOf(result).keys(), (QStringList{"changed_in_place", "height", "radius1", "radius2", "shape_name", "status"}));
    // With the default base at z 0 along +Z, the cone's max z equals its height, 6.
    EXPECT_NEAR(bounds("Cone")[5], 6, 1e-6);

    result = Call(service, transform("edit_torus"), R"({"shape": "Tor", "radius": 20, "sweep_radius": 3})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Edit-torus transform completed.");
    EXPECT_EQ(dataOf(result).keys(), (QStringList{"changed_in_place", "radius", "shape_name", "status", "sweep_radius"}));
    EXPECT_DOUBLE_EQ(dataOf(result).value("sweep_radius").toDouble(), 3);
    // At the default centre the torus reaches x = radius + sweep_radius = 20 + 3 = 23.
    EXPECT_NEAR(bounds("Tor")[3], 23, 1e-3);
}

TEST_F(AutomationTransformPrimitiveEditsTest, RefusedArgumentsChangeNothing)
{
    TirvelAutomationService service;
    PythonCommandManager* cad = ScriptingObjectOf(service);
    ASSERT_FALSE(cad->createBox("A", 4, 4, 4).isEmpty());
    const QStringList before = DocumentPicture();
    // Each key is refused for the kind it is sent to. A box takes no angle, a sphere is placed by
    // center_x rather than base_x, and a torus takes no direction. A null value counts as a wrong
    // type, not as a missing value.
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        // The command's own keys are not arguments.
        {"edit_box", R"({"shape": "A", "length": 1, "width": 1, "height": 1, "baseX": 50})", "Unexpected argument: baseX"},
        {"edit_box", R"({"shape": "A", "length": 1, "width": 1, "height": 1, "angle": 90})", "Unexpected argument: angle"},
        {"edit_sphere", R"({"shape": "A", "radius": 1, "base_x": 1})", "Unexpected argument: base_x"},
        {"edit_torus", R"({"shape": "A", "radius": 3, "sweep_radius": 1, "dir_z": 1})", "Unexpected argument: dir_z"},
        {"edit_cone", R"({"shape": "A", "radius1": 1, "radius2": 0, "height": 1, "name": "K"})", "Unexpected argument: name"},
        {"edit_sphere", R"({"shape": "A", "radius": "abc"})", "arguments.radius has wrong type. Expected number."},
        {"edit_box", R"({"shape": "A", "length": [1], "width": 1, "height": 1})",
         "arguments.length has wrong type. Expected number."},
        {"edit_cylinder", R"({"shape": "A", "radius": 1, "height": 1, "angle": true})",
         "arguments.angle has wrong type. Expected number."},
        {"edit_cone", R"({"shape": {"name": "A"}, "radius1": 1, "radius2": 0, "height": 1})",
         "arguments.shape has wrong type. Expected string."},
        {"edit_torus", R"({"shape": "A", "radius": 3, "sweep_radius": null})",
         "arguments.sweep_radius has wrong type. Expected number."},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
    }
    // No refused edit touched the document.
    EXPECT_EQ(DocumentPicture(), before);
    // Only the creation is on the history.
    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    // The first undo takes back the box creation and the second finds nothing. That shows no
    // refused edit reached the history.
    EXPECT_FALSE(Call(service, "edit.undo").value("ok").toBool());
}

TEST_F(AutomationTransformPrimitiveEditsTest, AssistantArgumentSetsPass)
{
    TirvelAutomationService service;
    PythonCommandManager* cad = ScriptingObjectOf(service);
    ASSERT_FALSE(cad->createBox("Box", 4, 4, 4).isEmpty());
    ASSERT_FALSE(cad->createCylinder("Cyl", 2, 5).isEmpty());
    ASSERT_FALSE(cad->createSphere("Sph", 2).isEmpty());
    ASSERT_FALSE(cad->createCone("Cone", 3, 1, 4).isEmpty());
    ASSERT_FALSE(cad->createTorus("Tor", 10, 2).isEmpty());
    // Each kind is sent once with only its required values and once with every optional placement
    // and angle set.
    const struct
    {
        const char* action;
        const char* args;
    } sets[] = {
        {"edit_box", R"({"shape": "Box", "length": 5, "width": 6, "height": 7})"},
        {"edit_box",
         R"({"shape": "Box", "length": 5, "width": 6, "height": 7, "base_x": 1, "base_y": 2, "base_z": 3, "dir_x": 0, "dir_y": 1, "dir_z": 0})"},
        {"edit_cylinder", R"({"shape": "Cyl", "radius": 1, "height": 2})"},
        {"edit_cylinder",
         R"({"shape": "Cyl", "radius": 1, "height": 2, "base_x": 1, "base_y": 2, "base_z": 3, "dir_x": 1, "dir_y": 0, "dir_z": 0, "angle": 180})"},
        {"edit_sphere", R"({"shape": "Sph", "radius": 3})"},
        {"edit_sphere",
         R"({"shape": "Sph", "radius": 3, "center_x": 1, "center_y": 2, "center_z": 3, "angle1": -45, "angle2": 45, "angle3": 270})"},
        {"edit_cone", R"({"shape": "Cone", "radius1": 2, "radius2": 1, "height": 3})"},
        {"edit_cone",
         R"({"shape": "Cone", "radius1": 2, "radius2": 1, "height": 3, "base_x": 1, "base_y": 2, "base_z": 3, "dir_x": 0, "dir_y": 0, "dir_z": 1, "angle": 270})"},
        {"edit_torus", R"({"shape": "Tor", "radius": 8, "sweep_radius": 2})"},
        {"edit_torus",
         R"({"shape": "Tor", "radius": 8, "sweep_radius": 2, "base_x": 1, "base_y": 2, "base_z": 3, "angle1": -90, "angle2": 90, "angle3": 180})"},
    };
    // The sets run in turn against the same shapes, so each edit starts from the shape the
    // previous set left.
    for (const auto& set : sets) {
        const QJsonObject result = CallAssistantSet(service, transform(set.action), set.args);
        EXPECT_TRUE(result.value("ok").toBool()) << set.args << " " << result.value("message").toString().toStdString();
    }
}

} // namespace test_transform_primitive_edits_cpp
