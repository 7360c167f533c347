// Feature records under child 9001 of a result label, and reconciliation of the history
// with the document's labels (opening, undo and redo) and the delete closure.

#include "FeatureTestSupport.h"

#include "FeatureDressingReferences.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TDF_ChildIterator.hxx>
#include <TNaming_NamedShape.hxx>
#include <TDF_AttributeIterator.hxx>
#include <TopExp_Explorer.hxx>

#include "OvraTestSupport.h"

namespace test_feature_record_cpp {

using namespace feature_test;

namespace {

class FeatureRecord : public DocFixture
{
protected:
    FeatureHistoryManager& H() { return FeatureHistoryManager::GetInstance(); }

    // Rebuild callable that always returns true. Passing one selects the six-argument AddFeature,
    // which writes a record. The four-argument form, checked in the first test, writes none.
    static FeatureRebuildFunc Ok()
    {
        return [](const TDF_Label&, const QVariantMap&) { return true; };
    }

    // Counts the attributes on one label, so a test can show that rewriting a record replaces
    // attributes instead of stacking them. A label without attributes gives 0.
    static int CountAttributes(const TDF_Label& label)
    {
        int n = 0;
        for (TDF_AttributeIterator it(label); it.More(); it.Next())
            ++n;
        return n;
    }

    // Looks up child 1 of the record with Standard_False, so a missing record yields a null label
    // instead of creating an empty one.
    static std::string TypeText(const TDF_Label& label)
    {
        return AsciiOf(label.FindChild(9001, Standard_False).FindChild(1, Standard_False));
    }
    // Same lookup for child 2, which holds the parameters as JSON. Here too a missing record is
    // not created.
    static std::string JsonText(const TDF_Label& label)
    {
        return AsciiOf(label.FindChild(9001, Standard_False).FindChild(2, Standard_False));
    }
};

using FeatureReconcile = FeatureRecord;

} // namespace

TEST_F(FeatureRecord, RecordHoldsTypeAndCompactJsonWithoutSourceShape)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    // The record is expected to drop sourceBrep from the JSON and write the other keys in the
    // map's key order.
    QVariantMap params{{"distance", 1.5}, {"edgeIndices", QVariantList{3, 7}}, {"sourceBrep", "big text"}};
    H().AddFeature("Chamfer", "Chamfer1", a, {}, params, Ok());
    EXPECT_EQ(TypeText(a), "Chamfer");
    // Compact JSON with no spaces. The QVariantList becomes an array and sourceBrep is absent,
    // while the item in memory still has it.
    EXPECT_EQ(JsonText(a), R"({"distance":1.5,"edgeIndices":[3,7]})");
    // The item itself keeps the source shape.
    EXPECT_TRUE(H().GetFeatureByLabel(a)->parameters.contains("sourceBrep"));

    // Rewriting keeps one record with one attribute per child.
    ASSERT_TRUE(H().SetFeatureParameters(a, QVariantMap{{"distance", 2}, {"name", QString::fromUtf8("倒角")}}));
    // Looked up without creating, so the counts below see only what SetFeatureParameters wrote.
    const TDF_Label record = a.FindChild(9001, Standard_False);
    // Exactly two children remain after the rewrite: the type and the JSON. No third child appears
    // for these parameters.
    EXPECT_EQ(record.NbChildren(), 2);
    EXPECT_EQ(CountAttributes(record.FindChild(1)), 1);
    EXPECT_EQ(CountAttributes(record.FindChild(2)), 1);
    // The JSON now holds only the new map and edgeIndices is gone, so SetFeatureParameters
    // replaces the stored parameters instead of merging them.
    EXPECT_EQ(JsonText(a), "{\"distance\":2,\"name\":\"\xE5\x80\x92\xE8\xA7\x92\"}");

    // The four-argument form and a null label write nothing.
    const TDF_Label b = AddShape(MakeBox(1, 1, 1));
    // Without a rebuild callable no record child is created, as the next line checks.
    H().AddFeature("Box", "Box_1", b, {});
    EXPECT_TRUE(b.FindChild(9001, Standard_False).IsNull());
    // A null label must be accepted without writing anything. No assertion follows because there
    // is no label to inspect.
    H().AddFeature("Box", "x", TDF_Label(), {}, QVariantMap(), Ok());
}

