// A dressing feature saved with its project and reopened still rebuilds from the shape it was
// applied to; one saved without its source shape refuses instead of dressing its own result.

#include "DressingTestSupport.h"

#include "CoreDocument.h"
#include "FilletCommand.h"
#include "OvraSelectionMgr.h"
#include "OvraDocumentFormatController.h"
#include "OvraTestSupport.h"
#include "ProjectFiles.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeMapEntityMgr.h"
#include "SliceSplitCommands.h"
#include "SourceShapeText.h"

#include <BRepBndLib.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <Bnd_Box.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TDF_Tool.hxx>
#include <TNaming_NamedShape.hxx>

#include <gtest/gtest.h>

namespace test_dressing_reopen_cpp {

using namespace command_test;
using namespace dressing_test;

namespace {

// Gives the volume of the 10-cube with all 12 edges rounded at the radius, since the empty spec
// map leaves every edge to the default; command results are compared with this figure.
double FreshFilletVolume(double radius)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    BRepFilletAPI_MakeFillet builder(box);
    AddFilletEdges(builder, box, radius, {});
    builder.Build();
    return Volume(builder.Shape());
}

// Saves the active document in the format, opens the file as the project commands do and
// gives the label of the entry in the reopened document.
TDF_Label SaveAndReopen(const std::string& file, OvraDocumentFormatController::Format format,
                        const std::string& entry)
{
    // The old document is held so it can be closed only after the saved file has been read back.
    const Handle(TDocStd_Document) old = ShapeDocMgr::GetInstance()->GetDoc();
    const std::string path = ovra_test::CaseFolder() + "/" + file;
    // A failed save or read gives a null label, which the callers' assertions catch.
    if (!OvraDocumentFormatController::SaveDocument(old, path.c_str(), format))
        return TDF_Label();
    const Handle(TDocStd_Document) opened = ovra_project::ReadDocument(QString::fromStdString(path));
    if (opened.IsNull())
        return TDF_Label();
    // What closing the project does before the next one is opened.
    CoreDocument* entities = CoreDocument::GetInstance();
    // The old document is closed and the entity, shape-map and selection data are emptied before
    // the reopened document is installed and refreshed.
    ovra_project::CloseDocument(old);
    ShapeMapEntityMgr::ClearData();
    entities->CloseDoc();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    ShapeDocMgr::GetInstance()->SetDoc(opened);
    SarnTopGUIManager::GetInstance()->RefreshDEDOzadadAfterOpenProject();
    TDF_Label label;
    // The entry string names the label's path in the data tree, which saving and reading keep.
    // Standard_False looks the label up without creating it, so a missing entry gives a null
    // label.
    TDF_Tool::Label(opened->GetData(), entry.c_str(), label, Standard_False);
    return label;
}

FilletCommand* RoundAll(const TDF_Label& label, double radius)
{
    // The command gets the whole shape and one radius with no edge specs, so every edge is rounded
    // as in FreshFilletVolume; the caller hands the raw pointer to RunUICommand.
    auto* command = new FilletCommand();
    command->SetShapes({ShapeAt(label)});
    command->SetRadius(radius);
    return command;
}

} // namespace

TEST(DressingReopen, FilletSavedReopenedAndGivenANewRadius)
{
    const struct
    {
        const char* file;
        OvraDocumentFormatController::Format format;
    } cases[] = {{"fillet.xml", OvraDocumentFormatController::Xml},
                 {"fillet.cbf", OvraDocumentFormatController::Binary}};
    // One document serves both formats: the second case works in the document that the first case
    // reopened.
    feature_test::StartFeatureDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case shows a fresh box in the current document, so the second pass fillets a new
        // box rather than the reopened one.
        const TDF_Label box = ShownBox(ShapeDocMgr::GetInstance()->GetDoc());
        ASSERT_EQ(RunUICommand(RoundAll(box, 1.0)), 0);
        const TDF_Label reopened = SaveAndReopen(c.file, c.format, feature_test::EntryOf(box));
        ASSERT_FALSE(reopened.IsNull());
        EXPECT_NEAR(Volume(ShapeAt(reopened)), FreshFilletVolume(1.0), 1e-6);

        const FeatureHistoryItem* feature = FeatureOf(reopened);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Fillet");
        EXPECT_TRUE(static_cast<bool>(feature->rebuildFunc));
        // The saved parameters carry the unfilleted box as text, with a volume of 1000.
        EXPECT_NEAR(Volume(ShapeFromBrepText(feature->parameters.value("sourceBrep"))), 1000.0, 1e-6);
        QVariantMap params = feature->parameters;
        params.insert("radius", 2.5);
        // Rebuilding with 2.5 must start from that box, because rounding the already rounded
        // result again would give a different volume.
        ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(reopened, params));
        EXPECT_NEAR(Volume(ShapeAt(reopened)), FreshFilletVolume(2.5), 1e-6);
        // Saved and reopened once more, the source is still the box.
        const TDF_Label again =
            SaveAndReopen(std::string("again_") + c.file, c.format, feature_test::EntryOf(reopened));
        ASSERT_FALSE(again.IsNull());
        params = FeatureOf(again)->parameters;
        params.insert("radius", 0.5);
        ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(again, params));
        EXPECT_NEAR(Volume(ShapeAt(again)), FreshFilletVolume(0.5), 1e-6);
    }
}

