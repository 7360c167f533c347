// The surface constructions through the service: projection, extension, sewing, hole filling,
// patches, intersections, blends, trims and surface networks. Each reads only its own
// arguments (no target keys), calls one scripting method that adds one shape and echoes what it
// passed; the argument check in front and the required arguments leave everything alone.
#include "ShapeEditTestSupport.h"
#include "TransformFrameTestSupport.h"

#include "TirvelChatToolCatalog.h"
#include "TransformSurfaceReadings.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

namespace test_transform_surface_construction_cpp {

using namespace automation_test;
using namespace shape_edit_test;
using scripting_test::AddNamedBox;
using scripting_test::AddNamedEdge;
using scripting_test::AddNamedShape;
using scripting_test::ShapeNames;

namespace {

// Fixture that builds the inputs of the nine surface constructions as named shapes, and reads a
// request's JSON text into the QVariantMap the static checks take.
class AutomationTransformSurfaceConstructionTest : public ShapeEditTest
{
protected:
    // A 10 x 10 square face of the plane with the given normal and x direction, moved along x.
    static TopoDS_Shape square(const gp_Dir& normal, const gp_Dir& xDirection, double dx = 0)
    {
        // gp_Ax3(origin, normal, xDirection) fixes the plane's frame, and MakeFace bounds u and v
        // to 0 through 10. So square(gp::DZ(), gp::DX(), 20) spans x 20 to 30 and y 0 to 10 at z
        // 0.
        const gp_Pln plane(gp_Ax3(gp_Pnt(dx, 0, 0), normal, xDirection));
        return BRepBuilderAPI_MakeFace(plane, 0.0, 10.0, 0.0, 10.0).Face();
    }
    // Every input the nine actions need: a square face with a line across it and one above it,
    // a wall crossing it, two faces sharing an edge, a closed square wire, two straight edges
    // apart and three circles five apart.
    static void addInputs()
    {
        // Sq covers x and y from 0 to 10 at z 0.
        AddNamedShape("Sq", square(gp::DZ(), gp::DX()));
        AddNamedEdge("Across", 5, -1, 0, 5, 11, 0);
        AddNamedEdge("Above", 0, 5, 5, 10, 5, 5);
        // The wall's plane passes through (5, -1, -5) with normal +x and u along +y, so v runs
        // along +x cross +y, which is +z. With u bounded 0 to 12 and v 0 to 10, the wall spans y
        // -1 to 11 and z -5 to 5 at x 5, cutting through Sq along x = 5.
        const gp_Pln wall(gp_Ax3(gp_Pnt(5, -1, -5), gp::DX(), gp::DY()));
        AddNamedShape("Wall", BRepBuilderAPI_MakeFace(wall, 0.0, 12.0, 0.0, 10.0).Face());
        // Left spans x 20 to 30 and Right spans x 30 to 40, so they share the edge at x = 30, the
        // edge sew joins.
        AddNamedShape("Left", square(gp::DZ(), gp::DX(), 20.0));
        AddNamedShape("Right", square(gp::DZ(), gp::DX(), 30.0));
        // Four corners at z 20 with the closing flag set make a closed square wire of four edges;
        // fill_hole and patch_surface take it as their boundary.
        AddNamedShape("Loop", BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 20), gp_Pnt(10, 0, 20), gp_Pnt(10, 10, 20),
                                                         gp_Pnt(0, 10, 20), Standard_True)
                                  .Wire());
        AddNamedEdge("E1", 0, 0, 40, 10, 0, 40);
        AddNamedEdge("E2", 0, 10, 45, 10, 10, 45);
        // Three circles of radius 5 about the z axis at heights 60, 65 and 70, each wrapped in a
        // wire, as the boundaries surface_network takes.
        for (const auto& [name, z] : {std::pair<const char*, double>{"Bottom", 60.0}, {"Mid", 65.0}, {"Top", 70.0}}) {
            const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, z), gp::DZ()), 5.0);
            AddNamedShape(name, BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
        }
    }
    // Reads the same JSON text a request sends into a QVariantMap, so the static
    // readActionParameters and checkRequestArguments see what the service sees.
    static QVariantMap argsOf(const char* json) { return QJsonDocument::fromJson(json).object().toVariantMap(); }
};

// transform("sew") gives "geometry.transform.sew".
QString transform(const char* name)
{
    return QStringLiteral("geometry.transform.") + QLatin1String(name);
}

} // namespace

