// The scene, selection, group and shape queries of the transform actions through the service:
// the lists and their order, groups, the selection, isolate and restore over the service's
// snapshot (headless: no viewer), the single-shape queries and the equivalence report, and the
// argument check in front of all of them.
#include "automation/AutomationTestSupport.h"
#include "TransformFrameTestSupport.h"

#include "OvraGroupDataMgr.h"
#include "OvraSelectionMgr.h"
#include "PythonCommandManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "TirvelChatToolCatalog.h"
#include "scripting/ScriptingTestSupport.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Builder.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS_Compound.hxx>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace test_transform_queries_cpp {

using namespace automation_test;
using namespace transform_test;

namespace {

// Every action name in these tests is this prefix plus a short name; the last test also uses its
// length to strip the prefix back off the catalog's action names.
const QString kPrefix = QStringLiteral("geometry.transform.");

// Fixture for all tests: each test gets its own service, and scripting is started before the test
// body runs.
class AutomationTransformQueriesTest : public ::testing::Test
{
protected:
    // The service member is built with the fixture, so it already exists when this runs; only
    // scripting is started here.
    void SetUp() override { scripting_test::StartScripting(); }

    // Builds the full action name from the short one and sends the arguments as JSON text; with
    // the default "{}" the action gets no arguments at all, which is how the tests reach each
    // action's missing-argument path.
    QJsonObject call(const QString& shortName, const QString& args = QStringLiteral("{}"))
    {
        return Call(service, kPrefix + shortName, args);
    }
    // QJsonObject::value gives an undefined value for a missing key, and toObject turns that into
    // an empty object, so a reply without "data" reads as empty instead of failing; the tests then
    // use defaults such as toInt(-1) or toBool(true) so an absent key cannot pass for 0 or false.
    static QJsonObject dataOf(const QJsonObject& result) { return result.value("data").toObject(); }
    // Turns an expected name list into a JSON array so it compares with a reply array element by
    // element, order included.
    static QJsonArray names(const QStringList& list) { return QJsonArray::fromStringList(list); }
    // Reads the visibility flag held by the label manager, so the tests check the document itself
    // and not only the names a reply reports.
    static bool visible(const TopoDS_Shape& shape) { return ShapeLabelMgr::GetInstance()->GetShapeVisibilty(shape); }

    // Per-test service; its visibility snapshot and last equivalence report live in this instance,
    // as the second service at the end of ShapeEquivalence shows.
    TirvelAutomationService service;
};

// The message is streamed into the first two checks so a failing table case shows which
// expectation it belongs to; the third check prints both messages on its own.
void expectFailure(const QJsonObject& result, const QString& code, const QString& message)
{
    EXPECT_FALSE(result.value("ok").toBool()) << message.toStdString();
    EXPECT_EQ(result.value("code").toString(), code) << message.toStdString();
    EXPECT_EQ(result.value("message").toString(), message);
}

} // namespace

// With no shapes, groups or viewer, the three list actions succeed with empty lists and a zero
// count, list_groups reports zero groups, and the two visibility actions are refused because there
// is no selection and no snapshot.
TEST_F(AutomationTransformQueriesTest, EmptyDocument)
{
    // This test is about the headless path, so it stops here if a geometry viewer exists.
    ASSERT_EQ(SarnTopGUIManager::GetInstance()->GetGeometryViewer(), nullptr);
    for (const QString& list : {"list_shapes", "list_visible_shapes", "list_hidden_shapes"}) {
        const QJsonObject result = call(list);
        EXPECT_TRUE(result.value("ok").toBool()) << list.toStdString();
        EXPECT_TRUE(dataOf(result).value("shape_names").toArray().isEmpty());
        EXPECT_TRUE(dataOf(result).value("shape_records").toArray().isEmpty());
        // The default -1 makes a missing shape_count fail instead of reading as 0.
        EXPECT_EQ(dataOf(result).value("shape_count").toInt(-1), 0);
        // Plain list replies carry no status object; get_shape and the single-shape queries below
        // do.
        EXPECT_FALSE(dataOf(result).contains("status"));
    }
    const QJsonObject groups = call("list_groups");
    EXPECT_EQ(groups.value("message").toString(), "Group list retrieved.");
    EXPECT_EQ(dataOf(groups).value("group_count").toInt(-1), 0);
    expectFailure(call("isolate_selection"), "INVALID_ARGUMENT",
                  "Isolate selection requires one or more selected shapes.");
    expectFailure(call("restore_visibility_snapshot"), "INVALID_ARGUMENT",
                  "No visibility snapshot is available to restore.");
}