TEST(DressingReopen, ARecordSavedWithoutItsSourceIsNotRebuiltOnItsResult)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    ASSERT_EQ(RunUICommand(RoundAll(box, 1.0)), 0);
    // What a project saved before source shapes were kept holds: the record without the shape.
    const TDF_Label sourceChild = box.FindChild(9001, Standard_False).FindChild(3, Standard_False);
    ASSERT_TRUE(sourceChild.IsAttribute(TNaming_NamedShape::GetID()));
    doc->NewCommand();
    sourceChild.ForgetAttribute(TNaming_NamedShape::GetID());
    doc->CommitCommand();

    const TDF_Label reopened = SaveAndReopen("old.xml", OvraDocumentFormatController::Xml, feature_test::EntryOf(box));
    ASSERT_FALSE(reopened.IsNull());
    const FeatureHistoryItem* feature = FeatureOf(reopened);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "Fillet");
    // After reopening, the parameters lack sourceBrep, so the rebuild has nothing to start from.
    EXPECT_FALSE(feature->parameters.contains("sourceBrep"));
    const TopoDS_Shape before = ShapeAt(reopened);
    QVariantMap params = feature->parameters;
    params.insert("radius", 2.0);
    MessageCapture messages;
    // The rebuild is refused with the refusal text, and the shown shape stays the very same shape
    // rather than one filleted again.
    EXPECT_FALSE(FeatureHistoryManager::GetInstance().RebuildFeature(reopened, params));
    EXPECT_TRUE(messages.Contains(
        "This feature cannot be rebuilt: its source shape was not saved with the project."))
        << messages.Text().toStdString();
    EXPECT_TRUE(ShapeAt(reopened).IsSame(before));
}

TEST(DressingReopen, SliceSavedReopenedAndMovedRebuildsFromTheWholeBox)
{
    const auto doc = feature_test::StartFeatureDocument();
    const TDF_Label box = ShownBox(doc);
    auto* slice = new SliceObjectCommand();
    slice->SetShapes({ShapeAt(box)});
    // The plane at z = 5 cuts the 10-cube in half, leaving 500.
    slice->SetSlicePlane(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1));
    ASSERT_EQ(RunUICommand(slice), 0);
    ASSERT_NEAR(Volume(ShapeAt(box)), 500.0, 1e-6);

    const TDF_Label reopened = SaveAndReopen("slice.xml", OvraDocumentFormatController::Xml, feature_test::EntryOf(box));
    ASSERT_FALSE(reopened.IsNull());
    const FeatureHistoryItem* feature = FeatureOf(reopened);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "Slice");
    EXPECT_TRUE(static_cast<bool>(feature->rebuildFunc));
    // The plane moved so that the kept side grows: only the saved whole box can give 800
    // (the half left by the first slice would give 500 again).
    Bnd_Box bounds;
    BRepBndLib::Add(ShapeAt(reopened), bounds);
    // The kept half ends at z = 5 or at z = 10. Below 7.5 means the lower half, and moving the
    // plane to 8 keeps 0 to 8. Otherwise it is the upper half, and moving the plane to 2 keeps 2
    // to 10. Both give 800.
    const bool keptBelow = bounds.CornerMax().Z() < 7.5;
    QVariantMap params = feature->parameters;
    params.insert("baseZ", keptBelow ? 8.0 : 2.0);
    ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(reopened, params));
    EXPECT_NEAR(Volume(ShapeAt(reopened)), 800.0, 1e-6);
}

} // namespace test_dressing_reopen_cpp
