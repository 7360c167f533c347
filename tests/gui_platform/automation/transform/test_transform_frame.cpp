// The transform frame as a caller meets it: which names are answered before the target
// prologue, where "get_shape" and the target check stand, how the four target arguments become
// the target list, the two result builders, and the shape helpers the bodies share.
#include "automation/AutomationTestSupport.h"
#include "TransformFrameTestSupport.h"

#include "OvraGroupDataMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "scripting/ScriptingTestSupport.h"
#include "transform/TransformFrame.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace test_transform_frame_cpp {

using namespace automation_test;
using namespace transform_test;

namespace {

class AutomationTransformFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripting_test::StartScripting();
        a = scripting_test::AddNamedBox("A");
        b = scripting_test::AddNamedBox("B", 5.0, 20.0);
        // C is a hidden input of a recorded feature whose result is U.
        c = scripting_test::AddNamedBox("C", 2.0, 40.0);
        u = scripting_test::AddNamedBox("U", 2.0, 60.0);
        Consume(c, u);
    }

    // The target list the prologue makes of the arguments (a JSON object text).
    QStringList targetsOf(const QString& argsJson)
    {
        const QString action = QStringLiteral("geometry.transform.get_bounding_box");
        const QVariantMap args = QJsonDocument::fromJson(argsJson.toUtf8()).object().toVariantMap();
        TransformCall call(service, action, args);
        call.resolveTargets();
        return call.targets();
    }

    TirvelAutomationService service;
    TopoDS_Shape a, b, c, u;
};

QString withLeadingZero(const QString& ref)
{
    QStringList tags = ref.split(QLatin1Char(':'));
    tags.last().prepend(QLatin1Char('0'));
    return tags.join(QLatin1Char(':'));
}

} // namespace

