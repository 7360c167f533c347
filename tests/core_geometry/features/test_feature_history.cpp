// Feature history items: recording, lookups, input order, removal, reordering and
// suppression.

#include "FeatureTestSupport.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS_Compound.hxx>
#include <BRep_Builder.hxx>

#include <random>

namespace test_feature_history_cpp {

using namespace feature_test;

namespace {

// Fixture for history tests; the expectations below assume the first recorded id is 1, so each
// test depends on the history starting empty.
class FeatureHistory : public DocFixture
{
protected:
    // Every call reaches the same process-wide manager, so items recorded earlier in a test stay
    // visible to later calls in that test.
    FeatureHistoryManager& H() { return FeatureHistoryManager::GetInstance(); }

    // Lists ids in the order GetAllFeatures returns them; the removal and reorder tests compare
    // this list against the expected history order.
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const FeatureHistoryItem& item : H().GetAllFeatures())
            ids.push_back(item.id);
        return ids;
    }

    // Returns a rebuild function that ignores its arguments and reports success, for tests that
    // only need a non-empty rebuildFunc.
    static FeatureRebuildFunc Ok()
    {
        return [](const TDF_Label&, const QVariantMap&) { return true; };
    }
};

} // namespace

TEST_F(FeatureHistory, SameRecordTwiceKeepsOneItemAndClearsSuppression)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const int id = H().AddFeature("Box", "Box_0", a, {});
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(H().SuppressFeature(id));
    // Recording the same type, name and label again returns id 1 instead of appending id 2, and as
    // the next lines check, it also drops the direct suppression set just before.
    EXPECT_EQ(H().AddFeature("Box", "Box_0", a, {}), id);
    EXPECT_EQ(H().GetAllFeatures().size(), 1u);
    EXPECT_FALSE(H().IsFeatureDirectlySuppressed(id));

    QVariantMap params{{"distance", 1.5}};
    // A different type and name on the same label is a different record, so it gets a new id even
    // though the label matches.
    const int withParams = H().AddFeature("Chamfer", "Chamfer1", a, {}, params, Ok());
    EXPECT_NE(withParams, id);
    // The same applies to a record carrying parameters and a rebuild function: an identical repeat
    // returns the existing id.
    EXPECT_EQ(H().AddFeature("Chamfer", "Chamfer1", a, {}, params, Ok()), withParams);
    EXPECT_EQ(H().GetAllFeatures().size(), 2u);
}

TEST_F(FeatureHistory, DifferentRecordForALabelIsAppendedAndFoundFirst)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const int older = H().AddFeature("Box", "Box_0", a, {}, QVariantMap{{"Length", 1}}, Ok());
    // Both items share label a; the label lookup must return the later one, while the id lookup
    // still reaches the older Box item.
    const int newer = H().AddFeature("Fillet", "Fillet1", a, {}, QVariantMap{{"radius", 2}}, Ok());
    ASSERT_NE(older, newer);
    ASSERT_NE(H().GetFeatureByLabel(a), nullptr);
    EXPECT_EQ(H().GetFeatureByLabel(a)->id, newer);
    EXPECT_EQ(H().GetFeatureParameters(a).value("radius").toInt(), 2);
    ASSERT_NE(H().GetFeature(older), nullptr);
    EXPECT_EQ(H().GetFeature(older)->type, "Box");
    EXPECT_EQ(H().GetFeatureParameters(older).value("Length").toInt(), 1);
    // A null label and an unknown id both yield an empty map rather than a failure.
    EXPECT_TRUE(H().GetFeatureParameters(TDF_Label()).isEmpty());
    EXPECT_TRUE(H().GetFeatureParameters(99).isEmpty());

    // Plain records after lookups: each label finds its newest item.
    const TDF_Label b = AddShape(MakeBox(2, 2, 2));
    const int onB = H().AddFeature("Box", "Box_1", b, {});
    const int newest = H().AddFeature("Import", "a", a, {});
    ASSERT_NE(H().GetFeatureByLabel(a), nullptr);
    EXPECT_EQ(H().GetFeatureByLabel(a)->id, newest);
    ASSERT_NE(H().GetFeatureByLabel(b), nullptr);
    EXPECT_EQ(H().GetFeatureByLabel(b)->id, onB);
}

