// The solid and planar-curve creation actions through the service, as an outside client sends
// them: the records with their bounding boxes and placement contracts, the name a created
// shape is reported under (also when the name is taken), the handlers' own refusals in their
// order, refusals that leave the document, the selection and the history as they were, and
// the assistant's argument sets for these actions.
#include "AutomationTestSupport.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "TirvelChatToolCatalog.h"
#include "TirvelCreationConventions.h"
#include "scripting/ScriptingTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

namespace test_creation_actions_cpp {

using namespace automation_test;

namespace {

// The fixture for every creation test here: SetUp brings up scripting before each test body, and
// the static helpers turn shapes, records and boxes into values that compare directly or print
// readably when an expectation fails.
class AutomationCreationTest : public ::testing::Test
{
protected:
    // Google Test calls SetUp before each TEST_F body, so each test builds its
    // TirvelAutomationService only after scripting has started. Several tests then expect the
    // shape list to start empty.
    void SetUp() override { scripting_test::StartScripting(); }

    // Gets the shape's document label from the label manager singleton and formats it with
    // labelEntry. Tests compare this with a record's shape_ref to prove the record points at one
    // particular shape, not just at a shape with the right name.
    static QString entryOf(const TopoDS_Shape& shape)
    {
        return AutomationShapes::labelEntry(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape));
    }
    // Sorting the keys makes a comparison against a sorted literal list independent of the order
    // in which the object returns its keys.
    static QStringList keysOf(const QJsonObject& object)
    {
        QStringList keys = object.keys();
        keys.sort();
        return keys;
    }
    // Compact one-line JSON, used only in failure messages so that the whole record shows up next
    // to a failed expectation.
    static std::string text(const QJsonObject& object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    }
    // The bounding-box text of a returned box: 'g' with 15 significant digits.
    static QString boxText(const QJsonObject& box)
    {
        // With the 'g' format and precision 15, QString::number drops trailing zeros and uses the
        // exponent only for very large or very small values. For example, 2.5 prints as "2.5" and
        // 10 prints as "10".
        const auto number = [&box](const char* key) { return QString::number(box.value(key).toDouble(), 'g', 15); };
        // The multi-argument arg fills %1 to %6 in a single pass, so a digit sequence inside one
        // number cannot be taken as a later placeholder. The key order matches the text the
        // service puts into its guidance.
        return QStringLiteral("xmin=%1 xmax=%2 ymin=%3 ymax=%4 zmin=%5 zmax=%6")
            .arg(number("xmin"), number("xmax"), number("ymin"), number("ymax"), number("zmin"), number("zmax"));
    }
    // The scripting object measures on the display mesh: exact for planar faces, within the
    // mesh's deflection for a torus.
    static void expectBox(const QJsonObject& box, const double (&expected)[6], const std::string& context,
                          double tolerance = 1e-6)
    {
        // The keys are in min/max pairs per axis, so index 2*axis is that axis's minimum and
        // 2*axis+1 is its maximum. The size check further down relies on this.
        const char* keys[] = {"xmin", "xmax", "ymin", "ymax", "zmin", "zmax"};
        // Each bound is checked within the given tolerance. The default of 1e-6 suits the exact
        // planar cases.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(box.value(keys[i]).toDouble(), expected[i], tolerance) << context << " " << keys[i];
        // EXPECT_DOUBLE_EQ allows only a few ULPs, so size_x, size_y and size_z must be max minus
        // min of the same returned bounds. For example, a box spanning x 1..5 must report size_x
        // 4.
        const double sizes[] = {box.value("size_x").toDouble(), box.value("size_y").toDouble(),
                                box.value("size_z").toDouble()};
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_DOUBLE_EQ(sizes[axis], box.value(keys[2 * axis + 1]).toDouble() - box.value(keys[2 * axis]).toDouble())
                << context << " axis " << axis;
    }
};

// This text and the ones below are compared verbatim with what the service returns. A change of
// wording in the service needs the same change here.
const char* const kBoxDetail =
    "x/y/z is the minimum box corner. length grows along +X, width along +Y, and height along +Z.";
// %1 is replaced with boxText of the returned box, so the guidance quotes the measured extent and
// not the requested one.
const char* const kBoxGuidance =
    "create_box_at uses a base corner, not a center point. The created box now spans %1. If you intended a center "
    "point, subtract half the size from each axis before calling again.";
// The sphere's detail text. It is the only placed form among these constants that calls x/y/z a
// center point.
const char* const kSphereDetail = "x/y/z is the sphere center point.";
const char* const kSphereGuidance =
    "create_sphere_at uses a center point. Confirm downstream modeling from the returned bounding_box: %1.";
// The cylinder, cone and torus placed forms share this detail text and the guidance below under
// the verify_with_bounding_box contract.
const char* const kVerifyDetail =
    "This placement tool uses Tirvel's explicit coordinate contract. Use the returned bounding_box as the "
    "authoritative placement result before building dependent geometry.";
const char* const kVerifyGuidance =
    "Placement-sensitive modeling should trust the returned bounding_box instead of inferred center-point "
    "assumptions. Current result: %1.";
// The rectangle has no height, so its detail text names only the +X and +Y growth.
const char* const kRectangleDetail =
    "x/y/z is the minimum rectangle corner. length grows along +X and width along +Y.";
const char* const kRectangleGuidance =
    "create_rectangle_at uses a base corner, not a center point. The created rectangle now spans %1.";

} // namespace