// Names come back sorted by UTF-16 code unit, not by insertion or case-folded order: upper-case
// letters sort before lower-case, so the boxes added as b, B, a, H list as B, H, a, b. C, made the
// input of a feature, appears in none of the three lists, not even the hidden one.
TEST_F(AutomationTransformQueriesTest, ListsInCodeUnitOrderWithoutConsumedInputs)
{
    scripting_test::AddNamedBox("b");
    scripting_test::AddNamedBox("B");
    const TopoDS_Shape first = scripting_test::AddNamedBox("a");
    const TopoDS_Shape hidden = scripting_test::AddNamedBox("H");
    const TopoDS_Shape consumed = scripting_test::AddNamedBox("C");
    // Hiding H moves it from the visible list to the hidden list while it stays in the full list.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(hidden, false);
    // C becomes the input of a feature whose result is a; this alone keeps C out of every list
    // below.
    Consume(consumed, first);

    struct Case
    {
        QString action;
        QString message;
        QStringList names;
    };
    const Case cases[] = {
        {"list_shapes", "Shape list retrieved.", {"B", "H", "a", "b"}},
        {"list_visible_shapes", "Visible shape list retrieved.", {"B", "a", "b"}},
        {"list_hidden_shapes", "Hidden shape list retrieved.", {"H"}},
    };
    // Each case checks the message, the ordered names, the count and one record per name.
    for (const Case& c : cases) {
        const QJsonObject result = call(c.action);
        EXPECT_EQ(result.value("message").toString(), c.message);
        const QJsonObject data = dataOf(result);
        EXPECT_EQ(data.value("shape_names").toArray(), names(c.names)) << c.action.toStdString();
        EXPECT_EQ(data.value("shape_count").toInt(), c.names.size());
        const QJsonArray records = data.value("shape_records").toArray();
        // Asserted so the index loop below cannot read past the shorter of the two lists.
        ASSERT_EQ(records.size(), c.names.size());
        for (int i = 0; i < records.size(); ++i) {
            const QJsonObject record = records.at(i).toObject();
            EXPECT_EQ(record.value("shape").toString(), c.names.at(i));
            // Each record's shape_ref must equal the reference of the shape found by that name, so
            // the records follow the same order as shape_names.
            EXPECT_EQ(record.value("shape_ref").toString(),
                      RefOf(ShapeLabelMgr::GetInstance()->GetShapeByName(c.names.at(i).toStdString())));
        }
    }
}

// Group names are listed sorted (set as Ring, Blank, Axle, they come back Axle, Blank, Ring),
// while members keep the order they were stored in (B before A). A member with no name is left out
// of both shape_names and shape_count, so "Blank" reports zero members. get_group trims the
// requested name, treats an all-blank name like a missing one and matches case-sensitively, so
// "ring" is not found.
TEST_F(AutomationTransformQueriesTest, GroupsTable)
{
    const TopoDS_Shape a = scripting_test::AddNamedBox("A");
    const TopoDS_Shape b = scripting_test::AddNamedBox("B", 5.0, 20.0);
    const TopoDS_Shape nameless = scripting_test::AddNamedBox("N", 5.0, 40.0);
    // Clearing N's name after it is added gives "Blank" a member that has no name to report.
    ShapeLabelMgr::GetInstance()->SetShapeName(&nameless, "");
    OvraGroupDataMgr* groups = OvraGroupDataMgr::GetInstance();
    groups->SetGroupData("Ring", {b, a});
    groups->SetGroupData("Blank", {nameless});
    groups->SetGroupData("Axle", {a});

    const QJsonObject list = call("list_groups");
    EXPECT_EQ(dataOf(list).value("group_names").toArray(), (QJsonArray{"Axle", "Blank", "Ring"}));
    EXPECT_EQ(dataOf(list).value("group_count").toInt(), 3);

    struct Case
    {
        QString args;
        QString code;
        QString message;
        QStringList members;
    };
    const Case cases[] = {
        {R"({"group_name": " Ring "})", "OK", "Group retrieved.", {"B", "A"}},
        {R"({"group_name": "Blank"})", "OK", "Group retrieved.", {}},
        {"{}", "INVALID_ARGUMENT", "Group query requires group_name.", {}},
        {R"({"group_name": "  "})", "INVALID_ARGUMENT", "Group query requires group_name.", {}},
        {R"({"group_name": "ring"})", "GROUP_NOT_FOUND", "Requested group does not exist.", {}},
    };
    for (const Case& c : cases) {
        const QJsonObject result = call("get_group", c.args);
        EXPECT_EQ(result.value("code").toString(), c.code) << c.args.toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message) << c.args.toStdString();
        // For refused lookups only the code and message are checked.
        if (c.code != "OK")
            continue;
        const QJsonObject data = dataOf(result);
        // Shows the reported group name carries no surrounding spaces, so for " Ring " the trimmed
        // name comes back.
        EXPECT_EQ(data.value("group_name").toString(), data.value("group_name").toString().trimmed());
        EXPECT_EQ(data.value("shape_names").toArray(), names(c.members));
        EXPECT_EQ(data.value("shape_count").toInt(-1), c.members.size());
    }
}

