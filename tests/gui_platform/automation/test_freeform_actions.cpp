// The reference and free-form creation actions through the service, as an outside client
// sends them: reference point, axis and plane with their defaults, the refusal of a direction
// or normal without length, the polyhedron's rename, curves from list and object points,
// NURBS surfaces from control grids, the degree limits, and refusals that change nothing.
#include "AutomationTestSupport.h"

#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "TirvelChatToolCatalog.h"
#include "TirvelParameterReaders.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <BRep_Tool.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

namespace test_freeform_actions_cpp {

using namespace automation_test;

namespace {

class AutomationFreeFormTest : public ::testing::Test
{
protected:
    // Runs before every test; the tests that compare names() with an empty list rely on scripting
    // as started here holding no shapes.
    void SetUp() override { scripting_test::StartScripting(); }

    // Shape names as scripting_test reports them; the tests compare whole lists before and after a
    // call, so a refused call must leave this list unchanged.
    static QStringList names() { return scripting_test::ShapeNames(); }

    // Looks the shape up by name in the singleton label manager rather than through the service;
    // callers check IsNull before they read the result.
    static TopoDS_Shape shapeNamed(const QString& name)
    {
        return ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString());
    }

    // The two ends of the named edge.
    static void edgeEnds(const QString& name, gp_Pnt& first, gp_Pnt& last)
    {
        // An ASSERT in this void helper only returns from the helper, not from the calling test,
        // so first and last keep their earlier values when the shape is missing or is not an edge.
        const TopoDS_Shape shape = shapeNamed(name);
        ASSERT_FALSE(shape.IsNull()) << name.toStdString();
        ASSERT_EQ(shape.ShapeType(), TopAbs_EDGE);
        TopoDS_Vertex v1, v2;
        // The vertices come back in the edge's own order, so the axis checks expect the base point
        // in first and the tip in last.
        TopExp::Vertices(TopoDS::Edge(shape), v1, v2);
        first = BRep_Tool::Pnt(v1);
        last = BRep_Tool::Pnt(v2);
    }

    // Compares each coordinate separately within 1e-6, and `what` labels the failure so the caller
    // can tell which of several points went wrong.
    static void expectPoint(const gp_Pnt& point, double x, double y, double z, const char* what)
    {
        EXPECT_NEAR(point.X(), x, 1e-6) << what;
        EXPECT_NEAR(point.Y(), y, 1e-6) << what;
        EXPECT_NEAR(point.Z(), z, 1e-6) << what;
    }

    static QJsonObject box(PythonCommandManager& cad, const QString& name)
    {
        return QJsonObject::fromVariantMap(cad.shapeBoundingBox(name));
    }
};

// A response without "data" gives an empty object, so a missing key reads as an empty string or
// zero rather than failing here.
QJsonObject dataOf(const QJsonObject& result) { return result.value("data").toObject(); }

} // namespace