// A missing or blank required argument is refused with INVALID_ARGUMENT. The message is per action
// and names every required argument in order, even when only one is missing. The service state and
// the document picture must stay as they were.
TEST_F(AutomationTransformSurfaceConstructionTest, RequiredArgumentsInTheirOrder)
{
    TirvelAutomationService service;
    addInputs();
    // The service state and the document picture are each taken once before the loop and compared
    // after it, so any case that changed either fails the test.
    const transform_test::ServiceState before = transform_test::StateOf(service);
    const QStringList picture = DocumentPicture();
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        {"project_curve_to_surface", R"({"curve": "Above", "surface": "Sq"})",
         "ProjectCurveToSurface requires name, curve, and surface."},
        {"project_curve_to_surface", R"({"name": "P", "curve": " ", "surface": "Sq"})",
         "ProjectCurveToSurface requires name, curve, and surface."},
        {"project_curve_to_surface", R"({"name": "P", "curve": "Above"})",
         "ProjectCurveToSurface requires name, curve, and surface."},
        {"extend_surface", R"({"name": "X", "distance": 5})", "ExtendSurface requires name and face."},
        {"extend_surface", R"({"name": "", "face": "Sq"})", "ExtendSurface requires name and face."},
        // One name and a blank one: the minimum counts the cleaned list.
        {"sew", R"({"name": "S", "shapes": ["Left", " "]})", "Sew requires name and at least two shapes."},
        {"sew", R"({"shapes": ["Left", "Right"]})", "Sew requires name and at least two shapes."},
        {"sew", R"({"name": "S"})", "Sew requires name and at least two shapes."},
        {"fill_hole", R"({"name": "F", "constraints": [{"edge": 1}]})", "FillHole requires name and boundary."},
        {"fill_hole", R"({"name": " ", "boundary": "Loop"})", "FillHole requires name and boundary."},
        {"patch_surface", R"({"name": "P", "boundary": "  "})", "PatchSurface requires name and boundary."},
        {"intersect_surfaces", R"({"name": "I", "shape1": "Sq"})", "IntersectSurfaces requires name, shape1, and shape2."},
        {"intersect_surfaces", R"({"name": "I", "shape2": "Wall"})", "IntersectSurfaces requires name, shape1, and shape2."},
        {"blend_surface", R"({"name": "B", "edge1": "E1", "support_face1": "Sq"})",
         "BlendSurface requires name, edge1, and edge2."},
        {"trim_surface", R"({"name": "T", "curve": "Across"})", "TrimSurface requires name, face, and curve."},
        {"trim_surface", R"({"name": "T", "face": "Sq"})", "TrimSurface requires name, face, and curve."},
        {"surface_network", R"({"name": "N", "boundaries": ["Bottom"]})",
         "SurfaceNetwork requires name and at least two boundaries."},
        {"surface_network", R"({"name": "N", "boundaries": ["", "Top", " "]})",
         "SurfaceNetwork requires name and at least two boundaries."},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args;
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        // The message must match exactly: each action has one text, whichever of its arguments is
        // missing.
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        // The fuzzed reading refuses with the body's message.
        EXPECT_EQ(TirvelAutomationService::readActionParameters(transform(c.action), argsOf(c.args)), c.message)
            << c.args;
    }
    EXPECT_EQ(DocumentPicture(), picture);
    // The state is compared with operator== on the whole ServiceState, not field by field.
    EXPECT_TRUE(transform_test::StateOf(service) == before);
}