// select_shapes drops blank entries but keeps duplicates (["A", " ", "A"] is reported as requested
// ["A", "A"]), replaces the selection unless "replace" is present and false, refuses a list that
// is empty once blanks are dropped, and refuses the whole request if any name does not resolve.
// The reported selection matches what the scripting object holds.
TEST_F(AutomationTransformQueriesTest, SelectionActions)
{
    scripting_test::AddNamedBox("A");
    scripting_test::AddNamedBox("B", 5.0, 20.0);
    scripting_test::AddNamedBox("C", 5.0, 40.0);

    QJsonObject result = call("select_shapes", R"({"shapes": ["A", " ", "A"]})");
    EXPECT_EQ(result.value("message").toString(), "Shape selection updated.");
    QJsonObject data = dataOf(result);
    EXPECT_EQ(data.value("requested_shape_names").toArray(), (QJsonArray{"A", "A"}));
    EXPECT_EQ(data.value("selected_shape_names").toArray(),
              names(ScriptingObjectOf(service)->getSelectedShapeNames()));
    // No "replace" key was sent, so the reply reports the default, true.
    EXPECT_TRUE(data.value("replace").toBool());

    // "replace" present and false adds; absent replaces.
    data = dataOf(call("select_shapes", R"({"shapes": ["B"], "replace": false})"));
    EXPECT_FALSE(data.value("replace").toBool());
    EXPECT_TRUE(data.value("selected_shape_names").toArray().contains("A"));
    EXPECT_TRUE(data.value("selected_shape_names").toArray().contains("B"));
    // Without "replace" the A and B selection is replaced by C alone, giving a count of 1.
    data = dataOf(call("select_shapes", R"({"shapes": ["C"]})"));
    EXPECT_EQ(data.value("selected_shape_names").toArray(), QJsonArray{"C"});
    EXPECT_EQ(data.value("selection_count").toInt(), 1);

    // A list of only blanks is refused with the same message as a missing "shapes" key.
    expectFailure(call("select_shapes", R"({"shapes": [" "]})"), "INVALID_ARGUMENT",
                  "Shape selection requires one or more shape names.");
    expectFailure(call("select_shapes", "{}"), "INVALID_ARGUMENT", "Shape selection requires one or more shape names.");
    // The scripting object resolves every name before it touches the selection, so a refused
    // selection leaves the earlier one.
    expectFailure(call("select_shapes", R"({"shapes": ["A", "Nowhere"]})"), "INVALID_ARGUMENT",
                  "Failed to resolve one or more selection target shapes.");
    // C is still the only selection after the refused request.
    data = dataOf(call("get_selection"));
    EXPECT_EQ(data.value("selected_shape_names").toArray(), QJsonArray{"C"});
    EXPECT_EQ(data.value("selection_count").toInt(), 1);

    // After clearing, both the reply and the scripting object report an empty selection.
    result = call("clear_selection");
    EXPECT_EQ(result.value("message").toString(), "Shape selection cleared.");
    EXPECT_TRUE(dataOf(result).value("selected_shape_names").toArray().isEmpty());
    EXPECT_EQ(dataOf(result).value("selection_count").toInt(-1), 0);
    EXPECT_TRUE(ScriptingObjectOf(service)->getSelectedShapeNames().isEmpty());
}

// isolate_selection shows every selected shape, even a hidden one (D), hides every other listed
// shape and records the prior visibility as a snapshot. A second isolate overwrites that snapshot
// with the state the first produced, so the restore returns to A and D visible and B hidden rather
// than to the scene before either isolate. Restoring empties the snapshot, so a second restore is
// refused.
TEST_F(AutomationTransformQueriesTest, IsolateTwiceThenRestoreHeadless)
{
    ASSERT_EQ(SarnTopGUIManager::GetInstance()->GetGeometryViewer(), nullptr);
    const TopoDS_Shape a = scripting_test::AddNamedBox("A");
    const TopoDS_Shape b = scripting_test::AddNamedBox("B", 5.0, 20.0);
    const TopoDS_Shape c = scripting_test::AddNamedBox("C", 5.0, 40.0);
    const TopoDS_Shape d = scripting_test::AddNamedBox("D", 5.0, 60.0);
    // D starts hidden so the isolate has to show it, not merely leave it as it was.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(d, false);

    ASSERT_TRUE(call("select_shapes", R"({"shapes": ["A", "D"]})").value("ok").toBool());
    QJsonObject result = call("isolate_selection");
    EXPECT_EQ(result.value("message").toString(), "Current selection isolated.");
    QJsonObject data = dataOf(result);
    EXPECT_EQ(data.value("selected_shape_names").toArray(), (QJsonArray{"A", "D"}));
    EXPECT_EQ(data.value("visible_shape_names").toArray(), (QJsonArray{"A", "D"}));
    EXPECT_EQ(data.value("hidden_shape_names").toArray(), (QJsonArray{"B", "C"}));
    EXPECT_EQ(data.value("visible_count").toInt(), 2);
    EXPECT_EQ(data.value("hidden_count").toInt(), 2);
    // Like the lists, the isolate reply has no status object.
    EXPECT_FALSE(data.contains("status"));
    EXPECT_TRUE(visible(a) && visible(d) && !visible(b) && !visible(c));
    // The selection itself stays.
    EXPECT_EQ(ScriptingObjectOf(service)->getSelectedShapeNames(), (QStringList{"A", "D"}));

    // A second isolate snapshots the visibility the first one left.
    ASSERT_TRUE(call("select_shapes", R"({"shapes": ["B"]})").value("ok").toBool());
    ASSERT_TRUE(call("isolate_selection").value("ok").toBool());
    // Only B is shown now; the snapshot taken by this isolate has A and D visible and B and C
    // hidden.
    EXPECT_TRUE(visible(b) && !visible(a) && !visible(c) && !visible(d));

    // A shape made after the isolate keeps its visibility; one deleted is skipped.
    const TopoDS_Shape late = scripting_test::AddNamedBox("E", 5.0, 80.0);
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(late, false);
    // C is removed inside a document command opened before the removal and committed after it.
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    doc->NewCommand();
    ASSERT_TRUE(ShapeLabelMgr::GetInstance()->RemoveShape(c));
    doc->CommitCommand();

    result = call("restore_visibility_snapshot");
    EXPECT_EQ(result.value("message").toString(), "Visibility snapshot restored.");
    data = dataOf(result);
    // E was not in the snapshot, so it keeps the hidden state it was made with and shows in the
    // hidden list; C no longer exists and is in neither list.
    EXPECT_EQ(data.value("visible_shape_names").toArray(), (QJsonArray{"A", "D"}));
    EXPECT_EQ(data.value("hidden_shape_names").toArray(), (QJsonArray{"B", "E"}));
    EXPECT_EQ(data.value("visible_count").toInt(), 2);
    EXPECT_EQ(data.value("hidden_count").toInt(), 2);
    EXPECT_TRUE(visible(a) && visible(d) && !visible(b) && !visible(late));

    // The restore above used the snapshot, so none is left.
    expectFailure(call("restore_visibility_snapshot"), "INVALID_ARGUMENT",
                  "No visibility snapshot is available to restore.");
}