TEST_F(AutomationFreeFormTest, ReferenceObjectsWithTheirDefaults)
{
    TirvelAutomationService service;
    PythonCommandManager& cad = *ScriptingObjectOf(service);

    // The requested name has spaces around it, so the test reads the name from the response
    // instead of assuming one; without coordinates the point lands at the origin.
    const QJsonObject point = Call(service, "geometry.create_point", R"({"name": " P "})");
    ASSERT_TRUE(point.value("ok").toBool()) << point.value("message").toString().toStdString();
    EXPECT_EQ(point.value("message").toString(), "Point created.");
    const QString pointName = dataOf(point).value("shape_name").toString();
    // Exactly one created name, and it is the reported shape_name.
    EXPECT_EQ(dataOf(point).value("created_shape_names").toArray(), QJsonArray{pointName});
    const TopoDS_Shape vertex = shapeNamed(pointName);
    ASSERT_FALSE(vertex.IsNull());
    ASSERT_EQ(vertex.ShapeType(), TopAbs_VERTEX);
    expectPoint(BRep_Tool::Pnt(TopoDS::Vertex(vertex)), 0, 0, 0, "point");

    // With only a name the axis starts at the origin, runs along +Z and has length 100, so its far
    // end is (0, 0, 100).
    const QJsonObject axis = Call(service, "geometry.create_axis", R"({"name": "A"})");
    ASSERT_TRUE(axis.value("ok").toBool()) << axis.value("message").toString().toStdString();
    EXPECT_EQ(axis.value("message").toString(), "Axis created.");
    gp_Pnt first, last;
    edgeEnds(dataOf(axis).value("shape_name").toString(), first, last);
    expectPoint(first, 0, 0, 0, "default axis start");
    expectPoint(last, 0, 0, 100, "default axis end");

    // dir_z 0 overrides the default +Z, and dir_x 1 is the only non-zero component, so the
    // direction is +X; from base (0, 0, 10) with length 50 the end is (50, 0, 10).
    const QJsonObject placed = Call(service, "geometry.create_axis",
                                    R"({"name": "B", "base_z": 10, "dir_x": 1, "dir_z": 0, "length": 50})");
    ASSERT_TRUE(placed.value("ok").toBool());
    edgeEnds(dataOf(placed).value("shape_name").toString(), first, last);
    expectPoint(first, 0, 0, 10, "placed axis start");
    expectPoint(last, 50, 0, 10, "placed axis end");

    // Base (0, 0, 0), normal +Z, size 200: a 200 x 200 square in z = 0.
    const QJsonObject plane = Call(service, "geometry.create_plane", R"({"name": "Pl"})");
    ASSERT_TRUE(plane.value("ok").toBool());
    EXPECT_EQ(plane.value("message").toString(), "Plane created.");
    const QJsonObject bounds = box(cad, dataOf(plane).value("shape_name").toString());
    EXPECT_NEAR(bounds.value("zmin").toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(bounds.value("zmax").toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(bounds.value("xmax").toDouble() - bounds.value("xmin").toDouble(), 200.0, 1e-6);
    EXPECT_NEAR(bounds.value("ymax").toDouble() - bounds.value("ymin").toDouble(), 200.0, 1e-6);

    // Each creation is one step of this service's history.
    for (int step = 0; step < 4; ++step)
        EXPECT_TRUE(Call(service, "edit.undo").value("ok").toBool()) << step;
    // The four undos were point, two axes and plane, so an empty list here shows that each
    // creation was exactly one history step.
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(AutomationFreeFormTest, DirectionOverflowingItsLengthKeepsItsWay)
{
    // The squared length of (1e200, 0, 0) is infinite; taken at unit length it still runs
    // along +X.
    TirvelAutomationService service;
    // Taken at unit length, (1e200, -1e199, 0) is about (0.995, -0.0995, 0), so with length 10 the
    // end is about (9.95, -0.995, 0); this is why the checks ask for X above 9.9 and Y below zero.
    const QJsonObject axis = Call(service, "geometry.create_axis",
                                  R"({"name": "Far", "dir_x": 1e200, "dir_y": -1e199, "dir_z": 0, "length": 10})");
    ASSERT_TRUE(axis.value("ok").toBool()) << axis.value("message").toString().toStdString();
    gp_Pnt first, last;
    edgeEnds(dataOf(axis).value("shape_name").toString(), first, last);
    EXPECT_NEAR(first.Distance(last), 10.0, 1e-6);
    EXPECT_GT(last.X(), 9.9);
    EXPECT_LT(last.Y(), 0.0);

    // normal_z keeps its default of 1, which is negligible beside -1e300, so the normal is in
    // effect -X; the 20-wide square then lies in one x plane, with no extent in x and 20 in z.
    const QJsonObject plane =
        Call(service, "geometry.create_plane", R"({"name": "Wall", "normal_x": -1e300, "size": 20})");
    ASSERT_TRUE(plane.value("ok").toBool()) << plane.value("message").toString().toStdString();
    const QVariantMap bounds = ScriptingObjectOf(service)->shapeBoundingBox(
        dataOf(plane).value("shape_name").toString());
    EXPECT_NEAR(bounds.value("xmax").toDouble() - bounds.value("xmin").toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(bounds.value("zmax").toDouble() - bounds.value("zmin").toDouble(), 20.0, 1e-6);
}

TEST_F(AutomationFreeFormTest, HandlerRefusalsComeBeforeAnyChange)
{
    TirvelAutomationService service;
    // One refusal per row: the action, its JSON arguments and the exact message the handler must
    // answer.
    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
    };
    // Rows that are bad in two ways show the order of the checks: a blank name is reported before
    // a zero direction or edge_length. A name of spaces counts as missing. A normal given as the
    // text "0" with -0.0 still counts as zero, and a missing points list gets the same message as
    // too few points.
    const Case cases[] = {
        {"geometry.create_point", R"({"name": "  ", "x": 1})", "Missing required argument: name"},
        {"geometry.create_point", R"({"x": 1})", "Missing required argument: name"},
        {"geometry.create_axis", R"({"name": "A", "dir_x": 0, "dir_y": 0, "dir_z": 0})",
         "Axis creation requires a non-zero direction."},
        {"geometry.create_axis", R"({"name": "A", "dir_z": 0})", "Axis creation requires a non-zero direction."},
        // Its squared length lies below the smallest normal double.
        {"geometry.create_axis", R"({"name": "A", "dir_x": 1e-160, "dir_z": 0})",
         "Axis creation requires a non-zero direction."},
        {"geometry.create_axis", R"({"name": "", "dir_z": 0})", "Missing required argument: name"},
        {"geometry.create_plane", R"({"name": "Pl", "normal_z": 0})", "Plane creation requires a non-zero normal."},
        {"geometry.create_plane", R"({"name": "Pl", "normal_x": "0", "normal_y": -0.0, "normal_z": 0})",
         "Plane creation requires a non-zero normal."},
        {"geometry.create_polyhedron", R"({"name": "Poly", "edge_length": 0})",
         "Polyhedron creation requires edge_length > 0."},
        {"geometry.create_polyhedron", R"({"name": "Poly", "edge_length": -3})",
         "Polyhedron creation requires edge_length > 0."},
        {"geometry.create_polyhedron", R"({"name": " ", "edge_length": 0})", "Missing required argument: name"},
        {"geometry.create_bspline", R"({"name": "S", "points": [[0, 0, 0]]})",
         "BSpline creation requires at least two points."},
        {"geometry.create_bspline", R"({"name": "S"})", "BSpline creation requires at least two points."},
        {"geometry.create_bspline", R"({"points": [[0, 0, 0], [1, 1, 1]]})", "Missing required argument: name"},
        {"geometry.create_bezier", R"({"name": "Z", "points": [{"x": 0, "y": 0, "z": 0}]})",
         "Bezier creation requires at least two points."},
        {"geometry.create_nurbs_surface_from_control_grid",
         R"({"name": " ", "control_grid": [[[0, 0, 0], [1, 0, 0]], [[0, 1, 0], [1, 1, 0]]]})",
         "Create NURBS surface requires name and a control_grid with at least two rows."},
        {"geometry.create_nurbs_surface_from_control_grid", R"({"name": "N", "control_grid": [[[0, 0, 0], [1, 0, 0]]]})",
         "Create NURBS surface requires name and a control_grid with at least two rows."},
    };
    // Each row must fail in the same way: ok false, INVALID_ARGUMENT, the exact message, state
    // "failed".
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args;
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        EXPECT_EQ(result.value("state").toString(), "failed") << c.args;
        // The reading the fuzz target runs answers the same.
        EXPECT_EQ(TirvelParameterReaders::freeForm(c.action, QJsonDocument::fromJson(c.args).object().toVariantMap()),
                  c.message)
            << c.args;
    }
    // No refusal left a shape behind.
    EXPECT_TRUE(names().isEmpty());
    // Undo fails because the history is empty, which shows that no refusal recorded a step.
    EXPECT_EQ(Call(service, "edit.undo").value("code").toString(), "SCRIPT_EXECUTION_FAILED");
}

TEST_F(AutomationFreeFormTest, PolyhedronTakesTheRequestedName)
{
    TirvelAutomationService service;
    // " Poly " is trimmed to "Poly". No edge_length is given, so the response reports the default
    // of 10.
    const QJsonObject result = Call(service, "geometry.create_polyhedron", R"({"name": " Poly ", "x": 5})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "Polyhedron created.");
    EXPECT_EQ(dataOf(result).value("shape_name").toString(), "Poly");
    EXPECT_EQ(dataOf(result).value("created_shape_names").toArray(), QJsonArray{"Poly"});
    EXPECT_EQ(dataOf(result).value("edge_length").toDouble(), 10.0);
    EXPECT_EQ(names(), QStringList{"Poly"});

    // The command keys are no arguments of the action.
    const QJsonObject camel = Call(service, "geometry.create_polyhedron", R"({"name": "P2", "edgeLength": 5})");
    EXPECT_EQ(camel.value("message").toString(), "Unexpected argument: edgeLength");
    EXPECT_EQ(names(), QStringList{"Poly"});
}

TEST_F(AutomationFreeFormTest, ReusedNameIsNoNewName)
{
    TirvelAutomationService service;
    const QJsonObject first = Call(service, "geometry.create_point", R"({"name": "Mark"})");
    ASSERT_TRUE(first.value("ok").toBool());
    const QString firstName = dataOf(first).value("shape_name").toString();
    // A second point under the same requested name: whatever name the document gives it, a
    // name it already held is no new name.
    const QJsonObject second = Call(service, "geometry.create_point", R"({"name": "Mark", "x": 4})");
    ASSERT_TRUE(second.value("ok").toBool());
    const QJsonArray created = dataOf(second).value("created_shape_names").toArray();
    // The document may either keep a second shape under the same name or give it another name. If
    // "Mark" now appears twice, the second call created no new name; otherwise exactly one new
    // name was created and it is the reported shape_name.
    if (names().count(firstName) == 2) {
        EXPECT_TRUE(created.isEmpty());
        EXPECT_EQ(dataOf(second).value("shape_name").toString(), "Mark");
    } else {
        ASSERT_EQ(created.size(), 1);
        EXPECT_EQ(dataOf(second).value("shape_name").toString(), created.at(0).toString());
    }
}

TEST_F(AutomationFreeFormTest, CurvesFromListAndObjectPoints)
{
    TirvelAutomationService service;
    PythonCommandManager& cad = *ScriptingObjectOf(service);

    // Object points reach the curve too: its box spans all three.
    const QJsonObject spline = Call(service, "geometry.create_bspline", R"({"name": "S", "points": [
        {"x": 0, "y": 0, "z": 0}, [5, 8, 0], {"z": 4, "y": 0, "x": 10}]})");
    ASSERT_TRUE(spline.value("ok").toBool()) << spline.value("message").toString().toStdString();
    EXPECT_EQ(spline.value("message").toString(), "BSpline curve created.");
    const QJsonObject splineData = dataOf(spline);
    // Without degree or periodic the response reports degree 3 and not periodic.
    EXPECT_EQ(splineData.value("point_count").toInt(), 3);
    EXPECT_EQ(splineData.value("degree").toInt(), 3);
    EXPECT_EQ(splineData.value("periodic").toBool(), false);
    QJsonObject bounds = box(cad, splineData.value("shape_name").toString());
    EXPECT_NEAR(bounds.value("xmin").toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(bounds.value("xmax").toDouble(), 10.0, 1e-6);
    EXPECT_NEAR(bounds.value("zmax").toDouble(), 4.0, 1e-6);

    // A list of two numbers is taken as a curve point with z at 0, so the whole Bezier stays in z
    // = 0. The NURBS grid refuses this form.
    const QJsonObject bezier =
        Call(service, "geometry.create_bezier", R"({"name": "Z", "points": [[0, 0], {"x": 10, "y": 5, "z": 0}]})");
    ASSERT_TRUE(bezier.value("ok").toBool()) << bezier.value("message").toString().toStdString();
    EXPECT_EQ(bezier.value("message").toString(), "Bezier curve created.");
    EXPECT_EQ(dataOf(bezier).value("point_count").toInt(), 2);
    bounds = box(cad, dataOf(bezier).value("shape_name").toString());
    EXPECT_NEAR(bounds.value("zmin").toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(bounds.value("zmax").toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(bounds.value("xmax").toDouble(), 10.0, 1e-6);
    EXPECT_NEAR(bounds.value("ymax").toDouble(), 5.0, 1e-6);

    // Degree and periodic as read, numbers given as text included.
    const QJsonObject quadratic = Call(service, "geometry.create_bspline",
                                       R"({"name": "Q", "degree": "2", "periodic": "TRUE",
                                           "points": [[0, 0, 0], [5, 5, 0], [10, 0, 0], [5, -5, 0]]})");
    ASSERT_TRUE(quadratic.value("ok").toBool()) << quadratic.value("message").toString().toStdString();
    EXPECT_EQ(dataOf(quadratic).value("degree").toInt(), 2);
    EXPECT_EQ(dataOf(quadratic).value("periodic").toBool(), true);
    EXPECT_EQ(dataOf(quadratic).value("point_count").toInt(), 4);
}

TEST_F(AutomationFreeFormTest, NurbsSurfacesFromControlGrids)
{
    TirvelAutomationService service;
    // Two rows of two: the degrees come down to 1 for the surface and are reported as read.
    const QJsonObject flat = Call(service, "geometry.create_nurbs_surface_from_control_grid",
                                  R"({"name": "N", "degree_u": 3, "degree_v": 3, "control_grid": [
                                      [[0, 0, 0], {"x": 10, "y": 0, "z": 0}], [[0, 10, 0], [10, 10, 2]]]})");
    ASSERT_TRUE(flat.value("ok").toBool()) << flat.value("message").toString().toStdString();
    EXPECT_EQ(flat.value("message").toString(), "NURBS surface created.");
    EXPECT_EQ(dataOf(flat).value("row_count").toInt(), 2);
    EXPECT_EQ(dataOf(flat).value("degree_u").toInt(), 3);
    EXPECT_EQ(dataOf(flat).value("degree_v").toInt(), 3);
    const TopoDS_Shape face = shapeNamed(dataOf(flat).value("shape_name").toString());
    ASSERT_FALSE(face.IsNull());
    EXPECT_EQ(face.ShapeType(), TopAbs_FACE);

    // Rows of unequal length: the method refuses the grid.
    const QJsonObject ragged = Call(service, "geometry.create_nurbs_surface_from_control_grid",
                                    R"({"name": "R", "control_grid": [[[0, 0, 0], [1, 0, 0], [2, 0, 0]],
                                        [[0, 1, 0], [1, 1, 0], [2, 1, 0], [3, 1, 0]]]})");
    EXPECT_EQ(ragged.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(ragged.value("message").toString(), "Failed to create NURBS surface from control grid.");
    EXPECT_EQ(names().size(), 1);
}

