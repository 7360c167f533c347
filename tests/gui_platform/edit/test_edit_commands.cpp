// The parametric edit commands as the scripting dispatcher runs them: parameter lookup by
// name, the five kinds in both modes, their feature records, undo and redo through the
// document, dependent Boolean results and the refusals.

#include "edit/EditTestSupport.h"

#include "CommandTestSupport.h"
#include "DocumentPicture.h"
#include "OvraCommandManager.h"

#include "BoxShapeParaCreator.h"
#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "FeatureHistoryManager.h"
#include "IGeometryEditCommand.h"
#include "OvraSelectionMgr.h"
#include "ParametricFeatureManager.h"
#include "PrimitiveEditCommands.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TDataStd_AsciiString.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace test_edit_commands_cpp {

using namespace command_test;
using namespace edit_test;

namespace {

// Used to build the expected volumes of the round kinds.
const double kPi = 3.14159265358979323846;

// One primitive kind: how to create it, how to edit it, its exact volumes before and after, and
// the feature type the edit records.
struct KindCase
{
    const char* kind;
    // Called through Committed, so the creator's label comes back out of one committed
    // transaction.
    std::function<TDF_Label()> create;
    // Builds the edit with new parameters; null: no setter is called.
    std::function<IGeometryEditCommand*(const TopoDS_Shape&)> edit;
    // The volume checks allow a relative tolerance of 1e-3 of these values.
    double volumeBefore;
    double volumeAfter;
    const char* featureType;
};

std::vector<KindCase> Kinds()
{
    const gp_Pnt o(0, 0, 0);
    const gp_Dir z(0, 0, 1);
    // Each edit doubles one size and keeps everything else, so every expected volume can be
    // derived by hand.
    return {
        {"box", [=] { return BoxShapeParaCreator().CreateBox(o, z, 1, 2, 3); },
         [=](const TopoDS_Shape& s) {
             // The box goes from 1 × 2 × 3 = 6 to 2 × 2 × 3 = 12.
             auto* c = new BoxEditCommand(s);
             c->SetParameters(o, z, 2, 2, 3);
             return c;
         },
         6.0, 12.0, "BoxEdit"},
        {"cylinder", [=] { return CylinderShapeParaCreator().CreateCylinder(o, z, 1, 2, 360); },
         [=](const TopoDS_Shape& s) {
             // Radius 1 to 2 at height 2: π·1·2 = 2π becomes π·4·2 = 8π.
             auto* c = new CylinderEditCommand(s);
             c->SetParameters(o, z, 2, 2, 360);
             return c;
         },
         2 * kPi, 8 * kPi, "CylinderEdit"},
        {"cone", [=] { return ConeShapeParaCreator().CreateCone(o, z, 1, 0, 3, 360); },
         [=](const TopoDS_Shape& s) {
             // Radii 1 and 0 at height 3: π·1·3/3 = π becomes π·4·3/3 = 4π.
             auto* c = new ConeEditCommand(s);
             c->SetParameters(o, z, 2, 0, 3, 360);
             return c;
         },
         kPi, 4 * kPi, "ConeEdit"},
        {"sphere", [=] { return SphereShapeParaCreator().CreateSphere(o, 1, -90, 90, 360); },
         [=](const TopoDS_Shape& s) {
             // Over the full angle ranges the sphere is whole: radius 1 gives 4π/3, radius 2 gives
             // 32π/3.
             auto* c = new SphereEditCommand(s);
             c->SetParameters(o, 2, -90, 90, 360);
             return c;
         },
         4.0 / 3.0 * kPi, 32.0 / 3.0 * kPi, "SphereEdit"},
        {"torus", [=] { return TorousShapeParaCreator().CreateTorous(o, 5, 1, -180, 180, 360); },
         [=](const TopoDS_Shape& s) {
             // Ring 5, tube 1 gives 2π²·5·1 = 10π². Tube 2 quadruples that to 40π².
             auto* c = new TorusEditCommand(s);
             c->SetParameters(o, 5, 2, -180, 180, 360);
             return c;
         },
         2 * kPi * kPi * 5, 2 * kPi * kPi * 5 * 4, "TorusEdit"},
    };
}

// Returns an empty type when the label has no feature item, so a missing record never matches an
// expected type.
std::string FeatureType(const TDF_Label& label)
{
    const FeatureHistoryItem* item = FeatureHistoryManager::GetInstance().GetFeatureByLabel(label);
    return item ? item->type : std::string();
}

} // namespace