// Runs all ten solid creators, plain and placed, through one service. It checks each record's
// fields, its box, and, for the placed forms only, the contract fields and the echoed placement
// point.
TEST_F(AutomationCreationTest, SolidRecordsAndPlacementContracts)
{
    // One service for all cases, so that every creation lands on one history. The undo at the end
    // relies on that.
    TirvelAutomationService service;
    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
        // The expected bounds in the order xmin, xmax, ymin, ymax, zmin, zmax, matching the key
        // order in expectBox.
        double box[6];
        // Empty for a plain form.
        const char* contract;
        const char* detail;
        const char* guidance;
        // The expected placement point. It stays zero-initialised for the plain forms, whose cases
        // stop before it is read.
        double point[3];
    };
    // Worked bounds for the placed forms. The box at corner (1,-2,3) with size 4×5×6 spans 1..5,
    // -2..3 and 3..9. The cylinder centred at x=10 with radius 2 spans 8..12 and rises from z=1 to
    // z=6. The cone at y=10 with radius1 3 spans y 7..13. The torus at z=2 spans 5+1=6 out from
    // its centre and z 1..3.
    const Case cases[] = {
        {"geometry.create_box", R"({"name": "B", "length": 10, "width": 20, "height": 30})", "Box created.",
         {0, 10, 0, 20, 0, 30}, "", "", "", {}},
        // x/y/z is the minimum corner; a number as text reads as that number.
        {"geometry.create_box_at", R"({"name": " BA ", "x": 1, "y": "-2", "z": 3, "length": 4, "width": 5, "height": 6})",
         "Box created.", {1, 5, -2, 3, 3, 9}, "base_point", kBoxDetail, kBoxGuidance, {1, -2, 3}},
        {"geometry.create_cylinder", R"({"name": "C", "radius": 2, "height": 5})", "Cylinder created.",
         {-2, 2, -2, 2, 0, 5}, "", "", "", {}},
        {"geometry.create_cylinder_at", R"({"name": "CA", "x": 10, "y": 0, "z": 1, "radius": 2, "height": 5})",
         "Cylinder created.", {8, 12, -2, 2, 1, 6}, "verify_with_bounding_box", kVerifyDetail, kVerifyGuidance,
         {10, 0, 1}},
        {"geometry.create_sphere", R"({"name": "S", "radius": 3})", "Sphere created.", {-3, 3, -3, 3, -3, 3}, "", "",
         "", {}},
        // Missing y and z read 0, for the creation and for the echoed point.
        {"geometry.create_sphere_at", R"({"name": "SA", "x": 5, "radius": 1})", "Sphere created.",
         {4, 6, -1, 1, -1, 1}, "center_point", kSphereDetail, kSphereGuidance, {5, 0, 0}},
        {"geometry.create_cone", R"({"name": "K", "radius1": 3, "radius2": 1, "height": 4})", "Cone created.",
         {-3, 3, -3, 3, 0, 4}, "", "", "", {}},
        {"geometry.create_cone_at", R"({"name": "KA", "x": 0, "y": 10, "z": 0, "radius1": 3, "radius2": 0, "height": 4})",
         "Cone created.", {-3, 3, 7, 13, 0, 4}, "verify_with_bounding_box", kVerifyDetail, kVerifyGuidance, {0, 10, 0}},
        // The plain torus checks its angles but always builds the full ring.
        {"geometry.create_torus", R"({"name": "T", "radius": 5, "sweep_radius": 1, "angle3": 90})", "Torus created.",
         {-6, 6, -6, 6, -1, 1}, "", "", "", {}},
        {"geometry.create_torus_at", R"({"name": "TA", "x": 0, "y": 0, "z": 2, "radius": 5, "sweep_radius": 1})",
         "Torus created.", {-6, 6, -6, 6, 1, 3}, "verify_with_bounding_box", kVerifyDetail, kVerifyGuidance,
         {0, 0, 2}},
    };
    for (const Case& c : cases) {
        // The action and its raw arguments label every failure, so a failing row can be told apart
        // from the others in the table.
        const std::string context = std::string(c.action) + " " + c.args;
        const QJsonObject result = Call(service, c.action, c.args);
        // ASSERT rather than EXPECT, because every later check reads the record's data, which a
        // refused call does not carry.
        ASSERT_TRUE(result.value("ok").toBool()) << context << " " << text(result);
        EXPECT_EQ(result.value("code").toString(), "OK") << context;
        EXPECT_EQ(result.value("state").toString(), "succeeded") << context;
        EXPECT_EQ(result.value("message").toString(), c.message) << context;
        const QJsonObject data = result.value("data").toObject();
        // The expected name comes from the case's own arguments, trimmed. " BA " must come back as
        // "BA", which shows that the service trims the name before creating the shape.
        const QString name = QJsonDocument::fromJson(QByteArray(c.args)).object().value("name").toString().trimmed();
        EXPECT_EQ(data.value("shape_name").toString(), name) << context;
        // The shape must exist under the reported name. The assertion keeps entryOf from being
        // called on a null shape.
        const TopoDS_Shape shape = AutomationShapes::shapeByName(name);
        ASSERT_FALSE(shape.IsNull()) << context;
        EXPECT_EQ(data.value("shape_ref").toString(), entryOf(shape)) << context;
        // A non-empty shape_ref rules out both sides matching only because the label lookup failed
        // and both came back empty.
        EXPECT_FALSE(data.value("shape_ref").toString().isEmpty()) << context;
        const QJsonObject box = data.value("bounding_box").toObject();
        // The tolerance is chosen from the action name, so both torus forms get 0.05 and every
        // other solid gets 1e-6.
        expectBox(box, c.box, context, QByteArray(c.action).contains("torus") ? 0.05 : 1e-6);

        // An empty contract marks a plain form. Its record must hold exactly these three keys and
        // none of the placement fields.
        if (QByteArray(c.contract).isEmpty()) {
            EXPECT_EQ(keysOf(data), (QStringList{"bounding_box", "shape_name", "shape_ref"})) << context;
            continue;
        }
        // A placed form's record holds exactly seven keys: the three of the plain form plus the
        // contract, its detail, the guidance and the placement point.
        EXPECT_EQ(keysOf(data), (QStringList{"bounding_box", "placement_point", "position_contract",
                                             "position_contract_detail", "semantic_guidance", "shape_name",
                                             "shape_ref"}))
            << context;
        EXPECT_EQ(data.value("position_contract").toString(), c.contract) << context;
        EXPECT_EQ(data.value("position_contract_detail").toString(), c.detail) << context;
        // The guidance is rebuilt from the template and the record's own box, so the quoted text
        // and the returned numbers must agree to 15 significant digits.
        EXPECT_EQ(data.value("semantic_guidance").toString(), QString::fromLatin1(c.guidance).arg(boxText(box)))
            << context;
        // The point must hold exactly x, y and z. EXPECT_EQ on doubles demands an exact echo, such
        // as {5,0,0} for the sphere that is given only x.
        const QJsonObject point = data.value("placement_point").toObject();
        EXPECT_EQ(keysOf(point), (QStringList{"x", "y", "z"})) << context;
        EXPECT_EQ(point.value("x").toDouble(), c.point[0]) << context;
        EXPECT_EQ(point.value("y").toDouble(), c.point[1]) << context;
        EXPECT_EQ(point.value("z").toDouble(), c.point[2]) << context;
    }
    // The ten cases use ten distinct names, so exactly ten shapes must remain and none may have
    // been replaced.
    EXPECT_EQ(scripting_test::ShapeNames().size(), 10);

    // Each creation is on this service's history: undo takes back the last one.
    EXPECT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    // TA is the last case created, so it is the one the undo must remove.
    EXPECT_TRUE(AutomationShapes::shapeByName("TA").IsNull());
    // Only the one creation is taken back; the other nine stay.
    EXPECT_EQ(scripting_test::ShapeNames().size(), 9);
}