TEST_F(FeatureHistory, NullLabelAlwaysAppendsAndShapeKindsFollowTheShape)
{
    // A null label is never merged with an earlier record, so identical calls give ids 1 and 2,
    // and the kind is reported as Imported.
    EXPECT_EQ(H().AddFeature("Imported", "x", TDF_Label(), {}), 1);
    EXPECT_EQ(H().AddFeature("Imported", "x", TDF_Label(), {}), 2);
    EXPECT_EQ(H().GetFeature(1)->shapeKind, "Imported");
    EXPECT_EQ(H().GetFeatureByLabel(TDF_Label()), nullptr);

    BRep_Builder builder;
    TopoDS_Compound compound;
    // The compound is left empty, yet its kind is still expected to be Compound.
    builder.MakeCompound(compound);
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Shape();
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape();
    const std::vector<std::pair<TopoDS_Shape, std::string>> cases = {
        {MakeBox(1, 1, 1), "Solid"}, {compound, "Compound"}, {edge, "Edge"}, {vertex, "Vertex"}};
    for (const auto& c : cases) {
        // Each case records under a fresh label, so each call appends and the kind is read from
        // that label's shape.
        const int id = H().AddFeature("T", "n", AddShape(c.first), {});
        EXPECT_EQ(H().GetFeature(id)->shapeKind, c.second);
    }
}

TEST_F(FeatureHistory, UpsertUpdatesAddsOrRefusesLaterProducers)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label b = AddShape(MakeBox(1, 1, 1));
    // Upsert refuses a null label outright instead of appending as AddFeature does.
    EXPECT_FALSE(H().UpsertFeature("Box", "n", TDF_Label(), {}));
    EXPECT_TRUE(H().UpsertFeature("Box", "Box_0", a, {}));
    ASSERT_TRUE(H().SetFeatureRebuildFunc(a, Ok()));
    // Item 2 on b consumes a, so a's producer (item 1) comes before b's.
    H().AddFeature("Cut", "Cut1", b, {a});
    // a may not consume b: b's producer comes after it.
    EXPECT_FALSE(H().UpsertFeature("Box", "Box_0", a, {b}));
    EXPECT_TRUE(H().GetFeatureByLabel(a)->inputs.empty());
    ASSERT_TRUE(H().SuppressFeature(1));
    // Upsert with a different type updates item 1 in place rather than appending, and clears the
    // direct suppression set just before.
    EXPECT_TRUE(H().UpsertFeature("Block", "Block", a, {}));
    const FeatureHistoryItem* item = H().GetFeatureByLabel(a);
    EXPECT_EQ(item->id, 1);
    EXPECT_EQ(item->type, "Block");
    EXPECT_FALSE(item->suppressed);
    // The rebuild function set earlier survives an update that passes none.
    EXPECT_TRUE(static_cast<bool>(item->rebuildFunc));
}

