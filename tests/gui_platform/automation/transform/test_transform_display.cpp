// Display attributes of one shape through the service: visibility, transparency, colour and
// material as undoable commands on the service's own history, the enabled flag and display
// mode written straight to the label (also with no viewer), the target chosen from "shape"
// before "shapes", and the argument check in front of all twelve actions.
#include "ShapeEditTestSupport.h"

#include "AutomationShapeStatus.h"
#include "SarnTopGUIManager.h"

#include <QJsonDocument>

namespace test_transform_display_cpp {

using namespace automation_test;
using namespace shape_edit_test;
using scripting_test::AddNamedBox;

namespace {

class AutomationTransformDisplayTest : public ShapeEditTest
{
protected:
    // A box made as the creation action makes it (with the default material on its label), on
    // a scripting object of its own so that the service's history stays empty.
    TopoDS_Shape createBox(const QString& name)
    {
        EXPECT_EQ(m_maker.createBox(name, 4, 4, 4), name);
        return ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString());
    }

    static double colorComponent(const TopoDS_Shape& shape, int index)
    {
        double rgb[3] = {0, 0, 0};
        ShapeLabelMgr::GetInstance()->GetShapeColor(shape, rgb[0], rgb[1], rgb[2]);
        return rgb[index];
    }

    PythonCommandManager m_maker;
};

const char* const kSingleShapeActions[] = {
    "get_visibility", "set_visibility", "get_transparency", "set_transparency", "get_color",        "set_color",
    "get_material",   "set_material",   "get_enabled",      "enable_shape",     "get_display_mode", "set_display_mode",
};

QString transform(const char* name)
{
    return QStringLiteral("geometry.transform.") + QLatin1String(name);
}

} // namespace

TEST_F(AutomationTransformDisplayTest, QueriesReadTheLabelOfTheNamedShape)
{
    TirvelAutomationService service;
    const TopoDS_Shape a = AddNamedBox("A");
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    labels->SetShapeTransparent(a, 0.4);
    double r = 0.2, g = 0.4, b = 0.6;
    labels->SetShapeColor(a, r, g, b);

    QJsonObject result = Call(service, transform("get_visibility"), R"({"shape": " A "})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Visibility retrieved.");
    EXPECT_EQ(dataOf(result).value("shape").toString(), "A");
    EXPECT_TRUE(dataOf(result).value("visible").toBool());
    EXPECT_EQ(names(statusOf(result).value("result_shape_names")), QStringList{"A"});

    result = Call(service, transform("get_transparency"), R"({"shapes": ["A"]})");
    EXPECT_EQ(result.value("message").toString(), "Transparency retrieved.");
    EXPECT_DOUBLE_EQ(dataOf(result).value("value").toDouble(), 0.4);

    result = Call(service, transform("get_color"), R"({"shape": "A"})");
    EXPECT_EQ(result.value("message").toString(), "Color retrieved.");
    EXPECT_NEAR(dataOf(result).value("g").toDouble(), 0.4, 1e-6);
    EXPECT_NEAR(dataOf(result).value("b").toDouble(), 0.6, 1e-6);

    // Never set: the defaults of a new shape.
    result = Call(service, transform("get_display_mode"), R"({"shape": "A"})");
    EXPECT_EQ(result.value("message").toString(), "Display mode retrieved.");
    EXPECT_EQ(dataOf(result).value("mode").toString(), "surface");
    EXPECT_FALSE(dataOf(result).value("is_wireframe").toBool());
    result = Call(service, transform("get_enabled"), R"({"shape": "A"})");
    EXPECT_EQ(result.value("message").toString(), "Enabled state retrieved.");
    EXPECT_TRUE(dataOf(result).value("enabled").toBool());
    result = Call(service, transform("get_material"), R"({"shape": "A"})");
    EXPECT_EQ(result.value("message").toString(), "Material retrieved.");
    EXPECT_EQ(dataOf(result).value("material").toString(),
              QString::fromStdString(labels->GetShapeMaterial(a)));
}