TEST_F(AutomationTransformFrameTest, TargetPrologueTable)
{
    const QString refA = RefOf(a), refB = RefOf(b), refC = RefOf(c);
    ASSERT_FALSE(refA.isEmpty());
    struct Case
    {
        QString args;
        QStringList targets;
    };
    const Case cases[] = {
        // Names as passed: trimmed, blanks dropped, repeats kept, never looked up.
        {R"({"shapes": ["A", " ", "A"]})", {"A", "A"}},
        {R"({"shapes": [" A "]})", {"A"}},
        {R"({"shape": "Nowhere"})", {"Nowhere"}},
        {R"({"shape": " B "})", {"B"}},
        {R"({"shapes": ["B"], "shape": "A"})", {"B"}},
        {R"({"shapes": [" "], "shape": "A"})", {"A"}},
        // Names win over references.
        {QStringLiteral(R"({"shapes": ["A"], "shape_ref": "%1"})").arg(refB), {"A"}},
        {QStringLiteral(R"({"shape": "B", "shape_refs": ["%1"]})").arg(refA), {"B"}},
        // References: resolved to top-level shapes, repeats and blanks dropped, the list first.
        {QStringLiteral(R"({"shape_refs": ["%1", "%1"]})").arg(refB), {"B"}},
        {QStringLiteral(R"({"shape_refs": ["%1", "%2"], "shape_ref": "%2"})").arg(refB, refA), {"B", "A"}},
        {QStringLiteral(R"({"shape_refs": [], "shape_ref": "%1"})").arg(refB), {"B"}},
        {QStringLiteral(R"({"shape_ref": "  %1  "})").arg(refA), {"A"}},
        {QStringLiteral(R"({"shape_ref": "%1"})").arg(withLeadingZero(refA)), {}},
        {QStringLiteral(R"({"shape_ref": "%1"})").arg(refC), {}},
        {R"({"shape_refs": ["0:9:9:9"]})", {}},
        {"{}", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targetsOf(c.args), c.targets) << c.args.toStdString();
}

TEST_F(AutomationTransformFrameTest, DispatchOrderTable)
{
    struct Case
    {
        QString action;
        QString args;
        QString code;
        QString message;
        bool status;  // whether the result carries the geometry status
    };
    const QString boxQuery = QStringLiteral("geometry.transform.get_bounding_box");
    const Case cases[] = {
        // Unknown names go through the prologue and the target check.
        {"geometry.transform.no_such_action", "{}", "INVALID_ARGUMENT",
         "Transform action requires at least one shape.", false},
        {"geometry.transform.no_such_action", R"({"shape": "  "})", "INVALID_ARGUMENT",
         "Transform action requires at least one shape.", false},
        {"geometry.transform.no_such_action", R"({"shape": "A"})", "NOT_IMPLEMENTED",
         "Transform action is not implemented.", false},
        {"geometry.transform.no_such_action", R"({"shape_refs": ["0:9:9"]})", "NOT_IMPLEMENTED",
         "Transform action is not implemented.", false},
        // Names are compared exactly.
        {"geometry.transform.Get_bounding_box", R"({"shape": "A"})", "NOT_IMPLEMENTED",
         "Transform action is not implemented.", false},
        {"geometry.transform.get_bounding_box ", R"({"shape": "A"})", "NOT_IMPLEMENTED",
         "Transform action is not implemented.", false},
        {"geometry.transform.list_shapes ", "{}", "INVALID_ARGUMENT", "Transform action requires at least one shape.",
         false},
        // The target check looks at what was passed, not at what resolved.
        {boxQuery, "{}", "INVALID_ARGUMENT", "Transform action requires at least one shape.", false},
        {boxQuery, R"({"shapes": [" ", ""]})", "INVALID_ARGUMENT", "Transform action requires at least one shape.",
         false},
        {boxQuery, R"({"shape_ref": "0:9:9"})", "INVALID_ARGUMENT", "Bounding-box query requires shape.", true},
        {boxQuery, R"({"shape": "A"})", "OK", "Bounding box retrieved.", true},
        // "get_shape" stands before the check and makes its own.
        {"geometry.transform.get_shape", "{}", "INVALID_ARGUMENT", "Shape query requires shape.", true},
        // The first chain and the two equivalence queries read their own arguments only.
        {"geometry.transform.list_shapes", "{}", "OK", "Shape list retrieved.", false},
        {"geometry.transform.get_last_shape_equivalence", "{}", "OK", "Last shape-equivalence report retrieved.",
         false},
        {"geometry.transform.compare_shape_equivalence", "{}", "INVALID_ARGUMENT",
         "Shape-equivalence compare requires shape_a and shape_b.", false},
    };
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action, c.args);
        const std::string label = (c.action + QLatin1Char(' ') + c.args).toStdString();
        EXPECT_EQ(result.value("code").toString(), c.code) << label;
        EXPECT_EQ(result.value("message").toString(), c.message) << label;
        EXPECT_EQ(result.value("action").toString(), c.action) << label;
        EXPECT_EQ(result.value("ok").toBool(), c.code == "OK") << label;
        EXPECT_EQ(result.value("state").toString(), c.code == "OK" ? "succeeded" : "failed") << label;
        EXPECT_FALSE(result.value("retryable").toBool()) << label;
        EXPECT_EQ(!StatusOf(result).isEmpty(), c.status) << label;
    }
}

TEST_F(AutomationTransformFrameTest, BuildersReportTheTargetList)
{
    // The status drops the repeat the target list keeps.
    QJsonObject status = StatusOf(Call(service, "geometry.transform.get_bounding_box", R"({"shapes": ["A", " ", "A"]})"));
    EXPECT_EQ(status.value("requested_shape_names").toArray(), QJsonArray{"A"});
    EXPECT_EQ(status.value("result_shape_names").toArray(), QJsonArray{"A"});

    // `fail` without result names reports the target list as its result names.
    const QJsonObject failed = Call(service, "geometry.transform.get_shape", R"({"shapes": ["Nowhere", "Else"]})");
    EXPECT_EQ(failed.value("message").toString(), "Shape query requires shape.");
    status = StatusOf(failed);
    EXPECT_EQ(status.value("requested_shape_names").toArray(), (QJsonArray{"Nowhere", "Else"}));
    EXPECT_EQ(status.value("result_shape_names").toArray(), (QJsonArray{"Nowhere", "Else"}));
    EXPECT_EQ(status.value("missing_shape_count").toInt(), 2);
    // And the status is the only data of a geometry failure.
    EXPECT_EQ(failed.value("data").toObject().keys(), QStringList{"status"});

    // A reference of a feature's hidden input resolves to nothing, yet passes the check.
    const QJsonObject hidden =
        Call(service, "geometry.transform.get_topology_info", QStringLiteral(R"({"shape_ref": "%1"})").arg(RefOf(c)));
    EXPECT_EQ(hidden.value("message").toString(), "Topology-info query requires shape.");
    EXPECT_TRUE(StatusOf(hidden).value("requested_shape_names").toArray().isEmpty());
}