// A consumed input that is shown again is treated like a top-level shape: it is listed, hidden by
// an isolate that does not select it, brought back by the restore and accepted by get_shape. The
// hidden consumed inputs in the other tests are listed nowhere and refused by get_shape.
TEST_F(AutomationTransformQueriesTest, RestoreBringsBackAVisibleFeatureInputThatIsolateHid)
{
    // P is the input of a feature and still shown (a copy, say); Q is a plain shape.
    const TopoDS_Shape p = scripting_test::AddNamedBox("P");
    const TopoDS_Shape q = scripting_test::AddNamedBox("Q", 5.0, 20.0);
    const TopoDS_Shape r = scripting_test::AddNamedBox("R", 5.0, 40.0);
    Consume(p, r);
    // With P shown again after Consume, it is listed below, which the hidden consumed input of the
    // earlier list test is not.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(p, true);
    ASSERT_TRUE(dataOf(call("list_shapes")).value("shape_names").toArray() == (QJsonArray{"P", "Q", "R"}));

    ASSERT_TRUE(call("select_shapes", R"({"shapes": ["Q"]})").value("ok").toBool());
    ASSERT_TRUE(call("isolate_selection").value("ok").toBool());
    EXPECT_FALSE(visible(p));

    const QJsonObject result = call("restore_visibility_snapshot");
    ASSERT_TRUE(result.value("ok").toBool());
    // Q was selected and R was visible before the isolate, so all three end visible with no hidden
    // shapes.
    EXPECT_TRUE(visible(p) && visible(q) && visible(r));
    EXPECT_EQ(dataOf(result).value("visible_shape_names").toArray(), (QJsonArray{"P", "Q", "R"}));
    EXPECT_EQ(dataOf(result).value("hidden_count").toInt(-1), 0);
    EXPECT_EQ(dataOf(call("list_shapes")).value("shape_names").toArray(), (QJsonArray{"P", "Q", "R"}));
    EXPECT_TRUE(call("get_shape", R"({"shape": "P"})").value("ok").toBool());
}

// Both shapes are consumed and hidden, so although the selection is not empty, isolate finds no
// shape to work with; it fails with SCRIPT_EXECUTION_FAILED rather than INVALID_ARGUMENT, and the
// service state as StateOf reads it stays as before.
TEST_F(AutomationTransformQueriesTest, IsolateOfConsumedShapesOnly)
{
    // Two shapes, each the hidden input of a feature whose result is the other: the scene has
    // no top-level shape, though both are selected.
    const TopoDS_Shape x = scripting_test::AddNamedBox("X");
    const TopoDS_Shape y = scripting_test::AddNamedBox("Y", 5.0, 20.0);
    Consume(x, y);
    Consume(y, x);
    // The two shapes are selected through the scripting helper rather than the select_shapes
    // action.
    scripting_test::Select({x, y});
    const ServiceState before = StateOf(service);
    expectFailure(call("isolate_selection"), "SCRIPT_EXECUTION_FAILED", "No shapes are available for isolate selection.");
    EXPECT_TRUE(StateOf(service) == before);
}