TEST_F(FeatureHistory, RemovalTakesDependentsAndRenumbers)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label b = AddShape(MakeBox(1, 1, 1));
    const TDF_Label c = AddShape(MakeBox(1, 1, 1));
    const TDF_Label d = AddShape(MakeBox(1, 1, 1));
    H().AddFeature("Box", "A", a, {});       // 1
    H().AddFeature("Box", "B", b, {});       // 2
    H().AddFeature("Cut", "C", c, {a, b});   // 3
    H().AddFeature("Fillet", "D", d, {c});   // 4
    H().AddFeature("Box", "E", TDF_Label(), {}); // 5
    // c is consumed by D while d feeds nothing; a null label never counts as an input.
    EXPECT_TRUE(H().IsInputOfAnyFeature(c));
    EXPECT_FALSE(H().IsInputOfAnyFeature(d));
    EXPECT_FALSE(H().IsInputOfAnyFeature(TDF_Label()));

    // Removing A also removes C, which consumes a, and then D, which consumes c; B and E stay.
    EXPECT_TRUE(H().RemoveFeature(1));
    EXPECT_EQ(Ids(), (std::vector<int>{2, 5}));
    const auto all = H().GetAllFeatures();
    // Ids keep their values (2 and 5) while creationOrder is renumbered to the new positions 0 and
    // 1.
    EXPECT_EQ(all[0].creationOrder, 0);
    EXPECT_EQ(all[1].creationOrder, 1);
    // Id 1 is already gone, so a second removal reports failure.
    EXPECT_FALSE(H().RemoveFeature(1));
    EXPECT_EQ(H().GetFeatureByLabel(c), nullptr);
    EXPECT_EQ(H().GetFeatureByLabel(b)->id, 2);
}

TEST_F(FeatureHistory, RemoveByLabelRemovesEveryItemOfTheLabelAndItsConsumers)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label b = AddShape(MakeBox(1, 1, 1));
    const TDF_Label other = AddShape(MakeBox(1, 1, 1));
    H().AddFeature("Box", "A", a, {});                                              // 1
    H().AddFeature("Box", "Other", other, {});                                     // 2
    H().AddFeature("Fillet", "F", a, {}, QVariantMap{{"sourceBrep", "x"}}, Ok()); // 3: on a's own label
    H().AddFeature("Cut", "B", b, {a});                                            // 4
    EXPECT_FALSE(H().RemoveFeaturesByLabel(TDF_Label()));
    // Removes items 1 and 3, both on label a, and item 4, which consumes a; only Other remains.
    EXPECT_TRUE(H().RemoveFeaturesByLabel(a));
    EXPECT_EQ(Ids(), (std::vector<int>{2}));
    // Nothing is left on a, so a second call reports failure.
    EXPECT_FALSE(H().RemoveFeaturesByLabel(a));
}

TEST_F(FeatureHistory, ReorderKeepsEveryProducer)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label b = AddShape(MakeBox(1, 1, 1));
    const TDF_Label c = AddShape(MakeBox(1, 1, 1));
    H().AddFeature("Box", "A", a, {});    // 1
    H().AddFeature("Box", "B", b, {});    // 2
    H().AddFeature("Cut", "C", c, {a});   // 3
    // The position is a zero-based index; B is already at index 1, so the call succeeds and the
    // order stays 1, 2, 3.
    EXPECT_TRUE(H().ReorderFeature(2, 1));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(H().ReorderFeature(3, 0)); // consumer before producer
    EXPECT_FALSE(H().ReorderFeature(1, 2)); // producer after consumer
    // B has no producer or consumer in the way, so it may move to the front, and its creationOrder
    // follows its new position.
    EXPECT_TRUE(H().ReorderFeature(2, 0));
    EXPECT_EQ(Ids(), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(H().GetFeature(2)->creationOrder, 0);
    EXPECT_EQ(H().GetFeatureByLabel(b)->id, 2);
    // Moving B to the last index gives 1, 3, 2; A still precedes its consumer C.
    EXPECT_TRUE(H().ReorderFeature(2, 2));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 2}));
    // With three items the valid positions are 0 to 2, so -1 and 3 are refused.
    for (int bad : {-1, 3})
        EXPECT_FALSE(H().ReorderFeature(1, bad));
    EXPECT_FALSE(H().ReorderFeature(42, 0));
}