TEST_F(FeatureRecord, EmptyParametersAreStoredAsAnEmptyObject)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    // Even an empty QVariantMap produces the JSON child, holding an empty object instead of being
    // missing.
    H().AddFeature("Box", "Box_0", a, {}, QVariantMap(), Ok());
    EXPECT_EQ(JsonText(a), "{}");
}

TEST_F(FeatureRecord, RecordsSurviveSavingAndReopeningInBothStorages)
{
    // Each round closes the fixture's document and opens a new one in the given storage format, so
    // both the XML and the binary drivers carry the record through a save.
    for (const char* format : {"XmlXCAF", "BinXCAF"}) {
        App()->Close(m_doc);
        m_doc = NewDoc(format);
        const TDF_Label a = AddShape(MakeBox(1, 2, 3));
        const QVariantMap params{{"distance", 1.5}, {"flag", true}, {"name", QString::fromUtf8("倒角")},
                                 {"nested", QVariantMap{{"k", QVariantList{1, 2}}}}};
        H().AddFeature("Chamfer", "Chamfer1", a, {}, params, Ok());
        const std::string entry = Entry(a);
        // The file extension follows the storage format, one file per round.
        const std::string path = ovra_test::CaseFolder() + (std::string(format) == "XmlXCAF" ? "/p.xml" : "/p.xbf");
        ASSERT_TRUE(SaveAndReopen(path)) << format;

        // Opening a project: the history is rebuilt from the document's labels.
        H().RebuildFromLabels({});
        H().RebuildFromLabels(ShapeLabelMgr::GetInstance()->GetAllShapeLabes());
        const auto all = H().GetAllFeatures();
        ASSERT_EQ(all.size(), 1u) << format;
        EXPECT_EQ(Entry(all[0].label), entry);
        EXPECT_EQ(all[0].type, "Chamfer");
        // The id is 1 because the empty rebuild just before restarted numbering.
        EXPECT_EQ(all[0].id, 1);
        EXPECT_DOUBLE_EQ(all[0].parameters.value("distance").toDouble(), 1.5);
        EXPECT_TRUE(all[0].parameters.value("flag").toBool());
        // Non-ASCII text must survive the JSON round trip in both storage formats.
        EXPECT_EQ(all[0].parameters.value("name").toString(), QString::fromUtf8("倒角")) << format;
        // A nested map holding a list comes back with its two elements.
        EXPECT_EQ(all[0].parameters.value("nested").toMap().value("k").toList().size(), 2);
        // A feature rebuilt from a record has no rebuild callable, because the record keeps data
        // only.
        EXPECT_FALSE(static_cast<bool>(all[0].rebuildFunc));
    }
}

TEST_F(FeatureRecord, InputsAreKeptInTheRecordAndSurviveReopening)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label b = AddShape(MakeBox(2, 2, 2));
    const TDF_Label result = AddShape(MakeBox(3, 3, 3));
    // What a Boolean command does: the item first, its parameters (and so its record) next.
    ASSERT_TRUE(H().UpsertFeature("Subtract", "Subtract", result, {a, TDF_Label(), b}));
    // UpsertFeature alone writes no record. Child 9001 appears only once parameters are set on the
    // next line.
    EXPECT_TRUE(result.FindChild(9001, Standard_False).IsNull());
    ASSERT_TRUE(H().SetFeatureParameters(result, QVariantMap{{"inputCount", 3}}));
    const TDF_Label inputs = result.FindChild(9001, Standard_False).FindChild(3, Standard_False);
    // The text on child 3 lists only the non-null inputs, joined by " - ". The null middle input
    // still comes back in its slot after reopening, as checked below.
    EXPECT_EQ(AsciiOf(inputs), Entry(a) + " - " + Entry(b));

    // Entries are captured before the save, so that after reopening the comparison goes by entry
    // text.
    const std::vector<std::string> entries = {Entry(a), Entry(b), Entry(result)};
    ASSERT_TRUE(SaveAndReopen(ovra_test::CaseFolder() + "/inputs.xml"));
    H().RebuildFromLabels(ShapeLabelMgr::GetInstance()->GetAllShapeLabes());
    const auto all = H().GetAllFeatures();
    // All three labels become items. The two boxes without records become plain items, and the
    // result comes third.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(Entry(all[2].label), entries[2]);
    EXPECT_EQ(all[2].type, "Subtract");
    ASSERT_EQ(all[2].inputs.size(), 3u);
    EXPECT_EQ(Entry(all[2].inputs[0]), entries[0]);
    // The null input keeps its position, so inputs[2] is b and not shifted down.
    EXPECT_TRUE(all[2].inputs[1].IsNull());
    EXPECT_EQ(Entry(all[2].inputs[2]), entries[1]);
    // A label without a record gets no inputs.
    EXPECT_TRUE(all[0].inputs.empty());

    // A feature that loses its inputs loses them in the record too.
    const TDF_Label reopened = all[2].label;
    // Upserting with no inputs must empty child 3 as well. The child stays but keeps no attribute.
    ASSERT_TRUE(H().UpsertFeature("Subtract", "Subtract", reopened, {}));
    EXPECT_EQ(CountAttributes(reopened.FindChild(9001, Standard_False).FindChild(3, Standard_False)), 0);
}