TEST_F(AutomationTransformDisplayTest, ShapeWinsOverShapesAndReferencesNameNoTarget)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    const TopoDS_Shape b = AddNamedBox("B", 5.0);
    AddNamedBox("C", 3.0);

    // "shape" A with "shapes" B, C: A is read and reported; B and C are the requested names.
    const struct
    {
        const char* action;
        const char* args;
    } named[] = {
        {"get_visibility", R"({"shape": "A", "shapes": ["B", "C"]})"},
        {"set_transparency", R"({"shape": "A", "shapes": ["B", "C"]})"},
        {"get_material", R"({"shape": "A", "shapes": ["B", "C"]})"},
        {"set_display_mode", R"({"shape": "A", "shapes": ["B", "C"], "mode": "surface"})"},
    };
    for (const auto& c : named) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        ASSERT_TRUE(result.value("ok").toBool()) << c.action << " " << result.value("message").toString().toStdString();
        EXPECT_EQ(dataOf(result).value("shape").toString(), "A") << c.action;
        EXPECT_EQ(names(statusOf(result).value("requested_shape_names")), (QStringList{"B", "C"})) << c.action;
        EXPECT_EQ(names(statusOf(result).value("result_shape_names")), QStringList{"A"}) << c.action;
    }

    // A reference alone names no target: each action's requires-shape refusal, with the
    // reference's shape as the status's result name.
    const QString ref = AutomationShapes::labelEntry(ShapeLabelMgr::GetInstance()->GetShapeLabel(b));
    ASSERT_FALSE(ref.isEmpty());
    const QString byRef = QStringLiteral(R"({"shape_ref": "%1"})").arg(ref);
    const struct
    {
        const char* action;
        const char* message;
    } refusals[] = {
        {"get_visibility", "Visibility query requires shape."},
        {"set_visibility", "Visibility transform requires shape."},
        {"get_transparency", "Transparency query requires shape."},
        {"set_transparency", "Transparency transform requires shape."},
        {"get_color", "Color query requires shape."},
        {"set_color", "Color transform requires shape."},
        {"get_material", "Material query requires shape."},
        {"set_material", "Material transform requires shape."},
        {"get_enabled", "Enabled-state query requires shape."},
        {"enable_shape", "Enable-shape transform requires shape."},
        {"get_display_mode", "Display-mode query requires shape."},
        {"set_display_mode", "Display-mode transform requires shape."},
    };
    for (const auto& refusal : refusals) {
        const QJsonObject result = Call(service, transform(refusal.action), byRef);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << refusal.action;
        EXPECT_EQ(result.value("message").toString(), refusal.message) << refusal.action;
        EXPECT_EQ(names(statusOf(result).value("result_shape_names")), QStringList{"B"}) << refusal.action;
    }
}