TEST_F(AutomationCreationTest, BoundingBoxTextUsesFifteenSignificantDigits)
{
    TirvelAutomationService service;
    // y=2.5 with width 10 gives bounds that are exactly representable, which the literal check
    // below can match. x=0.1 with length 0.2 is compared only through boxText, so any rounding in
    // the sum matches on both sides.
    const QJsonObject result = Call(
        service, "geometry.create_box_at",
        R"({"name": "Thin", "x": 0.1, "y": 2.5, "z": -1e-3, "length": 0.2, "width": 10, "height": 123456.789})");
    ASSERT_TRUE(result.value("ok").toBool()) << text(result);
    const QJsonObject data = result.value("data").toObject();
    const QString guidance = data.value("semantic_guidance").toString();
    // A value that the box keeps exactly is written without trailing zeros or exponent.
    EXPECT_TRUE(guidance.contains("ymin=2.5 ymax=12.5")) << guidance.toStdString();
    EXPECT_EQ(guidance, QString::fromLatin1(kBoxGuidance).arg(boxText(data.value("bounding_box").toObject())));
    // The placement point echoes the requested z as given, even though the box's own z bounds are
    // measured.
    EXPECT_EQ(data.value("placement_point").toObject().value("z").toDouble(), -1e-3);
}

// Shows that a creation under a name already in use succeeds, but its record describes the older
// shape of that name.
TEST_F(AutomationCreationTest, SolidUnderATakenNameReportsTheFirstShapeOfThatName)
{
    TirvelAutomationService service;
    // The older box spans 0..10 on each axis, as the expected bounds below show. This is well away
    // from the new box at x=100.
    const TopoDS_Shape first = scripting_test::AddNamedBox("Taken", 10.0);
    const QJsonObject result =
        Call(service, "geometry.create_box_at", R"({"name": "Taken", "x": 100, "length": 1, "width": 1, "height": 1})");
    ASSERT_TRUE(result.value("ok").toBool()) << text(result);
    // The document keeps the name for the new box too: no name is new, so the name is found
    // again, and it finds the older box first.
    EXPECT_EQ(scripting_test::ShapeNames(), (QStringList{"Taken", "Taken"}));
    const QJsonObject data = result.value("data").toObject();
    EXPECT_EQ(data.value("shape_name").toString(), "Taken");
    // shape_ref equals the older box's entry, tying the whole record to the first shape named
    // Taken.
    EXPECT_EQ(data.value("shape_ref").toString(), entryOf(first));
    expectBox(data.value("bounding_box").toObject(), {0, 10, 0, 10, 0, 10}, "taken");
    // The point echoes the arguments; the guidance quotes the box that was measured.
    EXPECT_EQ(data.value("placement_point").toObject().value("x").toDouble(), 100.0);
    // The guidance quotes the measured box 0..10 while the placement point above says 100. The
    // record holds both without reconciling them.
    EXPECT_TRUE(data.value("semantic_guidance").toString().contains("xmin=0 xmax=10")) << text(data);
}