// With only the required arguments, each of eight actions succeeds and echoes every value it
// passed, defaults included. "shape_name" is taken out and the rest is compared as a whole object,
// so an extra or missing key fails the test too.
TEST_F(AutomationTransformSurfaceConstructionTest, DefaultsArePassedAndEchoed)
{
    TirvelAutomationService service;
    addInputs();
    // Only the required arguments (and an extension's distance, which must be positive): each
    // optional value at its default, an extension's index 0 echoed as given although the
    // extension itself takes boundary 2.
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
        const char* expected; // the data besides "shape_name"
    } cases[] = {
        {"project_curve_to_surface", R"({"name": " Proj ", "curve": " Above", "surface": "Sq "})",
         "ProjectCurveToSurface completed.",
         R"({"curve": "Above", "surface": "Sq", "dir_x": 0.0, "dir_y": 0.0, "dir_z": 0.0})"},
        {"extend_surface", R"({"name": "Ext", "face": "Sq", "distance": 5})", "ExtendSurface completed.",
         R"({"face": "Sq", "distance": 5.0, "edge_index": 0, "continuity": 1})"},
        {"sew", R"({"name": "Sewn", "shapes": ["Left", "", "Right"]})", "Sew completed.",
         R"({"shapes": ["Left", "Right"], "tolerance": 1e-6, "strict_validation": false})"},
        {"fill_hole", R"({"name": "Fill", "boundary": "Loop"})", "FillHole completed.",
         R"({"boundary": "Loop", "continuity_hint": 1, "constraint_count": 0})"},
        {"patch_surface", R"({"name": "Patch", "boundary": "Loop"})", "PatchSurface completed.",
         R"({"boundary": "Loop", "interior_point_count": 0, "stiffness": 1.0, "continuity": 1})"},
        {"intersect_surfaces", R"({"name": "Cut", "shape1": "Sq", "shape2": "Wall"})", "IntersectSurfaces completed.",
         R"({"shape1": "Sq", "shape2": "Wall"})"},
        {"trim_surface", R"({"name": "Trim", "face": "Sq", "curve": "Above"})", "TrimSurface completed.",
         R"({"face": "Sq", "curve": "Above", "project_curve": true})"},
        {"surface_network", R"({"name": "Net", "boundaries": ["Bottom", "Top"]})", "SurfaceNetwork completed.",
         R"({"boundaries": ["Bottom", "Top"], "continuity_hint": 1, "constraint_count": 0})"},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        // ASSERT stops the test at the first failing case, before its data is compared, and prints
        // the service's message.
        ASSERT_TRUE(result.value("ok").toBool()) << c.args << " " << result.value("message").toString().toStdString();
        EXPECT_EQ(result.value("code").toString(), "OK");
        EXPECT_EQ(result.value("message").toString(), c.message);
        QJsonObject data = dataOf(result);
        // take removes "shape_name", so the rest is compared exactly against the expected echoes,
        // while the created name is checked separately against the shape list.
        const QString created = data.take("shape_name").toString();
        EXPECT_EQ(data, QJsonDocument::fromJson(c.expected).object()) << c.args;
        EXPECT_TRUE(ShapeNames().contains(created)) << c.args;
    }
    // The names went through trimmed.
    EXPECT_TRUE(ShapeNames().contains("Proj"));
    // A blend's continuity defaults to 1, which needs support faces: without them the method
    // refuses, and the support faces were passed as empty texts.
    const QStringList names = ShapeNames();
    // Continuity is left out, so it reads 1; with the supports left empty the blend method
    // refuses, and the answer is SCRIPT_EXECUTION_FAILED.
    const QJsonObject blend = Call(service, transform("blend_surface"), R"({"name": "Blend", "edge1": "E1", "edge2": "E2"})");
    EXPECT_EQ(blend.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(blend.value("message").toString(), "BlendSurface failed.");
    EXPECT_EQ(ShapeNames(), names);
}

