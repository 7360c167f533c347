// The shape vocabulary of the automation results: name lists, the status record of one shape
// (a consumed, hidden feature input counts as gone; a merely hidden shape stays) and the
// geometry status of an action.

#include "AutomationShapeStatus.h"

#include "FeatureHistoryManager.h"
#include "PythonCommandManager.h"
#include "scripting/ScriptingTestSupport.h"
#include "ShapeLabelMgr.h"

#include <gtest/gtest.h>

namespace test_shape_status_cpp {

using namespace AutomationShapes;
using namespace scripting_test;

namespace {

// Fixture giving each test fresh scripting state and the command object the status builders take.
class ShapeStatusTest : public ::testing::Test
{
protected:
    void SetUp() override { StartScripting(); }

    // Hides the shape and records a feature that consumed it.
    static void consume(const TopoDS_Shape& input, const TopoDS_Shape& result)
    {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        labels->SetShapeVisibilty(input, false);
        FeatureHistoryManager::GetInstance().AddFeature("Fuse", "U", labels->GetShapeLabel(result),
                                                        {labels->GetShapeLabel(input)});
    }

    // Passed to the record and status builders; the shape lookups below work without it.
    PythonCommandManager cad;
};

} // namespace

// Names are trimmed, blanks dropped, and later repeats dropped with first positions kept. The
// compare is case-sensitive, so "a" stays next to "A".
TEST(ShapeNameLists, UniqueTrimmedNamesTable)
{
    struct Case
    {
        QStringList in;
        QStringList out;
    };
    const Case cases[] = {
        {{}, {}},
        {{" A ", "A", "", "  ", "B", "a"}, {"A", "B", "a"}},
        {{"B", "A", "B "}, {"B", "A"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uniqueTrimmedNames(c.in), c.out) << c.in.join('|').toStdString();
}

TEST(ShapeNameLists, BoundingBoxSizesAndText)
{
    QVariantMap empty;
    // A map with no bounds gains no size keys, and its text is empty.
    addBoundingBoxSizes(empty);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(boundingBoxText(empty).isEmpty());

    // zmin is left out on purpose to show that a missing bound counts as 0.
    QVariantMap box{{"xmin", -1.5}, {"xmax", 2.0}, {"ymin", 0.0}, {"ymax", 10.0}, {"zmax", 0.1}};
    addBoundingBoxSizes(box);
    // 2.0 - (-1.5) = 3.5.
    EXPECT_DOUBLE_EQ(box.value("size_x").toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(box.value("size_y").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(box.value("size_z").toDouble(), 0.1) << "a missing bound counts 0";
    // The missing zmin prints as 0, and 2.0 prints as 2.
    EXPECT_EQ(boundingBoxText(box), "xmin=-1.5 xmax=2 ymin=0 ymax=10 zmin=0 zmax=0.1");
    // The text keeps 15 significant digits.
    EXPECT_EQ(boundingBoxText({{"xmin", 1.0 / 3.0}}), "xmin=0.333333333333333 xmax=0 ymin=0 ymax=0 zmin=0 zmax=0");
}

TEST_F(ShapeStatusTest, BlankOrUnknownNameGivesTheSixKeysOnly)
{
    AddNamedBox("A");
    const ShapeNameIndex index;
    // A blank name, an unknown one and "a" (a case variant of A) all give the same six-key record.
    for (const QString& name : {QString("   "), QString("Nope"), QString("a")}) {
        const QVariantMap record = buildShapeStatusRecord(cad, index, name);
        EXPECT_EQ(record.keys(), (QStringList{"api_visible", "document_exists", "exists", "hidden_feature_input",
                                              "shape", "shape_ref"}))
            << name.toStdString();
        // The record carries the trimmed name, so "   " reports as empty.
        EXPECT_EQ(record.value("shape").toString(), name.trimmed());
        EXPECT_TRUE(record.value("shape_ref").toString().isEmpty());
        EXPECT_FALSE(record.value("exists").toBool());
        EXPECT_FALSE(record.value("document_exists").toBool());
    }
}

TEST_F(ShapeStatusTest, RecordOfAPresentShape)
{
    const TopoDS_Shape box = AddNamedBox("A", 2.0, 1.0, 0.0, 0.0);
    // This builder trims the name before lookup, unlike shapeByName below.
    const QVariantMap record = buildShapeStatusRecord(cad, ShapeNameIndex(), "  A ");
    EXPECT_EQ(record.value("shape").toString(), "A");
    EXPECT_EQ(record.value("shape_ref").toString(), labelEntry(ShapeLabelMgr::GetInstance()->GetShapeLabel(box)));
    // shape_ref is the label's entry text, under 0:1:1.
    EXPECT_TRUE(record.value("shape_ref").toString().startsWith("0:1:1:"));
    EXPECT_TRUE(record.value("exists").toBool());
    EXPECT_TRUE(record.value("api_visible").toBool());
    EXPECT_TRUE(record.value("document_exists").toBool());
    EXPECT_FALSE(record.value("hidden_feature_input").toBool());
    const QVariantMap bbox = record.value("bounding_box").toMap();
    EXPECT_DOUBLE_EQ(bbox.value("xmin").toDouble(), 1.0);
    EXPECT_NEAR(bbox.value("size_x").toDouble(), 2.0, 1e-9);
    EXPECT_NEAR(bbox.value("size_z").toDouble(), 2.0, 1e-9);
    const QVariantMap topology = record.value("topology").toMap();
    EXPECT_TRUE(topology.value("valid").toBool());
    EXPECT_EQ(topology.value("faceCount").toInt(), 6);
    EXPECT_TRUE(record.value("visible").toBool());
    EXPECT_TRUE(record.contains("enabled"));
    const QString mode = record.value("display_mode").toString();
    // The display mode is reported trimmed and lower-cased.
    EXPECT_EQ(mode, mode.trimmed().toLower());
    EXPECT_TRUE(record.contains("material"));
    EXPECT_TRUE(record.contains("transparency"));
    // The document answers a default colour for every shape it holds.
    EXPECT_TRUE(record.value("color").toMap().contains("r"));

    double r = 0.2, g = 0.4, b = 0.6;
    ShapeLabelMgr::GetInstance()->SetShapeColor(box, r, g, b);
    const QVariantMap coloured = buildShapeStatusRecord(cad, ShapeNameIndex(), "A");
    // After a colour is set, the record reads back the new value and not the default.
    EXPECT_NEAR(coloured.value("color").toMap().value("g").toDouble(), 0.4, 1e-6);
}

TEST_F(ShapeStatusTest, HiddenShapeStaysUntilAFeatureConsumesIt)
{
    const TopoDS_Shape a = AddNamedBox("A");
    const TopoDS_Shape u = AddNamedBox("U", 5.0);
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(a, false);

    // A shape that is merely hidden still counts as existing.
    QVariantMap status = buildGeometryStatus(cad, {"A"}, {});
    EXPECT_EQ(status.value("existing_shape_names").toStringList(), QStringList{"A"});
    EXPECT_EQ(collectAllShapeNames(), (QStringList{"A", "U"}));

    consume(a, u);
    EXPECT_TRUE(isHiddenFeatureInput(a));
    const QVariantMap record = buildShapeStatusRecord(cad, ShapeNameIndex(), "A");
    // Once consumed, the shape is gone for the API while its label stays in the document.
    EXPECT_FALSE(record.value("exists").toBool());
    EXPECT_FALSE(record.value("api_visible").toBool());
    EXPECT_TRUE(record.value("document_exists").toBool());
    EXPECT_TRUE(record.value("hidden_feature_input").toBool());
    EXPECT_FALSE(record.value("visible").toBool());

    status = buildGeometryStatus(cad, {"A"}, {"U"});
    EXPECT_EQ(status.value("hidden_shape_names").toStringList(), QStringList{"A"});
    EXPECT_EQ(status.value("hidden_shape_count").toLongLong(), 1);
    EXPECT_EQ(status.value("existing_shape_names").toStringList(), QStringList{"U"});
    // Consumed inputs also drop out of the full name list and the scene count.
    EXPECT_EQ(collectAllShapeNames(), QStringList{"U"});
    EXPECT_EQ(status.value("scene_shape_count").toInt(), 1);

    // Shown again, the consumed operand is present once more.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(a, true);
    // Showing the shape again clears the state, so it depends on visibility and not only on the
    // recorded feature.
    EXPECT_FALSE(isHiddenFeatureInput(a));
}

TEST_F(ShapeStatusTest, GeometryStatusListsAndCounts)
{
    AddNamedBox("B");
    AddNamedBox("A");
    // Requested names are trimmed, cleared of blanks and duplicates, and the result list loses its
    // repeated B.
    const QVariantMap status = buildGeometryStatus(cad, {" A", "A ", "", "Ghost"}, {"A", "B", "B"});
    EXPECT_EQ(status.value("requested_shape_names").toStringList(), (QStringList{"A", "Ghost"}));
    EXPECT_EQ(status.value("requested_shape_count").toLongLong(), 2);
    EXPECT_EQ(status.value("result_shape_names").toStringList(), (QStringList{"A", "B"}));
    // Requested names come first, then result names not already among them.
    EXPECT_EQ(status.value("tracked_shape_names").toStringList(), (QStringList{"A", "Ghost", "B"}));
    EXPECT_EQ(status.value("tracked_shape_count").toLongLong(), 3);
    EXPECT_EQ(status.value("existing_shape_names").toStringList(), (QStringList{"A", "B"}));
    EXPECT_EQ(status.value("missing_shape_names").toStringList(), QStringList{"Ghost"});
    EXPECT_EQ(status.value("missing_shape_count").toLongLong(), 1);
    EXPECT_TRUE(status.value("hidden_shape_names").toStringList().isEmpty());
    const QVariantList records = status.value("shape_records").toList();
    ASSERT_EQ(records.size(), 3);
    // Records follow the tracked order, so Ghost is second.
    EXPECT_EQ(records.at(1).toMap().value("shape").toString(), "Ghost");
    EXPECT_EQ(status.value("scene_shape_count").toInt(), 2);
    EXPECT_TRUE(status.contains("last_error_detail"));
    EXPECT_TRUE(status.value("last_error_detail").toString().isEmpty());
    // Name counts are 64-bit while scene_shape_count is an int.
    EXPECT_EQ(status.value("requested_shape_count").typeId(), QMetaType::LongLong);
    EXPECT_EQ(status.value("scene_shape_count").typeId(), QMetaType::Int);

    const QVariantMap empty = buildGeometryStatus(cad, {}, {});
    EXPECT_EQ(empty.value("tracked_shape_count").toLongLong(), 0);
    EXPECT_TRUE(empty.value("shape_records").toList().isEmpty());
    // Seventeen keys are present even when nothing was asked for.
    EXPECT_EQ(empty.size(), 17);
}

TEST_F(ShapeStatusTest, SelectionLeavesOutConsumedInputs)
{
    const TopoDS_Shape a = AddNamedBox("A");
    const TopoDS_Shape b = AddNamedBox("B");
    const TopoDS_Shape u = AddNamedBox("U");
    // Selected in the order B, A, U; the consumed A drops out and the order of the rest is kept.
    Select({b, a, u});
    consume(a, u);
    const QVariantMap status = buildGeometryStatus(cad, {}, {});
    EXPECT_EQ(status.value("selected_shape_names").toStringList(), (QStringList{"B", "U"}));
    EXPECT_EQ(status.value("selection_count").toLongLong(), 2);
}

TEST_F(ShapeStatusTest, NamesSortedByCodeUnitWithRepeats)
{
    AddNamedBox("b");
    AddNamedBox("B");
    AddNamedBox("a");
    AddNamedBox("B");
    // Sorted by code unit, so upper case comes before lower case, and repeated names stay.
    EXPECT_EQ(sortedShapeNames(), (QStringList{"B", "B", "a", "b"}));
    EXPECT_EQ(collectAllShapeNames(), (QStringList{"B", "B", "a", "b"}));
    EXPECT_TRUE(shapeByName("A").IsNull()) << "no case folding";
    EXPECT_TRUE(shapeByName(" ").IsNull());
    EXPECT_FALSE(shapeByName("a").IsNull());
    // Lookup is exact with no trimming, so " a" finds nothing.
    EXPECT_TRUE(shapeByName(" a").IsNull()) << "the untrimmed name is looked up";
}

TEST_F(ShapeStatusTest, SnapshotAndNewNames)
{
    AddNamedBox("A");
    const QSet<QString> before = snapshotShapeNames();
    EXPECT_EQ(before, QSet<QString>{"A"});
    AddNamedBox("C");
    AddNamedBox("B");
    AddNamedBox("C");
    AddNamedBox("A");
    // New means a name absent from the snapshot, so the second A is left out. The result is sorted
    // and keeps repeats.
    EXPECT_EQ(collectNewShapeNames(before), (QStringList{"B", "C", "C"}));
    // With an empty snapshot, every name counts as new.
    EXPECT_EQ(collectNewShapeNames({}), (QStringList{"A", "A", "B", "C", "C"}));
}

TEST(ShapeLabels, LabelEntryOfNullLabelIsEmpty)
{
    // A null label has no entry, so the text is empty.
    EXPECT_TRUE(labelEntry(TDF_Label()).isEmpty());
}

} // namespace test_shape_status_cpp