// Calls the name resolver directly with a snapshot taken before any "creation", and covers each of
// its branches by how many names are new.
TEST_F(AutomationCreationTest, ResolvingTheCreatedName)
{
    using TirvelCreation::resolveCreatedShapeName;
    scripting_test::AddNamedBox("Old");
    scripting_test::AddNamedBox("Older");
    // Every shape added after this snapshot counts as new to the resolver, which lets the test
    // move between the one-new and several-new branches.
    const QSet<QString> before = AutomationShapes::snapshotShapeNames();

    // Nothing new: an existing shape of the asked name, else of the answered name, else the
    // answered name as it came.
    EXPECT_EQ(resolveCreatedShapeName(before, " Old ", "Older"), "Old");
    EXPECT_EQ(resolveCreatedShapeName(before, "Gone", " Older "), "Older");
    // The answered name comes back unchanged even though no shape has that name.
    EXPECT_EQ(resolveCreatedShapeName(before, "Gone", "Missing"), "Missing");
    // Empty input with nothing new gives an empty answer.
    EXPECT_EQ(resolveCreatedShapeName(before, "", ""), "");

    // One new name: the asked name when that is it, else the single new name, even when the
    // asked name belongs to an older shape (the document renamed the new one).
    scripting_test::AddNamedBox("Old_1");
    // "Old" already belonged to an older shape, so the single new name Old_1 is returned rather
    // than the asked name.
    EXPECT_EQ(resolveCreatedShapeName(before, "Old", "Old"), "Old_1");
    EXPECT_EQ(resolveCreatedShapeName(before, "Old_1", "x"), "Old_1");
    // An empty asked name still resolves to the single new name.
    EXPECT_EQ(resolveCreatedShapeName(before, "", ""), "Old_1");

    // Several new names: the asked one when new; else an existing shape of the asked or the
    // answered name; else the smallest new name in case-sensitive order.
    scripting_test::AddNamedBox("b_new");
    scripting_test::AddNamedBox("B_new");
    // The asked name b_new is among the new names, so it is returned directly.
    EXPECT_EQ(resolveCreatedShapeName(before, "b_new", ""), "b_new");
    // Older exists but is not new. It still wins over the new answered name b_new because the
    // asked name is checked first.
    EXPECT_EQ(resolveCreatedShapeName(before, "Older", "b_new"), "Older");
    // Gone has no shape, so the answered name b_new, which has one, is returned.
    EXPECT_EQ(resolveCreatedShapeName(before, "Gone", "b_new"), "b_new");
    // Neither name has a shape, so the smallest new name is returned. 'B' sorts before 'b' in
    // case-sensitive order, so the result is B_new and not b_new.
    EXPECT_EQ(resolveCreatedShapeName(before, "Gone", "Missing"), "B_new");
}