// Each value given is passed and echoed in the form it was read: "2.5" as 2.5, 2.0 as 2, "TRUE" as
// true and " Sq " as "Sq". Lists echo as counts, so three constraints echo as 3 and two interior
// points as 2.
TEST_F(AutomationTransformSurfaceConstructionTest, GivenValuesArePassedAndEchoed)
{
    TirvelAutomationService service;
    addInputs();
    const struct
    {
        const char* action;
        const char* args;
        const char* expected;
    } cases[] = {
        // Integers in any accepted form echo as the integer read; an index outside 1 to 4 as given.
        {"extend_surface", R"({"name": "Ext", "face": "Sq", "distance": "2.5", "edge_index": 7, "continuity": 2.0})",
         R"({"face": "Sq", "distance": 2.5, "edge_index": 7, "continuity": 2})"},
        {"project_curve_to_surface", R"({"name": "Proj", "curve": "Above", "surface": "Sq", "dir_z": -1})",
         R"({"curve": "Above", "surface": "Sq", "dir_x": 0.0, "dir_y": 0.0, "dir_z": -1.0})"},
        {"sew", R"({"name": "Sewn", "shapes": ["Left", "Right"], "tolerance": 0.01, "strict_validation": "TRUE"})",
         R"({"shapes": ["Left", "Right"], "tolerance": 0.01, "strict_validation": true})"},
        // Three constraint maps count three.
        {"fill_hole",
         R"({"name": "Fill", "boundary": "Loop", "continuity_hint": 0, "constraints": [{"edge": 1}, {"edgeIndex": 2, "weight": 2}, {"edge": 3, "continuity": "G0"}]})",
         R"({"boundary": "Loop", "continuity_hint": 0, "constraint_count": 3})"},
        {"patch_surface",
         R"({"name": "Patch", "boundary": "Loop", "interior_points": [[5, 5, 21], {"x": 4, "y": 6, "z": 21}], "stiffness": 0.5, "continuity": 0})",
         R"({"boundary": "Loop", "interior_point_count": 2, "stiffness": 0.5, "continuity": 0})"},
        {"blend_surface", R"({"name": "Blend", "edge1": "E1", "edge2": "E2", "continuity": 0, "influence": 2, "support_face2": " Sq "})",
         R"({"edge1": "E1", "edge2": "E2", "continuity": 0, "influence": 2.0, "support_face1": "", "support_face2": "Sq"})"},
        {"trim_surface", R"({"name": "Trim", "face": "Sq", "curve": "Across", "project_curve": false})",
         R"({"face": "Sq", "curve": "Across", "project_curve": false})"},
        {"surface_network",
         R"({"name": "Net", "boundaries": ["Bottom", "Mid", "Top"], "continuity_hint": 0, "constraints": [{"boundary": 1}, {"boundaryIndex": 2, "weight": 0.5}, {"boundary": 3, "continuity": 0}]})",
         R"({"boundaries": ["Bottom", "Mid", "Top"], "continuity_hint": 0, "constraint_count": 3})"},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        ASSERT_TRUE(result.value("ok").toBool()) << c.args << " " << result.value("message").toString().toStdString();
        QJsonObject data = dataOf(result);
        // The created name must be among the document's shapes; take also removes it, so the rest
        // compares exactly.
        EXPECT_TRUE(ShapeNames().contains(data.take("shape_name").toString())) << c.args;
        EXPECT_EQ(data, QJsonDocument::fromJson(c.expected).object()) << c.args;
    }
}

// The handler passes names on without looking them up, so the scripting methods themselves refuse
// unknown names, a zero or negative extension distance, a blend of an edge with itself and an
// unreadable constraint. Each case answers SCRIPT_EXECUTION_FAILED and adds no shape.
TEST_F(AutomationTransformSurfaceConstructionTest, FailedMethodsAnswerScriptExecutionFailed)
{
    TirvelAutomationService service;
    addInputs();
    // The scripting object the service calls, kept so its last error detail can be read after each
    // request.
    PythonCommandManager* cad = ScriptingObjectOf(service);
    const QStringList before = ShapeNames();
    // The handler does not look the names up: the methods refuse what they cannot use, and a
    // failure carries no echoes.
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        {"project_curve_to_surface", R"({"name": "P", "curve": "Nope", "surface": "Sq"})", "ProjectCurveToSurface failed."},
        {"extend_surface", R"({"name": "X", "face": "Nope", "distance": 2})", "ExtendSurface failed."},
        // Without a distance 0.0 is passed, which the extension refuses.
        {"extend_surface", R"({"name": "X", "face": "Sq"})", "ExtendSurface failed."},
        {"extend_surface", R"({"name": "X", "face": "Sq", "distance": -1})", "ExtendSurface failed."},
        {"sew", R"({"name": "S", "shapes": ["Left", "Nope"]})", "Sew failed."},
        {"fill_hole", R"({"name": "F", "boundary": "Nope"})", "FillHole failed."},
        // A constraint the method cannot read fails the whole fill.
        {"fill_hole", R"({"name": "F", "boundary": "Loop", "constraints": [{"edgeIndex": 0}]})", "FillHole failed."},
        {"patch_surface", R"({"name": "P", "boundary": "Nope"})", "PatchSurface failed."},
        {"intersect_surfaces", R"({"name": "I", "shape1": "Sq", "shape2": "Nope"})", "IntersectSurfaces failed."},
        {"blend_surface", R"({"name": "B", "edge1": "E1", "edge2": "E1", "continuity": 0})", "BlendSurface failed."},
        {"trim_surface", R"({"name": "T", "face": "Nope", "curve": "Nope"})", "TrimSurface failed."},
        {"surface_network", R"({"name": "N", "boundaries": ["Bottom", "Nope"]})", "SurfaceNetwork failed."},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args;
        EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        const QJsonObject data = dataOf(result);
        // A failure never carries "shape_name".
        EXPECT_FALSE(data.contains("shape_name")) << c.args;
        // Read after the call: when the detail is set, the data carries it as "last_error_detail";
        // otherwise the data must be empty.
        const QString detail = cad->getLastErrorDetail();
        if (detail.isEmpty())
            EXPECT_TRUE(data.isEmpty()) << c.args;
        else
            EXPECT_EQ(data.value("last_error_detail").toString(), detail) << c.args;
    }
    // No failed method added a shape.
    EXPECT_EQ(ShapeNames(), before);
}

