// The parametric box through its creator, with the history and the registry: layout,
// recording, recompute after a parameter or a global expression changes, dependency
// order, cycles, rollback of a failing cascade, and saving and reopening.

#include "FeatureTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "GlobalParaMeterMgr.h"
#include "OvraTestSupport.h"
#include "ParametersDef.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <Standard_DomainError.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>

namespace test_feature_box_integration_cpp {

using namespace feature_test;

namespace {

// The parameter names, in the order of child tags 9 to 13.
const char* const kParamNames[] = {"Base Point", "Normal", "Length", "Width", "Height"};

class FeatureBox : public DocFixture
{
protected:
    // Short access to the history singleton. R() below gives the registry singleton.
    FeatureHistoryManager& H() { return FeatureHistoryManager::GetInstance(); }
    ParametricFeatureManager& R() { return ParametricFeatureManager::GetInstance(); }

    // Finds a box's child label by its name, as used for the parameter labels.
    static TDF_Label Param(const TDF_Label& box, const std::string& name)
    {
        return core_geometry_test::ChildNamed(box, name);
    }

    // What the box command does: create inside a transaction, then record the feature
    // with its sizes and a rebuild that writes them and updates the solid.
    TDF_Label CreateRecordedBox(double l, double w, double h)
    {
        // The history record is added inside the same command as the creation, before the commit.
        m_doc->NewCommand();
        BoxShapeParaCreator creator;
        TDF_Label box = creator.CreateBox(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), l, w, h);
        H().AddFeature("Box", AsciiOf(box), box, {}, QVariantMap{{"Length", l}, {"Width", w}, {"Height", h}},
                       [](const TDF_Label& label, const QVariantMap& p) {
                           TDF_Label target = label;
                           BoxShapeParaCreator editor;
                           gp_Pnt base;
                           gp_Dir normal(0, 0, 1);
                           double l = 0, w = 0, h = 0;
                           // Reads the base point and normal stored on the label so that
                           // SetShapeParameter keeps them. The l, w and h read here are replaced
                           // by the requested sizes.
                           editor.GetParameter(target, base, normal, l, w, h);
                           editor.SetShapeParameter(target, base, normal, p.value("Length").toDouble(),
                                                    p.value("Width").toDouble(), p.value("Height").toDouble());
                           editor.UpdateShape(target);
                           return true;
                       });
        m_doc->CommitCommand();
        return box;
    }

    // A feature on its own label whose shape is its input's shape moved along X; it is
    // registered with the registry and recorded in the history with its input.
    TDF_Label AddMovedCopy(const TDF_Label& input, double dx, std::vector<std::string>* order,
                           const std::string& name)
    {
        // The 1×1×1 box is only a placeholder; the first rebuild call below replaces it.
        const TDF_Label label = AddShape(MakeBox(1, 1, 1));
        // The lambda keeps label keys rather than labels, and turns them back into labels through
        // LabelFromKey on every run.
        const std::string inputKey = ParametricFeatureManager::MakeLabelKey(input);
        const std::string key = ParametricFeatureManager::MakeLabelKey(label);
        auto rebuild = [inputKey, key, dx, order, name]() {
            // When a list is given, each rebuild appends its name, so a test can check the cascade
            // order.
            if (order)
                order->push_back(name);
            const TDF_Label source = ParametricFeatureManager::LabelFromKey(inputKey);
            const TDF_Label target = ParametricFeatureManager::LabelFromKey(key);
            gp_Trsf move;
            move.SetTranslation(gp_Vec(dx, 0, 0));
            PutShape(target, BRepBuilderAPI_Transform(ShapeOf(source), move, true).Shape());
            return true;
        };
        // Runs once now, so the label holds the moved shape before it is registered and recorded.
        rebuild();
        ParametricFeatureManager::FeatureInfo info;
        info.featureType = "Move";
        info.featureKey = key;
        info.inputFeatureKeys = {inputKey};
        info.rebuildFunc = rebuild;
        R().RegisterFeature(label, info);
        // The registry and the history both call the same rebuild.
        H().AddFeature("Move", name, label, {input}, QVariantMap{{"dx", dx}},
                       [rebuild](const TDF_Label&, const QVariantMap&) { return rebuild(); });
        return label;
    }