TEST_F(FeatureRecord, SourceShapeOfAnInPlaceFeatureSurvivesReopeningInBothStorages)
{
    for (const char* format : {"XmlXCAF", "BinXCAF"}) {
        App()->Close(m_doc);
        m_doc = NewDoc(format);
        const TopoDS_Shape before = MakeBox(10, 10, 10);
        const TDF_Label a = AddShape(MakeBox(4, 5, 6));
        // The source shape is passed as text from ShapeToTextString. The record is expected to
        // store it as a shape attribute, not inside the JSON.
        const QVariantMap params{{"radius", 2.0}, {"sourceBrep", FeatureDressingRefs::ShapeToTextString(before)}};
        // The feature lists its own label as input, so the input and the result are the same
        // label.
        H().AddFeature("Fillet", "Fillet", a, {a}, params, Ok());
        const TDF_Label child = a.FindChild(9001, Standard_False).FindChild(3, Standard_False);
        // The inputs and the source share the child, each in an attribute of its own.
        EXPECT_EQ(AsciiOf(child), Entry(a));
        // The source shape is stored as a NamedShape on child 3, next to the input text.
        EXPECT_TRUE(child.IsAttribute(TNaming_NamedShape::GetID()));
        // 2.0 is written as 2 and sourceBrep is left out of the JSON.
        EXPECT_EQ(JsonText(a), R"({"radius":2})");
        // The label's own shape is still found as the top-level shape it is.
        EXPECT_EQ(Entry(ShapeLabelMgr::GetInstance()->GetShapeLabel(ShapeOf(a))), Entry(a));

        const std::string path = ovra_test::CaseFolder() + (std::string(format) == "XmlXCAF" ? "/s.xml" : "/s.xbf");
        ASSERT_TRUE(SaveAndReopen(path)) << format;
        H().RebuildFromLabels({});
        H().RebuildFromLabels(ShapeLabelMgr::GetInstance()->GetAllShapeLabes());
        const auto all = H().GetAllFeatures();
        ASSERT_EQ(all.size(), 1u) << format;
        EXPECT_EQ(all[0].type, "Fillet");
        ASSERT_EQ(all[0].inputs.size(), 1u);
        EXPECT_EQ(Entry(all[0].inputs[0]), Entry(all[0].label));
        // After reopening, the source comes back as text in the parameters and is parsed back into
        // a shape.
        const TopoDS_Shape source = FeatureDressingRefs::ShapeFromText(all[0].parameters.value("sourceBrep"));
        ASSERT_FALSE(source.IsNull()) << format;
        GProp_GProps props;
        BRepGProp::VolumeProperties(source, props);
        // A volume of 10*10*10 = 1000 shows this is the source box and not the 4x5x6 result, whose
        // volume is 120.
        EXPECT_NEAR(props.Mass(), 1000.0, 1e-6) << format;
        EXPECT_DOUBLE_EQ(all[0].parameters.value("radius").toDouble(), 2.0);
    }
}