TEST_F(AutomationTransformDisplayTest, ChangesOfAnUnknownNameFailInTheCommand)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    const struct
    {
        const char* action;
        const char* args;
        const char* code;
        const char* message;
    } cases[] = {
        {"set_visibility", R"({"shape": "X", "visible": false})", "SCRIPT_EXECUTION_FAILED", "Visibility transform failed."},
        {"set_transparency", R"({"shape": "X", "value": 0.5})", "SCRIPT_EXECUTION_FAILED", "Transparency transform failed."},
        {"set_color", R"({"shape": "X", "r": 0.5})", "SCRIPT_EXECUTION_FAILED", "Color transform failed."},
        {"get_visibility", R"({"shape": "X"})", "SHAPE_NOT_FOUND", "Visibility query requires an existing shape."},
        {"get_transparency", R"({"shape": "X"})", "SHAPE_NOT_FOUND", "Transparency query requires an existing shape."},
        {"get_color", R"({"shape": "X"})", "SHAPE_NOT_FOUND", "Color query requires an existing shape."},
        {"get_material", R"({"shape": "X"})", "SHAPE_NOT_FOUND", "Material query requires an existing shape."},
        {"set_material", R"({"shape": "X", "material": "Steel"})", "SHAPE_NOT_FOUND",
         "Material transform requires an existing shape."},
        {"get_enabled", R"({"shape": "X"})", "SHAPE_NOT_FOUND", "Enabled-state query requires an existing shape."},
        {"get_display_mode", R"({"shape": "X"})", "SHAPE_NOT_FOUND", "Display-mode query requires an existing shape."},
        {"set_display_mode", R"({"shape": "X", "mode": "wireframe"})", "SHAPE_NOT_FOUND",
         "Display-mode transform requires an existing shape."},
        // The value refusals come before the shape is looked up.
        {"set_display_mode", R"({"shape": "X", "mode": "shaded"})", "INVALID_ARGUMENT",
         "Display mode must be surface or wireframe."},
        {"set_display_mode", R"({"shape": "X"})", "INVALID_ARGUMENT", "Display mode must be surface or wireframe."},
        {"set_material", R"({"shape": "X", "material": "   "})", "INVALID_ARGUMENT", "Material name is required."},
        {"set_material", R"({"shape": "A"})", "INVALID_ARGUMENT", "Material name is required."},
    };
    const QStringList before = DocumentPicture();
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.action << c.args;
        EXPECT_EQ(result.value("code").toString(), c.code) << c.action << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.action << c.args;
        EXPECT_TRUE(dataOf(result).contains("status")) << c.action << c.args;
    }
    EXPECT_EQ(DocumentPicture(), before);
    // Nothing reached the history.
    EXPECT_FALSE(Call(service, "edit.undo").value("ok").toBool());
}