    // Adds or replaces a global parameter and recomputes every global value, so expressions see
    // the new value at once. The test below relies on a second call with the same name changing W
    // from 5 to 7.
    static void AddGlobal(const char* name, const char* valueText)
    {
        ParametersDef def;
        def.m_name = name;
        def.m_type = 1;
        def.m_valueText = valueText;
        GlobalParaMeterMgr::AddParameter(name, def);
        GlobalParaMeterMgr::RecomputeAllValues();
    }
};

} // namespace

TEST_F(FeatureBox, CreatedBoxHasItsLayoutRegistrationAndRecord)
{
    const TDF_Label box = CreateRecordedBox(10, 20, 30);
    ASSERT_FALSE(box.IsNull());
    const std::string name = AsciiOf(box);
    EXPECT_EQ(name.rfind("Box_", 0), 0u) << name;
    // Child labels 1 to 13, plus child 9001, which holds the record.
    EXPECT_EQ(box.NbChildren(), 14); // 1..13 and the record
    Handle(TDataStd_Integer) type;
    ASSERT_TRUE(box.FindChild(1).FindAttribute(TDataStd_Integer::GetID(), type));
    EXPECT_EQ(type->Get(), 10);
    const char* attributes[] = {"Type", "Visibility", "Transparent", "Color", "Material", "Enabled",
                                "Mesh Size", "Display Mode"};
    // Tags 1 to 8 are attribute labels; tags 9 to 13 are the parameters.
    for (int tag = 1; tag <= 8; ++tag)
        EXPECT_EQ(AsciiOf(box.FindChild(tag)), attributes[tag - 1]);
    std::vector<std::string> keys;
    for (int tag = 9; tag <= 13; ++tag) {
        EXPECT_EQ(AsciiOf(box.FindChild(tag)), kParamNames[tag - 9]);
        keys.push_back(ParametricFeatureManager::MakeLabelKey(box.FindChild(tag)));
    }
    EXPECT_DOUBLE_EQ(RealOf(Param(box, "Length")), 10.0);
    EXPECT_TRUE(R().IsRegistered(ParametricFeatureManager::MakeLabelKey(box)));
    // The parameters mark the box dirty.
    R().MarkDirtyFromParam(Param(box, "Height"));
    EXPECT_TRUE(R().IsDirty(ParametricFeatureManager::MakeLabelKey(box)));

    const FeatureHistoryItem* item = H().GetFeatureByLabel(box);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, "Box");
    EXPECT_EQ(item->name, name);
    EXPECT_EQ(item->shapeKind, "Solid");
    // The record's child 1 holds the type, and child 2 holds the parameters as JSON with sorted
    // keys.
    EXPECT_EQ(AsciiOf(box.FindChild(9001).FindChild(1)), "Box");
    EXPECT_EQ(AsciiOf(box.FindChild(9001).FindChild(2)), R"({"Height":30,"Length":10,"Width":20})");
}

