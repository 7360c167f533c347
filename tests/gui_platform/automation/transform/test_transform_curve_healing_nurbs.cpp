// Curve edits, seam healing and B-spline face edits through the service: each reads only its
// own arguments (no target keys), calls one scripting method and answers its name, report or
// change in place; the argument check in front leaves everything alone.
#include "ShapeEditTestSupport.h"
#include "TransformFrameTestSupport.h"

#include "TransformCurveSurfaceEditReadings.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BSplineSurface.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

namespace test_transform_curve_healing_nurbs_cpp {

using namespace automation_test;
using namespace shape_edit_test;
using scripting_test::AddNamedBox;
using scripting_test::AddNamedEdge;
using scripting_test::AddNamedShape;
using scripting_test::ShapeNames;

namespace {

// Fixture for the curve, healing and NURBS cases; each helper builds a local PythonCommandManager
// to reach shapes by name, apart from the service a case calls.
class AutomationTransformCurveHealingNurbsTest : public ShapeEditTest
{
protected:
    // The x extent of a shape's box.
    static std::pair<double, double> xRange(const QString& name)
    {
        PythonCommandManager cad;
        Bnd_Box box;
        BRepBndLib::Add(cad.getShapeByName(name), box);
        double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
        // Get fills all six bounds, but only xmin and xmax are handed back.
        box.Get(x0, y0, z0, x1, y1, z1);
        return {x0, x1};
    }
    static Handle(Geom_BSplineSurface) surfaceOf(const QString& name)
    {
        PythonCommandManager cad;
        const TopoDS_Shape shape = cad.getShapeByName(name);
        // A missing shape or one that is not a face gives a null handle, and DownCast gives null
        // too when the face's surface is not a B-spline, so callers that dereference the result
        // rely on the grid face.
        if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
            return {};
        return Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(shape)));
    }
    // A flat 3 x 3 control grid of degree 2 on the XY plane.
    static void addGrid(const QString& name)
    {
        QVariantList rows;
        for (int i = 0; i < 3; ++i) {
            QVariantList points;
            for (int j = 0; j < 3; ++j)
                points.append(QVariant(QVariantList{double(i), double(j), 0.0}));
            rows.append(QVariant(points));
        }
        PythonCommandManager cad;
        // Degree 2 with three poles each way gives one span per direction. ASSERT_EQ inside a void
        // helper only returns from the helper, so the calling case keeps running after a failure
        // here.
        ASSERT_EQ(cad.createNurbsSurfaceFromControlGrid(name, rows, 2, 2), name);
    }
    // A 10 x 10 square of the plane with the given normal and x direction, moved along x.
    static TopoDS_Shape square(const gp_Dir& normal, const gp_Dir& xDirection, double dx = 0)
    {
        // The plane's origin is (dx, 0, 0). The face spans 0 to 10 along the x direction and 0 to
        // 10 along normal × x direction.
        const gp_Pln plane(gp_Ax3(gp_Pnt(dx, 0, 0), normal, xDirection));
        return BRepBuilderAPI_MakeFace(plane, 0.0, 10.0, 0.0, 10.0).Face();
    }
    // Two squares of one plane sharing an edge (they sew smoothly), and a floor and a wall
    // meeting at a right angle (they sew, but no face pair is G1).
    static void addFlatPair()
    {
        AddNamedShape("Left", square(gp::DZ(), gp::DX()));
        // Right starts at x = 10, so its edge there coincides with Left's last edge and the two
        // lie in one plane.
        AddNamedShape("Right", square(gp::DZ(), gp::DX(), 10.0));
    }
    static void addCornerPair()
    {
        AddNamedShape("Floor", square(gp::DZ(), gp::DX()));
        // Normal X with x direction Y makes the wall's second axis X × Y = Z. The wall therefore
        // covers y and z from 0 to 10 at x = 0 and meets the floor along the y axis at a right
        // angle.
        AddNamedShape("Wall", square(gp::DX(), gp::DY()));
    }
    static int namesStartingWith(const QString& prefix)
    {
        int count = 0;
        // Counts the shapes that heal attempts leave behind under a shared name prefix.
        for (const QString& name : ShapeNames())
            count += name.startsWith(prefix) ? 1 : 0;
        return count;
    }
};