TEST_F(AutomationFreeFormTest, ArgumentCheckRefusalsChangeNothing)
{
    TirvelAutomationService service;
    PythonCommandManager& cad = *ScriptingObjectOf(service);
    // The box is added outside the service and selected, so the test can show that refusals change
    // neither the names nor the selection.
    scripting_test::AddNamedBox("Keep");
    ASSERT_TRUE(cad.selectShapeNames({"Keep"}));
    const QStringList before = names();
    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
    };
    // Degrees must be integers from 1 to 25. A point list is refused when given as an object, when
    // a list point has a single number, and when an object point lacks z. Numeric text passes
    // elsewhere, but "left" is not a number.
    const Case cases[] = {
        {"geometry.create_bspline", R"({"name": "S", "degree": 0, "points": [[0, 0, 0], [1, 1, 1]]})",
         "arguments.degree is out of range. Expected at least 1 and at most 25."},
        {"geometry.create_bspline", R"({"name": "S", "degree": 26, "points": [[0, 0, 0], [1, 1, 1]]})",
         "arguments.degree is out of range. Expected at least 1 and at most 25."},
        {"geometry.create_bspline", R"({"name": "S", "degree": "abc", "points": [[0, 0, 0], [1, 1, 1]]})",
         "arguments.degree has wrong type. Expected integer."},
        {"geometry.create_bspline", R"({"name": "S", "points": {"a": [0, 0, 0], "b": [1, 1, 1]}})",
         "arguments.points has wrong type. Expected array of point."},
        {"geometry.create_bspline", R"({"name": "S", "points": [[0, 0, 0], [1]]})",
         "arguments.points[1] has wrong type. Expected point."},
        {"geometry.create_bezier", R"({"name": "Z", "points": [[0, 0, 0], {"x": 1, "y": 2}]})",
         "arguments.points[1] has wrong type. Expected point."},
        {"geometry.create_nurbs_surface_from_control_grid",
         R"({"name": "N", "degree_v": 26, "control_grid": [[[0, 0, 0], [1, 0, 0]], [[0, 1, 0], [1, 1, 0]]]})",
         "arguments.degree_v is out of range. Expected at least 1 and at most 25."},
        {"geometry.create_nurbs_surface_from_control_grid",
         R"({"name": "N", "degree_u": 2.5, "control_grid": [[[0, 0, 0], [1, 0, 0]], [[0, 1, 0], [1, 1, 0]]]})",
         "arguments.degree_u has wrong type. Expected integer."},
        // The surface reads no [x, y] control point.
        {"geometry.create_nurbs_surface_from_control_grid",
         R"({"name": "N", "control_grid": [[[0, 0, 0], [1, 0]], [[0, 1, 0], [1, 1, 0]]]})",
         "arguments.control_grid[0][1] has wrong type. Expected point of three coordinates."},
        {"geometry.create_nurbs_surface_from_control_grid",
         R"({"name": "N", "control_grid": [[[0, 0, 0], [1, 0, "a"]], [[0, 1, 0], [1, 1, 0]]]})",
         "arguments.control_grid[0][1][2] has wrong type. Expected number."},
        {"geometry.create_axis", R"({"name": "A", "dir": [0, 0, 1]})", "Unexpected argument: dir"},
        {"geometry.create_plane", R"({"name": "Pl", "normalZ": 1})", "Unexpected argument: normalZ"},
        {"geometry.create_point", R"({"name": "P", "x": "left"})", "arguments.x has wrong type. Expected number."},
    };
    // Every row here is refused by the argument check, before any handler runs.
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
    }
    // The names, the selection and the history (the undo below) are unchanged; the box never
    // entered this service's history, so undo still fails.
    EXPECT_EQ(names(), before);
    EXPECT_EQ(cad.getSelectedShapeNames(), QStringList{"Keep"});
    EXPECT_EQ(Call(service, "edit.undo").value("code").toString(), "SCRIPT_EXECUTION_FAILED");
}