// The argument check refuses target keys, keys of another action, camel-case names, wrong kinds
// and out-of-range values with INVALID_ARGUMENT, and checkRequestArguments refuses the same map
// without a service. Sq is selected so a target prologue would have a selection to use. The
// service state and the document must not change.
TEST_F(AutomationTransformSurfaceConstructionTest, RefusedArgumentsLeaveEverythingAlone)
{
    TirvelAutomationService service;
    addInputs();
    scripting_test::Select({ScriptingObjectOf(service)->getShapeByName("Sq")});
    const transform_test::ServiceState before = transform_test::StateOf(service);
    const QStringList picture = DocumentPicture();
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        // Target keys are not theirs: these actions never run the target prologue.
        {"project_curve_to_surface", R"({"name": "P", "curve": "Above", "surface": "Sq", "shape": "Sq"})",
         "Unexpected argument: shape"},
        {"extend_surface", R"({"name": "X", "face": "Sq", "shapes": ["Sq"]})", "Unexpected argument: shapes"},
        {"sew", R"({"name": "S", "shapes": ["Left", "Right"], "shape_refs": ["0:1:1:1"]})",
         "Unexpected argument: shape_refs"},
        {"fill_hole", R"({"name": "F", "boundary": "Loop", "shape_ref": "0:1:1:1"})", "Unexpected argument: shape_ref"},
        // Keys of another action, and the scripting layer's camel-case names.
        {"extend_surface", R"({"name": "X", "face": "Sq", "edgeIndex": 1})", "Unexpected argument: edgeIndex"},
        {"patch_surface", R"({"name": "P", "boundary": "Loop", "continuity_hint": 1})",
         "Unexpected argument: continuity_hint"},
        {"intersect_surfaces", R"({"name": "I", "shape1": "Sq", "shape2": "Wall", "tolerance": 0.1})",
         "Unexpected argument: tolerance"},
        {"blend_surface", R"({"name": "B", "edge1": "E1", "edge2": "E2", "supportFace1": "Sq"})",
         "Unexpected argument: supportFace1"},
        {"trim_surface", R"({"name": "T", "face": "Sq", "curve": "Across", "trimmingCurve": "Across"})",
         "Unexpected argument: trimmingCurve"},
        {"surface_network", R"({"name": "N", "boundaries": ["Bottom", "Top"], "interior_points": []})",
         "Unexpected argument: interior_points"},
        // Each wrong kind.
        {"project_curve_to_surface", R"({"name": "P", "curve": ["Above"], "surface": "Sq"})",
         "arguments.curve has wrong type. Expected string."},
        {"project_curve_to_surface", R"({"name": "P", "curve": "Above", "surface": "Sq", "dir_y": "down"})",
         "arguments.dir_y has wrong type. Expected number."},
        {"extend_surface", R"({"name": "X", "face": "Sq", "distance": null})",
         "arguments.distance has wrong type. Expected number."},
        {"extend_surface", R"({"name": "X", "face": "Sq", "edge_index": 1.5})",
         "arguments.edge_index has wrong type. Expected integer."},
        {"extend_surface", R"({"name": "X", "face": "Sq", "continuity": "G1"})",
         "arguments.continuity has wrong type. Expected integer."},
        {"sew", R"({"name": "S", "shapes": "Left"})", "arguments.shapes has wrong type. Expected array of string."},
        {"sew", R"({"name": "S", "shapes": ["Left", {}]})", "arguments.shapes[1] has wrong type. Expected string."},
        {"sew", R"({"name": "S", "shapes": ["Left", "Right"], "strict_validation": 2})",
         "arguments.strict_validation has wrong type. Expected boolean."},
        {"fill_hole", R"({"name": "F", "boundary": {"name": "Loop"}})",
         "arguments.boundary has wrong type. Expected string."},
        {"fill_hole", R"({"name": "F", "boundary": "Loop", "continuity_hint": [1]})",
         "arguments.continuity_hint has wrong type. Expected integer."},
        {"fill_hole", R"({"name": "F", "boundary": "Loop", "constraints": {"edge": 1}})",
         "arguments.constraints has wrong type. Expected array of object."},
        {"fill_hole", R"({"name": "F", "boundary": "Loop", "constraints": [{"edge": 1}, 2]})",
         "arguments.constraints[1] has wrong type. Expected object."},
        {"patch_surface", R"({"name": "P", "boundary": "Loop", "interior_points": [[5, 5]]})",
         "arguments.interior_points[0] has wrong type. Expected point of three coordinates."},
        {"patch_surface", R"({"name": "P", "boundary": "Loop", "interior_points": [{"x": 1, "y": 2, "z": 3, "w": 4}]})",
         "arguments.interior_points[0] has wrong type. Expected point of three coordinates."},
        {"patch_surface", R"({"name": "P", "boundary": "Loop", "interior_points": [{"x": 1, "y": "a", "z": 3}]})",
         "arguments.interior_points[0].y has wrong type. Expected number."},
        {"patch_surface", R"({"name": "P", "boundary": "Loop", "interior_points": {"x": 1, "y": 2, "z": 3}})",
         "arguments.interior_points has wrong type. Expected array of point."},
        {"patch_surface", R"({"name": "P", "boundary": "Loop", "stiffness": true})",
         "arguments.stiffness has wrong type. Expected number."},
        {"intersect_surfaces", R"({"name": "I", "shape1": "Sq", "shape2": null})",
         "arguments.shape2 has wrong type. Expected string."},
        {"blend_surface", R"({"name": "B", "edge1": "E1", "edge2": "E2", "influence": [1]})",
         "arguments.influence has wrong type. Expected number."},
        {"blend_surface", R"({"name": "B", "edge1": "E1", "edge2": "E2", "support_face1": false})",
         "arguments.support_face1 has wrong type. Expected string."},
        {"trim_surface", R"({"name": "T", "face": "Sq", "curve": "Across", "project_curve": "no"})",
         "arguments.project_curve has wrong type. Expected boolean."},
        {"surface_network", R"({"name": "N", "boundaries": ["Bottom", "Top"], "constraints": ["boundary"]})",
         "arguments.constraints[0] has wrong type. Expected object."},
        // The limits: 32-bit integers and the length of a text.
        {"extend_surface", R"({"name": "X", "face": "Sq", "edge_index": 3000000000})",
         "arguments.edge_index is out of range. Expected a whole number from -2147483648 to 2147483647."},
        {"surface_network", R"({"name": "N", "boundaries": ["Bottom", "Top"], "continuity_hint": -2147483649})",
         "arguments.continuity_hint is out of range. Expected a whole number from -2147483648 to 2147483647."},
        {"blend_surface", R"({"name": "B", "edge1": "E1", "edge2": "E2", "continuity": 2147483648})",
         "arguments.continuity is out of range. Expected a whole number from -2147483648 to 2147483647."},
    };
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        // checkRequestArguments must refuse each map without the service.
        EXPECT_FALSE(TirvelAutomationService::checkRequestArguments(transform(c.action), argsOf(c.args))) << c.args;
    }
    // A name of 4097 characters, one over the 4096 limit, with otherwise valid sew arguments, so
    // only the length can be refused.
    const QString longName = QStringLiteral(R"({"name": "%1", "shapes": ["Left", "Right"]})").arg(QString(4097, 'n'));
    const QJsonObject result = Call(service, transform("sew"), longName);
    EXPECT_EQ(result.value("message").toString(),
              "arguments.name is out of range. Expected at most 4096 characters.");
    // Checked after the long-name call too, so that refusal also changed nothing.
    EXPECT_EQ(DocumentPicture(), picture);
    EXPECT_TRUE(transform_test::StateOf(service) == before);
}