TEST(EditCommands, FindParameterLabelByName)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 2, 3);
    // FindChild with true creates this child under Main, and the child has no parameter children
    // of its own.
    const TDF_Label bare = doc->Main().FindChild(99, true);
    const struct
    {
        TDF_Label label;
        const char* name;
        bool found;
    } cases[] = {
        {box, "Length", true},      {box, "Width", true},        {box, "Height", true},
        {box, "Base Point", true},  {box, "Normal", true},       {box, "StartPoint", false},
        {box, "length", false},     {box, "Length ", false},     {box, "", false},
        {bare, "Length", false},    {TDF_Label(), "Length", false},
    };
    for (const auto& c : cases) {
        const TDF_Label found = FindParameterLabelByName(c.label, c.name);
        EXPECT_EQ(!found.IsNull(), c.found) << c.name;
        if (found.IsNull())
            continue;
        Handle(TDataStd_AsciiString) text;
        // A found label carries the name as an ASCII string attribute and is a direct child of the
        // label that was searched.
        ASSERT_TRUE(found.FindAttribute(TDataStd_AsciiString::GetID(), text));
        EXPECT_EQ(std::string(text->Get().ToCString()), c.name);
        EXPECT_TRUE(found.Father() == c.label);
    }
}

TEST(EditCommands, EachKindInBothModesKeepsItsLabelAndRecordsItsFeature)
{
    const auto doc = StartWithDocument();
    // One document serves all ten runs, so every label and feature count is taken just before its
    // own edit.
    for (const bool parametric : {false, true}) {
        ParametricFeatureManager::GetInstance().SetEnabled(parametric);
        for (const KindCase& k : Kinds()) {
            SCOPED_TRACE(std::string(k.kind) + (parametric ? " parametric" : " plain"));
            const TDF_Label label = Committed(doc, k.create);
            ASSERT_FALSE(label.IsNull());
            EXPECT_NEAR(Volume(ShapeAt(label)), k.volumeBefore, 1e-3 * k.volumeBefore);
            // Counted so the test can show the edit replaces the shape in place instead of adding
            // a label.
            const int labelCount = static_cast<int>(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().size());
            std::unique_ptr<IGeometryEditCommand> edit(k.edit(ShapeAt(label)));
            EXPECT_EQ(Dispatch(*edit), 0);
            EXPECT_TRUE(edit->GetTargetLabel() == label);
            EXPECT_NEAR(Volume(ShapeAt(label)), k.volumeAfter, 1e-3 * k.volumeAfter);
            // The command's result is the very shape now held at the target label.
            EXPECT_TRUE(edit->GetResultShape().IsSame(ShapeAt(label)));
            EXPECT_EQ(static_cast<int>(ShapeLabelMgr::GetInstance()->GetAllShapeLabes().size()), labelCount);
            EXPECT_EQ(FeatureType(label), k.featureType);
            // The edited shape is the selection.
            const auto& selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
            ASSERT_EQ(selection.size(), 1u);
            EXPECT_TRUE(selection.front().IsSame(ShapeAt(label)));

            // The command's own undo and redo move the label between the two volumes.
            EXPECT_TRUE(edit->Undo());
            EXPECT_NEAR(Volume(ShapeAt(label)), k.volumeBefore, 1e-3 * k.volumeBefore);
            EXPECT_TRUE(edit->Redo());
            EXPECT_NEAR(Volume(ShapeAt(label)), k.volumeAfter, 1e-3 * k.volumeAfter);
        }
    }
}