TEST_F(AutomationFreeFormTest, AssistantArgumentSetsPass)
{
    // For each of the assistant's tools of these actions: the required arguments alone, then
    // every argument, with points in each form its schema allows. Each set passes the
    // assistant's own check, the argument check and the handler.
    const QString grid = R"([[{"x": 0, "y": 0, "z": 0}, [10, 0, 1]], [[0, 10, 0], {"x": 10, "y": 10, "z": 3}]])";
    // Includes the two-number list form that the curves take with z at 0.
    const QString points = R"([[0, 0], [5, 5, 1], {"x": 10, "y": 0, "z": 0}])";
    const struct
    {
        const char* tool;
        QString args;
    } sets[] = {
        {"tirvel_create_point", R"({"name": "P", "x": 1, "y": 2, "z": 3})"},
        {"tirvel_create_axis", R"({"name": "A", "dir_x": 0, "dir_y": 1, "dir_z": 0})"},
        {"tirvel_create_axis",
         R"({"name": "A", "dir_x": 1, "dir_y": 1, "dir_z": 0, "base_x": 1, "base_y": 2, "base_z": 3, "length": 5.5})"},
        {"tirvel_create_plane", R"({"name": "Pl"})"},
        {"tirvel_create_plane", R"({"name": "Pl", "base_x": 1, "base_y": 2, "base_z": 3, "normal_x": 1,
                                    "normal_y": 0, "normal_z": 0, "size": 50})"},
        {"tirvel_create_polyhedron", R"({"name": "Poly"})"},
        {"tirvel_create_polyhedron", R"({"name": "Poly2", "x": 30, "y": 0, "z": 0, "edge_length": 4})"},
        {"tirvel_create_bezier", QStringLiteral(R"({"name": "Z", "points": %1})").arg(points)},
        {"tirvel_create_bspline", QStringLiteral(R"({"name": "S", "points": %1})").arg(points)},
        {"tirvel_create_bspline",
         QStringLiteral(R"({"name": "S", "points": %1, "degree": 2, "periodic": false})").arg(points)},
        {"tirvel_create_nurbs_surface_from_control_grid",
         QStringLiteral(R"({"name": "N", "control_grid": %1})").arg(grid)},
        {"tirvel_create_nurbs_surface_from_control_grid",
         QStringLiteral(R"({"name": "N", "control_grid": %1, "degree_u": 1, "degree_v": 1})").arg(grid)},
    };
    TirvelAutomationService service;
    for (const auto& set : sets) {
        // The test stops if a tool name is missing from the catalog, since every later step needs
        // its definition.
        const TirvelChatToolDefinition* tool = TirvelChatToolCatalog::findTool(set.tool);
        ASSERT_NE(tool, nullptr) << set.tool;
        // An empty object here means the JSON did not parse, which would make every later check
        // pass vacuously.
        const QJsonObject arguments = QJsonDocument::fromJson(set.args.toUtf8()).object();
        ASSERT_FALSE(arguments.isEmpty()) << set.tool;
        QString error;
        // The assistant's own schema check comes first; a failure prints its error text.
        ASSERT_TRUE(TirvelChatToolCatalog::validateArguments(*tool, arguments, &error))
            << set.tool << ": " << error.toStdString();
        // Sends the same text under the action the tool maps to, so it goes through both the
        // argument check and the handler.
        const QJsonObject result = Call(service, tool->action, set.args);
        EXPECT_TRUE(result.value("ok").toBool())
            << set.tool << ": " << result.value("message").toString().toStdString();
    }
}

} // namespace test_freeform_actions_cpp