TEST_F(FeatureRecord, RecordKeepsNoSourceShapeWhenThereIsNoneToRead)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    // Looks the child up afresh on every call, without creating it, because records are rewritten
    // between checks.
    const auto sourceChild = [&a] { return a.FindChild(9001, Standard_False).FindChild(3, Standard_False); };
    // Without a source, with an empty one and with one that cannot be read: no shape kept.
    for (const QVariant& text : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("not a shape"))}) {
        QVariantMap params{{"distance", 1.0}};
        // An invalid QVariant means the sourceBrep key is not inserted at all. The other two cases
        // insert an empty or unreadable text.
        if (text.isValid())
            params.insert("sourceBrep", text);
        // Each round adds again on the same label, which rewrites its record.
        H().AddFeature("Chamfer", "Chamfer", a, {}, params, Ok());
        // Child 3 may exist from the record layout, but it must carry no NamedShape.
        EXPECT_TRUE(sourceChild().IsNull() || !sourceChild().IsAttribute(TNaming_NamedShape::GetID()));
    }
    // A source written once goes when the parameters no longer carry one.
    ASSERT_TRUE(H().SetFeatureParameters(
        a, QVariantMap{{"sourceBrep", FeatureDressingRefs::ShapeToTextString(MakeBox(2, 2, 2))}}));
    // A readable source text is turned into a NamedShape on child 3.
    EXPECT_TRUE(sourceChild().IsAttribute(TNaming_NamedShape::GetID()));
    ASSERT_TRUE(H().SetFeatureParameters(a, QVariantMap{{"distance", 1.0}}));
    // Parameters without sourceBrep remove the stored shape instead of leaving it behind.
    EXPECT_FALSE(sourceChild().IsAttribute(TNaming_NamedShape::GetID()));

    // A record written before sources were kept gives back no "sourceBrep".
    ASSERT_TRUE(SaveAndReopen(ovra_test::CaseFolder() + "/old.xml"));
    // The record saved last carries no source shape, so the rebuilt item has no sourceBrep key.
    H().RebuildFromLabels(ShapeLabelMgr::GetInstance()->GetAllShapeLabes());
    const auto all = H().GetAllFeatures();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, "Chamfer");
    EXPECT_FALSE(all[0].parameters.contains("sourceBrep"));
}

TEST_F(FeatureReconcile, LabelsWithoutRecordsBecomePlainItems)
{
    const TDF_Label named = AddShape(MakeBox(1, 1, 1));
    // A name set on the shape label itself becomes the item's name.
    TDataStd_AsciiString::Set(named, "Part_7");
    const TDF_Label unnamed = AddShape(MakeBox(1, 1, 1));
    // An empty name falls back to a generated one, Shape2 for this second label.
    TDataStd_AsciiString::Set(unnamed, "");
    const TDF_Label badJson = AddShape(MakeBox(1, 1, 1));
    // The record's type is set, but its JSON is an array instead of an object.
    TDataStd_AsciiString::Set(badJson.FindChild(9001).FindChild(1), "Draft");
    TDataStd_AsciiString::Set(badJson.FindChild(9001).FindChild(2), "[1,2]");
    const TDF_Label emptyType = AddShape(MakeBox(1, 1, 1));
    // An empty type counts as no record, so this label becomes a plain Solid item.
    TDataStd_AsciiString::Set(emptyType.FindChild(9001).FindChild(1), "");

    H().RebuildFromLabels({named, unnamed, badJson, emptyType});
    const auto all = H().GetAllFeatures();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "Part_7");
    // A plain item takes its type from the shape kind, and these boxes are solids.
    EXPECT_EQ(all[0].type, "Solid");
    EXPECT_EQ(all[1].name, "Shape2");
    EXPECT_EQ(all[2].type, "Draft");
    // JSON that is not an object gives empty parameters but keeps the type Draft.
    EXPECT_TRUE(all[2].parameters.isEmpty());
    EXPECT_EQ(all[3].type, "Solid");
    // creationOrder follows the order of the label list, counting from 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(all[i].creationOrder, i);

    // Reconciling again without change keeps everything.
    H().ReconcileWithLabels({named, unnamed, badJson, emptyType});
    const auto again = H().GetAllFeatures();
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[2].type, "Draft");
    EXPECT_EQ(again[3].id, 4);

    // An empty list empties the history and restarts the ids.
    H().RebuildFromLabels({});
    EXPECT_TRUE(H().GetAllFeatures().empty());
    EXPECT_EQ(H().AddFeature("Box", "B", named, {}), 1);
}