// Every row must pass the argument check, and rows marked to succeed must also answer ok. B2 asks
// for continuity 1 with Sq and Wall as supports and is only required to pass the check.
TEST_F(AutomationTransformSurfaceConstructionTest, AssistantArgumentSetsPass)
{
    TirvelAutomationService service;
    addInputs();
    // Every argument of each row, then the required ones alone; empty free-form lists pass.
    const struct
    {
        const char* action;
        const char* args;
        // Whether the call must also answer ok; false only for the blend with support faces.
        bool succeeds;
    } sets[] = {
        {"project_curve_to_surface", R"({"name": "P1", "curve": "Above", "surface": "Sq"})", true},
        {"project_curve_to_surface",
         R"({"name": "P2", "curve": "Above", "surface": "Sq", "dir_x": 0, "dir_y": 0, "dir_z": -1})", true},
        {"project_curve_to_surface", R"({"name": "P3", "curve": "Above", "surface": "Sq", "dir_z": -2})", true},
        {"extend_surface", R"({"name": "X1", "face": "Sq", "distance": 5})", true},
        {"extend_surface", R"({"name": "X2", "face": "Sq", "distance": 2.5, "edge_index": 3, "continuity": 0})", true},
        {"sew", R"({"name": "S1", "shapes": ["Left", "Right"]})", true},
        {"sew", R"({"name": "S2", "shapes": ["Left", "Right"], "tolerance": 0.001, "strict_validation": true})", true},
        {"fill_hole", R"({"name": "F1", "boundary": "Loop"})", true},
        {"fill_hole", R"({"name": "F2", "boundary": "Loop", "continuity_hint": 2, "constraints": []})", true},
        {"fill_hole",
         R"({"name": "F3", "boundary": "Loop", "continuity_hint": 1, "constraints": [{"edge": 1, "continuity": "G1", "weight": 1.5}, {"edgeIndex": 4, "note": [1, {"a": null}]}]})",
         true},
        {"patch_surface", R"({"name": "Pa1", "boundary": "Loop"})", true},
        {"patch_surface",
         R"({"name": "Pa2", "boundary": "Loop", "interior_points": [{"x": 5, "y": 5, "z": 21}], "stiffness": 2, "continuity": 1})",
         true},
        {"patch_surface", R"({"name": "Pa3", "boundary": "Loop", "interior_points": []})", true},
        {"intersect_surfaces", R"({"name": "I1", "shape1": "Sq", "shape2": "Wall"})", true},
        {"blend_surface", R"({"name": "B1", "edge1": "E1", "edge2": "E2", "continuity": 0, "influence": 1.5})", true},
        {"blend_surface",
         R"({"name": "B2", "edge1": "E1", "edge2": "E2", "continuity": 1, "influence": 1, "support_face1": "Sq", "support_face2": "Wall"})",
         false},
        {"trim_surface", R"({"name": "T1", "face": "Sq", "curve": "Across"})", true},
        {"trim_surface", R"({"name": "T2", "face": "Sq", "curve": "Across", "project_curve": false})", true},
        {"surface_network", R"({"name": "N1", "boundaries": ["Bottom", "Top"]})", true},
        {"surface_network",
         R"({"name": "N2", "boundaries": ["Bottom", "Top"], "continuity_hint": 0, "constraints": [{"boundary": 2, "weight": 1}]})",
         true},
    };
    for (const auto& set : sets) {
        const QJsonObject result = CallAssistantSet(service, transform(set.action), set.args);
        // No row may be refused by the argument check, whether or not the method then succeeds.
        EXPECT_NE(result.value("code").toString(), "INVALID_ARGUMENT") << set.args;
        if (set.succeeds)
            EXPECT_TRUE(result.value("ok").toBool()) << set.args << " " << result.value("message").toString().toStdString();
    }
}