TEST_F(FeatureBox, ParameterOrGlobalExpressionChangeRebuildsInDependencyOrder)
{
    std::vector<std::string> order;
    const TDF_Label box = CreateRecordedBox(10, 20, 30);
    const TDF_Label copy1 = AddMovedCopy(box, 100, &order, "M1");
    const TDF_Label copy2 = AddMovedCopy(copy1, 100, &order, "M2");
    order.clear();

    // Setting Length to 12 rebuilds the box, then M1, then M2. Moving a shape keeps its volume, so
    // copy2 ends with 12×20×30.
    R().SetParamValue(Param(box, "Length"), 12.0);
    EXPECT_NEAR(VolumeOf(ShapeOf(box)), 12.0 * 20 * 30, 1e-6);
    EXPECT_NEAR(VolumeOf(ShapeOf(copy2)), 12.0 * 20 * 30, 1e-6);
    EXPECT_EQ(order, (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(R().GetLastRebuiltFeatureKeys(),
              (std::vector<std::string>{ParametricFeatureManager::MakeLabelKey(box),
                                        ParametricFeatureManager::MakeLabelKey(copy1),
                                        ParametricFeatureManager::MakeLabelKey(copy2)}));

    // A global expression on the width.
    AddGlobal("W", "5");
    order.clear();
    // With W = 5, the expression W*2 sets Width to 10 and triggers the same cascade again.
    R().SetParamExpression(Param(box, "Width"), "W*2");
    EXPECT_DOUBLE_EQ(RealOf(Param(box, "Width")), 10.0);
    EXPECT_NEAR(VolumeOf(ShapeOf(copy2)), 12.0 * 10 * 30, 1e-6);
    EXPECT_EQ(order, (std::vector<std::string>{"M1", "M2"}));

    // Changing the global parameter and recomputing everything follows it.
    AddGlobal("W", "7");
    // After W becomes 7, a full recompute sets Width to 14. copy2 is moved 100 twice from a box
    // starting at x = 0, so its minimum x is 200.
    R().RecomputeAllRegisteredFeatures(true);
    EXPECT_DOUBLE_EQ(RealOf(Param(box, "Width")), 14.0);
    EXPECT_NEAR(VolumeOf(ShapeOf(copy1)), 12.0 * 14 * 30, 1e-6);
    Bnd_Box bounds;
    BRepBndLib::Add(ShapeOf(copy2), bounds);
    EXPECT_NEAR(bounds.CornerMin().X(), 200.0, 1e-6);
}

TEST_F(FeatureBox, CyclesAreRefusedAndLeftUnrebuilt)
{
    std::vector<std::string> order;
    const TDF_Label box = CreateRecordedBox(10, 20, 30);
    const TDF_Label a = AddMovedCopy(box, 100, &order, "A");
    const TDF_Label b = AddMovedCopy(a, 100, &order, "B");
    order.clear();
    // The history refuses a record whose input comes from a later feature.
    EXPECT_FALSE(H().UpsertFeature("Box", "Box", box, {b}));
    // Moving b to the front is refused, because it would then come before its input.
    EXPECT_FALSE(H().ReorderFeature(H().GetFeatureByLabel(b)->id, 0));
    // The registry leaves a cycle unrebuilt: a consumes b which consumes a.
    ParametricFeatureManager::FeatureInfo cyclic;
    cyclic.featureType = "Move";
    cyclic.featureKey = ParametricFeatureManager::MakeLabelKey(a);
    cyclic.inputFeatureKeys = {ParametricFeatureManager::MakeLabelKey(b)};
    cyclic.rebuildFunc = [&order] { order.push_back("A*"); return true; };
    // Registering a again with b as its input closes the loop a ↔ b. After the Length edit,
    // neither a nor b rebuilds, but the box itself still does.
    R().RegisterFeature(a, cyclic);
    const TopoDS_Shape before = ShapeOf(b);
    R().SetParamValue(Param(box, "Length"), 15.0);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(ShapeOf(b).IsSame(before));
    EXPECT_NEAR(VolumeOf(ShapeOf(box)), 15.0 * 20 * 30, 1e-6);
}

TEST_F(FeatureBox, ThrowInTheMiddleOfACascadeLeavesEverythingAsBefore)
{
    AddGlobal("L", "10");
    const TDF_Label box = CreateRecordedBox(10, 20, 30);
    // With L = 10, the expression L+1 gives a Length of 11.
    R().SetParamExpression(Param(box, "Length"), "L+1");
    ASSERT_DOUBLE_EQ(RealOf(Param(box, "Length")), 11.0);
    const TDF_Label a = AddMovedCopy(box, 100, nullptr, "A");
    const TDF_Label b = AddMovedCopy(a, 100, nullptr, "B");
    const TDF_Label c = AddMovedCopy(b, 100, nullptr, "C");
    // b's rebuild writes a shape and then throws, so the cascade fails after having changed
    // something.
    H().SetFeatureRebuildFunc(H().GetFeatureByLabel(b)->id, [](const TDF_Label& label, const QVariantMap&) -> bool {
        PutShape(label, MakeBox(1, 1, 1));
        throw Standard_DomainError("kernel failure");
    });

    std::vector<TopoDS_Shape> shapes;
    std::vector<std::string> records;
    // Keeps each label's shape and record text so they can be compared after the failed edit.
    for (const TDF_Label& l : {box, a, b, c}) {
        shapes.push_back(ShapeOf(l));
        records.push_back(AsciiOf(l.FindChild(9001).FindChild(2)));
    }
    const double length = RealOf(Param(box, "Length"));

    // The failed edit returns false. All four shapes and records stay as before, and the Length
    // label keeps 11. The history still reports Length 10, the value recorded at creation.
    EXPECT_FALSE(H().RebuildFeature(box, QVariantMap{{"Length", 40}, {"Width", 20}, {"Height", 30}}));
    int i = 0;
    for (const TDF_Label& l : {box, a, b, c}) {
        EXPECT_TRUE(ShapeOf(l).IsSame(shapes[i])) << i;
        EXPECT_EQ(AsciiOf(l.FindChild(9001).FindChild(2)), records[i]) << i;
        ++i;
    }
    EXPECT_DOUBLE_EQ(RealOf(Param(box, "Length")), length);
    EXPECT_DOUBLE_EQ(H().GetFeatureParameters(box).value("Length").toDouble(), 10.0);

    // Without the failing step the same edit goes through and is recorded.
    H().SetFeatureRebuildFunc(H().GetFeatureByLabel(b)->id, [](const TDF_Label&, const QVariantMap&) { return true; });
    // With a rebuild for b that succeeds, the same edit goes through. The record's JSON then shows
    // Length 40.
    EXPECT_TRUE(H().RebuildFeature(box, QVariantMap{{"Length", 40}, {"Width", 20}, {"Height", 30}}));
    EXPECT_DOUBLE_EQ(RealOf(Param(box, "Length")), 40.0);
    EXPECT_NEAR(VolumeOf(ShapeOf(a)), 40.0 * 20 * 30, 1e-6);
    EXPECT_EQ(AsciiOf(box.FindChild(9001).FindChild(2)), R"({"Height":30,"Length":40,"Width":20})");
}

TEST_F(FeatureBox, DeletedBoxIsForgottenAndNeverComesBack)
{
    const TDF_Label box = CreateRecordedBox(10, 20, 30);
    const TDF_Label length = Param(box, "Length");
    // Nothing depends on the box, so the delete closure holds only the box itself.
    const auto closure = H().CollectDeleteClosureLabels({box});
    ASSERT_EQ(closure.size(), 1u);
    ASSERT_TRUE(ShapeLabelMgr::GetInstance()->RemoveShapeByLabel(box));
    EXPECT_TRUE(H().RemoveFeaturesByLabel(box));
    EXPECT_FALSE(R().IsRegistered(ParametricFeatureManager::MakeLabelKey(box)));
    // After removal, neither a full recompute nor marking the old Length label dirty brings the
    // shape or its label back.
    R().RecomputeAllRegisteredFeatures(true);
    R().MarkDirtyFromParam(length);
    R().RecomputeAllDirty(true);
    EXPECT_TRUE(ShapeOf(box).IsNull());
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
}

TEST_F(FeatureBox, ReplacingTheDocumentForgetsHistoryAndRegistrations)
{
    const TDF_Label box = CreateRecordedBox(10, 20, 30);
    const std::string key = ParametricFeatureManager::MakeLabelKey(box);
    // The new document is created before the old one is closed. Closing the old one then leaves no
    // history and no registration.
    Handle(TDocStd_Document) old = m_doc;
    m_doc = NewDoc("XmlXCAF");
    App()->Close(old);
    EXPECT_TRUE(H().GetAllFeatures().empty());
    EXPECT_FALSE(R().IsRegistered(key));
    R().RecomputeAllRegisteredFeatures(true);
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().empty());
}

TEST_F(FeatureBox, SavingAndReopeningKeepsLayoutParametersAndRecord)
{
    // Each storage format is tried in turn, each with a fresh document.
    for (const char* format : {"XmlXCAF", "BinXCAF"}) {
        App()->Close(m_doc);
        m_doc = NewDoc(format);
        const TDF_Label box = CreateRecordedBox(10, 20, 30);
        // Height is set through the registry first, then the history rebuild records the sizes 11,
        // 21 and 33.
        R().SetParamValue(Param(box, "Height"), 33.0);
        ASSERT_TRUE(H().RebuildFeature(box, QVariantMap{{"Length", 11}, {"Width", 21}, {"Height", 33}}));
        const std::string entry = Entry(box);
        const std::string name = AsciiOf(box);
        const double volume = VolumeOf(ShapeOf(box));
        const std::string path =
            ovra_test::CaseFolder() + (std::string(format) == "XmlXCAF" ? "/box.xml" : "/box.xbf");
        ASSERT_TRUE(SaveAndReopen(path)) << format;

        const auto labels = ShapeLabelMgr::GetInstance()->GetAllShapeLabes();
        ASSERT_EQ(labels.size(), 1u) << format;
        const TDF_Label back = labels[0];
        // After reopening, the label keeps its entry and name, its type and parameter labels, and
        // its volume.
        EXPECT_EQ(Entry(back), entry);
        EXPECT_EQ(AsciiOf(back), name);
        Handle(TDataStd_Integer) type;
        ASSERT_TRUE(back.FindChild(1).FindAttribute(TDataStd_Integer::GetID(), type));
        EXPECT_EQ(type->Get(), 10);
        for (int tag = 9; tag <= 13; ++tag)
            EXPECT_EQ(AsciiOf(back.FindChild(tag)), kParamNames[tag - 9]) << format;
        EXPECT_DOUBLE_EQ(RealOf(Param(back, "Length")), 11.0) << format;
        EXPECT_DOUBLE_EQ(RealOf(Param(back, "Width")), 21.0) << format;
        EXPECT_DOUBLE_EQ(RealOf(Param(back, "Height")), 33.0) << format;
        EXPECT_NEAR(VolumeOf(ShapeOf(back)), volume, 1e-6) << format;

        // The history is rebuilt by reading the records stored under the reopened labels.
        H().RebuildFromLabels(labels);
        const auto all = H().GetAllFeatures();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].type, "Box");
        EXPECT_EQ(all[0].parameters.value("Length").toDouble(), 11.0) << format;
        EXPECT_EQ(all[0].parameters.value("Height").toDouble(), 33.0) << format;
    }
}

TEST_F(FeatureBox, ModeSwitchedBackOnOrEmptyRegistryReadsTheHistoryAgain)
{
    const TDF_Label box = CreateRecordedBox(10, 20, 30);
    const std::string key = ParametricFeatureManager::MakeLabelKey(box);
    R().ClearRegisteredState();
    R().SetEnabled(true); // already on: the history is not read
    EXPECT_FALSE(R().IsRegistered(key));
    R().SetEnabled(false);
    // Only switching the mode from off to on reads the history back into the registry.
    R().SetEnabled(true);
    EXPECT_TRUE(R().IsRegistered(key));

    R().ClearRegisteredState();
    // Writing the value directly bypasses dirty marking. With an empty registry, the full
    // recompute reads the history again and rebuilds the box with Length 12.
    TDataStd_Real::Set(Param(box, "Length"), 12.0);
    R().RecomputeAllRegisteredFeatures(true);
    EXPECT_TRUE(R().IsRegistered(key));
    EXPECT_NEAR(VolumeOf(ShapeOf(box)), 12.0 * 20 * 30, 1e-6);
}

} // namespace test_feature_box_integration_cpp