TEST_F(FeatureReconcile, UndoRemovesItemsAndRedoRestoresThemFromTheirRecords)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    H().AddFeature("Box", "A", a, {});
    // B's shape and record are made inside one committed command. A is made before it and C after
    // it, so one Undo takes away only B.
    m_doc->NewCommand();
    const TDF_Label b = AddShape(MakeBox(2, 2, 2));
    H().AddFeature("Fillet", "B", b, {a}, QVariantMap{{"radius", 0.5}}, Ok());
    m_doc->CommitCommand();
    const TDF_Label c = AddShape(MakeBox(3, 3, 3));
    H().AddFeature("Box", "C", c, {});

    ASSERT_TRUE(m_doc->Undo());
    // Reconcile drops the item whose label lost its shape, and C's creationOrder closes the gap
    // down to 1.
    H().ReconcileWithLabels(labels->GetAllShapeLabes());
    auto all = H().GetAllFeatures();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "A");
    EXPECT_EQ(all[1].name, "C");
    EXPECT_EQ(all[1].creationOrder, 1);

    ASSERT_TRUE(m_doc->Redo());
    // Redo brings back B's label together with its record, and reconcile rebuilds the item from
    // that record.
    H().ReconcileWithLabels(labels->GetAllShapeLabes());
    all = H().GetAllFeatures();
    ASSERT_EQ(all.size(), 3u);
    const FeatureHistoryItem* restored = H().GetFeatureByLabel(b);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->type, "Fillet");
    // Ids 1 to 3 were already given out, so the restored item takes 4 and not its old 2.
    EXPECT_EQ(restored->id, 4); // a new id
    EXPECT_DOUBLE_EQ(restored->parameters.value("radius").toDouble(), 0.5);
    // The record keeps the inputs as well.
    ASSERT_EQ(restored->inputs.size(), 1u);
    // The inputs come back from the record as the same label a.
    EXPECT_EQ(restored->inputs[0], a);
}

TEST_F(FeatureReconcile, AnotherKindOfShapeOnTheLabelMakesAPlainItem)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    H().AddFeature("Box", "A", a, {}, QVariantMap{{"Length", 1}}, Ok());
    TopExp_Explorer faces(ShapeOf(a), TopAbs_FACE);
    // Replaces the solid on the label with one of its faces, so the shape kind changes.
    PutShape(a, faces.Current());
    // With a different shape kind on the label, reconcile is expected to discard the recorded Box
    // and make a plain Face item without parameters or callable.
    H().ReconcileWithLabels({a});
    const FeatureHistoryItem* item = H().GetFeatureByLabel(a);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, "Face");
    EXPECT_EQ(item->shapeKind, "Face");
    EXPECT_TRUE(item->parameters.isEmpty());
    EXPECT_FALSE(static_cast<bool>(item->rebuildFunc));
}

TEST_F(FeatureReconcile, DeleteClosureTakesConsumersAndHiddenUnsharedInputs)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TDF_Label box = AddShape(MakeBox(1, 1, 1));
    const TDF_Label fillet = AddShape(MakeBox(1, 1, 1));
    const TDF_Label chain = AddShape(MakeBox(1, 1, 1));
    H().AddFeature("Box", "Box", box, {});
    // The chain is box, then fillet, then chain, each built on the previous one.
    H().AddFeature("Fillet", "Fillet", fillet, {box});
    H().AddFeature("Cut", "Chain", chain, {fillet});

    // The box is visible: only the fillet and what is built on it.
    auto closure = H().CollectDeleteClosureLabels({fillet, fillet, TDF_Label()});
    // The visible box stays, even though its only consumer is deleted.
    EXPECT_EQ(closure, (std::vector<TDF_Label>{fillet, chain}));

    // Hidden and used by nothing that stays: it goes too.
    labels->SetShapeVisibilty(ShapeOf(box), false);
    closure = H().CollectDeleteClosureLabels({fillet});
    EXPECT_EQ(closure, (std::vector<TDF_Label>{fillet, chain, box}));

    // Hidden but also consumed by a feature that stays: it is kept.
    const TDF_Label keeper = AddShape(MakeBox(1, 1, 1));
    // Keeper consumes the hidden box and is not deleted, so the box must stay.
    H().AddFeature("Cut", "Keeper", keeper, {box});
    closure = H().CollectDeleteClosureLabels({fillet});
    EXPECT_EQ(closure, (std::vector<TDF_Label>{fillet, chain}));

    // Deleting the box takes every feature built on it.
    closure = H().CollectDeleteClosureLabels({box});
    // Every feature built on the box, directly or through fillet, in the order the features were
    // added.
    EXPECT_EQ(closure, (std::vector<TDF_Label>{box, fillet, chain, keeper}));
}

} // namespace test_feature_record_cpp