// Every row breaks at least one torus rule. The expected message shows which rule is checked
// first, and no row may create a shape or leave anything on the history.
TEST_F(AutomationCreationTest, TorusChecksItsParametersInOrderBeforeAnythingIsCreated)
{
    TirvelAutomationService service;
    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
    };
    // The rows pin down the order of the checks. A blank name wins over a zero radius, a negative
    // major radius wins over a negative minor one, and a zero minor radius wins over a bad angle1.
    // Equal radii are refused because the major radius must be strictly greater.
    const Case cases[] = {
        // The name comes first, then the ranges in the shape document's order.
        {"geometry.create_torus", R"({"name": " ", "radius": 0})", "Missing required argument: name"},
        {"geometry.create_torus", R"({"name": "T"})", "Torus major radius must be positive."},
        {"geometry.create_torus", R"({"name": "T", "radius": -1, "sweep_radius": -1})",
         "Torus major radius must be positive."},
        {"geometry.create_torus", R"({"name": "T", "radius": 10, "sweep_radius": 0, "angle1": 30})",
         "Torus minor radius must be positive."},
        {"geometry.create_torus", R"({"name": "T", "radius": 10, "sweep_radius": 10})",
         "Torus major radius must be greater than minor radius."},
        // The plain form checks angles it does not use.
        {"geometry.create_torus", R"({"name": "T", "radius": 10, "sweep_radius": 2, "angle1": 30})",
         "Torus angle1 must be within [-180, 0]."},
        {"geometry.create_torus_at", R"({"name": "T", "radius": 10, "sweep_radius": 2, "angle1": -181})",
         "Torus angle1 must be within [-180, 0]."},
        {"geometry.create_torus_at", R"({"name": "T", "radius": 10, "sweep_radius": 2, "angle2": 180.5, "angle3": 0})",
         "Torus angle2 must be within [0, 180]."},
        {"geometry.create_torus_at", R"({"name": "T", "radius": 10, "sweep_radius": 2, "angle3": 0})",
         "Torus angle3 must be within (0, 360]."},
        {"geometry.create_torus_at", R"({"name": "T", "radius": 10, "sweep_radius": 2, "angle3": 360.01})",
         "Torus angle3 must be within (0, 360]."},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.args;
        // All of these are INVALID_ARGUMENT from the handler, as distinct from
        // SCRIPT_EXECUTION_FAILED for commands that ran and failed.
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.args;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args;
    }
    // No refusal left a shape behind.
    EXPECT_TRUE(scripting_test::ShapeNames().isEmpty());
    // Undo with nothing recorded answers SCRIPT_EXECUTION_FAILED, which shows the refusals put
    // nothing on the history.
    EXPECT_EQ(Call(service, "edit.undo").value("code").toString(), "SCRIPT_EXECUTION_FAILED");

    // The bounds themselves pass.
    const QJsonObject edge = Call(service, "geometry.create_torus_at",
                                  R"({"name": "Edge", "radius": 10, "sweep_radius": 2, "angle1": -180, "angle2": 180,
                                      "angle3": 360})");
    EXPECT_TRUE(edge.value("ok").toBool()) << text(edge);
    EXPECT_EQ(edge.value("message").toString(), "Torus created.");
}

// Each row passes the handler's checks but the command then fails. The service answers with a
// message that names the kind of shape.
TEST_F(AutomationCreationTest, FailedCommandsAnswerTheKindsMessage)
{
    TirvelAutomationService service;
    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
    };
    // The missing values read 0, so the line runs from the origin to the origin. The arc's three
    // points lie on the x axis. The polygon's second point is absent.
    const Case cases[] = {
        // Zero dimensions reach the command, which refuses them.
        {"geometry.create_box", R"({"name": "B"})", "Failed to create box."},
        {"geometry.create_cylinder_at", R"({"name": "C", "radius": 0, "height": 1})", "Failed to create cylinder."},
        {"geometry.create_sphere", R"({"name": "S", "radius": -1})", "Failed to create sphere."},
        {"geometry.create_cone", R"({"name": "K", "radius1": 0, "radius2": 0, "height": 1})", "Failed to create cone."},
        {"geometry.create_circle", R"({"name": "O", "radius": 0})", "Failed to create circle."},
        {"geometry.create_line", R"({"name": "L"})", "Failed to create line."},
        {"geometry.create_rectangle_at", R"({"name": "R", "length": 0, "width": 1})", "Failed to create rectangle."},
        {"geometry.create_ellipse", R"({"name": "E", "major_radius": 1, "minor_radius": 0})",
         "Failed to create ellipse."},
        {"geometry.create_arc_at", R"({"name": "A", "x2": 1, "x3": 2})", "Failed to create arc."},
        {"geometry.create_polygon", R"({"name": "P", "edge_count": 5})", "Failed to create polygon."},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_FALSE(result.value("ok").toBool()) << c.action << " " << text(result);
        // The code shows the refusal came from the command, not from the argument check or the
        // handler.
        EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED") << c.action;
        EXPECT_EQ(result.value("message").toString(), c.message) << c.action;
        // The command's own reason travels with the failure.
        EXPECT_FALSE(result.value("data").toObject().value("last_error_detail").toString().isEmpty()) << c.action;
    }
    // A failed command leaves no shape behind.
    EXPECT_TRUE(scripting_test::ShapeNames().isEmpty());
}