// Checks each of the nine surface actions against the tool catalog. The schema's properties,
// sorted, must equal the allowed arguments of the action's argument row, and each action must
// appear in the catalog exactly once.
TEST_F(AutomationTransformSurfaceConstructionTest, KeysAreThoseOfTheAssistantRows)
{
    // The tool schemas and the key rows name the same arguments, so that no argument the
    // assistant may send is unexpected and no key is reachable only outside the assistant.
    const QStringList actions{"project_curve_to_surface", "extend_surface", "sew",          "fill_hole",
                              "patch_surface",            "intersect_surfaces", "blend_surface", "trim_surface",
                              "surface_network"};
    QStringList seen;
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        // Strips "geometry.transform." to get the bare action name; the next line skips actions
        // that lack that prefix, whatever this gives for them.
        const QString action = tool.action.mid(QStringLiteral("geometry.transform.").size());
        if (!tool.action.startsWith("geometry.transform.") || !actions.contains(action))
            continue;
        seen.append(action);
        // The schema's property names, sorted so the comparison below ignores their order in the
        // schema.
        QStringList properties = tool.inputSchema.value("properties").toObject().keys();
        properties.sort();
        // The key row the argument check uses for this action; the test stops here if the action
        // has none.
        const TirvelArgumentCheck::ActionArguments* row = TirvelAutomationService::argumentRow(tool.action);
        ASSERT_NE(row, nullptr) << tool.action.toStdString();
        // Compared against the sorted properties, so allowedArguments must give the row's keys in
        // that same sorted order.
        EXPECT_EQ(TirvelArgumentCheck::allowedArguments(row->keys), properties) << tool.action.toStdString();
    }
    // Sorting both lists makes the comparison ignore catalog order; a duplicate catalog entry or a
    // missing action still makes them differ.
    seen.sort();
    QStringList expected = actions;
    expected.sort();
    EXPECT_EQ(seen, expected);
}