TEST_F(FeatureHistory, SuppressionIsInheritedByConsumersAndHidesThem)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label b = AddShape(MakeBox(1, 1, 1));
    const TDF_Label c = AddShape(MakeBox(1, 1, 1));
    H().AddFeature("Box", "A", a, {});
    H().AddFeature("Cut", "B", b, {a});
    H().AddFeature("Box", "C", c, {});
    // Unknown id.
    EXPECT_FALSE(H().SuppressFeature(9));
    ASSERT_TRUE(H().SuppressFeature(1));
    EXPECT_TRUE(H().IsFeatureDirectlySuppressed(1));
    EXPECT_FALSE(H().IsFeatureDirectlySuppressed(2));
    // Item 2 consumes a, so it is effectively suppressed although only item 1 carries the direct
    // flag; item 3 has no such input.
    EXPECT_TRUE(H().IsFeatureEffectivelySuppressed(2));
    EXPECT_FALSE(H().IsFeatureEffectivelySuppressed(3));
    // The item reached by id keeps only its own flag, while the copies from GetAllFeatures report
    // the effective state.
    EXPECT_FALSE(H().GetFeature(2)->suppressed);
    const auto all = H().GetAllFeatures();
    EXPECT_TRUE(all[1].suppressed);
    EXPECT_FALSE(all[2].suppressed);

    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Suppression hides the suppressed feature and its consumer; c, which does not depend on a,
    // stays visible.
    EXPECT_FALSE(labels->GetShapeVisibilty(ShapeOf(a)));
    EXPECT_FALSE(labels->GetShapeVisibilty(ShapeOf(b)));
    EXPECT_TRUE(labels->GetShapeVisibilty(ShapeOf(c)));

    // Suppressing again touches nothing.
    labels->SetShapeVisibilty(ShapeOf(a), true);
    // Succeeds but does not hide a again, since item 1 is already suppressed.
    EXPECT_TRUE(H().SuppressFeature(1));
    EXPECT_TRUE(labels->GetShapeVisibilty(ShapeOf(a)));
}

// Runs without the document fixture, so the history must already be empty and the item is recorded
// under a null label.
TEST(FeatureHistoryNoDoc, SuppressWithoutDocumentSetsTheFlag)
{
    auto& history = FeatureHistoryManager::GetInstance();
    EXPECT_TRUE(history.GetAllFeatures().empty());
    const int id = history.AddFeature("Box", "A", TDF_Label(), {});
    EXPECT_TRUE(history.SuppressFeature(id));
    EXPECT_TRUE(history.IsFeatureDirectlySuppressed(id));
    // An unknown id is reported as not suppressed rather than as an error.
    EXPECT_FALSE(history.IsFeatureEffectivelySuppressed(77));
}

TEST_F(FeatureHistory, ParametersAndRebuildFunctionsNeedAValidInputOrder)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label b = AddShape(MakeBox(1, 1, 1));
    // AddFeature accepts an input whose producer is recorded later, but the setters below refuse
    // to change such an item.
    H().AddFeature("Cut", "A", a, {b}); // consumes b, produced later
    H().AddFeature("Box", "B", b, {});
    // Refused both by label and by id, and nothing is stored.
    EXPECT_FALSE(H().SetFeatureParameters(a, QVariantMap{{"x", 1}}));
    EXPECT_FALSE(H().SetFeatureRebuildFunc(1, Ok()));
    EXPECT_TRUE(H().GetFeatureParameters(a).isEmpty());
    EXPECT_FALSE(static_cast<bool>(H().GetFeature(1)->rebuildFunc));
    // Item 2 has no inputs, so both setters succeed for it, by id and by label.
    EXPECT_TRUE(H().SetFeatureParameters(2, QVariantMap{{"Length", 3}}));
    EXPECT_TRUE(H().SetFeatureRebuildFunc(b, Ok()));
    EXPECT_EQ(H().GetFeatureParameters(b).value("Length").toInt(), 3);
    // A null label and an unknown id are refused.
    EXPECT_FALSE(H().SetFeatureParameters(TDF_Label(), QVariantMap()));
    EXPECT_FALSE(H().SetFeatureRebuildFunc(99, Ok()));
}