TEST_F(AutomationTransformFrameTest, ShapeNamesAndReferences)
{
    using namespace TransformShapes;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();

    // A shape without a stored name reports the label manager's default name.
    const TopoDS_Shape unnamed = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    doc->NewCommand();
    labels->AddNewShapeToDoc(doc, unnamed);
    doc->CommitCommand();
    EXPECT_EQ(shapeNameOf(unnamed), "Default_Name");
    EXPECT_FALSE(shapeRefOf(unnamed).isEmpty());

    const TopoDS_Shape padded = scripting_test::AddNamedBox("  Padded  ", 1.0, 80.0);
    EXPECT_EQ(shapeNameOf(padded), "Padded");
    EXPECT_EQ(shapeRefOf(padded), RefOf(padded));

    // Outside the document: a name from the label manager, no reference.
    const TopoDS_Shape loose = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    EXPECT_EQ(shapeNameOf(loose), "Default_Name");
    EXPECT_TRUE(shapeRefOf(loose).isEmpty());
    EXPECT_TRUE(shapeNameOf(TopoDS_Shape()).isEmpty());
    EXPECT_TRUE(shapeRefOf(TopoDS_Shape()).isEmpty());

    // Records: the trimmed name, and the reference only for a name that resolves as given.
    EXPECT_EQ(buildShapeRecord("A"), (QVariantMap{{"shape", "A"}, {"shape_ref", RefOf(a)}}));
    EXPECT_EQ(buildShapeRecord("  Padded  "), (QVariantMap{{"shape", "Padded"}, {"shape_ref", RefOf(padded)}}));
    EXPECT_EQ(buildShapeRecord(" A "), (QVariantMap{{"shape", "A"}}));
    EXPECT_EQ(buildShapeRecord("Nowhere"), (QVariantMap{{"shape", "Nowhere"}}));

    // References are compared exactly after trimming.
    EXPECT_TRUE(shapeByShapeRef(" " + RefOf(b) + " ").IsEqual(b));
    EXPECT_TRUE(shapeByShapeRef(withLeadingZero(RefOf(b))).IsNull());
    EXPECT_TRUE(findLabelByShapeRef("  ").IsNull());

    EXPECT_TRUE(isNonZeroVector(0.0, -0.01, 0.0, 1e-3));
    EXPECT_FALSE(isNonZeroVector(1e-4, -1e-4, 0.0, 1e-3));
}

TEST_F(AutomationTransformFrameTest, TopLevelShapesAndGroupSnapshot)
{
    using namespace TransformShapes;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    EXPECT_FALSE(isTopLevelShape(TopoDS_Shape()));
    EXPECT_FALSE(isTopLevelShape(c));
    // A visible feature input, and a hidden shape that feeds no feature, are top-level.
    EXPECT_TRUE(isTopLevelShape(u));
    labels->SetShapeVisibilty(a, false);
    EXPECT_TRUE(isTopLevelShape(a));
    labels->SetShapeVisibilty(c, true);
    EXPECT_TRUE(isTopLevelShape(c));

    EXPECT_TRUE(snapshotGroupNames().isEmpty());
    OvraGroupDataMgr* groups = OvraGroupDataMgr::GetInstance();
    groups->SetGroupData("", {a});
    groups->SetGroupData(" G ", {a});
    groups->SetGroupData("H", {});
    EXPECT_EQ(snapshotGroupNames(), (QSet<QString>{" G ", "H"}));
    const QSet<QString> before = snapshotGroupNames();
    groups->SetGroupData("B2", {b});
    groups->SetGroupData("A2", {a});
    EXPECT_EQ(collectNewGroupNames(before), (QStringList{"A2", "B2"}));
}

} // namespace test_transform_frame_cpp