QString transform(const char* name)
{
    // Builds the full action name, e.g. "trim_curve" becomes "geometry.transform.trim_curve".
    return QStringLiteral("geometry.transform.") + QLatin1String(name);
}

} // namespace

TEST_F(AutomationTransformCurveHealingNurbsTest, CurveEditsMakeNewCurvesAndEchoTheirValues)
{
    TirvelAutomationService service;
    AddNamedEdge("Line", 0, 0, 0, 10, 0, 0);
    AddNamedShape("Ring", BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 5.0)).Edge());

    // Only name, curve and distance: extended at the end, at_end echoed true.
    QJsonObject result = Call(service, transform("extend_curve"), R"({"name": "Longer", "curve": " Line ", "distance": 5})");
    // The curve was sent as " Line "; the echo below shows it was trimmed to "Line" before the
    // lookup.
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "ExtendCurve completed.");
    QJsonObject data = dataOf(result);
    EXPECT_EQ(data.value("shape_name").toString(), "Longer");
    EXPECT_EQ(data.value("curve").toString(), "Line");
    EXPECT_DOUBLE_EQ(data.value("distance").toDouble(), 5.0);
    EXPECT_TRUE(data.value("at_end").toBool());
    // The line runs from x 0 to 10, so extending it by 5 at the end reaches 15, while Line itself
    // still ends at 10: the edit makes a new shape.
    EXPECT_NEAR(xRange("Longer").second, 15.0, 1e-6);
    EXPECT_NEAR(xRange("Line").second, 10.0, 1e-6);

    // With at_end false the extension goes before the start, so the smallest x moves from 0 to -5.
    result = Call(service, transform("extend_curve"), R"({"name": "Earlier", "curve": "Line", "distance": 5, "at_end": false})");
    ASSERT_TRUE(result.value("ok").toBool());
    EXPECT_FALSE(dataOf(result).value("at_end").toBool());
    EXPECT_NEAR(xRange("Earlier").first, -5.0, 1e-6);

    // The two parameters in either order keep the same part.
    for (const char* args : {R"({"name": "T1", "curve": "Line", "u1": 2, "u2": 8})",
                             R"({"name": "T2", "curve": "Line", "u1": 8, "u2": 2})"}) {
        // T1 asks for 2 to 8 and T2 for 8 to 2; both must give the segment from x 2 to x 8.
        result = Call(service, transform("trim_curve"), args);
        ASSERT_TRUE(result.value("ok").toBool()) << args;
        EXPECT_EQ(result.value("message").toString(), "TrimCurve completed.");
    }
    // result still holds T2's answer, and its echo keeps the reversed order exactly as sent.
    EXPECT_DOUBLE_EQ(dataOf(result).value("u1").toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(dataOf(result).value("u2").toDouble(), 2.0);
    EXPECT_NEAR(xRange("T1").first, 2.0, 1e-6);
    EXPECT_NEAR(xRange("T2").first, 2.0, 1e-6);
    EXPECT_NEAR(xRange("T2").second, 8.0, 1e-6);

    // Ring is a circle of radius 5; an offset of 2 gives radius 7, so the box is 14 wide.
    result = Call(service, transform("offset_curve"), R"({"name": "Wider", "curve": "Ring", "distance": 2})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "OffsetCurve completed.");
    EXPECT_EQ(dataOf(result).value("shape_name").toString(), "Wider");
    EXPECT_EQ(dataOf(result).value("curve").toString(), "Ring");
    const auto wider = xRange("Wider");
    EXPECT_NEAR(wider.second - wider.first, 14.0, 1e-3);
}

TEST_F(AutomationTransformCurveHealingNurbsTest, CurveEditRefusalsAndFailures)
{
    TirvelAutomationService service;
    AddNamedEdge("Line", 0, 0, 0, 10, 0, 0);
    // Each case lists the action, its arguments and the expected code and message; the shape list
    // must be the same before and after.
    const struct
    {
        const char* action;
        const char* args;
        const char* code;
        const char* message;
    } cases[] = {
        {"offset_curve", R"({"name": "O", "curve": "   "})", "INVALID_ARGUMENT", "OffsetCurve requires name and curve."},
        {"extend_curve", R"({"curve": "Line", "distance": 1})", "INVALID_ARGUMENT", "ExtendCurve requires name and curve."},
        {"trim_curve", R"({"name": " ", "curve": "Line", "u1": 1, "u2": 2})", "INVALID_ARGUMENT",
         "TrimCurve requires name and curve."},
        // Neither parameter: an empty range.
        {"trim_curve", R"({"name": "T", "curve": "Line"})", "SCRIPT_EXECUTION_FAILED", "TrimCurve failed."},
        {"extend_curve", R"({"name": "E", "curve": "Missing", "distance": 1})", "SCRIPT_EXECUTION_FAILED",
         "ExtendCurve failed."},
    };
    // A blank or absent name or curve is refused as INVALID_ARGUMENT. A trim with neither
    // parameter, or an extend of an unknown curve, passes the check and fails in the script. In
    // every case no shape is added.
    for (const auto& c : cases) {
        const QStringList before = ShapeNames();
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args;
        EXPECT_EQ(result.value("code").toString(), c.code) << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
        EXPECT_EQ(ShapeNames(), before) << c.args;
    }

    // Without distance the offset reads 0.0 and passes it on.
    TransformReadings::CurveEdit edit;
    QString refusal;
    // Reads the arguments directly, without calling the service: an absent distance reads as 0.0
    // and an absent at_end as true.
    ASSERT_TRUE(TransformReadings::readCurveEdit(transform("offset_curve"), {{"name", "O"}, {"curve", "Line"}}, edit, refusal));
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_EQ(edit.distance, 0.0);
    EXPECT_TRUE(edit.atEnd);
    // An action outside the curve-edit family is not read, so readCurveEdit returns false.
    EXPECT_FALSE(TransformReadings::readCurveEdit(transform("move"), {}, edit, refusal));
}

TEST_F(AutomationTransformCurveHealingNurbsTest, FaceEditsChangeTheFaceInPlace)
{
    TirvelAutomationService service;
    addGrid("N");
    // The name list is kept so later checks can show that face edits add no shape.
    const QStringList names = ShapeNames();

    // Pushing by -2.5 along the face normal lifts the flat grid off z = 0. The test does not fix
    // the normal's sign, so the middle pole's z is compared as an absolute value.
    QJsonObject result = Call(service, transform("push_pull_face_normal"), R"({"face": "N", "distance": -2.5})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "PushPullFaceNormal completed.");
    EXPECT_DOUBLE_EQ(dataOf(result).value("distance").toDouble(), -2.5);
    EXPECT_TRUE(dataOf(result).value("changed_in_place").toBool());
    EXPECT_NEAR(std::abs(surfaceOf("N")->Pole(2, 2).Z()), 2.5, 1e-9);

    QJsonObject data;
    // The corner pole's z is read after the push-pull, so the check below measures only this
    // move's dz = 5.
    const double zBefore = surfaceOf("N")->Pole(1, 1).Z();
    // The face name " N " is trimmed, and dx and dy are absent, so they read as 0.
    result = Call(service, transform("move_nurbs_control_point"),
                  R"({"face": " N ", "u_index": 1, "v_index": 1, "dz": 5})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "MoveNurbsControlPoint completed.");
    data = dataOf(result);
    EXPECT_EQ(data.value("face").toString(), "N");
    EXPECT_EQ(data.value("u_index").toInt(), 1);
    EXPECT_EQ(data.value("v_index").toInt(), 1);
    EXPECT_DOUBLE_EQ(data.value("dx").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(data.value("dz").toDouble(), 5.0);
    EXPECT_TRUE(data.value("changed_in_place").toBool());
    // An in-place edit answers changed_in_place, gives no shape_name and leaves the name list as
    // it was.
    EXPECT_FALSE(data.contains("shape_name"));
    EXPECT_NEAR(surfaceOf("N")->Pole(1, 1).Z() - zBefore, 5.0, 1e-9);
    EXPECT_EQ(ShapeNames(), names);

    // Only the face: both directions onto 0 to 1.
    result = Call(service, transform("reparameterize_nurbs_surface"), R"({"face": "N", "u_max": 4})");
    // The first call with u_max 4 moves the u range off 0 to 1, so the face-only call that follows
    // has a range to reset.
    ASSERT_TRUE(result.value("ok").toBool());
    // With only the face given, both directions are mapped onto 0 to 1.
    result = Call(service, transform("reparameterize_nurbs_surface"), R"({"face": "N"})");
    ASSERT_TRUE(result.value("ok").toBool());
    data = dataOf(result);
    EXPECT_DOUBLE_EQ(data.value("u_min").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(data.value("u_max").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(data.value("v_min").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(data.value("v_max").toDouble(), 1.0);
    EXPECT_FALSE(data.contains("shape_name"));
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    // Reading Bounds from the surface itself confirms the echo: both upper parameters are 1.
    surfaceOf("N")->Bounds(u1, u2, v1, v2);
    EXPECT_DOUBLE_EQ(u2, 1.0);
    EXPECT_DOUBLE_EQ(v2, 1.0);
    EXPECT_EQ(ShapeNames(), names);
}

TEST_F(AutomationTransformCurveHealingNurbsTest, FaceEditRefusalsAndFailures)
{
    TirvelAutomationService service;
    addGrid("N");
    AddNamedBox("Box");
    const struct
    {
        const char* action;
        const char* args;
        const char* code;
        const char* message;
    } cases[] = {
        {"move_nurbs_control_point", R"({"face": "  ", "u_index": 1, "v_index": 1})", "INVALID_ARGUMENT",
         "MoveNurbsControlPoint requires face."},
        {"push_pull_face_normal", R"({"distance": 1})", "INVALID_ARGUMENT", "PushPullFaceNormal requires face."},
        {"reparameterize_nurbs_surface", R"({"face": ""})", "INVALID_ARGUMENT",
         "ReparameterizeNurbsSurface requires face."},
        // Indices count from 1: none given means 0.
        {"move_nurbs_control_point", R"({"face": "N", "dz": 1})", "SCRIPT_EXECUTION_FAILED",
         "MoveNurbsControlPoint failed."},
        {"move_nurbs_control_point", R"({"face": "N", "u_index": 4, "v_index": 1, "dz": 1})", "SCRIPT_EXECUTION_FAILED",
         "MoveNurbsControlPoint failed."},
        {"push_pull_face_normal", R"({"face": "N"})", "SCRIPT_EXECUTION_FAILED", "PushPullFaceNormal failed."},
        {"reparameterize_nurbs_surface", R"({"face": "N", "u_min": 2})", "SCRIPT_EXECUTION_FAILED",
         "ReparameterizeNurbsSurface failed."},
        {"push_pull_face_normal", R"({"face": "Box", "distance": 1})", "SCRIPT_EXECUTION_FAILED",
         "PushPullFaceNormal failed."},
        {"reparameterize_nurbs_surface", R"({"face": "Missing"})", "SCRIPT_EXECUTION_FAILED",
         "ReparameterizeNurbsSurface failed."},
    };
    // Handles compare by pointer, so equality after the loop shows the face still holds the same
    // surface object.
    const Handle(Geom_BSplineSurface) before = surfaceOf("N");
    // Blank or absent faces are refused. The other cases fail in the script: index 0 (indices
    // count from 1), index 4 on a three-pole grid, a push with no distance, u_min 2 above the
    // default u_max of 1, a box that is not a B-spline face, and an unknown face.
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args;
        EXPECT_EQ(result.value("code").toString(), c.code) << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
    }
    EXPECT_EQ(surfaceOf("N"), before);
}

TEST_F(AutomationTransformCurveHealingNurbsTest, HealingHandsTheReportOnWithTheArgumentsEchoed)
{
    TirvelAutomationService service;
    // Left and Right share an edge in one plane, so sewing succeeds on the first attempt.
    addFlatPair();

    // Only name and shapes are sent; the answer is the healer's report, with the defaults it used
    // echoed beside it.
    QJsonObject result = Call(service, transform("heal_surface_seams"), R"({"name": "H", "shapes": ["Left", "Right"]})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "HealSurfaceSeams completed.");
    QJsonObject data = dataOf(result);
    // This "ok" is the report's own flag inside data, not the call's "ok".
    EXPECT_TRUE(data.value("ok").toBool());
    EXPECT_EQ(data.value("resultShape").toString(), "H");
    EXPECT_EQ(names(data.value("shapes")), (QStringList{"Left", "Right"}));
    // Plain heal defaults are tolerance 1e-6, non-strict validation and continuity tolerance 1e-6.
    // It has no retry settings, so max_retries is absent and one attempt is listed.
    EXPECT_DOUBLE_EQ(data.value("tolerance").toDouble(), 1e-6);
    EXPECT_FALSE(data.value("strict_validation").toBool());
    EXPECT_DOUBLE_EQ(data.value("continuity_tolerance").toDouble(), 1e-6);
    EXPECT_FALSE(data.contains("shape_name"));
    EXPECT_FALSE(data.contains("max_retries"));
    EXPECT_EQ(data.value("attempts").toArray().size(), 1);

    // A blank name among three is dropped; a retry scale of 1.0 is echoed as given; the
    // top-level tolerance is the one asked for.
    result = Call(service, transform("heal_surface_seams_ex"),
                  R"({"name": "HX", "shapes": ["Left", " ", "Right"], "tolerance": 1e-4, "retry_tolerance_scale": 1.0})");
    // The " " among the three names is dropped, which leaves Left and Right.
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "HealSurfaceSeamsEx completed.");
    data = dataOf(result);
    EXPECT_EQ(names(data.value("shapes")), (QStringList{"Left", "Right"}));
    EXPECT_DOUBLE_EQ(data.value("tolerance").toDouble(), 1e-4);
    EXPECT_DOUBLE_EQ(data.value("retry_tolerance_scale").toDouble(), 1.0);
    // Extended options that were not sent echo their defaults: both ratios 0, no retry,
    // max_retries 0, no reparameterization, scale 1.1.
    EXPECT_DOUBLE_EQ(data.value("min_g1_ratio").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(data.value("min_g2_ratio").toDouble(), 0.0);
    EXPECT_FALSE(data.value("retry_on_fail").toBool());
    EXPECT_EQ(data.value("max_retries").toInt(), 0);
    EXPECT_FALSE(data.value("auto_reparameterize_on_fail").toBool());
    EXPECT_DOUBLE_EQ(data.value("reparameterize_scale").toDouble(), 1.1);
    EXPECT_EQ(data.value("attempts").toArray().size(), 1);

    // The workflow gives one input diagnostic per input shape and nests the heal report under
    // healReport.
    result = Call(service, transform("auto_heal_surface_workflow"), R"({"name": "W", "shapes": ["Left", "Right"]})");
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("message").toString(), "AutoHealSurfaceWorkflow completed.");
    data = dataOf(result);
    EXPECT_EQ(data.value("inputDiagnostics").toArray().size(), 2);
    EXPECT_TRUE(data.contains("healReport"));
    // The workflow's defaults differ from the extended heal: strict validation, targets of 0.7 and
    // 0.2, up to 2 retries at tolerance scale 4, and reparameterization at scale 1.2. min_g1_ratio
    // is not one of its keys.
    EXPECT_TRUE(data.value("strict_validation").toBool());
    EXPECT_DOUBLE_EQ(data.value("target_g1_ratio").toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(data.value("target_g2_ratio").toDouble(), 0.2);
    EXPECT_TRUE(data.value("retry_on_fail").toBool());
    EXPECT_DOUBLE_EQ(data.value("retry_tolerance_scale").toDouble(), 4.0);
    EXPECT_EQ(data.value("max_retries").toInt(), 2);
    EXPECT_TRUE(data.value("auto_reparameterize_on_fail").toBool());
    EXPECT_DOUBLE_EQ(data.value("reparameterize_scale").toDouble(), 1.2);
    EXPECT_FALSE(data.contains("min_g1_ratio"));
}

TEST_F(AutomationTransformCurveHealingNurbsTest, FailedHealingDropsTheReportAndCountsItsAttempts)
{
    TirvelAutomationService service;
    // Floor and Wall meet at a right angle, so they sew but no face pair is G1.
    addCornerPair();

    // Demanding every pair be G1 fails each attempt; retries are capped at three.
    QJsonObject result = Call(service, transform("heal_surface_seams_ex"),
                              R"({"name": "HX", "shapes": ["Floor", "Wall"], "min_g1_ratio": 1, "retry_on_fail": true, "max_retries": 7})");
    // min_g1_ratio 1 needs every pair to be G1, which the corner never reaches, so each attempt
    // fails. max_retries 7 is held to three, so the first attempt plus three retries leave four
    // shapes whose names start with HX.
    EXPECT_FALSE(result.value("ok").toBool());
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(result.value("message").toString(), "HealSurfaceSeamsEx failed.");
    // A failed heal hands back no report: data has neither attempts nor the report's ok.
    EXPECT_FALSE(dataOf(result).contains("attempts"));
    EXPECT_FALSE(dataOf(result).contains("ok"));
    EXPECT_EQ(namesStartingWith("HX"), 4);

    // Without retries: one attempt.
    result = Call(service, transform("heal_surface_seams_ex"),
                  R"({"name": "One", "shapes": ["Floor", "Wall"], "min_g1_ratio": 1})");
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    // Without retry_on_fail only the first attempt runs, leaving one shape.
    EXPECT_EQ(namesStartingWith("One"), 1);

    // The workflow's defaults demand 70 % G1 pairs and retry twice.
    result = Call(service, transform("auto_heal_surface_workflow"), R"({"name": "W", "shapes": ["Floor", "Wall"]})");
    // The workflow's own defaults (70 % G1 pairs, two retries) fail on the corner as well, and its
    // two retries leave two shapes named from W_retry_.
    EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    EXPECT_EQ(result.value("message").toString(), "AutoHealSurfaceWorkflow failed.");
    EXPECT_EQ(namesStartingWith("W_retry_"), 2);

    // Too few names: refused before any sewing.
    const QStringList before = ShapeNames();
    // For each of the three actions, a blank second name (leaving one shape), a blank name and no
    // shapes at all are each refused with the same message ending.
    for (const char* action : {"heal_surface_seams", "heal_surface_seams_ex", "auto_heal_surface_workflow"}) {
        for (const char* args : {R"({"name": "Z", "shapes": ["Floor", " "]})", R"({"name": " ", "shapes": ["Floor", "Wall"]})",
                                 R"({"name": "Z"})"}) {
            result = Call(service, transform(action), args);
            EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << action << args;
            EXPECT_TRUE(result.value("message").toString().endsWith(" requires name and at least two shapes."))
                << result.value("message").toString().toStdString();
        }
    }
    // With a single shape the message is checked in full, with the action's name in front.
    EXPECT_EQ(Call(service, transform("heal_surface_seams"), R"({"name": "Z", "shapes": ["Floor"]})").value("message").toString(),
              "HealSurfaceSeams requires name and at least two shapes.");
    // No refusal above added a shape.
    EXPECT_EQ(ShapeNames(), before);
}

TEST_F(AutomationTransformCurveHealingNurbsTest, RefusedArgumentsLeaveEverythingAlone)
{
    TirvelAutomationService service;
    AddNamedEdge("Line", 0, 0, 0, 10, 0, 0);
    addGrid("N");
    addFlatPair();
    // A selection is set so that the state snapshot would also show a refused call changing it.
    scripting_test::Select({ScriptingObjectOf(service)->getShapeByName("Line")});
    const transform_test::ServiceState before = transform_test::StateOf(service);
    const struct
    {
        const char* action;
        const char* args;
        const char* message;
    } cases[] = {
        // Target keys are not theirs: these actions never run the target prologue.
        {"offset_curve", R"({"name": "O", "curve": "Line", "shape": "Line"})", "Unexpected argument: shape"},
        {"trim_curve", R"({"name": "T", "curve": "Line", "shape_refs": ["0:1:1:1"]})", "Unexpected argument: shape_refs"},
        {"push_pull_face_normal", R"({"face": "N", "distance": 1, "shapes": ["N"]})", "Unexpected argument: shapes"},
        {"heal_surface_seams", R"({"name": "H", "shapes": ["Left", "Right"], "shape_ref": "0:1:1:1"})",
         "Unexpected argument: shape_ref"},
        {"heal_surface_seams", R"({"name": "H", "shapes": ["Left", "Right"], "max_retries": 1})",
         "Unexpected argument: max_retries"},
        {"heal_surface_seams_ex", R"({"name": "H", "shapes": ["Left", "Right"], "target_g1_ratio": 1})",
         "Unexpected argument: target_g1_ratio"},
        {"auto_heal_surface_workflow", R"({"name": "H", "shapes": ["Left", "Right"], "min_g2_ratio": 1})",
         "Unexpected argument: min_g2_ratio"},
        {"extend_curve", R"({"name": "E", "curve": "Line", "atEnd": false})", "Unexpected argument: atEnd"},
        {"move_nurbs_control_point", R"({"face": "N", "u_index": 1, "v_index": 1, "name": "N2"})",
         "Unexpected argument: name"},
        // Each wrong kind.
        {"offset_curve", R"({"name": {}, "curve": "Line"})", "arguments.name has wrong type. Expected string."},
        {"offset_curve", R"({"name": "O", "curve": ["Line"]})", "arguments.curve has wrong type. Expected string."},
        {"offset_curve", R"({"name": "O", "curve": "Line", "distance": [2]})",
         "arguments.distance has wrong type. Expected number."},
        {"extend_curve", R"({"name": "E", "curve": "Line", "at_end": [true]})", "arguments.at_end has wrong type. Expected boolean."},
        {"trim_curve", R"({"name": "T", "curve": "Line", "u2": null})", "arguments.u2 has wrong type. Expected number."},
        {"heal_surface_seams", R"({"name": "H", "shapes": "Left"})",
         "arguments.shapes has wrong type. Expected array of string."},
        {"heal_surface_seams", R"({"name": "H", "shapes": ["Left", "Right"], "strict_validation": "yes"})",
         "arguments.strict_validation has wrong type. Expected boolean."},
        {"heal_surface_seams_ex", R"({"name": "H", "shapes": ["Left", "Right"], "max_retries": 1.5})",
         "arguments.max_retries has wrong type. Expected integer."},
        {"auto_heal_surface_workflow", R"({"name": "H", "shapes": ["Left", "Right"], "retry_on_fail": {"on": true}})",
         "arguments.retry_on_fail has wrong type. Expected boolean."},
        {"move_nurbs_control_point", R"({"face": "N", "u_index": [1], "v_index": 1})",
         "arguments.u_index has wrong type. Expected integer."},
        {"move_nurbs_control_point", R"({"face": "N", "u_index": 1, "v_index": 1.25})",
         "arguments.v_index has wrong type. Expected integer."},
        {"reparameterize_nurbs_surface", R"({"face": {"name": "N"}})", "arguments.face has wrong type. Expected string."},
    };
    // Target keys, keys that belong to a sibling action, the camelCase atEnd, null, fractional
    // integers and values of the wrong kind are each refused with the exact message.
    for (const auto& c : cases) {
        const QJsonObject result = Call(service, transform(c.action), c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
    }
    // The integer limits.
    for (const char* args : {R"({"face": "N", "u_index": 3000000000, "v_index": 1})",
                             R"({"face": "N", "u_index": 1, "v_index": -3000000000})"}) {
        const QJsonObject result = Call(service, transform("move_nurbs_control_point"), args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << args;
        EXPECT_TRUE(result.value("message").toString().contains("-2147483648 to 2147483647"))
            << result.value("message").toString().toStdString();
    }
    // One snapshot comparison covers every refusal in this case.
    EXPECT_TRUE(transform_test::StateOf(service) == before);
}

TEST_F(AutomationTransformCurveHealingNurbsTest, AssistantArgumentSetsPass)
{
    TirvelAutomationService service;
    AddNamedEdge("Line", 0, 0, 0, 10, 0, 0);
    AddNamedShape("Ring", BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 5.0)).Edge());
    addGrid("N");
    addFlatPair();
    // Each set is one the assistant may send; each healing or curve edit writes to its own result
    // name.
    const struct
    {
        const char* action;
        const char* args;
    } sets[] = {
        {"heal_surface_seams", R"({"name": "H1", "shapes": ["Left", "Right"]})"},
        {"heal_surface_seams",
         R"({"name": "H2", "shapes": ["Left", "Right"], "tolerance": 0.001, "strict_validation": true, "continuity_tolerance": 0.0001})"},
        {"heal_surface_seams_ex", R"({"name": "H3", "shapes": ["Left", "Right"]})"},
        {"heal_surface_seams_ex",
         R"({"name": "H4", "shapes": ["Left", "Right"], "tolerance": 0.001, "strict_validation": false, "continuity_tolerance": 0.0001, "min_g1_ratio": 0.5, "min_g2_ratio": 0.1, "retry_on_fail": true, "retry_tolerance_scale": 3, "max_retries": 2, "auto_reparameterize_on_fail": false, "reparameterize_scale": 1.5})"},
        {"auto_heal_surface_workflow", R"({"name": "H5", "shapes": ["Left", "Right"]})"},
        {"auto_heal_surface_workflow",
         R"({"name": "H6", "shapes": ["Left", "Right"], "tolerance": 0.001, "strict_validation": true, "continuity_tolerance": 0.0001, "target_g1_ratio": 0.5, "target_g2_ratio": 0.1, "retry_on_fail": true, "retry_tolerance_scale": 3, "max_retries": 1, "auto_reparameterize_on_fail": true, "reparameterize_scale": 1.5})"},
        {"offset_curve", R"({"name": "C1", "curve": "Ring", "distance": 1})"},
        {"extend_curve", R"({"name": "C2", "curve": "Line", "distance": 2})"},
        {"extend_curve", R"({"name": "C3", "curve": "Line", "distance": 2, "at_end": false})"},
        {"trim_curve", R"({"name": "C4", "curve": "Line", "u1": 1, "u2": 9})"},
        {"move_nurbs_control_point", R"({"face": "N", "u_index": 2, "v_index": 2, "dx": 0, "dy": 0, "dz": 1})"},
        {"push_pull_face_normal", R"({"face": "N", "distance": 0.5})"},
        {"reparameterize_nurbs_surface", R"({"face": "N", "u_min": 0, "u_max": 2, "v_min": 0, "v_max": 3})"},
    };
    for (const auto& set : sets) {
        // Each set must come back ok, and the failure message names the action, the arguments and
        // the service's answer.
        const QJsonObject result = CallAssistantSet(service, transform(set.action), set.args);
        EXPECT_TRUE(result.value("ok").toBool()) << set.action << " " << set.args << " "
                                                 << result.value("message").toString().toStdString();
    }
}

} // namespace test_transform_curve_healing_nurbs_cpp