TEST(EditCommands, WithoutParametersTheShapeStaysAndAnExistingRecordIsKept)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label fresh = MakeBox(doc, gp_Pnt(1, 2, 3), 1, 2, 3);
    // Dispatched without SetParameters: status 0, the volume stays 6, and the low corner stays at
    // (1, 2, 3). A BoxEdit record is still written, because this fresh label had none.
    BoxEditCommand first(ShapeAt(fresh));
    EXPECT_EQ(Dispatch(first), 0);
    EXPECT_NEAR(Volume(ShapeAt(fresh)), 6.0, 1e-9);
    gp_Pnt low, high;
    Bounds(ShapeAt(fresh), low, high);
    EXPECT_NEAR(low.Distance(gp_Pnt(1, 2, 3)), 0.0, 1e-9);
    EXPECT_EQ(FeatureType(fresh), "BoxEdit");

    // A shown shape already has its plain record: no second one.
    const TDF_Label shown = MakeBox(doc, gp_Pnt(5, 0, 0), 1, 1, 1);
    Show(shown);
    const std::string before = FeatureType(shown);
    ASSERT_FALSE(before.empty());
    // Counted so the test can show no feature item is added by editing a shape that already has
    // one.
    const std::size_t count = FeatureHistoryManager::GetInstance().GetAllFeatures().size();
    BoxEditCommand second(ShapeAt(shown));
    second.SetParameters(gp_Pnt(5, 0, 0), gp_Dir(0, 0, 1), 2, 1, 1);
    EXPECT_EQ(Dispatch(second), 0);
    EXPECT_EQ(FeatureType(shown), before);
    EXPECT_EQ(FeatureHistoryManager::GetInstance().GetAllFeatures().size(), count);
    // Its entity follows the edited shape.
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(shown)), nullptr);
}

TEST(EditCommands, RefusalsAndUndoOfARemovedLabel)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    // CanExecute refuses a null shape, so Dispatch gives -1. Calling Execute anyway sets status 1.
    BoxEditCommand noShape{TopoDS_Shape()};
    EXPECT_EQ(Dispatch(noShape), -1);
    noShape.Execute();
    EXPECT_EQ(noShape.GetStatusCode(), 1);
    // A shape that is not in the document has no label.
    BoxEditCommand loose(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    EXPECT_FALSE(loose.CanExecute());

    const TDF_Label label = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    BoxEditCommand edit(ShapeAt(label));
    edit.SetParameters(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 3, 1, 1);
    ASSERT_EQ(Dispatch(edit), 0);
    // The label loses its shape in a later transaction: the document undo is done, the
    // answer is false.
    doc->NewCommand();
    ShapeLabelMgr::GetInstance()->RemoveShapeByLabel(label);
    doc->CommitCommand();
    // The document undo is done, but the command reports false because its label no longer holds a
    // shape.
    EXPECT_FALSE(edit.Undo());
}

TEST(EditCommands, PlainModeRecomputesADependentSubtractAndNotALoneUnite)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label a = MakeBox(doc, gp_Pnt(0, 0, 0), 10, 10, 10);
    const TDF_Label b = MakeBox(doc, gp_Pnt(5, 0, 0), 10, 10, 10);
    // The cut is made directly with the OCCT algorithm, not through the Boolean command, so only
    // the records added below link it to its inputs.
    const TopoDS_Shape cut = BRepAlgoAPI_Cut(ShapeAt(a), ShapeAt(b)).Shape();
    const TDF_Label result = Committed(doc, [&] {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(doc, cut);
    });
    const TDF_Label lone = Committed(doc, [&] {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(doc, ShapeAt(a));
    });
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.AddFeature("Subtract", "Subtract", result, {a, b});
    // A Unite with only A as its input. The check after the edit shows that plain mode leaves this
    // result untouched.
    history.AddFeature("Unite", "Unite", lone, {a});
    const TopoDS_Shape loneBefore = ShapeAt(lone);
    EXPECT_NEAR(Volume(ShapeAt(result)), 500.0, 1e-6);

    BoxEditCommand edit(ShapeAt(a));
    edit.SetParameters(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 20, 10, 10);
    ASSERT_EQ(Dispatch(edit), 0);
    // The grown A (0..20) minus B (5..15) gives 1000, just as in the rebuild case.
    EXPECT_NEAR(Volume(ShapeAt(result)), 1000.0, 1e-6);
    EXPECT_TRUE(ShapeAt(lone).IsSame(loneBefore));

    // One undo reverts the edit and the rewritten result together; the redo repeats both.
    ASSERT_TRUE(edit.Undo());
    EXPECT_NEAR(Volume(ShapeAt(a)), 1000.0, 1e-6);
    EXPECT_NEAR(Volume(ShapeAt(result)), 500.0, 1e-6);
    EXPECT_GT(doc->GetAvailableRedos(), 0);
    ASSERT_TRUE(edit.Redo());
    EXPECT_NEAR(Volume(ShapeAt(a)), 2000.0, 1e-6);
    EXPECT_NEAR(Volume(ShapeAt(result)), 1000.0, 1e-6);
}