// Checks the curve creators: each succeeds, its record holds only the shape name, and a shape of
// that name exists.
TEST_F(AutomationCreationTest, CurveRecords)
{
    TirvelAutomationService service;
    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
        const char* name;
    };
    // The arc's name " A " must come back as "A". The arc points (0,0,0), (10,0,0) and (10,10,0)
    // are not collinear, so the command can build it.
    const Case cases[] = {
        {"geometry.create_line", R"({"name": "L", "x2": 10})", "Line created.", "L"},
        {"geometry.create_line_at", R"({"name": "L2", "x1": 1, "y1": 1, "z1": 1, "x2": 2, "y2": 3, "z2": 4})",
         "Line created.", "L2"},
        {"geometry.create_circle", R"({"name": "O", "x": 5, "radius": 2})", "Circle created.", "O"},
        {"geometry.create_circle_at", R"({"name": "O2", "x": 5, "radius": 2})", "Circle created.", "O2"},
        {"geometry.create_arc", R"({"name": " A ", "x1": 0, "x2": 10, "x3": 10, "y3": 10})", "Arc created.", "A"},
        {"geometry.create_arc_at", R"({"name": "A2", "x1": 0, "x2": 10, "x3": 10, "y3": 10})", "Arc created.", "A2"},
        {"geometry.create_ellipse", R"({"name": "E", "major_radius": 8, "minor_radius": 4})", "Ellipse created.", "E"},
        {"geometry.create_ellipse_at", R"({"name": "E2", "z": 3, "major_radius": 8, "minor_radius": 4})",
         "Ellipse created.", "E2"},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        ASSERT_TRUE(result.value("ok").toBool()) << c.action << " " << text(result);
        EXPECT_EQ(result.value("message").toString(), c.message) << c.action;
        // The curves report the answered name only.
        EXPECT_EQ(result.value("data").toObject(), (QJsonObject{{"shape_name", c.name}})) << c.action;
        EXPECT_FALSE(AutomationShapes::shapeByName(c.name).IsNull()) << c.action;
    }

    // Both circle forms build the same circle at the given centre.
    PythonCommandManager* cad = ScriptingObjectOf(service);
    // O uses the plain form and O2 the placed one, both with x=5. Equal xmin shows that the plain
    // circle also honours the centre.
    EXPECT_EQ(cad->shapeBoundingBox("O").value("xmin").toDouble(), cad->shapeBoundingBox("O2").value("xmin").toDouble());
    // A centre at x=5 with radius 2 gives x bounds of 3..7.
    EXPECT_NEAR(cad->shapeBoundingBox("O2").value("xmin").toDouble(), 3.0, 1e-6);
    EXPECT_NEAR(cad->shapeBoundingBox("O2").value("xmax").toDouble(), 7.0, 1e-6);
}