// readSurfaceBuild returns whether the action is one of the surface constructions. When it is, the
// reading fills the build and puts any refusal in the refusal text; the same build is reused
// across the readings below.
TEST(AutomationTransformSurfaceReading, DefaultsAndFreeFormLists)
{
    using TransformReadings::SurfaceBuild;
    SurfaceBuild build;
    QString refusal;
    // Other families' actions are not read.
    EXPECT_FALSE(TransformReadings::readSurfaceBuild("geometry.transform.sweep", {{"name", "S"}}, build, refusal));
    EXPECT_FALSE(TransformReadings::readSurfaceBuild("geometry.transform.Sew", {{"name", "S"}}, build, refusal));
    EXPECT_FALSE(TransformReadings::readSurfaceBuild("sew", {{"name", "S"}}, build, refusal));

    // A free-form entry that is no list reads as an empty one; numbers that do not convert read 0.
    const QVariantMap args{{"name", " F "},
                           {"boundary", "Loop"},
                           {"constraints", 5},
                           {"continuity_hint", QString("high")}};
    // Read directly, without the argument check in front, which is the only way a constraints
    // value of 5 and a continuity_hint of "high" can reach the reading.
    ASSERT_TRUE(TransformReadings::readSurfaceBuild("geometry.transform.fill_hole", args, build, refusal));
    EXPECT_TRUE(refusal.isEmpty());
    // The method name the reading picks for fill_hole.
    EXPECT_EQ(build.operation, "FillHole");
    // " F " is trimmed to "F".
    EXPECT_EQ(build.name, "F");
    EXPECT_TRUE(build.constraints.isEmpty());
    EXPECT_EQ(build.continuityHint, 0);

    // The defaults of every optional value.
    ASSERT_TRUE(TransformReadings::readSurfaceBuild("geometry.transform.blend_surface",
                                                    {{"name", "B"}, {"edge1", "E1"}, {"edge2", "E2"}}, build, refusal));
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_EQ(build.continuity, 1);
    EXPECT_DOUBLE_EQ(build.influence, 1.0);
    EXPECT_TRUE(build.supportFace1.isEmpty());
    EXPECT_TRUE(build.supportFace2.isEmpty());
    EXPECT_EQ(build.edgeIndex, 0);
    EXPECT_DOUBLE_EQ(build.distance, 0.0);
    EXPECT_DOUBLE_EQ(build.tolerance, 1e-6);
    EXPECT_FALSE(build.strictValidation);
    EXPECT_DOUBLE_EQ(build.stiffness, 1.0);
    EXPECT_TRUE(build.projectCurve);
    EXPECT_EQ(build.continuityHint, 1);

    // A refusal leaves the rest unread.
    ASSERT_TRUE(TransformReadings::readSurfaceBuild("geometry.transform.sew",
                                                    {{"name", "S"}, {"shapes", QStringList{"A"}}, {"tolerance", 5}},
                                                    build, refusal));
    EXPECT_EQ(refusal, "Sew requires name and at least two shapes.");
    // The name "B" from the previous reading is gone and the tolerance of 5 is not in the build: a
    // refusal leaves it at its reset values.
    EXPECT_TRUE(build.name.isEmpty());
    EXPECT_DOUBLE_EQ(build.tolerance, 1e-6);
}

} // namespace test_transform_surface_construction_cpp