// An edit whose shape cannot be built (a torus whose tube is wider than its ring) ends as a
// failure that says so and leaves everything as it was: the document label by label (the
// parameters too), both undo stacks, the shape in its entity, and the selection; with
// parametric mode on and off. The torus's creation is still the newest step.
TEST(EditCommands, AFailedEditChangesNothingAndSaysSo)
{
    for (const bool parametric : {true, false}) {
        SCOPED_TRACE(parametric ? "parametric" : "direct");
        const auto doc = StartWithDocument();
        ParametricFeatureManager::GetInstance().SetEnabled(parametric);
        const TDF_Label label = Committed(
            doc, [] { return TorousShapeParaCreator().CreateTorous(gp_Pnt(0, 0, 0), 10.0, 2.0, -180.0, 180.0, 360.0); });
        ASSERT_FALSE(label.IsNull());
        Show(label);
        const TopoDS_Shape shape = ShapeAt(label);
        OvraSelectionMgr::GetInstance()->ClearSelList();
        OvraSelectionMgr::GetInstance()->AddShapesToSelectionList({shape});
        // A label-by-label picture of the document, compared against the document after the failed
        // edit.
        const std::vector<std::string> picture = document_picture::LabelPicture(doc);
        OvraCommandManager* manager = OvraCommandManager::GetInstance();
        const std::size_t undos = manager->GetUndoStack().size();
        const std::size_t redos = manager->GetRedoStack().size();
        const int documentUndos = doc->GetAvailableUndos();

        MessageCapture messages;
        auto* edit = new TorusEditCommand(shape);
        // The tube is 12 against a ring of 10, so this shape cannot be built.
        edit->SetParameters(gp_Pnt(0, 0, 0), 10.0, 12.0, -180.0, 180.0, 360.0);
        EXPECT_NE(RunUICommand(edit), 0);
        bool reported = false;
        for (const auto& message : messages.Messages())
            reported = reported || message.first == 2;
        EXPECT_TRUE(reported) << messages.Text().toStdString();

        document_picture::ExpectSamePicture(document_picture::LabelPicture(doc), picture, "after the failed edit");
        EXPECT_FALSE(doc->HasOpenCommand());
        EXPECT_EQ(doc->GetAvailableUndos(), documentUndos);
        EXPECT_EQ(manager->GetUndoStack().size(), undos);
        EXPECT_EQ(manager->GetRedoStack().size(), redos);
        EXPECT_TRUE(ShapeAt(label).IsSame(shape));
        EXPECT_NE(ShapeMapEntityMgr::GetEntity(shape), nullptr);
        const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_TRUE(selected.front().IsSame(shape));
        // The document's own undo now removes the torus. This shows the failed edit left no
        // transaction above its creation.
        doc->Undo();
        EXPECT_TRUE(ShapeAt(label).IsNull());
        // The manager drops this document before the next pass starts a new one.
        manager->ForgetDocument(doc);
    }
}

} // namespace test_edit_commands_cpp