TEST_F(AutomationCreationTest, PolygonCountsItsEdgesFirst)
{
    TirvelAutomationService service;
    struct Refusal
    {
        const char* args;
        const char* message;
    };
    // An empty name wins over a bad count. A missing count, a negative count and the text "2",
    // read as 2, all give the same count message, even when a second point is given.
    const Refusal refusals[] = {
        {R"({"name": "", "edge_count": 2})", "Missing required argument: name"},
        {R"({"name": "P", "edge_count": 2, "second_x": 5})", "Polygon creation requires edge_count >= 3."},
        {R"({"name": "P", "second_x": 5})", "Polygon creation requires edge_count >= 3."},
        {R"({"name": "P", "edge_count": -4})", "Polygon creation requires edge_count >= 3."},
        {R"({"name": "P", "edge_count": "2"})", "Polygon creation requires edge_count >= 3."},
    };
    for (const Refusal& r : refusals) {
        const QJsonObject result = Call(service, "geometry.create_polygon_at", r.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << r.args;
        EXPECT_EQ(result.value("message").toString(), r.message) << r.args;
    }
    // Above 10,000 edges the argument check refuses it.
    const QJsonObject tooMany = Call(service, "geometry.create_polygon", R"({"name": "P", "edge_count": 10001})");
    EXPECT_EQ(tooMany.value("code").toString(), "INVALID_ARGUMENT");
    EXPECT_EQ(tooMany.value("data").toObject().value("argument").toString(), "arguments.edge_count");
    EXPECT_TRUE(tooMany.value("message").toString().startsWith("arguments.edge_count is out of range."))
        << text(tooMany);
    // 10000 passes the same static check, so the upper bound is inclusive.
    EXPECT_TRUE(TirvelAutomationService::checkRequestArguments("geometry.create_polygon",
                                                               {{"name", "P"}, {"edge_count", 10000}}));
    // Neither the refusals nor the range check created a polygon.
    EXPECT_TRUE(scripting_test::ShapeNames().isEmpty());

    // A count given as text reads as that number; the record holds it as an integer.
    const QJsonObject hexagon = Call(service, "geometry.create_polygon",
                                     R"({"name": "Hex", "edge_count": "6", "second_x": 5})");
    ASSERT_TRUE(hexagon.value("ok").toBool()) << text(hexagon);
    EXPECT_EQ(hexagon.value("message").toString(), "Polygon created.");
    // executeAction is called directly with a QVariantMap, not JSON, so the test can inspect the
    // stored type. A count of 3.0 passed as a double must come back as an Int.
    const QVariantMap raw = service.executeAction("geometry.create_polygon_at",
                                                  {{"name", "Tri"}, {"edge_count", 3.0}, {"second_y", 4.0}});
    ASSERT_TRUE(raw.value("ok").toBool());
    const QVariantMap rawData = raw.value("data").toMap();
    EXPECT_EQ(rawData.value("edge_count").metaType().id(), QMetaType::Int);
    EXPECT_EQ(rawData.value("edge_count").toInt(), 3);
    // The polygon record holds the name and the integer count, and no box or shape_ref.
    EXPECT_EQ(hexagon.value("data").toObject(), (QJsonObject{{"shape_name", "Hex"}, {"edge_count", 6}}));
}

TEST_F(AutomationCreationTest, RectangleRecordsWithoutResolvingTheName)
{
    TirvelAutomationService service;
    // The plain form also takes x, y and z. With length 4 and width 5 it spans x 1..5, y 2..7, and
    // z 3..3, flat in z.
    const QString args = R"({"name": "R", "x": 1, "y": 2, "z": 3, "length": 4, "width": 5})";
    const QJsonObject plain = Call(service, "geometry.create_rectangle", args);
    ASSERT_TRUE(plain.value("ok").toBool()) << text(plain);
    EXPECT_EQ(plain.value("message").toString(), "Rectangle created.");
    const QJsonObject plainData = plain.value("data").toObject();
    EXPECT_EQ(keysOf(plainData), (QStringList{"bounding_box", "shape_name", "shape_ref"}));
    EXPECT_EQ(plainData.value("shape_ref").toString(), entryOf(AutomationShapes::shapeByName("R")));
    expectBox(plainData.value("bounding_box").toObject(), {1, 5, 2, 7, 3, 3}, "plain rectangle");

    // The placed form under the same (now taken) name: reported under that name, described
    // by the first rectangle of that name.
    const QJsonObject placed =
        Call(service, "geometry.create_rectangle_at", R"({"name": "R", "x": 10, "length": 1, "width": 1})");
    ASSERT_TRUE(placed.value("ok").toBool()) << text(placed);
    const QJsonObject data = placed.value("data").toObject();
    EXPECT_EQ(data.value("shape_name").toString(), "R");
    EXPECT_EQ(data.value("shape_ref").toString(), plainData.value("shape_ref").toString());
    expectBox(data.value("bounding_box").toObject(), {1, 5, 2, 7, 3, 3}, "placed rectangle");
    EXPECT_EQ(data.value("position_contract").toString(), "base_point");
    EXPECT_EQ(data.value("position_contract_detail").toString(), kRectangleDetail);
    // Missing y and z read 0 in the echoed point. The exact object comparison also rules out extra
    // keys.
    EXPECT_EQ(data.value("placement_point").toObject(), (QJsonObject{{"x", 10}, {"y", 0}, {"z", 0}}));
    EXPECT_EQ(data.value("semantic_guidance").toString(),
              QString::fromLatin1(kRectangleGuidance).arg(boxText(data.value("bounding_box").toObject())));
    // Both rectangles exist under the same name.
    EXPECT_EQ(scripting_test::ShapeNames(), (QStringList{"R", "R"}));
}

TEST_F(AutomationCreationTest, RefusalsLeaveShapesSelectionAndHistoryAsTheyWere)
{
    TirvelAutomationService service;
    // This single creation is the only history entry. The undos at the end count on that.
    ASSERT_TRUE(Call(service, "geometry.create_box", R"({"name": "Keep", "length": 1, "width": 1, "height": 1})")
                    .value("ok")
                    .toBool());
    PythonCommandManager* cad = ScriptingObjectOf(service);
    // Keep is selected so that each refusal can be checked for changing the selection.
    ASSERT_TRUE(cad->selectShapeNames({"Keep"}, true));
    const QStringList shapesBefore = scripting_test::ShapeNames();
    const QStringList selectionBefore = cad->getSelectedShapeNames();

    struct Case
    {
        const char* action;
        const char* args;
        const char* message;
    };
    // The first rows are stopped by the argument check: unknown keys, and numbers or names of the
    // wrong JSON type. The rows after that reach the handlers, where a missing, empty or
    // whitespace-only name, a tab included, is refused, and so are bad torus and polygon values.
    // The polygon row's message is null because only its prefix is fixed.
    const Case cases[] = {
        // The argument check.
        {"geometry.create_box", R"({"name": "X", "length": 1, "width": 1, "height": 1, "depth": 1})",
         "Unexpected argument: depth"},
        {"geometry.create_box_at", R"({"name": "X", "x": [1]})", "arguments.x has wrong type. Expected number."},
        {"geometry.create_sphere", R"({"name": "X", "radius": 1, "baseX": 1})", "Unexpected argument: baseX"},
        {"geometry.create_sphere_at", R"({"name": "X", "radius": 1, "angle1": 0})", "Unexpected argument: angle1"},
        {"geometry.create_circle", R"({"name": {"a": 1}, "radius": 1})",
         "arguments.name has wrong type. Expected string."},
        {"geometry.create_polygon", R"({"name": "X", "edge_count": 10001})", nullptr},
        {"geometry.create_line", R"({"name": "X", "x1": true})", "arguments.x1 has wrong type. Expected number."},
        // The handlers.
        {"geometry.create_box", R"({"length": 1, "width": 1, "height": 1})", "Missing required argument: name"},
        {"geometry.create_cone_at", R"({"name": "\t ", "radius1": 1, "height": 1})", "Missing required argument: name"},
        {"geometry.create_ellipse_at", R"({"name": "", "major_radius": 2, "minor_radius": 1})",
         "Missing required argument: name"},
        {"geometry.create_rectangle", R"({"name": "  ", "length": 1, "width": 1})", "Missing required argument: name"},
        {"geometry.create_torus", R"({"name": "X", "radius": 1, "sweep_radius": 2})",
         "Torus major radius must be greater than minor radius."},
        {"geometry.create_polygon_at", R"({"name": "X", "edge_count": 1})", "Polygon creation requires edge_count >= 3."},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << c.action << " " << c.args;
        // A null message skips the text comparison but still checks the code.
        if (c.message)
            EXPECT_EQ(result.value("message").toString(), c.message) << c.action << " " << c.args;
        // Shapes and selection are compared after every refusal, so the first case that changes
        // either one is named in the failure.
        EXPECT_EQ(scripting_test::ShapeNames(), shapesBefore) << c.action << " " << c.args;
        EXPECT_EQ(cad->getSelectedShapeNames(), selectionBefore) << c.action << " " << c.args;
    }
    // The history still holds exactly the one creation.
    EXPECT_TRUE(Call(service, "edit.undo").value("ok").toBool());
    // A second undo fails, so the refusals added nothing to the history.
    EXPECT_EQ(Call(service, "edit.undo").value("code").toString(), "SCRIPT_EXECUTION_FAILED");
}

TEST_F(AutomationCreationTest, AssistantArgumentSetsPassAndCreate)
{
    // Every argument the assistant's schema offers for a solid or planar-curve creator, the
    // optional ones included, with values a model would send.
    const QJsonObject values{
        {"x", 1},        {"y", 2},         {"z", 3},          {"length", 10},       {"width", 20},
        {"height", 30},  {"radius", 5},    {"sweep_radius", 1}, {"radius1", 5},     {"radius2", 2},
        {"angle1", -90}, {"angle2", 90},   {"angle3", 270},   {"x1", 0},            {"y1", 0},
        {"z1", 0},       {"x2", 10},       {"y2", 0},         {"z2", 0},            {"x3", 10},
        {"y3", 10},      {"z3", 0},        {"major_radius", 8}, {"minor_radius", 4}, {"base_x", 0},
        {"base_y", 0},   {"base_z", 0},    {"second_x", 5},   {"second_y", 0},      {"second_z", 0},
        {"edge_count", 6},
    };
    const QStringList kinds{"box", "cylinder", "sphere", "cone", "torus", "line",
                            "circle", "rectangle", "arc", "ellipse", "polygon"};
    TirvelAutomationService service;
    // Counts the tools exercised, and numbers the names Tool_0, Tool_1 and so on, so that no
    // creation takes a name already in use.
    int checked = 0;
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        // The kind is cut from the action before the prefix check. For an action without the
        // prefix the cut text is meaningless, but the next test skips that action.
        QString kind = tool.action.mid(QStringLiteral("geometry.create_").size());
        if (!tool.action.startsWith("geometry.create_"))
            continue;
        // Removing "_at" maps each placed form onto its plain kind, so one list covers both forms.
        if (kind.endsWith("_at"))
            kind.chop(3);
        if (!kinds.contains(kind))
            continue;
        QJsonObject arguments;
        const QJsonObject properties = tool.inputSchema.value("properties").toObject();
        // Every property the schema offers is filled in, the optional ones included, so the test
        // covers the full argument set a model could send.
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            if (it.key() == "name")
                arguments.insert("name", QStringLiteral("Tool_%1").arg(checked));
            else
                arguments.insert(it.key(), values.value(it.key()));
        }
        // The assistant's own schema check must accept the arguments before the service's checks
        // are tried.
        ASSERT_TRUE(TirvelChatToolCatalog::validateArguments(tool, arguments)) << tool.action.toStdString();
        const std::string context = tool.action.toStdString() + " " + text(arguments);
        TirvelArgumentCheck::Problem problem;
        // The service's request check must also accept them. On failure, the problem's message
        // explains which argument it rejected.
        EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(tool.action, arguments.toVariantMap(), &problem))
            << context << ": " << problem.message.toStdString();
        // An empty string from readActionParameters means every parameter was read without
        // complaint.
        EXPECT_EQ(TirvelAutomationService::readActionParameters(tool.action, arguments.toVariantMap()), QString())
            << context;
        // The arguments are sent as JSON text, the way an outside client sends them, so the
        // creation goes through the same parsing.
        const QJsonObject result = Call(service, tool.action, QString::fromUtf8(QJsonDocument(arguments).toJson()));
        EXPECT_TRUE(result.value("ok").toBool()) << context << " " << text(result);
        ++checked;
    }
    // Rows 9 to 18 and the twelve curve creators but the Bezier.
    EXPECT_EQ(checked, 22);
}

} // namespace test_creation_actions_cpp