// get_shape picks one target in this order: shape_ref, then the first of shape_refs, then shape,
// then the first of shapes. A reference that does not resolve still wins over a good name and
// fails the query, as "0:9:9" does; so does an unknown name or a hidden consumed input, by name or
// by reference. All of these fail with INVALID_ARGUMENT yet still return a status. A success
// carries the box, topology and display properties of the shape.
TEST_F(AutomationTransformQueriesTest, GetShapeTable)
{
    const TopoDS_Shape a = scripting_test::AddNamedBox("A", 10.0);
    const TopoDS_Shape b = scripting_test::AddNamedBox("B", 5.0, 20.0);
    const TopoDS_Shape c = scripting_test::AddNamedBox("C", 5.0, 40.0);
    const TopoDS_Shape u = scripting_test::AddNamedBox("U", 5.0, 60.0);
    Consume(c, u);
    // The references are taken before the table is built so the reference cases can name B and A.
    const QString refA = RefOf(a), refB = RefOf(b);

    struct Case
    {
        QString args;
        QString shape;  // queried; empty for a failure
    };
    // Each row holds the arguments and the shape expected back; an empty shape marks a refused
    // query.
    const Case cases[] = {
        {R"({"shape": "A"})", "A"},
        {R"({"shapes": ["B", "A"]})", "B"},
        {R"({"shape": "A", "shapes": ["B"]})", "A"},
        // The reference wins over a wrong name, and the single reference over the list.
        {QStringLiteral(R"({"shape": "Nowhere", "shape_ref": "%1"})").arg(refB), "B"},
        {QStringLiteral(R"({"shape_refs": ["%1"], "shape_ref": "%2"})").arg(refA, refB), "B"},
        {QStringLiteral(R"({"shape_refs": ["%1", "%2"]})").arg(refA, refB), "A"},
        {R"({"shape": "Nowhere"})", ""},
        {R"({"shape": "C"})", ""},
        {QStringLiteral(R"({"shape_ref": "%1"})").arg(RefOf(c)), ""},
        {R"({"shape": "A", "shape_ref": "0:9:9"})", ""},
    };
    // Inside this loop c is the table row, hiding the consumed box c used in the row with its
    // reference above.
    for (const Case& c : cases) {
        const QJsonObject result = call("get_shape", c.args);
        if (c.shape.isEmpty()) {
            expectFailure(result, "INVALID_ARGUMENT", "Shape query requires shape.");
            // Refused queries still carry a non-empty status object.
            EXPECT_FALSE(StatusOf(result).isEmpty()) << c.args.toStdString();
            continue;
        }
        EXPECT_EQ(result.value("message").toString(), "Shape retrieved.") << c.args.toStdString();
        const QJsonObject data = dataOf(result);
        EXPECT_EQ(data.value("shape").toString(), c.shape) << c.args.toStdString();
        // The status names exactly the one shape that was queried.
        EXPECT_EQ(StatusOf(result).value("result_shape_names").toArray(), QJsonArray{c.shape});
    }

    // A top-level shape without a name, reached by its reference.
    const TopoDS_Shape nameless = scripting_test::AddNamedBox("N", 5.0, 80.0);
    ShapeLabelMgr::GetInstance()->SetShapeName(&nameless, "");
    QJsonObject failed = call("get_shape", QStringLiteral(R"({"shape_ref": "%1"})").arg(RefOf(nameless)));
    // Unlike the refusals in the table, a top-level shape without a name gives SHAPE_NOT_FOUND
    // even when reached by a valid reference.
    expectFailure(failed, "SHAPE_NOT_FOUND", "Shape query requires an existing shape.");
    // An empty compound has no box.
    TopoDS_Compound empty;
    // A compound made with MakeCompound and given no children has no geometry, so both actions
    // fail computing the box, and their status still names the shape.
    BRep_Builder().MakeCompound(empty);
    scripting_test::AddNamedShape("Empty", empty);
    for (const QString& action : {"get_shape", "get_bounding_box"}) {
        failed = call(action, R"({"shape": "Empty"})");
        expectFailure(failed, "SCRIPT_EXECUTION_FAILED", "Failed to compute shape bounding box.");
        EXPECT_EQ(StatusOf(failed).value("result_shape_names").toArray(), QJsonArray{"Empty"});
    }

    // For box A, size_x and xmax are both 10, which puts its minimum x at 0.
    const QJsonObject data = dataOf(call("get_shape", R"({"shape": "A"})"));
    EXPECT_EQ(data.value("shape_ref").toString(), refA);
    const QJsonObject box = data.value("bounding_box").toObject();
    EXPECT_DOUBLE_EQ(box.value("size_x").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(box.value("xmax").toDouble(), 10.0);
    const QJsonObject topology = data.value("topology").toObject();
    // A box has six faces.
    EXPECT_EQ(topology.value("faceCount").toInt(), 6);
    EXPECT_TRUE(topology.value("valid").toBool());
    EXPECT_TRUE(data.value("visible").toBool());
    EXPECT_TRUE(data.value("enabled").toBool());
    EXPECT_EQ(data.value("display_mode").toString(), "surface");
    EXPECT_TRUE(data.contains("material"));
    EXPECT_TRUE(data.value("transparency").isDouble());
    // QJsonObject::keys returns the keys sorted, so this checks the color object has exactly r, g
    // and b.
    EXPECT_EQ(data.value("color").toObject().keys(), (QStringList{"b", "g", "r"}));
    // The status echoes the requested name.
    EXPECT_EQ(data.value("status").toObject().value("requested_shape_names").toArray(), QJsonArray{"A"});
}

// The bounding-box, topology-info and face-info queries share one argument path: a shape_ref alone
// is refused as having no shape, an unknown name or a consumed input gives SHAPE_NOT_FOUND with
// the requested name in the status, no arguments at all gives the generic transform message, and
// "shape" wins over the first of "shapes". Each query's data is then checked on a box and a wire.
TEST_F(AutomationTransformQueriesTest, SingleShapeQueriesTable)
{
    // The box runs from the origin to (10, 20, 30), so its sizes are 10, 20 and 30 and its zmax is
    // 30.
    scripting_test::AddNamedShape("Box", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10.0, 20.0, 30.0).Shape());
    // A closed triangle of three edges in the z = 0 plane, with no face.
    scripting_test::AddNamedShape(
        "Wire", BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), Standard_True).Wire());
    const TopoDS_Shape consumed = scripting_test::AddNamedBox("C", 5.0, 40.0);
    // C becomes the input of a feature whose result is Box, so C cannot be queried by name.
    Consume(consumed, ShapeLabelMgr::GetInstance()->GetShapeByName("Box"));

    struct Subject
    {
        QString action;
        QString what;
        QString success;
    };
    const Subject subjects[] = {
        {"get_bounding_box", "Bounding-box", "Bounding box retrieved."},
        {"get_topology_info", "Topology-info", "Topology info retrieved."},
        {"get_face_info", "Face-info", "Face info retrieved."},
    };
    for (const Subject& s : subjects) {
        const std::string label = s.action.toStdString();
        // The message is built from the subject's label, for example "Bounding-box query requires
        // shape."
        expectFailure(call(s.action, R"({"shape_ref": "0:1"})"), "INVALID_ARGUMENT", s.what + " query requires shape.");
        QJsonObject result = call(s.action, R"({"shape": "Nowhere"})");
        expectFailure(result, "SHAPE_NOT_FOUND", s.what + " query requires an existing shape.");
        EXPECT_EQ(StatusOf(result).value("result_shape_names").toArray(), QJsonArray{"Nowhere"}) << label;
        expectFailure(call(s.action, R"({"shape": "C"})"), "SHAPE_NOT_FOUND", s.what + " query requires an existing shape.");
        // With no arguments the refusal comes from the generic transform check, not from the
        // query's own message.
        expectFailure(call(s.action), "INVALID_ARGUMENT", "Transform action requires at least one shape.");

        // "shape" wins over the first of "shapes".
        result = call(s.action, R"({"shape": "Box", "shapes": ["Wire"]})");
        EXPECT_EQ(result.value("message").toString(), s.success) << label;
        EXPECT_EQ(dataOf(result).value("shape").toString(), "Box") << label;
        EXPECT_EQ(StatusOf(result).value("result_shape_names").toArray(), QJsonArray{"Box"}) << label;
    }

    // "shapes" alone is enough; its first name is the target.
    QJsonObject data = dataOf(call("get_bounding_box", R"({"shapes": ["Box"]})"));
    EXPECT_DOUBLE_EQ(data.value("size_x").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(data.value("size_y").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(data.value("size_z").toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(data.value("zmax").toDouble(), 30.0);

    data = dataOf(call("get_topology_info", R"({"shape": "Box"})"));
    // A box is one solid with 12 edges and 8 vertices.
    EXPECT_EQ(data.value("solidCount").toInt(), 1);
    EXPECT_EQ(data.value("edgeCount").toInt(), 12);
    EXPECT_EQ(data.value("vertexCount").toInt(), 8);

    data = dataOf(call("get_face_info", R"({"shape": "Box"})"));
    EXPECT_EQ(data.value("face_count").toInt(), 6);
    EXPECT_EQ(data.value("face_infos").toArray().size(), 6);
    // Face indices start at 0.
    EXPECT_EQ(data.value("face_infos").toArray().at(0).toObject().value("face_index").toInt(-1), 0);
    // A wire has no faces: an empty list, not a failure.
    const QJsonObject wire = call("get_face_info", R"({"shape": "Wire"})");
    EXPECT_TRUE(wire.value("ok").toBool());
    EXPECT_TRUE(dataOf(wire).value("face_infos").toArray().isEmpty());
    EXPECT_EQ(dataOf(wire).value("face_count").toInt(-1), 0);
}

// Before any compare there is no report: available is false (the default true in toBool makes a
// missing key fail) and no report is attached. compare_shape_equivalence trims both names, uses
// 0.0001 relative and 0.000001 absolute tolerance when none is given, and stores its report as the
// service's last one; failed compares leave that report in place, and each service keeps its own.
TEST_F(AutomationTransformQueriesTest, ShapeEquivalence)
{
    scripting_test::AddNamedBox("A", 10.0);
    scripting_test::AddNamedBox("Twin", 10.0);
    scripting_test::AddNamedBox("Small", 4.0);

    QJsonObject result = call("get_last_shape_equivalence");
    EXPECT_EQ(result.value("message").toString(), "Last shape-equivalence report retrieved.");
    EXPECT_FALSE(dataOf(result).value("available").toBool(true));
    EXPECT_FALSE(dataOf(result).contains("report"));

    result = call("compare_shape_equivalence", R"({"shape_a": " A ", "shape_b": "Twin"})");
    EXPECT_EQ(result.value("message").toString(), "Shape-equivalence compare completed.");
    QJsonObject data = dataOf(result);
    EXPECT_EQ(data.value("shape_a").toString(), "A");
    EXPECT_EQ(data.value("shape_b").toString(), "Twin");
    // These are the defaults used when no tolerance is sent.
    EXPECT_DOUBLE_EQ(data.value("relative_tolerance").toDouble(), 0.0001);
    EXPECT_DOUBLE_EQ(data.value("absolute_tolerance").toDouble(), 0.000001);
    EXPECT_EQ(data.value("sourceShape").toString(), "A");
    EXPECT_FALSE(data.contains("status"));

    // A present tolerance is used as given; a failed compare keeps the last report.
    result = call("compare_shape_equivalence",
                  R"({"shape_a": "A", "shape_b": "Small", "relative_tolerance": "0.01", "absolute_tolerance": 0})");
    // The relative tolerance was sent as the string "0.01" and is read as the number 0.01; an
    // absolute tolerance of 0 is kept as 0, not replaced by the default.
    data = dataOf(result);
    EXPECT_DOUBLE_EQ(data.value("relative_tolerance").toDouble(), 0.01);
    EXPECT_DOUBLE_EQ(data.value("absolute_tolerance").toDouble(), 0.0);
    EXPECT_EQ(data.value("candidateShape").toString(), "Small");
    // An unknown second shape passes the argument check and fails in the compare, while a blank
    // one is refused before it.
    expectFailure(call("compare_shape_equivalence", R"({"shape_a": "A", "shape_b": "Nowhere"})"),
                  "SCRIPT_EXECUTION_FAILED", "Shape-equivalence compare returned empty report.");
    expectFailure(call("compare_shape_equivalence", R"({"shape_a": "A", "shape_b": "  "})"), "INVALID_ARGUMENT",
                  "Shape-equivalence compare requires shape_a and shape_b.");

    // The last report is still the A against Small compare, untouched by the two failures.
    result = call("get_last_shape_equivalence");
    EXPECT_TRUE(dataOf(result).value("available").toBool());
    EXPECT_EQ(dataOf(result).value("report").toObject().value("candidateShape").toString(), "Small");
    // Another service has its own last report.
    TirvelAutomationService other;
    // A new service has no report even though this test's service has one.
    EXPECT_FALSE(dataOf(Call(other, kPrefix + "get_last_shape_equivalence")).value("available").toBool(true));
}

// Every case is refused with INVALID_ARGUMENT and an exact message, and none changes the service
// state or the stored equivalence report; the selection, snapshot and report set up first give the
// refusals something to change. Unexpected keys are named in the message; a wrong kind names the
// argument path, with the index for an array element.
TEST_F(AutomationTransformQueriesTest, RefusedArgumentsChangeNothing)
{
    scripting_test::AddNamedBox("A");
    scripting_test::AddNamedBox("B", 5.0, 20.0);
    ASSERT_TRUE(call("select_shapes", R"({"shapes": ["A"]})").value("ok").toBool());
    // A filled snapshot, which a refused restore must keep.
    ASSERT_TRUE(call("isolate_selection").value("ok").toBool());
    ASSERT_TRUE(call("compare_shape_equivalence", R"({"shape_a": "A", "shape_b": "B"})").value("ok").toBool());
    // Kept to show after the loop that no refused compare replaced the stored report.
    const QJsonObject lastReport = dataOf(call("get_last_shape_equivalence")).value("report").toObject();
    // Compared after each refused call, so a refusal that left any change shows up at its own
    // case.
    const ServiceState before = StateOf(service);

    struct Case
    {
        QString action;
        QString args;
        QString message;
    };
    const Case cases[] = {
        // Keys no body reads, and the target keys where the prologue does not run.
        {"list_shapes", R"({"shape": "A"})", "Unexpected argument: shape"},
        {"list_groups", R"({"group_name": "G"})", "Unexpected argument: group_name"},
        {"select_shapes", R"({"shapes": ["B"], "shape": "B"})", "Unexpected argument: shape"},
        {"isolate_selection", R"({"shapes": ["B"]})", "Unexpected argument: shapes"},
        {"restore_visibility_snapshot", R"({"shape_refs": ["0:1:1:1"]})", "Unexpected argument: shape_refs"},
        {"clear_selection", R"({"replace": true})", "Unexpected argument: replace"},
        {"get_selection", R"({"x": 1})", "Unexpected argument: x"},
        {"list_visible_shapes", R"({"shape_ref": "0:1"})", "Unexpected argument: shape_ref"},
        {"list_hidden_shapes", R"({"shapes": []})", "Unexpected argument: shapes"},
        {"get_group", R"({"group_name": "G", "shapes": ["A"]})", "Unexpected argument: shapes"},
        {"compare_shape_equivalence", R"({"shape_a": "A", "shape_b": "B", "shape": "A"})",
         "Unexpected argument: shape"},
        {"get_last_shape_equivalence", R"({"shape_a": "A"})", "Unexpected argument: shape_a"},
        {"get_shape", R"({"shape": "A", "group_name": "G"})", "Unexpected argument: group_name"},
        {"get_bounding_box", R"({"shape": "A", "relative_tolerance": 1})", "Unexpected argument: relative_tolerance"},
        {"get_face_info", R"({"shape": "B", "face_index": 1})", "Unexpected argument: face_index"},
        // Each wrong kind.
        {"get_group", R"({"group_name": ["G"]})", "arguments.group_name has wrong type. Expected string."},
        {"select_shapes", R"({"shapes": "B"})", "arguments.shapes has wrong type. Expected array of string."},
        {"select_shapes", R"({"shapes": [["B"]]})", "arguments.shapes[0] has wrong type. Expected string."},
        {"select_shapes", R"({"shapes": ["B"], "replace": "sometimes"})",
         "arguments.replace has wrong type. Expected boolean."},
        {"compare_shape_equivalence", R"({"shape_a": true, "shape_b": "B"})",
         "arguments.shape_a has wrong type. Expected string."},
        {"compare_shape_equivalence", R"({"shape_a": "A", "shape_b": {}})",
         "arguments.shape_b has wrong type. Expected string."},
        {"compare_shape_equivalence", R"({"shape_a": "A", "shape_b": "B", "relative_tolerance": "tight"})",
         "arguments.relative_tolerance has wrong type. Expected number."},
        {"compare_shape_equivalence", R"({"shape_a": "A", "shape_b": "B", "absolute_tolerance": [1]})",
         "arguments.absolute_tolerance has wrong type. Expected number."},
        {"get_shape", R"({"shapes": "A"})", "arguments.shapes has wrong type. Expected array of string."},
        {"get_shape", R"({"shape": {"name": "A"}})", "arguments.shape has wrong type. Expected string."},
        {"get_shape", R"({"shape_ref": null})", "arguments.shape_ref has wrong type. Expected string."},
        {"get_topology_info", R"({"shape_refs": [1, {}]})", "arguments.shape_refs[1] has wrong type. Expected string."},
        {"get_bounding_box", R"({"shape": false})", "arguments.shape has wrong type. Expected string."},
    };
    for (const Case& c : cases) {
        const QJsonObject result = call(c.action, c.args);
        // The label joins the action and its arguments so a failing row can be found in the table.
        const std::string label = (c.action + QLatin1Char(' ') + c.args).toStdString();
        EXPECT_EQ(result.value("code").toString(), "INVALID_ARGUMENT") << label;
        EXPECT_EQ(result.value("message").toString(), c.message) << label;
        // The state must match the one taken before the loop, including the snapshot filled by the
        // isolate above.
        EXPECT_TRUE(StateOf(service) == before) << label;
    }
    EXPECT_EQ(dataOf(call("get_last_shape_equivalence")).value("report").toObject(), lastReport);
}

// For each catalog tool in the set below, builds one argument set holding every schema property
// and one set per property alone, and each must pass the service's argument check; the full set
// must also give an empty result from readActionParameters. Strings get "A", booleans false and
// arrays ["A", "B"]. The two equivalence actions are not in the set.
TEST_F(AutomationTransformQueriesTest, AssistantArgumentSetsPass)
{
    // Every argument set the assistant's schema allows for these tools fits the key table and
    // reads without a refusal.
    const QSet<QString> ours = {"list_groups",       "get_group",     "list_shapes",     "list_visible_shapes",
                                "list_hidden_shapes", "select_shapes", "get_selection",   "clear_selection",
                                "isolate_selection", "restore_visibility_snapshot",     "get_shape",
                                "get_bounding_box",  "get_topology_info",               "get_face_info"};
    QSet<QString> seen;
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        if (!tool.action.startsWith(kPrefix) || !ours.contains(tool.action.mid(kPrefix.size())))
            continue;
        seen.insert(tool.action.mid(kPrefix.size()));
        const QJsonObject properties = tool.inputSchema.value("properties").toObject();
        // All properties, then each property alone.
        QList<QJsonObject> sets{QJsonObject()};
        // The list starts with one empty object that this loop fills with every property, so the
        // first set is the full one and the single-property sets follow it; a tool with no
        // properties is checked with the empty set alone.
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QString type = it.value().toObject().value("type").toString();
            QJsonValue value;
            if (type == "string")
                value = QStringLiteral("A");
            else if (type == "boolean")
                value = false;
            else if (type == "array")
                value = QJsonArray{"A", "B"};
            ASSERT_FALSE(value.isUndefined()) << tool.action.toStdString() << " " << it.key().toStdString();
            sets.first().insert(it.key(), value);
            sets.append(QJsonObject{{it.key(), value}});
        }
        for (const QJsonObject& set : sets) {
            TirvelArgumentCheck::Problem problem;
            // The check takes a variant map, so each JSON set is converted; on failure the
            // problem's message is printed with the action and the compact set.
            EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(tool.action, set.toVariantMap(), &problem))
                << tool.action.toStdString() << " " << QJsonDocument(set).toJson(QJsonDocument::Compact).toStdString()
                << ": " << problem.message.toStdString();
        }
        EXPECT_TRUE(TirvelAutomationService::readActionParameters(tool.action, sets.first().toVariantMap()).isEmpty())
            << tool.action.toStdString();
    }
    // Fails if any of the 14 names is missing from the catalog under the prefix.
    EXPECT_EQ(seen, ours);
}

} // namespace test_transform_queries_cpp