// Lookups by label and by id after a long mixed run of recording, removal (by id, by label and
// by reconciliation, at the end and in the middle), reordering and labels recorded several
// times: each label finds its newest item, each id its own, and the creation order is the
// position. Undo and redo remove and restore items this way on every step.
TEST_F(FeatureHistory, LookupsFollowEveryRemovalAndReorder)
{
    // Six labels with boxes of distinct sizes; two bare children of the shape tool label follow.
    std::vector<TDF_Label> labels;
    for (int i = 0; i < 6; ++i)
        labels.push_back(AddShape(MakeBox(1 + i, 1, 1)));
    // Labels without a shape: a reconciliation takes their items away.
    const TDF_Label shapes = XCAFDoc_DocumentTool::ShapeTool(m_doc->Main())->Label();
    labels.push_back(shapes.FindChild(900, Standard_True));
    labels.push_back(shapes.FindChild(901, Standard_True));

    // A fixed seed keeps the run and any failing step reproducible.
    std::mt19937 random(2026);
    // Returns a uniform index in 0 to count - 1; count must be positive, which the empty-history
    // branch below ensures.
    const auto pick = [&random](std::size_t count) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
    };
    // Checks that each item's creationOrder equals its index and its id finds it, and that each
    // label finds the last item carrying it in history order (or none), which after reorders need
    // not be the highest id.
    const auto check = [&](int step) {
        const std::vector<FeatureHistoryItem> all = H().GetAllFeatures();
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].creationOrder, static_cast<int>(i)) << step;
            const FeatureHistoryItem* byId = H().GetFeature(all[i].id);
            ASSERT_NE(byId, nullptr) << step;
            EXPECT_EQ(byId->id, all[i].id) << step;
        }
        for (const TDF_Label& label : labels) {
            int newest = -1;
            for (const FeatureHistoryItem& item : all) {
                if (item.label == label)
                    newest = item.id;
            }
            const FeatureHistoryItem* found = H().GetFeatureByLabel(label);
            EXPECT_EQ(found ? found->id : -1, newest) << step << " " << Entry(label);
        }
    };

    int reorders = 0;
    int removals = 0;
    for (int step = 0; step < 600; ++step) {
        const std::vector<FeatureHistoryItem> all = H().GetAllFeatures();
        // Out of 100: 0-39 record, 40-59 remove by id, 60-67 remove by label, 68-84 reorder, 85-99
        // reconcile; an empty history always records, so pick never gets a count of zero.
        const int op = static_cast<int>(pick(100));
        const TDF_Label label = labels[pick(labels.size())];
        if (op < 40 || all.empty()) {
            std::vector<TDF_Label> inputs;
            // One op in three adds a random input label, which may be the label itself or one
            // produced later.
            if (op % 3 == 0)
                inputs.push_back(labels[pick(labels.size())]);
            // Only three names exist, so identical records recur and exercise deduplication.
            const std::string name = "N" + std::to_string(pick(3));
            if (op % 2 == 0)
                H().AddFeature("Box", name, label, inputs);
            else
                H().AddFeature("Cut", name, label, inputs, QVariantMap{{"size", static_cast<int>(pick(2))}}, Ok());
        } else if (op < 60) {
            removals += H().RemoveFeature(all[pick(all.size())].id) ? 1 : 0;
        } else if (op < 68) {
            removals += H().RemoveFeaturesByLabel(label) ? 1 : 0;
        } else if (op < 85) {
            // The target index lies within the current history; moves that break producer order
            // are refused and not counted.
            reorders += H().ReorderFeature(all[pick(all.size())].id, static_cast<int>(pick(all.size()))) ? 1 : 0;
        } else {
            // The two labels may be the same one.
            H().ReconcileChangedLabels({label, labels[pick(labels.size())]});
        }
        check(step);
        // A failed ASSERT inside check only leaves the lambda, so the loop stops here instead.
        if (HasFatalFailure())
            return;
    }
    // The run did meet what it is for.
    EXPECT_GT(reorders, 20);
    // Requires both removal paths and reorders to have actually happened, so the lookups were
    // checked against real changes.
    EXPECT_GT(removals, 50);
    EXPECT_FALSE(H().GetAllFeatures().empty());
}

} // namespace test_feature_history_cpp