TEST_F(AutomationTransformDisplayTest, ChangesSendTheirValuesWithDefaults)
{
    TirvelAutomationService service;
    const TopoDS_Shape a = AddNamedBox("A");
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();

    QJsonObject result = Call(service, transform("set_color"), R"({"shape": "A", "r": 0.5})");
    ASSERT_TRUE(result.value("ok").toBool());
    EXPECT_EQ(result.value("message").toString(), "Color transform completed.");
    EXPECT_DOUBLE_EQ(dataOf(result).value("r").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(dataOf(result).value("g").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(dataOf(result).value("b").toDouble(), 1.0);

    // The stored colour went through a Qt colour value: close to, not exactly, what was sent.
    ASSERT_TRUE(Call(service, transform("set_color"), R"({"shape": "A", "r": 0.1, "g": 0.2, "b": 0.3})")
                    .value("ok").toBool());
    result = Call(service, transform("get_color"), R"({"shape": "A"})");
    EXPECT_NEAR(dataOf(result).value("r").toDouble(), 0.1, 1e-4);
    EXPECT_NEAR(dataOf(result).value("g").toDouble(), 0.2, 1e-4);
    EXPECT_NEAR(dataOf(result).value("b").toDouble(), 0.3, 1e-4);

    result = Call(service, transform("set_transparency"), R"({"shape": "A"})");
    EXPECT_EQ(result.value("message").toString(), "Transparency transform completed.");
    EXPECT_DOUBLE_EQ(dataOf(result).value("value").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(labels->GetShapeTransparent(a), 0.0);
    result = Call(service, transform("set_transparency"), R"({"shape": "A", "value": "0.25"})");
    EXPECT_DOUBLE_EQ(dataOf(result).value("value").toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(labels->GetShapeTransparent(a), 0.25);

    // A flag given as text in any letter case, or as 0 and 1.
    const struct
    {
        const char* visible;
        bool expected;
    } flags[] = {{"\"FALSE\"", false}, {"\"True\"", true}, {"0", false}, {"1", true}, {"false", false}};
    for (const auto& flag : flags) {
        result = Call(service, transform("set_visibility"), QStringLiteral(R"({"shape": "A", "visible": %1})").arg(flag.visible));
        ASSERT_TRUE(result.value("ok").toBool()) << flag.visible;
        EXPECT_EQ(result.value("message").toString(), "Visibility transform completed.");
        EXPECT_EQ(dataOf(result).value("visible").toBool(), flag.expected) << flag.visible;
        EXPECT_EQ(labels->GetShapeVisibilty(a), flag.expected) << flag.visible;
    }
    // Without "visible" the shape is shown.
    result = Call(service, transform("set_visibility"), R"({"shape": "A"})");
    EXPECT_TRUE(dataOf(result).value("visible").toBool());
    EXPECT_TRUE(labels->GetShapeVisibilty(a));
}

TEST_F(AutomationTransformDisplayTest, ColourAndMaterialUndoThroughTheServiceInReverseOrder)
{
    TirvelAutomationService service;
    const TopoDS_Shape a = createBox("A");
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const double redBefore = colorComponent(a, 0);
    const std::string materialBefore = labels->GetShapeMaterial(a);

    ASSERT_TRUE(Call(service, transform("set_color"), R"({"shape": "A", "r": 0.25, "g": 0.5, "b": 0.75})")
                    .value("ok").toBool());
    QJsonObject result = Call(service, transform("set_material"), R"({"shape": "A", "material": " Steel "})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Material transform completed.");
    EXPECT_EQ(dataOf(result).value("material").toString(), "Steel");
    EXPECT_EQ(labels->GetShapeMaterial(a), "Steel");
    EXPECT_NEAR(colorComponent(a, 0), 0.25, 1e-4);

    // Another service's history holds neither change.
    TirvelAutomationService other;
    EXPECT_FALSE(Call(other, "edit.undo").value("ok").toBool());

    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_EQ(labels->GetShapeMaterial(a), materialBefore);
    EXPECT_NEAR(colorComponent(a, 0), 0.25, 1e-4);
    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_NEAR(colorComponent(a, 0), redBefore, 1e-4);
    EXPECT_FALSE(Call(service, "edit.undo").value("ok").toBool());

    ASSERT_TRUE(Call(service, "edit.redo").value("ok").toBool());
    EXPECT_NEAR(colorComponent(a, 0), 0.25, 1e-4);
}

TEST_F(AutomationTransformDisplayTest, MaterialKeepsTheRequestedNameAfterTheNamingStep)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    // A shape called "Default_Name" is what the dispatcher's naming step may rename; whatever
    // that step does, the action leaves the shape under its requested name.
    const TopoDS_Shape target = createBox("Default_Name");
    const QJsonObject result = Call(service, transform("set_material"), R"({"shape": "Default_Name", "material": "Oak"})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeName(&target), "Default_Name");
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeMaterial(target), "Oak");
}

TEST_F(AutomationTransformDisplayTest, EnabledAndDisplayModeGoStraightToTheLabel)
{
    // Headless: no viewer to refresh, and the document changes all the same.
    ASSERT_EQ(SarnTopGUIManager::GetInstance()->GetGeometryViewer(), nullptr);
    TirvelAutomationService service;
    const TopoDS_Shape a = AddNamedBox("A");
    AddNamedBox("B", 5.0);
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();

    QJsonObject result = Call(service, transform("set_display_mode"), R"({"shape": "A", "mode": "  Wireframe "})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Display-mode transform completed.");
    EXPECT_EQ(dataOf(result).value("mode").toString(), "wireframe");
    EXPECT_TRUE(dataOf(result).value("is_wireframe").toBool());
    EXPECT_EQ(labels->GetShapeDisplayMode(a), "wireframe");
    result = Call(service, transform("get_display_mode"), R"({"shape": "A"})");
    EXPECT_EQ(dataOf(result).value("mode").toString(), "wireframe");
    EXPECT_TRUE(dataOf(result).value("is_wireframe").toBool());

    result = Call(service, transform("enable_shape"), R"({"shape": "A", "enabled": false})");
    ASSERT_TRUE(result.value("ok").toBool());
    EXPECT_EQ(result.value("message").toString(), "Enable-shape transform completed.");
    EXPECT_FALSE(dataOf(result).value("enabled").toBool());
    EXPECT_FALSE(labels->GetIsShapeEnabled(a));
    EXPECT_FALSE(dataOf(Call(service, transform("get_enabled"), R"({"shape": "A"})")).value("enabled").toBool());

    // Neither went on a history: there is nothing to undo.
    EXPECT_FALSE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_FALSE(labels->GetIsShapeEnabled(a));

    // Without "enabled" the shape is enabled.
    result = Call(service, transform("enable_shape"), R"({"shapes": ["A"]})");
    EXPECT_TRUE(dataOf(result).value("enabled").toBool());
    EXPECT_TRUE(labels->GetIsShapeEnabled(a));
}

TEST_F(AutomationTransformDisplayTest, HiddenFeatureInputsCountAsGone)
{
    TirvelAutomationService service;
    AddNamedBox("B", 5.0);
    const TopoDS_Shape a = AddNamedBox("A");
    const TopoDS_Shape u = AddNamedBox("U", 3.0);
    consume(a, u);
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();

    QJsonObject result = Call(service, transform("enable_shape"), R"({"shape": "X"})");
    EXPECT_EQ(result.value("code").toString(), "SHAPE_NOT_FOUND");
    EXPECT_EQ(result.value("message").toString(), "Enable-shape transform failed: requested [X], available [B, U].");
    result = Call(service, transform("enable_shape"), R"({"shape": "A", "enabled": false})");
    EXPECT_EQ(result.value("message").toString(), "Enable-shape transform failed: requested [A], available [B, U].");
    EXPECT_TRUE(labels->GetIsShapeEnabled(a));
    result = Call(service, transform("set_display_mode"), R"({"shape": "A", "mode": "wireframe"})");
    EXPECT_EQ(result.value("code").toString(), "SHAPE_NOT_FOUND");
    EXPECT_EQ(labels->GetShapeDisplayMode(a), "surface");
    result = Call(service, transform("get_visibility"), R"({"shape": "A"})");
    EXPECT_EQ(result.value("code").toString(), "SHAPE_NOT_FOUND");

    // The visibility command finds it all the same, and shows it.
    result = Call(service, transform("set_visibility"), R"({"shape": "A", "visible": true})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_TRUE(labels->GetShapeVisibilty(a));
}

TEST_F(AutomationTransformDisplayTest, EmptyDocumentListsNoAvailableShape)
{
    TirvelAutomationService service;
    const QJsonObject result = Call(service, transform("enable_shape"), R"({"shape": "X"})");
    EXPECT_EQ(result.value("message").toString(), "Enable-shape transform failed: requested [X], available [].");
}

TEST_F(AutomationTransformDisplayTest, RefusedArgumentsChangeNothing)
{
    TirvelAutomationService service;
    const TopoDS_Shape a = AddNamedBox("A");
    AddNamedBox("B", 5.0);
    scripting_test::Select({a});
    // One change on the history, so that undo and redo show the history untouched.
    ASSERT_TRUE(Call(service, transform("set_color"), R"({"shape": "A", "r": 0.25})").value("ok").toBool());
    const QStringList before = DocumentPicture();

    const QString longText(5000, QLatin1Char('m'));
    const struct
    {
        QString action;
        QString args;
        QString message;
    } cases[] = {
        {transform("set_visibility"), R"({"shape": "A", "name": "x"})", "Unexpected argument: name"},
        {transform("get_color"), R"({"shape": "A", "r": 1})", "Unexpected argument: r"},
        {transform("set_material"), R"({"shape": "A", "material": "Oak", "name": "Oak"})", "Unexpected argument: name"},
        {transform("set_color"), R"({"shape": "A", "rgb": [1, 0, 0]})", "Unexpected argument: rgb"},
        {transform("set_visibility"), R"({"shape": "A", "visible": "yes"})",
         "arguments.visible has wrong type. Expected boolean."},
        {transform("set_visibility"), R"({"shape": "A", "visible": 2})", "arguments.visible has wrong type. Expected boolean."},
        {transform("enable_shape"), R"({"shape": "A", "enabled": "off"})",
         "arguments.enabled has wrong type. Expected boolean."},
        {transform("set_transparency"), R"({"shape": "A", "value": "half"})",
         "arguments.value has wrong type. Expected number."},
        {transform("set_color"), R"({"shape": "A", "g": [0.5]})", "arguments.g has wrong type. Expected number."},
        {transform("set_color"), R"({"shape": "A", "b": null})", "arguments.b has wrong type. Expected number."},
        {transform("set_material"), R"({"shape": "A", "material": {"name": "Oak"}})",
         "arguments.material has wrong type. Expected string."},
        {transform("set_display_mode"), R"({"shape": "A", "mode": true})", "arguments.mode has wrong type. Expected string."},
        {transform("get_material"), R"({"shape": ["A"]})", "arguments.shape has wrong type. Expected string."},
        {transform("get_enabled"), R"({"shapes": "A"})", "arguments.shapes has wrong type. Expected array of string."},
        {transform("get_visibility"), R"({"shape_refs": [["0:1:1:1"]]})",
         "arguments.shape_refs[0] has wrong type. Expected string."},
        {transform("set_material"), QStringLiteral(R"({"shape": "A", "material": "%1"})").arg(longText),
         "arguments.material is out of range. Expected at most 4096 characters."},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.action.toStdString() << c.args.left(80).toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message) << c.action.toStdString() << c.args.left(80).toStdString();
    }
    EXPECT_EQ(DocumentPicture(), before);

    // The history still ends with the one colour change, and can go forward again.
    ASSERT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    EXPECT_FALSE(Call(service, "edit.undo").value("ok").toBool());
    ASSERT_TRUE(Call(service, "edit.redo").value("ok").toBool());
    EXPECT_NEAR(colorComponent(a, 0), 0.25, 1e-4);
}

TEST_F(AutomationTransformDisplayTest, AssistantArgumentSetsPass)
{
    TirvelAutomationService service;
    AddNamedBox("A");
    const struct
    {
        const char* action;
        const char* args;
    } sets[] = {
        {"set_visibility", R"({"shape": "A", "visible": false})"},
        {"get_visibility", R"({"shape": "A"})"},
        {"set_transparency", R"({"shape": "A", "value": 0.3})"},
        {"get_transparency", R"({"shape": "A"})"},
        {"set_color", R"({"shape": "A", "r": 0.1, "g": 0.2, "b": 0.3})"},
        {"get_color", R"({"shape": "A"})"},
        {"set_material", R"({"shape": "A", "material": "Steel"})"},
        {"get_material", R"({"shape": "A"})"},
        {"enable_shape", R"({"shape": "A", "enabled": true})"},
        {"get_enabled", R"({"shape": "A"})"},
        {"set_display_mode", R"({"shape": "A", "mode": "wireframe"})"},
        {"get_display_mode", R"({"shape": "A"})"},
    };
    for (const auto& set : sets) {
        const QJsonObject result = CallAssistantSet(service, transform(set.action), set.args);
        EXPECT_TRUE(result.value("ok").toBool()) << set.action << " " << result.value("message").toString().toStdString();
    }
    // The twelve actions all take the four target keys.
    for (const char* action : kSingleShapeActions) {
        const TirvelArgumentCheck::ActionArguments* row = TirvelAutomationService::argumentRow(transform(action));
        ASSERT_NE(row, nullptr) << action;
        const QStringList allowed = TirvelArgumentCheck::allowedArguments(row->keys);
        for (const char* key : {"shape", "shapes", "shape_ref", "shape_refs"})
            EXPECT_TRUE(allowed.contains(QLatin1String(key))) << action << " " << key;
    }
}

} // namespace test_transform_display_cpp
